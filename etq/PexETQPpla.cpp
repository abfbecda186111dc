/*
 * Builds PPLA commands. Setup commands return strings, some led by STX; drawing calls append
 * fixed-width records whose numbers are zero-filled by AnexarZeros. ConverterUnidade scales
 * lengths by 10 for millimetres and by 100 for inches, and ComandoUnidade tells the printer which
 * one applies. Coordinates take four digits and sizes three, each checked first. imprimirReverso_
 * remembers the reverse attribute last sent, so text records change it only when it differs.
 * ComandoCarregarImagem writes a header line ended by '\r', followed by the image bytes.
 */
#include "PexETQPpla.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "PexImage.h"

namespace etq {

namespace {

// This is the ASCII start-of-text control byte that leads system-level commands.
constexpr char STX = '\x02';

// Decimal digits left-filled with '0' to the field width; values are
// validated before they get here, so they are never negative. The digits
// go straight to their place, last first: read back from a scratch buffer
// just written byte by byte, they would wait for those writes to land.
template <typename Saida>
void AnexarZeros(Saida& aCmd, long long aValor, int aLargura) {
  // The loop counts the value's digits, then widens to the field: 7 with width 3 writes "007",
  // while 12345 with width 3 writes all five digits.
  std::size_t tamanho = 1;
  for (long long resto = aValor / 10; resto > 0; resto /= 10) ++tamanho;
  tamanho = std::max(tamanho, static_cast<std::size_t>(aLargura));
  char* destino;
  // A TBlocoComandos hands out room through Livre and keeps it with Avancar; a string is resized
  // and filled in place.
  if constexpr (std::is_same_v<Saida, TBlocoComandos>) {
    destino = aCmd.Livre(tamanho);
  } else {
    aCmd.resize(aCmd.size() + tamanho);
    destino = aCmd.data() + aCmd.size() - tamanho;
  }
  for (std::size_t i = tamanho; i-- > 0;) {
    destino[i] = static_cast<char>('0' + aValor % 10);
    aValor /= 10;
  }
  if constexpr (std::is_same_v<Saida, TBlocoComandos>) aCmd.Avancar(tamanho);
}

void ValidarFaixa(long long aValor, long long aMinimo, long long aMaximo, const char* aMensagem) {
  if (aValor < aMinimo || aValor > aMaximo) throw EPexETQ(aMensagem);
}

char ConverterOrientacao(TPexETQOrientacao aOrientacao) {
  // The orientation's numeric value plus one, written as a digit: value 0 gives '1' and value 3
  // gives '4'.
  return static_cast<char>('1' + static_cast<int>(aOrientacao));
}

char ConverterMultiplicador(int aMultiplicador) {
  ValidarFaixa(aMultiplicador, 0, 24, "Informe um valor entre 0 e 24");
  // Values 0 to 9 become digits and 10 to 24 become letters: 55 + 10 is 'A', and 24 gives 'O'.
  return static_cast<char>(aMultiplicador < 10 ? '0' + aMultiplicador : 55 + aMultiplicador);
}

char ConverterVelocidade(int aVelocidade) {
  // A speed of 3 and any unlisted value both map to 'C'.
  switch (aVelocidade) {
    case 1: return 'A';
    case 2: return 'B';
    case 4: return 'D';
    default: return 'C';
  }
}

// The first aMaximo characters (not bytes) of a UTF-8 text.
std::string_view PrimeirosCaracteres(std::string_view aTexto, std::size_t aMaximo) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < aTexto.size(); ++i) {
    // Only lead bytes are counted. With "ação" and a maximum of 2, the third lead byte 'ã' is
    // reached at n == 2, so "aç" is returned.
    if ((static_cast<unsigned char>(aTexto[i]) & 0xC0) != 0x80 && n++ == aMaximo) return aTexto.substr(0, i);
  }
  return aTexto;
}

char MaiusculaAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char MinusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Lengths default to millimetres, copies are limited to 9999, and the line end is a lone CR.
TPexETQPpla::TPexETQPpla(TPexETQ* AOwner) : TPexETQClass(AOwner) {
  fpAberturaFechamentoDasConfiguracoes = true;
  unidade_ = TPexETQUnidade::etqMilimetros;
  fpModeloStr = "PPLA";
  fpLimiteCopias = 9999;
  fpQuebraDeLinha = "\r";
}

long long TPexETQPpla::ConverterUnidade(int AValue) {
  switch (unidade_) {
    // For example, 5 mm becomes 50.
    case TPexETQUnidade::etqMilimetros: return AValue * 10LL;
    case TPexETQUnidade::etqPolegadas: return AValue * 100LL;
    // Dots are first converted to millimetres by the base class, then scaled like millimetres.
    case TPexETQUnidade::etqDots: return TPexETQClass::ConverterUnidade(TPexETQUnidade::etqMilimetros, AValue) * 10LL;
    case TPexETQUnidade::etqDecimoDeMilimetros: break;
  }
  return AValue;
}

AnsiString TPexETQPpla::ComandoAbertura() { return {STX, 'L'}; }

AnsiString TPexETQPpla::ComandoUnidade() { return {STX, unidade_ == TPexETQUnidade::etqPolegadas ? 'n' : 'm'}; }

AnsiString TPexETQPpla::ComandoTemperatura() {
  ValidarFaixa(temperatura_, 0, 20, "Temperatura deve ser de 0 a 20");
  // A temperature of 0 sends nothing; 8 gives "H08".
  if (temperatura_ == 0) return {};
  AnsiString cmd = "H";
  AnexarZeros(cmd, temperatura_, 2);
  return cmd;
}

AnsiString TPexETQPpla::ComandoResolucao() { return "D11"; }

AnsiString TPexETQPpla::ComandoVelocidade() {
  // A speed of 0 or less sends nothing; 3 gives "PC".
  if (velocidade_ <= 0) return {};
  if (velocidade_ > 4) throw EPexETQ("Velocidade deve ser de 1 a 4 ");
  return {'P', ConverterVelocidade(velocidade_)};
}

AnsiString TPexETQPpla::ComandoLimparMemoria() { return {STX, 'Q'}; }

AnsiString TPexETQPpla::ComandoCopias(int NumCopias) {
  TPexETQClass::ComandoCopias(NumCopias);
  AnsiString cmd = "Q";
  // For example, 5 copies give "Q0005".
  AnexarZeros(cmd, NumCopias, 4);
  return cmd;
}

AnsiString TPexETQPpla::ComandoImprimir() { return "E"; }

AnsiString TPexETQPpla::ComandoAvancarEtiqueta(int aAvancoEtq) {
  // For example, 15 gives STX "f015"; zero or a negative value sends nothing.
  if (aAvancoEtq <= 0) return {};
  AnsiString cmd = {STX, 'f'};
  AnexarZeros(cmd, aAvancoEtq, 3);
  return cmd;
}

void TPexETQPpla::AnexarFinalizarEtiqueta(TBlocoComandos& aBloco, int NumCopias, int aAvancoEtq) {
  ValidarFaixa(aAvancoEtq, 0, 779, "Avanço de Etiquetas deve ser de 0 a 779");
  // The value passed on lies in 220 to 999, which fits three digits; 0 becomes 220.
  TPexETQClass::AnexarFinalizarEtiqueta(aBloco, NumCopias, aAvancoEtq + 220);
}

void TPexETQPpla::AnexarImprimirTexto(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aFonte,
                                      int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                                      std::string_view aTexto, int aSubFonte, bool aImprimirReverso) {
  // Characters are counted only past 255 bytes, because a text of 255 bytes or fewer cannot hold
  // more than 255 characters.
  if (aTexto.size() > 255 && ContarCaracteres(aTexto) > 255)
    throw EPexETQ("Tamanho máximo para o texto 255 caracteres");
  const char fonte = aFonte.empty() ? '0' : aFonte[0];
  if (fonte < '0' || fonte > '9') throw EPexETQ("Fonte deve ser de 0 a 9");

  TBlocoComandos& cmd = aBloco;
  // The attribute command goes on its own line, with the block's line end, and only when it
  // changes.
  if (aImprimirReverso != imprimirReverso_) {
    cmd += aImprimirReverso ? "A5" : "A1";
    cmd += aBloco.Quebra();
  }
  cmd += ConverterOrientacao(aOrientacao);
  cmd += fonte;
  cmd += ConverterMultiplicador(aMultHorizontal);
  cmd += ConverterMultiplicador(aMultVertical);
  ValidarFaixa(aSubFonte, 0, 999, "Subfonte deve ser de 0 a 999");
  // Only font 9 carries a subfont number; the other fonts always write "000".
  if (fonte == '9')
    AnexarZeros(cmd, aSubFonte, 3);
  else
    cmd += "000";
  AnexarCoordenadas(cmd, aVertical, aHorizontal);
  AnexarAnsiSemControles(cmd, aTexto);
  // Kept only once the record is whole: a refused text sends no attribute
  // change, so the printer's attribute is still the old one.
  imprimirReverso_ = aImprimirReverso;
}

std::string TPexETQPpla::ConverterTipoBarras(TPexTipoCodBarra TipoBarras) {
  switch (TipoBarras) {
    case TPexTipoCodBarra::barEAN13: return "F";
    case TPexTipoCodBarra::barEAN8: return "G";
    case TPexTipoCodBarra::barINTERLEAVED: return "D";
    case TPexTipoCodBarra::barCODE128: return "E";
    case TPexTipoCodBarra::barCODE39: return "A";
    case TPexTipoCodBarra::barCODE93: return "O";
    case TPexTipoCodBarra::barUPCA: return "B";
    case TPexTipoCodBarra::barCODABAR: return "I";
    case TPexTipoCodBarra::barMSI: return "K";
    case TPexTipoCodBarra::barSTANDARD:
    case TPexTipoCodBarra::barCODE11: break;
  }
  return {};
}

void TPexETQPpla::AnexarImprimirBarras(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao,
                                       std::string_view aTipoBarras, int aBarraLarga, int aBarraFina, int aVertical,
                                       int aHorizontal, std::string_view aTexto, int aAlturaBarras,
                                       TPexETQBarraExibeCodigo aExibeCodigo) {
  TBlocoComandos& cmd = aBloco;
  cmd += ConverterOrientacao(aOrientacao);

  // An empty type defaults to 'a'; becNAO forces lower case and any other setting upper case, so
  // "f" with becSIM becomes 'F'.
  char tipo = aTipoBarras.empty() ? 'a' : aTipoBarras[0];
  tipo = aExibeCodigo == TPexETQBarraExibeCodigo::becNAO ? MinusculaAscii(tipo) : MaiusculaAscii(tipo);
  if (!((tipo >= 'A' && tipo <= 'T') || (tipo >= 'a' && tipo <= 't')))
    throw EPexETQ("Tipo Cod.Barras deve ser de \"A\" a \"T\"");
  cmd += tipo;

  // The wide bar comes first, then the narrow one, each as a single character from 0 to 24.
  cmd += ConverterMultiplicador(aBarraLarga);
  cmd += ConverterMultiplicador(aBarraFina);
  // The height is checked after conversion: 20 mm becomes 200 and passes, while 100 mm becomes
  // 1000 and throws.
  const long long altura = ConverterUnidade(aAlturaBarras);
  ValidarFaixa(altura, 0, 999, "Altura Barras deve ser de 0 a 999");
  AnexarZeros(cmd, altura, 3);
  AnexarCoordenadas(cmd, aVertical, aHorizontal);
  // Barcode data longer than 255 bytes is cut to 255 characters instead of throwing as text does.
  AnexarAnsiSemControles(cmd, aTexto.size() > 255 ? PrimeirosCaracteres(aTexto, 255) : std::string_view(aTexto));
}

void TPexETQPpla::AnexarImprimirLinha(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura,
                                      int aAltura) {
  RegistroLinhaOuCaixa(aBloco, 'L', aVertical, aHorizontal, aLargura, aAltura);
}

void TPexETQPpla::AnexarImprimirCaixa(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura, int aAltura,
                                      int aEspVertical, int aEspHorizontal) {
  // A box is a line record followed by the horizontal and then the vertical thickness, three
  // digits each.
  RegistroLinhaOuCaixa(aBloco, 'B', aVertical, aHorizontal, aLargura, aAltura);
  ValidarFaixa(aEspHorizontal, 0, 999, "Espessura Horizontal deve ser de 0 a 999");
  ValidarFaixa(aEspVertical, 0, 999, "Espessura Vertical deve ser de 0 a 999");
  AnexarZeros(aBloco, aEspHorizontal, 3);
  AnexarZeros(aBloco, aEspVertical, 3);
}

void TPexETQPpla::AnexarImprimirImagem(TBlocoComandos& aBloco, int aMultImagem, int aVertical, int aHorizontal,
                                       std::string_view aNomeImagem) {
  TBlocoComandos& cmd = aBloco;
  cmd += "1Y";
  // Only the upper bound is checked; values below 2 are written as "01" and 3 as "03".
  if (aMultImagem > 99) throw EPexETQ("Multiplicador Imagem deve ser de 0 a 99");
  AnexarZeros(cmd, aMultImagem < 2 ? 1 : aMultImagem, 2);
  cmd += "000";
  AnexarCoordenadas(cmd, aVertical, aHorizontal);
  cmd += AjustarNomeArquivoImagem(aNomeImagem);
}

AnsiString TPexETQPpla::ComandoCarregarImagem(std::istream& aStream, std::string_view aNomeImagem, bool aFlipped,
                                              const std::string& aTipo) {
  const std::string tipo = NormalizarTipoImagem(aTipo, "BMP");

  char formato;
  if (tipo == "PCX") {
    if (!IsPCX(aStream, true)) throw EPexETQ("Imagem não é PCX Monocromática");
    formato = 'p';
  } else if (tipo == "BMP") {
    if (!IsBMP(aStream, true)) throw EPexETQ("Imagem não é BMP Monocromática");
    formato = 'b';
  } else if (tipo == "IMG") {
    formato = 'i';
  } else if (tipo == "HEX") {
    formato = 'f';
  } else {
    throw EPexETQ("Formato de Imagem deve ser: BMP, PCX, IMG ou HEX, e Monocromática");
  }
  // A flipped image uses the upper-case format letter, e.g. 'b' becomes 'B'.
  if (aFlipped) formato = MaiusculaAscii(formato);

  AnsiString cmd = {STX, 'I', 'A', formato};
  cmd += AjustarNomeArquivoImagem(aNomeImagem);
  cmd += '\r';
  // Only the image: bytes after it would reach the printer as commands.
  const AnsiString arquivo = LerStream(aStream);
  const std::string_view dados = arquivo;
  // PCX and BMP data is cut to the length the image itself gives; IMG and HEX data is sent whole.
  if (tipo == "PCX")
    cmd += dados.substr(0, TamanhoImagemPCX(dados));
  else if (tipo == "BMP")
    cmd += dados.substr(0, TamanhoImagemBMP(dados));
  else
    cmd += dados;
  return cmd;
}

AnsiString TPexETQPpla::AjustarNomeArquivoImagem(std::string_view aNomeImagem) {
  return SoLetrasEDigitos(aNomeImagem, 16);
}

void TPexETQPpla::AnexarCoordenadas(TBlocoComandos& aCmd, int aVertical, int aHorizontal) {
  // Both axes are converted and then checked; unlike EPL2, vertical is written first.
  const long long vertical = ConverterUnidade(aVertical);
  const long long horizontal = ConverterUnidade(aHorizontal);
  ValidarFaixa(vertical, 0, 9999, "Vertical deve ser de 0 a 9999");
  ValidarFaixa(horizontal, 0, 9999, "Horizontal deve ser de 0 a 9999");
  AnexarZeros(aCmd, vertical, 4);
  AnexarZeros(aCmd, horizontal, 4);
}

// Lines and boxes are always written with rotation 1; width, then height.
void TPexETQPpla::RegistroLinhaOuCaixa(TBlocoComandos& aCmd, char aTipo, int aVertical, int aHorizontal, int aLargura,
                                       int aAltura) {
  // The rotation character is followed by the fixed field "X11000" before the coordinates.
  aCmd += ConverterOrientacao(TPexETQOrientacao::orNormal);
  aCmd += "X11000";
  AnexarCoordenadas(aCmd, aVertical, aHorizontal);
  aCmd += aTipo;
  // Width and height are not converted by ConverterUnidade; the caller's raw values must lie
  // between 0 and 999.
  ValidarFaixa(aLargura, 0, 999, "Largura deve ser de 0 a 999");
  ValidarFaixa(aAltura, 0, 999, "Altura deve ser de 0 a 999");
  AnexarZeros(aCmd, aLargura, 3);
  AnexarZeros(aCmd, aAltura, 3);
}

}  // namespace etq
