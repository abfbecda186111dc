// Image recognisers and the monochrome BMP raster.

#include <gtest/gtest.h>

#include <sstream>

#include "ApoioWriters.h"
#include "etq/PexImage.h"

using namespace etq;
using etq_teste::Bmp;
using etq_teste::EsperarErro;
using etq_teste::Pcx;
using etq_teste::Poe32;

namespace {

struct Raster {
  // Width and height start at -1, so a value the converter never set shows up in a failing check.
  int largura = -1, altura = -1;
  AnsiString bytes;
};

Raster Converter(const std::string& bmp, bool inverter) {
  std::istringstream stream(bmp);
  Raster r;
  // The converter reads the whole bitmap from the stream and fills the width, the height and the
  // row bytes without BMP padding.
  BMPMonoToRasterStr(stream, inverter, r.largura, r.altura, r.bytes);
  return r;
}

// 10 pixels wide, 2 high: rows of 2 data bytes stored in 4.
const std::string kBmp10x2 = Bmp(10, {std::string("\xAB\xC0", 2), std::string("\x12\x40", 2)});

}  // namespace

TEST(Image, PaddedBitmapRowsTopFirst) {
  const Raster r = Converter(kBmp10x2, false);
  // 10 pixels need 2 bytes per row, so the width reads 16. The rows, stored padded to 4 bytes,
  // come back as 2 bytes each, top row first.
  EXPECT_EQ(r.largura, 16);
  EXPECT_EQ(r.altura, 2);
  EXPECT_EQ(r.bytes, std::string("\xAB\xC0\x12\x40", 4));
}

TEST(Image, InvertedRowsZeroTheByteWithUnusedBits) {
  // Inverting zeroes any byte that holds unused bits: AB becomes 54, but C0 becomes 00. At 16
  // pixels no byte has unused bits, so F0 0F 01 80 simply invert to 0F F0 FE 7F.
  EXPECT_EQ(Converter(kBmp10x2, true).bytes, std::string("\x54\x00\xED\x00", 4));
  const std::string bmp16 = Bmp(16, {std::string("\xF0\x0F", 2), std::string("\x01\x80", 2)});
  const Raster r = Converter(bmp16, true);
  EXPECT_EQ(r.largura, 16);
  EXPECT_EQ(r.bytes, std::string("\x0F\xF0\xFE\x7F", 4));
}

TEST(Image, PixelArraySizeZeroMeansTheRestOfTheStream) {
  std::string bmp = kBmp10x2;
  // Offset 34 is the BMP header's image size. Zero there makes the reader take the rest of the
  // stream.
  Poe32(bmp, 34, 0);
  EXPECT_EQ(Converter(bmp, false).bytes, std::string("\xAB\xC0\x12\x40", 4));
}

TEST(Image, RefusedBitmaps) {
  std::string altura0 = kBmp10x2;
  Poe32(altura0, 22, 0);
  std::string deCimaParaBaixo = kBmp10x2;
  // Offset 22 is the height. A negative height marks a top-down bitmap, which is refused here just
  // as zero is.
  Poe32(deCimaParaBaixo, 22, static_cast<std::uint32_t>(-2));
  const struct {
    std::string bmp, mensagem;
  } casos[] = {
      {Bmp(2, {std::string(6, '\0')}, 24), "Imagem não é BMP Monocromática"},
      {"XM" + kBmp10x2.substr(2), "Imagem não é BMP Monocromática"},
      {altura0, "Altura do Bitmap [0] inválida"},
      {deCimaParaBaixo, "Altura do Bitmap [-2] inválida"},
      {kBmp10x2.substr(0, 20), "Stream read error"},
      {kBmp10x2.substr(0, kBmp10x2.size() - 1), "Stream read error"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    EsperarErro([&] { Converter(caso.bmp, false); }, caso.mensagem);
  }
}

TEST(Image, Recognisers) {
  const struct {
    std::string dados;
    bool pcx, pcxMono, bmp, bmpMono;
  } casos[] = {
      {Pcx(), true, true, false, false},
      {Pcx(8), true, false, false, false},
      {Pcx(1, 3), true, false, false, false},
      {kBmp10x2, false, false, true, true},
      {Bmp(2, {std::string(6, '\0')}, 24), false, false, true, false},
  };
  for (const auto& caso : casos) {
    std::istringstream s(caso.dados);
    // Every recogniser must leave the stream where it found it, here at byte 7.
    s.seekg(7);
    EXPECT_EQ(IsPCX(s, false), caso.pcx);
    EXPECT_EQ(IsPCX(s, true), caso.pcxMono);
    EXPECT_EQ(IsBMP(s, false), caso.bmp);
    EXPECT_EQ(IsBMP(s, true), caso.bmpMono);
    EXPECT_EQ(s.tellg(), 7);
  }
  // A first byte of 10 is a PCX, whatever follows.
  std::istringstream umByte(std::string(1, '\x0A'));
  // Without the monochrome check, IsPCX looks only at the first byte.
  EXPECT_TRUE(IsPCX(umByte, false));
  EXPECT_EQ(umByte.tellg(), 0);
}
