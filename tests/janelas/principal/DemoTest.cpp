// The main window on the demo database as a newcomer first sees it: the demo
// users log in through the login window and find their lists, and a code
// typed into CÓDIGO shows its product. With ETQ_FIGURAS set to a folder, the
// window is written there as janela-principal.png (the README's picture).
#include "janelas/principal/JanelaPrincipal.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "tests/apoio/LoginModal.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <memory>

namespace etiquetas::test {
namespace {

class DemoTest : public DbTest {
 protected:
  DemoTest() : DbTest(Options{.demo = true, .upgraded = true, .connect = false}) {}

  void SetUp() override {
    DbTest::SetUp();
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    frm = std::make_unique<TfrmEtiquetas>(arquivos.Caminhos());
    ASSERT_TRUE(mensagens.caixas.empty());
  }
  void TearDown() override {
    frm.reset();
    DbTest::TearDown();
  }

  // The start-up's modal login, typed as a user types it.
  bool Entrar(const QString& nome, const QString& senha) {
    DigitarNoLoginModal(nome, senha);
    return frm->MostrarLogin();
  }

  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }

  MessageRecorder mensagens;
  ArquivosPrograma arquivos;
  std::unique_ptr<TfrmEtiquetas> frm;
};

TEST_F(DemoTest, TheDemoUsersLogInByNameOrCodeAndFindTheirLists) {
  struct Caso {
    QString nome, senha, login;
    int linhas;
  };
  for (const Caso& caso : {Caso{QStringLiteral("ADMIN"), QStringLiteral("senha"), QStringLiteral("ADMIN"), 5},
                           Caso{QStringLiteral("CAIXA"), QStringLiteral("1234"), QStringLiteral("CAIXA"), 2},
                           Caso{QStringLiteral("1"), QStringLiteral("senha"), QStringLiteral("ADMIN"), 5}}) {
    ASSERT_TRUE(Entrar(caso.nome, caso.senha)) << caso.nome.toStdString();
    EXPECT_EQ(ui().btnLogoff->text(), QStringLiteral("LOGOFF DE: ") + caso.login);
    EXPECT_EQ(ui().qryLista->RecordCount(), caso.linhas) << caso.nome.toStdString();
    EXPECT_TRUE(mensagens.caixas.empty()) << caso.nome.toStdString();
  }
}

TEST_F(DemoTest, ATypedCodeShowsItsProductBesideTheList) {
  ASSERT_TRUE(Entrar(QStringLiteral("ADMIN"), QStringLiteral("senha")));
  frm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));

  // Typed by hand (a pause before the last key), then Enter: price and photo.
  const QString prego = QStringLiteral("7891004467325");
  QTest::keyClicks(ui().edtCodProd, prego.chopped(1));
  QTest::qWait(120);
  QTest::keyClicks(ui().edtCodProd, prego.right(1));
  QTest::keyClick(ui().edtCodProd, Qt::Key_Return);
  EXPECT_EQ(ui().DBText1->text(), QStringLiteral("PREGO COM CABEÇA 25MM"));
  EXPECT_EQ(ui().edtPr->text(), QStringLiteral("75,87"));
  EXPECT_FALSE(ui().Image1->pixmap().isNull());
  EXPECT_EQ(QApplication::focusWidget(), ui().edtQt);
  EXPECT_EQ(ui().Label13->text(), QStringLiteral("REGISTROS 05"));
  EXPECT_TRUE(mensagens.caixas.empty());

  if (const QByteArray figuras = qgetenv("ETQ_FIGURAS"); !figuras.isEmpty()) {
    const QString pasta = QString::fromLocal8Bit(figuras);
    QDir().mkpath(pasta);
    EXPECT_TRUE(frm->grab().save(pasta + QStringLiteral("/janela-principal.png")));
  }
}

}  // namespace
}  // namespace etiquetas::test
