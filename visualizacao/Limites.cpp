/*
 * Turns a resolution into the printer's size limits, checks picture sizes against them and pins
 * coordinates to a bounded range.
 */
#include "visualizacao/Limites.h"

#include <algorithm>

namespace visualizacao {

Limites LimitesDa(int dpi) {
  dpi = std::clamp(dpi, kDpiMinimo, kDpiMaximo);
  Limites l;
  l.LarguraMaxima = static_cast<int>(8.5 * dpi);
  // At 203 dpi, 8.5 × 203 gives 1725 dots across and 1000 / 25.4 × 203 gives 7992 along.
  l.AlturaMaxima = static_cast<int>(1000 / 25.4 * dpi);
  l.PontosDeImagens = std::int64_t{8} * 1024 * 1024 * 8;
  return l;
}

bool Limites::Cabe(double largura, double altura) const {
  const double lado = std::max(LarguraMaxima, AlturaMaxima);
  return largura <= lado && altura <= lado && largura * altura <= double(LarguraMaxima) * AlturaMaxima;
}

int Coordenada(std::int64_t valor) {
  return static_cast<int>(std::clamp<std::int64_t>(valor, -kCoordenadaMaxima, kCoordenadaMaxima));
}

}  // namespace visualizacao
