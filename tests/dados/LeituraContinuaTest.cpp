// Rows taken as the private server sends them, against what Qt's driver gives
// for the same statement.
#include "dados/LeituraContinua.h"

#include "tests/apoio/DbTest.h"

#include <QSqlField>
#include <QSqlQuery>

#include <vector>

// gtest printers for QMetaType and QVariant, put in Qt's namespace so argument-dependent lookup
// finds them when an expectation fails. Without them gtest would print the raw bytes.
QT_BEGIN_NAMESPACE
void PrintTo(const QMetaType& tipo, std::ostream* saida) { *saida << (tipo.name() ? tipo.name() : "(none)"); }
void PrintTo(const QVariant& valor, std::ostream* saida) {
  *saida << valor.metaType().name() << ' ' << valor.toString().toStdString();
}
QT_END_NAMESPACE

namespace etiquetas::test {
namespace {

class LeituraContinuaTest : public DbTest {
 protected:
  // The default connection. Qt's driver and the continuous reading both use it, so the two read
  // the same tables.
  QSqlDatabase Banco() const { return QSqlDatabase::database(); }

  // Every row of the statement, as the reading converts them.
  static std::vector<std::vector<QVariant>> Linhas(LeituraContinua& leitura) {
    // Calls Ler in batches of 7 rows until it returns false. The loop below then converts
    // brutas.quantas rows starting from the beginning of brutas.dados.
    LinhasBrutas brutas;
    while (leitura.Ler(brutas, 7)) {
    }
    std::vector<std::vector<QVariant>> linhas;
    std::size_t posicao = 0;
    for (int i = 0; i < brutas.quantas; ++i) {
      std::vector<QVariant> valores;
      leitura.Colunas().Converter(brutas, posicao, valores);
      linhas.push_back(std::move(valores));
    }
    // The conversions must use exactly the raw data that was read, no more and no less.
    EXPECT_EQ(posicao, brutas.dados.size());
    return linhas;
  }

  // The statement's connection takes another one afterwards.
  void ConexaoLivre() const {
    // Runs a plain statement on the same connection. If the reading had left a result behind, this
    // would fail with the client out of sync.
    QSqlQuery query(Banco());
    ASSERT_TRUE(query.exec(QStringLiteral("select 7"))) << query.lastError().text().toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 7);
  }
};

// Compares metadata and values for the common MariaDB column types. The table has one row of
// ordinary values, one row of nulls and one row of edge values: zero dates, the lowest TIME, empty
// strings and a tiny negative double.
TEST_F(LeituraContinuaTest, ColumnsAndValuesAreTheOnesQtsDriverGives) {
  Sql(QStringLiteral(
      "create table tipos (id int primary key auto_increment, pequeno tinyint, curto smallint unsigned, medio "
      "mediumint, grande bigint, grandesem bigint unsigned, semsinal int unsigned, real1 double, real2 float, "
      "decimal1 decimal(12,3), dia date, momento datetime, carimbo timestamp null, hora time, ano year, texto "
      "varchar(40), fixo char(5), textobin varchar(10) collate utf8mb4_bin, longo text, bytes varbinary(10), "
      "bolha blob, lista enum('A','B'), bits bit(8))"));
  Sql(QStringLiteral(
      "insert into tipos values (null, -5, 65000, -8000000, -9000000000, 18000000000000000000, 4000000000, "
      "2.5, 1.25, 12345.678, '2026-12-13', '2026-12-13 16:45:07', '2026-01-02 03:04:05', '12:34:56', 2026, "
      "'CAIXA D''ÁGUA', 'AB', 'Bin', 'texto longo', x'00ff41', x'0102', 'B', b'101'), "
      "(null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
      "null, null, null, null, null, null), "
      "(null, 0, 0, 0, 0, 0, 0, -0.001, 0, 0, '0000-00-00', '0000-00-00 00:00:00', null, '-838:59:59', 0, '', "
      "'', '', '', '', '', 'A', b'0')"));
  // As text, and prepared with a value bound: the same columns and values.
  const ComandoSql comandos[] = {{{QStringLiteral("select * from tipos order by id")}, {}},
                                 {{QStringLiteral("select * from tipos where id > ? order by id")}, {Numero("0")}}};
  // Each command is read once as plain text and once prepared with a bound value. Both forms are
  // compared with Qt's result for the plain-text form, comandos[0].
  for (const ComandoSql& comando : comandos) {
    SCOPED_TRACE(comando.Texto().toStdString());
    QSqlQuery qt(Banco());
    qt.setForwardOnly(true);
    ASSERT_TRUE(qt.exec(comandos[0].Texto())) << qt.lastError().text().toStdString();
    const QSqlRecord esperado = qt.record();
    std::vector<std::vector<QVariant>> linhasQt;
    while (qt.next()) {
      std::vector<QVariant> valores;
      for (int c = 0; c < esperado.count(); ++c) valores.push_back(qt.value(c));
      linhasQt.push_back(std::move(valores));
    }
    // finish() releases Qt's result set, so the connection is free for the reading that follows on
    // it.
    qt.finish();

    LeituraContinua leitura(Banco(), comando.Texto(), comando.valores);
    ASSERT_FALSE(leitura.Falhou()) << leitura.Erro().text().toStdString();
    const QSqlRecord registro = leitura.Colunas().Registro();
    ASSERT_EQ(registro.count(), esperado.count());
    // Each column must match Qt's in name, type and table name.
    for (int c = 0; c < registro.count(); ++c) {
      SCOPED_TRACE(esperado.fieldName(c).toStdString());
      EXPECT_EQ(registro.fieldName(c), esperado.fieldName(c));
      EXPECT_EQ(registro.field(c).metaType(), esperado.field(c).metaType());
      EXPECT_EQ(registro.field(c).tableName(), esperado.field(c).tableName());
    }
    const auto linhas = Linhas(leitura);
    ASSERT_EQ(linhas.size(), linhasQt.size());
    for (std::size_t l = 0; l < linhas.size(); ++l)
      for (int c = 0; c < esperado.count(); ++c) {
        SCOPED_TRACE(testing::Message() << "row " << l << ", " << esperado.fieldName(c).toStdString());
        const QVariant& nosso = linhas[l][static_cast<std::size_t>(c)];
        const QVariant& doQt = linhasQt[l][static_cast<std::size_t>(c)];
        // Type and nullness are checked apart from equality, so a failure shows which of them
        // differs.
        EXPECT_EQ(nosso.metaType(), doQt.metaType());
        EXPECT_EQ(nosso.isNull(), doQt.isNull());
        EXPECT_EQ(nosso, doQt);
      }
    // Reading to the end must not have turned into a failure.
    EXPECT_FALSE(leitura.Falhou());
    ConexaoLivre();
  }
}

// Runs twice: once with the width written into the text, and once with it bound as a parameter,
// which takes the prepared path.
TEST_F(LeituraContinuaTest, TheFirstRowsComeWhileTheServerStillWorksAndAnInterruptionEndsTheRest) {
  // Wide rows, so the server sends the first ones before it reaches the pause.
  for (const QVariantList& largura : {QVariantList(), QVariantList{Numero("200")}}) {
    SCOPED_TRACE(largura.size());
    // At row 400 the server sleeps 60 seconds. Row 300 can therefore only be read if rows reach
    // the client while the statement still runs.
    LeituraContinua leitura(Banco(),
                            QStringLiteral("select seq, repeat('x', %1), if(seq = 400, sleep(60), 0) from seq_1_to_500")
                                .arg(largura.isEmpty() ? QStringLiteral("200") : QStringLiteral("?")),
                            largura);
    ASSERT_FALSE(leitura.Falhou()) << leitura.Erro().text().toStdString();
    LinhasBrutas primeiras;
    ASSERT_TRUE(leitura.Ler(primeiras, 300));
    EXPECT_EQ(primeiras.quantas, 300);
    // This connection's statement must still be listed with its sleep. That proves the 300 rows
    // arrived before the server finished.
    const QString estado = Value(QStringLiteral("select count(*) from information_schema.processlist where id = %1 "
                                                "and info like '%sleep(60)%'")
                                     .arg(LeituraContinua::IdConexao(Banco())))
                               .toString();
    EXPECT_EQ(estado, QStringLiteral("1")) << "the statement still runs on the server";

    // Kills only the running statement and not the connection, which is why the connection must
    // still serve afterwards.
    Sql(QStringLiteral("kill query %1").arg(LeituraContinua::IdConexao(Banco())));
    LinhasBrutas resto;
    while (leitura.Ler(resto, 50)) {
    }
    // Only the rows before the pause (up to about row 400) can still come, so fewer than the
    // remaining 200 arrive.
    EXPECT_LT(resto.quantas, 200);
    ASSERT_TRUE(leitura.Falhou());
    // 1317 is MariaDB's query-interrupted error.
    EXPECT_EQ(leitura.Erro().nativeErrorCode(), QStringLiteral("1317"));
    ConexaoLivre();
  }
}

// Reads only 10 of 3000 rows and then destroys the reading. The connection must take a new
// statement afterwards, both for the plain form and for the prepared form.
TEST_F(LeituraContinuaTest, RowsLeftUnreadAreDroppedAndTheConnectionServesAgain) {
  Sql(QStringLiteral("insert into cadprod (codprod, descricao) select seq, concat('ITEM ', seq) from seq_1_to_3000"));
  const ComandoSql comandos[] = {
      {{QStringLiteral("select * from cadprod order by descricao")}, {}},
      {{QStringLiteral("select * from cadprod where codprod > ? order by descricao")}, {Numero("0")}}};
  for (const ComandoSql& comando : comandos) {
    {
      LeituraContinua leitura(Banco(), comando.Texto(), comando.valores);
      LinhasBrutas linhas;
      ASSERT_TRUE(leitura.Ler(linhas, 10));
      std::size_t posicao = 0;
      std::vector<QVariant> valores;
      leitura.Colunas().Converter(linhas, posicao, valores);
      // Sorted as text, 'ITEM 1' comes before 'ITEM 10' and 'ITEM 100', so it is first.
      EXPECT_EQ(valores[1].toString(), QStringLiteral("ITEM 1"));
    }
    ConexaoLivre();
  }
}

// Each failing case must report the same server error number and database text that Qt's driver
// gives for the same statement.
TEST_F(LeituraContinuaTest, AFailingStatementSaysWhyAsTheDriverDoes) {
  struct Caso {
    QString sql;
    QVariantList valores;
    QString numero;
  };
  // 1146 is MariaDB's missing-table error and 1064 its syntax error. The third case fails on a
  // statement prepared with a bound value.
  const Caso casos[] = {
      {{QStringLiteral("select * from naoexiste")}, {}, QStringLiteral("1146")},
      {{QStringLiteral("select from")}, {}, QStringLiteral("1064")},
      {{QStringLiteral("select * from naoexiste where codprod = ?")}, {Numero("1")}, QStringLiteral("1146")}};
  for (const Caso& caso : casos) {
    QSqlQuery qt(Banco());
    // Qt's driver runs the same case, to get the error text to compare against.
    EXPECT_FALSE(ExecutarComValores(qt, caso.sql, caso.valores));
    LeituraContinua leitura(Banco(), caso.sql, caso.valores);
    ASSERT_TRUE(leitura.Falhou());
    EXPECT_EQ(leitura.Erro().nativeErrorCode(), caso.numero);
    EXPECT_EQ(leitura.Erro().databaseText(), qt.lastError().databaseText());
    LinhasBrutas linhas;
    // A failed reading yields no rows.
    EXPECT_FALSE(leitura.Ler(linhas, 10));
  }
  ConexaoLivre();

  // Copies of QSqlDatabase share one connection, so this closes the default connection itself.
  // Building a reading on it must report a failure.
  QSqlDatabase fechada = Banco();
  fechada.close();
  LeituraContinua semConexao(fechada, QStringLiteral("select 1"));
  EXPECT_TRUE(semConexao.Falhou());
}

}  // namespace
}  // namespace etiquetas::test
