/*
 * Turns the buttons and stick of one poll into commands for a single named camera. It remembers
 * nothing between polls except its id, the camera's name and the flip flag, so each command
 * follows from the reader's state alone. The poller asks canActivate() to find out whether the
 * mode can serve the robot, then calls handleInput(). Letting go only sets the base class's
 * released flag, since release() is not overridden.
 */
#include "OvQCameraJoystick.h"

#include "OvJoyHandler.h"
#include "OvQJoystick.h"
#include "OvQJoystickUserPrefs.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"

#include <cmath>

namespace {
// Ids are not given back when a mode is deleted. The count has no lock, so camera modes must be
// made on one thread.
int ourNextCameraModeId = OvQModalJoystick::FIRST_CAMERA_MODE_ID;

const double DEAD_ZONE = 0.1;
/// An axis under this share of the other counts as centred.
const double CROSS_SHARE = 0.2;
const double PAN_STEP = 2.0;
const double TILT_STEP = 3.0;
const double ZOOM_STEP = 2.0;
}

OvQCameraJoystick::OvQCameraJoystick(const QString &cameraName)
  : QObject(nullptr),
    myModeId(ourNextCameraModeId++),
    myCameraName(cameraName),
    myIsFlip(false)
{
  // getIt() makes the poller if there is none yet, so this constructor can start the polling.
  OvQJoystickUserPrefs *prefs = OvQJoystick::getIt()->getPrefs(true);
  if (prefs != nullptr)
  {
    myIsFlip = prefs->isCameraFlip();
    connect(prefs, &OvQJoystickUserPrefs::cameraFlipChanged, this,
            &OvQCameraJoystick::setFlipCameraJoystick);
  }
}

OvQCameraJoystick::OvQCameraJoystick(const QString &cameraName, bool isFlip)
  : QObject(nullptr),
    myModeId(ourNextCameraModeId++),
    myCameraName(cameraName),
    myIsFlip(isFlip)
{
}

OvQCameraJoystick::~OvQCameraJoystick() = default;

int OvQCameraJoystick::modeId()
{
  return myModeId;
}

bool OvQCameraJoystick::isModeSwitchAllowed(bool)
{
  return true;
}

bool OvQCameraJoystick::canActivate(int robotId)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  return commander != nullptr &&
         commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA, myCameraName);
}

QString OvQCameraJoystick::cameraName()
{
  return myCameraName;
}

bool OvQCameraJoystick::isFlipCameraJoystick() const
{
  return myIsFlip;
}

void OvQCameraJoystick::setFlipCameraJoystick(bool isFlip)
{
  myIsFlip = isFlip;
}

void OvQCameraJoystick::handleInput(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (reader == nullptr || commander == nullptr)
    return;
  if (reader->getButton(4))
    commander->sendCameraCommand(OvQRobotCommands::RESET_CAMERA, myCameraName);

  const bool isButton1 = reader->getButton(1);
  const bool isButton2 = reader->getButton(2);
  const bool isButton3 = reader->getButton(3);
  double zoom = 0.0;
  if (isButton2)
    zoom = ZOOM_STEP;
  else if (isButton3)
    zoom = -ZOOM_STEP;

  double pan = 0.0;
  double tilt = 0.0;
  if (isButton1)
  {
    double x = reader->getAxis(1);
    double y = reader->getAxis(2);
    // With x 0.9 and y 0.15, y is dropped because 0.2 * 0.9 = 0.18 is larger, and the camera only
    // pans. An x set to 0 here can no longer push y out in the next test.
    if (std::fabs(x) < DEAD_ZONE || CROSS_SHARE * std::fabs(y) > std::fabs(x))
      x = 0.0;
    if (std::fabs(y) < DEAD_ZONE || CROSS_SHARE * std::fabs(x) > std::fabs(y))
      y = 0.0;
    pan = PAN_STEP * x + 0.0;
    tilt = TILT_STEP * y + 0.0;
    // Negating a tilt of 0 gives -0, and adding 0.0 makes it a plain 0 again.
    if (myIsFlip)
      tilt = -tilt + 0.0;
  }

  if (isButton1 || isButton2 || isButton3)
    commander->sendCameraCommand(OvQRobotCommands::DRIVE_CAMERA, myCameraName, pan, tilt, zoom);
}
