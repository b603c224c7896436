/*
 * Reads a task line into a clone of a master task and writes such a task back as a line. process()
 * calls parseTask(), which creates the task, fills its parameters by position and runs
 * polishTask(); the result goes to the current task list or, with no list open, into
 * myUnattachedTask. Writing goes through writeTaskLine(), which finds the master by the task's
 * name and compares values with it. Subclasses keep both paths and override the virtual steps.
 */
#include "OvQRouteInfoTask.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"
#include "OvQ.h"
#include "OvQArgInfoHasParamsHelper.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QtGlobal>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// The bytes are returned by value, so a constData() pointer taken from the result is good only
// within the same full expression.
QByteArray routeTaskLatin1(const QString &text)
{
  return text.toLatin1();
}

} // namespace

OvQRouteInfoTask::OvQRouteInfoTask(OvQMapData *mapData, const QString &infoName)
    : OvQRouteInfoTask(mapData, QString::fromLatin1("Task"), infoName)
{
}

OvQRouteInfoTask::OvQRouteInfoTask(OvQMapData *mapData, const QString &keyword,
                                   const QString &infoName)
    : OvQRouteInfo(mapData, keyword, infoName)
{
}

OvQRouteInfoTask::~OvQRouteInfoTask() = default;

int OvQRouteInfoTask::process(OvArgumentBuilder *args)
{
  // The task kept from this parser's last line, if it went to no list, is
  // of no use any more.
  myUnattachedTask.reset();

  // The current task may still point to the task just freed, so each path below has to set it
  // again before returning.
  OvQTaskData *task = parseTask(args);
  if (task == nullptr)
  {
    qWarning("OvQRouteInfoTask::process() error processing task");
    setCurrentTask(nullptr);
    return 2;
  }

  OvQTaskListData *taskList = currentTaskList();
  if (taskList == nullptr)
  {
    // No list is open (the header failed, or an obsolete list): the line
    // is checked all the same, and the task stays current for the
    // attribute lines that follow. It is kept here until the next line.
    myUnattachedTask.reset(task);
    setCurrentTask(task);
    return 1;
  }

  if (!taskList->append(task, false))
  {
    // A duplicate name, or a task that would make the list contain itself
    // (a macro that refers to itself).
    qWarning("OvQRouteInfoTask::process() task %s cannot be added to %s",
             routeTaskLatin1(task->taskName()).constData(),
             routeTaskLatin1(taskList->taskListName()).constData());
    // A refused task has no owner but this method, and the current task has not been set to it
    // yet.
    delete task;
    setCurrentTask(nullptr);
    return 2;
  }
  setCurrentTask(task);
  return 1;
}

int OvQRouteInfoTask::addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *,
                                    OvQTaskData *task, const OvConfigArg *)
{
  return writeTaskLine(lines, task);
}

OvQTaskData *OvQRouteInfoTask::parseTask(OvArgumentBuilder *args)
{
  if (!OVQ_ASSERT((args != NULL) && (args->getArgc() >= 2)))
    return nullptr;

  const QString taskName = stripEnclosing(QString::fromLatin1(args->getArg(1)), '"');
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(taskName)))
    return nullptr;

  OvQTaskData *task = createTask(taskName);
  if (!OVQ_ASSERT(task != NULL))
  {
    qWarning("OvQRouteInfoTask::process() error creating task %s",
             routeTaskLatin1(taskName).constData());
    return nullptr;
  }

  bool valuesRead = true;
  std::list<OvConfigArg> *params = task->params();
  if (params != nullptr && !params->empty())
  {
    // Values start at argument 2, after the keyword and the name. The loop ends with whichever
    // runs out first: a line of 3 words sets the first parameter and the others keep the clone's
    // values, while words beyond the last parameter are ignored.
    unsigned int index = 2;
    for (auto iter = params->begin(); iter != params->end() && index < args->getArgc();
         ++iter, ++index)
    {
      if (!parseParamValue(&*iter, args, static_cast<int>(index)))
      {
        qDebug("OvQRouteInfoTask::process() task %s parameter %s is in error (%s)",
               routeTaskLatin1(taskName).constData(), iter->getName(), args->getArg(index));
        valuesRead = false;
        break;
      }
    }
  }

  // polishTask() runs only when no value was in error. A failure of either step deletes the task,
  // so a half-read one never reaches the caller.
  if (!valuesRead || !polishTask(task))
  {
    qWarning("OvQRouteInfo::parseTask() error parsing task %s",
             routeTaskLatin1(taskName).constData());
    delete task;
    return nullptr;
  }
  return task;
}

OvQTaskData *OvQRouteInfoTask::createTask(const QString &taskName)
{
  if (!OVQ_ASSERT((!OvQ::isStringEmpty(taskName)) && (mapData() != NULL) &&
                  (mapData()->taskList(masterTaskListIndex()) != NULL)))
    return nullptr;

  OvQTaskData *masterTask = mapData()->taskList(masterTaskListIndex())->find(taskName, false);
  if (masterTask == nullptr)
  {
    qWarning("OvQRouteInfoTask::process() cannot find task for %s",
             routeTaskLatin1(taskName).constData());
    return nullptr;
  }
  // The line's values go into a clone, so that the master keeps its own for later lines and for
  // the comparison on writing.
  OvQTaskData *task = masterTask->clone();
  if (!OVQ_ASSERT(task != NULL))
    return nullptr;
  task->setMapData(mapData());
  return task;
}

bool OvQRouteInfoTask::polishTask(OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return false;
  task->setParamsLoaded(true);
  return true;
}

// createTask() and writeTaskLine() both look the master up through this index, so an override
// moves reading and writing to the other list together.
int OvQRouteInfoTask::masterTaskListIndex()
{
  return 0;
}

bool OvQRouteInfoTask::parseParamValue(OvConfigArg *param, OvArgumentBuilder *args, int index)
{
  if (!OVQ_ASSERT((param != NULL) && (args != NULL) && (index >= 0)))
    return false;
  return OvQArgInfoHasParamsHelper::readValue(param, args, index);
}

bool OvQRouteInfoTask::addParamValue(const OvConfigArg *param, OvArgumentBuilder *builder)
{
  if (!OVQ_ASSERT((param != NULL) && (builder != NULL)))
    return false;
  return OvQArgInfoHasParamsHelper::writeValue(param, builder);
}

const OvConfigArg *OvQRouteInfoTask::findLastNonDefaultParam(OvQTaskData *task,
                                                             OvQTaskData *masterTask)
{
  if (!OVQ_ASSERT((task != NULL) && (masterTask != NULL) && (task->params() != NULL) &&
                  (masterTask->params() != NULL)))
    return nullptr;
  // The two lists are walked in step on one end test, so they must be equally long. A mismatch
  // gives null, which makes writeTaskLine() write every value.
  if (!OVQ_ASSERT(task->params()->size() == masterTask->params()->size()))
    return nullptr;

  // Walking from the back finds where the line may end. With values 5, 80, 1 against a master's 5,
  // 50, 1 and no priority 0, the third is equal and the second differs, so 5 and 80 are written;
  // the 5 has to stay because values are read by position.
  auto taskIter = task->params()->rbegin();
  auto masterIter = masterTask->params()->rbegin();
  for (; taskIter != task->params()->rend(); ++taskIter, ++masterIter)
  {
    const OvConfigArg &param = *taskIter;
    const OvConfigArg &masterParam = *masterIter;
    if (param.getConfigPriority() == 0)
      return &param;

    bool differs = false;
    switch (param.getType())
    {
    case OvConfigArg::INT:
      differs = param.getInt() != masterParam.getInt();
      break;
    case OvConfigArg::DOUBLE:
    {
      const double value = param.getDouble();
      const double masterValue = masterParam.getDouble();
      // NaN is unequal even to itself, so a NaN on either side counts as a difference and is
      // written.
      differs = value != masterValue || std::isnan(value) || std::isnan(masterValue);
      break;
    }
    case OvConfigArg::STRING:
    {
      const char *value = param.getString();
      const char *masterValue = masterParam.getString();
      // A null string counts as empty, since strcmp() must not be given null.
      differs = std::strcmp(value != nullptr ? value : "",
                            masterValue != nullptr ? masterValue : "") != 0;
      break;
    }
    case OvConfigArg::BOOL:
      differs = param.getBool() != masterParam.getBool();
      break;
    // A value of any other type counts as equal to the master's.
    default:
      qDebug("OvQRouteInfoTask::findLastNonDefaultParam() unexpected param type = %i",
             static_cast<int>(param.getType()));
      break;
    }
    if (differs)
      return &param;
  }
  return nullptr;
}

int OvQRouteInfoTask::writeTaskLine(std::list<OvArgumentBuilder *> *lines, OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return 0;
  if (!OVQ_ASSERT((mapData() != NULL) && (mapData()->taskList(masterTaskListIndex()) != NULL)))
    return 0;
  OvQTaskData *masterTask =
      mapData()->taskList(masterTaskListIndex())->find(task->taskName(), false);
  if (!OVQ_ASSERT(masterTask != NULL))
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 2;

  // The unique_ptr frees the half-built line when a value cannot be written; the caller's list
  // gets the line only once it is complete.
  std::unique_ptr<OvArgumentBuilder> line(newNamedLine(task->taskName()));

  const OvConfigArg *lastParam = findLastNonDefaultParam(task, masterTask);
  std::list<OvConfigArg> *params = task->params();
  if (params != nullptr)
  {
    for (const OvConfigArg &param : *params)
    {
      if (!addParamValue(&param, line.get()))
      {
        qWarning("OvQRouteInfoTask::addArgBuilder() error saving task %s",
                 routeTaskLatin1(task->taskName()).constData());
        return 2;
      }
      // This compares addresses, not values: lastParam points into this same list, so looping over
      // a copy would never match. A null lastParam matches nothing, and the whole list is written.
      if (&param == lastParam)
        break;
    }
  }
  lines->push_back(line.release());
  return 1;
}
