#include "nucleo/Procuras.h"

#include "dados/SqlQuote.h"
#include "nucleo/TextHelpers.h"

namespace etiquetas {

QString SqlTodosProdutos() { return QStringLiteral("select * from cadprod"); }

QString SqlTodosClientes() { return QStringLiteral("select * from cadcliente"); }

QString SqlProcuraProduto(const QString& texto) {
  const QString valor = Aspas(texto);
  return QStringLiteral("select * from cadprod where descricao like '%") + valor + QStringLiteral("%") +
         QStringLiteral("'") + QStringLiteral(" or codprod=") + SoNumeros(texto) + QStringLiteral(" or ean13=") +
         QStringLiteral("'") + valor + QStringLiteral("'") + QStringLiteral(" order by descricao");
}

QStringList SqlProcuraCliente(const QString& texto) {
  const QString valor = Aspas(texto);
  return {
      QStringLiteral("select * from cadcliente "),
      QStringLiteral(" where (cliente like '%") + valor + QStringLiteral("%") + QStringLiteral("'"),
      QStringLiteral(" OR fantasia like '%") + valor + QStringLiteral("%") + QStringLiteral("'") + QStringLiteral(")"),
      QStringLiteral(" order by cliente")};
}

}  // namespace etiquetas
