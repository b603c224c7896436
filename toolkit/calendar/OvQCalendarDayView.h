#ifndef OVQCALENDARDAYVIEW_H
#define OVQCALENDARDAYVIEW_H

#include "OvQScrollView.h"

#include <QPointer>

class OvQCalendarDay;
class OvQCalendarDayItem;
class OvQHasSchedTime;
class OvQTaskListData;

/// A day of a robot's schedule in a scroll view: the calendar day
/// (OvQCalendarDay) with one item per entry of the schedule's first task
/// list. The view follows the list's taskAdded() and aboutToRemoveTask():
/// an added entry is shown and selected, a removed selected entry passes the
/// selection to its successor (or the new last entry). Up and Down step the
/// selection through the entries in time order; Right enters a selected
/// group's list of routes. Dragged items snap to the fifteen-minute grid
/// through snapY() in the time-of-day mode.
///
///   OvQCalendarDayView *view = new OvQCalendarDayView(parent, "calendar");
///   view->setEditable(false);
///   view->setScheduleData(robotSchedule);   // not owned
///
/// The schedule data and its list are held by guarded pointers: when the
/// data goes, its entries' items are taken off the day as the entries are
/// destroyed. The view only reads the schedule. GUI thread only.
class OvQCalendarDayView : public OvQScrollView
{
  Q_OBJECT

public:
  /// Without createDay a subclass brings its own day (setWidget() and
  /// myCalendarDay).
  explicit OvQCalendarDayView(QWidget *parent = nullptr, const char *name = nullptr, bool createDay = true);
  ~OvQCalendarDayView() override;

  /// Shows a schedule data (an OvQScheduleData, or any task with task lists
  /// whose first list holds schedule entries); null shows none.
  virtual void setScheduleData(QObject *scheduleData);
  virtual QObject *scheduleData();
  /// Only for items made or reused from now on.
  virtual void setEditable(bool editable);
  virtual OvQCalendarDayItem *createItem(OvQHasSchedTime *schedInfo);
  virtual bool removeItem(OvQCalendarDayItem *item);
  virtual void removeAllItems();

public slots:
  virtual void handleTaskAdded(const QString &listName, const QString &taskName, int taskIndex);
  virtual void handleAboutToRemoveTask(const QString &listName, const QString &taskName, int taskIndex);

public:
  /// x itself right of the hour labels, else the first column right of them.
  virtual int clampX(int x);
  /// The y of the nearest quarter hour in the time-of-day mode; y itself in
  /// the dated mode.
  virtual int snapY(int y);

  OvQCalendarDay *calendarDay() const { return myCalendarDay; }
  bool isEditable() const { return myIsEditable; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void customEvent(QEvent *event) override;
  /// Receives the viewport's resizes.
  void resizeEvent(QResizeEvent *event) override;
  /// Tab never moves the focus from item to item.
  bool focusNextPrevChild(bool next) override;

  /// The first task list of the schedule data; null without.
  OvQTaskListData *firstTaskList();
  /// Selects the item at a position of the day's list, focuses it and
  /// scrolls it into view.
  void selectItemAt(int position);

  QPointer<QObject> myScheduleDataPtr;
  OvQCalendarDay *myCalendarDay;
  bool myIsEditable;
  /// The list whose signals are connected.
  QPointer<OvQTaskListData> myTaskListPtr;
};

#endif // OVQCALENDARDAYVIEW_H
