/*
 * Copies a small part of the Excel automation interface (application, workbooks, sheet, range,
 * font, interior), but only records values and styles in memory until Liberar writes real .xlsx
 * files with libxlsxwriter. Aplicacao owns an EstadoAplicacao shared with the handles it gives
 * out, and each added workbook holds one EstadoPlanilha. Range, Cells, font and Interior objects
 * are views made of that sheet state plus a rectangle, and they write into its cell map. Liberar
 * reserves a unique file per workbook, writes it, removes it if the write fails, and opens the
 * written files when Visible was set. Errors are thrown as std::runtime_error.
 */
#include "nucleo/ExcelAutomacao.h"

#include <QDesktopServices>
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <clocale>
#include <locale.h>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace etiquetas::excel {

namespace {

// Excel's sheet limits: 1,048,576 rows and 16,384 columns (column XFD).
constexpr int kMaxLinhas = 1048576;
constexpr int kMaxColunas = 16384;
// Marks a style member as unset. Bold and italic are ints so that unset differs from off.
constexpr int kNaoDefinido = -1;

// What a cell carries beyond its value; unset members keep the workbook's default.
struct Estilo {
  QString fonte;
  double tamanho = 0;
  int negrito = kNaoDefinido;
  int italico = kNaoDefinido;
  int corFonte = kNaoDefinido;
  int corInterior = kNaoDefinido;
  QString formatoNumero;  // Excel's number format code, as "0.00"

  // Compares member by member as a tuple, which lets Estilo key the map of formats in GravarPasta.
  auto chave() const { return std::tie(fonte, tamanho, negrito, italico, corFonte, corInterior, formatoNumero); }
  bool operator<(const Estilo& o) const { return chave() < o.chave(); }
  // A default Estilo means the cell is written without a format.
  bool padrao() const { return *this == Estilo{}; }
  bool operator==(const Estilo& o) const { return chave() == o.chave(); }
};

struct Celula {
  QString valor;
  // When set, the cell is written as this number and valor is ignored.
  std::optional<double> numero;  // a number instead of the text
  Estilo estilo;
};

[[noreturn]] void Falhar(const QString& mensagem) { throw std::runtime_error(mensagem.toStdString()); }

// "A1", "xfd1048576" -> (row, column), 1-based.
std::pair<int, int> CelulaPeloNome(const QString& nome) {
  // "B12" gives column 2 and row 12, so the result is (12, 2). "XFD" gives ((24·26)+6)·26+4 =
  // 16384. Accumulation stops once a value passes its limit, so a long run of letters or digits
  // cannot overflow. The leftover characters then make i differ from the size, and the name is
  // refused. "A" alone fails because no digits follow.
  const QString n = nome.trimmed().toUpper();
  qsizetype i = 0;
  long long coluna = 0;
  while (i < n.size() && n[i] >= u'A' && n[i] <= u'Z' && coluna <= kMaxColunas)
    coluna = coluna * 26 + (n[i++].unicode() - u'A' + 1);
  long long linha = 0;
  const qsizetype inicioLinha = i;
  while (i < n.size() && n[i].isDigit() && linha <= kMaxLinhas) linha = linha * 10 + n[i++].digitValue();
  if (coluna < 1 || coluna > kMaxColunas || i == inicioLinha || i != n.size() || linha < 1 || linha > kMaxLinhas)
    Falhar(QStringLiteral("Referência de célula inválida: \"%1\"").arg(nome));
  return {int(linha), int(coluna)};
}

// Excel colour (blue in the high byte) to libxlsxwriter's RGB; black has its own value there.
lxw_color_t CorRgb(int corExcel) {
  // Only the low 24 bits are used. Excel's 0x0000FF becomes RGB 0xFF0000, with the bytes swapped.
  const auto bgr = static_cast<unsigned>(corExcel) & 0xFFFFFFu;
  const unsigned rgb = ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
  return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

}  // namespace

// Cells are keyed by 1-based (row, column), so the map holds them in row order. Widths are keyed
// by 1-based column.
struct EstadoPlanilha {
  std::map<std::pair<int, int>, Celula> celulas;
  std::map<int, double> larguras;

  template <typename F>
  void ParaCada(const Retangulo& a, F&& f) {
    for (int l = a.linha1; l <= a.linha2; ++l)
      for (int c = a.coluna1; c <= a.coluna2; ++c) f(celulas[{l, c}]);
  }
};

// Shared by Aplicacao and every PastasDeTrabalho it hands out.
struct EstadoAplicacao {
  QString pasta;
  Aplicacao::Abridor abrir;
  bool visivel = false;
  QString nomeArquivo;
  // One sheet per workbook: the first (and active) sheet of each.
  std::vector<std::shared_ptr<EstadoPlanilha>> pastas;
  QStringList naoAbertos;
};

namespace {

// An empty second name means a single cell. The corners are put in order, so ("C3", "A1") gives
// the same rectangle as ("A1", "C3"): rows 1 to 3, columns 1 to 3.
Retangulo Area(const QString& celula1, const QString& celula2) {
  const auto [l1, c1] = CelulaPeloNome(celula1);
  const auto [l2, c2] = celula2.isEmpty() ? std::pair{l1, c1} : CelulaPeloNome(celula2);
  return {std::min(l1, l2), std::min(c1, c2), std::max(l1, l2), std::max(c1, c2)};
}

// libxlsxwriter prints the numbers of the XML (widths, font sizes) with the
// locale's decimal separator, which makes "12,71" under pt_BR: a file Excel
// calls damaged. The numbers are written with the C locale, on this thread only.
class NumerosEmLocaleC {
 public:
#ifdef _WIN32
  // The thread is switched to its own locale first, so that setlocale changes only this thread.
  // The destructor puts back the previous LC_NUMERIC and then the previous mode.
  NumerosEmLocaleC() : modo_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    const char* atual = std::setlocale(LC_NUMERIC, nullptr);
    anterior_ = atual ? atual : "C";
    std::setlocale(LC_NUMERIC, "C");
  }
  ~NumerosEmLocaleC() {
    std::setlocale(LC_NUMERIC, anterior_.c_str());
    _configthreadlocale(modo_);
  }

 private:
  int modo_;
  std::string anterior_;
#else
  // uselocale installs the C locale for this thread only and returns the one it replaces. If
  // newlocale fails, nothing is changed and the destructor does nothing.
  NumerosEmLocaleC() : c_(newlocale(LC_ALL_MASK, "C", locale_t(nullptr))), anterior_(c_ ? uselocale(c_) : nullptr) {}
  ~NumerosEmLocaleC() {
    if (!c_) return;
    uselocale(anterior_);
    freelocale(c_);
  }

 private:
  locale_t c_;
  locale_t anterior_;
#endif
 public:
  // Copying is forbidden so that the previous locale is put back exactly once.
  NumerosEmLocaleC(const NumerosEmLocaleC&) = delete;
  NumerosEmLocaleC& operator=(const NumerosEmLocaleC&) = delete;
};

void GravarPasta(const EstadoPlanilha& planilha, const QString& arquivo) {
  const NumerosEmLocaleC numerosEmC;
  const QByteArray nomeArquivo = QFile::encodeName(arquivo);
  lxw_workbook* pasta = workbook_new(nomeArquivo.constData());
  if (!pasta) Falhar(QStringLiteral("Não foi possível criar a planilha %1").arg(arquivo));
  // Closes the workbook before throwing so its handle is not left open.
  auto falha = [&](lxw_error erro) {
    if (erro == LXW_NO_ERROR) return;
    workbook_close(pasta);
    Falhar(QStringLiteral("Não foi possível gravar a planilha %1: %2")
               .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
  };
  // Every file gets one sheet, named Planilha1.
  lxw_worksheet* folha = workbook_add_worksheet(pasta, "Planilha1");

  // One libxlsxwriter format per distinct Estilo, made on first use and reused for each later cell
  // with the same style.
  std::map<Estilo, lxw_format*> formatos;
  auto formato = [&](const Estilo& e) -> lxw_format* {
    if (e.padrao()) return nullptr;
    auto& f = formatos[e];
    if (f) return f;
    f = workbook_add_format(pasta);
    if (!e.fonte.isEmpty()) format_set_font_name(f, e.fonte.toUtf8().constData());
    if (e.tamanho > 0) format_set_font_size(f, e.tamanho);
    // Only 1 turns bold or italic on; 0 and unset both leave it off.
    if (e.negrito == 1) format_set_bold(f);
    if (e.italico == 1) format_set_italic(f);
    if (e.corFonte != kNaoDefinido) format_set_font_color(f, CorRgb(e.corFonte));
    // The fill is set as a solid pattern with the colour as its background.
    if (e.corInterior != kNaoDefinido) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, CorRgb(e.corInterior));
    }
    if (!e.formatoNumero.isEmpty()) format_set_num_format(f, e.formatoNumero.toUtf8().constData());
    return f;
  };

  for (const auto& [posicao, celula] : planilha.celulas) {
    // The stored positions are 1-based, and libxlsxwriter counts from 0.
    const auto linha = lxw_row_t(posicao.first - 1);
    const auto coluna = lxw_col_t(posicao.second - 1);
    if (celula.numero) {
      falha(worksheet_write_number(folha, linha, coluna, *celula.numero, formato(celula.estilo)));
      continue;
    }
    // An empty text with a format becomes a blank styled cell, without one nothing.
    falha(worksheet_write_string(folha, linha, coluna, celula.valor.toUtf8().constData(), formato(celula.estilo)));
  }
  // Widths apply to the whole column and carry no format.
  for (const auto& [coluna, largura] : planilha.larguras)
    falha(worksheet_set_column(folha, lxw_col_t(coluna - 1), lxw_col_t(coluna - 1), largura, nullptr));

  // The file is written on this close, so its error is checked as well.
  const lxw_error erro = workbook_close(pasta);
  if (erro != LXW_NO_ERROR)
    Falhar(QStringLiteral("Não foi possível gravar a planilha %1: %2")
               .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
}

// Where a clerk finds the file again: the documents folder, made when missing.
QString PastaPadrao() {
  // Falls back to the temporary folder when no documents folder is known or it cannot be created.
  const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documentos.isEmpty() && QDir().mkpath(documentos)) return documentos;
  return QDir::tempPath();
}

// The desktop's opener is started and left to itself on Linux: it reports a
// type without a program only on its error output, so the type's program is
// looked up first. Windows answers the opening itself.
bool HaProgramaPara(const QString& arquivo) {
#ifdef Q_OS_WIN
  Q_UNUSED(arquivo);
  return true;
#else
  // Asks xdg-mime for the default program of the file's MIME type, where empty output means none.
  // A run longer than 10 seconds is killed and counts as no program.
  QProcess consulta;
  consulta.start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(arquivo).name()});
  if (!consulta.waitForFinished(10000)) {
    consulta.kill();
    consulta.waitForFinished();
    return false;
  }
  return consulta.exitStatus() == QProcess::NormalExit && consulta.exitCode() == 0 &&
         !consulta.readAllStandardOutput().trimmed().isEmpty();
#endif
}

// Characters no file name may hold on Windows or Linux.
QString NomeDeArquivoValido(QString nome) {
  for (QChar& c : nome)
    if (c.unicode() < 32 || QStringView(u"<>:\"/\\|?*").contains(c)) c = u'_';
  return nome.trimmed();
}

// The name asked for, or with " (2)", " (3)", ... when taken; reserved on
// disk with the owner's permissions only, so nothing is overwritten.
QString NovoArquivo(const QString& pasta, const QString& nome) {
  // With no name, a file with a random suffix is created and kept on disk to be the output.
  if (nome.isEmpty()) {
    QTemporaryFile arquivo(QDir(pasta).filePath(QStringLiteral("Pasta-XXXXXX.xlsx")));
    arquivo.setAutoRemove(false);
    if (!arquivo.open())
      Falhar(QStringLiteral("Não foi possível criar a planilha em %1: %2").arg(pasta, arquivo.errorString()));
    return arquivo.fileName();
  }
  QString erro;
  // NewOnly refuses an existing file, so "Etiquetas.xlsx" being taken leads to "Etiquetas
  // (2).xlsx". The loop stops early when an open fails for a file that does not exist, since
  // another number would fail the same way. At most 1000 names are tried.
  for (int n = 1; n <= 1000; ++n) {
    QFile arquivo(
        QDir(pasta).filePath(nome + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".xlsx")));
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // The reserved file is readable and writable by its owner only.
      arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      return arquivo.fileName();
    }
    erro = arquivo.errorString();
    if (!arquivo.exists()) break;
  }
  Falhar(QStringLiteral("Não foi possível criar a planilha em %1: %2").arg(pasta, erro));
}

}  // namespace

Fonte::Fonte(std::shared_ptr<EstadoPlanilha> planilha, Retangulo area) : fPlanilha(std::move(planilha)), fArea(area) {}
// Each Fonte setter stores the value in every cell of the rectangle, creating the cells that are
// missing.
void Fonte::name(const QString& nome) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) { c.estilo.fonte = nome; });
}
void Fonte::size(double tamanho) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) { c.estilo.tamanho = tamanho; });
}
void Fonte::bold(bool ligado) {
  // The bool is stored as 1 or 0; an explicit 0 and unset are written the same way.
  fPlanilha->ParaCada(fArea, [&](Celula& c) { c.estilo.negrito = ligado; });
}
void Fonte::italic(bool ligado) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) { c.estilo.italico = ligado; });
}
void Fonte::color(int corExcel) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) { c.estilo.corFonte = corExcel; });
}

InteriorCelulas::InteriorCelulas(std::shared_ptr<EstadoPlanilha> planilha, Retangulo area)
    : fPlanilha(std::move(planilha)), fArea(area) {}
void InteriorCelulas::Color(int corExcel) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) { c.estilo.corInterior = corExcel; });
}

Intervalo::Intervalo(std::shared_ptr<EstadoPlanilha> planilha, Retangulo area)
    : fPlanilha(std::move(planilha)), fArea(area) {}
// Setting text clears any number, and setting a number clears the text, so the last call wins.
void Intervalo::Value(const QString& texto) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) {
    c.valor = texto;
    c.numero.reset();
  });
}
void Intervalo::Value(double numero) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) {
    c.valor.clear();
    c.numero = numero;
  });
}
void Intervalo::NumberFormat(const QString& formato) {
  fPlanilha->ParaCada(fArea, [&](Celula& c) { c.estilo.formatoNumero = formato; });
}
Fonte Intervalo::font() { return Fonte(fPlanilha, fArea); }
InteriorCelulas Intervalo::Interior() { return InteriorCelulas(fPlanilha, fArea); }
void Intervalo::ColumnWidth(double largura) {
  // Widths outside 0 to 255 are refused. The width is stored for every column of the range,
  // whatever its rows.
  if (largura < 0 || largura > 255) Falhar(QStringLiteral("Largura de coluna inválida: %1").arg(largura));
  for (int c = fArea.coluna1; c <= fArea.coluna2; ++c) fPlanilha->larguras[c] = largura;
}

Planilha::Planilha(std::shared_ptr<EstadoPlanilha> planilha) : fPlanilha(std::move(planilha)) {}
Intervalo Planilha::Range(const QString& celula1, const QString& celula2) {
  return Intervalo(fPlanilha, Area(celula1, celula2));
}
Intervalo Planilha::Cells(int linha, int coluna) {
  // Cells takes numbers directly and skips the name parser, so it checks the limits here.
  if (linha < 1 || linha > kMaxLinhas || coluna < 1 || coluna > kMaxColunas)
    Falhar(QStringLiteral("Célula fora da planilha: (%1, %2)").arg(linha).arg(coluna));
  return Intervalo(fPlanilha, {linha, coluna, linha, coluna});
}

PastaDeTrabalho::PastaDeTrabalho(std::shared_ptr<EstadoPlanilha> primeira) : fPrimeira(std::move(primeira)) {}
// Always the one sheet this workbook holds.
Planilha PastaDeTrabalho::ActiveSheet() { return Planilha(fPrimeira); }

PastasDeTrabalho::PastasDeTrabalho(std::shared_ptr<EstadoAplicacao> aplicacao) : fAplicacao(std::move(aplicacao)) {}
// Adds an empty sheet. Aplicacao::ActiveSheet then refers to this newest workbook.
PastaDeTrabalho PastasDeTrabalho::add() {
  fAplicacao->pastas.push_back(std::make_shared<EstadoPlanilha>());
  return PastaDeTrabalho(fAplicacao->pastas.back());
}

// An empty folder means PastaPadrao, and an empty opener means AbridorPadrao.
Aplicacao::Aplicacao(QString pasta, Abridor abrir) : fEstado(std::make_shared<EstadoAplicacao>()) {
  fEstado->pasta = pasta.isEmpty() ? PastaPadrao() : std::move(pasta);
  fEstado->abrir = abrir ? std::move(abrir) : AbridorPadrao();
}

// Without `Liberar` (an export that failed half-way) nothing is written.
Aplicacao::~Aplicacao() = default;

void Aplicacao::Visible(bool visivel) { fEstado->visivel = visivel; }
// The name is cleaned when set. A name that is empty after cleaning makes NovoArquivo use a random
// name.
void Aplicacao::NomeArquivo(const QString& nome) { fEstado->nomeArquivo = NomeDeArquivoValido(nome); }
PastasDeTrabalho Aplicacao::WorkBooks() { return PastasDeTrabalho(fEstado); }

Planilha Aplicacao::ActiveSheet() {
  // A workbook must be added before any sheet or range is used.
  if (fEstado->pastas.empty()) Falhar(QStringLiteral("Nenhuma pasta de trabalho aberta no Excel"));
  return Planilha(fEstado->pastas.back());
}

Intervalo Aplicacao::Range(const QString& celula1, const QString& celula2) {
  return ActiveSheet().Range(celula1, celula2);
}

QStringList Aplicacao::Liberar() {
  QStringList arquivos;
  // The workbooks are taken out first, so a second call writes nothing again. A throw partway
  // through drops the workbooks not yet written.
  const auto pastas = std::exchange(fEstado->pastas, {});
  for (const auto& planilha : pastas) {
    // Each workbook reserves its own file, so several with one name get numbered suffixes.
    const QString arquivo = NovoArquivo(fEstado->pasta, fEstado->nomeArquivo);
    try {
      GravarPasta(*planilha, arquivo);
    } catch (...) {
      // Only the file being written is removed; files already written stay.
      QFile::remove(arquivo);
      throw;
    }
    arquivos << arquivo;
  }
  // NaoAbertos describes this call only.
  fEstado->naoAbertos.clear();
  if (fEstado->visivel) {
    for (const QString& arquivo : arquivos) {
      try {
        fEstado->abrir(arquivo);
      } catch (const std::exception&) {
        // The file is written all the same; the caller tells the user where it is.
        fEstado->naoAbertos << arquivo;
      }
    }
  }
  return arquivos;
}

const QStringList& Aplicacao::NaoAbertos() const { return fEstado->naoAbertos; }

Aplicacao::Abridor& Aplicacao::AbridorPadrao() {
  // One opener shared by every Aplicacao. It fails when no program is known for the file or the
  // desktop refuses to open it.
  static Abridor abridor = [](const QString& arquivo) {
    if (!HaProgramaPara(arquivo) || !QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)))
      Falhar(QStringLiteral("Não foi possível abrir a planilha %1 no programa padrão").arg(arquivo));
  };
  return abridor;
}

}  // namespace etiquetas::excel
