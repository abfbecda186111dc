#pragma once
// The shop's own label designs, kept in the database for every station, and
// their JSON files. A design is checked whole before it is written, and each
// is written in one statement: a refused one leaves the table as it was.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "nucleo/ModeloEtiqueta.h"

namespace etiquetas {

class ModelosLoja {
 public:
  explicit ModelosLoja(QString conexao = QString::fromLatin1(QSqlDatabase::defaultConnection));

  // The designs' names, in order.
  QStringList Nomes() const;
  // Throws std::runtime_error with a Portuguese message when there is no such
  // design or what is kept is no longer a valid one.
  ModeloEtiqueta Ler(const QString& nome) const;
  // Replaces the design of the same name. Refuses (std::runtime_error) a
  // design without a name, with a built-in's name, or that ErroDoModelo refuses.
  void Gravar(const ModeloEtiqueta& modelo) const;
  void Apagar(const QString& nome) const;

  // The file of a design: read and checked whole, or written whole (never half).
  static ModeloEtiqueta Importar(const QString& arquivo);
  static void Exportar(const ModeloEtiqueta& modelo, const QString& arquivo);

 private:
  QString conexao_;
};

}  // namespace etiquetas
