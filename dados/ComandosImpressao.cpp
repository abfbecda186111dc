#include "dados/ComandosImpressao.h"

#include "dados/SqlQuote.h"

namespace etiquetas {

QStringList SqlPrecosPorQuantidade(const QString& codprod) {
  return {QStringLiteral("select * from PrecoQtde"),
          QStringLiteral(" where codprod=") + InteiroSql(codprod, QStringLiteral("Código do produto")),
          QStringLiteral(" and qtde>0"), QStringLiteral(" order by qtde")};
}

}  // namespace etiquetas
