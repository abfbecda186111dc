#pragma once

#include "dados/Query.h"

#include <QString>

namespace etiquetas {

// True when n is even.
bool Par(int n);

// The EAN-13 check digit of a 12-digit text, as a one-character text.
QString CalculaDigEAN13(const QString& cod);

// How many times an assignment starts again after colliding with another
// station's, or after losing its connection, before it gives up: a few
// seconds of waiting, so stations busy on every node of a cluster wait their
// turn rather than see the collision.
inline constexpr int kTentativasEan = 40;

struct AtribuicaoEan {
  QString codigo;     // the product's code, new or the one it had
  int interrompidas;  // attempts that collided or lost their connection
};

// Gives the product its next internal barcode and stores it in cadprod.ean13, unless it
// has a code of two characters or more by then; returns the product's code. Runs on
// qryVerifique (the reads) and qryReparar (the writes), which must share one connection,
// in one transaction: the product's row and the counter row are read locked, the
// counter moves on and the product gets its code, all or nothing. A collision with
// another station (a lock wait, a deadlock, a cluster's certification conflict) or a
// lost connection starts the whole transaction again, at most `tentativas` times.
QString CriarEan(Query& qryVerifique, Query& qryReparar, const QString& codprod, int tentativas = kTentativasEan);
AtribuicaoEan AtribuirEan(Query& qryVerifique, Query& qryReparar, const QString& codprod,
                          int tentativas = kTentativasEan);

}  // namespace etiquetas
