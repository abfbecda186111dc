/*
 * Draws one label design on a canvas scaled from millimetres to screen pixels, and turns mouse,
 * key and wheel input into edits on the EdicaoModelo it is given. Every position goes through
 * PixelsPorMm, NaTela and EmMm, so the grid, the element boxes, the selection handle and the hit
 * tests share one scale and one margin. A drag stores the selected element and the pointer, in
 * millimetres, when the button goes down. Each move rebuilds the element from that stored copy,
 * and the release ends the gesture opened with ComecarGesto. Until Editar supplies a design,
 * painting shows only the grey background and input goes on to QWidget.
 */
#include "janelas/desenhista/TelaModelo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using etiquetas::CampoEtiqueta;
using etiquetas::ElementoEtiqueta;
using etiquetas::TipoElemento;

// The liner around the label, in screen pixels.
constexpr int kMargem = 16;
// The handle at a selected element's bottom-right corner, in screen pixels.
constexpr double kAlca = 7;
// A drag moves in tenths of a millimetre.
double EmDecimos(double mm) { return std::round(mm * 10) / 10; }

// What a text element shows on the canvas: its own text, or its field by name.
QString TextoNaTela(const ElementoEtiqueta& e) {
  // Fixed text shows as it is. A date field shows its prefix text followed by a date mask. Any
  // other field shows its prefix text followed by the field's name in brackets.
  if (e.campo == CampoEtiqueta::TextoFixo) return e.texto;
  if (e.campo == CampoEtiqueta::Data) return e.texto + QStringLiteral("dd/mm/aaaa");
  return e.texto + u'[' + etiquetas::NomeDoCampo(e.campo) + u']';
}

}  // namespace

// StrongFocus lets both clicks and Tab give the canvas keyboard focus, which keyPressEvent needs
// for the arrows and Delete.
TelaModelo::TelaModelo(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

// Only the pointer is kept, so the design must outlive the canvas or be replaced first. The widget
// is resized to the new design's stock at once.
void TelaModelo::Editar(etiquetas::EdicaoModelo* edicao) {
  edicao_ = edicao;
  AjustarTamanho();
}

// Stale indices are harmless, because paintEvent checks each one against the element count.
void TelaModelo::MarcarAchados(std::vector<int> elementos) {
  achados_ = std::move(elementos);
  update();
}

// Changing the zoom changes every mapping, so the widget is resized and repainted.
void TelaModelo::Ampliar(double zoom) {
  zoom_ = zoom;
  AjustarTamanho();
}

// At 96 dpi and zoom 1 this gives 96 / 25.4 ≈ 3.78 px per mm, and zoom 2 gives ≈ 7.56. A physical
// dpi below 50 or above 600 falls back to the logical one.
double TelaModelo::PixelsPorMm() const {
  // The screen's own size when it tells one that can be true; else the size fonts are drawn at.
  const int dpi = physicalDpiX() >= 50 && physicalDpiX() <= 600 ? physicalDpiX() : logicalDpiX();
  return dpi / 25.4 * zoom_;
}

// Millimetre (0,0) sits at pixel (16,16), inside the liner margin. At 3.78 px/mm, 10 mm maps to 16
// + 37.8 = 53.8.
QPointF TelaModelo::NaTela(double x, double y) const {
  return QPointF(kMargem + x * PixelsPorMm(), kMargem + y * PixelsPorMm());
}

// This is the inverse of NaTela. Points on the liner give negative values or values past the
// stock's size.
QPointF TelaModelo::EmMm(const QPointF& tela) const {
  return QPointF((tela.x() - kMargem) / PixelsPorMm(), (tela.y() - kMargem) / PixelsPorMm());
}

// A 100 × 50 mm stock at 3.78 px/mm needs ceil(378) + 32 = 410 by ceil(189) + 32 = 221 pixels.
// Rounding up keeps the label's right and bottom edges inside the widget.
void TelaModelo::AjustarTamanho() {
  if (!edicao_) return;
  const auto& estoque = edicao_->Modelo().estoque;
  const QSize tamanho(int(std::ceil(estoque.largura * PixelsPorMm())) + 2 * kMargem,
                      int(std::ceil(estoque.altura * PixelsPorMm())) + 2 * kMargem);
  setFixedSize(tamanho);
  update();
}

// The box is the element's on-screen footprint, already turned. DesenharElemento draws the
// unturned content inside it. Each side is at least one pixel.
QRectF TelaModelo::CaixaNaTela(const ElementoEtiqueta& e) const {
  // Whatever its size, a line is at least a pixel thick.
  const double ppm = PixelsPorMm();
  return QRectF(NaTela(e.x, e.y), QSizeF(std::max(1.0, e.largura * ppm), std::max(1.0, e.altura * ppm)));
}

// The handle is a 7-pixel square centred on the box's bottom-right corner, so it stays the same
// size at any zoom.
QRectF TelaModelo::AlcaDe(const ElementoEtiqueta& e) const {
  const QPointF canto = CaixaNaTela(e).bottomRight();
  return QRectF(canto - QPointF(kAlca / 2, kAlca / 2), QSizeF(kAlca, kAlca));
}

// Runs only from paintEvent, after it has checked that a design is set.
void TelaModelo::DesenharGrade(QPainter& p) const {
  const auto& estoque = edicao_->Modelo().estoque;
  const double ppm = PixelsPorMm();
  const QRectF etiqueta(NaTela(0, 0), QSizeF(estoque.largura * ppm, estoque.altura * ppm));
  p.fillRect(etiqueta, Qt::white);
  // Every millimetre when there is room for it, darker every 5 and 10.
  for (int mm = 1; mm < std::max(estoque.largura, estoque.altura); ++mm) {
    // Below 4 px/mm only every fifth line is drawn. At 96 dpi and zoom 1 (3.78 px/mm), the 1 mm
    // lines are skipped.
    if (mm % 5 && ppm < 4) continue;
    // A pen width of 0 is cosmetic: one pixel at any scale.
    p.setPen(QPen(mm % 10 == 0  ? QColor(0xb0, 0xc4, 0xde)
                  : mm % 5 == 0 ? QColor(0xd0, 0xdc, 0xec)
                                : QColor(0xee, 0xf2, 0xf8),
                  0));
    if (mm < estoque.largura) p.drawLine(NaTela(mm, 0), NaTela(mm, estoque.altura));
    if (mm < estoque.altura) p.drawLine(NaTela(0, mm), NaTela(estoque.largura, mm));
  }
  // The border goes on last, over the grid lines that touch it.
  p.setPen(QPen(Qt::black, 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(etiqueta);
}

void TelaModelo::DesenharElemento(QPainter& p, const ElementoEtiqueta& e) const {
  const double ppm = PixelsPorMm();
  const QRectF caixa = CaixaNaTela(e);
  // save and restore wrap the translation, rotation, font, pen and brush, so each element starts
  // from the same painter state.
  p.save();
  // Drawn upright in a box of its unturned size, then turned into place.
  p.translate(caixa.center());
  // rotacao counts quarter turns clockwise.
  p.rotate(90.0 * e.rotacao);
  // After an odd number of quarter turns, the unturned drawing swaps width and height. A 40 × 10
  // px box with rotacao 1 is drawn 10 × 40 and then turned to cover 40 × 10.
  const bool deitado = e.rotacao % 2 == 1;
  const QSizeF tamanho = deitado ? caixa.size().transposed() : caixa.size();
  const QRectF local(QPointF(-tamanho.width() / 2, -tamanho.height() / 2), tamanho);
  switch (e.tipo) {
    case TipoElemento::Texto: {
      // Each line's letters fill a cell as high as the letters asked for, as the printers' fonts do.
      const double altura = e.alturaFonte * ppm;
      QFont fonte = font();
      // The pixel size is rounded to the nearest pixel and is never below 1.
      fonte.setPixelSize(std::max(1, int(altura + 0.5)));
      p.setFont(fonte);
      p.setPen(Qt::black);
      const QString texto = TextoNaTela(e);
      // Lines spread over the box as the printer spreads them.
      const double passo = e.linhas > 1 ? (local.height() - altura) / (e.linhas - 1) : 0;
      for (int linha = 0; linha < e.linhas; ++linha)
        p.drawText(QRectF(local.left(), local.top() + linha * passo, local.width(), altura),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, linha == 0 ? texto : QStringLiteral("…"));
      // A dotted frame shows the text box's bounds, since the text may not fill them.
      p.setPen(QPen(QColor(0x60, 0x90, 0xc0), 0, Qt::DotLine));
      p.drawRect(local);
      break;
    }
    case TipoElemento::Barras: {
      // Antialiasing is off so the bars and modules keep hard pixel edges.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      if (e.simbologia == etiquetas::SimbologiaBarras::QrCode) {
        // A checkerboard stands for the symbol's modules.
        const double modulo = std::max(2.0, local.width() / 21);
        for (int i = 0; i * modulo < local.width(); ++i)
          for (int j = 0; j * modulo < local.height(); ++j)
            if ((i * 7 + j * 3 + i * j) % 3 == 0)
              p.drawRect(QRectF(local.left() + i * modulo, local.top() + j * modulo, modulo, modulo));
      } else {
        // Bars of varying width stand for the symbol; its digits below when printed.
        const double alturaBarras = e.digitos ? local.height() * 0.8 : local.height();
        // Each bar is a 95th of the width and at least 1 px.
        const double barra = std::max(1.0, local.width() / 95);
        for (int i = 0; i * barra < local.width(); ++i)
          if ((i * 5 + i / 3) % 3 != 0) p.drawRect(QRectF(local.left() + i * barra, local.top(), barra, alturaBarras));
        if (e.digitos) {
          QFont fonte = font();
          fonte.setPixelSize(std::max(1, int(local.height() * 0.18)));
          p.setFont(fonte);
          p.setPen(Qt::black);
          p.drawText(QRectF(local.left(), local.top() + alturaBarras, local.width(), local.height() - alturaBarras),
                     Qt::AlignCenter, etiquetas::NomeDaSimbologia(e.simbologia));
        }
      }
      break;
    }
    // A line fills its whole box. CaixaNaTela keeps it at least one pixel thick.
    case TipoElemento::Linha: p.fillRect(local, Qt::black); break;
    case TipoElemento::Caixa:
      // A stroke straddles its path, so the rectangle is inset by half the thickness to keep the
      // outer edge on the box. For example, 0.5 mm at 4 px/mm gives a 2 px pen inset by 1 px.
      p.setPen(QPen(Qt::black, std::max(1.0, e.espessura * ppm), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.setBrush(Qt::NoBrush);
      p.drawRect(
          local.adjusted(e.espessura * ppm / 2, e.espessura * ppm / 2, -e.espessura * ppm / 2, -e.espessura * ppm / 2));
      break;
    case TipoElemento::Imagem: {
      QImage figura;
      // The image is decoded from its bytes on every paint. Empty or undecodable data shows a grey
      // crossed box instead.
      if (!e.imagem.isEmpty() && figura.loadFromData(e.imagem)) {
        p.drawImage(local, figura);
      } else {
        p.setPen(QPen(Qt::gray, 0));
        p.drawRect(local);
        p.drawLine(local.topLeft(), local.bottomRight());
        p.drawLine(local.bottomLeft(), local.topRight());
      }
      break;
    }
  }
  p.restore();
}

// The drawing order sets what covers what: background, grid, elements, red frames for the check's
// finds, then the selection on top.
void TelaModelo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xd8, 0xd8, 0xd8));
  if (!edicao_) return;
  DesenharGrade(p);
  // Antialiasing is turned on only after the grid, so grid lines stay one crisp pixel.
  p.setRenderHint(QPainter::Antialiasing);
  // Past the label's edge the elements still show, on the liner.
  const auto& elementos = edicao_->Modelo().elementos;
  for (const auto& e : elementos) DesenharElemento(p, e);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::red, 2));
  for (const int i : achados_)
    if (i >= 0 && std::size_t(i) < elementos.size())
      p.drawRect(CaixaNaTela(elementos[std::size_t(i)]).adjusted(-2, -2, 2, 2));
  // The selection frame sits one pixel outside the box, and the filled handle marks where to drag
  // for sizing.
  if (const ElementoEtiqueta* e = edicao_->ElementoSelecionado()) {
    p.setPen(QPen(QColor(0x00, 0x66, 0xcc), 1, Qt::DashLine));
    p.drawRect(CaixaNaTela(*e).adjusted(-1, -1, 1, 1));
    p.fillRect(AlcaDe(*e), QColor(0x00, 0x66, 0xcc));
  }
}

// Any button other than the left one, or no design, goes to QWidget unchanged.
void TelaModelo::mousePressEvent(QMouseEvent* evento) {
  if (!edicao_ || evento->button() != Qt::LeftButton) return QWidget::mousePressEvent(evento);
  setFocus(Qt::MouseFocusReason);
  const QPointF ponto = evento->position();
  const ElementoEtiqueta* selecionado = edicao_->ElementoSelecionado();
  // The handle is tested before hit-testing, so a click on it sizes the selected element even when
  // another element lies under the cursor.
  if (selecionado && AlcaDe(*selecionado).contains(ponto)) {
    arrasto_ = Arrasto::Redimensionar;
  } else {
    const QPointF mm = EmMm(ponto);
    const int antes = edicao_->Selecionado();
    edicao_->Selecionar(edicao_->ElementoEm(mm.x(), mm.y()));
    // Selecionado is emitted only when the selected index actually changes. Clicking the already
    // selected element emits nothing.
    if (edicao_->Selecionado() != antes) emit Selecionado();
    arrasto_ = edicao_->ElementoSelecionado() ? Arrasto::Mover : Arrasto::Nenhum;
  }
  // Both drag modes keep the start point and a copy of the element, which mouseMoveEvent rebuilds
  // from.
  if (arrasto_ != Arrasto::Nenhum) {
    inicioArrasto_ = EmMm(ponto);
    antesArrasto_ = *edicao_->ElementoSelecionado();
    // Opens the gesture that mouseReleaseEvent closes with TerminarGesto.
    edicao_->ComecarGesto();
  }
  update();
}

void TelaModelo::mouseMoveEvent(QMouseEvent* evento) {
  if (!edicao_ || arrasto_ == Arrasto::Nenhum) return QWidget::mouseMoveEvent(evento);
  // The offset is measured from the press point, not from the last move, so rounding to tenths
  // never builds up. A move of 3.27 mm becomes 3.3.
  const QPointF d = EmMm(evento->position()) - inicioArrasto_;
  const double dx = EmDecimos(d.x()), dy = EmDecimos(d.y());
  const ElementoEtiqueta& a = antesArrasto_;
  // Posicionar always gets the whole geometry. Moving keeps the size, and sizing keeps the
  // top-left corner.
  if (arrasto_ == Arrasto::Mover)
    edicao_->Posicionar(a.x + dx, a.y + dy, a.largura, a.altura);
  else
    edicao_->Posicionar(a.x, a.y, a.largura + dx, a.altura + dy);
  update();
}

void TelaModelo::mouseReleaseEvent(QMouseEvent* evento) {
  if (!edicao_ || arrasto_ == Arrasto::Nenhum) return QWidget::mouseReleaseEvent(evento);
  arrasto_ = Arrasto::Nenhum;
  edicao_->TerminarGesto();
  // Alterado fires only when the element ends up different from its copy, so a click without
  // movement reports no change.
  if (*edicao_->ElementoSelecionado() != antesArrasto_) emit Alterado();
}

void TelaModelo::keyPressEvent(QKeyEvent* evento) {
  // Keys are ignored during a drag, so they cannot fight the stored copy. With no selection they
  // go to QWidget.
  if (!edicao_ || !edicao_->ElementoSelecionado() || arrasto_ != Arrasto::Nenhum) return QWidget::keyPressEvent(evento);
  // Shift selects the fine step.
  const double passo =
      evento->modifiers() & Qt::ShiftModifier ? etiquetas::EdicaoModelo::kPassoFino : etiquetas::EdicaoModelo::kPasso;
  double dx = 0, dy = 0;
  switch (evento->key()) {
    case Qt::Key_Left: dx = -passo; break;
    case Qt::Key_Right: dx = passo; break;
    case Qt::Key_Up: dy = -passo; break;
    case Qt::Key_Down: dy = passo; break;
    // Delete removes the element and returns before the move code runs.
    case Qt::Key_Delete:
      edicao_->RemoverSelecionado();
      emit Alterado();
      update();
      return;
    default: return QWidget::keyPressEvent(evento);
  }
  // With Ctrl the arrows size the element instead of moving it.
  if (evento->modifiers() & Qt::ControlModifier)
    edicao_->Redimensionar(dx, dy);
  else
    edicao_->Mover(dx, dy);
  emit Alterado();
  update();
}

void TelaModelo::wheelEvent(QWheelEvent* evento) {
  // Only Ctrl with a vertical delta counts. Anything else, including plain scrolling, goes to
  // QWidget.
  if (!(evento->modifiers() & Qt::ControlModifier) || evento->angleDelta().y() == 0) return QWidget::wheelEvent(evento);
  // One step is requested whatever the delta's size. The canvas changes no zoom itself; its owner
  // answers with Ampliar.
  emit ZoomPedido(evento->angleDelta().y() > 0 ? 1 : -1);
  evento->accept();
}
