#pragma once
// The designer's canvas: one label of the design at its true size (at zoom
// 1) on a millimetre grid, its elements drawn as boxes with their content,
// the selected one framed with a handle to size it, those the check finds
// fault with in red. The mouse selects, drags and sizes; the arrow keys move
// and (with Ctrl) size, Shift for finer steps; Delete removes; Ctrl+wheel
// zooms.

#include <QWidget>

#include <vector>

#include "nucleo/EdicaoModelo.h"

class TelaModelo : public QWidget {
  Q_OBJECT

 public:
  explicit TelaModelo(QWidget* parent = nullptr);

  // The design shown and changed; not owned.
  void Editar(etiquetas::EdicaoModelo* edicao);
  // The elements, by index, the check finds fault with.
  void MarcarAchados(std::vector<int> elementos);
  // 1 is the label's true size on the screen.
  void Ampliar(double zoom);
  double Zoom() const { return zoom_; }
  // Screen pixels per millimetre at the zoom.
  double PixelsPorMm() const;
  // Where a point of the label, in millimetres, is on the canvas.
  QPointF NaTela(double x, double y) const;
  // The size it takes for the label at the zoom, with the liner around.
  void AjustarTamanho();

 signals:
  // The mouse or a key changed the design (once per drag, at its end).
  void Alterado();
  // The mouse chose another element, or none.
  void Selecionado();
  // Ctrl+wheel: a zoom step up (positive) or down.
  void ZoomPedido(int passos);

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void wheelEvent(QWheelEvent* evento) override;

 private:
  enum class Arrasto { Nenhum, Mover, Redimensionar };

  QPointF EmMm(const QPointF& tela) const;
  QRectF CaixaNaTela(const etiquetas::ElementoEtiqueta& e) const;
  QRectF AlcaDe(const etiquetas::ElementoEtiqueta& e) const;
  void DesenharGrade(QPainter& p) const;
  void DesenharElemento(QPainter& p, const etiquetas::ElementoEtiqueta& e) const;

  etiquetas::EdicaoModelo* edicao_ = nullptr;
  std::vector<int> achados_;
  double zoom_ = 1;
  Arrasto arrasto_ = Arrasto::Nenhum;
  QPointF inicioArrasto_;                     // millimetres
  etiquetas::ElementoEtiqueta antesArrasto_;  // the element as the drag found it
};
