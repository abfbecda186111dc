#pragma once
// The barcode self-check: every barcode of a rendered label is read back from
// the picture, at the printer's resolution, with ZXing-cpp.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "visualizacao/Renderizador.h"

namespace visualizacao {

// Something that will not print as sent: a barcode that does not read, reads
// other data, or runs past the label's edge, or a command the renderer could
// not draw.
struct Achado {
  std::int64_t Etiqueta = 0;
  std::string Produto;  // a text printed beside the barcode, when there is one
  std::string Mensagem;
  int Barras = -1;  // the barcode it is about, by its place in the label's Barras
  int X = -1;       // where on the printed label, in dots, telling which label of a row; -1 for none
};

// The label stock as the layout check sees it: labels across the liner, and
// the resolution the minimum sizes are measured in.
struct Estoque {
  int Colunas = 1;
  int Dpi = 203;
};

// Text lower than this is not read at arm's length.
constexpr double kAlturaMinimaTextoMm = 1.5;
// The narrowest bar the printers draw for a scanner to read: EAN and UPC ask
// for 0.25 mm, the other symbologies for 0.19 mm.
double ModuloMinimoMm(Simbologia tipo);

// "etiqueta 3 (ARROZ TIPO 1 5KG): ..."
std::string Descrever(const Achado& achado);

struct Leitura {
  std::string Texto;
  int X = 0, Y = 0;  // top-left corner of the symbol as read, in label dots
};

// Reads the barcode from the picture around where it was drawn, at printer
// dots, only its symbology, turned back upright when it was drawn turned;
// nothing when it does not read, or when ZXing has no reader for its
// symbology.
std::optional<Leitura> LerBarras(const Imagem& imagem, const CodigoBarras& barras);
// The same from a label kept as its pieces: only the part read is drawn.
std::optional<Leitura> LerBarras(const Desenho& desenho, const CodigoBarras& barras);

// Whether ZXing-cpp can read this symbology at all (MSI, Code 11 and
// Standard 2 of 5 it cannot).
bool TemLeitor(Simbologia tipo);

// The self-check of a job, one printed label after the other: each distinct
// barcode (symbology, data, module, size and turn) is read back the first
// time it is printed, and what it read stands for every later one, so a job
// of thousands of labels of a few products reads a few barcodes.
class ConferenciaBarras {
 public:
  // The findings of one printed label's barcodes.
  std::vector<Achado> Conferir(const Etiqueta& etiqueta);

 private:
  using Chave = std::tuple<Simbologia, std::string, int, int, int, int>;
  // Barcodes read, each once while remembered; at most this many are.
  static constexpr std::size_t kLidosLembrados = 4096;
  std::map<Chave, std::optional<std::string>> lidos_;
};

// The findings of one printed label's barcodes, each read.
std::vector<Achado> ConferirBarras(const Etiqueta& etiqueta);

// The layout findings of one printed label: text over text or over a
// barcode, a field past the label's edge or across into the neighbouring
// label, text lower than the minimum, a barcode module narrower than the minimum.
std::vector<Achado> ConferirDesenho(const Etiqueta& etiqueta, const Estoque& estoque);

// The findings of a whole job: the warnings of the rendering, then each label
// format's barcodes and layout (copies are checked once).
std::vector<Achado> Conferir(const Resultado& resultado, const Estoque& estoque = {});

}  // namespace visualizacao
