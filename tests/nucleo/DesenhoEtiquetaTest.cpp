// The demo list printed in each layout and printer language, its bytes
// rendered as the printer draws them and checked: the elements in the
// design's order, nothing over anything, nothing too small, every barcode
// read back. With ETQ_FIGURAS set to a folder, the first printed label of
// each is written there as a PNG (the README's pictures).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <tuple>

#include "dados/ListaQuery.h"
#include "dados/Query.h"
#include "etq/PexETQ.h"
#include "nucleo/DesenhoEtiqueta.h"
#include "nucleo/TrabalhoImpressao.h"
#include "tests/apoio/DbTest.h"
#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas {
namespace {

using etq::TPexETQModelo;

const char* NomeLinguagem(TPexETQModelo m) {
  return m == TPexETQModelo::etqPpla ? "ppla" : m == TPexETQModelo::etqZPLII ? "zpl" : "epl2";
}
const char* NomeLayout(int layout) {
  return layout == LayoutCodigoDeBarras       ? "codigo-de-barras"
         : layout == LayoutPrecoPorQuantidade ? "2-colunas"
                                              : "tabela";
}

bool SoDigitos(const std::string& t) {
  const auto inicio = t.find_first_not_of(' ');
  return inicio != std::string::npos &&
         std::all_of(t.begin() + long(inicio), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A price row: the quantity "00", blanks, the price.
bool Preco(const std::string& t) {
  const auto digitos = t.find_first_not_of("0123456789");
  return digitos != std::string::npos && digitos >= 2 && t[digitos] == ' ' && t.find(',') != std::string::npos;
}

class DesenhoEtiquetaTest : public test::DbTest, public ::testing::WithParamInterface<std::tuple<TPexETQModelo, int>> {
 protected:
  DesenhoEtiquetaTest() : DbTest({.demo = true, .upgraded = true}) {}
};

INSTANTIATE_TEST_SUITE_P(
    LayoutsELinguagens, DesenhoEtiquetaTest,
    ::testing::Combine(::testing::Values(TPexETQModelo::etqPpla, TPexETQModelo::etqPplb, TPexETQModelo::etqZPLII),
                       ::testing::Values(LayoutCodigoDeBarras, LayoutPrecoPorQuantidade, LayoutTabelaDePrecos)),
    [](const auto& info) {
      std::string nome =
          std::string(NomeLinguagem(std::get<0>(info.param))) + "_" + NomeLayout(std::get<1>(info.param));
      std::replace(nome.begin(), nome.end(), '-', '_');
      return nome;
    });

TEST_P(DesenhoEtiquetaTest, TheDemoListPrintsAsDesignedWithoutFindings) {
  const auto [modelo, layout] = GetParam();
  // The demo keeps a product without a barcode in the list, which stops a job; it is left out here.
  Sql(
      QStringLiteral("delete from etiquetas where CodUsur = 1 and codprod in "
                     "(select codprod from cadprod where ean13 is null or ean13 = '')"));
  Query qryLista, qryInsert;
  AbrirLista(qryLista, QStringLiteral("1"));
  ASSERT_GT(qryLista.RecordCount(), 0);
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("etiquetas.prn"));
  etq::TPexETQ driver;
  JanelaSemTela janela({}, QStringLiteral("600"));
  TrabalhoImpressao trabalho(driver, qryLista, qryInsert, janela, {int(modelo), arquivo, 10, layout});
  ASSERT_TRUE(trabalho.Executar());
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string bytes = f.readAll().toStdString();

  const EstoqueEtiqueta& estoque = trabalho.Estoque();
  visualizacao::Parametros p;
  p.Comandos = visualizacao::DetectarLinguagem(bytes);
  p.Largura = int(estoque.largura * 203 / 25.4 + 0.5);
  p.Altura = int(estoque.altura * 203 / 25.4 + 0.5);
  const visualizacao::Resultado r = visualizacao::Renderizar(bytes, p);
  ASSERT_EQ(qint64(r.Etiquetas.size()), trabalho.EtiquetasImpressas());

  const auto achados = visualizacao::Conferir(r, {estoque.colunas, 203});
  for (const auto& a : achados) ADD_FAILURE() << visualizacao::Descrever(a);

  int barrasLidas = 0;
  for (const auto& e : r.Etiquetas) {
    for (int coluna = 0; coluna < estoque.colunas; ++coluna) {
      auto naColuna = [&](int x) { return x * estoque.colunas / p.Largura == coluna; };
      std::vector<const visualizacao::TextoImpresso*> textos;
      for (const auto& t : e.Textos)
        if (naColuna(t.X)) textos.push_back(&t);
      std::sort(textos.begin(), textos.end(), [](auto* a, auto* b) { return a->Y < b->Y; });
      const visualizacao::CodigoBarras* barras = nullptr;
      for (const auto& b : e.Barras)
        if (naColuna(b.X + b.Largura / 2)) barras = &b;
      if (textos.empty() && !barras) continue;
      SCOPED_TRACE("etiqueta " + std::to_string(e.Numero) + ", coluna " + std::to_string(coluna + 1));
      ASSERT_FALSE(textos.empty());
      // Top down: the description first.
      EXPECT_FALSE(SoDigitos(textos.front()->Texto)) << textos.front()->Texto;
      if (layout == LayoutTabelaDePrecos) {
        // Description, the barcode number, then the price rows.
        const auto numero = std::find_if(textos.begin(), textos.end(), [](auto* t) { return SoDigitos(t->Texto); });
        ASSERT_NE(numero, textos.end());
        for (auto it = numero + 1; it != textos.end(); ++it) EXPECT_TRUE(Preco((*it)->Texto)) << (*it)->Texto;
        continue;
      }
      ASSERT_TRUE(barras);
      ++barrasLidas;
      // Description over the barcode; on the price labels, the prices under it.
      for (const auto* t : textos) {
        if (layout == LayoutPrecoPorQuantidade && Preco(t->Texto))
          EXPECT_GE(t->Y, barras->Y + barras->Altura) << t->Texto;
        else
          EXPECT_LE(t->Y + t->Altura, barras->Y) << t->Texto;
      }
    }
    if (const QByteArray figuras = qgetenv("ETQ_FIGURAS"); !figuras.isEmpty() && e.Numero == 1) {
      QDir().mkpath(QString::fromLocal8Bit(figuras));
      visualizacao::GravarPng(
          *e.Figura, figuras.toStdString() + "/etiqueta-" + NomeLayout(layout) + "-" + NomeLinguagem(modelo) + ".png");
    }
  }
  if (layout != LayoutTabelaDePrecos) EXPECT_GT(barrasLidas, 0);
}

}  // namespace
}  // namespace etiquetas
