// Writer base and command list: unit conversion, label opening and closing,
// line breaks, and the list the driver gathers commands in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ApoioWriters.h"
#include "etq/PexETQ.h"
#include "etq/PexETQClass.h"
#include "etq/PexETQCmdList.h"

using namespace etq;
using etq_teste::EsperarErro;

namespace {

// Writes each slot as its own name, so order and arguments show.
class WriterEspiao : public TPexETQClass {
 public:
  using TPexETQClass::TPexETQClass;
  AnsiString ComandoAbertura() override { return "Abertura"; }
  AnsiString ComandoBackFeed() override { return "BackFeed"; }
  // An empty slot is dropped when the slots are joined, which is why no unit command appears among
  // the others in OpeningAndClosingOrder.
  AnsiString ComandoUnidade() override { return ""; }
  AnsiString ComandoTemperatura() override { return "Temperatura"; }
  AnsiString ComandoResolucao() override { return "Resolucao"; }
  AnsiString ComandoOrigemCoordenadas() override { return "Origem"; }
  AnsiString ComandoVelocidade() override { return "Velocidade"; }
  AnsiString ComandoLimparMemoria() override { return "Limpar"; }
  // The base is called first so that its range check still runs. This override throws nothing
  // itself, so the refusal of 1000 copies in OpeningAndClosingOrder comes from the base.
  AnsiString ComandoCopias(int n) override {
    TPexETQClass::ComandoCopias(n);
    return "Copias" + std::to_string(n);
  }
  AnsiString ComandoImprimir() override { return "Imprimir"; }
  AnsiString ComandoAvancarEtiqueta(int a) override { return "Avancar" + std::to_string(a); }
};

}  // namespace

// Each case sets the source unit and resolution on a bare writer, then converts one value. At 203
// dpi, 100 tenths of a millimetre is 10 mm × 203 / 25.4 = 79.92, giving 80 dots. 150 dots at 300
// dpi is exactly 0.5 inch and goes to the even neighbour 0, while 450 dots is 1.5 inches and goes
// to 2. Tenths 25, 35 and -25 become 2.5, 3.5 and -2.5 mm, giving 2, 4 and -2. Two billion inches
// at 600 dpi stops at the int maximum.
TEST(WriterBase, UnitConversion) {
  using U = TPexETQUnidade;
  const struct {
    U de;
    TPexETQDPI dpi;
    U para;
    int valor, esperado;
  } casos[] = {
      {U::etqDecimoDeMilimetros, TPexETQDPI::dpi203, U::etqDots, 100, 80},  // 79.92
      {U::etqDots, TPexETQDPI::dpi203, U::etqMilimetros, 80, 10},
      {U::etqDots, TPexETQDPI::dpi300, U::etqPolegadas, 150, 0},  // 0.5: even neighbour
      {U::etqDots, TPexETQDPI::dpi300, U::etqPolegadas, 450, 2},  // 1.5
      {U::etqDecimoDeMilimetros, TPexETQDPI::dpi203, U::etqMilimetros, 25, 2},
      {U::etqDecimoDeMilimetros, TPexETQDPI::dpi203, U::etqMilimetros, 35, 4},
      {U::etqDecimoDeMilimetros, TPexETQDPI::dpi203, U::etqMilimetros, -25, -2},
      {U::etqDecimoDeMilimetros, TPexETQDPI::dpi203, U::etqPolegadas, 254, 1},
      {U::etqMilimetros, TPexETQDPI::dpi203, U::etqDots, 10, 80},
      {U::etqMilimetros, TPexETQDPI::dpi203, U::etqPolegadas, 127, 5},
      {U::etqPolegadas, TPexETQDPI::dpi600, U::etqDots, 2, 1200},
      {U::etqPolegadas, TPexETQDPI::dpi203, U::etqMilimetros, 1, 25},
      {U::etqDots, TPexETQDPI::dpi600, U::etqDots, 12345, 12345},
      {U::etqMilimetros, TPexETQDPI::dpi203, U::etqDecimoDeMilimetros, 7, 7},  // not defined: unchanged
      {U::etqPolegadas, TPexETQDPI::dpi600, U::etqDots, 2000000000, 2147483647},
  };
  // The writer is built on an owner driver, so every test makes one even when only the writer is
  // used.
  TPexETQ dono;
  TPexETQClass base(&dono);
  for (const auto& caso : casos) {
    SCOPED_TRACE(NomeMembro(caso.de) + " -> " + NomeMembro(caso.para) + " " + std::to_string(caso.valor));
    base.Unidade(caso.de);
    base.DPI(caso.dpi);
    EXPECT_EQ(base.ConverterUnidade(caso.para, caso.valor), caso.esperado);
  }
}

// The conversion is worked out in whole numbers; it must round every value
// as the steps in real numbers do, exact halves to the even neighbour
// included, for every pair of units and resolution.
TEST(WriterBase, UnitConversionInWholeNumbersRoundsAsInRealNumbers) {
  using U = TPexETQUnidade;
  // This is the reference in doubles. mm is dots per millimetre, about 7.992 at 203 dpi, so tenths
  // to dots is (v / 10) × mm. A pair with no formula, such as any unit to tenths, leaves the value
  // unchanged.
  const auto real = [](U de, U para, double dpi, int valor) {
    const double mm = dpi / 2.54 / 10;
    const double v = valor;
    double r = v;
    if (para == U::etqMilimetros)
      r = de == U::etqPolegadas            ? v * 10 * 2.54
          : de == U::etqDots               ? v / mm
          : de == U::etqDecimoDeMilimetros ? v / 10
                                           : v;
    else if (para == U::etqPolegadas)
      r = de == U::etqMilimetros           ? v / 10 / 2.54
          : de == U::etqDots               ? v / dpi
          : de == U::etqDecimoDeMilimetros ? v / 100 / 2.54
                                           : v;
    else if (para == U::etqDots)
      r = de == U::etqMilimetros           ? v * mm
          : de == U::etqPolegadas          ? v * dpi
          : de == U::etqDecimoDeMilimetros ? (v / 10) * mm
                                           : v;
    // Rounding splits the value into floor and remainder. A remainder above one half rounds up,
    // and an exact half rounds up only when the floor is odd. The result is then clamped to the
    // int range, as the writer is expected to do.
    double inteiro = std::floor(r);
    const double resto = r - inteiro;
    if (resto > 0.5 || (resto == 0.5 && std::fmod(inteiro, 2.0) != 0.0)) inteiro += 1.0;
    return static_cast<int>(std::clamp(inteiro, -2147483648.0, 2147483647.0));
  };
  std::vector<int> valores;
  for (int v = -3000; v <= 3000; ++v) valores.push_back(v);
  // The largest product, 127 × 1599 × 9973 = 2025247029, stays within int, so building the values
  // never overflows.
  for (int k = 1; k < 1600; ++k) {  // multiples of 127 and 254 hit the exact halves
    valores.push_back(127 * k * 9973);
    valores.push_back(-127 * k * 7919);
  }
  // Both ends of int are added so the clamping is reached in both directions.
  for (int v : {2147483647, -2147483647 - 1, 1000000007, -999999937}) valores.push_back(v);
  const U unidades[] = {U::etqMilimetros, U::etqPolegadas, U::etqDots, U::etqDecimoDeMilimetros};
  const std::pair<TPexETQDPI, double> resolucoes[] = {
      {TPexETQDPI::dpi203, 203}, {TPexETQDPI::dpi300, 300}, {TPexETQDPI::dpi600, 600}};
  TPexETQ dono;
  TPexETQClass base(&dono);
  // Every mismatch is counted, but only the first five are reported, so one wrong formula cannot
  // flood the output.
  int diferentes = 0;
  for (const U de : unidades)
    for (const U para : unidades)
      for (const auto& [dpi, pontos] : resolucoes) {
        base.Unidade(de);
        base.DPI(dpi);
        for (const int v : valores)
          if (base.ConverterUnidade(para, v) != real(de, para, pontos, v) && ++diferentes <= 5)
            ADD_FAILURE() << NomeMembro(de) << " -> " << NomeMembro(para) << " at " << pontos << " dpi: " << v;
      }
  EXPECT_EQ(diferentes, 0);
}

// Opening slots are joined with CRLF in a fixed order: back feed, opening, clear, temperature,
// resolution, origin, speed. With LimparMemoria(false) the clear slot is left out.
TEST(WriterBase, OpeningAndClosingOrder) {
  TPexETQ dono;
  WriterEspiao w(&dono);
  EXPECT_EQ(w.ComandosIniciarEtiqueta(),
            "BackFeed\r\nAbertura\r\nLimpar\r\nTemperatura\r\nResolucao\r\nOrigem\r\nVelocidade");
  w.LimparMemoria(false);
  EXPECT_EQ(w.ComandosIniciarEtiqueta(), "BackFeed\r\nAbertura\r\nTemperatura\r\nResolucao\r\nOrigem\r\nVelocidade");
  w.Avanco(40);
  // Zero copies becomes one. A zero advance falls back to the writer's Avanco of 40, while an
  // explicit 7 is used as given.
  EXPECT_EQ(w.ComandosFinalizarEtiqueta(0, 0), "Copias1\r\nImprimir\r\nAvancar40");
  EXPECT_EQ(w.ComandosFinalizarEtiqueta(3, 7), "Copias3\r\nImprimir\r\nAvancar7");
  EsperarErro([&] { w.ComandosFinalizarEtiqueta(1000, 7); }, "NumCopias deve ser de 1 a 999");
}

TEST(WriterBase, Helpers) {
  // AdicionarComandos puts CRLF only between non-empty blocks. An empty block adds neither text
  // nor a separator, so an empty list stays empty.
  AnsiString lista;
  TPexETQClass::AdicionarComandos("", lista);
  EXPECT_EQ(lista, "");
  TPexETQClass::AdicionarComandos("A", lista);
  TPexETQClass::AdicionarComandos("", lista);
  TPexETQClass::AdicionarComandos("B", lista);
  EXPECT_EQ(lista, "A\r\nB");

  TPexETQ dono;
  TPexETQClass base(&dono);
  // The writer's name in the message is "Não Definida" for the bare base writer.
  EsperarErro([&] { base.ErroNaoImplementado("ComandoX"); }, "Metodo: ComandoX não implementada em: Não Definida");
  EXPECT_EQ(base.ConverterTipoBarras(TPexTipoCodBarra::barEAN13), "0");
  EXPECT_EQ(base.ConverterTipoBarras(TPexTipoCodBarra::barMSI), "9");
  // The base writer has no slots of its own, so both opening and closing come out empty.
  EXPECT_EQ(base.ComandosIniciarEtiqueta(), "");
  EXPECT_EQ(base.ComandosFinalizarEtiqueta(1, 1), "");
}

TEST(WriterBase, LineBreaks) {
  // The default target is a lone LF. CRLF, a lone CR and a lone LF each count as one break, so
  // "\r\r\n" becomes two breaks.
  EXPECT_EQ(AjustarQuebrasDeLinha("a\r\nb\rc\nd\r\r\ne"), "a\nb\nc\nd\n\ne");
  EXPECT_EQ(AjustarQuebrasDeLinha("a\r\nb\rc\n", "\r\n"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(AjustarQuebrasDeLinha("a\r\nb\rc\n", "\r"), "a\rb\rc\r");
  // A text holding an STX byte comes back unchanged, its CRLF included.
  EXPECT_EQ(AjustarQuebrasDeLinha(" \r\n\x02 "), " \r\n\x02 ");
  TPexETQ dono;
  TPexETQClass base(&dono);
  EXPECT_EQ(base.TratarComandoAntesDeEnviar("A\r\nB\r\n"), "A\nB\n");
}

// Each byte of a malformed or forbidden sequence becomes its own '?', so no overlong form can
// decode to CR, LF or STX. In the valid case Ç maps to 0xC7 and € to 0x80 in Windows-1252, and the
// emoji, which has no Windows-1252 byte, becomes a single '?'.
TEST(CodePage, InvalidUtf8BecomesQuestionMarksNeverControlBytes) {
  const std::pair<std::string, AnsiString> casos[] = {
      {"A\xC0\x8D"
       "B",
       "A??B"},                             // overlong CR
      {"\xC1\x82", "??"},                   // overlong STX
      {"\xE0\x80\x8A", "???"},              // overlong LF in three bytes
      {"\xF0\x80\x80\x8D", "????"},         // and in four
      {"\xED\xA0\x80", "???"},              // a surrogate half
      {"\xF4\x90\x80\x80", "????"},         // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", "?????"},    // five-byte form
      {"\xC3", "?"},                        // cut short
      {"\x8D", "?"},                        // a lone continuation byte
      {"Ç€\xF0\x9F\x98\x80", "\xC7\x80?"},  // valid: Windows-1252 bytes, or one ? when it has none
  };
  for (const auto& [utf8, ansi] : casos) EXPECT_EQ(ParaAnsi(utf8), ansi) << utf8;
}

// Add returns the new index, or -1 for an empty block, and Insert ignores an empty block.
// Inserting at Count appends, as E does at index 3, while index 6 with five blocks throws. Text
// ends every block with CRLF, even a block that holds its own CRLF.
TEST(CmdList, EmptyBlocksAreIgnored) {
  TPexETQCmdList lista;
  EXPECT_EQ(lista.Add(""), -1);
  lista.Insert(0, "");
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_EQ(lista.Add("B"), 0);
  EXPECT_EQ(lista.Add("C\r\nD"), 1);
  lista.Insert(0, "A");
  lista.Insert(3, "E");
  lista.Insert(2, "x");
  ASSERT_EQ(lista.Count(), 5);
  EXPECT_EQ(lista[0], "A");
  EXPECT_EQ(lista[1], "B");
  EXPECT_EQ(lista[2], "x");
  EXPECT_EQ(lista[3], "C\r\nD");
  EXPECT_EQ(lista[4], "E");
  EXPECT_EQ(lista.Text(), "A\r\nB\r\nx\r\nC\r\nD\r\nE\r\n");
  EXPECT_THROW(lista.Insert(6, "y"), EPexETQ);
  lista.Clear();
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_EQ(lista.Text(), "");
}

// Enough bytes for several pages, with blocks past the one-byte size of the
// index and one bigger than the room a page keeps free for the next block.
TEST(CmdList, BlocksOverManyPagesKeepTheirPlacesAndBytes) {
  TPexETQCmdList lista;
  // The separator is set to LF so the expected text can be built with "\n".
  lista.QuebraDeLinha("\n");
  std::string esperado;
  std::vector<std::size_t> fins;
  for (int i = 0; i < 4000; ++i) {
    // Every seventh block is 300 bytes, block 1999 is 5000 bytes and the rest are 40, each
    // prefixed with its index digits.
    const std::string bloco = std::to_string(i) + std::string(i % 7 == 0 ? 300 : i == 1999 ? 5000 : 40, 'x');
    ASSERT_EQ(lista.Add(bloco), i);
    esperado += bloco + "\n";
    fins.push_back(esperado.size());
  }
  // Partes gives the pages as views, and more than two pages proves the blocks were spread across
  // pages.
  ASSERT_GT(lista.Partes().size(), 2U);
  std::string juntas;
  for (const std::string_view parte : lista.Partes()) juntas += parte;
  EXPECT_EQ(juntas, esperado);
  EXPECT_EQ(lista.Text(), esperado);
  EXPECT_EQ(lista.Tamanho(), esperado.size());
  // FimDaEntrada(i) is the offset just past block i and its separator in the joined text, checked
  // against the running total built above.
  for (const int i : {0, 1, 7, 63, 64, 65, 1999, 2000, 3999}) {
    EXPECT_EQ(lista[i], std::to_string(i) + std::string(i % 7 == 0 ? 300 : i == 1999 ? 5000 : 40, 'x')) << i;
    EXPECT_EQ(lista.FimDaEntrada(i), fins[static_cast<std::size_t>(i)]) << i;
  }
  // Inserting near the front after many pages shifts every later block by one.
  lista.Insert(1, "novo");
  EXPECT_EQ(lista[1], "novo");
  EXPECT_EQ(lista[2], "1" + std::string(40, 'x'));
  // After Clear the list is reused from empty with the separator still LF.
  lista.Clear();
  lista.Add("de novo");
  EXPECT_EQ(lista.Text(), "de novo\n");
}

// A block bigger than a page, and than the memory pages are cut from, moves
// its page to memory of its own; the blocks around it keep their bytes.
TEST(CmdList, BlockBiggerThanAPageKeepsItsBytesAndTheOthers) {
  TPexETQCmdList lista;
  std::string esperado;
  std::vector<std::string> blocos;
  // A 3 MiB block and a 70 KiB block sit between small ones, and each block is filled with its own
  // letter so any mixing would show.
  for (const std::size_t tamanho : {100U, 3U * 1024 * 1024, 70U * 1024, 100U, 3000U}) {
    blocos.emplace_back(tamanho, static_cast<char>('a' + blocos.size()));
    lista.Add(blocos.back());
    esperado += blocos.back() + "\r\n";
  }
  std::string juntas;
  for (const std::string_view parte : lista.Partes()) juntas += parte;
  EXPECT_EQ(juntas, esperado);
  EXPECT_EQ(lista.Text(), esperado);
  for (std::size_t i = 0; i < blocos.size(); ++i) EXPECT_EQ(lista[static_cast<int>(i)], blocos[i]) << i;
}

TEST(CmdList, ManyBlocksKeepTheirPlaces) {
  TPexETQCmdList lista;
  std::string esperado;
  for (int i = 0; i < 5000; ++i) {
    const std::string bloco = std::to_string(i);
    lista.Add(bloco);
    esperado += bloco + "\r\n";
  }
  // Inserting at 0 shifts every index by one, so lista[4321] holds "4320".
  lista.Insert(0, "inicio");
  EXPECT_EQ(lista[0], "inicio");
  EXPECT_EQ(lista[4321], "4320");
  EXPECT_EQ(lista.Text(), "inicio\r\n" + esperado);
  lista.Clear();
  EXPECT_EQ(lista.Count(), 0);
}
