// The main window's "GERAR EXCEL": the label list copied into a new spreadsheet.

#include "nucleo/ActionGuard.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/LinhaPreservada.h"
#include "nucleo/ExportacaoPlanilha.h"
#include "ui_JanelaPrincipal.h"

void TfrmEtiquetas::PrepararExcel() {
  connect(ui->AdvGlowButton5, &QPushButton::clicked, this, etiquetas::Guardado([this] { ExportarPlanilha(); }));
}

void TfrmEtiquetas::ExportarPlanilha() {
  const etiquetas::LinhaPreservada linha(qryLista, QStringLiteral("codprod"));  // the grid keeps the user's row
  // Named after the login; a list opened without one (never in the program) by the code.
  const QString usuario = etiquetas::LOGINUSUARIO.isEmpty() ? etiquetas::CODUSUARIO : etiquetas::LOGINUSUARIO;
  etiquetas::AvisarPlanilhaGravada(etiquetas::ExportacaoPlanilha().Exportar(qryLista, usuario));
}
