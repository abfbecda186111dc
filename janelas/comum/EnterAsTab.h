#pragma once
// Enter as Tab on one window: once the focused control has had the key (its
// key-down handlers ran and it let the key go on), Enter moves the focus to
// the next control in tab order; on a check box it clicks the box instead.
// The key is swallowed either way. Controls that use Enter themselves (a
// multi-line text box) keep it.

#include <QObject>

class QWidget;

namespace etiquetas {

// Return on the main keyboard or Enter on the keypad.
bool EhEnter(int tecla);

class EnterAsTab : public QObject {
 public:
  // Serves `janela` and the controls on it; lives as long as the window.
  explicit EnterAsTab(QWidget* janela);

  // The next control after `atual` that takes the focus by Tab, in the
  // window's tab order; nullptr when there is none.
  static QWidget* ProximoControle(QWidget* atual);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QWidget* janela_;
};

}  // namespace etiquetas
