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
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/Heap.h"
#include "bench/Resultados.h"
#include "etq/PexETQ.h"
#include "ferramentas/etq/EtqScript.h"

namespace {

using etq::TPexETQ;
using etq::TPexETQModelo;

constexpr int kEtiquetas = 100'000;
constexpr double kMetaEtiquetasPorSegundo = 8'000'000;
constexpr double kMetaMemoria = 1.1;
constexpr double kMetaMemoriaMilhao = 1.2;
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
    Desenhar();
    PexETQ.Imprimir(1, 600);
  }

  // The labels of one job, without the send.
  void Desenhar() {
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
// has been written to a file, over the bytes in the file. The memory the
// command list's pages are cut from is taken from the system outside the
// heap: all of it is added, as if held at the heap's peak.
double PicoSobreBytes(TPexETQModelo modelo) {
  Etiquetas();
  const auto arquivo = std::filesystem::temp_directory_path() / "etiquetas-bench-driver.prn";
  std::size_t paginas = 0;
  bench::heap::Contar();
  {
    Driver driver(modelo, arquivo.string());
    driver.Job();
    paginas = driver.PexETQ.ListaCmd().Reservado();
  }
  bench::heap::Parar();
  const auto escritos = std::filesystem::file_size(arquivo);
  std::filesystem::remove(arquivo);
  return static_cast<double>(bench::heap::Pico() + static_cast<long long>(paginas)) / static_cast<double>(escritos);
}

// A printer on TCP that takes everything and keeps nothing, on a thread of
// its own; its port name ("TCP:host:port") for the driver.
class ImpressoraTcp {
 public:
  ImpressoraTcp() {
    escuta_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 || listen(escuta_, 4) != 0 ||
        getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
      std::perror("impressora TCP");
      std::exit(1);
    }
    porta_ = "TCP:127.0.0.1:" + std::to_string(ntohs(endereco.sin_port));
    leitor_ = std::thread([this] {
      for (int conexao; (conexao = accept(escuta_, nullptr, nullptr)) >= 0;) {
        static char descarte[1 << 16];
        while (read(conexao, descarte, sizeof descarte) > 0) {
        }
        close(conexao);
      }
    });
  }
  ~ImpressoraTcp() {
    shutdown(escuta_, SHUT_RDWR);
    close(escuta_);
    leitor_.join();
  }
  const std::string& Porta() const { return porta_; }

 private:
  int escuta_;
  std::string porta_;
  std::thread leitor_;
};

// The way a 1,000,000-label job leaves the driver.
enum class Caminho { arquivo, tcp, hookPartes, hookTexto };
struct CaminhoEnvio {
  const char* nome;
  Caminho caminho;
};
const CaminhoEnvio kCaminhos[] = {{"file", Caminho::arquivo},
                                  {"TCP", Caminho::tcp},
                                  {"hook taking the pages", Caminho::hookPartes},
                                  {"hook taking one string", Caminho::hookTexto}};
constexpr int kVezesMilhao = 1'000'000 / kEtiquetas;

// Peak heap, with the pages' memory as above, of a new driver's one ZPL II
// job of 1,000,000 labels sent along aCaminho, over the bytes sent.
double PicoSobreBytesMilhao(Caminho aCaminho) {
  Etiquetas();
  const auto arquivo = std::filesystem::temp_directory_path() / "etiquetas-bench-milhao.prn";
  std::optional<ImpressoraTcp> impressora;
  if (aCaminho == Caminho::tcp) impressora.emplace();
  const std::string porta = aCaminho == Caminho::arquivo ? arquivo.string()
                            : aCaminho == Caminho::tcp   ? impressora->Porta()
                                                         : std::string("USB");
  std::size_t enviados = 0, paginas = 0;
  bench::heap::Contar();
  {
    Driver driver(TPexETQModelo::etqZPLII, porta);
    if (aCaminho == Caminho::hookPartes)
      driver.PexETQ.Device().HookEnviaPartes = [&](const std::string&, etq::TPartesEnvio partes) {
        for (const std::string_view parte : partes) enviados += parte.size();
      };
    if (aCaminho == Caminho::hookTexto)
      driver.PexETQ.Device().HookEnviaString = [&](const std::string&, const etq::AnsiString& bytes) {
        enviados += bytes.size();
      };
    for (int i = 0; i < kVezesMilhao; ++i) driver.Desenhar();
    enviados += driver.PexETQ.ListaCmd().Tamanho() * (aCaminho == Caminho::arquivo || aCaminho == Caminho::tcp);
    driver.PexETQ.Imprimir(1, 600);
    paginas = driver.PexETQ.ListaCmd().Reservado();
  }
  bench::heap::Parar();
  std::filesystem::remove(arquivo);
  return static_cast<double>(bench::heap::Pico() + static_cast<long long>(paginas)) / static_cast<double>(enviados);
}

// CPU time of the process, the system's on its behalf (its page faults)
// included.
double SegundosCpu() {
  timespec agora{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &agora);
  return static_cast<double>(agora.tv_sec) + static_cast<double>(agora.tv_nsec) / 1e9;
}

// jszpl's label, three across, in ZPL II at 8 dots per millimetre with
// positions in dots: two texts and an EAN-13 whose data is the first 12
// digits of 2000000000000 plus the label's number. A new driver, a new job,
// its bytes handed to a hook, as one string or as the pages the driver
// wrote them in; wall time from the first call until the hook holds the last
// byte. Returns labels per second, in aBytes the job's size and in
// aPorSegundoCpu labels per second of the process's CPU time.
double TrabalhoJszpl(bool emPaginas, std::size_t* aBytes = nullptr, double* aPorSegundoCpu = nullptr) {
  static const int colunas[] = {72, 312, 543};
  std::size_t bytesTrabalho = 0;
  const double inicioCpu = SegundosCpu();
  const auto inicio = std::chrono::steady_clock::now();
  {
    TPexETQ driver;
    driver.Modelo(TPexETQModelo::etqZPLII);
    driver.DPI(etq::TPexETQDPI::dpi203);
    driver.Unidade(etq::TPexETQUnidade::etqDots);
    driver.Porta("USB");
    if (emPaginas) {
      driver.Device().HookEnviaPartes = [&](const std::string&, etq::TPartesEnvio partes) {
        for (const std::string_view parte : partes) {
          benchmark::DoNotOptimize(parte.data());
          bytesTrabalho += parte.size();
        }
      };
    } else {
      driver.Device().HookEnviaString = [&](const std::string&, const etq::AnsiString& bytes) {
        benchmark::DoNotOptimize(bytes.data());
        bytesTrabalho = bytes.size();
      };
    }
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
  if (aBytes) *aBytes = bytesTrabalho;
  if (aPorSegundoCpu) *aPorSegundoCpu = kEtiquetas / (SegundosCpu() - inicioCpu);
  return kEtiquetas / segundos.count();
}

// The physical limit of the same job: its bytes copied with the library's
// copy into memory never touched before, as the driver's first job writes
// into pages the system has yet to map. Returns labels per second.
double CopiaDoTamanho(std::size_t aBytes) {
  const std::string origem(aBytes, 'x');
  benchmark::DoNotOptimize(origem.data());
  const auto inicio = std::chrono::steady_clock::now();
  const auto destino = std::make_unique_for_overwrite<char[]>(aBytes);
  std::memcpy(destino.get(), origem.data(), aBytes);
  benchmark::DoNotOptimize(destino.get());
  const std::chrono::duration<double> segundos = std::chrono::steady_clock::now() - inicio;
  return kEtiquetas / segundos.count();
}

// Options of the child process the "new process" rows start: it does one
// thing with no warm-up and writes its figure, labels per second, to stdout.
constexpr std::string_view kOpcaoJszpl = "--processo-novo=jszpl";
constexpr std::string_view kOpcaoCopia = "--processo-novo=copia";

// This program started again with the option; what it wrote (empty when it
// failed).
std::string EmProcessoNovo(std::string_view aOpcao, std::size_t aBytes = 0) {
  std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string opcao(aOpcao), bytes = std::to_string(aBytes);
  char* const argumentos[] = {programa.data(), opcao.data(), bytes.data(), nullptr};
  int canal[2];
  if (pipe(canal) != 0) return {};
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&acoes, canal[0]);
  pid_t filho = 0;
  const int erro = posix_spawn(&filho, programa.c_str(), &acoes, nullptr, argumentos, environ);
  posix_spawn_file_actions_destroy(&acoes);
  close(canal[1]);
  std::string saida;
  char pedaco[64];
  for (ssize_t lidos; erro == 0 && (lidos = read(canal[0], pedaco, sizeof pedaco)) > 0;)
    saida.append(pedaco, static_cast<std::size_t>(lidos));
  close(canal[0]);
  int status = 1;
  if (erro != 0 || waitpid(filho, &status, 0) != filho || status != 0) return {};
  return saida;
}

double Mediana(std::vector<double> valores) {
  std::nth_element(valores.begin(), valores.begin() + static_cast<std::ptrdiff_t>(valores.size() / 2), valores.end());
  return valores[valores.size() / 2];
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

// The jszpl job in a new process, three times, each in a process of its
// own: the median of the rates, wall and CPU, and the job's size.
struct ProcessoNovo {
  double taxa = 0, taxaCpu = 0;
  std::size_t bytes = 0;
};
ProcessoNovo JszplEmProcessoNovo() {
  std::vector<double> taxas, taxasCpu;
  ProcessoNovo r;
  for (int i = 0; i < 3; ++i) {
    std::istringstream saida(EmProcessoNovo(kOpcaoJszpl));
    double taxa = 0, taxaCpu = 0;
    saida >> taxa >> r.bytes >> taxaCpu;
    taxas.push_back(taxa);
    taxasCpu.push_back(taxaCpu);
  }
  r.taxa = Mediana(taxas);
  r.taxaCpu = Mediana(taxasCpu);
  return r;
}

// The target beside jszpl's figure, when scripts/comparar-jszpl.sh ran jszpl
// first and passed it on.
void RegistrarSobreJszpl(const std::string& aOQue, double aTaxa, const std::string& aNota = {}) {
  bench::Linha linha{aOQue, bench::Agrupado(aTaxa) + " labels/s" + aNota, ">= 30 x jszpl (scripts/comparar-jszpl.sh)",
                     std::nullopt};
  if (const char* jszpl = std::getenv("ETIQUETAS_JSZPL_ETIQUETAS_POR_SEGUNDO"); jszpl && std::atof(jszpl) > 0) {
    const double vezes = aTaxa / std::atof(jszpl);
    linha.meta =
        ">= 30 x jszpl (" + bench::Agrupado(std::atof(jszpl)) + " labels/s): " + bench::ComUnidade(vezes, 1, "x");
    linha.atingida = vezes >= kMetaSobreJszpl;
  }
  bench::Registrar(linha);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && argv[1] == kOpcaoJszpl) {
    std::size_t bytes = 0;
    double porSegundoCpu = 0;
    const double taxa = TrabalhoJszpl(true, &bytes, &porSegundoCpu);
    std::printf("%.0f %zu %.0f\n", taxa, bytes, porSegundoCpu);
    return 0;
  }
  if (argc == 3 && argv[1] == kOpcaoCopia) {
    std::printf("%.0f\n", CopiaDoTamanho(std::strtoull(argv[2], nullptr, 10)));
    return 0;
  }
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
                        bench::Agrupado(taxa) + " labels/s", ">= 8,000,000 labels/s",
                        taxa >= kMetaEtiquetasPorSegundo});
    }
    const double razao = PicoSobreBytes(linguagem.modelo);
    bench::Registrar({std::string("driver generation, ") + linguagem.nome + ": peak heap / bytes written",
                      bench::ComUnidade(razao, 2, "x"), "<= 1.1 x", razao <= kMetaMemoria});
  }

  for (const CaminhoEnvio& caminho : kCaminhos) {
    const double razao = PicoSobreBytesMilhao(caminho.caminho);
    bench::Registrar({std::string("driver, 1,000,000 ZPL II labels to a ") + caminho.nome + ": peak heap / bytes sent",
                      bench::ComUnidade(razao, 2, "x"), "< 1.2 x", razao < kMetaMemoriaMilhao});
  }

  // The median of five fresh jobs, after one that warms the program's own
  // code and the allocator as any earlier work would have.
  TrabalhoJszpl(false);
  std::vector<double> taxas;
  for (int i = 0; i < 5; ++i) taxas.push_back(TrabalhoJszpl(false));
  RegistrarSobreJszpl("jszpl layout, fresh job", Mediana(taxas));

  // A program started for the job: nothing warmed, no memory of its own yet.
  const ProcessoNovo novo = JszplEmProcessoNovo();
  const double taxa = novo.taxa;
  RegistrarSobreJszpl("jszpl layout, new process", taxa,
                      " (" + bench::Agrupado(novo.taxaCpu) + " per CPU second, page faults included)");
  std::vector<double> copias;
  for (int i = 0; i < 3; ++i) copias.push_back(std::atof(EmProcessoNovo(kOpcaoCopia, novo.bytes).c_str()));
  const double copia = Mediana(copias);
  bench::Registrar({"jszpl layout, new process: plain memory copy of its " +
                        bench::Agrupado(static_cast<double>(novo.bytes)) + " bytes (the physical limit)",
                    bench::Agrupado(copia) + " labels/s",
                    "driver at " + bench::ComUnidade(taxa > 0 && copia > 0 ? 100 * taxa / copia : 0, 0, "%") + " of it",
                    std::nullopt});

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
