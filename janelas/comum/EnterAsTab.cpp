#include "janelas/comum/EnterAsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QWidget>

namespace etiquetas {

EnterAsTab::EnterAsTab(QWidget* janela) : QObject(janela), janela_(janela) {
  // A key the focused control lets go reaches the window last; the filter
  // on the window therefore sees it after the control's own handlers.
  janela->installEventFilter(this);
}

QWidget* EnterAsTab::ProximoControle(QWidget* atual) {
  QWidget* janela = atual->window();
  for (QWidget* w = atual->nextInFocusChain(); w && w != atual; w = w->nextInFocusChain()) {
    if (w->window() != janela || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
  }
  return nullptr;
}

bool EhEnter(int tecla) { return tecla == Qt::Key_Return || tecla == Qt::Key_Enter; }

bool EnterAsTab::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto != janela_ || evento->type() != QEvent::KeyPress) return false;
  const auto* tecla = static_cast<QKeyEvent*>(evento);
  if (!EhEnter(tecla->key())) return false;

  QWidget* foco = QApplication::focusWidget();
  if (!foco || foco->window() != janela_) return true;
  if (auto* caixa = qobject_cast<QCheckBox*>(foco)) {
    caixa->click();
  } else if (QWidget* proximo = ProximoControle(foco)) {
    proximo->setFocus(Qt::TabFocusReason);
  }
  return true;
}

}  // namespace etiquetas
