#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvQAssert.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"

#include <QMutexLocker>

int OvQClientRobotToolkit::getRequestInterval(const QString &dataTypeName, int robotId)
{
  OvQClientRobotToolkit *toolkit =
      dynamic_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotId));
  OvQClientRobotUserPrefs *prefs = toolkit == nullptr ? nullptr : sharedClientRobotUserPrefs();
  if (!OVQ_ASSERT(prefs != NULL))
  {
    qDebug("OvQClientRobotToolkit::getRequestInterval() no client preferences for robot %i, "
           "using 1000 ms for %s",
           robotId, qPrintable(dataTypeName));
    return 1000;
  }
  return prefs->getRequestInterval(dataTypeName);
}

void OvQClientRobotToolkit::checkDataExists() {}

bool OvQClientRobotToolkit::dataExists(const QString &dataTypeName)
{
  return lookupDataExists(dataTypeName);
}

bool OvQClientRobotToolkit::lookupDataExists(const QString &dataTypeName)
{
  if (dataTypeName.isEmpty())
    return false;
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myDataExistsMap.find(dataTypeName.toStdString());
  return found != myDataExistsMap.end() && found->second;
}

bool OvQClientRobotToolkit::hasMapData()
{
  return lookupDataExists(QStringLiteral("mapData"));
}

void OvQClientRobotToolkit::requestData() {}
void OvQClientRobotToolkit::requestDataObject(QObject *, bool) {}

bool OvQClientRobotToolkit::requestList(const char *, const char *, OvFunctor1<OvNetPacket *> *)
{
  return false;
}

void OvQClientRobotToolkit::handleDataInitialized(const QString &) {}
void OvQClientRobotToolkit::handleDataInitialized() {}

int OvQClientRobotToolkit::getRequestedCount() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myRequestedCount;
}

int OvQClientRobotToolkit::getReceivedCount() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myReceivedCount;
}

QStringList OvQClientRobotToolkit::getPendingDataNames() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  QStringList names;
  for (const std::string &name : myPendingDataNames)
    names << QString::fromStdString(name);
  return names;
}

bool OvQClientRobotToolkit::isRequestDataDone() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myRequestDataDone;
}

void OvQClientRobotToolkit::handleDataRequestIntervalChanged(const QString &, int) {}
void OvQClientRobotToolkit::handleListening() {}
