#pragma once
// Printer text drawn with one small built-in 5x7 bitmap font stretched into
// the character cell of the printer's font: the shapes are plain, but the
// text takes the room it takes on paper.

#include <string_view>

#include "visualizacao/Imagem.h"

namespace visualizacao {

// A printer font's character cell at the printer's resolution, in dots.
struct Celula {
  int Avanco = 0;  // from one character to the next, the gap included
  int Altura = 0;  // cell height
  int GlifoLargura = 0;
  int GlifoAltura = 0;
};

// Cell sizes are tabled at 203 dpi; other resolutions scale them.
Celula Escalar(const Celula& c203, int dpi);

// The text (Windows-1252 bytes) upright, cells multiplied by the magnifications.
Imagem DesenharTexto(std::string_view texto, const Celula& celula, int multH, int multV);

}  // namespace visualizacao
