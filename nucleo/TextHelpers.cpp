/*
 * Small text conversions for input and printing, each returning a new string and leaving its
 * argument unchanged.
 */
#include "nucleo/TextHelpers.h"

namespace etiquetas {

QString SoNumeros(const QString& texto) {
  QString digitos;
  for (const QChar c : texto)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos.append(c);
  // Never empty: a text without digits gives a fixed run of zeros.
  return digitos.isEmpty() ? QStringLiteral("00000000000") : digitos;
}

QString TrocaVirgula(const QString& texto) {
  QString resultado = texto;
  resultado.replace(QLatin1Char(','), QLatin1Char('.'));
  return resultado;
}

QString RemoveZeros(const QString& texto) {
  qsizetype fim = texto.size() - 1;
  while (fim >= 0 && texto[fim].unicode() <= 32) --fim;
  if (fim < 0) return {};
  qsizetype inicio = 0;
  while (inicio < fim && (texto[inicio].unicode() <= 32 || texto[inicio] == QLatin1Char('0'))) ++inicio;
  return texto.mid(inicio, fim - inicio + 1);
}

QString RetiraAcentuacao(const QString& texto) {
  // Replacements for the code points 192 to 255; a blank entry keeps the character.
  static const char16_t latin1[] = u"AAAAA  CEEEEIIII NOOOOO  UUUU   aaaaa  ceeeeiiii nooooo  uuuu   ";
  // One entry per code point from 192 to 255, plus the terminator, so latin1[u - 192] stays in
  // range.
  static_assert(sizeof latin1 / sizeof latin1[0] == 64 + 1);
  QString resultado = texto;
  for (QChar& c : resultado) {
    const char16_t u = c.unicode();
    if (u == u'\'')
      c = QLatin1Char(' ');
    else if (u >= 192 && u <= 255 && latin1[u - 192] != u' ')
      c = QChar(latin1[u - 192]);
  }
  return resultado;
}

}  // namespace etiquetas
