#pragma once

#include "dados/ComandoSql.h"
#include "tests/apoio/MariaDbServer.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace etiquetas {

// A statement in a failure's message: its text with the values in their places.
inline void PrintTo(const ComandoSql& comando, std::ostream* saida) {
  *saida << TextoComValores(comando.Texto(), comando.valores).toStdString();
}

}  // namespace etiquetas

namespace etiquetas::test {

// A test on a fresh database of the private server: created from dados/schema.sql
// (and dados/demo.sql when asked) before every test. The program's connection is the
// default Qt SQL connection, open on that database unless the test asks otherwise.
class DbTest : public ::testing::Test {
 protected:
  struct Options {
    bool demo = false;      // load dados/demo.sql too
    bool upgraded = false;  // run the program's schema upgrade statements
    bool connect = true;    // open the default connection
    QString database = QStringLiteral("dorevo");
    // A server of the test's own on 127.0.0.1 (a node of the Galera cluster)
    // instead of the private one; the test loads its database itself.
    int porta = 0;
  };

  DbTest() = default;
  explicit DbTest(Options options) : options_(std::move(options)) {}

  void SetUp() override;
  void TearDown() override;

  static MariaDbServer& Server() { return MariaDbServer::Instance(); }
  QString Database() const { return options_.database; }
  // Where the test's connections go.
  static QString Host() { return QStringLiteral("127.0.0.1"); }
  int Port() const { return options_.porta ? options_.porta : Server().Port(); }

  // Opens a QMYSQL connection of this name on the test database.
  QSqlDatabase OpenConnection(const QString& name) const;
  // Closes and removes the connection (every query on it must be gone).
  static void CloseConnection(const QString& name);

  // Statements on a connection of the test's own, apart from the program's.
  void Sql(const QString& statement) const;
  // The first column of the first row; an invalid QVariant when there is no row.
  QVariant Value(const QString& statement) const;
  // Stops the server as a shop's server stops (the program's connection stays as it
  // was), and starts it again; the test's own connection is opened again.
  void DesligarServidor() const;
  void ReligarServidor() const;

  // Runs the program's four schema upgrade statements, ignoring their failures.
  void Upgrade() const;

 private:
  Options options_;
};

}  // namespace etiquetas::test
