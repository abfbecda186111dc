/*
 * Turns a label design into the commands of a PPLA, PPLB/EPL2 or ZPL II printer and checks designs
 * before they are used. The design gives element positions and sizes in millimetres.
 * `FonteParaAltura` picks each language's font and magnification for a letter height.
 * `CaracteresNaLargura` and `QuebrarEmLinhas` size text by the widest advance of the three
 * languages, so one layout fits whichever language prints it. `DesenhoModelo` loads the design's
 * pictures as BMP or PCX, then draws each product into its column of the liner through the driver
 * in tenths of a millimetre. `BytesDoModelo` runs a whole job with the output captured as bytes,
 * and `ConferirModelo` checks the geometry, renders those bytes for sample products and ties
 * barcode findings to their element.
 */
#include "nucleo/ImpressaoModelo.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "dados/FormatFloat.h"
#include "nucleo/Ean13.h"
#include "nucleo/TextHelpers.h"
#include "nucleo/TrabalhoImpressao.h"
#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas {

using etq::TPexETQModelo;

namespace {

// Every millimetre-to-dot conversion and both picture headers assume this resolution.
constexpr int kDpi = 203;
// Price rows on a label: the price right-aligned in this many characters.
constexpr int kLarguraPreco = 10;
constexpr int kCaracteresPreco = 12;  // "05" and the price

// Millimetres to dots, rounded to the nearest: 25.4 mm gives 203 and 1 mm gives 8.
int Pontos(double mm) { return int(std::lround(mm * kDpi / 25.4)); }
// Millimetres to tenths, rounded to the nearest with halves away from zero: 2.25 gives 23.
int Decimos(double mm) { return int(std::lround(mm * 10)); }
// A cell of `pontos` dots in tenths of a millimetre, rounded up.
int DecimosDePontos(int pontos) { return (pontos * 2540 + 2029) / 2030; }
// Unrounded: 16 dots give about 20.02 tenths. The `int` overload rounds up instead, so 27 dots
// (33.78) give 34.
double DecimosDePontos(double pontos) { return pontos * 254 / kDpi; }

// A bitmap font: its number, advance and cell height in dots at 203 dpi.
struct FonteBitmap {
  int fonte, avanco, altura;
};
// Heights rise along each table, and `Bitmap` relies on the last entry being the tallest for its
// starting value and its fallback.
constexpr FonteBitmap kFontesPpla[] = {{0, 6, 7},   {1, 9, 13},  {2, 12, 18}, {3, 16, 27},
                                       {4, 21, 36}, {5, 21, 52}, {6, 36, 64}};
constexpr FonteBitmap kFontesEpl2[] = {{1, 10, 12}, {2, 12, 16}, {3, 14, 20}, {4, 16, 24}, {5, 36, 48}};
// EPL2 magnifies up to 6 across and 9 down; PPLA up to 24 both ways.
constexpr int kMaximoMultPpla = 24;
// `Bitmap` searches EPL2 up to the vertical limit, and `FonteParaAltura` then caps the horizontal
// factor at this one.
constexpr int kMaximoMultEpl2 = 6;
constexpr int kMaximoMultVerticalEpl2 = 9;
// ZPL II's font 0 is scaled to the very height, characters four fifths as
// wide as high; its letters advance about three quarters of that width.
constexpr double kZplLarguraPorCelula = 0.8;
constexpr double kZplAvancoPorLargura = 0.75;

// A font with the single factor `Bitmap` chose; callers may apply a smaller factor across.
struct Escolhida {
  FonteBitmap fonte;
  int mult;
};

// The font whose cell is nearest at or above the height, magnified where no
// font is that high; a cell at most a tenth higher that needs less
// magnification wins, since a bitmap font is sharpest least magnified.
template <std::size_t N>
Escolhida Bitmap(const FonteBitmap (&fontes)[N], int maximoMult, int pontos) {
  // Starts from the tallest reachable cell. When `pontos` is above it, no cell qualifies and the
  // last return gives the largest font at full magnification.
  int menor = fontes[N - 1].altura * maximoMult;
  for (int mult = 1; mult <= maximoMult; ++mult)
    for (const FonteBitmap& f : fontes)
      if (f.altura * mult >= pontos) menor = std::min(menor, f.altura * mult);
  // PPLA at 25 dots: the nearest cell is 26 (font 1 ×2). Font 3 ×1 has 27, and 270 ≤ 286, so it
  // wins at mult 1 before any magnified cell is tried.
  for (int mult = 1; mult <= maximoMult; ++mult)
    for (const FonteBitmap& f : fontes)
      if (f.altura * mult >= pontos && f.altura * mult * 10 <= menor * 11) return {f, mult};
  return {fontes[N - 1], maximoMult};
}

// Any height below 10 dots is raised to 10.
int AlturaZpl(int pontos) { return std::max(10, pontos); }
// Four fifths of the height, rounded: 30 dots give 24.
int LarguraZpl(int altura) { return int(std::lround(altura * kZplLarguraPorCelula)); }

// Quarter turns clockwise count 1 to 3; any other value, 4 or negative included, prints unturned.
etq::TPexETQOrientacao Orientacao(int rotacao) {
  switch (rotacao) {
    case 1: return etq::TPexETQOrientacao::or90;
    case 2: return etq::TPexETQOrientacao::or180;
    case 3: return etq::TPexETQOrientacao::or270;
    default: return etq::TPexETQOrientacao::orNormal;
  }
}

// Modules of a symbol with its quiet zones left out.
int Modulos(SimbologiaBarras s, const QString& dados) {
  // These are the standard module counts of the symbols without quiet zones.
  switch (s) {
    case SimbologiaBarras::Ean8: return 67;
    case SimbologiaBarras::Code128: {
      // All-digit data is counted in pairs, rounded up, so 13 digits make 7 characters and 11 × (7
      // + 3) + 2 = 112 modules. The 3 counts the start, check and stop symbols, and the 2 counts
      // the final bar. Empty data counts as digits and gives 35.
      const bool digitos = std::all_of(dados.begin(), dados.end(), [](QChar c) { return c.isDigit(); });
      const auto caracteres = digitos ? (dados.size() + 1) / 2 : dados.size();
      return 11 * int(caracteres + 3) + 2;
    }
    default: return 95;  // EAN-13 and UPC-A
  }
}

etq::TPexTipoCodBarra TipoDriver(SimbologiaBarras s) {
  // Anything unlisted maps to EAN-13, QR Code included; `Barras` returns before reaching here for
  // QR Code.
  switch (s) {
    case SimbologiaBarras::Ean8: return etq::TPexTipoCodBarra::barEAN8;
    case SimbologiaBarras::UpcA: return etq::TPexTipoCodBarra::barUPCA;
    case SimbologiaBarras::Code128: return etq::TPexTipoCodBarra::barCODE128;
    default: return etq::TPexTipoCodBarra::barEAN13;
  }
}

// EAN and UPC data: the digits left-filled with zeros to the symbol's length.
QString DadosDaSimbologia(SimbologiaBarras s, const QString& valor) {
  // UPC-A takes 12 digits. Code128 also gets 12 here but returns below before using it.
  const int digitos = s == SimbologiaBarras::Ean13 ? 13 : s == SimbologiaBarras::Ean8 ? 8 : 12;
  if (s == SimbologiaBarras::Code128) return valor;
  // EAN-13 with "12345" gives "0000000012345". Fourteen digits or any non-digit give an empty
  // string, and an empty value becomes all zeros.
  if (valor.size() > digitos || !std::all_of(valor.begin(), valor.end(), [](QChar c) { return c.isDigit(); }))
    return {};
  return valor.rightJustified(digitos, u'0');
}

// Named by element index as LOGO1, LOGO2 and so on, so `CarregarImagens` and `Desenhar` must
// number the same elements alike.
std::string NomeImagem(std::size_t indice) { return "LOGO" + std::to_string(indice + 1); }

// The picture at its size in dots, one bit a dot, rows of whole bytes: a set
// bit is paper. Transparent is paper too.
struct Monocromatica {
  // `bytesPorLinha` is the width in bytes rounded up: 50 dots take 7.
  int largura = 0, altura = 0, bytesPorLinha = 0;
  std::string bits;
};

// Drawing the picture over white makes transparent areas paper. Keeping the aspect ratio can leave
// the result smaller than asked in one direction, and grey at 128 or above becomes paper.
Monocromatica Monocromatizar(const QByteArray& png, int largura, int altura) {
  const QImage figura = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
  QImage branco(figura.size(), QImage::Format_ARGB32);
  branco.fill(Qt::white);
  {
    // The painter has to end before `branco` is read, which the inner scope ensures.
    QPainter pintor(&branco);
    pintor.drawImage(0, 0, figura);
  }
  const QImage escalada = branco.scaled(largura, altura, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_Grayscale8);
  Monocromatica m{escalada.width(), escalada.height(), (escalada.width() + 7) / 8, {}};
  // All bits start clear (ink); the loop below sets the bits of light dots.
  m.bits.assign(std::size_t(m.bytesPorLinha) * std::size_t(m.altura), '\0');
  for (int y = 0; y < m.altura; ++y) {
    const uchar* origem = escalada.constScanLine(y);
    char* destino = m.bits.data() + std::ptrdiff_t(m.bytesPorLinha) * y;
    // Most significant bit first: dot 0 is 0x80 of byte 0, and dot 9 is 0x40 of byte 1.
    for (int x = 0; x < m.largura; ++x)
      if (origem[x] >= 128) destino[x >> 3] = char(destino[x >> 3] | (0x80 >> (x & 7)));
    // The bits past the width are paper too.
    for (int x = m.largura; x < m.bytesPorLinha * 8; ++x) destino[x >> 3] = char(destino[x >> 3] | (0x80 >> (x & 7)));
  }
  return m;
}

// Little-endian into bytes already allocated: 62 in four bytes is 3E 00 00 00. The caller keeps
// `posicao + bytes` within the string.
void Escrever(std::string& saida, std::size_t posicao, std::uint32_t valor, int bytes) {
  for (int i = 0; i < bytes; ++i) saida[posicao + std::size_t(i)] = char((valor >> (8 * i)) & 0xFF);
}

// PPLA and ZPL II take a monochrome BMP: rows bottom up, four-byte aligned.
std::string Bmp(const Monocromatica& m) {
  // Rows padded to a multiple of 4 bytes: 7 become 8.
  const int linha = (m.bytesPorLinha + 3) / 4 * 4;
  // 62 bytes come before the dots: a 14-byte file header, a 40-byte info header and two 4-byte
  // palette entries.
  const std::uint32_t tamanho = 62 + std::uint32_t(linha * m.altura);
  std::string bmp(tamanho, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  Escrever(bmp, 2, tamanho, 4);
  Escrever(bmp, 10, 62, 4);
  Escrever(bmp, 14, 40, 4);
  // A positive height means bottom-up rows, hence the reversed copy below.
  Escrever(bmp, 18, std::uint32_t(m.largura), 4);
  Escrever(bmp, 22, std::uint32_t(m.altura), 4);
  // One plane, and at 28 one bit per dot. At 46, two palette colours; entry 0 at 54 stays zero.
  Escrever(bmp, 26, 1, 2);
  Escrever(bmp, 28, 1, 2);
  Escrever(bmp, 34, std::uint32_t(linha * m.altura), 4);
  Escrever(bmp, 38, 8000, 4);  // 203 dpi in dots per metre
  Escrever(bmp, 42, 8000, 4);
  Escrever(bmp, 46, 2, 4);
  Escrever(bmp, 58, 0x00FFFFFF, 4);  // colour 0 black, colour 1 white
  // Row `y` goes to stored row `altura - 1 - y`, and the padding bytes stay zero.
  for (int y = 0; y < m.altura; ++y)
    std::copy_n(m.bits.data() + std::ptrdiff_t(m.bytesPorLinha) * y, m.bytesPorLinha,
                bmp.data() + 62 + std::ptrdiff_t(linha) * (m.altura - 1 - y));
  return bmp;
}

// EPL2 takes a monochrome PCX: rows top down, each run-length encoded.
std::string Pcx(const Monocromatica& m) {
  // PCX rows need an even byte count: 7 become 8.
  const int linha = (m.bytesPorLinha + 1) / 2 * 2;
  std::string pcx(128, '\0');
  pcx[0] = 10;  // ZSoft
  pcx[1] = 5;
  pcx[2] = 1;  // run-length encoded
  pcx[3] = 1;  // one bit a dot
  // The window's right and bottom edges are the size less one; the left and top edges at bytes 4
  // to 7 stay zero.
  Escrever(pcx, 8, std::uint32_t(m.largura - 1), 2);
  Escrever(pcx, 10, std::uint32_t(m.altura - 1), 2);
  Escrever(pcx, 12, kDpi, 2);
  Escrever(pcx, 14, kDpi, 2);
  // The palette starts at byte 16, and entry 0 at 16 to 18 stays zero (black).
  Escrever(pcx, 19, 0xFFFFFF, 3);  // colour 1 white
  // One plane, then bytes per line, then palette type 1.
  pcx[65] = 1;
  Escrever(pcx, 66, std::uint32_t(linha), 2);
  pcx[68] = 1;
  for (int y = 0; y < m.altura; ++y) {
    std::string bytes(m.bits, std::size_t(m.bytesPorLinha) * std::size_t(y), std::size_t(m.bytesPorLinha));
    // Padding is paper, 0xFF.
    bytes.resize(std::size_t(linha), char(0xFF));
    // Runs stop at each row's end and at 63 bytes. A run gets a count byte 0xC0|n, and so does any
    // single byte with its top two bits set, which a reader would take as a count. Five 0xFF give
    // C5 FF, 0x3C stays 3C, and 0xC1 becomes C1 C1.
    for (std::size_t i = 0; i < bytes.size();) {
      std::size_t n = 1;
      while (i + n < bytes.size() && bytes[i + n] == bytes[i] && n < 63) ++n;
      if (n > 1 || (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0xC0) pcx += char(0xC0 | n);
      pcx += bytes[i];
      i += n;
    }
  }
  return pcx;
}

QString Preco(double valor) { return FormatFloat(QStringLiteral("##,##0.00"), valor); }

}  // namespace

// Returns the font, the factors across and down, and the cell height (rounded up) and advance,
// both in tenths. For PPLA at 3.2 mm (26 dots) that is font 3 ×1, height 34 and advance about
// 20.02.
FonteDaLinguagem FonteParaAltura(TPexETQModelo linguagem, double alturaMm) {
  const int pontos = Pontos(alturaMm);
  switch (linguagem) {
    case TPexETQModelo::etqPpla: {
      const Escolhida e = Bitmap(kFontesPpla, kMaximoMultPpla, pontos);
      return {e.fonte.fonte, e.mult, e.mult, DecimosDePontos(e.fonte.altura * e.mult),
              DecimosDePontos(double(e.fonte.avanco * e.mult))};
    }
    case TPexETQModelo::etqPplb:
    case TPexETQModelo::etqEpl2: {
      const Escolhida e = Bitmap(kFontesEpl2, kMaximoMultVerticalEpl2, pontos);
      // PPLB shares EPL2's fonts. At 105 dots, `Bitmap` picks font 2 ×7 down, but across stays at
      // 6, so the advance is 72 dots and the letters are narrower than the height implies.
      const int multH = std::min(e.mult, kMaximoMultEpl2);
      return {e.fonte.fonte, multH, e.mult, DecimosDePontos(e.fonte.altura * e.mult),
              DecimosDePontos(double(e.fonte.avanco * multH))};
    }
    default: {
      // ZPL II's font 0 scales freely: 3 mm gives 24 dots high and 19 wide, with an advance of
      // 14.25 dots.
      const int altura = AlturaZpl(pontos);
      const int largura = LarguraZpl(altura);
      return {0, largura, altura, DecimosDePontos(altura), DecimosDePontos(largura * kZplAvancoPorLargura)};
    }
  }
}

namespace {

// The widest advance of the three languages at a height, in tenths of a millimetre.
double AvancoMaximo(double alturaMm) {
  // PPLB is left out since it takes EPL2's branch, and ZPL II stands for every other language.
  double maior = 0;
  for (const TPexETQModelo linguagem : {TPexETQModelo::etqPpla, TPexETQModelo::etqEpl2, TPexETQModelo::etqZPLII})
    maior = std::max(maior, FonteParaAltura(linguagem, alturaMm).avanco);
  return maior;
}

}  // namespace

int CaracteresNaLargura(double larguraMm, double alturaMm) {
  // The advance goes back to dots and the width in dots is divided by it. For 30 mm at 2 mm
  // letters, 240 dots over a 12-dot advance give 20. The 1e-6 keeps a quotient computed as 19.999…
  // from losing a character; the result is at least 1.
  return std::max(1, int(Pontos(larguraMm) / (AvancoMaximo(alturaMm) * kDpi / 254) + 1e-6));
}

std::vector<QString> QuebrarEmLinhas(const QString& texto, int caracteres, int linhas) {
  std::vector<QString> resultado;
  // Collapses runs of blanks, so every break below splits at one blank. An empty text, or `linhas`
  // of zero or less, gives no lines.
  QString resto = texto.simplified();
  while (!resto.isEmpty() && int(resultado.size()) < linhas) {
    if (resto.size() <= caracteres) {
      resultado.push_back(resto);
      break;
    }
    // The last blank that leaves the line within its characters.
    qsizetype quebra = resto.lastIndexOf(u' ', caracteres);
    // With no blank to break at, a word is cut at exactly `caracteres`.
    if (quebra <= 0) quebra = caracteres;
    resultado.push_back(resto.left(quebra).trimmed());
    resto = resto.mid(quebra).trimmed();
  }
  return resultado;
}

std::vector<ProdutoEtiqueta> ProdutosDeAmostra() {
  // Appends the EAN-13 check digit to twelve digits.
  auto ean = [](const QString& doze) { return doze + CalculaDigEAN13(doze); };
  // The three products carry a long description, accented letters, a price over a thousand, and
  // zero, two and three prices by quantity.
  return {
      {QStringLiteral("BUCHA DE NYLON PEQUENA 6MM COM ANEL PARA PAREDE"),
       QStringLiteral("BN-06"),
       QStringLiteral("1234"),
       ean(QStringLiteral("789123456789")),
       0.35,
       0.42,
       100,
       {{10, 0.30}, {100, 0.25}}},
      {QStringLiteral("AÇÚCAR CRISTAL ÚNICO PACOTE 5KG"),
       QStringLiteral("AC-5"),
       QStringLiteral("88"),
       ean(QStringLiteral("789000000123")),
       21.9,
       23.5,
       10,
       {}},
      {QStringLiteral("CAFÉ TORRADO E MOÍDO 500G"),
       QStringLiteral("CF-500"),
       QStringLiteral("1250"),
       ean(QStringLiteral("000000000125")),
       1234.5,
       1300,
       1,
       {{2, 1200}, {6, 1150}, {12, 1100}}},
  };
}

EstoqueModelo EstoqueDoLiner(const EstoqueEtiqueta& liner) {
  // Splits the liner evenly with no margins or gap (the three trailing values zero): 100 mm in 2
  // columns gives 50 mm labels, so `LinerDoEstoque` gives the liner back. Fewer than one column
  // counts as one.
  const int colunas = std::max(1, liner.colunas);
  return {liner.largura / colunas, liner.altura, colunas, 0, 0, 0};
}

EstoqueEtiqueta LinerDoEstoque(const EstoqueModelo& e) {
  // A 2 mm margin with 3 columns of 30 mm 3 mm apart gives 2 + 90 + 6 = 98 mm; no right or bottom
  // margin is added.
  return {e.margemEsquerda + e.colunas * e.largura + (e.colunas - 1) * e.espaco, e.margemTopo + e.altura, e.colunas};
}

// Any layout other than the two listed gets the normal barcode design.
ModeloEtiqueta ModeloEmbutido(int layout) {
  // The price rows spread from the box's left edge to its right: this wide
  // leaves them `passo` apart.
  const auto larguraPrecos = [](double passo, int colunas, double alturaFonte) {
    // At 2.25 mm letters, one entry is 12 × 17.52 / 10 ≈ 21.02 mm, so a 24.5 mm step makes a 45.52
    // mm box. `Texto` then spreads the entries (45.52 − 21.02) / 1 = 24.5 mm apart.
    return passo * (colunas - 1) + kCaracteresPreco * AvancoMaximo(alturaFonte) / 10;
  };
  // EAN-13 bars of 2-dot modules over their digits.
  auto barras = [](double x, double y, double alturaBarras) {
    // 95 modules of 0.25 mm are 23.75 mm, or 190 dots. `Barras` divides 190 by 95 and gets 2-dot
    // modules, and the height adds the digits drawn under 2-dot bars, converted from tenths to
    // millimetres.
    return ElementoBarras(QStringLiteral("Código de barras"), CampoEtiqueta::CodigoBarras, SimbologiaBarras::Ean13, x,
                          y, 95 * 0.25, alturaBarras + DesenhoEtiqueta::AlturaDigitos(2) / 10.0);
  };
  ModeloEtiqueta m;
  const EstoqueEtiqueta liner = EstoquePadrao(layout);
  m.estoque = EstoqueDoLiner(liner);
  const QString descricao = QStringLiteral("Descrição");
  switch (layout) {
    case LayoutPrecoPorQuantidade: {
      m.nome = QStringLiteral("2 COLUNAS (PREÇO POR QUANTIDADE)");
      m.elementos.push_back(ElementoTexto(descricao, CampoEtiqueta::Descricao, 1.5, 1.5, 42, 2, 2, 2.8));
      m.elementos.push_back(barras(4.5, 7.2, 8));
      ElementoEtiqueta precos =
          ElementoTexto(QStringLiteral("Preços por quantidade"), CampoEtiqueta::PrecosPorQuantidade, 1.5, 18.2,
                        larguraPrecos(24.5, 2, 2.25), 2.25, 3, 3);
      precos.colunas = 2;
      m.elementos.push_back(precos);
      break;
    }
    case LayoutTabelaDePrecos: {
      m.nome = QStringLiteral("1 COLUNA (AMARELA)");
      m.elementos.push_back(ElementoTexto(descricao, CampoEtiqueta::Descricao, 18, 1.5, 72.1, 3, 2, 3.8));
      ElementoEtiqueta numero =
          ElementoTexto(QStringLiteral("Número do código"), CampoEtiqueta::CodigoBarras, 18, 9.1, 43.8, 2.25, 1, 0);
      numero.alinharDireita = true;
      m.elementos.push_back(numero);
      ElementoEtiqueta precos =
          ElementoTexto(QStringLiteral("Preços por quantidade"), CampoEtiqueta::PrecosPorQuantidade, 18, 12.2,
                        larguraPrecos(27, 2, 2.25), 2.25, 6, 3);
      precos.colunas = 2;
      m.elementos.push_back(precos);
      break;
    }
    default:
      m.nome = QStringLiteral("NORMAL (CÓDIGO DE BARRAS)");
      // `Impresso` then strips accents for this design whatever the language.
      m.semAcentos = true;
      m.elementos.push_back(ElementoTexto(descricao, CampoEtiqueta::Descricao, 1.5, 1.5, 30, 2, 2, 2.8));
      m.elementos.push_back(barras(4.5, 7.5, 10));
      break;
  }
  return m;
}

// `desenho_` reads `modelo_.estoque`, so `modelo_` must already be initialised and has to be
// declared before `desenho_`.
DesenhoModelo::DesenhoModelo(etq::TPexETQ& driver, TPexETQModelo linguagem, ModeloEtiqueta modelo, DadosImpressao dados)
    : driver_(driver),
      linguagem_(linguagem),
      modelo_(std::move(modelo)),
      dados_(std::move(dados)),
      desenho_(driver, linguagem, LinerDoEstoque(modelo_.estoque)) {}

// Must run before any label is drawn, since `Desenhar` refers to the pictures by the names stored
// here.
void DesenhoModelo::CarregarImagens() {
  for (std::size_t i = 0; i < modelo_.elementos.size(); ++i) {
    const ElementoEtiqueta& e = modelo_.elementos[i];
    if (e.tipo != TipoElemento::Imagem) continue;
    const Monocromatica m = Monocromatizar(e.imagem, Pontos(e.largura), Pontos(e.altura));
    if (linguagem_ == TPexETQModelo::etqPplb || linguagem_ == TPexETQModelo::etqEpl2) {
      // EPL2 printers read the size after a comma, which the driver's upload
      // leaves out: the same commands, sent with it.
      const std::string nome = '"' + NomeImagem(i) + '"', pcx = Pcx(m);
      // GK deletes a stored graphic of that name, and GM stores the PCX under it with its byte
      // count after the comma.
      driver_.Device().EnviaString("GK" + nome + "\nGK" + nome + "\nGM" + nome + ',' + std::to_string(pcx.size()) +
                                   '\n' + pcx);
      continue;
    }
    std::istringstream bmp(Bmp(m));
    // The other languages take the BMP through the driver's own upload.
    driver_.CarregarImagem(bmp, NomeImagem(i), false, "BMP");
  }
}

// Accents go when the design forbids them or when `ImprimeAcentos` says the language cannot print
// them.
QString DesenhoModelo::Impresso(const QString& texto) const {
  return modelo_.semAcentos || !ImprimeAcentos(linguagem_) ? RetiraAcentuacao(texto) : texto;
}

QString DesenhoModelo::Valor(const ElementoEtiqueta& e, const ProdutoEtiqueta& p) const {
  // `e.texto` is the whole value of fixed text and a prefix for every other field. Prices by
  // quantity come back empty here because `Texto` builds them itself.
  switch (e.campo) {
    case CampoEtiqueta::TextoFixo: return e.texto;
    case CampoEtiqueta::Descricao: return e.texto + p.descricao;
    case CampoEtiqueta::Referencia: return e.texto + p.referencia;
    case CampoEtiqueta::CodigoInterno: return e.texto + p.codigoInterno;
    case CampoEtiqueta::CodigoBarras: return e.texto + p.barras;
    case CampoEtiqueta::PrecoLista: return e.texto + Preco(p.preco);
    case CampoEtiqueta::PrecoComAcrescimo: return e.texto + Preco(p.precoComAcrescimo);
    case CampoEtiqueta::Embalagem: return e.texto + QString::number(p.embalagem);
    case CampoEtiqueta::Loja: return e.texto + dados_.loja;
    case CampoEtiqueta::Data: return e.texto + QLocale().toString(dados_.data, QStringLiteral("dd/MM/yyyy"));
    case CampoEtiqueta::PrecosPorQuantidade: break;
  }
  return {};
}

void DesenhoModelo::Desenhar(const ProdutoEtiqueta& produto, int coluna) {
  const EstoqueModelo& s = modelo_.estoque;
  // Each column starts the label width plus the gap further right, each rounded to tenths on its
  // own. With a 2 mm margin, 30 mm labels and a 3 mm gap, column 2 starts at 20 + 2 × 330 = 680.
  const int esquerda = Decimos(s.margemEsquerda) + coluna * Decimos(s.largura + s.espaco);
  const int topo = Decimos(s.margemTopo);
  for (std::size_t i = 0; i < modelo_.elementos.size(); ++i) {
    const ElementoEtiqueta& e = modelo_.elementos[i];
    const int x = esquerda + Decimos(e.x), y = topo + Decimos(e.y);
    switch (e.tipo) {
      case TipoElemento::Texto: Texto(e, produto, esquerda, topo); break;
      case TipoElemento::Barras: Barras(e, produto, esquerda, topo); break;
      case TipoElemento::Linha: {
        const int espessura = std::max(1, Decimos(e.espessura));
        // A line at least as wide as it is tall is drawn across; otherwise it is drawn down. Its
        // thickness is at least one tenth.
        if (e.largura >= e.altura)
          desenho_.Linha(y, x, Decimos(e.largura), espessura);
        else
          desenho_.Linha(y, x, espessura, Decimos(e.altura));
        break;
      }
      case TipoElemento::Caixa:
        desenho_.Caixa(y, x, Decimos(e.largura), Decimos(e.altura), std::max(1, Decimos(e.espessura)));
        break;
      // The index must match the one `CarregarImagens` stored the picture under.
      case TipoElemento::Imagem: desenho_.Imagem(y, x, Decimos(e.altura), NomeImagem(i)); break;
    }
  }
}

void DesenhoModelo::Texto(const ElementoEtiqueta& e, const ProdutoEtiqueta& p, int esquerda, int topo) {
  const FonteDaLinguagem fonte = FonteParaAltura(linguagem_, e.alturaFonte);
  const auto orientacao = Orientacao(e.rotacao);
  // Turned a quarter, the lines run down the box and stack across it.
  const bool deLado = e.rotacao % 2 == 1;
  const double comprimento = deLado ? e.altura : e.largura;
  const double espessura = deLado ? e.largura : e.altura;
  // Spreads the lines so the first touches one side and the last the other: 6 mm across with 2 mm
  // letters in 3 lines puts them 2 mm apart.
  const double passo = e.linhas > 1 ? (espessura - e.alturaFonte) / (e.linhas - 1) : 0;
  // Line `linha`, `ao` millimetres along it, as the turn puts it in the box.
  const int x = esquerda + Decimos(e.x), y = topo + Decimos(e.y);
  const int largura = Decimos(e.largura), altura = Decimos(e.altura);
  // The start corner of each turn: unturned from the top left; at 1 down from the top, stacking in
  // from the right; at 2 upside down from the bottom right; at 3 up from the bottom, stacking from
  // the left. `w` is the text's length estimated from the advance.
  auto escrever = [&](int linha, double ao, const QString& texto) {
    const int a = Decimos(ao), k = Decimos(passo * linha), h = fonte.altura;
    const int w = int(std::lround(fonte.avanco * double(texto.size())));
    switch (e.rotacao) {
      case 1: desenho_.Texto(y + a, x + largura - h - k, fonte, orientacao, texto); break;
      case 2: desenho_.Texto(y + altura - h - k, x + largura - a - w, fonte, orientacao, texto); break;
      case 3: desenho_.Texto(y + altura - a - w, x + k, fonte, orientacao, texto); break;
      default: desenho_.Texto(y + k, x + a, fonte, orientacao, texto); break;
    }
  };
  if (e.campo == CampoEtiqueta::PrecosPorQuantidade) {
    QStringList entradas;
    for (const PrecoPorQuantidade& q : p.precosPorQuantidade)
      entradas << LinhaDePreco(q.quantidade, q.preco, kLarguraPreco);
    // Without prices by quantity the list price stands for one.
    if (entradas.isEmpty() && p.preco > 0) entradas << LinhaDePreco(1, p.preco, kLarguraPreco);
    // The entries spread from the box's start to its end.
    const double entrada = kCaracteresPreco * AvancoMaximo(e.alturaFonte) / 10;
    const double passoColuna = e.colunas > 1 ? (comprimento - entrada) / (e.colunas - 1) : 0;
    for (qsizetype k = 0; k < entradas.size() && k < qsizetype(e.linhas) * e.colunas; ++k)
      escrever(int(k / e.colunas), passoColuna * double(k % e.colunas), e.texto + entradas[k]);
    return;
  }
  // Only the description is broken into lines: any other value prints whole,
  // and the self-check tells when it does not fit.
  const int caracteres = CaracteresNaLargura(comprimento, e.alturaFonte);
  const QString valor = Impresso(Valor(e, p));
  const std::vector<QString> linhas =
      e.campo == CampoEtiqueta::Descricao ? QuebrarEmLinhas(valor, caracteres, e.linhas) : std::vector{valor};
  for (std::size_t l = 0; l < linhas.size(); ++l)
    escrever(int(l), 0, e.alinharDireita ? linhas[l].rightJustified(caracteres, u' ', false) : linhas[l]);
}

void DesenhoModelo::Barras(const ElementoEtiqueta& e, const ProdutoEtiqueta& p, int esquerda, int topo) {
  // The driver has no QR Code to write; the self-check says so.
  if (e.simbologia == SimbologiaBarras::QrCode) return;
  QString valor = Valor(e, p);
  // Removes the prefix `Valor` put in front, so only the data goes into the bars.
  if (e.campo != CampoEtiqueta::TextoFixo) valor = valor.mid(e.texto.size());  // no prefix in the bars
  const QString dados = DadosDaSimbologia(e.simbologia, valor);
  // Turned a quarter, the bars run down the box.
  const bool deLado = e.rotacao % 2 == 1;
  const double comprimento = deLado ? e.altura : e.largura;
  const double espessura = deLado ? e.largura : e.altura;
  const int modulos = Modulos(e.simbologia, dados);
  const double minimo = e.simbologia == SimbologiaBarras::Code128 ? 0.19 : 0.25;
  // The module is the larger of the minimum in whole dots, rounded up, and the box length divided
  // by the modules, with a 0.05 slack. For EAN-13 at 0.25 mm, int(1.998 + 0.99) = 2, and 190 dots
  // over 95 modules also give 2.
  const int modulo = std::max(int(minimo * kDpi / 25.4 + 0.99), int(Pontos(comprimento) / double(modulos) + 0.05));
  // The digits' height comes out of the box, so bars and digits together fill it.
  const int alturaBarras = Decimos(espessura) - (e.digitos ? DesenhoEtiqueta::AlturaDigitos(modulo) : 0);
  // The width goes in tenths: 2 × 95 = 190 dots become 238.
  desenho_.Barras(topo + Decimos(e.y), esquerda + Decimos(e.x), TipoDriver(e.simbologia), modulo,
                  int(std::lround(DecimosDePontos(double(modulo * modulos)))), alturaBarras, e.digitos,
                  Orientacao(e.rotacao), dados);
}

std::string BytesDoModelo(const ModeloEtiqueta& modelo, TPexETQModelo linguagem,
                          const std::vector<ProdutoEtiqueta>& produtos) {
  return BytesDoModelo(modelo, linguagem, produtos, DadosImpressao{});
}

std::string BytesDoModelo(const ModeloEtiqueta& modelo, TPexETQModelo linguagem,
                          const std::vector<ProdutoEtiqueta>& produtos, const DadosImpressao& dados) {
  etq::TPexETQ driver;
  std::string bytes;
  // The job goes into `bytes` through the device hook, and the port name is then only a setting.
  driver.Device().HookEnviaString = [&bytes](const std::string&, const etq::AnsiString& enviados) {
    bytes += enviados;
  };
  driver.Modelo(linguagem);
  driver.Porta("USB");
  driver.Avanco(dados.avanco);
  driver.LimparMemoria(true);
  driver.Temperatura(dados.temperatura);
  driver.Ativar();
  // The code page goes out only for languages whose command is not empty, after activation and
  // before the pictures.
  if (const std::string pagina = ComandoPaginaDeCodigo(linguagem); !pagina.empty()) driver.Device().EnviaString(pagina);
  DesenhoModelo desenho(driver, linguagem, modelo, dados);
  desenho.CarregarImagens();
  const int colunas = std::max(1, modelo.estoque.colunas);
  for (std::size_t i = 0; i < produtos.size(); ++i) {
    const int coluna = int(i % std::size_t(colunas));
    // A label row opens every `colunas` products and closes when full or at the last product. Five
    // products in 2 columns open at 0, 2 and 4 and close at 1, 3 and 4.
    if (coluna == 0) driver.IniciarEtiqueta();
    desenho.Desenhar(produtos[i], coluna);
    if (coluna == colunas - 1 || i + 1 == produtos.size()) driver.FinalizarEtiqueta(1, dados.avanco);
  }
  driver.Imprimir(1, dados.avanco);
  driver.Desativar();
  return bytes;
}

std::vector<AchadoModelo> ConferirModelo(const ModeloEtiqueta& modelo, TPexETQModelo linguagem) {
  std::vector<AchadoModelo> achados;
  const EstoqueModelo& s = modelo.estoque;
  auto nome = [&](std::size_t i) {
    const ElementoEtiqueta& e = modelo.elementos[i];
    return e.nome.isEmpty() ? QStringLiteral("Elemento %1").arg(i + 1) : e.nome;
  };
  auto conteudo = [](const ElementoEtiqueta& e) {
    return e.tipo != TipoElemento::Linha && e.tipo != TipoElemento::Caixa;
  };
  // Measures differing by up to a hundredth of a millimetre count as equal.
  constexpr double kFolga = 0.01;
  for (std::size_t i = 0; i < modelo.elementos.size(); ++i) {
    const ElementoEtiqueta& e = modelo.elementos[i];
    if (e.x < -kFolga || e.y < -kFolga || e.x + e.largura > s.largura + kFolga || e.y + e.altura > s.altura + kFolga)
      achados.push_back({int(i), nome(i) + QStringLiteral(" passa da borda da etiqueta.")});
    if (e.tipo == TipoElemento::Texto && e.alturaFonte < kMenorAlturaTextoMm - kFolga)
      achados.push_back({int(i), nome(i) + QStringLiteral(": letra de %1 mm, menor que %2 mm.")
                                               .arg(QLocale().toString(e.alturaFonte, 'f', 1))
                                               .arg(QLocale().toString(kMenorAlturaTextoMm, 'f', 1))});
    if (e.tipo == TipoElemento::Barras && e.simbologia == SimbologiaBarras::QrCode)
      achados.push_back({int(i), nome(i) + QStringLiteral(": o QR Code não é impresso por esta versão.")});
    // Lines and boxes may overlap anything. Each overlapping pair is reported once, against the
    // later element.
    if (!conteudo(e)) continue;
    for (std::size_t j = i + 1; j < modelo.elementos.size(); ++j) {
      const ElementoEtiqueta& o = modelo.elementos[j];
      if (!conteudo(o)) continue;
      const double largura = std::min(e.x + e.largura, o.x + o.largura) - std::max(e.x, o.x);
      const double altura = std::min(e.y + e.altura, o.y + o.altura) - std::max(e.y, o.y);
      if (largura > kFolga && altura > kFolga)
        achados.push_back({int(j), nome(j) + QStringLiteral(" está sobre ") + nome(i) + u'.'});
    }
  }
  // Rendering is skipped when `ErroDoModelo` returns a message.
  if (!ErroDoModelo(modelo).isEmpty()) return achados;

  // The sample labels as the printer draws them, one row at least.
  std::vector<ProdutoEtiqueta> produtos = ProdutosDeAmostra();
  while (produtos.size() % std::size_t(std::max(1, s.colunas)) != 0) produtos.push_back(produtos.front());
  const std::string bytes = BytesDoModelo(modelo, linguagem, produtos);
  const EstoqueEtiqueta liner = LinerDoEstoque(s);
  visualizacao::Parametros p;
  p.Comandos = visualizacao::DetectarLinguagem(bytes);
  p.Dpi = kDpi;
  p.Largura = Pontos(liner.largura);
  p.Altura = Pontos(liner.altura);
  const visualizacao::Resultado r = visualizacao::Renderizar(bytes, p);
  // A finding of a barcode is the barcode element's; the rest the whole design's.
  auto elementoDasBarras = [&](const visualizacao::Achado& a) {
    for (const auto& etiqueta : r.Etiquetas) {
      if (etiqueta.Numero != a.Etiqueta || a.Barras < 0 || std::size_t(a.Barras) >= etiqueta.Barras.size()) continue;
      const auto& b = etiqueta.Barras[std::size_t(a.Barras)];
      const double passo = s.largura + s.espaco;
      // The bar's centre in millimetres from the label's corner, with x folded by the label pitch
      // so every column maps onto the first. In 50 mm columns with no gap and no margin, a centre
      // at 410 dots is 51.3 mm and folds to 1.3 mm.
      const double xMm = std::fmod((b.X + b.Largura / 2.0) * 25.4 / kDpi - s.margemEsquerda, passo);
      const double yMm = (b.Y + b.Altura / 2.0) * 25.4 / kDpi - s.margemTopo;
      for (std::size_t i = 0; i < modelo.elementos.size(); ++i) {
        const ElementoEtiqueta& e = modelo.elementos[i];
        // A 3 mm slack around the box absorbs quiet zones and rounding, and -1 means no barcode
        // element matched.
        if (e.tipo == TipoElemento::Barras && xMm >= e.x - 3 && xMm <= e.x + e.largura + 3 && yMm >= e.y - 3 &&
            yMm <= e.y + e.altura + 3)
          return int(i);
      }
    }
    return -1;
  };
  for (const auto& a : visualizacao::Conferir(r, {s.colunas, kDpi}))
    achados.push_back({elementoDasBarras(a), QString::fromStdString(visualizacao::Descrever(a))});
  return achados;
}

}  // namespace etiquetas
