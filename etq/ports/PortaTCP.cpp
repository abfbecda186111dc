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
    if (resultado) {
      std::error_code ignorado;
      socket_.close(ignorado);
      throw EPexETQ(FalhaAoConectar(resultado), MensagemErroConexao(nome_, resultado));
    }
    antesDoEnvio_ = Confirmados();
  }

  // The job is done when the printer has taken every byte, not when the
  // system has: a printer that stops reading would leave the rest in our
  // socket's buffer, reported as printed.
  void Enviar(const AnsiString& bytes) override {
    const std::string_view parte = bytes;
    EnviarPartes({&parte, 1});
  }

  void EnviarPartes(TPartesEnvio partes) override {
    if (interrompido_) throw EPexETQ(TPexETQFalha::flEnvioFalhou, MensagemEnvioInterrompido(nome_));
    antesDoEnvio_ = Confirmados();
    auto entregues = [this](std::size_t escritos) {
      const std::size_t confirmados = Confirmados();
      return std::min(escritos, confirmados > antesDoEnvio_ ? confirmados - antesDoEnvio_ : 0);
    };
    try {
      EsperarConfirmacao(EscreverComPrazo(io_, socket_, partes, timeOutMs_, nome_, entregues), entregues);
    } catch (const EPexETQ&) {
      Abortar();
      throw;
    }
  }

  void Fechar() override {
    if (!socket_.is_open()) return;  // already dropped by a failure
    std::error_code ignorado;
    socket_.shutdown(tcp::socket::shutdown_send, ignorado);
#ifndef ETQ_CONFIRMACAO_PELO_SISTEMA
    EsperarFimDoOutroLado();
#endif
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
  // A send that failed or was cancelled: the connection is dropped at once,
  // so what is still queued never reaches the printer after the count of
  // what did was taken.
  void Abortar() {
    std::error_code ignorado;
    socket_.set_option(asio::socket_base::linger(true, 0), ignorado);
    socket_.close(ignorado);
  }

  // Bytes of this connection the printer has acknowledged.
  std::size_t Confirmados() {
#ifdef ETQ_CONFIRMACAO_PELO_SISTEMA
    return static_cast<std::size_t>(BytesConfirmadosTCP(socket_.native_handle()).value_or(0));
#else
    return enviadosTotal_;
#endif
  }

  // Waits, within the time-out without progress, until the printer has
  // acknowledged every byte written; a reset or a stall fails with how many it took.
  template <typename Entregues>
  void EsperarConfirmacao(std::size_t escritos, Entregues entregues) {
#ifdef ETQ_CONFIRMACAO_PELO_SISTEMA
    std::size_t confirmados = entregues(escritos);
    auto ultimoProgresso = Relogio::now();
    auto passo = std::chrono::milliseconds(1);
    while (confirmados < escritos) {
      espera_.expires_after(passo);
      espera_.async_wait([](const std::error_code&){});
      io_.restart();
      io_.run();
      passo = std::min(passo * 2, std::chrono::milliseconds(50));
      int erroSocket = 0;
      socklen_t tamanho = sizeof erroSocket;
      ::getsockopt(socket_.native_handle(), SOL_SOCKET, SO_ERROR, &erroSocket, &tamanho);
      std::optional<EPexETQ> falha;
      if (interrompido_) {
        falha.emplace(TPexETQFalha::flEnvioFalhou, MensagemEnvioInterrompido(nome_));
      } else if (erroSocket != 0) {
        falha.emplace(TPexETQFalha::flEnvioFalhou,
                      MensagemErroConexao(nome_, std::error_code(erroSocket, asio::error::get_system_category())));
      } else if (const std::size_t agora = entregues(escritos); agora > confirmados) {
        confirmados = agora;
        ultimoProgresso = Relogio::now();
      } else if (Relogio::now() - ultimoProgresso >= std::chrono::milliseconds(timeOutMs_)) {
        falha.emplace(TPexETQFalha::flTempoEsgotado, MensagemEnvioParado(nome_, timeOutMs_));
      }
      if (falha) {
        falha->BytesEntregues(entregues(escritos));
        throw *falha;
      }
    }
#else
    enviadosTotal_ += escritos;
    (void)entregues;
#endif
  }

#ifndef ETQ_CONFIRMACAO_PELO_SISTEMA
  // Without the system's count of acknowledged bytes, the job is done when
  // the printer answers the end of the sending with its own, after reading all.
  void EsperarFimDoOutroLado() {
    char descarte[512];
    auto ultimoProgresso = Relogio::now();
    for (;;) {
      bool pronto = false;
      std::error_code erro;
      socket_.async_read_some(asio::buffer(descarte), [&](const std::error_code& ec, std::size_t) {
        pronto = true;
        erro = ec;
      });
      io_.restart();
      io_.run_until(ultimoProgresso + std::chrono::milliseconds(timeOutMs_));
      if (!pronto) {
        std::error_code ignorado;
        socket_.cancel(ignorado);
        io_.restart();
        io_.run();
        Abortar();
        throw EPexETQ(TPexETQFalha::flTempoEsgotado, "Tempo esgotado enviando para a porta " + nome_ +
                                                         ": a impressora não confirmou o fim do envio em " +
                                                         Duracao(timeOutMs_) + ".");
      }
      if (erro == asio::error::eof) return;
      if (erro) {
        std::error_code ignorado;
        socket_.close(ignorado);
        throw EPexETQ(TPexETQFalha::flEnvioFalhou, MensagemErroConexao(nome_, erro));
      }
      ultimoProgresso = Relogio::now();
    }
  }
#endif

  std::string host_;
  std::string porta_;
  std::string nome_;
  int timeOutMs_;
  asio::io_context io_;
  tcp::socket socket_;
  asio::steady_timer espera_;
  std::size_t antesDoEnvio_ = 0;
#ifndef ETQ_CONFIRMACAO_PELO_SISTEMA
  std::size_t enviadosTotal_ = 0;
#endif
  std::atomic<bool> interrompido_{false};
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaTCP(std::string host, std::string porta, std::string nome, int timeOutMs) {
  return std::make_unique<PortaTCP>(std::move(host), std::move(porta), std::move(nome), timeOutMs);
}

}  // namespace etq::portas
