#pragma once
// One label design for every printer language. The layouts are given top
// down, in tenths of a millimetre from each label's top-left corner; the
// designer turns them into what each language asks of the driver: its own
// fonts for each kind of text, and PPLA's rows, which count up from the
// label's bottom edge.

#include <QString>

#include "etq/PexETQ.h"

namespace etiquetas {

// The label stock a layout prints on: a liner of `colunas` labels across.
struct EstoqueEtiqueta {
  double largura = 100;  // millimetres, the whole liner
  double altura = 25;    // millimetres
  int colunas = 3;
  bool operator==(const EstoqueEtiqueta&) const = default;
};

// The stock a layout is made for: 100 x 25 mm three across for the barcode
// labels, 100 x 30 mm two across for prices by quantity, 100 x 30 mm for the
// price table.
EstoqueEtiqueta EstoquePadrao(int layout);
// The stock the settings accept: whole millimetres, up to 10 labels across.
constexpr int kMinimoEstoqueMm = 10;
constexpr int kMaximoEstoqueMm = 300;
constexpr int kMaximoColunas = 10;

// Kinds of text on the labels.
enum class PapelTexto {
  Descricao,        // barcode label: 20 characters on a third of 100 mm
  DescricaoTabela,  // price table: 36 characters, large
  Numero,           // barcode number and price rows
};

// How one language prints a kind of text.
struct FonteDaLinguagem {
  int fonte = 0;
  int multH = 1, multV = 1;  // ZPL II: width and height in dots
  int altura = 0;            // the character cell, in tenths of a millimetre
};

// Whether the language's printers print the driver's Windows-1252 bytes once
// told to: EPL2 and ZPL II do; PPLA's bitmap fonts do not, so its texts go
// without accents.
bool ImprimeAcentos(etq::TPexETQModelo modelo);
// The command that switches the printer to Windows-1252; empty where there is none.
std::string ComandoPaginaDeCodigo(etq::TPexETQModelo modelo);

class DesenhoEtiqueta {
 public:
  DesenhoEtiqueta(etq::TPexETQ& driver, etq::TPexETQModelo modelo, const EstoqueEtiqueta& estoque);

  FonteDaLinguagem Fonte(PapelTexto papel) const;
  // Tenths of a millimetre from one label's left edge to the next.
  int Passo() const { return passo_; }

  // `topo` and `esquerda` in tenths of a millimetre inside label `coluna` (0 first).
  void Texto(int coluna, int topo, int esquerda, PapelTexto papel, const QString& texto);
  // An EAN-13 with its digits below: the bars start at `esquerda`, the leading
  // digit stands left of them.
  void Barras(int coluna, int topo, int esquerda, int alturaBarras, const QString& dados);

  // The same at any place of the liner, in tenths of a millimetre from its
  // top-left corner, in any font, symbology and quarter turn.
  void Texto(int topo, int esquerda, const FonteDaLinguagem& fonte, etq::TPexETQOrientacao orientacao,
             const QString& texto);
  // `modulo` in dots; `digitos`: the number printed under the bars.
  void Barras(int topo, int esquerda, etq::TPexTipoCodBarra tipo, int modulo, int alturaBarras, bool digitos,
              etq::TPexETQOrientacao orientacao, const QString& dados);
  // A line `largura` across and `altura` down (one of them its thickness).
  void Linha(int topo, int esquerda, int largura, int altura);
  void Caixa(int topo, int esquerda, int largura, int altura, int espessura);
  // A picture already in the printer's memory, `altura` high.
  void Imagem(int topo, int esquerda, int altura, const std::string& nome);
  // Bars and digits together, in tenths of a millimetre.
  static int AlturaComDigitos(int alturaBarras) { return alturaBarras + kDigitos; }

  // The digits under EAN-13 bars of 2-dot modules: about 20 dots.
  static constexpr int kDigitos = 25;

 private:
  int Vertical(int topo, int altura) const;

  etq::TPexETQ& driver_;
  etq::TPexETQModelo modelo_;
  int alturaEstoque_;  // tenths of a millimetre
  int passo_;
};

}  // namespace etiquetas
