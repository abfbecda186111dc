/*
 * Sends a job's bytes to the PPLA, EPL2 or ZPL II reader, which draws on one Quadro; the two
 * Renderizar overloads either stream each printed label to a callback or collect them all.
 */
#include "visualizacao/Renderizador.h"

#include <cstdio>

#include "visualizacao/Leitores.h"

namespace visualizacao {

// Only leading spaces, CR and LF are skipped; any other first byte stops the scan, and the whole
// job is then searched for STX, then "^XA".
Linguagem DetectarLinguagem(std::string_view bytes) {
  for (char c : bytes) {
    if (c == 0x02) return Linguagem::PPLA;
    if (c == '^' || c == '~') return Linguagem::ZPL;
    if (c != '\r' && c != '\n' && c != ' ') break;
  }
  if (bytes.find('\x02') != std::string_view::npos) return Linguagem::PPLA;
  if (bytes.find("^XA") != std::string_view::npos) return Linguagem::ZPL;
  return Linguagem::EPL2;
}

std::string Visivel(std::string_view comando) {
  constexpr std::size_t kMaximo = 60;
  std::string r;
  // At most 60 bytes are shown: STX by name, other control bytes as hex, and an ellipsis when cut.
  for (std::size_t i = 0; i < comando.size() && i < kMaximo; ++i) {
    const auto c = static_cast<unsigned char>(comando[i]);
    if (c == 0x02) {
      r += "<STX>";
    } else if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      r += hex;
    } else {
      r += static_cast<char>(c);
    }
  }
  if (comando.size() > kMaximo) r += "…";
  return r;
}

std::vector<Aviso> Renderizar(std::string_view bytes, const Parametros& parametros,
                              const std::function<void(Etiqueta&&)>& aoImprimir) {
  Quadro quadro(parametros, aoImprimir);
  switch (parametros.Comandos) {
    case Linguagem::PPLA: LerPpla(bytes, quadro); break;
    case Linguagem::EPL2: LerEpl2(bytes, quadro); break;
    case Linguagem::ZPL: LerZpl(bytes, quadro); break;
  }
  return std::move(quadro).Avisos();
}

Resultado Renderizar(std::string_view bytes, const Parametros& parametros) {
  Resultado r;
  r.Avisos = Renderizar(bytes, parametros, [&r](Etiqueta&& e) { r.Etiquetas.push_back(std::move(e)); });
  return r;
}

}  // namespace visualizacao
