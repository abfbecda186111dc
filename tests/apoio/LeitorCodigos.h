#pragma once
// A barcode scanner as the window system reports it: each key with its own
// time, a few milliseconds apart, long after the keys before; Enter at the end.

#include <QString>
#include <QWidget>

namespace etiquetas::test {

class LeitorCodigos {
 public:
  // Into `caixa` when given (the box with the focus of a window the test
  // platform does not activate), else into whatever has the focus.
  void Ler(const QString& codigo, QWidget* caixa = nullptr);

 private:
  quint64 instante_ = 1'000'000'000;
};

}  // namespace etiquetas::test
