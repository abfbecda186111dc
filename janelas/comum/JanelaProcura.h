#pragma once
// What the product and customer search windows share: a search box that runs
// the search at creation and on every change, Down arrow from the box to the
// grid, Escape and "SAIR [ESC]" to leave, and a double click on the grid to
// hand the current row back to the main window.

#include <QList>

#include <functional>
#include <memory>
#include <type_traits>

#include "dados/Query.h"
#include "dados/QueryModel.h"
#include "nucleo/JanelaEscolha.h"
#include "janelas/comum/JanelaBase.h"

class QLineEdit;
class QPushButton;
class QTableView;

class TfrmProcura : public TfrmModelo {
  Q_OBJECT

 public:
  ~TfrmProcura() override;

  // Creates the window over `dono`, keeps it in `instancia` while it is shown
  // modally, and frees it when it closes, also when an error escapes.
  // `preparar` runs on the window before it shows.
  template <class Janela>
  static void Executar(etiquetas::JanelaEscolha& dono, Janela*& instancia,
                       const std::type_identity_t<std::function<void(Janela&)>>& preparar = {}) {
    const std::unique_ptr<Janela> janela = std::make_unique<Janela>(dono);
    if (preparar) preparar(*janela);
    instancia = janela.get();
    const struct Limpa {
      Janela*& instancia;
      ~Limpa() { instancia = nullptr; }
    } limpa{instancia};
    janela->exec();
  }

  virtual void ProcurarAoCriar();
  // Starts with `texto` in the search box (the code typed in the main window),
  // selected, so typing replaces it.
  void Procurar(const QString& texto);
  virtual void ExecutarProcura() = 0;
  void DescerParaGrade(QKeyEvent* tecla);
  void Sair();
  virtual void Escolher() = 0;
  // Enter in the search box: the highlighted row, the first when none.
  virtual void EscolherDaCaixa();

 protected:
  explicit TfrmProcura(etiquetas::JanelaEscolha& dono);

  // Once the derived form is set up: its search box, exit button and grid,
  // and the grid's columns over `query`. Runs the first search.
  void Montar(QLineEdit* edit1, QPushButton* btnSair, QTableView* dbGrid1, etiquetas::Query& query,
              QList<etiquetas::GridColumn> colunas);

  // A grid column showing `campo` as it is stored.
  static etiquetas::GridColumn Coluna(const QString& titulo, const QString& campo, int largura = -1);

  bool TeclaNaJanela(QKeyEvent* tecla) override;
  bool TeclaNoControle(QWidget* controle, QKeyEvent* tecla) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

  etiquetas::JanelaEscolha& dono_;
  QTableView* Grade() const { return dbGrid1_; }

 private:
  QLineEdit* edit1_ = nullptr;
  QPushButton* btnSair_ = nullptr;
  QTableView* dbGrid1_ = nullptr;
  std::unique_ptr<etiquetas::QueryModel> modelo_;
};
