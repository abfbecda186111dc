/*
 * Keeps one named Qt SQL connection registered for the object's lifetime and clears its reopen
 * hook on destruction. Conectar then walks the configured servers in order, trying each with up to
 * three attempts. On the first open it records the server list and the index that succeeded, so a
 * later loss can move on. aposConectar runs after that.
 */
#include "nucleo/Conexao.h"

#include "dados/Reconexao.h"

#include <QSqlError>

namespace etiquetas {

ConexaoRegistrada::ConexaoRegistrada(const QString& nome) : nome_(nome) {
  // A connection already registered under this name is reused, and registrada_ stays false so the
  // destructor leaves it registered.
  if (QSqlDatabase::contains(nome_)) return;
  QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome_);
  registrada_ = true;
}

ConexaoRegistrada::~ConexaoRegistrada() {
  // The reopen action is cleared before closing, so nothing runs against a connection being torn
  // down.
  AoReabrir(nome_, {});
  Banco().close();
  if (registrada_) QSqlDatabase::removeDatabase(nome_);
}

// The false argument fetches the connection without opening it.
QSqlDatabase ConexaoRegistrada::Banco() const { return QSqlDatabase::database(nome_, false); }

void ConexaoRegistrada::AposReabrir(std::function<void()> acao) const { AoReabrir(nome_, std::move(acao)); }

bool Conectar(QSqlDatabase banco, const QStringList& servidores, const ConfiguracaoConexao& conexao,
              const std::function<void()>& aposConectar) {
  QList<EnderecoServidor> enderecos;
  for (const QString& linha : servidores) enderecos << LerEndereco(linha);
  for (qsizetype i = 0; i < enderecos.size(); ++i) {
    banco.close();
    ApontarPara(banco, enderecos[i], conexao.porta);
    banco.setDatabaseName(conexao.banco);
    banco.setUserName(conexao.usuario);
    banco.setPassword(conexao.senha);
    // An unreachable server must not hold the start-up for minutes per attempt,
    // nor a server that hangs mid-statement hold the window: the program's
    // statements answer in well under a second, so a few seconds of silence
    // mean the server is gone and the next one is tried.
    banco.setConnectOptions(
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3;MYSQL_OPT_READ_TIMEOUT=6;MYSQL_OPT_WRITE_TIMEOUT=6"));

    const auto abrir = [&](const char* tentativa) {
      // An open connection counts as success without reconnecting.
      if (banco.isOpen()) return true;
      if (!AbrirNoPronto(banco)) {
        // The log carries host, port, the attempt's label and the server error, never the
        // password.
        qCWarning(RegistroConexao).noquote() << QStringLiteral("sem conexão com %1:%2 (%3): %4")
                                                    .arg(banco.hostName())
                                                    .arg(banco.port())
                                                    .arg(QLatin1String(tentativa), banco.lastError().text());
        return false;
      }
      // Only after an open succeeds is the server list stored with the index i of the server that
      // answered.
      DefinirServidores(banco.connectionName(), enderecos, conexao.porta, static_cast<int>(i));
      qCInfo(RegistroConexao).noquote() << QStringLiteral("conectado a %1, banco %2, usuário %3")
                                               .arg(ServidorAtual(banco.connectionName()), conexao.banco,
                                                    conexao.usuario);
      aposConectar();
      return true;
    };
    if (abrir("como configurada")) return true;
    const bool ultimo = i + 1 == enderecos.size();
    // When the error shows the request never reached this server and another server remains, the
    // retries here are skipped. On the last server every attempt runs anyway.
    if (!ultimo && NaoEnviado(banco.lastError())) continue;
    banco.setDatabaseName(conexao.banco);
    if (abrir("de novo")) return true;
    banco.setPassword(conexao.senhaAlternativa);
    if (abrir("com a senha alternativa")) return true;
  }
  // The loop reaches this point after every address failed, or when servidores is empty.
  qCCritical(RegistroConexao) << "nenhum servidor aceitou a conexão";
  return false;
}

}  // namespace etiquetas
