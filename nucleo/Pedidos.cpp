#include "nucleo/Pedidos.h"

#include "dados/SqlQuote.h"
#include "nucleo/TextHelpers.h"

namespace etiquetas {

QString SqlProcuraPedidos(const QString& texto, const QDate& inicio, const QDate& fim) {
  const QString valor = Aspas(texto);
  const QString formatoData = QStringLiteral("yyyyMMdd");
  return QStringLiteral(
             "select cadcliente.codcli, pedido.numped, pedido.dtpedido,cadcliente.cliente, "
             "ifnull(pedido.vlliquido,0) TotalLiquido,cadcliente.fantasia from cadcliente, pedido  "
             "where pedido.estatistica='S' and pedido.codcli=cadcliente.codcli and pedido.tipoPedido<>'S' and "
             "(cadcliente.cliente like '%") +
         valor + QStringLiteral("%") + QStringLiteral("'") + QStringLiteral(" or pedido.numped=") + SoNumeros(texto) +
         QStringLiteral(" or cadcliente.fantasia like ") + QStringLiteral("'") + QStringLiteral("%") + valor +
         QStringLiteral("%") + QStringLiteral("'") + QStringLiteral(")") +
         QStringLiteral(" and pedido.dtpedido between ") + inicio.toString(formatoData) + QStringLiteral(" and ") +
         fim.toString(formatoData) + QStringLiteral(" group by pedido.numped") +
         QStringLiteral(" order by pedido.dtpedido desc");
}

QString SqlItensPedido(const QString& numero) {
  return QStringLiteral(
             " select  pedidoitens.codprod, cadprod.Referencia, pedidoitens.qt ,cadprod.descricao from pedidoitens, "
             "cadprod  where pedidoitens.codprod = cadprod.codprod and numped=") +
         InteiroSql(numero, QStringLiteral("Número do orçamento"));
}

QString SqlItensParaImportar(const QString& numero, const QString& codUsuario) {
  return QStringLiteral(
             "select pedidoitens.codprod, cadprod.referencia, cadprod.ean13, cadprod.punit, cadprod.descricao, "
             "pedidoitens.qt, exists(select 1 from etiquetas where etiquetas.codprod=pedidoitens.codprod and "
             "etiquetas.CodUsur=") +
         InteiroSql(codUsuario, QStringLiteral("Código do usuário")) +
         QStringLiteral(
             ") lancado from pedidoitens join cadprod on pedidoitens.codprod = cadprod.codprod where numped=") +
         InteiroSql(numero, QStringLiteral("Número do orçamento"));
}

}  // namespace etiquetas
