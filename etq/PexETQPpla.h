#pragma once
// Writer of the PPLA label printer language.

#include "PexETQClass.h"

namespace etq {

class TPexETQPpla : public TPexETQClass {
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
  AnsiString TratarComandoAntesDeEnviar(const AnsiString& aCmd) override;
  AnsiString ComandoLimparMemoria() override;
  AnsiString ComandoCopias(int NumCopias) override;
  AnsiString ComandoImprimir() override;
  AnsiString ComandoAvancarEtiqueta(int aAvancoEtq) override;
  AnsiString ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq) override;
  AnsiString ComandoImprimirTexto(TPexETQOrientacao aOrientacao, const std::string& aFonte, int aMultHorizontal,
                                  int aMultVertical, int aVertical, int aHorizontal, const std::string& aTexto,
                                  int aSubFonte, bool aImprimirReverso) override;
  std::string ConverterTipoBarras(TPexTipoCodBarra TipoBarras) override;
  AnsiString ComandoImprimirBarras(TPexETQOrientacao aOrientacao, const std::string& aTipoBarras, int aBarraLarga,
                                   int aBarraFina, int aVertical, int aHorizontal, const std::string& aTexto,
                                   int aAlturaBarras, TPexETQBarraExibeCodigo aExibeCodigo) override;
  AnsiString ComandoImprimirLinha(int aVertical, int aHorizontal, int aLargura, int aAltura) override;
  AnsiString ComandoImprimirCaixa(int aVertical, int aHorizontal, int aLargura, int aAltura, int aEspVertical,
                                  int aEspHorizontal) override;
  AnsiString ComandoImprimirImagem(int aMultImagem, int aVertical, int aHorizontal,
                                   const std::string& aNomeImagem) override;
  AnsiString ComandoCarregarImagem(std::istream& aStream, const std::string& aNomeImagem, bool aFlipped,
                                   const std::string& aTipo) override;

  // Only ASCII letters and digits, at most 16, upper case: the same name on
  // upload and on printing.
  static AnsiString AjustarNomeArquivoImagem(const std::string& aNomeImagem);

  // The reverse attribute most recently written.
  bool ImprimirReverso() const { return fImprimirReverso; }

 private:
  void AnexarCoordenadas(AnsiString& aCmd, int aVertical, int aHorizontal);
  AnsiString RegistroLinhaOuCaixa(char aTipo, int aVertical, int aHorizontal, int aLargura, int aAltura);

  bool fImprimirReverso = false;
};

}  // namespace etq
