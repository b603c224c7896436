/*
 * Checks throttle sliders against the one value they share, the key throttle ratio in the robot
 * commander preferences. A bound slider writes its moves there, and the change notice brings the
 * other bound sliders along; a drive palette reads the same value when it sends a ratio drive.
 * Binding happens in setRobotId() and depends on the robot offering that command. The fixture
 * saves the preferences before changing them and restores them afterwards, since they outlast a
 * single test. The last test holds the mouse on a slider while a modal box opens.
 */
#include "OvQToolRobotThrottle.h"

#include "OvQActionsRobot.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPixmapSlider.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQToolBar.h"
#include "OvQToolBarRobotDrive.h"
#include "HeldButtonSupport.h"
#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"
#include "TestIconFolders.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int TOOL_ROBOT_THROTTLE_RATIO_DRIVE = OvQRobotCommands::RATIO_DRIVE;
constexpr int TOOL_ROBOT_THROTTLE_ROBOT_ID = 4811;
constexpr int PLAIN_ROBOT_ID = 4812;

/// Throttle tools in a main window. One robot offers the ratio drive, the
/// other only the plain drive. The shared commander preferences start at a
/// throttle of 50 and get their values back afterwards.
class ThrottleToolTest : public ::testing::Test
{
protected:
  // The copy is taken from prefs, so prefs must stay declared ahead of myPrefsCopy: members are
  // initialized in the order of their declaration.
  ThrottleToolTest()
    : prefs(OvQRobotCommander::getUserPrefs(true)), myPrefsCopy(prefs->clone())
  {
    // Set only after the copy was made, or the 50 would be what gets restored.
    prefs->setKeyThrottleRatio(50);
    robot.commander().setState(TOOL_ROBOT_THROTTLE_RATIO_DRIVE, true);
    plainRobot.commander().setState(OvQRobotCommands::DRIVE, true);
  }

  // Runs before the members are destroyed, so the copy still exists, and so do the window and its
  // tools, which may see this last change.
  ~ThrottleToolTest() override { prefs->setPrefs(myPrefsCopy.get()); }

  // The window owns the tool. A robot id passed here is kept but binds nothing; callers that need
  // a bound slider call setRobotId() themselves.
  OvQToolRobotThrottle *makeTool(const char *name, int robotId = 0)
  {
    auto *tool = new OvQToolRobotThrottle(robotId, "Speed", QIcon(), &window, &window, name, false);
    return tool;
  }

  // Looks the slider up by object name and gives null if the tool has none.
  static OvQPixmapSlider *slider(OvQToolRobotThrottle *tool)
  {
    return tool->findChild<OvQPixmapSlider *>("throttleSlider");
  }

  OvQRobotCommanderUserPrefs *prefs;
  TestCommandedRobot robot{TOOL_ROBOT_THROTTLE_ROBOT_ID};
  TestCommandedRobot plainRobot{PLAIN_ROBOT_ID};
  QMainWindow window;

private:
  std::unique_ptr<OvQUserPrefs> myPrefsCopy;
};

TEST_F(ThrottleToolTest, TheSliderAt30IsTheThrottleOfTheNextRatioDriveAndOfEveryTool)
{
  OvQToolRobotThrottle *first = makeTool("first");
  OvQToolRobotThrottle *second = makeTool("second");
  first->setRobotId(TOOL_ROBOT_THROTTLE_ROBOT_ID);
  second->setRobotId(TOOL_ROBOT_THROTTLE_ROBOT_ID);
  ASSERT_NE(slider(first), nullptr);
  EXPECT_EQ(slider(first)->value(), 50);
  EXPECT_EQ(slider(second)->value(), 50);
  // Created after both tools are bound, so that it counts just the changes made from here on.
  QSignalSpy changes(prefs, SIGNAL(prefsChanged()));

  slider(first)->setValue(30);
  EXPECT_EQ(prefs->getKeyThrottleRatio(), 30);
  EXPECT_EQ(slider(second)->value(), 30);
  // One notice for the move: the second slider followed without writing the value again.
  EXPECT_EQ(changes.count(), 1);

  // The drive palette reads it at its next command.
  OvQActionsRobot robotActions(0, &window, &window, false);
  OvQToolBarRobotDrive palette(TOOL_ROBOT_THROTTLE_ROBOT_ID, &robotActions, "ToolBar/RobotDrive", &window, "drive",
                               false);
  palette.setRobotId(TOOL_ROBOT_THROTTLE_ROBOT_ID);
  palette.handleMoveRobotForward();
  palette.handleCeaseMovingRobot();
  // The first command is the one from moving forward, whatever ceasing adds behind it.
  const std::vector<TestCommander::SentCommand> &sent = robot.commander().sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().commandId, TOOL_ROBOT_THROTTLE_RATIO_DRIVE);
  // Fatal, because the throttle is read from the third of these four values.
  ASSERT_EQ(sent.front().doubleValues.size(), 4u);
  EXPECT_EQ(sent.front().doubleValues[2], 30.0);

  // A change made elsewhere moves every slider, and is not written back.
  changes.clear();
  prefs->setKeyThrottleRatio(75);
  EXPECT_EQ(slider(first)->value(), 75);
  EXPECT_EQ(slider(second)->value(), 75);
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(ThrottleToolTest, TheSliderIsBoundOnlyForARobotOfferingTheRatioDrive)
{
  OvQToolRobotThrottle *tool = makeTool("speed", TOOL_ROBOT_THROTTLE_ROBOT_ID);
  OvQPixmapSlider *s = slider(tool);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->minimum(), 0);
  EXPECT_EQ(s->maximum(), 100);
  EXPECT_EQ(s->pageStep(), 10);
  // Before its first setRobotId(): the id is kept, nothing is bound, and the
  // slider shows 0, enabled.
  EXPECT_EQ(tool->robotId(), TOOL_ROBOT_THROTTLE_ROBOT_ID);
  EXPECT_EQ(s->value(), 0);
  EXPECT_TRUE(s->isEnabled());
  // An unbound slider can be moved, but the preferences keep their 50.
  s->setValue(20);
  EXPECT_EQ(prefs->getKeyThrottleRatio(), 50);

  struct Case
  {
    const char *name;
    int robotId;
    bool isBound;
  };
  const std::vector<Case> cases = {
    {"ratio drive", TOOL_ROBOT_THROTTLE_ROBOT_ID, true},
    {"plain drive only", PLAIN_ROBOT_ID, false},
    {"ratio drive again", TOOL_ROBOT_THROTTLE_ROBOT_ID, true},
    {"unknown robot", 4899, false},
  };
  // Follows what the preferences hold. The cases set 55, 61, 66 and 72; the two bound ones add 1
  // through the slider, giving 56 and 67, and 72 is left at the end.
  int throttle = 50;
  for (const Case &c : cases)
  {
    tool->setRobotId(c.robotId);
    EXPECT_EQ(tool->robotId(), c.robotId) << c.name;
    EXPECT_EQ(s->isEnabled(), c.isBound) << c.name;
    // Bound, it shows and writes the preferences; unbound, neither.
    throttle += 5;
    prefs->setKeyThrottleRatio(throttle);
    // One check for both outcomes: a bound slider must show the new value, an unbound one must
    // not. In the second case the preferences go to 61, which the slider does not take over.
    EXPECT_EQ(s->value() == throttle, c.isBound) << c.name;
    if (c.isBound)
    {
      // One more than the value just shown, so that the slider really changes and has something to
      // write.
      s->setValue(throttle + 1);
      EXPECT_EQ(prefs->getKeyThrottleRatio(), throttle + 1) << c.name;
      throttle += 1;
    }
  }

  // Robot 0 unbinds but leaves the slider's enabled state.
  tool->setRobotId(TOOL_ROBOT_THROTTLE_ROBOT_ID);
  // Bound again just before, so that this switch has a binding to undo.
  tool->setRobotId(0);
  EXPECT_TRUE(s->isEnabled());
  s->setValue(5);
  // Still 72 from the last case, not the 5 the slider was moved to.
  EXPECT_EQ(prefs->getKeyThrottleRatio(), throttle);

  // Unbound, a prefs notice only warns.
  QtMessageCapture capture;
  // Called directly, since an unbound tool is not expected to get this notice through the
  // preferences.
  tool->handlePrefsChanged();
  EXPECT_TRUE(capture.contains("ASSERT: \"myCmdPrefsPtr && (mySlider != NULL)\""));
}

TEST_F(ThrottleToolTest, FollowsTheCurrentRobotWhenAsked)
{
  OvQEnv *env = OvQEnv::getIt();
  const int previous = env->getCurrentRobotId();
  auto *follower = new OvQToolRobotThrottle(0, "Speed", QIcon(), &window, &window, "follower", true);

  env->setCurrentRobotId(PLAIN_ROBOT_ID, true);
  EXPECT_EQ(follower->robotId(), PLAIN_ROBOT_ID);
  EXPECT_FALSE(slider(follower)->isEnabled());
  env->setCurrentRobotId(TOOL_ROBOT_THROTTLE_ROBOT_ID, true);
  EXPECT_EQ(follower->robotId(), TOOL_ROBOT_THROTTLE_ROBOT_ID);
  EXPECT_TRUE(slider(follower)->isEnabled());
  // Binding alone brings in the fixture's 50; no change of the preferences is needed.
  EXPECT_EQ(slider(follower)->value(), 50);
  env->setCurrentRobotId(previous, true);
}

TEST_F(ThrottleToolTest, ShowsItsTextLabelWhileTheMainWindowShowsTextLabels)
{
  window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  OvQToolRobotThrottle *tool = makeTool("speed");
  auto *label = tool->findChild<OvQLabel *>("throttleLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString("Speed"));
  // The window is never shown here, so isVisible() would be false in any case; isHidden() tells
  // whether the label itself was hidden.
  EXPECT_FALSE(label->isHidden());

  window.setToolButtonStyle(Qt::ToolButtonIconOnly);
  EXPECT_TRUE(label->isHidden());
  window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  EXPECT_FALSE(label->isHidden());

  // Without a main window there is nothing to follow.
  QtMessageCapture capture;
  OvQToolRobotThrottle orphan(0, "Speed", QIcon(), nullptr, nullptr, "orphan", false);
  EXPECT_TRUE(capture.contains("ASSERT: \"mainWindow != NULL\""));
}

TEST_F(ThrottleToolTest, StandsInAToolBarUnderItsTextAndIcon)
{
  TestIconFolders icons;
  icons.addIcon("robot/", "robot_speed.png");
  icons.use(TestIconFolders::FIRST);
  auto *bar = new OvQToolBar("ToolBar/RobotTools", &window, "robotTools");
  // The icon set is fetched after the first icon folder was put to use, so its color is the one
  // expected below.
  auto *tool = new OvQToolRobotThrottle(0, "Speed",
                                        OvQEnv::getIt()->getIconSet("robot_speed.png", "robot/"),
                                        &window, bar, "speed", false);
  bar->addTool(tool);

  EXPECT_EQ(tool->getToolText(), QString("Speed"));
  EXPECT_EQ(TestIconFolders::colorOf(tool->getToolPixmap()),
            TestIconFolders::color(TestIconFolders::FIRST));
  ASSERT_EQ(bar->getButtonCount(), 1);
  EXPECT_EQ(bar->getButtonText(0), QString("Speed"));
  EXPECT_EQ(TestIconFolders::colorOf(bar->getButtonPixmap(0)),
            TestIconFolders::color(TestIconFolders::FIRST));
  // The icon beside the slider.
  auto *iconLabel = tool->findChild<OvQLabel *>("throttleIcon");
  ASSERT_NE(iconLabel, nullptr);
  EXPECT_EQ(TestIconFolders::colorOf(iconLabel->pixmap()),
            TestIconFolders::color(TestIconFolders::FIRST));
}

} // namespace

// Held on its groove the slider pages the throttle on; a modal box that
// pops up meanwhile ends the paging, and the release after it changes
// nothing.
TEST_F(ThrottleToolTest, TheSliderHeldOnItsGrooveStopsPagingOnceAModalBoxPopsUp)
{
  OvQToolRobotThrottle *tool = makeTool("speed");
  tool->setRobotId(TOOL_ROBOT_THROTTLE_ROBOT_ID);
  window.setCentralWidget(tool);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  OvQPixmapSlider *held = slider(tool);
  ASSERT_NE(held, nullptr);
  // A page of one, so that the groove has pages to go when the box comes.
  held->setPageStep(1);
  // At 0 the handle stands at the left, so a press near the right end hits the groove and pages
  // upwards.
  held->setValue(0);
  const QPoint grooveEnd(held->width() - 3, held->height() / 2);
  QTest::mousePress(held, Qt::LeftButton, Qt::NoModifier, grooveEnd);
  // The press itself can account for one page; reaching 3 shows that the repeat is running before
  // the box opens.
  ASSERT_TRUE(processEventsUntil([&] { return prefs->getKeyThrottleRatio() >= 3; }));

  // Outside the slider's 0 to 100: had the box's code not run, the closing comparisons would fail.
  int whenUp = -1;
  int whileUp = -1;
  ASSERT_TRUE(runModalBox(&window, [&] {
    whenUp = prefs->getKeyThrottleRatio();
    letIntervalsPass(50, 6);
    whileUp = prefs->getKeyThrottleRatio();
  }));
  EXPECT_EQ(whileUp, whenUp);
  // The box is closed but the button still held: paging must not start again before the release.
  letIntervalsPass(50, 3);
  QTest::mouseRelease(held, Qt::LeftButton, Qt::NoModifier, grooveEnd);
  EXPECT_EQ(prefs->getKeyThrottleRatio(), whenUp);
  EXPECT_EQ(held->value(), whenUp);
}
