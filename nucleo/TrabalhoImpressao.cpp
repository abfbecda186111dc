/*
 * Turns the list query into a label print job and sends it through the driver. The constructor
 * fixes the design and the stock and rounds the send size to whole rows. Preparar configures the
 * driver and reads the list into price-table labels (one per row) or barcode rows with quantities.
 * Enviar, or Executar, which does both, opens the port, draws and sends the labels and counts
 * those delivered. A second constructor copies a prepared job onto another driver, window and port
 * without logging; EnviarDistintas then sends each different printed row once, split into parts.
 * Cancelar sets a flag that is checked between labels and interrupts the device.
 */
#include "nucleo/TrabalhoImpressao.h"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "dados/ComandosBanco.h"
#include "dados/ComandosImpressao.h"
#include "dados/FormatFloat.h"
#include "dados/Query.h"
#include "nucleo/TextHelpers.h"
#include "nucleo/Ean13.h"

namespace etiquetas {

using etq::TPexETQModelo;

namespace {

// Category of the job's start, end and failure lines, which Enviar writes only while registrar_ is
// true.
Q_LOGGING_CATEGORY(RegistroImpressao, "etiquetas.impressao")

// Price rows as the window lists them.
constexpr int kLarguraPrecoNaJanela = 15;

// toStdString gives UTF-8 bytes, the form the driver settings and the runtime_error texts take
// here.
std::string Utf8(const QString& texto) { return texto.toStdString(); }

// A field counts as used only when a Texto or Barras element prints it; elements of other types
// are ignored.
bool Usa(const ModeloEtiqueta& modelo, CampoEtiqueta campo) {
  return std::any_of(modelo.elementos.begin(), modelo.elementos.end(), [campo](const ElementoEtiqueta& e) {
    return (e.tipo == TipoElemento::Texto || e.tipo == TipoElemento::Barras) && e.campo == campo;
  });
}

// A design whose bars are the stored code as an EAN-13 needs it valid.
bool ImprimeEan13(const ModeloEtiqueta& modelo) {
  return std::any_of(modelo.elementos.begin(), modelo.elementos.end(), [](const ElementoEtiqueta& e) {
    return e.tipo == TipoElemento::Barras && e.campo == CampoEtiqueta::CodigoBarras &&
           e.simbologia == SimbologiaBarras::Ean13;
  });
}

// The shop's trade name, from its company record.
QString LerNomeDaLoja(Query& consulta) {
  // The query is cleared before the statement is added, so no earlier statement on qryInsert goes
  // with it; a missing company row gives an empty name, not an error.
  consulta.Clear();
  consulta.Add(kSqlEmpresa);
  consulta.Open();
  consulta.First();
  return consulta.Eof() ? QString() : consulta.FieldByName(QStringLiteral("fantasia")).toString();
}

}  // namespace

// Advice appended to a driver failure. flValorRecusado gets none, and RelancarComDica rethrows
// such an error as it is.
QString DicaDaFalha(etq::TPexETQFalha falha) {
  using enum etq::TPexETQFalha;
  switch (falha) {
    case flPortaInexistente:
      return QStringLiteral("Verifique a porta escolhida e se a impressora está ligada e conectada.");
    case flTempoEsgotado: return QStringLiteral("Verifique se a impressora está ligada e conectada.");
    case flPortaOcupada:
      return QStringLiteral("Verifique se a fila da impressora está parada ou se outro programa usa a porta.");
    case flEnvioFalhou:
      return QStringLiteral("Verifique a conexão com a impressora e confira as etiquetas já impressas.");
    case flValorRecusado: break;
  }
  return {};
}

// For example, entregues 2 and total 5 give "Chegaram à impressora 2 de 5 etiquetas; 3 não
// chegaram."; when entregues reaches total, only the point follows.
QString TextoEtiquetasEntregues(qint64 entregues, qint64 total) {
  const QLocale local;
  if (entregues == 0)
    return total == 1 ? QStringLiteral("A etiqueta não chegou à impressora.")
                      : QStringLiteral("Nenhuma das %1 etiquetas chegou à impressora.").arg(local.toString(total));
  const QString chegaram = entregues == 1
                               ? QStringLiteral("Chegou à impressora 1 de %1 etiquetas").arg(local.toString(total))
                               : QStringLiteral("Chegaram à impressora %1 de %2 etiquetas")
                                     .arg(local.toString(entregues), local.toString(total));
  if (entregues >= total) return chegaram + u'.';
  const qint64 faltam = total - entregues;
  return chegaram + (faltam == 1 ? QStringLiteral("; 1 não chegou.")
                                 : QStringLiteral("; %1 não chegaram.").arg(local.toString(faltam)));
}

// Only an EPexETQ with a hint is replaced, by a runtime_error holding its message, a blank line
// and the hint, so the failure kind is not kept. Any other exception leaves unchanged, since
// nothing else is caught.
void RelancarComDica(const std::exception_ptr& erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const etq::EPexETQ& e) {
    const QString dica = DicaDaFalha(e.Falha());
    if (dica.isEmpty()) throw;
    throw std::runtime_error(e.what() + std::string("\n\n") + Utf8(dica));
  }
}

// Accepts leading spaces, one sign and then digits only; a trailing blank, a comma or a point
// makes it nullopt.
std::optional<int> InteiroDoTexto(const QString& texto) {
  qsizetype i = 0;
  while (i < texto.size() && texto[i] == u' ') ++i;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) negativo = texto[i++] == u'-';
  // An empty or all-blank text, or a lone sign, is not a number.
  if (i == texto.size()) return std::nullopt;
  long long valor = 0;
  for (; i < texto.size(); ++i) {
    const char16_t c = texto[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    valor = valor * 10 + (c - u'0');
    // The bound is one past int's maximum so that the magnitude of int's minimum passes before the
    // sign is applied; longer texts stop here and cannot overflow the long long.
    if (valor > std::numeric_limits<int>::max() + 1LL) return std::nullopt;
  }
  if (negativo) valor = -valor;
  if (valor > std::numeric_limits<int>::max() || valor < std::numeric_limits<int>::min()) return std::nullopt;
  return int(valor);
}

// The quantity and the price are joined with no separator, so the price's left padding is the only
// gap between them, and a price wider than largura touches the quantity.
QString LinhaDePreco(double qtde, double preco, int largura) {
  // Blanks before the price up to `largura` characters; a longer one stays as it is.
  return FormatFloat(QStringLiteral("00"), qtde) +
         FormatFloat(QStringLiteral("##,##0.00"), preco).rightJustified(largura, u' ', false);
}

// Codes of 1 to 13 digits are padded with leading zeros to 13 and accepted only when
// CalculaDigEAN13 of the first 12 equals the last. For example, a 12-digit code becomes "0" plus
// the code, and its own last digit is the one checked.
std::optional<QString> DadosEan13(const QString& codigo) {
  if (codigo.isEmpty() || codigo.size() > 13) return std::nullopt;
  for (const QChar c : codigo)
    if (c < u'0' || c > u'9') return std::nullopt;
  const QString dados = codigo.rightJustified(13, u'0');
  if (CalculaDigEAN13(dados.left(12)) != dados.right(1)) return std::nullopt;
  return dados;
}

TrabalhoImpressao::TrabalhoImpressao(etq::TPexETQ& driver, Query& lista, Query& scratch, JanelaImpressao& janela,
                                     ConfiguracaoImpressao configuracao)
    : PexETQ(driver), qryLista(lista), qryInsert(scratch), janela_(janela), configuracao_(std::move(configuracao)) {
  // A given design is used as it is: the stock tab's width and columns are not applied to it.
  if (configuracao_.desenho) {
    modelo_ = *configuracao_.desenho;
  } else {
    // A layout's design moves to the stock of the settings tab.
    modelo_ = ModeloEmbutido(configuracao_.layout);
    if (configuracao_.estoque) {
      EstoqueEtiqueta liner = *configuracao_.estoque;
      liner.colunas = TabelaDePrecos() ? 1 : std::clamp(liner.colunas, 1, kMaximoColunas);  // one label per list row
      modelo_ = ModeloNoEstoque(modelo_, EstoqueDoLiner(liner));
    }
  }
  estoque_ = LinerDoEstoque(modelo_.estoque);
  // Whole rows only in a send.
  const qint64 colunas = estoque_.colunas;
  // For example, 3 columns and etiquetasPorEnvio 10 give 9. A value below 3, even 0 or a negative
  // one, gives 3, so every send holds at least one whole row.
  configuracao_.etiquetasPorEnvio = std::max(colunas, configuracao_.etiquetasPorEnvio / colunas * colunas);
}

// The list already read (dados_, tabela_, linhas_, total_) is copied, so no query runs again.
// ConfigurarDriver rebuilds desenho_ on the new driver with the advance the original parsed, so
// the copy can send without Preparar. With registrar_ false, its sends are not logged.
TrabalhoImpressao::TrabalhoImpressao(const TrabalhoImpressao& lido, etq::TPexETQ& driver, JanelaImpressao& janela,
                                     const QString& porta)
    : PexETQ(driver),
      qryLista(lido.qryLista),
      qryInsert(lido.qryInsert),
      janela_(janela),
      configuracao_(lido.configuracao_),
      modelo_(lido.modelo_),
      estoque_(lido.estoque_),
      dados_(lido.dados_),
      total_(lido.total_),
      tabela_(lido.tabela_),
      linhas_(lido.linhas_),
      registrar_(false) {
  configuracao_.porta = porta;
  ConfigurarDriver(QString::number(lido.avanco_));
}

bool TrabalhoImpressao::TabelaDePrecos() const {
  return !configuracao_.desenho && configuracao_.layout == LayoutTabelaDePrecos;
}

// Counts the printed rows of the stock. For example, 7 labels on 3 columns give 3. An empty
// barcode list still counts 1, the blank label ImprimirCodigosDeBarras feeds, while an empty price
// table counts 0.
qint64 TrabalhoImpressao::EtiquetasImpressas() const {
  if (TabelaDePrecos()) return total_;
  return total_ == 0 ? 1 : (total_ + estoque_.colunas - 1) / estoque_.colunas;
}

// Walks linhas_ in order to find the list row of a label's column. For example, with 3 columns and
// rows of quantity 4 and 5, label 2 column 1 has index 4: past the first row's 4, it lands on the
// second row. Price tables use the column only in the range check.
std::optional<TrabalhoImpressao::ProdutoImpresso> TrabalhoImpressao::ProdutoNa(qint64 etiqueta, int coluna) const {
  if (etiqueta < 1 || coluna < 0 || coluna >= estoque_.colunas) return std::nullopt;
  if (TabelaDePrecos()) {
    if (etiqueta > qint64(tabela_.size())) return std::nullopt;
    const EtiquetaTabela& e = tabela_[std::size_t(etiqueta - 1)];
    return ProdutoImpresso{e.produto.descricao, e.linhaLista};
  }
  qint64 indice = (etiqueta - 1) * estoque_.colunas + coluna;  // labels before it
  for (const LinhaCodigoDeBarras& linha : linhas_) {
    if (indice < linha.quantidade) return ProdutoImpresso{linha.produto.descricao, linha.linhaLista};
    indice -= linha.quantidade;
  }
  return std::nullopt;
}

// Reads and sends in one call; the preview calls Preparar alone and sends copies of the prepared
// job.
bool TrabalhoImpressao::Executar() {
  Preparar();
  return Enviar();
}

// dados_ gets the shop name before Configurar builds the drawing from dados_. Configurar runs
// before any list query, so an advance that is not a number fails first. The list is then opened
// if needed, refreshed and rewound, because both readers loop from the current row to Eof.
void TrabalhoImpressao::Preparar() {
  if (Usa(modelo_, CampoEtiqueta::Loja)) dados_.loja = LerNomeDaLoja(qryInsert);
  Configurar();
  if (!qryLista.Active()) qryLista.Open();
  qryLista.Refresh();
  qryLista.First();
  if (TabelaDePrecos())
    LerTabelaDePrecos();
  else
    LerCodigosDeBarras();
}

void TrabalhoImpressao::Configurar() {
  // The window's price lines are cleared before LerTabelaDePrecos adds the new ones.
  janela_.LimparLinhasDePreco();
  ConfigurarDriver(janela_.TextoAvanco());
}

// Model and port first: an advance that is not a whole number is refused after them.
void TrabalhoImpressao::ConfigurarDriver(const QString& textoAvanco) {
  PexETQ.Ativo(false);         // the model can only change while inactive
  PexETQ.DescartarComandos();  // nothing of an earlier job goes out with this one
  PexETQ.Modelo(static_cast<TPexETQModelo>(configuracao_.modelo));
  PexETQ.Porta(Utf8(configuracao_.porta));
  // For example, " 5" gives 5, while "5 " or "" throw, leaving avanco_ and desenho_ as they were.
  const auto avanco = InteiroDoTexto(textoAvanco);
  if (!avanco) throw std::runtime_error(Utf8(QStringLiteral("'%1' não é um valor inteiro válido").arg(textoAvanco)));
  avanco_ = *avanco;
  PexETQ.Avanco(avanco_);
  PexETQ.LimparMemoria(true);
  PexETQ.Temperatura(configuracao_.temperatura);
  dados_.avanco = avanco_;
  dados_.temperatura = configuracao_.temperatura;
  // desenho_ is built again on each configuration, after every driver setting and dados_ field it
  // receives.
  desenho_.emplace(PexETQ, static_cast<TPexETQModelo>(configuracao_.modelo), modelo_, dados_);
}

// Reads from the list's current row; the reference and barcode are cut to 80 characters. The price
// queries run on qryInsert with only the code's digits, which SoNumeros never leaves empty.
ProdutoEtiqueta TrabalhoImpressao::LerProduto(const QString& barras, QStringList* linhasDePreco) {
  ProdutoEtiqueta p;
  p.descricao = qryLista.AsString(QStringLiteral("descricao"));
  p.referencia = qryLista.AsString(QStringLiteral("referencia")).left(80);
  p.codigoInterno = qryLista.AsString(QStringLiteral("codprod"));
  p.barras = barras.left(80);
  p.precoComAcrescimo = qryLista.FieldByName(QStringLiteral("prunit")).toDouble();
  p.embalagem = qryLista.FieldByName(QStringLiteral("qtembalagem")).toInt();
  // Only what the design prints is read.
  const QString codprod = SoNumeros(p.codigoInterno);
  const bool tabela = Usa(modelo_, CampoEtiqueta::PrecosPorQuantidade);
  if (tabela || Usa(modelo_, CampoEtiqueta::PrecoLista)) {
    qryInsert.Clear();
    qryInsert.Add(SqlPrecoDeLista(codprod));
    qryInsert.Open();
    qryInsert.First();
    // Without a price row, p.preco keeps its default.
    if (!qryInsert.Eof()) p.preco = qryInsert.FieldByName(QStringLiteral("punit")).toDouble();
  }
  if (tabela) {
    qryInsert.Clear();
    qryInsert.Add(SqlPrecosPorQuantidade(codprod));
    qryInsert.Open();
    for (qryInsert.First(); !qryInsert.Eof(); qryInsert.Next()) {
      const double qtde = qryInsert.FieldByName(QStringLiteral("qtde")).toDouble();
      const double preco = qryInsert.FieldByName(QStringLiteral("preco")).toDouble();
      p.precosPorQuantidade.push_back({qtde, preco});
      // Window lines are built only when a list is passed; the barcode path passes null.
      if (linhasDePreco) *linhasDePreco << LinhaDePreco(qtde, preco, kLarguraPrecoNaJanela);
    }
  }
  return p;
}

// Each list row becomes one label and is kept even with no price. linhaLista counts every row from
// 1. The price lines of all rows are gathered first and handed to the window after the loop.
void TrabalhoImpressao::LerTabelaDePrecos() {
  QStringList linhasDePreco;
  for (int linhaLista = 1; !qryLista.Eof(); qryLista.Next(), ++linhaLista) {
    EtiquetaTabela etiqueta{LerProduto(qryLista.AsString(QStringLiteral("ean13")), &linhasDePreco), linhaLista};
    // The label still goes out, with the list price or without any.
    if (etiqueta.produto.precosPorQuantidade.empty() && etiqueta.produto.preco <= 0)
      janela_.AvisarNaoEncontrado(qryLista.AsString(QStringLiteral("descricao")) + QStringLiteral(" (código ") +
                                  qryLista.AsString(QStringLiteral("codprod")) + u')');
    tabela_.push_back(std::move(etiqueta));
  }
  total_ = qint64(tabela_.size());
  for (const QString& linha : linhasDePreco) janela_.AcrescentarLinhaDePreco(linha);
}

// Rows with a quantity of 0 or less are skipped but still counted in linhaLista. Refused rows are
// gathered and thrown together after the loop, so Preparar fails and the job is never sent when
// any row is refused.
void TrabalhoImpressao::LerCodigosDeBarras() {
  QStringList recusados;
  for (int linhaLista = 1; !qryLista.Eof(); qryLista.Next(), ++linhaLista) {
    const qint64 quantidade = qryLista.FieldByName(QStringLiteral("QT")).toLongLong();
    if (quantidade <= 0) continue;
    QString ean13 = qryLista.AsString(QStringLiteral("ean13"));
    // A product without a barcode gets its internal code now, as when it is
    // listed; only a printed job gives codes, the preview draws what is stored.
    if (ean13.size() < 2 && configuracao_.recusarCodigosInvalidos) {
      // A failure to create a code refuses only this row; the loop goes on to the rest.
      try {
        ean13 = CodigoInterno(qryLista.AsString(QStringLiteral("codprod")));
      } catch (const std::exception& e) {
        recusados << QStringLiteral("%1 (código %2): sem código de barras, e não foi possível gerar um: %3")
                         .arg(qryLista.AsString(QStringLiteral("descricao")),
                              qryLista.AsString(QStringLiteral("codprod")), QString::fromUtf8(e.what()));
        continue;
      }
    }
    auto dados = DadosEan13(ean13);
    // A code is refused only when it fails DadosEan13 while refusing is on and the design prints
    // EAN-13 bars. A valid short code goes out padded to 13 digits; any other code goes out as
    // stored, as in the preview, which turns refusing off.
    if (!dados && (!configuracao_.recusarCodigosInvalidos || !ImprimeEan13(modelo_))) dados = ean13;
    if (!dados) {
      recusados << QStringLiteral("%1 (código %2): \"%3\"")
                       .arg(qryLista.AsString(QStringLiteral("descricao")),
                            qryLista.AsString(QStringLiteral("codprod")), ean13);
      continue;
    }
    linhas_.push_back({LerProduto(*dados, nullptr), quantidade, linhaLista});
    total_ += quantidade;
  }
  if (!recusados.isEmpty())
    throw std::runtime_error(Utf8(
        QStringLiteral("Nada foi impresso: o código de barras destes produtos não é um EAN-13 válido.\n\n") +
        recusados.join(u'\n') + QStringLiteral("\n\nCorrija os códigos no cadastro de produtos e imprima de novo.")));
}

// Separate queries leave qryLista's current row and qryInsert's statement as they are while the
// reading loop goes on.
QString TrabalhoImpressao::CodigoInterno(const QString& codprod) {
  // The assignment's own statements, in their transaction, on the list's connection.
  Query leitura(qryLista.ConnectionName()), gravacao(qryLista.ConnectionName());
  return CriarEan(leitura, gravacao, codprod);
}

// Runs the body between Ativar and Desativar. On any exception the queued commands are dropped and
// a second error from Desativar is swallowed, so the caller sees the body's error. A Desativar
// failure after a successful body does propagate.
template <class Corpo>
auto TrabalhoImpressao::ComPortaAberta(Corpo imprimir) {
  try {
    PexETQ.Ativar();  // the port opens before anything is drawn
    auto resultado = imprimir();
    PexETQ.Desativar();
    return resultado;
  } catch (...) {
    PexETQ.DescartarComandos();
    try {
      PexETQ.Desativar();
    } catch (...) {
      // The job's own error is the one to report.
    }
    throw;
  }
}

// Only sets a flag and interrupts the device: the loops stop at their next check, and
// EnviarEtiquetas turns an EPexETQ thrown while cancelado_ is set into false.
void TrabalhoImpressao::Cancelar() {
  cancelado_ = true;
  PexETQ.Device().Interromper();
}

// The copies made for checks are not logged. Otherwise one line is written before the send and one
// after it, for completion, cancellation or failure; a failure line includes entregues_, and the
// error is rethrown.
bool TrabalhoImpressao::Enviar() {
  if (!registrar_) return EnviarEtiquetas();
  qCInfo(RegistroImpressao).noquote() << QStringLiteral("trabalho: porta \"%1\", linguagem %2, %3 etiquetas")
                                             .arg(configuracao_.porta, QString::fromStdString(PexETQ.ModeloStr()))
                                             .arg(total_);
  try {
    const bool concluido = EnviarEtiquetas();
    if (concluido)
      qCInfo(RegistroImpressao).noquote() << QStringLiteral("concluído: %1 etiquetas").arg(total_);
    else
      qCInfo(RegistroImpressao).noquote()
          << QStringLiteral("cancelado: %1 de %2 etiquetas chegaram à impressora").arg(entregues_).arg(total_);
    return concluido;
  } catch (const std::exception& e) {
    qCWarning(RegistroImpressao).noquote() << QStringLiteral("falhou: %1 de %2 etiquetas chegaram à impressora: %3")
                                                  .arg(entregues_)
                                                  .arg(total_)
                                                  .arg(QString::fromUtf8(e.what()));
    throw;
  }
}

// A failure says how many labels reached the printer, so the clerk knows
// which to print again.
bool TrabalhoImpressao::EnviarEtiquetas() {
  // Reset so each send counts only its own delivered labels.
  entregues_ = 0;
  try {
    return ComPortaAberta([this] { return TabelaDePrecos() ? ImprimirTabelaDePrecos() : ImprimirCodigosDeBarras(); });
  } catch (const etq::EPexETQ& e) {
    // A driver error during a cancellation is the cancellation itself and reports false.
    if (cancelado_) return false;
    // A value refused before anything went out says all by itself.
    if (e.Falha() == etq::TPexETQFalha::flValorRecusado && entregues_ == 0) throw;
    // Other driver failures keep their kind and gain the delivered count. Exceptions that are not
    // EPexETQ pass through unchanged.
    throw etq::EPexETQ(e.Falha(), e.Motivo() + "\n" + Utf8(TextoEtiquetasEntregues(entregues_, total_)));
  }
}

namespace {

// The slice [de, ate) of `total` items that part `parte` of `partes` takes.
std::pair<std::size_t, std::size_t> Fatia(std::size_t total, int parte, int partes) {
  // For example, with total 5 and 2 parts, part 0 is [0,2) and part 1 is [2,5). A parte equal to
  // partes, which the clamp allows, gives the empty [5,5).
  partes = std::max(1, partes);
  parte = std::clamp(parte, 0, partes);
  const auto ate = std::size_t(std::min(parte + 1, partes));
  return {total * std::size_t(parte) / std::size_t(partes), total * ate / std::size_t(partes)};
}

}  // namespace

// Sends each different printed label of part `parte` once and returns their job numbers in
// ascending order.
std::vector<qint64> TrabalhoImpressao::EnviarDistintas(int parte, int partes) {
  return ComPortaAberta([this, parte, partes] {
    if (!TabelaDePrecos()) return ImprimirCodigosDeBarrasDistintos(parte, partes);
    // One label per list row: all differ.
    const auto [de, ate] = Fatia(tabela_.size(), parte, partes);
    // ImprimirTabelaDePrecos sends no start for an empty table, so an empty slice of a non-empty
    // table sends it here. The caller then sees what the start alone draws.
    if (de == ate && !tabela_.empty()) EnviarInicio();  // the start of the job alone
    // tabela_ is swapped for the slice while the table prints and restored even on an exception,
    // so the job keeps its whole table.
    const std::vector<EtiquetaTabela> todas = std::exchange(tabela_, {});
    tabela_.assign(todas.begin() + std::ptrdiff_t(de), todas.begin() + std::ptrdiff_t(ate));
    try {
      ImprimirTabelaDePrecos();
    } catch (...) {
      tabela_ = todas;
      throw;
    }
    tabela_ = todas;
    std::vector<qint64> numeros;
    // Numbers are 1-based table positions; for example, slice [2,5) gives 3, 4 and 5.
    for (std::size_t i = de; i < ate; ++i) numeros.push_back(qint64(i) + 1);
    return numeros;
  });
}

// Texts with accents go out as the driver's Windows-1252 bytes: the printer
// is told to read them so before the first label, and given the design's
// pictures once.
void TrabalhoImpressao::EnviarInicio() {
  // An empty command sends nothing; the pictures are loaded after the code page either way.
  const std::string comando = ComandoPaginaDeCodigo(static_cast<TPexETQModelo>(configuracao_.modelo));
  if (!comando.empty()) PexETQ.Device().EnviaString(comando);
  desenho_->CarregarImagens();
}

// Each printed row is one copy with the job's advance.
void TrabalhoImpressao::FinalizarEtiquetaComCopiasEAvanco() { PexETQ.FinalizarEtiqueta(1, avanco_); }

// `ate` is the job's label count through this send. On a driver failure, entregues_ grows by the
// rows reported delivered times the columns, capped at ate. For example, entregues_ 9, ate 18, 3
// columns and 2 rows reported give 15; no report adds nothing.
void TrabalhoImpressao::Imprimir(qint64 ate) {
  try {
    PexETQ.Imprimir(1, avanco_);
  } catch (const etq::EPexETQ& e) {
    const qint64 porLinha = estoque_.colunas;
    entregues_ += std::min<qint64>(qint64(e.EtiquetasEntregues().value_or(0)) * porLinha, ate - entregues_);
    throw;
  }
  entregues_ = ate;
  janela_.EtiquetasEnviadas(ate, total_);
}

// Each label is its own send, so entregues_ rises one label at a time. The start goes out only
// when there is at least one label.
bool TrabalhoImpressao::ImprimirTabelaDePrecos() {
  if (!tabela_.empty()) EnviarInicio();
  qint64 enviadas = 0;
  for (const EtiquetaTabela& etiqueta : tabela_) {
    // Checked before each label: a cancelled table returns false with the earlier labels already
    // sent.
    if (cancelado_) return false;
    PexETQ.IniciarEtiqueta();
    desenho_->Desenhar(etiqueta.produto, 0);
    FinalizarEtiquetaComCopiasEAvanco();
    Imprimir(++enviadas);  // each label is sent by itself
  }
  return true;
}

void TrabalhoImpressao::DesenharEtiquetaCodigoDeBarras(const LinhaCodigoDeBarras& linha, int coluna) {
  desenho_->Desenhar(linha.produto, coluna);
}

// Labels are drawn from the list rows as they go out, three to a row; every
// etiquetasPorEnvio labels the gathered rows are sent, so the driver never
// holds more than one send.
bool TrabalhoImpressao::ImprimirCodigosDeBarras() {
  EnviarInicio();
  if (total_ == 0) {
    PexETQ.Imprimir(1, avanco_);  // an empty list still feeds its one blank label
    return true;
  }
  qint64 desenhadas = 0;
  qint64 enviadas = 0;
  int coluna = 0;
  for (const LinhaCodigoDeBarras& linha : linhas_) {
    for (qint64 i = 0; i < linha.quantidade; ++i) {
      if (coluna == 0) {
        // Cancellation is honoured only when every drawn row has been sent, so a send is never
        // dropped halfway.
        if (desenhadas == enviadas && cancelado_) return false;
        PexETQ.IniciarEtiqueta();
      }
      DesenharEtiquetaCodigoDeBarras(linha, coluna);
      ++desenhadas;
      // A row closes when it is full or when the last label is drawn. For example, 7 labels on 3
      // columns make rows of 3, 3 and 1, the last with empty columns.
      if (++coluna < estoque_.colunas && desenhadas < total_) continue;
      FinalizarEtiquetaComCopiasEAvanco();
      coluna = 0;
      // With etiquetasPorEnvio 9 and 3 columns, every 3 rows are sent together, and the last send
      // carries whatever remains.
      if (desenhadas - enviadas >= configuracao_.etiquetasPorEnvio || desenhadas == total_) {
        enviadas = desenhadas;
        Imprimir(enviadas);
      }
    }
  }
  return true;
}

// The rows ImprimirCodigosDeBarras frames, each drawn only when it differs
// from the row before; the rows in which one list row fills every label
// are the only ones that repeat, and they are skipped in one step.
std::vector<qint64> TrabalhoImpressao::ImprimirCodigosDeBarrasDistintos(int parte, int partes) {
  EnviarInicio();
  if (total_ == 0) {
    // The empty list's one blank label goes to the part whose slice of 1 is not empty: with 2
    // parts, that is part 1.
    if (const auto [de, ate] = Fatia(1, parte, partes); de == ate) return {};
    PexETQ.Imprimir(1, avanco_);
    return {1};
  }
  const int colunas = estoque_.colunas;
  using Linha = std::vector<std::size_t>;
  // numero counts printed rows as ImprimirCodigosDeBarras frames them, skipped ones included.
  std::vector<std::pair<Linha, qint64>> distintas;  // the list rows of each, and its job number
  qint64 numero = 0;
  std::size_t i = 0;  // list row of the next label
  qint64 usadas = 0;  // labels of list row i already framed
  auto avancar = [&](qint64 etiquetas) {
    usadas += etiquetas;
    if (usadas == linhas_[i].quantidade) {
      ++i;
      usadas = 0;
    }
  };
  while (i < linhas_.size()) {
    const qint64 restantes = linhas_[i].quantidade - usadas;
    // For example, 3 columns and one list row of quantity 10: row [0,0,0] is number 1, then 7
    // remaining labels skip 2 rows (numbers up to 3, 9 used), and [0] with the last label is
    // number 4.
    if (!distintas.empty() && distintas.back().first == Linha(std::size_t(colunas), i) && restantes >= colunas) {
      numero += restantes / colunas;
      avancar(restantes / colunas * colunas);
      continue;
    }
    Linha atual;
    // A framed row may take labels from several list rows, as in ImprimirCodigosDeBarras, and
    // stops short only at the list's end.
    while (int(atual.size()) < colunas && i < linhas_.size()) {
      atual.push_back(i);
      avancar(1);
    }
    distintas.emplace_back(std::move(atual), ++numero);
  }
  // Only this part's slice of the distinct rows is drawn, and all of it goes out in one send.
  const auto [de, ate] = Fatia(distintas.size(), parte, partes);
  std::vector<qint64> numeros;
  for (std::size_t k = de; k < ate; ++k) {
    const Linha& atual = distintas[k].first;
    PexETQ.IniciarEtiqueta();
    for (std::size_t coluna = 0; coluna < atual.size(); ++coluna)
      DesenharEtiquetaCodigoDeBarras(linhas_[atual[coluna]], int(coluna));
    FinalizarEtiquetaComCopiasEAvanco();
    numeros.push_back(distintas[k].second);
  }
  // An empty slice sends no labels, though the start was already sent above.
  if (!numeros.empty()) PexETQ.Imprimir(1, avanco_);
  return numeros;
}

}  // namespace etiquetas
