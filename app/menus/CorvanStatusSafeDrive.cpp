#include "CorvanStatusSafeDrive.h"

#include "CorvanStatusGlyphs.h"
#include "OvQEnv.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QLabel>

CorvanStatusSafeDrive::CorvanStatusSafeDrive(int robotId, QWidget *parent, bool isFollowingCurrentRobot,
                                             bool isShowingText)
  : OvQHBox(parent),
    myRobotId(0),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myIconLabel(new QLabel(this)),
    myTextLabel(nullptr),
    myIsUnsafe(false)
{
  setSpacing(2);
  myIconLabel->setFixedSize(CorvanStatusGlyphs::WIDTH, CorvanStatusGlyphs::HEIGHT);
  myIconLabel->setPixmap(CorvanStatusGlyphs::blank());
  if (isShowingText)
  {
    myTextLabel = new QLabel(this);
    myTextLabel->setTextFormat(Qt::PlainText);
  }
  setRobotId(robotId);
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanStatusSafeDrive::~CorvanStatusSafeDrive() = default;

int CorvanStatusSafeDrive::robotId() const
{
  return myRobotId;
}

void CorvanStatusSafeDrive::setRobotId(int robotId)
{
  myRobotId = robotId;
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
  myStatusData = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  refresh();
}

void CorvanStatusSafeDrive::refresh()
{
  const bool isUnsafe = !myStatusData.isNull() &&
                        myStatusData->isStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE) &&
                        !myStatusData->isSafeDriveEnabled();
  if (isUnsafe != myIsUnsafe)
    showUnsafe(isUnsafe);
}

void CorvanStatusSafeDrive::showUnsafe(bool isUnsafe)
{
  myIsUnsafe = isUnsafe;
  myIconLabel->setPixmap(isUnsafe ? CorvanStatusGlyphs::glyph(CorvanStatusGlyphs::UNSAFE_DRIVE, 1)
                                  : CorvanStatusGlyphs::blank());
  if (myTextLabel != nullptr)
    myTextLabel->setText(isUnsafe ? tr("Unsafe Drive") : QString());
  setToolTip(isUnsafe ? tr("Safe drive is off: the robot does not avoid obstacles by itself") : QString());
}
