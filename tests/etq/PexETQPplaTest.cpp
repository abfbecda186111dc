// PPLA writer: every record, the ranges it checks and its refusals.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ApoioWriters.h"
#include "etq/PexETQ.h"
#include "etq/PexETQPpla.h"

using namespace etq;
using etq_teste::EsperarErro;

namespace {

// Checks the PPLA writer TPexETQPpla on its own, without the driver. The fixture puts the writer
// in tenths of millimetres, where coordinates go out unchanged. It also wraps the text and barcode
// calls with constant positions, so each table case varies only the fields under test. Each case
// either compares the whole record or expects the refusal message through EsperarErro. The writer
// keeps state between calls (unit, DPI, temperature, speed, the reverse attribute), so tests that
// change it rely on each TEST_F building a fresh fixture.
constexpr auto orNormal = TPexETQOrientacao::orNormal;

class Ppla : public ::testing::Test {
 protected:
  // In tenths of millimetres a row of 20 and a column of 90 go out as 0020 and 0090. In
  // millimetres they are multiplied by ten, as ControlBytesInDataBecomeBlanks shows.
  Ppla() { ppla.Unidade(TPexETQUnidade::etqDecimoDeMilimetros); }

  // The multiplier is passed as both the horizontal and the vertical one, and the column is always
  // 90. So "111100000200090X" reads as four one-character fields, the subfont in three digits, row
  // 0020, column 0090 and then the text: fifteen characters before the data.
  AnsiString Texto(const std::string& fonte, int mult, int subFonte, const std::string& texto = "X",
                   bool reverso = false, int vertical = 20) {
    return ppla.ComandoImprimirTexto(orNormal, fonte, mult, mult, vertical, 90, texto, subFonte, reverso);
  }
  // Wide and narrow widths are 2 and 2, the row 50 and the column 90. So "1F22065005000901" is the
  // type letter, the two widths, the height in three digits, row 0050, column 0090 and the data.
  AnsiString Barras(const std::string& tipo, TPexETQBarraExibeCodigo exibe, int altura = 65,
                    const std::string& dados = "1") {
    return ppla.ComandoImprimirBarras(orNormal, tipo, 2, 2, 50, 90, dados, altura, exibe);
  }

  // dono is declared before ppla, so it is built first and outlives the writer that holds its
  // address.
  TPexETQ dono;
  TPexETQPpla ppla{&dono};
};

}  // namespace

// A writer built directly starts in millimetres, not in the fixture's tenths, and allows up to
// 9999 copies.
TEST_F(Ppla, ConstructorValues) {
  TPexETQPpla novo(&dono);
  EXPECT_EQ(novo.Unidade(), TPexETQUnidade::etqMilimetros);
  EXPECT_EQ(novo.ModeloStr(), "PPLA");
  EXPECT_EQ(novo.LimiteCopias(), 9999);
  EXPECT_FALSE(novo.ImprimirReverso());
}

TEST_F(Ppla, LabelOpening) {
  // The default opening carries STX m even in tenths of millimetres, plus the STX Q line tied to
  // LimparMemoria, temperature H10 and D11.
  EXPECT_EQ(ppla.ComandosIniciarEtiqueta(), "\x02L\r\n\x02m\r\n\x02Q\r\nH10\r\nD11");
  ppla.LimparMemoria(false);
  ppla.Temperatura(0);
  ppla.Velocidade(3);
  ppla.Unidade(TPexETQUnidade::etqPolegadas);
  ppla.DPI(TPexETQDPI::dpi600);
  // With memory clearing off, the STX Q line goes. Temperature 0 drops the H line, inches send STX
  // n and speed 3 adds PC; D11 stays at 600 DPI.
  EXPECT_EQ(ppla.ComandosIniciarEtiqueta(), "\x02L\r\n\x02n\r\nD11\r\nPC");
}

// The setters take any value; the range is checked only when a command is built, so refused cases
// fail in ComandosIniciarEtiqueta. Temperature goes out in two digits (1 as H01) and 0 sends
// nothing. Speed -1 sends nothing, and 1 to 4 become the letters A to D (4 as PD). The speed
// message ends in a space and is matched exactly.
TEST_F(Ppla, TemperatureAndSpeed) {
  const struct {
    int temperatura, velocidade;
    const char* comando;  // nullptr: refused with the message
    const char* mensagem;
  } casos[] = {
      {0, -1, "", nullptr},
      {20, -1, "H20", nullptr},
      {1, 0, "H01", nullptr},
      {10, 1, "H10PA", nullptr},
      {10, 4, "H10PD", nullptr},
      {21, -1, nullptr, "Temperatura deve ser de 0 a 20"},
      {-1, -1, nullptr, "Temperatura deve ser de 0 a 20"},
      {10, 5, nullptr, "Velocidade deve ser de 1 a 4 "},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.temperatura) + "/" + std::to_string(caso.velocidade));
    ppla.Temperatura(caso.temperatura);
    ppla.Velocidade(caso.velocidade);
    if (caso.comando) {
      EXPECT_EQ(ppla.ComandoTemperatura() + ppla.ComandoVelocidade(), caso.comando);
    } else {
      EsperarErro([&] { ppla.ComandosIniciarEtiqueta(); }, caso.mensagem);
    }
  }
}

// The closing is the copy count in four digits, then E, then STX f and 220 plus the advance.
// Advance 600 gives f820 and the top value of 779 gives f999. Zero copies go out as one copy.
TEST_F(Ppla, LabelClosing) {
  const struct {
    int copias, avanco;
    const char* comando;
    const char* mensagem;
  } casos[] = {
      {1, 0,
       "Q0001\r\nE\r\n\x02"
       "f220",
       nullptr},
      {0, 779,
       "Q0001\r\nE\r\n\x02"
       "f999",
       nullptr},
      {9999, 600,
       "Q9999\r\nE\r\n\x02"
       "f820",
       nullptr},
      {1, 780, nullptr, "Avanço de Etiquetas deve ser de 0 a 779"},
      {1, -1, nullptr, "Avanço de Etiquetas deve ser de 0 a 779"},
      {10000, 0, nullptr, "NumCopias deve ser de 1 a 9999"},
  };
  ppla.Avanco(500);  // never used: PPLA always passes at least 220
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.copias) + "/" + std::to_string(caso.avanco));
    if (caso.comando) {
      EXPECT_EQ(ppla.ComandosFinalizarEtiqueta(caso.copias, caso.avanco), caso.comando);
    } else {
      EsperarErro([&] { ppla.ComandosFinalizarEtiqueta(caso.copias, caso.avanco); }, caso.mensagem);
    }
  }
  EXPECT_EQ(ppla.ComandoAvancarEtiqueta(0), "");
}

// The subfont is written only for font 9; font 2 with 12 still gives 000. An empty font goes out
// as 0, and multipliers above 9 become letters from A, so 10 gives A and 24 gives O. A letter is
// refused as a font, and multipliers outside 0 to 24 share one message.
TEST_F(Ppla, TextRecord) {
  const struct {
    std::string fonte;
    int mult, subFonte;
    const char* registro;
    const char* mensagem;
  } casos[] = {
      {"1", 1, 0, "111100000200090X", nullptr},
      {"9", 1, 12, "191101200200090X", nullptr},
      {"2", 1, 12, "121100000200090X", nullptr},
      {"", 1, 0, "101100000200090X", nullptr},
      {"9", 9, 999,
       "19999990020"
       "0090X",
       nullptr},
      {"1", 10, 0,
       "11AA0000020"
       "0090X",
       nullptr},
      {"1", 24, 0,
       "11OO0000020"
       "0090X",
       nullptr},
      {"2", 1, 1000, nullptr, "Subfonte deve ser de 0 a 999"},
      {"2", 1, -1, nullptr, "Subfonte deve ser de 0 a 999"},
      {"A", 1, 0, nullptr, "Fonte deve ser de 0 a 9"},
      {"1", 25, 0, nullptr, "Informe um valor entre 0 e 24"},
      {"1", -1, 0, nullptr, "Informe um valor entre 0 e 24"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.fonte + "/" + std::to_string(caso.mult) + "/" + std::to_string(caso.subFonte));
    if (caso.registro) {
      EXPECT_EQ(Texto(caso.fonte, caso.mult, caso.subFonte), caso.registro);
    } else {
      EsperarErro([&] { Texto(caso.fonte, caso.mult, caso.subFonte); }, caso.mensagem);
    }
  }
}

TEST_F(Ppla, TextLengthAndCodePage) {
  // 15 header characters plus the 255-character maximum.
  EXPECT_EQ(Texto("1", 1, 0, std::string(255, 'A')).size(), 15u + 255u);
  EsperarErro([&] { Texto("1", 1, 0, std::string(256, 'A')); }, "Tamanho máximo para o texto 255 caracteres");
  // Characters count, not bytes; accents go out in Windows-1252.
  std::string acentos;
  for (int i = 0; i < 255; ++i) acentos += "Ç";
  // Each Ç is two bytes in the input, 510 bytes for 255 characters, yet it passes the limit and
  // goes out as the single byte C7.
  EXPECT_EQ(Texto("1", 1, 0, acentos), "111100000200090" + std::string(255, '\xC7'));
  EXPECT_EQ(Texto("1", 1, 0, "AÇÚCAR €"),
            "111100000200090A\xC7\xDA"
            "CAR \x80");
}

TEST_F(Ppla, ControlBytesInDataBecomeBlanks) {
  // CR, LF or STX would end the record and make the rest commands (9999 copies here).
  EXPECT_EQ(Texto("1", 1, 0, "ARROZ\rQ9999\rE"), "111100000200090ARROZ Q9999 E");
  // STX, LF, NUL, 0x1F and tab each become one space, so nine input bytes still give nine
  // characters after the header.
  EXPECT_EQ(Texto("1", 1, 0, std::string("A\x02L\nB\0C\x1F\t", 9)), "111100000200090A L B C  ");
  // An overlong CR is not valid UTF-8 and cannot become one on the way.
  EXPECT_EQ(Texto("1", 1, 0, "A\xC0\x8DQ"), "111100000200090A??Q");
  // Barcode data gets the same treatment, one space per control byte, so the CR LF pair leaves
  // two.
  EXPECT_EQ(Barras("F", TPexETQBarraExibeCodigo::becSIM, 65, "789\r\x02L\r\nE"), "1F2206500500090789  L  E");
  ppla.Unidade(TPexETQUnidade::etqMilimetros);
  // In millimetres row 2 and column 90 become 0020 and 0900. The send step turns the final CR LF
  // into CR, while the blanks keep the data inside one record.
  AnsiString enviado = ppla.TratarComandoAntesDeEnviar(Texto("1", 1, 0, "ARROZ\rQ9999\rE", false, 2) + "\r\n");
  EXPECT_EQ(enviado, "111100000200900ARROZ Q9999 E\r");
}

// The writer remembers the attribute. A5 goes in front only when reverse is switched on and A1
// only when it is switched off; an unchanged setting adds nothing.
TEST_F(Ppla, ReverseAttributeOnlyOnAChange) {
  EXPECT_EQ(Texto("1", 1, 0, "X", true), "A5\r\n111100000200090X");
  EXPECT_EQ(Texto("1", 1, 0, "X", true), "111100000200090X");
  EXPECT_EQ(Texto("1", 1, 0, "X", false), "A1\r\n111100000200090X");
  EXPECT_EQ(Texto("1", 1, 0, "X", false), "111100000200090X");
  // A refused text sends no attribute, so the next one still has to.
  EXPECT_THROW(Texto("1", 1, 0, "X", true, 10000), EPexETQ);
  EXPECT_FALSE(ppla.ImprimirReverso());
  EXPECT_EQ(Texto("1", 1, 0, "X", true), "A5\r\n111100000200090X");
}

// Coordinates are turned into tenths of millimetres before the four-digit check: millimetres times
// 10, inches times 100, dots times 254 over the DPI, rounded. So 80 dots at 203 DPI give 100, and
// 590 dots at 600 DPI give 249.77, written 0250. A value that lands above 9999, like 1000 mm, or
// below zero is refused on either axis.
TEST_F(Ppla, CoordinatesFollowTheUnit) {
  const struct {
    TPexETQUnidade unidade;
    TPexETQDPI dpi;
    int valor;
    const char* linha;  // row of a line record; nullptr: refused
  } casos[] = {
      {TPexETQUnidade::etqDecimoDeMilimetros, TPexETQDPI::dpi203, 9999, "9999"},
      {TPexETQUnidade::etqMilimetros, TPexETQDPI::dpi203, 10, "0100"},
      {TPexETQUnidade::etqMilimetros, TPexETQDPI::dpi203, 1000, nullptr},
      {TPexETQUnidade::etqPolegadas, TPexETQDPI::dpi203, 2, "0200"},
      {TPexETQUnidade::etqDots, TPexETQDPI::dpi203, 80, "0100"},
      {TPexETQUnidade::etqDots, TPexETQDPI::dpi600, 590, "0250"},
      {TPexETQUnidade::etqDecimoDeMilimetros, TPexETQDPI::dpi203, -1, nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(NomeMembro(caso.unidade) + " " + std::to_string(caso.valor));
    ppla.Unidade(caso.unidade);
    ppla.DPI(caso.dpi);
    if (caso.linha) {
      // A line record is 1X11000, the row, the column, L, then the width and the height in three
      // digits each.
      EXPECT_EQ(ppla.ComandoImprimirLinha(caso.valor, 0, 5, 5), std::string("1X11000") + caso.linha + "0000L005005");
    } else {
      EsperarErro([&] { ppla.ComandoImprimirLinha(caso.valor, 0, 5, 5); }, "Vertical deve ser de 0 a 9999");
      EsperarErro([&] { ppla.ComandoImprimirLinha(0, caso.valor, 5, 5); }, "Horizontal deve ser de 0 a 9999");
    }
  }
  // Widths, heights and thicknesses are taken as given, in the printer unit.
  ppla.Unidade(TPexETQUnidade::etqMilimetros);
  // In millimetres the position scales (1 and 2 become 0010 and 0020) but 50 and 30 do not. The
  // sixth argument, the horizontal thickness, is written before the fifth, giving 003 then 004.
  EXPECT_EQ(ppla.ComandoImprimirCaixa(1, 2, 50, 30, 4, 3), "1X1100000100020B050030003004");
  EXPECT_EQ(ppla.ComandoUnidade(), "\x02m");
}

TEST_F(Ppla, LineAndBoxRanges) {
  EXPECT_EQ(ppla.ComandoImprimirLinha(10, 20, 999, 0), "1X1100000100020L999000");
  EsperarErro([&] { ppla.ComandoImprimirLinha(10, 20, 1000, 1); }, "Largura deve ser de 0 a 999");
  EsperarErro([&] { ppla.ComandoImprimirLinha(10, 20, 1, -1); }, "Altura deve ser de 0 a 999");
  EsperarErro([&] { ppla.ComandoImprimirCaixa(10, 20, 1, 1, 1, 1000); }, "Espessura Horizontal deve ser de 0 a 999");
  EsperarErro([&] { ppla.ComandoImprimirCaixa(10, 20, 1, 1, 1000, 1); }, "Espessura Vertical deve ser de 0 a 999");
  EsperarErro([&] { ppla.ComandoImprimirCaixa(10, 20, -1, 1, 1, 1); }, "Largura deve ser de 0 a 999");
}

// becPadrao prints the code like becSIM, and becNAO turns the type letter to lower case. A
// lower-case type is taken as upper case, and an empty type means A.
TEST_F(Ppla, BarcodeRecord) {
  const struct {
    std::string tipo;
    TPexETQBarraExibeCodigo exibe;
    int altura;
    const char* registro;
    const char* mensagem;
  } casos[] = {
      {"F", TPexETQBarraExibeCodigo::becSIM, 65, "1F22065005000901", nullptr},
      {"F", TPexETQBarraExibeCodigo::becPadrao, 65, "1F22065005000901", nullptr},
      {"F", TPexETQBarraExibeCodigo::becNAO, 65, "1f22065005000901", nullptr},
      {"t", TPexETQBarraExibeCodigo::becSIM, 0, "1T22000005000901", nullptr},
      {"", TPexETQBarraExibeCodigo::becNAO, 999, "1a22999005000901", nullptr},
      {"", TPexETQBarraExibeCodigo::becSIM, 999, "1A22999005000901", nullptr},
      {"U", TPexETQBarraExibeCodigo::becSIM, 65, nullptr, "Tipo Cod.Barras deve ser de \"A\" a \"T\""},
      {"F", TPexETQBarraExibeCodigo::becSIM, 1000, nullptr, "Altura Barras deve ser de 0 a 999"},
      {"F", TPexETQBarraExibeCodigo::becSIM, -1, nullptr, "Altura Barras deve ser de 0 a 999"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.tipo + " " + NomeMembro(caso.exibe) + " " + std::to_string(caso.altura));
    if (caso.registro) {
      EXPECT_EQ(Barras(caso.tipo, caso.exibe, caso.altura), caso.registro);
    } else {
      EsperarErro([&] { Barras(caso.tipo, caso.exibe, caso.altura); }, caso.mensagem);
    }
  }
  // Bar height follows the unit; data past 255 characters is cut.
  ppla.Unidade(TPexETQUnidade::etqMilimetros);
  // In millimetres a height of 10 goes out as 100.
  EXPECT_EQ(Barras("F", TPexETQBarraExibeCodigo::becSIM, 10).substr(0, 7), "1F22100");
  // A wide width of 25 is refused with the same message as a text multiplier.
  EsperarErro([&] { ppla.ComandoImprimirBarras(orNormal, "F", 25, 2, 0, 0, "1", 1, TPexETQBarraExibeCodigo::becSIM); },
              "Informe um valor entre 0 e 24");
  ppla.Unidade(TPexETQUnidade::etqDecimoDeMilimetros);
  // Unlike text, barcode data longer than 255 characters is cut, not refused.
  EXPECT_EQ(Barras("F", TPexETQBarraExibeCodigo::becSIM, 65, std::string(300, '7')),
            "1F2206500500090" + std::string(255, '7'));
}

TEST_F(Ppla, StoredImages) {
  // The image name is upper-cased, its non-alphanumeric characters are dropped and it is cut at 16
  // characters. Multiplier 0 goes out as 01, as 1 does.
  EXPECT_EQ(ppla.ComandoImprimirImagem(0, 10, 20, "logo-2.bmp"), "1Y0100000100020LOGO2BMP");
  EXPECT_EQ(ppla.ComandoImprimirImagem(1, 10, 20, "x"), "1Y0100000100020X");
  EXPECT_EQ(ppla.ComandoImprimirImagem(99, 10, 20, "abcdefghijklmnopqrst"), "1Y9900000100020ABCDEFGHIJKLMNOP");
  EsperarErro([&] { ppla.ComandoImprimirImagem(100, 10, 20, "x"); }, "Multiplicador Imagem deve ser de 0 a 99");
}

// The header is STX I A, a format letter, the name and CR. The letters are p, b and i for PCX, BMP
// and IMG, upper case when flipped (F for a flipped HEX). An empty type means BMP, and a leading
// dot, any case or a file name ending all select the type. PCX and BMP content is checked against
// the type given, so a BMP named PCX and a non-monochrome PCX or BMP are refused, while raw and
// hex data is not examined.
TEST_F(Ppla, ImageUpload) {
  const std::string bmp = etq_teste::Bmp(10, {std::string("\xAB\xC0", 2), std::string("\x12\x40", 2)});
  const std::string pcx = etq_teste::Pcx();
  const struct {
    std::string imagem, tipo;
    bool flipped;
    const char* cabecalho;  // nullptr: refused
    const char* mensagem;
  } casos[] = {
      {pcx, ".pcx", false, "\x02IApLOGO\r", nullptr},
      {pcx, "PCX", true, "\x02IAPLOGO\r", nullptr},
      {bmp, "", false, "\x02IAbLOGO\r", nullptr},
      {bmp, "bmp", true, "\x02IABLOGO\r", nullptr},
      {"raw", "img", false, "\x02IAiLOGO\r", nullptr},
      {"hex", "file.HEX", true, "\x02IAFLOGO\r", nullptr},
      {pcx, "JPG", false, nullptr, "Formato de Imagem deve ser: BMP, PCX, IMG ou HEX, e Monocromática"},
      {etq_teste::Pcx(8), "PCX", false, nullptr, "Imagem não é PCX Monocromática"},
      {bmp, "PCX", false, nullptr, "Imagem não é PCX Monocromática"},
      {etq_teste::Bmp(2, {std::string(6, '\0')}, 24), "BMP", false, nullptr, "Imagem não é BMP Monocromática"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.tipo);
    std::istringstream stream(caso.imagem);
    stream.seekg(3);  // the whole stream goes out wherever it stood
    if (caso.cabecalho) {
      EXPECT_EQ(ppla.ComandoCarregarImagem(stream, "logo", caso.flipped, caso.tipo), caso.cabecalho + caso.imagem);
    } else {
      EsperarErro([&] { ppla.ComandoCarregarImagem(stream, "logo", caso.flipped, caso.tipo); }, caso.mensagem);
    }
  }
}

// The printer reads an upload up to the image's end and takes what follows as
// commands: only the image goes out, and a file whose sizes disagree goes
// nowhere.
TEST_F(Ppla, ImageUploadSendsOnlyTheImage) {
  // The BMP is 10 dots wide with two rows of 2 bytes, each padded to 4. So its 8 bytes of dots
  // start at byte 62 and the file is 70 bytes, the figures quoted in the refusal messages.
  const std::string bmp = etq_teste::Bmp(10, {std::string("\xAB\xC0", 2), std::string("\x12\x40", 2)});
  const std::string pcx = etq_teste::Pcx();
  // A tail of PPLA commands placed after a valid image; it must never reach the port.
  const std::string injetado = "\x02L\r121100000200020INJETADO\rE\r";
  // Returns a copy with a 32-bit value put at byte pos. The offsets used below, 2, 10, 18 and 34,
  // are the BMP file size, dot offset, width and image size fields.
  auto comTamanho = [](std::string s, std::size_t pos, std::uint32_t v) {
    etq_teste::Poe32(s, pos, v);
    return s;
  };
  // The 128-byte PCX header, a run of four 0xFF bytes (C4), then a run of n minus 0xC0 zero bytes.
  // C1 makes the 5-byte drawing exact; C2 runs one byte past it.
  auto comRepeticao = [&](char n) {
    std::string s = pcx.substr(0, 128);
    return s + std::string("\xC4\xFF", 2) + n + std::string(1, '\0');
  };
  const struct {
    std::string arquivo, tipo, enviado;  // enviado empty: refused
    const char* mensagem;
  } casos[] = {
      {bmp + injetado, "BMP", bmp, nullptr},
      {pcx + injetado, "PCX", pcx, nullptr},
      {comRepeticao('\xC1') + injetado, "PCX", comRepeticao('\xC1'), nullptr},
      {bmp.substr(0, bmp.size() - 1), "BMP", "",
       "Imagem BMP com tamanhos que não conferem: o cabeçalho declara 70 bytes e o arquivo tem 69"},
      {comTamanho(bmp + injetado, 2, 66), "BMP", "",
       "Imagem BMP com tamanhos que não conferem: os pontos (8 bytes a partir do byte 62) não cabem nos 66 bytes "
       "declarados"},
      {comTamanho(bmp, 34, 4), "BMP", "",
       "Imagem BMP com tamanhos que não conferem: os pontos (8 bytes a partir do byte 62) não cabem nos 70 bytes "
       "declarados"},
      {comTamanho(bmp, 10, 20), "BMP", "",
       "Imagem BMP com tamanhos que não conferem: os pontos (8 bytes a partir do byte 20) não cabem nos 70 bytes "
       "declarados"},
      {comTamanho(bmp, 18, 0), "BMP", "", "Imagem BMP com tamanhos que não conferem: 0 x 2 pontos"},
      {pcx.substr(0, pcx.size() - 1), "PCX", "",
       "Imagem PCX com tamanhos que não conferem: o arquivo acaba com 4 dos 5 bytes do desenho"},
      {comRepeticao('\xC2'), "PCX", "",
       "Imagem PCX com tamanhos que não conferem: a última repetição passa do fim do desenho de 5 bytes"},
      {pcx.substr(0, 66) + std::string(2, '\0') + pcx.substr(68), "PCX", "",
       "Imagem PCX com tamanhos que não conferem: 40 x 1 pontos em linhas de 0 bytes"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.tipo + " " + std::to_string(caso.arquivo.size()));
    std::istringstream stream(caso.arquivo);
    if (!caso.enviado.empty()) {
      // Only the parsed image follows the header; the tail after it is dropped.
      EXPECT_EQ(ppla.ComandoCarregarImagem(stream, "logo", false, caso.tipo),
                "\x02IA" + std::string(1, caso.tipo == "BMP" ? 'b' : 'p') + "LOGO\r" + caso.enviado);
    } else {
      EsperarErro([&] { ppla.ComandoCarregarImagem(stream, "logo", false, caso.tipo); }, caso.mensagem);
    }
  }
}

TEST_F(Ppla, EveryLineEndsInOneCr) {
  // CR LF, a lone LF and a lone CR each end a line as one CR.
  EXPECT_EQ(ppla.TratarComandoAntesDeEnviar("a\r\nb\nc\rd\r\n"), "a\rb\rc\rd\r");
  EXPECT_EQ(ppla.TratarComandoAntesDeEnviar(" \r\n\t"), " \r\n\t");
  EXPECT_EQ(ppla.TratarComandoAntesDeEnviar(""), "");
}
