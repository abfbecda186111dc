#include "nucleo/VerificacaoLogin.h"

#include "nucleo/ComandosLogin.h"
#include "dados/Query.h"

namespace etiquetas {

VerificacaoLogin::VerificacaoLogin(Query& queryLogin, QString chaveAes)
    : queryLogin_(queryLogin), chaveAes_(std::move(chaveAes)) {}

std::optional<UsuarioEncontrado> VerificacaoLogin::Verificar(const QString& nome, const QString& senha) {
  // The encrypted variant takes the password untrimmed.
  if (auto usuario = Procurar(SqlLoginCriptografado(nome, senha, chaveAes_))) return usuario;
  return Procurar(SqlLoginSimples(nome, senha));
}

std::optional<UsuarioEncontrado> VerificacaoLogin::Procurar(const ComandoSql& comando) {
  queryLogin_.Close();
  queryLogin_.Clear();
  queryLogin_.Add(comando);
  queryLogin_.Open();
  if (queryLogin_.IsEmpty()) return std::nullopt;
  queryLogin_.First();
  return UsuarioEncontrado{queryLogin_.AsString(QStringLiteral("codusur")),
                           queryLogin_.AsString(QStringLiteral("login")),
                           queryLogin_.AsString(QStringLiteral("status"))};
}

}  // namespace etiquetas
