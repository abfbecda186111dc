#pragma once

#include <QPointF>

class QWidget;

namespace etiquetas {

// Moves `painel` with the mouse from a button press at `global` (screen
// coordinates) until the button is released, as though its caption were
// dragged. The panel stays inside its parent.
void ArrastarComMouse(QWidget* painel, const QPointF& global);

}  // namespace etiquetas
