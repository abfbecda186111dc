/*
 * Keeps its own copy of the print preview and shows one page at a time as a scaled pixmap in a
 * scroll area, with a list of findings beside it. Every change of page or zoom goes through IrPara
 * or Ampliar, which check the value and call Mostrar to redraw the caption, the buttons and the
 * picture from pagina_ and zoom_. Picking a finding jumps to its label, and Ctrl with the mouse
 * wheel over the picture steps the zoom.
 */
#include "janelas/visualizacao/JanelaVisualizacao.h"

#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

#include "nucleo/ActionGuard.h"
#include "ui_JanelaVisualizacao.h"

namespace {

// Screen pixels per printer dot.
constexpr double kZooms[] = {0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8};
// 100 %: descriptions and digits read as the clerk will see them printed.
constexpr int kZoomInicial = 2;
// The liner around the label, in screen pixels.
constexpr int kMargem = 12;

// The page image is scaled by zoom with rounding, so 800 x 400 dots at 0.75 gives 600 x 300. The
// 12-pixel liner on each side then makes the pixmap 624 x 324.
QPixmap Desenhar(const etiquetas::PaginaPrevia& pagina, const etiquetas::EstoqueEtiqueta& estoque, double zoom) {
  const QSize tamanho(int(pagina.figura.width() * zoom + 0.5), int(pagina.figura.height() * zoom + 0.5));
  QPixmap quadro(tamanho + QSize(2 * kMargem, 2 * kMargem));
  quadro.fill(QColor(0xd8, 0xd8, 0xd8));
  QPainter p(&quadro);
  p.translate(kMargem, kMargem);
  p.drawImage(QRect(QPoint(0, 0), tamanho), pagina.figura);  // dots stay sharp: no smoothing
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
  // Dashed dividers go between the stock's columns: with 3 columns and a width of 600 they fall at
  // x 200 and 400, and one column draws none.
  for (int c = 1; c < estoque.colunas; ++c) {
    const int x = tamanho.width() * c / estoque.colunas;
    p.drawLine(x, 0, x, tamanho.height());
  }
  p.setPen(QPen(Qt::black, 1));
  // The outline is drawn from -1 so it sits just outside the image and covers none of its dots.
  p.drawRect(QRect(QPoint(-1, -1), tamanho + QSize(1, 1)));
  p.setPen(QPen(Qt::red, 2));
  // Barcode areas are in printer dots, so each one is scaled by the same zoom and framed 3 pixels
  // outside; entries whose achado flag is false get no frame.
  for (const auto& barras : pagina.barras) {
    if (!barras.achado) continue;
    const QRectF area(barras.area.x() * zoom, barras.area.y() * zoom, barras.area.width() * zoom,
                      barras.area.height() * zoom);
    p.drawRect(area.adjusted(-3, -3, 3, 3));
  }
  return quadro;
}

}  // namespace

TfrmVisualizacao::TfrmVisualizacao(etiquetas::PreviaTrabalho previa, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmVisualizacao>()), previa_(std::move(previa)), zoom_(kZoomInicial) {
  ui->setupUi(this);
  const QLocale local;
  for (const auto& achado : previa_.achados) ui->lstAchados->addItem(achado.Texto());
  if (previa_.achados.empty())
    ui->lblConferencia->setText(
        QStringLiteral("CONFERÊNCIA DAS ETIQUETAS: nenhum problema, todos os códigos de barras foram lidos"));
  else
    ui->lblConferencia->setText(QStringLiteral("CONFERÊNCIA DAS ETIQUETAS: %1 problema(s)")
                                    .arg(local.toString(qlonglong(previa_.achados.size()))));
  QString aviso = QStringLiteral("Etiqueta de %1 x %2 mm a %3 dpi. Nada é enviado à impressora.")
                      .arg(local.toString(previa_.estoque.largura), local.toString(previa_.estoque.altura))
                      .arg(previa_.dpi);
  // When there are fewer pages than labels printed, only part of the job is in the preview, and
  // the note says so.
  if (qint64(previa_.paginas.size()) < previa_.etiquetasImpressas)
    aviso += QStringLiteral(" Mostrando as primeiras %1 de %2 etiquetas; a conferência cobre todas.")
                 .arg(local.toString(qlonglong(previa_.paginas.size())), local.toString(previa_.etiquetasImpressas));
  ui->lblAviso->setText(aviso);

  connect(ui->btnAnterior, &QPushButton::clicked, this, [this] { IrPara(pagina_ - 1); });
  connect(ui->btnProxima, &QPushButton::clicked, this, [this] { IrPara(pagina_ + 1); });
  connect(ui->btnMais, &QPushButton::clicked, this, [this] { Ampliar(1); });
  connect(ui->btnMenos, &QPushButton::clicked, this, [this] { Ampliar(-1); });
  connect(ui->btnFechar, &QPushButton::clicked, this, &QDialog::accept);
  // A finding takes the preview to its label, when that label is shown.
  connect(ui->lstAchados, &QListWidget::currentRowChanged, this, [this](int linha) {
    // Finding labels count from 1 while pages count from 0; a finding on a label past the shown
    // pages is ignored by IrPara.
    if (linha >= 0 && std::size_t(linha) < previa_.achados.size()) IrPara(int(previa_.achados[linha].etiqueta - 1));
  });
  ui->scrollEtiqueta->viewport()->installEventFilter(this);
  // The findings take room only when there are any.
  ui->lstAchados->setVisible(!previa_.achados.empty());
  Mostrar();
  // The first label first, at the left of a row wider than the window.
  ui->scrollEtiqueta->horizontalScrollBar()->setValue(0);
  ui->scrollEtiqueta->verticalScrollBar()->setValue(0);
}

TfrmVisualizacao::~TfrmVisualizacao() = default;

double TfrmVisualizacao::Zoom() const { return kZooms[zoom_]; }

void TfrmVisualizacao::IrPara(int pagina) {
  if (pagina < 0 || std::size_t(pagina) >= previa_.paginas.size()) return;
  pagina_ = pagina;
  Mostrar();
}

void TfrmVisualizacao::Ampliar(int passos) {
  // The zoom is clamped to the table's 9 steps: from 100 % (index 2), three steps down stop at 50
  // %.
  zoom_ = std::clamp(zoom_ + passos, 0, int(std::size(kZooms)) - 1);
  Mostrar();
}

bool TfrmVisualizacao::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == ui->scrollEtiqueta->viewport() && evento->type() == QEvent::Wheel) {
    auto* roda = static_cast<QWheelEvent*>(evento);
    if (roda->modifiers() & Qt::ControlModifier) {
      // Ctrl plus the wheel is consumed even with no vertical movement, so the view never scrolls
      // while zooming; wheel up enlarges by one step.
      if (roda->angleDelta().y() != 0) Ampliar(roda->angleDelta().y() > 0 ? 1 : -1);
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

void TfrmVisualizacao::Mostrar() {
  const QLocale local;
  const int total = int(previa_.paginas.size());
  ui->btnAnterior->setEnabled(pagina_ > 0);
  ui->btnProxima->setEnabled(pagina_ + 1 < total);
  ui->lblZoom->setText(QStringLiteral("%1%").arg(int(Zoom() * 100)));
  if (total == 0) {
    ui->lblPagina->setText(QStringLiteral("NENHUMA ETIQUETA"));
    ui->lblFigura->clear();
    return;
  }
  ui->lblPagina->setText(QStringLiteral("ETIQUETA %1 DE %2").arg(local.toString(pagina_ + 1), local.toString(total)));
  ui->lblFigura->setPixmap(Desenhar(previa_.paginas[std::size_t(pagina_)], previa_.estoque, Zoom()));
  ui->lblFigura->adjustSize();
}
