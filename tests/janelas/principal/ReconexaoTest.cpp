// The main window over a database server that restarts or stays away, driven
// with keys against the private MariaDB server.
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/ListaQuery.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"

#include <QApplication>
#include <QTest>

namespace etiquetas::test {
namespace {

// Fixture for a main window that owns its database link. The base is asked for an upgraded schema
// and connect = false, and SetUp builds the window from arquivos' paths, so stopping the server
// cuts exactly the link the window uses.
class ReconexaoTest : public DbTest {
 protected:
  ReconexaoTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // The CUPS socket path does not exist, so no printer server answers and the installed printer
    // list comes out empty.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    // These two products are the ones Lancar types by barcode; Lista reads them back as
    // "codprodxquantidade" pairs.
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
                       "(1, 'CANETA AZUL', '7891000000011', 'CAN-01', 12.5),"
                       "(2, 'LAPIS PRETO', '7891000000028', 'LAP-02', 5.2)"));
    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    // The window's construction must raise no box. A box here means start-up failed, and every
    // later step would run against a broken window.
    ASSERT_TRUE(mensagens.caixas.empty());
    // CODUSUARIO must be set before AbrirLista, so that the list query and Lista's "CodUsur=4"
    // filter speak of the same user.
    CODUSUARIO = QStringLiteral("4");
    AbrirLista(*ui().qryLista, CODUSUARIO);
    frm->show();
    frm->activateWindow();
    // Key clicks go to the active window's focus widget, so the tests must wait until the window
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  }
  void TearDown() override {
    frm.reset();
    DbTest::TearDown();
  }

  // Code, Enter, quantity, Enter, as a clerk adds a label.
  void Lancar(const QString& codigo, const QString& quantidade) {
    // selectAll makes the typed code replace whatever an earlier Lancar left in the field.
    ui().edtCodProd->setFocus();
    ui().edtCodProd->selectAll();
    // Typed by hand: the last key after a pause no scanner makes.
    QTest::keyClicks(ui().edtCodProd, codigo.chopped(1));
    QTest::qWait(120);
    QTest::keyClicks(ui().edtCodProd, codigo.right(1));
    QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
    // The quantity is set directly rather than typed; the Enter that follows on edtQt is what adds
    // the label.
    ui().edtQt->setText(quantidade);
    QTest::keyClick(ui().edtQt, Qt::Key_Return);
  }
  QString Lista() const {
    // group_concat joins the rows in codprod order. Labels 1×2 and 2×3 read "1x2,2x3".
    return Value(QStringLiteral("select group_concat(codprod, 'x', quantidade order by codprod) from etiquetas "
                                "where CodUsur=4"))
        .toString();
  }

  ArquivosPrograma arquivos;
  MessageRecorder mensagens;
  std::unique_ptr<TfrmEtiquetas> frm;
  // Builds a fresh ControlesEtiquetas view over frm on each call, so it must not be used before
  // SetUp creates frm or after TearDown resets it.
  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
};

// The first label goes in while the server is up. After the restart, the second label must land
// exactly once, without a box and without a duplicate of the first.
TEST_F(ReconexaoTest, AfterAServerRestartTheNextLabelIsAddedOnceWithoutAMessage) {
  Lancar(QStringLiteral("7891000000011"), QStringLiteral("2"));
  DesligarServidor();
  ReligarServidor();

  Lancar(QStringLiteral("7891000000028"), QStringLiteral("3"));

  // Google Test builds the streamed message only when the check fails, so front() is reached only
  // when caixas is not empty.
  EXPECT_TRUE(mensagens.caixas.empty()) << mensagens.caixas.front().texto.toStdString();
  EXPECT_EQ(Lista(), QStringLiteral("1x2,2x3"));
  // Two grid rows show that the visible list was refreshed over the new connection, not just the
  // table.
  EXPECT_EQ(ui().DBGrid1->model()->rowCount(), 2);
}

// While the server stays down, one failed Enter must give exactly one error box in Portuguese that
// names the host and leaves out the driver's raw English text.
TEST_F(ReconexaoTest, AServerStillAwayIsToldInPortugueseAndTheWorkGoesOnOnceItIsBack) {
  DesligarServidor();
  ui().edtCodProd->setFocus();
  // Typing opens no box (the status line says the server is away); Enter says it once.
  QTest::keyClicks(ui().edtCodProd, QStringLiteral("78"));
  EXPECT_TRUE(mensagens.caixas.empty());
  QTest::keyClick(ui().edtCodProd, Qt::Key_Return);

  ASSERT_EQ(mensagens.caixas.size(), 1u);
  const QString texto = mensagens.caixas[0].texto;
  EXPECT_TRUE(texto.contains(QStringLiteral("no servidor 127.0.0.1"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("não pôde ser refeita"))) << texto.toStdString();
  EXPECT_FALSE(texto.contains(QStringLiteral("gone away"), Qt::CaseInsensitive));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);

  // The box from the failed Enter is cleared, so the check below sees only what happens after the
  // server returns. "1x5" alone shows that the failed "78" left no row.
  ReligarServidor();
  mensagens.caixas.clear();
  Lancar(QStringLiteral("7891000000011"), QStringLiteral("5"));
  EXPECT_TRUE(mensagens.caixas.empty()) << mensagens.caixas.front().texto.toStdString();
  EXPECT_EQ(Lista(), QStringLiteral("1x5"));
}

}  // namespace
}  // namespace etiquetas::test
