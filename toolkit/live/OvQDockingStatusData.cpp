#include "OvQDockingStatusData.h"

#include "OvQAssert.h"

OvQDockingStatusData::OvQDockingStatusData(int robotId, OvQDockingStatusProducer *producer)
  : OvQDataSubject(nullptr, nullptr, nullptr, false),
    myRobotId(robotId),
    myDockingProducer(producer),
    myState(0),
    myIsForced(false),
    mySecondsToShutdown(0)
{
  OVQ_ASSERT(producer != NULL);
  setObjectName(QStringLiteral("Dock Data"));
}

OvQDockingStatusData::~OvQDockingStatusData() = default;

int OvQDockingStatusData::robotId() const
{
  return myRobotId;
}

QRecursiveMutex *OvQDockingStatusData::getMutex()
{
  return &myMutex;
}

int OvQDockingStatusData::getState()
{
  return lockedCopy(myState, "OvQDockingStatusData::getState()");
}

bool OvQDockingStatusData::isForced()
{
  return lockedCopy(myIsForced, "OvQDockingStatusData::isForced()");
}

int OvQDockingStatusData::getSecondsToShutdown()
{
  return lockedCopy(mySecondsToShutdown, "OvQDockingStatusData::getSecondsToShutdown()");
}

void OvQDockingStatusData::setDockInfo(int state, bool isForced, int secondsToShutdown)
{
  lock("OvQDockingStatusData::setDockInfo()");
  if (state == myState && isForced == myIsForced && secondsToShutdown == mySecondsToShutdown) {
    unlock("OvQDockingStatusData::setDockInfo()");
    return;
  }
  myState = state;
  myIsForced = isForced;
  mySecondsToShutdown = secondsToShutdown;
  unlock("OvQDockingStatusData::setDockInfo()");
  if (!isInitialized())
    setInitialized(true);
  internalNotifyDataChanged();
}

OvQDockingStatusProducer *OvQDockingStatusData::getDockingProducer()
{
  return myDockingProducer;
}
