/*
 * Turns the values bound to a ComandoSql into what the server receives, and runs statements with
 * them. ExecutarComValores prepares the statement and hands over to ExecutarPreparada, which binds
 * each value in "?" order through ValorParaServidor. TextoComValores rebuilds a readable statement
 * for messages only. InteiroSql checks that a text is a whole number before it becomes a Numero
 * value.
 */
#include "dados/ComandoSql.h"

#include <QRegularExpression>

namespace etiquetas {

QVariant ValorParaServidor(const QVariant& valor) {
  if (valor.metaType() == QMetaType::fromType<QString>() && valor.toString().isNull()) return QStringLiteral("");
  if (valor.metaType() != QMetaType::fromType<NumeroSql>()) return valor;
  const QString texto = valor.value<NumeroSql>().texto;
  bool inteiro = false;
  // toLongLong fails on a decimal or on more digits than 64 bits hold: "42" goes as the integer
  // 42, while "12.50" stays the text "12.50".
  const qlonglong numero = texto.toLongLong(&inteiro);
  return inteiro ? QVariant(numero) : QVariant(texto);
}

QVariant Numero(const QString& texto) { return QVariant::fromValue(NumeroSql{texto}); }

QString TextoComValores(const QString& sql, const QVariantList& valores) {
  QString texto;
  qsizetype proximo = 0;
  for (const QChar c : sql) {
    // A "?" past the last value is copied as it stands, so three marks with two values leave the
    // third showing.
    if (c != u'?' || proximo >= valores.size()) {
      texto += c;
      continue;
    }
    const QVariant& valor = valores[proximo++];
    if (valor.isNull())
      texto += QStringLiteral("NULL");
    else if (valor.metaType() == QMetaType::fromType<NumeroSql>())
      texto += valor.value<NumeroSql>().texto;
    else
      texto += u'\'' + valor.toString() + u'\'';
  }
  return texto;
}

bool ExecutarComValores(QSqlQuery& consulta, const QString& sql, const QVariantList& valores) {
  // A statement without values goes as text, as it always has.
  if (valores.isEmpty()) return consulta.exec(sql);
  return consulta.prepare(sql) && ExecutarPreparada(consulta, valores);
}

bool ExecutarPreparada(QSqlQuery& consulta, const QVariantList& valores) {
  for (qsizetype i = 0; i < valores.size(); ++i) consulta.bindValue(int(i), ValorParaServidor(valores[i]));
  return consulta.exec();
}

QString InteiroSql(const QString& texto, const QString& oQue) {
  static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]+$"));
  if (!inteiro.match(texto).hasMatch())
    throw ValorInvalido(QStringLiteral("%1 inválido: \"%2\". Use apenas números.").arg(oQue, texto));
  return texto;
}

}  // namespace etiquetas
