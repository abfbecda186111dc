#pragma once
// The design being edited in the designer, without a window: the selected
// element, the palette's new elements, moves and sizes in millimetres, the
// property changes, the stock, and the history every change is one step of.

#include <QString>

#include <vector>

#include "nucleo/ModeloEtiqueta.h"

namespace etiquetas {

class EdicaoModelo {
 public:
  // An arrow key moves (or, with Ctrl, sizes) by a step; with Shift by a fine one.
  static constexpr double kPasso = 0.5;
  static constexpr double kPassoFino = 0.1;
  // Nothing is made smaller than this, so it stays on the canvas to grab.
  static constexpr double kMenorTamanho = 0.5;

  explicit EdicaoModelo(ModeloEtiqueta modelo = NovoModelo());

  // An empty design on the barcode labels' stock, three across.
  static ModeloEtiqueta NovoModelo();
  // An element of a kind as the palette adds it, named after its kind and
  // placed near the label's top-left corner.
  static ElementoEtiqueta NovoElemento(TipoElemento tipo, const EstoqueModelo& estoque);
  // An image element of a picture file (a logo), made black and white once
  // as the printer will have it, sized to its proportions. Throws
  // std::runtime_error, in Portuguese, for a file that is not a picture.
  static ElementoEtiqueta NovaImagem(const QString& arquivo, const EstoqueModelo& estoque);
  // The step from one line of a text to the next: the tallest character cell
  // the printer languages print for letters this high (each picks its
  // nearest font at or above).
  static double AlturaDaLinha(double alturaFonte);
  // A picture file as an image element's PNG, black and white.
  static QByteArray PngDaImagem(const QString& arquivo);

  const ModeloEtiqueta& Modelo() const { return modelo_; }
  // Starts over on another design, no history; `salvo` false for one that
  // is not in the database yet (an imported file).
  void Abrir(ModeloEtiqueta modelo, bool salvo = true);

  // The selected element's index, -1 for none.
  int Selecionado() const { return selecionado_; }
  void Selecionar(int indice);
  const ElementoEtiqueta* ElementoSelecionado() const;
  // The topmost element under a point of the label, -1 for none.
  int ElementoEm(double x, double y) const;

  // Adds an element of the kind and selects it; returns its index.
  int Acrescentar(TipoElemento tipo);
  // Adds this element as it is (a logo with its picture) and selects it.
  int Acrescentar(ElementoEtiqueta elemento);
  void RemoverSelecionado();
  // The selected element by (dx, dy); nothing without a selection.
  void Mover(double dx, double dy);
  void Redimensionar(double dLargura, double dAltura);
  // The selected element with its top-left corner at (x, y) and this size; a
  // text's height (across its lines) stays its lines', a line's thickness its own.
  void Posicionar(double x, double y, double largura, double altura);
  // The selected element replaced, its properties changed as the side panel
  // shows them; a text's box follows its letter height and lines.
  void Alterar(ElementoEtiqueta elemento);
  void Renomear(const QString& nome);
  // Texts printed without accents in every language, or as each can.
  void ImprimirSemAcentos(bool semAcentos);
  // Every element re-placed in proportion on the new stock.
  void TrocarEstoque(const EstoqueModelo& estoque);

  // A mouse drag: the changes between Comecar and Terminar are one step.
  void ComecarGesto();
  void TerminarGesto();

  bool PodeDesfazer() const;
  bool PodeRefazer() const;
  void Desfazer();
  void Refazer();

  // Changed since opened or last saved.
  bool Modificado() const { return modelo_ != salvo_; }
  void MarcarSalvo() { salvo_ = modelo_; }

 private:
  struct Passo {
    ModeloEtiqueta modelo;
    int selecionado = -1;
  };
  // The design after a change: a new step, unless a gesture is going on.
  void Aplicar(ModeloEtiqueta novo, int selecionado);

  ModeloEtiqueta modelo_;
  ModeloEtiqueta salvo_;
  int selecionado_ = -1;
  std::vector<Passo> desfazer_;
  std::vector<Passo> refazer_;
  bool emGesto_ = false;
  bool gestoMudou_ = false;
};

// How the designer and the lists name a kind, a field and a symbology.
QString NomeDoTipo(TipoElemento tipo);
QString NomeDoCampo(CampoEtiqueta campo);
QString NomeDaSimbologia(SimbologiaBarras simbologia);

}  // namespace etiquetas
