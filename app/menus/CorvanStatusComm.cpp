#include "CorvanStatusComm.h"

#include "OvQCommMonitorData.h"
#include "OvQEnv.h"
#include "OvQRobotToolkit.h"

#include <QLabel>

namespace {

const char *const ICON_FILES[CorvanStatusComm::STATUS_COUNT] = {"unknown.png", "unknown.png", "good.png",
                                                                 "degraded.png", "failed.png"};

} // namespace

CorvanStatusComm::CorvanStatusComm(int robotId, QWidget *parent, bool followsCurrentRobot)
  : CorvanStatusIndicator(parent, followsCurrentRobot, "myCommMonitorData != NULL"),
    myIconLabel(nullptr),
    myShownStatus(0),
    myStatus{{0, 0}, {0, 0}}
{
  for (int status = 0; status < STATUS_COUNT; ++status)
    myPixmaps[status] = OvQEnv::getIt()->getPixmap(QString::fromLatin1(ICON_FILES[status]), QStringLiteral("comm/"));
  myIconLabel = new QLabel(this);
  myIconLabel->setPixmap(myPixmaps[0]);
  startFollowing(robotId);
}

CorvanStatusComm::~CorvanStatusComm() = default;

OvQDataSubject *CorvanStatusComm::dataOf(OvQRobotToolkit *toolkit) const
{
  return toolkit->getCommMonitorData();
}

OvQCommMonitorData *CorvanStatusComm::commMonitorData() const
{
  return static_cast<OvQCommMonitorData *>(boundData());
}

void CorvanStatusComm::handleRobotBound(bool hasData)
{
  if (hasData)
  {
    // What was read belongs to the robot before: compared with this robot's
    // states it would keep that robot's icon or tool tip wherever they agree.
    for (auto &transport : myStatus)
      for (int &status : transport)
        status = OvQCommMonitorData::STATUS_UNKNOWN;
    myShownStatus = OvQCommMonitorData::STATUS_UNKNOWN;
    myIconLabel->setPixmap(myPixmaps[myShownStatus]);
  }
  // Without a monitor the icon stays greyed on what was shown last, but the
  // robot has no link states to list: the robot before's are not its own.
  setToolTip(QString());
  show();
}

void CorvanStatusComm::refresh()
{
  OvQCommMonitorData *data = commMonitorData();
  if (data == nullptr)
    return;
  bool isChanged = false;
  bool isAnyAvailable = false;
  int worst = 0;
  for (int comm = 0; comm < 2; ++comm)
  {
    if (!data->isTransportAvailable(comm))
      continue;
    isAnyAvailable = true;
    for (int monitor = 0; monitor < 2; ++monitor)
    {
      const int status = data->getStatus(comm, monitor);
      if (status != myStatus[comm][monitor])
      {
        isChanged = true;
        myStatus[comm][monitor] = status;
      }
      worst = qMax(worst, status);
    }
  }
  // Without any available transport nothing is known: the icon stays.
  if (isAnyAvailable && worst != myShownStatus && worst >= 0 && worst < STATUS_COUNT)
  {
    myIconLabel->setPixmap(myPixmaps[worst]);
    myShownStatus = worst;
  }
  if (isChanged)
  {
    QString tip;
    for (int comm = 0; comm < 2; ++comm)
    {
      if (!data->isTransportAvailable(comm))
        continue;
      tip += tr("%1: %2 - %3\n")
                 .arg(OvQCommMonitorData::commTypeText(comm),
                      OvQCommMonitorData::monitorTypeText(OvQCommMonitorData::MONITOR_HEARTBEAT),
                      OvQCommMonitorData::statusText(
                          data->getStatus(comm, OvQCommMonitorData::MONITOR_HEARTBEAT)));
      tip += tr("         %2 - %3\n")
                 .arg(OvQCommMonitorData::monitorTypeText(OvQCommMonitorData::MONITOR_CMD_RSP),
                      OvQCommMonitorData::statusText(
                          data->getStatus(comm, OvQCommMonitorData::MONITOR_CMD_RSP)));
    }
    setToolTip(tip);
  }
  if (followsCurrentRobot())
    update();
}
