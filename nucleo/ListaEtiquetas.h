#pragma once

#include "dados/ComandoSql.h"

#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The label list of one user: the texts and values of the label entry,
// kept apart from the window so they can be checked without a screen. A value
// that cannot go into a statement throws ValorInvalido (dados/ComandoSql.h).
namespace etiquetas {

// The most labels one row of the list may ask for. A larger number is a
// mistake (a barcode scanned into the quantity box), not a print job.
constexpr int kMaxEtiquetasPorItem = 99999;
// The bound as the messages show it: "99.999".
QString LimiteDeEtiquetasPorItem();

// The price box text as it goes into a statement: commas become points, and
// the result must read as a decimal number.
QString PrecoSql(const QString& textoPreco);

// A quantity of labels as a bare number: digits as typed, or a number in the
// locale's form rounded up to whole labels ("2,5" gives 3). Empty when the
// text is neither.
std::optional<QString> QuantidadeSql(const QString& texto, const QLocale& local = QLocale());

// The quantity box of the entry: a number as above, else only its digits
// (eleven zeros, that is 0, when it has none). ValorInvalido above
// kMaxEtiquetasPorItem.
QString QuantidadeEtiquetasSql(const QString& texto, const QLocale& local = QLocale());

// The quantity panel's box: a number as above, else ValorInvalido; also above
// kMaxEtiquetasPorItem.
QString QuantidadePainelSql(const QString& texto, const QLocale& local = QLocale());

// A code box text that can name a product: two characters or more. Shorter
// texts (the emptied box) would match whichever product has no barcode.
bool CodigoDeProduto(const QString& codigo);

// The stored form of a short internal code scanned as its 13 digits
// ("0000000000048" gives "48"); empty for any other text.
std::optional<QString> CodigoInternoEscaneado(const QString& codigo);

// The price box text for a product: `punit` with two decimals, the locale's
// separator and no grouping. Empty when the value is not a number.
std::optional<QString> PrecoDoProduto(const QVariant& punit, const QLocale& local = QLocale());

// The price box text with a customer's mark-up in percent: two decimals
// (halves away from zero), as the plain price. Empty when the mark-up is 0 or less, or a
// value is not a number, so the plain price stays.
std::optional<QString> PrecoComMarkup(const QVariant& punit, const QVariant& markup, const QLocale& local = QLocale());

// "REGISTROS " and the row count with at least two digits.
QString TextoRegistros(int quantidade);

// The local sort after a click on the title of `campo`: ascending, unless it
// already is, then descending.
QString ProximaOrdenacao(const QString& ordemAtual, const QString& campo);

// The product photo: `fotos` + reference + ".jpg", else `fotos` + "logo.jpg",
// else an empty picture. The folder text carries its own trailing separator.
QImage FotoDoProduto(const QString& fotos, const QString& referencia);

}  // namespace etiquetas
