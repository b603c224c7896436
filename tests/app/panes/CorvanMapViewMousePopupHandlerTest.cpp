// Choosing this station's pickup location from a goal's popup menu on the
// map.

#include "CorvanMapViewMousePopupHandler.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "MapModesTestSupport.h"
#include "MessageBoxAnswers.h"
#include "OvQInputCodes.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommands.h"
#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <memory>

namespace
{
/// The handler with its menu in reach.
class PopupProbe : public CorvanMapViewMousePopupHandler
{
public:
  using CorvanMapViewMousePopupHandler::CorvanMapViewMousePopupHandler;
  // The pointer is out of reach for the tests otherwise; they count the menu's shows and trigger
  // its entries through it.
  OvQPopupMenu *menu() { return myPopupMenuPtr; }
};

/// A robot that offers CALL_TO_DELIVER, the goal map in an offscreen view
/// and the popup handler made as the mode manager makes it, installed. The
/// menu closes itself each time it is shown, and the shows are counted.
class PopupHandlerTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 64;

  PopupHandlerTest()
  {
    // Offered before the handler is made, because the menu's content depends on it: a robot
    // without this command gets an empty menu.
    robot.commander().setState(OvQRobotCommands::CALL_TO_DELIVER, true);
    // Listens to the right button with no modifier (0), which is why a press with Shift is refused
    // below.
    handler = std::make_unique<PopupProbe>(ROBOT_ID, scene.view.get(), OvQInputCodes::RIGHT_BUTTON, 0);
    handler->install(scene.view.get());
    QObject::connect(handler->menu(), &QMenu::aboutToShow, handler->menu(), [this] {
      ++shows;
      // aboutToShow comes before the menu is visible, so the close is left to the event loop,
      // which runs it once the menu is up.
      QTimer::singleShot(0, handler->menu(), &QMenu::close);
    });
  }

  /// Right press on the pixel, a move to the release pixel, the release.
  void rightClick(QPoint pressed, QPoint released)
  {
    scene.press(pressed, Qt::RightButton);
    // Sent with the right button held, so the handler sees a drag. With equal pixels it is a move
    // of length zero.
    scene.move(released, Qt::RightButton);
    scene.release(released, Qt::RightButton);
  }

  // The order of these members matters: robot and scene exist before the handler is made, and the
  // handler is destroyed before the view it is installed on.
  TestCommandedRobot robot{ROBOT_ID};
  GoalMapScene scene;
  std::unique_ptr<PopupProbe> handler;
  int shows = 0;
};

/// The popup test with a main window whose preferences hold the pickup
/// location, and answers for the message boxes.
class PickupLocationTest : public PopupHandlerTest
{
protected:
  PickupLocationTest() : myPreviousPrefs(OvQEnv::getIt()->getMainWindowUserPrefs())
  {
    // Registered before the window is made, so the window is built with these preferences in
    // force.
    OvQEnv::getIt()->setMainWindowUserPrefs(&prefs);
    window = std::make_unique<CorvanMainWindow>(0);
  }
  ~PickupLocationTest() override
  {
    // The window goes while its preferences are still registered, and before the prefs member is
    // destroyed. A second reset does nothing, so a test may drop the window earlier.
    window.reset();
    OvQEnv::getIt()->setMainWindowUserPrefs(myPreviousPrefs);
  }

  /// Opens the menu on the goal and chooses its entry.
  void setPickupLocation(QPoint goal)
  {
    rightClick(goal, goal);
    // Guards the at(0) below. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(handler->menu()->actions().size(), 1);
    // Triggered in code instead of with the mouse; the goal it acts on is the one of the right
    // click just made.
    handler->menu()->actions().at(0)->trigger();
  }

  CorvanMainWindowUserPrefs prefs{false};
  std::unique_ptr<CorvanMainWindow> window;
  // The answer is the index of the button: 0 is the first one, "Yes" or "OK". Tests set 1 for "No"
  // and -1 for a box closed without a button.
  MessageBoxAnswers answers{0};

private:
  OvQMainWindowUserPrefs *myPreviousPrefs;
};

// A right drag by offset from the lab and the number of menus it should open. The labels count
// |dx| + |dy|: (1, 1) is two pixels and still a click, (2, 1) is three and a drag.
struct DragCase
{
  const char *label;
  QPoint offset;
  int shows;
};

} // namespace

TEST_F(PopupHandlerTest, ARightClickOnAGoalOpensTheMenuButADragOrAnotherItemDoesNot)
{
  EXPECT_FALSE(handler->isMenuEmpty());
  EXPECT_EQ(handler->menu()->actions().at(0)->text(), QStringLiteral("Set Pickup Location"));
  const DragCase cases[] = {
      {"still", QPoint(0, 0), 1},
      {"two pixels", QPoint(1, 1), 1},
      {"two pixels one way", QPoint(0, -2), 1},
      {"three pixels", QPoint(2, 1), 0},
      {"three pixels one way", QPoint(-3, 0), 0},
  };
  for (const DragCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // The counter runs on through the whole test, so each case starts it again.
    shows = 0;
    rightClick(scene.lab(), scene.lab() + c.offset);
    EXPECT_EQ(shows, c.shows);
  }

  shows = 0;
  rightClick(scene.empty(), scene.empty());
  // The dock is an object on the map but no goal this menu serves.
  rightClick(scene.dock(), scene.dock());
  scene.press(scene.lab(), Qt::RightButton, Qt::ShiftModifier);
  scene.release(scene.lab(), Qt::RightButton, Qt::ShiftModifier);
  scene.click(scene.lab(), Qt::LeftButton);
  EXPECT_EQ(shows, 0);

  // The press decides; the release may carry any button or modifier.
  scene.press(scene.kitchen(), Qt::RightButton);
  scene.release(scene.kitchen(), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(shows, 1);
}

TEST_F(PopupHandlerTest, TheGoalUnderThePointerIsAlwaysHighlighted)
{
  scene.move(scene.counter());
  EXPECT_EQ(scene.view->focusItem(), scene.item(QStringLiteral("Counter")));
  OvQMapCoordItem *dock = scene.item(QStringLiteral("Dock1"));
  // Even a highlight set by someone else is cleared by a move over empty map. The pick robot
  // handler differs here and leaves it.
  scene.view->setFocusItem(dock);
  scene.move(scene.empty());
  EXPECT_EQ(scene.view->focusItem(), nullptr);
}

TEST_F(PopupHandlerTest, WithoutCallToDeliverTheMenuIsEmptyAndRightClicksDoNothing)
{
  // Robot 65 exists but does not offer CALL_TO_DELIVER.
  TestCommandedRobot plain(ROBOT_ID + 1);
  PopupProbe empty(ROBOT_ID + 1, scene.view.get(), OvQInputCodes::RIGHT_BUTTON, 0);
  EXPECT_TRUE(empty.isMenuEmpty());
  // The fixture's handler serves the same button on the same view, so it has to go before the
  // clicks can test the empty one.
  handler->uninstall(scene.view.get());
  empty.install(scene.view.get());
  int emptyShows = 0;
  QObject::connect(empty.menu(), &QMenu::aboutToShow, empty.menu(), [&emptyShows] { ++emptyShows; });
  rightClick(scene.lab(), scene.lab());
  EXPECT_EQ(emptyShows, 0);

  // No robot was made for id 66, so there are no commands to ask for; the menu is empty as well.
  PopupProbe noCommander(ROBOT_ID + 2, scene.view.get(), OvQInputCodes::RIGHT_BUTTON, 0);
  EXPECT_TRUE(noCommander.isMenuEmpty());
}

TEST_F(PickupLocationTest, WithNoPickupLocationTheOperatorIsAskedToSetOne)
{
  // Index 1 is "No", as the button list below shows.
  answers.setAnswer(1);
  setPickupLocation(scene.lab());
  EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Set this pickup location to Lab ?")});
  EXPECT_EQ(answers.lastButtons(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
  EXPECT_EQ(answers.lastCaption(), OvQEnv::getIt()->getAppName());
  EXPECT_TRUE(prefs.location().isEmpty()) << "No leaves it unset";

  answers.setAnswer(0);
  // The location is still unset, so the same question comes again, now answered with "Yes".
  setPickupLocation(scene.lab());
  EXPECT_EQ(prefs.location(), QStringLiteral("Lab"));
}

TEST_F(PickupLocationTest, AnotherGoalIsAskedAboutAndTheSameGoalInAnyCaseIsOnlyReported)
{
  prefs.setLocation(QStringLiteral("lAB"));
  setPickupLocation(scene.lab());
  EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Lab is the current pickup location.")});
  EXPECT_EQ(answers.lastButtons(), QStringList{QStringLiteral("OK")});
  // The stored spelling stays; it is not replaced by the goal's own.
  EXPECT_EQ(prefs.location(), QStringLiteral("lAB"));

  answers.clear();
  setPickupLocation(scene.counter());
  EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Change this pickup location from lAB to Counter?")});
  EXPECT_EQ(prefs.location(), QStringLiteral("Counter"));
}

TEST_F(PickupLocationTest, ClosingTheQuestionLeavesThePickupLocationAlone)
{
  answers.setAnswer(-1);
  setPickupLocation(scene.kitchen());
  // Shows that the question did appear, so the empty location is the result of closing it.
  EXPECT_EQ(answers.count(), 1);
  EXPECT_TRUE(prefs.location().isEmpty());
}

TEST_F(PickupLocationTest, WithoutTheMainWindowsPreferencesTheOperatorIsWarned)
{
  // Without the window the handler ends up with null preferences. The prefs object belongs to the
  // fixture and lives on, so the last check can still read it.
  window.reset();
  QtMessageCapture messages;
  setPickupLocation(scene.kitchen());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"prefs != NULL\"")));
  EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("An error occurred while setting the pickup location.\n\n"
                                                        "Please see your robot administrator for assistance.")});
  EXPECT_TRUE(prefs.location().isEmpty());
}
