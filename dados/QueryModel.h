#pragma once

#include "dados/Query.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

namespace etiquetas {

// One grid column over a query field.
struct GridColumn {
  GridColumn() = default;
  GridColumn(QString title, QString field, int width = -1, QString format = {}, QColor background = {})
      : title(std::move(title)),
        field(std::move(field)),
        width(width),
        format(std::move(format)),
        background(std::move(background)) {}

  QString title;
  QString field;      // empty: a column without data
  int width = -1;     // pixels; -1 keeps the view's default
  QString format;     // number picture for FormatFloat, e.g. "##,##0.00"; empty: as stored
  QColor background;  // invalid: the view's default
};

// Read-only table model for grids over a Query. It asks the query for rows a
// chunk at a time as the view scrolls, so a large result is never converted whole.
class QueryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kChunk = 256;

  QueryModel(Query& query, QList<GridColumn> columns, QObject* parent = nullptr);

  Query& query() const { return *query_; }
  const QList<GridColumn>& columns() const { return columns_; }
  QString FieldOf(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // Makes the first `rows` rows of the query rows of the model.
  void ExporAte(int rows);

 private:
  void Reset();

  QPointer<Query> query_;
  QList<GridColumn> columns_;
  int exposed_ = 0;
};

}  // namespace etiquetas
