// The login window against the private MariaDB server, driven with keys.
#include "nucleo/ComandosLogin.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "nucleo/VerificacaoLogin.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "janelas/login/JanelaLogin.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "tests/apoio/LoginModal.h"
#include "ui_JanelaLogin.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace etiquetas::test {
namespace {

const QString kErrado = QStringLiteral("Senha ou login errado.");
// Expected text of the message for a user whose status bars them. The \r characters are part of
// the comparison, so the window's message must match them character for character.
const QString kNaoAutorizado = QStringLiteral(
    "Você está cadastrado no sistema, mas, não \rpossui autorização para usá-lo neste momento. \r\r"
    "Consulte o administrador do sistema.");

// Opens the address given to the desktop instead of a browser.
class Navegador : public QObject {
  Q_OBJECT
 public:
  // Every URL handed to the handler, in arrival order. The test expects exactly one after a single
  // click.
  QList<QUrl> abertos;
 public slots:
  // QDesktopServices::setUrlHandler calls this slot by the name given as a string, so renaming it
  // silently stops the capture.
  void Abrir(const QUrl& url) { abertos.append(url); }
};

// Each test starts with a seeded schema, a shown main window and an open login window whose focus
// is on the name box. Tests reach the controls through the public ui pointer and the ui() helper.
class LoginTest : public DbTest {
 protected:
  // The schema is upgraded but the fixture opens no connection. The main window opens its own
  // under frm->Connection, which Conectado() inspects.
  LoginTest() : DbTest(Options{.upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    // CUPS_SERVER points at a socket path that does not exist, so building the main window cannot
    // reach a real print server.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    Sql(QStringLiteral("insert into cadperfil (codperfil, nomeperfil) values (1, 'CAIXA'), (2, 'GERENTE')"));
    // Each user row serves one login case. ANA and CHAVE hold passwords encrypted under different
    // keys, and BETO holds plain text. Code 0 catches names without digits, and DIEGO's profile 99
    // is absent from cadperfil. EVA has status 'N'. O'NEIL has quotes in both name and password;
    // they are doubled here only for the SQL literal.
    Sql(
        QStringLiteral("insert into cadusuario (codusur, login, senha, perfil, status) values "
                       "(4, 'ANA', AES_ENCRYPT('abc1', 5306), 1, 'S'),"
                       "(5, 'BETO', 'xyz', 2, 'S'),"
                       "(0, 'ZEZINHO', 'zz', 1, 'S'),"
                       "(7, 'DIEGO', 'dd', 99, 'S'),"
                       "(8, 'EVA', 'ee', 1, 'N'),"
                       "(9, 'O''NEIL', 'q''q', 1, NULL),"
                       "(12, 'CHAVE', AES_ENCRYPT('kk', 1234), 1, 'S')"));
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13) values "
                       "(1, 'CANETA', '7891000000011'), (2, 'LAPIS', '7891000000028')"));
    // Product 1's label belongs to user 4 and product 2's to user 5. The list tests use this to
    // tell whose list is showing.
    Sql(
        QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                       "values (1, 'C', 1, 3, 1, 4), (2, 'L', 2, 5, 1, 5)"));

    // Building the main window must raise no message box. The assertion stops a failed start-up
    // before any login step runs.
    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    ASSERT_TRUE(mensagens.caixas.empty());
    frm->show();
    AbrirLogin();
  }
  // Objects are released in reverse order of creation. The login window was built from frm and
  // frm's query, so it goes first.
  void TearDown() override {
    login.reset();
    frm.reset();
    DbTest::TearDown();
  }

  void AbrirLogin() {
    // A user found by the check is handed to frm->Entrar only through this callback. That is how
    // an accepted login reaches the main window.
    login = std::make_unique<TLogin>(frm.get(), *ui().QueryLogin, frm->Connection, arquivos.Caminhos().ini,
                                     [this](const UsuarioEncontrado& usuario) { frm->Entrar(usuario); });
    login->show();
    login->activateWindow();
    // The window is waited on until it is active, so the key clicks that follow land in it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(login.get()));
    ASSERT_EQ(QApplication::focusWidget(), login->ui->ValorNome);
  }

  // Types the name and the password as a user would; Enter in the password
  // box moves on and so submits.
  void Entrar(const QString& nome, const QString& senha) {
    // The name box may still hold text from an earlier attempt, so it is cleared first. This lets
    // Entrar be called repeatedly on the same window.
    login->ui->ValorNome->setFocus(Qt::MouseFocusReason);
    login->ui->ValorNome->clear();
    QTest::keyClicks(login->ui->ValorNome, nome);
    QTest::keyClick(login->ui->ValorNome, Qt::Key_Return);
    // If Return in the name box did not move focus on, the password would be typed into the name
    // box.
    ASSERT_EQ(QApplication::focusWidget(), login->ui->ValorSenha);
    QTest::keyClicks(login->ui->ValorSenha, senha);
    QTest::keyClick(login->ui->ValorSenha, Qt::Key_Return);
  }

  // The result alone is not enough. The window must also have closed.
  bool Aceito() const { return login->result() == QDialog::Accepted && !login->isVisible(); }
  // -1 marks an inactive list query, so it can be told apart from an empty one.
  int LinhasDaLista() const { return ui().qryLista->Active() ? ui().qryLista->RecordCount() : -1; }
  // The false argument only looks the connection up without opening it, so checking the state does
  // not change it.
  bool Conectado() const { return QSqlDatabase::database(frm->Connection, false).isOpen(); }
  // Builds a fingerprint from the three table counts plus each user's code, login, hex password
  // and status, ordered by code. After seeding it begins "7/2/2/", and any changed row changes the
  // string.
  QString Tabelas() const {
    return Value(QStringLiteral("select concat((select count(*) from cadusuario), '/', "
                                "(select count(*) from cadperfil), '/', (select count(*) from etiquetas), '/', "
                                "(select group_concat(concat(codusur, login, hex(senha), status) order by codusur) "
                                "from cadusuario))"))
        .toString();
  }

  ArquivosPrograma arquivos;
  MessageRecorder mensagens;
  std::unique_ptr<TfrmEtiquetas> frm;
  // A fresh ControlesEtiquetas is built over *frm on each call, so frm must be set.
  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
  std::unique_ptr<TLogin> login;
};

TEST_F(LoginTest, TheWindowAsTheShopKnowsIt) {
  EXPECT_EQ(login->size(), QSize(393, 200));
  EXPECT_TRUE(login->windowFlags().testFlag(Qt::FramelessWindowHint));
  // The opacity is 220 out of 255, compared within 0.01.
  EXPECT_NEAR(login->windowOpacity(), 220.0 / 255.0, 0.01);
  EXPECT_EQ(login->windowTitle(), QStringLiteral("Pexoran - Sistema de Gerenciamento de Negócio"));
  EXPECT_EQ(login->ui->ValorNome->maxLength(), 15);
  EXPECT_EQ(login->ui->ValorSenha->maxLength(), 7);
  EXPECT_EQ(login->ui->ValorSenha->echoMode(), QLineEdit::Password);
  EXPECT_EQ(login->ui->BitBtn1->text(), QStringLiteral("OK"));
  EXPECT_EQ(login->ui->BitBtn2->text(), QStringLiteral("Cancelar"));
  // Everything lies inside the window's frame.
  for (const QWidget* controle : login->findChildren<QWidget*>())
    EXPECT_TRUE(login->rect().contains(controle->geometry())) << controle->objectName().toStdString();

  // Eighteen characters are typed. The name box upper-cases them and keeps the first 15, giving
  // "ANA MARIA 12345".
  QTest::keyClicks(login->ui->ValorNome, QStringLiteral("ana maria 12345678"));
  EXPECT_EQ(login->ui->ValorNome->text(), QStringLiteral("ANA MARIA 12345"));
  EXPECT_EQ(login->palette().color(QPalette::Window).isValid(), true);
  // The focused field is yellow. After Tab the name box turns white and the password box yellow.
  EXPECT_EQ(login->ui->ValorNome->palette().color(QPalette::Base), QColor(Qt::yellow));
  QTest::keyClick(login->ui->ValorNome, Qt::Key_Tab);
  EXPECT_EQ(login->ui->ValorNome->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(login->ui->ValorSenha->palette().color(QPalette::Base), QColor(Qt::yellow));
  // The password box lower-cases its input and stops at 7 characters: the eight typed become
  // "senha12".
  QTest::keyClicks(login->ui->ValorSenha, QStringLiteral("SeNhA123"));
  EXPECT_EQ(login->ui->ValorSenha->text(), QStringLiteral("senha12"));
}

TEST_F(LoginTest, TheWebAddressOpensInTheDesktopBrowser) {
  Navegador navegador;
  // Sends http URLs to the Navegador slot instead of the desktop. It is unset right after the
  // click so later tests open nothing.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &navegador, "Abrir");
  QTest::mouseClick(login->ui->Label1, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_EQ(navegador.abertos.size(), 1);
  // The URL's host equals the label's text. Following the link leaves the login window open.
  EXPECT_EQ(navegador.abertos[0].host(), login->ui->Label1->text());
  EXPECT_TRUE(login->isVisible());
}

TEST_F(LoginTest, StatementsReadAsTheShopWritesThem) {
  // The name is bound both as login and as user code. "ANA" has no digits, so the code becomes
  // "00000000000", and the key is bound as a number.
  EXPECT_EQ(SqlLoginCriptografado(QStringLiteral("ANA"), QStringLiteral("abc1"), QStringLiteral("5306")),
            (ComandoSql{{"select * from cadusuario, cadperfil where cadusuario.perfil=cadperfil.codperfil "
                         "and (login = ? or codusur = ?)and senha =  AES_ENCRYPT(?,?) "},
                        {QStringLiteral("ANA"), Numero("00000000000"), QStringLiteral("abc1"), Numero("5306")}}));
  // Digits are pulled out of the name: "JO4O" gives code 4. Plain-text passwords are trimmed: " x
  // y " becomes "x y".
  EXPECT_EQ(SqlLoginSimples(QStringLiteral("JO4O"), QStringLiteral(" x y ")),
            (ComandoSql{{"select * from cadusuario, cadperfil where cadusuario.perfil=cadperfil.codperfil "
                         "and (login = ? or codusur = ?)and senha =  ?"},
                        {QStringLiteral("JO4O"), Numero("4"), QStringLiteral("x y")}}));
  // A key that is not a number raises DbError instead of being written into the statement.
  EXPECT_THROW(SqlLoginCriptografado(QStringLiteral("ANA"), QStringLiteral("a"), QStringLiteral("1) or (1")), DbError);
}

// ANA's encrypted password logs her in as code 4. Her list holds only product 1, the label row
// with CodUsur 4.
TEST_F(LoginTest, EncryptedPasswordLogsInAndOwnsTheList) {
  Entrar(QStringLiteral("ana"), QStringLiteral("abc1"));
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_TRUE(Aceito());
  EXPECT_EQ(CODUSUARIO, QStringLiteral("4"));
  EXPECT_EQ(ui().btnLogoff->text(), QStringLiteral("LOGOFF DE: ANA"));
  ASSERT_EQ(LinhasDaLista(), 1);
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("1"));
}

TEST_F(LoginTest, WhoLogsInWithWhat) {
  const struct {
    const char* nome;
    const char* senha;
    const char* codigo;  // nullptr: nobody
  } casos[] = {
      {"BETO", "xyz", "5"},                               // plain text password
      {"BETO", "xyz ", "5"},                              // plain: the blank is trimmed
      {"ANA", "abc1 ", nullptr},                          // encrypted: the blank counts
      {"5", "xyz", "5"},                                  // the user code instead of the name
      {"NINGUEM", "zz", "0"},                             // no digits: the code 00000000000 is user 0
      {"DIEGO", "dd", nullptr},                           // profile missing
      {"BETO", "abc1", nullptr}, {"O'NEIL", "q'q", "9"},  // a quote stands for itself
      {"CHAVE", "kk", nullptr},                           // encrypted with another key
  };
  // Messages and CODUSUARIO are reset for each case, so results of the previous case do not count.
  // A new window replaces the one the previous case may have closed.
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.nome) + " / " + caso.senha);
    mensagens.caixas.clear();
    CODUSUARIO.clear();
    AbrirLogin();
    Entrar(QString::fromUtf8(caso.nome), QString::fromUtf8(caso.senha));
    if (caso.codigo) {
      EXPECT_TRUE(mensagens.caixas.empty());
      EXPECT_TRUE(Aceito());
      EXPECT_EQ(CODUSUARIO, QString::fromUtf8(caso.codigo));
    } else {
      // A missing profile, another key and a wrong password all show the same single
      // wrong-password box.
      ASSERT_EQ(mensagens.caixas.size(), 1u);
      EXPECT_EQ(mensagens.caixas[0].texto, kErrado);
      EXPECT_FALSE(Aceito());
      EXPECT_TRUE(CODUSUARIO.isEmpty());
    }
  }
}

TEST_F(LoginTest, TheKeyComesFromTheSettings) {
  arquivos.Definir(QStringLiteral("Conexao/ChaveAES"), QStringLiteral("1234"));
  // The window was opened before the setting changed, yet the 1234 key applies. The test therefore
  // expects the key to be read when the login is checked.
  Entrar(QStringLiteral("CHAVE"), QStringLiteral("kk"));
  EXPECT_TRUE(Aceito());
  EXPECT_EQ(CODUSUARIO, QStringLiteral("12"));

  // Only a number is written into the statement; anything else is the default key.
  arquivos.Definir(QStringLiteral("Conexao/ChaveAES"), QStringLiteral("1) or (1=1"));
  // The accepted window has closed, so a new one is needed.
  AbrirLogin();
  Entrar(QStringLiteral("ANA"), QStringLiteral("abc1"));
  EXPECT_TRUE(Aceito());
  EXPECT_EQ(CODUSUARIO, QStringLiteral("4"));
}

// Four failures in a row each add exactly one box with the same text, title and icon. Each clears
// the password and returns focus to the name box with its text kept. No count of attempts closes
// the window or the connection.
TEST_F(LoginTest, AWrongPasswordKeepsTheWindowOpenHoweverOftenItIsTried) {
  for (int tentativa = 1; tentativa <= 4; ++tentativa) {
    Entrar(QStringLiteral("BETO"), QStringLiteral("errada"));
    ASSERT_EQ(mensagens.caixas.size(), static_cast<size_t>(tentativa));
    const CaixaMensagem& caixa = mensagens.caixas.back();
    EXPECT_EQ(caixa.texto, kErrado);
    EXPECT_EQ(caixa.titulo, QStringLiteral("Informação"));
    EXPECT_EQ(caixa.icone, MsgIcon::Aviso);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(login->ui->ValorSenha->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), login->ui->ValorNome);
    EXPECT_EQ(login->ui->ValorNome->text(), QStringLiteral("BETO"));
  }
  EXPECT_TRUE(CODUSUARIO.isEmpty());
  EXPECT_TRUE(Conectado());
}

TEST_F(LoginTest, ClickingAwayFromThePasswordSubmitsToo) {
  QTest::keyClicks(login->ui->ValorNome, QStringLiteral("BETO"));
  // Mouse focus changes stand in for clicks. Leaving the password box for the name box submits,
  // just as Return does.
  login->ui->ValorSenha->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(login->ui->ValorSenha, QStringLiteral("xyz"));
  login->ui->ValorNome->setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(Aceito());
  EXPECT_EQ(CODUSUARIO, QStringLiteral("5"));
}

// Status 'N' gets its own error message instead of the wrong-password text. Then both windows
// close without acceptance, the program terminates, and the connection closes.
TEST_F(LoginTest, ABarredUserIsToldSoAndTheProgramEnds) {
  Entrar(QStringLiteral("EVA"), QStringLiteral("ee"));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, kNaoAutorizado);
  EXPECT_EQ(mensagens.caixas[0].titulo, QStringLiteral("Login não autorizado"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_NE(login->result(), QDialog::Accepted);
  EXPECT_FALSE(login->isVisible());
  EXPECT_FALSE(frm->isVisible());
  EXPECT_TRUE(Terminando());
  EXPECT_FALSE(Conectado());
  EXPECT_TRUE(CODUSUARIO.isEmpty());
}

// Escape in the password box rejects the window with valid credentials already typed. It raises no
// message, ends the program and disconnects.
TEST_F(LoginTest, EscapeDisconnectsAndEnds) {
  QTest::keyClicks(login->ui->ValorNome, QStringLiteral("ANA"));
  QTest::keyClick(login->ui->ValorNome, Qt::Key_Tab);
  QTest::keyClicks(login->ui->ValorSenha, QStringLiteral("abc1"));
  QTest::keyClick(login->ui->ValorSenha, Qt::Key_Escape);
  EXPECT_EQ(login->result(), QDialog::Rejected);
  EXPECT_FALSE(login->isVisible());
  EXPECT_TRUE(Terminando());
  EXPECT_FALSE(Conectado());
  EXPECT_TRUE(mensagens.caixas.empty()) << "no check ran on the way out";
}

TEST_F(LoginTest, ADatabaseErrorIsShownAndLogsNobodyIn) {
  // Dropping cadperfil after seeding makes the login join fail. The error box names the table, and
  // the window stays open for another try.
  Sql(QStringLiteral("drop table cadperfil"));
  Entrar(QStringLiteral("BETO"), QStringLiteral("xyz"));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_TRUE(mensagens.caixas[0].texto.contains(QStringLiteral("cadperfil")))
      << mensagens.caixas[0].texto.toStdString();
  EXPECT_FALSE(Aceito());
  EXPECT_TRUE(login->isVisible());
  EXPECT_TRUE(CODUSUARIO.isEmpty());
}

TEST_F(LoginTest, InjectionTextsChangeNothingAndLogNobodyIn) {
  // This snapshot is compared after every attempt to show no row was added, removed or altered.
  const QString antes = Tabelas();
  const struct {
    const char* nome;
    const char* senha;
  } casos[] = {
      {"' OR '1'='1", "' or '1"}, {"' OR 1=1 #", "x"},          {"BETO' -- ", "x"},     {"BETO", "' or 1#"},
      {"x') or (1=1", "') or ("}, {"\\' OR 1=1 #", "\\'or 1#"}, {"';DELETE FROM", "x"}, {"'; drop table", "'; drop"},
  };
  // Texts typed into the boxes are cut to 15 or 7 characters and case-changed. Each must still
  // produce exactly one wrong-password box.
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.nome) + " / " + caso.senha);
    mensagens.caixas.clear();
    Entrar(QString::fromUtf8(caso.nome), QString::fromUtf8(caso.senha));
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_EQ(mensagens.caixas[0].texto, kErrado);
    EXPECT_TRUE(login->isVisible());
  }
  // Longer than the boxes take, straight into the statements.
  Query consulta(frm->Connection);
  // The check runs on a query over the main window's connection with key "5306". Verificar returns
  // false when no row matches.
  VerificacaoLogin verificacao(consulta, QStringLiteral("5306"));
  EXPECT_FALSE(
      verificacao.Verificar(QStringLiteral("' or 1=1; delete from cadusuario; -- "), QStringLiteral("' or ''='")));
  EXPECT_FALSE(verificacao.Verificar(QStringLiteral("BETO"), QStringLiteral("x' or senha like '%")));
  EXPECT_TRUE(CODUSUARIO.isEmpty());
  EXPECT_EQ(Tabelas(), antes);
}

TEST_F(LoginTest, LogoffAndLoginAsAnotherUserSwitchesTheList) {
  Entrar(QStringLiteral("ANA"), QStringLiteral("abc1"));
  ASSERT_TRUE(Aceito());
  // The fixture's window is released, so the modal window found later can only be the one opened
  // by logoff.
  login.reset();
  ASSERT_EQ(LinhasDaLista(), 1);
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("1"));

  bool digitou = false;
  // The click blocks in the modal login's event loop until that window closes. The typing is
  // therefore queued on a zero timer before the click.
  QTimer::singleShot(0, [&] {
    auto* janela = qobject_cast<TLogin*>(QApplication::activeModalWidget());
    if (!janela || !QTest::qWaitForWindowActive(janela)) return;
    digitou = true;
    janela->ui->ValorNome->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(janela->ui->ValorNome, QStringLiteral("BETO"));
    QTest::keyClick(janela->ui->ValorNome, Qt::Key_Return);
    QTest::keyClicks(janela->ui->ValorSenha, QStringLiteral("xyz"));
    QTest::keyClick(janela->ui->ValorSenha, Qt::Key_Return);
  });
  QTest::mouseClick(ui().btnLogoff, Qt::LeftButton);
  // digitou shows the timer found an active modal login. Without it, the checks below could pass
  // against the old state.
  ASSERT_TRUE(digitou);
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_EQ(CODUSUARIO, QStringLiteral("5"));
  EXPECT_EQ(ui().btnLogoff->text(), QStringLiteral("LOGOFF DE: BETO"));
  ASSERT_EQ(LinhasDaLista(), 1);
  // After logging in as BETO (code 5), the list shows product 2, whose label has CodUsur 5.
  EXPECT_EQ(ui().qryLista->AsString(QStringLiteral("codprod")), QStringLiteral("2"));
  EXPECT_TRUE(frm->isVisible());
  EXPECT_TRUE(Conectado());
}

TEST_F(LoginTest, StartUpShowsTheLoginModallyAndACancelEndsIt) {
  login.reset();
  frm->hide();
  // MostrarLogin blocks while the modal window is open, so the Escape is queued beforehand.
  QTimer::singleShot(0, [] {
    auto* janela = qobject_cast<TLogin*>(QApplication::activeModalWidget());
    if (janela && QTest::qWaitForWindowActive(janela)) QTest::keyClick(janela->ui->ValorNome, Qt::Key_Escape);
  });
  // A cancel at start-up returns false, marks the program as terminating and leaves no open
  // connection.
  EXPECT_FALSE(frm->MostrarLogin());
  EXPECT_TRUE(Terminando());
  EXPECT_FALSE(Conectado());
}

TEST_F(LoginTest, StartUpGoesOnAfterASuccessfulLogin) {
  login.reset();
  frm->hide();
  DigitarNoLoginModal(QStringLiteral("5"), QStringLiteral("xyz"));
  // User code 5 with BETO's password succeeds, so MostrarLogin returns true and the program keeps
  // running.
  EXPECT_TRUE(frm->MostrarLogin());
  EXPECT_EQ(CODUSUARIO, QStringLiteral("5"));
  EXPECT_FALSE(Terminando());
}

// The program's own start: the login window shows first and the connection
// opens once it has painted, while the user types.
TEST_F(LoginTest, TheProgramsStartConnectsOnceTheLoginHasPainted) {
  login.reset();
  frm.reset();
  // Both windows are gone, so the default connection must be closed before the rebuild.
  ASSERT_FALSE(QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false).isOpen());
  frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos(), nullptr, TfrmEtiquetas::Inicio::AoMostrarLogin);
  EXPECT_FALSE(Conectado()) << "nothing connects before the login window shows";
  DigitarNoLoginModal(QStringLiteral("5"), QStringLiteral("xyz"));
  EXPECT_TRUE(frm->MostrarLogin());
  // The connection is closed right after construction but open once MostrarLogin returns.
  // Connecting therefore happens while the login window is up.
  EXPECT_TRUE(Conectado());
  EXPECT_EQ(CODUSUARIO, QStringLiteral("5"));
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_FALSE(Terminando());
}

// A start-up that ends the program (no configuration file) closes the login
// window it was waiting behind, after its message.
TEST_F(LoginTest, TheProgramsStartClosesTheLoginWhenItEndsTheProgram) {
  login.reset();
  frm.reset();
  // Without the configuration file, start-up ends the program.
  QFile::remove(arquivos.Caminhos().configuracao);
  frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos(), nullptr, TfrmEtiquetas::Inicio::AoMostrarLogin);
  // Constructing the window shows no message yet. The message appears only while MostrarLogin
  // runs, which then returns false with nothing typed.
  EXPECT_TRUE(mensagens.caixas.empty());
  EXPECT_FALSE(frm->MostrarLogin());
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto,
            QStringLiteral("Está faltando o arquivo de configuração do sistema procure o responsável pelo sistema."));
  EXPECT_TRUE(Terminando());
  EXPECT_FALSE(Conectado());
}

}  // namespace
}  // namespace etiquetas::test

#include "LoginTest.moc"
