/*
 * Builds the robot menu once, in the constructor, by asking the main window's action sets which
 * commands are available and adding only those. buildEntries() adds the stop and listen entries
 * first, then the commands, then the drive toggles, and ends with the quit entry, which is also
 * added when the window or an action set is missing. Later robot changes pass through setRobotId()
 * to the base class without touching the entries.
 */
#include "CorvanMenuRobot.h"

#include "CorvanActionsRobotServer.h"
#include "CorvanMainWindow.h"
#include "OvQAction.h"
#include "OvQActionsJoystick.h"
#include "OvQActionsRobot.h"
#include "OvQAssert.h"
#include "OvQRobotToolkit.h"

#include <QAction>

CorvanMenuRobot::CorvanMenuRobot(int robotId, CorvanMainWindow *mainWindow, const char *name)
  : CorvanMainPopupMenu(0, mainWindow, mainWindow, name)
{
  // Building does not read the robot id; availability comes from the window's action sets, so the
  // id can be stored afterwards.
  buildEntries();
  CorvanMainPopupMenu::setRobotId(robotId);
}

CorvanMenuRobot::~CorvanMenuRobot() = default;

void CorvanMenuRobot::buildEntries()
{
  CorvanMainWindow *mainWindow = myMainWindow;
  if (!OVQ_ASSERT(mainWindow != NULL))
  {
    addQuitEntry();
    return;
  }

  auto *joystickActions =
      qobject_cast<OvQActionsJoystick *>(mainWindow->getActionSet(CorvanMainWindow::JOYSTICK_ACTIONS));
  auto *robotActions = qobject_cast<OvQActionsRobot *>(mainWindow->getActionSet(CorvanMainWindow::ROBOT_ACTIONS));
  auto *serverActions =
      qobject_cast<CorvanActionsRobotServer *>(mainWindow->getActionSet(CorvanMainWindow::ROBOT_SERVER_ACTIONS));
  // qobject_cast gives null for an absent set and for one of another type, so this check covers
  // both. The server set is required too: without it the menu holds only the quit entry.
  if (!OVQ_ASSERT((robotActions != NULL) && (serverActions != NULL) && (joystickActions != NULL)))
  {
    addQuitEntry();
    return;
  }

  // What the robot's commander offers now decides; the actions follow its
  // modes from then on.
  if (robotActions->isStopRobotAvailable())
  {
    // The separator is added together with its entry, so an unavailable command leaves no stray
    // line behind.
    robotActions->getStopRobotAction()->addTo(this);
    addSeparator();
  }
  if (robotActions->isListenAvailable())
  {
    robotActions->getListenAction()->addTo(this);
    addSeparator();
  }

  bool isCommandAdded = false;
  // Takes the getter as a member pointer so that it is called only for an available command.
  // isCommandAdded records whether the group got any entry and so needs a separator after it.
  auto addCommand = [&](bool isAvailable, OvQAction *(OvQActionsRobot::*getAction)()) {
    if (!isAvailable)
      return;
    (robotActions->*getAction)()->addTo(this);
    isCommandAdded = true;
  };
  addCommand(robotActions->isCancelWaitAvailable(), &OvQActionsRobot::getCancelWaitAction);
  addCommand(robotActions->isComeHereAvailable(), &OvQActionsRobot::getComeHereAction);
  addCommand(robotActions->isDockAvailable(), &OvQActionsRobot::getDockAction);
  addCommand(robotActions->isUndockAvailable(), &OvQActionsRobot::getUndockAction);
  addCommand(robotActions->isSendRobotHomeAvailable(), &OvQActionsRobot::getSendRobotHomeAction);
  addCommand(robotActions->isFollowAvailable(), &OvQActionsRobot::getFollowAction);
  addCommand(robotActions->isTourGoalsAvailable(), &OvQActionsRobot::getTourGoalsAction);
  addCommand(robotActions->isWanderAvailable(), &OvQActionsRobot::getWanderAction);
  if (isCommandAdded)
    addSeparator();

  if (joystickActions->isDriveRobotAvailable())
    joystickActions->getDriveRobotAction()->addTo(this);
  if (robotActions->isDriveAvailable())
    robotActions->getDriveAction()->addTo(this);

  addExtraEntries();
  addSeparator();
  addQuitEntry();
}

void CorvanMenuRobot::setRobotId(int robotId)
{
  CorvanMainPopupMenu::setRobotId(robotId);
}

void CorvanMenuRobot::handleTest()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  // The assertion is the whole effect; the toolkit is not used further.
  OVQ_ASSERT(toolkit != NULL);
}

void CorvanMenuRobot::addQuitEntry()
{
  myQuitAction = addAction(tr("&Quit"));
  // Without a main window the entry is still added and remembered, but it is connected to nothing.
  if (myMainWindow != nullptr)
    connect(myQuitAction, &QAction::triggered, myMainWindow, &CorvanMainWindow::quit);
}

void CorvanMenuRobot::addExtraEntries()
{
}
