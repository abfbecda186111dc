#include "nucleo/ComandosLista.h"

#include "dados/SqlQuote.h"
#include "nucleo/TextHelpers.h"

namespace etiquetas {

namespace lista_sql {

namespace {

QString Texto(const QString& valor) { return u'\'' + Aspas(valor) + u'\''; }

QString CodProduto(const QString& codprod) { return InteiroSql(codprod, QStringLiteral("Código do produto")); }

QString CodUsuario(const QString& codUsuario) { return InteiroSql(codUsuario, QStringLiteral("Código do usuário")); }

}  // namespace

QStringList ProdutoAoDigitar(const QString& codigo) {
  return {QStringLiteral("select * from cadprod "), QStringLiteral(" where cadprod.ean13 = ") + Texto(codigo),
          QStringLiteral(" and (cadprod.ean13 is not null or length(cadprod.ean13)>1)")};
}

QStringList ProdutoConfirmado(const QString& codigo) {
  return {QStringLiteral("select * from cadprod where ean13 = ") + Texto(codigo),
          QStringLiteral(" and (cadprod.ean13 is not null or length(cadprod.ean13)>1)")};
}

QString ProdutoPorCodigo(const QString& codprod) {
  return QStringLiteral("select * from cadprod where codprod=") + CodProduto(codprod);
}

QStringList ItemDoUsuario(const QString& codprod, const QString& codUsuario) {
  return {QStringLiteral("select * from etiquetas where codprod=") + CodProduto(codprod),
          QStringLiteral("and CodUsur=") + CodUsuario(codUsuario)};
}

QString LinhasDoUsuario(const QString& codprod, const QString& codUsuario) {
  QString sql = QStringLiteral("select * from etiquetas where CodUsur=") + CodUsuario(codUsuario);
  if (!codprod.isEmpty()) sql += QStringLiteral(" and codprod=") + CodProduto(codprod);
  return sql;
}

QString Inserir(const ItemNovo& item) {
  return QStringLiteral("INSERT   INTO Etiquetas set  codprod=") + CodProduto(item.codprod) +
         QStringLiteral(",referencia=") + Texto(item.referencia) + QStringLiteral(",prunit=") + PrecoSql(item.preco) +
         QStringLiteral(",quantidade=") + QuantidadeEtiquetasSql(item.quantidade) + QStringLiteral(",QtEmbalagem=") +
         SoNumeros(item.qtEmbalagem) + QStringLiteral(",CodUsur=") + CodUsuario(item.codUsuario);
}

QStringList AlterarQuantidade(const QString& quantidade, const QString& codprod, const QString& codUsuario) {
  return {QStringLiteral("update Etiquetas set quantidade=") + QuantidadePainelSql(quantidade) +
              QStringLiteral(" where codprod =") + CodProduto(codprod),
          QStringLiteral("and CodUsur=") + CodUsuario(codUsuario)};
}

QStringList Excluir(const QString& codprod, const QString& codUsuario) {
  return {QStringLiteral("delete from Etiquetas where codprod= ") + SoNumeros(codprod),
          QStringLiteral("and CodUsur=") + CodUsuario(codUsuario)};
}

QString Limpar(const QString& codUsuario) {
  return QStringLiteral("delete from etiquetas where CodUsur=") + CodUsuario(codUsuario);
}

QString Cliente(const QString& codigo) {
  return QStringLiteral("select * from cadcliente where codcli=") + SoNumeros(codigo);
}

QString NenhumCliente() { return QStringLiteral("select * from cadcliente where codcli=0"); }

QString Parametros() { return QStringLiteral("select * from cadparametos"); }

}  // namespace lista_sql

}  // namespace etiquetas
