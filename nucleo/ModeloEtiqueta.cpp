/*
 * Turns a label design to and from its JSON file, checks a design against the stock and printer
 * limits, builds text and barcode elements, and moves a design onto another stock. Reading goes
 * through Leitor, which records every key taken from an object and refuses those never taken. Each
 * element is read with its position and name in the messages. The whole design is then passed to
 * ErroDoModelo, and the first problem found is thrown as std::runtime_error.
 */
#include "nucleo/ModeloEtiqueta.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "nucleo/DesenhoEtiqueta.h"

namespace etiquetas {

namespace {

// Names in the file, in the order of their enums.
constexpr std::array<const char*, 5> kTipos{"texto", "barras", "linha", "caixa", "imagem"};
// The position in each array is the enum's value: NomeDe indexes with it when writing and
// Leitor::Nome returns it when reading, so reordering either side changes what a file means.
constexpr std::array<const char*, 11> kCampos{
    "textoFixo",         "descricao", "referencia",          "codigoInterno", "codigoBarras", "precoLista",
    "precoComAcrescimo", "embalagem", "precosPorQuantidade", "loja",          "data"};
constexpr std::array<const char*, 5> kSimbologias{"ean13", "ean8", "upca", "code128", "qrcode"};

// The root's "formato" must equal this text, or the file is refused before any other key is looked
// at.
const QString kFormato = QStringLiteral("etiquetas.modelo");

// A rounding error of the proportional move is no overflow.
constexpr double kFolgaMm = 0.01;

template <std::size_t N>
QString NomeDe(const std::array<const char*, N>& nomes, int valor) {
  return QString::fromLatin1(nomes[std::size_t(valor)]);
}

[[noreturn]] void Recusar(const QString& mensagem) { throw std::runtime_error(mensagem.toStdString()); }

QString NomeDoElemento(const ElementoEtiqueta& e, std::size_t indice) {
  return e.nome.isEmpty() ? QStringLiteral("O elemento %1").arg(indice + 1)
                          : QStringLiteral("O elemento %1 (\"%2\")").arg(indice + 1).arg(e.nome);
}

// The reading of one JSON object: each key taken once, anything left over refused.
class Leitor {
 public:
  Leitor(QJsonObject objeto, QString onde) : objeto_(std::move(objeto)), onde_(std::move(onde)) {}

  // A missing key gives the default; a key present with any value that is not a number, null
  // included, is refused.
  double Numero(const char* chave, double padrao) {
    const QJsonValue v = Tomar(chave);
    if (v.isUndefined()) return padrao;
    if (!v.isDouble()) Recusar(QStringLiteral("%1: \"%2\" deve ser um número.").arg(onde_, QLatin1String(chave)));
    return v.toDouble();
  }
  int Inteiro(const char* chave, int padrao) {
    // The value is compared with its truncation, so 2.5 is refused while 2.0 reads as 2.
    const double v = Numero(chave, padrao);
    if (v != double(int(v)))
      Recusar(QStringLiteral("%1: \"%2\" deve ser um número inteiro.").arg(onde_, QLatin1String(chave)));
    return int(v);
  }
  bool Logico(const char* chave, bool padrao) {
    const QJsonValue v = Tomar(chave);
    if (v.isUndefined()) return padrao;
    if (!v.isBool()) Recusar(QStringLiteral("%1: \"%2\" deve ser true ou false.").arg(onde_, QLatin1String(chave)));
    return v.toBool();
  }
  QString Texto(const char* chave, const QString& padrao = {}) {
    const QJsonValue v = Tomar(chave);
    if (v.isUndefined()) return padrao;
    if (!v.isString()) Recusar(QStringLiteral("%1: \"%2\" deve ser um texto.").arg(onde_, QLatin1String(chave)));
    return v.toString();
  }
  template <std::size_t N>
  int Nome(const char* chave, const std::array<const char*, N>& nomes, int padrao) {
    const QJsonValue v = Tomar(chave);
    if (v.isUndefined()) return padrao;
    // A value that is not a string converts to an empty text, matches no name and is refused with
    // the list of valid names.
    for (std::size_t i = 0; i < N; ++i)
      if (v.toString() == QLatin1String(nomes[i])) return int(i);
    QStringList validos;
    for (const char* n : nomes) validos << QString::fromLatin1(n);
    Recusar(QStringLiteral("%1: \"%2\" não conhece \"%3\"; use um destes: %4.")
                .arg(onde_, QLatin1String(chave), v.toVariant().toString(), validos.join(QStringLiteral(", "))));
  }
  // Marks the key as read even when it is absent, so Terminar refuses only keys that no reader
  // asked for.
  QJsonValue Tomar(const char* chave) {
    const QString k = QLatin1String(chave);
    lidas_.insert(k);
    return objeto_.value(k);
  }
  // Unknown keys are typing errors: refused rather than silently dropped.
  void Terminar() const {
    for (const QString& chave : objeto_.keys())
      if (!lidas_.contains(chave)) Recusar(QStringLiteral("%1: o campo \"%2\" não existe.").arg(onde_, chave));
  }

 private:
  QJsonObject objeto_;
  QString onde_;
  QSet<QString> lidas_;
};

// The type-specific keys are written only for their type; nome and texto are left out when empty,
// colunas when 1 and alinharDireita when false.
QJsonObject ElementoParaJson(const ElementoEtiqueta& e) {
  QJsonObject o;
  o[QStringLiteral("tipo")] = NomeDe(kTipos, int(e.tipo));
  if (!e.nome.isEmpty()) o[QStringLiteral("nome")] = e.nome;
  o[QStringLiteral("x")] = e.x;
  o[QStringLiteral("y")] = e.y;
  o[QStringLiteral("largura")] = e.largura;
  o[QStringLiteral("altura")] = e.altura;
  switch (e.tipo) {
    case TipoElemento::Texto:
      o[QStringLiteral("rotacao")] = e.rotacao;
      o[QStringLiteral("campo")] = NomeDe(kCampos, int(e.campo));
      if (!e.texto.isEmpty()) o[QStringLiteral("texto")] = e.texto;
      o[QStringLiteral("alturaFonte")] = e.alturaFonte;
      o[QStringLiteral("linhas")] = e.linhas;
      if (e.colunas != 1) o[QStringLiteral("colunas")] = e.colunas;
      if (e.alinharDireita) o[QStringLiteral("alinharDireita")] = true;
      break;
    case TipoElemento::Barras:
      o[QStringLiteral("rotacao")] = e.rotacao;
      o[QStringLiteral("campo")] = NomeDe(kCampos, int(e.campo));
      if (!e.texto.isEmpty()) o[QStringLiteral("texto")] = e.texto;
      o[QStringLiteral("simbologia")] = NomeDe(kSimbologias, int(e.simbologia));
      o[QStringLiteral("digitos")] = e.digitos;
      break;
    case TipoElemento::Linha:
    case TipoElemento::Caixa: o[QStringLiteral("espessura")] = e.espessura; break;
    case TipoElemento::Imagem: o[QStringLiteral("imagem")] = QString::fromLatin1(e.imagem.toBase64()); break;
  }
  return o;
}

// The object is read twice: a first Leitor finds the type and name so that the second one can name
// the element in its messages; the second takes tipo and nome again only so its Terminar does not
// refuse them.
ElementoEtiqueta ElementoDoJson(const QJsonValue& valor, std::size_t indice) {
  const QString onde = QStringLiteral("Elemento %1").arg(indice + 1);
  if (!valor.isObject()) Recusar(onde + QStringLiteral(": não é um objeto."));
  Leitor l(valor.toObject(), onde);
  ElementoEtiqueta e;
  // A missing type is refused here instead of falling back to the first type.
  if (l.Tomar("tipo").isUndefined()) Recusar(onde + QStringLiteral(": falta o \"tipo\"."));
  e.tipo = TipoElemento(l.Nome("tipo", kTipos, 0));
  e.nome = l.Texto("nome");
  Leitor n(valor.toObject(), NomeDoElemento(e, indice));
  n.Tomar("tipo");
  n.Tomar("nome");
  // Every key is accepted for every type, and each default is the value already in the fresh
  // ElementoEtiqueta, so an absent key leaves that field as built.
  e.x = n.Numero("x", e.x);
  e.y = n.Numero("y", e.y);
  e.largura = n.Numero("largura", e.largura);
  e.altura = n.Numero("altura", e.altura);
  e.rotacao = n.Inteiro("rotacao", e.rotacao);
  e.campo = CampoEtiqueta(n.Nome("campo", kCampos, int(e.campo)));
  e.texto = n.Texto("texto");
  e.alturaFonte = n.Numero("alturaFonte", e.alturaFonte);
  e.linhas = n.Inteiro("linhas", e.linhas);
  e.colunas = n.Inteiro("colunas", e.colunas);
  e.alinharDireita = n.Logico("alinharDireita", e.alinharDireita);
  e.simbologia = SimbologiaBarras(n.Nome("simbologia", kSimbologias, int(e.simbologia)));
  e.digitos = n.Logico("digitos", e.digitos);
  e.espessura = n.Numero("espessura", e.espessura);
  const QString imagem = n.Texto("imagem");
  if (!imagem.isEmpty()) {
    // Only the base 64 is checked here; whether the bytes load as a picture is left to
    // ErroDoModelo, which ModeloDoJson calls at the end.
    const auto decodificada =
        QByteArray::fromBase64Encoding(imagem.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificada) Recusar(NomeDoElemento(e, indice) + QStringLiteral(": \"imagem\" não é um PNG em base 64."));
    e.imagem = *decodificada;
  }
  n.Terminar();
  return e;
}

}  // namespace

QByteArray ModeloParaJson(const ModeloEtiqueta& modelo) {
  QJsonObject estoque;
  const EstoqueModelo& s = modelo.estoque;
  estoque[QStringLiteral("largura")] = s.largura;
  estoque[QStringLiteral("altura")] = s.altura;
  estoque[QStringLiteral("colunas")] = s.colunas;
  estoque[QStringLiteral("espaco")] = s.espaco;
  estoque[QStringLiteral("margemEsquerda")] = s.margemEsquerda;
  estoque[QStringLiteral("margemTopo")] = s.margemTopo;
  QJsonArray elementos;
  for (const ElementoEtiqueta& e : modelo.elementos) elementos.append(ElementoParaJson(e));
  QJsonObject raiz;
  raiz[QStringLiteral("formato")] = kFormato;
  raiz[QStringLiteral("versao")] = ModeloEtiqueta::kVersao;
  raiz[QStringLiteral("nome")] = modelo.nome;
  if (modelo.semAcentos) raiz[QStringLiteral("semAcentos")] = true;
  raiz[QStringLiteral("estoque")] = estoque;
  raiz[QStringLiteral("elementos")] = elementos;
  return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

ModeloEtiqueta ModeloDoJson(const QByteArray& json) {
  QJsonParseError erro;
  const QJsonDocument documento = QJsonDocument::fromJson(json, &erro);
  // A parse error, a root that is not an object and a wrong or missing "formato" all give the same
  // message, so any other JSON file is refused as not a design.
  if (erro.error != QJsonParseError::NoError || !documento.isObject() ||
      documento.object().value(QStringLiteral("formato")).toString() != kFormato)
    Recusar(QStringLiteral("O arquivo não é um modelo de etiqueta."));
  Leitor raiz(documento.object(), QStringLiteral("Modelo"));
  raiz.Tomar("formato");
  // A missing version reads as 0 and is refused, as is one above kVersao; this runs before the
  // other keys, so a newer file is refused before its contents are read.
  const int versao = raiz.Inteiro("versao", 0);
  if (versao < 1 || versao > ModeloEtiqueta::kVersao)
    Recusar(QStringLiteral("O modelo é da versão %1 do formato; este programa lê até a versão %2.")
                .arg(versao)
                .arg(ModeloEtiqueta::kVersao));
  ModeloEtiqueta modelo;
  modelo.nome = raiz.Texto("nome");
  modelo.semAcentos = raiz.Logico("semAcentos", false);
  const QJsonValue estoque = raiz.Tomar("estoque");
  if (!estoque.isObject()) Recusar(QStringLiteral("O modelo não tem o \"estoque\" das etiquetas."));
  Leitor s(estoque.toObject(), QStringLiteral("Estoque"));
  EstoqueModelo& e = modelo.estoque;
  e.largura = s.Numero("largura", e.largura);
  e.altura = s.Numero("altura", e.altura);
  e.colunas = s.Inteiro("colunas", e.colunas);
  e.espaco = s.Numero("espaco", e.espaco);
  e.margemEsquerda = s.Numero("margemEsquerda", e.margemEsquerda);
  e.margemTopo = s.Numero("margemTopo", e.margemTopo);
  s.Terminar();
  const QJsonValue elementos = raiz.Tomar("elementos");
  if (!elementos.isArray()) Recusar(QStringLiteral("O modelo não tem a lista de \"elementos\"."));
  const QJsonArray lista = elementos.toArray();
  // Elements are read in file order, and the first bad one throws with its one-based position, so
  // later ones are not looked at.
  for (qsizetype i = 0; i < lista.size(); ++i) modelo.elementos.push_back(ElementoDoJson(lista[i], std::size_t(i)));
  raiz.Terminar();
  // A structurally correct file is not enough: the values are checked together last, and a design
  // out of range is refused with the same std::runtime_error.
  if (const QString problema = ErroDoModelo(modelo); !problema.isEmpty()) Recusar(problema);
  return modelo;
}

// Returns the first problem in this order: stock size, columns, gaps and margins, total width,
// then each element in list order; an empty text means no problem.
QString ErroDoModelo(const ModeloEtiqueta& modelo) {
  const EstoqueModelo& s = modelo.estoque;
  // Written as a negated range test so a NaN, which fails every comparison, counts as out of
  // range.
  const auto fora = [](double v, double minimo, double maximo) { return !(v >= minimo && v <= maximo); };
  if (fora(s.largura, kMinimoEstoqueMm, kMaximoEstoqueMm) || fora(s.altura, kMinimoEstoqueMm, kMaximoEstoqueMm))
    return QStringLiteral("A etiqueta deve ter de %1 a %2 mm de largura e de altura.")
        .arg(kMinimoEstoqueMm)
        .arg(kMaximoEstoqueMm);
  if (s.colunas < 1 || s.colunas > kMaximoColunas)
    return QStringLiteral("O estoque deve ter de 1 a %1 etiquetas lado a lado.").arg(kMaximoColunas);
  if (fora(s.espaco, 0, kMaximoEstoqueMm) || fora(s.margemEsquerda, 0, kMaximoEstoqueMm) ||
      fora(s.margemTopo, 0, kMaximoEstoqueMm))
    return QStringLiteral("O espaço entre as etiquetas e as margens não podem ser negativos.");
  // The width the printer must cover is the margin, every label and the gaps between them: a 2 mm
  // margin, 3 labels of 30 mm and 2 mm gaps give 2 + 90 + 4 = 96 mm.
  const double liner = s.margemEsquerda + s.colunas * s.largura + (s.colunas - 1) * s.espaco;
  if (liner > kMaximoEstoqueMm + kFolgaMm)
    return QStringLiteral("As %1 etiquetas lado a lado somam %2 mm; a impressora imprime até %3 mm.")
        .arg(s.colunas)
        .arg(liner)
        .arg(kMaximoEstoqueMm);
  for (std::size_t i = 0; i < modelo.elementos.size(); ++i) {
    const ElementoEtiqueta& e = modelo.elementos[i];
    const QString nome = NomeDoElemento(e, i);
    // Negative positions or sizes get the same message as an element past the edge; a NaN in any
    // of the four also lands here.
    if (!(e.x >= 0 && e.y >= 0 && e.largura >= 0 && e.altura >= 0) || e.x + e.largura > s.largura + kFolgaMm ||
        e.y + e.altura > s.altura + kFolgaMm)
      return nome + QStringLiteral(" passa da borda da etiqueta de %1 x %2 mm.").arg(s.largura).arg(s.altura);
    if (e.rotacao < 0 || e.rotacao > 3) return nome + QStringLiteral(": a rotação é de 0 a 3 quartos de volta.");
    switch (e.tipo) {
      case TipoElemento::Texto:
        if (fora(e.alturaFonte, 1, 50)) return nome + QStringLiteral(": a letra deve ter de 1 a 50 mm de altura.");
        if (e.linhas < 1 || e.linhas > 20) return nome + QStringLiteral(": deve ter de 1 a 20 linhas.");
        if (e.colunas < 1 || e.colunas > 6) return nome + QStringLiteral(": deve ter de 1 a 6 colunas.");
        break;
      case TipoElemento::Barras:
        if (e.campo == CampoEtiqueta::PrecosPorQuantidade || e.campo == CampoEtiqueta::Data)
          return nome + QStringLiteral(": este campo não vira código de barras.");
        if (e.largura <= 0 || e.altura <= 0) return nome + QStringLiteral(": o código de barras precisa de tamanho.");
        break;
      case TipoElemento::Linha:
      case TipoElemento::Caixa:
        if (fora(e.espessura, 0.1, 10)) return nome + QStringLiteral(": a espessura deve ser de 0,1 a 10 mm.");
        break;
      case TipoElemento::Imagem:
        // Here the imported bytes must load as a picture; the reader only checked that they were
        // valid base 64.
        if (QImage::fromData(e.imagem).isNull()) return nome + QStringLiteral(": a imagem não é uma figura válida.");
        if (e.largura <= 0 || e.altura <= 0) return nome + QStringLiteral(": a imagem precisa de tamanho.");
        break;
    }
  }
  return {};
}

ElementoEtiqueta ElementoTexto(QString nome, CampoEtiqueta campo, double x, double y, double largura,
                               double alturaFonte, int linhas, double passo) {
  ElementoEtiqueta e;
  e.nome = std::move(nome);
  e.campo = campo;
  e.x = x;
  e.y = y;
  e.largura = largura;
  e.alturaFonte = alturaFonte;
  e.linhas = linhas;
  // The box is one line's height plus one step per further line: a 3 mm font, 3 lines and a 3.5 mm
  // step give 3 + 2 × 3.5 = 10 mm.
  e.altura = alturaFonte + passo * (linhas - 1);
  return e;
}

ElementoEtiqueta ElementoBarras(QString nome, CampoEtiqueta campo, SimbologiaBarras simbologia, double x, double y,
                                double largura, double altura) {
  ElementoEtiqueta e;
  e.tipo = TipoElemento::Barras;
  e.nome = std::move(nome);
  e.campo = campo;
  e.simbologia = simbologia;
  e.x = x;
  e.y = y;
  e.largura = largura;
  e.altura = altura;
  return e;
}

ModeloEtiqueta ModeloNoEstoque(const ModeloEtiqueta& modelo, const EstoqueModelo& estoque) {
  ModeloEtiqueta novo = modelo;
  // A 100 × 25 mm design moved to 50 × 25 mm gives sx = 0.5 and sy = 1, so an element at x = 60
  // with width 40 becomes x = 30 with width 20; thickness and rotation are left as they were.
  const double sx = estoque.largura / modelo.estoque.largura;
  const double sy = estoque.altura / modelo.estoque.altura;
  for (ElementoEtiqueta& e : novo.elementos) {
    e.x *= sx;
    e.largura *= sx;
    e.y *= sy;
    e.altura *= sy;
    // A text keeps its shape: it shrinks with the narrower side, but not
    // below what is read at arm's length.
    e.alturaFonte = std::max(std::min(e.alturaFonte, kMenorAlturaTextoMm), e.alturaFonte * std::min(sx, sy));
  }
  novo.estoque = estoque;
  return novo;
}

}  // namespace etiquetas
