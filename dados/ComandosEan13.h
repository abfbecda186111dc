#pragma once
// The statements that give a product its internal barcode. The codes are
// handed out from a counter row of the program's own, read and written in the
// same transaction as the product, so two stations on one server or on two
// nodes of a cluster can never hand out the same code.

#include "dados/ComandoSql.h"

#include <QString>

namespace etiquetas {

// The counter is the table etiquetas_ean13 (created by the schema upgrade):
// one row, id 1, holding the largest internal code handed out (NULL while
// there is none), started from the products' codes by the first assignment.

// The product's barcode, its row locked until the transaction ends.
ComandoSql SqlEanDoProduto(const QString& codprod);

// The counter, its row locked until the transaction ends.
extern const ComandoSql kContadorEanSql;

// The largest internal code among the products ("maior"; NULL when none):
// where the counter starts, and where it jumps when a code it would hand
// out was given to a product by other means.
extern const ComandoSql kMaiorEanSql;

// The counter's row, first started at `maior` (digits, or empty for none).
ComandoSql SqlIniciarContadorEan(const QString& maior);

// A product that has this code already.
ComandoSql SqlEanEmUso(const QString& codigo);

// Stores the new code (digits) as the product's barcode, only while the
// product still has none, and moves the counter on to it, only while the
// counter still holds `contador` (digits, or empty for none): both rows or
// neither. Galera may roll a transaction back under a statement that has
// already answered, and what follows then runs on its own; this statement
// still holds by itself, and its write set always carries the counter's row.
ComandoSql SqlGravarEan(const QString& codigo, const QString& codprod, const QString& contador);

}  // namespace etiquetas
