#pragma once

#include <QString>

namespace etiquetas::test {

// A private MariaDB server for one test process: started on first use in a temporary
// folder on a free loopback port, stopped and removed when the tests end.
// root connects from 127.0.0.1 without a password.
class MariaDbServer {
 public:
  static MariaDbServer& Instance();
  // Stops the server if one was started (called once the tests have run).
  static void Shutdown();

  QString Host() const { return QStringLiteral("127.0.0.1"); }
  int Port() const { return port_; }
  QString Dir() const { return dir_; }

  // Shuts the server down cleanly, keeping its data, and starts it again on the same
  // port: what a restarted shop server looks like to the program.
  void Desligar() const;
  void Religar() const;

  // Creates the database anew from dados/schema.sql, plus dados/demo.sql when asked.
  void Load(const QString& database, bool demo) const;

  MariaDbServer(const MariaDbServer&) = delete;
  MariaDbServer& operator=(const MariaDbServer&) = delete;

 private:
  MariaDbServer();
  ~MariaDbServer();
  void Stop();

  QString dir_;
  int port_ = 0;
};

// Runs scripts/mariadb.sh with the arguments; throws with its error output when it fails.
void RunMariaDbScript(const QStringList& arguments);

// The checkout the tests were built from.
QString SourceDir();

}  // namespace etiquetas::test
