/*
 * Turns typed text and database values into what the label list and its SQL need. That covers
 * dot-decimal prices, whole label counts capped at kMaxEtiquetasPorItem, product codes taken from
 * scanned 13-digit codes, and formatted prices with or without a mark-up. Bad input throws
 * ValorInvalido with a message for the clerk, or yields an empty optional.
 */
#include "nucleo/ListaEtiquetas.h"

#include "dados/FormatFloat.h"
#include "nucleo/TextHelpers.h"

#include <QRegularExpression>

#include <cmath>

namespace etiquetas {

namespace {

bool SoDigitos(const QString& texto) {
  static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
  return digitos.match(texto).hasMatch();
}

}  // namespace

QString PrecoSql(const QString& textoPreco) {
  static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  const QString preco = TrocaVirgula(textoPreco);
  // The check runs on TrocaVirgula's result, while the message quotes the text as typed.
  if (!decimal.match(preco).hasMatch())
    throw ValorInvalido(QStringLiteral("Preço inválido: \"%1\". Confirme o código do produto "
                                       "para buscar o preço novamente.")
                            .arg(textoPreco)
                            .toStdString());
  return preco;
}

std::optional<QString> QuantidadeSql(const QString& texto, const QLocale& local) {
  const QString t = texto.trimmed();
  // Plain digits pass through unchanged, leading zeros included, without any locale parsing.
  if (SoDigitos(t)) return t;
  bool ok = false;
  double valor = local.toDouble(t, &ok);
  // "2.5" typed on a comma locale still means two and a half.
  if (!ok) valor = QLocale::c().toDouble(t, &ok);
  // Unreadable, infinite or negative values give nothing, and a valid fraction such as 2,3 becomes
  // "3" below.
  if (!ok || !std::isfinite(valor) || valor < 0) return std::nullopt;
  // Labels are whole: a fraction asks for one more.
  return QString::number(std::ceil(valor), 'f', 0);
}

QString LimiteDeEtiquetasPorItem() {
  return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kMaxEtiquetasPorItem);
}

namespace {

QString DentroDoLimite(const QString& numero, const QString& digitado) {
  // Leading zeros say nothing of the size; the digits may be too many for any integer.
  QString significativo = numero;
  while (significativo.size() > 1 && significativo.front() == u'0') significativo.remove(0, 1);
  // Nine digits still fit toInt. For example, "00012" is checked as 12 but returned as typed, with
  // its zeros.
  if (significativo.size() > 9 || significativo.toInt() > kMaxEtiquetasPorItem)
    throw ValorInvalido(QStringLiteral("Quantidade grande demais: \"%1\". O limite é de %2 etiquetas "
                                       "por item; nada foi gravado.")
                            .arg(digitado, LimiteDeEtiquetasPorItem())
                            .toStdString());
  return numero;
}

}  // namespace

QString QuantidadeEtiquetasSql(const QString& texto, const QLocale& local) {
  if (auto numero = QuantidadeSql(texto, local)) return DentroDoLimite(*numero, texto);
  // Text that QuantidadeSql rejects is cut down to its digits by SoNumeros and checked against the
  // limit anyway, whereas the panel's version throws.
  return DentroDoLimite(SoNumeros(texto), texto);
}

QString QuantidadePainelSql(const QString& texto, const QLocale& local) {
  if (auto numero = QuantidadeSql(texto, local)) return DentroDoLimite(*numero, texto);
  throw ValorInvalido(QStringLiteral("Quantidade inválida: \"%1\". Digite um número.").arg(texto).toStdString());
}

bool CodigoDeProduto(const QString& codigo) { return codigo.size() >= 2; }

std::optional<QString> CodigoInternoEscaneado(const QString& codigo) {
  // Only 13 digits beginning with 0 qualify, and the stripped code must still pass
  // CodigoDeProduto's two-character minimum.
  if (codigo.size() != 13 || codigo.front() != u'0' || !SoDigitos(codigo)) return std::nullopt;
  const QString armazenado = RemoveZeros(codigo);
  if (!CodigoDeProduto(armazenado)) return std::nullopt;
  return armazenado;
}

namespace {

std::optional<double> Numero(const QVariant& valor) {
  bool ok = false;
  const double numero = valor.toDouble(&ok);
  if (!ok || !std::isfinite(numero)) return std::nullopt;
  return numero;
}

}  // namespace

std::optional<QString> PrecoDoProduto(const QVariant& punit, const QLocale& local) {
  // A null price reads as 0, as the data-access layer hands it over.
  if (punit.isNull()) return FormatFloat(QStringLiteral("0.00"), 0, local);
  const auto preco = Numero(punit);
  if (!preco) return std::nullopt;
  return FormatFloat(QStringLiteral("0.00"), *preco, local);
}

std::optional<QString> PrecoComMarkup(const QVariant& punit, const QVariant& markup, const QLocale& local) {
  const auto percentual = Numero(markup);
  // A missing, zero or negative mark-up yields nothing rather than the plain price. For example,
  // 10 at 15 percent is 11.5 before formatting.
  if (!percentual || *percentual <= 0) return std::nullopt;
  const auto preco = punit.isNull() ? std::optional<double>(0) : Numero(punit);
  if (!preco) return std::nullopt;
  const double comMarkup = *preco * (1 + *percentual / 100);
  if (!std::isfinite(comMarkup)) return std::nullopt;
  // Cents stay: a whole number would not be the price (0,40 would read 00).
  return FormatFloat(QStringLiteral("0.00"), comMarkup, local);
}

QString TextoRegistros(int quantidade) {
  // Pads to at least two digits: 5 gives "REGISTROS 05", and 120 stays "REGISTROS 120".
  return QStringLiteral("REGISTROS ") + QString::number(quantidade).rightJustified(2, u'0');
}

QString ProximaOrdenacao(const QString& ordemAtual, const QString& campo) {
  const QString ascendente = campo + QStringLiteral(" ASC");
  // The same field ascending turns descending; any other order, that field descending included,
  // starts ascending.
  return ordemAtual == ascendente ? campo + QStringLiteral(" DESC") : ascendente;
}

QImage FotoDoProduto(const QString& fotos, const QString& referencia) {
  QImage foto;
  // The picture named by the reference comes first, then logo.jpg, then a null image. The folder
  // is joined as is, so it must end with its separator.
  if (foto.load(fotos + referencia + QStringLiteral(".jpg"))) return foto;
  if (foto.load(fotos + QStringLiteral("logo.jpg"))) return foto;
  return {};
}

}  // namespace etiquetas
