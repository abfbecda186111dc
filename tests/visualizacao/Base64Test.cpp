// Base 64 text of ZPL II graphics and the CRC the printer checks it with.

#include "visualizacao/Base64.h"

#include <gtest/gtest.h>

using namespace visualizacao;

TEST(Base64, ReadsBothAlphabetsAndSkipsWhatIsNotText) {
  const struct {
    std::string texto, bytes;
  } casos[] = {
      {"TWFu", "Man"}, {"TWE=", "Ma"},  // padding: the bits left over are no byte
      {"TQ==", "M"},   {"TW\r\nFu", "Man"}, {"+/8=", "\xFB\xFF"}, {"-_8=", "\xFB\xFF"},  // URL-safe alphabet
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(LerBase64(c.texto), c.bytes) << c.texto;
}

TEST(Base64, Crc16OfTheCcittPolynomial) {
  const struct {
    std::string texto;
    unsigned crc;
  } casos[] = {
      {"123456789", 0x31C3},  // the polynomial's check value
      {"A", 0x58E5},
      {"", 0},
      {"/wD/AA==", 0x98F1},
  };
  for (const auto& c : casos) EXPECT_EQ(Crc16(c.texto), c.crc) << c.texto;
}
