/*
 * Implements Query, which keeps SQL lines and their bound values and runs them through Run. Run
 * chooses between reusing a prepared read, probing or reopening the connection, and failing the
 * transaction. Load checks the declared fields against the result and adopts its columns. Rows are
 * then converted on demand by FetchUpTo, either from the driver's QSqlQuery or from a FonteLinhas,
 * and each row keeps its statement position for the local sort. MoveTo tracks the current row and
 * signals it, unless DisableControls is holding back the signal until the matching EnableControls.
 */
#include "dados/Query.h"

#include "dados/ComandoSql.h"
#include "dados/ComandosBanco.h"
#include "dados/Reconexao.h"
#include "dados/Transacao.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMetaType>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <utility>

namespace etiquetas {

namespace {

// Names used in CheckFields' mismatch message; a value outside the enum yields an empty name.
QString TypeName(FieldType type) {
  switch (type) {
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::String: return QStringLiteral("String");
  }
  return {};
}

// Names of the column types as the declared fields would call them.
QString TypeName(QMetaType type) {
  switch (type.id()) {
    case QMetaType::Int: return QStringLiteral("Integer");
    case QMetaType::UInt: return QStringLiteral("LongWord");
    case QMetaType::LongLong: return QStringLiteral("LargeInt");
    case QMetaType::ULongLong: return QStringLiteral("LargeUInt");
    case QMetaType::Double: return QStringLiteral("Float");
    case QMetaType::QDate: return QStringLiteral("Date");
    case QMetaType::QTime: return QStringLiteral("Time");
    case QMetaType::QDateTime: return QStringLiteral("DateTime");
    case QMetaType::QString: return QStringLiteral("String");
    case QMetaType::QByteArray: return QStringLiteral("Blob");
    default: return QString::fromLatin1(type.name());
  }
}

// Types must match exactly: a declared Integer refuses a LongLong column, and a declared LargeInt
// refuses an Int one.
bool Matches(FieldType declared, QMetaType column) {
  switch (declared) {
    case FieldType::Integer: return column.id() == QMetaType::Int;
    case FieldType::LargeInt: return column.id() == QMetaType::LongLong;
    case FieldType::Float: return column.id() == QMetaType::Double;
    case FieldType::Date: return column.id() == QMetaType::QDate;
    case FieldType::String: return column.id() == QMetaType::QString;
  }
  return false;
}

// Short, UShort and Float count as numbers here even though no declared field type names them;
// Bool and Char do not.
bool IsNumber(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
  }
}

// Order of two values of one column; nulls come first.
int Compare(const QVariant& a, const QVariant& b) {
  // Null against null is 0, and null against 5 is -1, so nulls sort first in ascending order.
  const bool nullA = a.isNull(), nullB = b.isNull();
  if (nullA || nullB) return nullA == nullB ? 0 : (nullA ? -1 : 1);
  if (IsNumber(a) && IsNumber(b)) {
    // Any Double in the pair makes both compare as doubles, so Int 3 against Double 2.5 gives 1;
    // otherwise both compare as 64-bit integers.
    if (a.metaType().id() == QMetaType::Double || b.metaType().id() == QMetaType::Double) {
      const double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    const qlonglong x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  // Equal non-text types such as dates use Qt's ordering; an unordered result falls through to the
  // text comparison.
  if (a.metaType() == b.metaType() && a.metaType().id() != QMetaType::QString) {
    const auto order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less) return -1;
    if (order == QPartialOrdering::Greater) return 1;
    if (order == QPartialOrdering::Equivalent) return 0;
  }
  // Text, and mixed types such as a date against a string, compare by the locale's collation of
  // their string forms.
  const int c = QString::localeAwareCompare(a.toString(), b.toString());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Equality used by Locate, kept apart from Compare so that a number can match its text form.
bool SameValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (IsNumber(a) && IsNumber(b)) return Compare(a, b) == 0;
  // For example, Int 42 against " 42 " trims to "42", reads as 42.0 and matches, while "abc" fails
  // to read and never matches.
  if (IsNumber(a) != IsNumber(b)) {
    // A typed number against text: equal when the text reads as that number.
    bool ok = false;
    const QVariant& number = IsNumber(a) ? a : b;
    const double text = (IsNumber(a) ? b : a).toString().trimmed().toDouble(&ok);
    return ok && text == number.toDouble();
  }
  // Any other pair compares its text exactly and case-sensitively, unlike Compare's locale
  // collation.
  if (a.metaType() == b.metaType() && a.metaType().id() != QMetaType::QString) return a == b;
  return a.toString() == b.toString();
}

}  // namespace

// Prefers the server's text, then the driver's, then Qt's combined text, taking the first that is
// not empty.
QString DbErrorText(const QSqlError& error) {
  QString text = error.databaseText();
  if (text.isEmpty()) text = error.driverText();
  if (text.isEmpty()) text = error.text();
  return text;
}

DbError::DbError(const QString& message) : std::runtime_error(message.toStdString()) {}

Query::Query(QString connectionName, QObject* parent) : QObject(parent), connectionName_(std::move(connectionName)) {}

Query::~Query() = default;

// Passing false means the lookup never opens the connection; reopening is left to Run.
QSqlDatabase Query::Database() const { return QSqlDatabase::database(connectionName_, false); }

// Every editing method closes first, because an open result no longer matches the changed text or
// values.
void Query::Clear() {
  Close();
  lines_.clear();
  valores_.clear();
}

void Query::Add(const QString& line) {
  Close();
  lines_.append(line);
}

void Query::Add(const ComandoSql& comando) {
  Close();
  lines_.append(comando.linhas);
  valores_.append(comando.valores);
}

// Splits at newlines so Lines() holds one entry per line; Sql() joins them back with the same
// separator.
void Query::SetSql(const QString& text) {
  Close();
  lines_ = text.split(QLatin1Char('\n'));
  valores_.clear();
}

void Query::Bind(const QVariant& valor) {
  Close();
  valores_.append(valor);
}

QString Query::Sql() const { return lines_.join(QLatin1Char('\n')); }

ComandoSql Query::Comando() const { return {lines_, valores_}; }

void Query::SetFields(QList<FieldDef> fields) {
  Close();
  fields_ = std::move(fields);
}

// Runs the text with valores_ and returns the live result. A read of the same text and cursor mode
// reuses preparada_. A write probes the connection unless it has just been reopened. A lost
// connection is reopened once per call.
std::unique_ptr<QSqlQuery> Query::Run(bool forwardOnly) {
  QSqlDatabase db = Database();
  if (!db.isValid()) throw DbError(QStringLiteral("Connection '%1' does not exist").arg(connectionName_));
  const QString sql = Sql();
  if (EmTransacao(connectionName_)) {
    // Inside a transaction nothing is sent again: the transaction starts over.
    auto result = std::make_unique<QSqlQuery>(db);
    result->setForwardOnly(forwardOnly);
    result->setNumericalPrecisionPolicy(exactDecimals_ ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    if (db.isOpen() && ExecutarComValores(*result, sql, valores_)) return result;
    const QSqlError erro = result->lastError();
    // A closed or lost connection, or a conflict, ends the whole transaction with a reason; other
    // errors stay plain DbErrors.
    if (!db.isOpen() || ConexaoPerdida(erro))
      throw TransacaoInterrompida(TransacaoInterrompida::Motivo::ConexaoPerdida, DbErrorText(erro));
    if (ConflitoEntreTransacoes(erro))
      throw TransacaoInterrompida(TransacaoInterrompida::Motivo::Conflito, DbErrorText(erro));
    throw DbError(MensagemDoServidor(db, erro));
  }
  bool reaberta = false;
  if (!db.isOpen()) {
    // Only a connection marked lost by Perdida is reopened; one that is closed for any other
    // reason is an error.
    if (!Perdida(connectionName_)) throw DbError(QStringLiteral("Connection is not open"));
    Reabrir(db);
    reaberta = true;
  }
  const bool leitura = SoLeitura(sql);
  // preparada_ was prepared for one text and one forward-only setting; moving it out leaves
  // preparada_ empty even if the run fails.
  if (leitura && preparada_ && preparada_->lastQuery() == sql && preparada_->isForwardOnly() == forwardOnly) {
    auto result = std::move(preparada_);
    result->setNumericalPrecisionPolicy(exactDecimals_ ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    if (ExecutarPreparada(*result, valores_)) return result;
    // A statement of a connection since reopened, or one the server forgot:
    // prepared afresh below, and a lost connection handled there.
  }
  if (!leitura && !reaberta) {
    // A write sent on a connection the server dropped while it was idle would
    // leave unknown whether it ran: a probe finds such a connection first.
    QSqlQuery sonda(db);
    if (!sonda.exec(kSondaConexao)) {
      if (!ConexaoPerdida(sonda.lastError())) throw DbError(MensagemDoServidor(db, sonda.lastError()));
      Reabrir(db);
      reaberta = true;
    }
  }
  // Loops at most twice: a second lost connection finds reaberta set and throws, and any other
  // error throws at once.
  for (;;) {
    auto result = std::make_unique<QSqlQuery>(db);
    result->setForwardOnly(forwardOnly);
    result->setNumericalPrecisionPolicy(exactDecimals_ ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    if (ExecutarComValores(*result, sql, valores_)) return result;
    const QSqlError erro = result->lastError();
    if (!ConexaoPerdida(erro)) throw DbError(MensagemDoServidor(db, erro));
    // Opened once already for this statement: the server is still away.
    if (reaberta) throw DbError(MensagemServidorAusente(db));
    Reabrir(db);
    reaberta = true;
    // The connection has been reopened even when a write stops here; a write goes round again only
    // if NaoEnviado accepts the error.
    if (!leitura && !NaoEnviado(erro)) throw DbError(MensagemGravacaoIncerta(db));
  }
}

// Only declared fields are checked, so extra result columns pass; the first field that fails
// throws.
void Query::CheckFields(const QSqlRecord& record) const {
  for (const FieldDef& def : fields_) {
    const int column = record.indexOf(def.name);
    if (column < 0) throw DbError(QStringLiteral("Field '%1' not found").arg(def.name));
    const QMetaType type = record.field(column).metaType();
    if (!Matches(def.type, type))
      throw DbError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                        .arg(def.name, TypeName(def.type), TypeName(type)));
  }
}

// Names are stored lower-cased, so FieldIndex finds a column whatever case the caller uses.
void Query::Adopt(const QSqlRecord& record, int size) {
  columnNames_.clear();
  columnByName_.clear();
  for (int i = 0; i < record.count(); ++i) {
    columnNames_.append(record.fieldName(i));
    // The first of two equally named columns wins, as a lookup by name does.
    columnByName_.insert(record.fieldName(i).toLower(), columnByName_.value(record.fieldName(i).toLower(), i));
  }
  size_ = size;
  rows_.clear();
  fetchedAll_ = false;
  active_ = true;
  // A result the driver reports as empty is drained at once, which sets fetchedAll_ and releases
  // it through Liberar.
  if (size_ == 0) FetchAll();
}

// Fields are checked before anything changes, so a mismatch leaves the previous rows and result in
// place.
void Query::Load(std::unique_ptr<QSqlQuery> result) {
  const QSqlRecord record = result->record();
  CheckFields(record);
  // Without the driver's QuerySize feature the size stays -1, and RecordCount must then count the
  // rows itself.
  const bool knowsSize = result->driver() && result->driver()->hasFeature(QSqlDriver::QuerySize);
  const int size = knowsSize ? result->size() : -1;
  fonte_.reset();
  result_ = std::move(result);
  Adopt(record, size);
  Shown();
}

void Query::Load(std::shared_ptr<FonteLinhas> linhas) {
  const QSqlRecord record = linhas->Registro();
  CheckFields(record);
  result_.reset();
  fonte_ = std::move(linhas);
  Adopt(record, fonte_->Tamanho());
  Shown();
}

// The sort runs before RowsReset so views read the rows in order; row 0 is announced even if it
// was already current.
void Query::Shown() {
  ApplySort();
  emit RowsReset();
  MoveTo(0, true);
}

void Query::Open() {
  // An open query is left as it is; only Refresh runs the statement again.
  if (active_) return;
  auto result = Run(true);
  // A statement refused here has already run on the server.
  if (!result->isSelect()) throw DbError(QStringLiteral("Query does not return a result set"));
  Load(std::move(result));
  emit AfterOpen();
}

void Query::Open(std::shared_ptr<FonteLinhas> linhas) {
  Close();
  Load(std::move(linhas));
  emit AfterOpen();
}

void Query::Liberar() {
  // Only a read with bound values is kept; finish() drops the remaining rows but keeps the
  // prepared statement for Run to reuse.
  if (result_ && !result_->boundValues().isEmpty() && SoLeitura(result_->lastQuery())) {
    result_->finish();
    preparada_ = std::move(result_);
  }
  result_.reset();
}

void Query::Reset() {
  Liberar();
  fonte_.reset();
  rows_.clear();
  columnNames_.clear();
  columnByName_.clear();
  // fetchedAll_ is set true so that FetchUpTo does nothing while the query is closed.
  fetchedAll_ = true;
  size_ = -1;
  active_ = false;
}

void Query::Close() {
  if (!active_) return;
  Reset();
  emit RowsReset();
  MoveTo(-1, true);
}

void Query::Execute() {
  Close();
  auto result = Run(true);
  // The affected count is kept for every statement; a statement that returns no rows leaves the
  // query closed.
  rowsAffected_ = result->numRowsAffected();
  if (!result->isSelect()) return;
  Load(std::move(result));
  emit AfterOpen();
}

// Load swaps in the new result without Close, so views get a single RowsReset, the sort is applied
// again and row 0 becomes current.
void Query::Refresh() {
  if (!active_) throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  auto result = Run(true);
  Load(std::move(result));
  emit AfterRefresh();
}

// Converts rows until count of them are held, so FetchUpTo(row + 1) makes row `row` readable. Each
// row's order is its fetch index, which the sort uses to restore the statement's order.
void Query::FetchUpTo(int count) {
  if ((!result_ && !fonte_) || fetchedAll_) return;
  const int columns = static_cast<int>(columnNames_.size());
  while (static_cast<int>(rows_.size()) < count) {
    Row row{std::vector<QVariant>(static_cast<size_t>(columns)), static_cast<int>(rows_.size())};
    // A FonteLinhas fills the row's vector itself; a QSqlQuery row is copied column by column
    // below.
    const bool more = fonte_ ? fonte_->Proxima(row.values) : result_->next();
    if (!more) {
      fetchedAll_ = true;
      // The driver keeps the result only until every row has been read.
      Liberar();
      fonte_.reset();
      return;
    }
    if (result_)
      for (int c = 0; c < columns; ++c) row.values[static_cast<size_t>(c)] = result_->value(c);
    rows_.push_back(std::move(row));
  }
}

void Query::FetchAll() { FetchUpTo(std::numeric_limits<int>::max()); }

QVariant Query::Value(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= columnNames_.size()) return {};
  return rows_[static_cast<size_t>(row)].values[static_cast<size_t>(column)];
}

// Uses the size the driver knows before fetching, then the source's own count, and otherwise
// fetches every row.
int Query::RecordCount() {
  if (!active_) return 0;
  if (!fetchedAll_ && size_ >= 0) return size_;
  // Counted without converting them.
  if (!fetchedAll_ && fonte_) return fonte_->Contar();
  FetchAll();
  return static_cast<int>(rows_.size());
}

bool Query::IsEmpty() {
  if (!active_) return true;
  FetchUpTo(1);
  return rows_.empty();
}

// Clamps to the fetched rows: MoveTo(10) on a 4-row result lands on row 3, and a closed or empty
// query gives -1 with eof set. Without force, an unchanged row sends no signal; while controls are
// disabled the move is only noted.
void Query::MoveTo(int row, bool force) {
  const int before = current_;
  FetchUpTo(row + 1);
  if (!active_ || rows_.empty()) {
    current_ = -1;
    eof_ = true;
  } else {
    current_ = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    eof_ = false;
  }
  if (!force && current_ == before) return;
  if (controlsDisabled_ > 0)
    movedWhileDisabled_ = true;
  else
    emit CurrentRowChanged(current_);
}

void Query::DisableControls() { ++controlsDisabled_; }

void Query::EnableControls() {
  // Only the call that brings the count back to zero signals, and only after a move; an extra call
  // at zero is ignored.
  if (controlsDisabled_ == 0 || --controlsDisabled_ > 0 || !std::exchange(movedWhileDisabled_, false)) return;
  emit CurrentRowChanged(current_);
}

void Query::First() { MoveTo(0, true); }

// Fetches one row beyond the current one, so reaching the end is known without a separate count;
// setting eof sends no signal.
void Query::Next() {
  if (!active_ || eof_) return;
  FetchUpTo(current_ + 2);
  if (current_ + 1 < static_cast<int>(rows_.size()))
    MoveTo(current_ + 1);
  else
    eof_ = true;  // past the last row: the last row stays current
}

// A negative row is ignored, and a row past the end is clamped by MoveTo.
void Query::SetCurrentRow(int row) {
  if (row == current_ || row < 0) return;
  MoveTo(row);
}

int Query::FieldIndex(const QString& name) const { return columnByName_.value(name.toLower(), -1); }

bool Query::HasField(const QString& name) const { return FieldIndex(name) >= 0; }

int Query::ColumnOrThrow(const QString& name) const {
  const int column = FieldIndex(name);
  if (column < 0) throw DbError(QStringLiteral("Field '%1' not found").arg(name));
  return column;
}

// With no current row (-1), Value returns a null QVariant rather than throwing.
QVariant Query::FieldByName(const QString& name) const {
  const int column = ColumnOrThrow(name);
  return Value(current_, column);
}

QString Query::AsString(const QString& name) const {
  const QVariant value = FieldByName(name);
  if (value.isNull()) return {};
  // For example, 2.5 reads "2,5" in a locale with a decimal comma, and 1234.0 reads "1234".
  if (value.metaType().id() == QMetaType::Double) {
    // As the shop's software shows a float field's text: the locale's decimal separator,
    // no grouping, no exponent, and whole numbers without a decimal part.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
  }
  return value.toString();
}

// Searches in the current, possibly sorted, order and fetches one row at a time, so an early match
// stops the fetching; with no match the current row stays where it was.
bool Query::Locate(const QString& field, const QVariant& value) {
  if (!active_) return false;
  const int column = ColumnOrThrow(field);
  for (int row = 0;; ++row) {
    FetchUpTo(row + 1);
    if (row >= static_cast<int>(rows_.size())) return false;
    if (SameValue(rows_[static_cast<size_t>(row)].values[static_cast<size_t>(column)], value)) {
      MoveTo(row);
      return true;
    }
  }
}

// "descricao DESC;codprod" gives two keys, the second ascending; a later DESC among a key's
// options wins, and an unknown column or option throws.
std::vector<Query::SortKey> Query::ParseSort(const QString& ordem) const {
  std::vector<SortKey> keys;
  for (const QString& part : ordem.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    bool descending = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
      const QString option = words[i].toUpper();
      if (option == QLatin1String("DESC"))
        descending = true;
      else if (option != QLatin1String("ASC"))
        throw DbError(QStringLiteral("Invalid sort option '%1'").arg(words[i]));
    }
    keys.push_back({ColumnOrThrow(words.first()), descending});
  }
  return keys;
}

// With no keys, rows go back to statement order, sorted only if they are not already in it. With
// keys, every row is fetched first so that rows fetched later cannot fall out of order.
void Query::ApplySort() {
  if (!active_) return;
  const std::vector<SortKey> keys = ParseSort(indexFieldNames_);
  if (keys.empty()) {
    if (!std::is_sorted(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.order < b.order; }))
      std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
    return;
  }
  FetchAll();
  std::sort(rows_.begin(), rows_.end(), [&keys](const Row& a, const Row& b) {
    for (const SortKey& key : keys) {
      const auto column = static_cast<size_t>(key.column);
      const int c = Compare(a.values[column], b.values[column]);
      if (c != 0) return key.descending ? c > 0 : c < 0;
    }
    // Rows tied on every key keep statement order, which makes std::sort behave as a stable sort.
    return a.order < b.order;
  });
}

void Query::SetIndexFieldNames(const QString& ordem) {
  if (active_) ParseSort(ordem);  // an unknown field is refused before anything changes
  indexFieldNames_ = ordem;
  if (!active_) return;
  // The current record's statement position is noted before sorting; with no current row nothing
  // matches it afterwards, and row 0 is taken.
  const int order = current_ >= 0 ? rows_[static_cast<size_t>(current_)].order : -1;
  ApplySort();
  emit RowsReset();
  // The current row stays the same record.
  int row = 0;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].order == order) row = static_cast<int>(i);
  MoveTo(row, true);
}

}  // namespace etiquetas
