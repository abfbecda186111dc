#pragma once
// The main window: the printer settings tab, the label entry tab, the label
// list grid and the quantity panel. It owns the one database connection and
// the queries every window runs on it.

#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

#include "nucleo/Conexao.h"
#include "nucleo/Configuracao.h"
#include "nucleo/VerificacaoLogin.h"
#include "dados/Query.h"
#include "etq/PexETQ.h"
#include "nucleo/EntradaEtiquetas.h"
#include "nucleo/JanelaEscolha.h"
#include "nucleo/LeituraCodigo.h"

class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;

namespace Ui {
class TfrmEtiquetas;
}

namespace etiquetas {
struct ConfiguracaoImpressao;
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
  // When IniciarPrograma (configuration, connection, schema upgrade, caption,
  // port list and printer settings) runs: as the window is created, or once
  // the first login window has painted, so that window shows at once and the
  // connection is opened while the user types (the program's start).
  enum class Inicio { AoCriar, AoMostrarLogin };
  explicit TfrmEtiquetas(const etiquetas::CaminhosPrograma& caminhos = etiquetas::CaminhosPrograma::Padrao(),
                         QWidget* parent = nullptr, Inicio inicio = Inicio::AoCriar);
  ~TfrmEtiquetas() override;

  const etiquetas::CaminhosPrograma Caminhos;
  // Name of the Qt SQL connection every query of every window runs on.
  const QString Connection;

  // The label driver, as the print job left it.
  const etq::TPexETQ& Driver() const { return PexETQ; }
  // A job is being sent.
  bool Imprimindo() const { return bool(impressao_); }

  // Start-up and printer settings.
  void IniciarPrograma();
  void AcrescentarColunaQtEmbalagem();
  // The status line: which database server the program is on.
  void MostrarServidor();
  void LerINI();
  void GravarINI();
  // The label stock of the layout chosen in "MODELO ETIQUETA", as set on the settings tab.
  etiquetas::EstoqueEtiqueta EstoqueDoLayout() const;
  void MostrarEstoque();
  // "MODELO ETIQUETA" lists the built-in designs, then the shop's own from the
  // database; the choice stays on the same design when it is still there.
  void CarregarModelosDaLoja();
  void SalvarConfiguracoes();
  void TrocarUsuario();
  void EncerrarPrograma();

  // Shows the login window modally; true when a user logged in. A start-up
  // left for it runs once the window has painted, and a start-up that ends the
  // program closes it.
  bool MostrarLogin();
  // The user the login found becomes the owner of the label list.
  void Entrar(const etiquetas::UsuarioEncontrado& usuario);

  // JanelaEscolha: what the search and quote windows hand back.
  QWidget* Janela() override { return this; }
  QString Conexao() const override { return Connection; }
  void EscolherCliente(const QString& codcli) override;
  void UsarMarkUp() override;
  void DefinirQuantidade(const QString& qt) override;

  // Label entry and the list grid (janelas/principal/JanelaPrincipalLista.cpp); the entry
  // itself is EntradaEtiquetas, the window shows what it hands back.
  void PrepararLista();
  // Live lookup of the code as it is typed.
  void ConsultarCodigoDigitado();
  // Enter in CÓDIGO: confirms the code; a scanned code goes into the list at
  // once, a typed one goes on to the quantity. Nothing for an empty box.
  void ConfirmarCodigo();
  // Confirms the code in CÓDIGO: price, mark-up and photo, or the product
  // search (which starts from the typed code).
  void ProcuraProduto();
  // Makes the product with this key current and confirmed (price, mark-up,
  // photo), whatever its barcode: a choice in the product search. An empty
  // key makes no product current.
  void EscolherProduto(const QString& codprod) override;
  bool HaProdutoAtual();
  // Enter in the quantity: adds the current product to the list.
  void InserirItens() override;
  // A scanned product goes in at once; a refusal is said on the status line.
  void InserirLido();
  void AbrirPainelQuantidade();
  void SalvarQuantidade();
  void FecharPainelQuantidade();
  void ArrastarPainelQuantidade(const QPointF& global);
  // Delete or "EXCLUIR": removes the selected row; Ctrl+Z puts it back.
  void ExcluirLinha();
  void DesfazerExclusao();
  void LimparLista();
  void OrdenarPorColuna(int coluna);
  void MostrarContagem();
  // The window comes back to the front: the list as the database has it now.
  void RelerListaDeOutraJanela();
  void HabilitarCliente();
  void ConsultarCliente();
  // Enter in the customer code: the customer, or the customer search, which
  // starts from the typed code. True when a scan landed in the search and went
  // to CÓDIGO (the Enter is spent there).
  bool ConfirmarCliente();
  // Enter after a scan landed in `caixa` (QTDE, the quantity panel's box, the
  // customer code): the box gets its text back, the panel closes unsaved,
  // and the code goes the way of a scan in CÓDIGO.
  void LerForaDoCodigo(QLineEdit& caixa, const etiquetas::LeituraForaDoCodigo::Leitura& lida);
  // Mark-up off, no customer, one label: as after a quote import.
  void ReporAtendimentoAvulso();

  // The counter (janelas/principal/JanelaPrincipalBalcao.cpp): scans that land
  // outside the entry boxes, and the scanned codes the shop does not know.
  void PrepararBalcao();
  // A code scanned into another control or window: it goes in as a scan in
  // CÓDIGO, at once, or once the window that holds the keyboard closes.
  void GuardarLeitura(const QString& codigo);
  void LancarLeiturasGuardadas();
  // A scanned code no product has waits in "NÃO ENCONTRADOS".
  void GuardarNaoEncontrado(const QString& codigo);
  // Enter or a double click on a code waiting there: the product search,
  // starting from that code, as for a code typed by hand.
  void ResolverNaoEncontrado(QListWidgetItem* item);
  QStringList NaoEncontrados() const;
  // F4: the list, and from the list back to CÓDIGO.
  void AlternarListaECodigo();
  // The status line: the database server away.
  void MostrarSituacaoConexao();

  // Quote import (janelas/principal/JanelaPrincipalPedidos.cpp).
  void PrepararPedidos();
  void AbrirOrcamentos();
  void ImportarPedido(const QString& numped, const QString& codcli) override;

  // Print job (janelas/principal/JanelaPrincipalImpressao.cpp).
  void PrepararImpressao();
  void Imprimir();
  // "VISUALIZAR": the job's labels on screen.
  void Visualizar();
  // "DESENHAR...": the shop's label designs.
  void Desenhar();

  // Spreadsheet export (janelas/principal/JanelaPrincipalPlanilha.cpp).
  void PrepararExcel();
  void ExportarPlanilha();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void changeEvent(QEvent* evento) override;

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
  std::unique_ptr<etiquetas::ImpressaoEmAndamento, etiquetas::EncerrarImpressao> impressao_;

  // The label entry over the queries above.
  etiquetas::EntradaEtiquetas entrada_;
  // The language and the scanner, from the INI.
  const etiquetas::ConfiguracaoPrograma programa_;
  // The pace of the keys in CÓDIGO: a scan or a clerk's typing.
  etiquetas::LeituraCodigo leitura_;
  // A scan landing in a box other than CÓDIGO.
  etiquetas::LeituraForaDoCodigo leituraForaDoCodigo_;
  // IniciarPrograma waits for the first login window.
  bool inicioPendente_ = false;
  // Rows removed by Delete or "LIMPAR LISTA", newest last, for Ctrl+Z.
  std::vector<std::vector<etiquetas::EntradaEtiquetas::LinhaGuardada>> desfazer_;
  // The quote window changed the entry (customer, quantity).
  bool entradaDoPedido_ = false;

  // The job the settings tab describes: to print, or only to look at (no
  // port, and codes that are no valid EAN-13 drawn for the self-check).
  etiquetas::ConfiguracaoImpressao ConfiguracaoDaTela(bool imprimir) const;
  void MostrarProdutoConfirmado(const etiquetas::EntradaEtiquetas::ProdutoConfirmado& produto);
  // `leitura`: the code in CÓDIGO came from the scanner.
  void ConfirmarCodigo(bool leitura);
  // A scan typed into QTDE: the code waiting in CÓDIGO goes in with the
  // quantity first, then the scan goes the usual way.
  void LerNaQuantidade(const QString& codigo);
  // A code read outside CÓDIGO goes in as a scan there.
  void LerNoCodigo(const QString& codigo);
  // Empties CÓDIGO, and so the current product.
  void EsvaziarCodigo();
  // Empties CÓDIGO without looking the empty code up (the server may be away).
  void EsvaziarCodigoSemConsulta();
  // A scanned code: into the list, into "NÃO ENCONTRADOS", or waiting for the server.
  void LerCodigo(const QString& codigo);
  // A typed code or a chosen product: on to QTDE.
  void IrParaQuantidade();
  // After an insert: no price, no reference, an empty CÓDIGO.
  void EsvaziarEntrada();

  // Codes scanned while another window held the keyboard, oldest first.
  std::deque<QString> leiturasGuardadas_;
  bool lancandoGuardadas_ = false;
  // A scan found the server away: the waiting ones are tried again later.
  bool servidorAusente_ = false;
  QTimer* esperaLeituras_ = nullptr;
  QFrame* painelNaoEncontrados_ = nullptr;
  QListWidget* lstNaoEncontrados_ = nullptr;
  // What QTDE held when a code typed by hand went on to it: the quantity the
  // scans take, which comes back once that row is in.
  QString quantidadeDasLeituras_ = QStringLiteral("1");

  // The key of the product chosen by EscolherProduto while the code box still
  // shows the code it was handed back with; the code alone may name another
  // product (an empty or shared barcode).
  QString produtoEscolhido_;
};
