#pragma once
// Back ends of the port component, one source file per kind of port.
// Only etq/PexDevice.cpp and the back ends include this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "etq/PexDevice.h"

namespace etq::portas {

// A file or a parallel port. A file (`anexar` true) is truncated when opened
// and appended to by every send; a parallel port is rewritten by every send.
std::unique_ptr<PexPortBackend> CriarPortaArquivo(std::string caminho, bool anexar);

// A serial device with the settings of `config`.
std::unique_ptr<PexPortBackend> CriarPortaSerial(std::string dispositivo, std::string porta, const TPexDevice& config);

// A TCP connection to host:port (`nome` is the port name, for messages),
// looked up and connected within `timeOutMs`; a send that makes no progress
// for `timeOutMs` fails.
std::unique_ptr<PexPortBackend> CriarPortaTCP(std::string host, std::string porta, std::string nome, int timeOutMs);

#ifdef __linux__
// What the system knows of a connected TCP socket's sending.
struct EstadoEnvioTCP {
  std::uint64_t confirmados = 0;        // bytes the peer acknowledged (our end of sending is one)
  std::optional<std::uint64_t> janela;  // what the peer offered to take beyond them
  bool fimConfirmado = false;           // the peer acknowledged the end of our sending
};
// Nothing when the system does not say.
std::optional<EstadoEnvioTCP> LerEstadoEnvioTCP(int socket);
#endif

// A printer queue of the system, already resolved to its exact name;
// every send is one raw job, and a server that does not answer within
// `timeOutMs` fails it.
std::unique_ptr<PexPortBackend> CriarPortaImpressora(std::string fila, int timeOutMs);

// The hooks of the device, called with the port name; missing hooks do nothing.
std::unique_ptr<PexPortBackend> CriarPortaHook(const TPexDevice& device);

// The installed printers in the order the system lists them, and the one it
// marks as default (empty when none is). No printer server at all means no
// printers; a server that does not answer within `timeOutMs` is an error.
struct Impressoras {
  std::vector<std::string> nomes;
  std::string padrao;
};
Impressoras ListarImpressoras(int timeOutMs);

// A time-out for messages: "3 s", or "300 ms" when not whole seconds.
std::string Duracao(int ms);

}  // namespace etq::portas
