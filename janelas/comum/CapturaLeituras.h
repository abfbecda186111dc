#pragma once
// Scans that land outside the label entry: whatever window or control has the
// focus (a search box, a button, a message box, the print progress), a burst
// of keys at the scanner's pace ended by Enter is taken from it and handed to
// the main window as a code read. The burst never reaches a button: keys that
// type nothing into a text box are held back, and the Enter is spent on the
// code. A text box gets back the text it held before the burst. Keys typed by
// hand, and their Enter, go on as they always did.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "nucleo/LeituraCodigo.h"

class QWidget;

namespace etiquetas {

class CapturaLeituras : public QObject {
 public:
  // Watches every key of the program while `janela` is shown; `lida` gets each code read.
  CapturaLeituras(QWidget* janela, int intervaloMs, std::function<void(const QString&)> lida);
  ~CapturaLeituras() override;

  // A control (or a whole window) that reads scans itself, or where a burst
  // of keys is no scan (a password): the capture leaves its keys alone.
  static void LeituraPropria(QWidget* controle);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  bool Tecla(QWidget* alvo, const QKeyEvent& tecla);

  QWidget* janela_;
  LeituraForaDoCodigo leitura_;
  std::function<void(const QString&)> lida_;
  // The control the keys of the current burst went to.
  QPointer<QWidget> alvo_;
};

}  // namespace etiquetas
