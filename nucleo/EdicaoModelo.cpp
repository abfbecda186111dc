/*
 * The designer's editing state, kept apart from any window. Every edit copies the current design,
 * changes the copy and hands it to Aplicar. Aplicar stores the previous design and selection as an
 * undo step, clears the redo list and installs the copy. Desfazer and Refazer move whole designs
 * between the two lists. During a gesture, only the first change makes a step. The static helpers
 * build palette elements and turn picture files into black-and-white PNG. AjustarTexto is run
 * before Aplicar so that a text's box always matches its letter height and line count.
 */
#include "nucleo/EdicaoModelo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "nucleo/ImpressaoModelo.h"
#include "nucleo/TrabalhoImpressao.h"

namespace etiquetas {

namespace {

// New elements start here and step down-right, so two are never one on the other.
constexpr double kCantoNovo = 1;
// Grid step, in millimetres, that Acrescentar uses to look for a free corner, both along the
// diagonal and across the rows.
constexpr double kDegrauNovo = 2;

// A logo larger than this many dots across is made smaller: no label is wider.
constexpr int kMaiorImagem = 2400;
// A new logo's width before the clerk sizes it.
constexpr double kLarguraImagem = 15;

// Millimetres kept to a hundredth: steps of a tenth add up to round numbers.
double Arredondado(double mm) { return std::round(mm * 100) / 100; }

// A text's line height lies across its reading direction.
bool Deitado(const ElementoEtiqueta& e) { return e.rotacao % 2 == 1; }

// A text's box is its first line's letters and, below them, a line for each
// further line as high as the tallest letters a printer language prints for
// that height: no two lines touch in any language.
void AjustarTexto(ElementoEtiqueta& e) {
  // Only texts have a box derived from their font; every other kind keeps the size it was given.
  if (e.tipo != TipoElemento::Texto) return;
  // A text with zero or fewer lines counts as one, so its box is never smaller than its letters.
  // With three lines and a line step h, the box becomes alturaFonte + 2h, measured across the
  // reading direction.
  e.linhas = std::max(1, e.linhas);
  (Deitado(e) ? e.largura : e.altura) =
      Arredondado(e.alturaFonte + (e.linhas - 1) * EdicaoModelo::AlturaDaLinha(e.alturaFonte));
}

}  // namespace

// Going through Abrir makes the starting design the saved one, so a fresh editor reports no
// modification and has no history.
EdicaoModelo::EdicaoModelo(ModeloEtiqueta modelo) { Abrir(std::move(modelo)); }

ModeloEtiqueta EdicaoModelo::NovoModelo() {
  ModeloEtiqueta modelo;
  modelo.nome = QStringLiteral("NOVO MODELO");
  modelo.estoque = EstoqueDoLiner(EstoquePadrao(LayoutCodigoDeBarras));
  return modelo;
}

ElementoEtiqueta EdicaoModelo::NovoElemento(TipoElemento tipo, const EstoqueModelo& estoque) {
  ElementoEtiqueta e;
  e.tipo = tipo;
  e.nome = NomeDoTipo(tipo);
  switch (tipo) {
    case TipoElemento::Texto:
      e.campo = CampoEtiqueta::TextoFixo;
      e.texto = QStringLiteral("TEXTO");
      e.alturaFonte = 3;
      // Text width is capped at 40 mm and leaves the corner margin on both sides: on 30 mm stock
      // it becomes 28.
      e.largura = Arredondado(std::min(40.0, estoque.largura - 2 * kCantoNovo));
      break;
    case TipoElemento::Barras:
      // An EAN-13 at its smallest module and a height a scanner reads at a glance.
      e.campo = CampoEtiqueta::CodigoBarras;
      e.simbologia = SimbologiaBarras::Ean13;
      e.largura = 25;
      e.altura = 10;
      break;
    case TipoElemento::Linha:
      e.largura = Arredondado(std::min(30.0, estoque.largura - 2 * kCantoNovo));
      // A new line's height is its thickness, so Posicionar and Alterar treat it as lying down and
      // keep that height.
      e.altura = e.espessura;
      break;
    case TipoElemento::Caixa:
      e.largura = 20;
      e.altura = 10;
      break;
    case TipoElemento::Imagem:
      e.largura = 10;
      e.altura = 10;
      break;
  }
  // Replaces the text's default height with the one derived from alturaFonte and its lines.
  AjustarTexto(e);
  e.x = e.y = kCantoNovo;
  return e;
}

double EdicaoModelo::AlturaDaLinha(double alturaFonte) {
  // Starts at the letter height itself, so the step is never shorter than the letters. Each
  // language's cell is in tenths of a millimetre, hence the division by 10.
  double maior = alturaFonte;
  for (const auto linguagem : {etq::TPexETQModelo::etqPpla, etq::TPexETQModelo::etqEpl2, etq::TPexETQModelo::etqZPLII})
    maior = std::max(maior, FonteParaAltura(linguagem, alturaFonte).altura / 10.0);
  return maior;
}

ElementoEtiqueta EdicaoModelo::NovaImagem(const QString& arquivo, const EstoqueModelo& estoque) {
  ElementoEtiqueta e = NovoElemento(TipoElemento::Imagem, estoque);
  e.nome = QFileInfo(arquivo).completeBaseName();
  e.imagem = PngDaImagem(arquivo);
  const QImage figura = QImage::fromData(e.imagem);
  e.largura = std::min(kLarguraImagem, estoque.largura - 2 * kCantoNovo);
  // PngDaImagem refused pictures with a zero side, so the ratio is defined. For a 300 x 600
  // picture the width is 15 and the height 30. On 25 mm stock the height is capped at 23 and the
  // width becomes 23 * 300 / 600 = 11.5.
  e.altura = Arredondado(std::max(kMenorTamanho, e.largura * figura.height() / figura.width()));
  if (e.altura > estoque.altura - 2 * kCantoNovo) {
    e.altura = estoque.altura - 2 * kCantoNovo;
    e.largura = Arredondado(std::max(kMenorTamanho, e.altura * figura.width() / figura.height()));
  }
  return e;
}

QByteArray EdicaoModelo::PngDaImagem(const QString& arquivo) {
  QImageReader leitor(arquivo);
  // Applies the orientation a photo records, so the logo stands as it is viewed.
  leitor.setAutoTransform(true);
  QImage figura = leitor.read();
  if (figura.isNull() || figura.width() < 1 || figura.height() < 1)
    throw std::runtime_error(QStringLiteral("O arquivo \"%1\" não é uma imagem que o programa leia (PNG, BMP ou JPEG).")
                                 .arg(QFileInfo(arquivo).fileName())
                                 .toStdString());
  // Scaling keeps the aspect ratio: a 4800 x 1200 picture becomes 2400 x 600.
  if (figura.width() > kMaiorImagem || figura.height() > kMaiorImagem)
    figura = figura.scaled(kMaiorImagem, kMaiorImagem, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // Transparent is the label's white.
  QImage fundo(figura.size(), QImage::Format_RGB32);
  fundo.fill(Qt::white);
  {
    // The painter lives in its own scope so it has finished drawing before the image is converted.
    QPainter p(&fundo);
    p.drawImage(0, 0, figura);
  }
  // Diffuse dithering turns greys into dot patterns, since the printer only prints black or white.
  const QImage preto = fundo.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither);
  QByteArray png;
  QBuffer saida(&png);
  saida.open(QIODevice::WriteOnly);
  preto.save(&saida, "PNG");
  return png;
}

void EdicaoModelo::Abrir(ModeloEtiqueta modelo, bool salvo) {
  modelo_ = std::move(modelo);
  // Without a saved copy, Modificado compares against an empty design, so an imported design reads
  // as changed.
  salvo_ = salvo ? modelo_ : ModeloEtiqueta{};
  selecionado_ = -1;
  desfazer_.clear();
  refazer_.clear();
  // Ends any open gesture, so the first change on the new design makes its own step.
  emGesto_ = gestoMudou_ = false;
}

void EdicaoModelo::Selecionar(int indice) {
  // An index outside the elements clears the selection instead of pointing past the list.
  selecionado_ = indice >= 0 && std::size_t(indice) < modelo_.elementos.size() ? indice : -1;
}

const ElementoEtiqueta* EdicaoModelo::ElementoSelecionado() const {
  return selecionado_ >= 0 ? &modelo_.elementos[std::size_t(selecionado_)] : nullptr;
}

int EdicaoModelo::ElementoEm(double x, double y) const {
  // Later elements lie above earlier ones, so searching from the end returns the topmost hit.
  for (int i = int(modelo_.elementos.size()) - 1; i >= 0; --i) {
    const ElementoEtiqueta& e = modelo_.elementos[std::size_t(i)];
    // A thin line is grabbed within half a millimetre of it.
    const double folga = std::max(0.0, (kMenorTamanho - std::min(e.largura, e.altura)) / 2);
    if (x >= e.x - folga && x <= e.x + e.largura + folga && y >= e.y - folga && y <= e.y + e.altura + folga) return i;
  }
  return -1;
}

int EdicaoModelo::Acrescentar(TipoElemento tipo) { return Acrescentar(NovoElemento(tipo, modelo_.estoque)); }

int EdicaoModelo::Acrescentar(ElementoEtiqueta elemento) {
  ModeloEtiqueta novo = modelo_;
  // Each new element a step down-right of the last one added there while it
  // fits, then anywhere on a grid of such steps where no element has a corner.
  const auto livre = [&novo](double x, double y) {
    return std::none_of(novo.elementos.begin(), novo.elementos.end(),
                        [&](const ElementoEtiqueta& e) { return e.x == x && e.y == y; });
  };
  // If the element is larger than the stock, these limits are negative, no places are listed and
  // the element keeps its own corner.
  const double ateX = novo.estoque.largura - elemento.largura, ateY = novo.estoque.altura - elemento.altura;
  std::vector<std::pair<double, double>> lugares;
  // From (1, 1) the diagonal tries (1, 1), (3, 3), (5, 5) and so on, while the whole element still
  // fits.
  for (double d = elemento.x; d <= std::min(ateX, ateY); d += kDegrauNovo) lugares.emplace_back(d, d);
  for (double y = elemento.y; y <= ateY; y += kDegrauNovo)
    for (double x = elemento.x; x <= ateX; x += kDegrauNovo) lugares.emplace_back(x, y);
  const auto lugar =
      std::find_if(lugares.begin(), lugares.end(), [&](const auto& l) { return livre(l.first, l.second); });
  if (lugar != lugares.end()) std::tie(elemento.x, elemento.y) = *lugar;
  novo.elementos.push_back(std::move(elemento));
  const int indice = int(novo.elementos.size()) - 1;
  // Aplicar selects the new element as part of the same undo step.
  Aplicar(std::move(novo), indice);
  return indice;
}

void EdicaoModelo::RemoverSelecionado() {
  if (selecionado_ < 0) return;
  ModeloEtiqueta novo = modelo_;
  novo.elementos.erase(novo.elementos.begin() + selecionado_);
  // The selection is cleared because the removed index no longer names an element.
  Aplicar(std::move(novo), -1);
}

void EdicaoModelo::Mover(double dx, double dy) {
  // Moving keeps the size. Posicionar rounds the corner and applies the minimum size.
  if (const ElementoEtiqueta* e = ElementoSelecionado()) Posicionar(e->x + dx, e->y + dy, e->largura, e->altura);
}

void EdicaoModelo::Redimensionar(double dLargura, double dAltura) {
  if (const ElementoEtiqueta* e = ElementoSelecionado())
    Posicionar(e->x, e->y, e->largura + dLargura, e->altura + dAltura);
}

void EdicaoModelo::Posicionar(double x, double y, double largura, double altura) {
  if (selecionado_ < 0) return;
  ElementoEtiqueta e = modelo_.elementos[std::size_t(selecionado_)];
  e.x = Arredondado(x);
  e.y = Arredondado(y);
  // A line keeps its thickness across; only its length changes.
  const bool linhaDeitada = e.tipo == TipoElemento::Linha && e.altura <= e.espessura;
  const bool linhaEmPe = e.tipo == TipoElemento::Linha && !linhaDeitada && e.largura <= e.espessura;
  e.largura = linhaEmPe ? e.largura : Arredondado(std::max(kMenorTamanho, largura));
  e.altura = linhaDeitada ? e.altura : Arredondado(std::max(kMenorTamanho, altura));
  // A text's height is recomputed from its lines, so dragging it changes only its width unless it
  // is turned.
  AjustarTexto(e);
  ModeloEtiqueta novo = modelo_;
  novo.elementos[std::size_t(selecionado_)] = std::move(e);
  Aplicar(std::move(novo), selecionado_);
}

void EdicaoModelo::Alterar(ElementoEtiqueta elemento) {
  if (selecionado_ < 0) return;
  // A line's thickness is its size across.
  const ElementoEtiqueta& antes = modelo_.elementos[std::size_t(selecionado_)];
  // Keeps a line's cross size equal to its thickness: a lying line whose thickness goes from 0.3
  // to 0.5 gets a height of 0.5.
  if (elemento.tipo == TipoElemento::Linha && antes.tipo == TipoElemento::Linha) {
    if (antes.altura <= antes.espessura)
      elemento.altura = elemento.espessura;
    else if (antes.largura <= antes.espessura)
      elemento.largura = elemento.espessura;
  }
  // Turned a quarter, its box turns with it.
  if (elemento.rotacao % 2 != antes.rotacao % 2) std::swap(elemento.largura, elemento.altura);
  // An element named by the designer is named after its new field.
  if (elemento.campo != antes.campo && elemento.nome == antes.nome &&
      (antes.nome == NomeDoTipo(antes.tipo) || antes.nome == NomeDoCampo(antes.campo)))
    elemento.nome = NomeDoCampo(elemento.campo);
  // A fixed text turned into a field: its text would be the field's prefix.
  if (antes.campo == CampoEtiqueta::TextoFixo && elemento.campo != CampoEtiqueta::TextoFixo &&
      elemento.texto == antes.texto)
    elemento.texto.clear();
  // Run after the turn swap, so the text's line height lands on the side that now lies across the
  // reading direction.
  AjustarTexto(elemento);
  ModeloEtiqueta novo = modelo_;
  novo.elementos[std::size_t(selecionado_)] = std::move(elemento);
  Aplicar(std::move(novo), selecionado_);
}

void EdicaoModelo::Renomear(const QString& nome) {
  ModeloEtiqueta novo = modelo_;
  novo.nome = nome;
  Aplicar(std::move(novo), selecionado_);
}

void EdicaoModelo::ImprimirSemAcentos(bool semAcentos) {
  ModeloEtiqueta novo = modelo_;
  novo.semAcentos = semAcentos;
  Aplicar(std::move(novo), selecionado_);
}

void EdicaoModelo::TrocarEstoque(const EstoqueModelo& estoque) {
  Aplicar(ModeloNoEstoque(modelo_, estoque), selecionado_);
}

void EdicaoModelo::ComecarGesto() {
  emGesto_ = true;
  gestoMudou_ = false;
}

void EdicaoModelo::TerminarGesto() { emGesto_ = false; }

void EdicaoModelo::Aplicar(ModeloEtiqueta novo, int selecionado) {
  // A change that leaves the design equal makes no step and only updates the selection.
  if (novo == modelo_) {
    selecionado_ = selecionado;
    return;
  }
  // A gesture's first change is its step; the rest change it in place.
  if (!emGesto_ || !gestoMudou_) desfazer_.push_back({std::move(modelo_), selecionado_});
  gestoMudou_ = emGesto_;
  // A new change discards the redo history, since those steps no longer follow from this design.
  refazer_.clear();
  modelo_ = std::move(novo);
  selecionado_ = selecionado;
}

bool EdicaoModelo::PodeDesfazer() const { return !desfazer_.empty(); }
bool EdicaoModelo::PodeRefazer() const { return !refazer_.empty(); }

void EdicaoModelo::Desfazer() {
  if (desfazer_.empty()) return;
  refazer_.push_back({std::move(modelo_), selecionado_});
  modelo_ = std::move(desfazer_.back().modelo);
  // The stored index goes through Selecionar, so an index that no longer fits becomes no
  // selection.
  Selecionar(desfazer_.back().selecionado);
  desfazer_.pop_back();
  // Undoing closes any gesture, so a later drag change cannot merge into a step that is gone.
  emGesto_ = gestoMudou_ = false;
}

void EdicaoModelo::Refazer() {
  if (refazer_.empty()) return;
  desfazer_.push_back({std::move(modelo_), selecionado_});
  modelo_ = std::move(refazer_.back().modelo);
  Selecionar(refazer_.back().selecionado);
  refazer_.pop_back();
  emGesto_ = gestoMudou_ = false;
}

// These names also serve as defaults that Alterar's renaming rule recognises. A value outside the
// enumeration yields an empty name.
QString NomeDoTipo(TipoElemento tipo) {
  switch (tipo) {
    case TipoElemento::Texto: return QStringLiteral("Texto");
    case TipoElemento::Barras: return QStringLiteral("Código de barras");
    case TipoElemento::Linha: return QStringLiteral("Linha");
    case TipoElemento::Caixa: return QStringLiteral("Caixa");
    case TipoElemento::Imagem: return QStringLiteral("Imagem");
  }
  return {};
}

QString NomeDoCampo(CampoEtiqueta campo) {
  switch (campo) {
    case CampoEtiqueta::TextoFixo: return QStringLiteral("Texto fixo");
    case CampoEtiqueta::Descricao: return QStringLiteral("Descrição");
    case CampoEtiqueta::Referencia: return QStringLiteral("Referência");
    case CampoEtiqueta::CodigoInterno: return QStringLiteral("Código interno");
    case CampoEtiqueta::CodigoBarras: return QStringLiteral("Código de barras");
    case CampoEtiqueta::PrecoLista: return QStringLiteral("Preço");
    case CampoEtiqueta::PrecoComAcrescimo: return QStringLiteral("Preço com acréscimo");
    case CampoEtiqueta::Embalagem: return QStringLiteral("Embalagem");
    case CampoEtiqueta::PrecosPorQuantidade: return QStringLiteral("Preços por quantidade");
    case CampoEtiqueta::Loja: return QStringLiteral("Nome da loja");
    case CampoEtiqueta::Data: return QStringLiteral("Data");
  }
  return {};
}

QString NomeDaSimbologia(SimbologiaBarras simbologia) {
  switch (simbologia) {
    case SimbologiaBarras::Ean13: return QStringLiteral("EAN-13");
    case SimbologiaBarras::Ean8: return QStringLiteral("EAN-8");
    case SimbologiaBarras::UpcA: return QStringLiteral("UPC-A");
    case SimbologiaBarras::Code128: return QStringLiteral("Code 128");
    case SimbologiaBarras::QrCode: return QStringLiteral("QR Code");
  }
  return {};
}

}  // namespace etiquetas
