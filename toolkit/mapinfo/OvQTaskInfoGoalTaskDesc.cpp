/*
 * Specialises the task definition line for goal tasks. Reading is inherited: the base's
 * processParams() calls the createTask() override here, so the same checks and the same list
 * apply. Writing picks out goal tasks and then uses the shared line writer.
 */
#include "OvQTaskInfoGoalTaskDesc.h"

#include "OvQGoalTaskData.h"

OvQTaskInfoGoalTaskDesc::OvQTaskInfoGoalTaskDesc(OvQMapData *mapData, const QString &infoName,
                                                 int taskListIndex)
    : OvQTaskInfoTaskDesc(mapData, QString::fromLatin1("GoalTaskDesc"), infoName, taskListIndex)
{
}

OvQTaskInfoGoalTaskDesc::~OvQTaskInfoGoalTaskDesc() = default;

int OvQTaskInfoGoalTaskDesc::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                           OvQTaskListData *, OvQTaskData *task,
                                           const OvConfigArg *)
{
  // The cast also gives null for a null task, so writeTaskLine(), which does not check its task,
  // gets a valid one.
  if (dynamic_cast<OvQGoalTaskData *>(task) == nullptr)
    return 0;
  return writeTaskLine(lines, task);
}

OvQTaskData *OvQTaskInfoGoalTaskDesc::createTask(const QString &name, const QString &desc,
                                                 const QStringList &classes, int numArgs,
                                                 QObject *parent)
{
  OvQGoalTaskData *task =
      new OvQGoalTaskData(name, desc, classes.isEmpty() ? QString() : classes.first(), numArgs,
                          mapData(), parent, nullptr);
  // Starts at 1 because the constructor has already received the first class.
  for (int i = 1; i < classes.size(); ++i)
    task->addTaskClass(classes.at(i));
  // The ArgDesc lines that follow alone define a goal task's parameters.
  std::list<OvConfigArg> *params = task->params();
  if (params != nullptr)
    params->clear();
  return task;
}
