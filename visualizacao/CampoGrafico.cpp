/*
 * Turns ZPL graphic field data into raster bytes. A ":B64:" or ":Z64:" prefix wins over the format
 * letter: the text is base 64, optionally followed by a CRC of that text, and Z64 bytes are then
 * inflated with zlib. Otherwise B copies the bytes, C inflates them, and A expands hex digits and
 * run-length codes into one nibble per char, row by row. The nibbles are then packed into bytes
 * and cut to `total`.
 */
#include "visualizacao/CampoGrafico.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

#include "visualizacao/Base64.h"

namespace visualizacao {

namespace {

// Pictures larger than any label are refused rather than allocated.
constexpr std::size_t kMaximoBytesImagem = std::size_t{2} << 20;

// zlib data inflated to at most `total` bytes; nothing when it is not zlib.
std::optional<std::string> Inflar(std::string_view bytes, std::size_t total) {
  // zlib returns Z_BUF_ERROR when the output does not fit in `total` bytes. That case is kept as
  // success, so longer pictures are cut.
  std::string r(total, '\0');
  uLongf tamanho = static_cast<uLongf>(total);
  const int erro = uncompress(reinterpret_cast<Bytef*>(r.data()), &tamanho,
                              reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()));
  if (erro != Z_OK && erro != Z_BUF_ERROR) return std::nullopt;
  r.resize(tamanho);
  return r;
}

}  // namespace

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> LerCampoGrafico(std::string_view dados, std::size_t total, int porLinha, char formato,
                                           bool* crcConfere) {
  // Rows of zero or fewer bytes, an empty picture, or one above 2 MiB give nothing.
  if (porLinha <= 0 || total == 0 || total > kMaximoBytesImagem) return std::nullopt;
  std::string_view texto = dados;
  // Leading blanks are skipped only for the prefix test; formats B and C still read the untrimmed
  // data.
  while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\r' || texto.front() == '\n'))
    texto.remove_prefix(1);
  if (texto.size() >= 5 && (texto.substr(0, 5) == ":Z64:" || texto.substr(0, 5) == ":B64:")) {
    const bool zlib = texto[1] == 'Z';
    std::string_view corpo = texto.substr(5);
    // The first colon after the prefix ends the base 64 text. Without one, `crcConfere` is left as
    // it was.
    if (const auto dois = corpo.find(':'); dois != std::string_view::npos) {
      std::string_view crc = corpo.substr(dois + 1);
      while (!crc.empty() && (crc.back() == ' ' || crc.back() == '\r' || crc.back() == '\n')) crc.remove_suffix(1);
      corpo = corpo.substr(0, dois);
      unsigned lido = 0;
      // Only exactly four hex digits such as "1A2B" can match; any other CRC text makes
      // `crcConfere` false. The CRC is taken over the base 64 text, not over the decoded bytes.
      const bool hexadecimal = crc.size() == 4 && std::all_of(crc.begin(), crc.end(), [](char c) {
                                 return std::isxdigit(static_cast<unsigned char>(c));
                               });
      if (hexadecimal) lido = static_cast<unsigned>(std::stoul(std::string(crc), nullptr, 16));
      if (crcConfere) *crcConfere = hexadecimal && lido == Crc16(corpo);
    }
    std::string bytes = LerBase64(corpo);
    if (!zlib) return bytes.substr(0, total);
    return Inflar(bytes, total);
  }
  if (formato == 'B') return std::string(dados.substr(0, total));
  if (formato == 'C') return Inflar(dados, total);
  // Each byte is two hex digits, so rows of 3 bytes hold 6 nibbles.
  const std::size_t nibblesPorLinha = static_cast<std::size_t>(porLinha) * 2;
  std::string nibbles;  // one hex digit's value per char
  std::string anterior;
  std::size_t linha = 0;  // nibbles of the current row so far
  int repete = 0;
  auto fimDaLinha = [&] {
    // This runs only when a row is full, so the last row is whole and is what ":" repeats.
    anterior = nibbles.substr(nibbles.size() - nibblesPorLinha);
    linha = 0;
  };
  for (char c : dados) {
    if (nibbles.size() >= total * 2) break;
    if (c >= 'G' && c <= 'Y') {
      // Counts add up before a digit: "GH" repeats it 1 + 2 = 3 times, and "gG" repeats it 20 + 1
      // = 21 times.
      repete += c - 'G' + 1;
    } else if (c >= 'g' && c <= 'z') {
      repete += (c - 'g' + 1) * 20;
    } else if (c == ',' || c == '!') {
      // A "!" fills the rest of the row with 15, all four bits black; at row start it fills a
      // whole row.
      nibbles.append(nibblesPorLinha - linha, c == ',' ? 0 : 15);
      fimDaLinha();
      repete = 0;
    } else if (c == ':') {
      // Only at row start is the row above copied, or zeros if there is none. Mid-row, ":" just
      // drops a pending count.
      if (linha == 0) nibbles += anterior.empty() ? std::string(nibblesPorLinha, '\0') : anterior;
      if (linha == 0) fimDaLinha();
      repete = 0;
    } else if (const int v = ValorHex(c); v >= 0) {
      // With no count a digit is written once. The clamp keeps a huge count from growing the
      // buffer past the picture, and the loop spreads a run across rows.
      std::size_t n = std::min(static_cast<std::size_t>(std::max(1, repete)), total * 2 + nibblesPorLinha);
      repete = 0;
      while (n > 0) {
        const std::size_t cabe = std::min(n, nibblesPorLinha - linha);
        nibbles.append(cabe, static_cast<char>(v));
        linha += cabe;
        n -= cabe;
        if (linha == nibblesPorLinha) fimDaLinha();
      }
    }
  }
  if (linha) nibbles.append(nibblesPorLinha - linha, '\0');
  std::string r(nibbles.size() / 2, '\0');
  // The first nibble is the high half: 0xA then 0x5 gives 0xA5.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
  if (r.size() > total) r.resize(total);
  return r;
}

}  // namespace visualizacao
