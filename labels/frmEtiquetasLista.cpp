// The label entry of the main window and the grid of the user's list.

#include "app/GradeConsulta.h"
#include "app/frmEtiquetas.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>

#include "app/ActionGuard.h"
#include "app/EnterAsTab.h"
#include "app/MessageService.h"
#include "app/Sessao.h"
#include "data/QueryModel.h"
#include "labels/ArrastoPainel.h"
#include "labels/ComandosLista.h"
#include "labels/ListaEtiquetas.h"
#include "labels/uCadCliente.h"
#include "labels/uProcProd.h"
#include "printing/Ean13.h"
#include "ui_frmEtiquetas.h"

using etiquetas::Abortar;
using etiquetas::Guardado;
using etiquetas::Guardar;
using etiquetas::MessageService;
using etiquetas::MsgIcon;
namespace lista_sql = etiquetas::lista_sql;

namespace {

// Hands the keys and mouse presses of the entry controls to the window's
// handlers. Keys go on to the control afterwards, so Enter as Tab still
// moves the focus once the handler has run.
class EventosLista : public QObject {
 public:
  EventosLista(TfrmEtiquetas* janela, const Ui::TfrmEtiquetas& ui) : QObject(janela), janela_(janela), ui_(ui) {
    for (QObject* controle : {static_cast<QObject*>(ui.edtCodProd), static_cast<QObject*>(ui.edtQt),
                              static_cast<QObject*>(ui.Edit4), static_cast<QObject*>(ui.DBGrid1),
                              static_cast<QObject*>(ui.edtCodCli), static_cast<QObject*>(ui.DBGrid1->viewport()),
                              static_cast<QObject*>(ui.Panel1), static_cast<QObject*>(ui.Panel2)})
      controle->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    const auto& ui = ui_;
    switch (evento->type()) {
      case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // The entry cycle moves the focus itself on Enter in the code and the
        // quantity, so the next scan never lands elsewhere: a code that found
        // nothing stays in its box, a product goes on to the price (also when
        // chosen in the search window, whose closing may leave the window without
        // focus for a moment), and the insert puts the focus back in the code box.
        if (objeto == ui.edtCodProd) {
          Guardar([&] { janela_->edtCodProdKeyDown(tecla); });
          if (!etiquetas::EhEnter(tecla)) return false;
          // The handler has already run the lookup, so HaProdutoAtual reflects this Enter; the key
          // is consumed in both cases, so Enter as Tab moves nothing a second time.
          if (!janela_->HaProdutoAtual())
            ui.edtCodProd->selectAll();
          else if (QWidget* proximo = etiquetas::EnterAsTab::ProximoControle(ui.edtCodProd))
            proximo->setFocus(Qt::TabFocusReason);
          return true;
        } else if (objeto == ui.edtQt) {
          Guardar([&] { janela_->edtQtKeyDown(tecla); });
          // Enter is consumed here because InserirItens has already put the focus back in the code
          // box; other keys reach the quantity box.
          return etiquetas::EhEnter(tecla);
        } else if (objeto == ui.Edit4)
          Guardar([&] { janela_->Edit4KeyDown(tecla); });
        else if (objeto == ui.DBGrid1)
          Guardar([&] { janela_->DBGrid1KeyDown(tecla); });
        else if (objeto == ui.edtCodCli)
          Guardar([&] { janela_->edtCodCliKeyDown(tecla); });
        return false;
      }
      case QEvent::MouseButtonDblClick:
        if (objeto == ui.DBGrid1->viewport()) {
          // Double clicks on the grid's cells open the quantity panel, and the grid itself does
          // not see them.
          Guardar([&] { janela_->DBGrid1DblClick(); });
          return true;
        }
        return false;
      case QEvent::MouseButtonPress: {
        const QPointF global = static_cast<QMouseEvent*>(evento)->globalPosition();
        // Presses on either panel start a drag of Panel1 and are not passed on.
        if (objeto == ui.Panel1) {
          Guardar([&] { janela_->Panel1MouseDown(global); });
          return true;
        }
        if (objeto == ui.Panel2) {
          Guardar([&] { janela_->Panel2MouseDown(global); });
          return true;
        }
        return false;
      }
      default: return false;
    }
  }

 private:
  TfrmEtiquetas* janela_;
  const Ui::TfrmEtiquetas& ui_;
};

// The light yellow of the price column (BGR value 12320767 of the shop's program).
const QColor kAmareloClaro(0xFF, 0xFF, 0xBB);

// Shows one field of the current row of `query` in `rotulo`, as a bound label does.
void Vincular(QLabel* rotulo, etiquetas::Query& query, const QString& campo) {
  // Captures the query by reference and the label by pointer; the connections use the label as
  // receiver, so they end when the label is destroyed.
  const auto mostrar = [rotulo, &query, campo] {
    QString texto;
    // No open query, no current row or no such field shows an empty text rather than the previous
    // one.
    if (query.Active() && query.CurrentRow() >= 0 && query.HasField(campo)) {
      const QVariant valor = query.FieldByName(campo);
      if (valor.metaType().id() == QMetaType::Double || valor.metaType().id() == QMetaType::Float) {
        QLocale local;
        local.setNumberOptions(QLocale::OmitGroupSeparator);
        // Floating values use the shortest exact form with no thousands separator, so 2.50 shows
        // as 2.5 with the locale's decimal sign.
        texto = local.toString(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
      } else {
        texto = valor.toString();
      }
    }
    rotulo->setText(texto);
  };
  QObject::connect(&query, &etiquetas::Query::RowsReset, rotulo, mostrar);
  QObject::connect(&query, &etiquetas::Query::CurrentRowChanged, rotulo, mostrar);
  // Runs once now, so the label matches the query before any signal comes.
  mostrar();
}

}  // namespace

void TfrmEtiquetas::PrepararLista() {
  // The columns map headers to fields of qryLista; only the price column gets a display format and
  // the light yellow background.
  auto* modelo = new etiquetas::QueryModel(
      qryLista,
      {
          {QStringLiteral("REFERENCIA"), QStringLiteral("referencia"), 100, {}, {}},
          {QStringLiteral("BARRAS"), QStringLiteral("ean13"), -1, {}, {}},
          {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 300, {}, {}},
          {QStringLiteral("QTDE"), QStringLiteral("QT"), 50, {}, {}},
          {QStringLiteral("PREÇO"), QStringLiteral("prunit"), 79, QStringLiteral("##,##0.00"), kAmareloClaro},
          {QStringLiteral("EMBALAGEM"), QStringLiteral("qtembalagem"), -1, {}, {}},
      },
      this);
  LigarGrade(*modelo, *ui->DBGrid1);
  ui->DBGrid1->horizontalHeader()->setSectionsClickable(true);
  // Raised so the quantity panel stays above the grid when it is shown.
  ui->Panel1->raise();

  Vincular(ui->DBText1, qryProduto, QStringLiteral("descricao"));
  Vincular(ui->DBText2, qryCliente, QStringLiteral("cliente"));
  Vincular(ui->DBText3, qryCliente, QStringLiteral("MackUP"));

  // The filter is parented to the window, so it needs no delete.
  new EventosLista(this, *ui);
  connect(ui->edtCodProd, &QLineEdit::textChanged, this, Guardado([this] { edtCodProdChange(); }));
  connect(ui->edtCodCli, &QLineEdit::textChanged, this, Guardado([this] { edtCodCliChange(); }));
  connect(ui->CheckBox1, &QCheckBox::toggled, this, Guardado([this] { CheckBox1Click(); }));
  connect(ui->btnSalvar, &QPushButton::clicked, this, Guardado([this] { btnSalvarClick(); }));
  connect(ui->AdvGlowButton4, &QPushButton::clicked, this, Guardado([this] { AdvGlowButton4Click(); }));
  connect(ui->AdvGlowButton2, &QPushButton::clicked, this, Guardado([this] { AdvGlowButton2Click(); }));
  connect(ui->EXCLUIR1, &QAction::triggered, this, Guardado([this] { EXCLUIR1Click(); }));
  // Header clicks run DBGrid1TitleClick through Guardar with the clicked column, which picks the
  // sort field from the model.
  connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { Guardar([this, coluna] { DBGrid1TitleClick(coluna); }); });
  // Both the first open and each refresh update the record count label.
  connect(&qryLista, &etiquetas::Query::AfterOpen, this, Guardado([this] { qryListaAfterOpen(); }));
  connect(&qryLista, &etiquetas::Query::AfterRefresh, this, Guardado([this] { qryListaAfterRefresh(); }));
}

void TfrmEtiquetas::edtCodProdChange() {
  // Typing leaves the product chosen by its key behind.
  produtoEscolhido_.clear();
  // Each change runs a live lookup with the ProdutoAoDigitar statements, so qryProduto follows the
  // box as the user types or scans.
  AbrirProdutoPorCodigo(ui->edtCodProd->text(), lista_sql::ProdutoAoDigitar);
}

void TfrmEtiquetas::AbrirProduto(const QStringList& linhas) {
  qryProduto.Close();
  qryProduto.Clear();
  for (const QString& linha : linhas) qryProduto.Add(linha);
  qryProduto.Open();
}

// Closes qryProduto first, so a text that CodigoDeProduto rejects leaves no product current. When
// the text finds no rows, CodigoInternoEscaneado may give another code from it, and that code is
// looked up with the same statement builder.
void TfrmEtiquetas::AbrirProdutoPorCodigo(const QString& codigo, QStringList (*linhas)(const QString&)) {
  qryProduto.Close();
  if (!etiquetas::CodigoDeProduto(codigo)) return;
  AbrirProduto(linhas(codigo));
  if (!qryProduto.IsEmpty()) return;
  if (const auto interno = etiquetas::CodigoInternoEscaneado(codigo)) AbrirProduto(linhas(*interno));
}

bool TfrmEtiquetas::HaProdutoAtual() { return qryProduto.Active() && !qryProduto.IsEmpty(); }

void TfrmEtiquetas::edtCodProdKeyDown(int tecla) {
  if (etiquetas::EhEnter(tecla)) ProcuraProduto();
}

void TfrmEtiquetas::ProcuraProduto() {
  // A product chosen in the search window is looked up by its key, because the box then shows its
  // barcode, which may be empty or shared. Otherwise the box's text is looked up with the
  // ProdutoConfirmado statements.
  if (produtoEscolhido_.isEmpty())
    AbrirProdutoPorCodigo(ui->edtCodProd->text(), lista_sql::ProdutoConfirmado);
  else
    AbrirProduto({lista_sql::ProdutoPorCodigo(produtoEscolhido_)});

  // If nothing is found, the product search window opens and comes back through EscolherProduto.
  if (!HaProdutoAtual()) {
    TfrmProcura::Executar(*this, frmProcProd);
    return;
  }
  MostrarProdutoConfirmado();
}

void TfrmEtiquetas::EscolherProduto(const QString& codprod) {
  produtoEscolhido_.clear();
  qryProduto.Close();
  // An empty code only clears the current product and the box.
  if (!codprod.isEmpty()) AbrirProduto({lista_sql::ProdutoPorCodigo(codprod)});
  {
    // The code box shows the product's code without looking it up again.
    const QSignalBlocker semBusca(ui->edtCodProd);
    ui->edtCodProd->setText(HaProdutoAtual() ? qryProduto.AsString(QStringLiteral("ean13")) : QString());
  }
  if (!HaProdutoAtual()) return;
  // The key is stored after the box is filled, so the next Enter in the box looks the product up
  // by this key; any typing clears it again through edtCodProdChange.
  produtoEscolhido_ = qryProduto.AsString(QStringLiteral("codprod"));
  MostrarProdutoConfirmado();
}

// The choices come back as the user's own typing would: the boxes' change
// handlers run.
void TfrmEtiquetas::EscolherCliente(const QString& codcli) { ui->edtCodCli->setText(codcli); }

void TfrmEtiquetas::UsarMarkUp() { ui->CheckBox1->setChecked(true); }

void TfrmEtiquetas::DefinirQuantidade(const QString& qt) { ui->edtQt->setText(qt); }

void TfrmEtiquetas::MostrarProdutoConfirmado() {
  ui->edtPreco->setText(qryProduto.AsString(QStringLiteral("referencia")));
  const QVariant punit = qryProduto.FieldByName(QStringLiteral("punit"));
  // A price that cannot be shown leaves the box as it was.
  if (const auto preco = etiquetas::PrecoDoProduto(punit)) ui->edtPr->setText(*preco);
  // The mark-up price replaces the plain one only when the box is checked and an open customer has
  // a MackUP field. A mark-up that PrecoComMarkup cannot work out keeps the plain price.
  if (ui->CheckBox1->isChecked() && qryCliente.Active() && !qryCliente.IsEmpty() &&
      qryCliente.HasField(QStringLiteral("MackUP"))) {
    const auto comMarkup = etiquetas::PrecoComMarkup(punit, qryCliente.FieldByName(QStringLiteral("MackUP")));
    if (comMarkup) ui->edtPr->setText(*comMarkup);
  }

  // The parameters are opened on first use and reused; with no parameter row, the photo folder is
  // empty.
  if (!qryParametros.Active()) qryParametros.Open();
  const QString fotos = qryParametros.IsEmpty() ? QString() : qryParametros.AsString(QStringLiteral("fotos"));
  const QImage foto = etiquetas::FotoDoProduto(fotos, qryProduto.AsString(QStringLiteral("referencia")));
  // A missing photo clears the image, so the previous product's picture never stays.
  if (foto.isNull())
    ui->Image1->clear();
  else
    ui->Image1->setPixmap(QPixmap::fromImage(foto));
}

void TfrmEtiquetas::InserirItens() {
  // Every way out of the entry leaves the focus where the next scan goes, over
  // whatever code the box still holds.
  const auto proximoCodigo = [this] {
    ui->edtCodProd->setFocus(Qt::OtherFocusReason);
    ui->edtCodProd->selectAll();
  };
  if (!HaProdutoAtual()) {
    MessageService::Mostrar(QStringLiteral("Não há produto selecionado"), QStringLiteral("Atenção"), MsgIcon::Aviso);
    proximoCodigo();
    Abortar();
  }
  const QString codprod = qryProduto.AsString(QStringLiteral("codprod"));
  // Checked before anything is written, so a bad value leaves no trace.
  const QString insercao =
      lista_sql::Inserir({codprod, qryProduto.AsString(QStringLiteral("referencia")), ui->edtPr->text(),
                          ui->edtQt->text(), ui->edtQtEmb->text(), etiquetas::CODUSUARIO});

  // A refused product keeps its barcode as it is: the duplicate rule comes first.
  qryInsert.Close();
  qryInsert.Clear();
  // Looks for the same product already in this user's list before anything is written.
  for (const QString& linha : lista_sql::ItemDoUsuario(codprod, etiquetas::CODUSUARIO)) qryInsert.Add(linha);
  qryInsert.Open();
  if (!qryInsert.IsEmpty()) {
    MessageService::Mostrar(QStringLiteral("Item já lançado"), QStringLiteral("Atenção"), MsgIcon::Aviso);
    // Moves the grid to the existing entry so the user sees it.
    qryLista.Locate(QStringLiteral("codprod"), qryProduto.FieldByName(QStringLiteral("codprod")));
    proximoCodigo();
    Abortar();
  }

  // A barcode shorter than two characters counts as missing, and CriarEan makes one before the
  // item is written.
  if (qryProduto.AsString(QStringLiteral("ean13")).size() < 2) CriarEan();

  qryInsert.Close();
  qryInsert.Clear();
  qryInsert.Add(insercao);
  // A failing insert shows the statement to the user and the entry carries on: the list is still
  // refreshed and the boxes are reset.
  try {
    qryInsert.Execute();
  } catch (const etiquetas::DbError&) {
    MessageService::Mensagem(qryInsert.Sql() + QLatin1Char('\n'));
  }

  qryLista.Refresh();
  ui->edtPreco->clear();
  {
    // Emptied as a live lookup would leave it, also when it was empty already.
    const QSignalBlocker semBusca(ui->edtCodProd);
    ui->edtCodProd->clear();
  }
  // Run by hand because the blocked clear emits nothing: it drops the chosen key and closes
  // qryProduto before the lookup of the empty text.
  edtCodProdChange();
  ui->edtPr->setText(QStringLiteral("0,00"));
  proximoCodigo();
}

void TfrmEtiquetas::CriarEan() {
  etiquetas::CriarEan(qryVerifique, qryReparar, qryProduto.AsString(QStringLiteral("codprod")));
}

void TfrmEtiquetas::edtQtKeyDown(int tecla) {
  if (etiquetas::EhEnter(tecla)) InserirItens();
}

void TfrmEtiquetas::DBGrid1DblClick() {
  if (!qryLista.Active() || qryLista.IsEmpty()) return;
  QWidget* painel = ui->Panel1;
  const QWidget* grade = ui->DBGrid1;
  // Centres the panel on the grid: an 800 x 400 grid and a 300 x 150 panel put it at 250, 125.
  painel->move(grade->width() / 2 - painel->width() / 2, grade->height() / 2 - painel->height() / 2);
  painel->raise();
  painel->show();
  ui->Edit4->setText(qryLista.AsString(QStringLiteral("QT")));
  ui->Label19->setText(qryLista.AsString(QStringLiteral("descricao")));
  ui->Label21->setText(QStringLiteral("REFERENCIA: ") + qryLista.AsString(QStringLiteral("referencia")));
  // The grid is disabled while the panel is up, so the current row, whose codprod btnSalvarClick
  // uses, cannot change.
  ui->DBGrid1->setEnabled(false);
  ui->DBGrid1->update();
}

void TfrmEtiquetas::Edit4KeyDown(int tecla) {
  if (etiquetas::EhEnter(tecla)) ui->btnSalvar->click();
}

void TfrmEtiquetas::btnSalvarClick() {
  // The new quantity goes to the current list row's product for this user; after the refresh,
  // AdvGlowButton4Click hides the panel and enables the grid again.
  const QStringList alteracao = lista_sql::AlterarQuantidade(
      ui->Edit4->text(), qryLista.AsString(QStringLiteral("codprod")), etiquetas::CODUSUARIO);
  qryInsert.Close();
  qryInsert.Clear();
  for (const QString& linha : alteracao) qryInsert.Add(linha);
  qryInsert.Execute();
  qryLista.Refresh();
  AdvGlowButton4Click();
}

void TfrmEtiquetas::AdvGlowButton4Click() {
  ui->Panel1->hide();
  ui->DBGrid1->setEnabled(true);
  ui->DBGrid1->update();
}

void TfrmEtiquetas::Panel1MouseDown(const QPointF& global) { etiquetas::ArrastarComMouse(ui->Panel1, global); }

// Presses on Panel2 drag Panel1 as well.
void TfrmEtiquetas::Panel2MouseDown(const QPointF& global) { etiquetas::ArrastarComMouse(ui->Panel1, global); }

void TfrmEtiquetas::DBGrid1KeyDown(int tecla) {
  if (tecla == Qt::Key_Delete) EXCLUIR1Click();
}

// With the list closed, the statements get an empty product code.
void TfrmEtiquetas::EXCLUIR1Click() {
  const QStringList exclusao = lista_sql::Excluir(
      qryLista.Active() ? qryLista.AsString(QStringLiteral("codprod")) : QString(), etiquetas::CODUSUARIO);
  qryInsert.Close();
  qryInsert.Clear();
  for (const QString& linha : exclusao) qryInsert.Add(linha);
  qryInsert.Execute();
  qryLista.Refresh();
}

void TfrmEtiquetas::AdvGlowButton2Click() {
  // Nothing is deleted unless the user confirms.
  if (!MessageService::Perguntar(QStringLiteral("Deseja limpar a lista de ETIQUETAS?"), QStringLiteral("Atenção")))
    return;
  const QString limpeza = lista_sql::Limpar(etiquetas::CODUSUARIO);
  qryInsert.Close();
  qryInsert.Clear();
  qryInsert.Add(limpeza);
  qryInsert.Execute();
  qryLista.Refresh();
}

void TfrmEtiquetas::DBGrid1TitleClick(int coluna) {
  const auto* modelo = qobject_cast<const etiquetas::QueryModel*>(ui->DBGrid1->model());
  const QString campo = modelo ? modelo->FieldOf(coluna) : QString();
  // A column with no field, or a model other than QueryModel, leaves the order as it is.
  if (campo.isEmpty()) return;
  // ProximaOrdenacao works out the next order from the current index fields and the clicked field;
  // the list then goes back to its first row.
  qryLista.SetIndexFieldNames(etiquetas::ProximaOrdenacao(qryLista.IndexFieldNames(), campo));
  qryLista.First();
}

void TfrmEtiquetas::qryListaAfterOpen() { ui->Label13->setText(etiquetas::TextoRegistros(qryLista.RecordCount())); }

void TfrmEtiquetas::qryListaAfterRefresh() { qryListaAfterOpen(); }

// The customer code box can be used only while the mark-up box is checked.
void TfrmEtiquetas::CheckBox1Click() { ui->edtCodCli->setEnabled(ui->CheckBox1->isChecked()); }

void TfrmEtiquetas::edtCodCliChange() {
  qryCliente.Close();
  qryCliente.Clear();
  qryCliente.Add(lista_sql::Cliente(ui->edtCodCli->text()));
  qryCliente.Open();
}

// Enter looks the code up again even when the text did not change. An empty result opens the
// customer search, which sends the chosen code back through EscolherCliente.
void TfrmEtiquetas::edtCodCliKeyDown(int tecla) {
  if (!etiquetas::EhEnter(tecla)) return;
  edtCodCliChange();
  if (qryCliente.IsEmpty()) TfrmProcura::Executar(*this, frmCadCliente);
}
