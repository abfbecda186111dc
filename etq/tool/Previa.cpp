/*
 * Runs a script for a preview: the driver's send hook gathers every byte the script would send,
 * and those bytes are rendered as label images in aPasta, using the command language and DPI the
 * driver has once the script ends.
 */
#include "etq/tool/Previa.h"

#include <iostream>
#include <sstream>

#include "etq/tool/EtqScript.h"
#include "visualizacao/Previa.h"

namespace etq::script {

namespace {

visualizacao::Linguagem LinguagemDo(TPexETQModelo modelo) {
  switch (modelo) {
    case TPexETQModelo::etqPpla: return visualizacao::Linguagem::PPLA;
    case TPexETQModelo::etqZPLII: return visualizacao::Linguagem::ZPL;
    // Every other model is rendered as EPL2.
    default: return visualizacao::Linguagem::EPL2;
  }
}

int Dpi(TPexETQDPI dpi) {
  switch (dpi) {
    case TPexETQDPI::dpi300: return 300;
    case TPexETQDPI::dpi600: return 600;
    default: return 203;
  }
}

}  // namespace

int ExecutarPrevia(std::istream& aScript, TPexETQ& aETQ, const std::string& aPasta, double aLargura, double aAltura) {
  // The driver sends to a hooked port that only gathers the bytes; the
  // script's own port is never opened.
  std::string bytes;
  auto linguagem = visualizacao::Linguagem::EPL2;
  bool enviou = false;
  aETQ.Porta("USB");
  aETQ.Device().HookEnviaString = [&](const std::string&, const AnsiString& b) {
    // The language is fixed by the model in effect at the first send; later changes of model do
    // not affect it.
    if (!enviou) linguagem = LinguagemDo(aETQ.Modelo());
    enviou = true;
    bytes += b;
  };
  std::ostringstream descartada;
  const int status =
      ExecutarScript(aScript, aETQ, descartada, std::cerr, [](const Chamada& c) { return c.Nome != "Porta"; });
  if (status != 0) return status;
  visualizacao::Parametros parametros;
  parametros.Comandos = linguagem;
  parametros.Dpi = Dpi(aETQ.DPI());
  // Millimetres to dots, rounded: 100 mm at 203 dpi gives 100 × 203 / 25.4 + 0.5 = 799.7, so 799.
  parametros.Largura = static_cast<int>(aLargura * parametros.Dpi / 25.4 + 0.5);
  parametros.Altura = static_cast<int>(aAltura * parametros.Dpi / 25.4 + 0.5);
  try {
    const int achados = visualizacao::GravarPrevia(bytes, parametros, aPasta, std::cerr);
    // Findings from the barcode self-check give status 3.
    return achados ? 3 : 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}

}  // namespace etq::script
