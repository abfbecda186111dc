#pragma once

#include <QString>
#include <QVariant>

namespace etiquetas {

class Query;

// Walks of a query (the print job, the spreadsheet export) leave it on another
// row. While this lives the walk may go where it likes, and the grid over the
// query does not follow each step; at its end the query is back on the row
// that was current, found by a key field so a refreshed result finds it too
// (its old position otherwise), and the grid is told once.
class LinhaPreservada {
 public:
  LinhaPreservada(Query& query, const QString& campoChave);
  ~LinhaPreservada();
  LinhaPreservada(const LinhaPreservada&) = delete;
  LinhaPreservada& operator=(const LinhaPreservada&) = delete;

 private:
  Query& query_;
  QString campo_;
  QVariant chave_;
  int linha_;
};

}  // namespace etiquetas
