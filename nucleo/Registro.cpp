#include "nucleo/Registro.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>

namespace etiquetas {

namespace {

struct Destino {
  QMutex trava;
  QFile arquivo;
  qint64 tamanhoMaximo = Registro::kTamanhoMaximo;
  int arquivosAntigos = Registro::kArquivosAntigos;
  QtMessageHandler anterior = nullptr;
};

Destino& DestinoAtual() {
  static Destino destino;
  return destino;
}

const char* Nivel(QtMsgType tipo) {
  switch (tipo) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
  }
  return "?";
}

// One message, one line: a message box's text breaks lines of its own.
QByteArray Linha(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
  const char* categoria = contexto.category ? contexto.category : "default";
  return (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + QLatin1String(categoria) + u' ' +
          QLatin1String(Nivel(tipo)) + QStringLiteral(": ") + QString(texto).replace(quebras, QStringLiteral(" | ")) +
          u'\n')
      .toUtf8();
}

QString Antigo(const QString& arquivo, int numero) { return arquivo + u'.' + QString::number(numero); }

// Before a line that would take the file past its limit: the file becomes
// the first old one, and the oldest is dropped.
void Girar(Destino& destino, qint64 proximaLinha) {
  QFile& arquivo = destino.arquivo;
  if (arquivo.size() == 0 || arquivo.size() + proximaLinha <= destino.tamanhoMaximo) return;
  const QString nome = arquivo.fileName();
  arquivo.close();
  QFile::remove(Antigo(nome, destino.arquivosAntigos));
  for (int numero = destino.arquivosAntigos - 1; numero >= 1; --numero)
    QFile::rename(Antigo(nome, numero), Antigo(nome, numero + 1));
  if (destino.arquivosAntigos > 0)
    QFile::rename(nome, Antigo(nome, 1));
  else
    QFile::remove(nome);
  arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void Escrever(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  const QByteArray linha = Linha(tipo, contexto, texto);
  std::fwrite(linha.constData(), 1, std::size_t(linha.size()), stderr);
  // A warning of the file's own, while a line goes to it, stays on standard error.
  static thread_local bool escrevendo = false;
  if (escrevendo) return;
  escrevendo = true;
  Destino& destino = DestinoAtual();
  {
    const QMutexLocker travado(&destino.trava);
    if (destino.arquivo.isOpen()) {
      Girar(destino, linha.size());
      destino.arquivo.write(linha);
    }
  }
  escrevendo = false;
}

}  // namespace

Registro::Registro(const QString& arquivo, qint64 tamanhoMaximo, int arquivosAntigos) {
  Destino& destino = DestinoAtual();
  {
    const QMutexLocker travado(&destino.trava);
    destino.tamanhoMaximo = tamanhoMaximo;
    destino.arquivosAntigos = arquivosAntigos;
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    destino.arquivo.setFileName(arquivo);
    destino.arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
  }
  destino.anterior = qInstallMessageHandler(Escrever);
  // A folder that cannot be written leaves standard error alone, and says so there.
  if (!destino.arquivo.isOpen())
    std::fprintf(stderr, "etiquetas: o registro não pode ser gravado em %s\n", qPrintable(arquivo));
}

Registro::~Registro() {
  Destino& destino = DestinoAtual();
  qInstallMessageHandler(destino.anterior);
  const QMutexLocker travado(&destino.trava);
  destino.arquivo.close();
}

QString Registro::ArquivoPadrao() {
#ifdef Q_OS_WIN
  const QString estado = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
  // A relative XDG_STATE_HOME is to be ignored, as an unset one.
  QString estado = qEnvironmentVariable("XDG_STATE_HOME");
  if (!QDir::isAbsolutePath(estado)) estado = QDir::homePath() + QStringLiteral("/.local/state");
#endif
  return estado + QStringLiteral("/etiquetas/etiquetas.log");
}

}  // namespace etiquetas
