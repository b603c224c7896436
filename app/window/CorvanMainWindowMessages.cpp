// The main window's robot messages (kept by CorvanRobotMessages), the message
// timer that runs once after the first show, and the map screenshots a robot
// server asks for.

#include "CorvanMainWindow.h"

#include "CorvanLocationPrefsDialog.h"
#include "CorvanMapScreenshot.h"
#include "CorvanPaneMap.h"
#include "CorvanRobotMessages.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientMessageMgr.h"
#include "OvQEnv.h"
#include "OvQLocationUserPrefs.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"

#include <QStatusBar>
#include <QTimer>

// --- Message slots ---

void CorvanMainWindow::showEmptyMapMessage(int robotId)
{
  // handleMapDataInit calls this when the current robot's map has no points and no lines. It then
  // sets myIsEmptyMapShown, which keeps checkLocationPrefs from asking its question.
  myMessages->showEmptyMapMessage(robotId);
}

void CorvanMainWindow::showMappingMessage(int robotId, OvQMappingStatusData::MappingStatus status)
{
  myMessages->showMappingMessage(robotId, status);
}

void CorvanMainWindow::showLowVoltageMessage(int robotId, OvQRobotData::VoltageType voltageType, double level)
{
  myMessages->showLowVoltageMessage(robotId, voltageType, level);
}

void CorvanMainWindow::showHighTemperatureMessage(int robotId, int shutdownTemp)
{
  myMessages->showHighTemperatureMessage(robotId, shutdownTemp);
}

void CorvanMainWindow::showShutdownTemperatureMessage(int robotId, int temperature)
{
  myMessages->showShutdownTemperatureMessage(robotId, temperature);
}

void CorvanMainWindow::showAudioErrorMessage(int robotId)
{
  // setRobotId comes here when the robot's server offers audio but the local audio is not open.
  myMessages->showAudioErrorMessage(robotId);
}

void CorvanMainWindow::showLocationErrorMessage(int robotId, const QString &goalName)
{
  myMessages->showLocationErrorMessage(robotId, goalName);
}

void CorvanMainWindow::showServerOnlyMessage(int robotId)
{
  myMessages->showServerOnlyMessage(robotId);
}

void CorvanMainWindow::showNewFeaturesMessage(int robotId)
{
  myMessages->showNewFeaturesMessage(robotId);
}

void CorvanMainWindow::showInsufficientResourcesMessage()
{
  myMessages->showInsufficientResourcesMessage();
}

void CorvanMainWindow::showLogFileErrorMessage()
{
  myMessages->showLogFileErrorMessage();
}

void CorvanMainWindow::showSchedulerPausedMessage(int robotId)
{
  myMessages->showSchedulerPausedMessage(robotId);
}

void CorvanMainWindow::hideSchedulerPausedMessage(int robotId)
{
  myMessages->hideSchedulerPausedMessage(robotId);
}

bool CorvanMainWindow::isMessagePending(int robotId)
{
  return myMessages->isMessagePending(robotId);
}

bool CorvanMainWindow::isMessageVisible(int robotId)
{
  return myMessages->isMessageVisible(robotId);
}

void CorvanMainWindow::showAllMessageBoxes(int robotId)
{
  // Reached from setRobotId only while the window is visible; for a robot chosen earlier,
  // handleMessageTimeout makes the call.
  myMessages->showAllMessageBoxes(robotId);
}

void CorvanMainWindow::hideAllMessageBoxes(int robotId)
{
  myMessages->hideAllMessageBoxes(robotId);
}

void CorvanMainWindow::handleItemsOverdue(bool isOverdue, bool isClicked)
{
  // sender() is valid only inside the slot that the signal called, so the emitting object is read
  // here and handed on.
  myMessages->handleItemsOverdue(sender(), isOverdue, isClicked);
}

// --- The message timer ---

void CorvanMainWindow::startMessageTimer()
{
  // The timer is made once and owned by the window. A further call while it runs restarts the
  // wait, so a single timeout follows.
  if (myMessageTimer == nullptr)
  {
    myMessageTimer = new QTimer(this);
    myMessageTimer->setSingleShot(true);
    connect(myMessageTimer, &QTimer::timeout, this, &CorvanMainWindow::handleMessageTimeout);
  }
  myMessageTimer->start(MESSAGE_TIMER_MSECS);
}

void CorvanMainWindow::handleMessageTimeout()
{
  // What waited while the window was hidden during start-up.
  showAllMessageBoxes(myRobotId);
  // Each of these three returns at once while myIsFirstShow is set or its dialog exists, so
  // repeating the calls made in setRobotId creates no second dialog.
  createMotorsStatusDialog();
  createRobotLostDialog();
  createDockingStatusDialog();
  OvQEnv *env = OvQEnv::getIt();
  // Robot ID 0 means that no robot is current; the toolkit is then null and the server's messages
  // are skipped.
  OvQRobotToolkit *toolkit = myRobotId != 0 ? env->getToolkit(myRobotId) : nullptr;
  if (!env->isMultiRobot() && toolkit != nullptr)
  {
    if (OvQClientMessageMgr *messageMgr = toolkit->getMessageMgr())
      messageMgr->showAllMessageBoxes();
  }
  checkLocationPrefs();
  myMessages->watchLogFileErrors();
  env->freeMemory();
}

void CorvanMainWindow::checkLocationPrefs()
{
  // Until the first show is over nothing is asked, and the prompted flag stays as it was.
  if (myIsFirstShow)
    return;
  OvQEnv *env = OvQEnv::getIt();
  OvQLocationUserPrefs *locationPrefs = env->getLocationUserPrefs();
  if (!OVQ_ASSERT(locationPrefs != NULL))
    return;
  // Leaving because of the empty map does not mark the user as prompted, so a later call can still
  // ask.
  if (myIsEmptyMapShown || locationPrefs->isUserPrompted())
    return;
  // One name is enough to skip the question: a computer name with an empty goal name returns here.
  if (!locationPrefs->getComputerName().isEmpty() || !locationPrefs->getNearestGoalName().isEmpty())
    return;
  // Asked only where a robot can identify this station.
  bool isIdentAvailable = false;
  // The search covers the listed robots, not just the current one, and stops at the first that
  // offers either command.
  for (int robotId : env->getRobotIdList(true))
  {
    OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
    if (commander != nullptr && (commander->isCommandAvailable(OvQRobotCommands::SET_SELF_IDENTIFIER) ||
                                 commander->isCommandAvailable(OvQRobotCommands::SET_HERE_GOAL)))
    {
      isIdentAvailable = true;
      break;
    }
  }
  if (!isIdentAvailable || myLocationPrefsDialog != nullptr)
    return;
  myLocationPrefsDialog = new CorvanLocationPrefsDialog(env->getAppName(), this);
  myLocationPrefsDialog->show();
  // show() does not wait for an answer, so the flag records that the dialog was opened, even if
  // the user closes it without entering anything.
  locationPrefs->setUserPrompted(true);
}

// --- Map screenshots ---

bool CorvanMainWindow::isAcceptMapScreenshots() const
{
  return myIsAcceptMapScreenshots;
}

void CorvanMainWindow::setAcceptMapScreenshots(bool isAccept)
{
  // The flag is read as each request arrives, so a change affects the next screenshot without
  // touching the connection made in setRobotId.
  myIsAcceptMapScreenshots = isAccept;
}

void CorvanMainWindow::handleScreenshotRequested(const QString &filePath)
{
  // A refused request ends before the log line and leaves no trace there.
  if (!isAcceptMapScreenshots())
    return;
  const char *logPrefix = OvQ::getRobotLogPrefix(myRobotId);
  qDebug("%sCorvanMainWindow::handleScreenshotRequested(%s)", logPrefix, qPrintable(filePath));
  // The cast gives null for a missing pane as well as for one of another type, so the check below
  // covers both.
  auto *mapPane = qobject_cast<CorvanPaneMap *>(myPanes[MAP_PANE]);
  if (!OVQ_ASSERT((mapPane != NULL) && (mapPane->mapView() != NULL)))
    return;
  const CorvanMapScreenshot::Result result =
      CorvanMapScreenshot::take(mapPane->mapView(), imagePrefs(), filePath, QString::fromLatin1(logPrefix),
                                getRobotName(myRobotId));
  CorvanMapScreenshot::report(result, statusBar());
}
