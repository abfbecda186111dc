/*
 * Builds the EPL2 commands for the label driver. Setup commands come back as whole strings such as
 * "R0,0", "D8", "S3", "N" or "P2". Drawing calls append one comma-separated record to the caller's
 * TBlocoComandos: the record letter, the position in dots with horizontal first, the command's own
 * fields, and for text and barcodes the quoted data from FormatarTexto. VerificarTipoBarras keeps
 * the narrow bar limits of the last type it checked in tipoVerificado_, finaMinima_ and
 * finaMaxima_, so later labels with the same type skip working them out again.
 * ComandoCarregarImagem builds a complete graphic-storing sequence from a monochrome PCX stream,
 * using its own '\n' line ends.
 */
#include "PexETQEpl2.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "PexImage.h"

namespace etq {

namespace {

// Any orientation other than or90, or180 or or270 becomes rotation '0'.
char ConverterOrientacao(TPexETQOrientacao aOrientacao) {
  switch (aOrientacao) {
    case TPexETQOrientacao::or270: return '3';
    case TPexETQOrientacao::or180: return '2';
    case TPexETQOrientacao::or90: return '1';
    default: return '0';
  }
}

void ConverterMultiplicador(int aMultiplicador, TBlocoComandos& aCmd) {
  // An out-of-range value throws before anything is appended; for example, 3 appends "3".
  if (aMultiplicador < 1 || aMultiplicador > 24) throw EPexETQ("Multiplicador deve ser de 1 a 24");
  AnexarNumero(aCmd, aMultiplicador);
}

// A sum past the 32-bit limits stops at them, as a converted coordinate does.
int SomaSaturada(int a, int b) {
  // The sum is taken in long long so that two ints cannot overflow; INT_MAX + 10 clamps to
  // INT_MAX.
  const long long soma = static_cast<long long>(a) + b;
  return static_cast<int>(
      std::clamp<long long>(soma, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

char ConverterReverso(bool aImprimirReverso) { return aImprimirReverso ? 'R' : 'N'; }

char ConverterExibeCodigo(TPexETQBarraExibeCodigo aExibeCodigo) {
  return aExibeCodigo == TPexETQBarraExibeCodigo::becSIM ? 'B' : 'N';
}

}  // namespace

// Positions are converted to dots and copies are limited to 65535.
TPexETQEpl2::TPexETQEpl2(TPexETQ* AOwner) : TPexETQClass(AOwner) {
  fpAberturaFechamentoDasConfiguracoes = true;
  unidade_ = TPexETQUnidade::etqDots;
  fpModeloStr = "EPL2";
  fpLimiteCopias = 65535;
}

AnsiString TPexETQEpl2::ComandoAbertura() { return "R0,0"; }

AnsiString TPexETQEpl2::ComandoBackFeed() {
  switch (fpBackFeed) {
    // Any other backfeed setting gives an empty string, and no command is sent.
    case TPexETQBackFeed::bfOn: return "JF";
    case TPexETQBackFeed::bfOff: return "JB";
    default: return {};
  }
}

AnsiString TPexETQEpl2::ComandoTemperatura() {
  // For example, a temperature of 8 gives "D8"; 16 throws.
  if (temperatura_ < 0 || temperatura_ > 15) throw EPexETQ("Temperatura deve ser de 0 a 15");
  AnsiString cmd = "D";
  AnexarNumero(cmd, temperatura_);
  return cmd;
}

AnsiString TPexETQEpl2::ComandoOrigemCoordenadas() { return fpOrigem == TPexETQOrigem::ogTop ? "ZT" : "ZB"; }

AnsiString TPexETQEpl2::ComandoVelocidade() {
  // A negative speed means no command; 0 to 6 is sent as "S" plus the digit, e.g. "S3".
  if (velocidade_ < 0) return {};
  if (velocidade_ > 6) throw EPexETQ("Velocidade deve ser de 0 a 6");
  AnsiString cmd = "S";
  AnexarNumero(cmd, velocidade_);
  return cmd;
}

AnsiString TPexETQEpl2::ComandoLimparMemoria() { return "N"; }

AnsiString TPexETQEpl2::ComandoCopias(int NumCopias) {
  // The base class's command is called and its string dropped; the EPL2 form is "P" plus the
  // count, e.g. 2 gives "P2".
  TPexETQClass::ComandoCopias(NumCopias);
  AnsiString cmd = "P";
  AnexarNumero(cmd, NumCopias);
  return cmd;
}

void TPexETQEpl2::ConverterCoordenadas(int aVertical, int aHorizontal, TBlocoComandos& aCmd) {
  // EPL2 takes x before y, so vertical 10 and horizontal 20 in dots give "20,10".
  AnexarNumero(aCmd, ConverterUnidade(TPexETQUnidade::etqDots, aHorizontal));
  aCmd += ',';
  AnexarNumero(aCmd, ConverterUnidade(TPexETQUnidade::etqDots, aVertical));
}

int TPexETQEpl2::ConverterUnidadeAlturaBarras(int aAlturaBarras) {
  return ConverterUnidade(TPexETQUnidade::etqDots, aAlturaBarras);
}

int TPexETQEpl2::CalcularEspessuraLinha(int aVertical, int aHorizontal) {
  // The thicker of the two thicknesses, in dots, with a floor of 1 so that a zero thickness still
  // draws.
  return std::max(ConverterUnidade(TPexETQUnidade::etqDots, std::max(aVertical, aHorizontal)), 1);
}

char TPexETQEpl2::ConverterFonte(std::string_view aFonte, bool& aMaiusculas) {
  // Only the first character counts: "4x" gives '4'. An empty font and font '0' both become '3'.
  const char fonte = aFonte.empty() ? '3' : aFonte[0];
  if (fonte < '0' || fonte > '5') throw EPexETQ("Fonte deve ser de \"0\" a \"5\"");
  aMaiusculas = fonte == '5';
  return fonte == '0' ? '3' : fonte;
}

void TPexETQEpl2::VerificarTipoBarras(std::string_view aTipoBarras, int aBarraFina) {
  // Selections whose narrow bar is limited; a selection found anywhere in
  // this text counts, so "2", "3" and "E" fall under it too.
  static constexpr std::string_view kRestritos = "E80;E82;E85;E30;E32;E35;UA0;UA2;UA5;UE0;UE2;UE5;2G";
  // An empty selection is always checked again, because it never counts as the cached type.
  if (aTipoBarras.empty() || aTipoBarras != tipoVerificado_) {
    // The selection is written as it is, so it may hold nothing but a name.
    if (!NomeDeTipoBarras(aTipoBarras)) throw EPexETQ("Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\"");
    finaMinima_ = 1;
    finaMaxima_ = 10;
    // "2G" is tested before the list; it also sits in kRestritos but gets 3 to 4.
    if (aTipoBarras == "2G") {
      finaMinima_ = 3;
      finaMaxima_ = 4;
    } else if (kRestritos.find(aTipoBarras) != std::string_view::npos) {
      finaMinima_ = 2;
      finaMaxima_ = 4;
    }
    tipoVerificado_ = aTipoBarras;
  }
  const int minimo = finaMinima_;
  const int maximo = finaMaxima_;
  if (aBarraFina < minimo || aBarraFina > maximo) {
    // The type is printed with %.*s because a string_view has no terminating null; snprintf cuts
    // the message to 160 bytes.
    char msg[160];
    std::snprintf(msg, sizeof msg, "Barra Fina para o Cod.Barras %.*s deve ser de %d a %d",
                  static_cast<int>(aTipoBarras.size()), aTipoBarras.data(), minimo, maximo);
    throw EPexETQ(msg);
  }
}

void TPexETQEpl2::ConverterLarguraBarras(int aBarraLarga, int aBarraFina, TBlocoComandos& aCmd) {
  // These are absolute limits, checked in addition to the type's limits; the pair is written as
  // "narrow,wide", e.g. "2,5".
  if (aBarraFina < 1 || aBarraFina > 10) throw EPexETQ("Barra Fina deve ser de 1 a 10");
  if (aBarraLarga < 2 || aBarraLarga > 30) throw EPexETQ("Barra Larga deve ser de 2 a 30");
  if (aBarraFina > aBarraLarga) throw EPexETQ("Barra Fina deve ser inferior ou Igual a Barra Larga");
  AnexarNumero(aCmd, aBarraFina);
  aCmd += ',';
  AnexarNumero(aCmd, aBarraLarga);
}

void TPexETQEpl2::FormatarTexto(std::string_view aTexto, TBlocoComandos& aCmd, bool aMaiusculas) {
  // The start is recorded so that upper-casing touches only what this call appended.
  const std::size_t inicio = aCmd.Tamanho();
  // A text already quoted by the caller goes as it is.
  const bool citado = !aTexto.empty() && aTexto[0] == '"';
  // A line break ends an EPL2 command and has no escape: inside data it
  // becomes a blank, so a text can never carry commands of its own.
  const auto quebra = [](char c) { return c == '\r' || c == '\n'; };
  const auto aEscapar = [citado](char c) { return !citado && (c == '\\' || c == '"'); };
  if (!citado) aCmd += '"';
  // Checked once, then copied as it is; anything to escape, to blank or to
  // pass through the code page has the data written byte by byte.
  using namespace palavras;
  // When no byte is outside ASCII or a line break, and for unquoted text none is a backslash or
  // quote, the bytes are appended untouched.
  const bool simples =
      citado ? !Algum(aTexto, [](std::uint64_t w) { return ForaDoAscii(w) | Igual(w, '\r') | Igual(w, '\n'); })
             : !Algum(aTexto, [](std::uint64_t w) {
                 return ForaDoAscii(w) | Igual(w, '\r') | Igual(w, '\n') | Igual(w, '\\') | Igual(w, '"');
               });
  if (simples) {
    aCmd += aTexto;
  } else {
    // Each converted byte is written in turn: in unquoted text, a"b becomes "a\"b"; a CR or LF
    // becomes a blank in both cases.
    for (const char c : ParaAnsi(aTexto)) {
      if (aEscapar(c)) aCmd += '\\';
      aCmd += quebra(c) ? ' ' : c;
    }
  }
  if (!citado) aCmd += '"';
  // Upper-casing covers the whole appended range, quotes and escapes included; only a to z change,
  // so those stay as they are.
  if (aMaiusculas)
    for (std::size_t i = inicio; i < aCmd.Tamanho(); ++i)
      if (aCmd[i] >= 'a' && aCmd[i] <= 'z') aCmd[i] = static_cast<char>(aCmd[i] - 'a' + 'A');
}

std::string TPexETQEpl2::AjustarNomeArquivoImagem(std::string_view aNomeImagem) {
  // The cleaned name is wrapped in double quotes, the form that GG, GK and GM take here.
  return '"' + SoLetrasEDigitos(aNomeImagem, 16) + '"';
}

// aSubFonte has no EPL2 meaning; the text length is the printer's business.
void TPexETQEpl2::AnexarImprimirTexto(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aFonte,
                                      int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                                      std::string_view aTexto, int /*aSubFonte*/, bool aImprimirReverso) {
  TBlocoComandos& cmd = aBloco;
  // The record layout is A x,y,rotation,font,hmult,vmult,N or R,"data".
  cmd += 'A';
  ConverterCoordenadas(aVertical, aHorizontal, cmd);
  cmd += ',';
  cmd += ConverterOrientacao(aOrientacao);
  cmd += ',';
  bool maiusculas = false;
  cmd += ConverterFonte(aFonte, maiusculas);
  cmd += ',';
  ConverterMultiplicador(aMultHorizontal, cmd);
  cmd += ',';
  ConverterMultiplicador(aMultVertical, cmd);
  cmd += ',';
  cmd += ConverterReverso(aImprimirReverso);
  cmd += ',';
  FormatarTexto(aTexto, cmd, maiusculas);
}

// These strings return as aTipoBarras and go through VerificarTipoBarras; "E30" and "UA0" fall
// under the 2-to-4 narrow bar limit.
std::string TPexETQEpl2::ConverterTipoBarras(TPexTipoCodBarra TipoBarras) {
  switch (TipoBarras) {
    case TPexTipoCodBarra::barEAN13: return "E30";
    case TPexTipoCodBarra::barEAN8: return "E80";
    case TPexTipoCodBarra::barINTERLEAVED: return "2";
    case TPexTipoCodBarra::barCODE128: return "1";
    case TPexTipoCodBarra::barCODE39: return "3";
    case TPexTipoCodBarra::barCODE93: return "9";
    case TPexTipoCodBarra::barUPCA: return "UA0";
    case TPexTipoCodBarra::barCODABAR: return "K";
    case TPexTipoCodBarra::barMSI: return "L";
    default: return {};  // barSTANDARD and barCODE11: no EPL2 selection
  }
}

void TPexETQEpl2::AnexarImprimirBarras(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao,
                                       std::string_view aTipoBarras, int aBarraLarga, int aBarraFina, int aVertical,
                                       int aHorizontal, std::string_view aTexto, int aAlturaBarras,
                                       TPexETQBarraExibeCodigo aExibeCodigo) {
  // The type and narrow bar are checked before the first byte of the record.
  VerificarTipoBarras(aTipoBarras, aBarraFina);
  TBlocoComandos& cmd = aBloco;
  cmd += 'B';
  ConverterCoordenadas(aVertical, aHorizontal, cmd);
  cmd += ',';
  cmd += ConverterOrientacao(aOrientacao);
  cmd += ',';
  // The selection is written exactly as given; VerificarTipoBarras is what restricts it to a name.
  cmd += aTipoBarras;
  cmd += ',';
  ConverterLarguraBarras(aBarraLarga, aBarraFina, cmd);
  cmd += ',';
  AnexarNumero(cmd, ConverterUnidadeAlturaBarras(aAlturaBarras));
  cmd += ',';
  cmd += ConverterExibeCodigo(aExibeCodigo);
  cmd += ',';
  // Barcode data is never upper-cased, whatever the font.
  FormatarTexto(aTexto, cmd);
}

void TPexETQEpl2::AnexarImprimirLinha(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura,
                                      int aAltura) {
  TBlocoComandos& cmd = aBloco;
  // The record layout is LO x,y,width,height, all in dots.
  cmd += "LO";
  ConverterCoordenadas(aVertical, aHorizontal, cmd);
  cmd += ',';
  AnexarNumero(cmd, ConverterUnidade(TPexETQUnidade::etqDots, aLargura));
  cmd += ',';
  AnexarNumero(cmd, ConverterUnidade(TPexETQUnidade::etqDots, aAltura));
}

// The far corner is summed in the caller's unit, then converted.
void TPexETQEpl2::AnexarImprimirCaixa(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura, int aAltura,
                                      int aEspVertical, int aEspHorizontal) {
  TBlocoComandos& cmd = aBloco;
  // The record layout is X x1,y1,thickness,x2,y2.
  cmd += 'X';
  ConverterCoordenadas(aVertical, aHorizontal, cmd);
  cmd += ',';
  AnexarNumero(cmd, CalcularEspessuraLinha(aEspVertical, aEspHorizontal));
  cmd += ',';
  // Vertical 10, height 50, horizontal 20 and width 100 give the far corner (120,60), converted
  // afterwards and written horizontal first.
  ConverterCoordenadas(SomaSaturada(aVertical, aAltura), SomaSaturada(aHorizontal, aLargura), cmd);
}

// EPL2 prints stored graphics at their own size: aMultImagem is not used.
void TPexETQEpl2::AnexarImprimirImagem(TBlocoComandos& aBloco, int /*aMultImagem*/, int aVertical, int aHorizontal,
                                       std::string_view aNomeImagem) {
  TBlocoComandos& cmd = aBloco;
  // The record layout is GG x,y,"name".
  cmd += "GG";
  ConverterCoordenadas(aVertical, aHorizontal, cmd);
  cmd += ',';
  cmd += AjustarNomeArquivoImagem(aNomeImagem);
}

// Sent to the printer at once by the driver; aFlipped has no EPL2 meaning.
AnsiString TPexETQEpl2::ComandoCarregarImagem(std::istream& aStream, std::string_view aNomeImagem, bool /*aFlipped*/,
                                              const std::string& aTipo) {
  // A non-PCX type or a failed IsPCX check throws before the stream is read.
  if (NormalizarTipoImagem(aTipo, "PCX") != "PCX" || !IsPCX(aStream, true))
    throw EPexETQ("Imagem não é PCX Monocromática");
  const AnsiString bytes = LerStream(aStream);
  const std::string nome = AjustarNomeArquivoImagem(aNomeImagem);
  AnsiString cmd;
  // Room for the three name copies, the fixed letters and the digits of the size.
  cmd.reserve(32 + 3 * nome.size() + bytes.size());
  // The printer wants the delete command twice before it takes the new graphic.
  cmd += "GK" + nome + '\n';
  cmd += "GK" + nome + '\n';
  cmd += "GM" + nome;  // the size follows the closing quote of the name
  // The count is the whole stream's byte size, which is then followed by those bytes unchanged.
  AnexarNumero(cmd, static_cast<long long>(bytes.size()));
  cmd += '\n';
  cmd += bytes;
  return cmd;
}

}  // namespace etq
