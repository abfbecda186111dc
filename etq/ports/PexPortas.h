#pragma once
// Back ends of the port component, one source file per kind of port.
// Only etq/PexDevice.cpp and the back ends include this header.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "etq/PexDevice.h"

namespace etq::portas {

// A file or a parallel port. A file (`anexar` true) is truncated when opened
// and appended to by every send; a parallel port is rewritten by every send.
std::unique_ptr<PexPortBackend> CriarPortaArquivo(std::string caminho, bool anexar);

// A serial device with the settings of `config`.
std::unique_ptr<PexPortBackend> CriarPortaSerial(std::string dispositivo, std::string porta,
                                                 const TPexDevice& config);

// A TCP connection to host:port, connected within `timeOutMs`.
std::unique_ptr<PexPortBackend> CriarPortaTCP(std::string host, std::string porta, int timeOutMs);

// A printer queue of the system, already resolved to its exact name;
// every send is one raw job.
std::unique_ptr<PexPortBackend> CriarPortaImpressora(std::string fila);

// The hooks of the device, called with the port name; missing hooks do nothing.
std::unique_ptr<PexPortBackend> CriarPortaHook(const TPexDevice& device);

// The printer the system marks as default; empty when none is marked.
std::string ImpressoraPadrao();

}  // namespace etq::portas
