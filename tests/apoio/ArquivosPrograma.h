#pragma once

#include "nucleo/Configuracao.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace etiquetas::test {

// The files the main window starts from, in a temporary folder: a
// configuration file naming the private test server, and the program's INI
// whose "Conexao" section points at its port and the database. Construct a
// TfrmEtiquetas with Caminhos() to start it on the test database.
class ArquivosPrograma {
 public:
  explicit ArquivosPrograma(const QString& database = QStringLiteral("dorevo"));
  // A configuration file naming these servers, one a line ("host:port").
  ArquivosPrograma(const QStringList& servidores, const QString& database);

  CaminhosPrograma Caminhos() const;
  QString Pasta() const { return dir_.path(); }
  // Sets one key of the INI ("Conexao/Senha", "Alinhamento/Porta", ...).
  void Definir(const QString& chave, const QVariant& valor) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace etiquetas::test
