#pragma once
// Writing to a TCP socket or a serial port whose printer may stop taking
// bytes (out of paper, paused): every write must make progress in time.

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>

#include "etq/PexDevice.h"

namespace etq::portas {

// The message of a send that stopped: the port and the time waited.
std::string MensagemEnvioParado(const std::string& porta, int timeOutMs);

// A socket or device error in Portuguese, after the port's name.
std::string MensagemErroConexao(const std::string& porta, const std::error_code& erro);

// The message of a send stopped by Cancelar.
std::string MensagemEnvioInterrompido(const std::string& porta);

// Writes every byte of the pieces, in order, and returns how many; a write
// that takes nothing for timeOutMs is cancelled and fails with
// MensagemEnvioParado (the caller closes the stream: its bytes are in doubt).
// `entregues(escritos)` tells how many of the bytes written the printer has
// taken, so every failure carries it. A write cancelled on the stream fails
// with MensagemEnvioInterrompido.
template <typename Fluxo, typename Entregues>
std::size_t EscreverComPrazo(asio::io_context& io, Fluxo& fluxo, TPartesEnvio partes, int timeOutMs,
                             const std::string& porta, Entregues entregues) {
  std::size_t enviados = 0;
  auto falhar = [&](TPexETQFalha falha, const std::string& mensagem) {
    EPexETQ e(falha, mensagem);
    e.BytesEntregues(std::min<std::size_t>(enviados, entregues(enviados)));
    return e;
  };
  for (const std::string_view bytes : partes) {
    for (std::size_t feito = 0; feito < bytes.size();) {
      bool pronto = false;
      std::error_code erro;
      std::size_t escritos = 0;
      fluxo.async_write_some(asio::buffer(bytes.data() + feito, bytes.size() - feito),
                             [&](const std::error_code& ec, std::size_t n) {
                               pronto = true;
                               erro = ec;
                               escritos = n;
                             });
      io.restart();
      io.run_for(std::chrono::milliseconds(timeOutMs));
      if (!pronto) {
        std::error_code ignorado;
        fluxo.cancel(ignorado);  // its handler runs below
        io.restart();
        io.run();
        enviados += escritos;
        throw falhar(TPexETQFalha::flTempoEsgotado, MensagemEnvioParado(porta, timeOutMs));
      }
      feito += escritos;
      enviados += escritos;
      if (erro == asio::error::operation_aborted)
        throw falhar(TPexETQFalha::flEnvioFalhou, MensagemEnvioInterrompido(porta));
      // A reset or broken connection, a device gone: the bytes before it may print.
      if (erro) throw falhar(TPexETQFalha::flEnvioFalhou, MensagemErroConexao(porta, erro));
    }
  }
  return enviados;
}

}  // namespace etq::portas
