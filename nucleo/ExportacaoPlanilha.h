#pragma once
// The user's label list copied into a new spreadsheet ("GERAR EXCEL"): an
// .xlsx file written with libxlsxwriter and handed to the desktop's
// spreadsheet program, which stands in for the Excel the shop once drove.

#include <QDateTime>
#include <QString>

#include <functional>

namespace etiquetas {

class Query;

// The workbook's file name: whose list it is and when it was exported
// ("Etiquetas de ADMIN em 2026-12-13 16h45m07").
QString NomeDaPlanilha(const QString& usuario, const QDateTime& quando);

struct PlanilhaGravada {
  QString arquivo;
  bool aberta = false;  // a program of the desktop took it
};

class ExportacaoPlanilha {
 public:
  // Opens a written workbook for the user; the default hands it to the
  // desktop's default program and fails when there is none.
  using Abridor = std::function<void(const QString& arquivo)>;

  // `pasta` is where the workbooks are written (when empty, the user's
  // documents folder, or the temporary folder where there is none); `abrir`
  // replaces the default opener (tests, benchmarks).
  explicit ExportacaoPlanilha(QString pasta = {}, Abridor abrir = {});

  // Writes the list query's rows to a new file named after `usuario` and
  // `quando` (" (2)", " (3)", ... when the name is taken; characters no file
  // name may hold become "_"): the styled heading row, one row per entry from
  // row 2 in the list's order (prices as numbers shown with two decimals),
  // and the column widths. Then opens it. A failure leaves no file behind;
  // a file no program opens is kept, and says so.
  PlanilhaGravada Exportar(Query& qryLista, const QString& usuario,
                           const QDateTime& quando = QDateTime::currentDateTime()) const;

  // Opener used when none is given (the desktop's default program).
  static Abridor& AbridorPadrao();

 private:
  QString pasta_;
  Abridor abrir_;
};

// Tells the user where the file is, and, when no program could open it, what
// to do then.
void AvisarPlanilhaGravada(const PlanilhaGravada& planilha);

}  // namespace etiquetas
