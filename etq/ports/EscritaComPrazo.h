#pragma once
// Writing to a TCP socket or a serial port whose printer may stop taking
// bytes (out of paper, paused): every write must make progress in time.

#include <asio/buffer.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <string>
#include <system_error>

#include "etq/PexETQTypes.h"

namespace etq::portas {

// The message of a send that stopped: the port, the time waited and how
// many bytes had already gone (those may print).
std::string MensagemEnvioParado(const std::string& porta, int timeOutMs, std::size_t enviados, std::size_t total);

// Writes every byte; a write that takes nothing for timeOutMs closes the
// stream (its bytes are in doubt) and fails with MensagemEnvioParado.
template <typename Fluxo>
void EscreverComPrazo(asio::io_context& io, Fluxo& fluxo, const AnsiString& bytes, int timeOutMs,
                      const std::string& porta) {
  std::size_t enviados = 0;
  while (enviados < bytes.size()) {
    bool pronto = false;
    std::error_code erro;
    std::size_t escritos = 0;
    fluxo.async_write_some(asio::buffer(bytes.data() + enviados, bytes.size() - enviados),
                           [&](const std::error_code& ec, std::size_t n) {
                             pronto = true;
                             erro = ec;
                             escritos = n;
                           });
    io.restart();
    io.run_for(std::chrono::milliseconds(timeOutMs));
    if (!pronto) {
      std::error_code ignorado;
      fluxo.close(ignorado);  // cancels the write; its handler runs below
      io.restart();
      io.run();
      throw EPexETQ(TPexETQFalha::flTempoEsgotado,
                    MensagemEnvioParado(porta, timeOutMs, enviados + escritos, bytes.size()));
    }
    // A reset or broken connection, a device gone: the bytes before it may print.
    if (erro) throw EPexETQ(TPexETQFalha::flEnvioFalhou, erro.message());
    enviados += escritos;
  }
}

}  // namespace etq::portas
