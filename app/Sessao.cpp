#include "app/Sessao.h"

#include <QCoreApplication>

namespace etiquetas {

QString CODUSUARIO;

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
}

}  // namespace etiquetas
