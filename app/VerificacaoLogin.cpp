/*
 * Builds the login statements and runs them on the caller's Query. Verificar tries the statement
 * with the AES-encrypted password first and then the one with the plain password. The first that
 * returns a row yields the user's code, login and status.
 */
#include "app/VerificacaoLogin.h"

#include <QRegularExpression>

#include "data/Query.h"
#include "data/SqlQuote.h"
#include "labels/TextHelpers.h"

namespace etiquetas {

namespace {

// Both variants look the user up by login name or, with the digits of the
// name, by user code.
QString SqlUsuario(const QString& nome) {
  return QStringLiteral(
             "select * from cadusuario, cadperfil where cadusuario.perfil=cadperfil.codperfil "
             "and (login = '") +
         Aspas(nome) + QStringLiteral("'") + QStringLiteral(" or codusur = ") + SoNumeros(nome) +
         QStringLiteral(")");
}

}  // namespace

QString SqlLoginCriptografado(const QString& nome, const QString& senha, const QString& chaveAes) {
  // The key is written bare into the statement.
  static const QRegularExpression numero(QStringLiteral("^[0-9]+$"));
  // A non-numeric key throws before any query runs, so Verificar throws instead of falling back to
  // the plain-password check.
  if (!numero.match(chaveAes).hasMatch())
    throw DbError(QStringLiteral("A chave AES deve ser um número: '%1'").arg(chaveAes));
  return SqlUsuario(nome) + QStringLiteral("and senha =  AES_ENCRYPT('") + Aspas(senha) + QStringLiteral("',") +
         chaveAes + QStringLiteral(") ");
}

QString SqlLoginSimples(const QString& nome, const QString& senha) {
  // Unlike the encrypted variant, this one trims the password before quoting it.
  return SqlUsuario(nome) + QStringLiteral("and senha =  '") + Aspas(senha.trimmed()) + QStringLiteral("'");
}

VerificacaoLogin::VerificacaoLogin(Query& queryLogin, QString chaveAes)
    : queryLogin_(queryLogin), chaveAes_(std::move(chaveAes)) {}

std::optional<UsuarioEncontrado> VerificacaoLogin::Verificar(const QString& nome, const QString& senha) {
  // The encrypted variant takes the password untrimmed.
  if (auto usuario = Procurar(SqlLoginCriptografado(nome, senha, chaveAes_))) return usuario;
  return Procurar(SqlLoginSimples(nome, senha));
}

std::optional<UsuarioEncontrado> VerificacaoLogin::Procurar(const QString& sql) {
  // The query is closed and cleared before the statement is added, so each lookup runs this
  // statement alone.
  queryLogin_.Close();
  queryLogin_.Clear();
  queryLogin_.Add(sql);
  queryLogin_.Open();
  if (queryLogin_.IsEmpty()) return std::nullopt;
  // When several rows match, for example one user by login and another by code, only the first row
  // is read.
  queryLogin_.First();
  return UsuarioEncontrado{queryLogin_.AsString(QStringLiteral("codusur")),
                           queryLogin_.AsString(QStringLiteral("login")),
                           queryLogin_.AsString(QStringLiteral("status"))};
}

}  // namespace etiquetas
