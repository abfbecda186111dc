#include "visualizacao/Fonte.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <tuple>

namespace visualizacao {

namespace {

// Windows-1252's bytes 0x80 to 0x9F; 0 where the page has nothing.
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The upper halves of code pages 850 and 437 (bytes 0x80 to 0xFF).
constexpr char16_t kCp850[128] = {
    0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,  0xEF, 0xEE,   0xEC,   0xC4,
    0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,   0xFB,   0xF9,   0xFF,   0xD6,  0xDC, 0xF8,   0xA3,   0xD8,
    0xD7,   0x192,  0xE1,   0xED,   0xF3,   0xFA,   0xF1,   0xD1,   0xAA,   0xBA,   0xBF,  0xAE, 0xAC,   0xBD,   0xBC,
    0xA1,   0xAB,   0xBB,   0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0xC1,   0xC2,   0xC0,  0xA9, 0x2563, 0x2551, 0x2557,
    0x255D, 0xA2,   0xA5,   0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0xE3,  0xC3, 0x255A, 0x2554, 0x2569,
    0x2566, 0x2560, 0x2550, 0x256C, 0xA4,   0xF0,   0xD0,   0xCA,   0xCB,   0xC8,   0x131, 0xCD, 0xCE,   0xCF,   0x2518,
    0x250C, 0x2588, 0x2584, 0xA6,   0xCC,   0x2580, 0xD3,   0xDF,   0xD4,   0xD2,   0xF5,  0xD5, 0xB5,   0xFE,   0xDE,
    0xDA,   0xDB,   0xD9,   0xFD,   0xDD,   0xAF,   0xB4,   0xAD,   0xB1,   0x2017, 0xBE,  0xB6, 0xA7,   0xF7,   0xB8,
    0xB0,   0xA8,   0xB7,   0xB9,   0xB3,   0xB2,   0x25A0, 0xA0};
constexpr char16_t kCp437[128] = {
    0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,   0xEF,   0xEE,
    0xEC,   0xC4,   0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,   0xFB,   0xF9,   0xFF,   0xD6,
    0xDC,   0xA2,   0xA3,   0xA5,   0x20A7, 0x192,  0xE1,   0xED,   0xF3,   0xFA,   0xF1,   0xD1,   0xAA,
    0xBA,   0xBF,   0x2310, 0xAC,   0xBD,   0xBC,   0xA1,   0xAB,   0xBB,   0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x3B1,  0xDF,   0x393,  0x3C0,  0x3A3,  0x3C3,  0xB5,   0x3C4,
    0x3A6,  0x398,  0x3A9,  0x3B4,  0x221E, 0x3C6,  0x3B5,  0x2229, 0x2261, 0xB1,   0x2265, 0x2264, 0x2320,
    0x2321, 0xF7,   0x2248, 0xB0,   0x2219, 0xB7,   0x221A, 0x207F, 0xB2,   0x25A0, 0xA0};

// X11's misc-fixed faces (Unicode encoding), by cell width and height.
struct FaceFixa {
  int largura, altura;
  const char* arquivo;
};
constexpr FaceFixa kFixas[] = {
    {5, 7, "5x7.pcf.gz"},   {5, 8, "5x8.pcf.gz"},     {6, 9, "6x9.pcf.gz"},     {6, 10, "6x10.pcf.gz"},
    {6, 12, "6x12.pcf.gz"}, {6, 13, "6x13.pcf.gz"},   {7, 14, "7x14.pcf.gz"},   {9, 15, "9x15.pcf.gz"},
    {9, 18, "9x18.pcf.gz"}, {10, 20, "10x20.pcf.gz"}, {12, 24, "12x24.pcf.gz"},
};

// The face whose cell is nearest the printer's glyph box.
const FaceFixa& FixaMaisProxima(int largura, int altura) {
  const FaceFixa* melhor = &kFixas[0];
  int distancia = 1 << 30;
  for (const auto& f : kFixas) {
    const int d = std::abs(f.altura - altura) * 2 + std::abs(f.largura - largura);
    if (d < distancia) {
      distancia = d;
      melhor = &f;
    }
  }
  return *melhor;
}

std::string CaminhoFixa(const FaceFixa& f) { return std::string(ETQ_FONTES_FIXAS) + "/" + f.arquivo; }

// One glyph as FreeType drew it, 1 black, with where it stands from the pen.
struct Glifo {
  Imagem Figura;
  int Esquerda = 0;  // from the pen to the glyph's left edge
  int Topo = 0;      // from the baseline up to the glyph's top
  int Avanco = 0;
};

// A face at one size as a printer font's glyphs are fitted from it: how high
// its capitals rise over the baseline, how far its descenders drop under it,
// and the columns its widest glyphs take from the pen.
struct Origem {
  FT_Face Face = nullptr;
  int LarguraEm = 0, AlturaEm = 0;  // 0 x 0: a bitmap face's strike
  int Maiusculas = 1, Descida = 0;
  int Esquerda = 0, Direita = 1;
};

// FreeType, its faces and the glyphs drawn, one set for the process, so a
// thread started for one job finds what earlier jobs drew (opening the faces
// and drawing the glyphs again would cost more than most jobs' text). Every
// call is made holding Trava.
class Faces {
 public:
  Faces() {
    if (FT_Init_FreeType(&biblioteca_) != 0) biblioteca_ = nullptr;
  }
  ~Faces() {
    for (auto& [caminho, face] : faces_)
      if (face) FT_Done_Face(face);
    if (biblioteca_) FT_Done_FreeType(biblioteca_);
  }
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;

  static Faces& Comuns() {
    static Faces faces;
    return faces;
  }

  std::mutex Trava;

  FT_Face Face(const std::string& caminho) {
    const auto it = faces_.find(caminho);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (biblioteca_ && FT_New_Face(biblioteca_, caminho.c_str(), 0, &face) != 0) face = nullptr;
    if (face) {
      FT_Select_Charmap(face, FT_ENCODING_UNICODE);
      if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);  // a bitmap face's one strike
    }
    return faces_[caminho] = face;
  }

  // A bitmap face's glyphs scaled into a printer's glyph box of `gl` x `ga`
  // dots, the face's cell (`ascendente` over its descent, `fixa`'s size)
  // filling it. Kept: a job prints the same few characters in the same few
  // sizes, thousands of times.
  struct Escala {
    FT_Face face;
    const FaceFixa* fixa;
    int ascendente, gl, ga;
    std::map<char32_t, std::optional<Imagem>> caixas;  // none: the face has no such glyph
    std::array<const Imagem*, 256> latim{};            // the first 256 characters, once looked up
    std::array<bool, 256> procurado{};
  };
  // Valid until the next call.
  Escala& EscalaDe(FT_Face face, const FaceFixa& fixa, int ascendente, int gl, int ga) {
    if (caixas_ > 50000) {  // bounded: a job uses a few hundred
      escalas_.clear();
      caixas_ = 0;
    }
    Escala& e = escalas_[std::make_tuple(face, fixa.largura, fixa.altura, ascendente, gl, ga)];
    e.face = face;
    e.fixa = &fixa;
    e.ascendente = ascendente;
    e.gl = gl;
    e.ga = ga;
    return e;
  }
  // The glyph's box; nothing when the face has no such glyph.
  const Imagem* Escalado(Escala& e, char32_t caractere) {
    if (caractere < 256 && e.procurado[caractere]) return e.latim[caractere];
    auto it = e.caixas.find(caractere);
    if (it == e.caixas.end()) {
      it = e.caixas.emplace(caractere, Escalar(e, caractere)).first;
      ++caixas_;
    }
    const Imagem* caixa = it->second ? &*it->second : nullptr;
    if (caractere < 256) {
      e.procurado[caractere] = true;
      e.latim[caractere] = caixa;
    }
    return caixa;
  }

  // The face a printer font's matrix is fitted from, for a glyph box `gl`
  // dots wide whose baseline is `b` rows under its top: the misc-fixed face
  // whose capitals and width come nearest, or, past the largest of them, the
  // monospaced outline face drawn at about that size.
  const Origem& OrigemPara(int gl, int b) {
    const auto chave = std::make_pair(gl, b);
    if (const auto it = origens_.find(chave); it != origens_.end()) return it->second;
    if (origens_.size() > 1000) origens_.clear();
    Origem melhor;
    int distancia = 1 << 30;
    for (const auto& f : kFixas) {
      if (f.altura > 20) continue;  // the 12x24 face has serifs; the printers' faces none
      FT_Face face = Face(CaminhoFixa(f));
      if (!face) continue;
      const Origem o = Medir(face, 0, 0);
      const int d = std::abs(o.Maiusculas - b) * 2 + std::abs(o.Direita - o.Esquerda - gl);
      if (d < distancia) distancia = d, melhor = o;
    }
    if (!melhor.Face || melhor.Maiusculas + 3 < b) {
      FT_Face mono = Face(ETQ_FONTE_MONO_NEGRITO);
      const auto* os2 = mono ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mono, FT_SFNT_OS2)) : nullptr;
      const double maiusculas =
          os2 && os2->version >= 2 && os2->sCapHeight > 0 ? double(os2->sCapHeight) / mono->units_per_EM : 0.73;
      const int alturaEm = std::max(1, int(std::lround(b / maiusculas)));
      const Origem quadrada = Medir(mono, alturaEm, alturaEm);
      const int larguraEm =
          std::max(1, int(std::lround(double(alturaEm) * gl / std::max(1, quadrada.Direita - quadrada.Esquerda))));
      if (mono) melhor = Medir(mono, larguraEm, alturaEm);
    }
    return origens_[chave] = melhor;
  }

  // A glyph of `o` fitted into a box `gl` x `ga` whose baseline is row `b`:
  // the capitals from the box's top to the baseline, the descent from there
  // to the bottom, the face's columns across. A glyph rising over the
  // capitals (an accented capital) or dropping past the descent is pressed
  // in, as printer fonts do; in a box without room under the baseline the
  // whole glyph is. Nothing when the face has no such glyph.
  const Imagem* Ajustado(const Origem& o, int gl, int ga, int b, char32_t caractere) {
    const auto chave = std::make_tuple(o.Face, o.LarguraEm, o.AlturaEm, gl, ga, b, caractere);
    if (const auto it = ajustados_.find(chave); it != ajustados_.end()) return &it->second;
    const std::shared_ptr<const Glifo> g = Desenhar(o.Face, o.LarguraEm, o.AlturaEm, caractere);
    if (!g) return nullptr;
    if (ajustados_.size() > 50000) ajustados_.clear();
    const Imagem& figura = g->Figura;
    const int acima = std::max({o.Maiusculas, g->Topo, 1});
    const int abaixo = std::max(o.Descida, figura.Altura - g->Topo);
    int base = std::clamp(b, 1, ga);
    if (base >= ga && figura.Altura > g->Topo) base = std::max(1, ga * acima / (acima + abaixo));
    Imagem caixa(gl, ga);
    for (int y = 0; y < ga; ++y) {
      // The face's row for this one, from the baseline down.
      double linha;
      if (y < base)
        linha = -acima + (y + 0.5) * acima / base;
      else if (abaixo > 0)
        linha = (y - base + 0.5) * abaixo / (ga - base);
      else
        break;
      const int fy = int(std::floor(linha)) + g->Topo;
      if (fy < 0 || fy >= figura.Altura) continue;
      const std::uint8_t* origem = figura.Pontos.data() + static_cast<std::size_t>(fy) * figura.Largura;
      for (int x = 0; x < gl; ++x) {
        const int fx = int(std::floor(o.Esquerda + (x + 0.5) * (o.Direita - o.Esquerda) / gl)) - g->Esquerda;
        if (fx >= 0 && fx < figura.Largura && origem[fx]) caixa.Ponto(x, y) = 1;
      }
    }
    return &ajustados_.emplace(chave, std::move(caixa)).first->second;
  }

  // A glyph of `face` at pixel size `larguraEm` x `alturaEm` (0 x 0: its bitmap strike).
  std::shared_ptr<const Glifo> Desenhar(FT_Face face, int larguraEm, int alturaEm, char32_t caractere) {
    const auto chave = std::make_tuple(face, larguraEm, alturaEm, caractere);
    if (const auto it = glifos_.find(chave); it != glifos_.end()) return it->second;
    if (!face) return nullptr;
    if (glifos_.size() > 50000) glifos_.clear();  // bounded: a job uses a few hundred
    const FT_Error tamanho = alturaEm > 0 ? FT_Set_Pixel_Sizes(face, FT_UInt(larguraEm), FT_UInt(alturaEm))
                                          : (face->num_fixed_sizes > 0 ? FT_Select_Size(face, 0) : 1);
    if (tamanho != 0) return nullptr;
    const FT_UInt indice = FT_Get_Char_Index(face, caractere);
    if (indice == 0 || FT_Load_Glyph(face, indice, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
      return nullptr;
    const FT_GlyphSlot g = face->glyph;
    auto novo = std::make_shared<Glifo>();
    Glifo& glifo = *novo;
    glifo.Esquerda = g->bitmap_left;
    glifo.Topo = g->bitmap_top;
    glifo.Avanco = int(g->advance.x >> 6);
    const FT_Bitmap& b = g->bitmap;
    Imagem figura(int(b.width), int(b.rows));
    // Only the ink is kept: a bitmap face's glyphs may carry blank rows and
    // columns, and fitting a glyph measures where its ink is.
    int x0 = figura.Largura, y0 = figura.Altura, x1 = -1, y1 = -1;
    for (unsigned y = 0; y < b.rows; ++y) {
      const unsigned char* linha = b.buffer + std::ptrdiff_t(y) * b.pitch;
      for (unsigned x = 0; x < b.width; ++x) {
        const bool preto = b.pixel_mode == FT_PIXEL_MODE_MONO ? (linha[x >> 3] >> (7 - (x & 7)) & 1) : linha[x] >= 128;
        if (!preto) continue;
        figura.Ponto(int(x), int(y)) = 1;
        x0 = std::min(x0, int(x)), y0 = std::min(y0, int(y)), x1 = std::max(x1, int(x)), y1 = std::max(y1, int(y));
      }
    }
    if (x1 < 0) {
      glifo.Figura = Imagem(0, 0);
    } else {
      glifo.Figura = Imagem(x1 - x0 + 1, y1 - y0 + 1);
      for (int y = y0; y <= y1; ++y)
        std::copy_n(figura.Pontos.data() + static_cast<std::size_t>(y) * figura.Largura + x0, x1 - x0 + 1,
                    glifo.Figura.Pontos.data() + static_cast<std::size_t>(y - y0) * glifo.Figura.Largura);
      glifo.Esquerda += x0;
      glifo.Topo -= y0;
    }
    return glifos_[chave] = std::move(novo);
  }

 private:
  // A face at a size: its capitals by H, its descent by the letters that
  // drop, its columns by the widest glyphs.
  Origem Medir(FT_Face face, int larguraEm, int alturaEm) {
    Origem o{face, larguraEm, alturaEm};
    if (const auto h = Desenhar(face, larguraEm, alturaEm, U'H')) o.Maiusculas = std::max(1, h->Topo);
    for (const char32_t c : std::u32string_view(U"gjpqy"))
      if (const auto g = Desenhar(face, larguraEm, alturaEm, c))
        o.Descida = std::max(o.Descida, g->Figura.Altura - g->Topo);
    int esquerda = 1 << 30, direita = -(1 << 30);
    for (const char32_t c : std::u32string_view(U"HMW0"))
      if (const auto g = Desenhar(face, larguraEm, alturaEm, c); g && g->Figura.Largura > 0) {
        esquerda = std::min(esquerda, g->Esquerda);
        direita = std::max(direita, g->Esquerda + g->Figura.Largura);
      }
    if (direita > esquerda) o.Esquerda = esquerda, o.Direita = direita;
    return o;
  }

  FT_Library biblioteca_ = nullptr;
  std::map<std::string, FT_Face> faces_;
  std::map<std::tuple<FT_Face, int, int, char32_t>, std::shared_ptr<const Glifo>> glifos_;
  std::map<std::tuple<FT_Face, int, int, int, int, int>, Escala> escalas_;
  std::size_t caixas_ = 0;

  std::optional<Imagem> Escalar(const Escala& e, char32_t caractere) {
    const std::shared_ptr<const Glifo> glifo = Desenhar(e.face, 0, 0, caractere);
    if (!glifo) return std::nullopt;
    // Which dot of the face's cell each dot of the box shows.
    Imagem caixa(e.gl, e.ga);
    const Imagem& figura = glifo->Figura;
    for (int y = 0; y < e.ga; ++y) {
      const int fy = y * e.fixa->altura / e.ga - (e.ascendente - glifo->Topo);
      if (fy < 0 || fy >= figura.Altura) continue;
      const std::uint8_t* origem = figura.Pontos.data() + static_cast<std::size_t>(fy) * figura.Largura;
      for (int x = 0; x < e.gl; ++x) {
        const int fx = x * e.fixa->largura / e.gl - glifo->Esquerda;
        if (fx >= 0 && fx < figura.Largura && origem[fx]) caixa.Ponto(x, y) = 1;
      }
    }
    return caixa;
  }
  std::map<std::pair<int, int>, Origem> origens_;
  std::map<std::tuple<FT_Face, int, int, int, int, int, char32_t>, Imagem> ajustados_;
};

std::string CaminhoContorno(Contorno face) {
  return face == Contorno::CondensadaNegrito ? ETQ_FONTE_CONDENSADA_NEGRITO : ETQ_FONTE_CONDENSADA;
}

// A character the face lacks is drawn as an empty box, as printers do.
void Caixa(Imagem& tela, int x, int y, int largura, int altura) {
  if (largura < 3 || altura < 3) return;
  Retangulo(tela, x, y, largura, 1);
  Retangulo(tela, x, y + altura - 1, largura, 1);
  Retangulo(tela, x, y, 1, altura);
  Retangulo(tela, x + largura - 1, y, 1, altura);
}

int Escala(int valor, int dpi) { return std::max(1, (valor * dpi + 101) / 203); }

}  // namespace

char32_t ParaUnicode(unsigned char byte, PaginaCodigo pagina) {
  if (byte < 0x80) return byte;
  switch (pagina) {
    case PaginaCodigo::Windows1252: return byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
    case PaginaCodigo::Cp850: return kCp850[byte - 0x80];
    case PaginaCodigo::Cp437: return kCp437[byte - 0x80];
    case PaginaCodigo::Utf8: return 0;
  }
  return 0;
}

std::u32string Caracteres(std::string_view texto, PaginaCodigo pagina) {
  std::u32string r;
  r.reserve(texto.size());
  if (pagina != PaginaCodigo::Utf8) {
    for (const char byte : texto) r += ParaUnicode(static_cast<unsigned char>(byte), pagina);
    return r;
  }
  for (std::size_t i = 0; i < texto.size();) {
    const auto b = static_cast<unsigned char>(texto[i]);
    const int seguintes = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = seguintes == 0 ? b : seguintes == 1 ? b & 0x1F : seguintes == 2 ? b & 0x0F : b & 0x07;
    std::size_t n = 1;
    bool valido = seguintes >= 0;
    for (int k = 0; valido && k < seguintes; ++k, ++n) {
      if (i + n >= texto.size() || (static_cast<unsigned char>(texto[i + n]) & 0xC0) != 0x80) {
        valido = false;
        break;
      }
      c = c << 6 | (static_cast<unsigned char>(texto[i + n]) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    constexpr char32_t kMinimo[] = {0, 0x80, 0x800, 0x10000};
    if (valido && (c < kMinimo[seguintes] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) valido = false;
    r += valido ? c : 0;
    i += valido ? n : 1;
  }
  return r;
}

Celula Escalar(const Celula& c, int dpi) {
  if (dpi == 203) return c;
  return {Escala(c.Avanco, dpi),
          Escala(c.Altura, dpi),
          Escala(c.GlifoLargura, dpi),
          Escala(c.GlifoAltura, dpi),
          c.LinhaBase ? Escala(c.LinhaBase, dpi) : 0,
          c.SoMaiusculas};
}

namespace {

// A small letter of Latin-1 as its capital.
char32_t Maiuscula(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  return c;
}

}  // namespace

Imagem DesenharTexto(std::string_view texto, const Celula& celula, int multH, int multV, PaginaCodigo pagina) {
  multH = std::max(1, multH);
  multV = std::max(1, multV);
  const int avanco = std::max(1, celula.Avanco) * multH, altura = std::max(1, celula.Altura) * multV;
  const int gl = std::clamp(celula.GlifoLargura * multH, 1, avanco);
  const int ga = std::clamp(celula.GlifoAltura * multV, 1, altura);
  const int topo = (altura - ga) / 2;
  std::u32string caracteres = Caracteres(texto, pagina);
  if (celula.SoMaiusculas) std::transform(caracteres.begin(), caracteres.end(), caracteres.begin(), Maiuscula);
  Imagem bloco(avanco * static_cast<int>(caracteres.size()), altura);
  Faces& faces = Faces::Comuns();
  const std::lock_guard trava(faces.Trava);
  if (celula.LinhaBase > 0) {
    // The matrix at its own size, each dot then made multH by multV.
    const int gl1 = std::clamp(celula.GlifoLargura, 1, std::max(1, celula.Avanco));
    const int ga1 = std::clamp(celula.GlifoAltura, 1, std::max(1, celula.Altura));
    const int base = std::clamp(celula.LinhaBase - (std::max(1, celula.Altura) - ga1) / 2, 1, ga1);
    const int topo1 = (altura - ga1 * multV) / 2;
    const Origem& origem = faces.OrigemPara(gl1, base);
    for (std::size_t i = 0; i < caracteres.size(); ++i) {
      const char32_t c = caracteres[i];
      if (c == U' ' || c == 0xA0) continue;
      const int x0 = avanco * static_cast<int>(i);
      const Imagem* matriz = c && origem.Face ? faces.Ajustado(origem, gl1, ga1, base, c) : nullptr;
      if (!matriz) {
        Caixa(bloco, x0, topo1, gl1 * multH, ga1 * multV);
        continue;
      }
      for (int y = 0; y < ga1; ++y) {
        const std::uint8_t* origem = matriz->Pontos.data() + static_cast<std::size_t>(y) * gl1;
        std::uint8_t* linha = bloco.Pontos.data() + static_cast<std::size_t>(topo1 + y * multV) * bloco.Largura + x0;
        if (multH == 1)
          std::copy_n(origem, gl1, linha);
        else
          for (int x = 0; x < gl1; ++x) std::fill_n(linha + x * multH, multH, origem[x]);
        for (int k = 1; k < multV; ++k)
          std::copy_n(linha, gl1 * multH, linha + static_cast<std::size_t>(k) * bloco.Largura);
      }
    }
    return bloco;
  }
  const FaceFixa& fixa = FixaMaisProxima(celula.GlifoLargura, celula.GlifoAltura);
  FT_Face face = faces.Face(CaminhoFixa(fixa));
  // The face's cell (ascent over descent) is scaled into the printer's glyph box.
  const int ascendente = face && face->size ? int(face->size->metrics.ascender >> 6) : fixa.altura - 2;
  Faces::Escala& escala = faces.EscalaDe(face, fixa, ascendente, gl, ga);
  for (std::size_t i = 0; i < caracteres.size(); ++i) {
    const char32_t c = caracteres[i];
    if (c == U' ' || c == 0xA0) continue;
    const int x0 = avanco * static_cast<int>(i);
    const Imagem* caixa = c ? faces.Escalado(escala, c) : nullptr;
    if (!caixa) {
      Caixa(bloco, x0, topo, gl, ga);
      continue;
    }
    for (int y = 0; y < ga; ++y) {
      const std::uint8_t* origem = caixa->Pontos.data() + static_cast<std::size_t>(y) * gl;
      std::copy(origem, origem + gl, bloco.Pontos.data() + static_cast<std::size_t>(topo + y) * bloco.Largura + x0);
    }
  }
  return bloco;
}

namespace {

// ZPL II's font 0 stands its capitals three quarters of the cell high from the
// cell's top, on a face narrower than DejaVu's condensed one; accents on
// capitals rise above the cell.
constexpr double kAlturaMaiusculas = 0.75, kEstreitamento = 0.78;

}  // namespace

int MargemAcima(int altura, Contorno face) {
  return face == Contorno::CondensadaNegrito ? (std::clamp(altura, 1, 4000) + 3) / 4 : 0;
}

int LinhaBase(int altura, Contorno face) {
  altura = std::clamp(altura, 1, 4000);
  if (face == Contorno::CondensadaNegrito) return int(std::lround(altura * kAlturaMaiusculas));
  Faces& faces = Faces::Comuns();
  const std::lock_guard trava(faces.Trava);
  FT_Face f = faces.Face(CaminhoContorno(face));
  const double ascendente = f ? double(f->ascender) / f->units_per_EM : 0.93;
  const double descendente = f ? -double(f->descender) / f->units_per_EM : 0.24;
  return int(std::lround(altura * ascendente / (ascendente + descendente)));
}

Imagem DesenharTextoContorno(std::string_view texto, int altura, int largura, Contorno qual, PaginaCodigo pagina) {
  altura = std::clamp(altura, 1, 4000);
  largura = largura > 0 ? std::clamp(largura, 1, 4000) : altura;
  const int acima = MargemAcima(altura, qual);
  const int linhaBase = acima + LinhaBase(altura, qual);
  Faces& faces = Faces::Comuns();
  std::unique_lock trava(faces.Trava);
  FT_Face face = faces.Face(CaminhoContorno(qual));
  double em, estreitamento = 1.0;
  if (qual == Contorno::CondensadaNegrito) {
    // The em square so that the capitals stand as high as the printer's.
    const auto* os2 = face ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
    const double maiusculas =
        os2 && os2->version >= 2 && os2->sCapHeight > 0 ? double(os2->sCapHeight) / face->units_per_EM : 0.73;
    em = altura * kAlturaMaiusculas / maiusculas;
    estreitamento = kEstreitamento;
  } else {
    // The em square so that ascent and descent together fill the height.
    const double ascendente = face ? double(face->ascender) / face->units_per_EM : 0.93;
    const double descendente = face ? -double(face->descender) / face->units_per_EM : 0.24;
    em = altura / (ascendente + descendente);
  }
  const int alturaEm = std::max(1, int(std::lround(em)));
  const int larguraEm = std::max(1, int(std::lround(em * largura / altura * estreitamento)));
  std::vector<std::shared_ptr<const Glifo>> glifos;
  int total = 0;
  for (const char32_t c : Caracteres(texto, pagina)) {
    auto g = c ? faces.Desenhar(face, larguraEm, alturaEm, c) : nullptr;
    total += g ? g->Avanco : larguraEm / 2;
    glifos.push_back(std::move(g));
  }
  trava.unlock();
  Imagem bloco(std::max(1, total), acima + altura);
  int pena = 0;
  for (std::size_t i = 0; i < glifos.size(); ++i) {
    const Glifo* g = glifos[i].get();
    if (!g) {
      Caixa(bloco, pena + 1, acima + altura / 5, larguraEm / 2 - 2, altura * 3 / 5);
      pena += larguraEm / 2;
      continue;
    }
    Colocar(bloco, g->Figura, pena + g->Esquerda, linhaBase - g->Topo, Modo::Sobrepor);
    pena += g->Avanco;
  }
  return bloco;
}

}  // namespace visualizacao
