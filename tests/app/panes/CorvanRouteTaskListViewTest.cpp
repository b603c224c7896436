// The goal list under the routes: the mark of the goal the robot works on,
// and the right-click menu of goals with what it sends the robot's server.

#include "CorvanRouteTaskListView.h"

#include "OvQPopupMenu.h"
#include "OvQRouteData.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"
#include "RoutesTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <string>
#include <vector>

namespace
{
class RouteTaskListViewTest : public RoutesFixture
{
protected:
  void destroyWidgets() override
  {
    view.reset();
    routeCopy.reset();
  }

  /// The view for the robot, made as the routes and goals box makes it,
  /// shown offscreen.
  CorvanRouteTaskListView &makeView(int robotId, const QSize &size = QSize(220, 300))
  {
    view = std::make_unique<CorvanRouteTaskListView>(mapData, robotId, nullptr, "routeTaskListView");
    view->setDepthLimit(1);
    view->setDefaultItemFlags(OvQTaskListView::OPEN_CHILDREN | OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS);
    view->resize(size);
    view->show();
    processPostedEvents();
    return *view;
  }

  /// Shows a copy of the map's route in a private list named after it, as
  /// the box does, with the route's item open.
  void showRoute(const QString &routeName)
  {
    view->setTaskListData(nullptr);
    routeCopy = std::make_unique<OvQTaskListData>(QString(), OvQTaskListData::TASK_LIST_ORDERED, -1);
    OvQRouteData *route = mapRoutes()->findRoute(routeName);
    ASSERT_NE(route, nullptr);
    routeCopy->setTaskListName(routeName);
    ASSERT_TRUE(routeCopy->append(route->clone(), true));
    view->setShowAllTasks(true);
    view->setTaskListData(routeCopy.get());
    auto *routeItem = dynamic_cast<OvQTaskItem *>(view->topLevelItem(0));
    ASSERT_NE(routeItem, nullptr);
    routeItem->setOpen(true);
    processPostedEvents();
  }

  /// Shows every goal of the map.
  void showAllGoals()
  {
    view->setShowAllTasks(false);
    view->setTaskListData(mapData->taskList(OvQMapData::GOAL_TASK_LIST));
    processPostedEvents();
  }

  /// The first item of that text (depth first); null when none.
  QTreeWidgetItem *itemOf(const QString &text)
  {
    for (QTreeWidgetItemIterator iter(view.get()); *iter != nullptr; ++iter)
    {
      if ((*iter)->text(0) == text)
        return *iter;
    }
    return nullptr;
  }

  /// The text of the one item carrying an icon, empty when none does; the
  /// view's mark must name that item.
  std::string marked()
  {
    std::string result;
    int count = 0;
    for (QTreeWidgetItemIterator iter(view.get()); *iter != nullptr; ++iter)
    {
      if ((*iter)->icon(0).isNull())
        continue;
      ++count;
      EXPECT_EQ(colorOf((*iter)->icon(0).pixmap(8, 8)), inProgressColor());
      EXPECT_EQ(static_cast<QTreeWidgetItem *>(view->inProgressItem()), *iter);
      result = (*iter)->text(0).toStdString();
    }
    EXPECT_LE(count, 1);
    if (count == 0)
    {
      EXPECT_EQ(view->inProgressItem(), nullptr);
    }
    return result;
  }

  void progress(const char *route, int index, const char *goal, RoutesTestRobot &robot)
  {
    robot.routeList()->setGoalInProgress(QString::fromLatin1(goal));
    robot.routeList()->setRouteInProgress(QString::fromLatin1(route), index, false);
    processPostedEvents();
  }

  /// Opens the menu on the item as a right-click does.
  void rightClick(QTreeWidgetItem *item)
  {
    ASSERT_NE(item, nullptr);
    view->scrollToItem(item);
    const QPoint pos = view->visualItemRect(item).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(view->viewport(), &event);
  }

  /// The entries of the menu shown, as in the route list's test; empty when
  /// no menu is shown.
  std::vector<std::string> shownMenu()
  {
    std::vector<std::string> entries;
    OvQPopupMenu *menu = view->popupMenu();
    if (menu == nullptr || !menu->isVisible())
      return entries;
    for (QAction *action : menu->actions())
    {
      if (action->isSeparator())
        entries.push_back("-");
      else
        entries.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (disabled)"));
    }
    menu->hide();
    return entries;
  }

  std::unique_ptr<CorvanRouteTaskListView> view;
  std::unique_ptr<OvQTaskListData> routeCopy;
};

struct MarkStep
{
  const char *label;
  const char *route;
  int index;
  const char *goal;
  const char *marked;
};

struct RouteTaskListViewMenuCase
{
  const char *label;
  const char *route; // null: all goals
  const char *item;
  std::vector<int> offered;
  bool isLoopAvailable;
  std::vector<std::string> expected;
};

struct SendCase
{
  const char *label;
  const char *route; // null: all goals
  int entry;
  std::vector<std::string> expected;
};

const std::vector<std::string> ROUTE_REQUESTS = {"gotoGoal", "switchToRoute", "gotoIndexedRouteGoal",
                                                 "patrolRouteFromIndex"};

} // namespace

TEST_F(RouteTaskListViewTest, TheRouteTaskInProgressMarksTheGoalAtItsPosition)
{
  RoutesTestRobot &robot = addRobot(mapData);
  makeView(robot.robotId());
  showRoute(QStringLiteral("Patrol"));

  const MarkStep steps[] = {
      {"the second task of the route", "Patrol", 1, "", "Lab"},
      {"the first task", "Patrol", 0, "", "Kitchen"},
      {"a position past the route's end", "Patrol", 5, "", ""},
      {"the route's goal again", "Patrol", 1, "", "Lab"},
      {"another route", "Single", 0, "", ""},
      {"back on the route", "Patrol", 0, "", "Kitchen"},
      {"a goal notice in a route view marks nothing", "", -1, "Kitchen", ""},
  };
  for (const MarkStep &step : steps)
  {
    SCOPED_TRACE(step.label);
    progress(step.route, step.index, step.goal, robot);
    EXPECT_EQ(marked(), step.marked);
  }

  // Attaching the route again rebuilds the items and marks them again.
  progress("Patrol", 1, "", robot);
  showRoute(QStringLiteral("Patrol"));
  EXPECT_EQ(marked(), "Lab");
}

TEST_F(RouteTaskListViewTest, TheGoalInProgressIsMarkedAndShownInTheAllView)
{
  RoutesTestRobot &robot = addRobot(mapData);
  makeView(robot.robotId(), QSize(160, 60));
  showAllGoals();
  QTreeWidgetItem *lab = itemOf(QStringLiteral("Lab"));
  ASSERT_NE(lab, nullptr);
  view->scrollToTop();

  progress("", -1, "Lab", robot);
  EXPECT_EQ(marked(), "Lab");
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualItemRect(lab)));

  // An empty route notice while the goal is in progress leaves its mark.
  robot.routeList()->setRouteInProgress(QString(), -1, false);
  processPostedEvents();
  EXPECT_EQ(marked(), "Lab");

  // Another robot, without progress of its own, keeps no mark of this one.
  RoutesTestRobot &other = addRobot(mapData, false);
  view->setRobotId(other.robotId());
  EXPECT_EQ(marked(), "");
  view->setRobotId(robot.robotId());
  EXPECT_EQ(marked(), "Lab");

  // Cleared views forget the mark.
  view->clear();
  EXPECT_EQ(view->inProgressItem(), nullptr);
}

TEST_F(RouteTaskListViewTest, TheMenuOffersWhatTheRobotAndTheItemAllow)
{
  RoutesTestRobot &robot = addRobot(mapData);
  makeView(robot.robotId());
  const int goTo = OvQRobotCommands::GO_TO_GOAL;
  const int indexed = OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL;
  const int fromIndex = OvQRobotCommands::PATROL_ROUTE_FROM_INDEX;
  const RouteTaskListViewMenuCase cases[] = {
      {"a goal of a route, no loop yet", "Patrol", "Lab", {goTo, indexed, fromIndex}, false,
       {"Go To", "Patrol (Once) From Here", "Patrol (Loop) From Here (disabled)", "-", "Find on map (disabled)"}},
      {"a goal of a route with the loop", "Patrol", "Lab", {goTo, indexed, fromIndex}, true,
       {"Go To", "Patrol (Once) From Here", "Patrol (Loop) From Here", "-", "Find on map (disabled)"}},
      {"a goal of a route, plain go-to only", "Patrol", "Kitchen", {goTo}, true,
       {"Go To", "-", "Find on map (disabled)"}},
      {"a goal of a route, no go-to at all", "Patrol", "Kitchen", {fromIndex}, true,
       {"Go To (disabled)", "Patrol (Once) From Here", "Patrol (Loop) From Here", "-", "Find on map (disabled)"}},
      {"the route itself", "Patrol", "Patrol", {goTo, indexed, fromIndex}, true, {}},
      {"a goal of all goals", nullptr, "Lab", {goTo, indexed, fromIndex}, true,
       {"Go To", "-", "Find on map (disabled)"}},
      {"a goal that is never shown, in a route", "Hidden", "Vault", {goTo, indexed, fromIndex}, true, {}},
      {"a goal that is never shown, among all goals", nullptr, "Vault", {goTo, indexed, fromIndex}, true, {}},
  };
  for (const RouteTaskListViewMenuCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestCommander &commander = useRecordingCommander(robot);
    for (int id : c.offered)
      commander.setState(id, true);
    view->setPatrolLoopAvailable(c.isLoopAvailable);
    if (c.route != nullptr)
      showRoute(QString::fromLatin1(c.route));
    else
      showAllGoals();
    ASSERT_NO_FATAL_FAILURE(rightClick(itemOf(QString::fromLatin1(c.item))));
    EXPECT_EQ(shownMenu(), c.expected);
  }
}

TEST_F(RouteTaskListViewTest, TheMenuSendsTheGoalWithinTheRouteOrAlone)
{
  RoutesTestRobot &robot = addRobot(mapData);
  ASSERT_NO_FATAL_FAILURE(connectServer(robot, ROUTE_REQUESTS));
  makeView(robot.robotId());
  view->setPatrolLoopAvailable(true);

  const SendCase cases[] = {
      {"go to within the route", "Patrol", CorvanRouteTaskListView::GO_TO_ID,
       {"switchToRoute Patrol", "gotoIndexedRouteGoal Lab 1"}},
      {"patrol once from here", "Patrol", CorvanRouteTaskListView::PATROL_ONCE_FROM_HERE_ID,
       {"patrolRouteFromIndex Patrol 1 Lab 1"}},
      {"patrol in a loop from here", "Patrol", CorvanRouteTaskListView::PATROL_LOOP_FROM_HERE_ID,
       {"patrolRouteFromIndex Patrol -1 Lab 1"}},
      {"go to from all goals", nullptr, CorvanRouteTaskListView::GO_TO_ID, {"gotoGoal Lab"}},
  };
  for (const SendCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    if (c.route != nullptr)
      showRoute(QString::fromLatin1(c.route));
    else
      showAllGoals();
    ASSERT_NO_FATAL_FAILURE(rightClick(itemOf(QStringLiteral("Lab"))));
    QAction *entry = view->popupAction(c.entry);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(received(), c.expected);
  }

  // "Find on map" tells the box the goal's name and sends nothing.
  QSignalSpy found(view.get(), &CorvanRouteTaskListView::findCoordOnMap);
  showRoute(QStringLiteral("Single"));
  // (The entry is disabled without a map pane to find things on.)
  ASSERT_NO_FATAL_FAILURE(rightClick(itemOf(QStringLiteral("Lab"))));
  ASSERT_NE(view->popupAction(CorvanRouteTaskListView::FIND_ON_MAP_ID), nullptr);
  view->handlePopupActivated(CorvanRouteTaskListView::FIND_ON_MAP_ID);
  ASSERT_EQ(found.count(), 1);
  EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("Lab"));

  // The item the menu was opened on went away: nothing is sent.
  ASSERT_NO_FATAL_FAILURE(rightClick(itemOf(QStringLiteral("Lab"))));
  view->setTaskListData(nullptr);
  EXPECT_EQ(view->taskItemOnPopup(), nullptr);
  view->handlePopupActivated(CorvanRouteTaskListView::GO_TO_ID);
  EXPECT_EQ(received(), std::vector<std::string>{});
}

TEST_F(RouteTaskListViewTest, GoToInARouteOnAServerWithoutIndexedGoalsSendsThePlainGoal)
{
  RoutesTestRobot &robot = addRobot(mapData);
  ASSERT_NO_FATAL_FAILURE(connectServer(robot, {"gotoGoal", "switchToRoute", "gotoRouteGoal"}));
  makeView(robot.robotId());
  showRoute(QStringLiteral("Patrol"));
  ASSERT_NO_FATAL_FAILURE(rightClick(itemOf(QStringLiteral("Lab"))));
  EXPECT_EQ(view->popupAction(CorvanRouteTaskListView::PATROL_ONCE_FROM_HERE_ID), nullptr);
  view->popupAction(CorvanRouteTaskListView::GO_TO_ID)->trigger();
  EXPECT_EQ(received(), std::vector<std::string>{"gotoGoal Lab"});
}
