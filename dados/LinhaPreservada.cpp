#include "dados/LinhaPreservada.h"

#include "dados/Query.h"

namespace etiquetas {

LinhaPreservada::LinhaPreservada(Query& query, const QString& campoChave)
    : query_(query), campo_(campoChave), linha_(query.CurrentRow()) {
  if (linha_ >= 0 && query.HasField(campoChave)) chave_ = query.FieldByName(campoChave);
  query_.DisableControls();
}

LinhaPreservada::~LinhaPreservada() {
  try {
    if (linha_ >= 0 && query_.Active() &&
        (chave_.isNull() || !query_.HasField(campo_) || !query_.Locate(campo_, chave_)))
      query_.SetCurrentRow(linha_);
    query_.EnableControls();
  } catch (...) {
    // Only the selection is at stake; the walk's own outcome is what counts.
  }
}

}  // namespace etiquetas
