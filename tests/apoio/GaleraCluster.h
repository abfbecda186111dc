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
// Starts node N (1 to 3) again when a test before killed it, and waits until
// it is synced.
void Ligar(int no);
// Stops node N (1 to 3) as a server that hangs (SIGSTOP), or lets it go on.
void Suspender(int no, bool suspenso);
// Waits until every node is synced and in one view with all of them. A node
// let go after a hang still reports itself synced in the view it had, until
// it finds the others went on without it and rejoins.
void EsperarClusterInteiro();
// Waits until everything committed anywhere has been applied on the node,
// so what the test wrote elsewhere is there to read.
void EsperarReplicacao(int porta);

}  // namespace galera
}  // namespace etiquetas::test
