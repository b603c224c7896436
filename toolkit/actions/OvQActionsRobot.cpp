/*
 * Offers menu and tool bar actions that command one robot, and keeps them in step with what that
 * robot reports. An accessor makes its action on first use and caches it in the private struct;
 * the command slots look up the robot's commander by id and send through it. Reports come back
 * through updateDocking(), updateSound() and updateCancelWait(), which setRobotId() connects to
 * the robot's data objects and also runs once itself. A robot switch goes through setRobotId(),
 * which lets go of the old data before it takes up the new. A pause without time limit also brings
 * a blinking icon and a message box.
 */
#include "OvQActionsRobot.h"

#include "OvQAction.h"
#include "OvQApplication.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQDockingStatusData.h"
#include "OvQEnv.h"
#include "OvQLocationUserPrefs.h"
#include "OvQMapData.h"
#include "OvQMessageBox.h"
#include "OvQNamedRobot.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

namespace
{
typedef OvQRobotCommands C;

const char *const ROBOT_ICON_FOLDER = "robot/";
const char *const TIMER_NAME = "RobotActionsTimer";
// Stores the user's choice not to be asked again. The same key has to go to isShowMessage() and to
// question(), or the stored choice would not be found.
const char *const STOP_ALL_MESSAGE_KEY = "/stopAllRobots";

/// Docking states that count as docked: on the way to the dock, and on it.
const int DOCKING_STATE_RETURNING = 1;
const int DOCKING_STATE_DOCKED = 2;

/// The pause box's Continue button.
const int PAUSE_BOX_CONTINUE_BUTTON = 0;

/// The main widget, parent of the stop-all question and the come-here
/// warnings; null before there is one.
QWidget *mainWidget()
{
  OvQApplication *app = OvQApplication::getApp();
  // Both a missing application and a missing main widget end up as null, which the boxes then get
  // as their parent.
  return app != nullptr ? app->mainWidget() : nullptr;
}

/// A modal warning with one OK button over the main widget, captioned with
/// the application name.
void showWarning(const QString &text, Qt::TextFormat format)
{
  // exec() runs an event loop in which the main widget, passed as the parent, can be destroyed and
  // take the box with it. The guarded pointer is null in that case and the delete at the end does
  // nothing, where a plain pointer would be deleted a second time. Do not touch the box between
  // exec() and the delete without a null check.
  QPointer<OvQMessageBox> box = new OvQMessageBox(mainWidget(), "OvQActionsRobotWarning");
  box->setWindowTitle(OvQEnv::getIt()->getAppName());
  box->setTextFormat(format);
  box->setText(text);
  box->setIcon(2);
  box->setButtonText(0, OvQActionsRobot::tr("OK"));
  // The box has a single button, so Enter and Escape both lead to it.
  box->setDefaultButton(0);
  box->setEscapeButton(0);
  box->adjustSize();
  box->exec();
  delete box.data();
}

// Empty when no name is set and also when there are no location preferences; both callers treat
// the two cases alike.
QString nearestGoalName()
{
  OvQLocationUserPrefs *prefs = OvQEnv::getIt()->getLocationUserPrefs();
  return prefs != nullptr ? prefs->getNearestGoalName() : QString();
}
} // namespace

// State kept between calls. The action pointers stay null until their accessor is first called, so
// code that runs on a report or a robot switch has to check them before use.
struct OvQActionsRobot::Impl
{
  // 0 means no robot: no command is available then and setRobotId() looks up neither toolkit nor
  // commander.
  int myRobotId = 0;
  QPointer<QWidget> myDialogParent;
  QTimer *myTimer = nullptr;
  // Ticks left in the current blink. handleTimeout() counts it down, and its parity picks the
  // icon; below zero it stands for the plain wait icon.
  int myBlinkCount = 0;
  // Both icons are loaded by getCancelWaitAction(), not by the constructor, so they are empty
  // until that action exists.
  QIcon myCancelWaitIcon;
  QIcon myCancelPauseIcon;
  // This flag, the next one and the two state values hold the status seen last. updateCancelWait()
  // compares new reports with them and does nothing when they are equal.
  bool myIsWaiting = false;
  bool myHasPauseState = false;
  /// Wait (status channel 1) and pause (channel 2) values seen last.
  int myLastStateValues[2] = {0, 0};
  /// Made on the first pause; a child of the dialog parent, deleted with the
  /// set since it writes myIsShowPauseBox.
  QPointer<OvQOptionalMessageBox> myPauseBox;
  // Refreshed from the preferences at each new pause. The pause box is given its address, so it
  // must outlive the box.
  bool myIsShowPauseBox = true;
  // Whether the user was listening on the last robot that could be listened to. It carries the
  // choice over to the next robot in setRobotId().
  bool myWasListening = false;

  OvQAction *myCancelWaitAction = nullptr;
  OvQAction *myComeHereAction = nullptr;
  OvQAction *myDockAction = nullptr;
  OvQAction *myUndockAction = nullptr;
  OvQAction *myDockPlusStatusAction = nullptr;
  OvQAction *myFollowAction = nullptr;
  OvQAction *myListenAction = nullptr;
  OvQAction *mySendRobotHomeAction = nullptr;
  OvQAction *myStopRobotAction = nullptr;
  OvQAction *myStopAllRobotsAction = nullptr;
  OvQAction *myTourGoalsAction = nullptr;
  OvQAction *myWanderAction = nullptr;
  OvQAction *myDriveAction = nullptr;

  // The command that decides whether the drive action is available and enabled: RATIO_DRIVE,
  // DRIVE, or -1 when the robot offers neither.
  int myDriveCommand = -1;
  // Last enabled state reported for myDriveCommand. It can differ from what the action shows while
  // the drive toggle is on.
  bool myIsDriveCommandEnabled = false;
  // True only while updateDocking() flips the toggle itself, so that showing the robot's state is
  // not taken for a request.
  bool myIsIgnoringDockToggle = false;

  // What the set is connected to on its robot, so that a robot switch lets
  // go of exactly these.
  QPointer<OvQAudioData> myAudioData;
  QPointer<OvQDockingStatusData> myDockingStatusData;
  QPointer<OvQRobotStatusData> myRobotStatusData;
  // Kept for disconnecting only. Code that sends a command looks up the commander by robot id at
  // that moment.
  QPointer<OvQRobotCommander> myCommander;
};

// Stores the robot and picks its drive command, but connects to none of the robot's data: that is
// done in setRobotId(). The dialog parent is held through a guarded pointer, so it may be
// destroyed before the set.
OvQActionsRobot::OvQActionsRobot(int robotId, QWidget *dialogParent, QObject *parent,
                                 bool isFollowingCurrentRobot)
  : OvQActionSet(parent), myImpl(new Impl)
{
  myImpl->myRobotId = robotId;
  myImpl->myDialogParent = dialogParent;
  // Needs myRobotId, so it comes after that is set. It lets isDriveAvailable() answer before the
  // first setRobotId().
  chooseDriveCommand();
  OvQLocationUserPrefs *locationPrefs = OvQEnv::getIt()->getLocationUserPrefs();
  if (locationPrefs != nullptr)
    connect(locationPrefs, &OvQUserPrefs::prefsChanged, this,
            &OvQActionsRobot::handleLocationPrefsChanged);
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

// The pause box has the dialog parent as its parent and could outlive the set, so it is deleted
// here, while myImpl with the flag it points to still exists. If the dialog parent has already
// deleted it, the guarded pointer is null and the delete does nothing. The timer is a child of the
// set and is only stopped.
OvQActionsRobot::~OvQActionsRobot()
{
  if (myImpl->myTimer != nullptr)
  {
    qDebug("OvQActionsRobot::dtor timer %s id = %i", TIMER_NAME, myImpl->myTimer->timerId());
    myImpl->myTimer->stop();
  }
  // The box's check box writes a flag of ours.
  delete myImpl->myPauseBox.data();
}

int OvQActionsRobot::robotId() const
{
  return myImpl->myRobotId;
}

// --- Accessors ---

OvQAction *OvQActionsRobot::getStopRobotAction()
{
  if (myImpl->myStopRobotAction == nullptr)
  {
    myImpl->myStopRobotAction = createAction("robot_stop.png", ROBOT_ICON_FOLDER, tr("&Stop"),
                                             tr("Stop robot"), SLOT(handleStopRobot()), "/Stop");
    myImpl->myStopRobotAction->setWhatsThis(tr("<p>Click this button to stop the robot.  </p>"));
  }
  return myImpl->myStopRobotAction;
}

OvQAction *OvQActionsRobot::getStopAllRobotsAction()
{
  if (myImpl->myStopAllRobotsAction == nullptr)
  {
    myImpl->myStopAllRobotsAction =
        createAction("robot_stop_all.png", ROBOT_ICON_FOLDER, tr("Stop &All"), tr("Stop all robots"),
                     SLOT(handleStopAllRobots()), "/StopAll");
    myImpl->myStopAllRobotsAction->setWhatsThis(
        tr("<p>Click this button to stop ALL robots.  </p>"));
  }
  return myImpl->myStopAllRobotsAction;
}

OvQAction *OvQActionsRobot::getComeHereAction()
{
  if (myImpl->myComeHereAction == nullptr)
  {
    myImpl->myComeHereAction =
        createAction("robot_come_here.png", ROBOT_ICON_FOLDER, tr("C&ome Here"),
                     tr("Send robot here (i.e. to the nearest goal)"), SLOT(handleComeHere()),
                     "/ComeHere");
    myImpl->myComeHereAction->setWhatsThis(
        tr("<p>Click this button to send the robot here (i.e. to the nearest goal).  See Main "
           "Menu, Tools, Preferences..., Computer ID.  </p>"));
  }
  return myImpl->myComeHereAction;
}

OvQAction *OvQActionsRobot::getSendRobotHomeAction()
{
  if (myImpl->mySendRobotHomeAction == nullptr)
  {
    myImpl->mySendRobotHomeAction =
        createAction("robot_home.png", ROBOT_ICON_FOLDER, tr("&Home"), tr("Send robot to home"),
                     SLOT(handleSendRobotHome()), "/Home");
    myImpl->mySendRobotHomeAction->setWhatsThis(
        tr("<p>Click this button to send the robot to its home location.  </p>"));
  }
  return myImpl->mySendRobotHomeAction;
}

OvQAction *OvQActionsRobot::getDockAction()
{
  if (myImpl->myDockAction == nullptr)
  {
    myImpl->myDockAction = createAction("robot_dock.png", ROBOT_ICON_FOLDER, tr("&Dock"),
                                        tr("Send robot to dock"), SLOT(handleDock()), "/dock");
    myImpl->myDockAction->setWhatsThis(
        tr("<p>Click this button to send the robot to its dock.  </p>"));
  }
  return myImpl->myDockAction;
}

OvQAction *OvQActionsRobot::getUndockAction()
{
  if (myImpl->myUndockAction == nullptr)
  {
    myImpl->myUndockAction =
        createAction("robot_undock.png", ROBOT_ICON_FOLDER, tr("&Undock"), tr("Request robot leave dock"),
                     SLOT(handleUndock()), "/undock");
    myImpl->myUndockAction->setWhatsThis(
        tr("<p>Click this button to request that the robot leaves its dock.  </p>"));
  }
  return myImpl->myUndockAction;
}

OvQAction *OvQActionsRobot::getDockPlusStatusAction()
{
  if (myImpl->myDockPlusStatusAction == nullptr)
  {
    myImpl->myDockPlusStatusAction =
        createToggleAction("robot_dock.png", ROBOT_ICON_FOLDER, tr("Doc&k"), tr("Send robot to dock"),
                           SLOT(handleDockPlusStatus(bool)), "/DockPlusStatus");
    myImpl->myDockPlusStatusAction->setWhatsThis(
        tr("<p>Turn on this button to send the robot to its dock.  Turn off the button to cancel "
           "the request.  </p>"));
    myImpl->myDockPlusStatusAction->setToggleToolTips(tr("Undock robot"), tr("Send robot to dock"));
    // Gives the new toggle the robot's present state at once instead of at the next report. It has
    // to follow the assignment above, because updateDocking() reaches the toggle through
    // myDockPlusStatusAction.
    updateDocking();
  }
  return myImpl->myDockPlusStatusAction;
}

OvQAction *OvQActionsRobot::getFollowAction()
{
  if (myImpl->myFollowAction == nullptr)
  {
    myImpl->myFollowAction =
        createAction("robot_follow.png", ROBOT_ICON_FOLDER, tr("&Follow"),
                     tr("Tell robot to follow someone who approaches"), SLOT(handleFollow()),
                     "/Follow");
    myImpl->myFollowAction->setWhatsThis(
        tr("<p>Click this button to have the robot wait for someone to approach and then follow "
           "them.</p>"));
  }
  return myImpl->myFollowAction;
}

OvQAction *OvQActionsRobot::getWanderAction()
{
  if (myImpl->myWanderAction == nullptr)
  {
    myImpl->myWanderAction = createAction("robot_wander.png", ROBOT_ICON_FOLDER, tr("&Wander"),
                                          tr("Send robot wandering"), SLOT(handleWander()),
                                          "/Wander");
    myImpl->myWanderAction->setWhatsThis(
        tr("<p>Click this button to have the robot wander aimlessly, avoiding any obstacles that "
           "it encounters.  </p>"));
  }
  return myImpl->myWanderAction;
}

OvQAction *OvQActionsRobot::getTourGoalsAction()
{
  if (myImpl->myTourGoalsAction == nullptr)
  {
    myImpl->myTourGoalsAction =
        createAction("robot_tour_goals.png", ROBOT_ICON_FOLDER, tr("&Tour Goals"),
                     tr("Send robot to tour goals"), SLOT(handleTourGoals()), "/TourGoals");
    myImpl->myTourGoalsAction->setWhatsThis(
        tr("<p>Click this button to send the robot on a tour of all goals.  </p>"));
  }
  return myImpl->myTourGoalsAction;
}

OvQAction *OvQActionsRobot::getListenAction()
{
  if (myImpl->myListenAction == nullptr)
  {
    myImpl->myListenAction = createToggleAction("robot_listen.png", ROBOT_ICON_FOLDER, tr("&Listen"),
                                                tr("Listen"), SLOT(handleListen(bool)), "/Listen");
    myImpl->myListenAction->setWhatsThis(
        tr("<p>Turn on this button to receive audio from the robot.  </p>"));
    myImpl->myListenAction->setToggleToolTips(tr("Stop listening"), tr("Listen"));
  }
  return myImpl->myListenAction;
}

OvQAction *OvQActionsRobot::getCancelWaitAction()
{
  if (myImpl->myCancelWaitAction == nullptr)
  {
    myImpl->myCancelWaitAction =
        createAction("continue.png", ROBOT_ICON_FOLDER, tr("&Continue"),
                     tr("Stop waiting and continue to next goal"), SLOT(handleCancelWait()),
                     "/cancelWait");
    myImpl->myCancelWaitAction->setWhatsThis(
        tr("<p>Click this button to request the robot stop waiting and continue to the next "
           "goal.  </p>"));
    // Both icons must be loaded before updateCancelWait() runs: that call may set one of them on
    // the action and may build the pause box, which takes its picture and its size from the pause
    // icon.
    myImpl->myCancelWaitIcon = OvQEnv::getIt()->getIconSet("cancel_wait.png", ROBOT_ICON_FOLDER);
    myImpl->myCancelPauseIcon = OvQEnv::getIt()->getIconSet("cancel_pause.png", ROBOT_ICON_FOLDER);
    updateCancelWait();
  }
  return myImpl->myCancelWaitAction;
}

OvQAction *OvQActionsRobot::getDriveAction()
{
  if (myImpl->myDriveAction == nullptr)
  {
    myImpl->myDriveAction = createToggleAction("robot_drive.png", ROBOT_ICON_FOLDER, tr("D&rive"),
                                               tr("Show tools to drive robot"),
                                               SLOT(handleDriveToggled(bool)), "/Drive");
    myImpl->myDriveAction->setWhatsThis(
        tr("<p>Turn on this button to show tools to drive the robot.  </p>"));
    myImpl->myDriveAction->setToggleToolTips(tr("Hide drive robot tools"),
                                             tr("Show tools to drive robot"));
  }
  return myImpl->myDriveAction;
}

// --- Availability ---

bool OvQActionsRobot::isCommandAvailable(int commandId)
{
  if (myImpl->myRobotId == 0)
    return false;
  // Looked up on each call, so the answer follows the current robot id. A robot without a
  // commander counts as offering nothing.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  return commander != nullptr && commander->isCommandAvailable(commandId);
}

bool OvQActionsRobot::isStopRobotAvailable()
{
  return isCommandAvailable(C::STOP);
}

bool OvQActionsRobot::isStopAllRobotsAvailable()
{
  // Either way will do, because handleStopAllRobots() falls back to stopping robots one by one
  // when the server has no command for all of them.
  return isCommandAvailable(C::STOP_ALL_ROBOTS) || isStopRobotAvailable();
}

bool OvQActionsRobot::isComeHereAvailable()
{
  // Both commands have to be offered; a robot that can go to a goal but lacks SET_HERE_GOAL does
  // not count.
  return isCommandAvailable(C::GO_TO_GOAL) && isCommandAvailable(C::SET_HERE_GOAL);
}

bool OvQActionsRobot::isSendRobotHomeAvailable()
{
  return isCommandAvailable(C::HOME);
}

bool OvQActionsRobot::isDockAvailable()
{
  return isCommandAvailable(C::DOCK);
}

bool OvQActionsRobot::isUndockAvailable()
{
  return isCommandAvailable(C::UNDOCK);
}

bool OvQActionsRobot::isDockPlusStatusAvailable()
{
  // Docking status data is enough on its own, since the toggle also shows the docking state.
  // Without it, one of the two commands must be offered.
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  if (toolkit != nullptr && toolkit->getDockingStatusData() != nullptr)
    return true;
  return isCommandAvailable(C::DOCK) || isCommandAvailable(C::UNDOCK);
}

bool OvQActionsRobot::isFollowAvailable()
{
  return isCommandAvailable(C::FOLLOW);
}

bool OvQActionsRobot::isWanderAvailable()
{
  return isCommandAvailable(C::WANDER);
}

bool OvQActionsRobot::isTourGoalsAvailable()
{
  return isCommandAvailable(C::TOUR_GOALS);
}

bool OvQActionsRobot::isListenAvailable()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  OvQAudioData *audio = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  return audio != nullptr && audio->canListen();
}

bool OvQActionsRobot::isCancelWaitAvailable()
{
  // One of the two is enough, as the same action ends both a wait and a pause.
  return isCommandAvailable(C::CANCEL_WAIT) || isCommandAvailable(C::CANCEL_PAUSE);
}

bool OvQActionsRobot::isDriveAvailable()
{
  // Reads the choice made by chooseDriveCommand() in the constructor or in the last setRobotId(),
  // rather than asking the commander again.
  return myImpl->myDriveCommand != -1;
}

// --- Commands ---

bool OvQActionsRobot::sendSimpleCommand(int commandId)
{
  // Returns false both when the robot has no commander and when the commander does not send. The
  // two cases are told apart only in the debug output; the slots here ignore the result, so the
  // user gets no message.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  if (commander == nullptr)
  {
    qDebug("OvQActionsRobot::sendSimpleCommand(%i) no commander for robot ID = %i", commandId,
           myImpl->myRobotId);
    return false;
  }
  if (!commander->sendCommand(commandId))
  {
    qDebug("OvQActionsRobot::sendSimpleCommand(%i) the command was not sent to robot ID = %i",
           commandId, myImpl->myRobotId);
    return false;
  }
  return true;
}

void OvQActionsRobot::bindRobotCommand(OvQAction *action, int commandId)
{
  // A null action is one whose accessor has not been called yet. Accepting it lets setRobotId()
  // pass its action fields without checking them first.
  if (action == nullptr)
    return;
  action->bindRobotCommand(myImpl->myRobotId, commandId);
}

void OvQActionsRobot::handleStopRobot()
{
  sendSimpleCommand(C::STOP);
}

void OvQActionsRobot::handleSendRobotHome()
{
  sendSimpleCommand(C::HOME);
}

void OvQActionsRobot::handleFollow()
{
  sendSimpleCommand(C::FOLLOW);
}

void OvQActionsRobot::handleWander()
{
  sendSimpleCommand(C::WANDER);
}

void OvQActionsRobot::handleTourGoals()
{
  sendSimpleCommand(C::TOUR_GOALS);
}

void OvQActionsRobot::handleDock()
{
  sendSimpleCommand(C::DOCK);
}

void OvQActionsRobot::handleUndock()
{
  sendSimpleCommand(C::UNDOCK);
}

void OvQActionsRobot::handleDockPlusStatus(bool isOn)
{
  // updateDocking() is just showing the robot's own state. Without this return, a robot that docks
  // by itself would be sent a DOCK for it, and one that leaves its dock an UNDOCK.
  if (myImpl->myIsIgnoringDockToggle)
    return;
  sendSimpleCommand(isOn ? C::DOCK : C::UNDOCK);
}

// Asks first, unless the user has turned the question off, then sends one request to a server that
// can stop all robots, or a stop to each robot in turn. After the question nothing is read from
// myImpl, so a robot switch during it cannot redirect the stop.
void OvQActionsRobot::handleStopAllRobots()
{
  // The question runs an event loop, in which the set may move on to another
  // current robot: what stops every robot is decided by the robot it was
  // asked on.
  const OvQNamedRobot askedRobot(myImpl->myRobotId);
  const QString key = QLatin1String(STOP_ALL_MESSAGE_KEY);
  if (OvQOptionalMessageBox::isShowMessage(key))
  {
    const int answer = OvQOptionalMessageBox::question(
        key, mainWidget(), OvQEnv::getIt()->getAppName(), tr("Stop <b>all</b> robots?"), tr("Yes"),
        tr("No"), QString(), 1, 1, Qt::AutoText, true, QString(), 0);
    // Buttons count from 0: Yes is 0 and No is 1. No is also passed as default and escape button,
    // so dismissing the question stops nothing.
    if (answer == 1)
      return;
  }

  // A server that stops every robot itself (a central server) gets one
  // request. Once that robot is gone, every robot still here is stopped on
  // its own instead.
  OvQRobotCommander *askedCommander = askedRobot.commander();
  // The commander is fetched after the question, not before it, because the robot may have gone
  // while the question was open. When this branch is taken, a failed send is logged and the robots
  // are not stopped one by one.
  if (askedCommander != nullptr && askedCommander->isCommandAvailable(C::STOP_ALL_ROBOTS))
  {
    if (!askedCommander->sendCommand(C::STOP_ALL_ROBOTS))
      qWarning("OvQActionsRobot::handleStopAllRobots() could not send stop all robots to %s (id = %i)",
               qPrintable(OvQEnv::getIt()->getRobotName(askedRobot.robotId())), askedRobot.robotId());
    return;
  }
  if (askedRobot.isGone())
    qDebug("OvQActionsRobot::handleStopAllRobots() robot ID = %i is gone, every robot is stopped on its own",
           askedRobot.robotId());

  const QList<int> robotIds = OvQEnv::getIt()->getRobotIdList(true);
  for (int id : robotIds)
  {
    OvQRobotCommander *commander = OvQRobotCommander::getIt(id);
    // The chain below stops at the first obstacle, and its last condition is what actually sends
    // the stop. If reason is still null afterwards, the stop was sent. A failure is logged and the
    // loop goes on, so one unreachable robot does not keep the others from being stopped.
    const char *reason = nullptr;
    if (commander == nullptr)
      reason = "it has no commander";
    else if (!commander->isCommandAvailable(C::STOP))
      reason = "its server offers no stop";
    else if (!commander->isCommandEnabled(C::STOP))
      reason = "its stop is disabled";
    else if (!commander->sendCommand(C::STOP))
      reason = "the stop was not sent";
    if (reason != nullptr)
      qWarning("OvQActionsRobot::handleStopAllRobots() could not stop %s (id = %i): %s",
               qPrintable(OvQEnv::getIt()->getRobotName(id)), id, reason);
  }
}

// Sends the robot to the goal named in the location preferences, after checking that the name is
// set and that the robot's current map has such a goal. Each failed check ends in a modal warning
// and no command. A missing toolkit or map counts as a map without the goal.
void OvQActionsRobot::handleComeHere()
{
  const QString goalName = nearestGoalName();
  const QString appName = OvQEnv::getIt()->getAppName();
  if (goalName.isEmpty())
  {
    qDebug("OvQActionsRobot::handleComeHere() nearest goal name is undefined");
    // The action can be null here, since the slot can also be called without the accessor having
    // been used.
    if (myImpl->myComeHereAction != nullptr)
      myImpl->myComeHereAction->setEnabled(false);
    showWarning(tr("The \"Come Here\" feature requires a defined nearest goal name.\n\nTo configure "
                   "this installation of %1, please select Main Menu, Tools, Preferences... and click "
                   "on the Computer ID tab.")
                    .arg(appName),
                Qt::PlainText);
    return;
  }

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  OvQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (mapData != nullptr && mapData->findGoal(goalName) != nullptr)
  {
    // The goal is known at this point, so a missing commander is only logged and gets no warning
    // box.
    OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
    if (commander != nullptr)
      commander->sendCommand(C::GO_TO_GOAL, goalName);
    else
      qDebug("OvQActionsRobot::handleComeHere() no commander for robot ID = %i", myImpl->myRobotId);
    return;
  }

  qDebug("OvQActionsRobot::handleComeHere() nearest goal name is undefined");
  // The goal name is matched against the server's map: plain text in our
  // markup.
  showWarning(tr("<p>The robot cannot come here because the nearest goal, %1, is not defined in the "
                 "current map.</p><p>To change the nearest goal name, please select Main Menu, Tools, "
                 "Preferences... and click on the Computer ID tab.</p>")
                  .arg(goalName.toHtmlEscaped()),
              Qt::RichText);
}

// Runs when the location preferences change and at the end of setRobotId(), so the action fits
// both the goal name and the robot.
void OvQActionsRobot::handleLocationPrefsChanged()
{
  OvQAction *action = myImpl->myComeHereAction;
  if (action == nullptr)
    return;
  if (nearestGoalName().isEmpty())
  {
    // Robot 0 is no robot, which takes the action off the current one. Disabling comes second so
    // that it has the last word over anything the binding sets.
    action->bindRobotCommand(0, C::GO_TO_GOAL);
    action->setEnabled(false);
  }
  else
  {
    action->setEnabled(true);
    action->bindRobotCommand(myImpl->myRobotId, C::GO_TO_GOAL);
  }
}

// Ends whatever holds the robot up, judged by its status data: a pause without limit, a wait, or
// both. When the status is missing or shows neither, both cancel commands are sent, so a click is
// not lost on an outdated status.
void OvQActionsRobot::handleCancelWait()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQRobotStatusData *status = toolkit->getRobotStatusData();
  if (status == nullptr)
  {
    sendSimpleCommand(C::CANCEL_WAIT);
    sendSimpleCommand(C::CANCEL_PAUSE);
    return;
  }
  bool isSent = false;
  // Only an unlimited pause counts here. With an unlimited pause and a wait value of 30, both
  // commands go out; with a pause value of 5 and a wait value of 0, neither test matches and the
  // fallback below sends both.
  if (status->isStatusAvailable(OvQRobotStatusData::STATUS_PAUSE) &&
      status->getWaitState(OvQRobotStatusData::STATUS_PAUSE) == OvQRobotStatusData::WAIT_UNLIMITED)
  {
    sendSimpleCommand(C::CANCEL_PAUSE);
    isSent = true;
  }
  if (status->isStatusAvailable(OvQRobotStatusData::STATUS_WAIT))
  {
    const int wait = status->getWaitState(OvQRobotStatusData::STATUS_WAIT);
    if (wait > 0 || wait == OvQRobotStatusData::WAIT_UNLIMITED)
    {
      sendSimpleCommand(C::CANCEL_WAIT);
      isSent = true;
    }
  }
  // Neither state was recognised, so both commands are sent, as without status data.
  if (!isSent)
  {
    sendSimpleCommand(C::CANCEL_WAIT);
    sendSimpleCommand(C::CANCEL_PAUSE);
  }
}

void OvQActionsRobot::handleListen(bool isOn)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  OvQAudioData *audio = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  if (audio != nullptr)
    audio->setListening(isOn);
}

// --- Driving ---

void OvQActionsRobot::handleDriveToggled(bool isOn)
{
  if (!OVQ_ASSERT(myImpl->myDriveAction != NULL))
    return;
  // While the toggle is on, handleCommandEnabledChanged() does not touch the action, so the drive
  // tools can still be put away after the robot disables driving. The postponed state is applied
  // here: if driving was disabled meanwhile, the action is disabled as soon as it is turned off.
  if (!isOn)
    myImpl->myDriveAction->setEnabled(myImpl->myIsDriveCommandEnabled);
  emit driveToggled(isOn);
}

void OvQActionsRobot::chooseDriveCommand()
{
  // RATIO_DRIVE is preferred and DRIVE is taken only without it. Without a robot, a commander or
  // either command the result is -1, which isDriveAvailable() reads as no driving.
  OvQRobotCommander *commander =
      myImpl->myRobotId != 0 ? OvQRobotCommander::getIt(myImpl->myRobotId) : nullptr;
  if (commander != nullptr && commander->isCommandAvailable(C::RATIO_DRIVE))
    myImpl->myDriveCommand = C::RATIO_DRIVE;
  else if (commander != nullptr && commander->isCommandAvailable(C::DRIVE))
    myImpl->myDriveCommand = C::DRIVE;
  else
    myImpl->myDriveCommand = -1;
}

// Reports about other commands are dropped. The state is stored even when the action does not
// exist or is on, since handleDriveToggled() needs it later.
void OvQActionsRobot::handleCommandEnabledChanged(int, int commandId, bool isEnabled)
{
  if (commandId != myImpl->myDriveCommand)
    return;
  myImpl->myIsDriveCommandEnabled = isEnabled;
  if (myImpl->myDriveAction != nullptr && !myImpl->myDriveAction->isOn())
    myImpl->myDriveAction->setEnabled(isEnabled);
}

// --- The robot's data ---

void OvQActionsRobot::updateDocking()
{
  // Copies the docking state to the toggle and to the undock action. Without docking data only the
  // toggle is disabled, as there is no state for it to show.
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  OvQDockingStatusData *docking = toolkit != nullptr ? toolkit->getDockingStatusData() : nullptr;
  OvQAction *toggle = myImpl->myDockPlusStatusAction;
  if (docking == nullptr)
  {
    if (toggle != nullptr)
      toggle->setEnabled(false);
    return;
  }
  const int state = docking->getState();
  const bool isDocked = state == DOCKING_STATE_RETURNING || state == DOCKING_STATE_DOCKED;
  // A robot that must recharge may not be called off its dock.
  const bool isEnabled = !isDocked || !docking->isForced();
  if (toggle != nullptr)
  {
    toggle->setEnabled(isEnabled);
    if (toggle->isOn() != isDocked)
    {
      // setOn() changes the toggle as a click would, which leads to handleDockPlusStatus(). The
      // flag must be raised before that call and lowered after it, or user clicks would be ignored
      // from then on.
      myImpl->myIsIgnoringDockToggle = true;
      toggle->setOn(isDocked);
      toggle->setToggleToolTips(tr("Undock robot"), tr("Send robot to dock"));
      myImpl->myIsIgnoringDockToggle = false;
    }
  }
  if (myImpl->myUndockAction != nullptr)
    myImpl->myUndockAction->setEnabled(isEnabled);
}

void OvQActionsRobot::updateSound()
{
  OvQAction *listen = myImpl->myListenAction;
  if (listen == nullptr)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  OvQAudioData *audio = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  // Also the case after a switch to a robot without audio or to no robot: the toggle is turned off
  // so that it does not go on showing the previous robot's listening.
  if (audio == nullptr)
  {
    listen->setEnabled(false);
    listen->setOn(false);
    listen->setToolTip(tr("No sound connected"));
    return;
  }
  listen->setEnabled(audio->canListen());
  const bool isListening = audio->isListening();
  // The toggle is set only when it differs from the audio data, which keeps a report that changes
  // nothing from toggling it again.
  if (listen->isOn() == isListening)
    return;
  listen->setOn(isListening);
  listen->setToggleToolTips(tr("Stop listening"), tr("Listen"));
}

void OvQActionsRobot::updateCancelWait()
{
  Impl &d = *myImpl;
  // Returns before anything is recorded, so a pause that began before the action existed still
  // counts as news when the accessor calls this.
  if (d.myCancelWaitAction == nullptr)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(d.myRobotId);
  OvQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status == nullptr)
  {
    d.myCancelWaitAction->setEnabled(false);
    // Nothing of a robot without status data is waiting: the blinking and
    // the pause box of the robot before it end, and its values are forgotten
    // so that the next robot's status counts as news.
    d.myIsWaiting = false;
    d.myHasPauseState = false;
    d.myLastStateValues[0] = 0;
    d.myLastStateValues[1] = 0;
    if (d.myTimer != nullptr && d.myTimer->isActive())
    {
      d.myTimer->stop();
      // A count of 0 makes handleTimeout() go to -1, which gives the wait icon instead of leaving
      // the icon where the blinking happened to stop.
      d.myBlinkCount = 0;
      handleTimeout();
    }
    hidePauseBox();
    return;
  }

  const bool isWaiting = status->isWaiting();
  const bool hasPauseState = status->isStatusAvailable(OvQRobotStatusData::STATUS_PAUSE);
  const int waitValue = status->getWaitState(OvQRobotStatusData::STATUS_WAIT);
  const int pauseValue = status->getWaitState(OvQRobotStatusData::STATUS_PAUSE);
  // Status data can report changes that have nothing to do with waiting. Without this comparison
  // each such report would restart the blinking and bring back a pause box the user has closed.
  const bool isChanged = isWaiting != d.myIsWaiting || hasPauseState != d.myHasPauseState ||
                         waitValue != d.myLastStateValues[0] || pauseValue != d.myLastStateValues[1];
  d.myIsWaiting = isWaiting;
  d.myHasPauseState = hasPauseState;
  d.myLastStateValues[0] = waitValue;
  d.myLastStateValues[1] = pauseValue;
  if (!isChanged)
    return;

  d.myCancelWaitAction->setEnabled(isWaiting);

  // Only an unlimited pause blinks and shows the box. A robot that waits for a set time just gets
  // the enabled action with the wait icon.
  const bool isPaused =
      isWaiting && hasPauseState && pauseValue == OvQRobotStatusData::WAIT_UNLIMITED;
  // A running blink is cut short and the count reset to 0 before handleTimeout(), which then falls
  // to -1 and sets the wait icon.
  if (!isPaused)
  {
    if (d.myTimer != nullptr)
      d.myTimer->stop();
    d.myBlinkCount = 0;
    handleTimeout();
    hidePauseBox();
    return;
  }

  bool isNewTimer = false;
  // One timer serves all pauses. It is made on the first one and is a child of the set.
  if (d.myTimer == nullptr)
  {
    d.myTimer = new QTimer(this);
    d.myTimer->setObjectName(QLatin1String(TIMER_NAME));
    connect(d.myTimer, &QTimer::timeout, this, &OvQActionsRobot::handleTimeout);
    isNewTimer = true;
  }
  // Restarts the blinking from its full count, even if an earlier pause is still blinking.
  d.myTimer->stop();
  d.myBlinkCount = BLINK_TICK_COUNT;
  d.myTimer->start(BLINK_INTERVAL_MS);
  if (isNewTimer)
    qDebug("OvQActionsRobot::updateCancelWait() created QTimer: name = %s, id = %i", TIMER_NAME,
           d.myTimer->timerId());

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId());
  // Blinking has already started at this point, so without a commander only the box is left out.
  if (!OVQ_ASSERT(commander != NULL))
    return;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  // Read again at each pause, so a change in the preferences takes effect at the next one. Without
  // preferences the box is shown.
  d.myIsShowPauseBox = prefs == nullptr || prefs->isConfirmCommand(C::CANCEL_PAUSE);
  if (d.myIsShowPauseBox)
    showPauseBox();
}

// Does one step of the blinking. It is called by the timer, and directly by updateCancelWait()
// with a count of 0 to put back the wait icon.
void OvQActionsRobot::handleTimeout()
{
  Impl &d = *myImpl;
  if (d.myCancelWaitAction == nullptr)
    return;
  --d.myBlinkCount;
  // Odd counts show the wait icon and even ones the pause icon. Starting from 4, the ticks give 3,
  // 2, 1, 0, that is wait, pause, wait, pause, and the timer stops at 0 with the pause icon left
  // standing. A direct call from 0 gives -1 and the wait icon.
  const bool isWaitIcon = d.myBlinkCount < 0 || d.myBlinkCount % 2 != 0;
  d.myCancelWaitAction->setIcon(isWaitIcon ? d.myCancelWaitIcon : d.myCancelPauseIcon);
  if (d.myBlinkCount < 1 && d.myTimer != nullptr)
    d.myTimer->stop();
}

// --- The pause box ---

void OvQActionsRobot::showPauseBox()
{
  Impl &d = *myImpl;
  // The box is built once and shown again for later pauses. The guarded pointer is also null after
  // the dialog parent has deleted the box, in which case a new one is built.
  if (d.myPauseBox.isNull())
  {
    OvQOptionalMessageBox *box = new OvQOptionalMessageBox(
        &d.myIsShowPauseBox, d.myDialogParent.data(), "PauseMessageBox", Qt::WindowFlags(), true);
    box->setWindowTitle(tr("%1 - Robot Paused").arg(OvQEnv::getIt()->getAppName()));
    box->setText(tr("The robot is paused.  It will remain at its\ncurrent position until the "
                    "Continue button\n(below, or on the robot toolbar) is clicked."));
    // Takes the first size the icon offers, or 32 by 32 when it has none, so that the picture and
    // the width computed below agree.
    const QList<QSize> sizes = d.myCancelPauseIcon.availableSizes();
    const QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
    box->setIconPixmap(d.myCancelPauseIcon.pixmap(size, QIcon::Disabled, QIcon::Off));
    box->setButtonText(PAUSE_BOX_CONTINUE_BUTTON, tr("&Continue"));
    // Shown whenever the robot reports a pause: a letter typed meanwhile
    // must not set the robot going.
    box->setUnprompted(true);
    box->setDefaultButton(PAUSE_BOX_CONTINUE_BUTTON);
    box->setEscapeButton(-1);
    // Wide enough for the message's own lines, which word wrapping would
    // otherwise break again (and cut) in a narrow box.
    const QFontMetrics metrics(box->font());
    int textWidth = 0;
    for (const QString &line : box->text().split(QLatin1Char('\n')))
      textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    // Widest line plus picture plus a margin of four average characters and 40 pixels. With a line
    // of 280, a picture of 32 and an average character of 7 that is 280 + 32 + 28 + 40 = 380.
    box->setMinimumWidth(textWidth + size.width() + 4 * metrics.averageCharWidth() + 40);
    box->adjustSize();
    connect(box, &OvQOptionalMessageBox::showAgainToggled, this,
            &OvQActionsRobot::handleShowPauseToggled);
    connect(box, &OvQMessageBox::buttonClicked, this,
            &OvQActionsRobot::handlePauseBoxButttonClicked);
    d.myPauseBox = box;
  }
  // show() returns at once, unlike exec(), so the robot's reports keep being handled while the box
  // is open and can hide it when the pause ends. The answer arrives through
  // handlePauseBoxButttonClicked().
  d.myPauseBox->show();
  d.myPauseBox->raise();
}

void OvQActionsRobot::hidePauseBox()
{
  if (!myImpl->myPauseBox.isNull())
    myImpl->myPauseBox->hide();
}

// Saves the box's check mark as the confirm setting of CANCEL_PAUSE, the same setting
// updateCancelWait() reads at the next pause.
void OvQActionsRobot::handleShowPauseToggled(bool isShow)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId());
  if (!OVQ_ASSERT(commander != NULL))
    return;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  if (prefs != nullptr)
    prefs->setConfirmCommand(C::CANCEL_PAUSE, isShow);
}

void OvQActionsRobot::handlePauseBoxButttonClicked(int button)
{
  // Continue does the same as the tool bar action, including its choice of commands. Other button
  // values are ignored and leave the robot paused.
  if (button == PAUSE_BOX_CONTINUE_BUTTON)
    handleCancelWait();
}

// --- Following the robot ---

void OvQActionsRobot::setRobotId(int robotId)
{
  // The order matters: silence and disconnect the old robot first, then store the new id, since
  // the update methods and the commander lookups go by myRobotId. An id of 0 leaves the set
  // without a robot.
  Impl &d = *myImpl;
  if (d.myRobotId != 0)
  {
    if (OvQAudioData *audio = d.myAudioData.data())
    {
      const bool canListen = audio->canListen();
      // The listening state must be read before it is switched off below. It is stored only if
      // this robot can be listened to, so a robot without sound in between does not wipe the
      // choice: listening on one robot, passing a silent one and moving to a third turns listening
      // on there.
      if (canListen)
        d.myWasListening = audio->isListening();
      if (canListen || audio->canTalk())
      {
        audio->setListening(false);
        // Talking is ended but not remembered, so it does not start by itself on the next robot.
        audio->setTalking(false);
      }
    }
  }
  // Objects that were destroyed meanwhile are null here and skipped. Disconnecting by sender
  // leaves the set's other connections alone, such as those to the location preferences, the timer
  // and the pause box.
  for (QObject *old : {static_cast<QObject *>(d.myAudioData.data()),
                       static_cast<QObject *>(d.myDockingStatusData.data()),
                       static_cast<QObject *>(d.myRobotStatusData.data()),
                       static_cast<QObject *>(d.myCommander.data())})
  {
    if (old != nullptr)
      disconnect(old, nullptr, this, nullptr);
  }
  d.myAudioData = nullptr;
  d.myDockingStatusData = nullptr;
  d.myRobotStatusData = nullptr;
  d.myCommander = nullptr;

  d.myRobotId = robotId;
  // Must follow the new id and come before the command-enabled calls below, which compare against
  // the chosen command.
  chooseDriveCommand();

  OvQRobotToolkit *toolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit != nullptr)
  {
    if (OvQAudioData *audio = toolkit->getAudioData())
    {
      // Done before the connection is made, so the change does not reach updateSound() through it;
      // the direct call further down brings the toggle up to date.
      if (audio->canListen())
        audio->setListening(d.myWasListening);
      connect(audio, &OvQDataSubject::dataChanged, this, &OvQActionsRobot::updateSound);
      d.myAudioData = audio;
    }
    if (OvQDockingStatusData *docking = toolkit->getDockingStatusData())
    {
      connect(docking, &OvQDataSubject::dataChanged, this, &OvQActionsRobot::updateDocking);
      d.myDockingStatusData = docking;
    }
    OvQRobotStatusData *status = toolkit->getRobotStatusData();
    // Status data that offers neither wait nor pause is not connected, as its reports would have
    // nothing to tell updateCancelWait().
    if (status != nullptr && (status->isStatusAvailable(OvQRobotStatusData::STATUS_WAIT) ||
                              status->isStatusAvailable(OvQRobotStatusData::STATUS_PAUSE)))
    {
      connect(status, &OvQDataSubject::dataChanged, this, &OvQActionsRobot::updateCancelWait);
      d.myRobotStatusData = status;
    }
  }
  // Also without a toolkit, so that nothing of the robot before stays shown.
  updateSound();
  updateDocking();
  updateCancelWait();

  OvQRobotCommander *commander = robotId != 0 ? OvQRobotCommander::getIt(robotId) : nullptr;
  if (commander != nullptr)
  {
    connect(commander, &OvQRobotCommander::commandEnabledChanged, this,
            &OvQActionsRobot::handleCommandEnabledChanged);
    d.myCommander = commander;
    // The signal tells of later changes, so the present state is fetched once by hand. Passing
    // myDriveCommand itself gets the call past the handler's check of the command.
    handleCommandEnabledChanged(robotId, d.myDriveCommand,
                                commander->isCommandEnabled(d.myDriveCommand));
  }
  else
  {
    // Without a commander, driving counts as disabled, so the state of the previous robot is not
    // kept.
    handleCommandEnabledChanged(robotId, d.myDriveCommand, false);
  }

  bindRobotCommand(d.myStopRobotAction, C::STOP);
  // A robot whose server cannot stop all robots leaves the stop-all action
  // as it was: it then stops robots one by one.
  if (commander == nullptr || commander->isCommandAvailable(C::STOP_ALL_ROBOTS))
    bindRobotCommand(d.myStopAllRobotsAction, C::STOP_ALL_ROBOTS);
  bindRobotCommand(d.mySendRobotHomeAction, C::HOME);
  bindRobotCommand(d.myDockPlusStatusAction, C::DOCK);
  bindRobotCommand(d.myDockAction, C::DOCK);
  bindRobotCommand(d.myUndockAction, C::UNDOCK);
  bindRobotCommand(d.myFollowAction, C::FOLLOW);
  bindRobotCommand(d.myTourGoalsAction, C::TOUR_GOALS);
  bindRobotCommand(d.myWanderAction, C::WANDER);
  bindRobotCommand(d.myCancelWaitAction, C::CANCEL_WAIT);

  // Comes last because the come-here action depends on the goal name as well as the robot: it is
  // bound to the new robot only if a name is set.
  handleLocationPrefsChanged();
}
