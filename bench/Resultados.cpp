/*
 * Runs the registered Google Benchmark benchmarks through a console reporter that also keeps one
 * measure per benchmark, and it stores the manual samples and the errors by name. It also formats
 * and writes the lines of the results table. Mediana reads the stored samples and reports nothing
 * for any benchmark that recorded an error.
 */
#include "bench/Resultados.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace bench {

namespace {

// Every manual sample, in seconds, by benchmark name; errors are keyed by the run's function name.
std::map<std::string, std::vector<double>> gAmostras;
std::map<std::string, std::string> gErros;

// Prints as the console reporter does and keeps the medians (or the single
// runs of benchmarks without repetitions).
class Coletor : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, Medida> medidas;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A failed run leaves only its message; any measure stored earlier for the name stays.
      if (run.error_occurred) {
        gErros[run.run_name.function_name] = run.error_message;
        continue;
      }
      const bool mediana = run.aggregate_name == "median";
      // Aggregates other than the median (mean, stddev and so on) are skipped.
      if (!mediana && !run.aggregate_name.empty()) continue;
      const std::string nome = run.run_name.function_name;
      // A median, once there is one, wins over the single repetitions.
      if (!mediana && medidas.count(nome) && run.repetitions > 1) continue;
      // The adjusted times are in the run's own time unit; dividing by its multiplier gives
      // seconds, so 12 ms with a multiplier of 1000 gives 0.012 s.
      const double escala = benchmark::GetTimeUnitMultiplier(run.time_unit);
      Medida medida;
      medida.tempoReal = run.GetAdjustedRealTime() / escala;
      medida.tempoCpu = run.GetAdjustedCPUTime() / escala;
      medida.contadores = run.counters;
      medidas[nome] = medida;
    }
  }
};

}  // namespace

void Amostra(benchmark::State& estado, const std::string& nome, double segundos) {
  estado.SetIterationTime(segundos);
  gAmostras[nome].push_back(segundos);
}

std::optional<double> Mediana(const std::string& nome) {
  const auto amostras = gAmostras.find(nome);
  if (amostras == gAmostras.end() || amostras->second.empty() || gErros.count(nome)) return std::nullopt;
  std::vector<double> valores = amostras->second;
  // With an even count the upper of the two middle values is taken: four samples give the one at
  // index 2.
  const auto meio = valores.begin() + static_cast<std::ptrdiff_t>(valores.size() / 2);
  std::nth_element(valores.begin(), meio, valores.end());
  return *meio;
}

std::string Erro(const std::string& nome) {
  const auto erro = gErros.find(nome);
  return erro == gErros.end() ? std::string() : erro->second;
}

std::map<std::string, Medida> Executar(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  benchmark::Shutdown();
  return coletor.medidas;
}

void Registrar(const Linha& linha) {
  // Nothing prints "-", true "yes" and false "NO".
  const char* sim = !linha.atingida ? "-" : *linha.atingida ? "yes" : "NO";
  std::cout << linha.oQue << ": " << linha.medida << " (target " << linha.meta << ") met: " << sim << std::endl;
  // The file is opened in append mode for each line; an unset or empty variable writes nothing.
  if (const char* arquivo = std::getenv("ETIQUETAS_BENCH_TABELA"); arquivo && *arquivo) {
    std::ofstream tabela(arquivo, std::ios::app);
    tabela << linha.oQue << '\t' << linha.medida << '\t' << linha.meta << '\t' << sim << '\n';
  }
}

std::string Agrupado(double valor) {
  // The value is rounded first, and a comma goes before each digit whose remaining count is a
  // multiple of three: 1234567.4 gives "1,234,567" and -1234.6 gives "-1,235".
  const long long inteiro = std::llround(valor);
  const std::string digitos = std::to_string(inteiro < 0 ? -inteiro : inteiro);
  std::string texto = inteiro < 0 ? "-" : "";
  for (std::size_t i = 0; i < digitos.size(); ++i) {
    if (i > 0 && (digitos.size() - i) % 3 == 0) texto += ',';
    texto += digitos[i];
  }
  return texto;
}

std::string ComUnidade(double valor, int casas, const std::string& unidade) {
  // to_chars ignores the locale, so the figures read alike under pt_BR.
  char texto[64];
  const auto fim = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed, casas).ptr;
  return std::string(texto, fim) + " " + unidade;
}

}  // namespace bench
