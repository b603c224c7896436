#include "OvQRobotKeyDriveController.h"

#include "DrivenRobot.h"
#include "HeldKey.h"
#include "ManualClock.h"
#include "OvQArrowKeys.h"
#include "OvQInputCodes.h"
#include "OvQClientRobotCommander.h"
#include "OvQMapView.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotData.h"
#include "ProducerTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef DriveRequest Request;

Request drive(int translation, int rotation)
{
  return driveRequest(translation, rotation);
}

Request ratio(const char *translation, const char *rotation, const char *throttle, const char *lateral)
{
  return ratioRequest(translation, rotation, throttle, lateral);
}

/// A controller for a robot on a scripted server, fed key and focus events
/// by an offscreen map view, as the map view's robot-drive mode does. The
/// commander preferences shared by the program come back as they were.
class KeyDriveTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 57;
  static constexpr int OTHER_ROBOT_ID = 58;

  KeyDriveTest() : prefs(OvQRobotCommander::getUserPrefs(true)), myPrefsCopy(prefs->clone()) {}

  void TearDown() override
  {
    controller.reset();
    prefs->setPrefs(myPrefsCopy.get());
  }

  /// For one case of a table: the controller and the robot of the case
  /// before go, a fresh robot takes their place with the drive preferences
  /// the ratio cases share.
  void startCaseRobot()
  {
    controller.reset();
    robot.reset();
    robot = std::make_unique<DrivenRobot>(ROBOT_ID);
    prefs->setForwardKeyVelocity(500);
    prefs->setKeyThrottleRatio(50);
  }

  /// Starts the robot offering the names (and lateral motion when asked)
  /// and makes the controller for it, not following the current robot.
  void start(const std::vector<std::string> &offered, bool isLateral = false)
  {
    if (isLateral)
    {
      robotData.setPhysicalInfo("Lumo", "m2rb", 500, 300, 250, true);
      robot->robot->robotData = &robotData;
    }
    robot->offer(offered);
    ASSERT_NO_FATAL_FAILURE(robot->start());
    makeController(false);
  }

  void makeController(bool isFollowing)
  {
    controller = std::make_unique<OvQRobotKeyDriveController>(ROBOT_ID, true, isFollowing);
    QObject::connect(&view, SIGNAL(keyPressed(const QString &, int, int)), controller.get(),
                     SLOT(handleKeyPressed(const QString &, int, int)));
    QObject::connect(&view, SIGNAL(keyReleased(const QString &, int, int)), controller.get(),
                     SLOT(handleKeyReleased(const QString &, int, int)));
    QObject::connect(&view, SIGNAL(focusChanged(bool)), controller.get(), SLOT(handleFocusChanged(bool)));
  }

  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool isAutoRepeat = false)
  {
    QKeyEvent event(type, qtKey, modifiers, QString(), isAutoRepeat);
    QCoreApplication::sendEvent(&view, &event);
    // The commander reports each command sent on the GUI thread.
    processPostedEvents();
  }
  void press(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    key(QEvent::KeyPress, qtKey, modifiers);
  }
  /// The key held on the view as a keyboard holds it, the clock moving at
  /// the keyboard's pace.
  HeldKey held(int qtKey, ManualClock &clock, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    return HeldKey(qtKey, modifiers, &view, [&clock](int msec) { clock.advance(msec); }, form);
  }
  /// The key held on the view on the real clock, for what the handler does
  /// by itself while the key is held.
  HeldKey heldNow(int qtKey) { return HeldKey(qtKey, Qt::NoModifier, &view, std::function<void(int)>(), form); }
  void release(int qtKey) { key(QEvent::KeyRelease, qtKey); }
  void focus(QEvent::Type type)
  {
    QFocusEvent event(type);
    QCoreApplication::sendEvent(&view, &event);
    processPostedEvents();
  }

  std::vector<Request> received() { return robot->received(); }

  OvQRobotCommanderUserPrefs *prefs;
  OvQRobotData robotData{ROBOT_ID, nullptr};
  std::unique_ptr<DrivenRobot> robot = std::make_unique<DrivenRobot>(ROBOT_ID);
  OvQMapView view{nullptr};
  std::unique_ptr<OvQRobotKeyDriveController> controller;
  /// How the held keys' repeat pairs come.
  HeldKey::Form form = HeldKey::Form::Marked;

private:
  std::unique_ptr<OvQUserPrefs> myPrefsCopy;
};

/// The held-key cases, run with the repeat pairs marked and unmarked.
class HeldKeyDriveTest : public KeyDriveTest, public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  HeldKeyDriveTest() { form = GetParam(); }
};

struct HandlerCase
{
  const char *label;
  std::vector<std::string> offered;
  bool isLateral;
  int qtKey;
  std::vector<Request> expected;
};

} // namespace

TEST_F(KeyDriveTest, TheHandlerFollowsTheOfferedDriveRequestsAndLateralMotion)
{
  const HandlerCase cases[] = {
      {"plain drive", {"driveJoystick"}, false, Qt::Key_Up, {drive(500, 0)}},
      {"plain drive, D is none of its keys", {"driveJoystick"}, false, Qt::Key_D, {}},
      {"the ratio drive before the plain one", {"driveJoystick", "ratioDrive"}, false, Qt::Key_Up,
       {ratio("100", "0", "50", "0")}},
      {"ratio drive, D is no key without lateral motion", {"ratioDrive"}, false, Qt::Key_D, {}},
      {"lateral ratio drive to the right", {"ratioDrive"}, true, Qt::Key_D, {ratio("0", "0", "50", "-100")}},
      {"lateral ratio drive to the left", {"ratioDrive"}, true, Qt::Key_A, {ratio("0", "0", "50", "100")}},
      {"lateral motion without the ratio drive", {"driveJoystick"}, true, Qt::Key_Up, {drive(500, 0)}},
      {"neither request", {"stop"}, false, Qt::Key_Up, {}},
  };
  for (const HandlerCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    startCaseRobot();
    ASSERT_NO_FATAL_FAILURE(start(c.offered, c.isLateral));
    EXPECT_EQ(controller->isActive(), std::string(c.label) != "neither request");

    press(c.qtKey);
    EXPECT_EQ(received(), c.expected);
  }
}

TEST_F(KeyDriveTest, BothTurnKeysCancelAndReleasingOneTurnsTheOtherWay)
{
  prefs->setTurnKeyVelocity(40);
  ASSERT_NO_FATAL_FAILURE(start({"driveJoystick"}));
  QSignalSpy pressed(controller.get(), SIGNAL(directionKeyPressed(int)));
  QSignalSpy released(controller.get(), SIGNAL(directionKeyReleased(int)));

  press(Qt::Key_Right);
  press(Qt::Key_Left);
  release(Qt::Key_Right);
  EXPECT_EQ(received(), (std::vector<Request>{drive(0, -40), drive(0, 0), drive(0, 40)}));
  ASSERT_EQ(pressed.count(), 2);
  EXPECT_EQ(pressed.at(0).at(0).toInt(), OvQRobotKeyDriveHandler::TURN_RIGHT);
  EXPECT_EQ(pressed.at(1).at(0).toInt(), OvQRobotKeyDriveHandler::TURN_LEFT);
  ASSERT_EQ(released.count(), 1);
  EXPECT_EQ(released.at(0).at(0).toInt(), OvQRobotKeyDriveHandler::TURN_RIGHT);

  release(Qt::Key_Left);
  EXPECT_EQ(received().back(), drive(0, 0));
}

struct RepeatCase
{
  const char *label;
  int sendInterval;
  std::vector<Request> expected;
};

TEST_P(HeldKeyDriveTest, HeldKeyRepeatsArePacedByTheSendIntervalAndOnlyTheRealReleaseStops)
{
  // The first repeat comes 500 ms after the press, the next ones 40 ms
  // apart: with an interval of 100 ms the fourth (620 ms) is the next sent.
  const RepeatCase cases[] = {
      {"interval 100", 100, {drive(500, 0), drive(500, 0), drive(500, 0)}},
      {"interval 0 turns repeats off", 0, {drive(500, 0)}},
  };
  ASSERT_NO_FATAL_FAILURE(start({"driveJoystick"}));
  prefs->setForwardKeyVelocity(500);
  for (const RepeatCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    robot->server.clearPackets();
    prefs->setKeyDriveSendInterval(c.sendInterval);
    ManualClock clock;
    HeldKey up = held(Qt::Key_Up, clock);

    up.press();
    up.repeat(4); // each a release and a press marked as repeats
    EXPECT_EQ(received(), c.expected);
    up.release();
    EXPECT_EQ(received().back(), drive(0, 0));
    EXPECT_EQ(received().size(), c.expected.size() + 1);
  }
}

// Stop, a goal or any command but the drive ends the key drive; the key
// still held drives again with its next repeat that the send interval lets
// through.
TEST_P(HeldKeyDriveTest, AKeyStillHeldAfterAnotherCommandDrivesAgainAtItsNextPacedRepeat)
{
  ASSERT_NO_FATAL_FAILURE(start({"driveJoystick", "stop"}));
  prefs->setForwardKeyVelocity(500);
  prefs->setKeyDriveSendInterval(100);
  ManualClock clock;
  HeldKey up = held(Qt::Key_Up, clock);

  up.press();
  up.repeat(1); // 500 ms: sent
  OvQRobotCommander::getIt(ROBOT_ID)->sendCommand(OvQRobotCommands::STOP);
  processPostedEvents();
  up.repeat(2); // 40 and 80 ms after the last drive: too soon
  EXPECT_EQ(received(), (std::vector<Request>{drive(500, 0), drive(500, 0), {"stop", {}}}));
  up.repeat(1); // 120 ms
  EXPECT_EQ(received().back(), drive(500, 0));
  up.release();
  EXPECT_EQ(received().back(), drive(0, 0));
}

TEST_P(HeldKeyDriveTest, LosingTheFocusWhileDrivingSendsOneStop)
{
  ASSERT_NO_FATAL_FAILURE(start({"driveJoystick"}));
  prefs->setForwardKeyVelocity(500);

  focus(QEvent::FocusOut); // idle: nothing
  EXPECT_EQ(received(), std::vector<Request>{});

  ManualClock clock;
  HeldKey up = held(Qt::Key_Up, clock);
  up.press();
  focus(QEvent::FocusOut);
  focus(QEvent::FocusOut);
  // The key that stays down was pressed before the focus went: its
  // repeats, when the focus is back, start nothing until it is pressed anew.
  focus(QEvent::FocusIn);
  up.repeat(5);
  up.release();
  EXPECT_EQ(received(), (std::vector<Request>{drive(500, 0), drive(0, 0)}));
  up.press();
  EXPECT_EQ(received().back(), drive(500, 0));
  up.release();
}

struct ThrottleCase
{
  const char *label;
  int throttle;
  int qtKey;
  int expectedThrottle;
  Request expected;
};

TEST_F(KeyDriveTest, ThrottleKeysStepTheThrottleWithinItsRangeAndDriveAtOnce)
{
  const ThrottleCase cases[] = {
      {"Ctrl+F at 100 stays 100", 100, Qt::Key_F, 100, ratio("0", "0", "100", "0")},
      {"Ctrl+B at 3 gives 0", 3, Qt::Key_B, 0, ratio("0", "0", "0", "0")},
      {"Ctrl+F at 50 gives 55", 50, Qt::Key_F, 55, ratio("0", "0", "55", "0")},
  };
  ASSERT_NO_FATAL_FAILURE(start({"ratioDrive"}));
  for (const ThrottleCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    robot->server.clearPackets();
    prefs->setKeyThrottleRatio(c.throttle);
    press(c.qtKey, Qt::ControlModifier);
    EXPECT_EQ(prefs->getKeyThrottleRatio(), c.expectedThrottle);
    EXPECT_EQ(received(), std::vector<Request>{c.expected});
  }
}

struct RobotChangeCase
{
  const char *label;
  /// What the next robot's server offers.
  std::vector<std::string> offered;
  /// The change comes with the current robot rather than setRobotId.
  bool isFollowing;
};

TEST_P(HeldKeyDriveTest, AChangeOfRobotWhileKeysAreHeldStopsTheDrivenRobotAndNeverTheNextOne)
{
  const RobotChangeCase cases[] = {
      {"same handler", {"driveJoystick"}, false},
      {"another handler", {"ratioDrive"}, false},
      {"the current robot changes", {"driveJoystick"}, true},
  };
  for (const RobotChangeCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    controller.reset();
    robot.reset();
    robot = std::make_unique<DrivenRobot>(ROBOT_ID);
    prefs->setForwardKeyVelocity(500);
    prefs->setTurnKeyVelocity(50);
    robot->offer({"driveJoystick"});
    ASSERT_NO_FATAL_FAILURE(robot->start());
    DrivenRobot next(OTHER_ROBOT_ID);
    next.offer(c.offered);
    ASSERT_NO_FATAL_FAILURE(next.start());
    OvQEnv::getIt()->setCurrentRobotId(0);
    makeController(c.isFollowing);
    if (c.isFollowing)
      OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
    ASSERT_EQ(controller->robotId(), ROBOT_ID);
    QSignalSpy released(controller.get(), SIGNAL(directionKeyReleased(int)));
    ManualClock clock;
    HeldKey up = held(Qt::Key_Up, clock);

    up.press();
    up.repeat(1);
    if (c.isFollowing)
      OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
    else
      controller->setRobotId(OTHER_ROBOT_ID);
    processPostedEvents();
    ASSERT_TRUE(controller->isActive());
    ASSERT_EQ(controller->robotId(), OTHER_ROBOT_ID);
    EXPECT_EQ(robot->received(), (std::vector<Request>{drive(500, 0), drive(500, 0), drive(0, 0)}));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), OvQRobotKeyDriveHandler::FORWARD);

    // The key held for the first robot neither drives the next with its
    // repeats nor stops it with its release.
    up.repeat(10);
    up.release();
    EXPECT_EQ(next.received(), std::vector<Request>{});
    prefs->setKeyThrottleRatio(50);
    press(Qt::Key_Left);
    const std::vector<Request> turnLeft =
        c.offered.front() == "ratioDrive" ? std::vector<Request>{ratio("0", "100", "50", "0")}
                                          : std::vector<Request>{drive(0, 50)};
    EXPECT_EQ(next.received(), turnLeft);
    EXPECT_EQ(robot->received().size(), 3u);
    release(Qt::Key_Left);
    controller.reset();
  }
}

TEST_F(KeyDriveTest, GainingTheFocusMakesTheRobotTheOwnerOfTheArrowKeys)
{
  ASSERT_NO_FATAL_FAILURE(start({"driveJoystick"}));
  OvQMapView robotBar{nullptr};
  OvQArrowKeys *arrowKeys = OvQArrowKeys::getIt();
  ASSERT_TRUE(arrowKeys->addArrowKeyWidget(OvQArrowKeys::ROBOT_MODE, &robotBar));
  arrowKeys->setCurrentMode(OvQArrowKeys::NO_MODE, false);
  QSignalSpy modes(arrowKeys, SIGNAL(modeChanged(int)));

  focus(QEvent::FocusIn);
  EXPECT_EQ(arrowKeys->getCurrentMode(), OvQArrowKeys::ROBOT_MODE);
  EXPECT_FALSE(robotBar.hasFocus());
  focus(QEvent::FocusIn);
  EXPECT_EQ(modes.count(), 1);

  EXPECT_TRUE(arrowKeys->removeArrowKeyWidget(OvQArrowKeys::ROBOT_MODE));
  arrowKeys->setCurrentMode(OvQArrowKeys::NO_MODE, false);
}

struct ResendCase
{
  const char *label;
  /// Another key pressed and released while Up stays down: the keyboard
  /// repeats Up no more.
  bool isLeftTapped;
};

// A keyboard repeats only the key pressed last, and only after its delay:
// while a key is held the handler sends its drive again every send interval
// by itself, from the first interval on, and only the real release stops.
TEST_P(HeldKeyDriveTest, AHeldKeyIsDrivenAgainEverySendIntervalWhateverTheKeyboardRepeats)
{
  const ResendCase cases[] = {
      {"no repeat yet", false},
      {"Left pressed and released meanwhile", true},
  };
  ASSERT_NO_FATAL_FAILURE(start({"driveJoystick"}));
  prefs->setForwardKeyVelocity(500);
  prefs->setTurnKeyVelocity(50);
  prefs->setKeyDriveSendInterval(100);
  for (const ResendCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    robot->server.clearPackets();
    HeldKey up = heldNow(Qt::Key_Up);
    HeldKey left = heldNow(Qt::Key_Left);

    up.press();
    if (c.isLeftTapped)
    {
      left.press();
      left.release();
    }
    else
    {
      // No repeat reaches the handler (the test sends none): the second
      // drive is its own resend.
      ASSERT_TRUE(processEventsUntil([this] { return robot->arrived().size() >= 2; }));
    }
    // Up alone again after Left (when tapped), then resent four times more.
    auto upAloneCount = [this] {
      const std::vector<Request> now = robot->arrived();
      const auto lastTurn = std::find(now.rbegin(), now.rend(), drive(500, 50));
      return static_cast<size_t>(lastTurn - now.rbegin());
    };
    ASSERT_TRUE(processEventsUntil([&] { return upAloneCount() >= 5; }));
    up.release();
    const std::vector<Request> all = received();
    EXPECT_EQ(all.back(), drive(0, 0));
    const std::vector<Request> held(all.begin(), all.end() - 1);
    EXPECT_EQ(std::count(held.begin(), held.end(), drive(0, 0)), 0);
    EXPECT_EQ(std::count(held.begin(), held.end(), drive(500, 50)) > 0, c.isLeftTapped);
    EXPECT_EQ(held.front(), drive(500, 0));
    // Nothing more once the key is up.
    const size_t atRelease = all.size();
    QElapsedTimer after;
    after.start();
    ASSERT_TRUE(processEventsUntil([&after] { return after.elapsed() >= 300; }));
    EXPECT_EQ(received().size(), atRelease);
  }
}

// The handler's own resends stop with anything that lets go of the key: a
// stop sent by another control (the key drives again with its next repeat),
// the focus leaving, the real release.
TEST_P(HeldKeyDriveTest, TheResendsEndWithAStopFromElsewhereAndWithTheFocus)
{
  ASSERT_NO_FATAL_FAILURE(start({"driveJoystick", "stop"}));
  prefs->setForwardKeyVelocity(500);
  prefs->setKeyDriveSendInterval(100);
  HeldKey up = heldNow(Qt::Key_Up);

  up.press();
  ASSERT_TRUE(processEventsUntil([this] { return robot->arrived().size() >= 2; }));
  OvQRobotCommander::getIt(ROBOT_ID)->sendCommand(OvQRobotCommands::STOP);
  processPostedEvents();
  const size_t atStop = received().size();
  QElapsedTimer after;
  after.start();
  ASSERT_TRUE(processEventsUntil([&after] { return after.elapsed() >= 300; }));
  EXPECT_EQ(received().size(), atStop);
  EXPECT_EQ(received().back(), (Request{"stop", {}}));

  // Its next repeat drives again, and the resends with it; the focus
  // leaving stops them.
  up.repeat(1);
  ASSERT_TRUE(processEventsUntil([&] { return robot->arrived().size() >= atStop + 2; }));
  focus(QEvent::FocusOut);
  const std::vector<Request> atFocusOut = received();
  EXPECT_EQ(atFocusOut.back(), drive(0, 0));
  after.restart();
  ASSERT_TRUE(processEventsUntil([&after] { return after.elapsed() >= 300; }));
  EXPECT_EQ(received(), atFocusOut);
  focus(QEvent::FocusIn);
  up.release();
}

namespace {

struct ChordChangeCase
{
  const char *label;
  std::vector<std::string> offered;
  /// The modifiers of every drive key: Control as in the map and the robot
  /// list, none as on the drive palette.
  int driveModifiers;
  /// The modifier key: held with Up from the start when the drive keys
  /// want it, pressed later when they do not.
  int modifierKey;
  /// What changes the chord while Up stays down; whether the modifier is
  /// down after it.
  std::function<bool(HeldKey &up, HeldKey &modifier)> change;
  Request drive;
  Request stop;
};

} // namespace

// A drive key held on under other modifiers than its own ends its direction
// at once: at the modifier's own release or press, or at the key's first
// repeat with the other modifiers, even 40 ms after a drive, when the send
// interval holds other repeats back. The key then drives nothing until it
// is pressed anew, and its release sends nothing more.
TEST_P(HeldKeyDriveTest, AChangeOfChordWhileAKeyIsHeldEndsItsDirectionAtOnce)
{
  const ChordChangeCase cases[] = {
      {"Control let go of Control+Up", {"ratioDrive"}, OvQInputCodes::CONTROL_BUTTON, Qt::Key_Control,
       [](HeldKey &up, HeldKey &control) {
         up.letGoOfModifier(control);
         return false;
       },
       ratio("100", "0", "50", "0"), ratio("0", "0", "0", "0")},
      {"Control's release unseen, Up repeated without it 40 ms after a drive", {"driveJoystick"},
       OvQInputCodes::CONTROL_BUTTON, Qt::Key_Control,
       [](HeldKey &up, HeldKey &) {
         up.setModifiers(Qt::NoModifier);
         up.repeat(1);
         return true;
       },
       drive(500, 0), drive(0, 0)},
      {"Shift pressed with a bare Up", {"ratioDrive"}, 0, Qt::Key_Shift,
       [](HeldKey &up, HeldKey &shift) {
         up.holdModifier(shift);
         return true;
       },
       ratio("100", "0", "50", "0"), ratio("0", "0", "0", "0")},
  };
  for (const ChordChangeCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    startCaseRobot();
    prefs->setKeyDriveSendInterval(100);
    ASSERT_NO_FATAL_FAILURE(start(c.offered));
    controller->setKeyModifiers(c.driveModifiers);
    const Qt::KeyboardModifiers heldWith =
        c.driveModifiers == OvQInputCodes::CONTROL_BUTTON ? Qt::ControlModifier : Qt::NoModifier;
    ManualClock clock;
    HeldKey modifier = held(c.modifierKey, clock);
    HeldKey up = held(Qt::Key_Up, clock, heldWith);
    if (heldWith != Qt::NoModifier)
      modifier.press();

    up.press();
    up.repeat(1); // 500 ms: sent again
    const bool isModifierDown = c.change(up, modifier);
    const std::vector<Request> expected{c.drive, c.drive, c.stop};
    EXPECT_EQ(received(), expected);

    up.repeat(10);
    up.release();
    if (isModifierDown)
      modifier.release();
    EXPECT_EQ(received(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, HeldKeyDriveTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
