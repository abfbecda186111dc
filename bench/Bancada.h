#pragma once
// What the benchmarks that run the program share: their command line
// (PORT [DATABASE] [Google Benchmark options]) and the program's files for
// the private server, in a temporary folder.

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include "nucleo/Configuracao.h"

namespace bench {

struct Argumentos {
  int porta = 0;
  QString banco = QStringLiteral("dorevo");
  // The program's name followed by the options left for Google Benchmark.
  std::vector<char*> opcoes;
  int nOpcoes = 0;
};

// Nothing (after printing the usage) when the port is missing.
std::optional<Argumentos> LerArgumentos(int argc, char** argv);

// The configuration file naming the loopback server and the program's INI
// whose "Conexao" section points at its port and database.
class ArquivosPrograma {
 public:
  ArquivosPrograma(int porta, const QString& banco);
  QString Pasta() const { return pasta_.path(); }
  etiquetas::CaminhosPrograma Caminhos() const;

 private:
  QTemporaryDir pasta_;
};

}  // namespace bench
