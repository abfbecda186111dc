#pragma once
// A small stand-in for the "Excel.Application" automation object, enough for
// the list export: application, workbooks, active sheet, ranges, cells,
// values, fonts, cell fill and column widths.
//
// libxlsxwriter only writes a workbook when it is closed, so the objects here
// record cells and formats; `Liberar` on the application writes every
// workbook to a new .xlsx file and, when the application is visible, opens it
// in the desktop's default program (Excel "stays open" with it).
//
// Colours are Excel colour values: blue in the high byte, red in the low one
// (65535 is yellow).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace etiquetas::excel {

struct EstadoAplicacao;
struct EstadoPlanilha;
struct Retangulo {
  int linha1, coluna1, linha2, coluna2;  // 1-based, inclusive
};

class Fonte {
 public:
  void name(const QString& nome);
  void size(double tamanho);
  void bold(bool ligado);
  void italic(bool ligado);
  void color(int corExcel);

 private:
  friend class Intervalo;
  Fonte(std::shared_ptr<EstadoPlanilha> planilha, Retangulo area);
  std::shared_ptr<EstadoPlanilha> fPlanilha;
  Retangulo fArea;
};

class InteriorCelulas {
 public:
  void Color(int corExcel);

 private:
  friend class Intervalo;
  InteriorCelulas(std::shared_ptr<EstadoPlanilha> planilha, Retangulo area);
  std::shared_ptr<EstadoPlanilha> fPlanilha;
  Retangulo fArea;
};

class Intervalo {
 public:
  // Every cell of the range takes the text; an empty text leaves the cells empty.
  void Value(const QString& texto);
  // Every cell of the range takes the number.
  void Value(double numero);
  // How the cells show numbers, as Excel's format codes ("0.00").
  void NumberFormat(const QString& formato);
  Fonte font();
  InteriorCelulas Interior();
  // Width, in Excel's character units, of every column the range touches.
  void ColumnWidth(double largura);

 private:
  friend class Planilha;
  Intervalo(std::shared_ptr<EstadoPlanilha> planilha, Retangulo area);
  std::shared_ptr<EstadoPlanilha> fPlanilha;
  Retangulo fArea;
};

class Planilha {
 public:
  // A cell name ("A1") or the corners of a block ("A1", "D1").
  Intervalo Range(const QString& celula1, const QString& celula2 = {});
  Intervalo Cells(int linha, int coluna);

 private:
  friend class Aplicacao;
  friend class PastaDeTrabalho;
  explicit Planilha(std::shared_ptr<EstadoPlanilha> planilha);
  std::shared_ptr<EstadoPlanilha> fPlanilha;
};

class PastaDeTrabalho {
 public:
  Planilha ActiveSheet();

 private:
  friend class PastasDeTrabalho;
  explicit PastaDeTrabalho(std::shared_ptr<EstadoPlanilha> primeira);
  std::shared_ptr<EstadoPlanilha> fPrimeira;
};

class PastasDeTrabalho {
 public:
  // A new workbook with one sheet, which becomes the active sheet.
  PastaDeTrabalho add();

 private:
  friend class Aplicacao;
  explicit PastasDeTrabalho(std::shared_ptr<EstadoAplicacao> aplicacao);
  std::shared_ptr<EstadoAplicacao> fAplicacao;
};

class Aplicacao {
 public:
  // Opens a written workbook for the user; the default hands it to the
  // desktop's default program and fails when there is none.
  using Abridor = std::function<void(const QString& arquivo)>;

  // `pasta` is where the workbooks are written (when empty, the user's
  // documents folder, or the temporary folder where there is none); `abrir`
  // replaces the default opener (tests).
  explicit Aplicacao(QString pasta = {}, Abridor abrir = {});
  ~Aplicacao();
  Aplicacao(const Aplicacao&) = delete;
  Aplicacao& operator=(const Aplicacao&) = delete;

  void Visible(bool visivel);
  // The name of the files Liberar writes, without ".xlsx" (characters no file
  // name may hold become "_"); " (2)", " (3)", ... when a file of that name
  // exists. Without it, a name of the form "Pasta-XXXXXX".
  void NomeArquivo(const QString& nome);
  PastasDeTrabalho WorkBooks();
  // The active sheet of the active workbook; fails when there is no workbook.
  Planilha ActiveSheet();
  // A range of the active sheet.
  Intervalo Range(const QString& celula1, const QString& celula2 = {});

  // Writes every workbook to a new file (each call, each workbook gets a name
  // of its own), opens them when visible and forgets them. Returns the files.
  // A file the opener could not open is still written, and listed by NaoAbertos().
  QStringList Liberar();
  // The files of the last Liberar that no program opened.
  const QStringList& NaoAbertos() const;

  // Opener used when none is given (the desktop's default program).
  static Abridor& AbridorPadrao();

 private:
  std::shared_ptr<EstadoAplicacao> fEstado;
};

}  // namespace etiquetas::excel
