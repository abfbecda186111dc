// The designer's editing without a window: the palette's elements, moves and
// sizes in millimetres, property changes, the stock, undo and redo.

#include <gtest/gtest.h>

#include "nucleo/EdicaoModelo.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/TrabalhoImpressao.h"

namespace etiquetas {
namespace {

TEST(EdicaoModeloTest, ThePaletteAddsAnElementOfEachKindSelectedAndSteppedClearOfTheLast) {
  EdicaoModelo edicao;
  // A fresh edit starts on the liner stock derived from the barcode layout's default stock, and
  // counts as unmodified.
  ASSERT_EQ(edicao.Modelo().estoque, EstoqueDoLiner(EstoquePadrao(LayoutCodigoDeBarras)));
  EXPECT_FALSE(edicao.Modificado());
  for (const TipoElemento tipo :
       {TipoElemento::Texto, TipoElemento::Barras, TipoElemento::Linha, TipoElemento::Caixa, TipoElemento::Imagem}) {
    // Each kind added becomes the selection, is named after its kind, has a positive size and fits
    // inside the stock.
    const int indice = edicao.Acrescentar(tipo);
    EXPECT_EQ(indice, edicao.Selecionado());
    const ElementoEtiqueta& e = *edicao.ElementoSelecionado();
    EXPECT_EQ(e.tipo, tipo);
    EXPECT_EQ(e.nome, NomeDoTipo(tipo));
    EXPECT_GT(e.largura, 0);
    EXPECT_GT(e.altura, 0);
    EXPECT_LE(e.x + e.largura, edicao.Modelo().estoque.largura) << e.nome.toStdString();
    EXPECT_LE(e.y + e.altura, edicao.Modelo().estoque.altura) << e.nome.toStdString();
  }
  const auto& elementos = edicao.Modelo().elementos;
  ASSERT_EQ(elementos.size(), 5u);
  EXPECT_EQ(elementos[0].campo, CampoEtiqueta::TextoFixo);
  // A new text is one line high, so its height equals its font height; a new line's height equals
  // its thickness.
  EXPECT_EQ(elementos[0].altura, elementos[0].alturaFonte);
  EXPECT_EQ(elementos[1].campo, CampoEtiqueta::CodigoBarras);
  EXPECT_EQ(elementos[2].altura, elementos[2].espessura);
  // None starts on another's corner.
  for (std::size_t i = 0; i < elementos.size(); ++i)
    for (std::size_t j = i + 1; j < elementos.size(); ++j)
      EXPECT_FALSE(elementos[i].x == elementos[j].x && elementos[i].y == elementos[j].y) << i << " " << j;
  // Adding elements marks the model modified.
  EXPECT_TRUE(edicao.Modificado());
}

// Three coarse steps and seven fine ones give 1.5 and 0.7 mm, so kPasso is 0.5 mm and kPassoFino
// 0.1 mm. The checks use EXPECT_EQ, not EXPECT_NEAR, so each result must land on exactly the same
// double as the start plus 1.5 or 0.7.
TEST(EdicaoModeloTest, ArrowStepsMoveAndSizeTheSelectedElementByExactMillimetres) {
  EdicaoModelo edicao;
  edicao.Acrescentar(TipoElemento::Caixa);
  const ElementoEtiqueta antes = *edicao.ElementoSelecionado();
  for (int i = 0; i < 3; ++i) edicao.Mover(EdicaoModelo::kPasso, 0);
  for (int i = 0; i < 7; ++i) edicao.Mover(0, EdicaoModelo::kPassoFino);
  edicao.Redimensionar(-EdicaoModelo::kPassoFino, EdicaoModelo::kPasso);
  const ElementoEtiqueta& e = *edicao.ElementoSelecionado();
  EXPECT_EQ(e.x, antes.x + 1.5);
  EXPECT_EQ(e.y, antes.y + 0.7);
  EXPECT_EQ(e.largura, antes.largura - 0.1);
  EXPECT_EQ(e.altura, antes.altura + 0.5);
  // Nothing becomes too small to grab.
  edicao.Redimensionar(-100, -100);
  EXPECT_EQ(edicao.ElementoSelecionado()->largura, EdicaoModelo::kMenorTamanho);
  EXPECT_EQ(edicao.ElementoSelecionado()->altura, EdicaoModelo::kMenorTamanho);
  // Without a selection the keys change nothing.
  edicao.Selecionar(-1);
  const ModeloEtiqueta modelo = edicao.Modelo();
  edicao.Mover(EdicaoModelo::kPasso, EdicaoModelo::kPasso);
  edicao.Redimensionar(EdicaoModelo::kPasso, EdicaoModelo::kPasso);
  EXPECT_EQ(edicao.Modelo(), modelo);
}

TEST(EdicaoModeloTest, EveryChangeIsOneStepUndoneAndRedoneWithItsSelection) {
  EdicaoModelo edicao;
  // estados holds the model before any change and after each of the six changes, so index i is the
  // state after i steps.
  std::vector<ModeloEtiqueta> estados{edicao.Modelo()};
  edicao.Acrescentar(TipoElemento::Texto);
  estados.push_back(edicao.Modelo());
  edicao.Acrescentar(TipoElemento::Barras);
  estados.push_back(edicao.Modelo());
  edicao.Mover(EdicaoModelo::kPasso, 0);
  estados.push_back(edicao.Modelo());
  ElementoEtiqueta barras = *edicao.ElementoSelecionado();
  barras.simbologia = SimbologiaBarras::Code128;
  edicao.Alterar(barras);
  estados.push_back(edicao.Modelo());
  edicao.Renomear(QStringLiteral("PRATELEIRA"));
  estados.push_back(edicao.Modelo());
  edicao.ImprimirSemAcentos(true);
  estados.push_back(edicao.Modelo());
  // A change to what it already is is no step.
  edicao.Alterar(barras);
  edicao.Renomear(QStringLiteral("PRATELEIRA"));

  // Each undo must give back the previous snapshot; six undos bring the model back to estados[0].
  for (std::size_t i = estados.size() - 1; i > 0; --i) {
    ASSERT_TRUE(edicao.PodeDesfazer());
    edicao.Desfazer();
    EXPECT_EQ(edicao.Modelo(), estados[i - 1]) << "depois de desfazer até " << i - 1;
  }
  EXPECT_FALSE(edicao.PodeDesfazer());
  // Back at the start, Modificado is false again and nothing is selected, as on a fresh edit.
  EXPECT_FALSE(edicao.Modificado());
  EXPECT_EQ(edicao.Selecionado(), -1);
  for (std::size_t i = 1; i < estados.size(); ++i) {
    ASSERT_TRUE(edicao.PodeRefazer());
    edicao.Refazer();
    EXPECT_EQ(edicao.Modelo(), estados[i]);
  }
  // After every step is redone, the selection is index 1, the barcode element that the last steps
  // changed. This shows the selection is restored with each step.
  EXPECT_EQ(edicao.Selecionado(), 1);
  // A change after an undo drops what could be redone.
  edicao.Desfazer();
  edicao.Mover(0, EdicaoModelo::kPasso);
  EXPECT_FALSE(edicao.PodeRefazer());
}

TEST(EdicaoModeloTest, ADragIsOneStepAndRemovingIsUndone) {
  EdicaoModelo edicao;
  edicao.Acrescentar(TipoElemento::Caixa);
  const ModeloEtiqueta antes = edicao.Modelo();
  // ComecarGesto and TerminarGesto bracket ten Posicionar calls. A single Desfazer returning to
  // antes shows the whole drag is one step.
  edicao.ComecarGesto();
  // The last call, i = 10, leaves the box at x = 1 + 10 = 11 and y = 1 + 10 / 2.0 = 6.
  for (int i = 1; i <= 10; ++i) edicao.Posicionar(1 + i, 1 + i / 2.0, 20, 10);
  edicao.TerminarGesto();
  EXPECT_EQ(edicao.ElementoSelecionado()->x, 11);
  EXPECT_EQ(edicao.ElementoSelecionado()->y, 6);
  edicao.Desfazer();
  EXPECT_EQ(edicao.Modelo(), antes);

  edicao.Selecionar(0);
  // Removing clears the selection; undoing it restores both the element and the selection at index
  // 0.
  edicao.RemoverSelecionado();
  EXPECT_TRUE(edicao.Modelo().elementos.empty());
  EXPECT_EQ(edicao.Selecionado(), -1);
  edicao.Desfazer();
  EXPECT_EQ(edicao.Modelo(), antes);
  EXPECT_EQ(edicao.Selecionado(), 0);
}

TEST(EdicaoModeloTest, ATextsBoxIsItsLinesOfItsFontAndALineKeepsItsThickness) {
  EdicaoModelo edicao;
  edicao.Acrescentar(TipoElemento::Texto);
  ElementoEtiqueta texto = *edicao.ElementoSelecionado();
  EXPECT_EQ(texto.texto, QStringLiteral("TEXTO"));
  texto.campo = CampoEtiqueta::Descricao;
  texto.alturaFonte = 2.5;
  texto.linhas = 2;
  edicao.Alterar(texto);
  // Two lines of a 2.5 mm font: the first line is 2.5 high and the second adds AlturaDaLinha(2.5),
  // so the height is 2.5 + alturaLinha, checked within 0.01.
  const double alturaLinha = EdicaoModelo::AlturaDaLinha(2.5);
  EXPECT_NEAR(edicao.ElementoSelecionado()->altura, 2.5 + alturaLinha, 0.01);
  // The fixed text is no prefix of the field it became, and the element is named after it.
  EXPECT_TRUE(edicao.ElementoSelecionado()->texto.isEmpty());
  EXPECT_EQ(edicao.ElementoSelecionado()->nome, NomeDoCampo(CampoEtiqueta::Descricao));
  // Sizing it makes it wider, never lower than its lines.
  const double largura = edicao.ElementoSelecionado()->largura;
  // Widening by 2 mm works, but the request to lower it by 1 mm is ignored: the height stays what
  // its two lines need.
  edicao.Redimensionar(2, -1);
  EXPECT_EQ(edicao.ElementoSelecionado()->largura, largura + 2);
  EXPECT_NEAR(edicao.ElementoSelecionado()->altura, 2.5 + alturaLinha, 0.01);
  // Turned a quarter, the box turns with it: the lines lie across the width.
  texto = *edicao.ElementoSelecionado();
  // A rotation of 1 swaps the box: the width becomes the lines' height and the height becomes the
  // former width plus 2. A rotation of 2 turns the width back.
  texto.rotacao = 1;
  edicao.Alterar(texto);
  EXPECT_NEAR(edicao.ElementoSelecionado()->largura, 2.5 + alturaLinha, 0.01);
  EXPECT_EQ(edicao.ElementoSelecionado()->altura, largura + 2);
  texto = *edicao.ElementoSelecionado();
  texto.rotacao = 2;
  edicao.Alterar(texto);
  EXPECT_EQ(edicao.ElementoSelecionado()->largura, largura + 2);

  edicao.Acrescentar(TipoElemento::Linha);
  // Even after being resized by 5 mm in both directions, a line's height stays its thickness.
  // Setting espessura to 0.5 resets the height to 0.5.
  edicao.Redimensionar(5, 5);
  EXPECT_EQ(edicao.ElementoSelecionado()->altura, edicao.ElementoSelecionado()->espessura);
  ElementoEtiqueta linha = *edicao.ElementoSelecionado();
  linha.espessura = 0.5;
  edicao.Alterar(linha);
  EXPECT_EQ(edicao.ElementoSelecionado()->altura, 0.5);
}

TEST(EdicaoModeloTest, TheElementUnderAPointIsTheTopmostAndAThinLineIsGrabbedNearIt) {
  EdicaoModelo edicao;
  edicao.Acrescentar(TipoElemento::Caixa);  // 1..21 x 1..11
  edicao.Posicionar(1, 1, 20, 10);
  edicao.Acrescentar(TipoElemento::Linha);
  edicao.Posicionar(5, 15, 30, 0.25);
  edicao.Acrescentar(TipoElemento::Texto);
  edicao.Posicionar(2, 2, 10, 3);
  struct Caso {
    double x, y;
    int elemento;
  };
  // (3,3) lies in both the box and the text; the text was added later, so index 2 wins. (20,15.3)
  // and (20,14.9) lie within 0.1 mm of the 0.25 mm line at y 15, so they grab it. (20,16) is 0.75
  // mm below the line and grabs nothing.
  for (const Caso& c :
       {Caso{3, 3, 2}, Caso{15, 8, 0}, Caso{20, 15.3, 1}, Caso{20, 14.9, 1}, Caso{20, 16, -1}, Caso{50, 5, -1}}) {
    EXPECT_EQ(edicao.ElementoEm(c.x, c.y), c.elemento) << c.x << ", " << c.y;
  }
}

TEST(EdicaoModeloTest, AnotherStockReplacesTheElementsInProportionAsOneStep) {
  ModeloEtiqueta modelo;
  modelo.estoque.colunas = 1;  // 100 x 25 mm
  EdicaoModelo edicao(modelo);
  edicao.Acrescentar(TipoElemento::Caixa);
  edicao.Posicionar(10, 5, 40, 10);
  const ModeloEtiqueta antes = edicao.Modelo();
  EstoqueModelo estoque;
  estoque.largura = 50;
  estoque.altura = 50;
  estoque.colunas = 1;
  // Going from 100 × 25 mm to 50 × 50 mm halves x and width (10→5, 40→20) and doubles y and height
  // (5→10, 10→20). The selection is kept, and one undo restores the stock too.
  edicao.TrocarEstoque(estoque);
  EXPECT_EQ(edicao.Modelo().estoque, estoque);
  const ElementoEtiqueta& e = edicao.Modelo().elementos.front();
  EXPECT_DOUBLE_EQ(e.x, 5);
  EXPECT_DOUBLE_EQ(e.y, 10);
  EXPECT_DOUBLE_EQ(e.largura, 20);
  EXPECT_DOUBLE_EQ(e.altura, 20);
  EXPECT_EQ(edicao.Selecionado(), 0);
  edicao.Desfazer();
  EXPECT_EQ(edicao.Modelo(), antes);
}

TEST(EdicaoModeloTest, SavedOrOpenedIsUnchangedUntilTheNextChange) {
  EdicaoModelo edicao;
  edicao.Acrescentar(TipoElemento::Texto);
  // MarcarSalvo sets the point that Modificado is measured against, so undoing the later move
  // makes the model read as unmodified again.
  edicao.MarcarSalvo();
  EXPECT_FALSE(edicao.Modificado());
  EXPECT_TRUE(edicao.PodeDesfazer());  // saving keeps the history
  edicao.Mover(EdicaoModelo::kPasso, 0);
  EXPECT_TRUE(edicao.Modificado());
  edicao.Desfazer();
  EXPECT_FALSE(edicao.Modificado());

  ModeloEtiqueta outro = EdicaoModelo::NovoModelo();
  outro.nome = QStringLiteral("GONDOLA");
  // Abrir replaces the model and clears the modified flag, the undo history and the selection.
  edicao.Abrir(outro);
  EXPECT_EQ(edicao.Modelo(), outro);
  EXPECT_FALSE(edicao.Modificado());
  EXPECT_FALSE(edicao.PodeDesfazer());
  EXPECT_EQ(edicao.Selecionado(), -1);
}

}  // namespace
}  // namespace etiquetas
