// "IMPRIMIR ETIQUETA" on the main window, pressed as a user would, printing to
// a file port typed into the port box.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/MessageService.h"
#include "app/Sessao.h"
#include "app/frmEtiquetas.h"
#include "data/ListaQuery.h"
#include "tests/support/ArquivosPrograma.h"
#include "tests/support/DbTest.h"
#include "ui_frmEtiquetas.h"

namespace etiquetas::test {
namespace {

// Fixture that seeds two products and their label rows for user 4, opens the labels window on that
// list and sets it to print PPLA to a file in a temporary folder.
class ImpressaoJanelaTest : public DbTest {
 protected:
  ImpressaoJanelaTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // Points CUPS clients at a socket that does not exist, so the only place the tests read
    // printed bytes from is the file port typed into cbPorta.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    // Product 2 gets no PrecoQtde rows below, which is what makes the price-table test show "Nao
    // encontrado".
    Sql(QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                       "(1, 'CAFÉ TORRADO', '7891234567895', 'CAF-1'), (2, 'SEM PRECO', '7890000000017', 'SP-2')"));
    // Quantities 2 and 1 give three labels in all, and CodUsur 4 matches the CODUSUARIO the list
    // is opened with.
    Sql(QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) values "
                       "(1, 'CAF-1', 9.9, 2, 1, 4), (2, 'SP-2', 1.5, 1, 1, 4)"));
    Sql(QStringLiteral("insert into PrecoQtde (codprod, qtde, preco) values (1, 5, 3.5), (1, 10, 3.2)"));

    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    // Building the window must not raise any message box, so later counts of mensagens.caixas
    // start from zero.
    ASSERT_TRUE(mensagens.caixas.empty());
    CODUSUARIO = QStringLiteral("4");
    // Opened for user 4, the CodUsur of both rows, so the list holds two records.
    AbrirLista(frm->qryLista, CODUSUARIO);
    frm->show();

    ui().cbModelo->setCurrentIndex(1);  // etqPpla
    ui().cbPorta->setEditText(Arquivo());
    // The value 10 shows up in the printed bytes as the "H10" record.
    ui().SpinEdit1->setValue(10);
    // With PPLA this advance becomes "f820", 600 plus the 220 PPLA adds.
    ui().eAvanco->setText(QStringLiteral("600"));
    ui().ComboBox1->setCurrentIndex(0);
    // Leftover text, so the tests can see whether a print clears or replaces Memo1.
    ui().Memo1->setPlainText(QStringLiteral("do trabalho anterior"));
  }
  void TearDown() override {
    // The window goes first because its list query works on the database that DbTest::TearDown
    // closes.
    frm.reset();
    DbTest::TearDown();
  }

  Ui::TfrmEtiquetas& ui() const { return *frm->ui; }
  QString Arquivo() const { return pasta.filePath(QStringLiteral("impressora.prn")); }
  QByteArray Enviado() const {
    QFile f(Arquivo());
    // An empty result means the port file was never written.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Imprimir() const { QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton); }

  // Declared before frm, so the folder holding the port file outlives the window.
  QTemporaryDir pasta;
  MessageRecorder mensagens;
  ArquivosPrograma arquivos;
  std::unique_ptr<TfrmEtiquetas> frm;
};

TEST_F(ImpressaoJanelaTest, TheButtonPrintsTheListWithTheSettingsOfTheWindow) {
  Imprimir();
  EXPECT_TRUE(mensagens.caixas.empty());
  const QByteArray bytes = Enviado();
  // The accented description goes without accents; two labels of product 1 and one of product 2 in one row.
  EXPECT_TRUE(bytes.startsWith("\x02L\r"));
  EXPECT_TRUE(bytes.contains("\r111100000010090CAFE TORRADO\r"));
  EXPECT_TRUE(bytes.contains("\r111100000010390CAFE TORRADO\r"));
  EXPECT_TRUE(bytes.contains("\r111100000010680SEM PRECO\r"));
  EXPECT_TRUE(bytes.contains("\rH10\r"));
  EXPECT_EQ(bytes.count("\rE\r"), 1);
  EXPECT_TRUE(bytes.contains("\x02" "f820\r"));
  // A successful print empties Memo1 and leaves the driver inactive.
  EXPECT_TRUE(ui().Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(frm->PexETQ.Ativo());
}

TEST_F(ImpressaoJanelaTest, ThePriceTableWarnsOfAProductWithoutPricesAndListsThePricesInMemo1) {
  ui().ComboBox1->setCurrentIndex(2);
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Nao encontrado"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Nenhum);
  EXPECT_EQ(mensagens.caixas[0].botoes, MsgButtons::Ok);
  EXPECT_EQ(ui().Memo1->toPlainText(), QStringLiteral("05           3,50\n10           3,20"));
  const QByteArray bytes = Enviado();
  // The price table closes each label separately, so two "E" records for its two labels.
  EXPECT_EQ(bytes.count("\rE\r"), 2);  // two labels, each sent by itself
  EXPECT_TRUE(bytes.contains("\r141100000010180CAF\xC9 TORRADO\r"));  // accents kept, in Windows-1252
  EXPECT_TRUE(bytes.contains("\r141100001000450" "10      3,20\r"));
}

TEST_F(ImpressaoJanelaTest, AFailureShowsTheErrorBoxAndTheNextPressWorks) {
  ui().cbModelo->setCurrentIndex(0);  // etqNenhuma
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Metodo: ComandoImprimirTexto não implementada em: Não Definida"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  // A failed print leaves the list and the quantities in the table as they were: 2 records and 3
  // labels.
  EXPECT_EQ(frm->qryLista.RecordCount(), 2);
  EXPECT_EQ(Value(QStringLiteral("select sum(quantidade) from etiquetas")).toInt(), 3);

  // A non-integer advance fails with a conversion message before anything is sent, and the next
  // press with "600" prints normally.
  ui().eAvanco->setText(QStringLiteral("seiscentos"));
  ui().cbModelo->setCurrentIndex(3);  // etqZPLII
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 2u);
  EXPECT_EQ(mensagens.caixas[1].texto, QStringLiteral("'seiscentos' não é um valor inteiro válido"));

  ui().eAvanco->setText(QStringLiteral("600"));
  Imprimir();
  EXPECT_EQ(mensagens.caixas.size(), 2u);
  EXPECT_TRUE(Enviado().startsWith("^XA"));
  EXPECT_EQ(frm->PexETQ.ModeloStr(), "ZPLII");
}

TEST_F(ImpressaoJanelaTest, TheWindowsLabelClosingTakesTheAdvanceBoxOrZero) {
  frm->PexETQ.Modelo(etq::TPexETQModelo::etqPpla);
  frm->PexETQ.Porta(Arquivo().toStdString());  // closing a label activates the driver
  // The driver's own advance of 35 does not appear in the output: "f320" is the box's 100 plus
  // PPLA's 220.
  frm->PexETQ.Avanco(35);
  ui().eAvanco->setText(QStringLiteral("100"));
  frm->FinalizarEtiquetaComCopiasEAvanco();
  ui().eAvanco->setText(QStringLiteral("cem"));
  frm->FinalizarEtiquetaComCopiasEAvanco();  // 0: PPLA still adds its 220
  const auto& lista = frm->PexETQ.ListaCmd();
  ASSERT_EQ(lista.Count(), 2);
  // Q0001: each closing is one copy.
  EXPECT_NE(lista[0].find("Q0001"), std::string::npos);
  EXPECT_NE(lista[0].find("\x02" "f320"), std::string::npos);
  EXPECT_NE(lista[1].find("\x02" "f220"), std::string::npos);
}

}  // namespace
}  // namespace etiquetas::test
