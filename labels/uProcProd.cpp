/*
 * Product search window. The constructor sets the base query and hands the search box, close
 * button, grid and query to Montar. Each change of the search text reruns the query, and a double
 * click passes the row's codprod to the owner's EscolherProduto.
 */
#include "labels/uProcProd.h"

#include "app/frmEtiquetas.h"
#include "data/QueryModel.h"
#include "labels/Procuras.h"
#include "ui_uProcProd.h"

TfrmProcProd* frmProcProd = nullptr;

TfrmProcProd::TfrmProcProd(TfrmEtiquetas* dono)
    : TfrmProcura(dono), ui(std::make_unique<Ui::TfrmProcProd>()), qryCont(dono->Connection) {
  ui->setupUi(this);
  qryCont.SetSql(QStringLiteral("select * from cadprod"));
  Montar(ui->Edit1, ui->btnSair, ui->DBGrid1, qryCont,
         {Coluna(QStringLiteral("CÓDIGO"), QStringLiteral("codprod")),
          Coluna(QStringLiteral("BARRAS"), QStringLiteral("ean13"), 101),
          Coluna(QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 413),
          Coluna(QString(), QString())});
}

TfrmProcProd::~TfrmProcProd() = default;

// The statement is rebuilt from nothing on each change, so conditions from an earlier search never
// carry over.
void TfrmProcProd::Edit1Change() {
  qryCont.Close();
  qryCont.Clear();
  qryCont.Add(etiquetas::SqlProcuraProduto(ui->Edit1->text()));
  qryCont.Open();
}

void TfrmProcProd::DBGrid1DblClick() {
  // By its key: the barcode may be empty or another product's too.
  if (qryCont.Active() && !qryCont.IsEmpty()) dono_->EscolherProduto(qryCont.AsString(QStringLiteral("codprod")));
  // The window closes even when no row was chosen.
  close();
}
