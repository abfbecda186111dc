#pragma once
// The language the program speaks: the shop's locale for numbers and dates,
// and the toolkit's own texts (Yes/No, Cancel, OK, the edit menus) from the
// toolkit's installed translations, whatever the machine's locale says.

#include <QLocale>

class QTranslator;

namespace etiquetas {

// Installs the translations for the language on the application; nothing
// when there are none for it. Returns the installed translator.
QTranslator* InstalarTraducoes(const QLocale& idioma = QLocale::system());

// Makes `idioma` the locale of every number and date the program writes
// (screens, spreadsheets, labels) and installs its toolkit texts.
QTranslator* AplicarIdioma(const QLocale& idioma);

}  // namespace etiquetas
