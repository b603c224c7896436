/*
 * Shows a scheduled task with its parameters as the title. Setting an entry and a later parameter
 * change both go through handleParamsChanged(), which rebuilds the title from the task held at
 * that moment.
 */
#include "OvQCalendarDayTaskItem.h"

#include "OvQSchedTaskData.h"

OvQCalendarDayTaskItem::OvQCalendarDayTaskItem(OvQCalendarDay *calendarDay, const char *name)
    : OvQCalendarDayItem(calendarDay, name)
{
}

OvQCalendarDayTaskItem::~OvQCalendarDayTaskItem() = default;

int OvQCalendarDayTaskItem::itemKind()
{
  return KIND_TASK;
}

QString OvQCalendarDayTaskItem::itemName()
{
  if (mySchedTaskData.isNull())
    return QStringLiteral("NULL Task");
  return mySchedTaskData->taskTextWithParams();
}

void OvQCalendarDayTaskItem::setSchedInfo(OvQHasSchedTime *schedInfo)
{
  OvQSchedTaskData *schedTask = dynamic_cast<OvQSchedTaskData *>(schedInfo);
  if (schedTask != nullptr && schedTask == mySchedTaskData.data())
    return;
  if (!mySchedTaskData.isNull())
    disconnect(mySchedTaskData.data(), nullptr, this, nullptr);
  // Must be set before handleParamsChanged() runs below, which reads the task from this member.
  mySchedTaskData = schedTask;
  OvQCalendarDayItem::setSchedInfo(schedTask);
  if (schedTask != nullptr)
    connect(schedTask, SIGNAL(taskParamsChanged()), this, SLOT(handleParamsChanged()));
  // Called directly because the signal reports only later changes; without a task this clears the
  // title.
  handleParamsChanged();
}

void OvQCalendarDayTaskItem::handleParamsChanged()
{
  setTitle(mySchedTaskData.isNull() ? QString() : mySchedTaskData->taskTextWithParams());
}

QColor OvQCalendarDayTaskItem::applyStatusColor(int stateIndex)
{
  const QColor color = taskColor(stateIndex);
  setBackground(color);
  return color;
}
