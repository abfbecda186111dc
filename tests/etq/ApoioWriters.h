#pragma once
// Support of the writer tests: refusals with their exact message, files read
// back whole, and small image files made in memory for the uploads.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "etq/PexETQTypes.h"

namespace etq_teste {

inline void EsperarErro(const std::function<void()>& f, const std::string& mensagem) {
  try {
    f();
    ADD_FAILURE() << "nothing raised, expected: " << mensagem;
  } catch (const etq::EPexETQ& e) {
    EXPECT_EQ(e.what(), mensagem);
  }
}

inline std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Poe16(std::string& s, std::size_t pos, std::uint16_t v) {
  s[pos] = static_cast<char>(v & 0xFF);
  s[pos + 1] = static_cast<char>(v >> 8);
}

inline void Poe32(std::string& s, std::size_t pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP with the given rows (top row first, each the bytes that carry its
// pixels); rows are stored bottom-up, padded to four bytes, as Windows does.
inline std::string Bmp(int largura, const std::vector<std::string>& linhas, std::uint16_t bitsPorPixel = 1) {
  const std::size_t bytesLinha = (static_cast<std::size_t>(largura) * bitsPorPixel + 31) / 32 * 4;
  const std::size_t inicioPixels = 14 + 40 + 8;
  std::string s(inicioPixels, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Poe32(s, 2, static_cast<std::uint32_t>(inicioPixels + bytesLinha * linhas.size()));
  Poe32(s, 10, static_cast<std::uint32_t>(inicioPixels));
  Poe32(s, 14, 40);
  Poe32(s, 18, static_cast<std::uint32_t>(largura));
  Poe32(s, 22, static_cast<std::uint32_t>(linhas.size()));
  Poe16(s, 26, 1);
  Poe16(s, 28, bitsPorPixel);
  Poe32(s, 34, static_cast<std::uint32_t>(bytesLinha * linhas.size()));
  Poe32(s, 58, 0x00FFFFFF);  // palette: black, then white
  for (auto it = linhas.rbegin(); it != linhas.rend(); ++it) {
    std::string linha = *it;
    linha.resize(bytesLinha, '\0');
    s += linha;
  }
  return s;
}

// A PCX header followed by some data bytes that a printer takes as they are
// (zero bytes and line breaks included).
inline std::string Pcx(std::uint8_t bitsPorPixel = 1, std::uint8_t planos = 1) {
  std::string s(128, '\0');
  s[0] = 10;
  s[1] = 5;
  s[2] = 1;
  s[3] = static_cast<char>(bitsPorPixel);
  s[65] = static_cast<char>(planos);
  s += std::string("\xC1\xFF\x00\r\n\x1A", 6);
  return s;
}

}  // namespace etq_teste
