/*
 * Installs the toolkit's qtbase translations for a locale from the installed translations folder;
 * AplicarIdioma first makes that locale the default.
 */
#include "nucleo/Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace etiquetas {

QTranslator* InstalarTraducoes(const QLocale& idioma) {
  auto* traducao = new QTranslator(QCoreApplication::instance());
  if (traducao->load(idioma, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(traducao))
    return traducao;
  // On a failed load or install, the translator is freed and null returned.
  delete traducao;
  return nullptr;
}

QTranslator* AplicarIdioma(const QLocale& idioma) {
  QLocale::setDefault(idioma);
  return InstalarTraducoes(idioma);
}

}  // namespace etiquetas
