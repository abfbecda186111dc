#pragma once

#include <QSqlDatabase>
#include <QString>

namespace etiquetas {

// The text value escaped by the connection's own driver, to be placed between
// single quotes in a statement. Text without quotes or backslashes comes back as it is.
QString Aspas(const QString& texto,
              const QSqlDatabase& db = QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false));

} // namespace etiquetas
