#ifndef OVQCLIENTSUBROBOTCOMMANDER_H
#define OVQCLIENTSUBROBOTCOMMANDER_H

#include "OvQClientRobotCommander.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class OvClientBase;

/// The commander of a robot reached through a central server.
///
/// It is a full networked commander on the robot's own connection, and it
/// falls back on the central server's commander (its parent) for the
/// commands and custom commands that the robot's own server does not offer:
/// the scheduler, for one, is the central server's. A command the robot's
/// server offers always goes out on the robot's own connection; one it
/// lacks goes to the parent when the parent offers it, on the parent's
/// connection, and the parent then reports it with its own signals.
///
/// The scheduler commands count as available here when the parent offers
/// them; every other command keeps its own availability, yet is still
/// forwarded and reports the parent's enabled state. Ratio drive and camera
/// commands use only the own connection.
///
/// The parent is held by a guarded pointer and never owned: once it is
/// deleted every fallback answers false or an empty text. The parent is
/// only called while this commander holds its own lock, and never calls
/// back, so the lock order (this one, then the parent's) never reverses.
class OvQClientSubRobotCommander : public OvQClientRobotCommander
{
  Q_OBJECT

public:
  /// The parent is the central server's commander, or null.
  OvQClientSubRobotCommander(int robotId, const QString &name, OvClientBase *client,
                             QObject *parentCommander);
  ~OvQClientSubRobotCommander() override;

  using OvQClientRobotCommander::sendCameraCommand;
  using OvQClientRobotCommander::sendCommand;

  bool isCommandAvailable(int commandId) override;
  bool isCommandEnabled(int commandId) override;

  bool sendCommand(int commandId) override;
  bool sendCommand(int commandId, const QString &text) override;
  bool sendCommand(int commandId, const QString &text, const QString &text2) override;
  bool sendCommand(int commandId, const QString &text, const QString &text2, int value) override;
  bool sendCommand(int commandId, const QString &text, const QString &text2, int value,
                   int value2) override;
  bool sendCommand(int commandId, const QString &text, int value) override;
  bool sendCommand(int commandId, bool isOn) override;
  bool sendCommand(int commandId, int value, int value2) override;
  bool sendCommand(int commandId, int value, int value2, int value3) override;

  bool sendCommand(const QString &customName) override;
  bool sendCommand(const QString &customName, const QString &param) override;

  /// The own custom commands followed by the parent's (a name both have is
  /// listed twice). Built once, on the first call that finds any: commands
  /// added later to either commander are not listed, though they are valid
  /// and can be sent.
  QStringList customCommands() override;
  int customCommandCount() override;
  bool isCommandValid(const QString &name) override;
  bool isParamRequired(const QString &name) override;
  QString commandDescription(const QString &name) override;

private:
  /// Sends on the own connection when the command is available there, else
  /// through the parent when the parent offers it; else false.
  bool forwardCommand(int commandId, const std::function<bool()> &sendOwn,
                      const std::function<bool(OvQRobotCommander *)> &sendParent);
  /// The parent when it still exists and has the custom command; else null.
  /// Called under the lock.
  OvQRobotCommander *parentWithCustomCommand(const QString &name);

  QPointer<OvQRobotCommander> myParent;
  QStringList myCustomCommands;
};

#endif // OVQCLIENTSUBROBOTCOMMANDER_H
