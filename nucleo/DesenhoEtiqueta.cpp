#include "nucleo/DesenhoEtiqueta.h"

#include <cmath>

#include "nucleo/TrabalhoImpressao.h"

namespace etiquetas {

using etq::TPexETQModelo;

namespace {

// A cell of `pontos` dots at 203 dpi, in tenths of a millimetre, rounded up.
constexpr int Decimos(int pontos) { return (pontos * 2540 + 2029) / 2030; }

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
    : driver_(driver),
      modelo_(modelo),
      alturaEstoque_(int(std::lround(estoque.altura * 10))),
      passo_(int(std::lround(estoque.largura * 10 / std::max(1, estoque.colunas)))) {}

// Fonts at 203 dpi. The barcode label's description needs 20 characters in
// 31 mm (an advance of at most 12 dots); the price table's 36 in 80 mm. Every
// text is at least 2 mm (16 dots) high.
FonteDaLinguagem DesenhoEtiqueta::Fonte(PapelTexto papel) const {
  switch (modelo_) {
    case TPexETQModelo::etqPpla:
      // Fonts 2 (10 x 18 dots, advance 12) and 3 (14 x 27, advance 16).
      if (papel == PapelTexto::DescricaoTabela) return {3, 1, 1, Decimos(27)};
      return {2, 1, 1, Decimos(18)};
    case TPexETQModelo::etqPplb:
    case TPexETQModelo::etqEpl2:
      // Fonts 2 (10 x 16, advance 12), 3 (12 x 20, advance 14) and 4 (14 x 24, advance 16).
      if (papel == PapelTexto::Descricao) return {2, 1, 1, Decimos(16)};
      if (papel == PapelTexto::DescricaoTabela) return {4, 1, 1, Decimos(24)};
      return {3, 1, 1, Decimos(20)};
    default:
      // The scalable font 0, bold and condensed: height and width in dots.
      if (papel == PapelTexto::Descricao) return {0, 16, 20, Decimos(20)};
      if (papel == PapelTexto::DescricaoTabela) return {0, 24, 28, Decimos(28)};
      return {0, 18, 20, Decimos(20)};
  }
}

// PPLA places a field by its bottom edge, counted from the label's bottom.
int DesenhoEtiqueta::Vertical(int topo, int altura) const {
  return modelo_ == TPexETQModelo::etqPpla ? std::max(0, alturaEstoque_ - topo - altura) : topo;
}

void DesenhoEtiqueta::Texto(int coluna, int topo, int esquerda, PapelTexto papel, const QString& texto) {
  Texto(topo, coluna * passo_ + esquerda, Fonte(papel), etq::TPexETQOrientacao::orNormal, texto);
}

void DesenhoEtiqueta::Barras(int coluna, int topo, int esquerda, int alturaBarras, const QString& dados) {
  // Modules of 2 dots (0.25 mm), the narrowest an EAN-13 may have.
  Barras(topo, coluna * passo_ + esquerda, etq::TPexTipoCodBarra::barEAN13, 2, alturaBarras, true,
         etq::TPexETQOrientacao::orNormal, dados);
}

void DesenhoEtiqueta::Texto(int topo, int esquerda, const FonteDaLinguagem& f, etq::TPexETQOrientacao orientacao,
                            const QString& texto) {
  if (texto.trimmed().isEmpty()) return;
  driver_.ImprimirTexto(orientacao, f.fonte, f.multH, f.multV, Vertical(topo, f.altura), esquerda, Utf8(texto), 0,
                        false);
}

void DesenhoEtiqueta::Barras(int topo, int esquerda, etq::TPexTipoCodBarra tipo, int modulo, int alturaBarras,
                             bool digitos, etq::TPexETQOrientacao orientacao, const QString& dados) {
  if (dados.isEmpty()) return;
  driver_.ImprimirBarras(orientacao, tipo, modulo, modulo,
                         Vertical(topo, digitos ? AlturaComDigitos(alturaBarras) : alturaBarras), esquerda, Utf8(dados),
                         alturaBarras,
                         digitos ? etq::TPexETQBarraExibeCodigo::becSIM : etq::TPexETQBarraExibeCodigo::becNAO);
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
