/*
 * Implements the label driver: each drawing call logs its arguments, adds the left margin to the
 * horizontal coordinate, then has the current writer append its commands to fsListaCmd through
 * Escrever. CriarWriter picks the writer from the model, and Modelo swaps it while inactive.
 * IniciarEtiqueta and FinalizarEtiqueta frame labels, and fsFimEtiquetas records how many list
 * entries existed after each closing. Imprimir completes any open framing, sends the list as pages
 * or as one string, and on a partial send reports how many whole labels got out. FimDeImpressao
 * empties the list and the framing afterwards. CarregarImagem skips the list and sends at once.
 */
#include "PexETQ.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "PexETQEpl2.h"
#include "PexETQPpla.h"
#include "PexETQZplII.h"

namespace etq {

namespace {

const char* BoolStr(bool b) { return b ? "True" : "False"; }

// The current local time as "dd/mm hh:nn:ss:zzz", with "/yy" after the month
// when asked.
std::string FormatarAgora(bool comAno) {
  const auto agora = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(agora);
  // The milliseconds within the current second: an epoch count of 1234567 ms gives 567.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000;
  // The reentrant forms fill this local tm instead of a shared static one; the two platforms take
  // their arguments in opposite order.
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // The longest output, "dd/mm/yy hh:nn:ss:zzz", is 21 characters, so 40 leaves room.
  char buf[40];
  if (comAno)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d:%03d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  else
    std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d:%02d:%03d", tm.tm_mday, tm.tm_mon + 1, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, static_cast<int>(ms));
  return buf;
}

// Control bytes the log names instead of numbering.
const char* NomeControle(unsigned char b) {
  // Any byte not named here is written by Traduzir as its decimal value in brackets.
  switch (b) {
    case 0: return "[NUL]";
    case 1: return "[SOH]";
    case 2: return "[STX]";
    case 3: return "[ETX]";
    case 5: return "[ENQ]";
    case 6: return "[ACK]";
    case 8: return "[BS]";
    case 9: return "[TAB]";
    case 10: return "[LF]";
    case 12: return "[FF]";
    case 13: return "[CR]";
    case 17: return "[WAK]";
    case 21: return "[NAK]";
    case 27: return "[ESC]";
    case 28: return "[FS]";
    case 29: return "[GS]";
    default: return nullptr;
  }
}

// Printable ASCII passes through unchanged, and every other byte becomes a bracketed token:
// "A\x02" gives "A[STX]", and byte 233 gives "[233]". The reserve allows for a quarter of the
// input growing.
AnsiString Traduzir(const AnsiString& aString) {
  AnsiString out;
  out.reserve(aString.size() + aString.size() / 4);
  for (const char c : aString) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b <= 126) {
      out += c;
    } else if (const char* nome = NomeControle(b)) {
      out += nome;
    } else {
      out += '[';
      out += std::to_string(b);
      out += ']';
    }
  }
  return out;
}

// Horizontal coordinate plus margin, saturated so extreme values reach the
// writer's range check instead of wrapping.
int SomarMargem(int aHorizontal, int aMargem) {
  // Adding in long long keeps the sum of two ints from overflowing: INT_MAX plus a margin of 10
  // returns INT_MAX.
  const long long soma = static_cast<long long>(aHorizontal) + aMargem;
  if (soma > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (soma < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(soma);
}

// The first code point of a UTF-8 text (a stray byte counts as itself).
char32_t PrimeiroCodigo(std::string_view s) {
  // The caller must pass a non-empty view. The lead byte sets the length, and continuation bytes
  // are not checked. For "é" (C3 A9) the result is (0x03 << 6) | 0x29 = 233. A sequence cut short
  // returns its lead byte.
  const auto b = static_cast<unsigned char>(s[0]);
  const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (len == 1 || s.size() < len) return b;
  char32_t cp = len == 4 ? (b & 0x07) : len == 3 ? (b & 0x0F) : (b & 0x1F);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  return cp;
}

// Empty gives 'A' - 55 = 10. All digits gives their value, or 0 if it exceeds INT_MAX
// ("99999999999" gives 0). Otherwise the first code point, with a-z upper-cased, minus 55: "a"
// gives 10, "Z" gives 35, and "12x" is not all digits, so it gives '1' - 55 = -6.
int LarguraBarraDeTexto(std::string_view aLargura) {
  if (aLargura.empty()) return 'A' - 55;
  bool soDigitos = true;
  for (const char c : aLargura) soDigitos = soDigitos && c >= '0' && c <= '9';
  if (soDigitos) {
    long long v = 0;
    for (const char c : aLargura) {
      v = v * 10 + (c - '0');
      if (v > std::numeric_limits<int>::max()) return 0;
    }
    return static_cast<int>(v);
  }
  char32_t cp = PrimeiroCodigo(aLargura);
  if (cp >= 'a' && cp <= 'z') cp = cp - 'a' + 'A';
  return static_cast<int>(cp) - 55;
}

// 0 to 9 become the digit and negatives their decimal text (-3 gives "-3"). From 10 up, the code
// point is aFonte + 55, so 10 gives "A" and 11 "B". That code point is computed in long long so
// INT_MAX does not overflow. Values past U+10FFFF or in the surrogate range give "?".
std::string FonteDeNumero(int aFonte) {
  if (aFonte >= 0 && aFonte < 10) return std::string(1, static_cast<char>('0' + aFonte));
  if (aFonte < 10) return std::to_string(aFonte);
  const long long cp = static_cast<long long>(aFonte) + 55;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "?";
  return CaractereUtf8(static_cast<char32_t>(cp));
}

// Pplb and Epl2 share one writer. etqNenhum, and any value outside the enum, falls through to the
// base class.
std::unique_ptr<TPexETQClass> CriarWriter(TPexETQModelo aModelo, TPexETQ* aOwner) {
  switch (aModelo) {
    case TPexETQModelo::etqPpla: return std::make_unique<TPexETQPpla>(aOwner);
    case TPexETQModelo::etqZPLII: return std::make_unique<TPexETQZplII>(aOwner);
    case TPexETQModelo::etqPplb:
    case TPexETQModelo::etqEpl2: return std::make_unique<TPexETQEpl2>(aOwner);
    case TPexETQModelo::etqNenhum: break;
  }
  return std::make_unique<TPexETQClass>(aOwner);
}

// Empties the list and resets the framing however the send ends.
class FimDeImpressao {
 public:
  // Holds references to the driver's members. Its destructor runs both on normal return and during
  // unwinding, which is how Imprimir resets state on failure.
  FimDeImpressao(TPexETQCmdList& lista, std::deque<std::uint32_t>& fins, bool& inicializada, bool& finalizada)
      : lista_(lista), fins_(fins), inicializada_(inicializada), finalizada_(finalizada) {}
  ~FimDeImpressao() {
    lista_.Clear();
    fins_.clear();
    inicializada_ = false;
    finalizada_ = false;
  }
  FimDeImpressao(const FimDeImpressao&) = delete;
  FimDeImpressao& operator=(const FimDeImpressao&) = delete;

 private:
  TPexETQCmdList& lista_;
  std::deque<std::uint32_t>& fins_;
  bool& inicializada_;
  bool& finalizada_;
};

}  // namespace

// The base writer matches fsModelo's initial etqNenhum. The list takes that writer's line ends, so
// commands gathered before any Modelo call come out in them.
TPexETQ::TPexETQ() : fsDevice(std::make_unique<TPexDevice>()), fsETQ(std::make_unique<TPexETQClass>(this)) {
  fsDevice->Porta("LPT1");
  fsListaCmd.QuebraDeLinha(fsETQ->QuebraDeLinha());
}

// Desativar may throw from the port; letting it escape a destructor would terminate the program.
TPexETQ::~TPexETQ() {
  try {
    Desativar();
  } catch (...) {
    // Closing a port at destruction has no one left to report to.
  }
}

void TPexETQ::Modelo(TPexETQModelo v) {
  // Logged before the equality check, so setting the same model is logged too.
  if (LogAtivo()) GravarLogTexto("- SetModelo. " + NomeMembro(v));
  if (v == fsModelo) return;

  // Temperatura, LimparMemoria, Avanco, Unidade, DPI and Velocidade are read from the old writer
  // to be copied to the new one.
  const int temperatura = fsETQ->Temperatura();
  const bool limparMemoria = fsETQ->LimparMemoria();
  const int avanco = fsETQ->Avanco();
  const TPexETQUnidade unidade = fsETQ->Unidade();
  const TPexETQDPI dpi = fsETQ->DPI();
  const int velocidade = fsETQ->Velocidade();

  if (fsAtivo) throw EPexETQ("Não é possível mudar o Modelo com PexETQ Ativo");

  // The new writer is fully set up before it replaces the old one. If a setter throws, the old
  // writer and model stay in place.
  auto novo = CriarWriter(v, this);
  novo->Temperatura(temperatura);
  novo->LimparMemoria(limparMemoria);
  novo->Avanco(avanco);
  novo->Unidade(unidade);
  novo->DPI(dpi);
  novo->Velocidade(velocidade);
  // Commands gathered while inactive go out in the new language's line ends.
  fsListaCmd.QuebraDeLinha(novo->QuebraDeLinha());
  fsETQ = std::move(novo);
  fsModelo = v;
}

// With an empty port name the driver becomes active without opening a device, so commands can
// still be gathered. If the device fails to open, fsAtivo stays false.
void TPexETQ::Ativar() {
  if (fsAtivo) return;
  if (LogAtivo()) {
    const std::string tracos(80, '-');
    GravarLogTexto("\r\n" + tracos + "\r\nATIVAR - " + FormatarAgora(true) + " - Modelo: " + ModeloStr() +
                   " - Porta: " + Porta() + " - Device: " + fsDevice->DeviceToString() + "\r\n" + tracos + "\r\n");
  }
  if (!Porta().empty()) fsDevice->Ativar();
  fsAtivo = true;
  fsEtqInicializada = false;
  fsEtqFinalizada = false;
}

// If closing the device throws, fsAtivo stays true because the assignment below is skipped.
void TPexETQ::Desativar() {
  if (!fsAtivo) return;
  if (LogAtivo()) GravarLogTexto("DESATIVAR");
  if (!Porta().empty()) fsDevice->Desativar();
  fsAtivo = false;
}

// Commands already in the list with no framing open are drawing calls made before this one, so the
// opening goes in front of them. Otherwise it is appended.
void TPexETQ::IniciarEtiqueta() {
  if (LogAtivo()) GravarLogTexto("- IniciarEtiqueta");
  if (!fsAtivo) Ativar();
  // Nothing framed since the last send: drawing calls made before this one
  // belong after the opening.
  if (!fsEtqInicializada && !fsEtqFinalizada && !fsListaCmd.Empty()) {
    // The opening may add several entries. Each recorded label end shifts by that amount: 3
    // entries before and 5 after moves every end by 2.
    const int antes = fsListaCmd.Count();
    fsListaCmd.Insert(0, fsETQ->ComandosIniciarEtiqueta());
    for (std::uint32_t& fim : fsFimEtiquetas) fim += static_cast<std::uint32_t>(fsListaCmd.Count() - antes);
  } else {
    fsListaCmd.Escrever([&](TBlocoComandos& bloco) { fsETQ->AnexarIniciarEtiqueta(bloco); });
  }
  fsEtqInicializada = true;
  fsEtqFinalizada = false;
}

// Activates on demand, like the drawing calls' first use of the list.
void TPexETQ::FinalizarEtiqueta(int Copias, int AvancoEtq) {
  if (LogAtivo())
    GravarLogTexto("- FinalizarEtiqueta: Copias:" + std::to_string(Copias) +
                   ", AvancoEtq:" + std::to_string(AvancoEtq));
  if (!fsAtivo) Ativar();
  fsListaCmd.Escrever([&](TBlocoComandos& bloco) { fsETQ->AnexarFinalizarEtiqueta(bloco, Copias, AvancoEtq); });
  // The entry count after this closing marks where the label ends, for EtiquetasInteiras.
  fsFimEtiquetas.push_back(static_cast<std::uint32_t>(fsListaCmd.Count()));
  fsEtqInicializada = false;
  fsEtqFinalizada = true;
}

// The guard is built first, so even a failing Ativar leaves an empty list and reset framing. A
// label already closed gets no second closing. The clear-memory command goes after the last
// recorded end, so it is not counted as part of any label.
void TPexETQ::Imprimir(int Copias, int AvancoEtq) {
  if (LogAtivo())
    GravarLogTexto("- Imprimir. Copias:" + std::to_string(Copias) + ", AvancoEtq:" + std::to_string(AvancoEtq));
  FimDeImpressao fim(fsListaCmd, fsFimEtiquetas, fsEtqInicializada, fsEtqFinalizada);
  if (!fsAtivo) Ativar();
  if (!fsEtqInicializada && !fsEtqFinalizada) IniciarEtiqueta();
  if (!fsEtqFinalizada) FinalizarEtiqueta(Copias, AvancoEtq);
  if (fsETQ->LimparMemoria()) fsListaCmd.Add(fsETQ->ComandoLimparMemoria());

  // The list was written in the language's line ends: its pages are the
  // bytes. A lone page goes as the string it is (a hook takes one string).
  if (LogAtivo()) GravarLog(fsListaCmd.Text(), true);
  try {
    // The views point into the list's storage, which must not change until the send returns.
    const std::vector<std::string_view> partes = fsListaCmd.Partes();
    if (partes.size() > 1)
      fsDevice->EnviaPartes(partes);
    else
      fsDevice->EnviaString(fsListaCmd.Text());
  } catch (const EPexETQ& e) {
    // A failure with no delivered-bytes count is rethrown as is. The guard's destructor runs only
    // after this throw expression is evaluated, so fsFimEtiquetas is still full when whole labels
    // are counted.
    if (!e.BytesEntregues()) throw;
    throw e.ComEtiquetasEntregues(EtiquetasInteiras(*e.BytesEntregues()), static_cast<int>(fsFimEtiquetas.size()));
  }
}

// The list's text is the bytes sent, so a label's end there is its end on
// the wire.
int TPexETQ::EtiquetasInteiras(std::size_t entregues) const {
  // Walks the recorded ends in order and stops at the first label whose last byte lies beyond
  // `entregues`. With ends at bytes 120 and 260 and 200 bytes delivered, the result is 1. A
  // recorded count of 0 ends at byte 0.
  int inteiras = 0;
  for (const std::uint32_t entradas : fsFimEtiquetas) {
    const std::size_t fim = entradas == 0 ? 0 : fsListaCmd.FimDaEntrada(static_cast<int>(entradas) - 1);
    if (fim > entregues) break;
    ++inteiras;
  }
  return inteiras;
}

// The same reset FimDeImpressao does, without sending anything.
void TPexETQ::DescartarComandos() {
  fsListaCmd.Clear();
  fsFimEtiquetas.clear();
  fsEtqInicializada = false;
  fsEtqFinalizada = false;
}

void TPexETQ::ImprimirTexto(TPexETQOrientacao Orientacao, std::string_view Fonte, int MultiplicadorH,
                            int MultiplicadorV, int Vertical, int Horizontal, std::string_view Texto, int SubFonte,
                            bool ImprimirReverso) {
  EscreverTexto(Orientacao, Fonte, MultiplicadorH, MultiplicadorV, Vertical, Horizontal, Texto, SubFonte,
                ImprimirReverso);
}

void TPexETQ::EscreverTexto(TPexETQOrientacao Orientacao, const std::string_view& Fonte, int MultiplicadorH,
                            int MultiplicadorV, int Vertical, int Horizontal, const std::string_view& Texto,
                            int SubFonte, bool ImprimirReverso) {
  if (LogAtivo())
    GravarLogTexto("- ImprimirTexto:  Orientacao:" + NomeMembro(Orientacao) + ", Fonte:" + std::string(Fonte) +
                   ", MultiplicadorH:" + std::to_string(MultiplicadorH) +
                   ", MultiplicadorV:" + std::to_string(MultiplicadorV) + ", Vertical:" + std::to_string(Vertical) +
                   ", Horizontal:" + std::to_string(Horizontal) + ", Texto:" + std::string(Texto) +
                   ", SubFonte:" + std::to_string(SubFonte) + ", ImprimirReverso:" + BoolStr(ImprimirReverso));
  // The margin is added here, not in the writer, so every model gets the same shift.
  const int horizontal = SomarMargem(Horizontal, fsMargemEsquerda);
  fsListaCmd.Escrever([&](TBlocoComandos& bloco) {
    fsETQ->AnexarImprimirTexto(bloco, Orientacao, Fonte, MultiplicadorH, MultiplicadorV, Vertical, horizontal, Texto,
                               SubFonte, ImprimirReverso);
  });
}

void TPexETQ::ImprimirTexto(TPexETQOrientacao Orientacao, int Fonte, int MultiplicadorH, int MultiplicadorV,
                            int Vertical, int Horizontal, std::string_view Texto, int SubFonte, bool ImprimirReverso) {
  // The string must outlive the view EscreverTexto receives; it does, since it lives until this
  // method returns.
  const std::string fonte = FonteDeNumero(Fonte);
  EscreverTexto(Orientacao, fonte, MultiplicadorH, MultiplicadorV, Vertical, Horizontal, Texto, SubFonte,
                ImprimirReverso);
}

void TPexETQ::ImprimirBarras(TPexETQOrientacao Orientacao, std::string_view TipoBarras, int LarguraBarraLarga,
                             int LarguraBarraFina, int Vertical, int Horizontal, std::string_view Texto,
                             int AlturaCodBarras, TPexETQBarraExibeCodigo ExibeCodigo) {
  EscreverBarras(Orientacao, TipoBarras, LarguraBarraLarga, LarguraBarraFina, Vertical, Horizontal, Texto,
                 AlturaCodBarras, ExibeCodigo);
}

void TPexETQ::EscreverBarras(TPexETQOrientacao Orientacao, const std::string_view& TipoBarras, int LarguraBarraLarga,
                             int LarguraBarraFina, int Vertical, int Horizontal, const std::string_view& Texto,
                             int AlturaCodBarras, TPexETQBarraExibeCodigo ExibeCodigo) {
  if (LogAtivo())
    GravarLogTexto("- ImprimirBarras:  Orientacao:" + NomeMembro(Orientacao) + ", TipoBarras:" +
                   std::string(TipoBarras) + ", LarguraBarraLarga:" + std::to_string(LarguraBarraLarga) +
                   ", LarguraBarraFina:" + std::to_string(LarguraBarraFina) + ", Vertical:" + std::to_string(Vertical) +
                   ", Horizontal:" + std::to_string(Horizontal) + ", Texto:" + std::string(Texto) +
                   ", AlturaCodBarras:" + std::to_string(AlturaCodBarras) + ", ExibeCodigo:" + NomeMembro(ExibeCodigo));
  const int horizontal = SomarMargem(Horizontal, fsMargemEsquerda);
  fsListaCmd.Escrever([&](TBlocoComandos& bloco) {
    fsETQ->AnexarImprimirBarras(bloco, Orientacao, TipoBarras, LarguraBarraLarga, LarguraBarraFina, Vertical,
                                horizontal, Texto, AlturaCodBarras, ExibeCodigo);
  });
}

void TPexETQ::ImprimirBarras(TPexETQOrientacao Orientacao, TPexTipoCodBarra TipoBarras, int LarguraBarraLarga,
                             int LarguraBarraFina, int Vertical, int Horizontal, std::string_view Texto,
                             int AlturaCodBarras, TPexETQBarraExibeCodigo ExibeCodigo) {
  // An empty name means the current writer has no command for this type, so the call fails before
  // anything is written.
  const std::string nome = fsETQ->ConverterTipoBarras(TipoBarras);
  if (nome.empty()) throw EPexETQ("Código " + NomeMembro(TipoBarras) + "não suportado por: " + fsETQ->ModeloStr());
  EscreverBarras(Orientacao, nome, LarguraBarraLarga, LarguraBarraFina, Vertical, Horizontal, Texto, AlturaCodBarras,
                 ExibeCodigo);
}

void TPexETQ::ImprimirBarras(TPexETQOrientacao Orientacao, std::string_view TipoBarras,
                             std::string_view LarguraBarraLarga, std::string_view LarguraBarraFina, int Vertical,
                             int Horizontal, std::string_view Texto, int AlturaCodBarras,
                             TPexETQBarraExibeCodigo ExibeCodigo) {
  // Widths "3" and "A" become 3 and 10.
  EscreverBarras(Orientacao, TipoBarras, LarguraBarraDeTexto(LarguraBarraLarga), LarguraBarraDeTexto(LarguraBarraFina),
                 Vertical, Horizontal, Texto, AlturaCodBarras, ExibeCodigo);
}

void TPexETQ::ImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura) {
  if (LogAtivo())
    GravarLogTexto("- ImprimirLinha:  Vertical:" + std::to_string(Vertical) +
                   ", Horizontal:" + std::to_string(Horizontal) + ", Largura:" + std::to_string(Largura) +
                   ", Altura:" + std::to_string(Altura));
  // Each of the drawing calls below adds the saturated margin the same way before calling the
  // writer.
  const int horizontal = SomarMargem(Horizontal, fsMargemEsquerda);
  fsListaCmd.Escrever(
      [&](TBlocoComandos& bloco) { fsETQ->AnexarImprimirLinha(bloco, Vertical, horizontal, Largura, Altura); });
}

void TPexETQ::ImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura, int EspessuraVertical,
                            int EspessuraHorizontal) {
  if (LogAtivo())
    GravarLogTexto("- ImprimirCaixa:  Vertical:" + std::to_string(Vertical) +
                   ", Horizontal:" + std::to_string(Horizontal) + ", Largura:" + std::to_string(Largura) +
                   ", Altura:" + std::to_string(Altura) + ", EspessuraVertical:" + std::to_string(EspessuraVertical) +
                   ", EspessuraHorizontal:" + std::to_string(EspessuraHorizontal));
  const int horizontal = SomarMargem(Horizontal, fsMargemEsquerda);
  fsListaCmd.Escrever([&](TBlocoComandos& bloco) {
    fsETQ->AnexarImprimirCaixa(bloco, Vertical, horizontal, Largura, Altura, EspessuraVertical, EspessuraHorizontal);
  });
}

void TPexETQ::ImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal, std::string_view NomeImagem) {
  if (LogAtivo())
    GravarLogTexto("- ImprimirImagem:  MultiplicadorImagem:" + std::to_string(MultiplicadorImagem) +
                   ", Vertical:" + std::to_string(Vertical) + ", Horizontal:" + std::to_string(Horizontal) +
                   ", NomeImagem:" + std::string(NomeImagem));
  const int horizontal = SomarMargem(Horizontal, fsMargemEsquerda);
  fsListaCmd.Escrever([&](TBlocoComandos& bloco) {
    fsETQ->AnexarImprimirImagem(bloco, MultiplicadorImagem, Vertical, horizontal, NomeImagem);
  });
}

// Logging needs the stream's size: it seeks to the end and back. clear() first resets the flags
// left by that seek, so returning to the saved position works. The size counts from the start, not
// from the current position.
void TPexETQ::CarregarImagem(std::istream& aStream, const std::string& NomeImagem, bool Flipped,
                             const std::string& Tipo) {
  if (LogAtivo()) {
    const auto posicao = aStream.tellg();
    aStream.seekg(0, std::ios::end);
    const auto tamanho = static_cast<long long>(aStream.tellg());
    aStream.clear();
    aStream.seekg(posicao);
    GravarLogTexto("- CarregarImagem:  AStream.Size: " + std::to_string(tamanho) + ", NomeImagem: " + NomeImagem +
                   ", Flipped: " + BoolStr(Flipped) + ", Tipo: " + Tipo);
  }
  // The image command goes straight to the device; the list and the label framing are untouched.
  if (!fsAtivo) Ativar();
  const AnsiString cmd = fsETQ->ComandoCarregarImagem(aStream, NomeImagem, Flipped, Tipo);
  if (LogAtivo()) GravarLog(cmd, true);
  fsDevice->EnviaString(cmd);
}

void TPexETQ::CarregarImagem(const std::string& ArquivoImagem, const std::string& NomeImagem, bool Flipped) {
  const std::filesystem::path caminho(ArquivoImagem);
  std::error_code erro;
  // The error_code form does not throw; a path that cannot be queried yields type none and is
  // reported as not found.
  const auto tipo = std::filesystem::status(caminho, erro).type();
  if (tipo == std::filesystem::file_type::not_found || tipo == std::filesystem::file_type::none ||
      tipo == std::filesystem::file_type::directory)
    throw EPexETQ("Arquivo " + ArquivoImagem + " não encontrado");
  // A device grows without end and a FIFO blocks until someone writes to it.
  if (tipo != std::filesystem::file_type::regular)
    throw EPexETQ("Arquivo " + ArquivoImagem + " não é um arquivo comum");
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) throw EPexETQ(ArquivoImagem + ": " + std::strerror(errno));
  // The bound is checked while reading, so a file that grows meanwhile stops too.
  std::string bytes;
  // Reads 64 KiB blocks. The loop ends when a read stops short with nothing read, and a last
  // partial block is still appended. A 100000-byte file takes two passes: 65536 bytes, then 34464.
  // The size is checked after each append, so at most one block beyond the limit is held.
  char bloco[65536];
  while (arquivo.read(bloco, sizeof bloco) || arquivo.gcount() > 0) {
    bytes.append(bloco, static_cast<std::size_t>(arquivo.gcount()));
    if (bytes.size() > kTamanhoMaximoImagem)
      throw EPexETQ("Arquivo " + ArquivoImagem + " maior que " + std::to_string(kTamanhoMaximoImagem / (1024 * 1024)) +
                    " MB");
  }
  // The extension includes its dot (".bmp") and is passed on as the image type.
  std::istringstream memoria(std::move(bytes), std::ios::binary);
  CarregarImagem(memoria, NomeImagem, Flipped, caminho.extension().string());
}

// Translation happens before DeAnsi converts the line to UTF-8. The callback sees the line first,
// and setting Tratado keeps it out of the file. The file is opened for each line and written as
// "-- dd/mm hh:nn:ss:zzz line" plus CRLF. A failed open writes nothing and throws nothing.
void TPexETQ::GravarLog(const AnsiString& aString, bool Traduz) {
  if (!LogAtivo()) return;
  const std::string linha = DeAnsi(Traduz ? Traduzir(aString) : aString);
  bool tratado = false;
  if (fsOnGravarLog) fsOnGravarLog(linha, tratado);
  if (tratado || fsArqLOG.empty()) return;
  // A log that cannot be written must not stop a print.
  std::ofstream arquivo(fsArqLOG, std::ios::app | std::ios::binary);
  arquivo << "-- " << FormatarAgora(false) << ' ' << linha << "\r\n";
}

// Lines built from the caller's texts go through the code page like every
// other log line.
void TPexETQ::GravarLogTexto(const std::string& aTexto) { GravarLog(ParaAnsi(aTexto), false); }

}  // namespace etq
