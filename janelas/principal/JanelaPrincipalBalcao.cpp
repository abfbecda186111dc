// The counter: a scan is never lost to the control or window that has the
// keyboard, and a scanned code the shop does not know waits aside instead of
// taking the keyboard from the scans after it.

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "janelas/comum/CapturaLeituras.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "nucleo/ActionGuard.h"
#include "nucleo/Sessao.h"
#include "ui_JanelaPrincipal.h"

namespace {

// How often the codes scanned meanwhile look for the window that held the
// keyboard to have closed, and for the server that was away.
constexpr int kEsperaJanelaMs = 100;
constexpr int kNovaTentativaMs = 2000;
constexpr int kVigiaReservaMs = 3000;

// Delete on a waiting code drops it.
class TeclasNaoEncontrados : public QObject {
 public:
  explicit TeclasNaoEncontrados(QListWidget* lista) : QObject(lista), lista_(lista) { lista->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* evento) override {
    if (evento->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(evento)->key() != Qt::Key_Delete) return false;
    delete lista_->currentItem();
    if (lista_->count() == 0) lista_->parentWidget()->hide();
    return true;
  }

 private:
  QListWidget* lista_;
};

}  // namespace

void TfrmEtiquetas::PrepararBalcao() {
  // The entry boxes tell a scan from typing themselves.
  for (QWidget* propria : {static_cast<QWidget*>(ui->edtCodProd), static_cast<QWidget*>(ui->edtQt),
                           static_cast<QWidget*>(ui->Edit4), static_cast<QWidget*>(ui->edtCodCli)})
    etiquetas::CapturaLeituras::LeituraPropria(propria);
  new etiquetas::CapturaLeituras(this, programa_.intervaloLeitorMs,
                                 [this](const QString& codigo) { GuardarLeitura(codigo); });
  esperaLeituras_ = new QTimer(this);
  connect(esperaLeituras_, &QTimer::timeout, this, [this] { LancarLeiturasGuardadas(); });

  // Over the list's top right corner, shown while a code waits in it.
  painelNaoEncontrados_ = new QFrame(this);
  painelNaoEncontrados_->setObjectName(QStringLiteral("painelNaoEncontrados"));
  painelNaoEncontrados_->setFrameShape(QFrame::Box);
  painelNaoEncontrados_->setAutoFillBackground(true);
  auto* arranjo = new QVBoxLayout(painelNaoEncontrados_);
  arranjo->setContentsMargins(3, 3, 3, 3);
  arranjo->setSpacing(2);
  auto* titulo = new QLabel(QStringLiteral("NÃO ENCONTRADOS [F6]"), painelNaoEncontrados_);
  titulo->setStyleSheet(QStringLiteral("color: white; background: #b00000; font-weight: bold; padding: 1px;"));
  titulo->setToolTip(QStringLiteral("Códigos lidos que nenhum produto tem. ENTER procura o produto; DELETE descarta."));
  arranjo->addWidget(titulo);
  lstNaoEncontrados_ = new QListWidget(painelNaoEncontrados_);
  lstNaoEncontrados_->setObjectName(QStringLiteral("lstNaoEncontrados"));
  arranjo->addWidget(lstNaoEncontrados_);
  new TeclasNaoEncontrados(lstNaoEncontrados_);
  const QRect grade = ui->DBGrid1->geometry();
  painelNaoEncontrados_->setGeometry(grade.right() - 220, grade.top() + 24, 210, 130);
  painelNaoEncontrados_->hide();
  connect(lstNaoEncontrados_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { etiquetas::Guardar([this, item] { ResolverNaoEncontrado(item); }); });

  // The reservation of the user outlives a restart of the server.
  auto* reserva = new QTimer(this);
  connect(reserva, &QTimer::timeout, this, [this] {
    if (!etiquetas::CODUSUARIO.isEmpty() && !QApplication::activeModalWidget()) etiquetas::ManterReserva(Connection);
  });
  reserva->start(kVigiaReservaMs);

  const auto atalho = [this](int tecla, std::function<void()> acao) {
    connect(new QShortcut(QKeySequence(tecla), this), &QShortcut::activated, this,
            etiquetas::Guardado(std::move(acao)));
  };
  atalho(Qt::Key_F4, [this] { AlternarListaECodigo(); });
  ui->DBGrid1->setToolTip(QStringLiteral("LISTA [F4]: F4 de novo volta ao CÓDIGO"));
  atalho(Qt::Key_F6, [this] {
    if (lstNaoEncontrados_->count() == 0) return;
    if (!lstNaoEncontrados_->currentItem()) lstNaoEncontrados_->setCurrentRow(0);
    lstNaoEncontrados_->setFocus(Qt::ShortcutFocusReason);
  });
  // Where the keyboard is, at a glance.
  setStyleSheet(
      QStringLiteral("QLineEdit:focus { border: 2px solid #1e5bd6; }"
                     "QTableView:focus, QListWidget:focus { border: 2px solid #1e5bd6; }"));
}

void TfrmEtiquetas::GuardarLeitura(const QString& codigo) {
  leiturasGuardadas_.push_back(codigo);
  LancarLeiturasGuardadas();
}

void TfrmEtiquetas::LancarLeiturasGuardadas() {
  if (leiturasGuardadas_.empty()) {
    esperaLeituras_->stop();
    return;
  }
  // A window that holds the keyboard may be in the middle of something of
  // the list's: the codes go in, in their order, once it closes.
  if (QApplication::activeModalWidget()) {
    esperaLeituras_->setInterval(kEsperaJanelaMs);
    const QLocale local;
    ui->lblAviso->setText(leiturasGuardadas_.size() == 1
                              ? QStringLiteral("Leitura %1 guardada: entra na lista quando a janela aberta fechar")
                                    .arg(leiturasGuardadas_.front())
                              : QStringLiteral("%1 leituras guardadas: entram na lista quando a janela aberta fechar")
                                    .arg(local.toString(qulonglong(leiturasGuardadas_.size()))));
    esperaLeituras_->start();
    return;
  }
  ui->PageControl1->setCurrentWidget(ui->TabSheet2);
  servidorAusente_ = false;
  lancandoGuardadas_ = true;
  while (!leiturasGuardadas_.empty() && !servidorAusente_) {
    const QString codigo = leiturasGuardadas_.front();
    leiturasGuardadas_.pop_front();
    const int linhas = qryLista.Active() ? qryLista.RecordCount() : 0;
    etiquetas::Guardar([&] { LerNoCodigo(codigo); });
    // A refusal, an unknown code or the server away has said so already.
    if (!servidorAusente_ && qryLista.Active() && qryLista.RecordCount() > linhas)
      ui->lblAviso->setText(QStringLiteral("Leitura %1 lançada na lista").arg(codigo));
  }
  lancandoGuardadas_ = false;
  if (!servidorAusente_) {
    esperaLeituras_->stop();
    return;
  }
  // Tried again every few seconds until the server answers.
  const QLocale local;
  ui->lblAviso->setText(QStringLiteral("Servidor fora do alcance: %1 leitura(s) guardada(s), a última %2; entram "
                                       "na lista quando ele voltar")
                            .arg(local.toString(qulonglong(leiturasGuardadas_.size())), leiturasGuardadas_.back()));
  esperaLeituras_->start(kNovaTentativaMs);
}

void TfrmEtiquetas::GuardarNaoEncontrado(const QString& codigo) {
  if (lstNaoEncontrados_->findItems(codigo, Qt::MatchExactly).isEmpty()) lstNaoEncontrados_->addItem(codigo);
  painelNaoEncontrados_->show();
  painelNaoEncontrados_->raise();
  QApplication::beep();
  ui->lblAviso->setText(
      QStringLiteral("Código %1 não encontrado: ficou em NÃO ENCONTRADOS [F6] para procurar depois").arg(codigo));
  EsvaziarCodigo();
  ui->edtCodProd->setFocus(Qt::OtherFocusReason);
  leitura_.Reiniciar();
}

void TfrmEtiquetas::ResolverNaoEncontrado(QListWidgetItem* item) {
  if (!item) return;
  const QString codigo = item->text();
  delete item;
  if (lstNaoEncontrados_->count() == 0) painelNaoEncontrados_->hide();
  ui->lblAviso->clear();
  ui->edtCodProd->setText(codigo);
  ui->edtCodProd->setFocus(Qt::OtherFocusReason);
  ConfirmarCodigo(false);
}

QStringList TfrmEtiquetas::NaoEncontrados() const {
  QStringList codigos;
  for (int i = 0; i < lstNaoEncontrados_->count(); ++i) codigos << lstNaoEncontrados_->item(i)->text();
  return codigos;
}

void TfrmEtiquetas::AlternarListaECodigo() {
  ui->PageControl1->setCurrentWidget(ui->TabSheet2);
  if (!ui->DBGrid1->hasFocus() && ui->DBGrid1->isEnabled()) {
    ui->DBGrid1->setFocus(Qt::ShortcutFocusReason);
    if (!ui->DBGrid1->currentIndex().isValid() && ui->DBGrid1->model() && ui->DBGrid1->model()->rowCount() > 0)
      ui->DBGrid1->setCurrentIndex(ui->DBGrid1->model()->index(0, 0));
    return;
  }
  ui->edtCodProd->setFocus(Qt::ShortcutFocusReason);
  ui->edtCodProd->selectAll();
}
