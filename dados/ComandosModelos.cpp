/*
 * Builds the statements over etiquetas_modelos, each binding the design's name as a text value.
 * Saving also binds the version as a bare number and the JSON bytes, read as UTF-8, as text.
 */
#include "dados/ComandosModelos.h"

namespace etiquetas {

ComandoSql SqlListarModelos() { return {{QStringLiteral("select nome from etiquetas_modelos order by nome")}, {}}; }

ComandoSql SqlLerModelo(const QString& nome) {
  return {{QStringLiteral("select modelo from etiquetas_modelos where nome=?")}, {nome}};
}

ComandoSql SqlGravarModelo(const QString& nome, int versao, const QByteArray& json) {
  return {{QStringLiteral("replace into etiquetas_modelos (nome, versao, modelo) values (?, ?, ?)")},
          {nome, Numero(QString::number(versao)), QString::fromUtf8(json)}};
}

ComandoSql SqlApagarModelo(const QString& nome) {
  return {{QStringLiteral("delete from etiquetas_modelos where nome=?")}, {nome}};
}

}  // namespace etiquetas
