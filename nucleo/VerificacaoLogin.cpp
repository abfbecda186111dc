/*
 * Checks a login against the database: Verificar tries the encrypted-password command, then the
 * plain one, and logs the outcome; Procurar runs each on the one shared query and reads the first
 * row.
 */
#include "nucleo/VerificacaoLogin.h"

#include "nucleo/ComandosLogin.h"
#include "dados/Query.h"

#include <QLoggingCategory>

namespace etiquetas {

namespace {
Q_LOGGING_CATEGORY(RegistroLogin, "etiquetas.login")
}

VerificacaoLogin::VerificacaoLogin(Query& queryLogin, QString chaveAes)
    : queryLogin_(queryLogin), chaveAes_(std::move(chaveAes)) {}

// The name and the outcome only: the password and the key stay out of the log.
std::optional<UsuarioEncontrado> VerificacaoLogin::Verificar(const QString& nome, const QString& senha) {
  // The encrypted variant takes the password untrimmed.
  auto usuario = Procurar(SqlLoginCriptografado(nome, senha, chaveAes_));
  // The plain command runs only when the encrypted one found no row.
  if (!usuario) usuario = Procurar(SqlLoginSimples(nome, senha));
  if (!usuario)
    qCWarning(RegistroLogin).noquote() << QStringLiteral("login de \"%1\" recusado: nome ou senha errados").arg(nome);
  else if (!usuario->Autorizado())
    qCWarning(RegistroLogin).noquote()
        << QStringLiteral("login de \"%1\" recusado: usuário %2 sem autorização").arg(usuario->login, usuario->codusur);
  else
    qCInfo(RegistroLogin).noquote()
        << QStringLiteral("login de \"%1\" aceito: usuário %2").arg(usuario->login, usuario->codusur);
  // A user found but not authorized is still returned; the caller decides by Autorizado.
  return usuario;
}

std::optional<UsuarioEncontrado> VerificacaoLogin::Procurar(const ComandoSql& comando) {
  // Closing and clearing first leaves only this command on the query reused by both searches.
  queryLogin_.Close();
  queryLogin_.Clear();
  queryLogin_.Add(comando);
  queryLogin_.Open();
  if (queryLogin_.IsEmpty()) return std::nullopt;
  queryLogin_.First();
  // With several matching rows, only the first is read.
  return UsuarioEncontrado{queryLogin_.AsString(QStringLiteral("codusur")),
                           queryLogin_.AsString(QStringLiteral("login")),
                           queryLogin_.AsString(QStringLiteral("status"))};
}

}  // namespace etiquetas
