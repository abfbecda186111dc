#include "janelas/comum/JanelaBase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include "janelas/comum/EnterAsTab.h"
#include "ui_JanelaBase.h"

TfrmModelo::TfrmModelo(QWidget* dono) : TfrmModelo(dono, FormProprio{}) {
  ui = new Ui::TfrmModelo;
  ui->setupUi(this);
}

TfrmModelo::TfrmModelo(QWidget* dono, FormProprio) : QDialog(dono) { Preparar(); }

TfrmModelo::~TfrmModelo() { delete ui; }

void TfrmModelo::Preparar() {
  // Fixed single border with a caption but no system menu or buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
}

void TfrmModelo::showEvent(QShowEvent* evento) {
  setFixedSize(size());
  if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
  // Key preview: while shown, the window takes every key meant for one of
  // its controls before the control does.
  qApp->installEventFilter(this);
  QDialog::showEvent(evento);
}

void TfrmModelo::hideEvent(QHideEvent* evento) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(evento);
}

bool TfrmModelo::TeclaNaJanela(QKeyEvent*) { return false; }

bool TfrmModelo::TeclaNoControle(QWidget*, QKeyEvent*) { return false; }

void TfrmModelo::AvancarComEnter(QKeyEvent* tecla) {
  if (etiquetas::EhEnter(tecla->key())) focusNextChild();
}

bool TfrmModelo::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType()) return false;
  auto* controle = static_cast<QWidget*>(objeto);
  if (controle->window() != this) return false;
  // A key the control leaves alone climbs to its parents; act on it once,
  // where it was first delivered.
  QWidget* alvo = focusWidget() ? focusWidget() : this;
  if (controle != alvo) return false;
  auto* tecla = static_cast<QKeyEvent*>(evento);
  if (TeclaNaJanela(tecla)) return true;
  if (TeclaNoControle(controle, tecla)) return true;
  AvancarComEnter(tecla);
  return false;
}
