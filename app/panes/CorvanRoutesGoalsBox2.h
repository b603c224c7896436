#ifndef CORVANROUTESGOALSBOX2_H
#define CORVANROUTESGOALSBOX2_H

#include "OvQHasModifiableRobotId.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class CorvanMainWindowUserPrefs;
class CorvanRouteListBox;
class CorvanRouteTaskListView;
class OvQButtonWithPopup;
class OvQMapData;
class OvQPopupMenu;
class OvQPushButton;
class OvQRouteData;
class OvQRouteListData;
class OvQTaskListData;
class QAction;
class QEvent;
class QTreeWidgetItem;

/// The routes tab of the routes, goals and schedule pane: the robot's routes
/// (CorvanRouteListBox) above the goals of the highlighted route, or of the
/// whole map for the "< All >" entry (CorvanRouteTaskListView), with a
/// Patrol button (and Resume, when the robot's server offers it) under the
/// routes and a Go To button under the goals.
///
///   auto *box = new CorvanRoutesGoalsBox2(robotId, pane, "routesGoalsBox", {}, 1);
///   box->setRobotId(robotId);   // the box binds to no robot by itself
///
/// The widgets are built once, for the robot given to the constructor:
/// which buttons exist depends on the commands that robot offered then, and
/// setRobotId() rebinds them to another robot without building anything.
/// The box follows the robot's map data: a load empties both lists, the
/// initialization fills them and selects "< All >", a deletion of the shown
/// map (or this robot leaving it) empties them again.
///
/// The highlighted route is shown through a copy held in a private task
/// list the box owns (named after the route), so that the task list view
/// never shows the map's own route. The patrol mode (once or continuous
/// loop) lives in the main-window preferences ("/isContinuousPatrol") and is
/// written back on every patrol.
///
/// Route, goal and map names come from a map or a robot server and are
/// shown as plain text. GUI thread only; the map data, the route lists and
/// the commander are not owned.
class CorvanRoutesGoalsBox2 : public QWidget, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Ids of the Patrol button's popup entries.
  static constexpr int PATROL_ONCE_ID = 101;
  static constexpr int PATROL_LOOP_ID = 102;
  /// Layout mode 1 stacks the route part above the goal part; the others
  /// put them side by side.
  static constexpr int STACKED_LAYOUT = 1;

  CorvanRoutesGoalsBox2(int robotId, QWidget *parent = nullptr, const char *name = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags(), int layoutMode = STACKED_LAYOUT);
  ~CorvanRoutesGoalsBox2() override;

  CorvanRoutesGoalsBox2(const CorvanRoutesGoalsBox2 &) = delete;
  CorvanRoutesGoalsBox2 &operator=(const CorvanRoutesGoalsBox2 &) = delete;

  int robotId() const override;
  /// Whether the route list was built (the robot had routes at
  /// construction); the pane names its tab "&Routes" or "&Goals" by it.
  virtual bool hasRouteList();
  /// Whether continuous patrol was available when last computed.
  virtual bool isPatrolLoopAvailable();

  // The parts; each may be null when it was not built.
  CorvanRouteListBox *routeListBox() const { return myRouteListBox; }
  CorvanRouteTaskListView *routeTaskListView() const { return myRouteTaskListView; }
  OvQButtonWithPopup *patrolButton() const { return myPatrolButton; }
  OvQPopupMenu *patrolPopup() const { return myPatrolPopup; }
  OvQPushButton *resumeButton() const { return myResumeButton; }
  OvQPushButton *goToButton() const { return myGoToButton; }
  /// The popup's entry of the id; null without popup or for another id.
  QAction *patrolPopupAction(int id) const;
  /// The patrol mode: true for the continuous loop.
  bool isContinuousPatrol() const { return myIsContinuousPatrol; }
  /// The private list holding the copy of the highlighted route; null until
  /// the first map initialization.
  OvQTaskListData *routeTaskList() const { return myRouteTaskList.get(); }
  OvQMapData *mapData() const;
  int layoutMode() const { return myLayoutMode; }

public slots:
  /// Patrols the selected route in the current mode.
  virtual void patrolSelectedRoute();
  /// Binds the box and its parts to the robot (0: none, the box disabled).
  void setRobotId(int robotId) override;
  /// The route list's current item changed.
  virtual void handleRouteHighlighted(int index);
  virtual void handleRouteListBoxInitialized();
  virtual void handleCurrentRouteTaskChanged(QTreeWidgetItem *item);
  virtual void handleRouteTaskDoubleClicked(QTreeWidgetItem *item, const QPoint &point, int column);
  virtual void handleResumeClicked();
  virtual void handleGoToClicked();
  /// The robot's map was loaded (an empty name: the robot has none now).
  virtual void handleMapDataLoaded(const QString &mapName, bool isLoaded);
  virtual void handleMapDataInit();
  virtual void handleRobotRemovedFromMapData(const QString &mapName, int robotId);
  virtual void handleAboutToDeleteMapData(const QString &mapName);
  /// An entry of the Patrol popup: sets the mode and patrols at once.
  virtual void handlePatrolPopupActivated(int id);
  virtual void handleRouteResumableChanged(const QString &routeName, bool isResumable);
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);

signals:
  /// "Find on map" of a route.
  void findRouteOnMap(const QString &routeName);
  /// The route selection changed: the route's name, "<All>" for the
  /// "< All >" entry, empty for nothing.
  void routeHighlighted(const QString &routeName);
  /// "Find on map" of a goal or other map object.
  void findCoordOnMap(const QString &coordName);
  /// The current goal changed: its name when Go To can drive to it, else
  /// empty.
  void coordHighlighted(const QString &coordName);

protected:
  /// Return or Enter on the route list patrols the selected route.
  bool eventFilter(QObject *watched, QEvent *event) override;

  void createWidgets();
  void addWhatsThis();
  /// PATROL_ONCE_ID, PATROL_LOOP_ID, or any other id for the plain label.
  void setPatrolMode(int id);
  void updatePatrolAvailability();
  void updateResumeButton();

private slots:
  void handlePatrolPopupTriggered(QAction *action);
  void handleRouteTaskDoubleClickedInColumn(QTreeWidgetItem *item, int column);

private:
  /// The map's goal list, with show-all-tasks off, and its first item made
  /// current.
  void showGoalTaskList();
  /// The main-window preferences registered with the environment; null
  /// when none.
  static CorvanMainWindowUserPrefs *environmentPrefs();

  int myRobotId;
  int myLayoutMode;
  QPointer<OvQMapData> myMapData;
  QPointer<OvQRouteListData> myRouteList;
  CorvanMainWindowUserPrefs *myPrefs = nullptr; // not owned
  CorvanRouteListBox *myRouteListBox = nullptr;
  OvQButtonWithPopup *myPatrolButton = nullptr;
  OvQPopupMenu *myPatrolPopup = nullptr;
  bool myIsContinuousPatrol = true;
  int myGoToRouteGoalCommand;
  OvQPushButton *myResumeButton = nullptr;
  QString myResumeTipRoute;
  CorvanRouteTaskListView *myRouteTaskListView = nullptr;
  OvQPushButton *myGoToButton = nullptr;
  /// Owned; holds a copy of the highlighted route.
  std::unique_ptr<OvQTaskListData> myRouteTaskList;
  QPointer<OvQTaskListData> myGoalTaskList;
  QPointer<OvQRouteData> myHighlightedRoute;
  bool myIsHighlightForced = true;
  bool myIsPatrolLoopAvailable = true;
};

#endif // CORVANROUTESGOALSBOX2_H
