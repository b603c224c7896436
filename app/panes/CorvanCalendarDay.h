#ifndef CORVANCALENDARDAY_H
#define CORVANCALENDARDAY_H

#include "OvQCalendarDay.h"

#include <QDateTime>
#include <QPixmap>
#include <QRect>

class CorvanCalendarDayToolTip;
class OvQScheduleData;
class QTimer;

/// The day of the schedule box's calendar, pinned to the robot's clock: it
/// starts hoursBefore() (8) hours before the robot's current hour, so the 24
/// hours shown hold 8 hours of history and 16 ahead, and a marker pixmap
/// beside the hour labels shows the robot's current time.
///
/// The robot's time is the scheduler's time its server reports
/// (OvQScheduleData::schedulerTime()), never the local clock. A timer ticks
/// every second (handleTimeout()): it moves the marker, and when the robot's
/// hour has moved on it moves the day's start with it, scrolling the view so
/// that a visible marker keeps its place on screen while the hours slide
/// under it. Every item gets a tool tip with its label, status and times
/// (CorvanCalendarDayItemToolTip); the marker has one with the robot's name
/// and time (CorvanCalendarDayToolTip).
///
/// The view (CorvanCalendarDayView) makes the day; the schedule data is not
/// owned. GUI thread only.
class CorvanCalendarDay : public OvQCalendarDay
{
  Q_OBJECT

public:
  static constexpr int DEFAULT_HOURS_BEFORE = 8;
  static constexpr int TIMER_INTERVAL_MSECS = 1000;

  CorvanCalendarDay(OvQCalendarDayView *calendarDayView, QWidget *parent = nullptr, const char *name = nullptr);
  ~CorvanCalendarDay() override;

  CorvanCalendarDay(const CorvanCalendarDay &) = delete;
  CorvanCalendarDay &operator=(const CorvanCalendarDay &) = delete;

  /// The base's item, with an item tool tip attached.
  OvQCalendarDayItem *createItem(OvQHasSchedTime *schedInfo) override;
  /// Moves the start and the items, with the updates held back meanwhile.
  void setStartTime(const QDateTime &startTime) override;
  void setHoursShown(int hours) override;
  /// The base's data; then the start follows the robot's time when known.
  void setData(QObject *scheduleData) override;
  /// Draws the robot-time marker.
  void paintOverlay(QPainter *painter) override;

public slots:
  /// Once a second: follows the robot's time with the marker and the start.
  virtual void handleTimeout();

public:
  /// Switches the updates of every item widget.
  virtual void setItemsUpdatesEnabled(bool on);
  /// Moves the start; a visible marker stays where it was on screen. With
  /// manageUpdates the day and its items are not repainted meanwhile.
  virtual void moveStartTime(const QDateTime &startTime, bool manageUpdates);

  /// The schedule as schedule data; null without one or for another kind.
  OvQScheduleData *schedule();
  int hoursBefore() const { return myHoursBefore; }
  bool isMarkerVisible() const { return myIsMarkerVisible; }
  /// In day coordinates.
  QRect markerRect() const { return myMarkerRect; }
  QTimer *timer() const { return myTimer; }
  CorvanCalendarDayToolTip *toolTip() const { return myToolTip; }
  /// The whole hour of the time, hoursBefore hours earlier; null for a null
  /// time.
  static QDateTime robotHourStart(const QDateTime &time, int hoursBefore = DEFAULT_HOURS_BEFORE);

protected:
  /// The vertical scroll position of the view, when there is one.
  void scrollViewBy(int deltaY);
  /// The part of the day the view shows, in day coordinates; the whole day
  /// without a view.
  QRect visibleContentsRect();

  int myHoursBefore;
  QPixmap myMarkerPixmap;
  bool myIsMarkerVisible;
  QRect myMarkerRect;
  QTimer *myTimer; // child of the day
  CorvanCalendarDayToolTip *myToolTip; // child of the day
};

#endif // CORVANCALENDARDAY_H
