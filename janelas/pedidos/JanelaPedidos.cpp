#include "janelas/pedidos/JanelaPedidos.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QTableView>

#include "janelas/comum/GradeConsulta.h"
#include "nucleo/ActionGuard.h"
#include "janelas/comum/EnterAsTab.h"
#include "nucleo/ListaEtiquetas.h"
#include "nucleo/Pedidos.h"
#include "nucleo/TextHelpers.h"
#include "ui_JanelaPedidos.h"

using etiquetas::FieldType;
using etiquetas::Guardado;

TfrmPedidos* frmPedidos = nullptr;

// Marks an import as running and keeps the search and the grids out of reach
// meanwhile, so the events it lets run cannot change the quote or its items.
class TfrmPedidos::Importacao {
 public:
  explicit Importacao(TfrmPedidos& janela) : janela_(janela) { Bloquear(true); }
  ~Importacao() { Bloquear(false); }
  Importacao(const Importacao&) = delete;
  Importacao& operator=(const Importacao&) = delete;

 private:
  void Bloquear(bool bloquear) {
    janela_.importando_ = bloquear;
    for (QWidget* controle : {static_cast<QWidget*>(janela_.ui->Panel1), static_cast<QWidget*>(janela_.ui->DBGrid1),
                              static_cast<QWidget*>(janela_.ui->DBGrid2)})
      controle->setEnabled(!bloquear);
  }

  TfrmPedidos& janela_;
};

TfrmPedidos::TfrmPedidos(etiquetas::JanelaEscolha& dono)
    : TfrmProcura(dono), ui(std::make_unique<Ui::TfrmPedidos>()), qryPedido(dono.Conexao()), qryItens(dono.Conexao()) {
  ui->setupUi(this);
  qryPedido.SetFields({{QStringLiteral("numped"), FieldType::LargeInt},
                       {QStringLiteral("codcli"), FieldType::LargeInt},
                       {QStringLiteral("dtpedido"), FieldType::Date},
                       {QStringLiteral("cliente"), FieldType::String, 150},
                       {QStringLiteral("fantasia"), FieldType::String, 100},
                       {QStringLiteral("TotalLiquido"), FieldType::Float}});
  qryItens.SetFields({{QStringLiteral("codprod"), FieldType::Integer},
                      {QStringLiteral("Referencia"), FieldType::String},
                      {QStringLiteral("qt"), FieldType::Float},
                      {QStringLiteral("descricao"), FieldType::String, 100}});

  modeloItens_ = std::make_unique<etiquetas::QueryModel>(
      qryItens, QList<etiquetas::GridColumn>{{QStringLiteral("REFERENCIA"), QStringLiteral("Referencia"), 108},
                                             {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 348},
                                             {QStringLiteral("QUANTIDADE"), QStringLiteral("qt")}});
  LigarGrade(*modeloItens_, *ui->DBGrid2);

  connect(&qryPedido, &etiquetas::Query::CurrentRowChanged, this, Guardado([this] { MostrarItensDoPedido(); }));
  // A day picked in the calendar searches; typing into the box does not.
  for (QCalendarWidget* calendario : {ui->dt1->calendarWidget(), ui->dt2->calendarWidget()}) {
    connect(calendario, &QCalendarWidget::clicked, this, Guardado([this] { ExecutarProcura(); }));
    connect(calendario, &QCalendarWidget::activated, this, Guardado([this] { ExecutarProcura(); }));
  }

  Montar(ui->Edit1, ui->btnSair, ui->DBGrid1, qryPedido,
         {{QStringLiteral("PEDIDO"), QStringLiteral("numped")},
          {QStringLiteral("DATA"), QStringLiteral("dtpedido")},
          {QStringLiteral("CLIENTE"), QStringLiteral("cliente"), 289},
          {QStringLiteral("FANTASIA"), QStringLiteral("fantasia"), 241},
          {QStringLiteral("VALOR"), QStringLiteral("TotalLiquido"), 80, QStringLiteral("##,##0.00")}});
  // The exit button stays first in tab order, but the clerk comes to type.
  ui->Edit1->setFocus();
}

void TfrmPedidos::EscolherDaCaixa() {
  QTableView* grade = Grade();
  if (!grade->currentIndex().isValid() && grade->model() && grade->model()->rowCount() > 0)
    grade->setCurrentIndex(grade->model()->index(0, 0));
  grade->setFocus(Qt::OtherFocusReason);
}

TfrmPedidos::~TfrmPedidos() = default;

void TfrmPedidos::ProcurarAoCriar() {
  const QDate hoje = QDate::currentDate();
  ui->dt1->setDate(hoje.addDays(-10));
  ui->dt2->setDate(hoje);
  ExecutarProcura();
}

void TfrmPedidos::ExecutarProcura() {
  qryPedido.Close();
  qryPedido.Clear();
  qryPedido.Add(etiquetas::SqlProcuraPedidos(ui->Edit1->text(), ui->dt1->date(), ui->dt2->date()));
  qryPedido.Open();
}

void TfrmPedidos::MostrarItensDoPedido() {
  // Closing the quotes before a new search leaves the items for the reopening.
  if (!qryPedido.Active()) return;
  CarregarItens(etiquetas::SoNumeros(qryPedido.AsString(QStringLiteral("numped"))));
}

void TfrmPedidos::CarregarItens(const QString& numero) {
  qryItens.Close();
  qryItens.Clear();
  qryItens.Add(etiquetas::SqlItensPedido(numero));
  qryItens.Open();
}

void TfrmPedidos::Escolher() {
  if (importando_) return;
  const QString numped = qryPedido.Active() ? qryPedido.AsString(QStringLiteral("numped")) : QString();
  if (numped.isEmpty()) throw etiquetas::ValorInvalido("Não há orçamento selecionado");

  const Importacao importacao(*this);
  // Every item not yet in the list, for the quote's customer, so its mark-up
  // applies; one message at the end says what went in and what was there.
  dono_.ImportarPedido(numped, qryPedido.AsString(QStringLiteral("codcli")));
  close();
}

void TfrmPedidos::ImportarItem() {
  if (importando_) return;
  const Importacao importacao(*this);
  LancarItemAtual();
}

void TfrmPedidos::LancarItemAtual() {
  // The quantity as its edit text: the locale's decimal separator, no grouping.
  const auto campo = [this](const QString& nome) { return qryItens.Active() ? qryItens.AsString(nome) : QString(); };
  // The item's own product, not whichever product its reference reads as a barcode.
  dono_.EscolherProduto(campo(QStringLiteral("codprod")));
  dono_.DefinirQuantidade(campo(QStringLiteral("qt")));
  dono_.InserirItens();
  qryItens.Next();
  ui->Gauge1->setValue(qryItens.CurrentRow() + 1);
  // The gauge repaints and the windows stay responsive between items.
  QApplication::processEvents();
}

bool TfrmPedidos::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::MouseButtonDblClick && objeto == ui->DBGrid2->viewport()) {
    etiquetas::Guardar([this] { ImportarItem(); });
    return true;
  }
  return TfrmProcura::eventFilter(objeto, evento);
}

bool TfrmPedidos::TeclaNoControle(QWidget* controle, QKeyEvent* tecla) {
  // Enter on an item does what the double click does.
  if (controle == ui->DBGrid2 && etiquetas::EhEnter(tecla->key())) {
    etiquetas::Guardar([this] { ImportarItem(); });
    return true;
  }
  return TfrmProcura::TeclaNoControle(controle, tecla);
}
