// Internal barcodes handed out by stations on different nodes of the private
// Galera cluster the test command starts.
#include "tests/nucleo/EstacoesEan.h"
#include "tests/apoio/GaleraCluster.h"

#include <QMap>
#include <QProcess>

namespace etiquetas::test {
namespace {

class Ean13Galera : public EstacoesEan {
 protected:
  Ean13Galera() : EstacoesEan(Options{.porta = galera::Portas().at(0)}) {}
  void SetUp() override {
    galera::Carregar(Database());
    EstacoesEan::SetUp();
  }
};

// codprod → code, as one station process printed them.
QMap<int, QString> Estacao(QProcess& processo) {
  EXPECT_TRUE(processo.waitForFinished(300000));
  EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
  QMap<int, QString> codigos;
  for (const QByteArray& linha : processo.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> campos = linha.split(' ');
    if (campos.size() == 3) codigos.insert(campos[0].toInt(), QString::fromLatin1(campos[1]));
  }
  return codigos;
}

TEST_F(Ean13Galera, TwoProcessesOnTwoNodesGiveFiftyProductsOneCodeEach) {
  Sql("insert into cadprod (codprod, descricao, ean13) values (1, 'A', '7891001262794'), (2, 'B', '1243')");
  Sql("insert into cadprod (codprod, descricao) select seq, 'SEM CODIGO' from seq_100_to_149");
  const QList<int> portas = galera::Portas();
  galera::EsperarReplicacao(portas.at(1));

  QProcess estacoes[2];
  for (int i = 0; i < 2; ++i)
    estacoes[i].start(QStringLiteral(ETIQUETAS_ESTACAO_EAN),
                      {QString::number(portas.at(i)), Database(), QStringLiteral("100"), QStringLiteral("149")});
  const QMap<int, QString> a = Estacao(estacoes[0]);
  const QMap<int, QString> b = Estacao(estacoes[1]);
  galera::EsperarReplicacao(portas.at(0));

  // Both stations were told each product's one code, the code it has.
  ASSERT_EQ(a.size(), 50);
  EXPECT_EQ(a, b);
  for (auto i = a.cbegin(); i != a.cend(); ++i) EXPECT_EQ(Stored(i.key()), i.value()) << i.key();
  EXPECT_EQ(Value("select count(distinct ean13) from cadprod where codprod between 100 and 149").toInt(), 50);
  EXPECT_EQ(Value("select min(cast(ean13 as unsigned)) > 1243 from cadprod where codprod >= 100").toInt(), 1)
      << "existing codes are respected";
  EXPECT_EQ(Value("select count(*) from (select ean13 from cadprod group by ean13 having count(*) > 1) d").toInt(), 0);
}

// Four stations on three nodes, each giving codes to 100 products of its own
// as fast as it can; what each was told.
QMap<int, QString> QuatroEstacoes(const QString& banco) {
  const QList<int> portas = galera::Portas();
  for (const int porta : portas) galera::EsperarReplicacao(porta);
  QProcess estacoes[4];
  for (int i = 0; i < 4; ++i)
    estacoes[i].start(
        QStringLiteral(ETIQUETAS_ESTACAO_EAN),
        {QString::number(portas.at(i % 3)), banco, QString::number(1000 + 100 * i), QString::number(1099 + 100 * i)});
  QMap<int, QString> codigos;
  for (QProcess& estacao : estacoes) codigos.insert(Estacao(estacao));
  for (const int porta : portas) galera::EsperarReplicacao(porta);
  return codigos;
}

// Collisions on the counter are waited out, never shown to the clerk.
TEST_F(Ean13Galera, FourStationsOnThreeNodesNeverGiveUp) {
  Sql("insert into cadprod (codprod, descricao) select seq, 'SEM CODIGO' from seq_1000_to_1399");
  const QMap<int, QString> codigos = QuatroEstacoes(Database());
  EXPECT_EQ(codigos.size(), 400);
  for (auto i = codigos.cbegin(); i != codigos.cend(); ++i) EXPECT_EQ(Stored(i.key()), i.value()) << i.key();
}

// Stations on different nodes collide all the time, and a node may roll a
// station's transaction back under a statement that has already answered:
// still no two products share a code.
TEST_F(Ean13Galera, FourStationsOnThreeNodesGiveEachProductItsOwnCode) {
  Sql("insert into cadprod (codprod, descricao) select seq, 'SEM CODIGO' from seq_1000_to_1399");
  QuatroEstacoes(Database());
  EXPECT_EQ(Value("select count(distinct ean13) from cadprod where codprod between 1000 and 1399").toInt(), 400)
      << Value(
             "select group_concat(codprod, '=', ean13) from cadprod c where codprod between 1000 and 1399 and "
             "ean13 in (select ean13 from cadprod d where d.codprod <> c.codprod)")
             .toString()
             .toStdString();
}

TEST_F(Ean13Galera, AConnectionKilledBetweenTheReadAndTheUpdateOnOneNodeLeavesOneCodePerProduct) {
  const QString codigoDaEstacao = ConexaoMortaEntreLeituraEGravacao();
  EXPECT_EQ(codigoDaEstacao, Stored(3000));
}

}  // namespace
}  // namespace etiquetas::test
