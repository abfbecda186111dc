#pragma once
// A monochrome picture at printer dots, and the small pictures (text fields,
// barcodes, stored images) that are placed on it.

#include <cstdint>
#include <string>
#include <vector>

namespace visualizacao {

// One byte per dot (1 black, 0 white): drawing and reading stay simple, and a
// label of a few hundred thousand dots costs little.
struct Imagem {
  int Largura = 0;
  int Altura = 0;
  std::vector<std::uint8_t> Pontos;

  Imagem() = default;
  Imagem(int largura, int altura);
  bool Preto(int x, int y) const { return Pontos[static_cast<std::size_t>(y) * Largura + x] != 0; }
  std::uint8_t& Ponto(int x, int y) { return Pontos[static_cast<std::size_t>(y) * Largura + x]; }
  bool Dentro(int x, int y) const { return x >= 0 && y >= 0 && x < Largura && y < Altura; }
};

// Clockwise quarter turns: 0, 90, 180 or 270 degrees.
Imagem Girar(const Imagem& origem, int graus);

// Left and right swapped.
Imagem Espelhar(const Imagem& origem);

// How a picture meets what is already on the label.
enum class Modo {
  Sobrepor,  // black dots are added
  Inverter,  // black dots flip what is below (XOR)
  Negativo,  // the picture's whole rectangle is inverted: white on black
  Apagar,    // black dots of the picture are made white (white lines on a black field)
};

// Each dot made mh dots wide and mv dots high.
Imagem Ampliar(const Imagem& origem, int mh, int mv);

// Puts `bloco` with its top-left corner at (x, y); what falls outside the
// label is cut.
void Colocar(Imagem& tela, const Imagem& bloco, int x, int y, Modo modo);

// A filled rectangle, cut at the label's edge.
void Retangulo(Imagem& tela, int x, int y, int largura, int altura, Modo modo = Modo::Sobrepor);

// Writes a 1-bit greyscale PNG; throws std::runtime_error on failure.
void GravarPng(const Imagem& imagem, const std::string& caminho);

}  // namespace visualizacao
