#include "visualizacao/Quadro.h"

#include <zint.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

namespace visualizacao {

namespace {

int TipoZint(Simbologia tipo) {
  switch (tipo) {
    case Simbologia::EAN13:
    case Simbologia::EAN8: return BARCODE_EANX;
    case Simbologia::UPCA: return BARCODE_UPCA;
    case Simbologia::UPCE: return BARCODE_UPCE;
    case Simbologia::Code128: return BARCODE_CODE128;
    case Simbologia::Code128B: return BARCODE_CODE128B;
    case Simbologia::Code39: return BARCODE_CODE39;
    case Simbologia::Code93: return BARCODE_CODE93;
    case Simbologia::Codabar: return BARCODE_CODABAR;
    case Simbologia::Interleaved2de5: return BARCODE_C25INTER;
    case Simbologia::Standard2de5: return BARCODE_C25STANDARD;
    case Simbologia::MSI: return BARCODE_MSI_PLESSEY;
    case Simbologia::Code11: return BARCODE_CODE11;
    case Simbologia::QRCode: return BARCODE_QRCODE;
    case Simbologia::DataMatrix: return BARCODE_DATAMATRIX;
    case Simbologia::PDF417: return BARCODE_PDF417;
    case Simbologia::Aztec: return BARCODE_AZTEC;
  }
  return BARCODE_CODE128;
}

// The printer draws its own check digit for EAN and UPC: a full-length code
// loses its last digit before encoding, so a wrong one changes the bars.
std::string DadosParaZint(Simbologia tipo, const std::string& dados) {
  const std::size_t semDigito = tipo == Simbologia::EAN13  ? 12
                                : tipo == Simbologia::EAN8 ? 7
                                : tipo == Simbologia::UPCA ? 11
                                                           : 0;
  if (semDigito && dados.size() == semDigito + 1) return dados.substr(0, semDigito);
  return dados;
}

std::uint16_t L16(std::string_view d, std::size_t i) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[i]) | static_cast<unsigned char>(d[i + 1]) << 8);
}
std::uint32_t L32(std::string_view d, std::size_t i) {
  return L16(d, i) | static_cast<std::uint32_t>(L16(d, i + 2)) << 16;
}

}  // namespace

int Numero(std::string_view texto, int padrao) {
  while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  int v = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  return erro == std::errc() && fim == texto.data() + texto.size() && !texto.empty() ? v : padrao;
}

Quadro::Quadro(const Parametros& parametros, const std::function<void(Etiqueta&&)>& aoImprimir)
    : fParametros(parametros), fAoImprimir(aoImprimir), fTela(parametros.Largura, parametros.Altura) {}

void Quadro::Tamanho(int largura, int altura) {
  if (largura > 0) fParametros.Largura = largura;
  if (altura > 0) fParametros.Altura = altura;
}

void Quadro::Aviso(const std::string& mensagem) { fAvisos.push_back({fImpressas + 1, mensagem}); }

void Quadro::Limpar() {
  if (fTela.Largura == fParametros.Largura && fTela.Altura == fParametros.Altura)
    std::fill(fTela.Pontos.begin(), fTela.Pontos.end(), 0);
  else
    fTela = Imagem(fParametros.Largura, fParametros.Altura);
  fBarras.clear();
  fTextos.clear();
}

void Quadro::Imprimir(int copias, bool girar, bool espelhar) {
  auto imagem = std::make_shared<const Imagem>(girar ? Girar(fTela, 180) : fTela);
  std::vector<CodigoBarras> barras = fBarras;
  std::vector<TextoImpresso> textos = fTextos;
  if (espelhar) {
    imagem = std::make_shared<const Imagem>(Espelhar(*imagem));
    for (auto& b : barras) b.X = fTela.Largura - b.X - b.Largura;
    for (auto& t : textos) t.X = fTela.Largura - t.X;
  }
  if (girar) {
    for (auto& b : barras) {
      b.X = fTela.Largura - b.X - b.Largura;
      b.Y = fTela.Altura - b.Y - b.Altura;
    }
    for (auto& t : textos) {
      t.X = fTela.Largura - t.X;
      t.Y = fTela.Altura - t.Y;
    }
  }
  for (int c = 0; c < std::max(1, copias); ++c) fAoImprimir(Etiqueta{++fImpressas, c, imagem, barras, textos});
}

std::pair<int, int> Quadro::Lugar(const Imagem& ereto, const Posicao& p, int base) const {
  const int w = ereto.Largura, h = ereto.Altura;
  const int graus = ((p.Graus % 360) + 360) % 360;
  if (p.Referencia == Ancora::CaixaSuperiorEsquerda) return {p.X, p.Y};
  // The anchor point of the upright field, and where the turn takes it.
  const int ax = 0, ay = p.Referencia == Ancora::InferiorEsquerda ? h : p.Referencia == Ancora::Base ? base : 0;
  int rx = ax, ry = ay;
  switch (graus) {
    case 90: rx = h - ay, ry = ax; break;
    case 180: rx = w - ax, ry = h - ay; break;
    case 270: rx = ay, ry = w - ax; break;
    default: break;
  }
  return {p.X - rx, p.Y - ry};
}

void Quadro::Bloco(const Imagem& bloco, const Posicao& p, Modo modo) {
  const auto [x, y] = Lugar(bloco, p, bloco.Altura);
  visualizacao::Colocar(fTela, p.Graus % 360 ? Girar(bloco, p.Graus) : bloco, x, y, modo);
}

void Quadro::Texto(std::string_view texto, const Celula& celula, int multH, int multV, const Posicao& p, Modo modo) {
  Texto(texto, DesenharTexto(texto, celula, multH, multV), p, modo);
}

void Quadro::Texto(std::string_view texto, const Imagem& bloco, const Posicao& p, Modo modo) {
  const auto [x, y] = Lugar(bloco, p, bloco.Altura);
  fTextos.push_back({x, y, std::string(texto)});
  visualizacao::Colocar(fTela, p.Graus % 360 ? Girar(bloco, p.Graus) : bloco, x, y, modo);
}

namespace {

using Zint = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

Zint NovoSimbolo(int tipo, int modulo, int alturaBarras, bool legenda) {
  Zint simbolo(ZBarcode_Create(), &ZBarcode_Delete);
  simbolo->symbology = tipo;
  simbolo->scale = static_cast<float>(modulo) / 2.0f;
  simbolo->height = static_cast<float>(std::max(1, alturaBarras)) / static_cast<float>(modulo);
  simbolo->show_hrt = legenda ? 1 : 0;
  simbolo->output_options |= OUT_BUFFER_INTERMEDIATE;
  return simbolo;
}

// The symbol as a picture; empty when libzint refused the data.
Imagem Desenhar(zint_symbol& simbolo, const std::string& codigo) {
  const int erro = ZBarcode_Encode_and_Buffer(&simbolo, reinterpret_cast<const unsigned char*>(codigo.data()),
                                              static_cast<int>(codigo.size()), 0);
  if (erro >= ZINT_ERROR || !simbolo.bitmap) return {};
  Imagem bloco(simbolo.bitmap_width, simbolo.bitmap_height);
  for (std::size_t i = 0; i < bloco.Pontos.size(); ++i) bloco.Pontos[i] = simbolo.bitmap[i] == '1';
  return bloco;
}

}  // namespace

void Quadro::Barras(Simbologia tipo, const std::string& dados, int modulo, int alturaBarras, bool legenda,
                    const Posicao& p, Modo modo) {
  modulo = std::clamp(modulo, 1, 30);
  Zint simbolo = NovoSimbolo(TipoZint(tipo), modulo, alturaBarras, legenda);
  ColocarSimbolo(Desenhar(*simbolo, DadosParaZint(tipo, dados)), simbolo->errtxt, tipo, dados, modulo,
                 std::max(1, alturaBarras), p, modo);
}

void Quadro::BarrasGs1(const std::string& dados, const std::string& legivel, int modulo, int alturaBarras, bool legenda,
                       const Posicao& p, Modo modo) {
  modulo = std::clamp(modulo, 1, 30);
  Zint simbolo = NovoSimbolo(BARCODE_GS1_128, modulo, alturaBarras, legenda);
  simbolo->input_mode = GS1_MODE | GS1NOCHECK_MODE | (dados.find('(') != std::string::npos ? GS1PARENS_MODE : 0);
  ColocarSimbolo(Desenhar(*simbolo, dados), simbolo->errtxt, Simbologia::Code128, legivel, modulo,
                 std::max(1, alturaBarras), p, modo);
}

void Quadro::Simbolo2D(Simbologia tipo, const std::string& dados, int modulo, int alturaModulo, int nivel, int colunas,
                       const Posicao& p, Modo modo) {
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
  Imagem modulos = Desenhar(*simbolo, dados);
  if (tipo == Simbologia::PDF417 && modulos.Altura > 0) {
    // libzint draws each PDF417 row three modules high; the printer makes a
    // row as high as asked.
    Imagem linhas(modulos.Largura, modulos.Altura / 3);
    for (int y = 0; y < linhas.Altura; ++y)
      for (int x = 0; x < linhas.Largura; ++x) linhas.Ponto(x, y) = modulos.Preto(x, y * 3);
    modulos = std::move(linhas);
  }
  const int alto = tipo == Simbologia::PDF417 ? alturaModulo : modulo;
  ColocarSimbolo(modulos.Largura ? Ampliar(modulos, modulo, alto) : Imagem(), simbolo->errtxt, tipo, dados, modulo, 0,
                 p, modo);
}

void Quadro::ColocarSimbolo(const Imagem& bloco, const char* erro, Simbologia tipo, const std::string& dados,
                            int modulo, int base, const Posicao& p, Modo modo) {
  if (bloco.Largura == 0) {
    // libzint explains in English; an empty code is the usual case and is said plainly.
    Aviso(dados.empty() ? std::string("código de barras vazio: a impressora não imprime barras")
                        : "código de barras \"" + dados + "\" não desenhado: " + erro);
    return;
  }
  const auto [x, y] = Lugar(bloco, p, base ? base : bloco.Altura);
  const Imagem girado = p.Graus % 360 ? Girar(bloco, p.Graus) : bloco;
  fBarras.push_back({tipo, dados, x, y, girado.Largura, girado.Altura, modulo});
  visualizacao::Colocar(fTela, girado, x, y, modo);
}

const Imagem* Quadro::ImagemGuardada(const std::string& nome) const {
  const auto it = fImagens.find(nome);
  return it == fImagens.end() ? nullptr : &it->second;
}

Imagem LerPcx(std::string_view d, std::size_t* usados) {
  if (d.size() < 128 || d[0] != 10 || d[3] != 1 || d[65] != 1) return {};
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
      linhas.append(std::min<std::size_t>(b & 0x3F, total - linhas.size()), d[i++]);
    } else {
      linhas.push_back(static_cast<char>(b));
    }
  }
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

Imagem LerBmp(std::string_view d) {
  if (d.size() < 62 || d.substr(0, 2) != "BM" || L16(d, 26) != 1 || L16(d, 28) != 1) return {};
  const std::uint32_t inicio = L32(d, 10), cabecalho = L32(d, 14);
  const int largura = static_cast<int>(L32(d, 18)), alturaBruta = static_cast<int>(L32(d, 22));
  const int altura = std::abs(alturaBruta);
  const std::size_t porLinha = ((static_cast<std::size_t>(largura) + 31) / 32) * 4;
  if (largura <= 0 || altura == 0 || inicio + porLinha * altura > d.size()) return {};
  // Which bit value is black depends on the palette.
  const std::size_t paleta = 14 + cabecalho;
  int escuro = 0;
  if (paleta + 8 <= d.size()) {
    auto luz = [&](std::size_t i) {
      return static_cast<unsigned char>(d[i]) + static_cast<unsigned char>(d[i + 1]) +
             static_cast<unsigned char>(d[i + 2]);
    };
    escuro = luz(paleta + 4) < luz(paleta) ? 1 : 0;
  }
  Imagem r(largura, altura);
  for (int y = 0; y < altura; ++y) {
    const std::size_t linha = inicio + porLinha * (alturaBruta > 0 ? altura - 1 - y : y);
    for (int x = 0; x < largura; ++x) {
      const int bit = static_cast<unsigned char>(d[linha + x / 8]) >> (7 - x % 8) & 1;
      r.Ponto(x, y) = bit == escuro;
    }
  }
  return r;
}

Imagem LerRaster(std::string_view bytes, int bytesPorLinha) {
  if (bytesPorLinha <= 0) return {};
  const int altura = static_cast<int>(bytes.size() / bytesPorLinha);
  Imagem r(bytesPorLinha * 8, altura);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < r.Largura; ++x)
      r.Ponto(x, y) =
          static_cast<unsigned char>(bytes[static_cast<std::size_t>(y) * bytesPorLinha + x / 8]) >> (7 - x % 8) & 1;
  return r;
}

}  // namespace visualizacao
