// Start-up: from the moment the program's process is started until its login
// window has painted, with the database server already running.
//
// Beside it, in the same run, a Qt hello window (bench_ola) is started the same
// way: the program's CPU to the hello's is the second row.
//
// The parent starts this same binary as a child in the mode "--programa",
// which runs the program's own start-up (the main window created, the login
// shown modally, the configuration, connection, schema upgrade, caption, port
// list and printer settings left for after its first paint, as the program
// does) and, once the login window has painted, reports the time and ends.
// The program itself carries nothing for this: the watching is an event
// filter of this binary.
//
//   bench_inicio PORTA [BANCO] [Google Benchmark options]

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "janelas/login/JanelaLogin.h"
#include "bench/Bancada.h"
#include "bench/Resultados.h"

extern char** environ;

namespace {

constexpr double kMeta = 0.5;
// The program's start-up CPU at most this many times the hello window's.
constexpr double kMetaOla = 1.3;
constexpr int kLimiteMs = 30'000;

long long AgoraNs() {
  timespec agora{};
  clock_gettime(CLOCK_MONOTONIC, &agora);
  return agora.tv_sec * 1'000'000'000LL + agora.tv_nsec;
}

// Sees the login window's first paint; once that has finished (the next
// turn of the event loop) prints the clock and ends the process.
class VigiaLogin : public QObject {
 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (!visto_ && evento->type() == QEvent::Paint && qobject_cast<TLogin*>(objeto)) {
      visto_ = true;
      QTimer::singleShot(0, [] {
        std::printf("%lld\n", AgoraNs());
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  bool visto_ = false;
};

int Programa(int argc, char** argv, const QString& configuracao, const QString& ini) {
  QApplication aplicacao(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Etiquetas"));
  VigiaLogin vigia;
  aplicacao.installEventFilter(&vigia);

  // A message box here means the start-up failed; it is told, not waited on.
  etiquetas::MessageService::InstalarRespondedor([](const etiquetas::CaixaMensagem& caixa) {
    std::fprintf(stderr, "message box: %s\n", caixa.texto.toLocal8Bit().constData());
    return etiquetas::MsgResult::Ok;
  });
  TfrmEtiquetas frmEtiquetas(etiquetas::CaminhosPrograma{configuracao, ini}, nullptr,
                             TfrmEtiquetas::Inicio::AoMostrarLogin);
  if (etiquetas::Terminando()) return 1;
  frmEtiquetas.MostrarLogin();
  return 1;  // the login closed without having painted
}

std::string gPrograma;
etiquetas::CaminhosPrograma gCaminhos;

// CPU seconds (user and system) of every start, beside the wall-clock ones:
// on a loaded machine the gap is the time the start-up waited for a core.
std::vector<double> gCpu;
std::vector<double> gCpuOla;

// One start of a child process; seconds until its window painted, -1 when
// it did not. Its CPU seconds go to `cpu`.
double UmFilho(const std::vector<std::string>& linha, std::vector<double>& cpu) {
  int canal[2];
  if (pipe(canal) != 0) return -1;
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&acoes, canal[0]);
  std::vector<char*> argumentos;
  for (const std::string& parte : linha) argumentos.push_back(const_cast<char*>(parte.c_str()));
  argumentos.push_back(nullptr);
  const long long inicio = AgoraNs();
  pid_t filho = 0;
  const int erro = posix_spawn(&filho, argumentos[0], &acoes, nullptr, argumentos.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  close(canal[1]);
  if (erro != 0) {
    close(canal[0]);
    return -1;
  }
  char texto[64] = {};
  std::size_t lidos = 0;
  pollfd espera{canal[0], POLLIN, 0};
  while (lidos < sizeof texto - 1) {
    if (poll(&espera, 1, kLimiteMs) <= 0) {
      kill(filho, SIGKILL);  // a start that hangs is a failed one
      break;
    }
    const ssize_t n = read(canal[0], texto + lidos, sizeof texto - 1 - lidos);
    if (n <= 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  close(canal[0]);
  int estado = 0;
  rusage uso{};
  wait4(filho, &estado, 0, &uso);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || lidos == 0) return -1;
  cpu.push_back(static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
                static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6);
  return static_cast<double>(std::atoll(texto) - inicio) / 1e9;
}

// One start of the program; seconds until its login painted.
double UmInicio() {
  return UmFilho({gPrograma, "--programa", gCaminhos.configuracao.toStdString(), gCaminhos.ini.toStdString()}, gCpu);
}

// One start of the hello window, beside each of the program's.
double UmOla() { return UmFilho({ETQ_BENCH_OLA}, gCpuOla); }

double Mediana(std::vector<double> valores) {
  std::nth_element(valores.begin(), valores.begin() + static_cast<std::ptrdiff_t>(valores.size() / 2), valores.end());
  return valores[valores.size() / 2];
}

void Inicio(benchmark::State& estado) {
  const std::size_t antes = gCpu.size(), antesOla = gCpuOla.size();
  // The first starts read the libraries from disk; not counted.
  UmInicio();
  UmOla();
  gCpu.resize(antes);
  gCpuOla.resize(antesOla);
  for (auto _ : estado) {
    const double segundos = UmInicio();
    if (segundos < 0) {
      estado.SkipWithError("the program did not reach its login window");
      break;
    }
    if (UmOla() < 0) {
      estado.SkipWithError("the hello window did not paint");
      break;
    }
    bench::Amostra(estado, "start-up", segundos);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--programa") == 0) {
    int argcQt = 1;
    return Programa(argcQt, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  std::optional<bench::Argumentos> argumentos = bench::LerArgumentos(argc, argv);
  if (!argumentos) return 2;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  const bench::ArquivosPrograma arquivos(argumentos->porta, argumentos->banco);
  gCaminhos = arquivos.Caminhos();
  gPrograma = "/proc/self/exe";
  char caminho[4096];
  if (const ssize_t n = readlink("/proc/self/exe", caminho, sizeof caminho - 1); n > 0) gPrograma.assign(caminho, n);

  benchmark::RegisterBenchmark("start-up", Inicio)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(10)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
  bench::Executar(argumentos->nOpcoes, argumentos->opcoes.data());

  if (const std::string erro = bench::Erro("start-up"); !erro.empty())
    bench::Registrar({"start-up: process start until the login window shows", "failed: " + erro, "< 500 ms", false});
  if (const std::optional<double> mediana = bench::Mediana("start-up")) {
    const double cpu = Mediana(gCpu), cpuOla = Mediana(gCpuOla);
    bench::Registrar(
        {"start-up: process start until the login window shows (median)",
         bench::ComUnidade(*mediana * 1000, 0, "ms") + " (CPU " + bench::ComUnidade(cpu * 1000, 0, "ms") + ")",
         "< 500 ms", *mediana < kMeta});
    bench::Registrar({"start-up CPU against a Qt hello window's (medians, same run)",
                      bench::ComUnidade(cpu / cpuOla, 2, "×") + " (" + bench::ComUnidade(cpu * 1000, 0, "ms") +
                          " against " + bench::ComUnidade(cpuOla * 1000, 0, "ms") + ")",
                      "< 1.3×", cpu < kMetaOla * cpuOla});
  }
  return 0;
}
