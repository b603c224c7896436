#include "OvQToolBarRobotDrive.h"

#include "OvQActionsRobot.h"
#include "OvQEnv.h"
#include "OvQRectButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotKeyDriveController.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const QString TOOL_BAR_ROBOT_DRIVE_GROUP = QStringLiteral("ToolBar/RobotDrive");
constexpr int DRIVE = OvQRobotCommands::DRIVE;
constexpr int RATIO_DRIVE = OvQRobotCommands::RATIO_DRIVE;

/// A command as text: "7 50 0" or "8 100 0 50 0".
std::string describe(const TestCommander::SentCommand &command)
{
  // Integer values come first, then the doubles, and the text does not tell which list a number
  // came from. Default stream formatting prints a whole double such as 50.0 as "50", so the
  // expected texts need no decimals.
  std::ostringstream out;
  out << command.commandId;
  for (int value : command.values)
    out << ' ' << value;
  for (double value : command.doubleValues)
    out << ' ' << value;
  return out.str();
}

// Keeps the order of sending, so comparing two lists checks the order and the number of commands
// as well as their contents.
std::vector<std::string> describe(const std::vector<TestCommander::SentCommand> &commands)
{
  std::vector<std::string> described;
  for (const TestCommander::SentCommand &command : commands)
    described.push_back(describe(command));
  return described;
}

/// Two recording robots and a drive palette in a shown main window, with a
/// forward velocity of 400 in the commander preferences that all robots
/// share (put back afterwards, as is the current robot).
class RobotDriveTest : public ::testing::Test
{
protected:
  // Tests that need more robots use OTHER_ROBOT_ID + 1 (73) or count from 81 up, so their ids
  // never meet these two.
  static constexpr int ROBOT_ID = 71;
  static constexpr int OTHER_ROBOT_ID = 72;

  // The copy of the preferences is taken in the initializer list, before the body changes them;
  // cloning any later would save the test's values as the ones to restore.
  RobotDriveTest()
    : prefs(OvQRobotCommander::getUserPrefs(true)),
      myPrefsCopy(prefs->clone()),
      myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId())
  {
    // The expected texts hang on these values: 400 gives "7 0 400" for forward, 200 gives "7 0
    // -200" for reverse, 50 gives "7 50 0" for a left turn, and the throttle ratio is the 50 in "8
    // 100 0 50 0".
    prefs->setForwardKeyVelocity(400);
    prefs->setReverseKeyVelocity(200);
    prefs->setTurnKeyVelocity(50);
    prefs->setKeyThrottleRatio(50);
    prefs->setKeyDriveSendInterval(100);
  }

  ~RobotDriveTest() override
  {
    // The palette was built with pointers to robotActions and window, so it goes while both
    // members still exist. Deleting null is harmless for a test that made no palette.
    delete palette;
    prefs->setPrefs(myPrefsCopy.get());
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId, true);
  }

  /// Offers the commands (enabled) and, when asked, robot data that
  /// reports lateral motion.
  static void offer(TestCommandedRobot &target, const std::vector<int> &commandIds, bool isLateral = false)
  {
    // Call this before makePalette() where the palette should find the commands at once, as the
    // tests here do.
    for (int commandId : commandIds)
      target.commander().setState(commandId, true);
    auto *data = new OvQRobotData(target.commander().robotId(), nullptr);
    data->setPhysicalInfo("Lumo", "m2rb", 500, 300, 250, isLateral);
    target.toolkit().stockRobotData(data);
  }

  /// The palette for a robot, bound by setRobotId() as the main window's
  /// following palette would be at the next change of the current robot.
  void makePalette(int robotId, bool isFollowing = false)
  {
    // Lets a test call this repeatedly. A test that deletes the palette itself must set the
    // pointer to null, or this line or the destructor would delete it twice.
    delete palette;
    palette = new OvQToolBarRobotDrive(robotId, &robotActions, TOOL_BAR_ROBOT_DRIVE_GROUP, &window, "robotDrive", isFollowing);
    if (!isFollowing)
      palette->setRobotId(robotId);
    // Wide enough for the whole palette: a tool bar hides what does not fit.
    window.resize(480, 360);
    // The waits below matter to the mouse tests: press() and release() aim at the centre of a
    // button's rectangle, which means little until the bar is laid out.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A bar added to a shown window shows, and is laid out, a little later.
    ASSERT_TRUE(processEventsUntil([this] { return arrow(0)->isVisible(); }));
  }

  OvQTriangleButton *arrow(int index) const { return palette->getButtonBox()->getButton(index); }

  /// A press and a release in the middle of the button.
  static void press(QAbstractButton *button)
  {
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  }
  static void release(QAbstractButton *button)
  {
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  }

  // Covers ROBOT_ID only; tests with other robots describe those commanders themselves.
  std::vector<std::string> sent() { return describe(robot.commander().sent()); }

  // Points to the preferences shared by all robots, so the fixture does not delete it. It must
  // stay declared before myPrefsCopy: members are initialized in order of declaration, and the
  // copy is cloned through this pointer.
  OvQRobotCommanderUserPrefs *prefs;
  TestCommandedRobot robot{ROBOT_ID};
  TestCommandedRobot otherRobot{OTHER_ROBOT_ID};
  QMainWindow window;
  // Declared after window because it takes its address, and so destroyed before it.
  OvQActionsRobot robotActions{0, &window, &window, false};
  OvQToolBarRobotDrive *palette = nullptr;

private:
  std::unique_ptr<OvQUserPrefs> myPrefsCopy;
  int myPreviousRobotId;
};

} // namespace

TEST_F(RobotDriveTest, TheDriveCommandFollowsWhatTheRobotOffers)
{
  struct Case
  {
    std::vector<int> offered;
    bool isLateral;
    int driveCommand;
    bool isLateralRowShown;
    std::string forward;
  };
  // The ratio drive wins when both drives are offered. The lateral row needs the ratio drive and a
  // robot reporting lateral motion: the second case lacks the first, the third case lacks the
  // second, and only the fourth has both.
  const std::vector<Case> cases = {
      {{DRIVE}, false, DRIVE, false, "7 0 400"},
      {{DRIVE}, true, DRIVE, false, "7 0 400"}, // lateral motion needs the ratio drive
      {{DRIVE, RATIO_DRIVE}, false, RATIO_DRIVE, false, "8 100 0 50 0"},
      {{RATIO_DRIVE}, true, RATIO_DRIVE, true, "8 100 0 50 0"},
      {{}, true, OvQToolBarRobotDrive::NO_DRIVE_COMMAND, false, ""},
  };
  int robotId = 80;
  for (const Case &c : cases)
  {
    auto target = std::make_unique<TestCommandedRobot>(++robotId);
    offer(*target, c.offered, c.isLateral);
    makePalette(robotId);
    const std::string name = "offering " + std::to_string(c.offered.size()) + " lateral " +
                             std::to_string(c.isLateral);
    EXPECT_EQ(c.driveCommand, palette->getDriveCommand()) << name;
    EXPECT_EQ(c.driveCommand != OvQToolBarRobotDrive::NO_DRIVE_COMMAND, palette->hasDriveCommand()) << name;
    // isVisibleTo() asks whether the row would show whenever the palette does, so the result does
    // not depend on the room the window gives the bar.
    EXPECT_EQ(c.isLateralRowShown, palette->getLateralBox()->isVisibleTo(palette)) << name;
    for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
      EXPECT_TRUE(arrow(i)->isVisibleTo(palette)) << name << " arrow " << i;
    EXPECT_EQ(6, palette->getButtonCount());

    palette->handleMoveRobotForward();
    std::vector<std::string> expected;
    // An empty text means that no command at all is expected, so the list stays empty rather than
    // holding one empty string.
    if (!c.forward.empty())
      expected = {c.forward};
    EXPECT_EQ(expected, describe(target->commander().sent())) << name;
    // The palette must go before target, which is destroyed at the end of this pass; null keeps
    // makePalette() from deleting it again.
    delete palette;
    palette = nullptr;
  }
}

TEST_F(RobotDriveTest, EachButtonSendsItsDirection)
{
  struct Case
  {
    const char *button;
    void (OvQToolBarRobotDrive::*press)();
    std::string plain;
    std::string ratio;
  };
  // The plain drive carries turn, then velocity; the ratio drive carries forward, turn, throttle
  // and lateral. A plain drive has no place for lateral motion, so those two buttons send "7 0 0",
  // which is still one command.
  const std::vector<Case> cases = {
      {"forward", &OvQToolBarRobotDrive::handleMoveRobotForward, "7 0 400", "8 100 0 50 0"},
      {"reverse", &OvQToolBarRobotDrive::handleMoveRobotReverse, "7 0 -200", "8 -100 0 50 0"},
      {"turn left", &OvQToolBarRobotDrive::handleTurnRobotLeft, "7 50 0", "8 0 100 50 0"},
      {"turn right", &OvQToolBarRobotDrive::handleTurnRobotRight, "7 -50 0", "8 0 -100 50 0"},
      {"lateral left", &OvQToolBarRobotDrive::handleLateralRobotLeft, "7 0 0", "8 0 0 50 100"},
      {"lateral right", &OvQToolBarRobotDrive::handleLateralRobotRight, "7 0 0", "8 0 0 50 -100"},
  };
  offer(robot, {DRIVE});
  offer(otherRobot, {RATIO_DRIVE}, true);
  for (const Case &c : cases)
  {
    for (int robotId : {ROBOT_ID, OTHER_ROBOT_ID})
    {
      TestCommandedRobot &target = robotId == ROBOT_ID ? robot : otherRobot;
      makePalette(robotId);
      // Cleared after makePalette(), so neither the previous case's command nor anything sent
      // while palettes were exchanged counts towards the single command expected below.
      target.commander().clearSent();
      (palette->*c.press)();
      ASSERT_EQ(1u, target.commander().sent().size()) << c.button;
      EXPECT_EQ(robotId == ROBOT_ID ? c.plain : c.ratio, describe(target.commander().sent().front()))
          << c.button;
    }
  }
}

TEST_F(RobotDriveTest, HeldForwardSendsAtThePressEveryIntervalAndOneStopAtTheRelease)
{
  offer(robot, {DRIVE});
  makePalette(ROBOT_ID);
  // The first command goes out with the press itself, not one interval later, which is why it is
  // checked before any timeout.
  press(arrow(OvQToolBarRobotDrive::FORWARD_BUTTON));
  EXPECT_EQ(std::vector<std::string>{"7 0 400"}, sent());
  ASSERT_NE(nullptr, palette->getRepeatTimer());
  EXPECT_TRUE(palette->getRepeatTimer()->isActive());
  EXPECT_EQ(100, palette->getRepeatTimer()->interval());
  EXPECT_FALSE(palette->getRepeatTimer()->isSingleShot());

  // One second held: the repeat timer fires ten times.
  for (int i = 0; i < 10; ++i)
    palette->handleTimeout();
  release(arrow(OvQToolBarRobotDrive::FORWARD_BUTTON));

  // One command from the press and ten from the timeouts make 11 forward drives, and the release
  // adds the one stop. Calling handleTimeout() directly keeps the count independent of the clock.
  std::vector<std::string> expected(11, "7 0 400");
  expected.push_back("7 0 0");
  EXPECT_EQ(expected, sent());
  EXPECT_FALSE(palette->getRepeatTimer()->isActive());
  EXPECT_FALSE(palette->isMoving());

  // A second hold after a new interval repeats at that one.
  prefs->setKeyDriveSendInterval(250);
  press(arrow(OvQToolBarRobotDrive::REVERSE_BUTTON));
  EXPECT_EQ(250, palette->getRepeatTimer()->interval());
  release(arrow(OvQToolBarRobotDrive::REVERSE_BUTTON));
  EXPECT_EQ("7 0 0", sent().back());
  // The first hold left 12 commands; the second adds its press and its stop, with no timeout in
  // between.
  EXPECT_EQ(14u, sent().size());
}

TEST_F(RobotDriveTest, WithIntervalZeroAPressSendsOneCommandAndTheReleaseOneStop)
{
  offer(robot, {DRIVE, RATIO_DRIVE});
  prefs->setKeyDriveSendInterval(0);
  makePalette(ROBOT_ID);
  press(arrow(OvQToolBarRobotDrive::TURN_LEFT_BUTTON));
  ASSERT_NE(nullptr, palette->getRepeatTimer());
  // A running QTimer with interval 0 would fire on every pass of the event loop, so zero has to
  // mean no repeat rather than the fastest one.
  EXPECT_FALSE(palette->getRepeatTimer()->isActive());
  release(arrow(OvQToolBarRobotDrive::TURN_LEFT_BUTTON));
  EXPECT_EQ((std::vector<std::string>{"8 0 100 50 0", "8 0 0 0 0"}), sent());
}

TEST_F(RobotDriveTest, AReleaseWithoutACommandSinceTheLastStopSendsNothing)
{
  offer(robot, {DRIVE});
  makePalette(ROBOT_ID);
  OvQTriangleButton *forward = arrow(OvQToolBarRobotDrive::FORWARD_BUTTON);
  press(forward);
  release(forward);
  ASSERT_EQ(2u, robot.commander().sent().size());

  // Released again without a press, by another button, or while the
  // button is still held down: no second stop.
  emit forward->released();
  emit arrow(OvQToolBarRobotDrive::TURN_RIGHT_BUTTON)->released();
  emit palette->getLateralLeftButton()->released();
  EXPECT_EQ(2u, robot.commander().sent().size());

  // The button is still down when released() is emitted, and the palette takes that as no end of
  // the hold: the timer runs on and no stop is sent. Only the real release below adds the fourth
  // command.
  press(forward);
  forward->setDown(true);
  emit forward->released(); // an auto-repeat's release between repeats
  EXPECT_TRUE(palette->getRepeatTimer()->isActive());
  release(forward);
  EXPECT_EQ((std::vector<std::string>{"7 0 400", "7 0 0", "7 0 400", "7 0 0"}), sent());

  // A release that no tool button sent is refused.
  QtMessageCapture capture;
  // Called directly rather than through a signal, the slot has no QObject::sender(), so it logs
  // the failed check and sends nothing.
  palette->handleCeaseMovingRobot();
  EXPECT_TRUE(capture.contains(QStringLiteral("btnSource != NULL")));
  EXPECT_EQ(4u, robot.commander().sent().size());
}

TEST_F(RobotDriveTest, AThrottleChangeWhileHeldReachesTheNextRepeat)
{
  offer(robot, {RATIO_DRIVE});
  makePalette(ROBOT_ID);
  press(arrow(OvQToolBarRobotDrive::FORWARD_BUTTON));
  // The ratio is read anew for each command, not kept from the press: the text goes from "8 100 0
  // 50 0" to "8 100 0 30 0" within one hold. The stop carries zero for the throttle too.
  prefs->setKeyThrottleRatio(30);
  palette->handleTimeout();
  release(arrow(OvQToolBarRobotDrive::FORWARD_BUTTON));
  EXPECT_EQ((std::vector<std::string>{"8 100 0 50 0", "8 100 0 30 0", "8 0 0 0 0"}), sent());
}

TEST_F(RobotDriveTest, UpOnTheFocusedPaletteOnlyShowsTheForwardButtonPressed)
{
  offer(robot, {DRIVE});
  makePalette(ROBOT_ID, true);
  // The palette and its key drive controller follow the current robot.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID, true);
  ASSERT_EQ(ROBOT_ID, palette->robotId());
  // The window has to be active before the button box can really hold the keyboard focus, hence
  // the order of these steps and their waits.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  palette->getButtonBox()->setFocus();
  ASSERT_TRUE(processEventsUntil([this] { return palette->getButtonBox()->hasFocus(); }));
  OvQTriangleButton *forward = arrow(OvQToolBarRobotDrive::FORWARD_BUTTON);

  QTest::keyPress(palette->getButtonBox(), Qt::Key_Up);
  EXPECT_TRUE(forward->isDown());
  // The one command is the key drive controller's; the palette sent none
  // and repeats nothing.
  EXPECT_EQ(std::vector<std::string>{"7 0 400"}, sent());
  EXPECT_FALSE(palette->isMoving());
  // The repeat timer does not exist until a palette button is held, so null here proves that the
  // key never started a hold of the palette's own.
  EXPECT_EQ(nullptr, palette->getRepeatTimer());

  QTest::keyRelease(palette->getButtonBox(), Qt::Key_Up);
  EXPECT_FALSE(forward->isDown());
  // One stop, not two: the palette was not moving, so the arrow coming up adds none to the
  // controller's.
  EXPECT_EQ((std::vector<std::string>{"7 0 400", "7 0 0"}), sent());
}

TEST_F(RobotDriveTest, EachKeyDirectionShowsItsOwnButton)
{
  offer(robot, {RATIO_DRIVE}, true);
  makePalette(ROBOT_ID);
  // The index in this list is the direction number passed to the handlers: 0 is forward, 1
  // reverse, 2 turn right, 3 turn left, 4 lateral right and 5 lateral left. Right stands before
  // left in both pairs.
  const std::vector<QAbstractButton *> buttons = {
      arrow(OvQToolBarRobotDrive::FORWARD_BUTTON),   arrow(OvQToolBarRobotDrive::REVERSE_BUTTON),
      arrow(OvQToolBarRobotDrive::TURN_RIGHT_BUTTON), arrow(OvQToolBarRobotDrive::TURN_LEFT_BUTTON),
      palette->getLateralRightButton(),               palette->getLateralLeftButton(),
  };
  for (int direction = 0; direction < 6; ++direction)
  {
    palette->handleDirectionKeyPressed(direction);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(i == direction, buttons[i]->isDown()) << "direction " << direction << " button " << i;
    palette->handleDirectionKeyReleased(direction);
    EXPECT_FALSE(buttons[direction]->isDown()) << direction;
  }
  // The two numbers just outside the range 0 to 5 must press no button.
  for (int direction : {-1, 6})
  {
    palette->handleDirectionKeyPressed(direction);
    for (QAbstractButton *button : buttons)
      EXPECT_FALSE(button->isDown()) << direction;
  }
  EXPECT_TRUE(sent().empty());
}

TEST_F(RobotDriveTest, ARobotSwitchWithAButtonHeldStopsTheDrivenRobotOnly)
{
  // The new robot offers the ratio drive, nothing, or there is none: in
  // every case the stop goes to the robot that was driven, and a held
  // button never drives the new one.
  offer(robot, {DRIVE});
  offer(otherRobot, {RATIO_DRIVE});
  for (int newRobotId : {OTHER_ROBOT_ID, OTHER_ROBOT_ID + 1, 0})
  {
    auto bare = std::make_unique<TestCommandedRobot>(OTHER_ROBOT_ID + 1);
    makePalette(ROBOT_ID, true);
    // After the first two passes robot 72 or 73 is still current, so this switches back to 71 and
    // binds the new following palette to it.
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID, true);
    robot.commander().clearSent();
    otherRobot.commander().clearSent();
    bare->commander().clearSent();

    OvQTriangleButton *forward = arrow(OvQToolBarRobotDrive::FORWARD_BUTTON);
    press(forward);
    palette->handleTimeout();
    ASSERT_NE(nullptr, palette->getRepeatTimer());
    ASSERT_TRUE(palette->getRepeatTimer()->isActive());

    if (newRobotId != 0)
      OvQEnv::getIt()->setCurrentRobotId(newRobotId, true);
    else
      palette->setRobotId(0);
    ASSERT_EQ(newRobotId, palette->robotId());
    // The press, one repeat, then the stop sent by the switch itself. The stop has the plain form
    // "7 0 0" that the driven robot offers, even when the new robot offers only the ratio drive.
    EXPECT_EQ((std::vector<std::string>{"7 0 400", "7 0 400", "7 0 0"}), sent()) << newRobotId;
    EXPECT_FALSE(palette->getRepeatTimer()->isActive()) << newRobotId;
    EXPECT_FALSE(palette->isMoving()) << newRobotId;

    // The button is still held, then let go: the new robot hears nothing.
    release(forward);
    processPostedEvents();
    EXPECT_EQ(3u, robot.commander().sent().size()) << newRobotId;
    EXPECT_TRUE(otherRobot.commander().sent().empty()) << newRobotId;
    EXPECT_TRUE(bare->commander().sent().empty()) << newRobotId;
    // Robot 73 offers no drive, yet the palette stays enabled for it; only having no robot
    // disables the palette as a whole.
    EXPECT_EQ(newRobotId != 0, palette->isEnabled()) << newRobotId;
    delete palette;
    palette = nullptr;
  }
}

TEST_F(RobotDriveTest, ButtonsFollowTheDriveCommandsEnabledState)
{
  offer(robot, {DRIVE});
  makePalette(ROBOT_ID);
  EXPECT_TRUE(palette->isEnabled());
  EXPECT_TRUE(arrow(0)->isEnabled());
  robot.commander().report(DRIVE, false);
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    EXPECT_FALSE(arrow(i)->isEnabled()) << i;
  // The lateral buttons follow the drive command as well, even though their row is not shown for a
  // plain drive.
  EXPECT_FALSE(palette->getLateralLeftButton()->isEnabled());
  robot.commander().report(DRIVE, true);
  EXPECT_TRUE(arrow(3)->isEnabled());
  palette->setRobotId(0);
  EXPECT_FALSE(palette->isEnabled());
}

TEST_F(RobotDriveTest, ANullActionSetIsReportedAndThePaletteStillWorks)
{
  offer(robot, {DRIVE});
  // Set up before the palette is built, since the constructor is what reports the missing action
  // set.
  QtMessageCapture capture;
  auto *lonely = new OvQToolBarRobotDrive(ROBOT_ID, nullptr, TOOL_BAR_ROBOT_DRIVE_GROUP, &window, "lonely", false);
  EXPECT_TRUE(capture.contains(QStringLiteral("\"robotActions\"")));
  EXPECT_EQ(QStringLiteral("Drive Robot"), lonely->windowTitle());
  EXPECT_EQ(lonely->getButtonBox(), lonely->getFocusWidget());
  lonely->setRobotId(ROBOT_ID);
  lonely->handleMoveRobotForward();
  EXPECT_EQ(std::vector<std::string>{"7 0 400"}, sent());
  // The fixture deletes only its own palette member, so this one is deleted here, while the window
  // and the robot still exist.
  delete lonely;
}
