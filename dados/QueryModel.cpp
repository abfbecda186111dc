/*
 * Shows a Query's rows to Qt views as a flat, read-only table with one column per GridColumn. Rows
 * become visible in steps. Reset exposes the first chunk, and runs again each time the query emits
 * RowsReset. The view's canFetchMore/fetchMore calls, or a direct ExporAte, then ask the query for
 * more rows and announce them with insert notifications. exposed_ counts the rows the view has
 * been told about, and every row access is checked against it.
 */
#include "dados/QueryModel.h"

#include "dados/FormatFloat.h"

#include <QDate>

namespace etiquetas {

QueryModel::QueryModel(Query& query, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(&query), columns_(std::move(columns)) {
  // The connection comes before the first Reset, so each later RowsReset clears the view and
  // exposes a fresh first chunk.
  connect(&query, &Query::RowsReset, this, &QueryModel::Reset);
  Reset();
}

QString QueryModel::FieldOf(int column) const {
  return column >= 0 && column < columns_.size() ? columns_[column].field : QString();
}

void QueryModel::Reset() {
  beginResetModel();
  exposed_ = 0;
  if (query_ && query_->Active()) {
    query_->FetchUpTo(kChunk);
    // exposed_ takes the whole fetched count, so it can be larger than kChunk when the query
    // already holds more rows.
    exposed_ = query_->FetchedCount();
  }
  endResetModel();
}

void QueryModel::ExporAte(int rows) {
  if (!query_ || !query_->Active()) return;
  query_->FetchUpTo(rows);
  // Example: with 256 rows exposed, fetchMore asks for 512; a query with 300 rows gives available
  // 300, so rows 256 to 299 are inserted.
  const int available = std::min(rows, query_->FetchedCount());
  // Asking for fewer rows than are shown never removes rows; it only returns.
  if (available <= exposed_) return;
  beginInsertRows({}, exposed_, available - 1);
  exposed_ = available;
  endInsertRows();
}

int QueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : exposed_; }

int QueryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const {
  if (parent.isValid() || !query_ || !query_->Active()) return false;
  // More can come either from rows already fetched but not yet exposed, or from a query that has
  // not fetched everything.
  return exposed_ < query_->FetchedCount() || !query_->FetchedAll();
}

void QueryModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) ExporAte(exposed_ + kChunk);
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !query_ || index.row() >= exposed_ || index.column() >= columns_.size()) return {};
  const GridColumn& column = columns_[index.column()];
  if (role == Qt::BackgroundRole) return column.background.isValid() ? QVariant(column.background) : QVariant();
  if (role != Qt::DisplayRole || column.field.isEmpty()) return {};
  const QVariant value = query_->Value(index.row(), query_->FieldIndex(column.field));
  // SQL NULL shows as an empty cell rather than an invalid value.
  if (value.isNull()) return QString();
  if (!column.format.isEmpty()) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Only a value that converts to a number takes the picture; any other value falls through to
    // the plain display below.
    if (ok) return FormatFloat(column.format, number);
  }
  if (value.metaType().id() == QMetaType::QDate) return QLocale().toString(value.toDate(), QLocale::ShortFormat);
  // Up to 15 significant digits, in the current locale.
  if (value.metaType().id() == QMetaType::Double) return QLocale().toString(value.toDouble(), 'g', 15);
  return value.toString();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole) return columns_[section].title;
  return {};
}

}  // namespace etiquetas
