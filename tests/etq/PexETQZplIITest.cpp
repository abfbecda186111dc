// ZPL II writer: the worked label through the driver to a file, and the
// edge cases of each command.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "ApoioWriters.h"
#include "etq/PexETQ.h"
#include "etq/PexETQZplII.h"

using namespace etq;
using etq_teste::EsperarErro;
namespace fs = std::filesystem;

namespace {

// The worked label: a text and an EAN-13 barcode, in tenths of a millimetre at 203 dpi.
const std::string kEtiquetaExemplo =
    "^XA\r\n^MCY\r\n~SD10\r\n^PON\r\n"
    "^FO72,16^A1N,1,1^FDARROZ TIPO 1 5KG^FS\r\n"
    "^FO72,40^BEN,52,Y,N^FD2000000000015^FS\r\n"
    "^PQ1\r\n^XZ\r\n^PH\r\n^MCY\r\n";

// Each test gets a fresh owner and a writer bound to it, so units, temperature, speed and the list
// of PCX uploads start over in every test.
class ZplII : public ::testing::Test {
 protected:
  TPexETQ dono;
  TPexETQZplII zpl{&dono};

  // A text at the origin in font 0, so only the field data varies.
  AnsiString Texto(const std::string& texto) {
    // Arguments run orientation, font, horizontal and vertical multipliers, vertical then
    // horizontal position, the text, and the reverse flag last.
    return zpl.ComandoImprimirTexto(TPexETQOrientacao::orNormal, "0", 1, 1, 0, 0, texto, 0, false);
  }
  AnsiString Barras(const std::string& tipo, TPexETQBarraExibeCodigo exibe, int larga = 2, int fina = 2) {
    // A bar height of 100 tenths of a millimetre is 10 mm. At 203 dpi that is 79.9 dots, written
    // as the 80 in the expected ^B commands.
    return zpl.ComandoImprimirBarras(TPexETQOrientacao::orNormal, tipo, larga, fina, 0, 0, "123", 100, exibe);
  }
};

}  // namespace

TEST(ZplIIDriver, WorkedLabelAndDemoScriptReachTheFileByteForByte) {
  // The driver's worked label and the demo script must both reach the file as exactly these bytes,
  // CR LF line ends included.
  EXPECT_EQ(etq_teste::ImprimirExemplo(TPexETQModelo::etqZPLII), kEtiquetaExemplo);
  EXPECT_EQ(etq_teste::ImprimirScript(fs::path(ETQ_FONTES) / "scripts" / "demo-label-zpl.etq"), kEtiquetaExemplo);
}

TEST(ZplIIDriver, RefusedFieldAddsNothingToTheLabel) {
  TPexETQ etq;
  etq.Modelo(TPexETQModelo::etqZPLII);
  etq.Porta("");
  etq.IniciarEtiqueta();
  const int antes = etq.ListaCmd().Count();
  EsperarErro([&] { etq.ImprimirTexto(TPexETQOrientacao::orNormal, "a", 1, 1, 0, 0, "x", 0, false); },
              "Fonte deve \"0\" a \"9\" e \"A\" a \"Z\"");
  EsperarErro([&] { etq.ImprimirCaixa(-1, 0, 10, 10, 1, 1); }, "Vertical deve estar entre 0 e 32000");
  // A field refused by validation leaves the command list as it was, so a failed call adds no part
  // of a field to the label.
  EXPECT_EQ(etq.ListaCmd().Count(), antes);
}

TEST_F(ZplII, FieldDataEscaping) {
  const struct {
    std::string texto, campo;
  } casos[] = {
      {"ARROZ 5KG", "^FDARROZ 5KG^FS"},
      {"a\\b^c~d", "^FH\\^FDa\\5Cb\\5Ec\\7Ed^FS"},
      {"AÇÚCAR", "^FH\\^FDA\\C7\\DACAR^FS"},
      {"preço €5", "^FH\\^FDpre\\E7o \\805^FS"},
      {"a\x7F", "^FDa\x7F^FS"},  // byte 127 passes as it is
      {"a\tb\r", "^FH\\^FDa\\09b\\0D^FS"},
      {"日本", "^FH\\^FD??^FS"},  // no Windows-1252 byte: '?', and the data differs
      {"", "^FD^FS"},
  };
  for (const auto& c : casos) EXPECT_EQ(Texto(c.texto), "^FO0,0^A0N,1,1" + c.campo) << c.texto;
}

TEST_F(ZplII, TextLengthCountsCharacters) {
  // The 255 limit counts characters, not bytes. 255 copies of é are 510 UTF-8 bytes and pass,
  // while 256 ASCII characters are refused.
  EXPECT_NO_THROW(Texto(std::string(255, 'x')));
  std::string acentos;
  for (int i = 0; i < 255; ++i) acentos += "é";
  EXPECT_NO_THROW(Texto(acentos));
  EsperarErro([&] { Texto(std::string(256, 'x')); }, "Tamanho máximo para o texto 255 caracteres");
}

TEST_F(ZplII, FontOrientationMultipliersAndReverse) {
  const struct {
    TPexETQOrientacao orientacao;
    std::string fonte;
    int multH, multV;
    bool reverso;
    std::string esperado;
  } casos[] = {
      {TPexETQOrientacao::orNormal, "0", 1, 1, false, "^FO0,0^A0N,1,1^FDx^FS"},
      {TPexETQOrientacao::or270, "", 0, 0, false, "^FO0,0^AAB,1,1^FDx^FS"},
      {TPexETQOrientacao::or180, "Z9", 5, 7, false, "^FO0,0^AZI,7,5^FDx^FS"},
      {TPexETQOrientacao::or90, "9", -3, 32000, true, "^FO0,0^A9R,32000,1^FR^FDx^FS"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zpl.ComandoImprimirTexto(c.orientacao, c.fonte, c.multH, c.multV, 0, 0, "x", 0, c.reverso), c.esperado);

  auto texto = [&](const std::string& fonte, int multH, int multV) {
    zpl.ComandoImprimirTexto(TPexETQOrientacao::orNormal, fonte, multH, multV, 0, 0, "x", 0, false);
  };
  // 32001 is refused on either axis. The font must be one digit or capital letter, so lowercase
  // and accented letters fail.
  EsperarErro([&] { texto("0", 1, 32001); }, "Multiplicador Vertical deve estar entre 10 e 32000");
  EsperarErro([&] { texto("0", 32001, 1); }, "Multiplicador Horizontal deve estar entre 10 e 32000");
  EsperarErro([&] { texto("a", 1, 1); }, "Fonte deve \"0\" a \"9\" e \"A\" a \"Z\"");
  EsperarErro([&] { texto("É", 1, 1); }, "Fonte deve \"0\" a \"9\" e \"A\" a \"Z\"");
}

TEST_F(ZplII, CoordinatesAreCheckedInTheCallersUnitThenConverted) {
  // The range check uses the caller's unit before conversion. 32000 tenths passes and becomes 3200
  // mm × 203 / 25.4 ≈ 25574.8, written 25575, while 90 tenths becomes 72. The vertical value is
  // the y of ^FO, written second.
  EXPECT_EQ(zpl.ComandoImprimirTexto(TPexETQOrientacao::orNormal, "0", 1, 1, 32000, 90, "x", 0, false),
            "^FO72,25575^A0N,1,1^FDx^FS");
  zpl.Unidade(TPexETQUnidade::etqMilimetros);
  EXPECT_EQ(Texto("x"), "^FO0,0^A0N,1,1^FDx^FS");
  // In millimetres, 10 and 20 become 79.9 and 159.8 dots, written 80 and 160. The 5 by 1 mm line
  // gives 40 by 8 dots, and 8 is also the thickness.
  EXPECT_EQ(zpl.ComandoImprimirLinha(10, 20, 5, 1), "^FO160,80^GB40,8,8,B,0^FS");
  zpl.Unidade(TPexETQUnidade::etqDots);
  // In dots nothing is converted, and -1 and 32001 both fall outside 0 to 32000.
  for (int v : {-1, 32001})
    EsperarErro([&] { zpl.ComandoImprimirTexto(TPexETQOrientacao::orNormal, "0", 1, 1, v, 0, "x", 0, false); },
                "Vertical deve estar entre 0 e 32000");
  EsperarErro([&] { zpl.ComandoImprimirTexto(TPexETQOrientacao::orNormal, "0", 1, 1, 0, 32001, "x", 0, false); },
              "Horizontal deve estar entre 0 e 32000");
}

TEST_F(ZplII, TemperatureSpeedBackFeedAndOrigin) {
  for (const auto& [t, cmd] : {std::pair{0, "~SD00"}, {7, "~SD07"}, {30, "~SD30"}}) {
    // The temperature is written as ~SD with two digits. The setter never throws: an out-of-range
    // value is reported only when the label start is built.
    zpl.Temperatura(t);
    EXPECT_EQ(zpl.ComandoTemperatura(), cmd);
  }
  for (int t : {-1, 31}) {
    zpl.Temperatura(t);
    EsperarErro([&] { zpl.ComandosIniciarEtiqueta(); }, "Temperatura deve ser de 0 a 30");
  }
  zpl.Temperatura(10);

  // A speed of zero or less emits nothing, 1 is raised to ^PR2, and 2 to 12 pass unchanged. 13 is
  // refused when the label start is built.
  for (const auto& [v, cmd] : {std::pair{-1, ""}, {0, ""}, {1, "^PR2"}, {2, "^PR2"}, {3, "^PR3"}, {12, "^PR12"}}) {
    zpl.Velocidade(v);
    EXPECT_EQ(zpl.ComandoVelocidade(), cmd) << v;
  }
  zpl.Velocidade(13);
  EsperarErro([&] { zpl.ComandosIniciarEtiqueta(); }, "Velocidade deve ser de 2 a 12 ");
  zpl.Velocidade(-1);

  zpl.BackFeed(TPexETQBackFeed::bfOn);
  zpl.Origem(TPexETQOrigem::ogBottom);
  zpl.LimparMemoria(false);
  // Back feed on gives ~JSA before ^XA and off gives ~JSO. Bottom origin gives ^POI and top gives
  // ^PON. With LimparMemoria(false) no ^MCY follows ^XA, and speed -1 adds no ^PR.
  EXPECT_EQ(zpl.ComandosIniciarEtiqueta(), "~JSA\r\n^XA\r\n~SD10\r\n^POI");
  zpl.BackFeed(TPexETQBackFeed::bfOff);
  zpl.Origem(TPexETQOrigem::ogTop);
  EXPECT_EQ(zpl.ComandosIniciarEtiqueta(), "~JSO\r\n^XA\r\n~SD10\r\n^PON");
}

TEST_F(ZplII, LabelClosingCopiesAndAdvance) {
  // Zero copies are written as ^PQ1. ^PH follows ^XZ when the second argument is nonzero or an
  // advance is set. 999 is the highest count accepted.
  EXPECT_EQ(zpl.ComandosFinalizarEtiqueta(0, 0), "^PQ1\r\n^XZ");
  EXPECT_EQ(zpl.ComandosFinalizarEtiqueta(999, 1), "^PQ999\r\n^XZ\r\n^PH");
  zpl.Avanco(30);
  EXPECT_EQ(zpl.ComandosFinalizarEtiqueta(3, 0), "^PQ3\r\n^XZ\r\n^PH");
  EsperarErro([&] { zpl.ComandosFinalizarEtiqueta(1000, 0); }, "NumCopias deve ser de 1 a 999");
  EXPECT_EQ(zpl.LimiteCopias(), 999);
}

TEST_F(ZplII, BarCodes) {
  const std::pair<TPexTipoCodBarra, const char*> tipos[] = {
      {TPexTipoCodBarra::barEAN13, "E"},    {TPexTipoCodBarra::barEAN8, "8"},
      {TPexTipoCodBarra::barSTANDARD, "J"}, {TPexTipoCodBarra::barINTERLEAVED, "2"},
      {TPexTipoCodBarra::barCODE128, "C"},  {TPexTipoCodBarra::barCODE39, "3"},
      {TPexTipoCodBarra::barCODE93, "A"},   {TPexTipoCodBarra::barUPCA, "U"},
      {TPexTipoCodBarra::barCODABAR, "K"},  {TPexTipoCodBarra::barMSI, "M"},
      {TPexTipoCodBarra::barCODE11, "1"}};
  // Each bar code type has one ZPL letter, which follows ^B in the field command.
  for (const auto& [tipo, letra] : tipos) EXPECT_EQ(zpl.ConverterTipoBarras(tipo), letra);

  EXPECT_EQ(Barras("E", TPexETQBarraExibeCodigo::becSIM), "^FO0,0^BEN,80,Y,N^FD123^FS");
  // becPadrao prints no human-readable line, the same as becNAO. The narrow and wide widths passed
  // in do not appear in the command.
  EXPECT_EQ(Barras("E", TPexETQBarraExibeCodigo::becPadrao), "^FO0,0^BEN,80,N,N^FD123^FS");
  EXPECT_EQ(Barras("C", TPexETQBarraExibeCodigo::becNAO, 30, 9), "^FO0,0^BCN,80,N,N^FD123^FS");
  // A zero height is written as 0. Bar code data is escaped like text, so ^ becomes \5E under
  // ^FH\.
  EXPECT_EQ(
      zpl.ComandoImprimirBarras(TPexETQOrientacao::or90, "3", 0, 0, 0, 0, "A^B", 0, TPexETQBarraExibeCodigo::becSIM),
      "^FO0,0^B3R,0,Y,N^FH\\^FDA\\5EB^FS");
  // The type is refused when empty or when it holds anything but digits and capital letters.
  EsperarErro([&] { Barras("e", TPexETQBarraExibeCodigo::becSIM); },
              "Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\"");
  EsperarErro([&] { Barras("", TPexETQBarraExibeCodigo::becSIM); },
              "Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\"");
  // The type is written as it is: nothing but digits and capitals may reach the printer.
  for (const char* tipo : {"E^XZ~JR^XA^PQ999^FS", "E\r\n^XA", "CE,", "C ", "Ç"})
    EsperarErro([&] { Barras(tipo, TPexETQBarraExibeCodigo::becSIM); },
                "Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\"");
  // Bar code data is field data too: the same limit applies.
  EsperarErro(
      [&] {
        zpl.ComandoImprimirBarras(TPexETQOrientacao::orNormal, "C", 2, 2, 0, 0, std::string(256, '1'), 10,
                                  TPexETQBarraExibeCodigo::becSIM);
      },
      "Tamanho máximo para o texto 255 caracteres");
}

TEST_F(ZplII, LinesAndBoxes) {
  // 500 and 3 tenths of a millimetre are 400 and 2 dots; the smaller side is the thickness.
  EXPECT_EQ(zpl.ComandoImprimirLinha(0, 0, 500, 3), "^FO0,0^GB400,2,2,B,0^FS");
  EXPECT_EQ(zpl.ComandoImprimirLinha(0, 0, 3, 500), "^FO0,0^GB2,400,2,B,0^FS");
  // A zero-height line still gets a thickness of 1.
  EXPECT_EQ(zpl.ComandoImprimirLinha(0, 0, 500, 0), "^FO0,0^GB400,0,1,B,0^FS");
  // 10, 100 and 50 tenths become 8, 80 and 40 dots. Thickness values 2 and 4 give 3, and 0 with -5
  // give the minimum of 1.
  EXPECT_EQ(zpl.ComandoImprimirCaixa(10, 10, 100, 50, 2, 4), "^FO8,8^GB80,40,3,B,0^FS^FS");
  EXPECT_EQ(zpl.ComandoImprimirCaixa(10, 10, 100, 50, 0, -5), "^FO8,8^GB80,40,1,B,0^FS^FS");
}

TEST_F(ZplII, StoredImageRecall) {
  std::istringstream pcx(etq_teste::Pcx());
  zpl.ComandoCarregarImagem(pcx, "logo", false, "pcx");
  // Each PCX upload appends its converted name and a comma to ImagensPCX.
  EXPECT_EQ(zpl.ImagensPCX(), "LOGO,");

  const struct {
    int mult;
    std::string nome, esperado;
  } casos[] = {
      {1, "LOGO", "^XGE:LOGO.PCX,1,1^FS"},  // uploaded as PCX by this writer
      {0, "SELO", "^XGE:SELO.GRF,1,1^FS"},
      {10, "logo.pcx", "^XGE:LOGOPCX.PCX,10,10^FS"},
      {2, "/imagens/logo.bmp", "^XGE:LOGOBMP.GRF,2,2^FS"},
      {2, "C:\\imagens\\logo.pcx", "^XGE:LOGOPCX.PCX,2,2^FS"},
      {-4, "LOG", "^XGE:LOG.GRF,1,1^FS"},  // a part of an uploaded name is another image
      {1, "OGO", "^XGE:OGO.GRF,1,1^FS"},
      {1, "Etiqueta-Logo 2019", "^XGE:ETIQUETA.GRF,1,1^FS"},
      {1, "", "^XGE:.GRF,1,1^FS"},
  };
  // A name loses any directory and every character that is not a letter or digit, is uppercased
  // and is cut to eight characters, so "Etiqueta-Logo 2019" becomes ETIQUETA. The suffix is .PCX
  // when the whole name was uploaded as PCX by this writer or ended in .pcx, and .GRF otherwise. A
  // multiplier below 1 becomes 1 and is used for both axes.
  for (const auto& c : casos) EXPECT_EQ(zpl.ComandoImprimirImagem(c.mult, 10, 10, c.nome), "^FO8,8" + c.esperado);
  // A multiplier above 10 is refused.
  EsperarErro([&] { zpl.ComandoImprimirImagem(11, 10, 10, "LOGO"); }, "Multiplicador Imagem deve ser de 1 a 10");

  // A longer name uploaded as PCX does not make its prefix one.
  std::istringstream pcx2(etq_teste::Pcx());
  zpl.ComandoCarregarImagem(pcx2, "LOGO1", false, "pcx");
  EXPECT_EQ(zpl.ComandoImprimirImagem(1, 0, 0, "LOGO1"), "^FO0,0^XGE:LOGO1.PCX,1,1^FS");
  TPexETQZplII soLogo1(&dono);
  std::istringstream pcx3(etq_teste::Pcx());
  soLogo1.ComandoCarregarImagem(pcx3, "LOGO1", false, "pcx");
  // Matching uses the whole name: an upload of LOGO1 does not make LOGO a PCX.
  EXPECT_EQ(soLogo1.ComandoImprimirImagem(1, 0, 0, "LOGO"), "^FO0,0^XGE:LOGO.GRF,1,1^FS");

  // A new writer has no memory of the old one's uploads.
  TPexETQZplII outro(&dono);
  // The list of PCX uploads belongs to each writer, not to the owner they share.
  EXPECT_EQ(outro.ComandoImprimirImagem(1, 0, 0, "LOGO"), "^FO0,0^XGE:LOGO.GRF,1,1^FS");
}

TEST_F(ZplII, UploadMonochromeBmpAsInvertedGraphic) {
  // 10 pixels wide: two data bytes per row, the second with six unused bits.
  std::istringstream bmp(etq_teste::Bmp(10, {std::string("\xF0\xC0", 2), std::string("\x0F\x40", 2)}));
  bmp.seekg(5);
  // The seekg position does not change the result. Rows F0 C0 and 0F 40 are inverted, and the byte
  // with unused bits is zeroed, giving 0F 00 and F0 00. ~DG gets 4 bytes in all and 2 per row,
  // after ^ID deletes any stored graphic with that name.
  EXPECT_EQ(zpl.ComandoCarregarImagem(bmp, "Etiqueta-Logo 2019", true, ""),
            "^IDE:ETIQUETA.GRF^FS~DGE:ETIQUETA.GRF,4,2,0F00F000");
  std::istringstream bmp16(etq_teste::Bmp(16, {std::string("\x12\x34", 2)}));
  // With an empty extension or a .bmp name, the BMP is recognised and 12 34 at 16 pixels inverts
  // to ED CB. BMP uploads are not added to ImagensPCX.
  EXPECT_EQ(zpl.ComandoCarregarImagem(bmp16, "a", false, "x.bmp"), "^IDE:A.GRF^FS~DGE:A.GRF,2,2,EDCB");
  EXPECT_EQ(zpl.ImagensPCX(), "");

  std::istringstream cor(etq_teste::Bmp(2, {std::string(8, '\x7F')}, 24));
  // A 24-bit BMP is refused even with a BMP extension.
  EsperarErro([&] { zpl.ComandoCarregarImagem(cor, "a", false, "BMP"); }, "Imagem não é BMP Monocromática");
}

TEST_F(ZplII, UploadMonochromePcxAsIs) {
  const std::string arquivo = etq_teste::Pcx();
  std::istringstream pcx(arquivo);
  EXPECT_EQ(zpl.ComandoCarregarImagem(pcx, "logo", false, ".PCX"),
            "^IDE:LOGO.PCX^FS~DYE:LOGO.PCX,B,X," + std::to_string(arquivo.size()) + ",0," + arquivo);
  std::istringstream denovo(arquivo);
  zpl.ComandoCarregarImagem(denovo, "logo", false, "PCX");
  // A repeated upload is listed twice.
  EXPECT_EQ(zpl.ImagensPCX(), "LOGO,LOGO,");

  std::istringstream colorido(etq_teste::Pcx(8, 1));
  EsperarErro([&] { zpl.ComandoCarregarImagem(colorido, "cor", false, "pcx"); }, "Imagem não é PCX Monocromática");
  std::istringstream bmp(etq_teste::Bmp(8, {"\x01"}));
  // With a PCX extension the content must be a monochrome PCX, so a colour PCX and a BMP both
  // fail. An unsupported extension gives the general message, and no failed upload is listed.
  EsperarErro([&] { zpl.ComandoCarregarImagem(bmp, "cor", false, "pcx"); }, "Imagem não é PCX Monocromática");
  std::istringstream jpg("\xFF\xD8\xFF");
  EsperarErro([&] { zpl.ComandoCarregarImagem(jpg, "foto", false, ".jpg"); },
              "Formato de Imagem deve ser: BMP ou PCX e Monocromática");
  EXPECT_EQ(zpl.ImagensPCX(), "LOGO,LOGO,");
}

TEST_F(ZplII, LineBreaksBecomeCrLf) {
  // A lone CR or a lone LF each become CR LF. An existing CR LF is kept as it is, not doubled.
  EXPECT_EQ(zpl.TratarComandoAntesDeEnviar("^XA\r\n^FDa^FS\r^XZ\n^MCY\r\n"), "^XA\r\n^FDa^FS\r\n^XZ\r\n^MCY\r\n");
  EXPECT_EQ(zpl.TratarComandoAntesDeEnviar(" \r\n\t"), " \r\n\t");
  EXPECT_EQ(zpl.TratarComandoAntesDeEnviar(""), "");
}
