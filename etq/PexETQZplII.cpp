#include "PexETQZplII.h"

namespace etq {

TPexETQZplII::TPexETQZplII(TPexETQ* AOwner) : TPexETQClass(AOwner) {
  fpModeloStr = "ZPLII";
  fpLimiteCopias = 999;
}

}  // namespace etq
