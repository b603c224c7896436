/*
 * Builds a schedule item by copying a master task and gives it a time record of its own. Small
 * helpers read the master for the base class, and the constructor body then copies the classes and
 * parameters; no pointer to the master is kept. clone() uses the same constructor with the item
 * itself as the master and lets copyTo() bring over the rest of the time record.
 */
#include "OvQSchedTaskData.h"

#include "OvQAssert.h"

// Atomic, so that items made and destroyed on different threads do not lose a count.
std::atomic<int> OvQSchedTaskData::ourObjectCount(0);

namespace
{
// The four helpers here accept null because the base class arguments are evaluated before the
// constructor body can assert on the master. A null master gives a count of 0, empty texts and no
// map data.
int masterParamCount(OvQTaskData *master)
{
  if (master == nullptr)
    return 0;
  const std::list<OvConfigArg> *params = master->params();
  return params != nullptr ? static_cast<int>(params->size()) : 0;
}

QString masterName(OvQTaskData *master)
{
  return master != nullptr ? master->taskName() : QString();
}

QString masterLabel(OvQTaskData *master)
{
  return master != nullptr ? master->taskLabel() : QString();
}

OvQMapData *masterMapData(OvQTaskData *master)
{
  return master != nullptr ? master->mapData() : nullptr;
}
} // namespace

OvQSchedTaskData::OvQSchedTaskData(OvQTaskData *masterTask, const QDateTime &startTime,
                                   QObject *parent, const char *name)
    : OvQTaskData(masterName(masterTask), masterLabel(masterTask), QString(),
                  masterParamCount(masterTask), masterMapData(masterTask), parent, name),
      mySchedTime(this, 15)
{
  mySchedTime.setStartTime(startTime);
  // With a null master the item still comes into being, only without copied classes and
  // parameters.
  if (OVQ_ASSERT(masterTask != NULL))
  {
    setTaskClasses(masterTask->taskClasses());
    setParamsChanged(masterTask->isParamsChanged());
    // Copied under the master's lock: a connection's thread may be editing
    // the master's parameters meanwhile.
    masterTask->lock("OvQSchedTaskData::OvQSchedTaskData()");
    const std::list<OvConfigArg> *masterParams = masterTask->params();
    const std::list<OvConfigArg> params =
        masterParams != nullptr ? *masterParams : std::list<OvConfigArg>();
    masterTask->unlock("OvQSchedTaskData::OvQSchedTaskData()");
    // Works on the local copy once the master's lock is free, so that adding to this item does not
    // hold up users of the master. A missing parameter list counts as an empty one.
    for (const OvConfigArg &param : params)
      addParam(param);
  }
  mySchedTime.connectSignals();
  // Counted for a null master too, to match the destructor, which subtracts one in either case.
  ++ourObjectCount;
}

OvQSchedTaskData::~OvQSchedTaskData()
{
  --ourObjectCount;
}

QDateTime OvQSchedTaskData::startTime()
{
  return mySchedTime.startTime();
}

int OvQSchedTaskData::duration()
{
  return mySchedTime.duration();
}

bool OvQSchedTaskData::isFixedDuration()
{
  return mySchedTime.isFixedDuration();
}

int OvQSchedTaskData::status()
{
  return mySchedTime.status();
}

QDateTime OvQSchedTaskData::actualStartTime()
{
  return mySchedTime.actualStartTime();
}

QDateTime OvQSchedTaskData::actualEndTime()
{
  return mySchedTime.actualEndTime();
}

void OvQSchedTaskData::setStartTime(const QDateTime &startTime)
{
  mySchedTime.setStartTime(startTime);
}

void OvQSchedTaskData::setDuration(int duration)
{
  mySchedTime.setDuration(duration);
}

void OvQSchedTaskData::setFixedDuration(bool isFixed)
{
  mySchedTime.setFixedDuration(isFixed);
}

void OvQSchedTaskData::setStatus(int status)
{
  mySchedTime.setStatus(status);
}

void OvQSchedTaskData::setActualStartTime(const QDateTime &actualStartTime)
{
  mySchedTime.setActualStartTime(actualStartTime);
}

void OvQSchedTaskData::setActualEndTime(const QDateTime &actualEndTime)
{
  mySchedTime.setActualEndTime(actualEndTime);
}

// The constructor sets only the start time in the new record; the duration, fixed flag, status and
// actual times arrive with copyTo(). The clone has no parent and belongs to the caller.
OvQTaskData *OvQSchedTaskData::clone()
{
  OvQSchedTaskData *newItem = new OvQSchedTaskData(this, startTime(), nullptr, nullptr);
  newItem->recursiveBlockSignals(true);
  copyTo(newItem);
  newItem->recursiveBlockSignals(false);
  return newItem;
}

// A target of another class is left untouched. The time record is copied without an announcement
// even when the target's signals are not blocked.
void OvQSchedTaskData::copyTo(OvQTaskData *target)
{
  OvQSchedTaskData *targetSched = qobject_cast<OvQSchedTaskData *>(target);
  if (!OVQ_ASSERT(targetSched != NULL))
    return;
  OvQTaskData::copyTo(targetSched);
  mySchedTime.copyTo(&targetSched->mySchedTime);
}

void OvQSchedTaskData::printObjectCount()
{
  qWarning("OvQSchedTaskData current object count = %i", ourObjectCount.load());
}

// A snapshot: other threads can change the count before the caller uses it.
int OvQSchedTaskData::objectCount()
{
  return ourObjectCount.load();
}
