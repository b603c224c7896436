/*
 * Holds what tasks have in common: name, label, classes, parameters and state flags, read and
 * written under the task's lock. A parameter that names a macro or a map object is mirrored by a
 * sub-task in an argument list: addParam makes that list, setParamsChanged fills it from the map
 * data, and the list's signals carry removals and renames back into the parameter values. Other
 * methods walk the task tree, upwards through owner lists and Qt parents or downwards through task
 * lists, guarding against cycles. Map data must be consulted without holding the task's lock, as
 * its lock comes first.
 */
#include "OvQTaskData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQEmitSignalEvent.h"
#include "OvQInfoLineText.h"
#include "OvQCoordTaskData.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

#include "OvLog.h"
#include "OvMath.h"
#include "OvQTextUtil.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

// Atomic, since tasks may be made and destroyed on different threads and no lock is shared between
// them.
std::atomic<int> OvQTaskData::ourObjectCount(0);

namespace
{
using OvQTextUtil::fromLatin1;
using OvQTextUtil::toLatin1;

bool isReferencingParam(const OvConfigArg &param)
{
  return OvQTaskData::isMacroParam(param) || OvQTaskData::isMapItemParam(param);
}

// Only the start of the hint counts, and case matters: "Macro:Idle" has the prefix "Macro",
// "macro" has not. A parameter that is no string, or has no hint, does not match.
bool hasHintPrefix(const OvConfigArg &param, const char *prefix)
{
  if (param.getType() != OvConfigArg::STRING)
    return false;
  const char *hint = param.getDisplayHint();
  return hint != nullptr && std::strncmp(hint, prefix, std::strlen(prefix)) == 0;
}

bool sameText(const char *value, const std::string &text)
{
  return value != nullptr && text == value;
}

/// Gives the copy the earlier parameter's value where the two types allow
/// it; the copy's own bounds decide through its setters.
void carryValue(OvConfigArg &copy, const OvConfigArg &earlier)
{
  // Only the two number types convert into each other; an earlier DOUBLE goes through
  // truncateToInt to fit an INT. For other mismatches, such as STRING to INT, the copy keeps the
  // value it came with.
  const OvConfigArg::Type from = earlier.getType();
  switch (copy.getType())
  {
  case OvConfigArg::INT:
    if (from == OvConfigArg::INT)
      copy.setInt(earlier.getInt());
    else if (from == OvConfigArg::DOUBLE)
      copy.setInt(OvMath::truncateToInt(earlier.getDouble()));
    break;
  case OvConfigArg::DOUBLE:
    if (from == OvConfigArg::INT)
      copy.setDouble(earlier.getInt());
    else if (from == OvConfigArg::DOUBLE)
      copy.setDouble(earlier.getDouble());
    break;
  case OvConfigArg::STRING:
    if (from == OvConfigArg::STRING)
      copy.setString(earlier.getString());
    break;
  case OvConfigArg::BOOL:
    if (from == OvConfigArg::BOOL)
      copy.setBool(earlier.getBool());
    break;
  default:
    break;
  }
}
} // namespace

OvQTaskData::OvQTaskData(const QString &taskName, const QString &taskLabel,
                         const QString &taskClasses, int paramCount, OvQMapData *mapData,
                         QObject *parent, const char *name)
    : OvQDataSubject(parent, name, nullptr, false),
      myOwnerTaskList(nullptr),
      myMapData(mapData),
      myTaskName(toLatin1(OvQInfoLineText::carriable(taskName, "Name"))),
      myTaskLabel(toLatin1(OvQInfoLineText::carriable(taskLabel, "Label"))),
      myParamCount(paramCount),
      myParamsChanged(false),
      myParamsLoaded(false),
      myArgTaskList(nullptr),
      myIsCheckingRecursion(false),
      myIsValid(true),
      myIsActive(true)
{
  // Empty parts are dropped, so "A||B" gives the two classes A and B, and an empty string gives
  // none.
  const QStringList classes = taskClasses.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  for (const QString &taskClass : classes)
    myTaskClasses.push_back(toLatin1(taskClass));
  ++ourObjectCount;
  setObjectName(QStringLiteral("Task Data"));
}

OvQTaskData::~OvQTaskData()
{
  lock("OvQTaskData::dtor()");
  OvQTaskListData *owner = myOwnerTaskList;
  unlock("OvQTaskData::dtor()");
  // The owner is asked whether it really holds this task before being told to remove it, and both
  // calls are made with the task's lock released.
  if (owner != nullptr && owner->indexOf(this) != -1)
  {
    OvLog::log(OvLog::Normal, "OvQTaskData::dtor() task still in task list");
    owner->remove(this, false);
  }

  lock("OvQTaskData::dtor()");
  OvQTaskListData *argTaskList = myArgTaskList;
  // The member is cleared under the lock before the list is deleted outside it, so whatever looks
  // at it during the deletion finds null and not a list being destroyed.
  myArgTaskList = nullptr;
  unlock("OvQTaskData::dtor()");
  delete argTaskList;

  --ourObjectCount;
}

int OvQTaskData::robotId() const
{
  OvQTaskData *self = const_cast<OvQTaskData *>(this);
  self->lock();
  OvQTaskListData *owner = myOwnerTaskList;
  self->unlock();
  // A task in no list answers 0.
  return owner != nullptr ? owner->robotId() : 0;
}

QString OvQTaskData::taskName()
{
  lock();
  const QString result = fromLatin1(myTaskName);
  unlock();
  return result;
}

QString OvQTaskData::displayName()
{
  lock();
  // An unset display name is filled from the task name on first request. setTaskName clears it
  // again if the two are equal, so after a rename from "A" to "B" the next call gives "B", while a
  // display name of its own survives.
  if (myDisplayName.empty())
    myDisplayName = myTaskName;
  const QString result = fromLatin1(myDisplayName);
  unlock();
  return result;
}

QString OvQTaskData::taskLabel()
{
  lock();
  const QString result = fromLatin1(myTaskLabel);
  unlock();
  return result;
}

QString OvQTaskData::taskTextWithParams()
{
  lock("OvQTaskData::taskTextWithParams()");
  QString paramText;
  // Remembers whether the first parameter is a string, because a lone string is shown without
  // parentheses.
  bool firstIsString = false;
  const std::list<OvConfigArg> *paramList = params();
  const int n = paramList != nullptr ? static_cast<int>(paramList->size()) : 0;
  int i = 0;
  if (paramList != nullptr)
  {
    for (const OvConfigArg &param : *paramList)
    {
      const bool isLast = (i == n - 1);
      const QString format = isLast ? tr("%1") : tr("%1, ");
      switch (param.getType())
      {
      case OvConfigArg::INT:
        paramText += format.arg(param.getInt(), 0, 10);
        break;
      case OvConfigArg::DOUBLE:
        paramText += format.arg(param.getDouble(), 0, 'g', -1);
        break;
      case OvConfigArg::BOOL:
        paramText += format.arg(param.getBool() ? 1 : 0, 0, 10);
        break;
      case OvConfigArg::STRING:
      {
        if (i == 0)
          firstIsString = true;
        const QString value = QString::fromLatin1(param.getString());
        // A string that others follow is cut to 12 characters and gets the dots whatever its
        // length; the last or only one is shown whole. Parameters "Hi" and 3 give "Hi..., 3".
        if (n == 1 || isLast)
          paramText += format.arg(value);
        else
          paramText += format.arg(tr("%1...").arg(value.left(12)));
        break;
      }
      default:
        break;
      }
      ++i;
    }
  }
  // A task Say with the one string "Hello" reads "Say Hello", a task Wait with the one number 5
  // reads "Wait (5)", and two or more parameters are put in parentheses whatever their types.
  if (n > 1 || (n == 1 && !firstIsString))
    paramText = tr("(%1)").arg(paramText);
  // Name and parameters are filled in by one arg() call, so a "%2" inside the name is not taken
  // for a placeholder. Without parameters the text ends in the space after the name.
  const QString result = tr("%1 %2").arg(taskName(), paramText);
  unlock("OvQTaskData::taskTextWithParams()");
  return result;
}

QStringList OvQTaskData::taskClasses()
{
  lock();
  QStringList result;
  for (const std::string &taskClass : myTaskClasses)
    result << fromLatin1(taskClass);
  unlock();
  return result;
}

bool OvQTaskData::isCoordTask()
{
  return false;
}

bool OvQTaskData::isGoalTask()
{
  return false;
}

bool OvQTaskData::isMacroTask()
{
  return false;
}

bool OvQTaskData::hasSubTasks()
{
  // An argument list counts by its existence, even while it holds no sub-task.
  lock();
  const bool hasArgTasks = (myArgTaskList != nullptr);
  unlock();
  return hasArgTasks || isGoalTask() || isMacroTask();
}

OvQTaskListData *OvQTaskData::ownerTaskList()
{
  lock();
  OvQTaskListData *owner = myOwnerTaskList;
  unlock();
  return owner;
}

OvQTaskListData *OvQTaskData::topTaskList()
{
  lock("OvQTaskData::topTaskList()");
  OvQTaskListData *list = myOwnerTaskList;
  // Owner pointers and Qt parents are set by different code; a list met
  // twice ends the walk rather than looping.
  std::vector<OvQTaskListData *> seen;
  // A negative index marks a list that is not itself a top one, so the walk goes on to the list
  // above: the owner of the parent task, or the parent list.
  while (list != nullptr && list->taskListIndex() < 0)
  {
    seen.push_back(list);
    OvQTaskListData *next = nullptr;
    QObject *parent = list->parent();
    if (OvQTaskData *parentTask = qobject_cast<OvQTaskData *>(parent))
      next = parentTask->ownerTaskList();
    else if (OvQTaskListData *parentList = qobject_cast<OvQTaskListData *>(parent))
      next = parentList;
    // If nothing lies above, the last list reached is the answer even though its index is
    // negative. Null is returned only for a task in no list.
    if (next == nullptr || std::find(seen.begin(), seen.end(), next) != seen.end())
      break;
    list = next;
  }
  unlock("OvQTaskData::topTaskList()");
  return list;
}

OvQTaskData *OvQTaskData::topTask()
{
  lock("OvQTaskData::topTask()");
  OvQTaskData *candidate = nullptr;
  OvQTaskListData *list = myOwnerTaskList;
  std::vector<OvQTaskListData *> seen;
  while (list != nullptr && list->taskListIndex() < 0)
  {
    if (std::find(seen.begin(), seen.end(), list) != seen.end())
      break;
    seen.push_back(list);
    QObject *parent = list->parent();
    if (OvQTaskData *parentTask = qobject_cast<OvQTaskData *>(parent))
    {
      // The candidate is the last task met on the way up, as long as no list stands directly above
      // its own list. If this task is in a list of macro M, and M is in a list with index 0 or
      // more, the answer is M.
      candidate = parentTask;
      list = parentTask->ownerTaskList();
    }
    else if (OvQTaskListData *parentList = qobject_cast<OvQTaskListData *>(parent))
    {
      // A list nested directly in another list breaks the chain of tasks, so what was found below
      // it no longer counts. Unless a further task follows, topTask() returns this task itself.
      candidate = nullptr;
      list = parentList;
    }
    else
    {
      candidate = nullptr;
      break;
    }
  }
  unlock("OvQTaskData::topTask()");
  return candidate != nullptr ? candidate : this;
}

OvQMapData *OvQTaskData::mapData()
{
  lock();
  OvQMapData *result = myMapData;
  unlock();
  return result;
}

bool OvQTaskData::isRenamable()
{
  return false;
}

std::list<OvConfigArg> *OvQTaskData::params()
{
  // Hands out the live list without a lock. Whoever changes values in it has to call
  // notifyParamsChanged() or setParamsChanged(true) afterwards; pointers to its elements do not
  // survive setParams(), which replaces them all.
  return &myParams;
}

bool OvQTaskData::isParamsChanged()
{
  lock();
  const bool result = myParamsChanged;
  unlock();
  return result;
}

void OvQTaskData::notifyParamsChanged(bool emitSignal)
{
  // The argument sub-tasks are brought up to date before the signal, so receivers that look at
  // them find those of the new values.
  setParamsChanged(true);
  if (emitSignal)
    emit taskParamsChanged();
  internalNotifyDataChanged();
}

void OvQTaskData::setParamsChanged(bool changed)
{
  // One argument sub-task per distinct object that a parameter names.
  struct Wanted
  {
    bool isMacro;
    QString value;
    QStringList classes;
    /// The macro or map object found under the name.
    QPointer<QObject> target;
  };
  std::vector<Wanted> wanted;

  lock("OvQTaskData::setParamsChanged()");
  // Values changed in place, through params(), are held from now on in the
  // form a map info line carries, as those set through addParam are.
  if (changed)
  {
    for (OvConfigArg &param : myParams)
      OvQInfoLineText::makeCarriable(&param);
  }
  OvQTaskListData *argTaskList = myArgTaskList;
  OvQMapData *mapData = myMapData;
  if (changed && argTaskList != nullptr && mapData != nullptr)
  {
    // Only names are noted under the lock; null and empty strings refer to nothing and are passed
    // over. Finding the objects and making the sub-tasks follow once the lock is released.
    for (const OvConfigArg &param : myParams)
    {
      if (param.getType() != OvConfigArg::STRING || param.getString() == nullptr ||
          param.getString()[0] == '\0')
        continue;
      if (isMacroParam(param))
        wanted.push_back({true, QString::fromLatin1(param.getString()),
                          macroParamTaskClasses(param), nullptr});
      else if (isMapItemParam(param))
        wanted.push_back({false, QString::fromLatin1(param.getString()), QStringList(), nullptr});
    }
  }
  unlock("OvQTaskData::setParamsChanged()");

  if (argTaskList != nullptr)
    argTaskList->clear(false, true);

  // The map data's lock comes before ours: look the names up without it.
  for (Wanted &entry : wanted)
  {
    if (entry.isMacro)
    {
      OvQTaskListData *macros = mapData->taskList(3);
      if (macros != nullptr)
        entry.target = qobject_cast<OvQMacroTaskData *>(macros->find(entry.value, false));
    }
    else
    {
      entry.target = mapData->findObject(entry.value, true);
    }
  }

  for (Wanted &entry : wanted)
  {
    // Entries were noted only if both the argument list and the map data existed, so neither is
    // tested again. Two parameters naming the same macro give one sub-task: the second finds the
    // reference made for the first.
    OvQTaskData *existing = argTaskList->find(entry.value, false);
    OvQTaskData *subTask = nullptr;
    if (entry.isMacro)
    {
      // The target is null if the name was not found or the object was destroyed since the lookup;
      // the parameter then keeps its text but gets no sub-task.
      OvQMacroTaskData *macro = qobject_cast<OvQMacroTaskData *>(entry.target.data());
      if (macro == nullptr || qobject_cast<OvQMacroRefTaskData *>(existing) != nullptr)
        continue;
      OvQMacroRefTaskData *ref = new OvQMacroRefTaskData(macro, nullptr, nullptr);
      ref->setAcceptedTaskClasses(entry.classes);
      subTask = ref;
    }
    else
    {
      OvQCoordDataSubject *object = qobject_cast<OvQCoordDataSubject *>(entry.target.data());
      if (object == nullptr || existing != nullptr)
        continue;
      subTask = new OvQCoordTaskData(object, mapData, nullptr, nullptr);
    }
    // A refused sub-task belongs to no list and must be deleted here. Only an accepted one is
    // connected, so that its renaming reaches the parameter value.
    if (!argTaskList->append(subTask, false))
    {
      delete subTask;
      continue;
    }
    connect(subTask,
            qOverload<const QString &, const QString &>(&OvQTaskData::taskNameChanged), this,
            &OvQTaskData::handleArgSubTaskNameChanged);
  }

  lock("OvQTaskData::setParamsChanged()");
  myParamsChanged = changed;
  unlock("OvQTaskData::setParamsChanged()");
  // A change of the parameters overrules an earlier setValid(false); the task counts as valid
  // until it is marked otherwise again.
  setValid(true);
}

bool OvQTaskData::paramsLoaded()
{
  lock();
  const bool result = myParamsLoaded;
  unlock();
  return result;
}

void OvQTaskData::setParamsLoaded(bool loaded)
{
  lock("OvQTaskData::setParamsLoaded()");
  myParamsLoaded = loaded;
  const bool wasChanged = myParamsChanged;
  unlock("OvQTaskData::setParamsLoaded()");
  // Taking the loaded mark away leaves the values and the argument sub-tasks alone.
  if (!loaded)
    return;
  // The rebuild of the argument sub-tasks runs with the changed flag; values
  // just loaded are no edit, so the flag is given back afterwards.
  setParamsChanged(true);
  if (!wasChanged)
  {
    lock("OvQTaskData::setParamsLoaded()");
    myParamsChanged = false;
    unlock("OvQTaskData::setParamsLoaded()");
  }
}

bool OvQTaskData::isValid()
{
  lock();
  const bool result = myIsValid;
  unlock();
  return result;
}

bool OvQTaskData::isActive()
{
  lock();
  const bool result = myIsActive;
  unlock();
  return result;
}

int OvQTaskData::taskListCount()
{
  // Having no lists is what makes a plain task a leaf: the downward walks find nothing to enter,
  // and everyLeafTask() hands the task to its test. A class that returns more must answer
  // taskList() for each index below the count.
  return 0;
}

OvQTaskListData *OvQTaskData::taskList(int)
{
  return nullptr;
}

bool OvQTaskData::isTaskListEmpty(int)
{
  return true;
}

bool OvQTaskData::isTaskAllowed(OvQTaskData *)
{
  return false;
}

QStringList OvQTaskData::acceptedTaskClasses()
{
  static const QStringList noClasses;
  return noClasses;
}

bool OvQTaskData::setTaskName(const QString &givenName, bool emitSignal)
{
  // The comparison below uses the stored form, so a name that becomes equal to the present one
  // through replacement counts as unchanged. That returns true even for a task that cannot be
  // renamed.
  const QString newName = OvQInfoLineText::carriable(givenName, "Name");
  const std::string newText = toLatin1(newName);
  lock("OvQTaskData::setTaskName()");
  const bool unchanged = (myTaskName == newText);
  unlock("OvQTaskData::setTaskName()");
  if (unchanged)
    return true;
  if (!isRenamable())
    return false;

  if (isRenameRefusedByList(newName))
    return false;

  lock("OvQTaskData::setTaskName()");
  // Must happen before the name is replaced, while a display name that merely repeats it can still
  // be recognized.
  if (myDisplayName == myTaskName)
    myDisplayName.clear();
  const std::string oldText = myTaskName;
  myTaskName = newText;
  unlock("OvQTaskData::setTaskName()");

  if (emitSignal)
  {
    // The second form carries the old name as well, which a task holding this one as argument
    // sub-task needs to find the parameter values to rewrite. Both go out with the lock released.
    emit taskNameChanged(newName);
    emit taskNameChanged(newName, fromLatin1(oldText));
  }
  internalNotifyDataChanged();
  return true;
}

bool OvQTaskData::isRenameRefusedByList(const QString &newName)
{
  // Two tasks of one unique-name list under one name would leave the list's
  // name index pointing at only one of them.
  OvQTaskListData *owner = ownerTaskList();
  if (owner == nullptr || !owner->isNameTaken(newName, this))
    return false;
  OvLog::log(OvLog::Normal,
             "OvQTaskData::setTaskName() cannot rename task %s to %s because task list %s "
             "holds that name already",
             taskName().toLatin1().constData(), newName.toLatin1().constData(),
             owner->taskListName().toLatin1().constData());
  return true;
}

void OvQTaskData::setTaskLabel(const QString &taskLabel)
{
  const std::string text = toLatin1(OvQInfoLineText::carriable(taskLabel, "Label"));
  lock();
  myTaskLabel = text;
  unlock();
}

void OvQTaskData::setTaskClasses(const QStringList &taskClasses)
{
  lock();
  myTaskClasses.clear();
  for (const QString &taskClass : taskClasses)
    myTaskClasses.push_back(toLatin1(taskClass));
  unlock();
}

OvQTaskData *OvQTaskData::clone()
{
  lock("OvQTaskData::clone()");
  const int paramCount = myParamCount;
  unlock("OvQTaskData::clone()");
  // The parameter count has to be given here because copyTo() does not carry it. The classes can
  // stay empty, as copyTo() replaces them.
  OvQTaskData *newTask =
      new OvQTaskData(taskName(), taskLabel(), QString(), paramCount, mapData(), nullptr, nullptr);
  newTask->recursiveBlockSignals(true);
  copyTo(newTask);
  newTask->recursiveBlockSignals(false);
  newTask->setInitialized(true);
  return newTask;
}

void OvQTaskData::setDisplayName(const QString &displayName)
{
  lock();
  myDisplayName = toLatin1(displayName);
  unlock();
}

void OvQTaskData::setMapData(OvQMapData *mapData)
{
  lock();
  // Does not look up the argument sub-tasks anew; copyTo() therefore calls setParamsChanged()
  // after this.
  myMapData = mapData;
  unlock();
}

void OvQTaskData::setValid(bool valid)
{
  lock();
  myIsValid = valid;
  unlock();
}

void OvQTaskData::setActive(bool active)
{
  lock();
  myIsActive = active;
  unlock();
}

bool OvQTaskData::addParam(const OvConfigArg &givenParam)
{
  // What the map's info lines cannot carry is replaced before it is stored.
  OvConfigArg param(givenParam);
  OvQInfoLineText::makeCarriable(&param);
  lock("OvQTaskData::addParam()");
  myParams.push_back(param);
  // The first parameter that refers to an object brings the argument list into being, still empty.
  // Its sub-tasks are made by the next setParamsChanged(true), directly or through
  // notifyParamsChanged() or setParamsLoaded(true).
  if (isReferencingParam(param) && myArgTaskList == nullptr)
  {
    myArgTaskList = new OvQTaskListData(tr("%1 Parameters").arg(taskName()), 0, -2, nullptr);
    // A task filled on a connection's thread still has its argument list
    // serve the GUI thread, where the task lives.
    if (myArgTaskList->thread() != thread())
      myArgTaskList->moveToThread(thread());
    // The removal of an argument sub-task has to blank the parameters naming it, or they would go
    // on referring to something taken out.
    connect(myArgTaskList,
            qOverload<const QString &, const QString &, int>(&OvQTaskListData::aboutToRemoveTask),
            this, &OvQTaskData::handleAboutToRemoveArgSubTask);
  }
  unlock("OvQTaskData::addParam()");
  return true;
}

bool OvQTaskData::setParams(const std::list<OvConfigArg> *params)
{
  lock("OvQTaskData::setParams()");
  std::list<OvConfigArg> earlier;
  // The earlier values are set aside so that the new definitions can take them over by name. An
  // earlier parameter with no namesake among the new ones is dropped, and a null list leaves the
  // task without parameters.
  earlier.swap(myParams);
  if (params == nullptr)
  {
    unlock("OvQTaskData::setParams()");
    return false;
  }

  bool result = false;
  for (const OvConfigArg &param : *params)
  {
    OvConfigArg copy(param);
    const OvConfigArg *match = nullptr;
    for (const OvConfigArg &old : earlier)
    {
      if (copy.getName() != nullptr && old.getName() != nullptr &&
          std::strcmp(copy.getName(), old.getName()) == 0)
      {
        match = &old;
        break;
      }
    }
    // A known name keeps its value under the new definition: with "Speed" earlier an INT of 200
    // and now a DOUBLE, 200 is offered to the new bounds. A new name with priority 0 makes the
    // result true; new names of other priorities do not.
    if (match != nullptr)
      carryValue(copy, *match);
    else if (copy.getConfigPriority() == 0)
      result = true;
    addParam(copy);
  }
  unlock("OvQTaskData::setParams()");
  emit taskParamsChanged();
  return result;
}

void OvQTaskData::addTaskClass(const QString &taskClass)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(taskClass)))
    return;
  const std::string text = toLatin1(taskClass);
  lock();
  // A class already present is not added again, so repeated calls leave one entry.
  if (std::find(myTaskClasses.begin(), myTaskClasses.end(), text) == myTaskClasses.end())
    myTaskClasses.push_back(text);
  unlock();
}

bool OvQTaskData::hasRecursion(QString *taskName)
{
  lock("OvQTaskData::hasRecursion()");
  // The mark is set while a task is on the path being walked, so meeting it means the path has
  // come back. With A holding B and B holding A, the walk goes A, B, A and reports "A". The name
  // is written only into an empty string, so a text the caller passed in is kept.
  if (myIsCheckingRecursion)
  {
    myIsCheckingRecursion = false;
    if (taskName != nullptr && taskName->isEmpty())
      *taskName = this->taskName();
    unlock("OvQTaskData::hasRecursion()");
    return true;
  }

  myIsCheckingRecursion = true;
  bool found = false;
  for (int i = 0; i < taskListCount() && !found; ++i)
  {
    OvQTaskListData *curList = taskList(i);
    if (!OVQ_ASSERT(curList != NULL))
      continue;
    for (int j = 0; j < curList->count() && !found; ++j)
    {
      OvQTaskData *task = curList->taskAt(j);
      if (OVQ_ASSERT(task != NULL))
        found = task->hasRecursion(taskName);
    }
  }
  // Sub-tasks named by parameters count like those in the lists: a macro that gets itself as an
  // argument is recursive too.
  if (myArgTaskList != nullptr)
  {
    for (int j = 0; j < myArgTaskList->count() && !found; ++j)
    {
      OvQTaskData *task = myArgTaskList->taskAt(j);
      if (OVQ_ASSERT(task != NULL))
        found = task->hasRecursion(taskName);
    }
  }
  // Cleared on the way out, so the same task standing twice side by side is not mistaken for
  // recursion.
  myIsCheckingRecursion = false;
  unlock("OvQTaskData::hasRecursion()");
  return found;
}

void OvQTaskData::refreshArgTasks()
{
  // Not under our lock: the argument sub-tasks are looked up in the map
  // data, whose lock comes first. The lists guard against being refreshed
  // again inside their own refresh.
  for (int i = 0; i < taskListCount(); ++i)
  {
    OvQTaskListData *list = taskList(i);
    if (list != nullptr)
      list->refreshArgTasks();
  }
  setParamsChanged(isParamsChanged());
}

void OvQTaskData::copyTo(OvQTaskData *target)
{
  if (!OVQ_ASSERT(target != NULL))
    return;
  lock("OvQTaskData::copyTo()");
  target->lock("OvQTaskData::copyTo()");
  target->myTaskName = myTaskName;
  target->myDisplayName = myDisplayName;
  target->myTaskLabel = myTaskLabel;
  target->myTaskClasses = myTaskClasses;
  target->myParams.clear();
  const std::list<OvConfigArg> paramsToCopy = myParams;
  OvQMapData *mapData = myMapData;
  const bool paramsChanged = myParamsChanged;
  // Adding the parameters one by one gives the target an argument list of its own where one is
  // needed. The target's owner list, parameter count, loaded flag and active flag are not touched
  // by this method.
  for (const OvConfigArg &param : paramsToCopy)
    target->addParam(param);
  target->unlock("OvQTaskData::copyTo()");
  unlock("OvQTaskData::copyTo()");

  // Both may reach into the map data, whose lock comes before ours.
  target->setMapData(mapData);
  // Comes after the map data is set, because the names are looked up in the target's map data.
  target->setParamsChanged(paramsChanged);
}

OvQTaskData *OvQTaskData::referencedTask() const
{
  // Null means there is nothing behind this task. walkReaches() follows a non-null answer as one
  // more way down, besides the lists and the argument sub-tasks.
  return nullptr;
}

void OvQTaskData::setOwnerTaskList(OvQTaskListData *ownerTaskList)
{
  lock();
  myOwnerTaskList = ownerTaskList;
  unlock();
}

bool OvQTaskData::reaches(const OvQTaskData *target) const
{
  return target != nullptr && walkReaches(target, nullptr);
}

bool OvQTaskData::reachesList(const OvQTaskListData *list) const
{
  return list != nullptr && walkReaches(nullptr, list);
}

bool OvQTaskData::walkReaches(const OvQTaskData *target, const OvQTaskListData *list) const
{
  // Depth-first with an explicit stack and a visited set: deep trees do not
  // exhaust the call stack and a cycle is walked once.
  std::unordered_set<const OvQTaskData *> visited;
  std::vector<OvQTaskData *> stack;
  stack.push_back(const_cast<OvQTaskData *>(this));

  auto pushTasksOf = [&stack](OvQTaskListData *taskList) {
    const int count = taskList->count();
    for (int j = 0; j < count; ++j)
    {
      OvQTaskData *child = taskList->taskAt(j);
      if (child != nullptr)
        stack.push_back(child);
    }
  };

  while (!stack.empty())
  {
    OvQTaskData *task = stack.back();
    stack.pop_back();
    if (!visited.insert(task).second)
      continue;
    // The start is compared as well, so a task reaches itself. Callers pass null for whichever of
    // target and list they do not seek; null tasks and lists are left out of the walk, so that
    // null matches nothing.
    if (task == target)
      return true;

    const int listCount = task->taskListCount();
    for (int i = 0; i < listCount; ++i)
    {
      OvQTaskListData *taskList = task->taskList(i);
      if (taskList == nullptr)
        continue;
      if (taskList == list)
        return true;
      pushTasksOf(taskList);
    }

    task->lock("OvQTaskData::walkReaches()");
    // The pointer is read under that task's own lock, which is released before its sub-tasks are
    // visited, so no locks pile up along the way.
    OvQTaskListData *argTaskList = task->myArgTaskList;
    task->unlock("OvQTaskData::walkReaches()");
    if (argTaskList != nullptr)
    {
      if (argTaskList == list)
        return true;
      pushTasksOf(argTaskList);
    }

    OvQTaskData *referenced = task->referencedTask();
    if (referenced != nullptr)
      stack.push_back(referenced);
  }
  return false;
}

bool OvQTaskData::everyLeafTask(OvQTaskData *task,
                                const std::function<bool(OvQTaskData *)> &test)
{
  if (task == nullptr)
    return false;

  // Each frame is one task with task lists whose children are still to be
  // looked at; the frames form the path from the start. A child that is on
  // the path, or a list that is (a reference shows its macro's lists as its
  // own), closes a cycle and is skipped.
  struct Frame
  {
    OvQTaskData *task;
    std::vector<OvQTaskListData *> lists;
    std::vector<OvQTaskData *> children;
    // Index of the child to look at next; once it equals the number of children the frame is done.
    size_t next;
  };
  std::vector<Frame> path;

  auto onPath = [&path](const OvQTaskData *candidate, const OvQTaskListData *list) {
    for (const Frame &frame : path)
    {
      if (frame.task == candidate)
        return true;
      if (list != nullptr &&
          std::find(frame.lists.begin(), frame.lists.end(), list) != frame.lists.end())
        return true;
    }
    return false;
  };

  auto enter = [&path, &test, &onPath](OvQTaskData *current) -> bool {
    const int listCount = current->taskListCount();
    // A leaf is a task without lists, and it is judged at once. Argument sub-tasks and
    // referencedTask() are not followed here, and a task whose lists are all empty passes without
    // a test.
    if (listCount <= 0)
      return test(current);
    Frame frame{current, {}, {}, 0};
    for (int i = 0; i < listCount; ++i)
    {
      OvQTaskListData *childTaskList = current->taskList(i);
      if (!OVQ_ASSERT(childTaskList != NULL))
        continue;
      if (onPath(nullptr, childTaskList))
        continue;
      frame.lists.push_back(childTaskList);
      const int count = childTaskList->count();
      for (int j = 0; j < count; ++j)
      {
        OvQTaskData *childTask = childTaskList->taskAt(j);
        if (OVQ_ASSERT(childTask != NULL))
          frame.children.push_back(childTask);
      }
    }
    path.push_back(std::move(frame));
    return true;
  };

  if (!enter(task))
    return false;
  while (!path.empty())
  {
    Frame &top = path.back();
    if (top.next >= top.children.size())
    {
      path.pop_back();
      continue;
    }
    // Taken and counted before enter() runs, because enter() may add a frame and thereby move the
    // existing ones, leaving top invalid.
    OvQTaskData *child = top.children[top.next++];
    // Only the current path is compared, not everything seen before: a leaf held by two different
    // macros is tested once under each.
    if (onPath(child, nullptr))
      continue;
    if (!enter(child))
      return false;
  }
  return true;
}

bool OvQTaskData::isMacroParam(const OvConfigArg &param)
{
  return hasHintPrefix(param, "Macro");
}

bool OvQTaskData::isMapItemParam(const OvConfigArg &param)
{
  return hasHintPrefix(param, "MapItem");
}

QStringList OvQTaskData::macroParamTaskClasses(const OvConfigArg &param)
{
  const char *hint = param.getDisplayHint();
  // Six characters are skipped, the word and one separator, so a hint needs at least seven to name
  // a class. "Macro:A;;B|x" leaves "A;;B|x"; the part before the bar gives the classes A and B,
  // and the rest is ignored.
  if (hint == nullptr || std::strncmp(hint, "Macro", 5) != 0 || std::strlen(hint) <= 6)
    return QStringList();
  const QStringList parts =
      QString::fromLatin1(hint + 6).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  if (parts.isEmpty())
    return QStringList();
  return parts.first().split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

void OvQTaskData::printObjectCount()
{
  qWarning("OvQTaskData current object count = %i", ourObjectCount.load());
}

int OvQTaskData::objectCount()
{
  return ourObjectCount.load();
}

void OvQTaskData::handleAboutToRemoveArgSubTask(const QString &, const QString &taskName, int)
{
  const std::string name = toLatin1(taskName);
  lock("OvQTaskData::handleAboutToRemoveArgSubTask()");
  for (OvConfigArg &param : myParams)
  {
    // Several parameters may carry the same name, so the loop goes on after the first match.
    // Ordinary string parameters with the same text are left alone.
    if (isReferencingParam(param) && sameText(param.getString(), name))
      param.setString("");
  }
  unlock("OvQTaskData::handleAboutToRemoveArgSubTask()");
}

void OvQTaskData::handleArgSubTaskNameChanged(const QString &newName, const QString &oldName)
{
  const std::string oldText = toLatin1(oldName);
  const std::string newText = toLatin1(newName);
  lock("OvQTaskData::handleArgSubTaskNameChanged()");
  for (OvConfigArg &param : myParams)
  {
    if (isReferencingParam(param) && sameText(param.getString(), oldText))
      param.setString(newText.c_str());
  }
  unlock("OvQTaskData::handleArgSubTaskNameChanged()");
  // Posted rather than called: the rebuild empties the argument list, which still holds the
  // sub-task whose signal is being handled. customEvent() does it later, on the thread this task
  // lives in, and Qt's event queue owns the event from here on.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_PARAMS_CHANGED));
}

void OvQTaskData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  // Only the posted parameter change is handled here; events of another kind or with another
  // signal number go on to the base class.
  if (signalEvent != nullptr && signalEvent->getSignalId() == EMIT_PARAMS_CHANGED)
  {
    notifyParamsChanged(true);
    return;
  }
  OvQDataSubject::customEvent(event);
}
