#include "nucleo/Ean13.h"
#include "dados/ComandosEan13.h"
#include "tests/nucleo/EstacoesEan.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <set>
#include <vector>
#include <thread>

using etiquetas::ComandoSql;
using etiquetas::CriarEan;
using etiquetas::Numero;
using etiquetas::Query;

namespace {

TEST(Ean13, CheckDigitAndPar) {
  EXPECT_TRUE(etiquetas::Par(2));
  EXPECT_FALSE(etiquetas::Par(1));
  EXPECT_TRUE(etiquetas::Par(0));
  struct Case {
    const char* body;
    const char* digit;
  } cases[] = {
      {"000000000001", "7"}, {"000000000125", "0"}, {"000000000126", "7"}, {"000000000010", "9"},
      {"000000000012", "3"}, {"789100126279", "4"}, {"000000000000", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(etiquetas::CalculaDigEAN13(c.body), c.digit) << c.body;
  EXPECT_THROW(etiquetas::CalculaDigEAN13("00000000012A"), std::runtime_error);
  EXPECT_THROW(etiquetas::CalculaDigEAN13("123"), std::runtime_error);
}

class CriarEanTest : public etiquetas::test::EstacoesEan {
 protected:
  void SetUp() override {
    EstacoesEan::SetUp();
    // 1 and 2 carry manufacturers' barcodes; 10 to 13 have none.
    Sql("insert into cadprod (codprod, descricao, ean13) values (1, 'A', '7891001262794'), "
        "(2, 'B', '7891002475247'), (10, 'X', NULL), (11, 'Y', NULL), (12, 'Z', NULL), (13, 'W', NULL)");
  }
};

TEST_F(CriarEanTest, CodesFollowTheLargestInternalCode) {
  struct Case {
    const char* existing;  // an internal code already stored, or nullptr
    const char* first;
    const char* second;
  } cases[] = {
      {nullptr, "17", "24"},  // none yet: body 1, then 17 reads as body 1 + 1
      {"0", "24", "31"},      // the statement yields "1": its digits are the body
      {"1243", "1250", "1267"},
      {"109", "123", "130"},  // a check digit of 9 carries into the body
  };
  for (const Case& c : cases) {
    // The counter starts again from the products' codes.
    Sql("delete from etiquetas_ean13");
    Sql("update cadprod set ean13 = NULL where codprod >= 10");
    if (c.existing) Sql(QString("update cadprod set ean13 = '%1' where codprod = 13").arg(c.existing));
    EXPECT_EQ(Criar("10"), c.first);
    EXPECT_EQ(Criar("11"), c.second);
    EXPECT_EQ(Stored(10), c.first);
    EXPECT_EQ(Stored(11), c.second);
    EXPECT_EQ(Counter(), c.second);
    EXPECT_EQ(Stored(1), "7891001262794");  // manufacturers' codes are never touched
  }
  EXPECT_TRUE(NoTransactionLeft());
}

TEST_F(CriarEanTest, EmptyTextBarcodesReadAsZero) {
  Sql("update cadprod set ean13 = '' where codprod = 13");
  EXPECT_EQ(Criar("10"), "24");  // '' casts to 0, so the statement yields 1
}

TEST_F(CriarEanTest, StatementReadsAsSentToTheServer) {
  Query verifique, reparar;
  CriarEan(verifique, reparar, "12");
  EXPECT_EQ(verifique.Comando(),
            (ComandoSql{{"select codprod from cadprod where ean13=? limit 1"}, {QStringLiteral("17")}}));
  EXPECT_EQ(reparar.Comando(),
            (ComandoSql{{"update cadprod p join etiquetas_ean13 c on c.id=1 set p.ean13=?, c.maior=? where p.codprod=? "
                         "and (p.ean13 is null or length(p.ean13)<2) and c.maior<=>?"},
                        {QStringLiteral("17"), Numero("17"), Numero("12"), QVariant()}}));
}

// The write of a code holds by itself, as it must when a cluster node has
// rolled the transaction around it back unannounced: only with the counter as
// it was read and the product still without a code, and then both rows.
TEST_F(CriarEanTest, TheCodeIsWrittenOnlyWithTheCounterAsItWasRead) {
  struct Case {
    const char* contador;  // the counter when the code is written; nullptr for NULL
    const char* lido;      // the counter as it was read
    const char* produto;   // the product's code by then; nullptr for none
    int linhas;
  } cases[] = {
      {nullptr, "", nullptr, 2}, {"17", "", nullptr, 0},    // started elsewhere since
      {"17", "17", nullptr, 2},  {"31", "17", nullptr, 0},  // moved on elsewhere since
      {"17", "17", "1250", 0},                              // the product got a code elsewhere
  };
  for (const Case& c : cases) {
    Sql("delete from etiquetas_ean13");
    Sql(QString("insert into etiquetas_ean13 (id, maior) values (1, %1)").arg(c.contador ? c.contador : "NULL"));
    Sql(QString("update cadprod set ean13 = %1 where codprod = 10")
            .arg(c.produto ? QString("'%1'").arg(c.produto) : QString("NULL")));
    Query gravar;
    gravar.Add(etiquetas::SqlGravarEan("48", "10", c.lido));
    gravar.Execute();
    EXPECT_EQ(gravar.RowsAffected(), c.linhas) << c.lido;
    EXPECT_EQ(Stored(10), c.linhas ? "48" : c.produto) << c.lido;
    EXPECT_EQ(Counter(), c.linhas ? "48" : c.contador) << c.lido;
  }
}

TEST_F(CriarEanTest, TheCounterGoesOnPastCodesGivenByOtherMeans) {
  EXPECT_EQ(Criar("10"), "17");
  // Typed into a product by the shop's other software: the next code and one far above.
  Sql("update cadprod set ean13 = '24' where codprod = 13");
  EXPECT_EQ(Criar("11"), "31");
  Sql("update cadprod set ean13 = '1243' where codprod = 13");
  EXPECT_EQ(Criar("12"), "48") << "only a code it would hand out is passed over";
  Sql("update cadprod set ean13 = '55' where codprod = 2");
  EXPECT_EQ(Criar("10"), "17") << "a product keeps its code";
  Sql("update cadprod set ean13 = NULL where codprod = 10");
  EXPECT_EQ(Criar("10"), "1250") << "55 is taken: the counter jumps past the largest code";
  EXPECT_EQ(Counter(), "1250");
}

TEST_F(CriarEanTest, BodyBeyond32BitsRaisesAndWritesNothing) {
  Sql("update cadprod set ean13 = '99999999998' where codprod = 13");
  EXPECT_THROW(Criar("10"), std::runtime_error);
  EXPECT_EQ(Value("select ean13 is null from cadprod where codprod = 10").toInt(), 1);
  EXPECT_TRUE(NoTransactionLeft());
}

TEST_F(CriarEanTest, ProductCodeMustBeANumber) {
  EXPECT_THROW(Criar("10 or 1=1"), std::runtime_error);
  EXPECT_EQ(Value("select count(*) from cadprod where ean13 = '17'").toInt(), 0);
}

TEST_F(CriarEanTest, FailedUpdateStoresNothingAndReleasesTheLock) {
  Sql("create trigger recusa before update on cadprod for each row "
      "signal sqlstate '45000' set message_text = 'recusado'");
  try {
    Criar("10");
    FAIL() << "no error";
  } catch (const etiquetas::DbError& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(" recusou o comando: recusado")) << e.what();
  }
  EXPECT_EQ(Value("select ean13 is null from cadprod where codprod = 10").toInt(), 1);
  EXPECT_TRUE(NoTransactionLeft());
}

TEST_F(CriarEanTest, ACounterHeldElsewhereTooLongIsAMessageAndWritesNothing) {
  Criar("11");
  QSqlQuery(QSqlDatabase::database()).exec("set session innodb_lock_wait_timeout = 1");
  // Another station's transaction holds the counter and never ends.
  Sql("start transaction");
  Sql("select maior from etiquetas_ean13 where id = 1 for update");
  Query verifique, reparar;
  try {
    CriarEan(verifique, reparar, "10", 2);
    FAIL() << "no error";
  } catch (const etiquetas::DbError& e) {
    EXPECT_STREQ(e.what(), "Outro usuário está gerando um código de barras. Tente novamente.");
  }
  Sql("rollback");
  EXPECT_EQ(Value("select ean13 is null from cadprod where codprod = 10").toInt(), 1);
  EXPECT_EQ(Counter(), "17");
  EXPECT_EQ(Criar("10"), "24") << "once the other station is done";
  EXPECT_TRUE(NoTransactionLeft());
}

TEST_F(CriarEanTest, TwoConnectionsAtOnceNeverStoreTheSameCode) {
  constexpr int kPerConnection = 40;
  Sql("insert into cadprod (codprod, descricao) select seq, 'SEM CODIGO' from seq_1000_to_1079");
  auto worker = [this](int first, QString name) {
    OpenConnection(name);
    {
      Query verifique(name), reparar(name);
      for (int i = 0; i < kPerConnection; ++i) CriarEan(verifique, reparar, QString::number(first + 2 * i));
    }
    CloseConnection(name);
  };
  std::thread a(worker, 1000, QString("ean_a"));
  std::thread b(worker, 1001, QString("ean_b"));
  a.join();
  b.join();
  EXPECT_EQ(Value("select count(*) from cadprod where codprod >= 1000 and ean13 is not null").toInt(),
            2 * kPerConnection);
  EXPECT_EQ(Value("select count(distinct ean13) from cadprod where codprod >= 1000").toInt(), 2 * kPerConnection);
}

TEST_F(CriarEanTest, AProductThatHasACodeByNowKeepsIt) {
  const struct {
    const char* armazenado;  // nullptr for NULL
    const char* esperado;    // nullptr for a new code
  } casos[] = {
      {"48", "48"}, {"7891001262794", "7891001262794"}, {"", nullptr}, {"5", nullptr}, {nullptr, nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.armazenado ? caso.armazenado : "NULL");
    Sql(caso.armazenado ? QString("update cadprod set ean13 = '%1' where codprod = 10").arg(caso.armazenado)
                        : QString("update cadprod set ean13 = NULL where codprod = 10"));
    const QString codigo = Criar("10");
    if (caso.esperado)
      EXPECT_EQ(codigo, caso.esperado);
    else
      EXPECT_GE(codigo.size(), 2);
    EXPECT_EQ(Stored(10), codigo);
  }
  EXPECT_THROW(Criar("999"), etiquetas::DbError) << "no such product";
  EXPECT_TRUE(NoTransactionLeft());
}

TEST_F(CriarEanTest, TwoConnectionsAssigningTheSameProductsGiveEachOneCode) {
  constexpr int kProdutos = 30;
  Sql("insert into cadprod (codprod, descricao) select seq, 'SEM CODIGO' from seq_2000_to_2029");
  const auto codigos = [this] {
    return Value("select group_concat(ean13 order by codprod) from cadprod where codprod >= 2000").toString();
  };

  // What one station alone hands out, for comparison.
  {
    Query verifique, reparar;
    for (int i = 0; i < kProdutos; ++i) CriarEan(verifique, reparar, QString::number(2000 + i));
  }
  const QString sozinho = codigos();
  Sql("update cadprod set ean13 = NULL where codprod >= 2000");
  Sql("delete from etiquetas_ean13");

  std::vector<QString> devolvidos[2];
  auto estacao = [this, &devolvidos](int qual, QString nome) {
    OpenConnection(nome);
    {
      Query verifique(nome), reparar(nome);
      for (int i = 0; i < kProdutos; ++i)
        devolvidos[qual].push_back(CriarEan(verifique, reparar, QString::number(2000 + i)));
    }
    CloseConnection(nome);
  };
  std::thread a(estacao, 0, QString("mesmos_a"));
  std::thread b(estacao, 1, QString("mesmos_b"));
  a.join();
  b.join();

  // Both stations got the one code of each product; none was burnt.
  EXPECT_EQ(devolvidos[0], devolvidos[1]);
  EXPECT_EQ(codigos(), sozinho);
  EXPECT_EQ(Value("select count(distinct ean13) from cadprod where codprod >= 2000").toInt(), kProdutos);
  EXPECT_TRUE(NoTransactionLeft());
}

// The reconnect race: the station whose connection died starts its whole
// transaction again on a new connection; no product gets two codes nor two
// products one.
TEST_F(CriarEanTest, AConnectionKilledBetweenTheReadAndTheUpdateLeavesOneCodePerProduct) {
  const QString codigoDaEstacao = ConexaoMortaEntreLeituraEGravacao();
  EXPECT_EQ(codigoDaEstacao, Stored(3000));
  EXPECT_TRUE(NoTransactionLeft());
}

}  // namespace
