// The worked label of each language reaches a TCP printer and a raw CUPS queue
// with exactly the bytes it leaves at a file port.

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Linguagens, ExemploPelasPortas,
                         ::testing::Values(TPexETQModelo::etqPpla, TPexETQModelo::etqZPLII, TPexETQModelo::etqEpl2),
                         [](const auto& info) { return etq::NomeMembro(info.param); });

}  // namespace
