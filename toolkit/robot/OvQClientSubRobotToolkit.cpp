#include "OvQClientSubRobotToolkit.h"

#include "OvQAssert.h"
#include "OvQEnv.h"

#include <QMutexLocker>

OvQClientSubRobotToolkit *OvQClientSubRobotToolkit::create(int robotId,
                                                           const OvQUserInfo &userInfo,
                                                           const OvQRobotServerInfo &serverInfo,
                                                           OvQRobotToolkit *parent)
{
  if (OvQEnv::getIt()->getToolkit(robotId) != nullptr)
    return dynamic_cast<OvQClientSubRobotToolkit *>(OvQRobotToolkit::getIt(robotId));
  OvQClientSubRobotToolkit *toolkit =
      new OvQClientSubRobotToolkit(robotId, userInfo, serverInfo, parent);
  OVQ_CHECK_PTR(toolkit);
  return toolkit;
}

OvQClientSubRobotToolkit::OvQClientSubRobotToolkit(int robotId, const OvQUserInfo &userInfo,
                                                   const OvQRobotServerInfo &serverInfo,
                                                   OvQRobotToolkit *parent)
  : OvQClientRobotToolkit(robotId, userInfo, serverInfo), myParent(parent)
{
}

OvQClientSubRobotToolkit::~OvQClientSubRobotToolkit()
{
  myParent.clear();
}

OvQRobotToolkit *OvQClientSubRobotToolkit::getParent() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.data();
}

int OvQClientSubRobotToolkit::parentRobotId() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? 0 : myParent->robotId();
}

int OvQClientSubRobotToolkit::connectionId() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? 0 : myParent->connectionId();
}

bool OvQClientSubRobotToolkit::isSubRobot() const
{
  return true;
}

OvQConfigData *OvQClientSubRobotToolkit::getServerConfigData()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? nullptr : myParent->getServerConfigData();
}

OvQScheduleData *OvQClientSubRobotToolkit::getScheduleData()
{
  if (dataExists("scheduleData"))
    return OvQClientRobotToolkit::getScheduleData();
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? nullptr : myParent->getScheduleData();
}

OvQTaskListData *OvQClientSubRobotToolkit::getSchedTaskListData()
{
  if (dataExists("schedTaskListData"))
    return OvQClientRobotToolkit::getSchedTaskListData();
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? nullptr : myParent->getSchedTaskListData();
}
