#pragma once
// EPL2 command writer; also serves PPLB printers.

#include "PexETQClass.h"

namespace etq {

class TPexETQEpl2 : public TPexETQClass {
 public:
  explicit TPexETQEpl2(TPexETQ* AOwner);
};

}  // namespace etq
