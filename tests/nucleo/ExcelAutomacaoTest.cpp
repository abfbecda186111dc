// The automation layer written back as .xlsx and read again as a user would see it.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <clocale>
#include <optional>
#include <vector>
#include <string>

#include "tests/apoio/LeitorXlsx.h"
#include "nucleo/ExcelAutomacao.h"

namespace etiquetas::excel {
namespace {

using teste::LerXlsx;

// Each test gets its own temporary folder for the workbooks and records every path the application
// asks to open, instead of launching a program.
class ExcelAutomacaoTest : public ::testing::Test {
 protected:
  // Created empty for each test and removed, with everything in it, when the fixture is destroyed.
  QTemporaryDir pasta;
  QStringList abertos;
  // Passed as the opener: it appends each path to abertos, so a test can compare what was opened
  // with what Liberar returned.
  Aplicacao::Abridor abrir = [this](const QString& f) { abertos << f; };
};

TEST_F(ExcelAutomacaoTest, CellsRangesFontsFillAndWidthsReachTheFile) {
  Aplicacao excel(pasta.path(), abrir);
  excel.Visible(true);
  excel.WorkBooks().add();
  excel.ActiveSheet().Range("B1").Value("Título");
  excel.ActiveSheet().Cells(3, 2).Value("x");
  excel.ActiveSheet().Cells(4, 1).Value("");  // empty value: the cell stays empty
  excel.Range("a1", "c1").font().name("Verdana");
  excel.Range("A1", "C1").font().size(10);
  excel.Range("A1", "C1").font().bold(true);
  excel.Range("A1", "C1").font().italic(true);
  // Excel's number is blue-green-red, but the file stores alpha-red-green-blue, so 0x00FF80
  // becomes alpha FF, red 80, green FF, blue 00, the "FF80FF00" checked below.
  excel.Range("A1", "C1").font().color(0x00FF80);  // Excel colour: blue 00, green FF, red 80
  // Colour 0 is black, which the reader sees as a solid fill of "FF000000".
  excel.Range("A1", "C1").Interior().Color(0);
  excel.Range("C1").ColumnWidth(42);

  // Liberar writes each workbook and returns its path. Because Visible(true) was called, each path
  // is also handed to the opener.
  const QStringList arquivos = excel.Liberar();
  ASSERT_EQ(arquivos.size(), 1);
  EXPECT_EQ(abertos, arquivos);
  EXPECT_TRUE(arquivos[0].endsWith(".xlsx"));
  // Both sides are made absolute, so a temporary path written in another form still matches.
  EXPECT_EQ(QFileInfo(arquivos[0]).absolutePath(), QFileInfo(pasta.path()).absoluteFilePath());

  const auto lida = LerXlsx(arquivos[0]);
  EXPECT_EQ(lida.nomePlanilha, "Planilha1");
  EXPECT_EQ(lida.celulas["B1"].valor, "Título");
  EXPECT_EQ(lida.celulas["B3"].valor, "x");
  // Cells(4, 1) is A4, and an empty value writes no cell there at all.
  EXPECT_FALSE(lida.celulas.contains("A4"));
  // A1 and C1 have no value but carry the style, as in Excel.
  for (const char* ref : {"A1", "B1", "C1"}) {
    SCOPED_TRACE(ref);
    const auto& c = lida.celulas[ref];
    EXPECT_EQ(c.fonte, "Verdana");
    EXPECT_EQ(c.tamanho, 10);
    EXPECT_TRUE(c.negrito);
    EXPECT_TRUE(c.italico);
    EXPECT_EQ(c.corFonte, "FF80FF00");
    EXPECT_EQ(c.padraoFundo, "solid");
    EXPECT_EQ(c.corFundo, "FF000000");
  }
  // B3 lies outside A1:C1 and got no style call, so it keeps the workbook's default font and has
  // no fill.
  EXPECT_EQ(lida.celulas["B3"].fonte, lida.fontePadrao);
  EXPECT_FALSE(lida.celulas["B3"].negrito);
  EXPECT_EQ(lida.celulas["B3"].padraoFundo, "");
  // Widths are keyed by 1-based column number, so C is 3. Column A was never sized, so it has no
  // entry.
  EXPECT_EQ(lida.larguras.value(3), 42);
  EXPECT_FALSE(lida.larguras.contains(1));
}

// The shop's locale prints "10,5"; the file's numbers must still read "10.5".
TEST_F(ExcelAutomacaoTest, NumbersInTheFileDoNotFollowTheLocalesDecimalComma) {
  // Copied into a string because the text setlocale returns may be overwritten by the next
  // setlocale call.
  const std::string anterior = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8")) << "pt_BR.UTF-8 is not installed";
  Aplicacao excel(pasta.path(), abrir);
  excel.WorkBooks().add();
  excel.Range("A1").Value("x");
  excel.Range("A1").font().size(10.5);
  excel.Range("B1").ColumnWidth(12);
  const QString arquivo = excel.Liberar().value(0);
  // Restored before the file is read and checked, so a failed expectation cannot leave later tests
  // under the comma locale.
  std::setlocale(LC_NUMERIC, anterior.c_str());
  const auto lida = LerXlsx(arquivo);
  EXPECT_EQ(lida.celulas["A1"].tamanho, 10.5);
  EXPECT_EQ(lida.larguras.value(2), 12);
}

// The first Liberar runs while the application is not visible, so its file is written but not
// opened.
TEST_F(ExcelAutomacaoTest, EveryReleaseWritesNewFilesAndOnlyAVisibleApplicationOpensThem) {
  Aplicacao excel(pasta.path(), abrir);
  excel.WorkBooks().add();
  excel.ActiveSheet().Range("A1").Value("1");
  const QStringList primeira = excel.Liberar();
  EXPECT_TRUE(abertos.isEmpty());

  excel.Visible(true);
  excel.WorkBooks().add();
  excel.WorkBooks().add();
  const QStringList segunda = excel.Liberar();
  ASSERT_EQ(segunda.size(), 2);
  EXPECT_NE(segunda[0], segunda[1]);
  // A later release never reuses an earlier file's name, and the earlier file is still readable
  // afterwards.
  EXPECT_NE(segunda[0], primeira[0]);
  EXPECT_EQ(abertos, segunda);
  EXPECT_EQ(LerXlsx(primeira[0]).celulas["A1"].valor, "1");
  EXPECT_TRUE(excel.Liberar().isEmpty());  // released workbooks are gone
}

// A name that says what the file is; a second file of that name never
// overwrites the first, and characters no file name may hold are replaced.
TEST_F(ExcelAutomacaoTest, FilesTakeTheNameAskedForNumbersAndItsFormat) {
  QStringList arquivos;
  // A new Aplicacao is made for each price and both ask for the same name, so the second file must
  // get the " (2)" suffix.
  for (double preco : {1234.5, 0.5}) {
    Aplicacao excel(pasta.path(), abrir);
    excel.NomeArquivo("Etiquetas de a/b:c em 2026-12-13");
    excel.WorkBooks().add();
    excel.ActiveSheet().Cells(1, 1).Value(preco);
    // Only A1 gets a format. B1 holds the same number and shows that an unformatted number is
    // written as General.
    excel.ActiveSheet().Cells(1, 1).NumberFormat("0.00");
    excel.ActiveSheet().Cells(1, 2).Value(preco);
    arquivos << excel.Liberar();
  }
  ASSERT_EQ(arquivos.size(), 2);
  EXPECT_EQ(QFileInfo(arquivos[0]).fileName(), "Etiquetas de a_b_c em 2026-12-13.xlsx");
  EXPECT_EQ(QFileInfo(arquivos[1]).fileName(), "Etiquetas de a_b_c em 2026-12-13 (2).xlsx");
  // The written file must not be readable by group or others.
  EXPECT_EQ(QFile::permissions(arquivos[0]) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  const auto primeira = LerXlsx(arquivos[0]), segunda = LerXlsx(arquivos[1]);
  EXPECT_EQ(primeira.celulas["A1"].valor, "1234.5");
  EXPECT_EQ(primeira.celulas["A1"].tipo, "");  // a number
  EXPECT_EQ(primeira.celulas["A1"].formatoNumero, "0.00");
  EXPECT_EQ(primeira.celulas["B1"].formatoNumero, "General");
  EXPECT_EQ(segunda.celulas["A1"].valor, "0.5");
}

TEST_F(ExcelAutomacaoTest, MistakesAreRefusedWithAMessage) {
  Aplicacao excel(pasta.path(), abrir);
  // ActiveSheet throws while no workbook has been added.
  EXPECT_THROW(excel.ActiveSheet(), std::runtime_error);
  excel.WorkBooks().add();
  // Each name is refused: no text, a digit first, row 0, no row, a column past XFD, a row past
  // 1048576, and a range with nothing after the colon.
  for (const char* nome : {"", "1A", "A0", "A", "XFE1", "A1048577", "A1:"}) {
    SCOPED_TRACE(nome);
    EXPECT_THROW(excel.Range(nome), std::runtime_error);
  }
  EXPECT_THROW(excel.ActiveSheet().Cells(0, 1), std::runtime_error);
  EXPECT_THROW(excel.Range("A1").ColumnWidth(-1), std::runtime_error);
}

TEST_F(ExcelAutomacaoTest, AFolderThatCannotBeWrittenFailsWithItsName) {
  // The folder is never created, so writing in it must fail, and the message must name it.
  Aplicacao excel(pasta.filePath("nao-existe"), abrir);
  excel.Visible(true);
  excel.WorkBooks().add();
  try {
    excel.Liberar();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf("nao-existe"), -1) << e.what();
  }
  // A failed write must not reach the opener.
  EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ExcelAutomacaoTest, AFileNoProgramOpensIsWrittenAndListed) {
  // An opener that throws stands for a desktop with no program for .xlsx, and Liberar must not
  // pass the error on.
  Aplicacao excel(pasta.path(), [](const QString&) { throw std::runtime_error("sem programa"); });
  excel.Visible(true);
  excel.WorkBooks().add();
  const QStringList arquivos = excel.Liberar();
  ASSERT_EQ(arquivos.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(arquivos[0]));
  // NaoAbertos lists the files that were written but not opened, here the only one.
  EXPECT_EQ(excel.NaoAbertos(), arquivos);
}

// A desktop without any program for spreadsheets, in a home of its own.
TEST_F(ExcelAutomacaoTest, ByDefaultTheFileGoesToTheDocumentsFolderAndAMissingProgramIsFound) {
  // HOME and the XDG variables are pointed at paths inside the temporary folder, so the default
  // constructor looks for Documents and for a program only there.
  const QByteArray variaveis[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                  "XDG_DATA_HOME", "XDG_DATA_DIRS",   "XDG_CURRENT_DESKTOP"};
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> antes;
  // A variable that was not set is remembered as nullopt, so afterwards it is unset again instead
  // of set to empty.
  for (const QByteArray& v : variaveis)
    antes.emplace_back(v, qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
  for (const QByteArray& v : variaveis) qputenv(v, pasta.filePath(QString::fromLatin1(v)).toUtf8());
  // Unset after the loop, so no desktop is named at all.
  qunsetenv("XDG_CURRENT_DESKTOP");

  Aplicacao excel;
  excel.Visible(true);
  excel.WorkBooks().add();
  const QStringList arquivos = excel.Liberar();
  const QStringList naoAbertos = excel.NaoAbertos();

  // Restored before any ASSERT, because an ASSERT returns early and would leave the environment
  // changed for later tests.
  for (const auto& [v, valor] : antes) valor ? qputenv(v, *valor) : qunsetenv(v);
  ASSERT_EQ(arquivos.size(), 1);
  // With no folder given, the file goes to Documents under the HOME set above.
  EXPECT_EQ(QFileInfo(arquivos[0]).absolutePath(), pasta.filePath("HOME/Documents"));
  EXPECT_EQ(naoAbertos, arquivos);
}

}  // namespace
}  // namespace etiquetas::excel
