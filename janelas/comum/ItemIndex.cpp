/*
 * Finds the entry a combo box shows, counting typed text as an entry only on an exact,
 * case-sensitive match.
 */
#include "janelas/comum/ItemIndex.h"

#include <QComboBox>

namespace etiquetas {

int ItemIndex(const QComboBox& caixa) {
  const int atual = caixa.currentIndex();
  if (!caixa.isEditable() || (atual >= 0 && caixa.itemText(atual) == caixa.currentText())) return atual;
  return caixa.findText(caixa.currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

}  // namespace etiquetas
