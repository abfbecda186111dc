#pragma once
// Statements of the product and customer search windows. The search text is
// escaped by the connection's driver, so a quote searches for itself.

#include <QString>
#include <QStringList>

namespace etiquetas {

// The grids' queries before the first search.
QString SqlTodosProdutos();
QString SqlTodosClientes();

// By any part of the description, by the internal code (the digits of the
// text) or by the exact barcode, sorted by description. One line.
QString SqlProcuraProduto(const QString& texto);

// By any part of the name or of the trade name, sorted by name. Four lines.
QStringList SqlProcuraCliente(const QString& texto);

}  // namespace etiquetas
