/*
 * Adds lines to the download histories that the toolkits hold, for one robot or for it and the
 * robots in its sub-robot list. Toolkits are looked up through the environment, so a robot without
 * one is passed over without the log line of OvQRobotToolkit::getIt().
 */
#include "OvQRobotDownloadInfo.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQDownloadStatusData.h"
#include "OvQEnv.h"
#include "OvQRobotToolkit.h"
#include "OvQSubRobotListData.h"

void OvQRobotDownloadInfo::addToRobot(int robotId, const QString &text, int addType)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (toolkit == nullptr)
    return;
  OvQDownloadStatusData *status = toolkit->getDownloadStatusData();
  if (status != nullptr)
    status->addDownloadInfo(text, static_cast<OvQDownloadStatusData::AddType>(addType));
}

void OvQRobotDownloadInfo::addToRobotAndSubRobots(int robotId, const QString &text,
                                                  const QString &centralServerText, int addType)
{
  addToRobot(robotId, text, addType);
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQSubRobotListData *subRobots = toolkit->getSubRobotListData();
  if (subRobots == nullptr)
    return;
  // An UPDATE_NEEDS_ACK line reaches the sub-robots as UPDATE, so the request for an
  // acknowledgement stays with the robot itself; other types pass unchanged.
  const int subRobotType =
      addType == OvQDownloadStatusData::UPDATE_NEEDS_ACK ? OvQDownloadStatusData::UPDATE : addType;
  for (int subRobotId : subRobots->robotIds())
  {
    if (!OVQ_ASSERT(subRobotId != OvQ::NULL_ROBOT_ID))
      continue;
    addToRobot(subRobotId, centralServerText, subRobotType);
  }
}
