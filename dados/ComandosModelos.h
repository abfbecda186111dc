#pragma once
// The statements of the shop's label designs: one row a design, its JSON
// file kept whole under its name.

#include "dados/ComandoSql.h"

#include <QByteArray>
#include <QString>

namespace etiquetas {

ComandoSql SqlListarModelos();
ComandoSql SqlLerModelo(const QString& nome);
// Writes the design, replacing the one of the same name in one statement.
ComandoSql SqlGravarModelo(const QString& nome, int versao, const QByteArray& json);
ComandoSql SqlApagarModelo(const QString& nome);

}  // namespace etiquetas
