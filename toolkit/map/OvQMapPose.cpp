/*
 * Draws a pose as a symbol with a heading line and a name label, and answers hit tests for it.
 * updateFromSubject() copies position, heading and name; computeBoundingRect() derives the
 * symbol's and label's rectangles from them and from size and font. paint() then runs
 * layoutLabel(), draw() and drawMarker() in that order. They record whether and where the label
 * and marker appear, and hitTest() and isInside() rely on that record, so their answers follow the
 * last paint.
 */
#include "OvQMapPose.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQMap.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseShapeDraw.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/// Side of the symbol in world units until the preferences give one.
const int DEFAULT_SIZE = 400;
/// The heading is drawn from this many pixels on, twice as wide from twice
/// as many.
const int MIN_HEADING_PIXELS = 10;
/// The label is drawn only from this many pixels of height on.
const int MIN_LABEL_PIXELS = 10;
/// World units between the symbol and its shape rectangle.
const double SHAPE_MARGIN = 50;
/// Gap in pixels between the symbol and a label laid out on the screen.
const double LABEL_GAP = 3;
/// Labels wider than this are logged as unreasonable.
const int RIDICULOUS_LABEL_WIDTH = 1000000;
/// Degrees to radians, with the constant the heading always used.
const double DEGREES_TO_RADIANS = 0.017453292519444445;
/// The point size of labels on paper.
const int PRINT_POINT_SIZE = 12;

/// Rectangles and points are ints in Qt 3's drawing calls: truncate.
int toInt(double value)
{
  // Truncation goes towards zero, so 3.9 becomes 3 and -3.9 becomes -3.
  return static_cast<int>(value);
}

// Puts the smaller value in left and top, whichever way the y axis runs, so that widths and
// heights taken as differences are not negative.
void normalise(OvQ::DoubleRect *rect)
{
  if (rect->left > rect->right)
    std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom)
    std::swap(rect->top, rect->bottom);
}

// QRect counts its right and bottom edges as inside, so a rectangle at 0 that is 10 wide gives a
// right edge of 9.
OvQ::DoubleRect toDoubleRect(const QRect &rect)
{
  OvQ::DoubleRect result;
  result.left = rect.left();
  result.top = rect.top();
  result.right = rect.right();
  result.bottom = rect.bottom();
  normalise(&result);
  return result;
}

// Tells apart the infinite rectangle that computeBoundingRect() sets for a label without a size
// limit; requestLimitedRepaint() must clip that one.
bool isFiniteRect(const OvQ::DoubleRect &rect)
{
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom);
}

/// (11 red + 16 green + 5 blue) >> 5.
int brightness(const QColor &color)
{
  // The weights add up to 32 and the shift divides by 32, so the result stays within 0 to 255:
  // white gives 8160 >> 5 = 255, pure green 4080 >> 5 = 127.
  return (11 * color.red() + 16 * color.green() + 5 * color.blue()) >> 5;
}

using OvQMapPoseShapeDraw::outlined;
using OvQMapPoseShapeDraw::pixelPen;
} // namespace

OvQMapPose::OvQMapPose(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer,
                       bool observesOnlyWhenVisible)
  : OvQMapCoordItem(poseData, prefs, map, layer, observesOnlyWhenVisible), myHasHeading(false),
    myHeading(-1), mySecondaryColor(Qt::black), myTertiaryColor(Qt::black),
    myBrushStyle(Qt::SolidPattern), mySize(DEFAULT_SIZE), myMinHeadingPixels(MIN_HEADING_PIXELS),
    myIsLabelEnabled(true), myIsLabelInScreenCoords(false), myIsLabelDrawn(false),
    myLabelColor(Qt::black), myMinLabelPixels(MIN_LABEL_PIXELS)
{
  // Font and scaling must be set before handlePrefsChanged() runs below, because it compares the
  // new values with these to decide whether the bounding rectangle has to be computed again.
  if (prefs != nullptr)
  {
    myLabelFont = prefs->getFont();
    myIsFontScaled = prefs->isScalable();
  }
  else
  {
    myLabelFont = OvQMapItemUserPrefs::determineFont();
    myIsFontScaled = OvQMapItemUserPrefs::isFontScalable();
  }
  connectSubject();
  OvQMapPose::handlePrefsChanged();
}

OvQMapPose::~OvQMapPose() = default;

// Lends the item its highlighted or disabled colours for one drawing. They are swapped in the
// members themselves, because the drawing methods read those, and are put back at the end; an
// early return in between would leave the wrong colours behind.
void OvQMapPose::paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                       int detailLevel)
{
  const QColor savedColor = myColor;
  const QColor savedLabelColor = myLabelColor;
  // Comes before the drawing and the marker, since drawMarker() needs to know whether the label is
  // shown and in which coordinates.
  layoutLabel(view);
  // Highlighting wins over the disabled look, and a selected item is not shown as disabled.
  if (isHighlighted())
  {
    myColor = lighterColor(myColor);
    myLabelColor = lighterColor(myLabelColor);
  }
  else if (!isSelected() && !isEnabled())
  {
    myColor = disabledColor(myColor);
    myLabelColor = disabledColor(myLabelColor);
  }

  draw(view, rect, painter, detailLevel);

  // The marker goes over the item.
  if (isSelected())
    drawMarker(view, painter, selectedColor());
  else if (isHighlighted())
    drawMarker(view, painter, highlightedColor());
  myColor = savedColor;
  myLabelColor = savedLabelColor;
}

void OvQMapPose::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                      int detailLevel)
{
  // An item without a subject is still drawn; only a subject whose data is out of date suppresses
  // it.
  OvQCoordDataSubject *data = subject();
  if (data != nullptr && !data->isDataCurrent())
    return;
  drawPoseShape(view, rect, painter, detailLevel);
  drawHeading(view, rect, painter, detailLevel);
  drawLabel(view, rect, painter, detailLevel);
}

void OvQMapPose::computeBoundingRect()
{
  // Size 400 puts each edge 200 + 1 + 50 = 251 from the position.
  const double half = mySize / 2.0;
  myShapeRect.left = myPosition.x - half - 1 - SHAPE_MARGIN;
  myShapeRect.top = myPosition.y - half - 1 - SHAPE_MARGIN;
  myShapeRect.right = myPosition.x + half + 1 + SHAPE_MARGIN;
  myShapeRect.bottom = myPosition.y + half + 1 + SHAPE_MARGIN;
  myBoundingRect = myShapeRect;
  // Without a text myLabelRect is left untouched, which is why the methods that read it test for
  // an empty label first.
  if (OvQ::isStringEmpty(myLabel))
    return;

  const QFontMetrics metrics(myLabelFont);
  const int width = metrics.horizontalAdvance(myLabel);
  const int height = metrics.height();
  if (width > RIDICULOUS_LABEL_WIDTH)
    OvLog::log(OvLog::Normal, "OvQMapPose::computeBoundingRect() ridiculous width %i for %s", width,
               myLabel.toLocal8Bit().constData());

  const OvQ::DoubleRect &s = myShapeRect;
  double margin = 0;
  bool isUnboundedMargin = false;
  if (myIsFontScaled)
  {
    // Above the symbol, right-aligned with it, in world units.
    const double bottom = s.bottom + 0.1 * mySize;
    // World y grows upward, so top holds the smaller y, next to the symbol, and bottom the larger
    // one.
    myLabelRect.left = s.right - width;
    myLabelRect.top = bottom;
    myLabelRect.right = s.right;
    myLabelRect.bottom = bottom + height;
    margin = std::max(width, height) + 0.1 * mySize;
  }
  else
  {
    // Only the size counts: the label is laid out on the screen.
    const int screenWidth = toInt(width * 1.1);
    myLabelRect.left = s.right + LABEL_GAP;
    myLabelRect.top = s.top - LABEL_GAP;
    myLabelRect.right = s.right + LABEL_GAP + screenWidth;
    myLabelRect.bottom = s.top - LABEL_GAP + height;
    // The world width of a label of constant pixel size at the farthest
    // zoom at which it is still drawn.
    if (myMinLabelPixels > 0)
      margin = std::max((mySize / myMinLabelPixels) * screenWidth, myMinLabelPixels) + 0.1 * mySize;
    else
      isUnboundedMargin = true;
  }
  normalise(&myLabelRect);

  if (isUnboundedMargin)
  {
    // With no minimum the label is drawn at any zoom, so its width in world units has no upper
    // limit.
    const double infinity = std::numeric_limits<double>::infinity();
    myBoundingRect.left = -infinity;
    myBoundingRect.top = -infinity;
    myBoundingRect.right = infinity;
    myBoundingRect.bottom = infinity;
    return;
  }
  // The larger side of the symbol's rectangle is added to the margin, and the sum goes on all four
  // sides, so the label fits wherever a turned view puts it around the symbol. For size 400 the
  // side counts 503.
  const double grow = std::max(s.right - s.left + 1, s.bottom - s.top + 1) + margin;
  myBoundingRect.left -= grow;
  myBoundingRect.top -= grow;
  myBoundingRect.right += grow;
  myBoundingRect.bottom += grow;
}

// Tests from cheap to exact: first the item's overall area, then marker and symbol, last the
// label. The marker's rectangle counts only while the item is selected, as it keeps its old value
// afterwards.
bool OvQMapPose::hitTest(const OvQ::DoubleRect &rect, OvQMapView *view)
{
  if (!intersects(rect))
    return false;
  if ((isSelected() && OvQ::intersects(rect, myMarkerRect)) || OvQ::intersects(rect, myShapeRect))
    return true;
  if (!myIsLabelDrawn || OvQ::isStringEmpty(myLabel))
    return false;
  // The label's rectangle is in pixels here, so the searched one is converted to match; without a
  // view that is impossible and the label counts as missed.
  if (myIsLabelInScreenCoords)
    return view != nullptr && OvQ::intersects(view->worldToScreenRect(rect), myScreenLabelRect);
  return OvQ::intersects(rect, myLabelRect);
}

bool OvQMapPose::isInside(const OvQ::DoubleRect &rect, OvQMapView *view)
{
  // Two opposite corners suffice, because both rectangles are parallel to the axes.
  auto holds = [](const OvQ::DoubleRect &outer, const OvQ::DoubleRect &inner)
  {
    return OvQ::contains(outer, inner.left, inner.top) &&
           OvQ::contains(outer, inner.right, inner.bottom);
  };
  if (!holds(rect, myShapeRect))
    return false;
  // A label that is not drawn does not have to fit in.
  if (!myIsLabelDrawn || OvQ::isStringEmpty(myLabel))
    return true;
  if (myIsLabelInScreenCoords)
    return view != nullptr && holds(view->worldToScreenRect(rect), myScreenLabelRect);
  return holds(rect, myLabelRect);
}

bool OvQMapPose::drawOnTop()
{
  return true;
}

bool OvQMapPose::wantsToolTip()
{
  // A drawn label shows the name already.
  if (!myIsLabelDrawn)
    return true;
  OvQCoordDataSubject *data = subject();
  return data != nullptr && !OvQ::isStringEmpty(data->description());
}

// Copies the item for the given subject, or for a clone of its own subject when none is given. If
// there is neither, the result is an item without a subject, not null. Null comes back only for a
// subject that is not pose data.
OvQMapCoordItem *OvQMapPose::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = subject;
  if (data == nullptr && this->subject() != nullptr)
    data = this->subject()->clone();
  OvQPoseData *pose = qobject_cast<OvQPoseData *>(data);
  if (data != nullptr && pose == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQMapPose::clone() given subject was not pose data");
    return nullptr;
  }
  // The clone starts on no map and with observesOnlyWhenVisible off, whatever this item uses.
  OvQMapPose *item = new OvQMapPose(pose, userPrefs(), nullptr, layer(), false);
  copyStateTo(item);
  item->connectSubject();
  return item;
}

// Works in whatever units the painter is set to: drawPoseShape() passes world units in an upright
// view and screen pixels in a turned one.
void OvQMapPose::drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter, int)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  const OvQ::DoubleRect square = OvQ::squareAround(point, size);
  painter->setBrush(QBrush(myColor, static_cast<Qt::BrushStyle>(myBrushStyle)));
  painter->setPen(pixelPen(myTertiaryColor, 1));
  painter->drawRect(outlined(OvQ::toRect(square)));
}

OvQ::DoubleRect OvQMapPose::extentRect(OvQMapView *view)
{
  // The label's area is included even while the label is not drawn, unlike in drawMarker().
  return shapeAndLabelRect(view, true);
}

void OvQMapPose::update()
{
  requestLimitedRepaint(false);
}

void OvQMapPose::scheduleUpdate()
{
  requestLimitedRepaint(true);
}

// Passes a repaint on to the base class with finite rectangles only. Finite ones go straight
// through; otherwise both the last drawn and the present rectangle are clipped to what the map's
// views show. The flag chooses between the scheduled and the immediate base method.
void OvQMapPose::requestLimitedRepaint(bool isDeferred)
{
  if (myMap == nullptr)
    return;
  if (isFiniteRect(myBoundingRect) && isFiniteRect(myDrawnRect))
  {
    if (isDeferred)
      OvQMapItem::scheduleUpdate();
    else
      OvQMapItem::update();
    return;
  }

  // An unbounded label can only be seen where a view shows the map: repaint
  // that, so that no infinite rectangle reaches the views' pixel rectangles.
  OvQ::DoubleRect shown;
  bool hasShown = false;
  const QList<OvQMapView *> views = myMap->views();
  for (OvQMapView *view : views)
  {
    if (view == nullptr)
      continue;
    const OvQ::DoubleRect viewRect = view->worldRect();
    // The first view's rectangle is taken as it is, since a union with the empty start value could
    // pull in the origin. Views from 0 to 1000 and from 500 to 3000 give 0 to 3000.
    shown = hasShown ? OvQ::unionRect(shown, viewRect) : viewRect;
    hasShown = true;
  }
  if (!hasShown)
  {
    // No view shows the map, so there is nothing to repaint and no drawn area to remember.
    myDrawnRect = OvQ::DoubleRect();
    return;
  }
  if (!isFiniteRect(myDrawnRect))
    myDrawnRect = OvQ::intersection(myDrawnRect, shown);
  // The base class reads the member, so the clipped rectangle is lent to it for the call and the
  // infinite one put back. Otherwise the item would count as confined to what the views showed at
  // this moment.
  const OvQ::DoubleRect boundingRect = myBoundingRect;
  if (!isFiniteRect(myBoundingRect))
    myBoundingRect = OvQ::intersection(myBoundingRect, shown);
  if (isDeferred)
    OvQMapItem::scheduleUpdate();
  else
    OvQMapItem::update();
  myBoundingRect = boundingRect;
}

void OvQMapPose::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  OvQMapItemUserPrefs *up = userPrefs();
  if (!OVQ_ASSERT(up != NULL))
    return;
  const QColor color = up->getColor(OvQMapItemUserPrefs::COLOR);
  mySecondaryColor = up->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR);
  myTertiaryColor = up->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR);
  // The label takes the darker of the first two colours.
  myLabelColor = brightness(color) < brightness(mySecondaryColor) ? color : mySecondaryColor;
  myBrushStyle = up->getBrushStyle();
  // A new size moves the symbol's edges as a new font moves the label's: the
  // bounding rectangle must follow at once, or the symbol is drawn (and left
  // behind) outside it until the next data change.
  const int oldSize = mySize;
  // A dimension of zero or less is ignored and the old size stays.
  if (up->getDimension() > 0)
    mySize = up->getDimension();

  const QFont font = up->getFont();
  const bool isScaled = up->isScalable();
  // Compared before the members are overwritten, or a change could no longer be seen.
  const bool isFontChanged = font != myLabelFont || isScaled != myIsFontScaled;
  myLabelFont = font;
  myIsFontScaled = isScaled;
  if (isFontChanged || mySize != oldSize)
    computeBoundingRect();
}

// Only copies values; the rectangles that depend on position and name are built in
// computeBoundingRect(). Without pose data everything keeps its last value.
void OvQMapPose::updateFromSubject()
{
  OvQPoseData *pose = poseData();
  if (pose == nullptr)
    return;
  const QPoint point = pose->point(0);
  myPosition.x = point.x();
  myPosition.y = point.y();
  myHasHeading = pose->hasHeading();
  myHeading = pose->th();
  myLabel = pose->displayName();
}

QString OvQMapPose::shapeId()
{
  return QStringLiteral("Plain");
}

void OvQMapPose::drawPoseShape(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter,
                               int detailLevel)
{
  if (!OVQ_ASSERT(view != NULL) || !OVQ_ASSERT(painter != NULL))
    return;
  // In an upright view the painter's world coordinates serve directly, and the pixel size is
  // passed only as extra information.
  if (view->degreesRotated() == 0)
  {
    drawShape(myPosition, mySize, toInt(worldToPixels(view, mySize)), painter, detailLevel);
    return;
  }

  // In a turned view the symbol is drawn upright in screen pixels.
  painter->save();
  const OvQ::DoublePoint screen = view->worldToScreen(myPosition);
  // Size 400 at zoom 0.05 becomes 20 pixels.
  const double size = mySize * view->zoom();
  // Replaces the painter's transform, so that its origin lies at the pose's place on the screen
  // and the shape can be drawn around a default point.
  painter->setWorldTransform(QTransform::fromTranslate(screen.x, screen.y), false);
  painter->setWorldTransform(flipMatrix(), true);
  drawShape(OvQ::DoublePoint(), size, toInt(size), painter, detailLevel);
  // The heading is drawn next in world coordinates and needs the former transform back.
  painter->restore();
}

bool OvQMapPose::isLabelEnabled()
{
  return myIsLabelEnabled;
}

void OvQMapPose::setLabelEnabled(bool isEnabled)
{
  myIsLabelEnabled = isEnabled;
}

bool OvQMapPose::isLabelDrawn()
{
  return myIsLabelDrawn;
}

const QFont &OvQMapPose::labelFont()
{
  return myLabelFont;
}

OvQPoseData *OvQMapPose::poseData()
{
  return qobject_cast<OvQPoseData *>(subject());
}

// Draws a line from the centre to the symbol's edge, or a dot for a pose without a heading. With
// the minimum of 10 pixels, a smaller symbol gets neither, one from 10 pixels a pen of width 1 and
// one from 20 pixels a pen of width 2.
void OvQMapPose::drawHeading(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter, int)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  const double pixels = worldToPixels(view, mySize);
  if (pixels < myMinHeadingPixels)
    return;
  painter->setPen(pixelPen(mySecondaryColor, pixels >= 2 * myMinHeadingPixels ? 2 : 1));
  if (!myHasHeading)
  {
    painter->drawPoint(toInt(myPosition.x), toInt(myPosition.y));
    return;
  }
  // The heading is in degrees, counted from the x axis towards growing y: size 400 and heading 90
  // at (1000, 1000) give a line to (1000, 1200).
  const double angle = myHeading * DEGREES_TO_RADIANS;
  const int reach = mySize / 2;
  painter->drawLine(toInt(myPosition.x), toInt(myPosition.y),
                    toInt(myPosition.x + reach * std::cos(angle)),
                    toInt(myPosition.y + reach * std::sin(angle)));
}

OvQ::DoubleRect OvQMapPose::shapeAndLabelRect(OvQMapView *view, bool withLabel)
{
  OvQ::DoubleRect rect = toDoubleRect(OvQ::toRectExpanded(myShapeRect));
  // A pose without a label text has no label area to add (its label
  // rectangle is all zero, not a place on the map).
  if (!withLabel || OvQ::isStringEmpty(myLabel))
    return rect;
  // A label laid out in pixels is converted back, so the result is in world units in both cases.
  if (myIsLabelInScreenCoords && view != nullptr)
    return OvQ::unionRect(rect, view->screenToWorldRect(myScreenLabelRect));
  return OvQ::unionRect(rect, myLabelRect);
}

// Draws the name in one of three ways: in world coordinates, upright and scaled with the zoom, or
// at a constant pixel size beside the symbol. Detail level 0 means printing, which draws the label
// at any size and does not use the scaled modes.
void OvQMapPose::drawLabel(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter,
                           int detailLevel)
{
  if (!OVQ_ASSERT(view != NULL) || !OVQ_ASSERT(painter != NULL))
    return;
  const bool isPrinting = detailLevel == 0;
  if (isPrinting)
    OvLog::log(OvLog::Normal, "Printing view");
  if (!myIsLabelEnabled || OvQ::isStringEmpty(myLabel))
    return;

  const bool isScaledMode = myIsFontScaled && !isPrinting;
  const double labelWidth = myLabelRect.right - myLabelRect.left;
  const double labelHeight = myLabelRect.bottom - myLabelRect.top;
  int pixels = 0;
  // The height tested against the minimum is that of the text for a scaled label, the font's point
  // size if there is no minimum, and otherwise 1.25 times the symbol: size 400 must show 500 units
  // on at least 10 pixels.
  if (isScaledMode)
    pixels = toInt(worldToPixels(view, labelHeight + 1));
  else if (myMinLabelPixels < 1)
    pixels = myLabelFont.pointSize();
  else
    pixels = toInt(worldToPixels(view, mySize * 1.25));
  myIsLabelDrawn = pixels >= myMinLabelPixels || isPrinting;
  if (!myIsLabelDrawn)
    return;

  painter->setPen(myLabelColor);
  const QColor background = view->palette().color(view->backgroundRole());
  const bool isBoxed = isHighlighted() || isSelected();
  const double zoom = view->zoom();
  const OvQ::DoublePoint screen = view->worldToScreen(myPosition);

  // Only with neither a rotation nor a world matrix can the text go straight into its world
  // rectangle.
  if (isScaledMode && view->degreesRotated() == 0 && !view->hasWorldMatrix())
  {
    painter->setFont(myLabelFont);
    drawBoxedText(painter, myLabelRect, myLabel, background);
    myIsLabelInScreenCoords = false;
    return;
  }

  painter->save();
  double x = 0;
  double y = 0;
  if (isScaledMode)
  {
    // Upright and scaled with the zoom, above the symbol on the screen.
    const double half = mySize * zoom / 2;
    // The painter will scale by the zoom, so the pixel position is divided by it first. With zoom
    // 0.5, screen x 300, size 400 and label width 99, x is (300 + 100 - 50) / 0.5 = 700, which
    // lands on pixel 350 and ends at the symbol's right edge, 400.
    x = (screen.x + half - zoom * (labelWidth + 1)) / zoom;
    y = (screen.y - (half + LABEL_GAP)) / zoom;
    labelMatrix().setMatrix(zoom, 0, 0, zoom, 0, 0);
    painter->setWorldTransform(labelMatrix(), false);
    painter->setFont(myLabelFont);
  }
  else
  {
    // In screen pixels, right of the symbol, on a level with its bottom.
    const double half = mySize * zoom / 2;
    // The same place as in layoutLabel(): size 400 at zoom 0.05 and screen position (200, 100)
    // gives x = 213 and y = 110.
    x = screen.x + half + LABEL_GAP;
    y = screen.y + half;
    painter->setWorldTransform(QTransform(), false);
  }
  // Filled before the text is drawn, or it would cover the text.
  if (isBoxed)
    painter->fillRect(QRect(toInt(x), toInt(y - (labelHeight + 1)), toInt(labelWidth + 1),
                            toInt(labelHeight + 1)),
                      QBrush(background, Qt::SolidPattern));
  if (!isScaledMode)
  {
    if (isPrinting)
    {
      // The point size is changed on a copy, so the font used on the screen stays as it is.
      QFont font = myLabelFont;
      font.setPointSize(PRINT_POINT_SIZE);
      painter->setFont(font);
    }
    else
    {
      painter->setFont(myLabelFont);
    }
  }
  painter->drawText(toInt(x), toInt(y), myLabel);
  // Undoes the transform and font set since save(); paint() draws the marker afterwards in world
  // coordinates.
  painter->restore();
}

// Works out, before anything is drawn, whether the label will show and which rectangle holds it.
// Scaled labels in an upright view use myLabelRect in world units; the others get
// myScreenLabelRect in pixels of this view.
void OvQMapPose::layoutLabel(OvQMapView *view)
{
  if (OvQ::isStringEmpty(myLabel))
  {
    myIsLabelDrawn = false;
    return;
  }
  if (!OVQ_ASSERT(view != NULL))
    return;
  const double labelWidth = myLabelRect.right - myLabelRect.left;
  const double labelHeight = myLabelRect.bottom - myLabelRect.top;
  const double height = myIsFontScaled ? labelHeight + 1 : mySize * 1.25;
  myIsLabelDrawn = toInt(worldToPixels(view, height)) >= myMinLabelPixels;

  const bool isRotated = view->degreesRotated() != 0;
  if (myIsFontScaled && !isRotated)
  {
    myIsLabelInScreenCoords = false;
    return;
  }

  // Screen y grows downward.
  myIsLabelInScreenCoords = true;
  const OvQ::DoublePoint screen = view->worldToScreen(myPosition);
  const double zoom = view->zoom();
  const double half = mySize * zoom / 2;
  if (myIsFontScaled)
  {
    // Above the symbol with a gap, right edge at the symbol's right edge.
    myScreenLabelRect.left = screen.x + half - (labelWidth + 1) * zoom;
    myScreenLabelRect.top = screen.y - half - LABEL_GAP - (labelHeight + 1) * zoom;
    myScreenLabelRect.right = screen.x + half;
    myScreenLabelRect.bottom = screen.y - half - LABEL_GAP;
  }
  else
  {
    // Right of the symbol with a gap, bottom at the symbol's bottom edge.
    myScreenLabelRect.left = screen.x + half + LABEL_GAP;
    // The label's height is already in pixels here, so it is not multiplied by the zoom.
    myScreenLabelRect.top = screen.y + half - (labelHeight + 1);
    myScreenLabelRect.right = screen.x + half + LABEL_GAP + labelWidth + 1;
    myScreenLabelRect.bottom = screen.y + half;
  }
  normalise(&myScreenLabelRect);
}

// Outlines the symbol, and the label too if it is drawn, without filling, so that the item below
// stays visible. The rectangle is kept for hitTest(), which accepts hits on the marker of a
// selected item.
void OvQMapPose::drawMarker(OvQMapView *view, QPainter *painter, const QColor &color)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  painter->setPen(pixelPen(color, 1));
  painter->setBrush(Qt::NoBrush);
  myMarkerRect = shapeAndLabelRect(view, myIsLabelDrawn);
  painter->drawRect(outlined(OvQ::toRectShrunk(myMarkerRect)));
}

int OvQMapPose::simpleShapePixels()
{
  return 9;
}
