#pragma once
// The base of the program's modal search and list windows: a fixed frame
// without border icons, centred on the desktop, a top panel for the search
// box and a lower one for the grid, and keys seen by the window first.

#include <QDialog>

class QKeyEvent;

namespace Ui {
class TfrmModelo;
}

class TfrmModelo : public QDialog {
  Q_OBJECT

 public:
  // The bare base window with its own (empty) panels.
  explicit TfrmModelo(QWidget* dono = nullptr);
  ~TfrmModelo() override;

 protected:
  // Derived windows build their own form (with its Panel1 and Panel2).
  struct FormProprio {};
  TfrmModelo(QWidget* dono, FormProprio);

  // Keys the window sees before the control that has the focus, in the order
  // key down of the window, key down of the control, key press of the window.
  // Each returns true when it consumed the key.
  virtual bool TeclaNaJanela(QKeyEvent* tecla);
  virtual bool TeclaNoControle(QWidget* controle, QKeyEvent* tecla);
  // Enter moves the focus to the next control in tab order; the key goes on
  // to the control.
  void AvancarComEnter(QKeyEvent* tecla);

  void showEvent(QShowEvent* evento) override;
  void hideEvent(QHideEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void Preparar();

  Ui::TfrmModelo* ui = nullptr;
};
