/*
 * Marks the task a robot is working on in a tree of tasks, and offers a menu to drive to a goal,
 * patrol from it or find it on the map. What is shown comes from the attached task list, while
 * progress comes from the robot's route list through signals and applyProgress(). The route
 * handler finds its item by position, the goal handler by name, and both place the mark with
 * moveMark(). The marked item and the item under the menu are held as pointers, which clear() and
 * itemTaken() drop before items leave the tree.
 */
#include "CorvanRouteTaskListView.h"

#include "CorvanMainWindow.h"
#include "CorvanPaneMap.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteListData.h"
#include "OvQTaskData.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QTreeWidgetItemIterator>

namespace
{
const char *const TASK_ICON_FOLDER = "corvan/";
const char *const IN_PROGRESS_ICON = "sched_in_progress.png";
/// The count of "Patrol (Loop) From Here": continuously.
constexpr int TASK_LOOP_COUNT = -1;

/// The task of a coordinate kind that is neither a goal task nor a macro.
bool isPlainCoordTask(OvQTaskData *task)
{
  return task->isCoordTask() && !task->isGoalTask() && !task->isMacroTask();
}
} // namespace

CorvanRouteTaskListView::CorvanRouteTaskListView(QObject *goalSource, int robotId, QWidget *parent,
                                                 const char *name)
  : OvQTaskListView(goalSource, parent, name)
{
  setShowAllTasks(false);
  myInProgressPixmap = OvQEnv::getIt()->getPixmap(IN_PROGRESS_ICON, TASK_ICON_FOLDER);
  const int fontHeight = QFontMetrics(font()).height();
  const int pixmapHeight = myInProgressPixmap.height();
  // The height test also guards the division below when the icon could not be loaded. A 16 pixel
  // icon with a font height of 52 gives 52 / 24 = 2.17, so it is drawn at twice its size, 32
  // pixels high.
  if (pixmapHeight > 0 && fontHeight > 1.5 * pixmapHeight)
  {
    const int factor = qRound(fontHeight / (1.5 * pixmapHeight));
    if (factor > 1)
      myInProgressPixmap = myInProgressPixmap.scaled(myInProgressPixmap.width() * factor, pixmapHeight * factor);
  }
  // Has to follow the scaling, since it may set the icon on an item straight away.
  setRobotId(robotId);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &CorvanRouteTaskListView::handleViewContextMenu);
}

CorvanRouteTaskListView::~CorvanRouteTaskListView()
{
  // The robot's list may have been destroyed before the view, in which case its connections are
  // already gone.
  if (!myRouteList.isNull())
    disconnect(myRouteList.data(), nullptr, this, nullptr);
}

int CorvanRouteTaskListView::robotId() const
{
  return myRobotId;
}

OvQTaskItem *CorvanRouteTaskListView::inProgressItem() const
{
  // Null while no item carries the mark.
  return myInProgressItem.data();
}

OvQTaskItem *CorvanRouteTaskListView::taskItemOnPopup() const
{
  return myTaskItemOnPopup.data();
}

QAction *CorvanRouteTaskListView::popupAction(int id) const
{
  if (myPopupMenu == nullptr)
    return nullptr;
  for (QAction *action : myPopupMenu->actions())
  {
    // The id sits in the action's data. Separators have none and would read as 0, so they are left
    // out of the comparison.
    if (!action->isSeparator() && action->data().toInt() == id)
      return action;
  }
  return nullptr;
}

bool CorvanRouteTaskListView::isShowingRoute()
{
  OvQTaskListData *list = taskListData();
  // Any list other than the goal list counts as a route. A true result also guarantees that there
  // is a list, which handlePopupActivated() relies on.
  return list != nullptr && list->taskListIndex() != OvQMapData::GOAL_TASK_LIST;
}

void CorvanRouteTaskListView::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != 0)
  {
    // The old robot's progress must not keep a mark, whatever it reports.
    if (!myRouteList.isNull())
      disconnect(myRouteList.data(), nullptr, this, nullptr);
    // Calls moveMark() directly, because the route handler leaves the mark alone while a goal is
    // in progress.
    moveMark(nullptr);
  }
  myRobotId = robotId;
  myRouteList = nullptr;
  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr)
      myRouteList = toolkit->getRouteListData();
  }
  // Robot 0, or a robot without a toolkit or route list, leaves the view unmarked and unconnected.
  if (myRouteList.isNull())
    return;
  connect(myRouteList.data(), &OvQRouteListData::routeInProgressChanged, this,
          &CorvanRouteTaskListView::handleRouteInProgressChanged);
  connect(myRouteList.data(), &OvQRouteListData::goalInProgressChanged, this,
          &CorvanRouteTaskListView::handleGoalInProgressChanged);
  // Picks up what the new robot is already doing; the signals just connected tell only of later
  // changes.
  applyProgress();
}

void CorvanRouteTaskListView::applyProgress()
{
  OvQRouteListData *routeList = myRouteList.data();
  if (routeList == nullptr)
    return;
  const QString goalName = routeList->goalInProgress();
  // Only one handler runs. The route handler is also the one that clears the mark when neither a
  // goal nor a route is in progress.
  if (!goalName.isEmpty())
    handleGoalInProgressChanged(goalName);
  else
    handleRouteInProgressChanged(routeList->routeInProgress(), routeList->routeInProgressValue());
}

void CorvanRouteTaskListView::setPatrolLoopAvailable(bool isAvailable)
{
  myIsPatrolLoopAvailable = isAvailable;
}

void CorvanRouteTaskListView::setTaskListData(OvQTaskListData *list)
{
  // Takes a route's mark off while the old items are still there. With no list or map attached
  // yet, the handler empties the view instead.
  handleRouteInProgressChanged(QString(), -1);
  OvQTaskListView::setTaskListData(list);
  // The items now belong to another list, so the item to mark has to be looked up afresh.
  applyProgress();
}

void CorvanRouteTaskListView::clear()
{
  // Both pointers are dropped before the base empties the view, so that neither can be used for an
  // item that is gone.
  myInProgressItem = nullptr;
  myTaskItemOnPopup = nullptr;
  OvQTaskListView::clear();
}

void CorvanRouteTaskListView::itemTaken(QTreeWidgetItem *item)
{
  // A taken item may live on outside the tree or be deleted, so it must no longer count as the
  // marked one. Its icon is left as it is.
  if (item != nullptr && item == static_cast<QTreeWidgetItem *>(myInProgressItem.data()))
    myInProgressItem = nullptr;
  if (item != nullptr && item == static_cast<QTreeWidgetItem *>(myTaskItemOnPopup.data()))
    myTaskItemOnPopup = nullptr;
  OvQTaskListView::itemTaken(item);
}

void CorvanRouteTaskListView::moveMark(OvQTaskItem *target)
{
  // The empty pixmap replaces the progress icon on the old item before the pointer moves on;
  // afterwards the old item could not be reached from here.
  if (!myInProgressItem.isNull())
    myInProgressItem->setIcon(0, QIcon(myEmptyPixmap));
  myInProgressItem = target;
  if (target != nullptr)
    target->setIcon(0, QIcon(myInProgressPixmap));
}

void CorvanRouteTaskListView::handleRouteInProgressChanged(const QString &routeName, int index)
{
  OvQTaskListData *list = taskListData();
  // Without a list or a map no item can stand for the progress, so the view is emptied, which also
  // forgets the mark.
  if (list == nullptr || mapData() == nullptr)
  {
    clear();
    return;
  }
  // The list stays locked while its tasks are read and the mark is moved. Each way out below has
  // to unlock it with the same text.
  list->lock("CorvanRouteTaskListView::handleRouteInProgressChanged()");
  OvQTaskItem *target = nullptr;
  if (!routeName.isEmpty() && index >= 0)
  {
    // A route is shown as a single task whose children are its steps, so a list with any other
    // count cannot match.
    OvQTaskData *route = list->count() == 1 ? list->taskAt(0) : nullptr;
    auto *routeItem = dynamic_cast<OvQTaskItem *>(topLevelItem(0));
    // The displayed route must be the one in progress. Index 2 then marks the child at index 2 of
    // the route's item; if another route is displayed the target stays null and an old mark comes
    // off.
    if (list->taskListIndex() == -1 && route != nullptr && route->displayName() == routeName &&
        routeItem != nullptr)
      target = dynamic_cast<OvQTaskItem *>(routeItem->childAt(index));
  }
  else if (!myRouteList.isNull() && !myRouteList->goalInProgress().isEmpty())
  {
    // The goal marking owns the marks.
    list->unlock("CorvanRouteTaskListView::handleRouteInProgressChanged()");
    return;
  }
  // Repeated reports of the same step leave the item untouched.
  if (target != myInProgressItem.data())
    moveMark(target);
  list->unlock("CorvanRouteTaskListView::handleRouteInProgressChanged()");
}

OvQTaskItem *CorvanRouteTaskListView::findItemOfTask(OvQTaskData *task)
{
  // Walks the whole tree, nested items included, and compares task pointers rather than names, so
  // tasks with equal names are told apart.
  for (QTreeWidgetItemIterator iter(this); *iter != nullptr; ++iter)
  {
    auto *taskItem = dynamic_cast<OvQTaskItem *>(*iter);
    if (taskItem != nullptr && taskItem->task() == task)
      return taskItem;
  }
  return nullptr;
}

void CorvanRouteTaskListView::handleGoalInProgressChanged(const QString &goalName)
{
  OvQTaskListData *list = taskListData();
  if (list == nullptr || mapData() == nullptr)
  {
    clear();
    return;
  }
  list->lock("CorvanRouteTaskListView::handleGoalInProgressChanged()");
  OvQTaskItem *target = nullptr;
  // Goals are marked in the goal list only. If a goal is reported while a route is shown, the
  // target stays null and the route's mark is removed.
  if (!goalName.isEmpty() && list->taskListIndex() == OvQMapData::GOAL_TASK_LIST)
  {
    OvQTaskData *task = list->find(goalName, true);
    // When the direct search fails, the coordinate tasks are compared by display name, and the
    // first match is taken.
    if (task == nullptr)
    {
      for (OvQCoordTaskData *coordTask : list->coordTasks())
      {
        if (coordTask->displayName() == goalName)
        {
          task = coordTask;
          break;
        }
      }
    }
    // A task may be in the list without having an item in the tree; the target is then null and
    // nothing is marked.
    if (task != nullptr)
      target = findItemOfTask(task);
  }
  else if (goalName.isEmpty() && !myRouteList.isNull() && !myRouteList->routeInProgress().isEmpty())
  {
    // The route marking owns the marks.
    list->unlock("CorvanRouteTaskListView::handleGoalInProgressChanged()");
    return;
  }
  if (target != myInProgressItem.data())
  {
    moveMark(target);
    // Scrolls only when the mark moves to another item, so repeated reports of the same goal do
    // not pull the view away from where the user scrolled.
    if (target != nullptr)
      scrollToItem(target);
  }
  list->unlock("CorvanRouteTaskListView::handleGoalInProgressChanged()");
}

void CorvanRouteTaskListView::handleViewContextMenu(const QPoint &pos)
{
  // The position is relative to the viewport, which suits both lookups, but the menu needs it in
  // screen coordinates.
  handleContextMenuRequested(itemAt(pos), viewport()->mapToGlobal(pos), columnAt(pos.x()));
}

void CorvanRouteTaskListView::handleContextMenuRequested(QTreeWidgetItem *item, const QPoint &globalPos,
                                                         int column)
{
  Q_UNUSED(column);
  if (myPopupMenu == nullptr)
  {
    myPopupMenu = new OvQPopupMenu(this, "routeTaskPopup");
    if (!OVQ_ASSERT(myPopupMenu != NULL))
      return;
    connect(myPopupMenu, &QMenu::triggered, this, &CorvanRouteTaskListView::handlePopupTriggered);
  }
  else
    myPopupMenu->clear();

  // Forgotten before the early returns, so that a click on empty space does not leave the previous
  // item as the menu's subject.
  myTaskItemOnPopup = nullptr;
  if (item == nullptr)
    return;
  // Items of other types give a null task item and so end at the assertion below without a menu.
  OvQTaskItem *taskItem =
      OvQTaskListView::isTaskItemClass(item->type()) ? dynamic_cast<OvQTaskItem *>(item) : nullptr;
  myTaskItemOnPopup = taskItem;
  OvQRobotCommander *cmdr = robotId() != 0 ? OvQRobotCommander::getIt(robotId()) : nullptr;

  OvQTaskData *task = taskItem != nullptr ? taskItem->task() : nullptr;
  if (!OVQ_ASSERT(task != NULL))
    return;

  const bool isRoute = isShowingRoute();
  const bool isGoal = task->isGoalTask();
  const bool isCoord = isPlainCoordTask(task);

  bool isHidden = false;
  auto *map = qobject_cast<OvQMapData *>(mapData());
  auto *coordTask = dynamic_cast<OvQCoordTaskData *>(task);
  // A goal or coordinate whose type is always off on the map gets neither the driving entries nor
  // "Find on map".
  if (map != nullptr && coordTask != nullptr && (isGoal || isCoord) && coordTask->coordData() != nullptr)
    isHidden = map->getPrototypeMgr()->visibility(coordTask->coordData()->type()) == OvQMapPrototypeMgr::ALWAYS_OFF;

  bool isAdded = false;
  // In a route the route's own item is at depth 0 and its goals at depth 1; in the goal list the
  // goals themselves are at depth 0.
  const int goalLevel = isRoute ? 1 : 0;
  if (taskDepthOf(item) == goalLevel && isGoal && !isHidden)
  {
    const bool isIndexed =
        isRoute && cmdr != nullptr && cmdr->isCommandAvailable(OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL);
    // A route may visit the same goal more than once, so the indexed command is preferred there if
    // the robot offers it; otherwise the plain command is used.
    const int goToCommand = isIndexed ? OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL : OvQRobotCommands::GO_TO_GOAL;
    QAction *goTo = myPopupMenu->addAction(tr("Go To"));
    goTo->setData(GO_TO_ID);
    // "Go To" is listed even without a commander, but disabled; the patrol entries are left out in
    // that case.
    goTo->setEnabled(cmdr != nullptr && cmdr->isCommandAvailable(goToCommand) &&
                     cmdr->isCommandEnabled(goToCommand));
    if (isRoute && cmdr != nullptr && cmdr->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE_FROM_INDEX))
    {
      const bool isEnabled = cmdr->isCommandEnabled(OvQRobotCommands::PATROL_ROUTE_FROM_INDEX);
      QAction *once = myPopupMenu->addAction(tr("Patrol (Once) From Here"));
      once->setData(PATROL_ONCE_FROM_HERE_ID);
      once->setEnabled(isEnabled);
      QAction *loop = myPopupMenu->addAction(tr("Patrol (Loop) From Here"));
      loop->setData(PATROL_LOOP_FROM_HERE_ID);
      loop->setEnabled(isEnabled && myIsPatrolLoopAvailable);
    }
    isAdded = true;
  }
  // No depth is required here, so a coordinate nested deeper in the tree can be found on the map
  // too.
  if ((isGoal || isCoord) && !isHidden)
  {
    if (isAdded)
      myPopupMenu->addSeparator();
    QAction *find = myPopupMenu->addAction(tr("Find on map"));
    find->setData(FIND_ON_MAP_ID);
    find->setEnabled(isFindOnMapEnabled());
    isAdded = true;
  }
  if (isAdded)
    myPopupMenu->popup(globalPos + QPoint(2, -1));
}

void CorvanRouteTaskListView::handlePopupTriggered(QAction *action)
{
  if (action != nullptr)
    handlePopupActivated(action->data().toInt());
}

void CorvanRouteTaskListView::handlePopupActivated(int id)
{
  // clear() or itemTaken() may have dropped the item while the menu was open; the choice is then
  // reported as a failed assertion and nothing is sent.
  OvQTaskItem *taskItem = myTaskItemOnPopup.data();
  if (taskItem == nullptr)
  {
    ovqAssertFailed("myTaskItemOnPopup != NULL", __FILE__, __LINE__);
    return;
  }
  OvQTaskData *task = taskItem->task();
  QString goalName;
  // The name stays empty unless the item holds a goal task that has goal data.
  if (taskItem->type() == GOAL_TASK_ITEM && task != nullptr && task->isGoalTask())
  {
    auto *goalTask = dynamic_cast<OvQGoalTaskData *>(task);
    if (goalTask != nullptr && goalTask->goalData() != nullptr)
      goalName = goalTask->goalData()->goalName();
  }
  OvQTaskListData *list = taskListData();
  const bool isRoute = isShowingRoute();
  // The list is read only when a route is shown, which rules out a null list.
  const QString routeName = isRoute ? list->taskListName() : QString();
  // The item's position among its siblings, which tells the indexed commands which step of the
  // route is meant.
  const int index = siblingIndex(taskItem);
  OvQRobotCommander *cmdr = robotId() != 0 ? OvQRobotCommander::getIt(robotId()) : nullptr;

  switch (id)
  {
  case GO_TO_ID:
    if (cmdr == nullptr)
    {
      QApplication::beep();
      return;
    }
    // A negative index, a missing command or the goal list leads to the plain command, which needs
    // only the goal's name.
    if (isRoute && cmdr->isCommandAvailable(OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL) && index >= 0)
      cmdr->sendCommand(OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL, routeName, goalName, index);
    else
      cmdr->sendCommand(OvQRobotCommands::GO_TO_GOAL, goalName);
    break;
  case PATROL_ONCE_FROM_HERE_ID:
  case PATROL_LOOP_FROM_HERE_ID:
    // Patrolling from here needs a route name and a position in it, so outside a route the request
    // ends with a beep.
    if (cmdr == nullptr || !isRoute)
    {
      QApplication::beep();
      return;
    }
    // The last argument is the number of rounds: 1 for a single patrol, -1 for a continuous one.
    cmdr->sendCommand(OvQRobotCommands::PATROL_ROUTE_FROM_INDEX, routeName, goalName, index,
                      id == PATROL_ONCE_FROM_HERE_ID ? 1 : TASK_LOOP_COUNT);
    break;
  case FIND_ON_MAP_ID:
  {
    auto *coordTask = dynamic_cast<OvQCoordTaskData *>(task);
    // Unlike the commands above, finding needs no commander, only a task with coordinate data.
    if (!OVQ_ASSERT((coordTask != NULL) && (coordTask->coordData() != NULL)))
    {
      QApplication::beep();
      return;
    }
    emit findCoordOnMap(coordTask->coordData()->name());
    break;
  }
  default:
    break;
  }
}

bool CorvanRouteTaskListView::isFindOnMapEnabled()
{
  CorvanMainWindow *window = CorvanMainWindow::findIt();
  if (window == nullptr)
    return false;
  auto *mapPane = qobject_cast<CorvanPaneMap *>(window->getPane(3));
  // The pane must be visible and already have a map view; otherwise the menu entry is shown
  // disabled.
  return mapPane != nullptr && mapPane->isVisible() && mapPane->mapView() != nullptr;
}
