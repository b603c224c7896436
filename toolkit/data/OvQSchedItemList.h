#ifndef OVQSCHEDITEMLIST_H
#define OVQSCHEDITEMLIST_H

#include "OvQHasSchedTime.h"

#include <QList>

/// A list of schedule items that sorts by start time, earliest first; used
/// when a schedule is written out. It does not own its items.
class OvQSchedItemList : public QList<OvQHasSchedTime *>
{
public:
  OvQSchedItemList() = default;
  OvQSchedItemList(const OvQSchedItemList &) = default;
  OvQSchedItemList &operator=(const OvQSchedItemList &) = default;
  virtual ~OvQSchedItemList() = default;

  /// Sorts ascending by compareItems(); items comparing as 0 keep no
  /// defined order.
  void sort();

  /// The seconds from item2's start to item1's start (whole days counted
  /// exactly, the time of day truncated to the second): negative when item1
  /// starts earlier. 0, with an assertion warning, when either is null.
  virtual int compareItems(OvQHasSchedTime *item1, OvQHasSchedTime *item2);
};

#endif // OVQSCHEDITEMLIST_H
