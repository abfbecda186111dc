#include "tests/apoio/LeitorCodigos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace etiquetas::test {

void LeitorCodigos::Ler(const QString& codigo, QWidget* caixa) {
  instante_ += 10000;
  for (const QChar caractere : codigo + u'\r') {
    const int tecla = caractere == u'\r' ? int(Qt::Key_Return) : int(caractere.toUpper().unicode());
    // The release goes where the press went, if a window it opened is gone.
    const QPointer<QWidget> alvo = caixa ? caixa : QApplication::focusWidget();
    for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
      if (!alvo) break;
      QKeyEvent evento(tipo, tecla, Qt::NoModifier, QString(caractere));
      evento.setTimestamp(instante_);
      QApplication::sendEvent(alvo, &evento);
    }
    instante_ += 4;
  }
}

}  // namespace etiquetas::test
