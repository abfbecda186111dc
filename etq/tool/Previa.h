#pragma once
// etq --preview: runs a script on a driver whose port only gathers the bytes,
// and writes each label they would print as a PNG with the barcode self-check.

#include <istream>
#include <string>

#include "etq/PexETQ.h"

namespace etq::script {

// Exit status: the script's own (1, 2) when it fails, 3 when the self-check
// has findings, 0 otherwise. largura/altura: the label stock in millimetres.
int ExecutarPrevia(std::istream& aScript, TPexETQ& aETQ, const std::string& aPasta, double aLargura, double aAltura);

}  // namespace etq::script
