// "GERAR EXCEL" on the main window: the workbook it writes, read back from the
// .xlsx. The desktop's default program is replaced by a recorder.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "tests/apoio/LeitorXlsx.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/ListaQuery.h"
#include "nucleo/ExportacaoPlanilha.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"

namespace etiquetas::test {
namespace {

// Exercises the main window's spreadsheet export from button press to the saved .xlsx. Each test
// presses the export button, captures the path handed to the replaceable opener instead of
// launching a program, and reads the workbook back to check its cells, styles and file names.
// SetUp points HOME at the ArquivosPrograma folder so exports land in its Documents subfolder,
// swaps in the recording opener, builds the window and opens the list for user 4. TearDown undoes
// these steps and deletes every recorded file. Exportar is the shared step: each press must
// produce exactly one opened file and one message box.
class ExcelJanelaTest : public DbTest {
 protected:
  ExcelJanelaTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // Points printing at a socket path that does not exist, so the window cannot reach a real
    // print server.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    // The original opener is kept so TearDown can restore it. The replacement captures this, so it
    // must not outlive the fixture.
    abridorOriginal = ExportacaoPlanilha::AbridorPadrao();
    ExportacaoPlanilha::AbridorPadrao() = [this](const QString& arquivo) { abertos << arquivo; };
    casaOriginal = qgetenv("HOME");
    qputenv("HOME", arquivos.Pasta().toUtf8());  // the files go to its Documents folder
    // The window is built only after the opener and HOME are in place.
    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    CODUSUARIO = QStringLiteral("4");
    // Only rows whose CodUsur is 4 should appear; the tests rely on this to leave out rows of user
    // 5.
    AbrirLista(*ui().qryLista, CODUSUARIO);
    frm->show();
  }
  void TearDown() override {
    // The window is destroyed first, so nothing can reach the recorder or the old HOME after they
    // are restored.
    frm.reset();
    for (const QString& arquivo : abertos) QFile::remove(arquivo);
    ExportacaoPlanilha::AbridorPadrao() = abridorOriginal;
    qputenv("HOME", casaOriginal);
    DbTest::TearDown();
  }

  teste::PlanilhaLida Exportar() {
    // Counting from the current size lets several presses run in one test, each adding exactly one
    // file.
    const auto antes = abertos.size();
    mensagens.caixas.clear();
    QTest::mouseClick(ui().AdvGlowButton5, Qt::LeftButton);
    EXPECT_EQ(abertos.size(), antes + 1);
    // Where the file is.
    EXPECT_EQ(mensagens.caixas.size(), 1u);
    // This guard stops the checks from reading an empty list when the press failed. The expected
    // text joins its parts with "\r".
    if (abertos.size() > antes && !mensagens.caixas.empty()) {
      EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("A planilha foi gravada em:\r") + abertos.back());
      EXPECT_EQ(QFileInfo(abertos.back()).absolutePath(), arquivos.Pasta() + QStringLiteral("/Documents"));
    }
    // Returning an empty PlanilhaLida when nothing was opened makes later cell checks fail instead
    // of crashing.
    return abertos.size() > antes ? teste::LerXlsx(abertos.back()) : teste::PlanilhaLida{};
  }

  QStringList abertos;
  ExportacaoPlanilha::Abridor abridorOriginal;
  QByteArray casaOriginal;
  MessageRecorder mensagens;
  ArquivosPrograma arquivos;
  std::unique_ptr<TfrmEtiquetas> frm;
  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
};

TEST_F(ExcelJanelaTest, AnEmptyListGivesTheStyledHeadingAndTheWidthsOnly) {
  const auto planilha = Exportar();
  teste::EsperarCabecalhoELarguras(planilha);
  // With no entries, only the four heading cells exist.
  EXPECT_EQ(planilha.celulas.keys(), QStringList({"A1", "B1", "C1", "D1"}));
}

TEST_F(ExcelJanelaTest, EveryEntryIsARowInListOrderWithThePriceAsANumberOfTwoDecimals) {
  // ABRAÇADEIRA has no ean13, so its row has no B cell.
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                     "(10, 'ZARCÃO', '7891234567895', 'P-10'), (20, 'ABRAÇADEIRA', NULL, 'P-20'), "
                     "(30, 'OUTRO', '7890000000017', 'P-30')"));
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) values "
                     "(10, 'REF-10', 0.5, 3, 1, 4), (20, 'REF-20', 1234.5, 1, 1, 4), (30, 'REF-30', 7, 1, 1, 5)"));
  ui().qryLista->Refresh();

  const auto planilha = Exportar();
  teste::EsperarCabecalhoELarguras(planilha);
  const auto valor = [&](const char* celula) { return planilha.celulas.value(celula).valor; };
  // By description: ABRAÇADEIRA (no barcode) first; the reference of the list row, not the product code.
  EXPECT_EQ(valor("A2"), "REF-20");
  EXPECT_FALSE(planilha.celulas.contains("B2"));
  EXPECT_EQ(valor("C2"), QStringLiteral("ABRAÇADEIRA"));
  // Numbers the sheet can add up, shown as 1234,50 and 0,50 under a comma locale.
  EXPECT_EQ(valor("D2"), "1234.5");
  EXPECT_EQ(planilha.celulas.value("D2").tipo, "");  // a number
  EXPECT_EQ(planilha.celulas.value("D2").formatoNumero, "0.00");
  EXPECT_EQ(valor("A3"), "REF-10");
  EXPECT_EQ(valor("B3"), "7891234567895");
  EXPECT_EQ(valor("C3"), QStringLiteral("ZARCÃO"));
  EXPECT_EQ(valor("D3"), "0.5");
  EXPECT_EQ(planilha.celulas.value("D3").formatoNumero, "0.00");
  EXPECT_FALSE(planilha.celulas.contains("A4"));  // another user's row
  // Data rows keep the default style.
  EXPECT_EQ(planilha.celulas.value("C3").fonte, planilha.fontePadrao);
  EXPECT_FALSE(planilha.celulas.value("C3").negrito);
  EXPECT_EQ(planilha.celulas.value("C3").padraoFundo, "");
  // The export leaves the query with the same two rows.
  EXPECT_EQ(ui().qryLista->RecordCount(), 2);
}

TEST_F(ExcelJanelaTest, EveryPressOpensANewWorkbookNamedAfterTheUserAndTheTime) {
  // LOGINUSUARIO supplies the user part of the file name.
  LOGINUSUARIO = QStringLiteral("ADMIN");
  Exportar();
  Exportar();
  ASSERT_EQ(abertos.size(), 2);
  EXPECT_NE(abertos[0], abertos[1]);
  EXPECT_TRUE(QFileInfo::exists(abertos[0]));
  // Two presses in the same second keep both files.
  const QRegularExpression nome(
      QStringLiteral(R"(Etiquetas de ADMIN em \d{4}-\d\d-\d\d \d\dh\d\dm\d\d( \(2\))?\.xlsx)"));
  for (const QString& arquivo : abertos)
    EXPECT_TRUE(nome.match(QFileInfo(arquivo).fileName()).hasMatch()) << arquivo.toStdString();
  // Each time part is zero-padded, so 9:05:07 becomes 09h05m07. No extension is added here.
  EXPECT_EQ(NomeDaPlanilha(QStringLiteral("CAIXA"), QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7))),
            QStringLiteral("Etiquetas de CAIXA em 2026-12-13 09h05m07"));
}

TEST_F(ExcelJanelaTest, AFileNoProgramOpensIsNamedWithWhatToDoAndAFailureShowsTheErrorBox) {
  // This opener records the path and then throws. The file is still written, and the box becomes a
  // warning with the path plus a notice.
  ExportacaoPlanilha::AbridorPadrao() = [this](const QString& arquivo) {
    abertos << arquivo;
    throw std::runtime_error("Não foi possível abrir a planilha no programa padrão");
  };
  QTest::mouseClick(ui().AdvGlowButton5, Qt::LeftButton);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(abertos[0]));
  EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("A planilha foi gravada em:\r") + abertos[0] +
                                                   QStringLiteral("\r\rNenhum programa deste computador conseguiu "
                                                                  "abri-la.")))
      << mensagens.caixas[0].texto.toStdString();
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Aviso);

  ui().qryLista->Close();  // the list cannot be refreshed
  ExportacaoPlanilha::AbridorPadrao() = [this](const QString& arquivo) { abertos << arquivo; };
  // With the list closed, a press shows an error box and opens no new file, so abertos stays at
  // one.
  QTest::mouseClick(ui().AdvGlowButton5, Qt::LeftButton);
  ASSERT_EQ(mensagens.caixas.size(), 2u);
  EXPECT_EQ(mensagens.caixas[1].icone, MsgIcon::Erro);
  EXPECT_EQ(abertos.size(), 1);
}

TEST_F(ExcelJanelaTest, TheGridKeepsTheRowTheUserSelected) {
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                     "(1, 'A', '17', 'P-1'), (2, 'B', '24', 'P-2'), (3, 'C', '31', 'P-3')"));
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) values "
                     "(1, 'R-1', 1, 1, 1, 4), (2, 'R-2', 1, 1, 1, 4), (3, 'R-3', 1, 1, 1, 4)"));
  ui().qryLista->Refresh();
  auto* grade = ui().DBGrid1;
  // Clicking the centre of the first cell in row 1 selects the second row.
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(1, 0)).center());
  ASSERT_EQ(grade->currentIndex().row(), 1);

  Exportar();
  EXPECT_EQ(grade->currentIndex().row(), 1);
  // The query's current record stays on product 2, as well as the grid's selected row.
  EXPECT_EQ(ui().qryLista->FieldByName(QStringLiteral("codprod")).toInt(), 2);
}

}  // namespace
}  // namespace etiquetas::test
