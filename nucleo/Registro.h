#pragma once
// The program's diagnostic log: every Qt message (the etiquetas.* categories
// and Qt's own) goes to standard error and to a file, one line each with the
// time, the category, the level and the text. QT_LOGGING_RULES chooses what is
// written, as for any Qt program.

#include <QString>
#include <QtGlobal>

namespace etiquetas {

class Registro {
 public:
  static constexpr qint64 kTamanhoMaximo = 1024 * 1024;
  static constexpr int kArquivosAntigos = 3;

  // Writes to `arquivo` (its folder made when missing) until this object goes;
  // a file about to pass `tamanhoMaximo` becomes `arquivo`.1, the older ones
  // move one number up and the one past `arquivosAntigos` is dropped. One at a
  // time in the program.
  explicit Registro(const QString& arquivo = ArquivoPadrao(), qint64 tamanhoMaximo = kTamanhoMaximo,
                    int arquivosAntigos = kArquivosAntigos);
  ~Registro();
  Registro(const Registro&) = delete;
  Registro& operator=(const Registro&) = delete;

  // $XDG_STATE_HOME/etiquetas/etiquetas.log (~/.local/state when unset), the
  // local AppData folder on Windows.
  static QString ArquivoPadrao();
};

}  // namespace etiquetas
