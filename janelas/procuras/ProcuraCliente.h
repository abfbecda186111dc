#pragma once
// Customer search: finds a customer by part of its name or trade name, and
// hands the chosen customer's code to the main window.

#include <functional>
#include <memory>

#include "dados/Query.h"
#include "janelas/comum/JanelaProcura.h"
#include "nucleo/LeituraCodigo.h"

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

  void ExecutarProcura() override;
  // Hands the row's customer code to the main window and closes.
  void Escolher() override;
  // A burst of keys in the search box (keys under `intervaloMs` apart, as for
  // CÓDIGO) is a product's code, not a name: Enter closes the search as
  // Escape does and hands the code to `lida`.
  void LerCodigos(int intervaloMs, std::function<void(const QString&)> lida);

 protected:
  bool TeclaNoControle(QWidget* controle, QKeyEvent* tecla) override;

 private:
  etiquetas::LeituraForaDoCodigo leitura_;
  std::function<void(const QString&)> lida_;
};

// The window while it is shown; nothing otherwise.
extern TfrmCadCliente* frmCadCliente;
