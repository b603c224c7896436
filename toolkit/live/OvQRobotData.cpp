#include "OvQRobotData.h"

OvQRobotData::OvQRobotData(int robotId, OvQDataProducer *producer)
  : OvQDataSubject(nullptr, "Robot Data", producer, producer != nullptr), myRobotId(robotId)
{
}

OvQRobotData::~OvQRobotData() = default;

int OvQRobotData::robotId() const
{
  return myRobotId;
}

bool OvQRobotData::hasTemperature()
{
  lock("OvQRobotData::hasTemperature()");
  bool result = myHasTemperature;
  unlock("OvQRobotData::hasTemperature()");
  return result;
}

bool OvQRobotData::hasLatVelocity()
{
  lock("OvQRobotData::hasLatVelocity()");
  bool result = myCanDriveSideways;
  unlock("OvQRobotData::hasLatVelocity()");
  return result;
}

int OvQRobotData::getTemperature()
{
  lock("OvQRobotData::getTemperature()");
  int result = myHasTemperature ? myTemperature : NO_TEMPERATURE;
  unlock("OvQRobotData::getTemperature()");
  return result;
}

void OvQRobotData::setPhysicalInfo(bool hasTemperature, bool canDriveSideways)
{
  lock("OvQRobotData::setPhysicalInfo()");
  bool isChanged = hasTemperature != myHasTemperature || canDriveSideways != myCanDriveSideways;
  myHasTemperature = hasTemperature;
  myCanDriveSideways = canDriveSideways;
  unlock("OvQRobotData::setPhysicalInfo()");
  if (isChanged)
    notifyDataChanged();
}

void OvQRobotData::setTemperature(int temperature)
{
  lock("OvQRobotData::setTemperature()");
  bool isChanged = temperature != myTemperature;
  myTemperature = temperature;
  unlock("OvQRobotData::setTemperature()");
  if (isChanged)
    notifyDataChanged();
}
