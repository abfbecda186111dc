/*
 * Sorts client error numbers into a lost connection or a refused statement, reopens lost
 * connections and keeps per-name state about them. A process-wide mutex guards two tables: the
 * action to run after a named connection reopens, and the names whose last reopening failed.
 * Reabrir updates both tables and runs the action outside the lock. AoReabrir with an empty action
 * forgets a name entirely. The messages name the server, adding the port unless it is 0 or 3306.
 */
#include "data/Reconexao.h"

#include "data/Query.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace etiquetas {

namespace {

// Client library error numbers.
constexpr int kServidorSumiu = 2006;     // nothing was sent: the connection was known to be closed
constexpr int kConexaoCaiu = 2013;       // sent, and the answer never came
constexpr int kConexaoCaiuExt = 2055;    // the same, with the system's reason
constexpr int kSemConexao = 2002;        // opening: no server on the socket
constexpr int kSemServidor = 2003;       // opening: no server at the address
constexpr int kConexaoEncerrada = 1927;  // the server ended the connection (shutdown, KILL)

// An error with no numeric native code counts as 0, which matches none of the constants.
int Numero(const QSqlError& erro) {
  bool ok = false;
  const int numero = erro.nativeErrorCode().toInt(&ok);
  return ok ? numero : 0;
}

QMutex& Trava() {
  static QMutex trava;
  return trava;
}

QHash<QString, std::function<void()>>& Acoes() {
  static QHash<QString, std::function<void()>> acoes;
  return acoes;
}

// Connections left closed by a reopening that failed.
QSet<QString>& Perdidas() {
  static QSet<QString> perdidas;
  return perdidas;
}

QString Servidor(const QSqlDatabase& banco) {
  return banco.port() > 0 && banco.port() != 3306
             ? QStringLiteral("%1 (porta %2)").arg(banco.hostName()).arg(banco.port())
             : banco.hostName();
}

}  // namespace

bool ConexaoPerdida(const QSqlError& erro) {
  switch (Numero(erro)) {
    case kServidorSumiu:
    case kConexaoCaiu:
    case kConexaoCaiuExt:
    case kSemConexao:
    case kSemServidor:
    case kConexaoEncerrada: return true;
    default: return false;
  }
}

// Only errors raised before sending count here. 2013, 2055 and 1927 may come after the server
// already ran the statement.
bool NaoEnviado(const QSqlError& erro) {
  const int numero = Numero(erro);
  return numero == kServidorSumiu || numero == kSemConexao || numero == kSemServidor;
}

// Matches text that starts with select or show, in any case, after spaces and opening parentheses:
// "( SELECT 1)" matches, "with x as (select 1) select ..." does not.
bool SoLeitura(const QString& sql) {
  static const QRegularExpression leitura(QStringLiteral("^\\s*\\(*\\s*(select|show)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  return leitura.match(sql).hasMatch();
}

// The action runs after the lock is released, so it may itself call AoReabrir or Perdida without
// deadlocking on the mutex.
void Reabrir(QSqlDatabase banco) {
  banco.close();
  const bool aberta = banco.open();
  std::function<void()> acao;
  {
    const QMutexLocker travado(&Trava());
    // A failed open marks the name lost before throwing, and a later successful open clears the
    // mark.
    if (!aberta) {
      Perdidas().insert(banco.connectionName());
      throw DbError(MensagemServidorAusente(banco));
    }
    Perdidas().remove(banco.connectionName());
    acao = Acoes().value(banco.connectionName());
  }
  if (acao) acao();
}

bool Perdida(const QString& conexao) {
  const QMutexLocker travado(&Trava());
  return Perdidas().contains(conexao);
}

void AoReabrir(const QString& conexao, std::function<void()> acao) {
  const QMutexLocker travado(&Trava());
  if (acao) {
    Acoes().insert(conexao, std::move(acao));
  } else {
    Acoes().remove(conexao);
    Perdidas().remove(conexao);
  }
}

QString MensagemServidorAusente(const QSqlDatabase& banco) {
  return QStringLiteral(
             "A conexão com o banco de dados no servidor %1 foi perdida e não pôde ser refeita.\r"
             "Verifique se o servidor está ligado e se este computador o alcança pela rede, e tente "
             "de novo. Se continuar assim, procure o responsável pelo sistema.")
      .arg(Servidor(banco));
}

QString MensagemGravacaoIncerta(const QSqlDatabase& banco) {
  return QStringLiteral(
             "A conexão com o servidor %1 caiu enquanto a alteração era gravada e já foi refeita.\r"
             "Confira na lista se a alteração foi gravada antes de repeti-la.")
      .arg(Servidor(banco));
}

}  // namespace etiquetas
