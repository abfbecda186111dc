/*
 * Builds a spreadsheet of the label list by driving an `excel::Aplicacao` the way Excel automation
 * is driven. The flow is: make the application visible, name the file after the user and the
 * current time, add a workbook, write and style the heading A1:D1, write one row per query entry,
 * set the column widths, and call `Liberar`, which writes and opens the files.
 * `AvisarPlanilhasGravadas` checks each file against `NaoAbertos` of the same application. It must
 * therefore run after that `Liberar` and before any later one, since `NaoAbertos` only holds the
 * last call's files.
 */
#include "nucleo/ExportacaoExcel.h"

#include "dados/Query.h"

#include <QDateTime>
#include <QDir>

#include "nucleo/MessageService.h"

namespace etiquetas {

// The quoted 'h' and 'm' are literal letters, so 16:45:07 becomes "16h45m07" with no colons in the
// name.
QString NomeDaPlanilha(const QString& usuario, const QDateTime& quando) {
  return QStringLiteral("Etiquetas de %1 em %2")
      .arg(usuario, quando.toString(QStringLiteral("yyyy-MM-dd HH'h'mm'm'ss")));
}

QStringList ExportarListaParaExcel(Query& qryLista, excel::Aplicacao& excel, const QString& usuario) {
  // Set before `Liberar` so that `Liberar` also opens the written file for the user.
  excel.Visible(true);
  excel.NomeArquivo(NomeDaPlanilha(usuario, QDateTime::currentDateTime()));
  // Must come before any `ActiveSheet` call, which fails when there is no workbook.
  excel.WorkBooks().add();

  excel.ActiveSheet().Range(QStringLiteral("A1")).Value(QStringLiteral("CÓDIGO"));
  excel.ActiveSheet().Range(QStringLiteral("B1")).Value(QStringLiteral("BARRAS"));
  excel.ActiveSheet().Range(QStringLiteral("C1")).Value(QStringLiteral("DESCRIÇÃO"));
  excel.ActiveSheet().Range(QStringLiteral("D1")).Value(QStringLiteral("PREÇO"));

  const QString a1 = QStringLiteral("A1"), d1 = QStringLiteral("D1");
  excel.Range(a1, d1).font().name(QStringLiteral("Verdana"));
  excel.Range(a1, d1).font().size(10);
  excel.Range(a1, d1).font().bold(true);
  excel.Range(a1, d1).font().italic(true);
  excel.Range(a1, d1).font().color(65535);  // yellow: Excel colours keep blue in the high byte
  // Colour 0 has blue, green and red all zero, so the heading cells get a black fill under the
  // yellow letters.
  excel.Range(a1, d1).Interior().Color(0);

  qryLista.Refresh();
  qryLista.First();
  // Counts the entries already written; row `linha + 1` skips the heading, so the first entry
  // lands in row 2.
  int linha = 1;
  while (!qryLista.Eof()) {
    excel.ActiveSheet().Cells(linha + 1, 1).Value(qryLista.AsString(QStringLiteral("referencia")));
    excel.ActiveSheet().Cells(linha + 1, 2).Value(qryLista.AsString(QStringLiteral("ean13")));
    excel.ActiveSheet().Cells(linha + 1, 3).Value(qryLista.AsString(QStringLiteral("descricao")));
    // A number, so the sheet can add and sort prices; shown with two decimals.
    excel.ActiveSheet().Cells(linha + 1, 4).Value(qryLista.FieldByName(QStringLiteral("prunit")).toDouble());
    excel.ActiveSheet().Cells(linha + 1, 4).NumberFormat(QStringLiteral("0.00"));
    ++linha;
    qryLista.Next();
  }

  // A width applies to the whole column the range touches, so one cell per column is enough.
  excel.Range(QStringLiteral("A1")).ColumnWidth(12);
  excel.Range(QStringLiteral("B1")).ColumnWidth(12);
  excel.Range(QStringLiteral("C1")).ColumnWidth(42);
  excel.Range(QStringLiteral("D1")).ColumnWidth(14);

  // An empty list still gives a workbook holding just the heading row.
  return excel.Liberar();
}

void AvisarPlanilhasGravadas(const QStringList& arquivos, const excel::Aplicacao& excel) {
  for (const QString& arquivo : arquivos) {
    const QString onde = QDir::toNativeSeparators(arquivo);
    // Compared as whole path strings, as `Liberar` returned them.
    if (!excel.NaoAbertos().contains(arquivo)) {
      MessageService::Mostrar(QStringLiteral("A planilha foi gravada em:\r") + onde, QStringLiteral("Informação"),
                              MsgIcon::Informacao);
    } else {
      MessageService::Mostrar(QStringLiteral("A planilha foi gravada em:\r") + onde +
                                  QStringLiteral("\r\rNenhum programa deste computador conseguiu abri-la. Abra o "
                                                 "arquivo com um programa de planilhas (Excel ou LibreOffice Calc), "
                                                 "ou peça ao responsável pelo sistema que instale um."),
                              QStringLiteral("Atenção"), MsgIcon::Aviso);
    }
  }
}

}  // namespace etiquetas
