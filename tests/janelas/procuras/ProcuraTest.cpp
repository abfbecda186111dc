// The product and customer search windows against the private MariaDB server.
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "nucleo/Procuras.h"
#include "janelas/comum/JanelaBase.h"
#include "janelas/procuras/ProcuraCliente.h"
#include "janelas/procuras/ProcuraProduto.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "ui_ProcuraCliente.h"
#include "ui_ProcuraProduto.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

namespace etiquetas::test {
namespace {

// ASSERT_TRUE inside a void helper ends only the helper. The failure still marks the test, but the
// test goes on running.
template <class Janela>
void Mostrar(Janela& janela) {
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// visualRect is in viewport coordinates, so both clicks go to the viewport at the cell's centre.
// The first click selects the row before the double click chooses it.
void DuploClique(QTableView* grade, int linha) {
  const QRect celula = grade->visualRect(grade->model()->index(linha, 0));
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
  QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
}

// The typed text's rows come from the search's own connection.
void Aguardar(const TfrmProcProd& janela) {
  // The customer tests read the grid right after typing, with no such wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !janela.Procurando(); }, 30000));
}

QStringList Coluna(const QTableView* grade, int coluna) {
  QStringList valores;
  for (int linha = 0; linha < grade->model()->rowCount(); ++linha)
    valores << grade->model()->index(linha, coluna).data().toString();
  return valores;
}

class ProcuraTest : public DbTest {
 protected:
  ProcuraTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    // These products are picked for the search cases. Codes 12 and 3 go with "12" in a description
    // and the barcode "12" on 42. Code 40 has no barcode, and 41 has a quote in its description.
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13) values "
                       "(12, 'CANETA AZUL', '7891000000011'),"
                       "(3, 'LAPIS 12 CORES', '7891000000028'),"
                       "(40, 'BORRACHA', NULL),"
                       "(41, 'COPO D''AGUA', '7891000000035'),"
                       "(42, 'RÉGUA 30', '12')"));
    // Customer 10 is found by name and 11 by trade name. Customer 12 has a quote, no trade name
    // and no tax numbers.
    Sql(
        QStringLiteral("insert into cadcliente (codcli, cliente, fantasia, cidade, uf, MackUP, cnpj, cpf) values "
                       "(10, 'JOAO DA SILVA', 'PAPELARIA CENTRAL', 'RECIFE', 'PE', 30, '12.345.678/0001-90', NULL),"
                       "(11, 'MARIA SOUZA', 'ESCOLA ALFA', 'NATAL', 'RN', 0, NULL, '123.456.789-01'),"
                       "(12, 'PEDRO D''AVILA', NULL, 'BELEM', 'PA', 5, NULL, NULL)"));
    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    ASSERT_TRUE(mensagens.caixas.empty());
    CODUSUARIO = QStringLiteral("4");
    frm->show();
  }
  void TearDown() override {
    frm.reset();
    DbTest::TearDown();
  }

  // The row counts of both tables and every product description, joined into one string. Comparing
  // it before and after shows that no row was added, deleted or changed.
  QString Tabelas() const {
    return Value(QStringLiteral("select concat((select count(*) from cadprod), '/', (select count(*) from "
                                "cadcliente), '/', (select group_concat(descricao order by codprod) from cadprod))"))
        .toString();
  }

  ArquivosPrograma arquivos;
  MessageRecorder mensagens;
  std::unique_ptr<TfrmEtiquetas> frm;
  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
};

TEST_F(ProcuraTest, StatementsReadAsTheShopWritesThem) {
  const QString produto =
      QStringLiteral("select * from cadprod where descricao like ? or codprod=? or ean13=? order by descricao");
  // One statement with three bound values: a LIKE pattern for the description, Numero of the text
  // for the code, and the raw text for the barcode. Empty text gives "%%", Numero("00000000000")
  // and an empty string.
  EXPECT_EQ(SqlProcuraProduto(QString()),
            (ComandoSql{{produto}, {QStringLiteral("%%"), Numero("00000000000"), QString()}}));
  EXPECT_EQ(SqlProcuraProduto(QStringLiteral("LAPIS 12")),
            (ComandoSql{{produto}, {QStringLiteral("%LAPIS 12%"), Numero("12"), QStringLiteral("LAPIS 12")}}));
  // The customer statement comes in four pieces and binds the same pattern twice, once for the
  // name and once for the trade name.
  EXPECT_EQ(SqlProcuraCliente(QStringLiteral("JOAO")),
            (ComandoSql{{QStringLiteral("select * from cadcliente "), QStringLiteral(" where (cliente like ?"),
                         QStringLiteral(" OR fantasia like ?)"), QStringLiteral(" order by cliente")},
                        {QStringLiteral("%JOAO%"), QStringLiteral("%JOAO%")}}));
}

TEST_F(ProcuraTest, TheBaseWindow) {
  // The base window is fixed in size, has no close button or system menu, and is split into a
  // 41-pixel top panel over the body panel.
  TfrmModelo modelo(frm.get());
  Mostrar(modelo);
  EXPECT_EQ(modelo.size(), QSize(623, 407));
  EXPECT_FALSE(modelo.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(modelo.windowFlags().testFlag(Qt::WindowSystemMenuHint));
  auto* panel1 = modelo.findChild<QFrame*>(QStringLiteral("Panel1"));
  const auto* panel2 = modelo.findChild<QFrame*>(QStringLiteral("Panel2"));
  ASSERT_TRUE(panel1 && panel2);
  EXPECT_EQ(panel1->geometry(), QRect(0, 0, 623, 41));
  EXPECT_EQ(panel2->geometry(), QRect(0, 41, 623, 366));

  // Enter moves on and still reaches the control.
  auto* a = new QLineEdit(panel1);
  auto* b = new QLineEdit(panel1);
  a->show();
  b->show();
  int enterEmA = 0;
  QObject::connect(a, &QLineEdit::returnPressed, [&] { ++enterEmA; });
  a->setFocus();
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), b);
  EXPECT_EQ(enterEmA, 1);
}

// Checks the product window's layout and grid. The grid selects whole rows and has a fourth column
// with an empty title.
TEST_F(ProcuraTest, TheProductWindow) {
  TfrmProcProd janela(*frm);
  Mostrar(janela);
  EXPECT_EQ(janela.windowTitle(), QStringLiteral("PROCURA DE PRODUTOS"));
  EXPECT_EQ(janela.size(), QSize(623, 407));
  EXPECT_EQ(janela.ui->Label1->text(), QStringLiteral("DIGITE A DESCRIÇÃO DO PRODUTO"));
  EXPECT_EQ(janela.ui->Edit1->width(), 282);
  EXPECT_EQ(janela.ui->btnSair->text(), QStringLiteral("SAIR [ESC]"));
  EXPECT_EQ(janela.ui->btnSair->size(), QSize(100, 36));
  EXPECT_GT(janela.ui->btnSair->geometry().right(), janela.ui->Panel1->width() - 10) << "at the right";
  const QTableView* grade = janela.ui->DBGrid1;
  ASSERT_EQ(grade->model()->columnCount(), 4);
  const QStringList titulos{QStringLiteral("CÓDIGO"), QStringLiteral("BARRAS"), QStringLiteral("DESCRIÇÃO"), QString()};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grade->model()->headerData(c, Qt::Horizontal).toString(), titulos[c]);
  EXPECT_EQ(grade->columnWidth(1), 101);
  EXPECT_EQ(grade->columnWidth(2), 413);
  EXPECT_EQ(grade->selectionBehavior(), QAbstractItemView::SelectRows);

  // The empty search at creation lists every product by description.
  EXPECT_EQ(Coluna(grade, 2),
            (QStringList{QStringLiteral("BORRACHA"), QStringLiteral("CANETA AZUL"), QStringLiteral("COPO D'AGUA"),
                         QStringLiteral("LAPIS 12 CORES"), QStringLiteral("RÉGUA 30")}));
  // The focus starts in the box; its Enter chooses the first row when none
  // is highlighted.
  EXPECT_EQ(QApplication::focusWidget(), janela.ui->Edit1);
  QTest::keyClick(janela.ui->Edit1, Qt::Key_Return);
  EXPECT_FALSE(janela.isVisible());
  // Choosing closes the window and shows the chosen product on the main window.
  EXPECT_EQ(ui().DBText1->text(), QStringLiteral("BORRACHA"));
}

// The text is upper-cased as it is typed. "12" matches code 12, "LAPIS 12 CORES" (code 3) by
// description and the barcode "12" (code 42). The rows come in description order: CANETA, LAPIS,
// RÉGUA.
TEST_F(ProcuraTest, ProductsByDescriptionCodeOrBarcode) {
  TfrmProcProd janela(*frm);
  Mostrar(janela);
  const struct {
    const char* digitado;
    QStringList codigos;
  } casos[] = {
      {"caneta", {"12"}},         // upper case as typed
      {"12", {"12", "3", "42"}},  // code 12, "12" in a description, barcode 12
      {"7891000000028", {"3"}},   // exact barcode
      {"789100000002", {}},       // part of a barcode: no
      {"COPO D'", {"41"}},        // a quote searches for itself
      {"%", {}},                  // a "%" looks for itself
      {"XYZ", {}},                // letters only: code 0, nothing
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.digitado);
    janela.ui->Edit1->clear();
    QTest::keyClicks(janela.ui->Edit1, QString::fromUtf8(caso.digitado));
    EXPECT_EQ(janela.ui->Edit1->text(), QString::fromUtf8(caso.digitado).toUpper());
    Aguardar(janela);
    EXPECT_EQ(Coluna(janela.ui->DBGrid1, 0), caso.codigos);
  }
  EXPECT_TRUE(mensagens.caixas.empty());
}

// While cadprod is locked by the test's own connection, every search from the window waits. Typing
// "ca", Backspace, "opo" starts several searches, and only the final "COPO" one may reach qryCont.
TEST_F(ProcuraTest, TypingGoesOnWhileTheServerWorksAndOnlyTheNewestTextsRowsShow) {
  TfrmProcProd janela(*frm);
  Mostrar(janela);
  QList<ComandoSql> entregues;
  // AfterOpen fires on each query the grid actually opens, so entregues lists the statements whose
  // rows were shown.
  QObject::connect(&janela.qryCont, &Query::AfterOpen, [&] { entregues << janela.qryCont.Comando(); });
  Sql(QStringLiteral("lock tables cadprod write"));  // every search waits for the table

  QTest::keyClicks(janela.ui->Edit1, QStringLiteral("ca"));
  QTest::keyClick(janela.ui->Edit1, Qt::Key_Backspace);
  QTest::keyClicks(janela.ui->Edit1, QStringLiteral("opo"));
  EXPECT_EQ(janela.ui->Edit1->text(), QStringLiteral("COPO"));
  EXPECT_TRUE(janela.Procurando());
  EXPECT_EQ(janela.ui->DBGrid1->model()->rowCount(), 5) << "the rows of the empty text stay meanwhile";

  Sql(QStringLiteral("unlock tables"));
  Aguardar(janela);
  // The 50 ms pause gives a stale answer still on its way time to arrive before the check.
  QTest::qWait(50);  // a stale answer still on its way would land now
  EXPECT_EQ(entregues, QList<ComandoSql>{SqlProcuraProduto(QStringLiteral("COPO"))});
  EXPECT_EQ(Coluna(janela.ui->DBGrid1, 0), QStringList{QStringLiteral("41")});
  EXPECT_TRUE(mensagens.caixas.empty());
}

// With the table locked, typing the second letter must remove the first search from the server's
// process list and leave exactly one new search running. After the unlock, "CA" matches only
// CANETA AZUL.
TEST_F(ProcuraTest, ANewLetterStopsTheOlderSearchOnTheServer) {
  TfrmProcProd janela(*frm);
  Mostrar(janela);
  Aguardar(janela);
  // The server's numbers of the product searches it is running: the texts'
  // values are bound, so the statements read alike and only these tell them apart.
  const auto noServidor = [&] {
    // The values are bound, so every product search shows the same statement text with this fixed
    // prefix, and only the server's query ids tell two searches apart.
    return QStringList(Value(QStringLiteral("select group_concat(query_id) from information_schema.processlist "
                                            "where info like 'select * from cadprod where descricao like %'"))
                           .toString()
                           .split(u',', Qt::SkipEmptyParts));
  };
  Sql(QStringLiteral("lock tables cadprod write"));  // every search waits for the table

  QTest::keyClick(janela.ui->Edit1, Qt::Key_C);
  QStringList daPrimeira;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (daPrimeira = noServidor()).size() == 1; }, 10000));
  QTest::keyClick(janela.ui->Edit1, Qt::Key_A);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList agora = noServidor();
        return agora.size() == 1 && agora != daPrimeira;
      },
      5000))
      << "the older search left the server while the table is still locked, and the newer one runs";

  Sql(QStringLiteral("unlock tables"));
  Aguardar(janela);
  EXPECT_EQ(Coluna(janela.ui->DBGrid1, 0), QStringList{QStringLiteral("12")});
  EXPECT_TRUE(mensagens.caixas.empty());
}

// Texts built from quotes, comment marks and extra statements match no row in either window. The
// tables' counts and descriptions stay as they were.
TEST_F(ProcuraTest, InjectionTextsSearchForThemselves) {
  const QString antes = Tabelas();
  TfrmProcProd produtos(*frm);
  Mostrar(produtos);
  for (const char* texto : {"' OR 1=1 -- ", "%' OR '1'='1", "'; DELETE FROM CADPROD; -- ", "\\' OR 1=1 #",
                            "X' UNION SELECT * FROM CADUSUARIO -- "}) {
    SCOPED_TRACE(texto);
    produtos.ui->Edit1->clear();
    QTest::keyClicks(produtos.ui->Edit1, QString::fromUtf8(texto));
    Aguardar(produtos);
    EXPECT_EQ(produtos.ui->DBGrid1->model()->rowCount(), 0);
  }
  produtos.close();

  TfrmCadCliente clientes(*frm);
  Mostrar(clientes);
  // The customer window has no Aguardar. Its grid is read right after typing, as in the other
  // customer tests.
  for (const char* texto : {"' OR 1=1 -- ", "%') OR ('1'='1", "'; DELETE FROM CADCLIENTE; -- "}) {
    SCOPED_TRACE(texto);
    clientes.ui->Edit1->clear();
    QTest::keyClicks(clientes.ui->Edit1, QString::fromUtf8(texto));
    EXPECT_EQ(clientes.ui->DBGrid1->model()->rowCount(), 0);
  }
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(Tabelas(), antes);
}

TEST_F(ProcuraTest, DoubleClickHandsTheBarcodeBack) {
  bool mostrada = false;
  // The timer fires inside the modal loop that Executar runs. It types "lapis" and moves the focus
  // into the grid with Down. Enter on row 0 then chooses LAPIS 12 CORES, whose barcode must land
  // in the main window's code field.
  QTimer::singleShot(0, [&] {
    TfrmProcProd* janela = frmProcProd;
    // If no search window is the active modal one, the lambda returns and mostrada stays false, so
    // the test fails instead of hanging.
    if (!janela || QApplication::activeModalWidget() != janela || !QTest::qWaitForWindowActive(janela)) return;
    mostrada = true;
    QTest::keyClicks(janela->ui->Edit1, QStringLiteral("lapis"));
    Aguardar(*janela);
    QTest::keyClick(janela->ui->Edit1, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), janela->ui->DBGrid1);
    // Enter in the product grid chooses, as the double click does.
    janela->ui->DBGrid1->selectRow(0);
    QTest::keyClick(janela->ui->DBGrid1, Qt::Key_Return);
    if (frmProcProd) frmProcProd->close();
  });
  TfrmProcura::Executar(*frm, frmProcProd);
  EXPECT_TRUE(mostrada);
  // Once Executar returns, frmProcProd has been cleared.
  EXPECT_EQ(frmProcProd, nullptr);
  EXPECT_EQ(ui().edtCodProd->text(), QStringLiteral("7891000000028"));
  EXPECT_TRUE(mensagens.caixas.empty());
}

// BORRACHA has no barcode, so choosing it empties the code field and positions qryProduto on code
// 40 itself. A double click on an empty grid closes the window and changes nothing, so "9" stays.
TEST_F(ProcuraTest, AProductWithoutBarcodeIsHandedBackItselfAndAnEmptyGridNothing) {
  ui().edtCodProd->setText(QStringLiteral("9"));
  {
    TfrmProcProd janela(*frm);
    Mostrar(janela);
    QTest::keyClicks(janela.ui->Edit1, QStringLiteral("BORRACHA"));
    Aguardar(janela);
    DuploClique(janela.ui->DBGrid1, 0);
    EXPECT_FALSE(janela.isVisible());
  }
  EXPECT_EQ(ui().edtCodProd->text(), QString());
  EXPECT_EQ(ui().qryProduto->AsString(QStringLiteral("codprod")), QStringLiteral("40"));

  ui().edtCodProd->setText(QStringLiteral("9"));
  TfrmProcProd vazia(*frm);
  Mostrar(vazia);
  QTest::keyClicks(vazia.ui->Edit1, QStringLiteral("NADA DISSO"));
  Aguardar(vazia);
  DuploClique(vazia.ui->DBGrid1, 0);
  EXPECT_FALSE(vazia.isVisible());
  EXPECT_EQ(ui().edtCodProd->text(), QStringLiteral("9"));
  EXPECT_TRUE(mensagens.caixas.empty());
}

// Leaving by Escape or by SAIR closes the window and leaves both code fields as they were.
TEST_F(ProcuraTest, EscapeAndTheExitButtonLeaveWithoutAChoice) {
  ui().edtCodProd->setText(QStringLiteral("9"));
  const QString cliente = ui().edtCodCli->text();
  TfrmProcProd produtos(*frm);
  Mostrar(produtos);
  QTest::keyClick(produtos.ui->Edit1, Qt::Key_Escape);
  EXPECT_FALSE(produtos.isVisible());

  TfrmCadCliente clientes(*frm);
  Mostrar(clientes);
  QTest::mouseClick(clientes.ui->btnSair, Qt::LeftButton);
  EXPECT_FALSE(clientes.isVisible());
  EXPECT_EQ(ui().edtCodProd->text(), QStringLiteral("9"));
  EXPECT_EQ(ui().edtCodCli->text(), cliente);
}

// Checks the customer window's size, its eight column titles and its fixed widths. The rows come
// in name order: codes 10, 11, 12.
TEST_F(ProcuraTest, TheCustomerWindow) {
  TfrmCadCliente janela(*frm);
  Mostrar(janela);
  EXPECT_EQ(janela.windowTitle(), QStringLiteral("LOCALIZA CLIENTE"));
  EXPECT_EQ(janela.size(), QSize(1042, 531));
  EXPECT_EQ(janela.ui->Label1->text(), QStringLiteral("DIGITE O NOME DO CLIENTE"));
  EXPECT_EQ(janela.ui->Edit1->width(), 282);
  EXPECT_EQ(janela.ui->btnSair->size(), QSize(100, 36));
  const QTableView* grade = janela.ui->DBGrid1;
  const QStringList titulos{QStringLiteral("CÓDIGO"),   QStringLiteral("MARK UP"), QStringLiteral("CLIENTE"),
                            QStringLiteral("FANTASIA"), QStringLiteral("CNPJ"),    QStringLiteral("CPF"),
                            QStringLiteral("CIDADE"),   QStringLiteral("UF")};
  ASSERT_EQ(grade->model()->columnCount(), titulos.size());
  for (int c = 0; c < titulos.size(); ++c)
    EXPECT_EQ(grade->model()->headerData(c, Qt::Horizontal).toString(), titulos[c]);
  const int larguras[][2] = {{0, 69}, {2, 273}, {3, 239}, {6, 132}};
  for (const auto& [coluna, largura] : larguras) EXPECT_EQ(grade->columnWidth(coluna), largura) << coluna;
  EXPECT_EQ(Coluna(grade, 0), (QStringList{"10", "11", "12"}));
  // Tax numbers show whole.
  EXPECT_EQ(Coluna(grade, 4)[0], QStringLiteral("12.345.678/0001-90"));
  EXPECT_EQ(Coluna(grade, 5)[1], QStringLiteral("123.456.789-01"));
  for (const int coluna : {4, 5})
    EXPECT_GE(grade->columnWidth(coluna), static_cast<const QAbstractItemView*>(grade)->sizeHintForColumn(coluna))
        << coluna;

  // The cursor waits in the search box.
  EXPECT_EQ(QApplication::focusWidget(), janela.ui->Edit1);

  // The exit button comes before the search box in tab order.
  janela.ui->btnSair->setFocus();
  QTest::keyClick(janela.ui->btnSair, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), janela.ui->Edit1);
}

// A search matches the customer's name or trade name. "A" matches all three, and "D'AV" finds the
// quoted name. A city such as RECIFE finds nothing, since the city is not searched.
TEST_F(ProcuraTest, CustomersByNameOrTradeName) {
  TfrmCadCliente janela(*frm);
  Mostrar(janela);
  const struct {
    const char* digitado;
    QStringList codigos;
  } casos[] = {
      {"silva", {"10"}}, {"escola", {"11"}}, {"A", {"10", "11", "12"}}, {"D'AV", {"12"}}, {"RECIFE", {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.digitado);
    janela.ui->Edit1->clear();
    QTest::keyClicks(janela.ui->Edit1, QString::fromUtf8(caso.digitado));
    EXPECT_EQ(Coluna(janela.ui->DBGrid1, 0), caso.codigos);
  }
}

TEST_F(ProcuraTest, EnterOrDoubleClickInTheCustomerGridHandsTheCodeBack) {
  {
    TfrmCadCliente janela(*frm);
    Mostrar(janela);
    ASSERT_EQ(QApplication::focusWidget(), janela.ui->Edit1);
    QTest::keyClicks(janela.ui->Edit1, QStringLiteral("ESCOLA"));
    // Down in the search box moves the focus to the grid, whose first row is the only match,
    // ESCOLA ALFA (code 11).
    QTest::keyClick(janela.ui->Edit1, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), janela.ui->DBGrid1);
    QTest::keyClick(janela.ui->DBGrid1, Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(ui().edtCodCli->text(), QStringLiteral("11"));
  }
  {
    TfrmCadCliente janela(*frm);
    Mostrar(janela);
    // Row 2 in name order is PEDRO D'AVILA, code 12.
    DuploClique(janela.ui->DBGrid1, 2);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(ui().edtCodCli->text(), QStringLiteral("12"));
  }
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ProcuraTest, ManyProductsAreNotConvertedAllAtOnce) {
  // seq_1_to_20000 comes from MariaDB's sequence engine. lpad to six digits makes text order
  // follow number order, so "ITEM 000001" sorts first.
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13) "
                     "select seq + 1000, concat('ITEM ', lpad(seq, 6, '0')), '' from seq_1_to_20000"));
  TfrmProcProd janela(*frm);
  Mostrar(janela);
  QTest::keyClicks(janela.ui->Edit1, QStringLiteral("ITEM"));
  Aguardar(janela);
  // All 20000 rows are counted, but fewer than 2000 have been fetched, so rows are converted as
  // they are shown rather than all at once.
  EXPECT_EQ(janela.qryCont.RecordCount(), 20000);
  EXPECT_LT(janela.qryCont.FetchedCount(), 2000);
  EXPECT_EQ(janela.ui->DBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("ITEM 000001"));
}

}  // namespace
}  // namespace etiquetas::test
