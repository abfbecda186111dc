#include "printing/Ean13.h"

#include "data/ComandosEan13.h"
#include "labels/TextHelpers.h"

#include <limits>
#include <stdexcept>

namespace etiquetas {

namespace {

std::runtime_error NotAnInteger(const QString& text) {
  return std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
}

int DigitValue(QChar c) {
  if (c < QLatin1Char('0') || c > QLatin1Char('9')) throw NotAnInteger(QString(c));
  return c.unicode() - u'0';
}

// A 32-bit integer from decimal text, refusing anything else.
int ParseInt(const QString& text) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw NotAnInteger(text);
  return static_cast<int>(value);
}

class NamedLock {
 public:
  NamedLock(const QString& connectionName, int waitSeconds) : query_(connectionName) {
    query_.Add(SqlTravaEan(waitSeconds));
    query_.Open();
    if (query_.AsString(QStringLiteral("obtido")) != QLatin1String("1"))
      throw DbError(QStringLiteral("Outro usuário está gerando um código de barras. Tente novamente."));
  }

  ~NamedLock() {
    // Released on every path; a connection lost meanwhile has released it already.
    try {
      query_.Clear();
      query_.Add(SqlLiberaTravaEan());
      query_.Execute();
      query_.Close();
    } catch (const DbError&) {
    }
  }

  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

 private:
  Query query_;
};

}  // namespace

bool Par(int n) { return n % 2 == 0; }

QString CalculaDigEAN13(const QString& cod) {
  if (cod.size() != 12) throw NotAnInteger(cod);
  int somaPar = 0;
  int somaImpar = 0;
  for (int i = 1; i <= 12; ++i) {
    const int digito = DigitValue(cod[i - 1]);
    if (Par(i))
      somaPar += digito;
    else
      somaImpar += digito;
  }
  somaPar *= 3;
  const int soma = somaPar + somaImpar;
  int contador = 0;
  while (contador < soma) contador += 10;
  return QString::number(contador - soma);
}

QString CriarEan(Query& qryVerifique, Query& qryReparar, const QString& codprod, int esperaSegundos) {
  // Built before the lock: a code that is not a number stops here.
  const QString leitura = SqlEanDoProduto(codprod);
  if (qryVerifique.ConnectionName() != qryReparar.ConnectionName())
    throw DbError(QStringLiteral("qryVerifique and qryReparar must share a connection"));

  NamedLock lock(qryVerifique.ConnectionName(), esperaSegundos);

  // Read again under the lock: another station, or an earlier Enter, may have given
  // the product its code since the caller read it, and a code is never replaced.
  qryVerifique.Close();
  qryVerifique.Clear();
  qryVerifique.Add(leitura);
  qryVerifique.Open();
  if (qryVerifique.IsEmpty()) throw DbError(QStringLiteral("Produto %1 não encontrado.").arg(codprod));
  const QString atual = qryVerifique.AsString(QStringLiteral("ean13"));
  if (atual.size() >= 2) return atual;

  qryVerifique.Close();
  qryVerifique.Clear();
  qryVerifique.SetExactDecimals(true);
  qryVerifique.Add(kProximoEanSql);
  qryVerifique.Open();
  const QString ean = qryVerifique.AsString(QStringLiteral("ean"));

  // Dropping the last character drops the check digit of the largest code plus one.
  int valor = ean.size() <= 1 ? ParseInt(SoNumeros(ean)) : ParseInt(ean.left(ean.size() - 1));
  if (valor == std::numeric_limits<int>::max()) throw NotAnInteger(QString::number(static_cast<qlonglong>(valor) + 1));
  valor += 1;

  const QString re = CalculaDigEAN13(QStringLiteral("%1").arg(valor, 12, 10, QLatin1Char('0')));
  const QString codigo = RemoveZeros(QStringLiteral("%1").arg(valor, 13, 10, QLatin1Char('0')) + re);

  qryReparar.Close();
  qryReparar.Clear();
  qryReparar.Add(SqlGravarEan(codigo, codprod));
  qryReparar.Execute();
  return codigo;
}

}  // namespace etiquetas
