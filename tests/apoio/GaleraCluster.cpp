/*
 * Drives the Galera test cluster for the tests. Node ports come from the "nos" file in the cluster
 * folder, and node pids come from each node's "processo" file. Loading, killing and restarting go
 * through scripts/galera.sh. Ligar restarts a node only when its recorded process is gone, and
 * Suspender pauses or resumes a node with signals. The wait functions poll nodes over short-lived
 * named QMYSQL connections and remove them afterwards.
 */
#include "tests/apoio/GaleraCluster.h"

#include "tests/apoio/MariaDbServer.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <signal.h>

#include <stdexcept>

namespace etiquetas::test::galera {

namespace {

QString Pasta() { return QStringLiteral(ETIQUETAS_GALERA_DIR); }

void Script(const QStringList& argumentos) {
  QProcess processo;
  processo.start(QStringLiteral("bash"), QStringList{SourceDir() + QStringLiteral("/scripts/galera.sh")} + argumentos);
  // The script gets ten minutes; a timeout, a crash or a nonzero exit each throws with the
  // script's standard error.
  if (!processo.waitForFinished(600000) || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
    throw std::runtime_error(
        ("galera.sh " + argumentos.join(' ') + " failed: " + QString::fromLocal8Bit(processo.readAllStandardError()))
            .toStdString());
}

}  // namespace

QList<int> Portas() {
  QFile nos(Pasta() + QStringLiteral("/nos"));
  if (!nos.open(QIODevice::ReadOnly)) throw std::runtime_error("the Galera cluster is not running (scripts/galera.sh)");
  QList<int> portas;
  for (const QByteArray& linha : nos.readAll().split('\n'))
    if (!linha.trimmed().isEmpty()) portas << linha.split(' ').first().toInt();
  return portas;
}

void Carregar(const QString& banco) { Script({QStringLiteral("load"), Pasta(), banco}); }

void Matar(int no) { Script({QStringLiteral("kill"), Pasta(), QString::number(no)}); }

namespace {

pid_t Processo(int no) {
  QFile processo(Pasta() + QStringLiteral("/no%1/processo").arg(no));
  if (!processo.open(QIODevice::ReadOnly)) throw std::runtime_error("no pid of the Galera node");
  // A missing or unreadable number gives 0, which Ligar and Suspender treat as no process.
  return processo.readAll().trimmed().toInt();
}

}  // namespace

void Ligar(int no) {
  const pid_t pid = Processo(no);
  // Signal 0 only checks that the process exists; when it does, nothing is started.
  if (pid <= 0 || ::kill(pid, 0) != 0) Script({QStringLiteral("restart"), Pasta(), QString::number(no)});
}

void Suspender(int no, bool suspenso) {
  const pid_t pid = Processo(no);
  if (pid <= 0 || ::kill(pid, suspenso ? SIGSTOP : SIGCONT) != 0) throw std::runtime_error("cannot signal the node");
}

namespace {

// The node's state, its view's number and its view's size, sorted; empty when
// it does not answer within a few seconds. The read waits for the cluster
// (wsrep_sync_wait), so a node the others went on without does not answer.
QStringList EstadoDoNo(int porta) {
  // A name per port keeps the connections to different nodes apart. The inner scope ends every use
  // of the connection before removeDatabase.
  const QString nome = QStringLiteral("galera_estado_%1").arg(porta);
  QStringList estado;
  {
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
    banco.setHostName(QStringLiteral("127.0.0.1"));
    banco.setPort(porta);
    banco.setUserName(QStringLiteral("root"));
    // Three-second connect and read timeouts make a suspended node yield an empty list instead of
    // stalling the poll.
    banco.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3;MYSQL_OPT_READ_TIMEOUT=3"));
    if (banco.open()) {
      QSqlQuery consulta(banco);
      if (consulta.exec(QStringLiteral("set session wsrep_sync_wait=1")) &&
          consulta.exec(QStringLiteral("show global status where variable_name in "
                                       "('wsrep_local_state', 'wsrep_cluster_conf_id', 'wsrep_cluster_size')")))
        while (consulta.next()) estado << consulta.value(0).toString().toLower() + '=' + consulta.value(1).toString();
      banco.close();
    }
  }
  QSqlDatabase::removeDatabase(nome);
  estado.sort();
  return estado;
}

}  // namespace

void EsperarClusterInteiro() {
  const QList<int> portas = Portas();
  const QString todos = QStringLiteral("wsrep_cluster_size=%1").arg(portas.size());
  for (int i = 0; i < 600; ++i) {
    const QStringList primeiro = EstadoDoNo(portas.first());
    // Node 1 must report local state 4 and a cluster size equal to the number of listed ports. An
    // empty list from a node that did not answer fails both checks.
    bool inteiro = primeiro.contains(QStringLiteral("wsrep_local_state=4")) && primeiro.contains(todos);
    // Every other node must report exactly node 1's state, view number and size; the comparison
    // stops at the first mismatch.
    for (int n = 1; n < portas.size() && inteiro; ++n) inteiro = EstadoDoNo(portas.at(n)) == primeiro;
    if (inteiro) return;
    QThread::msleep(200);
  }
  throw std::runtime_error("the Galera cluster did not become whole again");
}

void EsperarReplicacao(int porta) {
  const QString nome = QStringLiteral("galera_espera_%1").arg(porta);
  {
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
    banco.setHostName(QStringLiteral("127.0.0.1"));
    banco.setPort(porta);
    banco.setUserName(QStringLiteral("root"));
    // Unlike EstadoDoNo, this sets no timeouts and throws when the node cannot be reached.
    if (!banco.open()) throw std::runtime_error(banco.lastError().text().toStdString());
    QSqlQuery consulta(banco);
    // A read with the causality check waits for every write set the node has seen.
    if (!consulta.exec(QStringLiteral("set session wsrep_sync_wait=1")) || !consulta.exec(QStringLiteral("select 1")))
      throw std::runtime_error(consulta.lastError().text().toStdString());
  }
  QSqlDatabase::removeDatabase(nome);
}

}  // namespace etiquetas::test::galera
