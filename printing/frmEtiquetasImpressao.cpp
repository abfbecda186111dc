// The main window's print job: "IMPRIMIR ETIQUETA".

#include "app/ActionGuard.h"
#include "app/MessageService.h"
#include "app/frmEtiquetas.h"
#include "printing/TrabalhoImpressao.h"
#include "ui_frmEtiquetas.h"

namespace {

// The job's view of the window: the advance box, Memo1, the message box and
// the window's own label closing.
class JanelaEtiquetas final : public etiquetas::JanelaImpressao {
 public:
  // This lives only for one click, like the job that holds it.
  explicit JanelaEtiquetas(TfrmEtiquetas& janela) : janela_(janela) {}
  // Read anew on every call, so the box's text at that moment counts.
  QString TextoAvanco() const override { return janela_.ui->eAvanco->text(); }
  void LimparMemo() override { janela_.ui->Memo1->clear(); }
  void AdicionarAoMemo(const QString& linha) override { janela_.ui->Memo1->appendPlainText(linha); }
  void AvisarNaoEncontrado() override { etiquetas::MessageService::Mensagem(QStringLiteral("Nao encontrado")); }
  void FinalizarEtiquetaComCopiasEAvanco() override { janela_.FinalizarEtiquetaComCopiasEAvanco(); }

 private:
  TfrmEtiquetas& janela_;
};

}  // namespace

void TfrmEtiquetas::PrepararImpressao() {
  // Each call adds another connection, and each one would run the job on a single click.
  connect(ui->AdvGlowButton3, &QPushButton::clicked, this, etiquetas::Guardado([this] { AdvGlowButton3Click(); }));
}

void TfrmEtiquetas::AdvGlowButton3Click() {
  JanelaEtiquetas janela(*this);
  // The controls are read once, at the click, in the order model, port, temperature and layout.
  // Fields not listed keep their defaults.
  etiquetas::TrabalhoImpressao trabalho(PexETQ, qryLista, qryInsert, janela,
                                        {ui->cbModelo->currentIndex(), ui->cbPorta->currentText(),
                                         ui->SpinEdit1->value(), ui->ComboBox1->currentIndex()});
  // A failure of the job leaves this method as an exception.
  trabalho.Executar();
}

void TfrmEtiquetas::FinalizarEtiquetaComCopiasEAvanco() {
  // Passes the advance box's current text.
  etiquetas::FinalizarEtiquetaComCopiasEAvanco(PexETQ, ui->eAvanco->text());
}
