#include "OvQMapTileComposite.h"

#include "OvQAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

OvQMapTileComposite::OvQMapTileComposite(OvQMapTile *sourceTile, int xCount, int yCount,
                                         int threshold)
  : OvQMapTile(sourceTile->tileRect(), sourceTile->resolution(), sourceTile->layer(),
               sourceTile->scanType()),
    myPointCount(sourceTile->pointCount()),
    myIsRemoved(false)
{
  subdivide(sourceTile, xCount, yCount, threshold);
  // A source that could not be split (no extent) is answered from a list
  // of its own.
  if (myRoute.empty() && myPoints.isEmpty())
    myPoints = sourceTile->points();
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

bool OvQMapTileComposite::addPoint(const QPoint &point, bool updateRect)
{
  keepOwnPoints();
  return OvQMapTile::addPoint(point, updateRect);
}

QPolygon OvQMapTileComposite::points()
{
  if (myRoute.empty())
    return myPoints;
  // Each child's points are the source's points of its cell, in the
  // source's order: the route says whose turn each point is.
  std::vector<QPolygon> lists;
  lists.reserve(static_cast<size_t>(myChildren.size()));
  for (OvQMapTile *child : std::as_const(myChildren))
    lists.push_back(child->points());
  std::vector<int> next(lists.size(), 0);
  int nextStray = 0;
  QPolygon result;
  result.reserve(static_cast<int>(myRoute.size()));
  for (const unsigned char route : myRoute)
  {
    if (route == NO_CHILD)
    {
      if (nextStray < myStrayPoints.size())
        result.append(myStrayPoints.at(nextStray++));
    }
    else if (route < lists.size() && next[route] < lists[route].size())
    {
      result.append(lists[route].at(next[route]++));
    }
  }
  return result;
}

void OvQMapTileComposite::keepOwnPoints()
{
  if (myRoute.empty())
    return;
  QPolygon own = points();
  std::vector<unsigned char>().swap(myRoute);
  myStrayPoints = QPolygon();
  myPoints.swap(own);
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
      // A child's all-zero box is its points on the origin, or none at all.
      if (!child->hasBoundingRect())
        continue;
      const OvQ::DoubleRect &childRect = child->boundingRect();
      if (OvQ::contains(rect, childRect.left, childRect.top) &&
          OvQ::contains(rect, childRect.right, childRect.bottom))
        result += child->points();
      else if (child->intersects(rect))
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
  noteContentChanged();
  keepOwnPoints();
  int moved = 0;
  for (OvQMapTile *child : std::as_const(myChildren))
    moved += child->markRemoved(points);
  if (!myChildren.isEmpty())
    myIsRemoved = true;
  return moved;
}

void OvQMapTileComposite::markAllRemoved()
{
  noteContentChanged();
  keepOwnPoints();
  for (OvQMapTile *child : std::as_const(myChildren))
    child->markAllRemoved();
  if (!myChildren.isEmpty())
    myIsRemoved = true;
}

void OvQMapTileComposite::clearRemoved()
{
  keepOwnPoints();
  for (OvQMapTile *child : std::as_const(myChildren))
    child->clearRemoved();
}

int OvQMapTileComposite::unmarkRemoved(const QPolygon &points)
{
  keepOwnPoints();
  int moved = 0;
  for (OvQMapTile *child : std::as_const(myChildren))
    moved += child->unmarkRemoved(points);
  return moved;
}

void OvQMapTileComposite::unmarkAllRemoved()
{
  noteContentChanged();
  keepOwnPoints();
  for (OvQMapTile *child : std::as_const(myChildren))
    child->unmarkAllRemoved();
  if (!myChildren.isEmpty())
    myIsRemoved = false;
}

void OvQMapTileComposite::reset()
{
  noteContentChanged();
  keepOwnPoints();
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

  // A composite split a second time keeps its own list: the route covers
  // one split only.
  keepOwnPoints();
  const bool isRouted = myChildren.isEmpty() && myPoints.isEmpty();

  // Two passes over the points: the first finds each point's cell and
  // counts the points of every cell, so that each child is made with room
  // for exactly its points; the second fills them. Columns are made on
  // their first point, cells on theirs.
  const QPolygon sourcePoints = sourceTile->points();
  const size_t count = static_cast<size_t>(sourcePoints.size());
  std::vector<std::vector<OvQMapTile *>> grid(static_cast<size_t>(xCount));
  std::vector<std::vector<int>> cellCounts(static_cast<size_t>(xCount));
  std::vector<std::pair<int, int>> cellOf(count, std::make_pair(-1, -1));
  for (size_t i = 0; i < count; ++i)
  {
    const QPoint &point = sourcePoints.at(static_cast<int>(i));
    const double column = std::trunc((point.x() - originX) / cellWidth);
    const double row = std::trunc((point.y() - originY) / cellHeight);
    if (column < 0 || column >= xCount || row < 0 || row >= yCount)
      continue;
    const size_t columnIndex = static_cast<size_t>(column);
    const size_t rowIndex = static_cast<size_t>(row);
    std::vector<OvQMapTile *> &cells = grid[columnIndex];
    if (cells.empty())
    {
      cells.assign(static_cast<size_t>(yCount), nullptr);
      cellCounts[columnIndex].assign(static_cast<size_t>(yCount), 0);
    }
    OvQMapTile *&cell = cells[rowIndex];
    if (cell == nullptr)
    {
      OvQ::DoubleRect cellRect;
      cellRect.left = originX + column * cellWidth;
      cellRect.top = originY + row * cellHeight;
      cellRect.right = cellRect.left + cellWidth;
      cellRect.bottom = cellRect.top + cellHeight;
      cell = new OvQMapTile(cellRect, myResolution, sourceTile->layer(), sourceTile->scanType());
    }
    cellCounts[columnIndex][rowIndex]++;
    cellOf[i] = std::make_pair(static_cast<int>(columnIndex), static_cast<int>(rowIndex));
  }
  for (size_t column = 0; column < grid.size(); ++column)
    for (size_t row = 0; row < grid[column].size(); ++row)
      if (grid[column][row] != nullptr)
        grid[column][row]->reservePoints(cellCounts[column][row]);
  for (size_t i = 0; i < count; ++i)
    if (cellOf[i].first >= 0)
      grid[static_cast<size_t>(cellOf[i].first)][static_cast<size_t>(cellOf[i].second)]->addPoint(
          sourcePoints.at(static_cast<int>(i)), false);

  // From here on a cell's count is the index of its child in the list, or
  // NO_CHILD when the cell has none.
  for (size_t column = 0; column < grid.size(); ++column)
  {
    std::vector<OvQMapTile *> &cells = grid[column];
    for (size_t row = 0; row < cells.size(); ++row)
    {
      OvQMapTile *child = cells[row];
      if (child == nullptr)
        continue;
      cellCounts[column][row] = NO_CHILD;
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
      cellCounts[column][row] = static_cast<int>(myChildren.size());
      myChildren.append(child);
      child->show();
    }
  }

  // The order of the source's points, for points(); without room for it in
  // a byte per point the composite keeps a copy of the list instead.
  if (!isRouted)
    return;
  if (myChildren.size() >= NO_CHILD)
  {
    myPoints = sourcePoints;
    return;
  }
  myRoute.resize(count);
  for (size_t i = 0; i < count; ++i)
  {
    const int child = cellOf[i].first < 0
                          ? NO_CHILD
                          : cellCounts[static_cast<size_t>(cellOf[i].first)]
                                      [static_cast<size_t>(cellOf[i].second)];
    myRoute[i] = static_cast<unsigned char>(child);
    if (child == NO_CHILD)
      myStrayPoints.append(sourcePoints.at(static_cast<int>(i)));
  }
  myStrayPoints.squeeze();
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
