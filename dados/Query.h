#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace etiquetas {

// A statement the server rejected, or a data-set operation that cannot be done;
// what() holds the server's own text (UTF-8).
struct ComandoSql;

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit DbError(const QString& message);
};

// The server's own text of an error, or the driver's when the server gave none.
QString DbErrorText(const QSqlError& error);

// Rows a statement gave on another connection (another thread's), handed to
// a query in order as it reads them.
class FonteLinhas {
 public:
  virtual ~FonteLinhas() = default;
  // Names and types of the columns.
  virtual QSqlRecord Registro() const = 0;
  // Number of rows; -1 while unknown.
  virtual int Tamanho() const = 0;
  // Number of rows, once they have all come.
  virtual int Contar() = 0;
  // The next row; false after the last.
  virtual bool Proxima(std::vector<QVariant>& valores) = 0;
};

// Types a query may require of its result columns, named as the data-access
// library of the shop's software names them.
enum class FieldType { Integer, LargeInt, Float, Date, String };

struct FieldDef {
  QString name;
  FieldType type;
  int size = 0;  // expected width of a String field
};

// A query on one named connection, in the manner of the data-access components
// the windows were designed around: SQL kept as lines, open/refresh/walk, lookup
// by field name, Locate and a local sort of the fetched rows.
//
// Rows are converted lazily: opening runs the statement and the driver holds the
// result, but a row becomes QVariants only when something reads that far. Grids
// over a large result therefore pay only for what they show.
class Query : public QObject {
  Q_OBJECT

 public:
  explicit Query(QString connectionName = QString::fromLatin1(QSqlDatabase::defaultConnection),
                 QObject* parent = nullptr);
  ~Query() override;

  QString ConnectionName() const { return connectionName_; }

  // SQL text and the values of its "?" placeholders, in order, bound anew at
  // every open, execute and refresh. Changing them closes the query; Clear and
  // SetSql drop the values too.
  void Clear();
  void Add(const QString& line);
  // The statement's lines and its values after those already given.
  void Add(const ComandoSql& comando);
  void SetSql(const QString& text);
  void Bind(const QVariant& valor);
  QString Sql() const;
  const QStringList& Lines() const { return lines_; }
  const QVariantList& Valores() const { return valores_; }
  ComandoSql Comando() const;

  // Fields the result must have, checked on every open and refresh.
  void SetFields(QList<FieldDef> fields);
  const QList<FieldDef>& Fields() const { return fields_; }

  // Decimal columns read as exact text instead of doubles.
  void SetExactDecimals(bool exact) { exactDecimals_ = exact; }

  void Open();
  // Opens on rows another connection fetched for this query's text.
  void Open(std::shared_ptr<FonteLinhas> linhas);
  void Close();
  // Runs the text; a statement that returns rows leaves the query open on them.
  void Execute();
  // Re-runs the same text and goes to the first row.
  void Refresh();
  bool Active() const { return active_; }
  int RowsAffected() const { return rowsAffected_; }

  int RecordCount();
  bool IsEmpty();
  void First();
  void Next();
  bool Eof() const { return eof_; }

  // Current row, 0-based; -1 when closed or empty.
  int CurrentRow() const { return current_; }
  void SetCurrentRow(int row);

  // A walk over the rows (the print job, an export) moves the current row
  // without telling what shows it (the grid, the labels of the row) at every
  // step: the last EnableControls tells them once the row it ended on.
  // Calls nest.
  void DisableControls();
  void EnableControls();

  QVariant FieldByName(const QString& name) const;
  // The field as text; null reads as empty, floats with the locale's decimal separator.
  QString AsString(const QString& name) const;
  bool HasField(const QString& name) const;
  QStringList FieldNames() const { return columnNames_; }
  int FieldIndex(const QString& name) const;  // -1 when missing

  // Moves to the first row (in the current order) whose field equals value.
  bool Locate(const QString& field, const QVariant& value);

  // Local sort of the fetched rows: "F", "F ASC", "F DESC", several joined by ";".
  // No statement is sent; an empty text restores the statement's order.
  QString IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const QString& ordem);

  // For models: rows converted so far, and converting more of them.
  int FetchedCount() const { return static_cast<int>(rows_.size()); }
  bool FetchedAll() const { return fetchedAll_; }
  void FetchUpTo(int count);
  QVariant Value(int row, int column) const;

 signals:
  void AfterOpen();
  void AfterRefresh();
  // The set of rows or their order changed (open, close, refresh, sort).
  void RowsReset();
  void CurrentRowChanged(int row);

 private:
  struct Row {
    std::vector<QVariant> values;
    int order;  // position in the statement's result
  };
  struct SortKey {
    int column;
    bool descending;
  };

  QSqlDatabase Database() const;
  std::unique_ptr<QSqlQuery> Run(bool forwardOnly);
  void Adopt(const QSqlRecord& record, int size);
  void CheckFields(const QSqlRecord& record) const;
  // Takes a fresh result as the rows shown, in the current order, on the first row.
  void Load(std::unique_ptr<QSqlQuery> result);
  void Load(std::shared_ptr<FonteLinhas> linhas);
  void Shown();
  void FetchAll();
  void ApplySort();
  std::vector<SortKey> ParseSort(const QString& ordem) const;
  int ColumnOrThrow(const QString& name) const;
  void MoveTo(int row, bool force = false);
  void Reset();
  // Lets the result go; a read the server prepared is kept for the next run.
  void Liberar();

  QString connectionName_;
  QStringList lines_;
  QVariantList valores_;
  QList<FieldDef> fields_;
  bool exactDecimals_ = false;

  std::unique_ptr<QSqlQuery> result_;
  std::shared_ptr<FonteLinhas> fonte_;  // instead of result_
  // A read with values, prepared on the server and run to its end: the same
  // text runs again with other values (a lookup per keystroke) in one round trip.
  std::unique_ptr<QSqlQuery> preparada_;
  bool active_ = false;
  int rowsAffected_ = -1;
  int size_ = -1;  // row count the driver knows before fetching; -1 when unknown
  QStringList columnNames_;
  QHash<QString, int> columnByName_;  // lower-case name → column
  std::vector<Row> rows_;
  bool fetchedAll_ = true;
  int current_ = -1;
  bool eof_ = true;
  int controlsDisabled_ = 0;
  bool movedWhileDisabled_ = false;
  QString indexFieldNames_;
};

}  // namespace etiquetas
