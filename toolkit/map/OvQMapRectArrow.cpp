/*
 * Adds direction arrows to the filled rectangle. updateFromSubject() reads the local rectangle and
 * its matrix, lets buildArrows() fill myLocalArrowPoints when the rectangle differs from the last
 * one, and then maps those points into myArrowPoints, which draw() paints. buildArrows() only
 * appends and counts, so the point list, myArrowCount and myDepth have to be reset before a new
 * layout.
 */
#include "OvQMapRectArrow.h"

#include "OvQAssert.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQRectData.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace
{
/// Splitting stops below this depth: at most 2^5 = 32 arrows.
const int MAX_SPLIT_DEPTH = 4;
/// Up to this many pixels across an arrow is drawn as a chevron.
const int CHEVRON_PIXELS = 9;
/// Above this many pixels across the arrows are drawn 2 wide.
const int WIDE_PEN_PIXELS = 34;
// The order of the seven points matters: the first three are the two barbs with the tip between
// them, and draw() uses just these for a chevron.
const int POINTS_PER_ARROW = 7;

OvQ::DoubleRect normalized(double x1, double y1, double x2, double y2)
{
  OvQ::DoubleRect rect;
  rect.left = std::min(x1, x2);
  rect.top = std::min(y1, y2);
  rect.right = std::max(x1, x2);
  rect.bottom = std::max(y1, y2);
  return rect;
}

bool isSameRect(const OvQ::DoubleRect &a, const OvQ::DoubleRect &b)
{
  // Compared exactly, without a tolerance: the smallest change of an edge causes a new layout.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

OvQMapRectArrow::OvQMapRectArrow(OvQRectData *rectData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                 int layer) :
    OvQMapRect(rectData, prefs, map, layer, false),
    myArrowColor(Qt::black),
    myArrowCount(0),
    myDepth(0)
{
  connectSubject();
  // Run again here because the base constructor could only reach the base version, which does not
  // read the arrow colour.
  OvQMapRectArrow::handlePrefsChanged();
}

OvQMapRectArrow::~OvQMapRectArrow() = default;

QString OvQMapRectArrow::shapeId()
{
  return QStringLiteral("Arrow");
}

void OvQMapRectArrow::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                           int detailLevel)
{
  // The base call fills the rectangle and sets its own pen and brush, so it has to come before the
  // arrows and their painter settings.
  OvQMapRect::draw(view, rect, painter, detailLevel);

  const double width = myLocalRect.right - myLocalRect.left + 1;
  const double height = myLocalRect.bottom - myLocalRect.top + 1;
  // Both the pen width and the choice between arrow and chevron depend on the short side of the
  // whole rectangle, not on the size of a single arrow.
  const int pixels = static_cast<int>(worldToPixels(view, std::min(width, height)));
  painter->setPen(screenPen(myArrowColor, pixels > WIDE_PEN_PIXELS ? 2 : 1));
  painter->setBrush(Qt::NoBrush);
  // Limits the loop to complete arrows in the mapped points, so that the raw pointer below stays
  // inside the array.
  const int count = std::min(myArrowCount, int(myArrowPoints.size() / POINTS_PER_ARROW));
  for (int i = 0; i < count; ++i)
  {
    const QPoint *arrow = myArrowPoints.constData() + POINTS_PER_ARROW * i;
    if (pixels > CHEVRON_PIXELS)
      painter->drawPolygon(arrow, POINTS_PER_ARROW);
    else
      painter->drawPolyline(arrow, 3);
  }
}

OvQMapCoordItem *OvQMapRectArrow::clone(OvQCoordDataSubject *subject)
{
  OvQRectData *rectData = nullptr;
  if (subject != nullptr)
    rectData = qobject_cast<OvQRectData *>(subject);
  else if (this->subject() != nullptr)
  {
    OvQCoordDataSubject *copy = this->subject()->clone();
    rectData = qobject_cast<OvQRectData *>(copy);
    if (rectData == nullptr)
      delete copy; // a copy of our own that nobody else has seen
  }
  OvQMapRectArrow *item = new OvQMapRectArrow(rectData, userPrefs(), nullptr, layer());
  copyStateTo(item);
  item->connectSubject();
  return item;
}

void OvQMapRectArrow::handlePrefsChanged()
{
  OvQMapRect::handlePrefsChanged();
  OvQMapItemUserPrefs *prefs = userPrefs();
  if (prefs != nullptr)
    myArrowColor = prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR);
}

void OvQMapRectArrow::updateFromSubject()
{
  OvQMapRect::updateFromSubject();
  OvQRectData *rectData = qobject_cast<OvQRectData *>(subject());
  if (!OVQ_ASSERT(rectData != NULL))
    return;
  // The rectangle and the matrix are copied under one lock so that they belong together; layout
  // and mapping then work on the copies after the unlock.
  rectData->lock("OvQMapRectArrow::updateFromSubject");
  const OvQ::DoubleRect localRect = rectData->localRect();
  const QTransform localToGlobal = *rectData->matrix();
  rectData->unlock("OvQMapRectArrow::updateFromSubject");

  if (!isSameRect(localRect, myLocalRect))
  {
    myLocalRect = localRect;
    myLocalArrowPoints.clear();
    myArrowCount = 0;
    myDepth = 0;
    buildArrows(localRect);
  }
  // Mapped at every change, so that a rotation alone turns the arrows.
  myArrowPoints = localToGlobal.map(myLocalArrowPoints);
}

void OvQMapRectArrow::buildArrows(const OvQ::DoubleRect &rect)
{
  const double x1 = rect.left;
  const double y1 = rect.top;
  const double x2 = rect.right;
  const double y2 = rect.bottom;
  // Edges count as inclusive: 0 to 99 is 100 high, and a flat rectangle with equal top and bottom
  // still has height 1, which keeps the ratios below from dividing by zero.
  const double width = x2 - x1 + 1;
  const double height = y2 - y1 + 1;

  if (myDepth <= MAX_SPLIT_DEPTH)
  {
    // A rectangle of 600 by 100 (0 to 599, 0 to 99) has ratio 6 and is cut at x = 300. The halves,
    // about 300 long, are cut once more, and the four pieces of about 150 by 100 get one arrow
    // each.
    if (width / height > 2)
    {
      const double middle = x1 + width * 0.5;
      ++myDepth;
      buildArrows(normalized(x1, y1, middle, y2));
      buildArrows(normalized(middle, y1, x2, y2));
      --myDepth;
      return;
    }
    // A tall rectangle is cut into pieces one above the other, but their arrows still point along
    // x.
    if (height / width > 2)
    {
      const double middle = y1 + height * 0.5;
      ++myDepth;
      buildArrows(normalized(x1, y1, x2, middle));
      buildArrows(normalized(x1, middle, x2, y2));
      --myDepth;
      return;
    }
  }

  // For the piece 450 to 599 by 0 to 99, side is 100, head 50, shaft 17 and centerY 50. The barbs
  // lie at (549, 0) and (549, 100), the tip at (599, 50), and the shaft runs from x = 450 between
  // y = 33 and 67.
  const int side = static_cast<int>(std::min(width, height));
  const int head = static_cast<int>(side * 0.5 + 0.5);
  const int shaft = static_cast<int>(side / 6.0 + 0.5);
  const int centerY = static_cast<int>(y1 + height * 0.5);
  const int left = static_cast<int>(x1);
  const int tip = static_cast<int>(x2);
  myLocalArrowPoints << QPoint(tip - head, centerY - head) << QPoint(tip, centerY)
                     << QPoint(tip - head, centerY + head) << QPoint(tip - head, centerY + shaft)
                     << QPoint(left, centerY + shaft) << QPoint(left, centerY - shaft)
                     << QPoint(tip - head, centerY - shaft);
  ++myArrowCount;
}
