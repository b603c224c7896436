// Double-clicking goals of the map: the highlight that follows the pointer
// and the commands the robot's server receives over a real connection.

#include "CorvanMapViewMouseGoToGoalHandler.h"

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

  // A double-click now finds no goal of its own: it only clears.
  handler->handleMouseDoubleClicked(scene.lab(), 0, OvQInputCodes::LEFT_BUTTON);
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
