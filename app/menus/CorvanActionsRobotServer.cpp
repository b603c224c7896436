/*
 * Brings requests to connect a robot to one reusable login dialog, and cleans up after watched
 * robots whose connection ends. A request first passes isServerConnected(), which also notes the
 * server in myPendingServer; showLoginDialog() then takes it from there, so the two calls belong
 * together. Reconnections that find the dialog up, or others still waiting, go into
 * myReconnectQueue, and the dialog's finished signal brings out the next one. Separately,
 * watchServerToolkit() ties a toolkit's signals to the error box and to the removal of that
 * server's windows.
 */
#include "CorvanActionsRobotServer.h"

#include "CorvanRobotLoginDialog.h"
#include "OvQAction.h"
#include "OvQActionPlusString.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotToolkit.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

#include <algorithm>

namespace
{
/// How long a closing server window may take over the event loop.
const int CLOSE_EVENTS_MS = 3000;
} // namespace

CorvanActionsRobotServer::CorvanActionsRobotServer(QWidget *mainWindow)
  : OvQActionSet(mainWindow), myMainWindow(mainWindow)
{
}

CorvanActionsRobotServer::~CorvanActionsRobotServer() = default;

CorvanRobotLoginDialog *CorvanActionsRobotServer::loginDialog() const
{
  return myLoginDialog.data();
}

// --- The login dialog ---

void CorvanActionsRobotServer::handleConnectAddRobot()
{
  handleAddRobot(QString());
}

void CorvanActionsRobotServer::handleAddRobot(const QString &server)
{
  if (isServerConnected(server))
    return;
  showLoginDialog(&myLoginDialog, getAction(QString()), false);
}

void CorvanActionsRobotServer::handleReconnect(const QString &server, bool hadPassword)
{
  if (isServerConnected(server))
    return;
  // The one dialog serves one server at a time. While it is up, whatever it
  // is doing (waiting for the operator's password, connecting, or about to
  // connect by itself), a second server chosen in it would take the first
  // one's place, and nothing else offers that robot again. The request waits
  // until the dialog closes; requests are served in the order the robots
  // were lost, also one that comes before the next waiting one is shown.
  CorvanRobotLoginDialog *dialog = myLoginDialog.data();
  const bool isOpen = dialog != nullptr && dialog->isVisible();
  if (isOpen || !myReconnectQueue.isEmpty())
  {
    // isServerConnected() has just noted this server as pending. The queue entry carries it from
    // here on; left in place, it would be chosen by the next showing of the dialog, whatever that
    // was asked for.
    myPendingServer.clear();
    const bool isQueued = std::any_of(myReconnectQueue.cbegin(), myReconnectQueue.cend(),
                                      [&server](const QueuedReconnect &queued) { return queued.server == server; });
    // One entry per server: a repeated request keeps its first place in the queue and the
    // isAutoConnect of the first request.
    if (!isQueued)
    {
      qDebug("CorvanActionsRobotServer::handleReconnect() %s waits for the login dialog", qPrintable(server));
      myReconnectQueue.append(QueuedReconnect{server, !hadPassword});
    }
    // The dialog is down but others wait: it has closed and the zero timer has not fired yet. With
    // B waiting and C arriving now, the queue is B, C and B is shown at once; the timer then finds
    // the dialog visible and leaves C for the next close.
    if (!isOpen)
      showNextReconnect();
    return;
  }
  showLoginDialog(&myLoginDialog, getAction(QString()), !hadPassword);
}

void CorvanActionsRobotServer::showNextReconnect()
{
  while (!myReconnectQueue.isEmpty())
  {
    if (!myLoginDialog.isNull() && myLoginDialog->isVisible())
      return;
    const QueuedReconnect next = myReconnectQueue.takeFirst();
    // A waiting server may have been connected in the meantime and is then skipped: with A, B
    // waiting and A back, B is shown. For a server still missing, this call also sets
    // myPendingServer again, which showLoginDialog() needs to choose it.
    if (isServerConnected(next.server))
      continue;
    showLoginDialog(&myLoginDialog, getAction(QString()), next.isAutoConnect);
    return;
  }
}

bool CorvanActionsRobotServer::isServerConnected(const QString &server)
{
  // An empty text returns before myPendingServer is touched, so the dialog opens without a new
  // choice. For any other unconnected server the call is more than a question: it replaces the
  // pending server.
  if (server.isEmpty())
    return false;
  if (OvQEnv::getIt()->getRobotIdByName(server) != 0)
    return true;
  myPendingServer = server;
  return false;
}

void CorvanActionsRobotServer::showLoginDialog(QPointer<CorvanRobotLoginDialog> *loginDialog, QObject *action,
                                               bool isAutoConnect)
{
  if (!OVQ_ASSERT(loginDialog != NULL))
    return;
  // The finished signal is connected only where the dialog is made, so showing it again does not
  // add a second connection and one close starts one look at the queue.
  if (loginDialog->isNull())
  {
    OvQEnv *env = OvQEnv::getIt();
    *loginDialog = new CorvanRobotLoginDialog(tr("%1 - Robot Login").arg(env->getAppName()),
                                              qobject_cast<OvQActionPlusString *>(action),
                                              env->getUserNameUserPrefs(), env->getRobotServerUserPrefs(),
                                              myMainWindow, "loginDlg", true, Qt::WindowFlags());
    // Once the dialog is done with a server, the next waiting one is shown;
    // after the dialog's own closing has run.
    connect(loginDialog->data(), &QDialog::finished, this,
            [this] { QTimer::singleShot(0, this, [this] { showNextReconnect(); }); });
  }
  CorvanRobotLoginDialog *dialog = loginDialog->data();
  if (!myPendingServer.isEmpty())
  {
    dialog->setSelectedRobotServer(myPendingServer);
    dialog->setAutoConnect(isAutoConnect);
    myPendingServer.clear();
  }
  else
  {
    // The dialog is reused, so the setting of an earlier automatic reconnection has to be taken
    // back here.
    dialog->setAutoConnect(false);
  }
  dialog->show();
}

// --- Actions ---

OvQActionPlusString *CorvanActionsRobotServer::getAction(const QString &server)
{
  if (!server.isEmpty())
    return getServerAction(server, &myServerActions, SLOT(handleAddRobot(const QString &)));
  return getSelectRobotAction(&mySelectRobotAction, SLOT(handleAddRobot(const QString &)));
}

OvQActionPlusString *CorvanActionsRobotServer::getSelectRobotAction()
{
  return getSelectRobotAction(&mySelectRobotAction, SLOT(handleAddRobot(const QString &)));
}

OvQActionPlusString *CorvanActionsRobotServer::getSelectRobotAction(OvQActionPlusString **action,
                                                                    const char *member)
{
  if (!OVQ_ASSERT(action != NULL))
    return nullptr;
  if (*action == nullptr)
    *action = createActionPlusString(QString(), QString(), QString(), tr("&Select Robot..."), QString(), member,
                                     QStringLiteral("/connect"));
  return *action;
}

OvQActionPlusString *CorvanActionsRobotServer::getServerAction(const QString &server, ServerActionMap *actions,
                                                               const char *member)
{
  if (!OVQ_ASSERT(actions != NULL))
    return nullptr;
  // A reference to the map's own slot: operator[] inserts a null entry for a new server, and the
  // assignment below fills it in place, so the next call returns the same action.
  OvQActionPlusString *&action = (*actions)[server];
  if (action == nullptr)
    action = createActionPlusString(server, QString(), QString(), tr("%1").arg(server), QString(), member,
                                    QString());
  return action;
}

OvQAction *CorvanActionsRobotServer::getConnectAction()
{
  if (myConnectAction == nullptr)
    myConnectAction = createAction(QStringLiteral("connect.png"), QStringLiteral("robot/"), tr("&Select Robot..."),
                                   tr("Select Robot"), SLOT(handleConnectAddRobot()), QStringLiteral("/connect"));
  return myConnectAction;
}

// --- Watched toolkits ---

int CorvanActionsRobotServer::watchServerToolkit(const QString &server)
{
  OvQEnv *env = OvQEnv::getIt();
  const int robotId = env->getRobotIdByName(server);
  if (robotId == 0)
    return 0;
  OvQRobotToolkit *toolkit = env->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return 0;
  // Drops whatever this set had connected to the toolkit before connecting again. Without it, a
  // server watched twice would get two error boxes for one lost connection.
  disconnect(toolkit, nullptr, this, nullptr);
  connect(toolkit, SIGNAL(connectionChanged(int,bool)), this, SLOT(handleConnectionChanged(int,bool)));
  connect(toolkit, SIGNAL(aboutToShutdown(int)), this, SLOT(handleAboutToShutdown(int)));
  return robotId;
}

void CorvanActionsRobotServer::handleConnectionChanged(int robotId, bool isConnected)
{
  if (isConnected)
    return;
  OvQEnv *env = OvQEnv::getIt();
  // The box below runs an event loop, in which the toolkit may go.
  QPointer<OvQRobotToolkit> toolkit = env->getToolkit(robotId);
  QString errorMessage;
  // While the program shuts down the toolkit is not even asked: the message stays empty and the
  // method returns without a box.
  if (!env->isShuttingDown() && OVQ_ASSERT(toolkit != NULL))
    errorMessage = toolkit->getErrorMessage();
  if (errorMessage.isEmpty())
    return;

  // The server's text is shown as it stands, never read as markup.
  QPointer<OvQMessageBox> box = new OvQMessageBox(myMainWindow, "CorvanRobotDisconnected");
  box->setWindowTitle(tr("%1 - Robot Disconnected").arg(env->getAppName()));
  box->setTextFormat(Qt::PlainText);
  // Both arguments are filled in by one arg() call, so a "%1" or "%2" inside the robot's message
  // is not replaced in its turn. "Lost" becomes "Lost" and a line break.
  box->setText(tr("%1%2\n").arg(errorMessage, QString()));
  box->setIcon(2);
  box->setButtonText(0, tr("OK"));
  box->setDefaultButton(0);
  // Escape counts as button 0 too, so dismissing the box that way also shuts the toolkit down
  // below.
  box->setEscapeButton(0);
  box->adjustSize();
  const int answer = box->exec();
  delete box.data();

  if (answer == 0 && !toolkit.isNull())
  {
    qDebug("CorvanActionsRobotServer::handleConnectionChanged() about to shutdown toolkit %i", robotId);
    toolkit->shutdown();
  }
}

void CorvanActionsRobotServer::handleAboutToShutdown(int robotId)
{
  qDebug("CorvanActionsRobotServer::handleAboutToShutdown(%i)", robotId);
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // The robot's name is the key here, so a window is found only if it was entered in
  // serverWindows() under that same text.
  removeServerWindow(toolkit->robotName(), &myServerWindows);
}

void CorvanActionsRobotServer::removeServerWindow(const QString &server, ServerWindowMap *windows)
{
  if (!OVQ_ASSERT(windows != NULL))
    return;
  auto entry = windows->find(server);
  if (entry == windows->end())
    return;
  QPointer<QWidget> window = entry.value();
  // The entry goes before the window is closed, because the events processed below may run code
  // that reaches this map again. The window was copied out first, as erasing invalidates the
  // iterator.
  windows->erase(entry);
  if (window.isNull())
    return;
  window->hide();
  window->close();
  QApplication::processEvents(QEventLoop::AllEvents, CLOSE_EVENTS_MS);
  // Closing may have deleted it already.
  if (!window.isNull())
    window->deleteLater();
}
