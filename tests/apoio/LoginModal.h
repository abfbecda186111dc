#pragma once

#include <QString>

namespace etiquetas::test {

// Once the login window shows modally (as the start-up shows it), types the
// name, Enter, the password and Enter into it, as a user types them.
void DigitarNoLoginModal(const QString& nome, const QString& senha);

}  // namespace etiquetas::test
