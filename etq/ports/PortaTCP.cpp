// TCP connection (a network label printer, normally on port 9100).
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <chrono>

#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {

using asio::ip::tcp;

class PortaTCP final : public PexPortBackend {
 public:
  PortaTCP(std::string host, std::string porta, int timeOutMs)
      : fHost(std::move(host)), fPorta(std::move(porta)), fTimeOut(timeOutMs), fResolver(fIo), fSocket(fIo) {}

  // Resolving and connecting run under one deadline, so a printer that is
  // off or refuses cannot hold the window longer than the time-out.
  void Abrir() override {
    std::error_code resultado;
    fResolver.async_resolve(fHost, fPorta, [&](const std::error_code& ec, const tcp::resolver::results_type& destinos) {
      if (ec) {
        resultado = ec;
        return;
      }
      asio::async_connect(fSocket, destinos,
                          [&](const std::error_code& ecConexao, const tcp::endpoint&) { resultado = ecConexao; });
    });
    fIo.run_for(fTimeOut);
    if (!fIo.stopped()) {
      // Time-out: cancel what is pending and let the handlers finish.
      fResolver.cancel();
      std::error_code ignorado;
      fSocket.close(ignorado);
      fIo.run();
      resultado = asio::error::timed_out;
    }
    if (resultado) {
      std::error_code ignorado;
      fSocket.close(ignorado);
      throw EPexETQ(resultado.message());
    }
  }

  void Enviar(const AnsiString& bytes) override {
    std::error_code ec;
    asio::write(fSocket, asio::buffer(bytes), ec);
    if (ec) throw EPexETQ(ec.message());
  }

  void Fechar() override {
    std::error_code ignorado;
    fSocket.shutdown(tcp::socket::shutdown_send, ignorado);
    fSocket.close(ignorado);
  }

 private:
  std::string fHost;
  std::string fPorta;
  std::chrono::milliseconds fTimeOut;
  asio::io_context fIo;
  tcp::resolver fResolver;
  tcp::socket fSocket;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaTCP(std::string host, std::string porta, int timeOutMs) {
  return std::make_unique<PortaTCP>(std::move(host), std::move(porta), timeOutMs);
}

}  // namespace etq::portas
