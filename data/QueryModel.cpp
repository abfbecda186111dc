/*
 * Shows a Query's rows in a read-only Qt table, exposing them in chunks as the view scrolls and
 * keeping the view's current row in step with the query's. RowsReset from the query resets the
 * model. canFetchMore and fetchMore let the view ask for kChunk more rows, which Expose fetches
 * from the query and announces as inserted. Once AttachView binds a view, selection changes move
 * the query, and the query's CurrentRowChanged moves the selection through FollowQuery; syncing_
 * stops the echo between the two.
 */
#include "data/QueryModel.h"

#include "data/FormatFloat.h"

#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

namespace etiquetas {

QueryModel::QueryModel(Query& query, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , query_(&query)
    , columns_(std::move(columns))
{
    connect(&query, &Query::RowsReset, this, &QueryModel::Reset);
    connect(&query, &Query::CurrentRowChanged, this, &QueryModel::FollowQuery);
    Reset();
}

QString QueryModel::FieldOf(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column].field : QString();
}

// Only the first chunk is fetched. exposed_ is smaller when the query holds fewer rows, and 0 when
// it is inactive.
void QueryModel::Reset()
{
    beginResetModel();
    exposed_ = 0;
    if (query_ && query_->Active()) {
        query_->FetchUpTo(kChunk);
        exposed_ = query_->FetchedCount();
    }
    endResetModel();
}

// Example: with 100 shown, asking for 200 when the query can reach only 150 inserts rows 100 to
// 149. Asking for no more than is shown changes nothing, so rows are never removed here.
void QueryModel::Expose(int rows)
{
    if (!query_ || !query_->Active())
        return;
    query_->FetchUpTo(rows);
    const int available = std::min(rows, query_->FetchedCount());
    if (available <= exposed_)
        return;
    beginInsertRows({}, exposed_, available - 1);
    exposed_ = available;
    endInsertRows();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : exposed_;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !query_ || !query_->Active())
        return false;
    // More is possible while fetched rows are still hidden or the query has not read its last row.
    return exposed_ < query_->FetchedCount() || !query_->FetchedAll();
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        Expose(exposed_ + kChunk);
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !query_ || index.row() >= exposed_ || index.column() >= columns_.size())
        return {};
    const GridColumn& column = columns_[index.column()];
    if (role == Qt::BackgroundRole)
        return column.background.isValid() ? QVariant(column.background) : QVariant();
    // Only display text is given, and a column with no field shows nothing.
    if (role != Qt::DisplayRole || column.field.isEmpty())
        return {};
    const QVariant value = query_->Value(index.row(), query_->FieldIndex(column.field));
    if (value.isNull())
        return QString();
    // The column's format applies to any value that converts to a number. Failing that, dates use
    // the locale's short form and doubles show up to 15 significant digits.
    if (!column.format.isEmpty()) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return FormatFloat(column.format, number);
    }
    if (value.metaType().id() == QMetaType::QDate)
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    if (value.metaType().id() == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    return {};
}

void QueryModel::AttachView(QTableView& view)
{
    view_ = &view;
    view.setModel(this);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    ApplyWidths();
    // A reset may bring the view's default widths back.
    connect(this, &QAbstractItemModel::modelReset, this, &QueryModel::ApplyWidths, Qt::UniqueConnection);
    // The selection model is replaced with the model; follow the one the view has now.
    connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // syncing_ is set while FollowQuery moves the selection, so a row chosen by the
                // query is not sent back to it.
                if (!syncing_ && query_ && current.isValid())
                    query_->SetCurrentRow(current.row());
            });
    FollowQuery(query_ ? query_->CurrentRow() : -1);
}

void QueryModel::ApplyWidths()
{
    if (!view_)
        return;
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].width >= 0)
            view_->setColumnWidth(c, columns_[c].width);
}

void QueryModel::FollowQuery(int row)
{
    if (!view_ || !view_->selectionModel())
        return;
    // A row past the exposed ones exposes at least a chunk more: row 500 with 100 shown asks for
    // max(501, 100 + kChunk).
    if (row >= exposed_)
        Expose(std::max(row + 1, exposed_ + kChunk));
    syncing_ = true;
    // A loop walking the query (export, print job) would otherwise scroll the
    // view at every row, which costs more than the walk: the view scrolls once,
    // to the row the query is on when the program next yields.
    const bool autoScroll = view_->hasAutoScroll();
    view_->setAutoScroll(false);
    // A row still beyond the rows exposed, or -1, clears the current index instead.
    if (row >= 0 && row < exposed_) {
        // Keeps the column the view is on, so moving the row does not jump back to the first
        // column.
        const QModelIndex index = this->index(row, std::max(0, view_->currentIndex().column()));
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        view_->selectionModel()->clearCurrentIndex();
    }
    view_->setAutoScroll(autoScroll);
    syncing_ = false;
    if (autoScroll)
        ScrollToCurrentLater();
}

void QueryModel::ScrollToCurrentLater()
{
    // Several row changes before the event loop runs share one scroll.
    if (scrollPending_)
        return;
    scrollPending_ = true;
    // With this as context, the zero-delay timer runs once control returns to the event loop, and
    // not at all if the model is gone.
    QTimer::singleShot(0, this, [this] {
        scrollPending_ = false;
        if (view_ && view_->currentIndex().isValid())
            view_->scrollTo(view_->currentIndex());
    });
}

} // namespace etiquetas
