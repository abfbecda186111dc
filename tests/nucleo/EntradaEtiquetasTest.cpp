// The label entry without its window: the scanner's pace, a whole quote in
// one transaction, the undoing of a removal.
#include "nucleo/EntradaEtiquetas.h"
#include "nucleo/LeituraCodigo.h"

#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "dados/ListaQuery.h"
#include "nucleo/ComandosLista.h"
#include "tests/apoio/DbTest.h"

#include <QElapsedTimer>

namespace etiquetas::test {
namespace {

TEST(LeituraCodigoTest, ABurstOfKeysIsAScanAPauseIsAClerk) {
  const struct {
    std::vector<qint64> instantes;
    bool leitura;
  } casos[] = {
      {{0, 5, 9, 15, 20, 24, 30, 35, 41, 46, 50, 55, 60}, true},    // 13 digits, a few ms apart
      {{0, 5, 9, 15, 20, 24, 30, 35, 41, 46, 50, 55, 180}, false},  // the last key after a pause
      {{0, 140, 260, 400, 530, 650, 790}, false},                   // typed by hand
      {{0, 5, 9, 15, 20}, false},                                   // too short for a barcode
      {{1000, 1010, 1020, 1030, 1040, 1050}, true},
  };
  for (const auto& caso : casos) {
    // Built with 50. In these cases, gaps of a few ms count as a scan, while a final gap of 120 ms
    // does not. Five quick keys are too few for a scan; six are enough.
    LeituraCodigo leitura(50);
    // The second argument is true only on the first key of the box's text.
    for (std::size_t i = 0; i < caso.instantes.size(); ++i) leitura.Tecla(caso.instantes[i], i == 0);
    EXPECT_EQ(leitura.Leitura(), caso.leitura) << caso.instantes.back();
  }
  // A new code starts afresh after a slow one; emptying the box forgets the burst.
  LeituraCodigo leitura(50);
  // Three slow keys, then twelve quick ones starting over at 1000 with the first-key flag set: the
  // later burst alone counts as a scan.
  for (qint64 t : {0, 200, 400}) leitura.Tecla(t, t == 0);
  for (qint64 t = 1000; t < 1060; t += 5) leitura.Tecla(t, t == 1000);
  EXPECT_TRUE(leitura.Leitura());
  // Reiniciar drops the burst, so nothing reads as a scan until new keys come.
  leitura.Reiniciar();
  EXPECT_FALSE(leitura.Leitura());
}

TEST(LeituraCodigoTest, AScanInAnotherBoxIsTheBurstAfterThePauseAndTheBoxGetsItsTextBack) {
  // Keys typed into a box, each at its instant; the box takes every character.
  const auto digitar = [](LeituraForaDoCodigo& leitura, QString& caixa, const QString& texto, qint64 inicio,
                          qint64 passo) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
      leitura.Tecla(inicio + i * passo, texto.mid(i, 1), caixa);
      caixa += texto[i];
    }
  };
  LeituraForaDoCodigo leitura(50);
  QString caixa = QStringLiteral("1");
  // The box holds "1" and the clerk types "3". The 13 digits then come 5 ms apart after a 400 ms
  // pause. Codigo returns only that burst, and CaixaAntes returns "13", the text to put back in
  // the box.
  digitar(leitura, caixa, QStringLiteral("3"), 0, 0);  // the clerk's quantity
  EXPECT_EQ(leitura.Codigo(), std::nullopt);
  digitar(leitura, caixa, QStringLiteral("7891000000028"), 400, 5);
  EXPECT_EQ(leitura.Codigo(), QStringLiteral("7891000000028"));
  EXPECT_EQ(leitura.CaixaAntes(), QStringLiteral("13"));
  leitura.Reiniciar();
  EXPECT_EQ(leitura.Codigo(), std::nullopt);

  // A long quantity typed by hand, five keys in a burst: no scan.
  for (const qint64 passo : {qint64(150), qint64(5)}) {
    LeituraForaDoCodigo outra(50);
    QString texto;
    // With a step of 150 ms, six digits are typed slowly; with a step of 5 ms, five digits are
    // typed quickly. Neither counts as a scan.
    digitar(outra, texto, passo == 5 ? QStringLiteral("12345") : QStringLiteral("100000"), 0, passo);
    EXPECT_EQ(outra.Codigo(), std::nullopt) << passo;
  }
}

TEST(LeituraCodigoTest, EnterInAnotherBoxHandsBackTheScanOnceAndForgetsTypedKeys) {
  const QString codigo = QStringLiteral("7891000000028");
  LeituraForaDoCodigo leitura(50);
  // A single key does not count as a scan, so Enter returns nothing.
  leitura.Tecla(0, QStringLiteral("7"), QStringLiteral("10"));
  EXPECT_FALSE(leitura.Enter());
  QString caixa = QStringLiteral("10");
  for (qsizetype i = 0; i < codigo.size(); ++i) {
    leitura.Tecla(1000 + i * 4, codigo.mid(i, 1), caixa);
    caixa += codigo[i];
  }
  // The returned Leitura carries the code and the box text from before the burst, "10". The single
  // key typed earlier was never added to the box.
  const std::optional<LeituraForaDoCodigo::Leitura> lida = leitura.Enter();
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->codigo, codigo);
  EXPECT_EQ(lida->caixaAntes, QStringLiteral("10"));
  EXPECT_FALSE(leitura.Enter()) << "a second Enter reads nothing";
}

class EntradaTest : public DbTest {
 protected:
  EntradaTest() : DbTest(Options{.upgraded = true}) {}

  void SetUp() override {
    DbTest::SetUp();
    NovaExecucao();
    // Rows with CodUsur 4 belong to this user. Lista and the checks filter on that value.
    CODUSUARIO = QStringLiteral("4");
    AbrirLista(lista, CODUSUARIO);
    cliente.SetSql(lista_sql::NenhumCliente());
    parametros.SetSql(lista_sql::Parametros());
  }

  // Shows this user's rows as "codprod|prunit|quantidade", in codprod order and joined by spaces.
  // With no rows, group_concat yields NULL, which reads as an empty QString.
  QString Lista() const {
    return Value(QStringLiteral("select group_concat(concat_ws('|', codprod, prunit, quantidade) order by codprod "
                                "separator ' ') from etiquetas where CodUsur=4"))
        .toString();
  }

  MessageRecorder mensagens;
  Query lista, produto, insert, cliente, parametros, verifique, reparar;
  // Declared after the seven queries, so they are built before EntradaEtiquetas takes them in this
  // order.
  EntradaEtiquetas entrada{{lista, produto, insert, cliente, parametros, verifique, reparar}};
};

TEST_F(EntradaTest, AQuoteOfTenThousandItemsGoesInOnceAndAgainOnlyWhatIsMissing) {
  constexpr int kItens = 10000;
  // Client 10's MackUP of 10 is the mark-up: 150.81 × 1.10 = 165.891, which is stored as 165.89.
  Sql(QStringLiteral("insert into cadcliente (codcli, cliente, MackUP) values (10, 'CLIENTE DEZ', 10)"));
  Sql(
      QStringLiteral("insert into pedido (numped, dtpedido, codcli, estatistica, tipoPedido) "
                     "values (900, curdate(), 10, 'S', 'O')"));
  // Products 1..10000 at 150.81, every tenth without a barcode.
  Sql(QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) "
                     "select seq, concat('PRODUTO ', seq), if(seq % 10 = 0, '', 7890000000000 + seq), "
                     "concat('R', seq), 150.81 from seq_1_to_%1")
          .arg(kItens));
  Sql(QStringLiteral("insert into pedidoitens (numped, codprod, qt) select 900, seq, 2 from seq_1_to_%1").arg(kItens));
  // Product 7 is already on the list, so the import skips it. That gives 9999 imported rows and
  // one name in jaLancados.
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) "
                     "values (7, 'R7', 1, 1, 1, 4)"));
  // Selects client 10, whose mark-up the import applies.
  entrada.ConsultarCliente(QStringLiteral("10"));

  QElapsedTimer relogio;
  relogio.start();
  const EntradaEtiquetas::ResultadoImportacao resultado = entrada.ImportarPedido(QStringLiteral("900"), true);
  const qint64 ms = relogio.elapsed();
  EXPECT_EQ(resultado.importados, kItens - 1);
  EXPECT_EQ(resultado.jaLancados, QStringList{QStringLiteral("PRODUTO 7 (R7)")});
  EXPECT_EQ(Value(QStringLiteral("select count(*) from etiquetas where CodUsur=4 and prunit=165.89 and "
                                 "quantidade=2"))
                .toInt(),
            kItens - 1)
      << "10 % mark-up, cents kept";
  // Every tenth product had an empty barcode. After the import, none is shorter than 2, so the
  // import has given them codes.
  EXPECT_EQ(Value(QStringLiteral("select count(*) from cadprod where length(ean13) < 2")).toInt(), 0);
  EXPECT_EQ(lista.RecordCount(), kItens);
  // Records the import's duration as a property in the test's output.
  RecordProperty("ms_importacao_10000", QString::number(ms).toStdString());

  // Cut short: the last thousand rows are gone; importing again adds them.
  Sql(QStringLiteral("delete from etiquetas where CodUsur=4 and codprod > %1").arg(kItens - 1000));
  // Only the thousand deleted rows are imported again; the other 9000 are reported as already
  // listed.
  const auto denovo = entrada.ImportarPedido(QStringLiteral("900"), true);
  EXPECT_EQ(denovo.importados, 1000);
  EXPECT_EQ(denovo.jaLancados.size(), kItens - 1000);
  EXPECT_EQ(Value(QStringLiteral("select count(*) from etiquetas where CodUsur=4")).toInt(), kItens);
  EXPECT_TRUE(EntradaEtiquetas::MensagemImportacao(QStringLiteral("900"), denovo)
                  .startsWith(QStringLiteral("Orçamento 900: 1.000 itens importados.\n\nJá estavam na lista e "
                                             "ficaram como estavam (9.000):\nPRODUTO 1 (R1)\n")));
  // The message ends with "e mais 8.985", so only 15 of the 9000 names (9000 − 8985) are listed in
  // full.
  EXPECT_TRUE(
      EntradaEtiquetas::MensagemImportacao(QStringLiteral("900"), denovo).endsWith(QStringLiteral("\ne mais 8.985")));
  // The import raises no message box.
  EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(EntradaTest, RemovedRowsComeBackAsTheyWere) {
  Sql(
      QStringLiteral("insert into cadprod (codprod, descricao, ean13, referencia, punit) values "
                     "(1, 'A', '11', 'RA', 1), (2, 'B', '22', 'RB', 2), (3, 'C', '33', 'RC', 3)"));
  Sql(
      QStringLiteral("insert into etiquetas (codprod, referencia, prunit, quantidade, QtEmbalagem, CodUsur) values "
                     "(1, 'RA', 1.25, 3, 1, 4), (2, 'RB', 2.5, 4, 1, 4), (3, 'RC', 3.75, 5, 2, 4), "
                     "(2, 'RB', 9, 9, 1, 5)"));
  lista.Refresh();
  // Removes the current row, one row; product 3 is current afterwards.
  lista.SetCurrentRow(1);
  const auto removidas = entrada.ExcluirAtual();
  ASSERT_EQ(removidas.size(), 1u);
  EXPECT_EQ(lista.AsString(QStringLiteral("codprod")), QStringLiteral("3"));
  // Limpar returns the two remaining rows and empties user 4's list.
  const auto todas = entrada.Limpar();
  EXPECT_EQ(todas.size(), 2u);
  EXPECT_EQ(Lista(), QString());
  // Restoring brings back each row's price, quantity and QtEmbalagem, the 2 of product 3 included.
  // Restoring the same rows twice adds no duplicate.
  entrada.Restaurar(todas);
  entrada.Restaurar(removidas);
  entrada.Restaurar(removidas);  // already back: nothing twice
  EXPECT_EQ(Lista(), QStringLiteral("1|1.25|3 2|2.5|4 3|3.75|5"));
  EXPECT_EQ(Value(QStringLiteral("select QtEmbalagem from etiquetas where codprod=3")).toInt(), 2);
  EXPECT_EQ(Value(QStringLiteral("select count(*) from etiquetas where CodUsur=5")).toInt(), 1);
}

}  // namespace
}  // namespace etiquetas::test
