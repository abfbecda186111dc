#pragma once
// Statements about the database as a whole rather than one area's rows.

#include <QString>

namespace etiquetas {

// The shop's company row, whose trade name and CNPJ go into the main window's caption.
inline const QString kSqlEmpresa = QStringLiteral("select * from cadempresa");

// Sent before a write on a connection that may have been dropped while idle:
// it reaches the server and changes nothing.
inline const QString kSondaConexao = QStringLiteral("do 0");

}  // namespace etiquetas
