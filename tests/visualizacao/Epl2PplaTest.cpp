// EPL2 and PPLA as shops' own files use them, beyond what the driver writes:
// two-dimensional codes and more barcodes read back, slanted and white
// lines, raster graphics, fonts downloaded to the printer, settings that
// draw nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

using namespace visualizacao;

namespace {

Resultado Em(Linguagem linguagem, const std::string& bytes) {
  Parametros p;
  p.Comandos = linguagem;
  p.Largura = 800;
  p.Altura = 400;
  return Renderizar(bytes, p);
}

}  // namespace

TEST(Epl2PplaCodigos, BarcodesAndTwoDimensionalCodesReadBack) {
  const struct {
    Linguagem linguagem;
    std::string bytes;
    Simbologia tipo;
    std::string dados;
  } casos[] = {
      {Linguagem::EPL2, "N\nb20,20,Q,m2,s4,eM,\"https://example.com/epl\"\nP1\n", Simbologia::QRCode,
       "https://example.com/epl"},
      {Linguagem::EPL2, "N\nb20,20,P,700,300,x2,y6,s2,c4,\"PDF417 EPL2\"\nP1\n", Simbologia::PDF417, "PDF417 EPL2"},
      {Linguagem::EPL2, "N\nb20,20,D,h6,\"DATAMATRIX EPL\"\nP1\n", Simbologia::DataMatrix, "DATAMATRIX EPL"},
      {Linguagem::EPL2, "N\nb20,20,A,m5,\"AZTEC EPL\"\nP1\n", Simbologia::Aztec, "AZTEC EPL"},
      {Linguagem::EPL2, "N\nB20,20,0,UE0,2,2,60,B,\"123456\"\nP1\n", Simbologia::UPCE, "01234565"},
      {Linguagem::PPLA, "\x02m\r\x02L\r1W1c4400000200100DATAMATRIX PPLA\rE\r", Simbologia::DataMatrix,
       "DATAMATRIX PPLA"},
      {Linguagem::PPLA, "\x02m\r\x02L\r1W1d4400000200100MA,QR PPLA 123\rE\r", Simbologia::QRCode, "QR PPLA 123"},
      {Linguagem::PPLA, "\x02m\r\x02L\r1z2200000200100F20200PDF417 PPLA\rE\r", Simbologia::PDF417, "PDF417 PPLA"},
      {Linguagem::PPLA, "\x02m\r\x02L\r1C2206000200100123456\rE\r", Simbologia::UPCE, "01234565"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bytes);
    const Resultado r = Em(c.linguagem, c.bytes);
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    ASSERT_EQ(r.Etiquetas[0].Barras.size(), 1u);
    EXPECT_EQ(r.Etiquetas[0].Barras[0].Tipo, c.tipo);
    const auto achados = Conferir(r);
    EXPECT_TRUE(achados.empty()) << Descrever(achados.front());
    const auto leitura = LerBarras(*r.Etiquetas[0].Figura, r.Etiquetas[0].Barras[0]);
    ASSERT_TRUE(leitura);
    EXPECT_EQ(leitura->Texto, c.dados);
  }
}

TEST(Epl2PplaCodigos, Epl2LinesGraphicsAndFonts) {
  // LS: a slanted line; LW: white over black.
  const Resultado r = Em(Linguagem::EPL2,
                         "N\nLS10,10,3,110,110\nLO200,10,100,20\nLW220,15,20,5\n"
                         "GW400,10,2,2," +
                             std::string("\x00\xFF\x00\xFF", 4) +
                             "\nA20,200,0,a,1,1,N,\"FONTE CARREGADA\"\nA20,250,0,6,1,1,N,\"12345\"\nP1\n");
  EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
  ASSERT_EQ(r.Etiquetas.size(), 1u);
  const Imagem& e = *r.Etiquetas[0].Figura;
  EXPECT_TRUE(e.Preto(60, 60));
  EXPECT_FALSE(e.Preto(60, 20));
  EXPECT_FALSE(e.Preto(225, 17));  // cleared by LW
  EXPECT_TRUE(e.Preto(205, 17));
  // GW: each row two bytes, 0 bits black: eight black dots then eight white.
  EXPECT_TRUE(e.Preto(400, 10) && e.Preto(407, 11));
  EXPECT_FALSE(e.Preto(408, 10));
  // A downloaded font and the numeral font are drawn as text, not refused.
  EXPECT_EQ(r.Etiquetas[0].Textos.size(), 2u);
}

TEST(Epl2PplaCodigos, SettingsThatDrawNothingAreNoFindings) {
  const Resultado epl2 = Em(Linguagem::EPL2, "\nOD\nJF\nUN\nZN\nN\nA20,20,0,3,1,1,N,\"X\"\nP1\n");
  EXPECT_TRUE(epl2.Avisos.empty()) << epl2.Avisos.front().Mensagem;
  const Resultado ppla = Em(Linguagem::PPLA,
                            "\x01#\r\x02"
                            "c0000\r\x02O0220\r\x02M0500\r\x02L\rz\rT|\r1911000001000100X\rE\r");
  EXPECT_TRUE(ppla.Avisos.empty()) << ppla.Avisos.front().Mensagem;
  EXPECT_EQ(ppla.Etiquetas.size(), 1u);
}
