#pragma once
// The raster of a ZPL II graphic (^GF, ~DG, ~DY) from the data as sent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace visualizacao {

// `total` bytes, rows of `porLinha`, in the format named: A, ASCII
// hexadecimal with the printer's run lengths (G–Y repeat the next digit 1 to
// 19 times, g–z 20 to 400, "," ends the row with white, "!" with black, ":"
// repeats the row above); B, the bytes themselves; C, compressed binary, read
// as zlib data. In any format ":Z64:" (zlib) or ":B64:" base 64 text, with the
// CRC of the text after the last colon; `crcConfere` is false when that CRC
// is another. Nothing when the data cannot be read.
std::optional<std::string> LerCampoGrafico(std::string_view dados, std::size_t total, int porLinha, char formato,
                                           bool* crcConfere = nullptr);

// The value of a hexadecimal digit, -1 when `c` is none.
int ValorHex(char c);

}  // namespace visualizacao
