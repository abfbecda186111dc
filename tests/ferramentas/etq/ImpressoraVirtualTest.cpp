// etq --impressora-virtual as a program that prints to it sees it: a real TCP
// client sends jobs in reads of any size, asks for the host status, and the
// printer is stopped by a signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <iostream>
#include <functional>
#include <thread>
#include <vector>

#include "ferramentas/etq/ImpressoraVirtual.h"

namespace fs = std::filesystem;
using asio::ip::tcp;

namespace {

std::string Ler(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The virtual printer in a child process running `corpo`; its standard output
// is read line by line, the first line naming its port.
class ProcessoFilho {
 public:
  explicit ProcessoFilho(const std::function<int()>& corpo) {
    int canal[2];
    if (::pipe(canal) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(canal[1], 1);
      ::close(canal[0]);
      ::close(canal[1]);
      ::_exit(corpo());
    }
    ::close(canal[1]);
    saida_ = ::fdopen(canal[0], "r");
    const std::string primeira = Linha();
    // "impressora virtual em 127.0.0.1:PORT, trabalhos em DIR"
    const auto doisPontos = primeira.find(':');
    if (primeira.rfind("impressora virtual em 127.0.0.1:", 0) != 0 || doisPontos == std::string::npos)
      throw std::runtime_error("saída inesperada: " + primeira);
    porta_ = static_cast<unsigned short>(std::stoi(primeira.substr(doisPontos + 1)));
  }
  ~ProcessoFilho() {
    Terminar();
    if (saida_) std::fclose(saida_);
  }

  unsigned short Porta() const { return porta_; }

  std::string Linha() {
    char linha[512];
    if (!std::fgets(linha, sizeof linha, saida_)) return {};
    std::string r(linha);
    if (!r.empty() && r.back() == '\n') r.pop_back();
    return r;
  }

  // Sends the signal and returns the exit status once the process ended.
  int Parar(int sinal = SIGTERM) {
    ::kill(pid_, sinal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 protected:
  // Killed, unless a test stopped it already.
  void Terminar() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* saida_ = nullptr;
  unsigned short porta_ = 0;
};

// The tool itself, as a shop runs it.
class Impressora : public ProcessoFilho {
 public:
  explicit Impressora(const fs::path& pasta)
      : ProcessoFilho([&pasta] {
          ::execl(ETQ_TOOL, ETQ_TOOL, "--impressora-virtual", "0", pasta.c_str(), static_cast<char*>(nullptr));
          return 127;
        }) {}
};

tcp::socket Conectar(asio::io_context& io, unsigned short porta) {
  tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), porta});
  return s;
}

const std::string kZpl =
    "^XA^FO20,20^A0N,30,30^FDARROZ TIPO 1^FS^FO20,60^BY2^BEN,60,Y,N^FD2000000000015^FS^PQ2^XZ"
    "\r\nlixo entre formatos\r\n"
    "^XA^FO20,20^ADN,18,10^FDFEIJAO^FS^XZ";

}  // namespace

TEST(ImpressoraVirtual, RendersEachJobItReceivesAndAnswersTheHostStatus) {
  const fs::path pasta = fs::temp_directory_path() / ("etq-impressora-" + std::to_string(::getpid()));
  fs::remove_all(pasta);
  Impressora impressora(pasta);
  asio::io_context io;
  {
    // A status request split between two reads, then a ZPL job of two
    // formats with stray bytes between them, in reads of a few bytes.
    tcp::socket s = Conectar(io, impressora.Porta());
    asio::write(s, asio::buffer(std::string("~H")));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    asio::write(s, asio::buffer(std::string("S\r\n")));
    std::string estado(3 * 40, '\0');
    estado.resize(s.read_some(asio::buffer(estado)));
    EXPECT_EQ(estado.substr(0, 4),
              "\x02"
              "030");
    EXPECT_NE(estado.find("\x03\r\n"), std::string::npos);
    for (std::size_t i = 0; i < kZpl.size(); i += 7) asio::write(s, asio::buffer(kZpl.substr(i, 7)));
  }
  EXPECT_EQ(impressora.Linha().rfind("job-0001: ", 0), 0u);
  EXPECT_TRUE(fs::exists(pasta / "job-0001" / "label-0001.png"));
  EXPECT_TRUE(fs::exists(pasta / "job-0001" / "label-0002.png"));  // the second copy
  EXPECT_TRUE(fs::exists(pasta / "job-0001" / "label-0003.png"));  // the second format
  EXPECT_FALSE(fs::exists(pasta / "job-0001" / "label-0004.png"));
  EXPECT_EQ(Ler(pasta / "job-0001" / "achados.txt"), "");
  EXPECT_EQ(Ler(pasta / "job-0001" / "job.prn"), "~HS\r\n" + kZpl);  // the bytes as received

  {
    // A connection that only polls the status is no job.
    tcp::socket s = Conectar(io, impressora.Porta());
    asio::write(s, asio::buffer(std::string("~HS")));
    std::string estado(3 * 40, '\0');
    EXPECT_GT(s.read_some(asio::buffer(estado)), 0u);
  }
  {
    // EPL2 with a barcode whose check digit is wrong: its finding lies beside
    // the picture.
    tcp::socket s = Conectar(io, impressora.Porta());
    asio::write(s, asio::buffer(std::string("\nN\nq400\nB20,20,0,E30,2,2,60,B,\"2000000000016\"\nP1\n")));
  }
  EXPECT_EQ(impressora.Linha().rfind("job-0002: ", 0), 0u);
  EXPECT_TRUE(fs::exists(pasta / "job-0002" / "label-0001.png"));
  EXPECT_NE(Ler(pasta / "job-0002" / "achados.txt").find("é lido como \"2000000000015\""), std::string::npos);

  // A connection still open when the printer is stopped: what it sent is
  // rendered, and the printer ends cleanly.
  tcp::socket aberta = Conectar(io, impressora.Porta());
  asio::write(aberta, asio::buffer(std::string("\x02L\r121100000200020PPLA\rE\r")));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(impressora.Parar(SIGTERM), 0);
  EXPECT_TRUE(fs::exists(pasta / "job-0003" / "label-0001.png"));
  fs::remove_all(pasta);
}

namespace {

// The virtual printer in a child process of this test, with limits of its
// own; what it says on its standard output is read line by line, its findings
// go to a file.
class Servidor : public ProcessoFilho {
 public:
  Servidor(const fs::path& pasta, etq::script::OpcoesImpressora opcoes)
      : ProcessoFilho([&pasta, &opcoes] {
          fs::remove_all(pasta);
          fs::create_directories(pasta);
          opcoes.Porta = 0;
          opcoes.Pasta = pasta.string();
          std::ofstream erros(pasta / "erros.txt");
          const int status = etq::script::ExecutarImpressoraVirtual(opcoes, std::cout, erros);
          erros.close();
          std::cout.flush();
          return status;
        }),
        pasta_(pasta) {}
  ~Servidor() {
    Terminar();
    fs::remove_all(pasta_);
  }

  std::string Erros() const { return Ler(pasta_ / "erros.txt"); }

 private:
  fs::path pasta_;
};
fs::path PastaDoTeste(const char* nome) {
  return fs::temp_directory_path() / ("etq-servidor-" + std::string(nome) + "-" + std::to_string(::getpid()));
}

// True once the server has closed its side of `s`.
bool FechadaPeloServidor(tcp::socket& s) {
  char c;
  std::error_code erro;
  s.read_some(asio::buffer(&c, 1), erro);
  return erro == asio::error::eof || erro == asio::error::connection_reset;
}

const std::string kEtiqueta = "^XA^FO20,20^A0N,30,30^FDARROZ^FS^XZ";

}  // namespace

// A peer that asks for the status without ever reading the answers, and
// peers that only keep their connection open, hold no one up.
TEST(ImpressoraVirtual, PeersThatNeverReadOrNeverSendHoldNoOneUp) {
  etq::script::OpcoesImpressora opcoes;
  opcoes.OciosoMs = 300;
  Servidor servidor(PastaDoTeste("mudos"), opcoes);
  asio::io_context io;
  tcp::socket consultor = Conectar(io, servidor.Porta());
  std::string pedidos;
  for (int i = 0; i < 20000; ++i) pedidos += "~HS\r\n";
  asio::write(consultor, asio::buffer(pedidos));  // its answers fill the buffers: it never reads them
  std::vector<tcp::socket> ociosas;
  for (int i = 0; i < 10; ++i) ociosas.push_back(Conectar(io, servidor.Porta()));
  {
    tcp::socket s = Conectar(io, servidor.Porta());
    asio::write(s, asio::buffer(kEtiqueta));
  }
  EXPECT_EQ(servidor.Linha().rfind("job-0001: " + std::to_string(kEtiqueta.size()) + " bytes, 1 etiqueta(s)", 0), 0u);
  // The idle connections are closed by the server.
  for (tcp::socket& s : ociosas) EXPECT_TRUE(FechadaPeloServidor(s));
  EXPECT_EQ(servidor.Parar(), 0);
}

// Each cap refuses or cuts with a finding, and what is under it is served.
TEST(ImpressoraVirtual, ConnectionsJobsMemoryAndDiskHaveCaps) {
  etq::script::OpcoesImpressora opcoes;
  opcoes.MaximoConexoes = 2;
  opcoes.MaximoBytesTrabalho = 200 * 1024;
  opcoes.MaximoMemoria = 300 * 1024;
  opcoes.MaximoDisco = 309000;
  const fs::path pasta = PastaDoTeste("limites");
  Servidor servidor(pasta, opcoes);
  asio::io_context io;

  // Two jobs past the job's cap and, together, past the memory of all jobs:
  // cut, however their reads fall. A third connection meanwhile is refused.
  const std::string grande = kEtiqueta + std::string(250000, ' ');
  tcp::socket primeira = Conectar(io, servidor.Porta());
  tcp::socket segunda = Conectar(io, servidor.Porta());
  asio::write(primeira, asio::buffer(grande));
  asio::write(segunda, asio::buffer(grande));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tcp::socket terceira = Conectar(io, servidor.Porta());
  EXPECT_TRUE(FechadaPeloServidor(terceira));
  primeira.close();
  segunda.close();
  long recebidos = 0;
  for (int i = 0; i < 2; ++i) {
    const std::string linha = servidor.Linha();
    EXPECT_NE(linha.find(" bytes, 1 etiqueta(s), 1 achado(s)"), std::string::npos) << linha;
    recebidos += std::stol(linha.substr(linha.find(": ") + 2));
  }
  EXPECT_EQ(recebidos, 300 * 1024);

  // At the cap, an idle connection makes room for a job.
  tcp::socket ociosa1 = Conectar(io, servidor.Porta());
  tcp::socket ociosa2 = Conectar(io, servidor.Porta());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    tcp::socket s = Conectar(io, servidor.Porta());
    asio::write(s, asio::buffer(kEtiqueta + std::string(1500, ' ')));
  }
  EXPECT_EQ(servidor.Linha(), "job-0003: 1535 bytes, 1 etiqueta(s), 0 achado(s)");
  EXPECT_TRUE(FechadaPeloServidor(ociosa1));

  // 308735 bytes kept on disk so far: no room for one more.
  {
    tcp::socket s = Conectar(io, servidor.Porta());
    asio::write(s, asio::buffer(kEtiqueta + std::string(1500, ' ')));
  }
  EXPECT_EQ(servidor.Linha(), "job-0004: 1535 bytes, 0 etiqueta(s), 1 achado(s)");
  EXPECT_FALSE(fs::exists(pasta / "job-0004" / "job.prn"));
  EXPECT_EQ(servidor.Parar(), 0);

  const std::string erros = servidor.Erros();
  for (const char* achado : {"recusada: 2 conexões já abertas", "a memória da impressora virtual para os trabalhos",
                             "conexão ociosa fechada para atender", "não gravado nem desenhado"})
    EXPECT_NE(erros.find(achado), std::string::npos) << achado << "\n" << erros;
}

// Drawing runs apart from reception: a job that takes long to draw holds no
// other job's reception up, and SIGTERM ends the printer at once, the bytes
// of every job received kept.
TEST(ImpressoraVirtual, ASlowDrawingHoldsNoOneUpAndSigtermKeepsTheJobs) {
  etq::script::OpcoesImpressora opcoes;
  opcoes.MaximoFila = 1;
  const fs::path pasta = PastaDoTeste("lento");
  Servidor servidor(pasta, opcoes);
  asio::io_context io;
  std::string lento;
  for (int i = 0; i < 300; ++i) lento += "^XA^PW1725^LL7992^FO0,0^A0N,32000,32000^FDW^FS^XZ";
  for (const std::string& bytes : {lento, lento, kEtiqueta}) {
    tcp::socket s = Conectar(io, servidor.Porta());
    asio::write(s, asio::buffer(bytes));
  }
  // One waits to be drawn, one is refused at once: the queue holds one.
  const std::string linha = servidor.Linha();
  EXPECT_NE(linha.find(" bytes, 0 etiqueta(s), 1 achado(s)"), std::string::npos) << linha;
  EXPECT_EQ(servidor.Parar(), 0);
  // The one being drawn is left behind, the one waiting is kept undrawn.
  int naoDesenhados = 0;
  for (const char* job : {"job-0001", "job-0002", "job-0003"}) {
    EXPECT_TRUE(fs::exists(pasta / job / "job.prn")) << job;
    naoDesenhados += Ler(pasta / job / "achados.txt").find("não desenhado: ") != std::string::npos;
  }
  EXPECT_EQ(naoDesenhados, 2);
}
