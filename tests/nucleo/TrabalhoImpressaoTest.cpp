// The print job on a real database, printing to a file port (and once to a
// TCP listener). What reaches the port is compared with what a second driver
// sends for the calls the layout prescribes, in each printer language; the
// driver's log tells the calls and the sends apart.

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QLocale>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "dados/ListaQuery.h"
#include "dados/Query.h"
#include "etq/PexETQ.h"
#include "nucleo/TextHelpers.h"
#include "nucleo/DesenhoEtiqueta.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/TrabalhoImpressao.h"
#include "tests/etq/ports/PortPeers.h"
#include "tests/apoio/DbTest.h"

namespace etq {
// Test names and messages show the model by its member name.
void PrintTo(TPexETQModelo modelo, std::ostream* saida) { *saida << NomeMembro(modelo); }
}  // namespace etq

namespace etiquetas {
namespace {

using etq::TPexETQ;
using etq::TPexETQModelo;
using Chamada = std::function<void(TPexETQ&)>;

// The list is opened for this user only; rows stored under another user, such as "8", never reach
// the job.
constexpr const char* kUsuario = "7";
// Both the window's advance text and the reference driver use this value, so closings and sends
// compare equal only while they agree.
constexpr int kAvanco = 600;
// A 50-character description with accents, and what the barcode labels print
// of it: two lines of up to 20 characters, broken at a blank.
const QString kDescricao50 = QStringLiteral("AÇÚCAR CRISTAL ÚNICO D'ÁGUA PACOTE COM 5KG ÓTIMO A");
// Exactly 20 characters: the accents are gone and the line ends where the next word would not fit.
const char* const kSemAcentoLinha1 = "ACUCAR CRISTAL UNICO";
// The apostrophe became a blank; adding " 5KG" would make 21 characters, so the line stops at
// "COM".
const char* const kSemAcentoLinha2 = "D AGUA PACOTE COM";
// Text heights of the layouts: descriptions, the price table's description,
// the barcode number and the price rows.
constexpr double kDescricaoMm = 2.0;
constexpr double kDescricaoTabelaMm = 3.0;
constexpr double kNumeroMm = 2.25;

// The calls of one layout, spelled out with their coordinates.
Chamada Iniciar() {
  return [](TPexETQ& d) { d.IniciarEtiqueta(); };
}
// Closing and sending take 1 and kAvanco as the job does; JanelaTeste::avanco must stay at kAvanco
// for these to match.
Chamada Finalizar() {
  return [](TPexETQ& d) { d.FinalizarEtiqueta(1, kAvanco); };
}
Chamada Enviar() {
  return [](TPexETQ& d) { d.Imprimir(1, kAvanco); };
}
// A text or a barcode of the layout, as the job's designer asks the driver
// for it in the driver's language: the layouts below give them top down, in
// tenths of a millimetre inside label `coluna` (1 first), texts `mm` high.
int Esquerda(int layout, int coluna, int esquerda) {
  // Columns share the stock width evenly in tenths of a millimetre. With a width times 10 over the
  // columns rounding to 333, column 2's text at 15 lands on 348, as the PPLA test finds.
  const EstoqueEtiqueta estoque = EstoquePadrao(layout);
  return (coluna - 1) * int(std::lround(estoque.largura * 10 / estoque.colunas)) + esquerda;
}
Chamada Texto(int layout, int coluna, int topo, int esquerda, double mm, const QString& texto) {
  return [=](TPexETQ& d) {
    // A fresh designer is built on whatever driver runs the call, with that driver's own model, so
    // one Chamada yields each language's bytes.
    DesenhoEtiqueta(d, d.Modelo(), EstoquePadrao(layout))
        .Texto(topo, Esquerda(layout, coluna, esquerda), FonteParaAltura(d.Modelo(), mm),
               etq::TPexETQOrientacao::orNormal, texto);
  };
}
// An EAN-13 of 2-dot modules with its digits.
Chamada Barras(int layout, int coluna, int topo, int esquerda, int alturaBarras, const QString& dados) {
  return [=](TPexETQ& d) {
    DesenhoEtiqueta(d, d.Modelo(), EstoquePadrao(layout))
        .Barras(topo, Esquerda(layout, coluna, esquerda), etq::TPexTipoCodBarra::barEAN13, 2, 0, alturaBarras, true,
                etq::TPexETQOrientacao::orNormal, dados);
  };
}
// One barcode label in column 1, 2 or 3: two lines of the description, then
// 10 mm bars starting 4.5 mm in.
std::vector<Chamada> EtiquetaBarras(int coluna, const std::string& linha1, const std::string& linha2,
                                    const std::string& barras) {
  // Tops 15 and 43 for the two text lines and 75 for the bars, all in tenths; the bar height of
  // 100 is the 10 mm of the comment above.
  const auto l = LayoutCodigoDeBarras;
  return {Texto(l, coluna, 15, 15, kDescricaoMm, QString::fromStdString(linha1)),
          Texto(l, coluna, 43, 15, kDescricaoMm, QString::fromStdString(linha2)),
          Barras(l, coluna, 75, 45, 100, QString::fromStdString(barras))};
}
// A text of the price table.
Chamada Tabela(int topo, int esquerda, double mm, const QString& texto) {
  // The price table has a single column, so every text sits in column 1.
  return Texto(LayoutTabelaDePrecos, 1, topo, esquerda, mm, texto);
}
void Juntar(std::vector<Chamada>& a, const std::vector<Chamada>& b) { a.insert(a.end(), b.begin(), b.end()); }

// An unreadable or missing file reads as an empty string, so a job that wrote nothing compares
// equal to "".
std::string LerArquivo(const QString& caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Stands in for the window: every report the job makes is recorded for the tests instead of shown.
class JanelaTeste final : public JanelaImpressao {
 public:
  // The job reads its advance from this text, so setting avanco to a non-number makes it fail.
  QString TextoAvanco() const override { return avanco; }
  void LimparLinhasDePreco() override { linhasDePreco.clear(); }
  void AcrescentarLinhaDePreco(const QString& linha) override { linhasDePreco << linha; }
  void AvisarNaoEncontrado(const QString& produto) override { naoEncontrados << produto; }
  // Each report is stored as (labels sent, labels in the job) and then runs the hook, which is
  // where a test can cancel the job mid-way.
  void EtiquetasEnviadas(qint64 enviadas, qint64 total) override {
    progresso.emplace_back(enviadas, total);
    if (aoEnviar) aoEnviar();
  }

  QString avanco = QString::number(kAvanco);
  // Starts with a stale line so a test can see that the job clears the price lines before filling
  // them.
  QStringList linhasDePreco{QStringLiteral("linha do trabalho anterior")};
  QStringList naoEncontrados;
  std::vector<std::pair<qint64, qint64>> progresso;
  std::function<void()> aoEnviar;
};

class TrabalhoImpressaoTest : public test::DbTest {
 protected:
  // Runs on an upgraded database, so the tables the inserts below use exist.
  TrabalhoImpressaoTest() : DbTest(Options{.upgraded = true}) {}

  void SetUp() override {
    DbTest::SetUp();
    // No printer queues: port names are never taken for one.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    // Opens the list of kUsuario's rows; every Executar shares this query.
    AbrirLista(qryLista, kUsuario);
    // Marking each log line handled keeps the driver from logging it elsewhere; only lines that
    // begin with a call name are kept.
    PexETQ.OnGravarLog([this](const std::string& linha, bool& tratado) {
      tratado = true;
      // "- Imprimir." carries the dot so the prefix match does not also catch "- ImprimirTexto" or
      // "- ImprimirBarras".
      for (const char* chamada :
           {"- IniciarEtiqueta", "- FinalizarEtiqueta", "- Imprimir.", "- ImprimirTexto", "- ImprimirBarras"})
        if (linha.rfind(chamada, 0) == 0) chamadas.push_back(linha);
    });
  }

  // Doubles quotes in the description for SQL. A null ean13 is stored as null, while an empty one
  // becomes '' and stays a given code. The reference is always "REF" plus the product code.
  void Produto(int codprod, const QString& descricao, const QString& ean13) {
    Sql(QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values (%1, '%2', %3, 'REF%1')")
            .arg(codprod)
            .arg(QString(descricao).replace(u'\'', QStringLiteral("''")),
                 ean13.isNull() ? QStringLiteral("null") : "'" + ean13 + "'"));
  }
  // Fixed price 9.9 and package quantity 1; only the quantity and the user vary.
  void Etiqueta(int codprod, qlonglong quantidade, const QString& usuario = kUsuario) {
    Sql(QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                       "values (%1, 'REF%1', 9.9, %2, 1, %3)")
            .arg(codprod)
            .arg(quantidade)
            .arg(usuario));
  }
  void Preco(int codprod, double qtde, double preco) {
    Sql(QStringLiteral("insert into PrecoQtde (codprod, qtde, preco) values (%1, %2, %3)")
            .arg(codprod)
            .arg(qtde)
            .arg(preco));
  }

  // Runs the job as the window would, to a file port unless `porta` is given;
  // false when it was cancelled.
  bool Executar(TPexETQModelo modelo, int layout, QString porta = {}, int temperatura = 10,
                qint64 porEnvio = kEtiquetasPorEnvio) {
    // A model, a port (the file port when none is given), a temperature, a layout and the number
    // of labels per send, in that order.
    ConfiguracaoImpressao configuracao{int(modelo), porta.isEmpty() ? Arquivo() : porta, temperatura, layout, porEnvio};
    TrabalhoImpressao trabalho(PexETQ, qryLista, qryInsert, janela, configuracao);
    // Set again on each run because it captures this run's local job; cancelarNoEnvio 0 never
    // matches a progress count, so nothing is cancelled.
    janela.aoEnviar = [&] {
      if (cancelarNoEnvio && janela.progresso.size() == std::size_t(cancelarNoEnvio)) trabalho.Cancelar();
    };
    return trabalho.Executar();
  }

  QString Arquivo() const { return pasta.filePath(QStringLiteral("etiquetas.prn")); }
  std::string Enviado() const { return LerArquivo(Arquivo()); }

  // What a driver configured as the job configures it sends for `chamadas`.
  std::string Esperado(TPexETQModelo modelo, const std::vector<Chamada>& esperadas) {
    const QString arquivo = pasta.filePath(QStringLiteral("esperado.prn"));
    TPexETQ referencia;
    referencia.Modelo(modelo);
    referencia.Porta(arquivo.toStdString());
    referencia.Avanco(kAvanco);
    // Set like the job's driver (memory cleared, temperature 10) whatever temperature the job
    // under test used, so expected bytes always assume 10.
    referencia.LimparMemoria(true);
    referencia.Temperatura(10);
    referencia.Ativar();
    // The job first tells the printer to read Windows-1252.
    if (const std::string pagina = ComandoPaginaDeCodigo(modelo); !pagina.empty())
      referencia.Device().EnviaString(pagina);
    for (const auto& c : esperadas) c(referencia);
    referencia.Desativar();
    return LerArquivo(arquivo);
  }

  // Counts sends only; the texts and barcodes of a label, logged under longer names, are not
  // counted.
  int Envios() const {
    return int(std::count_if(chamadas.begin(), chamadas.end(),
                             [](const std::string& l) { return l.rfind("- Imprimir.", 0) == 0; }));
  }
  // One closing per row of labels, whatever the number of labels in it.
  int Fechamentos() const {
    return int(std::count_if(chamadas.begin(), chamadas.end(),
                             [](const std::string& l) { return l.rfind("- FinalizarEtiqueta", 0) == 0; }));
  }

  // The temporary folder holds both the job's file port and the reference file and is removed with
  // the fixture.
  QTemporaryDir pasta;
  Query qryLista;
  Query qryInsert;
  TPexETQ PexETQ;
  JanelaTeste janela;
  // Filled by the log handler set in SetUp; tests clear it between runs when they count again.
  std::vector<std::string> chamadas;
  int cancelarNoEnvio = 0;  // the job is cancelled after this send (none when 0)
};

// ---------------------------------------------------------------- in each language

class PorLinguagem : public TrabalhoImpressaoTest, public ::testing::WithParamInterface<TPexETQModelo> {};

// Every TEST_P runs once per printer language, named by the model's member name.
INSTANTIATE_TEST_SUITE_P(Linguagens, PorLinguagem,
                         ::testing::Values(TPexETQModelo::etqPpla, TPexETQModelo::etqZPLII, TPexETQModelo::etqPplb),
                         [](const auto& info) { return etq::NomeMembro(info.param); });

// Four labels on three-column stock: a full row and a row of one, each opened and closed, and a
// single send at the end.
TEST_P(PorLinguagem, FourLabelsMakeTwoRowsClosedOnceEachInOneSend) {
  Produto(1, QStringLiteral("CAFÉ TORRADO"), QStringLiteral("7891234567895"));
  Etiqueta(1, 4);
  Executar(GetParam(), LayoutCodigoDeBarras);

  std::vector<Chamada> esperadas{Iniciar()};
  for (int coluna : {1, 2, 3}) Juntar(esperadas, EtiquetaBarras(coluna, "CAFE TORRADO", "", "7891234567895"));
  Juntar(esperadas, {Finalizar(), Iniciar()});
  Juntar(esperadas, EtiquetaBarras(1, "CAFE TORRADO", "", "7891234567895"));
  Juntar(esperadas, {Finalizar(), Enviar()});
  EXPECT_EQ(Enviado(), Esperado(GetParam(), esperadas));
  EXPECT_EQ(Fechamentos(), 2);
  EXPECT_EQ(Envios(), 1);
  // The job turns the driver off when it is done.
  EXPECT_FALSE(PexETQ.Ativo());
  // The stale line is cleared even though this layout prints no prices.
  EXPECT_TRUE(janela.linhasDePreco.isEmpty());
}

// Only positive quantities give labels, and rows come out sorted by description, not by product
// code or insertion.
TEST_P(PorLinguagem, FiveLabelsInListOrderWithoutAccentsAndNoneForQuantityZero) {
  Produto(1, QStringLiteral("ZINCO"), QStringLiteral("7890000000017"));
  Produto(2, kDescricao50, QStringLiteral("7890000000024"));
  Produto(3, QStringLiteral("BANANA"), QStringLiteral("7890000000031"));
  Produto(4, QStringLiteral("MELAO"), QStringLiteral("7890000000048"));
  Etiqueta(1, 2);
  Etiqueta(2, 3);
  Etiqueta(3, 0);   // no label
  Etiqueta(4, -1);  // none either
  // Stored under user 8, so the list for user 7 leaves it out.
  Produto(5, QStringLiteral("OUTRO USUARIO"), QStringLiteral("7890000000055"));
  Etiqueta(5, 3, QStringLiteral("8"));
  Executar(GetParam(), LayoutCodigoDeBarras);

  // By description: the accented one ("AÇÚCAR...") first, then ZINCO.
  std::vector<Chamada> esperadas{Iniciar()};
  for (int coluna : {1, 2, 3})
    Juntar(esperadas, EtiquetaBarras(coluna, kSemAcentoLinha1, kSemAcentoLinha2, "7890000000024"));
  Juntar(esperadas, {Finalizar(), Iniciar()});
  // The row of two ZINCO labels is still closed and sent as one row.
  for (int coluna : {1, 2}) Juntar(esperadas, EtiquetaBarras(coluna, "ZINCO", "", "7890000000017"));
  Juntar(esperadas, {Finalizar(), Enviar()});
  EXPECT_EQ(Enviado(), Esperado(GetParam(), esperadas));
  EXPECT_EQ(Fechamentos(), 2);
  EXPECT_EQ(Envios(), 1);
}

// With no labels the barcode layout still sends once, so the printer feeds one blank label; the
// price table opens nothing.
TEST_P(PorLinguagem, AnEmptyListFeedsOneBlankLabelOnTheBarcodePathAndNothingOnThePriceTable) {
  Executar(GetParam(), LayoutCodigoDeBarras);
  // The expected bytes are only the code page command and one send.
  EXPECT_EQ(Enviado(), Esperado(GetParam(), {Enviar()}));
  EXPECT_FALSE(Enviado().empty());

  // Cleared so the send count below covers only the price table run.
  chamadas.clear();
  Executar(GetParam(), LayoutTabelaDePrecos);
  // Nothing from the price table run is left at the file port.
  EXPECT_EQ(Enviado(), "");
  EXPECT_EQ(Envios(), 0);
  EXPECT_FALSE(PexETQ.Ativo());
}

// With 6 labels per send, 14 labels go out after 6, 12 and 14; every send ends on a whole row.
TEST_P(PorLinguagem, ALargeJobGoesOutInConsecutiveSendsOfWholeRows) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Produto(2, QStringLiteral("DOCE"), QStringLiteral("48"));
  Etiqueta(1, 8);
  Etiqueta(2, 6);
  EXPECT_TRUE(Executar(GetParam(), LayoutCodigoDeBarras, {}, 10, 6));

  // Sends after 6, 12 and 14 labels; a row that spans two products stays one row.
  std::vector<Chamada> esperadas;
  // Builds one row from its codes; DOCE's stored "48" prints padded to thirteen digits.
  const auto linha = [&](std::vector<std::string> codigos) {
    esperadas.push_back(Iniciar());
    for (std::size_t i = 0; i < codigos.size(); ++i)
      Juntar(esperadas, EtiquetaBarras(int(i) + 1, codigos[i] == "48" ? "DOCE" : "CAFE", "",
                                       codigos[i] == "48" ? "0000000000048" : codigos[i]));
    esperadas.push_back(Finalizar());
  };
  const std::string cafe = "7891234567895", doce = "48";
  linha({cafe, cafe, cafe});
  linha({cafe, cafe, cafe});
  esperadas.push_back(Enviar());
  // The third row mixes two products and is still opened and closed once.
  linha({cafe, cafe, doce});
  linha({doce, doce, doce});
  esperadas.push_back(Enviar());
  linha({doce, doce});
  esperadas.push_back(Enviar());
  EXPECT_EQ(Enviado(), Esperado(GetParam(), esperadas));
  // Each pair is labels sent so far and labels in the job.
  EXPECT_EQ(janela.progresso, (std::vector<std::pair<qint64, qint64>>{{6, 14}, {12, 14}, {14, 14}}));
}

// Nine labels at three per send; the hook cancels at the first report, so only the first row goes
// out and Executar returns false.
TEST_P(PorLinguagem, ACancelledJobStopsAtTheNextSendAndLeavesNothingBehind) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Etiqueta(1, 9);
  cancelarNoEnvio = 1;
  EXPECT_FALSE(Executar(GetParam(), LayoutCodigoDeBarras, {}, 10, 3));

  std::vector<Chamada> esperadas{Iniciar()};
  for (int coluna : {1, 2, 3}) Juntar(esperadas, EtiquetaBarras(coluna, "CAFE", "", "7891234567895"));
  Juntar(esperadas, {Finalizar(), Enviar()});
  EXPECT_EQ(Enviado(), Esperado(GetParam(), esperadas));
  EXPECT_EQ(janela.progresso, (std::vector<std::pair<qint64, qint64>>{{3, 9}}));
  EXPECT_FALSE(PexETQ.Ativo());
  // No queued commands are left in the driver after the cancel.
  EXPECT_EQ(PexETQ.ListaCmd().Count(), 0);
}

// Price-per-quantity stock with two columns: three labels make a row of two and a row of one, each
// showing description, bars and prices.
TEST_P(PorLinguagem, TwoColumnLayoutPrintsTheDescriptionTheBarcodeAndTheFirstSixPricesTwoAcross) {
  Produto(1, QStringLiteral("CAFÉ TORRADO"), QStringLiteral("7891234567895"));
  for (int q = 1; q <= 7; ++q) Preco(1, q, 10 - q);
  Etiqueta(1, 3);
  Executar(GetParam(), LayoutPrecoPorQuantidade);

  // Whether accents are printed depends on the language; otherwise they are removed.
  const QString descricao =
      ImprimeAcentos(GetParam()) ? QStringLiteral("CAFÉ TORRADO") : QStringLiteral("CAFE TORRADO");
  const auto l = LayoutPrecoPorQuantidade;
  const auto etiqueta = [&](int coluna) {
    std::vector<Chamada> c{Texto(l, coluna, 15, 15, kDescricaoMm, descricao),
                           Barras(l, coluna, 72, 45, 80, QStringLiteral("7891234567895"))};
    // Six of the seven prices, two to a line under the bars.
    for (int k = 0; k < 6; ++k)
      c.push_back(
          Texto(l, coluna, 182 + 30 * (k / 2), k % 2 ? 260 : 15, kNumeroMm, LinhaDePreco(k + 1, 10 - (k + 1), 10)));
    return c;
  };
  std::vector<Chamada> esperadas{Iniciar()};
  Juntar(esperadas, etiqueta(1));
  Juntar(esperadas, etiqueta(2));
  Juntar(esperadas, {Finalizar(), Iniciar()});
  Juntar(esperadas, etiqueta(1));
  Juntar(esperadas, {Finalizar(), Enviar()});
  EXPECT_EQ(Enviado(), Esperado(GetParam(), esperadas));
  EXPECT_EQ(Fechamentos(), 2);
  EXPECT_TRUE(janela.naoEncontrados.isEmpty());
}

// The price table prints one label per list row whatever its quantity, each its own send. Price
// rows are sorted by quantity, and quantity 0 is skipped.
TEST_P(PorLinguagem, PriceTableSendsEachLabelWithItsPricesInTwoColumns) {
  Produto(1, kDescricao50, QStringLiteral("7891234567895"));
  Preco(1, 20, 3);
  Preco(1, 5, 3.5);
  // This row shows nowhere on the label or in the window.
  Preco(1, 0, 9);  // quantity 0 does not count
  Preco(1, 10, 1234.5);
  // No prices and no code: the label carries only the description, and the product is reported as
  // not found.
  Produto(2, QStringLiteral("SEM PRECOS"), QString());
  Etiqueta(1, 0);  // the quantity does not matter here: one label per row
  Etiqueta(2, 3);
  Executar(GetParam(), LayoutTabelaDePrecos);

  // Accents print where the printer reads Windows-1252; the description
  // breaks at a blank; the price rows go down from it, two to a line 3 mm apart.
  const QString descricao = ImprimeAcentos(GetParam()) ? kDescricao50 : RetiraAcentuacao(kDescricao50);
  // The number line is twelve blanks followed by the thirteen-digit code.
  const QString barras = QString(12, u' ') + QStringLiteral("7891234567895");
  const std::vector<Chamada> esperadas{
      Iniciar(),
      Tabela(15, 180, kDescricaoTabelaMm, descricao.left(34)),
      Tabela(53, 180, kDescricaoTabelaMm, descricao.mid(35)),
      Tabela(91, 180, kNumeroMm, barras),
      Tabela(122, 180, kNumeroMm, QStringLiteral("05      3,50")),
      Tabela(122, 450, kNumeroMm, QStringLiteral("10  1.234,50")),
      Tabela(152, 180, kNumeroMm, QStringLiteral("20      3,00")),
      Finalizar(),
      Enviar(),
      Iniciar(),
      Tabela(15, 180, kDescricaoTabelaMm, QStringLiteral("SEM PRECOS")),
      Finalizar(),
      Enviar(),
  };
  EXPECT_EQ(Enviado(), Esperado(GetParam(), esperadas));
  EXPECT_EQ(Envios(), 2);
  EXPECT_EQ(janela.naoEncontrados, QStringList{QStringLiteral("SEM PRECOS (código 2)")});
  EXPECT_EQ(janela.progresso, (std::vector<std::pair<qint64, qint64>>{{1, 2}, {2, 2}}));
  // The window's lines use a price width of 15, the label's 10, so "3,50" gets five more leading
  // blanks.
  EXPECT_EQ(janela.linhasDePreco, QStringList({"05           3,50", "10       1.234,50", "20           3,00"}));
  EXPECT_FALSE(PexETQ.Ativo());
}

// A product without prices by quantity shows its list price as the price of
// one; only one with no price at all is "not found".
TEST_P(PorLinguagem, PriceLabelsWithoutPriceRowsShowTheListPrice) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Produto(2, QStringLiteral("SAL"), QStringLiteral("7890000000017"));
  // Only product 1 has a list price; product 2 keeps none.
  Sql(QStringLiteral("update cadprod set punit = 7.5 where codprod = 1"));
  Etiqueta(1, 1);
  Etiqueta(2, 1);
  Executar(GetParam(), LayoutTabelaDePrecos);
  const std::vector<Chamada> tabela{
      Iniciar(),
      Tabela(15, 180, kDescricaoTabelaMm, QStringLiteral("CAFE")),
      Tabela(91, 180, kNumeroMm, QString(12, u' ') + QStringLiteral("7891234567895")),
      Tabela(122, 180, kNumeroMm, QStringLiteral("01      7,50")),
      Finalizar(),
      Enviar(),
      Iniciar(),
      Tabela(15, 180, kDescricaoTabelaMm, QStringLiteral("SAL")),
      Tabela(91, 180, kNumeroMm, QString(12, u' ') + QStringLiteral("7890000000017")),
      Finalizar(),
      Enviar(),
  };
  EXPECT_EQ(Enviado(), Esperado(GetParam(), tabela));
  EXPECT_EQ(janela.naoEncontrados, QStringList{QStringLiteral("SAL (código 2)")});
  // The list price goes on the label only, never into the window's price lines.
  EXPECT_TRUE(janela.linhasDePreco.isEmpty());

  Executar(GetParam(), LayoutPrecoPorQuantidade);
  const auto l = LayoutPrecoPorQuantidade;
  // On price-per-quantity stock both labels share one row; SAL gets no price line.
  std::vector<Chamada> duas{Iniciar(),
                            Texto(l, 1, 15, 15, kDescricaoMm, QStringLiteral("CAFE")),
                            Barras(l, 1, 72, 45, 80, QStringLiteral("7891234567895")),
                            Texto(l, 1, 182, 15, kNumeroMm, QStringLiteral("01      7,50")),
                            Texto(l, 2, 15, 15, kDescricaoMm, QStringLiteral("SAL")),
                            Barras(l, 2, 72, 45, 80, QStringLiteral("7890000000017")),
                            Finalizar(),
                            Enviar()};
  EXPECT_EQ(Enviado(), Esperado(GetParam(), duas));
}

TEST_P(PorLinguagem, ATcpPortReceivesTheSameBytesOnOneConnection) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Etiqueta(1, 5);
  etq::test::TcpListener impressora;
  // The port text names a TCP address and the listener's port.
  Executar(GetParam(), LayoutCodigoDeBarras, QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Port()));
  const auto recebido = impressora.NextConnection();
  ASSERT_TRUE(recebido);

  std::vector<Chamada> esperadas{Iniciar()};
  for (int coluna : {1, 2, 3}) Juntar(esperadas, EtiquetaBarras(coluna, "CAFE", "", "7891234567895"));
  Juntar(esperadas, {Finalizar(), Iniciar()});
  for (int coluna : {1, 2}) Juntar(esperadas, EtiquetaBarras(coluna, "CAFE", "", "7891234567895"));
  Juntar(esperadas, {Finalizar(), Enviar()});
  EXPECT_EQ(*recebido, Esperado(GetParam(), esperadas));
  // The whole job used one connection; no second one arrives within 200 ms.
  EXPECT_FALSE(impressora.NextConnection(std::chrono::milliseconds(200)));
}

// A printer that stops taking bytes: the job is not done when the system has
// them, and the message counts the whole rows that reached the printer, the
// very ones in what it received.
TEST_P(PorLinguagem, APrinterThatStopsReadingEndsTheJobCountingTheLabelsThatReachedIt) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  // Far more labels than the silent listener can buffer, so a send blocks and times out after 300
  // ms.
  Etiqueta(1, 20000);
  etq::test::OuvinteMudo impressora;
  PexETQ.Device().TimeOutMs = 300;
  const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta());
  // No per-send count is given, so the default applies.
  ConfiguracaoImpressao configuracao{int(GetParam()), porta, 10, LayoutCodigoDeBarras};
  TrabalhoImpressao trabalho(PexETQ, qryLista, qryInsert, janela, configuracao);
  try {
    trabalho.Executar();
    FAIL() << "a impressora parada recebeu tudo";
  } catch (const etq::EPexETQ& e) {
    EXPECT_EQ(e.Falha(), etq::TPexETQFalha::flTempoEsgotado);
    const qint64 entregues = trabalho.EtiquetasEntregues();
    EXPECT_LT(entregues, 20000);
    // Deliveries are counted in whole three-label rows only.
    EXPECT_EQ(entregues % 3, 0);
    EXPECT_EQ(QString::fromStdString(e.what()),
              QStringLiteral("Tempo esgotado enviando para a porta %1: a impressora não recebeu dados por 300 ms.\n%2")
                  .arg(porta, TextoEtiquetasEntregues(entregues, 20000)));
    // Each row ends with the closing of its language.
    const std::string fechamento = GetParam() == TPexETQModelo::etqPpla    ? "\rE\r"
                                   : GetParam() == TPexETQModelo::etqZPLII ? "^XZ"
                                                                           : "\nP1\n";
    const std::string recebido = impressora.Recebido();
    qint64 linhas = 0;
    // Each occurrence of the closing counts one row; the search resumes one byte later.
    for (std::size_t i = recebido.find(fechamento); i != std::string::npos; i = recebido.find(fechamento, i + 1))
      ++linhas;
    // A row counts once all its bytes arrived; the next may have begun.
    EXPECT_TRUE(linhas * 3 == entregues || linhas * 3 == entregues + 3) << linhas << " " << entregues;
  }
  EXPECT_FALSE(PexETQ.Ativo());
  EXPECT_EQ(PexETQ.ListaCmd().Count(), 0);
}

// Cancelar does not wait for the time-out: the port closes at once.
TEST_F(TrabalhoImpressaoTest, CancelStopsAStalledSendAtOnce) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Etiqueta(1, 20000);
  etq::test::OuvinteMudo impressora;
  // A one-minute time-out, so only the cancel can end the send within the 10 seconds checked
  // below.
  PexETQ.Device().TimeOutMs = 60000;
  ConfiguracaoImpressao configuracao{int(TPexETQModelo::etqPpla),
                                     QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta()), 10,
                                     LayoutCodigoDeBarras};
  TrabalhoImpressao trabalho(PexETQ, qryLista, qryInsert, janela, configuracao);
  // Preparation and sending are called apart, so the cancelling thread is already running while
  // Enviar blocks.
  trabalho.Preparar();
  std::thread cancelar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    trabalho.Cancelar();
  });
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_FALSE(trabalho.Enviar());
  // Not a measure of speed: without the cancel the job would wait a minute.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
  cancelar.join();
  // Cancelled after 300 ms, far fewer than the 20000 labels got through.
  EXPECT_LT(trabalho.EtiquetasEntregues(), 3000);
  EXPECT_FALSE(PexETQ.Ativo());
}

TEST(TextoEtiquetasEntregues, CountsInWords) {
  const QLocale anterior;
  // Brazilian Portuguese gives the "20.000" grouping; the default locale is restored at the end.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  EXPECT_EQ(TextoEtiquetasEntregues(0, 20000), QStringLiteral("Nenhuma das 20.000 etiquetas chegou à impressora."));
  // A single-label job has its own wording, with no counts.
  EXPECT_EQ(TextoEtiquetasEntregues(0, 1), QStringLiteral("A etiqueta não chegou à impressora."));
  EXPECT_EQ(TextoEtiquetasEntregues(1, 4), QStringLiteral("Chegou à impressora 1 de 4 etiquetas; 3 não chegaram."));
  EXPECT_EQ(TextoEtiquetasEntregues(1203, 20000),
            QStringLiteral("Chegaram à impressora 1.203 de 20.000 etiquetas; 18.797 não chegaram."));
  EXPECT_EQ(TextoEtiquetasEntregues(2, 3), QStringLiteral("Chegaram à impressora 2 de 3 etiquetas; 1 não chegou."));
  // When every label arrived, the "did not arrive" clause is left out.
  EXPECT_EQ(TextoEtiquetasEntregues(1, 1), QStringLiteral("Chegou à impressora 1 de 1 etiquetas."));
  QLocale::setDefault(anterior);
}

// ---------------------------------------------------------------- PPLA bytes as printed

TEST_F(TrabalhoImpressaoTest, PplaRecordsCarryTheColumnsPositionsAndThePriceRows) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Etiqueta(1, 2);
  Executar(TPexETQModelo::etqPpla, LayoutCodigoDeBarras);
  const std::string barras = Enviado();
  // PPLA counts rows up from the bottom: on 25 mm stock, line 1 (font 2, a
  // 2.3 mm cell 1.5 mm from the top) stands on row 250 - 15 - 23 = 212; the
  // barcode's bottom, 7.5 mm + 10 mm bars + 2.5 mm digits down, on row 50.
  EXPECT_NE(barras.find("\r121100002120015CAFE\r"), std::string::npos);
  EXPECT_NE(barras.find("\r121100002120348CAFE\r"), std::string::npos);
  EXPECT_NE(barras.find("\r1F2210000500378"), std::string::npos);  // column 2's barcode 4.5 mm into it
  EXPECT_NE(barras.find("\x02"
                        "f820\r"),
            std::string::npos);

  Preco(1, 5, 3.5);
  Executar(TPexETQModelo::etqPpla, LayoutTabelaDePrecos);
  const std::string precos = Enviado();
  // 30 mm stock: the number (font 2) 9.1 mm from the top, the first prices 12.2 mm.
  EXPECT_NE(precos.find("\r121100001860180            7891234567895\r"), std::string::npos);
  EXPECT_NE(precos.find("\r121100001550180"
                        "05      3,50\r"),
            std::string::npos);
}

// ---------------------------------------------------------------- failures

TEST_F(TrabalhoImpressaoTest, WithoutAModelTheDrawingLayoutsFailAtTheFirstText) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Etiqueta(1, 1);
  // Both drawing layouts fail at their first text; for each, the driver is left off and has no
  // queued commands.
  for (int layout : {LayoutCodigoDeBarras, LayoutTabelaDePrecos}) {
    SCOPED_TRACE(layout);
    try {
      Executar(TPexETQModelo::etqNenhum, layout);
      FAIL() << "no error";
    } catch (const etq::EPexETQ& e) {
      EXPECT_STREQ(e.what(), "Metodo: ComandoImprimirTexto não implementada em: Não Definida");
    }
    EXPECT_FALSE(PexETQ.Ativo());
    EXPECT_EQ(PexETQ.ListaCmd().Count(), 0);
  }
  // Neither run left any bytes at the file port.
  EXPECT_EQ(Enviado(), "");
  // The failed jobs did not remove the row from the list.
  EXPECT_EQ(Value(QStringLiteral("select count(*) from etiquetas")).toInt(), 1);
}

// Each failure must leave the fixture's driver so that the next normal job sends exactly what a
// driver that never failed sends.
TEST_F(TrabalhoImpressaoTest, AfterAnyFailureTheNextJobSendsWhatAFreshProgramSends) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Produto(2, QStringLiteral("ÓLEO"), QStringLiteral("48"));
  Etiqueta(1, 4);
  Etiqueta(2, 1);
  Preco(1, 5, 3.5);

  // What a program that never failed sends for the job that follows.
  const QString arquivoNovo = pasta.filePath(QStringLiteral("novo.prn"));
  {
    TPexETQ novo;
    JanelaTeste janelaNova;
    // A separate driver and window, sharing the same queries, make the reference run.
    TrabalhoImpressao(novo, qryLista, qryInsert, janelaNova,
                      {int(TPexETQModelo::etqPpla), arquivoNovo, 10, LayoutCodigoDeBarras})
        .Executar();
  }
  const std::string esperado = LerArquivo(arquivoNovo);
  ASSERT_FALSE(esperado.empty());

  struct Falha {
    const char* caso;
    TPexETQModelo modelo;
    int layout;
    const char* avanco;
    int temperatura;
    bool portaRuim;
  };
  // One case per place a job can fail: the advance at a closing, the temperature at the first
  // opening, the missing model at the first text, the port at opening.
  const Falha falhas[] = {
      {"advance refused at the first closing", TPexETQModelo::etqPpla, LayoutCodigoDeBarras, "800", 10, false},
      {"advance refused after a price label's fields", TPexETQModelo::etqPpla, LayoutTabelaDePrecos, "800", 10, false},
      {"temperature refused at the first opening", TPexETQModelo::etqPpla, LayoutCodigoDeBarras, "600", 25, false},
      {"no model: the first text fails", TPexETQModelo::etqNenhum, LayoutCodigoDeBarras, "600", 10, false},
      {"a port that cannot open", TPexETQModelo::etqZPLII, LayoutCodigoDeBarras, "600", 10, true},
  };
  for (const Falha& falha : falhas) {
    SCOPED_TRACE(falha.caso);
    janela.avanco = QString::fromUtf8(falha.avanco);
    // A file in a folder that does not exist gives a port that cannot open.
    EXPECT_THROW(Executar(falha.modelo, falha.layout, falha.portaRuim ? pasta.filePath("nao/existe.prn") : QString(),
                          falha.temperatura),
                 std::exception);
    EXPECT_EQ(PexETQ.ListaCmd().Count(), 0);
    EXPECT_FALSE(PexETQ.Ativo());

    // Restores the advance so the following normal job matches the reference.
    janela.avanco = QString::number(kAvanco);
    Executar(TPexETQModelo::etqPpla, LayoutCodigoDeBarras);
    EXPECT_EQ(Enviado(), esperado);
  }
}

// Stored codes shorter than thirteen digits are sent left-padded with zeros, check digit as
// stored.
TEST_F(TrabalhoImpressaoTest, AnInternalCodeGoesOutAsItsThirteenDigitsWithTheStoredCheckDigit) {
  Produto(1, QStringLiteral("DOCE"), QStringLiteral("48"));
  Produto(2, QStringLiteral("SAL"), QStringLiteral("1250"));
  Etiqueta(1, 1);
  Etiqueta(2, 1);
  Executar(TPexETQModelo::etqZPLII, LayoutCodigoDeBarras);
  std::vector<Chamada> esperadas{Iniciar()};
  Juntar(esperadas, EtiquetaBarras(1, "DOCE", "", "0000000000048"));
  Juntar(esperadas, EtiquetaBarras(2, "SAL", "", "0000000001250"));
  Juntar(esperadas, {Finalizar(), Enviar()});
  EXPECT_EQ(Enviado(), Esperado(TPexETQModelo::etqZPLII, esperadas));
}

// Every invalid code is checked before the port opens. The message lists the products sorted by
// description with their stored codes.
TEST_F(TrabalhoImpressaoTest, CodesThatCannotBeAnEan13StopTheJobBeforeAnythingIsSentAndAreNamed) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  // An empty code is treated as no code and gets one assigned, so it is not listed as invalid.
  Produto(2, QStringLiteral("VAZIO"), QString(""));  // given a code: not refused
  Produto(3, QStringLiteral("NULO"), QString());
  Produto(4, QStringLiteral("LETRAS"), QStringLiteral("78912A4567895"));
  Produto(5, QStringLiteral("LONGO"), QStringLiteral("78912345678950"));
  Produto(6, QStringLiteral("DIGITO"), QStringLiteral("7891234567890"));
  Produto(7, QStringLiteral("ZERADO"), QStringLiteral("SEM"));
  for (int codprod = 1; codprod <= 6; ++codprod) Etiqueta(codprod, 1);
  // Quantity 0 gives no label, so "SEM" is never checked.
  Etiqueta(7, 0);  // gives no label: its code does not matter
  try {
    Executar(TPexETQModelo::etqPpla, LayoutCodigoDeBarras);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("Nada foi impresso: o código de barras destes produtos não é um EAN-13 válido.\n\n"
                             "DIGITO (código 6): \"7891234567890\"\n"
                             "LETRAS (código 4): \"78912A4567895\"\n"
                             "LONGO (código 5): \"78912345678950\"\n\n"
                             "Corrija os códigos no cadastro de produtos e imprima de novo."));
  }
  EXPECT_FALSE(QFile::exists(Arquivo()));
  EXPECT_TRUE(chamadas.empty());
  EXPECT_FALSE(PexETQ.Ativo());
}

// A row whose product has no barcode (none, empty, one character) gets its
// internal code at print time, through the same assignment as the listing,
// once: the next job prints the same code.
TEST_F(TrabalhoImpressaoTest, RowsWithoutABarcodeGetTheirInternalCodeOnceAndPrint) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Produto(2, QStringLiteral("VAZIO"), QString(""));
  Produto(3, QStringLiteral("NULO"), QString());
  Produto(4, QStringLiteral("UM"), QStringLiteral("7"));
  Produto(9, QStringLiteral("INTERNO"), QStringLiteral("1243"));
  for (int codprod = 1; codprod <= 4; ++codprod) Etiqueta(codprod, 1);
  const auto codigos = [this] {
    QStringList lidos;
    for (int codprod : {2, 3, 4})
      lidos << Value(QStringLiteral("select ean13 from cadprod where codprod=%1").arg(codprod)).toString();
    return lidos;
  };

  Executar(TPexETQModelo::etqZPLII, LayoutCodigoDeBarras);
  const QStringList dados = codigos();
  ASSERT_EQ(dados.size(), 3);
  // The three assigned codes are all different.
  EXPECT_EQ(QSet<QString>(dados.begin(), dados.end()).size(), 3);
  const std::string enviado = Enviado();
  for (const QString& codigo : dados) {
    // Each stored code passes the EAN-13 check, and its padded form is among the bytes sent.
    ASSERT_TRUE(DadosEan13(codigo)) << codigo.toStdString();
    EXPECT_GT(codigo.toLongLong(), 1243);
    EXPECT_NE(enviado.find(DadosEan13(codigo)->toStdString()), std::string::npos) << codigo.toStdString();
  }
  EXPECT_NE(enviado.find("7891234567895"), std::string::npos);

  Executar(TPexETQModelo::etqZPLII, LayoutCodigoDeBarras);
  // A second job reuses the stored codes instead of assigning new ones.
  EXPECT_EQ(codigos(), dados);
}

TEST_F(TrabalhoImpressaoTest, AHookedUsbPortTakesTheJobAndSendsNothing) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Etiqueta(1, 4);
  // The port name "USB" makes the driver a hook device: the job runs and sends once, but no file
  // is written.
  EXPECT_NO_THROW(Executar(TPexETQModelo::etqPpla, LayoutCodigoDeBarras, QStringLiteral("USB")));
  EXPECT_EQ(Envios(), 1);
  EXPECT_EQ(PexETQ.Device().DeviceType(), etq::TPexDeviceType::dtHook);
  EXPECT_FALSE(PexETQ.Ativo());
  EXPECT_FALSE(QFile::exists(Arquivo()));
}

TEST_F(TrabalhoImpressaoTest, PplaRefusesTemperature25AtTheFirstLabelAndTheListStays) {
  Produto(1, QStringLiteral("CAFE"), QStringLiteral("7891234567895"));
  Etiqueta(1, 4);
  try {
    Executar(TPexETQModelo::etqPpla, LayoutCodigoDeBarras, {}, 25);
    FAIL() << "no error";
  } catch (const etq::EPexETQ& e) {
    EXPECT_STREQ(e.what(), "Temperatura deve ser de 0 a 20");
  }
  EXPECT_EQ(Enviado(), "");
  // Only the opening was reached before the refusal, so nothing else was logged or written.
  EXPECT_EQ(chamadas, std::vector<std::string>{"- IniciarEtiqueta"});
  // A refused job leaves the list row and its quantity as they were.
  EXPECT_EQ(Value(QStringLiteral("select quantidade from etiquetas where codprod=1")).toInt(), 4);
  EXPECT_EQ(qryLista.RecordCount(), 1);

  // The next job starts over and prints.
  Executar(TPexETQModelo::etqPpla, LayoutCodigoDeBarras, {}, 10);
  EXPECT_NE(Enviado().find("H10"), std::string::npos);
}

TEST_F(TrabalhoImpressaoTest, AnAdvanceThatIsNotAWholeNumberStopsBeforeThePortOpens) {
  // No product row is needed: the advance is read before anything else of the job runs.
  Etiqueta(1, 4);
  // "99999999999" is made of digits but does not fit in an int.
  for (const char* texto : {"abc", "", "1,5", "99999999999"}) {
    SCOPED_TRACE(texto);
    janela.avanco = QString::fromUtf8(texto);
    try {
      Executar(TPexETQModelo::etqZPLII, LayoutCodigoDeBarras);
      FAIL() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    }
    // Model and port are already set on the driver, but it is never activated and no file appears.
    EXPECT_EQ(PexETQ.Modelo(), TPexETQModelo::etqZPLII);
    EXPECT_EQ(PexETQ.Porta(), Arquivo().toStdString());
    EXPECT_FALSE(PexETQ.Ativo());
    EXPECT_FALSE(QFile::exists(Arquivo()));
    // The stale line is gone even though the job stopped.
    EXPECT_TRUE(janela.linhasDePreco.isEmpty());
  }
}

TEST_F(TrabalhoImpressaoTest, APortThatCannotOpenStopsTheJob) {
  Etiqueta(1, 1);
  EXPECT_THROW(Executar(TPexETQModelo::etqPpla, LayoutCodigoDeBarras, pasta.filePath("nao/existe.prn")),
               std::exception);
  EXPECT_FALSE(PexETQ.Ativo());
  // The port failed before any label was opened.
  EXPECT_TRUE(chamadas.empty());
}

// ---------------------------------------------------------------- small pieces

TEST(RelancarComDica, APortFailureGetsWhatToCheckAfterTheDriversMessageAndARefusedValueStaysAsItWas) {
  using enum etq::TPexETQFalha;
  // Each kind of port failure adds a hint after a blank line; a refused value keeps the driver's
  // message alone.
  const struct {
    etq::TPexETQFalha falha;
    const char* mostrado;
  } casos[] = {
      {flPortaInexistente,
       "Porta não definida\n\nVerifique a porta escolhida e se a impressora está ligada e conectada."},
      {flTempoEsgotado, "Porta não definida\n\nVerifique se a impressora está ligada e conectada."},
      {flPortaOcupada,
       "Porta não definida\n\nVerifique se a fila da impressora está parada ou se outro programa usa a porta."},
      {flEnvioFalhou,
       "Porta não definida\n\nVerifique a conexão com a impressora e confira as etiquetas já impressas."},
      {flValorRecusado, "Porta não definida"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(int(caso.falha));
    try {
      RelancarComDica(std::make_exception_ptr(etq::EPexETQ(caso.falha, "Porta não definida")));
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), caso.mostrado);
      // A refused value goes on as the driver's own error.
      EXPECT_EQ(dynamic_cast<const etq::EPexETQ*>(&e) != nullptr, caso.falha == flValorRecusado);
    }
  }
}

// Takes leading blanks and a sign; rejects trailing blanks, overflow, exponents, hexadecimal and
// non-ASCII digits.
TEST(InteiroDoTexto, ReadsWholeNumbersAsThePlatformDoes) {
  EXPECT_EQ(InteiroDoTexto("600"), 600);
  EXPECT_EQ(InteiroDoTexto("  -5"), -5);
  EXPECT_EQ(InteiroDoTexto("+7"), 7);
  EXPECT_EQ(InteiroDoTexto("2147483647"), 2147483647);
  // Written as a subtraction because 2147483648 alone does not fit in an int literal.
  EXPECT_EQ(InteiroDoTexto("-2147483648"), -2147483647 - 1);
  for (const char* ruim : {"", " ", "-", "5 ", "2147483648", "1e3", "0x10", "٣"})
    EXPECT_FALSE(InteiroDoTexto(ruim)) << ruim;
}

// Pads a numeric code with zeros to thirteen digits and returns nothing when its check digit
// fails. "49" and "7891234567890" fail the check, and fourteen digits are too many.
TEST(DadosEan13, TheStoredCodePaddedToThirteenDigitsWhenItsCheckDigitHolds) {
  EXPECT_EQ(DadosEan13("48"), "0000000000048");
  EXPECT_EQ(DadosEan13("17"), "0000000000017");
  EXPECT_EQ(DadosEan13("7891234567895"), "7891234567895");
  EXPECT_EQ(DadosEan13("0"), "0000000000000");
  for (const char* ruim : {"", "49", "7891234567890", "78912345678950", " 48", "4-8", "٤٨"})
    EXPECT_FALSE(DadosEan13(QString::fromUtf8(ruim))) << ruim;
}

TEST(LinhaDePreco, QuantityInTwoDigitsAndThePriceRightAligned) {
  // Quantity in at least two digits, then the price right-aligned in the given width: "3,50" gets
  // six blanks to fill 10.
  EXPECT_EQ(LinhaDePreco(5, 3.5, 10), "05      3,50");
  EXPECT_EQ(LinhaDePreco(5, 3.5, 15), "05           3,50");
  // "1.234.567,89" is 12 characters, more than the width of 10, so it follows the quantity with no
  // blank; the price is rounded to two decimals.
  EXPECT_EQ(LinhaDePreco(120, 1234567.891, 10), "1201.234.567,89");  // longer than the width: no blanks
  // A fractional quantity is rounded, 2.5 giving "03".
  EXPECT_EQ(LinhaDePreco(2.5, 0, 10), "03      0,00");
}

}  // namespace
}  // namespace etiquetas
