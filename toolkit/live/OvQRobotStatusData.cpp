#include "OvQRobotStatusData.h"

OvQRobotStatusData::OvQRobotStatusData(int robotId, OvQDataProducer *producer)
  : OvQDataSubject(nullptr, "Robot Status Data", producer, producer != nullptr), myRobotId(robotId)
{
}

OvQRobotStatusData::~OvQRobotStatusData() = default;

int OvQRobotStatusData::robotId() const
{
  return myRobotId;
}

bool OvQRobotStatusData::isStatusAvailable(int statusType)
{
  lock("OvQRobotStatusData::isStatusAvailable()");
  bool result = myAvailableTypes.count(statusType) != 0;
  unlock("OvQRobotStatusData::isStatusAvailable()");
  return result;
}

void OvQRobotStatusData::setStatusAvailable(int statusType, bool isAvailable)
{
  if (statusType < 0 || statusType >= STATUS_TYPE_COUNT)
    return;
  lock("OvQRobotStatusData::setStatusAvailable()");
  if (isAvailable)
    myAvailableTypes.insert(statusType);
  else
    myAvailableTypes.erase(statusType);
  unlock("OvQRobotStatusData::setStatusAvailable()");
}
