#include "visualizacao/Previa.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "visualizacao/Conferencia.h"

namespace visualizacao {

int GravarPrevia(std::string_view bytes, const Parametros& parametros, const std::string& pasta, std::ostream& saida) {
  namespace fs = std::filesystem;
  std::error_code erro;
  fs::create_directories(pasta, erro);
  if (erro) throw std::runtime_error("não foi possível criar a pasta " + pasta + ": " + erro.message());
  auto caminho = [&pasta](std::int64_t numero) {
    char nome[40];
    std::snprintf(nome, sizeof nome, "label-%04" PRId64 ".png", numero);
    return (fs::path(pasta) / nome).string();
  };
  // Each label is drawn, checked, written and let go before the next: a long
  // job costs no more memory than its bytes and one label.
  ConferenciaBarras conferencia;
  std::vector<Achado> achados;
  std::int64_t impressas = 0;
  const auto avisos = Renderizar(bytes, parametros, [&](Etiqueta&& e) {
    for (Achado& a : conferencia.Conferir(e)) achados.push_back(std::move(a));
    impressas = e.Numero + e.Copias - 1;
    if (e.Numero > kEtiquetasNaPrevia) return;
    // Copies are the same picture: links to its file where the folder allows
    // them. A file of an earlier preview may be such a link, so it goes first.
    const std::string primeira = caminho(e.Numero);
    fs::remove(primeira, erro);
    GravarPng(*e.Figura, primeira);
    for (std::int64_t n = e.Numero + 1; n < e.Numero + e.Copias && n <= kEtiquetasNaPrevia; ++n) {
      const std::string copia = caminho(n);
      fs::remove(copia, erro);
      fs::create_hard_link(primeira, copia, erro);
      if (erro) fs::copy_file(primeira, copia, fs::copy_options::overwrite_existing, erro);
      if (erro) throw std::runtime_error("erro ao gravar " + copia + ": " + erro.message());
    }
  });
  std::int64_t total = 0;
  for (const Aviso& a : avisos) {
    saida << Descrever({a.Etiqueta, {}, a.Mensagem}) << '\n';
    ++total;
  }
  // A job that prints nothing and has no finding to say why says so.
  if (impressas == 0 && avisos.empty() && bytes.find_first_not_of(" \r\n\t") != std::string_view::npos) {
    saida << "nenhuma etiqueta impressa: os dados não têm um comando de impressão ("
          << (parametros.Comandos == Linguagem::PPLA   ? "E"
              : parametros.Comandos == Linguagem::EPL2 ? "P"
                                                       : "^XZ")
          << ") que imprima algo\n";
    ++total;
  }
  if (impressas > kEtiquetasNaPrevia) {
    saida << "a prévia grava as primeiras " << kEtiquetasNaPrevia << " etiquetas; as outras "
          << impressas - kEtiquetasNaPrevia << " não foram gravadas\n";
    ++total;
  }
  for (const Achado& a : achados) saida << Descrever(a) << '\n';
  return static_cast<int>(std::min<std::int64_t>(total + static_cast<std::int64_t>(achados.size()), INT32_MAX));
}

}  // namespace visualizacao
