// The view's painting, resize and show handling: everything is drawn into
// the back buffer, only the dirty rectangle is erased and redrawn, and that
// rectangle is then copied to the widget, so nothing flickers.
#include "OvQMapView.h"

#include "OvQMap.h"
#include "OvQMapDataLine.h"
#include "OvQMapTile.h"

#include <QApplication>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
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

/// Room around a picture, in pixels, for what items draw beyond their
/// rectangles (wide pens, the point copies at close range).
const int PICTURE_MARGIN = 16;
/// A picture drawn at a translation this close to the view's is reused: the
/// pixels may move by as much, which no eye sees.
const double PICTURE_FRACTION_TOLERANCE = 1.0 / 16;

int floorDiv(int value, int divisor)
{
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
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
  paintBuildPreview(&painter, dirty);
  OvQMapTile::startStats();
  myPicturePainter = &painter;
  myPictureDirtyRect = dirty;
  myMap->draw(this, worldDirty, &painter, detailLevel);
  myPicturePainter = nullptr;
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

// ---- pictures of the static layers ------------------------------------------------

bool OvQMapView::isPaintingPictures(QPainter *painter) const
{
  return myIsPicturesEnabled && painter != nullptr && painter == myPicturePainter;
}

void OvQMapView::setPicturesEnabled(bool isEnabled)
{
  myIsPicturesEnabled = isEnabled;
  if (!isEnabled)
    myPictures.clear();
}

bool OvQMapView::isPicturesEnabled() const
{
  return myIsPicturesEnabled;
}

bool OvQMapView::drawLayerPicture(int layer, QPainter *painter, int detailLevel)
{
  if (!isPaintingPictures(painter) || myMap == nullptr)
    return false;
  const QTransform transform = painter->worldTransform();
  if (transform.type() > QTransform::TxRotate)
    return false;
  if (!(std::abs(transform.dx()) < 1e9) || !(std::abs(transform.dy()) < 1e9))
    return false;

  LayerPictures &pictures = myPictures[layer];
  const QRgb tileColor = OvQMapTile::tileColor().rgba();
  const QRgb lineColor = OvQMapDataLine::classColor().rgba();
  const quint64 generation = myMap->layerGeneration(layer);
  // The whole pixels the pictures move by, and what is left over.
  double originX = std::round(transform.dx() - pictures.fractionX);
  double originY = std::round(transform.dy() - pictures.fractionY);
  if (!pictures.isMade || pictures.m11 != transform.m11() || pictures.m12 != transform.m12() ||
      pictures.m21 != transform.m21() || pictures.m22 != transform.m22() ||
      std::abs(transform.dx() - originX - pictures.fractionX) > PICTURE_FRACTION_TOLERANCE ||
      std::abs(transform.dy() - originY - pictures.fractionY) > PICTURE_FRACTION_TOLERANCE ||
      pictures.detailLevel != detailLevel || pictures.tileColor != tileColor ||
      pictures.lineColor != lineColor || pictures.generation != generation)
  {
    originX = std::floor(transform.dx());
    originY = std::floor(transform.dy());
    const double fractionX = transform.dx() - originX;
    const double fractionY = transform.dy() - originY;
    pictures = LayerPictures();
    pictures.m11 = transform.m11();
    pictures.m12 = transform.m12();
    pictures.m21 = transform.m21();
    pictures.m22 = transform.m22();
    pictures.fractionX = fractionX;
    pictures.fractionY = fractionY;
    pictures.detailLevel = detailLevel;
    pictures.tileColor = tileColor;
    pictures.lineColor = lineColor;
    pictures.generation = generation;
    pictures.isMade = true;
  }

  const int x0 = static_cast<int>(originX);
  const int y0 = static_cast<int>(originY);
  const QRect dirty = myPictureDirtyRect.translated(-x0, -y0);
  const int column1 = floorDiv(dirty.left(), PICTURE_SIZE);
  const int column2 = floorDiv(dirty.right(), PICTURE_SIZE);
  const int row1 = floorDiv(dirty.top(), PICTURE_SIZE);
  const int row2 = floorDiv(dirty.bottom(), PICTURE_SIZE);

  painter->save();
  painter->setWorldTransform(QTransform(), false);
  for (int column = column1; column <= column2; ++column)
  {
    for (int row = row1; row <= row2; ++row)
    {
      const auto key = std::make_pair(column, row);
      auto found = pictures.pictures.find(key);
      if (found == pictures.pictures.end())
        found = pictures.pictures.emplace(key, drawPicture(pictures, layer, column, row)).first;
      if (!found->second.isNull())
        painter->drawImage(QPoint(x0 + column * PICTURE_SIZE, y0 + row * PICTURE_SIZE),
                           found->second);
    }
  }
  painter->restore();
  prunePictures(&pictures, x0, y0);
  return true;
}

QImage OvQMapView::drawPicture(const LayerPictures &pictures, int layer, int column, int row)
{
  QImage image(PICTURE_SIZE, PICTURE_SIZE, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return image;
  image.fill(Qt::transparent);
  // Picture pixel = screen pixel less the whole part of the translation and
  // the picture's place in the grid.
  const QTransform transform(pictures.m11, pictures.m12, pictures.m21, pictures.m22,
                             pictures.fractionX - column * PICTURE_SIZE,
                             pictures.fractionY - row * PICTURE_SIZE);
  bool isInvertible = false;
  const QTransform inverse = transform.inverted(&isInvertible);
  if (!isInvertible)
    return QImage();
  const QRectF area = inverse.mapRect(QRectF(-PICTURE_MARGIN, -PICTURE_MARGIN,
                                             PICTURE_SIZE + 2 * PICTURE_MARGIN,
                                             PICTURE_SIZE + 2 * PICTURE_MARGIN));
  const OvQ::DoubleRect worldArea{area.left(), area.top(), area.right(), area.bottom()};
  {
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setBackground(palette().brush(backgroundRole()));
    painter.setWorldTransform(transform, false);
    myMap->drawLayer(this, layer, worldArea, &painter, pictures.detailLevel);
  }
  // An empty picture costs nothing to keep or to copy.
  for (int y = 0; y < PICTURE_SIZE; ++y)
  {
    const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < PICTURE_SIZE; ++x)
      if (qAlpha(line[x]) != 0)
        return image;
  }
  return QImage();
}

void OvQMapView::prunePictures(LayerPictures *pictures, int originX, int originY)
{
  // Keep what a pan of a picture's side each way would show again.
  const int columns = width() / PICTURE_SIZE + 4;
  const int rows = height() / PICTURE_SIZE + 4;
  if (static_cast<int>(pictures->pictures.size()) <= 2 * columns * rows)
    return;
  const int column1 = floorDiv(-originX, PICTURE_SIZE) - 1;
  const int column2 = floorDiv(width() - originX, PICTURE_SIZE) + 1;
  const int row1 = floorDiv(-originY, PICTURE_SIZE) - 1;
  const int row2 = floorDiv(height() - originY, PICTURE_SIZE) + 1;
  for (auto it = pictures->pictures.begin(); it != pictures->pictures.end();)
  {
    const int column = it->first.first;
    const int row = it->first.second;
    if (column < column1 || column > column2 || row < row1 || row > row2)
      it = pictures->pictures.erase(it);
    else
      ++it;
  }
}

void OvQMapView::invalidatePictures(int layer, const OvQ::DoubleRect &worldRect)
{
  for (auto &entry : myPictures)
  {
    if (layer != OvQ::NULL_LAYER_ID && entry.first != layer)
      continue;
    LayerPictures &pictures = entry.second;
    if (pictures.pictures.empty())
      continue;
    const QTransform transform(pictures.m11, pictures.m12, pictures.m21, pictures.m22,
                               pictures.fractionX, pictures.fractionY);
    const QRectF area =
        transform.mapRect(QRectF(QPointF(worldRect.left, worldRect.top),
                                 QPointF(worldRect.right, worldRect.bottom)))
            .adjusted(-PICTURE_MARGIN - 1, -PICTURE_MARGIN - 1, PICTURE_MARGIN + 1,
                      PICTURE_MARGIN + 1);
    if (!(std::abs(area.left()) < 1e9 && std::abs(area.right()) < 1e9 &&
          std::abs(area.top()) < 1e9 && std::abs(area.bottom()) < 1e9))
    {
      pictures.pictures.clear();
      continue;
    }
    const int column1 = floorDiv(static_cast<int>(std::floor(area.left())), PICTURE_SIZE);
    const int column2 = floorDiv(static_cast<int>(std::ceil(area.right())), PICTURE_SIZE);
    const int row1 = floorDiv(static_cast<int>(std::floor(area.top())), PICTURE_SIZE);
    const int row2 = floorDiv(static_cast<int>(std::ceil(area.bottom())), PICTURE_SIZE);
    for (auto it = pictures.pictures.begin(); it != pictures.pictures.end();)
    {
      const int column = it->first.first;
      const int row = it->first.second;
      if (column >= column1 && column <= column2 && row >= row1 && row <= row2)
        it = pictures.pictures.erase(it);
      else
        ++it;
    }
  }
}

// ---- the build preview ----------------------------------------------------------------

void OvQMapView::paintBuildPreview(QPainter *painter, const QRect &dirty)
{
  const quint64 serial = myMap->buildPreviewSerial();
  if (serial == 0)
  {
    if (!myPreviewImage.isNull())
    {
      myPreviewImage = QImage();
      myPreviewDrawn.clear();
      myPreviewSerial = 0;
    }
    return;
  }
  const QTransform transform = painter->worldTransform();
  const QColor tileColor = OvQMapTile::tileColor();
  quint32 layers = 0;
  for (int layer = OvQMap::FIRST_SCAN_POINTS_LAYER; layer <= OvQMap::LAST_SCAN_POINTS_LAYER;
       ++layer)
    if (isLayerVisible(layer))
      layers |= 1u << (layer - OvQMap::FIRST_SCAN_POINTS_LAYER);
  // Points once drawn stay in the image; anything that moves or recolours
  // them starts it afresh.
  if (serial != myPreviewSerial || myPreviewImage.size() != size() ||
      transform != myPreviewTransform || tileColor.rgba() != myPreviewColor ||
      layers != myPreviewLayers)
  {
    myPreviewImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (myPreviewImage.isNull())
      return;
    myPreviewImage.fill(Qt::transparent);
    myPreviewDrawn.clear();
    myPreviewSerial = serial;
    myPreviewTransform = transform;
    myPreviewColor = tileColor.rgba();
    myPreviewLayers = layers;
  }
  if (transform.type() <= QTransform::TxShear)
  {
    // Millions of points: each sets its pixel, which costs a fraction of
    // what the painter's point drawing does.
    const QRgb pixel = qPremultiply(tileColor.rgba());
    const int width = myPreviewImage.width();
    const int height = myPreviewImage.height();
    const qsizetype stride = myPreviewImage.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb *bits = reinterpret_cast<QRgb *>(myPreviewImage.bits());
    const double m11 = transform.m11();
    const double m12 = transform.m12();
    const double m21 = transform.m21();
    const double m22 = transform.m22();
    const double dx = transform.dx();
    const double dy = transform.dy();
    myMap->forEachBuildPreviewRun(this, &myPreviewDrawn, [&](const QPoint *points, size_t count) {
      for (size_t i = 0; i < count; ++i)
      {
        const double x = m11 * points[i].x() + m21 * points[i].y() + dx;
        const double y = m12 * points[i].x() + m22 * points[i].y() + dy;
        if (!(x >= 0 && x < width && y >= 0 && y < height))
          continue;
        bits[static_cast<qsizetype>(y) * stride + static_cast<qsizetype>(x)] = pixel;
      }
    });
  }
  else
  {
    QPainter imagePainter(&myPreviewImage);
    imagePainter.setWorldTransform(transform, false);
    imagePainter.setPen(OvQMapTile::tilePen());
    myMap->forEachBuildPreviewRun(this, &myPreviewDrawn, [&](const QPoint *points, size_t count) {
      for (size_t done = 0; done < count;)
      {
        const int run = static_cast<int>(std::min<size_t>(count - done, 1u << 20));
        imagePainter.drawPoints(points + done, run);
        done += static_cast<size_t>(run);
      }
    });
  }
  painter->save();
  painter->setWorldTransform(QTransform(), false);
  painter->drawImage(dirty.topLeft(), myPreviewImage, dirty);
  painter->restore();
}
