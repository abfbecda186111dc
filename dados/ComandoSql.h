#pragma once
// A statement and the values bound to its "?" placeholders. Values never
// become part of the text: the server takes them as data, so a quote, a
// backslash or a "%" in a name is only that.

#include "dados/Query.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace etiquetas {

// A number as the text of a statement would write it bare: digits, an
// optional minus, and for decimals a point.
struct NumeroSql {
  QString texto;
  bool operator==(const NumeroSql&) const = default;
};

// A number's bound value (NumeroSql); the text must be a number.
QVariant Numero(const QString& texto);

struct ComandoSql {
  QStringList linhas;
  QVariantList valores;  // one for each "?", in order: QString texts, Numero numbers, null

  // The lines joined by line breaks, as sent.
  QString Texto() const { return linhas.join(QLatin1Char('\n')); }
  bool operator==(const ComandoSql&) const = default;
};

// The value as the server is given it: a whole number as an integer when it
// fits, any other number as its text, which the server reads as the number,
// and a null text as the empty text, as it was always written between quotes.
QVariant ValorParaServidor(const QVariant& valor);

// The statement with each value in its place (numbers bare, texts between
// single quotes), to show a user what was refused; never sent.
QString TextoComValores(const QString& sql, const QVariantList& valores);

// Prepares the statement on the query and runs it with its values bound;
// false with the query's lastError() when the server refuses.
bool ExecutarComValores(QSqlQuery& consulta, const QString& sql, const QVariantList& valores);

// Runs a statement prepared before with these values bound: the server
// prepares nothing again.
bool ExecutarPreparada(QSqlQuery& consulta, const QVariantList& valores);

// A value that cannot go into a statement. Its message tells the user what
// to type; nothing has been sent when it is thrown.
class ValorInvalido : public DbError {
 public:
  using DbError::DbError;
};

// A whole number (an optional minus and digits only), unchanged. `oQue` names
// the value in the message of the ValorInvalido thrown otherwise.
QString InteiroSql(const QString& texto, const QString& oQue);

}  // namespace etiquetas
