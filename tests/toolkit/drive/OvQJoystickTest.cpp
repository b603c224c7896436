/*
 * Drives a joystick poller by hand and checks which mode it makes current and which robot commands
 * come out. A scripted device supplies axes and buttons, a held clock supplies the time, and
 * tick() advances the clock and runs one poll. The poll passes input to the current mode, and the
 * drive and camera modes turn it into commands that a test commander records and describe() turns
 * into text. Recording modes stand in for real ones where just the calls between poller and mode
 * matter. The later tests follow the stop a driven robot gets when its input ends, whether by
 * release, mode switch, loss of the device or change of robot.
 */
#include "OvQJoystick.h"

#include "ManualClock.h"
#include "OvJoyHandler.h"
#include "OvQApplication.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraJoystick.h"
#include "OvQEnv.h"
#include "OvQInputCut.h"
#include "OvQJoystickUserPrefs.h"
#include "OvQModalJoystick.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotJoystick.h"
#include "OvQRobotLateralRatioJoystick.h"
#include "OvQRobotRatioJoystick.h"
#include "QtMessageCapture.h"
#include "ScriptedJoyEventSource.h"
#include "TestCommandedRobot.h"
#include "TestJoystick.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef OvQRobotCommands C;

/// A command as "<id>[ <camera>]: <values>", e.g. "7: -10 125" or
/// "38 front: 1 0 2".
std::string describe(const TestCommander::SentCommand &command)
{
  // Integers are written before doubles, and the stream's default format drops trailing zeros: the
  // doubles 1.0, 1.5 and 0.0 for camera front give "38 front: 1 1.5 0". A command without values
  // ends at its colon, as in "37 front:".
  std::ostringstream out;
  out << command.commandId;
  if (!command.cameraName.isEmpty())
    out << " " << command.cameraName.toStdString();
  out << ":";
  for (int value : command.values)
    out << " " << value;
  for (double value : command.doubleValues)
    out << " " << value;
  return out.str();
}

std::vector<std::string> describe(const std::vector<TestCommander::SentCommand> &commands)
{
  std::vector<std::string> lines;
  for (const TestCommander::SentCommand &command : commands)
    lines.push_back(describe(command));
  return lines;
}

/// A mode whose answers the test sets and whose calls it records as
/// "<call> <id>" ("input 2", "release 2", ...).
class RecordingMode : public OvQModalJoystick
{
public:
  // The record and the flag belong to the test and have to outlive the mode. Several modes share
  // one record, which makes the order of calls across modes visible; the flag may be null when
  // nobody asks about destruction.
  RecordingMode(int id, std::vector<std::string> *calls, bool *isDestroyed = nullptr)
    : myId(id), myCalls(calls), myIsDestroyed(isDestroyed)
  {
  }
  ~RecordingMode() override
  {
    if (myIsDestroyed != nullptr)
      *myIsDestroyed = true;
  }

  bool isModeSwitchAllowed(bool isToPrevious) override
  {
    // The direction picks the flag, so a test can block the way back and leave the way forward
    // open.
    return isToPrevious ? mayLeaveBackward : mayLeaveForward;
  }
  // Ignores the robot id: the test alone decides whether the mode can serve.
  bool canActivate(int) override { return canServe; }
  int modeId() override { return myId; }
  void handleInput(OvJoyHandler *, OvQRobotCommander *) override { note("input"); }
  void activate(OvJoyHandler *, OvQRobotCommander *) override { note("activate"); }
  void deactivate(OvJoyHandler *, OvQRobotCommander *) override { note("deactivate"); }
  void release(OvJoyHandler *reader, OvQRobotCommander *commander) override
  {
    // Unlike the other overrides, this one and clearReleased() pass the call on to the base class
    // and then note it, so the base class's own handling of a stop stays in effect.
    OvQModalJoystick::release(reader, commander);
    note("release");
  }
  void clearReleased(OvJoyHandler *reader, OvQRobotCommander *commander) override
  {
    OvQModalJoystick::clearReleased(reader, commander);
    note("clear");
  }

  bool canServe = true;
  bool mayLeaveBackward = true;
  bool mayLeaveForward = true;

private:
  void note(const char *call) { myCalls->push_back(std::string(call) + " " + std::to_string(myId)); }

  int myId;
  std::vector<std::string> *myCalls;
  bool *myIsDestroyed;
};

/// A poller reading a scripted joystick, polled by the test on a held
/// clock, with the application's main widget set for the test. Robot
/// ROBOT_ID has a commander that records what it is sent.
class JoystickTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 71;
  static constexpr int OTHER_ROBOT_ID = 72;

  // The poller does nothing while the application has no main widget, so each test needs one in
  // place before its first tick.
  JoystickTest() : myPreviousMainWidget(OvQApplication::getApp()->mainWidget())
  {
    OvQApplication::getApp()->setMainWidget(&myMainWidget);
  }
  ~JoystickTest() override
  {
    // The poller goes first, while the main widget, the device and the robot it refers to all
    // still exist.
    joystick.reset();
    OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
  }

  /// Makes the poller (opening the scripted joystick at once, when it is
  /// plugged in) for robot ROBOT_ID.
  void makeJoystick(bool isFollowingCurrentRobot = false)
  {
    // The poller is handed the reader, and the fixture keeps no pointer to it; the device stays
    // with the test. When this is called again, the new poller is built before the assignment
    // destroys the old one, so both exist for a moment.
    OvJoyHandler *reader = new OvJoyHandler(true, false);
    reader->setEventSource(&device);
    joystick = std::make_unique<TestJoystick>(reader, isFollowingCurrentRobot);
    // A poller that follows the current robot gets its id through OvQEnv instead, so the test has
    // to set the current robot there.
    if (!isFollowingCurrentRobot)
      joystick->setRobotId(ROBOT_ID);
  }

  /// The ratio drive chosen, the stick half forward with the trigger held,
  /// and one tick.
  void holdRatioStick()
  {
    // Mode 4 is the id of the mode just added. With axis 2 at 0.5, button 1 down and the throttle
    // axis at rest, the tick makes a robot that offers the ratio drive get "8: 50 0 50 0".
    joystick->addMode(new OvQRobotRatioJoystick);
    joystick->setCurrentMode(4);
    device.moveAxis(2, 0.5);
    device.press(1);
    tick();
  }

  /// One timer tick, 100 ms after the last.
  void tick(int count = 1)
  {
    for (int i = 0; i < count; ++i)
    {
      // Time moves before the poll, and nowhere else in the fixture. The poll is called directly,
      // not through the timer, so a test knows exactly how many have run.
      clock.advance(OvQJoystick::OPEN_POLL_INTERVAL_MS);
      joystick->handleJoystick();
    }
  }

  /// Adds recording modes with the ids, in order; the joystick owns them.
  std::vector<RecordingMode *> addRecordingModes(const std::vector<int> &ids)
  {
    // The returned pointers own nothing and stay valid just as long as the poller keeps the modes.
    // Tests use them to change a mode's answers after it was added.
    std::vector<RecordingMode *> modes;
    for (int id : ids)
    {
      modes.push_back(new RecordingMode(id, &calls));
      joystick->addMode(modes.back());
    }
    return modes;
  }

  /// Offers the commands on the robot's commander.
  void offer(TestCommandedRobot &target, const std::vector<int> &commandIds)
  {
    for (int commandId : commandIds)
      target.commander().setState(commandId, true);
  }

  /// Gives the robot data that reports whether it can move sideways.
  void stockRobotData(TestCommandedRobot &target, bool isLateral)
  {
    // The sideways flag is the part that matters to the drive modes: together with the ratio drive
    // it decides between modes 4 and 5.
    OvQRobotData *data = new OvQRobotData(target.commander().robotId(), nullptr);
    data->setPhysicalInfo("Lumo", "m2rb", 500, 300, 250, isLateral);
    target.toolkit().stockRobotData(data);
  }

  std::vector<std::string> sent() { return describe(robot.commander().sent()); }
  void clearSent() { robot.commander().clearSent(); }

  ManualClock clock;
  ScriptedJoyEventSource device;
  TestCommandedRobot robot{ROBOT_ID};
  std::vector<std::string> calls;
  // Declared after the device, the robot and the record, so even without the reset in the
  // destructor it would be destroyed before them.
  std::unique_ptr<TestJoystick> joystick;

private:
  // Private members are declared last and so destroyed first, by which time the destructor has
  // already put the previous main widget back.
  QWidget myMainWidget;
  // Guarded, so that it reads as null should the earlier main widget be destroyed during the test.
  QPointer<QWidget> myPreviousMainWidget;
};

// ---------------------------------------------------------------------------
// The poller

struct ModeButtonCase
{
  const char *label;
  std::vector<int> modes;
  // 0 stands for no current mode, both here and in the poller.
  int current;
  unsigned int button;
  int expected;
};

TEST_F(JoystickTest, ModeButtonsStepOnceAndStopAtTheEnds)
{
  // Button 5 asks for the next mode and button 6 for the previous one. Starting from none depends
  // on the number of modes: with two, button 5 gives the second and button 6 the first, while with
  // three either button gives the first. At the ends the mode stays and does not wrap round.
  const ModeButtonCase cases[] = {
      {"one mode, next", {11}, 0, 5, 11},
      {"one mode, previous", {11}, 0, 6, 11},
      {"two modes, next from none", {11, 12}, 0, 5, 12},
      {"two modes, next from the second", {11, 12}, 12, 5, 12},
      {"two modes, previous from none", {11, 12}, 0, 6, 11},
      {"two modes, previous from the first", {11, 12}, 11, 6, 11},
      {"three modes, next from none", {11, 12, 13}, 0, 5, 11},
      {"three modes, next", {11, 12, 13}, 11, 5, 12},
      {"three modes, next at the last", {11, 12, 13}, 13, 5, 13},
      {"three modes, previous", {11, 12, 13}, 13, 6, 12},
      {"three modes, previous at the first", {11, 12, 13}, 11, 6, 11},
      {"three modes, previous from none", {11, 12, 13}, 0, 6, 11},
      {"no button keeps the current mode", {11, 12, 13}, 12, 1, 12},
  };
  for (const ModeButtonCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    makeJoystick();
    addRecordingModes(c.modes);
    joystick->setCurrentMode(c.current);
    device.press(c.button);
    tick();
    EXPECT_EQ(c.expected, joystick->getCurrentMode());
    // The device is shared by the cases, so a button still down would step the next case's poller
    // as well.
    device.releaseAll();
  }
}

TEST_F(JoystickTest, HoldingButtonFiveStepsOncePerTick)
{
  makeJoystick();
  addRecordingModes({11, 12, 13, 14});
  QSignalSpy modeChanged(joystick.get(), SIGNAL(modeChanged(int)));

  // Four modes leave room for three steps without reaching the end. The first step starts from no
  // mode, so 11 gets its input without an activate call; the next two each give deactivate,
  // activate and input within a single tick.
  device.press(5);
  tick(3); // 300 ms
  ASSERT_EQ(3, modeChanged.count());
  EXPECT_EQ(11, modeChanged.at(0).at(0).toInt());
  EXPECT_EQ(12, modeChanged.at(1).at(0).toInt());
  EXPECT_EQ(13, modeChanged.at(2).at(0).toInt());
  EXPECT_EQ(13, joystick->getCurrentMode());

  // Each mode stepped through had the input of its tick; the one left was
  // deactivated, the one reached activated.
  EXPECT_EQ((std::vector<std::string>{"input 11", "deactivate 11", "activate 12", "input 12",
                                      "deactivate 12", "activate 13", "input 13"}),
            calls);
}

TEST_F(JoystickTest, AModeButtonSkipsModesThatCannotServeTheRobot)
{
  makeJoystick();
  std::vector<RecordingMode *> modes = addRecordingModes({11, 12, 13});
  modes[1]->canServe = false;
  joystick->setCurrentMode(11);
  QtMessageCapture messages;

  // The step from 11 lands on 12, which cannot serve, and moves on to 13 in the same tick, leaving
  // one message behind.
  device.press(5);
  tick();
  EXPECT_EQ(13, joystick->getCurrentMode());
  EXPECT_EQ(1, messages.count("Joystick mode 12 is not active"));

  // Nothing serves any more: the mode buttons leave no mode current.
  modes[0]->canServe = false;
  modes[2]->canServe = false;
  QSignalSpy modeChanged(joystick.get(), SIGNAL(modeChanged(int)));
  // Button 5 is let go first, so that the tick sees a request in one direction.
  device.release(5);
  device.press(6);
  tick();
  EXPECT_EQ(0, joystick->getCurrentMode());
  ASSERT_EQ(1, modeChanged.count());
  EXPECT_EQ(0, modeChanged.at(0).at(0).toInt());
}

TEST_F(JoystickTest, ACurrentModeThatCannotServeStaysCurrentWithoutInput)
{
  makeJoystick();
  std::vector<RecordingMode *> modes = addRecordingModes({11, 12});
  joystick->setCurrentMode(12);
  modes[1]->canServe = false;
  modes[0]->canServe = false;
  calls.clear();
  QtMessageCapture messages;

  // Button 1 is no mode button, so nothing asks for a step. The mode stays current even though it
  // cannot serve, unlike in the previous test, where a mode button ended with no mode at all.
  device.press(1);
  tick();
  EXPECT_EQ(12, joystick->getCurrentMode());
  EXPECT_TRUE(calls.empty());
  // One line a pass, one pass a mode.
  EXPECT_EQ(2, messages.count("Joystick mode 12 is not active"));
}

TEST_F(JoystickTest, WithoutACurrentModeTheDriveButtonsDoNothing)
{
  makeJoystick();
  addRecordingModes({11, 12});
  device.press(1);
  device.press(2);
  tick(2);
  EXPECT_EQ(0, joystick->getCurrentMode());
  EXPECT_TRUE(calls.empty());
}

TEST_F(JoystickTest, AModeThatRefusesToBeLeftKeepsTheModeButtonAsInput)
{
  makeJoystick();
  std::vector<RecordingMode *> modes = addRecordingModes({11, 12, 13});
  // The flag blocks the way back alone. Button 6 therefore reaches mode 12 as ordinary input on
  // both ticks, while button 5 can still step forward to 13.
  modes[1]->mayLeaveBackward = false;
  joystick->setCurrentMode(12);
  calls.clear();

  device.press(6);
  tick(2);
  EXPECT_EQ(12, joystick->getCurrentMode());
  EXPECT_EQ((std::vector<std::string>{"input 12", "input 12"}), calls);

  device.release(6);
  device.press(5);
  tick();
  EXPECT_EQ(13, joystick->getCurrentMode());
}

TEST_F(JoystickTest, TheModeHearsOfEachStopOfItsInputOnce)
{
  makeJoystick();
  addRecordingModes({11});
  joystick->setCurrentMode(11);

  // Of the three ticks after button 1 is let go, the first gives release, the second clear and the
  // third nothing. Button 3 then starts a new round, which ends with its own release on the last
  // tick; no further tick follows, so there is no second clear.
  tick(); // no input yet: nothing to release
  device.press(1);
  tick(2);
  device.release(1);
  tick(3);
  device.press(3);
  tick();
  device.release(3);
  tick();
  EXPECT_EQ((std::vector<std::string>{"input 11", "input 11", "release 11", "clear 11", "input 11",
                                      "release 11"}),
            calls);
}

TEST_F(JoystickTest, SetCurrentModeDeactivatesTheOldModeAndActivatesTheNew)
{
  makeJoystick();
  addRecordingModes({11, 12});
  QSignalSpy modeChanged(joystick.get(), SIGNAL(modeChanged(int)));

  // From no mode the new one is not activated.
  joystick->setCurrentMode(11);
  // Setting the mode that is already current makes no calls and sends no signal, which is why 11
  // appears once before 12 in the list of signals.
  joystick->setCurrentMode(11);
  joystick->setCurrentMode(12);
  joystick->setCurrentMode(0);
  EXPECT_EQ((std::vector<std::string>{"deactivate 11", "activate 12", "deactivate 12"}), calls);

  // An id without a mode leaves none current, and says so.
  joystick->setCurrentMode(11);
  // The signal carries 0, the mode that results, and not the 99 asked for.
  joystick->setCurrentMode(99);
  EXPECT_EQ(0, joystick->getCurrentMode());

  std::vector<int> ids;
  for (const QList<QVariant> &arguments : modeChanged)
    ids.push_back(arguments.at(0).toInt());
  EXPECT_EQ((std::vector<int>{11, 12, 0, 11, 0}), ids);
}

TEST_F(JoystickTest, TheModeListRefusesNullAndModeZeroAndFindsTheFirstOfAnId)
{
  makeJoystick();
  QtMessageCapture messages;
  joystick->addMode(nullptr);
  EXPECT_TRUE(messages.contains("ASSERT: \"joystick != NULL\""));
  RecordingMode *nullMode = new RecordingMode(0, &calls);
  joystick->addMode(nullMode);
  EXPECT_TRUE(messages.contains("ASSERT: \"joystick->modeId() != NULL_MODE_ID\""));
  // A refused mode is not taken over, so the caller still has to delete it.
  delete nullMode;
  EXPECT_TRUE(joystick->getModeIds().isEmpty());

  // Duplicate ids are accepted and kept in the order of adding. A lookup returns the earlier of
  // the two modes with id 13.
  std::vector<RecordingMode *> modes = addRecordingModes({13, 11, 13});
  EXPECT_EQ((QList<int>{13, 11, 13}), joystick->getModeIds());
  EXPECT_EQ(modes[0], joystick->getModalJoystick(13));
  EXPECT_EQ(modes[1], joystick->getModalJoystick(11));
  EXPECT_EQ(nullptr, joystick->getModalJoystick(0));
  EXPECT_EQ(nullptr, joystick->getModalJoystick(12));
}

TEST_F(JoystickTest, RemovingAndClearingModesDeleteOnlyWhatTheListOwns)
{
  makeJoystick();
  bool isFirstDestroyed = false;
  bool isSecondDestroyed = false;
  // This mode lives on the stack, so the list must never delete it and must have let go of it
  // before the test returns.
  RecordingMode first(11, &calls, &isFirstDestroyed);
  joystick->addMode(&first);
  joystick->addMode(new RecordingMode(12, &calls, &isSecondDestroyed));
  joystick->setCurrentMode(12);
  QSignalSpy modeChanged(joystick.get(), SIGNAL(modeChanged(int)));

  EXPECT_FALSE(joystick->removeMode(13, true));
  // The current mode removed: no mode current, no signal.
  EXPECT_TRUE(joystick->removeMode(12, true));
  EXPECT_TRUE(isSecondDestroyed);
  EXPECT_EQ(0, joystick->getCurrentMode());
  EXPECT_EQ(0, modeChanged.count());

  // Passing false takes the mode off the list and leaves the object alone, so it can be added
  // again below.
  EXPECT_TRUE(joystick->removeMode(11, false));
  EXPECT_FALSE(isFirstDestroyed);

  // A list that no longer owns its modes deletes none, even when asked to.
  joystick->addMode(&first);
  // clearModes() reports mode 0 even though no mode was current by then, whereas removing the
  // current mode above sent no signal. Passing false also ends the list's ownership, and that
  // lasts: the later removeMode(11, true) does not delete.
  joystick->clearModes(false);
  EXPECT_FALSE(isFirstDestroyed);
  ASSERT_EQ(1, modeChanged.count());
  EXPECT_EQ(0, modeChanged.at(0).at(0).toInt());
  joystick->addMode(&first);
  EXPECT_TRUE(joystick->removeMode(11, true));
  EXPECT_FALSE(isFirstDestroyed);
  EXPECT_TRUE(joystick->getModeIds().isEmpty());
}

TEST_F(JoystickTest, ALostJoystickIsAnnouncedOnceAndSoughtEveryTwoSeconds)
{
  makeJoystick();
  EXPECT_TRUE(joystick->isConnected());
  QSignalSpy connectionChanged(joystick.get(), SIGNAL(connectionChanged(bool)));
  EXPECT_EQ(OvQJoystick::OPEN_POLL_INTERVAL_MS, joystick->timer()->interval());
  EXPECT_EQ(QStringLiteral("JoystickTimer"), joystick->timer()->objectName());

  device.unplug();
  // The loss is noticed by a poll and not at the moment of unplugging, hence the tick before the
  // signal is counted.
  tick();
  ASSERT_EQ(1, connectionChanged.count());
  EXPECT_FALSE(connectionChanged.at(0).at(0).toBool());
  EXPECT_FALSE(joystick->isConnected());

  const int attempts = device.openAttempts();
  for (int i = 1; i <= 3; ++i)
  {
    // Each poll without a device makes one attempt to open it. The ticks call the poll directly,
    // so the attempts go up one by one whatever interval the timer has been given.
    tick();
    EXPECT_EQ(OvQJoystick::CLOSED_POLL_INTERVAL_MS, joystick->timer()->interval());
    EXPECT_EQ(attempts + i, device.openAttempts());
  }
  EXPECT_EQ(1, connectionChanged.count());

  device.plugIn();
  tick();
  ASSERT_EQ(2, connectionChanged.count());
  EXPECT_TRUE(connectionChanged.at(1).at(0).toBool());
  EXPECT_TRUE(joystick->isConnected());
  EXPECT_EQ(OvQJoystick::OPEN_POLL_INTERVAL_MS, joystick->timer()->interval());
}

TEST_F(JoystickTest, PollingWaitsForTheMainWidgetAndAJoystickFoundLaterIsAnnounced)
{
  device.unplug();
  makeJoystick();
  EXPECT_FALSE(joystick->isConnected());
  QSignalSpy connectionChanged(joystick.get(), SIGNAL(connectionChanged(bool)));

  device.plugIn();
  QWidget *mainWidget = OvQApplication::getApp()->mainWidget();
  {
    // No main widget (the one set goes): no poll at all.
    QWidget passing;
    // The widget is destroyed at the end of this block and leaves the application without a main
    // widget.
    OvQApplication::getApp()->setMainWidget(&passing);
  }
  // Read after the widget has gone, so the comparison covers exactly the three ticks that must not
  // poll.
  const int attempts = device.openAttempts();
  tick(3);
  EXPECT_EQ(attempts, device.openAttempts());
  EXPECT_EQ(0, connectionChanged.count());

  OvQApplication::getApp()->setMainWidget(mainWidget);
  tick();
  ASSERT_EQ(1, connectionChanged.count());
  EXPECT_TRUE(connectionChanged.at(0).at(0).toBool());
  EXPECT_TRUE(joystick->isConnected());
}

TEST_F(JoystickTest, TheProgramsJoystickFollowsTheCurrentRobotAndKeepsItsPreferences)
{
  OvQJoystick *program = OvQJoystick::getIt();
  EXPECT_EQ(program, OvQJoystick::getIt());
  QTimer *timer = program->findChild<QTimer *>(QStringLiteral("JoystickTimer"));
  ASSERT_NE(nullptr, timer);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(program->getPrefs(true), program->getUserPrefs(false));
  EXPECT_EQ(program, program->getPrefs(false)->parent());

  // The current robot is shared by the whole program, so the previous one is put back for the
  // tests that follow.
  const int previous = OvQEnv::getIt()->getCurrentRobotId();
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  EXPECT_EQ(ROBOT_ID, program->robotId());
  OvQEnv::getIt()->setCurrentRobotId(previous);
}

// ---------------------------------------------------------------------------
// Choosing the mode a robot can serve

struct ServingCase
{
  const char *label;
  std::vector<int> offered;
  bool hasRobotData;
  bool isLateral;
  int expected;
};

TEST_F(JoystickTest, TheFirstServingModeFollowsWhatTheRobotOffers)
{
  const ServingCase cases[] = {
      {"ratio drive and sideways motion", {C::DRIVE, C::RATIO_DRIVE}, true, true, 5},
      {"ratio drive", {C::DRIVE, C::RATIO_DRIVE}, true, false, 4},
      {"ratio drive without robot data", {C::RATIO_DRIVE}, false, false, 21},
      {"plain drive", {C::DRIVE}, true, false, 1},
      {"nothing to drive", {}, true, false, 21},
  };
  for (const ServingCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestCommandedRobot target(OTHER_ROBOT_ID);
    offer(target, c.offered);
    if (c.hasRobotData)
      stockRobotData(target, c.isLateral);
    makeJoystick();
    joystick->setRobotId(OTHER_ROBOT_ID);
    // The modes are added in another order than the one asked for below, so the result has to come
    // from the list passed in and not from the order of adding.
    joystick->addMode(new OvQRobotRatioJoystick);
    joystick->addMode(new OvQRobotLateralRatioJoystick);
    joystick->addMode(new OvQRobotJoystick);
    // A stand-in for a camera that can always be pointed.
    addRecordingModes({21});
    const int chosen = joystick->setFirstServingMode({5, 4, 1, 21});
    EXPECT_EQ(c.expected, chosen);
    EXPECT_EQ(c.expected, joystick->getCurrentMode());
    // The target robot is local to this pass, so the poller that refers to it has to go first.
    joystick.reset();
  }
}

TEST_F(JoystickTest, NoServingModeLeavesTheCurrentModeAlone)
{
  makeJoystick();
  std::vector<RecordingMode *> modes = addRecordingModes({11, 12});
  joystick->setCurrentMode(12);
  modes[0]->canServe = false;
  // Mode 11 cannot serve and 13 does not exist. Mode 12 could serve but was not asked for, so the
  // answer is 0 and the current mode stays.
  EXPECT_EQ(0, joystick->setFirstServingMode({11, 13}));
  EXPECT_EQ(12, joystick->getCurrentMode());
}

// ---------------------------------------------------------------------------
// Plain drive, mode 1

struct CanActivateCase
{
  const char *label;
  std::vector<int> offered;
  bool isLateral;
  bool plain;
  bool ratio;
  bool lateral;
};

TEST_F(JoystickTest, EachDriveModeServesTheRobotsThatOfferItsCommand)
{
  // No more than one drive mode serves in any case. Plain drive gives way as soon as the ratio
  // drive is offered too, and the sideways flag decides between the two ratio modes. Sideways
  // motion without a drive command serves none.
  const CanActivateCase cases[] = {
      {"plain drive", {C::DRIVE}, false, true, false, false},
      {"both drives", {C::DRIVE, C::RATIO_DRIVE}, false, false, true, false},
      {"both drives, sideways", {C::DRIVE, C::RATIO_DRIVE}, true, false, false, true},
      {"ratio drive", {C::RATIO_DRIVE}, false, false, true, false},
      {"nothing", {}, true, false, false, false},
  };
  for (const CanActivateCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestCommandedRobot target(OTHER_ROBOT_ID);
    offer(target, c.offered);
    stockRobotData(target, c.isLateral);
    EXPECT_EQ(c.plain, OvQRobotJoystick().canActivate(OTHER_ROBOT_ID));
    EXPECT_EQ(c.ratio, OvQRobotRatioJoystick().canActivate(OTHER_ROBOT_ID));
    EXPECT_EQ(c.lateral, OvQRobotLateralRatioJoystick().canActivate(OTHER_ROBOT_ID));
  }
  // A robot without a commander, and no robot at all.
  TestCommandedRobot bare(OTHER_ROBOT_ID, false);
  EXPECT_FALSE(OvQRobotJoystick().canActivate(OTHER_ROBOT_ID));
  EXPECT_FALSE(OvQRobotRatioJoystick().canActivate(OTHER_ROBOT_ID));
  EXPECT_FALSE(OvQCameraJoystick("front", false).canActivate(OTHER_ROBOT_ID));
  EXPECT_FALSE(OvQRobotJoystick().canActivate(0));
}

TEST_F(JoystickTest, PlainDriveResendsWhileButtonOneIsHeldAndStopsOnceOnRelease)
{
  offer(robot, {C::DRIVE});
  makeJoystick();
  joystick->addMode(new OvQRobotJoystick);
  joystick->setCurrentMode(1);

  // Half right, half forward, throttle in the middle: speed 500 * 0.5.
  device.moveAxis(1, 0.5);
  device.moveAxis(2, 0.5);
  device.press(1);
  // With the throttle axis at rest the speed is 250, and half forward gives 125. Three ticks send
  // the same command three times, since this mode repeats itself while the button is held.
  tick(3);
  EXPECT_EQ((std::vector<std::string>{"7: -10 125", "7: -10 125", "7: -10 125"}), sent());

  // Backward goes at a fifth of the speed; full throttle doubles it.
  clearSent();
  // Half of 500 divided by five gives -50. The turn stays at -10, so the throttle acts on the
  // speed alone.
  device.moveAxis(2, -0.5);
  device.moveAxis(3, 1.0);
  tick();
  EXPECT_EQ((std::vector<std::string>{"7: -10 -50"}), sent());

  clearSent();
  device.releaseAll();
  tick(3);
  EXPECT_EQ((std::vector<std::string>{"7: 0 0"}), sent());
}

TEST_F(JoystickTest, PlainDriveStopsWhenButtonOneIsLetGoWhileAnotherIsHeld)
{
  offer(robot, {C::DRIVE});
  makeJoystick();
  joystick->addMode(new OvQRobotJoystick);
  joystick->setCurrentMode(1);

  device.moveAxis(2, 1.0);
  device.press(1);
  device.press(2);
  tick();
  // Button 2 is still down, so for the poller the input goes on. The mode itself has to notice
  // that its drive button is up, and it sends the stop once over the three ticks.
  device.release(1);
  tick(3);
  EXPECT_EQ((std::vector<std::string>{"7: 0 250", "7: 0 0"}), sent());
}

TEST_F(JoystickTest, ButtonFourResetsTheCamerasThatTakeIt)
{
  offer(robot, {C::DRIVE});
  // Three cameras accept the reset command, but side is not in the robot's collection and gets
  // none. The commands go out as front, rear although rear was added first.
  OvQCameraCollectionData *cameras = new OvQCameraCollectionData(ROBOT_ID, nullptr);
  cameras->addCamera("rear", "PTZ", "Rear", "PTZ");
  cameras->addCamera("front", "PTZ", "Front", "PTZ");
  robot.toolkit().stockCameraCollectionData(cameras);
  robot.commander().setCameraCommand(C::RESET_CAMERA, "front");
  robot.commander().setCameraCommand(C::RESET_CAMERA, "rear");
  robot.commander().setCameraCommand(C::RESET_CAMERA, "side");
  makeJoystick();
  joystick->addMode(new OvQRobotJoystick);
  joystick->setCurrentMode(1);

  device.press(4);
  tick();
  EXPECT_EQ((std::vector<std::string>{"37 front:", "37 rear:"}), sent());
}

// ---------------------------------------------------------------------------
// Ratio drive, mode 4

TEST_F(JoystickTest, RatioDriveSendsOnlyChangedValuesAndStopsOnce)
{
  offer(robot, {C::RATIO_DRIVE});
  stockRobotData(robot, false);
  makeJoystick();
  joystick->addMode(new OvQRobotRatioJoystick);
  joystick->setCurrentMode(4);

  // The stick at rest sends once, with the throttle in the middle.
  device.press(1);
  tick(3);
  EXPECT_EQ((std::vector<std::string>{"8: 0 0 50 0"}), sent());

  // The forward value is 75 and the turn 25, with its sign reversed from the stick's -0.25. The
  // second tick repeats the same values and sends nothing. The stop also sets the throttle to 0,
  // where the resting stick had 50.
  device.moveAxis(1, -0.25);
  device.moveAxis(2, 0.75);
  tick(2);
  device.releaseAll();
  tick(2);
  EXPECT_EQ((std::vector<std::string>{"8: 0 0 50 0", "8: 75 25 50 0", "8: 0 0 0 0"}), sent());

  // Zeros were the last sent: a press and release of button 4 sends nothing.
  clearSent();
  device.press(4);
  tick();
  device.release(4);
  tick();
  EXPECT_TRUE(sent().empty());
}

TEST_F(JoystickTest, RatioDriveStopsWhenButtonOneIsLetGoWhileAnotherIsHeld)
{
  offer(robot, {C::RATIO_DRIVE});
  stockRobotData(robot, false);
  makeJoystick();
  joystick->addMode(new OvQRobotRatioJoystick);
  joystick->setCurrentMode(4);

  device.moveAxis(2, 0.5);
  device.press(1);
  device.press(3);
  tick();
  // As in plain drive, another held button keeps the input alive, so the stop has to come from the
  // mode and not from the poller's release.
  device.release(1);
  tick(3);
  EXPECT_EQ((std::vector<std::string>{"8: 50 0 50 0", "8: 0 0 0 0"}), sent());
}

// ---------------------------------------------------------------------------
// Ratio drive with sideways motion, mode 5

struct LateralCase
{
  const char *label;
  std::vector<unsigned int> buttons;
  // The axes carry stick positions from -1 to 1, while the command carries percentages; x and y
  // are axes 1 and 2.
  double x, y, axis3, axis4;
  const char *expected;
};

TEST_F(JoystickTest, LateralDriveTakesItsValuesFromTheFirstHeldDriveButton)
{
  // x 0.5, y 0.25, axis 3 0.5 (throttle 0.75), axis 4 -0.75 unless stated.
  const LateralCase cases[] = {
      {"button 1", {1}, 0.5, 0.25, 0.5, -0.75, "8: 25 -50 75 0"},
      {"button 2", {2}, 0.5, 0.25, 0.5, -0.75, "8: 25 -75 75 -50"},
      {"button 6, y and axis 4 both", {6}, 0.5, 0.25, 0.5, -0.75, "8: -25 50 100 -50"},
      {"button 4", {4}, 0.5, 0.25, 0.5, -0.75, "8: 25 0 75 -50"},
      {"button 3", {3}, 0.5, 0.25, 0.5, -0.75, "8: 0 -50 75 25"},
      {"1 before 2", {2, 1}, 0.5, 0.25, 0.5, -0.75, "8: 25 -50 75 0"},
      {"2 before 6", {6, 2}, 0.5, 0.25, 0.5, -0.75, "8: 25 -75 75 -50"},
      {"6 before 4", {4, 6}, 0.5, 0.25, 0.5, -0.75, "8: -25 50 100 -50"},
      {"4 before 3", {3, 4}, 0.5, 0.25, 0.5, -0.75, "8: 25 0 75 -50"},
      {"button 6, both in the dead zone", {6}, 0.5, 0.0625, 0.5, -0.0625, "8: 0 50 100 -50"},
      {"button 6, axis 4 only", {6}, 0.5, 0.0625, 0.5, 0.5, "8: 50 50 100 -50"},
      {"button 6, y only", {6}, 0.5, -0.5, 0.5, 0.0625, "8: -50 50 100 -50"},
  };
  offer(robot, {C::RATIO_DRIVE});
  stockRobotData(robot, true);
  makeJoystick();
  joystick->addMode(new OvQRobotLateralRatioJoystick);
  joystick->setCurrentMode(5);
  for (const LateralCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    device.moveAxis(1, c.x);
    device.moveAxis(2, c.y);
    device.moveAxis(3, c.axis3);
    device.moveAxis(4, c.axis4);
    for (unsigned int button : c.buttons)
      device.press(button);
    tick();
    ASSERT_FALSE(sent().empty());
    // The record is not cleared between cases, so the last command is the one to compare. The stop
    // checked at the end of each case makes sure that the next one has to send its values anew.
    EXPECT_EQ(c.expected, sent().back());
    device.releaseAll();
    tick();
    // This mode's stop keeps the throttle at 50, unlike the plain ratio drive's, which sets it to
    // 0.
    EXPECT_EQ("8: 0 0 50 0", sent().back());
  }
}

TEST_F(JoystickTest, LateralDriveWithoutAThirdAxisDrivesAtFullThrottle)
{
  // A local device in place of the fixture's. The poller has to be reset before the test returns,
  // because the device is destroyed before the fixture is.
  ScriptedJoyEventSource twoAxes(10, 2);
  offer(robot, {C::RATIO_DRIVE});
  stockRobotData(robot, true);
  OvJoyHandler *reader = new OvJoyHandler(true, false);
  reader->setEventSource(&twoAxes);
  joystick = std::make_unique<TestJoystick>(reader, false);
  joystick->setRobotId(ROBOT_ID);
  joystick->addMode(new OvQRobotLateralRatioJoystick);
  joystick->setCurrentMode(5);

  twoAxes.moveAxis(2, 0.5);
  twoAxes.press(1);
  tick();
  EXPECT_EQ((std::vector<std::string>{"8: 50 0 100 0"}), sent());
  joystick.reset();
}

TEST_F(JoystickTest, LateralDriveKeepsButtonSixAndStopsWhenOnlyButtonFiveIsLeft)
{
  offer(robot, {C::RATIO_DRIVE});
  stockRobotData(robot, true);
  makeJoystick();
  joystick->addMode(new OvQRobotLateralRatioJoystick);
  RecordingMode *camera = new RecordingMode(21, &calls);
  joystick->addMode(camera);
  joystick->setCurrentMode(5);

  // Button 6 drives here instead of going back.
  device.moveAxis(2, 0.5);
  device.press(6);
  // Two ticks with unchanged values send one command, and the throttle is 100 although its axis is
  // at rest.
  tick(2);
  EXPECT_EQ(5, joystick->getCurrentMode());
  EXPECT_EQ((std::vector<std::string>{"8: 50 0 100 0"}), sent());

  // Alone, the mode's stop on button 5; with a next mode, button 5 leaves.
  joystick->removeMode(21, true);
  // Removing mode 21 leaves button 5 nowhere to step to, so it arrives as input of this mode,
  // which has no drive for it and sends its stop once.
  clearSent();
  device.release(6);
  device.press(5);
  tick(2);
  EXPECT_EQ(5, joystick->getCurrentMode());
  EXPECT_EQ((std::vector<std::string>{"8: 0 0 50 0"}), sent());
}

// ---------------------------------------------------------------------------
// Camera pointing, modes 20 and up

struct CameraCase
{
  const char *label;
  std::vector<unsigned int> buttons;
  double x, y;
  bool isFlip;
  std::vector<std::string> expected;
};

TEST_F(JoystickTest, CameraModesPanTiltAndZoomWhileTheirButtonsAreHeld)
{
  // Pan is twice x and tilt three times y, so 0.5 on both gives 1 and 1.5; zoom is 2 or -2. An
  // axis smaller than a fifth of the other is dropped: 0.125 lies below 0.75 / 5 = 0.15, leaving a
  // tilt of 2.25 or a pan of 1.5. The positions are exact binary fractions, so the printed doubles
  // match to the digit.
  const CameraCase cases[] = {
      {"pan", {1}, 0.5, 0.0, false, {"38 front: 1 0 0"}},
      {"tilt, x in the dead zone", {1}, 0.0625, 0.5, false, {"38 front: 0 1.5 0"}},
      {"pan, y in the dead zone", {1}, 0.5, 0.0625, false, {"38 front: 1 0 0"}},
      {"both", {1}, 0.5, 0.5, false, {"38 front: 1 1.5 0"}},
      {"x under a fifth of y", {1}, 0.125, 0.75, false, {"38 front: 0 2.25 0"}},
      {"y under a fifth of x", {1}, 0.75, 0.125, false, {"38 front: 1.5 0 0"}},
      {"zoom in leaves the stick alone", {2}, 0.5, 0.5, false, {"38 front: 0 0 2"}},
      {"zoom out", {3}, 0.0, 0.0, false, {"38 front: 0 0 -2"}},
      {"zoom in wins", {2, 3}, 0.0, 0.0, false, {"38 front: 0 0 2"}},
      {"pan and zoom out", {1, 3}, 0.5, 0.0, false, {"38 front: 1 0 -2"}},
      {"flipped tilt", {1}, 0.0, 0.5, true, {"38 front: 0 -1.5 0"}},
      {"reset", {4}, 0.5, 0.5, false, {"37 front:"}},
      {"reset and pan", {4, 1}, 0.5, 0.0, false, {"37 front:", "38 front: 1 0 0"}},
  };
  robot.commander().setCameraCommand(C::DRIVE_CAMERA, "front");
  for (const CameraCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    makeJoystick();
    OvQCameraJoystick *camera = new OvQCameraJoystick("front", c.isFlip);
    joystick->addMode(camera);
    // Camera modes get a new id each time one is made, so the id is asked for and not written as a
    // number.
    joystick->setCurrentMode(camera->modeId());
    clearSent();
    device.moveAxis(1, c.x);
    device.moveAxis(2, c.y);
    for (unsigned int button : c.buttons)
      device.press(button);
    tick();
    EXPECT_EQ(c.expected, sent());

    // Nothing when the buttons are let go.
    clearSent();
    device.releaseAll();
    tick(2);
    EXPECT_TRUE(sent().empty());
  }
}

TEST_F(JoystickTest, CameraModesTakeIdsInOrderAndFollowTheFlipPreference)
{
  // These preferences belong to the program's one joystick, so the old setting is saved here and
  // put back below.
  OvQJoystickUserPrefs *prefs = OvQJoystick::getIt()->getPrefs(true);
  const bool wasFlip = prefs->isCameraFlip();
  prefs->setCameraFlip(false);

  // Made without a flip argument, this mode reads the preference and follows later changes to it.
  // The next one is given false and keeps it whatever the preference says.
  OvQCameraJoystick following("front");
  OvQCameraJoystick fixed("rear", false);
  EXPECT_EQ(following.modeId() + 1, fixed.modeId());
  EXPECT_GE(following.modeId(), OvQModalJoystick::FIRST_CAMERA_MODE_ID);
  EXPECT_EQ(QStringLiteral("front"), following.cameraName());

  prefs->setCameraFlip(true);
  EXPECT_TRUE(following.isFlipCameraJoystick());
  EXPECT_FALSE(fixed.isFlipCameraJoystick());
  OvQCameraJoystick flipped("side");
  EXPECT_TRUE(flipped.isFlipCameraJoystick());
  prefs->setCameraFlip(wasFlip);

  // The camera mode serves a robot whose commander drives that camera.
  robot.commander().setCameraCommand(C::DRIVE_CAMERA, "rear");
  EXPECT_TRUE(fixed.canActivate(ROBOT_ID));
  EXPECT_FALSE(following.canActivate(ROBOT_ID));
}

// ---------------------------------------------------------------------------
// Every way the input can stop sends the robot one stop

TEST_F(JoystickTest, SwitchingModesWhileDrivingStopsTheRobotOnce)
{
  offer(robot, {C::DRIVE});
  robot.commander().setCameraCommand(C::DRIVE_CAMERA, "front");
  makeJoystick();
  joystick->addMode(new OvQRobotJoystick);
  OvQCameraJoystick *camera = new OvQCameraJoystick("front", false);
  joystick->addMode(camera);
  joystick->setCurrentMode(1);
  QSignalSpy modeChanged(joystick.get(), SIGNAL(modeChanged(int)));

  device.moveAxis(2, 1.0);
  device.press(1);
  tick();
  // Button 1 stays down through the switch. The drive mode sends its stop on being left, and the
  // camera mode takes the same tick's input, 1.0 * 3 = 3 of tilt. On the second tick button 5 has
  // no further mode to go to, and the camera command is sent again.
  device.press(5);
  tick(2);
  EXPECT_EQ(camera->modeId(), joystick->getCurrentMode());
  ASSERT_EQ(1, modeChanged.count());
  EXPECT_EQ(camera->modeId(), modeChanged.at(0).at(0).toInt());
  EXPECT_EQ((std::vector<std::string>{"7: 0 250", "7: 0 0", "38 front: 0 3 0", "38 front: 0 3 0"}),
            sent());
}

enum class InputStop
{
  LOST,
  REMOVED,
  CLEARED,
  ROBOT_CHANGED
};

struct InputStopCase
{
  const char *label;
  InputStop stop;
};

TEST_F(JoystickTest, EveryWayTheInputStopsSendsOneStopToTheRobotDriven)
{
  const InputStopCase cases[] = {
      {"the joystick is lost", InputStop::LOST},
      {"the mode is removed", InputStop::REMOVED},
      {"the modes are cleared", InputStop::CLEARED},
      {"the current robot changes", InputStop::ROBOT_CHANGED},
  };
  offer(robot, {C::DRIVE});
  for (const InputStopCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestCommandedRobot other(OTHER_ROBOT_ID);
    offer(other, {C::DRIVE});
    // The first case leaves the device unplugged, so each pass plugs it in again.
    device.plugIn();
    makeJoystick();
    joystick->addMode(new OvQRobotJoystick);
    joystick->setCurrentMode(1);
    clearSent();

    device.moveAxis(2, 1.0);
    device.press(1);
    tick();
    switch (c.stop)
    {
    case InputStop::LOST:
      device.unplug();
      // A lost device is found out by the next poll, so this case needs a tick before the stop
      // appears. The other three send it during the call itself.
      tick();
      break;
    case InputStop::REMOVED:
      EXPECT_TRUE(joystick->removeMode(1, true));
      break;
    case InputStop::CLEARED:
      joystick->clearModes(true);
      break;
    case InputStop::ROBOT_CHANGED:
      joystick->setRobotId(OTHER_ROBOT_ID);
      break;
    }
    EXPECT_EQ((std::vector<std::string>{"7: 0 250", "7: 0 0"}), sent());

    // Nothing more reaches the robot driven until then, whatever follows.
    tick(2);
    device.releaseAll();
    tick(2);
    // The stick and button 1 are still held during the first two ticks, so a driver that kept
    // running would show up here as further commands to the first robot.
    EXPECT_EQ((std::vector<std::string>{"7: 0 250", "7: 0 0"}), sent());
    joystick.reset();
  }
}

TEST_F(JoystickTest, AfterARobotChangeTheHeldStickDrivesTheNewRobot)
{
  TestCommandedRobot other(OTHER_ROBOT_ID);
  offer(robot, {C::RATIO_DRIVE});
  stockRobotData(robot, false);
  offer(other, {C::RATIO_DRIVE});
  stockRobotData(other, false);
  makeJoystick(true);
  const int previous = OvQEnv::getIt()->getCurrentRobotId();
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  holdRatioStick();
  {
    // Marks the change as the operator's own choice for as long as it lives. That is what lets a
    // stick already held drive the new robot without a new press; the same change made without it
    // cuts the input, as the next test shows.
    const OvQInputCut::OperatorChoice choice;
    OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
  }
  EXPECT_EQ(OTHER_ROBOT_ID, joystick->robotId());
  // The first robot was stopped by the change itself, and this tick sends the held position to the
  // new one: 50 forward at throttle 50.
  tick();
  EXPECT_EQ((std::vector<std::string>{"8: 50 0 50 0", "8: 0 0 0 0"}), sent());
  EXPECT_EQ((std::vector<std::string>{"8: 50 0 50 0"}), describe(other.commander().sent()));

  OvQEnv::getIt()->setCurrentRobotId(previous);
}

// The stick held on a robot when its input is cut: the drive ends (a
// robot still there gets its stop), and the stick still held drives no
// robot, the one current now included, until the trigger is pressed anew.
TEST_F(JoystickTest, AHeldStickCutWaitsForANewPress)
{
  // Each case holds the action that cuts the input, the commands the first robot should have
  // received by then, and whether the other robot is current afterwards.
  struct Case
  {
    const char *name;
    std::function<void()> cut;
    std::vector<std::string> toRobot;
    bool isOtherCurrent;
  };
  const Case cases[] = {
      {"a modal box", [] {
         QDialog box;
         box.setModal(true);
         box.show();
       },
       {"8: 50 0 50 0", "8: 0 0 0 0"}, false},
      {"the robot lost", [this] { robot.toolkit().setConnected(false); }, {"8: 50 0 50 0"}, false},
      {"another robot made current by the program",
       [] { OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID); }, {"8: 50 0 50 0", "8: 0 0 0 0"}, true},
  };
  const int previous = OvQEnv::getIt()->getCurrentRobotId();
  // The robot's data is stocked once: its toolkit keeps what it is given.
  offer(robot, {C::RATIO_DRIVE});
  stockRobotData(robot, false);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TestCommandedRobot other(OTHER_ROBOT_ID);
    offer(other, {C::RATIO_DRIVE});
    stockRobotData(other, false);
    // Undoes the disconnection made by one of the cases, before the record is cleared and the next
    // poller is made.
    robot.toolkit().setConnected(true);
    clearSent();
    makeJoystick(true);
    {
      const OvQInputCut::OperatorChoice choice;
      OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
    }
    holdRatioStick();
    c.cut();
    // Delivers what the cut has posted, so the ticks that follow run after it has taken full
    // effect.
    QCoreApplication::sendPostedEvents();
    tick(3);
    EXPECT_EQ(c.toRobot, sent());
    EXPECT_TRUE(other.commander().sent().empty());

    // Let go and pressed again, the stick drives the robot current now.
    device.release(1);
    // The poller needs one poll with the trigger up; without this tick, letting go and pressing
    // again would fall between two polls.
    tick();
    device.press(1);
    tick();
    TestCommandedRobot &current = c.isOtherCurrent ? other : robot;
    // Passes over the lost robot, which is still disconnected at this point and so is not checked
    // for a new drive command.
    if (c.isOtherCurrent || std::string(c.name) != "the robot lost")
    {
      EXPECT_EQ(describe(current.commander().sent()).back(), "8: 50 0 50 0");
    }
    device.release(1);
    tick();
    // The poller goes before the other robot, which is local to this pass, and before the current
    // robot is changed back.
    joystick.reset();
    const OvQInputCut::OperatorChoice choice;
    OvQEnv::getIt()->setCurrentRobotId(previous);
  }
}

} // namespace
