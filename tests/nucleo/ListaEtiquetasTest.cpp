// Texts and statements of the label entry.
#include "nucleo/ComandosLista.h"
#include "nucleo/ListaEtiquetas.h"
#include "nucleo/Procuras.h"
#include "dados/LeituraContinua.h"

#include "tests/apoio/DbTest.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace etiquetas {
namespace {

// The test locale uses a decimal comma and a point for grouping.
const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);

TEST(Quantidade, NumbersAreTakenAsNumbersAndRoundedUpToWholeLabels) {
  // Each case pairs the typed text with the quantity text expected, or with nullopt when the text
  // is no number.
  const struct {
    const char* digitado;
    std::optional<QString> esperado;
  } casos[] = {
      {"3", "3"},
      {" 12 ", "12"},
      {"007", "007"},
      {"2,5", "3"},  // not 25: a decimal comma is a decimal comma
      {"2,0", "2"},
      {"0,1", "1"},
      {"2.5", "3"},       // typed with a point on a comma locale
      {"1.000", "1000"},  // grouping of the locale
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-2", std::nullopt},
      {"3 un", std::nullopt},
      {"1 or 1=1", std::nullopt},
      {"1;delete from etiquetas", std::nullopt},
  };
  // "007" keeps its zeros and " 12 " loses its spaces. Any fraction rounds up, so "0,1" is one
  // label. A negative or anything besides a number gives nullopt.
  for (const auto& caso : casos)
    EXPECT_EQ(QuantidadeSql(QString::fromUtf8(caso.digitado), kPtBr), caso.esperado) << caso.digitado;
}

// Where QuantidadeSql gives nullopt, the entry box keeps only the digits: "3 un" gives "3", "1) or
// (1=1" gives "111", and text without a digit gives the eleven-zero text.
TEST(Quantidade, TheEntryBoxFallsBackToItsDigits) {
  EXPECT_EQ(QuantidadeEtiquetasSql(QStringLiteral("2,5"), kPtBr), QStringLiteral("3"));
  EXPECT_EQ(QuantidadeEtiquetasSql(QStringLiteral("3 un"), kPtBr), QStringLiteral("3"));
  EXPECT_EQ(QuantidadeEtiquetasSql(QStringLiteral("1) or (1=1"), kPtBr), QStringLiteral("111"));
  EXPECT_EQ(QuantidadeEtiquetasSql(QStringLiteral("abc"), kPtBr), QStringLiteral("00000000000"));
  EXPECT_EQ(QuantidadeEtiquetasSql(QString(), kPtBr), QStringLiteral("00000000000"));
}

// The panel box does not fall back to digits: anything that is no number throws ValorInvalido.
TEST(Quantidade, ThePanelBoxRefusesWhatIsNotANumber) {
  EXPECT_EQ(QuantidadePainelSql(QStringLiteral("9"), kPtBr), QStringLiteral("9"));
  EXPECT_EQ(QuantidadePainelSql(QStringLiteral("2,5"), kPtBr), QStringLiteral("3"));
  for (const char* texto : {"", "abc", "1 or 1=1", "5; delete from etiquetas"})
    EXPECT_THROW(QuantidadePainelSql(QString::fromUtf8(texto), kPtBr), ValorInvalido) << texto;
}

TEST(Quantidade, AboveTheBoundIsRefusedInTheEntryAndThePanel) {
  // "99998,5" rounds up to 99999, exactly the bound, so it passes in both boxes.
  for (const char* texto : {"99999", "099999", "99998,5", "1"}) {
    EXPECT_NO_THROW(QuantidadeEtiquetasSql(QString::fromUtf8(texto), kPtBr)) << texto;
    EXPECT_NO_THROW(QuantidadePainelSql(QString::fromUtf8(texto), kPtBr)) << texto;
  }
  // "99999,5" rounds up to 100000 and is refused. "1.000.000" reads as a million once grouping is
  // taken into account.
  for (const char* texto : {"100000", "99999,5", "7891010650537", "12345678901234567890", "1.000.000"}) {
    EXPECT_THROW(QuantidadeEtiquetasSql(QString::fromUtf8(texto), kPtBr), ValorInvalido) << texto;
    EXPECT_THROW(QuantidadePainelSql(QString::fromUtf8(texto), kPtBr), ValorInvalido) << texto;
  }
  // Only the digits of a text that is no number count, and they are bounded too.
  EXPECT_THROW(QuantidadeEtiquetasSql(QStringLiteral("789 101 065"), kPtBr), ValorInvalido);
  EXPECT_EQ(kMaxEtiquetasPorItem, 99999);
}

// A code of one character names no product; a code of two characters does.
TEST(CodigoDoProduto, ShortCodesNameNoProductAndScannedShortCodesAreFound) {
  EXPECT_FALSE(CodigoDeProduto(QString()));
  EXPECT_FALSE(CodigoDeProduto(QStringLiteral("7")));
  EXPECT_TRUE(CodigoDeProduto(QStringLiteral("17")));
  const struct {
    const char* lido;
    std::optional<QString> armazenado;
  } casos[] = {
      {"0000000000048", "48"},         {"0000001234567", "1234567"},
      {"0000000000007", std::nullopt},  // one character names nothing
      {"000000000048", std::nullopt},   // 12 digits
      {"7891000000011", std::nullopt},  // a manufacturer's code is itself
      {"00000000000A8", std::nullopt}, {"", std::nullopt},
  };
  // A scanned 13-digit code of leading zeros followed by the code gives the code without the
  // zeros: "0000000000048" gives "48". Twelve digits, a letter, a first digit other than zero, or
  // a single character left over all give nullopt.
  for (const auto& caso : casos)
    EXPECT_EQ(CodigoInternoEscaneado(QString::fromUtf8(caso.lido)), caso.armazenado) << caso.lido;
}

// The decimal comma becomes a point, and leading zeros and the sign stay. Grouping, several commas
// or any other text throws.
TEST(Preco, PriceBoxGoesInWithAPointAndOnlyAsANumber) {
  EXPECT_EQ(PrecoSql(QStringLiteral("12,50")), QStringLiteral("12.50"));
  EXPECT_EQ(PrecoSql(QStringLiteral("16")), QStringLiteral("16"));
  EXPECT_EQ(PrecoSql(QStringLiteral("07")), QStringLiteral("07"));
  EXPECT_EQ(PrecoSql(QStringLiteral("-1,5")), QStringLiteral("-1.5"));
  for (const char* texto : {"", "1.234,56", "1,2,3", "0,00,referencia='x'", "1 or 1=1"})
    EXPECT_THROW(PrecoSql(QString::fromUtf8(texto)), ValorInvalido) << texto;
}

// Unlike QuantidadeSql, InteiroSql trims nothing, so " 4" is refused, and so is a fraction; a
// minus sign is allowed.
TEST(Preco, CodesWrittenBareAreWholeNumbers) {
  EXPECT_EQ(InteiroSql(QStringLiteral("4"), QStringLiteral("Código")), QStringLiteral("4"));
  EXPECT_EQ(InteiroSql(QStringLiteral("-7"), QStringLiteral("Código")), QStringLiteral("-7"));
  for (const char* texto : {"", "4 or 1=1", "4.5", " 4"})
    EXPECT_THROW(InteiroSql(QString::fromUtf8(texto), QStringLiteral("Código")), ValorInvalido) << texto;
}

// PrecoDoProduto writes two decimals with the locale's comma and no grouping. A null value gives
// 0,00, and text that is no number gives nullopt.
TEST(Preco, ThePriceTable) {
  EXPECT_EQ(PrecoDoProduto(12.5, kPtBr), QStringLiteral("12,50"));
  EXPECT_EQ(PrecoDoProduto(1234.5, kPtBr), QStringLiteral("1234,50")) << "no thousands separator";
  EXPECT_EQ(PrecoDoProduto(QVariant(), kPtBr), QStringLiteral("0,00"));
  EXPECT_EQ(PrecoDoProduto(QStringLiteral("abc"), kPtBr), std::nullopt);

  // The cents stay: a price label must show the price.
  EXPECT_EQ(PrecoComMarkup(12.5, 30.0, kPtBr), QStringLiteral("16,25"));
  // Worked values: 5.2 × 1.30 = 6.76; 150.81 × 1.10 = 165.891, shown as 165,89; 0.4 × 1.10 = 0.44.
  EXPECT_EQ(PrecoComMarkup(5.2, 30.0, kPtBr), QStringLiteral("6,76"));
  // 5.2f is not exactly 5.2 as a float, yet the result must still read 6,76.
  EXPECT_EQ(PrecoComMarkup(5.2f, 30.0f, kPtBr), QStringLiteral("6,76")) << "FLOAT columns";
  EXPECT_EQ(PrecoComMarkup(150.81, 10.0, kPtBr), QStringLiteral("165,89"));
  EXPECT_EQ(PrecoComMarkup(0.4, 10.0, kPtBr), QStringLiteral("0,44"));
  EXPECT_EQ(PrecoComMarkup(100.0, 30.0, kPtBr), QStringLiteral("130,00"));
  // A markup of zero, below zero or null gives nullopt, not the bare price.
  EXPECT_EQ(PrecoComMarkup(12.5, 0.0, kPtBr), std::nullopt);
  EXPECT_EQ(PrecoComMarkup(12.5, -10.0, kPtBr), std::nullopt);
  EXPECT_EQ(PrecoComMarkup(12.5, QVariant(), kPtBr), std::nullopt);
}

TEST(Lista, RowCountAndSortOrder) {
  // The count has at least two digits: 7 gives "07", while 123 stays "123".
  EXPECT_EQ(TextoRegistros(0), QStringLiteral("REGISTROS 00"));
  EXPECT_EQ(TextoRegistros(7), QStringLiteral("REGISTROS 07"));
  EXPECT_EQ(TextoRegistros(123), QStringLiteral("REGISTROS 123"));

  const QString campo = QStringLiteral("descricao");
  // Sorting on the same field flips between ASC and DESC. No order, or another field's order,
  // starts again at ASC.
  EXPECT_EQ(ProximaOrdenacao(QString(), campo), QStringLiteral("descricao ASC"));
  EXPECT_EQ(ProximaOrdenacao(QStringLiteral("descricao ASC"), campo), QStringLiteral("descricao DESC"));
  EXPECT_EQ(ProximaOrdenacao(QStringLiteral("descricao DESC"), campo), QStringLiteral("descricao ASC"));
  EXPECT_EQ(ProximaOrdenacao(QStringLiteral("QT DESC"), campo), QStringLiteral("descricao ASC"));
}

// Writes small JPEG files into a temporary folder, and each picture's width tells which file
// FotoDoProduto loaded.
class Fotos : public ::testing::Test {
 protected:
  // Draws a red square of the given side, so a loaded picture is identified by its width.
  static void Gravar(const QString& caminho, int lado) {
    QImage imagem(lado, lado, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(caminho, "JPG"));
  }
  // The folder with a trailing separator, as FotoDoProduto joins it to the file name directly.
  QString Pasta() const { return pasta.path() + u'/'; }

  QTemporaryDir pasta;
};

TEST_F(Fotos, ProductPhotoThenLogoThenNothing) {
  Gravar(Pasta() + QStringLiteral("AB-10.jpg"), 10);
  Gravar(Pasta() + QStringLiteral("logo.jpg"), 20);
  // A file with the expected name that holds no picture.
  QFile quebrada(Pasta() + QStringLiteral("QUEBRADA.jpg"));
  ASSERT_TRUE(quebrada.open(QIODevice::WriteOnly));
  quebrada.write("not a picture");
  quebrada.close();

  EXPECT_EQ(FotoDoProduto(Pasta(), QStringLiteral("AB-10")).width(), 10);
  EXPECT_EQ(FotoDoProduto(Pasta(), QStringLiteral("NAO-HA")).width(), 20);
  EXPECT_EQ(FotoDoProduto(Pasta(), QStringLiteral("QUEBRADA")).width(), 20);
  EXPECT_EQ(FotoDoProduto(Pasta(), QString()).width(), 20);
  // Without the separator, the names become siblings of the folder, such as "…AB-10.jpg" and
  // "…logo.jpg". Neither exists, so the image is null with width 0.
  EXPECT_EQ(FotoDoProduto(pasta.path(), QStringLiteral("AB-10")).width(), 0) << "no separator is added to the folder";

  ASSERT_TRUE(QFile::remove(Pasta() + QStringLiteral("logo.jpg")));
  // With logo.jpg gone, a missing product photo gives a null image.
  EXPECT_TRUE(FotoDoProduto(Pasta(), QStringLiteral("NAO-HA")).isNull());
}

TEST_F(Fotos, AnEmptyFolderIsTheCurrentFolder) {
  Gravar(Pasta() + QStringLiteral("AB-10.jpg"), 10);
  const QString antes = QDir::currentPath();
  // An empty folder makes the path just "AB-10.jpg", which resolves against the current folder.
  ASSERT_TRUE(QDir::setCurrent(pasta.path()));
  const QImage foto = FotoDoProduto(QString(), QStringLiteral("AB-10"));
  // The current folder is put back before the check, so a failure does not leave it changed.
  QDir::setCurrent(antes);
  EXPECT_EQ(foto.width(), 10);
}

// The statements against the private server, their values bound.
class ComandosLista : public test::DbTest {
 protected:
  // Runs against the upgraded database schema.
  ComandosLista() : DbTest(Options{.upgraded = true}) {}
};

TEST_F(ComandosLista, StatementsReadAsTheShopsProgramWritesThem) {
  // The barcode clause that both barcode lookups append after their own text.
  const QString semBarras = QStringLiteral(" and (cadprod.ean13 is not null or length(cadprod.ean13)>1)");
  // Each case holds the statement built, its text with ? placeholders, and the values bound to
  // them in order.
  struct Caso {
    ComandoSql comando;
    QString texto;
    QVariantList valores;
  };
  // Values are bound, never written into the text. The price "12,50" is bound as 12.50, and a
  // quantity of "nada" or an empty code becomes the eleven-zero number, as in
  // QuantidadeEtiquetasSql.
  const Caso casos[] = {
      {lista_sql::ProdutoAoDigitar(QStringLiteral("7891")),
       QStringLiteral("select * from cadprod \n where cadprod.ean13 = ?\n") + semBarras,
       {QStringLiteral("7891")}},
      {lista_sql::ProdutoConfirmado(QString()),
       QStringLiteral("select * from cadprod where ean13 = ?\n") + semBarras,
       {QString()}},
      {lista_sql::ProdutoPorCodigo(QStringLiteral("152")),
       QStringLiteral("select * from cadprod where codprod=?"),
       {Numero("152")}},
      {lista_sql::ItemDoUsuario(QStringLiteral("152"), QStringLiteral("4")),
       QStringLiteral("select * from etiquetas where codprod=?\nand CodUsur=?"),
       {Numero("152"), Numero("4")}},
      {lista_sql::Inserir({QStringLiteral("152"), QStringLiteral("AB-10"), QStringLiteral("12,50"), QStringLiteral("3"),
                           QStringLiteral("1"), QStringLiteral("4")}),
       QStringLiteral("INSERT   INTO Etiquetas set  codprod=?,referencia=?,prunit=?,quantidade=?,QtEmbalagem=?,"
                      "CodUsur=?"),
       {Numero("152"), QStringLiteral("AB-10"), Numero("12.50"), Numero("3"), Numero("1"), Numero("4")}},
      {lista_sql::Inserir({QStringLiteral("152"), QStringLiteral("AB-10"), QStringLiteral("0,00"),
                           QStringLiteral("nada"), QStringLiteral("1"), QStringLiteral("4")}),
       QStringLiteral("INSERT   INTO Etiquetas set  codprod=?,referencia=?,prunit=?,quantidade=?,QtEmbalagem=?,"
                      "CodUsur=?"),
       {Numero("152"), QStringLiteral("AB-10"), Numero("0.00"), Numero("00000000000"), Numero("1"), Numero("4")}},
      {lista_sql::AlterarQuantidade(QStringLiteral("9"), QStringLiteral("152"), QStringLiteral("4")),
       QStringLiteral("update Etiquetas set quantidade=? where codprod =?\nand CodUsur=?"),
       {Numero("9"), Numero("152"), Numero("4")}},
      {lista_sql::Excluir(QString(), QStringLiteral("4")),
       QStringLiteral("delete from Etiquetas where codprod= ?\nand CodUsur=?"),
       {Numero("00000000000"), Numero("4")}},
      {lista_sql::Limpar(QStringLiteral("4")), QStringLiteral("delete from etiquetas where CodUsur=?"), {Numero("4")}},
      {lista_sql::Cliente(QString()),
       QStringLiteral("select * from cadcliente where codcli=?"),
       {Numero("00000000000")}},
      {lista_sql::Cliente(QStringLiteral("12")),
       QStringLiteral("select * from cadcliente where codcli=?"),
       {Numero("12")}},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(caso.comando.Texto(), caso.texto);
    EXPECT_EQ(caso.comando.valores, caso.valores) << caso.texto.toStdString();
  }
  // As a refused insert shows it to the user.
  const ComandoSql insercao = casos[4].comando;
  EXPECT_EQ(TextoComValores(insercao.Texto(), insercao.valores),
            QStringLiteral("INSERT   INTO Etiquetas set  codprod=152,referencia='AB-10',prunit=12.50,quantidade=3,"
                           "QtEmbalagem=1,CodUsur=4"));
  // A code that is no whole number is refused while the statement is being built.
  EXPECT_THROW(lista_sql::ProdutoPorCodigo(QStringLiteral("152 or 1=1")), ValorInvalido);
}

TEST_F(ComandosLista, QuotesInTextsStayInsideTheirValue) {
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                     "(1, 'UM', '789', 'R1'), (2, 'DOIS', 'X''Y\\\\', 'R2')"));
  // Opens the statement and collects the codprod of each row returned.
  const auto linhas = [](const ComandoSql& comando) {
    Query consulta;
    consulta.Add(comando);
    consulta.Open();
    QStringList codigos;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) codigos << consulta.AsString(QStringLiteral("codprod"));
    return codigos;
  };
  // Text that would widen the search is compared as a whole barcode and matches nothing.
  EXPECT_EQ(linhas(lista_sql::ProdutoAoDigitar(QStringLiteral("' OR '1'='1"))), QStringList());
  EXPECT_EQ(linhas(lista_sql::ProdutoConfirmado(QStringLiteral("789' OR ean13<>'"))), QStringList());
  // The quote and backslash reach the server as data and find product 2.
  EXPECT_EQ(linhas(lista_sql::ProdutoConfirmado(QStringLiteral("X'Y\\"))), QStringList{QStringLiteral("2")});

  // A reference with a quote and a backslash is stored as it is.
  Query insercao;
  // The reference holds text that would set prunit if it were spliced into the statement.
  insercao.Add(lista_sql::Inserir({QStringLiteral("1"), QStringLiteral("A'B\\',prunit=99,x='"), QStringLiteral("1,00"),
                                   QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("4")}));
  insercao.Execute();
  EXPECT_EQ(Value(QStringLiteral("select referencia from etiquetas where CodUsur=4")).toString(),
            QStringLiteral("A'B\\',prunit=99,x='"));
  // prunit stays 1.0 from "1,00", which shows that ",prunit=99" stayed inside the reference.
  EXPECT_EQ(Value(QStringLiteral("select prunit from etiquetas where CodUsur=4")).toDouble(), 1.0);
}

TEST_F(ComandosLista, AValueWithQuotesABackslashAndWildcardsReachesTheServerAsData) {
  // One value holding a quote, a backslash and both LIKE wildcards.
  const QString nome = QStringLiteral("O'Brien \\ 50%_");
  // Product 8 differs from 7 only where the wildcards stand, so finding it would mean "%" or "_"
  // acted as wildcards.
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                     "(7, 'CAIXA', 'O''Brien \\\\ 50%_', 'R7'), (8, 'TAMPA', 'O''Brien \\\\ 50ab', 'R8')"));
  Sql(QStringLiteral("insert into cadcliente (codcli, cliente) values (3, 'O''Brien \\\\ 50%_ LTDA'), (4, 'OBRIEN')"));
  // Compared as they stand: "%" and "_" match only themselves.
  const auto codigos = [](const ComandoSql& comando, const QString& campo) {
    Query consulta;
    consulta.Add(comando);
    consulta.Open();
    QStringList lidos;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) lidos << consulta.AsString(campo);
    return lidos;
  };
  EXPECT_EQ(codigos(lista_sql::ProdutoConfirmado(nome), QStringLiteral("codprod")), QStringList{QStringLiteral("7")});
  // "O'Brien" finds client 3 but not OBRIEN, so the quote is matched as it stands.
  EXPECT_EQ(codigos(SqlProcuraCliente(QStringLiteral("O'Brien")), QStringLiteral("codcli")),
            QStringList{QStringLiteral("3")});

  // The background search prepares its statement on its own reading.
  const ComandoSql procura = SqlProcuraProduto(nome);
  // LeituraContinua gets the text and the values separately and binds them itself.
  LeituraContinua leitura(QSqlDatabase::database(), procura.Texto(), procura.valores);
  ASSERT_FALSE(leitura.Falhou()) << leitura.Erro().text().toStdString();
  LinhasBrutas brutas;
  // Ler is called with a batch size of 10 until it returns false, and the rows build up in brutas.
  while (leitura.Ler(brutas, 10)) {
  }
  // Only product 7 comes back; product 8 must not match through the wildcards.
  ASSERT_EQ(brutas.quantas, 1);
  std::size_t posicao = 0;
  std::vector<QVariant> valores;
  // Converter turns the raw row at posicao into values in column order, and the ean13 column must
  // hold the value unchanged.
  leitura.Colunas().Converter(brutas, posicao, valores);
  EXPECT_EQ(valores[static_cast<std::size_t>(leitura.Colunas().Registro().indexOf(QStringLiteral("ean13")))], nome);

  Query insercao;
  // The same value stored as a reference must read back unchanged.
  insercao.Add(lista_sql::Inserir({QStringLiteral("7"), nome, QStringLiteral("1,00"), QStringLiteral("1"),
                                   QStringLiteral("1"), QStringLiteral("4")}));
  insercao.Execute();
  EXPECT_EQ(Value(QStringLiteral("select referencia from etiquetas where CodUsur=4")).toString(), nome);
}

// "%", "_" and the backslash typed in a search are looked for as they stand.
TEST_F(ComandosLista, WildcardsTypedInASearchAreText) {
  // Each pair of rows differs only where a wildcard or backslash stands. In the SQL text, "\\\\"
  // is one stored backslash and "\\\\\\\\" is two.
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13) values "
                     "(101, 'DESCONTO 5% A VISTA', '1'), (102, 'DESCONTO 5X A VISTA', '2'),"
                     "(103, 'CABO_USB', '3'), (104, 'CABO-USB', '4'),"
                     "(105, 'PASTA C:\\\\DOCS', '5'), (106, 'PASTA C:DOCS', '6'), (107, 'PASTA C:\\\\\\\\DOCS', '7')"));
  Sql(
      QStringLiteral("insert into cadcliente (codcli, cliente, fantasia) values "
                     "(21, 'LOJA 5% MAIS', NULL), (22, 'LOJA 5X MAIS', NULL), (23, 'ALFA', 'BETA_GAMA'),"
                     "(24, 'ALFA', 'BETA-GAMA'), (25, 'C:\\\\X', NULL), (26, 'C:X', NULL)"));
  // Sorted, so the comparison does not depend on the order the server returns rows in.
  const auto codigos = [](const ComandoSql& comando, const QString& campo) {
    Query consulta;
    consulta.Add(comando);
    consulta.Open();
    QStringList lidos;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) lidos << consulta.AsString(campo);
    lidos.sort();
    return lidos;
  };
  const struct {
    const char* texto;
    QStringList produtos, clientes;
  } casos[] = {
      {"%", {"101"}, {"21"}},         {"5%", {"101"}, {"21"}}, {"%%", {}, {}},
      {"_", {"103"}, {"23"}},         {"O_U", {"103"}, {}},    {"A_G", {}, {"23"}},
      {"\\", {"105", "107"}, {"25"}}, {"C:\\D", {"105"}, {}},  {"C:\\\\D", {"107"}, {}},
      {"C:\\X", {}, {"25"}},          {"\\%", {}, {}},
  };
  // "%%" finds nothing because no stored text has two percent signs in a row. "C:\D" finds only
  // 105, while "C:\\D" finds only 107. "\%" occurs in no stored text.
  for (const auto& caso : casos) {
    const QString texto = QString::fromUtf8(caso.texto);
    EXPECT_EQ(codigos(SqlProcuraProduto(texto), QStringLiteral("codprod")), caso.produtos) << caso.texto;
    EXPECT_EQ(codigos(SqlProcuraCliente(texto), QStringLiteral("codcli")), caso.clientes) << caso.texto;
  }
}

TEST_F(ComandosLista, ABadUserOrProductCodeWritesNothing) {
  // Each call refuses its bad code before any statement exists, and an empty user code is refused
  // too.
  EXPECT_THROW(lista_sql::Limpar(QStringLiteral("4 or 1=1")), ValorInvalido);
  EXPECT_THROW(lista_sql::Excluir(QStringLiteral("1"), QStringLiteral("")), ValorInvalido);
  EXPECT_THROW(lista_sql::ItemDoUsuario(QStringLiteral("1 or 1=1"), QStringLiteral("4")), ValorInvalido);
  EXPECT_THROW(lista_sql::AlterarQuantidade(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("4;")),
               ValorInvalido);
}

}  // namespace
}  // namespace etiquetas
