/*
 * Reads PCX and BMP headers to recognise either format, unpacks a monochrome BMP into top-down
 * rows of pixel bits, and works out how many leading bytes of a buffer form one image. The stream
 * readers seek to absolute offsets, take little-endian fields and raise ErroLeituraStream on any
 * short read. IsPCX and IsBMP restore the stream position through PosicaoGuardada. The size
 * functions work on bytes already in memory and report inconsistent headers through
 * TamanhosNaoConferem.
 */
#include "PexImage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace etq {

namespace {

// clear() comes first so that a stream left failed by an earlier short read still honours the
// seek.
void LerEm(std::istream& S, std::int64_t offset, char* destino, std::size_t tamanho) {
  if (offset < 0) ErroLeituraStream();
  S.clear();
  S.seekg(offset);
  S.read(destino, static_cast<std::streamsize>(tamanho));
  if (!S || S.gcount() != static_cast<std::streamsize>(tamanho)) ErroLeituraStream();
}

// Little-endian, at most four bytes: the bytes 0x36 0x04 give 0x0436, which is 1078.
std::uint32_t LerUInt(std::istream& S, std::int64_t offset, std::size_t bytes) {
  unsigned char b[4] = {};
  LerEm(S, offset, reinterpret_cast<char*>(b), bytes);
  std::uint32_t v = 0;
  for (std::size_t i = bytes; i > 0; --i) v = (v << 8) | b[i - 1];
  return v;
}

// Restores the caller's position on every way out.
class PosicaoGuardada {
 public:
  explicit PosicaoGuardada(std::istream& s) : s_(s), pos_(s.tellg()) {}
  ~PosicaoGuardada() {
    s_.clear();
    if (pos_ != std::streampos(-1)) s_.seekg(pos_);
  }
  PosicaoGuardada(const PosicaoGuardada&) = delete;
  PosicaoGuardada& operator=(const PosicaoGuardada&) = delete;

 private:
  std::istream& s_;
  std::streampos pos_;
};

// The same little-endian read over memory, without bounds checks; callers first make sure d holds
// the whole header.
std::uint32_t Ler(std::string_view d, std::size_t offset, std::size_t bytes) {
  std::uint32_t v = 0;
  for (std::size_t i = bytes; i > 0; --i) v = (v << 8) | static_cast<unsigned char>(d[offset + i - 1]);
  return v;
}

[[noreturn]] void TamanhosNaoConferem(const std::string& tipo, const std::string& detalhe) {
  throw EPexImage("Imagem " + tipo + " com tamanhos que não conferem: " + detalhe);
}

}  // namespace

// Raises EPexETQ, not EPexImage, so a short stream in BMPMonoToRasterStr arrives as this type.
void ErroLeituraStream() { throw EPexETQ("Stream read error"); }

bool IsPCX(std::istream& S, bool CheckIsMono) {
  PosicaoGuardada guarda(S);
  // An empty stream raises instead of returning false, and so does a stream under 66 bytes when
  // CheckIsMono is set. Bytes 3 and 65 are the fields TamanhoImagemPCX reads as bits per pixel and
  // planes.
  bool resultado = LerUInt(S, 0, 1) == 10;
  if (resultado && CheckIsMono) resultado = LerUInt(S, 3, 1) == 1 && LerUInt(S, 65, 1) == 1;
  return resultado;
}

bool IsBMP(std::istream& S, bool CheckIsMono) {
  PosicaoGuardada guarda(S);
  char assinatura[2];
  LerEm(S, 0, assinatura, 2);
  bool resultado = assinatura[0] == 'B' && assinatura[1] == 'M';
  // Offset 28 is the bit count that TamanhoImagemBMP also reads; it and the field at 26 must both
  // be 1.
  if (resultado && CheckIsMono) resultado = LerUInt(S, 26, 2) == 1 && LerUInt(S, 28, 2) == 1;
  return resultado;
}

void BMPMonoToRasterStr(std::istream& ABMPStream, bool InvertImg, int& AWidth, int& AHeight, AnsiString& ARasterStr) {
  ARasterStr.clear();
  if (!IsBMP(ABMPStream, true)) throw EPexImage("Imagem não é BMP Monocromática");

  const std::int64_t inicioPixels = LerUInt(ABMPStream, 10, 4);
  std::int64_t tamanhoPixels = LerUInt(ABMPStream, 34, 4);
  const std::int64_t largura = LerUInt(ABMPStream, 18, 4);
  // The cast turns a top-down (negative) height into a negative int, which the next check rejects.
  AHeight = static_cast<std::int32_t>(LerUInt(ABMPStream, 22, 4));
  if (AHeight < 1) throw EPexImage("Altura do Bitmap [" + std::to_string(AHeight) + "] inválida");

  // A width of 100 gives 13 bytes per row, AWidth 104, and 4 padding bits in the last byte.
  const std::int64_t bytesPorLinha = (largura + 7) / 8;
  const bool temBitsDePreenchimento = largura % 8 != 0;
  AWidth = static_cast<int>(bytesPorLinha * 8);

  ABMPStream.clear();
  ABMPStream.seekg(0, std::ios::end);
  const std::int64_t tamanhoStream = ABMPStream.tellg();
  if (tamanhoPixels == 0) tamanhoPixels = tamanhoStream - inicioPixels;
  if (inicioPixels + tamanhoPixels > tamanhoStream) ErroLeituraStream();

  // The stride comes from the array size, not the width, so it includes the row padding: 10 rows
  // in 160 bytes give 128 bits, which is 16 bytes per stored row.
  const std::int64_t larguraReal = (tamanhoPixels * 8) / AHeight;
  const std::int64_t bytesPorLarguraReal = (larguraReal + 7) / 8;
  // Stored rows shorter than the pixels of a row mean the pixel array is too
  // short for the header; it would also keep the walk from moving back.
  if (bytesPorLarguraReal < 1 || bytesPorLarguraReal < bytesPorLinha) ErroLeituraStream();

  ARasterStr.reserve(static_cast<std::size_t>(tamanhoPixels));
  AnsiString linha(static_cast<std::size_t>(bytesPorLinha), '\0');
  // Walks back from the array's last byte. Rows are stored bottom first, so the first row read is
  // the top one, and only its first bytesPorLinha bytes are kept. With pixels at 62, the rows
  // start at 206, 190, and so on down to 62.
  std::int64_t ultimaPosicao = inicioPixels + tamanhoPixels - 1;
  while (ultimaPosicao >= inicioPixels) {
    const std::int64_t inicioLinha = ultimaPosicao - bytesPorLarguraReal + 1;
    LerEm(ABMPStream, inicioLinha, linha.data(), linha.size());
    if (InvertImg) {
      for (std::size_t i = 0; i < linha.size(); ++i) {
        const bool ultimo = i + 1 == linha.size();
        // Each byte is complemented, except the last byte of a row that has padding bits, which is
        // written as zero.
        linha[i] = (ultimo && temBitsDePreenchimento) ? '\0' : static_cast<char>(~linha[i]);
      }
    }
    ARasterStr += linha;
    ultimaPosicao = inicioLinha - 1;
  }
}

std::size_t TamanhoImagemBMP(std::string_view d) {
  // A 14-byte file header plus a 40-byte info header; every field read below lies inside them.
  constexpr std::size_t kCabecalhos = 14 + 40;
  if (d.size() < kCabecalhos) TamanhosNaoConferem("BMP", "o arquivo tem só " + std::to_string(d.size()) + " bytes");
  const std::uint64_t declarado = Ler(d, 2, 4), inicioPixels = Ler(d, 10, 4), tamanhoPixels = Ler(d, 34, 4);
  const std::int64_t largura = static_cast<std::int32_t>(Ler(d, 18, 4));
  // The absolute value lets top-down bitmaps pass here, unlike in BMPMonoToRasterStr.
  const std::int64_t altura = std::llabs(static_cast<std::int32_t>(Ler(d, 22, 4)));
  const std::uint64_t bitsPorPixel = Ler(d, 28, 2);
  if (declarado > d.size())
    TamanhosNaoConferem("BMP", "o cabeçalho declara " + std::to_string(declarado) + " bytes e o arquivo tem " +
                                   std::to_string(d.size()));
  if (largura < 1 || altura < 1)
    TamanhosNaoConferem("BMP", std::to_string(largura) + " x " + std::to_string(altura) + " pontos");
  // Each stored row is padded to four bytes.
  const std::uint64_t linhas = (static_cast<std::uint64_t>(largura) * bitsPorPixel + 31) / 32 * 4 * altura;
  const std::uint64_t pixels = tamanhoPixels == 0 ? linhas : tamanhoPixels;
  if (inicioPixels < kCabecalhos || pixels < linhas || inicioPixels + pixels > declarado)
    TamanhosNaoConferem("BMP", "os pontos (" + std::to_string(linhas) + " bytes a partir do byte " +
                                   std::to_string(inicioPixels) + ") não cabem nos " + std::to_string(declarado) +
                                   " bytes declarados");
  // Returns the declared file size, not d.size(), so any bytes after the image are left out.
  return static_cast<std::size_t>(declarado);
}

std::size_t TamanhoImagemPCX(std::string_view d) {
  constexpr std::size_t kCabecalho = 128;
  if (d.size() < kCabecalho) TamanhosNaoConferem("PCX", "o arquivo tem só " + std::to_string(d.size()) + " bytes");
  // Both bounds are inclusive: 0 to 99 is 100 dots.
  const std::int64_t largura = static_cast<std::int64_t>(Ler(d, 8, 2)) - Ler(d, 4, 2) + 1;
  const std::int64_t altura = static_cast<std::int64_t>(Ler(d, 10, 2)) - Ler(d, 6, 2) + 1;
  const std::uint64_t bitsPorPixel = Ler(d, 3, 1), planos = Ler(d, 65, 1), bytesPorLinha = Ler(d, 66, 2);
  // A row of 100 dots at 1 bit needs at least 13 bytes per line.
  if (largura < 1 || altura < 1 || bytesPorLinha * 8 < static_cast<std::uint64_t>(largura) * bitsPorPixel)
    TamanhosNaoConferem("PCX", std::to_string(largura) + " x " + std::to_string(altura) + " pontos em linhas de " +
                                   std::to_string(bytesPorLinha) + " bytes");
  // Run-length data: a byte with the two top bits set repeats the next one.
  const std::uint64_t total = bytesPorLinha * planos * static_cast<std::uint64_t>(altura);
  std::uint64_t feitos = 0;
  std::size_t i = kCabecalho;
  // Counts decoded bytes without storing them. 0xC5 followed by any byte counts 5 and consumes two
  // input bytes. A run byte that is the very last byte of d stops the count.
  while (feitos < total && i < d.size()) {
    const auto b = static_cast<unsigned char>(d[i++]);
    if ((b & 0xC0) != 0xC0) {
      ++feitos;
    } else if (i < d.size()) {
      ++i;
      feitos += b & 0x3F;
    } else {
      break;
    }
  }
  if (feitos < total)
    TamanhosNaoConferem(
        "PCX", "o arquivo acaba com " + std::to_string(feitos) + " dos " + std::to_string(total) + " bytes do desenho");
  if (feitos > total)
    TamanhosNaoConferem("PCX", "a última repetição passa do fim do desenho de " + std::to_string(total) + " bytes");
  // The offset just past the byte that completed the picture; it is never below 128.
  return i;
}

}  // namespace etq
