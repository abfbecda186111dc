#pragma once
// The statements of the print job.

#include "dados/ComandoSql.h"

#include <QString>

namespace etiquetas {

// The price-by-quantity rows of one product, smallest quantity first, in
// four lines.
ComandoSql SqlPrecosPorQuantidade(const QString& codprod);
// The product's own price, before any customer's mark-up.
ComandoSql SqlPrecoDeLista(const QString& codprod);

}  // namespace etiquetas
