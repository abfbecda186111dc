// The print job's memory: a list of 1,000,000 barcode labels (20 rows of
// 50,000) printed on the private server's database to a port that only counts
// the bytes, in each printer language. Figure: the peak heap in use during the
// whole job (reading the list, drawing and sending), with the memory of the
// driver's pages, which must not grow with the labels: they are drawn as they
// go out, a few thousand per send.
//
//   bench_impressao PORTA [BANCO]

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <string>

#include "bench/Bancada.h"
#include "bench/Heap.h"
#include "bench/Resultados.h"
#include "dados/ListaQuery.h"
#include "dados/Query.h"
#include "dados/SchemaUpgrade.h"
#include "etq/PexETQ.h"
#include "nucleo/Ean13.h"
#include "nucleo/TrabalhoImpressao.h"

namespace {

constexpr int kLinhas = 20;
constexpr int kPorLinha = 50'000;
constexpr int kPrimeiroProduto = 990'001;
const QString kUsuario = QStringLiteral("990001");
constexpr double kMetaMegabytes = 16;

void Executar(const QString& sql) {
  QSqlQuery query;
  if (!query.exec(sql)) std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
}

// The label list of a user of its own, with products whose codes are valid EAN-13.
void CriarLista() {
  // The columns the program adds at start-up; failures mean they are there.
  QSqlQuery().exec(etiquetas::kUpgradeQtEmbalagem);
  for (const QString& sql : etiquetas::kUpgradeStatements) QSqlQuery().exec(sql);
  Executar(QStringLiteral("delete from etiquetas where CodUsur=") + kUsuario);
  for (int i = 0; i < kLinhas; ++i) {
    const int codprod = kPrimeiroProduto + i;
    const QString corpo = QString::number(7890000000000LL / 10 + codprod).rightJustified(12, u'0');
    Executar(QStringLiteral("delete from cadprod where codprod=%1").arg(codprod));
    Executar(QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia) values "
                            "(%1, 'PRODUTO DE BANCADA %1 COM DESCRICAO LONGA', '%2', 'B%1')")
                 .arg(codprod)
                 .arg(corpo + etiquetas::CalculaDigEAN13(corpo)));
    Executar(QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                            "values (%1, 'B%1', 9.9, %2, 1, %3)")
                 .arg(codprod)
                 .arg(kPorLinha)
                 .arg(kUsuario));
  }
}

void ApagarLista() {
  Executar(QStringLiteral("delete from etiquetas where CodUsur=") + kUsuario);
  Executar(QStringLiteral("delete from cadprod where codprod between %1 and %2")
               .arg(kPrimeiroProduto)
               .arg(kPrimeiroProduto + kLinhas - 1));
}

struct Linguagem {
  const char* nome;
  etq::TPexETQModelo modelo;
};

}  // namespace

int main(int argc, char** argv) {
  const auto argumentos = bench::LerArgumentos(argc, argv);
  if (!argumentos) return 2;
  QCoreApplication aplicacao(argc, argv);
  QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
  banco.setHostName(QStringLiteral("127.0.0.1"));
  banco.setPort(argumentos->porta);
  banco.setDatabaseName(argumentos->banco);
  banco.setUserName(QStringLiteral("root"));
  if (!banco.open()) {
    std::fprintf(stderr, "%s\n", qPrintable(banco.lastError().text()));
    return 1;
  }
  CriarLista();

  const Linguagem linguagens[] = {{"PPLA", etq::TPexETQModelo::etqPpla},
                                  {"ZPL II", etq::TPexETQModelo::etqZPLII},
                                  {"EPL2", etq::TPexETQModelo::etqPplb}};
  int status = 0;
  for (const Linguagem& linguagem : linguagens) {
    long long enviados = 0;
    qint64 etiquetas = 0;
    // The command list's pages are cut from memory taken outside the heap:
    // all of it is added, as if held at the heap's peak.
    std::size_t paginas = 0;
    bench::heap::Contar();
    try {
      etiquetas::Query qryLista, qryInsert;
      etiquetas::AbrirLista(qryLista, kUsuario);
      etq::TPexETQ PexETQ;
      PexETQ.Device().HookEnviaString = [&](const std::string&, const etq::AnsiString& bytes) {
        enviados += static_cast<long long>(bytes.size());
      };
      etiquetas::JanelaSemTela janela({}, QStringLiteral("600"));
      etiquetas::TrabalhoImpressao trabalho(
          PexETQ, qryLista, qryInsert, janela,
          {int(linguagem.modelo), QStringLiteral("USB"), 10, etiquetas::LayoutCodigoDeBarras});
      trabalho.Executar();
      etiquetas = trabalho.TotalEtiquetas();
      paginas = PexETQ.ListaCmd().Reservado();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", linguagem.nome, e.what());
      status = 1;
    }
    bench::heap::Parar();
    const double megabytes =
        static_cast<double>(bench::heap::Pico() + static_cast<long long>(paginas)) / (1024.0 * 1024.0);
    std::printf("%s: %lld labels, %.1f MB sent, peak heap %.1f MB\n", linguagem.nome, static_cast<long long>(etiquetas),
                static_cast<double>(enviados) / (1024.0 * 1024.0), megabytes);
    bench::Registrar({std::string("print job of 1,000,000 labels, ") + linguagem.nome + ": peak heap",
                      bench::ComUnidade(megabytes, 1, "MB"), "<= 16 MB",
                      etiquetas == kLinhas * kPorLinha && megabytes <= kMetaMegabytes});
  }
  ApagarLista();
  return status;
}
