#pragma once
// "VISUALIZAR": the labels the print job would send, page by page, on the
// label stock's outline, with the barcodes the self-check finds fault with
// framed in red and listed beside. Nothing is sent.

#include <QDialog>

#include <memory>

#include "nucleo/PreviaImpressao.h"

namespace Ui {
class TfrmVisualizacao;
}

class TfrmVisualizacao : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmVisualizacao(etiquetas::PreviaTrabalho previa, QWidget* parent = nullptr);
  ~TfrmVisualizacao() override;

  std::unique_ptr<Ui::TfrmVisualizacao> ui;

  const etiquetas::PreviaTrabalho& Previa() const { return previa_; }
  int Pagina() const { return pagina_; }  // 0-based
  double Zoom() const;

  void IrPara(int pagina);
  void Ampliar(int passos);  // negative: reduce

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void Mostrar();

  etiquetas::PreviaTrabalho previa_;
  int pagina_ = 0;
  int zoom_ = 0;  // index into the zoom steps
};
