/*
 * Combines the commanders of several robots into one that can be asked about commands but refuses
 * to send them. Each question goes through the members in joining order and ends at the first yes.
 * setInit(true) stores the availability of every built-in id in a map, and isCommandAvailable()
 * then reads that map instead of the members. Robots added afterwards still count for enabled
 * states, camera commands and custom commands.
 */
#include "OvQRobotUnionStartupCommander.h"

#include "OvQAssert.h"

OvQRobotUnionStartupCommander::OvQRobotUnionStartupCommander(int robotId)
  : OvQRobotCommander(robotId)
{
}

OvQRobotUnionStartupCommander::~OvQRobotUnionStartupCommander()
{
  myIsAvailableMap.clear();
  myCommanderList.clear();
}

bool OvQRobotUnionStartupCommander::isCommandAvailable(int commandId)
{
  if (myIsInitialized)
  {
    auto found = myIsAvailableMap.find(commandId);
    // An id that was not stored, such as COMMAND_COUNT or a negative one, is unavailable.
    return found != myIsAvailableMap.end() && found->second;
  }
  for (const QPointer<OvQRobotCommander> &commander : myCommanderList)
    if (!commander.isNull() && commander->isCommandAvailable(commandId))
      return true;
  return false;
}

bool OvQRobotUnionStartupCommander::isCommandEnabled(int commandId)
{
  for (const QPointer<OvQRobotCommander> &commander : myCommanderList)
    if (!commander.isNull() && commander->isCommandEnabled(commandId))
      return true;
  return false;
}

bool OvQRobotUnionStartupCommander::isCameraCommandAvailable(int commandId,
                                                             const QString &cameraName)
{
  for (const QPointer<OvQRobotCommander> &commander : myCommanderList)
    if (!commander.isNull() && commander->isCameraCommandAvailable(commandId, cameraName))
      return true;
  return false;
}

bool OvQRobotUnionStartupCommander::sendCommand(int) { return false; }
bool OvQRobotUnionStartupCommander::sendCommand(int, int) { return false; }
bool OvQRobotUnionStartupCommander::sendCommand(int, const QString &) { return false; }
bool OvQRobotUnionStartupCommander::sendCameraCommand(int, const QString &) { return false; }
bool OvQRobotUnionStartupCommander::sendCameraCommand(int, const QString &, int) { return false; }

void OvQRobotUnionStartupCommander::addRobot(int aRobotId)
{
  if (!OVQ_ASSERT(aRobotId != robotId()))
    return;
  OvQRobotCommander *newCommander = OvQRobotCommander::getIt(aRobotId);
  if (!OVQ_ASSERT(newCommander != NULL))
    return;
  for (const QPointer<OvQRobotCommander> &commander : myCommanderList)
  {
    // A robot already listed ends the call before anything is added. Entries whose commander was
    // deleted are passed over without an assertion.
    if (!commander.isNull() && !OVQ_ASSERT((commander != NULL) && (commander->robotId() != aRobotId)))
      return;
  }
  myCommanderList.append(QPointer<OvQRobotCommander>(newCommander));
  const QStringList names = newCommander->customCommands();
  for (const QString &name : names)
  {
    // When two robots share a custom command name, the description and parameter flag of the one
    // added first are kept.
    if (!isCommandValid(name))
      addCustomCommand(name, newCommander->commandDescription(name),
                       newCommander->isParamRequired(name));
  }
}

void OvQRobotUnionStartupCommander::removeRobot(int aRobotId)
{
  for (int i = 0; i < myCommanderList.size(); ++i)
  {
    OvQRobotCommander *commander = myCommanderList.at(i).data();
    // A member deleted meanwhile is skipped, never read.
    if (!OVQ_ASSERT(commander != NULL))
      continue;
    if (commander->robotId() == aRobotId)
    {
      myCommanderList.removeAt(i);
      return;
    }
  }
}

bool OvQRobotUnionStartupCommander::setInit(bool isInit)
{
  // After initialization the argument is only handed back: setInit(false) returns false, yet
  // isInitialized() stays true.
  if (myIsInitialized)
    return isInit;
  if (isInit)
  {
    // The flag must still be false during this loop, or isCommandAvailable() would look in the
    // unfilled map instead of asking the members.
    for (int id = 0; id < COMMAND_COUNT; ++id)
      myIsAvailableMap[id] = isCommandAvailable(id);
  }
  myIsInitialized = isInit;
  return isInit;
}

bool OvQRobotUnionStartupCommander::isInitialized() const
{
  return myIsInitialized;
}
