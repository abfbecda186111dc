/*
 * Holds the run's session globals and its ending flag: Terminar sets the flag and quits the event
 * loop, and NovaExecucao clears the flag and both user fields.
 */
#include "app/Sessao.h"

#include <QCoreApplication>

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

}  // namespace etiquetas
