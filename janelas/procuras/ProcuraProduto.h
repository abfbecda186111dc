#pragma once
// Product search: finds a product by part of its description, its internal
// code or its barcode, and makes the chosen product current on the main window.

#include <memory>

#include "dados/ConsultaSegundoPlano.h"
#include "dados/Query.h"
#include "janelas/comum/JanelaProcura.h"

namespace Ui {
class TfrmProcProd;
}

class TfrmProcProd : public TfrmProcura {
  Q_OBJECT

 public:
  explicit TfrmProcProd(etiquetas::JanelaEscolha& dono);
  ~TfrmProcProd() override;

  std::unique_ptr<Ui::TfrmProcProd> ui;
  etiquetas::Query qryCont;

  // The search at creation, before the window shows: its grid starts filled.
  void ProcurarAoCriar() override;
  // The search of the typed text runs apart from the window, which keeps
  // taking keys; the grid shows the newest text's rows once they come.
  void ExecutarProcura() override;
  // A typed text whose rows have not come yet.
  bool Procurando() const { return procura_.Pendente(); }
  // Makes the row's product current on the main window and closes; an empty
  // grid chooses nothing.
  void Escolher() override;
  // The rows of the text typed last: chosen as soon as they come.
  void EscolherDaCaixa() override;

 private:
  void MostrarProcura(const etiquetas::ComandoSql& comando, std::shared_ptr<etiquetas::FonteLinhas> linhas,
                      const QString& erro);

  // After qryCont: gone first, so no rows come to a query that is gone.
  etiquetas::ConsultaSegundoPlano procura_;
  bool escolherAoChegar_ = false;
};

// The window while it is shown; nothing otherwise.
extern TfrmProcProd* frmProcProd;
