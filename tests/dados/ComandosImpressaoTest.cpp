/*
 * Checks that the price-by-quantity statement is fixed text with the product code bound as a
 * number, and that an empty code or one that is not a whole number throws ValorInvalido.
 */
#include "dados/ComandosImpressao.h"
#include "dados/ComandoSql.h"

#include <gtest/gtest.h>

TEST(ComandosImpressao, PrecosPorQuantidadeReadAsTheShopSoftwareSendsThem) {
  EXPECT_EQ(etiquetas::SqlPrecosPorQuantidade(QStringLiteral("0042")),
            (etiquetas::ComandoSql{{"select * from PrecoQtde", " where codprod=?", " and qtde>0", " order by qtde"},
                                   {etiquetas::Numero("0042")}}));
  for (const char* codigo : {"", "4 or 1=1", "4;", "4.5"})
    EXPECT_THROW(etiquetas::SqlPrecosPorQuantidade(QString::fromUtf8(codigo)), etiquetas::ValorInvalido) << codigo;
}
