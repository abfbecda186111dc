#pragma once
// Renders the bytes a label job sends to a PPLA, EPL2 or ZPL II printer into
// one monochrome picture per printed label, at printer dots.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "visualizacao/Imagem.h"

namespace visualizacao {

enum class Linguagem { PPLA, EPL2, ZPL };

// The language of a job by its first commands: STX for PPLA, a caret or tilde
// command for ZPL II, anything else EPL2.
Linguagem DetectarLinguagem(std::string_view bytes);

struct Parametros {
  Linguagem Comandos = Linguagem::PPLA;
  int Dpi = 203;
  // The label stock, in dots; EPL2 (q, Q) and ZPL II (^PW, ^LL) may change it.
  // Resolution and sizes are held to what a printer can hold (Limites.h).
  int Largura = 800;
  int Altura = 200;
  // The labels are handed over as the pieces laid on them (Etiqueta::Pecas),
  // without their pictures: for a check that draws only the parts it reads.
  bool SobDemanda = false;
};

enum class Simbologia {
  EAN13,
  EAN8,
  UPCA,
  UPCE,
  Code128,
  Code128B,  // Code 128 kept in subset B, as ZPL II draws data without invocation codes
  Code39,
  Code93,
  Codabar,
  Interleaved2de5,
  Standard2de5,
  Industrial2de5,
  MSI,
  Plessey,
  Code11,
  Logmars,         // Code 39 with its check character
  ExtensaoUpcEan,  // the two or five digits printed beside an EAN or UPC
  Postnet,
  Planet,
  DataBar,  // GS1 DataBar omnidirectional, truncated and stacked
  DataBarLimitado,
  DataBarExpandido,
  DataBarExpandidoEmpilhado,
  QRCode,
  DataMatrix,
  PDF417,
  MicroPDF417,
  Codablock,
  Aztec,
  MaxiCode
};

// A barcode as drawn: what the command asked for and where it landed (its
// rectangle may reach past the label).
struct CodigoBarras {
  Simbologia Tipo = Simbologia::Code128;
  std::string Dados;  // as sent, Windows-1252
  // The symbol with its human-readable line; EAN and UPC digits left of the
  // bars make it start before the field's origin.
  int X = 0, Y = 0, Largura = 0, Altura = 0;
  int Modulo = 1;  // narrow bar, in dots
  int Graus = 0;   // turned clockwise
};

// A text field as drawn: its rectangle on the label, in dots.
struct TextoImpresso {
  int X = 0, Y = 0;
  std::string Texto;  // as sent
  int Largura = 0, Altura = 0;
};

// A label format as printed: its copies are one picture, handed over once.
struct Etiqueta {
  std::int64_t Numero = 0;               // of its first copy: 1, 2, … counting every copy
  std::int64_t Copias = 1;               // numbered Numero, Numero + 1, …
  std::shared_ptr<const Imagem> Figura;  // none when drawn on demand
  std::shared_ptr<const Desenho> Pecas;  // only when drawn on demand
  std::vector<CodigoBarras> Barras;
  std::vector<TextoImpresso> Textos;
};

// A command the renderer did not draw (unknown, or with values it cannot use),
// with the number the label being built would have.
struct Aviso {
  std::int64_t Etiqueta = 0;
  std::string Mensagem;
};

struct Resultado {
  std::vector<Etiqueta> Etiquetas;
  std::vector<Aviso> Avisos;
};

Resultado Renderizar(std::string_view bytes, const Parametros& parametros);

// The same, handing each printed label over as soon as it is printed, so a
// long job need not be held in memory; returns the warnings.
std::vector<Aviso> Renderizar(std::string_view bytes, const Parametros& parametros,
                              const std::function<void(Etiqueta&&)>& aoImprimir);

}  // namespace visualizacao
