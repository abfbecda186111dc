// The label entry of the main window and the grid of the user's list.

#include "janelas/comum/GradeConsulta.h"
#include "janelas/principal/JanelaPrincipal.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

#include "nucleo/ActionGuard.h"
#include "janelas/comum/EnterAsTab.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "dados/LinhaPreservada.h"
#include "dados/QueryModel.h"
#include "dados/Reconexao.h"
#include "janelas/comum/ArrastoPainel.h"
#include "nucleo/ListaEtiquetas.h"
#include "janelas/procuras/ProcuraCliente.h"
#include "janelas/procuras/ProcuraProduto.h"
#include "ui_JanelaPrincipal.h"

using etiquetas::Guardado;
using etiquetas::Guardar;
using etiquetas::MessageService;
using etiquetas::MsgIcon;

namespace {

// Hands the keys and mouse presses of the entry controls to the window's
// handlers. The entry cycle moves the focus itself on Enter in the code and
// the quantity, so the next scan never lands elsewhere.
class EventosLista : public QObject {
 public:
  EventosLista(TfrmEtiquetas* janela, const Ui::TfrmEtiquetas& ui, etiquetas::LeituraCodigo& leitura,
               etiquetas::LeituraForaDoCodigo& leituraForaDoCodigo)
      : QObject(janela), janela_(janela), ui_(ui), leitura_(leitura), leituraForaDoCodigo_(leituraForaDoCodigo) {
    for (QObject* controle : {static_cast<QObject*>(ui.edtCodProd), static_cast<QObject*>(ui.edtQt),
                              static_cast<QObject*>(ui.Edit4), static_cast<QObject*>(ui.DBGrid1),
                              static_cast<QObject*>(ui.edtCodCli), static_cast<QObject*>(ui.DBGrid1->viewport()),
                              static_cast<QObject*>(ui.Panel1), static_cast<QObject*>(ui.Panel2)})
      controle->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    switch (evento->type()) {
      case QEvent::ShortcutOverride: return DesfazerNoCodigoVazio(objeto, *static_cast<QKeyEvent*>(evento));
      case QEvent::FocusIn: ComecarLeituraForaDoCodigo(objeto); return false;
      case QEvent::KeyPress: return Tecla(objeto, *static_cast<QKeyEvent*>(evento));
      case QEvent::MouseButtonDblClick: return DuploCliqueNaGrade(objeto);
      case QEvent::MouseButtonPress: return CliqueNoPainel(objeto, static_cast<QMouseEvent*>(evento)->globalPosition());
      default: return false;
    }
  }

 private:
  // Runs the window's handler, guarded; the event goes no further.
  static bool Tratar(const std::function<void()>& acao) {
    Guardar(acao);
    return true;
  }

  // Ctrl+Z in an empty code box brings back the rows just removed.
  bool DesfazerNoCodigoVazio(QObject* objeto, const QKeyEvent& tecla) const {
    return objeto == ui_.edtCodProd && tecla.matches(QKeySequence::Undo) && ui_.edtCodProd->text().isEmpty();
  }

  // A burst counts from the keys typed since the box took the focus.
  void ComecarLeituraForaDoCodigo(QObject* objeto) {
    if (CaixaForaDoCodigo(objeto)) leituraForaDoCodigo_.Reiniciar();
  }

  bool Tecla(QObject* objeto, const QKeyEvent& tecla) {
    if (objeto == ui_.edtCodProd) return TeclaNoCodigo(tecla);
    if (QLineEdit* caixa = CaixaForaDoCodigo(objeto); caixa && LidoForaDoCodigo(*caixa, tecla)) return true;
    if (objeto == ui_.edtQt) return TeclaNaQuantidade(tecla);
    if (objeto == ui_.Edit4) return TeclaNoPainelQuantidade(tecla);
    if (objeto == ui_.DBGrid1) return TeclaNaGrade(tecla);
    if (objeto == ui_.edtCodCli) return TeclaNoCliente(tecla);
    return false;
  }

  // CÓDIGO: Enter confirms; the pace of the other keys tells a scan from typing.
  bool TeclaNoCodigo(const QKeyEvent& tecla) {
    if (etiquetas::EhEnter(tecla.key())) return Tratar([&] { janela_->ConfirmarCodigo(); });
    if (etiquetas::DigitaCaractere(tecla)) {
      const QLineEdit* caixa = ui_.edtCodProd;
      leitura_.Tecla(etiquetas::InstanteDaTecla(tecla),
                     caixa->text().isEmpty() || caixa->selectedText() == caixa->text());
    }
    return false;
  }

  // A scan landing in another box spends its Enter on the code it read.
  bool LidoForaDoCodigo(QLineEdit& caixa, const QKeyEvent& tecla) {
    if (!etiquetas::EhEnter(tecla.key())) {
      leituraForaDoCodigo_.Tecla(tecla, caixa.text());
      return false;
    }
    const auto lida = leituraForaDoCodigo_.Enter();
    return lida && Tratar([&] { janela_->LerForaDoCodigo(caixa, *lida); });
  }

  // QTDE: Enter adds the current product to the list.
  bool TeclaNaQuantidade(const QKeyEvent& tecla) {
    return etiquetas::EhEnter(tecla.key()) && Tratar([&] { janela_->InserirItens(); });
  }

  // The quantity panel: Enter saves, Escape closes it.
  bool TeclaNoPainelQuantidade(const QKeyEvent& tecla) {
    if (etiquetas::EhEnter(tecla.key())) return Tratar([&] { janela_->SalvarQuantidade(); });
    if (tecla.key() == Qt::Key_Escape) return Tratar([&] { janela_->FecharPainelQuantidade(); });
    return false;
  }

  // The list: Enter on a row does what the double click does; Delete removes it.
  bool TeclaNaGrade(const QKeyEvent& tecla) {
    if (etiquetas::EhEnter(tecla.key())) return Tratar([&] { janela_->AbrirPainelQuantidade(); });
    if (tecla.key() == Qt::Key_Delete) return Tratar([&] { janela_->ExcluirLinha(); });
    return false;
  }

  // The customer code: a scan landing in the customer search went to CÓDIGO,
  // and the Enter is spent there. Otherwise it goes on to the next box.
  bool TeclaNoCliente(const QKeyEvent& tecla) {
    if (!etiquetas::EhEnter(tecla.key())) return false;
    bool leuNaProcura = false;
    Guardar([&] { leuNaProcura = janela_->ConfirmarCliente(); });
    return leuNaProcura;
  }

  bool DuploCliqueNaGrade(QObject* objeto) {
    return objeto == ui_.DBGrid1->viewport() && Tratar([&] { janela_->AbrirPainelQuantidade(); });
  }

  // The quantity panel moves with its caption.
  bool CliqueNoPainel(QObject* objeto, const QPointF& global) {
    return (objeto == ui_.Panel1 || objeto == ui_.Panel2) && Tratar([&] { janela_->ArrastarPainelQuantidade(global); });
  }

  // The boxes a scan may land in, besides CÓDIGO, that are no place for a
  // product's code: QTDE, the quantity panel's box, the customer code.
  QLineEdit* CaixaForaDoCodigo(QObject* objeto) const {
    for (QLineEdit* caixa : {ui_.edtQt, ui_.Edit4, ui_.edtCodCli})
      if (objeto == caixa) return caixa;
    return nullptr;
  }

  TfrmEtiquetas* janela_;
  const Ui::TfrmEtiquetas& ui_;
  etiquetas::LeituraCodigo& leitura_;
  etiquetas::LeituraForaDoCodigo& leituraForaDoCodigo_;
};

// The light yellow of the price column (BGR value 12320767 of the shop's program).
const QColor kAmareloClaro(0xFF, 0xFF, 0xBB);

// Shows one field of the current row of `query` in `rotulo`, as a bound label does.
void Vincular(QLabel* rotulo, etiquetas::Query& query, const QString& campo) {
  const auto mostrar = [rotulo, &query, campo] {
    QString texto;
    if (query.Active() && query.CurrentRow() >= 0 && query.HasField(campo)) {
      const QVariant valor = query.FieldByName(campo);
      if (valor.metaType().id() == QMetaType::Double || valor.metaType().id() == QMetaType::Float) {
        QLocale local;
        local.setNumberOptions(QLocale::OmitGroupSeparator);
        texto = local.toString(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
      } else {
        texto = valor.toString();
      }
    }
    rotulo->setText(texto);
  };
  QObject::connect(&query, &etiquetas::Query::RowsReset, rotulo, mostrar);
  QObject::connect(&query, &etiquetas::Query::CurrentRowChanged, rotulo, mostrar);
  mostrar();
}

}  // namespace

void TfrmEtiquetas::PrepararLista() {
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
  ui->Panel1->raise();

  Vincular(ui->DBText1, qryProduto, QStringLiteral("descricao"));
  Vincular(ui->DBText2, qryCliente, QStringLiteral("cliente"));
  Vincular(ui->DBText3, qryCliente, QStringLiteral("MackUP"));

  // Boxes that only show take no focus: Enter and Tab go past them, and a
  // scan never lands in them.
  for (QWidget* soMostra : {static_cast<QWidget*>(ui->edtPr), static_cast<QWidget*>(ui->Memo1)})
    soMostra->setFocusPolicy(Qt::NoFocus);
  ui->Memo1->setReadOnly(true);
  ui->Memo1->setTabChangesFocus(true);
  // The code box starts empty, so the first scan is the whole code.
  ui->edtCodProd->clear();

  new EventosLista(this, *ui, leitura_, leituraForaDoCodigo_);
  connect(ui->edtCodProd, &QLineEdit::textChanged, this, Guardado([this] { ConsultarCodigoDigitado(); }));
  connect(ui->edtCodCli, &QLineEdit::textChanged, this, Guardado([this] { ConsultarCliente(); }));
  connect(ui->CheckBox1, &QCheckBox::toggled, this, Guardado([this] { HabilitarCliente(); }));
  connect(ui->btnSalvar, &QPushButton::clicked, this, Guardado([this] { SalvarQuantidade(); }));
  connect(ui->AdvGlowButton4, &QPushButton::clicked, this, Guardado([this] { FecharPainelQuantidade(); }));
  connect(ui->AdvGlowButton2, &QPushButton::clicked, this, Guardado([this] { LimparLista(); }));
  // Delete on the grid, also shown beside the menu item.
  ui->EXCLUIR1->setShortcut(QKeySequence(Qt::Key_Delete));
  ui->EXCLUIR1->setShortcutContext(Qt::WidgetShortcut);
  ui->EXCLUIR1->setShortcutVisibleInContextMenu(true);
  connect(ui->EXCLUIR1, &QAction::triggered, this, Guardado([this] { ExcluirLinha(); }));
  auto* desfazer = new QShortcut(QKeySequence::Undo, this);
  connect(desfazer, &QShortcut::activated, this, Guardado([this] { DesfazerExclusao(); }));
  connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { Guardar([this, coluna] { OrdenarPorColuna(coluna); }); });
  connect(&qryLista, &etiquetas::Query::AfterOpen, this, Guardado([this] { MostrarContagem(); }));
  connect(&qryLista, &etiquetas::Query::AfterRefresh, this, Guardado([this] { MostrarContagem(); }));

  // The status line follows the server: away after a reopening failed, back
  // after the next statement reached it.
  auto* situacao = new QTimer(this);
  connect(situacao, &QTimer::timeout, this, [this] { MostrarSituacaoConexao(); });
  situacao->start(300);
}

void TfrmEtiquetas::MostrarSituacaoConexao() {
  const bool ausente = etiquetas::Perdida(Connection);
  ui->lblConexao->setText(ausente ? QStringLiteral("Servidor do banco de dados fora do alcance: a próxima ação "
                                                   "tenta de novo. Nada do que foi digitado se perde.")
                                  : QString());
  ui->lblConexao->setStyleSheet(ausente ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
}

void TfrmEtiquetas::ConsultarCodigoDigitado() {
  // Typing leaves the product chosen by its key behind.
  produtoEscolhido_.clear();
  if (ui->edtCodProd->text().isEmpty()) leitura_.Reiniciar();
  entrada_.ConsultarAoDigitar(ui->edtCodProd->text());
}

bool TfrmEtiquetas::HaProdutoAtual() { return entrada_.HaProdutoAtual(); }

void TfrmEtiquetas::ConfirmarCodigo() { ConfirmarCodigo(leitura_.Leitura()); }

void TfrmEtiquetas::ConfirmarCodigo(bool leitura) {
  // Extra Enters (a scanner sending two, a clerk used to pressing three) on
  // the emptied box add nothing and open no search.
  if (ui->edtCodProd->text().trimmed().isEmpty()) {
    leitura_.Reiniciar();
    return;
  }
  if (leitura && produtoEscolhido_.isEmpty()) {
    LerCodigo(ui->edtCodProd->text());
    return;
  }
  ProcuraProduto();
  if (!HaProdutoAtual()) {
    // Nothing found and nothing chosen: the code stays, ready to be typed over.
    ui->edtCodProd->setFocus(Qt::OtherFocusReason);
    ui->edtCodProd->selectAll();
    return;
  }
  // A typed code goes on to the quantity, as does a product chosen in the search.
  IrParaQuantidade();
}

void TfrmEtiquetas::IrParaQuantidade() {
  quantidadeDasLeituras_ = ui->edtQt->text();
  ui->edtQt->setFocus(Qt::TabFocusReason);
  ui->edtQt->selectAll();
}

void TfrmEtiquetas::LerCodigo(const QString& codigo) {
  // Scans waiting for the server go in first, in their order.
  if (!leiturasGuardadas_.empty() && !lancandoGuardadas_) {
    EsvaziarCodigoSemConsulta();
    GuardarLeitura(codigo);
    return;
  }
  try {
    // An unknown scan waits aside: a search window would take the scans after it.
    const auto produto = entrada_.Confirmar(codigo, ui->CheckBox1->isChecked());
    if (!produto) {
      GuardarNaoEncontrado(codigo);
      return;
    }
    MostrarProdutoConfirmado(*produto);
    // A scan goes in at once with the quantity in the box.
    if (programa_.inserirAoLer)
      InserirLido();
    else
      IrParaQuantidade();
  } catch (...) {
    if (!etiquetas::Perdida(Connection)) throw;
    // The server is away: the scan waits for it, said on the status line, and
    // no box takes the keyboard from the scans after it.
    if (lancandoGuardadas_)
      leiturasGuardadas_.push_front(codigo);
    else
      leiturasGuardadas_.push_back(codigo);
    servidorAusente_ = true;
    EsvaziarCodigoSemConsulta();
    ui->edtCodProd->setFocus(Qt::OtherFocusReason);
    leitura_.Reiniciar();
    if (!lancandoGuardadas_) LancarLeiturasGuardadas();
  }
}

void TfrmEtiquetas::ProcuraProduto() {
  std::optional<etiquetas::EntradaEtiquetas::ProdutoConfirmado> produto =
      produtoEscolhido_.isEmpty() ? entrada_.Confirmar(ui->edtCodProd->text(), ui->CheckBox1->isChecked())
                                  : entrada_.ConfirmarPorChave(produtoEscolhido_, ui->CheckBox1->isChecked());
  if (!produto) {
    const QString digitado = ui->edtCodProd->text();
    // The search starts from what was typed.
    TfrmProcura::Executar(*this, frmProcProd, [&digitado](TfrmProcProd& procura) { procura.Procurar(digitado); });
    return;
  }
  MostrarProdutoConfirmado(*produto);
}

void TfrmEtiquetas::EscolherProduto(const QString& codprod) {
  produtoEscolhido_.clear();
  const auto produto = entrada_.ConfirmarPorChave(codprod, ui->CheckBox1->isChecked());
  {
    // The code box shows the product's code without looking it up again.
    const QSignalBlocker semBusca(ui->edtCodProd);
    ui->edtCodProd->setText(produto ? qryProduto.AsString(QStringLiteral("ean13")) : QString());
  }
  leitura_.Reiniciar();
  if (!produto) return;
  produtoEscolhido_ = entrada_.CodprodAtual();
  MostrarProdutoConfirmado(*produto);
}

// The choices come back as the user's own typing would: the boxes' change
// handlers run.
void TfrmEtiquetas::EscolherCliente(const QString& codcli) { ui->edtCodCli->setText(codcli); }

void TfrmEtiquetas::UsarMarkUp() { ui->CheckBox1->setChecked(true); }

void TfrmEtiquetas::DefinirQuantidade(const QString& qt) {
  entradaDoPedido_ = true;
  ui->edtQt->setText(qt);
}

void TfrmEtiquetas::MostrarProdutoConfirmado(const etiquetas::EntradaEtiquetas::ProdutoConfirmado& produto) {
  ui->edtPreco->setText(produto.referencia);
  // A price that cannot be shown leaves the box as it was.
  if (produto.preco) ui->edtPr->setText(*produto.preco);
  if (produto.foto.isNull())
    ui->Image1->clear();
  else
    ui->Image1->setPixmap(QPixmap::fromImage(produto.foto));
}

void TfrmEtiquetas::InserirLido() {
  const QString descricao = ui->DBText1->text();
  if (!entrada_.Inserir(ui->edtPr->text(), ui->edtQt->text(), ui->edtQtEmb->text())) {
    // A box would swallow the scans that follow: the status line says it,
    // the row stands selected, and the next scan lands in an empty box.
    QApplication::beep();
    ui->lblAviso->setText(QStringLiteral("Item já lançado: %1 (a linha está selecionada na lista)").arg(descricao));
  } else {
    ui->lblAviso->clear();
  }
  EsvaziarEntrada();
  ui->edtCodProd->setFocus(Qt::OtherFocusReason);
  leitura_.Reiniciar();
}

void TfrmEtiquetas::InserirItens() {
  // After an insert or a refusal the focus is where the next scan goes, over
  // whatever code the box still holds; a bad quantity is typed again instead.
  const auto proximoCodigo = [this] {
    ui->edtCodProd->setFocus(Qt::OtherFocusReason);
    ui->edtCodProd->selectAll();
    leitura_.Reiniciar();
  };
  try {
    if (!entrada_.Inserir(ui->edtPr->text(), ui->edtQt->text(), ui->edtQtEmb->text())) {
      MessageService::Mostrar(QStringLiteral("Item já lançado"), QStringLiteral("Atenção"), MsgIcon::Aviso);
      etiquetas::Abortar();
    }
  } catch (const etiquetas::SilentAbort&) {
    proximoCodigo();
    throw;
  }
  ui->lblAviso->clear();
  EsvaziarEntrada();
  // The quantity typed was this row's; the scans take theirs again.
  ui->edtQt->setText(quantidadeDasLeituras_);
  proximoCodigo();
}

void TfrmEtiquetas::LerForaDoCodigo(QLineEdit& caixa, const etiquetas::LeituraForaDoCodigo::Leitura& lida) {
  // The burst was no quantity and no customer: the box gets back what it held.
  caixa.setText(lida.caixaAntes);
  if (&caixa == ui->edtQt) {
    LerNaQuantidade(lida.codigo);
    return;
  }
  // The panel closes as Escape closes it, storing nothing.
  if (&caixa == ui->Edit4) FecharPainelQuantidade();
  LerNoCodigo(lida.codigo);
}

void TfrmEtiquetas::LerNaQuantidade(const QString& codigo) {
  // The code waiting in CÓDIGO goes in with the quantity, as Enter would have
  // put it, so nothing typed is lost; a refusal of it is said without a box,
  // as for a scan.
  if (!ui->edtCodProd->text().trimmed().isEmpty() && HaProdutoAtual()) {
    try {
      InserirLido();
      ui->edtQt->setText(quantidadeDasLeituras_);
    } catch (...) {
      // A quantity or price that cannot go in keeps the typed code waiting
      // (the box says why); the scan is not taken, and the status line says so.
      ui->lblAviso->setText(
          QStringLiteral("Leitura %1 não lançada: corrija a quantidade e leia o código de novo").arg(codigo));
      ui->edtQt->setFocus(Qt::OtherFocusReason);
      ui->edtQt->selectAll();
      throw;
    }
  }
  LerNoCodigo(codigo);
}

void TfrmEtiquetas::LerNoCodigo(const QString& codigo) {
  // As if it had come into CÓDIGO, over whatever the box held.
  ui->edtCodProd->setText(codigo);
  ui->edtCodProd->setFocus(Qt::OtherFocusReason);
  ConfirmarCodigo(true);
}

void TfrmEtiquetas::EsvaziarCodigo() {
  // Emptied as a live lookup would leave it, also when it was empty already.
  EsvaziarCodigoSemConsulta();
  ConsultarCodigoDigitado();
}

void TfrmEtiquetas::EsvaziarCodigoSemConsulta() {
  const QSignalBlocker semBusca(ui->edtCodProd);
  ui->edtCodProd->clear();
  produtoEscolhido_.clear();
}

void TfrmEtiquetas::EsvaziarEntrada() {
  ui->edtPreco->clear();
  EsvaziarCodigo();
  ui->edtPr->setText(QStringLiteral("0,00"));
}

void TfrmEtiquetas::AbrirPainelQuantidade() {
  if (!qryLista.Active() || qryLista.IsEmpty()) return;
  QWidget* painel = ui->Panel1;
  const QWidget* grade = ui->DBGrid1;
  painel->move(grade->width() / 2 - painel->width() / 2, grade->height() / 2 - painel->height() / 2);
  painel->raise();
  painel->show();
  QLineEdit& quantidade = *ui->Edit4;
  quantidade.setText(qryLista.AsString(QStringLiteral("QT")));
  QLabel& descricao = *ui->Label19;
  descricao.setText(qryLista.AsString(QStringLiteral("descricao")));
  QLabel& referencia = *ui->Label21;
  referencia.setText(QStringLiteral("REFERENCIA: ") + qryLista.AsString(QStringLiteral("referencia")));
  ui->DBGrid1->setEnabled(false);
  ui->DBGrid1->update();
  // The new quantity is typed at once, over the old one.
  quantidade.setFocus(Qt::OtherFocusReason);
  quantidade.selectAll();
}

void TfrmEtiquetas::SalvarQuantidade() {
  entrada_.AlterarQuantidade(ui->Edit4->text());
  FecharPainelQuantidade();
}

void TfrmEtiquetas::FecharPainelQuantidade() {
  ui->Panel1->hide();
  ui->DBGrid1->setEnabled(true);
  ui->DBGrid1->update();
  ui->DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TfrmEtiquetas::ArrastarPainelQuantidade(const QPointF& global) { etiquetas::ArrastarComMouse(ui->Panel1, global); }

void TfrmEtiquetas::ExcluirLinha() {
  std::vector<etiquetas::EntradaEtiquetas::LinhaGuardada> removidas = entrada_.ExcluirAtual();
  if (!removidas.empty()) desfazer_.push_back(std::move(removidas));
}

void TfrmEtiquetas::DesfazerExclusao() {
  if (desfazer_.empty()) return;
  const std::vector<etiquetas::EntradaEtiquetas::LinhaGuardada> linhas = desfazer_.back();
  entrada_.Restaurar(linhas);
  desfazer_.pop_back();
}

void TfrmEtiquetas::LimparLista() {
  if (!MessageService::Perguntar(QStringLiteral("Deseja limpar a lista de ETIQUETAS?"), QStringLiteral("Atenção")))
    return;
  std::vector<etiquetas::EntradaEtiquetas::LinhaGuardada> removidas = entrada_.Limpar();
  if (!removidas.empty()) desfazer_.push_back(std::move(removidas));
}

void TfrmEtiquetas::OrdenarPorColuna(int coluna) {
  const auto* modelo = qobject_cast<const etiquetas::QueryModel*>(ui->DBGrid1->model());
  const QString campo = modelo ? modelo->FieldOf(coluna) : QString();
  if (campo.isEmpty()) return;
  qryLista.SetIndexFieldNames(etiquetas::ProximaOrdenacao(qryLista.IndexFieldNames(), campo));
  qryLista.First();
}

void TfrmEtiquetas::MostrarContagem() { ui->Label13->setText(etiquetas::TextoRegistros(qryLista.RecordCount())); }

void TfrmEtiquetas::RelerListaDeOutraJanela() {
  // Another window of the same user may have changed the list meanwhile. Not
  // while a panel edits a row of it, or the server is away; a job has read
  // its rows already.
  if (!qryLista.Active() || ui->Panel1->isVisible() || etiquetas::Perdida(Connection) ||
      QApplication::activeModalWidget())
    return;
  etiquetas::LinhaPreservada linha(qryLista, QStringLiteral("codprod"));
  qryLista.Refresh();
}

void TfrmEtiquetas::HabilitarCliente() { ui->edtCodCli->setEnabled(ui->CheckBox1->isChecked()); }

void TfrmEtiquetas::ConsultarCliente() { entrada_.ConsultarCliente(ui->edtCodCli->text()); }

bool TfrmEtiquetas::ConfirmarCliente() {
  ConsultarCliente();
  if (!qryCliente.IsEmpty()) return false;
  const QString digitado = ui->edtCodCli->text();
  // The search starts from what was typed. A scan landing in it closes it,
  // and the code goes in as a scan in CÓDIGO once the search is gone.
  std::optional<QString> lida;
  TfrmProcura::Executar(*this, frmCadCliente, [&](TfrmCadCliente& procura) {
    procura.Procurar(digitado);
    procura.LerCodigos(programa_.intervaloLeitorMs, [&lida](const QString& codigo) { lida = codigo; });
  });
  if (!lida) return false;
  LerNoCodigo(*lida);
  return true;
}

void TfrmEtiquetas::ReporAtendimentoAvulso() {
  // The next walk-in pays the shop's price, one label at a time.
  ui->CheckBox1->setChecked(false);
  ui->edtCodCli->clear();
  ui->edtQt->setText(QStringLiteral("1"));
}

void TfrmEtiquetas::ImportarPedido(const QString& numped, const QString& codcli) {
  EscolherCliente(codcli);
  UsarMarkUp();
  const auto avulso = qScopeGuard([this] { ReporAtendimentoAvulso(); });
  const etiquetas::EntradaEtiquetas::ResultadoImportacao resultado = entrada_.ImportarPedido(numped, true);
  MessageService::Mostrar(etiquetas::EntradaEtiquetas::MensagemImportacao(numped, resultado),
                          QStringLiteral("Informação"), MsgIcon::Informacao);
}
