#ifndef CORVANPANEROBOTS_H
#define CORVANPANEROBOTS_H

#include "CorvanMainSplitterPane.h"

#include <QPointer>
#include <QString>

class CorvanRobotList;
class CorvanRobotSummary;
class OvQActionsRobot;
class OvQHBox;
class OvQPushButton;

/// The main window's robots pane (pane id 0): every connected robot in the
/// robot list, the robot count summary under it, and a row with a "Stop All"
/// button that stops every robot.
///
/// The list's columns come from the main-window preferences and go back to
/// them on saveState(). Choosing a robot in the list makes it current (the
/// list does that); the pane follows the current robot only to mark it in
/// the list and to enable Stop All, and keeps the robot id it was made for.
///
/// Stop All exists only when the commander of the pane's robot offered a
/// stop-all or a stop command at construction; otherwise the row stays
/// empty. It is disabled for the null robot, for a robot without a toolkit
/// and for a central server. Clicking it hands the stop to the main window's
/// robot action set (index 1), which asks for confirmation and sends the
/// stop; without that set the click is reported and does nothing. Shift-Esc,
/// which its texts name, is the main window's key. GUI thread only.
class CorvanPaneRobots : public CorvanMainSplitterPane
{
  Q_OBJECT

public:
  /// Follows the current robot; with null preferences the list starts with
  /// no columns named.
  CorvanPaneRobots(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent,
                   const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanPaneRobots() override;

  int paneId() const override;
  QString caption() const override;
  /// Null: the View menu shows no icon for this pane.
  QString iconDir() const override;
  QString iconFile() const override;
  /// Stores the list's current column names in the preferences.
  void saveState() override;

  /// The number of rows of the list.
  virtual int robotCount() const;
  /// The robot of the row; 0 for a row outside the list.
  virtual int robotIdAt(int row) const;
  /// Hands the robot action set to the list for its popup menus.
  virtual void setRobotActions(OvQActionsRobot *robotActions);
  /// Before the current robot's toolkit shuts down: its row leaves the list.
  /// Nothing for another robot.
  virtual void doPreRobotShutdown(int robotId);

  /// The list, the summary and the Stop All button (null when there is
  /// none); children of the pane.
  CorvanRobotList *robotList() const { return myRobotList; }
  CorvanRobotSummary *robotSummary() const { return myRobotSummary; }
  OvQPushButton *stopAllButton() const { return myStopAllButton; }

public slots:
  /// Marks the robot in the list and enables Stop All for it; the pane's own
  /// robot id stays.
  void setRobotId(int robotId) override;
  void setInitialFocus() override;
  /// Stops every robot through the main window's robot action set.
  virtual void handleStopAllClicked();
  /// The pane has no details tables: only checks that it has its pieces.
  void handleMainWindowPrefsChanged() override;

private:
  CorvanRobotList *myRobotList;
  CorvanRobotSummary *myRobotSummary;
  OvQHBox *myButtonRow;
  OvQPushButton *myStopAllButton;
  QPointer<OvQActionsRobot> myRobotActionsPtr;
};

#endif // CORVANPANEROBOTS_H
