#pragma once
// The user's label list copied into a new spreadsheet ("GERAR EXCEL").

#include <QStringList>

#include "labels/ExcelAutomacao.h"

namespace etiquetas {

class Query;

// Fills a new workbook of `excel` from the list query: the styled heading row,
// one row per entry from row 2 in the list's order, and the column widths;
// then releases the application, which saves the workbook and opens it.
// Returns the file written.
QStringList ExportarListaParaExcel(Query& qryLista, excel::Aplicacao& excel);

// Tells the user where the files of the export are, and which of them no
// program could open and what to do then.
void AvisarPlanilhasGravadas(const QStringList& arquivos, const excel::Aplicacao& excel);

}  // namespace etiquetas
