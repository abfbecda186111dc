// The program on a Galera cluster of three nodes: a node that fails while a
// station works, driven with keys as a clerk does.
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "dados/ListaQuery.h"
#include "tests/apoio/ArquivosPrograma.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "tests/apoio/DbTest.h"
#include "tests/apoio/GaleraCluster.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <cstdio>

namespace etiquetas::test {
namespace {

class ConexaoGalera : public DbTest {
 protected:
  // The test reads and writes through node 1.
  ConexaoGalera() : DbTest(Options{.upgraded = true, .connect = false, .porta = galera::Portas().at(0)}) {}

  void SetUp() override {
    galera::Ligar(3);
    galera::Carregar(Database());
    DbTest::SetUp();
    qputenv("CUPS_SERVER", "/nonexistent/etiquetas-cups.sock");
    NovaExecucao();
    Sql(
        QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
                       "(1, 'CANETA AZUL', '7891000000011', 'CAN-01', 12.5),"
                       "(2, 'LAPIS SEM CODIGO', NULL, 'LAP-02', 5.2)"));
    Sql(QStringLiteral("update cadprod set ean13 = '1243' where codprod = 1"));
    const QList<int> portas = galera::Portas();
    // The station starts on node 3, the one that fails.
    arquivos = std::make_unique<ArquivosPrograma>(
        QStringList{QStringLiteral("127.0.0.1:%1").arg(portas.at(2)), QStringLiteral("127.0.0.1:%1").arg(portas.at(0)),
                    QStringLiteral("127.0.0.1:%1").arg(portas.at(1))},
        Database());
    galera::EsperarReplicacao(portas.at(2));
    frm = std::make_unique<TfrmEtiquetas>(arquivos->Caminhos());
    ASSERT_TRUE(mensagens.caixas.empty()) << mensagens.caixas.front().texto.toStdString();
    CODUSUARIO = QStringLiteral("4");
    AbrirLista(*ui().qryLista, CODUSUARIO);
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  }
  void TearDown() override {
    frm.reset();
    DbTest::TearDown();
    // The tests of other programs that come next need the whole cluster.
    galera::Ligar(3);
  }

  void Quantidade(const QString& quantidade) {
    ui().edtQt->setFocus();
    ui().edtQt->setText(quantidade);
    QTest::keyClick(ui().edtQt, Qt::Key_Return);
  }
  QString Servidor() const { return frm->findChild<QLabel*>(QStringLiteral("lblServidor"))->text(); }

  std::unique_ptr<ArquivosPrograma> arquivos;
  MessageRecorder mensagens;
  std::unique_ptr<TfrmEtiquetas> frm;
  ControlesEtiquetas ui() const { return ControlesEtiquetas(*frm); }
};

TEST_F(ConexaoGalera, ANodeKilledWhileAStationWorksGoesOnThroughTheNextNode) {
  const QList<int> portas = galera::Portas();
  EXPECT_EQ(Servidor(), QStringLiteral("Servidor: 127.0.0.1 (porta %1), 1 de 3").arg(portas.at(2)));
  frm->EscolherProduto(QStringLiteral("1"));
  Quantidade(QStringLiteral("2"));

  galera::Matar(3);

  // The next action, a product without a barcode: its code, its row, on node 1.
  frm->EscolherProduto(QStringLiteral("2"));
  Quantidade(QStringLiteral("3"));

  EXPECT_TRUE(mensagens.caixas.empty()) << mensagens.caixas.front().texto.toStdString();
  EXPECT_EQ(Servidor(), QStringLiteral("Servidor: 127.0.0.1 (porta %1), 2 de 3").arg(portas.at(0)));
  EXPECT_EQ(Value(QStringLiteral("select group_concat(codprod, 'x', quantidade order by codprod) from etiquetas "
                                 "where CodUsur=4"))
                .toString(),
            QStringLiteral("1x2,2x3"));
  EXPECT_EQ(Value(QStringLiteral("select ean13 from cadprod where codprod = 2")).toString(), QStringLiteral("1250"));
  EXPECT_EQ(Value(QStringLiteral("select maior from etiquetas_ean13")).toString(), QStringLiteral("1250"));
  EXPECT_EQ(ui().DBGrid1->model()->rowCount(), 2);
}

// A node that hangs (stopped, not dead) costs the clerk a few seconds, not
// a minute: the next action goes on through the next node, nothing lost or
// written twice.
TEST_F(ConexaoGalera, AHungNodeIsLeftForTheNextNode) {
  const QList<int> portas = galera::Portas();
  frm->EscolherProduto(QStringLiteral("1"));
  Quantidade(QStringLiteral("2"));

  galera::Suspender(3, true);
  QElapsedTimer relogio;
  relogio.start();
  frm->EscolherProduto(QStringLiteral("2"));
  Quantidade(QStringLiteral("3"));
  const qint64 ms = relogio.elapsed();
  galera::Suspender(3, false);
  std::printf("a station left the hung node in %lld ms\n", static_cast<long long>(ms));

  EXPECT_TRUE(mensagens.caixas.empty()) << mensagens.caixas.front().texto.toStdString();
  EXPECT_EQ(Servidor(), QStringLiteral("Servidor: 127.0.0.1 (porta %1), 2 de 3").arg(portas.at(0)));
  EXPECT_EQ(Value(QStringLiteral("select group_concat(codprod, 'x', quantidade order by codprod) from etiquetas "
                                 "where CodUsur=4"))
                .toString(),
            QStringLiteral("1x2,2x3"));
  EXPECT_EQ(Value(QStringLiteral("select ean13 from cadprod where codprod = 2")).toString(), QStringLiteral("1250"));
  galera::EsperarClusterInteiro();
}

}  // namespace
}  // namespace etiquetas::test
