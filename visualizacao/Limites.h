#pragma once
// What a label printer can hold. Every size, count and magnification read
// from a job's bytes is held to these: a value beyond them is a finding and is
// not drawn as asked, so no job costs more than labels of the largest size.

#include <cstdint>

namespace visualizacao {

struct Limites {
  // The widest printhead (8.5 inches) and the longest label (one metre), in dots.
  int LarguraMaxima = 0;
  int AlturaMaxima = 0;
  // Dots the printer keeps for stored images: about 8 MB of one-bit graphics.
  std::int64_t PontosDeImagens = 0;

  // Whether a picture of this size, in dots, fits the largest label in some
  // turn: no side longer than its longer side, no more dots than it has.
  bool Cabe(double largura, double altura) const;
};

// The printer's resolution is read as 100 to 600 dpi.
constexpr int kDpiMinimo = 100, kDpiMaximo = 600;
Limites LimitesDa(int dpi);

// Copies of one label format: ZPL II's ^PQ asks for the most, 99,999,999.
constexpr std::int64_t kCopiasMaximas = 99'999'999;

// Coordinates are kept within this many dots of the label: far past any
// label, and a few of them add up without overflow.
constexpr int kCoordenadaMaxima = 1 << 24;
int Coordenada(std::int64_t valor);

}  // namespace visualizacao
