/*
 * Shows who owns the arrow keys by choosing an icon for the current mode. The constructor, the
 * mode signal and refreshPixmaps() all end in handleModeChanged(), which picks the file and sets
 * the pixmap. setRobotId() leaves the icon alone and changes only the stored id and the enabled
 * state.
 */
#include "CorvanStatusArrowKeys.h"

#include "OvQArrowKeys.h"
#include "OvQAssert.h"
#include "OvQEnv.h"

CorvanStatusArrowKeys::CorvanStatusArrowKeys(int robotId, QWidget *parent, bool followsCurrentRobot)
  : QLabel(parent),
    myRobotId(robotId),
    myFollowsCurrentRobot(followsCurrentRobot),
    myIsRefreshConnected(false)
{
  OvQArrowKeys *arrows = OvQArrowKeys::getIt();
  if (arrows == nullptr)
  {
    qWarning("CorvanStatusArrowKeys ctor, error getting arrow keys");
  }
  else
  {
    connect(arrows, &OvQArrowKeys::modeChanged, this, &CorvanStatusArrowKeys::handleModeChanged);
    handleModeChanged(arrows->getCurrentMode());
  }
  if (myFollowsCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanStatusArrowKeys::~CorvanStatusArrowKeys() = default;

int CorvanStatusArrowKeys::robotId() const
{
  return myRobotId;
}

void CorvanStatusArrowKeys::handleModeChanged(int mode)
{
  if (!OVQ_ASSERT(OvQArrowKeys::getIt() != NULL))
    return;
  switch (mode)
  {
  case OvQArrowKeys::ROBOT_MODE:
    myIconFileName = QStringLiteral("arrow_mode_robot.png");
    break;
  case OvQArrowKeys::CAMERA_MODE:
    myIconFileName = QStringLiteral("arrow_mode_camera.png");
    break;
  case OvQArrowKeys::MAP_MODE:
    myIconFileName = QStringLiteral("arrow_mode_map.png");
    break;
  default:
    myIconFileName = QStringLiteral("arrow_mode_none.png");
    break;
  }
  // refreshPixmaps() is handed over with the first pixmap only. It comes back through here itself,
  // so without the flag each refresh or mode change would hand it over again.
  if (myIsRefreshConnected)
  {
    setPixmap(OvQEnv::getIt()->getPixmap(myIconFileName, QStringLiteral("status/")));
  }
  else
  {
    myIsRefreshConnected = true;
    // The slot travels as text, so the compiler does not notice when refreshPixmaps() is renamed.
    setPixmap(OvQEnv::getIt()->getPixmap(myIconFileName, QStringLiteral("status/"), this,
                                         QString::fromLatin1(SLOT(refreshPixmaps()))));
  }
}

void CorvanStatusArrowKeys::setRobotId(int robotId)
{
  myRobotId = robotId;
  setEnabled(robotId != 0);
}

void CorvanStatusArrowKeys::refreshPixmaps()
{
  OvQArrowKeys *arrows = OvQArrowKeys::getIt();
  if (OVQ_ASSERT(arrows != NULL))
    handleModeChanged(arrows->getCurrentMode());
}
