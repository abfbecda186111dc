// The renderer reads what the three writers send: the demo label in each
// language, where its barcode lands, the self-check's findings, and the etq
// tool's --preview.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <sstream>

#include "ApoioDriver.h"
#include "ferramentas/etq/EtqScript.h"
#include "visualizacao/Conferencia.h"
#include "visualizacao/Previa.h"
#include "visualizacao/Renderizador.h"

using namespace visualizacao;
using etq::TPexETQModelo;
namespace fs = std::filesystem;

namespace {

// The demo label stock: 100 by 25 mm at 203 dpi.
constexpr int kLargura = 799, kAltura = 200;

Parametros Em(Linguagem linguagem) {
  Parametros p;
  p.Comandos = linguagem;
  p.Largura = kLargura;
  p.Altura = kAltura;
  return p;
}

// The bytes the driver sends for a script, its port left out.
std::string BytesDoScript(const fs::path& caminho, Linguagem& linguagem) {
  etq_teste::DriverCapturado driver;
  std::ifstream script(caminho);
  std::ostringstream saida, erros;
  EXPECT_EQ(etq::script::ExecutarScript(script, driver.etq, saida, erros,
                                        [](const etq::script::Chamada& c) { return c.Nome != "Porta"; }),
            0)
      << erros.str();
  linguagem = DetectarLinguagem(driver.envios.empty() ? std::string() : driver.envios.front());
  std::string bytes;
  for (const auto& envio : driver.envios) bytes += envio;
  return bytes;
}

// One label with a text and an EAN-13 barcode drawn through the driver.
std::string LabelComBarras(TPexETQModelo modelo, int horizontal, const std::string& codigo) {
  etq_teste::DriverCapturado driver(modelo);
  driver.etq.IniciarEtiqueta();
  driver.etq.ImprimirTexto(etq::TPexETQOrientacao::orNormal, 1, 1, 1, 20, horizontal, "FEIJAO CARIOCA 1KG", 0, false);
  driver.etq.ImprimirBarras(etq::TPexETQOrientacao::orNormal, etq::TPexTipoCodBarra::barEAN13, 2, 2, 50, horizontal,
                            codigo, 65, etq::TPexETQBarraExibeCodigo::becSIM);
  driver.etq.FinalizarEtiqueta(1, 0);
  driver.etq.Imprimir(1, 0);
  return driver.envios.at(0);
}

Linguagem LinguagemDo(TPexETQModelo modelo) {
  return modelo == TPexETQModelo::etqPpla    ? Linguagem::PPLA
         : modelo == TPexETQModelo::etqZPLII ? Linguagem::ZPL
                                             : Linguagem::EPL2;
}

const char* const kDemos[] = {"demo-label.etq", "demo-label-epl2.etq", "demo-label-zpl.etq"};

}  // namespace

TEST(Visualizacao, TheDemoLabelOfEachLanguageReadsBackItsBarcode) {
  std::map<Linguagem, Leitura> leituras;
  std::map<Linguagem, CodigoBarras> barras;
  for (const char* demo : kDemos) {
    SCOPED_TRACE(demo);
    Linguagem linguagem;
    const std::string bytes = BytesDoScript(fs::path(ETQ_FONTES) / "scripts" / demo, linguagem);
    const Resultado r = Renderizar(bytes, Em(linguagem));
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
    const Etiqueta& e = r.Etiquetas[0];
    ASSERT_EQ(e.Barras.size(), 1u);
    ASSERT_EQ(e.Textos.size(), 1u);
    EXPECT_EQ(e.Textos[0].Texto, "ARROZ TIPO 1 5KG");
    const auto leitura = LerBarras(*e.Figura, e.Barras[0]);
    ASSERT_TRUE(leitura);
    EXPECT_EQ(leitura->Texto, "2000000000015");
    EXPECT_TRUE(ConferirBarras(e).empty());
    leituras[linguagem] = *leitura;
    barras[linguagem] = e.Barras[0];
  }
  // Horizontal 90 tenths of a millimetre is 72 dots in every language; EPL2
  // and ZPL II count the vertical 50 (40 dots) from the top, PPLA its row
  // from the bottom.
  for (const auto l : {Linguagem::PPLA, Linguagem::ZPL}) EXPECT_NEAR(leituras[l].X, leituras[Linguagem::EPL2].X, 3);
  EXPECT_NEAR(leituras[Linguagem::ZPL].Y, leituras[Linguagem::EPL2].Y, 3);
  EXPECT_NEAR(barras[Linguagem::EPL2].Y, 40, 1);
  EXPECT_NEAR(barras[Linguagem::PPLA].Y + barras[Linguagem::PPLA].Altura, kAltura - 40, 1);
}

TEST(Visualizacao, FindingsOfBarcodesThatWillNotPrintAsSent) {
  struct Caso {
    int horizontal;
    std::string codigo, achado;
  };
  const Caso casos[] = {
      {90, "2000000000016", "EAN-13 \"2000000000016\" é lido como \"2000000000015\""},  // the printer's own check digit
      // The bars start at the field: 780 tenths of a millimetre is 623 dots, and 190 dots of bars end past 800.
      {780, "2000000000015", "EAN-13 \"2000000000015\" passa da borda da etiqueta"},
      {90, "789100031550", ""},  // 12 digits: the printer adds the check digit
  };
  for (const auto modelo : {TPexETQModelo::etqPpla, TPexETQModelo::etqEpl2, TPexETQModelo::etqZPLII}) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::to_string(static_cast<int>(modelo)) + " " + c.codigo + " at " + std::to_string(c.horizontal));
      const auto r = Renderizar(LabelComBarras(modelo, c.horizontal, c.codigo), Em(LinguagemDo(modelo)));
      ASSERT_EQ(r.Etiquetas.size(), 1u);
      const auto achados = ConferirBarras(r.Etiquetas[0]);
      if (c.achado.empty()) {
        EXPECT_TRUE(achados.empty()) << Descrever(achados.front());
        continue;
      }
      ASSERT_FALSE(achados.empty());
      EXPECT_EQ(achados[0].Etiqueta, 1);
      EXPECT_EQ(achados[0].Produto, "FEIJAO CARIOCA 1KG");
      EXPECT_EQ(achados[0].Mensagem, c.achado);
    }
  }
}

TEST(Visualizacao, UnknownCommandsAreFindings) {
  const struct {
    Linguagem linguagem;
    std::string bytes, aviso;
  } casos[] = {
      {Linguagem::PPLA, "\x02L\rZ\r1211000001000100TEXTO\rE\r", "PPLA: comando desconhecido: Z"},
      {Linguagem::PPLA, "\x02L\r1Z11000001000100TEXTO\rE\r", "PPLA: registro desconhecido: 1Z11000001000100TEXTO"},
      {Linguagem::EPL2, "N\nU\nA10,10,0,3,1,1,N,\"TEXTO\"\nP1\n", "EPL2: comando desconhecido: U"},
      {Linguagem::ZPL, "^XA^FO10,10^ADN,18,10^FDTEXTO^FS^QQ3^XZ", "ZPL: comando desconhecido: ^QQ3"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aviso);
    const Resultado r = Renderizar(c.bytes, Em(c.linguagem));
    EXPECT_EQ(r.Etiquetas.size(), 1u);  // the rest of the label is still drawn
    const auto achados = Conferir(r);
    ASSERT_EQ(achados.size(), 1u);
    EXPECT_EQ(achados[0].Mensagem, c.aviso);
    EXPECT_EQ(achados[0].Etiqueta, 1);
  }
}

TEST(Visualizacao, CopiesAreOnePictureCountedInTheNumbers) {
  const Resultado r =
      Renderizar("N\nA10,10,0,3,1,1,N,\"TEXTO\"\nP3\nN\nA10,10,0,3,1,1,N,\"OUTRO\"\nP1\n", Em(Linguagem::EPL2));
  ASSERT_EQ(r.Etiquetas.size(), 2u);
  EXPECT_EQ(r.Etiquetas[0].Numero, 1);
  EXPECT_EQ(r.Etiquetas[0].Copias, 3);
  EXPECT_EQ(r.Etiquetas[1].Numero, 4);
  EXPECT_EQ(r.Etiquetas[1].Copias, 1);
}

// Bytes no printer could print as asked (each once a crash, an undefined
// overflow or minutes of work) are findings; the rest of the job is drawn.
TEST(Visualizacao, BytesPastWhatAPrinterHoldsAreFindings) {
  const struct {
    Linguagem linguagem;
    std::string bytes;
    std::vector<std::string> avisos;
  } casos[] = {
      // Empty texts: a field without dots.
      {Linguagem::PPLA, "\x02L\r1911000001000100\rE\r", {}},
      {Linguagem::EPL2, "N\nA10,10,0,3,1,1,N,\"\"\nP1\n", {}},
      // A line record without its sizes.
      {Linguagem::PPLA, "\x02L\r1X1100000000000L\rE\r", {"PPLA: registro desconhecido: 1X1100000000000L"}},
      // Rows wider than the image's bytes.
      {Linguagem::ZPL, "^XA~DGR:A.GRF,1,300000000,00^FO0,0^GB4,4,4^FS^XZ", {"ZPL: imagem inválida: R:A.GRF"}},
      // A reference point at the end of the int range, then a line from it.
      {Linguagem::EPL2, "N\nR2147483647,0\nLO1,1,2147483647,10\nX-2147483647,0,2147483647,5,5\nP1\n", {}},
      {Linguagem::ZPL,
       "^XA^PW2000000000^LL2000000000^FO0,0^GB4,4,4^FS^XZ",
       // ZPL's reader holds its measures to a million dots.
       {"etiqueta de 1000000 pontos de largura passa do máximo da impressora (1725 pontos)",
        "etiqueta de 1000000 pontos de comprimento passa do máximo da impressora (7992 pontos)"}},
      // A scalable font taller than any label: the reader holds its height.
      {Linguagem::ZPL, "^XA^FO10,10^A0N,30000,30000^FDA^FS^XZ", {}},
      {Linguagem::ZPL,
       "^XA^PQ2000000000^FO0,0^GB4,4,4^FS^XZ",
       {"2000000000 cópias passam do máximo da impressora (99999999)"}},
      {Linguagem::EPL2, "N\nP2000000000,2\n", {"4000000000 cópias passam do máximo da impressora (99999999)"}},
      // Counts past any counter are the largest, and refused as such.
      {Linguagem::ZPL,
       "^XA^PQ999999999999999^FO0,0^GB4,4,4^FS^XZ",
       {"999999999999999 cópias passam do máximo da impressora (99999999)"}},
      {Linguagem::EPL2, "N\nP99999999999999\n", {"99999999999999 cópias passam do máximo da impressora (99999999)"}},
      {Linguagem::EPL2,
       "N\nP99999999999999999999,99999999999999999999\n",
       {"9223372036854775807 cópias passam do máximo da impressora (99999999)"}},
      {Linguagem::PPLA,
       "\x02L\rQ99999999999999\r1911000001000100X\rE\r",
       {"99999999999999 cópias passam do máximo da impressora (99999999)"}},
      // Sizes past the data: the rest of the job is still read.
      {Linguagem::EPL2,
       "GM\"IMG\",2000000000\nN\nLO1,1,10,10\nP1\n",
       {"EPL2: GM de 2000000000 bytes passa do fim dos dados (17 bytes): imagem IMG não guardada"}},
      {Linguagem::ZPL,
       "^XA^FO0,0^GFB,2000000000,8,1,\xFF\xFF^FS^FO9,9^GB4,4,4^FS^XZ",
       {"ZPL: ^GF de 2000000000 bytes passa do fim dos dados (25 bytes)"}},
      // ZPL magnifies an image 1 to 10 times.
      {Linguagem::ZPL, "^XA~DGR:LOGO.GRF,2,1,FF00^FO0,0^XGR:LOGO.GRF,2000000000,2000000000^FS^XZ", {}},
      {Linguagem::EPL2,
       "N\nB10,10,0,1,2,4,2000000000,N,\"ABC\"\nP1\n",
       {"código de barras \"ABC\" não desenhado: Error 765: Height out of range (0 to 2000)"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bytes);
    const Resultado r = Renderizar(c.bytes, Em(c.linguagem));
    EXPECT_EQ(r.Etiquetas.size(), 1u);
    std::vector<std::string> avisos;
    for (const Aviso& a : r.Avisos) avisos.push_back(a.Mensagem);
    EXPECT_EQ(avisos, c.avisos);
  }
  // The largest label, as many copies as a printer counts.
  const Resultado grande = Renderizar(
      "^XA^PW2000000000^LL2000000000^PQ2000000000^FO0,0^GB4,4,4^FS^XZ^XA^FO0,0^GB4,4,4^FS^XZ", Em(Linguagem::ZPL));
  ASSERT_EQ(grande.Etiquetas.size(), 2u);
  EXPECT_EQ(grande.Etiquetas[0].Figura->Largura, 1725);
  EXPECT_EQ(grande.Etiquetas[0].Figura->Altura, 7992);
  EXPECT_EQ(grande.Etiquetas[0].Copias, 99'999'999);
  EXPECT_EQ(grande.Etiquetas[1].Numero, 100'000'000);
}

// What the driver accepts from a script can still ask for more than a label:
// font 9 at 999 points, 24 times wider and taller.
TEST(Visualizacao, AHugeScalableFontFromTheDriverIsAFinding) {
  etq_teste::DriverCapturado driver(TPexETQModelo::etqPpla);
  driver.etq.IniciarEtiqueta();
  driver.etq.ImprimirTexto(etq::TPexETQOrientacao::orNormal, "9", 24, 24, 1, 1, "A", 999, false);
  driver.etq.Imprimir(1, 0);
  const Resultado r = Renderizar(driver.envios.at(0), Em(Linguagem::PPLA));
  ASSERT_EQ(r.Etiquetas.size(), 1u);
  ASSERT_EQ(r.Avisos.size(), 1u);
  EXPECT_NE(r.Avisos[0].Mensagem.find("não cabe na maior etiqueta"), std::string::npos) << r.Avisos[0].Mensagem;
}

namespace {

void Le16(std::string& s, std::size_t i, int v) {
  s[i] = static_cast<char>(v & 0xFF);
  s[i + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Le32(std::string& s, std::size_t i, int v) {
  Le16(s, i, v & 0xFFFF);
  Le16(s, i + 2, v >> 16 & 0xFFFF);
}

// 8 x 8 pictures whose top half is black: 32 black dots.
std::string Bmp() {
  std::string b(62 + 8 * 4, '\0');
  b[0] = 'B', b[1] = 'M';
  Le32(b, 2, static_cast<int>(b.size()));
  Le32(b, 10, 62);
  Le32(b, 14, 40);
  Le32(b, 18, 8);
  Le32(b, 22, 8);
  Le16(b, 26, 1);
  Le16(b, 28, 1);
  Le32(b, 34, 32);
  b[58] = b[59] = b[60] = '\xFF';                                                         // palette: 0 black, 1 white
  for (int linha = 0; linha < 8; ++linha) b[62 + linha * 4] = linha < 4 ? '\xFF' : '\0';  // stored bottom-up
  return b;
}

std::string Pcx() {
  std::string p(128, '\0');
  p[0] = 10, p[1] = 5, p[2] = 1, p[3] = 1;
  Le16(p, 8, 7);
  Le16(p, 10, 7);
  p[65] = 1;
  Le16(p, 66, 2);
  for (int linha = 0; linha < 8; ++linha) p += linha < 4 ? std::string("\xC2\0", 2) : std::string("\xC2\xFF", 2);
  return p;
}

}  // namespace

TEST(Visualizacao, UploadedImagesAreRecalled) {
  const struct {
    TPexETQModelo modelo;
    std::string tipo, aviso;
  } casos[] = {
      {TPexETQModelo::etqPpla, "BMP", ""},
      {TPexETQModelo::etqPpla, "PCX", ""},
      // The writer puts no comma between the name and the size; the image is
      // still drawn, and the missing comma is a finding.
      {TPexETQModelo::etqEpl2, "PCX", "EPL2: GM sem a vírgula entre o nome e o tamanho: GM\"LOGO\"144"},
      {TPexETQModelo::etqZPLII, "BMP", ""},
      {TPexETQModelo::etqZPLII, "PCX", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.modelo)) + " " + c.tipo);
    etq_teste::DriverCapturado driver(c.modelo);
    std::istringstream imagem(c.tipo == "BMP" ? Bmp() : Pcx(), std::ios::binary);
    driver.etq.CarregarImagem(imagem, "logo", false, c.tipo);
    driver.etq.IniciarEtiqueta();
    driver.etq.ImprimirImagem(1, 100, 100, "logo");
    driver.etq.Imprimir(1, 0);
    const Resultado r = Renderizar(driver.envios.at(0) + driver.envios.at(1), Em(LinguagemDo(c.modelo)));
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    if (c.aviso.empty()) {
      EXPECT_TRUE(r.Avisos.empty()) << r.Avisos.front().Mensagem;
    } else {
      ASSERT_EQ(r.Avisos.size(), 1u);
      EXPECT_EQ(r.Avisos[0].Mensagem, c.aviso);
    }
    const Imagem& figura = *r.Etiquetas[0].Figura;
    EXPECT_EQ(std::count(figura.Pontos.begin(), figura.Pontos.end(), 1), 32);
  }
}

// A picture whose height is the most negative int.
TEST(Visualizacao, AnImageWhoseSizeOverflowsIsInvalid) {
  std::string bmp = Bmp();
  Le32(bmp, 22, INT32_MIN);
  const Resultado invalida = Renderizar("\x02IAbLOGO\r" + bmp, Em(Linguagem::PPLA));
  ASSERT_EQ(invalida.Avisos.size(), 1u);
  EXPECT_EQ(invalida.Avisos[0].Mensagem, "PPLA: imagem inválida: LOGO");
}

namespace {

// Two labels through the driver with what overlaps, turns and repeats: texts
// and barcodes in every orientation, a text over the bars, bars past the
// edge, a box and a line; the second label repeats most of the first.
std::string EtiquetasVariadas(TPexETQModelo modelo) {
  using O = etq::TPexETQOrientacao;
  using T = etq::TPexTipoCodBarra;
  etq_teste::DriverCapturado driver(modelo);
  for (const std::string segundo : {"789100031550", "789100031551"}) {
    driver.etq.IniciarEtiqueta();
    driver.etq.ImprimirCaixa(5, 5, 900, 230, 3, 3);
    driver.etq.ImprimirTexto(O::orNormal, 1, 1, 1, 20, 20, "FEIJAO CARIOCA 1KG", 0, false);
    driver.etq.ImprimirBarras(O::orNormal, T::barEAN13, 2, 2, 50, 90, "789100031550", 65,
                              etq::TPexETQBarraExibeCodigo::becSIM);
    driver.etq.ImprimirTexto(O::orNormal, 2, 1, 1, 80, 100, "SOBRE AS BARRAS", 0, false);
    driver.etq.ImprimirBarras(O::or90, T::barCODE128, 2, 2, 20, 450, "ABC123", 50,
                              etq::TPexETQBarraExibeCodigo::becSIM);
    driver.etq.ImprimirBarras(O::or180, T::barEAN8, 2, 2, 150, 600, "1234567", 40,
                              etq::TPexETQBarraExibeCodigo::becNAO);
    driver.etq.ImprimirTexto(O::or270, 1, 2, 2, 10, 950, "LADO", 0, false);
    driver.etq.ImprimirTexto(O::or180, 1, 1, 1, 200, 300, "AO CONTRARIO", 0, false);
    driver.etq.ImprimirBarras(O::orNormal, T::barEAN13, 2, 2, 120, 780, segundo, 65,
                              etq::TPexETQBarraExibeCodigo::becSIM);
    driver.etq.ImprimirLinha(210, 20, 600, 3);
    driver.etq.FinalizarEtiqueta(2, 0);
  }
  driver.etq.Imprimir(1, 0);
  std::string bytes;
  for (const auto& envio : driver.envios) bytes += envio;
  return bytes;
}

auto Campos(const CodigoBarras& b) {
  return std::tie(b.Tipo, b.Dados, b.X, b.Y, b.Largura, b.Altura, b.Modulo, b.Graus);
}
auto Campos(const TextoImpresso& t) { return std::tie(t.X, t.Y, t.Texto, t.Largura, t.Altura); }
auto Campos(const std::optional<Leitura>& l) {
  return l ? std::tuple(true, l->Texto, l->X, l->Y) : std::tuple(false, std::string(), 0, 0);
}

std::vector<std::string> Descritos(const std::vector<Achado>& achados) {
  std::vector<std::string> r;
  for (const auto& a : achados) r.push_back(Descrever(a) + " @" + std::to_string(a.Barras) + "," + std::to_string(a.X));
  return r;
}

// The dots of (x, y, largura, altura) of a whole picture, blank beyond it.
Imagem Recortada(const Imagem& figura, int x, int y, int largura, int altura) {
  Imagem r(largura, altura);
  for (int yy = 0; yy < altura; ++yy)
    for (int xx = 0; xx < largura; ++xx)
      if (figura.Dentro(x + xx, y + yy)) r.Ponto(xx, yy) = figura.Preto(x + xx, y + yy);
  return r;
}

}  // namespace

// The self-check draws only around the barcodes it has not read yet, from
// the pieces laid on each label: whatever part it draws, and so whatever it
// reads and finds, is what the label drawn whole shows.
TEST(Visualizacao, ALabelDrawnOnDemandIsTheLabelDrawnWhole) {
  std::vector<std::pair<std::string, Parametros>> jobs;
  for (const auto modelo : {TPexETQModelo::etqPpla, TPexETQModelo::etqEpl2, TPexETQModelo::etqZPLII})
    jobs.emplace_back(EtiquetasVariadas(modelo), Em(LinguagemDo(modelo)));
  for (const char* demo : kDemos) {
    Linguagem linguagem;
    std::string bytes = BytesDoScript(fs::path(ETQ_FONTES) / "scripts" / demo, linguagem);
    jobs.emplace_back(std::move(bytes), Em(linguagem));
  }
  // Printed turned and mirrored, XOR and reversed fields, a label that changes size.
  jobs.emplace_back("N\nZT\nA10,10,0,3,1,1,N,\"TEXTO\"\nB60,40,0,E30,2,2,60,B,\"789100031550\"\nLE40,50,200,30\nP1\n",
                    Em(Linguagem::EPL2));
  jobs.emplace_back(
      "^XA^POI^FO50,40^BY2^BEN,60,Y,N^FD789100031550^FS^FO40,60^FR^GB300,40,40^FS^FO20,10^A0N,30,30^FDTEXTO^FS^XZ"
      "^XA^PW400^LL150^FO10,10^A0N,30,30^FDTEXTO^FS^FO380,20^BY2^BCN,60,Y,N,N^FDABC^FS^XZ",
      Em(Linguagem::ZPL));
  int barras = 0;
  for (std::size_t n = 0; n < jobs.size(); ++n) {
    SCOPED_TRACE("job " + std::to_string(n));
    auto [bytes, parametros] = jobs[n];
    const Resultado inteira = Renderizar(bytes, parametros);
    parametros.SobDemanda = true;
    const Resultado pecas = Renderizar(bytes, parametros);
    ASSERT_EQ(pecas.Etiquetas.size(), inteira.Etiquetas.size());
    ASSERT_EQ(pecas.Avisos.size(), inteira.Avisos.size());
    for (std::size_t i = 0; i < inteira.Avisos.size(); ++i)
      EXPECT_EQ(pecas.Avisos[i].Mensagem, inteira.Avisos[i].Mensagem);
    ConferenciaBarras conferenciaInteira, conferenciaPecas;
    for (std::size_t i = 0; i < inteira.Etiquetas.size(); ++i) {
      const Etiqueta& a = inteira.Etiquetas[i];
      const Etiqueta& b = pecas.Etiquetas[i];
      EXPECT_EQ(b.Numero, a.Numero);
      EXPECT_EQ(b.Copias, a.Copias);
      ASSERT_TRUE(a.Figura);
      EXPECT_FALSE(b.Figura);
      ASSERT_TRUE(b.Pecas);
      const Imagem desenhada = b.Pecas->Inteira();
      ASSERT_EQ(desenhada.Largura, a.Figura->Largura);
      ASSERT_EQ(desenhada.Altura, a.Figura->Altura);
      EXPECT_TRUE(desenhada.Pontos == a.Figura->Pontos);
      const int w = desenhada.Largura, h = desenhada.Altura;
      for (const auto [x, y, largura, altura] :
           {std::tuple(-15, -15, 120, 90), std::tuple(w - 50, h - 40, 100, 80), std::tuple(w / 3, h / 4, w / 3, h / 2)})
        EXPECT_TRUE(b.Pecas->Parte(x, y, largura, altura).Pontos == Recortada(*a.Figura, x, y, largura, altura).Pontos);
      ASSERT_EQ(b.Barras.size(), a.Barras.size());
      for (std::size_t k = 0; k < a.Barras.size(); ++k) {
        EXPECT_EQ(Campos(b.Barras[k]), Campos(a.Barras[k]));
        EXPECT_EQ(Campos(LerBarras(*b.Pecas, b.Barras[k])), Campos(LerBarras(*a.Figura, a.Barras[k])));
      }
      barras += int(a.Barras.size());
      ASSERT_EQ(b.Textos.size(), a.Textos.size());
      for (std::size_t k = 0; k < a.Textos.size(); ++k) EXPECT_EQ(Campos(b.Textos[k]), Campos(a.Textos[k]));
      EXPECT_EQ(Descritos(conferenciaPecas.Conferir(b)), Descritos(conferenciaInteira.Conferir(a)));
      EXPECT_EQ(Descritos(ConferirDesenho(b, {3, 203})), Descritos(ConferirDesenho(a, {3, 203})));
    }
  }
  EXPECT_GT(barras, 20);
}

// The program itself: the preview writes the pictures and exits 3 on findings.
TEST(EtqPreview, WritesOnePngPerLabelAndTheFindings) {
  const fs::path pasta = fs::temp_directory_path() / ("etq-preview-" + std::to_string(::getpid()));
  fs::remove_all(pasta);
  fs::create_directories(pasta);
  const auto rodar = [&](const std::string& script) {
    std::ofstream(pasta / "script.etq") << script;
    const std::string comando = std::string("'") + ETQ_TOOL + "' --preview '" + (pasta / "png").string() + "' '" +
                                (pasta / "script.etq").string() + "' 2>'" + (pasta / "erros").string() + "'";
    const int status = std::system(comando.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto erros = [&] {
    std::ifstream f(pasta / "erros");
    return std::string(std::istreambuf_iterator<char>(f), {});
  };

  EXPECT_EQ(rodar("Modelo = etqZPLII\nPorta = \"FILE:" + (pasta / "nunca.prn").string() +
                  "\"\nIniciarEtiqueta\n"
                  "ImprimirTexto orNormal 1 1 1 20 90 \"ARROZ TIPO 1 5KG\" 0 False\n"
                  "ImprimirBarras orNormal barEAN13 2 2 50 90 \"2000000000016\" 65 becSIM\n"
                  "FinalizarEtiqueta 2 0\nImprimir 1 0\n"),
            3);
  EXPECT_EQ(erros(), "etiqueta 1 (ARROZ TIPO 1 5KG): EAN-13 \"2000000000016\" é lido como \"2000000000015\"\n");

  // A job that prints nothing, and has no finding to say why, says so.
  for (const auto& [linguagem, bytes] :
       {std::pair{Linguagem::ZPL, "^XA^FO0,0^GB4,4,4^FS"}, std::pair{Linguagem::EPL2, "N\nLO1,1,10,10\n"},
        std::pair{Linguagem::PPLA, "\x02L\r1911000001000100X\r"}}) {
    std::ostringstream achados;
    EXPECT_EQ(GravarPrevia(bytes, Em(linguagem), (pasta / "nada").string(), achados), 1) << bytes;
    EXPECT_EQ(achados.str().rfind("nenhuma etiqueta impressa: ", 0), 0u) << achados.str();
  }
  EXPECT_TRUE(fs::exists(pasta / "png" / "label-0001.png"));
  EXPECT_TRUE(fs::exists(pasta / "png" / "label-0002.png"));  // the second copy
  EXPECT_FALSE(fs::exists(pasta / "nunca.prn"));              // nothing was sent

  std::ifstream demo(fs::path(ETQ_FONTES) / "scripts" / "demo-label-epl2.etq");
  fs::remove_all(pasta / "png");
  EXPECT_EQ(rodar(std::string(std::istreambuf_iterator<char>(demo), {})), 0);
  EXPECT_EQ(erros(), "");
  std::ifstream png(pasta / "png" / "label-0001.png", std::ios::binary);
  std::string cabecalho(26, '\0');
  png.read(cabecalho.data(), 26);
  EXPECT_EQ(cabecalho.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<int>(cabecalho[24]), 1);  // bit depth
  fs::remove_all(pasta);
}
