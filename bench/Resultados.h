#pragma once
// What every benchmark binary shares: Google Benchmark runs whose medians are
// kept, and the lines of the final table (what, figure, target, met).

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The median of a benchmark's repetitions (or its only run), in seconds per
// iteration, with its user counters.
struct Medida {
  double tempoReal = 0;
  double tempoCpu = 0;
  benchmark::UserCounters contadores;
};

// Runs every registered benchmark with the console output as usual and
// returns the measure of each, by the name it was registered with.
std::map<std::string, Medida> Executar(int& argc, char** argv);

// Single runs timed by the benchmark itself (manual time): each is given to
// Google Benchmark as the iteration's time and kept, so the figure can be the
// median of single runs rather than of repetition means.
void Amostra(benchmark::State& estado, const std::string& nome, double segundos);
// The median of the runs kept under `nome`; nothing when there were none or
// the benchmark stopped with an error.
std::optional<double> Mediana(const std::string& nome);
// The error a benchmark stopped with; empty when none.
std::string Erro(const std::string& nome);

struct Linha {
  std::string oQue;
  std::string medida;
  std::string meta;
  // Nothing when the benchmark cannot judge it alone (the target names the
  // comparison that does).
  std::optional<bool> atingida = false;
};

// Prints the line and appends it, tab-separated, to the file named by the
// environment variable ETIQUETAS_BENCH_TABELA (scripts/bench.sh gathers them).
void Registrar(const Linha& linha);

// "1,234,567": thousands grouped with commas, whatever the locale.
std::string Agrupado(double valor);
// The value with `casas` decimals and the unit ("12.3 ms").
std::string ComUnidade(double valor, int casas, const std::string& unidade);

}  // namespace bench
