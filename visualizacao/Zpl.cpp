// ZPL II: ^ and ~ commands between ^XA and ^XZ, in dots from the label home
// (^LH); a field starts at ^FO or ^FT and is drawn at ^FS.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "visualizacao/CampoGrafico.h"
#include "visualizacao/Code128.h"
#include "visualizacao/Gs1.h"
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

// Dots a QR code at ^FO stands below the field's origin.
constexpr int kRecuoQr = 10;

// Stored formats together take at most what a printer keeps for them.
constexpr std::size_t kMaximoBytesFormatos = std::size_t{1} << 20;

struct Barra {
  Simbologia Tipo;
  int IndiceAltura, IndiceLegenda;  // where the height and the interpretation line sit among the fields
};

class LeitorZpl {
 public:
  explicit LeitorZpl(Quadro& q) : q_(q) { q_.Pagina(PaginaCodigo::Cp850); }

  // Recalling a stored format reads it again: a job may read at most a few
  // times its own size that way, so a short recall of a long format does not
  // make a job endless.
  void Orcamento(std::size_t bytesDoTrabalho) { orcamento_ = (std::size_t{1} << 24) + 32 * bytesDoTrabalho; }

  void Ler(std::string_view bytes) {
    std::size_t i = Proximo(bytes, 0);
    while (i < bytes.size()) {
      const char prefixo = bytes[i] == til_ ? '~' : '^';
      std::string nome;
      std::size_t inicio;
      const char segundo =
          i + 1 < bytes.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i + 1]))) : 0;
      if (prefixo == '^' && segundo == 'A' && i + 2 < bytes.size() && bytes[i + 2] != delimitador_) {
        nome = "A";
        fonteCampo_ = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i + 2])));
        inicio = i + 3;
      } else {
        nome = std::string(bytes.substr(i + 1, 2));
        for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        inicio = std::min(bytes.size(), i + 3);
      }
      if (const auto ler = ComDados(prefixo, nome)) {
        i = (this->*ler)(bytes, inicio);
        continue;
      }
      // Field data and comments end only at the next caret: a tilde there is
      // text.
      const bool texto = prefixo == '^' && (nome == "FD" || nome == "FV" || nome == "FX");
      std::size_t fim = texto ? bytes.find(circunflexo_, inicio) : Proximo(bytes, inicio);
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
    const char prefixos[] = {circunflexo_, til_};
    const std::size_t p = bytes.find_first_of(std::string_view(prefixos, 2), de);
    return p == std::string_view::npos ? bytes.size() : p;
  }

  std::vector<std::string> Campos(std::string_view c) const {
    std::vector<std::string> campos(1);
    for (char ch : c) {
      if (ch == delimitador_)
        campos.emplace_back();
      else
        campos.back() += ch;
    }
    return campos;
  }

  // A command's parameters as read, and split at the delimiter.
  struct Argumentos {
    const std::string& Texto;
    std::vector<std::string> Campos;
  };
  using Tratador = void (LeitorZpl::*)(const Argumentos&);
  struct Entrada {
    std::string_view Nome;
    Tratador Tratar;
  };
  // Every command read, by name, sorted for a binary search.
  static const Entrada kComandos[];

  void Comando(char prefixo, const std::string& nome, const std::string& p);

  // Commands whose data may hold any byte, or whole commands, read it
  // themselves and return where the next command starts.
  using LeitorDeDados = std::size_t (LeitorZpl::*)(std::string_view bytes, std::size_t inicio);
  LeitorDeDados ComDados(char prefixo, const std::string& nome) const {
    if (prefixo == '~' && nome == "DY") return &LeitorZpl::CarregarDY;
    if (prefixo == '^' && nome == "GF") return &LeitorZpl::GraficoGF;
    // A stored format being recalled stores no other.
    if (prefixo == '^' && nome == "DF" && !reproduzindo_) return &LeitorZpl::GuardarFormato;
    return nullptr;
  }

  // ^XA
  void IniciarFormato(const Argumentos&) {
    q_.Limpar();
    formato_ = true;
    desenhou_ = false;
    copias_ = 1;
    recuperado_.clear();
    valores_.clear();
    NovoCampo();
  }

  // ^XZ
  void FecharFormato(const Argumentos&) {
    if (!recuperado_.empty()) Reproduzir();
    // A format that only sets the printer up prints no label.
    if (formato_ && desenhou_) q_.Imprimir(copias_, girar_, espelhar_);
    formato_ = false;
    desenhou_ = false;
  }

  // ^FO places the field by its top-left corner, ^FT by its baseline.
  void OrigemDoCampo(const Argumentos& a) { Posicionar(a.Campos, false); }
  void OrigemDoTexto(const Argumentos& a) { Posicionar(a.Campos, true); }

  // The third field justifies text: 0 left, 1 right (x names the text's
  // right edge), 2 as the script reads, left for the scripts printed here.
  void Posicionar(const std::vector<std::string>& f, bool base) {
    base_ = base;
    // A position left out stays where the last field was.
    if (!Campo(f, 0).empty()) x_ = homeX_ + Medida(Campo(f, 0)) - deslocamentoX_ + margemDaMidia_;
    if (!Campo(f, 1).empty()) y_ = homeY_ + Medida(Campo(f, 1)) + deslocamentoY_;
    direita_ = Pontos(Campo(f, 2), justificacaoPadrao_) == 1;
  }

  // ^Af: the font letter was taken with the name.
  void FonteDoCampo(const Argumentos& a) {
    orientacaoCampo_ = Graus(Letra(Campo(a.Campos, 0), ' '), orientacaoPadrao_);
    alturaCampo_ = Pontos(Campo(a.Campos, 1));
    larguraCampo_ = Pontos(Campo(a.Campos, 2));
  }

  // ^CF
  void FontePadrao(const Argumentos& a) {
    if (!a.Texto.empty() && a.Texto[0] != delimitador_)
      fontePadrao_ = static_cast<char>(std::toupper(static_cast<unsigned char>(a.Texto[0])));
    alturaPadrao_ = Pontos(Campo(a.Campos, 1), alturaPadrao_);
    larguraPadrao_ = Pontos(Campo(a.Campos, 2), larguraPadrao_);
  }

  // ^CW
  void FonteCarregada(const Argumentos& a) {
    if (!a.Texto.empty())
      fontesCarregadas_.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(a.Texto[0]))));
  }

  // ^FWorientation,justification
  void OrientacaoPadrao(const Argumentos& a) {
    orientacaoPadrao_ = Graus(Letra(Campo(a.Campos, 0), 'N'), 0);
    justificacaoPadrao_ = Pontos(Campo(a.Campos, 1), justificacaoPadrao_);
    orientacaoCampo_ = orientacaoPadrao_;
  }

  // ^FR
  void CampoReverso(const Argumentos&) { reverso_ = true; }
  // ^LR
  void RotuloReverso(const Argumentos& a) { reversoRotulo_ = Letra(a.Texto, 'N') == 'Y'; }
  // ^LS
  void DeslocamentoHorizontal(const Argumentos& a) { deslocamentoX_ = Pontos(a.Texto); }
  // ^LT
  void DeslocamentoVertical(const Argumentos& a) { deslocamentoY_ = std::clamp(Pontos(a.Texto), -120, 120); }
  // ^FH
  void IndicadorHex(const Argumentos& a) { indicadorHex_ = a.Texto.empty() ? '_' : a.Texto[0]; }
  // ^FD and ^FV
  void Dados(const Argumentos& a) { dados_ = a.Texto; }

  // ^FB
  void Bloco(const Argumentos& a) {
    const auto& f = a.Campos;
    bloco_ = {std::max(0, Pontos(Campo(f, 0))), std::clamp(Pontos(Campo(f, 1), 1), 1, 9999),
              std::clamp(Pontos(Campo(f, 2)), -9999, 9999), Letra(Campo(f, 3), 'L')};
    temBloco_ = bloco_.Largura > 0;
  }

  // ^TBorientation,width,height: the text wrapped at spaces into lines no
  // wider than the box; lines past its height are not printed.
  void CaixaDeTexto(const Argumentos& a) {
    const auto& f = a.Campos;
    orientacaoCampo_ = Graus(Letra(Campo(f, 0), ' '), orientacaoCampo_);
    bloco_ = {std::max(0, Pontos(Campo(f, 1))), 1, 0, 'L', std::max(1, Pontos(Campo(f, 2), 1))};
    temBloco_ = bloco_.Largura > 0;
  }

  // ^FNn"prompt": the field's number; the prompt is for keyboards.
  void NumeroDoCampo(const Argumentos& a) {
    const std::string& p = a.Texto;
    std::size_t digitos = 0;
    while (digitos < p.size() && digitos < 4 && std::isdigit(static_cast<unsigned char>(p[digitos]))) ++digitos;
    numeroCampo_ = digitos ? std::stoi(p.substr(0, digitos)) : -1;
  }

  // ^XF
  void RecuperarFormato(const Argumentos& a) {
    if (reproduzindo_) return q_.Aviso("ZPL: ^XF dentro de um formato guardado");
    recuperado_ = NomeObjeto(Campo(a.Campos, 0));
  }

  // ^FS
  void FimDoCampo(const Argumentos&) {
    Desenhar();
    NovoCampo();
  }

  // ^BY module,ratio,height: the ratio of wide to narrow elements, 2.0 to
  // 3.0.
  void PadraoDasBarras(const Argumentos& a) {
    modulo_ = std::clamp(Pontos(Campo(a.Campos, 0), modulo_), 1, 30);
    if (const auto razao = Decimal(Campo(a.Campos, 1))) razao_ = std::clamp(*razao, 2.0, 3.0);
    alturaBarrasPadrao_ = Pontos(Campo(a.Campos, 2), alturaBarrasPadrao_);
  }

  // ^BC, ^BE, ^BQ, ...: the field is that barcode, drawn at ^FS.
  template <Barra kBarra>
  void CodigoDeBarras(const Argumentos& a) {
    barra_ = kBarra;
    temBarra_ = true;
    camposBarra_ = a.Campos;
  }

  // ^GC diameter,thickness,colour
  void Circulo(const Argumentos& a) {
    const auto& f = a.Campos;
    DesenharElipse(Campo(f, 0), Campo(f, 0), Campo(f, 1), Campo(f, 2));
  }

  // ^GE width,height,thickness,colour
  void Elipse(const Argumentos& a) {
    const auto& f = a.Campos;
    DesenharElipse(Campo(f, 0), Campo(f, 1), Campo(f, 2), Campo(f, 3));
  }

  // ^XG
  void RecuperarImagem(const Argumentos& a) {
    const auto& f = a.Campos;
    const Imagem* imagem = q_.ImagemGuardada(NomeObjeto(Campo(f, 0)));
    if (!imagem) return q_.Aviso("ZPL: imagem não carregada: " + Campo(f, 0));
    Grafico(*imagem, std::clamp(Pontos(Campo(f, 1), 1), 1, 10), std::clamp(Pontos(Campo(f, 2), 1), 1, 10));
  }

  // ^ID
  void ApagarImagem(const Argumentos& a) { q_.ApagarImagem(NomeObjeto(a.Texto)); }

  // ^PQ: the label holds the count to what a printer counts.
  void Copias(const Argumentos& a) { copias_ = std::max<std::int64_t>(1, Quantidade(Campo(a.Campos, 0), 1)); }
  // ^PO
  void OrientacaoDaImpressao(const Argumentos& a) { girar_ = Letra(a.Texto, 'N') == 'I'; }
  // ^PM
  void Espelhamento(const Argumentos& a) { espelhar_ = Letra(a.Texto, 'N') == 'Y'; }

  // ^LH
  void OrigemDoRotulo(const Argumentos& a) {
    homeX_ = Medida(Campo(a.Campos, 0));
    homeY_ = Medida(Campo(a.Campos, 1));
  }

  // ^PW: a label narrower than the stock prints centred on it, as the stock
  // runs centred under the head.
  void LarguraDoRotulo(const Argumentos& a) {
    const int largura = Medida(Campo(a.Campos, 0));
    if (largura <= 0) return;
    const int midia = q_.LarguraDaMidia();
    margemDaMidia_ = largura < midia ? (midia - largura) / 2 : 0;
    Tamanho(std::max(largura, midia), 0);
  }
  // ^LL
  void ComprimentoDoRotulo(const Argumentos& a) { Tamanho(0, Medida(Campo(a.Campos, 0))); }

  void Tamanho(int largura, int altura) {
    q_.Tamanho(largura, altura);
    // The format's own size holds for its own label when it comes first.
    if (formato_ && !desenhou_) q_.Limpar();
  }

  // ^MU
  void Unidade(const Argumentos& a) {
    const char u = Letra(Campo(a.Campos, 0), 'D');
    const double dpi = q_.Config().Dpi;
    unidade_ = u == 'M' ? dpi / 25.4 : u == 'I' ? dpi : 1.0;
  }

  // ^CC, ^CT and ^CD: the characters that start commands and part fields.
  void Circunflexo(const Argumentos& a) {
    if (!a.Texto.empty()) circunflexo_ = a.Texto[0];
  }
  void Til(const Argumentos& a) {
    if (!a.Texto.empty()) til_ = a.Texto[0];
  }
  void Delimitador(const Argumentos& a) {
    if (!a.Texto.empty()) delimitador_ = a.Texto[0];
  }

  // ^CI: 27 is Windows-1252, 28 UTF-8; 0 to 13 are the international sets
  // over code page 850.
  void ConjuntoDeCaracteres(const Argumentos& a) {
    const int conjunto = Numero(Campo(a.Campos, 0), 0);
    if (conjunto == 27)
      q_.Pagina(PaginaCodigo::Windows1252);
    else if (conjunto == 28)
      q_.Pagina(PaginaCodigo::Utf8);
    else if (conjunto >= 0 && conjunto <= 13)
      q_.Pagina(PaginaCodigo::Cp850);
    else
      q_.Aviso("ZPL: conjunto de caracteres não lido: " + Visivel("^CI" + a.Texto));
  }

  // Print settings, status requests and comments: nothing to draw.
  void NadaADesenhar(const Argumentos&) {}

  int Medida(const std::string& texto) const {
    const auto v = Decimal(texto);
    return v ? static_cast<int>(std::clamp(std::round(*v * unidade_), -1e6, 1e6)) : 0;
  }

  // The bytes of the first `n` characters: in UTF-8 one may take up to four.
  std::size_t Caracteres(const std::string& texto, std::size_t n) const {
    if (q_.Pagina() != PaginaCodigo::Utf8) return std::min(n, texto.size());
    std::size_t i = 0;
    for (std::size_t contados = 0; i < texto.size() && contados < n; ++contados) do
        ++i;
      while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80);
    return i;
  }

  // The farthest a field can reach and still be on the label, whichever way
  // it turns: what lies beyond is not drawn.
  int Alcance() const { return 2 * std::max({q_.Largura(), q_.Altura(), 1}); }

  Modo ModoCampo() const { return reverso_ || reversoRotulo_ ? Modo::Inverter : Modo::Sobrepor; }

  Posicao Onde(int graus) const { return {x_, y_, graus, base_ ? Ancora::Base : Ancora::CaixaSuperiorEsquerda}; }
  // Text alone is justified: barcodes and graphics stand right of x whatever
  // the field asks.
  Posicao OndeTexto() const {
    Posicao p = Onde(orientacaoCampo_);
    p.Direita = direita_;
    return p;
  }

  void NovoCampo() {
    numeroCampo_ = -1;
    reverso_ = false;
    indicadorHex_ = 0;
    dados_.clear();
    temBarra_ = false;
    temBloco_ = false;
    fonteCampo_ = 0;
    alturaCampo_ = larguraCampo_ = 0;
    orientacaoCampo_ = orientacaoPadrao_;
  }

  std::string DadosDoCampo() const {
    if (!indicadorHex_) return dados_;
    std::string r;
    for (std::size_t i = 0; i < dados_.size(); ++i) {
      if (dados_[i] == indicadorHex_ && i + 2 < dados_.size() && ValorHex(dados_[i + 1]) >= 0 &&
          ValorHex(dados_[i + 2]) >= 0) {
        r += static_cast<char>(ValorHex(dados_[i + 1]) * 16 + ValorHex(dados_[i + 2]));
        i += 2;
      } else {
        r += dados_[i];
      }
    }
    return r;
  }

  void Desenhar() {
    // In a format that recalls a stored one, a numbered field gives that
    // field its data; in the stored format, the data given replaces its own.
    if (numeroCampo_ >= 0 && !recuperado_.empty() && !reproduzindo_) {
      if (valores_.size() < 10000) valores_[numeroCampo_] = DadosDoCampo();
      return;
    }
    const auto valor = reproduzindo_ && numeroCampo_ >= 0 ? valores_.find(numeroCampo_) : valores_.end();
    const std::string dados = valor != valores_.end() ? valor->second : DadosDoCampo();
    if (temBarra_) {
      desenhou_ = true;
      return DesenharBarras(dados);
    }
    if (dados.empty()) return;
    desenhou_ = true;
    const char fonte = fonteCampo_ ? fonteCampo_ : fontePadrao_;
    const int h = fonteCampo_ ? alturaCampo_ : alturaPadrao_;
    const int w = fonteCampo_ ? larguraCampo_ : larguraPadrao_;
    Celula celula;
    int mh = 1, mv = 1;
    int acima = 0, base = 0;  // rows over a line's cell; its baseline in the cell
    // One line of the field: a bitmap font from its matrix, the scalable
    // font 0 and any font the printer was given (downloaded or mapped by ^CW,
    // most often outline fonts) from a bold condensed outline.
    std::function<Imagem(const std::string&)> linha;
    if (Bitmap(fonte) && !fontesCarregadas_.count(fonte)) {
      // Bitmap fonts grow by whole multiples of their matrix: the size asked
      // is rounded to the nearest multiple.
      celula = Escalar(FonteBitmap(fonte), q_.Config().Dpi);
      const auto multiplo = [](int pedido, int base) {
        return std::clamp((2 * pedido + std::max(1, base)) / (2 * std::max(1, base)), 1, 10);
      };
      mv = multiplo(h, celula.Altura);
      mh = w > 0 ? multiplo(w, celula.GlifoLargura) : mv;
      base = celula.LinhaBase * mv;
      linha = [&](const std::string& t) { return DesenharTexto(t, celula, mh, mv, q_.Pagina()); };
    } else {
      // The height in dots as asked; the width as asked, or the face's own.
      const int altura = std::clamp(h > 0   ? h
                                    : w > 0 ? w
                                            : Escalar({0, 15, 0, 0}, q_.Config().Dpi).Altura,
                                    1, Alcance());
      const int largura = std::clamp(w > 0 ? w : altura, 1, Alcance());
      // The cell a line is wrapped by: about the face's average character.
      const int avanco = std::max(1, largura * 55 / 100);
      celula = {avanco, altura, std::max(1, avanco * 8 / 10), std::max(1, altura * 7 / 10)};
      acima = MargemAcima(altura, Contorno::CondensadaNegrito);
      base = LinhaBase(altura, Contorno::CondensadaNegrito);
      linha = [&, altura, largura = w > 0 ? largura : 0](const std::string& t) {
        return DesenharTextoContorno(t, altura, largura, Contorno::CondensadaNegrito, q_.Pagina());
      };
    }
    if (!temBloco_) {
      // Characters past any edge of the label are not drawn.
      const std::size_t cabem = static_cast<std::size_t>(Alcance() / std::max(1, celula.Avanco * mh) + 1);
      const std::string visiveis = dados.substr(0, Caracteres(dados, cabem));
      q_.Texto(visiveis, linha(visiveis), OndeTexto(), ModoCampo(), acima, acima + base);
      return;
    }
    if (bloco_.Altura > 0) bloco_.Linhas = std::clamp(bloco_.Altura / std::max(1, celula.Altura * mv), 1, 9999);
    std::string texto = dados;
    for (std::size_t q; (q = texto.find("\\&")) != std::string::npos;) texto.replace(q, 2, " ");
    // ^FT names the baseline of the block's last line.
    const int ultima = std::max(1, celula.Altura * mv + bloco_.Espaco) * (bloco_.Linhas - 1);
    q_.Texto(texto, BlocoDeTexto(dados, celula, mh, mv, acima, linha), OndeTexto(), ModoCampo(), acima,
             acima + ultima + base);
  }

  // ^FB: the text wrapped at spaces (or "\\&") into lines no wider than the
  // block, justified; lines past the last one print over it. Each line's
  // picture has `acima` rows over its cell.
  Imagem BlocoDeTexto(const std::string& dados, const Celula& celula, int mh, int mv, int acima,
                      const std::function<Imagem(const std::string&)>& desenhar) const {
    const int avanco = std::max(1, celula.Avanco * mh);
    // A word longer than a line is cut by the font's average character.
    const std::size_t porLinha = static_cast<std::size_t>(std::max(1, bloco_.Largura / avanco));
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
      if (!linhas.back().empty() && largura + espaco + lp > bloco_.Largura) novaLinha(false);
      if (!linhas.back().empty()) {
        linhas.back() += ' ';
        largura += espaco;
      }
      while (lp > bloco_.Largura && palavra.size() > 1) {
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
    const std::size_t maximo = static_cast<std::size_t>(bloco_.Linhas) + 8;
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
    const int passo = std::max(1, alturaLinha + bloco_.Espaco);
    const int nLinhas = bloco_.Linhas;
    Imagem bloco(std::min(bloco_.Largura, Alcance()),
                 static_cast<int>(std::clamp(static_cast<long>(passo) * (nLinhas - 1) + alturaLinha + acima, 1L,
                                             static_cast<long>(Alcance()))));
    for (std::size_t l = 0; l < linhas.size(); ++l) {
      if (bloco_.Altura > 0 && static_cast<int>(l) >= nLinhas) break;
      const int y = passo * std::min(static_cast<int>(l), nLinhas - 1);
      const bool ultima = l + 1 == linhas.size() || fimDeParagrafo[l];
      if (bloco_.Justificar == 'J' && !ultima && linhas[l].find(' ') != std::string::npos) {
        Justificada(bloco, linhas[l], y, desenhar);
        continue;
      }
      const Imagem linha = desenhar(linhas[l]);
      const int sobra = bloco_.Largura - linha.Largura;
      const int x = bloco_.Justificar == 'C' ? sobra / 2 : bloco_.Justificar == 'R' ? sobra : 0;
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
    const int sobra = std::max(0, bloco_.Largura - ocupado);
    int x = 0;
    for (int i = 0; i <= vaos; ++i) {
      Colocar(bloco, palavras[i], x, y, Modo::Sobrepor);
      x += palavras[i].Largura + (i < vaos ? sobra / vaos + (i < sobra % vaos ? 1 : 0) : 0);
    }
  }

  void DesenharBarras(const std::string& dados) {
    const auto& f = camposBarra_;
    // A QR code is always upright: the printer takes no turn for it, ^FW's
    // neither.
    const int graus = barra_.Tipo == Simbologia::QRCode ? 0 : Graus(Letra(Campo(f, 0), ' '), orientacaoPadrao_);
    const Posicao p = Onde(graus);
    switch (barra_.Tipo) {
      case Simbologia::QRCode: {
        // ^BQo,model,magnification,… with data "QA,text": error correction
        // (H, Q, M, L), then the input mode; manual mode names the
        // character mode before the text.
        const int ampliacao = std::clamp(Pontos(Campo(f, 2), q_.Config().Dpi >= 300 ? 3 : 2), 1, 10);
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
        // At ^FO the symbol starts 10 dots below the field's origin.
        Posicao qr = p;
        if (!base_) qr.Y += kRecuoQr;
        return q_.Simbolo2D(Simbologia::QRCode, texto, ampliacao, ampliacao, nivel, 0, qr, ModoCampo());
      }
      case Simbologia::DataMatrix: {
        // ^BXo,module,quality,columns,rows,…
        const int modulo = std::clamp(Pontos(Campo(f, 1), modulo_), 1, 30);
        return q_.Simbolo2D(Simbologia::DataMatrix, dados, modulo, modulo, 0, Pontos(Campo(f, 3)), p, ModoCampo(),
                            Pontos(Campo(f, 4)));
      }
      case Simbologia::PDF417: {
        // ^B7o,row height,security,columns,rows,…; the module is ^BY's.
        const int linha = std::clamp(Pontos(Campo(f, 1), modulo_ * 3), 1, 255);
        const int seguranca = Pontos(Campo(f, 2), 0);
        return q_.Simbolo2D(Simbologia::PDF417, dados, modulo_, linha, seguranca > 0 ? seguranca + 1 : 0,
                            Pontos(Campo(f, 3), 0), p, ModoCampo(), Pontos(Campo(f, 4), 0));
      }
      case Simbologia::MaxiCode: return MaxiCode(dados, p);
      case Simbologia::Aztec: {
        const int ampliacao = std::clamp(Pontos(Campo(f, 1), q_.Config().Dpi >= 300 ? 3 : 2), 1, 10);
        return q_.Simbolo2D(Simbologia::Aztec, dados, ampliacao, ampliacao, 0, 0, p, ModoCampo());
      }
      case Simbologia::MicroPDF417: {
        // ^BFo,row height,mode: the mode (0 to 33) sets the columns, 1 to 4.
        const int linha = std::clamp(Pontos(Campo(f, 1), alturaBarrasPadrao_), 1, 255);
        const int modo = std::clamp(Pontos(Campo(f, 2), 0), 0, 33);
        const int colunas = modo <= 5 ? 1 : modo <= 12 ? 2 : modo <= 22 ? 3 : 4;
        return q_.Simbolo2D(Simbologia::MicroPDF417, dados, modulo_, linha, 0, colunas, p, ModoCampo());
      }
      case Simbologia::Codablock: {
        // ^BBo,row height,security,characters a row,rows,mode
        const int linha = std::clamp(Pontos(Campo(f, 1), 8), 2, 255);
        return q_.Simbolo2D(Simbologia::Codablock, dados, modulo_, linha, 0, Pontos(Campo(f, 3), 0), p, ModoCampo(),
                            Pontos(Campo(f, 4), 0));
      }
      case Simbologia::DataBar: return DataBar(dados, p);
      default: break;
    }
    const int altura = std::clamp(Pontos(Campo(f, barra_.IndiceAltura), alturaBarrasPadrao_), 1, 32000);
    const bool legenda = Letra(Campo(f, barra_.IndiceLegenda), 'Y') != 'N';
    if (barra_.Tipo == Simbologia::Code128) return Code128(dados, Letra(Campo(f, 5), 'N'), altura, legenda, p);
    Simbologia tipo = barra_.Tipo;
    // ^BZ's fifth field: 1 draws PLANET.
    if (tipo == Simbologia::Postnet && Pontos(Campo(f, 4), 0) == 1) tipo = Simbologia::Planet;
    // ^BK's sixth and seventh fields: the start and stop characters the
    // printer puts around the data (A unless told); data that already
    // carries its own is left as it is.
    std::string texto = tipo == Simbologia::UPCE ? UpcE(dados) : dados;
    const auto inicioOuFim = [](char c) { return std::strchr("ABCDabcd", c) != nullptr && c != 0; };
    if (tipo == Simbologia::Codabar && !(texto.size() >= 2 && inicioOuFim(texto.front()) && inicioOuFim(texto.back())))
      texto = Letra(Campo(f, 5), 'A') + texto + Letra(Campo(f, 6), 'A');
    // The check digit asked for: ^B3's second field (modulo 43), ^B2's fifth
    // (modulo 10, weights 3 and 1 from the right).
    if (tipo == Simbologia::Code39 && Letra(Campo(f, 1), 'N') == 'Y') texto += DigitoCode39(texto);
    if (tipo == Simbologia::Interleaved2de5 && Letra(Campo(f, 4), 'N') == 'Y') texto += DigitoModulo10(texto);
    // The wide elements in whole dots: the ratio times the module, cut.
    const int largo = static_cast<int>(razao_ * modulo_ + 1e-6);
    q_.Barras(tipo, texto, modulo_, altura, legenda, p, ModoCampo(), largo);
  }

  // ^BRo,type,magnification,separator,height,segments: types 1 to 6 are the
  // GS1 DataBar symbols; 7 to 12 add a composite part.
  void DataBar(const std::string& dados, const Posicao& p) {
    const auto& f = camposBarra_;
    const int tipo = Pontos(Campo(f, 1), 1);
    const int ampliacao = std::clamp(Pontos(Campo(f, 2), q_.Config().Dpi >= 300 ? 3 : 2), 1, 10);
    if (tipo < 1 || tipo > 6)
      return q_.Aviso("ZPL: GS1 DataBar do tipo " + Visivel(Campo(f, 1)) +
                      (tipo >= 7 && tipo <= 12 ? " (com parte composta)" : "") + " não desenhado: " + Visivel(dados));
    const std::string ais = tipo == 6 && dados.find('(') == std::string::npos ? ComoAIs(dados).value_or(dados) : dados;
    q_.DataBar(static_cast<TipoDataBar>(tipo - 1), ais, ampliacao, std::clamp(Pontos(Campo(f, 5), 22), 2, 22), p,
               ModoCampo());
  }

  // Code 39's modulo 43 check character; none when the data has characters
  // Code 39 has not (the symbol is refused for them anyway).
  static std::string DigitoCode39(const std::string& dados) {
    static constexpr std::string_view kValores = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::size_t soma = 0;
    for (char c : dados) {
      const auto v = kValores.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      if (v == std::string_view::npos) return {};
      soma += v;
    }
    return std::string(1, kValores[soma % 43]);
  }

  // The modulo 10 check digit of digits, weights 3 and 1 from the right.
  static std::string DigitoModulo10(const std::string& dados) {
    if (!std::all_of(dados.begin(), dados.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    int soma = 0;
    for (std::size_t i = 0; i < dados.size(); ++i) soma += (dados[dados.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return std::string(1, static_cast<char>('0' + (10 - soma % 10) % 10));
  }

  // ^B9 takes the ten digits of a UPC-A number of system 0 (or eleven with
  // the system) and prints them zero-suppressed, when their zeros allow it.
  static std::string UpcE(const std::string& dados) {
    if (dados.size() != 10 && dados.size() != 11) return dados;
    if (!std::all_of(dados.begin(), dados.end(), [](char c) { return c >= '0' && c <= '9'; })) return dados;
    const std::string d = dados.size() == 10 ? "0" + dados : dados;
    const std::string m = d.substr(1, 5), p = d.substr(6, 5);
    std::string seis;
    if ((m.substr(2) == "000" || m.substr(2) == "100" || m.substr(2) == "200") && p.starts_with("00"))
      seis = m.substr(0, 2) + p.substr(2) + m[2];
    else if (m.substr(3) == "00" && p.starts_with("000"))
      seis = m.substr(0, 3) + p.substr(3) + "3";
    else if (m[4] == '0' && p.starts_with("0000"))
      seis = m.substr(0, 4) + p[4] + "4";
    else if (p.starts_with("0000") && p[4] >= '5')
      seis = m + p[4];
    else
      return dados;
    return d[0] + seis;
  }

  // ^BDmode: in modes 2 and 3 the data starts with the primary message,
  // service class (3 digits), country (3 digits) and postal code (9 digits in
  // mode 2, 6 characters in mode 3); the rest is the secondary message. A
  // reader gives the postal code, country and class back after the carrier
  // header "[)>RS01GSyy" when there is one, else first, each ended by GS.
  void MaxiCode(const std::string& dados, const Posicao& p) {
    const int modo = std::clamp(Pontos(Campo(camposBarra_, 0), 2), 2, 6);
    if (modo > 3) return q_.MaxiCode(modo, "", dados, dados, p, ModoCampo());
    const std::size_t postal = modo == 2 ? 9 : 6;
    if (dados.size() < 6 + postal) {
      return q_.Aviso("ZPL: MaxiCode no modo " + std::to_string(modo) + " sem a mensagem primária: " + Visivel(dados));
    }
    const std::string classe = dados.substr(0, 3), pais = dados.substr(3, 3), cep = dados.substr(6, postal);
    const std::string secundaria = dados.substr(6 + postal);
    const std::string primaria = cep + '\x1d' + pais + '\x1d' + classe + '\x1d';
    const bool cabecalho = secundaria.size() >= 9 && secundaria.compare(0, 7,
                                                                        "[)>\x1e"
                                                                        "01\x1d") == 0;
    const std::string lido =
        cabecalho ? secundaria.substr(0, 9) + primaria + secundaria.substr(9) : primaria + secundaria;
    q_.MaxiCode(modo, cep + pais + classe, secundaria, lido, p, ModoCampo());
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
    if (soB) return q_.Barras(Simbologia::Code128B, dados, modulo_, altura, legenda, p, ModoCampo());
    if (modo == 'N' && dados.find('>') != std::string::npos) {
      // The subsets and function codes exactly where the data puts them.
      const SimboloCode128 s = ValoresCode128(dados);
      const auto ais = s.Gs1 ? ComoAIs(s.Lido) : std::nullopt;
      return q_.BarrasCode128(s.Valores, s.Legivel, ais ? *ais : s.Lido, modulo_, altura, legenda, p, ModoCampo());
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
      return q_.BarrasGs1("[" + digitos.substr(0, 2) + "]" + digitos.substr(2), digitos, modulo_, altura, legenda, p,
                          ModoCampo());
    }
    if (gs1) {
      if (modo == 'D' && texto.find('(') != std::string::npos)
        return q_.BarrasGs1(texto, texto, modulo_, altura, legenda, p, ModoCampo());
      if (const auto ais = ComoAIs(texto)) return q_.BarrasGs1(*ais, *ais, modulo_, altura, legenda, p, ModoCampo());
      texto.erase(std::remove(texto.begin(), texto.end(), '\x1d'), texto.end());
    }
    q_.Barras(Simbologia::Code128, texto, modulo_, altura, legenda, p, ModoCampo());
  }

  // A graphic at the field's place, each dot made multH by multV dots.
  void Grafico(const Imagem& imagem, int multH = 1, int multV = 1) {
    desenhou_ = true;
    q_.Bloco(imagem, Onde(0), ModoCampo(), multH, multV);
  }

  // ^GBwidth,height,thickness,colour
  void Caixa(const Argumentos& a) {
    const auto& f = a.Campos;
    desenhou_ = true;
    const int t = std::clamp(Pontos(Campo(f, 2), 1), 1, 32000);
    const int w = std::clamp(Pontos(Campo(f, 0), t), t, 32000), h = std::clamp(Pontos(Campo(f, 1), t), t, 32000);
    const Modo modo = Letra(Campo(f, 3), 'B') == 'W' && !reverso_ && !reversoRotulo_ ? Modo::Apagar : ModoCampo();
    // ^FT places the box by its bottom-left corner.
    const int x = x_, y = base_ ? y_ - h : y_;
    // The fifth field rounds the corners: 0 square to 8, a radius of half
    // the shorter side.
    if (const int arredondamento = std::clamp(Pontos(Campo(f, 4), 0), 0, 8); arredondamento > 0) {
      if (!q_.Limite().Cabe(w, h))
        return q_.Aviso("ZPL: caixa de " + std::to_string(w) + " x " + std::to_string(h) +
                        " pontos não cabe na maior etiqueta");
      const double raio = arredondamento / 8.0 * std::min(w, h) / 2;
      const auto dentro = [](double px, double py, double l, double a, double r) {
        const double cx = std::clamp(px, r, l - r), cy = std::clamp(py, r, a - r);
        return px >= 0 && py >= 0 && px <= l && py <= a && (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
      };
      Imagem caixa(w, h);
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
          const double px = xx + 0.5, py = yy + 0.5;
          caixa.Ponto(xx, yy) =
              dentro(px, py, w, h, raio) && !dentro(px - t, py - t, w - 2.0 * t, h - 2.0 * t, std::max(0.0, raio - t));
        }
      return q_.Bloco(caixa, {x, y, 0, Ancora::SuperiorEsquerda}, modo);
    }
    if (w <= 2 * t || h <= 2 * t) {
      q_.Caixa(x, y, w, h, modo);
      return;
    }
    q_.Caixa(x, y, w, t, modo);
    q_.Caixa(x, y + h - t, w, t, modo);
    q_.Caixa(x, y + t, t, h - 2 * t, modo);
    q_.Caixa(x + w - t, y + t, t, h - 2 * t, modo);
  }

  // ^GDwidth,height,thickness,colour,orientation: R leans right ("/"), L
  // left ("\").
  void Diagonal(const Argumentos& a) {
    const auto& f = a.Campos;
    desenhou_ = true;
    const int t = std::clamp(Pontos(Campo(f, 2), 1), 1, Alcance());
    const int w = std::clamp(Pontos(Campo(f, 0), t), 1, Alcance()),
              h = std::clamp(Pontos(Campo(f, 1), t), 1, Alcance());
    const bool direita = Letra(Campo(f, 4), 'R') != 'L';
    // The line fills its box corner to corner: each row is `t` dots of it,
    // from the box's left edge on one end row to its right edge on the other.
    Imagem linha(std::max(w, t), h);
    const long passo = linha.Largura - t;
    for (int y = 0; y < h; ++y) {
      const long k = direita ? h - 1 - y : y;
      const int x0 = static_cast<int>((2 * k * passo + (h - 1)) / std::max(2L * (h - 1), 1L));
      for (int x = x0; x < x0 + t && x < linha.Largura; ++x) linha.Ponto(x, y) = 1;
    }
    const Modo modo = Letra(Campo(f, 3), 'B') == 'W' ? Modo::Apagar : ModoCampo();
    q_.Bloco(linha, Onde(0), modo);
  }

  // An ellipse of ^GC or ^GE, its line `espessura` dots thick.
  void DesenharElipse(const std::string& largura, const std::string& altura, const std::string& espessura,
                      const std::string& cor) {
    desenhou_ = true;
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
    q_.Bloco(elipse, Onde(0), Letra(cor, 'B') == 'W' ? Modo::Apagar : ModoCampo());
  }

  // ^GFformat,data bytes,total bytes,bytes per row,data: drawn at once at the
  // field's place. Binary data (B) is taken by its length, as it may hold any
  // byte.
  std::size_t GraficoGF(std::string_view bytes, std::size_t inicio) {
    std::vector<std::string> f(1);
    std::size_t i = inicio;
    while (i < bytes.size() && f.size() < 5 && bytes[i] != circunflexo_) {
      if (bytes[i] == delimitador_)
        f.emplace_back();
      else if (bytes[i] != '\r' && bytes[i] != '\n')
        f.back() += bytes[i];
      ++i;
    }
    if (f.size() < 5) {
      q_.Aviso("ZPL: ^GF incompleto");
      return Proximo(bytes, i);
    }
    const char formato = Letra(f[0], 'A');
    const std::size_t dadosBytes = static_cast<std::size_t>(std::max(0, Pontos(f[1])));
    const std::size_t total = static_cast<std::size_t>(std::max(0, Pontos(f[2])));
    const int porLinha = Pontos(f[3]);
    std::size_t fim;
    std::string_view dados;
    if ((formato == 'B' || formato == 'C') && dadosBytes > bytes.size() - i) {
      // A count past the data would take the rest of the job, ^XZ included.
      q_.Aviso("ZPL: ^GF de " + f[1] + " bytes passa do fim dos dados (" + std::to_string(bytes.size() - i) +
               " bytes)");
      return Proximo(bytes, i);
    }
    if (formato == 'B' || formato == 'C') {
      dados = bytes.substr(i, dadosBytes);
      fim = Proximo(bytes, i + dados.size());
    } else {
      fim = bytes.find(circunflexo_, i);
      if (fim == std::string_view::npos) fim = bytes.size();
      dados = bytes.substr(i, fim - i);
    }
    bool crcConfere = true;
    const auto raster = porLinha * 8 <= Alcance() + 8 && total / std::max(1, porLinha) <= std::size_t(Alcance())
                            ? LerCampoGrafico(dados, total, porLinha, formato, &crcConfere)
                            : std::nullopt;
    if (!raster || raster->empty()) {
      q_.Aviso("ZPL: ^GF inválido");
      return fim;
    }
    // Drawn all the same: the picture shows what the data holds.
    if (!crcConfere) q_.Aviso("ZPL: ^GF com CRC que não confere: a impressora pode recusar o gráfico");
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
      if (bytes[fim] == circunflexo_ && fim + 2 < bytes.size() &&
          std::toupper(static_cast<unsigned char>(bytes[fim + 1])) == 'X' &&
          std::toupper(static_cast<unsigned char>(bytes[fim + 2])) == 'Z')
        break;
    const std::string_view formato = bytes.substr(fimNome, fim - fimNome);
    std::size_t guardados = formato.size();
    for (const auto& [n, f] : formatos_)
      if (n != NomeObjeto(nome)) guardados += f.size();
    if (guardados > kMaximoBytesFormatos)
      q_.Aviso("ZPL: formato " + Visivel(nome) + " não cabe na memória da impressora: não guardado");
    else
      formatos_[NomeObjeto(nome)] = std::string(formato);
    return fim;
  }

  // The stored format ^XF named, its numbered fields with the data given.
  void Reproduzir() {
    const auto it = formatos_.find(recuperado_);
    if (it == formatos_.end()) return q_.Aviso("ZPL: formato não guardado: " + Visivel(recuperado_));
    if (it->second.size() > orcamento_) {
      if (orcamento_ > 0) q_.Aviso("ZPL: formatos guardados chamados vezes demais: os demais não são desenhados");
      orcamento_ = 0;
      recuperado_.clear();
      return;
    }
    orcamento_ -= it->second.size();
    NovoCampo();
    reproduzindo_ = true;
    Ler(it->second);
    reproduzindo_ = false;
    recuperado_.clear();
  }

  // ~DGname,total bytes,bytes per row,data (hexadecimal, compressed or not).
  void CarregarDG(const Argumentos& a) {
    const std::string& p = a.Texto;
    std::vector<std::string> f(1);
    std::size_t i = 0;
    for (; i < p.size() && f.size() < 4; ++i) {
      if (p[i] == delimitador_)
        f.emplace_back();
      else
        f.back() += p[i];
    }
    if (f.size() < 4) return q_.Aviso("ZPL: imagem inválida: " + Campo(f, 0));
    const int porLinha = Pontos(f[2]);
    const auto raster = LerCampoGrafico(std::string_view(p).substr(i),
                                        static_cast<std::size_t>(std::max(0, Pontos(f[1]))), porLinha, 'A');
    Imagem imagem = raster ? LerRaster(*raster, porLinha) : Imagem();
    if (imagem.Pontos.empty()) return q_.Aviso("ZPL: imagem inválida: " + f[0]);
    q_.GuardarImagem(NomeObjeto(f[0]), std::move(imagem));
  }

  // ~DY name,format,extension,total bytes,bytes per row,data: binary data may
  // hold any byte, so it is taken by its length.
  std::size_t CarregarDY(std::string_view bytes, std::size_t inicio) {
    std::vector<std::string> f(1);
    std::size_t i = inicio;
    while (i < bytes.size() && f.size() < 6) {
      if (bytes[i] == delimitador_)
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
      if (const auto raster = LerCampoGrafico(dados, total, porLinha, formato)) imagem = LerRaster(*raster, porLinha);
    }
    if (imagem.Largura == 0 || imagem.Altura == 0)
      q_.Aviso("ZPL: imagem ~DY não desenhada: " + Campo(f, 0));
    else
      q_.GuardarImagem(nome, std::move(imagem));
    return fim;
  }

  struct BlocoTexto {
    int Largura = 0, Linhas = 1, Espaco = 0;
    char Justificar = 'L';
    int Altura = 0;  // ^TB's: as many lines as it holds, the rest cut
  };

  Quadro& q_;
  char circunflexo_ = '^', til_ = '~', delimitador_ = ',';
  bool formato_ = false, desenhou_ = false;
  std::int64_t copias_ = 1;
  bool girar_ = false, espelhar_ = false;
  double unidade_ = 1.0;
  int homeX_ = 0, homeY_ = 0;
  int deslocamentoX_ = 0, deslocamentoY_ = 0;
  bool reversoRotulo_ = false;
  int x_ = 0, y_ = 0;
  bool base_ = false;
  bool direita_ = false;        // the field's x is its right edge
  int justificacaoPadrao_ = 0;  // ^FW's
  int margemDaMidia_ = 0;       // a ^PW narrower than the stock is centred on it
  char fontePadrao_ = 'A';
  std::set<char> fontesCarregadas_;
  int alturaPadrao_ = 0, larguraPadrao_ = 0;
  int orientacaoPadrao_ = 0;
  char fonteCampo_ = 0;
  int alturaCampo_ = 0, larguraCampo_ = 0;
  int orientacaoCampo_ = 0;
  bool reverso_ = false;
  char indicadorHex_ = 0;
  std::string dados_;
  int numeroCampo_ = -1;                         // ^FN
  std::map<std::string, std::string> formatos_;  // by ^DF, for ^XF
  std::string recuperado_;                       // the format ^XF recalls
  std::map<int, std::string> valores_;           // its fields' data, by number
  bool reproduzindo_ = false;
  std::size_t orcamento_ = 0;  // bytes of stored formats the job may still read
  bool temBarra_ = false;
  Barra barra_{};
  std::vector<std::string> camposBarra_;
  bool temBloco_ = false;
  BlocoTexto bloco_;
  int modulo_ = 2;               // ^BY's default module
  double razao_ = 3.0;           // ^BY's default ratio
  int alturaBarrasPadrao_ = 10;  // ^BY's default bar height
};

constexpr LeitorZpl::Entrada LeitorZpl::kComandos[] = {
    {"A", &LeitorZpl::FonteDoCampo},
    {"B0", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Aztec, 0, 0}>},
    {"B1", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Code11, 2, 3}>},
    {"B2", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Interleaved2de5, 1, 2}>},
    {"B3", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Code39, 2, 3}>},
    {"B5", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Planet, 1, 2}>},
    {"B7", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::PDF417, 0, 0}>},
    {"B8", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::EAN8, 1, 2}>},
    {"B9", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::UPCE, 1, 2}>},
    {"BA", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Code93, 1, 2}>},
    {"BB", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Codablock, 0, 0}>},
    {"BC", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Code128, 1, 2}>},
    {"BD", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::MaxiCode, 0, 0}>},
    {"BE", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::EAN13, 1, 2}>},
    {"BF", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::MicroPDF417, 0, 0}>},
    {"BI", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Industrial2de5, 1, 2}>},
    {"BJ", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Standard2de5, 1, 2}>},
    {"BK", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Codabar, 2, 3}>},
    {"BL", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Logmars, 1, 2}>},
    {"BM", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::MSI, 2, 3}>},
    {"BO", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Aztec, 0, 0}>},
    {"BP", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Plessey, 2, 3}>},
    {"BQ", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::QRCode, 0, 0}>},
    {"BR", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::DataBar, 0, 0}>},
    {"BS", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::ExtensaoUpcEan, 1, 2}>},
    {"BU", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::UPCA, 1, 2}>},
    {"BX", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::DataMatrix, 0, 0}>},
    {"BY", &LeitorZpl::PadraoDasBarras},
    {"BZ", &LeitorZpl::CodigoDeBarras<Barra{Simbologia::Postnet, 1, 2}>},
    {"CC", &LeitorZpl::Circunflexo},
    {"CD", &LeitorZpl::Delimitador},
    {"CF", &LeitorZpl::FontePadrao},
    {"CI", &LeitorZpl::ConjuntoDeCaracteres},
    {"CT", &LeitorZpl::Til},
    {"CW", &LeitorZpl::FonteCarregada},
    {"DG", &LeitorZpl::CarregarDG},
    {"FB", &LeitorZpl::Bloco},
    {"FC", &LeitorZpl::NadaADesenhar},
    {"FD", &LeitorZpl::Dados},
    {"FH", &LeitorZpl::IndicadorHex},
    {"FN", &LeitorZpl::NumeroDoCampo},
    {"FO", &LeitorZpl::OrigemDoCampo},
    {"FP", &LeitorZpl::NadaADesenhar},
    {"FR", &LeitorZpl::CampoReverso},
    {"FS", &LeitorZpl::FimDoCampo},
    {"FT", &LeitorZpl::OrigemDoTexto},
    {"FV", &LeitorZpl::Dados},
    {"FW", &LeitorZpl::OrientacaoPadrao},
    {"FX", &LeitorZpl::NadaADesenhar},
    {"GB", &LeitorZpl::Caixa},
    {"GC", &LeitorZpl::Circulo},
    {"GD", &LeitorZpl::Diagonal},
    {"GE", &LeitorZpl::Elipse},
    {"HD", &LeitorZpl::NadaADesenhar},
    {"HH", &LeitorZpl::NadaADesenhar},
    {"HI", &LeitorZpl::NadaADesenhar},
    {"HM", &LeitorZpl::NadaADesenhar},
    {"HQ", &LeitorZpl::NadaADesenhar},
    {"HS", &LeitorZpl::NadaADesenhar},
    {"HU", &LeitorZpl::NadaADesenhar},
    {"ID", &LeitorZpl::ApagarImagem},
    {"JA", &LeitorZpl::NadaADesenhar},
    {"JC", &LeitorZpl::NadaADesenhar},
    {"JD", &LeitorZpl::NadaADesenhar},
    {"JE", &LeitorZpl::NadaADesenhar},
    {"JJ", &LeitorZpl::NadaADesenhar},
    {"JL", &LeitorZpl::NadaADesenhar},
    {"JM", &LeitorZpl::NadaADesenhar},
    {"JR", &LeitorZpl::NadaADesenhar},
    {"JS", &LeitorZpl::NadaADesenhar},
    {"JT", &LeitorZpl::NadaADesenhar},
    {"JU", &LeitorZpl::NadaADesenhar},
    {"JZ", &LeitorZpl::NadaADesenhar},
    {"KD", &LeitorZpl::NadaADesenhar},
    {"KL", &LeitorZpl::NadaADesenhar},
    {"KN", &LeitorZpl::NadaADesenhar},
    {"KP", &LeitorZpl::NadaADesenhar},
    {"LH", &LeitorZpl::OrigemDoRotulo},
    {"LL", &LeitorZpl::ComprimentoDoRotulo},
    {"LR", &LeitorZpl::RotuloReverso},
    {"LS", &LeitorZpl::DeslocamentoHorizontal},
    {"LT", &LeitorZpl::DeslocamentoVertical},
    {"MC", &LeitorZpl::NadaADesenhar},
    {"MD", &LeitorZpl::NadaADesenhar},
    {"MF", &LeitorZpl::NadaADesenhar},
    {"ML", &LeitorZpl::NadaADesenhar},
    {"MM", &LeitorZpl::NadaADesenhar},
    {"MN", &LeitorZpl::NadaADesenhar},
    {"MT", &LeitorZpl::NadaADesenhar},
    {"MU", &LeitorZpl::Unidade},
    {"NC", &LeitorZpl::NadaADesenhar},
    {"NI", &LeitorZpl::NadaADesenhar},
    {"PA", &LeitorZpl::NadaADesenhar},
    {"PF", &LeitorZpl::NadaADesenhar},
    {"PH", &LeitorZpl::NadaADesenhar},
    {"PM", &LeitorZpl::Espelhamento},
    {"PO", &LeitorZpl::OrientacaoDaImpressao},
    {"PP", &LeitorZpl::NadaADesenhar},
    {"PQ", &LeitorZpl::Copias},
    {"PR", &LeitorZpl::NadaADesenhar},
    {"PS", &LeitorZpl::NadaADesenhar},
    {"PW", &LeitorZpl::LarguraDoRotulo},
    {"RO", &LeitorZpl::NadaADesenhar},
    {"SC", &LeitorZpl::NadaADesenhar},
    {"SD", &LeitorZpl::NadaADesenhar},
    {"SL", &LeitorZpl::NadaADesenhar},
    {"SS", &LeitorZpl::NadaADesenhar},
    {"ST", &LeitorZpl::NadaADesenhar},
    {"SZ", &LeitorZpl::NadaADesenhar},
    {"TA", &LeitorZpl::NadaADesenhar},
    {"TB", &LeitorZpl::CaixaDeTexto},
    {"WC", &LeitorZpl::NadaADesenhar},
    {"XA", &LeitorZpl::IniciarFormato},
    {"XB", &LeitorZpl::NadaADesenhar},
    {"XF", &LeitorZpl::RecuperarFormato},
    {"XG", &LeitorZpl::RecuperarImagem},
    {"XZ", &LeitorZpl::FecharFormato},
};

void LeitorZpl::Comando(char prefixo, const std::string& nome, const std::string& p) {
  static_assert(std::ranges::is_sorted(kComandos, {}, &Entrada::Nome));
  const auto e = std::ranges::lower_bound(kComandos, std::string_view(nome), {}, &Entrada::Nome);
  if (e == std::end(kComandos) || e->Nome != nome)
    return q_.Aviso("ZPL: comando desconhecido: " + Visivel(std::string(1, prefixo) + nome + p));
  (this->*e->Tratar)({p, Campos(p)});
}

}  // namespace

void LerZpl(std::string_view bytes, Quadro& quadro) {
  LeitorZpl leitor(quadro);
  leitor.Orcamento(bytes.size());
  leitor.Ler(bytes);
}

}  // namespace visualizacao
