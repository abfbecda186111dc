#pragma once
// Code 128 as a ZPL II printer builds it from data with invocation codes: the
// start code the data names (">9" A, ">:" B, ">;" C; B when it names none),
// ">5" to ">7" changing subset (">6" is FNC4 in B, ">7" in A), ">8" FNC1,
// ">2" and ">3" FNC3 and FNC2, ">4" SHIFT, "><" and ">0" a ">", ">=" a "~".
// A character the subset cannot hold changes to one that can.

#include <string>
#include <vector>

namespace visualizacao {

struct SimboloCode128 {
  std::vector<int> Valores;   // the start code and the symbol values, without check digit and stop
  std::string Legivel, Lido;  // the interpretation line; what a reader gives back
  bool Gs1 = false;           // FNC1 first: GS1 data, whose later FNC1 read as GS
};

SimboloCode128 ValoresCode128(const std::string& dados);

}  // namespace visualizacao
