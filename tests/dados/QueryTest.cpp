/*
 * Tests the Query dataset against the private server, together with its grid model. Covered are
 * how the statement text is built and bound, walking rows and reading fields, local sorting and
 * locating, declared field checks, error texts, and reconnecting after the server restarts. Query
 * keeps a current row that QueryModel and the view follow. DisableControls/EnableControls and
 * LinhaPreservada hold back its row notifications during a walk and tell only where it ended.
 * FormatFloat's pt-BR pictures are tested too, the same kind of format the grid's price column is
 * given.
 */
#include "dados/FormatFloat.h"
#include "dados/LinhaPreservada.h"
#include "dados/Query.h"
#include "janelas/comum/GradeConsulta.h"
#include "dados/QueryModel.h"
#include "tests/apoio/DbTest.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTableView>

using etiquetas::DbError;
using etiquetas::FieldType;
using etiquetas::Query;
using etiquetas::QueryModel;

namespace {

class QueryTest : public etiquetas::test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Five products: two ARRUELA rows to show a stable sort, a null and an empty ean13, and a
    // description with a quote and an accent.
    Sql("insert into cadprod (codprod, descricao, ean13, punit) values "
        "(1, 'PREGO', '789', 2.5), (2, 'ARRUELA', NULL, 1), (3, 'BUCHA', '', 0.75), "
        "(4, 'ARRUELA', '456', 3), (5, 'CAIXA D''ÁGUA', '123', 199.9)");
  }

  // Reads one field from the first row to the end and leaves the query at its end.
  QStringList Column(Query& q, const QString& field) {
    QStringList values;
    for (q.First(); !q.Eof(); q.Next()) values << q.AsString(field);
    return values;
  }
};

TEST_F(QueryTest, LinesJoinWithLineBreaksAndChangingTheTextCloses) {
  Query q;
  q.Add("select codprod from cadprod");
  q.Add(" where codprod < 3");
  // Lines added one at a time are joined with a line break.
  EXPECT_EQ(q.Sql(), "select codprod from cadprod\n where codprod < 3");
  q.Open();
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 2);
  // Clear empties the text and also closes the query.
  q.Clear();
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.Sql(), "");
}

TEST_F(QueryTest, WalksRowsAndReadsFieldsByNameWhateverTheCase) {
  Query q;
  q.SetSql("select codprod, descricao, ean13, punit from cadprod order by codprod");
  q.Open();
  EXPECT_EQ(q.FieldByName("CODPROD").toInt(), 1);
  EXPECT_EQ(Column(q, "Descricao"), QStringList({"PREGO", "ARRUELA", "BUCHA", "ARRUELA", "CAIXA D'ÁGUA"}));
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.AsString("codprod"), "5");  // the last row stays current past the end
  q.First();
  q.Next();
  EXPECT_TRUE(q.FieldByName("ean13").isNull());
  EXPECT_EQ(q.AsString("ean13"), "");
  // Numbers read as text in pt-BR form: 1 stays "1", and 0.75 becomes "0,75".
  EXPECT_EQ(q.AsString("punit"), "1");
  q.Next();
  EXPECT_EQ(q.AsString("punit"), "0,75");
  // Unknown field names throw instead of reading as null.
  EXPECT_THROW(q.FieldByName("nada"), DbError);
}

TEST_F(QueryTest, EmptyResultIsAtTheEndAndReadsNulls) {
  Query q;
  q.SetSql("select * from cadprod where codprod = 0");
  q.Open();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecordCount(), 0);
  // With no rows the current row is -1, and fields read as null instead of throwing.
  EXPECT_EQ(q.CurrentRow(), -1);
  EXPECT_TRUE(q.FieldByName("descricao").isNull());
}

TEST_F(QueryTest, ServerErrorsCarryTheServerText) {
  Query q;
  q.SetSql("select nada from cadprod");
  try {
    q.Open();
    FAIL() << "opened";
  } catch (const DbError& e) {
    // In Portuguese, naming the server, with the server's own text.
    EXPECT_TRUE(QString(e.what()).startsWith(QStringLiteral("O servidor 127.0.0.1"))) << e.what();
    EXPECT_TRUE(QString(e.what()).contains(QStringLiteral(" recusou o comando: Unknown column 'nada' in ")))
        << e.what();
  }
  EXPECT_FALSE(q.Active());
  // A failed Open leaves the query closed. An update has no result set, so Open rejects it, and
  // Refresh on a query never opened throws.
  q.SetSql("update cadprod set punit = 1 where codprod = 1");
  EXPECT_THROW(q.Open(), DbError);
  Query closed;
  EXPECT_THROW(closed.Refresh(), DbError);
}

TEST_F(QueryTest, ExecuteRunsStatementsAndRefreshRereadsTheSameText) {
  Query list;
  list.SetSql("select descricao from cadprod where punit > 2 order by codprod");
  list.Open();
  ASSERT_EQ(list.RecordCount(), 3);
  Query update;
  update.SetSql("update cadprod set punit = 10 where codprod in (2, 3)");
  update.Execute();
  // Execute runs a statement without opening a result, and RowsAffected counts the two rows it
  // changed.
  EXPECT_EQ(update.RowsAffected(), 2);
  EXPECT_FALSE(update.Active());
  QSignalSpy refreshed(&list, &Query::AfterRefresh);
  list.Next();
  // Refresh reruns the same text. The two raised prices now pass punit > 2, giving 5 rows. The
  // current row returns to the first, and AfterRefresh fires once.
  list.Refresh();
  EXPECT_EQ(refreshed.count(), 1);
  EXPECT_EQ(list.RecordCount(), 5);
  EXPECT_EQ(list.CurrentRow(), 0);
}

TEST_F(QueryTest, LocalSortAscDescAndBackToTheStatementOrder) {
  Query q;
  q.SetSql("select codprod, descricao, punit from cadprod order by codprod");
  q.Open();
  // Sorted locally by description: ARRUELA (2, 4), then BUCHA, CAIXA D'ÁGUA and PREGO.
  q.SetIndexFieldNames("descricao ASC");
  // Equal keys keep the statement's order.
  EXPECT_EQ(Column(q, "codprod"), QStringList({"2", "4", "3", "5", "1"}));
  // Descending prices 199.9, 3, 2.5, 1, 0.75 give the codes 5, 4, 1, 2, 3.
  q.SetIndexFieldNames("punit DESC");
  EXPECT_EQ(Column(q, "codprod"), QStringList({"5", "4", "1", "2", "3"}));
  q.Refresh();  // the sort holds across a refresh
  EXPECT_EQ(q.AsString("codprod"), "5");
  // An empty sort goes back to the order the server returned.
  q.SetIndexFieldNames("");
  EXPECT_EQ(Column(q, "codprod"), QStringList({"1", "2", "3", "4", "5"}));
  // Sorting on a field the result lacks throws.
  EXPECT_THROW(q.SetIndexFieldNames("nada ASC"), DbError);
}

TEST_F(QueryTest, LocateFindsExactValuesInTheCurrentOrder) {
  Query q;
  q.SetSql("select codprod, descricao from cadprod order by codprod");
  q.Open();
  QSignalSpy moved(&q, &Query::CurrentRowChanged);
  // Locate moves to the first match and emits CurrentRowChanged once. In statement order, codprod
  // 4 is row 3.
  EXPECT_TRUE(q.Locate("codprod", 4));
  EXPECT_EQ(q.CurrentRow(), 3);
  EXPECT_EQ(moved.count(), 1);
  // The search starts from the top in the current order, so the first ARRUELA is codprod 2 even
  // though row 3 was current.
  EXPECT_TRUE(q.Locate("descricao", "ARRUELA"));
  EXPECT_EQ(q.AsString("codprod"), "2");
  EXPECT_TRUE(q.Locate("codprod", "5"));
  // Matching is exact. A missing value or a lowercase prefix finds nothing and leaves the current
  // row as it was.
  EXPECT_FALSE(q.Locate("codprod", 9));
  EXPECT_FALSE(q.Locate("descricao", "arr"));
  EXPECT_EQ(q.AsString("codprod"), "5");
}

// A walk (the print job reading the list) does not move the grid row by row:
// what shows the current row is told once, where the walk left it.
TEST_F(QueryTest, AWalkWithControlsDisabledTellsOnlyWhereItEnded) {
  Query q;
  q.SetSql("select codprod, descricao from cadprod order by codprod");
  q.Open();
  q.SetCurrentRow(1);
  QSignalSpy moved(&q, &Query::CurrentRowChanged);
  // Disabling nests: two Disables need two Enables before the single pending move is told, with
  // the final row 4.
  q.DisableControls();
  q.DisableControls();
  EXPECT_EQ(Column(q, "codprod"), QStringList({"1", "2", "3", "4", "5"}));
  q.EnableControls();
  EXPECT_EQ(moved.count(), 0);
  q.EnableControls();
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved.at(0).at(0).toInt(), 4);
  q.EnableControls();  // one too many changes nothing
  q.DisableControls();
  q.EnableControls();  // nothing moved: nothing to tell
  EXPECT_EQ(moved.count(), 1);

  // The walk of a print job: refreshed, read through, back on the user's row.
  q.SetCurrentRow(2);
  moved.clear();
  {
    // Remembers the current codprod and holds back notifications while the query is refreshed and
    // read through. Leaving the block returns to that row and tells it once.
    etiquetas::LinhaPreservada linha(q, "codprod");
    q.Refresh();
    EXPECT_EQ(Column(q, "descricao").size(), 5);
    EXPECT_EQ(moved.count(), 0);
  }
  // Row 2 is codprod 3 again, found by its code after the refresh.
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
  EXPECT_EQ(q.AsString("codprod"), "3");
  q.Next();
  EXPECT_EQ(moved.count(), 2);  // and it follows again
}

TEST_F(QueryTest, DeclaredFieldsMustExistWithTheirTypes) {
  Query q;
  q.SetSql("select codprod, descricao, punit, dtcadastro from cadprod");
  // Declared fields are checked on Open against the result's columns by name and type.
  q.SetFields({{"codprod", FieldType::Integer},
               {"descricao", FieldType::String, 100},
               {"punit", FieldType::Float},
               {"dtcadastro", FieldType::Date}});
  EXPECT_NO_THROW(q.Open());
  struct Case {
    etiquetas::FieldDef field;
    const char* message;
  };
  const Case cases[] = {
      {{"codprod", FieldType::LargeInt}, "Type mismatch for field 'codprod', expecting: LargeInt actual: Integer"},
      {{"descricao", FieldType::Integer}, "Type mismatch for field 'descricao', expecting: Integer actual: String"},
      {{"punit", FieldType::String}, "Type mismatch for field 'punit', expecting: String actual: Float"},
      {{"ouro", FieldType::String}, "Field 'ouro' not found"},
  };
  // Each mismatch throws with the exact text given and leaves the query closed.
  for (const Case& c : cases) {
    q.SetFields({c.field});
    try {
      q.Open();
      ADD_FAILURE() << c.message;
    } catch (const DbError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(q.Active());
  }
}

TEST_F(QueryTest, BoundValuesAreDataAndARefreshBindsThemAgain) {
  Query q;
  q.SetSql("select count(*) n from cadprod where descricao = ?");
  // The bound value is sent as data, so the quoted text matches no description and the count is 0.
  q.Bind(QStringLiteral("X' or '1'='1"));
  q.Open();
  EXPECT_EQ(q.AsString("n"), "0");
  q.SetSql("select codprod from cadprod where descricao = ?");
  EXPECT_TRUE(q.Valores().isEmpty()) << "a new text drops the values of the old one";
  q.Bind(QStringLiteral("CAIXA D'ÁGUA"));
  q.Open();
  EXPECT_EQ(q.AsString("codprod"), "5");
  Sql("update cadprod set codprod = 6 where codprod = 5");
  // Refresh binds the same value again and sees the changed code.
  q.Refresh();
  EXPECT_EQ(q.AsString("codprod"), "6");
  q.Clear();
  q.Add(etiquetas::ComandoSql{{"insert into cadprod (codprod, descricao,", "ean13, referencia) values (?, ?, ?, ?)"},
                              {etiquetas::Numero("-12"), QStringLiteral("a\\b'c"), QString(), QVariant()}});
  // TextoComValores renders the statement with its values written in. The number is unquoted,
  // texts are quoted as given, an empty QString becomes '' and an invalid QVariant becomes NULL.
  EXPECT_EQ(etiquetas::TextoComValores(q.Sql(), q.Valores()),
            "insert into cadprod (codprod, descricao,\nean13, referencia) values (-12, 'a\\b'c', '', NULL)");
  q.Execute();
  EXPECT_EQ(Value("select descricao from cadprod where codprod = -12").toString(), "a\\b'c");
  EXPECT_EQ(Value("select ean13 is not null and ean13 = '' from cadprod where codprod = -12").toInt(), 1)
      << "a null text is the empty text";
  EXPECT_EQ(Value("select referencia is null from cadprod where codprod = -12").toInt(), 1);
}

// In the pictures ',' groups thousands and '.' marks the decimals, while the output uses the pt-BR
// separators. Halves round up even where the double lies just under them (1.005 gives 1,01). A
// negative that rounds to zero loses its sign, and zero-padding never cuts digits (123 with "00").
TEST(FormatFloat, PicturesWithPtBrSeparators) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"##,##0.00", 1234.5, "1.234,50"},
      {"##,##0.00", 0, "0,00"},
      {"##,##0.00", 1234567.891, "1.234.567,89"},
      {"##,##0.00", -12.5, "-12,50"},
      {"0.00", 1234.5, "1234,50"},
      {"0.00", 1.005, "1,01"},
      {"0.00", 0.125, "0,13"},
      {"00", 16.25, "16"},
      {"00", 6.76, "07"},
      {"00", 7, "07"},
      {"00", 123, "123"},
      {"00", 12.5, "13"},
      {"0.00", -0.001, "0,00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(etiquetas::FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
}

// Same fixture and data, for QueryModel over a Query.
class QueryModelTest : public QueryTest {};

TEST_F(QueryModelTest, GridFetchesInChunksAndFollowsTheCurrentRow) {
  // Adds 1000 rows for 1005 in all, more than one chunk. Price is seq * 1000.5, so row 5 (codprod
  // 101) costs 1000.5.
  Sql("insert into cadprod (codprod, descricao, punit) "
      "select seq + 100, concat('ITEM ', seq), seq * 1000.5 from seq_1_to_1000");
  Query q;
  q.SetSql("select codprod, descricao, punit from cadprod order by codprod");
  q.Open();
  // Each column is given a title, field, width, format and background. The third column has no
  // field and reads as empty text.
  QueryModel model(q, {{"CÓDIGO", "codprod", 60, {}, {}},
                       {"PREÇO", "punit", 79, "##,##0.00", QColor(255, 255, 187)},
                       {"", "", -1, {}, {}}});
  QTableView view;
  LigarGrade(model, view);
  // The model first shows one chunk and the query has not converted every row, yet RecordCount
  // already knows all 1005.
  EXPECT_EQ(model.rowCount(), QueryModel::kChunk);
  EXPECT_LT(q.FetchedCount(), 1005);
  EXPECT_EQ(q.RecordCount(), 1005);  // known without converting every row
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "PREÇO");
  EXPECT_EQ(view.columnWidth(1), 79);
  EXPECT_EQ(model.data(model.index(5, 1)).toString(), "1.000,50");
  EXPECT_EQ(model.data(model.index(6, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 187));
  EXPECT_EQ(model.data(model.index(6, 2)).toString(), "");

  // codprod 900 (seq 800) is row 804, beyond the first chunk. The model fetches up to it, and the
  // view's current index follows.
  ASSERT_TRUE(q.Locate("codprod", 900));
  EXPECT_EQ(view.currentIndex().row(), q.CurrentRow());
  EXPECT_GT(model.rowCount(), q.CurrentRow());
  // The link also runs the other way: selecting a row in the view moves the query.
  view.selectRow(10);
  EXPECT_EQ(q.CurrentRow(), 10);

  q.Close();
  // Closing the query empties the model.
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(QueryModelTest, GridScrollsToTheQueryRowOnceTheProgramYields) {
  Sql("insert into cadprod (codprod, descricao) select seq + 100, concat('ITEM ', seq) from seq_1_to_300");
  Query q;
  q.SetSql("select codprod, descricao from cadprod order by codprod");
  q.Open();
  QueryModel model(q, {{"CÓDIGO", "codprod", 60, {}, {}}});
  QTableView view;
  LigarGrade(model, view);
  view.resize(200, 150);
  view.show();

  // Walks to row 250, beyond what a 150-pixel-high view shows.
  for (q.First(); !q.Eof() && q.CurrentRow() < 250; q.Next()) {
  }
  EXPECT_EQ(view.currentIndex().row(), 250);  // the selection follows at once
  // The scroll waits for the event loop, while the current index moved at each step.
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));
}

// Each statement must run exactly once after the restart. The insert adds one row, and the update
// raises 2.5 to 3.5, not 4.5.
TEST_F(QueryTest, AServerRestartIsMetByReconnectingOnceAndEachStatementRunsOnce) {
  const struct {
    const char* caso;
    const char* sql;
    QString depois;  // what the statement left, read back
  } casos[] = {
      {"read", "select descricao from cadprod where codprod=1", "PREGO"},
      {"insert", "insert into cadprod (codprod, descricao) values (90, 'NOVO')", "1"},
      {"update", "update cadprod set punit=punit+1 where codprod=1", "3.5"},
  };
  const QString verificacoes[] = {QString(), "select count(*) from cadprod where codprod=90",
                                  "select punit from cadprod where codprod=1"};
  int i = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    Query q;
    q.SetSql(QString::fromUtf8(caso.sql));
    // The restart leaves the connection dead. Execute must notice this, reconnect and run the
    // statement.
    DesligarServidor();
    ReligarServidor();
    ASSERT_NO_THROW(q.Execute());
    // A read opens a result and is checked directly. The other statements are checked with their
    // verificacoes query.
    if (q.Active())
      EXPECT_EQ(q.AsString("descricao"), caso.depois);
    else
      EXPECT_EQ(Value(verificacoes[i]).toString(), caso.depois);
    ++i;
  }
}

// A lookup per keystroke: the same read with other values is not prepared
// again, and a connection reopened meanwhile (by this query or another) is
// met with the statement prepared afresh.
TEST_F(QueryTest, AReadRunAgainWithOtherValuesIsPreparedOnceAndOutlivesAReconnection) {
  // The server's running count of statements prepared.
  const auto preparados = [this] {
    return Value(
               "select variable_value from information_schema.global_status "
               "where variable_name = 'COM_STMT_PREPARE'")
        .toInt();
  };
  Query q;
  const auto ler = [&q](const char* codprod) {
    q.Clear();
    q.Add(etiquetas::ComandoSql{{"select descricao from cadprod where codprod=?"}, {etiquetas::Numero(codprod)}});
    q.Open();
    return q.AsString("descricao");
  };
  EXPECT_EQ(ler("1"), "PREGO");
  // Taken after the first read prepared the statement. The next two reads must reuse it, so the
  // count must not grow.
  const int antes = preparados();
  EXPECT_EQ(ler("2"), "ARRUELA");
  EXPECT_EQ(ler("3"), "BUCHA");
  EXPECT_EQ(preparados(), antes);

  DesligarServidor();
  ReligarServidor();
  // After a restart, the same read prepares again on the new connection.
  EXPECT_EQ(ler("4"), "ARRUELA");
  DesligarServidor();
  ReligarServidor();
  Query outra;
  outra.SetSql("select count(*) n from cadprod");
  outra.Open();
  // The other query reconnected on its own and sees all five products.
  EXPECT_EQ(outra.AsString("n"), "5");
  EXPECT_EQ(ler("5"), QStringLiteral("CAIXA D'ÁGUA"));
}

TEST_F(QueryTest, AServerStillAwayIsNamedAndTheNextStatementReconnects) {
  Query q;
  q.SetSql("insert into cadprod (codprod, descricao) values (91, 'OUTRO')");
  // While the server is down, Execute throws a Portuguese text naming the host and port.
  DesligarServidor();
  try {
    q.Execute();
    ADD_FAILURE() << "no error";
  } catch (const DbError& erro) {
    const QString texto = QString::fromUtf8(erro.what());
    EXPECT_TRUE(texto.startsWith("A conexão com o banco de dados no servidor 127.0.0.1 (porta " +
                                 QString::number(Server().Port()) + ") foi perdida"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("Verifique se o servidor está ligado")) << texto.toStdString();
  }
  // Once the server is back, the same query reconnects and the insert lands.
  ReligarServidor();
  q.Execute();
  EXPECT_EQ(Value("select count(*) from cadprod where codprod=91").toInt(), 1);
}

}  // namespace
