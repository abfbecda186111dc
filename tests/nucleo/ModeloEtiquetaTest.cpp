// A label design as data: its JSON file read back as written, the files that
// are not a whole design refused naming what is wrong, its move to another
// stock, and the pieces every language prints it with.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ModeloEtiqueta.h"
#include "nucleo/PreviaImpressao.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas {
namespace {

using etq::TPexETQModelo;

// Builds label designs in memory and checks them through the core's functions: the JSON writer and
// reader must give back an equal design, and malformed JSON must be refused with an exact message.
// Further tests scale a design onto another stock, map a text height to each printer language's
// font, and break descriptions into lines. The parameterised tests turn the same designs into
// printer bytes and feed them to the renderer. The last test runs the self-check under a Brazilian
// locale. The helper here makes a black-and-white checkerboard PNG in 4-pixel squares, so an image
// element has real picture bytes to carry through the JSON.
QByteArray Png(int largura, int altura) {
  QImage figura(largura, altura, QImage::Format_RGB32);
  figura.fill(Qt::white);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < largura; ++x)
      if ((x / 4 + y / 4) % 2 == 0) figura.setPixel(x, y, qRgb(0, 0, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  figura.save(&buffer, "PNG");
  return png;
}

// Every kind of element and every optional value away from its default.
ModeloEtiqueta ModeloCompleto() {
  // Six elements cover every element type; the text element also sets a rotation, a prefix text,
  // right alignment and two lines. The error messages below number them from 1 in this order:
  // texto, precos, barras, linha, caixa, logo.
  ModeloEtiqueta m;
  m.nome = QStringLiteral("Gôndola");
  m.semAcentos = true;
  // The first two values are the label's width and height in mm, 60 x 40, which the "past the
  // label" message below quotes.
  m.estoque = {60, 40, 2, 3, 2, 1.5};
  ElementoEtiqueta texto;
  texto.nome = QStringLiteral("Descrição");
  texto.campo = CampoEtiqueta::Descricao;
  texto.x = 2;
  texto.y = 2;
  texto.largura = 50;
  texto.altura = 7;
  texto.alturaFonte = 3;
  texto.linhas = 2;
  texto.rotacao = 2;
  texto.texto = QStringLiteral("» ");
  texto.alinharDireita = true;
  // Copying texto keeps every non-default text setting, so only the field, the column count and
  // the vertical place differ.
  ElementoEtiqueta precos = texto;
  precos.campo = CampoEtiqueta::PrecosPorQuantidade;
  precos.colunas = 2;
  precos.y = 30;
  ElementoEtiqueta barras = ElementoBarras({}, CampoEtiqueta::CodigoInterno, SimbologiaBarras::Code128, 5, 10, 30, 12);
  barras.digitos = false;
  ElementoEtiqueta linha;
  linha.tipo = TipoElemento::Linha;
  linha.x = 1;
  linha.y = 25;
  linha.largura = 58;
  linha.espessura = 0.5;
  // The box copies the line's place, width and thickness, so its serialized "largura": 58 appears
  // twice in the JSON.
  ElementoEtiqueta caixa = linha;
  caixa.tipo = TipoElemento::Caixa;
  caixa.altura = 10;
  ElementoEtiqueta logo;
  logo.tipo = TipoElemento::Imagem;
  logo.nome = QStringLiteral("Logo");
  logo.x = 40;
  logo.y = 10;
  logo.largura = 15;
  logo.altura = 10;
  logo.imagem = Png(30, 20);
  m.elementos = {texto, precos, barras, linha, caixa, logo};
  return m;
}

TEST(ModeloEtiqueta, TheJsonFileReadsBackAsWritten) {
  // Each design is written to JSON, read back and compared with operator==, so any field the
  // writer drops or the reader misreads fails here.
  for (const ModeloEtiqueta& m : {ModeloCompleto(), ModeloEmbutido(0), ModeloEmbutido(1), ModeloEmbutido(2)}) {
    SCOPED_TRACE(m.nome.toStdString());
    EXPECT_EQ(ModeloDoJson(ModeloParaJson(m)), m);
  }
}

TEST(ModeloEtiqueta, WhatIsNotAWholeDesignIsRefusedNamingTheElement) {
  const QByteArray bom = ModeloParaJson(ModeloCompleto());
  // The EXPECT makes a case fail loudly if its search text is not in the serialized JSON, instead
  // of silently testing an unchanged, valid file.
  auto trocar = [&](const char* de, const char* para) {
    QByteArray json = bom;
    EXPECT_TRUE(json.contains(de)) << de;
    return json.replace(de, para);
  };
  const struct {
    const char* caso;
    QByteArray json;
    const char* mensagem;
  } casos[] = {
      {"not json", "nada aqui", "O arquivo não é um modelo de etiqueta."},
      {"another json", R"({"nome": "x"})", "O arquivo não é um modelo de etiqueta."},
      {"a later version", trocar("\"versao\": 1", "\"versao\": 9"),
       "O modelo é da versão 9 do formato; este programa lê até a versão 1."},
      {"an unknown field of the list", trocar("\"campo\": \"descricao\"", "\"campo\": \"cor\""),
       "O elemento 1 (\"Descrição\"): \"campo\" não conhece \"cor\"; use um destes: textoFixo, descricao, referencia, "
       "codigoInterno, codigoBarras, precoLista, precoComAcrescimo, embalagem, precosPorQuantidade, loja, data."},
      {"an unknown key", trocar("\"linhas\"", "\"linas\""),
       "O elemento 1 (\"Descrição\"): o campo \"linas\" não existe."},
      {"past the label", trocar("\"largura\": 58", "\"largura\": 60"),
       "O elemento 4 passa da borda da etiqueta de 60 x 40 mm."},
      {"a number as text", trocar("\"x\": 40", "\"x\": \"40\""), "O elemento 6 (\"Logo\"): \"x\" deve ser um número."},
      {"a logo that is no picture", trocar("\"imagem\": \"", "\"imagem\": \"AAAA"),
       "O elemento 6 (\"Logo\"): a imagem não é uma figura válida."},
      {"too many across", trocar("\"colunas\": 2,\n        \"espaco\"", "\"colunas\": 11,\n        \"espaco\""),
       "O estoque deve ter de 1 a 10 etiquetas lado a lado."},
  };
  // Every case must throw std::runtime_error with exactly its message; returning normally is
  // reported as "aceito".
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    try {
      ModeloDoJson(caso.json);
      ADD_FAILURE() << "aceito";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(caso.mensagem));
    }
  }
}

// Going from 60 x 40 to 120 x 20 mm, horizontal values double and vertical values halve: x goes
// from 2 to 4 and y from 2 to 1.
TEST(ModeloEtiqueta, OnAnotherStockEveryElementMovesAndGrowsInProportion) {
  const ModeloEtiqueta m = ModeloCompleto();
  const EstoqueModelo estoque{120, 20, 1, 0, 0, 0};
  const ModeloEtiqueta novo = ModeloNoEstoque(m, estoque);
  EXPECT_EQ(novo.estoque, estoque);
  ASSERT_EQ(novo.elementos.size(), m.elementos.size());
  const ElementoEtiqueta& antes = m.elementos[0];
  const ElementoEtiqueta& depois = novo.elementos[0];
  EXPECT_DOUBLE_EQ(depois.x, antes.x * 2);
  EXPECT_DOUBLE_EQ(depois.largura, antes.largura * 2);
  EXPECT_DOUBLE_EQ(depois.y, antes.y / 2);
  EXPECT_DOUBLE_EQ(depois.altura, antes.altura / 2);
  // The narrower side halves it, but no text shrinks below 2 mm.
  EXPECT_DOUBLE_EQ(depois.alturaFonte, kMenorAlturaTextoMm);
  // On 120 x 80 both sides double, so the 3 mm font becomes 6 mm, with no floor involved.
  EXPECT_DOUBLE_EQ(ModeloNoEstoque(m, {120, 80, 1, 0, 0, 0}).elementos[0].alturaFonte, antes.alturaFonte * 2);
  // The scaled design must still pass the same validation the JSON reader applies, so scaling may
  // not push an element past the new border.
  EXPECT_TRUE(ErroDoModelo(novo).isEmpty()) << ErroDoModelo(novo).toStdString();
}

TEST(ModeloEtiqueta, EachLanguagePrintsAHeightInItsNearestFontAtOrAboveIt) {
  const struct {
    TPexETQModelo linguagem;
    double mm;
    FonteDaLinguagem fonte;
  } casos[] = {
      // PPLA: fonts of 13, 18, 27, 36, 52 and 64 dots; larger ones magnified.
      {TPexETQModelo::etqPpla, 2.0, {2, 1, 1, 23}},
      {TPexETQModelo::etqPpla, 3.0, {3, 1, 1, 34}},
      {TPexETQModelo::etqPpla, 6.0, {5, 1, 1, 66}},
      {TPexETQModelo::etqPpla, 15.0, {6, 2, 2, 161}},
      // EPL2: fonts of 12, 16, 20, 24 and 48 dots.
      {TPexETQModelo::etqPplb, 2.0, {2, 1, 1, 21}},
      {TPexETQModelo::etqPplb, 2.25, {3, 1, 1, 26}},
      {TPexETQModelo::etqPplb, 3.0, {4, 1, 1, 31}},
      {TPexETQModelo::etqPplb, 6.0, {5, 1, 1, 61}},
      // ZPL II: font 0 at the very height, four fifths as wide.
      {TPexETQModelo::etqZPLII, 2.0, {0, 13, 16, 21}},
      {TPexETQModelo::etqZPLII, 6.0, {0, 38, 48, 61}},
  };
  // Each case asks for the font that prints a height in mm and compares the font number, both
  // multipliers and the resulting height in dots.
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(int(c.linguagem)) + " " + std::to_string(c.mm));
    const FonteDaLinguagem f = FonteParaAltura(c.linguagem, c.mm);
    EXPECT_EQ(f.fonte, c.fonte.fonte);
    EXPECT_EQ(f.multH, c.fonte.multH);
    EXPECT_EQ(f.multV, c.fonte.multV);
    EXPECT_EQ(f.altura, c.fonte.altura);
  }
}

TEST(ModeloEtiqueta, TextsBreakAtABlank) {
  const struct {
    const char* texto;
    int caracteres, linhas;
    std::vector<QString> esperado;
  } casos[] = {
      {"BUCHA DE NYLON PEQUENO", 20, 2, {"BUCHA DE NYLON", "PEQUENO"}},
      {"ACUCAR CRISTAL UNICO D AGUA PACOTE COM 5KG", 20, 2, {"ACUCAR CRISTAL UNICO", "D AGUA PACOTE COM"}},
      {"PARAFUSOSEXTAVADOINOXIDAVEL 10MM", 10, 3, {"PARAFUSOSE", "XTAVADOINO", "XIDAVEL"}},  // a word too long is cut
      {"  CAFE   TORRADO ", 20, 2, {"CAFE TORRADO"}},
      {"", 20, 2, {}},
  };
  // Each text is split into at most `linhas` lines of `caracteres` characters; runs of blanks
  // collapse, and an empty text gives no line.
  for (const auto& c : casos)
    EXPECT_EQ(QuebrarEmLinhas(QString::fromUtf8(c.texto), c.caracteres, c.linhas), c.esperado) << c.texto;
}

}  // namespace
}  // namespace etiquetas

namespace etiquetas {
namespace {

// Runs each TEST_P below once for each of the three printer languages listed in the instantiation.
class ModeloPorLinguagem : public ::testing::TestWithParam<etq::TPexETQModelo> {};

INSTANTIATE_TEST_SUITE_P(Linguagens, ModeloPorLinguagem,
                         ::testing::Values(etq::TPexETQModelo::etqPpla, etq::TPexETQModelo::etqPplb,
                                           etq::TPexETQModelo::etqZPLII));

// ConferirModelo returns the findings for one design in one language; a built-in design must yield
// none in any of them.
TEST_P(ModeloPorLinguagem, TheBuiltInDesignsPassTheirSelfCheck) {
  for (int layout = 0; layout < kModelosEmbutidos; ++layout) {
    SCOPED_TRACE(layout);
    for (const AchadoModelo& a : ConferirModelo(ModeloEmbutido(layout), GetParam()))
      ADD_FAILURE() << a.elemento << ": " << a.mensagem.toStdString();
  }
}

}  // namespace
}  // namespace etiquetas

namespace etiquetas {
namespace {

// A text and an EAN-13 turned by each quarter: every language puts them in
// their boxes, and the barcode still reads.
TEST_P(ModeloPorLinguagem, TurnedElementsStandInTheirBoxes) {
  // Odd quarter turns stand the elements on their side, so their boxes swap width and height: the
  // text box is 30 x 3.5 mm upright and 3.5 x 30 mm turned.
  for (int rotacao = 0; rotacao < 4; ++rotacao) {
    SCOPED_TRACE(rotacao);
    const bool deLado = rotacao % 2 == 1;
    ModeloEtiqueta m;
    m.nome = QStringLiteral("Girado");
    m.estoque = {60, 40, 1, 0, 0, 0};
    ElementoEtiqueta texto;
    texto.nome = QStringLiteral("Texto");
    texto.texto = QStringLiteral("GIRADO");
    texto.rotacao = rotacao;
    texto.alturaFonte = 3;
    texto.x = 4;
    texto.y = 4;
    texto.largura = deLado ? 3.5 : 30;
    texto.altura = deLado ? 30 : 3.5;
    ElementoEtiqueta barras =
        ElementoBarras(QStringLiteral("Barras"), CampoEtiqueta::CodigoBarras, SimbologiaBarras::Ean13, deLado ? 30 : 12,
                       deLado ? 4 : 20, deLado ? 12.5 : 23.75, deLado ? 23.75 : 12.5);
    barras.rotacao = rotacao;
    m.elementos = {texto, barras};
    for (const AchadoModelo& a : ConferirModelo(m, GetParam()))
      ADD_FAILURE() << a.elemento << ": " << a.mensagem.toStdString();

    // One sample product is enough to give one label, which the ASSERT on the label count relies
    // on.
    const std::string bytes = BytesDoModelo(m, GetParam(), {ProdutosDeAmostra().front()});
    visualizacao::Parametros p;
    // The renderer is told the language it detects from the bytes, not the one the job was given,
    // so the bytes must identify their own language.
    p.Comandos = visualizacao::DetectarLinguagem(bytes);
    // 480 x 320 dots is the 60 x 40 mm label at 203 dpi: 60 x 203 / 25.4 is about 479.5.
    p.Largura = 480;
    p.Altura = 320;
    const visualizacao::Resultado r = visualizacao::Renderizar(bytes, p);
    ASSERT_EQ(r.Etiquetas.size(), 1u);
    const auto& e = r.Etiquetas.front();
    // In dots, with 2.5 mm to spare: EAN's leading digit stands outside the bars.
    auto dentro = [](const ElementoEtiqueta& el, int x, int y, int largura, int altura) {
      // 20 dots is the 2.5 mm of the comment above: 20 / (203 / 25.4) is about 2.50. Element boxes
      // are in mm, while the rendered boxes are in dots from the label's corner.
      const double folga = 20, mm = 203 / 25.4;
      return x >= el.x * mm - folga && y >= el.y * mm - folga && x + largura <= (el.x + el.largura) * mm + folga &&
             y + altura <= (el.y + el.altura) * mm + folga;
    };
    ASSERT_EQ(e.Textos.size(), 1u);
    const auto& t = e.Textos.front();
    EXPECT_TRUE(dentro(texto, t.X, t.Y, t.Largura, t.Altura))
        << t.X << " " << t.Y << " " << t.Largura << " " << t.Altura;
    ASSERT_EQ(e.Barras.size(), 1u);
    const auto& b = e.Barras.front();
    EXPECT_TRUE(dentro(barras, b.X, b.Y, b.Largura, b.Altura))
        << b.X << " " << b.Y << " " << b.Largura << " " << b.Altura;
  }
}

}  // namespace
}  // namespace etiquetas

namespace etiquetas {
namespace {

TEST_P(ModeloPorLinguagem, ADesignsPreviewHasARowOfLabelsPerRowOfProducts) {
  const ModeloEtiqueta m = ModeloEmbutido(0);
  // The sample products become printer bytes, and those bytes are rendered back into pictures on
  // the liner that the stock implies.
  const auto figuras = FigurasDosBytes(BytesDoModelo(m, GetParam(), ProdutosDeAmostra()), LinerDoEstoque(m.estoque));
  ASSERT_EQ(figuras.size(), 1u);            // three products, three across
  EXPECT_EQ(figuras.front().width(), 799);  // 100 x 25 mm at 203 dpi
  EXPECT_EQ(figuras.front().height(), 200);
}

}  // namespace
}  // namespace etiquetas

namespace etiquetas {
namespace {

// What the self-check of a design says, and of which element.
TEST(ConferirModelo, NamesTheElementOfEachFinding) {
  // Each case changes one element of built-in design 0 and checks only the first finding, its
  // element index from 0 and its message.
  ModeloEtiqueta base = ModeloEmbutido(0);
  const struct {
    const char* caso;
    std::function<void(ModeloEtiqueta&)> mudar;
    int elemento;
    const char* mensagem;
  } casos[] = {
      {"over another", [](ModeloEtiqueta& m) { m.elementos[1].y = 3; }, 1, "Código de barras está sobre Descrição."},
      {"past the edge", [](ModeloEtiqueta& m) { m.elementos[1].x = 20; }, 1,
       "Código de barras passa da borda da etiqueta."},
      {"too small", [](ModeloEtiqueta& m) { m.elementos[0].alturaFonte = 1.5; }, 0,
       "Descrição: letra de 1,5 mm, menor que 2,0 mm."},
      {"no QR Code", [](ModeloEtiqueta& m) { m.elementos[1].simbologia = SimbologiaBarras::QrCode; }, 1,
       "Código de barras: o QR Code não é impresso por esta versão."},
  };
  const QLocale anterior;
  // The Brazilian locale gives the decimal comma that the "1,5 mm" message expects. The previous
  // default, saved just above, is restored at the end.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    ModeloEtiqueta m = base;
    caso.mudar(m);
    // ZPL II is used for every case, so the messages cannot depend on the language.
    const auto achados = ConferirModelo(m, etq::TPexETQModelo::etqZPLII);
    ASSERT_FALSE(achados.empty());
    EXPECT_EQ(achados.front().elemento, caso.elemento);
    EXPECT_EQ(achados.front().mensagem, QString::fromUtf8(caso.mensagem));
  }
  // What only the printed label shows: a barcode too narrow to read.
  ModeloEtiqueta estreito = base;
  estreito.elementos[1].simbologia = SimbologiaBarras::Code128;
  estreito.elementos[1].campo = CampoEtiqueta::Descricao;
  // The same design checked for PPLA must report some finding for element 1, whatever its wording
  // and position in the list.
  const auto achados = ConferirModelo(estreito, etq::TPexETQModelo::etqPpla);
  EXPECT_TRUE(std::any_of(achados.begin(), achados.end(), [](const AchadoModelo& a) { return a.elemento == 1; }));
  QLocale::setDefault(anterior);
}

}  // namespace
}  // namespace etiquetas
