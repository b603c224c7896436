// The map's nine task lists, the goal tasks kept in step with its goals, and
// the goal list container operations of the map data.

#include "OvQMapData.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapDataImpl.h"
#include "OvQRouteListData.h"
#include "OvQSchedGroupData.h"
#include "OvQScheduleData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "OvLog.h"

#include <QDateTime>
#include <QLocale>

#include <cstdint>

namespace
{
// The type under which goalCount() finds the active goals, and the parent type whose subtypes
// goals() asks for.
const char *const GOAL_TYPE = "Goal";

/// What each list is called and holds when it is made, by list number.
struct TaskListSetup
{
  // The macro only marks the text for translation and leaves it in English; taskList() passes it
  // through tr() when the list is made.
  const char *name;
  const char *itemLabel;
  int flags;
};

// Indexed directly by list number, so the rows must stay in the order of the list constants. The
// goals row is the only one without the unique names flag.
const TaskListSetup TASK_LIST_SETUP[OvQMapData::TASK_LIST_COUNT] = {
    {QT_TRANSLATE_NOOP("OvQMapData", "Robot Tasks"), QT_TRANSLATE_NOOP("OvQMapData", "Task"),
     OvQTaskListData::TASK_LIST_UNIQUE_NAMES},
    {QT_TRANSLATE_NOOP("OvQMapData", "Special"), QT_TRANSLATE_NOOP("OvQMapData", "Special List"),
     OvQTaskListData::TASK_LIST_UNIQUE_NAMES | OvQTaskListData::TASK_LIST_ORDERED},
    {QT_TRANSLATE_NOOP("OvQMapData", "Goals"), QT_TRANSLATE_NOOP("OvQMapData", "Goal"), 0},
    {QT_TRANSLATE_NOOP("OvQMapData", "Macros"), QT_TRANSLATE_NOOP("OvQMapData", "Macro"),
     OvQTaskListData::TASK_LIST_UNIQUE_NAMES},
    {QT_TRANSLATE_NOOP("OvQMapData", "Routes"), QT_TRANSLATE_NOOP("OvQMapData", "Route"),
     OvQTaskListData::TASK_LIST_UNIQUE_NAMES},
    {QT_TRANSLATE_NOOP("OvQMapData", "Schedule Tasks"), QT_TRANSLATE_NOOP("OvQMapData", "Task"),
     OvQTaskListData::TASK_LIST_UNIQUE_NAMES},
    {QT_TRANSLATE_NOOP("OvQMapData", "Saved Schedules"),
     QT_TRANSLATE_NOOP("OvQMapData", "Saved Schedule"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES},
    {QT_TRANSLATE_NOOP("OvQMapData", "Holiday Schedules"),
     QT_TRANSLATE_NOOP("OvQMapData", "Holiday Schedule"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES},
    {QT_TRANSLATE_NOOP("OvQMapData", "Daily Schedules"),
     QT_TRANSLATE_NOOP("OvQMapData", "Daily Schedule"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES},
};

// Widens a pointer to the type that %llx expects, whatever the pointer size of the platform.
unsigned long long addressOf(const void *object)
{
  return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object));
}

// taskList() looks for an existing list without the map data's lock, since
// tasks that hold the lock of their own list ask for the macro list and must
// not take the map data's lock behind it. A list is published only once it
// is complete, and read back with acquire order so that a reader on another
// thread sees it whole.
OvQTaskListData *loadTaskList(OvQTaskListData *const *slot)
{
  return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
}

void publishTaskList(OvQTaskListData **slot, OvQTaskListData *list)
{
  // The release order pairs with the acquire above: whatever was written while building the list
  // is visible to a thread that reads the new pointer.
  __atomic_store_n(slot, list, __ATOMIC_RELEASE);
}
} // namespace

// ---- the nine lists -------------------------------------------------------------

OvQTaskListData *OvQMapData::taskList(int list)
{
  // The assertion also yields its condition, so a bad number ends here with a null result.
  // TASK_LIST_COUNT itself is already out of range.
  if (!OVQ_ASSERT((list >= 0) && (list < TASK_LIST_COUNT)))
    return nullptr;

  // The usual path: a list that exists is returned without the lock.
  OvQTaskListData *result = loadTaskList(&myImpl->myTaskLists[list]);
  if (result != nullptr)
    return result;

  lock("OvQMapData::taskList()");
  // Looks again under the lock, since another thread may have built the list between the first
  // look and the lock. Without this the second thread would replace a list already handed out.
  result = loadTaskList(&myImpl->myTaskLists[list]);
  if (result == nullptr)
  {
    const TaskListSetup &setup = TASK_LIST_SETUP[list];
    const QString name = tr(setup.name);
    // The route list takes neither name nor flags from the table; only the labels set below come
    // from its row.
    if (list == ROUTE_LIST)
      result = new OvQRouteListData(this, nullptr);
    else
      result = new OvQTaskListData(name, setup.flags, list, this, nullptr);
    result->setLabels(name, tr(setup.itemLabel));

    // The setup methods are handed the list because it is not published yet: a call to taskList()
    // for the same number would find the slot empty and start building another one.
    switch (list)
    {
    case MASTER_TASK_LIST:
      // The goal tasks are cloned from a task in this list, so the search for it is tried as soon
      // as the list reports that it is initialized.
      connect(result, &OvQDataSubject::initialized, this,
              &OvQMapData::handleMasterListInitialized);
      break;
    case SPECIAL_TASK_LIST:
      setupSpecialTaskList(result);
      break;
    case SCHEDULE_TASK_LIST:
      setupScheduleTaskList(result);
      break;
    case DAILY_SCHEDULE_LIST:
      setupDailyScheduleList(result);
      break;
    default:
      break;
    }
    // Comes last, after labels and contents, because lock-free readers may use the list from this
    // moment on.
    publishTaskList(&myImpl->myTaskLists[list], result);
  }
  unlock("OvQMapData::taskList()");
  return result;
}

// Internal names of the two special macros, never translated: 0 runs before a goal, 1 after it.
// Any other index gives a null string.
QString OvQMapData::specialTaskName(int i)
{
  switch (i)
  {
  case 0:
    return QStringLiteral("_everyBefore");
  case 1:
    return QStringLiteral("_everyAfter");
  default:
    return QString();
  }
}

QString OvQMapData::specialTaskDescription(int i)
{
  switch (i)
  {
  case 0:
    return tr("Tasks to execute before going to any goal");
  case 1:
    return tr("Tasks to execute after arriving at any goal");
  default:
    return QString();
  }
}

void OvQMapData::setupSpecialTaskList(OvQTaskListData *specialTaskList)
{
  if (!OVQ_ASSERT(specialTaskList != NULL))
    return;

  // The goal tasks find these two by position, so they lead the list.
  for (int i = 0; i < 2; ++i)
  {
    OvQMacroTaskData *macro = new OvQMacroTaskData(specialTaskName(i), specialTaskDescription(i),
                                                   this, nullptr, nullptr);
    // Keeps the two macros out of sorting, so that they hold on to positions 0 and 1.
    macro->setSortable(false);
    if (macro->taskListCount() > 0)
    {
      macro->setDisplayName(i == 0 ? tr("Before every goal") : tr("After every goal"));
      OvQTaskListData *macroList = macro->taskList(0);
      if (macroList != nullptr)
        macroList->setLabels(i == 0 ? tr("before every goal") : tr("after every goal"),
                             tr("Special List"));
    }
    // A macro that the list refuses has no other owner here and is deleted at once.
    if (!specialTaskList->append(macro, false))
      delete macro;
  }
}

void OvQMapData::setupScheduleTaskList(OvQTaskListData *scheduleTaskList)
{
  if (!OVQ_ASSERT(scheduleTaskList != NULL))
    return;

  // One group of each kind, in the order the schedule views offer them.
  for (int kind = 0; kind < 3; ++kind)
  {
    OvQSchedGroupData *group = new OvQSchedGroupData(QDateTime(), this, nullptr, nullptr);
    // Kind 0 is neither ordered nor looping, kind 1 is ordered, and kind 2 is ordered and loops.
    if (kind >= 1)
      group->setOrdered(true);
    if (kind == 2)
      group->setLoop(true);
    if (!scheduleTaskList->append(group, false))
      delete group;
  }
}

void OvQMapData::setupDailyScheduleList(OvQTaskListData *currentScheduleList)
{
  if (!OVQ_ASSERT(currentScheduleList != NULL))
    return;

  // The week starts on Sunday here, as the schedule views show it.
  static const int DAYS[] = {7, 1, 2, 3, 4, 5, 6};
  const QLocale locale = QLocale::system();
  for (int day : DAYS)
  {
    // QLocale counts the days from 1 for Monday to 7 for Sunday, the same numbers that
    // weekdaySuffix() takes.
    const QString dayName = locale.dayName(day, QLocale::LongFormat);
    // The schedule's own name is the fixed English suffix, so it does not depend on the language;
    // the description and the display name follow the system locale.
    OvQScheduleData *schedule =
        new OvQScheduleData(weekdaySuffix(day), tr("Current schedule for %1").arg(dayName), false,
                            this, currentScheduleList, nullptr);
    schedule->setSortable(false);
    schedule->setDisplayName(dayName);
    if (schedule->taskListCount() > 0)
    {
      OvQTaskListData *scheduleList = schedule->taskList(0);
      if (scheduleList != nullptr)
        scheduleList->setLabels(dayName, tr("Current Schedule"));
    }
    if (!currentScheduleList->append(schedule, false))
      delete schedule;
  }
}

// Takes 1 for Monday to 7 for Sunday, so 7 reads entry 6, "_Sunday". A day outside that range
// gives a null string.
QString OvQMapData::weekdaySuffix(int day)
{
  static const char *const SUFFIXES[] = {"_Monday",   "_Tuesday", "_Wednesday", "_Thursday",
                                         "_Friday",   "_Saturday", "_Sunday"};
  if (day < 1 || day > 7)
    return QString();
  return QLatin1String(SUFFIXES[day - 1]);
}

void OvQMapData::setInitialized(bool initialized)
{
  // Only the step from uninitialized to initialized reaches the lists; repeating the call or
  // clearing the flag changes the map's own state alone.
  if (initialized && !isInitialized())
  {
    // Under our lock, since the lists' tasks may ask us for the macro list
    // while they hold their own list's lock, which comes after ours.
    lock("OvQMapData::setInitialized()");
    for (int i = 0; i < TASK_LIST_COUNT; ++i)
    {
      OvQTaskListData *list = loadTaskList(&myImpl->myTaskLists[i]);
      // A list that nobody has asked for yet is skipped, not created for this.
      if (list == nullptr)
        continue;
      list->setInitialized(true);
      list->refreshArgTasks();
    }
    unlock("OvQMapData::setInitialized()");
  }
  // The map itself is marked last, when the lists that exist have already been initialized.
  OvQDataSubject::setInitialized(initialized);
}

// ---- the goal tasks ---------------------------------------------------------------

void OvQMapData::handleMasterListInitialized()
{
  updateMasterGoalTask();
}

void OvQMapData::handleMasterListDataChanged()
{
  // Once the template exists this costs a lock and a test, so it may run on each change of the
  // list.
  updateMasterGoalTask();
}

// Obtains the template goal task once, then rebuilds the goal list with one clone of it per goal.
// As long as no template is found, each further call searches again.
void OvQMapData::updateMasterGoalTask()
{
  lock("OvQMapData::updateMasterGoalTask()");
  if (!myImpl->myMasterGoalTaskPtr.isNull())
  {
    unlock("OvQMapData::updateMasterGoalTask()");
    return;
  }

  OvQGoalTaskData *master = nullptr;
  // Looks without creating: taskList() would make a missing master list, and its absence is a case
  // of its own below.
  OvQTaskListData *masterList = loadTaskList(&myImpl->myTaskLists[MASTER_TASK_LIST]);
  // There are three outcomes. With no list or an empty one, a goal task without a goal becomes the
  // template. With a "goto" goal task in the list, its clone does. With other tasks only, master
  // stays null and the goal list is left as it is.
  if (masterList == nullptr || masterList->isEmpty())
  {
    const std::string idText = myMapId.text().toLatin1().toStdString();
    OvLog::log(OvLog::Normal,
               "OvQMapData::updateMasterGoalTask() %s master task list not found, creating temp "
               "goto task",
               idText.c_str());
    master = new OvQGoalTaskData(static_cast<OvQGoalData *>(nullptr), nullptr, nullptr);
  }
  else
  {
    // The list's lock is taken while the map's is held, the same order as in setInitialized(); the
    // reverse order could deadlock.
    masterList->lock("OvQMapData::updateMasterGoalTask()");
    const int count = masterList->count();
    for (int i = 0; i < count; ++i)
    {
      OvQTaskData *task = masterList->taskAt(i);
      // Matched by the internal task name, not by the display name that the user sees; the first
      // match ends the search.
      if (task == nullptr || !task->isGoalTask() || task->taskName() != QLatin1String("goto"))
        continue;
      const std::string displayName = task->displayName().toLatin1().toStdString();
      OvLog::log(OvLog::Normal, "OvQMapData::updateMasterGoalTask() found master %s (%llx)",
                 displayName.c_str(), addressOf(task));
      // The template is a copy, so it does not depend on how long the listed task lives. A clone
      // that is no goal task is deleted, and the search ends all the same.
      OvQTaskData *clone = task->clone();
      master = dynamic_cast<OvQGoalTaskData *>(clone);
      if (master == nullptr)
        delete clone;
      break;
    }
    masterList->unlock("OvQMapData::updateMasterGoalTask()");
  }

  if (master != nullptr)
  {
    // The template sits in no list; as our child it goes with the map.
    master->setParent(this);
    myImpl->myMasterGoalTaskPtr = master;

    // Unlike the master list, the goal list is created here if it does not exist yet.
    OvQTaskListData *goalList = taskList(GOAL_TASK_LIST);
    goalList->lock("OvQMapData::updateMasterGoalTask()");
    OvLog::log(OvLog::Normal,
               "OvQMapData::updateMasterGoalTask() about to clear goal list count = %i",
               goalList->count());
    // The old goal tasks leave the list without being destroyed; given up
    // by the list, they stay ours and go with the map.
    QList<OvQTaskData *> previous;
    // The pointers are collected before clear(), since afterwards the list can no longer name
    // them.
    const int previousCount = goalList->count();
    for (int i = 0; i < previousCount; ++i)
      previous.append(goalList->taskAt(i));
    goalList->clear(false, false);
    for (OvQTaskData *old : previous)
    {
      // A task that already has a parent stays with that owner; only the parentless ones are
      // adopted.
      if (old != nullptr && old->parent() == nullptr)
        old->setParent(this);
    }
    const QList<OvQCoordDataSubject *> goalObjects = goals();
    for (OvQCoordDataSubject *object : goalObjects)
    {
      // The query returns general coordinate objects, and those that are not goal data get no
      // task.
      OvQGoalData *goal = qobject_cast<OvQGoalData *>(object);
      if (goal == nullptr)
        continue;
      OvQTaskData *clone = master->clone();
      OvQGoalTaskData *goalTask = dynamic_cast<OvQGoalTaskData *>(clone);
      if (goalTask == nullptr)
      {
        delete clone;
        continue;
      }
      // The goal is set before the task joins the list, so the list does not show a task that
      // still lacks its goal.
      goalTask->setGoal(goal);
      if (!goalList->append(goalTask, true))
        delete goalTask;
    }
    goalList->unlock("OvQMapData::updateMasterGoalTask()");
  }
  else
  {
    // Nothing has been changed at this point, so a later change of the master list can still
    // supply the template.
    OvLog::log(OvLog::Normal, "OvQMapData::updateMasterGoalTask() still haven't found goal task");
  }
  unlock("OvQMapData::updateMasterGoalTask()");
}

// ---- goal list container ------------------------------------------------------------

int OvQMapData::goalCount()
{
  // Counts what is stored under the goal type itself, without going through the subtypes as
  // goals() does. No entry, or a null one, counts as 0.
  const auto found = myImpl->myActiveObjectMap.find(GOAL_TYPE);
  if (found == myImpl->myActiveObjectMap.end() || found->second == nullptr)
    return 0;
  return static_cast<int>(found->second->count());
}

QList<OvQCoordDataSubject *> OvQMapData::goals()
{
  // When subtypes are defined, the goals are gathered subtype by subtype in the order given here,
  // and the plain goal type is not queried itself.
  const QStringList subTypes = myPrototypeMgr.subTypes(QLatin1String(GOAL_TYPE));
  if (subTypes.isEmpty())
    return objects(QLatin1String(GOAL_TYPE), true);

  QList<OvQCoordDataSubject *> result;
  for (const QString &subType : subTypes)
    result += objects(subType, true);
  return result;
}

// Ignores case by lowering both names, so "Dock" finds "dock". The first match in the order of
// goals() wins, and null means that there is none.
OvQGoalData *OvQMapData::findGoal(const QString &name)
{
  const QString wanted = name.toLower();
  OvQGoalData *result = nullptr;
  lock("OvQMapData::findGoal()");
  const QList<OvQCoordDataSubject *> goalObjects = goals();
  for (OvQCoordDataSubject *object : goalObjects)
  {
    OvQGoalData *goal = qobject_cast<OvQGoalData *>(object);
    if (goal != nullptr && goal->goalName().toLower() == wanted)
    {
      result = goal;
      break;
    }
  }
  unlock("OvQMapData::findGoal()");
  return result;
}

bool OvQMapData::isRoute()
{
  return false;
}

// ---- schedules ------------------------------------------------------------------

bool OvQMapData::hasActiveSchedule()
{
  // Without the feature the answer is given before any lock is taken or any list is created.
  if (!isFeatureSupported(QStringLiteral("Schedules")))
    return false;

  bool result = false;
  lock("OvQMapData::hasActiveSchedule()");
  // Saved schedules are kept for later and run on no day.
  for (int listNumber : {HOLIDAY_SCHEDULE_LIST, DAILY_SCHEDULE_LIST})
  {
    // Creates the list if it is missing, so the result is used without a null test; the list
    // numbers here are valid constants.
    OvQTaskListData *list = taskList(listNumber);
    list->lock("OvQMapData::hasActiveSchedule()");
    const int count = list->count();
    for (int i = 0; i < count && !result; ++i)
    {
      OvQTaskData *schedule = list->taskAt(i);
      if (schedule == nullptr || schedule->taskListCount() <= 0)
        continue;
      OvQTaskListData *items = schedule->taskList(0);
      // A schedule counts only when its first list holds something. The daily list is filled with
      // a schedule for each weekday from the start, so the mere presence of a schedule says
      // nothing.
      result = items != nullptr && !items->isEmpty();
    }
    list->unlock("OvQMapData::hasActiveSchedule()");
    // Leaves the loop only after the list has been unlocked, and spares the second list once an
    // answer is known.
    if (result)
      break;
  }
  unlock("OvQMapData::hasActiveSchedule()");
  return result;
}
