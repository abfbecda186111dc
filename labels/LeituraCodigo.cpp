/*
 * Counts keys and watches the gaps between them: a code starts over after a pause longer than the
 * interval. It reads as a scan only when every later gap stayed within the interval and at least
 * six keys came. LeituraForaDoCodigo uses the same pause test to collect the burst's text and to
 * keep the box's earlier text.
 */
#include "labels/LeituraCodigo.h"

namespace etiquetas {

void LeituraCodigo::Tecla(qint64 instanteMs, bool inicio) {
  if (inicio || teclas_ == 0) {
    teclas_ = 1;
    rapida_ = true;
  } else {
    ++teclas_;
    if (Pausa(instanteMs)) rapida_ = false;
  }
  ultima_ = instanteMs;
}

void LeituraCodigo::Reiniciar() {
  teclas_ = 0;
  rapida_ = false;
}

bool LeituraCodigo::Leitura() const { return rapida_ && teclas_ >= kMinimoCaracteres; }

bool LeituraCodigo::Pausa(qint64 instanteMs) const {
  // A clock that goes backwards also counts as a pause.
  return teclas_ == 0 || instanteMs - ultima_ > intervaloMs_ || instanteMs < ultima_;
}

void LeituraForaDoCodigo::Tecla(qint64 instanteMs, const QString& texto, const QString& caixa) {
  const bool inicio = leitura_.Pausa(instanteMs);
  if (inicio) {
    codigo_.clear();
    antes_ = caixa;
  }
  codigo_ += texto;
  leitura_.Tecla(instanteMs, inicio);
}

void LeituraForaDoCodigo::Reiniciar() {
  leitura_.Reiniciar();
  codigo_.clear();
  antes_.clear();
}

std::optional<QString> LeituraForaDoCodigo::Codigo() const {
  if (!leitura_.Leitura()) return std::nullopt;
  return codigo_;
}

}  // namespace etiquetas
