#pragma once
// The print job behind "IMPRIMIR ETIQUETA": configures the label driver from
// the printer settings and prints the user's label list in the chosen layout.

#include <QString>

#include <optional>
#include <vector>

#include "etq/PexETQ.h"

namespace etiquetas {

class Query;

// Layouts of the "MODELO ETIQUETA" box, by item index.
enum LayoutEtiqueta : int {
  LayoutCodigoDeBarras = 0,   // "NORMAL (CÓDIGO DE BARRAS)"
  LayoutPrecoPorQuantidade = 1,  // "2 COLUNAS (PREÇO POR QUANTIDADE)": framed, nothing drawn
  LayoutTabelaDePrecos = 2,   // "1 COLUNA (AMARELA)"
};

// Values of the settings controls the job reads once, at its start.
struct ConfiguracaoImpressao {
  int modelo = 0;        // cbModelo item index, taken as the model's ordinal
  QString porta;         // cbPorta text, as typed
  int temperatura = 10;  // SpinEdit1
  int layout = LayoutCodigoDeBarras;  // ComboBox1 item index
};

// What the job needs of the main window while it runs.
class JanelaImpressao {
 public:
  virtual ~JanelaImpressao() = default;
  // The text of eAvanco, read again for every label closing and send.
  virtual QString TextoAvanco() const = 0;
  virtual void LimparMemo() = 0;
  virtual void AdicionarAoMemo(const QString& linha) = 0;
  // The modal "Nao encontrado" box of a product without prices by quantity.
  virtual void AvisarNaoEncontrado() = 0;
  // Closes the current label with one copy and the advance of eAvanco.
  virtual void FinalizarEtiquetaComCopiasEAvanco() = 0;
};

// One label of the barcode path (the in-memory table ClientDataSet1).
struct RegistroEtiqueta {
  QString REFERENCIA;  // up to 80 characters
  QString BARRAS;      // up to 80 characters
  QString DESCRICAO;   // up to 60 characters, accents removed
  int EMBALAGEM = 0;
  double PRECO = 0;
};

// A whole number as the platform reads it: optional blanks before an optional
// sign and decimal digits, within 32 bits; nothing otherwise.
std::optional<int> InteiroDoTexto(const QString& texto);

// Closes the current label with one copy and the advance in `textoAvanco`
// (0, the driver's Avanco, when it is not a whole number).
void FinalizarEtiquetaComCopiasEAvanco(etq::TPexETQ& PexETQ, const QString& textoAvanco);

// One price row of the price-table label: quantity "00", then the price with
// thousands separators and two decimals right-aligned in `largura` characters.
QString LinhaDePreco(double qtde, double preco, int largura);

class TrabalhoImpressao {
 public:
  TrabalhoImpressao(etq::TPexETQ& PexETQ, Query& qryLista, Query& qryInsert, JanelaImpressao& janela,
                    ConfiguracaoImpressao configuracao);

  // Runs the whole job; any failure of the driver, the port or the database
  // is thrown as it comes and leaves the label list untouched.
  void Executar();

 private:
  void Configurar();
  void ImprimirTabelaDePrecos();
  void ImprimirCodigosDeBarras();
  void PrepararRegistros();
  void DesenharEtiquetaCodigoDeBarras(const RegistroEtiqueta& registro, int coluna);
  int Avanco() const;

  etq::TPexETQ& PexETQ;
  Query& qryLista;
  Query& qryInsert;
  JanelaImpressao& fJanela;
  ConfiguracaoImpressao fConfiguracao;
  // One record per label of the barcode path, in print order; emptied at the start of that path.
  std::vector<RegistroEtiqueta> fClientDataSet1;
};

}  // namespace etiquetas
