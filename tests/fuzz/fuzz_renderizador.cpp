// The renderer takes any bytes in one printer language (ETQ_LINGUAGEM): each
// label is drawn and its barcodes read back, as the preview and the print
// job's self-check do.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  visualizacao::Parametros parametros;
  parametros.Comandos = visualizacao::Linguagem::ETQ_LINGUAGEM;
  visualizacao::ConferenciaBarras conferencia;
  visualizacao::Renderizar(std::string_view(reinterpret_cast<const char*>(data), size), parametros,
                           [&conferencia](visualizacao::Etiqueta&& e) { conferencia.Conferir(e); });
  return 0;
}
