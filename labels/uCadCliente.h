#pragma once
// Customer search: finds a customer by part of its name or trade name, and
// hands the chosen customer's code to the main window.

#include <memory>

#include "data/Query.h"
#include "labels/JanelaProcura.h"

namespace Ui {
class TfrmCadCliente;
}

class TfrmCadCliente : public TfrmProcura {
  Q_OBJECT

 public:
  explicit TfrmCadCliente(etiquetas::JanelaEscolha& dono);
  ~TfrmCadCliente() override;

  std::unique_ptr<Ui::TfrmCadCliente> ui;
  etiquetas::Query qryLista;

  void Edit1Change() override;
  // Hands the row's customer code to the main window and closes.
  void DBGrid1DblClick() override;
  // Enter on the grid chooses like the double click.
  void DBGrid1KeyDown(QKeyEvent* tecla);

 protected:
  bool ControleKeyDown(QWidget* controle, QKeyEvent* tecla) override;
};

// The window while it is shown; nothing otherwise.
extern TfrmCadCliente* frmCadCliente;
