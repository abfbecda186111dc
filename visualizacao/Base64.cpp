/*
 * Decodes base 64 text into bytes, six bits at a time, and computes a 16-bit CRC over raw text;
 * the two functions share no state.
 */
#include "visualizacao/Base64.h"

namespace visualizacao {

std::string LerBase64(std::string_view texto) {
  std::string r;
  unsigned acumulado = 0;
  int bits = 0;
  for (char c : texto) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    else
      continue;  // padding and line breaks
    // Only the last 24 bits are kept, and pending bits never exceed 12, so no unread bit is lost.
    // For "TQ" (19, 16) this gives 1232 with 12 bits, emitting 1232 >> 4 = 77.
    acumulado = (acumulado << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r += static_cast<char>(acumulado >> bits & 0xFF);
    }
  }
  return r;
}

unsigned Crc16(std::string_view texto) {
  unsigned crc = 0;
  for (const char c : texto) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? (crc << 1 ^ 0x1021) & 0xFFFF : crc << 1 & 0xFFFF;
  }
  return crc;
}

}  // namespace visualizacao
