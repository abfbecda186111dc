#pragma once
// Statements of the quote window, kept apart from the window so they
// can be checked without a screen.

#include "dados/ComandoSql.h"

#include <QDate>
#include <QString>

namespace etiquetas {

// Quotes whose customer name or trade name contains `texto`, or whose number is
// the digits of `texto`, dated from `inicio` to `fim` inclusive, newest first.
// The text is bound as a value, so a quote searches for itself.
ComandoSql SqlProcuraPedidos(const QString& texto, const QDate& inicio, const QDate& fim);

// The items of the quote `numero`, with their product's reference and description.
// Anything but a whole number in `numero` throws ValorInvalido.
ComandoSql SqlItensPedido(const QString& numero);

// The items of the quote `numero` as an import needs them: the product's
// reference, barcode, price and description, and whether the user `codUsuario`
// has the product in the list already. Both must be whole numbers.
ComandoSql SqlItensParaImportar(const QString& numero, const QString& codUsuario);

}  // namespace etiquetas
