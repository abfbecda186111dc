/*
 * Lists every customer when the window is built, and each search re-queries qryLista with the
 * box's text. Choosing a row hands its codcli to the owner window and closes the search. Once
 * LerCodigos has been called, keys in the search box also feed a burst detector. An Enter that
 * ends a fast burst is then taken as a scanned code rather than a name: the box gets its earlier
 * text back, the window leaves, and the code goes to the callback.
 */
#include "janelas/procuras/ProcuraCliente.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>

#include "nucleo/ActionGuard.h"
#include "janelas/comum/CapturaLeituras.h"
#include "janelas/comum/EnterAsTab.h"
#include "dados/QueryModel.h"
#include "nucleo/Procuras.h"
#include "ui_ProcuraCliente.h"

TfrmCadCliente* frmCadCliente = nullptr;

TfrmCadCliente::TfrmCadCliente(etiquetas::JanelaEscolha& dono)
    : TfrmProcura(dono), ui(std::make_unique<Ui::TfrmCadCliente>()), qryLista(dono.Conexao()) {
  ui->setupUi(this);
  qryLista.SetSql(etiquetas::SqlTodosClientes());
  // Wide enough for a formatted tax number in the grid's font.
  const auto largura = [this](int minima, const QString& modelo) {
    // The 16 adds room around the text, and the fixed minimum wins for narrow fonts: a 100-pixel
    // CPF sample gives 116, while a 60-pixel one gives 90.
    return std::max(minima, ui->DBGrid1->fontMetrics().horizontalAdvance(modelo) + 16);
  };
  Montar(ui->Edit1, ui->btnSair, ui->DBGrid1, qryLista,
         {Coluna(QStringLiteral("CÓDIGO"), QStringLiteral("codcli"), 69),
          Coluna(QStringLiteral("MARK UP"), QStringLiteral("MackUP")),
          Coluna(QStringLiteral("CLIENTE"), QStringLiteral("cliente"), 273),
          Coluna(QStringLiteral("FANTASIA"), QStringLiteral("fantasia"), 239),
          Coluna(QStringLiteral("CNPJ"), QStringLiteral("cnpj"), largura(109, QStringLiteral("00.000.000/0000-00"))),
          Coluna(QStringLiteral("CPF"), QStringLiteral("cpf"), largura(90, QStringLiteral("000.000.000-00"))),
          Coluna(QStringLiteral("CIDADE"), QStringLiteral("cidade"), 132),
          Coluna(QStringLiteral("UF"), QStringLiteral("uf"))});
  // The exit button stays first in tab order, but the clerk comes to type.
  ui->Edit1->setFocus();
}

TfrmCadCliente::~TfrmCadCliente() = default;

void TfrmCadCliente::ExecutarProcura() {
  qryLista.Close();
  qryLista.Clear();
  qryLista.Add(etiquetas::SqlProcuraCliente(ui->Edit1->text()));
  qryLista.Open();
}

void TfrmCadCliente::Escolher() {
  dono_.EscolherCliente(qryLista.AsString(QStringLiteral("codcli")));
  close();
}

void TfrmCadCliente::LerCodigos(int intervaloMs, std::function<void(const QString&)> lida) {
  leitura_ = etiquetas::LeituraForaDoCodigo(intervaloMs);
  lida_ = std::move(lida);
  etiquetas::CapturaLeituras::LeituraPropria(ui->Edit1);
}

bool TfrmCadCliente::TeclaNoControle(QWidget* controle, QKeyEvent* tecla) {
  if (controle == ui->Edit1 && lida_) {
    if (!etiquetas::EhEnter(tecla->key())) {
      leitura_.Tecla(*tecla, ui->Edit1->text());
    } else if (const auto lida = leitura_.Enter()) {
      {
        // The box gets back what it held; no search for it, the window is going.
        const QSignalBlocker semProcura(ui->Edit1);
        ui->Edit1->setText(lida->caixaAntes);
      }
      // The window is left before the callback runs, so whatever the callback does happens with
      // the search already closing; the true return keeps this Enter from reaching the base key
      // handling.
      etiquetas::Guardar([this] { Sair(); });
      lida_(lida->codigo);
      return true;
    }
  }
  return TfrmProcura::TeclaNoControle(controle, tecla);
}
