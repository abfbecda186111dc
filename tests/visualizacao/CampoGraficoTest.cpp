// The raster of ZPL II graphic fields in each encoding: hexadecimal and its
// run lengths, binary, zlib, and base 64 text with its CRC.

#include "visualizacao/CampoGrafico.h"

#include <gtest/gtest.h>

using namespace visualizacao;

TEST(CampoGrafico, RasterInEveryEncoding) {
  const struct {
    std::string dados;
    std::size_t total;
    int porLinha;
    char formato;
    std::optional<std::string> raster;
  } casos[] = {
      {"FF00ff00", 4, 2, 'A', std::string("\xFF\x00\xFF\x00", 4)},
      {"FF\r\n00", 2, 2, 'A', std::string("\xFF\x00", 2)},
      {"F", 2, 2, 'A', std::string("\xF0\x00", 2)},              // short data: white to the end of the row
      {"MF", 4, 4, 'A', std::string("\xFF\xFF\xFF\xF0", 4)},     // M: 7 times
      {"gF", 10, 2, 'A', std::string(10, '\xFF')},               // g: 20 times, across rows
      {"GgF", 11, 11, 'A', std::string(10, '\xFF') + '\xF0'},    // counts add up
      {"HF,", 2, 2, 'A', std::string("\xFF\x00", 2)},            // "," ends the row with white
      {"F!", 2, 2, 'A', std::string("\xFF\xFF", 2)},             // "!" with black
      {"FF00:", 4, 2, 'A', std::string("\xFF\x00\xFF\x00", 4)},  // ":" repeats the row above
      {":", 2, 2, 'A', std::string("\x00\x00", 2)},
      {"FF00FF00", 2, 2, 'A', std::string("\xFF\x00", 2)},  // no more than the total
      {std::string("\x01^\x03", 3), 2, 2, 'B', std::string("\x01^", 2)},
      {std::string("x\x9cKLJ\x06\x00\x02M\x01'", 11), 3, 3, 'C', "abc"},
      {"not zlib", 3, 3, 'C', std::nullopt},
      {":B64:/wD/AA==:98F1", 4, 2, 'A', std::string("\xFF\x00\xFF\x00", 4)},
      {"\r\n:Z64:eJz7z/CfAQAF/gH/:5B7D", 4, 2, 'B', std::string("\xFF\x00\xFF\x00", 4)},
      {"FF", 2, 0, 'A', std::nullopt},
      {"FF", 0, 2, 'A', std::nullopt},
      {"FF", std::size_t{3} << 20, 2, 'A', std::nullopt},  // larger than any label
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dados);
    EXPECT_EQ(LerCampoGrafico(c.dados, c.total, c.porLinha, c.formato), c.raster);
  }
}

TEST(CampoGrafico, TheCrcOfBase64TextIsChecked) {
  const struct {
    std::string dados;
    bool confere;
  } casos[] = {
      {":B64:/wD/AA==:98F1", true},         {":B64:/wD/AA==:98f1 \r\n", true},
      {":B64:/wD/AA==:98F2", false},        {":B64:/wD/AA==:98F", false},
      {":Z64:eJz7z/CfAQAF/gH/:5B7D", true}, {":Z64:eJz7z/CfAQAF/gH/", true},  // no CRC at all: nothing to check
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dados);
    bool confere = true;
    const auto raster = LerCampoGrafico(c.dados, 4, 2, 'A', &confere);
    EXPECT_EQ(raster, std::string("\xFF\x00\xFF\x00", 4));
    EXPECT_EQ(confere, c.confere);
  }
}
