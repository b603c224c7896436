#ifndef OVQACTIONSROBOT_H
#define OVQACTIONSROBOT_H

#include "OvQActionSet.h"
#include "OvQHasModifiableRobotId.h"

#include <memory>

class OvQAction;
class QWidget;

/// The actions through which the operator commands one robot: stop it or
/// every robot, send it to the nearest goal, home, to or off its dock, make
/// it follow, wander or tour its goals, listen to it, let it continue after
/// a wait or pause, and show the drive tools.
///
///   OvQActionsRobot *robotActions = new OvQActionsRobot(0, mainWindow, mainWindow, true);
///   if (robotActions->isStopRobotAvailable())
///     robotActions->getStopRobotAction()->addTo(robotToolBar);
///   connect(robotActions, SIGNAL(driveToggled(bool)), mainWindow, SLOT(showDriveTools(bool)));
///
/// Each action is made by its accessor on first use and then shared by every
/// menu and tool bar (children of the set's parent, not of the set). The
/// actions of one command are bound to that command of the robot's commander
/// by setRobotId(), so that they are enabled only while the server allows the
/// command; an action made later is bound at the next setRobotId(). The
/// drive action follows the drive command (8, else 7) itself, and stays
/// enabled while it is on so that it can be turned off.
///
/// The set keeps the listen, dock and continue actions in step with the
/// robot's audio, docking and status data. While the robot is paused the
/// continue action blinks for 8.5 s ("RobotActionsTimer") and a non-modal
/// pause box, child of the dialog parent, offers Continue. Texts from a robot
/// server (goal names) are shown as plain text inside the set's own markup.
/// GUI thread only.
class OvQActionsRobot : public OvQActionSet, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Interval and number of ticks of the continue action's blinking.
  static constexpr int BLINK_INTERVAL_MS = 500;
  static constexpr int BLINK_TICK_COUNT = 17;

  /// The dialog parent holds the pause box (not owned). With
  /// isFollowingCurrentRobot the set moves to every new current robot from
  /// the next change on; nothing is bound until the first setRobotId().
  OvQActionsRobot(int robotId, QWidget *dialogParent, QObject *parent, bool isFollowingCurrentRobot);
  ~OvQActionsRobot() override;

  int robotId() const override;

  virtual OvQAction *getCancelWaitAction();
  virtual OvQAction *getComeHereAction();
  virtual OvQAction *getDockAction();
  virtual OvQAction *getUndockAction();
  /// The dock toggle: on while the robot is docked or on its way there.
  virtual OvQAction *getDockPlusStatusAction();
  virtual OvQAction *getFollowAction();
  virtual OvQAction *getListenAction();
  virtual OvQAction *getSendRobotHomeAction();
  virtual OvQAction *getStopRobotAction();
  virtual OvQAction *getStopAllRobotsAction();
  virtual OvQAction *getTourGoalsAction();
  virtual OvQAction *getWanderAction();
  virtual OvQAction *getDriveAction();

  // Whether menus and tool bars should show the action, from what the robot
  // offers now.
  virtual bool isCancelWaitAvailable();
  virtual bool isComeHereAvailable();
  virtual bool isDockAvailable();
  virtual bool isUndockAvailable();
  virtual bool isDockPlusStatusAvailable();
  virtual bool isFollowAvailable();
  virtual bool isListenAvailable();
  virtual bool isSendRobotHomeAvailable();
  virtual bool isStopRobotAvailable();
  virtual bool isStopAllRobotsAvailable();
  virtual bool isTourGoalsAvailable();
  virtual bool isWanderAvailable();
  virtual bool isDriveAvailable();

public slots:
  /// Continue: cancels the pause and/or the wait the status data reports
  /// (both without status data).
  virtual void handleCancelWait();
  virtual void handleComeHere();
  virtual void handleDock();
  virtual void handleUndock();
  virtual void handleDockPlusStatus(bool isOn);
  virtual void handleFollow();
  virtual void handleListen(bool isOn);
  virtual void handleSendRobotHome();
  virtual void handleStopRobot();
  /// Asks first (optional message "/stopAllRobots"); then one stop-all
  /// request when the robot's server takes it, else a stop to every
  /// initialized robot. Every robot that could not be sent a stop is logged
  /// by name.
  virtual void handleStopAllRobots();
  virtual void handleTourGoals();
  virtual void handleWander();
  virtual void handleDriveToggled(bool isOn);
  /// Leaves the old robot (its listening carried over, its data and commander
  /// let go), takes the new robot's data and binds the existing actions.
  void setRobotId(int robotId) override;
  virtual void updateDocking();
  virtual void updateSound();
  virtual void updateCancelWait();
  /// One blink of the continue action.
  virtual void handleTimeout();
  virtual void handleShowPauseToggled(bool isShow);
  virtual void handlePauseBoxButttonClicked(int button);
  /// Binds the come-here action to the nearest goal (or disables it when no
  /// goal is named).
  virtual void handleLocationPrefsChanged();
  /// Follows the enabled state of the drive command.
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);

signals:
  /// The drive action was turned on or off: show or hide the drive tools.
  void driveToggled(bool isOn);

protected:
  /// Binds the action (when it exists) to the command of the set's robot.
  virtual void bindRobotCommand(OvQAction *action, int commandId);
  /// False without a robot or commander.
  virtual bool isCommandAvailable(int commandId);
  /// Sends the command without arguments; false when there is no commander
  /// or the commander did not send it.
  virtual bool sendSimpleCommand(int commandId);
  virtual void showPauseBox();
  virtual void hidePauseBox();
  /// 8 when the commander offers the ratio drive, else 7 when it offers the
  /// plain drive, else -1.
  virtual void chooseDriveCommand();

private:
  struct Impl;
  std::unique_ptr<Impl> myImpl;
};

#endif // OVQACTIONSROBOT_H
