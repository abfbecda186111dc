// The list export written as .xlsx and read again as a user would see it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "dados/ListaQuery.h"
#include "dados/Query.h"
#include "nucleo/ExportacaoPlanilha.h"
#include "tests/apoio/DbTest.h"
#include "tests/apoio/LeitorXlsx.h"

namespace etiquetas {
namespace {

using teste::LerXlsx;

// Fixed time of every export. Its date and time appear in the expected file names as "2026-12-13
// 09h05m07".
const QDateTime kQuando(QDate(2026, 12, 13), QTime(9, 5, 7));

class ExportacaoPlanilhaTest : public test::DbTest {
 protected:
  // Runs against the upgraded database schema.
  ExportacaoPlanilhaTest() : DbTest(Options{.upgraded = true}) {}

  void SetUp() override {
    DbTest::SetUp();
    // Every test starts with qryLista open on user 4's list, and tests that skip PreencherLista
    // export that list empty.
    AbrirLista(qryLista, QStringLiteral("4"));
  }

  // User 4's list: ABRAÇADEIRA (no barcode) and ZARCÃO; user 5's row stays out.
  void PreencherLista() const {
    // Products 10 and 20 belong to user 4 and 30 to user 5. The reference differs between cadprod
    // and etiquetas, so a test can tell which table a column came from.
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                       "(10, 'ZARCÃO', '7891234567895', 'P-10'), (20, 'ABRAÇADEIRA', NULL, 'P-20'), "
                       "(30, 'OUTRO', '7890000000017', 'P-30')"));
    Sql(
        QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) values "
                       "(10, 'REF-10', 0.5, 3, 1, 4), (20, 'REF-20', 1234.5, 1, 1, 4), (30, 'REF-30', 7, 1, 1, 5)"));
  }

  // Lists only plain files, so a test that must leave nothing behind can check that this is empty.
  QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files); }

  QTemporaryDir pasta;
  QStringList abertos;
  // Records each path the export asks to open instead of starting a program.
  ExportacaoPlanilha::Abridor abrir = [this](const QString& f) { abertos << f; };
  Query qryLista;
};

TEST_F(ExportacaoPlanilhaTest, TheListBecomesAStyledHeadingOneRowPerEntryAndFixedWidths) {
  PreencherLista();
  const PlanilhaGravada gravada = ExportacaoPlanilha(pasta.path(), abrir).Exportar(qryLista, "ADMIN", kQuando);
  // aberta is true here because the recording opener did not throw.
  EXPECT_TRUE(gravada.aberta);
  EXPECT_EQ(abertos, QStringList{gravada.arquivo});
  EXPECT_TRUE(gravada.arquivo.endsWith(".xlsx"));
  EXPECT_EQ(QFileInfo(gravada.arquivo).absolutePath(), QFileInfo(pasta.path()).absoluteFilePath());

  const auto lida = LerXlsx(gravada.arquivo);
  EXPECT_EQ(lida.nomePlanilha, "Planilha1");
  teste::EsperarCabecalhoELarguras(lida);

  // In the list's order (by description); the reference of the list row, not the product's.
  const auto valor = [&](const char* ref) { return lida.celulas.value(ref).valor; };
  // ABRAÇADEIRA sorts before ZARCÃO, so it takes row 2. Column A holds REF-20 from etiquetas, not
  // P-20 from cadprod.
  EXPECT_EQ(valor("A2"), "REF-20");
  EXPECT_FALSE(lida.celulas.contains("B2"));  // no barcode: the cell stays empty
  EXPECT_EQ(valor("C2"), QStringLiteral("ABRAÇADEIRA"));
  EXPECT_EQ(valor("A3"), "REF-10");
  EXPECT_EQ(valor("B3"), "7891234567895");
  EXPECT_EQ(valor("C3"), QStringLiteral("ZARCÃO"));
  // Product 30 belongs to user 5, so the sheet stops after row 3.
  EXPECT_FALSE(lida.celulas.contains("A4"));  // another user's row
  // Prices are numbers shown with two decimals; the texts keep the general format.
  for (const auto& [ref, preco] : {std::pair{"D2", "1234.5"}, {"D3", "0.5"}}) {
    SCOPED_TRACE(ref);
    // 1234.5 is stored as it is; only the "0.00" format makes it show two decimals.
    EXPECT_EQ(valor(ref), preco);
    EXPECT_EQ(lida.celulas.value(ref).tipo, "");  // a number
    EXPECT_EQ(lida.celulas.value(ref).formatoNumero, "0.00");
  }
  EXPECT_EQ(lida.celulas.value("C3").formatoNumero, "General");
  // Data rows keep the workbook's default style.
  EXPECT_EQ(lida.celulas.value("C3").fonte, lida.fontePadrao);
  EXPECT_FALSE(lida.celulas.value("C3").negrito);
  EXPECT_EQ(lida.celulas.value("C3").padraoFundo, "");
}

// The shop's locale prints "1234,5"; the file's numbers must still read "1234.5".
TEST_F(ExportacaoPlanilhaTest, NumbersInTheFileDoNotFollowTheLocalesDecimalComma) {
  PreencherLista();
  const std::string anterior = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8")) << "pt_BR.UTF-8 is not installed";
  // Exportar runs under the comma locale, which is restored before the file is read and checked.
  const QString arquivo = ExportacaoPlanilha(pasta.path(), abrir).Exportar(qryLista, "ADMIN", kQuando).arquivo;
  std::setlocale(LC_NUMERIC, anterior.c_str());
  const auto lida = LerXlsx(arquivo);
  EXPECT_EQ(lida.celulas.value("D2").valor, "1234.5");
  EXPECT_EQ(lida.celulas.value("A1").tamanho, 10);
  // Widths by 1-based column: A and B are 12, C is 42, D is 14. A1's font size 10 must also
  // survive the comma locale.
  EXPECT_EQ(lida.larguras, (QMap<int, double>{{1, 12}, {2, 12}, {3, 42}, {4, 14}}));
}

// A name that says what the file is; a second file of that name never
// overwrites the first, and characters no file name may hold are replaced.
TEST_F(ExportacaoPlanilhaTest, EveryExportWritesANewFileNamedAfterTheUserAndTheTime) {
  PreencherLista();
  const ExportacaoPlanilha exportacao(pasta.path(), abrir);
  // The same user and time are used twice, so the same name is asked for twice, and "/" and ":"
  // become "_".
  const QString primeira = exportacao.Exportar(qryLista, "a/b:c", kQuando).arquivo;
  const QString segunda = exportacao.Exportar(qryLista, "a/b:c", kQuando).arquivo;
  EXPECT_EQ(QFileInfo(primeira).fileName(), "Etiquetas de a_b_c em 2026-12-13 09h05m07.xlsx");
  EXPECT_EQ(QFileInfo(segunda).fileName(), "Etiquetas de a_b_c em 2026-12-13 09h05m07 (2).xlsx");
  // Each export hands its own file to the opener, in the order the exports ran.
  EXPECT_EQ(abertos, QStringList({primeira, segunda}));
  EXPECT_EQ(QFile::permissions(primeira) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  EXPECT_EQ(LerXlsx(primeira).celulas.value("A2").valor, "REF-20");
  EXPECT_EQ(LerXlsx(segunda).celulas.value("A2").valor, "REF-20");
}

TEST_F(ExportacaoPlanilhaTest, AFolderThatCannotBeWrittenFailsWithItsName) {
  try {
    // No PreencherLista here: the failure must come from the missing folder, and the message must
    // name it.
    ExportacaoPlanilha(pasta.filePath("nao-existe"), abrir).Exportar(qryLista, "ADMIN", kQuando);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf("nao-existe"), -1) << e.what();
  }
  EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ExportacaoPlanilhaTest, AListThatCannotBeReadLeavesNoFile) {
  // A closed query cannot be read, so Exportar must throw without leaving any file in the folder.
  qryLista.Close();
  EXPECT_THROW(ExportacaoPlanilha(pasta.path(), abrir).Exportar(qryLista, "ADMIN", kQuando), std::runtime_error);
  // If the check fails, the names of the stray files are printed.
  EXPECT_TRUE(Arquivos().isEmpty()) << Arquivos().join(", ").toStdString();
  EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ExportacaoPlanilhaTest, AFileNoProgramOpensIsKeptAndSaysSo) {
  // The opener throws as a desktop without a program would. The file must still be written, and
  // aberta must be false.
  const PlanilhaGravada gravada = ExportacaoPlanilha(pasta.path(), [](const QString&) {
                                    throw std::runtime_error("sem programa");
                                  }).Exportar(qryLista, "ADMIN", kQuando);
  EXPECT_TRUE(QFileInfo::exists(gravada.arquivo));
  EXPECT_FALSE(gravada.aberta);
}

// A desktop without any program for spreadsheets, in a home of its own.
TEST_F(ExportacaoPlanilhaTest, ByDefaultTheFileGoesToTheDocumentsFolderAndAMissingProgramIsFound) {
  // HOME and the XDG variables point into the temporary folder and no desktop is named, so the
  // default constructor finds Documents there but no program.
  const QByteArray variaveis[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                  "XDG_DATA_HOME", "XDG_DATA_DIRS",   "XDG_CURRENT_DESKTOP"};
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> antes;
  for (const QByteArray& v : variaveis)
    antes.emplace_back(v, qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
  for (const QByteArray& v : variaveis) qputenv(v, pasta.filePath(QString::fromLatin1(v)).toUtf8());
  qunsetenv("XDG_CURRENT_DESKTOP");

  const PlanilhaGravada gravada = ExportacaoPlanilha().Exportar(qryLista, "ADMIN", kQuando);

  // Restored before the checks, so a failure cannot leave later tests in the temporary home.
  for (const auto& [v, valor] : antes) valor ? qputenv(v, *valor) : qunsetenv(v);
  EXPECT_EQ(QFileInfo(gravada.arquivo).absolutePath(), pasta.filePath("HOME/Documents"));
  EXPECT_FALSE(gravada.aberta);
}

}  // namespace
}  // namespace etiquetas
