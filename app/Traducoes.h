#pragma once
// The toolkit's own texts (Yes/No, Cancel, OK, the edit menus) in the
// system's language, from the toolkit's installed translations.

#include <QLocale>

class QTranslator;

namespace etiquetas {

// Installs the translations for the language on the application; nothing
// when there are none for it. Returns the installed translator.
QTranslator* InstalarTraducoes(const QLocale& idioma = QLocale::system());

}  // namespace etiquetas
