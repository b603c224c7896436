#ifndef OVQCALENDARDAY_H
#define OVQCALENDARDAY_H

#include "OvQCalendarDayItemList.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <map>

class OvQCalendarDayItem;
class OvQCalendarDayView;
class OvQHasSchedTime;
class QPainter;

/// The canvas of the schedule calendar: a widget as tall as the hours it
/// shows (24 rows of hourHeight() pixels, 64 by default), with the hour
/// labels in a column on the left and the schedule's items to their right.
///
/// The day owns the calendar's time-to-pixel geometry (timeAt(), yAt()).
/// With a start time that has a date (the dated mode) positions count
/// seconds from that date-time; with a null date (the time-of-day mode, the
/// default, from 00:00) only times of day count and the hours wrap round.
///
/// It makes items for schedule entries (a route, group or task item by the
/// entry's class), keeps them sorted in items(), lays overlapping items out
/// as a staircase 25 pixels a step, and keeps at most one selected. Removed
/// items are not deleted: they wait hidden in a pool of their kind for the
/// next entry of that kind. An item whose entry is destroyed is taken back
/// the same way. The view (OvQCalendarDayView) makes the day, gives it the
/// schedule data and creates the items:
///
///   day->setLayoutDeferred(true);
///   for (OvQHasSchedTime *entry : entries) day->createItem(entry);
///   day->layoutItems();
///   day->setLayoutDeferred(false);
///
/// GUI thread only; entries are read through their own locking accessors.
class OvQCalendarDay : public QWidget
{
  Q_OBJECT

public:
  static constexpr int HOURS_PER_DAY = 24;
  /// The horizontal step between overlapping items.
  static constexpr int OVERLAP_STEP = 25;

  /// The view passes itself and its viewport; without a view the day only
  /// warns and stays empty.
  OvQCalendarDay(OvQCalendarDayView *calendarDayView, QWidget *parent = nullptr,
                 const char *name = nullptr);
  ~OvQCalendarDay() override;

  virtual OvQCalendarDayView *calendarDayView();
  /// x of the line between the hour labels and the items.
  virtual int itemColumnX();
  virtual QDateTime startTime();
  virtual QDateTime timeAt(int y);
  virtual int yAt(const QDateTime &time);
  /// The item at (itemColumnX() + 1, y), or null.
  virtual OvQCalendarDayItem *itemAt(int y);
  virtual OvQCalendarDayItem *itemAt(const QDateTime &time);
  virtual OvQCalendarDayItem *findItem(OvQHasSchedTime *schedInfo);
  /// A pooled or new item of the entry's kind, showing the entry.
  virtual OvQCalendarDayItem *createItem(OvQHasSchedTime *schedInfo);
  /// Takes the item off the day into its pool; false when it is not on it.
  virtual bool removeItem(OvQCalendarDayItem *item);
  virtual void removeAllItems();
  virtual void setItemSelected(OvQCalendarDayItem *item, bool selected);
  virtual void clearSelection();
  /// Only stores the time; a subclass moves the items.
  virtual void setStartTime(const QDateTime &startTime);
  /// 1 to 24.
  virtual void setHoursShown(int hours);

public slots:
  virtual void handleItemSelectionChanged(bool selected);

public:
  /// Empties the day and follows another schedule data (not owned).
  virtual void setData(QObject *scheduleData);
  virtual QObject *scheduleData();
  virtual void setLayoutDeferred(bool deferred);
  virtual void addItem(OvQCalendarDayItem *item);
  /// The most recently pooled item of the kind, taken out of the pool; null
  /// when there is none.
  virtual OvQCalendarDayItem *takeCachedItem(int kind);
  /// Called at the end of every paint; draws nothing here.
  virtual void paintOverlay(QPainter *painter);

  OvQCalendarDayItem *selectedItem() const { return mySelectedItem; }
  int hoursShown() const { return myHoursShown; }
  int hourHeight() const { return myHourHeight; }
  void setHourHeight(int hourHeight);
  double pixelsPerMinute() const { return myHourHeight / 60.0; }
  bool isLayoutDeferred() const { return myIsLayoutDeferred; }
  /// Sorts, stacks and offsets the items, then places each.
  void layoutItems();
  /// The items on the day, sorted as of the last layout or addition.
  const OvQCalendarDayItemList &items() const { return myItems; }
  /// The idle items waiting in the pool of a kind.
  int cachedItemCount(int kind) const;

  /// Pixels of minutes at an hour height: the truncated product; exact in
  /// integers.
  static int minutesToPixels(int minutes, int hourHeight);

protected slots:
  /// An entry shown by an item is going: its item goes to the pool.
  void handleSchedInfoDestroyed(QObject *entry);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

  /// Whether the start time has a date.
  bool isDatedMode() const;
  /// Takes the item off the day into its pool, without a layout; false
  /// when it is not on the day.
  bool takeBackItem(OvQCalendarDayItem *item);

  OvQCalendarDayView *myCalendarDayView;
  QPointer<QObject> myScheduleData;
  QColor myLabelColumnColor;
  QColor myLineColor;
  QColor myNoonColor;
  int myItemColumnX;
  int myFontHeight;
  OvQCalendarDayItemList myItems;
  OvQCalendarDayItem *mySelectedItem;
  bool myIsLayoutDeferred;
  std::map<int, OvQCalendarDayItemList> myItemPool;
  QDateTime myStartTime;
  int myHoursShown;
  int myHourHeight;
};

#endif // OVQCALENDARDAY_H
