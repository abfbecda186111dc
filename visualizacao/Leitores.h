#pragma once
// The readers of the three printer languages, each drawing on one Quadro.

#include <string>
#include <string_view>

#include "visualizacao/Quadro.h"

namespace visualizacao {

void LerPpla(std::string_view bytes, Quadro& quadro);
void LerEpl2(std::string_view bytes, Quadro& quadro);
void LerZpl(std::string_view bytes, Quadro& quadro);

// A command as text for a warning: control bytes as <STX>-style names or hex,
// cut to a readable length.
std::string Visivel(std::string_view comando);

}  // namespace visualizacao
