#include "PexETQClass.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace etq {

namespace {

// Rounds to the nearest whole number, halves to the even neighbour, and
// saturates at the 32-bit limits so absurd values reach the writers' range
// checks instead of wrapping.
int ArredondarParaPar(double x) {
  double inteiro = std::floor(x);
  const double resto = x - inteiro;
  if (resto > 0.5 || (resto == 0.5 && std::fmod(inteiro, 2.0) != 0.0)) inteiro += 1.0;
  if (inteiro >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (inteiro <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(inteiro);
}

bool EhBrancoOuControle(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

TPexETQClass::TPexETQClass(TPexETQ* AOwner) {
  if (AOwner == nullptr) throw EPexETQ("Essa Classe deve ser instanciada por TPexETQ");
}

int TPexETQClass::ConverterUnidade(TPexETQUnidade UnidadeSaida, int AValue) {
  if (UnidadeSaida == fUnidade) return AValue;

  double dotsPI = 203;
  if (fDPI == TPexETQDPI::dpi300)
    dotsPI = 300;
  else if (fDPI == TPexETQDPI::dpi600)
    dotsPI = 600;
  const double dotsMM = dotsPI / 2.54 / 10;
  const double v = AValue;

  double r = v;  // no conversion is defined into tenths of a millimetre
  switch (UnidadeSaida) {
    case TPexETQUnidade::etqMilimetros:
      if (fUnidade == TPexETQUnidade::etqPolegadas)
        r = v * 10 * 2.54;
      else if (fUnidade == TPexETQUnidade::etqDots)
        r = v / dotsMM;
      else if (fUnidade == TPexETQUnidade::etqDecimoDeMilimetros)
        r = v / 10;
      break;
    case TPexETQUnidade::etqPolegadas:
      if (fUnidade == TPexETQUnidade::etqMilimetros)
        r = v / 10 / 2.54;
      else if (fUnidade == TPexETQUnidade::etqDots)
        r = v / dotsPI;
      else if (fUnidade == TPexETQUnidade::etqDecimoDeMilimetros)
        r = v / 100 / 2.54;
      break;
    case TPexETQUnidade::etqDots:
      if (fUnidade == TPexETQUnidade::etqMilimetros)
        r = v * dotsMM;
      else if (fUnidade == TPexETQUnidade::etqPolegadas)
        r = v * dotsPI;
      else if (fUnidade == TPexETQUnidade::etqDecimoDeMilimetros)
        r = (v / 10) * dotsMM;
      break;
    case TPexETQUnidade::etqDecimoDeMilimetros: break;
  }
  return ArredondarParaPar(r);
}

AnsiString TPexETQClass::ComandoAbertura() { return {}; }
AnsiString TPexETQClass::ComandoBackFeed() { return {}; }
AnsiString TPexETQClass::ComandoUnidade() { return {}; }
AnsiString TPexETQClass::ComandoTemperatura() { return {}; }
AnsiString TPexETQClass::ComandoResolucao() { return {}; }
AnsiString TPexETQClass::ComandoOrigemCoordenadas() { return {}; }
AnsiString TPexETQClass::ComandoVelocidade() { return {}; }

AnsiString TPexETQClass::TratarComandoAntesDeEnviar(const AnsiString& aCmd) { return AjustarQuebrasDeLinha(aCmd); }

AnsiString TPexETQClass::ComandoLimparMemoria() { return {}; }

AnsiString TPexETQClass::ComandoCopias(int NumCopias) {
  VerificarLimiteCopias(NumCopias);
  return {};
}

AnsiString TPexETQClass::ComandoImprimir() { return {}; }
AnsiString TPexETQClass::ComandoAvancarEtiqueta(int) { return {}; }

AnsiString TPexETQClass::ComandosIniciarEtiqueta() {
  AnsiString cmds;
  cmds.reserve(48);
  AdicionarComandos(ComandoBackFeed(), cmds);
  AdicionarComandos(ComandoAbertura(), cmds);
  AdicionarComandos(ComandoUnidade(), cmds);
  if (fpLimparMemoria) AdicionarComandos(ComandoLimparMemoria(), cmds);
  AdicionarComandos(ComandoTemperatura(), cmds);
  AdicionarComandos(ComandoResolucao(), cmds);
  AdicionarComandos(ComandoOrigemCoordenadas(), cmds);
  AdicionarComandos(ComandoVelocidade(), cmds);
  return cmds;
}

AnsiString TPexETQClass::ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq) {
  if (NumCopias <= 0) NumCopias = 1;
  if (aAvancoEtq <= 0) aAvancoEtq = fAvanco;
  AnsiString cmds;
  cmds.reserve(32);
  AdicionarComandos(ComandoCopias(NumCopias), cmds);
  AdicionarComandos(ComandoImprimir(), cmds);
  AdicionarComandos(ComandoAvancarEtiqueta(aAvancoEtq), cmds);
  return cmds;
}

AnsiString TPexETQClass::ComandoImprimirTexto(TPexETQOrientacao, const std::string&, int, int, int, int,
                                              const std::string&, int, bool) {
  ErroNaoImplementado("ComandoImprimirTexto");
}

std::string TPexETQClass::ConverterTipoBarras(TPexTipoCodBarra TipoBarras) {
  return std::to_string(static_cast<unsigned>(TipoBarras));
}

AnsiString TPexETQClass::ComandoImprimirBarras(TPexETQOrientacao, const std::string&, int, int, int, int,
                                               const std::string&, int, TPexETQBarraExibeCodigo) {
  ErroNaoImplementado("ComandoImprimirBarras");
}

AnsiString TPexETQClass::ComandoImprimirLinha(int, int, int, int) { ErroNaoImplementado("ComandoImprimirLinha"); }

AnsiString TPexETQClass::ComandoImprimirCaixa(int, int, int, int, int, int) {
  ErroNaoImplementado("ComandoImprimirCaixa");
}

AnsiString TPexETQClass::ComandoImprimirImagem(int, int, int, const std::string&) {
  ErroNaoImplementado("ComandoImprimirImagem");
}

AnsiString TPexETQClass::ComandoCarregarImagem(std::istream&, const std::string&, bool, const std::string&) {
  ErroNaoImplementado("ComandoCarregarImagem");
}

void TPexETQClass::ErroNaoImplementado(const std::string& aNomeMetodo) const {
  throw EPexETQ("Metodo: " + aNomeMetodo + " não implementada em: " + fpModeloStr);
}

void TPexETQClass::AdicionarComandos(const AnsiString& ACmd, AnsiString& ACmdList) {
  if (ACmd.empty()) return;
  if (!ACmdList.empty()) ACmdList += "\r\n";
  ACmdList += ACmd;
}

void TPexETQClass::VerificarLimiteCopias(int NumCopias) const {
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
  if (branco) return aCmd;

  // One pass does what the three replacements do in turn: CR LF, a lone CR
  // and a lone LF each become the separator. Line ends are found with memchr,
  // as a whole batch of labels goes through here at once.
  AnsiString out;
  out.reserve(aCmd.size() + aCmd.size() / 16);
  const char* p = aCmd.data();
  const char* const fim = p + aCmd.size();
  while (p < fim) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fim - p)));
    const char* fimLinha = lf ? lf : fim;
    bool parCrLf = false;
    while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(fimLinha - p)))) {
      out.append(p, cr);
      out += aSeparador;
      p = cr + 1;
      if (p == lf) {  // CR LF: one separator for the pair
        parCrLf = true;
        break;
      }
    }
    if (!parCrLf) {
      out.append(p, fimLinha);
      if (lf) out += aSeparador;
    }
    if (!lf) break;
    p = lf + 1;
  }
  return out;
}

}  // namespace etq
