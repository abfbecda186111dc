#pragma once
// ZPL II command writer.

#include <string>

#include "PexETQClass.h"

namespace etq {

class TPexETQZplII : public TPexETQClass {
 public:
  explicit TPexETQZplII(TPexETQ* AOwner);

 private:
  // Adjusted names uploaded as PCX by this writer, each followed by a comma.
  std::string FImagensPCX;
};

}  // namespace etq
