// The etq tool's command line: each form it takes, and the wrong ones.

#include "ferramentas/etq/LinhaComando.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace etq::script {
namespace {

struct Lida {
  std::optional<LinhaComando> linha;
  std::string erros;
};

// Builds argv the way main receives it: "etq" is put in front as argv[0], each pointer aims at a
// string's own buffer, and a null follows the last one. The vector is taken by value, so those
// buffers live until the function returns. argc counts the strings but not the null.
Lida Ler(std::vector<std::string> argumentos) {
  argumentos.insert(argumentos.begin(), "etq");
  std::vector<char*> argv;
  for (std::string& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream erros;
  auto linha = LerLinhaComando(static_cast<int>(argumentos.size()), argv.data(), erros);
  return {std::move(linha), erros.str()};
}

TEST(LinhaComando, EachFormItTakes) {
  // With only a script path, the action is Executar and the preview folder stays empty.
  const Lida soScript = Ler({"rotulo.etq"});
  ASSERT_TRUE(soScript.linha);
  EXPECT_EQ(soScript.linha->acao, LinhaComando::Acao::Executar);
  EXPECT_EQ(soScript.linha->script, "rotulo.etq");
  EXPECT_TRUE(soScript.linha->pasta.empty());

  // With no arguments at all the line is still accepted, without temScript, so the script is taken
  // from elsewhere than a path.
  const Lida entradaPadrao = Ler({});
  ASSERT_TRUE(entradaPadrao.linha);
  EXPECT_FALSE(entradaPadrao.linha->temScript);

  // Options before or after the script, "--opcao=valor" too.
  const Lida previa = Ler({"rotulo.etq", "--preview", "png", "--etiqueta=60x40", "--dpi", "300"});
  // The parser's messages are streamed on failure, so a refused line shows why.
  ASSERT_TRUE(previa.linha) << previa.erros;
  EXPECT_EQ(previa.linha->script, "rotulo.etq");
  EXPECT_EQ(previa.linha->pasta, "png");
  EXPECT_EQ(previa.linha->largura, 60);
  EXPECT_EQ(previa.linha->altura, 40);
  EXPECT_EQ(previa.linha->dpi, 300);

  // --impressora-virtual takes two values: the port, then the folder the jobs go to. It runs no
  // script.
  const Lida virtual_ =
      Ler({"--impressora-virtual", "9100", "trabalhos", "--endereco", "0.0.0.0", "--linguagem", "zpl"});
  ASSERT_TRUE(virtual_.linha) << virtual_.erros;
  EXPECT_EQ(virtual_.linha->porta, 9100);
  EXPECT_EQ(virtual_.linha->pasta, "trabalhos");
  EXPECT_EQ(virtual_.linha->endereco, "0.0.0.0");
  EXPECT_EQ(virtual_.linha->linguagem, "zpl");
  EXPECT_FALSE(virtual_.linha->temScript);

  // Both the long and the short spelling must map to the same action.
  for (const auto& [argumento, acao] :
       std::vector<std::pair<std::string, LinhaComando::Acao>>{{"--help", LinhaComando::Acao::Ajuda},
                                                               {"-h", LinhaComando::Acao::Ajuda},
                                                               {"--version", LinhaComando::Acao::Versao},
                                                               {"-V", LinhaComando::Acao::Versao}}) {
    const Lida lida = Ler({argumento});
    ASSERT_TRUE(lida.linha) << argumento;
    EXPECT_EQ(lida.linha->acao, acao) << argumento;
  }
}

TEST(LinhaComando, WrongOnesSayWhyOnErrors) {
  // Each wrong line yields no LinhaComando. Its error stream then holds exactly one "etq: "
  // reason, here paired with its arguments.
  const std::vector<std::pair<std::vector<std::string>, std::string>> casos = {
      {{"--bogus"}, "etq: opção desconhecida: --bogus\n"},
      {{"--dpi"}, "etq: falta o valor de --dpi\n"},
      {{"--preview", "p", "--dpi", "0"}, "etq: --dpi: de 100 a 600, não 0\n"},
      {{"--preview", "p", "--arquivo", "x.prn", "--linguagem", "dpl"},
       "etq: --linguagem: ppla, epl2 ou zpl, não dpl\n"},
      {{"--preview", "p", "--etiqueta", "100"}, "etq: --etiqueta: LARGURAxALTURA em milímetros, não 100\n"},
      {{"--impressora-virtual", "70000", "p"}, "etq: --impressora-virtual: porta de 0 a 65535\n"},
      {{"--impressora-virtual", "9100"}, "etq: --impressora-virtual: falta a PASTA\n"},
      {{"--impressora-virtual", "9100", "p", "rotulo.etq"},
       "etq: --impressora-virtual não roda script nem --arquivo\n"},
      {{"--arquivo", "x.prn"}, "etq: --arquivo pede --preview e nenhum script\n"},
      {{"--dpi", "300"}, "etq: --arquivo, --linguagem, --dpi e --endereco pedem --preview ou --impressora-virtual\n"},
      {{"--endereco", "0.0.0.0"},
       "etq: --arquivo, --linguagem, --dpi e --endereco pedem --preview ou --impressora-virtual\n"},
      {{"a.etq", "b.etq"}, "etq: um script só: b.etq\n"},
  };
  for (const auto& [argumentos, motivo] : casos) {
    SCOPED_TRACE(motivo);
    const Lida lida = Ler(argumentos);
    EXPECT_FALSE(lida.linha);
    // Every refusal ends with the same hint line, so it is added to each expected reason before
    // the comparison.
    EXPECT_EQ(lida.erros, motivo + "Veja etq --help.\n");
  }
}

}  // namespace
}  // namespace etq::script
