#include "OvQConfigData.h"

OvQConfigData::OvQConfigData(int robotId)
  : OvQDataSubject(nullptr, nullptr, nullptr, false), myRobotId(robotId)
{
}

OvQConfigData::~OvQConfigData() = default;

QString OvQConfigData::configTypeText(int type)
{
  switch (type)
  {
  case SERVER_CONFIG:
    return QStringLiteral("SERVER_CONFIG");
  case USER_CONFIG:
    return QStringLiteral("USER_CONFIG");
  case DEFAULT_CONFIG:
    return QStringLiteral("DEFAULT_CONFIG");
  default:
    return QStringLiteral("unknown");
  }
}

int OvQConfigData::robotId() const
{
  return myRobotId;
}

std::string OvQConfigData::sectionNameText(const QString &sectionName)
{
  return sectionName.toStdString();
}

QString OvQConfigData::sectionNameString(const std::string &sectionName)
{
  return QString::fromStdString(sectionName);
}
