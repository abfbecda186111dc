// The main window's button for the quote list.

#include "app/frmEtiquetas.h"

#include "app/ActionGuard.h"
#include "labels/uPedidos.h"
#include "ui_frmEtiquetas.h"

void TfrmEtiquetas::PrepararPedidos() {
  connect(ui->AdvGlowButton6, &QPushButton::clicked, this, etiquetas::Guardado([this] { AdvGlowButton6Click(); }));
}

void TfrmEtiquetas::AdvGlowButton6Click() { TfrmProcura::Executar(*this, frmPedidos); }
