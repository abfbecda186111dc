#include "nucleo/Sessao.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace etiquetas {

QString CODUSUARIO;
QString LOGINUSUARIO;

namespace {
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

// The lock's name holds only the user's digits, so it needs no quoting.
QString NomeDaReserva(const QString& codusur) {
  QString digitos;
  for (const QChar c : codusur)
    if (c.isDigit()) digitos += c;
  return QStringLiteral("'etiquetas_lista_usuario_%1'").arg(digitos);
}

}  // namespace

bool ReservarUsuario(const QString& conexao, const QString& codusur) {
  const QSqlDatabase banco = QSqlDatabase::database(conexao, false);
  if (!banco.isOpen()) return true;
  QSqlQuery reserva(banco);
  if (!reserva.exec(QStringLiteral("select get_lock(%1, 0)").arg(NomeDaReserva(codusur))) || !reserva.next())
    return true;
  return reserva.value(0).isNull() || reserva.value(0).toInt() == 1;
}

void LiberarUsuario(const QString& conexao, const QString& codusur) {
  const QSqlDatabase banco = QSqlDatabase::database(conexao, false);
  if (!banco.isOpen()) return;
  QSqlQuery(banco).exec(QStringLiteral("do release_lock(%1)").arg(NomeDaReserva(codusur)));
}

}  // namespace etiquetas
