/*
 * Fills a scan's point vector through a running index: preparePoints() makes entries ahead,
 * storeNextPoint() overwrites or extends them, and freePoints() resets both.
 */
#include "OvQMapScan.h"

#include "OvMapScan.h"

#include <algorithm>

void OvQMapScan::preparePoints(int count)
{
  const int limit = std::min(count, OvMapScan::MAX_RESERVED_ENTRIES);
  if (limit > 0 && myPoints.size() < static_cast<size_t>(limit))
    myPoints.resize(static_cast<size_t>(limit), QPoint(0, 0));
}

void OvQMapScan::storeNextPoint(const QPoint &point)
{
  const size_t index = static_cast<size_t>(std::max(0, myPointIndex));
  if (index < myPoints.size())
  {
    myPoints[index] = point;
  }
  else
  {
    // Fill any gap so that the point still lands at its position.
    if (index > myPoints.size())
      myPoints.resize(index, QPoint(0, 0));
    myPoints.push_back(point);
  }
  myPointIndex = static_cast<int>(index) + 1;
}

void OvQMapScan::freePoints()
{
  // Swapping with an empty vector releases the memory, whereas clear() would keep the capacity.
  std::vector<QPoint>().swap(myPoints);
  myPointIndex = 0;
}
