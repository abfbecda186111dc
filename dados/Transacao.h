#pragma once
// Several statements that must all happen or none, on one named connection.
// While a transaction is open a lost connection is never papered over: the
// server has rolled it back (or, for a COMMIT whose answer never came, may
// have committed it), so re-sending one statement on a new connection would
// run it outside the transaction. The caller starts the whole transaction
// again instead, and only what it reads then counts.

#include "dados/Query.h"

#include <QSqlError>
#include <QString>

#include <functional>

namespace etiquetas {

// The transaction could not go on and was rolled back, or is gone with its
// connection: starting it again is safe.
class TransacaoInterrompida : public DbError {
 public:
  enum class Motivo { Conflito, ConexaoPerdida };
  TransacaoInterrompida(Motivo motivo, const QString& mensagem) : DbError(mensagem), motivo_(motivo) {}
  Motivo motivo() const { return motivo_; }

 private:
  Motivo motivo_;
};

// The server gave up the statement because another transaction holds or
// changed the same rows: a deadlock, a lock wait that ran out, a Galera
// certification conflict.
bool ConflitoEntreTransacoes(const QSqlError& erro);

// A transaction is open on the connection (Query sends nothing twice then).
bool EmTransacao(const QString& conexao);

// START TRANSACTION on creation; ROLLBACK on destruction unless confirmed.
class Transacao {
 public:
  explicit Transacao(QString conexao);
  ~Transacao();
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;

  void Confirmar();

 private:
  void Enviar(const QString& sql);

  QString conexao_;
  bool aberta_ = false;
};

// Runs `corpo` in a transaction of its own and confirms it; starts again
// from the beginning after a conflict or a lost connection, at most
// `tentativas` times in all, waiting a little longer each time. Returns how
// many attempts were interrupted; the last interruption is thrown when none
// got through.
int EmUmaTransacao(const QString& conexao, int tentativas, const std::function<void(Transacao&)>& corpo);

}  // namespace etiquetas
