#ifndef OVQACTIONSJOYSTICK_H
#define OVQACTIONSJOYSTICK_H

#include "OvQActionSet.h"
#include "OvQHasModifiableRobotId.h"

#include <QString>

#include <memory>

class OvQAction;
class OvQActionPlusString;
class OvQJoystick;
class QActionGroup;

/// The actions that choose what the hardware joystick controls: "&Joystick
/// Robot" drives the current robot, one "&Joystick Camera" per camera points
/// and zooms that camera.
///
///   OvQActionsJoystick *joystickActions = new OvQActionsJoystick(0, mainWindow, true);
///   if (joystickActions->isDriveRobotAvailable())
///     joystickActions->getDriveRobotAction()->addTo(robotToolBar);
///   joystickActions->getDriveCameraAction("front")->addTo(cameraBar);
///
/// The actions work both ways with the joystick (OvQJoystick): turning one on
/// puts the joystick into its mode (the robot's drive mode 1, 4 or 5, or the
/// camera's mode), and every mode change of the joystick, whoever made it, is
/// mirrored in the on states. All actions are disabled while no joystick is
/// plugged in, and the whole group while there is no robot. The camera
/// actions are kept by camera name across robot changes and deleted with the
/// set; the drive-robot action belongs to the set's parent. GUI thread only.
class OvQActionsJoystick : public OvQActionSet, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// With isFollowingCurrentRobot the set moves to every new current robot
  /// from the next change on. Works with the program's joystick.
  OvQActionsJoystick(int robotId, QObject *parent, bool isFollowingCurrentRobot);
  ~OvQActionsJoystick() override;

  int robotId() const override;
  /// Made on the first call; bound to the robot's drive command at the next
  /// setRobotId().
  virtual OvQAction *getDriveRobotAction();
  /// The camera's action, made on the first call for the name; null for an
  /// empty name.
  virtual OvQActionPlusString *getDriveCameraAction(const QString &cameraName);
  /// The robot offers a drive command.
  virtual bool isDriveRobotAvailable();
  /// The robot's commander takes DRIVE_CAMERA for the camera.
  virtual bool isDriveCameraAvailable(const QString &cameraName);
  /// Holds every action of the set (not exclusive); a child of the set's
  /// parent.
  virtual QActionGroup *getActionGroup();

public slots:
  virtual void handleDriveRobot(bool isOn);
  virtual void handleDriveCamera(bool isOn, const QString &cameraName);
  void setRobotId(int robotId) override;
  virtual void handleJoystickConnectionChanged(bool isConnected);
  virtual void handleJoystickModeChanged(int modeId);

protected:
  /// Works with the given joystick (not owned; null for none) instead of the
  /// program's.
  OvQActionsJoystick(int robotId, QObject *parent, bool isFollowingCurrentRobot,
                     OvQJoystick *joystick);

  /// Finds the robot's drive command and the joystick mode that drives it,
  /// and moves a switched-on drive-robot action to that mode.
  virtual void updateDriveMode();
  /// The name the robot's camera collection shows for the camera; the camera
  /// name itself when it has none.
  virtual QString getCameraDisplayName(const QString &cameraName);

private:
  void init(bool isFollowingCurrentRobot);

  struct Impl;
  std::unique_ptr<Impl> myImpl;
};

#endif // OVQACTIONSJOYSTICK_H
