#include "tests/apoio/DbTest.h"

#include "dados/SchemaUpgrade.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace etiquetas::test {

namespace {
const QString kAdmin = QStringLiteral("etiquetas_test_admin");
}

void DbTest::SetUp() {
  // A nonzero porta means the test's own server, whose database the test loads itself, so nothing
  // is loaded here.
  if (!options_.porta) Server().Load(options_.database, options_.demo);
  OpenConnection(kAdmin);
  // Upgrade runs on the admin connection before the default connection opens, so the program's
  // connection starts on the upgraded schema.
  if (options_.upgraded) Upgrade();
  if (options_.connect) OpenConnection(QString::fromLatin1(QSqlDatabase::defaultConnection));
}

void DbTest::TearDown() {
  CloseConnection(QString::fromLatin1(QSqlDatabase::defaultConnection));
  CloseConnection(kAdmin);
}

QSqlDatabase DbTest::OpenConnection(const QString& name) const {
  // An existing connection of this name is reused and closed first, so ReligarServidor can reopen
  // the admin connection with fresh settings instead of adding a second one under the same name.
  QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                 : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
  db.close();
  db.setHostName(QStringLiteral("127.0.0.1"));
  db.setPort(Port());
  db.setUserName(QStringLiteral("root"));
  db.setPassword(QString());
  db.setDatabaseName(options_.database);
  if (!db.open())
    throw std::runtime_error(("cannot connect to the test database: " + db.lastError().text()).toStdString());
  return db;
}

void DbTest::CloseConnection(const QString& name) {
  if (!QSqlDatabase::contains(name)) return;
  QSqlDatabase::database(name, false).close();
  QSqlDatabase::removeDatabase(name);
}

void DbTest::DesligarServidor() const { Server().Desligar(); }

void DbTest::ReligarServidor() const {
  Server().Religar();
  // Only the admin connection is reopened after the restart; the default connection is left as the
  // program had it.
  OpenConnection(kAdmin);
}

void DbTest::Sql(const QString& statement) const {
  QSqlQuery query(QSqlDatabase::database(kAdmin, false));
  if (!query.exec(statement))
    throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

QVariant DbTest::Value(const QString& statement) const {
  QSqlQuery query(QSqlDatabase::database(kAdmin, false));
  if (!query.exec(statement))
    throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
  return query.next() ? query.value(0) : QVariant();
}

void DbTest::Upgrade() const {
  QSqlQuery query(QSqlDatabase::database(kAdmin, false));
  // The results of exec are not checked, so a statement that fails leaves the rest to run.
  query.exec(kUpgradeQtEmbalagem);
  for (const QString& statement : kUpgradeStatements) query.exec(statement);
}

}  // namespace etiquetas::test
