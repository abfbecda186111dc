#pragma once
// The main window: the printer settings tab, the label entry tab, the label
// list grid and the quantity panel. It owns the one database connection and
// the queries every window runs on it.

#include <QWidget>

#include <memory>

#include "app/Conexao.h"
#include "app/Configuracao.h"
#include "app/VerificacaoLogin.h"
#include "data/Query.h"
#include "etq/PexETQ.h"
#include "labels/JanelaEscolha.h"

namespace Ui {
class TfrmEtiquetas;
}

namespace etiquetas {
class ImpressaoEmAndamento;
// Stops the job (between sends) and waits for it; defined with the print job.
struct EncerrarImpressao {
  void operator()(ImpressaoEmAndamento* impressao) const;
};
}  // namespace etiquetas

// Its controls, queries and driver are its own: the search and quote windows
// hand their choice back through JanelaEscolha, the login through Entrar.
// Tests find the controls and queries by their object names.
class TfrmEtiquetas : public QWidget, public etiquetas::JanelaEscolha {
  Q_OBJECT

 public:
  // Creating the window runs FormCreate: configuration, connection, schema
  // upgrade, caption, port list and printer settings.
  explicit TfrmEtiquetas(const etiquetas::CaminhosPrograma& caminhos = etiquetas::CaminhosPrograma::Padrao(),
                         QWidget* parent = nullptr);
  ~TfrmEtiquetas() override;

  const etiquetas::CaminhosPrograma Caminhos;
  // Name of the Qt SQL connection every query of every window runs on.
  const QString Connection;

  // The label driver, as the print job left it.
  const etq::TPexETQ& Driver() const { return PexETQ; }
  // A job is being sent.
  bool Imprimindo() const { return bool(impressao); }

  // Start-up and printer settings.
  void FormCreate();
  void ConnectionAfterConnect();
  // The status line: which database server the program is on.
  void MostrarServidor();
  void LerINI();
  void GravarINI();
  // The label stock of the layout chosen in "MODELO ETIQUETA", as set on the settings tab.
  etiquetas::EstoqueEtiqueta EstoqueDoLayout() const;
  void MostrarEstoque();
  void AdvGlowButton1Click();
  void btnLogoffClick();
  void FormClose();

  // Shows the login window modally; true when a user logged in.
  bool MostrarLogin();
  // The user the login found becomes the owner of the label list.
  void Entrar(const etiquetas::UsuarioEncontrado& usuario);

  // JanelaEscolha: what the search and quote windows hand back.
  QWidget* Janela() override { return this; }
  QString Conexao() const override { return Connection; }
  void EscolherCliente(const QString& codcli) override;
  void UsarMarkUp() override;
  void DefinirQuantidade(const QString& qt) override;

  // Label entry and the list grid (labels/frmEtiquetasLista.cpp).
  void PrepararLista();
  void edtCodProdChange();
  void edtCodProdKeyDown(int tecla);
  void ProcuraProduto();
  // Makes the product with this key current and confirmed (price, mark-up,
  // photo), whatever its barcode: a choice in the product search, an item of a
  // quote. An empty key makes no product current.
  void EscolherProduto(const QString& codprod) override;
  bool HaProdutoAtual();
  void InserirItens() override;
  void CriarEan();
  void edtQtKeyDown(int tecla);
  void DBGrid1DblClick();
  void Edit4KeyDown(int tecla);
  void btnSalvarClick();
  void AdvGlowButton4Click();
  void Panel1MouseDown(const QPointF& global);
  void Panel2MouseDown(const QPointF& global);
  void DBGrid1KeyDown(int tecla);
  void EXCLUIR1Click();
  void AdvGlowButton2Click();
  void DBGrid1TitleClick(int coluna);
  void qryListaAfterOpen();
  void qryListaAfterRefresh();
  void CheckBox1Click();
  void edtCodCliChange();
  void edtCodCliKeyDown(int tecla);

  // Quote import (labels/frmEtiquetasPedidos.cpp).
  void PrepararPedidos();
  void AdvGlowButton6Click();

  // Print job (printing/frmEtiquetasImpressao.cpp).
  void PrepararImpressao();
  void AdvGlowButton3Click();
  // "VISUALIZAR": the job's labels on screen.
  void btnVisualizarClick();

  // Spreadsheet export (labels/frmEtiquetasExcel.cpp).
  void PrepararExcel();
  void AdvGlowButton5Click();

 protected:
  void closeEvent(QCloseEvent* evento) override;

 private:
  // The job in progress locks and reports to the window it was started from.
  friend class etiquetas::ImpressaoEmAndamento;

  // The controls, by their designer names (ui->edtCodProd, ui->DBGrid1, ...).
  std::unique_ptr<Ui::TfrmEtiquetas> ui;

  etiquetas::ConexaoRegistrada conexao_;  // before the queries: outlives them

  // Children of the window by their own names, for tests to find.
  etiquetas::Query qryLista;
  etiquetas::Query qryInsert;
  etiquetas::Query qryProduto;
  etiquetas::Query qryCliente;
  etiquetas::Query qryParametros;
  etiquetas::Query qryEmpresa;
  etiquetas::Query QueryLogin;
  etiquetas::Query qryVerifique;
  etiquetas::Query qryReparar;

  // The label driver the print job configures and feeds.
  etq::TPexETQ PexETQ;
  // The stock of each layout, from the INI; saved with the settings.
  std::array<etiquetas::EstoqueEtiqueta, 3> estoques_{etiquetas::EstoquePadrao(0), etiquetas::EstoquePadrao(1),
                                                      etiquetas::EstoquePadrao(2)};
  // The job being sent on its own thread; declared after PexETQ, so it is
  // stopped before the driver it uses goes.
  std::unique_ptr<etiquetas::ImpressaoEmAndamento, etiquetas::EncerrarImpressao> impressao;

  // qryProduto on the lines given; for a barcode, also on its short internal form.
  void AbrirProduto(const QStringList& linhas);
  void AbrirProdutoPorCodigo(const QString& codigo, QStringList (*linhas)(const QString&));
  void MostrarProdutoConfirmado();

  // The key of the product chosen by EscolherProduto while the code box still
  // shows the code it was handed back with; the code alone may name another
  // product (an empty or shared barcode).
  QString produtoEscolhido_;
};
