#pragma once
// The user check of the login window: the name and password against the
// shop's users and profiles, with the password stored either encrypted by the
// database or in plain text.

#include "dados/ComandoSql.h"

#include <QString>

#include <optional>

namespace etiquetas {

class Query;

struct UsuarioEncontrado {
  QString codusur;
  QString login;
  // "N" bars the user.
  QString status;

  bool Autorizado() const { return status != QStringLiteral("N"); }
};

class VerificacaoLogin {
 public:
  // `queryLogin` is the main window's QueryLogin; `chaveAes` the key the
  // passwords were encrypted with.
  VerificacaoLogin(Query& queryLogin, QString chaveAes);

  // The first matching user of the encrypted variant, else of the plain one;
  // nothing when neither matches. A failing statement throws DbError.
  std::optional<UsuarioEncontrado> Verificar(const QString& nome, const QString& senha);

 private:
  std::optional<UsuarioEncontrado> Procurar(const ComandoSql& comando);

  Query& queryLogin_;
  QString chaveAes_;
};

}  // namespace etiquetas
