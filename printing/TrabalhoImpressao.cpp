#include "printing/TrabalhoImpressao.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "data/FormatFloat.h"
#include "data/Query.h"
#include "labels/TextHelpers.h"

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

void FinalizarEtiquetaComCopiasEAvanco(etq::TPexETQ& PexETQ, const QString& textoAvanco) {
  PexETQ.FinalizarEtiqueta(1, InteiroDoTexto(textoAvanco).value_or(0));
}

QString LinhaDePreco(double qtde, double preco, int largura) {
  return FormatFloat(QStringLiteral("00"), qtde) +
         AlinharADireita(FormatFloat(QStringLiteral("##,##0.00"), preco), largura);
}

TrabalhoImpressao::TrabalhoImpressao(etq::TPexETQ& driver, Query& lista, Query& scratch, JanelaImpressao& janela,
                                     ConfiguracaoImpressao configuracao)
    : PexETQ(driver), qryLista(lista), qryInsert(scratch), fJanela(janela), fConfiguracao(std::move(configuracao)) {}

int TrabalhoImpressao::Avanco() const { return InteiroDoTexto(fJanela.TextoAvanco()).value_or(0); }

void TrabalhoImpressao::Executar() {
  Configurar();
  if (fConfiguracao.layout == LayoutTabelaDePrecos)
    ImprimirTabelaDePrecos();
  else
    ImprimirCodigosDeBarras();
}

void TrabalhoImpressao::Configurar() {
  fJanela.LimparMemo();
  PexETQ.Ativo(false);  // the model can only change while inactive
  PexETQ.Modelo(static_cast<TPexETQModelo>(fConfiguracao.modelo));
  PexETQ.Porta(Utf8(fConfiguracao.porta));
  const QString textoAvanco = fJanela.TextoAvanco();
  const auto avanco = InteiroDoTexto(textoAvanco);
  if (!avanco) throw std::runtime_error(Utf8(QStringLiteral("'%1' não é um valor inteiro válido").arg(textoAvanco)));
  PexETQ.Avanco(*avanco);
  PexETQ.LimparMemoria(true);
  PexETQ.Temperatura(fConfiguracao.temperatura);
  PexETQ.Ativar();  // the port opens before anything is drawn
  if (!qryLista.Active()) qryLista.Open();
  qryLista.Refresh();
  qryLista.First();
}

void TrabalhoImpressao::ImprimirTabelaDePrecos() {
  const auto normal = TPexETQOrientacao::orNormal;
  while (!qryLista.Eof()) {
    PexETQ.IniciarEtiqueta();
    const QString descricao = qryLista.AsString(QStringLiteral("descricao"));
    PexETQ.ImprimirTexto(normal, kFonteDescricao, 1, 1, 1, 180, Utf8(descricao.mid(0, kLarguraDescricao)), 0, false);
    PexETQ.ImprimirTexto(normal, kFonteDescricao, 1, 1, 30, 180,
                         Utf8(descricao.mid(kLarguraDescricao, kLarguraDescricao)), 0, false);
    PexETQ.ImprimirTexto(normal, kFonteBarras, 1, 1, 70, 180,
                         Utf8(AlinharADireita(qryLista.AsString(QStringLiteral("ean13")), kLarguraBarras)), 0, false);

    qryInsert.Clear();
    qryInsert.Add(QStringLiteral("select * from PrecoQtde"));
    qryInsert.Add(QStringLiteral(" where codprod=") + SoNumeros(qryLista.AsString(QStringLiteral("codprod"))));
    qryInsert.Add(QStringLiteral(" and qtde>0"));
    qryInsert.Add(QStringLiteral(" order by qtde"));
    qryInsert.Open();
    if (qryInsert.IsEmpty()) fJanela.AvisarNaoEncontrado();  // the label still goes out, without prices

    int Coluna = kColunaPreco1;
    int LinhaH = kPrimeiraLinhaPreco;
    for (qryInsert.First(); !qryInsert.Eof(); qryInsert.Next()) {
      const double qtde = qryInsert.FieldByName(QStringLiteral("qtde")).toDouble();
      const double preco = qryInsert.FieldByName(QStringLiteral("preco")).toDouble();
      PexETQ.ImprimirTexto(normal, kFonteDescricao, 1, 1, LinhaH, Coluna,
                           Utf8(LinhaDePreco(qtde, preco, kLarguraPrecoEtiqueta)), 0, false);
      fJanela.AdicionarAoMemo(LinhaDePreco(qtde, preco, kLarguraPrecoMemo));
      if (Coluna == kColunaPreco1) {
        Coluna = kColunaPreco2;
      } else {
        Coluna = kColunaPreco1;
        LinhaH += kAlturaLinhaPreco;
      }
    }

    fJanela.FinalizarEtiquetaComCopiasEAvanco();
    PexETQ.Imprimir(1, Avanco());  // each label is sent by itself
    qryLista.Next();
  }
  PexETQ.Desativar();
}

void TrabalhoImpressao::PrepararRegistros() {
  fClientDataSet1.clear();
  qryLista.Refresh();
  qryLista.First();
  while (!qryLista.Eof()) {
    const RegistroEtiqueta registro{
        qryLista.AsString(QStringLiteral("referencia")).left(80),
        qryLista.AsString(QStringLiteral("ean13")).left(80),
        RetiraAcentuacao(qryLista.AsString(QStringLiteral("descricao"))).left(60),
        qryLista.FieldByName(QStringLiteral("qtembalagem")).toInt(),
        qryLista.FieldByName(QStringLiteral("prunit")).toDouble(),
    };
    const qlonglong quantidade = qryLista.FieldByName(QStringLiteral("QT")).toLongLong();
    for (qlonglong i = 0; i < quantidade; ++i) fClientDataSet1.push_back(registro);
    qryLista.Next();
  }
}

void TrabalhoImpressao::DesenharEtiquetaCodigoDeBarras(const RegistroEtiqueta& registro, int coluna) {
  const auto normal = TPexETQOrientacao::orNormal;
  const int h = kHorizontalTexto[coluna];
  PexETQ.ImprimirTexto(normal, 1, 1, 1, 1, h, Utf8(registro.DESCRICAO.mid(0, 20)), 0, false);
  PexETQ.ImprimirTexto(normal, 1, 1, 1, 20, h, Utf8(registro.DESCRICAO.mid(20, 20)), 0, false);
  PexETQ.ImprimirBarras(normal, TPexTipoCodBarra::barEAN13, 2, 2, 50, kHorizontalBarras[coluna],
                        Utf8(registro.BARRAS), 65, TPexETQBarraExibeCodigo::becSIM);
}

void TrabalhoImpressao::ImprimirCodigosDeBarras() {
  PrepararRegistros();
  const bool desenha = fConfiguracao.layout == LayoutCodigoDeBarras;
  std::size_t atual = 0;
  while (atual < fClientDataSet1.size()) {
    int QtEtiquetas = int(std::min<std::size_t>(fClientDataSet1.size() - atual, 3));
    PexETQ.IniciarEtiqueta();
    for (int coluna = 0; coluna < 3 && QtEtiquetas > 0; ++coluna) {
      if (desenha) DesenharEtiquetaCodigoDeBarras(fClientDataSet1[atual], coluna);
      ++atual;
      if (--QtEtiquetas == 0) fJanela.FinalizarEtiquetaComCopiasEAvanco();
    }
  }
  PexETQ.Imprimir(1, Avanco());  // every row in one send
  PexETQ.Desativar();
}

}  // namespace etiquetas
