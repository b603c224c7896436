/*
 * Keeps a day's items in display order, with sort() and inSort() both relying on the virtual
 * compareItems(). Positions are read live from the widgets, so the list must be sorted again after
 * items move or change height.
 */
#include "OvQCalendarDayItemList.h"

#include "OvQCalendarDayItem.h"

#include <algorithm>
#include <functional>

void OvQCalendarDayItemList::sort()
{
  std::stable_sort(begin(), end(), [this](OvQCalendarDayItem *item1, OvQCalendarDayItem *item2) {
    return compareItems(item1, item2) < 0;
  });
}

void OvQCalendarDayItemList::inSort(OvQCalendarDayItem *item)
{
  // The binary search needs a list already sorted by the same comparison.
  auto place = std::upper_bound(begin(), end(), item,
                                [this](OvQCalendarDayItem *item1, OvQCalendarDayItem *item2) {
                                  return compareItems(item1, item2) < 0;
                                });
  insert(place, item);
}

int OvQCalendarDayItemList::compareItems(OvQCalendarDayItem *item1, OvQCalendarDayItem *item2) const
{
  if (item1 == item2)
    return 0;
  if (item1 == nullptr)
    return -1;
  if (item2 == nullptr)
    return 1;
  if (item1->y() != item2->y())
    return item1->y() < item2->y() ? -1 : 1;
  // The longer of two items starting together comes first.
  if (item1->height() != item2->height())
    return item1->height() > item2->height() ? -1 : 1;
  // std::less orders unrelated pointers consistently, which a plain comparison does not guarantee.
  return std::less<OvQCalendarDayItem *>()(item1, item2) ? -1 : 1;
}
