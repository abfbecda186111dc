/*
 * Writes the two files the program starts from into the object's temporary folder. One is a
 * configuration file that lists servers one per line. The other is an INI whose keys are set
 * through Definir. The first constructor points them at the private server's host and port, and
 * the second lists the given servers and sets only the database.
 */
#include "tests/apoio/ArquivosPrograma.h"

#include "tests/apoio/MariaDbServer.h"

#include <QFile>
#include <QSettings>

#include <stdexcept>

namespace etiquetas::test {

ArquivosPrograma::ArquivosPrograma(const QString& database) {
  const MariaDbServer& server = MariaDbServer::Instance();
  QFile configuracao(Caminhos().configuracao);
  if (!configuracao.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the configuration file");
  configuracao.write((server.Host() + QLatin1Char('\n')).toUtf8());
  // Each Definir opens, writes and syncs the INI by itself, so keys set later add to those already
  // there.
  Definir(QStringLiteral("Conexao/Porta"), server.Port());
  Definir(QStringLiteral("Conexao/Banco"), database);
}

ArquivosPrograma::ArquivosPrograma(const QStringList& servidores, const QString& database) {
  QFile configuracao(Caminhos().configuracao);
  if (!configuracao.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the configuration file");
  configuracao.write((servidores.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  Definir(QStringLiteral("Conexao/Banco"), database);
}

CaminhosPrograma ArquivosPrograma::Caminhos() const {
  return {dir_.filePath(QStringLiteral("sys.txt")), dir_.filePath(QStringLiteral("etiquetas.ini"))};
}

void ArquivosPrograma::Definir(const QString& chave, const QVariant& valor) const {
  QSettings ini(Caminhos().ini, QSettings::IniFormat);
  ini.setValue(chave, valor);
  ini.sync();
}

}  // namespace etiquetas::test
