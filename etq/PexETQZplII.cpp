/*
 * Writes ZPL II commands for the label driver. Each Anexar... operation appends a field origin
 * (^FO) to the caller's block, then a command that places text, a bar code, a line, a box or a
 * stored image, and the field's ^FS. The Comando... operations return single commands as strings:
 * ^XA opens a label, ^XZ prints it, ^PQ sets copies and ~SD sets darkness. An image upload either
 * turns a monochrome BMP into a hex ~DG download stored as .GRF, or sends a PCX as binary with
 * ~DY. Each PCX name is recorded in FImagensPCX, so a later print by bare name picks the .PCX
 * extension. Positions and sizes go to dots through ConverterUnidade, because ZPL II has no unit
 * command.
 */
#include "PexETQZplII.h"

#include <algorithm>

#include "PexImage.h"

namespace etq {

namespace {

// Upper-case hex digits, indexed by nibble, for the \HH escapes in field data and for the bytes of
// a GRF download.
constexpr char kHex[] = "0123456789ABCDEF";

// Any value not listed, orNormal included, gives 'N'.
char ConverterOrientacao(TPexETQOrientacao aOrientacao) {
  switch (aOrientacao) {
    case TPexETQOrientacao::or270: return 'B';
    case TPexETQOrientacao::or180: return 'I';
    case TPexETQOrientacao::or90: return 'R';
    default: return 'N';
  }
}

// becPadrao and becNAO both give 'N': only becSIM prints the interpretation line.
char ConverterExibeCodigo(TPexETQBarraExibeCodigo aExibeCodigo) {
  return aExibeCodigo == TPexETQBarraExibeCodigo::becSIM ? 'Y' : 'N';
}

// Values above 10 are refused; zero or negative values become 1, so -3 gives 1 and 4 stays 4.
int ConverterMultiplicadorImagem(int aMultImagem) {
  if (aMultImagem > 10) throw EPexETQ("Multiplicador Imagem deve ser de 1 a 10");
  return std::max(aMultImagem, 1);
}

// Only upper-case letters count, so a font such as "a" is refused.
bool LetraOuDigito(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Bytes that field data may carry as they are; the others go as \HH under ^FH.
constexpr bool CaractereLivre(unsigned char b) { return b >= 32 && b <= 127 && b != '\\' && b != '^' && b != '~'; }

// Folder and extension of an image name, with either kind of separator.
std::size_t InicioNomeArquivo(std::string_view aNome) {
  // "img/logo.pcx" has its last separator at index 3, so the name starts at 4; a name without a
  // separator starts at 0.
  const auto barra = aNome.find_last_of("/\\");
  return barra == std::string::npos ? 0 : barra + 1;
}

}  // namespace

TPexETQZplII::TPexETQZplII(TPexETQ* AOwner) : TPexETQClass(AOwner) {
  fpAberturaFechamentoDasConfiguracoes = true;
  fpModeloStr = "ZPLII";
  fpLimiteCopias = 999;
  fpQuebraDeLinha = "\r\n";
}

AnsiString TPexETQZplII::ComandoAbertura() { return "^XA"; }

AnsiString TPexETQZplII::ComandoBackFeed() {
  switch (fpBackFeed) {
    case TPexETQBackFeed::bfOn: return "~JSA";
    case TPexETQBackFeed::bfOff: return "~JSO";
    default: return {};
  }
}

// ZPL II has no unit or resolution command: it always works in dots.
AnsiString TPexETQZplII::ComandoUnidade() { return {}; }
AnsiString TPexETQZplII::ComandoResolucao() { return {}; }

AnsiString TPexETQZplII::ComandoTemperatura() {
  // The range is checked first so each digit stays 0 to 9; the value always takes two digits: 7
  // gives "~SD07", 30 gives "~SD30".
  if (temperatura_ < 0 || temperatura_ > 30) throw EPexETQ("Temperatura deve ser de 0 a 30");
  AnsiString cmd = "~SD";
  cmd += static_cast<char>('0' + temperatura_ / 10);
  cmd += static_cast<char>('0' + temperatura_ % 10);
  return cmd;
}

// Only ogBottom inverts the label; every other value, ogNone included, writes ^PON.
AnsiString TPexETQZplII::ComandoOrigemCoordenadas() { return fpOrigem == TPexETQOrigem::ogBottom ? "^POI" : "^PON"; }

AnsiString TPexETQZplII::ComandoVelocidade() {
  // Above 12 throws. Zero or less writes nothing, leaving the printer's speed as it is. 1 is
  // raised to 2, giving "^PR2".
  if (velocidade_ > 12) throw EPexETQ("Velocidade deve ser de 2 a 12 ");
  if (velocidade_ <= 0) return {};
  AnsiString cmd = "^PR";
  AnexarNumero(cmd, std::max(velocidade_, 2));
  return cmd;
}

AnsiString TPexETQZplII::ComandoLimparMemoria() { return "^MCY"; }

AnsiString TPexETQZplII::ComandoCopias(int NumCopias) {
  // The base class is called before the command is built; the count is then written as given, so 5
  // gives "^PQ5".
  TPexETQClass::ComandoCopias(NumCopias);
  AnsiString cmd = "^PQ";
  AnexarNumero(cmd, NumCopias);
  return cmd;
}

AnsiString TPexETQZplII::ComandoImprimir() { return "^XZ"; }

// The printer knows the label length: the amount is not written.
AnsiString TPexETQZplII::ComandoAvancarEtiqueta(int aAvancoEtq) { return aAvancoEtq > 0 ? "^PH" : ""; }

void TPexETQZplII::ComandoCoordenadas(int aVertical, int aHorizontal, TBlocoComandos& aCmd) {
  // The range is checked in the caller's unit, before conversion. ^FO takes x before y, so the
  // horizontal value is written first.
  if (aVertical < 0 || aVertical > 32000) throw EPexETQ("Vertical deve estar entre 0 e 32000");
  if (aHorizontal < 0 || aHorizontal > 32000) throw EPexETQ("Horizontal deve estar entre 0 e 32000");
  aCmd += "^FO";
  AnexarNumero(aCmd, ConverterUnidade(TPexETQUnidade::etqDots, aHorizontal));
  aCmd += ',';
  AnexarNumero(aCmd, ConverterUnidade(TPexETQUnidade::etqDots, aVertical));
}

void TPexETQZplII::ComandoFonte(std::string_view aFonte, int aMultVertical, int aMultHorizontal,
                                TPexETQOrientacao aOrientacao, TBlocoComandos& aCmd) {
  // Only the upper bound is checked: values below 1 are raised to 1 when written. Only the first
  // character of the font is used, and an empty name means 'A'.
  if (aMultVertical > 32000) throw EPexETQ("Multiplicador Vertical deve estar entre 10 e 32000");
  if (aMultHorizontal > 32000) throw EPexETQ("Multiplicador Horizontal deve estar entre 10 e 32000");
  const char fonte = aFonte.empty() ? 'A' : aFonte[0];
  if (!LetraOuDigito(fonte)) throw EPexETQ("Fonte deve \"0\" a \"9\" e \"A\" a \"Z\"");
  aCmd += "^A";
  aCmd += fonte;
  aCmd += ConverterOrientacao(aOrientacao);
  aCmd += ',';
  AnexarNumero(aCmd, std::max(aMultVertical, 1));
  aCmd += ',';
  AnexarNumero(aCmd, std::max(aMultHorizontal, 1));
}

void TPexETQZplII::ComandoReverso(bool aImprimirReverso, TBlocoComandos& aCmd) {
  // ^FR must come before ^FD, which ComandoCampo writes next.
  if (aImprimirReverso) aCmd += "^FR";
}

// The data is checked once and, as it usually needs no escaping, copied as it
// is.
void TPexETQZplII::ComandoCampo(std::string_view aTexto, TBlocoComandos& aCmd) {
  // Characters are counted only when the text has more than 255 bytes.
  if (aTexto.size() > 255 && ContarCaracteres(aTexto) > 255)
    throw EPexETQ("Tamanho máximo para o texto 255 caracteres");
  using namespace palavras;
  // The text is tested in 64-bit words for any control byte, any byte outside ASCII, and the three
  // characters ZPL treats as special.
  const bool escapar = Algum(aTexto, [](std::uint64_t w) {
    return Menor(w, 32) | ForaDoAscii(w) | Igual(w, '\\') | Igual(w, '^') | Igual(w, '~');
  });
  if (!escapar) {  // the usual case: the data goes as it is, without ^FH
    aCmd += "^FD";
    aCmd += aTexto;
    aCmd += "^FS";
    return;
  }
  // Anything escaped, or any character that is not plain ASCII, leaves the
  // data different from the caller's text, so ^FH is always due here.
  const AnsiString ansi = ParaAnsi(aTexto);
  aCmd += "^FH\\^FD";
  for (const char c : ansi) {
    const auto b = static_cast<unsigned char>(c);
    if (CaractereLivre(b)) {
      aCmd += c;
    } else {
      aCmd += '\\';
      aCmd += kHex[b >> 4];
      aCmd += kHex[b & 0x0F];
    }
  }
  aCmd += "^FS";
}

void TPexETQZplII::ComandoBarras(std::string_view aTipo, TPexETQOrientacao aOrientacao, int aAlturaBarras,
                                 TPexETQBarraExibeCodigo aExibeCodigo, TBlocoComandos& aCmd) {
  // The bar code command is ^B plus the type letter and the rotation, then the height in dots and
  // the interpretation-line flag.
  if (!NomeDeTipoBarras(aTipo)) throw EPexETQ("Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\"");
  aCmd += "^B";
  aCmd += aTipo;
  aCmd += ConverterOrientacao(aOrientacao);
  aCmd += ',';
  AnexarNumero(aCmd, ConverterUnidade(TPexETQUnidade::etqDots, aAlturaBarras));
  aCmd += ',';
  aCmd += ConverterExibeCodigo(aExibeCodigo);
  aCmd += ",N";
}

// ^GB takes width, height and thickness, with the thickness at least 1 dot, then colour B and
// rounding 0.
void TPexETQZplII::ComandoLinhaCaixa(int aAltura, int aLargura, int Espessura, TBlocoComandos& aCmd) {
  aCmd += "^GB";
  AnexarNumero(aCmd, ConverterUnidade(TPexETQUnidade::etqDots, aLargura));
  aCmd += ',';
  AnexarNumero(aCmd, ConverterUnidade(TPexETQUnidade::etqDots, aAltura));
  aCmd += ',';
  AnexarNumero(aCmd, std::max(ConverterUnidade(TPexETQUnidade::etqDots, Espessura), 1));
  aCmd += ",B,0^FS";
}

// The upload and the print both pass the name through this function, so both use the same stored
// name.
std::string TPexETQZplII::AjustarNomeArquivoImagem(std::string_view aNomeImagem) {
  return SoLetrasEDigitos(aNomeImagem, 8);
}

void TPexETQZplII::AnexarImprimirTexto(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aFonte,
                                       int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                                       std::string_view aTexto, int /*aSubFonte*/, bool aImprimirReverso) {
  ComandoCoordenadas(aVertical, aHorizontal, aBloco);
  ComandoFonte(aFonte, aMultVertical, aMultHorizontal, aOrientacao, aBloco);
  ComandoReverso(aImprimirReverso, aBloco);
  ComandoCampo(aTexto, aBloco);
}

// A value outside the enum gives an empty string.
std::string TPexETQZplII::ConverterTipoBarras(TPexTipoCodBarra TipoBarras) {
  switch (TipoBarras) {
    case TPexTipoCodBarra::barEAN13: return "E";
    case TPexTipoCodBarra::barEAN8: return "8";
    case TPexTipoCodBarra::barSTANDARD: return "J";
    case TPexTipoCodBarra::barINTERLEAVED: return "2";
    case TPexTipoCodBarra::barCODE128: return "C";
    case TPexTipoCodBarra::barCODE39: return "3";
    case TPexTipoCodBarra::barCODE93: return "A";
    case TPexTipoCodBarra::barUPCA: return "U";
    case TPexTipoCodBarra::barCODABAR: return "K";
    case TPexTipoCodBarra::barMSI: return "M";
    case TPexTipoCodBarra::barCODE11: return "1";
  }
  return {};
}

// The bar widths have no place in ZPL II's bar code commands.
void TPexETQZplII::AnexarImprimirBarras(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao,
                                        std::string_view aTipoBarras, int /*aBarraLarga*/, int /*aBarraFina*/,
                                        int aVertical, int aHorizontal, std::string_view aTexto, int aAlturaBarras,
                                        TPexETQBarraExibeCodigo aExibeCodigo) {
  ComandoCoordenadas(aVertical, aHorizontal, aBloco);
  ComandoBarras(aTipoBarras, aOrientacao, aAlturaBarras, aExibeCodigo, aBloco);
  ComandoCampo(aTexto, aBloco);
}

void TPexETQZplII::AnexarImprimirLinha(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura,
                                       int aAltura) {
  ComandoCoordenadas(aVertical, aHorizontal, aBloco);
  // A line is drawn as a box whose thickness is its smaller side, so a 100 by 3 line is filled
  // solid.
  ComandoLinhaCaixa(aAltura, aLargura, std::min(aLargura, aAltura), aBloco);
}

void TPexETQZplII::AnexarImprimirCaixa(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura,
                                       int aAltura, int aEspVertical, int aEspHorizontal) {
  ComandoCoordenadas(aVertical, aHorizontal, aBloco);
  // The border takes the larger of the two thicknesses.
  ComandoLinhaCaixa(aAltura, aLargura, std::max(aEspVertical, aEspHorizontal), aBloco);
  aBloco += "^FS";
}

void TPexETQZplII::AnexarImprimirImagem(TBlocoComandos& aBloco, int aMultImagem, int aVertical, int aHorizontal,
                                        std::string_view aNomeImagem) {
  TBlocoComandos& cmd = aBloco;
  ComandoCoordenadas(aVertical, aHorizontal, cmd);
  const int mult = ConverterMultiplicadorImagem(aMultImagem);

  // A dot counts as an extension only after the last separator, so in "v1.0/logo" the name has
  // none. For "img/logo.pcx" the name "logo.pcx" is adjusted and the type comes from ".pcx".
  const std::size_t inicioNome = InicioNomeArquivo(aNomeImagem);
  const std::size_t ponto = aNomeImagem.rfind('.');
  const bool temExtensao = ponto != std::string::npos && ponto >= inicioNome;
  std::string nome = AjustarNomeArquivoImagem(temExtensao ? aNomeImagem.substr(inicioNome) : aNomeImagem);
  std::string tipo = temExtensao ? NormalizarTipoImagem(std::string_view(aNomeImagem).substr(ponto), "") : "";
  // A name recalled without extension is a PCX when this writer uploaded it so.
  if (tipo.empty() && !nome.empty() && FoiEnviadaComoPCX(nome)) tipo = "PCX";
  // Every other type, BMP or unknown included, prints as GRF, because BMP uploads are stored under
  // .GRF.
  if (tipo != "PCX") tipo = "GRF";

  cmd += "^XGE:";
  cmd += nome;
  cmd += '.';
  cmd += tipo;
  cmd += ',';
  AnexarNumero(cmd, mult);
  cmd += ',';
  AnexarNumero(cmd, mult);
  cmd += "^FS";
}

bool TPexETQZplII::FoiEnviadaComoPCX(const std::string& aNome) const {
  // Commas on both sides keep "LOGO" from matching inside "LOGO2": ",A,LOGO2," does not contain
  // ",LOGO,".
  return (',' + FImagensPCX).find(',' + aNome + ',') != std::string::npos;
}

AnsiString TPexETQZplII::ComandoBMP2GRF(std::istream& aStream, std::string_view aNomeImagem, bool Inverter) {
  int largura = 0;
  int altura = 0;
  AnsiString raster;
  BMPMonoToRasterStr(aStream, Inverter, largura, altura, raster);
  AnsiString cmd = "~DGE:";
  cmd.reserve(32 + aNomeImagem.size() + 2 * raster.size());
  cmd += aNomeImagem;
  cmd += ',';
  AnexarNumero(cmd, static_cast<long long>(raster.size()));
  cmd += ',';
  // ~DG takes bytes per row, rounded up, so a width of 100 dots gives 13. Each raster byte is then
  // written as two hex digits.
  AnexarNumero(cmd, (largura + 7) / 8);
  cmd += ',';
  for (const char c : raster) {
    const auto b = static_cast<unsigned char>(c);
    cmd += kHex[b >> 4];
    cmd += kHex[b & 0x0F];
  }
  return cmd;
}

// Sent to the printer at once by the driver; aFlipped has no ZPL II meaning.
AnsiString TPexETQZplII::ComandoCarregarImagem(std::istream& aStream, std::string_view aNomeImagem, bool /*aFlipped*/,
                                               const std::string& aTipo) {
  const std::string tipo = NormalizarTipoImagem(aTipo, "BMP");
  if (tipo == "PCX") {
    if (!IsPCX(aStream, true)) throw EPexETQ("Imagem não é PCX Monocromática");
  } else if (tipo != "BMP") {
    throw EPexETQ("Formato de Imagem deve ser: BMP ou PCX e Monocromática");
  }
  const std::string nomeAjustado = AjustarNomeArquivoImagem(aNomeImagem);
  // The type checks may have read the stream to its end: clear() resets its flags so seekg(0) can
  // rewind it.
  aStream.clear();
  aStream.seekg(0);

  // ^IDE deletes any stored object of the same name before the new one is downloaded after it.
  AnsiString cmd = "^IDE:";
  if (tipo == "BMP") {
    const std::string nome = nomeAjustado + ".GRF";
    const AnsiString upload = ComandoBMP2GRF(aStream, nome, true);
    cmd += nome;
    cmd += "^FS";
    cmd += upload;
    return cmd;
  }
  const std::string nome = nomeAjustado + ".PCX";
  const AnsiString bytes = LerStream(aStream);
  cmd.reserve(40 + 2 * nome.size() + bytes.size());
  cmd += nome;
  cmd += "^FS~DYE:";
  cmd += nome;
  cmd += ",B,X,";
  AnexarNumero(cmd, static_cast<long long>(bytes.size()));
  cmd += ",0,";
  cmd += bytes;
  // The name is recorded only once the command has been built, as a list that ends in a comma.
  FImagensPCX += nomeAjustado;
  FImagensPCX += ',';
  return cmd;
}

}  // namespace etq
