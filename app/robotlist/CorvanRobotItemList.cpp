/*
 * Keeps the robot list's item pointers in row order through one comparison shared by inSort() and
 * sort(); append() ignores that order, so sort() must run before the next inSort().
 */
#include "CorvanRobotItemList.h"

#include "CorvanRobotListItem.h"

#include <QString>

#include <algorithm>

CorvanRobotItemList::CorvanRobotItemList() = default;

CorvanRobotItemList::~CorvanRobotItemList() = default;

int CorvanRobotItemList::compareItems(const CorvanRobotListItem *first, const CorvanRobotListItem *second)
{
  // Two nulls must compare equal, since the standard algorithms need a strict weak ordering.
  if (first == nullptr && second == nullptr)
    return 0;
  if (first == nullptr)
    return -1;
  if (second == nullptr)
    return 1;
  const QString firstKey = first->getSortKey();
  const QString secondKey = second->getSortKey();
  // An empty key sorts before a non-empty one, and two empty keys are equal.
  if (firstKey.isEmpty() || secondKey.isEmpty())
    return firstKey.compare(secondKey);
  return QString::localeAwareCompare(firstKey, secondKey);
}

int CorvanRobotItemList::inSort(CorvanRobotListItem *item)
{
  // The binary search needs a list already in order. With keys A, B, B, C a new B gets index 3,
  // the place of C.
  auto position = std::upper_bound(myItems.begin(), myItems.end(), item,
                                   [](const CorvanRobotListItem *value, const CorvanRobotListItem *element) {
                                     return compareItems(value, element) < 0;
                                   });
  const int index = static_cast<int>(position - myItems.begin());
  myItems.insert(index, item);
  return index;
}

void CorvanRobotItemList::append(CorvanRobotListItem *item)
{
  myItems.append(item);
}

void CorvanRobotItemList::sort()
{
  // Stable, so items with equal keys stay in the order they were appended.
  std::stable_sort(myItems.begin(), myItems.end(),
                   [](const CorvanRobotListItem *first, const CorvanRobotListItem *second) {
                     return compareItems(first, second) < 0;
                   });
}

bool CorvanRobotItemList::remove(CorvanRobotListItem *item)
{
  return myItems.removeOne(item);
}

void CorvanRobotItemList::clear()
{
  // Drops the pointers only; the item widgets live on.
  myItems.clear();
}

CorvanRobotListItem *CorvanRobotItemList::at(int index) const
{
  // Callers may pass currentRow() unchecked, which is -1 without a current row.
  return index >= 0 && index < myItems.size() ? myItems.at(index) : nullptr;
}

int CorvanRobotItemList::indexOf(const CorvanRobotListItem *item) const
{
  // The cast only matches the list's element type; the item is not modified.
  return static_cast<int>(myItems.indexOf(const_cast<CorvanRobotListItem *>(item)));
}
