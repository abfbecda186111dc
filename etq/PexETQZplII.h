/*
 * Declares the ZPL II writer that supplies TPexETQClass's printer-specific hooks. The Comando*
 * overrides return whole command strings, while the Anexar* overrides and the public building
 * blocks append pieces to a TBlocoComandos the caller passes in. Its only state, FImagensPCX,
 * records which image names went up as PCX.
 */
#pragma once
// ZPL II command writer. Positions and sizes go to the printer in dots.

#include <istream>
#include <string>

#include "PexETQClass.h"

namespace etq {

// Declared final, so none of these overrides can be overridden again.
class TPexETQZplII final : public TPexETQClass {
 public:
  explicit TPexETQZplII(TPexETQ* AOwner);

  AnsiString ComandoAbertura() override;
  AnsiString ComandoBackFeed() override;
  AnsiString ComandoUnidade() override;
  AnsiString ComandoTemperatura() override;
  AnsiString ComandoResolucao() override;
  AnsiString ComandoOrigemCoordenadas() override;
  AnsiString ComandoVelocidade() override;
  AnsiString ComandoLimparMemoria() override;
  AnsiString ComandoCopias(int NumCopias) override;
  AnsiString ComandoImprimir() override;
  AnsiString ComandoAvancarEtiqueta(int aAvancoEtq) override;
  // Mind the argument order: every Anexar method and ComandoCoordenadas take the vertical position
  // before the horizontal one, but here the multipliers come horizontal first, the reverse of
  // ComandoFonte.
  void AnexarImprimirTexto(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aFonte,
                           int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                           std::string_view aTexto, int aSubFonte, bool aImprimirReverso) override;
  std::string ConverterTipoBarras(TPexTipoCodBarra TipoBarras) override;
  // The bar code type arrives as text; ConverterTipoBarras is the member that turns a
  // TPexTipoCodBarra into such a string.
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

  // Building blocks; each appends its piece to aCmd.
  void ComandoCoordenadas(int aVertical, int aHorizontal, TBlocoComandos& aCmd);
  void ComandoFonte(std::string_view aFonte, int aMultVertical, int aMultHorizontal, TPexETQOrientacao aOrientacao,
                    TBlocoComandos& aCmd);
  void ComandoReverso(bool aImprimirReverso, TBlocoComandos& aCmd);
  void ComandoCampo(std::string_view aTexto, TBlocoComandos& aCmd);
  void ComandoBarras(std::string_view aTipo, TPexETQOrientacao aOrientacao, int aAlturaBarras,
                     TPexETQBarraExibeCodigo aExibeCodigo, TBlocoComandos& aCmd);
  // Height comes before width here, the reverse of AnexarImprimirLinha and AnexarImprimirCaixa,
  // which take aLargura first.
  void ComandoLinhaCaixa(int aAltura, int aLargura, int Espessura, TBlocoComandos& aCmd);
  // Static: its result depends on aNomeImagem alone, not on any writer state.
  static std::string AjustarNomeArquivoImagem(std::string_view aNomeImagem);
  // ~DG upload of a monochrome BMP under aNomeImagem.
  AnsiString ComandoBMP2GRF(std::istream& aStream, std::string_view aNomeImagem, bool Inverter);

  // Adjusted names uploaded as PCX by this writer, each followed by a comma.
  const std::string& ImagensPCX() const { return FImagensPCX; }

 private:
  // Whole names only: "OGO" is not "LOGO", "LOGO" is not "LOGO1".
  bool FoiEnviadaComoPCX(const std::string& aNome) const;

  // One comma-terminated string rather than a set, e.g. "LOGO,LOGO1," after two uploads;
  // ImagensPCX returns it and FoiEnviadaComoPCX searches it.
  std::string FImagensPCX;
};

}  // namespace etq
