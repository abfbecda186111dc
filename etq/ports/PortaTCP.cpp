// TCP connection (a network label printer, normally on port 9100).
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
      : fHost(std::move(host)), fPorta(std::move(porta)), fNome(std::move(nome)), fTimeOutMs(timeOutMs), fSocket(fIo) {}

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
      throw EPexETQ(FalhaAoConectar(resultado), resultado.message());
    }
  }

  void Enviar(const AnsiString& bytes) override { EscreverComPrazo(fIo, fSocket, bytes, fTimeOutMs, fNome); }

  void Fechar() override {
    std::error_code ignorado;
    fSocket.shutdown(tcp::socket::shutdown_send, ignorado);
    fSocket.close(ignorado);
  }

 private:
  std::string fHost;
  std::string fPorta;
  std::string fNome;
  int fTimeOutMs;
  asio::io_context fIo;
  tcp::socket fSocket;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaTCP(std::string host, std::string porta, std::string nome, int timeOutMs) {
  return std::make_unique<PortaTCP>(std::move(host), std::move(porta), std::move(nome), timeOutMs);
}

}  // namespace etq::portas
