// The main window following the current robot and the robots' connections:
// switching robots, the arrival of the robot's map, toolkits that initialize
// or shut down, and lost connections.

#include "CorvanMainWindow.h"
#include "CorvanQuit.h"

#include "CorvanActionsRobotServer.h"
#include "CorvanMainSplitterPane.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanMotorsStatusDialog.h"
#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanPaneRobots.h"
#include "CorvanRobotDockingStatusDialog.h"
#include "CorvanRobotLostStatusDialog.h"
#include "CorvanRobotMessages.h"
#include "CorvanToolkitInitializer.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientActionData.h"
#include "OvQClientAudioData.h"
#include "OvQClientMessageMgr.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQMapData.h"
#include "OvQMessageBox.h"
#include "OvQRobotBox.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteListData.h"
#include "OvQSubRobotListData.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QStatusBar>

namespace {
/// The key of the lost-connection box whose check box makes the reconnection
/// the answer for good.
const char *const LOST_ROBOT_CONN_KEY = "/lostRobotConn";
/// The least a lost-connection box moves down and right from the one before.
const int LOST_BOX_MIN_STEP = 32;

/// The parent's sub-robot list when the parent is a networked toolkit that
/// holds one; null otherwise.
OvQSubRobotListData *subRobotListOf(OvQRobotToolkit *parent)
{
  auto *clientParent = dynamic_cast<OvQClientRobotToolkit *>(parent);
  return clientParent != nullptr && clientParent->isCentralServer() ? clientParent->getSubRobotListData() : nullptr;
}

/// Looks the robot up in its central server's list: whether the server still
/// lists it, and its server description there.
bool findSubRobot(OvQSubRobotListData *list, const QString &robotName, OvQRobotServerInfo *serverInfo)
{
  list->lock("CorvanMainWindow findSubRobot");
  const int index = list->findIndex(robotName);
  if (index >= 0)
    *serverInfo = list->getRobotServerInfo(index);
  list->unlock("CorvanMainWindow findSubRobot");
  return index >= 0;
}

/// The text shown while the window's map loads.
QString loadingMapText()
{
  return QCoreApplication::translate("CorvanMainWindow", "Loading map...");
}
} // namespace

// --- Switching robots ---

void CorvanMainWindow::setRobotId(int robotId)
{
  OvQEnv *env = OvQEnv::getIt();

  // Leave the old robot: its server messages wait from now on, and nothing
  // of it reaches the window any more.
  if (myRobotId != 0)
  {
    if (OvQRobotToolkit *oldToolkit = env->getToolkit(myRobotId))
    {
      if (OvQClientMessageMgr *messageMgr = oldToolkit->getMessageMgr())
        messageMgr->setShowMessages(false);
      if (OvQClientActionData *actionData = oldToolkit->getClientActionData())
        actionData->disconnect(this);
      oldToolkit->disconnect(this);
    }
  }

  OvQMapData *oldMapData = myMapData.data();
  // A map still loading for the robot left must not end the new robot's
  // loading message.
  if (oldMapData != nullptr)
    disconnect(oldMapData, SIGNAL(initialized()), this, SLOT(handleMapDataInit()));
  myRobotId = robotId;
  myMapData = nullptr;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  OvQRobotToolkit *toolkit = env->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
  {
    qDebug("CorvanMainWindow::setRobotId invalid (null) toolkit for robot %i", robotId);
    QApplication::restoreOverrideCursor();
    return;
  }

  // With every robot gone the null robot is current, which has no name.
  const QString robotName = toolkit->robotName();
  setWindowTitle(robotName.isEmpty() ? env->getAppName() : tr("%1 - %2").arg(env->getAppName(), robotName));

  // The camera pane is given the robot once its map is in.
  if (CorvanMainSplitterPane *audioVideoPane = myPanes[AUDIO_VIDEO_PANE])
    audioVideoPane->setRobotId(0);

  for (const QPointer<OvQRobotBox> &box : myRobotBoxes)
  {
    if (!OVQ_ASSERT(box != NULL))
      continue;
    box->setRobotData(toolkit->getRobotData());
  }

  OvQClientMessageMgr *messageMgr = toolkit->getMessageMgr();
  if (messageMgr != nullptr)
    messageMgr->setShowMessages(true);
  if (OvQClientActionData *actionData = toolkit->getClientActionData())
    connect(actionData, &OvQClientActionData::screenshotRequested, this, &CorvanMainWindow::handleScreenshotRequested,
            Qt::UniqueConnection);

  update();

  createMotorsStatusDialog();
  createRobotLostDialog();
  createDockingStatusDialog();

  auto *audioData = dynamic_cast<OvQClientAudioData *>(toolkit->getAudioData());
  if (audioData != nullptr && audioData->isServerAudioAvailable() && !audioData->isLocalAudioOpen())
    showAudioErrorMessage(robotId);

  // Robots on one map share its map data: nothing to wait for then.
  OvQMapData *mapData = nullptr;
  if (toolkit->dataExists(QStringLiteral("mapData")))
  {
    mapData = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
    myMapData = mapData;
  }
  if (mapData != nullptr && mapData != oldMapData)
    handleMapDataLoaded(mapData->mapId().toString(), false);
  else
    handleMapDataInit();

  if (isVisible())
  {
    showAllMessageBoxes(robotId);
    if (!env->isMultiRobot() && messageMgr != nullptr)
      messageMgr->showAllMessageBoxes();
  }

  if (CorvanMainWindowUserPrefs *prefs = userPrefs())
    prefs->setCurrentRobot(toolkit->robotName());

  QApplication::restoreOverrideCursor();
}

void CorvanMainWindow::handleMapDataLoaded(const QString &mapId, bool isReload)
{
  Q_UNUSED(mapId);
  if (isReload)
    return;
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId());
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQMapData *mapData = toolkit->getMapData();
  if (!OVQ_ASSERT(mapData != NULL))
    return;
  if (mapData->connectInitialized(this, SLOT(handleMapDataInit()), nullptr))
    handleMapDataInit();
  else
    statusBar()->showMessage(loadingMapText());
}

void CorvanMainWindow::handleMapDataInit()
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;

  if (CorvanMainSplitterPane *audioVideoPane = myPanes[AUDIO_VIDEO_PANE])
  {
    statusBar()->showMessage(tr("Starting camera..."), STARTING_CAMERA_MSECS);
    audioVideoPane->setRobotId(myRobotId);
  }

  if (myIsFirstMapInit)
  {
    // The first time, the message stays until the route list is in too.
    OvQRouteListData *routeList = toolkit->getRouteListData();
    if (routeList == nullptr || routeList->connectInitialized(this, SLOT(handleRouteListInitialized()), nullptr))
      handleRouteListInitialized();
    myIsFirstMapInit = false;
  }
  else if (statusBar()->currentMessage() == loadingMapText())
  {
    statusBar()->clearMessage();
  }

  OvQMapData *mapData = toolkit->getMapData();
  if (mapData != nullptr && mapData->pointCount(nullptr) < 1 && mapData->lineCount(nullptr) < 1)
  {
    showEmptyMapMessage(myRobotId);
    myIsEmptyMapShown = true;
  }

  if (CorvanMainSplitterPane *deliveryPane = myPanes[DELIVERY_PANE])
    deliveryPane->handleMainWindowPrefsChanged();
}

void CorvanMainWindow::handleRouteListInitialized()
{
  statusBar()->clearMessage();
}

// --- Robots that come and go ---

void CorvanMainWindow::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  OvQEnv *env = OvQEnv::getIt();
  if (env->isShuttingDown())
    return;
  if (!isConnected)
  {
    // Handled from the event loop, never inside the call that reported it.
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ROBOT_CONNECTION_LOST, new QVariant(robotId)));
    return;
  }
  OvQRobotToolkit *toolkit = env->getToolkit(robotId);
  if (toolkit == nullptr)
    return;
  connect(toolkit, &OvQRobotToolkit::initialized, this, &CorvanMainWindow::handleToolkitInitialized,
          Qt::UniqueConnection);
  if (toolkit->isInitialized())
    doToolkitInitialized(toolkit);
}

void CorvanMainWindow::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr || signalEvent->getSignalId() != EMIT_ROBOT_CONNECTION_LOST)
    return;
  const QVariant *param = signalEvent->getSignalParam();
  handleRobotConnectionLost(param != nullptr ? param->toInt() : 0);
}

void CorvanMainWindow::handleToolkitInitialized()
{
  auto *toolkit = qobject_cast<OvQRobotToolkit *>(sender());
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  doToolkitInitialized(toolkit);
}

void CorvanMainWindow::doToolkitInitialized(OvQRobotToolkit *toolkit)
{
  disconnect(toolkit, &OvQRobotToolkit::initialized, this, &CorvanMainWindow::handleToolkitInitialized);
  // The first robot to be ready becomes current when none was chosen.
  OvQEnv *env = OvQEnv::getIt();
  if (env->getCurrentRobotId() == 0)
    env->setCurrentRobotId(toolkit->robotId(), false);
}

void CorvanMainWindow::handleRobotToolkitShutdown(int robotId, const QString &robotName)
{
  Q_UNUSED(robotName);
  if (OvQEnv::getIt()->isShuttingDown())
    return;
  myMessages->removeRobotMessages(robotId);
}

int CorvanMainWindow::findDefaultRobotId()
{
  OvQEnv *env = OvQEnv::getIt();
  const QList<int> robotIds = env->getRobotIdList(true);
  for (bool isServerAllowed : {false, true})
  {
    for (int robotId : robotIds)
    {
      OvQRobotToolkit *toolkit = env->getToolkit(robotId);
      if (!OVQ_ASSERT(toolkit != NULL))
        continue;
      if (toolkit->isConnected() && (isServerAllowed || !toolkit->isCentralServer()))
        return robotId;
    }
  }
  return 0;
}

QString CorvanMainWindow::getRobotName(int robotId)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  return toolkit != nullptr ? toolkit->robotName() : QString();
}

QString CorvanMainWindow::getDisconnectedText(const QString &robotName, bool isServer)
{
  if (robotName.isEmpty())
    return isServer ? tr("The server has been disconnected.") : tr("The robot has been disconnected.");
  return isServer ? tr("Server %1 has been disconnected.").arg(robotName)
                  : tr("Robot %1 has been disconnected.").arg(robotName);
}

// --- Lost connections ---

void CorvanMainWindow::handleRobotConnectionLost(int robotId)
{
  OvQEnv *env = OvQEnv::getIt();
  if (env->isShuttingDown())
    return;
  OvQRobotToolkit *toolkit = env->getToolkit(robotId);
  if (toolkit == nullptr)
    return;

  QString text = toolkit->getErrorMessage();
  const QString robotName = toolkit->robotName();
  const bool hasPassword = toolkit->hasPassword();
  const bool isSubRobot = toolkit->isSubRobot();
  const bool isCentralServer = toolkit->isCentralServer();

  // A robot behind a central server is connected again only while the
  // server still lists it.
  bool isReconnect = false;
  OvQRobotServerInfo serverInfo;
  OvQRobotToolkit *parentToolkit = nullptr;
  if (toolkit->parentRobotId() != 0)
  {
    parentToolkit = env->getToolkit(toolkit->parentRobotId());
    if (OvQSubRobotListData *list = subRobotListOf(parentToolkit))
    {
      qDebug("%sCorvanMainWindow::handleRobotConnectionLost() checking whether subrobot still defined",
             OvQ::getRobotLogPrefix(robotId));
      isReconnect = findSubRobot(list, robotName, &serverInfo);
      qDebug("%sCorvanMainWindow::handleRobotConnectionLost() isReconnect = %i", OvQ::getRobotLogPrefix(robotId),
             isReconnect);
    }
  }

  if (text.isEmpty())
    text = getDisconnectedText(robotName, isCentralServer);

  if (isSubRobot)
  {
    if (robotId == env->getCurrentRobotId() || multiRobotPrefs()->isNotifyDisconnect())
    {
      showSubRobotShutdownMessage(robotId, text,
                                  isReconnect ? SLOT(handleSubRobotShutdownButtonClickedAndReconnect(int))
                                              : SLOT(handleSubRobotShutdownButtonClicked(int)));
      return;
    }
    // Nobody wants to be told: the robot goes, and comes back when its
    // server still lists it.
    toolkit->shutdown();
    auto *clientParent = dynamic_cast<OvQClientRobotToolkit *>(parentToolkit);
    if (isReconnect && clientParent != nullptr)
    {
      qDebug("%sCorvanToolkitInitializer::handleRobotConnectionChanged() after startup, attempting to connect to %s again",
             OvQ::getRobotLogPrefix(robotId), serverInfo.serverText());
      CorvanToolkitInitializer::getIt()->reconnectToRobot(clientParent->userInfo(), serverInfo, clientParent);
    }
    return;
  }

  qDebug("CorvanMainWindow::handleRobotConnectionLost(%i) robot %s msg: %s", robotId, qPrintable(robotName),
         qPrintable(text));
  // The box runs an event loop of its own, in which the toolkit may go.
  QPointer<OvQRobotToolkit> lostToolkit(toolkit);
  int answer = 0;
  const QString key = QString::fromLatin1(LOST_ROBOT_CONN_KEY);
  for (;;)
  {
    answer = 0;
    // The text names a robot and may carry the server's error text: plain
    // text, never markup.
    if (OvQOptionalMessageBox *box = OvQOptionalMessageBox::makeMessageBox(
            CorvanRobotMessages::ICON_CRITICAL, key, this, env->getAppName(), text, tr("Re-&Connect"), tr("&Quit"),
            tr("OK"), 0, 0, Qt::PlainText, true, tr("Always attempt to reconnect"), -1))
    {
      // Robots lost together each have a box, each opening inside the one
      // before: every box shows from under the next.
      // It opens while the operator may be typing: one letter must not quit
      // the program or connect again.
      box->setUnprompted(true);
      placeLostConnectionBox(box);
      myLostConnectionBoxes.append(box);
      answer = box->exec();
      myLostConnectionBoxes.removeAll(nullptr);
    }
    // The box's loop may have seen the program quit: another robot's box
    // answered Quit, and hiding the windows ended this box too. Everything
    // goes with the program then; no answer reconnects.
    if (env->isShuttingDown())
      return;
    if (answer != 1)
      break;
    // Quit is asked before the robot goes: a quit the operator cancels
    // (or one refused while another quit asks) leaves the robot as it was,
    // and its box is offered again.
    if (CorvanQuit::confirm())
    {
      if (!lostToolkit.isNull())
        lostToolkit->shutdown();
      // The palettes are among the windows hidden here: the bars are kept
      // as the operator left them first. The other boxes go too, each once.
      keepToolBarStates();
      CorvanQuit::hideOtherWindows(this);
      closeConfirmed();
      return;
    }
    qDebug("CorvanMainWindow::handleRobotConnectionLost() the quit was cancelled; robot %s is offered again",
           qPrintable(robotName));
    if (lostToolkit.isNull() || env->isShuttingDown())
      return;
  }
  if (!lostToolkit.isNull())
    lostToolkit->shutdown();
  if (answer == 0)
    reconnectRobot(robotName, hasPassword);
}

void CorvanMainWindow::placeLostConnectionBox(QWidget *box)
{
  QWidget *before = nullptr;
  for (const QPointer<QWidget> &open : std::as_const(myLostConnectionBoxes))
  {
    if (!open.isNull() && open->isVisible())
      before = open.data();
  }
  if (before == nullptr)
    return;
  // The frame the window system draws around a box (none offscreen) is that
  // of the box before; the step clears its title bar.
  const QRect beforeFrame = before->frameGeometry();
  const QSize frameExtra = beforeFrame.size() - before->size();
  const int titleHeight = before->geometry().top() - beforeFrame.top();
  const int step = qMax(LOST_BOX_MIN_STEP, titleHeight + LOST_BOX_MIN_STEP / 4);
  const QSize frameSize = box->size() + frameExtra;
  QPoint place = beforeFrame.topLeft() + QPoint(step, step);
  QScreen *screen = before->screen();
  if (screen != nullptr)
  {
    const QRect area = screen->availableGeometry();
    if (!area.contains(QRect(place, frameSize)))
      place = area.topLeft();
  }
  box->move(place);
}

void CorvanMainWindow::reconnectRobot(const QString &robotName, bool hasPassword)
{
  auto *serverActions = dynamic_cast<CorvanActionsRobotServer *>(myActionSets[ROBOT_SERVER_ACTIONS]);
  if (serverActions != nullptr)
    serverActions->handleReconnect(robotName, hasPassword);
  else
    showCannotReconnectMessage();
}

void CorvanMainWindow::reconnectLostAtStartup(const QString &robotName, bool hasPassword)
{
  if (OvQEnv::getIt()->isShuttingDown() || robotName.isEmpty())
    return;
  // The lost-connection box's "Always attempt to reconnect" stands for every
  // loss; without it the robot stays gone, as the operator was told.
  if (OvQOptionalMessageBox::isShowMessage(QString::fromLatin1(LOST_ROBOT_CONN_KEY)))
    return;
  qDebug("CorvanMainWindow::reconnectLostAtStartup() %s", qPrintable(robotName));
  reconnectRobot(robotName, hasPassword);
}

void CorvanMainWindow::showCannotReconnectMessage()
{
  OvQMessageBox box(this);
  box.setWindowTitle(OvQEnv::getIt()->getAppName());
  box.setIcon(3);
  box.setText(tr("Cannot re-connect to the robot."));
  box.setButtonText(0, tr("OK"));
  box.setDefaultButton(0);
  box.setEscapeButton(0);
  box.exec();
}

void CorvanMainWindow::showSubRobotShutdownMessage(int robotId, const QString &text, const char *slot)
{
  myMessages->showSubRobotShutdownMessage(robotId, text, this, slot);
}

void CorvanMainWindow::handleSubRobotShutdownButtonClicked(int button)
{
  doSubRobotShutdown(sender(), button, false);
}

void CorvanMainWindow::handleSubRobotShutdownButtonClickedAndReconnect(int button)
{
  doSubRobotShutdown(sender(), button, true);
}

void CorvanMainWindow::doSubRobotShutdown(QObject *senderObj, int button, bool isReconnect)
{
  Q_UNUSED(button);
  qDebug("CorvanMainWindow::doSubRobotShutdown()");
  if (!OVQ_ASSERT(senderObj != NULL))
    return;
  auto *msgBox = qobject_cast<OvQMessageBox *>(senderObj);
  if (!OVQ_ASSERT(msgBox != NULL))
    return;
  const int shutdownRobotId = myMessages->findMessageRobotId(CorvanRobotMessages::SUB_ROBOT_SHUTDOWN, msgBox);
  if (!OVQ_ASSERT(shutdownRobotId != OvQ::NULL_ROBOT_ID))
    return;

  OvQEnv *env = OvQEnv::getIt();
  OvQRobotToolkit *toolkit = env->getToolkit(shutdownRobotId);
  OvQRobotServerInfo serverInfo;
  OvQClientRobotToolkit *clientParent = nullptr;
  if (isReconnect && toolkit != nullptr)
  {
    clientParent = dynamic_cast<OvQClientRobotToolkit *>(env->getToolkit(toolkit->parentRobotId()));
    if (OvQSubRobotListData *list = subRobotListOf(clientParent))
    {
      qDebug("%sCorvanMainWindow::doSubRobotShutdown()() checking whether subrobot still defined",
             OvQ::getRobotLogPrefix(shutdownRobotId));
      isReconnect = findSubRobot(list, toolkit->robotName(), &serverInfo);
      qDebug("%sCorvanMainWindow::doSubRobotShutdown() isReconnect = %i", OvQ::getRobotLogPrefix(shutdownRobotId),
             isReconnect);
    }
  }

  if (toolkit != nullptr)
  {
    if (auto *robotsPane = qobject_cast<CorvanPaneRobots *>(myPanes[ROBOTS_PANE]))
    {
      qDebug("CorvanMainWindow::doSubRobotShutdown() calling doPreRobotShutdown");
      robotsPane->doPreRobotShutdown(shutdownRobotId);
    }
    toolkit->shutdown();
  }

  if (isReconnect && clientParent != nullptr)
    CorvanToolkitInitializer::getIt()->reconnectToRobot(clientParent->userInfo(), serverInfo, clientParent);
}

// --- Status dialogs ---

namespace {
/// The status data of the robot; null without a toolkit or status data.
OvQRobotStatusData *robotStatusData(int robotId)
{
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
  return toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
}
} // namespace

void CorvanMainWindow::createMotorsStatusDialog()
{
  if (myIsFirstShow || myMotorsDialog != nullptr)
    return;
  OvQRobotStatusData *statusData = robotStatusData(myRobotId);
  if (statusData == nullptr || !statusData->isStatusAvailable(OvQRobotStatusData::STATUS_MOTORS))
    return;
  // A title bar without a system menu: the dialog closes only through its
  // button or by itself.
  myMotorsDialog = new CorvanMotorsStatusDialog(OvQEnv::getIt()->getAppName(), myRobotId, this, nullptr, false,
                                                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CorvanMainWindow::createRobotLostDialog()
{
  if (myIsFirstShow || myRobotLostDialog != nullptr)
    return;
  OvQRobotStatusData *statusData = robotStatusData(myRobotId);
  if (statusData == nullptr || !statusData->isStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION))
    return;
  myRobotLostDialog = new CorvanRobotLostStatusDialog(OvQEnv::getIt()->getAppName(), myRobotId, this);
}

void CorvanMainWindow::createDockingStatusDialog()
{
  if (myIsFirstShow || myDockingDialog != nullptr)
    return;
  OvQRobotToolkit *toolkit = myRobotId != 0 ? OvQEnv::getIt()->getToolkit(myRobotId) : nullptr;
  if (toolkit == nullptr || toolkit->getDockingStatusData() == nullptr)
    return;
  myDockingDialog = new CorvanRobotDockingStatusDialog(OvQEnv::getIt()->getAppName(), myRobotId, this);
}
