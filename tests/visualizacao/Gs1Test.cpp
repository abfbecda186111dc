// GS1 application identifiers: fixed lengths, FNC1-ended ones and identifiers
// of two to four digits.

#include "visualizacao/Gs1.h"

#include <gtest/gtest.h>

using namespace visualizacao;

TEST(Gs1, ApplicationIdentifiersAsTheyAreWritten) {
  const struct {
    std::string dados;
    std::optional<std::string> ais;
  } casos[] = {
      {"0112345678901231"
       "10ABC",
       "[01]12345678901231[10]ABC"},  // 01 is 14 digits long
      {"10ABC\x1d"
       "17250101",
       "[10]ABC[17]250101"},  // 10 ends at FNC1
      {"\x1d"
       "00123456789012345678",
       "[00]123456789012345678"},
      {"240XYZ\x1d"
       "3102001500",
       "[240]XYZ[3102]001500"},  // three and four digits
      {"0112", "[01]12"},        // cut short
      {"AB12", std::nullopt},
      {"1", std::nullopt},
      {"310", std::nullopt},  // a four-digit identifier cut short
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(ComoAIs(c.dados), c.ais) << c.dados;
}
