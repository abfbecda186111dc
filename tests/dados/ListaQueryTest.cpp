/*
 * Tests the label list: the exact statement sent for a user, and how opening it depends on the
 * etiquetas table's columns before and after Upgrade. AbrirLista opens a Query on that statement
 * and checks the field types. An INT quantity or a missing qtembalagem column makes it throw
 * DbError, and the upgraded schema lets it open.
 */
#include "dados/ListaQuery.h"
#include "tests/apoio/DbTest.h"

using etiquetas::DbError;
using etiquetas::Query;

namespace {

class ListaQueryTest : public etiquetas::test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Three products, with a filled, a null and an empty ean13.
    Sql("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
        "(1, 'PREGO', '7891000100103', 'P1', 2.5), (2, 'ARRUELA', NULL, 'A2', 1), (3, 'BUCHA', '', 'B3', 0.75)");
  }

  // Inserts one label row for user `usuario`. Its referencia is R followed by the product code.
  void AddRow(int codprod, double prunit, int quantidade, int usuario, const QString& fabricante = "F") {
    Sql(QString("insert into etiquetas (codprod, referencia, prunit, quantidade, CodUsur, codfabricante) "
                "values (%1, 'R%1', %2, %3, %4, '%5')")
            .arg(codprod)
            .arg(prunit)
            .arg(quantidade)
            .arg(usuario)
            .arg(fabricante));
  }
};

TEST_F(ListaQueryTest, StatementReadsAsTheShopSoftwareSendsIt) {
  EXPECT_EQ(etiquetas::ListaSql("4"),
            (etiquetas::ComandoSql{
                {"select   cadprod.ean13,etiquetas.qtembalagem, cadprod.codprod,cadprod.descricao,"
                 "etiquetas.codfabricante, etiquetas.prunit,etiquetas.referencia,ETIQUETAS.QUANTIDADE QT, cadprod.ouro "
                 "from cadprod,etiquetas where cadprod.codprod=etiquetas.codprod AND etiquetas.CodUsur=? group by "
                 "cadprod.codprod,cadprod.descricao,etiquetas.codfabricante,etiquetas.prunit order by "
                 "cadprod.descricao"},
                {etiquetas::Numero("4")}}));
  // The user code is bound as a number, so anything other than digits, including an empty code,
  // throws before reaching the server.
  EXPECT_THROW(etiquetas::ListaSql("4 or 1=1"), DbError);
  EXPECT_THROW(etiquetas::ListaSql(""), DbError);
}

TEST_F(ListaQueryTest, OldSchemaFailsUntilTheUpgrades) {
  AddRow(1, 2.5, 3, 7);
  Query lista;
  // Adds qtembalagem so that only the quantity type is wrong. QT comes back as an INT while the
  // list expects a large integer.
  Sql("ALTER TABLE Etiquetas ADD QtEmbalagem INT DEFAULT 0");
  try {
    etiquetas::AbrirLista(lista, "7");
    FAIL() << "opened with an INT quantidade";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "Type mismatch for field 'QT', expecting: LargeInt actual: Integer");
  }
  // Widening quantidade to bigint is enough for the list to open.
  Sql("alter table etiquetas change quantidade quantidade bigint");
  etiquetas::AbrirLista(lista, "7");
  EXPECT_EQ(lista.RecordCount(), 1);
  EXPECT_EQ(lista.FieldByName("QT").toLongLong(), 3);
}

// With a bigint quantidade but no qtembalagem column, opening still fails.
TEST_F(ListaQueryTest, WithoutQtEmbalagemTheListDoesNotOpen) {
  Sql("alter table etiquetas change quantidade quantidade bigint");
  Query lista;
  EXPECT_THROW(etiquetas::AbrirLista(lista, "7"), DbError);
}

class ListaUpgradedTest : public ListaQueryTest {
 protected:
  ListaUpgradedTest() : ListaQueryTest() {}
  void SetUp() override {
    ListaQueryTest::SetUp();
    // Upgrade brings the table to the shape the list needs before each test.
    Upgrade();
  }
};

TEST_F(ListaUpgradedTest, RowsOfOneUserOnlyGroupedAndByDescription) {
  AddRow(1, 2.5, 3, 7);
  AddRow(1, 2.5, 3, 7);  // the same product twice with the same price and maker shows once
  AddRow(2, 1, 5, 7);
  AddRow(3, 0.75, 1, 8);
  Query lista;
  etiquetas::AbrirLista(lista, "7");
  // User 7 has two rows, ARRUELA sorting before PREGO. User 8's row is left out.
  ASSERT_EQ(lista.RecordCount(), 2);
  EXPECT_EQ(lista.AsString("descricao"), "ARRUELA");
  EXPECT_TRUE(lista.FieldByName("ean13").isNull());  // listed all the same
  EXPECT_EQ(lista.AsString("ean13"), "");
  // AddRow leaves qtembalagem unset, and it reads 0.
  EXPECT_EQ(lista.FieldByName("qtembalagem").toInt(), 0);
  lista.Next();
  EXPECT_EQ(lista.AsString("ean13"), "7891000100103");
  EXPECT_EQ(lista.FieldByName("QT").toLongLong(), 3);
  EXPECT_DOUBLE_EQ(lista.FieldByName("prunit").toDouble(), 2.5);

  // A user with no rows opens an empty list that is already at its end.
  etiquetas::AbrirLista(lista, "9");
  EXPECT_EQ(lista.RecordCount(), 0);
  EXPECT_TRUE(lista.Eof());
}

}  // namespace
