#pragma once
// The preview of a job on disk: one PNG per printed label and the
// self-check's findings.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "visualizacao/Renderizador.h"

namespace visualizacao {

// Labels a preview writes at most; the rest of a longer job is still checked.
constexpr std::int64_t kEtiquetasNaPrevia = 100'000;

// Writes DIR/label-0001.png, label-0002.png, … (1 bit, at printer dots),
// creating the folder when needed, and every finding as a line on `achados`.
// Returns the number of findings; throws std::runtime_error when a file
// cannot be written.
int GravarPrevia(std::string_view bytes, const Parametros& parametros, const std::string& pasta, std::ostream& achados);

}  // namespace visualizacao
