#include "nucleo/PreviaImpressao.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "nucleo/MessageService.h"
#include "etq/PexETQ.h"
#include "nucleo/TrabalhoImpressao.h"
#include "visualizacao/Conferencia.h"
#include "visualizacao/Fonte.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas {

namespace {

// The job never changes the driver's resolution.
constexpr int kDpi = 203;
// A hooked port: the bytes go to the hook and nowhere else.
const QString kPortaPrevia = QStringLiteral("USB");

// A driver that gathers what it sends.
struct DriverCapturado {
  etq::TPexETQ driver;
  std::string bytes;
  DriverCapturado() {
    driver.Device().HookEnviaString = [this](const std::string&, const etq::AnsiString& enviados) {
      bytes += enviados;
    };
  }
};

visualizacao::Parametros ParametrosDe(const EstoqueEtiqueta& estoque, const std::string& bytes) {
  visualizacao::Parametros p;
  p.Comandos = visualizacao::DetectarLinguagem(bytes);
  p.Dpi = kDpi;
  p.Largura = int(estoque.largura * kDpi / 25.4 + 0.5);
  p.Altura = int(estoque.altura * kDpi / 25.4 + 0.5);
  return p;
}

// The writers send Windows-1252.
QString DoEnviado(const std::string& texto) {
  QString r;
  for (const char c : texto)
    r += QChar(
        char16_t(visualizacao::ParaUnicode(static_cast<unsigned char>(c), visualizacao::PaginaCodigo::Windows1252)));
  return r;
}

// The self-check of the job's different labels: which of each label's
// barcodes has a finding, by the label's place in `numeros`.
struct Conferencia {
  std::vector<qint64> numeros;  // job number of each label checked, ascending
  std::vector<std::vector<bool>> marcas;
  std::vector<AchadoImpressao> achados;

  // The checked label a printed label repeats.
  const std::vector<bool>* MarcasDa(qint64 numero) const {
    const auto depois = std::upper_bound(numeros.begin(), numeros.end(), numero);
    if (depois == numeros.begin()) return nullptr;
    const auto i = std::size_t(depois - numeros.begin() - 1);
    return i < marcas.size() ? &marcas[i] : nullptr;
  }
};

// Part `parte` of `partes` of the self-check: its findings in label order,
// and apart the commands its rendering did not draw.
struct ParteConferida {
  Conferencia conferencia;
  std::vector<AchadoImpressao> avisos;
  std::vector<std::string> avisosDoInicio;  // the messages of its first label's, as drawn
};

ParteConferida ConferirParte(const TrabalhoImpressao& preparado, int parte, int partes) {
  DriverCapturado captura;
  JanelaSemTela janela;
  TrabalhoImpressao distintas(preparado, captura.driver, janela, kPortaPrevia);
  ParteConferida resultado;
  Conferencia& c = resultado.conferencia;
  c.numeros = distintas.EnviarDistintas(parte, partes);
  auto numeroDa = [&c](std::int64_t etiqueta) {
    if (etiqueta >= 1 && std::size_t(etiqueta) <= c.numeros.size()) return c.numeros[std::size_t(etiqueta) - 1];
    return c.numeros.empty() ? qint64(etiqueta) : c.numeros.back();
  };
  const EstoqueEtiqueta& estoque = preparado.Estoque();
  // The check reads only the barcodes it has not read yet: the labels are
  // kept as their pieces, and only the part around such a barcode is drawn.
  auto parametros = ParametrosDe(estoque, captura.bytes);
  parametros.SobDemanda = true;
  const visualizacao::Estoque doCheque{estoque.colunas, parametros.Dpi};
  // The finding named after the product of the label it is on, which the job knows.
  auto achado = [&](qint64 numero, const visualizacao::Achado& a) {
    AchadoImpressao r{numero, DoEnviado(a.Produto), 0, QString::fromUtf8(a.Mensagem)};
    if (a.X >= 0) {
      const int coluna = std::clamp(a.X * estoque.colunas / std::max(1, parametros.Largura), 0, estoque.colunas - 1);
      if (const auto produto = preparado.ProdutoNa(numero, coluna)) {
        r.produto = produto->descricao;
        r.linhaLista = produto->linhaLista;
      }
    }
    return r;
  };
  visualizacao::ConferenciaBarras conferencia;
  const auto avisos = visualizacao::Renderizar(captura.bytes, parametros, [&](visualizacao::Etiqueta&& e) {
    const qint64 numero = numeroDa(e.Numero);
    std::vector<bool> marcas(e.Barras.size(), false);
    for (const auto& a : conferencia.Conferir(e)) {
      if (a.Barras >= 0 && std::size_t(a.Barras) < marcas.size()) marcas[std::size_t(a.Barras)] = true;
      c.achados.push_back(achado(numero, a));
    }
    for (const auto& a : visualizacao::ConferirDesenho(e, doCheque)) c.achados.push_back(achado(numero, a));
    c.marcas.push_back(std::move(marcas));
  });
  for (const auto& a : avisos) {
    if (a.Etiqueta <= 1) resultado.avisosDoInicio.push_back(a.Mensagem);
    // A command not drawn is about the whole label; its first product names it.
    AchadoImpressao r{numeroDa(a.Etiqueta), {}, 0, QString::fromUtf8(a.Mensagem)};
    if (const auto produto = preparado.ProdutoNa(r.etiqueta, 0)) {
      r.produto = produto->descricao;
      r.linhaLista = produto->linhaLista;
    }
    resultado.avisos.push_back(std::move(r));
  }
  return resultado;
}

// The job's different labels checked in two halves side by side (the job's
// thread and one more), then put back in order. Each half is sent after the
// same start of job; what that start alone leaves undrawn is said once.
Conferencia ConferirDistintas(const TrabalhoImpressao& preparado) {
  constexpr int kPartes = 2;
  ParteConferida segunda;
  std::exception_ptr erro;
  std::thread outra([&] {
    try {
      segunda = ConferirParte(preparado, 1, kPartes);
    } catch (...) {
      erro = std::current_exception();
    }
  });
  ParteConferida primeira;
  try {
    primeira = ConferirParte(preparado, 0, kPartes);
  } catch (...) {
    outra.join();
    throw;
  }
  outra.join();
  if (erro) std::rethrow_exception(erro);
  if (!segunda.avisosDoInicio.empty()) {
    // The start's own findings, already in the first half's.
    std::vector<std::string> doInicio = ConferirParte(preparado, kPartes, kPartes).avisosDoInicio;
    std::erase_if(segunda.avisos, [&](const AchadoImpressao& a) {
      const auto igual = std::find(doInicio.begin(), doInicio.end(), a.mensagem.toStdString());
      if (a.etiqueta != (segunda.conferencia.numeros.empty() ? 1 : segunda.conferencia.numeros.front()) ||
          igual == doInicio.end())
        return false;
      doInicio.erase(igual);
      return true;
    });
  }
  Conferencia c = std::move(primeira.conferencia);
  auto& depois = segunda.conferencia;
  c.numeros.insert(c.numeros.end(), depois.numeros.begin(), depois.numeros.end());
  c.marcas.insert(c.marcas.end(), std::make_move_iterator(depois.marcas.begin()),
                  std::make_move_iterator(depois.marcas.end()));
  c.achados.insert(c.achados.end(), std::make_move_iterator(depois.achados.begin()),
                   std::make_move_iterator(depois.achados.end()));
  std::vector<AchadoImpressao> avisos = std::move(primeira.avisos);
  avisos.insert(avisos.end(), std::make_move_iterator(segunda.avisos.begin()),
                std::make_move_iterator(segunda.avisos.end()));
  c.achados.insert(c.achados.begin(), std::make_move_iterator(avisos.begin()), std::make_move_iterator(avisos.end()));
  return c;
}

QImage Figura(const visualizacao::Imagem& imagem) {
  QImage figura(imagem.Largura, imagem.Altura, QImage::Format_Mono);
  figura.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  figura.fill(0);
  for (int y = 0; y < imagem.Altura; ++y) {
    uchar* linha = figura.scanLine(y);
    for (int x = 0; x < imagem.Largura; ++x)
      if (imagem.Preto(x, y)) linha[x >> 3] |= uchar(0x80 >> (x & 7));
  }
  return figura;
}

}  // namespace

QString AchadoImpressao::Texto() const {
  QString texto = QStringLiteral("etiqueta %1").arg(etiqueta);
  if (linhaLista > 0) texto += QStringLiteral(", linha %1 da lista").arg(linhaLista);
  if (!produto.isEmpty()) texto += QStringLiteral(" (") + produto + u')';
  return texto + QStringLiteral(": ") + mensagem;
}

bool ImprimirComAchados(const std::vector<AchadoImpressao>& achados) {
  if (achados.empty()) return true;
  // The first findings; the rest are counted, and VISUALIZAR lists them all.
  constexpr std::size_t kAchadosNaPergunta = 10;
  QStringList linhas;
  for (std::size_t i = 0; i < achados.size() && i < kAchadosNaPergunta; ++i) linhas << achados[i].Texto();
  if (achados.size() > kAchadosNaPergunta)
    linhas << QStringLiteral("… e mais %1.").arg(QLocale().toString(qlonglong(achados.size() - kAchadosNaPergunta)));
  return MessageService::Perguntar(
      QStringLiteral("A conferência dos códigos de barras achou problemas nas etiquetas:\n\n") + linhas.join(u'\n') +
          QStringLiteral("\n\nVeja as etiquetas em VISUALIZAR. Imprimir assim mesmo?"),
      QStringLiteral("Atenção"));
}

std::vector<AchadoImpressao> ConferirTrabalho(const TrabalhoImpressao& preparado) {
  return ConferirDistintas(preparado).achados;
}

PreviaTrabalho GerarPrevia(const TrabalhoImpressao& preparado, int limite) {
  PreviaTrabalho previa;
  previa.estoque = preparado.Estoque();
  previa.dpi = kDpi;
  previa.etiquetasImpressas = preparado.EtiquetasImpressas();
  Conferencia conferencia = ConferirDistintas(preparado);

  // The job itself, stopped at the send that reaches the limit.
  DriverCapturado captura;
  const qint64 porImpressa = preparado.Estoque().colunas;
  TrabalhoImpressao* trabalho = nullptr;
  JanelaSemTela janela([&trabalho, limite, porImpressa](qint64 enviadas) {
    if (enviadas >= limite * porImpressa) trabalho->Cancelar();
  });
  TrabalhoImpressao inicio(preparado, captura.driver, janela, kPortaPrevia);
  trabalho = &inicio;
  inicio.Enviar();

  const auto parametros = ParametrosDe(previa.estoque, captura.bytes);
  visualizacao::Renderizar(captura.bytes, parametros, [&](visualizacao::Etiqueta&& e) {
    if (previa.paginas.size() >= std::size_t(limite)) return;
    PaginaPrevia pagina{e.Numero, Figura(*e.Figura), {}};
    const std::vector<bool>* marcas = conferencia.MarcasDa(e.Numero);
    for (std::size_t i = 0; i < e.Barras.size(); ++i) {
      const auto& b = e.Barras[i];
      pagina.barras.push_back({QRect(b.X, b.Y, b.Largura, b.Altura), marcas && i < marcas->size() && (*marcas)[i]});
    }
    // Copies are the same picture.
    for (qint64 copia = 0; copia < e.Copias && previa.paginas.size() < std::size_t(limite); ++copia) {
      previa.paginas.push_back(pagina);
      previa.paginas.back().numero = e.Numero + copia;
    }
  });
  previa.achados = std::move(conferencia.achados);
  return previa;
}

std::vector<QImage> FigurasDosBytes(const std::string& bytes, const EstoqueEtiqueta& estoque) {
  std::vector<QImage> figuras;
  visualizacao::Renderizar(bytes, ParametrosDe(estoque, bytes), [&](visualizacao::Etiqueta&& e) {
    for (qint64 copia = 0; copia < e.Copias; ++copia) figuras.push_back(Figura(*e.Figura));
  });
  return figuras;
}

PreviaTrabalho GerarPrevia(Query& qryLista, Query& qryInsert, ConfiguracaoImpressao configuracao,
                           const QString& textoAvanco, int limite) {
  etq::TPexETQ driver;  // the window's driver is left as it is
  JanelaSemTela janela({}, textoAvanco);
  configuracao.porta = kPortaPrevia;
  configuracao.recusarCodigosInvalidos = false;
  TrabalhoImpressao trabalho(driver, qryLista, qryInsert, janela, std::move(configuracao));
  trabalho.Preparar();
  return GerarPrevia(trabalho, limite);
}

}  // namespace etiquetas
