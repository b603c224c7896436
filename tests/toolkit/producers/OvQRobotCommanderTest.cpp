/*
 * Checks a robot commander from its static name table to its end of life. Custom commands are kept
 * in a registry guarded by a lock that its holder may take again. Signals are never emitted by the
 * posting call: each post queues an event, and the signal comes out when the commander's thread
 * delivers it, which the tests force with deliverEvents() or by processing events. The last tests
 * cover destroy(), which announces the end before the object is really deleted, and the lookup of
 * a commander by robot id.
 */
#include "OvQEmitSignalEvent.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QVariant>

#include <thread>

namespace {

constexpr int ROBOT_ID = 61;

/// The base commander with its protected event handling in reach.
class BaseCommander : public OvQRobotCommander
{
public:
  using OvQRobotCommander::OvQRobotCommander;
  using OvQRobotCommander::customEvent;
  using OvQRobotCommander::postEmitSignalEvent;
};

void deliverEvents(QObject *receiver)
{
  // Type 0 means events of every type. They are delivered inside this call, on the calling thread,
  // so a test needs no running event loop and can check the results on the next line.
  QCoreApplication::sendPostedEvents(receiver, 0);
}

// --- Command names and groups ---

struct CommandNameCase
{
  int commandId;
  const char *name;
};

class RobotCommanderNameTest : public ::testing::TestWithParam<CommandNameCase>
{
};

TEST_P(RobotCommanderNameTest, NamesTheCommand)
{
  EXPECT_EQ(OvQRobotCommander::commandName(GetParam().commandId), QString(GetParam().name));
}

// The rows mix ids that have a name, declared ids that still answer "<unknown>", such as FOLLOW,
// and plain numbers. 100 is the value of CUSTOM_COMMAND_ID, so a custom command has no name in
// this table either.
INSTANTIATE_TEST_SUITE_P(
  Table, RobotCommanderNameTest,
  ::testing::Values(
    CommandNameCase{OvQRobotCommands::STOP, "STOP"}, CommandNameCase{OvQRobotCommands::HOME, "HOME"},
    CommandNameCase{OvQRobotCommands::FOLLOW, "<unknown>"},
    CommandNameCase{OvQRobotCommands::TOUR_GOALS, "TOUR_GOALS"},
    CommandNameCase{OvQRobotCommands::RATIO_DRIVE, "RATIO_DRIVE"},
    CommandNameCase{OvQRobotCommands::PATROL_ROUTE_FROM_INDEX, "PATROL_ROUTE_FROM_INDEX"},
    CommandNameCase{OvQRobotCommands::RESUME_PATROL_ROUTE, "<unknown>"},
    CommandNameCase{OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL, "GO_TO_INDEXED_ROUTE_GOAL"},
    CommandNameCase{OvQRobotCommands::CANCEL_DELIVERY, "CANCEL_DELIVERY"},
    CommandNameCase{OvQRobotCommands::PAUSE_SCHEDULER, "<unknown>"},
    CommandNameCase{OvQRobotCommands::RESUME_SCHEDULER, "<unknown>"},
    CommandNameCase{OvQRobotCommands::SET_SAFE_DRIVE, "SET_SAFE_DRIVE"},
    CommandNameCase{OvQRobotCommands::LOCALIZE_TO_POINT, "LOCALIZE_TO_POINT"},
    CommandNameCase{OvQRobotCommands::STOP_MAPPING, "STOP_MAPPING"},
    CommandNameCase{OvQRobotCommands::SET_MOTD, "<unknown>"},
    CommandNameCase{OvQRobotCommands::SET_SELF_IDENTIFIER, "<unknown>"},
    CommandNameCase{OvQRobotCommands::SET_HERE_GOAL, "<unknown>"},
    CommandNameCase{OvQRobotCommands::STOP_ALL_ROBOTS, "STOP_ALL_ROBOTS"},
    CommandNameCase{OvQRobotCommands::RESET_CAMERA, "RESET_CAMERA"},
    CommandNameCase{OvQRobotCommands::SET_CAMERA_PERCENT, "SET_CAMERA_PERCENT"},
    CommandNameCase{OvQRobotCommands::SET_CAMERA_MODE, "<unknown>"},
    CommandNameCase{OvQRobotCommands::AUDIO_SAY, "AUDIO_SAY"},
    CommandNameCase{OvQRobotCommands::AUDIO_PLAY, "AUDIO_PLAY"}, CommandNameCase{44, "<unknown>"},
    CommandNameCase{-1, "<unknown>"}, CommandNameCase{100, "<unknown>"}));

// Pins both ends of the range: STOP, which is 0, and STOP_ALL_ROBOTS are inside it, while -1,
// RESET_CAMERA and the custom id fall outside.
TEST(RobotCommanderBaseTest, RobotCommandsAreTheIdsUpToStopAllRobots)
{
  BaseCommander commander(ROBOT_ID);
  EXPECT_TRUE(commander.isRobotCommand(OvQRobotCommands::STOP));
  EXPECT_TRUE(commander.isRobotCommand(OvQRobotCommands::STOP_ALL_ROBOTS));
  EXPECT_FALSE(commander.isRobotCommand(OvQRobotCommands::RESET_CAMERA));
  EXPECT_FALSE(commander.isRobotCommand(-1));
  EXPECT_FALSE(commander.isRobotCommand(OvQRobotCommander::CUSTOM_COMMAND_ID));
}

TEST(RobotCommanderBaseTest, FreshCommanderHasSentNothingAndOffersNothing)
{
  BaseCommander commander(ROBOT_ID);
  EXPECT_EQ(commander.robotId(), ROBOT_ID);
  // -1 stands for "nothing sent yet"; 0 could not, because it is the id of STOP.
  EXPECT_EQ(commander.lastCommandSent(), -1);
  EXPECT_EQ(commander.parent(), nullptr);
  EXPECT_FALSE(commander.isCommandAvailable(OvQRobotCommands::STOP));
  // The base commander makes no command available, so both the id form and the name form report
  // failure.
  EXPECT_FALSE(commander.sendCommand(OvQRobotCommands::STOP));
  EXPECT_FALSE(commander.sendCommand(QStringLiteral("dance")));
  // The camera form with values takes them over even though nothing is sent.
  EXPECT_FALSE(commander.sendCameraCommand(OvQRobotCommands::SET_CAMERA_MODE,
                                           QStringLiteral("front"), QStringLiteral("mode"),
                                           new QVariant(1), new QVariant(2)));
  EXPECT_EQ(commander.customCommandCount(), 0);
}

// --- Custom commands ---

TEST(RobotCommanderCustomTest, AddingTwiceKeepsTheFirstInTheOrderOfAddition)
{
  BaseCommander commander(ROBOT_ID);
  QtMessageCapture capture;
  EXPECT_TRUE(commander.addCustomCommand(QStringLiteral("dance"), QStringLiteral("moves"), false));
  EXPECT_TRUE(commander.addCustomCommand(QStringLiteral("say"), QStringLiteral("speaks"), true));
  EXPECT_FALSE(commander.addCustomCommand(QStringLiteral("dance"), QStringLiteral("other"), true));
  // The 1 in the text matches the true passed by the refused call; the first "dance" was added
  // with false.
  EXPECT_TRUE(capture.contains("OvQRobotCommander::addCustomCommand(dance, 1) already added"));

  EXPECT_EQ(commander.customCommands(), QStringList({"dance", "say"}));
  EXPECT_EQ(commander.customCommandCount(), 2);
  // The refused call carried "other" and true, so "moves" and false show that it changed nothing
  // in the first entry.
  EXPECT_EQ(commander.commandDescription(QStringLiteral("dance")), QStringLiteral("moves"));
  EXPECT_FALSE(commander.isParamRequired(QStringLiteral("dance")));
  EXPECT_TRUE(commander.isParamRequired(QStringLiteral("say")));
}

TEST(RobotCommanderCustomTest, EmptyNameIsNeverACommand)
{
  BaseCommander commander(ROBOT_ID);
  QtMessageCapture capture;
  EXPECT_FALSE(commander.addCustomCommand(QString(), QStringLiteral("nothing"), false));
  EXPECT_EQ(commander.customCommandCount(), 0);
  EXPECT_FALSE(commander.isCommandValid(QString()));
  EXPECT_FALSE(commander.isParamRequired(QString()));
  const QString description = commander.commandDescription(QString());
  EXPECT_TRUE(description.isEmpty());
  // QString tells null from empty. A caller gets an empty but non-null text here, even though the
  // name passed in was null.
  EXPECT_FALSE(description.isNull());
  // An empty name is turned away silently, unlike the duplicate and unknown names in the
  // neighbouring tests.
  EXPECT_TRUE(capture.messages(QtWarningMsg).isEmpty());
}

TEST(RobotCommanderCustomTest, UnknownNameWarnsAndAnswersNothing)
{
  BaseCommander commander(ROBOT_ID);
  commander.addCustomCommand(QStringLiteral("dance"), QStringLiteral("moves"), true);
  // Capturing starts after the add, so just the lookups below can contribute messages.
  QtMessageCapture capture;
  // Names are matched case-sensitively: "Dance" does not find "dance".
  EXPECT_FALSE(commander.isCommandValid(QStringLiteral("Dance")));
  EXPECT_FALSE(commander.isParamRequired(QStringLiteral("Dance")));
  EXPECT_TRUE(commander.commandDescription(QStringLiteral("Dance")).isEmpty());
  // Three lookups ran but two warnings are expected, so one of them answers without complaint.
  EXPECT_EQ(capture.count("ASSERT: \"info != NULL\""), 2);
}

TEST(RobotCommanderCustomTest, EmptyDescriptionReadsAsEmptyText)
{
  BaseCommander commander(ROBOT_ID);
  // A null description goes in and must come back as empty, non-null text.
  commander.addCustomCommand(QStringLiteral("dance"), QString(), false);
  const QString description = commander.commandDescription(QStringLiteral("dance"));
  EXPECT_TRUE(description.isEmpty());
  EXPECT_FALSE(description.isNull());
}

TEST(RobotCommanderCustomTest, OperationsNestUnderTheCommandersLock)
{
  BaseCommander commander(ROBOT_ID);
  // The same thread takes the lock twice, and addCustomCommand still gets through. With a lock
  // that could not be taken again by its holder, this test would hang. A null name is accepted as
  // well, and the unlocks run in reverse order.
  commander.lock("outer");
  commander.lock(nullptr);
  EXPECT_TRUE(commander.addCustomCommand(QStringLiteral("dance"), QString(), false));
  EXPECT_EQ(commander.customCommandCount(), 1);
  commander.unlock(nullptr);
  commander.unlock("outer");

  // Another thread waits for the lock and then gets through.
  commander.lock("holder");
  std::thread other([&] { commander.addCustomCommand(QStringLiteral("sing"), QString(), true); });
  // Gives the other thread time to reach the lock. If it starts later than that the test still
  // passes, it just proves less.
  QThread::msleep(20);
  EXPECT_EQ(commander.customCommandCount(), 1);
  // Must come before join(): the other thread cannot finish while this one holds the lock.
  commander.unlock("holder");
  other.join();
  EXPECT_EQ(commander.customCommandCount(), 2);
}

// --- Signals through posted events ---

TEST(RobotCommanderSignalTest, LastCommandSentIsStoredAndReportedLater)
{
  BaseCommander commander(ROBOT_ID);
  QSignalSpy sent(&commander, &OvQRobotCommander::robotCommandSent);
  commander.setLastCommandSent(OvQRobotCommands::DOCK);
  // The id is stored at once, while the signal waits for the event to be delivered.
  EXPECT_EQ(commander.lastCommandSent(), OvQRobotCommands::DOCK);
  EXPECT_EQ(sent.count(), 0);
  deliverEvents(&commander);
  ASSERT_EQ(sent.count(), 1);
  EXPECT_EQ(sent.at(0).at(0).toInt(), OvQRobotCommands::DOCK);
}

TEST(RobotCommanderSignalTest, EachPostEmitsItsSignalInPostedOrder)
{
  BaseCommander commander(ROBOT_ID);
  QStringList order;
  QObject::connect(&commander, &OvQRobotCommander::commandEnabledChanged,
                   [&](int robotId, int commandId, bool isEnabled) {
                     order << QString("enabled %1 %2 %3").arg(robotId).arg(commandId).arg(isEnabled);
                   });
  QObject::connect(&commander, &OvQRobotCommander::robotCommandSent,
                   [&](int commandId) { order << QString("sent %1").arg(commandId); });
  QObject::connect(&commander, &OvQRobotCommander::cameraCommandSent,
                   [&](int commandId, const QString &camera) {
                     order << QString("camera %1 %2").arg(commandId).arg(camera);
                   });
  QObject::connect(&commander, &OvQRobotCommander::commandComplete,
                   [&](int commandId, bool isSuccess) {
                     order << QString("complete %1 %2").arg(commandId).arg(isSuccess);
                   });

  // The posts are made in a different order from the connections above, so the expected order can
  // come from nothing but the queue.
  commander.postCameraCommandSent(OvQRobotCommands::DRIVE_CAMERA, QStringLiteral("front"));
  commander.postCommandEnabledChanged(OvQRobotCommands::DOCK, false);
  commander.postRobotCommandSent(OvQRobotCommander::CUSTOM_COMMAND_ID);
  // Built by hand to choose the signal and both of its values: command 33, success true. The event
  // is on the heap because Qt's event queue deletes a posted event after delivery.
  commander.postEmitSignalEvent(new OvQEmitSignalEvent(OvQRobotCommander::EMIT_COMMAND_COMPLETE,
                                                       new QVariant(33), new QVariant(true)));
  EXPECT_TRUE(order.isEmpty());
  deliverEvents(&commander);
  // Traced through the lambdas: DRIVE_CAMERA is 38, DOCK is 5 and the custom id is 100. A bool
  // passed to arg() prints as a number, so false reads 0 and true reads 1.
  EXPECT_EQ(order, QStringList({"camera 38 front", QString("enabled %1 5 0").arg(ROBOT_ID),
                                "sent 100", "complete 33 1"}));
}

// One event posted with its second value missing, and its first value missing too when
// hasCommandId is false.
struct MissingParamCase
{
  int signalId;
  bool hasCommandId;
  const char *expected; // empty: nothing emitted
};

class RobotCommanderMissingParamTest : public ::testing::TestWithParam<MissingParamCase>
{
};

// A missing second value falls back to enabled = true, an empty camera name or success = false,
// depending on the signal. A missing command id has no fallback, so nothing is emitted.
TEST_P(RobotCommanderMissingParamTest, MissingValuesTakeTheirDefaults)
{
  BaseCommander commander(ROBOT_ID);
  QStringList emitted;
  QObject::connect(&commander, &OvQRobotCommander::commandEnabledChanged,
                   [&](int, int commandId, bool isEnabled) {
                     emitted << QString("enabled %1 %2").arg(commandId).arg(isEnabled);
                   });
  QObject::connect(&commander, &OvQRobotCommander::robotCommandSent,
                   [&](int commandId) { emitted << QString("sent %1").arg(commandId); });
  QObject::connect(&commander, &OvQRobotCommander::cameraCommandSent,
                   [&](int commandId, const QString &camera) {
                     // The brackets make an empty camera name visible in the result, as "camera 7
                     // []".
                     emitted << QString("camera %1 [%2]").arg(commandId).arg(camera);
                   });
  QObject::connect(&commander, &OvQRobotCommander::commandComplete,
                   [&](int commandId, bool isSuccess) {
                     emitted << QString("complete %1 %2").arg(commandId).arg(isSuccess);
                   });
  const MissingParamCase &c = GetParam();
  commander.postEmitSignalEvent(
    new OvQEmitSignalEvent(c.signalId, c.hasCommandId ? new QVariant(7) : nullptr));
  deliverEvents(&commander);
  if (*c.expected == '\0')
    EXPECT_TRUE(emitted.isEmpty()) << emitted.join("; ").toStdString();
  else
    EXPECT_EQ(emitted, QStringList({c.expected}));
}

// The rows with true show each signal's default, for instance "enabled 7 1" against "complete 7
// 0". The rows with false expect silence, and so does the last one, whose signal id matches none
// of the four even though it has a command id.
INSTANTIATE_TEST_SUITE_P(
  Defaults, RobotCommanderMissingParamTest,
  ::testing::Values(
    MissingParamCase{OvQRobotCommander::EMIT_COMMAND_ENABLED_CHANGED, true, "enabled 7 1"},
    MissingParamCase{OvQRobotCommander::EMIT_CAMERA_COMMAND_SENT, true, "camera 7 []"},
    MissingParamCase{OvQRobotCommander::EMIT_COMMAND_COMPLETE, true, "complete 7 0"},
    MissingParamCase{OvQRobotCommander::EMIT_ROBOT_COMMAND_SENT, true, "sent 7"},
    MissingParamCase{OvQRobotCommander::EMIT_COMMAND_ENABLED_CHANGED, false, ""},
    MissingParamCase{OvQRobotCommander::EMIT_ROBOT_COMMAND_SENT, false, ""},
    MissingParamCase{OvQRobotCommander::EMIT_CAMERA_COMMAND_SENT, false, ""},
    MissingParamCase{OvQRobotCommander::EMIT_COMMAND_COMPLETE, false, ""},
    MissingParamCase{12345, true, ""}));

// Ids below zero are dropped. Zero itself is valid: the end-of-life test expects "sent 0" for
// STOP.
TEST(RobotCommanderSignalTest, NegativeCommandIdEmitsNothing)
{
  BaseCommander commander(ROBOT_ID);
  QSignalSpy enabled(&commander, &OvQRobotCommander::commandEnabledChanged);
  QSignalSpy sent(&commander, &OvQRobotCommander::robotCommandSent);
  QSignalSpy camera(&commander, &OvQRobotCommander::cameraCommandSent);
  commander.postCommandEnabledChanged(-1, true);
  commander.postRobotCommandSent(-1);
  commander.postCameraCommandSent(-1, QStringLiteral("front"));
  deliverEvents(&commander);
  // Counts cannot be negative, so a sum of 0 means that none of the three signals was emitted.
  EXPECT_EQ(enabled.count() + sent.count() + camera.count(), 0);
}

TEST(RobotCommanderSignalTest, PostFromWorkerThreadEmitsOnGuiThread)
{
  BaseCommander commander(ROBOT_ID);
  // Needs no lock: the slot writes it on the same thread that polls it below, and not on the
  // worker.
  QThread *emittingThread = nullptr;
  int robotIdSeen = 0;
  QObject::connect(&commander, &OvQRobotCommander::commandEnabledChanged,
                   [&](int robotId, int, bool) {
                     robotIdSeen = robotId;
                     emittingThread = QThread::currentThread();
                   });
  std::thread worker([&] { commander.postCommandEnabledChanged(OvQRobotCommands::HOME, true); });
  worker.join();
  // The worker has finished by now, yet no signal has come out: its event is still queued for the
  // thread the commander lives in.
  EXPECT_EQ(emittingThread, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return emittingThread != nullptr; }));
  EXPECT_EQ(emittingThread, QCoreApplication::instance()->thread());
  EXPECT_EQ(robotIdSeen, ROBOT_ID);
}

// Calls the handler directly, since null cannot arrive through the event queue. Returning normally
// after the warning is part of what is checked.
TEST(RobotCommanderSignalTest, NullEventWarnsAndIsIgnored)
{
  BaseCommander commander(ROBOT_ID);
  QtMessageCapture capture;
  commander.customEvent(nullptr);
  EXPECT_TRUE(capture.contains("ASSERT: \"event != NULL\""));
}

// --- End of life ---

TEST(RobotCommanderDestroyTest, ReceiversLearnOfTheEndAndLoseTheirConnections)
{
  // QPointer turns null when the object is deleted, which lets the test tell the announced end
  // from the real one.
  QPointer<BaseCommander> commander = new BaseCommander(ROBOT_ID);
  QStringList seen;
  QObject receiver;
  QObject::connect(commander.data(), &OvQRobotCommander::robotCommandSent, &receiver,
                   [&](int commandId) { seen << QString("sent %1").arg(commandId); });
  QObject::connect(commander.data(), &QObject::destroyed, &receiver,
                   [&](QObject *object) { seen << (object != nullptr ? "destroyed" : "null"); });

  // Posted before destroy(), so it must still reach the receiver, and ahead of "destroyed".
  commander->postRobotCommandSent(OvQRobotCommands::STOP);
  commander->destroy();
  // Posted after the end: the connection is gone by then.
  commander->postRobotCommandSent(OvQRobotCommands::HOME);
  deliverEvents(commander.data());
  EXPECT_EQ(seen, QStringList({"sent 0", "destroyed"}));
  // The end has been announced but the object still exists, so the pointer may be used until the
  // deferred delete runs.
  ASSERT_FALSE(commander.isNull());

  // Qt holds back a deferred delete when posted events are sent in general from outside an event
  // loop, which is why deliverEvents() left the object alive. Asking for this event type by name
  // carries it out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(commander.isNull());
  // QObject's destructor emits destroyed() as well. The list has not grown, which confirms that
  // the receiver's connections were already gone.
  EXPECT_EQ(seen, QStringList({"sent 0", "destroyed"}));
}

// --- Reaching a robot's commander ---

TEST(RobotCommanderGetItTest, AnswersTheToolkitsCommanderOrNull)
{
  // No robot with this id is created here, so the lookup answers null instead of making a
  // commander.
  EXPECT_EQ(OvQRobotCommander::getIt(9876), nullptr);
  TestCommandedRobot robot(ROBOT_ID);
  EXPECT_EQ(OvQRobotCommander::getIt(ROBOT_ID), &robot.commander());
  // The false flag gives a robot for which the lookup finds no commander: an existing robot alone
  // is not enough for a non-null answer.
  TestCommandedRobot bare(ROBOT_ID + 1, false);
  EXPECT_EQ(OvQRobotCommander::getIt(ROBOT_ID + 1), nullptr);
}

} // namespace
