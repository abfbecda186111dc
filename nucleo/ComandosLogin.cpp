#include "nucleo/ComandosLogin.h"

#include "nucleo/TextHelpers.h"

namespace etiquetas {

namespace {

// Both variants look the user up by login name or, with the digits of the
// name, by user code; the password's test follows.
ComandoSql SqlUsuario(const QString& nome, const QString& senha, const QString& testeSenha) {
  return {{QStringLiteral("select * from cadusuario, cadperfil where cadusuario.perfil=cadperfil.codperfil "
                          "and (login = ? or codusur = ?)") +
           testeSenha},
          {nome, Numero(SoNumeros(nome)), senha}};
}

}  // namespace

ComandoSql SqlLoginCriptografado(const QString& nome, const QString& senha, const QString& chaveAes) {
  ComandoSql comando = SqlUsuario(nome, senha, QStringLiteral("and senha =  AES_ENCRYPT(?,?) "));
  comando.valores << Numero(InteiroSql(chaveAes, QStringLiteral("Chave AES")));
  return comando;
}

ComandoSql SqlLoginSimples(const QString& nome, const QString& senha) {
  return SqlUsuario(nome, senha.trimmed(), QStringLiteral("and senha =  ?"));
}

}  // namespace etiquetas
