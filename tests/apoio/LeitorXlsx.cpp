/*
 * Reads a .xlsx back for assertions by piping its parts through unzip and walking their XML.
 * Styles come first: fonts, fills, cell formats and custom number formats. Then come the shared
 * strings, the first sheet name in the workbook, and the columns and cells of sheet1. Each cell is
 * resolved through its style index to a font, a fill and a number format.
 * EsperarCabecalhoELarguras then checks the heading row and the column widths with gtest
 * expectations.
 */
#include "tests/apoio/LeitorXlsx.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace etiquetas::teste {

namespace {

QByteArray Parte(const QString& arquivo, const QString& parte, bool obrigatoria = true) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, parte});
  if (!unzip.waitForFinished(30000)) throw std::runtime_error("unzip did not finish");
  const QByteArray saida = unzip.readAllStandardOutput();
  // For an optional part, a failed or empty read is returned as it is instead of throwing.
  if (obrigatoria && (unzip.exitCode() != 0 || saida.isEmpty()))
    throw std::runtime_error(("part missing: " + parte).toStdString());
  return saida;
}

struct Fonte {
  QString nome;
  double tamanho = 0;
  bool negrito = false, italico = false;
  QString cor;
};
struct Fundo {
  QString padrao, cor;
};
struct Xf {
  int fonte = 0, fundo = 0, formatoNumero = 0;
};

// Joins all the t elements of an si item into one string, so
// <si><r><t>A</t></r><r><t>B</t></r></si> gives "AB". The list index is the number a cell of type
// s stores.
QStringList TextosCompartilhados(const QByteArray& xml) {
  QStringList textos;
  QXmlStreamReader r(xml);
  QString atual;
  bool dentro = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == u"si") {
      dentro = true;
      atual.clear();
    } else if (r.isStartElement() && r.name() == u"t" && dentro)
      atual += r.readElementText();
    else if (r.isEndElement() && r.name() == u"si") {
      dentro = false;
      textos << atual;
    }
  }
  return textos;
}

}  // namespace

PlanilhaLida LerXlsx(const QString& arquivo) {
  PlanilhaLida lida;

  // Styles: fonts, fills and the cell formats that point at them.
  std::vector<Fonte> fontes;
  std::vector<Fundo> fundos;
  std::vector<Xf> xfs;
  // Format codes by id: the built-in ones a writer may use, then the file's own.
  QMap<int, QString> formatos{{0, QStringLiteral("General")},
                              {1, QStringLiteral("0")},
                              {2, QStringLiteral("0.00")},
                              {3, QStringLiteral("#,##0")},
                              {4, QStringLiteral("#,##0.00")}};
  {
    QXmlStreamReader r(Parte(arquivo, QStringLiteral("xl/styles.xml")));
    QString secao;
    while (!r.atEnd()) {
      r.readNext();
      if (r.isStartElement()) {
        const auto nome = r.name();
        const auto at = r.attributes();
        // secao records which collection is open, so font, fill and xf children count only inside
        // it, and it is cleared at that collection's end tag. cellStyleXfs is tracked only so that
        // its xf entries stay out of xfs.
        if (nome == u"fonts" || nome == u"fills" || nome == u"cellXfs" || nome == u"cellStyleXfs")
          secao = nome.toString();
        else if (nome == u"numFmt")
          formatos[at.value(QLatin1String("numFmtId")).toInt()] = at.value(QLatin1String("formatCode")).toString();
        else if (secao == u"fonts" && nome == u"font")
          fontes.emplace_back();
        else if (secao == u"fonts" && nome == u"name")
          fontes.back().nome = at.value(QLatin1String("val")).toString();
        else if (secao == u"fonts" && nome == u"sz")
          fontes.back().tamanho = at.value(QLatin1String("val")).toDouble();
        else if (secao == u"fonts" && nome == u"b")
          fontes.back().negrito = true;
        else if (secao == u"fonts" && nome == u"i")
          fontes.back().italico = true;
        else if (secao == u"fonts" && nome == u"color")
          fontes.back().cor = at.value(QLatin1String("rgb")).toString();
        else if (secao == u"fills" && nome == u"fill")
          fundos.emplace_back();
        else if (secao == u"fills" && nome == u"patternFill")
          fundos.back().padrao = at.value(QLatin1String("patternType")).toString();
        else if (secao == u"fills" && nome == u"fgColor")
          fundos.back().cor = at.value(QLatin1String("rgb")).toString();
        else if (secao == u"cellXfs" && nome == u"xf")
          xfs.push_back({at.value(QLatin1String("fontId")).toInt(), at.value(QLatin1String("fillId")).toInt(),
                         at.value(QLatin1String("numFmtId")).toInt()});
      } else if (r.isEndElement() && r.name().toString() == secao) {
        secao.clear();
      }
    }
    if (r.hasError()) throw std::runtime_error(r.errorString().toStdString());
  }
  // Font 0 is the workbook's default, and data cells are compared against it.
  if (!fontes.empty()) {
    lida.fontePadrao = fontes[0].nome;
    lida.tamanhoPadrao = fontes[0].tamanho;
  }

  const QStringList textos = TextosCompartilhados(Parte(arquivo, QStringLiteral("xl/sharedStrings.xml"), false));

  {
    QXmlStreamReader r(Parte(arquivo, QStringLiteral("xl/workbook.xml")));
    // Only the first sheet element's name is kept.
    while (!r.atEnd())
      if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"sheet" && lida.nomePlanilha.isEmpty())
        lida.nomePlanilha = r.attributes().value(QLatin1String("name")).toString();
  }

  QXmlStreamReader r(Parte(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
  QString ref;
  CelulaLida* celula = nullptr;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    const auto at = r.attributes();
    if (r.name() == u"col") {
      // Stored widths carry Excel's 5-pixel padding at a 7-pixel digit.
      const double largura = std::round((at.value(QLatin1String("width")).toDouble() - 5.0 / 7) * 100) / 100;
      // min and max are inclusive, so one col element can set the width of several columns.
      for (int c = at.value(QLatin1String("min")).toInt(); c <= at.value(QLatin1String("max")).toInt(); ++c)
        lida.larguras[c] = largura;
    } else if (r.name() == u"c") {
      ref = at.value(QLatin1String("r")).toString();
      // operator[] creates the entry, and a repeated reference reuses the same cell.
      celula = &lida.celulas[ref];
      celula->tipo = at.value(QLatin1String("t")).toString();
      // A cell without s uses Xf{}: font 0, fill 0 and format 0. A style, font or fill index past
      // the end throws std::out_of_range from at().
      const auto xf = at.hasAttribute(QLatin1String("s")) ? xfs.at(at.value(QLatin1String("s")).toInt()) : Xf{};
      const Fonte& f = fontes.at(xf.fonte);
      celula->fonte = f.nome;
      celula->tamanho = f.tamanho;
      celula->negrito = f.negrito;
      celula->italico = f.italico;
      celula->corFonte = f.cor;
      // A fill whose pattern is "none" is reported as empty.
      celula->padraoFundo = fundos.at(xf.fundo).padrao == u"none" ? QString() : fundos.at(xf.fundo).padrao;
      celula->corFundo = fundos.at(xf.fundo).cor;
      celula->formatoNumero = formatos.value(xf.formatoNumero);
    } else if (r.name() == u"v" && celula) {
      const QString v = r.readElementText();
      // For type s, the value is an index into the shared strings. Other types keep the raw text
      // as written.
      celula->valor = celula->tipo == u"s" ? textos.at(v.toInt()) : v;
    } else if (r.name() == u"t" && celula && celula->tipo == u"inlineStr") {
      celula->valor = r.readElementText();
    }
  }
  if (r.hasError()) throw std::runtime_error(r.errorString().toStdString());
  return lida;
}

void EsperarCabecalhoELarguras(const PlanilhaLida& planilha) {
  const std::pair<const char*, QString> cabecalho[] = {{"A1", QStringLiteral("CÓDIGO")},
                                                       {"B1", "BARRAS"},
                                                       {"C1", QStringLiteral("DESCRIÇÃO")},
                                                       {"D1", QStringLiteral("PREÇO")}};
  for (const auto& [celula, texto] : cabecalho) {
    SCOPED_TRACE(celula);
    // value() gives a default CelulaLida for a missing cell, so a missing heading fails the
    // expectations instead of crashing.
    const auto c = planilha.celulas.value(celula);
    EXPECT_EQ(c.valor, texto);
    EXPECT_EQ(c.fonte, "Verdana");
    EXPECT_EQ(c.tamanho, 10);
    EXPECT_TRUE(c.negrito);
    EXPECT_TRUE(c.italico);
    EXPECT_EQ(c.corFonte, "FFFFFF00");  // yellow
    EXPECT_EQ(c.padraoFundo, "solid");
    EXPECT_EQ(c.corFundo, "FF000000");  // black
  }
  // The widths compared are the ones left after LerXlsx removes the padding. Any extra column in
  // the map makes the equality fail.
  const QMap<int, double> larguras{{1, 12}, {2, 12}, {3, 42}, {4, 14}};
  EXPECT_EQ(planilha.larguras, larguras);
}

}  // namespace etiquetas::teste
