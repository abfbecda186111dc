// The label entry and the list grid of the main window, driven with keys and
// clicks against the private MariaDB server.
#include "nucleo/ActionGuard.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "nucleo/VerificacaoLogin.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/ListaQuery.h"
#include "dados/QueryModel.h"
#include "janelas/procuras/ProcuraCliente.h"
#include "janelas/procuras/ProcuraProduto.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "tests/apoio/LeitorCodigos.h"
#include "ui_ProcuraCliente.h"
#include "ui_ProcuraProduto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>

namespace etiquetas::test {
namespace {

const QString kCaneta = QStringLiteral("7891000000011");
const QString kLapis = QStringLiteral("7891000000028");
const QString kCaderno = QStringLiteral("7890000000099");  // shared by two products
// Longer than any pause between two keys of a scan.
constexpr int kPausaDeMaoMs = 120;

class ListaTest : public DbTest {
 protected:
  ListaTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
                       "(1, 'CANETA AZUL', '7891000000011', 'CAN-01', 12.5),"
                       "(2, 'LAPIS PRETO', '7891000000028', 'LAP-02', 5.2),"
                       "(3, 'BORRACHA', '', 'BOR-03', 1),"
                       "(4, 'REGUA', NULL, 'REG-04', 3),"
                       "(5, 'CADERNO A', '7890000000099', 'CAD-05', 20),"
                       "(6, 'CADERNO B', '7890000000099', 'CAD-06', 21),"
                       "(7, 'CLIPE', '77', 'O''BRI\\\\EN', 2),"
                       "(8, 'GRAMPO', '48', 'GRA-08', 4),"
                       "(9, 'ALFINETE', '7', 'ALF-09', 1),"
                       "(10, 'IMPORTADO', '0012345678905', 'IMP-10', 9)"));
    Sql(
        QStringLiteral("insert into cadcliente (codcli, cliente, MackUP) values "
                       "(10, 'CLIENTE TRINTA', 30), (11, 'CLIENTE ZERO', 0), (12, 'CLIENTE NEGATIVO', -5)"));
    Sql(QStringLiteral("insert into cadparametos (id, fotos) values (1, '%1')").arg(Fotos()));
    Foto(QStringLiteral("CAN-01"), 10);
    Foto(QStringLiteral("logo"), 20);

    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    ASSERT_TRUE(mensagens.caixas.empty());
    CODUSUARIO = QStringLiteral("4");
    AbrirLista(*ui().qryLista, CODUSUARIO);
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  }
  void TearDown() override {
    frm.reset();
    DbTest::TearDown();
  }

  QString Fotos() const { return fotos.path() + u'/'; }
  void Foto(const QString& nome, int lado) const {
    QImage imagem(lado, lado, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    ASSERT_TRUE(imagem.save(Fotos() + nome + QStringLiteral(".jpg"), "JPG"));
  }

  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }

  // Types the text as a clerk does: the last key comes after a pause no
  // scanner makes.
  void Digitar(QLineEdit* campo, const QString& texto) {
    campo->setFocus(Qt::TabFocusReason);
    campo->selectAll();
    if (texto.isEmpty()) {
      QTest::keyClick(campo, Qt::Key_Backspace);
      return;
    }
    QTest::keyClicks(campo, texto.chopped(1));
    QTest::qWait(kPausaDeMaoMs);
    QTest::keyClicks(campo, texto.right(1));
  }
  // A scanner: the whole code in one burst into whatever has the focus, then Enter.
  void Escanear(const QString& codigo) {
    QTest::keyClicks(QApplication::focusWidget(), codigo);
    Enter();
  }
  void Enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
  void Ler(const QString& codigo, QWidget* caixa = nullptr) { leitor_.Ler(codigo, caixa); }
  // Scans a code the shop does not know: no window opens, the code waits in
  // "NÃO ENCONTRADOS"; returns the last code waiting there.
  QString LerDesconhecido(const QString& codigo) {
    Ler(codigo);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(frm->findChild<QWidget*>(QStringLiteral("painelNaoEncontrados"))->isVisible());
    const QStringList esperando = frm->NaoEncontrados();
    return esperando.isEmpty() ? QString() : esperando.back();
  }
  // A code the box does not know, then the product of key `codprod` chosen
  // in the search window that opens, found by typing `procura` there.
  void EscolherNaProcura(const QString& procura, int codprod) {
    Digitar(ui().edtCodProd, QStringLiteral("X") + procura);
    bool escolheu = false;
    NaJanelaModal([&](QWidget*) {
      ASSERT_NE(frmProcProd, nullptr);
      QTest::keyClicks(frmProcProd->ui->Edit1, procura);
      ASSERT_TRUE(QTest::qWaitFor([] { return !frmProcProd->Procurando(); }, 30000));
      QTableView* grade = frmProcProd->ui->DBGrid1;
      const int linha = [&] {
        for (int i = 0; i < grade->model()->rowCount(); ++i)
          if (grade->model()->index(i, 0).data().toInt() == codprod) return i;
        return -1;
      }();
      ASSERT_GE(linha, 0) << procura.toStdString();
      const QPoint celula = grade->visualRect(grade->model()->index(linha, 0)).center();
      QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula);
      QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula);
      escolheu = true;
    });
    Enter();
    EXPECT_TRUE(escolheu);
    // The window system gives the main window back its activation.
    frm->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  }
  QString Barras(int codprod) const {
    return Value(QStringLiteral("select ean13 from cadprod where codprod=%1").arg(codprod)).toString();
  }
  void Confirmar(const QString& codigo) {
    Digitar(ui().edtCodProd, codigo);
    QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
  }
  // A product added as a user does: code, Enter, quantity, Enter.
  void Lancar(const QString& codigo, const QString& quantidade = QStringLiteral("1")) {
    Confirmar(codigo);
    ui().edtQt->setText(quantidade);
    QTest::keyClick(ui().edtQt, Qt::Key_Return);
  }

  int Linhas(const QString& onde) const {
    return Value(QStringLiteral("select count(*) from etiquetas where ") + onde).toInt();
  }
  QString Campo(const QString& coluna, const QString& onde) const {
    return Value(QStringLiteral("select %1 from etiquetas where %2").arg(coluna, onde)).toString();
  }
  QStringList ColunaDaGrade(int coluna) const {
    QStringList valores;
    const QAbstractItemModel* modelo = ui().DBGrid1->model();
    for (int linha = 0; linha < modelo->rowCount(); ++linha) valores << modelo->index(linha, coluna).data().toString();
    return valores;
  }
  void DuploCliqueNaGrade() {
    const QRect linha = ui().DBGrid1->visualRect(ui().DBGrid1->currentIndex());
    QTest::mouseDClick(ui().DBGrid1->viewport(), Qt::LeftButton, {}, linha.isValid() ? linha.center() : QPoint(20, 20));
  }
  void CliqueNoTitulo(int coluna) {
    QHeaderView* titulos = ui().DBGrid1->horizontalHeader();
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
  }
  // Waits until the server, asked on `banco`, says user 4's list is reserved
  // (or free); false when `ms` pass first.
  static bool EsperarReserva(const QSqlDatabase& banco, bool reservada, int ms) {
    return QTest::qWaitFor(
        [&] {
          QSqlQuery livre(banco);
          return livre.exec(QStringLiteral("select is_free_lock('etiquetas_lista_usuario_4')")) && livre.next() &&
                 livre.value(0).toInt() == (reservada ? 0 : 1);
        },
        ms);
  }
  // Runs `acao` on the next modal window as soon as it shows.
  static void NaJanelaModal(std::function<void(QWidget*)> acao) {
    QTimer::singleShot(0, [acao] {
      QWidget* janela = QApplication::activeModalWidget();
      ASSERT_NE(janela, nullptr);
      acao(janela);
    });
  }

  LeitorCodigos leitor_;
  QTemporaryDir fotos;
  MessageRecorder mensagens;
  ArquivosPrograma arquivos;
  std::unique_ptr<TfrmEtiquetas> frm;
};

TEST_F(ListaTest, EntryCycleByKeyboard) {
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 00"));
  ui().edtCodProd->setFocus(Qt::TabFocusReason);
  ui().edtCodProd->selectAll();

  // The description follows each keystroke; price and photo wait for Enter.
  QTest::keyClicks(ui().edtCodProd, kCaneta.left(12));
  EXPECT_EQ(ui().DBText1->text(), QString());
  QTest::qWait(kPausaDeMaoMs);
  QTest::keyClicks(ui().edtCodProd, kCaneta.right(1));
  EXPECT_EQ(ui().DBText1->text(), QStringLiteral("CANETA AZUL"));
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("0,00"));
  EXPECT_TRUE(ui().Image1->pixmap().isNull());

  // Enter confirms: price, photo; the focus goes past the read-only price to
  // the quantity.
  Enter();
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("12,50"));
  EXPECT_EQ(ui().edtPreco->text(), QStringLiteral("CAN-01"));
  EXPECT_EQ(ui().Image1->pixmap().width(), 10);
  EXPECT_EQ(QApplication::focusWidget(), ui().edtQt);
  EXPECT_EQ(ui().edtPr->focusPolicy(), Qt::NoFocus);
  QTest::keyClicks(ui().edtQt, QStringLiteral("3"));
  Enter();

  EXPECT_EQ(Campo(QStringLiteral("concat_ws('|', codprod, referencia, prunit, quantidade, QtEmbalagem)"),
                  QStringLiteral("CodUsur=4")),
            QStringLiteral("1|CAN-01|12.5|3|1"));
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 01"));
  EXPECT_EQ(ColunaDaGrade(2), QStringList{QStringLiteral("CANETA AZUL")});
  EXPECT_EQ(ui().edtCodProd->text(), QString());
  EXPECT_EQ(ui().edtPreco->text(), QString());
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("0,00"));
  EXPECT_EQ(ui().edtQt->text(), QStringLiteral("1")) << "the typed quantity was this row's";
  EXPECT_EQ(ui().edtQtEmb->text(), QStringLiteral("1"));
  // The emptied code names no product, and the next code goes in the code box.
  EXPECT_EQ(ui().DBText1->text(), QString());
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_FALSE(ui().CheckBox1->isChecked());
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, ScannerRhythmProductAfterProduct) {
  ui().edtQt->setText(QStringLiteral("1"));
  ui().edtCodProd->setFocus(Qt::TabFocusReason);
  ui().edtCodProd->selectAll();
  // A scanner types into whatever has the focus and ends with Enter; the clerk
  // then presses Enter twice. The fourth code is already listed.
  int escaneados = 0;
  for (const QString& codigo : {kCaneta, kLapis, QStringLiteral("0000000000048"), kCaneta, kCaderno}) {
    QTest::keyClicks(QApplication::focusWidget(), codigo);
    Enter();
    Enter();
    Enter();
    EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd) << codigo.toStdString();
    // A box would swallow the next scan: the refusal is said on the status line.
    if (++escaneados == 4) {
      EXPECT_EQ(ui().lblAviso->text(),
                QStringLiteral("Item já lançado: CANETA AZUL (a linha está selecionada na lista)"));
    }
  }
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(ui().lblAviso->text(), QString()) << "the next scan clears it";
  EXPECT_EQ(Linhas(QStringLiteral("codprod in (1, 2)")), 2);
  EXPECT_EQ(Linhas(QStringLiteral("codprod=8")), 1) << "the scanned form of the short code 48";
  EXPECT_EQ(Linhas(QStringLiteral("codprod in (5, 6)")), 1);
  EXPECT_EQ(Campo(QStringLiteral("sum(quantidade)"), QStringLiteral("CodUsur=4")), QStringLiteral("4"));
  EXPECT_FALSE(ui().CheckBox1->isChecked()) << "Enter never reached the mark-up box";
  EXPECT_FALSE(ui().edtCodCli->isEnabled());
}

TEST_F(ListaTest, TheCodeBoxFindsBarcodesAndTheScannedFormOfShortCodes) {
  const struct {
    const char* digitado;
    const char* descricao;
  } casos[] = {
      {"0000000000048", "GRAMPO"},  // the short code 48 as a scanner reads it
      {"48", "GRAMPO"},
      {"0012345678905", "IMPORTADO"},  // a barcode with leading zeros is itself
      {"000000000048", ""},            // not 13 digits
      {"0000000000007", ""},           // 7 is too short to name a product
      {"7", ""},
      {"", ""},
  };
  for (const auto& caso : casos) {
    Confirmar(kCaneta);
    Digitar(ui().edtCodProd, QString::fromUtf8(caso.digitado));
    EXPECT_EQ(ui().DBText1->text(), QString::fromUtf8(caso.descricao)) << caso.digitado;
  }
  Digitar(ui().edtCodProd, QStringLiteral("0000000000048"));
  QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("4,00"));
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, ProductsChosenInTheSearchAreTheOnesAdded) {
  const struct {
    const char* procura;
    int codprod;
    const char* descricao;
    const char* preco;
  } casos[] = {
      {"BORRACHA", 3, "BORRACHA", "1,00"},     // barcode stored as empty text
      {"REGUA", 4, "REGUA", "3,00"},           // barcode null
      {"CADERNO B", 6, "CADERNO B", "21,00"},  // barcode shared with CADERNO A
  };
  ui().edtQt->setText(QStringLiteral("2"));
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.procura);
    EscolherNaProcura(QString::fromUtf8(caso.procura), caso.codprod);
    EXPECT_EQ(ui().DBText1->text(), QString::fromUtf8(caso.descricao));
    EXPECT_EQ(ui().edtPr->text(), QString::fromUtf8(caso.preco)) << "confirmed on the choice";
    EXPECT_EQ(ui().Image1->pixmap().width(), 20);
    EXPECT_EQ(QApplication::focusWidget(), ui().edtQt);
    Enter();
    Enter();
    EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4 and codprod=%1").arg(caso.codprod)), 1);
    EXPECT_EQ(Campo(QStringLiteral("prunit"), QStringLiteral("codprod=%1").arg(caso.codprod)),
              QString::fromUtf8(caso.preco).replace(u',', u'.').remove(QStringLiteral(".00")));
    EXPECT_EQ(ui().DBText1->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  }
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 3);
  // The two without a barcode got one each, shown in the grid.
  EXPECT_GE(Barras(3).size(), 2);
  EXPECT_GE(Barras(4).size(), 2);
  EXPECT_NE(Barras(3), Barras(4));
  EXPECT_TRUE(ColunaDaGrade(1).contains(Barras(4)));
  EXPECT_EQ(Barras(6), kCaderno);

  // An emptied box adds nothing: no product is current.
  QTest::keyClick(ui().edtQt, Qt::Key_Return);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Não há produto selecionado"));
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 3);
}

TEST_F(ListaTest, ACodeIsAssignedOnceAndNeverByARefusal) {
  // Another station gives REGUA its code while this one has it on screen.
  EscolherNaProcura(QStringLiteral("REGUA"), 4);
  Sql(QStringLiteral("update cadprod set ean13='1250' where codprod=4"));
  const QString codigos = Value(QStringLiteral("select group_concat(concat(codprod, ':', ifnull(ean13, '-')) "
                                               "order by codprod) from cadprod"))
                              .toString();
  Enter();
  Enter();
  EXPECT_EQ(Barras(4), QStringLiteral("1250"));
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4 and codprod=4")), 1);
  EXPECT_TRUE(mensagens.caixas.empty());

  // Chosen again: refused, and the code stays.
  EscolherNaProcura(QStringLiteral("REGUA"), 4);
  Enter();
  Enter();
  EXPECT_EQ(Barras(4), QStringLiteral("1250"));

  // A product without a code that is already listed is refused without one.
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (3, 'BOR-03', 1, 1, 1, 4)"));
  EscolherNaProcura(QStringLiteral("BORRACHA"), 3);
  Enter();
  Enter();
  EXPECT_EQ(Barras(3), QString());
  EXPECT_EQ(mensagens.caixas.size(), 2u);
  for (const CaixaMensagem& caixa : mensagens.caixas) EXPECT_EQ(caixa.texto, QStringLiteral("Item já lançado"));
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_EQ(Value(QStringLiteral("select group_concat(concat(codprod, ':', ifnull(ean13, '-')) "
                                 "order by codprod) from cadprod"))
                .toString(),
            codigos)
      << "no code was handed out";
}

TEST_F(ListaTest, QuantitiesAboveTheBoundAreRefused) {
  for (const char* quantidade : {"100000", "7891010650537", "12345678901234567890", "99999,5"}) {
    SCOPED_TRACE(quantidade);
    Confirmar(kCaneta);
    ui().edtQt->setFocus();
    ui().edtQt->setText(QString::fromUtf8(quantidade));
    QTest::keyClick(ui().edtQt, Qt::Key_Return);
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_EQ(mensagens.caixas[0].texto,
              QStringLiteral("Quantidade grande demais: \"%1\". O limite é de 99.999 etiquetas por item; "
                             "nada foi gravado.")
                  .arg(QString::fromUtf8(quantidade)));
    mensagens.caixas.clear();
    EXPECT_EQ(Linhas(QStringLiteral("1=1")), 0);
    EXPECT_EQ(QApplication::focusWidget(), ui().edtQt) << "to be typed again";
  }
  Lancar(kCaneta, QStringLiteral("99999"));
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("99999"));

  DuploCliqueNaGrade();
  ui().Edit4->setText(QStringLiteral("100000"));
  QTest::keyClick(ui().Edit4, Qt::Key_Return);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("Quantidade grande demais")));
  EXPECT_TRUE(ui().Panel1->isVisible());
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("99999"));
}

TEST_F(ListaTest, PriceTableWithAndWithoutMarkup) {
  Confirmar(kCaneta);
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("12,50"));

  EXPECT_FALSE(ui().edtCodCli->isEnabled());
  QTest::mouseClick(ui().CheckBox1, Qt::LeftButton);
  EXPECT_TRUE(ui().edtCodCli->isEnabled());
  Digitar(ui().edtCodCli, QStringLiteral("10"));
  EXPECT_EQ(ui().DBText2->text(), QStringLiteral("CLIENTE TRINTA"));
  EXPECT_EQ(ui().DBText3->text(), QStringLiteral("30"));
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("12,50")) << "choosing a customer reprices nothing";

  // The marked-up price keeps its cents.
  Confirmar(kCaneta);
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("16,25"));
  Confirmar(kLapis);
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("6,76"));
  ui().edtQt->setText(QStringLiteral("1"));
  QTest::keyClick(ui().edtQt, Qt::Key_Return);
  EXPECT_EQ(Campo(QStringLiteral("prunit"), QStringLiteral("codprod=2")), QStringLiteral("6.76"));

  for (const char* cliente : {"11", "12"}) {
    Digitar(ui().edtCodCli, QString::fromLatin1(cliente));
    Confirmar(kCaneta);
    EXPECT_EQ(ui().edtPr->text(), QStringLiteral("12,50")) << "mark-up of 0 or less, customer " << cliente;
  }

  Digitar(ui().edtCodCli, QStringLiteral("10"));
  QTest::mouseClick(ui().CheckBox1, Qt::LeftButton);
  EXPECT_FALSE(ui().edtCodCli->isEnabled());
  EXPECT_EQ(ui().DBText2->text(), QStringLiteral("CLIENTE TRINTA")) << "unchecking keeps the customer";
  Confirmar(kCaneta);
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("12,50"));
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, SharedBarcodeTakesTheFirstRowTheServerReturns) {
  const QString primeiro = Value(QStringLiteral("select descricao from cadprod where ean13 = '%1'"
                                                " and (cadprod.ean13 is not null or length(cadprod.ean13)>1)")
                                     .arg(kCaderno))
                               .toString();
  Lancar(kCaderno);
  EXPECT_EQ(Campo(QStringLiteral("referencia"), QStringLiteral("CodUsur=4")),
            primeiro == QStringLiteral("CADERNO A") ? QStringLiteral("CAD-05") : QStringLiteral("CAD-06"));
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 1);
}

TEST_F(ListaTest, NoCurrentProductIsRefusedAndEndsTheCallersLoop) {
  Digitar(ui().edtCodProd, QStringLiteral("NAOEXISTE"));
  ui().edtQt->setText(QStringLiteral("5"));
  int lancados = 0;
  const bool terminou = Guardar([&] {
    for (int i = 0; i < 3; ++i) {
      frm->InserirItens();
      ++lancados;
    }
  });
  EXPECT_FALSE(terminou);
  EXPECT_EQ(lancados, 0);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Não há produto selecionado"));
  EXPECT_EQ(mensagens.caixas[0].titulo, QStringLiteral("Atenção"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Aviso);
  EXPECT_EQ(Linhas(QStringLiteral("1=1")), 0);
  EXPECT_EQ(ui().edtCodProd->text(), QStringLiteral("NAOEXISTE"));
  EXPECT_EQ(ui().edtQt->text(), QStringLiteral("5"));
}

TEST_F(ListaTest, DuplicateIsRefusedWithTheExistingRowSelected) {
  Lancar(kCaneta);
  Lancar(kLapis);
  Lancar(kCaderno);
  ASSERT_EQ(ColunaDaGrade(0).size(), 3);
  ui().qryLista->First();
  ASSERT_EQ(ui().DBGrid1->currentIndex().row(), 0);

  Confirmar(kLapis);
  ui().edtQt->setText(QStringLiteral("9"));
  QTest::keyClick(ui().edtQt, Qt::Key_Return);

  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Item já lançado"));
  EXPECT_EQ(mensagens.caixas[0].titulo, QStringLiteral("Atenção"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Aviso);
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("2"));
  EXPECT_EQ(ui().DBGrid1->model()->index(ui().DBGrid1->currentIndex().row(), 2).data().toString(),
            QStringLiteral("LAPIS PRETO"));
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 3);
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2")), QStringLiteral("1"));
  EXPECT_EQ(ui().edtCodProd->text(), kLapis) << "the entry keeps its texts";
  EXPECT_EQ(ui().edtQt->text(), QStringLiteral("9"));
}

TEST_F(ListaTest, AnotherUsersRowOfTheSameProductIsNoDuplicate) {
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (1, 'CAN-01', 9, 8, 1, 5)"));
  Lancar(kCaneta, QStringLiteral("2"));
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("CodUsur=4 and codprod=1")), QStringLiteral("2"));
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("CodUsur=5 and codprod=1")), QStringLiteral("8"));
  EXPECT_EQ(ColunaDaGrade(3), QStringList{QStringLiteral("2")}) << "other users' rows never show";
}

TEST_F(ListaTest, QuantityWithADecimalCommaIsRoundedUp) {
  Lancar(kCaneta, QStringLiteral("2,5"));
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("3"));
  Lancar(kLapis, QStringLiteral("nada"));
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2")), QStringLiteral("0"));
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, RejectedInsertShowsItsStatementAndGoesOn) {
  Sql(
      QStringLiteral("create trigger recusa_muitas before insert on etiquetas for each row "
                     "if NEW.quantidade > 1000 then signal sqlstate '45000' set message_text = 'recusada'; end if"));
  Lancar(kCaneta, QStringLiteral("5000"));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto,
            QStringLiteral("INSERT   INTO Etiquetas set  codprod=1,referencia='CAN-01',prunit=12.50,"
                           "quantidade=5000,QtEmbalagem=1,CodUsur=4\n"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Nenhum);
  EXPECT_EQ(Linhas(QStringLiteral("1=1")), 0);
  EXPECT_EQ(ui().edtCodProd->text(), QString()) << "emptied as after a success";
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("0,00"));
}

TEST_F(ListaTest, QuantityPanelStoresCancelsAndDrags) {
  DuploCliqueNaGrade();
  EXPECT_TRUE(ui().Panel1->isHidden()) << "an empty list opens nothing";

  Lancar(kCaneta, QStringLiteral("3"));
  Lancar(kLapis, QStringLiteral("4"));
  ui().qryLista->Locate(QStringLiteral("codprod"), 2);
  DuploCliqueNaGrade();
  ASSERT_TRUE(ui().Panel1->isVisible());
  // Centred on the grid, which leaves the window's last 22 pixels to the status line.
  EXPECT_EQ(ui().Panel1->pos(), QPoint(322, 365 / 2 - 109 / 2));
  EXPECT_EQ(ui().Edit4->text(), QStringLiteral("4"));
  EXPECT_EQ(ui().Label19->text(), QStringLiteral("LAPIS PRETO"));
  EXPECT_EQ(ui().Label21->text(), QStringLiteral("REFERENCIA: LAP-02"));
  EXPECT_FALSE(ui().DBGrid1->isEnabled());

  // Dragging by the title bar moves the panel with the mouse.
  QTest::mousePress(ui().Panel2, Qt::LeftButton, {}, QPoint(50, 10));
  QTest::mouseMove(ui().Panel2, QPoint(80, 30));
  // The title bar has followed the mouse: the button comes up over the same spot of it.
  QTest::mouseRelease(ui().Panel2, Qt::LeftButton, {}, QPoint(50, 10));
  EXPECT_EQ(ui().Panel1->pos(), QPoint(352, 365 / 2 - 109 / 2 + 20));

  // "X" closes without storing.
  ui().Edit4->setFocus();
  ui().Edit4->selectAll();
  QTest::keyClicks(ui().Edit4, QStringLiteral("9"));
  QTest::mouseClick(ui().AdvGlowButton4, Qt::LeftButton);
  EXPECT_TRUE(ui().Panel1->isHidden());
  EXPECT_TRUE(ui().DBGrid1->isEnabled());
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2")), QStringLiteral("4"));

  // Enter in the box stores for this user only.
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (2, 'LAP-02', 9, 8, 1, 5)"));
  ui().qryLista->Locate(QStringLiteral("codprod"), 2);
  DuploCliqueNaGrade();
  ui().Edit4->setFocus();
  ui().Edit4->selectAll();
  QTest::keyClicks(ui().Edit4, QStringLiteral("7"));
  QTest::keyClick(ui().Edit4, Qt::Key_Return);
  EXPECT_TRUE(ui().Panel1->isHidden());
  EXPECT_TRUE(ui().DBGrid1->isEnabled());
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2 and CodUsur=4")), QStringLiteral("7"));
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2 and CodUsur=5")), QStringLiteral("8"));
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("3"));
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, QuantityPanelTakesOnlyNumbers) {
  Lancar(kCaneta, QStringLiteral("5"));
  DuploCliqueNaGrade();
  for (const char* texto : {"", "5 where 1=1 --", "1,CodUsur=5"}) {
    ui().Edit4->setText(QString::fromUtf8(texto));
    QTest::mouseClick(ui().btnSalvar, Qt::LeftButton);
    ASSERT_EQ(mensagens.caixas.size(), 1u) << texto;
    EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("Quantidade inválida")));
    EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
    mensagens.caixas.clear();
    EXPECT_TRUE(ui().Panel1->isVisible()) << "the panel stays open";
    EXPECT_EQ(Campo(QStringLiteral("concat_ws('|', quantidade, CodUsur)"), QStringLiteral("codprod=1")),
              QStringLiteral("5|4"));
  }
  ui().Edit4->setText(QStringLiteral("2,5"));
  QTest::mouseClick(ui().btnSalvar, Qt::LeftButton);
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("3"));
  EXPECT_TRUE(ui().Panel1->isHidden());
}

TEST_F(ListaTest, RemovingByDeleteKeyAndByMenu) {
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (1, 'CAN-01', 9, 8, 1, 5)"));
  // With an empty list the delete reads code 0 and removes nothing.
  QTest::keyClick(ui().DBGrid1, Qt::Key_Delete);
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(Linhas(QStringLiteral("1=1")), 1);

  Lancar(kCaneta);
  Lancar(kLapis);
  ui().qryLista->Locate(QStringLiteral("codprod"), 1);
  QTest::keyClick(ui().DBGrid1, Qt::Key_Delete);
  EXPECT_EQ(ColunaDaGrade(2), QStringList{QStringLiteral("LAPIS PRETO")});
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=5 and codprod=1")), 1) << "only this user's row goes";
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 01"));

  ui().EXCLUIR1->trigger();
  EXPECT_EQ(ColunaDaGrade(2), QStringList());
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 0);
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 00"));
  EXPECT_TRUE(ui().DBGrid1->actions().contains(ui().EXCLUIR1));
  EXPECT_EQ(ui().DBGrid1->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, ClearingAsksFirst) {
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (1, 'CAN-01', 9, 8, 1, 5)"));
  Lancar(kCaneta);
  Lancar(kLapis);

  mensagens.respostas = {MsgResult::Nao};
  QTest::mouseClick(ui().AdvGlowButton2, Qt::LeftButton);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Deseja limpar a lista de ETIQUETAS?"));
  EXPECT_EQ(mensagens.caixas[0].titulo, QStringLiteral("Atenção"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Pergunta);
  EXPECT_EQ(mensagens.caixas[0].botoes, MsgButtons::SimNao);
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 2);

  mensagens.respostas = {MsgResult::Sim};
  QTest::mouseClick(ui().AdvGlowButton2, Qt::LeftButton);
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 0);
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=5")), 1);
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 00"));
  EXPECT_EQ(ColunaDaGrade(0), QStringList());
}

TEST_F(ListaTest, TitleClicksSortLocallyAscendingDescendingAscending) {
  Lancar(kLapis, QStringLiteral("1"));
  Lancar(kCaneta, QStringLiteral("3"));
  Lancar(kCaderno, QStringLiteral("2"));
  EXPECT_EQ(ColunaDaGrade(3), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}))
      << "until the first click, the order of the statement";

  // A row written behind the grid's back shows only with a statement; sorting sends none.
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (4, 'AAA', 1, 9, 1, 4)"));

  ui().qryLista->Locate(QStringLiteral("codprod"), 2);
  CliqueNoTitulo(3);
  EXPECT_EQ(ColunaDaGrade(3), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
  EXPECT_EQ(ui().DBGrid1->currentIndex().row(), 0) << "back to the first row";
  CliqueNoTitulo(3);
  EXPECT_EQ(ColunaDaGrade(3), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
  CliqueNoTitulo(3);
  EXPECT_EQ(ColunaDaGrade(3), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
  EXPECT_EQ(ui().qryLista->IndexFieldNames(), QStringLiteral("QT ASC"));

  CliqueNoTitulo(2);
  EXPECT_EQ(ui().qryLista->IndexFieldNames(), QStringLiteral("descricao ASC")) << "another column starts ascending";
  CliqueNoTitulo(2);
  EXPECT_EQ(ColunaDaGrade(2).first(), QStringLiteral("LAPIS PRETO"));
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 03"));
}

TEST_F(ListaTest, GridColumns) {
  Sql(QStringLiteral("update cadprod set punit=1234.5 where codprod=1"));
  Lancar(kCaneta);
  const auto* modelo = ui().DBGrid1->model();
  const QStringList titulos{QStringLiteral("REFERENCIA"), QStringLiteral("BARRAS"), QStringLiteral("DESCRIÇÃO"),
                            QStringLiteral("QTDE"),       QStringLiteral("PREÇO"),  QStringLiteral("EMBALAGEM")};
  ASSERT_EQ(modelo->columnCount(), titulos.size());
  for (int coluna = 0; coluna < titulos.size(); ++coluna)
    EXPECT_EQ(modelo->headerData(coluna, Qt::Horizontal).toString(), titulos[coluna]);
  EXPECT_EQ(ui().DBGrid1->columnWidth(0), 100);
  EXPECT_EQ(ui().DBGrid1->columnWidth(2), 300);
  EXPECT_EQ(ui().DBGrid1->columnWidth(3), 50);
  EXPECT_EQ(ui().DBGrid1->columnWidth(4), 79);
  EXPECT_EQ(modelo->index(0, 4).data().toString(), QStringLiteral("1.234,50"));
  EXPECT_EQ(modelo->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 187));
  EXPECT_EQ(modelo->index(0, 5).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(ui().DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(ui().DBGrid1->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(ui().DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(ListaTest, PhotoFallsBackToTheLogoThenToNothing) {
  Confirmar(kCaneta);
  EXPECT_EQ(ui().Image1->pixmap().width(), 10);
  Confirmar(kLapis);
  EXPECT_EQ(ui().Image1->pixmap().width(), 20) << "no photo of its own: the logo";
  ASSERT_TRUE(QFile::remove(Fotos() + QStringLiteral("logo.jpg")));
  Confirmar(kCaneta);
  Confirmar(kLapis);
  EXPECT_TRUE(ui().Image1->pixmap().isNull());
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, UnknownCodeOpensTheProductSearchWhoseChoiceIsConfirmed) {
  Confirmar(kCaneta);
  Digitar(ui().edtCodProd, QStringLiteral("NAOEXISTE"));
  bool abriu = false;
  NaJanelaModal([&](QWidget* janela) {
    abriu = janela == frmProcProd;
    ASSERT_NE(frmProcProd, nullptr);
    frmProcProd->qryCont.Locate(QStringLiteral("codprod"), 2);
    frmProcProd->Escolher();
  });
  QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
  EXPECT_TRUE(abriu);
  EXPECT_EQ(frmProcProd, nullptr);
  EXPECT_EQ(ui().edtCodProd->text(), kLapis);
  EXPECT_EQ(ui().DBText1->text(), QStringLiteral("LAPIS PRETO"));
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("5,20"));
  // Confirming the handed-back code again keeps the chosen product.
  Sql(QStringLiteral("update cadprod set punit=6 where codprod=2"));
  QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("6,00"));
}

TEST_F(ListaTest, UnknownCustomerOpensTheCustomerSearch) {
  QTest::mouseClick(ui().CheckBox1, Qt::LeftButton);
  Digitar(ui().edtCodCli, QStringLiteral("99"));
  EXPECT_EQ(ui().DBText2->text(), QString());
  bool abriu = false;
  NaJanelaModal([&](QWidget* janela) {
    abriu = janela == frmCadCliente;
    ASSERT_NE(frmCadCliente, nullptr);
    // The search starts from the typed code, selected: typing replaces it.
    EXPECT_EQ(frmCadCliente->ui->Edit1->text(), QStringLiteral("99"));
    EXPECT_EQ(frmCadCliente->ui->Edit1->selectedText(), QStringLiteral("99"));
    EXPECT_EQ(frmCadCliente->focusWidget(), frmCadCliente->ui->Edit1);
    QTest::keyClicks(frmCadCliente->ui->Edit1, QStringLiteral("trinta"));
    EXPECT_EQ(frmCadCliente->ui->Edit1->text(), QStringLiteral("TRINTA"));
    EXPECT_EQ(frmCadCliente->ui->DBGrid1->model()->rowCount(), 1);
    frmCadCliente->qryLista.Locate(QStringLiteral("codcli"), 10);
    frmCadCliente->Escolher();
  });
  QTest::keyClick(ui().edtCodCli, Qt::Key_Return);
  EXPECT_TRUE(abriu);
  EXPECT_EQ(ui().edtCodCli->text(), QStringLiteral("10"));
  EXPECT_EQ(ui().DBText2->text(), QStringLiteral("CLIENTE TRINTA"));

  // A known customer needs no window.
  QTest::keyClick(ui().edtCodCli, Qt::Key_Return);
  EXPECT_EQ(frmCadCliente, nullptr);
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(ListaTest, QuotesAndStatementTextsInTheBoxesChangeNothing) {
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (1, 'CAN-01', 9, 8, 1, 5)"));

  // The code box: the texts are looked up as barcodes, nothing more.
  for (const QString& codigo : {QStringLiteral("' OR '1'='1"), QStringLiteral("7891000000011' OR ean13<>'"),
                                QStringLiteral("\\' OR 1=1 -- ")}) {
    ui().edtCodProd->setText(codigo);
    EXPECT_EQ(ui().DBText1->text(), QString()) << codigo.toStdString();
  }
  EXPECT_TRUE(mensagens.caixas.empty());

  // A reference with a quote and a backslash goes in as it is.
  Lancar(QStringLiteral("77"));
  EXPECT_EQ(Campo(QStringLiteral("referencia"), QStringLiteral("codprod=7")), QStringLiteral("O'BRI\\EN"));

  // The quantity box keeps its digits only.
  Lancar(kLapis, QStringLiteral("1,prunit=0,CodUsur=5"));
  EXPECT_EQ(Campo(QStringLiteral("concat_ws('|', prunit, quantidade, CodUsur)"), QStringLiteral("codprod=2")),
            QStringLiteral("5.2|105|4"));

  // The price box refuses a text that is not a price, before anything is written.
  Confirmar(kCaneta);
  ui().edtPr->setText(QStringLiteral("0,CodUsur=5"));
  QTest::keyClick(ui().edtQt, Qt::Key_Return);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("Preço inválido")));
  EXPECT_EQ(Linhas(QStringLiteral("codprod=1")), 1);
  mensagens.caixas.clear();

  // The customer box keeps its digits only.
  QTest::mouseClick(ui().CheckBox1, Qt::LeftButton);
  ui().edtCodCli->setText(QStringLiteral("1 or 1=1"));
  EXPECT_EQ(ui().DBText2->text(), QString());

  // A user code that is not a number writes nothing.
  CODUSUARIO = QStringLiteral("4 or 1=1");
  mensagens.respostas = {MsgResult::Sim};
  QTest::mouseClick(ui().AdvGlowButton2, Qt::LeftButton);
  EXPECT_EQ(Linhas(QStringLiteral("1=1")), 3);
  EXPECT_EQ(mensagens.caixas.back().icone, MsgIcon::Erro);
}

// The counter, scanner in hand: right after login the scans go in one row
// each, with no key between them; extra Enters add nothing.
TEST_F(ListaTest, ScansRightAfterLoginAddOneRowEachAndExtraEntersDoNothing) {
  ui().btnLogoff->setFocus();
  frm->Entrar(UsuarioEncontrado{QStringLiteral("4"), QStringLiteral("ANA"), QStringLiteral("S")});
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_EQ(ui().edtCodProd->text(), QString());
  EXPECT_EQ(ui().edtQt->text(), QStringLiteral("1"));

  for (const QString& codigo : {kCaneta, kLapis, QStringLiteral("0000000000048")}) {
    Escanear(codigo);
    EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd) << codigo.toStdString();
    EXPECT_EQ(ui().edtCodProd->text(), QString());
  }
  // A scanner that sends two Enters, a clerk who presses three.
  Escanear(kCaderno);
  Enter();
  Enter();
  EXPECT_EQ(Campo(QStringLiteral("group_concat(concat(codprod, ':', quantidade, ':', prunit) order by codprod)"),
                  QStringLiteral("CodUsur=4")),
            QStringLiteral("1:1:12.5,2:1:5.2,%1,8:1:4")
                .arg(Campo(QStringLiteral("concat(codprod, ':1:', prunit)"), QStringLiteral("codprod in (5, 6)"))));
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 04"));
  EXPECT_TRUE(mensagens.caixas.empty());
  // The grid stands on the row just scanned.
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("ean13")), kCaderno);

  // The quantity box counts for the scans too.
  ui().edtQt->setText(QStringLiteral("3"));
  Sql(QStringLiteral("delete from etiquetas where codprod=1"));
  ui().edtCodProd->setFocus();
  Escanear(kCaneta);
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("3"));

  // After LOGOFF and a new login the focus is back in an empty code box.
  ui().btnLogoff->setFocus();
  ui().edtCodProd->setText(QStringLiteral("123"));
  frm->Entrar(UsuarioEncontrado{QStringLiteral("4"), QStringLiteral("ANA"), QStringLiteral("S")});
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_EQ(ui().edtCodProd->text(), QString());
}

// A code typed by hand and Enter leave the focus in QTDE. A scan landing there
// is a new code, not a quantity: the typed code goes in first with the
// quantity QTDE held, as Enter would have put it, then the scanned one.
TEST_F(ListaTest, AScanLandingInTheQuantityGoesInAfterTheTypedCode) {
  const auto lista = [this] {
    return Campo(QStringLiteral("group_concat(concat(codprod, ':', quantidade, ':', prunit) order by codprod)"),
                 QStringLiteral("CodUsur=4"));
  };
  ui().edtQt->setText(QStringLiteral("1"));
  Confirmar(kCaneta);
  ASSERT_EQ(QApplication::focusWidget(), ui().edtQt);
  QTest::keyClicks(ui().edtQt, QStringLiteral("3"));
  Ler(kLapis);
  EXPECT_EQ(lista(), QStringLiteral("1:3:12.5,2:1:5.2")) << "the typed quantity was the typed row's";
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_EQ(ui().edtCodProd->text(), QString());
  EXPECT_EQ(ui().edtQt->text(), QStringLiteral("1")) << "the scans' quantity, not the scanned digits";

  // Nothing typed in QTDE: the quantity it showed. The scan is the scanned
  // form of a short code.
  Confirmar(QStringLiteral("48"));
  Ler(QStringLiteral("0000000000077"));
  EXPECT_EQ(lista(), QStringLiteral("1:3:12.5,2:1:5.2,7:1:2,8:1:4"));

  // The typed code is listed already: the scan still goes in.
  Confirmar(kCaneta);
  Ler(kCaderno);
  EXPECT_EQ(Linhas(QStringLiteral("codprod=1")), 1);
  EXPECT_EQ(Linhas(QStringLiteral("codprod in (5, 6)")), 1);
  EXPECT_TRUE(mensagens.caixas.empty());

  // An unknown scan: the typed code goes in, the scan waits in "NÃO ENCONTRADOS".
  Confirmar(QStringLiteral("0012345678905"));
  EXPECT_EQ(LerDesconhecido(QStringLiteral("7899999999991")), QStringLiteral("7899999999991"));
  EXPECT_EQ(Linhas(QStringLiteral("codprod=10 and quantidade=1")), 1);
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));

  // A quantity typed by hand, however long, is a quantity. One that cannot
  // go in keeps the typed code waiting: the box says why, the status line
  // that the scan was not taken.
  Sql(QStringLiteral("delete from etiquetas where codprod=2"));
  Confirmar(kLapis);
  Digitar(ui().edtQt, QStringLiteral("100000"));
  Ler(kCaneta);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("Quantidade grande demais: \"100000\"")));
  EXPECT_EQ(ui().lblAviso->text(),
            QStringLiteral("Leitura %1 não lançada: corrija a quantidade e leia o código de novo").arg(kCaneta));
  EXPECT_EQ(QApplication::focusWidget(), ui().edtQt);
  EXPECT_EQ(ui().edtQt->selectedText(), QStringLiteral("100000"));
  EXPECT_EQ(ui().edtCodProd->text(), kLapis);
  EXPECT_EQ(Linhas(QStringLiteral("codprod=2")), 0);
  Digitar(ui().edtQt, QStringLiteral("2"));
  Enter();
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2")), QStringLiteral("2"));
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
}

// Enter on a row opens the quantity panel with the focus in its box. A scan
// landing there is no quantity: the panel closes as Escape closes it, storing
// nothing, and the scan goes the way of a scan in CÓDIGO.
TEST_F(ListaTest, AScanLandingInTheQuantityPanelClosesItUnsavedAndGoesInAsAScan) {
  Lancar(kCaneta, QStringLiteral("3"));
  ui().edtQt->setText(QStringLiteral("1"));
  const auto abrirPainel = [this] {
    ui().qryLista->Locate(QStringLiteral("codprod"), 1);
    ui().DBGrid1->setFocus();
    Enter();
    ASSERT_TRUE(ui().Panel1->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), ui().Edit4);
  };
  abrirPainel();
  Ler(kLapis);
  EXPECT_TRUE(ui().Panel1->isHidden());
  EXPECT_TRUE(ui().DBGrid1->isEnabled());
  EXPECT_EQ(ui().Edit4->text(), QStringLiteral("3")) << "the box gets back the row's quantity";
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("3"));
  EXPECT_EQ(Campo(QStringLiteral("concat(quantidade, ':', prunit)"), QStringLiteral("codprod=2")),
            QStringLiteral("1:5.2"));
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_EQ(ui().edtCodProd->text(), QString());

  // A quantity half typed by hand before the scan is not stored either.
  abrirPainel();
  QTest::keyClicks(ui().Edit4, QStringLiteral("9"));
  Ler(QStringLiteral("0000000000048"));
  EXPECT_TRUE(ui().Panel1->isHidden());
  EXPECT_EQ(ui().Edit4->text(), QStringLiteral("9"));
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("3"));
  EXPECT_EQ(Linhas(QStringLiteral("codprod=8 and quantidade=1")), 1);

  // An unknown scan waits in "NÃO ENCONTRADOS".
  abrirPainel();
  EXPECT_EQ(LerDesconhecido(QStringLiteral("7899999999991")), QStringLiteral("7899999999991"));
  EXPECT_TRUE(ui().Panel1->isHidden());
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 3);

  // A quantity typed by hand, however long, is still stored by Enter.
  abrirPainel();
  Digitar(ui().Edit4, QStringLiteral("120000"));
  ui().Edit4->setText(QStringLiteral("12"));
  Enter();
  EXPECT_TRUE(ui().Panel1->isHidden());
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=1")), QStringLiteral("12"));
  EXPECT_TRUE(mensagens.caixas.empty());
}

// With USAR MARKUP ticked the customer code box has the focus after the clerk
// typed a customer. A scan landing there is no customer: the box gets its
// customer back (and the prices its mark-up), no customer search opens, and
// the scan goes in as a scan in CÓDIGO.
TEST_F(ListaTest, AScanLandingInTheCustomerCodeKeepsTheCustomerAndGoesInAsAScan) {
  QTest::mouseClick(ui().CheckBox1, Qt::LeftButton);
  Digitar(ui().edtCodCli, QStringLiteral("10"));
  ASSERT_EQ(QApplication::focusWidget(), ui().edtCodCli);
  // A search that opens all the same is counted and closed, so the test ends.
  int procuras = 0;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&procuras] {
    if (QWidget* janela = QApplication::activeModalWidget()) {
      ++procuras;
      janela->close();
    }
  });
  vigia.start(50);
  // After the typed code, and over it selected (as Tab leaves it).
  for (const bool selecionado : {false, true}) {
    Sql(QStringLiteral("delete from etiquetas"));
    if (selecionado) ui().edtCodCli->selectAll();
    Ler(kLapis);
    EXPECT_EQ(procuras, 0) << "no search opens";
    EXPECT_EQ(ui().edtCodCli->text(), QStringLiteral("10")) << selecionado;
    EXPECT_EQ(ui().DBText2->text(), QStringLiteral("CLIENTE TRINTA"));
    EXPECT_EQ(Campo(QStringLiteral("concat(quantidade, ':', prunit)"), QStringLiteral("codprod=2")),
              QStringLiteral("1:6.76"))
        << "the customer's mark-up";
    EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
    EXPECT_EQ(ui().edtCodProd->text(), QString());
    ui().edtCodCli->setFocus(Qt::TabFocusReason);
  }
  // A customer typed by hand still goes on to the next box.
  Digitar(ui().edtCodCli, QStringLiteral("11"));
  Enter();
  EXPECT_EQ(ui().DBText2->text(), QStringLiteral("CLIENTE ZERO"));
  EXPECT_NE(QApplication::focusWidget(), ui().edtCodCli);
  EXPECT_EQ(frmCadCliente, nullptr);
  EXPECT_TRUE(mensagens.caixas.empty());
}

// An unknown customer code opens the customer search. A scan landing in its
// box is no customer's name: the search closes as Escape closes it, the
// customer code stays as typed, and the scan goes in as a scan in CÓDIGO.
TEST_F(ListaTest, AScanLandingInTheCustomerSearchClosesItAndGoesInAsAScan) {
  QTest::mouseClick(ui().CheckBox1, Qt::LeftButton);
  Digitar(ui().edtCodCli, QStringLiteral("99"));
  bool abriu = false;
  NaJanelaModal([&](QWidget* janela) {
    abriu = janela == frmCadCliente && QTest::qWaitForWindowActive(janela);
    if (abriu) {
      EXPECT_EQ(frmCadCliente->focusWidget(), frmCadCliente->ui->Edit1);
      Ler(QStringLiteral("0000000000048"), frmCadCliente->ui->Edit1);
      EXPECT_TRUE(janela->isHidden());
      EXPECT_EQ(frmCadCliente->ui->Edit1->text(), QStringLiteral("99")) << "the box gets back what it held";
    }
    janela->close();
  });
  Enter();
  EXPECT_TRUE(abriu);
  EXPECT_EQ(frmCadCliente, nullptr);
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  EXPECT_EQ(ui().edtCodCli->text(), QStringLiteral("99"));
  EXPECT_EQ(Campo(QStringLiteral("concat(quantidade, ':', prunit)"), QStringLiteral("codprod=8")),
            QStringLiteral("1:4"));
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_EQ(ui().edtCodProd->text(), QString());

  // A name typed by hand in the search still searches, and its Enter chooses
  // the first customer found.
  NaJanelaModal([&](QWidget* janela) {
    if (frmCadCliente && QTest::qWaitForWindowActive(janela)) {
      Digitar(frmCadCliente->ui->Edit1, QStringLiteral("TRINTA"));
      EXPECT_EQ(frmCadCliente->ui->DBGrid1->model()->rowCount(), 1);
      QTest::keyClick(frmCadCliente->ui->Edit1, Qt::Key_Return);
    }
    if (frmCadCliente) QTest::keyClick(janela, Qt::Key_Escape);
  });
  ui().edtCodCli->setFocus();
  Enter();
  EXPECT_EQ(frmCadCliente, nullptr);
  EXPECT_EQ(ui().edtCodCli->text(), QStringLiteral("10"));
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 1);
  EXPECT_TRUE(mensagens.caixas.empty());
}

// An unknown scan takes no keyboard: it waits in "NÃO ENCONTRADOS" and the
// scans after it go in. The clerk resolves it later: Enter on it opens the
// product search with the code in its box.
TEST_F(ListaTest, AnUnknownScanWaitsAsideAndTheScansAfterItGoIn) {
  ui().edtCodProd->setFocus();
  EXPECT_EQ(LerDesconhecido(QStringLiteral("7899999999991")), QStringLiteral("7899999999991"));
  EXPECT_EQ(ui().lblAviso->text(), QStringLiteral("Código 7899999999991 não encontrado: ficou em NÃO ENCONTRADOS "
                                                  "[F6] para procurar depois"));
  Ler(kCaneta);
  Ler(kLapis);
  EXPECT_EQ(Linhas(QStringLiteral("codprod in (1, 2) and quantidade=1")), 2);
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_EQ(frm->NaoEncontrados(), QStringList{QStringLiteral("7899999999991")});
  EXPECT_TRUE(mensagens.caixas.empty());

  QString naCaixa;
  NaJanelaModal([&](QWidget* janela) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
    naCaixa = frmProcProd->ui->Edit1->text();
    EXPECT_EQ(frmProcProd->focusWidget(), frmProcProd->ui->Edit1);
    QTest::keyClick(frmProcProd->ui->Edit1, Qt::Key_Escape);
  });
  QTest::keyClick(frm.get(), Qt::Key_F6);
  auto* lista = frm->findChild<QListWidget*>(QStringLiteral("lstNaoEncontrados"));
  ASSERT_EQ(QApplication::focusWidget(), lista);
  QTest::keyClick(lista, Qt::Key_Return);
  EXPECT_EQ(naCaixa, QStringLiteral("7899999999991"));
  EXPECT_EQ(frmProcProd, nullptr);
  EXPECT_TRUE(frm->NaoEncontrados().isEmpty());
  EXPECT_FALSE(frm->findChild<QWidget*>(QStringLiteral("painelNaoEncontrados"))->isVisible());
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  // Delete drops a code that needs no label.
  LerDesconhecido(QStringLiteral("7899999999992"));
  QTest::keyClick(frm.get(), Qt::Key_F6);
  QTest::keyClick(lista, Qt::Key_Delete);
  EXPECT_TRUE(frm->NaoEncontrados().isEmpty());
}

// Whatever control or window has the keyboard, a scan goes into the list as
// if CÓDIGO had had it, in order, and presses no button; Enter typed by hand
// there keeps its meaning.
TEST_F(ListaTest, DISABLED_ScansLandingAnywhereGoInAndPressNoButton) {
  // The list, a button, the layout box of the main window.
  Lancar(kCaderno);
  for (QWidget* controle : {static_cast<QWidget*>(ui().DBGrid1), static_cast<QWidget*>(ui().AdvGlowButton2),
                            static_cast<QWidget*>(ui().ComboBox1)}) {
    SCOPED_TRACE(controle->objectName().toStdString());
    Sql(QStringLiteral("delete from etiquetas where codprod in (1, 2)"));
    controle->setFocus();
    Ler(kCaneta);
    Ler(kLapis);
    EXPECT_EQ(Linhas(QStringLiteral("codprod in (1, 2) and CodUsur=4")), 2);
    EXPECT_EQ(ui().lblAviso->text(), QStringLiteral("Leitura %1 lançada na lista").arg(kLapis));
    EXPECT_TRUE(ui().Panel1->isHidden()) << "Enter on the list opens no panel";
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 0);
  }
  EXPECT_TRUE(mensagens.caixas.empty()) << "LIMPAR LISTA was not pressed";

  // A search window opened by a code typed by hand: the scans wait for it to
  // close, its box keeps the clerk's text, and SAIR is not pressed.
  Sql(QStringLiteral("delete from etiquetas where codprod in (1, 2)"));
  Digitar(ui().edtCodProd, QStringLiteral("XYZ"));
  bool aberta = false;
  NaJanelaModal([&](QWidget* janela) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
    QCoreApplication::processEvents();  // what the window's showing posted
    QLineEdit* caixa = frmProcProd->ui->Edit1;
    const QString antes = caixa->text();
    Ler(kCaneta, caixa);
    frmProcProd->ui->btnSair->setFocus();
    Ler(kLapis, frmProcProd->ui->btnSair);
    aberta = janela->isVisible();
    EXPECT_EQ(caixa->text(), antes);
    EXPECT_EQ(Linhas(QStringLiteral("codprod in (1, 2)")), 0) << "not while the search holds the keyboard";
    EXPECT_EQ(ui().lblAviso->text(),
              QStringLiteral("2 leituras guardadas: entram na lista quando a janela aberta fechar"));
    janela->close();
  });
  QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
  EXPECT_TRUE(aberta);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Linhas(QStringLiteral("codprod in (1, 2)")) == 2; }, 5000));
  EXPECT_EQ(ui().lblAviso->text(), QStringLiteral("Leitura %1 lançada na lista").arg(kLapis));
}

// A quantity typed for a row is that row's: the next scan takes the quantity
// the scans had, 1 unless the clerk set another in QTDE before.
TEST_F(ListaTest, ATypedQuantityBelongsToItsRow) {
  ui().edtQt->setText(QStringLiteral("1"));
  Lancar(kCaneta, QStringLiteral("3"));
  EXPECT_EQ(ui().edtQt->text(), QStringLiteral("1"));
  Ler(kLapis);
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2")), QStringLiteral("1"));

  // A quantity for the scans, set in QTDE, stays there and applies to them.
  Digitar(ui().edtQt, QStringLiteral("5"));
  ui().edtCodProd->setFocus();
  Ler(QStringLiteral("0000000000048"));
  Lancar(QStringLiteral("77"), QStringLiteral("2"));
  EXPECT_EQ(ui().edtQt->text(), QStringLiteral("5"));
  Ler(kCaderno);
  EXPECT_EQ(Campo(QStringLiteral("group_concat(concat(codprod, ':', quantidade) order by codprod)"),
                  QStringLiteral("codprod>2")),
            QStringLiteral("5:5,7:2,8:5"));
}

TEST_F(ListaTest, TheSearchGridChoosesWithEnterFromTheKeyboardAlone) {
  Digitar(ui().edtCodProd, QStringLiteral("LAPIS"));
  bool escolheu = false;
  NaJanelaModal([&](QWidget* janela) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmProcProd->Procurando(); }, 30000));
    EXPECT_EQ(frmProcProd->ui->Edit1->text(), QStringLiteral("LAPIS"));
    QTest::keyClick(frmProcProd->ui->Edit1, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), frmProcProd->ui->DBGrid1);
    QTest::keyClick(frmProcProd->ui->DBGrid1, Qt::Key_Return);
    escolheu = true;
    if (frmProcProd) frmProcProd->close();
  });
  Enter();
  ASSERT_TRUE(escolheu);
  EXPECT_EQ(frmProcProd, nullptr);
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  EXPECT_EQ(ui().DBText1->text(), QStringLiteral("LAPIS PRETO"));
  EXPECT_EQ(QApplication::focusWidget(), ui().edtQt);
  Enter();
  EXPECT_EQ(Linhas(QStringLiteral("codprod=2 and CodUsur=4")), 1);
}

TEST_F(ListaTest, TheKeyboardReachesTheGridTheQuantityPanelAndTheButtons) {
  Lancar(kCaneta, QStringLiteral("3"));
  Lancar(kLapis, QStringLiteral("4"));
  // Tab from the last button of the tab goes on to the grid, past the memo.
  ui().btnLogoff->setFocus();
  QTest::keyClick(ui().btnLogoff, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), ui().DBGrid1);
  EXPECT_TRUE(ui().Memo1->isReadOnly());

  // Enter on a row opens the quantity panel with the box ready to type over.
  ui().qryLista->Locate(QStringLiteral("codprod"), 2);
  QTest::keyClick(ui().DBGrid1, Qt::Key_Return);
  ASSERT_TRUE(ui().Panel1->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), ui().Edit4);
  QTest::keyClicks(ui().Edit4, QStringLiteral("9"));
  QTest::keyClick(ui().Edit4, Qt::Key_Return);
  EXPECT_TRUE(ui().Panel1->isHidden());
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2")), QStringLiteral("9"));
  EXPECT_EQ(QApplication::focusWidget(), ui().DBGrid1);
  // Escape closes it without storing.
  QTest::keyClick(ui().DBGrid1, Qt::Key_Return);
  QTest::keyClicks(ui().Edit4, QStringLiteral("5"));
  QTest::keyClick(ui().Edit4, Qt::Key_Escape);
  EXPECT_TRUE(ui().Panel1->isHidden());
  EXPECT_EQ(Campo(QStringLiteral("quantidade"), QStringLiteral("codprod=2")), QStringLiteral("9"));

  // The buttons and tabs show their keys.
  EXPECT_TRUE(ui().AdvGlowButton3->text().endsWith(QStringLiteral("[F9]")));
  EXPECT_TRUE(ui().btnVisualizar->text().endsWith(QStringLiteral("[F8]")));
  EXPECT_TRUE(ui().PageControl1->tabText(0).endsWith(QStringLiteral("[F2]")));
  EXPECT_TRUE(ui().PageControl1->tabText(1).endsWith(QStringLiteral("[F3]")));
  EXPECT_EQ(ui().EXCLUIR1->shortcut(), QKeySequence(Qt::Key_Delete));
  QTest::keyClick(frm.get(), Qt::Key_F2);
  EXPECT_EQ(ui().PageControl1->currentWidget(), ui().TabSheet1);
  QTest::keyClick(frm.get(), Qt::Key_F3);
  EXPECT_EQ(ui().PageControl1->currentWidget(), ui().TabSheet2);
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd) << "the entry tab starts in the code box";
  // F4 reaches the list, and from it goes back to CÓDIGO.
  QTest::keyClick(frm.get(), Qt::Key_F4);
  EXPECT_EQ(QApplication::focusWidget(), ui().DBGrid1);
  EXPECT_TRUE(ui().DBGrid1->currentIndex().isValid());
  QTest::keyClick(frm.get(), Qt::Key_F4);
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  EXPECT_TRUE(mensagens.caixas.empty());
}

// A slip: Delete keeps the selection on the neighbour, so a second Delete
// removes what the clerk sees; Ctrl+Z puts the rows back as they were.
TEST_F(ListaTest, DeleteKeepsTheNeighbourSelectedAndCtrlZRestoresTheRows) {
  Lancar(kCaneta, QStringLiteral("3"));
  Lancar(QStringLiteral("48"), QStringLiteral("5"));
  Lancar(kLapis, QStringLiteral("7"));
  ASSERT_EQ(ColunaDaGrade(2),
            (QStringList{QStringLiteral("CANETA AZUL"), QStringLiteral("GRAMPO"), QStringLiteral("LAPIS PRETO")}));
  ui().qryLista->Locate(QStringLiteral("codprod"), 8);
  ui().DBGrid1->setFocus();
  QTest::keyClick(ui().DBGrid1, Qt::Key_Delete);
  EXPECT_EQ(ColunaDaGrade(2), (QStringList{QStringLiteral("CANETA AZUL"), QStringLiteral("LAPIS PRETO")}));
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("2")) << "the next row";
  QTest::keyClick(ui().DBGrid1, Qt::Key_Delete);
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("1")) << "the previous, at the end";

  QTest::keyClick(ui().DBGrid1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("2"));
  // From the empty code box too.
  ui().edtCodProd->setFocus();
  QTest::keyClick(ui().edtCodProd, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Campo(QStringLiteral("group_concat(concat(codprod, ':', quantidade, ':', prunit) order by codprod)"),
                  QStringLiteral("CodUsur=4")),
            QStringLiteral("1:3:12.5,2:7:5.2,8:5:4"));
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 03"));
  QTest::keyClick(ui().DBGrid1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 3) << "nothing more to undo";

  // "LIMPAR LISTA" is undone the same way.
  mensagens.respostas = {MsgResult::Sim};
  QTest::mouseClick(ui().AdvGlowButton2, Qt::LeftButton);
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 0);
  QTest::keyClick(ui().DBGrid1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Linhas(QStringLiteral("CodUsur=4")), 3);
  EXPECT_EQ(mensagens.caixas.size(), 1u);
}

// The database stops in the middle: typing opens no box, the status line says
// so, Enter gives one clear message and keeps the code; the next Enter after
// the server is back works.
TEST_F(ListaTest, WithTheServerAwayTypingOpensNoBoxAndEnterGivesOneMessage) {
  Lancar(kCaneta);
  DesligarServidor();
  Digitar(ui().edtCodProd, kLapis);
  EXPECT_TRUE(mensagens.caixas.empty()) << "no box while typing";
  Enter();
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_TRUE(mensagens.caixas[0].texto.contains(QStringLiteral("não pôde ser refeita")))
      << mensagens.caixas[0].texto.toStdString();
  EXPECT_EQ(ui().edtCodProd->text(), kLapis) << "nothing typed is lost";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ui().lblConexao->text().isEmpty(); }, 2000));
  EXPECT_TRUE(ui().lblConexao->text().contains(QStringLiteral("fora do alcance")));
  QTest::keyClicks(ui().edtCodProd, QStringLiteral("12"));
  QTest::keyClick(ui().edtCodProd, Qt::Key_Backspace);
  QTest::keyClick(ui().edtCodProd, Qt::Key_Backspace);
  EXPECT_EQ(mensagens.caixas.size(), 1u);

  ReligarServidor();
  ui().edtCodProd->setFocus();
  Enter();
  EXPECT_EQ(QApplication::focusWidget(), ui().edtQt);
  Enter();
  EXPECT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(Linhas(QStringLiteral("codprod=2 and CodUsur=4")), 1) << "the code went in once the server was back";
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui().lblConexao->text().isEmpty(); }, 2000));

  // Scans while the server is away open no box: they wait for it, said on the
  // status line, and go in, in their order, once it answers again.
  DesligarServidor();
  ui().edtCodProd->setFocus();
  Ler(kCaderno);
  Ler(QStringLiteral("0000000000048"));
  EXPECT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(ui().lblAviso->text(), QStringLiteral("Servidor fora do alcance: 2 leitura(s) guardada(s), a última "
                                                  "0000000000048; entram na lista quando ele voltar"));
  EXPECT_EQ(QApplication::focusWidget(), ui().edtCodProd);
  ReligarServidor();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Linhas(QStringLiteral("codprod in (5, 6, 8) and CodUsur=4")) == 2; }, 10000));
  EXPECT_EQ(ui().lblAviso->text(), QStringLiteral("Leitura 0000000000048 lançada na lista"));
  EXPECT_EQ(mensagens.caixas.size(), 1u);
}

// A restart of the server under an idle window: the window takes its
// reservation back by itself, so a second login of the user is warned.
TEST_F(ListaTest, TheSameUserWarningHoldsAfterTheServerRestarts) {
  frm->Entrar(UsuarioEncontrado{QStringLiteral("4"), QStringLiteral("ANA"), QStringLiteral("S")});
  ASSERT_TRUE(mensagens.caixas.empty());
  DesligarServidor();
  ReligarServidor();
  QSqlDatabase outra = OpenConnection(QStringLiteral("outra_janela"));
  EXPECT_TRUE(EsperarReserva(outra, true, 15000));
  outra = {};
  CloseConnection(QStringLiteral("outra_janela"));
  EXPECT_TRUE(mensagens.caixas.empty()) << "an idle window says nothing";
}

// Another window (or computer) of the same user: warned at login, and this
// window reads the list again when it comes to the front and on a refusal.
TEST_F(ListaTest, TheSameUserTwiceIsWarnedAndTheListFollowsTheOtherWindow) {
  {
    QSqlDatabase outra = OpenConnection(QStringLiteral("outra_janela"));
    QSqlQuery reserva(outra);
    ASSERT_TRUE(reserva.exec(QStringLiteral("select get_lock('etiquetas_lista_usuario_4', 0)")));
    frm->Entrar(UsuarioEncontrado{QStringLiteral("4"), QStringLiteral("ANA"), QStringLiteral("S")});
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("O usuário ANA já está com a lista")));
    mensagens.caixas.clear();
    // A user alone is not warned.
    frm->Entrar(UsuarioEncontrado{QStringLiteral("5"), QStringLiteral("BETO"), QStringLiteral("S")});
    EXPECT_TRUE(mensagens.caixas.empty());
  }
  CloseConnection(QStringLiteral("outra_janela"));
  {
    // The server lets the lock go only once it has seen that connection close.
    QSqlDatabase vigia = OpenConnection(QStringLiteral("vigia"));
    ASSERT_TRUE(EsperarReserva(vigia, false, 5000));
  }
  CloseConnection(QStringLiteral("vigia"));
  frm->Entrar(UsuarioEncontrado{QStringLiteral("4"), QStringLiteral("ANA"), QStringLiteral("S")});
  EXPECT_TRUE(mensagens.caixas.empty()) << "the other window is gone";

  // The other window adds a row; this one shows it once it is back in front.
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (1, 'CAN-01', 12.5, 2, 1, 4)"));
  QWidget outraJanela;
  outraJanela.show();
  outraJanela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&outraJanela));
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  EXPECT_EQ(ColunaDaGrade(2), QStringList{QStringLiteral("CANETA AZUL")});

  // A row added elsewhere meanwhile: the refusal shows it, selected.
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (2, 'LAP-02', 5.2, 1, 1, 4)"));
  Lancar(kLapis);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Item já lançado"));
  EXPECT_EQ(ColunaDaGrade(2), (QStringList{QStringLiteral("CANETA AZUL"), QStringLiteral("LAPIS PRETO")}));
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("2"));
}

// Numbers and the toolkit's buttons in pt_BR whatever the machine's locale.
TEST_F(ListaTest, NumbersAndButtonsSpeakPortugueseWhateverTheSystemSays) {
  Sql(QStringLiteral("update cadprod set punit=6074.85 where codprod=1"));
  Lancar(kCaneta);
  EXPECT_EQ(ui().DBGrid1->model()->index(0, 4).data().toString(), QStringLiteral("6.074,85"));
  EXPECT_EQ(QLocale().toString(446.61), QStringLiteral("446,61"));
  EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR")) << "LANG=" << qgetenv("LANG").toStdString();
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").remove(u'&'), QStringLiteral("Sim"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No").remove(u'&'), QStringLiteral("Não"));
}

// Every caption fits its control at the window's font: nothing is cut.
TEST_F(ListaTest, NoCaptionIsCutShort) {
  frm->Entrar(UsuarioEncontrado{QStringLiteral("4"), QStringLiteral("ADMIN"), QStringLiteral("S")});
  for (const QAbstractButton* botao : frm->findChildren<QAbstractButton*>()) {
    if (botao->text().isEmpty() || botao->parentWidget() == nullptr || !botao->isVisibleTo(frm.get())) continue;
    EXPECT_LE(botao->sizeHint().width(), botao->width()) << botao->objectName().toStdString();
  }
  for (const QComboBox* caixa : {ui().ComboBox1, ui().cbModelo}) {
    for (int i = 0; i < caixa->count(); ++i)
      EXPECT_LE(caixa->fontMetrics().horizontalAdvance(caixa->itemText(i)) + 28, caixa->width())
          << caixa->itemText(i).toStdString();
  }
  for (const QLabel* rotulo : {ui().Label7, ui().Label8, ui().Label12, ui().Label3})
    EXPECT_LE(rotulo->fontMetrics().horizontalAdvance(rotulo->text()), rotulo->width())
        << rotulo->objectName().toStdString();
}

}  // namespace
}  // namespace etiquetas::test
