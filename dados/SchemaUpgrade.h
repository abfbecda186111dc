#pragma once

#include <QStringList>

namespace etiquetas {

// Brings an older shop database to the columns the program needs. Each statement
// fails harmlessly on a database that already has it.
// Run every time the connection opens:
inline const QString kUpgradeQtEmbalagem = QStringLiteral("ALTER TABLE Etiquetas ADD QtEmbalagem INT DEFAULT 0");
// Run at start-up, in this order, after the company caption and the port list;
// the first is the program's own counter of internal barcodes, the second
// the shop's label designs (each a JSON file, kept whole):
inline const QStringList kUpgradeStatements{
    QStringLiteral("CREATE TABLE IF NOT EXISTS etiquetas_ean13 (id INT NOT NULL PRIMARY KEY, maior BIGINT NULL) "
                   "ENGINE=InnoDB"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS etiquetas_modelos (nome VARCHAR(100) NOT NULL PRIMARY KEY, "
                   "versao INT NOT NULL, modelo LONGTEXT NOT NULL, alterado TIMESTAMP NOT NULL DEFAULT "
                   "CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
    QStringLiteral("alter TABLE etiquetas add numped int default '0'"),
    QStringLiteral("ALTER TABLE cadcliente ADD MackUP float default 0"),
    QStringLiteral("alter table etiquetas change quantidade quantidade bigint"),
};

// The server accepts the type change again on a column that is BIGINT already,
// as a change of the table's definition under an exclusive lock (tens of
// milliseconds at every start); this finds the column done, so it is skipped.
inline const QString kQuantidadeJaBigint = QStringLiteral(
    "select 1 from information_schema.columns where table_schema=database() and table_name='etiquetas' "
    "and column_name='quantidade' and data_type='bigint'");

}  // namespace etiquetas
