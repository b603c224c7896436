#include "CorvanStatusIdleProcessing.h"

#include "CorvanStatusGlyphs.h"
#include "OvQEnv.h"

#include <QLabel>

CorvanStatusIdleProcessing::CorvanStatusIdleProcessing(int robotId, QWidget *parent,
                                                       bool isFollowingCurrentRobot, bool isShowingText)
  : OvQHBox(parent),
    myRobotId(robotId),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myIconLabel(new QLabel(this)),
    myTextLabel(nullptr),
    myIsPending(false)
{
  setSpacing(2);
  myIconLabel->setFixedSize(CorvanStatusGlyphs::WIDTH, CorvanStatusGlyphs::HEIGHT);
  myIconLabel->setPixmap(CorvanStatusGlyphs::blank());
  if (isShowingText)
  {
    myTextLabel = new QLabel(this);
    myTextLabel->setTextFormat(Qt::PlainText);
  }
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanStatusIdleProcessing::~CorvanStatusIdleProcessing() = default;

int CorvanStatusIdleProcessing::robotId() const
{
  return myRobotId;
}

void CorvanStatusIdleProcessing::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  myRobotId = robotId;
  handleIdleProcessingPendingChanged(false);
}

void CorvanStatusIdleProcessing::handleIdleProcessingPendingChanged(bool isPending)
{
  if (isPending == myIsPending)
    return;
  myIsPending = isPending;
  myIconLabel->setPixmap(isPending ? CorvanStatusGlyphs::glyph(CorvanStatusGlyphs::IDLE_PROCESSING, 1)
                                   : CorvanStatusGlyphs::blank());
  if (myTextLabel != nullptr)
    myTextLabel->setText(isPending ? tr("Idle Processing Pending") : QString());
  setToolTip(isPending ? tr("Work is waiting for the robot's next idle time") : QString());
}
