// etq: runs the driver calls of a script (a file named on the command line,
// or standard input) on one label driver. With --preview DIR nothing is sent:
// each label the script (or, with --arquivo, a file of printer bytes) would
// print is written as DIR/label-0001.png, … and the barcode self-check's
// findings go to standard error (exit status 3). --impressora-virtual PORT DIR
// is a label printer on a TCP port that renders every job it receives.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "etq/PexETQ.h"
#include "ferramentas/etq/EtqScript.h"
#ifdef ETQ_COM_PREVIA
#include "ferramentas/etq/ImpressoraVirtual.h"
#include "ferramentas/etq/Previa.h"
#endif

namespace {

constexpr const char* kUso =
    "uso: etq [script]\n"
    "     etq --preview PASTA [--etiqueta LARGURAxALTURA] [--dpi N] [script]\n"
    "     etq --preview PASTA --arquivo ARQUIVO [--linguagem ppla|epl2|zpl] [--etiqueta LARGURAxALTURA] [--dpi N]\n"
    "     etq --impressora-virtual PORTA PASTA [--endereco IP] [--linguagem ppla|epl2|zpl]\n"
    "         [--etiqueta LARGURAxALTURA] [--dpi N]\n";

// "100x25": the label stock in millimetres.
bool LerTamanho(const std::string& texto, double& largura, double& altura) {
  const auto x = texto.find('x');
  if (x == std::string::npos) return false;
  char* fim = nullptr;
  largura = std::strtod(texto.c_str(), &fim);
  if (fim != texto.c_str() + x) return false;
  altura = std::strtod(texto.c_str() + x + 1, &fim);
  return *fim == '\0' && largura > 0 && altura > 0 && largura <= 1000 && altura <= 1000;
}

bool LerInteiro(const std::string& texto, int minimo, int maximo, int& valor) {
  char* fim = nullptr;
  const long v = std::strtol(texto.c_str(), &fim, 10);
  if (texto.empty() || *fim != '\0' || v < minimo || v > maximo) return false;
  valor = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pasta, script, arquivo, linguagem, endereco;
  std::optional<int> porta, dpi;
  double largura = 100, altura = 25;
  bool temScript = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool temValor = i + 1 < argc;
    int n = 0;
    if (arg == "--preview" && temValor) {
      pasta = argv[++i];
    } else if (arg == "--arquivo" && temValor) {
      arquivo = argv[++i];
    } else if (arg == "--linguagem" && temValor) {
      linguagem = argv[++i];
      if (linguagem != "ppla" && linguagem != "epl2" && linguagem != "zpl") {
        std::cerr << kUso;
        return 2;
      }
    } else if (arg == "--dpi" && temValor && LerInteiro(argv[i + 1], 100, 600, n)) {
      dpi = n;
      ++i;
    } else if (arg == "--etiqueta" && temValor && LerTamanho(argv[i + 1], largura, altura)) {
      ++i;
    } else if (arg == "--impressora-virtual" && i + 2 < argc && LerInteiro(argv[i + 1], 0, 65535, n)) {
      porta = n;
      pasta = argv[i + 2];
      i += 2;
    } else if (arg == "--endereco" && temValor) {
      endereco = argv[++i];
    } else if (!temScript && arg.rfind("--", 0) != 0) {
      script = arg;
      temScript = true;
    } else {
      std::cerr << kUso;
      return 2;
    }
  }
  const bool soRenderizador = !arquivo.empty() || !linguagem.empty() || dpi || !endereco.empty();
  if ((porta && (temScript || !arquivo.empty())) || (!arquivo.empty() && (pasta.empty() || temScript)) ||
      (soRenderizador && pasta.empty()) || (!endereco.empty() && !porta)) {
    std::cerr << kUso;
    return 2;
  }

#ifdef ETQ_COM_PREVIA
  etq::script::OpcoesPrevia opcoes;
  opcoes.LarguraMm = largura;
  opcoes.AlturaMm = altura;
  opcoes.Dpi = dpi;
  if (linguagem == "ppla") opcoes.Linguagem = visualizacao::Linguagem::PPLA;
  if (linguagem == "epl2") opcoes.Linguagem = visualizacao::Linguagem::EPL2;
  if (linguagem == "zpl") opcoes.Linguagem = visualizacao::Linguagem::ZPL;
  if (porta) {
    etq::script::OpcoesImpressora impressora;
    impressora.Porta = static_cast<unsigned short>(*porta);
    impressora.Pasta = pasta;
    impressora.Previa = opcoes;
    if (!endereco.empty()) impressora.Endereco = endereco;
    return etq::script::ExecutarImpressoraVirtual(impressora, std::cout, std::cerr);
  }
  if (!arquivo.empty()) return etq::script::PreverArquivo(arquivo, pasta, opcoes);
#else
  if (porta || !pasta.empty()) {
    std::cerr << "--preview e --impressora-virtual: esta compilação não tem o renderizador\n";
    return 2;
  }
#endif

  std::ifstream arquivoScript;
  if (temScript) {
    arquivoScript.open(script, std::ios::binary);
    if (!arquivoScript) {
      std::cerr << "não foi possível abrir o script " << script << '\n';
      return 2;
    }
  }
  std::istream& entrada = temScript ? static_cast<std::istream&>(arquivoScript) : std::cin;
  etq::TPexETQ driver;
  if (pasta.empty()) return etq::script::ExecutarScript(entrada, driver, std::cout, std::cerr);
#ifdef ETQ_COM_PREVIA
  return etq::script::ExecutarPrevia(entrada, driver, pasta, opcoes);
#endif
}
