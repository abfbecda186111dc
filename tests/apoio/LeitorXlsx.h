#pragma once
// Reads back what a spreadsheet shows: the cells of its first sheet with their
// font and fill, and the column widths, straight from the .xlsx parts.

#include <QMap>
#include <QString>

namespace etiquetas::teste {

struct CelulaLida {
  QString valor;
  QString tipo;  // "s" (text), "inlineStr", "n", ...
  QString fonte;
  double tamanho = 0;
  bool negrito = false;
  bool italico = false;
  QString corFonte;       // ARGB as written, empty when default
  QString padraoFundo;    // "solid", or empty
  QString corFundo;       // ARGB as written
  QString formatoNumero;  // the number format code ("General", "0.00", ...)
};

struct PlanilhaLida {
  QString nomePlanilha;
  QMap<QString, CelulaLida> celulas;  // "A1" -> cell
  QMap<int, double> larguras;         // 1-based column -> width in character units
  // Default style, to compare data cells with.
  QString fontePadrao;
  double tamanhoPadrao = 0;
};

// Unzips the parts with `unzip -p`; throws std::runtime_error when it cannot.
PlanilhaLida LerXlsx(const QString& arquivo);

// Expects the label list's heading row (texts and style) and column widths.
void EsperarCabecalhoELarguras(const PlanilhaLida& planilha);

}  // namespace etiquetas::teste
