#ifndef CORVANSPLASHDIALOG_H
#define CORVANSPLASHDIALOG_H

#include "CorvanHasStartupLogin.h"
#include "CorvanShowsToolkitInitStatus.h"
#include "OvQHasRobotServerInfo.h"
#include "OvQUserInfo.h"

#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

class OvQLabel;
class OvQLoginInfoBox;
class OvQPushButton;
class OvQRobotServerUserPrefs;
class OvQUserNameUserPrefs;
class QCloseEvent;
class QKeyEvent;
class QPaintEvent;
class QTimer;

/// The program's first window: a frameless box with the maker's mark, the
/// application logo, a robot picture and the version, which takes the user
/// name, password and robot servers and shows how the start-up goes.
///
/// The toolkit initializer does not follow its signals: it polls the three
/// flags (closed, connect clicked, cancel requested) between the events it
/// processes while it waits, reads the user and servers from it (the
/// CorvanHasStartupLogin and OvQHasRobotServerInfo sides), and sends it texts
/// and reset() as a status display.
///
///   idle --Connect--> connecting --Escape--> cancel requested
///     ^                   |                        |
///     +------ reset() ----+------------------------+
///   idle --Quit or Escape--> closed and hidden (the start-up then fails)
///     (not an Escape held or tapped again since connecting: see
///     keyPressEvent())
///   any --window closed--> closed, and the dialog deletes itself
///
/// Status and error texts, which may come from a robot server, are shown as
/// plain text. An error text (why a robot failed) stays readable: for
/// getErrorHoldMs() no status text replaces it; the last one held back is
/// shown when the hold ends. A later error replaces it at once and is held
/// in turn; Connect, clear() and the prompt after a cancel end the hold.
/// The password is only handed to the initializer: it is never logged,
/// shown or stored, and every reset() empties it.
///
/// The pictures come from the folder "splash/" of the environment's icon
/// folder; a missing one is left out. No parent, not modal; it deletes
/// itself once closed. GUI thread only.
class CorvanSplashDialog : public QDialog,
                           public OvQHasRobotServerInfo,
                           public CorvanShowsToolkitInitStatus,
                           public CorvanHasStartupLogin
{
  Q_OBJECT

public:
  /// Either preferences object may be null; neither is owned.
  CorvanSplashDialog(OvQUserNameUserPrefs *userNamePrefs, OvQRobotServerUserPrefs *serverPrefs);
  ~CorvanSplashDialog() override;

  /// True once closeSplashScreen() has run; never set back.
  bool isClosed() override;
  /// True from a Connect (or the automatic connect) until reset().
  bool isConnectClicked() override;
  /// True after Escape while connecting, until the next Connect or reset().
  bool isCancelRequested() override;

  /// The number of servers entered; 0 without a login box.
  virtual int getRobotServerCount();
  int getRobotServerInfoCount() override;
  /// The entered server of the index (empty host and port 7272 outside the
  /// list), without a display name.
  OvQRobotServerInfo getRobotServerInfo(int index) override;
  /// The entered user name and password; both empty without a login box.
  OvQUserInfo getUserInfo() override;

  /// Stores the entered server text and user name as the newest of their
  /// histories and saves both. Never the password.
  virtual void saveLoginPrefs();

  /// The login fields; null only if they could not be made.
  OvQLoginInfoBox *loginBox() const { return myLoginBox; }
  OvQLabel *statusLabel() const { return myStatusLabel; }
  OvQPushButton *quitButton() const { return myQuitButton; }
  /// The two-line version text; empty when the environment has no version.
  QString versionText() const { return myVersionText; }
  /// Where the robot picture is drawn.
  QRect robotRect() const { return myRobotRect; }

  /// Shows why a server whose port is refused (typed, or given on the
  /// command line) is not connected, naming its text, which the server
  /// field then holds for correcting. Called before the start-up connects,
  /// it also takes back a connect that the saved choice to connect by
  /// itself started at construction.
  virtual void refuseServer(const QString &serverText);

  /// The prompt reset() shows after a cancel.
  static QString promptText();

  /// An Escape that comes sooner than this after connecting ended was
  /// pressed while connecting (a double tap's second press, one that
  /// crossed a failure): it does not quit. The double-click interval of the
  /// usual desktop: a second press within it belongs to the first.
  static constexpr int ESCAPE_AFTER_CONNECT_MS = 400;
  /// How long an error text stays before a status text may replace it.
  static constexpr int ERROR_HOLD_MS = 2000;

  void setErrorHoldMs(int msecs) { myErrorHoldMs = msecs; }
  int getErrorHoldMs() const { return myErrorHoldMs; }
  /// Whether an error text is being held against status texts.
  bool isErrorHeld() const;

public slots:
  virtual void handleConnectButtonClicked();
  void clear() override;
  void handleStatusMessageChanged(const QString &text) override;
  void handleErrorMessageChanged(const QString &text) override;
  /// The one way out of the start-up, whichever the operator takes (Quit,
  /// Escape at the prompt, the window system's close): closed is set, the
  /// login entries are stored (once) and the splash hides at once. The
  /// initializer then lets every robot of the pass go without waiting for
  /// a connect under way, and the program ends.
  virtual void closeSplashScreen();
  void reset() override;
  void reject() override;

protected:
  /// A close from the window system (the title bar, the window manager's
  /// shortcut) is Quit, whatever the state: closeSplashScreen(); the
  /// dialog then deletes itself.
  void closeEvent(QCloseEvent *event) override;
  /// Escape while connecting requests the cancel; at the prompt it is Quit,
  /// unless it was pressed while connecting: a keyboard repeat (marked, or
  /// the second half of a repeat pair, OvQKeyRepeats), or a press within
  /// ESCAPE_AFTER_CONNECT_MS of the reset that ended connecting.
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  /// Texts that come sooner than this after the last one painted at once
  /// are painted with the next turn of the event loop.
  static constexpr int TEXT_REPAINT_MS = 20;

  /// Shows the text; painted at once unless a text was painted within
  /// TEXT_REPAINT_MS and isPaintedAtOnce is false.
  void showText(const QString &text, bool isPaintedAtOnce = false);
  /// Shows the text, or keeps it for the end of an error's hold.
  void showUnlessErrorHeld(const QString &text);
  /// Ends the hold of an error text; the status text held back is dropped.
  void endErrorHold();
  /// The hold ran out: the last status text held back is shown.
  void handleErrorHoldTimeout();

  QPointer<OvQUserNameUserPrefs> myUserNamePrefs;
  QPointer<OvQRobotServerUserPrefs> myServerPrefs;
  OvQLoginInfoBox *myLoginBox;   // child of the dialog
  OvQPushButton *myQuitButton;   // child of the dialog
  OvQLabel *myStatusLabel;       // child of the dialog
  QElapsedTimer myTextPaintClock; // since the last text painted at once
  QElapsedTimer myConnectEndClock; // since the last reset() that ended connecting
  QTimer *myErrorHoldTimer;       // child of the dialog; runs while an error is held
  int myErrorHoldMs = ERROR_HOLD_MS;
  QString myHeldBackText;         // the last status text that came during the hold
  bool myHasHeldBackText = false;

  int myWidth;
  int myHeight;
  const int mySpacing;
  const int myBottomMargin;
  const int myLeftMargin;
  const int myRightMargin;

  const QColor myBackgroundColor;
  const QColor myLineColor;
  const QColor myVersionColor;

  QString myVersionText;
  QImage myMakerLogo;
  QImage myAppLogo;
  QImage myRobotImage;
  QRect myMakerLogoRect;
  QRect myHeaderRect;
  QRect myAppLogoRect;
  QRect myRobotRect;
  QRect myVersionRect;
  QFont myVersionFont;
  bool myIsVersionRectSet;

  bool myIsClosed;
  bool myIsConnectClicked;
  bool myIsCancelRequested;
};

#endif // CORVANSPLASHDIALOG_H
