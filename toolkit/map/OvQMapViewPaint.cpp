// The view's painting, resize and show handling: everything is drawn into
// the back buffer, only the dirty rectangle is erased and redrawn, and that
// rectangle is then copied to the widget, so nothing flickers.
#include "OvQMapView.h"

#include "OvQMap.h"
#include "OvQMapTile.h"

#include <QApplication>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QResizeEvent>
#include <QShowEvent>

#include <limits>

namespace
{
/// Smallest size, in pixels each way, at which the view counts as shown.
const int SHOWN_MIN_SIZE = 50;

/// Line end points are whole world units, truncated toward zero and kept
/// within the int range (a view panned far off may look beyond it).
inline int truncated(double value)
{
  if (!(value > std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (!(value < std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

void drawWorldLine(QPainter *painter, double x1, double y1, double x2, double y2)
{
  painter->drawLine(QLine(truncated(x1), truncated(y1), truncated(x2), truncated(y2)));
}

/// A one-pixel line whatever the zoom.
QPen linePen(const QColor &color)
{
  QPen pen(color, 1, Qt::SolidLine);
  pen.setCosmetic(true);
  return pen;
}

/// The rectangle outlined with the pen centred on its edges, as wide as
/// the rectangle itself (x .. x + width - 1).
QRect outlineRect(int x, int y, int width, int height)
{
  return QRect(x, y, width, height).adjusted(0, 0, -1, -1);
}

/// The two axes through the origin, each from edge to edge of the rect:
/// positive halves first.
void drawAxes(QPainter *painter, const OvQ::DoubleRect &world, const QColor &positive,
              const QColor &negative)
{
  painter->setPen(linePen(positive));
  drawWorldLine(painter, 0, 0, 0, world.bottom);
  drawWorldLine(painter, 0, 0, world.right, 0);
  if (negative != positive)
    painter->setPen(linePen(negative));
  drawWorldLine(painter, 0, world.top, 0, 0);
  drawWorldLine(painter, world.left, 0, 0, 0);
}
} // namespace

void OvQMapView::paintEvent(QPaintEvent *event)
{
  if (myMap == nullptr || myBackBuffer.isNull())
    return;

  OvQ::DoubleRect screenDirty;
  OvQ::DoubleRect worldDirty;
  const QRect eventRect = event->rect();
  if (eventRect.left() <= eventRect.right() && eventRect.top() <= eventRect.bottom())
  {
    myIsWholeViewPainted = false;
    screenDirty.left = eventRect.left();
    screenDirty.top = eventRect.top();
    screenDirty.right = eventRect.right();
    screenDirty.bottom = eventRect.bottom();
    worldDirty = myScreenToWorldMatrix.mapRect(screenDirty);
  }
  else
  {
    // An empty rectangle asks for the whole view, once until the next
    // ordinary paint.
    if (myIsWholeViewPainted)
      return;
    myIsWholeViewPainted = true;
    screenDirty = myScreenRect;
    worldDirty = myWorldRect;
  }
  const QRect dirty = OvQ::toRect(screenDirty);

  QPainter painter(&myBackBuffer);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  painter.setBackground(palette().brush(backgroundRole()));
  painter.setClipRect(dirty);
  painter.fillRect(dirty, palette().color(backgroundRole()));

  // World coordinates from here on.
  painter.setWorldTransform(myWorldToScreenMatrix, false);
  const OvQ::DoubleRect &world = myWorldRect;
  if (myLineTypeVisible[2])
  {
    const double centerX = world.left + (world.right - world.left + 1) * 0.5;
    const double centerY = world.top + (world.bottom - world.top + 1) * 0.5;
    painter.setPen(linePen(myLineTypeColor[2]));
    drawWorldLine(&painter, centerX, world.top, centerX, world.bottom);
    drawWorldLine(&painter, world.left, centerY, world.right, centerY);
  }
  if (myLineTypeVisible[0])
    drawAxes(&painter, world, myLineTypeColor[0], myLineTypeColor[0]);
  if (myLineTypeVisible[1])
    drawAxes(&painter, world, myLineTypeColor[0], myLineTypeColor[1]);
  if (myLineTypeVisible[3] && myGridSize > 0)
  {
    const double grid = myGridSize;
    painter.setPen(linePen(myLineTypeColor[3]));
    for (double y = world.top - (truncated(world.top) % myGridSize); y <= world.bottom; y += grid)
      drawWorldLine(&painter, world.left, y, world.right, y);
    for (double x = world.left - (truncated(world.left) % myGridSize); x <= world.right; x += grid)
      drawWorldLine(&painter, x, world.bottom, x, world.top);
  }

  // Detail level from the zoom: 1 closest and finest, 4 farthest.
  const double currentZoom = zoom();
  int detailLevel;
  if (currentZoom < myMediumResStartZoom)
    detailLevel = 4;
  else if (currentZoom < myLowResStartZoom)
    detailLevel = 3;
  else if (currentZoom < myHighResStartZoom)
    detailLevel = 2;
  else
    detailLevel = 1;
  OvQMapTile::startStats();
  myMap->draw(this, worldDirty, &painter, detailLevel);
  OvQMapTile::endStats();

  if (myLineTypeVisible[4])
    drawAxes(&painter, world, myLineTypeColor[0], myLineTypeColor[0]);

  // Widget pixels from here on.
  painter.setWorldTransform(QTransform(), false);
  const int w = width();
  const int h = height();
  const bool isFocusFrame = myIsFocusFrameShown && hasFocus();
  if (isFrameShown())
  {
    const int penWidth = isFocusFrame ? 5 : 3;
    painter.setPen(QPen(myFrameColor, penWidth, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outlineRect(penWidth / 2, penWidth / 2, w + 1 - penWidth, h + 1 - penWidth));
  }
  if (isFocusFrame)
  {
    painter.setPen(QPen(QApplication::palette().color(QPalette::Active, QPalette::Highlight), 3,
                        Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outlineRect(1, 1, w - 2, h - 2));
  }
  painter.end();

  // Qt lets a widget be painted on only during its own paint pass; a paint
  // event sent by hand gets its pixels through an ordinary update.
  if (testAttribute(Qt::WA_WState_InPaintEvent))
  {
    QPainter widgetPainter(this);
    widgetPainter.drawPixmap(dirty.topLeft(), myBackBuffer, dirty);
  }
  else
  {
    update(dirty);
  }
}

void OvQMapView::resizeEvent(QResizeEvent *event)
{
  const OvQ::DoublePoint oldCenter = center();
  const double oldZoom = zoom();
  const int newWidth = event->size().width();
  const int newHeight = event->size().height();

  updateScreenRect(event->size());
  setZoom(oldCenter, oldZoom);

  updateGeometry();
  QWidget::resizeEvent(event);

  // A view first shown too small to fit a map announces itself once it has
  // grown.
  if (!myIsFirstShown && newWidth > SHOWN_MIN_SIZE && newHeight > SHOWN_MIN_SIZE && isVisible())
  {
    myIsFirstShown = true;
    emit shown();
  }
  emit resized(newWidth, newHeight);
}

void OvQMapView::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  if (!myIsFirstShown &&
      myScreenRect.right - myScreenRect.left + 1 > SHOWN_MIN_SIZE &&
      myScreenRect.bottom - myScreenRect.top + 1 > SHOWN_MIN_SIZE)
  {
    myIsFirstShown = true;
    emit shown();
  }
}
