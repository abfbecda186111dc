#pragma once
// Tells a barcode scanner from a clerk's fingers by the pace of the keys: a
// scanner types a whole code in a burst, a few milliseconds between keys,
// where a person needs a tenth of a second or more.

#include <QtGlobal>

namespace etiquetas {

class LeituraCodigo {
 public:
  // `intervaloMs`: the longest pause between two keys of one scan.
  explicit LeituraCodigo(int intervaloMs = 50) : intervaloMs_(intervaloMs) {}

  // A character typed at `instanteMs` (any clock in milliseconds); `inicio`
  // when it begins a new code (the box was empty, or its text selected).
  void Tecla(qint64 instanteMs, bool inicio);
  // The box was emptied or changed other than by typing.
  void Reiniciar();
  // The code in the box came in one burst, long enough for a barcode.
  bool Leitura() const;

  // Shorter codes are typed by hand (an internal code, a reference).
  static constexpr int kMinimoCaracteres = 6;

 private:
  int intervaloMs_;
  int teclas_ = 0;
  bool rapida_ = false;
  qint64 ultima_ = 0;
};

}  // namespace etiquetas
