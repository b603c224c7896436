/*
 * Fills the bar once, in the constructor: each action set is asked whether the robot offers a
 * command, and only the actions that pass are added. They go in as groups with separators between:
 * stop and audio, movement commands, driving, then the throttle and the robot tools. Setting the
 * robot id on the base comes last, because the tools it binds must already be on the bar.
 * Afterwards the class itself only hands out the drive action's button, which it looked up while
 * filling the bar.
 */
#include "CorvanToolBarRobot.h"

#include "CorvanActionsRobotTools.h"
#include "OvQAction.h"
#include "OvQActionsJoystick.h"
#include "OvQActionsRobot.h"
#include "OvQAssert.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQToolRobotThrottle.h"

#include <QMainWindow>
#include <QToolButton>

namespace
{
/// Puts the action into the bar when the set offers it.
void addWhenAvailable(bool isAvailable, OvQAction *action, QToolBar *bar)
{
  // Callers pass the getter's result unchecked. It is evaluated before the call even when the
  // command is unavailable, and is then ignored.
  if (isAvailable && action != nullptr)
    action->addTo(bar);
}
} // namespace

CorvanToolBarRobot::CorvanToolBarRobot(int robotId, OvQActionsRobot *robotActions,
                                       CorvanActionsRobotTools *toolActions, OvQActionsJoystick *joystickActions,
                                       QMainWindow *mainWindow, const char *name)
  : OvQToolBarRobot(robotId, robotActions, QStringLiteral("ToolBar/Robot"), mainWindow, name, true),
    myToolActionsPtr(toolActions)
{
  setWindowTitle(tr("Robot Tools"));
  // Both sets are dereferenced below without further tests, so neither may be null past this
  // point. The early return also skips setRobotId() at the end and leaves myDriveButton null; only
  // the window title has been set by then.
  if (!OVQ_ASSERT((robotActions != NULL) && (joystickActions != NULL)))
    return;

  addWhenAvailable(robotActions->isStopRobotAvailable(), robotActions->getStopRobotAction(), this);
  addWhenAvailable(robotActions->isListenAvailable(), robotActions->getListenAction(), this);
  if (isTalkAvailable())
    addTalkButton();
  // Added only when the robot offers AUDIO_SAY.
  addSayTool();
  // Added whether or not the group above received an entry, like the separator after the movement
  // commands.
  addSeparator();

  addWhenAvailable(robotActions->isCancelWaitAvailable(), robotActions->getCancelWaitAction(), this);
  addWhenAvailable(robotActions->isComeHereAvailable(), robotActions->getComeHereAction(), this);
  addWhenAvailable(robotActions->isDockPlusStatusAvailable(), robotActions->getDockPlusStatusAction(), this);
  addWhenAvailable(robotActions->isSendRobotHomeAvailable(), robotActions->getSendRobotHomeAction(), this);
  addWhenAvailable(robotActions->isFollowAvailable(), robotActions->getFollowAction(), this);
  addWhenAvailable(robotActions->isTourGoalsAvailable(), robotActions->getTourGoalsAction(), this);
  addWhenAvailable(robotActions->isWanderAvailable(), robotActions->getWanderAction(), this);
  addSeparator();

  addWhenAvailable(joystickActions->isDriveRobotAvailable(), joystickActions->getDriveRobotAction(), this);
  if (robotActions->isDriveAvailable())
  {
    OvQAction *driveAction = robotActions->getDriveAction();
    if (driveAction != nullptr)
    {
      driveAction->addTo(this);
      // The bar makes the button when the action is added, so the lookup must follow addTo(). The
      // cast gives null if the action is shown by some other kind of widget.
      myDriveButton = qobject_cast<QToolButton *>(widgetForAction(driveAction));
    }
  }

  // The slider sets the throttle of the ratio drive: no use without it.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE))
  {
    addSeparator();
    if (OvQToolRobotThrottle *throttle = addThrottleTool())
      throttle->setWhatsThis(
          tr("<p>The slider controls the speed of the robot when it is driven with the toolbar buttons or the "
             "keyboard arrows.</p><p>Move the slider to the right to increase the speed.  Move it to the left "
             "to decrease the speed.  (Note that when the slider is at its absolute minimum, the robot may not "
             "drive at all.)</p>"));
  }

  if (myToolActionsPtr != nullptr)
  {
    // Both answers are fetched first so that the separator appears only when at least one entry
    // follows it: with auto dock alone the bar gains a separator and one action, with neither it
    // gains nothing.
    const bool isSafeDriveAvailable = myToolActionsPtr->isSafeDrivePlusStatusAvailable();
    const bool isAutoDockAvailable = myToolActionsPtr->isAutoDockPlusStatusAvailable();
    if (isSafeDriveAvailable || isAutoDockAvailable)
    {
      addSeparator();
      addWhenAvailable(isSafeDriveAvailable, myToolActionsPtr->getSafeDrivePlusStatusAction(), this);
      addWhenAvailable(isAutoDockAvailable, myToolActionsPtr->getAutoDockPlusStatusAction(), this);
    }
  }

  // Binds the talk button, the say and speed tools to the robot now rather
  // than at the next change of the current robot.
  setRobotId(robotId);
}

CorvanToolBarRobot::~CorvanToolBarRobot() = default;

QToolButton *CorvanToolBarRobot::driveButton()
{
  // The QPointer also turns null once the button is destroyed, so test the result at each call
  // instead of keeping it.
  return myDriveButton;
}
