#ifndef CORVANACTIONSROBOTSERVER_H
#define CORVANACTIONSROBOTSERVER_H

#include "OvQActionSet.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class CorvanRobotLoginDialog;
class OvQAction;
class OvQActionPlusString;
class QWidget;

/// The main window's way to a robot server that is not connected (any more):
/// the login dialog that connects one more robot through the toolkit
/// initializer, the "&Select Robot..." action the dialog activates with the
/// server's text once its robot is in, and the "%1 - Robot Disconnected"
/// notice of a watched server whose connection ended with an error.
///
/// After a lost connection the window calls handleReconnect() with the lost
/// server's text: the dialog comes up with that server chosen and, when the
/// connection needed no password, connects by itself. The dialog serves one
/// server at a time: a reconnection asked for while it is up, whatever it
/// is doing, waits, in order, until it closes (connected or cancelled), so
/// that every robot lost at once is offered in its turn.
///
///   auto *serverActions = new CorvanActionsRobotServer(mainWindow);
///   serverActions->handleReconnect(lostServerText, hadPassword);
///
/// The dialog is made on first use (parent the main window, modal) and
/// shown again for every later request. Per-server actions and watched
/// toolkits (watchServerToolkit()) are there for callers that want them;
/// a watched server's windows (serverWindows()) are closed when its toolkit
/// shuts down. GUI thread only.
class CorvanActionsRobotServer : public OvQActionSet
{
  Q_OBJECT

public:
  /// Windows that belong to a server, by the server's text; a window that
  /// went by itself reads null.
  typedef QMap<QString, QPointer<QWidget>> ServerWindowMap;
  /// The per-server actions, by the server's text; children of the main
  /// window.
  typedef QMap<QString, OvQActionPlusString *> ServerActionMap;

  /// The main window is the parent of the set, its actions and the dialog.
  explicit CorvanActionsRobotServer(QWidget *mainWindow);
  ~CorvanActionsRobotServer() override;

  /// The login dialog; null until first shown.
  CorvanRobotLoginDialog *loginDialog() const;
  /// The server the next showing of the dialog chooses; empty when none.
  QString pendingServer() const { return myPendingServer; }
  /// The windows closed when their server's watched toolkit shuts down;
  /// callers add their own.
  ServerWindowMap &serverWindows() { return myServerWindows; }

public slots:
  /// handleAddRobot() without a server: "&Select Robot..." of the menus.
  virtual void handleConnectAddRobot();
  /// The dialog without connecting by itself, unless the server is
  /// connected; a server not connected is chosen in it.
  virtual void handleAddRobot(const QString &server);
  /// The dialog with the server chosen, unless it is connected already;
  /// without a password (hadPassword false) it connects at once. While the
  /// dialog is up, the request waits for it to close.
  virtual void handleReconnect(const QString &server, bool hadPassword);
  /// A watched toolkit lost its connection: a non-empty error text of the
  /// robot is shown in a warning box, and its OK shuts the toolkit down.
  virtual void handleConnectionChanged(int robotId, bool isConnected);
  /// A watched toolkit shuts down: the windows of its server go.
  virtual void handleAboutToShutdown(int robotId);

public:
  /// Makes the dialog in the holder once, chooses the pending server
  /// (consuming it) and shows the dialog, which returns at once; it
  /// connects by itself (isAutoConnect) only with a pending server. The
  /// action is handed to a new dialog, which activates it with the server
  /// text once connected. A null holder is reported and does nothing.
  virtual void showLoginDialog(QPointer<CorvanRobotLoginDialog> *loginDialog, QObject *action,
                               bool isAutoConnect);
  /// The action in the holder, made on first use: "&Select Robot...", key
  /// "/connect", its activated(const QString &) (a null text) to the member
  /// (a SLOT() of this set).
  virtual OvQActionPlusString *getSelectRobotAction(OvQActionPlusString **action, const char *member);
  /// The server's entry of the map, made on first use: the server's text,
  /// carrying it, its activated(const QString &) to the member.
  virtual OvQActionPlusString *getServerAction(const QString &server, ServerActionMap *actions,
                                               const char *member);
  /// Takes the server's entry out of the map, and hides, closes and deletes
  /// (later) its window.
  virtual void removeServerWindow(const QString &server, ServerWindowMap *windows);
  /// Whether a robot of the server's text is registered; a server that is
  /// not becomes the pending server. False for an empty text.
  virtual bool isServerConnected(const QString &server);
  /// Follows the connection and shutdown of the server's toolkit (once,
  /// however often asked); the robot's id, 0 when it has none.
  virtual int watchServerToolkit(const QString &server);

  /// The server's action for a server text, else "&Select Robot...";
  /// either reaches handleAddRobot().
  OvQActionPlusString *getAction(const QString &server);
  /// "&Select Robot..." of menus and tool bars, with the icon
  /// "robot/connect.png"; triggers handleConnectAddRobot().
  OvQAction *getConnectAction();
  /// "&Select Robot...", which reaches handleAddRobot().
  OvQActionPlusString *getSelectRobotAction();

private:
  QWidget *myMainWindow; // not owned; the parent
  QPointer<CorvanRobotLoginDialog> myLoginDialog;
  OvQAction *myConnectAction = nullptr;                // a child of the main window
  OvQActionPlusString *mySelectRobotAction = nullptr; // a child of the main window
  ServerWindowMap myServerWindows;
  ServerActionMap myServerActions;
  QString myPendingServer;

  /// A reconnection waiting for the dialog: the server and whether the
  /// dialog connects it by itself.
  struct QueuedReconnect
  {
    QString server;
    bool isAutoConnect;
  };
  /// Shows the dialog for the next waiting reconnection whose server is not
  /// connected meanwhile, once the dialog is down.
  void showNextReconnect();

  QList<QueuedReconnect> myReconnectQueue;
};

#endif // CORVANACTIONSROBOTSERVER_H
