#ifndef OVQROBOTUNIONSTARTUPCOMMANDER_H
#define OVQROBOTUNIONSTARTUPCOMMANDER_H

#include "OvQRobotCommander.h"

#include <QPointer>
#include <QList>

#include <map>

/// The commander of the start-up toolkit: it answers which commands exist
/// with what the member robots' commanders offer together, and carries their
/// custom commands, so that menus and tool bars built at start-up cover every
/// robot. It never sends anything: commands reach a robot only through that
/// robot's own commander.
///
/// Availability is gathered from the members until setInit(true) and fixed
/// from then on for the ids 0 to COMMAND_COUNT - 1; enabled states and
/// camera commands always follow the members present. Member commanders are
/// held by guarded pointers and never owned. GUI thread only.
class OvQRobotUnionStartupCommander : public OvQRobotCommander
{
  Q_OBJECT

public:
  explicit OvQRobotUnionStartupCommander(int robotId);
  ~OvQRobotUnionStartupCommander() override;

  bool isCommandAvailable(int commandId) override;
  bool isCommandEnabled(int commandId) override;
  bool isCameraCommandAvailable(int commandId, const QString &cameraName) override;

  using OvQRobotCommander::sendCameraCommand;
  using OvQRobotCommander::sendCommand;
  /// Nothing is ever sent: false.
  bool sendCommand(int commandId) override;
  bool sendCommand(int commandId, int value) override;
  bool sendCommand(int commandId, const QString &text) override;
  bool sendCameraCommand(int commandId, const QString &cameraName) override;
  bool sendCameraCommand(int commandId, const QString &cameraName, int value) override;

  /// Adds the commander of the robot's toolkit and the custom commands it
  /// has that are not here yet.
  virtual void addRobot(int robotId);
  /// Forgets the robot's commander; custom commands and remembered
  /// availability stay.
  virtual void removeRobot(int robotId);
  /// With true, remembers the availability of every command and stops
  /// gathering; once initialized nothing changes. Answers the value.
  virtual bool setInit(bool isInit);
  bool isInitialized() const;

private:
  bool myIsInitialized = false;
  QList<QPointer<OvQRobotCommander>> myCommanderList;
  std::map<int, bool> myIsAvailableMap;
};

#endif // OVQROBOTUNIONSTARTUPCOMMANDER_H
