/*
 * Keeps the kind of a group of routes in two flags and derives the name, display name and label of
 * the group, and the labels of its list, from them. setOrdered() and setLoop() change a flag and
 * rewrite the texts under the group's lock, and send their notice only after releasing it. The
 * list is made late and gets its labels in taskList(). The schedule times live in mySchedTime,
 * which locks this same object, so the lock has to be re-entrant: setLoop() reaches it while
 * already holding it.
 */
#include "OvQSchedGroupData.h"

#include "OvQAssert.h"
#include "OvQRouteData.h"
#include "OvQTaskListData.h"

namespace
{
/// The texts that one kind of group gives itself and its list.
struct GroupTexts
{
  const char *taskName;
  // Used twice: as the group's display name and as the label of its list.
  const char *displayName;
  const char *taskLabel;
};

const GroupTexts RANDOM_GROUP = {
    "Route Group", "Random Route Group",
    "A container of routes that are patrolled once in a random order."};
const GroupTexts ORDERED_LIST = {
    "Route List", "Ordered Route List",
    "A container of routes that are patrolled once in the specified order."};
const GroupTexts LOOP = {
    "Route Loop", "Continuous Route Loop",
    "A container of routes that are patrolled repeatedly until the loop's end time."};
} // namespace

// Both flags start false, so a new group carries the texts of a random group. The start time goes
// in before connectSignals(), while the time record is still silent; the other way round it would
// be announced as an edit.
OvQSchedGroupData::OvQSchedGroupData(const QDateTime &startTime, OvQMapData *mapData,
                                     QObject *parent, const char *name)
    : OvQMacroTaskData(QString(), QString(), mapData, parent, name),
      mySchedTime(this, 60),
      myIsOrdered(false),
      myIsLoop(false)
{
  // Naming the group is part of making it, not a change to announce.
  internalRecursiveBlockSignals(true, false);
  mySchedTime.setStartTime(startTime);
  updateGroupNames();
  setParamsChanged(true);
  mySchedTime.connectSignals();
  internalRecursiveBlockSignals(false, false);
}

OvQSchedGroupData::~OvQSchedGroupData() = default;

OvQTaskListData *OvQSchedGroupData::taskList(int index)
{
  if (index != 0)
    return nullptr;
  // An existing list is returned without taking the lock; only a call that finds none goes on to
  // create and label it.
  OvQTaskListData *list = myTaskList.load();
  if (list != nullptr)
    return list;

  lock("OvQSchedGroupData::taskList()");
  list = OvQMacroTaskData::taskList(0);
  if (list != nullptr)
  {
    // A list made while the group is blocked stays blocked with it.
    const bool wasBlocked = list->signalsBlocked();
    list->recursiveBlockSignals(true);
    // The base class must have stored the list in myTaskList by now, because updateGroupNames()
    // looks for it there.
    updateGroupNames();
    list->recursiveBlockSignals(false);
    if (wasBlocked)
      list->blockSignals(true);
  }
  unlock("OvQSchedGroupData::taskList()");
  return list;
}

bool OvQSchedGroupData::isTaskAllowed(OvQTaskData *task)
{
  return task != nullptr && qobject_cast<OvQRouteData *>(task) != nullptr;
}

OvQTaskData *OvQSchedGroupData::clone()
{
  // The copy has no parent, so it belongs to the caller.
  OvQSchedGroupData *newGroup = new OvQSchedGroupData(startTime(), mapData(), nullptr, nullptr);
  newGroup->taskList(0);
  newGroup->recursiveBlockSignals(true);
  copyTo(newGroup);
  newGroup->recursiveBlockSignals(false);
  return newGroup;
}

void OvQSchedGroupData::copyTo(OvQTaskData *target)
{
  OvQSchedGroupData *targetSched = qobject_cast<OvQSchedGroupData *>(target);
  if (!OVQ_ASSERT(targetSched != NULL))
    return;
  OvQMacroTaskData::copyTo(targetSched);
  mySchedTime.copyTo(&targetSched->mySchedTime);
  // The kind follows the time record on purpose: when setLoop() turns the target into a loop, it
  // also sets the fixed flag, whatever was just copied. When the target already has this kind,
  // both calls return at once and the copied flag stands.
  targetSched->setOrdered(isOrdered());
  targetSched->setLoop(isLoop());
}

bool OvQSchedGroupData::isSortable()
{
  return false;
}

bool OvQSchedGroupData::isOrdered()
{
  lock("OvQSchedGroupData::isOrdered()");
  const bool result = myIsOrdered;
  unlock("OvQSchedGroupData::isOrdered()");
  return result;
}

bool OvQSchedGroupData::isLoop()
{
  lock("OvQSchedGroupData::isLoop()");
  const bool result = myIsLoop;
  unlock("OvQSchedGroupData::isLoop()");
  return result;
}

// An unchanged value returns early, with no notice. On a loop the flag is stored but the texts
// stay those of a loop: ordered and then loop gives Route Loop, and clearing the loop later brings
// back Route List.
void OvQSchedGroupData::setOrdered(bool ordered)
{
  lock("OvQSchedGroupData::setOrdered()");
  if (ordered == myIsOrdered)
  {
    unlock("OvQSchedGroupData::setOrdered()");
    return;
  }
  myIsOrdered = ordered;
  updateGroupNames();
  unlock("OvQSchedGroupData::setOrdered()");
  internalNotifyDataChanged();
}

void OvQSchedGroupData::setLoop(bool loop)
{
  lock("OvQSchedGroupData::setLoop()");
  if (loop == myIsLoop)
  {
    unlock("OvQSchedGroupData::setLoop()");
    return;
  }
  myIsLoop = loop;
  setFixedDuration(loop);
  updateGroupNames();
  unlock("OvQSchedGroupData::setLoop()");
  internalNotifyDataChanged();
}

// The loop flag is tested first, so a group with both flags set is named as a loop. myTaskList is
// read directly, since taskList() would create a list that nobody has asked for yet; a list made
// later is labelled by taskList().
void OvQSchedGroupData::updateGroupNames()
{
  const GroupTexts &texts = myIsLoop ? LOOP : (myIsOrdered ? ORDERED_LIST : RANDOM_GROUP);
  const QString displayName = QString::fromLatin1(texts.displayName);
  setTaskName(QString::fromLatin1(texts.taskName), false);
  setDisplayName(displayName);
  setTaskLabel(QString::fromLatin1(texts.taskLabel));
  OvQTaskListData *list = myTaskList.load();
  if (list != nullptr)
    list->setLabels(displayName, QStringLiteral("Route"));
}

// The time getters and setters from here on take no lock themselves; mySchedTime takes this
// group's lock for each value.
QDateTime OvQSchedGroupData::startTime()
{
  return mySchedTime.startTime();
}

int OvQSchedGroupData::duration()
{
  return mySchedTime.duration();
}

bool OvQSchedGroupData::isFixedDuration()
{
  return mySchedTime.isFixedDuration();
}

int OvQSchedGroupData::status()
{
  return mySchedTime.status();
}

QDateTime OvQSchedGroupData::actualStartTime()
{
  return mySchedTime.actualStartTime();
}

QDateTime OvQSchedGroupData::actualEndTime()
{
  return mySchedTime.actualEndTime();
}

void OvQSchedGroupData::setStartTime(const QDateTime &startTime)
{
  mySchedTime.setStartTime(startTime);
}

void OvQSchedGroupData::setDuration(int duration)
{
  mySchedTime.setDuration(duration);
}

// Changes the time record only and leaves the loop flag as it is. setLoop() comes through here
// too.
void OvQSchedGroupData::setFixedDuration(bool isFixed)
{
  mySchedTime.setFixedDuration(isFixed);
}

void OvQSchedGroupData::setStatus(int status)
{
  mySchedTime.setStatus(status);
}

void OvQSchedGroupData::setActualStartTime(const QDateTime &actualStartTime)
{
  mySchedTime.setActualStartTime(actualStartTime);
}

void OvQSchedGroupData::setActualEndTime(const QDateTime &actualEndTime)
{
  mySchedTime.setActualEndTime(actualEndTime);
}
