#pragma once
// Recognising PCX and BMP images and turning a monochrome BMP into a plain
// raster for the printers' memory.

#include <istream>

#include "PexETQTypes.h"

namespace etq {

// True when the stream holds a PCX image (with CheckIsMono, a monochrome one).
// The stream position is left where it was.
bool IsPCX(std::istream& S, bool CheckIsMono);
// True when the stream holds a BMP image (with CheckIsMono, a monochrome one).
// The stream position is left where it was.
bool IsBMP(std::istream& S, bool CheckIsMono);

// Rows of packed pixel bits of a monochrome BMP, top row first, without the
// file's row padding. AWidth is the row length in bits (whole bytes).
// Raises EPexImage for a stream that is not a usable monochrome BMP.
void BMPMonoToRasterStr(std::istream& ABMPStream, bool InvertImg, int& AWidth, int& AHeight, AnsiString& ARasterStr);

// The error a stream too short for a read raises.
[[noreturn]] void ErroLeituraStream();

}  // namespace etq
