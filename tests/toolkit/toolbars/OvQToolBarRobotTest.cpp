// The robot tool bar: drive buttons held and released, the stop that
// follows the driven robot across a robot switch, push-to-talk across a
// switch, and the say and speed tools it adds.

#include "OvQToolBarRobot.h"

#include "OvQActionsRobot.h"
#include "OvQAudioData.h"
#include "OvQEnv.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQToolButton.h"
#include "OvQToolRobotSay.h"
#include "OvQToolRobotThrottle.h"

#include "HeldButtonSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives a robot tool bar with simulated mouse input and compares what each robot was sent. A
// BarRobot puts a toolkit into the OvQEnv registry, the bar finds the robot there by its id, and a
// press or release ends up in that robot's recording TestCommander, whose commands are turned into
// short strings for comparison. Talking goes past the commander to the robot's audio data. The
// registry, the current robot and the commander preferences are shared by the whole process, so
// robots remove themselves and the fixture puts the rest back.
const QString TOOL_BAR_ROBOT_GROUP = QStringLiteral("ToolBar/Robot");
constexpr int TOOL_BAR_ROBOT_DRIVE = OvQRobotCommands::DRIVE;
constexpr int TOOL_BAR_ROBOT_RATIO_DRIVE = OvQRobotCommands::RATIO_DRIVE;
constexpr int SAY = OvQRobotCommands::AUDIO_SAY;

/// The commands a robot received, each as "7 50 0" or "8 100 0 50 0".
std::vector<std::string> describeToolBarRobot(const std::vector<TestCommander::SentCommand> &commands)
{
  // Whole values come before doubles with no mark between them, so the text does not show which
  // list a number came from. The default stream format writes a double 100.0 as "100", which lets
  // the expected strings stay plain.
  std::vector<std::string> described;
  for (const TestCommander::SentCommand &command : commands)
  {
    std::ostringstream out;
    out << command.commandId;
    for (int value : command.values)
      out << ' ' << value;
    for (double value : command.doubleValues)
      out << ' ' << value;
    described.push_back(out.str());
  }
  return described;
}

/// Audio data whose ability to play the operator's audio the test sets; the
/// talking and listening states are the base's.
class TalkAudio : public OvQAudioData
{
public:
  explicit TalkAudio(int robotId) : OvQAudioData(robotId) {}
  // The flag is read on each call, so a test may change it after the robot is registered; the talk
  // switch test does so before it switches the bar.
  bool canTalk() override { return isAbleToTalk; }
  bool isAbleToTalk = true;
};

/// A robot in the environment's registry for as long as it lives, with a
/// recording commander and, unless made without, audio data.
class BarRobot
{
public:
  BarRobot(int robotId, const std::vector<int> &offered, bool hasAudio = true)
    : myCommander(robotId), myToolkit(robotId, &myCommander, hasAudio ? new TalkAudio(robotId) : nullptr)
  {
    // The states are set before the toolkit is registered, so that whoever looks the robot up
    // finds its commands already offered. An empty list gives a robot without any drive command.
    for (int commandId : offered)
      myCommander.setState(commandId, true);
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~BarRobot()
  {
    // The registry was given a plain pointer to a member, so the toolkit has to leave it before
    // the members are destroyed.
    OvQEnv::getIt()->removeToolkit(myToolkit.robotId());
    // Runs in the destructor body, so events posted up to now are handled while the commander, the
    // toolkit and the audio data still exist.
    processPostedEvents();
  }
  // A copy would hold a toolkit that points to the first robot's commander and would share its
  // audio data, which both would then release.
  BarRobot(const BarRobot &) = delete;
  BarRobot &operator=(const BarRobot &) = delete;

  int id() const { return myToolkit.robotId(); }
  TestCommander &commander() { return myCommander; }
  TalkAudio *audio() { return myToolkit.audio(); }
  std::vector<std::string> sent() const { return describeToolBarRobot(myCommander.sent()); }

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, OvQRobotCommander *commander, TalkAudio *audio)
      : TestRobotToolkit(robotId), myCommander(commander), myAudio(audio)
    {
    }
    ~Toolkit() override
    {
      // Null for a robot made without audio. Otherwise the toolkit owns the object it was handed
      // and is the one place that releases it.
      if (myAudio != nullptr)
        myAudio->destroy();
    }
    OvQRobotCommander *getRobotCommander() override { return myCommander; }
    OvQAudioData *getAudioData() override { return myAudio; }
    TalkAudio *audio() { return myAudio; }

  private:
    OvQRobotCommander *myCommander;
    TalkAudio *myAudio; // released with destroy()
  };

  // Must stay declared before myToolkit, which keeps a pointer to it: members are built in this
  // order and destroyed in reverse, so the commander outlives the toolkit.
  TestCommander myCommander;
  Toolkit myToolkit;
};

/// The application's robot bar in miniature: the drive buttons, the talk
/// button when the robot can talk, and the robot bound at once.
class RobotBar : public OvQToolBarRobot
{
public:
  RobotBar(int robotId, OvQActionsRobot *actions, QMainWindow *window, bool isFollowing = false)
    : OvQToolBarRobot(robotId, actions, TOOL_BAR_ROBOT_GROUP, window, "robotBar", isFollowing)
  {
    addDriveButtons();
    // Asked once, for the robot the bar starts with. A bar that starts on a robot without audio
    // has no talk button, and a later switch does not run this again. Adding it after the drive
    // buttons makes it the last entry.
    if (isTalkAvailable())
      addTalkButton();
    if (!isFollowing)
      setRobotId(robotId);
  }
};

/// Robots A (ratio drive) and B (velocity drive), both able to talk, and a
/// bar in a shown main window; the key velocities of the commander
/// preferences are set for the test and put back afterwards, as is the
/// current robot.
class RobotToolBarTest : public ::testing::Test
{
protected:
  // The copy is cloned in the initializer list, before the body changes any velocity, so it holds
  // the values to put back. It depends on prefs being declared ahead of myPrefsCopy.
  RobotToolBarTest()
    : prefs(OvQRobotCommander::getUserPrefs(true)),
      myPrefsCopy(prefs->clone()),
      myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId())
  {
    // The velocities differ so that a sent command shows which preference it used: 400 gives "7 0
    // 400" forward, 200 gives "7 0 -200" in reverse and 50 gives "7 50 0" for a left turn. The
    // throttle ratio 50 is the third value of a ratio drive, as in "8 100 0 50 0".
    prefs->setForwardKeyVelocity(400);
    prefs->setReverseKeyVelocity(200);
    prefs->setTurnKeyVelocity(50);
    prefs->setKeyThrottleRatio(50);
  }
  ~RobotToolBarTest() override
  {
    // The bar goes first, while the window, the actions and both robots it works with still exist;
    // those members are destroyed only after this body.
    bar.reset();
    prefs->setPrefs(myPrefsCopy.get());
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId, true);
    processPostedEvents();
  }

  // Returns void because the ASSERT macros require it. When called again, the new bar is built
  // before the assignment destroys the previous one, so for a moment two bars exist.
  void makeBar(int robotId, bool isFollowing = false)
  {
    bar = std::make_unique<RobotBar>(robotId, &robotActions, &window, isFollowing);
    window.show();
    // A bar made after the window was shown is not shown with it.
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(bar->isVisible());
  }
  OvQToolButton *button(int index) const { return bar->getDriveButton(index); }

  static void press(QAbstractButton *target)
  {
    // Sends the press alone, so the button stays down until release() or until something else ends
    // the hold.
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  }
  static void release(QAbstractButton *target)
  {
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  }

  OvQRobotCommanderUserPrefs *prefs;
  // Offers both drives, and the bar is expected to choose the ratio drive. Robot B offers only the
  // velocity drive, so after a switch the command number, 8 or 7, tells whose drive command was
  // used.
  BarRobot robotA{91, {TOOL_BAR_ROBOT_DRIVE, TOOL_BAR_ROBOT_RATIO_DRIVE}};
  BarRobot robotB{92, {TOOL_BAR_ROBOT_DRIVE}};
  QMainWindow window;
  OvQActionsRobot robotActions{0, &window, &window, false};
  std::unique_ptr<RobotBar> bar;

private:
  std::unique_ptr<OvQUserPrefs> myPrefsCopy;
  int myPreviousRobotId;
};

} // namespace

TEST_F(RobotToolBarTest, EachDriveButtonSendsItsDriveOnPressAndTheStopOnRelease)
{
  struct Case
  {
    const char *what;
    std::vector<int> offered;
    int button;
    std::vector<std::string> expected; // press, then release
  };
  // The two drives order their values differently. Command 8 has the forward part first and the
  // turn second, command 7 has the turn first and the forward velocity second, so reverse is "8
  // -100 0 50 0" but "7 0 -200". The first row offers both drives and expects 8. A stop is zero in
  // every place, the throttle ratio included.
  const Case cases[] = {
      {"forward, ratio", {TOOL_BAR_ROBOT_DRIVE, TOOL_BAR_ROBOT_RATIO_DRIVE}, OvQToolBarRobot::FORWARD_BUTTON, {"8 100 0 50 0", "8 0 0 0 0"}},
      {"reverse, ratio", {TOOL_BAR_ROBOT_RATIO_DRIVE}, OvQToolBarRobot::REVERSE_BUTTON, {"8 -100 0 50 0", "8 0 0 0 0"}},
      {"turn left, ratio", {TOOL_BAR_ROBOT_RATIO_DRIVE}, OvQToolBarRobot::TURN_LEFT_BUTTON, {"8 0 100 50 0", "8 0 0 0 0"}},
      {"turn right, ratio", {TOOL_BAR_ROBOT_RATIO_DRIVE}, OvQToolBarRobot::TURN_RIGHT_BUTTON, {"8 0 -100 50 0", "8 0 0 0 0"}},
      {"forward, velocity", {TOOL_BAR_ROBOT_DRIVE}, OvQToolBarRobot::FORWARD_BUTTON, {"7 0 400", "7 0 0"}},
      {"reverse, velocity", {TOOL_BAR_ROBOT_DRIVE}, OvQToolBarRobot::REVERSE_BUTTON, {"7 0 -200", "7 0 0"}},
      {"turn left, velocity", {TOOL_BAR_ROBOT_DRIVE}, OvQToolBarRobot::TURN_LEFT_BUTTON, {"7 50 0", "7 0 0"}},
      {"turn right, velocity", {TOOL_BAR_ROBOT_DRIVE}, OvQToolBarRobot::TURN_RIGHT_BUTTON, {"7 -50 0", "7 0 0"}},
  };
  int robotId = 100;
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    // Every pass has a robot of its own, 101 to 108, so its record starts empty and holds just
    // this case's commands.
    BarRobot target(++robotId, test.offered);
    makeBar(robotId);

    press(button(test.button));
    EXPECT_TRUE(bar->isDriving());
    release(button(test.button));

    // Compares the complete record, so a command repeated during the hold or a second stop would
    // fail as well.
    EXPECT_EQ(target.sent(), test.expected);
    EXPECT_FALSE(bar->isDriving());
  }
}

TEST_F(RobotToolBarTest, AHoldWhoseReleaseCannotComeStopsTheDriveAndClosesTheMicrophone)
{
  // A drive button or the talk button held, then a modal box takes the
  // input (its release never comes) or the bar is hidden: the drive stops
  // and the microphone closes at once, and the late release does nothing.
  struct Case
  {
    const char *what;
    bool isTalk;
    bool isModalBox;
  };
  const Case cases[] = {
      {"drive, a modal box", false, true},
      {"drive, the bar hidden", false, false},
      {"talk, a modal box", true, true},
      {"talk, the bar hidden", true, false},
  };
  int robotId = 140;
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    BarRobot target(++robotId, {TOOL_BAR_ROBOT_RATIO_DRIVE});
    makeBar(robotId);
    OvQToolButton *held = test.isTalk ? bar->getTalkButton() : button(OvQToolBarRobot::FORWARD_BUTTON);
    ASSERT_NE(held, nullptr);
    press(held);
    EXPECT_EQ(target.audio()->isTalking(), test.isTalk);

    std::vector<std::string> sentWhileLetGo;
    // These start as true so that the checks below fail if look() is never run.
    bool isTalkingWhileLetGo = true;
    bool isDownWhileLetGo = true;
    // Takes the state before the late release is sent. Checked only afterwards, a stop sent by
    // that release would pass for one sent when the hold was cut off.
    auto look = [&] {
      sentWhileLetGo = target.sent();
      isTalkingWhileLetGo = target.audio()->isTalking();
      isDownWhileLetGo = held->isDown();
    };
    if (test.isModalBox)
    {
      ASSERT_TRUE(runModalBox(&window, look));
    }
    else
    {
      bar->hide();
      look();
    }
    // Talking changes only the audio data, so a talk case expects no command at all.
    const std::vector<std::string> expected =
        test.isTalk ? std::vector<std::string>{} : std::vector<std::string>{"8 100 0 50 0", "8 0 0 0 0"};
    EXPECT_EQ(sentWhileLetGo, expected);
    EXPECT_FALSE(isTalkingWhileLetGo);
    EXPECT_FALSE(isDownWhileLetGo);
    EXPECT_FALSE(bar->isDriving());

    release(held);
    EXPECT_EQ(target.sent(), expected);
    EXPECT_FALSE(target.audio()->isTalking());
    // The robot of this pass is destroyed at the end of the loop body, so the bar goes first,
    // while its robot is still registered.
    bar.reset();
  }
}

TEST_F(RobotToolBarTest, ARobotWithoutDriveCommandsIsNeverSentAnything)
{
  BarRobot idle(93, {});
  makeBar(idle.id());
  EXPECT_EQ(bar->getDriveCommand(), -1);
  EXPECT_FALSE(bar->isDriveAvailable());

  // The handlers are called directly because the buttons are disabled for this robot and a mouse
  // press would not reach them. Emitting released() gets past the disabled state in the same way.
  for (void (OvQToolBarRobot::*drive)() : {&OvQToolBarRobot::handleMoveRobotForward,
                                            &OvQToolBarRobot::handleMoveRobotReverse,
                                            &OvQToolBarRobot::handleTurnRobotLeft,
                                            &OvQToolBarRobot::handleTurnRobotRight})
  {
    (bar.get()->*drive)();
    emit button(OvQToolBarRobot::FORWARD_BUTTON)->released();
    EXPECT_FALSE(bar->isDriving());
  }
  EXPECT_TRUE(idle.sent().empty());
  // No command of another robot reaches the buttons.
  robotA.commander().report(TOOL_BAR_ROBOT_RATIO_DRIVE, true);
  EXPECT_FALSE(button(OvQToolBarRobot::FORWARD_BUTTON)->isEnabled());
}

TEST_F(RobotToolBarTest, DriveButtonsAreEnabledWhileTheRobotEnablesItsDriveCommand)
{
  makeBar(robotA.id());
  ASSERT_EQ(bar->getDriveCommand(), TOOL_BAR_ROBOT_RATIO_DRIVE);
  EXPECT_TRUE(bar->isDriveAvailable());
  for (int index = 0; index < OvQToolBarRobot::DRIVE_BUTTON_COUNT; ++index)
    EXPECT_TRUE(button(index)->isEnabled()) << index;

  // The velocity drive does not count: the buttons follow the ratio drive.
  robotA.commander().report(TOOL_BAR_ROBOT_DRIVE, false);
  EXPECT_TRUE(button(OvQToolBarRobot::FORWARD_BUTTON)->isEnabled());
  robotA.commander().report(TOOL_BAR_ROBOT_RATIO_DRIVE, false);
  for (int index = 0; index < OvQToolBarRobot::DRIVE_BUTTON_COUNT; ++index)
    EXPECT_FALSE(button(index)->isEnabled()) << index;
  robotA.commander().report(TOOL_BAR_ROBOT_RATIO_DRIVE, true);
  EXPECT_TRUE(button(OvQToolBarRobot::TURN_RIGHT_BUTTON)->isEnabled());

  // After a switch the buttons follow the other robot's drive command only.
  bar->setRobotId(robotB.id());
  robotA.commander().report(TOOL_BAR_ROBOT_RATIO_DRIVE, false);
  EXPECT_TRUE(button(OvQToolBarRobot::FORWARD_BUTTON)->isEnabled());
  // The same velocity report that left the buttons alone for robot A counts here, since it is the
  // drive command chosen for robot B.
  robotB.commander().report(TOOL_BAR_ROBOT_DRIVE, false);
  EXPECT_FALSE(button(OvQToolBarRobot::FORWARD_BUTTON)->isEnabled());
}

TEST_F(RobotToolBarTest, AReleaseWithoutADriveSinceTheLastStopSendsNothing)
{
  makeBar(robotA.id());
  OvQToolButton *forward = button(OvQToolBarRobot::FORWARD_BUTTON);

  // Released without a press.
  emit forward->released();
  EXPECT_TRUE(robotA.sent().empty());

  press(forward);
  release(forward);
  // The first release already ended the drive, so this one has nothing to stop and the record
  // stays at two commands.
  emit forward->released();
  EXPECT_EQ(robotA.sent(), (std::vector<std::string>{"8 100 0 50 0", "8 0 0 0 0"}));
}

TEST_F(RobotToolBarTest, ARobotSwitchWhileADriveButtonIsHeldStopsTheDrivenRobotAndTheNewOneNeverMovesByItself)
{
  makeBar(robotA.id());
  OvQToolButton *forward = button(OvQToolBarRobot::FORWARD_BUTTON);
  press(forward);
  ASSERT_EQ(robotA.sent(), (std::vector<std::string>{"8 100 0 50 0"}));

  bar->setRobotId(robotB.id());

  // The stop went to the robot that was driven, with its own drive command.
  EXPECT_EQ(robotA.sent(), (std::vector<std::string>{"8 100 0 50 0", "8 0 0 0 0"}));
  EXPECT_FALSE(bar->isDriving());
  EXPECT_TRUE(robotB.sent().empty());

  // The button is still physically down after the switch, but the switch has ended the drive. This
  // release therefore adds no second stop for A and sends no stop to B, which was never driven.
  release(forward);
  EXPECT_EQ(robotA.sent().size(), 2u);
  EXPECT_TRUE(robotB.sent().empty());

  // The next press drives the robot switched to.
  press(forward);
  release(forward);
  EXPECT_EQ(robotB.sent(), (std::vector<std::string>{"7 0 400", "7 0 0"}));
}

TEST_F(RobotToolBarTest, ADrivenRobotThatIsGoneAtTheSwitchIsReportedAndTheDriveIsOver)
{
  // Held by pointer so that the robot can be destroyed in the middle of the test while the bar
  // still shows its id.
  auto gone = std::make_unique<BarRobot>(94, std::vector<int>{TOOL_BAR_ROBOT_DRIVE});
  makeBar(gone->id());
  press(button(OvQToolBarRobot::TURN_LEFT_BUTTON));
  gone.reset();
  QtMessageCapture capture;

  bar->setRobotId(robotB.id());
  release(button(OvQToolBarRobot::TURN_LEFT_BUTTON));

  // The failed check arrives as a Qt message and does not end the program, so the test can go on
  // to see that the drive was given up and nothing went to the new robot.
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"commander != NULL\"")));
  EXPECT_FALSE(bar->isDriving());
  EXPECT_TRUE(robotB.sent().empty());
}

TEST_F(RobotToolBarTest, RobotIdZeroDisablesTheWholeBar)
{
  makeBar(robotA.id());
  EXPECT_TRUE(bar->isEnabled());

  bar->setRobotId(0);
  EXPECT_FALSE(bar->isEnabled());
  // Called directly, since a disabled bar takes no mouse input; without a robot the handler must
  // send nothing, not even to the one shown before.
  bar->handleMoveRobotForward();
  EXPECT_TRUE(robotA.sent().empty());

  bar->setRobotId(robotB.id());
  EXPECT_TRUE(bar->isEnabled());
}

TEST_F(RobotToolBarTest, ARobotSwitchWithTheTalkButtonHeldStopsTalkingThereAndGoesOnWhereTheRobotCanPlayIt)
{
  struct Case
  {
    const char *what;
    bool canNewRobotTalk;
    bool isTalkingOnNewRobot;
  };
  const Case cases[] = {
      {"the new robot plays the operator's audio", true, true},
      {"the new robot cannot play it", false, false},
  };
  // Each pass uses two ids, 111 and 112, then 113 and 114.
  int robotId = 110;
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    BarRobot first(++robotId, {TOOL_BAR_ROBOT_DRIVE});
    BarRobot second(++robotId, {TOOL_BAR_ROBOT_DRIVE});
    second.audio()->isAbleToTalk = test.canNewRobotTalk;
    makeBar(first.id());
    ASSERT_NE(bar->getTalkButton(), nullptr);

    press(bar->getTalkButton());
    ASSERT_TRUE(first.audio()->isTalking());

    bar->setRobotId(second.id());

    EXPECT_FALSE(first.audio()->isTalking());
    EXPECT_EQ(second.audio()->isTalking(), test.isTalkingOnNewRobot);
    EXPECT_EQ(bar->getTalkButton()->isEnabled(), test.canNewRobotTalk);

    // The release belongs to the robot now shown.
    second.audio()->setTalking(true);
    // Emitted directly because in the second case the talk button is disabled and would ignore a
    // mouse release. Setting the robot to talking just before gives the release something to end
    // in both cases.
    emit bar->getTalkButton()->released();
    EXPECT_FALSE(second.audio()->isTalking());
    bar.reset();
  }
}

TEST_F(RobotToolBarTest, TheTalkButtonFollowsTheAudioStateAndTalkModeOfTheRobotShown)
{
  makeBar(robotA.id());
  OvQToolButton *talk = bar->getTalkButton();
  ASSERT_NE(talk, nullptr);
  EXPECT_EQ(talk->toolTip(), QStringLiteral("Use microphone to talk"));

  emit robotA.audio()->talkModeChanged(true);
  EXPECT_FALSE(talk->isEnabled());
  emit robotA.audio()->talkModeChanged(false);
  EXPECT_TRUE(talk->isEnabled());

  // Listening makes the button usable again.
  emit robotA.audio()->talkModeChanged(true);
  robotA.audio()->setListening(true);
  // Reads the audio state afresh; the signal above had disabled the button, and listening now
  // outweighs that.
  bar->updateAudioState();
  EXPECT_TRUE(talk->isEnabled());

  // After a switch, only the new robot's talk mode counts.
  bar->setRobotId(robotB.id());
  emit robotA.audio()->talkModeChanged(true);
  EXPECT_TRUE(talk->isEnabled());
  emit robotB.audio()->talkModeChanged(true);
  EXPECT_FALSE(talk->isEnabled());

  // A robot without audio data: no sound.
  BarRobot mute(95, {TOOL_BAR_ROBOT_DRIVE}, false);
  // This robot's getAudioData() returns null. The talk button stays in the bar, disabled, and its
  // tooltip gives the reason.
  bar->setRobotId(mute.id());
  EXPECT_FALSE(talk->isEnabled());
  EXPECT_EQ(talk->toolTip(), QStringLiteral("No sound connected"));
  EXPECT_FALSE(bar->isTalkAvailable());
}

TEST_F(RobotToolBarTest, TheButtonsCarryTheirTextsAndStandInTheirOrder)
{
  makeBar(robotA.id());

  const QStringList expected = {QStringLiteral("Forward"), QStringLiteral("Reverse"), QStringLiteral("Turn Left"),
                                QStringLiteral("Turn Right"), QStringLiteral("Talk")};
  ASSERT_EQ(bar->getButtonCount(), expected.size());
  for (int index = 0; index < expected.size(); ++index)
    EXPECT_EQ(bar->getButtonText(index), expected[index]);
  EXPECT_EQ(bar->getDriveButton(OvQToolBarRobot::REVERSE_BUTTON)->toolTip(),
            QStringLiteral("Drive robot in reverse"));
  EXPECT_EQ(bar->getTalkButton()->whatsThis(),
            QStringLiteral("<p>Press this button to talk via the robot's speakers.  </p>"));
  // One below the first index and one past the last both give null, so callers can test the result
  // without checking the range first.
  EXPECT_EQ(bar->getDriveButton(-1), nullptr);
  EXPECT_EQ(bar->getDriveButton(OvQToolBarRobot::DRIVE_BUTTON_COUNT), nullptr);
}

TEST_F(RobotToolBarTest, ANewBarBuildsNothingAndFollowsTheCurrentRobotOnlyWhenAsked)
{
  OvQEnv::getIt()->setCurrentRobotId(robotA.id());
  QtMessageCapture capture;
  // Both bars are made for robot B while A is current, so an id of B afterwards shows that even a
  // following bar keeps its given robot until the current one changes. The null actions cause the
  // logged check.
  OvQToolBarRobot following(robotB.id(), nullptr, TOOL_BAR_ROBOT_GROUP, &window, "following", true);
  OvQToolBarRobot fixed(robotB.id(), &robotActions, TOOL_BAR_ROBOT_GROUP, &window, "fixed", false);

  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"robotActions\"")));
  EXPECT_EQ(following.getButtonCount(), 0);
  EXPECT_EQ(following.getDriveCommand(), TOOL_BAR_ROBOT_DRIVE);
  EXPECT_EQ(following.robotId(), robotB.id());

  // A is already current, so the test goes to B and back to give the following bar a real change
  // to A.
  OvQEnv::getIt()->setCurrentRobotId(robotB.id());
  OvQEnv::getIt()->setCurrentRobotId(robotA.id());

  EXPECT_EQ(following.robotId(), robotA.id());
  EXPECT_EQ(following.getDriveCommand(), TOOL_BAR_ROBOT_RATIO_DRIVE);
  EXPECT_EQ(fixed.robotId(), robotB.id());
}

TEST_F(RobotToolBarTest, TalkWithoutAToolkitOrAudioIsReportedAndDoesNothing)
{
  BarRobot mute(96, {TOOL_BAR_ROBOT_DRIVE}, false);
  makeBar(mute.id());
  QtMessageCapture capture;

  // The bar has no talk button for a robot without audio, so the slot is called directly.
  bar->talkButtonPressed();
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"audioData\"")));

  bar->setRobotId(97); // no such robot
  // Drops the messages logged so far, so that the toolkit check found below comes from the release
  // or the drive call.
  capture.clear();
  bar->talkButtonReleased();
  bar->handleMoveRobotForward();
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"toolkit\"")));
  EXPECT_FALSE(bar->isDriving());
}

TEST_F(RobotToolBarTest, TheSayAndSpeedToolsComeOnlyForTheCommandsTheRobotOffers)
{
  struct Case
  {
    const char *what;
    std::vector<int> offered;
    bool hasSay;
    bool hasSpeed;
  };
  const Case cases[] = {
      {"both", {SAY, TOOL_BAR_ROBOT_RATIO_DRIVE}, true, true},
      {"say only", {SAY, TOOL_BAR_ROBOT_DRIVE}, true, false},
      {"speed only", {TOOL_BAR_ROBOT_RATIO_DRIVE}, false, true},
      {"neither", {TOOL_BAR_ROBOT_DRIVE}, false, false},
  };
  int robotId = 120;
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    BarRobot target(++robotId, test.offered);
    // A plain bar without drive or talk buttons, so the count and the indexes come from the two
    // tools alone. It is declared after the robot and so destroyed before it.
    OvQToolBarRobot toolBar(robotId, &robotActions, TOOL_BAR_ROBOT_GROUP, &window, "tools", false);

    // Added before the speed tool, which is why it is expected at index 0. The speed tool needs
    // the ratio drive: a robot with only the velocity drive gets null.
    OvQToolRobotSay *say = toolBar.addSayTool();
    OvQToolRobotThrottle *speed = toolBar.addThrottleTool();
    toolBar.setRobotId(robotId);

    EXPECT_EQ(say != nullptr, test.hasSay);
    EXPECT_EQ(speed != nullptr, test.hasSpeed);
    EXPECT_EQ(toolBar.getButtonCount(), (test.hasSay ? 1 : 0) + (test.hasSpeed ? 1 : 0));
    if (say != nullptr)
    {
      EXPECT_EQ(toolBar.getButtonIndex(say), 0);
      EXPECT_EQ(say->robotId(), robotId) << "the tool follows the bar";
      EXPECT_EQ(toolBar.addSayTool(), nullptr) << "one say tool";
    }
    if (speed != nullptr)
    {
      EXPECT_EQ(toolBar.getButtonText(toolBar.getButtonIndex(speed)), QStringLiteral("Speed"));
      EXPECT_EQ(speed->toolTip(), QStringLiteral("Adjust speed of robot when driven with arrows"));
      EXPECT_EQ(speed->robotId(), robotId);
    }
  }
}

TEST_F(RobotToolBarTest, ABarThatGoesWhileItsButtonsAreHeldStopsTheDrivenRobot)
{
  makeBar(robotA.id());
  press(bar->getTalkButton());
  // Leaves the bar with a focused button as well as held ones when it is destroyed.
  bar->getTalkButton()->setFocus();
  press(button(OvQToolBarRobot::TURN_LEFT_BUTTON));
  ASSERT_EQ(robotA.sent(), (std::vector<std::string>{"8 0 100 50 0"}));

  bar.reset();

  // The robot belongs to the fixture and outlives the bar, so its record can still be read. It
  // shows exactly one stop, sent while the bar was being destroyed.
  EXPECT_EQ(robotA.sent(), (std::vector<std::string>{"8 0 100 50 0", "8 0 0 0 0"}));
}
