// The routes and goals box: which buttons a robot gets, what patrolling,
// going to a goal and resuming send the robot's server, and how the box
// follows the robot's map.

#include "CorvanRoutesGoalsBox2.h"

#include "CorvanRouteListBox.h"
#include "CorvanRouteTaskListView.h"
#include "OvQButtonWithPopup.h"
#include "OvQListBox.h"
#include "OvQPopupMenu.h"
#include "OvQPushButton.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"
#include "RoutesTestSupport.h"
#include "window/MainWindowTestSupport.h"

#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test builds its box with makeBox() and then drives it through the lists, the buttons or the
// handlers. RoutesFixture supplies the map, the robots and a server whose requests received()
// hands over. Each call of received() gives only what came since the one before, so a check that
// expects an empty list also proves that nothing extra was sent.
class RoutesGoalsBoxTest : public RoutesFixture
{
protected:
  // Drops only the box. The spies keep what they recorded after their sender is gone, until the
  // next makeBox() or the end of the fixture replaces them.
  void destroyWidgets() override { box.reset(); }

  /// The box built for the robot and bound to it, as the pane does, shown
  /// offscreen.
  CorvanRoutesGoalsBox2 &makeBox(int robotId)
  {
    // The new box is complete before the assignment destroys the previous one, so a test that
    // calls makeBox() in a loop has two boxes for a moment.
    box = std::make_unique<CorvanRoutesGoalsBox2>(robotId, nullptr, "routesGoalsBox");
    // Both spies are attached before setRobotId(), because binding the robot already selects a
    // route entry and a goal; attached later, they would miss those first signals.
    highlights = std::make_unique<QSignalSpy>(box.get(), &CorvanRoutesGoalsBox2::routeHighlighted);
    coords = std::make_unique<QSignalSpy>(box.get(), &CorvanRoutesGoalsBox2::coordHighlighted);
    box->setRobotId(robotId);
    // The mouse tests click at item rectangles, which need a box that has a real size and has been
    // laid out.
    box->resize(260, 460);
    box->show();
    processPostedEvents();
    return *box;
  }

  // Both accessors go through the current box each time, so they never return a list of a box that
  // makeBox() has replaced. goals() is null when the preferences hide the goals.
  OvQListBox *routes() { return box->routeListBox()->listBox(); }
  CorvanRouteTaskListView *goals() { return box->routeTaskListView(); }

  void selectRoute(const QString &text)
  {
    const QList<QListWidgetItem *> found = routes()->findItems(text, Qt::MatchExactly);
    // The assertion guards first() against an empty result. It leaves only this helper, so the
    // calling test carries on with whatever was selected before.
    ASSERT_FALSE(found.isEmpty()) << qPrintable(text);
    routes()->setCurrentItem(found.first());
    processPostedEvents();
  }

  // The search goes depth first and takes the first match, so in a route view the route's own
  // top-level item comes before the goals below it. goalItem("Patrol") with that route shown is
  // therefore the route itself. Null when no item has the text.
  QTreeWidgetItem *goalItem(const QString &text)
  {
    for (QTreeWidgetItemIterator iter(goals()); *iter != nullptr; ++iter)
    {
      if ((*iter)->text(0) == text)
        return *iter;
    }
    return nullptr;
  }

  void selectGoal(const QString &text)
  {
    QTreeWidgetItem *item = goalItem(text);
    ASSERT_NE(item, nullptr) << qPrintable(text);
    goals()->setCurrentItem(item);
    processPostedEvents();
  }

  /// The texts of the goal list's top-level items.
  QStringList topGoalTexts()
  {
    QStringList texts;
    // Children are left out on purpose: with all goals shown the goals are at the top, while with
    // a route shown the only top-level item is the route and its goals lie beneath it.
    for (int i = 0; i < goals()->topLevelItemCount(); ++i)
      texts << goals()->topLevelItem(i)->text(0);
    return texts;
  }

  // "(none)" stands for no signal at all and so differs from a signal that carried an empty name,
  // which several tests expect after a selection that names nothing.
  static QString lastText(QSignalSpy &spy)
  {
    return spy.isEmpty() ? QStringLiteral("(none)") : spy.last().at(0).toString();
  }

  std::unique_ptr<CorvanRoutesGoalsBox2> box;
  std::unique_ptr<QSignalSpy> highlights;
  std::unique_ptr<QSignalSpy> coords;
};

// One set of offered commands and the button it leads to. isLoopAvailable is compared only when
// hasPopup is true, and in a row with null text nothing after the check for the missing button is
// compared.
struct ButtonCase
{
  const char *label;
  std::vector<int> offered;
  const char *text; // null: no Patrol button
  const char *toolTip;
  bool hasPopup;
  bool isContinuous;
  bool isLoopAvailable;
};

// A route entry to select and the requests, in order, that going to the goal Lab must then send.
struct GoToCase
{
  const char *label;
  const char *route;
  std::vector<std::string> expected;
};

// Offers both the looping patrol, made of two requests, and the counted one, so the box gets the
// popup that chooses between them.
const std::vector<std::string> PATROL_REQUESTS = {"switchToRoute", "patrol", "patrolRouteCount"};

} // namespace

TEST_F(RoutesGoalsBoxTest, ThePatrolButtonFollowsTheCommandsTheRobotOffers)
{
  const int loop = OvQRobotCommands::PATROL_ROUTE;
  const int counted = OvQRobotCommands::PATROL_ROUTE_WITH_COUNT;
  const int pause = OvQRobotCommands::PAUSE_SCHEDULER;
  // Both patrol commands together give a popup with the loop as the mode; adding PAUSE_SCHEDULER
  // to the same two turns the mode to once and disables the loop entry. A single patrol command
  // gives no popup, and the text without a mode in brackets belongs to PATROL_ROUTE alone.
  const ButtonCase cases[] = {
      {"both patrols", {loop, counted}, "&Patrol (Loop)", "Send robot to patrol selected route continuously", true,
       true, true},
      {"both patrols and a scheduler to pause", {loop, counted, pause}, "&Patrol (Once)",
       "Send robot to patrol selected route once", true, false, false},
      {"only the counted patrol", {counted}, "&Patrol (Once)", "Send robot to patrol selected route once", false, false,
       true},
      {"only the looping patrol", {loop}, "&Patrol", "Send robot to patrol selected route continuously", false, true,
       true},
      {"no patrol", {}, nullptr, nullptr, false, true, true},
  };
  for (const ButtonCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // Each row gets its own robot and commander, so commands switched on for one row do not carry
    // over into the next. They are switched on before makeBox(), so the box meets the full offer
    // when it is built.
    RoutesTestRobot &robot = addRobot(mapData);
    TestCommander &commander = useRecordingCommander(robot);
    for (int id : c.offered)
      commander.setState(id, true);
    makeBox(robot.robotId());
    EXPECT_TRUE(box->hasRouteList());
    if (c.text == nullptr)
    {
      EXPECT_EQ(box->patrolButton(), nullptr);
      // Everything below reads the button, which is null in this row.
      continue;
    }
    ASSERT_NE(box->patrolButton(), nullptr);
    EXPECT_EQ(box->patrolButton()->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(box->patrolButton()->toolTip(), QString::fromLatin1(c.toolTip));
    EXPECT_EQ(box->patrolPopup() != nullptr, c.hasPopup);
    EXPECT_EQ(box->isContinuousPatrol(), c.isContinuous);
    if (c.hasPopup)
    {
      EXPECT_EQ(box->patrolPopupAction(CorvanRoutesGoalsBox2::PATROL_LOOP_ID)->isEnabled(), c.isLoopAvailable);
      // The check marks exclude each other and follow the mode. In the PAUSE_SCHEDULER row the
      // loop entry is disabled and unchecked while the once entry is checked.
      EXPECT_EQ(box->patrolPopupAction(CorvanRoutesGoalsBox2::PATROL_LOOP_ID)->isChecked(), c.isContinuous);
      EXPECT_EQ(box->patrolPopupAction(CorvanRoutesGoalsBox2::PATROL_ONCE_ID)->isChecked(), !c.isContinuous);
      EXPECT_EQ(box->isPatrolLoopAvailable(), c.isLoopAvailable);
      // The lists' loop entries follow.
      EXPECT_EQ(box->routeListBox()->isPatrolLoopAvailable(), c.isLoopAvailable);
      EXPECT_EQ(goals()->isPatrolLoopAvailable(), c.isLoopAvailable);
    }
    // The button patrols only a route, not the All entry.
    EXPECT_FALSE(box->patrolButton()->isEnabled());
    // Binding the robot left the All entry current, so it is this selection that has to enable the
    // button.
    selectRoute(QStringLiteral("Patrol"));
    EXPECT_TRUE(box->patrolButton()->isEnabled());
  }
}

TEST_F(RoutesGoalsBoxTest, PatrolSendsTheSelectedRouteInTheModeChosen)
{
  RoutesTestRobot &robot = addRobot(mapData);
  ASSERT_NO_FATAL_FAILURE(connectServer(robot, PATROL_REQUESTS));
  makeBox(robot.robotId());
  ASSERT_NE(box->patrolPopup(), nullptr);

  // The All entry is no route.
  box->patrolSelectedRoute();
  // The call goes straight to the patrol method, so the method itself has to turn the All entry
  // down, whatever the state of the button.
  EXPECT_EQ(received(), std::vector<std::string>{});

  selectRoute(QStringLiteral("Patrol"));
  box->patrolButton()->click();
  // A looping patrol takes two requests, and the order matters: the route is switched first, since
  // "patrol" itself carries no route name. A counted patrol names the route and the count in one
  // request.
  EXPECT_EQ(received(), (std::vector<std::string>{"switchToRoute Patrol", "patrol"}));

  // "Once" in the popup sets the mode and patrols at once.
  box->patrolPopupAction(CorvanRoutesGoalsBox2::PATROL_ONCE_ID)->trigger();
  EXPECT_EQ(box->patrolButton()->text(), QStringLiteral("&Patrol (Once)"));
  // The argument is the number of requests to wait for: one for a counted patrol, two for the
  // loop's switchToRoute and patrol.
  ASSERT_TRUE(waitReceived(1));
  EXPECT_EQ(received(), std::vector<std::string>{"patrolRouteCount Patrol 1"});

  // A double click and Return on a route patrol it too.
  const QRect singleRect = routes()->visualItemRect(routes()->findItems("Single", Qt::MatchExactly).first());
  // The plain click makes Single current and must send nothing. The check after the double click
  // expects one request for both gestures together, so a click that patrolled as well would show
  // up as a second one.
  QTest::mouseClick(routes()->viewport(), Qt::LeftButton, Qt::NoModifier, singleRect.center());
  QTest::mouseDClick(routes()->viewport(), Qt::LeftButton, Qt::NoModifier, singleRect.center());
  EXPECT_EQ(received(), std::vector<std::string>{"patrolRouteCount Single 1"});
  // Return acts on the current item, which is still Single from the clicks above.
  QTest::keyClick(routes(), Qt::Key_Return);
  EXPECT_EQ(received(), std::vector<std::string>{"patrolRouteCount Single 1"});

  box->patrolPopupAction(CorvanRoutesGoalsBox2::PATROL_LOOP_ID)->trigger();
  ASSERT_TRUE(waitReceived(2));
  EXPECT_EQ(received(), (std::vector<std::string>{"switchToRoute Single", "patrol"}));
}

TEST_F(RoutesGoalsBoxTest, SingleClickModePatrolsOnceWithoutButtonsAndStoresTheMode)
{
  prefs.setSingleClickMode(true);
  // Starts from the opposite of the expected mode, so the later check that the preference is false
  // proves that the box wrote it. Both preferences are set before the box is built.
  prefs.setContinuousPatrol(true);
  RoutesTestRobot &robot = addRobot(mapData);
  // The server offers patrolling and resuming in full, so the missing buttons can only come from
  // the single click mode.
  ASSERT_NO_FATAL_FAILURE(connectServer(robot, {"switchToRoute", "patrol", "patrolRouteCount", "resumePatrolRoute"}));
  makeBox(robot.robotId());
  EXPECT_EQ(box->patrolButton(), nullptr);
  EXPECT_EQ(box->resumeButton(), nullptr);
  EXPECT_FALSE(prefs.isContinuousPatrol());

  const QRect rect = routes()->visualItemRect(routes()->findItems("Patrol", Qt::MatchExactly).first());
  QTest::mouseClick(routes()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  // One click is enough, and the count is 1 although the server also offers the loop.
  EXPECT_EQ(received(), std::vector<std::string>{"patrolRouteCount Patrol 1"});
}

TEST_F(RoutesGoalsBoxTest, GoToSendsTheGoalWithinTheRouteOrAlone)
{
  RoutesTestRobot &robot = addRobot(mapData);
  // Both ways to name a goal within a route are offered here, and the indexed one has to win.
  ASSERT_NO_FATAL_FAILURE(
      connectServer(robot, {"gotoGoal", "switchToRoute", "gotoRouteGoal", "gotoIndexedRouteGoal"}));
  makeBox(robot.robotId());
  ASSERT_NE(box->goToButton(), nullptr);

  // The number after the goal is its position in the route, counted from 0: Lab comes after
  // Kitchen in Patrol and gets 1, but is the first goal of Single and gets 0. Among all goals
  // there is no route to switch to and no position to send.
  const GoToCase cases[] = {
      {"a goal of a route", "Patrol", {"switchToRoute Patrol", "gotoIndexedRouteGoal Lab 1"}},
      {"the same goal in another route", "Single", {"switchToRoute Single", "gotoIndexedRouteGoal Lab 0"}},
      {"a goal of all goals", "< All >", {"gotoGoal Lab"}},
  };
  for (const GoToCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    selectRoute(QString::fromLatin1(c.route));
    // The goal has to be selected after the route, because selecting a route gives the goal list
    // new data and so new items.
    selectGoal(QStringLiteral("Lab"));
    EXPECT_TRUE(box->goToButton()->isEnabled());
    EXPECT_EQ(lastText(*coords), QStringLiteral("Lab"));
    box->goToButton()->click();
    EXPECT_EQ(received(), c.expected);
    // A double click on the goal does the same.
    box->handleRouteTaskDoubleClicked(goalItem(QStringLiteral("Lab")), QPoint(), 0);
    // The whole sequence is expected again, switchToRoute included, even though the robot was sent
    // to that route a moment ago.
    EXPECT_EQ(received(), c.expected);
  }

  // The route's own item is no goal: Go To is disabled and a double click
  // sends nothing.
  selectRoute(QStringLiteral("Patrol"));
  selectGoal(QStringLiteral("Patrol"));
  EXPECT_FALSE(box->goToButton()->isEnabled());
  // Selecting the route's item sends an empty name, so the map does not keep showing Lab from the
  // last case.
  EXPECT_EQ(lastText(*coords), QString());
  box->handleRouteTaskDoubleClicked(goalItem(QStringLiteral("Patrol")), QPoint(), 0);
  EXPECT_EQ(received(), std::vector<std::string>{});
}

TEST_F(RoutesGoalsBoxTest, GoToOnARobotWithoutIndexedGoalsSendsTheRouteGoal)
{
  RoutesTestRobot &robot = addRobot(mapData);
  // Without gotoIndexedRouteGoal the route is still switched first, but the goal goes by name
  // alone, with no position. The goal list's own menu differs here: with the same server offer it
  // sends the plain gotoGoal.
  ASSERT_NO_FATAL_FAILURE(connectServer(robot, {"gotoGoal", "switchToRoute", "gotoRouteGoal"}));
  makeBox(robot.robotId());
  selectRoute(QStringLiteral("Patrol"));
  selectGoal(QStringLiteral("Lab"));
  box->goToButton()->click();
  EXPECT_EQ(received(), (std::vector<std::string>{"switchToRoute Patrol", "gotoRouteGoal Lab"}));
}

TEST_F(RoutesGoalsBoxTest, SelectingRoutesShowsTheirGoalsAndTellsTheMap)
{
  RoutesTestRobot &robot = addRobot(mapData);
  useRecordingCommander(robot).setState(OvQRobotCommands::GO_TO_GOAL, true);
  makeBox(robot.robotId());

  // The map's initialization selects the All entry: every goal, the first
  // one current.
  EXPECT_TRUE(box->routeListBox()->isAllSelected());
  // The signal writes the entry as "<All>", without the spaces that the list shows in "< All >".
  EXPECT_EQ(lastText(*highlights), QStringLiteral("<All>"));
  // The All view shows the map's own goal list, whereas a route view shows a private list that the
  // box owns and names after the route.
  EXPECT_EQ(goals()->taskListData(), mapData->taskList(OvQMapData::GOAL_TASK_LIST));
  ASSERT_NE(goals()->currentItem(), nullptr);
  EXPECT_EQ(goals()->currentItem(), goals()->topLevelItem(0));
  EXPECT_TRUE(topGoalTexts().contains(QStringLiteral("Kitchen")));

  selectRoute(QStringLiteral("Patrol"));
  EXPECT_EQ(lastText(*highlights), QStringLiteral("Patrol"));
  ASSERT_NE(box->routeTaskList(), nullptr);
  EXPECT_EQ(goals()->taskListData(), box->routeTaskList());
  EXPECT_EQ(box->routeTaskList()->taskListName(), QStringLiteral("Patrol"));
  EXPECT_EQ(topGoalTexts(), QStringList({"Patrol"}));
  EXPECT_NE(goalItem(QStringLiteral("Kitchen")), nullptr);
  EXPECT_NE(goalItem(QStringLiteral("Lab")), nullptr);

  // The same route again tells nothing; nothing selected tells an empty
  // name.
  const int count = highlights->count();
  // Row 0 is the All entry, yet Patrol is still the current item. No new signal may follow, so
  // what counts is the current item and not the row passed in.
  box->handleRouteHighlighted(0);
  EXPECT_EQ(highlights->count(), count);
  routes()->setCurrentItem(nullptr);
  // An empty name was really sent; had nothing been sent, the last text would still be "Patrol".
  EXPECT_EQ(lastText(*highlights), QString());
}

TEST_F(RoutesGoalsBoxTest, ResumeIsOfferedOnlyForTheResumableRoute)
{
  RoutesTestRobot &robot = addRobot(mapData);
  ASSERT_NO_FATAL_FAILURE(connectServer(robot, {"switchToRoute", "patrol", "patrolRouteCount", "resumePatrolRoute"}));
  makeBox(robot.robotId());
  ASSERT_NE(box->resumeButton(), nullptr);
  // This general text is shown as long as no route can be resumed.
  EXPECT_EQ(box->resumeButton()->toolTip(), QStringLiteral("Resume patrolling an interrupted route."));

  robot.routeList()->setRouteResumable(QStringLiteral("Single"), true);
  processPostedEvents();
  selectRoute(QStringLiteral("Patrol"));
  // The button depends on the selection and the resumable route together: Single can be resumed,
  // but Patrol is selected, so the tooltip says which route to pick.
  EXPECT_FALSE(box->resumeButton()->isEnabled());
  EXPECT_EQ(box->resumeButton()->toolTip(),
            QStringLiteral("Resume patrolling route Single.\nSelect Single in the route list first."));

  selectRoute(QStringLiteral("Single"));
  // Has to hold before the click, since Qt ignores click() on a disabled button and the next check
  // would then fail for a less obvious reason.
  ASSERT_TRUE(box->resumeButton()->isEnabled());
  box->resumeButton()->click();
  EXPECT_EQ(received(), std::vector<std::string>{"resumePatrolRoute Single"});

  // No longer resumable: the button goes off and a click sends nothing.
  robot.routeList()->setRouteResumable(QStringLiteral("Single"), false);
  processPostedEvents();
  EXPECT_FALSE(box->resumeButton()->isEnabled());
  // A click on the disabled button would never reach the handler, so it is called directly to show
  // that it checks for a resumable route itself.
  box->handleResumeClicked();
  EXPECT_EQ(received(), std::vector<std::string>{});
  EXPECT_EQ(box->resumeButton()->toolTip(), QStringLiteral("Resume patrolling an interrupted route."));

  // A name that reads as markup is shown as written.
  robot.routeList()->setRouteResumable(QStringLiteral("<b>Night</b>"), true);
  processPostedEvents();
  QTextDocument shown;
  // Reads the tooltip as rich text, the way a tooltip with markup is displayed. An unescaped name
  // would lose its tags here and come out as plain "Night", so finding the tags in the plain text
  // proves the escaping.
  shown.setHtml(box->resumeButton()->toolTip());
  EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("Resume patrolling route <b>Night</b>.")))
      << qPrintable(box->resumeButton()->toolTip());
}

TEST_F(RoutesGoalsBoxTest, TheListsEmptyWhenTheShownMapGoesOrTheRobotLeavesIt)
{
  RoutesTestRobot &robot = addRobot(mapData);
  useRecordingCommander(robot);
  makeBox(robot.robotId());
  // Without entries to begin with, the checks for empty lists further down would prove nothing.
  ASSERT_GT(routes()->count(), 0);
  ASSERT_GT(goals()->topLevelItemCount(), 0);

  // The signal goes out for each map and names it, so the box has to compare the name with that of
  // its own map.
  emit OvQEnv::getIt()->aboutToDeleteMapData(QStringLiteral("other.map"));
  EXPECT_GT(routes()->count(), 0);
  EXPECT_GT(goals()->topLevelItemCount(), 0);
  EXPECT_EQ(box->mapData(), mapData);

  // Only the announcement is sent and the map itself stays alive, which is why the same robot can
  // be bound again below and find its routes.
  emit OvQEnv::getIt()->aboutToDeleteMapData(QStringLiteral("routes.map"));
  EXPECT_EQ(routes()->count(), 0);
  EXPECT_EQ(goals()->topLevelItemCount(), 0);
  EXPECT_EQ(box->mapData(), nullptr);
  EXPECT_EQ(box->routeTaskList(), nullptr);

  // Bound again, the map comes back; then the robot leaves it.
  box->setRobotId(robot.robotId());
  EXPECT_GT(routes()->count(), 0);
  mapData->removeRobotId(robot.robotId());
  // The box learns of the robot's leaving through the event loop, so the test runs events until
  // the list is empty or the time is up.
  ASSERT_TRUE(processEventsUntil([&] { return routes()->count() == 0; }, WAIT_MS));
  EXPECT_EQ(goals()->topLevelItemCount(), 0);
}

// The last robot on a map shuts down first, then its map goes: forgetting
// the map needs nothing of the robot's toolkit.
TEST_F(RoutesGoalsBoxTest, TheMapGoingAfterItsRobotsToolkitEmptiesTheListsQuietly)
{
  RoutesTestRobot &robot = addRobot(mapData);
  useRecordingCommander(robot);
  makeBox(robot.robotId());
  ASSERT_GT(routes()->count(), 0);

  // Installed before the toolkit is removed, so that messages from that step and from the map's
  // going are both caught.
  QtMessageCapture messages;
  // The box is still bound to this robot id when the map notice comes, but no toolkit can be found
  // for it any more.
  OvQEnv::getIt()->removeToolkit(robot.robotId());
  processPostedEvents();
  emit OvQEnv::getIt()->aboutToDeleteMapData(QStringLiteral("routes.map"));
  EXPECT_EQ(routes()->count(), 0);
  EXPECT_EQ(goals()->topLevelItemCount(), 0);
  EXPECT_EQ(box->mapData(), nullptr);
  EXPECT_FALSE(messages.contains(QStringLiteral("ASSERT:")));
}

TEST_F(RoutesGoalsBoxTest, TheMapNoticesOfARobotNoLongerShownAreIgnored)
{
  RoutesTestRobot &first = addRobot(mapData);
  // Both robots are on the same map, so only the sender of a notice tells whether it concerns the
  // box.
  RoutesTestRobot &second = addRobot(mapData);
  useRecordingCommander(first);
  useRecordingCommander(second);
  makeBox(first.robotId());
  box->setRobotId(second.robotId());
  ASSERT_GT(routes()->count(), 0);

  // The first robot's map is gone: not the business of the box any more.
  emit first.mapDataLoaded(QString(), false);
  EXPECT_GT(routes()->count(), 0);
  EXPECT_EQ(box->mapData(), mapData);

  // The same notice from the robot now shown does empty the box, which proves that the first one
  // was ignored because of its sender and not because of its content.
  emit second.mapDataLoaded(QString(), false);
  EXPECT_EQ(routes()->count(), 0);
  EXPECT_EQ(box->mapData(), nullptr);
}

TEST_F(RoutesGoalsBoxTest, HiddenGoalsLeaveOnlyTheRoutes)
{
  // Set before the box is built, since the goal list and its button are then never made.
  prefs.setHiddenItems({QStringLiteral("Goals")});
  RoutesTestRobot &robot = addRobot(mapData);
  TestCommander &commander = useRecordingCommander(robot);
  // GO_TO_GOAL is switched on, so the missing Go To button can only be due to the hidden goals.
  for (int id : {OvQRobotCommands::PATROL_ROUTE, OvQRobotCommands::GO_TO_GOAL})
    commander.setState(id, true);
  makeBox(robot.robotId());
  EXPECT_EQ(goals(), nullptr);
  EXPECT_EQ(box->goToButton(), nullptr);
  EXPECT_TRUE(routes()->findItems(QStringLiteral("< All >"), Qt::MatchExactly).isEmpty());
  // The four routes of the map: Hidden, Idle, Patrol and Single. The All entry would make it five;
  // it exists to show every goal and has no use without the goal list.
  EXPECT_EQ(routes()->count(), 4);
}

TEST_F(RoutesGoalsBoxTest, ARobotWithoutRoutesGetsOnlyTheGoals)
{
  // A map with one goal and no routes. Together with a robot that has no route list data, it
  // leaves the box nothing to fill a route list with.
  OvQMapData *goalsOnly = addMap(QStringLiteral("goals.map"), "2D-Map-Ex2\n"
                                                               "Sources: SickLaser\n"
                                                               "MinPos: -3000 -3000\n"
                                                               "MaxPos: 3000 3000\n"
                                                               "NumPoints: 0\n"
                                                               "PointsAreSorted: false\n"
                                                               "Resolution: 100\n"
                                                               "MapInfo: GoalType \"Name=Goal\"\n"
                                                               "Vivaz: Goal -1500 0 0.000000 \"\" ICON \"Kitchen\"\n"
                                                               "DATA\n");
  RoutesTestRobot &robot = addRobot(goalsOnly, false);
  useRecordingCommander(robot).setState(OvQRobotCommands::GO_TO_GOAL, true);
  makeBox(robot.robotId());
  EXPECT_FALSE(box->hasRouteList());
  ASSERT_NE(goals(), nullptr);
  EXPECT_EQ(goals()->taskListData(), goalsOnly->taskList(OvQMapData::GOAL_TASK_LIST));
  EXPECT_TRUE(topGoalTexts().contains(QStringLiteral("Kitchen")));
  EXPECT_NE(box->goToButton(), nullptr);

  // Robot 0 disables the box.
  box->setRobotId(0);
  EXPECT_FALSE(box->isEnabled());
}

namespace
{
/// The box inside a program whose main window exists: the window's
/// preferences hold the patrol mode and its map pane finds things.
class RoutesGoalsBoxWindowTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    // The order counts: the robot is built on the map's data, and commander() needs the robot's
    // id.
    map = std::make_unique<RegisteredMap>(QStringLiteral("window-routes.map"), routesBoxMapText());
    robot = std::make_unique<RoutesTestRobot>(OvQEnv::getIt()->getNextRobotId(), map->mapData, true);
    robot->setCommander(&commander());
    robot->setInit(true);
    robot->setConnected(true);
    // Both patrols are offered and no PAUSE_SCHEDULER, so the popup exists with its loop entry
    // available and the mode is left to the preference.
    for (int id : {OvQRobotCommands::PATROL_ROUTE, OvQRobotCommands::PATROL_ROUTE_WITH_COUNT,
                   OvQRobotCommands::PATROL_ROUTE_FROM_INDEX, OvQRobotCommands::GO_TO_GOAL})
      commander().setState(id, true);
    processPostedEvents();
  }

  TestCommander &commander()
  {
    // Made on first use, because the commander takes the robot's id and the robot exists only once
    // SetUp() has built it.
    if (!myCommander)
      myCommander = std::make_unique<TestCommander>(robot->robotId());
    return *myCommander;
  }

  // Declared first: they go after the window, which TearDown() removes.
  std::unique_ptr<RegisteredMap> map;
  // Members are destroyed in reverse order: the robot goes first, then the commander it points to,
  // then the map.
  std::unique_ptr<TestCommander> myCommander;
  std::unique_ptr<RoutesTestRobot> robot;
};
} // namespace

TEST_F(RoutesGoalsBoxWindowTest, ThePatrolModeComesFromThePreferencesAndIsWrittenBackOnEveryPatrol)
{
  useStandInPanes();
  makeWindow(robot->robotId());
  prefs->setContinuousPatrol(false);
  // A local box ends with the test body, before TearDown() removes the window whose preferences it
  // uses.
  CorvanRoutesGoalsBox2 box(robot->robotId(), nullptr, "routesGoalsBox");
  box.setRobotId(robot->robotId());
  EXPECT_FALSE(box.isContinuousPatrol());
  EXPECT_EQ(box.patrolButton()->text(), QStringLiteral("&Patrol (Once)"));

  prefs->setContinuousPatrol(true);
  // Binding the same robot again is enough to make the box read the preference anew.
  box.setRobotId(robot->robotId());
  EXPECT_TRUE(box.isContinuousPatrol());
  EXPECT_EQ(box.patrolButton()->text(), QStringLiteral("&Patrol (Loop)"));

  // Choosing "Once" patrols and writes the mode back.
  box.routeListBox()->listBox()->setCurrentRow(1);
  box.handlePatrolPopupActivated(CorvanRoutesGoalsBox2::PATROL_ONCE_ID);
  // The preference is given time to change while events run, instead of being read right after the
  // call.
  EXPECT_TRUE(waitGui([&] { return !prefs->isContinuousPatrol(); }));
}

TEST_F(RoutesGoalsBoxWindowTest, FindOnMapIsOfferedWhileTheMapPaneShows)
{
  useStandInPanes();
  makeWindow(robot->robotId());
  // The window has to be visible for its map pane to count as showing; in the tests without a
  // window the same menu entry is disabled.
  showWindow();
  CorvanRoutesGoalsBox2 box(robot->robotId(), nullptr, "routesGoalsBox");
  box.setRobotId(robot->robotId());
  OvQListBox *list = box.routeListBox()->listBox();
  const QList<QListWidgetItem *> patrol = list->findItems(QStringLiteral("Patrol"), Qt::MatchExactly);
  ASSERT_FALSE(patrol.isEmpty());
  // Called directly with the item and a position, so the test needs no real right-click and does
  // not depend on where the item is drawn.
  box.routeListBox()->handleContextMenuRequested(patrol.first(), QPoint(10, 10));
  QAction *find = box.routeListBox()->popupAction(CorvanRouteListBox::FIND_ON_MAP_ID);
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isEnabled());
  // Closes the menu before the box that owns it goes out of scope.
  box.routeListBox()->popupMenu()->hide();
}
