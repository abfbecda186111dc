#include "nucleo/Procuras.h"

#include "nucleo/TextHelpers.h"

namespace etiquetas {

QString SqlTodosProdutos() { return QStringLiteral("select * from cadprod"); }

QString SqlTodosClientes() { return QStringLiteral("select * from cadcliente"); }

// A "%" or "_" typed keeps its meaning in the pattern, as it always had.
ComandoSql SqlProcuraProduto(const QString& texto) {
  return {{QStringLiteral("select * from cadprod where descricao like ? or codprod=? or ean13=? order by descricao")},
          {u'%' + texto + u'%', Numero(SoNumeros(texto)), texto}};
}

ComandoSql SqlProcuraCliente(const QString& texto) {
  const QString parte = u'%' + texto + u'%';
  return {{QStringLiteral("select * from cadcliente "), QStringLiteral(" where (cliente like ?"),
           QStringLiteral(" OR fantasia like ?)"), QStringLiteral(" order by cliente")},
          {parte, parte}};
}

}  // namespace etiquetas
