// PPLA (Datamax DPL): STX system commands, and label formats from STX L to E
// whose records are placed by row and column from the label's bottom-left
// corner, in tenths of a millimetre (STX m) or hundredths of an inch (STX n).

#include <algorithm>
#include <cctype>
#include <cmath>

#include "visualizacao/Leitores.h"

namespace visualizacao {

namespace {

constexpr char STX = 0x02;

// Fonts 0 to 8 at 203 dpi: advance, cell height, glyph width and height in
// dots, after the font table of the DPL programmer's manual (font 0 is the
// 5x7 font, 7 and 8 are OCR-A and OCR-B). Font 9 is scalable: its sub-font
// gives the height in points.
constexpr Celula kFontes[9] = {
    {6, 7, 5, 7},     {9, 13, 7, 13},   {12, 18, 10, 18}, {16, 27, 14, 27}, {21, 36, 18, 36},
    {21, 52, 18, 52}, {36, 64, 32, 64}, {17, 24, 15, 24}, {22, 24, 20, 24},
};

int Multiplicador(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'O') return c - 55;
  return 1;  // 0 counts as 1
}

int Graus(char rotacao) {
  switch (rotacao) {
    case '2': return 270;  // 90 degrees counter-clockwise
    case '3': return 180;
    case '4': return 90;
    default: return 0;
  }
}

class LeitorPpla {
 public:
  explicit LeitorPpla(Quadro& q) : q_(q) {}

  void Ler(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      std::size_t fim = bytes.find_first_of("\r\n", i);
      if (fim == std::string_view::npos) fim = bytes.size();
      const std::string_view linha = bytes.substr(i, fim - i);
      i = fim + (fim < bytes.size() ? 1 : 0);
      if (linha.empty()) continue;
      if (linha.size() >= 4 && linha[0] == STX && linha[1] == 'I') {
        i = CarregarImagem(linha, bytes, i);
        continue;
      }
      if (linha[0] == 0x01) continue;  // SOH: immediate status and reset commands
      if (linha[0] == STX)
        Sistema(linha.substr(1));
      else if (formato_)
        Formato(linha);
      else
        q_.Aviso("PPLA: comando fora de um formato de etiqueta: " + Visivel(linha));
    }
  }

 private:
  void Sistema(std::string_view c) {
    if (c.empty()) return;
    switch (c[0]) {
      case 'L':
        formato_ = true;
        copias_ = 1;
        modo_ = Modo::Inverter;  // XOR is the printer's default attribute
        linhaOffset_ = colunaOffset_ = 0;
        pontoH_ = pontoV_ = 1;
        q_.Limpar();
        return;
      case 'm': metrico_ = true; return;
      case 'n': metrico_ = false; return;
      case 'Q':  // clear memory
      case 'f':  // stop position (label advance)
      case 'c':  // continuous label length
      case 'O':  // start of print offset
      case 'M':  // maximum label length
      case 'V':  // cutter and present sensor
      case 'e':  // sensor type
      case 'K':  // configuration
      case 'S':  // feed speed
      case 'd':  // double buffer
        return;
      case 'y':
        if (c.size() >= 4 && c[1] == 'S') return ConjuntoDeSimbolos(c.substr(2, 2));
        break;
      default: break;
    }
    q_.Aviso("PPLA: comando desconhecido: " + Visivel(std::string(1, STX) + std::string(c)));
  }

  // ySxx: W1 is Windows-1252 (Latin 1), PM code page 850; the power-up set is 437.
  void ConjuntoDeSimbolos(std::string_view conjunto) {
    q_.Pagina(conjunto == "W1"   ? PaginaCodigo::Windows1252
              : conjunto == "PM" ? PaginaCodigo::Cp850
                                 : PaginaCodigo::Cp437);
  }

  void Formato(std::string_view c) {
    if (c[0] >= '1' && c[0] <= '4' && c.size() >= 15) {
      Registro(c);
      return;
    }
    switch (c[0]) {
      case 'E':
        q_.Imprimir(copias_);
        formato_ = false;
        return;
      case 'Q': copias_ = std::max<std::int64_t>(1, Quantidade(c.substr(1), 1)); return;
      case 'H':  // heat
      case 'P':  // print speed
      case 'S':  // slew speed
      case 'z':  // zero drawn with or without a slash
      case 'T':  // field data line terminator
      case 'U':  // the field before may be replaced
        return;
      case 'y':
        if (c.size() >= 4 && c[1] == 'S') ConjuntoDeSimbolos(c.substr(2, 2));
        return;
      case 'D':
        if (c.size() == 3) {
          pontoH_ = std::max(1, c[1] - '0');
          pontoV_ = std::max(1, c[2] - '0');
        }
        return;
      case 'A': {
        const int a = Numero(c.substr(1), 1);
        modo_ = a == 5 ? Modo::Negativo : a == 1 ? Modo::Inverter : Modo::Sobrepor;
        return;
      }
      case 'C': colunaOffset_ = Pontos(Numero(c.substr(1))); return;
      case 'R': linhaOffset_ = Pontos(Numero(c.substr(1))); return;
      case 'm': metrico_ = true; return;
      case 'n': metrico_ = false; return;
      default: q_.Aviso("PPLA: comando desconhecido: " + Visivel(c));
    }
  }

  int Pontos(int unidades) const {
    const double dpi = q_.Config().Dpi;
    return Coordenada(std::llround(unidades * dpi / (metrico_ ? 254.0 : 100.0)));
  }

  // Row and column give the field's bottom-left corner.
  Posicao Onde(std::string_view c, char rotacao) const {
    const int linha = Pontos(Numero(c.substr(7, 4))) + linhaOffset_;
    const int coluna = Pontos(Numero(c.substr(11, 4))) + colunaOffset_;
    return {coluna, q_.Altura() - linha, Graus(rotacao), Ancora::InferiorEsquerda};
  }

  void Registro(std::string_view c) {
    const char tipo = c[1];
    const Posicao p = Onde(c, c[0]);
    const std::string dados(c.substr(15));
    if (tipo == '9') {
      // The scalable font: its sub-font is the height in points.
      const int pontos = std::max(4, Numero(c.substr(4, 3), 10));
      // The multipliers stretch it as they do the bitmap fonts.
      const int altura = pontos * q_.Config().Dpi / 72;
      const int mh = Multiplicador(c[2]) * pontoH_, mv = Multiplicador(c[3]) * pontoV_;
      q_.TextoContorno(dados, altura * mv, mh == mv ? 0 : altura * mh, Contorno::Condensada, p, modo_);
      return;
    }
    if (tipo >= '0' && tipo <= '8') {
      q_.Texto(dados, Escalar(kFontes[tipo - '0'], q_.Config().Dpi), Multiplicador(c[2]) * pontoH_,
               Multiplicador(c[3]) * pontoV_, p, modo_);
      return;
    }
    if (tipo == 'X' && c.size() >= 16) {
      LinhaOuCaixa(c, p);
      return;
    }
    if (tipo == 'Y') {
      const Imagem* imagem = q_.ImagemGuardada(dados);
      if (!imagem) {
        q_.Aviso("PPLA: imagem não carregada: " + dados);
        return;
      }
      q_.Bloco(*imagem, p, modo_, Multiplicador(c[2]), Multiplicador(c[3]));
      return;
    }
    if (tipo == 'W' || tipo == 'z') {
      Simbolo2D(c);
      return;
    }
    const char maiuscula = static_cast<char>(tipo >= 'a' && tipo <= 't' ? tipo - 32 : tipo);
    Simbologia s;
    switch (maiuscula) {
      case 'A': s = Simbologia::Code39; break;
      case 'B': s = Simbologia::UPCA; break;
      case 'C': s = Simbologia::UPCE; break;
      case 'D':
      case 'J':  // with a check digit
      case 'L':  // with bearer bars
        s = Simbologia::Interleaved2de5;
        break;
      case 'Q': s = Simbologia::Code128; break;  // UCC/EAN-128
      case 'E': s = Simbologia::Code128; break;
      case 'F': s = Simbologia::EAN13; break;
      case 'G': s = Simbologia::EAN8; break;
      case 'I': s = Simbologia::Codabar; break;
      case 'K': s = Simbologia::MSI; break;
      case 'O': s = Simbologia::Code93; break;
      default: q_.Aviso("PPLA: registro desconhecido: " + Visivel(c)); return;
    }
    const int altura = Pontos(Numero(c.substr(4, 3)));
    q_.Barras(s, dados, Multiplicador(c[3]) * pontoH_, altura, tipo == maiuscula, p);
  }

  // Two-dimensional symbols: W1c/W1C Data Matrix, W1d/W1D QR Code, W1f/W1F
  // Aztec (the type takes two more characters, so row and column sit two
  // further on), z PDF417 whose data starts with truncation, security
  // level, columns and rows (six characters).
  void Simbolo2D(std::string_view c) {
    const bool w = c[1] == 'W';
    if (w && c.size() < 17) {
      q_.Aviso("PPLA: registro desconhecido: " + Visivel(c));
      return;
    }
    const std::string_view r = w ? c.substr(2) : c;  // aligned as the other records
    const int modulo = std::max(1, Multiplicador(r[3]) * pontoH_);
    const int linha = Pontos(Numero(r.substr(7, 4))) + linhaOffset_;
    const int coluna = Pontos(Numero(r.substr(11, 4))) + colunaOffset_;
    const Posicao p{coluna, q_.Altura() - linha, Graus(c[0]), Ancora::InferiorEsquerda};
    std::string dados(r.substr(15));
    Simbologia tipo;
    int nivel = 0, colunas = 0;
    if (!w) {
      tipo = Simbologia::PDF417;
      if (dados.size() >= 6 && std::isdigit(static_cast<unsigned char>(dados[1]))) {
        nivel = dados[1] - '0' + 1;
        colunas = Numero(dados.substr(2, 2));
        dados.erase(0, 6);
      }
    } else {
      switch (c[3]) {
        case 'c':
        case 'C': tipo = Simbologia::DataMatrix; break;
        case 'd':
        case 'D': {
          tipo = Simbologia::QRCode;
          // "[model][error correction][input mode],data", as in "2MA,text".
          if (const auto virgula = dados.find(','); virgula != std::string::npos && virgula <= 3) {
            for (char ch : dados.substr(0, virgula))
              if (ch == 'L' || ch == 'M' || ch == 'Q' || ch == 'H')
                nivel = ch == 'L' ? 1 : ch == 'M' ? 2 : ch == 'Q' ? 3 : 4;
            dados.erase(0, virgula + 1);
          }
          break;
        }
        case 'f':
        case 'F': tipo = Simbologia::Aztec; break;
        default: q_.Aviso("PPLA: registro desconhecido: " + Visivel(c)); return;
      }
    }
    q_.Simbolo2D(tipo, dados, modulo, tipo == Simbologia::PDF417 ? modulo * 3 : modulo, nivel, colunas, p, modo_);
  }

  void LinhaOuCaixa(std::string_view c, const Posicao& p) {
    const int x = p.X, base = p.Y;
    const std::string_view n = c.substr(16);
    if ((c[15] == 'l' || c[15] == 'L') && n.size() >= 6) {
      const int largura = Pontos(Numero(n.substr(0, 3))), altura = Pontos(Numero(n.substr(3, 3)));
      q_.Caixa(x, base - altura, largura, altura);
      return;
    }
    if ((c[15] == 'b' || c[15] == 'B') && n.size() >= 12) {
      const int largura = Pontos(Numero(n.substr(0, 3))), altura = Pontos(Numero(n.substr(3, 3)));
      const int topo = std::max(1, Pontos(Numero(n.substr(6, 3))));
      const int lado = std::max(1, Pontos(Numero(n.substr(9, 3))));
      const int y = base - altura;
      q_.Caixa(x, y, largura, topo);
      q_.Caixa(x, base - topo, largura, topo);
      q_.Caixa(x, y, lado, altura);
      q_.Caixa(x + largura - lado, y, lado, altura);
      return;
    }
    q_.Aviso("PPLA: registro desconhecido: " + Visivel(c));
  }

  // STX I A, format letter, name, CR, then the file; returns where the next
  // command starts.
  std::size_t CarregarImagem(std::string_view linha, std::string_view bytes, std::size_t dados) {
    const std::size_t p = linha[2] == 'A' || linha[2] == 'B' || linha[2] == 'C' || linha[2] == 'D' ? 3 : 2;
    if (linha.size() <= p) {
      q_.Aviso("PPLA: carga de imagem sem formato");
      return dados;
    }
    const char formato = linha[p];
    const std::string nome(linha.substr(p + 1));
    const std::string_view resto = bytes.substr(std::min(dados, bytes.size()));
    Imagem imagem;
    std::size_t usados = 0;
    if (formato == 'b' || formato == 'B') {
      usados = resto.size() >= 6 ? std::min<std::size_t>(resto.size(), static_cast<unsigned char>(resto[2]) |
                                                                           static_cast<unsigned char>(resto[3]) << 8 |
                                                                           static_cast<unsigned char>(resto[4]) << 16)
                                 : resto.size();
      imagem = LerBmp(resto.substr(0, usados));
    } else if (formato == 'p' || formato == 'P') {
      imagem = LerPcx(resto, &usados);
    } else {
      // Datamax 7-bit and hex images end with a line "FFFF"; they are kept
      // out of the picture.
      const std::size_t fimImagem = resto.find("FFFF");
      usados = fimImagem == std::string_view::npos ? resto.size() : fimImagem + 4;
      q_.Aviso("PPLA: imagem no formato '" + std::string(1, formato) + "' não desenhada: " + nome);
      return dados + usados;
    }
    if (imagem.Largura == 0) {
      q_.Aviso("PPLA: imagem inválida: " + nome);
      return bytes.size();
    }
    // A flipped upload (capital letter) is stored upside down.
    q_.GuardarImagem(nome, formato == 'B' || formato == 'P' ? Girar(imagem, 180) : std::move(imagem));
    return dados + usados;
  }

  Quadro& q_;
  bool formato_ = false;
  bool metrico_ = false;  // the printer starts in inches
  std::int64_t copias_ = 1;
  Modo modo_ = Modo::Inverter;
  int linhaOffset_ = 0, colunaOffset_ = 0;
  int pontoH_ = 1, pontoV_ = 1;
};

}  // namespace

void LerPpla(std::string_view bytes, Quadro& quadro) { LeitorPpla(quadro).Ler(bytes); }

}  // namespace visualizacao
