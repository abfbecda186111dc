// Rendering: a job of 1,000 printed labels (rows of three barcode labels, as
// the print job draws them: two texts and an EAN-13 each) turned from the
// driver's bytes into pictures, for each printer language. Figure: seconds
// per job (median of single runs).

#include <chrono>
#include <string>

#include "bench/Resultados.h"
#include "etq/PexETQ.h"
#include "visualizacao/Renderizador.h"

namespace {

using etq::TPexETQModelo;

constexpr int kEtiquetas = 1'000;
constexpr double kMetaSegundos = 1.0;

// The bytes of one job, made by the driver before the clock starts.
std::string BytesDoJob(TPexETQModelo modelo) {
  std::string bytes;
  etq::TPexETQ driver;
  driver.Modelo(modelo);
  driver.Porta("USB");
  driver.Device().HookEnviaString = [&bytes](const std::string&, const etq::AnsiString& b) { bytes += b; };
  static const int horizontalTexto[] = {90, 390, 680};
  static const int horizontalBarras[] = {90, 385, 680};
  for (int i = 0; i < kEtiquetas; ++i) {
    driver.IniciarEtiqueta();
    for (int coluna = 0; coluna < 3; ++coluna) {
      const std::string numero = std::to_string(i * 3 + coluna);
      driver.ImprimirTexto(etq::TPexETQOrientacao::orNormal, 1, 1, 1, 1, horizontalTexto[coluna],
                           "CADERNO 96 FOLHAS " + numero, 0, false);
      driver.ImprimirTexto(etq::TPexETQOrientacao::orNormal, 1, 1, 1, 20, horizontalTexto[coluna], "PAUTADO", 0, false);
      driver.ImprimirBarras(etq::TPexETQOrientacao::orNormal, etq::TPexTipoCodBarra::barEAN13, 2, 2, 50,
                            horizontalBarras[coluna], std::to_string(789000000000LL + i * 3 + coluna), 65,
                            etq::TPexETQBarraExibeCodigo::becSIM);
    }
    driver.FinalizarEtiqueta(1, 0);
  }
  driver.Imprimir(1, 0);
  return bytes;
}

struct Linguagem {
  const char* nome;
  TPexETQModelo modelo;
  visualizacao::Linguagem linguagem;
};
const Linguagem kLinguagens[] = {
    {"PPLA", TPexETQModelo::etqPpla, visualizacao::Linguagem::PPLA},
    {"ZPL II", TPexETQModelo::etqZPLII, visualizacao::Linguagem::ZPL},
    {"EPL2", TPexETQModelo::etqEpl2, visualizacao::Linguagem::EPL2},
};

void Renderizacao(benchmark::State& estado, const Linguagem& l) {
  const std::string bytes = BytesDoJob(l.modelo);
  visualizacao::Parametros parametros;
  parametros.Comandos = l.linguagem;
  parametros.Largura = 799;  // 100 x 25 mm at 203 dpi
  parametros.Altura = 200;
  const std::string nome = std::string("visualizacao/") + l.nome;
  for (auto _ : estado) {
    int etiquetas = 0;
    const auto inicio = std::chrono::steady_clock::now();
    const auto avisos = visualizacao::Renderizar(bytes, parametros, [&](visualizacao::Etiqueta&& e) {
      benchmark::DoNotOptimize(e.Figura.get());
      ++etiquetas;
    });
    const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
    if (etiquetas != kEtiquetas || !avisos.empty()) {
      estado.SkipWithError("o job não rendeu as etiquetas esperadas");
      return;
    }
    bench::Amostra(estado, nome, tempo.count());
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Linguagem& l : kLinguagens)
    benchmark::RegisterBenchmark((std::string("visualizacao/") + l.nome).c_str(), Renderizacao, l)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  bench::Executar(argc, argv);
  for (const Linguagem& l : kLinguagens) {
    const std::string nome = std::string("visualizacao/") + l.nome;
    const auto segundos = bench::Mediana(nome);
    if (!segundos) {
      bench::Registrar({std::string("preview rendering, ") + l.nome + ": 1,000-label job",
                        "error: " + bench::Erro(nome), "< 1 s", false});
      continue;
    }
    bench::Registrar({std::string("preview rendering, ") + l.nome + ": 1,000-label job",
                      bench::ComUnidade(*segundos, 3, "s"), "< 1 s", *segundos < kMetaSegundos});
  }
  return 0;
}
