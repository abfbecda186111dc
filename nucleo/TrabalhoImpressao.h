#pragma once
// The print job behind "IMPRIMIR ETIQUETA": configures the label driver from
// the printer settings and prints the user's label list in the chosen layout.
//
// It runs in two halves. Preparar reads the settings, the list and the price
// rows on the window's thread (the database connection belongs to it) and
// refuses a job that cannot print before anything is sent. Enviar then only
// draws and sends, on any thread, touching nothing but the driver; labels are
// drawn as they go out and sent every few thousand, so its memory does not
// grow with the quantities.

#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "etq/PexETQ.h"
#include "nucleo/DesenhoEtiqueta.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ModeloEtiqueta.h"

namespace etiquetas {

class Query;

// Layouts of the "MODELO ETIQUETA" box, by item index.
enum LayoutEtiqueta : int {
  LayoutCodigoDeBarras = 0,      // "NORMAL (CÓDIGO DE BARRAS)"
  LayoutPrecoPorQuantidade = 1,  // "2 COLUNAS (PREÇO POR QUANTIDADE)"
  LayoutTabelaDePrecos = 2,      // "1 COLUNA (AMARELA)"
};

// Labels gathered before a send; a multiple of three, so a send ends on a whole row.
constexpr qint64 kEtiquetasPorEnvio = 3000;

// Values of the settings controls the job reads once, at its start.
struct ConfiguracaoImpressao {
  int modelo = 0;                     // cbModelo item index, taken as the model's ordinal
  QString porta;                      // cbPorta text, as typed
  int temperatura = 10;               // SpinEdit1
  int layout = LayoutCodigoDeBarras;  // ComboBox1 item index; past the built-in designs, a shop's (`desenho`)
  qint64 etiquetasPorEnvio = kEtiquetasPorEnvio;
  // Off for the preview: a code that is not a valid EAN-13 is drawn as it is
  // stored, for the self-check to show, instead of refusing the job.
  bool recusarCodigosInvalidos = true;
  // The stock of the settings tab; nothing for the layout's own.
  std::optional<EstoqueEtiqueta> estoque;
  // A design of the shop's, printed on its own stock instead of the layout.
  std::optional<ModeloEtiqueta> desenho;
};

// What the job needs of the main window.
class JanelaImpressao {
 public:
  virtual ~JanelaImpressao() = default;
  // Read once by Preparar: the window keeps its settings still while the job runs.
  virtual QString TextoAvanco() const = 0;
  // The price-table job's rows of prices by quantity, listed for the clerk:
  // emptied at the start of every job, then one line per price row.
  virtual void LimparLinhasDePreco() = 0;
  virtual void AcrescentarLinhaDePreco(const QString& linha) = 0;
  // The "Nao encontrado" box of a product without prices by quantity.
  virtual void AvisarNaoEncontrado(const QString& produto) = 0;
  // Called by Enviar, on its thread, after every send.
  virtual void EtiquetasEnviadas(qint64 enviadas, qint64 total) = 0;
};

// The window's side of a job that is only looked at.
class JanelaSemTela final : public JanelaImpressao {
 public:
  explicit JanelaSemTela(std::function<void(qint64)> aoEnviar = {}, QString textoAvanco = {})
      : aoEnviar_(std::move(aoEnviar)), textoAvanco_(std::move(textoAvanco)) {}
  QString TextoAvanco() const override { return textoAvanco_; }
  void LimparLinhasDePreco() override {}
  void AcrescentarLinhaDePreco(const QString&) override {}
  void AvisarNaoEncontrado(const QString&) override {}  // the label shows it has no prices
  void EtiquetasEnviadas(qint64 enviadas, qint64) override {
    if (aoEnviar_) aoEnviar_(enviadas);
  }

 private:
  std::function<void(qint64)> aoEnviar_;
  QString textoAvanco_;
};

// A whole number as the platform reads it: optional blanks before an optional
// sign and decimal digits, within 32 bits; nothing otherwise.
std::optional<int> InteiroDoTexto(const QString& texto);

// One price row of the price-table label: quantity "00", then the price with
// thousands separators and two decimals right-aligned in `largura` characters.
QString LinhaDePreco(double qtde, double preco, int largura);

// The stored code as EAN-13 data: left-padded with zeros to 13 digits, so the
// bars carry the stored check digit; nothing when it cannot be a valid EAN-13
// (empty, not digits, over 13 digits, a wrong check digit).
std::optional<QString> DadosEan13(const QString& codigo);

// What the clerk can check when the port failed (a printer off, a queue
// stopped); nothing for a refused value, whose message says it all.
QString DicaDaFalha(etq::TPexETQFalha falha);

// "Chegaram à impressora 1.200 de 20.000 etiquetas; 18.800 não chegaram." and
// its other numbers.
QString TextoEtiquetasEntregues(qint64 entregues, qint64 total);

// Rethrows a job's error for the error box: a port failure as the driver's
// message followed, after a blank line, by its hint; anything else as it was.
[[noreturn]] void RelancarComDica(const std::exception_ptr& erro);

class TrabalhoImpressao {
 public:
  TrabalhoImpressao(etq::TPexETQ& PexETQ, Query& qryLista, Query& qryInsert, JanelaImpressao& janela,
                    ConfiguracaoImpressao configuracao);
  // The job `lido` has read (after its Preparar), configured on `driver` to
  // send to `porta`: the preview and the self-check draw the very bytes of a
  // job this way, without reading the list again or touching its driver.
  TrabalhoImpressao(const TrabalhoImpressao& lido, etq::TPexETQ& driver, JanelaImpressao& janela, const QString& porta);

  // Window thread. Configures the driver (port still closed) and reads what
  // will be printed; a job that cannot print is refused here with an error
  // naming why, and nothing is sent.
  void Preparar();
  // After Preparar, on any thread: opens the port, draws and sends. False when
  // cancelled. On any failure the driver is left inactive with nothing gathered.
  // The job and its outcome go to the log, unless it is a copy only looked at.
  bool Enviar();
  // Both halves on the calling thread.
  bool Executar();
  // After Preparar, for the self-check: opens the port and sends every
  // different printed label once; a label row that repeats the one before it
  // is left out, so a quantity of thousands costs one row. Returns the job's
  // number (1, 2, ... counting printed labels) of each label sent. Only part
  // `parte` of `partes` equal slices of those labels is sent, each after the
  // same start of job, so the slices can be checked side by side; a slice
  // past the last sends that start alone.
  std::vector<qint64> EnviarDistintas(int parte = 0, int partes = 1);

  // Any thread: the job stops at once; a send under way is cut off and what
  // the printer had not yet taken is dropped.
  void Cancelar();
  qint64 TotalEtiquetas() const { return total_; }
  // After Enviar: the labels the printer has taken (whole rows), also when it
  // failed or was cancelled.
  qint64 EtiquetasEntregues() const { return entregues_; }
  // Printed labels: a barcode-path row of three is one, and an empty list still feeds one.
  qint64 EtiquetasImpressas() const;
  int Layout() const { return configuracao_.layout; }
  const EstoqueEtiqueta& Estoque() const { return estoque_; }

  // The product on label `coluna` (0 first) of printed label `etiqueta`
  // (counted as the job prints them), and its row in the list (1 first).
  struct ProdutoImpresso {
    QString descricao;
    int linhaLista = 0;
  };
  std::optional<ProdutoImpresso> ProdutoNa(qint64 etiqueta, int coluna) const;

 private:
  // One label of the price-table path, read in advance.
  struct EtiquetaTabela {
    ProdutoEtiqueta produto;
    int linhaLista = 0;
  };
  struct LinhaCodigoDeBarras {
    ProdutoEtiqueta produto;
    qint64 quantidade = 0;
    int linhaLista = 0;
  };

  bool EnviarEtiquetas();
  void Configurar();
  void ConfigurarDriver(const QString& textoAvanco);
  // Opens the port, runs `imprimir` and closes it; on a failure the driver is
  // left inactive with nothing gathered.
  template <class Corpo>
  auto ComPortaAberta(Corpo imprimir);
  std::vector<qint64> ImprimirCodigosDeBarrasDistintos(int parte, int partes);
  void LerTabelaDePrecos();
  void LerCodigosDeBarras();
  // The list's current product as the design prints it; its price rows also
  // as the lines the window lists.
  ProdutoEtiqueta LerProduto(const QString& barras, QStringList* linhasDePreco);
  bool TabelaDePrecos() const;
  // The product's internal barcode, given to it now when it has none.
  QString CodigoInterno(const QString& codprod);
  bool ImprimirTabelaDePrecos();
  bool ImprimirCodigosDeBarras();
  void DesenharEtiquetaCodigoDeBarras(const LinhaCodigoDeBarras& linha, int coluna);
  // The start of every job: the code page, then the design's pictures.
  void EnviarInicio();
  void FinalizarEtiquetaComCopiasEAvanco();
  // Sends what is gathered, labels up to `ate`; on a failure counts the
  // whole rows of it that reached the printer.
  void Imprimir(qint64 ate);

  etq::TPexETQ& PexETQ;
  Query& qryLista;
  Query& qryInsert;
  JanelaImpressao& janela_;
  ConfiguracaoImpressao configuracao_;
  ModeloEtiqueta modelo_;
  EstoqueEtiqueta estoque_;
  DadosImpressao dados_;
  std::optional<DesenhoModelo> desenho_;
  int avanco_ = 0;
  qint64 total_ = 0;
  qint64 entregues_ = 0;
  std::vector<EtiquetaTabela> tabela_;
  std::vector<LinhaCodigoDeBarras> linhas_;
  std::atomic<bool> cancelado_{false};
  // The preview and the self-check send copies of the job: those are no print job of the user's.
  bool registrar_ = true;
};

}  // namespace etiquetas
