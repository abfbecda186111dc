#pragma once
// etq --preview: renders what a script would print, or a raw printer file, as
// one PNG per label with the barcode self-check's findings.

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "etq/PexETQ.h"
#include "visualizacao/Renderizador.h"

namespace etq::script {

// What the command line says about the labels; what it leaves out comes from
// the bytes (the language) or the driver (the resolution).
struct OpcoesPrevia {
  std::optional<visualizacao::Linguagem> Linguagem;
  std::optional<int> Dpi;
  double LarguraMm = 100, AlturaMm = 25;  // the label stock
};

// The most bytes one file or one job of the virtual printer may hold; a
// printer's own receive buffer is far smaller.
constexpr std::size_t kMaximoBytes = std::size_t{64} << 20;

// The renderer's parameters for these bytes.
visualizacao::Parametros ParametrosPara(std::string_view bytes, const OpcoesPrevia& aOpcoes);

// Exit status: the script's own (1, 2) when it fails, 3 when the self-check
// has findings, 0 otherwise.
int ExecutarPrevia(std::istream& aScript, TPexETQ& aETQ, const std::string& aPasta, const OpcoesPrevia& aOpcoes);

// The same for a file of printer bytes; 2 when it cannot be read.
int PreverArquivo(const std::string& aArquivo, const std::string& aPasta, const OpcoesPrevia& aOpcoes);

}  // namespace etq::script
