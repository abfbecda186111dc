#define ZX_USE_UTF8 1
#include "visualizacao/Conferencia.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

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
    case Simbologia::Code39: return F::Code39;
    case Simbologia::Code93: return F::Code93;
    case Simbologia::Codabar: return F::Codabar;
    case Simbologia::Interleaved2de5: return F::ITF;
    case Simbologia::QRCode: return F::QRCode;
    case Simbologia::DataMatrix: return F::DataMatrix;
    case Simbologia::PDF417: return F::PDF417;
    case Simbologia::Aztec: return F::Aztec;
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
    case Simbologia::MSI: return "MSI";
    case Simbologia::Code11: return "Code 11";
    case Simbologia::QRCode: return "QR Code";
    case Simbologia::DataMatrix: return "Data Matrix";
    case Simbologia::PDF417: return "PDF417";
    case Simbologia::Aztec: return "Aztec";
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
  if (tipo == Simbologia::Codabar && enviado.size() >= 2) return lido == enviado.substr(1, enviado.size() - 2);
  // GS1 data: the application identifiers read back in parentheses or with
  // group separators, as the reader likes.
  if (tipo == Simbologia::Code128) {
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

}  // namespace

bool TemLeitor(Simbologia tipo) { return Formato(tipo) != ZXing::BarcodeFormat::None; }

std::string Descrever(const Achado& a) {
  std::string r = "etiqueta " + std::to_string(a.Etiqueta);
  if (!a.Produto.empty()) r += " (" + a.Produto + ")";
  return r + ": " + a.Mensagem;
}

std::optional<Leitura> LerBarras(const Imagem& imagem, const CodigoBarras& b) {
  if (!TemLeitor(b.Tipo)) return std::nullopt;
  // The symbol with a quiet zone of ten modules all round; what lies beyond
  // the label is blank, as the liner would be.
  const int margem = 10 * b.Modulo;
  const int x0 = b.X - margem, y0 = b.Y - margem;
  const int largura = b.Largura + 2 * margem, altura = b.Altura + 2 * margem;
  std::vector<std::uint8_t> luz(static_cast<std::size_t>(largura) * altura, 255);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < largura; ++x)
      if (imagem.Dentro(x0 + x, y0 + y) && imagem.Preto(x0 + x, y0 + y))
        luz[static_cast<std::size_t>(y) * largura + x] = 0;
  const auto dicas =
      ZXing::DecodeHints().setFormats(Formato(b.Tipo)).setTryHarder(true).setTryRotate(true).setTryDownscale(false);
  const auto resultado = ZXing::ReadBarcode({luz.data(), largura, altura, ZXing::ImageFormat::Lum}, dicas);
  if (!resultado.isValid()) return std::nullopt;
  const auto& p = resultado.position();
  int xm = INT_MAX, ym = INT_MAX;
  for (int i = 0; i < 4; ++i) {
    xm = std::min(xm, p[i].x);
    ym = std::min(ym, p[i].y);
  }
  return Leitura{resultado.text(), x0 + xm, y0 + ym};
}

std::vector<Achado> ConferirBarras(const Etiqueta& e) {
  std::vector<Achado> achados;
  const Imagem& imagem = *e.Figura;
  for (const auto& b : e.Barras) {
    const std::string qual = std::string(Nome(b.Tipo)) + " \"" + b.Dados + "\"";
    auto achar = [&](const std::string& m) { achados.push_back({e.Numero, Produto(e, b), qual + " " + m}); };
    if (b.X < 0 || b.Y < 0 || b.X + b.Largura > imagem.Largura || b.Y + b.Altura > imagem.Altura)
      achar("passa da borda da etiqueta");
    if (!TemLeitor(b.Tipo)) continue;
    const auto leitura = LerBarras(imagem, b);
    if (!leitura)
      achar("não foi lido");
    else if (!Confere(b.Tipo, b.Dados, leitura->Texto))
      achar("é lido como \"" + leitura->Texto + "\"");
  }
  return achados;
}

std::vector<Achado> Conferir(const Resultado& r) {
  std::vector<Achado> achados;
  for (const auto& a : r.Avisos) achados.push_back({a.Etiqueta, {}, a.Mensagem});
  for (const auto& e : r.Etiquetas) {
    if (e.Copia != 0) continue;
    auto daEtiqueta = ConferirBarras(e);
    achados.insert(achados.end(), daEtiqueta.begin(), daEtiqueta.end());
  }
  return achados;
}

}  // namespace visualizacao
