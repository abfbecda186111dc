// ZPL II: ^ and ~ commands between ^XA and ^XZ, in dots from the label home
// (^LH); a field starts at ^FO and is drawn at ^FS.

#include <algorithm>
#include <cctype>

#include "visualizacao/Leitores.h"

namespace visualizacao {

namespace {

// Resident bitmap fonts at 203 dpi, after the font matrices of the ZPL II
// programming guide (height x width, plus the gap between characters):
// A 9x5+1, B 11x7+2, C and D 18x10+2, E (OCR-B) 28x15+5, F 26x13+3,
// G 60x40+8, H (OCR-A) 21x13+6. A font the printer does not hold is drawn
// as font A, the printer's default.
Celula FonteBitmap(char fonte) {
  switch (fonte) {
    case 'B': return {9, 11, 7, 11};
    case 'C':
    case 'D': return {12, 18, 10, 18};
    case 'E': return {20, 28, 15, 28};
    case 'F': return {16, 26, 13, 26};
    case 'G': return {48, 60, 40, 60};
    case 'H': return {19, 21, 13, 21};
    default: return {6, 9, 5, 9};
  }
}

int Graus(char o, int padrao) {
  switch (o) {
    case 'N': return 0;
    case 'R': return 90;
    case 'I': return 180;
    case 'B': return 270;
    default: return padrao;
  }
}

std::vector<std::string> Campos(std::string_view c) {
  std::vector<std::string> campos(1);
  for (char ch : c) {
    if (ch == ',')
      campos.emplace_back();
    else
      campos.back() += ch;
  }
  return campos;
}

std::string Campo(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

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

// ^A and ^CF heights and widths: 10 to 32000 dots on the printer, and a
// field's own bitmap font when absent.
int TamanhoFonte(const std::string& campo, int padrao) { return std::clamp(Numero(campo, padrao), 0, 32000); }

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
      {"BC", {Simbologia::Code128, 1, 2}},
      {"BA", {Simbologia::Code93, 1, 2}},
      {"B3", {Simbologia::Code39, 2, 3}},
      {"BK", {Simbologia::Codabar, 2, 3}},
      {"BM", {Simbologia::MSI, 2, 3}},
      {"B1", {Simbologia::Code11, 2, 3}},
  };
  for (const auto& [n, t] : kTipos)
    if (nome == n) {
      b = t;
      return true;
    }
  return false;
}

class LeitorZpl {
 public:
  explicit LeitorZpl(Quadro& q) : fQ(q) {}

  void Ler(std::string_view bytes) {
    std::size_t i = bytes.find_first_of("^~");
    while (i < bytes.size()) {
      const char prefixo = bytes[i];
      std::string nome;
      std::size_t inicio;
      if (prefixo == '^' && i + 1 < bytes.size() && (bytes[i + 1] == 'A' || bytes[i + 1] == 'a') &&
          i + 2 < bytes.size() && bytes[i + 2] != ',') {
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
      std::size_t fim = bytes.find_first_of("^~", inicio);
      if (fim == std::string_view::npos) fim = bytes.size();
      std::string parametros;
      for (char c : bytes.substr(inicio, fim - inicio))
        if (c != '\r' && c != '\n') parametros += c;
      Comando(prefixo, nome, parametros);
      i = fim;
    }
  }

 private:
  void Comando(char prefixo, const std::string& nome, const std::string& p) {
    const auto f = Campos(p);
    if (nome == "XA") {
      fQ.Limpar();
      fCopias = 1;
      NovoCampo();
    } else if (nome == "XZ") {
      fQ.Imprimir(fCopias, fGirar);
    } else if (nome == "FO") {
      fX = Coordenada(std::int64_t{fHomeX} + Numero(Campo(f, 0)));
      fY = Coordenada(std::int64_t{fHomeY} + Numero(Campo(f, 1)));
    } else if (nome == "A") {
      fOrientacaoCampo = Graus(Campo(f, 0).empty() ? ' ' : Campo(f, 0)[0], fOrientacaoPadrao);
      fAlturaCampo = TamanhoFonte(Campo(f, 1), 0);
      fLarguraCampo = TamanhoFonte(Campo(f, 2), 0);
    } else if (nome == "CF") {
      if (!p.empty()) fFontePadrao = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
      fAlturaPadrao = TamanhoFonte(Campo(f, 1), fAlturaPadrao);
      fLarguraPadrao = TamanhoFonte(Campo(f, 2), fLarguraPadrao);
    } else if (nome == "FW") {
      fOrientacaoPadrao = Graus(p.empty() ? 'N' : p[0], 0);
    } else if (nome == "FR") {
      fReverso = true;
    } else if (nome == "FH") {
      fIndicadorHex = p.empty() ? '_' : p[0];
    } else if (nome == "FD") {
      fDados = p;
    } else if (nome == "FS") {
      Desenhar();
      NovoCampo();
    } else if (nome == "BY") {
      fModulo = std::max(1, Numero(Campo(f, 0), fModulo));
      fAlturaBarrasPadrao = Numero(Campo(f, 2), fAlturaBarrasPadrao);
    } else if (Barra b; TipoBarras(nome, b)) {
      fBarra = b;
      fTemBarra = true;
      fCamposBarra = f;
    } else if (nome == "GB") {
      Caixa(f);
    } else if (nome == "XG") {
      const Imagem* imagem = fQ.ImagemGuardada(NomeObjeto(Campo(f, 0)));
      if (!imagem) return fQ.Aviso("ZPL: imagem não carregada: " + Campo(f, 0));
      fQ.Bloco(*imagem, {fX, fY, 0, Ancora::CaixaSuperiorEsquerda}, fReverso ? Modo::Inverter : Modo::Sobrepor,
               Numero(Campo(f, 1), 1), Numero(Campo(f, 2), 1));
    } else if (nome == "DG") {
      CarregarDG(f);
    } else if (nome == "ID") {
      fQ.ApagarImagem(NomeObjeto(p));
    } else if (nome == "PQ") {
      fCopias = std::max(1, Numero(Campo(f, 0), 1));
    } else if (nome == "PO") {
      fGirar = !p.empty() && p[0] == 'I';
    } else if (nome == "LH") {
      fHomeX = Coordenada(Numero(Campo(f, 0)));
      fHomeY = Coordenada(Numero(Campo(f, 1)));
    } else if (nome == "PW") {
      fQ.Tamanho(Numero(p), 0);
    } else if (nome == "LL") {
      fQ.Tamanho(0, Numero(Campo(f, 0)));
    } else if (nome == "MC" || nome == "SD" || nome == "PR" || nome == "PH" || nome == "JS" || nome == "FX" ||
               nome == "CI" || nome == "MD") {
      // print settings and comments: nothing to draw
    } else {
      fQ.Aviso("ZPL: comando desconhecido: " + Visivel(std::string(1, prefixo) + nome + p));
    }
  }

  void NovoCampo() {
    fX = fHomeX;
    fY = fHomeY;
    fReverso = false;
    fIndicadorHex = 0;
    fDados.clear();
    fTemBarra = false;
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
    const std::string dados = DadosDoCampo();
    const Modo modo = fReverso ? Modo::Inverter : Modo::Sobrepor;
    if (fTemBarra) {
      const auto& f = fCamposBarra;
      const std::string o = Campo(f, 0);
      const int graus = Graus(o.empty() ? ' ' : o[0], fOrientacaoPadrao);
      const int altura = Numero(Campo(f, fBarra.IndiceAltura), fAlturaBarrasPadrao);
      const std::string legenda = Campo(f, fBarra.IndiceLegenda);
      fQ.Barras(fBarra.Tipo, dados, fModulo, altura, legenda != "N", {fX, fY, graus, Ancora::CaixaSuperiorEsquerda},
                modo);
      return;
    }
    if (dados.empty()) return;
    const char fonte = fFonteCampo ? fFonteCampo : fFontePadrao;
    const int h = fFonteCampo ? fAlturaCampo : fAlturaPadrao;
    const int w = fFonteCampo ? fLarguraCampo : fLarguraPadrao;
    const int dpi = fQ.Config().Dpi;
    const Posicao p{fX, fY, fOrientacaoCampo, Ancora::CaixaSuperiorEsquerda};
    if (fonte == '0') {
      // The scalable font: the height in dots as asked, about half as wide.
      const int altura = h > 0 ? h : Escalar({0, 15, 0, 0}, dpi).Altura;
      const int largura = w > 0 ? w : altura;
      const int avanco = std::max(1, largura * 55 / 100);
      fQ.Texto(dados, {avanco, altura, std::max(1, avanco * 8 / 10), std::max(1, altura * 7 / 10)}, 1, 1, p, modo);
      return;
    }
    // Bitmap fonts grow by whole multiples of their matrix.
    const Celula c = Escalar(FonteBitmap(fonte), dpi);
    const int mv = std::max(1, h / c.Altura);
    const int mh = w > 0 ? std::max(1, w / c.GlifoLargura) : mv;
    fQ.Texto(dados, c, mh, mv, p, modo);
  }

  void Caixa(const std::vector<std::string>& f) {
    const int t = std::clamp(Numero(Campo(f, 2), 1), 1, kCoordenadaMaxima);
    const int w = std::clamp(Numero(Campo(f, 0), t), t, kCoordenadaMaxima);
    const int h = std::clamp(Numero(Campo(f, 1), t), t, kCoordenadaMaxima);
    const Modo modo = fReverso ? Modo::Inverter : Modo::Sobrepor;
    if (w <= 2 * t || h <= 2 * t) {
      fQ.Caixa(fX, fY, w, h, modo);
      return;
    }
    fQ.Caixa(fX, fY, w, t, modo);
    fQ.Caixa(fX, fY + h - t, w, t, modo);
    fQ.Caixa(fX, fY + t, t, h - 2 * t, modo);
    fQ.Caixa(fX + w - t, fY + t, t, h - 2 * t, modo);
  }

  // ~DG name,total bytes,bytes per row,hexadecimal data.
  void CarregarDG(const std::vector<std::string>& f) {
    const int porLinha = Numero(Campo(f, 2));
    std::string hex;
    for (std::size_t i = 3; i < f.size(); ++i) hex += f[i];
    std::string raster;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      if (Hex(hex[i]) < 0 || Hex(hex[i + 1]) < 0)
        return fQ.Aviso("ZPL: imagem ~DG em formato não desenhado: " + Campo(f, 0));
      raster += static_cast<char>(Hex(hex[i]) * 16 + Hex(hex[i + 1]));
    }
    if (porLinha <= 0 || raster.size() < static_cast<std::size_t>(porLinha))
      return fQ.Aviso("ZPL: imagem inválida: " + Campo(f, 0));
    fQ.GuardarImagem(NomeObjeto(Campo(f, 0)), LerRaster(raster, porLinha));
  }

  // ~DY name,format,extension,total bytes,bytes per row,data: binary data may
  // hold any byte, so it is taken by its length.
  std::size_t CarregarDY(std::string_view bytes, std::size_t inicio) {
    std::vector<std::string> f(1);
    std::size_t i = inicio;
    while (i < bytes.size() && f.size() < 6) {
      if (bytes[i] == ',')
        f.emplace_back();
      else
        f.back() += bytes[i];
      ++i;
    }
    const std::size_t total = static_cast<std::size_t>(std::max(0, Numero(Campo(f, 3))));
    const std::string_view dados = bytes.substr(std::min(i, bytes.size()), total);
    const std::string nome = NomeObjeto(Campo(f, 0));
    Imagem imagem;
    if (Campo(f, 1) == "B" && Campo(f, 2) == "X") imagem = LerPcx(dados);
    if (imagem.Largura == 0)
      fQ.Aviso("ZPL: imagem ~DY não desenhada: " + Campo(f, 0));
    else
      fQ.GuardarImagem(nome, std::move(imagem));
    const std::size_t fim = i + dados.size();
    const std::size_t proximo = bytes.find_first_of("^~", fim);
    return proximo == std::string_view::npos ? bytes.size() : proximo;
  }

  Quadro& fQ;
  int fCopias = 1;
  bool fGirar = false;
  int fHomeX = 0, fHomeY = 0;
  int fX = 0, fY = 0;
  char fFontePadrao = 'A';
  int fAlturaPadrao = 0, fLarguraPadrao = 0;
  int fOrientacaoPadrao = 0;
  char fFonteCampo = 0;
  int fAlturaCampo = 0, fLarguraCampo = 0;
  int fOrientacaoCampo = 0;
  bool fReverso = false;
  char fIndicadorHex = 0;
  std::string fDados;
  bool fTemBarra = false;
  Barra fBarra{};
  std::vector<std::string> fCamposBarra;
  int fModulo = 2;               // ^BY's default module
  int fAlturaBarrasPadrao = 10;  // ^BY's default bar height
};

}  // namespace

void LerZpl(std::string_view bytes, Quadro& quadro) { LeitorZpl(quadro).Ler(bytes); }

}  // namespace visualizacao
