#include "dados/ComandosEan13.h"

#include "dados/ComandoSql.h"

namespace etiquetas {

namespace {

QVariant CodProduto(const QString& codprod) { return Numero(InteiroSql(codprod, QStringLiteral("Código do produto"))); }
// Written between quotes where the barcode column is compared or written.
QString Codigo(const QString& codigo) { return InteiroSql(codigo, QStringLiteral("Código de barras")); }

}  // namespace

ComandoSql SqlEanDoProduto(const QString& codprod) {
  return {{QStringLiteral("select ean13 from cadprod where codprod=? for update")}, {CodProduto(codprod)}};
}

const ComandoSql kContadorEanSql{{QStringLiteral("select maior from etiquetas_ean13 where id=1 for update")}, {}};

// The cast takes a precision that holds a 13-digit barcode: a bare DECIMAL stops at ten
// digits, so every manufacturer's barcode would read as 9999999999 and count as the
// largest internal code, and each new product would get the same code.
const ComandoSql kMaiorEanSql{
    {QStringLiteral("select MAX(CAST(ean13 AS DECIMAL(20))) maior from cadprod where (CAST(ean13 AS DECIMAL(20)))"
                    "<100000000000")},
    {}};

ComandoSql SqlIniciarContadorEan(const QString& maior) {
  // Another station may start it at the same moment: its row stands.
  return {{QStringLiteral("insert ignore into etiquetas_ean13 (id, maior) values (1, ?)")},
          {maior.isEmpty() ? QVariant() : Numero(Codigo(maior))}};
}

ComandoSql SqlEanEmUso(const QString& codigo) {
  return {{QStringLiteral("select codprod from cadprod where ean13=? limit 1")}, {Codigo(codigo)}};
}

ComandoSql SqlGravarEan(const QString& codigo, const QString& codprod, const QString& contador) {
  return {
      {QStringLiteral("update cadprod p join etiquetas_ean13 c on c.id=1 set p.ean13=?, c.maior=? where p.codprod=? "
                      "and (p.ean13 is null or length(p.ean13)<2) and c.maior<=>?")},
      {Codigo(codigo), Numero(Codigo(codigo)), CodProduto(codprod),
       contador.isEmpty() ? QVariant() : Numero(Codigo(contador))}};
}

}  // namespace etiquetas
