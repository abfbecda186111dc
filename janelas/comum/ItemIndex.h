#pragma once

class QComboBox;

namespace etiquetas {

// The position of the entry the box shows, as a drop-down list with an
// editable text reports it: -1 when the text was typed rather than chosen
// (a typed text equal to an entry counts as that entry).
int ItemIndex(const QComboBox& caixa);

}  // namespace etiquetas
