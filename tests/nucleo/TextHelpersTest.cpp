/*
 * Checks four text helpers against tables of input and expected output, printing the input when a
 * case fails. SoNumeros keeps ASCII digits only and yields eleven zeros when none remain;
 * TrocaVirgula turns every comma into a dot. RemoveZeros trims surrounding whitespace and leading
 * zeros. RetiraAcentuacao swaps accented Latin-1 letters for their plain letters.
 */
#include "nucleo/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  QString input;
  QString expected;
};

TEST(TextHelpers, SoNumeros) {
  // Empty input and input without ASCII digits both give eleven zeros, never an empty string; a
  // string of digits keeps its own leading zeros ("007").
  const Case cases[] = {
      {"12.345-6", "123456"}, {"ABC", "00000000000"}, {"", "00000000000"},
      {"2,5", "25"},          {"007", "007"},         {u"٣4"_qs, "4"},  // other scripts' digits are dropped
  };
  for (const Case& c : cases) EXPECT_EQ(etiquetas::SoNumeros(c.input), c.expected) << c.input.toStdString();
}

TEST(TextHelpers, TrocaVirgula) {
  const Case cases[] = {{"12,50", "12.50"}, {"1.234,56", "1.234.56"}, {"125", "125"}, {"", ""}, {",,", ".."}};
  for (const Case& c : cases) EXPECT_EQ(etiquetas::TrocaVirgula(c.input), c.expected) << c.input.toStdString();
}

TEST(TextHelpers, RemoveZeros) {
  // Blanks between leading zeros are dropped as well ("0 0 7" gives "7"). An all-zero value keeps
  // a single "0", while whitespace alone gives an empty string.
  const Case cases[] = {
      {"00000000001250", "1250"},
      {"00000000000", "0"},
      {"  0012 ", "12"},
      {"\t\n0012\r\n", "12"},
      {"0", "0"},
      {"   ", ""},
      {"", ""},
      {"0A0", "A0"},
      {"0 0 7", "7"},
      {"120", "120"},
      {"  000  ", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(etiquetas::RemoveZeros(c.input), c.expected) << c.input.toStdString();
}

TEST(TextHelpers, RetiraAcentuacao) {
  const Case cases[] = {
      {u"AÇÃO D'ÁGUA"_qs, "ACAO D AGUA"},
      {u"ÀÁÂÃÄ Ç ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÕÖ ÙÚÛÜ"_qs, "AAAAA C EEEE IIII N OOOOO UUUU"},
      {u"àáâãä ç èéêë ìíîï ñ òóôõö ùúûü"_qs, "aaaaa c eeee iiii n ooooo uuuu"},
      {u"ÅÆÐ×ØÝÞßåæð÷øýþÿ"_qs, u"ÅÆÐ×ØÝÞßåæð÷øýþÿ"_qs},  // left as they are
      {u"Œ€ĀЖ"_qs, u"Œ€ĀЖ"_qs},                          // beyond Latin-1
      {"JOELHO 90", "JOELHO 90"},
  };
  for (const Case& c : cases) {
    const QString result = etiquetas::RetiraAcentuacao(c.input);
    EXPECT_EQ(result, c.expected) << c.input.toStdString();
    // The length check shows each character maps to exactly one character, so positions in the
    // text do not shift.
    EXPECT_EQ(result.size(), c.input.size());
  }
}

}  // namespace
