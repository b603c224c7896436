/*
 * Reads and writes the line that defines a task: its name, description and classes.
 * processParams() validates the line, rejects a name already in the list, has the virtual
 * createTask() make the object and appends it. Subclasses change the kind of task by overriding
 * createTask() and can reuse writeTaskLine() for output. Parameters are not part of this line;
 * they are added to the finished task by the ArgDesc lines, which therefore have to follow it.
 */
#include "OvQTaskInfoTaskDesc.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QtGlobal>

namespace
{
const char *const TASK_NAME_PARAM = "Name";
const char *const TASK_DESC_PARAM = "Desc";
const char *const CLASS_PARAM = "Class";
const char *const NUM_ARGS_PARAM = "NumArgs";

QString taskParam(const char *name)
{
  return QString::fromLatin1(name);
}
} // namespace

OvQTaskInfoTaskDesc::OvQTaskInfoTaskDesc(OvQMapData *mapData, const QString &infoName,
                                         int taskListIndex)
    : OvQTaskInfoTaskDesc(mapData, QString::fromLatin1("TaskDesc"), infoName, taskListIndex)
{
}

// Subclasses use this constructor to supply their own keyword while sharing the defaults below.
OvQTaskInfoTaskDesc::OvQTaskInfoTaskDesc(OvQMapData *mapData, const QString &keyword,
                                         const QString &infoName, int taskListIndex)
    : OvQTaskInfo(mapData, keyword, infoName, taskListIndex)
{
  setParamDefault(taskParam(TASK_DESC_PARAM), "");
  setParamDefault(taskParam(CLASS_PARAM), "");
  // writeTaskLine() does not write NumArgs, so lines it produced rely on this default when they
  // are read again.
  setParamDefault(taskParam(NUM_ARGS_PARAM), 0);
}

OvQTaskInfoTaskDesc::~OvQTaskInfoTaskDesc() = default;

int OvQTaskInfoTaskDesc::addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *,
                                       OvQTaskData *task, const OvConfigArg *)
{
  if (!OVQ_ASSERT(task != NULL))
    return 2;
  return writeTaskLine(lines, task);
}

// The task is used unchecked, so callers have to rule out null first.
int OvQTaskInfoTaskDesc::writeTaskLine(std::list<OvArgumentBuilder *> *lines, OvQTaskData *task)
{
  if (!OVQ_ASSERT(lines != NULL))
    return 2;

  OvArgumentBuilder *line = new OvArgumentBuilder(512);
  addKeyword(line);
  addParam(line, taskParam(TASK_NAME_PARAM), task->taskName());
  addParam(line, taskParam(TASK_DESC_PARAM), task->taskLabel());
  const QStringList classes = task->taskClasses();
  // Classes share one value separated by '|', the same character processParams() splits on; a task
  // without classes gets no "Class" at all.
  if (!classes.isEmpty())
    addParam(line, taskParam(CLASS_PARAM), classes.join(QLatin1Char('|')));
  lines->push_back(line);
  return 1;
}

bool OvQTaskInfoTaskDesc::processParams()
{
  OvQTaskListData *taskList = requireTaskList();
  if (taskList == nullptr)
    return false;

  bool found = false;
  const QString name = getParamString(taskParam(TASK_NAME_PARAM), &found);
  if (!found)
  {
    qWarning("OvQTaskInfoTaskDesc::processParams() cannot add task with no name");
    return false;
  }
  const QString desc = getParamString(taskParam(TASK_DESC_PARAM));
  const QString classText = getParamString(taskParam(CLASS_PARAM));
  bool numArgsRead = false;
  const int numArgs = getParamInt(taskParam(NUM_ARGS_PARAM), &numArgsRead);
  // Unreadable text is refused instead of being taken as 0, and the raw text is shown in the
  // warning.
  if (!numArgsRead)
  {
    qWarning("OvQTaskInfoTaskDesc::processParams() invalid numArgs = %s, task %s not created",
             getParamString(taskParam(NUM_ARGS_PARAM)).toLatin1().constData(),
             name.toLatin1().constData());
    return false;
  }
  // Empty pieces are dropped, so "A||B" gives A and B, and an empty text gives an empty list
  // instead of one empty class.
  const QStringList classes = classText.split(QLatin1Char('|'), Qt::SkipEmptyParts);

  // Checked before anything is created, so the first definition of a name stays in place with its
  // parameters.
  if (taskList->find(name, false) != nullptr)
  {
    qWarning("OvQTaskInfoTaskDesc::processParams() task \"%s\" already defined; skipping second "
             "defn...",
             name.toLatin1().constData());
    return false;
  }

  // The task is created without a parent, so this method owns it until the list accepts it.
  OvQTaskData *task = createTask(name, desc, classes, numArgs, nullptr);
  if (task == nullptr)
  {
    qWarning("OvQTaskInfoTaskDesc::processParams() error creating task \"%s\".",
             name.toLatin1().constData());
    return false;
  }
  if (!taskList->append(task, false))
  {
    // The list has said why; the task is still ours.
    delete task;
    return false;
  }
  return true;
}

OvQTaskData *OvQTaskInfoTaskDesc::createTask(const QString &name, const QString &desc,
                                             const QStringList &classes, int numArgs,
                                             QObject *parent)
{
  OvQTaskData *task = new OvQTaskData(name, desc, classes.isEmpty() ? QString() : classes.first(),
                                      numArgs, mapData(), parent, nullptr);
  // For "A|B" the constructor took A, so only B is added here.
  for (int i = 1; i < classes.size(); ++i)
    task->addTaskClass(classes.at(i));
  return task;
}
