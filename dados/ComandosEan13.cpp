#include "dados/ComandosEan13.h"

#include "dados/SqlQuote.h"

namespace etiquetas {

namespace {

QString CodProduto(const QString& codprod) { return InteiroSql(codprod, QStringLiteral("Código do produto")); }
QString Codigo(const QString& codigo) { return InteiroSql(codigo, QStringLiteral("Código de barras")); }

}  // namespace

QString SqlEanDoProduto(const QString& codprod) {
  return QStringLiteral("select ean13 from cadprod where codprod=") + CodProduto(codprod) +
         QStringLiteral(" for update");
}

const QString kContadorEanSql = QStringLiteral("select maior from etiquetas_ean13 where id=1 for update");

// The cast takes a precision that holds a 13-digit barcode: a bare DECIMAL stops at ten
// digits, so every manufacturer's barcode would read as 9999999999 and count as the
// largest internal code, and each new product would get the same code.
const QString kMaiorEanSql = QStringLiteral(
    "select MAX(CAST(ean13 AS DECIMAL(20))) maior from cadprod where (CAST(ean13 AS DECIMAL(20)))<100000000000");

QString SqlIniciarContadorEan(const QString& maior) {
  // Another station may start it at the same moment: its row stands.
  return QStringLiteral("insert ignore into etiquetas_ean13 (id, maior) values (1, ") +
         (maior.isEmpty() ? QStringLiteral("NULL") : Codigo(maior)) + QStringLiteral(")");
}

QString SqlEanEmUso(const QString& codigo) {
  return QStringLiteral("select codprod from cadprod where ean13='") + Codigo(codigo) + QStringLiteral("' limit 1");
}

QString SqlGravarContadorEan(const QString& codigo) {
  return QStringLiteral("update etiquetas_ean13 set maior=") + Codigo(codigo) + QStringLiteral(" where id=1");
}

QString SqlGravarEan(const QString& codigo, const QString& codprod) {
  return QStringLiteral("update cadprod set ean13='") + Codigo(codigo) + QStringLiteral("'") +
         QStringLiteral(" where codprod=") + CodProduto(codprod) +
         QStringLiteral(" and (ean13 is null or length(ean13)<2)");
}

}  // namespace etiquetas
