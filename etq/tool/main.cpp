// etq: runs the driver calls of a script (a file named on the command line,
// or standard input) on one label driver. With --preview DIR nothing is sent:
// each label the script would print is written as DIR/label-0001.png, … and
// the barcode self-check's findings go to standard error (exit status 3).

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "etq/PexETQ.h"
#include "etq/tool/EtqScript.h"
#include "visualizacao/Previa.h"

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

visualizacao::Linguagem LinguagemDo(etq::TPexETQModelo modelo) {
  switch (modelo) {
    case etq::TPexETQModelo::etqPpla: return visualizacao::Linguagem::PPLA;
    case etq::TPexETQModelo::etqZPLII: return visualizacao::Linguagem::ZPL;
    default: return visualizacao::Linguagem::EPL2;
  }
}

int Dpi(etq::TPexETQDPI dpi) {
  switch (dpi) {
    case etq::TPexETQDPI::dpi300: return 300;
    case etq::TPexETQDPI::dpi600: return 600;
    default: return 203;
  }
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

  // The preview: the driver sends to a hooked port that only gathers the
  // bytes; the script's own port is never opened.
  std::string bytes;
  auto linguagem = visualizacao::Linguagem::EPL2;
  bool enviou = false;
  driver.Porta("USB");
  driver.Device().HookEnviaString = [&](const std::string&, const etq::AnsiString& b) {
    if (!enviou) linguagem = LinguagemDo(driver.Modelo());
    enviou = true;
    bytes += b;
  };
  std::ostringstream descartada;
  const int status = etq::script::ExecutarScript(entrada, driver, descartada, std::cerr,
                                                 [](const etq::script::Chamada& c) { return c.Nome != "Porta"; });
  if (status != 0) return status;
  visualizacao::Parametros parametros;
  parametros.Comandos = linguagem;
  parametros.Dpi = Dpi(driver.DPI());
  parametros.Largura = static_cast<int>(largura * parametros.Dpi / 25.4 + 0.5);
  parametros.Altura = static_cast<int>(altura * parametros.Dpi / 25.4 + 0.5);
  try {
    const int achados = visualizacao::GravarPrevia(bytes, parametros, pasta, std::cerr);
    return achados ? 3 : 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
