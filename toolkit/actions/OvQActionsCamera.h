#ifndef OVQACTIONSCAMERA_H
#define OVQACTIONSCAMERA_H

#include "OvQActionSet.h"
#include "OvQHasModifiableRobotId.h"

#include <QString>

#include <memory>

class OvQActionPlusString;

/// The actions of a robot's cameras: one "&Reset <camera>" action per camera
/// name, which returns that camera to pan 0, tilt 0 and zoom 0 (camera
/// command 37 of the robot's commander).
///
///   OvQActionsCamera *cameraActions = new OvQActionsCamera(0, mainWindow, true);
///   if (cameraActions->isResetCameraAvailable("ptz"))
///     cameraActions->getResetCameraAction("ptz")->addTo(cameraMenu);
///
/// An action is made on the first request for its camera name and is the one
/// action of that name for the life of the set, with the texts it was made
/// with; every one carries the key "/Reset", so actions are found by camera
/// name only, never by key. The actions are children of the set's parent and
/// are deleted with the set. A robot change re-evaluates the enabled state of
/// the existing actions of the cameras the new robot lists; the others keep
/// theirs. Camera names from the robot's server are shown as written. GUI
/// thread only.
class OvQActionsCamera : public OvQActionSet, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// With isFollowingCurrentRobot the set moves to every new current robot
  /// from the next change on.
  OvQActionsCamera(int robotId, QObject *parent, bool isFollowingCurrentRobot);
  ~OvQActionsCamera() override;

  int robotId() const override;
  /// The camera's reset action, made on the first call for the name; its
  /// activated(const QString &) carries the camera name. Neither bound to a
  /// command nor enabled or disabled when made.
  virtual OvQActionPlusString *getResetCameraAction(const QString &cameraName);
  /// The robot's commander offers resetting the camera.
  virtual bool isResetCameraAvailable(const QString &cameraName);

public slots:
  virtual void handleResetCamera(const QString &cameraName);
  void setRobotId(int robotId) override;
  /// Nothing to do: the enabled states follow robot changes only.
  virtual void updateActionsEnabled();

protected:
  /// False without a commander.
  virtual bool isCameraCommandAvailable(int commandId, const QString &cameraName);
  /// Sends the command to the camera; false (logged) without a commander,
  /// and false when the commander did not send it.
  virtual bool sendCameraCommand(int commandId, const QString &cameraName);

private:
  struct Impl;
  std::unique_ptr<Impl> myImpl;
};

#endif // OVQACTIONSCAMERA_H
