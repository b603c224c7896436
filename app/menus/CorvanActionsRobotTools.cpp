/*
 * Adds the localize and the map screenshot toggles to the robot tool actions. A click on the
 * localize toggle passes through handleLocalizeToPoint(), which may ask the user first, to the map
 * view's mode manager; the manager's activeChanged signal comes back through
 * handleActiveModeChanged() and sets the toggle to the real state. myIsIgnoringToggle keeps that
 * return path from being taken for another click. setRobotId() brings the actions already made in
 * line with a new robot.
 */
#include "CorvanActionsRobotTools.h"

#include "CorvanMainWindow.h"
#include "CorvanMapViewModeManager.h"
#include "OvQAction.h"
#include "OvQAssert.h"
#include "OvQClientActionData.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQNamedRobot.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QPointer>
#include <QWidget>

namespace
{
typedef CorvanMapViewModeManager Modes;

const char *const TOOLS_ICON_FOLDER = "robot/";

/// The answers of the localize confirmation.
const int ANSWER_YES = 0;
const int ANSWER_NO = 1;
} // namespace

CorvanActionsRobotTools::CorvanActionsRobotTools(int robotId, QWidget *mainWindow, QObject *parent)
  : OvQActionsRobotTools(robotId, mainWindow, parent, true), myLocalizeMode(Modes::LOCALIZE_ONCE_MODE)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQRobotStatusData *status = toolkit->getRobotStatusData();
  // The initializer list has already chosen LOCALIZE_ONCE_MODE, so a missing toolkit, missing
  // status data or a robot without localization status all leave a valid mode behind.
  if (status != nullptr && status->isStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION))
    myLocalizeMode = Modes::LOCALIZE_MODE;
}

CorvanActionsRobotTools::~CorvanActionsRobotTools() = default;

OvQAction *CorvanActionsRobotTools::localizeToPointAction()
{
  if (myLocalizeToPointAction == nullptr)
  {
    myLocalizeToPointAction =
        createToggleAction("robot_localize_to_point.png", TOOLS_ICON_FOLDER, tr("&Localize to Point"),
                           tr("Select localization point on the map"), SLOT(handleLocalizeToPoint(bool)),
                           "/LocalizeToPoint");
    myLocalizeToPointAction->setWhatsThis(tr("<p>Click this button to mark the robot's location on the map.</p>"));
    myLocalizeToPointAction->setToggleToolTips(tr("Cancel localization"),
                                               tr("Select localization point on the map"));
    // Without a mode manager at this point the action still works as a button;
    // handleLocalizeToPoint() tries the connection again on the next click.
    connectModeManager();
  }
  return myLocalizeToPointAction;
}

OvQAction *CorvanActionsRobotTools::acceptMapScreenshotsAction()
{
  if (myAcceptMapScreenshotsAction == nullptr)
  {
    myAcceptMapScreenshotsAction = createToggleAction(
        QString(), QString(), tr("&Accept Map Screenshot Requests"),
        tr("Start accepting map screenshot requests from the current robot"),
        SLOT(handleAcceptMapScreenshots(bool)), QString());
    myAcceptMapScreenshotsAction->setWhatsThis(
        tr("<p>Turn on this button to save screenshots of the map when requested by the current robot.</p>"));
    myAcceptMapScreenshotsAction->setToggleToolTips(
        tr("Stop accepting map screenshot requests"),
        tr("Start accepting map screenshot requests from the current robot"));
  }
  return myAcceptMapScreenshotsAction;
}

bool CorvanActionsRobotTools::isLocalizeToPointAvailable()
{
  return isCommandAvailable(OvQRobotCommands::LOCALIZE_TO_POINT);
}

bool CorvanActionsRobotTools::isAcceptMapScreenshotsAvailable()
{
  // Robot id 0 stands for no robot, so no toolkit is looked up and the answer is false.
  OvQRobotToolkit *toolkit = robotId() != 0 ? OvQRobotToolkit::getIt(robotId()) : nullptr;
  if (toolkit == nullptr)
    return false;
  OvQClientActionData *actionData = toolkit->getClientActionData();
  return actionData != nullptr && actionData->isScreenshotAvailable();
}

void CorvanActionsRobotTools::setRobotId(int robotId)
{
  // The base goes first, because isAcceptMapScreenshotsAvailable() below reads robotId() and has
  // to see the new robot.
  OvQActionsRobotTools::setRobotId(robotId);
  if (myLocalizeToPointAction != nullptr)
    myLocalizeToPointAction->bindRobotCommand(robotId, OvQRobotCommands::LOCALIZE_TO_POINT);
  if (myAcceptMapScreenshotsAction != nullptr)
    myAcceptMapScreenshotsAction->setEnabled(isAcceptMapScreenshotsAvailable());
}

void CorvanActionsRobotTools::handleLocalizeToPoint(bool isOn)
{
  // The toggle comes from handleActiveModeChanged(), not from the user. Acting on it would ask the
  // question for a mode that is already on, or switch off a mode that has just ended.
  if (myIsIgnoringToggle)
    return;
  QPointer<Modes> modeManager = Modes::getIt();
  if (!OVQ_ASSERT(modeManager != NULL))
    return;
  // The manager may have come after the action: from now on the action
  // follows the mode.
  connectModeManager();

  // LOCALIZE_MODE is switched directly in both directions; the confirmation further down belongs
  // to LOCALIZE_ONCE_MODE alone.
  if (myLocalizeMode == Modes::LOCALIZE_MODE)
  {
    if (isOn)
      activateLocalizeMode(modeManager);
    else
      modeManager->deactivate(Modes::LOCALIZE_MODE);
    return;
  }
  if (!isOn)
  {
    modeManager->deactivate(Modes::LOCALIZE_ONCE_MODE);
    return;
  }

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId());
  if (!OVQ_ASSERT(commander != NULL))
    return;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  // True means the question is to be asked, not that it has been answered. Without preferences it
  // is asked each time.
  const bool isConfirmed = prefs == nullptr || prefs->isConfirmCommand(OvQRobotCommands::LOCALIZE_TO_POINT);
  if (!isConfirmed)
  {
    activateLocalizeMode(modeManager);
    return;
  }

  // The question runs an event loop, in which the set may move on to another
  // current robot or the robot may be lost: the mode the answer opens
  // localizes the robot it was asked on.
  const OvQNamedRobot robot(robotId());
  bool isShowAgain = true;
  const int answer = OvQOptionalMessageBox::warning(
      &isShowAgain, getDialogParent(),
      tr("%1 - \"Localize to Point\"").arg(OvQEnv::getIt()->getAppName()),
      tr("If the robot is not at the selected location, then this\ncommand may cause the robot to become lost.") +
          tr("\n\nContinue to select the localization point on the map?"),
      tr("&Yes"), tr("&No"), QString(), ANSWER_NO, ANSWER_NO, Qt::AutoText);
  // Stored whatever the answer was: once the user turns the question off, the next click enters
  // the mode directly, even after a "No".
  if (!isShowAgain && prefs != nullptr)
    prefs->setConfirmCommand(OvQRobotCommands::LOCALIZE_TO_POINT, false);

  // The box ran an event loop: the manager may have gone meanwhile.
  if (!OVQ_ASSERT(modeManager != NULL))
    return;
  // A "Yes" counts only if the set is still on the robot that was asked about and that robot is
  // still there. Asked on robot 3 with the set now on robot 5, the mode is not entered and the
  // action goes back off; the notice below appears only if robot 3 is gone.
  if (answer == ANSWER_YES && robot.robotId() == robotId() && robot.isStillThere())
  {
    activateLocalizeMode(modeManager);
    return;
  }
  if (answer == ANSWER_YES && robot.isGone())
    robot.tellNotSent(getDialogParent(), tr("Localize to Point"));
  // myIsIgnoringToggle is not set here, so a toggle sent by this call takes the off branch above.
  // The deactivate() that follows also covers an action that was already off.
  if (myLocalizeToPointAction != nullptr && myLocalizeToPointAction->isOn())
    myLocalizeToPointAction->setOn(false);
  modeManager->deactivate(Modes::LOCALIZE_ONCE_MODE);
}

void CorvanActionsRobotTools::activateLocalizeMode(CorvanMapViewModeManager *modeManager)
{
  // The mode is kept as an int because the header only declares the manager's class and cannot
  // name its nested enum.
  const Modes::ModeType mode = static_cast<Modes::ModeType>(myLocalizeMode);
  modeManager->activate(mode);
  // A mode the manager does not enable stays off, and says nothing: the
  // action must not show it on.
  if (!modeManager->isActive(mode))
    handleActiveModeChanged(myLocalizeMode, false);
}

void CorvanActionsRobotTools::handleAcceptMapScreenshots(bool isOn)
{
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  if (mainWindow != nullptr)
    mainWindow->setAcceptMapScreenshots(isOn);
}

void CorvanActionsRobotTools::handleActiveModeChanged(int mode, bool isActive)
{
  if (myLocalizeToPointAction == nullptr || mode != myLocalizeMode)
    return;
  // The flag has to surround setOn(), as the toggle it causes arrives in handleLocalizeToPoint()
  // during the call. Changes of other modes have already been turned away above, so they leave the
  // localize action alone.
  myIsIgnoringToggle = true;
  if (myLocalizeToPointAction->isOn() != isActive)
    myLocalizeToPointAction->setOn(isActive);
  myIsIgnoringToggle = false;
}

void CorvanActionsRobotTools::connectModeManager()
{
  // This runs when the action is made and again on user clicks. A second connection would deliver
  // each mode change twice.
  if (myIsModeManagerConnected)
    return;
  Modes *modeManager = Modes::getIt();
  if (!OVQ_ASSERT(modeManager != NULL))
    return;
  connect(modeManager, SIGNAL(activeChanged(int,bool)), this, SLOT(handleActiveModeChanged(int,bool)));
  myIsModeManagerConnected = true;
}
