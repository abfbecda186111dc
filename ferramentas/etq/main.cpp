// etq: runs the driver calls of a script (a file named on the command line,
// or standard input) on one label driver. With --preview DIR nothing is sent:
// each label the script (or, with --arquivo, a file of printer bytes) would
// print is written as DIR/label-0001.png, … and the barcode self-check's
// findings go to standard error (exit status 3). --impressora-virtual PORT DIR
// is a label printer on a TCP port that renders every job it receives.
// --help and --version, and the exit statuses, as LinhaComando.h says.

#include <fstream>
#include <iostream>

#include "etq/PexETQ.h"
#include "ferramentas/etq/EtqScript.h"
#include "ferramentas/etq/LinhaComando.h"
#ifdef ETQ_COM_PREVIA
#include "ferramentas/etq/ImpressoraVirtual.h"
#include "ferramentas/etq/Previa.h"
#endif

int main(int argc, char** argv) {
  const auto lida = etq::script::LerLinhaComando(argc, argv, std::cerr);
  if (!lida) return etq::script::kSaidaUsoErrado;
  if (lida->acao == etq::script::LinhaComando::Acao::Ajuda) {
    std::cout << etq::script::kUso;
    return 0;
  }
  if (lida->acao == etq::script::LinhaComando::Acao::Versao) {
    std::cout << "etq (Etiquetas) " ETQ_VERSAO "\n";
    return 0;
  }
  const auto& [acao, pasta, script, arquivo, linguagem, endereco, porta, dpi, largura, altura, temScript] = *lida;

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
    std::cerr << "etq: --preview e --impressora-virtual: esta compilação não tem o renderizador\n";
    return etq::script::kSaidaUsoErrado;
  }
#endif

  std::ifstream arquivoScript;
  if (temScript) {
    arquivoScript.open(script, std::ios::binary);
    if (!arquivoScript) {
      std::cerr << "não foi possível abrir o script " << script << '\n';
      return etq::script::kSaidaUsoErrado;
    }
  }
  std::istream& entrada = temScript ? static_cast<std::istream&>(arquivoScript) : std::cin;
  etq::TPexETQ driver;
  if (pasta.empty()) return etq::script::ExecutarScript(entrada, driver, std::cout, std::cerr);
#ifdef ETQ_COM_PREVIA
  return etq::script::ExecutarPrevia(entrada, driver, pasta, opcoes);
#endif
}
