#ifndef OVQROBOTKEYLATERALRATIODRIVEHANDLER_H
#define OVQROBOTKEYLATERALRATIODRIVEHANDLER_H

#include "OvQRobotKeyRatioDriveHandler.h"

/// The ratio drive of a robot that can move sideways: besides the arrow and
/// throttle keys, D moves it to the right and A to the left at -+100 percent
/// lateral. GUI thread only.
class OvQRobotKeyLateralRatioDriveHandler : public OvQRobotKeyRatioDriveHandler
{
  Q_OBJECT

public:
  OvQRobotKeyLateralRatioDriveHandler(int robotId, bool isFollowingCurrentRobot);
  ~OvQRobotKeyLateralRatioDriveHandler() override;

  /// The ratio drive is offered and the robot data reports lateral motion.
  bool isActive() override;
  void driveRobot() override;
};

#endif // OVQROBOTKEYLATERALRATIODRIVEHANDLER_H
