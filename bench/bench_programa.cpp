// The waits of a shop employee, measured on the program's own windows
// (offscreen) against the private MariaDB server with the benchmark
// catalogue (bench/catalogo.sql, 100,000 products): the print job, the live
// barcode lookup, the product search, the quote import (100 items, and a
// quote of 10,000 of its own) and the spreadsheet export. Each figure is the
// median of single runs of wall-clock time, since much of the work is the
// server's.
//
//   bench_programa PORTA [BANCO] [Google Benchmark options]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "janelas/principal/JanelaPrincipal.h"
#include "bench/Bancada.h"
#include "bench/Resultados.h"
#include "dados/ListaQuery.h"
#include "nucleo/ExportacaoPlanilha.h"
#include "janelas/pedidos/JanelaPedidos.h"
#include "nucleo/Procuras.h"
#include "janelas/procuras/ProcuraProduto.h"
#include "tests/apoio/ControlesEtiquetas.h"
#include "ui_ProcuraProduto.h"

namespace {

using Relogio = std::chrono::steady_clock;

// Times `acao` as one run of the benchmark `nome`.
template <class Acao>
void Medir(benchmark::State& estado, const std::string& nome, Acao&& acao) {
  const auto inicio = Relogio::now();
  acao();
  bench::Amostra(estado, nome, std::chrono::duration<double>(Relogio::now() - inicio).count());
}

class Bancada {
 public:
  Bancada(int porta, const QString& banco)
      : arquivos_(porta, banco),
        frm(std::make_unique<TfrmEtiquetas>(arquivos_.Caminhos())),
        controles_(std::make_unique<ControlesEtiquetas>(*frm)) {
    frm->show();
  }

  QString Pasta() const { return arquivos_.Pasta(); }
  // Found once: the timed runs pay for no lookups.
  const ControlesEtiquetas& ui() const { return *controles_; }

  void Usuario(const QString& codigo) const {
    etiquetas::CODUSUARIO = codigo;
    etiquetas::AbrirLista(*ui().qryLista, codigo);
  }

  void Sql(const QString& comando) const {
    QSqlQuery query(QSqlDatabase::database(frm->Connection));
    if (!query.exec(comando)) throw std::runtime_error("statement failed: " + comando.toStdString());
  }

  // A message box during a run means the run did not do its work.
  bool SemMensagens(benchmark::State& estado) {
    if (mensagens.caixas.empty()) return true;
    estado.SkipWithError(("message box: " + mensagens.caixas.front().texto.toStdString()).c_str());
    mensagens.caixas.clear();
    return false;
  }

  // A quote import ends with one message saying what went in; any other box
  // means the run did not do its work.
  bool SoAMensagemDaImportacao(benchmark::State& estado) {
    if (mensagens.caixas.size() == 1 && mensagens.caixas.front().icone == etiquetas::MsgIcon::Informacao) {
      mensagens.caixas.clear();
      return true;
    }
    if (SemMensagens(estado)) estado.SkipWithError("no closing message");
    return false;
  }

  etiquetas::MessageRecorder mensagens;

 private:
  bench::ArquivosPrograma arquivos_;

 public:
  std::unique_ptr<TfrmEtiquetas> frm;

 private:
  std::unique_ptr<ControlesEtiquetas> controles_;
};

Bancada* gBancada = nullptr;

// "IMPRIMIR ETIQUETA", barcode path, PPLA to a file port: user 1's list of
// 2,000 products with 5 labels each.
void ImpressaoEtiquetas(benchmark::State& estado) {
  Bancada& b = *gBancada;
  b.Usuario(QStringLiteral("1"));
  const QString arquivo = b.Pasta() + QStringLiteral("/etiquetas.prn");
  b.ui().cbModelo->setCurrentIndex(1);
  b.ui().cbPorta->setEditText(arquivo);
  b.ui().SpinEdit1->setValue(10);
  b.ui().eAvanco->setText(QStringLiteral("600"));
  b.ui().ComboBox1->setCurrentIndex(0);
  for (auto _ : estado) {
    QFile::remove(arquivo);
    // From the click until the job has ended (it checks and sends on its own
    // thread), and the longest the window went without answering meanwhile.
    double espera = 0;
    Medir(estado, "print job", [&] {
      auto medirEspera = [&espera](auto&& passo) {
        const auto inicio = Relogio::now();
        passo();
        espera = std::max(espera, std::chrono::duration<double>(Relogio::now() - inicio).count());
      };
      medirEspera([&] { b.ui().AdvGlowButton3->click(); });
      while (b.frm->Imprimindo()) medirEspera([] { QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5); });
    });
    bench::Amostra(estado, "print job window wait", espera);
    if (!b.SemMensagens(estado)) break;
    if (QFileInfo(arquivo).size() == 0) {
      estado.SkipWithError("nothing printed");
      break;
    }
  }
}

// One keystroke in the code box: the last digit of a barcode typed after
// its first twelve (the lookup of the twelve is not timed).
void ConsultaAoDigitar(benchmark::State& estado) {
  Bancada& b = *gBancada;
  b.Usuario(QStringLiteral("1"));
  int produto = 0;
  for (auto _ : estado) {
    produto = (produto + 7919) % 100000;
    QSqlQuery query(QSqlDatabase::database(b.frm->Connection));
    query.exec(QStringLiteral("select ean13, descricao from cadprod where codprod=%1").arg(produto + 1));
    query.next();
    const QString codigo = query.value(0).toString();
    const QString descricao = query.value(1).toString();
    b.ui().edtCodProd->setText(codigo.left(12));
    Medir(estado, "live lookup", [&] { QTest::keyClick(b.ui().edtCodProd, codigo.back().toLatin1()); });
    if (b.ui().DBText1->text() != descricao) {
      estado.SkipWithError("the typed product was not found");
      break;
    }
  }
  b.ui().edtCodProd->clear();
}

// Letters typed into the empty box of the product search window: how long
// one keystroke holds the window until the letter is in the box, and how long
// from the last keystroke until the grid has painted the newest text's first
// rows (three letters typed 60 ms apart, so earlier answers turn stale and
// their statements are given up on the server). Deleting them again is not
// timed.
void ProcuraProdutos(benchmark::State& estado) {
  Bancada& b = *gBancada;
  TfrmProcProd janela(*b.frm);
  janela.show();
  QApplication::processEvents();
  const char* const textos[] = {"CAN", "PRA", "ESC", "FIT", "COP", "TES", "LAM", "BIS"};
  int i = 0;
  for (auto _ : estado) {
    const QString texto = QString::fromLatin1(textos[i++ % std::size(textos)]);
    for (const QChar letra : texto) {
      if (letra != texto.front()) QTest::qWait(60);
      Medir(estado, "product search keystroke", [&] {
        QTest::keyClick(janela.ui->Edit1, letra.toLatin1());
        QApplication::processEvents();
      });
    }
    Medir(estado, "product search rows", [&] {
      while (janela.Procurando()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      janela.ui->DBGrid1->viewport()->repaint();
    });
    if (janela.qryCont.Comando() != etiquetas::SqlProcuraProduto(texto) ||
        janela.ui->DBGrid1->model()->rowCount() == 0) {
      estado.SkipWithError("the grid does not show the typed text's rows");
      break;
    }
    if (!b.SemMensagens(estado)) break;
    janela.ui->Edit1->clear();
    while (janela.Procurando()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
}

// A double click on today's quote (100 items) imports it into user 3's empty list.
void ImportacaoOrcamento(benchmark::State& estado) {
  Bancada& b = *gBancada;
  for (auto _ : estado) {
    b.Sql(QStringLiteral("delete from etiquetas where CodUsur=3"));
    b.Usuario(QStringLiteral("3"));
    TfrmPedidos janela(*b.frm);
    janela.show();
    QApplication::processEvents();
    if (janela.qryPedido.AsString(QStringLiteral("numped")) != QStringLiteral("1")) {
      estado.SkipWithError("today's quote is not the current one");
      break;
    }
    Medir(estado, "quote import", [&] { janela.Escolher(); });
    if (!b.SoAMensagemDaImportacao(estado)) break;
    if (b.ui().qryLista->RecordCount() != 100) {
      estado.SkipWithError("the quote's 100 items did not reach the list");
      break;
    }
  }
  b.Sql(QStringLiteral("delete from etiquetas where CodUsur=3"));
}

// A quote of 10,000 items of products of its own, every tenth without a
// barcode (so codes are given first), imported into user 4's empty list as
// the quote window's choice does: from the call until the list shows every
// row and the closing message is up. Its rows are gone afterwards.
void ImportacaoOrcamentoGrande(benchmark::State& estado) {
  constexpr int kItens = 10'000;
  constexpr int kPrimeiro = 900'001;
  const QString numped = QStringLiteral("900000");
  const QString produtos = QStringLiteral("codprod between %1 and %2").arg(kPrimeiro).arg(kPrimeiro + kItens - 1);
  Bancada& b = *gBancada;
  const auto apagar = [&] {
    b.Sql(QStringLiteral("delete from etiquetas where CodUsur=4"));
    b.Sql(QStringLiteral("delete from pedidoitens where numped=") + numped);
    b.Sql(QStringLiteral("delete from pedido where numped=") + numped);
    b.Sql(QStringLiteral("delete from cadprod where ") + produtos);
  };
  apagar();
  b.Sql(QStringLiteral("insert into cadprod (codprod, descricao, referencia, punit) select seq, "
                       "concat('ORCAMENTO GRANDE ', seq), concat('OG', seq), 150.81 from seq_%1_to_%2")
            .arg(kPrimeiro)
            .arg(kPrimeiro + kItens - 1));
  // Two years old: no quote list of the other benchmarks shows it.
  b.Sql(QStringLiteral("insert into pedido (numped, dtpedido, codcli, estatistica, tipoPedido) "
                       "values (%1, curdate() - interval 2 year, 1, 'S', 'O')")
            .arg(numped));
  b.Sql(QStringLiteral("insert into pedidoitens (numped, codprod, qt, punit) select %1, seq, 2, 150.81 from "
                       "seq_%2_to_%3")
            .arg(numped)
            .arg(kPrimeiro)
            .arg(kPrimeiro + kItens - 1));
  for (auto _ : estado) {
    b.Sql(QStringLiteral("delete from etiquetas where CodUsur=4"));
    b.Sql(QStringLiteral("update cadprod set ean13=if(codprod % 10 = 0, '', 7800000000000 + codprod) where ") +
          produtos);
    b.Usuario(QStringLiteral("4"));
    Medir(estado, "quote import 10000", [&] { b.frm->ImportarPedido(numped, QStringLiteral("1")); });
    if (!b.SoAMensagemDaImportacao(estado)) break;
    if (b.ui().qryLista->RecordCount() != kItens) {
      estado.SkipWithError("the quote's 10,000 items did not reach the list");
      break;
    }
  }
  apagar();
}

// "GERAR EXCEL" for user 2's list of 10,000 rows, up to the written .xlsx
// (the desktop program that would open it is left out).
void ExportacaoPlanilha(benchmark::State& estado) {
  Bancada& b = *gBancada;
  b.Usuario(QStringLiteral("2"));
  const QString pasta = b.Pasta() + QStringLiteral("/planilhas");
  QDir().mkpath(pasta);
  for (auto _ : estado) {
    etiquetas::PlanilhaGravada planilha;
    Medir(estado, "spreadsheet export", [&] {
      planilha = etiquetas::ExportacaoPlanilha(pasta, [](const QString&) {
                 }).Exportar(*b.ui().qryLista, QStringLiteral("ADMIN"));
    });
    if (planilha.arquivo.isEmpty() || QFileInfo(planilha.arquivo).size() == 0) {
      estado.SkipWithError("no spreadsheet written");
      break;
    }
    QFile::remove(planilha.arquivo);
  }
}

struct Meta {
  const char* nome;
  const char* oQue;
  double limite;  // seconds
  const char* textoMeta;
};
const Meta kMetas[] = {
    {"print job", "print job: 2,000 products x 5 labels to a file port, click to last byte (median)", 0.3, "< 0.3 s"},
    {"print job window wait", "print job: the longest the window waits meanwhile (median)", 0.05, "< 50 ms"},
    {"live lookup", "live barcode lookup: one keystroke, 100,000 products (median)", 0.002, "median < 2 ms"},
    {"product search keystroke", "product search: one keystroke until the letter is in the box (median)", 0.016,
     "< 16 ms"},
    {"product search rows", "product search: last keystroke until the newest text's first screenful shows (median)",
     0.150, "< 150 ms"},
    {"quote import", "quote import: 100 items into the list (median)", 2.0, "< 2 s"},
    {"quote import 10000", "quote import: 10,000 items (1,000 without a barcode) into the list (median)", 10.0,
     "< 10 s"},
    {"spreadsheet export", "spreadsheet export: 10,000 rows to .xlsx (median)", 1.0, "< 1 s"},
};

// The offscreen platform warns on every window it shows; the warnings hide the table.
QtMessageHandler gAvisosPadrao = nullptr;
void SemAvisosDaPlataforma(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensagem) {
  if (!mensagem.contains(QStringLiteral("propagateSizeHints"))) gAvisosPadrao(tipo, contexto, mensagem);
}

}  // namespace

int main(int argc, char** argv) {
  gAvisosPadrao = qInstallMessageHandler(SemAvisosDaPlataforma);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication aplicacao(argc, argv);
  std::optional<bench::Argumentos> argumentos = bench::LerArgumentos(argc, argv);
  if (!argumentos) return 2;

  Bancada bancada(argumentos->porta, argumentos->banco);
  if (!bancada.mensagens.caixas.empty()) {
    std::fprintf(stderr, "start-up failed: %s\n", bancada.mensagens.caixas.front().texto.toLocal8Bit().constData());
    return 1;
  }
  gBancada = &bancada;

  const auto registrar = [](const char* nome, void (*funcao)(benchmark::State&), int repeticoes) {
    benchmark::RegisterBenchmark(nome, funcao)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(repeticoes)
        ->ReportAggregatesOnly(true);
  };
  registrar("print job", ImpressaoEtiquetas, 3);
  registrar("live lookup", ConsultaAoDigitar, 3);
  registrar("product search rows", ProcuraProdutos, 3);
  registrar("quote import", ImportacaoOrcamento, 3);
  registrar("quote import 10000", ImportacaoOrcamentoGrande, 3);
  registrar("spreadsheet export", ExportacaoPlanilha, 3);
  bench::Executar(argumentos->nOpcoes, argumentos->opcoes.data());

  for (const Meta& meta : kMetas) {
    const std::optional<double> medida = bench::Mediana(meta.nome);
    if (const std::string erro = bench::Erro(meta.nome); !erro.empty())
      bench::Registrar({meta.oQue, "failed: " + erro, meta.textoMeta, false});
    if (!medida) continue;
    const double mediana = *medida;
    const bool ms = meta.limite < 1;
    bench::Registrar({meta.oQue, bench::ComUnidade(ms ? mediana * 1000 : mediana, ms ? 1 : 2, ms ? "ms" : "s"),
                      meta.textoMeta, mediana < meta.limite});
  }
  gBancada = nullptr;
  return 0;
}
