#include "OvRobot.h"

#include "Orvo.h"
#include "OvLog.h"

OvRobot::OvRobot(const char *name)
    : myName(name != nullptr ? name : ""), myRunning(false), myConnected(false),
      myConnecting(false)
{
  Orvo::addRobot(this);
}

OvRobot::~OvRobot()
{
  Orvo::delRobot(this);
}

void OvRobot::stopRunning(bool doDisconnect)
{
  myRunning = false;
  if (doDisconnect && (myConnected || myConnecting))
  {
    OvLog::log(OvLog::Normal, "Disconnecting from robot.");
    myConnected = false;
    myConnecting = false;
  }
}
