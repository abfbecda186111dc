#include "PexETQEpl2.h"

namespace etq {

TPexETQEpl2::TPexETQEpl2(TPexETQ* AOwner) : TPexETQClass(AOwner) {
  fUnidade = TPexETQUnidade::etqDots;
  fpModeloStr = "EPL2";
  fpLimiteCopias = 65535;
}

}  // namespace etq
