#pragma once
// Product search: finds a product by part of its description, its internal
// code or its barcode, and makes the chosen product current on the main window.

#include <memory>

#include "data/Query.h"
#include "labels/JanelaProcura.h"

namespace Ui {
class TfrmProcProd;
}

class TfrmProcProd : public TfrmProcura {
  Q_OBJECT

 public:
  explicit TfrmProcProd(TfrmEtiquetas* dono);
  ~TfrmProcProd() override;

  std::unique_ptr<Ui::TfrmProcProd> ui;
  etiquetas::Query qryCont;

  void Edit1Change() override;
  // Makes the row's product current on the main window and closes; an empty
  // grid chooses nothing.
  void DBGrid1DblClick() override;
};

// The window while it is shown; nothing otherwise.
extern TfrmProcProd* frmProcProd;
