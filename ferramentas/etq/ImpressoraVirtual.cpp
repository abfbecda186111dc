#include "ferramentas/etq/ImpressoraVirtual.h"

#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "visualizacao/Previa.h"

namespace etq::script {

namespace {

namespace fs = std::filesystem;
using asio::ip::tcp;

// Nothing out of paper, not paused, no format waiting, head down: three
// lines, each between STX and ETX.
constexpr std::string_view kEstadoPronto =
    "\x02"
    "030,0,0,0200,000,0,0,0,000,0,0,0\x03\r\n"
    "\x02"
    "000,0,0,0,1,2,6,0,00000000,1,000\x03\r\n"
    "\x02"
    "1234,0\x03\r\n";

// Answers a peer has not read yet; past this it is not answered any more, so
// one that never reads costs nothing.
constexpr std::size_t kMaximoRespostas = 64 * 1024;

// What a connection may always hold, whatever the others hold: a job of a
// few labels is received even while big ones fill the memory.
constexpr std::size_t kGarantidoPorConexao = 64 * 1024;

// What is left to draw when the printer is stopped waits this long.
constexpr auto kPrazoAoParar = std::chrono::milliseconds(700);

std::string EmBytes(std::uintmax_t bytes) {
  return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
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

// Lines of `saida` and `erros` from both threads, whole.
class Relato {
 public:
  Relato(std::ostream& saida, std::ostream& erros) : saida_(saida), erros_(erros) {}
  void Saida(const std::string& linha) {
    std::lock_guard trava(mutex_);
    saida_ << linha << std::endl;
  }
  void Erros(const std::string& texto) {
    if (texto.empty()) return;
    std::lock_guard trava(mutex_);
    erros_ << texto << std::flush;
  }

 private:
  std::mutex mutex_;
  std::ostream& saida_;
  std::ostream& erros_;
};

// A job kept on disk, waiting for its drawing.
struct ADesenhar {
  std::string nome;
  fs::path pasta;
  std::string bytes;
  std::string achados;
};

// Draws the jobs on a thread of its own, one at a time, from a bounded queue.
class Desenhista {
 public:
  Desenhista(const OpcoesImpressora& opcoes, Relato& relato, std::atomic<std::size_t>& memoria)
      : opcoes_(opcoes), relato_(relato), memoria_(memoria), thread_([this] { Executar(); }) {}
  ~Desenhista() {
    {
      std::lock_guard trava(mutex_);
      parar_ = true;
      mudou_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

  // False when the queue is full.
  bool Enfileirar(ADesenhar&& trabalho) {
    std::lock_guard trava(mutex_);
    if (fila_.size() >= opcoes_.MaximoFila) return false;
    fila_.push_back(std::move(trabalho));
    mudou_.notify_all();
    return true;
  }

  // Draws what waits until the time is up; what is left is kept undrawn with
  // a finding. True when nothing is being drawn any more.
  bool Encerrar(std::chrono::steady_clock::time_point prazo) {
    std::unique_lock trava(mutex_);
    parar_ = true;
    mudou_.notify_all();
    if (mudou_.wait_until(trava, prazo, [this] { return fila_.empty() && !ocupado_; })) {
      trava.unlock();
      thread_.join();
      return true;
    }
    for (ADesenhar& t : fila_) Concluir(t, "não desenhado: a impressora virtual foi encerrada\n", 0);
    fila_.clear();
    desistir_ = true;
    return !ocupado_;
  }

 private:
  void Executar() {
    for (;;) {
      ADesenhar trabalho;
      {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [this] { return !fila_.empty() || parar_; });
        if (fila_.empty() || desistir_) return;
        trabalho = std::move(fila_.front());
        fila_.pop_front();
        ocupado_ = true;
      }
      std::ostringstream achados;
      int etiquetas = 0;
      try {
        visualizacao::GravarPrevia(trabalho.bytes, ParametrosPara(trabalho.bytes, opcoes_.Previa),
                                   trabalho.pasta.string(), achados);
        for (const auto& e : fs::directory_iterator(trabalho.pasta)) etiquetas += e.path().extension() == ".png";
      } catch (const std::exception& e) {
        achados << e.what() << '\n';
      }
      memoria_ -= trabalho.bytes.size();
      std::lock_guard trava(mutex_);
      if (!desistir_) Concluir(trabalho, achados.str(), etiquetas);
      ocupado_ = false;
      mudou_.notify_all();
    }
  }

  void Concluir(ADesenhar& t, const std::string& mais, int etiquetas) {
    t.achados += mais;
    std::ofstream(t.pasta / "achados.txt") << t.achados;
    const long n = std::count(t.achados.begin(), t.achados.end(), '\n');
    relato_.Saida(t.nome + ": " + std::to_string(t.bytes.size()) + " bytes, " + std::to_string(etiquetas) +
                  " etiqueta(s), " + std::to_string(n) + " achado(s)");
    relato_.Erros(t.achados);
  }

  const OpcoesImpressora& opcoes_;
  Relato& relato_;
  std::atomic<std::size_t>& memoria_;
  std::mutex mutex_;
  std::condition_variable mudou_;
  std::deque<ADesenhar> fila_;
  bool parar_ = false, desistir_ = false, ocupado_ = false;
  std::thread thread_;
};

class Impressora;

class Conexao : public std::enable_shared_from_this<Conexao> {
 public:
  Conexao(tcp::socket socket, Impressora& impressora);

  void Iniciar() { Ler(); }
  void Fechar() {
    std::error_code ignorado;
    socket_.close(ignorado);
  }
  // Holds no job's bytes: closing it loses nothing.
  bool Ociosa() const { return recepcao_.Tamanho() == 0 && socket_.is_open(); }
  std::chrono::steady_clock::time_point UltimaLeitura() const { return ultimaLeitura_; }

 private:
  void Ler();
  void Recebido(std::size_t n);
  void Responder();
  void FimDoTrabalho();

  tcp::socket socket_;
  asio::steady_timer silencio_, ocioso_;
  Impressora& impressora_;
  Recepcao recepcao_;
  std::array<char, 65536> bloco_{};
  std::string respostas_;  // waiting to be written
  std::string enviando_;   // being written
  std::chrono::steady_clock::time_point ultimaLeitura_ = std::chrono::steady_clock::now();
};

class Impressora {
 public:
  Impressora(asio::io_context& io, const OpcoesImpressora& o, Relato& relato)
      : aceitador_(io),
        sinais_(io, SIGINT, SIGTERM),
        espera_(io),
        opcoes_(o),
        relato_(relato),
        desenhista_(opcoes_, relato, memoria_),
        trabalhos_(UltimoTrabalho(o.Pasta)) {}

  bool Abrir() {
    std::error_code erro;
    const auto endereco = asio::ip::make_address(opcoes_.Endereco, erro);
    if (erro) {
      relato_.Erros("endereço inválido: " + opcoes_.Endereco + '\n');
      return false;
    }
    const tcp::endpoint ponto(endereco, opcoes_.Porta);
    aceitador_.open(ponto.protocol(), erro);
    if (!erro) aceitador_.set_option(tcp::acceptor::reuse_address(true), erro);
    if (!erro) aceitador_.bind(ponto, erro);
    if (!erro) aceitador_.listen(asio::socket_base::max_listen_connections, erro);
    if (erro) {
      relato_.Erros("não foi possível ouvir em " + opcoes_.Endereco + ':' + std::to_string(opcoes_.Porta) + ": " +
                    erro.message() + '\n');
      return false;
    }
    const auto local = aceitador_.local_endpoint();
    relato_.Saida("impressora virtual em " + local.address().to_string() + ':' + std::to_string(local.port()) +
                  ", trabalhos em " + opcoes_.Pasta);
    sinais_.async_wait([this](const std::error_code& e, int) {
      if (!e) Parar();
    });
    Aceitar();
    return true;
  }

  // What the worker has not drawn when the printer stops is kept undrawn.
  bool Encerrar() { return desenhista_.Encerrar(std::chrono::steady_clock::now() + kPrazoAoParar); }

  const OpcoesImpressora& Opcoes() const { return opcoes_; }
  void Saiu(const std::shared_ptr<Conexao>& c) { conexoes_.erase(c); }
  std::size_t MemoriaLivre() const {
    const std::size_t usada = memoria_;
    return usada < opcoes_.MaximoMemoria ? opcoes_.MaximoMemoria - usada : 0;
  }
  void Reservar(std::size_t bytes) { memoria_ += bytes; }
  void Liberar(std::size_t bytes) { memoria_ -= bytes; }

  // Keeps one job in its own folder and hands it to the worker.
  void Trabalho(TrabalhoRecebido&& recebido) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "job-%04d", ++trabalhos_);
    ADesenhar t{nome, fs::path(opcoes_.Pasta) / nome, std::move(recebido.Bytes), {}};
    for (const std::string& achado : recebido.Achados) t.achados += achado + '\n';
    const std::size_t tamanho = t.bytes.size();
    std::error_code erro;
    fs::create_directories(t.pasta, erro);
    if (disco_ + tamanho > opcoes_.MaximoDisco) {
      t.achados += "não gravado nem desenhado: os trabalhos desta execução passariam de " +
                   EmBytes(opcoes_.MaximoDisco) + " em disco\n";
    } else {
      disco_ += tamanho;
      std::ofstream(t.pasta / "job.prn", std::ios::binary)
          .write(t.bytes.data(), static_cast<std::streamsize>(t.bytes.size()));
      if (desenhista_.Enfileirar(std::move(t))) return;  // its memory goes when it is drawn
      t.achados += "não desenhado: " + std::to_string(opcoes_.MaximoFila) + " trabalhos já esperavam o desenho\n";
    }
    memoria_ -= tamanho;
    std::ofstream(t.pasta / "achados.txt") << t.achados;
    relato_.Saida(t.nome + ": " + std::to_string(tamanho) + " bytes, 0 etiqueta(s), " +
                  std::to_string(std::count(t.achados.begin(), t.achados.end(), '\n')) + " achado(s)");
    relato_.Erros(t.achados);
  }

 private:
  void Aceitar() {
    aceitador_.async_accept([this](const std::error_code& erro, tcp::socket socket) {
      if (!aceitador_.is_open()) return;
      if (erro) {
        // Out of file descriptors, say: wait a little rather than spin.
        if (erro == asio::error::operation_aborted) return;
        espera_.expires_after(std::chrono::milliseconds(100));
        espera_.async_wait([this](const std::error_code& e) {
          if (!e) Aceitar();
        });
        return;
      }
      if (!Admitir(socket)) {
        std::error_code ignorado;
        socket.close(ignorado);
      } else {
        auto conexao = std::make_shared<Conexao>(std::move(socket), *this);
        conexoes_.insert(conexao);
        conexao->Iniciar();
      }
      Aceitar();
    });
  }

  // At the cap, the connection idle the longest makes room for the new one;
  // with none idle, the new one is refused.
  bool Admitir(const tcp::socket& socket) {
    if (conexoes_.size() < opcoes_.MaximoConexoes) return true;
    std::error_code ignorado;
    const std::string outro = socket.remote_endpoint(ignorado).address().to_string();
    const std::string abertas = std::to_string(opcoes_.MaximoConexoes) + " conexões já abertas\n";
    std::shared_ptr<Conexao> ociosa;
    for (const auto& c : conexoes_)
      if (c->Ociosa() && (!ociosa || c->UltimaLeitura() < ociosa->UltimaLeitura())) ociosa = c;
    if (!ociosa) {
      relato_.Erros("conexão de " + outro + " recusada: " + abertas);
      return false;
    }
    relato_.Erros("conexão ociosa fechada para atender " + outro + ": " + abertas);
    ociosa->Fechar();
    conexoes_.erase(ociosa);
    return true;
  }

  // No new connections; the open ones end, and their jobs are kept as their
  // reads are cancelled.
  void Parar() {
    std::error_code ignorado;
    aceitador_.close(ignorado);
    espera_.cancel();
    const auto conexoes = conexoes_;
    for (const auto& c : conexoes) c->Fechar();
  }

  tcp::acceptor aceitador_;
  asio::signal_set sinais_;
  asio::steady_timer espera_;
  OpcoesImpressora opcoes_;
  Relato& relato_;
  std::atomic<std::size_t> memoria_{0};
  Desenhista desenhista_;
  std::set<std::shared_ptr<Conexao>> conexoes_;
  std::uintmax_t disco_ = 0;
  int trabalhos_;
};

Conexao::Conexao(tcp::socket socket, Impressora& impressora)
    : socket_(std::move(socket)),
      silencio_(socket_.get_executor()),
      ocioso_(socket_.get_executor()),
      impressora_(impressora),
      recepcao_(impressora.Opcoes().MaximoBytesTrabalho) {}

void Conexao::Ler() {
  ocioso_.expires_after(std::chrono::milliseconds(impressora_.Opcoes().OciosoMs));
  ocioso_.async_wait([self = shared_from_this()](const std::error_code& erro) {
    if (!erro) self->Fechar();
  });
  socket_.async_read_some(asio::buffer(bloco_),
                          [self = shared_from_this()](const std::error_code& erro, std::size_t n) {
                            if (erro) {
                              self->silencio_.cancel();
                              self->ocioso_.cancel();
                              self->FimDoTrabalho();
                              self->impressora_.Saiu(self);
                              return;
                            }
                            self->Recebido(n);
                            self->Ler();
                          });
}

void Conexao::Recebido(std::size_t n) {
  ultimaLeitura_ = std::chrono::steady_clock::now();
  const std::size_t antes = recepcao_.Tamanho();
  const std::size_t garantido = kGarantidoPorConexao - std::min(kGarantidoPorConexao, antes);
  const int consultas = recepcao_.Receber({bloco_.data(), n}, std::max(impressora_.MemoriaLivre(), garantido));
  impressora_.Reservar(recepcao_.Tamanho() - antes);
  for (int i = 0; i < consultas && enviando_.size() + respostas_.size() + kEstadoPronto.size() <= kMaximoRespostas; ++i)
    respostas_ += kEstadoPronto;
  Responder();
  silencio_.expires_after(std::chrono::milliseconds(impressora_.Opcoes().SilencioMs));
  silencio_.async_wait([self = shared_from_this()](const std::error_code& erro) {
    if (!erro) self->FimDoTrabalho();  // no more bytes came, and the connection is still open
  });
}

// The status answers go out as the peer takes them; reading goes on meanwhile.
void Conexao::Responder() {
  if (!enviando_.empty() || respostas_.empty()) return;
  enviando_.swap(respostas_);
  asio::async_write(socket_, asio::buffer(enviando_),
                    [self = shared_from_this()](const std::error_code& erro, std::size_t) {
                      self->enviando_.clear();
                      if (!erro) self->Responder();
                    });
}

void Conexao::FimDoTrabalho() {
  const std::size_t tamanho = recepcao_.Tamanho();
  if (auto trabalho = recepcao_.Terminar())
    impressora_.Trabalho(std::move(*trabalho));
  else
    impressora_.Liberar(tamanho);
}

}  // namespace

std::string_view EstadoPronto() { return kEstadoPronto; }

int Recepcao::Receber(std::string_view bloco, std::size_t livre) {
  const std::size_t ateOMaximo = maximo_ - std::min(maximo_, bytes_.size());
  const std::size_t cabe = std::min({bloco.size(), ateOMaximo, livre});
  if (cabe < bloco.size()) (livre < ateOMaximo ? cortadoNaMemoria_ : cortadoNoMaximo_) = true;
  bytes_.append(bloco.data(), cabe);
  int consultas = 0;
  for (std::size_t p; (p = bytes_.find("~HS", verificado_)) != std::string::npos;) {
    verificado_ = p + 3;
    ++consultas;
  }
  verificado_ = std::max(verificado_, bytes_.size() >= 2 ? bytes_.size() - 2 : 0);
  return consultas;
}

std::optional<TrabalhoRecebido> Recepcao::Terminar() {
  std::optional<TrabalhoRecebido> r;
  if (!SoConsultas(bytes_) || cortadoNoMaximo_ || cortadoNaMemoria_) {
    r.emplace();
    if (cortadoNoMaximo_) r->Achados.push_back("trabalho cortado em " + EmBytes(maximo_));
    if (cortadoNaMemoria_)
      r->Achados.push_back("trabalho cortado em " + std::to_string(bytes_.size()) +
                           " bytes: a memória da impressora virtual para os trabalhos estava cheia");
    r->Bytes = std::move(bytes_);
  }
  bytes_.clear();
  verificado_ = 0;
  cortadoNoMaximo_ = cortadoNaMemoria_ = false;
  return r;
}

int ExecutarImpressoraVirtual(const OpcoesImpressora& aOpcoes, std::ostream& saida, std::ostream& erros) {
  Relato relato(saida, erros);
  asio::io_context io;
  auto impressora = std::make_unique<Impressora>(io, aOpcoes, relato);
  if (!impressora->Abrir()) return 1;
  io.run();
  if (!impressora->Encerrar()) {
    // A drawing that takes longer is left behind: its bytes are kept.
    saida.flush();
    erros.flush();
    std::_Exit(0);
  }
  return 0;
}

}  // namespace etq::script
