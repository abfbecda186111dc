#pragma once
// Tells a barcode scanner from a clerk's fingers by the pace of the keys: a
// scanner types a whole code in a burst, a few milliseconds between keys,
// where a person needs a tenth of a second or more.

#include <QString>
#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace etiquetas {

// Milliseconds of a key event: the window system's own time of the key when it
// gives one, so keys queued behind a slow lookup keep their pace; else now.
qint64 InstanteDaTecla(const QKeyEvent& tecla);
// The key types a character into a box (not a move, not Ctrl+something).
bool DigitaCaractere(const QKeyEvent& tecla);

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
  // A key at `instanteMs` would come after a pause (or first): it cannot
  // belong to the burst of the keys before it.
  bool Pausa(qint64 instanteMs) const;

  // Shorter codes are typed by hand (an internal code, a reference).
  static constexpr int kMinimoCaracteres = 6;

 private:
  int intervaloMs_;
  int teclas_ = 0;
  bool rapida_ = false;
  qint64 ultima_ = 0;
};

// A scan landing in a box that is not the code box: QTDE (where a code typed
// by hand and Enter leave the focus), the quantity panel's box, the customer
// code, the customer search. The keys since the last pause, and the box's
// text before them, so the box can get its own text back and the scan can go
// the way of a scan in CÓDIGO.
class LeituraForaDoCodigo {
 public:
  explicit LeituraForaDoCodigo(int intervaloMs = 50) : leitura_(intervaloMs) {}

  // The characters of a key typed at `instanteMs`; `caixa`: the box's text
  // before the key.
  void Tecla(qint64 instanteMs, const QString& texto, const QString& caixa);
  // A key pressed in the box whose text is `caixa`; only characters count.
  void Tecla(const QKeyEvent& tecla, const QString& caixa);
  void Reiniciar();
  // The keys since the last pause, when they came in one burst long enough
  // for a barcode.
  std::optional<QString> Codigo() const;
  // What the box held before that burst.
  const QString& CaixaAntes() const { return antes_; }

  struct Leitura {
    QString codigo;      // what the scanner read
    QString caixaAntes;  // what the box held before it
  };
  // Enter in the box: the scan the keys since the last pause were, or nothing
  // when they were typed. Either way the keys are spent: the box's next Enter
  // counts only the keys after this one.
  std::optional<Leitura> Enter();

 private:
  LeituraCodigo leitura_;
  QString codigo_;
  QString antes_;
};

}  // namespace etiquetas
