#pragma once
// The statements of the user check, in its two variants. The name and the
// password are bound as values; the key must be a number.

#include "dados/ComandoSql.h"

#include <QString>

namespace etiquetas {

ComandoSql SqlLoginCriptografado(const QString& nome, const QString& senha, const QString& chaveAes);
ComandoSql SqlLoginSimples(const QString& nome, const QString& senha);

}  // namespace etiquetas
