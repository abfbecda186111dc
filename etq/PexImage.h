#pragma once
// Recognising PCX and BMP images and turning a monochrome BMP into a plain
// raster for the printers' memory.

#include <cstddef>
#include <istream>
#include <string_view>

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

// The bytes of the image the data begins with, as its header declares them:
// for a BMP the file size of its header, for a PCX the header and the
// run-length data of every row. Bytes after that are not the image's. Raises
// EPexImage when the declared sizes disagree with each other or with the data.
std::size_t TamanhoImagemBMP(std::string_view dados);
std::size_t TamanhoImagemPCX(std::string_view dados);

// The error a stream too short for a read raises.
[[noreturn]] void ErroLeituraStream();

}  // namespace etq
