/*
 * Joins a reference to a route with a time record of its own, so one route can stand in a schedule
 * several times at different hours. The route is looked up through the reference on each use and
 * may be gone, which clone() checks before it builds anything. The time calls go to mySchedTime,
 * which takes this item's lock.
 */
#include "OvQSchedRouteData.h"

#include "OvQAssert.h"
#include "OvQMacroTaskData.h"
#include "OvQRouteData.h"

OvQSchedRouteData::OvQSchedRouteData(OvQMacroTaskData *route, const QDateTime &startTime,
                                     QObject *parent, const char *name)
    : OvQMacroRefTaskData(route, parent, name),
      mySchedTime(this, 60)
{
  // Has to come before connectSignals(), which ends the silence of the time record.
  mySchedTime.setStartTime(startTime);
  setParamsChanged(true);
  mySchedTime.connectSignals();
}

OvQSchedRouteData::~OvQSchedRouteData() = default;

OvQRouteData *OvQSchedRouteData::route()
{
  return qobject_cast<OvQRouteData *>(refTask());
}

QDateTime OvQSchedRouteData::startTime()
{
  return mySchedTime.startTime();
}

int OvQSchedRouteData::duration()
{
  return mySchedTime.duration();
}

bool OvQSchedRouteData::isFixedDuration()
{
  return mySchedTime.isFixedDuration();
}

int OvQSchedRouteData::status()
{
  return mySchedTime.status();
}

QDateTime OvQSchedRouteData::actualStartTime()
{
  return mySchedTime.actualStartTime();
}

QDateTime OvQSchedRouteData::actualEndTime()
{
  return mySchedTime.actualEndTime();
}

void OvQSchedRouteData::setStartTime(const QDateTime &startTime)
{
  mySchedTime.setStartTime(startTime);
}

void OvQSchedRouteData::setDuration(int duration)
{
  mySchedTime.setDuration(duration);
}

void OvQSchedRouteData::setFixedDuration(bool isFixed)
{
  mySchedTime.setFixedDuration(isFixed);
}

void OvQSchedRouteData::setStatus(int status)
{
  mySchedTime.setStatus(status);
}

void OvQSchedRouteData::setActualStartTime(const QDateTime &actualStartTime)
{
  mySchedTime.setActualStartTime(actualStartTime);
}

void OvQSchedRouteData::setActualEndTime(const QDateTime &actualEndTime)
{
  mySchedTime.setActualEndTime(actualEndTime);
}

// Null fails the cast as well, so this call cannot be used to drop the route. The time record
// keeps its values.
void OvQSchedRouteData::setRoute(OvQMacroTaskData *route)
{
  OvQRouteData *r = qobject_cast<OvQRouteData *>(route);
  if (!OVQ_ASSERT(r != NULL))
    return;
  setRefTask(r);
}

// The clone follows the same route, not a copy of it; it has no parent and belongs to the caller.
OvQTaskData *OvQSchedRouteData::clone()
{
  OvQRouteData *followed = route();
  if (followed == nullptr)
    return nullptr;
  OvQSchedRouteData *newItem = new OvQSchedRouteData(followed, startTime(), nullptr, nullptr);
  newItem->recursiveBlockSignals(true);
  copyTo(newItem);
  newItem->recursiveBlockSignals(false);
  return newItem;
}

void OvQSchedRouteData::copyTo(OvQTaskData *target)
{
  OvQSchedRouteData *targetSched = qobject_cast<OvQSchedRouteData *>(target);
  if (!OVQ_ASSERT(targetSched != NULL))
    return;
  // Calls the task class directly, past the reference class in between. Nothing here sets the
  // target's route, which is why clone() hands it to the constructor.
  OvQTaskData::copyTo(targetSched);
  mySchedTime.copyTo(&targetSched->mySchedTime);
}
