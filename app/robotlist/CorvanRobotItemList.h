#ifndef CORVANROBOTITEMLIST_H
#define CORVANROBOTITEMLIST_H

#include <QList>

class CorvanRobotListItem;

/// The robot list's items in row order, sorted by robot name in the locale's
/// collation (an empty name compares by code points). Robots of equal names
/// keep no particular order among themselves. The items are not owned.
///
///   CorvanRobotItemList items;
///   int row = items.inSort(item);   // the row the new item takes
class CorvanRobotItemList
{
public:
  CorvanRobotItemList();
  ~CorvanRobotItemList();

  /// Below 0 when the first item sorts before the second, 0 when equal,
  /// above 0 after; a null item sorts before every other item.
  static int compareItems(const CorvanRobotListItem *first, const CorvanRobotListItem *second);

  /// Inserts the item after every item that does not sort after it; its
  /// index.
  int inSort(CorvanRobotListItem *item);
  void append(CorvanRobotListItem *item);
  /// Sorts the whole list.
  void sort();
  /// Takes the item out; false when it was not in the list.
  bool remove(CorvanRobotListItem *item);
  void clear();

  int count() const { return myItems.size(); }
  bool isEmpty() const { return myItems.isEmpty(); }
  /// The item at the index; null out of range.
  CorvanRobotListItem *at(int index) const;
  /// The index of the item; -1 when not in the list.
  int indexOf(const CorvanRobotListItem *item) const;

  QList<CorvanRobotListItem *>::const_iterator begin() const { return myItems.cbegin(); }
  QList<CorvanRobotListItem *>::const_iterator end() const { return myItems.cend(); }

private:
  QList<CorvanRobotListItem *> myItems;
};

#endif // CORVANROBOTITEMLIST_H
