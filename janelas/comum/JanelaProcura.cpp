/*
 * Wires the search window that the product and customer searches share. Montar takes the derived
 * form's search box, exit button and grid, puts the query behind the grid through a QueryModel,
 * and connects typing to ExecutarProcura. Keys arrive from the base window's filter in
 * TeclaNaJanela and TeclaNoControle, which handle Escape, Enter and Down before the focused
 * control sees them. Montar has to run after the derived form is set up, since every handler reads
 * the three pointers it stores.
 */
#include "janelas/comum/JanelaProcura.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "janelas/comum/GradeConsulta.h"
#include "nucleo/ActionGuard.h"
#include "janelas/comum/CaixaTexto.h"
#include "janelas/comum/EnterAsTab.h"
#include "dados/QueryModel.h"

using etiquetas::Guardado;

TfrmProcura::TfrmProcura(etiquetas::JanelaEscolha& dono) : TfrmModelo(dono.Janela(), FormProprio{}), dono_(dono) {}

TfrmProcura::~TfrmProcura() = default;

void TfrmProcura::Montar(QLineEdit* edit1, QPushButton* btnSair, QTableView* dbGrid1, etiquetas::Query& query,
                         QList<etiquetas::GridColumn> colunas) {
  edit1_ = edit1;
  btnSair_ = btnSair;
  dbGrid1_ = dbGrid1;
  etiquetas::ForcarCaixa(edit1, etiquetas::CaixaTexto::Caixa::Alta);
  // The grid converts rows only as far as it shows them.
  modelo_ = std::make_unique<etiquetas::QueryModel>(query, std::move(colunas));
  // The model stays in modelo_ because the grid's link belongs to it and ends with it.
  LigarGrade(*modelo_, *dbGrid1);

  connect(edit1, &QLineEdit::textChanged, this, Guardado([this] { ExecutarProcura(); }));
  connect(btnSair, &QPushButton::clicked, this, Guardado([this] { Sair(); }));
  // The first search runs only after the signals above are connected, so it finds the box, the
  // grid and the model in place.
  etiquetas::Guardar([this] { ProcurarAoCriar(); });
}

etiquetas::GridColumn TfrmProcura::Coluna(const QString& titulo, const QString& campo, int largura) {
  etiquetas::GridColumn coluna;
  coluna.title = titulo;
  coluna.field = campo;
  coluna.width = largura;
  return coluna;
}

void TfrmProcura::ProcurarAoCriar() { ExecutarProcura(); }

void TfrmProcura::Procurar(const QString& texto) {
  edit1_->setText(texto);
  edit1_->selectAll();
  edit1_->setFocus(Qt::OtherFocusReason);
}

void TfrmProcura::DescerParaGrade(QKeyEvent* tecla) {
  if (tecla->key() == Qt::Key_Down) dbGrid1_->setFocus(Qt::OtherFocusReason);
}

void TfrmProcura::Sair() { close(); }

void TfrmProcura::EscolherDaCaixa() { Escolher(); }

bool TfrmProcura::TeclaNaJanela(QKeyEvent* tecla) {
  if (tecla->key() != Qt::Key_Escape) return false;
  // Escape clicks the exit button, so it goes the same way as the button, through Sair to close.
  btnSair_->click();
  return true;
}

bool TfrmProcura::TeclaNoControle(QWidget* controle, QKeyEvent* tecla) {
  // Enter on the grid chooses, as the double click does.
  if (controle == dbGrid1_ && etiquetas::EhEnter(tecla->key())) {
    etiquetas::Guardar([this] { Escolher(); });
    return true;
  }
  if (controle == edit1_ && etiquetas::EhEnter(tecla->key())) {
    etiquetas::Guardar([this] { EscolherDaCaixa(); });
    return true;
  }
  // Down in the box moves the focus to the grid and is consumed; every other key returns false and
  // goes on to the base filter's Enter handling.
  if (controle != edit1_ || tecla->key() != Qt::Key_Down) return false;
  etiquetas::Guardar([&] { DescerParaGrade(tecla); });
  return true;
}

bool TfrmProcura::eventFilter(QObject* objeto, QEvent* evento) {
  // A double click anywhere on the grid chooses, also on an empty one.
  if (evento->type() == QEvent::MouseButtonDblClick && dbGrid1_ && objeto == dbGrid1_->viewport()) {
    etiquetas::Guardar([this] { Escolher(); });
    return true;
  }
  return TfrmModelo::eventFilter(objeto, evento);
}
