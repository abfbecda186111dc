#pragma once
// The statements of the print job.

#include "dados/ComandoSql.h"

#include <QString>

namespace etiquetas {

// The price-by-quantity rows of one product, smallest quantity first, in
// four lines.
ComandoSql SqlPrecosPorQuantidade(const QString& codprod);

}  // namespace etiquetas
