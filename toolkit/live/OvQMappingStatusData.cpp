#include "OvQMappingStatusData.h"

OvQMappingStatusData::OvQMappingStatusData(int robotId, OvQMappingStatusProducer *producer)
  : OvQDataSubject(nullptr, nullptr, nullptr, false),
    myRobotId(robotId),
    myProducer(producer),
    myIsMapping(false),
    myStartStatus(MAPPING_STATUS_NONE),
    myEndStatus(MAPPING_STATUS_NONE)
{
  setObjectName(QStringLiteral("Mapping Data"));
}

OvQMappingStatusData::~OvQMappingStatusData() = default;

int OvQMappingStatusData::robotId() const
{
  return myRobotId;
}

bool OvQMappingStatusData::isMapping()
{
  return lockedCopy(myIsMapping, "OvQMappingStatusData::isMapping()");
}

QString OvQMappingStatusData::scanName()
{
  return QString::fromLatin1(lockedCopy(myScanName, "OvQMappingStatusData::scanName()").c_str());
}

int OvQMappingStatusData::startStatus()
{
  return lockedCopy(myStartStatus, "OvQMappingStatusData::startStatus()");
}

int OvQMappingStatusData::endStatus()
{
  return lockedCopy(myEndStatus, "OvQMappingStatusData::endStatus()");
}

void OvQMappingStatusData::setMapping(bool isMapping)
{
  lock("OvQMappingStatusData::setMapping()");
  if (isMapping == myIsMapping) {
    unlock("OvQMappingStatusData::setMapping()");
    return;
  }
  myIsMapping = isMapping;
  unlock("OvQMappingStatusData::setMapping()");
  internalNotifyDataChanged();
}

void OvQMappingStatusData::setScanName(const QString &scanName)
{
  std::string text = scanName.toLatin1().toStdString();
  lock("OvQMappingStatusData::setScanName()");
  if (text == myScanName) {
    unlock("OvQMappingStatusData::setScanName()");
    return;
  }
  myScanName = text;
  unlock("OvQMappingStatusData::setScanName()");
  internalNotifyDataChanged();
}

void OvQMappingStatusData::setStartStatus(int startStatus)
{
  lock("OvQMappingStatusData::setStartStatus()");
  if (startStatus == myStartStatus) {
    unlock("OvQMappingStatusData::setStartStatus()");
    return;
  }
  myStartStatus = startStatus;
  unlock("OvQMappingStatusData::setStartStatus()");
  internalNotifyDataChanged();
}

void OvQMappingStatusData::setEndStatus(int endStatus)
{
  lock("OvQMappingStatusData::setEndStatus()");
  if (endStatus == myEndStatus) {
    unlock("OvQMappingStatusData::setEndStatus()");
    return;
  }
  myEndStatus = endStatus;
  unlock("OvQMappingStatusData::setEndStatus()");
  internalNotifyDataChanged();
}

void OvQMappingStatusData::setStatus(bool isMapping, const QString &scanName, int startStatus,
                                     int endStatus)
{
  std::string text = scanName.toLatin1().toStdString();
  lock("OvQMappingStatusData::setStatus()");
  myIsMapping = isMapping;
  myScanName = text;
  myStartStatus = startStatus;
  myEndStatus = endStatus;
  unlock("OvQMappingStatusData::setStatus()");
  internalNotifyDataChanged();
}

OvQMappingStatusProducer *OvQMappingStatusData::mappingStatusProducer()
{
  return myProducer;
}
