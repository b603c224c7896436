/*
 * Stores the scan points of one cell and paints them more cheaply the less detail is wanted.
 * Points are added first; finish() then derives the box and the smallest extent, and drawTile()
 * chooses between points, one rectangle and nothing from that extent, the point count and the
 * detail level. Marked points travel between two lists through movePoints(), while the box stays
 * as it is until clearRemoved(). Marking, unmarking, clearing and resetting raise a shared
 * generation counter. The two lists are changed inside tryResize(), which turns a failed
 * allocation into a false result.
 */
#include "OvQMapTile.h"

#include "OvQAssert.h"
#include "OvQMapView.h"

#include <QHash>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <new>

int OvQMapTile::ourObjectCount = 0;
QColor OvQMapTile::ourTileColor = QColor(Qt::black);
int OvQMapTile::ourStatsTotal = 0;
int OvQMapTile::ourStatsRectCount = 0;
int OvQMapTile::ourStatsPointsCount = 0;
bool OvQMapTile::ourIsStatsEnabled = false;

namespace
{
/// One key per point, for finding points among many.
inline quint64 pointKey(const QPoint &point)
{
  // x fills the upper 32 bits and y the lower. Going through quint32 keeps a negative y from
  // spreading its sign bits over x: (3, -1) gives 0x00000003FFFFFFFF.
  return (static_cast<quint64>(static_cast<quint32>(point.x())) << 32) |
         static_cast<quint32>(point.y());
}

/// Runs a change that may have to grow or rebuild a point list; false when
/// the memory could not be had (the list is then as it was).
template <class Change> bool tryResize(Change change)
{
  // Other exceptions pass through. The list survives a failure only if the change does its
  // allocating step before it alters anything, so keep that order in the lambdas.
  try
  {
    change();
    return true;
  }
  catch (const std::bad_alloc &)
  {
    return false;
  }
}
} // namespace

OvQMapTile::OvQMapTile(const OvQ::DoubleRect &tileRect, int resolution, int layer,
                       const QString &scanType)
  : OvQMapItem(nullptr, layer),
    myScanType(scanType),
    myTileRect(tileRect),
    mySmallestExtent(0),
    myResolution(0),
    myIsReset(false)
{
  // Until points are measured the cell serves as the box; addPoint() with updateRect, or finish(),
  // replaces it.
  myBoundingRect = tileRect;
  // -1 means the scan has no resolution.
  myResolution = resolution;
  if (!OVQ_ASSERT(myResolution >= -1) || myResolution == -1)
    myResolution = 0;
  ourObjectCount++;
}

OvQMapTile::~OvQMapTile()
{
  ourObjectCount--;
}

void OvQMapTile::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                      int detailLevel)
{
  if (myIsReset)
    return;
  drawTile(view, rect, painter, detailLevel);
}

void OvQMapTile::computeBoundingRect()
{
  if (myPoints.isEmpty())
  {
    myBoundingRect = OvQ::DoubleRect();
    return;
  }
  const QPoint *point = myPoints.constData();
  const QPoint *end = point + myPoints.size();
  int minX = point->x();
  int maxX = minX;
  int minY = point->y();
  int maxY = minY;
  for (++point; point != end; ++point)
  {
    minX = std::min(minX, point->x());
    maxX = std::max(maxX, point->x());
    minY = std::min(minY, point->y());
    maxY = std::max(maxY, point->y());
  }
  myBoundingRect.left = minX;
  myBoundingRect.top = minY;
  myBoundingRect.right = maxX;
  myBoundingRect.bottom = maxY;
}

bool OvQMapTile::hasBoundingRect()
{
  // Removed points count too, because marking them leaves the box as it was.
  return OvQMapItem::hasBoundingRect() ||
         (!myIsReset && (!myPoints.isEmpty() || !myRemovedPoints.isEmpty()));
}

void OvQMapTile::finish()
{
  computeBoundingRect();
  computeSmallestExtent();
  const bool isResized = tryResize([this] { myPoints.squeeze(); });
  OVQ_ASSERT(isResized);
}

int OvQMapTile::pointCount()
{
  return static_cast<int>(myPoints.size());
}

bool OvQMapTile::addPoint(const QPoint &point, bool updateRect)
{
  const bool isResized = tryResize([this, &point] {
    // After reset() the old points are still in the list. The new list is built aside and swapped
    // in, so a failed allocation leaves the tile reset with its old list.
    if (myIsReset)
    {
      QPolygon fresh;
      fresh.append(point);
      myPoints.swap(fresh);
    }
    else
    {
      myPoints.append(point);
    }
  });
  if (!OVQ_ASSERT(isResized))
    return false;
  myIsReset = false;

  if (updateRect)
  {
    // The box may still be the whole cell or, after reset(), all zero; stretching it would keep
    // that area in. With one or two points it is therefore computed afresh, and from the third on
    // it only grows. Points added earlier without updateRect are not caught up here; finish() does
    // that.
    if (myPoints.size() < 3)
    {
      computeBoundingRect();
    }
    else
    {
      myBoundingRect.left = std::min<double>(myBoundingRect.left, point.x());
      myBoundingRect.right = std::max<double>(myBoundingRect.right, point.x());
      myBoundingRect.top = std::min<double>(myBoundingRect.top, point.y());
      myBoundingRect.bottom = std::max<double>(myBoundingRect.bottom, point.y());
    }
    computeSmallestExtent();
  }
  return true;
}

const OvQ::DoubleRect &OvQMapTile::tileRect()
{
  return myTileRect;
}

QPolygon OvQMapTile::points()
{
  return myPoints;
}

QPolygon OvQMapTile::removedPoints()
{
  return myRemovedPoints;
}

QPolygon OvQMapTile::pointsInRect(const OvQ::DoubleRect &rect, bool mainOnly)
{
  QPolygon result;
  if (!intersects(rect))
    return result;
  for (const QPoint &point : std::as_const(myPoints))
    if (OvQ::contains(rect, point.x(), point.y()))
      result.append(point);
  if (!mainOnly)
    for (const QPoint &point : std::as_const(myRemovedPoints))
      if (OvQ::contains(rect, point.x(), point.y()))
        result.append(point);
  return result;
}

int OvQMapTile::markRemoved(const QPolygon &points)
{
  // The counter moves even if no point matches, which costs the views a redraw at most.
  noteContentChanged();
  // The box is not recomputed, so it still covers the moved points and the box test in
  // movePoints() lets them back in when they are unmarked.
  return movePoints(points, &myPoints, &myRemovedPoints);
}

void OvQMapTile::markAllRemoved()
{
  noteContentChanged();
  const bool isResized = tryResize([this] {
    // Appending comes first: if it throws, the clear is skipped and both lists are unchanged.
    myRemovedPoints.append(myPoints);
    myPoints.clear();
  });
  OVQ_ASSERT(isResized);
}

void OvQMapTile::clearRemoved()
{
  noteContentChanged();
  const bool isResized = tryResize([this] { myRemovedPoints = QPolygon(); });
  OVQ_ASSERT(isResized);
  // The dropped points can no longer be unmarked, so the box may now shrink to the points that are
  // left.
  computeBoundingRect();
}

int OvQMapTile::unmarkRemoved(const QPolygon &points)
{
  noteContentChanged();
  return movePoints(points, &myRemovedPoints, &myPoints);
}

void OvQMapTile::unmarkAllRemoved()
{
  noteContentChanged();
  const bool isResized = tryResize([this] {
    // Points that come back go to the end of the list, not to their former places.
    myPoints.append(myRemovedPoints);
    myRemovedPoints.clear();
  });
  OVQ_ASSERT(isResized);
}

void OvQMapTile::reset()
{
  noteContentChanged();
  // The points stay in memory, and pointCount() and points() still report them, until the next
  // addPoint() replaces the list.
  myIsReset = true;
  myBoundingRect = OvQ::DoubleRect();
}

bool OvQMapTile::isSplittable()
{
  // With the +1 convention a side from 0 to 1 measures 2 and is too small, while one from 0 to 2
  // measures 3 and passes.
  return (myBoundingRect.right - myBoundingRect.left + 1 > 2) &&
         (myBoundingRect.bottom - myBoundingRect.top + 1 > 2);
}

void OvQMapTile::drawTile(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter,
                          int detailLevel)
{
  ourStatsTotal++;
  switch (detailLevel)
  {
  case 0:
  case 1:
    drawPointList(painter, myResolution >= 10 ? 4 : 1);
    break;
  case 2:
    drawPointList(painter, myResolution >= 10 ? 2 : 1);
    break;
  // Four or more points within one pixel look like a dot, so one rectangle replaces them.
  case 3:
    if (pointCount() >= 4 && extentInPixels(view) <= 1)
      drawBoundingRect(painter);
    else
      drawPointList(painter, 1);
    break;
  case 4:
    // Tiles that get neither branch draw nothing, for example one with 5 points that is 3 pixels
    // wide at its smallest. They still count in the total.
    if (pointCount() >= 4 && extentInPixels(view) <= 2)
      drawBoundingRect(painter);
    else if (pointCount() >= 6)
      drawPointList(painter, 1);
    break;
  default:
    break;
  }
}

int OvQMapTile::movePoints(const QPolygon &points, QPolygon *from, QPolygon *to)
{
  if (from->isEmpty())
    return 0;

  // The hash makes each lookup constant in cost on average, so long lists are not searched once
  // per point.
  QHash<quint64, int> fromKeys; // point -> occurrences in from
  fromKeys.reserve(from->size());
  for (const QPoint &point : std::as_const(*from))
    fromKeys[pointKey(point)]++;

  QPolygon collected;
  for (const QPoint &point : points)
    if (OvQ::contains(myBoundingRect, point.x(), point.y()) && fromKeys.contains(pointKey(point)))
      collected.append(point);

  // The target list grows before the source shrinks, so a failed append returns with both lists
  // untouched.
  const bool isAppended = tryResize([to, &collected] { to->append(collected); });
  if (!OVQ_ASSERT(isAppended))
    return 0;

  bool isResized;
  if (collected.size() < from->size())
  {
    QHash<quint64, bool> collectedKeys;
    for (const QPoint &point : std::as_const(collected))
      collectedKeys.insert(pointKey(point), true);
    isResized = tryResize([from, &collectedKeys] {
      QPolygon kept;
      kept.reserve(from->size());
      for (const QPoint &point : std::as_const(*from))
        if (!collectedKeys.contains(pointKey(point)))
          kept.append(point);
      from->swap(kept);
    });
  }
  else
  {
    isResized = tryResize([from] { from->clear(); });
  }
  if (!OVQ_ASSERT(isResized))
    return 0;
  return static_cast<int>(collected.size());
}

void OvQMapTile::reservePoints(int count)
{
  const bool isResized = tryResize([this, count] { myPoints.reserve(count); });
  OVQ_ASSERT(isResized);
}

QString OvQMapTile::scanType() const
{
  return myScanType;
}

int OvQMapTile::resolution() const
{
  return myResolution;
}

double OvQMapTile::smallestExtent() const
{
  return mySmallestExtent;
}

int OvQMapTile::objectCount()
{
  return ourObjectCount;
}

void OvQMapTile::printObjectCount()
{
  qDebug("OvQMapTile current object count = %i", ourObjectCount);
}

QColor OvQMapTile::tileColor()
{
  return ourTileColor;
}

void OvQMapTile::setTileColor(const QColor &color)
{
  ourTileColor = color;
}

QPen OvQMapTile::tilePen()
{
  return screenPen(ourTileColor);
}

std::atomic<quint64> &OvQMapTile::contentGenerationCounter()
{
  // A local static is initialised on first use, so the counter is ready even for calls made during
  // static initialisation.
  static std::atomic<quint64> generation{0};
  return generation;
}

quint64 OvQMapTile::contentGeneration()
{
  // Relaxed order makes the count itself atomic but orders no other memory, so it does not publish
  // tile data to another thread.
  return contentGenerationCounter().load(std::memory_order_relaxed);
}

void OvQMapTile::noteContentChanged()
{
  contentGenerationCounter().fetch_add(1, std::memory_order_relaxed);
}

void OvQMapTile::startStats()
{
  ourStatsTotal = 0;
  ourStatsRectCount = 0;
  ourStatsPointsCount = 0;
}

void OvQMapTile::enableStats()
{
  ourIsStatsEnabled = true;
}

void OvQMapTile::endStats()
{
  // Small paints are not worth a line; the report waits for a large one.
  if (!ourIsStatsEnabled || ourStatsTotal <= 500)
    return;
  // The shares need not add up to 100%: of 1000 tiles, 300 as rectangles and 600 as points leave
  // 100 that drew nothing. The check above also rules out a division by zero.
  qDebug("OvQMapTile::endStats(): total: %i, rect: %f%%, points: %f%%", ourStatsTotal,
         100.0 * ourStatsRectCount / ourStatsTotal, 100.0 * ourStatsPointsCount / ourStatsTotal);
  ourIsStatsEnabled = false;
}

int OvQMapTile::statsTotal()
{
  return ourStatsTotal;
}

int OvQMapTile::statsRectCount()
{
  return ourStatsRectCount;
}

int OvQMapTile::statsPointsCount()
{
  return ourStatsPointsCount;
}

void OvQMapTile::computeSmallestExtent()
{
  // The +1 gives a single point an extent of 1. A box from 10 to 14 by 3 to 3 gives min(5, 1) = 1,
  // so a long thin row of points counts as tiny.
  mySmallestExtent = std::min(myBoundingRect.right - myBoundingRect.left + 1,
                              myBoundingRect.bottom - myBoundingRect.top + 1);
}

double OvQMapTile::extentInPixels(OvQMapView *view) const
{
  return worldToPixels(view, mySmallestExtent);
}

void OvQMapTile::drawBoundingRect(QPainter *painter)
{
  ourStatsRectCount++;
  // Composite tiles call the uncounted painting directly, which keeps their rectangles out of the
  // statistics.
  paintBoundingRect(painter);
}

void OvQMapTile::paintBoundingRect(QPainter *painter)
{
  // The outline runs along the edges of the box, so that the rectangle
  // covers the points' box and no more.
  painter->drawRect(OvQ::toRect(myBoundingRect).adjusted(0, 0, -1, -1));
}

void OvQMapTile::drawPointList(QPainter *painter, int copies)
{
  ourStatsPointsCount++;
  painter->drawPoints(myPoints);
  if (copies == 1)
    return;
  // Half a resolution cell in whole units: a resolution of 25 shifts the copies by 12.
  const int d = myResolution / 2;
  if (copies == 2)
  {
    painter->translate(d, d);
    painter->drawPoints(myPoints);
    painter->translate(-d, -d);
    return;
  }
  // The shifts add up: the copies land at (d, 0), (0, d) and (d, d), and the last translate
  // returns the painter to where it started, as the caller's next tile relies on.
  painter->translate(d, 0);
  painter->drawPoints(myPoints);
  painter->translate(-d, d);
  painter->drawPoints(myPoints);
  painter->translate(d, 0);
  painter->drawPoints(myPoints);
  painter->translate(-d, -d);
}
