// A station of its own process that gives internal barcodes to a range of
// products, for the tests of several stations on several servers:
//   estacao_ean PORT DATABASE FIRST LAST
// connects to 127.0.0.1:PORT as root, assigns a code to each product from FIRST
// to LAST in order and prints "codprod code interrupted-attempts" per product.
#include "dados/Query.h"
#include "nucleo/Ean13.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList argumentos = app.arguments();
  if (argumentos.size() != 5) {
    std::fprintf(stderr, "usage: estacao_ean PORT DATABASE FIRST LAST\n");
    return 2;
  }
  {
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    banco.setHostName(QStringLiteral("127.0.0.1"));
    banco.setPort(argumentos[1].toInt());
    banco.setDatabaseName(argumentos[2]);
    banco.setUserName(QStringLiteral("root"));
    if (!banco.open()) {
      std::fprintf(stderr, "%s\n", qPrintable(banco.lastError().text()));
      return 1;
    }
    etiquetas::Query verifique, reparar;
    try {
      for (int codprod = argumentos[3].toInt(); codprod <= argumentos[4].toInt(); ++codprod) {
        const auto atribuicao = etiquetas::AtribuirEan(verifique, reparar, QString::number(codprod));
        std::printf("%d %s %d\n", codprod, qPrintable(atribuicao.codigo), atribuicao.interrompidas);
      }
    } catch (const std::exception& erro) {
      std::fprintf(stderr, "%s\n", erro.what());
      return 1;
    }
  }
  return 0;
}
