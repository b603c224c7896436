#ifndef CORVANPANEROUTESCHEDULE_H
#define CORVANPANEROUTESCHEDULE_H

#include "CorvanMainSplitterPane.h"

#include <QIcon>
#include <QPointer>
#include <QString>

class CorvanRoutesGoalsBox2;
class CorvanScheduleBox;
class OvQActionsRobot;
class OvQHBox;
class OvQMapData;
class OvQScheduleData;
class OvQTabWidget;
class QWidget;

/// The main window's routes, goals and schedule pane (pane 1): the routes
/// and goals box in a first tab and, when the robot's server offers a
/// schedule at construction, the schedule box in a "&Schedule" tab, with an
/// optional row holding the robot's Stop button above ("-add StopAbove") or
/// below ("-add StopBelow") the tabs.
///
/// The Schedule tab is enabled only while there is a schedule to show (the
/// map's active schedule, or a schedule list that is not empty), and shows
/// a pause icon and tool tip while the scheduler is paused. The tab the
/// user makes current is kept in the main-window preferences; the tab the
/// pane makes current itself is not.
///
/// The pane only passes its boxes' signals on; the main window connects
/// them: the four route and coordinate signals to the map pane,
/// itemsOverdue(bool,bool) to its scheduler-paused message and indicator.
///
///   CorvanPaneRouteSchedule *pane = new CorvanPaneRouteSchedule(robotId, prefs, splitter);
///   pane->setRobotActions(robotActions); // fills the Stop row
///
/// The preferences, the map and schedule data and the action set are not
/// owned. GUI thread only.
class CorvanPaneRouteSchedule : public CorvanMainSplitterPane
{
  Q_OBJECT

public:
  CorvanPaneRouteSchedule(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent = nullptr,
                          const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanPaneRouteSchedule() override;

  CorvanPaneRouteSchedule(const CorvanPaneRouteSchedule &) = delete;
  CorvanPaneRouteSchedule &operator=(const CorvanPaneRouteSchedule &) = delete;

  /// 1.
  int paneId() const override;
  /// "&Routes/Schedule" with a schedule box, else "&Routes/Goals", or
  /// "&Goals" when the routes and goals box has no route list.
  QString caption() const override;
  /// Null: the pane's View menu entry has no icon.
  QString iconDir() const override;
  QString iconFile() const override;
  /// Only while the main window has no delivery pane.
  bool isAvailable() const override;

  /// Whether the pane has a Schedule tab.
  virtual bool hasSchedule() const;
  /// Puts the set's Stop action into the Stop row, when there is one. Not
  /// owned.
  virtual void setRobotActions(OvQActionsRobot *robotActions);

  OvQTabWidget *tabWidget() const { return myTab; }
  CorvanRoutesGoalsBox2 *routesGoalsBox() const { return myRoutesGoalsBox; }
  CorvanScheduleBox *scheduleBox() const { return myScheduleBox; }
  /// Null unless asked for with -add.
  OvQHBox *stopRow() const { return myStopRow; }
  /// Null while the robot has none.
  OvQMapData *mapData() const;
  OvQScheduleData *scheduleData() const;

public slots:
  void setRobotId(int robotId) override;
  void setInitialFocus() override;
  virtual void handleSchedulerPausedChanged(bool isPaused);
  virtual void handleTabCurrentChanged(QWidget *page);
  virtual void handleMapDataLoaded(const QString &mapName, bool isLoaded);
  virtual void handleMapDataInit();
  virtual void handleRobotRemovedFromMapData(const QString &mapName, int robotId);
  virtual void handleTaskAdded(const QString &listName, int listIndex, const QString &taskName, int taskIndex);
  virtual void handleAboutToRemoveTask(const QString &listName, int listIndex, const QString &taskName,
                                       int taskIndex);

signals:
  void itemsOverdue(bool isOverdue, bool isPausedByUser);
  void findRouteOnMap(const QString &routeName);
  void routeHighlighted(const QString &routeName);
  void findCoordOnMap(const QString &coordName);
  void coordHighlighted(const QString &coordName);

protected:
  /// Enables the Schedule tab only while there is a schedule to show.
  void updateScheduleTab();
  /// The index of the Schedule tab; -1 without.
  int scheduleTabIndex() const;
  /// The Stop row, margin 2, as the pane's next child.
  void createStopRow();
  /// The tab widget's currentChanged(int), as a page.
  void handleTabIndexChanged(int index);

  QPointer<OvQMapData> myMapDataPtr;
  QPointer<OvQScheduleData> myScheduleDataPtr;
  OvQTabWidget *myTab;
  CorvanRoutesGoalsBox2 *myRoutesGoalsBox;
  CorvanScheduleBox *myScheduleBox; // null without a Schedule tab
  QIcon myPausedIcon;
  QIcon myAutoResumeIcon;
  QIcon myPlainIcon;
  bool myIsUpdatingTabs;
  OvQHBox *myStopRow; // null unless asked for
};

#endif // CORVANPANEROUTESCHEDULE_H
