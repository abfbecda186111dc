/*
 * Builds each statement of the label list as SQL lines plus bound values in placeholder order.
 * Codes pass through InteiroSql, PrecoSql or the quantity checks before any statement exists, so
 * bad input throws rather than reaching the server. The statements select, insert, update and
 * delete rows of etiquetas for one user, and look up rows of cadprod and cadcliente.
 */
#include "nucleo/ComandosLista.h"

#include "nucleo/TextHelpers.h"

namespace etiquetas {

namespace lista_sql {

namespace {

// Product and user codes must read as whole numbers; the label names the field in the error
// InteiroSql raises.
QVariant CodProduto(const QString& codprod) { return Numero(InteiroSql(codprod, QStringLiteral("Código do produto"))); }

QVariant CodUsuario(const QString& codUsuario) {
  return Numero(InteiroSql(codUsuario, QStringLiteral("Código do usuário")));
}

}  // namespace

ComandoSql ProdutoAoDigitar(const QString& codigo) {
  return {{QStringLiteral("select * from cadprod "), QStringLiteral(" where cadprod.ean13 = ?"),
           QStringLiteral(" and (cadprod.ean13 is not null or length(cadprod.ean13)>1)")},
          {codigo}};
}

ComandoSql ProdutoConfirmado(const QString& codigo) {
  return {{QStringLiteral("select * from cadprod where ean13 = ?"),
           QStringLiteral(" and (cadprod.ean13 is not null or length(cadprod.ean13)>1)")},
          {codigo}};
}

ComandoSql ProdutoPorCodigo(const QString& codprod) {
  return {{QStringLiteral("select * from cadprod where codprod=?")}, {CodProduto(codprod)}};
}

ComandoSql ItemDoUsuario(const QString& codprod, const QString& codUsuario) {
  return {{QStringLiteral("select * from etiquetas where codprod=?"), QStringLiteral("and CodUsur=?")},
          {CodProduto(codprod), CodUsuario(codUsuario)}};
}

ComandoSql LinhasDoUsuario(const QString& codprod, const QString& codUsuario) {
  ComandoSql comando{{QStringLiteral("select * from etiquetas where CodUsur=?")}, {CodUsuario(codUsuario)}};
  // With an empty codprod, the statement keeps only the user filter and returns every row of that
  // user. With codprod "12" and user "3", it gets a second condition and two bound values, in that
  // order.
  if (!codprod.isEmpty()) {
    comando.linhas.first() += QStringLiteral(" and codprod=?");
    comando.valores << CodProduto(codprod);
  }
  return comando;
}

// The six values follow the six placeholders in order. The price goes through PrecoSql, the label
// count through QuantidadeEtiquetasSql, and the packing box keeps only its digits.
ComandoSql Inserir(const ItemNovo& item) {
  return {{QStringLiteral("INSERT   INTO Etiquetas set  codprod=?,referencia=?,prunit=?,quantidade=?,QtEmbalagem=?,"
                          "CodUsur=?")},
          {CodProduto(item.codprod), item.referencia, Numero(PrecoSql(item.preco)),
           Numero(QuantidadeEtiquetasSql(item.quantidade)), Numero(SoNumeros(item.qtEmbalagem)),
           CodUsuario(item.codUsuario)}};
}

// The quantity comes first, matching the placeholder order of set, then where.
ComandoSql AlterarQuantidade(const QString& quantidade, const QString& codprod, const QString& codUsuario) {
  return {{QStringLiteral("update Etiquetas set quantidade=? where codprod =?"), QStringLiteral("and CodUsur=?")},
          {Numero(QuantidadePainelSql(quantidade)), CodProduto(codprod), CodUsuario(codUsuario)}};
}

ComandoSql Excluir(const QString& codprod, const QString& codUsuario) {
  // Here the product code keeps only its digits instead of going through the whole-number check.
  return {{QStringLiteral("delete from Etiquetas where codprod= ?"), QStringLiteral("and CodUsur=?")},
          {Numero(SoNumeros(codprod)), CodUsuario(codUsuario)}};
}

ComandoSql Limpar(const QString& codUsuario) {
  return {{QStringLiteral("delete from etiquetas where CodUsur=?")}, {CodUsuario(codUsuario)}};
}

ComandoSql Cliente(const QString& codigo) {
  return {{QStringLiteral("select * from cadcliente where codcli=?")}, {Numero(SoNumeros(codigo))}};
}

// There is no value to bind, so the text alone is returned; it selects codcli 0.
QString NenhumCliente() { return QStringLiteral("select * from cadcliente where codcli=0"); }

QString Parametros() { return QStringLiteral("select * from cadparametos"); }

}  // namespace lista_sql

}  // namespace etiquetas
