// Label driver generation: 100,000 barcode labels (two texts and one EAN-13
// each, three across, as the print job draws them) written in memory, for
// each printer language and written to a file port. Figures: labels per
// second of CPU time on a warm driver, and the peak heap in use during one
// fresh job over the bytes it wrote. Then the layout of the JavaScript generator jszpl's own label, made
// by a new driver in a new job and timed on the wall clock, the figure that
// scripts/comparar-jszpl.sh sets beside jszpl's; and the same labels as an
// etq tool script run to a file, beside the time reading the script takes.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "bench/Heap.h"
#include "bench/Resultados.h"
#include "etq/PexETQ.h"
#include "ferramentas/etq/EtqScript.h"

namespace {

using etq::TPexETQ;
using etq::TPexETQModelo;

constexpr int kEtiquetas = 100'000;
constexpr double kMetaEtiquetasPorSegundo = 5'000'000;
constexpr double kMetaMemoria = 1.2;
constexpr double kMetaSobreJszpl = 30;
constexpr double kMetaScriptAlemDaLeitura = 0.5;

// The print job's input, ready before the clock starts: description lines 1
// and 2 (characters 1 to 20 and 21 to 40) and a 13-digit code per label.
struct Etiqueta {
  std::string linha1, linha2, barras;
};

const std::vector<Etiqueta>& Etiquetas() {
  static const std::vector<Etiqueta> etiquetas = [] {
    static const char* const produtos[] = {"ARROZ TIPO 1",      "FEIJAO CARIOCA",   "CANETA ESFEROGRAFICA",
                                           "CADERNO 96 FOLHAS", "SABONETE LIQUIDO", "PARAFUSO SEXTAVADO",
                                           "LAMPADA LED"};
    static const char* const detalhes[] = {" AZUL", " 5KG", " 200ML PACOTE COM 12", " INOX 3/8 X 2",
                                           " BRANCA 9W BIVOLT"};
    std::vector<Etiqueta> lista;
    lista.reserve(kEtiquetas);
    for (int i = 0; i < kEtiquetas; ++i) {
      const std::string descricao = std::string(produtos[i % 7]) + detalhes[i % 5] + " " + std::to_string(i);
      std::string barras = std::to_string(7890000000000LL + i);  // the check digit is not the driver's concern
      lista.push_back({descricao.substr(0, 20), descricao.size() > 20 ? descricao.substr(20, 20) : std::string(),
                       std::move(barras)});
    }
    return lista;
  }();
  return etiquetas;
}

// A driver writing to a file port, as a job printed to a file or a device
// is written.
struct Driver {
  TPexETQ PexETQ;

  Driver(TPexETQModelo modelo, const std::string& porta) {
    PexETQ.Modelo(modelo);
    PexETQ.Porta(porta);
    PexETQ.Avanco(600);
    PexETQ.LimparMemoria(true);
    PexETQ.Ativar();
  }

  // One job of the barcode path: rows of up to three labels, one send.
  void Job() {
    static const int horizontalTexto[] = {90, 390, 680};
    static const int horizontalBarras[] = {90, 385, 680};
    const auto& etiquetas = Etiquetas();
    for (std::size_t i = 0; i < etiquetas.size(); i += 3) {
      PexETQ.IniciarEtiqueta();
      for (std::size_t coluna = 0; coluna < 3 && i + coluna < etiquetas.size(); ++coluna) {
        const Etiqueta& etiqueta = etiquetas[i + coluna];
        PexETQ.ImprimirTexto(etq::TPexETQOrientacao::orNormal, 1, 1, 1, 1, horizontalTexto[coluna], etiqueta.linha1, 0,
                             false);
        PexETQ.ImprimirTexto(etq::TPexETQOrientacao::orNormal, 1, 1, 1, 20, horizontalTexto[coluna], etiqueta.linha2, 0,
                             false);
        PexETQ.ImprimirBarras(etq::TPexETQOrientacao::orNormal, etq::TPexTipoCodBarra::barEAN13, 2, 2, 50,
                              horizontalBarras[coluna], etiqueta.barras, 65, etq::TPexETQBarraExibeCodigo::becSIM);
      }
      PexETQ.FinalizarEtiqueta(1, 600);
    }
    PexETQ.Imprimir(1, 600);
  }
};

struct Linguagem {
  const char* nome;
  TPexETQModelo modelo;
};
const Linguagem kLinguagens[] = {
    {"PPLA", TPexETQModelo::etqPpla}, {"ZPL II", TPexETQModelo::etqZPLII}, {"EPL2", TPexETQModelo::etqEpl2}};

// Speed on a driver kept between jobs, as the main window keeps its own.
void Geracao(benchmark::State& estado, TPexETQModelo modelo) {
  Etiquetas();
  Driver driver(modelo, "/dev/null");
  for (auto _ : estado) driver.Job();
  estado.counters["etiquetas/s"] =
      benchmark::Counter(static_cast<double>(kEtiquetas), benchmark::Counter::kIsIterationInvariantRate);
}

// Peak heap in use from just before a new driver is made until its one job
// has been written to a file, over the bytes in the file.
double PicoSobreBytes(TPexETQModelo modelo) {
  Etiquetas();
  const auto arquivo = std::filesystem::temp_directory_path() / "etiquetas-bench-driver.prn";
  bench::heap::Contar();
  {
    Driver driver(modelo, arquivo.string());
    driver.Job();
  }
  bench::heap::Parar();
  const auto escritos = std::filesystem::file_size(arquivo);
  std::filesystem::remove(arquivo);
  return static_cast<double>(bench::heap::Pico()) / static_cast<double>(escritos);
}

// jszpl's label, three across, in ZPL II at 8 dots per millimetre with
// positions in dots: two texts and an EAN-13 whose data is the first 12
// digits of 2000000000000 plus the label's number. A new driver, a new job,
// its bytes gathered into one string; wall time from the first call until
// the string holds the last byte. Returns labels per second.
double TrabalhoJszpl() {
  static const int colunas[] = {72, 312, 543};
  static const std::string fonte = "A", linha1 = "ARROZ TIPO 1 5KG PAC", linha2 = "OTE ECONOMICO LEVE 2";
  std::size_t bytesTrabalho = 0;
  const auto inicio = std::chrono::steady_clock::now();
  {
    TPexETQ driver;
    driver.Modelo(TPexETQModelo::etqZPLII);
    driver.DPI(etq::TPexETQDPI::dpi203);
    driver.Unidade(etq::TPexETQUnidade::etqDots);
    driver.Porta("USB");
    // The job reaches the port as one string, in one write.
    driver.Device().HookEnviaString = [&](const std::string&, const etq::AnsiString& bytes) {
      benchmark::DoNotOptimize(bytes.data());
      bytesTrabalho = bytes.size();
    };
    driver.Ativar();
    for (int etiqueta = 1; etiqueta <= kEtiquetas;) {
      driver.IniciarEtiqueta();
      for (int coluna = 0; coluna < 3 && etiqueta <= kEtiquetas; ++coluna, ++etiqueta) {
        char digitos[20];
        std::to_chars(digitos, digitos + sizeof digitos, 2000000000000LL + etiqueta);
        const std::string barras(digitos, 12);
        driver.ImprimirTexto(etq::TPexETQOrientacao::orNormal, "A", 1, 1, 1, colunas[coluna], "ARROZ TIPO 1 5KG PAC", 0,
                             false);
        driver.ImprimirTexto(etq::TPexETQOrientacao::orNormal, "A", 1, 1, 16, colunas[coluna], "OTE ECONOMICO LEVE 2",
                             0, false);
        driver.ImprimirBarras(etq::TPexETQOrientacao::orNormal, etq::TPexTipoCodBarra::barEAN13, 2, 2, 40,
                              colunas[coluna], barras, 52, etq::TPexETQBarraExibeCodigo::becSIM);
      }
      driver.FinalizarEtiqueta(1, 0);
    }
    driver.Imprimir(1, 0);
  }
  const std::chrono::duration<double> segundos = std::chrono::steady_clock::now() - inicio;
  benchmark::DoNotOptimize(bytesTrabalho);
  return kEtiquetas / segundos.count();
}

// The etq tool's way: a ZPL II script of 100,000 labels (the jszpl layout)
// read and run, writing to a file. Returns the seconds it takes, wall time,
// and in aLeitura the seconds merely reading the script file takes.
double ScriptEtq(double& aLeitura) {
  const auto pasta = std::filesystem::temp_directory_path();
  const auto script = pasta / "etiquetas-bench-script.etq";
  const auto saida = pasta / "etiquetas-bench-script.prn";
  {
    static const int colunas[] = {72, 312, 543};
    std::ofstream arquivo(script);
    arquivo << "Modelo = etqZPLII\nUnidade = etqDots\nPorta = \"FILE:" << saida.string() << "\"\n";
    for (int etiqueta = 1; etiqueta <= kEtiquetas;) {
      arquivo << "IniciarEtiqueta\n";
      for (int coluna = 0; coluna < 3 && etiqueta <= kEtiquetas; ++coluna, ++etiqueta) {
        const int x = colunas[coluna];
        arquivo << "ImprimirTexto orNormal A 1 1 1 " << x << " \"ARROZ TIPO 1 5KG PAC\" 0 False\n"
                << "ImprimirTexto orNormal A 1 1 16 " << x << " \"OTE ECONOMICO LEVE 2\" 0 False\n"
                << "ImprimirBarras orNormal barEAN13 2 2 40 " << x << " \""
                << std::to_string(2000000000000LL + etiqueta).substr(0, 12) << "\" 52 becSIM\n";
      }
      arquivo << "FinalizarEtiqueta 1 0\n";
    }
    arquivo << "Imprimir 1 0\n";
  }
  auto inicio = std::chrono::steady_clock::now();
  {
    std::ifstream arquivo(script, std::ios::binary);
    std::string bytes(std::filesystem::file_size(script), '\0');
    arquivo.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
  aLeitura = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  inicio = std::chrono::steady_clock::now();
  std::ostringstream mensagens, erros;
  {
    std::ifstream arquivo(script, std::ios::binary);
    TPexETQ driver;
    if (etq::script::ExecutarScript(arquivo, driver, mensagens, erros) != 0) {
      std::fprintf(stderr, "%s", erros.str().c_str());
      std::exit(1);
    }
  }
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::filesystem::remove(script);
  std::filesystem::remove(saida);
  return segundos;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Linguagem& linguagem : kLinguagens)
    benchmark::RegisterBenchmark((std::string("driver/") + linguagem.nome).c_str(), Geracao, linguagem.modelo)
        ->Unit(benchmark::kMillisecond)
        ->MinWarmUpTime(0.5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  const auto medidas = bench::Executar(argc, argv);

  for (const Linguagem& linguagem : kLinguagens) {
    const std::string nome = std::string("driver/") + linguagem.nome;
    if (const auto medida = medidas.find(nome); medida != medidas.end()) {
      const double taxa = kEtiquetas / medida->second.tempoCpu;
      bench::Registrar({std::string("driver generation, ") + linguagem.nome + ": labels per CPU second",
                        bench::Agrupado(taxa) + " labels/s", ">= 5,000,000 labels/s",
                        taxa >= kMetaEtiquetasPorSegundo});
    }
    const double razao = PicoSobreBytes(linguagem.modelo);
    bench::Registrar({std::string("driver generation, ") + linguagem.nome + ": peak heap / bytes written",
                      bench::ComUnidade(razao, 2, "x"), "<= 1.2 x", razao <= kMetaMemoria});
  }

  // The median of five fresh jobs, after one that warms the program's own
  // code and the allocator as any earlier work would have.
  TrabalhoJszpl();
  std::vector<double> taxas;
  for (int i = 0; i < 5; ++i) taxas.push_back(TrabalhoJszpl());
  std::nth_element(taxas.begin(), taxas.begin() + 2, taxas.end());
  const double taxa = taxas[2];
  // scripts/comparar-jszpl.sh runs jszpl first and passes its figure here.
  bench::Linha linha{"jszpl layout, fresh job", bench::Agrupado(taxa) + " labels/s",
                     ">= 30 x jszpl (scripts/comparar-jszpl.sh)", std::nullopt};
  if (const char* jszpl = std::getenv("ETIQUETAS_JSZPL_ETIQUETAS_POR_SEGUNDO"); jszpl && std::atof(jszpl) > 0) {
    const double vezes = taxa / std::atof(jszpl);
    linha.meta =
        ">= 30 x jszpl (" + bench::Agrupado(std::atof(jszpl)) + " labels/s): " + bench::ComUnidade(vezes, 1, "x");
    linha.atingida = vezes >= kMetaSobreJszpl;
  }
  bench::Registrar(linha);

  // The median of three runs.
  std::vector<std::pair<double, double>> execucoes;
  for (int i = 0; i < 3; ++i) {
    double leitura = 0;
    const double total = ScriptEtq(leitura);
    execucoes.emplace_back(total - leitura, leitura);
  }
  std::sort(execucoes.begin(), execucoes.end());
  const auto [alem, leitura] = execucoes[1];
  bench::Registrar({"etq tool, 100,000-label ZPL script to a file: time beyond reading the script",
                    bench::ComUnidade(alem, 2, "s") + " (reading it: " + bench::ComUnidade(leitura, 2, "s") + ")",
                    "<= 0.5 s", alem <= kMetaScriptAlemDaLeitura});
  return 0;
}
