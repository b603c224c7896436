/*
 * Works out which status types at least one member robot offers and freezes that result on
 * initialization. Until then isStatusAvailable() searches the members and notes a type it finds in
 * a map; setInitialized() runs that search over the whole type range before it changes the state.
 */
#include "OvQRobotUnionStartupStatusData.h"

#include "OvQAssert.h"
#include "OvQRobotToolkit.h"

OvQRobotUnionStartupStatusData::OvQRobotUnionStartupStatusData(int robotId)
  : OvQRobotStatusData(robotId)
{
}

OvQRobotUnionStartupStatusData::~OvQRobotUnionStartupStatusData() = default;

bool OvQRobotUnionStartupStatusData::isStatusAvailable(int statusType)
{
  if (isInitialized())
  {
    // The map holds only types found available, so a missing one means no; find() avoids adding an
    // entry for it.
    auto found = myIsAvailableMap.find(statusType);
    return found != myIsAvailableMap.end() && found->second;
  }
  for (const QPointer<OvQRobotStatusData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    if (data->isStatusAvailable(statusType))
    {
      myIsAvailableMap[statusType] = true;
      return true;
    }
  }
  return false;
}

void OvQRobotUnionStartupStatusData::setInitialized(bool value)
{
  // Types outside 0 to STATUS_TYPE_COUNT - 1 are remembered only if they were asked for earlier.
  for (int type = 0; type < STATUS_TYPE_COUNT; ++type)
    isStatusAvailable(type);
  OvQRobotStatusData::setInitialized(value);
}

void OvQRobotUnionStartupStatusData::addRobot(int aRobotId)
{
  if (!OVQ_ASSERT(aRobotId != robotId()))
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(aRobotId);
  OvQRobotStatusData *data = (toolkit != nullptr) ? toolkit->getRobotStatusData() : nullptr;
  if (data != nullptr)
    myMembers.append(QPointer<OvQRobotStatusData>(data));
}

void OvQRobotUnionStartupStatusData::removeRobot(int aRobotId)
{
  for (int i = 0; i < myMembers.size(); ++i)
  {
    OvQRobotStatusData *statusData = myMembers.at(i).data();
    if (!OVQ_ASSERT(statusData != NULL))
      continue;
    if (statusData->robotId() == aRobotId)
    {
      myMembers.removeAt(i);
      return;
    }
  }
}
