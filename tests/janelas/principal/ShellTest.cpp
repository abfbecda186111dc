// The main window's shell without a database: printer settings, Enter as Tab,
// the action guard and the message service.
#include "nucleo/ActionGuard.h"
#include "janelas/comum/EnterAsTab.h"
#include "nucleo/Configuracao.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "nucleo/Traducoes.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "tests/apoio/ControlesEtiquetas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <stdexcept>

namespace etiquetas {
namespace {

// A main window started without a configuration file: the connection is
// never tried, and the printer settings are still loaded.
class ShellTest : public ::testing::Test {
 protected:
  // Every test in this fixture runs without a database; only the INI files in the temporary folder
  // differ.
  void SetUp() override {
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
  }

  // Both paths point inside the fresh temporary folder, and sys.txt is never written there. Every
  // window built in this fixture therefore starts without a configuration file and raises that one
  // box.
  CaminhosPrograma Caminhos() const {
    return {pasta.filePath(QStringLiteral("sys.txt")), pasta.filePath(QStringLiteral("etiquetas.ini"))};
  }
  // QSettings writes its changes when it is destroyed. Writes made through a temporary Ini() are
  // on disk by the end of that statement; named ones are on disk at the end of their scope.
  QSettings Ini() const { return {Caminhos().ini, QSettings::IniFormat}; }

  // The folder is removed with the fixture, so each test starts with no INI at all.
  QTemporaryDir pasta;
  // While it lives, it collects in caixas the boxes the code raises, so tests can count and read
  // them.
  MessageRecorder mensagens;
};

// The window has its fixed design size and caption, with two trailing spaces; the tabs, default
// layout and control geometries are checked against the design numbers.
TEST_F(ShellTest, WindowHasTheFixedSizeAndDesignCaption) {
  TfrmEtiquetas frm(Caminhos());
  EXPECT_EQ(frm.size(), QSize(932, 541));
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(frm.minimumSize(), frm.maximumSize());
  EXPECT_EQ(frm.windowTitle(), QStringLiteral("IMPRESSÃO ETIQUETAS  "));
  EXPECT_EQ(ControlesEtiquetas(frm).PageControl1->tabText(0), QStringLiteral("CONFIGURAÇÕES [F2]"));
  EXPECT_EQ(ControlesEtiquetas(frm).PageControl1->tabText(1), QStringLiteral("DIGITAÇÃO [F3]"));
  EXPECT_EQ(ControlesEtiquetas(frm).ComboBox1->currentText(), QStringLiteral("NORMAL (CÓDIGO DE BARRAS)"));
  EXPECT_EQ(ControlesEtiquetas(frm).Panel1->size(), QSize(289, 109));
  EXPECT_TRUE(ControlesEtiquetas(frm).Panel1->isHidden());
  EXPECT_EQ(ControlesEtiquetas(frm).DBGrid1->geometry(), QRect(0, 154, 932, 365));
  EXPECT_EQ(ControlesEtiquetas(frm).btnLogoff->geometry(), QRect(702, 84, 108, 41));
  EXPECT_EQ(ControlesEtiquetas(frm).AdvGlowButton5->geometry(), QRect(612, 84, 86, 41));
}

// A missing INI gives temperature 10, model 1, port 0 and advance "600". In the window, model 1
// shows as "etqPpla" and port 0 as "LPT1", taken from the design lists.
TEST_F(ShellTest, SettingsDefaultWithoutAnIniFile) {
  const ConfiguracaoImpressora padrao = ConfiguracaoImpressora::Ler(Caminhos().ini);
  EXPECT_EQ(padrao.temperatura, 10);
  EXPECT_EQ(padrao.modelo, 1);
  EXPECT_EQ(padrao.porta, 0);
  EXPECT_EQ(padrao.avanco, QStringLiteral("600"));

  TfrmEtiquetas frm(Caminhos());
  EXPECT_EQ(ControlesEtiquetas(frm).SpinEdit1->value(), 10);
  EXPECT_EQ(ControlesEtiquetas(frm).cbModelo->currentText(), QStringLiteral("etqPpla"));
  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentText(), QStringLiteral("LPT1"));
  EXPECT_EQ(ControlesEtiquetas(frm).eAvanco->text(), QStringLiteral("600"));
  // Reading the configuration must not create the file.
  EXPECT_FALSE(QFile::exists(Caminhos().ini)) << "reading never writes";
}

// Installed, a user without an INI of their own gets the machine's defaults;
// the first save makes the user's INI from them, and the defaults stay as
// they were.
TEST_F(ShellTest, TheMachinesDefaultsStandUntilTheUserSavesTheirOwn) {
  CaminhosPrograma caminhos = Caminhos();
  // The user's INI sits in a "usuario" subfolder that does not exist yet, so the first save has to
  // create the path as well as the file.
  caminhos.ini = pasta.filePath(QStringLiteral("usuario/etiquetas.ini"));
  caminhos.iniPadrao = pasta.filePath(QStringLiteral("padrao.ini"));
  {
    // The braces make this QSettings write padrao.ini before the window reads it.
    QSettings padrao(caminhos.iniPadrao, QSettings::IniFormat);
    padrao.setValue(QStringLiteral("Alinhamento/Temperatura"), 12);
    // A connection key in the defaults shows later that the user's INI copied the whole defaults
    // file, not just the printer keys.
    padrao.setValue(QStringLiteral("Conexao/Porta"), 3307);
  }
  {
    TfrmEtiquetas frm(caminhos);
    ControlesEtiquetas c(frm);
    EXPECT_EQ(c.SpinEdit1->value(), 12);
    c.SpinEdit1->setValue(14);
    // AdvGlowButton1 saves the settings and then reads them back. A value of 14 after the click
    // shows that the reload came from the new user INI, not from the defaults.
    QTest::mouseClick(c.AdvGlowButton1, Qt::LeftButton);
    EXPECT_EQ(c.SpinEdit1->value(), 14) << "the reload reads the user's INI";
  }
  // Once the user's INI exists, IniLido names it instead of the defaults file.
  EXPECT_EQ(caminhos.IniLido(), caminhos.ini);
  EXPECT_EQ(ConfiguracaoImpressora::Ler(caminhos.ini).temperatura, 14);
  EXPECT_EQ(ConfiguracaoImpressora::Ler(caminhos.iniPadrao).temperatura, 12);
  EXPECT_EQ(ConfiguracaoConexao::Ler(caminhos.ini).porta, 3307) << "the user's INI began as the defaults";
  // One box only: the missing-configuration box from construction. A failed save would have added
  // a second.
  EXPECT_EQ(mensagens.caixas.size(), 1u) << "the missing configuration file's only: the save went through";
}

// Each layout has its own stock: layout 0 defaults to 100×25 with 3 columns, and layout 1 to 30
// high with 2 columns. Switching ComboBox1 swaps the spin boxes' values, and edits stay with the
// layout they were made on.
TEST_F(ShellTest, TheLabelStockOfEachLayoutIsSetOnTheSettingsTabAndKeptInTheIni) {
  {
    TfrmEtiquetas frm(Caminhos());
    ControlesEtiquetas c(frm);
    EXPECT_EQ(c.spnLarguraEtiqueta->value(), 100);
    EXPECT_EQ(c.spnAlturaEtiqueta->value(), 25);
    EXPECT_EQ(c.spnColunasEtiqueta->value(), 3);
    c.ComboBox1->setCurrentIndex(1);  // "2 COLUNAS (PREÇO POR QUANTIDADE)"
    EXPECT_EQ(c.spnAlturaEtiqueta->value(), 30);
    EXPECT_EQ(c.spnColunasEtiqueta->value(), 2);
    c.spnLarguraEtiqueta->setValue(80);
    c.spnAlturaEtiqueta->setValue(40);
    c.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(c.spnLarguraEtiqueta->value(), 100);  // each layout keeps its own
    QTest::mouseClick(c.AdvGlowButton1, Qt::LeftButton);
  }
  const ConfiguracaoImpressora lida = ConfiguracaoImpressora::Ler(Caminhos().ini);
  // Layout 1 keeps the 80×40 typed while it was current, and layout 0 is unchanged, after save and
  // read.
  EXPECT_EQ(lida.estoques[1], (EstoqueEtiqueta{80, 40, 2}));
  EXPECT_EQ(lida.estoques[0], (EstoqueEtiqueta{100, 25, 3}));

  // A stock no printer has is the layout's own.
  Ini().setValue(QStringLiteral("Etiqueta/Largura1"), QStringLiteral("5000"));
  // A width of 5000 makes Ler drop the whole stored stock for layout 1, not only the width. The
  // saved 80×40×2 falls back to EstoquePadrao(1), and the window shows a width of 100.
  EXPECT_EQ(ConfiguracaoImpressora::Ler(Caminhos().ini).estoques[1], EstoquePadrao(1));
  TfrmEtiquetas frm(Caminhos());
  ControlesEtiquetas(frm).ComboBox1->setCurrentIndex(1);
  EXPECT_EQ(ControlesEtiquetas(frm).spnLarguraEtiqueta->value(), 100);
}

// A key that is not a number falls back to its default: "quente" gives 10 and an empty Porta gives
// 0. The text "3" still reads as 3, and the absent Avanco gives "600".
TEST_F(ShellTest, KeysThatAreNotNumbersTakeTheirDefaults) {
  {
    // The QSettings is closed at the brace, so the keys are on disk before Ler runs.
    QSettings ini = Ini();
    ini.setValue(QStringLiteral("Alinhamento/Temperatura"), QStringLiteral("quente"));
    ini.setValue(QStringLiteral("Alinhamento/Modelo"), QStringLiteral("3"));
    ini.setValue(QStringLiteral("Alinhamento/Porta"), QString());
  }
  const ConfiguracaoImpressora lida = ConfiguracaoImpressora::Ler(Caminhos().ini);
  EXPECT_EQ(lida.temperatura, 10);
  EXPECT_EQ(lida.modelo, 3);
  EXPECT_EQ(lida.porta, 0);
  EXPECT_EQ(lida.avanco, QStringLiteral("600"));
}

// Saving with no INI present creates it. Every Alinhamento key is written from the controls, and a
// stock is written for each layout.
TEST_F(ShellTest, SavingCreatesTheIniWithEveryKey) {
  TfrmEtiquetas frm(Caminhos());
  // -3 is saved unchanged, so neither the spin box range nor the save clamps it.
  ControlesEtiquetas(frm).SpinEdit1->setValue(-3);
  ControlesEtiquetas(frm).cbModelo->setCurrentIndex(3);
  ControlesEtiquetas(frm).cbPorta->setCurrentIndex(2);
  ControlesEtiquetas(frm).eAvanco->setText(QStringLiteral("450"));

  QTest::mouseClick(ControlesEtiquetas(frm).AdvGlowButton1, Qt::LeftButton);

  QSettings ini = Ini();
  // Only these two groups are written; Conexao is not written from the window.
  EXPECT_EQ(ini.childGroups(), QStringList({QStringLiteral("Alinhamento"), QStringLiteral("Etiqueta")}));
  // The label stock of each layout, at its defaults.
  EXPECT_EQ(ini.value(QStringLiteral("Etiqueta/Largura0")).toString(), QStringLiteral("100"));
  EXPECT_EQ(ini.value(QStringLiteral("Etiqueta/Altura0")).toString(), QStringLiteral("25"));
  EXPECT_EQ(ini.value(QStringLiteral("Etiqueta/Colunas0")).toString(), QStringLiteral("3"));
  EXPECT_EQ(ini.value(QStringLiteral("Etiqueta/Colunas1")).toString(), QStringLiteral("2"));
  // Altura2 shows that a third layout's stock is written too, at its default height of 30.
  EXPECT_EQ(ini.value(QStringLiteral("Etiqueta/Altura2")).toString(), QStringLiteral("30"));
  ini.beginGroup(QStringLiteral("Alinhamento"));
  // Exactly five keys: the position and the name of the port are both written, so "LPT3" travels
  // with index 2.
  EXPECT_EQ(ini.childKeys().size(), 5);
  EXPECT_EQ(ini.value(QStringLiteral("Temperatura")).toString(), QStringLiteral("-3"));
  EXPECT_EQ(ini.value(QStringLiteral("Modelo")).toString(), QStringLiteral("3"));
  EXPECT_EQ(ini.value(QStringLiteral("Porta")).toString(), QStringLiteral("2"));
  EXPECT_EQ(ini.value(QStringLiteral("NomePorta")).toString(), QStringLiteral("LPT3"));
  EXPECT_EQ(ini.value(QStringLiteral("Avanco")).toString(), QStringLiteral("450"));
  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentText(), QStringLiteral("LPT3"));
  // The only box is the one from construction, so the save itself reported nothing.
  EXPECT_TRUE(mensagens.caixas.size() == 1u) << "only the missing configuration file was reported";
}

// A port typed by hand is on no list. It is saved with position -1, and after both the reload and
// a restart the combo shows no selection but keeps the typed text.
TEST_F(ShellTest, ATypedPortIsKeptThroughSaveAndRestart) {
  for (const char* porta : {"TCP:127.0.0.1:9100", "FILE:/tmp/etiquetas.prn", "/dev/ttyUSB0"}) {
    SCOPED_TRACE(porta);
    {
      TfrmEtiquetas frm(Caminhos());
      ControlesEtiquetas(frm).cbPorta->setEditText(QString::fromUtf8(porta));
      QTest::mouseClick(ControlesEtiquetas(frm).AdvGlowButton1, Qt::LeftButton);
      EXPECT_EQ(Ini().value(QStringLiteral("Alinhamento/Porta")).toString(), QStringLiteral("-1"));
      EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentText(), QString::fromUtf8(porta)) << "the reload keeps it";
    }
    TfrmEtiquetas reiniciado(Caminhos());
    EXPECT_EQ(ControlesEtiquetas(reiniciado).cbPorta->currentIndex(), -1);
    EXPECT_EQ(ControlesEtiquetas(reiniciado).cbPorta->currentText(), QString::fromUtf8(porta));
  }
}

// A saved port is found by its name when the printer list changes. A moved name is picked at its
// new position, and a removed name gives no selection but keeps its text. A file without a name
// falls back on the stored position: 1 gives "pdf".
TEST_F(ShellTest, ASavedPrinterIsFoundByNameWhenThePrintersChange) {
  const struct {
    const char* caso;
    QVariant nome;  // invalid: an INI written before names were kept
    int posicao;
    QStringList impressoras;
    int esperada;
    QString texto;
  } casos[] = {
      {"moved", QStringLiteral("etiquetadora"), 0, {"laser", "pdf", "etiquetadora"}, 2, "etiquetadora"},
      {"removed", QStringLiteral("etiquetadora"), 1, {"laser", "pdf"}, -1, "etiquetadora"},
      {"older file", QVariant(), 1, {"laser", "pdf"}, 1, "pdf"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    // Each case starts without the last case's INI. Otherwise the "moved" case's NomePorta would
    // remain in the file for the "older file" case.
    QFile::remove(Caminhos().ini);
    {
      QSettings ini = Ini();
      ini.setValue(QStringLiteral("Alinhamento/Porta"), caso.posicao);
      if (caso.nome.isValid()) ini.setValue(QStringLiteral("Alinhamento/NomePorta"), caso.nome);
    }
    TfrmEtiquetas frm(Caminhos());
    // The list is replaced after construction, and LerINI then applies the INI to it, as if the
    // installed printers had changed since the save.
    ControlesEtiquetas(frm).cbPorta->clear();
    ControlesEtiquetas(frm).cbPorta->addItems(caso.impressoras);

    frm.LerINI();

    EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentIndex(), caso.esperada);
    EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentText(), caso.texto);
  }
}

TEST_F(ShellTest, StoredPositionOutsideTheListSelectsNothing) {
  TfrmEtiquetas frm(Caminhos());
  ControlesEtiquetas(frm).cbPorta->clear();
  ControlesEtiquetas(frm).cbPorta->addItems({QStringLiteral("etiquetadora"), QStringLiteral("laser")});
  // Position 3 in a two-item list, with no name stored, leaves nothing to select and nothing to
  // show.
  Ini().setValue(QStringLiteral("Alinhamento/Porta"), 3);

  frm.LerINI();

  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentIndex(), -1);
  EXPECT_EQ(ControlesEtiquetas(frm).cbPorta->currentText(), QString());
}

// The INI's folder is a plain file, so the INI can never be created. The save must report that
// once, with the full path, and must not put the stored values back over what the user typed.
TEST_F(ShellTest, UnwritableIniIsReportedAndKeepsWhatTheUserSet) {
  // Root writes into read-only folders, so the folder is a plain file here.
  QFile bloqueio(pasta.filePath(QStringLiteral("pasta")));
  ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
  bloqueio.close();
  CaminhosPrograma caminhos = Caminhos();
  caminhos.ini = pasta.filePath(QStringLiteral("pasta/etiquetas.ini"));
  TfrmEtiquetas frm(caminhos);
  // This removes the missing-configuration box from construction, so the count below sees only the
  // save.
  mensagens.caixas.clear();
  ControlesEtiquetas(frm).eAvanco->setText(QStringLiteral("321"));

  QTest::mouseClick(ControlesEtiquetas(frm).AdvGlowButton1, Qt::LeftButton);

  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Não foi possível gravar as configurações em ") + caminhos.ini);
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_EQ(ControlesEtiquetas(frm).eAvanco->text(), QStringLiteral("321"));
}

// Runs the shell fixture with a shown and active window, since focus moves and key delivery need
// an active window.
class EnterAsTabTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    frm = std::make_unique<TfrmEtiquetas>(Caminhos());
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  }
  std::unique_ptr<TfrmEtiquetas> frm;
  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
};

// ProximoControle gives the next control in Enter order: code, then quantity, then CheckBox1. The
// keypad Enter in the price field sends the focus back to the quantity.
TEST_F(EnterAsTabTest, EnterWalksTheEntryFieldsSkippingHiddenOnes) {
  // Enter in the code and the quantity belongs to the entry cycle; the order
  // around them still skips the hidden boxes.
  // The read-only price takes no focus.
  EXPECT_EQ(EnterAsTab::ProximoControle(ui().edtCodProd), ui().edtQt);
  EXPECT_EQ(EnterAsTab::ProximoControle(ui().edtQt), ui().CheckBox1);
  ui().edtPr->setFocus();
  QTest::keyClick(ui().edtPr, Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), ui().edtQt);
}

// On Enter, the control's own returnPressed runs while the focus is still on it. Only then does
// the focus move to the save button, and the key reaches the window object once and is not passed
// on.
TEST_F(EnterAsTabTest, EnterRunsTheControlsOwnHandlerFirstAndIsSwallowed) {
  QWidget* focoNoHandler = nullptr;
  ui().PageControl1->setCurrentWidget(ui().TabSheet1);
  QObject::connect(ui().eAvanco, &QLineEdit::returnPressed, frm.get(),
                   [&] { focoNoHandler = QApplication::focusWidget(); });
  int teclasNaJanela = 0;
  // Counts every KeyPress delivered to the window object. It returns false, so it only watches and
  // never takes a key.
  struct Contador : QObject {
    int* n;
    explicit Contador(int* contador) : n(contador) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) ++*n;
      return false;
    }
  } contador(&teclasNaJanela);
  frm->installEventFilter(&contador);

  ui().eAvanco->setFocus();
  QTest::keyClick(ui().eAvanco, Qt::Key_Return);

  EXPECT_EQ(focoNoHandler, ui().eAvanco);
  EXPECT_EQ(QApplication::focusWidget(), ui().AdvGlowButton1);
  EXPECT_EQ(teclasNaJanela, 1) << "the key reaches the window once and goes no further";
}

// Enter on the check box toggles it and keeps the focus there, instead of moving on.
TEST_F(EnterAsTabTest, EnterOnTheCheckBoxClicksItAndStays) {
  ui().CheckBox1->setFocus();
  QTest::keyClick(ui().CheckBox1, Qt::Key_Return);
  EXPECT_TRUE(ui().CheckBox1->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), ui().CheckBox1);
}

// The settings tab's Enter order is model, port, temperature, advance.
TEST_F(EnterAsTabTest, EnterOnTheSettingsTabWalksItsControls) {
  ui().PageControl1->setCurrentWidget(ui().TabSheet1);
  ui().cbModelo->setFocus();
  QTest::keyClick(ui().cbModelo, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), ui().cbPorta);
  QTest::keyClick(ui().cbPorta, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), ui().SpinEdit1);
  QTest::keyClick(ui().SpinEdit1, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), ui().eAvanco);
  // cbPorta accepts typed text, and Enter in such a combo would normally insert that text as an
  // item. The count staying at the design list's 9 shows that Enter was taken before the combo saw
  // it.
  EXPECT_EQ(ui().cbPorta->count(), 9) << "Enter adds no typed entry to the list";
}

// Guardar runs the action and returns whether it finished. Abortar at i == 1 leaves both the loop
// and the action, so two items were counted and no box is shown.
TEST(ActionGuardTest, SilentAbortEndsTheActionAndTheLoopsThatCalledIt) {
  MessageRecorder mensagens;
  int itens = 0;
  const bool concluida = Guardar([&] {
    for (int i = 0; i < 5; ++i) {
      ++itens;
      if (i == 1) Abortar();
    }
  });
  EXPECT_FALSE(concluida);
  EXPECT_EQ(itens, 2);
  EXPECT_TRUE(mensagens.caixas.empty());
}

// Any other exception ends the action with one error box carrying the exception's text and the
// application title. An action that returns normally gives true.
TEST(ActionGuardTest, OtherErrorsShowTheErrorBoxWithTheirMessage) {
  MessageRecorder mensagens;
  EXPECT_FALSE(Guardar([] { throw std::runtime_error("Tabela 'x' não existe"); }));
  ASSERT_EQ(mensagens.caixas.size(), 1u);
  EXPECT_EQ(mensagens.caixas[0].texto, QStringLiteral("Tabela 'x' não existe"));
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Erro);
  EXPECT_EQ(mensagens.caixas[0].titulo, MessageService::TituloAplicacao());
  EXPECT_TRUE(Guardar([] {}));
}

TEST(MessageServiceTest, TheToolkitsButtonsSpeakTheUsersLanguage) {
  // The Portuguese translator is installed, so the toolkit's standard buttons are labelled in
  // Portuguese.
  QTranslator* traducao = InstalarTraducoes(QLocale(QLocale::Portuguese, QLocale::Brazil));
  ASSERT_NE(traducao, nullptr);
  QStringList botoes;
  // The timer fires inside the question box's modal loop. It records the button texts without
  // their '&' mnemonics and clicks No. If no box is active it does nothing, and the list below
  // stays empty.
  QTimer::singleShot(0, [&] {
    auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caixa) return;
    for (const QAbstractButton* botao : caixa->buttons()) botoes << botao->text().remove(QLatin1Char('&'));
    QTest::mouseClick(caixa->button(QMessageBox::No), Qt::LeftButton);
  });
  const bool sim = MessageService::Perguntar(QStringLiteral("Deseja limpar?"), QStringLiteral("Atenção"));
  // The translator is removed from the application before it is deleted, so later tests do not run
  // with it.
  QCoreApplication::removeTranslator(traducao);
  delete traducao;
  EXPECT_FALSE(sim);
  // The list is sorted, since the order of the buttons depends on the platform style.
  botoes.sort();
  EXPECT_EQ(botoes, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
}

TEST(MessageServiceTest, QuestionsTakeTheQueuedAnswersInOrder) {
  // The queued answers are used in order, No and then Sim. Mensagem takes no answer and is
  // recorded as a plain OK box with no icon.
  MessageRecorder mensagens({MsgResult::Nao, MsgResult::Sim});
  EXPECT_FALSE(MessageService::Perguntar(QStringLiteral("Deseja limpar?"), QStringLiteral("Atenção")));
  EXPECT_TRUE(MessageService::Perguntar(QStringLiteral("Deseja limpar?"), QStringLiteral("Atenção")));
  MessageService::Mensagem(QStringLiteral("Nao encontrado"));
  ASSERT_EQ(mensagens.caixas.size(), 3u);
  EXPECT_EQ(mensagens.caixas[0].icone, MsgIcon::Pergunta);
  EXPECT_EQ(mensagens.caixas[0].botoes, MsgButtons::SimNao);
  EXPECT_EQ(mensagens.caixas[2].icone, MsgIcon::Nenhum);
  EXPECT_EQ(mensagens.caixas[2].botoes, MsgButtons::Ok);
}

}  // namespace
}  // namespace etiquetas
