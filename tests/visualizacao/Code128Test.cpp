// Code 128 symbol values from ZPL II data with invocation codes: start codes,
// subset changes, function codes and what a reader gives back.

#include "visualizacao/Code128.h"

#include <gtest/gtest.h>

using namespace visualizacao;

TEST(Code128, ValuesAsTheInvocationCodesSay) {
  const struct {
    std::string dados;
    std::vector<int> valores;
    std::string lido, legivel;
    bool gs1 = false;
  } casos[] = {
      {"AB", {104, 33, 34}, "AB", "AB"},                    // subset B unless named
      {">;1234", {105, 12, 34}, "1234", "1234"},            // C packs digits in pairs
      {">;123", {105, 12, 100, 19}, "123", "123"},          // the odd digit changes to B
      {">:AB>512", {104, 33, 34, 99, 12}, "AB12", "AB12"},  // >5 changes to C
      {">9A\t", {103, 33, 73}, "A\t", "A"},                 // A holds control characters
      {">:a\x01", {104, 65, 101, 65}, "a\x01", "a"},        // B cannot: it changes to A
      {">:a>4\x01", {104, 65, 98, 65}, "a\x01", "a"},       // SHIFT: one character of A
      {"><>=", {104, 30, 94}, ">~", ">~"},                  // escaped > and ~
      {"\xC1", {104, 100, 33}, "A", "A"},                   // FNC4: the upper half
      {">:AB>8CD",
       {104, 33, 34, 102, 35, 36},
       "AB\x1d"
       "CD",
       "ABCD"},  // a later FNC1 reads as GS
      {">;>80112345678901231",
       {105, 102, 1, 12, 34, 56, 78, 90, 12, 31},
       "0112345678901231",
       "0112345678901231",
       true},  // FNC1 first: GS1 data
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dados);
    const SimboloCode128 s = ValoresCode128(c.dados);
    EXPECT_EQ(s.Valores, c.valores);
    EXPECT_EQ(s.Lido, c.lido);
    EXPECT_EQ(s.Legivel, c.legivel);
    EXPECT_EQ(s.Gs1, c.gs1);
  }
}
