/*
 * Builds the parameterised statements of the order screens: searching orders by customer, number
 * and period, listing an order's items, and listing them for import with a flag telling whether
 * the user already has labels for each product.
 */
#include "nucleo/Pedidos.h"

#include "nucleo/TextHelpers.h"

namespace etiquetas {

namespace {

// The order number goes through InteiroSql with its label, so the statement gets a number rather
// than the typed text.
QVariant NumeroDoOrcamento(const QString& numero) {
  return Numero(InteiroSql(numero, QStringLiteral("Número do orçamento")));
}

}  // namespace

ComandoSql SqlProcuraPedidos(const QString& texto, const QDate& inicio, const QDate& fim) {
  // One search text serves three tests: wrapped in % for the customer name and trade name, and cut
  // to its digits for the order number; the parameters follow the order of the ? marks.
  const QString parte = u'%' + texto + u'%';
  const QString formatoData = QStringLiteral("yyyyMMdd");
  return {{QStringLiteral(
              "select cadcliente.codcli, pedido.numped, pedido.dtpedido,cadcliente.cliente, "
              "ifnull(pedido.vlliquido,0) TotalLiquido,cadcliente.fantasia from cadcliente, pedido  "
              "where pedido.estatistica='S' and pedido.codcli=cadcliente.codcli and pedido.tipoPedido<>'S' and "
              "(cadcliente.cliente like ? or pedido.numped=? or cadcliente.fantasia like ?) and pedido.dtpedido "
              "between ? and ? group by pedido.numped order by pedido.dtpedido desc")},
          {parte, Numero(SoNumeros(texto)), parte, Numero(inicio.toString(formatoData)),
           Numero(fim.toString(formatoData))}};
}

ComandoSql SqlItensPedido(const QString& numero) {
  return {{QStringLiteral(
              " select  pedidoitens.codprod, cadprod.Referencia, pedidoitens.qt ,cadprod.descricao from pedidoitens, "
              "cadprod  where pedidoitens.codprod = cadprod.codprod and numped=?")},
          {NumeroDoOrcamento(numero)}};
}

ComandoSql SqlItensParaImportar(const QString& numero, const QString& codUsuario) {
  // The user code comes first because its ? sits in the exists subquery, ahead of numped.
  return {{QStringLiteral(
              "select pedidoitens.codprod, cadprod.referencia, cadprod.ean13, cadprod.punit, cadprod.descricao, "
              "pedidoitens.qt, exists(select 1 from etiquetas where etiquetas.codprod=pedidoitens.codprod and "
              "etiquetas.CodUsur=?) lancado from pedidoitens join cadprod on pedidoitens.codprod = cadprod.codprod "
              "where numped=?")},
          {Numero(InteiroSql(codUsuario, QStringLiteral("Código do usuário"))), NumeroDoOrcamento(numero)}};
}

}  // namespace etiquetas
