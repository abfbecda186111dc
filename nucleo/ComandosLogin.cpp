#include "nucleo/ComandosLogin.h"

#include "dados/SqlQuote.h"
#include "nucleo/TextHelpers.h"

namespace etiquetas {

namespace {

// Both variants look the user up by login name or, with the digits of the
// name, by user code.
QString SqlUsuario(const QString& nome) {
  return QStringLiteral(
             "select * from cadusuario, cadperfil where cadusuario.perfil=cadperfil.codperfil "
             "and (login = '") +
         Aspas(nome) + QStringLiteral("'") + QStringLiteral(" or codusur = ") + SoNumeros(nome) + QStringLiteral(")");
}

}  // namespace

QString SqlLoginCriptografado(const QString& nome, const QString& senha, const QString& chaveAes) {
  return SqlUsuario(nome) + QStringLiteral("and senha =  AES_ENCRYPT('") + Aspas(senha) + QStringLiteral("',") +
         InteiroSql(chaveAes, QStringLiteral("Chave AES")) + QStringLiteral(") ");
}

QString SqlLoginSimples(const QString& nome, const QString& senha) {
  return SqlUsuario(nome) + QStringLiteral("and senha =  '") + Aspas(senha.trimmed()) + QStringLiteral("'");
}

}  // namespace etiquetas
