#pragma once
// A driver whose port is a hooked device: what it sends is kept in memory,
// and a send can be made to fail.

#include <stdexcept>
#include <string>
#include <vector>

#include "etq/PexETQ.h"

namespace etq_teste {

struct DriverCapturado {
  // Declared before the driver, so they outlive it: its destructor still
  // logs and may still send.
  std::vector<etq::AnsiString> envios;
  bool falharEnvio = false;
  std::vector<std::string> log;
  etq::TPexETQ etq;

  explicit DriverCapturado(etq::TPexETQModelo modelo = etq::TPexETQModelo::etqPpla) {
    etq.Modelo(modelo);
    etq.Porta("USB");
    etq.Device().HookEnviaString = [this](const std::string&, const etq::AnsiString& bytes) {
      if (falharEnvio) throw etq::EPexETQ(etq::TPexETQFalha::flEnvioFalhou, "envio recusado");
      envios.push_back(bytes);
    };
  }

  void GuardarLog() {
    etq.OnGravarLog([this](const std::string& linha, bool&) { log.push_back(linha); });
  }
};

}  // namespace etq_teste
