#pragma once

#include <QLocale>
#include <QString>

namespace etiquetas {

// A number written by a picture such as "##,##0.00", "0.00" or "00": "0" is a digit
// always written, "#" one written only when needed, "," anywhere before the point asks
// for thousands separators, "." places the decimal separator. Separators are those of
// the locale; the last digit is rounded half away from zero.
QString FormatFloat(const QString& format, double value, const QLocale& locale = QLocale());

}  // namespace etiquetas
