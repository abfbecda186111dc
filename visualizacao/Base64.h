#pragma once
// Base 64 text as ZPL II graphics carry it (":B64:" and ":Z64:"), and the
// CRC the printer checks that text with.

#include <string>
#include <string_view>

namespace visualizacao {

// The bytes of base 64 text, in the standard or the URL-safe alphabet;
// padding, line breaks and any other character are skipped.
std::string LerBase64(std::string_view texto);

// CRC-16 of the CCITT polynomial (0x1021, from 0).
unsigned Crc16(std::string_view texto);

}  // namespace visualizacao
