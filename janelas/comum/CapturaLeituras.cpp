#include "janelas/comum/CapturaLeituras.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include "janelas/comum/EnterAsTab.h"

namespace etiquetas {

namespace {

const char* const kLeituraPropria = "etiquetasLeituraPropria";

// The one-line box a key in `controle` types into, if any.
QLineEdit* CaixaDe(QWidget* controle) {
  if (auto* caixa = qobject_cast<QLineEdit*>(controle)) return caixa;
  if (auto* combo = qobject_cast<QComboBox*>(controle)) return combo->lineEdit();
  if (qobject_cast<QAbstractSpinBox*>(controle)) return controle->findChild<QLineEdit*>();
  return nullptr;
}

bool LeituraPropria(const QWidget* controle) {
  for (; controle; controle = controle->parentWidget())
    if (controle->property(kLeituraPropria).toBool()) return true;
  return false;
}

}  // namespace

CapturaLeituras::CapturaLeituras(QWidget* janela, int intervaloMs, std::function<void(const QString&)> lida)
    : QObject(janela), janela_(janela), leitura_(intervaloMs), lida_(std::move(lida)) {
  qApp->installEventFilter(this);
}

CapturaLeituras::~CapturaLeituras() { qApp->removeEventFilter(this); }

void CapturaLeituras::LeituraPropria(QWidget* controle) { controle->setProperty(kLeituraPropria, true); }

bool CapturaLeituras::eventFilter(QObject* objeto, QEvent* evento) {
  // A window that sees the keys before its controls watches them from the
  // application too, once shown: the capture goes back in front of it.
  if (evento->type() == QEvent::Show && objeto->isWidgetType() && static_cast<QWidget*>(objeto)->isWindow())
    QTimer::singleShot(0, this, [this] { qApp->installEventFilter(this); });
  if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType() || !janela_->isVisible()) return false;
  auto* alvo = static_cast<QWidget*>(objeto);
  // The control the key was sent to, not the parents it climbs to unused.
  if (alvo != QApplication::focusWidget() && alvo != alvo->window()->focusWidget()) return false;
  if (etiquetas::LeituraPropria(alvo)) return false;
  return Tecla(alvo, *static_cast<QKeyEvent*>(evento));
}

bool CapturaLeituras::Tecla(QWidget* alvo, const QKeyEvent& tecla) {
  QLineEdit* caixa = CaixaDe(alvo);
  if (alvo != alvo_) {
    leitura_.Reiniciar();
    alvo_ = alvo;
  }
  if (EhEnter(tecla.key()) && tecla.modifiers() == Qt::NoModifier) {
    const auto lida = leitura_.Enter();
    if (!lida) return false;
    if (caixa && caixa->text() != lida->caixaAntes) caixa->setText(lida->caixaAntes);
    lida_(lida->codigo);
    return true;
  }
  // A blank still presses a button or ticks a box.
  if (!DigitaCaractere(tecla) || tecla.text() == QStringLiteral(" ")) {
    leitura_.Reiniciar();
    return false;
  }
  leitura_.Tecla(tecla, caixa ? caixa->text() : QString());
  // Only a text box takes characters; anywhere else they could press a button
  // by its letter.
  return caixa == nullptr || caixa->isReadOnly();
}

}  // namespace etiquetas
