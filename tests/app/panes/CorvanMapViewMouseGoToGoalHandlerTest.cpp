// Double-clicking goals of the map: the highlight that follows the pointer
// and the commands the robot's server receives over a real connection.

#include "CorvanMapViewMouseGoToGoalHandler.h"

#include "CorvanMapViewModeManager.h"
#include "MapModesTestSupport.h"
#include "OvQClientRobotCommander.h"
#include "OvQInputCodes.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

namespace
{
/// A robot on a scripted server whose client commander sends what the
/// handler asks, the goal map in an offscreen view and the handler, made as
/// the mode manager makes it and installed.
class GoToGoalHandlerTest : public ProducerTest
{
protected:
  void SetUp() override
  {
    for (const char *name : {"gotoGoal", "switchToRoute", "gotoRouteGoal", "marker"})
      offer(name);
    ASSERT_NO_FATAL_FAILURE(connect());
    robot->setRobotCommander(new OvQClientRobotCommander(ROBOT_ID, QStringLiteral("localhost"), &client));
    handler = std::make_unique<CorvanMapViewMouseGoToGoalHandler>(ROBOT_ID, scene.view.get(),
                                                                  OvQInputCodes::LEFT_BUTTON, 0);
    handler->install(scene.view.get());
  }
  void TearDown() override
  {
    handler.reset();
    ProducerTest::TearDown();
  }

  /// What the server received for the goal requests, as "request text", in
  /// order.
  std::vector<std::string> received()
  {
    EXPECT_TRUE(flushClient("marker"));
    std::vector<std::string> requests;
    for (const ScriptedPacket &packet : server.packets())
    {
      const std::string name = server.nameOf(packet.command);
      if (name.empty() || name == "marker")
        continue;
      WireReader reader(packet.data);
      requests.push_back(name + " " + reader.str());
    }
    return requests;
  }

  /// Points at the goal and double-clicks it.
  void doubleClickGoal(QPoint pixel, Qt::MouseButton button = Qt::LeftButton,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    scene.move(pixel);
    scene.doubleClick(pixel, button, modifiers);
  }

  GoalMapScene scene;
  std::unique_ptr<CorvanMapViewMouseGoToGoalHandler> handler;
};

struct RouteCase
{
  const char *label;
  const char *foundRoute;
  bool isSelected;
  std::vector<std::string> expected;
};

} // namespace

TEST_F(GoToGoalHandlerTest, TheGoalUnderThePointerIsHighlightedAndOnlyItsOwnHighlightIsTakenAway)
{
  scene.move(scene.kitchen());
  EXPECT_EQ(scene.view->focusItem(), scene.item(QStringLiteral("Kitchen")));
  // A goal of the map's own type registered under "Goal" is a goal too.
  scene.move(scene.counter());
  EXPECT_EQ(scene.view->focusItem(), scene.item(QStringLiteral("Counter")));
  scene.move(scene.empty());
  EXPECT_EQ(scene.view->focusItem(), nullptr);

  // A dock is no goal; a highlight someone else set stays.
  OvQMapCoordItem *dock = scene.item(QStringLiteral("Dock1"));
  ASSERT_NE(dock, nullptr);
  scene.view->setFocusItem(dock);
  scene.move(scene.dock());
  scene.move(scene.empty());
  EXPECT_EQ(scene.view->focusItem(), dock);
}

TEST_F(GoToGoalHandlerTest, ADoubleClickSendsThePlainGoalOrTheGoalWithinTheRouteFoundOnTheMap)
{
  const RouteCase cases[] = {
      {"no route found", "", false, {"gotoGoal Kitchen"}},
      {"a route found, goal selected with it", "Tour", true, {"switchToRoute Tour", "gotoRouteGoal Kitchen"}},
      {"a route found, goal not on it", "Tour", false, {"gotoGoal Kitchen"}},
      {"the route forgotten, goal still selected", "", true, {"gotoGoal Kitchen"}},
      {"all routes", "<All>", true, {"gotoGoal Kitchen"}},
  };
  OvQMapCoordItem *kitchen = scene.item(QStringLiteral("Kitchen"));
  ASSERT_NE(kitchen, nullptr);
  for (const RouteCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    server.clearPackets();
    scene.map()->clearSelection(false);
    if (c.isSelected)
      scene.map()->selectItem(kitchen, false);
    handler->handleFindRoute(QString::fromLatin1(c.foundRoute));

    doubleClickGoal(scene.kitchen());
    EXPECT_EQ(received(), c.expected);
    scene.move(scene.empty());
  }
}

TEST_F(GoToGoalHandlerTest, ACustomGoalTypeIsSentLikeAGoal)
{
  doubleClickGoal(scene.counter());
  EXPECT_EQ(received(), std::vector<std::string>{"gotoGoal Counter"});
}

TEST_F(GoToGoalHandlerTest, OnlyTheHandlersButtonAndModifiersSendAndEmptyMapClearsTheSelection)
{
  doubleClickGoal(scene.lab(), Qt::LeftButton, Qt::ShiftModifier);
  doubleClickGoal(scene.lab(), Qt::RightButton);
  EXPECT_EQ(received(), std::vector<std::string>{});

  OvQMapCoordItem *lab = scene.item(QStringLiteral("Lab"));
  scene.map()->selectItem(lab, false);
  QSignalSpy selection(scene.map(), &OvQMap::selectionChanged);
  scene.move(scene.empty());
  scene.doubleClick(scene.empty(), Qt::RightButton, Qt::ShiftModifier);
  EXPECT_FALSE(lab->isSelected());
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(received(), std::vector<std::string>{});
}

TEST_F(GoToGoalHandlerTest, UninstallingForgetsTheHighlightedGoalButKeepsTheFoundRoute)
{
  handler->handleFindRoute(QStringLiteral("Tour"));
  scene.move(scene.lab());
  handler->uninstall(scene.view.get());
  EXPECT_EQ(scene.view->focusItem(), scene.item(QStringLiteral("Lab"))) << "the view keeps its highlight";

  // The view's double-clicks no longer reach it.
  scene.doubleClick(scene.lab(), Qt::LeftButton);
  EXPECT_EQ(received(), std::vector<std::string>{});

  handler->install(scene.view.get());
  scene.map()->selectItem(scene.item(QStringLiteral("Lab")), false);
  doubleClickGoal(scene.lab());
  EXPECT_EQ(received(), (std::vector<std::string>{"switchToRoute Tour", "gotoRouteGoal Lab"}));
}

TEST_F(GoToGoalHandlerTest, TheRobotFollowsTheCurrentRobotAndOneWithoutCommanderGetsNothing)
{
  TestRobotToolkit other(ROBOT_ID + 1, QStringLiteral("other"));
  OvQEnv::getIt()->addToolkit(&other);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 1);
  EXPECT_EQ(handler->robotId(), ROBOT_ID + 1);

  QtMessageCapture messages;
  doubleClickGoal(scene.kitchen());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"commander != NULL\"")));
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  OvQEnv::getIt()->removeToolkit(ROBOT_ID + 1);
  EXPECT_EQ(received(), std::vector<std::string>{});
}

namespace
{
/// The goal map in the view of the map pane's mode manager, made for a robot
/// on a scripted server that offers goals, with the arrow keys the view's:
/// the keys pan the map under a still pointer, and a robot item that the
/// view tracks scrolls it as the robot drives.
class GoalUnderStillPointerTest : public ProducerTest
{
protected:
  void SetUp() override
  {
    for (const char *name : {"gotoGoal", "marker"})
      offer(name);
    ASSERT_NO_FATAL_FAILURE(connect());
    robot->setRobotCommander(new OvQClientRobotCommander(ROBOT_ID, QStringLiteral("localhost"), &client));
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID, true);
  }
  void TearDown() override
  {
    modes.reset();
    ProducerTest::TearDown();
  }

  void makeModes() { modes = std::make_unique<CorvanMapViewModeManager>(ROBOT_ID, scene.view.get()); }

  /// The goals the server was sent to.
  std::vector<std::string> goalsSent()
  {
    EXPECT_TRUE(flushClient("marker"));
    std::vector<std::string> goals;
    for (const ScriptedPacket &packet : sentUnder("gotoGoal"))
      goals.push_back(WireReader(packet.data).str());
    return goals;
  }

  /// Presses and lets go of an arrow key the times given.
  void tapArrow(int qtKey, int times)
  {
    for (int i = 0; i < times; ++i)
    {
      scene.key(QEvent::KeyPress, qtKey);
      scene.key(QEvent::KeyRelease, qtKey);
    }
  }

  /// Drives the tracked robot in a straight line to (x, y), in 20 poses,
  /// until the view has caught up with it.
  void driveTrackedRobotTo(OvQMapRobot *robotItem, int x, int y)
  {
    OvQRobotData *data = robotItem->robotData();
    ASSERT_NE(data, nullptr);
    const int fromX = data->x();
    const int fromY = data->y();
    const int steps = 20;
    for (int step = 1; step <= steps; ++step)
    {
      data->setPose(fromX + (x - fromX) * step / steps, fromY + (y - fromY) * step / steps, 0);
      emit data->dataChanged();
      processPostedEvents();
    }
    for (int settle = 0; settle < 20; ++settle)
    {
      emit data->dataChanged();
      processPostedEvents();
    }
  }

  GoalMapScene scene;
  ArrowKeyOwners arrowKeys{scene.view.get()};
  std::unique_ptr<CorvanMapViewModeManager> modes;
};

struct StillPointerCase
{
  const char *label;
  bool isTracking;  // the map follows a robot, or the operator pans it
  int key;          // the arrow the operator taps
  int taps;         // how often
  int robotX;       // where the tracked robot drives
  int robotY;
  std::vector<std::string> expected;
};

} // namespace

// The pointer rests on "Kitchen" and the map moves under it: a double-click
// sends the robot to what lies under the pointer at the click, and nowhere
// from empty floor.
TEST_F(GoalUnderStillPointerTest, ADoubleClickSendsTheGoalUnderThePointerAfterTheMapMovedUnderIt)
{
  // The view shows 6000 x 4000 mm in 300 x 200 pixels; a tap pans 5 % of
  // that (300 mm across, 200 mm up or down). From "Kitchen", 10 taps to the
  // right bring "Lab" under the pointer and 10 taps up the floor above.
  const StillPointerCase cases[] = {
      {"keys pan Lab under the pointer", false, Qt::Key_Right, 10, 0, 0, {"Lab"}},
      {"keys pan empty floor under the pointer", false, Qt::Key_Up, 10, 0, 0, {}},
      {"the tracked robot scrolls Lab under the pointer", true, 0, 0, 3000, 0, {"Lab"}},
      {"the tracked robot scrolls empty floor under the pointer", true, 0, 0, 0, 2000, {}},
  };
  for (const StillPointerCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    server.clearPackets();
    scene.view->setCenter(OvQ::DoublePoint{0, 0});
    OvQMapRobot *robotItem = nullptr;
    if (c.isTracking)
    {
      robotItem = scene.addRobot(ROBOT_ID, 0, 0);
      scene.view->setTrackingRobot(robotItem);
    }
    makeModes();
    ASSERT_NE(modes->goToGoalHandler(), nullptr);
    ASSERT_EQ(modes->isActive(CorvanMapViewModeManager::TRACK_ROBOT_MODE), robotItem != nullptr);

    const QPoint pointer = scene.kitchen();
    scene.move(pointer);
    ASSERT_EQ(scene.view->focusItem(), scene.item(QStringLiteral("Kitchen")));
    if (robotItem == nullptr)
      tapArrow(c.key, c.taps);
    else
      driveTrackedRobotTo(robotItem, c.robotX, c.robotY);
    ASSERT_NE(scene.kitchen(), pointer) << "the map moved";

    scene.doubleClick(pointer, Qt::LeftButton);
    EXPECT_EQ(goalsSent(), c.expected);

    modes.reset();
    scene.view->setTrackingRobot(nullptr);
    if (robotItem != nullptr)
      robotItem->setVisible(false);
  }
}
