// The diagnostic log, written under a state folder of the test's own: what a
// login, a connection and print jobs leave in it, and its rotation.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <optional>

#include "dados/ListaQuery.h"
#include "dados/Query.h"
#include "etq/PexETQ.h"
#include "nucleo/Conexao.h"
#include "nucleo/Registro.h"
#include "nucleo/TrabalhoImpressao.h"
#include "nucleo/VerificacaoLogin.h"
#include "tests/apoio/DbTest.h"

namespace etiquetas {
namespace {

// Sends login checks, a database connection with failover and two print jobs, one of which fails,
// into the diagnostic log under a temporary state folder. It then checks that every line has the
// timestamp, category and level shape, that the expected lines are present, and that no password
// or key ever appears. A separate test drives many lines through a small size limit and checks the
// rotated files. The fixture points XDG_STATE_HOME at its own folder in SetUp and restores the
// previous value in TearDown. This line defines the etiquetas.teste category, which the rotation
// test logs to and then filters.
Q_LOGGING_CATEGORY(RegistroTeste, "etiquetas.teste")

const QString kSenha = QStringLiteral("Segredo#4217");
const QString kChave = QStringLiteral("918273645");
const QString kSenhaErrada = QStringLiteral("Palpite#5523");
const QString kSenhaConexao = QStringLiteral("Conexao#7781");

// An unreadable or missing file reads as an empty string, so the checks that follow fail on
// content rather than throwing.
QString Ler(const QString& caminho) {
  QFile arquivo(caminho);
  return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

class RegistroTest : public test::DbTest {
 protected:
  RegistroTest() : DbTest(Options{.upgraded = true}) {}

  void SetUp() override {
    DbTest::SetUp();
    ASSERT_TRUE(estado.isValid());
    // The old XDG_STATE_HOME, or its absence, is saved so that TearDown can restore it exactly and
    // later tests see the same environment.
    anterior = qEnvironmentVariableIsSet("XDG_STATE_HOME") ? std::optional(qgetenv("XDG_STATE_HOME")) : std::nullopt;
    qputenv("XDG_STATE_HOME", estado.path().toUtf8());
    // No printer queues: port names are never taken for one.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
  }
  void TearDown() override {
    if (anterior)
      qputenv("XDG_STATE_HOME", *anterior);
    else
      qunsetenv("XDG_STATE_HOME");
    DbTest::TearDown();
  }

  // Prints the user's list to `porta`; what the job threw, if it did.
  std::optional<std::string> Imprimir(const QString& porta) {
    Query qryLista, qryInsert;
    AbrirLista(qryLista, QStringLiteral("7"));
    etq::TPexETQ PexETQ;
    JanelaSemTela janela({}, QStringLiteral("600"));
    // Each call builds a fresh job for user 7's list in ZPL II. Only an exception counts as
    // failure, because Executar's return value is ignored.
    TrabalhoImpressao trabalho(
        PexETQ, qryLista, qryInsert, janela,
        ConfiguracaoImpressao{.modelo = int(etq::TPexETQModelo::etqZPLII), .porta = porta, .estoque = {}});
    try {
      trabalho.Executar();
    } catch (const std::exception& e) {
      return e.what();
    }
    return std::nullopt;
  }

  QTemporaryDir estado;
  QTemporaryDir pasta;
  std::optional<QByteArray> anterior;
};

TEST_F(RegistroTest, LoginConnectionAndPrintJobsLeaveTheirLinesAndNoSecret) {
  Sql(QStringLiteral("insert into cadperfil (codperfil, nomeperfil) values (1, 'CAIXA')"));
  Sql(QStringLiteral("insert into cadusuario (codusur, login, senha, perfil, status) values "
                     "(7, 'ANA', AES_ENCRYPT('%1', %2), 1, 'S')")
          .arg(kSenha, kChave));
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                     "(1, 'CAFE', '7891234567895', 'REF1')"));
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (1, 'REF1', 9.9, 4, 1, 7)"));

  // ArquivoPadrao must resolve inside the temporary state folder set in SetUp, or the test would
  // read and write the real log.
  const QString arquivo = Registro::ArquivoPadrao();
  std::optional<std::string> falha;
  ASSERT_EQ(arquivo, estado.filePath(QStringLiteral("etiquetas/etiquetas.log")));
  {
    // The log file is read only after this block ends and the Registro here has gone out of scope.
    const Registro registro;
    Query consulta;
    VerificacaoLogin verificacao(consulta, kChave);
    // The same user is accepted with the right password, then refused with a wrong one, giving one
    // info line and one warning.
    ASSERT_TRUE(verificacao.Verificar(QStringLiteral("ANA"), kSenha));
    ASSERT_FALSE(verificacao.Verificar(QStringLiteral("ANA"), kSenhaErrada));

    // The first server of the list is away: the connection goes to the second.
    {
      const ConexaoRegistrada conexao(QStringLiteral("registro"));
      ConfiguracaoConexao configuracao;
      configuracao.porta = Port();
      configuracao.banco = Database();
      configuracao.senhaAlternativa = kSenhaConexao;
      // The first address, port 1 on the local host, is expected to be unreachable, so the
      // connection should succeed on the second server, the test database.
      ASSERT_TRUE(Conectar(conexao.Banco(), {QStringLiteral("127.0.0.1:1"), Host()}, configuracao, [] {}));
    }

    EXPECT_FALSE(Imprimir(pasta.filePath(QStringLiteral("etiquetas.prn"))));
    // The missing "nao" folder inside the fresh temporary folder makes this job throw, and its
    // message is kept to match the warning line.
    falha = Imprimir(pasta.filePath(QStringLiteral("nao/existe.prn")));
    ASSERT_TRUE(falha);
  }
  const QString registrado = Ler(arquivo);
  SCOPED_TRACE(registrado.toStdString());

  // Every line: time, category, level, text.
  static const QRegularExpression linha(QStringLiteral(
      "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\S* \\S+ (debug|info|warning|critical): \\S"));
  const QStringList linhas = registrado.split(u'\n', Qt::SkipEmptyParts);
  for (const QString& l : linhas) EXPECT_TRUE(linha.match(l).hasMatch()) << l.toStdString();

  for (const QString& esperado : {
           QStringLiteral(" etiquetas.login info: login de \"ANA\" aceito: usuário 7\n"),
           QStringLiteral(" etiquetas.login warning: login de \"ANA\" recusado: nome ou senha errados\n"),
           QStringLiteral(" etiquetas.conexao warning: sem conexão com 127.0.0.1:1 (como configurada): "),
           QStringLiteral(" etiquetas.conexao info: conectado a 127.0.0.1 (porta %1), 2 de 2, banco %2, usuário root\n")
               .arg(Port())
               .arg(Database()),
           QStringLiteral(" etiquetas.impressao info: trabalho: porta \"%1\", linguagem ZPLII, 4 etiquetas\n")
               .arg(pasta.filePath(QStringLiteral("etiquetas.prn"))),
           QStringLiteral(" etiquetas.impressao info: concluído: 4 etiquetas\n"),
           QStringLiteral(" etiquetas.impressao warning: falhou: 0 de 4 etiquetas chegaram à impressora: ") +
               QString::fromUtf8(*falha).replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" | ")) +
               u'\n',
       })
    EXPECT_TRUE(registrado.contains(esperado)) << esperado.toStdString();
  // None of the passwords or the encryption key may appear anywhere in the log.
  for (const QString& segredo : {kSenha, kSenhaErrada, kChave, kSenhaConexao})
    EXPECT_FALSE(registrado.contains(segredo)) << segredo.toStdString();
}

TEST(Registro, RotationKeepsTheFileAndItsOldOnesWithinTheLimit) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("sub/etiquetas.log"));
  // A 2000-byte limit with two old files: 200 lines of about 50 bytes each overflow it several
  // times over.
  constexpr qint64 kLimite = 2000;
  constexpr int kAntigos = 2;
  {
    const Registro registro(arquivo, kLimite, kAntigos);
    for (int i = 0; i < 200; ++i) qCInfo(RegistroTeste, "linha %d", i);
    // The rules still choose what is written.
    QLoggingCategory::setFilterRules(QStringLiteral("etiquetas.teste.info=false"));
    qCInfo(RegistroTeste, "escondida");
    QLoggingCategory::setFilterRules(QString());
  }
  const QStringList arquivos = QDir(pasta.filePath(QStringLiteral("sub"))).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(arquivos, (QStringList{QStringLiteral("etiquetas.log"), QStringLiteral("etiquetas.log.1"),
                                   QStringLiteral("etiquetas.log.2")}));
  // Every file, the current one and both old ones, stays within the 2000-byte limit.
  for (const QString& nome : arquivos) EXPECT_LE(QFile(pasta.filePath(QStringLiteral("sub/") + nome)).size(), kLimite);
  // The newest lines in the file, the ones just before them in the first old one.
  const QString atual = Ler(arquivo);
  EXPECT_TRUE(atual.endsWith(QStringLiteral(" etiquetas.teste info: linha 199\n"))) << atual.toStdString();
  // This takes the number of the first line in the current file. If that is 150, the first old
  // file must end with "linha 149", so no line is lost between them.
  const int primeiraAtual = atual.section(QStringLiteral("linha "), 1, 1).section(u'\n', 0, 0).toInt();
  EXPECT_TRUE(Ler(arquivo + QStringLiteral(".1")).endsWith(QStringLiteral("linha %1\n").arg(primeiraAtual - 1)));
}

}  // namespace
}  // namespace etiquetas
