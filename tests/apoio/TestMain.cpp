// Entry point of the program's test binaries: a QApplication on the offscreen platform,
// the shop's language as the program sets it, and the private MariaDB server stopped when the tests end.
#include "tests/apoio/MariaDbServer.h"

#include "janelas/comum/CaixasNaTela.h"
#include "nucleo/Configuracao.h"
#include "nucleo/Traducoes.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

class ServerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { etiquetas::test::MariaDbServer::Shutdown(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program does, whatever locale the tests run under.
  etiquetas::AplicarIdioma(QLocale(etiquetas::ConfiguracaoPrograma().idioma));
  etiquetas::InstalarCaixasNaTela();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ServerEnvironment);
  return RUN_ALL_TESTS();
}
