#include "tests/apoio/MariaDbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace etiquetas::test {

namespace {

MariaDbServer* instance = nullptr;

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

void Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                              QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()))
                                 .toStdString());
}

}  // namespace

QString SourceDir() { return QStringLiteral(ETIQUETAS_SOURCE_DIR); }

void RunMariaDbScript(const QStringList& arguments) {
  Run(QStringLiteral("bash"), QStringList{SourceDir() + QStringLiteral("/scripts/mariadb.sh")} + arguments);
}

MariaDbServer& MariaDbServer::Instance() {
  if (!instance) instance = new MariaDbServer;
  return *instance;
}

void MariaDbServer::Shutdown() {
  delete instance;
  instance = nullptr;
}

MariaDbServer::MariaDbServer() {
  // Memory-backed when the machine has it: every test recreates its tables, and on a
  // disk the file syncs of that make up most of a test's time.
  const QFileInfo shm(QStringLiteral("/dev/shm"));
  const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
  QTemporaryDir temporary(base + QStringLiteral("/etiquetas-mariadb-XXXXXX"));
  temporary.setAutoRemove(false);
  if (!temporary.isValid()) throw std::runtime_error("cannot create a temporary folder for MariaDB");
  dir_ = temporary.path();

  // One initialised data folder per build, copied for each server: much faster than
  // installing a new one every time.
  const QString templateDir = QStringLiteral(ETIQUETAS_MARIADB_TEMPLATE);
  QDir().mkpath(templateDir);
  const QByteArray lockPath = QFile::encodeName(templateDir + QStringLiteral(".lock"));
  const int lock = ::open(lockPath.constData(), O_CREAT | O_RDWR, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock the MariaDB template folder");
  try {
    RunMariaDbScript({QStringLiteral("init"), templateDir});
  } catch (...) {
    ::close(lock);
    throw;
  }
  ::close(lock);
  Run(QStringLiteral("cp"),
      {QStringLiteral("-a"), templateDir + QStringLiteral("/data"), dir_ + QStringLiteral("/data")});

  // Another process may take the port between the probe and the start: try again then.
  for (int attempt = 0;; ++attempt) {
    port_ = FreeLoopbackPort();
    try {
      RunMariaDbScript({QStringLiteral("start"), dir_, QString::number(port_)});
      break;
    } catch (...) {
      if (attempt == 2) throw;
    }
  }

  // A test process that crashes, is killed or calls exit() never reaches Shutdown():
  // a watcher outside it removes the server once the process is gone.
  QProcess watcher;
  watcher.setProgram(QStringLiteral("bash"));
  watcher.setArguments(
      {QStringLiteral("-c"),
       QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 1; done; "
                      "p=$(cat \"$2/mariadb.pid\" 2>/dev/null) && kill -9 \"$p\" 2>/dev/null; rm -rf \"$2\""),
       QStringLiteral("watch"), QString::number(::getpid()), dir_});
  // Holding none of the test's output open, so the test runner does not wait for it.
  watcher.setStandardInputFile(QProcess::nullDevice());
  watcher.setStandardOutputFile(QProcess::nullDevice());
  watcher.setStandardErrorFile(QProcess::nullDevice());
  watcher.startDetached();
  std::atexit(&MariaDbServer::Shutdown);
}

MariaDbServer::~MariaDbServer() { Stop(); }

void MariaDbServer::Stop() {
  QFile pidFile(dir_ + QStringLiteral("/mariadb.pid"));
  if (pidFile.open(QIODevice::ReadOnly)) {
    const pid_t pid = static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong());
    // The data is thrown away, so there is nothing to shut down cleanly.
    if (pid > 0 && ::kill(pid, SIGKILL) == 0) {
      for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i) QThread::msleep(20);
    }
  }
  QDir(dir_).removeRecursively();
}

void MariaDbServer::Desligar() const { RunMariaDbScript({QStringLiteral("stop"), dir_}); }

void MariaDbServer::Religar() const { RunMariaDbScript({QStringLiteral("start"), dir_, QString::number(port_)}); }

void MariaDbServer::Load(const QString& database, bool demo) const {
  QStringList arguments{QStringLiteral("load"), dir_, QString::number(port_), database};
  if (demo) arguments << QStringLiteral("--demo");
  RunMariaDbScript(arguments);
}

}  // namespace etiquetas::test
