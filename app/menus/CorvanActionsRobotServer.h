#ifndef CORVANACTIONSROBOTSERVER_H
#define CORVANACTIONSROBOTSERVER_H

#include "OvQActionSet.h"

#include <QPointer>
#include <QString>

class CorvanRobotLoginDialog;
class OvQActionPlusString;

/// The main window's way to a robot server that is not connected (any more):
/// the login dialog that connects one more robot through the toolkit
/// initializer, and the "&Select Robot..." action the dialog activates with
/// the server's text once its robot is in.
///
/// After a lost connection the window calls handleReconnect() with the lost
/// server's text: the dialog comes up with that server chosen and, when the
/// connection needed no password, connects by itself.
///
///   auto *serverActions = new CorvanActionsRobotServer(mainWindow);
///   serverActions->handleReconnect(lostServerText, hadPassword);
///
/// The dialog is made on first use (parent the main window, modal) and
/// shown again for every later request. GUI thread only.
class CorvanActionsRobotServer : public OvQActionSet
{
  Q_OBJECT

public:
  /// The main window is the parent of the set, its actions and the dialog.
  explicit CorvanActionsRobotServer(QWidget *mainWindow);
  ~CorvanActionsRobotServer() override;

  /// The login dialog; null until first shown.
  CorvanRobotLoginDialog *loginDialog() const;
  /// The server the next showing of the dialog chooses; empty when none.
  QString pendingServer() const { return myPendingServer; }

public slots:
  /// The dialog without a server chosen, unless the server is connected.
  virtual void handleAddRobot(const QString &server);
  /// The dialog with the server chosen, unless it is connected already;
  /// without a password (hadPassword false) it connects at once.
  virtual void handleReconnect(const QString &server, bool hadPassword);

public:
  /// Whether a robot of the server's text is registered; a server that is
  /// not becomes the pending server. False for an empty text.
  virtual bool isServerConnected(const QString &server);
  /// "&Select Robot...", made on first use; its activated(const QString &)
  /// reaches handleAddRobot().
  virtual OvQActionPlusString *getSelectRobotAction();

protected:
  /// Makes the dialog once, chooses the pending server (consuming it) and
  /// shows the dialog; auto-connect only with a pending server.
  virtual void showLoginDialog(bool isAutoConnect);

private:
  QWidget *myMainWindow; // not owned; the parent
  QPointer<CorvanRobotLoginDialog> myLoginDialog;
  OvQActionPlusString *mySelectRobotAction = nullptr; // a child of the main window
  QString myPendingServer;
};

#endif // CORVANACTIONSROBOTSERVER_H
