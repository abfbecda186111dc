// Start-up of the main window against the private MariaDB server.
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QThread>

namespace etiquetas::test {
namespace {

// The design caption, with two trailing spaces. The company's CNPJ and trade name are appended
// after it, each behind " | ".
const QString kTituloDesenho = QStringLiteral("IMPRESSÃO ETIQUETAS  ");
const QString kSemConexao = QStringLiteral("Não foi possível conectar ao banco de dados");

// No CUPS server answers: the installed printers are none.
void SemImpressoras() { qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock"); }

class StartupTest : public DbTest {
 protected:
  // There is no upgrade, so the window meets the old schema. connect = false leaves the window to
  // make its own connection.
  StartupTest() : DbTest(Options{.connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    SemImpressoras();
    NovaExecucao();
  }
  void TearDown() override {
    // Only one test creates this user. Dropping it keeps it from turning a later test's refusals
    // into successes, and IF EXISTS keeps the drop from failing elsewhere.
    Sql(QStringLiteral("DROP USER IF EXISTS 'etiq_fallback'@'127.0.0.1'"));
    DbTest::TearDown();
  }

  // ABORTED_CONNECTS is a server-wide counter, so tests compare it before and after the window is
  // built and never read it as an absolute count.
  int AbortedConnects() const {
    return Value(QStringLiteral("select VARIABLE_VALUE from information_schema.GLOBAL_STATUS "
                                "where VARIABLE_NAME='ABORTED_CONNECTS'"))
        .toInt();
  }
  // The server counts a refused connection after it has answered it, so
  // the last refusal may show a moment after the client has moved on.
  int RefusedSince(int antes, int esperadas) const {
    // Polls every 20 ms for up to 10 s, until the expected number of refusals has been counted.
    // For example, with antes = 5 and 3 expected, it waits for 8 and returns whatever count it
    // reached, so a failure shows the real number.
    QDeadlineTimer limite(10000);
    int contadas = AbortedConnects() - antes;
    while (contadas < esperadas && !limite.hasExpired()) {
      QThread::msleep(20);
      contadas = AbortedConnects() - antes;
    }
    return contadas;
  }
  // Returns the DATA_TYPE of a column in the test schema. It is empty when the table has no such
  // column.
  QString TipoColuna(const QString& tabela, const QString& coluna) const {
    return Value(QStringLiteral("select DATA_TYPE from information_schema.COLUMNS where TABLE_SCHEMA='%1' "
                                "and TABLE_NAME='%2' and COLUMN_NAME='%3'")
                     .arg(Database(), tabela, coluna))
        .toString();
  }

  ArquivosPrograma arquivos;
  MessageRecorder mensagens;
};

// Without a configuration file, the window shows its error box and marks the program as ending. It
// never connects, but it still reads the INI (temperature 7). The port list keeps its 9 design
// items, and the entry tab and first layout stay current.
TEST_F(StartupTest, MissingConfigurationFileEndsAfterItsMessage) {
  QFile::remove(arquivos.Caminhos().configuracao);
  arquivos.Definir(QStringLiteral("Alinhamento/Temperatura"), 7);

  TfrmEtiquetas frm(arquivos.Caminhos());

  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto,
            QStringLiteral("Está faltando o arquivo de configuração do sistema procure o responsável pelo sistema."));
  EXPECT_EQ(mensagens.caixas[0].titulo, QStringLiteral("Atenção!"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_TRUE(Terminando());
  EXPECT_FALSE(QSqlDatabase::database(frm.Connection, false).isOpen());
  EXPECT_EQ(frm.windowTitle(), kTituloDesenho);
  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->count(), 9) << "the design port list stays";
  EXPECT_EQ(ControlesEtiquetas(frm).SpinEdit1->value(), 7) << "the printer settings are still loaded";
  EXPECT_EQ(ControlesEtiquetas(frm).PageControl1->currentWidget(), ControlesEtiquetas(frm).TabSheet2);
  EXPECT_EQ(ControlesEtiquetas(frm).ComboBox1->currentIndex(), 0);
}

// The configured user has no account on the server, so each of the three attempts is refused and
// counted. After the third comes one information box, and the program ends.
TEST_F(StartupTest, ServerRefusingAllThreeAttemptsEndsAfterItsMessage) {
  arquivos.Definir(QStringLiteral("Conexao/Usuario"), QStringLiteral("etiq_fallback"));
  const int antes = AbortedConnects();

  TfrmEtiquetas frm(arquivos.Caminhos());

  EXPECT_EQ(RefusedSince(antes, 3), 3);
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, kSemConexao);
  EXPECT_EQ(mensagens.caixas[0].titulo, QStringLiteral("Atenção"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Informacao);
  EXPECT_TRUE(Terminando());
  EXPECT_FALSE(QSqlDatabase::database(frm.Connection, false).isOpen());
}

// The configured password is wrong, so the first two attempts are refused. The third succeeds with
// the password the program falls back on, which is the one this user was created with; there is no
// box.
TEST_F(StartupTest, ThirdAttemptConnectsWithTheFallbackPassword) {
  Sql(QStringLiteral("CREATE USER 'etiq_fallback'@'127.0.0.1' IDENTIFIED BY '4062718'"));
  Sql(QStringLiteral("GRANT ALL ON %1.* TO 'etiq_fallback'@'127.0.0.1'").arg(Database()));
  arquivos.Definir(QStringLiteral("Conexao/Usuario"), QStringLiteral("etiq_fallback"));
  arquivos.Definir(QStringLiteral("Conexao/Senha"), QStringLiteral("nao-e-esta"));
  const int antes = AbortedConnects();

  TfrmEtiquetas frm(arquivos.Caminhos());

  EXPECT_EQ(RefusedSince(antes, 2), 2);
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_FALSE(Terminando());
  EXPECT_TRUE(QSqlDatabase::database(frm.Connection, false).isOpen());
}

// The first line names a server that answers, so the lines after it are never tried and the
// connection's host is the first line's.
TEST_F(StartupTest, LaterLinesOfTheConfigurationFileChangeNothing) {
  QFile configuracao(arquivos.Caminhos().configuracao);
  ASSERT_TRUE(configuracao.open(QIODevice::WriteOnly));
  configuracao.write((Server().Host() + QStringLiteral("\r\n10.255.255.1\r\nqualquer coisa\r\n")).toUtf8());
  configuracao.close();

  TfrmEtiquetas frm(arquivos.Caminhos());

  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(QSqlDatabase::database(frm.Connection, false).hostName(), Server().Host());
  EXPECT_TRUE(QSqlDatabase::database(frm.Connection, false).isOpen());
}

// Servers are tried in file order. Port 1 refuses, the blank line is skipped, and the trimmed
// third line connects. The status line counts only the non-blank lines, so this server is "2 de
// 2".
TEST_F(StartupTest, SeveralServersStartOnTheFirstThatAnswersAndTheStatusLineSaysWhich) {
  QFile configuracao(arquivos.Caminhos().configuracao);
  ASSERT_TRUE(configuracao.open(QIODevice::WriteOnly));
  // Nothing listens on port 1; blank lines are skipped, a line is trimmed.
  configuracao.write(QStringLiteral("127.0.0.1:1\r\n\r\n  127.0.0.1:%1  \r\n").arg(Server().Port()).toUtf8());
  configuracao.close();

  TfrmEtiquetas frm(arquivos.Caminhos());

  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_TRUE(QSqlDatabase::database(frm.Connection, false).isOpen());
  EXPECT_EQ(QSqlDatabase::database(frm.Connection, false).port(), Server().Port());
  EXPECT_EQ(frm.findChild<QLabel*>(QStringLiteral("lblServidor"))->text(),
            QStringLiteral("Servidor: 127.0.0.1 (porta %1), 2 de 2").arg(Server().Port()));
}

// With a single server, the status line shows no "n de m" count.
TEST_F(StartupTest, OneServerIsNamedOnTheStatusLine) {
  TfrmEtiquetas frm(arquivos.Caminhos());
  EXPECT_EQ(frm.findChild<QLabel*>(QStringLiteral("lblServidor"))->text(),
            QStringLiteral("Servidor: 127.0.0.1 (porta %1)").arg(Server().Port()));
}

// The upgrade runs at start-up without a box. It adds the new columns, and it widens
// etiquetas.quantidade from int to bigint.
TEST_F(StartupTest, UpgradesAnOldSchemaSilently) {
  ASSERT_EQ(TipoColuna(QStringLiteral("etiquetas"), QStringLiteral("quantidade")), QStringLiteral("int"));

  TfrmEtiquetas frm(arquivos.Caminhos());

  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(TipoColuna(QStringLiteral("etiquetas"), QStringLiteral("QtEmbalagem")), QStringLiteral("int"));
  EXPECT_EQ(TipoColuna(QStringLiteral("etiquetas"), QStringLiteral("numped")), QStringLiteral("int"));
  EXPECT_EQ(TipoColuna(QStringLiteral("cadcliente"), QStringLiteral("MackUP")), QStringLiteral("float"));
  EXPECT_EQ(TipoColuna(QStringLiteral("etiquetas"), QStringLiteral("quantidade")), QStringLiteral("bigint"));
}

TEST_F(StartupTest, UpToDateSchemaStartsWithoutAnyMessage) {
  Upgrade();

  TfrmEtiquetas frm(arquivos.Caminhos());

  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_FALSE(Terminando());
  EXPECT_TRUE(QSqlDatabase::database(frm.Connection, false).isOpen());
}

// With no company row, both fields are empty and the caption ends in " |  | ". With two rows, the
// row with codempresa 1 supplies the CNPJ and the trade name.
TEST_F(StartupTest, CaptionShowsTheCompanyOrEmptyFields) {
  {
    TfrmEtiquetas frm(arquivos.Caminhos());
    EXPECT_EQ(frm.windowTitle(), kTituloDesenho + QStringLiteral(" |  | "));
  }
  Sql(
      QStringLiteral("insert into cadempresa (codempresa, fantasia, cnpj) values "
                     "(1, 'Loja Exemplo', '12.345.678/0001-90'), (2, 'Outra', '99')"));
  TfrmEtiquetas frm(arquivos.Caminhos());
  EXPECT_EQ(frm.windowTitle(), QStringLiteral("IMPRESSÃO ETIQUETAS   | 12.345.678/0001-90 | Loja Exemplo"));
}

// Once connected, the port list is refilled from the installed printers, so with no CUPS server
// the 9 design items are replaced by none.
TEST_F(StartupTest, NoPrintersGiveAnEmptyPortList) {
  TfrmEtiquetas frm(arquivos.Caminhos());

  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->count(), 0);
  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentIndex(), -1);
  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentText(), QString());
}

// Closing the window closes its connection and marks the program as ending.
TEST_F(StartupTest, ClosingTheWindowDisconnectsAndEndsTheProgram) {
  TfrmEtiquetas frm(arquivos.Caminhos());
  frm.show();
  ASSERT_TRUE(QSqlDatabase::database(frm.Connection, false).isOpen());

  frm.close();

  EXPECT_FALSE(QSqlDatabase::database(frm.Connection, false).isOpen());
  EXPECT_TRUE(Terminando());
}

}  // namespace
}  // namespace etiquetas::test
