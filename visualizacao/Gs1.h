#pragma once
// GS1 application identifiers in barcode data.

#include <optional>
#include <string>

namespace visualizacao {

// FNC1-separated GS1 data ("\x1d" before each group) as "[AI]data…";
// nothing when it does not read as application identifiers.
std::optional<std::string> ComoAIs(const std::string& dados);

}  // namespace visualizacao
