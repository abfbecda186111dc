#pragma once

#include "dados/Query.h"

#include <QSqlDatabase>
#include <QString>

namespace etiquetas {

// The text value escaped by the connection's own driver, to be placed between
// single quotes in a statement. Text without quotes or backslashes comes back as it is.
QString Aspas(const QString& texto,
              const QSqlDatabase& db = QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection),
                                                              false));

// A value that cannot go bare into a statement. Its message tells the user
// what to type; nothing has been sent when it is thrown.
class ValorInvalido : public DbError {
 public:
  using DbError::DbError;
};

// A whole number ready to be written bare (an optional minus and digits only).
// `oQue` names the value in the message of the ValorInvalido thrown otherwise.
QString InteiroSql(const QString& texto, const QString& oQue);

}  // namespace etiquetas
