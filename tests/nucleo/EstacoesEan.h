#pragma once
// Stations assigning internal barcodes against a real server (the private one,
// or a node of the Galera cluster), and the reconnect race both are tried with.

#include "dados/Query.h"
#include "dados/SchemaUpgrade.h"
#include "nucleo/Ean13.h"
#include "tests/apoio/DbTest.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace etiquetas::test {

class EstacoesEan : public DbTest {
 protected:
  using DbTest::DbTest;

  void SetUp() override {
    DbTest::SetUp();
    Sql(kUpgradeStatements.front());  // the counter's table
  }

  QString Criar(const QString& codprod) {
    Query verifique, reparar;
    return CriarEan(verifique, reparar, codprod);
  }

  QString Stored(int codprod) const {
    return Value(QString("select ean13 from cadprod where codprod=%1").arg(codprod)).toString();
  }

  // Nothing of an assignment stays open on the server, whatever became of it.
  // The server's own background work (statistics of tables just created) runs
  // transactions of no connection, thread 0: those are not ours.
  bool NoTransactionLeft() const {
    return Value("select count(*) from information_schema.innodb_trx where trx_mysql_thread_id <> 0").toInt() == 0;
  }
  QString Counter() const { return Value("select maior from etiquetas_ean13 where id = 1").toString(); }

  // A station's connection dies between the read of the counter and the update
  // of the product, while the program's own connection (a second station)
  // assigns codes to the same 20 products from 3000 on. Returns the first
  // station's code for product 3000.
  QString ConexaoMortaEntreLeituraEGravacao() {
    using namespace std::chrono_literals;
    Sql("insert into cadprod (codprod, descricao) select seq, 'SEM CODIGO' from seq_3000_to_3019");
    // The update of a connection named in `parada` waits for the test's named lock.
    Sql("create table parada (id bigint primary key)");
    Sql("create trigger parar_antes_de_gravar before update on cadprod for each row begin "
        "if connection_id() in (select id from parada) then "
        "set @obtida = get_lock('etiquetas_corrida', 60); set @livre = release_lock('etiquetas_corrida'); "
        "end if; end");
    Sql("select get_lock('etiquetas_corrida', 0)");

    std::promise<qlonglong> idDaEstacao;
    std::promise<void> paradaMarcada;
    QString codigoDaEstacao;
    std::thread estacao([&] {
      OpenConnection("estacao_a");
      {
        QSqlQuery id(QSqlDatabase::database("estacao_a"));
        id.exec("select connection_id()");
        id.next();
        idDaEstacao.set_value(id.value(0).toLongLong());
        paradaMarcada.get_future().wait();
        Query verifique("estacao_a"), reparar("estacao_a");
        try {
          codigoDaEstacao = CriarEan(verifique, reparar, "3000");
        } catch (const DbError& erro) {
          codigoDaEstacao = QString::fromUtf8(erro.what());
        }
      }
      CloseConnection("estacao_a");
    });
    const qlonglong id = idDaEstacao.get_future().get();
    Sql(QString("insert into parada values (%1)").arg(id));
    paradaMarcada.set_value();
    const QString esperando =
        QString("select count(*) from information_schema.processlist where id = %1 and state = 'User lock'").arg(id);
    for (int i = 0; i < 300 && Value(esperando).toInt() == 0; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Value(esperando).toInt(), 1) << "the station never reached its update";

    Sql(QString("kill connection %1").arg(id));
    Sql("delete from parada");
    Sql("select release_lock('etiquetas_corrida')");
    std::vector<QString> outra;
    for (int codprod = 3000; codprod < 3020; ++codprod) outra.push_back(Criar(QString::number(codprod)));
    estacao.join();

    EXPECT_EQ(outra.front(), Stored(3000));
    EXPECT_EQ(Value("select count(*) from cadprod where codprod >= 3000 and ean13 is not null").toInt(), 20);
    EXPECT_EQ(Value("select count(distinct ean13) from cadprod where codprod >= 3000").toInt(), 20);
    return codigoDaEstacao;
  }
};

}  // namespace etiquetas::test
