/*
 * Clips segments and polygons by arithmetic on the caller's points, with no state kept between
 * calls. A segment is clipped to a rectangle by moving its outside ends from side to side, steered
 * by out codes, while a polygon goes through four edge clips in turn, each working on the previous
 * result. Clipping a segment to a polygon gathers crossings with the segment test and settles the
 * cases of fewer than two with the even-odd point test. Segments are worked in doubles, polygon
 * points in whole numbers.
 */
#include "OvQGeometry.h"

#include "OvQAssert.h"

#include <algorithm>

namespace
{
// One bit for each side, so a corner region combines two: above and to the left is 4 + 1 = 5.
const int OUT_LEFT = 1;
const int OUT_RIGHT = 2;
const int OUT_TOP = 4;
const int OUT_BOTTOM = 8;

// The comparisons are strict, so a point on the boundary gets 0. An end moved exactly onto a side
// therefore loses that side's bit, which is what lets the loop in clipLine() finish.
int outCode(const OvQ::DoublePoint &point, const OvQ::DoubleRect &rect)
{
  int code = 0;
  if (point.y > rect.bottom)
    code |= OUT_BOTTOM;
  else if (point.y < rect.top)
    code |= OUT_TOP;
  if (point.x > rect.right)
    code |= OUT_RIGHT;
  else if (point.x < rect.left)
    code |= OUT_LEFT;
  return code;
}

bool isBetween(double value, double end1, double end2)
{
  return (std::min(end1, end2) <= value) && (value <= std::max(end1, end2));
}

// One directed edge of the clip rectangle, walked clockwise on the screen
// (y grows downward), so the inside lies to its right.
enum EdgeDirection
{
  EDGE_RIGHTWARD,
  EDGE_DOWNWARD,
  EDGE_LEFTWARD,
  EDGE_UPWARD
};

// Only the coordinate across the edge is compared, and a point on the edge counts as inside.
bool isInsideEdge(const QPoint &point, EdgeDirection direction, const QPoint &edgeStart)
{
  switch (direction) {
  case EDGE_RIGHTWARD:
    return point.y() >= edgeStart.y();
  case EDGE_LEFTWARD:
    return point.y() <= edgeStart.y();
  case EDGE_DOWNWARD:
    return point.x() <= edgeStart.x();
  case EDGE_UPWARD:
    return point.x() >= edgeStart.x();
  }
  return false;
}

// Needs one point inside the edge and one outside, which also keeps the divisor from being zero.
// The result is truncated toward zero: from (0,0) to (10,5) at x = 5, y is 2.5 and becomes 2.
QPoint edgeCrossing(const QPoint &testPt0, const QPoint &testPt1, EdgeDirection direction,
                    const QPoint &edgeStart)
{
  if ((direction == EDGE_DOWNWARD) || (direction == EDGE_UPWARD)) {
    if (!OVQ_ASSERT(testPt1.x() != testPt0.x()))
      return QPoint(0, 0);
    const double x = edgeStart.x();
    const double y = testPt0.y() + (x - testPt0.x()) * (testPt1.y() - testPt0.y()) /
                                       static_cast<double>(testPt1.x() - testPt0.x());
    return QPoint(static_cast<int>(x), static_cast<int>(y));
  }
  if (!OVQ_ASSERT(testPt1.y() != testPt0.y()))
    return QPoint(0, 0);
  const double y = edgeStart.y();
  const double x = testPt0.x() + (testPt1.x() - testPt0.x()) * (y - testPt0.y()) /
                                     static_cast<double>(testPt1.y() - testPt0.y());
  return QPoint(static_cast<int>(x), static_cast<int>(y));
}

void appendPoint(QPolygon *points, const QPoint &point)
{
  const qsizetype oldSize = points->size();
  points->resize(oldSize + 1);
  const bool isResized = (points->size() == oldSize + 1);
  if (!OVQ_ASSERT(isResized))
    return;
  (*points)[oldSize] = point;
}

QPolygon clipToEdge(const QPolygon &inPoints, EdgeDirection direction, const QPoint &edgeStart)
{
  if (!OVQ_ASSERT(!inPoints.isEmpty()))
    return inPoints;

  QPolygon outPoints;
  // Starting from the last point makes the closing edge of the outline the first one handled.
  QPoint previous = inPoints.last();
  bool isPreviousInside = isInsideEdge(previous, direction, edgeStart);
  for (const QPoint &current : inPoints) {
    const bool isCurrentInside = isInsideEdge(current, direction, edgeStart);
    if (isCurrentInside) {
      // Entering adds the crossing before the point itself, which keeps the outline in order;
      // leaving adds the crossing alone, and an edge wholly outside adds nothing.
      if (!isPreviousInside)
        appendPoint(&outPoints, edgeCrossing(previous, current, direction, edgeStart));
      appendPoint(&outPoints, current);
    } else if (isPreviousInside) {
      appendPoint(&outPoints, edgeCrossing(previous, current, direction, edgeStart));
    }
    previous = current;
    isPreviousInside = isCurrentInside;
  }
  return outPoints;
}
}

int OvQGeometry::clipLine(OvQ::DoublePoint &p, OvQ::DoublePoint &q, const OvQ::DoubleRect &rect)
{
  int codeP = outCode(p, rect);
  int codeQ = outCode(q, rect);
  if ((codeP == 0) && (codeQ == 0))
    return CLIP_INSIDE;

  while ((codeP != 0) || (codeQ != 0)) {
    // Both ends beyond the same side: nothing of the segment is left, even
    // when an end has been moved already.
    if ((codeP & codeQ) != 0)
      return CLIP_OUTSIDE;

    // Each pass moves one end to one side. With the rectangle 0..10, p (-10,-5) and q (10,15): p
    // goes to (-5,0), still left, then to (0,5); after that q goes to (5,10).
    const bool isMovingP = (codeP != 0);
    const int code = isMovingP ? codeP : codeQ;
    OvQ::DoublePoint moved;
    if ((code & (OUT_BOTTOM | OUT_TOP)) != 0) {
      moved.y = ((code & OUT_BOTTOM) != 0) ? rect.bottom : rect.top;
      // The divisor is not zero: the check above has ruled out that both ends lie beyond this
      // side, so their y values differ. The same holds for x in the other branch.
      moved.x = p.x + (q.x - p.x) * (moved.y - p.y) / (q.y - p.y);
    } else {
      moved.x = ((code & OUT_RIGHT) != 0) ? rect.right : rect.left;
      moved.y = p.y + (q.y - p.y) * (moved.x - p.x) / (q.x - p.x);
    }
    if (isMovingP) {
      p = moved;
      codeP = outCode(p, rect);
    } else {
      q = moved;
      codeQ = outCode(q, rect);
    }
  }
  return CLIP_CLIPPED;
}

QPolygon OvQGeometry::clipPolygon(const QPolygon &polygon, const OvQ::DoubleRect &rect)
{
  // The conversion drops the fraction toward zero, so 10.9 becomes 10 and -3.7 becomes -3.
  const int left = static_cast<int>(rect.left);
  const int top = static_cast<int>(rect.top);
  const int right = static_cast<int>(rect.right);
  const int bottom = static_cast<int>(rect.bottom);

  // The corners are taken clockwise to match the directions; each one only has to lie on its
  // edge's line.
  QPolygon result = clipToEdge(polygon, EDGE_RIGHTWARD, QPoint(left, top));
  result = clipToEdge(result, EDGE_DOWNWARD, QPoint(right, top));
  result = clipToEdge(result, EDGE_LEFTWARD, QPoint(right, bottom));
  result = clipToEdge(result, EDGE_UPWARD, QPoint(left, bottom));
  return result;
}

int OvQGeometry::clipLineToPolygon(OvQ::DoublePoint &p, OvQ::DoublePoint &q,
                                   const QPolygon &polygon)
{
  OvQ::DoublePoint crossings[2];
  int crossingCount = 0;
  if (!polygon.isEmpty()) {
    QPoint previous = polygon.last();
    for (const QPoint &current : polygon) {
      OvQ::DoublePoint crossing;
      if (intersectSegments(p, q, OvQ::DoublePoint{double(previous.x()), double(previous.y())},
                            OvQ::DoublePoint{double(current.x()), double(current.y())},
                            crossing)) {
        // The count runs on past two, but only the first two crossings are stored, so the array is
        // not overrun.
        if (crossingCount < 2)
          crossings[crossingCount] = crossing;
        crossingCount++;
      }
      previous = current;
    }
  }

  if (crossingCount == 2) {
    const OvQ::DoublePoint &first = crossings[0];
    const OvQ::DoublePoint &second = crossings[1];
    // Crossings come in the order of the polygon's edges, not along the segment. For p (0,5) and q
    // (20,5) with crossings found at x = 15 and then x = 5, the order is reversed, so p becomes
    // (5,5) and q (15,5) and the segment keeps its direction. A vertical segment is ordered by y.
    bool isInOrder = true;
    if (p.x != q.x)
      isInOrder = ((p.x < q.x) == (first.x < second.x));
    else if (p.y != q.y)
      isInOrder = ((p.y < q.y) == (first.y < second.y));
    else
      return CLIP_CLIPPED;
    p = isInOrder ? first : second;
    q = isInOrder ? second : first;
    return CLIP_CLIPPED;
  }
  if (crossingCount > 2)
    return CLIP_OUTSIDE;

  // The point test takes whole numbers, so the ends are truncated for it; p and q themselves keep
  // their fractions.
  const bool isPInside =
      isPointInPolygon(QPoint(static_cast<int>(p.x), static_cast<int>(p.y)), polygon);
  const bool isQInside =
      isPointInPolygon(QPoint(static_cast<int>(q.x), static_cast<int>(q.y)), polygon);
  if (crossingCount == 0)
    return (isPInside && isQInside) ? CLIP_INSIDE : CLIP_OUTSIDE;

  // With one crossing the inside end stays and the other moves to the boundary.
  if (isPInside) {
    q = crossings[0];
    return CLIP_CLIPPED;
  }
  if (isQInside) {
    p = crossings[0];
    return CLIP_CLIPPED;
  }
  return CLIP_OUTSIDE;
}

// Solves y = slope * x + intercept for both segments, then checks that the solution lies within
// both. The result is written only when true is returned.
bool OvQGeometry::intersectSegments(const OvQ::DoublePoint &p, const OvQ::DoublePoint &q,
                                    const OvQ::DoublePoint &r, const OvQ::DoublePoint &s,
                                    OvQ::DoublePoint &result)
{
  // A vertical segment has no slope, as the division would be by zero, so each combination with
  // one is handled apart below.
  const bool isFirstVertical = (p.x == q.x);
  const bool isSecondVertical = (r.x == s.x);
  double slope1 = 0;
  double intercept1 = 0;
  double slope2 = 0;
  double intercept2 = 0;
  if (!isFirstVertical) {
    slope1 = (q.y - p.y) / (q.x - p.x);
    intercept1 = p.y - slope1 * p.x;
  }
  if (!isSecondVertical) {
    slope2 = (s.y - r.y) / (s.x - r.x);
    intercept2 = r.y - slope2 * r.x;
  }

  if (!isFirstVertical && !isSecondVertical) {
    if (slope1 != slope2) {
      // For (0,0)-(10,10) and (0,10)-(10,0) the slopes are 1 and -1 and the intercepts 0 and 10,
      // so x = 10 / 2 = 5 and y = 5.
      const double x = (intercept2 - intercept1) / (slope1 - slope2);
      const double y = slope1 * x + intercept1;
      if (isBetween(x, p.x, q.x) && isBetween(y, p.y, q.y) && isBetween(x, r.x, s.x) &&
          isBetween(y, r.y, s.y)) {
        result = OvQ::DoublePoint{x, y};
        return true;
      }
      return false;
    }
    if (intercept1 != intercept2)
      return false;
    // One line: report an end of the second segment lying on the first.
    if (isBetween(r.x, p.x, q.x) && isBetween(r.y, p.y, q.y)) {
      result = r;
      return true;
    }
    if (isBetween(s.x, p.x, q.x) && isBetween(s.y, p.y, q.y)) {
      result = s;
      return true;
    }
    return false;
  }

  if (isFirstVertical && !isSecondVertical) {
    // The crossing can only be at the vertical segment's x, so the other line is evaluated there.
    if (!isBetween(p.x, r.x, s.x))
      return false;
    const double y = slope2 * p.x + intercept2;
    if (isBetween(y, p.y, q.y) && isBetween(y, r.y, s.y)) {
      result = OvQ::DoublePoint{p.x, y};
      return true;
    }
    return false;
  }

  if (!isFirstVertical && isSecondVertical) {
    if (!isBetween(r.x, p.x, q.x))
      return false;
    const double y = slope1 * r.x + intercept1;
    if (isBetween(y, p.y, q.y) && isBetween(y, r.y, s.y)) {
      result = OvQ::DoublePoint{r.x, y};
      return true;
    }
    return false;
  }

  // Both are vertical here, so with different x they are parallel and cannot meet.
  if (p.x != r.x)
    return false;
  if (isBetween(p.y, r.y, s.y)) {
    result = p;
    return true;
  }
  if (isBetween(q.y, r.y, s.y)) {
    result = q;
    return true;
  }
  return false;
}

bool OvQGeometry::isPointInPolygon(const QPoint &point, const QPolygon &polyPoints)
{
  if (!OVQ_ASSERT(polyPoints.count() > 0))
    return false;

  // Each edge crossed to the right of the point flips the answer. In a square 0..10, (5,5) passes
  // only the edge at x = 10 and ends up inside.
  bool isInside = false;
  QPoint previous = polyPoints.last();
  for (const QPoint &current : polyPoints) {
    // Each edge includes its smaller y and leaves out its larger one, so a vertex between a rising
    // and a falling edge is not missed or counted wrongly. Horizontal edges match neither test,
    // which keeps the division below from being by zero.
    if (((point.y() >= previous.y()) && (point.y() < current.y())) ||
        ((point.y() >= current.y()) && (point.y() < previous.y()))) {
      // 64 bits: millimetre coordinates overflow an int in the product.
      const qint64 edgeX =
          current.x() + static_cast<qint64>(previous.x() - current.x()) * (point.y() - current.y()) /
                            (previous.y() - current.y());
      if (point.x() < edgeX)
        isInside = !isInside;
    }
    previous = current;
  }
  return isInside;
}
