#pragma once
// Base of the language writers: defaults, the virtual command slots in the
// order the driver relies on, and the helpers every writer shares.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "PexETQTypes.h"

namespace etq {

class TPexETQ;

class TPexETQClass {
 public:
  // Refuses any owner that is not a driver:
  // "Essa Classe deve ser instanciada por TPexETQ".
  explicit TPexETQClass(TPexETQ* AOwner);
  virtual ~TPexETQClass() = default;
  TPexETQClass(const TPexETQClass&) = delete;
  TPexETQClass& operator=(const TPexETQClass&) = delete;

  // Properties.
  const std::string& ModeloStr() const { return fpModeloStr; }
  int Temperatura() const { return temperatura_; }
  void Temperatura(int v) { temperatura_ = v; }
  int Velocidade() const { return velocidade_; }
  void Velocidade(int v) { velocidade_ = v; }
  TPexETQBackFeed BackFeed() const { return fpBackFeed; }
  void BackFeed(TPexETQBackFeed v) { fpBackFeed = v; }
  bool LimparMemoria() const { return fpLimparMemoria; }
  void LimparMemoria(bool v) { fpLimparMemoria = v; }
  TPexETQUnidade Unidade() const { return unidade_; }
  void Unidade(TPexETQUnidade v) { unidade_ = v; }
  TPexETQOrigem Origem() const { return fpOrigem; }
  void Origem(TPexETQOrigem v) { fpOrigem = v; }
  int Avanco() const { return avanco_; }
  void Avanco(int v) { avanco_ = v; }
  TPexETQDPI DPI() const { return dpi_; }
  void DPI(TPexETQDPI v) { dpi_ = v; }
  int LimiteCopias() const { return fpLimiteCopias; }

  // The line end of the printer language: the driver writes the commands of
  // its list with it, and TratarComandoAntesDeEnviar makes every line break
  // one.
  std::string_view QuebraDeLinha() const { return fpQuebraDeLinha; }

  // Virtual operations, in slot order.
  // Inline, so a writer's own calls (its class is final) are inlined.
  virtual int ConverterUnidade(TPexETQUnidade UnidadeSaida, int AValue) {
    if (UnidadeSaida == unidade_) return AValue;
    if (UnidadeSaida == TPexETQUnidade::etqDots && unidade_ == TPexETQUnidade::etqDecimoDeMilimetros)
      return DecimosParaDots(AValue);
    return ConverterUnidadeFracao(UnidadeSaida, AValue);
  }
  virtual AnsiString ComandoAbertura();
  virtual AnsiString ComandoBackFeed();
  virtual AnsiString ComandoUnidade();
  virtual AnsiString ComandoTemperatura();
  virtual AnsiString ComandoResolucao();
  virtual AnsiString ComandoOrigemCoordenadas();
  virtual AnsiString ComandoVelocidade();
  virtual AnsiString TratarComandoAntesDeEnviar(const AnsiString& aCmd);
  virtual AnsiString ComandoLimparMemoria();
  virtual AnsiString ComandoCopias(int NumCopias);
  virtual AnsiString ComandoImprimir();
  virtual AnsiString ComandoAvancarEtiqueta(int aAvancoEtq);

  // The label opening and closing and the drawing commands, each as one
  // block of CR LF separated lines. The driver does not call these: it has
  // the Anexar... operations below write the same commands straight into the
  // bytes that go to the port.
  AnsiString ComandosIniciarEtiqueta();
  AnsiString ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq);
  AnsiString ComandoImprimirTexto(TPexETQOrientacao aOrientacao, std::string_view aFonte, int aMultHorizontal,
                                  int aMultVertical, int aVertical, int aHorizontal, std::string_view aTexto,
                                  int aSubFonte, bool aImprimirReverso);
  AnsiString ComandoImprimirBarras(TPexETQOrientacao aOrientacao, std::string_view aTipoBarras, int aBarraLarga,
                                   int aBarraFina, int aVertical, int aHorizontal, std::string_view aTexto,
                                   int aAlturaBarras, TPexETQBarraExibeCodigo aExibeCodigo);
  AnsiString ComandoImprimirLinha(int aVertical, int aHorizontal, int aLargura, int aAltura);
  AnsiString ComandoImprimirCaixa(int aVertical, int aHorizontal, int aLargura, int aAltura, int aEspVertical,
                                  int aEspHorizontal);
  AnsiString ComandoImprimirImagem(int aMultImagem, int aVertical, int aHorizontal, std::string_view aNomeImagem);

  // The same commands appended to aBloco, lines separated by
  // aBloco.Quebra(). A refusal may leave part of a command written: the caller
  // drops what was appended (the command list does).
  void AnexarIniciarEtiqueta(TBlocoComandos& aBloco);
  virtual void AnexarFinalizarEtiqueta(TBlocoComandos& aBloco, int NumCopias, int aAvancoEtq);
  virtual void AnexarImprimirTexto(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aFonte,
                                   int aMultHorizontal, int aMultVertical, int aVertical, int aHorizontal,
                                   std::string_view aTexto, int aSubFonte, bool aImprimirReverso);
  virtual std::string ConverterTipoBarras(TPexTipoCodBarra TipoBarras);
  virtual void AnexarImprimirBarras(TBlocoComandos& aBloco, TPexETQOrientacao aOrientacao, std::string_view aTipoBarras,
                                    int aBarraLarga, int aBarraFina, int aVertical, int aHorizontal,
                                    std::string_view aTexto, int aAlturaBarras, TPexETQBarraExibeCodigo aExibeCodigo);
  virtual void AnexarImprimirLinha(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura, int aAltura);
  virtual void AnexarImprimirCaixa(TBlocoComandos& aBloco, int aVertical, int aHorizontal, int aLargura, int aAltura,
                                   int aEspVertical, int aEspHorizontal);
  virtual void AnexarImprimirImagem(TBlocoComandos& aBloco, int aMultImagem, int aVertical, int aHorizontal,
                                    std::string_view aNomeImagem);
  // The stream is read from position 0 to its end. The result goes to the
  // printer as it is, outside the command list.
  virtual AnsiString ComandoCarregarImagem(std::istream& aStream, std::string_view aNomeImagem, bool aFlipped,
                                           const std::string& aTipo);

  // Non-virtual helpers.
  [[noreturn]] void ErroNaoImplementado(const std::string& aNomeMetodo) const;
  static void AdicionarComandos(const AnsiString& ACmd, AnsiString& ACmdList);
  void VerificarLimiteCopias(int NumCopias) const;

 protected:
  TPexETQUnidade unidade_ = TPexETQUnidade::etqDecimoDeMilimetros;
  int temperatura_ = 10;
  int velocidade_ = -1;
  TPexETQDPI dpi_ = TPexETQDPI::dpi203;
  int avanco_ = 0;
  TPexETQBackFeed fpBackFeed = TPexETQBackFeed::bfNone;
  bool fpLimparMemoria = true;
  TPexETQOrigem fpOrigem = TPexETQOrigem::ogNone;
  std::string fpModeloStr = "Não Definida";
  int fpLimiteCopias = 999;
  std::string_view fpQuebraDeLinha = "\n";

  // Adds one line to the block that began at aInicio: the line end goes
  // before it unless it is the block's first; an empty line adds nothing.
  static void AnexarLinha(TBlocoComandos& aBloco, std::size_t aInicio, std::string_view aLinha);

  // Set by a writer whose label opening and closing slots depend on nothing
  // but the settings of this class: each is then worked out once for given
  // settings (and copies and feed) and copied on every later label.
  bool fpAberturaFechamentoDasConfiguracoes = false;

 private:
  // What the opening and closing depend on, for a writer that says so.
  struct Configuracoes {
    TPexETQUnidade unidade;
    int temperatura, velocidade;
    TPexETQDPI dpi;
    TPexETQBackFeed backFeed;
    bool limparMemoria;
    TPexETQOrigem origem;
    int copias, avanco;
    // The line end's bytes (at most four, or it is not kept) and how many.
    std::uint32_t quebra;
    std::size_t tamanhoQuebra;
    bool operator==(const Configuracoes&) const = default;
  };
  struct BlocoGuardado {
    bool valido = false;
    Configuracoes chave{};
    AnsiString bytes;
  };
  Configuracoes ConfiguracoesAtuais(std::string_view aQuebra, int aCopias, int aAvanco) const;
  void EscreverAbertura(TBlocoComandos& aBloco);
  // Writes the block escrever writes, or the copy kept for the same
  // settings, keeping a copy of what it wrote.
  template <typename Escritor>
  void AnexarGuardado(TBlocoComandos& aBloco, BlocoGuardado& aGuardado, const Configuracoes& aChave,
                      Escritor&& escrever);
  BlocoGuardado abertura_, fechamento_;

  // aNumerador / aDenominador rounded to the nearest whole number, halves as
  // the conversion in real numbers rounds AValue.
  int Arredondar(long long aNumerador, long long aDenominador, TPexETQUnidade UnidadeSaida, int AValue) const;
  int ConverterUnidadeReal(TPexETQUnidade UnidadeSaida, int AValue) const;
  // The system's own case, every coordinate of a label: a fixed divisor,
  // which the compiler turns into a multiplication.
  int DecimosParaDots(int AValue) const {
    const long long dpi = dpi_ == TPexETQDPI::dpi300 ? 300 : dpi_ == TPexETQDPI::dpi600 ? 600 : 203;
    const long long numerador = AValue * dpi;
    long long quociente = numerador / 254;
    long long resto = numerador % 254;
    if (resto < 0) {
      resto += 254;
      --quociente;
    }
    if (resto == 127) return ConverterUnidadeReal(TPexETQUnidade::etqDots, AValue);
    if (resto > 127) ++quociente;
    return static_cast<int>(
        std::clamp<long long>(quociente, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  // Every conversion but the common one, as a fraction in whole numbers.
  int ConverterUnidadeFracao(TPexETQUnidade UnidadeSaida, int AValue) const;
};

// Line-break normalisation of the writers' TratarComandoAntesDeEnviar: CR LF,
// then lone CR, become LF; a separator other than LF then replaces every LF.
// A text that is blank once blanks and control characters are stripped is
// returned unchanged.
AnsiString AjustarQuebrasDeLinha(const AnsiString& aCmd, const AnsiString& aSeparador = "\n");

// Pieces the writers share. The Anexar... ones append to a command under
// construction, so a field costs one allocation.
inline void AnexarNumero(TBlocoComandos& aCmd, long long aValor) {
  char* const inicio = aCmd.Livre(20);
  aCmd.Avancar(static_cast<std::size_t>(std::to_chars(inicio, inicio + 20, aValor).ptr - inicio));
}
inline void AnexarNumero(AnsiString& aCmd, long long aValor) {
  char buf[20];
  aCmd.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, aValor).ptr - buf));
}

// Field data is checked eight bytes at a time: whether any byte of a word is
// zero, below a value or above 127, each in a few operations on the whole
// word (exact for "any", which is all the writers ask).
namespace palavras {
inline constexpr std::uint64_t kUns = 0x0101010101010101ULL;
inline constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
// Some byte is 128 or more.
inline std::uint64_t ForaDoAscii(std::uint64_t w) { return w & kAltos; }
// Some byte is below n (n at most 128).
inline std::uint64_t Menor(std::uint64_t w, unsigned char n) { return (w - kUns * n) & ~w & kAltos; }
// Some byte is c.
inline std::uint64_t Igual(std::uint64_t w, unsigned char c) { return Menor(w ^ (kUns * c), 1); }

// Whether aTem(word) is non-zero for some word of the text: its 8-byte words,
// the last one overlapping the one before; a text under 8 bytes padded with
// 'A', which no check refuses.
template <typename Tem>
bool Algum(std::string_view aTexto, Tem aTem) {
  std::uint64_t w = 0x4141414141414141ULL;
  if (aTexto.size() < 8) {
    std::memcpy(&w, aTexto.data(), aTexto.size());
    return aTem(w) != 0;
  }
  std::uint64_t algum = 0;
  std::size_t i = 0;
  for (; i + 8 <= aTexto.size(); i += 8) {
    std::memcpy(&w, aTexto.data() + i, 8);
    algum |= aTem(w);
  }
  std::memcpy(&w, aTexto.data() + aTexto.size() - 8, 8);
  return (algum | aTem(w)) != 0;
}
}  // namespace palavras

// Caller text in Windows-1252, with every control byte (below a blank) written
// as a blank: for languages where CR, LF or STX inside data would end the
// record and start commands of the data's own. Plain ASCII without controls,
// the usual text, is checked a word at a time and copied as it is.
inline void AnexarAnsiSemControles(TBlocoComandos& aCmd, std::string_view aTexto) {
  using namespace palavras;
  if (!Algum(aTexto, [](std::uint64_t w) { return ForaDoAscii(w) | Menor(w, ' '); })) {
    aCmd += aTexto;
    return;
  }
  const std::size_t inicio = aCmd.Tamanho();
  aCmd += ParaAnsi(aTexto);
  for (std::size_t i = inicio; i < aCmd.Tamanho(); ++i)
    if (static_cast<unsigned char>(aCmd[i]) < ' ') aCmd[i] = ' ';
}

// Characters (not bytes) of a UTF-8 text.
inline std::size_t ContarCaracteres(std::string_view aTexto) {
  std::size_t n = 0;
  for (const char c : aTexto)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The ASCII letters and digits of an image name, cut to aMaximo, upper case:
// the same name is used to store and to recall an image.
inline std::string SoLetrasEDigitos(std::string_view aNome, std::size_t aMaximo) {
  std::string nome;
  for (const char c : aNome) {
    if (nome.size() == aMaximo) break;
    if (c >= 'a' && c <= 'z')
      nome += static_cast<char>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      nome += c;
  }
  return nome;
}

// A barcode type name as the languages spell it ("E30", "UA0", "C"): digits
// and capital letters only, so a type can never carry a command of its own.
inline bool NomeDeTipoBarras(std::string_view aTipo) {
  if (aTipo.empty()) return false;
  for (const char c : aTipo)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// An image type: aPadrao when aTipo is empty, else its last three characters
// upper-cased (".pcx" and "pcx" both give "PCX").
inline std::string NormalizarTipoImagem(std::string_view aTipo, std::string_view aPadrao) {
  if (aTipo.empty()) return std::string(aPadrao);
  std::size_t inicio = aTipo.size();
  for (int n = 0; n < 3 && inicio > 0;) {  // characters, not bytes
    --inicio;
    if ((static_cast<unsigned char>(aTipo[inicio]) & 0xC0) != 0x80) ++n;
  }
  std::string tipo(aTipo.substr(inicio));
  for (char& c : tipo)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return tipo;
}

// The whole stream from position 0.
inline AnsiString LerStream(std::istream& aStream) {
  aStream.clear();
  aStream.seekg(0);
  return AnsiString(std::istreambuf_iterator<char>(aStream), std::istreambuf_iterator<char>());
}

}  // namespace etq
