/*
 * Builds each label from the readers' calls. Texts, stored images, rectangles and barcodes become
 * small pictures placed by their anchor, then either drawn at once on one reused canvas or, under
 * SobDemanda, kept as pieces of a Desenho. Prepared texts and symbols are cached under keys made
 * by Chave, and AbrirEspaco drops them all together when they grow too many or too large. Every
 * barcode and inked text placed is also listed; Imprimir hands picture and lists to aoImprimir_ as
 * an Etiqueta, and Limpar starts the next label. EAN and UPC, Code 128 from encoded values and
 * wide-ratio codes are drawn here, the rest by libzint, whose refusals become findings; named
 * images are kept under a dot budget, and PCX, BMP and raw rows are decoded to Imagem.
 */
#include "visualizacao/Quadro.h"

#include <zint.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace visualizacao {

namespace {

// Maps each symbology to its libzint constant; a symbology with no case here falls to Code 128.
// Barras sends EAN-13, EAN-8 and UPC-A to BarrasEanUpc before this is reached.
int TipoZint(Simbologia tipo) {
  switch (tipo) {
    case Simbologia::UPCE: return BARCODE_UPCE;
    case Simbologia::Code128: return BARCODE_CODE128;
    case Simbologia::Code128B: return BARCODE_CODE128B;
    case Simbologia::Code39: return BARCODE_CODE39;
    case Simbologia::Code93: return BARCODE_CODE93;
    case Simbologia::Codabar: return BARCODE_CODABAR;
    case Simbologia::Interleaved2de5: return BARCODE_C25INTER;
    case Simbologia::Standard2de5: return BARCODE_C25STANDARD;
    case Simbologia::Industrial2de5: return BARCODE_C25IND;
    case Simbologia::MSI: return BARCODE_MSI_PLESSEY;
    case Simbologia::Plessey: return BARCODE_PLESSEY;
    case Simbologia::Code11: return BARCODE_CODE11;
    case Simbologia::Logmars: return BARCODE_LOGMARS;
    case Simbologia::ExtensaoUpcEan: return BARCODE_EANX;
    case Simbologia::Postnet: return BARCODE_POSTNET;
    case Simbologia::Planet: return BARCODE_PLANET;
    case Simbologia::MicroPDF417: return BARCODE_MICROPDF417;
    case Simbologia::Codablock: return BARCODE_CODABLOCKF;
    case Simbologia::QRCode: return BARCODE_QRCODE;
    case Simbologia::DataMatrix: return BARCODE_DATAMATRIX;
    case Simbologia::PDF417: return BARCODE_PDF417;
    case Simbologia::Aztec: return BARCODE_AZTEC;
    case Simbologia::MaxiCode: return BARCODE_MAXICODE;
    default: return BARCODE_CODE128;  // EAN and UPC are drawn by Quadro itself
  }
}

// Little-endian 16-bit read of d[i] and d[i + 1]; callers read only inside the header sizes they
// have already checked.
std::uint16_t L16(std::string_view d, std::size_t i) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[i]) | static_cast<unsigned char>(d[i + 1]) << 8);
}
// Two L16 reads, the one at i + 2 in the high half: bytes 01 02 03 04 give 0x04030201.
std::uint32_t L32(std::string_view d, std::size_t i) {
  return L16(d, i) | static_cast<std::uint32_t>(L16(d, i + 2)) << 16;
}

// The key of something drawn: its numbers, then its text.
template <class... Numeros>
std::string Chave(std::string_view texto, Numeros... numeros) {
  // Each number is cast to int and its raw bytes lead the key. Two keys with the same text
  // therefore differ whenever any size, multiplier, code page or turn differs. For example,
  // Chave("AB", 3, 4) is the 8 bytes of two ints followed by "AB".
  const int valores[] = {static_cast<int>(numeros)...};
  std::string r(reinterpret_cast<const char*>(valores), sizeof valores);
  r += texto;
  return r;
}

// Brings any angle into 0..359: -90 gives ((-90 % 360) + 360) % 360 = 270, and 450 gives 90.
int Graus(int graus) { return ((graus % 360) + 360) % 360; }

// A text in a finding: its beginning, between quotes.
std::string Citado(std::string_view texto) {
  // The cut counts bytes: a text of 25 bytes shows its first 20 followed by an ellipsis.
  constexpr std::size_t kMaximo = 20;
  return "\"" + std::string(texto.substr(0, kMaximo)) + (texto.size() > kMaximo ? "…\"" : "\"");
}

}  // namespace

// Trims spaces at both ends, then needs the whole rest to be one int. Empty text, any trailing
// non-digit or a value out of int range gives padrao. For example, " 12 " gives 12, while "12a"
// and "" give padrao.
int Numero(std::string_view texto, int padrao) {
  while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  int v = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  return erro == std::errc() && fim == texto.data() + texto.size() && !texto.empty() ? v : padrao;
}

// Like Numero, but for 64-bit counts. A positive value too large for int64 saturates to INT64_MAX
// instead of falling back, so "99999999999999999999" copies reach Imprimir, which warns and prints
// 99,999,999. A too-large negative value still gives padrao.
std::int64_t Quantidade(std::string_view texto, std::int64_t padrao) {
  while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  std::int64_t v = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  if (texto.empty() || fim != texto.data() + texto.size()) return padrao;
  // from_chars leaves fim at the end of an all-digit text even when the value overflows, so the
  // check above has already passed here.
  if (erro == std::errc::result_out_of_range) return texto.front() == '-' ? padrao : INT64_MAX;
  return erro == std::errc() ? v : padrao;
}

Quadro::Quadro(const Parametros& parametros, const std::function<void(Etiqueta&&)>& aoImprimir)
    : parametros_(parametros), limites_(LimitesDa(parametros.Dpi)), aoImprimir_(aoImprimir) {
  // LimitesDa clamps on its own, so limites_ already fits the clamped resolution: 1200 dpi is read
  // as 600 with one finding for label 1.
  if (parametros_.Dpi < kDpiMinimo || parametros_.Dpi > kDpiMaximo) {
    Aviso("resolução de " + std::to_string(parametros_.Dpi) + " dpi lida como " +
          std::to_string(std::clamp(parametros_.Dpi, kDpiMinimo, kDpiMaximo)) + " dpi");
    parametros_.Dpi = std::clamp(parametros_.Dpi, kDpiMinimo, kDpiMaximo);
  }
  parametros_.Largura = parametros_.Altura = 1;
  // The max with 1, together with the 1 × 1 set just before, gives a one-dot side for a zero or
  // negative size. An oversized side is capped by Tamanho with a finding.
  Tamanho(std::max(1, parametros.Largura), std::max(1, parametros.Altura));
  // Keeps the starting width, after capping, apart from later resizes through Tamanho.
  larguraDaMidia_ = parametros_.Largura;
  // Builds the first canvas at that size and leaves the dirty row range empty.
  Limpar();
}

// A non-positive value leaves that side as it was; a value past the printer's maximum is capped
// with a finding. At 203 dpi, a width of 2000 dots becomes 1725. The new size only takes effect at
// the next Limpar, which copies it into largura_ and altura_.
void Quadro::Tamanho(std::int64_t largura, std::int64_t altura) {
  auto lado = [this](std::int64_t valor, int maximo, const char* qual, int& lado) {
    if (valor <= 0) return;
    if (valor > maximo)
      Aviso("etiqueta de " + std::to_string(valor) + " pontos de " + qual + " passa do máximo da impressora (" +
            std::to_string(maximo) + " pontos)");
    lado = static_cast<int>(std::min<std::int64_t>(valor, maximo));
  };
  lado(largura, limites_.LarguraMaxima, "largura", parametros_.Largura);
  lado(altura, limites_.AlturaMaxima, "comprimento", parametros_.Altura);
}

// Returns true when the size fits some turn of the largest label. Otherwise it records a finding
// naming what was refused, quoting its text when given, and the caller draws nothing. The 64-bit
// sizes go through double, so their product cannot overflow.
bool Quadro::Cabe(std::int64_t largura, std::int64_t altura, std::string_view oQue,
                  std::optional<std::string_view> citado) {
  if (limites_.Cabe(static_cast<double>(largura), static_cast<double>(altura))) return true;
  Aviso(std::string(oQue) + (citado ? " " + Citado(*citado) : std::string()) + " de " + std::to_string(largura) +
        " x " + std::to_string(altura) + " pontos não cabe na maior etiqueta da impressora: não desenhado");
  return false;
}

// A finding is tagged with the number of the label being built. impressas_ counts copies already
// printed, so after a first label of 3 copies a finding belongs to label 4.
void Quadro::Aviso(const std::string& mensagem) { avisos_.push_back({impressas_ + 1, mensagem}); }

// Starts a new label at the current size. Under SobDemanda only the piece list is emptied.
// Otherwise a canvas of the right size is reused by zeroing just the rows between sujaDe_ and
// sujaAte_, and any other canvas (first use, resized or moved out) is built anew.
void Quadro::Limpar() {
  largura_ = parametros_.Largura;
  altura_ = parametros_.Altura;
  if (parametros_.SobDemanda)
    pecas_.clear();
  else if (tela_.Largura == largura_ && tela_.Altura == altura_ &&
           tela_.Pontos.size() == std::size_t(largura_) * std::size_t(altura_)) {
    // Only the rows something was drawn on.
    if (sujaDe_ < sujaAte_)
      std::fill(tela_.Pontos.begin() + std::ptrdiff_t(sujaDe_) * largura_,
                tela_.Pontos.begin() + std::ptrdiff_t(sujaAte_) * largura_, 0);
  } else
    tela_ = Imagem(largura_, altura_);
  // sujaDe_ at the bottom and sujaAte_ at 0 make an empty range until Sujar widens it.
  sujaDe_ = altura_;
  sujaAte_ = 0;
  // The barcodes and texts listed belong to one label only.
  barras_.clear();
  textos_.clear();
}

// Hands the finished label to aoImprimir_, numbered after every copy printed so far. The copy
// count is capped at kCopiasMaximas with a finding and raised to at least 1.
void Quadro::Imprimir(std::int64_t copias, bool girar, bool espelhar) {
  if (copias > kCopiasMaximas) {
    Aviso(std::to_string(copias) + " cópias passam do máximo da impressora (" + std::to_string(kCopiasMaximas) + ")");
    copias = kCopiasMaximas;
  }
  copias = std::max<std::int64_t>(1, copias);
  std::shared_ptr<Imagem> imagem;
  std::shared_ptr<Desenho> pecas;
  if (parametros_.SobDemanda) {
    // pecas_ is copied, not moved, so the pieces stay as drawn until the next Limpar, as on the
    // canvas path.
    pecas = std::make_shared<Desenho>(Desenho{largura_, altura_, pecas_});
    if (girar || espelhar) {
      // Turned or mirrored whole: kept as one piece, drawn.
      Imagem inteira = pecas->Inteira();
      Virar(inteira, girar, espelhar);
      pecas->Pecas = {{std::make_shared<const Imagem>(std::move(inteira)), 0, 0, largura_, altura_, Modo::Sobrepor}};
    }
  } else {
    // The picture is handed over without a copy, turned or mirrored in
    // place; the label stays drawn until the next one starts, so it comes
    // back afterwards (copied only when the receiver kept it) as drawn.
    imagem = std::make_shared<Imagem>(std::move(tela_));
    Virar(*imagem, girar, espelhar);
  }
  // These are copies, so barras_ and textos_ stay as drawn while only the handed-over lists follow
  // the turned or mirrored picture.
  std::vector<CodigoBarras> barras = barras_;
  std::vector<TextoImpresso> textos = textos_;
  if (espelhar) {
    // Mirroring across the width: a barcode at X 10 and 50 wide on a 400-dot label moves to 400 -
    // 10 - 50 = 340.
    for (auto& b : barras) b.X = largura_ - b.X - b.Largura;
    for (auto& t : textos) t.X = largura_ - t.X;
  }
  if (girar) {
    // Half a turn moves each barcode's rectangle to the opposite corner and adds 180 degrees to
    // its direction, matching Virar's reversal of every dot.
    for (auto& b : barras) {
      b.X = largura_ - b.X - b.Largura;
      b.Y = altura_ - b.Y - b.Altura;
      b.Graus = (b.Graus + 180) % 360;
    }
    for (auto& t : textos) {
      t.X = largura_ - t.X;
      t.Y = altura_ - t.Y;
    }
  }
  aoImprimir_(Etiqueta{impressas_ + 1, copias, imagem, std::move(pecas), std::move(barras), std::move(textos)});
  impressas_ += copias;
  if (imagem) {
    tela_ = imagem.use_count() == 1 ? std::move(*imagem) : *imagem;
    // Virar again restores the drawn orientation, because reversing all dots, or each row, twice
    // gives back the original.
    Virar(tela_, girar, espelhar);
  }
}

void Quadro::Virar(Imagem& imagem, bool girar, bool espelhar) {
  // Half a turn is the dots in reverse order; a mirror, each row reversed.
  if (girar) std::reverse(imagem.Pontos.begin(), imagem.Pontos.end());
  if (espelhar)
    for (int y = 0; y < imagem.Altura; ++y) {
      const auto linha = imagem.Pontos.begin() + std::ptrdiff_t(y) * imagem.Largura;
      std::reverse(linha, linha + imagem.Largura);
    }
}

// Bounds the caches of prepared texts and symbols. When the entries would reach kProntosLembrados,
// or the dots pass kPontosProntos, both caches are emptied and the count restarts before the new
// dots are added. Callers use a cached entry right after inserting it, before any other insert
// could clear the cache.
void Quadro::AbrirEspaco(std::size_t pontos) {
  if (textosProntos_.size() + simbolosProntos_.size() >= kProntosLembrados ||
      pontosProntos_ + pontos > kPontosProntos) {
    textosProntos_.clear();
    simbolosProntos_.clear();
    pontosProntos_ = 0;
  }
  pontosProntos_ += pontos;
}

// Widens the dirty range to cover rows y to y + altura, held inside the canvas; the 64-bit sum
// keeps a far coordinate plus a tall picture from overflowing. For example, an empty range (400,
// 0) and a block at y 50 that is 30 high give 50..80.
void Quadro::Sujar(int y, int altura) {
  sujaDe_ = std::clamp(std::min(sujaDe_, y), 0, altura_);
  sujaAte_ =
      std::clamp(std::max<std::int64_t>(sujaAte_, std::int64_t{y} + altura), std::int64_t{0}, std::int64_t{altura_});
}

// On the canvas, the block is drawn at once and its rows marked dirty. Under SobDemanda it is
// stored as a piece, shared with the cache, for Desenho to draw later.
void Quadro::Pousar(std::shared_ptr<const Imagem> bloco, int x, int y, Modo modo) {
  if (!parametros_.SobDemanda) {
    Sujar(y, bloco->Altura);
    return visualizacao::Colocar(tela_, *bloco, x, y, modo);
  }
  const int largura = bloco->Largura, altura = bloco->Altura;
  pecas_.push_back({std::move(bloco), x, y, largura, altura, modo});
}

// A rectangle follows the same two paths as Pousar; under SobDemanda it is a piece with no
// picture.
void Quadro::Caixa(int x, int y, int largura, int altura, Modo modo) {
  if (parametros_.SobDemanda)
    pecas_.push_back({nullptr, x, y, largura, altura, modo});
  else {
    Sujar(y, altura);
    Retangulo(tela_, x, y, largura, altura, modo);
  }
}

// Finds the top-left corner for the turned picture, given its upright size w × h, so that the
// anchor in p lands on (p.X, p.Y). base is the baseline row used by Ancora::Base, and acima is the
// number of rows over the field's top.
std::pair<int, int> Quadro::Lugar(int w, int h, const Posicao& p, int base, int acima) const {
  // A right-aligned field is placed as a left-aligned one, then moved left by its width as turned:
  // h at 90 or 270 degrees, w otherwise.
  if (p.Direita) {
    Posicao esquerda = p;
    esquerda.Direita = false;
    const auto [x, y] = Lugar(w, h, esquerda, base, acima);
    return {x - (Graus(p.Graus) % 180 ? h : w), y};
  }
  const int graus = Graus(p.Graus);
  if (p.Referencia == Ancora::CaixaSuperiorEsquerda) {
    // The rows over the field's top stand out of its box on that side.
    if (graus == 0) return {p.X, p.Y - acima};
    if (graus == 270) return {p.X - acima, p.Y};
    // At 90 and 180 degrees those rows fall on the right or at the bottom, away from the corner,
    // so the corner is p itself.
    return {p.X, p.Y};
  }
  // The anchor point of the upright field, and where the turn takes it.
  const int ax = 0, ay = p.Referencia == Ancora::InferiorEsquerda ? h : p.Referencia == Ancora::Base ? base : 0;
  int rx = ax, ry = ay;
  // Moves the anchor into the turned picture. For a 100 × 20 text with its bottom-left anchor (0,
  // 20), 90 degrees gives (20 - 20, 0) = (0, 0), so the corner is p itself; 180 degrees gives
  // (100, 0).
  switch (graus) {
    case 90: rx = h - ay, ry = ax; break;
    case 180: rx = w - ax, ry = h - ay; break;
    case 270: rx = ay, ry = w - ax; break;
    default: break;
  }
  return {p.X - rx, p.Y - ry};
}

void Quadro::Bloco(const Imagem& imagem, const Posicao& p, Modo modo, int multH, int multV) {
  multH = std::max(1, multH);
  multV = std::max(1, multV);
  // The magnified size is checked before Ampliar allocates it, so an oversized magnification costs
  // nothing but a finding.
  if (!Cabe(std::int64_t{imagem.Largura} * multH, std::int64_t{imagem.Altura} * multV, "imagem ampliada")) return;
  Imagem bloco = Ampliar(imagem, multH, multV);
  // A stored image's baseline is its bottom row, so a Base anchor acts as bottom-left.
  const auto [x, y] = Lugar(bloco.Largura, bloco.Altura, p, bloco.Altura);
  // Only a turned picture is copied by Girar; an upright one is moved in.
  Pousar(std::make_shared<const Imagem>(p.Graus % 360 ? Girar(bloco, p.Graus) : std::move(bloco)), x, y, modo);
}

void Quadro::Texto(std::string_view texto, const Celula& celula, int multH, int multV, const Posicao& p, Modo modo) {
  multH = std::max(1, multH);
  multV = std::max(1, multV);
  const std::int64_t largura = std::int64_t{celula.Avanco} * multH, altura = std::int64_t{celula.Altura} * multV;
  // Every byte counts as a full advance in this size check, which runs before anything is drawn.
  if (!Cabe(largura * static_cast<std::int64_t>(texto.size()), altura, "texto", texto)) return;
  // The code page in force and the turn are part of the key, so the same text in another page or
  // turn is drawn anew.
  const TextoPronto& pronto = TextoDesenhado(texto, celula, multH, multV, pagina_, Graus(p.Graus));
  // Bitmap text has no rows over its top and sits on its bottom row.
  Assentar(texto, pronto, p, modo, 0, pronto.Altura);
}

// Looks the text up by a key of its cell, multipliers, code page and turn. On a miss it draws,
// turns and measures the text once. The reference returned stays valid until AbrirEspaco next
// clears the cache.
const Quadro::TextoPronto& Quadro::TextoDesenhado(std::string_view texto, const Celula& celula, int multH, int multV,
                                                  PaginaCodigo pagina, int graus) {
  std::string chave =
      Chave(texto, celula.Avanco, celula.Altura, celula.GlifoLargura, celula.GlifoAltura, multH, multV, pagina, graus);
  auto pronto = textosProntos_.find(chave);
  if (pronto == textosProntos_.end()) {
    TextoPronto novo = Preparar(DesenharTexto(texto, celula, multH, multV, pagina), graus, 0);
    AbrirEspaco(novo.Girado->Pontos.size());
    pronto = textosProntos_.emplace(std::move(chave), std::move(novo)).first;
  }
  return pronto->second;
}

void Quadro::TextoContorno(std::string_view texto, int altura, int largura, Contorno face, const Posicao& p,
                           Modo modo) {
  // An outline character is at most as wide as it is high, or as asked.
  const std::int64_t avanco = std::max(altura, largura);
  if (!Cabe(avanco * static_cast<std::int64_t>(texto.size()), altura, "texto", texto)) return;
  // The rows MargemAcima gives for this face and height are in the picture; Preparar and Lugar
  // keep them out of the field's box.
  const int acima = MargemAcima(altura, face);
  const int graus = Graus(p.Graus);
  // There is no cell here: height, width, face, code page and turn make up the key.
  std::string chave = Chave(texto, altura, largura, face, pagina_, graus);
  auto pronto = textosProntos_.find(chave);
  if (pronto == textosProntos_.end()) {
    TextoPronto novo = Preparar(DesenharTextoContorno(texto, altura, largura, face, pagina_), graus, acima);
    AbrirEspaco(novo.Girado->Pontos.size());
    pronto = textosProntos_.emplace(std::move(chave), std::move(novo)).first;
  }
  // The baseline lies LinhaBase rows under the field's top, which is itself acima rows down in the
  // picture.
  Assentar(texto, pronto->second, p, modo, acima, acima + LinhaBase(altura, face));
}

// A text drawn elsewhere as a picture is placed without caching; a negative base means it sits on
// its bottom row.
void Quadro::Texto(std::string_view texto, Imagem bloco, const Posicao& p, Modo modo, int acima, int base) {
  const int altura = bloco.Altura;
  Assentar(texto, Preparar(std::move(bloco), Graus(p.Graus), acima), p, modo, acima, base < 0 ? altura : base);
}

// Turns the picture once and measures where the field lies inside it. Y0..Y1 are its rows without
// the acima rows, and Primeira..Ultima the first and last columns with ink in those rows. Ultima
// is left untouched when there is no ink, which Assentar tests with Ultima >= 0.
Quadro::TextoPronto Quadro::Preparar(Imagem bloco, int graus, int acima) {
  TextoPronto r;
  r.Largura = bloco.Largura;
  r.Altura = bloco.Altura;
  r.Girado = std::make_shared<const Imagem>(graus ? Girar(bloco, graus) : std::move(bloco));
  const Imagem& girado = *r.Girado;
  // The field itself, without the rows over its top (turned with it).
  acima = std::clamp(acima, 0, r.Altura);
  // After the turn, the acima rows lie on the left at 270, on the right at 90, at the bottom at
  // 180 and on top upright; x0..x1 and Y0..Y1 leave them out. For example, a 40-row upright text
  // with acima 6 is measured over rows 6 to 40.
  const int x0 = graus == 270 ? acima : 0, x1 = girado.Largura - (graus == 90 ? acima : 0);
  r.Y0 = graus == 0 ? acima : 0;
  r.Y1 = girado.Altura - (graus == 180 ? acima : 0);
  // Across, the field is where it has ink: blanks that align a text take no room.
  r.Primeira = girado.Largura;
  for (int yy = r.Y0; yy < r.Y1 && x0 < x1; ++yy) {
    const std::uint8_t* linha = girado.Pontos.data() + static_cast<std::size_t>(yy) * girado.Largura;
    const auto tinta = [](std::uint8_t ponto) { return ponto != 0; };
    // Finds the first inked dot of the row, then searches back from the row's end to it for the
    // last; a row with no ink is skipped.
    const std::uint8_t* antes = std::find_if(linha + x0, linha + x1, tinta);
    if (antes == linha + x1) continue;
    const auto depois = std::find_if(std::make_reverse_iterator(linha + x1), std::make_reverse_iterator(antes), tinta);
    r.Primeira = std::min(r.Primeira, int(antes - linha));
    // depois.base() points one past the last inked dot, hence the - 1.
    r.Ultima = std::max(r.Ultima, int(depois.base() - linha) - 1);
  }
  return r;
}

void Quadro::Assentar(std::string_view texto, const TextoPronto& pronto, const Posicao& p, Modo modo, int acima,
                      int base) {
  // Places the prepared text and records its inked box in label coordinates; a text with no ink is
  // placed but not listed.
  const auto [x, y] = Lugar(pronto.Largura, pronto.Altura, p, base, acima);
  if (pronto.Ultima >= 0)
    textos_.push_back({x + pronto.Primeira, y + pronto.Y0, std::string(texto), pronto.Ultima - pronto.Primeira + 1,
                       pronto.Y1 - pronto.Y0});
  Pousar(pronto.Girado, x, y, modo);
}

namespace {

using Zint = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

Zint NovoSimbolo(int tipo, int modulo, int alturaBarras, bool legenda) {
  Zint simbolo(ZBarcode_Create(), &ZBarcode_Delete);
  simbolo->symbology = tipo;
  // libzint draws 2 × scale dots per module (as Desenhar assumes), so a 3-dot module gives scale
  // 1.5.
  simbolo->scale = static_cast<float>(modulo) / 2.0f;
  // No height: the symbology's own.
  if (alturaBarras > 0) simbolo->height = static_cast<float>(alturaBarras) / static_cast<float>(modulo);
  simbolo->show_hrt = legenda ? 1 : 0;
  // Makes ZBarcode_Buffer give one character per dot, which Desenhar reads as black where it is
  // '1'.
  simbolo->output_options |= OUT_BUFFER_INTERMEDIATE;
  return simbolo;
}

// The symbol as a picture; empty when libzint refused the data, or when the
// picture would not fit the largest label (its size is known before it is made).
Imagem Desenhar(zint_symbol& simbolo, const std::string& codigo, const Limites& limites) {
  // Input longer than kCoordenadaMaxima bytes is cut, so its length fits the int libzint takes.
  int erro = ZBarcode_Encode(&simbolo, reinterpret_cast<const unsigned char*>(codigo.data()),
                             static_cast<int>(std::min<std::size_t>(codigo.size(), kCoordenadaMaxima)));
  // Results below ZINT_ERROR are warnings and are still drawn.
  if (erro >= ZINT_ERROR) return {};
  // Quiet zones and the human-readable line add a little.
  const double ponto = 2.0 * simbolo.scale;
  // The fit test runs on libzint's module counts before any bitmap is made, with 40 modules added
  // each way. For example, a symbol 100 modules wide at scale 1.5 is tested as (100 + 40) × 3 =
  // 420 dots.
  if (!limites.Cabe((simbolo.width + 40.0) * ponto, (simbolo.height + 40.0) * ponto)) {
    // The message goes where libzint's own error text would, so ColocarSimbolo reports both the
    // same way.
    std::snprintf(simbolo.errtxt, sizeof simbolo.errtxt, "maior que a maior etiqueta da impressora");
    return {};
  }
  erro = ZBarcode_Buffer(&simbolo, 0);
  if (erro >= ZINT_ERROR || !simbolo.bitmap) return {};
  Imagem bloco(simbolo.bitmap_width, simbolo.bitmap_height);
  for (std::size_t i = 0; i < bloco.Pontos.size(); ++i) bloco.Pontos[i] = simbolo.bitmap[i] == '1';
  return bloco;
}

// The interpretation line centred under bars `alturaBarras` high, a module
// below them; `alturaLegenda` makes room for it.
constexpr int AlturaLegenda(int m) { return 10 * m; }
// With m = 2 the cell is 12 dots of advance and 18 high. Starting 2 rows under the bars, it ends
// 20 rows down, exactly the room AlturaLegenda(2) adds.
void Legenda(Imagem& bloco, int alturaBarras, std::string_view texto, int m, PaginaCodigo pagina) {
  const Celula celula{6 * m, 9 * m, 5 * m, 9 * m};
  const Imagem linha = DesenharTexto(texto, celula, 1, 1, pagina);
  // A line wider than the symbol gets a negative x and is cut at the picture's edge.
  Colocar(bloco, linha, (bloco.Largura - linha.Largura) / 2, alturaBarras + m, Modo::Sobrepor);
}

// Codes of narrow and wide elements, whose ratio the printer is told.
bool DeLarguraVariavel(Simbologia tipo) {
  switch (tipo) {
    case Simbologia::Code39:
    case Simbologia::Logmars:
    case Simbologia::Codabar:
    case Simbologia::Code11:
    case Simbologia::Interleaved2de5:
    case Simbologia::Standard2de5:
    case Simbologia::Industrial2de5:
    case Simbologia::MSI:
    case Simbologia::Plessey: return true;
    default: return false;
  }
}

}  // namespace

// Draws EAN-13, EAN-8 and UPC-A itself. It checks the digits, computes the check digit, builds the
// module string with its guard bars, then adds the digit row. recuo returns how far the bars start
// right of the picture's left edge. An empty picture means the data was refused.
Imagem Quadro::BarrasEanUpc(Simbologia tipo, const std::string& dados, int m, int alturaBarras, bool legenda,
                            int& recuo) {
  // Digits without their check digit; the printer adds its own.
  const std::size_t semDigito = tipo == Simbologia::EAN13 ? 12 : tipo == Simbologia::EAN8 ? 7 : 11;
  // An EAN-13 takes 12 or 13 digits, an EAN-8 7 or 8, a UPC-A 11 or 12; a given check digit is
  // dropped and replaced.
  if (dados.size() != semDigito && dados.size() != semDigito + 1) return {};
  if (!std::all_of(dados.begin(), dados.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  std::string d = dados.substr(0, semDigito);
  int soma = 0;
  // Weights are 3, 1, 3, … from the rightmost digit. For EAN-8 digits 1234567: 7·3 + 6 + 5·3 + 4 +
  // 3·3 + 2 + 1·3 = 60, so the check digit is (10 - 0) % 10 = 0.
  for (std::size_t i = 0; i < d.size(); ++i) soma += (d[d.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
  d += static_cast<char>('0' + (10 - soma % 10) % 10);
  // The check digit is computed before the zero is added; the weights count from the right, so the
  // zero would not change it.
  const bool upc = tipo == Simbologia::UPCA;
  if (upc) d = "0" + d;  // UPC-A is an EAN-13 with a leading zero

  // kL gives each digit's left-hand pattern, and the other sets are derived from it below.
  // kParidade tells, per leading digit of an EAN-13, which of the six left digits use the G form.
  static constexpr const char* kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                         "0110001", "0101111", "0111011", "0110111", "0001011"};
  static constexpr const char* kParidade[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                                "LGGLLG", "LGGGLG", "LGLGLG", "LGLGGL", "LGGLGL"};
  std::string modulos;  // '1' a bar module
  std::string longos;   // '1' where the bar reaches into the digits
  // Every module gets a flag in longos too, so both strings stay the same length.
  auto anexar = [&](std::string padrao, bool longo) {
    modulos += padrao;
    longos.append(padrao.size(), longo ? '1' : '0');
  };
  auto inverso = [](std::string p) {
    for (char& c : p) c = c == '1' ? '0' : '1';
    return p;
  };
  const bool oito = tipo == Simbologia::EAN8;
  const std::size_t metade = oito ? 4 : 6;
  // An EAN-13's first digit has no bars of its own. It only chooses the parity of the left six,
  // which is why esquerda starts at d[1].
  const std::string esquerda = oito ? d.substr(0, 4) : d.substr(1, 6);
  const std::string direita = oito ? d.substr(4, 4) : d.substr(7, 6);
  anexar("101", true);
  for (std::size_t i = 0; i < metade; ++i) {
    std::string padrao = kL[esquerda[i] - '0'];
    // A G-form digit is the L pattern inverted and reversed; every right-hand digit is the L
    // pattern inverted.
    if (!oito && kParidade[d[0] - '0'][i] == 'G') {
      padrao = inverso(padrao);
      std::reverse(padrao.begin(), padrao.end());
    }
    // In a UPC-A, the bars of the first and last digit reach into the digit row, like the guards.
    anexar(padrao, upc && i == 0);
  }
  anexar("01010", true);
  for (std::size_t i = 0; i < metade; ++i) anexar(inverso(kL[direita[i] - '0']), upc && i == metade - 1);
  anexar("101", true);

  const int alturaDigito = legenda ? 9 * m : 0;
  const int extensao = legenda ? 5 * m : 0;
  // Room is left for digits printed outside the bars: 8 modules on the left for EAN-13 and UPC-A,
  // and 8 more on the right for UPC-A. An EAN-13 at m = 2 has 95 modules, so it is 16 + 190 = 206
  // dots wide.
  recuo = legenda && !oito ? 8 * m : 0;
  const int direitaExtra = legenda && upc ? 8 * m : 0;
  const int largura = recuo + int(modulos.size()) * m + direitaExtra;
  Imagem bloco(largura, alturaBarras + (legenda ? m + alturaDigito : 0));
  // Every row of the bars is the same: the first is drawn and copied down,
  // then the guard bars are drawn on into the digits.
  for (std::size_t i = 0; i < modulos.size(); ++i)
    if (modulos[i] == '1') Retangulo(bloco, recuo + int(i) * m, 0, m, 1);
  const auto primeira = bloco.Pontos.begin();
  // Rows 1 to alturaBarras - 1 are copies of row 0.
  for (int y = 1; y < alturaBarras && y < bloco.Altura; ++y)
    std::copy(primeira, primeira + bloco.Largura, primeira + std::ptrdiff_t(y) * bloco.Largura);
  for (std::size_t i = 0; i < modulos.size(); ++i)
    if (modulos[i] == '1' && longos[i] == '1') Retangulo(bloco, recuo + int(i) * m, alturaBarras, m, extensao);
  if (!legenda) return bloco;
  // The ten digits of this module, drawn once.
  auto digitos = std::find_if(digitos_.begin(), digitos_.end(), [m](const auto& d) { return d.first == m; });
  if (digitos == digitos_.end()) {
    const Celula celula{7 * m, alturaDigito, 5 * m, alturaDigito};
    std::array<Imagem, 10> desenhados;
    for (char c = '0'; c <= '9'; ++c)
      desenhados[std::size_t(c - '0')] = DesenharTexto(std::string_view(&c, 1), celula, 1, 1);
    digitos_.emplace_back(m, std::move(desenhados));
    digitos = digitos_.end() - 1;
  }
  auto digito = [&](char c, int x) {
    // Each digit is drawn one module right of its 7-module slot and m rows under the bars.
    Colocar(bloco, digitos->second[std::size_t(c - '0')], x + m, alturaBarras + m, Modo::Sobrepor);
  };
  auto grupo = [&](const std::string& digitos, int primeiroModulo) {
    for (std::size_t i = 0; i < digitos.size(); ++i) digito(digitos[i], recuo + (primeiroModulo + 7 * int(i)) * m);
  };
  // Digit slots start at module 3, after the left guard, and again after the centre guard: 3 + 4 ×
  // 7 + 5 = 36 for EAN-8, 3 + 6 × 7 + 5 = 50 for EAN-13.
  if (oito) {
    grupo(esquerda, 3);
    grupo(direita, 36);
  } else if (upc) {
    // A UPC-A's first digit sits in the room left of the bars and its last at recuo + 96m, past
    // the 95 modules. The middle digits start at module 10 because d[1] has long bars and no
    // printed digit.
    digito(d[1], 0);
    grupo(esquerda.substr(1), 10);
    grupo(direita.substr(0, 5), 50);
    digito(d[12], recuo + 96 * m);
  } else {
    digito(d[0], 0);
    grupo(esquerda, 3);
    grupo(direita, 50);
  }
  return bloco;
}

// Chooses how a 1D code is drawn: EAN and UPC by BarrasEanUpc through the symbol cache,
// narrow/wide codes by BarrasLargas when a wide width is given, everything else by libzint. The
// module is held to 1..30 dots.
void Quadro::Barras(Simbologia tipo, const std::string& dados, int modulo, int alturaBarras, bool legenda,
                    const Posicao& p, Modo modo, int largo) {
  modulo = std::clamp(modulo, 1, 30);
  if (tipo == Simbologia::EAN13 || tipo == Simbologia::EAN8 || tipo == Simbologia::UPCA) {
    alturaBarras = std::clamp(alturaBarras, 1, 10000);
    // The module, bar height and digit row are in the key, so the same data at another size is a
    // new entry.
    std::string chave = Chave(dados, tipo, modulo, alturaBarras, legenda);
    auto pronto = simbolosProntos_.find(chave);
    if (pronto == simbolosProntos_.end()) {
      SimboloPronto novo;
      // Refused data is cached too, as an empty picture, so the same bad data is not drawn again
      // on the next label.
      novo.Bloco = std::make_shared<const Imagem>(BarrasEanUpc(tipo, dados, modulo, alturaBarras, legenda, novo.Recuo));
      AbrirEspaco(novo.Bloco->Pontos.size());
      pronto = simbolosProntos_.emplace(std::move(chave), std::move(novo)).first;
    }
    ColocarSimbolo(pronto->second.Bloco, "não tem os dígitos que o tipo pede", tipo, dados, modulo, alturaBarras, p,
                   modo, pronto->second.Recuo);
    return;
  }
  if (largo > 0 && DeLarguraVariavel(tipo))
    return BarrasLargas(tipo, dados, modulo, largo, alturaBarras, legenda, p, modo);
  Zint simbolo = NovoSimbolo(TipoZint(tipo), modulo, alturaBarras, legenda);
  // The baseline passed is the bar height, raised to 1 when no height was asked; a height of 0
  // leaves libzint's own.
  ColocarSimbolo(std::make_shared<const Imagem>(Desenhar(*simbolo, dados, limites_)), simbolo->errtxt, tipo, dados,
                 modulo, std::max(1, alturaBarras), p, modo);
}

// Redraws a narrow/wide code at the printer's ratio. libzint draws it one dot per module; each
// one-dot run becomes a narrow element of m dots, and any longer run a wide one of largo dots.
void Quadro::BarrasLargas(Simbologia tipo, const std::string& dados, int m, int largo, int alturaBarras, bool legenda,
                          const Posicao& p, Modo modo) {
  alturaBarras = std::clamp(alturaBarras, 1, 10000);
  // largo is kept between m and 90 dots.
  largo = std::clamp(largo, m, 3 * 30);
  // libzint draws one dot a module with its own ratio; each run of dots
  // becomes a narrow or a wide element.
  Zint simbolo = NovoSimbolo(TipoZint(tipo), 1, 1, false);
  const Imagem fino = Desenhar(*simbolo, dados, limites_);
  if (fino.Largura == 0)
    return ColocarSimbolo(std::make_shared<const Imagem>(), simbolo->errtxt, tipo, dados, m, 0, p, modo);
  std::vector<std::pair<int, bool>> elementos;  // width in dots, bar or space
  int largura = 0;
  for (int x = 0; x < fino.Largura;) {
    const bool barra = fino.Preto(x, 0);
    int fim = x + 1;
    while (fim < fino.Largura && fino.Preto(fim, 0) == barra) ++fim;
    // For example, with m = 2 and largo = 5, a one-dot run gives 2 dots and a run of 2 or 3 dots
    // gives 5.
    const int w = fim - x == 1 ? m : largo;
    // Quiet zones are not the printer's to draw.
    if (barra || (x > 0 && fim < fino.Largura)) {
      elementos.emplace_back(w, barra);
      largura += w;
    }
    x = fim;
  }
  // The size is checked once all element widths are known, before the picture is allocated.
  if (!Cabe(largura, alturaBarras, "código", dados)) return;
  Imagem bloco(largura, alturaBarras + (legenda ? AlturaLegenda(m) : 0));
  int x = 0;
  for (const auto& [w, barra] : elementos) {
    if (barra) Retangulo(bloco, x, 0, w, alturaBarras);
    x += w;
  }
  // The line as libzint writes it: Code 39 between its asterisks, the check
  // digits the symbology adds.
  if (legenda) Legenda(bloco, alturaBarras, reinterpret_cast<const char*>(simbolo->text), m, pagina_);
  ColocarSimbolo(std::make_shared<const Imagem>(std::move(bloco)), "", tipo, dados, m, alturaBarras, p, modo);
}

void Quadro::DataBar(TipoDataBar tipo, const std::string& dados, int modulo, int segmentos, const Posicao& p,
                     Modo modo) {
  modulo = std::clamp(modulo, 1, 30);
  int zint = BARCODE_DBAR_OMN;
  switch (tipo) {
    case TipoDataBar::Empilhado: zint = BARCODE_DBAR_STK; break;
    case TipoDataBar::EmpilhadoOmnidirecional: zint = BARCODE_DBAR_OMNSTK; break;
    case TipoDataBar::Limitado: zint = BARCODE_DBAR_LTD; break;
    case TipoDataBar::Expandido: zint = BARCODE_DBAR_EXPSTK; break;
    default: break;
  }
  Zint simbolo = NovoSimbolo(zint, modulo, 0, false);
  // The truncated symbol is the omnidirectional one 13 modules high.
  if (tipo == TipoDataBar::Truncado) simbolo->height = 13;
  const bool expandido = tipo == TipoDataBar::Expandido;
  if (expandido) {
    // segmentos / 2 goes to option_2, held to 1..11: 8 segments give 4. Expanded data is always
    // asked for in libzint's stacked form.
    simbolo->option_2 = std::clamp(segmentos / 2, 1, 11);
    // GS1NOCHECK_MODE skips libzint's checks of the application identifiers; parentheses in the
    // data are read as identifier brackets.
    simbolo->input_mode = GS1_MODE | GS1NOCHECK_MODE | (dados.find('(') != std::string::npos ? GS1PARENS_MODE : 0);
  }
  Imagem bloco = Desenhar(*simbolo, dados, limites_);
  // What a reader gives back: the GTIN after its identifier (01), with the
  // check digit the symbol carries.
  // What a reader gives back: the GTIN, 14 digits with its check digit.
  std::string lido = dados;
  // Only short all-digit data is padded to 13 digits and given its check digit. For example,
  // "12345" becomes 0000000012345, whose weighted sum from the right is 33, so the result is
  // 00000000123457.
  if (!expandido && !dados.empty() && dados.size() <= 13 &&
      std::all_of(dados.begin(), dados.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    lido = std::string(13 - dados.size(), '0') + dados;
    int soma = 0;
    for (std::size_t i = 0; i < 13; ++i) soma += (lido[12 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    lido += static_cast<char>('0' + (10 - soma % 10) % 10);
  }
  // The symbology recorded follows the drawn shape: expanded data that libzint laid over several
  // rows counts as stacked.
  const Simbologia registro = !expandido
                                  ? tipo == TipoDataBar::Limitado ? Simbologia::DataBarLimitado : Simbologia::DataBar
                              : simbolo->rows > 1 ? Simbologia::DataBarExpandidoEmpilhado
                                                  : Simbologia::DataBarExpandido;
  ColocarSimbolo(std::make_shared<const Imagem>(std::move(bloco)), simbolo->errtxt, registro, lido, modulo, 0, p, modo);
}

// Draws Code 128 from values the caller has already encoded, adding the check value and the stop.
// legivel is the line printed under the bars, and dados is the text findings name.
void Quadro::BarrasCode128(const std::vector<int>& valores, const std::string& legivel, const std::string& dados, int m,
                           int alturaBarras, bool legenda, const Posicao& p, Modo modo) {
  // Bar and space widths of each value, in modules; the stop has a seventh bar.
  static constexpr const char* kPadroes[107] = {
      "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
      "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
      "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
      "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
      "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
      "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
      "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
      "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
      "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
      "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
  m = std::clamp(m, 1, 30);
  alturaBarras = std::clamp(alturaBarras, 1, 10000);
  if (valores.empty() || valores.size() > 4000) return Aviso("código de barras \"" + dados + "\" não desenhado");
  std::vector<int> simbolo;
  int soma = 0;
  for (std::size_t i = 0; i < valores.size(); ++i) {
    // Values are clamped to 0..105, leaving 106 in the table for the stop alone.
    const int v = std::clamp(valores[i], 0, 105);
    simbolo.push_back(v);
    // The first value (the start) has weight 1 and each later one its position. For example, start
    // 104 and values 33 and 34 give 104 + 33 + 68 = 205, so the check value is 205 % 103 = 102.
    soma += v * static_cast<int>(std::max<std::size_t>(1, i));
  }
  simbolo.push_back(soma % 103);
  simbolo.push_back(106);
  int modulos = 0;
  // The module total is summed first, so the size can be checked before the picture is allocated.
  for (const int v : simbolo)
    for (const char* c = kPadroes[v]; *c; ++c) modulos += *c - '0';
  if (!Cabe(std::int64_t{modulos} * m, alturaBarras, "código", dados)) return;
  Imagem bloco(modulos * m, alturaBarras + (legenda ? AlturaLegenda(m) : 0));
  int x = 0;
  for (const int v : simbolo) {
    bool barra = true;
    // barra flips after every width, so the widths alternate bar, space, bar, starting with a bar.
    for (const char* c = kPadroes[v]; *c; ++c, barra = !barra) {
      if (barra) Retangulo(bloco, x, 0, (*c - '0') * m, alturaBarras);
      x += (*c - '0') * m;
    }
  }
  // With an empty legivel nothing is written under the bars, though the room for it is still made.
  if (legenda && !legivel.empty()) Legenda(bloco, alturaBarras, legivel, m, pagina_);
  ColocarSimbolo(std::make_shared<const Imagem>(std::move(bloco)), "", Simbologia::Code128, dados, m, alturaBarras, p,
                 modo);
}

// GS1-128 through libzint, with the same GS1 input flags as DataBar Expanded. It is recorded as
// Code 128 under the readable text.
void Quadro::BarrasGs1(const std::string& dados, const std::string& legivel, int modulo, int alturaBarras, bool legenda,
                       const Posicao& p, Modo modo) {
  modulo = std::clamp(modulo, 1, 30);
  Zint simbolo = NovoSimbolo(BARCODE_GS1_128, modulo, alturaBarras, legenda);
  simbolo->input_mode = GS1_MODE | GS1NOCHECK_MODE | (dados.find('(') != std::string::npos ? GS1PARENS_MODE : 0);
  ColocarSimbolo(std::make_shared<const Imagem>(Desenhar(*simbolo, dados, limites_)), simbolo->errtxt,
                 Simbologia::Code128, legivel, modulo, std::max(1, alturaBarras), p, modo);
}

// Draws 2D and row-stacked symbols at one dot per module, then applies the printer's sizing rules.
// Finally, each module is magnified to modulo dots across, and down either modulo dots, or
// alturaModulo per row for row codes.
void Quadro::Simbolo2D(Simbologia tipo, const std::string& dados, int modulo, int alturaModulo, int nivel, int colunas,
                       const Posicao& p, Modo modo, int linhas) {
  modulo = std::clamp(modulo, 1, 30);
  alturaModulo = std::clamp(alturaModulo, 1, 255);
  // One dot a module, widened after; the symbol's own height.
  Zint simbolo(ZBarcode_Create(), &ZBarcode_Delete);
  simbolo->symbology = TipoZint(tipo);
  simbolo->scale = 0.5f;
  simbolo->output_options |= OUT_BUFFER_INTERMEDIATE;
  // The printer picks square Data Matrix symbols unless told their size.
  if (tipo == Simbologia::DataMatrix) simbolo->option_3 = DM_SQUARE;
  // PDF417 counts its levels from 0.
  if (nivel > 0) simbolo->option_1 = tipo == Simbologia::PDF417 ? nivel - 1 : nivel;
  if (tipo == Simbologia::PDF417 && colunas > 0) simbolo->option_2 = std::min(colunas, 30);
  if (tipo == Simbologia::PDF417 && linhas >= 3) simbolo->option_3 = std::min(linhas, 90);
  if (tipo == Simbologia::MicroPDF417 && colunas > 0) simbolo->option_2 = std::min(colunas, 4);
  if (tipo == Simbologia::Codablock) {
    if (linhas > 0) simbolo->option_1 = std::min(linhas, 44);
    if (colunas > 0) simbolo->option_2 = std::clamp(colunas, 4, 62);
  }
  if (tipo == Simbologia::DataMatrix && linhas > 0 && colunas > 0) {
    // The sizes in libzint's order: rows x columns.
    static constexpr std::pair<int, int> kTamanhos[] = {
        {10, 10},   {12, 12},   {14, 14},   {16, 16},   {18, 18}, {20, 20}, {22, 22}, {24, 24}, {26, 26}, {32, 32},
        {36, 36},   {40, 40},   {44, 44},   {48, 48},   {52, 52}, {64, 64}, {72, 72}, {80, 80}, {88, 88}, {96, 96},
        {104, 104}, {120, 120}, {132, 132}, {144, 144}, {8, 18},  {8, 32},  {12, 26}, {12, 36}, {16, 36}, {16, 48}};
    // A rectangle exists only wider than high: columns and rows given the
    // other way round name the same one.
    for (std::size_t i = 0; i < std::size(kTamanhos); ++i)
      if (kTamanhos[i] == std::pair(linhas, colunas) || kTamanhos[i] == std::pair(colunas, linhas))
        simbolo->option_2 = static_cast<int>(i) + 1;
  }
  Imagem modulos = Desenhar(*simbolo, dados, limites_);
  if (tipo == Simbologia::PDF417 && colunas <= 0 && linhas < 3 && modulos.Largura) {
    // Neither columns nor rows asked: the printer makes the rows half as
    // many as the columns. The codewords are counted from libzint's own
    // choice (17 modules a column, 69 for the start, stop and row
    // indicators), then the symbol drawn again in that shape.
    const int codewords = simbolo->rows * std::max(1, (simbolo->width - 69) / 17);
    const int escolhidas = std::clamp(static_cast<int>(std::lround(std::sqrt(2.0 * codewords))), 1, 30);
    // ZBarcode_Clear frees the first drawing but keeps the settings, so only option_2 changes.
    ZBarcode_Clear(simbolo.get());
    simbolo->option_2 = escolhidas;
    modulos = Desenhar(*simbolo, dados, limites_);
    // When libzint refuses that column count, it is asked again with free choice.
    if (!modulos.Largura) {
      ZBarcode_Clear(simbolo.get());
      simbolo->option_2 = 0;
      modulos = Desenhar(*simbolo, dados, limites_);
    }
  }
  // Only Data Matrix and Codablock can have had a size set above; for other types a refusal
  // stands.
  const bool tamanhoPedido = tipo == Simbologia::DataMatrix  ? simbolo->option_2 > 0
                             : tipo == Simbologia::Codablock ? simbolo->option_1 > 0 || simbolo->option_2 > 0
                                                             : false;
  if (modulos.Largura == 0 && tamanhoPedido) {
    // Data larger than the size asked: the smallest size that holds it.
    if (tipo == Simbologia::Codablock) simbolo->option_1 = 0;
    simbolo->option_2 = 0;
    modulos = Desenhar(*simbolo, dados, limites_);
  }
  const bool porLinhas = tipo == Simbologia::PDF417 || tipo == Simbologia::MicroPDF417 || tipo == Simbologia::Codablock;
  if (porLinhas && modulos.Altura > 0 && simbolo->rows > 0) {
    // libzint draws each row a few modules high; the printer makes a row as
    // high as asked: one dot a row here, taken from the row's middle.
    // Rows of no height of their own share what the others leave.
    float fixas = 0;
    int livres = 0;
    for (int r = 0; r < simbolo->rows; ++r) {
      fixas += simbolo->row_height[r];
      livres += simbolo->row_height[r] <= 0;
    }
    const float livre = livres ? std::max(0.0f, simbolo->height - fixas) / static_cast<float>(livres) : 0;
    const auto altura = [&](int r) { return simbolo->row_height[r] > 0 ? simbolo->row_height[r] : livre; };
    // A border (CODABLOCK's) stands over the first row and under the last.
    float y = std::max(0.0f, (static_cast<float>(modulos.Altura) - fixas - livre * static_cast<float>(livres)) / 2);
    Imagem linhas(modulos.Largura, simbolo->rows);
    for (int r = 0; r < simbolo->rows; ++r) {
      // Each row takes libzint's row at the middle of its height: a row 3 modules high starting at
      // y 2 is read at row 3.
      const int meio = std::clamp(static_cast<int>(y + altura(r) / 2), 0, modulos.Altura - 1);
      std::copy_n(modulos.Pontos.begin() + std::ptrdiff_t(meio) * modulos.Largura, modulos.Largura,
                  linhas.Pontos.begin() + std::ptrdiff_t(r) * modulos.Largura);
      y += altura(r);
    }
    modulos = std::move(linhas);
  }
  // Row codes grow alturaModulo dots per row; other symbols keep square modules.
  const int alto = porLinhas ? alturaModulo : modulo;
  // The magnified size is checked before Ampliar allocates it; an empty drawing skips this and
  // becomes a finding in ColocarSimbolo.
  if (modulos.Largura &&
      !Cabe(std::int64_t{modulos.Largura} * modulo, std::int64_t{modulos.Altura} * alto, "código", dados))
    return;
  ColocarSimbolo(std::make_shared<const Imagem>(modulos.Largura ? Ampliar(modulos, modulo, alto) : Imagem()),
                 simbolo->errtxt, tipo, dados, modulo, 0, p, modo);
}

void Quadro::MaxiCode(int modo, const std::string& primaria, const std::string& secundaria, const std::string& lido,
                      const Posicao& p, Modo modoDesenho) {
  auto simbolo = [&](float escala) {
    Zint s(ZBarcode_Create(), &ZBarcode_Delete);
    s->symbology = BARCODE_MAXICODE;
    s->option_1 = std::clamp(modo, 2, 6);
    s->scale = escala;
    s->output_options |= OUT_BUFFER_INTERMEDIATE;
    // Modes up to 3 (below 2 read as 2) carry the primary message, cut to libzint's field.
    if (modo <= 3) std::snprintf(s->primary, sizeof s->primary, "%s", primaria.c_str());
    return s;
  };
  // The symbol is 1.11 inches wide on paper: drawn once to learn libzint's
  // width at one scale, then at the scale that gives it.
  Zint medida = simbolo(1.0f);
  const Imagem amostra = Desenhar(*medida, secundaria, limites_);
  if (amostra.Largura == 0)
    return ColocarSimbolo(std::make_shared<const Imagem>(), medida->errtxt, Simbologia::MaxiCode, lido, 1, 0, p,
                          modoDesenho);
  // For example, at 203 dpi a sample 30 dots wide at scale 1 gives 1.11 × 203 / 30 ≈ 7.51.
  const float escala = static_cast<float>(1.11 * parametros_.Dpi / amostra.Largura);
  Zint final = simbolo(std::clamp(escala, 0.5f, 20.0f));
  // The module recorded with the barcode is one dot per 100 dpi, at least 1: 2 at 203 dpi.
  const int modulo = std::max(1, parametros_.Dpi / 100);
  ColocarSimbolo(std::make_shared<const Imagem>(Desenhar(*final, secundaria, limites_)), final->errtxt,
                 Simbologia::MaxiCode, lido, modulo, 0, p, modoDesenho);
}

// Places a finished symbol or reports why there is none; an empty picture becomes a finding
// carrying erro. A base of 0 means the picture's bottom row.
void Quadro::ColocarSimbolo(std::shared_ptr<const Imagem> simbolo, const char* erro, Simbologia tipo,
                            const std::string& dados, int modulo, int base, const Posicao& p, Modo modo, int recuo) {
  const Imagem& bloco = *simbolo;
  if (bloco.Largura == 0) {
    // libzint explains in English; an empty code is the usual case and is said plainly.
    Aviso(dados.empty() ? std::string("código de barras vazio: a impressora não imprime barras")
                        : "código de barras \"" + dados + "\" não desenhado: " + erro);
    return;
  }
  auto [x, y] = Lugar(bloco.Largura, bloco.Altura, p, base ? base : bloco.Altura);
  // The bars start at the field's origin: what stands left of them (EAN's
  // leading digit) lies before it.
  const int graus = Graus(p.Graus);
  switch (graus) {
    // For example, an upright EAN-13 with recuo 16 starts 16 dots left of the field's x, so its
    // bars begin at x.
    case 90: y -= recuo; break;
    case 180: x += recuo; break;
    case 270: y += recuo; break;
    default: x -= recuo; break;
  }
  if (graus) simbolo = std::make_shared<const Imagem>(Girar(bloco, graus));
  // Recorded after turning, so width and height are those of the picture as it lies on the label.
  barras_.push_back({tipo, dados, x, y, simbolo->Largura, simbolo->Altura, modulo, graus});
  Pousar(std::move(simbolo), x, y, modo);
}

// Stores an image by name, replacing one of the same name. Refused for its size, an older image of
// that name stays. Refused for memory, the older one has already been removed, since it is freed
// first so that a replacement is measured without it.
void Quadro::GuardarImagem(const std::string& nome, Imagem imagem) {
  if (imagem.Largura > limites_.LarguraMaxima || imagem.Altura > limites_.AlturaMaxima) {
    Aviso("imagem " + nome + " de " + std::to_string(imagem.Largura) + " x " + std::to_string(imagem.Altura) +
          " pontos não cabe na maior etiqueta da impressora: não guardada");
    return;
  }
  ApagarImagem(nome);
  const auto pontos = static_cast<std::int64_t>(imagem.Pontos.size());
  if (pontosDeImagens_ + pontos > limites_.PontosDeImagens) {
    Aviso("imagem " + nome + " não cabe na memória de imagens da impressora: não guardada");
    return;
  }
  // pontosDeImagens_ counts the dots of every stored image and never passes PontosDeImagens.
  pontosDeImagens_ += pontos;
  imagens_[nome] = std::move(imagem);
}

// Unknown names are ignored; the dots freed go back to the memory budget.
void Quadro::ApagarImagem(const std::string& nome) {
  const auto it = imagens_.find(nome);
  if (it == imagens_.end()) return;
  pontosDeImagens_ -= static_cast<std::int64_t>(it->second.Pontos.size());
  imagens_.erase(it);
}

// The pointer stays valid until that name is stored again or erased.
const Imagem* Quadro::ImagemGuardada(const std::string& nome) const {
  const auto it = imagens_.find(nome);
  return it == imagens_.end() ? nullptr : &it->second;
}

// Reads a one-bit, one-plane PCX: byte 0 is 10, bits per pixel (byte 3) is 1 and the plane count
// (byte 65) is 1. Pixel data starts after the 128-byte header. usados receives the bytes consumed,
// or is left unchanged on failure.
Imagem LerPcx(std::string_view d, std::size_t* usados) {
  if (d.size() < 128 || d[0] != 10 || d[3] != 1 || d[65] != 1) return {};
  // The window is inclusive: 0..199 by 0..99 gives 200 × 100.
  const int largura = L16(d, 8) - L16(d, 4) + 1, altura = L16(d, 10) - L16(d, 6) + 1;
  const int bytesPorLinha = L16(d, 66);
  if (largura <= 0 || altura <= 0 || bytesPorLinha * 8 < largura) return {};
  // Run-length decoding: a byte with the two top bits set repeats the next.
  std::string linhas;
  const std::size_t total = static_cast<std::size_t>(bytesPorLinha) * altura;
  std::size_t i = 128;
  while (linhas.size() < total && i < d.size()) {
    const auto b = static_cast<unsigned char>(d[i++]);
    if ((b & 0xC0) == 0xC0) {
      if (i >= d.size()) break;
      // The count is the low six bits, so C5 41 gives five bytes 0x41; a run that would pass the
      // rows needed is cut.
      linhas.append(std::min<std::size_t>(b & 0x3F, total - linhas.size()), d[i++]);
    } else {
      linhas.push_back(static_cast<char>(b));
    }
  }
  // Data that ends before every row is complete gives no picture, and usados is left as it was.
  if (linhas.size() < total) return {};
  if (usados) *usados = i;
  // A one-bit PCX keeps 0 for black.
  Imagem r(largura, altura);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < largura; ++x)
      r.Ponto(x, y) =
          !(static_cast<unsigned char>(linhas[static_cast<std::size_t>(y) * bytesPorLinha + x / 8]) >> (7 - x % 8) & 1);
  return r;
}

// Reads an uncompressed one-bit BMP with one plane (offset 26) and one bit per pixel (offset 28).
// Pixel data starts at the offset held in bytes 10..13, and the palette follows the info header,
// whose size is at byte 14.
Imagem LerBmp(std::string_view d) {
  if (d.size() < 62 || d.substr(0, 2) != "BM" || L16(d, 26) != 1 || L16(d, 28) != 1) return {};
  const std::uint32_t inicio = L32(d, 10), cabecalho = L32(d, 14);
  // Signed sizes; a negative height is a picture stored top-down.
  const auto largura = static_cast<std::int32_t>(L32(d, 18)), alturaBruta = static_cast<std::int32_t>(L32(d, 22));
  const std::int64_t alturaLonga = alturaBruta < 0 ? -std::int64_t{alturaBruta} : alturaBruta;
  if (largura <= 0 || alturaLonga == 0 || largura > kCoordenadaMaxima || alturaLonga > kCoordenadaMaxima) return {};
  const int altura = static_cast<int>(alturaLonga);
  // Rows are padded to whole 32-bit words: 200 dots need (200 + 31) / 32 × 4 = 28 bytes.
  const std::size_t porLinha = ((static_cast<std::size_t>(largura) + 31) / 32) * 4;
  // Every row must lie inside d.
  if (inicio + porLinha * altura > d.size()) return {};
  // Which bit value is black depends on the palette.
  const std::size_t paleta = 14 + cabecalho;
  int escuro = 0;
  // Without a palette, bit 0 is black.
  if (paleta + 8 <= d.size()) {
    auto luz = [&](std::size_t i) {
      return static_cast<unsigned char>(d[i]) + static_cast<unsigned char>(d[i + 1]) +
             static_cast<unsigned char>(d[i + 2]);
    };
    // The darker of the two entries, summing their three colour bytes, is black: white then black
    // in the palette makes bit 1 black.
    escuro = luz(paleta + 4) < luz(paleta) ? 1 : 0;
  }
  Imagem r(largura, altura);
  for (int y = 0; y < altura; ++y) {
    // A positive height stores rows bottom-up, so picture row y reads file row altura - 1 - y.
    const std::size_t linha = inicio + porLinha * (alturaBruta > 0 ? altura - 1 - y : y);
    for (int x = 0; x < largura; ++x) {
      const int bit = static_cast<unsigned char>(d[linha + x / 8]) >> (7 - x % 8) & 1;
      r.Ponto(x, y) = bit == escuro;
    }
  }
  return r;
}

// Reads bytes as rows of bytesPorLinha bytes with 1 bits black, so the width is a whole number of
// bytes. Bytes short of a full row at the end are dropped: 25 bytes at 4 per row give 6 rows, each
// 32 dots wide.
Imagem LerRaster(std::string_view bytes, int bytesPorLinha) {
  // Not even one row: no picture.
  if (bytesPorLinha <= 0 || bytes.size() < static_cast<std::size_t>(bytesPorLinha)) return {};
  const int altura = static_cast<int>(bytes.size() / bytesPorLinha);
  Imagem r(bytesPorLinha * 8, altura);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < r.Largura; ++x)
      r.Ponto(x, y) =
          static_cast<unsigned char>(bytes[static_cast<std::size_t>(y) * bytesPorLinha + x / 8]) >> (7 - x % 8) & 1;
  return r;
}

}  // namespace visualizacao
