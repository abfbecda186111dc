#pragma once
// A monochrome picture at printer dots, and the small pictures (text fields,
// barcodes, stored images) that are placed on it.

#include <cstdint>
#include <memory>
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

// A label kept as the pictures and rectangles laid on it, in order, so that a
// part of it can be drawn alone: the self-check draws only around the
// barcodes it reads.
struct Desenho {
  struct Peca {
    std::shared_ptr<const Imagem> Bloco;  // none: a filled rectangle
    int X = 0, Y = 0;
    int Largura = 0, Altura = 0;  // the rectangle's
    Modo Jeito = Modo::Sobrepor;
  };
  int Largura = 0;
  int Altura = 0;
  std::vector<Peca> Pecas;

  // The dots of the rectangle (x, y, largura, altura) as the whole label drawn
  // would have them; the label is cut at its edges, as when drawn whole.
  Imagem Parte(int x, int y, int largura, int altura) const;
  // The whole label.
  Imagem Inteira() const { return Parte(0, 0, Largura, Altura); }
};

// Writes a 1-bit greyscale PNG; throws std::runtime_error on failure.
void GravarPng(const Imagem& imagem, const std::string& caminho);

}  // namespace visualizacao
