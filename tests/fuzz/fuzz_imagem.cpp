// Image files of any content: recognised, converted, and uploaded by each writer.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "etq/PexImage.h"
#include "tests/fuzz/ApoioFuzz.h"

namespace {

constexpr etq::TPexETQModelo kModelos[] = {etq::TPexETQModelo::etqPpla, etq::TPexETQModelo::etqZPLII,
                                           etq::TPexETQModelo::etqEpl2};
constexpr const char* kTipos[] = {".BMP", ".PCX", ".GRF", ".bmp", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the writer, the type and the flip; the rest is the file.
  const std::uint8_t escolha = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  try {
    std::istringstream s(bytes, std::ios::binary);
    const bool pcx = etq::IsPCX(s, true);
    const bool bmp = etq::IsBMP(s, true);
    if (bmp && !pcx) {
      int largura = 0, altura = 0;
      etq::AnsiString raster;
      etq::BMPMonoToRasterStr(s, escolha & 1, largura, altura, raster);
    }
  } catch (const etq::EPexETQ&) {
  }

  etq::TPexETQ etq;
  etq.Modelo(kModelos[escolha % 3]);
  etq_fuzz::PortaEmMemoria(etq);
  try {
    etq.Ativar();
    std::istringstream s(bytes, std::ios::binary);
    etq.CarregarImagem(s, "LOGO", (escolha & 0x80) != 0, kTipos[(escolha / 3) % 5]);
  } catch (const etq::EPexETQ&) {
  }
  return 0;
}
