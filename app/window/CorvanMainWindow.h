#ifndef CORVANMAINWINDOW_H
#define CORVANMAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <map>

class CorvanMainWindowUserPrefs;
class CorvanMultiRobotUserPrefs;
class OvQMessageBox;

/// The program's main window, one per process.
///
/// The first getIt() makes it for the robot id the program entry chose (the
/// start-up robot id). It announces aboutToShow() before it is first shown,
/// and when it has been shown it tells the toolkit initializer that start-up
/// is complete, so that status texts from then on reach its status bar.
///
/// The messages it shows about one robot (a central server only, new
/// features) are non-modal boxes kept per robot id: messagePending(int)
/// announces one, isMessagePending() asks, hideAllMessageBoxes() puts a
/// robot's boxes away. GUI thread only.
class CorvanMainWindow : public QMainWindow
{
  Q_OBJECT

public:
  /// The window; made for the robot id by the first call. A call made while
  /// the window is being built answers null with a warning.
  static CorvanMainWindow *getIt(int robotId);
  /// The window when it exists and is built; null otherwise. Never makes
  /// one and never warns.
  static CorvanMainWindow *findIt();

  explicit CorvanMainWindow(int robotId, QWidget *parent = nullptr);
  ~CorvanMainWindow() override;

  /// The robot id the window was made for.
  int robotId() const { return myRobotId; }
  /// The robot the window shows now: the current robot once it was told.
  int currentRobotId() const { return myCurrentRobotId; }

  /// The main-window preferences registered with the environment; when there
  /// are none, new ones (read at once) that are registered.
  CorvanMainWindowUserPrefs *getPrefs();
  /// The pane of the index, or null.
  QWidget *getPane(int index) const;
  /// The multi-robot preferences: made on first use (read at once, saved
  /// when the application quits), owned by the window.
  CorvanMultiRobotUserPrefs *getMultiRobotUserPrefs();

  /// Whether a message box about the robot is shown.
  bool isMessagePending(int robotId) const;
  /// Hides and drops every message box about the robot.
  void hideAllMessageBoxes(int robotId);

  void setVisible(bool visible) override;

public slots:
  /// Follows the current robot: the caption names it.
  void setRobotId(int robotId);
  /// Tells the operator that the robot is a central server only.
  void showServerOnlyMessage(int robotId);
  /// Tells the operator that the robot offers features the windows do not
  /// show, and that a restart shows them.
  void showNewFeaturesMessage(int robotId);

signals:
  /// Emitted before the window is first shown.
  void aboutToShow();
  /// A message box about the robot was shown.
  void messagePending(int robotId);

protected:
  void showEvent(QShowEvent *event) override;
  /// Shuts every robot and the runtime down before the window goes.
  void closeEvent(QCloseEvent *event) override;

private:
  /// Shows a non-modal box about the robot and announces it.
  void showRobotMessage(int robotId, const QString &title, const QString &text);

  const int myRobotId;
  int myCurrentRobotId;
  QList<QWidget *> myPanes;
  CorvanMultiRobotUserPrefs *myMultiRobotPrefs = nullptr; // owned, a child
  bool myIsShownOnce = false;
  bool myIsAboutToShowSent = false;
  std::map<int, QList<QPointer<OvQMessageBox>>> myMessageBoxes;

  static CorvanMainWindow *ourInstance;
  static bool ourIsConstructing;
};

#endif // CORVANMAINWINDOW_H
