#pragma once
// A label design printed: each element written through the driver's own
// calls in the chosen printer language (its nearest font at or above the
// design's size, its barcode, line, box and image commands), the bytes of a
// few labels for a preview, and the self-check of a design.

#include <QDate>
#include <QString>

#include <string>
#include <vector>

#include "etq/PexETQ.h"
#include "nucleo/DesenhoEtiqueta.h"
#include "nucleo/ModeloEtiqueta.h"

namespace etiquetas {

struct PrecoPorQuantidade {
  double quantidade = 0;
  double preco = 0;
  bool operator==(const PrecoPorQuantidade&) const = default;
};

// One product's values for a label.
struct ProdutoEtiqueta {
  QString descricao;
  QString referencia;
  QString codigoInterno;  // the product code
  QString barras;         // the barcode number, as the barcode prints it
  double preco = 0;       // the list price
  double precoComAcrescimo = 0;
  int embalagem = 0;
  std::vector<PrecoPorQuantidade> precosPorQuantidade;  // ascending quantity
};

// A few products for previews: a long description, accents, prices by quantity, none.
std::vector<ProdutoEtiqueta> ProdutosDeAmostra();

// What a label prints that is not the product's.
struct DadosImpressao {
  QString loja = QStringLiteral("LOJA EXEMPLO");
  QDate data = QDate::currentDate();
  int avanco = 600;
  int temperatura = 10;
};

// The three built-in designs, by the "MODELO ETIQUETA" item index: the barcode
// labels, prices by quantity two across and the price table.
constexpr int kModelosEmbutidos = 3;
ModeloEtiqueta ModeloEmbutido(int layout);

// The liner of the settings tab as a design's stock: labels of equal width, no gaps.
EstoqueModelo EstoqueDoLiner(const EstoqueEtiqueta& liner);
// The liner a design prints on, as the preview and the self-check see it.
EstoqueEtiqueta LinerDoEstoque(const EstoqueModelo& estoque);

// How a language prints a text `alturaMm` high: its smallest font (magnified
// where none is that high) whose character cell reaches the height; ZPL II's
// scalable font 0 at the height its capitals need.
FonteDaLinguagem FonteParaAltura(etq::TPexETQModelo linguagem, double alturaMm);
// Characters of that font in `larguraMm`, the same in every language: the
// narrowest of the three decides, so a text breaks alike everywhere.
int CaracteresNaLargura(double larguraMm, double alturaMm);
// `texto` broken at blanks into at most `linhas` lines of `caracteres`; a word
// longer than a line is cut, what does not fit is left out.
std::vector<QString> QuebrarEmLinhas(const QString& texto, int caracteres, int linhas);

// Draws a design's labels on a driver.
class DesenhoModelo {
 public:
  DesenhoModelo(etq::TPexETQ& driver, etq::TPexETQModelo linguagem, ModeloEtiqueta modelo, DadosImpressao dados);
  // Sends the design's pictures to the printer's memory; with the port open, before the first label.
  void CarregarImagens();
  // Product `produto` on label `coluna` (0 first) of the row being drawn.
  void Desenhar(const ProdutoEtiqueta& produto, int coluna);
  const ModeloEtiqueta& Modelo() const { return modelo_; }

 private:
  void Texto(const ElementoEtiqueta& e, const ProdutoEtiqueta& p, int esquerda, int topo);
  void Barras(const ElementoEtiqueta& e, const ProdutoEtiqueta& p, int esquerda, int topo);
  QString Valor(const ElementoEtiqueta& e, const ProdutoEtiqueta& p) const;
  QString Impresso(const QString& texto) const;

  etq::TPexETQ& driver_;
  etq::TPexETQModelo linguagem_;
  ModeloEtiqueta modelo_;
  DadosImpressao dados_;
  DesenhoEtiqueta desenho_;
};

// The exact bytes the print job sends for `produtos` on `modelo`: one label
// each, as many across as the stock has.
std::string BytesDoModelo(const ModeloEtiqueta& modelo, etq::TPexETQModelo linguagem,
                          const std::vector<ProdutoEtiqueta>& produtos);
std::string BytesDoModelo(const ModeloEtiqueta& modelo, etq::TPexETQModelo linguagem,
                          const std::vector<ProdutoEtiqueta>& produtos, const DadosImpressao& dados);

// A finding of the design's self-check.
struct AchadoModelo {
  int elemento = -1;  // index into elementos, -1 for the whole design
  QString mensagem;
};

// The self-check of a design in a language: elements over each other, past
// the edge, text too small, and the sample products' labels drawn from their
// bytes by the renderer with every barcode read back.
std::vector<AchadoModelo> ConferirModelo(const ModeloEtiqueta& modelo, etq::TPexETQModelo linguagem);

}  // namespace etiquetas
