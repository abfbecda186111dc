// The main window's print job: "IMPRIMIR ETIQUETA", "VISUALIZAR", and the label
// designer beside "MODELO ETIQUETA".
//
// The list and the prices are read on the window's thread; the labels'
// barcodes are checked, and the labels drawn and sent, on a thread of their
// own, so a long list or a slow or stalled printer does not freeze the window.
// The progress and "Cancelar" live on the status line: the clerk goes on
// scanning and editing the list meanwhile (rows added then are not in this
// job); only the settings, which the job has read, stay locked. Cancel takes a
// click or Escape: the button never has the focus, so no Enter presses it.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>

#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "nucleo/ActionGuard.h"
#include "nucleo/MessageService.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/LinhaPreservada.h"
#include "nucleo/PreviaImpressao.h"
#include "nucleo/ModelosLoja.h"
#include "nucleo/TrabalhoImpressao.h"
#include "janelas/visualizacao/JanelaVisualizacao.h"
#include "janelas/desenhista/JanelaDesenhista.h"
#include "ui_JanelaPrincipal.h"

namespace etiquetas {

namespace {

QString TextoProgresso(qint64 enviadas, qint64 total) {
  const QLocale local;
  return QStringLiteral("Enviando etiquetas à impressora: %1 de %2 enviadas.")
      .arg(local.toString(enviadas), local.toString(total));
}

}  // namespace

// One job from the end of its reading to the end of its sending.
class ImpressaoEmAndamento final : public JanelaImpressao {
 public:
  ImpressaoEmAndamento(TfrmEtiquetas& janela, ConfiguracaoImpressao configuracao)
      : janela_(janela), trabalho_(janela.PexETQ, janela.qryLista, janela.qryInsert, *this, std::move(configuracao)) {}

  ~ImpressaoEmAndamento() override {
    trabalho_.Cancelar();
    if (envio_.joinable()) envio_.join();
    delete painel_;
    delete esc_;
  }

  // Window thread: reads the list; a refusal is thrown and nothing has started.
  void Preparar() {
    LinhaPreservada linha(janela_.qryLista, QStringLiteral("codprod"));  // the grid keeps the user's row
    trabalho_.Preparar();
  }

  // Locks the settings and starts the job's own thread: the barcode
  // self-check, then the sending; the window is told when it ends, and asked
  // about the findings, when there are any, in between.
  void Iniciar() {
    auto& ui = *janela_.ui;
    for (QWidget* controle : {static_cast<QWidget*>(ui.TabSheet1), static_cast<QWidget*>(ui.AdvGlowButton3),
                              static_cast<QWidget*>(ui.btnLogoff)}) {
      travados_.emplace_back(controle, controle->isEnabled());
      controle->setEnabled(false);
    }
    painel_ = new QWidget(ui.BarraStatus);
    painel_->setObjectName(QStringLiteral("painelImpressao"));
    auto* arranjo = new QHBoxLayout(painel_);
    arranjo->setContentsMargins(0, 0, 0, 0);
    texto_ = new QLabel(QStringLiteral("Conferindo os códigos de barras das etiquetas..."), painel_);
    texto_->setObjectName(QStringLiteral("lblImpressao"));
    barra_ = new QProgressBar(painel_);
    barra_->setObjectName(QStringLiteral("barraImpressao"));
    barra_->setRange(0, 1000);
    barra_->setValue(0);
    barra_->setMaximumWidth(160);
    barra_->setMaximumHeight(16);
    cancelar_ = new QPushButton(QStringLiteral("Cancelar [Esc]"), painel_);
    cancelar_->setObjectName(QStringLiteral("btnCancelarImpressao"));
    cancelar_->setFocusPolicy(Qt::NoFocus);
    cancelar_->setMaximumHeight(18);
    arranjo->addWidget(texto_);
    arranjo->addWidget(barra_);
    arranjo->addWidget(cancelar_);
    ui.layoutBarraStatus->insertWidget(0, painel_);
    QObject::connect(cancelar_, &QPushButton::clicked, painel_, [this] { Cancelar(); });
    // Escape closes the quantity panel when it is open; otherwise it cancels.
    esc_ = new QShortcut(QKeySequence(Qt::Key_Escape), &janela_);
    QObject::connect(esc_, &QShortcut::activated, painel_, [this] {
      if (janela_.ui->Panel1->isVisible())
        janela_.FecharPainelQuantidade();
      else
        Cancelar();
    });
    Executar(true);
  }

  void Cancelar() {
    if (cancelando_) return;
    trabalho_.Cancelar();
    cancelando_ = true;
    texto_->setText(QStringLiteral("Cancelando a impressão..."));
    cancelar_->setEnabled(false);
  }

  // JanelaImpressao: the window's side, on the window's thread, except for
  // the progress, which comes from the sending thread.
  QString TextoAvanco() const override { return janela_.ui->eAvanco->text(); }
  void LimparLinhasDePreco() override { janela_.ui->Memo1->clear(); }
  void AcrescentarLinhaDePreco(const QString& linha) override { janela_.ui->Memo1->appendPlainText(linha); }
  void AvisarNaoEncontrado(const QString& produto) override {
    MessageService::Mensagem(QStringLiteral("Nao encontrado\n\nPreços por quantidade de ") + produto);
  }
  void EtiquetasEnviadas(qint64 enviadas, qint64 total) override {
    // Posted to the panel: gone with it, never run after the job is.
    QMetaObject::invokeMethod(
        painel_,
        [this, enviadas, total] {
          if (cancelando_) return;
          texto_->setText(TextoProgresso(enviadas, total));
          barra_->setValue(total > 0 ? int(enviadas * 1000 / total) : 1000);
        },
        Qt::QueuedConnection);
  }

 private:
  // The job's thread: the self-check first (when `conferir`), then the
  // sending. Findings stop it and go to the window, which asks the clerk.
  void Executar(bool conferir) {
    envio_ = std::thread([this, conferir] {
      std::exception_ptr erro;
      bool concluido = false;
      try {
        if (conferir) {
          auto achados = ConferirTrabalho(trabalho_);
          if (!achados.empty()) {
            QMetaObject::invokeMethod(
                painel_, [this, achados = std::move(achados)] { Perguntar(achados); }, Qt::QueuedConnection);
            return;
          }
        }
        // The dialog says the sending has begun: a printer that takes nothing
        // of the first send would leave it saying the check still runs.
        EtiquetasEnviadas(0, trabalho_.TotalEtiquetas());
        concluido = trabalho_.Enviar();
      } catch (...) {
        erro = std::current_exception();
      }
      QMetaObject::invokeMethod(
          painel_, [this, erro, concluido] { Terminar(erro, concluido); }, Qt::QueuedConnection);
    });
  }

  // Window thread, once the self-check found something: print anyway, or stop
  // with nothing sent.
  void Perguntar(const std::vector<AchadoImpressao>& achados) {
    envio_.join();
    if (!cancelando_ && ImprimirComAchados(achados)) {
      texto_->setText(TextoProgresso(0, trabalho_.TotalEtiquetas()));
      Executar(false);
      return;
    }
    desistiu_ = true;
    Terminar(nullptr, false);
  }

  // Window thread, once the job's thread is done.
  void Terminar(std::exception_ptr erro, bool concluido) {
    if (envio_.joinable()) envio_.join();
    for (const auto& [controle, habilitado] : travados_)
      if (controle) controle->setEnabled(habilitado);
    painel_->hide();
    const qint64 entregues = trabalho_.EtiquetasEntregues(), total = trabalho_.TotalEtiquetas();
    // The job goes after this handler returns; what it ended with is shown
    // then: a failure in a box, the rest on the status line, which takes no keys.
    QMetaObject::invokeMethod(
        &janela_,
        [janela = &janela_, erro, concluido, entregues, total, desistiu = desistiu_] {
          janela->impressao_.reset();
          if (erro) {
            Guardar([erro] { RelancarComDica(erro); });
          } else if (!concluido && !desistiu) {
            janela->ui->lblAviso->setText(
                QStringLiteral("Impressão cancelada. ") + TextoEtiquetasEntregues(entregues, total) +
                QStringLiteral(" As que estavam a caminho da impressora podem ter se perdido."));
          } else if (concluido) {
            janela->ui->lblAviso->setText(
                QStringLiteral("Impressão concluída: %1 etiquetas enviadas.").arg(QLocale().toString(total)));
          }
        },
        Qt::QueuedConnection);
  }

  TfrmEtiquetas& janela_;
  TrabalhoImpressao trabalho_;
  std::vector<std::pair<QPointer<QWidget>, bool>> travados_;
  QWidget* painel_ = nullptr;
  QLabel* texto_ = nullptr;
  QProgressBar* barra_ = nullptr;
  QPushButton* cancelar_ = nullptr;
  QShortcut* esc_ = nullptr;
  bool cancelando_ = false;
  bool desistiu_ = false;  // the clerk chose not to print the findings
  std::thread envio_;
};

void EncerrarImpressao::operator()(ImpressaoEmAndamento* impressao) const { delete impressao; }

}  // namespace etiquetas

void TfrmEtiquetas::PrepararImpressao() {
  connect(ui->AdvGlowButton3, &QPushButton::clicked, this, etiquetas::Guardado([this] { Imprimir(); }));
  connect(ui->btnVisualizar, &QPushButton::clicked, this, etiquetas::Guardado([this] { Visualizar(); }));
  connect(ui->btnDesenhar, &QPushButton::clicked, this, etiquetas::Guardado([this] { Desenhar(); }));
}

etiquetas::ConfiguracaoImpressao TfrmEtiquetas::ConfiguracaoDaTela(bool imprimir) const {
  etiquetas::ConfiguracaoImpressao configuracao{ui->cbModelo->currentIndex(),
                                                imprimir ? ui->cbPorta->currentText() : QString(),
                                                ui->SpinEdit1->value(),
                                                ui->ComboBox1->currentIndex(),
                                                etiquetas::kEtiquetasPorEnvio,
                                                imprimir,
                                                EstoqueDoLayout(),
                                                {}};
  // A shop's design is read as it is now in the database.
  if (configuracao.layout >= etiquetas::kModelosEmbutidos)
    configuracao.desenho = etiquetas::ModelosLoja(Connection).Ler(ui->ComboBox1->currentText());
  return configuracao;
}

void TfrmEtiquetas::Imprimir() {
  if (impressao_) return;  // one job at a time; the button is locked meanwhile
  std::unique_ptr<etiquetas::ImpressaoEmAndamento, etiquetas::EncerrarImpressao> nova(
      new etiquetas::ImpressaoEmAndamento(*this, ConfiguracaoDaTela(true)));
  nova->Preparar();
  impressao_ = std::move(nova);
  impressao_->Iniciar();
}

void TfrmEtiquetas::Visualizar() {
  etiquetas::PreviaTrabalho previa;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    etiquetas::LinhaPreservada linha(qryLista, QStringLiteral("codprod"));  // the grid keeps the user's row
    previa = etiquetas::GerarPrevia(qryLista, qryInsert, ConfiguracaoDaTela(false), ui->eAvanco->text());
  }
  auto* janela = new TfrmVisualizacao(std::move(previa), this);
  janela->setAttribute(Qt::WA_DeleteOnClose);
  janela->open();
}

void TfrmEtiquetas::Desenhar() {
  auto* janela = new TfrmDesenhista(Connection, this);
  janela->setAttribute(Qt::WA_DeleteOnClose);
  // The designs saved there are in MODELO ETIQUETA when it closes.
  connect(janela, &QDialog::finished, this, etiquetas::Guardado([this] { CarregarModelosDaLoja(); }));
  janela->open();
}
