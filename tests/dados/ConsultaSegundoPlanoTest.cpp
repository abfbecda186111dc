// The background search against the private server: first rows while the
// server still sends, stale statements given up on the server, failures.
#include "dados/ConsultaSegundoPlano.h"

#include "tests/apoio/DbTest.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace etiquetas::test {
namespace {

// Rows of 200 characters, the server pausing at row 400 for `segundos`.
QString ComPausa(int segundos) {
  return QStringLiteral(
             "select seq, repeat('x', 200) as texto, if(seq = 400, sleep(%1), 0) as pausa "
             "from seq_1_to_500")
      .arg(segundos);
}

struct Entrega {
  QString sql;
  std::shared_ptr<FonteLinhas> linhas;
  QString erro;
};

class ConsultaSegundoPlanoTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    consulta = std::make_unique<ConsultaSegundoPlano>(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QObject::connect(consulta.get(), &ConsultaSegundoPlano::Pronta,
                     [this](const ComandoSql& comando, std::shared_ptr<FonteLinhas> linhas, const QString& erro) {
                       entregas.push_back({comando.Texto(), std::move(linhas), erro});
                     });
  }
  void TearDown() override {
    entregas.clear();
    consulta.reset();
    DbTest::TearDown();
  }

  // Statements of the search's connections still on the server.
  int NoServidor(const QString& trecho) const {
    return Value(QStringLiteral("select count(*) from information_schema.processlist where info like '%%1%' "
                                "and info not like '%processlist%'")
                     .arg(trecho))
        .toInt();
  }

  // Gone from the server (which ends a statement a moment after it answered).
  bool Saiu(const QString& trecho) const {
    return QTest::qWaitFor([&] { return NoServidor(trecho) == 0; }, 5000);
  }

  void AguardarEntregas(std::size_t quantas) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return entregas.size() >= quantas; }, 30000));
  }

  std::unique_ptr<ConsultaSegundoPlano> consulta;
  std::vector<Entrega> entregas;
};

TEST_F(ConsultaSegundoPlanoTest, TheFirstRowsArriveWhileTheServerStillSendsAndTheRestFollow) {
  consulta->Pedir({{ComPausa(3)}, {}});
  AguardarEntregas(1);
  EXPECT_FALSE(consulta->Pendente());
  FonteLinhas& linhas = *entregas[0].linhas;
  EXPECT_EQ(linhas.Tamanho(), -1) << "the server has not sent every row yet";
  EXPECT_EQ(NoServidor(QStringLiteral("sleep(3)")), 1);
  EXPECT_EQ(linhas.Registro().fieldName(1), QStringLiteral("texto"));
  std::vector<QVariant> valores;
  ASSERT_TRUE(linhas.Proxima(valores));
  EXPECT_EQ(valores[0].toInt(), 1);
  EXPECT_EQ(valores[1].toString(), QString(200, u'x'));

  EXPECT_EQ(linhas.Contar(), 500);
  EXPECT_EQ(linhas.Tamanho(), 500);
  int lidas = 1;
  while (linhas.Proxima(valores)) ++lidas;
  EXPECT_EQ(lidas, 500);
  EXPECT_EQ(valores[0].toInt(), 500);
  EXPECT_EQ(entregas.size(), 1u);
}

TEST_F(ConsultaSegundoPlanoTest, ANewerRequestMakesTheServerGiveUpTheOlderStatement) {
  Sql(QStringLiteral("insert into cadprod (codprod, descricao) select seq, concat('ITEM ', seq) from seq_1_to_3000"));
  consulta->Pedir({{QStringLiteral("select 'antigo' as marca, sleep(60)")}, {}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return NoServidor(QStringLiteral("antigo")) == 1; }, 10000));
  // Still at work on the server, then still sending rows.
  consulta->Pedir({{ComPausa(60)}, {}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return NoServidor(QStringLiteral("seq_1_to_500")) == 1; }, 10000));
  EXPECT_TRUE(Saiu(QStringLiteral("antigo")));
  AguardarEntregas(1);
  consulta->Pedir({{QStringLiteral("select codprod, descricao from cadprod order by descricao")}, {}});
  AguardarEntregas(2);
  EXPECT_TRUE(Saiu(QStringLiteral("seq_1_to_500")));
  QTest::qWait(50);  // a stale answer still on its way would land now

  ASSERT_EQ(entregas.size(), 2u);
  EXPECT_EQ(entregas[0].sql, ComPausa(60));
  EXPECT_EQ(entregas[1].sql, QStringLiteral("select codprod, descricao from cadprod order by descricao"));
  EXPECT_TRUE(entregas[1].erro.isEmpty()) << entregas[1].erro.toStdString();
  EXPECT_EQ(entregas[1].linhas->Contar(), 3000);
  // The stale rows end where they were dropped.
  EXPECT_LT(entregas[0].linhas->Contar(), 500);
}

TEST_F(ConsultaSegundoPlanoTest, ClosingGivesUpTheStatementOnTheServer) {
  consulta->Pedir({{QStringLiteral("select 'fechando' as marca, sleep(60)")}, {}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return NoServidor(QStringLiteral("fechando")) == 1; }, 10000));
  QElapsedTimer relogio;
  relogio.start();
  consulta.reset();
  EXPECT_LT(relogio.elapsed(), 30000) << "closed without waiting for the statement";
  EXPECT_TRUE(Saiu(QStringLiteral("fechando")));
  EXPECT_TRUE(entregas.empty());

  // Closed while the statement may still be on its way.
  for (int vez = 0; vez < 3; ++vez) {
    ConsultaSegundoPlano outra(QString::fromLatin1(QSqlDatabase::defaultConnection));
    outra.Pedir({{QStringLiteral("select 'logo' as marca, sleep(60)")}, {}});
  }
  EXPECT_LT(relogio.elapsed(), 30000);
  EXPECT_TRUE(Saiu(QStringLiteral("logo")));
}

TEST_F(ConsultaSegundoPlanoTest, AFailureBeforeOrAfterTheFirstRowsIsDelivered) {
  consulta->Pedir({{QStringLiteral("select * from naoexiste")}, {}});
  AguardarEntregas(1);
  EXPECT_FALSE(entregas[0].linhas);
  EXPECT_TRUE(entregas[0].erro.contains(QStringLiteral("naoexiste"))) << entregas[0].erro.toStdString();

  // The connection is cut once the first rows are out: the list would be short.
  consulta->Pedir({{ComPausa(60)}, {}});
  AguardarEntregas(2);
  ASSERT_TRUE(entregas[1].linhas);
  const int id = Value(QStringLiteral("select id from information_schema.processlist where info like '%sleep(60)%' "
                                      "and info not like '%processlist%'"))
                     .toInt();
  ASSERT_GT(id, 0);
  Sql(QStringLiteral("kill %1").arg(id));
  AguardarEntregas(3);
  EXPECT_FALSE(entregas[2].linhas);
  EXPECT_FALSE(entregas[2].erro.isEmpty());
  EXPECT_LT(entregas[1].linhas->Contar(), 500);

  // The next request opens the connection again.
  consulta->Pedir({{QStringLiteral("select 5")}, {}});
  AguardarEntregas(4);
  ASSERT_TRUE(entregas[3].linhas) << entregas[3].erro.toStdString();
  std::vector<QVariant> valores;
  ASSERT_TRUE(entregas[3].linhas->Proxima(valores));
  EXPECT_EQ(valores[0].toInt(), 5);
}

}  // namespace
}  // namespace etiquetas::test
