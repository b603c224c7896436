#ifndef CORVANROBOTLOGINDIALOG_H
#define CORVANROBOTLOGINDIALOG_H

#include "CorvanShowsToolkitInitStatus.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class CorvanToolkitInitializer;
class OvQActionPlusString;
class OvQClientRobotToolkit;
class OvQLabel;
class OvQLoginInfoBox;
class OvQPushButton;
class OvQRobotServerInfo;
class OvQRobotServerUserPrefs;
class OvQUserNameUserPrefs;
class QCloseEvent;
class QHideEvent;
class QEvent;
class QShowEvent;

/// The dialog that connects one more robot after start-up: user name,
/// password and one robot server, Connect and Cancel, and a message line.
///
/// Connect (accept()) asks the toolkit initializer for the connection and
/// makes this dialog the initializer's status display, so the new robot's
/// progress and error texts appear in the message line (as plain text).
/// When the robot reports itself initialized and connected, the server and
/// user become the newest history entries (a server of the saved list keeps
/// that list as the next start's servers), the add-robot action is
/// activated with the server's host text and the dialog closes accepted.
/// Shown for a server of the saved list (setSelectedRobotServer(), a lost
/// robot's), another server connected in its place takes that entry's place
/// in the list, the others staying; a line under the fields says which
/// entry that is while the field holds such a server. A port that is no TCP
/// port is refused with a message, and nothing connects. A
/// refused login, or Cancel while connecting, shuts the attempt down and
/// leaves the dialog for another try.
///
///   idle --Connect--> connecting --initialized, connected--> accepted
///     ^                   |
///     +-- refused, Cancel, connect failed (attempt shut down)
///
/// A server that already has a connected robot ends the dialog at once as a
/// success. The password is cleared on every reset; it is never logged,
/// shown or stored.
///
/// Made once by the robot-server actions and shown again for every robot
/// to add; every show starts idle. GUI thread only.
class CorvanRobotLoginDialog : public QDialog, public CorvanShowsToolkitInitStatus
{
  Q_OBJECT

public:
  /// The action and the preferences may be null; none of them is owned.
  CorvanRobotLoginDialog(const QString &caption, OvQActionPlusString *addRobotAction,
                         OvQUserNameUserPrefs *userNamePrefs, OvQRobotServerUserPrefs *serverPrefs,
                         QWidget *parent = nullptr, const char *name = nullptr, bool modal = true,
                         Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanRobotLoginDialog() override;

  /// Returns to idle; with shutdownRobot the robot this dialog started is
  /// shut down, else the prompt is shown.
  virtual void reset(bool shutdownRobot);

  /// The robot of the connection this dialog started; 0 when none.
  int robotId() const { return myRobotId; }
  bool isAutoConnect() const { return myIsAutoConnect; }
  OvQLoginInfoBox *loginBox() const { return myLoginBox; }
  OvQLabel *messageLabel() const { return myMessageLabel; }
  /// The line that names the saved entry the server in the field replaces;
  /// empty when it replaces none.
  OvQLabel *replacesLabel() const { return myReplacesLabel; }
  OvQPushButton *connectButton() const { return myConnectButton; }
  OvQPushButton *cancelButton() const { return myCancelButton; }

  /// The text idle shows.
  static QString promptText();
  /// The entry of the saved list that the server in the field would
  /// replace once connected: the entry of the server this showing was
  /// chosen for, when the field holds another server that the list lacks.
  /// Null when none.
  QString replacedEntry() const;

public slots:
  virtual void polish();
  virtual void setSelectedRobotServer(const QString &serverText);
  virtual void setAutoConnect(bool isAutoConnect);
  void handleStatusMessageChanged(const QString &text) override;
  void handleErrorMessageChanged(const QString &text) override;
  void reset() override;
  void clear() override;
  /// Starts a connection; the dialog stays open.
  void accept() override;
  /// Gives up the attempt and closes the dialog.
  void reject() override;
  /// The robot this dialog started reported itself initialized.
  virtual void handleInitialized();

protected:
  /// The dialog is done with the server it was shown for.
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  /// The registered networked toolkit of the robot when it is connected.
  static OvQClientRobotToolkit *connectedClientToolkit(int robotId);
  /// Whether the server (host and port) is one of those the text names.
  static bool isServerOf(const QString &serverList, const OvQRobotServerInfo &server);
  /// The entry of the list that the server would replace; null when none.
  QString replacedEntryOf(const QString &serverList, const OvQRobotServerInfo &server) const;
  /// The list with the entry's text replaced by another, blanks and the
  /// other entries as they were.
  static QString replaceEntry(const QString &serverList, const QString &entry, const QString &replacement);
  /// The replaces line follows the field and the saved list.
  void updateReplacesLabel();
  void showMessage(const QString &text);
  void followConnectable();

  QPointer<OvQActionPlusString> myAddRobotActionPtr;
  QPointer<OvQUserNameUserPrefs> myUserNamePrefsPtr;
  QPointer<OvQRobotServerUserPrefs> myServerPrefsPtr;
  OvQLoginInfoBox *myLoginBox;         // child of the dialog
  OvQLabel *myMessageLabel;            // child of the dialog
  OvQLabel *myReplacesLabel;           // child of the dialog
  OvQPushButton *myConnectButton;      // child of the dialog
  OvQPushButton *myCancelButton;       // child of the dialog
  /// Receives the started robot's initialized(); child of the dialog.
  QObject *myToolkitWatch;
  int myRobotId;
  /// The server this showing was chosen for (a lost robot's); null when
  /// none, and again once the dialog is done.
  QString myChosenServer;
  bool myIsAutoConnect;
  /// The initializer's singleton; not owned.
  CorvanToolkitInitializer *myToolkitInitializer;
};

#endif // CORVANROBOTLOGINDIALOG_H
