// The worked label of each language reaches a TCP printer and a raw CUPS queue
// with exactly the bytes it leaves at a file port; so does a big job.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/etq/ApoioWriters.h"
#include "tests/etq/ports/PortPeers.h"

namespace {

using etq::TPexETQModelo;
using etq_teste::EnviarExemplo;
using etq_teste::ImprimirExemplo;

class ExemploPelasPortas : public ::testing::TestWithParam<TPexETQModelo> {
 protected:
  static void SetUpTestSuite() {
    impressora = std::make_unique<etq::test::TcpListener>();
    cups = std::make_unique<etq::test::CupsServer>();
    cups->AddRawQueue("Etiquetadora", impressora->Port());
  }
  static void TearDownTestSuite() {
    cups.reset();
    impressora.reset();
  }

  static inline std::unique_ptr<etq::test::TcpListener> impressora;
  static inline std::unique_ptr<etq::test::CupsServer> cups;
};

TEST_P(ExemploPelasPortas, TcpRecebeOsMesmosBytesDoArquivo) {
  const std::string esperado = ImprimirExemplo(GetParam());
  EnviarExemplo(GetParam(), "TCP:127.0.0.1:" + std::to_string(impressora->Port()));
  EXPECT_EQ(impressora->NextConnection(), esperado);
}

TEST_P(ExemploPelasPortas, FilaCupsRecebeOsMesmosBytesDoArquivo) {
  const std::string esperado = ImprimirExemplo(GetParam());
  EnviarExemplo(GetParam(), "Etiquetadora");
  EXPECT_EQ(impressora->NextConnection(), esperado);
}

// A job of thousands of labels is written in several pages and sent as one:
// every port gets the bytes a hook gets in one string.
TEST_P(ExemploPelasPortas, TrabalhoGrandeChegaInteiroEmCadaPorta) {
  auto enviar = [&](const std::string& porta, std::string* gancho) {
    etq::TPexETQ etq;
    etq.Modelo(GetParam());
    etq.Porta(porta);
    if (gancho) etq.Device().HookEnviaString = [&](const std::string&, const etq::AnsiString& b) { *gancho += b; };
    etq.Ativar();
    for (int i = 0; i < 4000; ++i) {
      etq.IniciarEtiqueta();
      etq.ImprimirTexto(etq::TPexETQOrientacao::orNormal, 1, 1, 1, 20, 90, "PRODUTO " + std::to_string(i), 0, false);
      etq.ImprimirBarras(etq::TPexETQOrientacao::orNormal, etq::TPexTipoCodBarra::barEAN13, 2, 2, 50, 90,
                         std::to_string(2000000000000LL + i), 65, etq::TPexETQBarraExibeCodigo::becSIM);
      etq.FinalizarEtiqueta(1, 600);
    }
    etq.Imprimir(1, 600);
  };
  std::string esperado;
  enviar("USB", &esperado);
  ASSERT_GT(esperado.size(), 200'000U);
  const auto arquivo = etq_teste::ArquivoTemporario("trabalho-grande");
  enviar(arquivo.string(), nullptr);
  EXPECT_EQ(etq_teste::LerArquivo(arquivo), esperado);
  std::filesystem::remove(arquivo);
  enviar("TCP:127.0.0.1:" + std::to_string(impressora->Port()), nullptr);
  EXPECT_EQ(impressora->NextConnection(), esperado);
  enviar("Etiquetadora", nullptr);
  EXPECT_EQ(impressora->NextConnection(), esperado);
}

INSTANTIATE_TEST_SUITE_P(Linguagens, ExemploPelasPortas,
                         ::testing::Values(TPexETQModelo::etqPpla, TPexETQModelo::etqZPLII, TPexETQModelo::etqEpl2),
                         [](const auto& info) { return etq::NomeMembro(info.param); });

}  // namespace
