// ZPL II: ^ and ~ commands between ^XA and ^XZ, in dots from the label home
// (^LH); a field starts at ^FO or ^FT and is drawn at ^FS.

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "visualizacao/Leitores.h"

namespace visualizacao {

namespace {

// Resident bitmap fonts at 203 dpi, after the font matrices of the ZPL II
// programming guide: height x width, the gap between characters and the
// baseline's row. A 9x5, gap 1, baseline 7; B 11x7, 2, 11 (capitals only);
// C and D 18x10, 2, 14; E (OCR-B) 28x15, 5, 23; F 26x13, 3, 21; G 60x40, 8,
// 48; H (OCR-A) 21x13, 6, 21 (capitals only).
Celula FonteBitmap(char fonte) {
  switch (fonte) {
    case 'B': return {9, 11, 7, 11, 11, true};
    case 'C':
    case 'D': return {12, 18, 10, 18, 14};
    case 'E': return {20, 28, 15, 28, 23};
    case 'F': return {16, 26, 13, 26, 21};
    case 'G': return {48, 60, 40, 60, 48};
    case 'H': return {19, 21, 13, 21, 21, true};
    default: return {6, 9, 5, 9, 7};
  }
}

bool Bitmap(char fonte) { return fonte >= 'A' && fonte <= 'H'; }

int Graus(char o, int padrao) {
  switch (std::toupper(static_cast<unsigned char>(o))) {
    case 'N': return 0;
    case 'R': return 90;
    case 'I': return 180;
    case 'B': return 270;
    default: return padrao;
  }
}

std::string Campo(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

char Letra(const std::string& campo, char padrao) {
  for (char c : campo)
    if (c != ' ') return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return padrao;
}

// Measures may carry decimals ("^FO386.16,50"): the printer takes whole dots.
std::optional<double> Decimal(std::string_view texto) {
  while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  if (texto.empty() || texto.size() > 32) return std::nullopt;
  const std::string t(texto);
  char* fim = nullptr;
  const double v = std::strtod(t.c_str(), &fim);
  if (fim != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Whole dots, bounded so no later sum overflows.
int Pontos(const std::string& texto, int padrao = 0) {
  const auto v = Decimal(texto);
  return v ? static_cast<int>(std::clamp(std::round(*v), -1e6, 1e6)) : padrao;
}

// "E:LOGO.GRF" is kept as LOGO: the device and the extension do not matter
// to recall it.
std::string NomeObjeto(std::string nome) {
  if (const auto p = nome.find(':'); p != std::string::npos) nome.erase(0, p + 1);
  if (const auto p = nome.rfind('.'); p != std::string::npos) nome.erase(p);
  for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return nome;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Pictures larger than any label are refused rather than allocated.
constexpr std::size_t kMaximoBytesImagem = std::size_t{2} << 20;
// Stored formats together take at most what a printer keeps for them.
constexpr std::size_t kMaximoBytesFormatos = std::size_t{1} << 20;

std::string Base64(std::string_view texto) {
  std::string r;
  unsigned acumulado = 0;
  int bits = 0;
  for (char c : texto) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    else
      continue;  // padding and line breaks
    acumulado = (acumulado << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r += static_cast<char>(acumulado >> bits & 0xFF);
    }
  }
  return r;
}

// CRC-16 of the CCITT polynomial (0x1021, from 0), as the printer checks the
// text of ":Z64:" and ":B64:" data.
unsigned Crc16(std::string_view texto) {
  unsigned crc = 0;
  for (const char c : texto) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? (crc << 1 ^ 0x1021) & 0xFFFF : crc << 1 & 0xFFFF;
  }
  return crc;
}

// zlib data inflated to at most `total` bytes; nothing when it is not zlib.
std::optional<std::string> Inflar(std::string_view bytes, std::size_t total) {
  std::string r(total, '\0');
  uLongf tamanho = static_cast<uLongf>(total);
  const int erro = uncompress(reinterpret_cast<Bytef*>(r.data()), &tamanho,
                              reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()));
  if (erro != Z_OK && erro != Z_BUF_ERROR) return std::nullopt;
  r.resize(tamanho);
  return r;
}

// The raster of a graphic field: `total` bytes, rows of `porLinha`, in the
// format named: A, ASCII hexadecimal with the printer's run lengths (G–Y
// repeat the next digit 1 to 19 times, g–z 20 to 400, "," ends the row with
// white, "!" with black, ":" repeats the row above); B, the bytes themselves;
// C, compressed binary, read as zlib data. In any format ":Z64:" (zlib) or
// ":B64:" base 64 text, with the CRC of the text after the last colon;
// `crcConfere` is false when that CRC is another. Nothing when the data
// cannot be read.
std::optional<std::string> Raster(std::string_view dados, std::size_t total, int porLinha, char formato,
                                  bool* crcConfere = nullptr) {
  if (porLinha <= 0 || total == 0 || total > kMaximoBytesImagem) return std::nullopt;
  std::string_view texto = dados;
  while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\r' || texto.front() == '\n'))
    texto.remove_prefix(1);
  if (texto.size() >= 5 && (texto.substr(0, 5) == ":Z64:" || texto.substr(0, 5) == ":B64:")) {
    const bool zlib = texto[1] == 'Z';
    std::string_view corpo = texto.substr(5);
    if (const auto dois = corpo.find(':'); dois != std::string_view::npos) {
      std::string_view crc = corpo.substr(dois + 1);
      while (!crc.empty() && (crc.back() == ' ' || crc.back() == '\r' || crc.back() == '\n')) crc.remove_suffix(1);
      corpo = corpo.substr(0, dois);
      unsigned lido = 0;
      const bool hexadecimal = crc.size() == 4 && std::all_of(crc.begin(), crc.end(), [](char c) {
                                 return std::isxdigit(static_cast<unsigned char>(c));
                               });
      if (hexadecimal) lido = static_cast<unsigned>(std::stoul(std::string(crc), nullptr, 16));
      if (crcConfere) *crcConfere = hexadecimal && lido == Crc16(corpo);
    }
    std::string bytes = Base64(corpo);
    if (!zlib) return bytes.substr(0, total);
    return Inflar(bytes, total);
  }
  if (formato == 'B') return std::string(dados.substr(0, total));
  if (formato == 'C') return Inflar(dados, total);
  const std::size_t nibblesPorLinha = static_cast<std::size_t>(porLinha) * 2;
  std::string nibbles;  // one hex digit's value per char
  std::string anterior;
  std::size_t linha = 0;  // nibbles of the current row so far
  int repete = 0;
  auto fimDaLinha = [&] {
    anterior = nibbles.substr(nibbles.size() - nibblesPorLinha);
    linha = 0;
  };
  for (char c : dados) {
    if (nibbles.size() >= total * 2) break;
    if (c >= 'G' && c <= 'Y') {
      repete += c - 'G' + 1;
    } else if (c >= 'g' && c <= 'z') {
      repete += (c - 'g' + 1) * 20;
    } else if (c == ',' || c == '!') {
      nibbles.append(nibblesPorLinha - linha, c == ',' ? 0 : 15);
      fimDaLinha();
      repete = 0;
    } else if (c == ':') {
      if (linha == 0) nibbles += anterior.empty() ? std::string(nibblesPorLinha, '\0') : anterior;
      if (linha == 0) fimDaLinha();
      repete = 0;
    } else if (const int v = Hex(c); v >= 0) {
      std::size_t n = std::min(static_cast<std::size_t>(std::max(1, repete)), total * 2 + nibblesPorLinha);
      repete = 0;
      while (n > 0) {
        const std::size_t cabe = std::min(n, nibblesPorLinha - linha);
        nibbles.append(cabe, static_cast<char>(v));
        linha += cabe;
        n -= cabe;
        if (linha == nibblesPorLinha) fimDaLinha();
      }
    }
  }
  if (linha) nibbles.append(nibblesPorLinha - linha, '\0');
  std::string r(nibbles.size() / 2, '\0');
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
  if (r.size() > total) r.resize(total);
  return r;
}

struct Barra {
  Simbologia Tipo;
  int IndiceAltura, IndiceLegenda;  // where the height and the interpretation line sit among the fields
};

bool TipoBarras(std::string_view nome, Barra& b) {
  static const std::pair<const char*, Barra> kTipos[] = {
      {"BE", {Simbologia::EAN13, 1, 2}},
      {"B8", {Simbologia::EAN8, 1, 2}},
      {"BU", {Simbologia::UPCA, 1, 2}},
      {"BJ", {Simbologia::Standard2de5, 1, 2}},
      {"B2", {Simbologia::Interleaved2de5, 1, 2}},
      {"BI", {Simbologia::Standard2de5, 2, 3}},
      {"BC", {Simbologia::Code128, 1, 2}},
      {"BA", {Simbologia::Code93, 1, 2}},
      {"B3", {Simbologia::Code39, 2, 3}},
      {"BK", {Simbologia::Codabar, 2, 3}},
      {"BM", {Simbologia::MSI, 2, 3}},
      {"B1", {Simbologia::Code11, 2, 3}},
      {"BQ", {Simbologia::QRCode, 0, 0}},
      {"BX", {Simbologia::DataMatrix, 0, 0}},
      {"B7", {Simbologia::PDF417, 0, 0}},
      {"BO", {Simbologia::Aztec, 0, 0}},
      {"B0", {Simbologia::Aztec, 0, 0}},
      {"BD", {Simbologia::MaxiCode, 0, 0}},
  };
  for (const auto& [n, t] : kTipos)
    if (nome == n) {
      b = t;
      return true;
    }
  return false;
}

// Digits of a GS1 application identifier, by its first two digits.
std::size_t DigitosAI(std::string_view d) {
  const int dois = (d[0] - '0') * 10 + (d[1] - '0');
  if ((dois >= 23 && dois <= 25) || (dois >= 40 && dois <= 42) || dois == 71) return 3;
  if ((dois >= 31 && dois <= 36) || dois == 39 || dois == 43 || dois == 70 || (dois >= 72 && dois <= 82)) return 4;
  return 2;
}

// The fixed data length of an identifier, 0 when it ends at the next FNC1.
std::size_t TamanhoFixo(std::string_view ai) {
  const int dois = (ai[0] - '0') * 10 + (ai[1] - '0');
  if (dois == 0) return 18;
  if (dois >= 1 && dois <= 3) return 14;
  if (dois == 4) return 16;
  if (dois >= 11 && dois <= 19) return 6;
  if (dois == 20) return 2;
  if (dois >= 31 && dois <= 36) return 6;
  if (dois == 41) return 13;
  return 0;
}

// FNC1-separated GS1 data ("\x1d" before each group) as "[AI]data…";
// nothing when it does not read as application identifiers.
std::optional<std::string> ComoAIs(const std::string& dados) {
  std::string r;
  std::size_t i = 0;
  while (i < dados.size()) {
    if (dados[i] == '\x1d') {
      ++i;
      continue;
    }
    if (i + 2 > dados.size() || !std::isdigit(static_cast<unsigned char>(dados[i])) ||
        !std::isdigit(static_cast<unsigned char>(dados[i + 1])))
      return std::nullopt;
    const std::size_t digitos = DigitosAI(std::string_view(dados).substr(i));
    if (i + digitos > dados.size()) return std::nullopt;
    const std::string ai = dados.substr(i, digitos);
    i += digitos;
    std::size_t fim = TamanhoFixo(ai) ? std::min(dados.size(), i + TamanhoFixo(ai)) : dados.find('\x1d', i);
    if (fim == std::string::npos) fim = dados.size();
    r += "[" + ai + "]" + dados.substr(i, fim - i);
    i = fim;
  }
  if (r.empty()) return std::nullopt;
  return r;
}

// Code 128 as the printer builds it from data with invocation codes: the
// start code the data names (">9" A, ">:" B, ">;" C; B when it names none),
// ">5" to ">7" changing subset (">6" is FNC4 in B, ">7" in A), ">8" FNC1,
// ">2" and ">3" FNC3 and FNC2, ">4" SHIFT, "><" and ">0" a ">", ">=" a "~".
// A character the subset cannot hold changes to one that can.
struct SimboloCode128 {
  std::vector<int> Valores;
  std::string Legivel, Lido;
  bool Gs1 = false;  // FNC1 first: GS1 data, whose later FNC1 read as GS
};

SimboloCode128 ValoresCode128(const std::string& dados) {
  enum { A, B, C };
  SimboloCode128 s;
  int subset = B;
  std::size_t i = 0;
  if (dados.size() >= 2 && dados[0] == '>' && (dados[1] == '9' || dados[1] == ':' || dados[1] == ';')) {
    subset = dados[1] == '9' ? A : dados[1] == ':' ? B : C;
    i = 2;
  }
  s.Valores.push_back(103 + subset);
  auto trocar = [&](int para) {
    if (subset == para) return;
    s.Valores.push_back(para == C ? 99 : para == B ? 100 : 101);
    subset = para;
  };
  bool shift = false;
  auto caractere = [&](unsigned char c) {
    if (c >= 128) {
      s.Valores.push_back(subset == A ? 101 : 100);  // FNC4: the upper half
      c = static_cast<unsigned char>(c - 128);
    }
    int em = subset == C ? B : subset;
    if (shift) em = em == A ? B : A;
    if (!shift && em == A && c >= 96) trocar(em = B);
    if (!shift && em == B && c < 32) trocar(em = A);
    if (subset == C) trocar(em);
    shift = false;
    s.Valores.push_back(em == A ? (c < 32 ? c + 64 : c - 32) : std::max(0, c - 32));
    s.Lido += static_cast<char>(c);
    if (c >= 32) s.Legivel += static_cast<char>(c);
  };
  while (i < dados.size() && s.Valores.size() < 5000) {
    if (dados[i] == '>' && i + 1 < dados.size()) {
      const char k = dados[i + 1];
      i += 2;
      switch (k) {
        case '<':
        case '0': caractere('>'); break;
        case '=': caractere('~'); break;
        case '1': trocar(subset == C ? B : subset), s.Valores.push_back(95); break;
        case '2': s.Valores.push_back(96); break;
        case '3': s.Valores.push_back(97); break;
        case '4':
          if (subset == C) trocar(B);
          s.Valores.push_back(98);
          shift = true;
          break;
        case '5': trocar(C); break;
        case '6':
          if (subset == B)
            s.Valores.push_back(100);
          else
            trocar(B);
          break;
        case '7':
          if (subset == A)
            s.Valores.push_back(101);
          else
            trocar(A);
          break;
        case '8':
          if (s.Valores.size() == 1 || (s.Valores.size() == 2 && s.Valores[1] >= 99 && s.Valores[1] <= 101))
            s.Gs1 = true;
          else
            s.Lido += '\x1d';
          s.Valores.push_back(102);
          break;
        case '9': trocar(A); break;
        case ':': trocar(B); break;
        case ';': trocar(C); break;
        default: caractere('>'); caractere(static_cast<unsigned char>(k));
      }
      continue;
    }
    const auto digito = [&](std::size_t j) { return j < dados.size() && dados[j] >= '0' && dados[j] <= '9'; };
    if (subset == C && digito(i) && digito(i + 1)) {
      s.Valores.push_back((dados[i] - '0') * 10 + (dados[i + 1] - '0'));
      s.Lido += dados.substr(i, 2);
      s.Legivel += dados.substr(i, 2);
      i += 2;
      continue;
    }
    caractere(static_cast<unsigned char>(dados[i++]));
  }
  return s;
}

class LeitorZpl {
 public:
  explicit LeitorZpl(Quadro& q) : fQ(q) { fQ.Pagina(PaginaCodigo::Cp850); }

  // Recalling a stored format reads it again: a job may read at most a few
  // times its own size that way, so a short recall of a long format does not
  // make a job endless.
  void Orcamento(std::size_t bytesDoTrabalho) { fOrcamento = (std::size_t{1} << 24) + 32 * bytesDoTrabalho; }

  void Ler(std::string_view bytes) {
    std::size_t i = Proximo(bytes, 0);
    while (i < bytes.size()) {
      const char prefixo = bytes[i] == fTil ? '~' : '^';
      std::string nome;
      std::size_t inicio;
      const char segundo =
          i + 1 < bytes.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i + 1]))) : 0;
      if (prefixo == '^' && segundo == 'A' && i + 2 < bytes.size() && bytes[i + 2] != fDelimitador) {
        nome = "A";
        fFonteCampo = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i + 2])));
        inicio = i + 3;
      } else {
        nome = std::string(bytes.substr(i + 1, 2));
        for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        inicio = std::min(bytes.size(), i + 3);
      }
      if (prefixo == '~' && nome == "DY") {
        i = CarregarDY(bytes, inicio);
        continue;
      }
      if (prefixo == '^' && nome == "GF") {
        i = GraficoGF(bytes, inicio);
        continue;
      }
      if (prefixo == '^' && nome == "DF" && !fReproduzindo) {
        i = GuardarFormato(bytes, inicio);
        continue;
      }
      // Field data and comments end only at the next caret: a tilde there is
      // text.
      const bool texto = prefixo == '^' && (nome == "FD" || nome == "FV" || nome == "FX");
      std::size_t fim = texto ? bytes.find(fCircunflexo, inicio) : Proximo(bytes, inicio);
      if (fim == std::string_view::npos) fim = bytes.size();
      std::string parametros;
      for (char c : bytes.substr(inicio, fim - inicio))
        if (c != '\r' && c != '\n') parametros += c;
      Comando(prefixo, nome, parametros);
      i = fim;
    }
  }

 private:
  std::size_t Proximo(std::string_view bytes, std::size_t de) const {
    const char prefixos[] = {fCircunflexo, fTil};
    const std::size_t p = bytes.find_first_of(std::string_view(prefixos, 2), de);
    return p == std::string_view::npos ? bytes.size() : p;
  }

  std::vector<std::string> Campos(std::string_view c) const {
    std::vector<std::string> campos(1);
    for (char ch : c) {
      if (ch == fDelimitador)
        campos.emplace_back();
      else
        campos.back() += ch;
    }
    return campos;
  }

  void Comando(char prefixo, const std::string& nome, const std::string& p) {
    const auto f = Campos(p);
    if (nome == "XA") {
      fQ.Limpar();
      fFormato = true;
      fDesenhou = false;
      fCopias = 1;
      fRecuperado.clear();
      fValores.clear();
      NovoCampo();
    } else if (nome == "XZ") {
      if (!fRecuperado.empty()) Reproduzir();
      // A format that only sets the printer up prints no label.
      if (fFormato && fDesenhou) fQ.Imprimir(fCopias, fGirar, fEspelhar);
      fFormato = false;
      fDesenhou = false;
    } else if (nome == "FO" || nome == "FT") {
      fBase = nome == "FT";
      // A position left out stays where the last field was.
      if (!Campo(f, 0).empty()) fX = fHomeX + Medida(Campo(f, 0)) - fDeslocamentoX;
      if (!Campo(f, 1).empty()) fY = fHomeY + Medida(Campo(f, 1)) + fDeslocamentoY;
    } else if (nome == "A") {
      fOrientacaoCampo = Graus(Letra(Campo(f, 0), ' '), fOrientacaoPadrao);
      fAlturaCampo = Pontos(Campo(f, 1));
      fLarguraCampo = Pontos(Campo(f, 2));
    } else if (nome == "CF") {
      if (!p.empty() && p[0] != fDelimitador)
        fFontePadrao = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
      fAlturaPadrao = Pontos(Campo(f, 1), fAlturaPadrao);
      fLarguraPadrao = Pontos(Campo(f, 2), fLarguraPadrao);
    } else if (nome == "CW") {
      if (!p.empty()) fFontesCarregadas.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(p[0]))));
    } else if (nome == "FW") {
      fOrientacaoPadrao = Graus(Letra(Campo(f, 0), 'N'), 0);
      fOrientacaoCampo = fOrientacaoPadrao;
    } else if (nome == "FR") {
      fReverso = true;
    } else if (nome == "LR") {
      fReversoRotulo = Letra(p, 'N') == 'Y';
    } else if (nome == "LS") {
      fDeslocamentoX = Pontos(p);
    } else if (nome == "LT") {
      fDeslocamentoY = std::clamp(Pontos(p), -120, 120);
    } else if (nome == "FH") {
      fIndicadorHex = p.empty() ? '_' : p[0];
    } else if (nome == "FD" || nome == "FV") {
      fDados = p;
    } else if (nome == "FB") {
      fBloco = {std::max(0, Pontos(Campo(f, 0))), std::clamp(Pontos(Campo(f, 1), 1), 1, 9999),
                std::clamp(Pontos(Campo(f, 2)), -9999, 9999), Letra(Campo(f, 3), 'L')};
      fTemBloco = fBloco.Largura > 0;
    } else if (nome == "FN") {
      // ^FNn"prompt": the field's number; the prompt is for keyboards.
      std::size_t digitos = 0;
      while (digitos < p.size() && digitos < 4 && std::isdigit(static_cast<unsigned char>(p[digitos]))) ++digitos;
      fNumeroCampo = digitos ? std::stoi(p.substr(0, digitos)) : -1;
    } else if (nome == "XF") {
      if (fReproduzindo) return fQ.Aviso("ZPL: ^XF dentro de um formato guardado");
      fRecuperado = NomeObjeto(Campo(f, 0));
    } else if (nome == "FS") {
      Desenhar();
      NovoCampo();
    } else if (nome == "BY") {
      fModulo = std::clamp(Pontos(Campo(f, 0), fModulo), 1, 30);
      fAlturaBarrasPadrao = Pontos(Campo(f, 2), fAlturaBarrasPadrao);
    } else if (Barra b; TipoBarras(nome, b)) {
      fBarra = b;
      fTemBarra = true;
      fCamposBarra = f;
    } else if (nome == "GB") {
      Caixa(f);
    } else if (nome == "GD") {
      Diagonal(f);
    } else if (nome == "GC") {
      Elipse(Campo(f, 0), Campo(f, 0), Campo(f, 1), Campo(f, 2));
    } else if (nome == "GE") {
      Elipse(Campo(f, 0), Campo(f, 1), Campo(f, 2), Campo(f, 3));
    } else if (nome == "XG") {
      const Imagem* imagem = fQ.ImagemGuardada(NomeObjeto(Campo(f, 0)));
      if (!imagem) return fQ.Aviso("ZPL: imagem não carregada: " + Campo(f, 0));
      Grafico(*imagem, std::clamp(Pontos(Campo(f, 1), 1), 1, 10), std::clamp(Pontos(Campo(f, 2), 1), 1, 10));
    } else if (nome == "DG") {
      CarregarDG(p);
    } else if (nome == "ID") {
      fQ.ApagarImagem(NomeObjeto(p));
    } else if (nome == "PQ") {
      fCopias = std::max(1, Numero(Campo(f, 0), 1));  // the label holds it to what a printer counts
    } else if (nome == "PO") {
      fGirar = Letra(p, 'N') == 'I';
    } else if (nome == "PM") {
      fEspelhar = Letra(p, 'N') == 'Y';
    } else if (nome == "LH") {
      fHomeX = Medida(Campo(f, 0));
      fHomeY = Medida(Campo(f, 1));
    } else if (nome == "PW" || nome == "LL") {
      if (nome == "PW")
        fQ.Tamanho(Medida(Campo(f, 0)), 0);
      else
        fQ.Tamanho(0, Medida(Campo(f, 0)));
      // The format's own size holds for its own label when it comes first.
      if (fFormato && !fDesenhou) fQ.Limpar();
    } else if (nome == "MU") {
      const char u = Letra(Campo(f, 0), 'D');
      const double dpi = fQ.Config().Dpi;
      fUnidade = u == 'M' ? dpi / 25.4 : u == 'I' ? dpi : 1.0;
    } else if (nome == "CC") {
      if (!p.empty()) fCircunflexo = p[0];
    } else if (nome == "CT") {
      if (!p.empty()) fTil = p[0];
    } else if (nome == "CD") {
      if (!p.empty()) fDelimitador = p[0];
    } else if (nome == "CI") {
      // 27 is Windows-1252, 28 UTF-8; 0 to 13 are the international sets over
      // code page 850.
      const int conjunto = Numero(Campo(f, 0), 0);
      if (conjunto == 27)
        fQ.Pagina(PaginaCodigo::Windows1252);
      else if (conjunto == 28)
        fQ.Pagina(PaginaCodigo::Utf8);
      else if (conjunto >= 0 && conjunto <= 13)
        fQ.Pagina(PaginaCodigo::Cp850);
      else
        fQ.Aviso("ZPL: conjunto de caracteres não lido: " + Visivel("^CI" + p));
    } else if (nome == "MC" || nome == "SD" || nome == "PR" || nome == "PH" || nome == "JS" || nome == "FX" ||
               nome == "MD" || nome == "HS" || nome == "MN" || nome == "MM" || nome == "MT" || nome == "MF" ||
               nome == "ML" || nome == "JU" || nome == "JZ" || nome == "JM" || nome == "TA" || nome == "JT" ||
               nome == "XB" || nome == "PF" || nome == "PP" || nome == "KL" || nome == "JJ" || nome == "SZ" ||
               nome == "JA" || nome == "JC" || nome == "JD" || nome == "JE" || nome == "JL" || nome == "JR" ||
               nome == "RO" || nome == "HI" || nome == "HM" || nome == "HQ" || nome == "HH" || nome == "HD" ||
               nome == "HU" || nome == "WC" || nome == "SS" || nome == "SC" || nome == "NC" || nome == "NI" ||
               nome == "KD" || nome == "KN" || nome == "KP" || nome == "SL" || nome == "ST" || nome == "PA" ||
               nome == "PS" || nome == "FP" || nome == "FC") {
      // print settings, status requests and comments: nothing to draw
    } else {
      fQ.Aviso("ZPL: comando desconhecido: " + Visivel(std::string(1, prefixo) + nome + p));
    }
  }

  int Medida(const std::string& texto) const {
    const auto v = Decimal(texto);
    return v ? static_cast<int>(std::clamp(std::round(*v * fUnidade), -1e6, 1e6)) : 0;
  }

  // The bytes of the first `n` characters: in UTF-8 one may take up to four.
  std::size_t Caracteres(const std::string& texto, std::size_t n) const {
    if (fQ.Pagina() != PaginaCodigo::Utf8) return std::min(n, texto.size());
    std::size_t i = 0;
    for (std::size_t contados = 0; i < texto.size() && contados < n; ++contados) do
        ++i;
      while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80);
    return i;
  }

  // The farthest a field can reach and still be on the label, whichever way
  // it turns: what lies beyond is not drawn.
  int Alcance() const { return 2 * std::max({fQ.Largura(), fQ.Altura(), 1}); }

  Modo ModoCampo() const { return fReverso || fReversoRotulo ? Modo::Inverter : Modo::Sobrepor; }

  Posicao Onde(int graus) const { return {fX, fY, graus, fBase ? Ancora::Base : Ancora::CaixaSuperiorEsquerda}; }

  void NovoCampo() {
    fNumeroCampo = -1;
    fReverso = false;
    fIndicadorHex = 0;
    fDados.clear();
    fTemBarra = false;
    fTemBloco = false;
    fFonteCampo = 0;
    fAlturaCampo = fLarguraCampo = 0;
    fOrientacaoCampo = fOrientacaoPadrao;
  }

  std::string DadosDoCampo() const {
    if (!fIndicadorHex) return fDados;
    std::string r;
    for (std::size_t i = 0; i < fDados.size(); ++i) {
      if (fDados[i] == fIndicadorHex && i + 2 < fDados.size() && Hex(fDados[i + 1]) >= 0 && Hex(fDados[i + 2]) >= 0) {
        r += static_cast<char>(Hex(fDados[i + 1]) * 16 + Hex(fDados[i + 2]));
        i += 2;
      } else {
        r += fDados[i];
      }
    }
    return r;
  }

  void Desenhar() {
    // In a format that recalls a stored one, a numbered field gives that
    // field its data; in the stored format, the data given replaces its own.
    if (fNumeroCampo >= 0 && !fRecuperado.empty() && !fReproduzindo) {
      if (fValores.size() < 10000) fValores[fNumeroCampo] = DadosDoCampo();
      return;
    }
    const auto valor = fReproduzindo && fNumeroCampo >= 0 ? fValores.find(fNumeroCampo) : fValores.end();
    const std::string dados = valor != fValores.end() ? valor->second : DadosDoCampo();
    if (fTemBarra) {
      fDesenhou = true;
      return DesenharBarras(dados);
    }
    if (dados.empty()) return;
    fDesenhou = true;
    const char fonte = fFonteCampo ? fFonteCampo : fFontePadrao;
    const int h = fFonteCampo ? fAlturaCampo : fAlturaPadrao;
    const int w = fFonteCampo ? fLarguraCampo : fLarguraPadrao;
    Celula celula;
    int mh = 1, mv = 1;
    int acima = 0, base = 0;  // rows over a line's cell; its baseline in the cell
    // One line of the field: a bitmap font from its matrix, the scalable
    // font 0 and any font the printer was given (downloaded or mapped by ^CW,
    // most often outline fonts) from a bold condensed outline.
    std::function<Imagem(const std::string&)> linha;
    if (Bitmap(fonte) && !fFontesCarregadas.count(fonte)) {
      // Bitmap fonts grow by whole multiples of their matrix.
      celula = Escalar(FonteBitmap(fonte), fQ.Config().Dpi);
      mv = std::clamp(h / std::max(1, celula.Altura), 1, 10);
      mh = w > 0 ? std::clamp(w / std::max(1, celula.GlifoLargura), 1, 10) : mv;
      base = celula.LinhaBase * mv;
      linha = [&](const std::string& t) { return DesenharTexto(t, celula, mh, mv, fQ.Pagina()); };
    } else {
      // The height in dots as asked; the width as asked, or the face's own.
      const int altura = std::clamp(h > 0   ? h
                                    : w > 0 ? w
                                            : Escalar({0, 15, 0, 0}, fQ.Config().Dpi).Altura,
                                    1, Alcance());
      const int largura = std::clamp(w > 0 ? w : altura, 1, Alcance());
      // The cell a line is wrapped by: about the face's average character.
      const int avanco = std::max(1, largura * 55 / 100);
      celula = {avanco, altura, std::max(1, avanco * 8 / 10), std::max(1, altura * 7 / 10)};
      acima = MargemAcima(altura, Contorno::CondensadaNegrito);
      base = LinhaBase(altura, Contorno::CondensadaNegrito);
      linha = [&, altura, largura = w > 0 ? largura : 0](const std::string& t) {
        return DesenharTextoContorno(t, altura, largura, Contorno::CondensadaNegrito, fQ.Pagina());
      };
    }
    if (!fTemBloco) {
      // Characters past any edge of the label are not drawn.
      const std::size_t cabem = static_cast<std::size_t>(Alcance() / std::max(1, celula.Avanco * mh) + 1);
      const std::string visiveis = dados.substr(0, Caracteres(dados, cabem));
      fQ.Texto(visiveis, linha(visiveis), Onde(fOrientacaoCampo), ModoCampo(), acima, acima + base);
      return;
    }
    std::string texto = dados;
    for (std::size_t q; (q = texto.find("\\&")) != std::string::npos;) texto.replace(q, 2, " ");
    // ^FT names the baseline of the block's last line.
    const int ultima = std::max(1, celula.Altura * mv + fBloco.Espaco) * (fBloco.Linhas - 1);
    fQ.Texto(texto, BlocoDeTexto(dados, celula, mh, mv, acima, linha), Onde(fOrientacaoCampo), ModoCampo(), acima,
             acima + ultima + base);
  }

  // ^FB: the text wrapped at spaces (or "\\&") into lines no wider than the
  // block, justified; lines past the last one print over it. Each line's
  // picture has `acima` rows over its cell.
  Imagem BlocoDeTexto(const std::string& dados, const Celula& celula, int mh, int mv, int acima,
                      const std::function<Imagem(const std::string&)>& desenhar) const {
    const int avanco = std::max(1, celula.Avanco * mh);
    // A word longer than a line is cut by the font's average character.
    const std::size_t porLinha = static_cast<std::size_t>(std::max(1, fBloco.Largura / avanco));
    // Widths add up character by character (the fonts have no kerning), so a
    // line is measured as it grows.
    const int espaco = desenhar(" ").Largura;
    std::vector<std::string> linhas(1);
    // Whether a line ends a paragraph ("\\&"): justified text leaves it as it is.
    std::vector<bool> fimDeParagrafo(1, false);
    int largura = 0;  // of the last line
    std::string palavra;
    auto novaLinha = [&](bool paragrafo) {
      fimDeParagrafo.back() = paragrafo;
      linhas.emplace_back();
      fimDeParagrafo.push_back(false);
      largura = 0;
    };
    auto fecharPalavra = [&] {
      if (palavra.empty()) return;
      int lp = desenhar(palavra).Largura;
      if (!linhas.back().empty() && largura + espaco + lp > fBloco.Largura) novaLinha(false);
      if (!linhas.back().empty()) {
        linhas.back() += ' ';
        largura += espaco;
      }
      while (lp > fBloco.Largura && palavra.size() > 1) {
        const std::size_t corte = std::max<std::size_t>(1, Caracteres(palavra, porLinha));
        linhas.back() += palavra.substr(0, corte);
        palavra.erase(0, corte);
        novaLinha(false);
        lp = desenhar(palavra).Largura;
      }
      linhas.back() += palavra;
      largura += lp;
      palavra.clear();
    };
    // Lines past the block's last one all land on it: a few more than it has
    // are enough to show that.
    const std::size_t maximo = static_cast<std::size_t>(fBloco.Linhas) + 8;
    for (std::size_t i = 0; i < dados.size() && linhas.size() <= maximo; ++i) {
      if (dados[i] == '\\' && i + 1 < dados.size() && dados[i + 1] == '&') {
        fecharPalavra();
        novaLinha(true);
        ++i;
      } else if (dados[i] == ' ') {
        fecharPalavra();
      } else {
        palavra += dados[i];
      }
    }
    fecharPalavra();
    const int alturaLinha = celula.Altura * mv;
    const int passo = std::max(1, alturaLinha + fBloco.Espaco);
    const int nLinhas = fBloco.Linhas;
    Imagem bloco(std::min(fBloco.Largura, Alcance()),
                 static_cast<int>(std::clamp(static_cast<long>(passo) * (nLinhas - 1) + alturaLinha + acima, 1L,
                                             static_cast<long>(Alcance()))));
    for (std::size_t l = 0; l < linhas.size(); ++l) {
      const int y = passo * std::min(static_cast<int>(l), nLinhas - 1);
      const bool ultima = l + 1 == linhas.size() || fimDeParagrafo[l];
      if (fBloco.Justificar == 'J' && !ultima && linhas[l].find(' ') != std::string::npos) {
        Justificada(bloco, linhas[l], y, desenhar);
        continue;
      }
      const Imagem linha = desenhar(linhas[l]);
      const int sobra = fBloco.Largura - linha.Largura;
      const int x = fBloco.Justificar == 'C' ? sobra / 2 : fBloco.Justificar == 'R' ? sobra : 0;
      Colocar(bloco, linha, x, y, Modo::Sobrepor);
    }
    return bloco;
  }

  // A justified line: its words from edge to edge of the block, the room left
  // shared among the spaces between them (the first spaces take a dot more
  // when it does not divide evenly).
  void Justificada(Imagem& bloco, const std::string& texto, int y,
                   const std::function<Imagem(const std::string&)>& desenhar) const {
    std::vector<Imagem> palavras;
    int ocupado = 0;
    for (std::size_t inicio = 0; inicio <= texto.size();) {
      std::size_t fim = texto.find(' ', inicio);
      if (fim == std::string::npos) fim = texto.size();
      palavras.push_back(desenhar(texto.substr(inicio, fim - inicio)));
      ocupado += palavras.back().Largura;
      inicio = fim + 1;
    }
    const int vaos = static_cast<int>(palavras.size()) - 1;
    const int sobra = std::max(0, fBloco.Largura - ocupado);
    int x = 0;
    for (int i = 0; i <= vaos; ++i) {
      Colocar(bloco, palavras[i], x, y, Modo::Sobrepor);
      x += palavras[i].Largura + (i < vaos ? sobra / vaos + (i < sobra % vaos ? 1 : 0) : 0);
    }
  }

  void DesenharBarras(const std::string& dados) {
    const auto& f = fCamposBarra;
    // A QR code is always upright: the printer takes no turn for it, ^FW's
    // neither.
    const int graus = fBarra.Tipo == Simbologia::QRCode ? 0 : Graus(Letra(Campo(f, 0), ' '), fOrientacaoPadrao);
    const Posicao p = Onde(graus);
    switch (fBarra.Tipo) {
      case Simbologia::QRCode: {
        // ^BQo,model,magnification,… with data "QA,text": error correction
        // (H, Q, M, L), then the input mode; manual mode names the
        // character mode before the text.
        const int ampliacao = std::clamp(Pontos(Campo(f, 2), fQ.Config().Dpi >= 300 ? 3 : 2), 1, 10);
        std::string texto = dados;
        int nivel = 2;
        if (const auto virgula = dados.find(','); virgula != std::string::npos && virgula <= 3) {
          const char ec = virgula > 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(dados[0]))) : 'Q';
          nivel = ec == 'L' ? 1 : ec == 'M' ? 2 : ec == 'Q' ? 3 : ec == 'H' ? 4 : 2;
          texto = dados.substr(virgula + 1);
          if (virgula >= 2 && std::toupper(static_cast<unsigned char>(dados[1])) == 'M' && !texto.empty()) {
            const char modo = static_cast<char>(std::toupper(static_cast<unsigned char>(texto[0])));
            texto.erase(0, modo == 'B' ? std::min<std::size_t>(5, texto.size()) : 1);
          }
        }
        return fQ.Simbolo2D(Simbologia::QRCode, texto, ampliacao, ampliacao, nivel, 0, p, ModoCampo());
      }
      case Simbologia::DataMatrix: {
        // ^BXo,module,quality,columns,rows,…
        const int modulo = std::clamp(Pontos(Campo(f, 1), fModulo), 1, 30);
        return fQ.Simbolo2D(Simbologia::DataMatrix, dados, modulo, modulo, 0, Pontos(Campo(f, 3)), p, ModoCampo(),
                            Pontos(Campo(f, 4)));
      }
      case Simbologia::PDF417: {
        // ^B7o,row height,security,columns,rows,…; the module is ^BY's.
        const int linha = std::clamp(Pontos(Campo(f, 1), fModulo * 3), 1, 255);
        const int seguranca = Pontos(Campo(f, 2), 0);
        return fQ.Simbolo2D(Simbologia::PDF417, dados, fModulo, linha, seguranca > 0 ? seguranca + 1 : 0,
                            Pontos(Campo(f, 3), 0), p, ModoCampo(), Pontos(Campo(f, 4), 0));
      }
      case Simbologia::MaxiCode: return MaxiCode(dados, p);
      case Simbologia::Aztec: {
        const int ampliacao = std::clamp(Pontos(Campo(f, 1), fQ.Config().Dpi >= 300 ? 3 : 2), 1, 10);
        return fQ.Simbolo2D(Simbologia::Aztec, dados, ampliacao, ampliacao, 0, 0, p, ModoCampo());
      }
      default: break;
    }
    const int altura = std::clamp(Pontos(Campo(f, fBarra.IndiceAltura), fAlturaBarrasPadrao), 1, 32000);
    const bool legenda = Letra(Campo(f, fBarra.IndiceLegenda), 'Y') != 'N';
    if (fBarra.Tipo == Simbologia::Code128) return Code128(dados, Letra(Campo(f, 5), 'N'), altura, legenda, p);
    fQ.Barras(fBarra.Tipo, dados, fModulo, altura, legenda, p, ModoCampo());
  }

  // ^BDmode: in modes 2 and 3 the data starts with the primary message,
  // service class (3 digits), country (3 digits) and postal code (9 digits in
  // mode 2, 6 characters in mode 3); the rest is the secondary message. A
  // reader gives the postal code, country and class back after the carrier
  // header "[)>RS01GSyy" when there is one, else first, each ended by GS.
  void MaxiCode(const std::string& dados, const Posicao& p) {
    const int modo = std::clamp(Pontos(Campo(fCamposBarra, 0), 2), 2, 6);
    if (modo > 3) return fQ.MaxiCode(modo, "", dados, dados, p, ModoCampo());
    const std::size_t postal = modo == 2 ? 9 : 6;
    if (dados.size() < 6 + postal) {
      return fQ.Aviso("ZPL: MaxiCode no modo " + std::to_string(modo) + " sem a mensagem primária: " + Visivel(dados));
    }
    const std::string classe = dados.substr(0, 3), pais = dados.substr(3, 3), cep = dados.substr(6, postal);
    const std::string secundaria = dados.substr(6 + postal);
    const std::string primaria = cep + '\x1d' + pais + '\x1d' + classe + '\x1d';
    const bool cabecalho = secundaria.size() >= 9 && secundaria.compare(0, 7,
                                                                        "[)>\x1e"
                                                                        "01\x1d") == 0;
    const std::string lido =
        cabecalho ? secundaria.substr(0, 9) + primaria + secundaria.substr(9) : primaria + secundaria;
    fQ.MaxiCode(modo, cep + pais + classe, secundaria, lido, p, ModoCampo());
  }

  // Code 128 data may carry the printer's invocation codes: ">;" starts in
  // subset C, ">:" in B, ">9" in A, ">5" to ">7" change subset, ">8" is FNC1
  // (GS1 data), "><" a ">" and ">=" a "~". The subsets only change how the
  // data is packed: the same data is drawn in the subsets libzint picks.
  void Code128(const std::string& dados, char modo, int altura, bool legenda, const Posicao& p) {
    // Without invocation codes the printer stays in subset B, digits too;
    // only the automatic mode packs digits in pairs.
    const bool soB = modo == 'N' && dados.find('>') == std::string::npos &&
                     std::all_of(dados.begin(), dados.end(), [](char c) { return c >= 32 && c < 127; });
    if (soB) return fQ.Barras(Simbologia::Code128B, dados, fModulo, altura, legenda, p, ModoCampo());
    if (modo == 'N' && dados.find('>') != std::string::npos) {
      // The subsets and function codes exactly where the data puts them.
      const SimboloCode128 s = ValoresCode128(dados);
      const auto ais = s.Gs1 ? ComoAIs(s.Lido) : std::nullopt;
      return fQ.BarrasCode128(s.Valores, s.Legivel, ais ? *ais : s.Lido, fModulo, altura, legenda, p, ModoCampo());
    }
    std::string texto;
    bool gs1 = modo == 'D' || modo == 'U';
    for (std::size_t i = 0; i < dados.size(); ++i) {
      if (dados[i] != '>' || i + 1 >= dados.size()) {
        texto += dados[i];
        continue;
      }
      const char c = dados[++i];
      if (c == '8') {
        texto += '\x1d';
        gs1 = true;
      } else if (c == '<') {
        texto += '>';
      } else if (c == '=') {
        texto += '~';
      } else if (c == '0') {
        texto += '^';
      } else if (!(c >= '1' && c <= '7') && c != '9' && c != ':' && c != ';') {
        texto += '>';
        texto += c;
      }
    }
    if (modo == 'U') {
      // UCC case mode: 19 digits (cut or padded with zeros on the right),
      // then their mod-10 check digit, after FNC1.
      std::string digitos;
      for (char c : texto)
        if (c >= '0' && c <= '9' && digitos.size() < 19) digitos += c;
      digitos.resize(19, '0');
      int soma = 0;
      for (std::size_t i = 0; i < digitos.size(); ++i) soma += (digitos[18 - i] - '0') * (i % 2 == 0 ? 3 : 1);
      digitos += static_cast<char>('0' + (10 - soma % 10) % 10);
      return fQ.BarrasGs1("[" + digitos.substr(0, 2) + "]" + digitos.substr(2), digitos, fModulo, altura, legenda, p,
                          ModoCampo());
    }
    if (gs1) {
      if (modo == 'D' && texto.find('(') != std::string::npos)
        return fQ.BarrasGs1(texto, texto, fModulo, altura, legenda, p, ModoCampo());
      if (const auto ais = ComoAIs(texto)) return fQ.BarrasGs1(*ais, *ais, fModulo, altura, legenda, p, ModoCampo());
      texto.erase(std::remove(texto.begin(), texto.end(), '\x1d'), texto.end());
    }
    fQ.Barras(Simbologia::Code128, texto, fModulo, altura, legenda, p, ModoCampo());
  }

  // A graphic at the field's place, each dot made multH by multV dots.
  void Grafico(const Imagem& imagem, int multH = 1, int multV = 1) {
    fDesenhou = true;
    fQ.Bloco(imagem, Onde(0), ModoCampo(), multH, multV);
  }

  void Caixa(const std::vector<std::string>& f) {
    fDesenhou = true;
    const int t = std::clamp(Pontos(Campo(f, 2), 1), 1, 32000);
    const int w = std::clamp(Pontos(Campo(f, 0), t), t, 32000), h = std::clamp(Pontos(Campo(f, 1), t), t, 32000);
    const Modo modo = Letra(Campo(f, 3), 'B') == 'W' && !fReverso && !fReversoRotulo ? Modo::Apagar : ModoCampo();
    // ^FT places the box by its bottom-left corner.
    const int x = fX, y = fBase ? fY - h : fY;
    if (w <= 2 * t || h <= 2 * t) {
      fQ.Caixa(x, y, w, h, modo);
      return;
    }
    fQ.Caixa(x, y, w, t, modo);
    fQ.Caixa(x, y + h - t, w, t, modo);
    fQ.Caixa(x, y + t, t, h - 2 * t, modo);
    fQ.Caixa(x + w - t, y + t, t, h - 2 * t, modo);
  }

  // ^GDwidth,height,thickness,colour,orientation: R leans right ("/"), L
  // left ("\").
  void Diagonal(const std::vector<std::string>& f) {
    fDesenhou = true;
    const int t = std::clamp(Pontos(Campo(f, 2), 1), 1, Alcance());
    const int w = std::clamp(Pontos(Campo(f, 0), t), 1, Alcance()),
              h = std::clamp(Pontos(Campo(f, 1), t), 1, Alcance());
    const bool direita = Letra(Campo(f, 4), 'R') != 'L';
    Imagem linha(w + t, h);
    for (int y = 0; y < h; ++y) {
      const int x0 = static_cast<int>(static_cast<long>(direita ? h - 1 - y : y) * w / std::max(1, h));
      for (int x = x0; x < x0 + t && x < linha.Largura; ++x) linha.Ponto(x, y) = 1;
    }
    const Modo modo = Letra(Campo(f, 3), 'B') == 'W' ? Modo::Apagar : ModoCampo();
    fQ.Bloco(linha, Onde(0), modo);
  }

  // ^GC diameter,thickness,colour and ^GE width,height,thickness,colour.
  void Elipse(const std::string& largura, const std::string& altura, const std::string& espessura,
              const std::string& cor) {
    fDesenhou = true;
    const int w = std::clamp(Pontos(largura, 3), 3, Alcance()), h = std::clamp(Pontos(altura, 3), 3, Alcance());
    const int t = std::clamp(Pontos(espessura, 1), 1, std::max(w, h));
    Imagem elipse(w, h);
    const double a = w / 2.0, b = h / 2.0, ai = std::max(0.0, a - t), bi = std::max(0.0, b - t);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = x + 0.5 - a, dy = y + 0.5 - b;
        const bool fora = dx * dx / (a * a) + dy * dy / (b * b) > 1.0;
        const bool dentro = ai > 0 && bi > 0 && dx * dx / (ai * ai) + dy * dy / (bi * bi) < 1.0;
        if (!fora && !dentro) elipse.Ponto(x, y) = 1;
      }
    fQ.Bloco(elipse, Onde(0), Letra(cor, 'B') == 'W' ? Modo::Apagar : ModoCampo());
  }

  // ^GFformat,data bytes,total bytes,bytes per row,data: drawn at once at the
  // field's place. Binary data (B) is taken by its length, as it may hold any
  // byte.
  std::size_t GraficoGF(std::string_view bytes, std::size_t inicio) {
    std::vector<std::string> f(1);
    std::size_t i = inicio;
    while (i < bytes.size() && f.size() < 5 && bytes[i] != fCircunflexo) {
      if (bytes[i] == fDelimitador)
        f.emplace_back();
      else if (bytes[i] != '\r' && bytes[i] != '\n')
        f.back() += bytes[i];
      ++i;
    }
    if (f.size() < 5) {
      fQ.Aviso("ZPL: ^GF incompleto");
      return Proximo(bytes, i);
    }
    const char formato = Letra(f[0], 'A');
    const std::size_t dadosBytes = static_cast<std::size_t>(std::max(0, Pontos(f[1])));
    const std::size_t total = static_cast<std::size_t>(std::max(0, Pontos(f[2])));
    const int porLinha = Pontos(f[3]);
    std::size_t fim;
    std::string_view dados;
    if (formato == 'B' || formato == 'C') {
      dados = bytes.substr(i, dadosBytes);
      fim = Proximo(bytes, i + dados.size());
    } else {
      fim = bytes.find(fCircunflexo, i);
      if (fim == std::string_view::npos) fim = bytes.size();
      dados = bytes.substr(i, fim - i);
    }
    bool crcConfere = true;
    const auto raster = porLinha * 8 <= Alcance() + 8 && total / std::max(1, porLinha) <= std::size_t(Alcance())
                            ? Raster(dados, total, porLinha, formato, &crcConfere)
                            : std::nullopt;
    if (!raster || raster->empty()) {
      fQ.Aviso("ZPL: ^GF inválido");
      return fim;
    }
    // Drawn all the same: the picture shows what the data holds.
    if (!crcConfere) fQ.Aviso("ZPL: ^GF com CRC que não confere: a impressora pode recusar o gráfico");
    Grafico(LerRaster(*raster, porLinha));
    return fim;
  }

  // ^DFname: the rest of the format, to the ^XZ, is kept under the name for
  // ^XF to recall, and prints nothing now.
  std::size_t GuardarFormato(std::string_view bytes, std::size_t inicio) {
    const std::size_t fimNome = Proximo(bytes, inicio);
    std::string nome;
    for (char c : bytes.substr(inicio, fimNome - inicio))
      if (c != '\r' && c != '\n') nome += c;
    std::size_t fim = fimNome;
    for (; fim < bytes.size(); ++fim)
      if (bytes[fim] == fCircunflexo && fim + 2 < bytes.size() &&
          std::toupper(static_cast<unsigned char>(bytes[fim + 1])) == 'X' &&
          std::toupper(static_cast<unsigned char>(bytes[fim + 2])) == 'Z')
        break;
    const std::string_view formato = bytes.substr(fimNome, fim - fimNome);
    std::size_t guardados = formato.size();
    for (const auto& [n, f] : fFormatos)
      if (n != NomeObjeto(nome)) guardados += f.size();
    if (guardados > kMaximoBytesFormatos)
      fQ.Aviso("ZPL: formato " + Visivel(nome) + " não cabe na memória da impressora: não guardado");
    else
      fFormatos[NomeObjeto(nome)] = std::string(formato);
    return fim;
  }

  // The stored format ^XF named, its numbered fields with the data given.
  void Reproduzir() {
    const auto it = fFormatos.find(fRecuperado);
    if (it == fFormatos.end()) return fQ.Aviso("ZPL: formato não guardado: " + Visivel(fRecuperado));
    if (it->second.size() > fOrcamento) {
      if (fOrcamento > 0) fQ.Aviso("ZPL: formatos guardados chamados vezes demais: os demais não são desenhados");
      fOrcamento = 0;
      fRecuperado.clear();
      return;
    }
    fOrcamento -= it->second.size();
    NovoCampo();
    fReproduzindo = true;
    Ler(it->second);
    fReproduzindo = false;
    fRecuperado.clear();
  }

  // ~DGname,total bytes,bytes per row,data (hexadecimal, compressed or not).
  void CarregarDG(const std::string& p) {
    std::vector<std::string> f(1);
    std::size_t i = 0;
    for (; i < p.size() && f.size() < 4; ++i) {
      if (p[i] == fDelimitador)
        f.emplace_back();
      else
        f.back() += p[i];
    }
    if (f.size() < 4) return fQ.Aviso("ZPL: imagem inválida: " + Campo(f, 0));
    const int porLinha = Pontos(f[2]);
    const auto raster =
        Raster(std::string_view(p).substr(i), static_cast<std::size_t>(std::max(0, Pontos(f[1]))), porLinha, 'A');
    Imagem imagem = raster ? LerRaster(*raster, porLinha) : Imagem();
    if (imagem.Pontos.empty()) return fQ.Aviso("ZPL: imagem inválida: " + f[0]);
    fQ.GuardarImagem(NomeObjeto(f[0]), std::move(imagem));
  }

  // ~DY name,format,extension,total bytes,bytes per row,data: binary data may
  // hold any byte, so it is taken by its length.
  std::size_t CarregarDY(std::string_view bytes, std::size_t inicio) {
    std::vector<std::string> f(1);
    std::size_t i = inicio;
    while (i < bytes.size() && f.size() < 6) {
      if (bytes[i] == fDelimitador)
        f.emplace_back();
      else
        f.back() += bytes[i];
      ++i;
    }
    const char formato = Letra(Campo(f, 1), 'A'), extensao = Letra(Campo(f, 2), 'G');
    const std::size_t total = static_cast<std::size_t>(std::max(0, Pontos(Campo(f, 3))));
    std::string_view dados;
    std::size_t fim;
    if (formato == 'A') {
      fim = Proximo(bytes, std::min(i, bytes.size()));
      dados = bytes.substr(std::min(i, bytes.size()), fim - std::min(i, bytes.size()));
    } else {
      dados = bytes.substr(std::min(i, bytes.size()), total);
      fim = Proximo(bytes, i + dados.size());
    }
    const std::string nome = NomeObjeto(Campo(f, 0));
    Imagem imagem;
    if (extensao == 'X' && formato == 'B') {
      imagem = LerPcx(dados);
    } else if (extensao == 'G') {
      const int porLinha = Pontos(Campo(f, 4));
      if (const auto raster = Raster(dados, total, porLinha, formato)) imagem = LerRaster(*raster, porLinha);
    }
    if (imagem.Largura == 0 || imagem.Altura == 0)
      fQ.Aviso("ZPL: imagem ~DY não desenhada: " + Campo(f, 0));
    else
      fQ.GuardarImagem(nome, std::move(imagem));
    return fim;
  }

  struct BlocoTexto {
    int Largura = 0, Linhas = 1, Espaco = 0;
    char Justificar = 'L';
  };

  Quadro& fQ;
  char fCircunflexo = '^', fTil = '~', fDelimitador = ',';
  bool fFormato = false, fDesenhou = false;
  int fCopias = 1;
  bool fGirar = false, fEspelhar = false;
  double fUnidade = 1.0;
  int fHomeX = 0, fHomeY = 0;
  int fDeslocamentoX = 0, fDeslocamentoY = 0;
  bool fReversoRotulo = false;
  int fX = 0, fY = 0;
  bool fBase = false;
  char fFontePadrao = 'A';
  std::set<char> fFontesCarregadas;
  int fAlturaPadrao = 0, fLarguraPadrao = 0;
  int fOrientacaoPadrao = 0;
  char fFonteCampo = 0;
  int fAlturaCampo = 0, fLarguraCampo = 0;
  int fOrientacaoCampo = 0;
  bool fReverso = false;
  char fIndicadorHex = 0;
  std::string fDados;
  int fNumeroCampo = -1;                         // ^FN
  std::map<std::string, std::string> fFormatos;  // by ^DF, for ^XF
  std::string fRecuperado;                       // the format ^XF recalls
  std::map<int, std::string> fValores;           // its fields' data, by number
  bool fReproduzindo = false;
  std::size_t fOrcamento = 0;  // bytes of stored formats the job may still read
  bool fTemBarra = false;
  Barra fBarra{};
  std::vector<std::string> fCamposBarra;
  bool fTemBloco = false;
  BlocoTexto fBloco;
  int fModulo = 2;               // ^BY's default module
  int fAlturaBarrasPadrao = 10;  // ^BY's default bar height
};

}  // namespace

void LerZpl(std::string_view bytes, Quadro& quadro) {
  LeitorZpl leitor(quadro);
  leitor.Orcamento(bytes.size());
  leitor.Ler(bytes);
}

}  // namespace visualizacao
