#include "nucleo/Ean13.h"

#include "dados/ComandosEan13.h"
#include "dados/Transacao.h"
#include "nucleo/TextHelpers.h"

#include <limits>
#include <optional>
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

qlonglong ParseLong(const QString& text) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok) throw NotAnInteger(text);
  return value;
}

// A 32-bit integer from decimal text, refusing anything else.
int ParseInt(const QString& text) {
  const qlonglong value = ParseLong(text);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) throw NotAnInteger(text);
  return static_cast<int>(value);
}

// The code after the largest one (digits, or empty for none), numbered as the
// shop's codes always were: the largest plus one, without its last character
// (the check digit), plus one is the next body.
QString ProximoCodigo(const QString& maior) {
  const QString ean = maior.isEmpty() ? QString() : QString::number(ParseLong(maior) + 1);
  int valor = ean.size() <= 1 ? ParseInt(SoNumeros(ean)) : ParseInt(ean.left(ean.size() - 1));
  if (valor == std::numeric_limits<int>::max()) throw NotAnInteger(QString::number(static_cast<qlonglong>(valor) + 1));
  valor += 1;
  const QString re = CalculaDigEAN13(QStringLiteral("%1").arg(valor, 12, 10, QLatin1Char('0')));
  return RemoveZeros(QStringLiteral("%1").arg(valor, 13, 10, QLatin1Char('0')) + re);
}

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

AtribuicaoEan AtribuirEan(Query& qryVerifique, Query& qryReparar, const QString& codprod, int tentativas) {
  // Built before anything is sent: a code that is not a number stops here.
  const ComandoSql leitura = SqlEanDoProduto(codprod);
  if (qryVerifique.ConnectionName() != qryReparar.ConnectionName())
    throw DbError(QStringLiteral("qryVerifique and qryReparar must share a connection"));

  const auto ler = [&qryVerifique](const ComandoSql& comando, const QString& campo) {
    qryVerifique.Close();
    qryVerifique.Clear();
    qryVerifique.Add(comando);
    qryVerifique.Open();
    return qryVerifique.IsEmpty() ? std::optional<QString>() : qryVerifique.AsString(campo);
  };
  const auto gravar = [&qryReparar](const ComandoSql& comando) {
    qryReparar.Close();
    qryReparar.Clear();
    qryReparar.Add(comando);
    qryReparar.Execute();
    return qryReparar.RowsAffected();
  };
  const QString ean13 = QStringLiteral("ean13");
  const QString maior = QStringLiteral("maior");
  qryVerifique.SetExactDecimals(true);

  AtribuicaoEan atribuicao{};
  try {
    atribuicao.interrompidas = EmUmaTransacao(qryVerifique.ConnectionName(), tentativas, [&](Transacao&) {
      // Another station, or an earlier Enter, may have given the product its code
      // since the caller read it, and a code is never replaced.
      const std::optional<QString> atual = ler(leitura, ean13);
      if (!atual) throw DbError(QStringLiteral("Produto %1 não encontrado.").arg(codprod));
      if (atual->size() >= 2) {
        atribuicao.codigo = *atual;
        return;
      }

      std::optional<QString> contador = ler(kContadorEanSql, maior);
      if (!contador) {
        gravar(SqlIniciarContadorEan(ler(kMaiorEanSql, maior).value_or(QString())));
        contador = ler(kContadorEanSql, maior);
        if (!contador) throw DbError(QStringLiteral("O contador de códigos de barras não pôde ser criado."));
      }
      QString codigo = ProximoCodigo(*contador);
      // A code given to a product by other means (by hand, by another program)
      // is passed over: the counter goes on from the largest code there is.
      if (ler(SqlEanEmUso(codigo), QStringLiteral("codprod"))) {
        const QString naTabela = ler(kMaiorEanSql, maior).value_or(QString());
        codigo = ProximoCodigo(naTabela.isEmpty() || ParseLong(naTabela) < ParseLong(codigo) ? codigo : naTabela);
        if (ler(SqlEanEmUso(codigo), QStringLiteral("codprod")))
          throw TransacaoInterrompida(TransacaoInterrompida::Motivo::Conflito, codigo);
      }
      // The product and the counter change together, or neither: the rows are
      // locked, so anything else means the transaction lost its footing.
      if (gravar(SqlGravarEan(codigo, codprod, *contador)) != 2)
        throw TransacaoInterrompida(TransacaoInterrompida::Motivo::Conflito, codprod);
      atribuicao.codigo = codigo;
    });
  } catch (const TransacaoInterrompida& interrupcao) {
    throw DbError(interrupcao.motivo() == TransacaoInterrompida::Motivo::Conflito
                      ? QStringLiteral("Outro usuário está gerando um código de barras. Tente novamente.")
                      : QStringLiteral("A conexão com o banco de dados caiu seguidas vezes enquanto o código de "
                                       "barras era gerado. Nada foi gravado pela metade; tente novamente."));
  }
  return atribuicao;
}

QString CriarEan(Query& qryVerifique, Query& qryReparar, const QString& codprod, int tentativas) {
  return AtribuirEan(qryVerifique, qryReparar, codprod, tentativas).codigo;
}

}  // namespace etiquetas
