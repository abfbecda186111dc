#pragma once

#include "dados/ComandoSql.h"
#include "dados/Query.h"

#include <QList>
#include <QString>

namespace etiquetas {

// The label-list query of one user: the statement (one line) and the fields it must yield.
ComandoSql ListaSql(const QString& codUsuario);
const QList<FieldDef>& ListaFields();

// Gives the query the list of the user, with its declared fields, and opens it.
void AbrirLista(Query& query, const QString& codUsuario);

}  // namespace etiquetas
