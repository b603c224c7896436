#ifndef OVQCALENDARDAYITEMLIST_H
#define OVQCALENDARDAYITEMLIST_H

#include <QList>

class OvQCalendarDayItem;

/// The items of a calendar day in the order they stand on it: by their y,
/// top first; at the same y the taller item first; then by address, so that
/// the order is total. A null element sorts before every item. The list does
/// not own its items (the day does, as their Qt parent).
class OvQCalendarDayItemList : public QList<OvQCalendarDayItem *>
{
public:
  OvQCalendarDayItemList() = default;
  OvQCalendarDayItemList(const OvQCalendarDayItemList &) = default;
  OvQCalendarDayItemList &operator=(const OvQCalendarDayItemList &) = default;
  virtual ~OvQCalendarDayItemList() = default;

  /// Sorts by compareItems().
  void sort();
  /// Inserts the item at its sorted place in a sorted list (after the items
  /// that compare equal to it).
  void inSort(OvQCalendarDayItem *item);

  /// Negative when item1 stands before item2, 0 for the same item, positive
  /// otherwise.
  virtual int compareItems(OvQCalendarDayItem *item1, OvQCalendarDayItem *item2) const;
};

#endif // OVQCALENDARDAYITEMLIST_H
