#pragma once
// A label's fields for every printer language, placed top down in tenths of
// a millimetre from the liner's top-left corner: turned into what each
// language asks of the driver, PPLA's rows counted up from the label's bottom
// edge and each language's anchor of a turned field.

#include <QString>

#include <utility>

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

// How one language prints a text: its font, magnified.
struct FonteDaLinguagem {
  int fonte = 0;
  int multH = 1, multV = 1;  // ZPL II: width and height in dots
  int altura = 0;            // the character cell, in tenths of a millimetre
  double avanco = 0;         // from one character to the next, in tenths of a millimetre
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

  // A text in any font and quarter turn: `topo` and `esquerda` are the
  // turned field's top-left corner, in tenths of a millimetre from the liner's.
  void Texto(int topo, int esquerda, const FonteDaLinguagem& fonte, etq::TPexETQOrientacao orientacao,
             const QString& texto);
  // A barcode: `modulo` in dots, `largura` the bars upright in tenths;
  // `digitos`: the number printed under the bars. The bars start at
  // `esquerda`; EAN's leading digit stands left of them.
  void Barras(int topo, int esquerda, etq::TPexTipoCodBarra tipo, int modulo, int largura, int alturaBarras,
              bool digitos, etq::TPexETQOrientacao orientacao, const QString& dados);
  // A line `largura` across and `altura` down (one of them its thickness).
  void Linha(int topo, int esquerda, int largura, int altura);
  void Caixa(int topo, int esquerda, int largura, int altura, int espessura);
  // A picture already in the printer's memory, `altura` high.
  void Imagem(int topo, int esquerda, int altura, const std::string& nome);
  // The digits under the bars, in tenths of a millimetre: about 20 dots
  // under 2-dot modules, growing with the module.
  static int AlturaDigitos(int modulo) { return kDigitos * modulo / 2; }
  static constexpr int kDigitos = 25;

 private:
  int Vertical(int topo, int altura) const;
  // Where the language places a field `largura` x `altura` upright, turned,
  // for its turned box to stand at `topo`, `esquerda`: its vertical and
  // horizontal coordinates as the driver takes them.
  std::pair<int, int> Ancora(int topo, int esquerda, int largura, int altura, etq::TPexETQOrientacao orientacao) const;

  etq::TPexETQ& driver_;
  etq::TPexETQModelo modelo_;
  int alturaEstoque_;  // tenths of a millimetre
};

}  // namespace etiquetas
