/*
 * Turns argv into a LinhaComando with getopt_long: each option fills one field and checks its
 * value as it is read, and the first bad value ends the reading with a reason on `erros`. --help
 * and --version return at once, skipping every later check. Words left after the options become
 * the script, at most one. Last, checks across fields refuse options that do not go together.
 */
#include "ferramentas/etq/LinhaComando.h"

#include <getopt.h>

#include <cstdlib>

namespace etq::script {

const char* const kUso =
    "uso: etq [script]\n"
    "     etq --preview PASTA [--etiqueta LARGURAxALTURA] [--dpi N] [script]\n"
    "     etq --preview PASTA --arquivo ARQUIVO [--linguagem ppla|epl2|zpl] [--etiqueta LARGURAxALTURA] [--dpi N]\n"
    "     etq --impressora-virtual PORTA PASTA [--endereco IP] [--linguagem ppla|epl2|zpl]\n"
    "         [--etiqueta LARGURAxALTURA] [--dpi N]\n"
    "     etq --help | --version\n"
    "\n"
    "Sem script, lê o script da entrada padrão. Saída: 0 feito, 1 erro do driver ou da porta,\n"
    "2 linha de comando errada ou arquivo ilegível, 3 a conferência da prévia achou problemas.\n"
    "Veja man etq.\n";

namespace {

// "100x25": the label stock in millimetres.
bool LerTamanho(const std::string& texto, double& largura, double& altura) {
  // Both sizes must lie in (0, 1000] millimetres: "100x25" gives 100 and 25, while "100x" reads 0
  // as the height and fails.
  const auto x = texto.find('x');
  if (x == std::string::npos) return false;
  char* fim = nullptr;
  largura = std::strtod(texto.c_str(), &fim);
  // strtod must stop exactly at the 'x', so "10.5x25" passes and "10ax25" fails.
  if (fim != texto.c_str() + x) return false;
  altura = std::strtod(texto.c_str() + x + 1, &fim);
  return *fim == '\0' && largura > 0 && altura > 0 && largura <= 1000 && altura <= 1000;
}

bool LerInteiro(const std::string& texto, int minimo, int maximo, int& valor) {
  char* fim = nullptr;
  const long v = std::strtol(texto.c_str(), &fim, 10);
  // Empty text is refused on its own, because strtol reads nothing from it and leaves `fim` on the
  // terminator, which would otherwise pass as 0.
  if (texto.empty() || *fim != '\0' || v < minimo || v > maximo) return false;
  valor = static_cast<int>(v);
  return true;
}

// The values start at 1000 so that they cannot clash with the characters getopt_long returns for
// short options and errors ('h', 'V', ':', '?').
enum Opcao : int {
  kPreview = 1000,
  kArquivo,
  kLinguagem,
  kDpi,
  kEtiqueta,
  kImpressoraVirtual,
  kEndereco,
};

const option kOpcoes[] = {
    {"preview", required_argument, nullptr, kPreview},
    {"arquivo", required_argument, nullptr, kArquivo},
    {"linguagem", required_argument, nullptr, kLinguagem},
    {"dpi", required_argument, nullptr, kDpi},
    {"etiqueta", required_argument, nullptr, kEtiqueta},
    {"impressora-virtual", required_argument, nullptr, kImpressoraVirtual},
    {"endereco", required_argument, nullptr, kEndereco},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

std::optional<LinhaComando> Recusar(std::ostream& erros, const std::string& motivo) {
  erros << "etq: " << motivo << "\nVeja etq --help.\n";
  return std::nullopt;
}

}  // namespace

std::optional<LinhaComando> LerLinhaComando(int argc, char** argv, std::ostream& erros) {
  LinhaComando linha;
  // With opterr at 0 getopt_long prints nothing, and every reason goes through Recusar instead.
  opterr = 0;
  optind = 0;  // from the start, whatever an earlier call left
  int n = 0;
  // The leading ':' in the short options makes a missing value come back as ':' rather than '?',
  // so it gets its own message.
  for (int opcao; (opcao = getopt_long(argc, argv, ":hV", kOpcoes, nullptr)) != -1;) {
    const std::string valor = optarg ? optarg : "";
    switch (opcao) {
      case 'h': linha.acao = LinhaComando::Acao::Ajuda; return linha;
      case 'V': linha.acao = LinhaComando::Acao::Versao; return linha;
      case kPreview: linha.pasta = valor; break;
      case kArquivo: linha.arquivo = valor; break;
      case kLinguagem:
        if (valor != "ppla" && valor != "epl2" && valor != "zpl")
          return Recusar(erros, "--linguagem: ppla, epl2 ou zpl, não " + valor);
        linha.linguagem = valor;
        break;
      case kDpi:
        if (!LerInteiro(valor, 100, 600, n)) return Recusar(erros, "--dpi: de 100 a 600, não " + valor);
        linha.dpi = n;
        break;
      case kEtiqueta:
        if (!LerTamanho(valor, linha.largura, linha.altura))
          return Recusar(erros, "--etiqueta: LARGURAxALTURA em milímetros, não " + valor);
        break;
      case kImpressoraVirtual:
        // Two values: the port, and the folder that follows it.
        if (!LerInteiro(valor, 0, 65535, n)) return Recusar(erros, "--impressora-virtual: porta de 0 a 65535");
        if (optind >= argc) return Recusar(erros, "--impressora-virtual: falta a PASTA");
        linha.porta = n;
        // The folder is taken straight from argv, and optind is advanced past it so getopt_long
        // does not see it: "--impressora-virtual 9100 saida" gives port 9100 and folder "saida".
        linha.pasta = argv[optind++];
        break;
      case kEndereco: linha.endereco = valor; break;
      // argv[optind - 1] is the option that lacked its value.
      case ':': return Recusar(erros, std::string("falta o valor de ") + argv[optind - 1]);
      default: return Recusar(erros, std::string("opção desconhecida: ") + argv[optind - 1]);
    }
  }
  // getopt_long permutes the words that are not options to the end, so they are read here; a
  // second one is refused.
  for (; optind < argc; ++optind) {
    if (linha.temScript) return Recusar(erros, std::string("um script só: ") + argv[optind]);
    linha.script = argv[optind];
    linha.temScript = true;
  }

  // Options that mean something only to the renderer, which needs a folder from --preview or
  // --impressora-virtual.
  const bool soRenderizador =
      !linha.arquivo.empty() || !linha.linguagem.empty() || linha.dpi || !linha.endereco.empty();
  // The checks run in this order, so only the first that applies is reported.
  if (linha.porta && (linha.temScript || !linha.arquivo.empty()))
    return Recusar(erros, "--impressora-virtual não roda script nem --arquivo");
  if (!linha.arquivo.empty() && (linha.pasta.empty() || linha.temScript))
    return Recusar(erros, "--arquivo pede --preview e nenhum script");
  if (soRenderizador && linha.pasta.empty())
    return Recusar(erros, "--arquivo, --linguagem, --dpi e --endereco pedem --preview ou --impressora-virtual");
  if (!linha.endereco.empty() && !linha.porta) return Recusar(erros, "--endereco pede --impressora-virtual");
  return linha;
}

}  // namespace etq::script
