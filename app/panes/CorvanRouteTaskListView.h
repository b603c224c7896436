#ifndef CORVANROUTETASKLISTVIEW_H
#define CORVANROUTETASKLISTVIEW_H

#include "OvQHasModifiableRobotId.h"
#include "OvQTaskListView.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

class OvQPopupMenu;
class OvQRouteListData;
class OvQTaskItem;
class QAction;
class QTreeWidgetItem;

/// The lower list of the routes and goals box: the highlighted route as a
/// tree (the route, its goals, each goal's tasks) or, for the "< All >"
/// entry of the route list, every goal of the map with its tasks. It marks
/// the goal the robot is working on with an icon and gives goals a
/// right-click menu: "Go To", "Patrol (Once) From Here", "Patrol (Loop)
/// From Here" and "Find on map".
///
/// A route is shown through a private list (list index -1) holding one copy
/// of the route and named after it; the map's goal list (list index 2) is
/// the All view. The progress comes from the robot's route list data: the
/// route task in progress marks a goal of the route view, the goal in
/// progress marks a goal of the All view (which is then scrolled into
/// view). At most one item carries the icon; the mark follows the items,
/// so a rebuilt view has it put on again from the robot's progress.
///
/// Task texts come from a map or a robot server and are shown as plain
/// text. GUI thread only; the lists, the route list data and the commander
/// are not owned.
class CorvanRouteTaskListView : public OvQTaskListView, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Ids of the context menu's entries.
  static constexpr int GO_TO_ID = 132;
  static constexpr int PATROL_ONCE_FROM_HERE_ID = 133;
  static constexpr int PATROL_LOOP_FROM_HERE_ID = 134;
  static constexpr int FIND_ON_MAP_ID = 135;

  /// goalSource is the robot's map data (not owned).
  CorvanRouteTaskListView(QObject *goalSource, int robotId, QWidget *parent = nullptr,
                          const char *name = nullptr);
  ~CorvanRouteTaskListView() override;

  CorvanRouteTaskListView(const CorvanRouteTaskListView &) = delete;
  CorvanRouteTaskListView &operator=(const CorvanRouteTaskListView &) = delete;

  int robotId() const override;
  /// Attaches the list; the mark is taken off first and put on again from
  /// the robot's progress afterwards.
  void setTaskListData(OvQTaskListData *list) override;
  /// Forgets the marked item and the menu's item, then the base's.
  void itemTaken(QTreeWidgetItem *item) override;

  /// The item carrying the icon; null for none.
  OvQTaskItem *inProgressItem() const;
  /// The context menu; null until the first right-click.
  OvQPopupMenu *popupMenu() const { return myPopupMenu; }
  /// The menu's entry of the id; null when the menu has none.
  QAction *popupAction(int id) const;
  /// The item the context menu was last opened on; null for none.
  OvQTaskItem *taskItemOnPopup() const;
  bool isPatrolLoopAvailable() const { return myIsPatrolLoopAvailable; }
  QPixmap inProgressPixmap() const { return myInProgressPixmap; }
  /// Whether the attached list is a route (not the map's goal list).
  bool isShowingRoute();

public slots:
  void setRobotId(int robotId) override;
  virtual void setPatrolLoopAvailable(bool isAvailable);
  /// Marks the goal at that position of the route shown, when the route of
  /// that name is shown.
  virtual void handleRouteInProgressChanged(const QString &routeName, int index);
  /// Marks the goal of that name in the All view.
  virtual void handleGoalInProgressChanged(const QString &goalName);
  /// Builds and opens the menu for the item at the global point.
  virtual void handleContextMenuRequested(QTreeWidgetItem *item, const QPoint &globalPos, int column);
  virtual void handlePopupActivated(int id);
  void clear() override;

signals:
  void findCoordOnMap(const QString &coordName);
  /// Declared for the box's use; not emitted here.
  void coordHighlighted(const QString &coordName);

private slots:
  /// The view's context menu request, in its viewport's coordinates.
  void handleViewContextMenu(const QPoint &pos);
  void handlePopupTriggered(QAction *action);

private:
  /// Applies the progress state of the robot's route list.
  void applyProgress();
  /// Moves the icon to the target (null: none).
  void moveMark(OvQTaskItem *target);
  /// The item showing the task, searched through the whole tree.
  OvQTaskItem *findItemOfTask(OvQTaskData *task);
  static bool isFindOnMapEnabled();

  int myRobotId = 0;
  QPointer<OvQRouteListData> myRouteList;
  QPixmap myEmptyPixmap;
  QPixmap myInProgressPixmap;
  QPointer<OvQTaskItem> myInProgressItem;
  OvQPopupMenu *myPopupMenu = nullptr; // a child of the view
  QPointer<OvQTaskItem> myTaskItemOnPopup;
  bool myIsPatrolLoopAvailable = false;
};

#endif // CORVANROUTETASKLISTVIEW_H
