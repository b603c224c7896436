#include "CorvanActionsRobotServer.h"

#include "CorvanRobotLoginDialog.h"
#include "OvQActionPlusString.h"
#include "OvQEnv.h"

#include <QKeySequence>
#include <QWidget>

CorvanActionsRobotServer::CorvanActionsRobotServer(QWidget *mainWindow)
  : OvQActionSet(mainWindow), myMainWindow(mainWindow)
{
}

CorvanActionsRobotServer::~CorvanActionsRobotServer() = default;

CorvanRobotLoginDialog *CorvanActionsRobotServer::loginDialog() const
{
  return myLoginDialog.data();
}

void CorvanActionsRobotServer::handleAddRobot(const QString &server)
{
  if (isServerConnected(server))
    return;
  showLoginDialog(false);
}

void CorvanActionsRobotServer::handleReconnect(const QString &server, bool hadPassword)
{
  if (isServerConnected(server))
    return;
  showLoginDialog(!hadPassword);
}

bool CorvanActionsRobotServer::isServerConnected(const QString &server)
{
  if (server.isEmpty())
    return false;
  if (OvQEnv::getIt()->getRobotIdByName(server) != 0)
    return true;
  myPendingServer = server;
  return false;
}

OvQActionPlusString *CorvanActionsRobotServer::getSelectRobotAction()
{
  if (mySelectRobotAction == nullptr)
  {
    QObject *owner = myMainWindow != nullptr ? static_cast<QObject *>(myMainWindow) : this;
    mySelectRobotAction = new OvQActionPlusString(QString(), tr("&Select Robot..."), QKeySequence(), owner, "/connect");
    connect(mySelectRobotAction, &OvQActionPlusString::activated, this, &CorvanActionsRobotServer::handleAddRobot);
  }
  return mySelectRobotAction;
}

void CorvanActionsRobotServer::showLoginDialog(bool isAutoConnect)
{
  OvQEnv *env = OvQEnv::getIt();
  if (myLoginDialog.isNull())
    myLoginDialog = new CorvanRobotLoginDialog(tr("%1 - Robot Login").arg(env->getAppName()), getSelectRobotAction(),
                                               env->getUserNameUserPrefs(), env->getRobotServerUserPrefs(),
                                               myMainWindow, "loginDlg", true);
  if (!myPendingServer.isEmpty())
  {
    myLoginDialog->setSelectedRobotServer(myPendingServer);
    myLoginDialog->setAutoConnect(isAutoConnect);
    myPendingServer.clear();
  }
  else
  {
    myLoginDialog->setAutoConnect(false);
  }
  myLoginDialog->show();
}
