#ifndef OVQROBOTCOMMANDBINDABLE_H
#define OVQROBOTCOMMANDBINDABLE_H

/// A button or action that can be bound to one command of one robot.
///
/// While bound it is enabled only when the program has enabled it
/// (setEnabled) and the robot's commander reports the command as enabled.
/// Implementers hold the binding state (robot id 0 and command id -1 when
/// unbound, both enabled flags true at first), declare both operations as
/// slots with these signatures and emit enabledChanged(bool) when their
/// enabled state changes. GUI thread only.
class OvQRobotCommandBindable
{
public:
  virtual ~OvQRobotCommandBindable() = default;

  /// Follows the commander of robotId for commandId; robot 0 follows none.
  virtual void bindRobotCommand(int robotId, int commandId) = 0;
  /// A command's state as a commander reports it; ignored unless it names
  /// the bound robot and command.
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled) = 0;
};

#endif // OVQROBOTCOMMANDBINDABLE_H
