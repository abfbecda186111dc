/*
 * Writes a double by a picture. The picture gives the minimum integer digits, the minimum and
 * maximum decimals, and whether thousands are grouped. The value's decimal digits are rounded at
 * the last allowed decimal, trimmed and padded, then joined with the locale's separators and sign.
 */
#include "dados/FormatFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace etiquetas {

QString FormatFloat(const QString& format, double value, const QLocale& locale) {
  const qsizetype point = format.indexOf(QLatin1Char('.'));
  const QString integerPart = point < 0 ? format : format.left(point);
  const QString fractionPart = point < 0 ? QString() : format.mid(point + 1);
  const int minInteger = static_cast<int>(integerPart.count(QLatin1Char('0')));
  const bool grouping = integerPart.contains(QLatin1Char(','));
  const int minDecimals = static_cast<int>(fractionPart.count(QLatin1Char('0')));
  const int maxDecimals = minDecimals + static_cast<int>(fractionPart.count(QLatin1Char('#')));

  if (!std::isfinite(value)) return QString::number(value);

  // Fifteen significant digits, as a double holds them, then decimal rounding.
  char buffer[64];
  // "%.14e" gives one digit, a point and fourteen more. For example, 1234.5 comes out as
  // "1.23450000000000e+03": the digits are "123450000000000" and the exponent is 3.
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  QByteArray digits;
  for (const char* c = buffer; *c && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') digits.append(*c);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  // digits hold d0.d1d2... × 10^exponent; the units digit sits at index exponent.
  int pointAt = exponent + 1;  // digits before the decimal point
  // A value below 0.1 gets leading zeros. For 0.05 the exponent is -2, so pointAt is -1; one '0'
  // is prepended and pointAt becomes 0, and the digits read .05.
  if (pointAt < 0) {
    digits.prepend(QByteArray(-pointAt, '0'));
    pointAt = 0;
  }
  const int keep = pointAt + maxDecimals;
  if (keep < digits.size()) {
    // Rounds half away from zero, and the first dropped digit alone decides. For 2.345 with two
    // decimals, "234" is kept, the '5' sends it up, and it becomes 2.35.
    const bool up = digits[keep] >= '5';
    digits.truncate(keep);
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        digits[i] = static_cast<char>(digits[i] + 1);
      } else {
        // Every kept digit was a 9 and carried. For 9.996 with two decimals, the digits become
        // "000", then "1000", and the point moves one place right: 10.00.
        digits.prepend('1');
        ++pointAt;
      }
    }
  } else {
    digits.append(QByteArray(keep - digits.size(), '0'));
  }

  QString integer = QString::fromLatin1(digits.left(pointAt));
  QString fraction = QString::fromLatin1(digits.mid(pointAt));
  while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
  // A lone zero is dropped, so "#.##" writes 0.5 as ".5". A value left with no digits at all falls
  // back to "0" further on.
  if (integer == QLatin1String("0")) integer.clear();
  while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  if (integer.size() < minInteger) integer.prepend(QString(minInteger - integer.size(), QLatin1Char('0')));
  if (grouping) {
    const QString separator = locale.groupSeparator();
    for (qsizetype at = integer.size() - 3; at > 0; at -= 3) integer.insert(at, separator);
  }

  QString text = integer;
  if (!fraction.isEmpty()) text += locale.decimalPoint() + fraction;
  if (text.isEmpty()) text = QStringLiteral("0");
  // The sign is written only when a nonzero digit shows, so -0.001 by "0.00" gives "0.00" and
  // never "-0.00".
  const bool zero =
      !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
  if (value < 0 && !zero) text.prepend(locale.negativeSign());
  return text;
}

}  // namespace etiquetas
