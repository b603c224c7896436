#ifndef CORVANCALENDARDAYTOOLTIP_H
#define CORVANCALENDARDAYTOOLTIP_H

#include <QObject>
#include <QPointer>
#include <QString>

class CorvanCalendarDay;
class QPoint;

/// The tool tip of the robot-time marker of a calendar day: the robot's
/// name, its current time and its date (with the schedule's label, when it
/// has one). It watches the day's tool-tip events and answers only over the
/// marker. GUI thread only.
class CorvanCalendarDayToolTip : public QObject
{
  Q_OBJECT

public:
  /// Watches the day; the day owns the tip.
  explicit CorvanCalendarDayToolTip(CorvanCalendarDay *calendarDay);
  ~CorvanCalendarDayToolTip() override;

  /// Shows the tip when the point (day coordinates) is on the marker.
  virtual void maybeTip(const QPoint &pos);
  /// The text for a point; null off the marker, or (with an assertion
  /// line) without day or schedule.
  virtual QString tipText(const QPoint &pos);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

  QPointer<CorvanCalendarDay> myCalendarDay;
};

#endif // CORVANCALENDARDAYTOOLTIP_H
