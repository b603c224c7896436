/*
 * Decides whether the union of robots has a temperature or sideways motion by asking members until
 * one says yes. A yes is stored in a base class field, and the base class gives the answers once
 * the object is initialized. A member added after that is listed but not asked.
 */
#include "OvQRobotUnionStartupRobotData.h"

#include "OvQAssert.h"
#include "OvQRobotToolkit.h"

OvQRobotUnionStartupRobotData::OvQRobotUnionStartupRobotData(int robotId)
  : OvQRobotData(robotId, nullptr)
{
}

OvQRobotUnionStartupRobotData::~OvQRobotUnionStartupRobotData() = default;

bool OvQRobotUnionStartupRobotData::hasTemperature()
{
  if (isInitialized())
    return OvQRobotData::hasTemperature();
  for (const QPointer<OvQRobotData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    // Only a yes is stored, since a no may still change when another member is added. The member
    // is asked before lock() is called, so this method does not hold its own lock while calling
    // another object.
    if (data->hasTemperature())
    {
      lock("OvQRobotUnionStartupRobotData::hasTemperature()");
      myHasTemperature = true;
      unlock("OvQRobotUnionStartupRobotData::hasTemperature()");
      return true;
    }
  }
  return false;
}

bool OvQRobotUnionStartupRobotData::hasLatVelocity()
{
  if (isInitialized())
    return OvQRobotData::hasLatVelocity();
  for (const QPointer<OvQRobotData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    if (data->hasLatVelocity())
    {
      lock("OvQRobotUnionStartupRobotData::hasLatVelocity()");
      myIsHolonomic = true;
      unlock("OvQRobotUnionStartupRobotData::hasLatVelocity()");
      return true;
    }
  }
  return false;
}

// The questions come before the state change: once isInitialized() is true the members are no
// longer searched, and a capability nobody had asked about would stay unset.
void OvQRobotUnionStartupRobotData::setInitialized(bool value)
{
  hasTemperature();
  hasLatVelocity();
  OvQRobotData::setInitialized(value);
}

void OvQRobotUnionStartupRobotData::addRobot(int aRobotId)
{
  if (!OVQ_ASSERT(aRobotId != robotId()))
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(aRobotId);
  OvQRobotData *data = (toolkit != nullptr) ? toolkit->getRobotData() : nullptr;
  if (data != nullptr)
    myMembers.append(QPointer<OvQRobotData>(data));
}

void OvQRobotUnionStartupRobotData::removeRobot(int aRobotId)
{
  for (int i = 0; i < myMembers.size(); ++i)
  {
    OvQRobotData *robotData = myMembers.at(i).data();
    if (!OVQ_ASSERT(robotData != NULL))
      continue;
    if (robotData->robotId() == aRobotId)
    {
      myMembers.removeAt(i);
      return;
    }
  }
}
