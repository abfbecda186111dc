#pragma once
// The user's label list copied into a new spreadsheet ("GERAR EXCEL").

#include <QDateTime>
#include <QStringList>

#include "nucleo/ExcelAutomacao.h"

namespace etiquetas {

class Query;

// The workbook's file name: whose list it is and when it was exported
// ("Etiquetas de ADMIN em 2026-12-13 16h45m07").
QString NomeDaPlanilha(const QString& usuario, const QDateTime& quando);

// Fills a new workbook of `excel` from the list query: the styled heading row,
// one row per entry from row 2 in the list's order (prices as numbers shown
// with two decimals), and the column widths; then releases the application,
// which saves the workbook under `usuario`'s name and the time, and opens it.
// Returns the file written.
QStringList ExportarListaParaExcel(Query& qryLista, excel::Aplicacao& excel, const QString& usuario);

// Tells the user where the files of the export are, and which of them no
// program could open and what to do then.
void AvisarPlanilhasGravadas(const QStringList& arquivos, const excel::Aplicacao& excel);

}  // namespace etiquetas
