// EPL2 (and PPLB): one command per line, fields separated by commas, in dots
// from the top-left corner of the label (shifted by R). The image buffer
// holds its drawing until N clears it; P prints it.

#include <algorithm>
#include <cstdint>

#include "visualizacao/Leitores.h"

namespace visualizacao {

namespace {

// Fonts 1 to 5, advance, cell height, glyph width and height in dots, from
// the font table of the EPL2 programming manual: at 203 dpi 8x12, 10x16,
// 12x20, 14x24 and 32x48 glyphs (20.3, 16.9, 14.5, 12.7 and 5.6 characters
// per inch); at 300 dpi 12x20, 16x28, 20x36, 24x44 and 48x80.
constexpr Celula kFontes203[5] = {
    {10, 12, 8, 12}, {12, 16, 10, 16}, {14, 20, 12, 20}, {16, 24, 14, 24}, {36, 48, 32, 48}};
constexpr Celula kFontes300[5] = {
    {14, 20, 12, 20}, {18, 28, 16, 28}, {22, 36, 20, 36}, {26, 44, 24, 44}, {52, 80, 48, 80}};

// Fields of one command: the text after the command's name, split at commas
// outside double quotes; quoted fields lose their quotes and escapes.
std::vector<std::string> Campos(std::string_view c) {
  std::vector<std::string> campos(1);
  bool aspas = false;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const char ch = c[i];
    if (aspas) {
      if (ch == '\\' && i + 1 < c.size()) {
        campos.back() += c[++i];
      } else if (ch == '"') {
        aspas = false;
      } else {
        campos.back() += ch;
      }
    } else if (ch == '"') {
      aspas = true;
    } else if (ch == ',') {
      campos.emplace_back();
    } else {
      campos.back() += ch;
    }
  }
  return campos;
}

class LeitorEpl2 {
 public:
  explicit LeitorEpl2(Quadro& q) : q_(q) {}

  void Ler(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      // GW's raster may hold line feeds: it is taken by its size.
      if (bytes.substr(i, 2) == "GW") {
        i = Grafico(bytes, i + 2);
        continue;
      }
      std::size_t fim = bytes.find('\n', i);
      if (fim == std::string_view::npos) fim = bytes.size();
      std::string_view linha = bytes.substr(i, fim - i);
      i = fim + (fim < bytes.size() ? 1 : 0);
      if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
      if (linha.empty()) continue;
      if (linha.substr(0, 2) == "GM") {
        i = GuardarImagem(linha.substr(2), bytes, i);
        continue;
      }

      Comando(linha);
    }
  }

 private:
  using Tratador = void (LeitorEpl2::*)(std::string_view linha);
  struct Entrada {
    std::string_view Nome;
    Tratador Tratar;
  };
  // Every command read, by its name of one or two letters (case counts),
  // sorted for a binary search.
  static const Entrada kComandos[];

  void Comando(std::string_view c);

  // LOx,y,width,height draws black, LE flips what is below (XOR), LW white.
  void LinhaPreta(std::string_view c) { Linha(c, Modo::Sobrepor); }
  void LinhaInvertida(std::string_view c) { Linha(c, Modo::Inverter); }
  void LinhaBranca(std::string_view c) { Linha(c, Modo::Apagar); }

  void Linha(std::string_view c, Modo modo) {
    const auto f = Campos(c.substr(2));
    if (f.size() < 4) return Desconhecido(c);
    q_.Caixa(X(f[0]), Y(f[1]), Numero(f[2]), Numero(f[3]), modo);
  }

  // GGx,y,name
  void DesenharImagem(std::string_view c) {
    const auto f = Campos(c.substr(2));
    if (f.size() < 3) return Desconhecido(c);
    const Imagem* imagem = q_.ImagemGuardada(f[2]);
    if (!imagem) return q_.Aviso("EPL2: imagem não carregada: " + f[2]);
    q_.Bloco(*imagem, {X(f[0]), Y(f[1])}, Modo::Sobrepor);
  }

  // GKname
  void ApagarImagem(std::string_view c) { q_.ApagarImagem(Campos(c.substr(2))[0]); }

  // ZT prints from the top of the image buffer, ZB from the bottom.
  void ImprimirDoTopo(std::string_view) { girar_ = true; }
  void ImprimirDaBase(std::string_view) { girar_ = false; }

  // LSx1,y1,thickness,x2,y2: a slanted line.
  void LinhaInclinada(std::string_view c) {
    const auto f = Campos(c.substr(2));
    if (f.size() < 5) return Desconhecido(c);
    Diagonal(X(f[0]), Y(f[1]), std::clamp(Numero(f[2], 1), 1, 1000), X(f[3]), Y(f[4]));
  }

  // Settings (D density, S speed, O options, ...) and queries: nothing to
  // draw.
  void NadaADesenhar(std::string_view) {}

  // N
  void Limpar(std::string_view) { q_.Limpar(); }

  // I8,A is Windows-1252, I8,1 code page 850; the power-up page is 437.
  void PaginaDeCodigo(std::string_view c) {
    const auto f = Campos(c.substr(1));
    const std::string pagina = f.size() > 1 ? f[1] : "0";
    q_.Pagina(pagina == "A" ? PaginaCodigo::Windows1252 : pagina == "1" ? PaginaCodigo::Cp850 : PaginaCodigo::Cp437);
  }

  // Rx,y: the reference point.
  void Referencia(std::string_view c) {
    const auto f = Campos(c.substr(1));
    refX_ = Coordenada(Numero(f[0]));
    refY_ = f.size() > 1 ? Coordenada(Numero(f[1])) : 0;
  }

  // q: the label's width.
  void Largura(std::string_view c) {
    q_.Tamanho(Numero(c.substr(1)), 0);
    q_.Limpar();
  }

  // Q: the label's length.
  void Comprimento(std::string_view c) {
    q_.Tamanho(0, Numero(Campos(c.substr(1))[0]));
    q_.Limpar();
  }

  // Psets,copies
  void Imprimir(std::string_view c) {
    const auto f = Campos(c.substr(1));
    const std::int64_t conjuntos = std::max<std::int64_t>(1, Quantidade(f[0], 1));
    const std::int64_t copias = f.size() > 1 ? std::max<std::int64_t>(1, Quantidade(f[1], 1)) : 1;
    q_.Imprimir(conjuntos > INT64_MAX / copias ? INT64_MAX : conjuntos * copias, girar_);
  }

  // Xx1,y1,thickness,x2,y2: a box.
  void Caixa(std::string_view c) {
    const auto f = Campos(c.substr(1));
    if (f.size() < 5) return Desconhecido(c);
    const int x1 = X(f[0]), y1 = Y(f[1]), t = std::clamp(Numero(f[2]), 1, kCoordenadaMaxima);
    const int x2 = X(f[3]), y2 = Y(f[4]);
    q_.Caixa(x1, y1, x2 - x1, t);
    q_.Caixa(x1, y2 - t, x2 - x1, t);
    q_.Caixa(x1, y1, t, y2 - y1);
    q_.Caixa(x2 - t, y1, t, y2 - y1);
  }

  // GWx,y,bytes per row,rows,raster: 0 bits print black.
  std::size_t Grafico(std::string_view bytes, std::size_t inicio) {
    std::vector<std::string> f(1);
    std::size_t i = inicio;
    while (i < bytes.size() && f.size() < 5 && bytes[i] != '\n') {
      if (bytes[i] == ',')
        f.emplace_back();
      else
        f.back() += bytes[i];
      ++i;
    }
    const int porLinha = f.size() == 5 ? Numero(f[2]) : 0, linhas = f.size() == 5 ? Numero(f[3]) : 0;
    if (porLinha <= 0 || linhas <= 0 || static_cast<long>(porLinha) * linhas > (2L << 20)) {
      Desconhecido("GW" + std::string(bytes.substr(inicio, std::min<std::size_t>(i - inicio, 40))));
      const std::size_t fim = bytes.find('\n', i);
      return fim == std::string_view::npos ? bytes.size() : fim + 1;
    }
    std::string raster(bytes.substr(i, static_cast<std::size_t>(porLinha) * linhas));
    for (char& b : raster) b = static_cast<char>(~b);
    q_.Bloco(LerRaster(raster, porLinha), {X(f[0]), Y(f[1])}, Modo::Sobrepor);
    std::size_t fim = i + raster.size();
    if (fim < bytes.size() && bytes[fim] == '\r') ++fim;
    if (fim < bytes.size() && bytes[fim] == '\n') ++fim;
    return fim;
  }

  // A line from (x1, y1) to (x2, y2), `espessura` dots thick.
  void Diagonal(int x1, int y1, int espessura, int x2, int y2) {
    const long passos = std::min(8000L, std::max(std::labs(x2 - x1), std::labs(y2 - y1)));
    for (long i = 0; i <= passos; ++i) {
      const int x = x1 + static_cast<int>(passos ? (x2 - x1) * i / passos : 0);
      const int y = y1 + static_cast<int>(passos ? (y2 - y1) * i / passos : 0);
      q_.Caixa(x, y, espessura, espessura);
    }
  }

  // b x,y,type,options…,"data": QR (Q), PDF417 (P), Data Matrix (D) and
  // Aztec (A); options are a letter and a number each.
  void Simbolo2D(std::string_view c) {
    const auto f = Campos(c.substr(1));
    if (f.size() < 4 || f[2].empty()) return Desconhecido(c);
    auto opcao = [&](char letra, int padrao) {
      for (std::size_t i = 3; i + 1 < f.size(); ++i)
        if (!f[i].empty() && f[i][0] == letra) return Numero(f[i].substr(1), padrao);
      return padrao;
    };
    auto letraOpcao = [&](char letra) {
      for (std::size_t i = 3; i + 1 < f.size(); ++i)
        if (f[i].size() == 2 && f[i][0] == letra) return f[i][1];
      return '\0';
    };
    const Posicao p{X(f[0]), Y(f[1])};
    const std::string& dados = f.back();
    switch (f[2][0]) {
      case 'Q': {
        const char ec = letraOpcao('e');
        const int nivel = ec == 'L' ? 1 : ec == 'Q' ? 3 : ec == 'H' ? 4 : 2;
        const int escala = std::clamp(opcao('s', 3), 1, 99);
        return q_.Simbolo2D(Simbologia::QRCode, dados, escala, escala, nivel, 0, p, Modo::Sobrepor);
      }
      case 'P': {
        const int modulo = std::clamp(opcao('x', 2), 1, 30);
        return q_.Simbolo2D(Simbologia::PDF417, dados, modulo, std::clamp(opcao('y', modulo * 4), 1, 255),
                            opcao('s', -1) + 1, opcao('c', 0), p, Modo::Sobrepor);
      }
      case 'D': {
        const int modulo = std::clamp(opcao('h', 4), 1, 30);
        return q_.Simbolo2D(Simbologia::DataMatrix, dados, modulo, modulo, 0, 0, p, Modo::Sobrepor);
      }
      case 'A': {
        const int modulo = std::clamp(opcao('m', 4), 1, 30);
        return q_.Simbolo2D(Simbologia::Aztec, dados, modulo, modulo, 0, 0, p, Modo::Sobrepor);
      }
      default: q_.Aviso("EPL2: tipo de código 2D não desenhado: " + Visivel(c));
    }
  }

  void Desconhecido(std::string_view c) { q_.Aviso("EPL2: comando desconhecido: " + Visivel(c)); }

  // Positions from the reference point.
  int X(const std::string& x) const { return Coordenada(std::int64_t{refX_} + Numero(x)); }
  int Y(const std::string& y) const { return Coordenada(std::int64_t{refY_} + Numero(y)); }

  Posicao Onde(const std::string& x, const std::string& y, const std::string& rotacao) const {
    return {X(x), Y(y), (Numero(rotacao) & 3) * 90, Ancora::SuperiorEsquerda};
  }

  void Texto(std::string_view c) {
    const auto f = Campos(c.substr(1));
    if (f.size() < 8) return Desconhecido(c);
    // Fonts 6 and 7 (numerals) have font 3's size; a font downloaded to the
    // printer (a letter) is drawn in font 3, the usual body size.
    const int numero = Numero(f[3]);
    const int fonte = numero >= 1 && numero <= 5 ? numero : 3;
    const int dpi = q_.Config().Dpi;
    const Celula celula = dpi >= 300 ? Escalar(kFontes300[fonte - 1], dpi * 203 / 300) : kFontes203[fonte - 1];
    q_.Texto(f[7], celula, std::clamp(Numero(f[4], 1), 1, 9), std::clamp(Numero(f[5], 1), 1, 9), Onde(f[0], f[1], f[2]),
             f[6] == "R" ? Modo::Negativo : Modo::Sobrepor);
  }

  void Barras(std::string_view c) {
    const auto f = Campos(c.substr(1));
    if (f.size() < 9) return Desconhecido(c);
    const std::string& sel = f[3];
    Simbologia s;
    if (sel == "E30" || sel == "E32" || sel == "E35")
      s = Simbologia::EAN13;
    else if (sel == "E80" || sel == "E82" || sel == "E85")
      s = Simbologia::EAN8;
    else if (sel == "UA0" || sel == "UA2" || sel == "UA5")
      s = Simbologia::UPCA;
    else if (sel == "UE0" || sel == "UE2" || sel == "UE5")
      s = Simbologia::UPCE;
    else if (sel == "1" || sel == "1A" || sel == "1B" || sel == "1C" || sel == "1E")
      s = Simbologia::Code128;
    else if (sel == "3" || sel == "3C")
      s = Simbologia::Code39;
    else if (sel == "9")
      s = Simbologia::Code93;
    else if (sel == "K")
      s = Simbologia::Codabar;
    else if (sel == "L")
      s = Simbologia::MSI;
    else if (sel == "2" || sel == "2C" || sel == "2D")
      s = Simbologia::Interleaved2de5;
    else if (sel == "P")
      s = Simbologia::Postnet;
    else
      return q_.Aviso("EPL2: tipo de código de barras não desenhado: " + Visivel(c));
    // The wide bar's width in dots, for the codes that have one.
    q_.Barras(s, f[8], Numero(f[4], 1), Numero(f[6]), f[7] == "B", Onde(f[0], f[1], f[2]), Modo::Sobrepor,
              Numero(f[5], 0));
  }

  // GM"NAME",size then the PCX file.
  std::size_t GuardarImagem(std::string_view c, std::string_view bytes, std::size_t dados) {
    const std::size_t fimNome = c.size() > 1 && c[0] == '"' ? c.find('"', 1) : std::string_view::npos;
    if (fimNome == std::string_view::npos) {
      Desconhecido(std::string("GM") + std::string(c));
      return dados;
    }
    const std::string nome(c.substr(1, fimNome - 1));
    std::string_view tamanhoTexto = c.substr(fimNome + 1);
    if (!tamanhoTexto.empty() && tamanhoTexto[0] == ',')
      tamanhoTexto.remove_prefix(1);
    else
      q_.Aviso("EPL2: GM sem a vírgula entre o nome e o tamanho: " + Visivel(std::string("GM") + std::string(c)));
    const std::int64_t tamanho = std::max<std::int64_t>(0, Quantidade(tamanhoTexto, 0));
    const std::size_t resta = bytes.size() - std::min(dados, bytes.size());
    // A size past the data would take the rest of the job for the picture.
    if (std::uint64_t(tamanho) > resta) {
      q_.Aviso("EPL2: GM de " + std::to_string(tamanho) + " bytes passa do fim dos dados (" + std::to_string(resta) +
               " bytes): imagem " + nome + " não guardada");
      return dados;
    }
    const std::string_view arquivo = bytes.substr(std::min(dados, bytes.size()), std::size_t(tamanho));
    Imagem imagem = LerPcx(arquivo);
    if (imagem.Largura == 0)
      q_.Aviso("EPL2: imagem inválida: " + nome);
    else
      q_.GuardarImagem(nome, std::move(imagem));
    return dados + arquivo.size();
  }

  Quadro& q_;
  int refX_ = 0, refY_ = 0;
  bool girar_ = false;
};

constexpr LeitorEpl2::Entrada LeitorEpl2::kComandos[] = {
    {"A", &LeitorEpl2::Texto},          {"AU", &LeitorEpl2::NadaADesenhar},  {"B", &LeitorEpl2::Barras},
    {"D", &LeitorEpl2::NadaADesenhar},  {"EI", &LeitorEpl2::NadaADesenhar},  {"EK", &LeitorEpl2::NadaADesenhar},
    {"ES", &LeitorEpl2::NadaADesenhar}, {"GG", &LeitorEpl2::DesenharImagem}, {"GI", &LeitorEpl2::NadaADesenhar},
    {"GK", &LeitorEpl2::ApagarImagem},  {"I", &LeitorEpl2::PaginaDeCodigo},  {"JB", &LeitorEpl2::NadaADesenhar},
    {"JC", &LeitorEpl2::NadaADesenhar}, {"JF", &LeitorEpl2::NadaADesenhar},  {"LE", &LeitorEpl2::LinhaInvertida},
    {"LO", &LeitorEpl2::LinhaPreta},    {"LS", &LeitorEpl2::LinhaInclinada}, {"LW", &LeitorEpl2::LinhaBranca},
    {"N", &LeitorEpl2::Limpar},         {"O", &LeitorEpl2::NadaADesenhar},   {"OD", &LeitorEpl2::NadaADesenhar},
    {"OE", &LeitorEpl2::NadaADesenhar}, {"P", &LeitorEpl2::Imprimir},        {"Q", &LeitorEpl2::Comprimento},
    {"R", &LeitorEpl2::Referencia},     {"S", &LeitorEpl2::NadaADesenhar},   {"TS", &LeitorEpl2::NadaADesenhar},
    {"TT", &LeitorEpl2::NadaADesenhar}, {"UE", &LeitorEpl2::NadaADesenhar},  {"UF", &LeitorEpl2::NadaADesenhar},
    {"UG", &LeitorEpl2::NadaADesenhar}, {"UI", &LeitorEpl2::NadaADesenhar},  {"UN", &LeitorEpl2::NadaADesenhar},
    {"UP", &LeitorEpl2::NadaADesenhar}, {"UQ", &LeitorEpl2::NadaADesenhar},  {"US", &LeitorEpl2::NadaADesenhar},
    {"X", &LeitorEpl2::Caixa},          {"ZB", &LeitorEpl2::ImprimirDaBase}, {"ZN", &LeitorEpl2::NadaADesenhar},
    {"ZS", &LeitorEpl2::NadaADesenhar}, {"ZT", &LeitorEpl2::ImprimirDoTopo}, {"b", &LeitorEpl2::Simbolo2D},
    {"oR", &LeitorEpl2::NadaADesenhar}, {"q", &LeitorEpl2::Largura},         {"xa", &LeitorEpl2::NadaADesenhar},
};

// A two-letter name is looked up before a one-letter one.
void LeitorEpl2::Comando(std::string_view c) {
  static_assert(std::ranges::is_sorted(kComandos, {}, &Entrada::Nome));
  for (const std::string_view nome : {c.substr(0, 2), c.substr(0, 1)}) {
    const auto e = std::ranges::lower_bound(kComandos, nome, {}, &Entrada::Nome);
    if (e != std::end(kComandos) && e->Nome == nome) return (this->*e->Tratar)(c);
  }
  Desconhecido(c);
}

}  // namespace

void LerEpl2(std::string_view bytes, Quadro& quadro) { LeitorEpl2(quadro).Ler(bytes); }

}  // namespace visualizacao
