#include "nucleo/ImpressaoModelo.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "dados/FormatFloat.h"
#include "nucleo/Ean13.h"
#include "nucleo/TextHelpers.h"
#include "nucleo/TrabalhoImpressao.h"
#include "visualizacao/Conferencia.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas {

using etq::TPexETQModelo;

namespace {

constexpr int kDpi = 203;
// Price rows on a label: the price right-aligned in this many characters.
constexpr int kLarguraPreco = 10;
constexpr int kCaracteresPreco = 12;  // "05" and the price
// The digits under EAN and UPC bars, in millimetres.
constexpr double kAlturaDigitosMm = DesenhoEtiqueta::kDigitos / 10.0;
// Texts lower than this are hard to read at arm's length.
constexpr double kMinimoTextoMm = 2.0;

int Pontos(double mm) { return int(std::lround(mm * kDpi / 25.4)); }
int Decimos(double mm) { return int(std::lround(mm * 10)); }
// A cell of `pontos` dots in tenths of a millimetre, rounded up.
int DecimosDePontos(int pontos) { return (pontos * 2540 + 2029) / 2030; }

// A bitmap font: its number, advance and cell height in dots at 203 dpi.
struct FonteBitmap {
  int fonte, avanco, altura;
};
constexpr FonteBitmap kFontesPpla[] = {{0, 6, 7},   {1, 9, 13},  {2, 12, 18}, {3, 16, 27},
                                       {4, 21, 36}, {5, 21, 52}, {6, 36, 64}};
constexpr FonteBitmap kFontesEpl2[] = {{1, 10, 12}, {2, 12, 16}, {3, 14, 20}, {4, 16, 24}, {5, 36, 48}};
// EPL2 magnifies up to 6 across and 9 down; PPLA up to 24 both ways.
constexpr int kMaximoMultPpla = 24;
constexpr int kMaximoMultEpl2 = 6;
constexpr int kMaximoMultVerticalEpl2 = 9;
// ZPL II's font 0 asked at the height its capitals need: they stand about
// four fifths of the cell, characters four fifths as wide as high, and its
// letters advance three quarters of that width.
constexpr double kZplCelulaPorAltura = 1.25;
constexpr double kZplLarguraPorCelula = 0.8;
constexpr double kZplAvancoPorLargura = 0.75;

struct Escolhida {
  FonteBitmap fonte;
  int mult;
};

// The least magnification that reaches the height, then the smallest font
// that reaches it so magnified: a bitmap font is sharpest least magnified.
template <std::size_t N>
Escolhida Bitmap(const FonteBitmap (&fontes)[N], int maximoMult, int pontos) {
  const int maior = fontes[N - 1].altura;
  const int mult = std::clamp((pontos + maior - 1) / maior, 1, maximoMult);
  for (const FonteBitmap& f : fontes)
    if (f.altura * mult >= pontos) return {f, mult};
  return {fontes[N - 1], mult};
}

int AlturaZpl(int pontos) { return std::max(10, int(std::lround(pontos * kZplCelulaPorAltura))); }
int LarguraZpl(int altura) { return int(std::lround(altura * kZplLarguraPorCelula)); }

// The widest advance of the three languages at a height, in dots.
double AvancoMaximo(double alturaMm) {
  const int pontos = Pontos(alturaMm);
  const Escolhida ppla = Bitmap(kFontesPpla, kMaximoMultPpla, pontos);
  const Escolhida epl2 = Bitmap(kFontesEpl2, kMaximoMultVerticalEpl2, pontos);
  return std::max({double(ppla.fonte.avanco * ppla.mult),
                   double(epl2.fonte.avanco * std::min(epl2.mult, kMaximoMultEpl2)),
                   LarguraZpl(AlturaZpl(pontos)) * kZplAvancoPorLargura});
}

etq::TPexETQOrientacao Orientacao(int rotacao) {
  switch (rotacao) {
    case 1: return etq::TPexETQOrientacao::or90;
    case 2: return etq::TPexETQOrientacao::or180;
    case 3: return etq::TPexETQOrientacao::or270;
    default: return etq::TPexETQOrientacao::orNormal;
  }
}

// Modules of a symbol with its quiet zones left out.
int Modulos(SimbologiaBarras s, const QString& dados) {
  switch (s) {
    case SimbologiaBarras::Ean8: return 67;
    case SimbologiaBarras::Code128: {
      const bool digitos = std::all_of(dados.begin(), dados.end(), [](QChar c) { return c.isDigit(); });
      const auto caracteres = digitos ? (dados.size() + 1) / 2 : dados.size();
      return 11 * int(caracteres + 3) + 2;
    }
    case SimbologiaBarras::QrCode: return 21;
    default: return 95;  // EAN-13 and UPC-A
  }
}

etq::TPexTipoCodBarra TipoDriver(SimbologiaBarras s) {
  switch (s) {
    case SimbologiaBarras::Ean8: return etq::TPexTipoCodBarra::barEAN8;
    case SimbologiaBarras::UpcA: return etq::TPexTipoCodBarra::barUPCA;
    case SimbologiaBarras::Code128: return etq::TPexTipoCodBarra::barCODE128;
    default: return etq::TPexTipoCodBarra::barEAN13;
  }
}

// EAN and UPC data: the digits left-filled with zeros to the symbol's length.
QString DadosDaSimbologia(SimbologiaBarras s, const QString& valor) {
  const int digitos = s == SimbologiaBarras::Ean13 ? 13 : s == SimbologiaBarras::Ean8 ? 8 : 12;
  if (s == SimbologiaBarras::Code128 || s == SimbologiaBarras::QrCode) return valor;
  if (valor.size() > digitos || !std::all_of(valor.begin(), valor.end(), [](QChar c) { return c.isDigit(); }))
    return {};
  return valor.rightJustified(digitos, u'0');
}

std::string NomeImagem(std::size_t indice) { return "LOGO" + std::to_string(indice + 1); }

// The picture as the printers keep it: a monochrome BMP at its size in dots.
std::string BmpMonocromatico(const QByteArray& png, int largura, int altura) {
  QImage figura = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
  // Transparent is the paper.
  QImage branco(figura.size(), QImage::Format_ARGB32);
  branco.fill(Qt::white);
  {
    QPainter pintor(&branco);
    pintor.drawImage(0, 0, figura);
  }
  const QImage escalada = branco.scaled(largura, altura, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_Grayscale8);
  const int w = escalada.width(), h = escalada.height();
  const int linha = ((w + 31) / 32) * 4;
  const int tamanho = 62 + linha * h;
  std::string bmp(std::size_t(tamanho), '\0');
  auto u32 = [&](int pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[std::size_t(pos + i)] = char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](int pos, std::uint16_t v) {
    bmp[std::size_t(pos)] = char(v & 0xFF);
    bmp[std::size_t(pos + 1)] = char(v >> 8);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  u32(2, std::uint32_t(tamanho));
  u32(10, 62);
  u32(14, 40);
  u32(18, std::uint32_t(w));
  u32(22, std::uint32_t(h));
  u16(26, 1);
  u16(28, 1);
  u32(34, std::uint32_t(linha * h));
  u32(38, 8000);  // 203 dpi in dots per metre
  u32(42, 8000);
  u32(46, 2);
  // Colour 0 black, colour 1 white.
  u32(58, 0x00FFFFFF);
  for (int y = 0; y < h; ++y) {
    const uchar* origem = escalada.constScanLine(y);
    char* destino = bmp.data() + 62 + std::ptrdiff_t(linha) * (h - 1 - y);
    for (int x = 0; x < w; ++x)
      if (origem[x] >= 128) destino[x >> 3] = char(destino[x >> 3] | (0x80 >> (x & 7)));
  }
  return bmp;
}

QString Preco(double valor) { return FormatFloat(QStringLiteral("##,##0.00"), valor); }

}  // namespace

FonteDaLinguagem FonteParaAltura(TPexETQModelo linguagem, double alturaMm) {
  const int pontos = Pontos(alturaMm);
  switch (linguagem) {
    case TPexETQModelo::etqPpla: {
      const Escolhida e = Bitmap(kFontesPpla, kMaximoMultPpla, pontos);
      return {e.fonte.fonte, e.mult, e.mult, DecimosDePontos(e.fonte.altura * e.mult)};
    }
    case TPexETQModelo::etqPplb:
    case TPexETQModelo::etqEpl2: {
      const Escolhida e = Bitmap(kFontesEpl2, kMaximoMultVerticalEpl2, pontos);
      return {e.fonte.fonte, std::min(e.mult, kMaximoMultEpl2), e.mult, DecimosDePontos(e.fonte.altura * e.mult)};
    }
    default: {
      const int altura = AlturaZpl(pontos);
      return {0, LarguraZpl(altura), altura, DecimosDePontos(altura)};
    }
  }
}

int CaracteresNaLargura(double larguraMm, double alturaMm) {
  return std::max(1, int(Pontos(larguraMm) / AvancoMaximo(alturaMm) + 1e-6));
}

std::vector<QString> QuebrarEmLinhas(const QString& texto, int caracteres, int linhas) {
  std::vector<QString> resultado;
  QString resto = texto.simplified();
  while (!resto.isEmpty() && int(resultado.size()) < linhas) {
    if (resto.size() <= caracteres) {
      resultado.push_back(resto);
      break;
    }
    // The last blank that leaves the line within its characters.
    qsizetype quebra = resto.lastIndexOf(u' ', caracteres);
    if (quebra <= 0) quebra = caracteres;
    resultado.push_back(resto.left(quebra).trimmed());
    resto = resto.mid(quebra).trimmed();
  }
  return resultado;
}

std::vector<ProdutoEtiqueta> ProdutosDeAmostra() {
  auto ean = [](const QString& doze) { return doze + CalculaDigEAN13(doze); };
  return {
      {QStringLiteral("BUCHA DE NYLON PEQUENA 6MM COM ANEL PARA PAREDE"),
       QStringLiteral("BN-06"),
       QStringLiteral("1234"),
       ean(QStringLiteral("789123456789")),
       0.35,
       0.42,
       100,
       {{10, 0.30}, {100, 0.25}}},
      {QStringLiteral("AÇÚCAR CRISTAL ÚNICO PACOTE 5KG"),
       QStringLiteral("AC-5"),
       QStringLiteral("88"),
       ean(QStringLiteral("789000000123")),
       21.9,
       23.5,
       10,
       {}},
      {QStringLiteral("CAFÉ TORRADO E MOÍDO 500G"),
       QStringLiteral("CF-500"),
       QStringLiteral("1250"),
       ean(QStringLiteral("000000000125")),
       1234.5,
       1300,
       1,
       {{2, 1200}, {6, 1150}, {12, 1100}}},
  };
}

EstoqueModelo EstoqueDoLiner(const EstoqueEtiqueta& liner) {
  const int colunas = std::max(1, liner.colunas);
  return {liner.largura / colunas, liner.altura, colunas, 0, 0, 0};
}

EstoqueEtiqueta LinerDoEstoque(const EstoqueModelo& e) {
  return {e.margemEsquerda + e.colunas * e.largura + (e.colunas - 1) * e.espaco, e.margemTopo + e.altura, e.colunas};
}

ModeloEtiqueta ModeloEmbutido(int layout) {
  // The price rows spread from the box's left edge to its right: this wide
  // leaves them `passo` apart.
  const auto larguraPrecos = [](double passo, int colunas, double alturaFonte) {
    return passo * (colunas - 1) + kCaracteresPreco * AvancoMaximo(alturaFonte) * 25.4 / kDpi;
  };
  auto texto = [](QString nome, CampoEtiqueta campo, double x, double y, double largura, double alturaFonte, int linhas,
                  double passo) {
    ElementoEtiqueta e;
    e.nome = std::move(nome);
    e.campo = campo;
    e.x = x;
    e.y = y;
    e.largura = largura;
    e.alturaFonte = alturaFonte;
    e.linhas = linhas;
    e.altura = alturaFonte + passo * (linhas - 1);
    return e;
  };
  auto barras = [](double x, double y, double alturaBarras) {
    ElementoEtiqueta e;
    e.tipo = TipoElemento::Barras;
    e.nome = QStringLiteral("Código de barras");
    e.campo = CampoEtiqueta::CodigoBarras;
    e.x = x;
    e.y = y;
    e.largura = 95 * 0.25;  // modules of 2 dots
    e.altura = alturaBarras + kAlturaDigitosMm;
    return e;
  };
  ModeloEtiqueta m;
  const EstoqueEtiqueta liner = EstoquePadrao(layout);
  m.estoque = EstoqueDoLiner(liner);
  const QString descricao = QStringLiteral("Descrição");
  switch (layout) {
    case LayoutPrecoPorQuantidade: {
      m.nome = QStringLiteral("2 COLUNAS (PREÇO POR QUANTIDADE)");
      m.elementos.push_back(texto(descricao, CampoEtiqueta::Descricao, 1.5, 1.5, 42, 2, 2, 2.8));
      m.elementos.push_back(barras(4.5, 7.2, 8));
      ElementoEtiqueta precos = texto(QStringLiteral("Preços por quantidade"), CampoEtiqueta::PrecosPorQuantidade, 1.5,
                                      18.2, larguraPrecos(24.5, 2, 2.25), 2.25, 3, 3);
      precos.colunas = 2;
      m.elementos.push_back(precos);
      break;
    }
    case LayoutTabelaDePrecos: {
      m.nome = QStringLiteral("1 COLUNA (AMARELA)");
      m.elementos.push_back(texto(descricao, CampoEtiqueta::Descricao, 18, 1.5, 81.1, 3, 2, 3.8));
      ElementoEtiqueta numero =
          texto(QStringLiteral("Número do código"), CampoEtiqueta::CodigoBarras, 18, 9.1, 43.8, 2.25, 1, 0);
      numero.alinharDireita = true;
      m.elementos.push_back(numero);
      ElementoEtiqueta precos = texto(QStringLiteral("Preços por quantidade"), CampoEtiqueta::PrecosPorQuantidade, 18,
                                      12.2, larguraPrecos(27, 2, 2.25), 2.25, 6, 3);
      precos.colunas = 2;
      m.elementos.push_back(precos);
      break;
    }
    default:
      m.nome = QStringLiteral("NORMAL (CÓDIGO DE BARRAS)");
      m.semAcentos = true;
      m.elementos.push_back(texto(descricao, CampoEtiqueta::Descricao, 1.5, 1.5, 30, 2, 2, 2.8));
      m.elementos.push_back(barras(4.5, 7.5, 10));
      break;
  }
  return m;
}

DesenhoModelo::DesenhoModelo(etq::TPexETQ& driver, TPexETQModelo linguagem, ModeloEtiqueta modelo, DadosImpressao dados)
    : driver_(driver),
      linguagem_(linguagem),
      modelo_(std::move(modelo)),
      dados_(std::move(dados)),
      desenho_(driver, linguagem, LinerDoEstoque(modelo_.estoque)) {}

void DesenhoModelo::CarregarImagens() {
  for (std::size_t i = 0; i < modelo_.elementos.size(); ++i) {
    const ElementoEtiqueta& e = modelo_.elementos[i];
    if (e.tipo != TipoElemento::Imagem) continue;
    std::istringstream bmp(BmpMonocromatico(e.imagem, Pontos(e.largura), Pontos(e.altura)));
    driver_.CarregarImagem(bmp, NomeImagem(i), false, "BMP");
  }
}

QString DesenhoModelo::Impresso(const QString& texto) const {
  return modelo_.semAcentos || !ImprimeAcentos(linguagem_) ? RetiraAcentuacao(texto) : texto;
}

QString DesenhoModelo::Valor(const ElementoEtiqueta& e, const ProdutoEtiqueta& p) const {
  switch (e.campo) {
    case CampoEtiqueta::TextoFixo: return e.texto;
    case CampoEtiqueta::Descricao: return e.texto + p.descricao;
    case CampoEtiqueta::Referencia: return e.texto + p.referencia;
    case CampoEtiqueta::CodigoInterno: return e.texto + p.codigoInterno;
    case CampoEtiqueta::CodigoBarras: return e.texto + p.barras;
    case CampoEtiqueta::PrecoLista: return e.texto + Preco(p.preco);
    case CampoEtiqueta::PrecoComAcrescimo: return e.texto + Preco(p.precoComAcrescimo);
    case CampoEtiqueta::Embalagem: return e.texto + QString::number(p.embalagem);
    case CampoEtiqueta::Loja: return e.texto + dados_.loja;
    case CampoEtiqueta::Data: return e.texto + QLocale().toString(dados_.data, QStringLiteral("dd/MM/yyyy"));
    case CampoEtiqueta::PrecosPorQuantidade: break;
  }
  return {};
}

void DesenhoModelo::Desenhar(const ProdutoEtiqueta& produto, int coluna) {
  const EstoqueModelo& s = modelo_.estoque;
  const int esquerda = Decimos(s.margemEsquerda) + coluna * Decimos(s.largura + s.espaco);
  const int topo = Decimos(s.margemTopo);
  for (std::size_t i = 0; i < modelo_.elementos.size(); ++i) {
    const ElementoEtiqueta& e = modelo_.elementos[i];
    const int x = esquerda + Decimos(e.x), y = topo + Decimos(e.y);
    switch (e.tipo) {
      case TipoElemento::Texto: Texto(e, produto, esquerda, topo); break;
      case TipoElemento::Barras: Barras(e, produto, esquerda, topo); break;
      case TipoElemento::Linha: {
        const int espessura = std::max(1, Decimos(e.espessura));
        if (e.largura >= e.altura)
          desenho_.Linha(y, x, Decimos(e.largura), espessura);
        else
          desenho_.Linha(y, x, espessura, Decimos(e.altura));
        break;
      }
      case TipoElemento::Caixa:
        desenho_.Caixa(y, x, Decimos(e.largura), Decimos(e.altura), std::max(1, Decimos(e.espessura)));
        break;
      case TipoElemento::Imagem: desenho_.Imagem(y, x, Decimos(e.altura), NomeImagem(i)); break;
    }
  }
}

void DesenhoModelo::Texto(const ElementoEtiqueta& e, const ProdutoEtiqueta& p, int esquerda, int topo) {
  const FonteDaLinguagem fonte = FonteParaAltura(linguagem_, e.alturaFonte);
  const auto orientacao = Orientacao(e.rotacao);
  const double passo = e.linhas > 1 ? (e.altura - e.alturaFonte) / (e.linhas - 1) : 0;
  const int x = esquerda + Decimos(e.x);
  auto linhaY = [&](int linha) { return topo + Decimos(e.y + passo * linha); };
  if (e.campo == CampoEtiqueta::PrecosPorQuantidade) {
    QStringList entradas;
    for (const PrecoPorQuantidade& q : p.precosPorQuantidade)
      entradas << LinhaDePreco(q.quantidade, q.preco, kLarguraPreco);
    // Without prices by quantity the list price stands for one.
    if (entradas.isEmpty() && p.preco > 0) entradas << LinhaDePreco(1, p.preco, kLarguraPreco);
    const double largura = kCaracteresPreco * AvancoMaximo(e.alturaFonte) * 25.4 / kDpi;
    const double passoColuna = e.colunas > 1 ? (e.largura - largura) / (e.colunas - 1) : 0;
    for (qsizetype k = 0; k < entradas.size() && k < qsizetype(e.linhas) * e.colunas; ++k)
      desenho_.Texto(linhaY(int(k / e.colunas)), esquerda + Decimos(e.x + passoColuna * double(k % e.colunas)), fonte,
                     orientacao, e.texto + entradas[k]);
    return;
  }
  const int caracteres = CaracteresNaLargura(e.largura, e.alturaFonte);
  const std::vector<QString> linhas = QuebrarEmLinhas(Impresso(Valor(e, p)), caracteres, e.linhas);
  for (std::size_t l = 0; l < linhas.size(); ++l)
    desenho_.Texto(linhaY(int(l)), x, fonte, orientacao,
                   e.alinharDireita ? linhas[l].rightJustified(caracteres, u' ', false) : linhas[l]);
}

void DesenhoModelo::Barras(const ElementoEtiqueta& e, const ProdutoEtiqueta& p, int esquerda, int topo) {
  QString valor = Valor(e, p);
  if (e.campo != CampoEtiqueta::TextoFixo) valor = valor.mid(e.texto.size());  // no prefix in the bars
  const QString dados = DadosDaSimbologia(e.simbologia, valor);
  const double minimo = e.simbologia == SimbologiaBarras::Code128 ? 0.19 : 0.25;
  const int modulo =
      std::max(int(minimo * kDpi / 25.4 + 0.99), int(Pontos(e.largura) / double(Modulos(e.simbologia, dados)) + 0.05));
  const bool digitos = e.digitos && e.simbologia != SimbologiaBarras::QrCode;
  const int alturaBarras = Decimos(e.altura - (digitos ? kAlturaDigitosMm : 0));
  desenho_.Barras(topo + Decimos(e.y), esquerda + Decimos(e.x), TipoDriver(e.simbologia), modulo, alturaBarras, digitos,
                  Orientacao(e.rotacao), dados);
}

std::string BytesDoModelo(const ModeloEtiqueta& modelo, TPexETQModelo linguagem,
                          const std::vector<ProdutoEtiqueta>& produtos) {
  return BytesDoModelo(modelo, linguagem, produtos, DadosImpressao{});
}

std::string BytesDoModelo(const ModeloEtiqueta& modelo, TPexETQModelo linguagem,
                          const std::vector<ProdutoEtiqueta>& produtos, const DadosImpressao& dados) {
  etq::TPexETQ driver;
  std::string bytes;
  driver.Device().HookEnviaString = [&bytes](const std::string&, const etq::AnsiString& enviados) {
    bytes += enviados;
  };
  driver.Modelo(linguagem);
  driver.Porta("USB");
  driver.Avanco(dados.avanco);
  driver.LimparMemoria(true);
  driver.Temperatura(dados.temperatura);
  driver.Ativar();
  if (const std::string pagina = ComandoPaginaDeCodigo(linguagem); !pagina.empty()) driver.Device().EnviaString(pagina);
  DesenhoModelo desenho(driver, linguagem, modelo, dados);
  desenho.CarregarImagens();
  const int colunas = std::max(1, modelo.estoque.colunas);
  for (std::size_t i = 0; i < produtos.size(); ++i) {
    const int coluna = int(i % std::size_t(colunas));
    if (coluna == 0) driver.IniciarEtiqueta();
    desenho.Desenhar(produtos[i], coluna);
    if (coluna == colunas - 1 || i + 1 == produtos.size()) driver.FinalizarEtiqueta(1, dados.avanco);
  }
  driver.Imprimir(1, dados.avanco);
  driver.Desativar();
  return bytes;
}

std::vector<AchadoModelo> ConferirModelo(const ModeloEtiqueta& modelo, TPexETQModelo linguagem) {
  std::vector<AchadoModelo> achados;
  const EstoqueModelo& s = modelo.estoque;
  auto nome = [&](std::size_t i) {
    const ElementoEtiqueta& e = modelo.elementos[i];
    return e.nome.isEmpty() ? QStringLiteral("Elemento %1").arg(i + 1) : e.nome;
  };
  auto conteudo = [](const ElementoEtiqueta& e) {
    return e.tipo != TipoElemento::Linha && e.tipo != TipoElemento::Caixa;
  };
  constexpr double kFolga = 0.01;
  for (std::size_t i = 0; i < modelo.elementos.size(); ++i) {
    const ElementoEtiqueta& e = modelo.elementos[i];
    if (e.x < -kFolga || e.y < -kFolga || e.x + e.largura > s.largura + kFolga || e.y + e.altura > s.altura + kFolga)
      achados.push_back({int(i), nome(i) + QStringLiteral(" passa da borda da etiqueta.")});
    if (e.tipo == TipoElemento::Texto && e.alturaFonte < kMinimoTextoMm - kFolga)
      achados.push_back({int(i), nome(i) + QStringLiteral(": letra de %1 mm, menor que %2 mm.")
                                               .arg(QLocale().toString(e.alturaFonte, 'f', 1))
                                               .arg(QLocale().toString(kMinimoTextoMm, 'f', 1))});
    if (e.tipo == TipoElemento::Barras && e.simbologia == SimbologiaBarras::QrCode)
      achados.push_back({int(i), nome(i) + QStringLiteral(": o QR Code não é impresso por esta versão.")});
    if (!conteudo(e)) continue;
    for (std::size_t j = i + 1; j < modelo.elementos.size(); ++j) {
      const ElementoEtiqueta& o = modelo.elementos[j];
      if (!conteudo(o)) continue;
      const double largura = std::min(e.x + e.largura, o.x + o.largura) - std::max(e.x, o.x);
      const double altura = std::min(e.y + e.altura, o.y + o.altura) - std::max(e.y, o.y);
      if (largura > kFolga && altura > kFolga)
        achados.push_back({int(j), nome(j) + QStringLiteral(" está sobre ") + nome(i) + u'.'});
    }
  }
  if (!ErroDoModelo(modelo).isEmpty()) return achados;

  // The sample labels as the printer draws them, one row at least.
  std::vector<ProdutoEtiqueta> produtos = ProdutosDeAmostra();
  while (produtos.size() % std::size_t(std::max(1, s.colunas)) != 0) produtos.push_back(produtos.front());
  const std::string bytes = BytesDoModelo(modelo, linguagem, produtos);
  const EstoqueEtiqueta liner = LinerDoEstoque(s);
  visualizacao::Parametros p;
  p.Comandos = visualizacao::DetectarLinguagem(bytes);
  p.Dpi = kDpi;
  p.Largura = Pontos(liner.largura);
  p.Altura = Pontos(liner.altura);
  const visualizacao::Resultado r = visualizacao::Renderizar(bytes, p);
  // A finding of a barcode is the barcode element's; the rest the whole design's.
  auto elementoDasBarras = [&](const visualizacao::Achado& a) {
    for (const auto& etiqueta : r.Etiquetas) {
      if (etiqueta.Numero != a.Etiqueta || a.Barras < 0 || std::size_t(a.Barras) >= etiqueta.Barras.size()) continue;
      const auto& b = etiqueta.Barras[std::size_t(a.Barras)];
      const double passo = s.largura + s.espaco;
      const double xMm = std::fmod((b.X + b.Largura / 2.0) * 25.4 / kDpi - s.margemEsquerda, passo);
      const double yMm = (b.Y + b.Altura / 2.0) * 25.4 / kDpi - s.margemTopo;
      for (std::size_t i = 0; i < modelo.elementos.size(); ++i) {
        const ElementoEtiqueta& e = modelo.elementos[i];
        if (e.tipo == TipoElemento::Barras && xMm >= e.x - 3 && xMm <= e.x + e.largura + 3 && yMm >= e.y - 3 &&
            yMm <= e.y + e.altura + 3)
          return int(i);
      }
    }
    return -1;
  };
  for (const auto& a : visualizacao::Conferir(r, {s.colunas, kDpi}))
    achados.push_back({elementoDasBarras(a), QString::fromStdString(visualizacao::Descrever(a))});
  return achados;
}

}  // namespace etiquetas
