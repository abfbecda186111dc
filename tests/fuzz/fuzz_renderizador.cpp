// The renderer takes any bytes in one printer language (ETQ_LINGUAGEM): each
// label is drawn and checked as the preview does (drawn whole) and as the
// print job's self-check does (kept as its pieces, drawn only around the
// barcodes it reads).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool sobDemanda : {false, true}) {
    visualizacao::Parametros parametros;
    parametros.Comandos = visualizacao::Linguagem::ETQ_LINGUAGEM;
    parametros.SobDemanda = sobDemanda;
    visualizacao::ConferenciaBarras conferencia;
    visualizacao::Renderizar(std::string_view(reinterpret_cast<const char*>(data), size), parametros,
                             [&conferencia](visualizacao::Etiqueta&& e) {
                               conferencia.Conferir(e);
                               visualizacao::ConferirDesenho(e, {});
                             });
  }
  return 0;
}
