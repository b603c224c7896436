#include "OvQMiniToolBarVideo.h"

#include "OvQActionsJoystick.h"

#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

#include <QToolButton>

OvQMiniToolBarVideo::OvQMiniToolBarVideo(int robotId, const QString &cameraName, QWidget *parent,
                                         const char *name)
  : OvQMiniToolBar(QStringLiteral("ToolBar/Camera"), Qt::Horizontal, parent, name),
    myRobotId(robotId),
    myCameraName(cameraName)
{
  myShowControlsButton = addToggleButton(QStringLiteral("camera_controls.png"), QStringLiteral("camera/"),
                                         QString::fromLatin1(SHOW_CONTROLS_BUTTON), tr("Show Camera Controls"));
  if (myShowControlsButton != nullptr)
    connect(myShowControlsButton.data(), &QToolButton::toggled, this, &OvQMiniToolBarVideo::showControlsToggled);

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (commander != nullptr && commander->isCameraCommandAvailable(OvQRobotCommands::SET_CAMERA_PERCENT, cameraName))
  {
    myPointButton = addToggleButton(QStringLiteral("camera_point.png"), QStringLiteral("camera/"),
                                    QString::fromLatin1(POINT_BUTTON), tr("Point Camera"));
    if (myPointButton != nullptr)
      connect(myPointButton.data(), &QToolButton::toggled, this, &OvQMiniToolBarVideo::pointToggled);
  }
}

OvQMiniToolBarVideo::~OvQMiniToolBarVideo() = default;

int OvQMiniToolBarVideo::robotId() const
{
  return myRobotId;
}

QString OvQMiniToolBarVideo::cameraName() const
{
  return myCameraName;
}

void OvQMiniToolBarVideo::setRobotId(int robotId)
{
  myRobotId = robotId;
}

QToolButton *OvQMiniToolBarVideo::showControlsButton() const
{
  return myShowControlsButton;
}

QToolButton *OvQMiniToolBarVideo::pointButton() const
{
  return myPointButton;
}

bool OvQMiniToolBarVideo::isShowControlsOn() const
{
  return myShowControlsButton != nullptr && myShowControlsButton->isChecked();
}

void OvQMiniToolBarVideo::setShowControlsOn(bool on)
{
  if (myShowControlsButton != nullptr)
    myShowControlsButton->setChecked(on);
}

void OvQMiniToolBarVideo::setActions(QObject *cameraActions, OvQActionsJoystick *joystickActions)
{
  myCameraActions = cameraActions;
  myJoystickActions = joystickActions;
}

QObject *OvQMiniToolBarVideo::cameraActions() const
{
  return myCameraActions.data();
}

OvQActionsJoystick *OvQMiniToolBarVideo::joystickActions() const
{
  return myJoystickActions.data();
}
