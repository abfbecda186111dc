#pragma once
// EPL2 command writer; also serves PPLB printers. Positions and sizes go to
// the printer in dots, the parameters of a command separated by commas.

#include <istream>
#include <string>

#include "PexETQClass.h"

namespace etq {

class TPexETQEpl2 final : public TPexETQClass {
 public:
  explicit TPexETQEpl2(TPexETQ* AOwner);

  AnsiString ComandoAbertura() override;
  AnsiString ComandoBackFeed() override;
  AnsiString ComandoTemperatura() override;
  AnsiString ComandoOrigemCoordenadas() override;
  AnsiString ComandoVelocidade() override;
  AnsiString ComandoLimparMemoria() override;
  AnsiString ComandoCopias(int NumCopias) override;
  void AnexarImprimirTexto(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aFonte,
                           int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                           std::string_view aTexto, int aSubFonte, bool aImprimirReverso) override;
  std::string ConverterTipoBarras(TPexTipoCodBarra TipoBarras) override;
  void AnexarImprimirBarras(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aTipoBarras,
                            int aBarraLarga, int aBarraFina, int aVertical, int aHorizontal, std::string_view aTexto,
                            int aAlturaBarras, TPexETQBarraExibeCodigo aExibeCodigo) override;
  void AnexarImprimirLinha(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura, int aAltura) override;
  void AnexarImprimirCaixa(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura, int aAltura,
                           int aEspVertical, int aEspHorizontal) override;
  void AnexarImprimirImagem(TBlocoComandos& aBloco, int aMultImagem, int aVertical, int aHorizontal,
                            std::string_view aNomeImagem) override;
  AnsiString ComandoCarregarImagem(std::istream& aStream, std::string_view aNomeImagem, bool aFlipped,
                                   const std::string& aTipo) override;

  // Building blocks; those taking aCmd append their piece to it.
  void ConverterCoordenadas(int aVertical, int aHorizontal, TBlocoComandos& aCmd);
  int ConverterUnidadeAlturaBarras(int aAlturaBarras);
  int CalcularEspessuraLinha(int aVertical, int aHorizontal);
  // The font character, validated; font 5 prints its text with a to z
  // upper-cased, which aMaiusculas reports for FormatarTexto.
  static char ConverterFonte(std::string_view aFonte, bool& aMaiusculas);
  void VerificarTipoBarras(std::string_view aTipoBarras, int aBarraFina);
  static void ConverterLarguraBarras(int aBarraLarga, int aBarraFina, TBlocoComandos& aCmd);
  // The quoted data string, in Windows-1252.
  static void FormatarTexto(std::string_view aTexto, TBlocoComandos& aCmd, bool aMaiusculas = false);
  static std::string AjustarNomeArquivoImagem(std::string_view aNomeImagem);

  // The narrow bar limits of the last barcode type checked: a job repeats
  // its type on every label.
  std::string tipoVerificado_;
  int finaMinima_ = 1;
  int finaMaxima_ = 10;
};

}  // namespace etq
