#pragma once
// The statements of the print job.

#include <QString>
#include <QStringList>

namespace etiquetas {

// The price-by-quantity rows of one product, smallest quantity first, as the
// four lines the query is given.
QStringList SqlPrecosPorQuantidade(const QString& codprod);

}  // namespace etiquetas
