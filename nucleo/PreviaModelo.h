#pragma once
// What the designer shows beside the canvas: a row of labels of the design as
// the renderer draws the bytes a printer language would receive for the
// sample products, and the design's self-check in that language.

#include <QImage>
#include <QString>

#include <vector>

#include "etq/PexETQTypes.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ModeloEtiqueta.h"

namespace etiquetas {

struct PreviaModelo {
  QImage figura;  // the first printed row of labels, 1 bit at printer dots
  int dpi = 203;
  std::vector<AchadoModelo> achados;
  QString erro;  // why the design gives no bytes; then no picture and no findings
};

PreviaModelo GerarPreviaModelo(const ModeloEtiqueta& modelo, etq::TPexETQModelo linguagem);

}  // namespace etiquetas
