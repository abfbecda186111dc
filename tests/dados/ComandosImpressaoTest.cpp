#include "dados/ComandosImpressao.h"
#include "dados/SqlQuote.h"

#include <gtest/gtest.h>

TEST(ComandosImpressao, PrecosPorQuantidadeReadAsTheShopSoftwareSendsThem) {
  EXPECT_EQ(etiquetas::SqlPrecosPorQuantidade(QStringLiteral("0042")),
            (QStringList{"select * from PrecoQtde", " where codprod=0042", " and qtde>0", " order by qtde"}));
  for (const char* codigo : {"", "4 or 1=1", "4;", "4.5"})
    EXPECT_THROW(etiquetas::SqlPrecosPorQuantidade(QString::fromUtf8(codigo)), etiquetas::ValorInvalido) << codigo;
}
