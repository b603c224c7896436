/*
 * Picks an icon from the state of the shared joystick object. Connection and icon folder changes
 * go through handleConnectionChanged(), which shows the "none" icon or hands the current mode to
 * handleModeChanged(); both end in showIcon(). The robot id has no part in the choice of icon and
 * only enables or greys the label.
 */
#include "CorvanStatusJoystick.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQJoystick.h"

CorvanStatusJoystick::CorvanStatusJoystick(int robotId, QWidget *parent, bool followsCurrentRobot)
  : QLabel(parent),
    myRobotId(0),
    myFollowsCurrentRobot(followsCurrentRobot),
    myIsRefreshConnected(false)
{
  OvQJoystick *joystick = OvQJoystick::getIt();
  if (joystick == nullptr)
  {
    qWarning("CorvanStatusJoystick ctor, error getting joystick");
  }
  else
  {
    connect(joystick, &OvQJoystick::connectionChanged, this, &CorvanStatusJoystick::handleConnectionChanged);
    connect(joystick, &OvQJoystick::modeChanged, this, &CorvanStatusJoystick::handleModeChanged);
    // The signals report later changes only, so the first icon is drawn here.
    handleConnectionChanged(joystick->isConnected());
  }
  if (myFollowsCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

CorvanStatusJoystick::~CorvanStatusJoystick() = default;

int CorvanStatusJoystick::robotId() const
{
  return myRobotId;
}

void CorvanStatusJoystick::handleModeChanged(int mode)
{
  if (!OVQ_ASSERT(OvQJoystick::getIt() != NULL))
    return;
  // Modes 1, 4 and 5 drive the robot (plainly, by ratio, laterally by
  // ratio); every other mode steers a camera.
  if (mode == 0)
    showIcon(QStringLiteral("joystick_mode_none.png"));
  else if (mode == 1 || mode == 4 || mode == 5)
    showIcon(QStringLiteral("joystick_mode_robot.png"));
  else
    showIcon(QStringLiteral("joystick_mode_camera.png"));
}

void CorvanStatusJoystick::handleConnectionChanged(bool)
{
  // The signal's argument is ignored and the joystick asked again, so the icon matches its state
  // at the time of the call.
  OvQJoystick *joystick = OvQJoystick::getIt();
  if (!OVQ_ASSERT(OvQJoystick::getIt() != NULL))
    return;
  if (!joystick->isConnected())
    showIcon(QStringLiteral("joystick_mode_none.png"));
  else
    handleModeChanged(joystick->getCurrentMode());
}

void CorvanStatusJoystick::setRobotId(int robotId)
{
  myRobotId = robotId;
  setEnabled(robotId != 0);
}

void CorvanStatusJoystick::refreshPixmaps()
{
  OvQJoystick *joystick = OvQJoystick::getIt();
  if (OVQ_ASSERT(joystick != NULL))
    handleConnectionChanged(joystick->isConnected());
}

void CorvanStatusJoystick::showIcon(const QString &fileName)
{
  myIconFileName = fileName;
  // The receiver and slot are handed to getPixmap() on the first call only. Later calls, including
  // those made from refreshPixmaps() itself, use the short form, so registrations do not pile up
  // with each icon change.
  if (myIsRefreshConnected)
  {
    setPixmap(OvQEnv::getIt()->getPixmap(fileName, QStringLiteral("status/")));
    return;
  }
  myIsRefreshConnected = true;
  setPixmap(OvQEnv::getIt()->getPixmap(fileName, QStringLiteral("status/"), this,
                                       QString::fromLatin1(SLOT(refreshPixmaps()))));
}
