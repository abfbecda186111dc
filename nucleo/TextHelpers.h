#pragma once

#include <QString>

namespace etiquetas {

// The digits 0-9 of the text, in order; "00000000000" when it has none.
QString SoNumeros(const QString& texto);
// Every comma becomes a point.
QString TrocaVirgula(const QString& texto);
// Without blanks or control characters around it and without leading zeros;
// the last character above a blank is always kept.
QString RemoveZeros(const QString& texto);
// Accented Latin-1 letters become plain ones and the apostrophe a blank; same length.
QString RetiraAcentuacao(const QString& texto);

}  // namespace etiquetas
