#pragma once

#include <QList>
#include <QString>

namespace etiquetas::test {

// The 3-node Galera cluster the test command starts once for every test whose
// name has "Galera" in it (scripts/galera.sh, a CTest fixture).
namespace galera {

// The nodes' client ports on 127.0.0.1, node 1 first; throws when the cluster
// is not running.
QList<int> Portas();
// (Re)creates the database through node 1 from dados/schema.sql.
void Carregar(const QString& banco);
// Kills node N (1 to 3) at once, as a server that fails.
void Matar(int no);
// Waits until everything committed anywhere has been applied on the node,
// so what the test wrote elsewhere is there to read.
void EsperarReplicacao(int porta);

}  // namespace galera
}  // namespace etiquetas::test
