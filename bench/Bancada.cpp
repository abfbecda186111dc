/*
 * Parses the benchmarks' command line and writes the program's configuration files into a
 * temporary folder for a local server.
 */
#include "bench/Bancada.h"

#include <QFile>
#include <QSettings>

#include <cstdio>
#include <cstdlib>

namespace bench {

std::optional<Argumentos> LerArgumentos(int argc, char** argv) {
  // With no port, or when the first argument is already an option, it prints the usage and returns
  // nothing.
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s PORT [DATABASE] [benchmark options]\n", argv[0]);
    return std::nullopt;
  }
  Argumentos argumentos;
  // atoi yields 0 for a non-numeric port, with no error.
  argumentos.porta = std::atoi(argv[1]);
  int primeiraOpcao = 2;
  // A second argument that is not an option is taken as the database; otherwise the default
  // database stays.
  if (argc > 2 && argv[2][0] != '-') argumentos.banco = QString::fromLocal8Bit(argv[primeiraOpcao++]);
  // The program name comes first, as Google Benchmark's Initialize expects: "prog 3306 -x" gives
  // port 3306, the default database and options {prog, -x}, count 2.
  argumentos.opcoes.push_back(argv[0]);
  for (int i = primeiraOpcao; i < argc; ++i) argumentos.opcoes.push_back(argv[i]);
  argumentos.nOpcoes = static_cast<int>(argumentos.opcoes.size());
  return argumentos;
}

ArquivosPrograma::ArquivosPrograma(int porta, const QString& banco) {
  QFile configuracao(Caminhos().configuracao);
  configuracao.open(QIODevice::WriteOnly);
  configuracao.write("127.0.0.1\n");
  configuracao.close();
  QSettings ini(Caminhos().ini, QSettings::IniFormat);
  ini.setValue(QStringLiteral("Conexao/Porta"), porta);
  ini.setValue(QStringLiteral("Conexao/Banco"), banco);
  // The password is written empty.
  ini.setValue(QStringLiteral("Conexao/Senha"), QString());
}

etiquetas::CaminhosPrograma ArquivosPrograma::Caminhos() const {
  return {pasta_.path() + QStringLiteral("/sys.txt"), pasta_.path() + QStringLiteral("/etiquetas.ini")};
}

}  // namespace bench
