// The main window's drive keys held as a keyboard holds them (a press, then
// release and press pairs, marked as automatic repeats or unmarked with one
// timestamp, then the real release), against two robots on scripted robot
// servers: what each robot receives while the key is held in the robot list,
// on the map or on the drive palette, when another key is pressed meanwhile,
// when another robot is chosen or the focus goes and comes back, and when
// the window is closed.

#include "DrivenWindowTestSupport.h"

#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "OvQMapView.h"
#include "OvQToolBar.h"
#include "OvQToolBarRobotDrive.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"

#include "ChildProcessCheck.h"
#include "DrivenRobot.h"
#include "HeldKey.h"
#include "ManualClock.h"

#include <QAbstractSlider>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const DriveRequest KEY_DRIVE_FORWARD = ratioRequest("100", "0", "50", "0");
const DriveRequest KEY_DRIVE_STOP = ratioRequest("0", "0", "0", "0");
const DriveRequest KEY_DRIVE_FORWARD_LEFT = ratioRequest("100", "100", "50", "0");

/// Where the operator holds the drive key.
enum class KeyPlace
{
  ROBOT_LIST,
  MAP,
  DRIVE_PALETTE
};

/// The shown, active window of robot "Ares", with "Boreas" beside it in the
/// robot list; each robot's commands go over loopback to a scripted server
/// of its own. The map's modifier filter is installed as the program installs
/// it, the drive palette is shown, and the key drive resends a held key at
/// most every 100 ms.
class MainWindowKeyDriveTest : public TwoDrivenRobotsWindowFixture
{
protected:
  static constexpr int SEND_INTERVAL_MS = 100;

  void SetUp() override
  {
    TwoDrivenRobotsWindowFixture::SetUp();
    useStandInPanes();
    ASSERT_NO_FATAL_FAILURE(startDrivenRobots(SEND_INTERVAL_MS));

    makeWindow(aresRobot->robotId());
    showWindow();
    makeCurrent(aresRobot->robotId());
    window->handleDriveToggled(true);
    ASSERT_NO_FATAL_FAILURE(activateDrivenWindow());
    drivePalette = window->getToolBar(CorvanMainWindow::ROBOT_DRIVE_PALETTE);
    ASSERT_NE(drivePalette, nullptr);
    ASSERT_TRUE(drivePalette->isVisible());
  }

  QWidget *placeWidget(KeyPlace place) const
  {
    switch (place)
    {
    case KeyPlace::ROBOT_LIST:
      return robotList;
    case KeyPlace::MAP:
      return mapView;
    case KeyPlace::DRIVE_PALETTE:
      return drivePalette;
    }
    return nullptr;
  }

  /// Control goes down where the keyboard focus is, as the program's own
  /// keys do: on the map it switches the robot-drive mode on.
  void pressControl()
  {
    control.press();
    ASSERT_NE(control.receiver(), nullptr);
  }

  /// A hold begins where the operator holds the key: what Ares received so
  /// far is forgotten, the place gets the focus and Control goes down there.
  void startHoldAt(KeyPlace place)
  {
    ares.server.clearPackets();
    giveFocus(placeWidget(place));
    ASSERT_NO_FATAL_FAILURE(pressControl());
  }

  /// Up held where the keyboard focus is, its repeats at the keyboard's
  /// pace on the clock: with Control, the robot-control modifier, in the
  /// list and on the map; alone on the drive palette, whose arrows it names.
  HeldKey driveUp(KeyPlace place, ManualClock &clock) const { return driveKey(Qt::Key_Up, place, clock); }
  HeldKey driveKey(int qtKey, KeyPlace place, ManualClock &clock) const
  {
    return HeldKey(qtKey, driveModifiers(place), nullptr, [&clock](int msec) { clock.advance(msec); }, form);
  }
  /// On the real clock, for what the program does by itself meanwhile.
  HeldKey driveKeyNow(int qtKey, KeyPlace place) const
  {
    return HeldKey(qtKey, driveModifiers(place), nullptr, std::function<void(int)>(), form);
  }
  static Qt::KeyboardModifiers driveModifiers(KeyPlace place)
  {
    return place == KeyPlace::DRIVE_PALETTE ? Qt::NoModifier : Qt::ControlModifier;
  }

  /// One key event to the widget with the focus, at the keyboard's time.
  static void sendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers)
  {
    QWidget *receiver = QApplication::focusWidget();
    ASSERT_NE(receiver, nullptr);
    HeldKey::advanceClock(1);
    QKeyEvent event(type, qtKey, modifiers);
    event.setTimestamp(HeldKey::clock());
    QCoreApplication::sendEvent(receiver, &event);
    processPostedEvents();
  }

  /// Clicks the robot's row in the list, Control held, and waits until the
  /// robot is current.
  void chooseInList(int robotId)
  {
    CorvanRobotListItem *item = robotList->itemAt(robotList->findRow(robotId));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton, Qt::ControlModifier, QPoint(4, item->height() - 4));
    ASSERT_TRUE(waitGui([robotId] { return OvQEnv::getIt()->getCurrentRobotId() == robotId; }));
    ASSERT_TRUE(waitGui([this] { return robotList->hasFocus(); }));
  }

  /// How many of the requests are stops.
  static size_t stopCount(const std::vector<DriveRequest> &requests)
  {
    return static_cast<size_t>(std::count(requests.begin(), requests.end(), KEY_DRIVE_STOP));
  }

  OvQToolBar *drivePalette = nullptr;
  HeldKey control{Qt::Key_Control};
  /// How the held keys' repeat pairs come.
  HeldKey::Form form = HeldKey::Form::Marked;
};

/// The held-key cases, run with the repeat pairs marked and unmarked.
class HeldKeyWindowTest : public MainWindowKeyDriveTest, public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  HeldKeyWindowTest() { form = GetParam(); }
};

struct HeldKeyCase
{
  const char *what;
  KeyPlace place;
  /// What the operator does between two repeats; may be empty.
  std::function<void(HeldKeyWindowTest &)> meanwhile;
};

/// Drags the speed slider of the robot tool bar a little to the right.
void dragSpeedSlider(QAbstractSlider *slider)
{
  const QPoint handle = slider->rect().center();
  const QPoint moved = handle + QPoint(3, 0);
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
  QMouseEvent move(QEvent::MouseMove, QPointF(moved), slider->mapToGlobal(QPointF(moved)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &move);
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, moved);
  processPostedEvents();
}

} // namespace

// A held drive key drives the robot from its press to its real release: the
// keyboard's repeat pairs stop nothing, and the repeated presses resend the
// drive at most once per send interval, also with the mouse at work on the
// speed slider between them.
TEST_P(HeldKeyWindowTest, AHeldDriveKeyDrivesUntilItsRealReleaseWithoutAStopBetween)
{
  auto *slider = window->findChild<QAbstractSlider *>(QStringLiteral("throttleSlider"));
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(slider->isVisible());
  const HeldKeyCase cases[] = {
      {"in the robot list", KeyPlace::ROBOT_LIST, nullptr},
      {"on the map", KeyPlace::MAP, nullptr},
      {"on the drive palette", KeyPlace::DRIVE_PALETTE, nullptr},
      {"on the map, the speed slider dragged meanwhile", KeyPlace::MAP,
       [slider](HeldKeyWindowTest &) { dragSpeedSlider(slider); }},
  };
  for (const HeldKeyCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(startHoldAt(c.place));
    HeldKey up = driveUp(c.place, clock);
    up.press();
    // The repeats come 500 ms after the press, then every 40 ms until 940 ms.
    for (int i = 0; i < 12; ++i)
    {
      up.repeat();
      if (c.meanwhile && i == 5)
        c.meanwhile(*this);
    }
    const std::vector<DriveRequest> held = ares.received();
    up.release();
    control.release();
    const std::vector<DriveRequest> all = ares.received();

    // Sent at 0, 500, 620, 740 and 860 ms.
    ASSERT_EQ(held.size(), 5u);
    EXPECT_EQ(held.front(), KEY_DRIVE_FORWARD);
    EXPECT_EQ(stopCount(held), 0u);
    ASSERT_EQ(all.size(), held.size() + 1);
    EXPECT_EQ(all.back(), KEY_DRIVE_STOP);
    EXPECT_EQ(boreas.received(), std::vector<DriveRequest>{});
    resetThrottle();
  }
}

struct KeyPlaceCase
{
  const char *what;
  KeyPlace place;
};

/// Every place the operator holds a drive key, in the order the cases go.
const KeyPlaceCase EVERY_KEY_PLACE[] = {
    {"in the robot list", KeyPlace::ROBOT_LIST},
    {"on the map", KeyPlace::MAP},
    {"on the drive palette", KeyPlace::DRIVE_PALETTE},
};

// Choosing another robot while the drive key stays down stops the robot
// driven so far; the key's repeats and its release go to the robot chosen
// without moving it, and only a new press drives it.
TEST_P(HeldKeyWindowTest, ARobotChosenWhileADriveKeyIsHeldGetsNoDriveUntilTheKeyIsPressedAnew)
{
  const KeyPlaceCase cases[] = {
      {"held on the map", KeyPlace::MAP},
      {"held in the robot list", KeyPlace::ROBOT_LIST},
  };
  for (const KeyPlaceCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    makeCurrent(aresRobot->robotId());
    boreas.server.clearPackets();
    ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(startHoldAt(c.place));
    HeldKey up = driveUp(c.place, clock);
    up.press();
    up.repeat(5);
    ASSERT_NO_FATAL_FAILURE(chooseInList(boreasRobot->robotId()));
    up.repeat(20);
    EXPECT_EQ(boreas.received(), std::vector<DriveRequest>{});
    up.release();
    EXPECT_EQ(boreas.received(), std::vector<DriveRequest>{});
    const std::vector<DriveRequest> toAres = ares.received();
    ASSERT_GE(toAres.size(), 2u);
    EXPECT_EQ(toAres.front(), KEY_DRIVE_FORWARD);
    EXPECT_EQ(toAres.back(), KEY_DRIVE_STOP);
    EXPECT_EQ(stopCount(toAres), 1u);

    // Pressed anew, in the list that has the focus now.
    up.press();
    up.release();
    control.release();
    EXPECT_EQ(boreas.received(), (std::vector<DriveRequest>{KEY_DRIVE_FORWARD, KEY_DRIVE_STOP}));
    EXPECT_EQ(ares.received(), toAres);
  }
}

// Closing the window from its title bar while a drive key is held stops
// the robot before its connection closes, wherever the key is held. The
// close shuts the whole environment down: it happens in a process of its
// own. A toolkit's connection closes just after it announces its shutdown:
// what the robot had received then is what counts.
TEST_P(HeldKeyWindowTest, ClosingTheWindowWhileADriveKeyIsHeldStopsTheRobotBeforeItsConnectionCloses)
{
  const KeyPlaceCase cases[] = {
      {"held on the map", KeyPlace::MAP},
      {"held in the robot list", KeyPlace::ROBOT_LIST},
      {"held on the drive palette", KeyPlace::DRIVE_PALETTE},
  };
  for (const KeyPlaceCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    const KeyPlace place = c.place;
    expectInChild([this, place] {
      std::string failures;
      std::vector<DriveRequest> atClose;
      bool isAnnounced = false;
      QObject::connect(aresRobot, &OvQRobotToolkit::aboutToShutdown, aresRobot, [&](int) {
        isAnnounced = true;
        atClose = ares.received();
      });
      ManualClock clock;
      giveFocus(placeWidget(place));
      control.press();
      HeldKey up = driveUp(place, clock);
      up.press();
      up.repeat(3);
      window->close();
      CHILD_CHECK(failures, isAnnounced);
      CHILD_CHECK(failures, atClose.size() >= 2u);
      CHILD_CHECK(failures, !atClose.empty() && atClose.front() == KEY_DRIVE_FORWARD);
      CHILD_CHECK(failures, !atClose.empty() && atClose.back() == KEY_DRIVE_STOP);
      CHILD_CHECK(failures, stopCount(atClose) == 1u);
      return failures;
    });
  }
}

// Up held, then Left held with it: the keyboard repeats Left only. The turn
// lasts from Left's press to its real release, the drive from Up's press to
// its real release, with no stop between. While neither key repeats, the
// turn is resent by the drive's own timer.
TEST_P(HeldKeyWindowTest, UpAndLeftHeldTogetherDriveAndTurnWithoutAStopBetween)
{
  for (const KeyPlaceCase &c : EVERY_KEY_PLACE)
  {
    SCOPED_TRACE(c.what);
    ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(startHoldAt(c.place));
    HeldKey up = driveUp(c.place, clock);
    HeldKey left = driveKey(Qt::Key_Left, c.place, clock);
    up.press();
    up.repeat(4);
    left.press();
    const size_t beforeTurn = ares.received().size();
    left.repeat(12); // the last drive less than a send interval before the last repeat
    const size_t repeated = ares.received().size();
    up.repeat(3); // not repeated any more: Left was pressed last
    // The 120 ms held owe the turn's resend, which the timer sends on the
    // real clock once it sees them: while both keys are down, not late,
    // inside the wait for Left's release to be told from a repeat.
    ASSERT_TRUE(waitGui([&] { return ares.arrived().size() > repeated; }));
    const std::vector<DriveRequest> turning = ares.received();
    ASSERT_EQ(turning.size(), repeated + 1);
    left.release();
    const std::vector<DriveRequest> afterTurn = ares.received();
    up.release();
    control.release();
    const std::vector<DriveRequest> all = ares.received();

    ASSERT_GT(turning.size(), beforeTurn + 1);
    const std::vector<DriveRequest> turns(turning.begin() + long(beforeTurn), turning.end());
    EXPECT_EQ(turns, std::vector<DriveRequest>(turns.size(), KEY_DRIVE_FORWARD_LEFT));
    ASSERT_EQ(afterTurn.size(), turning.size() + 1);
    EXPECT_EQ(afterTurn.back(), KEY_DRIVE_FORWARD);
    ASSERT_EQ(all.size(), afterTurn.size() + 1);
    EXPECT_EQ(all.back(), KEY_DRIVE_STOP);
    EXPECT_EQ(stopCount(all), 1u);
    EXPECT_EQ(boreas.received(), std::vector<DriveRequest>{});
    resetThrottle();
  }
}

// The focus goes to another window while the drive key stays down, then
// comes back: the robot stopped when the focus went, and the key's repeats
// and its release move it no more, until the key is pressed anew.
TEST_P(HeldKeyWindowTest, ADriveKeyHeldWhileTheFocusGoesAndComesBackDrivesNothingUntilPressedAnew)
{
  QLineEdit otherWindow;
  otherWindow.show();
  for (const KeyPlaceCase &c : EVERY_KEY_PLACE)
  {
    SCOPED_TRACE(c.what);
    ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(startHoldAt(c.place));
    HeldKey up = driveUp(c.place, clock);
    up.press();
    up.repeat(3);
    giveFocus(&otherWindow);
    up.repeat(5);
    giveFocus(placeWidget(c.place));
    const std::vector<DriveRequest> atReturn = ares.received();
    up.repeat(20);
    up.release();
    EXPECT_EQ(ares.received(), atReturn);
    ASSERT_GE(atReturn.size(), 2u);
    EXPECT_EQ(atReturn.back(), KEY_DRIVE_STOP);
    EXPECT_EQ(stopCount(atReturn), 1u);

    // Control anew too: the map's drive mode may have ended with the focus.
    control.release();
    ASSERT_NO_FATAL_FAILURE(pressControl());
    up.press();
    up.release();
    control.release();
    const std::vector<DriveRequest> anew = ares.received();
    ASSERT_EQ(anew.size(), atReturn.size() + 2);
    EXPECT_EQ(anew[atReturn.size()], KEY_DRIVE_FORWARD);
    EXPECT_EQ(anew.back(), KEY_DRIVE_STOP);
    EXPECT_EQ(boreas.received(), std::vector<DriveRequest>{});
  }
}

// Control+Up held in the list on Boreas; Control let go: the plain Up
// repeats leave the list's selection on Boreas. Control pressed again (a
// modifier does not stop the repeats): the Control+Up repeats are no new
// press, and no robot is driven again.
TEST_P(HeldKeyWindowTest, ControlLetGoAndPressedAgainWhileUpStaysDownDrivesNoRobot)
{
  makeCurrent(boreasRobot->robotId());
  ares.server.clearPackets();
  boreas.server.clearPackets();
  giveFocus(robotList);
  ASSERT_TRUE(waitGui([this] { return robotList->currentRow() == robotList->findRow(boreasRobot->robotId()); }));
  ManualClock clock;
  ASSERT_NO_FATAL_FAILURE(pressControl());
  HeldKey up = driveUp(KeyPlace::ROBOT_LIST, clock);
  up.press();
  up.repeat(3);
  control.release();
  up.setModifiers(Qt::NoModifier);
  up.repeat(3);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), boreasRobot->robotId());
  ASSERT_NO_FATAL_FAILURE(sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier));
  up.setModifiers(Qt::ControlModifier);
  up.repeat(15);
  up.release();
  ASSERT_NO_FATAL_FAILURE(sendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier));

  EXPECT_EQ(ares.received(), std::vector<DriveRequest>{});
  const std::vector<DriveRequest> toBoreas = boreas.received();
  ASSERT_GE(toBoreas.size(), 2u);
  EXPECT_EQ(toBoreas.front(), KEY_DRIVE_FORWARD);
  EXPECT_EQ(toBoreas.back(), KEY_DRIVE_STOP);
  EXPECT_EQ(stopCount(toBoreas), 1u);
}

// A keyboard repeats only the key pressed last: Control+Up held, Control+Left
// pressed and released, Up held on with no repeat at all. The drive goes on
// every send interval by itself, from the first interval on, until Up's real
// release stops the robot.
TEST_P(HeldKeyWindowTest, AHeldDriveKeyIsResentEverySendIntervalWhenTheKeyboardStopsRepeatingIt)
{
  for (const KeyPlaceCase &c : EVERY_KEY_PLACE)
  {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(startHoldAt(c.place));
    HeldKey up = driveKeyNow(Qt::Key_Up, c.place);
    HeldKey left = driveKeyNow(Qt::Key_Left, c.place);
    up.press();
    // No repeat reaches the window (the test sends none): the second drive
    // is the handler's own resend.
    ASSERT_TRUE(waitGui([this] { return ares.arrived().size() >= 2; }));
    left.press();
    left.release();
    // Up alone after the turn, resent again and again.
    auto upAloneCount = [this] {
      const std::vector<DriveRequest> now = ares.arrived();
      return static_cast<size_t>(std::find(now.rbegin(), now.rend(), KEY_DRIVE_FORWARD_LEFT) - now.rbegin());
    };
    ASSERT_TRUE(waitGui([&] { return upAloneCount() >= 5; }));
    up.release();
    control.release();
    const std::vector<DriveRequest> all = ares.received();
    EXPECT_EQ(all.back(), KEY_DRIVE_STOP);
    EXPECT_EQ(stopCount(all), 1u);
    EXPECT_GE(std::count(all.begin(), all.end(), KEY_DRIVE_FORWARD_LEFT), 1);
    EXPECT_EQ(boreas.received(), std::vector<DriveRequest>{});
  }
}

// Esc stops the robot while Up is held on the drive palette: the palette's
// forward arrow comes up with the stop, and Up's release later finds it up.
TEST_P(HeldKeyWindowTest, TheDrivePalettesArrowIsNotLeftPressedAfterEscStopsAHeldKey)
{
  auto *palette = qobject_cast<OvQToolBarRobotDrive *>(drivePalette);
  ASSERT_NE(palette, nullptr);
  OvQTriangleButton *forward = palette->getButtonBox()->getButton(OvQToolBarRobotDrive::FORWARD_BUTTON);
  ASSERT_NE(forward, nullptr);
  ManualClock clock;
  ASSERT_NO_FATAL_FAILURE(startHoldAt(KeyPlace::DRIVE_PALETTE));
  HeldKey up = driveUp(KeyPlace::DRIVE_PALETTE, clock);
  HeldKey escape(Qt::Key_Escape, Qt::NoModifier, nullptr, [&clock](int msec) { clock.advance(msec); }, form);
  up.press();
  up.repeat(3);
  EXPECT_TRUE(forward->isDown());
  escape.press();
  escape.release();
  ASSERT_TRUE(waitGui([this] {
    const std::vector<DriveRequest> now = ares.arrived();
    return !now.empty() && now.back().first == "stop";
  }));
  EXPECT_FALSE(forward->isDown());
  up.repeat(3); // not repeated: Esc was pressed last
  up.release();
  control.release();
  EXPECT_FALSE(forward->isDown());
  const std::vector<DriveRequest> all = ares.received();
  EXPECT_EQ(all.back(), (DriveRequest{"stop", {}}));
}

INSTANTIATE_TEST_SUITE_P(BothForms, HeldKeyWindowTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());

namespace {

/// The keyboard's pace on the real clock, from the hold's start: the
/// program's own timers (the key drive's resend every send interval, the
/// wait for an unmarked release's pair) run between the keyboard's events as
/// they do between a real keyboard's. Between the events it looks at what has
/// arrived (watch).
class RealPace
{
public:
  RealPace() { myClock.start(); }

  /// The keyboard's time goes by: until the moment so many milliseconds
  /// after the last, however late this call comes. The press of an
  /// unmarked pair follows its release at once, its few milliseconds
  /// counted in the next wait: a wait between the halves would let a loaded
  /// machine outlast the program's wait for the pair's press.
  void pass(int msec)
  {
    if (msec == HeldKey::UNMARKED_PRESS_AFTER_MS)
      myTarget += msec;
    else
      waitUntil(myTarget + msec);
  }
  /// Until the moment, in milliseconds from the start.
  void waitUntil(qint64 msec)
  {
    myTarget = std::max(myTarget, msec);
    const bool isReached = processEventsUntil(
        [this] {
          if (watch)
            watch();
          return myClock.elapsed() >= myTarget;
        },
        int(std::max<qint64>(0, myTarget - myClock.elapsed())) + 5000);
    EXPECT_TRUE(isReached);
  }
  qint64 elapsed() const { return myClock.elapsed(); }

  std::function<void()> watch;

private:
  QElapsedTimer myClock;
  qint64 myTarget = 0;
};

/// A stop, or a drive that moves nothing.
bool isStopOrZeroDrive(const DriveRequest &request)
{
  return request.first == "stop" || request == KEY_DRIVE_STOP;
}

/// The index of the first stop or zero drive from the index on; none: the
/// size.
size_t firstStopFrom(const std::vector<DriveRequest> &requests, size_t from)
{
  const auto found = std::find_if(requests.begin() + long(std::min(from, requests.size())), requests.end(),
                                  isStopOrZeroDrive);
  return size_t(found - requests.begin());
}

size_t driveCountFrom(const std::vector<DriveRequest> &requests, size_t from)
{
  return size_t(std::count_if(requests.begin() + long(std::min(from, requests.size())), requests.end(),
                              [](const DriveRequest &request) { return !isStopOrZeroDrive(request); }));
}

/// The modifier cases, with the keyboard's repeat pairs marked, unmarked,
/// or none at all.
class ModifierLetGoWindowTest : public MainWindowKeyDriveTest,
                                public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  ModifierLetGoWindowTest() { form = GetParam(); }
};

struct ModifierLetGoCase
{
  const char *what;
  KeyPlace place;
  /// Whether Boreas, below Ares in the list, is the robot driven: the plain
  /// Up's repeats would move the list's selection to Ares.
  bool isBoreasDriven;
};

} // namespace

// Control+Up held wherever Control is part of the drive key; Control let go
// at 1 s while Up stays down 1.5 s more, the keyboard repeating Up without
// Control (or repeating nothing). The robot stops within one send interval
// of Control's release, and after that no robot is driven: not by the
// drive's own resends, not by Up's repeats, not another robot in the list.
TEST_P(ModifierLetGoWindowTest, LettingGoOfControlWhileUpStaysDownStopsTheRobotAndDrivesNoneAfter)
{
  static constexpr int HELD_WITH_CONTROL_MS = 1000;
  static constexpr int HELD_WITHOUT_CONTROL_MS = 1500;
  const ModifierLetGoCase cases[] = {
      {"in the robot list, on its top robot", KeyPlace::ROBOT_LIST, false},
      {"in the robot list, on the robot below the top", KeyPlace::ROBOT_LIST, true},
      {"on the map", KeyPlace::MAP, false},
  };
  for (const ModifierLetGoCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    TestFleetRobot *drivenRobot = c.isBoreasDriven ? boreasRobot : aresRobot;
    DriveLink &driven = c.isBoreasDriven ? boreas : ares;
    DriveLink &other = c.isBoreasDriven ? ares : boreas;
    makeCurrent(drivenRobot->robotId());
    ASSERT_TRUE(waitGui([&] { return robotList->currentRow() == robotList->findRow(drivenRobot->robotId()); }));
    ares.server.clearPackets();
    boreas.server.clearPackets();
    giveFocus(placeWidget(c.place));
    ASSERT_NO_FATAL_FAILURE(pressControl());

    RealPace pace;
    HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, [&pace](int msec) { pace.pass(msec); }, form);
    up.press();
    // The repeats from 500 ms on, every 40 ms.
    up.repeat(1 + (HELD_WITH_CONTROL_MS - 1 - HeldKey::REPEAT_DELAY_MS) / HeldKey::REPEAT_INTERVAL_MS);
    pace.waitUntil(HELD_WITH_CONTROL_MS);
    const std::vector<DriveRequest> withControl = driven.received();
    const size_t sentWithControl = withControl.size();
    // Driven all along, by the repeats and by the drive's own resends.
    ASSERT_GE(sentWithControl, 5u);
    EXPECT_EQ(firstStopFrom(withControl, 0), sentWithControl);

    // When the first stop after Control's release arrived, and where.
    qint64 stoppedAt = -1;
    size_t stop = 0;
    pace.watch = [&] {
      if (stoppedAt >= 0)
        return;
      const std::vector<DriveRequest> now = driven.arrived();
      stop = firstStopFrom(now, sentWithControl);
      if (stop < now.size())
        stoppedAt = pace.elapsed();
    };
    const qint64 releasedAt = pace.elapsed();
    up.letGoOfModifier(control);
    up.repeat(HELD_WITHOUT_CONTROL_MS / HeldKey::REPEAT_INTERVAL_MS - 1);
    pace.waitUntil(releasedAt + HELD_WITHOUT_CONTROL_MS);
    pace.watch = nullptr;
    up.release();

    const std::vector<DriveRequest> toDriven = driven.received();
    EXPECT_GE(stoppedAt, 0) << "no stop while Up stayed down";
    if (stoppedAt >= 0)
    {
      EXPECT_LE(stoppedAt - releasedAt, SEND_INTERVAL_MS + 100);
      EXPECT_EQ(driveCountFrom(toDriven, stop), 0u);
    }
    EXPECT_EQ(driveCountFrom(other.received(), 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, ModifierLetGoWindowTest, HELD_KEY_EVERY_FORM, HeldKeyFormName());

namespace {

/// How the operator breaks the Control+Up chord while Up stays down.
enum class ChordBreak
{
  CONTROL_LET_GO,
  SHIFT_ADDED
};

struct BrokenChordCase
{
  const char *what;
  KeyPlace place;
  ChordBreak chordBreak;
};

/// The broken-chord cases, with the keyboard's repeat pairs marked and
/// unmarked.
class BrokenChordWindowTest : public MainWindowKeyDriveTest, public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  BrokenChordWindowTest() { form = GetParam(); }

  /// Where the map view looks, and how near.
  struct MapSight
  {
    double x;
    double y;
    double zoom;
    bool operator==(const MapSight &other) const
    {
      return x == other.x && y == other.y && zoom == other.zoom;
    }
  };
  MapSight mapSight() const
  {
    const OvQ::DoublePoint centre = mapView->center();
    return MapSight{centre.x, centre.y, mapView->zoom()};
  }
};

} // namespace

// Control+Up held on Boreas, the robot on the list's lower row, in the list
// or on the map, where a plain arrow moves the list's selection or pans the
// map. The chord broken at 1 s while Up stays down 1.5 s more:
// Up's repeats, whatever modifiers they now carry, move neither the list's
// selection nor the map, so Boreas stays current and the next Control+Up
// drives Boreas alone. Up pressed anew, on its own, moves them again.
TEST_P(BrokenChordWindowTest, TheRepeatsOfABrokenDriveChordMoveNothingUntilTheKeyIsPressedAnew)
{
  static constexpr int HELD_WITH_CONTROL_MS = 1000;
  static constexpr int HELD_AFTER_BREAK_MS = 1500;
  const BrokenChordCase cases[] = {
      {"in the robot list, Control let go", KeyPlace::ROBOT_LIST, ChordBreak::CONTROL_LET_GO},
      {"in the robot list, Shift added", KeyPlace::ROBOT_LIST, ChordBreak::SHIFT_ADDED},
      {"on the map, Control let go", KeyPlace::MAP, ChordBreak::CONTROL_LET_GO},
  };
  for (const BrokenChordCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    const int boreasId = boreasRobot->robotId();
    makeCurrent(boreasId);
    ASSERT_EQ(robotList->findRow(boreasId), 1);
    ASSERT_TRUE(waitGui([&] { return robotList->currentRow() == 1; }));
    ares.server.clearPackets();
    boreas.server.clearPackets();
    QWidget *place = placeWidget(c.place);
    giveFocus(place);
    const MapSight sightBefore = mapSight();

    ManualClock clock;
    const auto pass = [&clock](int msec) { clock.advance(msec); };
    HeldKey shift(Qt::Key_Shift, Qt::ControlModifier, nullptr, pass, form);
    ASSERT_NO_FATAL_FAILURE(pressControl());
    HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, pass, form);
    up.press();
    up.repeat(1 + (HELD_WITH_CONTROL_MS - 1 - HeldKey::REPEAT_DELAY_MS) / HeldKey::REPEAT_INTERVAL_MS);
    const int repeatsAfterBreak = HELD_AFTER_BREAK_MS / HeldKey::REPEAT_INTERVAL_MS;
    switch (c.chordBreak)
    {
    case ChordBreak::CONTROL_LET_GO:
      up.letGoOfModifier(control);
      up.repeat(repeatsAfterBreak);
      break;
    case ChordBreak::SHIFT_ADDED:
      up.holdModifier(shift);
      up.repeat(repeatsAfterBreak);
      break;
    }
    up.release();
    if (c.chordBreak == ChordBreak::SHIFT_ADDED)
    {
      shift.release();
      control.release();
    }

    EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), boreasId);
    EXPECT_EQ(robotList->currentRow(), 1);
    EXPECT_TRUE(mapSight() == sightBefore);
    EXPECT_TRUE(place->hasFocus());
    const std::vector<DriveRequest> toBoreas = boreas.received();
    ASSERT_GE(toBoreas.size(), 2u);
    EXPECT_EQ(toBoreas.front(), KEY_DRIVE_FORWARD);
    EXPECT_EQ(toBoreas.back(), KEY_DRIVE_STOP);
    EXPECT_EQ(stopCount(toBoreas), 1u);

    // A new Control+Up drives the robot that stayed current, and no other.
    ASSERT_NO_FATAL_FAILURE(pressControl());
    HeldKey upAgain(Qt::Key_Up, Qt::ControlModifier, nullptr, pass, form);
    upAgain.press();
    upAgain.release();
    control.release();
    const std::vector<DriveRequest> toBoreasAgain = boreas.received();
    EXPECT_EQ(toBoreasAgain.size(), toBoreas.size() + 2);
    if (toBoreasAgain.size() == toBoreas.size() + 2)
    {
      EXPECT_EQ(toBoreasAgain[toBoreas.size()], KEY_DRIVE_FORWARD);
      EXPECT_EQ(toBoreasAgain.back(), KEY_DRIVE_STOP);
    }
    EXPECT_EQ(ares.received(), std::vector<DriveRequest>{});

    // Up pressed anew on its own moves the list's selection, or pans the
    // map, as ever.
    HeldKey plainUp(Qt::Key_Up, Qt::NoModifier, nullptr, pass, form);
    plainUp.press();
    plainUp.release();
    if (c.place == KeyPlace::ROBOT_LIST)
      EXPECT_TRUE(waitGui([this] { return OvQEnv::getIt()->getCurrentRobotId() == aresRobot->robotId(); }));
    else
      EXPECT_FALSE(mapSight() == sightBefore);
    EXPECT_EQ(ares.received(), std::vector<DriveRequest>{});
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, BrokenChordWindowTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
