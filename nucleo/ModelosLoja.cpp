/*
 * Keeps the shop's designs in the database through Query on the connection named at construction,
 * and moves designs to and from files. Every design read from the table or from a file goes
 * through ModeloDoJson, so it is checked as a whole. Writing checks the name and ErroDoModelo
 * before its single statement runs.
 */
#include "nucleo/ModelosLoja.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

#include "dados/ComandosModelos.h"
#include "dados/Query.h"
#include "nucleo/ImpressaoModelo.h"

namespace etiquetas {

namespace {

constexpr int kTamanhoMaximoNome = 100;
// A design is a few kilobytes; a logo makes it larger, but not this large.
constexpr qint64 kTamanhoMaximoArquivo = 16 * 1024 * 1024;

[[noreturn]] void Recusar(const QString& mensagem) { throw std::runtime_error(mensagem.toStdString()); }

}  // namespace

ModelosLoja::ModelosLoja(QString conexao) : conexao_(std::move(conexao)) {}

QStringList ModelosLoja::Nomes() const {
  Query q(conexao_);
  q.Add(SqlListarModelos());
  q.Open();
  QStringList nomes;
  for (q.First(); !q.Eof(); q.Next()) nomes << q.FieldByName(QStringLiteral("nome")).toString();
  return nomes;
}

ModeloEtiqueta ModelosLoja::Ler(const QString& nome) const {
  Query q(conexao_);
  q.Add(SqlLerModelo(nome));
  q.Open();
  q.First();
  if (q.Eof()) Recusar(QStringLiteral("O modelo \"%1\" não existe mais.").arg(nome));
  try {
    return ModeloDoJson(q.FieldByName(QStringLiteral("modelo")).toString().toUtf8());
  } catch (const std::runtime_error& e) {
    // A parse or check failure is thrown again with the design's name in front, so the message
    // says which stored design cannot be used.
    Recusar(QStringLiteral("O modelo \"%1\" gravado no banco não pode ser usado: %2")
                .arg(nome, QString::fromUtf8(e.what())));
  }
}

void ModelosLoja::Gravar(const ModeloEtiqueta& modelo) const {
  // The trimmed name is both checked and stored, so " Gôndola " and "Gôndola" name the same
  // design.
  const QString nome = modelo.nome.trimmed();
  if (nome.isEmpty()) Recusar(QStringLiteral("Dê um nome ao modelo antes de gravá-lo."));
  if (nome.size() > kTamanhoMaximoNome)
    Recusar(QStringLiteral("O nome do modelo tem mais de %1 caracteres.").arg(kTamanhoMaximoNome));
  // Built-in names are compared without case, so a design whose name differs from a built-in one
  // only in case is refused.
  for (int i = 0; i < kModelosEmbutidos; ++i)
    if (nome.compare(ModeloEmbutido(i).nome, Qt::CaseInsensitive) == 0)
      Recusar(QStringLiteral("\"%1\" é o nome de um modelo do programa; escolha outro.").arg(nome));
  if (const QString erro = ErroDoModelo(modelo); !erro.isEmpty()) Recusar(erro);
  ModeloEtiqueta gravado = modelo;
  gravado.nome = nome;
  Query q(conexao_);
  q.Add(SqlGravarModelo(nome, ModeloEtiqueta::kVersao, ModeloParaJson(gravado)));
  q.Execute();
}

void ModelosLoja::Apagar(const QString& nome) const {
  Query q(conexao_);
  q.Add(SqlApagarModelo(nome));
  q.Execute();
}

ModeloEtiqueta ModelosLoja::Importar(const QString& arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly))
    Recusar(QStringLiteral("Não foi possível abrir \"%1\": %2").arg(arquivo, f.errorString()));
  // An oversized file gets the same message as a file that is not a design, and it is refused
  // before any of it is read into memory.
  if (f.size() > kTamanhoMaximoArquivo) Recusar(QStringLiteral("O arquivo não é um modelo de etiqueta."));
  return ModeloDoJson(f.readAll());
}

void ModelosLoja::Exportar(const ModeloEtiqueta& modelo, const QString& arquivo) {
  QSaveFile f(arquivo);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any existing file as it was.
  if (!f.open(QIODevice::WriteOnly) || f.write(ModeloParaJson(modelo)) < 0 || !f.commit())
    Recusar(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(arquivo, f.errorString()));
}

}  // namespace etiquetas
