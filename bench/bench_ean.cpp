// Internal barcode assignment: how long one assignment takes on one server and
// on a node of a Galera cluster, and how many commits collide when two
// stations give codes to the same products at once (on one server, and on two
// nodes of the cluster). A collision starts the assignment's transaction
// again; the figure must not be a duplicate code, whatever the count.
//
//   bench_ean PORTA [BANCO] [PORTA_NO1 PORTA_NO2]
// The cluster's nodes hold BANCO already (scripts/bench.sh loads it).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/Resultados.h"
#include "dados/Query.h"
#include "dados/SchemaUpgrade.h"
#include "nucleo/Ean13.h"

namespace {

constexpr int kPrimeiro = 980'001;
constexpr int kProdutos = 200;
constexpr double kMetaServidorMs = 10;
constexpr double kMetaClusterMs = 30;

QString Abrir(const QString& nome, int porta, const QString& banco) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
  db.setHostName(QStringLiteral("127.0.0.1"));
  db.setPort(porta);
  db.setDatabaseName(banco);
  db.setUserName(QStringLiteral("root"));
  if (!db.open()) {
    std::fprintf(stderr, "port %d: %s\n", porta, qPrintable(db.lastError().text()));
    std::exit(1);
  }
  return nome;
}

void Executar(const QString& conexao, const QString& sql) {
  QSqlQuery query(QSqlDatabase::database(conexao));
  if (!query.exec(sql)) std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
}

qlonglong Valor(const QString& conexao, const QString& sql) {
  QSqlQuery query(QSqlDatabase::database(conexao));
  if (!query.exec(sql) || !query.next()) return -1;
  return query.value(0).toLongLong();
}

// kProdutos products of the benchmark's own, without a barcode.
void Preparar(const QString& conexao) {
  Executar(conexao, etiquetas::kUpgradeStatements.front());
  Executar(conexao, QStringLiteral("delete from cadprod where codprod between %1 and %2")
                        .arg(kPrimeiro)
                        .arg(kPrimeiro + kProdutos - 1));
  Executar(conexao, QStringLiteral("insert into cadprod (codprod, descricao) select seq, 'BANCADA SEM CODIGO' from "
                                   "seq_%1_to_%2")
                        .arg(kPrimeiro)
                        .arg(kPrimeiro + kProdutos - 1));
}

void Apagar(const QString& conexao) {
  Executar(conexao, QStringLiteral("delete from cadprod where codprod between %1 and %2")
                        .arg(kPrimeiro)
                        .arg(kPrimeiro + kProdutos - 1));
}

// The median time of one assignment, each product once, in milliseconds.
double Latencia(const QString& conexao) {
  Preparar(conexao);
  std::vector<double> tempos;
  etiquetas::Query verifique(conexao), reparar(conexao);
  for (int i = 0; i < kProdutos; ++i) {
    QElapsedTimer relogio;
    relogio.start();
    etiquetas::CriarEan(verifique, reparar, QString::number(kPrimeiro + i));
    tempos.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
  }
  std::nth_element(tempos.begin(), tempos.begin() + kProdutos / 2, tempos.end());
  return tempos[kProdutos / 2];
}

struct Disputa {
  int interrompidas = 0;
  bool semDuplicatas = false;
  std::string erro;
};

// Two stations, each on its own connection and port, give codes to the same
// products in the same order at once.
Disputa DuasEstacoes(const QString& conexao, int portaA, int portaB, const QString& banco) {
  Preparar(conexao);
  Disputa disputa;
  int interrompidas[2] = {0, 0};
  std::string erros[2];
  auto estacao = [&](int qual, int porta) {
    const QString nome = Abrir(QStringLiteral("estacao_%1").arg(qual), porta, banco);
    {
      etiquetas::Query verifique(nome), reparar(nome);
      try {
        for (int i = 0; i < kProdutos; ++i)
          interrompidas[qual] +=
              etiquetas::AtribuirEan(verifique, reparar, QString::number(kPrimeiro + i)).interrompidas;
      } catch (const std::exception& e) {
        erros[qual] = e.what();
      }
    }
    QSqlDatabase::database(nome, false).close();
    QSqlDatabase::removeDatabase(nome);
  };
  std::thread a(estacao, 0, portaA), b(estacao, 1, portaB);
  a.join();
  b.join();
  disputa.interrompidas = interrompidas[0] + interrompidas[1];
  disputa.erro = erros[0].empty() ? erros[1] : erros[0];
  // Read where both stations' commits have been applied.
  Executar(conexao, QStringLiteral("set session wsrep_sync_wait=1"));
  disputa.semDuplicatas =
      Valor(conexao, QStringLiteral("select count(distinct ean13) from cadprod where codprod between %1 and %2")
                         .arg(kPrimeiro)
                         .arg(kPrimeiro + kProdutos - 1)) == kProdutos;
  Executar(conexao, QStringLiteral("set session wsrep_sync_wait=0"));
  return disputa;
}

void RegistrarDisputa(const char* onde, const Disputa& d) {
  if (!d.erro.empty()) std::fprintf(stderr, "%s: %s\n", onde, d.erro.c_str());
  bench::Registrar({std::string("code assignment, two stations at once on ") + onde + ", " + std::to_string(kProdutos) +
                        " products: commits started again",
                    bench::Agrupado(d.interrompidas), "no duplicate code", d.erro.empty() && d.semDuplicatas});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_ean PORT [DATABASE] [NODE1_PORT NODE2_PORT]\n");
    return 2;
  }
  const int porta = std::atoi(argv[1]);
  const QString banco = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("dorevo");
  const int no1 = argc > 4 ? std::atoi(argv[3]) : 0;
  const int no2 = argc > 4 ? std::atoi(argv[4]) : 0;

  const QString servidor = Abrir(QString::fromLatin1(QSqlDatabase::defaultConnection), porta, banco);
  const double ms = Latencia(servidor);
  bench::Registrar({"code assignment on one server: median of one", bench::ComUnidade(ms, 2, "ms"),
                    "<= " + std::to_string(int(kMetaServidorMs)) + " ms", ms <= kMetaServidorMs});
  RegistrarDisputa("one server", DuasEstacoes(servidor, porta, porta, banco));
  Apagar(servidor);

  if (no1 && no2) {
    const QString cluster = Abrir(QStringLiteral("no1"), no1, banco);
    const double msCluster = Latencia(cluster);
    bench::Registrar({"code assignment on a Galera node: median of one", bench::ComUnidade(msCluster, 2, "ms"),
                      "<= " + std::to_string(int(kMetaClusterMs)) + " ms", msCluster <= kMetaClusterMs});
    RegistrarDisputa("two Galera nodes", DuasEstacoes(cluster, no1, no2, banco));
    Apagar(cluster);
  }
  return 0;
}
