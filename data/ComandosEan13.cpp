#include "data/ComandosEan13.h"

#include "data/SqlQuote.h"

namespace etiquetas {

namespace {

const QString kTravaEan = QStringLiteral("etiquetas_ean13");

QString CodProduto(const QString& codprod) { return InteiroSql(codprod, QStringLiteral("Código do produto")); }

}  // namespace

QString SqlTravaEan(int esperaSegundos) {
  return QStringLiteral("SELECT GET_LOCK('%1', %2) obtido").arg(kTravaEan).arg(esperaSegundos);
}

QString SqlLiberaTravaEan() { return QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(kTravaEan); }

QString SqlEanDoProduto(const QString& codprod) {
  return QStringLiteral("select ean13 from cadprod where codprod=") + CodProduto(codprod);
}

// The cast takes a precision that holds a 13-digit barcode: a bare DECIMAL stops at ten
// digits, so every manufacturer's barcode would read as 9999999999 and count as the
// largest internal code, and each new product would get the same code.
const QString kProximoEanSql = QStringLiteral(
    "select MAX(CAST(ean13 AS DECIMAL(20)))+1 ean from cadprod where (CAST(ean13 AS DECIMAL(20)))<100000000000");

QString SqlGravarEan(const QString& codigo, const QString& codprod) {
  return QStringLiteral("update cadprod set ean13='") + InteiroSql(codigo, QStringLiteral("Código de barras")) +
         QStringLiteral("'") + QStringLiteral(" where codprod=") + CodProduto(codprod);
}

}  // namespace etiquetas
