#include "PexImage.h"

#include <cstdint>

namespace etq {

namespace {

void LerEm(std::istream& S, std::int64_t offset, char* destino, std::size_t tamanho) {
  if (offset < 0) ErroLeituraStream();
  S.clear();
  S.seekg(offset);
  S.read(destino, static_cast<std::streamsize>(tamanho));
  if (!S || S.gcount() != static_cast<std::streamsize>(tamanho)) ErroLeituraStream();
}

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
  explicit PosicaoGuardada(std::istream& s) : fS(s), fPos(s.tellg()) {}
  ~PosicaoGuardada() {
    fS.clear();
    if (fPos != std::streampos(-1)) fS.seekg(fPos);
  }
  PosicaoGuardada(const PosicaoGuardada&) = delete;
  PosicaoGuardada& operator=(const PosicaoGuardada&) = delete;

 private:
  std::istream& fS;
  std::streampos fPos;
};

}  // namespace

void ErroLeituraStream() { throw EPexETQ("Stream read error"); }

bool IsPCX(std::istream& S, bool CheckIsMono) {
  PosicaoGuardada guarda(S);
  bool resultado = LerUInt(S, 0, 1) == 10;
  if (resultado && CheckIsMono) resultado = LerUInt(S, 3, 1) == 1 && LerUInt(S, 65, 1) == 1;
  return resultado;
}

bool IsBMP(std::istream& S, bool CheckIsMono) {
  PosicaoGuardada guarda(S);
  char assinatura[2];
  LerEm(S, 0, assinatura, 2);
  bool resultado = assinatura[0] == 'B' && assinatura[1] == 'M';
  if (resultado && CheckIsMono) resultado = LerUInt(S, 26, 2) == 1 && LerUInt(S, 28, 2) == 1;
  return resultado;
}

void BMPMonoToRasterStr(std::istream& ABMPStream, bool InvertImg, int& AWidth, int& AHeight, AnsiString& ARasterStr) {
  ARasterStr.clear();
  if (!IsBMP(ABMPStream, true)) throw EPexImage("Imagem não é BMP Monocromática");

  const std::int64_t inicioPixels = LerUInt(ABMPStream, 10, 4);
  std::int64_t tamanhoPixels = LerUInt(ABMPStream, 34, 4);
  const std::int64_t largura = LerUInt(ABMPStream, 18, 4);
  AHeight = static_cast<std::int32_t>(LerUInt(ABMPStream, 22, 4));
  if (AHeight < 1) throw EPexImage("Altura do Bitmap [" + std::to_string(AHeight) + "] inválida");

  const std::int64_t bytesPorLinha = (largura + 7) / 8;
  const bool temBitsDePreenchimento = largura % 8 != 0;
  AWidth = static_cast<int>(bytesPorLinha * 8);

  ABMPStream.clear();
  ABMPStream.seekg(0, std::ios::end);
  const std::int64_t tamanhoStream = ABMPStream.tellg();
  if (tamanhoPixels == 0) tamanhoPixels = tamanhoStream - inicioPixels;
  if (inicioPixels + tamanhoPixels > tamanhoStream) ErroLeituraStream();

  const std::int64_t larguraReal = (tamanhoPixels * 8) / AHeight;
  const std::int64_t bytesPorLarguraReal = (larguraReal + 7) / 8;
  // Stored rows shorter than the pixels of a row mean the pixel array is too
  // short for the header; it would also keep the walk from moving back.
  if (bytesPorLarguraReal < 1 || bytesPorLarguraReal < bytesPorLinha) ErroLeituraStream();

  ARasterStr.reserve(static_cast<std::size_t>(tamanhoPixels));
  AnsiString linha(static_cast<std::size_t>(bytesPorLinha), '\0');
  std::int64_t ultimaPosicao = inicioPixels + tamanhoPixels - 1;
  while (ultimaPosicao >= inicioPixels) {
    const std::int64_t inicioLinha = ultimaPosicao - bytesPorLarguraReal + 1;
    LerEm(ABMPStream, inicioLinha, linha.data(), linha.size());
    if (InvertImg) {
      for (std::size_t i = 0; i < linha.size(); ++i) {
        const bool ultimo = i + 1 == linha.size();
        linha[i] = (ultimo && temBitsDePreenchimento) ? '\0' : static_cast<char>(~linha[i]);
      }
    }
    ARasterStr += linha;
    ultimaPosicao = inicioLinha - 1;
  }
}

}  // namespace etq
