/*
 * Runs statements inside a server transaction on a named connection and sorts out its failures.
 * Transacao starts the transaction and opens a lost connection again first, because nothing has
 * run yet at that point. Enviar sorts each failure into a lost connection, a conflict with another
 * transaction, or a refusal. The destructor rolls back whatever Confirmar did not commit.
 * EmUmaTransacao repeats a whole body after an interruption, reopening the connection or waiting a
 * random while in between. A mutex-guarded set records which connection names have a transaction
 * open, for EmTransacao.
 */
#include "dados/Transacao.h"

#include "dados/Reconexao.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

namespace etiquetas {

namespace {

// Server error numbers.
constexpr int kImpasse = 1213;         // deadlock; on Galera also a certification conflict
constexpr int kEsperaEsgotada = 1205;  // lock wait timeout

QMutex& Trava() {
  static QMutex trava;
  return trava;
}

QSet<QString>& Abertas() {
  static QSet<QString> abertas;
  return abertas;
}

void Marcar(const QString& conexao, bool aberta) {
  const QMutexLocker travado(&Trava());
  if (aberta)
    Abertas().insert(conexao);
  else
    Abertas().remove(conexao);
}

}  // namespace

bool ConflitoEntreTransacoes(const QSqlError& erro) {
  bool ok = false;
  switch (erro.nativeErrorCode().toInt(&ok)) {
    case kImpasse:
    // The parse result is returned so that a code that was not a number cannot count as a
    // conflict.
    case kEsperaEsgotada: return ok;
    default: return false;
  }
}

bool EmTransacao(const QString& conexao) {
  const QMutexLocker travado(&Trava());
  return Abertas().contains(conexao);
}

Transacao::Transacao(QString conexao) : conexao_(std::move(conexao)) {
  QSqlDatabase banco = QSqlDatabase::database(conexao_, false);
  if (!banco.isValid()) throw DbError(QStringLiteral("Connection '%1' does not exist").arg(conexao_));
  if (!banco.isOpen()) {
    // A closed connection that no reopening has failed on is an error of the caller; only one left
    // closed by a failed Reabrir is opened here.
    if (!Perdida(conexao_)) throw DbError(QStringLiteral("Connection is not open"));
    Reabrir(banco);
  }
  // Nothing of the transaction has run yet, so a connection found dropped
  // here is simply opened again.
  QSqlQuery inicio(banco);
  if (!inicio.exec(QStringLiteral("START TRANSACTION"))) {
    if (!ConexaoPerdida(inicio.lastError())) throw DbError(MensagemDoServidor(banco, inicio.lastError()));
    // Reabrir throws if it cannot reopen, so the retry below runs only on a live connection.
    Reabrir(banco);
    QSqlQuery novamente(banco);
    if (!novamente.exec(QStringLiteral("START TRANSACTION")))
      throw DbError(MensagemDoServidor(banco, novamente.lastError()));
  }
  aberta_ = true;
  Marcar(conexao_, true);
}

Transacao::~Transacao() {
  if (!aberta_) return;
  QSqlDatabase banco = QSqlDatabase::database(conexao_, false);
  // A connection lost meanwhile took the transaction with it.
  if (banco.isOpen()) QSqlQuery(banco).exec(QStringLiteral("ROLLBACK"));
  Marcar(conexao_, false);
}

void Transacao::Enviar(const QString& sql) {
  const QSqlDatabase banco = QSqlDatabase::database(conexao_, false);
  QSqlQuery consulta(banco);
  if (consulta.exec(sql)) return;
  const QSqlError erro = consulta.lastError();
  // The lost-connection test comes first: a dropped connection gives TransacaoInterrompida, which
  // EmUmaTransacao can retry, not a plain DbError.
  if (ConexaoPerdida(erro))
    throw TransacaoInterrompida(TransacaoInterrompida::Motivo::ConexaoPerdida, DbErrorText(erro));
  if (ConflitoEntreTransacoes(erro))
    throw TransacaoInterrompida(TransacaoInterrompida::Motivo::Conflito, DbErrorText(erro));
  throw DbError(MensagemDoServidor(banco, erro));
}

void Transacao::Confirmar() {
  Enviar(QStringLiteral("COMMIT"));
  // If COMMIT throws, aberta_ stays true and the destructor still rolls back and clears the mark.
  aberta_ = false;
  Marcar(conexao_, false);
}

int EmUmaTransacao(const QString& conexao, int tentativas, const std::function<void(Transacao&)>& corpo) {
  for (int interrompidas = 0;; ++interrompidas) {
    try {
      Transacao transacao(conexao);
      corpo(transacao);
      transacao.Confirmar();
      // Returns how many attempts were interrupted before the one that committed.
      return interrompidas;
    } catch (const TransacaoInterrompida& interrupcao) {
      // Example: with tentativas 3, the first two interruptions are retried and the third is
      // rethrown; with 1 or less, the first is rethrown.
      if (interrompidas + 1 >= tentativas) throw;
      if (interrupcao.motivo() == TransacaoInterrompida::Motivo::ConexaoPerdida)
        Reabrir(QSqlDatabase::database(conexao, false));
      // Two stations that collided would collide again at once: each waits a
      // different while, growing up to a quarter of a second.
      QThread::msleep(
          static_cast<unsigned long>(QRandomGenerator::global()->bounded(2, 12) * std::min(interrompidas + 1, 20)));
    }
  }
}

}  // namespace etiquetas
