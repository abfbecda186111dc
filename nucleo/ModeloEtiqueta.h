#pragma once
// A label design as data: the stock it prints on and the elements placed on
// one label, all in millimetres from the label's top-left corner. The same
// design prints natively in each printer language (each picks its own fonts
// and commands), is kept in the database and travels as a JSON file.

#include <QByteArray>
#include <QString>

#include <vector>

namespace etiquetas {

// The liner the design prints on: `colunas` labels across, `espaco` between
// them, the margins before the first label (left) and above each label row.
struct EstoqueModelo {
  double largura = 100;  // one label
  double altura = 25;
  int colunas = 3;
  double espaco = 0;  // between two labels of a row
  double margemEsquerda = 0;
  double margemTopo = 0;
  bool operator==(const EstoqueModelo&) const = default;
};

enum class TipoElemento { Texto, Barras, Linha, Caixa, Imagem };

// Where an element's text or barcode data comes from.
enum class CampoEtiqueta {
  TextoFixo,  // the element's own `texto`
  Descricao,  // word-wrapped into `linhas` lines
  Referencia,
  CodigoInterno,        // the product code
  CodigoBarras,         // the barcode number
  PrecoLista,           // the product's price
  PrecoComAcrescimo,    // the price as the list shows it, with the customer's mark-up
  Embalagem,            // the packing quantity
  PrecosPorQuantidade,  // the price-by-quantity rows, as a table of `linhas` lines
  Loja,                 // the shop's name
  Data,                 // the day of printing
};

enum class SimbologiaBarras { Ean13, Ean8, UpcA, Code128, QrCode };

struct ElementoEtiqueta {
  TipoElemento tipo = TipoElemento::Texto;
  QString nome;                    // named in the findings and the designer's list
  double x = 0, y = 0;             // top-left corner
  double largura = 0, altura = 0;  // the box it fills; for a text, one line's height is `alturaFonte`
  int rotacao = 0;                 // quarter turns clockwise, 0 to 3
  CampoEtiqueta campo = CampoEtiqueta::TextoFixo;
  QString texto;           // fixed text; a prefix for fields ("R$ ")
  double alturaFonte = 3;  // text height
  int linhas = 1;          // description lines, price table rows
  SimbologiaBarras simbologia = SimbologiaBarras::Ean13;
  bool digitos = true;      // the barcode's number printed under it
  double espessura = 0.25;  // lines and box borders
  QByteArray imagem;        // PNG of the logo, as imported
  bool operator==(const ElementoEtiqueta&) const = default;
};

struct ModeloEtiqueta {
  static constexpr int kVersao = 1;
  QString nome;
  EstoqueModelo estoque;
  std::vector<ElementoEtiqueta> elementos;
  bool operator==(const ModeloEtiqueta&) const = default;
};

// The JSON file of a design (docs/modelos.md). Reading refuses anything that is
// not a whole, valid design with a Portuguese message naming the element.
QByteArray ModeloParaJson(const ModeloEtiqueta& modelo);
ModeloEtiqueta ModeloDoJson(const QByteArray& json);  // throws std::runtime_error

// The design on another stock: every element moved and sized in proportion.
ModeloEtiqueta ModeloNoEstoque(const ModeloEtiqueta& modelo, const EstoqueModelo& estoque);

}  // namespace etiquetas
