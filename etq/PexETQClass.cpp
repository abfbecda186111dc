/*
 * The shared base of the printer-language writers: unit conversion, empty default command slots,
 * and the assembly of a label's opening and closing. A unit conversion is worked out as an exact
 * whole-number fraction in ConverterUnidadeFracao and rounded by Arredondar; only exact halves
 * fall back to ConverterUnidadeReal. The opening (EscreverAbertura) and the closing (a lambda in
 * AnexarFinalizarEtiqueta) call the virtual slots in a fixed order. When
 * fpAberturaFechamentoDasConfiguracoes is set, AnexarGuardado replays the bytes kept in abertura_
 * or fechamento_ for equal settings. The Comando... wrappers build each command in a local string
 * through the matching Anexar... operation.
 */
#include "PexETQClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace etq {

namespace {

// Rounds to the nearest whole number, halves to the even neighbour, and
// saturates at the 32-bit limits so absurd values reach the writers' range
// checks instead of wrapping.
int ArredondarParaPar(double x) {
  // Halves go to the even neighbour: 2.5 gives floor 2, which is even, so 2; 3.5 gives 4; -2.5 has
  // floor -3, whose fmod is -1, so it rounds up to -2.
  double inteiro = std::floor(x);
  const double resto = x - inteiro;
  if (resto > 0.5 || (resto == 0.5 && std::fmod(inteiro, 2.0) != 0.0)) inteiro += 1.0;
  // Saturates rather than casting, since an out-of-range double cast to int is undefined.
  if (inteiro >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (inteiro <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(inteiro);
}

// The cast to unsigned keeps bytes of 128 and above, which are signed negative on many platforms,
// from counting as blanks.
bool EhBrancoOuControle(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

TPexETQClass::TPexETQClass(TPexETQ* AOwner) {
  // The owner is only checked for null; the constructor does not keep it.
  if (AOwner == nullptr) throw EPexETQ("Essa Classe deve ser instanciada por TPexETQ");
}

// The conversion as real numbers, rounded: kept for the exact halves, where
// the real-number steps decide which neighbour a value rounds to.
int TPexETQClass::ConverterUnidadeReal(TPexETQUnidade UnidadeSaida, int AValue) const {
  // Any DPI value other than 300 or 600 is treated as 203.
  double dotsPI = 203;
  if (dpi_ == TPexETQDPI::dpi300)
    dotsPI = 300;
  else if (dpi_ == TPexETQDPI::dpi600)
    dotsPI = 600;
  // Dots per millimetre, for example 203 / 25.4 ≈ 7.99.
  const double dotsMM = dotsPI / 2.54 / 10;
  const double v = AValue;

  double r = v;  // no conversion is defined into tenths of a millimetre
  switch (UnidadeSaida) {
    case TPexETQUnidade::etqMilimetros:
      if (unidade_ == TPexETQUnidade::etqPolegadas)
        r = v * 10 * 2.54;
      else if (unidade_ == TPexETQUnidade::etqDots)
        r = v / dotsMM;
      else if (unidade_ == TPexETQUnidade::etqDecimoDeMilimetros)
        r = v / 10;
      break;
    case TPexETQUnidade::etqPolegadas:
      if (unidade_ == TPexETQUnidade::etqMilimetros)
        r = v / 10 / 2.54;
      else if (unidade_ == TPexETQUnidade::etqDots)
        r = v / dotsPI;
      else if (unidade_ == TPexETQUnidade::etqDecimoDeMilimetros)
        r = v / 100 / 2.54;
      break;
    case TPexETQUnidade::etqDots:
      if (unidade_ == TPexETQUnidade::etqMilimetros)
        r = v * dotsMM;
      else if (unidade_ == TPexETQUnidade::etqPolegadas)
        r = v * dotsPI;
      else if (unidade_ == TPexETQUnidade::etqDecimoDeMilimetros)
        r = (v / 10) * dotsMM;
      break;
    case TPexETQUnidade::etqDecimoDeMilimetros: break;
  }
  // Every branch ends here, so this rounding decides each exact half that Arredondar hands back.
  return ArredondarParaPar(r);
}

int TPexETQClass::Arredondar(long long aNumerador, long long aDenominador, TPexETQUnidade UnidadeSaida,
                             int AValue) const {
  // C++ division truncates toward zero; the fix below turns it into floor, so that resto always
  // lies in [0, aDenominador). All denominators used are positive. Example: -7/3 gives -2 rem -1,
  // corrected to -3 rem 2; 2·2 > 3, so the result is -2.
  long long quociente = aNumerador / aDenominador;
  long long resto = aNumerador % aDenominador;
  if (resto < 0) {  // the quotient rounded down, as floor does
    resto += aDenominador;
    --quociente;
  }
  // Exact half: 125 tenths to millimetres is 125/10, resto 5, 2·5 == 10, so the real path rounds
  // 12.5 to 12.
  if (2 * resto == aDenominador) return ConverterUnidadeReal(UnidadeSaida, AValue);
  if (2 * resto > aDenominador) ++quociente;
  // Clamped like ArredondarParaPar, so huge results saturate instead of wrapping.
  return static_cast<int>(
      std::clamp<long long>(quociente, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Every conversion is a fraction AValue x numerador / denominador (an inch
// is 25.4 mm): worked out in whole numbers, it rounds to the same neighbour
// as the real-number steps wherever it is not an exact half, since a real
// step errs by far less than the fraction's distance from a half (at least
// 1/254 of a unit). Exact halves go the real-number way.
int TPexETQClass::ConverterUnidadeFracao(TPexETQUnidade UnidadeSaida, int AValue) const {
  // Same DPI mapping as ConverterUnidadeReal, so both paths use one factor.
  const long long dpi = dpi_ == TPexETQDPI::dpi300 ? 300 : dpi_ == TPexETQDPI::dpi600 ? 600 : 203;
  // long long leaves room for AValue × dpi × 10 (up to about 1.3e13) without overflow.
  long long numerador = AValue;
  long long denominador = 1;
  switch (UnidadeSaida) {
    case TPexETQUnidade::etqMilimetros:
      if (unidade_ == TPexETQUnidade::etqPolegadas) {
        // Inches to mm is ×254/10: 3 inches gives 762/10 = 76.2, so 76.
        numerador *= 254;
        denominador = 10;
      } else if (unidade_ == TPexETQUnidade::etqDots) {
        // Dots to mm: 203 dots at 203 DPI is 203·254/2030 = 25.4, so 25.
        numerador *= 254;
        denominador = dpi * 10;
      } else if (unidade_ == TPexETQUnidade::etqDecimoDeMilimetros) {
        denominador = 10;
      }
      break;
    case TPexETQUnidade::etqPolegadas:
      if (unidade_ == TPexETQUnidade::etqMilimetros) {
        // 25 mm to inches is 250/254, remainder 250 over half, so 1.
        numerador *= 10;
        denominador = 254;
      } else if (unidade_ == TPexETQUnidade::etqDots) {
        denominador = dpi;
      } else if (unidade_ == TPexETQUnidade::etqDecimoDeMilimetros) {
        denominador = 254;
      }
      break;
    case TPexETQUnidade::etqDots:
      if (unidade_ == TPexETQUnidade::etqMilimetros) {
        // 10 mm at 203 DPI is 20300/254 ≈ 79.92, so 80.
        numerador *= dpi * 10;
        denominador = 254;
      } else if (unidade_ == TPexETQUnidade::etqPolegadas) {
        numerador *= dpi;
      } else if (unidade_ == TPexETQUnidade::etqDecimoDeMilimetros) {
        numerador *= dpi;
        denominador = 254;
      }
      break;
    // The fraction stays AValue/1, matching the real path, which also leaves the value as it is.
    case TPexETQUnidade::etqDecimoDeMilimetros: break;
  }
  return Arredondar(numerador, denominador, UnidadeSaida, AValue);
}

// The default slots emit nothing; AnexarLinha skips empty lines, so a slot a writer does not
// override adds no bytes or separator.
AnsiString TPexETQClass::ComandoAbertura() { return {}; }
AnsiString TPexETQClass::ComandoBackFeed() { return {}; }
AnsiString TPexETQClass::ComandoUnidade() { return {}; }
AnsiString TPexETQClass::ComandoTemperatura() { return {}; }
AnsiString TPexETQClass::ComandoResolucao() { return {}; }
AnsiString TPexETQClass::ComandoOrigemCoordenadas() { return {}; }
AnsiString TPexETQClass::ComandoVelocidade() { return {}; }

// Every line break becomes the language's own line end before the command is sent.
AnsiString TPexETQClass::TratarComandoAntesDeEnviar(const AnsiString& aCmd) {
  return AjustarQuebrasDeLinha(aCmd, AnsiString(fpQuebraDeLinha));
}

AnsiString TPexETQClass::ComandoLimparMemoria() { return {}; }

AnsiString TPexETQClass::ComandoCopias(int NumCopias) {
  // The copy count is checked even though the base writes no command, so an out-of-range count
  // throws for every writer that keeps this slot.
  VerificarLimiteCopias(NumCopias);
  return {};
}

AnsiString TPexETQClass::ComandoImprimir() { return {}; }
AnsiString TPexETQClass::ComandoAvancarEtiqueta(int) { return {}; }

AnsiString TPexETQClass::ComandosIniciarEtiqueta() {
  // The block is closed in an inner scope, with Aparar called on it, before cmd is returned.
  AnsiString cmd;
  {
    TBlocoComandos bloco(cmd, 0, kQuebraLista);
    AnexarIniciarEtiqueta(bloco);
    bloco.Aparar();
  }
  return cmd;
}

AnsiString TPexETQClass::ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq) {
  AnsiString cmd;
  {
    TBlocoComandos bloco(cmd, 0, kQuebraLista);
    AnexarFinalizarEtiqueta(bloco, NumCopias, aAvancoEtq);
    bloco.Aparar();
  }
  return cmd;
}

AnsiString TPexETQClass::ComandoImprimirTexto(TPexETQOrientacao aOrientacao, std::string_view aFonte,
                                              int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                                              std::string_view aTexto, int aSubFonte, bool aImprimirReverso) {
  AnsiString cmd;
  {
    TBlocoComandos bloco(cmd, 0, kQuebraLista);
    AnexarImprimirTexto(bloco, aOrientacao, aFonte, aMultHorizontal, aMultVertical, aVertical, aHorizontal, aTexto,
                        aSubFonte, aImprimirReverso);
    bloco.Aparar();
  }
  return cmd;
}

AnsiString TPexETQClass::ComandoImprimirBarras(TPexETQOrientacao aOrientacao, std::string_view aTipoBarras,
                                               int aBarraLarga, int aBarraFina, int aVertical, int aHorizontal,
                                               std::string_view aTexto, int aAlturaBarras,
                                               TPexETQBarraExibeCodigo aExibeCodigo) {
  AnsiString cmd;
  {
    TBlocoComandos bloco(cmd, 0, kQuebraLista);
    AnexarImprimirBarras(bloco, aOrientacao, aTipoBarras, aBarraLarga, aBarraFina, aVertical, aHorizontal, aTexto,
                         aAlturaBarras, aExibeCodigo);
    bloco.Aparar();
  }
  return cmd;
}

AnsiString TPexETQClass::ComandoImprimirLinha(int aVertical, int aHorizontal, int aLargura, int aAltura) {
  AnsiString cmd;
  {
    TBlocoComandos bloco(cmd, 0, kQuebraLista);
    AnexarImprimirLinha(bloco, aVertical, aHorizontal, aLargura, aAltura);
    bloco.Aparar();
  }
  return cmd;
}

AnsiString TPexETQClass::ComandoImprimirCaixa(int aVertical, int aHorizontal, int aLargura, int aAltura,
                                              int aEspVertical, int aEspHorizontal) {
  AnsiString cmd;
  {
    TBlocoComandos bloco(cmd, 0, kQuebraLista);
    AnexarImprimirCaixa(bloco, aVertical, aHorizontal, aLargura, aAltura, aEspVertical, aEspHorizontal);
    bloco.Aparar();
  }
  return cmd;
}

AnsiString TPexETQClass::ComandoImprimirImagem(int aMultImagem, int aVertical, int aHorizontal,
                                               std::string_view aNomeImagem) {
  AnsiString cmd;
  {
    TBlocoComandos bloco(cmd, 0, kQuebraLista);
    AnexarImprimirImagem(bloco, aMultImagem, aVertical, aHorizontal, aNomeImagem);
    bloco.Aparar();
  }
  return cmd;
}

TPexETQClass::Configuracoes TPexETQClass::ConfiguracoesAtuais(std::string_view aQuebra, int aCopias,
                                                              int aAvanco) const {
  std::uint32_t quebra = 0;
  // Up to four bytes of the line end are packed into a zero-started integer, so the key compares
  // by value; tamanhoQuebra keeps the real length.
  std::memcpy(&quebra, aQuebra.data(), std::min<std::size_t>(aQuebra.size(), sizeof quebra));
  return {unidade_, temperatura_, velocidade_, dpi_,   fpBackFeed,    fpLimparMemoria,
          fpOrigem, aCopias,      aAvanco,     quebra, aQuebra.size()};
}

template <typename Escritor>
void TPexETQClass::AnexarGuardado(TBlocoComandos& aBloco, BlocoGuardado& aGuardado, const Configuracoes& aChave,
                                  Escritor&& escrever) {
  // A hit needs every setting, the copies, the feed and the line end to be equal to the key.
  if (aGuardado.valido && aGuardado.chave == aChave) {
    aBloco += aGuardado.bytes;
    return;
  }
  // Remembers where this block starts, so only the bytes escrever adds are kept.
  const std::size_t inicio = aBloco.Tamanho();
  escrever();
  // A line end longer than four bytes does not fit the key, so that block is written every time
  // and never kept.
  if (aChave.tamanhoQuebra > sizeof aChave.quebra) return;
  // Kept only once written whole: a refused setting is refused every time.
  aGuardado.bytes.assign(&aBloco[0] + inicio, aBloco.Tamanho() - inicio);
  aGuardado.chave = aChave;
  aGuardado.valido = true;
}

void TPexETQClass::AnexarIniciarEtiqueta(TBlocoComandos& aBloco) {
  if (fpAberturaFechamentoDasConfiguracoes)
    AnexarGuardado(aBloco, abertura_, ConfiguracoesAtuais(aBloco.Quebra(), 0, 0), [&] { EscreverAbertura(aBloco); });
  else
    EscreverAbertura(aBloco);
}

void TPexETQClass::EscreverAbertura(TBlocoComandos& aBloco) {
  // With inicio as the block's start, the first non-empty slot gets no separator in front of it.
  const std::size_t inicio = aBloco.Tamanho();
  AnexarLinha(aBloco, inicio, ComandoBackFeed());
  AnexarLinha(aBloco, inicio, ComandoAbertura());
  AnexarLinha(aBloco, inicio, ComandoUnidade());
  // Memory clearing is optional; fpLimparMemoria is also part of the cache key, so toggling it
  // yields a different cached opening.
  if (fpLimparMemoria) AnexarLinha(aBloco, inicio, ComandoLimparMemoria());
  AnexarLinha(aBloco, inicio, ComandoTemperatura());
  AnexarLinha(aBloco, inicio, ComandoResolucao());
  AnexarLinha(aBloco, inicio, ComandoOrigemCoordenadas());
  AnexarLinha(aBloco, inicio, ComandoVelocidade());
}

void TPexETQClass::AnexarFinalizarEtiqueta(TBlocoComandos& aBloco, int NumCopias, int aAvancoEtq) {
  // Defaults are applied before the key is built, so a count of 0 and a count of 1 share one
  // cached closing.
  if (NumCopias <= 0) NumCopias = 1;
  // A feed of 0 or less takes the class's avanco_.
  if (aAvancoEtq <= 0) aAvancoEtq = avanco_;
  auto escrever = [&] {
    const std::size_t inicio = aBloco.Tamanho();
    AnexarLinha(aBloco, inicio, ComandoCopias(NumCopias));
    AnexarLinha(aBloco, inicio, ComandoImprimir());
    AnexarLinha(aBloco, inicio, ComandoAvancarEtiqueta(aAvancoEtq));
  };
  if (fpAberturaFechamentoDasConfiguracoes)
    AnexarGuardado(aBloco, fechamento_, ConfiguracoesAtuais(aBloco.Quebra(), NumCopias, aAvancoEtq), escrever);
  else
    escrever();
}

void TPexETQClass::AnexarImprimirTexto(TBlocoComandos&, TPexETQOrientacao, std::string_view, int, int, int, int,
                                       std::string_view, int, bool) {
  // The base throws for each drawing operation; a writer must override the ones its language
  // supports.
  ErroNaoImplementado("ComandoImprimirTexto");
}

std::string TPexETQClass::ConverterTipoBarras(TPexTipoCodBarra TipoBarras) {
  // Default type name: the enum's numeric value in decimal.
  return std::to_string(static_cast<unsigned>(TipoBarras));
}

void TPexETQClass::AnexarImprimirBarras(TBlocoComandos&, TPexETQOrientacao, std::string_view, int, int, int, int,
                                        std::string_view, int, TPexETQBarraExibeCodigo) {
  ErroNaoImplementado("ComandoImprimirBarras");
}

void TPexETQClass::AnexarImprimirLinha(TBlocoComandos&, int, int, int, int) {
  ErroNaoImplementado("ComandoImprimirLinha");
}

void TPexETQClass::AnexarImprimirCaixa(TBlocoComandos&, int, int, int, int, int, int) {
  ErroNaoImplementado("ComandoImprimirCaixa");
}

void TPexETQClass::AnexarImprimirImagem(TBlocoComandos&, int, int, int, std::string_view) {
  ErroNaoImplementado("ComandoImprimirImagem");
}

AnsiString TPexETQClass::ComandoCarregarImagem(std::istream&, std::string_view, bool, const std::string&) {
  ErroNaoImplementado("ComandoCarregarImagem");
}

void TPexETQClass::ErroNaoImplementado(const std::string& aNomeMetodo) const {
  // The message names the method and fpModeloStr, whose default is "Não Definida".
  throw EPexETQ("Metodo: " + aNomeMetodo + " não implementada em: " + fpModeloStr);
}

void TPexETQClass::AdicionarComandos(const AnsiString& ACmd, AnsiString& ACmdList) {
  // The block is opened at the list's current end, so ACmd is added after whatever the list
  // already holds.
  TBlocoComandos lista(ACmdList, ACmdList.size(), kQuebraLista);
  AnexarLinha(lista, 0, ACmd);
  lista.Aparar();
}

void TPexETQClass::AnexarLinha(TBlocoComandos& aBloco, std::size_t aInicio, std::string_view aLinha) {
  // An empty line adds neither text nor separator.
  if (aLinha.empty()) return;
  // Example: a block opened at size 10 gets no separator before its first line, and one before
  // each later line.
  if (aBloco.Tamanho() > aInicio) aBloco += aBloco.Quebra();
  aBloco += aLinha;
}

void TPexETQClass::VerificarLimiteCopias(int NumCopias) const {
  // The accepted range is 1 to fpLimiteCopias (999 unless a writer changes it).
  if (NumCopias < 1 || NumCopias > fpLimiteCopias)
    throw EPexETQ("NumCopias deve ser de 1 a " + std::to_string(fpLimiteCopias));
}

AnsiString AjustarQuebrasDeLinha(const AnsiString& aCmd, const AnsiString& aSeparador) {
  bool branco = true;
  for (const char c : aCmd) {
    if (!EhBrancoOuControle(c)) {
      branco = false;
      break;
    }
  }
  // Text made only of blanks and control characters, including empty text, is returned as it is.
  if (branco) return aCmd;
  AnsiString out;
  // Reserves a sixteenth more, as room for separators longer than the LF they replace.
  out.reserve(aCmd.size() + aCmd.size() / 16);
  {
    TBlocoComandos escrita(out, 0, aSeparador);
    AnexarComQuebras(escrita, aCmd);
    escrita.Aparar();
  }
  return out;
}

}  // namespace etq
