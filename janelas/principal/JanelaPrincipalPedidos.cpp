// The main window's button for the quote list.

#include "janelas/principal/JanelaPrincipal.h"

#include <QScopeGuard>

#include "nucleo/ActionGuard.h"
#include "janelas/pedidos/JanelaPedidos.h"
#include "ui_JanelaPrincipal.h"

void TfrmEtiquetas::PrepararPedidos() {
  connect(ui->AdvGlowButton6, &QPushButton::clicked, this, etiquetas::Guardado([this] { AbrirOrcamentos(); }));
}

void TfrmEtiquetas::AbrirOrcamentos() {
  entradaDoPedido_ = false;
  // Items imported one by one leave their quantity in the box: the next
  // walk-in starts afresh, and from the code box.
  const auto depois = qScopeGuard([this] {
    if (entradaDoPedido_) ReporAtendimentoAvulso();
    entradaDoPedido_ = false;
    ui->edtCodProd->setFocus(Qt::OtherFocusReason);
    ui->edtCodProd->selectAll();
  });
  TfrmProcura::Executar(*this, frmPedidos);
}
