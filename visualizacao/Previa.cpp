#include "visualizacao/Previa.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "visualizacao/Conferencia.h"

namespace visualizacao {

int GravarPrevia(std::string_view bytes, const Parametros& parametros, const std::string& pasta, std::ostream& saida) {
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  if (erro) throw std::runtime_error("não foi possível criar a pasta " + pasta + ": " + erro.message());
  const Resultado resultado = Renderizar(bytes, parametros);
  for (const Etiqueta& e : resultado.Etiquetas) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "label-%04d.png", e.Numero);
    GravarPng(*e.Figura, (std::filesystem::path(pasta) / nome).string());
  }
  const auto achados = Conferir(resultado);
  for (const Achado& a : achados) saida << Descrever(a) << '\n';
  return static_cast<int>(achados.size());
}

}  // namespace visualizacao
