/*
 * The main window. It owns the default database connection and every query on it, keeps printer
 * and label-stock settings from the INI file, and starts the program either in its constructor or
 * once the first login dialog has painted. Start-up connects to one of the configured servers,
 * adds the company to the title, fills the printer list, runs the schema upgrades and loads the
 * shop's designs, then reads the INI. TLogin calls Entrar, which reserves the user and opens their
 * list. The stock spin boxes edit estoques_, one entry per layout in ComboBox1, and GravarINI
 * writes them back.
 */
#include "janelas/principal/JanelaPrincipal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimer>

#include <functional>
#include <utility>

#include "nucleo/ActionGuard.h"
#include "janelas/comum/CaixaTexto.h"
#include "janelas/comum/EnterAsTab.h"
#include "janelas/comum/ItemIndex.h"
#include "nucleo/MessageService.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ModelosLoja.h"
#include "nucleo/Sessao.h"
#include "janelas/login/JanelaLogin.h"
#include "dados/ComandosBanco.h"
#include "dados/ListaQuery.h"
#include "dados/Reconexao.h"
#include "dados/SchemaUpgrade.h"
#include "etq/PexDevice.h"
#include "nucleo/ComandosLista.h"
#include "nucleo/TrabalhoImpressao.h"
#include "ui_JanelaPrincipal.h"

using etiquetas::Guardado;
using etiquetas::MessageService;
using etiquetas::MsgIcon;

namespace {

// Runs `inicio` once: two turns of the event loop after `janela` has first
// painted, or at once when a key or a click reaches the program before then,
// so nothing typed meets a start-up that has not run. The filter goes with
// the window.
void IniciarDepoisDePintar(QWidget& janela, std::function<void()> inicio) {
  // The filter is parented to the window, so it is deleted with it.
  class Filtro : public QObject {
   public:
    Filtro(QWidget& janela, std::function<void()> inicio)
        : QObject(&janela), janela_(janela), inicio_(std::move(inicio)) {
      // It is installed on the application, so a key or click reaching any widget counts, not just
      // the window.
      QCoreApplication::instance()->installEventFilter(this);
    }

   protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
      // Once inicio_ has run it is empty, and every event passes untouched.
      if (!inicio_) return false;
      switch (evento->type()) {
        case QEvent::Paint:
          // A turn more: what the paint left for the window system goes out first.
          if (objeto == &janela_)
            QTimer::singleShot(0, &janela_, [this] { QTimer::singleShot(0, &janela_, [this] { Iniciar(); }); });
          break;
        case QEvent::KeyPress:
        // A key or click starts the program first and is still delivered, because the filter
        // returns false.
        case QEvent::MouseButtonPress: Iniciar(); break;
        default: break;
      }
      return false;
    }

   private:
    void Iniciar() {
      // inicio_ is emptied before the call. Events that arrive while it runs, such as a paint or
      // key in a nested event loop, therefore cannot start it a second time.
      if (inicio_) std::exchange(inicio_, nullptr)();
    }

    QWidget& janela_;
    std::function<void()> inicio_;
  };
  new Filtro(janela, std::move(inicio));
}

// The windows are laid out for Tahoma. Where the system has no Tahoma of its
// own, Wine's metric-compatible one is used when it is installed.
void CarregarTahoma() {
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
  // A missing file makes addApplicationFont return -1, which is ignored; the windows then use the
  // default font.
  for (const char* arquivo : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    QFontDatabase::addApplicationFont(QString::fromLatin1(arquivo));
}

}  // namespace

TfrmEtiquetas::TfrmEtiquetas(const etiquetas::CaminhosPrograma& caminhos, QWidget* parent, Inicio inicio)
    : QWidget(parent),
      Caminhos(caminhos),
      Connection(QString::fromLatin1(QSqlDatabase::defaultConnection)),
      ui(std::make_unique<Ui::TfrmEtiquetas>()),
      conexao_(Connection),
      qryLista(Connection),
      qryInsert(Connection),
      qryProduto(Connection),
      qryCliente(Connection),
      qryParametros(Connection),
      qryEmpresa(Connection),
      QueryLogin(Connection),
      qryVerifique(Connection),
      qryReparar(Connection),
      entrada_({qryLista, qryProduto, qryInsert, qryCliente, qryParametros, qryVerifique, qryReparar}),
      programa_(etiquetas::ConfiguracaoPrograma::Ler(caminhos.IniLido())),
      leitura_(programa_.intervaloLeitorMs),
      leituraForaDoCodigo_(programa_.intervaloLeitorMs) {
  CarregarTahoma();
  ui->setupUi(this);
  // Each query gets a name and becomes a child of the window.
  for (auto [consulta, nome] : {std::pair{&qryLista, "qryLista"},
                                {&qryInsert, "qryInsert"},
                                {&qryProduto, "qryProduto"},
                                {&qryCliente, "qryCliente"},
                                {&qryParametros, "qryParametros"},
                                {&qryEmpresa, "qryEmpresa"},
                                {&QueryLogin, "QueryLogin"},
                                {&qryVerifique, "qryVerifique"},
                                {&qryReparar, "qryReparar"}}) {
    consulta->setObjectName(QString::fromLatin1(nome));
    consulta->setParent(this);
  }
  // There is no maximise button, to match the fixed size set next.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(932, 541);
  if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());

  etiquetas::ForcarCaixa(ui->edtCodProd, etiquetas::CaixaTexto::Caixa::Alta);
  // The pattern also accepts an empty box, so the codes can be cleared.
  const QRegularExpression digitos(QStringLiteral("[0-9]*"));
  ui->edtCodCli->setValidator(new QRegularExpressionValidator(digitos, ui->edtCodCli));
  ui->Edit4->setValidator(new QRegularExpressionValidator(digitos, ui->Edit4));
  ui->DBGrid1->addAction(ui->EXCLUIR1);
  new etiquetas::EnterAsTab(this);

  // After a reconnect the column is added again, the user's reservation is made again on the new
  // session, and the server label is updated.
  conexao_.AposReabrir([this] {
    AcrescentarColunaQtEmbalagem();
    // The server forgot the reservation with the old connection.
    if (!etiquetas::CODUSUARIO.isEmpty()) etiquetas::ReservarUsuario(Connection, etiquetas::CODUSUARIO);
    // A lost connection may have moved on to another server.
    MostrarServidor();
  });
  qryEmpresa.SetSql(etiquetas::kSqlEmpresa);
  qryCliente.SetSql(etiquetas::lista_sql::NenhumCliente());
  qryParametros.SetSql(etiquetas::lista_sql::Parametros());

  // Keys for what the mouse does, shown on the tabs and buttons.
  const auto atalho = [this](int tecla, std::function<void()> acao) {
    connect(new QShortcut(QKeySequence(tecla), this), &QShortcut::activated, this, Guardado(std::move(acao)));
  };
  atalho(Qt::Key_F2, [this] { ui->PageControl1->setCurrentWidget(ui->TabSheet1); });
  atalho(Qt::Key_F3, [this] {
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    ui->edtCodProd->setFocus(Qt::ShortcutFocusReason);
    ui->edtCodProd->selectAll();
  });
  // F8 and F9 click the buttons, so they follow the same path as the mouse.
  atalho(Qt::Key_F8, [this] { ui->btnVisualizar->click(); });
  atalho(Qt::Key_F9, [this] { ui->AdvGlowButton3->click(); });

  connect(ui->AdvGlowButton1, &QPushButton::clicked, this, Guardado([this] { SalvarConfiguracoes(); }));
  // The stock boxes show and change the stock of the layout chosen in "MODELO ETIQUETA".
  connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, [this] { MostrarEstoque(); });
  for (QSpinBox* caixa : {ui->spnLarguraEtiqueta, ui->spnAlturaEtiqueta, ui->spnColunasEtiqueta})
    connect(caixa, &QSpinBox::valueChanged, this, [this] {
      // Edits go to the current layout's entry. An index outside estoques_, such as before LerINI
      // has filled it, is ignored.
      const int layout = ui->ComboBox1->currentIndex();
      if (layout < 0 || std::size_t(layout) >= estoques_.size()) return;
      estoques_[std::size_t(layout)] = {double(ui->spnLarguraEtiqueta->value()), double(ui->spnAlturaEtiqueta->value()),
                                        ui->spnColunasEtiqueta->value()};
    });
  connect(ui->btnLogoff, &QPushButton::clicked, this, Guardado([this] { TrocarUsuario(); }));
  PrepararLista();
  PrepararBalcao();
  PrepararPedidos();
  PrepararImpressao();
  PrepararExcel();

  // Inicio::AoCriar starts at once. Any other value leaves the start to the first MostrarLogin.
  if (inicio == Inicio::AoCriar)
    etiquetas::Guardar([this] { IniciarPrograma(); });
  else
    inicioPendente_ = true;
}

TfrmEtiquetas::~TfrmEtiquetas() = default;

void TfrmEtiquetas::IniciarPrograma() {
  // These defaults hold only until LerINI replaces them from the INI.
  ui->SpinEdit1->setValue(15);
  ui->cbModelo->setCurrentIndex(1);
  ui->PageControl1->setCurrentWidget(ui->TabSheet2);
  ui->ComboBox1->setCurrentIndex(0);

  // Empty when the configuration file cannot be read.
  const std::optional<QStringList> servidores = etiquetas::LerServidores(Caminhos.configuracao);
  if (!servidores) {
    MessageService::Mostrar(
        QStringLiteral("Está faltando o arquivo de configuração do sistema procure o responsável pelo sistema."),
        QStringLiteral("Atenção!"), MsgIcon::Erro);
    etiquetas::Terminar();
  } else if (!etiquetas::Conectar(conexao_.Banco(), *servidores,
                                  etiquetas::ConfiguracaoConexao::Ler(Caminhos.IniLido()),
                                  [this] { AcrescentarColunaQtEmbalagem(); })) {
    // Without a connection the remaining steps could do nothing visible.
    MessageService::Mostrar(QStringLiteral("Não foi possível conectar ao banco de dados"), QStringLiteral("Atenção"),
                            MsgIcon::Informacao);
    etiquetas::Terminar();
  } else {
    MostrarServidor();
    try {
      // Closing first makes the company row be read again.
      qryEmpresa.Close();
      qryEmpresa.Open();
      setWindowTitle(windowTitle() + QStringLiteral(" | ") + qryEmpresa.AsString(QStringLiteral("cnpj")) +
                     QStringLiteral(" | ") + qryEmpresa.AsString(QStringLiteral("fantasia")));
    } catch (const etiquetas::DbError&) {
      // Without the company row the caption keeps its design text.
    }

    ui->cbPorta->clear();
    for (const std::string& impressora : etq::ImpressorasInstaladas())
      ui->cbPorta->addItem(QString::fromStdString(impressora));
    ui->cbPorta->setCurrentIndex(0);

    // When the check itself fails, the type change runs as it always did.
    const auto quantidadeJaBigint = [this] {
      try {
        qryInsert.Close();
        qryInsert.Clear();
        qryInsert.Add(etiquetas::kQuantidadeJaBigint);
        qryInsert.Open();
        return !qryInsert.IsEmpty();
      } catch (const etiquetas::DbError&) {
        return false;
      }
    };
    for (const QString& comando : etiquetas::kUpgradeStatements) {
      // Only the last statement is checked. Because of &&, the check query runs once, for that
      // statement alone.
      if (comando == etiquetas::kUpgradeStatements.back() && quantidadeJaBigint()) continue;
      try {
        qryInsert.Close();
        qryInsert.Clear();
        qryInsert.Add(comando);
        qryInsert.Execute();
      } catch (const etiquetas::DbError&) {
        // An up-to-date database refuses the upgrade; nothing to report.
      }
    }
    CarregarModelosDaLoja();
  }
  // Reached in all three branches, so the settings boxes are filled even when start-up failed.
  LerINI();
}

void TfrmEtiquetas::AcrescentarColunaQtEmbalagem() {
  // Fails harmlessly once the column exists.
  QSqlQuery(conexao_.Banco()).exec(etiquetas::kUpgradeQtEmbalagem);
}

void TfrmEtiquetas::MostrarServidor() {
  ui->lblServidor->setText(QStringLiteral("Servidor: ") + etiquetas::ServidorAtual(Connection));
}

void TfrmEtiquetas::LerINI() {
  const auto configuracao = etiquetas::ConfiguracaoImpressora::Ler(Caminhos.IniLido());
  ui->SpinEdit1->setValue(configuracao.temperatura);
  ui->cbModelo->setCurrentIndex(configuracao.modelo);
  // A saved name is matched exactly, with case. If nothing matches, the index becomes -1 and the
  // name is typed in. Without a saved name, the saved index is used.
  if (configuracao.nomePorta) {
    // A printer by its name wherever it now stands; a port not in the list as typed.
    const int posicao = ui->cbPorta->findText(*configuracao.nomePorta, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui->cbPorta->setCurrentIndex(posicao);
    if (posicao < 0) ui->cbPorta->setEditText(*configuracao.nomePorta);
  } else {
    ui->cbPorta->setCurrentIndex(configuracao.porta);
  }
  ui->eAvanco->setText(configuracao.avanco);
  estoques_ = configuracao.estoques;
  // Shows the stock of whichever layout is selected now.
  MostrarEstoque();
}

void TfrmEtiquetas::CarregarModelosDaLoja() {
  const QString escolhido = ui->ComboBox1->currentText();
  QStringList nomes;
  try {
    nomes = etiquetas::ModelosLoja(Connection).Nomes();
  } catch (const etiquetas::DbError&) {
    // Without the designs' table only the built-in designs are offered.
  }
  // Blocking stops currentIndexChanged from reaching MostrarEstoque while items are removed and
  // added. It runs once at the end.
  QSignalBlocker bloqueio(ui->ComboBox1);
  while (ui->ComboBox1->count() > etiquetas::kModelosEmbutidos) ui->ComboBox1->removeItem(ui->ComboBox1->count() - 1);
  ui->ComboBox1->addItems(nomes);
  // The earlier choice is found again by its text. If it is gone, the first layout is chosen.
  ui->ComboBox1->setCurrentIndex(std::max(0, ui->ComboBox1->findText(escolhido)));
  bloqueio.unblock();
  MostrarEstoque();
}

// A layout with no saved entry, including index -1, gets EstoquePadrao's stock.
etiquetas::EstoqueEtiqueta TfrmEtiquetas::EstoqueDoLayout() const {
  const int layout = ui->ComboBox1->currentIndex();
  return layout >= 0 && std::size_t(layout) < estoques_.size() ? estoques_[std::size_t(layout)]
                                                               : etiquetas::EstoquePadrao(layout);
}

void TfrmEtiquetas::MostrarEstoque() {
  const etiquetas::EstoqueEtiqueta e = EstoqueDoLayout();
  // With signals blocked, showing the values does not write them back into estoques_ through the
  // valueChanged handler.
  for (QSpinBox* caixa : {ui->spnLarguraEtiqueta, ui->spnAlturaEtiqueta, ui->spnColunasEtiqueta})
    caixa->blockSignals(true);
  // int() cuts off decimals, so a stock of 50.8 mm shows as 50.
  ui->spnLarguraEtiqueta->setValue(int(e.largura));
  ui->spnAlturaEtiqueta->setValue(int(e.altura));
  ui->spnColunasEtiqueta->setValue(e.colunas);
  for (QSpinBox* caixa : {ui->spnLarguraEtiqueta, ui->spnAlturaEtiqueta, ui->spnColunasEtiqueta})
    caixa->blockSignals(false);
  // The price table prints one label per list row; a shop's design carries its own stock.
  const bool embutido = ui->ComboBox1->currentIndex() < etiquetas::kModelosEmbutidos;
  ui->spnLarguraEtiqueta->setEnabled(embutido);
  ui->spnAlturaEtiqueta->setEnabled(embutido);
  ui->spnColunasEtiqueta->setEnabled(embutido && ui->ComboBox1->currentIndex() != etiquetas::LayoutTabelaDePrecos);
  ui->lblEstoqueDoModelo->setText(QStringLiteral("ETIQUETA DO MODELO ") + ui->ComboBox1->currentText());
}

void TfrmEtiquetas::GravarINI() {
  etiquetas::ConfiguracaoImpressora configuracao;
  configuracao.temperatura = ui->SpinEdit1->value();
  configuracao.modelo = etiquetas::ItemIndex(*ui->cbModelo);
  configuracao.porta = etiquetas::ItemIndex(*ui->cbPorta);
  // Both the index and the text of the port are saved, and LerINI prefers the text.
  configuracao.nomePorta = ui->cbPorta->currentText();
  configuracao.avanco = ui->eAvanco->text();
  configuracao.estoques = estoques_;
  if (!Caminhos.CriarIniDoUsuario() || !configuracao.Gravar(Caminhos.ini)) {
    // Reloading now would throw away what the user set; stop here instead.
    MessageService::Mostrar(QStringLiteral("Não foi possível gravar as configurações em ") + Caminhos.ini,
                            QStringLiteral("Atenção"), MsgIcon::Erro);
    // Abortar runs only when the file cannot be created or written.
    etiquetas::Abortar();
  }
}

void TfrmEtiquetas::SalvarConfiguracoes() {
  GravarINI();
  // Reading back shows exactly what was stored.
  LerINI();
}

bool TfrmEtiquetas::MostrarLogin() {
  // Once the program is ending, no dialog opens and the answer is false.
  if (etiquetas::Terminando()) return false;
  TLogin Login(this, QueryLogin, Connection, Caminhos.IniLido(),
               [this](const etiquetas::UsuarioEncontrado& usuario) { Entrar(usuario); });
  // The pending start is used up on the first login only. Later logins show the dialog alone.
  if (inicioPendente_) {
    inicioPendente_ = false;
    IniciarDepoisDePintar(Login, [this, &Login] {
      etiquetas::Guardar([this] { IniciarPrograma(); });
      // If the start-up ended the program, the dialog closes as rejected instead of waiting for
      // input.
      if (etiquetas::Terminando()) Login.done(QDialog::Rejected);
    });
  }
  // Login, and the filter that is its child, live until exec returns, which keeps the captured
  // reference valid.
  return Login.exec() == QDialog::Accepted && !etiquetas::Terminando();
}

void TfrmEtiquetas::Entrar(const etiquetas::UsuarioEncontrado& usuario) {
  // A different user releases the previous user's reservation. The same user logging in again
  // keeps it.
  if (!etiquetas::CODUSUARIO.isEmpty() && etiquetas::CODUSUARIO != usuario.codusur)
    etiquetas::LiberarUsuario(Connection, etiquetas::CODUSUARIO);
  etiquetas::CODUSUARIO = usuario.codusur;
  etiquetas::LOGINUSUARIO = usuario.login;
  etiquetas::AbrirLista(qryLista, etiquetas::CODUSUARIO);
  ui->btnLogoff->setText(QStringLiteral("LOGOFF DE: ") + usuario.login);
  // The undo history belongs to the previous user's list, so it is cleared.
  desfazer_.clear();
  // The next scan goes straight into an empty code box.
  ui->PageControl1->setCurrentWidget(ui->TabSheet2);
  EsvaziarCodigo();
  ui->edtCodProd->setFocus(Qt::OtherFocusReason);
  // A failed reservation only warns, and the login goes ahead.
  if (!etiquetas::ReservarUsuario(Connection, usuario.codusur))
    MessageService::Mostrar(
        QStringLiteral("O usuário %1 já está com a lista de etiquetas aberta em outra janela (neste ou em outro "
                       "computador). As duas janelas mostram a mesma lista: cada uma a lê de novo ao voltar "
                       "para a frente e após cada inclusão.")
            .arg(usuario.login),
        QStringLiteral("Atenção"), MsgIcon::Aviso);
}

void TfrmEtiquetas::TrocarUsuario() {
  // The query is emptied before a new check starts.
  QueryLogin.Close();
  QueryLogin.Clear();
  MostrarLogin();
}

void TfrmEtiquetas::EncerrarPrograma() {
  conexao_.Banco().close();
  etiquetas::Terminar();
}

void TfrmEtiquetas::closeEvent(QCloseEvent* evento) {
  // A running job makes the close wait for an answer. Declining keeps both the job and the window.
  if (impressao_) {
    // Closing would drop the labels not yet sent: the clerk decides.
    if (!MessageService::Perguntar(QStringLiteral("Há etiquetas sendo enviadas à impressora.\n\n"
                                                  "Sim: cancela a impressão e fecha o programa.\n"
                                                  "Não: continua imprimindo e o programa fica aberto."),
                                   QStringLiteral("Atenção"))) {
      evento->ignore();
      return;
    }
    // Resetting impressao_ drops the job before the connection is closed.
    impressao_.reset();
  }
  etiquetas::Guardar([this] { EncerrarPrograma(); });
  evento->accept();
}

void TfrmEtiquetas::changeEvent(QEvent* evento) {
  QWidget::changeEvent(evento);
  // Each time the window comes back to the front, the list is read again to pick up changes from
  // other windows.
  if (evento->type() == QEvent::ActivationChange && isActiveWindow())
    etiquetas::Guardar([this] { RelerListaDeOutraJanela(); });
}
