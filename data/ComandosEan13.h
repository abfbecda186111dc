#pragma once
// The statements that give a product its internal barcode.

#include <QString>

namespace etiquetas {

// The server's named lock that one station holds while it hands out a code;
// the first column, "obtido", is 1 when it was taken within `esperaSegundos`.
QString SqlTravaEan(int esperaSegundos);
QString SqlLiberaTravaEan();

// The barcode the product has now.
QString SqlEanDoProduto(const QString& codprod);

// The largest internal code plus one.
extern const QString kProximoEanSql;

// Stores the new code (digits) as the product's barcode.
QString SqlGravarEan(const QString& codigo, const QString& codprod);

}  // namespace etiquetas
