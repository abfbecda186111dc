// Rendering: a job of 1,000 printed labels (rows of three barcode labels, as
// the print job draws them: two texts and an EAN-13 each) turned from the
// driver's bytes into pictures, for each printer language. Figure: seconds
// per job (median of single runs).
//
// Then the preview tool as a user runs it on such a job of 100,000 printed
// labels (PPLA), once on its script (`etq --preview DIR SCRIPT`: the driver's
// calls) and once on the printer's bytes (`--arquivo`): every label drawn,
// checked and written as a PNG. Figure: the tool's peak resident memory, as
// the kernel counts it for the ended child process (one run each; its time is
// shown beside). The tool is ETIQUETAS_ETQ, or ferramentas/etq/etq of the same build.
//
// Last, the tool on a 4 x 6 in carrier label in ZPL II (a logo, texts,
// blocks, Code 128 and a QR code): one label, the whole process from start to
// exit (median of 9 runs), and a job of 10,000 such labels (one run).
//
//   bench_visualizacao [Google Benchmark options]

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/Resultados.h"
#include "etq/PexETQ.h"
#include "visualizacao/Renderizador.h"

namespace {

using etq::TPexETQModelo;

constexpr int kEtiquetas = 1'000;
constexpr double kMetaSegundos = 1.0;
constexpr int kEtiquetasPrevia = 100'000;
constexpr double kMetaMegabytesPrevia = 100;

// The bytes of one job, made by the driver before the clock starts.
std::string BytesDoJob(TPexETQModelo modelo, int etiquetas = kEtiquetas) {
  std::string bytes;
  etq::TPexETQ driver;
  driver.Modelo(modelo);
  driver.Porta("USB");
  driver.Device().HookEnviaString = [&bytes](const std::string&, const etq::AnsiString& b) { bytes += b; };
  static const int horizontalTexto[] = {90, 390, 680};
  static const int horizontalBarras[] = {90, 385, 680};
  for (int i = 0; i < etiquetas; ++i) {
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

// The same job as a script of the etq tool.
std::string ScriptDoJob(int etiquetas) {
  std::string script = "Modelo = etqPpla\nPorta = USB\n";
  static const int horizontalTexto[] = {90, 390, 680};
  static const int horizontalBarras[] = {90, 385, 680};
  for (int i = 0; i < etiquetas; ++i) {
    script += "IniciarEtiqueta\n";
    for (int coluna = 0; coluna < 3; ++coluna) {
      const std::string x = std::to_string(horizontalTexto[coluna]);
      script += "ImprimirTexto orNormal 1 1 1 1 " + x + " \"CADERNO 96 FOLHAS " + std::to_string(i * 3 + coluna) +
                "\" 0 False\nImprimirTexto orNormal 1 1 1 20 " + x + " PAUTADO 0 False\n";
      script += "ImprimirBarras orNormal barEAN13 2 2 50 " + std::to_string(horizontalBarras[coluna]) + " \"" +
                std::to_string(789000000000LL + i * 3 + coluna) + "\" 65 becSIM\n";
    }
    script += "FinalizarEtiqueta 1 0\n";
  }
  return script + "Imprimir 1 0\n";
}

struct Processo {
  int status = -1;
  double segundos = 0;
  double megabytes = 0;  // peak resident memory
};

// Runs the command and waits for it, with what the kernel counted for it.
std::optional<Processo> Rodar(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto inicio = std::chrono::steady_clock::now();
  pid_t filho = 0;
  if (posix_spawn(&filho, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  rusage uso{};
  if (wait4(filho, &status, 0, &uso) != filho) return std::nullopt;
  Processo p;
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  p.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  p.megabytes = static_cast<double>(uso.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return p;
}

// The etq tool, as configured or of the same build.
std::filesystem::path Ferramenta() {
  namespace fs = std::filesystem;
  const char* configurado = std::getenv("ETIQUETAS_ETQ");
  return configurado && *configurado
             ? fs::path(configurado)
             : fs::canonical("/proc/self/exe").parent_path().parent_path() / "ferramentas/etq/etq";
}

// A new folder for a run's files: many files are made and removed far
// faster in memory than on disk.
std::optional<std::filesystem::path> PastaTemporaria(const std::string& prefixo) {
  namespace fs = std::filesystem;
  const fs::path temporaria = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string modelo = (temporaria / (prefixo + ".XXXXXX")).string();
  if (!mkdtemp(modelo.data())) return std::nullopt;
  return fs::path(modelo);
}

// The preview tool on a 100,000-label job, in a temporary folder: its
// script, or (`deBytes`) the printer's bytes.
void MemoriaDaPrevia(bool deBytes) {
  namespace fs = std::filesystem;
  const std::string oQue = std::string("etq --preview: 100,000 printed labels (PPLA) from ") +
                           (deBytes ? "the printer's bytes" : "a script") + " to PNG, peak memory";
  const std::string meta = "< 100 MB";
  const fs::path etq = Ferramenta();
  if (!fs::exists(etq)) {
    bench::Registrar({oQue, "failed: " + etq.string() + " not found", meta, false});
    return;
  }
  const auto temporaria = PastaTemporaria("etiquetas-previa");
  if (!temporaria) {
    bench::Registrar({oQue, "failed: no temporary folder", meta, false});
    return;
  }
  const fs::path pasta = *temporaria;
  const fs::path job = pasta / (deBytes ? "job.prn" : "job.etq");
  // Made in a child of its own: the tool is spawned sharing this process's
  // memory until it starts, and the kernel counts this process's peak as the
  // tool's, so this one must never hold the job.
  const pid_t gerador = fork();
  if (gerador == 0) {
    std::ofstream(job, std::ios::binary) << (deBytes ? BytesDoJob(TPexETQModelo::etqPpla, kEtiquetasPrevia)
                                                     : ScriptDoJob(kEtiquetasPrevia));
    _exit(0);
  }
  int estadoGerador = 0;
  if (gerador < 0 || waitpid(gerador, &estadoGerador, 0) != gerador) {
    bench::Registrar({oQue, "failed: the job was not written", meta, false});
    return;
  }
  std::printf("%s...\n", oQue.c_str());
  std::fflush(stdout);
  std::vector<std::string> comando{etq.string(), "--preview", (pasta / "png").string()};
  if (deBytes) comando.push_back("--arquivo");
  comando.push_back(job.string());
  const auto processo = Rodar(comando);
  std::error_code erro;
  std::size_t pngs = 0;
  for (const auto& f : fs::directory_iterator(pasta / "png", erro)) pngs += f.path().extension() == ".png";
  fs::remove_all(pasta, erro);
  if (!processo || processo->status != 0 || pngs != kEtiquetasPrevia) {
    bench::Registrar({oQue,
                      "failed: exit status " + std::to_string(processo ? processo->status : -1) + ", " +
                          std::to_string(pngs) + " pictures",
                      meta, false});
    return;
  }
  bench::Registrar(
      {oQue,
       bench::ComUnidade(processo->megabytes, 1, "MB") + " (in " + bench::ComUnidade(processo->segundos, 0, "s") + ")",
       meta, processo->megabytes < kMetaMegabytesPrevia});
}

// etq --preview of `etiquetas` carrier labels, the median of `vezes` runs.
void PreviaDaTransportadora(int etiquetas, int vezes, double metaSegundos, const std::string& meta) {
  namespace fs = std::filesystem;
  const std::string oQue =
      "etq --preview: " +
      std::string(etiquetas == 1 ? "one 4x6 in carrier label (ZPL II)" : "10,000 4x6 in carrier labels (ZPL II)") +
      ", whole process";
  const fs::path etq = Ferramenta();
  std::ifstream modelo(fs::path(ETQ_FONTES) / "scripts/comparacao-zpl/01-envio-transportadora.zpl", std::ios::binary);
  const std::string rotulo((std::istreambuf_iterator<char>(modelo)), std::istreambuf_iterator<char>());
  if (!fs::exists(etq) || rotulo.empty()) {
    bench::Registrar({oQue, "failed: the tool or the label was not found", meta, false});
    return;
  }
  const auto temporaria = PastaTemporaria("etiquetas-transportadora");
  if (!temporaria) {
    bench::Registrar({oQue, "failed: no temporary folder", meta, false});
    return;
  }
  const fs::path pasta = *temporaria;
  {
    std::ofstream job(pasta / "job.zpl", std::ios::binary);
    for (int i = 0; i < etiquetas; ++i) job << rotulo;
  }
  std::vector<double> tempos;
  std::error_code erro;
  for (int i = 0; i < vezes; ++i) {
    fs::remove_all(pasta / "png", erro);
    const auto processo = Rodar({etq.string(), "--preview", (pasta / "png").string(), "--arquivo",
                                 (pasta / "job.zpl").string(), "--linguagem", "zpl", "--etiqueta", "101.6x152.4"});
    if (!processo || processo->status != 0) {
      fs::remove_all(pasta, erro);
      bench::Registrar({oQue, "failed: exit status " + std::to_string(processo ? processo->status : -1), meta, false});
      return;
    }
    tempos.push_back(processo->segundos);
  }
  fs::remove_all(pasta, erro);
  std::sort(tempos.begin(), tempos.end());
  const double mediana = tempos[tempos.size() / 2];
  bench::Registrar({oQue, mediana < 1 ? bench::ComUnidade(mediana * 1000, 1, "ms") : bench::ComUnidade(mediana, 2, "s"),
                    meta, mediana < metaSegundos});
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
  MemoriaDaPrevia(false);
  MemoriaDaPrevia(true);
  PreviaDaTransportadora(1, 9, 0.020, "< 20 ms");
  PreviaDaTransportadora(10'000, 1, 5.0, "< 5 s");
  return 0;
}
