#ifndef OVQCALENDARDAYTASKITEM_H
#define OVQCALENDARDAYTASKITEM_H

#include "OvQCalendarDayItem.h"

#include <QPointer>

class OvQSchedTaskData;

/// The calendar item of a task placed in the schedule: titled with the
/// task's name and parameter values, which it follows through the task's
/// taskParamsChanged(); coloured in the task colours. The task is held by a
/// guarded pointer.
class OvQCalendarDayTaskItem : public OvQCalendarDayItem
{
  Q_OBJECT

public:
  explicit OvQCalendarDayTaskItem(OvQCalendarDay *calendarDay, const char *name = nullptr);
  ~OvQCalendarDayTaskItem() override;

  int itemKind() override;
  /// The task's text with its parameters, "NULL Task" without a task.
  QString itemName() override;
  /// Anything but a scheduled task counts as none.
  void setSchedInfo(OvQHasSchedTime *schedInfo) override;
  QColor applyStatusColor(int stateIndex) override;

public slots:
  virtual void handleParamsChanged();

protected:
  QPointer<OvQSchedTaskData> mySchedTaskData;
};

#endif // OVQCALENDARDAYTASKITEM_H
