/*
 * Builds the query for a product's prices by quantity as ordered pieces: positive quantities only,
 * smallest first.
 */
#include "data/ComandosImpressao.h"

#include "data/SqlQuote.h"

namespace etiquetas {

QStringList SqlPrecosPorQuantidade(const QString& codprod) {
  return {QStringLiteral("select * from PrecoQtde"),
          QStringLiteral(" where codprod=") + InteiroSql(codprod, QStringLiteral("Código do produto")),
          QStringLiteral(" and qtde>0"), QStringLiteral(" order by qtde")};
}

}  // namespace etiquetas
