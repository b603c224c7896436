#ifndef CORVANTOOLBARROBOT_H
#define CORVANTOOLBARROBOT_H

#include "OvQToolBarRobot.h"

#include <QPointer>
#include <QString>

class CorvanActionsRobotTools;
class OvQActionsJoystick;
class OvQActionsRobot;
class QMainWindow;
class QToolButton;

/// The main window's "Robot Tools" bar (settings group "ToolBar/Robot"):
/// stop, listen, talk, say; continue, come here, dock, home, follow, tour
/// goals, wander; joystick and drive with the speed slider; safe drive and
/// auto dock.
///
///   auto *robotBar = new CorvanToolBarRobot(robotId, robotActions, toolActions, joystickActions,
///                                           mainWindow);
///   if (robotBar->driveButton() != nullptr)
///     drivePalette->move(robotBar->driveButton()->mapToGlobal(QPoint(50, 50)));
///
/// Entries are chosen once, here, from what the constructor's robot offers
/// (as the Robot menu chooses them); the actions then follow their commands'
/// enabled states. The press-and-hold drive buttons are not on this bar (the
/// main window's drive palette holds them). The speed slider comes only with
/// the ratio drive. The bar follows the current robot through its base.
/// The action sets are not owned. GUI thread only.
class CorvanToolBarRobot : public OvQToolBarRobot
{
  Q_OBJECT

public:
  /// Docked in the main window. Without the robot or the joystick actions
  /// the bar is left empty (reported); without the tool actions it has no
  /// safe-drive and auto-dock entries.
  CorvanToolBarRobot(int robotId, OvQActionsRobot *robotActions, CorvanActionsRobotTools *toolActions,
                     OvQActionsJoystick *joystickActions, QMainWindow *mainWindow,
                     const char *name = nullptr);
  ~CorvanToolBarRobot() override;

  /// The tool button of the "D&rive" action; null when it was not added.
  virtual QToolButton *driveButton();

protected:
  QPointer<CorvanActionsRobotTools> myToolActionsPtr;
  /// Made by the bar for the drive action.
  QPointer<QToolButton> myDriveButton;
};

#endif // CORVANTOOLBARROBOT_H
