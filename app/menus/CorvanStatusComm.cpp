#include "CorvanStatusComm.h"

#include "CorvanStatusGlyphs.h"
#include "OvQCommMonitorData.h"
#include "OvQEnv.h"
#include "OvQRobotToolkit.h"

#include <QLabel>

namespace {

/// The glyph level of a monitor status.
int levelOf(int status)
{
  switch (status)
  {
  case OvQCommMonitorData::STATUS_GOOD:
    return 3;
  case OvQCommMonitorData::STATUS_DEGRADED:
    return 2;
  case OvQCommMonitorData::STATUS_FAILED:
    return 1;
  default:
    return CorvanStatusGlyphs::LEVEL_UNKNOWN;
  }
}

} // namespace

CorvanStatusComm::CorvanStatusComm(int robotId, QWidget *parent, bool isFollowingCurrentRobot)
  : OvQHBox(parent),
    myRobotId(0),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myIconLabel(new QLabel(this)),
    myLevel(-1)
{
  myIconLabel->setFixedSize(CorvanStatusGlyphs::WIDTH, CorvanStatusGlyphs::HEIGHT);
  setRobotId(robotId);
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanStatusComm::~CorvanStatusComm() = default;

int CorvanStatusComm::robotId() const
{
  return myRobotId;
}

void CorvanStatusComm::setRobotId(int robotId)
{
  myRobotId = robotId;
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
  myCommMonitorData = toolkit != nullptr ? toolkit->getCommMonitorData() : nullptr;
  refresh();
}

void CorvanStatusComm::refresh()
{
  int level = CorvanStatusGlyphs::LEVEL_UNKNOWN;
  if (!myCommMonitorData.isNull())
  {
    // The worst status among the combinations that report one.
    int worst = OvQCommMonitorData::STATUS_UNKNOWN;
    for (int comm : {OvQCommMonitorData::COMM_TCP, OvQCommMonitorData::COMM_UDP})
    {
      for (int monitor : {OvQCommMonitorData::MONITOR_HEARTBEAT, OvQCommMonitorData::MONITOR_CMD_RSP})
      {
        const int status = myCommMonitorData->getStatus(comm, monitor);
        if (status >= OvQCommMonitorData::STATUS_GOOD && status > worst)
          worst = status;
      }
    }
    level = levelOf(worst);
  }
  if (level == myLevel)
    return;
  myLevel = level;
  myIconLabel->setPixmap(CorvanStatusGlyphs::glyph(CorvanStatusGlyphs::COMM, level));
  static const char *const TIPS[] = {QT_TR_NOOP("Communication: unknown"), QT_TR_NOOP("Communication: failed"),
                                     QT_TR_NOOP("Communication: degraded"), QT_TR_NOOP("Communication: good")};
  setToolTip(tr(TIPS[level]));
}
