#include "nucleo/TrabalhoImpressao.h"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "dados/ComandosImpressao.h"
#include "dados/FormatFloat.h"
#include "dados/Query.h"
#include "nucleo/TextHelpers.h"
#include "nucleo/Ean13.h"

namespace etiquetas {

using etq::TPexETQModelo;

namespace {

Q_LOGGING_CATEGORY(RegistroImpressao, "etiquetas.impressao")

// Price rows: the label's texts and the lines the window lists.
constexpr int kLarguraPrecoEtiqueta = 10;
constexpr int kLarguraPrecoNaJanela = 15;

// Designs, top down in tenths of a millimetre inside one label; every text at
// least 2 mm high and 0.3 mm from its neighbours.
//
// Barcode label, a third of 100 x 25 mm: two lines of 20 characters, then
// 10 mm bars and their digits; the leading digit stands left of the bars.
constexpr int kCodigoMargem = 15;
constexpr int kCodigoLinha2 = 43;
constexpr int kCodigoBarrasTopo = 75;
constexpr int kCodigoBarrasEsquerda = 45;
constexpr int kCodigoAlturaBarras = 100;
constexpr int kCodigoCaracteres = 20;

// Price table, 100 x 30 mm: two lines of 36 characters, the barcode number in
// 25, then the price rows two to a line.
constexpr int kTabelaEsquerda = 180;
constexpr int kTabelaColuna2 = 450;
constexpr int kTabelaTopo = 15;
constexpr int kTabelaLinha2 = 53;
constexpr int kTabelaNumero = 91;
constexpr int kTabelaPrecos = 122;
constexpr int kTabelaPassoPrecos = 30;
constexpr int kTabelaCaracteres = 36;
constexpr int kLarguraBarras = 25;

// Prices by quantity, half of 100 x 30 mm: two lines of 28 characters, 8 mm
// bars, then the first six price rows, two to a line.
constexpr int kQtdMargem = 15;
constexpr int kQtdLinha2 = 43;
constexpr int kQtdBarrasTopo = 72;
constexpr int kQtdBarrasEsquerda = 45;
constexpr int kQtdAlturaBarras = 80;
constexpr int kQtdColuna2 = 260;
constexpr int kQtdPrecos = 182;
constexpr int kQtdPassoPrecos = 30;
constexpr int kQtdLinhasPreco = 3;
constexpr int kQtdCaracteres = 28;

// Blanks before `texto` up to `largura` characters; longer texts stay as they are.
QString AlinharADireita(const QString& texto, int largura) { return texto.rightJustified(largura, u' ', false); }

std::string Utf8(const QString& texto) { return texto.toStdString(); }

}  // namespace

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

QString TextoEtiquetasEntregues(qint64 entregues, qint64 total) {
  const QLocale local;
  if (entregues == 0)
    return total == 1 ? QStringLiteral("A etiqueta não chegou à impressora.")
                      : QStringLiteral("Nenhuma das %1 etiquetas chegou à impressora.").arg(local.toString(total));
  if (entregues == 1) return QStringLiteral("Chegou à impressora 1 de %1 etiquetas.").arg(local.toString(total));
  return QStringLiteral("Chegaram à impressora %1 de %2 etiquetas.")
      .arg(local.toString(entregues), local.toString(total));
}

void RelancarComDica(const std::exception_ptr& erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const etq::EPexETQ& e) {
    const QString dica = DicaDaFalha(e.Falha());
    if (dica.isEmpty()) throw;
    throw std::runtime_error(e.what() + std::string("\n\n") + Utf8(dica));
  }
}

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
    if (valor > std::numeric_limits<int>::max() + 1LL) return std::nullopt;
  }
  if (negativo) valor = -valor;
  if (valor > std::numeric_limits<int>::max() || valor < std::numeric_limits<int>::min()) return std::nullopt;
  return int(valor);
}

QString LinhaDePreco(double qtde, double preco, int largura) {
  return FormatFloat(QStringLiteral("00"), qtde) +
         AlinharADireita(FormatFloat(QStringLiteral("##,##0.00"), preco), largura);
}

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
    : PexETQ(driver),
      qryLista(lista),
      qryInsert(scratch),
      janela_(janela),
      configuracao_(std::move(configuracao)),
      estoque_(configuracao_.estoque.value_or(EstoquePadrao(configuracao_.layout))) {
  estoque_.colunas = std::clamp(estoque_.colunas, 1, 10);
  if (configuracao_.layout == LayoutTabelaDePrecos) estoque_.colunas = 1;  // one label per list row
  // Whole rows only in a send.
  const qint64 colunas = estoque_.colunas;
  configuracao_.etiquetasPorEnvio = std::max(colunas, configuracao_.etiquetasPorEnvio / colunas * colunas);
}

TrabalhoImpressao::TrabalhoImpressao(const TrabalhoImpressao& lido, etq::TPexETQ& driver, JanelaImpressao& janela,
                                     const QString& porta)
    : PexETQ(driver),
      qryLista(lido.qryLista),
      qryInsert(lido.qryInsert),
      janela_(janela),
      configuracao_(lido.configuracao_),
      estoque_(lido.estoque_),
      total_(lido.total_),
      tabela_(lido.tabela_),
      linhas_(lido.linhas_),
      registrar_(false) {
  configuracao_.porta = porta;
  ConfigurarDriver(QString::number(lido.avanco_));
}

qint64 TrabalhoImpressao::EtiquetasImpressas() const {
  if (configuracao_.layout == LayoutTabelaDePrecos) return total_;
  return total_ == 0 ? 1 : (total_ + estoque_.colunas - 1) / estoque_.colunas;
}

std::optional<TrabalhoImpressao::ProdutoImpresso> TrabalhoImpressao::ProdutoNa(qint64 etiqueta, int coluna) const {
  if (etiqueta < 1 || coluna < 0 || coluna >= estoque_.colunas) return std::nullopt;
  if (configuracao_.layout == LayoutTabelaDePrecos) {
    if (etiqueta > qint64(tabela_.size())) return std::nullopt;
    const EtiquetaTabela& e = tabela_[std::size_t(etiqueta - 1)];
    return ProdutoImpresso{e.descricao, e.linhaLista};
  }
  qint64 indice = (etiqueta - 1) * estoque_.colunas + coluna;  // labels before it
  for (const LinhaCodigoDeBarras& linha : linhas_) {
    if (indice < linha.quantidade) return ProdutoImpresso{linha.descricao, linha.linhaLista};
    indice -= linha.quantidade;
  }
  return std::nullopt;
}

bool TrabalhoImpressao::Executar() {
  Preparar();
  return Enviar();
}

void TrabalhoImpressao::Preparar() {
  Configurar();
  if (!qryLista.Active()) qryLista.Open();
  qryLista.Refresh();
  qryLista.First();
  if (configuracao_.layout == LayoutTabelaDePrecos)
    LerTabelaDePrecos();
  else
    LerCodigosDeBarras();
}

void TrabalhoImpressao::Configurar() {
  janela_.LimparLinhasDePreco();
  ConfigurarDriver(janela_.TextoAvanco());
}

// Model and port first: an advance that is not a whole number is refused after them.
void TrabalhoImpressao::ConfigurarDriver(const QString& textoAvanco) {
  PexETQ.Ativo(false);         // the model can only change while inactive
  PexETQ.DescartarComandos();  // nothing of an earlier job goes out with this one
  PexETQ.Modelo(static_cast<TPexETQModelo>(configuracao_.modelo));
  PexETQ.Porta(Utf8(configuracao_.porta));
  const auto avanco = InteiroDoTexto(textoAvanco);
  if (!avanco) throw std::runtime_error(Utf8(QStringLiteral("'%1' não é um valor inteiro válido").arg(textoAvanco)));
  avanco_ = *avanco;
  PexETQ.Avanco(avanco_);
  PexETQ.LimparMemoria(true);
  PexETQ.Temperatura(configuracao_.temperatura);
  desenho_.emplace(PexETQ, static_cast<TPexETQModelo>(configuracao_.modelo), estoque_);
}

QString TrabalhoImpressao::DescricaoImpressa(const QString& descricao) const {
  return ImprimeAcentos(static_cast<TPexETQModelo>(configuracao_.modelo)) ? descricao : RetiraAcentuacao(descricao);
}

QStringList TrabalhoImpressao::LerPrecos(QStringList* linhasDePreco) {
  const QString codprod = SoNumeros(qryLista.AsString(QStringLiteral("codprod")));
  qryInsert.Clear();
  qryInsert.Add(SqlPrecosPorQuantidade(codprod));
  qryInsert.Open();
  QStringList precos;
  for (qryInsert.First(); !qryInsert.Eof(); qryInsert.Next()) {
    const double qtde = qryInsert.FieldByName(QStringLiteral("qtde")).toDouble();
    const double preco = qryInsert.FieldByName(QStringLiteral("preco")).toDouble();
    precos << LinhaDePreco(qtde, preco, kLarguraPrecoEtiqueta);
    if (linhasDePreco) *linhasDePreco << LinhaDePreco(qtde, preco, kLarguraPrecoNaJanela);
  }
  return precos;
}

void TrabalhoImpressao::LerTabelaDePrecos() {
  QStringList linhasDePreco;
  for (int linhaLista = 1; !qryLista.Eof(); qryLista.Next(), ++linhaLista) {
    EtiquetaTabela etiqueta{DescricaoImpressa(qryLista.AsString(QStringLiteral("descricao"))),
                            qryLista.AsString(QStringLiteral("ean13")), LerPrecos(&linhasDePreco), linhaLista};
    // The label still goes out, without prices.
    if (etiqueta.precos.isEmpty())
      janela_.AvisarNaoEncontrado(qryLista.AsString(QStringLiteral("descricao")) + QStringLiteral(" (código ") +
                                  qryLista.AsString(QStringLiteral("codprod")) + u')');
    tabela_.push_back(std::move(etiqueta));
  }
  total_ = qint64(tabela_.size());
  for (const QString& linha : linhasDePreco) janela_.AcrescentarLinhaDePreco(linha);
}

void TrabalhoImpressao::LerCodigosDeBarras() {
  QStringList recusados;
  for (int linhaLista = 1; !qryLista.Eof(); qryLista.Next(), ++linhaLista) {
    const qint64 quantidade = qryLista.FieldByName(QStringLiteral("QT")).toLongLong();
    if (quantidade <= 0) continue;
    QString ean13 = qryLista.AsString(QStringLiteral("ean13"));
    // A product without a barcode gets its internal code now, as when it is
    // listed; only a printed job gives codes, the preview draws what is stored.
    if (ean13.size() < 2 && configuracao_.recusarCodigosInvalidos) {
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
    if (!dados && !configuracao_.recusarCodigosInvalidos) dados = ean13;
    if (!dados) {
      recusados << QStringLiteral("%1 (código %2): \"%3\"")
                       .arg(qryLista.AsString(QStringLiteral("descricao")),
                            qryLista.AsString(QStringLiteral("codprod")), ean13);
      continue;
    }
    linhas_.push_back({{qryLista.AsString(QStringLiteral("referencia")).left(80), dados->left(80),
                        RetiraAcentuacao(qryLista.AsString(QStringLiteral("descricao"))).left(60),
                        qryLista.FieldByName(QStringLiteral("qtembalagem")).toInt(),
                        qryLista.FieldByName(QStringLiteral("prunit")).toDouble()},
                       quantidade,
                       qryLista.AsString(QStringLiteral("descricao")),
                       configuracao_.layout == LayoutPrecoPorQuantidade ? LerPrecos(nullptr) : QStringList(),
                       linhaLista});
    total_ += quantidade;
  }
  if (!recusados.isEmpty())
    throw std::runtime_error(Utf8(
        QStringLiteral("Nada foi impresso: o código de barras destes produtos não é um EAN-13 válido.\n\n") +
        recusados.join(u'\n') + QStringLiteral("\n\nCorrija os códigos no cadastro de produtos e imprima de novo.")));
}

QString TrabalhoImpressao::CodigoInterno(const QString& codprod) {
  // The assignment's own statements, in their transaction, on the list's connection.
  Query leitura(qryLista.ConnectionName()), gravacao(qryLista.ConnectionName());
  return CriarEan(leitura, gravacao, codprod);
}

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

void TrabalhoImpressao::Cancelar() {
  cancelado_ = true;
  PexETQ.Device().Interromper();
}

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
  entregues_ = 0;
  try {
    return ComPortaAberta([this] {
      return configuracao_.layout == LayoutTabelaDePrecos ? ImprimirTabelaDePrecos() : ImprimirCodigosDeBarras();
    });
  } catch (const etq::EPexETQ& e) {
    if (cancelado_) return false;
    // A value refused before anything went out says all by itself.
    if (e.Falha() == etq::TPexETQFalha::flValorRecusado && entregues_ == 0) throw;
    throw etq::EPexETQ(e.Falha(), e.Motivo() + "\n" + Utf8(TextoEtiquetasEntregues(entregues_, total_)));
  }
}

namespace {

// The slice [de, ate) of `total` items that part `parte` of `partes` takes.
std::pair<std::size_t, std::size_t> Fatia(std::size_t total, int parte, int partes) {
  partes = std::max(1, partes);
  parte = std::clamp(parte, 0, partes);
  const auto ate = std::size_t(std::min(parte + 1, partes));
  return {total * std::size_t(parte) / std::size_t(partes), total * ate / std::size_t(partes)};
}

}  // namespace

std::vector<qint64> TrabalhoImpressao::EnviarDistintas(int parte, int partes) {
  return ComPortaAberta([this, parte, partes] {
    if (configuracao_.layout != LayoutTabelaDePrecos) return ImprimirCodigosDeBarrasDistintos(parte, partes);
    // One label per list row: all differ.
    const auto [de, ate] = Fatia(tabela_.size(), parte, partes);
    if (de == ate && !tabela_.empty()) EnviarPaginaDeCodigo();  // the start of the job alone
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
    for (std::size_t i = de; i < ate; ++i) numeros.push_back(qint64(i) + 1);
    return numeros;
  });
}

// Texts with accents go out as the driver's Windows-1252 bytes: the printer
// is told to read them so before the first label.
void TrabalhoImpressao::EnviarPaginaDeCodigo() {
  const std::string comando = ComandoPaginaDeCodigo(static_cast<TPexETQModelo>(configuracao_.modelo));
  if (!comando.empty()) PexETQ.Device().EnviaString(comando);
}

void TrabalhoImpressao::FinalizarEtiquetaComCopiasEAvanco() { PexETQ.FinalizarEtiqueta(1, avanco_); }

void TrabalhoImpressao::Imprimir(qint64 ate) {
  try {
    PexETQ.Imprimir(1, avanco_);
  } catch (const etq::EPexETQ& e) {
    const qint64 porLinha = configuracao_.layout == LayoutTabelaDePrecos ? 1 : 3;
    entregues_ += std::min<qint64>(qint64(e.EtiquetasEntregues().value_or(0)) * porLinha, ate - entregues_);
    throw;
  }
  entregues_ = ate;
  janela_.EtiquetasEnviadas(ate, total_);
}

bool TrabalhoImpressao::ImprimirTabelaDePrecos() {
  DesenhoEtiqueta& d = *desenho_;
  if (!tabela_.empty()) EnviarPaginaDeCodigo();
  qint64 enviadas = 0;
  for (const EtiquetaTabela& etiqueta : tabela_) {
    if (cancelado_) return false;
    PexETQ.IniciarEtiqueta();
    d.Texto(0, kTabelaTopo, kTabelaEsquerda, PapelTexto::DescricaoTabela, etiqueta.descricao.mid(0, kTabelaCaracteres));
    d.Texto(0, kTabelaLinha2, kTabelaEsquerda, PapelTexto::DescricaoTabela,
            etiqueta.descricao.mid(kTabelaCaracteres, kTabelaCaracteres));
    d.Texto(0, kTabelaNumero, kTabelaEsquerda, PapelTexto::Numero, AlinharADireita(etiqueta.ean13, kLarguraBarras));
    // Two to a line, from the description down.
    for (int k = 0; k < etiqueta.precos.size(); ++k)
      d.Texto(0, kTabelaPrecos + kTabelaPassoPrecos * (k / 2), k % 2 == 0 ? kTabelaEsquerda : kTabelaColuna2,
              PapelTexto::Numero, etiqueta.precos[k]);
    FinalizarEtiquetaComCopiasEAvanco();
    Imprimir(++enviadas);  // each label is sent by itself
  }
  return true;
}

void TrabalhoImpressao::DesenharEtiquetaCodigoDeBarras(const LinhaCodigoDeBarras& linha, int coluna) {
  DesenhoEtiqueta& d = *desenho_;
  if (configuracao_.layout == LayoutPrecoPorQuantidade) {
    const QString descricao = DescricaoImpressa(linha.descricao);
    d.Texto(coluna, kQtdMargem, kQtdMargem, PapelTexto::Descricao, descricao.mid(0, kQtdCaracteres));
    d.Texto(coluna, kQtdLinha2, kQtdMargem, PapelTexto::Descricao, descricao.mid(kQtdCaracteres, kQtdCaracteres));
    d.Barras(coluna, kQtdBarrasTopo, kQtdBarrasEsquerda, kQtdAlturaBarras, linha.registro.BARRAS);
    for (int k = 0; k < linha.precos.size() && k < 2 * kQtdLinhasPreco; ++k)
      d.Texto(coluna, kQtdPrecos + kQtdPassoPrecos * (k / 2), k % 2 == 0 ? kQtdMargem : kQtdColuna2, PapelTexto::Numero,
              linha.precos[k]);
    return;
  }
  const QString& descricao = linha.registro.DESCRICAO;
  d.Texto(coluna, kCodigoMargem, kCodigoMargem, PapelTexto::Descricao, descricao.mid(0, kCodigoCaracteres));
  d.Texto(coluna, kCodigoLinha2, kCodigoMargem, PapelTexto::Descricao,
          descricao.mid(kCodigoCaracteres, kCodigoCaracteres));
  d.Barras(coluna, kCodigoBarrasTopo, kCodigoBarrasEsquerda, kCodigoAlturaBarras, linha.registro.BARRAS);
}

// Labels are drawn from the list rows as they go out, three to a row; every
// etiquetasPorEnvio labels the gathered rows are sent, so the driver never
// holds more than one send.
bool TrabalhoImpressao::ImprimirCodigosDeBarras() {
  EnviarPaginaDeCodigo();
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
        if (desenhadas == enviadas && cancelado_) return false;
        PexETQ.IniciarEtiqueta();
      }
      DesenharEtiquetaCodigoDeBarras(linha, coluna);
      ++desenhadas;
      if (++coluna < estoque_.colunas && desenhadas < total_) continue;
      FinalizarEtiquetaComCopiasEAvanco();
      coluna = 0;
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
  EnviarPaginaDeCodigo();
  if (total_ == 0) {
    if (const auto [de, ate] = Fatia(1, parte, partes); de == ate) return {};
    PexETQ.Imprimir(1, avanco_);
    return {1};
  }
  const int colunas = estoque_.colunas;
  using Linha = std::vector<std::size_t>;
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
    if (!distintas.empty() && distintas.back().first == Linha(std::size_t(colunas), i) && restantes >= colunas) {
      numero += restantes / colunas;
      avancar(restantes / colunas * colunas);
      continue;
    }
    Linha atual;
    while (int(atual.size()) < colunas && i < linhas_.size()) {
      atual.push_back(i);
      avancar(1);
    }
    distintas.emplace_back(std::move(atual), ++numero);
  }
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
  if (!numeros.empty()) PexETQ.Imprimir(1, avanco_);
  return numeros;
}

}  // namespace etiquetas
