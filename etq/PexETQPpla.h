#pragma once
// Writer of the PPLA label printer language.

#include "PexETQClass.h"

namespace etq {

class TPexETQPpla final : public TPexETQClass {
 public:
  explicit TPexETQPpla(TPexETQ* AOwner);

  using TPexETQClass::ConverterUnidade;
  // A caller's value in the printer unit: tenths of a millimetre in metric
  // mode, hundredths of an inch in inch mode.
  long long ConverterUnidade(int AValue);

  AnsiString ComandoAbertura() override;
  AnsiString ComandoUnidade() override;
  AnsiString ComandoTemperatura() override;
  AnsiString ComandoResolucao() override;
  AnsiString ComandoVelocidade() override;
  AnsiString ComandoLimparMemoria() override;
  AnsiString ComandoCopias(int NumCopias) override;
  AnsiString ComandoImprimir() override;
  AnsiString ComandoAvancarEtiqueta(int aAvancoEtq) override;
  void AnexarFinalizarEtiqueta(TBlocoComandos& aBloco, int NumCopias, int aAvancoEtq) override;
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

  // Only ASCII letters and digits, at most 16, upper case: the same name on
  // upload and on printing.
  static AnsiString AjustarNomeArquivoImagem(std::string_view aNomeImagem);

  // The reverse attribute most recently written.
  bool ImprimirReverso() const { return imprimirReverso_; }

 private:
  void AnexarCoordenadas(TBlocoComandos& aCmd, int aVertical, int aHorizontal);
  void RegistroLinhaOuCaixa(TBlocoComandos& aCmd, char aTipo, int aVertical, int aHorizontal, int aLargura,
                            int aAltura);

  bool imprimirReverso_ = false;
};

}  // namespace etq
