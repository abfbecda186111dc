/*
 * Fills the grid synchronously once at creation, then runs each later search through a background
 * query whose result MostrarProcura loads into qryCont. An Enter in the box that comes while a
 * search is still pending sets a flag instead of choosing. The arrival of the newest rows then
 * makes the choice.
 */
#include "janelas/procuras/ProcuraProduto.h"

#include "nucleo/ActionGuard.h"
#include "dados/QueryModel.h"
#include "nucleo/Procuras.h"
#include "ui_ProcuraProduto.h"

TfrmProcProd* frmProcProd = nullptr;

TfrmProcProd::TfrmProcProd(etiquetas::JanelaEscolha& dono)
    : TfrmProcura(dono), ui(std::make_unique<Ui::TfrmProcProd>()), qryCont(dono.Conexao()), procura_(dono.Conexao()) {
  ui->setupUi(this);
  connect(
      &procura_, &etiquetas::ConsultaSegundoPlano::Pronta, this,
      [this](const etiquetas::ComandoSql& comando, std::shared_ptr<etiquetas::FonteLinhas> linhas,
             const QString& erro) { etiquetas::Guardar([&] { MostrarProcura(comando, std::move(linhas), erro); }); });
  qryCont.SetSql(etiquetas::SqlTodosProdutos());
  Montar(ui->Edit1, ui->btnSair, ui->DBGrid1, qryCont,
         {Coluna(QStringLiteral("CÓDIGO"), QStringLiteral("codprod")),
          Coluna(QStringLiteral("BARRAS"), QStringLiteral("ean13"), 101),
          Coluna(QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 413), Coluna(QString(), QString())});
}

TfrmProcProd::~TfrmProcProd() = default;

void TfrmProcProd::ProcurarAoCriar() {
  qryCont.Close();
  qryCont.Clear();
  qryCont.Add(etiquetas::SqlProcuraProduto(ui->Edit1->text()));
  qryCont.Open();
}

void TfrmProcProd::ExecutarProcura() { procura_.Pedir(etiquetas::SqlProcuraProduto(ui->Edit1->text())); }

void TfrmProcProd::MostrarProcura(const etiquetas::ComandoSql& comando, std::shared_ptr<etiquetas::FonteLinhas> linhas,
                                  const QString& erro) {
  qryCont.Close();
  qryCont.Clear();
  qryCont.Add(comando);
  // A null row source means the query failed: any pending choice is dropped and the error text is
  // raised as a DbError, leaving qryCont closed.
  if (!linhas) {
    escolherAoChegar_ = false;
    throw etiquetas::DbError(erro);
  }
  qryCont.Open(std::move(linhas));
  // The choice waits while a newer text is still pending: typing "cola", then "colar", then Enter
  // chooses from the "colar" rows, not from the first ones to come.
  if (escolherAoChegar_ && !Procurando()) {
    escolherAoChegar_ = false;
    Escolher();
  }
}

void TfrmProcProd::EscolherDaCaixa() {
  if (Procurando())
    escolherAoChegar_ = true;
  else
    Escolher();
}

void TfrmProcProd::Escolher() {
  // By its key: the barcode may be empty or another product's too.
  if (qryCont.Active() && !qryCont.IsEmpty()) dono_.EscolherProduto(qryCont.AsString(QStringLiteral("codprod")));
  close();
}
