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
      : socket_(std::move(socket)), timer_(socket_.get_executor()), impressora_(impressora) {}

  void Iniciar() { Ler(); }
  void Fechar() {
    std::error_code ignorado;
    socket_.close(ignorado);
  }

 private:
  void Ler();
  void Recebido(std::size_t n);
  void Silencio(const std::error_code& erro);
  void FimDoTrabalho();

  tcp::socket socket_;
  asio::steady_timer timer_;
  Impressora& impressora_;
  std::array<char, 65536> bloco_{};
  std::string bytes_;
  std::size_t verificado_ = 0;  // where the search for ~HS goes on
  bool excedeu_ = false;
};

class Impressora {
 public:
  Impressora(asio::io_context& io, const OpcoesImpressora& o, std::ostream& saida, std::ostream& erros)
      : aceitador_(io),
        sinais_(io, SIGINT, SIGTERM),
        opcoes_(o),
        saida_(saida),
        erros_(erros),
        trabalhos_(UltimoTrabalho(o.Pasta)) {}

  bool Abrir() {
    std::error_code erro;
    const auto endereco = asio::ip::make_address(opcoes_.Endereco, erro);
    if (erro) {
      erros_ << "endereço inválido: " << opcoes_.Endereco << '\n';
      return false;
    }
    const tcp::endpoint ponto(endereco, opcoes_.Porta);
    aceitador_.open(ponto.protocol(), erro);
    if (!erro) aceitador_.set_option(tcp::acceptor::reuse_address(true), erro);
    if (!erro) aceitador_.bind(ponto, erro);
    if (!erro) aceitador_.listen(asio::socket_base::max_listen_connections, erro);
    if (erro) {
      erros_ << "não foi possível ouvir em " << opcoes_.Endereco << ':' << opcoes_.Porta << ": " << erro.message()
             << '\n';
      return false;
    }
    const auto local = aceitador_.local_endpoint();
    saida_ << "impressora virtual em " << local.address().to_string() << ':' << local.port() << ", trabalhos em "
           << opcoes_.Pasta << std::endl;
    sinais_.async_wait([this](const std::error_code& e, int) {
      if (!e) Parar();
    });
    Aceitar();
    return true;
  }

  const OpcoesImpressora& Opcoes() const { return opcoes_; }
  void Saiu(const std::shared_ptr<Conexao>& c) { conexoes_.erase(c); }

  // Renders one job into its own folder.
  void Trabalho(std::string_view bytes, bool excedeu) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "job-%04d", ++trabalhos_);
    const fs::path pasta = fs::path(opcoes_.Pasta) / nome;
    std::ostringstream achados;
    if (excedeu) achados << "trabalho cortado em " << (kMaximoBytes >> 20) << " MiB\n";
    int etiquetas = 0;
    try {
      fs::create_directories(pasta);
      std::ofstream(pasta / "job.prn", std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      visualizacao::GravarPrevia(bytes, ParametrosPara(bytes, opcoes_.Previa), pasta.string(), achados);
      for (const auto& e : fs::directory_iterator(pasta)) etiquetas += e.path().extension() == ".png";
    } catch (const std::exception& e) {
      achados << e.what() << '\n';
    }
    std::ofstream(pasta / "achados.txt") << achados.str();
    const std::string texto = achados.str();
    const long nAchados = std::count(texto.begin(), texto.end(), '\n');
    saida_ << nome << ": " << bytes.size() << " bytes, " << etiquetas << " etiqueta(s), " << nAchados << " achado(s)"
           << std::endl;
    erros_ << texto << std::flush;
  }

 private:
  void Aceitar() {
    aceitador_.async_accept([this](const std::error_code& erro, tcp::socket socket) {
      if (erro) {
        if (aceitador_.is_open() && erro != asio::error::operation_aborted) Aceitar();
        return;
      }
      auto conexao = std::make_shared<Conexao>(std::move(socket), *this);
      conexoes_.insert(conexao);
      conexao->Iniciar();
      Aceitar();
    });
  }

  // No new connections; the open ones end, and their jobs are rendered as
  // their reads are cancelled.
  void Parar() {
    std::error_code ignorado;
    aceitador_.close(ignorado);
    const auto conexoes = conexoes_;
    for (const auto& c : conexoes) c->Fechar();
  }

  tcp::acceptor aceitador_;
  asio::signal_set sinais_;
  OpcoesImpressora opcoes_;
  std::ostream& saida_;
  std::ostream& erros_;
  std::set<std::shared_ptr<Conexao>> conexoes_;
  int trabalhos_;
};

void Conexao::Ler() {
  socket_.async_read_some(asio::buffer(bloco_),
                          [self = shared_from_this()](const std::error_code& erro, std::size_t n) {
                            if (erro) {
                              self->timer_.cancel();
                              self->FimDoTrabalho();
                              self->impressora_.Saiu(self);
                              return;
                            }
                            self->Recebido(n);
                            self->Ler();
                          });
}

void Conexao::Recebido(std::size_t n) {
  const std::size_t cabe = std::min(n, kMaximoBytes - std::min(kMaximoBytes, bytes_.size()));
  bytes_.append(bloco_.data(), cabe);
  excedeu_ = excedeu_ || cabe < n;
  // A host status request may be split between reads.
  for (std::size_t p; (p = bytes_.find("~HS", verificado_)) != std::string::npos;) {
    verificado_ = p + 3;
    std::error_code ignorado;
    asio::write(socket_, asio::buffer(kEstadoPronto), ignorado);
  }
  verificado_ = std::max(verificado_, bytes_.size() >= 2 ? bytes_.size() - 2 : 0);
  timer_.expires_after(std::chrono::milliseconds(impressora_.Opcoes().SilencioMs));
  timer_.async_wait([self = shared_from_this()](const std::error_code& erro) { self->Silencio(erro); });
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
  if (!SoConsultas(bytes_)) impressora_.Trabalho(bytes_, excedeu_);
  bytes_.clear();
  verificado_ = 0;
  excedeu_ = false;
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
