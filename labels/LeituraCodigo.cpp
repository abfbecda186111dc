#include "labels/LeituraCodigo.h"

namespace etiquetas {

void LeituraCodigo::Tecla(qint64 instanteMs, bool inicio) {
  if (inicio || teclas_ == 0) {
    teclas_ = 1;
    rapida_ = true;
  } else {
    ++teclas_;
    if (instanteMs - ultima_ > intervaloMs_ || instanteMs < ultima_) rapida_ = false;
  }
  ultima_ = instanteMs;
}

void LeituraCodigo::Reiniciar() {
  teclas_ = 0;
  rapida_ = false;
}

bool LeituraCodigo::Leitura() const { return rapida_ && teclas_ >= kMinimoCaracteres; }

}  // namespace etiquetas
