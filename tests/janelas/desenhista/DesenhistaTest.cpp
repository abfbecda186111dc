// The label designer opened from the main window and used as a clerk uses it:
// the palette, the arrow keys and the mouse, undo, the stock, saving in the
// private MariaDB and the JSON file; the saved design printed as the canvas
// shows it. With ETQ_FIGURAS set to a folder, a shop's design in the designer
// is written there as desenhista.png (the docs' picture).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "janelas/desenhista/JanelaDesenhista.h"
#include "janelas/desenhista/TelaModelo.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ActionGuard.h"
#include "nucleo/MessageService.h"
#include "nucleo/ModelosLoja.h"
#include "nucleo/Sessao.h"
#include "nucleo/TrabalhoImpressao.h"
#include "dados/ListaQuery.h"
#include "dados/Query.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas::test {
namespace {

// Every rendered print is measured in dots at this resolution. EmMm turns dots into millimetres,
// so 203 dots give 25.4 mm.
constexpr int kDpi = 203;
double EmMm(int pontos) { return pontos * 25.4 / kDpi; }

class DesenhistaTest : public DbTest {
 protected:
  // The fixture prepares the upgraded database but opens no connection. The main window's own
  // Connection is used instead.
  DesenhistaTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // Points the print system's client at a socket that does not exist, so no printer setup on the
    // machine is reached.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    frm->show();
  }
  void TearDown() override {
    // The window goes before the fixture's database teardown.
    frm.reset();
    DbTest::TearDown();
  }

  // "DESENHAR..." pressed on the main window; the designer it opened.
  TfrmDesenhista* Abrir() {
    // Opens the designer the way a clerk would and finds it as a child of the main window. It
    // waits until the designer is active so key events reach it. A logic_error fails the test at
    // this step.
    QTest::mouseClick(ControlesEtiquetas(*frm).btnDesenhar, Qt::LeftButton);
    auto* janela = frm->findChild<TfrmDesenhista*>();
    if (!janela) throw std::logic_error("DESENHAR... opened no designer");
    janela->activateWindow();
    if (!QTest::qWaitForWindowActive(janela)) throw std::logic_error("the designer is not active");
    return janela;
  }
  template <class T>
  static T* Controle(QWidget* janela, const char* nome) {
    T* achado = janela->findChild<T*>(QString::fromLatin1(nome));
    if (!achado) throw std::logic_error(std::string("no control named ") + nome);
    return achado;
  }
  static void Clicar(QWidget* janela, const char* botao) {
    QTest::mouseClick(Controle<QPushButton>(janela, botao), Qt::LeftButton);
  }
  // Types into a box as the clerk does, the old text selected first, and leaves it with Enter.
  static void Digitar(QWidget* janela, const char* caixa, const QString& texto) {
    auto* edit = Controle<QLineEdit>(janela, caixa);
    edit->setFocus();
    // Ctrl+A selects the old text so that typing replaces it, and Return commits the value.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, texto);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static void Escolher(QWidget* janela, const char* caixa, const QString& item) {
    auto* combo = Controle<QComboBox>(janela, caixa);
    const int alvo = combo->findText(item);
    if (alvo < 0) throw std::logic_error("no item " + item.toStdString());
    combo->setFocus();
    // Steps with the arrow keys as a clerk would, firing the combo's change on each intermediate
    // item, until the wanted item is current.
    while (combo->currentIndex() != alvo)
      QTest::keyClick(combo, combo->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
  }
  static void Valor(QWidget* janela, const char* caixa, double valor) {
    auto* spin = Controle<QAbstractSpinBox>(janela, caixa);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    // Formats the value with QLocale, so the decimal separator matches what the spin box parses.
    QTest::keyClicks(spin, QLocale().toString(valor));
    QTest::keyClick(spin, Qt::Key_Return);
  }
  static void Teclar(TelaModelo* tela, Qt::Key tecla, int vezes, Qt::KeyboardModifiers modificadores = {}) {
    for (int i = 0; i < vezes; ++i) QTest::keyClick(tela, tecla, modificadores);
  }
  // The canvas as the screen shows it.
  static QImage Tela(TelaModelo* tela) { return tela->grab().toImage(); }
  // Looks for exact red pixels. The later checks tie them to the canvas showing findings: absent
  // with none, present when the barcode no longer reads.
  static bool TemVermelho(const QImage& imagem) {
    for (int y = 0; y < imagem.height(); ++y)
      for (int x = 0; x < imagem.width(); ++x)
        if (imagem.pixelColor(x, y) == Qt::red) return true;
    return false;
  }

  // Reads the design back from the database through the main window's connection.
  ModeloEtiqueta LerSalvo(const QString& nome) const { return ModelosLoja(frm->Connection).Ler(nome); }

  // Records each message box shown and hands out the queued answers in respostas.
  MessageRecorder mensagens;
  ArquivosPrograma arquivos;
  std::unique_ptr<TfrmEtiquetas> frm;
};

TEST_F(DesenhistaTest, ATextAndABarcodeAddedMovedWithArrowsUndoneAndSavedPrintAsTheCanvasShows) {
  TfrmDesenhista* d = Abrir();
  EXPECT_TRUE(d->isVisible());
  auto* tela = Controle<TelaModelo>(d, "telaModelo");
  auto* elementos = Controle<QListWidget>(d, "lstElementos");
  Digitar(d, "edtNome", QStringLiteral("GÔNDOLA"));

  Clicar(d, "btnTexto");
  ASSERT_EQ(elementos->count(), 1);
  Escolher(d, "cbCampo", QStringLiteral("Descrição"));
  // One Up press on the line count takes the text from 1 to 2 lines.
  QTest::keyClick(Controle<QSpinBox>(d, "spnLinhas"), Qt::Key_Up);
  const ElementoEtiqueta texto = d->Modelo().elementos.at(0);
  EXPECT_EQ(texto.campo, CampoEtiqueta::Descricao);
  EXPECT_EQ(texto.linhas, 2);

  Clicar(d, "btnBarras");
  ASSERT_EQ(elementos->count(), 2);
  EXPECT_EQ(elementos->currentRow(), 1);
  // Adding an element selects it and moves focus to the canvas, so the arrow keys move it.
  EXPECT_TRUE(tela->hasFocus());
  const ElementoEtiqueta novo = d->Modelo().elementos.at(1);
  EXPECT_EQ(novo.tipo, TipoElemento::Barras);
  // Right 3 mm and down 8 mm, clear of the text; a tenth more, then undone.
  Teclar(tela, Qt::Key_Right, 6);
  Teclar(tela, Qt::Key_Down, 16);
  Teclar(tela, Qt::Key_Right, 1, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(d->Modelo().elementos.at(1).x, novo.x + 3.1);
  QTest::keyClick(tela, Qt::Key_Z, Qt::ControlModifier);
  const ElementoEtiqueta barras = d->Modelo().elementos.at(1);
  EXPECT_DOUBLE_EQ(barras.x, novo.x + 3);
  EXPECT_DOUBLE_EQ(barras.y, novo.y + 8);
  // Moving the barcode left the text exactly as it was.
  EXPECT_EQ(d->Modelo().elementos.at(0), texto);
  // Any finding fails the test and prints its message.
  for (const auto& achado : d->Previa().achados) ADD_FAILURE() << achado.mensagem.toStdString();
  EXPECT_FALSE(TemVermelho(Tela(tela)));
  // " *" in the title marks unsaved changes. Saving clears it.
  EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral(" *")));

  Clicar(d, "btnSalvar");
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_FALSE(d->windowTitle().endsWith(QStringLiteral(" *")));
  const ModeloEtiqueta salvo = LerSalvo(QStringLiteral("GÔNDOLA"));
  EXPECT_EQ(salvo, d->Modelo());

  // Printed by the print job from the database, in each language: the
  // barcode and the text where the canvas has them.
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                     "(1, 'ARROZ TIPO 1 5KG', '7891234567895', 'ARR-1')"));
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (1, 'ARR-1', 21.5, 1, 1, 4)"));
  Query qryLista(frm->Connection), qryInsert(frm->Connection);
  AbrirLista(qryLista, QStringLiteral("4"));
  QTemporaryDir pasta;
  const QString porta = pasta.filePath(QStringLiteral("impressora.prn"));
  for (const auto linguagem :
       {etq::TPexETQModelo::etqPpla, etq::TPexETQModelo::etqEpl2, etq::TPexETQModelo::etqZPLII}) {
    SCOPED_TRACE(int(linguagem));
    ConfiguracaoImpressao configuracao;
    configuracao.modelo = int(linguagem);
    configuracao.porta = porta;
    configuracao.desenho = salvo;
    etq::TPexETQ driver;
    JanelaSemTela janela({}, QStringLiteral("600"));
    // The print job reads the database row and the saved design and writes to the file named by
    // porta, once for each language.
    ASSERT_TRUE(TrabalhoImpressao(driver, qryLista, qryInsert, janela, configuracao).Executar());
    QFile arquivo(porta);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const std::string bytes = arquivo.readAll().toStdString();
    const EstoqueEtiqueta liner = LinerDoEstoque(salvo.estoque);
    visualizacao::Parametros parametros;
    parametros.Comandos = visualizacao::DetectarLinguagem(bytes);
    // Converts the liner size from millimetres to dots and rounds it. For example, 60 mm × 203 /
    // 25.4 = 479.5, and adding 0.5 before truncating gives 480.
    parametros.Largura = int(liner.largura * kDpi / 25.4 + 0.5);
    parametros.Altura = int(liner.altura * kDpi / 25.4 + 0.5);
    const auto impresso = visualizacao::Renderizar(bytes, parametros);
    ASSERT_EQ(impresso.Etiquetas.size(), 1u);
    const auto& etiqueta = impresso.Etiquetas.front();
    ASSERT_EQ(etiqueta.Barras.size(), 1u);
    const auto& b = etiqueta.Barras.front();
    EXPECT_EQ(b.Dados, "7891234567895");
    // Its bars start at the element's corner (the first digit may stand left of them).
    EXPECT_NEAR(EmMm(b.Y), barras.y, 0.3);
    // Compares the bars' right edge, because the first digit may stand left of the bars. The
    // tolerance is a quarter of the element's width.
    EXPECT_NEAR(EmMm(b.X + b.Largura), barras.x + barras.largura, barras.largura / 4);
    // Two texts for the two-line description. Each starts at the element's x and lies within its
    // height.
    ASSERT_EQ(etiqueta.Textos.size(), 2u);
    for (const auto& t : etiqueta.Textos) {
      EXPECT_NEAR(EmMm(t.X), texto.x, 0.3) << t.Texto;
      EXPECT_GE(EmMm(t.Y), texto.y - 0.3) << t.Texto;
      EXPECT_LE(EmMm(t.Y), texto.y + texto.altura) << t.Texto;
    }
  }
  // And the canvas has the barcode's bars there.
  const QImage imagem = Tela(tela);
  // Samples 40 pixels across a row a third of the way down the barcode's box. More than 10 dark
  // ones (gray below 100) show bars drawn there.
  const QPointF centro = tela->NaTela(barras.x + barras.largura / 2, barras.y + barras.altura / 3);
  int pretos = 0;
  for (int dx = -20; dx < 20; ++dx) pretos += qGray(imagem.pixel(int(centro.x()) + dx, int(centro.y()))) < 100;
  EXPECT_GT(pretos, 10);
}

TEST_F(DesenhistaTest, ADragIsOneStepAndAnotherStockReplacesTheElementsAndSaysWhatNoLongerFits) {
  TfrmDesenhista* d = Abrir();
  auto* tela = Controle<TelaModelo>(d, "telaModelo");
  Clicar(d, "btnBarras");
  const ElementoEtiqueta antes = d->Modelo().elementos.at(0);
  // Dragged 4 mm right and 2 mm down by its middle.
  const QPoint de = tela->NaTela(antes.x + antes.largura / 2, antes.y + antes.altura / 2).toPoint();
  const QPoint para = tela->NaTela(antes.x + antes.largura / 2 + 4, antes.y + antes.altura / 2 + 2).toPoint();
  // Press, a midpoint and the end. However many moves the mouse makes, a single undo must restore
  // the original position.
  QTest::mousePress(tela, Qt::LeftButton, {}, de);
  QTest::mouseMove(tela, (de + para) / 2);
  QTest::mouseMove(tela, para);
  QTest::mouseRelease(tela, Qt::LeftButton, {}, para);
  const ElementoEtiqueta arrastado = d->Modelo().elementos.at(0);
  // Within the pixel the mouse lands on, in tenths of a millimetre.
  const double pixel = 1 / tela->PixelsPorMm() + 0.1;
  EXPECT_NEAR(arrastado.x, antes.x + 4, pixel);
  EXPECT_NEAR(arrastado.y, antes.y + 2, pixel);
  Clicar(d, "btnDesfazer");
  EXPECT_EQ(d->Modelo().elementos.at(0), antes);
  Clicar(d, "btnRefazer");
  EXPECT_EQ(d->Modelo().elementos.at(0), arrastado);
  for (const auto& achado : d->Previa().achados) ADD_FAILURE() << achado.mensagem.toStdString();

  // Sized by its handle 2 mm wider and by Ctrl+Down half a millimetre higher,
  // removed by Delete and put back.
  const QPoint canto = tela->NaTela(arrastado.x + arrastado.largura, arrastado.y + arrastado.altura).toPoint();
  const QPoint maisLargo = tela->NaTela(arrastado.x + arrastado.largura + 2, arrastado.y + arrastado.altura).toPoint();
  QTest::mousePress(tela, Qt::LeftButton, {}, canto);
  QTest::mouseMove(tela, maisLargo);
  QTest::mouseRelease(tela, Qt::LeftButton, {}, maisLargo);
  QTest::keyClick(tela, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_NEAR(d->Modelo().elementos.at(0).largura, arrastado.largura + 2, pixel);
  EXPECT_DOUBLE_EQ(d->Modelo().elementos.at(0).altura, arrastado.altura + 0.5);
  EXPECT_EQ(d->Modelo().elementos.at(0).x, arrastado.x);
  QTest::keyClick(tela, Qt::Key_Delete);
  EXPECT_TRUE(d->Modelo().elementos.empty());
  // Three undos take back the delete, the Ctrl+Down and the resize, in that order.
  for (int i = 0; i < 3; ++i) QTest::keyClick(tela, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(d->Modelo().elementos.size(), 1u);
  EXPECT_EQ(d->Modelo().elementos.at(0), arrastado);

  // Ctrl+wheel over the canvas zooms in and out.
  const double ppm = tela->PixelsPorMm();
  // ±120 is one wheel notch. Forward multiplies the scale by 1.5, and back returns it to the
  // start.
  for (const int passo : {120, -120}) {
    QWheelEvent roda(QPointF(10, 10), tela->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, passo), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tela, &roda);
    EXPECT_DOUBLE_EQ(tela->PixelsPorMm(), passo > 0 ? ppm * 1.5 : ppm);
  }

  // On a stock half as wide the barcode is squeezed with it, and no longer reads.
  const EstoqueModelo estoque = d->Modelo().estoque;
  Valor(d, "spnLarguraEstoque", 16);
  // Positions and widths scale with the stock. For example, a 32 mm stock cut to 16 gives a factor
  // of 0.5.
  const double escala = 16 / estoque.largura;
  EXPECT_EQ(d->Modelo().estoque.largura, 16);
  EXPECT_DOUBLE_EQ(d->Modelo().elementos.at(0).x, arrastado.x * escala);
  EXPECT_DOUBLE_EQ(d->Modelo().elementos.at(0).largura, arrastado.largura * escala);
  ASSERT_FALSE(d->Previa().achados.empty());
  // The first finding belongs to element 0, the squeezed barcode.
  EXPECT_EQ(d->Previa().achados.front().elemento, 0);
  auto* achados = Controle<QListWidget>(d, "lstAchados");
  EXPECT_EQ(achados->count(), int(d->Previa().achados.size()));
  EXPECT_TRUE(Controle<QLabel>(d, "lblConferencia")->text().contains(QStringLiteral("problema")));
  EXPECT_TRUE(TemVermelho(Tela(tela)));
  // A finding chosen selects its element.
  Clicar(d, "btnTexto");
  EXPECT_EQ(d->Modelo().elementos.size(), 2u);
  const auto& lista = d->Previa().achados;
  const auto doCodigo = std::find_if(lista.begin(), lista.end(), [](const AchadoModelo& a) { return a.elemento == 0; });
  ASSERT_NE(doCodigo, lista.end());
  QListWidgetItem* item = achados->item(int(doCodigo - lista.begin()));
  QTest::mouseClick(achados->viewport(), Qt::LeftButton, {}, achados->visualItemRect(item).center());
  EXPECT_EQ(Controle<QListWidget>(d, "lstElementos")->currentRow(), 0);
  // The first undo removes the added text. The second undoes the stock change.
  QTest::keyClick(tela, Qt::Key_Z, Qt::ControlModifier);
  // Undone, the stock and the barcode are back, and the finding gone.
  QTest::keyClick(tela, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d->Modelo().estoque, estoque);
  EXPECT_EQ(achados->count(), 0);
  EXPECT_FALSE(TemVermelho(Tela(tela)));
}

TEST_F(DesenhistaTest, ADesignTravelsAsAFileAndAFileThatIsNotADesignChangesNothing) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("prateleira.json"));
  TfrmDesenhista* d = Abrir();
  Digitar(d, "edtNome", QStringLiteral("PRATELEIRA"));
  Clicar(d, "btnTexto");
  Clicar(d, "btnCaixa");
  // Exportar writes the design as JSON, and reading that file back must give the same design.
  d->Exportar(arquivo);
  const ModeloEtiqueta exportado = d->Modelo();
  EXPECT_EQ(ModeloDoJson([&] {
              QFile f(arquivo);
              f.open(QIODevice::ReadOnly);
              return f.readAll();
            }()),
            exportado);

  Clicar(d, "btnSalvar");
  Clicar(d, "btnNovo");
  EXPECT_TRUE(d->Modelo().elementos.empty());
  // Importing into a new, empty design restores exactly what was exported.
  d->Importar(arquivo);
  EXPECT_EQ(d->Modelo(), exportado);
  // Not in the database as imported: closing asks.
  EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral(" *")));

  const QString lixo = pasta.filePath(QStringLiteral("lixo.json"));
  {
    QFile f(lixo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"isto\": \"não é um modelo\"}");
  }
  mensagens.caixas.clear();
  // Each file that is not a design, or not an image, shows an error box and leaves the design as
  // it was.
  EXPECT_FALSE(Guardar([&] { d->Importar(lixo); }));
  // Nor is it a picture for a logo.
  EXPECT_FALSE(Guardar([&] { d->AcrescentarImagem(lixo); }));
  ASSERT_EQ(mensagens.caixas.size(), 2u);
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_EQ(mensagens.caixas[1].texto,
            QStringLiteral("O arquivo \"lixo.json\" não é uma imagem que o programa leia (PNG, BMP ou JPEG)."));
  EXPECT_EQ(d->Modelo(), exportado);

  // Closed with changes: the clerk says no, and the database keeps the saved one.
  mensagens.caixas.clear();
  // The close asks a yes/no question. Answering No closes the designer without saving.
  mensagens.respostas = {MsgResult::Nao};
  Clicar(d, "btnFechar");
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].botoes, MsgButtons::SimNao);
  EXPECT_FALSE(d->isVisible());
}

TEST_F(DesenhistaTest, AProgramsDesignIsAStartingPointSavedOnlyUnderAnotherNameAndSavingOverOneIsAsked) {
  TfrmDesenhista* d = Abrir();
  auto* salvos = Controle<QComboBox>(d, "cbModelosSalvos");
  // Only the built-in designs are listed while the database has none of the shop's.
  ASSERT_EQ(salvos->count(), kModelosEmbutidos);
  Escolher(d, "cbModelosSalvos", ModeloEmbutido(LayoutCodigoDeBarras).nome);
  Clicar(d, "btnAbrir");
  EXPECT_EQ(d->Modelo(), ModeloEmbutido(LayoutCodigoDeBarras));
  EXPECT_EQ(Controle<QListWidget>(d, "lstElementos")->count(), int(d->Modelo().elementos.size()));
  for (const auto& achado : d->Previa().achados) ADD_FAILURE() << achado.mensagem.toStdString();

  // Its own name is the program's.
  Clicar(d, "btnSalvar");
  // Saving under a built-in design's name is refused with an error box, and nothing is written.
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_EQ(Value(QStringLiteral("select count(*) from etiquetas_modelos")).toInt(), 0);

  mensagens.caixas.clear();
  Digitar(d, "edtNome", QStringLiteral("BARRAS DA LOJA"));
  Clicar(d, "btnSalvar");
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(salvos->count(), kModelosEmbutidos + 1);
  EXPECT_EQ(salvos->currentText(), QStringLiteral("BARRAS DA LOJA"));

  // Another design given that name replaces it only when the clerk says so.
  Clicar(d, "btnNovo");
  Clicar(d, "btnCaixa");
  Digitar(d, "edtNome", QStringLiteral("BARRAS DA LOJA"));
  // The first save answers No and keeps the old design. The next answers Yes and replaces it.
  mensagens.respostas = {MsgResult::Nao};
  Clicar(d, "btnSalvar");
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].botoes, MsgButtons::SimNao);
  EXPECT_EQ(LerSalvo(QStringLiteral("BARRAS DA LOJA")).elementos.size(),
            ModeloEmbutido(LayoutCodigoDeBarras).elementos.size());
  mensagens.respostas = {MsgResult::Sim};
  Clicar(d, "btnSalvar");
  EXPECT_EQ(LerSalvo(QStringLiteral("BARRAS DA LOJA")), d->Modelo());
  EXPECT_FALSE(d->windowTitle().endsWith(QStringLiteral(" *")));

  // Closed, the main window offers it in MODELO ETIQUETA.
  Clicar(d, "btnFechar");
  // The shop's design is listed right after the built-ins, at index kModelosEmbutidos.
  EXPECT_EQ(ControlesEtiquetas(*frm).ComboBox1->findText(QStringLiteral("BARRAS DA LOJA")), kModelosEmbutidos);
}

TEST_F(DesenhistaTest, AShopsDesignBuiltInTheDesignerHasNoFindingInAnyLanguage) {
  TfrmDesenhista* d = Abrir();
  // A fixed size, so the saved picture is always laid out the same way.
  d->resize(1460, 940);
  auto* tela = Controle<TelaModelo>(d, "telaModelo");
  Digitar(d, "edtNome", QStringLiteral("PREÇO 60 X 40"));
  Valor(d, "spnColunas", 1);
  Valor(d, "spnLarguraEstoque", 60);
  Valor(d, "spnAlturaEstoque", 40);
  Escolher(d, "cbZoom", QStringLiteral("200%"));

  // Places the selected element. Width and height are set only when their boxes are enabled for
  // that element's kind.
  const auto colocar = [&](double x, double y, double largura, double altura) {
    Valor(d, "spnX", x);
    Valor(d, "spnY", y);
    if (Controle<QDoubleSpinBox>(d, "spnLargura")->isEnabled()) Valor(d, "spnLargura", largura);
    if (Controle<QDoubleSpinBox>(d, "spnAltura")->isEnabled()) Valor(d, "spnAltura", altura);
  };
  Clicar(d, "btnTexto");
  Escolher(d, "cbCampo", QStringLiteral("Nome da loja"));
  Valor(d, "spnAlturaFonte", 3);
  colocar(2, 1.5, 40, 0);
  Clicar(d, "btnTexto");
  Escolher(d, "cbCampo", QStringLiteral("Descrição"));
  Valor(d, "spnLinhas", 2);
  Valor(d, "spnAlturaFonte", 2.5);
  colocar(2, 7, 56, 0);
  Clicar(d, "btnTexto");
  Escolher(d, "cbCampo", QStringLiteral("Preço"));
  Digitar(d, "edtTexto", QStringLiteral("R$ "));
  Valor(d, "spnAlturaFonte", 6);
  colocar(2, 14, 40, 0);
  Clicar(d, "btnLinha");
  colocar(2, 21.5, 56, 0);
  // The shop's logo, a picture file as IMAGEM... takes it.
  QTemporaryDir pasta;
  const QString logo = pasta.filePath(QStringLiteral("logo.png"));
  {
    // A black circle and rectangle on white, as a test logo.
    QImage figura(240, 120, QImage::Format_RGB32);
    figura.fill(Qt::white);
    QPainter p(&figura);
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(10, 10, 100, 100));
    p.drawRect(QRect(130, 30, 100, 60));
    ASSERT_TRUE(figura.save(logo));
  }
  d->AcrescentarImagem(logo);
  colocar(46, 1, 12, 6);
  Clicar(d, "btnBarras");
  colocar(8, 24, 30, 14);
  for (const auto& achado : d->Previa().achados) ADD_FAILURE() << achado.mensagem.toStdString();

  // Each language renders the design again and must give no error, a picture, and no finding.
  for (const QString& linguagem : {QStringLiteral("EPL2"), QStringLiteral("ZPL II"), QStringLiteral("PPLA")}) {
    Escolher(d, "cbLinguagem", linguagem);
    EXPECT_TRUE(d->Previa().erro.isEmpty()) << d->Previa().erro.toStdString();
    EXPECT_FALSE(d->Previa().figura.isNull());
    for (const auto& achado : d->Previa().achados)
      ADD_FAILURE() << linguagem.toStdString() << ": " << achado.mensagem.toStdString();
  }
  Clicar(d, "btnSalvar");
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(LerSalvo(QStringLiteral("PREÇO 60 X 40")), d->Modelo());

  // The description selected, as the picture shows it.
  Controle<QListWidget>(d, "lstElementos")->setCurrentRow(1);
  tela->setFocus();
  // Only when ETQ_FIGURAS names a folder. Pending events are processed first, so the grab shows
  // the current paint.
  if (const QByteArray figuras = qgetenv("ETQ_FIGURAS"); !figuras.isEmpty()) {
    QApplication::processEvents();
    ASSERT_TRUE(d->grab().save(QDir(QString::fromLocal8Bit(figuras)).filePath(QStringLiteral("desenhista.png"))));
  }
}

}  // namespace
}  // namespace etiquetas::test
