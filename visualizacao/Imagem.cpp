#include "visualizacao/Imagem.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace visualizacao {

Imagem::Imagem(int largura, int altura)
    : Largura(std::max(0, largura)),
      Altura(std::max(0, altura)),
      Pontos(static_cast<std::size_t>(Largura) * Altura, 0) {}

Imagem Girar(const Imagem& o, int graus) {
  graus = ((graus % 360) + 360) % 360;
  if (graus == 0) return o;
  const bool deitado = graus == 90 || graus == 270;
  Imagem r(deitado ? o.Altura : o.Largura, deitado ? o.Largura : o.Altura);
  for (int y = 0; y < o.Altura; ++y)
    for (int x = 0; x < o.Largura; ++x) {
      if (!o.Preto(x, y)) continue;
      switch (graus) {
        case 90: r.Ponto(o.Altura - 1 - y, x) = 1; break;
        case 180: r.Ponto(o.Largura - 1 - x, o.Altura - 1 - y) = 1; break;
        default: r.Ponto(y, o.Largura - 1 - x) = 1; break;
      }
    }
  return r;
}

Imagem Ampliar(const Imagem& o, int mh, int mv) {
  mh = std::max(1, mh);
  mv = std::max(1, mv);
  if (mh == 1 && mv == 1) return o;
  if (o.Pontos.empty()) return {};
  Imagem r(o.Largura * mh, o.Altura * mv);
  for (int y = 0; y < r.Altura; ++y)
    for (int x = 0; x < r.Largura; ++x) r.Ponto(x, y) = o.Preto(x / mh, y / mv);
  return r;
}

namespace {

// The part of the rectangle (x, y, largura, altura) that lies on the picture,
// as [x0, x1) by [y0, y1); sizes may reach past any int.
struct Recorte {
  int x0, y0, x1, y1;
  Recorte(const Imagem& tela, int x, int y, std::int64_t largura, std::int64_t altura)
      : x0(std::max(0, x)),
        y0(std::max(0, y)),
        x1(static_cast<int>(std::clamp<std::int64_t>(x + largura, 0, tela.Largura))),
        y1(static_cast<int>(std::clamp<std::int64_t>(y + altura, 0, tela.Altura))) {}
};

}  // namespace

namespace {

// One dot rule over a whole stretch of a row, eight dots (bytes of 0 or 1)
// at a time: the rules are bitwise, so a word of dots follows them as one.
template <class Regra>
void ColocarCom(Imagem& tela, const Imagem& bloco, int x, int y, Regra regra) {
  const auto [x0, y0, x1, y1] = Recorte(tela, x, y, bloco.Largura, bloco.Altura);
  if (x0 >= x1) return;  // an empty text has height but no dots
  const int n = x1 - x0;
  for (int ty = y0; ty < y1; ++ty) {
    const std::uint8_t* de = bloco.Pontos.data() + static_cast<std::size_t>(ty - y) * bloco.Largura + (x0 - x);
    std::uint8_t* para = tela.Pontos.data() + static_cast<std::size_t>(ty) * tela.Largura + x0;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t t, b;
      std::memcpy(&t, para + k, 8);
      std::memcpy(&b, de + k, 8);
      t = regra(t, b);
      std::memcpy(para + k, &t, 8);
    }
    for (; k < n; ++k) para[k] = static_cast<std::uint8_t>(regra(std::uint64_t{para[k]}, std::uint64_t{de[k]}));
  }
}

}  // namespace

void Colocar(Imagem& tela, const Imagem& bloco, int x, int y, Modo modo) {
  using P = std::uint64_t;
  constexpr P kUns = 0x0101010101010101;  // a 1 in every dot
  switch (modo) {
    case Modo::Sobrepor: ColocarCom(tela, bloco, x, y, [](P t, P b) { return t | b; }); break;
    case Modo::Inverter: ColocarCom(tela, bloco, x, y, [](P t, P b) { return t ^ b; }); break;
    case Modo::Negativo: ColocarCom(tela, bloco, x, y, [](P t, P b) { return (t ^ b ^ kUns) & kUns; }); break;
    case Modo::Apagar: ColocarCom(tela, bloco, x, y, [](P t, P b) { return t & ~b & kUns; }); break;
  }
}

void Retangulo(Imagem& tela, int x, int y, int largura, int altura, Modo modo) {
  const auto [x0, y0, x1, y1] = Recorte(tela, x, y, largura, altura);
  if (x0 >= x1) return;
  for (int ty = y0; ty < y1; ++ty) {
    std::uint8_t* linha = tela.Pontos.data() + static_cast<std::size_t>(ty) * tela.Largura;
    if (modo == Modo::Inverter)
      for (int tx = x0; tx < x1; ++tx) linha[tx] ^= 1;
    else
      std::fill(linha + x0, linha + x1, modo == Modo::Apagar ? std::uint8_t{0} : std::uint8_t{1});
  }
}

Imagem Desenho::Parte(int x, int y, int largura, int altura) const {
  Imagem r(largura, altura);
  // Each piece cut first at the label's edges, then laid where the part has it.
  const Recorte etiqueta(r, -x, -y, Largura, Altura);
  if (etiqueta.x0 >= etiqueta.x1 || etiqueta.y0 >= etiqueta.y1) return r;
  const bool inteira = etiqueta.x0 == 0 && etiqueta.y0 == 0 && etiqueta.x1 == r.Largura && etiqueta.y1 == r.Altura;
  Imagem corte;
  for (const Peca& p : Pecas) {
    const int px = p.X - x, py = p.Y - y;
    const auto [x0, y0, x1, y1] = Recorte(r, px, py, p.Largura, p.Altura);
    const int cx0 = std::max(x0, etiqueta.x0), cy0 = std::max(y0, etiqueta.y0);
    const int cx1 = std::min(x1, etiqueta.x1), cy1 = std::min(y1, etiqueta.y1);
    if (cx0 >= cx1 || cy0 >= cy1) continue;
    if (!p.Bloco) {
      Retangulo(r, cx0, cy0, cx1 - cx0, cy1 - cy0, p.Jeito);
    } else if (inteira || (cx0 == x0 && cy0 == y0 && cx1 == x1 && cy1 == y1)) {
      Colocar(r, *p.Bloco, px, py, p.Jeito);
    } else {
      // Only the piece's dots on the label.
      corte = Imagem(cx1 - cx0, cy1 - cy0);
      for (int ty = cy0; ty < cy1; ++ty) {
        const std::uint8_t* de = p.Bloco->Pontos.data() + static_cast<std::size_t>(ty - py) * p.Bloco->Largura;
        std::copy(de + (cx0 - px), de + (cx1 - px),
                  corte.Pontos.data() + static_cast<std::size_t>(ty - cy0) * corte.Largura);
      }
      Colocar(r, corte, cx0, cy0, p.Jeito);
    }
  }
  return r;
}

namespace {

// Kept apart so that libpng's jump back on error finds no object that needs
// its destructor; false when libpng failed.
static_assert(std::endian::native == std::endian::little, "the dots are gathered as a little-endian word");

bool EscreverPng(png_structp png, png_infop info, FILE* arquivo, const Imagem& imagem, png_bytep linha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, arquivo);
  png_set_IHDR(png, info, imagem.Largura, imagem.Altura, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A label is long runs of white and black: zlib's fastest level packs it
  // a little larger than its default, several times faster; filters gain
  // nothing on one bit a dot.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  const int inteiros = imagem.Largura / 8;
  for (int y = 0; y < imagem.Altura; ++y) {
    const std::uint8_t* d = imagem.Pontos.data() + static_cast<std::size_t>(y) * imagem.Largura;
    // Eight dots a byte, the first the highest bit; in the PNG 1 is white.
    // Dots are 0 or 1: one multiplication gathers eight of them.
    for (int b = 0; b < inteiros; ++b, d += 8) {
      std::uint64_t oito;
      std::memcpy(&oito, d, sizeof oito);
      linha[b] = static_cast<png_byte>(~((oito * 0x8040201008040201ULL) >> 56));
    }
    if (const int resto = imagem.Largura % 8) {
      int v = 0;
      for (int i = 0; i < resto; ++i) v |= (d[i] != 0) << (7 - i);
      linha[inteiros] = static_cast<png_byte>(~v);
    }
    png_write_row(png, linha);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void GravarPng(const Imagem& imagem, const std::string& caminho) {
  std::unique_ptr<FILE, int (*)(FILE*)> arquivo(std::fopen(caminho.c_str(), "wb"), &std::fclose);
  if (!arquivo) throw std::runtime_error("não foi possível criar " + caminho);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("sem memória para gravar " + caminho);
  }
  std::vector<png_byte> linha((static_cast<std::size_t>(imagem.Largura) + 7) / 8 + 1);
  const bool gravou = EscreverPng(png, info, arquivo.get(), imagem, linha.data());
  png_destroy_write_struct(&png, &info);
  if (!gravou || std::fflush(arquivo.get()) != 0) throw std::runtime_error("erro ao gravar " + caminho);
}

}  // namespace visualizacao
