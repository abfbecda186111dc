#include "ferramentas/etq/Previa.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ferramentas/etq/EtqScript.h"
#include "visualizacao/Previa.h"

namespace etq::script {

namespace {

visualizacao::Linguagem LinguagemDo(TPexETQModelo modelo) {
  switch (modelo) {
    case TPexETQModelo::etqPpla: return visualizacao::Linguagem::PPLA;
    case TPexETQModelo::etqZPLII: return visualizacao::Linguagem::ZPL;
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

int Gravar(std::string_view bytes, const visualizacao::Parametros& parametros, const std::string& pasta) {
  try {
    const int achados = visualizacao::GravarPrevia(bytes, parametros, pasta, std::cerr);
    return achados ? 3 : 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}

}  // namespace

visualizacao::Parametros ParametrosPara(std::string_view bytes, const OpcoesPrevia& o) {
  visualizacao::Parametros p;
  p.Comandos = o.Linguagem ? *o.Linguagem : visualizacao::DetectarLinguagem(bytes);
  p.Dpi = o.Dpi.value_or(203);
  p.Largura = static_cast<int>(o.LarguraMm * p.Dpi / 25.4 + 0.5);
  p.Altura = static_cast<int>(o.AlturaMm * p.Dpi / 25.4 + 0.5);
  return p;
}

int ExecutarPrevia(std::istream& aScript, TPexETQ& aETQ, const std::string& aPasta, const OpcoesPrevia& aOpcoes) {
  // The driver sends to a hooked port that only gathers the bytes; the
  // script's own port is never opened.
  std::string bytes;
  auto linguagem = visualizacao::Linguagem::EPL2;
  bool enviou = false;
  aETQ.Porta("USB");
  // A job's pages are copied once, into room made for all of them: joined
  // first, or grown while they arrive, they would be held two and three times.
  auto receber = [&](TPartesEnvio partes) {
    if (!enviou) linguagem = LinguagemDo(aETQ.Modelo());
    enviou = true;
    std::size_t tamanho = bytes.size();
    for (const std::string_view parte : partes) tamanho += parte.size();
    if (tamanho > bytes.capacity()) bytes.reserve(std::max(tamanho, bytes.size() + bytes.size() / 2));
    for (const std::string_view parte : partes) bytes += parte;
  };
  aETQ.Device().HookEnviaString = [&](const std::string&, const AnsiString& b) {
    const std::string_view parte = b;
    receber({&parte, 1});
  };
  aETQ.Device().HookEnviaPartes = [&](const std::string&, TPartesEnvio partes) { receber(partes); };
  std::ostringstream descartada;
  const int status =
      ExecutarScript(aScript, aETQ, descartada, std::cerr, [](const Chamada& c) { return c.Nome != "Porta"; });
  if (status != 0) return status;
  OpcoesPrevia opcoes = aOpcoes;
  if (!opcoes.Linguagem) opcoes.Linguagem = linguagem;
  if (!opcoes.Dpi) opcoes.Dpi = Dpi(aETQ.DPI());
  return Gravar(bytes, ParametrosPara(bytes, opcoes), aPasta);
}

int PreverArquivo(const std::string& aArquivo, const std::string& aPasta, const OpcoesPrevia& aOpcoes) {
  std::ifstream arquivo(aArquivo, std::ios::binary);
  if (!arquivo) {
    std::cerr << "não foi possível abrir o arquivo " << aArquivo << '\n';
    return 2;
  }
  // A pipe or a device has no size: the reading itself stops at the bound. A
  // file's size is taken at once, so the bytes are never held twice while
  // they grow.
  std::string bytes;
  std::error_code erro;
  if (const auto tamanho = std::filesystem::file_size(aArquivo, erro); !erro && tamanho <= kMaximoBytes)
    bytes.reserve(static_cast<std::size_t>(tamanho));
  char bloco[65536];
  while (arquivo.read(bloco, sizeof bloco) || arquivo.gcount() > 0) {
    bytes.append(bloco, static_cast<std::size_t>(arquivo.gcount()));
    if (bytes.size() > kMaximoBytes) {
      std::cerr << "o arquivo " << aArquivo << " passa de " << (kMaximoBytes >> 20) << " MiB\n";
      return 2;
    }
  }
  return Gravar(bytes, ParametrosPara(bytes, aOpcoes), aPasta);
}

}  // namespace etq::script
