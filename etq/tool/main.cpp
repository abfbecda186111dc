// etq: runs the driver calls of a script (a file named on the command line,
// or standard input) on one label driver. With --preview DIR nothing is sent:
// each label the script would print is written as DIR/label-0001.png, … and
// the barcode self-check's findings go to standard error (exit status 3).

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "etq/PexETQ.h"
#include "etq/tool/EtqScript.h"
#ifdef ETQ_COM_PREVIA
#include "etq/tool/Previa.h"
#endif

namespace {

constexpr const char* kUso = "uso: etq [--preview PASTA [--etiqueta LARGURAxALTURA]] [script]\n";

// "100x25": the label stock in millimetres.
bool LerTamanho(const std::string& texto, double& largura, double& altura) {
  const auto x = texto.find('x');
  if (x == std::string::npos) return false;
  char* fim = nullptr;
  largura = std::strtod(texto.c_str(), &fim);
  if (fim != texto.c_str() + x) return false;
  altura = std::strtod(texto.c_str() + x + 1, &fim);
  return *fim == '\0' && largura > 0 && altura > 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pasta, script;
  double largura = 100, altura = 25;
  bool temScript = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--preview" && i + 1 < argc) {
      pasta = argv[++i];
    } else if (arg == "--etiqueta" && i + 1 < argc && LerTamanho(argv[i + 1], largura, altura)) {
      ++i;
    } else if (!temScript && arg.rfind("--", 0) != 0) {
      script = arg;
      temScript = true;
    } else {
      std::cerr << kUso;
      return 2;
    }
  }
  std::ifstream arquivo;
  if (temScript) {
    arquivo.open(script, std::ios::binary);
    if (!arquivo) {
      std::cerr << "não foi possível abrir o script " << script << '\n';
      return 2;
    }
  }
  std::istream& entrada = temScript ? static_cast<std::istream&>(arquivo) : std::cin;
  etq::TPexETQ driver;
  if (pasta.empty()) return etq::script::ExecutarScript(entrada, driver, std::cout, std::cerr);

#ifdef ETQ_COM_PREVIA
  return etq::script::ExecutarPrevia(entrada, driver, pasta, largura, altura);
#else
  std::cerr << "--preview: esta compilação não tem o renderizador\n";
  return 2;
#endif
}
