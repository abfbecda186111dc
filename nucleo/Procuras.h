#pragma once
// Statements of the product and customer search windows. The search text is
// bound as a value, so a quote searches for itself, and "%", "_" and a
// backslash in it are escaped in the pattern: they search for themselves too.

#include "dados/ComandoSql.h"

#include <QString>

namespace etiquetas {

// The grids' queries before the first search.
QString SqlTodosProdutos();
QString SqlTodosClientes();

// By any part of the description, by the internal code (the digits of the
// text) or by the exact barcode, sorted by description. One line.
ComandoSql SqlProcuraProduto(const QString& texto);

// By any part of the name or of the trade name, sorted by name. Four lines.
ComandoSql SqlProcuraCliente(const QString& texto);

}  // namespace etiquetas
