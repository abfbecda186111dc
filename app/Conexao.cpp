/*
 * Registers and opens the program's MySQL connection under a given name. ConexaoRegistrada adds a
 * QMYSQL connection only when no connection of that name exists yet, and on destruction it removes
 * the connection only if it added it. Conectar fills in the server and credentials and makes up to
 * three open attempts. Only an attempt that opens the connection runs the caller's after-connect
 * action.
 */
#include "app/Conexao.h"

#include "data/Reconexao.h"

namespace etiquetas {

ConexaoRegistrada::ConexaoRegistrada(const QString& nome) : nome_(nome) {
  if (QSqlDatabase::contains(nome_)) return;
  QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome_);
  registrada_ = true;
}

ConexaoRegistrada::~ConexaoRegistrada() {
  // An empty action is passed for this name before the connection is closed and removed.
  AoReabrir(nome_, {});
  Banco().close();
  if (registrada_) QSqlDatabase::removeDatabase(nome_);
}

QSqlDatabase ConexaoRegistrada::Banco() const { return QSqlDatabase::database(nome_, false); }

void ConexaoRegistrada::AposReabrir(std::function<void()> acao) const { AoReabrir(nome_, std::move(acao)); }

bool Conectar(QSqlDatabase banco, const QString& servidor, const ConfiguracaoConexao& conexao,
              const std::function<void()>& aposConectar) {
  banco.close();
  banco.setHostName(servidor);
  banco.setPort(conexao.porta);
  banco.setDatabaseName(conexao.banco);
  banco.setUserName(conexao.usuario);
  banco.setPassword(conexao.senha);
  // An unreachable server must not hold the start-up for minutes per attempt.
  banco.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15"));

  const auto abrir = [&] {
    if (banco.isOpen()) return true;
    if (!banco.open()) return false;
    aposConectar();
    return true;
  };
  // A failed open is retried with the database name set again, then once more with the alternate
  // password; the third result is returned as it is.
  if (abrir()) return true;
  banco.setDatabaseName(conexao.banco);
  if (abrir()) return true;
  banco.setPassword(conexao.senhaAlternativa);
  return abrir();
}

}  // namespace etiquetas
