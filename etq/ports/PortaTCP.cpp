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
      : fHost(std::move(host)),
        fPorta(std::move(porta)),
        fNome(std::move(nome)),
        fTimeOutMs(timeOutMs),
        fSocket(fIo),
        fEspera(fIo) {}

  // Looking up and connecting run under one deadline, so a printer that is
  // off, refuses or has a name nobody answers for cannot hold the window
  // longer than the time-out.
  void Abrir() override {
    const auto prazo = Relogio::now() + std::chrono::milliseconds(fTimeOutMs);
    tcp::resolver::results_type destinos;
    std::error_code resultado = Resolver(fHost, fPorta, prazo, destinos);
    if (!resultado) {
      asio::async_connect(fSocket, destinos,
                          [&](const std::error_code& ecConexao, const tcp::endpoint&) { resultado = ecConexao; });
      fIo.run_until(prazo);
      if (!fIo.stopped()) {
        // Time-out: cancel what is pending and let the handler finish.
        std::error_code ignorado;
        fSocket.close(ignorado);
        fIo.run();
        resultado = asio::error::timed_out;
      }
    }
    if (resultado) {
      std::error_code ignorado;
      fSocket.close(ignorado);
      throw EPexETQ(FalhaAoConectar(resultado), MensagemErroConexao(fNome, resultado));
    }
    fAntesDoEnvio = Confirmados();
  }

  // The job is done when the printer has taken every byte, not when the
  // system has: a printer that stops reading would leave the rest in our
  // socket's buffer, reported as printed.
  void Enviar(const AnsiString& bytes) override {
    const std::string_view parte = bytes;
    EnviarPartes({&parte, 1});
  }

  void EnviarPartes(TPartesEnvio partes) override {
    if (fInterrompido) throw EPexETQ(TPexETQFalha::flEnvioFalhou, MensagemEnvioInterrompido(fNome));
    fAntesDoEnvio = Confirmados();
    auto entregues = [this](std::size_t escritos) {
      const std::size_t confirmados = Confirmados();
      return std::min(escritos, confirmados > fAntesDoEnvio ? confirmados - fAntesDoEnvio : 0);
    };
    try {
      EsperarConfirmacao(EscreverComPrazo(fIo, fSocket, partes, fTimeOutMs, fNome, entregues), entregues);
    } catch (const EPexETQ&) {
      Abortar();
      throw;
    }
  }

  void Fechar() override {
    if (!fSocket.is_open()) return;  // already dropped by a failure
    std::error_code ignorado;
    fSocket.shutdown(tcp::socket::shutdown_send, ignorado);
#ifndef ETQ_CONFIRMACAO_PELO_SISTEMA
    EsperarFimDoOutroLado();
#endif
    fSocket.close(ignorado);
  }

  void Interromper() override {
    fInterrompido = true;
    asio::post(fIo, [this] {
      std::error_code ignorado;
      fSocket.cancel(ignorado);
      fEspera.cancel();
    });
  }

 private:
  // A send that failed or was cancelled: the connection is dropped at once,
  // so what is still queued never reaches the printer after the count of
  // what did was taken.
  void Abortar() {
    std::error_code ignorado;
    fSocket.set_option(asio::socket_base::linger(true, 0), ignorado);
    fSocket.close(ignorado);
  }

  // Bytes of this connection the printer has acknowledged.
  std::size_t Confirmados() {
#ifdef ETQ_CONFIRMACAO_PELO_SISTEMA
    return static_cast<std::size_t>(BytesConfirmadosTCP(fSocket.native_handle()).value_or(0));
#else
    return fEnviadosTotal;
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
      fEspera.expires_after(passo);
      fEspera.async_wait([](const std::error_code&){});
      fIo.restart();
      fIo.run();
      passo = std::min(passo * 2, std::chrono::milliseconds(50));
      int erroSocket = 0;
      socklen_t tamanho = sizeof erroSocket;
      ::getsockopt(fSocket.native_handle(), SOL_SOCKET, SO_ERROR, &erroSocket, &tamanho);
      std::optional<EPexETQ> falha;
      if (fInterrompido) {
        falha.emplace(TPexETQFalha::flEnvioFalhou, MensagemEnvioInterrompido(fNome));
      } else if (erroSocket != 0) {
        falha.emplace(TPexETQFalha::flEnvioFalhou,
                      MensagemErroConexao(fNome, std::error_code(erroSocket, asio::error::get_system_category())));
      } else if (const std::size_t agora = entregues(escritos); agora > confirmados) {
        confirmados = agora;
        ultimoProgresso = Relogio::now();
      } else if (Relogio::now() - ultimoProgresso >= std::chrono::milliseconds(fTimeOutMs)) {
        falha.emplace(TPexETQFalha::flTempoEsgotado, MensagemEnvioParado(fNome, fTimeOutMs));
      }
      if (falha) {
        falha->BytesEntregues(entregues(escritos));
        throw *falha;
      }
    }
#else
    fEnviadosTotal += escritos;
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
      fSocket.async_read_some(asio::buffer(descarte), [&](const std::error_code& ec, std::size_t) {
        pronto = true;
        erro = ec;
      });
      fIo.restart();
      fIo.run_until(ultimoProgresso + std::chrono::milliseconds(fTimeOutMs));
      if (!pronto) {
        std::error_code ignorado;
        fSocket.cancel(ignorado);
        fIo.restart();
        fIo.run();
        Abortar();
        throw EPexETQ(TPexETQFalha::flTempoEsgotado, "Tempo esgotado enviando para a porta " + fNome +
                                                         ": a impressora não confirmou o fim do envio em " +
                                                         Duracao(fTimeOutMs) + ".");
      }
      if (erro == asio::error::eof) return;
      if (erro) {
        std::error_code ignorado;
        fSocket.close(ignorado);
        throw EPexETQ(TPexETQFalha::flEnvioFalhou, MensagemErroConexao(fNome, erro));
      }
      ultimoProgresso = Relogio::now();
    }
  }
#endif

  std::string fHost;
  std::string fPorta;
  std::string fNome;
  int fTimeOutMs;
  asio::io_context fIo;
  tcp::socket fSocket;
  asio::steady_timer fEspera;
  std::size_t fAntesDoEnvio = 0;
#ifndef ETQ_CONFIRMACAO_PELO_SISTEMA
  std::size_t fEnviadosTotal = 0;
#endif
  std::atomic<bool> fInterrompido{false};
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaTCP(std::string host, std::string porta, std::string nome, int timeOutMs) {
  return std::make_unique<PortaTCP>(std::move(host), std::move(porta), std::move(nome), timeOutMs);
}

}  // namespace etq::portas
