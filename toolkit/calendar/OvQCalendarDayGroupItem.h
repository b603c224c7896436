#ifndef OVQCALENDARDAYGROUPITEM_H
#define OVQCALENDARDAYGROUPITEM_H

#include "OvQCalendarDayItem.h"

#include <QPointer>

#include <vector>

class OvQHBox;
class OvQListBox;
class OvQSchedGroupData;
class OvQTaskListData;
class QGridLayout;
class QListWidgetItem;

/// The calendar item of a group of routes placed in the schedule: a list
/// box of the group's routes, one row a route in the group's order, kept in
/// step with the group's list, and along the left edge the sign of the
/// group's kind: loop icons down the item for a continuous loop, a downward
/// arrow for an ordered list, nothing for a random group.
///
/// Clicking a row selects the group on the day; Right on the selected group
/// (handled by the view) moves the keyboard focus into the list and Left
/// gives it back. The group, its list and every route connected are held by
/// guarded pointers. Route names are shown as plain text. GUI thread only.
class OvQCalendarDayGroupItem : public OvQCalendarDayItem
{
  Q_OBJECT

public:
  explicit OvQCalendarDayGroupItem(OvQCalendarDay *calendarDay, const char *name = nullptr);
  ~OvQCalendarDayGroupItem() override;

  int itemKind() override;
  /// The group's display name, "Group" without a group.
  QString itemName() override;
  /// Anything but a schedule group counts as none.
  void setSchedInfo(OvQHasSchedTime *schedInfo) override;
  void updateCursor(const QPoint &pos, int height) override;
  QColor applyStatusColor(int stateIndex) override;

  /// The list of the group's routes.
  OvQListBox *listBox() const { return myListBox; }

  /// The loop icon of unfinished and of finished groups.
  static QPixmap loopPixmap();
  static QPixmap finishedLoopPixmap();

public slots:
  virtual void handleTaskAdded(const QString &listName, const QString &taskName, int taskIndex);
  virtual void handleAboutToRemoveTask(const QString &listName, const QString &taskName, int taskIndex);
  virtual void handleTaskNameChanged(const QString &newName, const QString &oldName);
  virtual void handleClicked(QListWidgetItem *item);
  virtual void handleSelectionChanged();

public:
  /// Inserts the row of the group's route at the index and follows its name.
  void insertTask(int taskIndex);

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  /// Forgets the group's list and routes and empties the rows.
  void detachRoutes();

  QPointer<OvQSchedGroupData> mySchedGroupData;
  OvQHBox *myContainer;
  OvQListBox *myListBox;
  QGridLayout *myGridLayout;
  /// The group's list as connected.
  QPointer<OvQTaskListData> myGroupTaskList;
  /// The routes whose names the rows follow.
  std::vector<QPointer<QObject>> myRouteObjects;
};

#endif // OVQCALENDARDAYGROUPITEM_H
