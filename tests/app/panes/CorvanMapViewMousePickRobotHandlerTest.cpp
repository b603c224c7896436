// Picking the application's current robot on the map.

#include "CorvanMapViewMousePickRobotHandler.h"

#include "MapModesTestSupport.h"
#include "QtMessageCapture.h"
#include "TestRobotFleet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

#include <memory>
#include <vector>

namespace
{
/// Robots 311 (current) and 312 in the environment, each drawn on the goal
/// map: 311 at (0, -600), 312 at (0, 600).
class PickRobotHandlerTest : public ::testing::Test
{
protected:
  static constexpr int CURRENT_ID = 311;
  static constexpr int OTHER_ID = 312;

  // The id that was current before the test is read in the initializer list, before the body
  // changes it, so the destructor can put it back.
  PickRobotHandlerTest() : myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId())
  {
    fleet.add(CURRENT_ID, QStringLiteral("current"));
    fleet.add(OTHER_ID, QStringLiteral("other"));
    // Made current before the connection below exists, so this first switch does not land in
    // switches.
    OvQEnv::getIt()->setCurrentRobotId(CURRENT_ID);
    currentRobot = scene.addRobot(CURRENT_ID, 0, -600);
    otherRobot = scene.addRobot(OTHER_ID, 0, 600);
    // Follows each switch, with the override cursor in force at the time.
    QObject::connect(OvQEnv::getIt(), &OvQEnv::currentRobotIdChanged, &myContext, [this](int robotId) {
      // Read inside the signal, because the handler has taken its cursor away again when the
      // double click returns.
      QCursor *cursor = QApplication::overrideCursor();
      switches.push_back({robotId, cursor != nullptr ? cursor->shape() : Qt::BitmapCursor});
    });
  }
  // Restores the id shared by the whole process. The members still live while this body runs, so
  // the lambda may still append to switches.
  ~PickRobotHandlerTest() override { OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId); }

  QPoint currentPixel() const { return scene.pixelOf(0, -600); }
  QPoint otherPixel() const { return scene.pixelOf(0, 600); }

  struct Switch
  {
    int robotId;
    /// The override cursor during the switch; BitmapCursor for none.
    Qt::CursorShape cursor;
    // Lets ASSERT_EQ compare whole vectors, so a test checks number, order and cursor of the
    // switches at once.
    bool operator==(const Switch &other) const { return robotId == other.robotId && cursor == other.cursor; }
  };

  TestRobotFleet fleet;
  GoalMapScene scene;
  OvQMapRobot *currentRobot = nullptr; // the map's
  OvQMapRobot *otherRobot = nullptr;   // the map's
  std::vector<Switch> switches;

private:
  // Context of the connection: when it is destroyed the lambda is disconnected. Declared after
  // switches, it goes first, so no later change of robot writes into a dead vector.
  QObject myContext;
  int myPreviousRobotId;
};

} // namespace

TEST_F(PickRobotHandlerTest, DoubleClickingAnotherRobotMakesItCurrentUnderAWaitCursor)
{
  // With true a pick takes a double click; the tests that pass false pick on a plain press.
  CorvanMapViewMousePickRobotHandler handler(scene.view.get(), true);
  handler.install(scene.view.get());

  scene.doubleClick(currentPixel(), Qt::LeftButton);
  EXPECT_TRUE(switches.empty()) << "the current robot is picked already";

  scene.click(otherPixel(), Qt::LeftButton);
  EXPECT_TRUE(switches.empty()) << "a single click does nothing here";
  scene.doubleClick(otherPixel(), Qt::RightButton);
  EXPECT_TRUE(switches.empty());

  // Shift is held to show that a modifier does not stop the pick, while the wrong button above
  // did.
  scene.doubleClick(otherPixel(), Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(switches, (std::vector<Switch>{{OTHER_ID, Qt::WaitCursor}}));
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), OTHER_ID);
  EXPECT_EQ(handler.lastPickedRobotId(), OTHER_ID);
  // An override cursor left behind would stay over the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A goal or empty map picks nothing.
  scene.doubleClick(scene.kitchen(), Qt::LeftButton);
  scene.doubleClick(scene.empty(), Qt::LeftButton);
  // Still the one switch to 312 from above.
  EXPECT_EQ(switches.size(), 1u);
}

TEST_F(PickRobotHandlerTest, InPickModeASingleLeftClickPicks)
{
  CorvanMapViewMousePickRobotHandler handler(scene.view.get(), false);
  handler.install(scene.view.get());
  scene.press(otherPixel(), Qt::RightButton);
  EXPECT_TRUE(switches.empty());
  // The pick comes with the press: the current robot is checked before the button is released, and
  // Ctrl does not matter.
  scene.press(otherPixel(), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), OTHER_ID);
  scene.release(otherPixel(), Qt::LeftButton, Qt::ControlModifier);
  // A double click picks in this mode too, here from 312 back to 311.
  scene.doubleClick(currentPixel(), Qt::LeftButton);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), CURRENT_ID);
}

TEST_F(PickRobotHandlerTest, RobotsUnderThePointerAreHighlightedAndUninstallTakesItsHighlightAway)
{
  CorvanMapViewMousePickRobotHandler handler(scene.view.get(), true);
  handler.install(scene.view.get());

  scene.move(otherPixel());
  EXPECT_EQ(scene.view->focusItem(), otherRobot);
  scene.move(scene.kitchen());
  EXPECT_EQ(scene.view->focusItem(), nullptr) << "goals are not robots";

  // Another's highlight stays on a move, and on uninstall.
  OvQMapCoordItem *lab = scene.item(QStringLiteral("Lab"));
  // Set from outside the handler. The handler may only remove a highlight it gave itself, and the
  // lab is not one of its robots.
  scene.view->setFocusItem(lab);
  scene.move(scene.empty());
  EXPECT_EQ(scene.view->focusItem(), lab);
  handler.uninstall(scene.view.get());
  EXPECT_EQ(scene.view->focusItem(), lab);

  // The same handler can be installed again after an uninstall.
  handler.install(scene.view.get());
  scene.move(otherPixel());
  scene.doubleClick(otherPixel(), Qt::LeftButton);
  // Asserted first, so the 0 after the uninstall below is known to be a reset.
  ASSERT_EQ(handler.lastPickedRobotId(), OTHER_ID);
  handler.uninstall(scene.view.get());
  EXPECT_EQ(scene.view->focusItem(), nullptr);
  EXPECT_EQ(handler.lastPickedRobotId(), 0);

  // Uninstalled, it hears nothing.
  scene.doubleClick(currentPixel(), Qt::LeftButton);
  // The double click on 311 would have switched back to it if the handler were still listening.
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), OTHER_ID);
}

TEST_F(PickRobotHandlerTest, WithoutAMapOrViewItPicksNothing)
{
  CorvanMapViewMousePickRobotHandler handler(scene.view.get(), false);
  scene.view->setMap(nullptr);
  // Called directly, without an install, so that no mouse event is involved.
  handler.pickRobot(otherPixel());
  EXPECT_TRUE(switches.empty());

  QtMessageCapture messages;
  // Both asserts arrive here as messages and the run goes on, so each call also has to return by
  // itself on a null view.
  CorvanMapViewMousePickRobotHandler viewless(nullptr, false);
  viewless.pickRobot(otherPixel());
  viewless.uninstall(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myMapView != NULL\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"mapView != NULL\"")));
  EXPECT_TRUE(switches.empty());
}
