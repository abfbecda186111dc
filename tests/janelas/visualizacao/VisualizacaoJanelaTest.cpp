// "VISUALIZAR" on the main window and the self-check before "IMPRIMIR
// ETIQUETA", pressed as a user would, with the list in the private MariaDB.

#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPixmap>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <functional>

#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/ListaQuery.h"
#include "nucleo/PreviaImpressao.h"
#include "janelas/visualizacao/JanelaVisualizacao.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "ui_JanelaVisualizacao.h"

namespace etiquetas::test {
namespace {

class VisualizacaoJanelaTest : public DbTest {
 protected:
  // Hands the base fixture its options: an upgraded schema, and `connect` set to false.
  VisualizacaoJanelaTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // CUPS_SERVER is the variable the CUPS client reads, so pointing it at a socket path that does
    // not exist keeps any CUPS lookup from reaching a real print server.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    // Like the demo list: four labels, so two printed rows of three across.
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                       "(1, 'CAFÉ TORRADO E MOÍDO 500G', '7891234567895', 'CAF-1'), "
                       "(2, 'ARROZ TIPO 1 5KG', '7890000000017', 'ARR-2'), (3, 'FEIJÃO', '17', 'FEI-3')"));
    // CodUsur 4 matches the CODUSUARIO that AbrirLista filters on below. Quantities 2 + 1 + 1 make
    // the four labels.
    Sql(
        QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) values "
                       "(1, 'CAF-1', 9.9, 2, 1, 4), (2, 'ARR-2', 21.5, 1, 1, 4), (3, 'FEI-3', 7.2, 1, 1, 4)"));
    // The form is built only after the rows exist, and its list is opened for user 4 before it is
    // shown.
    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    CODUSUARIO = QStringLiteral("4");
    AbrirLista(*ui().qryLista, CODUSUARIO);
    frm->show();
    ui().cbModelo->setCurrentIndex(1);
    // The port is a file in the temporary folder. The first test checks that previews never create
    // it, and the printing test checks that a print does.
    ui().cbPorta->setEditText(Arquivo());
    ui().SpinEdit1->setValue(10);
    ui().eAvanco->setText(QStringLiteral("600"));
    ui().ComboBox1->setCurrentIndex(0);
  }
  void TearDown() override {
    // The form and its queries are destroyed before the base fixture tears the database down.
    frm.reset();
    DbTest::TearDown();
  }

  // Builds a fresh ControlesEtiquetas over the form on every call, so nothing holds on to widgets
  // between steps.
  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
  QString Arquivo() const { return pasta.filePath(QStringLiteral("impressora.prn")); }

  // Presses VISUALIZAR; the preview window it opened, or null.
  TfrmVisualizacao* Visualizar() const {
    QTest::mouseClick(ui().btnVisualizar, Qt::LeftButton);
    return frm->findChild<TfrmVisualizacao*>();
  }
  // Scans every pixel for exact Qt::red and stops at the first one found. Findings are framed in
  // red, so a clean label has none.
  static bool TemVermelho(const QPixmap& figura) {
    const QImage imagem = figura.toImage();
    for (int y = 0; y < imagem.height(); ++y)
      for (int x = 0; x < imagem.width(); ++x)
        if (imagem.pixelColor(x, y) == Qt::red) return true;
    return false;
  }

  // The folder and the printer file in it are removed when the fixture is destroyed.
  QTemporaryDir pasta;
  // Records every message box the code shows in `caixas`, and answers from the `respostas` queued
  // by a test.
  MessageRecorder mensagens;
  ArquivosPrograma arquivos;
  std::unique_ptr<TfrmEtiquetas> frm;
};

TEST_F(VisualizacaoJanelaTest, TheListPreviewsInEachLanguageWithEveryBarcodeReadAndNothingSent) {
  // Each pass previews the same list in printer language 1, 2 and 3.
  for (const int modelo : {1, 2, 3}) {
    SCOPED_TRACE(modelo);
    ui().cbModelo->setCurrentIndex(modelo);
    TfrmVisualizacao* previa = Visualizar();
    ASSERT_NE(previa, nullptr);
    auto& v = *previa->ui;
    EXPECT_TRUE(previa->isVisible());
    EXPECT_EQ(v.lblPagina->text(), QStringLiteral("ETIQUETA 1 DE 2"));
    EXPECT_EQ(v.lstAchados->count(), 0);
    // Reports each unexpected finding with its text, rather than just a count.
    for (const auto& achado : previa->Previa().achados) ADD_FAILURE() << achado.Texto().toStdString();
    // The four labels at three across make two pages: three barcodes on the first and one on the
    // second.
    ASSERT_EQ(previa->Previa().paginas.size(), 2u);
    EXPECT_EQ(previa->Previa().paginas[0].barras.size(), 3u);
    EXPECT_EQ(previa->Previa().paginas[1].barras.size(), 1u);
    EXPECT_FALSE(v.lblFigura->pixmap().isNull());
    EXPECT_FALSE(TemVermelho(v.lblFigura->pixmap()));
    EXPECT_FALSE(v.btnAnterior->isEnabled());

    // Stepping to the last page disables "next"; stepping back returns to page 0.
    QTest::mouseClick(v.btnProxima, Qt::LeftButton);
    EXPECT_EQ(v.lblPagina->text(), QStringLiteral("ETIQUETA 2 DE 2"));
    EXPECT_FALSE(v.btnProxima->isEnabled());
    QTest::mouseClick(v.btnAnterior, Qt::LeftButton);
    EXPECT_EQ(previa->Pagina(), 0);

    // Zoom by the buttons and by Ctrl+wheel over the label.
    const int largura = v.lblFigura->pixmap().width();
    QTest::mouseClick(v.btnMais, Qt::LeftButton);
    EXPECT_GT(v.lblFigura->pixmap().width(), largura);
    QWidget* area = v.scrollEtiqueta->viewport();
    QWheelEvent roda(QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &roda);
    EXPECT_EQ(v.lblFigura->pixmap().width(), largura);

    QTest::mouseClick(v.btnFechar, Qt::LeftButton);
    // Processing the pending DeferredDelete events is what lets the closed window vanish before
    // findChild looks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frm->findChild<TfrmVisualizacao*>(), nullptr);
  }
  // After three previews there has been no message box and no printer file, and the driver is not
  // active.
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_FALSE(QFile::exists(Arquivo()));
  EXPECT_FALSE(frm->Driver().Ativo());
}

TEST_F(VisualizacaoJanelaTest, AWrongCheckDigitIsAFindingFramedInRedWithItsLabelAndProduct) {
  // Changing ARROZ's last digit from 7 to 8 breaks its check digit. The finding still quotes
  // 7890000000017, the code with the digit the printer computes.
  Sql(QStringLiteral("update cadprod set ean13='7890000000018' where codprod=2"));
  TfrmVisualizacao* previa = Visualizar();
  ASSERT_NE(previa, nullptr);
  auto& v = *previa->ui;
  ASSERT_EQ(v.lstAchados->count(), 1);
  // ARROZ comes first by description; the printer draws its own check digit.
  EXPECT_TRUE(v.lstAchados->item(0)->text().startsWith(
      QStringLiteral("etiqueta 1, linha 1 da lista (ARROZ TIPO 1 5KG): EAN-13")))
      << v.lstAchados->item(0)->text().toStdString();
  EXPECT_TRUE(v.lstAchados->item(0)->text().contains(QStringLiteral("7890000000017")));
  // ARROZ sorts first, so only the first barcode on page one is flagged. Page one shows red and
  // page two does not.
  const auto& barras = previa->Previa().paginas[0].barras;
  ASSERT_EQ(barras.size(), 3u);
  EXPECT_TRUE(barras[0].achado);
  EXPECT_FALSE(barras[1].achado);
  EXPECT_FALSE(barras[2].achado);
  EXPECT_TRUE(TemVermelho(v.lblFigura->pixmap()));
  QTest::mouseClick(v.btnProxima, Qt::LeftButton);
  EXPECT_FALSE(TemVermelho(v.lblFigura->pixmap()));
  previa->close();
}

TEST_F(VisualizacaoJanelaTest, APreviewOfAHugeListKeepsItsFirstLabelsAndChecksEveryProduct) {
  // Labels now total 2 + 3000 + 1 = 3003, which at three across is 1001 printed rows.
  Sql(QStringLiteral("update etiquetas set quantidade=3000 where codprod=2"));
  Sql(QStringLiteral(
      "update cadprod set ean13='7890000000025' where codprod=3"));  // wrong check digit, the last of 3,003 labels
  TfrmVisualizacao* previa = Visualizar();
  ASSERT_NE(previa, nullptr);
  // The preview keeps only kLimitePrevia pages and says so in lblAviso. Its checks still reach
  // FEIJÃO at row 1001, far past the pages it shows.
  EXPECT_EQ(previa->Previa().paginas.size(), std::size_t(kLimitePrevia));
  EXPECT_EQ(previa->Previa().etiquetasImpressas, 1001);
  EXPECT_TRUE(previa->ui->lblAviso->text().contains(QStringLiteral("primeiras 500 de 1.001 etiquetas")));
  ASSERT_EQ(previa->Previa().achados.size(), 1u);
  EXPECT_TRUE(
      previa->Previa().achados[0].Texto().startsWith(QStringLiteral("etiqueta 1001, linha 3 da lista (FEIJÃO)")))
      << previa->Previa().achados[0].Texto().toStdString();
  previa->close();
}

// A clean list goes out without a question.
TEST_F(VisualizacaoJanelaTest, AListWithoutFindingsPrintsWithoutAQuestion) {
  // The job keeps running after the click, so events are pumped until Imprimindo clears or a
  // minute passes. Only then can the file and the absence of message boxes be checked.
  QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (frm->Imprimindo() && std::chrono::steady_clock::now() < limite)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_TRUE(QFile::exists(Arquivo()));
}

// The job refuses the codes it knows will not print, so its findings come
// from what the job lets through; a preview's job draws a wrong check digit.
TEST_F(VisualizacaoJanelaTest, FindingsAreAskedAboutAndTheAnswerDecides) {
  // With no findings, the check passes without asking anything.
  EXPECT_TRUE(ImprimirComAchados({}));
  EXPECT_TRUE(mensagens.caixas.empty());

  Sql(QStringLiteral("update cadprod set ean13='7890000000018' where codprod=2"));
  ConfiguracaoImpressao configuracao;
  configuracao.modelo = 1;
  // A model-1 preview of the same list gives the single ARROZ finding that the questions below are
  // built from.
  const auto achados = GerarPrevia(*ui().qryLista, *ui().qryInsert, configuracao, QStringLiteral("600")).achados;
  ASSERT_EQ(achados.size(), 1u);
  // "No" makes the check return false and "Yes" makes it return true. Either way exactly one
  // Yes/No question is shown, quoting the finding and ending with "Imprimir assim mesmo?".
  for (const MsgResult resposta : {MsgResult::Nao, MsgResult::Sim}) {
    mensagens.caixas.clear();
    mensagens.respostas = {resposta};
    EXPECT_EQ(ImprimirComAchados(achados), resposta == MsgResult::Sim);
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    const auto& pergunta = mensagens.caixas[0];
    EXPECT_EQ(pergunta.botoes, MsgButtons::SimNao);
    EXPECT_EQ(pergunta.icone, MsgIcon::Pergunta);
    EXPECT_TRUE(pergunta.texto.contains(QStringLiteral("etiqueta 1, linha 1 da lista (ARROZ TIPO 1 5KG): EAN-13")))
        << pergunta.texto.toStdString();
    EXPECT_TRUE(pergunta.texto.endsWith(QStringLiteral("Imprimir assim mesmo?")));
  }
}

}  // namespace
}  // namespace etiquetas::test
