#include "ferramentas/etq/ImpressoraVirtual.h"

#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "visualizacao/Previa.h"

namespace etq::script {

namespace {

namespace fs = std::filesystem;
using asio::ip::tcp;

// The answer of a ready Zebra printer to ~HS: three lines, each between STX
// and ETX. Nothing out of paper, not paused, no format waiting, head down.
constexpr std::string_view kEstadoPronto =
    "\x02"
    "030,0,0,0200,000,0,0,0,000,0,0,0\x03\r\n"
    "\x02"
    "000,0,0,0,1,2,6,0,00000000,1,000\x03\r\n"
    "\x02"
    "1234,0\x03\r\n";

// The next free job number: a folder already holding jobs keeps them.
int UltimoTrabalho(const std::string& pasta) {
  int ultimo = 0;
  std::error_code erro;
  for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
    const std::string nome = it->path().filename().string();
    int n = 0;
    if (std::sscanf(nome.c_str(), "job-%d", &n) == 1) ultimo = std::max(ultimo, n);
  }
  return ultimo;
}

class Impressora;

class Conexao : public std::enable_shared_from_this<Conexao> {
 public:
  Conexao(tcp::socket socket, Impressora& impressora)
      : fSocket(std::move(socket)), fTimer(fSocket.get_executor()), fImpressora(impressora) {}

  void Iniciar() { Ler(); }
  void Fechar() {
    std::error_code ignorado;
    fSocket.close(ignorado);
  }

 private:
  void Ler();
  void Recebido(std::size_t n);
  void Silencio(const std::error_code& erro);
  void FimDoTrabalho();

  tcp::socket fSocket;
  asio::steady_timer fTimer;
  Impressora& fImpressora;
  std::array<char, 65536> fBloco{};
  std::string fBytes;
  std::size_t fVerificado = 0;  // where the search for ~HS goes on
  bool fExcedeu = false;
};

class Impressora {
 public:
  Impressora(asio::io_context& io, const OpcoesImpressora& o, std::ostream& saida, std::ostream& erros)
      : fAceitador(io),
        fSinais(io, SIGINT, SIGTERM),
        fOpcoes(o),
        fSaida(saida),
        fErros(erros),
        fTrabalhos(UltimoTrabalho(o.Pasta)) {}

  bool Abrir() {
    std::error_code erro;
    const auto endereco = asio::ip::make_address(fOpcoes.Endereco, erro);
    if (erro) {
      fErros << "endereço inválido: " << fOpcoes.Endereco << '\n';
      return false;
    }
    const tcp::endpoint ponto(endereco, fOpcoes.Porta);
    fAceitador.open(ponto.protocol(), erro);
    if (!erro) fAceitador.set_option(tcp::acceptor::reuse_address(true), erro);
    if (!erro) fAceitador.bind(ponto, erro);
    if (!erro) fAceitador.listen(asio::socket_base::max_listen_connections, erro);
    if (erro) {
      fErros << "não foi possível ouvir em " << fOpcoes.Endereco << ':' << fOpcoes.Porta << ": " << erro.message()
             << '\n';
      return false;
    }
    const auto local = fAceitador.local_endpoint();
    fSaida << "impressora virtual em " << local.address().to_string() << ':' << local.port() << ", trabalhos em "
           << fOpcoes.Pasta << std::endl;
    fSinais.async_wait([this](const std::error_code& e, int) {
      if (!e) Parar();
    });
    Aceitar();
    return true;
  }

  const OpcoesImpressora& Opcoes() const { return fOpcoes; }
  void Saiu(const std::shared_ptr<Conexao>& c) { fConexoes.erase(c); }

  // Renders one job into its own folder.
  void Trabalho(std::string_view bytes, bool excedeu) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "job-%04d", ++fTrabalhos);
    const fs::path pasta = fs::path(fOpcoes.Pasta) / nome;
    std::ostringstream achados;
    if (excedeu) achados << "trabalho cortado em " << (kMaximoBytes >> 20) << " MiB\n";
    int etiquetas = 0;
    try {
      fs::create_directories(pasta);
      std::ofstream(pasta / "job.prn", std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      visualizacao::GravarPrevia(bytes, ParametrosPara(bytes, fOpcoes.Previa), pasta.string(), achados);
      for (const auto& e : fs::directory_iterator(pasta)) etiquetas += e.path().extension() == ".png";
    } catch (const std::exception& e) {
      achados << e.what() << '\n';
    }
    std::ofstream(pasta / "achados.txt") << achados.str();
    const std::string texto = achados.str();
    const long nAchados = std::count(texto.begin(), texto.end(), '\n');
    fSaida << nome << ": " << bytes.size() << " bytes, " << etiquetas << " etiqueta(s), " << nAchados << " achado(s)"
           << std::endl;
    fErros << texto << std::flush;
  }

 private:
  void Aceitar() {
    fAceitador.async_accept([this](const std::error_code& erro, tcp::socket socket) {
      if (erro) {
        if (fAceitador.is_open() && erro != asio::error::operation_aborted) Aceitar();
        return;
      }
      auto conexao = std::make_shared<Conexao>(std::move(socket), *this);
      fConexoes.insert(conexao);
      conexao->Iniciar();
      Aceitar();
    });
  }

  // No new connections; the open ones end, and their jobs are rendered as
  // their reads are cancelled.
  void Parar() {
    std::error_code ignorado;
    fAceitador.close(ignorado);
    const auto conexoes = fConexoes;
    for (const auto& c : conexoes) c->Fechar();
  }

  tcp::acceptor fAceitador;
  asio::signal_set fSinais;
  OpcoesImpressora fOpcoes;
  std::ostream& fSaida;
  std::ostream& fErros;
  std::set<std::shared_ptr<Conexao>> fConexoes;
  int fTrabalhos;
};

void Conexao::Ler() {
  fSocket.async_read_some(asio::buffer(fBloco),
                          [self = shared_from_this()](const std::error_code& erro, std::size_t n) {
                            if (erro) {
                              self->fTimer.cancel();
                              self->FimDoTrabalho();
                              self->fImpressora.Saiu(self);
                              return;
                            }
                            self->Recebido(n);
                            self->Ler();
                          });
}

void Conexao::Recebido(std::size_t n) {
  const std::size_t cabe = std::min(n, kMaximoBytes - std::min(kMaximoBytes, fBytes.size()));
  fBytes.append(fBloco.data(), cabe);
  fExcedeu = fExcedeu || cabe < n;
  // A host status request may be split between reads.
  for (std::size_t p; (p = fBytes.find("~HS", fVerificado)) != std::string::npos;) {
    fVerificado = p + 3;
    std::error_code ignorado;
    asio::write(fSocket, asio::buffer(kEstadoPronto), ignorado);
  }
  fVerificado = std::max(fVerificado, fBytes.size() >= 2 ? fBytes.size() - 2 : 0);
  fTimer.expires_after(std::chrono::milliseconds(fImpressora.Opcoes().SilencioMs));
  fTimer.async_wait([self = shared_from_this()](const std::error_code& erro) { self->Silencio(erro); });
}

void Conexao::Silencio(const std::error_code& erro) {
  if (erro) return;  // more bytes came, or the connection ended
  FimDoTrabalho();
}

// Programs poll the printer's status between jobs: bytes that only ask for it
// are no job.
bool SoConsultas(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.substr(i, 3) == "~HS")
      i += 2;
    else if (bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != ' ')
      return false;
  }
  return true;
}

void Conexao::FimDoTrabalho() {
  if (!SoConsultas(fBytes)) fImpressora.Trabalho(fBytes, fExcedeu);
  fBytes.clear();
  fVerificado = 0;
  fExcedeu = false;
}

}  // namespace

int ExecutarImpressoraVirtual(const OpcoesImpressora& aOpcoes, std::ostream& saida, std::ostream& erros) {
  asio::io_context io;
  Impressora impressora(io, aOpcoes, saida, erros);
  if (!impressora.Abrir()) return 1;
  io.run();
  return 0;
}

}  // namespace etq::script
