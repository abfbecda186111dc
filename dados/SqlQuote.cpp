#include "dados/SqlQuote.h"

#include "dados/Query.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>

namespace etiquetas {

// Escapes text through the connection's driver, and for errors raises DbError, or its subclass
// ValorInvalido, before any statement is sent.
QString Aspas(const QString& texto, const QSqlDatabase& db) {
  // Empty text returns at once, so it needs no valid connection.
  if (texto.isEmpty()) return texto;
  const QSqlDriver* driver = db.driver();
  if (!db.isValid() || !driver) throw DbError(QStringLiteral("No database connection to quote a value"));
  QSqlField field(QStringLiteral("texto"), QMetaType(QMetaType::QString));
  field.setValue(texto);
  // The driver's literal is the escaped text between single quotes.
  const QString literal = driver->formatValue(field);
  // A driver whose literal is not wrapped in single quotes cannot be trusted to escape, so an
  // error is thrown instead of a guess.
  if (literal.size() < 2 || !literal.startsWith(QLatin1Char('\'')) || !literal.endsWith(QLatin1Char('\'')))
    throw DbError(QStringLiteral("The database driver cannot quote text values"));
  // Only the outer quotes are stripped; the escapes inside them stay.
  return literal.mid(1, literal.size() - 2);
}

QString InteiroSql(const QString& texto, const QString& oQue) {
  static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]+$"));
  // Example: "-12" passes, while "+5", " 5" and "1.0" throw.
  if (!inteiro.match(texto).hasMatch())
    throw ValorInvalido(QStringLiteral("%1 inválido: \"%2\". Use apenas números.").arg(oQue, texto));
  return texto;
}

}  // namespace etiquetas
