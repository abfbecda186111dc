// The quote list and its import into the label list, driven with keys and
// double clicks against the private MariaDB server.
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/ListaQuery.h"
#include "nucleo/Pedidos.h"
#include "janelas/pedidos/JanelaPedidos.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "ui_JanelaPedidos.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QTest>
#include <QTimer>

#include <functional>

namespace etiquetas::test {
namespace {

// The item references are barcodes too: the import looks them up as typed codes.
const QString kCaneta = QStringLiteral("7891000000011");
const QString kLapis = QStringLiteral("7891000000028");
const QString kBorracha = QStringLiteral("7891000000035");

// Fixture for the quote window: it loads three products, three customers, six quotes and their
// items, builds the main window over the program files, opens user 4's label list and shows it.
// Each test then opens the quote window directly through Abrir, or through the main window's
// button with QuandoAbrir.
class PedidosTest : public DbTest {
 protected:
  PedidosTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // CUPS_SERVER names a socket path that does not exist, so any printer lookup made by the main
    // window finds no CUPS server instead of the machine's own.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    // Each product's ean13 and referencia are the same code. The unit prices 12.5, 5.2 and 1 are
    // the base of every expected prunit below, with or without mark-up.
    Sql(QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
                       "(1, 'CANETA AZUL', '%1', '%1', 12.5),"
                       "(2, 'LAPIS PRETO', '%2', '%2', 5.2),"
                       "(3, 'BORRACHA', '%3', '%3', 1)")
            .arg(kCaneta, kLapis, kBorracha));
    // Only customer 10 has a MackUP, of 30, which turns 12.5 into 16.25 when quote 100 is imported
    // whole. The doubled quote in 'JOANA D''ARC' stores JOANA D'ARC, which the search cases rely
    // on.
    Sql(
        QStringLiteral("insert into cadcliente (codcli, cliente, fantasia, MackUP) values "
                       "(10, 'CLIENTE TRINTA', 'LOJA TRINTA', 30), (11, 'JOANA D''ARC', 'ARCO', 0),"
                       "(12, 'SILVA E FILHOS', 'SILVA', 0)"));
    // 100 a week ago; 200 on the first day of the period, 300 today; the rest never listed.
    const struct {
      int numped;
      // Days before today; the window's default period starts 10 days back, so 10 is listed and 11
      // is not.
      int diasAtras;
      int codcli;
      // estatistica must be 'S' and tipoPedido must not be 'S' for SqlProcuraPedidos to list a
      // quote, which is why 500 and 600 never appear.
      const char* estatistica;
      const char* tipo;
    } pedidos[] = {{100, 7, 10, "S", "O"},  {200, 10, 11, "S", "O"}, {300, 0, 12, "S", "O"},
                   {400, 11, 10, "S", "O"}, {500, 3, 10, "N", "O"},  {600, 3, 10, "S", "S"}};
    // Dates are written from today in ISO form, and every quote gets vlliquido 1234.5, shown in
    // the grid as "1.234,50".
    for (const auto& p : pedidos)
      Sql(QStringLiteral("insert into pedido (numped, dtpedido, codcli, estatistica, tipoPedido, vlliquido) "
                         "values (%1, '%2', %3, '%4', '%5', 1234.5)")
              .arg(p.numped)
              .arg(Hoje().addDays(-p.diasAtras).toString(Qt::ISODate))
              .arg(p.codcli)
              .arg(QLatin1String(p.estatistica), QLatin1String(p.tipo)));
    // Quote 100 carries the three products, 200 a fractional 2.5 of BORRACHA, and 300 five
    // BORRACHA. Since 300 is newest and current when the window opens, its single item is what
    // DBGrid2 first shows.
    Sql(
        QStringLiteral("insert into pedidoitens (numped, codprod, qt) values "
                       "(100, 1, 3), (100, 2, 2), (100, 3, 1), (200, 3, 2.5), (300, 3, 5)"));

    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    ASSERT_TRUE(mensagens.caixas.empty());
    // Lista() reads CodUsur=4, so this user code and that query must agree.
    CODUSUARIO = QStringLiteral("4");
    AbrirLista(*principal().qryLista, CODUSUARIO);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
  }
  void TearDown() override {
    // janela was built over *frm, so it is released before the main window.
    janela.reset();
    frm.reset();
    DbTest::TearDown();
  }

  // Both the inserted dates and the expected ones derive from the current date, so no test depends
  // on a fixed day.
  static QDate Hoje() { return QDate::currentDate(); }

  // The quote window shown over the main window, as the tests drive it directly.
  Ui::TfrmPedidos& Abrir() {
    // A second call replaces, and so destroys, the window opened before. The returned ui reference
    // lives only as long as this janela.
    janela = std::make_unique<TfrmPedidos>(*frm);
    janela->show();
    janela->activateWindow();
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void and
    // this one returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    return *janela->ui;
  }

  // Reads each row's display text through the model, so the values are the grid's formatted
  // strings (dd/MM/yyyy dates, comma decimals), not the raw database values.
  static QStringList Coluna(const QTableView* grade, int coluna) {
    QStringList valores;
    const QAbstractItemModel* modelo = grade->model();
    for (int linha = 0; linha < modelo->rowCount(); ++linha) valores << modelo->index(linha, coluna).data().toString();
    return valores;
  }
  // Runs `acao` on the quote window as soon as the main window has shown it.
  void QuandoAbrir(std::function<void(TfrmPedidos&)> acao) {
    // The main window's button shows the quote window modally, so nothing after the click runs
    // until it closes. A zero-interval timer keeps firing inside that modal loop and acts once the
    // global frmPedidos exists and is visible. It stops before calling acao, so acao runs once.
    QObject::connect(&espera, &QTimer::timeout, [this, acao] {
      if (!frmPedidos || !frmPedidos->isVisible()) return;
      espera.stop();
      acao(*frmPedidos);
    });
    // Each call adds another connection to the same timer, which lives as long as the fixture.
    espera.start(0);
  }

  // A click, or a double click, on a row of the grid (its current row when -1).
  static void Escolher(QTableView* grade, int linha) {
    // Clicks the centre of the row's first cell, which makes that row current.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(linha, 0)).center());
  }
  static void DuploClique(QTableView* grade, int linha = -1) {
    if (linha >= 0) Escolher(grade, linha);
    // With no current index (an empty grid) the rectangle is invalid, and the double click falls
    // back to a point near the viewport's corner; EmptyGridImportsNothingAndSaysWhy depends on
    // this.
    const QRect retangulo = grade->visualRect(grade->currentIndex());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {},
                       retangulo.isValid() ? retangulo.center() : QPoint(20, 20));
  }
  // Row index of the quote number in column 0, or -1 when that quote is not listed.
  static int LinhaDoPedido(const QTableView* grade, const QString& numped) { return Coluna(grade, 0).indexOf(numped); }

  // codprod|prunit|quantidade of the user's rows, by product.
  QStringList Lista() const {
    QStringList linhas;
    // One "codprod|prunit|quantidade" string per row of user 4, in codprod order, e.g.
    // "1|16.25|3". group_concat yields NULL when there are no rows, and that returns an empty list
    // rather than a list with one empty string.
    const QVariant valor = Value(QStringLiteral(
        "select group_concat(concat_ws('|', codprod, prunit, quantidade) order by codprod separator ' ') "
        "from etiquetas where CodUsur=4"));
    return valor.isNull() ? linhas : valor.toString().split(u' ');
  }
  QStringList Textos() const {
    QStringList textos;
    // The texts of the recorded message boxes, in the order they were raised.
    for (const CaixaMensagem& caixa : mensagens.caixas) textos << caixa.texto;
    return textos;
  }

  QTimer espera;
  // Its caixas keep each message box the program raised, with the texto, titulo and icone the
  // tests compare.
  MessageRecorder mensagens;
  ArquivosPrograma arquivos;
  std::unique_ptr<TfrmEtiquetas> frm;
  // Builds a new ControlesEtiquetas over frm on each call, so it is valid only after SetUp has
  // created frm.
  ControlesEtiquetas principal() const { return ControlesEtiquetas(*frm); }
  std::unique_ptr<TfrmPedidos> janela;
};

using SqlPedidosTest = DbTest;

TEST_F(SqlPedidosTest, StatementsForTextsWithoutQuotes) {
  // A text without digits binds the number slot as Numero("00000000000"). The text is bound twice,
  // wrapped in % for the two like tests, and the dates are bound as Numero of yyyyMMdd.
  const ComandoSql pedidos = SqlProcuraPedidos(QStringLiteral("SILVA"), QDate(2019, 12, 1), QDate(2019, 12, 11));
  EXPECT_EQ(pedidos.Texto(),
            QStringLiteral("select cadcliente.codcli, pedido.numped, pedido.dtpedido,cadcliente.cliente, "
                           "ifnull(pedido.vlliquido,0) TotalLiquido,cadcliente.fantasia from cadcliente, pedido  "
                           "where pedido.estatistica='S' and pedido.codcli=cadcliente.codcli and "
                           "pedido.tipoPedido<>'S' and (cadcliente.cliente like ? or "
                           "pedido.numped=? or cadcliente.fantasia like ?) and pedido.dtpedido "
                           "between ? and ? group by pedido.numped order by pedido.dtpedido desc"));
  EXPECT_EQ(pedidos.valores, (QVariantList{QStringLiteral("%SILVA%"), Numero("00000000000"), QStringLiteral("%SILVA%"),
                                           Numero("20191201"), Numero("20191211")}));
  // From "N 12-3" only the digits 1, 2 and 3 reach the number slot, giving Numero("123").
  EXPECT_EQ(SqlProcuraPedidos(QStringLiteral("N 12-3"), QDate(2020, 1, 2), QDate(2020, 1, 2)).valores[1],
            Numero("123"));
  // The items statement binds the quote number as its only value.
  EXPECT_EQ(SqlItensPedido(QStringLiteral("00000000000")),
            (ComandoSql{{" select  pedidoitens.codprod, cadprod.Referencia, pedidoitens.qt ,cadprod.descricao "
                         "from pedidoitens, cadprod  where pedidoitens.codprod = cadprod.codprod and numped=?"},
                        {Numero("00000000000")}}));
}

TEST_F(PedidosTest, WindowAndThePeriodWithBothEnds) {
  Ui::TfrmPedidos& ui = Abrir();
  EXPECT_EQ(janela->windowTitle(), QStringLiteral("LISTA DE ORÇAMENTOS"));
  EXPECT_EQ(janela->size(), QSize(865, 494));
  EXPECT_EQ(ui.Edit1->width(), 282);
  EXPECT_EQ(ui.DBGrid1->height(), 112);
  EXPECT_EQ(ui.Panel3->height(), 20);
  EXPECT_EQ(ui.btnSair->size(), QSize(100, 36));
  EXPECT_FALSE(ui.Gauge1->isVisible());
  EXPECT_TRUE(ui.dt1->calendarPopup());
  EXPECT_EQ(ui.dt1->displayFormat(), QStringLiteral("dd/MM/yyyy"));
  // The default period runs from 10 days back to today, both ends included: 200 at 10 days is
  // listed and 400 at 11 days is not.
  EXPECT_EQ(ui.dt1->date(), Hoje().addDays(-10));
  EXPECT_EQ(ui.dt2->date(), Hoje());
  // Tab order runs btnSair, then Edit1, then dt1.
  EXPECT_EQ(ui.btnSair->nextInFocusChain(), ui.Edit1);
  EXPECT_EQ(ui.Edit1->nextInFocusChain(), ui.dt1);

  // Newest first; quotes on the first and on the last day are listed.
  EXPECT_EQ(Coluna(ui.DBGrid1, 0), (QStringList{"300", "100", "200"}));
  // The first row is quote 300, dated today.
  EXPECT_EQ(Coluna(ui.DBGrid1, 1).first(), Hoje().toString(QStringLiteral("dd/MM/yyyy")));
  EXPECT_EQ(Coluna(ui.DBGrid1, 2), (QStringList{"SILVA E FILHOS", "CLIENTE TRINTA", "JOANA D'ARC"}));
  EXPECT_EQ(Coluna(ui.DBGrid1, 4).first(), QStringLiteral("1.234,50"));

  // The items follow the current quote.
  EXPECT_EQ(Coluna(ui.DBGrid2, 1), QStringList{"BORRACHA"});
  // Selecting quote 100 reloads DBGrid2 with its three items, in codprod order, with their
  // quantities.
  Escolher(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "100"));
  EXPECT_EQ(Coluna(ui.DBGrid2, 0), (QStringList{kCaneta, kLapis, kBorracha}));
  EXPECT_EQ(Coluna(ui.DBGrid2, 2), (QStringList{"3", "2", "1"}));

  // Typing a date does not search; picking a day in the calendar does.
  ui.dt1->setFocus(Qt::TabFocusReason);
  ui.dt1->setSelectedSection(QDateTimeEdit::DaySection);
  // Up on the day section moves the start one day forward to -9. The list still holds 200 because
  // typing does not search.
  QTest::keyClick(ui.dt1, Qt::Key_Up);
  EXPECT_EQ(ui.dt1->date(), Hoje().addDays(-9));
  EXPECT_EQ(Coluna(ui.DBGrid1, 0), (QStringList{"300", "100", "200"}));
  QCalendarWidget* calendario = ui.dt1->calendarWidget();
  // Clicks near the right edge, where the drop-down button of a calendar-popup date edit sits, to
  // open the calendar.
  QTest::mouseClick(ui.dt1, Qt::LeftButton, {}, QPoint(ui.dt1->width() - 6, ui.dt1->height() / 2));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(calendario->window()));
  // Right moves the calendar's day from -9 to -8 and Return picks it. That reruns the search, and
  // 200, 10 days back, drops out.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(ui.dt1->date(), Hoje().addDays(-8));
  EXPECT_EQ(Coluna(ui.DBGrid1, 0), (QStringList{"300", "100"}));

  // Down arrow from the search box reaches the grid; Escape leaves.
  ui.Edit1->setFocus(Qt::TabFocusReason);
  // Down in the search box moves focus into the quotes grid.
  QTest::keyClick(ui.Edit1, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), ui.DBGrid1);
  // Escape in the grid closes the window without any message.
  QTest::keyClick(ui.DBGrid1, Qt::Key_Escape);
  EXPECT_FALSE(janela->isVisible());
  EXPECT_EQ(Textos(), QStringList());
}

TEST_F(PedidosTest, SearchByNameTradeNameNumberAndAQuote) {
  Ui::TfrmPedidos& ui = Abrir();
  const struct {
    // Text typed into the search box, and the quote numbers expected in DBGrid1 once its last key
    // is in.
    const char* digitado;
    QStringList pedidos;
  } casos[] = {
      {"TRINTA", {"100"}},  // customer name
      {"ARCO", {"200"}},    // trade name
      {"100", {"100"}},     // number
      {"D'ARC", {"200"}},   // a quote searches for itself
      {"'", {"200"}},      {"' OR 1=1 #", {}}, {"NINGUEM", {}},
  };
  // Each case clears the box first, so the cases do not add up; a mismatch reports the typed text.
  for (const auto& caso : casos) {
    ui.Edit1->clear();
    QTest::keyClicks(ui.Edit1, QString::fromUtf8(caso.digitado));
    EXPECT_EQ(Coluna(ui.DBGrid1, 0), caso.pedidos) << caso.digitado;
  }
  EXPECT_EQ(Textos(), QStringList());
}

TEST_F(PedidosTest, WholeQuoteImportedForItsCustomerThenTheWindowCloses) {
  bool importou = false;
  // Runs inside the modal loop opened by the click below. Double-clicking quote 100 imports it
  // whole and closes the window, which lets the click return.
  QuandoAbrir([&](TfrmPedidos& pedidos) {
    EXPECT_EQ(QApplication::activeModalWidget(), &pedidos);
    DuploClique(pedidos.ui->DBGrid1, LinhaDoPedido(pedidos.ui->DBGrid1, "100"));
    importou = true;
  });
  QTest::mouseClick(principal().AdvGlowButton6, Qt::LeftButton);

  ASSERT_TRUE(importou);
  // The global frmPedidos is cleared once the window closes.
  EXPECT_EQ(frmPedidos, nullptr);
  // Mark-up 30, cents kept: 12.5 → 16.25, 5.2 → 6.76, 1 → 1.30.
  EXPECT_EQ(Lista(), (QStringList{"1|16.25|3", "2|6.76|2", "3|1.3|1"}));
  // The label counts the list's rows, with two digits.
  EXPECT_EQ(principal().Label13->text(), QStringLiteral("REGISTROS 03"));
  // ASSERT, because the title check below indexes caixas[0].
  ASSERT_EQ(Textos(), QStringList{QStringLiteral("Orçamento 100: 3 itens importados.")});
  EXPECT_EQ(mensagens.caixas[0].titulo, QStringLiteral("Informação"));
  // The next walk-in gets the shop's price, one label, from the code box.
  EXPECT_FALSE(principal().CheckBox1->isChecked());
  EXPECT_FALSE(principal().edtCodCli->isEnabled());
  EXPECT_EQ(principal().edtCodCli->text(), QString());
  EXPECT_EQ(principal().edtQt->text(), QStringLiteral("1"));
  EXPECT_EQ(frm->focusWidget(), principal().edtCodProd);
}

TEST_F(PedidosTest, TheKeyboardImportsAQuoteAndItsItemsAndTheWalkInComesBack) {
  // An item alone with Enter, then the whole quote with Enter, all from the keys.
  bool importou = false;
  QuandoAbrir([&](TfrmPedidos& pedidos) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(&pedidos));
    // The clerk types at once: the focus starts in the search box.
    EXPECT_EQ(pedidos.focusWidget(), pedidos.ui->Edit1);
    QTest::keyClicks(pedidos.ui->Edit1, QStringLiteral("TRINTA"));
    EXPECT_EQ(Coluna(pedidos.ui->DBGrid1, 0), QStringList{"100"});
    // Down in the search box moves focus to the quotes grid.
    QTest::keyClick(pedidos.ui->Edit1, Qt::Key_Down);
    EXPECT_EQ(pedidos.focusWidget(), pedidos.ui->DBGrid1);
    // Enter in the box goes to the quotes, the first highlighted; it imports nothing.
    pedidos.ui->Edit1->setFocus();
    QTest::keyClick(pedidos.ui->Edit1, Qt::Key_Return);
    EXPECT_EQ(pedidos.focusWidget(), pedidos.ui->DBGrid1);
    EXPECT_EQ(pedidos.ui->DBGrid1->currentIndex().row(), 0);
    EXPECT_TRUE(Lista().isEmpty());
    pedidos.ui->DBGrid2->setFocus();
    // Enter on the items grid imports only its current item, CANETA, at its plain 12.5 price with
    // no mark-up, and moves the current item to the next row.
    QTest::keyClick(pedidos.ui->DBGrid2, Qt::Key_Return);
    EXPECT_EQ(Lista(), QStringList{"1|12.5|3"});
    EXPECT_EQ(pedidos.qryItens.CurrentRow(), 1);
    pedidos.ui->DBGrid1->setFocus();
    // Enter on the quotes grid imports quote 100 whole. CANETA, already listed, keeps 12.5 and 3;
    // LAPIS and BORRACHA get the 30 mark-up.
    QTest::keyClick(pedidos.ui->DBGrid1, Qt::Key_Return);
    importou = true;
    // Closes the window if the import left it open, so the modal click can return.
    if (frmPedidos) frmPedidos->close();
  });
  // Space on the focused button presses it, opening the quote window modally.
  QTest::keyClick(principal().AdvGlowButton6, Qt::Key_Space);
  ASSERT_TRUE(importou);
  EXPECT_EQ(frmPedidos, nullptr);
  EXPECT_EQ(Lista(), (QStringList{"1|12.5|3", "2|6.76|2", "3|1.3|1"}));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Orçamento 100: 2 itens importados.\n\nJá estavam na lista e "
                                                      "ficaram como estavam (1):\nCANETA AZUL (%1)")
                                           .arg(kCaneta));
  EXPECT_FALSE(principal().CheckBox1->isChecked());
  EXPECT_EQ(principal().edtCodCli->text(), QString());
  EXPECT_EQ(principal().edtQt->text(), QStringLiteral("1"));
}

TEST_F(PedidosTest, ImportGoesOnPastAnItemAlreadyInTheListAndNamesIt) {
  Ui::TfrmPedidos& ui = Abrir();
  Escolher(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "100"));
  // Whatever order the items come in, the second one is already listed.
  const QStringList referencias = Coluna(ui.DBGrid2, 0);
  ASSERT_EQ(referencias.size(), 3);
  // Puts the second listed item on the list first, at price 99 and quantity 9, so the import must
  // leave that row as it was.
  Sql(QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "select codprod, referencia, 99, 9, 1, 4 from cadprod where referencia='%1'")
          .arg(referencias[1]));
  const QHash<QString, QString> importado{{kCaneta, "1|16.25|3"}, {kLapis, "2|6.76|2"}, {kBorracha, "3|1.3|1"}};
  const QHash<QString, QString> jaLancado{{kCaneta, "1|99|9"}, {kLapis, "2|99|9"}, {kBorracha, "3|99|9"}};
  // The expected row for each position, then sorted. Every codprod is a single digit, so sorting
  // the strings gives Lista()'s codprod order.
  QStringList esperado{importado[referencias[0]], jaLancado[referencias[1]], importado[referencias[2]]};
  esperado.sort();
  // The description of the skipped item, which the message names beside its reference.
  const QString descricao = Coluna(ui.DBGrid2, 1)[1];

  // No row is given: the current quote is still 100, selected above.
  DuploClique(ui.DBGrid1);

  EXPECT_EQ(Textos(), QStringList{QStringLiteral("Orçamento 100: 2 itens importados.\n\nJá estavam na lista e ficaram "
                                                 "como estavam (1):\n%1 (%2)")
                                      .arg(descricao, referencias[1])});
  EXPECT_EQ(Lista(), esperado);
  // The window closes after a whole-quote import even when an item was skipped.
  EXPECT_FALSE(janela->isVisible());
}

TEST_F(PedidosTest, AnInsertTheDatabaseRejectsLeavesTheWholeQuoteOutToBeImportedAgain) {
  // The trigger rejects codprod 2 with SQLSTATE 45000 and message 'recusado', after codprod 1
  // could already have gone in.
  Sql(
      QStringLiteral("create trigger recusa_lapis before insert on etiquetas for each row "
                     "if new.codprod = 2 then signal sqlstate '45000' set message_text = 'recusado'; end if"));
  Ui::TfrmPedidos& ui = Abrir();
  DuploClique(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "100"));

  ASSERT_EQ(mensagens.caixas.size(), 1u);
  // The database's message text appears in the box, and the window stays open for another try.
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("A importação do orçamento 100 não foi gravada (recusado). "
                                                      "Nenhum item dele entrou na lista; importe-o de novo."));
  EXPECT_TRUE(Lista().isEmpty()) << "one transaction per quote";
  EXPECT_TRUE(janela->isVisible());

  Sql(QStringLiteral("drop trigger recusa_lapis"));
  // With the trigger gone, the same quote imports all three items, with the mark-up.
  DuploClique(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "100"));
  EXPECT_EQ(Lista(), (QStringList{"1|16.25|3", "2|6.76|2", "3|1.3|1"}));
}

TEST_F(PedidosTest, ImportingAQuoteAgainAddsWhatIsMissing) {
  Ui::TfrmPedidos& ui = Abrir();
  DuploClique(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "100"));
  EXPECT_FALSE(janela->isVisible());
  ASSERT_EQ(Lista().size(), 3);

  // An import cut short: one row is missing.
  Sql(QStringLiteral("delete from etiquetas where codprod=2"));
  // Clears the first import's message so only the second import's box is counted.
  mensagens.caixas.clear();
  // Abrir replaces the first window, so denovo belongs to the new one.
  Ui::TfrmPedidos& denovo = Abrir();
  DuploClique(denovo.DBGrid1, LinhaDoPedido(denovo.DBGrid1, "100"));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(
      QStringLiteral("Orçamento 100: 1 item importado.\n\nJá estavam na lista e ficaram como estavam (2):\n")));
  EXPECT_EQ(Lista(), (QStringList{"1|16.25|3", "2|6.76|2", "3|1.3|1"}));
}

TEST_F(PedidosTest, SingleItemsOneAfterAnotherWithoutTheCustomer) {
  Ui::TfrmPedidos& ui = Abrir();
  Escolher(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "100"));
  const QStringList referencias = Coluna(ui.DBGrid2, 0);
  ASSERT_EQ(referencias, (QStringList{kCaneta, kLapis, kBorracha}));

  // The current item is the first one, CANETA. A single item takes the plain unit price even
  // though customer 10 has a 30 mark-up.
  DuploClique(ui.DBGrid2);
  EXPECT_EQ(Lista(), QStringList{"1|12.5|3"});
  // Importing an item moves the current row to the next item, so repeated double clicks walk down
  // the quote.
  EXPECT_EQ(janela->qryItens.CurrentRow(), 1);
  EXPECT_EQ(ui.DBGrid2->currentIndex().row(), 1);
  DuploClique(ui.DBGrid2);
  EXPECT_EQ(Lista(), (QStringList{"1|12.5|3", "2|5.2|2"}));

  // A fractional quantity reaches the entry as its edit text, rounded up;
  // it was that row's, and the next scan takes 1 again.
  Escolher(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "200"));
  // Quote 200's 2.5 BORRACHA goes in as 3. BORRACHA has the highest codprod, so its row is
  // Lista()'s last.
  DuploClique(ui.DBGrid2);
  ASSERT_EQ(Lista().size(), 3);
  EXPECT_EQ(Lista().back().section(u'|', 2), QStringLiteral("3"));
  EXPECT_EQ(principal().edtQt->text(), QStringLiteral("1"));

  EXPECT_TRUE(janela->isVisible());
  EXPECT_FALSE(ui.Gauge1->isVisible());
  EXPECT_FALSE(principal().CheckBox1->isChecked());
  // Single items leave the customer box at "0", with the customer check box off.
  EXPECT_EQ(principal().edtCodCli->text(), QStringLiteral("0"));
  EXPECT_EQ(Textos(), QStringList());
}

TEST_F(PedidosTest, SecondImportStartedWhileOneRunsIsIgnored) {
  Ui::TfrmPedidos& ui = Abrir();
  Escolher(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "100"));
  // Makes the first item, CANETA, current for the double click below.
  Escolher(ui.DBGrid2, 0);
  // Runs while the item's pending events are processed.
  int tentativas = 0;
  // Fires while the import below processes its pending events. Every further attempt made here, by
  // mouse or by direct call, must do nothing while Importando() is true.
  QTimer::singleShot(0, [&] {
    ++tentativas;
    EXPECT_TRUE(janela->Importando());
    DuploClique(ui.DBGrid2);
    DuploClique(ui.DBGrid1);
    janela->ImportarItem();
    janela->Escolher();
  });
  DuploClique(ui.DBGrid2);

  // The timer ran once, and only CANETA went in.
  EXPECT_EQ(tentativas, 1);
  EXPECT_FALSE(janela->Importando());
  EXPECT_EQ(Lista(), (QStringList{"1|12.5|3"}));
  EXPECT_EQ(Textos(), QStringList());
}

TEST_F(PedidosTest, ItemsWithoutBarcodeAddTheirOwnProduct) {
  // Two products without a barcode, and none with a reference: the items are
  // found by their product's key.
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
                     "(4, 'GRAMPO', '', '', 4), (5, 'CLIPE', '', '', 5), (6, 'REGUA', NULL, '', 6)"));
  Sql(QStringLiteral("insert into pedido (numped, dtpedido, codcli, estatistica, tipoPedido, vlliquido) "
                     "values (700, '%1', 11, 'S', 'O', 1)")
          .arg(Hoje().toString(Qt::ISODate)));
  // The items are inserted out of codprod order.
  Sql(QStringLiteral("insert into pedidoitens (numped, codprod, qt) values (700, 5, 2), (700, 6, 3), (700, 4, 7)"));

  Ui::TfrmPedidos& ui = Abrir();
  Escolher(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "700"));
  Escolher(ui.DBGrid2, Coluna(ui.DBGrid2, 1).indexOf(QStringLiteral("REGUA")));
  DuploClique(ui.DBGrid2);
  // REGUA alone goes in at its price of 6, quantity 3.
  EXPECT_EQ(Lista(), QStringList{"6|6|3"});

  Sql(QStringLiteral("delete from etiquetas where codprod=6"));
  // With REGUA removed, the whole quote adds all three products, and one message box is raised.
  DuploClique(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "700"));
  EXPECT_EQ(Textos().size(), 1);
  EXPECT_EQ(Lista(), (QStringList{"4|4|7", "5|5|2", "6|6|3"}));
  // After the import, products 4, 5 and 6 each have a distinct ean13 longer than one character.
  EXPECT_EQ(Value(QStringLiteral("select count(distinct ean13) from cadprod where codprod in (4, 5, 6) "
                                 "and length(ean13) > 1"))
                .toInt(),
            3);
}

TEST_F(PedidosTest, QuantitiesAboveTheBoundAreRefused) {
  Sql(QStringLiteral("insert into pedido (numped, dtpedido, codcli, estatistica, tipoPedido, vlliquido) "
                     "values (800, '%1', 11, 'S', 'O', 1)")
          .arg(Hoje().toString(Qt::ISODate)));
  // LAPIS asks for 7891010650537 labels, far above the per-item limit of 99.999 that the message
  // states.
  Sql(QStringLiteral("insert into pedidoitens (numped, codprod, qt) values (800, 1, 2), (800, 2, 7891010650537)"));
  Ui::TfrmPedidos& ui = Abrir();

  // The whole quote goes in complete or not at all.
  DuploClique(ui.DBGrid1, LinhaDoPedido(ui.DBGrid1, "800"));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto,
            QStringLiteral("O orçamento não foi importado: o limite é de 99.999 etiquetas por item, e estes itens "
                           "pedem mais: %1 (7891010650537).")
                .arg(kLapis));
  // CANETA, within the limit, is not imported either, and the window stays open.
  EXPECT_TRUE(Lista().isEmpty());
  EXPECT_TRUE(janela->isVisible());
  EXPECT_FALSE(principal().CheckBox1->isChecked()) << "the customer is not taken either";
  mensagens.caixas.clear();

  // One item at a time, the other items go in.
  Escolher(ui.DBGrid2, Coluna(ui.DBGrid2, 0).indexOf(kLapis));
  // LAPIS alone is refused with its own message, which quotes the quantity.
  DuploClique(ui.DBGrid2);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("Quantidade grande demais: \"7891010650537\"")));
  Escolher(ui.DBGrid2, Coluna(ui.DBGrid2, 0).indexOf(kCaneta));
  // CANETA alone goes in at its plain price with quantity 2.
  DuploClique(ui.DBGrid2);
  EXPECT_EQ(Lista(), QStringList{"1|12.5|2"});
}

TEST_F(PedidosTest, EmptyGridImportsNothingAndSaysWhy) {
  Ui::TfrmPedidos& ui = Abrir();
  QTest::keyClicks(ui.Edit1, QStringLiteral("NINGUEM"));
  ASSERT_EQ(ui.DBGrid1->model()->rowCount(), 0);
  // The grid has no rows, so the double click lands at the fallback point.
  DuploClique(ui.DBGrid1);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Não há orçamento selecionado"));
  // Unlike the import summaries, this message carries the error icon.
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_TRUE(Lista().isEmpty());
  EXPECT_TRUE(janela->isVisible());
  EXPECT_FALSE(ui.Gauge1->isVisible());
}

}  // namespace
}  // namespace etiquetas::test
