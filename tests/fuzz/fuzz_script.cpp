// The script reader takes any bytes; the calls it reads run on a driver.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "ferramentas/etq/EtqScript.h"
#include "tests/fuzz/ApoioFuzz.h"

namespace {

// Calls that would reach files or other ports of the machine.
bool TocaForaDoDriver(const std::string& nome) {
  return nome == "Porta" || nome == "ArqLOG" || nome == "CarregarImagem";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<etq::script::Chamada> chamadas;
  try {
    chamadas = etq::script::LerScript(script);
  } catch (const etq::script::ErroSintaxe&) {
    return 0;
  }
  etq::TPexETQ etq;
  etq_fuzz::PortaEmMemoria(etq);
  std::ostringstream saida;
  for (const auto& chamada : chamadas) {
    if (TocaForaDoDriver(chamada.Nome)) continue;
    try {
      chamada.Executar(etq, saida);
    } catch (const etq::EPexETQ&) {
      // A refused call, as the tool reports it; the next ones still run.
    }
  }
  return 0;
}
