/*
 * Keeps the run's login globals and stop flag, and marks a user's list as open with a named server
 * lock on a connection. Reservar and Liberar do nothing on a closed connection, and Reservar then
 * answers true; ManterReserva reopens only a lost connection.
 */
#include "nucleo/Sessao.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "dados/ComandoSql.h"
#include "dados/Query.h"
#include "dados/Reconexao.h"

namespace etiquetas {

QString CODUSUARIO;
QString LOGINUSUARIO;

namespace {
// Set by Terminar and cleared only by NovaExecucao.
bool terminando = false;
}

void Terminar() {
  terminando = true;
  QCoreApplication::quit();
}

bool Terminando() { return terminando; }

void NovaExecucao() {
  terminando = false;
  CODUSUARIO.clear();
  LOGINUSUARIO.clear();
}

namespace {

// The lock's name holds only the user's digits.
QVariantList NomeDaReserva(const QString& codusur) {
  QString digitos;
  for (const QChar c : codusur)
    if (c.isDigit()) digitos += c;
  // Non-digits are dropped, so "12" and "1 2" name the same lock.
  return {QStringLiteral("etiquetas_lista_usuario_") + digitos};
}

}  // namespace

bool ReservarUsuario(const QString& conexao, const QString& codusur) {
  const QSqlDatabase banco = QSqlDatabase::database(conexao, false);
  if (!banco.isOpen()) return true;
  QSqlQuery reserva(banco);
  if (!ExecutarComValores(reserva, QStringLiteral("select get_lock(?, 0)"), NomeDaReserva(codusur)) || !reserva.next())
    return true;
  // get_lock answers 1 when taken, 0 when another connection holds the lock and NULL on error;
  // only 0 refuses.
  return reserva.value(0).isNull() || reserva.value(0).toInt() == 1;
}

void ManterReserva(const QString& conexao) {
  QSqlDatabase banco = QSqlDatabase::database(conexao, false);
  if (banco.isOpen()) {
    QSqlQuery teste(banco);
    // A failure that is not a lost connection also returns; only a lost link is reopened.
    if (teste.exec(QStringLiteral("select 1")) || !ConexaoPerdida(teste.lastError())) return;
  } else if (!Perdida(conexao)) {
    return;
  }
  try {
    Reabrir(banco);
  } catch (const DbError&) {
    // Still away: the status line says so, and the next try comes.
  }
}

void LiberarUsuario(const QString& conexao, const QString& codusur) {
  const QSqlDatabase banco = QSqlDatabase::database(conexao, false);
  if (!banco.isOpen()) return;
  QSqlQuery liberacao(banco);
  ExecutarComValores(liberacao, QStringLiteral("do release_lock(?)"), NomeDaReserva(codusur));
}

}  // namespace etiquetas
