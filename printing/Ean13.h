#pragma once

#include "data/Query.h"

#include <QString>

namespace etiquetas {

// True when n is even.
bool Par(int n);

// The EAN-13 check digit of a 12-digit text, as a one-character text.
QString CalculaDigEAN13(const QString& cod);

// Gives the product its next internal barcode and stores it in cadprod.ean13, unless it
// has a code of two characters or more by then; returns the product's code. Runs on qryVerifique (the read) and
// qryReparar (the update), which must share one connection. A named lock on the server keeps two programs from handing
// out the same code; waiting longer than esperaSegundos for it is an error.
QString CriarEan(Query& qryVerifique, Query& qryReparar, const QString& codprod, int esperaSegundos = 10);

}  // namespace etiquetas
