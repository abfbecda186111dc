#include "PexETQTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace etq {

namespace {

template <std::size_t N>
std::string Nome(const std::array<const char*, N>& nomes, unsigned v) {
  return v < N ? std::string(nomes[v]) : std::to_string(v);
}

// Code points of Windows-1252 bytes 0x80 to 0x9F; 0 marks the five unassigned
// bytes, which Windows maps to the C1 control of the same value.
constexpr std::array<char16_t, 32> kCp1252Alto = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char CodigoAnsi(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (unsigned i = 0; i < kCp1252Alto.size(); ++i) {
    const char32_t alvo = kCp1252Alto[i] ? kCp1252Alto[i] : 0x80 + i;
    if (alvo == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

void AnexarUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string NomeMembro(TPexETQModelo v) {
  return Nome(std::array{"etqNenhum", "etqPpla", "etqPplb", "etqZPLII", "etqEpl2"}, static_cast<unsigned>(v));
}
std::string NomeMembro(TPexETQUnidade v) {
  return Nome(std::array{"etqMilimetros", "etqPolegadas", "etqDots", "etqDecimoDeMilimetros"},
              static_cast<unsigned>(v));
}
std::string NomeMembro(TPexETQDPI v) {
  return Nome(std::array{"dpi203", "dpi300", "dpi600"}, static_cast<unsigned>(v));
}
std::string NomeMembro(TPexETQOrientacao v) {
  return Nome(std::array{"orNormal", "or270", "or180", "or90"}, static_cast<unsigned>(v));
}
std::string NomeMembro(TPexETQBarraExibeCodigo v) {
  return Nome(std::array{"becPadrao", "becSIM", "becNAO"}, static_cast<unsigned>(v));
}
std::string NomeMembro(TPexETQBackFeed v) {
  return Nome(std::array{"bfNone", "bfOn", "bfOff"}, static_cast<unsigned>(v));
}
std::string NomeMembro(TPexETQOrigem v) {
  return Nome(std::array{"ogNone", "ogTop", "ogBottom"}, static_cast<unsigned>(v));
}
std::string NomeMembro(TPexTipoCodBarra v) {
  return Nome(std::array{"barEAN13", "barEAN8", "barSTANDARD", "barINTERLEAVED", "barCODE128", "barCODE39", "barCODE93",
                         "barUPCA", "barCODABAR", "barMSI", "barCODE11"},
              static_cast<unsigned>(v));
}

EPexETQ EPexETQ::ComEtiquetasEntregues(int entregues, int total) const {
  const std::string n = std::to_string(entregues), de = std::to_string(total);
  const std::string texto = entregues == 0   ? "Nenhuma das " + de + " etiquetas deste envio chegou à impressora."
                            : entregues == 1 ? "Chegou à impressora 1 de " + de + " etiquetas deste envio."
                                             : "Chegaram à impressora " + n + " de " + de + " etiquetas deste envio.";
  EPexETQ r(falha_, Motivo() + "\n" + texto);
  r.bytesEntregues_ = bytesEntregues_;
  r.etiquetasEntregues_ = entregues;
  r.tamanhoMotivo_ = tamanhoMotivo_;
  return r;
}

AnsiString ParaAnsi(std::string_view utf8) {
  AnsiString out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {  // the common case: plain ASCII passes through
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Lead bytes C0, C1 and F5 to FF never start a valid sequence.
    const std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    char32_t cp = len == 4 ? (b & 0x07) : len == 3 ? (b & 0x0F) : (b & 0x1F);
    bool valido = len > 0 && i + len <= utf8.size();
    for (std::size_t k = 1; valido && k < len; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) valido = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // An overlong form (C0 8D for CR), a surrogate or a value past U+10FFFF
    // would smuggle a character past any filter that looked at the text.
    constexpr char32_t kMenor[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valido && (cp < kMenor[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) valido = false;
    out += valido ? CodigoAnsi(cp) : '?';
    i += valido ? len : 1;
  }
  return out;
}

std::string DeAnsi(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (const char c : ansi) {
    const auto b = static_cast<unsigned char>(c);
    char32_t cp = b;
    if (b >= 0x80 && b < 0xA0 && kCp1252Alto[b - 0x80]) cp = kCp1252Alto[b - 0x80];
    AnexarUtf8(out, cp);
  }
  return out;
}

// A string is lengthened in slices of 16 KiB: the zero fill of a slice is
// still in the cache when the commands overwrite it. The string's own growth
// (doubling) applies only where its owner reserved no room. An area fills
// nothing: it only ever grows past a block that outgrew it.
void TBlocoComandos::Alongar(std::size_t aTamanho) {
  const std::size_t minimo = escritos_ + aTamanho;
  if (area_) {
    // A quarter more than needed: a big block written in pieces grows its
    // area a few times, not on every piece.
    area_->Crescer(std::max(minimo + minimo / 4, 2 * capacidade_), escritos_);
    dados_ = area_->Dados();
    capacidade_ = area_->Capacidade();
    return;
  }
  constexpr std::size_t kFatia = 16 * 1024;
  std::size_t tamanho = minimo;
  if (texto_->capacity() > tamanho) tamanho = std::min(texto_->capacity(), tamanho + kFatia);
  texto_->resize(tamanho);
  dados_ = texto_->data();
  capacidade_ = texto_->size();
}

void TAreaBytes::Crescer(std::size_t aCapacidade, std::size_t aManter) {
  if (aCapacidade <= capacidade_) return;
  auto nova = std::make_unique_for_overwrite<char[]>(aCapacidade);
  if (aManter > 0) std::memcpy(nova.get(), dados_, aManter);
  propria_ = std::move(nova);
  dados_ = propria_.get();
  capacidade_ = aCapacidade;
}

void AnexarComQuebras(TBlocoComandos& aSaida, std::string_view aTexto) {
  const std::string_view aQuebra = aSaida.Quebra();
  const char* p = aTexto.data();
  const char* const fim = p + aTexto.size();
  while (p < fim) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fim - p)));
    const char* fimLinha = lf ? lf : fim;
    bool parCrLf = false;
    while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(fimLinha - p)))) {
      aSaida += std::string_view(p, static_cast<std::size_t>(cr - p));
      aSaida += aQuebra;
      p = cr + 1;
      if (p == lf) {  // CR LF: one line end for the pair
        parCrLf = true;
        break;
      }
    }
    if (!parCrLf) {
      aSaida += std::string_view(p, static_cast<std::size_t>(fimLinha - p));
      if (lf) aSaida += aQuebra;
    }
    if (!lf) break;
    p = lf + 1;
  }
}

std::string CaractereUtf8(char32_t cp) {
  std::string out;
  AnexarUtf8(out, cp);
  return out;
}

}  // namespace etq
