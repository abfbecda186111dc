#include "nucleo/ExportacaoPlanilha.h"

#include "dados/Query.h"
#include "nucleo/MessageService.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

#include <clocale>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace etiquetas {

namespace {

[[noreturn]] void Falhar(const QString& mensagem) { throw std::runtime_error(mensagem.toStdString()); }

// libxlsxwriter prints the numbers of the XML (prices, widths, font sizes)
// with the locale's decimal separator, which makes "12,71" under pt_BR: a
// file Excel calls damaged. The numbers are written with the C locale, on
// this thread only.
class NumerosEmLocaleC {
 public:
#ifdef _WIN32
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
  NumerosEmLocaleC(const NumerosEmLocaleC&) = delete;
  NumerosEmLocaleC& operator=(const NumerosEmLocaleC&) = delete;
};

// A workbook that fails half-way is freed without being written.
struct LiberarPasta {
  void operator()(lxw_workbook* pasta) const { lxw_workbook_free(pasta); }
};

void GravarLista(Query& qryLista, const QString& arquivo) {
  const NumerosEmLocaleC numerosEmC;
  const auto verificar = [&](lxw_error erro) {
    if (erro != LXW_NO_ERROR)
      Falhar(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                 .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
  };
  const QByteArray nomeArquivo = QFile::encodeName(arquivo);
  std::unique_ptr<lxw_workbook, LiberarPasta> pasta(workbook_new(nomeArquivo.constData()));
  if (!pasta) Falhar(QStringLiteral("Não foi possível criar a planilha %1").arg(arquivo));
  lxw_worksheet* folha = workbook_add_worksheet(pasta.get(), "Planilha1");
  if (!folha) Falhar(QStringLiteral("Não foi possível criar a planilha %1").arg(arquivo));

  lxw_format* cabecalho = workbook_add_format(pasta.get());
  format_set_font_name(cabecalho, "Verdana");
  format_set_font_size(cabecalho, 10);
  format_set_bold(cabecalho);
  format_set_italic(cabecalho);
  format_set_font_color(cabecalho, LXW_COLOR_YELLOW);  // Excel's colour 65535
  format_set_pattern(cabecalho, LXW_PATTERN_SOLID);
  format_set_bg_color(cabecalho, LXW_COLOR_BLACK);  // libxlsxwriter takes 0 for "no colour"
  const char* const titulos[] = {"CÓDIGO", "BARRAS", "DESCRIÇÃO", "PREÇO"};
  for (lxw_col_t coluna = 0; coluna < 4; ++coluna)
    verificar(worksheet_write_string(folha, 0, coluna, titulos[coluna], cabecalho));

  // A number, so the sheet can add and sort prices; shown with two decimals.
  lxw_format* preco = workbook_add_format(pasta.get());
  format_set_num_format(preco, "0.00");

  qryLista.Refresh();
  qryLista.First();
  for (lxw_row_t linha = 1; !qryLista.Eof(); ++linha, qryLista.Next()) {
    // An empty text (a product without a barcode) leaves its cell empty.
    const auto texto = [&](lxw_col_t coluna, const char* campo) {
      const QByteArray valor = qryLista.AsString(QString::fromLatin1(campo)).toUtf8();
      verificar(worksheet_write_string(folha, linha, coluna, valor.constData(), nullptr));
    };
    texto(0, "referencia");
    texto(1, "ean13");
    texto(2, "descricao");
    verificar(
        worksheet_write_number(folha, linha, 3, qryLista.FieldByName(QStringLiteral("prunit")).toDouble(), preco));
  }

  const double larguras[] = {12, 12, 42, 14};  // Excel's character units
  for (lxw_col_t coluna = 0; coluna < 4; ++coluna)
    verificar(worksheet_set_column(folha, coluna, coluna, larguras[coluna], nullptr));

  verificar(workbook_close(pasta.release()));
}

// Where a clerk finds the file again: the documents folder, made when missing.
QString PastaPadrao() {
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
  QString erro;
  for (int n = 1; n <= 1000; ++n) {
    QFile arquivo(
        QDir(pasta).filePath(nome + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".xlsx")));
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      return arquivo.fileName();
    }
    erro = arquivo.errorString();
    if (!arquivo.exists()) break;
  }
  Falhar(QStringLiteral("Não foi possível criar a planilha em %1: %2").arg(pasta, erro));
}

}  // namespace

QString NomeDaPlanilha(const QString& usuario, const QDateTime& quando) {
  return QStringLiteral("Etiquetas de %1 em %2")
      .arg(usuario, quando.toString(QStringLiteral("yyyy-MM-dd HH'h'mm'm'ss")));
}

ExportacaoPlanilha::ExportacaoPlanilha(QString pasta, Abridor abrir)
    : pasta_(pasta.isEmpty() ? PastaPadrao() : std::move(pasta)), abrir_(abrir ? std::move(abrir) : AbridorPadrao()) {}

PlanilhaGravada ExportacaoPlanilha::Exportar(Query& qryLista, const QString& usuario, const QDateTime& quando) const {
  PlanilhaGravada planilha;
  planilha.arquivo = NovoArquivo(pasta_, NomeDeArquivoValido(NomeDaPlanilha(usuario, quando)));
  try {
    GravarLista(qryLista, planilha.arquivo);
  } catch (...) {
    QFile::remove(planilha.arquivo);
    throw;
  }
  try {
    abrir_(planilha.arquivo);
    planilha.aberta = true;
  } catch (const std::exception&) {
    // The file is written all the same; the user is told where it is.
  }
  return planilha;
}

ExportacaoPlanilha::Abridor& ExportacaoPlanilha::AbridorPadrao() {
  static Abridor abridor = [](const QString& arquivo) {
    if (!HaProgramaPara(arquivo) || !QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)))
      Falhar(QStringLiteral("Não foi possível abrir a planilha %1 no programa padrão").arg(arquivo));
  };
  return abridor;
}

void AvisarPlanilhaGravada(const PlanilhaGravada& planilha) {
  const QString onde = QStringLiteral("A planilha foi gravada em:\r") + QDir::toNativeSeparators(planilha.arquivo);
  if (planilha.aberta) {
    MessageService::Mostrar(onde, QStringLiteral("Informação"), MsgIcon::Informacao);
    return;
  }
  MessageService::Mostrar(onde + QStringLiteral("\r\rNenhum programa deste computador conseguiu abri-la. Abra o "
                                                "arquivo com um programa de planilhas (Excel ou LibreOffice Calc), "
                                                "ou peça ao responsável pelo sistema que instale um."),
                          QStringLiteral("Atenção"), MsgIcon::Aviso);
}

}  // namespace etiquetas
