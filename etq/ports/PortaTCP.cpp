// TCP connection (a network label printer, normally on port 9100).
#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#ifdef __linux__
#include <sys/socket.h>
// The system counts the bytes the printer acknowledged.
#define ETQ_CONFIRMACAO_PELO_SISTEMA 1
#endif

#include "etq/ports/EscritaComPrazo.h"
#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {

using asio::ip::tcp;
using Relogio = std::chrono::steady_clock;

// A name lookup of its own thread: the system's lookup cannot be cancelled,
// so a lookup that hangs is left behind and finishes alone.
struct Consulta {
  std::mutex mutex;
  std::condition_variable pronta;
  bool terminada = false;
  std::error_code erro;
  tcp::resolver::results_type destinos;
};

std::error_code Resolver(const std::string& host, const std::string& porta, Relogio::time_point prazo,
                         tcp::resolver::results_type& destinos) {
  auto consulta = std::make_shared<Consulta>();
  std::thread([consulta, host, porta] {
    asio::io_context io;
    tcp::resolver resolvedor(io);
    std::error_code erro;
    auto resultado = resolvedor.resolve(host, porta, erro);
    std::lock_guard trava(consulta->mutex);
    consulta->erro = erro;
    consulta->destinos = std::move(resultado);
    consulta->terminada = true;
    consulta->pronta.notify_one();
  }).detach();
  std::unique_lock trava(consulta->mutex);
  if (!consulta->pronta.wait_until(trava, prazo, [&] { return consulta->terminada; })) return asio::error::timed_out;
  destinos = consulta->destinos;
  return consulta->erro;
}

// Opening fails because nothing answers in time, or because there is no
// printer at that address; anything else went wrong on the way.
TPexETQFalha FalhaAoConectar(const std::error_code& erro) {
  if (erro == asio::error::timed_out || erro == asio::error::host_not_found_try_again)
    return TPexETQFalha::flTempoEsgotado;
  if (erro == asio::error::connection_refused || erro == asio::error::host_not_found || erro == asio::error::no_data ||
      erro == asio::error::service_not_found || erro == asio::error::host_unreachable ||
      erro == asio::error::network_unreachable)
    return TPexETQFalha::flPortaInexistente;
  return TPexETQFalha::flEnvioFalhou;
}

class PortaTCP final : public PexPortBackend {
 public:
  PortaTCP(std::string host, std::string porta, std::string nome, int timeOutMs)
      : host_(std::move(host)),
        porta_(std::move(porta)),
        nome_(std::move(nome)),
        timeOutMs_(timeOutMs),
        socket_(io_),
        espera_(io_) {}

  // Looking up and connecting run under one deadline, so a printer that is
  // off, refuses or has a name nobody answers for cannot hold the window
  // longer than the time-out.
  void Abrir() override {
    const auto prazo = Relogio::now() + std::chrono::milliseconds(timeOutMs_);
    tcp::resolver::results_type destinos;
    std::error_code resultado = Resolver(host_, porta_, prazo, destinos);
    if (!resultado) {
      asio::async_connect(socket_, destinos,
                          [&](const std::error_code& ecConexao, const tcp::endpoint&) { resultado = ecConexao; });
      io_.run_until(prazo);
      if (!io_.stopped()) {
        // Time-out: cancel what is pending and let the handler finish.
        std::error_code ignorado;
        socket_.close(ignorado);
        io_.run();
        resultado = asio::error::timed_out;
      }
    }
    if (!resultado) socket_.non_blocking(true, resultado);
    if (resultado) {
      std::error_code ignorado;
      socket_.close(ignorado);
      throw EPexETQ(FalhaAoConectar(resultado), MensagemErroConexao(nome_, resultado));
    }
  }

  // The job is done when the printer has taken every byte, not when the
  // system has: a printer that stops reading would leave the rest in our
  // socket's buffer, reported as printed.
  void Enviar(const AnsiString& bytes) override {
    const std::string_view parte = bytes;
    EnviarPartes({&parte, 1});
  }

  // A failure ends the connection in order, so what the printer acknowledged
  // stays with it and the count it carries is what the printer has; only
  // Cancelar drops the connection at once.
  void EnviarPartes(TPartesEnvio partes) override {
    if (interrompido_) throw EPexETQ(TPexETQFalha::flEnvioFalhou, MensagemEnvioInterrompido(nome_));
    try {
      Escrever(partes);
    } catch (EPexETQ& falha) {
      if (interrompido_) {
        Abortar();
        throw;
      }
      EncerrarEmOrdem();
      if (falha.BytesEntregues()) falha.BytesEntregues(EntreguesAgora(*falha.BytesEntregues()));
      std::error_code ignorado;
      socket_.close(ignorado);
      throw;
    }
  }

  void Fechar() override {
    if (!socket_.is_open()) return;  // already ended by a failure
    EncerrarEmOrdem();
    std::error_code ignorado;
    socket_.close(ignorado);
  }

  void Interromper() override {
    interrompido_ = true;
    asio::post(io_, [this] {
      std::error_code ignorado;
      socket_.cancel(ignorado);
      espera_.cancel();
    });
  }

 private:
  // Cancelar: the connection is dropped at once, so what is still queued
  // never reaches the printer; what it had taken but not read may be lost.
  void Abortar() {
    std::error_code ignorado;
    socket_.set_option(asio::socket_base::linger(true, 0), ignorado);
    socket_.close(ignorado);
  }

  // Sleeps one step of a polling loop; Interromper wakes it.
  void Esperar(std::chrono::milliseconds passo) {
    espera_.expires_after(passo);
    espera_.async_wait([](const std::error_code&) {});
    io_.restart();
    io_.run();
  }

  // Ends our sending and waits, within a bounded time, until the printer has
  // acknowledged that end or closed its side; what it sends back is read and
  // dropped, since closing with it unread would reset the connection.
  void EncerrarEmOrdem() {
    std::error_code erro;
    socket_.shutdown(tcp::socket::shutdown_send, erro);
    if (erro) return;
    const auto prazo = Relogio::now() + std::min(std::chrono::milliseconds(timeOutMs_), kEsperaPeloFim);
    auto passo = std::chrono::milliseconds(1);
    char descarte[4096];
    while (!interrompido_) {
      for (;;) {
        socket_.read_some(asio::buffer(descarte), erro);
        if (erro) break;
      }
      if (erro != asio::error::would_block) return;  // the printer closed its side, or the connection is gone
#ifdef ETQ_CONFIRMACAO_PELO_SISTEMA
      const auto estado = LerEstadoEnvioTCP(socket_.native_handle());
      if (estado && estado->fimConfirmado) return;
#endif
      if (Relogio::now() >= prazo) return;
      Esperar(passo);
      passo = std::min(passo * 2, std::chrono::milliseconds(20));
    }
  }

#ifdef ETQ_CONFIRMACAO_PELO_SISTEMA
  // Of `escritos` bytes of this send, those the printer has acknowledged.
  std::size_t EntreguesAgora(std::size_t escritos) {
    const auto estado = LerEstadoEnvioTCP(socket_.native_handle());
    const std::uint64_t confirmados = estado ? estado->confirmados : 0;
    return confirmados > antesDoEnvio_ ? std::min<std::size_t>(escritos, confirmados - antesDoEnvio_) : 0;
  }

  // Writes no more than the printer offered to take: a byte written is
  // acknowledged soon or never leaves our side, so when the printer stops
  // every byte it acknowledged is counted and none is left on the way, which
  // could reach it after the count. Done when it acknowledged all; a reset
  // or no progress for the time-out fails with how many it took.
  void Escrever(TPartesEnvio partes) {
    const auto estadoInicial = LerEstadoEnvioTCP(socket_.native_handle());
    antesDoEnvio_ = estadoInicial ? estadoInicial->confirmados : 0;
    std::size_t escritos = 0, confirmados = 0;
    auto ultimoProgresso = Relogio::now();
    auto passo = std::chrono::milliseconds(1);
    auto falhar = [&](TPexETQFalha tipo, const std::string& mensagem) {
      EPexETQ e(tipo, mensagem);
      e.BytesEntregues(EntreguesAgora(escritos));
      return e;
    };
    std::size_t parte = 0, feito = 0;
    for (;;) {
      while (parte < partes.size() && feito == partes[parte].size()) ++parte, feito = 0;
      const auto estado = LerEstadoEnvioTCP(socket_.native_handle());
      const std::size_t agora = EntreguesAgora(escritos);
      bool progresso = agora > confirmados;
      confirmados = agora;
      if (parte == partes.size() && confirmados == escritos) return;
      if (parte < partes.size()) {
        // Without the printer's offer, the system's buffer is the only limit.
        const std::size_t livre = !estado || !estado->janela ? partes[parte].size() - feito
                                  : confirmados + *estado->janela > escritos
                                      ? std::size_t(confirmados + *estado->janela - escritos)
                                      : 0;
        if (livre > 0) {
          std::error_code erro;
          const std::size_t n = socket_.write_some(
              asio::buffer(partes[parte].data() + feito, std::min(livre, partes[parte].size() - feito)), erro);
          if (erro && erro != asio::error::would_block)
            throw falhar(TPexETQFalha::flEnvioFalhou, MensagemErroConexao(nome_, erro));
          feito += n;
          escritos += n;
          progresso = progresso || n > 0;
        }
      }
      if (progresso) {
        ultimoProgresso = Relogio::now();
        passo = std::chrono::milliseconds(1);
        continue;
      }
      int erroSocket = 0;
      socklen_t tamanho = sizeof erroSocket;
      ::getsockopt(socket_.native_handle(), SOL_SOCKET, SO_ERROR, &erroSocket, &tamanho);
      if (interrompido_) throw falhar(TPexETQFalha::flEnvioFalhou, MensagemEnvioInterrompido(nome_));
      if (erroSocket != 0)
        throw falhar(TPexETQFalha::flEnvioFalhou,
                     MensagemErroConexao(nome_, std::error_code(erroSocket, asio::error::get_system_category())));
      if (Relogio::now() - ultimoProgresso >= std::chrono::milliseconds(timeOutMs_))
        throw falhar(TPexETQFalha::flTempoEsgotado, MensagemEnvioParado(nome_, timeOutMs_));
      Esperar(passo);
      passo = std::min(passo * 2, std::chrono::milliseconds(20));
    }
  }
#else
  // Without the system's count of acknowledged bytes, what the system took is
  // all there is to count.
  std::size_t EntreguesAgora(std::size_t escritos) { return escritos; }

  void Escrever(TPartesEnvio partes) {
    EscreverComPrazo(io_, socket_, partes, timeOutMs_, nome_, [](std::size_t escritos) { return escritos; });
  }
#endif

  // How long an ending connection waits for the printer to take its end.
  static constexpr std::chrono::milliseconds kEsperaPeloFim{2000};

  std::string host_;
  std::string porta_;
  std::string nome_;
  int timeOutMs_;
  asio::io_context io_;
  tcp::socket socket_;
  asio::steady_timer espera_;
  std::size_t antesDoEnvio_ = 0;
  std::atomic<bool> interrompido_{false};
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaTCP(std::string host, std::string porta, std::string nome, int timeOutMs) {
  return std::make_unique<PortaTCP>(std::move(host), std::move(porta), std::move(nome), timeOutMs);
}

}  // namespace etq::portas
