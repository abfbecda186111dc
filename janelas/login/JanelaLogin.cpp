/*
 * A frameless, translucent login dialog that checks the name and password against the database and
 * passes the user found to a callback. An event filter watches focus: entering a box paints it
 * yellow, leaving paints it white, and leaving the password box clicks the confirm button, so
 * Enter (turned into Tab) submits. Confirm, cancel, activation and label clicks run through
 * Guardar or Guardado. A wrong login clears the password; a barred user or a cancel ends the
 * program.
 */
#include "janelas/login/JanelaLogin.h"

#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QSqlDatabase>
#include <QUrl>

#include "nucleo/ActionGuard.h"
#include "janelas/comum/CaixaTexto.h"
#include "janelas/comum/CapturaLeituras.h"
#include "nucleo/Configuracao.h"
#include "janelas/comum/EnterAsTab.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "nucleo/VerificacaoLogin.h"
#include "ui_JanelaLogin.h"

using etiquetas::MessageService;
using etiquetas::MsgIcon;

namespace {

Q_LOGGING_CATEGORY(RegistroJanelaLogin, "etiquetas.login")

void PintarFundo(QWidget* caixa, const QColor& cor) {
  // Only the Base role changes, which is the editing area's background, on a copy of the widget's
  // palette.
  QPalette paleta = caixa->palette();
  paleta.setColor(QPalette::Base, cor);
  caixa->setPalette(paleta);
}

}  // namespace

TLogin::TLogin(QWidget* principal, etiquetas::Query& queryLogin, QString conexao, QString ini, Entrar entrar)
    : QDialog(principal),
      ui(std::make_unique<Ui::TLogin>()),
      principal_(principal),
      queryLogin_(queryLogin),
      conexao_(std::move(conexao)),
      ini_(std::move(ini)),
      entrar_(std::move(entrar)) {
  // Must run first, since every later step uses the widgets it creates.
  ui->setupUi(this);
  // A name or password typed fast is no scan.
  etiquetas::CapturaLeituras::LeituraPropria(this);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(393, 200);
  // 220 / 255 is about 86% opacity.
  setWindowOpacity(220.0 / 255.0);

  // Names are forced to upper case and passwords to lower case before the check compares them.
  etiquetas::ForcarCaixa(ui->ValorNome, etiquetas::CaixaTexto::Caixa::Alta);
  etiquetas::ForcarCaixa(ui->ValorSenha, etiquetas::CaixaTexto::Caixa::Baixa);
  // Enter moves on to the next control and is swallowed.
  new etiquetas::EnterAsTab(this);

  // The two boxes are filtered for focus changes, and Label1 for clicks.
  for (QWidget* controle :
       {static_cast<QWidget*>(ui->ValorNome), static_cast<QWidget*>(ui->ValorSenha), static_cast<QWidget*>(ui->Label1)})
    controle->installEventFilter(this);
  connect(ui->BitBtn1, &QPushButton::clicked, this, etiquetas::Guardado([this] { ConfirmarLogin(); }));
  connect(ui->BitBtn2, &QPushButton::clicked, this, etiquetas::Guardado([this] { CancelarLogin(); }));
}

TLogin::~TLogin() = default;

void TLogin::showEvent(QShowEvent* evento) {
  // Centred on the screen's available area before the first show, so the frameless window opens
  // mid-screen.
  if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
  QDialog::showEvent(evento);
  // Where a start-up without a screen shows it got this far.
  qCInfo(RegistroJanelaLogin) << "janela de login aberta";
}

bool TLogin::event(QEvent* evento) {
  // On every activation the name box takes focus, unless one of the two boxes already has it.
  if (evento->type() == QEvent::WindowActivate) etiquetas::Guardar([this] { FocarNomeAoAtivar(); });
  return QDialog::event(evento);
}

bool TLogin::eventFilter(QObject* objeto, QEvent* evento) {
  const QEvent::Type tipo = evento->type();
  if (objeto == ui->Label1) {
    // The event is not consumed, so the label still gets the release.
    if (tipo == QEvent::MouseButtonRelease) etiquetas::Guardar([this] { AbrirEndereco(); });
    return false;
  }
  if (tipo != QEvent::FocusIn && tipo != QEvent::FocusOut) return false;
  // Another window coming to the front (a message box) is no move between
  // the controls of this one.
  const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
  // A focus change caused only by window activation or a popup is not a move out of the password
  // box.
  if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return false;
  if (objeto == ui->ValorNome)
    etiquetas::Guardar([&] { tipo == QEvent::FocusIn ? DestacarNome() : ApagarDestaqueNome(); });
  else if (objeto == ui->ValorSenha)
    etiquetas::Guardar([&] { tipo == QEvent::FocusIn ? DestacarSenha() : SairDaSenha(); });
  return false;
}

void TLogin::FocarNomeAoAtivar() {
  if (!ui->ValorNome->hasFocus() && !ui->ValorSenha->hasFocus()) ui->ValorNome->setFocus(Qt::OtherFocusReason);
}

void TLogin::DestacarNome() { PintarFundo(ui->ValorNome, Qt::yellow); }

void TLogin::ApagarDestaqueNome() { PintarFundo(ui->ValorNome, Qt::white); }

void TLogin::DestacarSenha() { PintarFundo(ui->ValorSenha, Qt::yellow); }

void TLogin::SairDaSenha() {
  PintarFundo(ui->ValorSenha, Qt::white);
  // Leaving the password box by any means submits the login.
  ui->BitBtn1->click();
}

void TLogin::ConfirmarLogin() {
  // The key is read from the INI file again on every attempt.
  const QString chave = etiquetas::ConfiguracaoConexao::Ler(ini_).chaveAes;
  etiquetas::VerificacaoLogin verificacao(queryLogin_, chave);
  const auto usuario = verificacao.Verificar(ui->ValorNome->text(), ui->ValorSenha->text());
  if (!usuario) {
    MessageService::Mostrar(QStringLiteral("Senha ou login errado."), QStringLiteral("Informação"), MsgIcon::Aviso);
    ui->ValorSenha->clear();
    ui->ValorNome->setFocus(Qt::OtherFocusReason);
    return;
  }
  // A barred user never becomes the current user.
  if (!usuario->Autorizado()) {
    MessageService::Mostrar(QStringLiteral("Você está cadastrado no sistema, mas, não \r"
                                           "possui autorização para usá-lo neste momento. \r\r"
                                           "Consulte o administrador do sistema."),
                            QStringLiteral("Login não autorizado"), MsgIcon::Erro);
    // The dialog's own reject is bypassed, because the override would click cancel.
    principal_->close();
    etiquetas::Terminar();
    QDialog::reject();
    return;
  }
  entrar_(*usuario);
  accept();
}

void TLogin::CancelarLogin() {
  // Passing false fetches the named connection without opening it, just so it can be closed.
  QSqlDatabase::database(conexao_, false).close();
  etiquetas::Terminar();
  // The base reject is called because the override clicks BitBtn2, which would come back here.
  QDialog::reject();
}

// Every rejection, whether from Escape or the window's close command, goes through the cancel
// button and its guard.
void TLogin::reject() { ui->BitBtn2->click(); }

// fromUserInput turns a bare host name in the label into a full URL.
void TLogin::AbrirEndereco() { QDesktopServices::openUrl(QUrl::fromUserInput(ui->Label1->text())); }
