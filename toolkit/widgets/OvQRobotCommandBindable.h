#ifndef OVQROBOTCOMMANDBINDABLE_H
#define OVQROBOTCOMMANDBINDABLE_H

#include "OvQRobotCommander.h"

#include <QObject>

/// A button or action that can be bound to one command of one robot.
///
/// While bound it is enabled only when the program has enabled it
/// (setEnabled) and the robot's commander reports the command as enabled.
/// Implementers hold the binding state (robot id 0 and command id -1 when
/// unbound, both enabled flags true at first), declare both operations as
/// slots with these signatures and emit enabledChanged(bool) when their
/// enabled state changes. The binding state and the following of a
/// commander live here; an implementer shows isBindingEnabled(). GUI thread
/// only.
class OvQRobotCommandBindable
{
public:
  virtual ~OvQRobotCommandBindable() = default;

  /// Follows the commander of robotId for commandId; robot 0 follows none.
  virtual void bindRobotCommand(int robotId, int commandId) = 0;
  /// A command's state as a commander reports it; ignored unless it names
  /// the bound robot and command.
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled) = 0;

protected:
  /// Whether the program and the command both allow the binding.
  bool isBindingEnabled() const { return myUserEnabled && myCommandEnabled; }
  /// Records the program's wish (setEnabled).
  void setUserEnabled(bool isEnabled) { myUserEnabled = isEnabled; }
  /// Records a commander's report; false when it names another binding.
  bool takeCommandEnabled(int robotId, int commandId, bool isEnabled)
  {
    if (robotId != myRobotId || commandId != myCommandId)
      return false;
    myCommandEnabled = isEnabled;
    return true;
  }
  /// Leaves the commander followed so far and follows robotId's for
  /// commandId, connecting its reports to receiver's
  /// handleCommandEnabledChanged. Returns that commander, or null for robot
  /// 0 or a robot without one.
  template <class Receiver>
  OvQRobotCommander *followCommander(Receiver *receiver, int robotId, int commandId)
  {
    if (myRobotId != 0)
    {
      if (OvQRobotCommander *old = OvQRobotCommander::getIt(myRobotId))
        QObject::disconnect(old, &OvQRobotCommander::commandEnabledChanged, receiver,
                            &Receiver::handleCommandEnabledChanged);
    }
    myRobotId = robotId;
    myCommandId = commandId;
    OvQRobotCommander *commander = robotId != 0 ? OvQRobotCommander::getIt(robotId) : nullptr;
    if (commander != nullptr)
      QObject::connect(commander, &OvQRobotCommander::commandEnabledChanged, receiver,
                       &Receiver::handleCommandEnabledChanged);
    return commander;
  }

  int myRobotId = 0;
  int myCommandId = -1;
  bool myUserEnabled = true;
  bool myCommandEnabled = true;
};

#endif // OVQROBOTCOMMANDBINDABLE_H
