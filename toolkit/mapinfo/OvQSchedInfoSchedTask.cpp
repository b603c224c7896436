/*
 * Writes and reads the schedule item line of a single task together with its parameter values.
 * Both directions look the task up by name in the schedule task list, whose entry is the master.
 * Reading overwrites the leading parameters with the values on the line, and writing stops after
 * the last value that has to be kept. Values are matched by position alone, so reordering a
 * master's parameters changes what saved lines mean.
 */
#include "OvQSchedInfoSchedTask.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQSchedTaskData.h"
#include "OvQTaskListData.h"

#include <QDate>
#include <QDateTime>

OvQSchedInfoSchedTask::OvQSchedInfoSchedTask(OvQMapData *mapData, const QString &infoName)
    : OvQSchedInfoSchedItem(mapData, QString::fromLatin1("Task"), infoName)
{
}

OvQSchedInfoSchedTask::~OvQSchedInfoSchedTask() = default;

int OvQSchedInfoSchedTask::masterTaskListIndex()
{
  return OvQMapData::SCHEDULE_TASK_LIST;
}

int OvQSchedInfoSchedTask::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                         OvQTaskListData *taskList, OvQTaskData *task,
                                         const OvConfigArg *param)
{
  if (qobject_cast<OvQSchedTaskData *>(task) == nullptr)
    return 0;
  OvQTaskListData *masterList =
      (mapData() != nullptr) ? mapData()->taskList(OvQMapData::SCHEDULE_TASK_LIST) : nullptr;
  OvQTaskData *masterTask =
      (masterList != nullptr) ? masterList->find(task->taskName(), false) : nullptr;
  // Without a master there is nothing to compare the values with, so the item is not written.
  if (!OVQ_ASSERT(masterTask != NULL))
    return 0;

  const int result = OvQSchedInfoSchedItem::addArgBuilder(lines, taskList, task, param);
  if ((result != 1) || (task->params() == nullptr))
    return result;

  // A result of 1 means the base has appended this item's line, so it is the last one in the list.
  OvArgumentBuilder *line = lines->back();
  const OvConfigArg *lastParam = findLastNonDefaultParam(task, masterTask);
  for (const OvConfigArg &value : *task->params())
  {
    if (!addParamValue(&value, line))
    {
      // Values cut short would read back as the master's: the item is
      // reported and its line dropped, as for the tasks of a route.
      qWarning("OvQSchedInfoSchedTask::addArgBuilder() error saving task %s",
               task->taskName().toLatin1().constData());
      lines->pop_back();
      delete line;
      return 2;
    }
    // The comparison is by address, so the loop has to walk the task's own list by reference. If
    // lastParam is the second of four, two values are written and the other two are left to the
    // master.
    if (&value == lastParam)
      break;
  }
  return result;
}

OvQTaskData *OvQSchedInfoSchedTask::parseTask(OvArgumentBuilder *args)
{
  if (!OVQ_ASSERT((args != NULL) && (args->getArgc() >= 4) && (mapData() != NULL) &&
                  (mapData()->taskList(OvQMapData::SCHEDULE_TASK_LIST) != NULL)))
    return nullptr;

  const QString taskName = stripEnclosing(QString::fromLatin1(args->getArg(1)), '"');
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(taskName)))
    return nullptr;

  OvQTaskData *task = mapData()->taskList(OvQMapData::SCHEDULE_TASK_LIST)->find(taskName, false);
  if (!OVQ_ASSERT(task != NULL))
    return nullptr;

  const QTime time = parseTime(args);
  const int duration = parseDuration(args);
  if (!OVQ_ASSERT(time.isValid() && (duration >= 0)))
    return nullptr;

  OvQSchedTaskData *item = new OvQSchedTaskData(task, QDateTime(QDate(), time));
  item->setDuration(duration);

  bool isOk = true;
  std::list<OvConfigArg> *params = item->params();
  if ((params != nullptr) && !params->empty())
  {
    // Words 0 to 3 are keyword, name, time and duration. With six words, 4 and 5 set the first two
    // parameters and the later ones stay as they are.
    int index = 4;
    for (auto iter = params->begin(); (iter != params->end()) && (index < int(args->getArgc()));
         ++iter, ++index)
    {
      if (!parseParamValue(&*iter, args, index))
      {
        qDebug("OvQSchedInfoSchedTask::process() task %s parameter %s is in error (%s)",
               taskName.toLatin1().constData(), iter->getName(), args->getArg(index));
        isOk = false;
        break;
      }
    }
  }

  // polishTask() runs only when no value failed. The item has not been handed out yet, so it is
  // deleted here.
  if (!isOk || !polishTask(item))
  {
    qWarning("OvQSchedInfoSchedTask::parseTask() error parsing task %s",
             taskName.toLatin1().constData());
    delete item;
    return nullptr;
  }
  return item;
}
