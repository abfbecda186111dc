#include "janelas/comum/ArrastoPainel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace etiquetas {

namespace {

// Follows every mouse move of the application, whichever widget has the
// implicit grab (the panel, its title bar or a label on it), until release.
class Arrasto : public QObject {
 public:
  Arrasto(QWidget* painel, const QPointF& global)
      : QObject(painel), painel_(painel), inicio_(global), origem_(painel->pos()) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* evento) override {
    if (!painel_) {
      Encerrar();
      return false;
    }
    if (evento->type() == QEvent::MouseMove) {
      const auto* mouse = static_cast<QMouseEvent*>(evento);
      Mover(mouse->globalPosition());
      return true;
    }
    if (evento->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(evento);
      Mover(mouse->globalPosition());
      Encerrar();
      return true;
    }
    return false;
  }

 private:
  void Mover(const QPointF& global) {
    QPoint destino = origem_ + (global - inicio_).toPoint();
    if (const QWidget* pai = painel_->parentWidget()) {
      destino.setX(std::clamp(destino.x(), 0, std::max(0, pai->width() - painel_->width())));
      destino.setY(std::clamp(destino.y(), 0, std::max(0, pai->height() - painel_->height())));
    }
    painel_->move(destino);
  }

  void Encerrar() {
    QCoreApplication::instance()->removeEventFilter(this);
    deleteLater();
  }

  QPointer<QWidget> painel_;
  QPointF inicio_;
  QPoint origem_;
};

}  // namespace

void ArrastarComMouse(QWidget* painel, const QPointF& global) {
  // A press while a drag still runs restarts it from the new point.
  for (QObject* filho : painel->children()) {
    if (auto* anterior = dynamic_cast<Arrasto*>(filho)) {
      QCoreApplication::instance()->removeEventFilter(anterior);
      anterior->deleteLater();
    }
  }
  new Arrasto(painel, global);
}

}  // namespace etiquetas
