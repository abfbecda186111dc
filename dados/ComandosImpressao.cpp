/*
 * Builds the print job's price statements. The product code passes InteiroSql first, so a code
 * that is not digits throws ValorInvalido before any statement exists; a valid code is bound as a
 * number.
 */
#include "dados/ComandosImpressao.h"

namespace etiquetas {

ComandoSql SqlPrecosPorQuantidade(const QString& codprod) {
  return {{QStringLiteral("select * from PrecoQtde"), QStringLiteral(" where codprod=?"), QStringLiteral(" and qtde>0"),
           QStringLiteral(" order by qtde")},
          {Numero(InteiroSql(codprod, QStringLiteral("Código do produto")))}};
}

ComandoSql SqlPrecoDeLista(const QString& codprod) {
  return {{QStringLiteral("select punit from cadprod where codprod=?")},
          {Numero(InteiroSql(codprod, QStringLiteral("Código do produto")))}};
}

}  // namespace etiquetas
