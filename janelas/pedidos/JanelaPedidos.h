#pragma once
// The quote list: finds a quote by customer, trade name or number within a
// period, and imports its items into the user's label list through the main
// window's own entry (the whole quote, or one item at a time).

#include <memory>

#include "dados/Query.h"
#include "dados/QueryModel.h"
#include "janelas/comum/JanelaProcura.h"

namespace Ui {
class TfrmPedidos;
}

class TfrmPedidos : public TfrmProcura {
  Q_OBJECT

 public:
  explicit TfrmPedidos(etiquetas::JanelaEscolha& dono);
  ~TfrmPedidos() override;

  std::unique_ptr<Ui::TfrmPedidos> ui;
  etiquetas::Query qryPedido;
  etiquetas::Query qryItens;

  // The last ten days up to today, then the search.
  void ProcurarAoCriar() override;
  void ExecutarProcura() override;
  // Loads the items of the current quote.
  void MostrarItensDoPedido();
  // Imports every item of the current quote not yet in the list, for its
  // customer, then closes.
  void Escolher() override;
  // Enter in the search box: to the quotes, the first highlighted; Enter
  // there imports.
  void EscolherDaCaixa() override;
  // Imports the current item; the next one becomes current.
  void ImportarItem();

  bool Importando() const { return importando_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  bool TeclaNoControle(QWidget* controle, QKeyEvent* tecla) override;

 private:
  class Importacao;

  void CarregarItens(const QString& numero);
  // The main window's entry for the current item, then the next item.
  void LancarItemAtual();

  std::unique_ptr<etiquetas::QueryModel> modeloItens_;
  // An import lets pending events run after each item; a second one started
  // meanwhile would pull the items from under the first.
  bool importando_ = false;
};

// The window while it is shown; nothing otherwise.
extern TfrmPedidos* frmPedidos;
