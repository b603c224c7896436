#include "CorvanRobotSummary.h"

#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QList>

CorvanRobotSummary::CorvanRobotSummary(QWidget *parent, const char *name)
  : OvQHBox(parent, name),
    myRobotCountLabel(nullptr),
    myBusyCountLabel(nullptr),
    myRobotCount(-1),
    myBusyCount(-1),
    myIsShownOnce(false)
{
  setMargin(2);

  // The empty labels at both ends share the spare room, which keeps the
  // three texts centred.
  OvQLabel *leftSpace = new OvQLabel(this, "leftSpace");
  setStretchFactor(leftSpace, 3);
  myRobotCountLabel = new OvQLabel(this, "robotCountLabel");
  new OvQLabel(tr(" / "), this, "separatorLabel");
  myBusyCountLabel = new OvQLabel(this, "busyCountLabel");
  OvQLabel *rightSpace = new OvQLabel(this, "rightSpace");
  setStretchFactor(rightSpace, 3);

  OvQEnv *env = OvQEnv::getIt();
  connect(env, &OvQEnv::robotConnectionChanged, this, &CorvanRobotSummary::handleRobotConnectionChanged);
  connect(env, &OvQEnv::robotToolkitInitialized, this, &CorvanRobotSummary::handleRobotToolkitInitialized);
  connect(env, &OvQEnv::robotToolkitShutdown, this, &CorvanRobotSummary::handleRobotToolkitShutdown);

  const QList<int> robotIds = env->getRobotIdList(true);
  for (int robotId : robotIds)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr && toolkit->isConnected())
      followBusyState(robotId);
  }
  updateSummary();
}

CorvanRobotSummary::~CorvanRobotSummary() = default;

void CorvanRobotSummary::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  if (isConnected)
    followBusyState(robotId);
  updateSummary();
}

void CorvanRobotSummary::handleRobotToolkitInitialized(int, const QString &)
{
  updateSummary();
}

void CorvanRobotSummary::handleRobotToolkitShutdown(int robotId, const QString &)
{
  // The registry still holds the robot while its shutdown is announced.
  updateSummary(robotId);
}

void CorvanRobotSummary::handleBusyChanged(bool)
{
  updateSummary();
}

bool CorvanRobotSummary::isCounted(const OvQRobotToolkit *toolkit)
{
  // A robot keeps its row in the robot list from its connection until its
  // toolkit shuts down, its lost-connection box answered: it is counted as
  // long.
  return toolkit != nullptr && !toolkit->isCentralServer() && !toolkit->isShuttingDown() &&
         (toolkit->isConnected() || toolkit->hasBeenConnected());
}

void CorvanRobotSummary::followBusyState(int robotId)
{
  // A central server is never counted, so its busy state is not followed.
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr || toolkit->isCentralServer())
    return;
  OvQRobotStatusData *statusData = toolkit->getRobotStatusData();
  if (statusData == nullptr || !statusData->isStatusAvailable(OvQRobotStatusData::STATUS_BUSY))
    return;
  // A robot that reconnects is followed once, not once per connection.
  disconnect(statusData, nullptr, this, nullptr);
  connect(statusData, &OvQRobotStatusData::busyChanged, this, &CorvanRobotSummary::handleBusyChanged);
}

void CorvanRobotSummary::updateSummary(int goingRobotId)
{
  OvQEnv *env = OvQEnv::getIt();
  if (env->isShuttingDown())
    return;

  const int shownRobotCount = myRobotCount;
  const int shownBusyCount = myBusyCount;
  int robotCount = 0;
  int busyCount = 0;
  bool isBusyOffered = false;

  const QList<int> robotIds = env->getRobotIdList(true);
  for (int robotId : robotIds)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    if (robotId == goingRobotId || !isCounted(toolkit))
      continue;
    ++robotCount;
    OvQRobotStatusData *statusData = toolkit->getRobotStatusData();
    if (statusData != nullptr && statusData->isStatusAvailable(OvQRobotStatusData::STATUS_BUSY))
    {
      isBusyOffered = true;
      if (statusData->isBusy())
        ++busyCount;
    }
  }

  if (!myIsShownOnce && !isBusyOffered && robotCount != 0)
  {
    hide();
    return;
  }

  myRobotCount = robotCount;
  myBusyCount = busyCount;
  if (robotCount != shownRobotCount)
  {
    if (robotCount == 1)
      myRobotCountLabel->setText(tr("%1 Robot").arg(robotCount));
    else
      myRobotCountLabel->setText(tr("%1 Robots").arg(robotCount));
    // The label never shrinks, so the line does not jump as robots go.
    myRobotCountLabel->adjustSize();
    if (myRobotCountLabel->width() > myRobotCountLabel->minimumWidth())
      myRobotCountLabel->setMinimumWidth(myRobotCountLabel->width());
  }
  if (busyCount != shownBusyCount)
    myBusyCountLabel->setText(tr("%1 Busy").arg(busyCount));

  myIsShownOnce = true;
  show();
}
