// The route list: the marks that follow the robot's progress, and the
// right-click menu with what it sends the robot's server.

#include "CorvanRouteListBox.h"

#include "OvQListBox.h"
#include "OvQListBoxPixmap.h"
#include "OvQPopupMenu.h"
#include "OvQRouteData.h"
#include "RoutesTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

namespace
{
class RouteListBoxTest : public RoutesFixture
{
protected:
  void destroyWidgets() override { box.reset(); }

  /// The box for the robot, with the map's routes and the "< All >" entry
  /// (unless told otherwise), shown offscreen.
  CorvanRouteListBox &makeBox(int robotId, bool isShowingAll = true)
  {
    box = std::make_unique<CorvanRouteListBox>(QString(), nullptr, robotId, nullptr, "routeListBox",
                                               Qt::WindowFlags(), isShowingAll);
    box->setData(mapRoutes());
    box->resize(200, 200);
    box->show();
    processPostedEvents();
    return *box;
  }

  OvQListBox *list() { return box->listBox(); }

  /// The texts of the items in order.
  QStringList texts()
  {
    QStringList result;
    for (int row = 0; row < list()->count(); ++row)
      result << list()->item(row)->text();
    return result;
  }

  /// "Text icon" of the item carrying an icon ("in" or "loop"), empty when
  /// none carries one; the mark index must name the same item.
  std::string marked()
  {
    std::string result;
    for (int row = 0; row < list()->count(); ++row)
    {
      QListWidgetItem *item = list()->item(row);
      if (item->type() != QListWidgetItem::UserType + OvQListBoxPixmap::RTTI)
        continue;
      const QColor color = colorOf(static_cast<OvQListBoxPixmap *>(item)->pixmap());
      EXPECT_EQ(box->inProgressIndex(), row);
      const char *icon = color == loopColor() ? " loop" : color == inProgressColor() ? " in" : " ?";
      result = item->text().toStdString() + icon;
    }
    if (result.empty())
    {
      EXPECT_EQ(box->inProgressIndex(), -1);
    }
    return result;
  }

  int rowOf(const QString &text)
  {
    const QList<QListWidgetItem *> found = list()->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list()->row(found.first());
  }

  /// The entries of the menu as "text", with " (disabled)" for disabled
  /// entries and "-" for separators; empty when the menu is not shown.
  std::vector<std::string> shownMenu()
  {
    std::vector<std::string> entries;
    OvQPopupMenu *menu = box->popupMenu();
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

  /// Opens the menu on the row (-1: empty space) as a right-click does.
  void rightClick(int row)
  {
    const QPoint pos = row >= 0 ? list()->visualItemRect(list()->item(row)).center()
                                : QPoint(5, list()->viewport()->height() - 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list()->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(list()->viewport(), &event);
  }

  std::unique_ptr<CorvanRouteListBox> box;
};

/// One step of the robot's progress and the mark it leaves.
struct ProgressStep
{
  const char *label;
  const char *route;
  int value;
  bool isLooping;
  const char *goal;
  const char *marked;
};

struct MenuCase
{
  const char *label;
  bool offersCountedPatrol;
  bool isLoopAvailable;
  const char *route;
  std::vector<std::string> expected;
};

} // namespace

TEST_F(RouteListBoxTest, TheMarkFollowsTheRobotsProgressWhileTheCurrentItemStays)
{
  RoutesTestRobot &robot = addRobot(mapData);
  makeBox(robot.robotId());
  const QStringList before = texts();
  ASSERT_EQ(before, QStringList({"< All >", "Hidden", "Idle", "Patrol", "Single"}));
  list()->setCurrentRow(rowOf("Single"));
  QSignalSpy highlights(list(), SIGNAL(highlighted(int)));

  const ProgressStep steps[] = {
      {"a route in progress", "Patrol", 0, false, "", "Patrol in"},
      {"another route, in a loop, named in another case", "single", 0, true, "", "Single loop"},
      {"the loop ends on the same route", "Single", 1, false, "", "Single in"},
      {"progress turns to nothing", "", -1, false, "", ""},
      {"a goal in progress marks the All entry", "", -1, false, "Kitchen", "< All > in"},
      {"an empty route notice leaves the goal's mark", "", -1, false, "Kitchen", "< All > in"},
      {"a route of another map takes the mark away", "Elsewhere", 0, false, "", ""},
      {"a route in progress wins over an empty goal notice", "Patrol", 1, false, "", "Patrol in"},
  };
  for (const ProgressStep &step : steps)
  {
    SCOPED_TRACE(step.label);
    robot.routeList()->setGoalInProgress(QString::fromLatin1(step.goal));
    robot.routeList()->setRouteInProgress(QString::fromLatin1(step.route), step.value, step.isLooping);
    processPostedEvents();
    EXPECT_EQ(marked(), step.marked);
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(list()->currentRow(), rowOf("Single"));
    EXPECT_TRUE(list()->item(rowOf("Single"))->isSelected());
  }
  EXPECT_EQ(highlights.count(), 0);
}

TEST_F(RouteListBoxTest, MarksNeedTheRobotsProgressAndTheAllEntryToShowAGoal)
{
  // Without the All entry a goal in progress marks nothing.
  RoutesTestRobot &robot = addRobot(mapData);
  makeBox(robot.robotId(), false);
  robot.routeList()->setGoalInProgress(QStringLiteral("Kitchen"));
  processPostedEvents();
  EXPECT_EQ(marked(), "");

  // A robot without route list data: the list works, nothing is marked.
  RoutesTestRobot &plain = addRobot(mapData, false);
  makeBox(plain.robotId());
  EXPECT_EQ(texts(), QStringList({"< All >", "Hidden", "Idle", "Patrol", "Single"}));
  robot.routeList()->setRouteInProgress(QStringLiteral("Patrol"), 0, false);
  processPostedEvents();
  EXPECT_EQ(marked(), "");
}

TEST_F(RouteListBoxTest, TheMarkIsPutBackAfterTheRoutesChangeAndGoesWithTheRobot)
{
  RoutesTestRobot &robot = addRobot(mapData);
  RoutesTestRobot &other = addRobot(mapData, false);
  robot.routeList()->setRouteInProgress(QStringLiteral("Patrol"), 0, true);
  processPostedEvents();
  makeBox(robot.robotId());
  EXPECT_EQ(marked(), "Patrol loop");

  // Other data attached: the mark is taken off and put on again.
  box->setData(nullptr);
  EXPECT_EQ(marked(), "");
  box->setData(mapRoutes());
  EXPECT_EQ(marked(), "Patrol loop");

  // The map's routes change: the list is rebuilt and marked again.
  auto *added = new OvQRouteData(QStringLiteral("Added"), mapData);
  ASSERT_TRUE(mapRoutes()->append(added, true));
  ASSERT_TRUE(processEventsUntil([&] { return rowOf("Added") >= 0; }, WAIT_MS));
  EXPECT_EQ(marked(), "Patrol loop");

  // A goal in progress, then a robot without progress: no mark is left over.
  robot.routeList()->setRouteInProgress(QString(), -1, false);
  robot.routeList()->setGoalInProgress(QStringLiteral("Lab"));
  processPostedEvents();
  EXPECT_EQ(marked(), "< All > in");
  box->setRobotId(other.robotId());
  EXPECT_EQ(marked(), "");
}

TEST_F(RouteListBoxTest, TheMenuOffersWhatTheRobotAndTheRouteAllow)
{
  RoutesTestRobot &robot = addRobot(mapData);
  makeBox(robot.robotId());

  const MenuCase cases[] = {
      {"counted patrol, no loop yet", true, false, "Patrol",
       {"Patrol (Once)", "Patrol (Loop) (disabled)", "-", "Find on map (disabled)"}},
      {"counted patrol with the loop", true, true, "Patrol",
       {"Patrol (Once)", "Patrol (Loop)", "-", "Find on map (disabled)"}},
      {"a route without goals", true, true, "Idle", {"Patrol (Once)", "Patrol (Loop)"}},
      {"no counted patrol", false, true, "Single", {"Find on map (disabled)"}},
      {"no counted patrol, no goals", false, true, "Idle", {}},
  };
  for (const MenuCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestCommander &commander = useRecordingCommander(robot);
    if (c.offersCountedPatrol)
      commander.setState(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT, true);
    box->setPatrolLoopAvailable(c.isLoopAvailable);
    rightClick(rowOf(QString::fromLatin1(c.route)));
    EXPECT_EQ(shownMenu(), c.expected);
  }
}

TEST_F(RouteListBoxTest, TheAllEntryAndEmptySpaceOpenNoMenu)
{
  RoutesTestRobot &robot = addRobot(mapData);
  useRecordingCommander(robot).setState(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT, true);
  makeBox(robot.robotId());
  rightClick(rowOf("< All >"));
  EXPECT_EQ(shownMenu(), std::vector<std::string>{});
  rightClick(-1);
  EXPECT_EQ(shownMenu(), std::vector<std::string>{});
  rightClick(rowOf("Patrol"));
  EXPECT_FALSE(shownMenu().empty());
}

TEST_F(RouteListBoxTest, TheMenuPatrolsOnceOrInALoopAndFindsTheRoute)
{
  RoutesTestRobot &robot = addRobot(mapData);
  ASSERT_NO_FATAL_FAILURE(connectServer(robot, {"patrolRouteCount"}));
  makeBox(robot.robotId());
  box->setPatrolLoopAvailable(true);
  QSignalSpy found(box.get(), &CorvanRouteListBox::findRouteOnMap);

  rightClick(rowOf("Patrol"));
  box->popupAction(CorvanRouteListBox::PATROL_ONCE_ID)->trigger();
  EXPECT_EQ(received(), std::vector<std::string>{"patrolRouteCount Patrol 1"});

  // The mark replaces the item the menu was opened on; the menu still acts
  // on its route.
  rightClick(rowOf("Patrol"));
  robot.routeList()->setRouteInProgress(QStringLiteral("Patrol"), 0, false);
  processPostedEvents();
  ASSERT_EQ(marked(), "Patrol in");
  box->popupAction(CorvanRouteListBox::PATROL_LOOP_ID)->trigger();
  EXPECT_EQ(received(), std::vector<std::string>{"patrolRouteCount Patrol -1"});

  // (The entry is disabled without a map pane to find things on.)
  rightClick(rowOf("Single"));
  ASSERT_NE(box->popupAction(CorvanRouteListBox::FIND_ON_MAP_ID), nullptr);
  box->handlePopupActivated(CorvanRouteListBox::FIND_ON_MAP_ID);
  ASSERT_EQ(found.count(), 1);
  EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("Single"));
  EXPECT_EQ(received(), std::vector<std::string>{});

  // A route that left the list is not patrolled.
  rightClick(rowOf("Patrol"));
  box->setData(nullptr);
  box->handlePopupActivated(CorvanRouteListBox::PATROL_ONCE_ID);
  EXPECT_EQ(received(), std::vector<std::string>{});
}
