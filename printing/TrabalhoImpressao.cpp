/*
 * Runs one label print job from settings read once: Preparar configures the driver and reads the
 * list into memory, and Enviar then opens the port, draws and sends. Labels are kept as
 * price-table labels (fTabela) or as barcode rows with a quantity (fLinhas), and fTotal counts
 * list labels either way. fEntregues counts labels known to have reached the printer, so that a
 * failure can say how many went out. Cancelar sets fCancelado, which the print loops read between
 * labels or sends. The second constructor reuses a prepared job on another driver and port without
 * reading the list again.
 */
#include "printing/TrabalhoImpressao.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "data/ComandosImpressao.h"
#include "data/FormatFloat.h"
#include "data/Query.h"
#include "labels/TextHelpers.h"
#include "printing/Ean13.h"

namespace etiquetas {

using etq::TPexETQBarraExibeCodigo;
using etq::TPexETQModelo;
using etq::TPexETQOrientacao;
using etq::TPexTipoCodBarra;

namespace {

// Horizontal positions of the three labels of a barcode-path row; the barcode
// of the middle label stands 5 units left of its texts.
constexpr int kHorizontalTexto[] = {90, 390, 680};
constexpr int kHorizontalBarras[] = {90, 385, 680};

// Price-table label.
constexpr int kFonteDescricao = 4;
constexpr int kFonteBarras = 3;
constexpr int kLarguraDescricao = 36;
constexpr int kLarguraBarras = 25;
constexpr int kLarguraPrecoEtiqueta = 10;
constexpr int kLarguraPrecoMemo = 15;
constexpr int kColunaPreco1 = 180;
constexpr int kColunaPreco2 = 450;
constexpr int kPrimeiraLinhaPreco = 100;
constexpr int kAlturaLinhaPreco = 40;

// Blanks before `texto` up to `largura` characters; longer texts stay as they are.
QString AlinharADireita(const QString& texto, int largura) { return texto.rightJustified(largura, u' ', false); }

std::string Utf8(const QString& texto) { return texto.toStdString(); }

}  // namespace

// Any failure not listed, flValorRecusado included, gets an empty hint, which RelancarComDica
// takes as "rethrow unchanged".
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

// Counts use the default locale's formatting. With 0 of 1 the message is singular, and with 1
// delivered the verb is singular.
QString TextoEtiquetasEntregues(qint64 entregues, qint64 total) {
  const QLocale local;
  if (entregues == 0)
    return total == 1 ? QStringLiteral("A etiqueta não chegou à impressora.")
                      : QStringLiteral("Nenhuma das %1 etiquetas chegou à impressora.").arg(local.toString(total));
  if (entregues == 1) return QStringLiteral("Chegou à impressora 1 de %1 etiquetas.").arg(local.toString(total));
  return QStringLiteral("Chegaram à impressora %1 de %2 etiquetas.")
      .arg(local.toString(entregues), local.toString(total));
}

// The pointer must hold an exception. Anything that is not an EPexETQ passes through untouched,
// and one with a hint comes back as a plain runtime_error that has lost its failure code.
void RelancarComDica(const std::exception_ptr& erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const etq::EPexETQ& e) {
    const QString dica = DicaDaFalha(e.Falha());
    if (dica.isEmpty()) throw;
    throw std::runtime_error(e.what() + std::string("\n\n") + Utf8(dica));
  }
}

// Trailing blanks, a lone sign or empty text give nothing. For "  -2147483648" the magnitude
// reaches max+1, which the loop allows, and negation brings it back in range.
std::optional<int> InteiroDoTexto(const QString& texto) {
  qsizetype i = 0;
  while (i < texto.size() && texto[i] == u' ') ++i;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) negativo = texto[i++] == u'-';
  if (i == texto.size()) return std::nullopt;
  long long valor = 0;
  for (; i < texto.size(); ++i) {
    const char16_t c = texto[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    valor = valor * 10 + (c - u'0');
    // This stops long digit strings early and still lets the magnitude of the smallest int
    // through.
    if (valor > std::numeric_limits<int>::max() + 1LL) return std::nullopt;
  }
  if (negativo) valor = -valor;
  if (valor > std::numeric_limits<int>::max() || valor < std::numeric_limits<int>::min()) return std::nullopt;
  return int(valor);
}

// The price rows are 10 characters wide on the label and 15 in the memo.
QString LinhaDePreco(double qtde, double preco, int largura) {
  return FormatFloat(QStringLiteral("00"), qtde) +
         AlinharADireita(FormatFloat(QStringLiteral("##,##0.00"), preco), largura);
}

// The code takes 1 to 13 digits, left-padded to 13, and its last digit must equal the check digit
// of the first 12. For example, "12" becomes "0000000000012". The first 12 digits hold a single 1,
// in an even position, so the sum is 3 and the check digit is 7. That differs from 2, so the code
// is refused.
std::optional<QString> DadosEan13(const QString& codigo) {
  if (codigo.isEmpty() || codigo.size() > 13) return std::nullopt;
  for (const QChar c : codigo)
    if (c < u'0' || c > u'9') return std::nullopt;
  const QString dados = codigo.rightJustified(13, u'0');
  // Non-digits never reach CalculaDigEAN13, which would throw on them.
  if (CalculaDigEAN13(dados.left(12)) != dados.right(1)) return std::nullopt;
  return dados;
}

// etiquetasPorEnvio is rounded down to a multiple of 3, with 3 as the floor. For example, 10
// becomes 9, and 2, 0 or any negative value becomes 3.
TrabalhoImpressao::TrabalhoImpressao(etq::TPexETQ& driver, Query& lista, Query& scratch, JanelaImpressao& janela,
                                     ConfiguracaoImpressao configuracao)
    : PexETQ(driver), qryLista(lista), qryInsert(scratch), fJanela(janela), fConfiguracao(std::move(configuracao)) {
  // Whole rows only in a send.
  fConfiguracao.etiquetasPorEnvio = std::max<qint64>(3, fConfiguracao.etiquetasPorEnvio / 3 * 3);
}

TrabalhoImpressao::TrabalhoImpressao(const TrabalhoImpressao& lido, etq::TPexETQ& driver, JanelaImpressao& janela,
                                     const QString& porta)
    : PexETQ(driver),
      qryLista(lido.qryLista),
      qryInsert(lido.qryInsert),
      fJanela(janela),
      fConfiguracao(lido.fConfiguracao),
      fTotal(lido.fTotal),
      fTabela(lido.fTabela),
      fLinhas(lido.fLinhas) {
  // The port is replaced before ConfigurarDriver, which passes it to the driver.
  fConfiguracao.porta = porta;
  // The advance parsed by the original job is reused as text, so it parses again.
  ConfigurarDriver(QString::number(lido.fAvanco));
}

qint64 TrabalhoImpressao::EtiquetasImpressas() const {
  if (fConfiguracao.layout == LayoutTabelaDePrecos) return fTotal;
  // Barcode labels go three to a printed label, so 7 list labels give (7+2)/3 = 3. An empty list
  // still feeds one label.
  return fTotal == 0 ? 1 : (fTotal + 2) / 3;
}

bool TrabalhoImpressao::Executar() {
  Preparar();
  // Returns false only when the job was cancelled.
  return Enviar();
}

void TrabalhoImpressao::Preparar() {
  // This check comes before the driver or memo is touched, so refusing leaves both as they were.
  if (fConfiguracao.layout == LayoutPrecoPorQuantidade)
    throw std::runtime_error(Utf8(QStringLiteral(
        "O modelo \"2 COLUNAS (PREÇO POR QUANTIDADE)\" ainda não tem um desenho de etiqueta, e nada foi impresso.\n"
        "Escolha outro modelo em MODELO ETIQUETA.")));
  Configurar();
  // Refresh rereads the list and First rewinds it, because both read loops run until Eof.
  if (!qryLista.Active()) qryLista.Open();
  qryLista.Refresh();
  qryLista.First();
  if (fConfiguracao.layout == LayoutTabelaDePrecos)
    LerTabelaDePrecos();
  else
    LerCodigosDeBarras();
}

void TrabalhoImpressao::Configurar() {
  // The memo is cleared before the advance is parsed, so a bad advance still leaves it empty.
  fJanela.LimparMemo();
  ConfigurarDriver(fJanela.TextoAvanco());
}

// Model and port first: an advance that is not a whole number is refused after them.
void TrabalhoImpressao::ConfigurarDriver(const QString& textoAvanco) {
  PexETQ.Ativo(false);         // the model can only change while inactive
  PexETQ.DescartarComandos();  // nothing of an earlier job goes out with this one
  PexETQ.Modelo(static_cast<TPexETQModelo>(fConfiguracao.modelo));
  PexETQ.Porta(Utf8(fConfiguracao.porta));
  const auto avanco = InteiroDoTexto(textoAvanco);
  if (!avanco) throw std::runtime_error(Utf8(QStringLiteral("'%1' não é um valor inteiro válido").arg(textoAvanco)));
  fAvanco = *avanco;
  PexETQ.Avanco(fAvanco);
  PexETQ.LimparMemoria(true);
  PexETQ.Temperatura(fConfiguracao.temperatura);
}

// Each list row makes one label, with or without prices. Memo lines are added only after every row
// is read, so a database failure midway leaves the memo empty.
void TrabalhoImpressao::LerTabelaDePrecos() {
  QStringList memo;
  for (; !qryLista.Eof(); qryLista.Next()) {
    EtiquetaTabela etiqueta{RetiraAcentuacao(qryLista.AsString(QStringLiteral("descricao"))),
                            qryLista.AsString(QStringLiteral("ean13")),
                            {}};
    // Only the digits of codprod go into the price query.
    const QString codprod = SoNumeros(qryLista.AsString(QStringLiteral("codprod")));
    qryInsert.Clear();
    for (const QString& linha : SqlPrecosPorQuantidade(codprod)) qryInsert.Add(linha);
    qryInsert.Open();
    // The label still goes out, without prices.
    if (qryInsert.IsEmpty())
      fJanela.AvisarNaoEncontrado(qryLista.AsString(QStringLiteral("descricao")) + QStringLiteral(" (código ") +
                                  qryLista.AsString(QStringLiteral("codprod")) + u')');
    // First rewinds qryInsert, which Open has just filled for this product.
    for (qryInsert.First(); !qryInsert.Eof(); qryInsert.Next()) {
      const double qtde = qryInsert.FieldByName(QStringLiteral("qtde")).toDouble();
      const double preco = qryInsert.FieldByName(QStringLiteral("preco")).toDouble();
      etiqueta.precos << LinhaDePreco(qtde, preco, kLarguraPrecoEtiqueta);
      memo << LinhaDePreco(qtde, preco, kLarguraPrecoMemo);
    }
    fTabela.push_back(std::move(etiqueta));
  }
  // fTotal is the number of labels, one per list row.
  fTotal = qint64(fTabela.size());
  for (const QString& linha : memo) fJanela.AdicionarAoMemo(linha);
}

// Rows with a quantity of 0 or less are skipped. Every row is checked before anything is refused,
// so the message lists all the bad codes at once. When recusarCodigosInvalidos is off, an invalid
// code is printed as stored.
void TrabalhoImpressao::LerCodigosDeBarras() {
  QStringList recusados;
  for (; !qryLista.Eof(); qryLista.Next()) {
    const qint64 quantidade = qryLista.FieldByName(QStringLiteral("QT")).toLongLong();
    if (quantidade <= 0) continue;
    const QString ean13 = qryLista.AsString(QStringLiteral("ean13"));
    auto dados = DadosEan13(ean13);
    if (!dados && !fConfiguracao.recusarCodigosInvalidos) dados = ean13;
    if (!dados) {
      recusados << QStringLiteral("%1 (código %2): %3")
                       .arg(qryLista.AsString(QStringLiteral("descricao")),
                            qryLista.AsString(QStringLiteral("codprod")),
                            ean13.isEmpty()
                                ? QStringLiteral("sem código de barras; exclua-o da lista e lance-o de novo, "
                                                 "que ele recebe um código interno")
                                : u'"' + ean13 + u'"');
      continue;
    }
    // The reference and barcode are cut to 80 characters, and the description to 60 after its
    // accents are removed.
    fLinhas.push_back({{qryLista.AsString(QStringLiteral("referencia")).left(80), dados->left(80),
                        RetiraAcentuacao(qryLista.AsString(QStringLiteral("descricao"))).left(60),
                        qryLista.FieldByName(QStringLiteral("qtembalagem")).toInt(),
                        qryLista.FieldByName(QStringLiteral("prunit")).toDouble()},
                       quantidade});
    // For example, rows of 7 and 2 give fTotal 9.
    fTotal += quantidade;
  }
  if (!recusados.isEmpty())
    throw std::runtime_error(Utf8(
        QStringLiteral("Nada foi impresso: o código de barras destes produtos não é um EAN-13 válido.\n\n") +
        recusados.join(u'\n') + QStringLiteral("\n\nCorrija os códigos no cadastro de produtos e imprima de novo.")));
}

template <class Corpo>
auto TrabalhoImpressao::ComPortaAberta(Corpo imprimir) {
  try {
    // On any failure, queued commands are discarded and the port is closed before the original
    // exception is rethrown. A failing Desativar is swallowed so that it cannot replace that
    // exception.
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

void TrabalhoImpressao::Cancelar() {
  // The flag is set before the interrupt, so a send that fails because of it ends in Enviar
  // returning false rather than throwing.
  fCancelado = true;
  PexETQ.Device().Interromper();
}

// A failure says how many labels reached the printer, so the clerk knows
// which to print again.
bool TrabalhoImpressao::Enviar() {
  // fEntregues restarts at 0 on each send, so a message counts only this attempt.
  fEntregues = 0;
  try {
    return ComPortaAberta([this] {
      return fConfiguracao.layout == LayoutTabelaDePrecos ? ImprimirTabelaDePrecos() : ImprimirCodigosDeBarras();
    });
  } catch (const etq::EPexETQ& e) {
    if (fCancelado) return false;
    // A value refused before anything went out says all by itself.
    if (e.Falha() == etq::TPexETQFalha::flValorRecusado && fEntregues == 0) throw;
    throw etq::EPexETQ(e.Falha(), e.Motivo() + "\n" + Utf8(TextoEtiquetasEntregues(fEntregues, fTotal)));
  }
}

// Returns the numbers, counted from 1, of the printed labels actually drawn. For the price table
// every list row is its own label, so the numbers run from 1 to fTotal.
std::vector<qint64> TrabalhoImpressao::EnviarDistintas() {
  return ComPortaAberta([this] {
    if (fConfiguracao.layout != LayoutTabelaDePrecos) return ImprimirCodigosDeBarrasDistintos();
    ImprimirTabelaDePrecos();  // one label per list row: all differ
    std::vector<qint64> numeros(static_cast<std::size_t>(fTotal));
    for (std::size_t i = 0; i < numeros.size(); ++i) numeros[i] = qint64(i) + 1;
    return numeros;
  });
}

// One copy, closed with the advance parsed when the driver was configured.
void TrabalhoImpressao::FinalizarEtiquetaComCopiasEAvanco() { PexETQ.FinalizarEtiqueta(1, fAvanco); }

// `ate` is the running count of labels once this send succeeds. On failure the driver's count of
// printed labels becomes list labels, times 3 on the barcode path, capped at what this send held.
// For example, fEntregues 9, ate 18 and 2 reported give 9 + min(6, 9) = 15.
void TrabalhoImpressao::Imprimir(qint64 ate) {
  try {
    PexETQ.Imprimir(1, fAvanco);
  } catch (const etq::EPexETQ& e) {
    const qint64 porLinha = fConfiguracao.layout == LayoutTabelaDePrecos ? 1 : 3;
    fEntregues += std::min<qint64>(qint64(e.EtiquetasEntregues().value_or(0)) * porLinha, ate - fEntregues);
    throw;
  }
  fEntregues = ate;
  fJanela.EtiquetasEnviadas(ate, fTotal);
}

bool TrabalhoImpressao::ImprimirTabelaDePrecos() {
  const auto normal = TPexETQOrientacao::orNormal;
  qint64 enviadas = 0;
  for (const EtiquetaTabela& etiqueta : fTabela) {
    if (fCancelado) return false;
    PexETQ.IniciarEtiqueta();
    // The description is split at 36 characters over rows 1 and 30, with the code right-aligned in
    // 25 characters at row 70.
    PexETQ.ImprimirTexto(normal, kFonteDescricao, 1, 1, 1, 180, Utf8(etiqueta.descricao.mid(0, kLarguraDescricao)), 0,
                         false);
    PexETQ.ImprimirTexto(normal, kFonteDescricao, 1, 1, 30, 180,
                         Utf8(etiqueta.descricao.mid(kLarguraDescricao, kLarguraDescricao)), 0, false);
    PexETQ.ImprimirTexto(normal, kFonteBarras, 1, 1, 70, 180, Utf8(AlinharADireita(etiqueta.ean13, kLarguraBarras)), 0,
                         false);
    // Prices fill two columns, then move down 40. The first goes at (100, 180), the second at
    // (100, 450) and the third at (140, 180).
    int Coluna = kColunaPreco1;
    int LinhaH = kPrimeiraLinhaPreco;
    for (const QString& preco : etiqueta.precos) {
      PexETQ.ImprimirTexto(normal, kFonteDescricao, 1, 1, LinhaH, Coluna, Utf8(preco), 0, false);
      if (Coluna == kColunaPreco1) {
        Coluna = kColunaPreco2;
      } else {
        Coluna = kColunaPreco1;
        LinhaH += kAlturaLinhaPreco;
      }
    }
    FinalizarEtiquetaComCopiasEAvanco();
    Imprimir(++enviadas);  // each label is sent by itself
  }
  return true;
}

// Two description lines of 20 characters each go above a 65-high EAN-13 shown with its digits.
void TrabalhoImpressao::DesenharEtiquetaCodigoDeBarras(const RegistroEtiqueta& registro, int coluna) {
  const auto normal = TPexETQOrientacao::orNormal;
  const int h = kHorizontalTexto[coluna];
  PexETQ.ImprimirTexto(normal, 1, 1, 1, 1, h, Utf8(registro.DESCRICAO.mid(0, 20)), 0, false);
  PexETQ.ImprimirTexto(normal, 1, 1, 1, 20, h, Utf8(registro.DESCRICAO.mid(20, 20)), 0, false);
  PexETQ.ImprimirBarras(normal, TPexTipoCodBarra::barEAN13, 2, 2, 50, kHorizontalBarras[coluna], Utf8(registro.BARRAS),
                        65, TPexETQBarraExibeCodigo::becSIM);
}

// Labels are drawn from the list rows as they go out, three to a row; every
// etiquetasPorEnvio labels the gathered rows are sent, so the driver never
// holds more than one send.
bool TrabalhoImpressao::ImprimirCodigosDeBarras() {
  if (fTotal == 0) {
    PexETQ.Imprimir(1, fAvanco);  // an empty list still feeds its one blank label
    return true;
  }
  qint64 desenhadas = 0;
  qint64 enviadas = 0;
  int coluna = 0;
  for (const LinhaCodigoDeBarras& linha : fLinhas) {
    for (qint64 i = 0; i < linha.quantidade; ++i) {
      if (coluna == 0) {
        // Cancelling is honoured only when nothing drawn is waiting, so a send that has started
        // drawing always goes out whole.
        if (desenhadas == enviadas && fCancelado) return false;
        PexETQ.IniciarEtiqueta();
      }
      DesenharEtiquetaCodigoDeBarras(linha.registro, coluna);
      ++desenhadas;
      // A row closes at three labels or at the list's end, so the last row may hold one or two.
      if (++coluna < 3 && desenhadas < fTotal) continue;
      FinalizarEtiquetaComCopiasEAvanco();
      coluna = 0;
      // For example, with fTotal 7 and 3 labels per send, rows close at 3, 6 and 7, and each is
      // sent. With 6 per send, sends go at 6 and 7.
      if (desenhadas - enviadas >= fConfiguracao.etiquetasPorEnvio || desenhadas == fTotal) {
        enviadas = desenhadas;
        Imprimir(enviadas);
      }
    }
  }
  return true;
}

// The rows ImprimirCodigosDeBarras frames, each drawn only when it differs
// from the row before; the rows in which one list row fills all three labels
// are the only ones that repeat, and they are skipped in one step.
std::vector<qint64> TrabalhoImpressao::ImprimirCodigosDeBarrasDistintos() {
  std::vector<qint64> numeros;
  if (fTotal == 0) {
    PexETQ.Imprimir(1, fAvanco);
    // An empty list counts as the one blank label, numbered 1.
    return {1};
  }
  using Linha = std::array<std::size_t, 3>;
  Linha anterior{};
  int naAnterior = 0;
  qint64 numero = 0;
  std::size_t i = 0;  // list row of the next label
  qint64 usadas = 0;  // labels of list row i already framed
  // This moves to the next list row once its quantity is used up. It relies on every quantity
  // being positive, as LerCodigosDeBarras ensures.
  auto avancar = [&](qint64 etiquetas) {
    usadas += etiquetas;
    if (usadas == fLinhas[i].quantidade) {
      ++i;
      usadas = 0;
    }
  };
  while (i < fLinhas.size()) {
    const qint64 restantes = fLinhas[i].quantidade - usadas;
    // For example, take rows A×7 and B×2. Row 1 is {A,A,A}. Then 4 of A remain, so 1 repeat is
    // skipped (number 2). Row 3 is {A,B,B}, and the result is {1, 3}.
    if (naAnterior == 3 && anterior == Linha{i, i, i} && restantes >= 3) {
      numero += restantes / 3;
      avancar(restantes / 3 * 3);
      continue;
    }
    Linha atual{};
    int n = 0;
    while (n < 3 && i < fLinhas.size()) {
      atual[n++] = i;
      avancar(1);
    }
    PexETQ.IniciarEtiqueta();
    for (int coluna = 0; coluna < n; ++coluna) DesenharEtiquetaCodigoDeBarras(fLinhas[atual[coluna]].registro, coluna);
    FinalizarEtiquetaComCopiasEAvanco();
    numeros.push_back(++numero);
    anterior = atual;
    naAnterior = n;
  }
  // All drawn rows go out in a single send at the end.
  PexETQ.Imprimir(1, fAvanco);
  return numeros;
}

}  // namespace etiquetas
