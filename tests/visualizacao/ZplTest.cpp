// ZPL II as labels written by other programs use it: field positions, text
// blocks, graphics in every encoding, two-dimensional codes, Code 128
// invocation codes, label-wide settings and formats that draw nothing.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

using namespace visualizacao;

namespace {

Resultado Zpl(const std::string& bytes) {
  Parametros p;
  p.Comandos = Linguagem::ZPL;
  p.Largura = 400;
  p.Altura = 300;
  return Renderizar(bytes, p);
}

struct Caixa {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;  // x1, y1 inclusive
  long pretos = 0;
};

Caixa Tinta(const Imagem& imagem) {
  Caixa c;
  for (int y = 0; y < imagem.Altura; ++y)
    for (int x = 0; x < imagem.Largura; ++x)
      if (imagem.Preto(x, y)) {
        c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y), c.x1 = std::max(c.x1, x), c.y1 = std::max(c.y1, y);
        ++c.pretos;
      }
  return c;
}

// The one label of a format, with its warnings checked.
Imagem Unica(const std::string& bytes) {
  const Resultado r = Zpl(bytes);
  EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
  EXPECT_EQ(r.Etiquetas.size(), 1u);
  return r.Etiquetas.empty() ? Imagem() : *r.Etiquetas[0].Figura;
}

std::string Base64(const std::string& bytes) {
  static const char* kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    r += kAlfabeto[v >> 18 & 63];
    r += kAlfabeto[v >> 12 & 63];
    r += i + 1 < bytes.size() ? kAlfabeto[v >> 6 & 63] : '=';
    r += i + 2 < bytes.size() ? kAlfabeto[v & 63] : '=';
  }
  return r;
}

// The CRC the printer checks base 64 graphic data with.
std::string Crc(const std::string& texto) {
  unsigned crc = 0;
  for (const char c : texto) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? (crc << 1 ^ 0x1021) & 0xFFFF : crc << 1 & 0xFFFF;
  }
  char r[8];
  std::snprintf(r, sizeof r, "%04X", crc);
  return r;
}

}  // namespace

TEST(Zpl, FieldPositions) {
  const struct {
    std::string campos;
    int x0, y0;
  } casos[] = {
      {"^FO10,20^GB30,40,30^FS", 10, 20},       {"^FO10.6,20.2^GB30,40,30^FS", 11, 20},  // decimals are whole dots
      {"^FT10,60^GB30,40,30^FS", 10, 20},        // ^FT names the bottom-left corner
      {"^LH5,5^FO10,20^GB30,40,30^FS", 15, 25},  // from the label home
      {"^LS4^FO10,20^GB30,40,30^FS", 6, 20},     // shifted left
      {"^LT7^FO10,20^GB30,40,30^FS", 10, 27},    // moved down
      {"^MUm^FO2,1^GB30,40,30^FS", 16, 8},       // millimetres at 203 dpi
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campos);
    const Caixa t = Tinta(Unica("^XA" + c.campos + "^XZ"));
    EXPECT_EQ(t.x0, c.x0);
    EXPECT_EQ(t.y0, c.y0);
  }
}

TEST(Zpl, FtTextSitsOnItsBaselineAndTurnsAboutIt) {
  const Caixa normal = Tinta(Unica("^XA^FT100,100^A0N,40,30^FDHHH^FS^XZ"));
  EXPECT_LE(normal.y1, 100);
  EXPECT_GE(normal.y1, 85);
  EXPECT_GE(normal.x0, 100);
  // Turned a quarter clockwise, the baseline runs down from the origin and the
  // letters' tops face right.
  const Caixa girada = Tinta(Unica("^XA^FT100,100^A0R,40,30^FDHHH^FS^XZ"));
  EXPECT_GE(girada.x0, 100);
  EXPECT_LE(girada.x0, 115);
  EXPECT_GE(girada.x1, 125);
  EXPECT_GE(girada.y0, 100);
}

TEST(Zpl, ScalableCapitalsStandFromTheFieldTopAndOnTheBaseline) {
  // Capitals three quarters of the cell high: from the top at ^FO, on the
  // baseline at ^FT; accents on capitals rise above the field.
  const Caixa fo = Tinta(Unica("^XA^FO10,50^A0N,100,100^FDHH^FS^XZ"));
  EXPECT_EQ(fo.y0, 50);
  EXPECT_NEAR(fo.y1, 124, 1);
  const Caixa ft = Tinta(Unica("^XA^FT10,150^A0N,100,100^FDHH^FS^XZ"));
  EXPECT_NEAR(ft.y1, 149, 1);
  const Caixa acento = Tinta(Unica("^XA^CI28^FO10,50^A0N,100,100^FDÁ^FS^XZ"));
  EXPECT_LT(acento.y0, 45);
}

TEST(Zpl, Utf8TextDrawsItsAccents) {
  // ^CI28 reads a character from one to four bytes: the same picture as the
  // one-byte page with the same letters.
  const struct { std::string fonte; } fontes[] = {{"^A0N,40,40"}, {"^ADN,36,20"}, {"^AAN,18,10"}};
  for (const auto& f : fontes) {
    SCOPED_TRACE(f.fonte);
    const Imagem utf8 = Unica("^XA^CI28^FO10,10" + f.fonte + "^FDAção é ÚNICA €^FS^XZ");
    const Imagem cp1252 = Unica("^XA^CI27^FO10,10" + f.fonte + "^FDA\xE7\xE3o \xE9 \xDANICA \x80^FS^XZ");
    EXPECT_EQ(utf8.Pontos, cp1252.Pontos);
    // Not the bytes' characters one by one (Ã§ for ç).
    const Imagem bytes = Unica("^XA^CI27^FO10,10" + f.fonte + "^FDAção é ÚNICA €^FS^XZ");
    EXPECT_NE(utf8.Pontos, bytes.Pontos);
  }
  // A text block wraps by characters, not bytes.
  const Imagem bloco = Unica("^XA^CI28^FO0,0^FB120,3,0,L^ADN,18,10^FDçççç çççç çççç^FS^XZ");
  const Imagem bloco1252 =
      Unica("^XA^CI27^FO0,0^FB120,3,0,L^ADN,18,10^FD\xE7\xE7\xE7\xE7 \xE7\xE7\xE7\xE7 \xE7\xE7\xE7\xE7^FS^XZ");
  EXPECT_EQ(bloco.Pontos, bloco1252.Pontos);
  // A broken sequence is a character the font lacks, not the end of the text.
  const Caixa quebrada = Tinta(Unica("^XA^CI28^FO10,10^ADN,18,10^FDA\xC3 B^FS^XZ"));
  EXPECT_GT(quebrada.x1, 10 + 3 * 12);
}

TEST(Zpl, BitmapFontsFollowTheirMatrices) {
  // The font matrices at 203 dpi: capitals from the field's top to the
  // baseline, the glyph filling the matrix across, then the gap.
  const struct {
    char fonte;
    int altura, largura, avanco, base;
  } fontes[] = {
      {'A', 9, 5, 6, 7},     {'B', 11, 7, 9, 11},   {'C', 18, 10, 12, 14}, {'D', 18, 10, 12, 14},
      {'E', 28, 15, 20, 23}, {'F', 26, 13, 16, 21}, {'G', 60, 40, 48, 48}, {'H', 21, 13, 19, 21},
  };
  for (const auto& f : fontes) {
    const std::string fonte =
        std::string("^A") + f.fonte + "N," + std::to_string(f.altura) + "," + std::to_string(f.largura);
    SCOPED_TRACE(fonte);
    const Caixa h = Tinta(Unica("^XA^FO10,10" + fonte + "^FDH^FS^XZ"));
    EXPECT_EQ(h.y0, 10);
    EXPECT_EQ(h.y1, 10 + f.base - 1);
    // The widest letter fills the matrix across.
    const Caixa um = Tinta(Unica("^XA^FO10,10" + fonte + "^FDW^FS^XZ"));
    EXPECT_NEAR(um.x0, 10, 1);
    EXPECT_NEAR(um.x1, 10 + f.largura - 1, 1);
    // The next character starts one matrix and gap further on.
    const Caixa dois = Tinta(Unica("^XA^FO10,10" + fonte + "^FDWW^FS^XZ"));
    EXPECT_EQ(dois.x1 - um.x1, f.avanco);
    // ^FT stands the capitals on the baseline.
    EXPECT_EQ(Tinta(Unica("^XA^FT10,100" + fonte + "^FDH^FS^XZ")).y1, 99);
    // Magnified, each dot of the matrix is drawn twice as wide and high.
    const std::string dobro =
        std::string("^A") + f.fonte + "N," + std::to_string(2 * f.altura) + "," + std::to_string(2 * f.largura);
    const Imagem um0 = Unica("^XA^FO0,0" + fonte + "^FDHg4^FS^XZ");
    const Imagem grande = Unica("^XA^FO0,0" + dobro + "^FDHg4^FS^XZ");
    bool iguais = true;
    for (int y = 0; y < grande.Altura && y / 2 < um0.Altura; ++y)
      for (int x = 0; x < grande.Largura && x / 2 < um0.Largura; ++x)
        iguais = iguais && grande.Preto(x, y) == um0.Preto(x / 2, y / 2);
    EXPECT_TRUE(iguais);
    // Descenders and accented capitals stay in the cell.
    const Caixa acentos = Tinta(Unica("^XA^CI28^FO10,10" + fonte + "^FDÉgÇ^FS^XZ"));
    EXPECT_GE(acentos.y0, 10);
    EXPECT_LE(acentos.y1, 10 + f.altura - 1);
  }
  // A size between multiples takes the nearest: D is 18 x 10, so 70 x 25
  // draws it 4 times as high and 3 times as wide.
  const Caixa alto = Tinta(Unica("^XA^FO10,10^ADN,70,25^FDH^FS^XZ"));
  EXPECT_EQ(alto.y1, 10 + 14 * 4 - 1);
  const Caixa largo = Tinta(Unica("^XA^FO10,10^ADN,70,25^FDW^FS^XZ"));
  EXPECT_NEAR(largo.x1 - largo.x0 + 1, 3 * 10, 1);
  EXPECT_EQ(Tinta(Unica("^XA^FO10,10^ADN,26,14^FDH^FS^XZ")).y1, 10 + 14 - 1);
  // B and H have capitals only: small letters are drawn as capitals.
  for (const std::string fonte : {"^ABN,11,7", "^AHN,21,13"}) {
    SCOPED_TRACE(fonte);
    EXPECT_EQ(Unica("^XA^CI28^FO10,10" + fonte + "^FDcaixa ção^FS^XZ").Pontos,
              Unica("^XA^CI28^FO10,10" + fonte + "^FDCAIXA ÇÃO^FS^XZ").Pontos);
  }
  EXPECT_NE(Unica("^XA^FO10,10^ADN,18,10^FDcaixa^FS^XZ").Pontos, Unica("^XA^FO10,10^ADN,18,10^FDCAIXA^FS^XZ").Pontos);
}

TEST(Zpl, StoredFormatsAreRecalledWithTheirNumberedFields) {
  const std::string guardado =
      "^XA^DFR:ETQ.ZPL^FS^FO10,10^A0N,40,40^FN1\"Nome\"^FS^BY2^FO10,60^BCN,50,N,N,N^FN2^FDPADRAO^FS^XZ";
  const Resultado r = Zpl(guardado + "^XA^XFR:ETQ.ZPL^FS^FN1^FDAB^FS^FN2^FD12345^FS^XZ^XA^XFETQ^FN1^FDCD^FS^XZ");
  EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
  ASSERT_EQ(r.Etiquetas.size(), 2u);  // the format that stores prints nothing
  const Imagem direta = Unica("^XA^FO10,10^A0N,40,40^FDAB^FS^BY2^FO10,60^BCN,50,N,N,N^FD12345^FS^XZ");
  EXPECT_EQ(r.Etiquetas[0].Figura->Pontos, direta.Pontos);
  // A field not given keeps the stored format's own data.
  ASSERT_EQ(r.Etiquetas[1].Textos.size(), 1u);
  EXPECT_EQ(r.Etiquetas[1].Textos[0].Texto, "CD");
  ASSERT_EQ(r.Etiquetas[1].Barras.size(), 1u);
  EXPECT_EQ(r.Etiquetas[1].Barras[0].Dados, "PADRAO");
  const Resultado nenhum = Zpl("^XA^XFR:NADA.ZPL^FS^FN1^FDX^FS^XZ");
  EXPECT_TRUE(nenhum.Etiquetas.empty());
  ASSERT_EQ(nenhum.Avisos.size(), 1u);
  EXPECT_NE(nenhum.Avisos[0].Mensagem.find("formato não guardado"), std::string::npos);
}

TEST(Zpl, FieldBlocksWrapAndJustify) {
  // Ten-dot font D cells: 12 dots a character, so 8 characters a 100-dot line.
  const Caixa tres = Tinta(Unica("^XA^FO0,0^FB100,3,4,L^ADN,18,10^FDAAAA BBBB CCCC^FS^XZ"));
  EXPECT_GT(tres.y1, 2 * 22);  // three lines of 18 dots and a gap of 4
  EXPECT_LT(tres.x1, 100);
  const Caixa direita = Tinta(Unica("^XA^FO0,0^FB100,1,0,R^ADN,18,10^FDAB^FS^XZ"));
  EXPECT_GT(direita.x0, 70);
  const Caixa quebra = Tinta(Unica("^XA^FO0,0^FB300,2,0,L^ADN,18,10^FDAB\\&CD^FS^XZ"));
  EXPECT_GT(quebra.y1, 18);  // "\&" starts a line
  // ... and the new line is measured from its start.
  const Caixa depois = Tinta(Unica("^XA^FO0,0^FB300,3,0,L^ADN,18,10^FDAAAAAAAAAAAAAAAAAAAA\\&BB CC^FS^XZ"));
  EXPECT_LT(depois.y1, 2 * 18);
  // Lines past the block's last print over it.
  const Caixa uma = Tinta(Unica("^XA^FO0,0^FB50,1,0,L^ADN,18,10^FDAAAA BBBB CCCC^FS^XZ"));
  EXPECT_LT(uma.y1, 18);
}

TEST(Zpl, TextBoxesWrapAndCutWhatDoesNotFit) {
  const std::string texto = "^FDum dois tres quatro cinco seis sete oito nove dez onze doze^FS^XZ";
  const Caixa caixa = Tinta(Unica("^XA^FO10,10^A0N,20,20^TBN,100,45" + texto));
  EXPECT_GE(caixa.x0, 10);
  EXPECT_LT(caixa.x1, 10 + 100);
  EXPECT_NEAR(caixa.y0, 10, 2);
  EXPECT_LT(caixa.y1, 10 + 45);
  // Two lines of 20 dots fit in 45: the second line is there, the third not.
  EXPECT_GT(caixa.y1, 10 + 25);
  const Caixa uma = Tinta(Unica("^XA^FO10,10^A0N,20,20^TBN,100,30" + texto));
  EXPECT_LT(uma.y1, 10 + 22);
}

TEST(Zpl, JustifiedBlocksFillEachLineButTheLast) {
  // Font D: 12 dots a character, the last 2 of them the gap. "AAAA BBBB CCCC"
  // takes 168 of the 200 dots; justified, its words reach the right edge.
  const struct {
    std::string bloco, dados;
    int direitaPrimeira, direitaSegunda;  // where each line's ink ends (inclusive)
  } casos[] = {
      {"^FB200,2,0,J", "AAAA BBBB CCCC DDDD EEEE", 197, 105},
      {"^FB200,2,0,L", "AAAA BBBB CCCC DDDD EEEE", 165, 105},
      // A line that ends a paragraph stays as it is, as does a lone word.
      {"^FB200,2,0,J", "AAAA BBBB\\&CCCC DDDD", 105, 105},
      {"^FB200,3,0,J", "AAAAAAAAAAAAAAAAA BB", 189, 45},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bloco + " " + c.dados);
    const Imagem etiqueta = Unica("^XA^FO0,0" + c.bloco + "^ADN,18,10^FD" + c.dados + "^FS^XZ");
    const auto direita = [&](int y0) {
      int x1 = -1;
      for (int y = y0; y < y0 + 18; ++y)
        for (int x = 0; x < etiqueta.Largura; ++x)
          if (etiqueta.Preto(x, y)) x1 = std::max(x1, x);
      return x1;
    };
    EXPECT_NEAR(direita(0), c.direitaPrimeira, 1);
    EXPECT_NEAR(direita(18), c.direitaSegunda, 1);
  }
  // The room is shared among the spaces: the middle word sits halfway.
  const Imagem tres = Unica("^XA^FO0,0^FB200,2,0,J^ADN,18,10^FDAAAA BBBB CCCC DDDD^FS^XZ");
  int bx0 = -1;
  for (int x = 50; x < 200 && bx0 < 0; ++x)
    for (int y = 0; y < 18; ++y)
      if (tres.Preto(x, y)) bx0 = x;
  EXPECT_NEAR(bx0, 48 + 28, 2);
}

TEST(Zpl, GraphicFieldsInEveryEncoding) {
  // A 16 x 4 picture: a black left half on every row.
  const std::string raster("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8);
  std::string z(64, '\0');
  uLongf tamanho = z.size();
  compress(reinterpret_cast<Bytef*>(z.data()), &tamanho, reinterpret_cast<const Bytef*>(raster.data()), raster.size());
  z.resize(tamanho);
  const std::string dados[] = {
      "FF00FF00FF00FF00",              // plain hexadecimal
      "FF00\r\nFF00\r\nFF00\r\nFF00",  // rows on lines of their own
      "FF00:::",                       // ":" repeats the row above
      "HF,:::",                        // "H" doubles the next digit, "," ends the row with white
      ":B64:" + Base64(raster) + ":" + Crc(Base64(raster)),
      ":Z64:" + Base64(z) + ":" + Crc(Base64(z)),
      ":Z64:" + Base64(z),  // no CRC at all
  };
  for (const auto& d : dados) {
    SCOPED_TRACE(d);
    const Caixa t = Tinta(Unica("^XA^FO20,30^GFA,8,8,2," + d + "^FS^XZ"));
    EXPECT_EQ(t.pretos, 32);
    EXPECT_EQ(t.x0, 20);
    EXPECT_EQ(t.y0, 30);
    EXPECT_EQ(t.x1, 27);
    EXPECT_EQ(t.y1, 33);
  }
  // Binary (B) and compressed binary (C, zlib) data, raw or as base 64 text,
  // are taken by their byte count.
  const std::string binarios[] = {
      "^GFB,8,8,2," + raster,
      "^GFC," + std::to_string(z.size()) + ",8,2," + z,
      "^GFB," + std::to_string(5 + Base64(raster).size() + 5) + ",8,2,:B64:" + Base64(raster) + ":" +
          Crc(Base64(raster)),
      "^GFC," + std::to_string(5 + Base64(z).size() + 5) + ",8,2,:Z64:" + Base64(z) + ":" + Crc(Base64(z)),
  };
  for (const auto& g : binarios) {
    SCOPED_TRACE(g);
    EXPECT_EQ(Tinta(Unica("^XA^FO20,30" + g + "^FS^XZ")).pretos, 32);
  }
  ASSERT_EQ(Crc("123456789"), "31C3");  // the polynomial's check value
  // A CRC that does not match the text is a finding; the picture is drawn.
  const Resultado crc = Zpl("^XA^FO20,30^GFA,8,8,2,:Z64:" + Base64(z) + ":0000^FS^XZ");
  ASSERT_EQ(crc.Avisos.size(), 1u);
  EXPECT_NE(crc.Avisos[0].Mensagem.find("CRC"), std::string::npos);
  EXPECT_EQ(Tinta(*crc.Etiquetas.at(0).Figura).pretos, 32);
  // Binary data may hold a caret.
  const Caixa b = Tinta(Unica(std::string("^XA^FO0,0^GFB,2,2,2,^^^FS^XZ")));
  EXPECT_EQ(b.pretos, 10);  // "^" is 0x5E: five black dots
  // ~DG stores a compressed picture for ^XG.
  const Caixa dg = Tinta(Unica("~DGR:LOGO.GRF,8,2,FF00:::^XA^FO5,5^XGR:LOGO.GRF,2,1^FS^XZ"));
  EXPECT_EQ(dg.pretos, 64);
}

TEST(Zpl, TwoDimensionalCodesReadBack) {
  const struct {
    std::string campo;
    Simbologia tipo;
    std::string dados;
  } casos[] = {
      {"^BQN,2,4^FDQA,https://example.com/rastreio?id=12345^FS", Simbologia::QRCode,
       "https://example.com/rastreio?id=12345"},
      {"^BQN,2,4^FDHM,AABC123^FS", Simbologia::QRCode, "ABC123"},
      {"^BXN,5,200^FDLOTE 4711 VAL 2027-01^FS", Simbologia::DataMatrix, "LOTE 4711 VAL 2027-01"},
      {"^BY2^B7N,6,2,4^FDPDF417 ETIQUETA 123^FS", Simbologia::PDF417, "PDF417 ETIQUETA 123"},
      {"^BON,4^FDAZTEC 98765^FS", Simbologia::Aztec, "AZTEC 98765"},
      {"^BY2^BCN,60,Y,N,N^FD>;123456>6AB^FS", Simbologia::Code128, "123456AB"},
      {"^BY2^BCN,60,Y,N,N^FD>:ABC>5123456^FS", Simbologia::Code128, "ABC123456"},
      {"^BY2^BCN,60,N,N,N,A^FD12345678^FS", Simbologia::Code128, "12345678"},
      {"^BY2^BCN,60,Y,N,N,D^FD(01)07891234567895(10)ABC^FS", Simbologia::Code128, "(01)07891234567895(10)ABC"},
      // UCC case mode: 19 digits and their check digit.
      {"^BY2^BCN,60,Y,N,N,U^FD1234567890123456789^FS", Simbologia::Code128, "12345678901234567890"},
      {"^BY2^BCN,60,Y,N,N,U^FD12345^FS", Simbologia::Code128, "12345000000000000007"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    const Resultado r = Zpl("^XA^FO20,20" + c.campo + "^XZ");
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    ASSERT_EQ(r.Etiquetas[0].Barras.size(), 1u);
    const auto& b = r.Etiquetas[0].Barras[0];
    EXPECT_EQ(b.Tipo, c.tipo);
    EXPECT_EQ(b.X, 20);
    // A QR code at ^FO starts 10 dots below it.
    EXPECT_EQ(b.Y, c.tipo == Simbologia::QRCode ? 30 : 20);
    const auto achados = Conferir(r);
    EXPECT_TRUE(achados.empty()) << Descrever(achados.front());
    const auto leitura = LerBarras(*r.Etiquetas[0].Figura, b);
    ASSERT_TRUE(leitura);
    if (c.tipo != Simbologia::Code128) {
      EXPECT_EQ(leitura->Texto, c.dados);
    }
    if (c.campo.find(",U^") != std::string::npos) EXPECT_EQ(b.Dados, c.dados);
  }
  // A QR code stands upright whatever turn its field or ^FW asks.
  for (const std::string campo : {"^FWR^FO20,20^BQN,2,4", "^FO20,20^BQR,2,4", "^FWB^FO20,20^BQ,2,4"}) {
    SCOPED_TRACE(campo);
    const Resultado r = Zpl("^XA" + campo + "^FDQA,ETIQUETA 42^FS^XZ");
    const auto& b = r.Etiquetas.at(0).Barras.at(0);
    EXPECT_EQ(b.Graus, 0);
    EXPECT_EQ(b.X, 20);
    EXPECT_EQ(b.Y, 30);
    ASSERT_TRUE(LerBarras(*r.Etiquetas[0].Figura, b));
    EXPECT_EQ(LerBarras(*r.Etiquetas[0].Figura, b)->Texto, "ETIQUETA 42");
  }
  // The Data Matrix size and the PDF417 rows asked for.
  const Resultado dm = Zpl("^XA^FO20,20^BXN,5,200,22,22^FD0107891234567895^FS^XZ");
  EXPECT_EQ(dm.Etiquetas.at(0).Barras.at(0).Largura, 22 * 5);
  EXPECT_TRUE(Conferir(dm).empty());
  // A rectangle is wider than high whichever way its sides are given.
  for (const std::string lados : {"16,48", "48,16"}) {
    const Resultado retangulo = Zpl("^XA^FO20,20^BXN,5,200," + lados + "^FDRET^FS^XZ");
    EXPECT_EQ(retangulo.Etiquetas.at(0).Barras.at(0).Largura, 48 * 5);
    EXPECT_EQ(retangulo.Etiquetas.at(0).Barras.at(0).Altura, 16 * 5);
    EXPECT_TRUE(Conferir(retangulo).empty());
  }
  // Neither asked: about twice as many columns (17 modules each, 69 more
  // for the start, stop and row indicators) as rows.
  const Resultado proporcao = Zpl("^XA^FO10,20^BY2^B7N,4^FDPDF417 com colunas^FS^XZ");
  const auto& simbolo = proporcao.Etiquetas.at(0).Barras.at(0);
  const int colunasDoSimbolo = (simbolo.Largura / 2 - 69) / 17, linhasDoSimbolo = simbolo.Altura / 4;
  EXPECT_NEAR(colunasDoSimbolo, 2 * linhasDoSimbolo, 2) << colunasDoSimbolo << " x " << linhasDoSimbolo;
  EXPECT_TRUE(Conferir(proporcao).empty()) << Descrever(Conferir(proporcao).front());
  const Resultado pdf = Zpl("^XA^FO20,20^BY2^B7N,4,2,,20^FDVinte linhas^FS^XZ");
  EXPECT_EQ(pdf.Etiquetas.at(0).Barras.at(0).Altura, 20 * 4);
  EXPECT_TRUE(Conferir(pdf).empty());
  // GS1 data through FNC1 invocation codes is drawn as GS1-128, each FNC1
  // where the data puts it (this one after a fixed-length identifier).
  Parametros largo;
  largo.Comandos = Linguagem::ZPL;
  largo.Largura = 800;
  const Resultado gs1 = Renderizar("^XA^FO20,20^BY2^BCN,60,Y,N,N^FD>;>80107891234567895>810ABC^FS^XZ", largo);
  EXPECT_TRUE(Conferir(gs1).empty()) << Descrever(Conferir(gs1).front());
  const auto& barras = gs1.Etiquetas.at(0).Barras.at(0);
  EXPECT_EQ(barras.Dados, "[01]07891234567895[10]ABC");
  EXPECT_EQ(LerBarras(*gs1.Etiquetas[0].Figura, barras)->Texto,
            "0107891234567895\x1d"
            "10ABC");
}

// A line barcode turned by any quarter reads back, where it was drawn.
TEST(Zpl, LineBarcodesTurnedByAnyQuarterReadBack) {
  for (const char giro : {'N', 'R', 'I', 'B'}) {
    for (const std::string& campo : {std::string("^BY2^BE") + giro + ",80,Y,N^FD7891234567895^FS",
                                     std::string("^BY2^BC") + giro + ",60,Y,N,N^FDABC123^FS"}) {
      SCOPED_TRACE(campo);
      const Resultado r = Zpl("^XA^LL600^FO100,100" + campo + "^XZ");
      const auto& b = r.Etiquetas.at(0).Barras.at(0);
      const auto leitura = LerBarras(*r.Etiquetas[0].Figura, b);
      ASSERT_TRUE(leitura);
      EXPECT_EQ(leitura->Texto, b.Tipo == Simbologia::EAN13 ? "7891234567895" : "ABC123");
      EXPECT_GE(leitura->X, b.X);
      EXPECT_GE(leitura->Y, b.Y);
      EXPECT_TRUE(Conferir(r).empty());
    }
  }
}

TEST(Zpl, WideElementsFollowTheRatio) {
  // Code 39: a character is three wide and six narrow elements, a narrow gap
  // between characters; "AB" prints as *AB*. Wide elements are the ratio
  // times the module in whole dots (2.5 x 3 makes 7).
  const struct {
    std::string by;
    int largura;
  } casos[] = {{"^BY2", 4 * (3 * 6 + 6 * 2) + 3 * 2},
               {"^BY2,2.0", 4 * (3 * 4 + 6 * 2) + 3 * 2},
               {"^BY3,2.5", 4 * (3 * 7 + 6 * 3) + 3 * 3}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.by);
    const Resultado r = Zpl("^XA" + c.by + "^FO20,20^B3N,N,60,N,N^FDAB^FS^XZ");
    const auto& b = r.Etiquetas.at(0).Barras.at(0);
    EXPECT_EQ(b.Largura, c.largura);
    EXPECT_EQ(b.Altura, 60);
    EXPECT_TRUE(Conferir(r).empty()) << Descrever(Conferir(r).front());
  }
}

TEST(Zpl, EverySymbologyIsDrawnAndReadBackWhereAReaderKnowsIt) {
  const struct {
    std::string campo;
    Simbologia tipo;
    int altura;  // of the bars, when the command sets it
  } casos[] = {
      {"^BKN,N,60,N,N^FDA12345B", Simbologia::Codabar, 60},
      {"^BKN,N,60,N,N,B,D^FD12345", Simbologia::Codabar, 60},
      {"^B1N,N,60,N,N^FD123456", Simbologia::Code11, 60},
      {"^B2N,60,N,N^FD12345678", Simbologia::Interleaved2de5, 60},
      {"^BJN,60,N,N^FD123456", Simbologia::Standard2de5, 60},
      {"^BIN,60,N,N^FD123456", Simbologia::Industrial2de5, 60},
      {"^BLN,60,N^FDABC123", Simbologia::Logmars, 60},
      {"^BPN,N,60,N,N^FD12345", Simbologia::Plessey, 60},
      {"^BMN,N,60,N,N^FD12345", Simbologia::MSI, 60},
      {"^B9N,60,N^FD1230000045", Simbologia::UPCE, 0},
      {"^BSN,40,N^FD12345", Simbologia::ExtensaoUpcEan, 40},
      {"^BZN,40,N^FD12345", Simbologia::Postnet, 40},
      {"^BZN,40,N,N,1^FD12345678901", Simbologia::Planet, 40},
      {"^B5N,40,N^FD12345678901", Simbologia::Planet, 40},
      {"^BRN,1,2^FD0001234567890", Simbologia::DataBar, 0},
      {"^BRN,2,2^FD0001234567890", Simbologia::DataBar, 13 * 2},
      {"^BRN,3,2^FD0001234567890", Simbologia::DataBar, 0},
      {"^BRN,5,2^FD0001234567890", Simbologia::DataBarLimitado, 0},
      {"^BRN,6,2,1,25,4^FD0100012345678905", Simbologia::DataBarExpandidoEmpilhado, 0},
      {"^BFN,6,10^FDMICRO PDF 123", Simbologia::MicroPDF417, 0},
      {"^BBN,10,,10,4^FDCODABLOCK 123456", Simbologia::Codablock, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    const Resultado r = Zpl("^XA^BY2^FO20,20" + c.campo + "^FS^XZ");
    EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    const auto& b = r.Etiquetas[0].Barras.at(0);
    EXPECT_EQ(b.Tipo, c.tipo);
    EXPECT_EQ(b.X, 20);
    EXPECT_EQ(b.Y, 20);
    if (c.altura) {
      EXPECT_EQ(b.Altura, c.altura);
    }
    EXPECT_GT(Tinta(*r.Etiquetas[0].Figura).pretos, 0);
    EXPECT_TRUE(Conferir(r).empty()) << Descrever(Conferir(r).front());
  }
  // The expanded DataBar in one row of 22 segments, on a wider label.
  Parametros largo;
  largo.Comandos = Linguagem::ZPL;
  largo.Largura = 800;
  const Resultado expandido = Renderizar("^XA^FO20,20^BRN,6,2,1,25,22^FD(01)00012345678905(10)ABC^FS^XZ", largo);
  EXPECT_EQ(expandido.Etiquetas.at(0).Barras.at(0).Tipo, Simbologia::DataBarExpandido);
  EXPECT_TRUE(Conferir(expandido).empty()) << Descrever(Conferir(expandido).front());
  // MicroPDF417 and CODABLOCK rows as high as asked.
  const Resultado micro = Zpl("^XA^BY2^FO20,20^BFN,6,10^FDMICRO PDF 123^FS^XZ");
  EXPECT_EQ(micro.Etiquetas.at(0).Barras.at(0).Altura % 6, 0);
  // Codabar data gets the start and stop characters asked, A unless told.
  EXPECT_EQ(Zpl("^XA^FO20,20^BKN,N,60,N,N,B,D^FD12345^FS^XZ").Etiquetas.at(0).Barras.at(0).Dados, "B12345D");
  EXPECT_EQ(Zpl("^XA^FO20,20^BKN,N,60,N,N^FD12345^FS^XZ").Etiquetas.at(0).Barras.at(0).Dados, "A12345A");
  // Check digits asked for are added to the data: Code 39's modulo 43,
  // 2 of 5's modulo 10.
  EXPECT_EQ(Zpl("^XA^FO20,20^B3N,Y,60,N,N^FDAB12^FS^XZ").Etiquetas.at(0).Barras.at(0).Dados, "AB12O");
  EXPECT_EQ(Zpl("^XA^FO20,20^B2N,60,N,N,Y^FD123456789^FS^XZ").Etiquetas.at(0).Barras.at(0).Dados, "1234567895");
  for (const std::string campo : {"^B3N,Y,60,N,N^FDAB12", "^B2N,60,N,N,Y^FD123456789"})
    EXPECT_TRUE(Conferir(Zpl("^XA^BY2^FO20,20" + campo + "^FS^XZ")).empty());
  // A composite DataBar is a finding.
  const auto composta = Zpl("^XA^FO20,20^BRN,7,2^FD12345678901|ABC^FS^XZ").Avisos;
  ASSERT_EQ(composta.size(), 1u);
  EXPECT_NE(composta[0].Mensagem.find("composta"), std::string::npos);
  const auto semTipo = Zpl("^XA^FO20,20^BRN,0,2^FD1^FS^XZ").Avisos;
  ASSERT_EQ(semTipo.size(), 1u);
  EXPECT_EQ(semTipo[0].Mensagem.find("composta"), std::string::npos);
  const auto vazio = Zpl("^XA^FO20,20^BRN,1,2^FD^FS^XZ").Avisos;
  ASSERT_EQ(vazio.size(), 1u);
  EXPECT_NE(vazio[0].Mensagem.find("vazio"), std::string::npos);
}

TEST(Zpl, Code128SubsetsAsTheInvocationCodesSay) {
  // Start code, subset changes and function codes as sent; the symbol's
  // width tells how the data was packed (11 modules a value, 13 the stop).
  const struct {
    std::string dados, lido;
    int valores;  // start, data, check; the stop apart
  } casos[] = {
      {">;123456", "123456", 1 + 3 + 1},
      {">:123456", "123456", 1 + 6 + 1},  // subset B: a digit a value
      {">:ABC>5123456", "ABC123456", 1 + 3 + 1 + 3 + 1},
      {">;12345", "12345", 1 + 2 + 2 + 1},  // the odd digit goes to subset B
      {">9AB>6cd>5000", "ABcd000", 1 + 2 + 1 + 2 + 1 + 1 + 1 + 1 + 1},
      {">:a><b>=c", "a>b~c", 1 + 5 + 1},
      {">;>800123456789012345675", "00123456789012345675", 1 + 1 + 10 + 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dados);
    Parametros p;
    p.Comandos = Linguagem::ZPL;
    p.Largura = 800;
    const Resultado r = Renderizar("^XA^FO10,10^BY2^BCN,50,N,N,N^FD" + c.dados + "^FS^XZ", p);
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    const auto& b = r.Etiquetas[0].Barras.at(0);
    EXPECT_EQ(b.Largura, 2 * (c.valores * 11 + 13));
    const auto leitura = LerBarras(*r.Etiquetas[0].Figura, b);
    ASSERT_TRUE(leitura);
    EXPECT_EQ(leitura->Texto, c.lido);
    EXPECT_TRUE(Conferir(r).empty()) << Descrever(Conferir(r).front());
  }
  // Every value of subsets B and C reads back: no bar pattern is off.
  std::vector<std::string> todos;
  for (int inicio = 0; inicio < 100; inicio += 25) {
    std::string pares = ">;";
    for (int v = inicio; v < inicio + 25; ++v) pares += std::to_string(v / 10) + std::to_string(v % 10);
    todos.push_back(pares);
  }
  for (int inicio = ' '; inicio < 127; inicio += 24) {
    std::string letras = ">:";
    for (int c = inicio; c < inicio + 24 && c < 127; ++c)
      letras += c == '^' ? std::string() : c == '>' ? "><" : std::string(1, static_cast<char>(c));
    todos.push_back(letras);
  }
  for (const auto& dados : todos) {
    SCOPED_TRACE(dados);
    Parametros p;
    p.Comandos = Linguagem::ZPL;
    p.Largura = 800;
    const Resultado r = Renderizar("^XA^FO10,10^BY2^BCN,50,N,N,N^FD" + dados + "^FS^XZ", p);
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    const auto leitura = LerBarras(*r.Etiquetas[0].Figura, r.Etiquetas[0].Barras.at(0));
    ASSERT_TRUE(leitura);
    std::string esperado = dados.substr(2);
    for (std::size_t q; (q = esperado.find("><")) != std::string::npos;) esperado.replace(q, 2, ">");
    EXPECT_EQ(leitura->Texto, esperado);
  }
}

TEST(Zpl, MaxiCodeCarriesItsPrimaryMessage) {
  const struct {
    std::string campo, lido;
  } casos[] = {
      // Mode 2: class 001, country 840, a 9-digit postal code; the carrier
      // header stays first when read back.
      {"^BD2^FH^FD001840152382802[)>_1E01_1D961Z00004951_1DUPSN_1E_04",
       "[)>\x1e"
       "01\x1d"
       "96152382802\x1d"
       "840\x1d"
       "001\x1d"
       "1Z00004951\x1dUPSN\x1e\x04"},
      {"^BD3^FD001076A1B2C3LOJA 7",
       "A1B2C3\x1d"
       "076\x1d"
       "001\x1dLOJA 7"},
      {"^BD4^FDMAXICODE MODO 4", "MAXICODE MODO 4"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    Parametros p;
    p.Comandos = Linguagem::ZPL;
    p.Largura = 400;
    p.Altura = 400;
    const Resultado r = Renderizar("^XA^FO20,20" + c.campo + "^FS^XZ", p);
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    ASSERT_EQ(r.Etiquetas[0].Barras.size(), 1u);
    const auto& b = r.Etiquetas[0].Barras[0];
    EXPECT_EQ(b.Tipo, Simbologia::MaxiCode);
    EXPECT_NEAR(b.Largura, 225, 15);  // an inch and a tenth at 203 dpi
    const auto leitura = LerBarras(*r.Etiquetas[0].Figura, b);
    ASSERT_TRUE(leitura);
    EXPECT_EQ(leitura->Texto, c.lido);
    const auto achados = Conferir(r);
    EXPECT_TRUE(achados.empty()) << Descrever(achados.front());
  }
  const Resultado curta = Zpl("^XA^FO20,20^BD2^FD0018401^FS^XZ");
  ASSERT_EQ(curta.Avisos.size(), 1u);
  EXPECT_NE(curta.Avisos[0].Mensagem.find("mensagem primária"), std::string::npos);
}

TEST(Zpl, LabelWideSettings) {
  const Caixa normal = Tinta(Unica("^XA^FO10,20^GB30,40,30^FS^XZ"));
  // ^LR: every field reverses what is below it.
  const Imagem reversa = Unica("^XA^LRY^FO0,0^GB100,100,100^FS^FO10,10^GB20,20,20^FS^XZ");
  EXPECT_FALSE(reversa.Preto(15, 15));
  EXPECT_TRUE(reversa.Preto(50, 50));
  // ^PM: mirrored; ^PO I: turned half round.
  const Caixa espelhada = Tinta(Unica("^XA^PMY^FO10,20^GB30,40,30^FS^XZ"));
  EXPECT_EQ(espelhada.x1, 400 - 1 - normal.x0);
  EXPECT_EQ(espelhada.y0, normal.y0);
  const Caixa invertida = Tinta(Unica("^XA^POI^FO10,20^GB30,40,30^FS^XZ"));
  EXPECT_EQ(invertida.y1, 300 - 1 - normal.y0);
  // Rounded corners: the box's corner dot is left white, its sides are not.
  const Imagem redonda = Unica("^XA^FO10,10^GB100,60,4,B,8^FS^XZ");
  EXPECT_FALSE(redonda.Preto(10, 10));
  EXPECT_TRUE(redonda.Preto(60, 10) && redonda.Preto(10, 40) && redonda.Preto(109, 40));
  EXPECT_FALSE(redonda.Preto(60, 40));
  EXPECT_EQ(Tinta(redonda).x1, 109);
  EXPECT_EQ(Tinta(redonda).y1, 69);
  // White boxes clear; diagonal lines and circles.
  const Imagem branca = Unica("^XA^FO0,0^GB100,100,100^FS^FO10,10^GB20,20,20,W^FS^XZ");
  EXPECT_FALSE(branca.Preto(15, 15));
  // A diagonal fills its box corner to corner, its rows as thick as asked.
  const Imagem diagonal = Unica("^XA^FO0,0^GD100,100,3,B,R^FS^XZ");
  const Caixa caixaDiagonal = Tinta(diagonal);
  EXPECT_EQ(caixaDiagonal.x0, 0);
  EXPECT_EQ(caixaDiagonal.x1, 99);
  EXPECT_EQ(caixaDiagonal.y1, 99);
  EXPECT_EQ(caixaDiagonal.pretos, 100 * 3);
  EXPECT_TRUE(diagonal.Preto(97, 0) && diagonal.Preto(99, 0) && !diagonal.Preto(96, 0));
  EXPECT_TRUE(diagonal.Preto(0, 99) && diagonal.Preto(2, 99) && !diagonal.Preto(3, 99));
  EXPECT_FALSE(diagonal.Preto(5, 5));
  EXPECT_TRUE(Unica("^XA^FO0,0^GD100,100,3,B,L^FS^XZ").Preto(0, 0));
  const Imagem circulo = Unica("^XA^FO0,0^GC100,4^FS^XZ");
  EXPECT_TRUE(circulo.Preto(50, 1));
  EXPECT_FALSE(circulo.Preto(50, 50));
  // ^PW and ^LL size their own format's label; narrower than the stock, it
  // is centred on it.
  const Imagem pequena = Unica("^XA^PW200^LL100^FO0,0^GB10,10,10^FS^XZ");
  EXPECT_EQ(pequena.Largura, 400);
  EXPECT_EQ(pequena.Altura, 100);
  EXPECT_EQ(Tinta(pequena).x0, (400 - 200) / 2);
  const Imagem larga = Unica("^XA^PW600^FO0,0^GB10,10,10^FS^XZ");
  EXPECT_EQ(larga.Largura, 600);
  EXPECT_EQ(Tinta(larga).x0, 0);
  // Barcodes turned every way, by their field or with the label, read back.
  for (const std::string rotulo :
       {"^XA^POI^BY2^FO20,20^BCN,60,Y,N^FDAB12^FS^XZ", "^XA^BY2^FO20,20^BCI,60,Y,N^FDAB12^FS^XZ",
        "^XA^BY2^FO20,20^BCB,60,Y,N^FDAB12^FS^XZ", "^XA^BY2^FO20,20^BCR,60,Y,N^FDAB12^FS^XZ",
        "^XA^POI^BY2^FO20,20^B3B,N,60,Y,N^FDAB12^FS^XZ", "^XA^POI^BY2^FO50,40^BEN,60,Y,N^FD789100031550^FS^XZ"}) {
    SCOPED_TRACE(rotulo);
    const Resultado r = Zpl(rotulo);
    ASSERT_EQ(r.Etiquetas.at(0).Barras.size(), 1u);
    EXPECT_TRUE(Conferir(r).empty()) << Descrever(Conferir(r).front());
  }
  // ^POI turns the whole stock, ^PW's margins too.
  const Caixa centrada = Tinta(Unica("^XA^PW200^POI^FO10,20^GB30,40,30^FS^XZ"));
  EXPECT_EQ(centrada.x1, 400 - 1 - (100 + 10));
  EXPECT_EQ(centrada.y1, 300 - 1 - 20);
  // The third field of ^FO and ^FT, or ^FW's second: 1 puts the text's
  // right edge at x; barcodes and graphics stay right of x.
  const Caixa esquerda = Tinta(Unica("^XA^FO100,20^A0N,40,40^FDTEXTO^FS^XZ"));
  for (const std::string campo : {"^FO300,20,1", "^FW,1^FO300,20", "^FT300,51,1"}) {
    SCOPED_TRACE(campo);
    const Caixa direita = Tinta(Unica("^XA" + campo + "^A0N,40,40^FDTEXTO^FS^XZ"));
    EXPECT_NEAR(direita.x1, 299, 2);
    EXPECT_EQ(direita.x1 - direita.x0, esquerda.x1 - esquerda.x0);
  }
  for (const std::string campo : {"^FO100,20,0", "^FO100,20,2", "^FO100,20,1"})
    EXPECT_EQ(Tinta(Unica("^XA" + campo + "^GB30,40,30^FS^XZ")).x0, 100);
}

TEST(Zpl, EachLabelStartsBlank) {
  // Whatever the label before drew, turned or not, the next starts white.
  for (const std::string antes : {"", "^POI", "^PMY", "^POI^PMY"}) {
    SCOPED_TRACE(antes);
    const Resultado r = Zpl("^XA" + antes + "^FO10,10^GB50,280,50^FS^XZ^XA^PON^PMN^FO200,200^GB5,5,5^FS^XZ");
    ASSERT_EQ(r.Etiquetas.size(), 2u);
    const Caixa segunda = Tinta(*r.Etiquetas[1].Figura);
    EXPECT_EQ(segunda.pretos, 25);
    EXPECT_EQ(segunda.x0, 200);
  }
}

TEST(Zpl, ChangedPrefixesAndDelimiters) {
  const Caixa t = Tinta(Unica("^XA^CC+^CD;+FO10;20+GB30;40;30+FS+XZ"));
  EXPECT_EQ(t.x0, 10);
  EXPECT_EQ(t.y0, 20);
  const Resultado r = Zpl("~CT#^XA^FO10,20^FDA~B^FS^XZ#HS");
  EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
  ASSERT_EQ(r.Etiquetas.size(), 1u);
  EXPECT_EQ(r.Etiquetas[0].Textos.at(0).Texto, "A~B");
}

TEST(Zpl, FormatsThatDrawNothingPrintNoLabel) {
  const Resultado r = Zpl("^XA^MMT^PW400^LL300^MNY^XZ^XA^XZ\r\n^XA^FO10,10^GB10,10,10^FS^XZ");
  EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
  ASSERT_EQ(r.Etiquetas.size(), 1u);
  EXPECT_EQ(r.Etiquetas[0].Numero, 1);
}

TEST(Zpl, FontsThePrinterWasGivenAreScalable) {
  // A downloaded or mapped font is drawn at the height asked, not as font A.
  for (const char* fonte : {"^A1N,60,40", "^A@N,60,40,E:ARIAL.TTF", "^CWQ,E:ARIAL.TTF^AQN,60,40"}) {
    SCOPED_TRACE(fonte);
    const Caixa t = Tinta(Unica(std::string("^XA^FO10,10") + fonte + "^FDHH^FS^XZ"));
    EXPECT_GT(t.y1 - t.y0, 30);
  }
}
