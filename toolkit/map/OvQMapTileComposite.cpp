#include "OvQMapTileComposite.h"

#include "OvQAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

OvQMapTileComposite::OvQMapTileComposite(OvQMapTile *sourceTile, int xCount, int yCount,
                                         int threshold)
  : OvQMapTile(sourceTile->tileRect(), sourceTile->resolution(), sourceTile->layer(),
               sourceTile->scanType()),
    myPointCount(sourceTile->pointCount()),
    myIsRemoved(false)
{
  myPoints = sourceTile->points();
  subdivide(sourceTile, xCount, yCount, threshold);
}

OvQMapTileComposite::~OvQMapTileComposite()
{
  qDeleteAll(myChildren);
}

void OvQMapTileComposite::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                               int detailLevel)
{
  switch (detailLevel)
  {
  case 0:
  case 1:
  case 2:
    drawChildren(view, rect, painter, detailLevel);
    break;
  case 3:
  case 4:
    if (detailLevel == 3 && myChildren.size() < 4)
      drawChildren(view, rect, painter, detailLevel);
    else if (extentInPixels(view) <= 2 && !myIsRemoved)
      paintBoundingRect(painter);
    else
      drawChildren(view, rect, painter, detailLevel);
    break;
  default:
    break;
  }
}

void OvQMapTileComposite::computeBoundingRect()
{
  if (myChildren.isEmpty())
    return;
  OvQ::DoubleRect united = myChildren.first()->boundingRect();
  for (int i = 1; i < myChildren.size(); ++i)
    united = OvQ::unionRect(united, myChildren.at(i)->boundingRect());
  myBoundingRect = united;
}

void OvQMapTileComposite::setVisible(bool isVisible)
{
  OvQMapTile::setVisible(isVisible);
  for (OvQMapTile *child : std::as_const(myChildren))
    child->setVisible(isVisible);
}

int OvQMapTileComposite::pointCount()
{
  return myPointCount;
}

QPolygon OvQMapTileComposite::removedPoints()
{
  QPolygon result;
  if (!myIsRemoved)
    return result;
  for (OvQMapTile *child : std::as_const(myChildren))
    result += child->removedPoints();
  return result;
}

QPolygon OvQMapTileComposite::pointsInRect(const OvQ::DoubleRect &rect, bool mainOnly)
{
  QPolygon result;
  bool isResized = true;
  try
  {
    for (OvQMapTile *child : std::as_const(myChildren))
    {
      const OvQ::DoubleRect &childRect = child->boundingRect();
      if (OvQ::contains(rect, childRect.left, childRect.top) &&
          OvQ::contains(rect, childRect.right, childRect.bottom))
        result += child->points();
      else if (OvQ::intersects(rect, childRect))
        result += child->pointsInRect(rect, mainOnly);
    }
    result.squeeze();
  }
  catch (const std::bad_alloc &)
  {
    isResized = false;
  }
  if (!OVQ_ASSERT(isResized))
    return QPolygon();
  return result;
}

int OvQMapTileComposite::markRemoved(const QPolygon &points)
{
  int moved = 0;
  for (OvQMapTile *child : std::as_const(myChildren))
    moved += child->markRemoved(points);
  if (!myChildren.isEmpty())
    myIsRemoved = true;
  return moved;
}

void OvQMapTileComposite::markAllRemoved()
{
  for (OvQMapTile *child : std::as_const(myChildren))
    child->markAllRemoved();
  if (!myChildren.isEmpty())
    myIsRemoved = true;
}

void OvQMapTileComposite::clearRemoved()
{
  for (OvQMapTile *child : std::as_const(myChildren))
    child->clearRemoved();
}

int OvQMapTileComposite::unmarkRemoved(const QPolygon &points)
{
  int moved = 0;
  for (OvQMapTile *child : std::as_const(myChildren))
    moved += child->unmarkRemoved(points);
  return moved;
}

void OvQMapTileComposite::unmarkAllRemoved()
{
  for (OvQMapTile *child : std::as_const(myChildren))
    child->unmarkAllRemoved();
  if (!myChildren.isEmpty())
    myIsRemoved = false;
}

void OvQMapTileComposite::reset()
{
  for (OvQMapTile *child : std::as_const(myChildren))
    child->reset();
  myBoundingRect = myTileRect;
}

void OvQMapTileComposite::subdivide(OvQMapTile *sourceTile, int xCount, int yCount, int threshold)
{
  // Points come from map files: their spread may exceed the int range, so
  // the grid is computed in doubles and its sizes kept within ints.
  const OvQ::DoubleRect &source = sourceTile->boundingRect();
  const auto toInt = [](double value) {
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
  };
  const int width = toInt(source.right - source.left + 1);
  const int height = toInt(source.bottom - source.top + 1);
  const double originX = toInt(source.left);
  const double originY = toInt(source.top);

  // A grid of one column (or row) spans the whole extent.
  int cellWidth = xCount > 1 ? width / (xCount - 1) : 0;
  int cellHeight = yCount > 1 ? height / (yCount - 1) : 0;
  if (cellWidth <= 0)
  {
    xCount = 1;
    cellWidth = width;
  }
  if (cellHeight <= 0)
  {
    yCount = 1;
    cellHeight = height;
  }
  if (cellWidth <= 0 || cellHeight <= 0)
    return; // a source without extent has no points to split

  // Columns are made on their first point, cells on theirs.
  std::vector<std::vector<OvQMapTile *>> grid(static_cast<size_t>(xCount));
  const QPolygon sourcePoints = sourceTile->points();
  for (const QPoint &point : sourcePoints)
  {
    const double column = std::trunc((point.x() - originX) / cellWidth);
    const double row = std::trunc((point.y() - originY) / cellHeight);
    if (column < 0 || column >= xCount || row < 0 || row >= yCount)
      continue;
    std::vector<OvQMapTile *> &cells = grid[static_cast<size_t>(column)];
    if (cells.empty())
      cells.assign(static_cast<size_t>(yCount), nullptr);
    OvQMapTile *&cell = cells[static_cast<size_t>(row)];
    if (cell == nullptr)
    {
      OvQ::DoubleRect cellRect;
      cellRect.left = originX + column * cellWidth;
      cellRect.top = originY + row * cellHeight;
      cellRect.right = cellRect.left + cellWidth;
      cellRect.bottom = cellRect.top + cellHeight;
      cell = new OvQMapTile(cellRect, myResolution, sourceTile->layer(), sourceTile->scanType());
    }
    cell->addPoint(point, false);
  }

  for (std::vector<OvQMapTile *> &cells : grid)
  {
    for (OvQMapTile *child : cells)
    {
      if (child == nullptr)
        continue;
      if (child->pointCount() == 0)
      {
        delete child;
        continue;
      }
      child->finish();
      if (xCount > 1 && yCount > 1 && child->pointCount() > threshold && child->isSplittable())
      {
        OvQMapTileComposite *composite = new OvQMapTileComposite(child, xCount, yCount, threshold);
        composite->finish();
        delete child;
        child = composite;
      }
      myChildren.append(child);
      child->show();
    }
  }
}

void OvQMapTileComposite::drawChildren(OvQMapView *view, const OvQ::DoubleRect &rect,
                                       QPainter *painter, int detailLevel)
{
  for (OvQMapTile *child : std::as_const(myChildren))
    if (child->isVisible())
      child->draw(view, rect, painter, detailLevel);
}

const QList<OvQMapTile *> &OvQMapTileComposite::children() const
{
  return myChildren;
}
