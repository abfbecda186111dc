#pragma once
// A driver for the fuzz targets: its port is a hooked device, so whatever a
// label sends goes nowhere, and nothing on the machine is touched.

#include "etq/PexETQ.h"

namespace etq_fuzz {

inline void PortaEmMemoria(etq::TPexETQ& etq) {
  etq.Porta("USB");
  etq.Device().HookEnviaString = [](const std::string&, const etq::AnsiString& bytes) {
    // Reads every byte, so a bad string is seen by the sanitizers here.
    volatile std::size_t soma = 0;
    for (const char c : bytes) soma = soma + static_cast<unsigned char>(c);
  };
  etq.OnGravarLog([](const std::string&, bool& tratado) { tratado = true; });
}

}  // namespace etq_fuzz
