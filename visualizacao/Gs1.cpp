/*
 * Rewrites FNC1-separated GS1 data as "[AI]data" groups. Each FNC1 is skipped, the identifier's
 * length comes from its first two digits, and its data runs for a fixed length or up to the next
 * FNC1. A non-digit where an identifier starts, or a cut-short identifier, yields nothing.
 */
#include "visualizacao/Gs1.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace visualizacao {

namespace {

// Digits of a GS1 application identifier, by its first two digits.
std::size_t DigitosAI(std::string_view d) {
  // The first two digits pick the identifier's length; "3102…" gives 31, so the identifier is
  // "3102".
  const int dois = (d[0] - '0') * 10 + (d[1] - '0');
  if ((dois >= 23 && dois <= 25) || (dois >= 40 && dois <= 42) || dois == 71) return 3;
  if ((dois >= 31 && dois <= 36) || dois == 39 || dois == 43 || dois == 70 || (dois >= 72 && dois <= 82)) return 4;
  return 2;
}

// The fixed data length of an identifier, 0 when it ends at the next FNC1.
std::size_t TamanhoFixo(std::string_view ai) {
  const int dois = (ai[0] - '0') * 10 + (ai[1] - '0');
  if (dois == 0) return 18;
  if (dois >= 1 && dois <= 3) return 14;
  if (dois == 4) return 16;
  if (dois >= 11 && dois <= 19) return 6;
  if (dois == 20) return 2;
  if (dois >= 31 && dois <= 36) return 6;
  if (dois == 41) return 13;
  return 0;
}

}  // namespace

std::optional<std::string> ComoAIs(const std::string& dados) {
  std::string r;
  std::size_t i = 0;
  while (i < dados.size()) {
    if (dados[i] == '\x1d') {
      ++i;
      continue;
    }
    if (i + 2 > dados.size() || !std::isdigit(static_cast<unsigned char>(dados[i])) ||
        !std::isdigit(static_cast<unsigned char>(dados[i + 1])))
      return std::nullopt;
    const std::size_t digitos = DigitosAI(std::string_view(dados).substr(i));
    if (i + digitos > dados.size()) return std::nullopt;
    const std::string ai = dados.substr(i, digitos);
    i += digitos;
    // For "01" the data is the next 14 characters; a fixed field longer than what is left is cut
    // at the end rather than refused.
    std::size_t fim = TamanhoFixo(ai) ? std::min(dados.size(), i + TamanhoFixo(ai)) : dados.find('\x1d', i);
    if (fim == std::string::npos) fim = dados.size();
    r += "[" + ai + "]" + dados.substr(i, fim - i);
    i = fim;
  }
  // Empty data, or data holding only FNC1s, yields no groups.
  if (r.empty()) return std::nullopt;
  return r;
}

}  // namespace visualizacao
