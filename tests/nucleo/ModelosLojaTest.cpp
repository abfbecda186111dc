// The shop's own label designs: kept in the database and in files, refused
// whole when they are not a valid design, and printed by the print job in
// every language as the renderer reads them back: no finding, and every
// barcode the product of its label.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>
#include <string>

#include "dados/ListaQuery.h"
#include "dados/Query.h"
#include "etq/PexETQ.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ModelosLoja.h"
#include "nucleo/PreviaImpressao.h"
#include "nucleo/TrabalhoImpressao.h"
#include "tests/apoio/DbTest.h"
#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas {
namespace {

using etq::TPexETQModelo;

// Saves a shop's own label design in the database and in files, reloads it and prints it through
// the real print job in PPLA, EPL2 and ZPL II. The printed bytes are then rendered, checked and
// decoded. The fixture fills an upgraded test database with one shop and three products and opens
// user 7's label list. ImprimirEConferir ties each decoded barcode to the product the job says
// stands at that label and column. Further tests cover refused designs, which must leave the table
// untouched, the file export and import, and the preview of every built-in layout. kUsuario is the
// user code given both to the list's rows and to AbrirLista.
constexpr const char* kUsuario = "7";

// A round logo with the shop's initial, on a transparent ground.
QByteArray Logo() {
  // The logo is drawn on a transparent ARGB ground, so the print path also has to handle alpha.
  QImage figura(120, 80, QImage::Format_ARGB32);
  figura.fill(Qt::transparent);
  QPainter pintor(&figura);
  pintor.setBrush(Qt::black);
  pintor.drawEllipse(20, 0, 80, 80);
  pintor.setBrush(Qt::white);
  pintor.drawRect(50, 20, 20, 40);
  pintor.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  figura.save(&buffer, "PNG");
  return png;
}

// 60 x 40 mm, one across: the shop's name and its logo, the description in
// two lines, the list price 6 mm high and the EAN-13.
ModeloEtiqueta ModeloGondola() {
  // The elements are pushed in the order Loja, Logo, Descrição, Preço, EAN-13; the refusal test
  // indexes and numbers them by this order.
  ModeloEtiqueta m;
  m.nome = QStringLiteral("GÔNDOLA 60 X 40");
  m.estoque = {60, 40, 1, 0, 0, 0};
  m.elementos.push_back(ElementoTexto(QStringLiteral("Loja"), CampoEtiqueta::Loja, 2, 1, 40, 3.6));
  ElementoEtiqueta logo;
  logo.tipo = TipoElemento::Imagem;
  logo.nome = QStringLiteral("Logo");
  logo.x = 46;
  logo.y = 1;
  logo.largura = 12;
  logo.altura = 8;
  logo.imagem = Logo();
  m.elementos.push_back(logo);
  m.elementos.push_back(ElementoTexto(QStringLiteral("Descrição"), CampoEtiqueta::Descricao, 2, 6, 40, 3.6, 2, 4.5));
  ElementoEtiqueta preco = ElementoTexto(QStringLiteral("Preço"), CampoEtiqueta::PrecoLista, 2, 15, 56, 6);
  preco.texto = QStringLiteral("R$ ");
  m.elementos.push_back(preco);
  // Modules of 3 dots.
  m.elementos.push_back(
      ElementoBarras(QStringLiteral("EAN-13"), CampoEtiqueta::CodigoBarras, SimbologiaBarras::Ean13, 12, 23, 35.6, 16));
  return m;
}

class ModelosLojaTest : public test::DbTest {
 protected:
  // The upgraded database provides the etiquetas_modelos table that ModelosLoja reads and writes.
  ModelosLojaTest() : DbTest(Options{.upgraded = true}) {}

  void SetUp() override {
    DbTest::SetUp();
    // The CUPS server points at a socket path that should not exist, so no system printer queue
    // can take part in the job.
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    // The CASA DO ZÉ name row gives the Loja field some text to print.
    Sql(QStringLiteral("insert into cadempresa (codempresa, fantasia) values (1, 'CASA DO ZÉ')"));
    // Descriptions long and short, accents, prices of one to four digits.
    Produto(1, "BUCHA DE NYLON PEQUENA 6MM COM ANEL", "7891234567895", 0.35, 4);
    Produto(2, "AÇÚCAR CRISTAL ÚNICO 5KG", "7890000000024", 21.9, 1);
    Produto(3, "CAFÉ", "0000000000048", 134.5, 2);
    // AbrirLista must run after the rows are inserted, so that the list holds the three products.
    AbrirLista(qryLista, kUsuario);
  }

  // Each product gets one cadprod row and one etiquetas row for user 7 asking for `etiquetas`
  // labels, priced at punit x 1.1. Its EAN is also recorded under its description, which is how a
  // decoded barcode is later traced back to a product.
  void Produto(int codprod, const char* descricao, const char* ean13, double punit, int etiquetas) {
    Sql(QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values (%1, '%2', '%3', "
                       "'REF%1', %4)")
            .arg(codprod)
            .arg(QString::fromUtf8(descricao), QString::fromUtf8(ean13))
            .arg(punit));
    Sql(QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                       "values (%1, 'REF%1', %2, %3, 1, %4)")
            .arg(codprod)
            .arg(punit * 1.1)
            .arg(etiquetas)
            .arg(kUsuario));
    eans_[QString::fromUtf8(descricao)] = ean13;
  }

  // The job with `desenho` printed to a file, rendered and checked: no
  // finding, and each barcode reads back as its label's product. With
  // ETQ_FIGURAS set to a folder, the first printed label is written there as
  // `figura`-<language>.png (the docs' pictures).
  void ImprimirEConferir(TPexETQModelo linguagem, const ModeloEtiqueta& desenho, const std::string& figura) {
    SCOPED_TRACE(etq::NomeMembro(linguagem));
    const QString arquivo = pasta_.filePath(QStringLiteral("etiquetas.prn"));
    etq::TPexETQ driver;
    JanelaSemTela janela({}, QStringLiteral("600"));
    // desenho, set next, puts the shop's design in place of a built-in layout.
    ConfiguracaoImpressao configuracao{int(linguagem), arquivo, 10, kModelosEmbutidos};
    configuracao.desenho = desenho;
    TrabalhoImpressao trabalho(driver, qryLista, qryInsert, janela, configuracao);
    // Executar must report success, and only then is the printed file read back whole as the
    // renderer's input.
    ASSERT_TRUE(trabalho.Executar());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string bytes = f.readAll().toStdString();

    const EstoqueEtiqueta& liner = trabalho.Estoque();
    visualizacao::Parametros p;
    p.Comandos = visualizacao::DetectarLinguagem(bytes);
    // The liner's mm are turned into dots at 203 dpi and rounded to the nearest dot: 60 mm is
    // 479.5 + 0.5, truncated to 480.
    p.Largura = int(liner.largura * 203 / 25.4 + 0.5);
    p.Altura = int(liner.altura * 203 / 25.4 + 0.5);
    const visualizacao::Resultado r = visualizacao::Renderizar(bytes, p);
    // The renderer must find exactly as many labels as the job reports printing, so no label is
    // lost or split.
    ASSERT_EQ(qint64(r.Etiquetas.size()), trabalho.EtiquetasImpressas());
    for (const auto& a : visualizacao::Conferir(r, {liner.colunas, 203})) ADD_FAILURE() << visualizacao::Descrever(a);
    int lidos = 0;
    for (const auto& e : r.Etiquetas) {
      for (const auto& b : e.Barras) {
        // The bar's horizontal centre picks the column in whole steps of the liner's width. With 3
        // across on 799 dots, a centre at 400 gives 400 x 3 / 799 = 1, the middle label.
        const int coluna = (b.X + b.Largura / 2) * liner.colunas / p.Largura;
        // ProdutoNa maps the rendered label's number and column back to the product the job
        // printed there; a gap means the job and the renderer disagree on layout.
        const auto produto = trabalho.ProdutoNa(e.Numero, coluna);
        ASSERT_TRUE(produto);
        const auto lido = visualizacao::LerBarras(*e.Figura, b);
        ASSERT_TRUE(lido) << "etiqueta " << e.Numero << ", coluna " << coluna;
        EXPECT_EQ(lido->Texto, eans_.at(produto->descricao)) << produto->descricao.toStdString();
        ++lidos;
      }
      // Only label number 1 is written, one picture per language, named from the figura argument.
      if (const QByteArray pasta = qgetenv("ETQ_FIGURAS"); !pasta.isEmpty() && e.Numero == 1) {
        const char* nome = linguagem == TPexETQModelo::etqPpla    ? "ppla"
                           : linguagem == TPexETQModelo::etqZPLII ? "zpl"
                                                                  : "epl2";
        visualizacao::GravarPng(*e.Figura, pasta.toStdString() + "/" + figura + "-" + nome + ".png");
      }
    }
    // The 7 are the label quantities of the three products in SetUp.
    EXPECT_EQ(lidos, 7);  // 4 + 1 + 2 labels
  }

  QTemporaryDir pasta_;
  Query qryLista, qryInsert;
  std::map<QString, std::string> eans_;
};

TEST_F(ModelosLojaTest, AShopDesignSavedAndReloadedPrintsInEveryLanguageAsItReads) {
  const ModelosLoja modelos;
  modelos.Gravar(ModeloGondola());
  // Gravar stores the design under its name, and Nomes then lists exactly that one name.
  EXPECT_EQ(modelos.Nomes(), QStringList{QStringLiteral("GÔNDOLA 60 X 40")});
  const ModeloEtiqueta lido = modelos.Ler(QStringLiteral("GÔNDOLA 60 X 40"));
  // Reading from the table must give an equal design, logo bytes included.
  EXPECT_EQ(lido, ModeloGondola());
  for (const auto linguagem : {TPexETQModelo::etqPpla, TPexETQModelo::etqPplb, TPexETQModelo::etqZPLII}) {
    ImprimirEConferir(linguagem, lido, "modelo-loja");
    // The program's preview and self-check of the job say the same.
    ConfiguracaoImpressao configuracao{int(linguagem), {}, 10, kModelosEmbutidos};
    configuracao.desenho = lido;
    // The preview is built from the same queries and design without a port, and its findings come
    // from the job's own self-check, separate from the renderer's.
    const PreviaTrabalho previa = GerarPrevia(qryLista, qryInsert, configuracao, QStringLiteral("600"));
    // At one across, one page per label gives the same 7 as the printed run.
    EXPECT_EQ(previa.paginas.size(), 7u);
    for (const AchadoImpressao& a : previa.achados) ADD_FAILURE() << a.Texto().toStdString();
    // The same design moved to 100 x 25 mm, three across.
    ImprimirEConferir(linguagem, ModeloNoEstoque(lido, EstoqueDoLiner({100, 25, 3})), "modelo-loja-3-colunas");
  }
}

TEST_F(ModelosLojaTest, ADesignThatIsRefusedLeavesTheTableAsItWas) {
  const ModelosLoja modelos;
  modelos.Gravar(ModeloGondola());
  // The stored text of the one good design is kept so that each refused save can be compared
  // against it.
  const QString antes = Value(QStringLiteral("select modelo from etiquetas_modelos")).toString();
  ModeloEtiqueta fora = ModeloGondola();
  // 30 + 35.6 = 65.6 mm runs past the 60 mm width. The message counts from 1, so index 4 is
  // element 5.
  fora.elementos[4].x = 30;  // the bars run past the label
  ModeloEtiqueta embutido = ModeloGondola();
  embutido.nome = QStringLiteral("normal (código de barras)");
  ModeloEtiqueta semNome = ModeloGondola();
  semNome.nome = QStringLiteral("  ");
  const struct {
    const char* caso;
    ModeloEtiqueta modelo;
    const char* mensagem;
  } casos[] = {
      {"past the label", fora, "O elemento 5 (\"EAN-13\") passa da borda da etiqueta de 60 x 40 mm."},
      {"a built-in's name", embutido,
       "\"normal (código de barras)\" é o nome de um modelo do programa; escolha outro."},
      {"no name", semNome, "Dê um nome ao modelo antes de gravá-lo."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    try {
      modelos.Gravar(caso.modelo);
      ADD_FAILURE() << "gravado";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(caso.mensagem));
    }
    // After each refusal the table must still hold exactly one row, with the same stored design.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from etiquetas_modelos")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("select modelo from etiquetas_modelos")).toString(), antes);
  }
  // After Apagar the list is empty, and reading the deleted name throws its own message.
  modelos.Apagar(QStringLiteral("GÔNDOLA 60 X 40"));
  EXPECT_TRUE(modelos.Nomes().isEmpty());
  try {
    modelos.Ler(QStringLiteral("GÔNDOLA 60 X 40"));
    ADD_FAILURE() << "lido";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "O modelo \"GÔNDOLA 60 X 40\" não existe mais.");
  }
}

TEST_F(ModelosLojaTest, AFileIsWrittenWholeAndOnlyADesignIsRead) {
  const QString arquivo = pasta_.filePath(QStringLiteral("gondola.json"));
  // Exportar and Importar are static, so the file round trip needs no database.
  ModelosLoja::Exportar(ModeloGondola(), arquivo);
  EXPECT_EQ(ModelosLoja::Importar(arquivo), ModeloGondola());

  const QString outro = pasta_.filePath(QStringLiteral("foto.png"));
  QFile f(outro);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file holds a real PNG under a .png name, which Importar must refuse as not a design.
  f.write(Logo());
  f.close();
  try {
    ModelosLoja::Importar(outro);
    ADD_FAILURE() << "lido";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "O arquivo não é um modelo de etiqueta.");
  }
}

// The layouts on a 60 mm liner, one and two across: the preview of the job
// finds nothing in any language.
TEST_F(ModelosLojaTest, TheLayoutsOnA60MmLinerHaveNoFinding) {
  for (const auto linguagem : {TPexETQModelo::etqPpla, TPexETQModelo::etqPplb, TPexETQModelo::etqZPLII})
    for (int layout = 0; layout < kModelosEmbutidos; ++layout)
      for (int colunas : {1, 2}) {
        SCOPED_TRACE(std::string(etq::NomeMembro(linguagem)) + " layout " + std::to_string(layout) + " " +
                     std::to_string(colunas));
        ConfiguracaoImpressao configuracao{int(linguagem), {}, 10, layout};
        // The stock is 60 mm wide, 25 mm high for layout 0 and 30 mm for the others, one or two
        // across.
        configuracao.estoque = EstoqueEtiqueta{60, layout == 0 ? 25.0 : 30.0, colunas};
        const PreviaTrabalho previa = GerarPrevia(qryLista, qryInsert, configuracao, QStringLiteral("600"));
        EXPECT_FALSE(previa.paginas.empty());
        // Any finding in any language, layout or column count fails and is printed with its text.
        for (const AchadoImpressao& a : previa.achados) ADD_FAILURE() << a.Texto().toStdString();
      }
}

}  // namespace
}  // namespace etiquetas
