// EPL2 writer: the worked label through the driver to a file, and the edge
// cases of each command.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "ApoioWriters.h"
#include "etq/PexETQ.h"
#include "etq/PexETQEpl2.h"
#include "etq/PexETQZplII.h"

using namespace etq;
using etq_teste::EsperarErro;
namespace fs = std::filesystem;

namespace {

// The worked label: a text and an EAN-13 barcode, in tenths of a millimetre at 203 dpi.
const std::string kEtiquetaExemplo =
    "R0,0\nN\nD10\nZB\n"
    "A72,16,0,1,1,1,N,\"ARROZ TIPO 1 5KG\"\n"
    "B72,40,0,E30,2,2,52,B,\"2000000000015\"\n"
    "P1\nN\n";

// The fixture is a bare EPL2 writer on an owner driver. Its helpers fix normal orientation and
// origin coordinates, so a case shows only the field under test.
class Epl2 : public ::testing::Test {
 protected:
  TPexETQ dono;
  TPexETQEpl2 epl{&dono};  // works in dots unless told otherwise

  AnsiString Texto(const std::string& fonte, const std::string& texto, int multH = 1, int multV = 1) {
    return epl.ComandoImprimirTexto(TPexETQOrientacao::orNormal, fonte, multH, multV, 0, 0, texto, 0, false);
  }
  // EPL2 writes the narrow bar before the wide one: Barras("UA0", 5, 3) gives ",UA0,3,5,".
  AnsiString Barras(const std::string& tipo, int larga, int fina) {
    return epl.ComandoImprimirBarras(TPexETQOrientacao::orNormal, tipo, larga, fina, 0, 0, "1", 10,
                                     TPexETQBarraExibeCodigo::becNAO);
  }
};

}  // namespace

// The worked label gives positions in tenths of a millimetre at 203 dpi. Horizontal 90 becomes 72
// dots (71.93), vertical 20 becomes 16 and 50 becomes 40, and the barcode height 65 becomes 52.
// The file holds LF breaks because the bytes are sent through TratarComandoAntesDeEnviar.
TEST(Epl2Driver, WorkedLabelAndDemoScriptReachTheFileByteForByte) {
  EXPECT_EQ(etq_teste::ImprimirExemplo(TPexETQModelo::etqEpl2), kEtiquetaExemplo);
  EXPECT_EQ(etq_teste::ImprimirExemplo(TPexETQModelo::etqPplb), kEtiquetaExemplo);  // the same writer
  // ImprimirScript points the script's FILE port at a temporary file, so the demo script has to
  // match the worked label byte for byte.
  EXPECT_EQ(etq_teste::ImprimirScript(fs::path(ETQ_FONTES) / "scripts" / "demo-label-epl2.etq"), kEtiquetaExemplo);
}

// An empty port lets commands be gathered without sending. Each refusal must leave the command
// count as it was.
TEST(Epl2Driver, UnsupportedBarCodeTypesAndRefusalsAddNothing) {
  TPexETQ etq;
  etq.Modelo(TPexETQModelo::etqEpl2);
  etq.Porta("");
  etq.IniciarEtiqueta();
  const int antes = etq.ListaCmd().Count();
  for (const auto& [tipo, nome] :
       {std::pair{TPexTipoCodBarra::barSTANDARD, "barSTANDARD"}, {TPexTipoCodBarra::barCODE11, "barCODE11"}})
    EsperarErro(
        [&] {
          etq.ImprimirBarras(TPexETQOrientacao::orNormal, tipo, 2, 2, 0, 0, "1", 10, TPexETQBarraExibeCodigo::becSIM);
        },
        std::string("Código ") + nome + "não suportado por: EPL2");
  EsperarErro([&] { etq.ImprimirTexto(TPexETQOrientacao::orNormal, "6", 1, 1, 0, 0, "x", 0, false); },
              "Fonte deve ser de \"0\" a \"5\"");
  EsperarErro(
      [&] {
        etq.ImprimirBarras(TPexETQOrientacao::orNormal, "E30", 4, 1, 0, 0, "1", 10, TPexETQBarraExibeCodigo::becSIM);
      },
      "Barra Fina para o Cod.Barras E30 deve ser de 2 a 4");
  EXPECT_EQ(etq.ListaCmd().Count(), antes);
}

// Data is wrapped in quotes, with inner quotes and backslashes escaped by a backslash. Text
// converts to Windows-1252, and CRLF becomes two spaces while a lone LF becomes one. Data that
// already begins with a quote gets neither wrapping nor escaping.
TEST_F(Epl2, QuotedData) {
  const struct {
    std::string texto, dados;
  } casos[] = {
      {"ARROZ", "\"ARROZ\""},
      {"5\" TV", "\"5\\\" TV\""},
      {"A\\B", "\"A\\\\B\""},
      {"\\\"", "\"\\\\\\\"\""},
      {"\"já citado\\", "\"j\xE1 citado\\"},  // begins with a quote: left as it is
      {"AÇÚCAR",
       "\"A\xC7\xDA"
       "CAR\""},
      // A line break would end the command and run the rest as commands.
      {"ARROZ\r\nP9999", "\"ARROZ  P9999\""},
      {"\"x\"\nN", "\"x\" N"},
      {"", "\"\""},
  };
  for (const auto& c : casos) {
    // The same data rules apply to barcode data. With narrow 1 and wide 2 the barcode command
    // reads ",1,2,10,B,".
    EXPECT_EQ(Texto("1", c.texto), "A0,0,0,1,1,1,N," + c.dados) << c.texto;
    EXPECT_EQ(epl.ComandoImprimirBarras(TPexETQOrientacao::orNormal, "1", 2, 1, 0, 0, c.texto, 10,
                                        TPexETQBarraExibeCodigo::becSIM),
              "B0,0,0,1,1,2,10,B," + c.dados)
        << c.texto;
  }
}

TEST_F(Epl2, FontsOrientationMultipliersAndReverse) {
  // An empty font and font "0" are both written as font 3.
  EXPECT_EQ(Texto("", "abc"), "A0,0,0,3,1,1,N,\"abc\"");
  EXPECT_EQ(Texto("0", "abc"), "A0,0,0,3,1,1,N,\"abc\"");
  for (const char* f : {"1", "2", "3", "4"}) EXPECT_EQ(Texto(f, "abc"), std::string("A0,0,0,") + f + ",1,1,N,\"abc\"");
  // Font 5 upper-cases the text before conversion, so "preço 1kg" becomes "PREÇO 1KG" in
  // Windows-1252.
  EXPECT_EQ(Texto("5", "preço 1kg"), "A0,0,0,5,1,1,N,\"PRE\xE7O 1KG\"");
  EXPECT_EQ(Texto("5", "\"a\\b"), "A0,0,0,5,1,1,N,\"A\\B");
  EXPECT_EQ(Texto("1", "x", 24, 24), "A0,0,0,1,24,24,N,\"x\"");
  // Vertical 5 and horizontal 6 are written horizontal first. or270 is written as rotation 3,
  // multipliers 3 and 4 follow, and true writes R instead of N.
  EXPECT_EQ(epl.ComandoImprimirTexto(TPexETQOrientacao::or270, "2", 3, 4, 5, 6, "x", 9, true), "A6,5,3,2,3,4,R,\"x\"");
  EXPECT_EQ(epl.ComandoImprimirTexto(TPexETQOrientacao::or180, "2", 1, 1, 0, 0, "x", 0, false), "A0,0,2,2,1,1,N,\"x\"");
  EXPECT_EQ(epl.ComandoImprimirTexto(TPexETQOrientacao::or90, "2", 1, 1, 0, 0, "x", 0, false), "A0,0,1,2,1,1,N,\"x\"");

  for (const char* f : {"6", "A", "a", "-"}) EsperarErro([&] { Texto(f, "x"); }, "Fonte deve ser de \"0\" a \"5\"");
  for (const auto& [h, v] : {std::pair{0, 1}, {25, 1}, {1, 0}, {1, 25}})
    EsperarErro([&] { Texto("1", "x", h, v); }, "Multiplicador deve ser de 1 a 24");
}

// Temperature and speed are stored as given and only checked when the label opens. A speed of -1
// writes no speed command.
TEST_F(Epl2, TemperatureSpeedBackFeedAndOrigin) {
  for (const auto& [t, cmd] : {std::pair{0, "D0"}, {15, "D15"}}) {
    epl.Temperatura(t);
    EXPECT_EQ(epl.ComandoTemperatura(), cmd);
  }
  for (int t : {-1, 16}) {
    epl.Temperatura(t);
    EsperarErro([&] { epl.ComandosIniciarEtiqueta(); }, "Temperatura deve ser de 0 a 15");
  }
  epl.Temperatura(10);
  for (const auto& [v, cmd] : {std::pair{-1, ""}, {0, "S0"}, {6, "S6"}}) {
    epl.Velocidade(v);
    EXPECT_EQ(epl.ComandoVelocidade(), cmd);
  }
  epl.Velocidade(7);
  EsperarErro([&] { epl.ComandosIniciarEtiqueta(); }, "Velocidade deve ser de 0 a 6");
  epl.Velocidade(2);

  // With defaults the opening is R0,0, then N to clear memory, D for temperature, ZB for origin
  // and S for speed. Back feed on adds JF first, LimparMemoria(false) drops N, and origin top
  // gives ZT.
  EXPECT_EQ(epl.ComandosIniciarEtiqueta(), "R0,0\r\nN\r\nD10\r\nZB\r\nS2");
  epl.BackFeed(TPexETQBackFeed::bfOn);
  epl.Origem(TPexETQOrigem::ogTop);
  epl.LimparMemoria(false);
  EXPECT_EQ(epl.ComandosIniciarEtiqueta(), "JF\r\nR0,0\r\nD10\r\nZT\r\nS2");
  epl.BackFeed(TPexETQBackFeed::bfOff);
  epl.Origem(TPexETQOrigem::ogBottom);
  EXPECT_EQ(epl.ComandosIniciarEtiqueta(), "JB\r\nR0,0\r\nD10\r\nZB\r\nS2");
}

// The advance, whether the writer's 50 or the call's 600, is never written. Zero copies becomes
// P1, and the top of the range is 65535.
TEST_F(Epl2, CopiesAndTheAdvanceNeverWritten) {
  epl.Avanco(50);
  EXPECT_EQ(epl.ComandosFinalizarEtiqueta(0, 0), "P1");
  EXPECT_EQ(epl.ComandosFinalizarEtiqueta(65535, 600), "P65535");
  EsperarErro([&] { epl.ComandosFinalizarEtiqueta(65536, 0); }, "NumCopias deve ser de 1 a 65535");
  EXPECT_EQ(epl.TratarComandoAntesDeEnviar("P1\r\nN\r\n"), "P1\nN\n");
}

// STANDARD and CODE11 have no EPL2 selection, which is why the driver refuses them.
TEST_F(Epl2, BarCodeSelectionsAndNarrowBarRules) {
  const std::pair<TPexTipoCodBarra, const char*> tipos[] = {
      {TPexTipoCodBarra::barEAN13, "E30"},     {TPexTipoCodBarra::barEAN8, "E80"},  {TPexTipoCodBarra::barSTANDARD, ""},
      {TPexTipoCodBarra::barINTERLEAVED, "2"}, {TPexTipoCodBarra::barCODE128, "1"}, {TPexTipoCodBarra::barCODE39, "3"},
      {TPexTipoCodBarra::barCODE93, "9"},      {TPexTipoCodBarra::barUPCA, "UA0"},  {TPexTipoCodBarra::barCODABAR, "K"},
      {TPexTipoCodBarra::barMSI, "L"},         {TPexTipoCodBarra::barCODE11, ""}};
  for (const auto& [tipo, selecao] : tipos) EXPECT_EQ(epl.ConverterTipoBarras(tipo), selecao);

  // The allowed narrow bar depends on the selection: E30, 2, 3 and E take 2 to 4, 2G takes 3 to 4,
  // and others take 1 to 10. Narrow may not exceed wide, and wide must be 2 to 30.
  const struct {
    std::string tipo;
    int larga, fina;
    std::string erro;  // empty: accepted
  } casos[] = {
      {"E30", 4, 1, "Barra Fina para o Cod.Barras E30 deve ser de 2 a 4"},
      {"E30", 4, 5, "Barra Fina para o Cod.Barras E30 deve ser de 2 a 4"},
      {"E30", 4, 2, ""},
      {"2G", 4, 2, "Barra Fina para o Cod.Barras 2G deve ser de 3 a 4"},
      {"2G", 4, 3, ""},
      {"2", 4, 1, "Barra Fina para o Cod.Barras 2 deve ser de 2 a 4"},
      {"3", 4, 1, "Barra Fina para o Cod.Barras 3 deve ser de 2 a 4"},
      {"E", 4, 1, "Barra Fina para o Cod.Barras E deve ser de 2 a 4"},
      {"1", 2, 1, ""},
      {"K", 10, 10, ""},
      {"9", 10, 11, "Barra Fina para o Cod.Barras 9 deve ser de 1 a 10"},
      {"1", 10, 0, "Barra Fina para o Cod.Barras 1 deve ser de 1 a 10"},
      {"E30", 2, 3, "Barra Fina deve ser inferior ou Igual a Barra Larga"},
      {"E30", 31, 2, "Barra Larga deve ser de 2 a 30"},
      {"1", 1, 1, "Barra Larga deve ser de 2 a 30"},
      {"1", 30, 10, ""},
  };
  for (const auto& c : casos) {
    if (c.erro.empty())
      EXPECT_NO_THROW(Barras(c.tipo, c.larga, c.fina)) << c.tipo << " " << c.fina;
    else
      EsperarErro([&] { Barras(c.tipo, c.larga, c.fina); }, c.erro);
  }
  // The selection is written as it is: nothing but digits and capitals may reach the printer.
  for (const char* tipo : {"E30\rP999\rN", "E30\nP999", "e30", "E30,", "", "1 "})
    EsperarErro([&] { Barras(tipo, 4, 2); }, "Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\"");
  EXPECT_EQ(Barras("UA0", 5, 3), "B0,0,0,UA0,3,5,10,N,\"1\"");
  EXPECT_EQ(
      epl.ComandoImprimirBarras(TPexETQOrientacao::or90, "1", 2, 1, 0, 0, "1", 10, TPexETQBarraExibeCodigo::becPadrao),
      "B0,0,1,1,1,2,10,N,\"1\"");
}

// In tenths at 203 dpi, the line at vertical 10 and horizontal 20 becomes 8 and 16 dots, width 500
// becomes 400 and height 3 becomes 2. The box corner 10 + 100 = 110 becomes 88, and a zero
// thickness is written as 1.
TEST_F(Epl2, LinesAndBoxesInDots) {
  epl.Unidade(TPexETQUnidade::etqDecimoDeMilimetros);
  EXPECT_EQ(epl.ComandoImprimirLinha(10, 20, 500, 3), "LO16,8,400,2");
  EXPECT_EQ(epl.ComandoImprimirCaixa(10, 10, 100, 50, 2, 4), "X8,8,3,88,48");
  EXPECT_EQ(epl.ComandoImprimirCaixa(10, 10, 100, 50, 0, 0), "X8,8,1,88,48");
  // The far corner is the sum converted, not the sum of the conversions (6 + 6 dots).
  EXPECT_EQ(epl.ComandoImprimirCaixa(7, 7, 7, 7, 1, 1), "X6,6,1,11,11");
  // A far corner past the 32-bit limits stops at them, as every converted coordinate does.
  epl.Unidade(TPexETQUnidade::etqDots);
  // Vertical INT_MAX plus height 10 clamps the far corner, while horizontal 10 plus width 1 gives
  // 11.
  EXPECT_EQ(epl.ComandoImprimirCaixa(2147483647, 10, 1, 10, 1, 1), "X10,2147483647,1,11,2147483647");
  EXPECT_EQ(epl.ComandoImprimirCaixa(-2147483647, -2147483647, -10, -10, 1, 1),
            "X-2147483647,-2147483647,1,-2147483648,-2147483648");
}

// Image names are upper-cased and keep only letters and digits, cut to 16. "C:\img\Logo da
// Loja-2019.pcx" becomes CIMGLOGODALOJA2019PCX, then CIMGLOGODALOJA20.
TEST_F(Epl2, StoredImages) {
  EXPECT_EQ(epl.ComandoImprimirImagem(5, 10, 20, "logo"), "GG20,10,\"LOGO\"");
  EXPECT_EQ(epl.ComandoImprimirImagem(1, 0, 0, "C:\\img\\Logo da Loja-2019.pcx"), "GG0,0,\"CIMGLOGODALOJA20\"");

  const std::string arquivo = etq_teste::Pcx();
  std::istringstream pcx(arquivo);
  // The stream is left at byte 9, yet the command carries the whole file and its size, so the load
  // reads from the start. With the fourth argument true, two GK lines come before GM, joined by
  // LF.
  pcx.seekg(9);
  EXPECT_EQ(epl.ComandoCarregarImagem(pcx, "logo", true, ""),
            "GK\"LOGO\"\nGK\"LOGO\"\nGM\"LOGO\"" + std::to_string(arquivo.size()) + "\n" + arquivo);

  // Only a PCX type name is accepted, and a three-plane PCX is refused. A BMP passed with no type
  // name is also refused, so the content is checked as well as the name.
  for (const char* tipo : {"BMP", ".bmp", "jpg"}) {
    std::istringstream s(arquivo);
    EsperarErro([&] { epl.ComandoCarregarImagem(s, "logo", false, tipo); }, "Imagem não é PCX Monocromática");
  }
  std::istringstream colorido(etq_teste::Pcx(1, 3));
  EsperarErro([&] { epl.ComandoCarregarImagem(colorido, "logo", false, "pcx"); }, "Imagem não é PCX Monocromática");
  std::istringstream bmp(etq_teste::Bmp(8, {"\x01"}));
  EsperarErro([&] { epl.ComandoCarregarImagem(bmp, "logo", false, ""); }, "Imagem não é PCX Monocromática");
}

// A model switch carries temperature, speed, advance, clear, resolution and unit into the new
// writer. Back feed and origin go back to none, and the copy limit is the new writer's: 999 for
// ZPLII and 65535 for EPL2.
TEST(TrocaDeModelo, PplaThenZplIIThenEpl2CarriesTheSettings) {
  TPexETQ etq;
  etq.Modelo(TPexETQModelo::etqPpla);
  etq.Temperatura(12);
  etq.Velocidade(3);
  etq.Avanco(40);
  etq.LimparMemoria(false);
  etq.DPI(TPexETQDPI::dpi300);
  etq.Unidade(TPexETQUnidade::etqMilimetros);
  etq.BackFeed(TPexETQBackFeed::bfOn);
  etq.Origem(TPexETQOrigem::ogBottom);

  auto conferir = [&](const char* modelo, int limite) {
    EXPECT_EQ(etq.ModeloStr(), modelo);
    EXPECT_EQ(etq.ETQ().LimiteCopias(), limite);
    EXPECT_EQ(etq.Temperatura(), 12);
    EXPECT_EQ(etq.Velocidade(), 3);
    EXPECT_EQ(etq.Avanco(), 40);
    EXPECT_FALSE(etq.LimparMemoria());
    EXPECT_EQ(etq.DPI(), TPexETQDPI::dpi300);
    EXPECT_EQ(etq.Unidade(), TPexETQUnidade::etqMilimetros);  // not the new writer's own unit
    EXPECT_EQ(etq.BackFeed(), TPexETQBackFeed::bfNone);       // these two start afresh
    EXPECT_EQ(etq.Origem(), TPexETQOrigem::ogNone);
  };

  etq.Modelo(TPexETQModelo::etqZPLII);
  conferir("ZPLII", 999);
  ASSERT_NE(dynamic_cast<TPexETQZplII*>(&etq.ETQ()), nullptr);
  EXPECT_EQ(etq.ETQ().ComandosIniciarEtiqueta(), "^XA\r\n~SD12\r\n^PON\r\n^PR3");
  // These are set on the ZPLII writer, yet conferir after the switch still finds none, so each
  // switch resets them.
  etq.BackFeed(TPexETQBackFeed::bfOff);
  etq.Origem(TPexETQOrigem::ogBottom);

  etq.Modelo(TPexETQModelo::etqEpl2);
  conferir("EPL2", 65535);
  ASSERT_NE(dynamic_cast<TPexETQEpl2*>(&etq.ETQ()), nullptr);
  // LimparMemoria(false) leaves out N. With origin reset to none EPL2 still writes ZB, and no J
  // command appears.
  EXPECT_EQ(etq.ETQ().ComandosIniciarEtiqueta(), "R0,0\r\nD12\r\nZB\r\nS3");
  // 10 mm and 1 mm at 300 dots per inch.
  EXPECT_EQ(etq.ETQ().ComandoImprimirLinha(10, 10, 10, 1), "LO118,118,118,12");
}
