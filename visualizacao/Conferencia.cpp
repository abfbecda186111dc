#define ZX_USE_UTF8 1
#include "visualizacao/Conferencia.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

namespace visualizacao {

namespace {

ZXing::BarcodeFormat Formato(Simbologia tipo) {
  using F = ZXing::BarcodeFormat;
  switch (tipo) {
    case Simbologia::EAN13: return F::EAN13;
    case Simbologia::EAN8: return F::EAN8;
    case Simbologia::UPCA: return F::UPCA;
    case Simbologia::UPCE: return F::UPCE;
    case Simbologia::Code128:
    case Simbologia::Code128B: return F::Code128;
    case Simbologia::Code39:
    case Simbologia::Logmars: return F::Code39;
    case Simbologia::DataBar: return F::DataBar;
    case Simbologia::DataBarExpandido: return F::DataBarExpanded;
    case Simbologia::Code93: return F::Code93;
    case Simbologia::Codabar: return F::Codabar;
    case Simbologia::Interleaved2de5: return F::ITF;
    case Simbologia::QRCode: return F::QRCode;
    case Simbologia::DataMatrix: return F::DataMatrix;
    case Simbologia::PDF417: return F::PDF417;
    case Simbologia::Aztec: return F::Aztec;
    case Simbologia::MaxiCode: return F::MaxiCode;
    default: return F::None;
  }
}

const char* Nome(Simbologia tipo) {
  switch (tipo) {
    case Simbologia::EAN13: return "EAN-13";
    case Simbologia::EAN8: return "EAN-8";
    case Simbologia::UPCA: return "UPC-A";
    case Simbologia::UPCE: return "UPC-E";
    case Simbologia::Code128:
    case Simbologia::Code128B: return "Code 128";
    case Simbologia::Code39: return "Code 39";
    case Simbologia::Code93: return "Code 93";
    case Simbologia::Codabar: return "Codabar";
    case Simbologia::Interleaved2de5: return "2 de 5 intercalado";
    case Simbologia::Standard2de5: return "2 de 5";
    case Simbologia::Industrial2de5: return "2 de 5 industrial";
    case Simbologia::MSI: return "MSI";
    case Simbologia::Plessey: return "Plessey";
    case Simbologia::Code11: return "Code 11";
    case Simbologia::Logmars: return "LOGMARS";
    case Simbologia::ExtensaoUpcEan: return "extensão EAN/UPC";
    case Simbologia::Postnet: return "POSTNET";
    case Simbologia::Planet: return "PLANET";
    case Simbologia::DataBar: return "GS1 DataBar";
    case Simbologia::DataBarLimitado: return "GS1 DataBar limitado";
    case Simbologia::DataBarExpandido: return "GS1 DataBar expandido";
    case Simbologia::DataBarExpandidoEmpilhado: return "GS1 DataBar expandido empilhado";
    case Simbologia::MicroPDF417: return "MicroPDF417";
    case Simbologia::Codablock: return "CODABLOCK";
    case Simbologia::QRCode: return "QR Code";
    case Simbologia::DataMatrix: return "Data Matrix";
    case Simbologia::PDF417: return "PDF417";
    case Simbologia::Aztec: return "Aztec";
    case Simbologia::MaxiCode: return "MaxiCode";
  }
  return "";
}

// The data as the printer encodes it reads back the same; EAN and UPC sent
// without their check digit read back with the one the printer added, and an
// odd-length 2 of 5 gets a leading zero.
bool Confere(Simbologia tipo, const std::string& enviado, const std::string& lido) {
  if (lido == enviado) return true;
  const std::size_t semDigito = tipo == Simbologia::EAN13  ? 12
                                : tipo == Simbologia::EAN8 ? 7
                                : tipo == Simbologia::UPCA ? 11
                                                           : 0;
  if (semDigito && enviado.size() == semDigito) return lido.size() == semDigito + 1 && lido.rfind(enviado, 0) == 0;
  if (tipo == Simbologia::Interleaved2de5) return lido == "0" + enviado;
  // UPC-E reads as its number system, six digits and its check digit.
  if (tipo == Simbologia::UPCE && lido.size() == 8)
    return enviado.size() == 6 ? lido.substr(1, 6) == enviado : lido.rfind(enviado, 0) == 0;
  // LOGMARS adds its check character.
  if (tipo == Simbologia::Logmars) return lido.size() == enviado.size() + 1 && lido.rfind(enviado, 0) == 0;
  if (tipo == Simbologia::Codabar && enviado.size() >= 2) return lido == enviado.substr(1, enviado.size() - 2);
  // GS1 data: the application identifiers read back in parentheses or with
  // group separators, as the reader likes.
  if (tipo == Simbologia::Code128 || tipo == Simbologia::DataBar || tipo == Simbologia::DataBarExpandido) {
    const auto semSeparadores = [](const std::string& t) {
      std::string r;
      for (char c : t)
        if (c != '(' && c != ')' && c != '[' && c != ']' && c != '\x1d') r += c;
      return r;
    };
    return semSeparadores(lido) == semSeparadores(enviado);
  }
  return false;
}

std::string Aparado(std::string texto) {
  while (!texto.empty() && texto.back() == ' ') texto.pop_back();
  while (!texto.empty() && texto.front() == ' ') texto.erase(0, 1);
  return texto;
}

// The texts that start within the barcode's width, top to bottom (a
// description split over two lines reads whole), or else the nearest one.
std::string Produto(const Etiqueta& e, const CodigoBarras& b) {
  std::vector<const TextoImpresso*> acima;
  for (const auto& t : e.Textos)
    if (t.X >= b.X - 10 * b.Modulo && t.X < b.X + b.Largura && !Aparado(t.Texto).empty()) acima.push_back(&t);
  std::stable_sort(acima.begin(), acima.end(), [](auto* a, auto* c) { return a->Y < c->Y; });
  std::string texto;
  for (const auto* t : acima) texto += (texto.empty() ? "" : " ") + Aparado(t->Texto);
  if (!texto.empty()) return texto;
  const TextoImpresso* melhor = nullptr;
  long distancia = LONG_MAX;
  for (const auto& t : e.Textos) {
    const long d = std::labs(t.X - b.X) * 4 + std::labs(t.Y - b.Y);
    if (d < distancia && !Aparado(t.Texto).empty()) {
      distancia = d;
      melhor = &t;
    }
  }
  return melhor ? Aparado(melhor->Texto) : std::string();
}

// The product of the label a field at `x` stands on, for the tool, which
// knows no list: the texts printed at about the same place.
std::string ProdutoEm(const Etiqueta& e, int x) {
  CodigoBarras lugar;
  lugar.X = x;
  lugar.Largura = 1;
  lugar.Modulo = 8;
  return x < 0 ? std::string() : Produto(e, lugar);
}

}  // namespace

bool TemLeitor(Simbologia tipo) { return Formato(tipo) != ZXing::BarcodeFormat::None; }

std::string Descrever(const Achado& a) {
  std::string r = "etiqueta " + std::to_string(a.Etiqueta);
  if (!a.Produto.empty()) r += " (" + a.Produto + ")";
  return r + ": " + a.Mensagem;
}

namespace {

// The label's size, drawn whole or kept as pieces.
std::pair<int, int> TamanhoDa(const Etiqueta& e) {
  if (e.Figura) return {e.Figura->Largura, e.Figura->Altura};
  if (e.Pecas) return {e.Pecas->Largura, e.Pecas->Altura};
  return {0, 0};
}

// What ZXing is shown of a barcode: the symbol with a quiet zone of ten
// modules all round.
struct Janela {
  int x0, y0, largura, altura;
  explicit Janela(const CodigoBarras& b)
      : x0(b.X - 10 * b.Modulo),
        y0(b.Y - 10 * b.Modulo),
        largura(b.Largura + 20 * b.Modulo),
        altura(b.Altura + 20 * b.Modulo) {}
};

// Reads the barcode from `recorte`, the label's dots in its window (what lies
// beyond the label blank, as the liner would be).
std::optional<Leitura> Ler(const CodigoBarras& b, const Janela& j, Imagem recorte) {
  const int largura = j.largura, altura = j.altura;
  // Turned upright here: ZXing's views turned by 90 or 180 degrees read
  // nothing.
  if (b.Graus) recorte = Girar(recorte, 360 - b.Graus);
  // As ZXing's plain threshold reads it: 0 black, anything else white.
  constexpr std::uint64_t kUns = 0x0101010101010101;
  std::uint8_t* luz = recorte.Pontos.data();
  std::size_t i = 0;
  for (; i + 8 <= recorte.Pontos.size(); i += 8) {
    std::uint64_t oito;
    std::memcpy(&oito, luz + i, 8);
    oito ^= kUns;
    std::memcpy(luz + i, &oito, 8);
  }
  for (; i < recorte.Pontos.size(); ++i) luz[i] ^= 1;
  // Printer dots are clean: one threshold, no harder tries, no turns but the
  // one the barcode was drawn with.
  const auto dicas = ZXing::DecodeHints()
                         .setFormats(Formato(b.Tipo))
                         .setBinarizer(ZXing::Binarizer::BoolCast)
                         .setTryHarder(false)
                         .setTryRotate(false)
                         .setTryDownscale(false)
                         // MaxiCode is read only alone in its picture.
                         .setIsPure(b.Tipo == Simbologia::MaxiCode);
  const auto resultado =
      ZXing::ReadBarcode(ZXing::ImageView(luz, recorte.Largura, recorte.Altura, ZXing::ImageFormat::Lum), dicas);
  if (!resultado.isValid()) return std::nullopt;
  // The corners as read, back in the label's dots.
  int xm = INT_MAX, ym = INT_MAX;
  const auto& p = resultado.position();
  for (int i = 0; i < 4; ++i) {
    int x = p[i].x, y = p[i].y;
    switch (b.Graus) {
      case 90: std::tie(x, y) = std::pair(largura - 1 - y, x); break;
      case 180: std::tie(x, y) = std::pair(largura - 1 - x, altura - 1 - y); break;
      case 270: std::tie(x, y) = std::pair(y, altura - 1 - x); break;
      default: break;
    }
    xm = std::min(xm, x);
    ym = std::min(ym, y);
  }
  // Digits read the same in every character set: taken as they are, without
  // ZXing guessing one.
  const auto& bytes = resultado.bytes();
  const bool digitos = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
  return Leitura{digitos ? std::string(bytes.begin(), bytes.end()) : resultado.text(), j.x0 + xm, j.y0 + ym};
}

}  // namespace

std::optional<Leitura> LerBarras(const Imagem& imagem, const CodigoBarras& b) {
  if (!TemLeitor(b.Tipo)) return std::nullopt;
  const Janela j(b);
  Imagem recorte(j.largura, j.altura);
  const int xa = std::max(0, j.x0), xb = std::min(imagem.Largura, j.x0 + j.largura);
  for (int y = std::max(0, j.y0); y < std::min(imagem.Altura, j.y0 + j.altura) && xa < xb; ++y) {
    const std::uint8_t* de = imagem.Pontos.data() + static_cast<std::size_t>(y) * imagem.Largura;
    std::copy(de + xa, de + xb, recorte.Pontos.data() + static_cast<std::size_t>(y - j.y0) * j.largura + (xa - j.x0));
  }
  return Ler(b, j, std::move(recorte));
}

std::optional<Leitura> LerBarras(const Desenho& desenho, const CodigoBarras& b) {
  if (!TemLeitor(b.Tipo)) return std::nullopt;
  const Janela j(b);
  return Ler(b, j, desenho.Parte(j.x0, j.y0, j.largura, j.altura));
}

std::vector<Achado> ConferenciaBarras::Conferir(const Etiqueta& e) {
  std::vector<Achado> achados;
  int larguraEtiqueta, alturaEtiqueta;
  std::tie(larguraEtiqueta, alturaEtiqueta) = TamanhoDa(e);
  for (std::size_t i = 0; i < e.Barras.size(); ++i) {
    const CodigoBarras& b = e.Barras[i];
    const std::string qual = std::string(Nome(b.Tipo)) + " \"" + b.Dados + "\"";
    auto achar = [&](const std::string& m) {
      achados.push_back({e.Numero, Produto(e, b), qual + " " + m, static_cast<int>(i), b.X});
    };
    if (b.X < 0 || b.Y < 0 || b.X + b.Largura > larguraEtiqueta || b.Y + b.Altura > alturaEtiqueta)
      achar("passa da borda da etiqueta");
    if (!TemLeitor(b.Tipo)) continue;
    const Chave chave{b.Tipo, b.Dados, b.Modulo, b.Largura, b.Altura, b.Graus};
    auto lido = lidos_.find(chave);
    if (lido == lidos_.end()) {
      // A job repeats its codes close together; one of many thousand
      // different codes would otherwise keep them all.
      if (lidos_.size() >= kLidosLembrados) lidos_.clear();
      const auto leitura = e.Figura ? LerBarras(*e.Figura, b) : e.Pecas ? LerBarras(*e.Pecas, b) : std::nullopt;
      lido = lidos_.emplace(chave, leitura ? std::optional(leitura->Texto) : std::nullopt).first;
    }
    if (!lido->second)
      achar("não foi lido");
    else if (!Confere(b.Tipo, b.Dados, *lido->second))
      achar("é lido como \"" + *lido->second + "\"");
  }
  return achados;
}

std::vector<Achado> ConferirBarras(const Etiqueta& e) { return ConferenciaBarras().Conferir(e); }

double ModuloMinimoMm(Simbologia tipo) {
  return tipo == Simbologia::EAN13 || tipo == Simbologia::EAN8 || tipo == Simbologia::UPCA ? 0.25 : 0.19;
}

std::vector<Achado> ConferirDesenho(const Etiqueta& e, const Estoque& estoque) {
  std::vector<Achado> achados;
  const double mmPorPonto = 25.4 / std::max(1, estoque.Dpi);
  const int colunas = std::max(1, estoque.Colunas);
  int largura, altura;
  std::tie(largura, altura) = TamanhoDa(e);
  struct Campo {
    int X, Y, L, A;
    std::string Nome;
    bool Barras;
  };
  std::vector<Campo> campos;
  for (const auto& t : e.Textos)
    if (!Aparado(t.Texto).empty() && t.Largura > 0 && t.Altura > 0)
      campos.push_back({t.X, t.Y, t.Largura, t.Altura, "texto \"" + Aparado(t.Texto) + "\"", false});
  for (const auto& b : e.Barras)
    campos.push_back({b.X, b.Y, b.Largura, b.Altura, std::string(Nome(b.Tipo)) + " \"" + b.Dados + "\"", true});
  auto achar = [&](const Campo& c, const std::string& m) {
    achados.push_back({e.Numero, {}, c.Nome + " " + m, -1, c.X});
  };
  auto coluna = [&](int x) { return std::clamp(x * colunas / std::max(1, largura), 0, colunas - 1); };
  auto mm = [](double v) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.2f", v);
    std::string r = texto;
    if (r.size() > 1 && r.back() == '0') r.pop_back();
    std::replace(r.begin(), r.end(), '.', ',');
    return r + " mm";
  };
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const Campo& c = campos[i];
    // The barcode self-check already says when bars run past the edge.
    if (!c.Barras && (c.X < 0 || c.Y < 0 || c.X + c.L > largura || c.Y + c.A > altura))
      achar(c, "passa da borda da etiqueta");
    else if (coluna(c.X) != coluna(c.X + c.L - 1))
      achar(c, "passa para a etiqueta vizinha");
    for (std::size_t j = i + 1; j < campos.size(); ++j) {
      const Campo& o = campos[j];
      if (c.X < o.X + o.L && o.X < c.X + c.L && c.Y < o.Y + o.A && o.Y < c.Y + c.A) achar(c, "fica sobre o " + o.Nome);
    }
    if (!c.Barras && c.A * mmPorPonto < kAlturaMinimaTextoMm)
      achar(c, "tem " + mm(c.A * mmPorPonto) + " de altura, menos que " + mm(kAlturaMinimaTextoMm));
  }
  for (const auto& b : e.Barras) {
    const double modulo = b.Modulo * mmPorPonto;
    if (modulo + 0.005 < ModuloMinimoMm(b.Tipo))
      achados.push_back({e.Numero,
                         {},
                         std::string(Nome(b.Tipo)) + " \"" + b.Dados + "\" tem barras de " + mm(modulo) +
                             ", mais finas que o mínimo de " + mm(ModuloMinimoMm(b.Tipo)),
                         -1,
                         b.X});
  }
  for (auto& a : achados) a.Produto = ProdutoEm(e, a.X);
  return achados;
}

std::vector<Achado> Conferir(const Resultado& r, const Estoque& estoque) {
  std::vector<Achado> achados;
  for (const auto& a : r.Avisos) achados.push_back({a.Etiqueta, {}, a.Mensagem});
  ConferenciaBarras conferencia;
  for (const auto& e : r.Etiquetas) {
    auto daEtiqueta = conferencia.Conferir(e);
    achados.insert(achados.end(), daEtiqueta.begin(), daEtiqueta.end());
    auto doDesenho = ConferirDesenho(e, estoque);
    achados.insert(achados.end(), doDesenho.begin(), doDesenho.end());
  }
  return achados;
}

}  // namespace visualizacao
