/*
 * Builds Code 128 symbol values from ZPL data while tracking the current subset. ">" pairs are
 * handled in the main loop. Other characters go through `caractere`, which picks A or B for each
 * one and inserts subset changes. In C, digit pairs become single values. `Lido` and `Legivel` are
 * built alongside the values.
 */
#include "visualizacao/Code128.h"

#include <algorithm>

namespace visualizacao {

SimboloCode128 ValoresCode128(const std::string& dados) {
  enum { A, B, C };
  SimboloCode128 s;
  int subset = B;
  std::size_t i = 0;
  // The start value is 103 + subset: 103 for A, 104 for B, 105 for C.
  if (dados.size() >= 2 && dados[0] == '>' && (dados[1] == '9' || dados[1] == ':' || dados[1] == ';')) {
    subset = dados[1] == '9' ? A : dados[1] == ':' ? B : C;
    i = 2;
  }
  s.Valores.push_back(103 + subset);
  auto trocar = [&](int para) {
    if (subset == para) return;
    // 99 switches to C, 100 to B and 101 to A.
    s.Valores.push_back(para == C ? 99 : para == B ? 100 : 101);
    subset = para;
  };
  bool shift = false;
  auto caractere = [&](unsigned char c) {
    if (c >= 128) {
      s.Valores.push_back(subset == A ? 101 : 100);  // FNC4: the upper half
      c = static_cast<unsigned char>(c - 128);
    }
    // Characters are encoded in B while in C, and SHIFT flips A and B for one character. In A,
    // values below 32 map to c + 64 (CR 13 gives 77); otherwise the value is c - 32 ('A' 65 gives
    // 33). Control characters stay out of `Legivel`.
    int em = subset == C ? B : subset;
    if (shift) em = em == A ? B : A;
    if (!shift && em == A && c >= 96) trocar(em = B);
    if (!shift && em == B && c < 32) trocar(em = A);
    if (subset == C) trocar(em);
    shift = false;
    s.Valores.push_back(em == A ? (c < 32 ? c + 64 : c - 32) : std::max(0, c - 32));
    s.Lido += static_cast<char>(c);
    if (c >= 32) s.Legivel += static_cast<char>(c);
  };
  // Output stops at 5000 values, whatever the length of the data.
  while (i < dados.size() && s.Valores.size() < 5000) {
    if (dados[i] == '>' && i + 1 < dados.size()) {
      const char k = dados[i + 1];
      i += 2;
      switch (k) {
        case '<':
        case '0': caractere('>'); break;
        case '=': caractere('~'); break;
        case '1': trocar(subset == C ? B : subset), s.Valores.push_back(95); break;
        case '2': s.Valores.push_back(96); break;
        case '3': s.Valores.push_back(97); break;
        case '4':
          if (subset == C) trocar(B);
          s.Valores.push_back(98);
          shift = true;
          break;
        case '5': trocar(C); break;
        case '6':
          // In B, 100 is FNC4; from A or C, ">6" only changes the subset to B.
          if (subset == B)
            s.Valores.push_back(100);
          else
            trocar(B);
          break;
        case '7':
          if (subset == A)
            s.Valores.push_back(101);
          else
            trocar(A);
          break;
        case '8':
          // An FNC1 first after the start code, or after one subset change, marks GS1 data. A
          // later FNC1 reads back as GS.
          if (s.Valores.size() == 1 || (s.Valores.size() == 2 && s.Valores[1] >= 99 && s.Valores[1] <= 101))
            s.Gs1 = true;
          else
            s.Lido += '\x1d';
          s.Valores.push_back(102);
          break;
        case '9': trocar(A); break;
        case ':': trocar(B); break;
        case ';': trocar(C); break;
        // An unknown pair such as ">Q" encodes ">" and "Q" literally.
        default: caractere('>'); caractere(static_cast<unsigned char>(k));
      }
      continue;
    }
    const auto digito = [&](std::size_t j) { return j < dados.size() && dados[j] >= '0' && dados[j] <= '9'; };
    // "42" becomes value 42; a lone digit goes through `caractere`, which leaves C for B.
    if (subset == C && digito(i) && digito(i + 1)) {
      s.Valores.push_back((dados[i] - '0') * 10 + (dados[i + 1] - '0'));
      s.Lido += dados.substr(i, 2);
      s.Legivel += dados.substr(i, 2);
      i += 2;
      continue;
    }
    caractere(static_cast<unsigned char>(dados[i++]));
  }
  return s;
}

}  // namespace visualizacao
