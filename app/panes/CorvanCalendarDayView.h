#ifndef CORVANCALENDARDAYVIEW_H
#define CORVANCALENDARDAYVIEW_H

#include "OvQCalendarDayView.h"

class CorvanCalendarDay;
class QResizeEvent;
class QShowEvent;

/// The schedule box's calendar: a scroll view over one CorvanCalendarDay.
/// Once its schedule data is initialized, its first show or resize with a
/// visible height above MIN_SCROLL_HEIGHT scrolls so that the robot's
/// current time (08:00 while the robot has not told it) lies a quarter of
/// the visible height below the top. After that only the marker (see
/// CorvanCalendarDay) or the user scrolls it.
///
///   CorvanCalendarDayView *view = new CorvanCalendarDayView(box);
///   view->setEditable(false);
///   view->setScheduleData(robotSchedule); // not owned
///
/// GUI thread only.
class CorvanCalendarDayView : public OvQCalendarDayView
{
  Q_OBJECT

public:
  /// The visible height the initial scroll waits for, in pixels.
  static constexpr int MIN_SCROLL_HEIGHT = 40;

  /// With createDay the view makes its CorvanCalendarDay.
  explicit CorvanCalendarDayView(QWidget *parent = nullptr, const char *name = nullptr, bool createDay = true);
  ~CorvanCalendarDayView() override;

  /// Null when made without a day.
  CorvanCalendarDay *corvanCalendarDay() const;
  bool isInitialScrollPending() const { return myIsInitialScrollPending; }

public slots:
  /// The initial scroll, done once when it can be.
  virtual void scrollToRobotTime();

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

  bool myIsInitialScrollPending;
};

#endif // CORVANCALENDARDAYVIEW_H
