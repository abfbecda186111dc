#include "nucleo/Procuras.h"

#include "nucleo/TextHelpers.h"

namespace etiquetas {

QString SqlTodosProdutos() { return QStringLiteral("select * from cadprod"); }

QString SqlTodosClientes() { return QStringLiteral("select * from cadcliente"); }

namespace {

// The LIKE pattern of "contains the text": a "%", "_" or backslash typed is searched
// for as it stands, escaped with the backslash, LIKE's own escape character.
QString Contendo(const QString& texto) {
  QString padrao;
  padrao.reserve(texto.size() + 2);
  padrao += u'%';
  for (const QChar c : texto) {
    if (c == u'%' || c == u'_' || c == u'\\') padrao += u'\\';
    padrao += c;
  }
  padrao += u'%';
  return padrao;
}

}  // namespace

ComandoSql SqlProcuraProduto(const QString& texto) {
  return {{QStringLiteral("select * from cadprod where descricao like ? or codprod=? or ean13=? order by descricao")},
          {Contendo(texto), Numero(SoNumeros(texto)), texto}};
}

ComandoSql SqlProcuraCliente(const QString& texto) {
  const QString parte = Contendo(texto);
  return {{QStringLiteral("select * from cadcliente "), QStringLiteral(" where (cliente like ?"),
           QStringLiteral(" OR fantasia like ?)"), QStringLiteral(" order by cliente")},
          {parte, parte}};
}

}  // namespace etiquetas
