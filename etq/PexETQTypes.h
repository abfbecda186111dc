#pragma once
// Shared types of the label driver.
//
// Strings: every text a caller hands to the driver (texts to print, font
// names, barcode type names, file names, port names) is UTF-8 in a
// std::string. Every printer command is a byte string (`AnsiString`) in
// Windows-1252; characters that code page lacks become '?'.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace etq {

// Bytes in Windows-1252, as they go to the printer.
using AnsiString = std::string;

// Room for bytes that is never filled ahead of the writing, so every byte
// of a job is written once: a slice of memory owned elsewhere (a page of the
// command list) until a block outgrows it, then memory of its own.
class TAreaBytes {
 public:
  TAreaBytes() = default;
  TAreaBytes(char* aDados, std::size_t aCapacidade) : dados_(aDados), capacidade_(aCapacidade) {}

  char* Dados() const { return dados_; }
  std::size_t Capacidade() const { return capacidade_; }
  // Room for at least aCapacidade bytes, the first aManter kept.
  void Crescer(std::size_t aCapacidade, std::size_t aManter);

 private:
  char* dados_ = nullptr;
  std::size_t capacidade_ = 0;
  std::unique_ptr<char[]> propria_;
};

// A block of commands being written onto the end of a byte string or into an
// area, its lines separated by Quebra(): CR LF in the strings the writers'
// Comando... operations return, the printer language's own line end when the
// driver writes straight into the bytes that go to the port.
//
// The room ahead of the writing is made in slices, so appending a piece is a
// bounds check and a copy, inlined; bytes past the block's end are scratch
// (until Aparar() trims a string to what was written).
class TBlocoComandos {
 public:
  // Writes from aInicio on, over whatever the string or area holds there.
  TBlocoComandos(AnsiString& aBytes, std::size_t aInicio, std::string_view aQuebra)
      : texto_(&aBytes), dados_(aBytes.data()), capacidade_(aBytes.size()), quebra_(aQuebra), escritos_(aInicio) {}
  TBlocoComandos(TAreaBytes& aArea, std::size_t aInicio, std::string_view aQuebra)
      : area_(&aArea), dados_(aArea.Dados()), capacidade_(aArea.Capacidade()), quebra_(aQuebra), escritos_(aInicio) {}
  TBlocoComandos(const TBlocoComandos&) = delete;
  TBlocoComandos& operator=(const TBlocoComandos&) = delete;

  // The string ends where the writing does.
  void Aparar() {
    if (texto_) texto_->resize(escritos_);
  }

  std::string_view Quebra() const { return quebra_; }
  // Bytes in the string or area, this block's included.
  std::size_t Tamanho() const { return escritos_; }
  // Drops what was written from aPosicao on.
  void Voltar(std::size_t aPosicao) { escritos_ = aPosicao; }
  // A byte already written, to change it.
  char& operator[](std::size_t aPosicao) { return dados_[aPosicao]; }

  TBlocoComandos& operator+=(char c) {
    Garantir(1);
    dados_[escritos_++] = c;
    return *this;
  }
  TBlocoComandos& operator+=(std::string_view s) {
    Garantir(s.size());
    Copiar(dados_ + escritos_, s.data(), s.size());
    escritos_ += s.size();
    return *this;
  }
  // The line end, in the usual case of one or two bytes without a copy loop.
  void AnexarQuebra() {
    if (quebra_.size() - 1 >= 2) {
      *this += quebra_;
      return;
    }
    char* const p = Livre(2);
    p[0] = quebra_[0];
    p[1] = quebra_.back();
    Avancar(quebra_.size());
  }
  // Room for aTamanho bytes at Livre(); Avancar() then keeps those written.
  char* Livre(std::size_t aTamanho) {
    Garantir(aTamanho);
    return dados_ + escritos_;
  }
  void Avancar(std::size_t aEscritos) { escritos_ += aEscritos; }

 private:
  void Garantir(std::size_t aTamanho) {
    if (capacidade_ - escritos_ < aTamanho) Alongar(aTamanho);
  }
  void Alongar(std::size_t aTamanho);
  // Most pieces are a few bytes to a few dozen: two overlapping fixed-size
  // copies, inlined, instead of a call to the library's copy.
  static void Copiar(char* aDestino, const char* aOrigem, std::size_t aTamanho) {
    if (aTamanho >= 8 && aTamanho <= 16) {
      std::memcpy(aDestino, aOrigem, 8);
      std::memcpy(aDestino + aTamanho - 8, aOrigem + aTamanho - 8, 8);
    } else if (aTamanho > 16 && aTamanho <= 32) {
      std::memcpy(aDestino, aOrigem, 16);
      std::memcpy(aDestino + aTamanho - 16, aOrigem + aTamanho - 16, 16);
    } else if (aTamanho < 8) {
      for (std::size_t i = 0; i < aTamanho; ++i) aDestino[i] = aOrigem[i];
    } else {
      std::memcpy(aDestino, aOrigem, aTamanho);
    }
  }

  // One of the two is where the bytes go.
  AnsiString* texto_ = nullptr;
  TAreaBytes* area_ = nullptr;
  char* dados_;
  // Bytes writable from dados_ on: the string's size, the area's capacity.
  std::size_t capacidade_;
  std::string_view quebra_;
  std::size_t escritos_;
};

// Line ends between the lines of a command list's entries.
inline constexpr std::string_view kQuebraLista = "\r\n";

// Appends aTexto with every CR LF pair, lone CR and lone LF made the block's
// line end.
void AnexarComQuebras(TBlocoComandos& aSaida, std::string_view aTexto);

enum class TPexETQModelo : std::uint8_t { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2 };
enum class TPexETQUnidade : std::uint8_t { etqMilimetros, etqPolegadas, etqDots, etqDecimoDeMilimetros };
enum class TPexETQDPI : std::uint8_t { dpi203, dpi300, dpi600 };
enum class TPexETQOrientacao : std::uint8_t { orNormal, or270, or180, or90 };
enum class TPexETQBarraExibeCodigo : std::uint8_t { becPadrao, becSIM, becNAO };
enum class TPexETQBackFeed : std::uint8_t { bfNone, bfOn, bfOff };
enum class TPexETQOrigem : std::uint8_t { ogNone, ogTop, ogBottom };
enum class TPexTipoCodBarra : std::uint8_t {
  barEAN13,
  barEAN8,
  barSTANDARD,
  barINTERLEAVED,
  barCODE128,
  barCODE39,
  barCODE93,
  barUPCA,
  barCODABAR,
  barMSI,
  barCODE11
};

// Member names, as the log prints them ("etqPpla", "orNormal", ...).
// A value outside the members gives its ordinal in decimal.
std::string NomeMembro(TPexETQModelo v);
std::string NomeMembro(TPexETQUnidade v);
std::string NomeMembro(TPexETQDPI v);
std::string NomeMembro(TPexETQOrientacao v);
std::string NomeMembro(TPexETQBarraExibeCodigo v);
std::string NomeMembro(TPexETQBackFeed v);
std::string NomeMembro(TPexETQOrigem v);
std::string NomeMembro(TPexTipoCodBarra v);

// What went wrong, so a program can tell a printer that is off from a value
// that is wrong:
// flValorRecusado    the driver or a writer refused a value or a call;
// flPortaInexistente the port names nothing that answers: no such file,
//                    device, queue or host, nothing listening, no port set;
// flPortaOcupada     the port is there but takes nothing now: a device in use,
//                    a queue stopped, holding jobs or not accepting them;
// flTempoEsgotado    the printer, the printer server or the name lookup did
//                    not answer within the time-out;
// flEnvioFalhou      the port was reached and the delivery failed otherwise
//                    (a write error, a connection reset, a job refused).
enum class TPexETQFalha : std::uint8_t {
  flValorRecusado,
  flPortaInexistente,
  flPortaOcupada,
  flTempoEsgotado,
  flEnvioFalhou
};

// The one error type of the driver; what() is the exact UTF-8 message.
class EPexETQ : public std::runtime_error {
 public:
  explicit EPexETQ(const std::string& mensagem) : EPexETQ(TPexETQFalha::flValorRecusado, mensagem) {}
  explicit EPexETQ(const char* mensagem) : EPexETQ(std::string(mensagem)) {}
  EPexETQ(TPexETQFalha falha, const std::string& mensagem) : std::runtime_error(mensagem), falha_(falha) {}

  TPexETQFalha Falha() const { return falha_; }

  // A send that stopped midway. The port says how many of its bytes the
  // printer took; the driver turns them into whole labels (an opening to its
  // closing) and adds them to the message, after Motivo().
  std::optional<std::size_t> BytesEntregues() const { return bytesEntregues_; }
  void BytesEntregues(std::size_t n) { bytesEntregues_ = n; }
  std::optional<int> EtiquetasEntregues() const { return etiquetasEntregues_; }
  // The message without what the driver added to it.
  std::string Motivo() const { return std::string(what(), tamanhoMotivo_); }
  // This error with the labels of its send that reached the printer.
  EPexETQ ComEtiquetasEntregues(int entregues, int total) const;

 private:
  TPexETQFalha falha_;
  std::optional<std::size_t> bytesEntregues_;
  std::optional<int> etiquetasEntregues_;
  std::size_t tamanhoMotivo_ = std::char_traits<char>::length(what());
};

// Image conversion errors, refused values.
class EPexImage : public EPexETQ {
 public:
  using EPexETQ::EPexETQ;
};

// UTF-8 text to Windows-1252 bytes; characters outside the code page become '?'.
AnsiString ParaAnsi(std::string_view utf8);
// Windows-1252 bytes to UTF-8 text.
std::string DeAnsi(std::string_view ansi);
// One code point as UTF-8.
std::string CaractereUtf8(char32_t cp);

}  // namespace etq
