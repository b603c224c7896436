// The drive palette against a robot on a scripted server: an arrow held
// with a real press whose release never comes (a modal box takes the input,
// the palette is hidden, the window deactivated, the focus gone) stops the
// robot, as does the palette turning to another robot or none under the
// arrow, and a stop sent by another control ends the repeat. The mouse
// still down and moving over the arrow afterwards drives no robot: only a
// new press does.

#include "OvQToolBarRobotDrive.h"

#include "DrivenRobot.h"
#include "HeldButtonSupport.h"
#include "MessageBoxAnswers.h"
#include "OvQAction.h"
#include "OvQActionsRobot.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString TOOL_BAR_ROBOT_DRIVE_HOLD_GROUP = QStringLiteral("ToolBar/RobotDrive");
const DriveRequest FORWARD = driveRequest(400, 0);
const DriveRequest DRIVE_STOP = driveRequest(0, 0);
const DriveRequest ROBOT_STOP{"stop", {}};

/// A robot offering the plain drive and the stop on its scripted server,
/// and a drive palette for it in a shown, active main window, its arrows
/// focused; the robot's action set gives the stops that Esc and Shift-Esc
/// call.
class HoldRig
{
public:
  explicit HoldRig(int robotId) : robot(robotId)
  {
    robot.offer({"driveJoystick", "stop"});
  }
  ~HoldRig() { delete palette; }

  /// Check with ASSERT_NO_FATAL_FAILURE.
  void start()
  {
    ASSERT_NO_FATAL_FAILURE(robot.start());
    robotActions = std::make_unique<OvQActionsRobot>(robot.robot->robotId(), &window, &window, false);
    palette = new OvQToolBarRobotDrive(robot.robot->robotId(), robotActions.get(), TOOL_BAR_ROBOT_DRIVE_HOLD_GROUP, &window, "robotDrive",
                                       false);
    palette->setRobotId(robot.robot->robotId());
    ASSERT_EQ(OvQRobotCommands::DRIVE, palette->getDriveCommand());
    window.resize(480, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(processEventsUntil([this] { return arrow()->isVisible(); }));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    palette->getButtonBox()->setFocus();
    ASSERT_TRUE(processEventsUntil([this] { return palette->getButtonBox()->hasFocus(); }));
  }

  OvQTriangleButton *arrow() const
  {
    return palette->getButtonBox()->getButton(OvQToolBarRobotDrive::FORWARD_BUTTON);
  }

  /// A real press and release in the middle of the forward arrow.
  void press() { QTest::mousePress(arrow(), Qt::LeftButton, Qt::NoModifier, arrow()->rect().center()); }
  void release() { QTest::mouseRelease(arrow(), Qt::LeftButton, Qt::NoModifier, arrow()->rect().center()); }
  /// The mouse, still down, moves over the arrow (as a hand does).
  void moveOver() { QTest::mouseMove(arrow(), arrow()->rect().center() + QPoint(1, 1)); }

  /// Waits until the server has seen the press and a repeat.
  bool waitForRepeats()
  {
    return processEventsUntil([this] { return robot.arrived().size() >= 2; });
  }
  /// Waits until a stop of either kind has arrived.
  bool waitForStop()
  {
    return processEventsUntil([this] {
      for (const DriveRequest &request : robot.arrived())
        if (request == DRIVE_STOP || request == ROBOT_STOP)
          return true;
      return false;
    });
  }

  DrivenRobot robot;
  QMainWindow window;
  std::unique_ptr<OvQActionsRobot> robotActions;
  OvQToolBarRobotDrive *palette = nullptr;
};

/// Lets the repeat interval pass the number of times.
void letRepeatsPass(int count)
{
  letIntervalsPass(OvQRobotCommander::getUserPrefs(true)->getKeyDriveSendInterval(), count);
}

/// The requests are forward drives, then the stops expected, and nothing
/// after them.
void expectForwardThenOnly(const std::vector<DriveRequest> &requests, const std::vector<DriveRequest> &stops,
                           const std::string &label)
{
  ASSERT_GT(requests.size(), stops.size()) << label;
  const size_t forwardCount = requests.size() - stops.size();
  for (size_t i = 0; i < forwardCount; ++i)
    EXPECT_EQ(FORWARD, requests[i]) << label << " request " << i;
  EXPECT_EQ(stops, std::vector<DriveRequest>(requests.begin() + long(forwardCount), requests.end())) << label;
}

/// The commander preferences all robots share, with a forward velocity of
/// 400 and the default repeat of 100 ms, put back afterwards.
class DriveHoldTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 74;

  DriveHoldTest() : prefs(OvQRobotCommander::getUserPrefs(true)), myPrefsCopy(prefs->clone())
  {
    prefs->setForwardKeyVelocity(400);
    prefs->setReverseKeyVelocity(200);
    prefs->setTurnKeyVelocity(50);
    prefs->setKeyThrottleRatio(50);
    prefs->setKeyDriveSendInterval(100);
  }
  ~DriveHoldTest() override { prefs->setPrefs(myPrefsCopy.get()); }

  OvQRobotCommanderUserPrefs *prefs;

private:
  std::unique_ptr<OvQUserPrefs> myPrefsCopy;
};

} // namespace

TEST_F(DriveHoldTest, AModalBoxOpenedWhileAnArrowIsHeldStopsTheRobotAndNothingDrivesAfter)
{
  HoldRig rig(ROBOT_ID);
  ASSERT_NO_FATAL_FAILURE(rig.start());
  rig.press();
  ASSERT_TRUE(rig.waitForRepeats());

  // Another robot's lost-connection box pops up while the arrow is held,
  // and is answered once the stop had its chance.
  bool isStopWhileUp = false;
  bool isArrowDownWhileUp = true;
  std::vector<DriveRequest> whileUp;
  ASSERT_TRUE(runModalBox(&rig.window, [&] {
    isStopWhileUp = rig.waitForStop();
    letRepeatsPass(3);
    whileUp = rig.robot.received();
    isArrowDownWhileUp = rig.arrow()->isDown();
  }));

  EXPECT_TRUE(isStopWhileUp);
  EXPECT_FALSE(isArrowDownWhileUp);
  expectForwardThenOnly(whileUp, {DRIVE_STOP}, "while the box was up");
  EXPECT_FALSE(rig.palette->getRepeatTimer()->isActive());

  // After the box: the mouse, still down, moves; time for repeats, then the
  // mouse comes up at last.
  rig.moveOver();
  letRepeatsPass(3);
  rig.release();
  processPostedEvents();
  EXPECT_EQ(whileUp, rig.robot.received());
  EXPECT_FALSE(rig.palette->isMoving());

  // The palette drives again at the next press.
  rig.press();
  rig.release();
  const std::vector<DriveRequest> again = rig.robot.received();
  ASSERT_EQ(whileUp.size() + 2, again.size());
  EXPECT_EQ(FORWARD, again[whileUp.size()]);
  EXPECT_EQ(DRIVE_STOP, again.back());
}

TEST_F(DriveHoldTest, EveryOtherEndOfTheHoldStopsTheRobotWithNoDriveAfterTheStop)
{
  struct Case
  {
    const char *label;
    std::function<void(HoldRig &)> endHold;
    /// What follows the forward drives.
    std::vector<DriveRequest> stops;
  };
  QWidget otherWindow;
  DrivenRobot otherRobot(ROBOT_ID + 40);
  otherRobot.offer({"driveJoystick", "stop"});
  ASSERT_NO_FATAL_FAILURE(otherRobot.start());
  const std::vector<Case> cases = {
      {"the palette hidden", [](HoldRig &rig) { rig.palette->hide(); }, {DRIVE_STOP}},
      {"the window deactivated",
       [&otherWindow](HoldRig &) {
         otherWindow.show();
         otherWindow.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&otherWindow));
       },
       {DRIVE_STOP}},
      {"the focus lost", [](HoldRig &rig) { rig.palette->getButtonBox()->clearFocus(); }, {DRIVE_STOP}},
      // What the window's Esc calls: the stop of the robot ends the repeat,
      // and letting go of the arrow sends nothing more.
      {"Esc", [](HoldRig &rig) { rig.robotActions->handleStopRobot(); }, {ROBOT_STOP}},
      {"the stop action", [](HoldRig &rig) { rig.robotActions->getStopRobotAction()->trigger(); }, {ROBOT_STOP}},
      // Shift-Esc asks first: the question box lets go of the arrow, then
      // every robot gets its stop.
      {"Shift-Esc", [](HoldRig &rig) { rig.robotActions->handleStopAllRobots(); }, {DRIVE_STOP, ROBOT_STOP}},
      // The palette turns to another robot or to none (the robot current
      // before is lost), or the robot's mode disables its drive: the robot
      // driven gets its stop, and the arrow still down drives no robot.
      {"another robot",
       [&otherRobot](HoldRig &rig) { rig.palette->setRobotId(otherRobot.robot->robotId()); },
       {DRIVE_STOP}},
      {"no robot", [](HoldRig &rig) { rig.palette->setRobotId(0); }, {DRIVE_STOP}},
      {"the drive disabled, then enabled again",
       [](HoldRig &rig) {
         for (bool isEnabled : {false, true})
           for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
             rig.palette->getButtonBox()->getButton(i)->handleCommandEnabledChanged(
                 rig.robot.robot->robotId(), OvQRobotCommands::DRIVE, isEnabled);
       },
       {DRIVE_STOP}},
  };
  MessageBoxAnswers answers(0); // "Yes" to stopping all robots
  int robotId = ROBOT_ID;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    otherWindow.hide();
    HoldRig rig(++robotId);
    ASSERT_NO_FATAL_FAILURE(rig.start());
    rig.press();
    ASSERT_TRUE(rig.waitForRepeats());

    c.endHold(rig);
    ASSERT_TRUE(rig.waitForStop());
    if (rig.arrow()->isVisible())
      rig.moveOver();
    letRepeatsPass(3);
    EXPECT_FALSE(rig.arrow()->isDown());
    rig.release();
    processPostedEvents();
    expectForwardThenOnly(rig.robot.received(), c.stops, c.label);
    EXPECT_FALSE(rig.palette->isMoving());
  }
  // Shift-Esc's stop of every robot reaches it too; nothing else.
  for (const DriveRequest &request : otherRobot.received())
    EXPECT_EQ(ROBOT_STOP, request);
}
