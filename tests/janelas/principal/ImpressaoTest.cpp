// "IMPRIMIR ETIQUETA" on the main window, pressed as a user would, printing to
// a file port typed into the port box, and to a TCP printer that stops reading.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "nucleo/MessageService.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ModeloEtiqueta.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/ListaQuery.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "tests/apoio/LeitorCodigos.h"

namespace etiquetas::test {
namespace {

// Runs the event loop until `condicao` holds; false when a minute passes first.
bool Esperar(const std::function<bool()>& condicao) {
  // The deadline is taken once, before the first check, so a condition that never holds ends the
  // wait after a minute instead of hanging the test run.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    // Each pass lets the window's timers, socket notifiers and posted events run for up to 20 ms,
    // since the conditions waited on change only through them.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A TCP printer that takes the first `limite` bytes of one connection and then
// stops reading until Retomar(); from then on it reads to the end.
class ImpressoraQueParaDeLer {
 public:
  // The listening socket is bound and its port read back before the reader thread starts, so
  // Porta() is valid as soon as construction returns.
  explicit ImpressoraQueParaDeLer(std::size_t limite) : limite_(limite) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int pequeno = 4096;  // a small window, so the sender fills up soon
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
    // Zero-initialised, so sin_port is 0 and bind lets the system choose a free loopback port,
    // which getsockname then reports.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    // If any of bind, listen or getsockname fails, the constructor throws before the reader thread
    // is started.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
      throw std::runtime_error("cannot listen on loopback");
    porta_ = ntohs(endereco.sin_port);
    // The thread captures this, so the object must outlive it; the destructor's join keeps that
    // true.
    leitor_ = std::thread([this] { Ler(); });
  }
  // Setting fim_ lets Pronto's 20 ms polling slices and Ler's loop end soon, and the join comes
  // before closing fd_ so the thread never polls a closed descriptor.
  ~ImpressoraQueParaDeLer() {
    fim_ = true;
    leitor_.join();
    ::close(fd_);
  }

  unsigned short Porta() const { return porta_; }
  // True once the reader holds at least limite_ bytes and has stopped reading; with limite_ 0 that
  // is as soon as the first bytes wait unread on the accepted connection.
  bool Parada() const { return parada_; }
  // Lifts the limit for good; the reader then reads until the sender closes.
  void Retomar() { retomar_ = true; }
  // Set only after the connection is closed and the last bytes appended, which is why Recebido()
  // may be read once this is true.
  bool Fechada() const { return fechada_; }
  // Only once Fechada().
  const std::string& Recebido() const { return recebido_; }

 private:
  // Waits in 20 ms slices so fim_ is seen between them; true when the descriptor is readable (a
  // pending connection, data or end of stream), false only once fim_ is set.
  bool Pronto(int fd) const {
    pollfd p{fd, POLLIN, 0};
    while (!fim_)
      if (::poll(&p, 1, 20) > 0) return true;
    return false;
  }
  // Accepts a single connection; a second client of the same printer is never served.
  void Ler() {
    // A test that ends without connecting leaves the reader here, returning without accepting.
    if (!Pronto(fd_)) return;
    const int conexao = ::accept(fd_, nullptr, nullptr);
    char buffer[4096];
    while (!fim_ && Pronto(conexao)) {
      // With reading stopped, the receive buffer shrunk to 4096 bytes fills and the sender's
      // writes stall; reads take up to 4096 bytes, so with limite_ 1,048,576 the total may pass
      // the limit by up to 4095 bytes before the stop.
      if (recebido_.size() >= limite_ && !retomar_) {
        parada_ = true;
        // Data is still waiting, so Pronto keeps returning true; the sleep keeps this loop from
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      const ssize_t n = ::read(conexao, buffer, sizeof buffer);
      // 0 is the sender's close and -1 a read error; either ends the connection.
      if (n <= 0) break;
      recebido_.append(buffer, std::size_t(n));
    }
    ::close(conexao);
    fechada_ = true;
  }

  std::size_t limite_;
  int fd_ = -1;
  unsigned short porta_ = 0;
  // Atomic because the test thread and the reader both touch them; recebido_ is not, hence the
  // rule on Recebido().
  std::atomic<bool> fim_{false}, parada_{false}, retomar_{false}, fechada_{false};
  std::string recebido_;
  std::thread leitor_;
};

// Builds the main window over a database seeded with two products, three labels for user 4 and a
// quantity price table for product 1, with print settings chosen in the window as a user would.
class ImpressaoJanelaTest : public DbTest {
 protected:
  ImpressaoJanelaTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // Points the CUPS client at a socket that does not exist, so no print server of the machine
    // running the tests is contacted.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    // The accented description checks the removal of accents; product 2 has no quantity prices,
    // which the price-table test expects a warning for.
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                       "(1, 'CAFÉ TORRADO', '7891234567895', 'CAF-1'), (2, 'SEM PRECO', '7890000000017', 'SP-2')"));
    // Quantities 2 and 1 make the three labels that the error messages and the sum checks count.
    Sql(
        QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) values "
                       "(1, 'CAF-1', 9.9, 2, 1, 4), (2, 'SP-2', 1.5, 1, 1, 4)"));
    // Product 1's two quantity prices are what Memo1 lists as 05 3,50 and 10 3,20 in the
    // price-table test.
    Sql(QStringLiteral("insert into PrecoQtde (codprod, qtde, preco) values (1, 5, 3.5), (1, 10, 3.2)"));

    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    // The window must raise no message box while it is built.
    ASSERT_TRUE(mensagens.caixas.empty());
    CODUSUARIO = QStringLiteral("4");
    // CODUSUARIO is set before the list opens, and its 4 matches the CodUsur of the seeded rows.
    AbrirLista(*ui().qryLista, CODUSUARIO);
    frm->show();

    ui().cbModelo->setCurrentIndex(1);  // etqPpla
    // A file in the temporary directory as the port, so Enviado() reads back exactly what the
    // driver wrote.
    ui().cbPorta->setEditText(Arquivo());
    ui().SpinEdit1->setValue(10);
    ui().eAvanco->setText(QStringLiteral("600"));
    ui().ComboBox1->setCurrentIndex(0);
    // Pre-filled so the first test can see printing empty it.
    ui().Memo1->setPlainText(QStringLiteral("do trabalho anterior"));
  }
  void TearDown() override {
    // The window and its queries go before the database fixture is torn down.
    frm.reset();
    DbTest::TearDown();
  }

  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
  QString Arquivo() const { return pasta.filePath(QStringLiteral("impressora.prn")); }
  // Empty when the file was never created, as when a job fails before opening the port.
  QByteArray Enviado() const {
    QFile f(Arquivo());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Presses the button and waits for the job to end.
  void Imprimir() const {
    QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton);
    // An expectation rather than an assertion, so a job that outlasts the minute still lets the
    // test check the message boxes.
    EXPECT_TRUE(Esperar([this] { return !frm->Imprimindo(); }));
  }
  void SelecionarLinha(int linha) const {
    auto* grade = ui().DBGrid1;
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(linha, 0)).center());
  }

  // The job's progress on the status line, while a job runs.
  QLabel* Progresso() const {
    // Null when the panel does not exist or is hidden, so callers may poll before, during and
    // after a job.
    auto* painel = frm->findChild<QWidget*>(QStringLiteral("painelImpressao"));
    return painel && painel->isVisible() ? painel->findChild<QLabel*>(QStringLiteral("lblImpressao")) : nullptr;
  }
  QPushButton* Cancelar() const { return frm->findChild<QPushButton*>(QStringLiteral("btnCancelarImpressao")); }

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
  // PPLA rows count up from the bottom of the 25 mm stock; labels 33.3 mm apart.
  EXPECT_TRUE(bytes.contains("\r121100002120015CAFE TORRADO\r"));
  // The positions 0015, 0348 and 0681 step by 333, the 33.3 mm pitch in tenths of a millimetre:
  // three labels side by side in one row.
  EXPECT_TRUE(bytes.contains("\r121100002120348CAFE TORRADO\r"));
  EXPECT_TRUE(bytes.contains("\r121100002120681SEM PRECO\r"));
  EXPECT_TRUE(bytes.contains("\rH10\r"));
  // One job end for the single row of three labels.
  EXPECT_EQ(bytes.count("\rE\r"), 1);
  EXPECT_TRUE(
      bytes.contains("\x02"
                     "f820\r"));
  EXPECT_TRUE(ui().Memo1->toPlainText().isEmpty());
  // The driver is released once the job is over.
  EXPECT_FALSE(frm->Driver().Ativo());
}

TEST_F(ImpressaoJanelaTest, ThePriceTableWarnsOfAProductWithoutPricesAndListsThePricesInMemo1) {
  ui().ComboBox1->setCurrentIndex(2);
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto,
            QStringLiteral("Nao encontrado\n\nPreços por quantidade de SEM PRECO (código 2)"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Nenhum);
  EXPECT_EQ(mensagens.caixas[0].botoes, MsgButtons::Ok);
  // Only product 1 has quantity prices; product 2 produced the warning box above.
  EXPECT_EQ(ui().Memo1->toPlainText(), QStringLiteral("05           3,50\n10           3,20"));
  const QByteArray bytes = Enviado();
  EXPECT_EQ(bytes.count("\rE\r"), 2);                              // two labels, each sent by itself
  EXPECT_TRUE(bytes.contains("\r131100002510180CAFE TORRADO\r"));  // PPLA's fonts print no accents
  EXPECT_TRUE(
      bytes.contains("\r121100001550450"
                     "10      3,20\r"));
}

// A design of the shop's, kept in the database, is offered after the built-in
// ones and prints on its own stock.
TEST_F(ImpressaoJanelaTest, AShopDesignIsListedAfterTheBuiltInOnesAndPrints) {
  ModeloEtiqueta modelo;
  modelo.nome = QStringLiteral("PRATELEIRA");
  modelo.estoque = {50, 30, 1, 0, 0, 0};
  modelo.elementos.push_back(ElementoTexto(QStringLiteral("Descrição"), CampoEtiqueta::Descricao, 2, 2, 46, 3));
  Sql(QStringLiteral("insert into etiquetas_modelos (nome, versao, modelo) values ('PRATELEIRA', 1, '%1')")
          .arg(QString::fromUtf8(ModeloParaJson(modelo))));
  frm->CarregarModelosDaLoja();
  // The shop design is appended after every built-in layout.
  ASSERT_EQ(ui().ComboBox1->count(), kModelosEmbutidos + 1);
  EXPECT_EQ(ui().ComboBox1->itemText(kModelosEmbutidos), QStringLiteral("PRATELEIRA"));
  EXPECT_EQ(ui().ComboBox1->currentIndex(), 0);  // the choice stays

  ui().ComboBox1->setCurrentIndex(kModelosEmbutidos);
  EXPECT_FALSE(ui().spnLarguraEtiqueta->isEnabled());  // the design has its own stock
  Imprimir();
  EXPECT_TRUE(mensagens.caixas.empty());
  const QByteArray bytes = Enviado();
  // One across: three labels, each a row of its own; 30 mm high, PPLA font 3 (3.4 mm) 2 mm down.
  EXPECT_EQ(bytes.count("\x02L\r"), 3);
  EXPECT_EQ(bytes.count("\rE\r"), 3);
  EXPECT_TRUE(bytes.contains("\r131100002460020CAFE TORRADO\r"));
  EXPECT_TRUE(bytes.contains("\r131100002460020SEM PRECO\r"));
}

TEST_F(ImpressaoJanelaTest, AFailureShowsTheErrorBoxAndTheNextPressWorks) {
  ui().cbModelo->setCurrentIndex(0);  // etqNenhuma
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto,
            QStringLiteral("Metodo: ComandoImprimirTexto não implementada em: Não Definida"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  // A failed job removes no row and changes no quantity.
  EXPECT_EQ(ui().qryLista->RecordCount(), 2);
  EXPECT_EQ(Value(QStringLiteral("select sum(quantidade) from etiquetas")).toInt(), 3);

  ui().eAvanco->setText(QStringLiteral("seiscentos"));
  // The advance box is read only when the job starts, so the bad text is refused on this press.
  ui().cbModelo->setCurrentIndex(3);  // etqZPLII
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 2u);
  EXPECT_EQ(mensagens.caixas[1].texto, QStringLiteral("'seiscentos' não é um valor inteiro válido"));

  ui().eAvanco->setText(QStringLiteral("600"));
  Imprimir();
  // No new box: after two failures the third press prints.
  EXPECT_EQ(mensagens.caixas.size(), 2u);
  EXPECT_TRUE(Enviado().startsWith("^XA"));
  EXPECT_EQ(frm->Driver().ModeloStr(), "ZPLII");
}

TEST_F(ImpressaoJanelaTest, APrinterThatCannotBeReachedShowsTheDriversMessageAndWhatToCheck) {
  // The subdirectory does not exist, so opening the port fails with ENOENT.
  const QString semPasta = pasta.filePath(QStringLiteral("desligada/impressora.prn"));
  ui().cbPorta->setEditText(semPasta);
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto,
            QStringLiteral("ENOENT: %1 (%2)\nNenhuma das 3 etiquetas chegou à impressora.\n\nVerifique a porta "
                           "escolhida e se a impressora está ligada e conectada.")
                .arg(QString::fromUtf8(std::strerror(ENOENT)), semPasta));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  // The failed job removed none of the three labels.
  EXPECT_EQ(Value(QStringLiteral("select sum(quantidade) from etiquetas")).toInt(), 3);
}

TEST_F(ImpressaoJanelaTest, TheGridKeepsTheRowTheUserSelected) {
  SelecionarLinha(1);
  ASSERT_EQ(ui().DBGrid1->currentIndex().row(), 1);
  for (int layout : {0, 2, 1}) {  // printed, printed, refused
    SCOPED_TRACE(layout);
    ui().ComboBox1->setCurrentIndex(layout);
    Imprimir();
    EXPECT_EQ(ui().DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(ui().qryLista->FieldByName(QStringLiteral("codprod")).toInt(), 2);
  }
}

TEST_F(ImpressaoJanelaTest, APrinterThatStopsReadingStopsTheJobAfterItsTimeOut) {
  // 299,999 labels of product 1 plus 1 of product 2 make 300,000, a job meant to outlast the
  // 1,048,576 bytes the printer takes, so the sender stalls until its time-out.
  Sql(QStringLiteral("update etiquetas set quantidade=299999 where codprod=1"));
  ImpressoraQueParaDeLer impressora(1 << 20);
  const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta());
  ui().cbPorta->setEditText(porta);

  // Clicked here rather than through Imprimir() so the wait below is an assertion: the time-out
  // must end the job within a minute.
  QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton);
  ASSERT_TRUE(Esperar([&] { return !frm->Imprimindo(); }));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  const CaixaMensagem& caixa = mensagens.caixas[0];
  EXPECT_EQ(caixa.icone, MsgIcon::Erro);
  // The message names the port exactly as typed in the port box.
  EXPECT_TRUE(caixa.texto.startsWith(QStringLiteral("Tempo esgotado enviando para a porta ") + porta))
      << caixa.texto.toStdString();
  EXPECT_TRUE(caixa.texto.endsWith(QStringLiteral("\n\nVerifique se a impressora está ligada e conectada.")))
      << caixa.texto.toStdString();
  EXPECT_TRUE(ui().AdvGlowButton3->isEnabled());
  EXPECT_FALSE(frm->Driver().Ativo());
}

// 29,999 plus 1 is the 30.000 the progress text shows, with pt_BR digit grouping.
TEST_F(ImpressaoJanelaTest, APrinterThatTakesNothingShowsTheSendingHasBegun) {
  Sql(QStringLiteral("update etiquetas set quantidade=29999 where codprod=1"));
  // A limit of 0: the printer accepts the connection and reads nothing.
  ImpressoraQueParaDeLer impressora(0);
  ui().cbPorta->setEditText(QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta()));

  QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton);
  ASSERT_TRUE(Esperar([&] { return impressora.Parada(); }));
  // Before the printer's time-out ends the job and takes the progress away.
  QString texto;
  // texto keeps the last text seen, so a failure shows what the label said instead.
  EXPECT_TRUE(Esperar([&] {
    if (QLabel* progresso = Progresso()) texto = progresso->text();
    return texto == QStringLiteral("Enviando etiquetas à impressora: 0 de 30.000 enviadas.");
  })) << texto.toStdString();
  // Cancel is pressed only while the panel shows; otherwise the time-out already ended the job.
  if (Progresso()) QTest::mouseClick(Cancelar(), Qt::LeftButton);
  ASSERT_TRUE(Esperar([&] { return !frm->Imprimindo(); }));
}

TEST_F(ImpressaoJanelaTest, WhileAStalledPrinterIsFedTheWindowWorksAndCancelStopsAtOnce) {
  constexpr int kEtiquetas = 300'000;
  Sql(QStringLiteral("update etiquetas set quantidade=%1 where codprod=1").arg(kEtiquetas - 1));
  ImpressoraQueParaDeLer impressora(1 << 20);
  ui().cbPorta->setEditText(QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta()));

  QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton);
  // The click returns with the job still running, so the window is tested while it sends.
  ASSERT_TRUE(frm->Imprimindo());
  // The printer has stopped reading; the window still runs its events and shows the progress.
  ASSERT_TRUE(Esperar([&] { return impressora.Parada(); }));
  QPointer<QLabel> progresso;
  ASSERT_TRUE(Esperar([&] {
    progresso = Progresso();
    return progresso && progresso->text().startsWith(QStringLiteral("Enviando"));
  }));
  EXPECT_TRUE(progresso->text().startsWith(QStringLiteral("Enviando etiquetas à impressora: ")));
  EXPECT_TRUE(progresso->text().endsWith(QStringLiteral(" de 300.000 enviadas.")));
  // The settings the job read stay locked; the list and the entry do not.
  for (QWidget* travado : {static_cast<QWidget*>(ui().cbModelo), static_cast<QWidget*>(ui().cbPorta),
                           static_cast<QWidget*>(ui().eAvanco), static_cast<QWidget*>(ui().AdvGlowButton3)})
    EXPECT_FALSE(travado->isEnabled()) << travado->objectName().toStdString();
  for (QWidget* livre : {static_cast<QWidget*>(ui().edtCodProd), static_cast<QWidget*>(ui().DBGrid1),
                         static_cast<QWidget*>(ui().ComboBox1)})
    EXPECT_TRUE(livre->isEnabled()) << livre->objectName().toStdString();
  EXPECT_EQ(Cancelar()->focusPolicy(), Qt::NoFocus) << "no Enter presses it";
  // Switching tabs works while a job runs.
  ui().PageControl1->setCurrentIndex(0);
  EXPECT_TRUE(ui().TabSheet1->isVisible());

  QTest::mouseClick(Cancelar(), Qt::LeftButton);
  // Cancel comes first; resuming then lets the printer drain what was sent and see the close, so
  // Fechada() can become true.
  impressora.Retomar();
  ASSERT_TRUE(Esperar([&] { return !frm->Imprimindo(); }));
  ASSERT_TRUE(Esperar([&] { return impressora.Fechada(); }));

  // Whole rows, fewer than the job's labels, and the status line says how
  // many. Every label counted reached the printer; a printer still reading in
  // the instant the connection drops may take a few more, never fewer.
  EXPECT_TRUE(mensagens.caixas.empty());
  const QString texto = ui().lblAviso->text();
  ASSERT_TRUE(texto.startsWith(QStringLiteral("Impressão cancelada. Chegaram à impressora "))) << texto.toStdString();
  // Word 5 of "Impressão cancelada. Chegaram à impressora N …" is the count; removing the pt_BR
  // group dots turns "123.456" into 123456.
  const int entregues = texto.section(u' ', 5, 5).remove(u'.').toInt();
  EXPECT_EQ(texto,
            QStringLiteral("Impressão cancelada. Chegaram à impressora %1 de 300.000 etiquetas; %2 não chegaram. "
                           "As que estavam a caminho da impressora podem ter se perdido.")
                .arg(QLocale().toString(entregues), QLocale().toString(kEtiquetas - entregues)));
  EXPECT_GT(entregues, 0);
  EXPECT_LT(entregues, kEtiquetas);
  // 300,000 labels form 100,000 rows of three, and only whole rows are counted.
  EXPECT_EQ(entregues % 3, 0);
  // Each row ends with one end command, so the rows received are at least entregues / 3; the
  // printer may hold more than were counted, never fewer.
  EXPECT_GE(QByteArray::fromStdString(impressora.Recebido()).count("\rE\r"), entregues / 3);
  for (QWidget* livre : {static_cast<QWidget*>(ui().cbModelo), static_cast<QWidget*>(ui().AdvGlowButton3),
                         static_cast<QWidget*>(ui().DBGrid1)})
    EXPECT_TRUE(livre->isEnabled()) << livre->objectName().toStdString();
  // The QPointer became null when the label was deleted with the job's panel.
  EXPECT_FALSE(progresso);  // gone with the job
  EXPECT_EQ(frm->findChild<QWidget*>(QStringLiteral("painelImpressao")), nullptr);
  EXPECT_FALSE(frm->Driver().Ativo());
  EXPECT_EQ(frm->Driver().ListaCmd().Count(), 0);
}

// The clerk keeps scanning while a long job goes to a printer that reads
// slowly: the scans go into the list (not into this job), Enter presses no
// Cancel, and the job reaches the printer whole.
TEST_F(ImpressaoJanelaTest, ScansDuringAJobGoInAndTheJobReachesThePrinterWhole) {
  constexpr int kEtiquetas = 20'000;
  // 19,999 plus 1 is 20,000 labels; with the 64 KiB limit the job stalls long enough for the scans
  // below.
  Sql(QStringLiteral("update etiquetas set quantidade=%1 where codprod=1").arg(kEtiquetas - 1));
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
                     "(3, 'CANETA', '7891000000011', 'CAN-3', 2), (4, 'LAPIS', '7891000000028', 'LAP-4', 1)"));
  ImpressoraQueParaDeLer impressora(64 * 1024);
  ui().cbPorta->setEditText(QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta()));
  frm->activateWindow();
  // F9 reaches the window only once it is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));

  QTest::keyClick(frm.get(), Qt::Key_F9);
  ASSERT_TRUE(frm->Imprimindo());
  ASSERT_TRUE(Esperar([&] { return impressora.Parada(); }));
  LeitorCodigos leitor;
  leitor.Ler(QStringLiteral("7891000000011"));
  // The second scan arrives with the grid holding the focus, not the code box.
  ui().DBGrid1->setFocus();
  leitor.Ler(QStringLiteral("7891000000028"));
  EXPECT_TRUE(frm->Imprimindo()) << "no scan cancelled the job";
  // Both scans went into user 4's list while the job was running.
  EXPECT_EQ(Value(QStringLiteral("select count(*) from etiquetas where codprod in (3, 4) and CodUsur=4")).toInt(), 2);
  EXPECT_EQ(ui().lblAviso->text(), QStringLiteral("Leitura 7891000000028 lançada na lista"));

  impressora.Retomar();
  ASSERT_TRUE(Esperar([&] { return !frm->Imprimindo(); }));
  ASSERT_TRUE(Esperar([&] { return impressora.Fechada(); }));
  EXPECT_TRUE(mensagens.caixas.empty());
  const QByteArray recebido = QByteArray::fromStdString(impressora.Recebido());
  // 20,000 labels in rows of three are 6,666 full rows plus one with two labels: 6,667 rows, each
  // ending in one end command.
  EXPECT_EQ(recebido.count("\rE\r"), kEtiquetas / 3 + 1) << "every row of the job, and no more";
  EXPECT_FALSE(recebido.contains("CANETA")) << "rows added meanwhile are not in this job";
  EXPECT_EQ(ui().lblAviso->text(), QStringLiteral("Impressão concluída: 20.000 etiquetas enviadas."));
}

// Escape cancels; Enter in any box does not.
TEST_F(ImpressaoJanelaTest, EscapeCancelsTheJob) {
  Sql(QStringLiteral("update etiquetas set quantidade=%1 where codprod=1").arg(29'999));
  ImpressoraQueParaDeLer impressora(0);
  ui().cbPorta->setEditText(QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta()));
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton);
  ASSERT_TRUE(Esperar([&] { return impressora.Parada(); }));
  ui().edtCodProd->setFocus();
  // Enter in the code box during a job must not cancel it.
  QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
  EXPECT_TRUE(frm->Imprimindo());
  QTest::keyClick(ui().edtCodProd, Qt::Key_Escape);
  // Resuming lets the printer read to the end so the cancelled connection closes.
  impressora.Retomar();
  ASSERT_TRUE(Esperar([&] { return !frm->Imprimindo(); }));
  EXPECT_TRUE(ui().lblAviso->text().startsWith(QStringLiteral("Impressão cancelada. ")))
      << ui().lblAviso->text().toStdString();
}

TEST_F(ImpressaoJanelaTest, AnInvalidBarcodeIsNamedAndNothingIsSent) {
  // A barcode the window refuses; the check must run before the port is opened, since the file
  // must not exist afterwards.
  Sql(QStringLiteral("update cadprod set ean13='7891234567890' where codprod=1"));
  Imprimir();
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_TRUE(mensagens.caixas[0].texto.contains(QStringLiteral("CAFÉ TORRADO (código 1): \"7891234567890\"")));
  EXPECT_FALSE(QFile::exists(Arquivo()));
  EXPECT_TRUE(ui().AdvGlowButton3->isEnabled());
}

TEST_F(ImpressaoJanelaTest, ClosingDuringAJobAsksWhetherToCancelItOrKeepPrinting) {
  Sql(QStringLiteral("update etiquetas set quantidade=%1 where codprod=1").arg(299'999));
  ImpressoraQueParaDeLer impressora(1 << 20);
  ui().cbPorta->setEditText(QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta()));
  QTest::mouseClick(ui().AdvGlowButton3, Qt::LeftButton);
  ASSERT_TRUE(frm->Imprimindo());
  ASSERT_TRUE(Esperar([&] { return impressora.Parada(); }));

  // No: the job goes on and the window stays.
  mensagens.respostas = {MsgResult::Nao};
  // Answering No makes close() return false and keeps both the window and the job.
  EXPECT_FALSE(frm->close());
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].botoes, MsgButtons::SimNao);
  EXPECT_TRUE(mensagens.caixas[0].texto.startsWith(QStringLiteral("Há etiquetas sendo enviadas à impressora.")));
  EXPECT_TRUE(frm->isVisible());
  EXPECT_TRUE(frm->Imprimindo());

  // Yes: the job is cancelled and the window closes.
  mensagens.respostas = {MsgResult::Sim};
  // Resumed before the second close, so the printer reads what was sent and sees the cancelled
  // connection close.
  impressora.Retomar();
  EXPECT_TRUE(frm->close());
  EXPECT_FALSE(frm->Imprimindo());
  EXPECT_FALSE(frm->isVisible());
  ASSERT_TRUE(Esperar([&] { return impressora.Fechada(); }));
  // Fewer than 100,000 rows of three means fewer than the 300,000 labels reached the printer.
  EXPECT_LT(QByteArray::fromStdString(impressora.Recebido()).count("\rE\r"), 100'000) << "not every label was sent";
}

}  // namespace
}  // namespace etiquetas::test
