#pragma once
// The statements of the user check, in its two variants. The name and the
// password are escaped by the connection's driver; the key must be a number.

#include <QString>

namespace etiquetas {

QString SqlLoginCriptografado(const QString& nome, const QString& senha, const QString& chaveAes);
QString SqlLoginSimples(const QString& nome, const QString& senha);

}  // namespace etiquetas
