/*
 * Gives map items their common behaviour: state flags, colour, bounding box, painting and repaint
 * requests. Painting enters through paint() or paintBackground() and reaches draw() or
 * drawBackground() with the outline and colour that the state calls for. Setters go through
 * changeState(), so setting a flag to the value it already has costs no repaint. update() and
 * scheduleUpdate() both ask the map to redraw the area recorded by addDrawnRect() as well as the
 * present box, so that an item that moved also vanishes from its old place. Without a map an item
 * keeps its state but requests nothing.
 */
#include "OvQMapItem.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQMap.h"
#include "OvQMapView.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

int OvQMapItem::ourObjectCount = 0;

namespace
{
// Four zeros stand for "no rectangle". A box without size elsewhere, such as 5, 5, 5, 5, still
// counts as one.
bool isZeroRect(const OvQ::DoubleRect &rect)
{
  return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}
} // namespace

// A new item is selectable and enabled but not visible until setVisible(), show() or setActive()
// is called. The map receives it before any derived constructor body has run, so virtual calls
// made from addItem() reach this class's versions. Without a map, a layer not above NULL_LAYER_ID
// leaves the item on layer 0.
OvQMapItem::OvQMapItem(OvQMap *map, int layer)
  : QObject(nullptr), myMap(nullptr), myLayer(0), myColor(Qt::black),
    myState(STATE_SELECTABLE | STATE_ENABLED)
{
  ++ourObjectCount;
  if (map != nullptr)
    map->addItem(this, layer); // sets the map and the layer when it takes the item
  else if (layer > OvQ::NULL_LAYER_ID)
    myLayer = layer;
}

OvQMapItem::~OvQMapItem()
{
  --ourObjectCount;
}

void OvQMapItem::paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                       int detailLevel)
{
  paintWithState(view, rect, painter, detailLevel, false);
}

void OvQMapItem::draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *, int)
{
  OvLog::log(OvLog::Normal, "OvQMapItem::draw() should be overridden");
}

void OvQMapItem::paintBackground(OvQMapView *view, const OvQ::DoubleRect &rect,
                                 QPainter *painter, int detailLevel)
{
  paintWithState(view, rect, painter, detailLevel, true);
}

void OvQMapItem::drawBackground(OvQMapView *, const OvQ::DoubleRect &, QPainter *, int)
{
}

void OvQMapItem::paintWithState(OvQMapView *view, const OvQ::DoubleRect &rect,
                                QPainter *painter, int detailLevel, bool isBackground)
{
  // The state's look is a change of the colour for this one drawing only.
  const QColor savedColor = myColor;
  QColor outlineColor;
  bool hasOutline = false;
  // The order sets the precedence: selected beats highlighted, and both beat disabled. A disabled
  // item that is selected is therefore drawn in its normal colour with the selection outline.
  if (isSelected())
  {
    outlineColor = selectedColor();
    hasOutline = true;
  }
  else if (isHighlighted())
  {
    myColor = lighterColor(myColor);
    outlineColor = highlightedColor();
    hasOutline = true;
  }
  else if (!isEnabled())
  {
    myColor = disabledColor(myColor);
  }

  // The outline goes first so that the item paints over it.
  if (hasOutline)
    drawOutline(painter, outlineColor);
  if (isBackground)
    drawBackground(view, rect, painter, detailLevel);
  else
    draw(view, rect, painter, detailLevel);
  // A colour that draw() sets through setColor() is lost here, and a draw() that left by an
  // exception would leave the altered colour in place.
  myColor = savedColor;
}

const OvQ::DoubleRect &OvQMapItem::boundingRect()
{
  return myBoundingRect;
}

bool OvQMapItem::intersects(const OvQ::DoubleRect &rect)
{
  // The box is tested as it stands: an all-zero one that the item says it
  // has is the origin.
  return hasBoundingRect() && OvQ::overlaps(rect, myBoundingRect);
}

bool OvQMapItem::hasBoundingRect()
{
  return !isZeroRect(myBoundingRect);
}

bool OvQMapItem::hitTest(const OvQ::DoubleRect &rect, OvQMapView *)
{
  return intersects(rect);
}

// Both edges of the box are tested against both limits, so the box may even have its edges
// swapped, but rect must have left <= right and top <= bottom. Touching counts: for a rect from 0
// to 10, a box from 2 to 10 is inside and one from 2 to 11 is not. Unlike intersects(), an
// all-zero box is not ruled out.
bool OvQMapItem::isInside(const OvQ::DoubleRect &rect, OvQMapView *)
{
  return myBoundingRect.left >= rect.left && myBoundingRect.left <= rect.right &&
         myBoundingRect.right >= rect.left && myBoundingRect.right <= rect.right &&
         myBoundingRect.top >= rect.top && myBoundingRect.top <= rect.bottom &&
         myBoundingRect.bottom >= rect.top && myBoundingRect.bottom <= rect.bottom;
}

void OvQMapItem::update()
{
  requestRepaint(false);
}

void OvQMapItem::scheduleUpdate()
{
  requestRepaint(true);
}

void OvQMapItem::requestRepaint(bool isDeferred)
{
  if (myMap == nullptr)
    return;
  // The views keep pictures of the scan layers: an item there has its own
  // part of them drawn anew; the map's repaint then leaves other layers'
  // pictures alone, as it does for every other item.
  if (OvQMap::isScanPointsLayer(myLayer) || OvQMap::isScanLinesLayer(myLayer))
  {
    // This has to come before requestMapRepaint(), which clears myDrawnRect; afterwards the old
    // area would be unknown and stay in the pictures.
    if (!isZeroRect(myDrawnRect))
      myMap->invalidatePictures(myLayer, myDrawnRect);
    myMap->invalidatePictures(myLayer, myBoundingRect);
  }
  OvQMap *map = myMap;
  // The earlier value is put back rather than false, so a request made inside another item's
  // repaint does not end that one's mark too soon.
  const bool wasItemRepaint = map->isItemRepaint();
  map->setItemRepaint(true);
  requestMapRepaint(isDeferred);
  map->setItemRepaint(wasItemRepaint);
}

void OvQMapItem::requestMapRepaint(bool isDeferred)
{
  if (!isZeroRect(myDrawnRect))
  {
    // The area is copied and cleared before the map is called, so whatever addDrawnRect() records
    // during that call is kept for the next request.
    const OvQ::DoubleRect drawnRect = myDrawnRect;
    myDrawnRect = OvQ::DoubleRect();
    if (isDeferred)
      myMap->scheduleUpdate(drawnRect);
    else
      myMap->updateRect(drawnRect);
  }
  if (isDeferred)
    myMap->scheduleUpdate(myBoundingRect);
  else
    myMap->updateRect(myBoundingRect);
}

OvQMap *OvQMapItem::map() const
{
  return myMap;
}

int OvQMapItem::layer() const
{
  return myLayer;
}

const QColor &OvQMapItem::color() const
{
  return myColor;
}

void OvQMapItem::setVisible(bool isVisible)
{
  // No repaint, but what the views' pictures show changes.
  if (changeState(STATE_VISIBLE, isVisible) && myMap != nullptr &&
      (OvQMap::isScanPointsLayer(myLayer) || OvQMap::isScanLinesLayer(myLayer)))
    myMap->invalidatePictures(myLayer, myBoundingRect);
}

// No repaint is asked for; a caller that wants the new colour shown calls update() as well.
void OvQMapItem::setColor(const QColor &color)
{
  myColor = color;
}

void OvQMapItem::show()
{
  // setVisible() does not repaint, so it is done here, even when the item was visible already.
  setVisible(true);
  if (myMap != nullptr)
    update();
}

void OvQMapItem::setSelected(bool isSelected)
{
  if (changeState(STATE_SELECTED, isSelected))
    update();
}

// Taking the flag away does not deselect an item that is selected at the time.
void OvQMapItem::setSelectable(bool isSelectable)
{
  if (changeState(STATE_SELECTABLE, isSelectable))
    update();
}

void OvQMapItem::setHighlighted(bool isHighlighted)
{
  if (changeState(STATE_HIGHLIGHTED, isHighlighted))
    update();
}

void OvQMapItem::setEnabled(bool isEnabled)
{
  if (changeState(STATE_ENABLED, isEnabled))
    update();
}

bool OvQMapItem::drawOnTop()
{
  return false;
}

QColor OvQMapItem::selectedColor()
{
  return QColor(255, 0, 255);
}

QColor OvQMapItem::highlightedColor()
{
  return QColor(0, 0, 128);
}

QColor OvQMapItem::lighterColor(const QColor &color)
{
  // The weights add up to 32, so the shift by 5 gives a mean from 0 to 255. Yellow (255, 255, 0)
  // gives 6885 >> 5 = 215 and the factor 115, while pure red gives 87 and keeps 150.
  const int brightness = (16 * color.green() + 11 * color.red() + 5 * color.blue()) >> 5;
  // lighter() multiplies the HSV value, which leaves black black, so a fixed grey is used. Nearly
  // black colours such as (0, 0, 6) also land here, as 30 >> 5 is 0.
  if (brightness == 0)
    return QColor(128, 128, 128);
  // Bright colours are lightened little, dark ones much.
  int factor = 150;
  if (brightness >= 220)
    factor = 105;
  else if (brightness >= 210)
    factor = 115;
  else if (brightness >= 200)
    factor = 120;
  else if (brightness >= 180)
    factor = 125;
  else if (brightness >= 160)
    factor = 145;
  return color.lighter(factor);
}

// Only the hue survives, so disabled items look equally dull whatever their brightness. Greys have
// hue -1, which fromHsv() accepts, and come out as plain grey.
QColor OvQMapItem::disabledColor(const QColor &color)
{
  return QColor::fromHsv(color.hsvHue(), 70, 150);
}

void OvQMapItem::drawOutline(QPainter *painter, const QColor &color)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  painter->setPen(screenPen(color));
  // Without this a brush left on the painter would fill the box. The pen and brush stay set
  // afterwards, so draw() should choose its own.
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(OvQ::toRect(myBoundingRect));
}

QPen OvQMapItem::screenPen(const QColor &color, int width, Qt::PenStyle style)
{
  QPen pen(color, width, style);
  // A cosmetic pen keeps its width in pixels at any zoom.
  pen.setCosmetic(true);
  return pen;
}

void OvQMapItem::addDrawnRect(const OvQ::DoubleRect &rect)
{
  // An all-zero rectangle is no rectangle: it must not stretch the area to
  // the origin.
  if (isZeroRect(rect))
    return;
  if (isZeroRect(myDrawnRect))
    myDrawnRect = rect;
  else
    myDrawnRect = OvQ::unionRect(myDrawnRect, rect);
}

void OvQMapItem::setMap(OvQMap *map)
{
  myMap = map;
}

void OvQMapItem::setLayer(int layer)
{
  myLayer = layer;
}

bool OvQMapItem::isHighlighted() const
{
  return isStateSet(STATE_HIGHLIGHTED);
}

bool OvQMapItem::isSelected() const
{
  return isStateSet(STATE_SELECTED);
}

bool OvQMapItem::isSelectable() const
{
  return isStateSet(STATE_SELECTABLE);
}

bool OvQMapItem::isEnabled() const
{
  return isStateSet(STATE_ENABLED);
}

bool OvQMapItem::isVisible() const
{
  return isStateSet(STATE_VISIBLE);
}

bool OvQMapItem::isActive() const
{
  return isVisible();
}

void OvQMapItem::setActive(bool isActive)
{
  // The old state must be read before setVisible() changes it, or the comparison would never ask
  // for a repaint.
  const bool wasVisible = isVisible();
  setVisible(isActive);
  if (wasVisible != isActive && myMap != nullptr)
    update();
}

double OvQMapItem::worldToPixels(OvQMapView *view, double length)
{
  if (!OVQ_ASSERT(view != NULL))
    return 0;
  return length * view->zoom();
}

void OvQMapItem::drawText(QPainter *painter, double x, double y, const QString &text)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  painter->save();
  // Flip first, then the view's matrix: the text comes out upright.
  painter->setWorldTransform(flipMatrix() * painter->worldTransform());
  // The flip negates y, so y is negated here to cancel it: text for y = 12 is drawn at -12 and
  // lands on 12 again, with only the glyphs turned over. The casts drop fractions.
  painter->drawText(static_cast<int>(x), static_cast<int>(-y), text);
  painter->restore();
}

void OvQMapItem::drawBoxedText(QPainter *painter, const OvQ::DoubleRect &rect,
                               const QString &text, const QColor &backgroundColor)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  if (isHighlighted() || isSelected())
    painter->fillRect(OvQ::toRectShrunk(rect), QBrush(backgroundColor, Qt::SolidPattern));
  drawText(painter, rect.left, rect.top, text);
}

const OvQWMatrix &OvQMapItem::flipMatrix()
{
  static const OvQWMatrix flip(1, 0, 0, -1, 0, 0);
  return flip;
}

// One matrix is shared by all callers, so its content holds only until the next one writes to it;
// set it fully before each use.
OvQWMatrix &OvQMapItem::labelMatrix()
{
  static OvQWMatrix scratch;
  return scratch;
}

int OvQMapItem::objectCount()
{
  return ourObjectCount;
}

void OvQMapItem::printObjectCount()
{
  OvLog::log(OvLog::Normal, "OvQMapItem current object count = %i", ourObjectCount);
}

bool OvQMapItem::isStateSet(unsigned char bit) const
{
  return (myState & bit) != 0;
}

// Returns true only when the bit really flips, which callers use to decide on a repaint.
bool OvQMapItem::changeState(unsigned char bit, bool isSet)
{
  if (isStateSet(bit) == isSet)
    return false;
  if (isSet)
    myState = static_cast<unsigned char>(myState | bit);
  else
    myState = static_cast<unsigned char>(myState & ~bit);
  return true;
}
