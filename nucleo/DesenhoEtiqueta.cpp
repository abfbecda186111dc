#include "nucleo/DesenhoEtiqueta.h"

#include <cmath>

#include "nucleo/TrabalhoImpressao.h"

namespace etiquetas {

using etq::TPexETQModelo;

namespace {

std::string Utf8(const QString& texto) { return texto.toStdString(); }

}  // namespace

EstoqueEtiqueta EstoquePadrao(int layout) {
  switch (layout) {
    case LayoutPrecoPorQuantidade: return {100, 30, 2};
    case LayoutTabelaDePrecos: return {100, 30, 1};
    default: return {100, 25, 3};
  }
}

bool ImprimeAcentos(TPexETQModelo modelo) {
  return modelo == TPexETQModelo::etqZPLII || modelo == TPexETQModelo::etqPplb || modelo == TPexETQModelo::etqEpl2;
}

std::string ComandoPaginaDeCodigo(TPexETQModelo modelo) {
  switch (modelo) {
    // ^CI27: code page 1252, kept by the printer for the formats that follow.
    case TPexETQModelo::etqZPLII: return "^XA^CI27^XZ\r\n";
    // I8,A: 8-bit data in Windows-1252 (Latin 1), country code 001.
    case TPexETQModelo::etqPplb:
    case TPexETQModelo::etqEpl2: return "I8,A,001\n";
    default: return {};
  }
}

DesenhoEtiqueta::DesenhoEtiqueta(etq::TPexETQ& driver, TPexETQModelo modelo, const EstoqueEtiqueta& estoque)
    : driver_(driver), modelo_(modelo), alturaEstoque_(int(std::lround(estoque.altura * 10))) {}

// PPLA places a field by its bottom edge, counted from the label's bottom.
int DesenhoEtiqueta::Vertical(int topo, int altura) const {
  return modelo_ == TPexETQModelo::etqPpla ? std::max(0, alturaEstoque_ - topo - altura) : topo;
}

void DesenhoEtiqueta::Texto(int topo, int esquerda, const FonteDaLinguagem& f, etq::TPexETQOrientacao orientacao,
                            const QString& texto) {
  if (texto.trimmed().isEmpty()) return;
  const auto [vertical, horizontal] =
      Ancora(topo, esquerda, int(std::lround(f.avanco * double(texto.size()))), f.altura, orientacao);
  driver_.ImprimirTexto(orientacao, f.fonte, f.multH, f.multV, vertical, horizontal, Utf8(texto), 0, false);
}

void DesenhoEtiqueta::Barras(int topo, int esquerda, etq::TPexTipoCodBarra tipo, int modulo, int largura,
                             int alturaBarras, bool digitos, etq::TPexETQOrientacao orientacao, const QString& dados) {
  if (dados.isEmpty()) return;
  auto [vertical, horizontal] =
      Ancora(topo, esquerda, largura, alturaBarras + (digitos ? AlturaDigitos(modulo) : 0), orientacao);
  // ZPL II places a turned EAN-13 or UPC-A by the corner of the whole symbol,
  // its leading digit included: upside down or turned three quarters, that
  // digit stands before the bars, so the origin moves back by it for the bars
  // to stand where the other languages put them.
  using enum etq::TPexETQOrientacao;
  if (modelo_ == TPexETQModelo::etqZPLII && digitos &&
      (tipo == etq::TPexTipoCodBarra::barEAN13 || tipo == etq::TPexTipoCodBarra::barUPCA)) {
    const int digito = int(std::lround(8 * modulo * 254 / 203.0));  // 8 modules wide
    if (orientacao == or180) horizontal -= digito;
    if (orientacao == or270) vertical -= digito;
  }
  driver_.ImprimirBarras(orientacao, tipo, modulo, modulo, vertical, horizontal, Utf8(dados), alturaBarras,
                         digitos ? etq::TPexETQBarraExibeCodigo::becSIM : etq::TPexETQBarraExibeCodigo::becNAO);
}

// ZPL II places the turned field's box by its top-left corner; EPL2 the
// upright field's top-left corner, and PPLA its bottom-left one, wherever
// the turn takes them.
std::pair<int, int> DesenhoEtiqueta::Ancora(int topo, int esquerda, int largura, int altura,
                                            etq::TPexETQOrientacao orientacao) const {
  using enum etq::TPexETQOrientacao;
  if (modelo_ == TPexETQModelo::etqPpla) {
    int x = 0, y = altura;
    switch (orientacao) {
      case or90: y = 0; break;
      case or180: x = largura, y = 0; break;
      case or270: x = altura, y = largura; break;
      default: break;
    }
    return {std::max(0, alturaEstoque_ - topo - y), esquerda + x};
  }
  if (modelo_ == TPexETQModelo::etqPplb || modelo_ == TPexETQModelo::etqEpl2) {
    int x = 0, y = 0;
    switch (orientacao) {
      case or90: x = altura; break;
      case or180: x = largura, y = altura; break;
      case or270: y = largura; break;
      default: break;
    }
    return {topo + y, esquerda + x};
  }
  return {topo, esquerda};
}

void DesenhoEtiqueta::Linha(int topo, int esquerda, int largura, int altura) {
  driver_.ImprimirLinha(Vertical(topo, altura), esquerda, largura, altura);
}

void DesenhoEtiqueta::Caixa(int topo, int esquerda, int largura, int altura, int espessura) {
  driver_.ImprimirCaixa(Vertical(topo, altura), esquerda, largura, altura, espessura, espessura);
}

void DesenhoEtiqueta::Imagem(int topo, int esquerda, int altura, const std::string& nome) {
  driver_.ImprimirImagem(1, Vertical(topo, altura), esquerda, nome);
}

}  // namespace etiquetas
