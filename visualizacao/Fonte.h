#pragma once
// Printer text drawn with real glyphs. A printer's bitmap font is drawn from
// X11's misc-fixed font nearest its matrix (a bold monospaced outline face
// for matrices larger than those), scaled into the font's glyph box, so the
// text takes the room it takes on paper; a scalable font is drawn
// through FreeType from a condensed outline font at the height asked. The
// bytes are read in the code page the printer was told to use.
//
// The glyph source of each reader: a Celula for a bitmap font (from the
// reader's table of the printer's fonts), or a height and width in dots for a
// scalable one.

#include <string>
#include <string_view>

#include "visualizacao/Imagem.h"

namespace visualizacao {

// The code pages the printers' fonts can be switched to, as far as the
// renderer reads them.
enum class PaginaCodigo {
  Cp437,        // the printers' power-up page (PPLA, EPL2)
  Cp850,        // ZPL II's page without ^CI
  Windows1252,  // what the driver sends: ZPL ^CI27, EPL2 I8,A, PPLA ySW1
  Utf8,         // ZPL ^CI28: a character takes one to four bytes
};

// The character a byte stands for; 0 for a byte the page leaves empty (and
// for any byte past ASCII in UTF-8, which Caracteres reads).
char32_t ParaUnicode(unsigned char byte, PaginaCodigo pagina);
// The characters of a text in the page; 0 for what the page cannot read.
std::u32string Caracteres(std::string_view texto, PaginaCodigo pagina);

// A printer font's character cell at the printer's resolution, in dots.
struct Celula {
  int Avanco = 0;  // from one character to the next, the gap included
  int Altura = 0;  // cell height
  int GlifoLargura = 0;
  int GlifoAltura = 0;
  // Where the font's baseline lies, in rows from the cell's top (0: where
  // the face puts it). When given, capitals stand from the glyph box's top
  // to it and fill the box across, as in a printer's font matrix, and a
  // magnified character is the matrix's dots made larger.
  int LinhaBase = 0;
  bool SoMaiusculas = false;  // a capitals-only font draws small letters as capitals
};

// Cell sizes are tabled at 203 dpi; other resolutions scale them.
Celula Escalar(const Celula& c203, int dpi);

// A bitmap font's text upright, cells multiplied by the magnifications.
Imagem DesenharTexto(std::string_view texto, const Celula& celula, int multH, int multV,
                     PaginaCodigo pagina = PaginaCodigo::Windows1252);

// Which outline: ZPL II's font 0 is a bold condensed face, PPLA's font 9 a plain one.
enum class Contorno { Condensada, CondensadaNegrito };

// A scalable font's text upright: `altura` dots from the top of the cell to
// the bottom of its descenders, characters `largura` dots wide per `altura`
// (0: the face's own proportions). The picture has MargemAcima rows over the
// cell, where accents on capitals reach.
Imagem DesenharTextoContorno(std::string_view texto, int altura, int largura, Contorno face,
                             PaginaCodigo pagina = PaginaCodigo::Windows1252);
int MargemAcima(int altura, Contorno face);
// The baseline's row in the cell (MargemAcima not counted).
int LinhaBase(int altura, Contorno face);

}  // namespace visualizacao
