/*
 * Checks that a robot status data turns changes of its state into the right signals, in the right
 * order and on the GUI thread. A log writes each signal as a line of text, so comparing one list
 * checks content and order at once. Setters, mostly called on a worker, store the value at once;
 * the signals follow when the GUI loop is pumped. A wait also drives a countdown timer that is a
 * child of the data and comes into being with the first countdown. Tests take the log between
 * steps so that earlier lines do not mix in.
 */
#include "OvQRobotStatusData.h"
#include "OvQRobotStatusProducer.h"

#include "OvQEmitSignalEvent.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "WorkerThreadSetters.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using FakeStatusProducer = CountingProducer<OvQRobotStatusProducer>;

/// Writes every signal of a status data as a line, in the order emitted.
class SignalLog
{
public:
  // The lambdas capture this and are connected without a receiver object. They therefore run
  // directly in the emitting thread, which lets add() notice a wrong one. The connections last as
  // long as the data, so the data must not emit once the log is gone.
  explicit SignalLog(OvQRobotStatusData *data)
  {
    using D = OvQRobotStatusData;
    QObject::connect(data, &D::dataChanged, [this] { add("dataChanged()"); });
    QObject::connect(data, &D::waitStarted,
                     [this](int t, int v) { add(QString("waitStarted(%1, %2)").arg(t).arg(v)); });
    QObject::connect(data, &D::waitComplete,
                     [this](int t, int v) { add(QString("waitComplete(%1, %2)").arg(t).arg(v)); });
    QObject::connect(data, &D::waitRemainingChanged,
                     [this](int s) { add(QString("waitRemainingChanged(%1)").arg(s)); });
    QObject::connect(data, &D::pathPlannerStatusChanged,
                     [this](const QString &s) { add(QString("pathPlannerStatusChanged(%1)").arg(s)); });
    QObject::connect(data, &D::goalNameChanged,
                     [this](const QString &s) { add(QString("goalNameChanged(%1)").arg(s)); });
    QObject::connect(data, &D::motorsStateChanged,
                     [this](int s) { add(QString("motorsStateChanged(%1)").arg(s)); });
    QObject::connect(data, &D::localizationStateChanged,
                     [this](int s) { add(QString("localizationStateChanged(%1)").arg(s)); });
    QObject::connect(data, &D::deliveryStateChanged,
                     [this](int s) { add(QString("deliveryStateChanged(%1)").arg(s)); });
    QObject::connect(data, &D::deliveryRequestStatus, [this](int c, int s) {
      add(QString("deliveryRequestStatus(%1, %2)").arg(c).arg(s));
    });
    // Booleans are written as 0 or 1, so expected lines read "deliveryComplete(1)" rather than
    // "true".
    QObject::connect(data, &D::deliveryComplete,
                     [this](bool b) { add(QString("deliveryComplete(%1)").arg(int(b))); });
    QObject::connect(data, &D::busyChanged,
                     [this](bool b) { add(QString("busyChanged(%1)").arg(int(b))); });
    QObject::connect(data, &D::idleProcessingPendingChanged,
                     [this](bool b) { add(QString("idleProcessingPendingChanged(%1)").arg(int(b))); });
    QObject::connect(data, &D::mapChangeInProgressChanged,
                     [this](bool b) { add(QString("mapChangeInProgressChanged(%1)").arg(int(b))); });
  }

  /// The lines since the last take.
  QStringList take()
  {
    // Hands out the lines and empties the log. The thread flag is left alone.
    QStringList result = myLines;
    myLines.clear();
    return result;
  }
  // Once set, the flag stays set: a single line added off the GUI thread since construction is
  // enough.
  bool wasOffGuiThread() const { return myWasOffGuiThread; }

private:
  void add(const QString &line)
  {
    myLines << line;
    // The application object lives in the GUI thread, so its thread is the reference. An
    // application must exist before a line is added.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
      myWasOffGuiThread = true;
  }

  QStringList myLines;
  bool myWasOffGuiThread = false;
};

/// A status data with a producer, initialized while the log listens to
/// every signal.
class RobotStatusDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The connection's observer pass runs first, while the subject is not
    // initialized yet.
    pumpGuiLoop();
    // The log is connected since construction, so the data has an observer when it becomes
    // initialized and does not block its signals.
    myData.setInitialized(true);
    pumpGuiLoop();
    // Drops the lines that initialization caused; tests compare whole lists and would fail on
    // extra ones.
    myLog.take();
  }

  /// The countdown timer, once the first wait has made it.
  QTimer *waitTimer() { return myData.findChild<QTimer *>(); }

  // Declared first because the data keeps its address. The log comes last because it connects to
  // the finished data.
  FakeStatusProducer myProducer;
  OvQRobotStatusData myData{6, &myProducer};
  SignalLog myLog{&myData};
};

TEST(RobotStatusDataDefaults, NewObjectHoldsItsDefaults)
{
  // This kind of data expects a producer; constructing it with null reports an assertion, as the
  // next test shows.
  FakeStatusProducer producer;
  OvQRobotStatusData data(6, &producer);
  EXPECT_EQ(data.robotId(), 6);
  EXPECT_EQ(data.objectName(), QStringLiteral("Robot Status Data"));
  EXPECT_EQ(data.getStatusProducer(), &producer);
  EXPECT_EQ(data.getProducer(), static_cast<OvQDataProducer *>(&producer));
  for (int type = 0; type < OvQRobotStatusData::STATUS_TYPE_COUNT; ++type)
    EXPECT_FALSE(data.isStatusAvailable(type)) << type;
  EXPECT_TRUE(data.isSafeDriveEnabled());
  // -5 is the state before any wait was reported. It counts neither as waiting nor as a wait that
  // has ended.
  EXPECT_EQ(data.getWaitState(OvQRobotStatusData::STATUS_WAIT), -5);
  EXPECT_EQ(data.getWaitState(OvQRobotStatusData::STATUS_PAUSE), -5);
  EXPECT_FALSE(data.isWaiting());
  EXPECT_EQ(data.getWaitRemaining(), 0);
  EXPECT_TRUE(data.getPathPlannerStatus().isEmpty());
  EXPECT_TRUE(data.getGoalName().isEmpty());
  EXPECT_EQ(data.getMotorsState(), 0);
  EXPECT_EQ(data.getLocalizationState(), 0);
  EXPECT_EQ(data.getLocalizationScore(), 0);
  EXPECT_FALSE(data.isDeliveryAvailable());
  EXPECT_EQ(data.getDeliveryState(), 0);
  EXPECT_TRUE(data.getDeliveryPickup().isEmpty());
  EXPECT_TRUE(data.getDeliveryDestination().isEmpty());
  EXPECT_TRUE(data.isAutoDockEnabled());
  EXPECT_FALSE(data.isBusy());
  EXPECT_FALSE(data.isIdleProcessingPending());
  EXPECT_FALSE(data.isMapChangeInProgress());
  EXPECT_FALSE(data.isPausable());
  EXPECT_TRUE(data.isBlockWhenUnobserved());
  // No timer exists yet; it is made when a countdown is first needed.
  EXPECT_EQ(data.findChild<QTimer *>(), nullptr);
  data.clearProducer();
  EXPECT_EQ(data.getStatusProducer(), nullptr);
}

TEST(RobotStatusDataDefaults, NullProducerIsReportedAndTolerated)
{
  QtMessageCapture capture;
  OvQRobotStatusData data(6, nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"producer != NULL\"")));
  // The assertion reports the null producer but does not stop construction, and setters have to
  // work without one.
  data.setBusy(true);
  EXPECT_TRUE(data.isBusy());
}

TEST(RobotStatusDataDefaults, TypesOutsideTheTableAreIgnored)
{
  OvQRobotStatusData data(6, nullptr);
  data.setStatusAvailable(-1, true);
  // The count is one past the last valid type, so this and -1 test both edges of the table.
  data.setStatusAvailable(OvQRobotStatusData::STATUS_TYPE_COUNT, true);
  EXPECT_FALSE(data.isStatusAvailable(-1));
  EXPECT_FALSE(data.isStatusAvailable(OvQRobotStatusData::STATUS_TYPE_COUNT));
  // Motors is a valid status type but has no wait state. The call must be ignored and must not
  // spill into the states of wait or pause.
  data.setWaitState(OvQRobotStatusData::STATUS_MOTORS, 10);
  EXPECT_EQ(data.getWaitState(OvQRobotStatusData::STATUS_MOTORS), -5);
  EXPECT_EQ(data.getWaitState(OvQRobotStatusData::STATUS_WAIT), -5);
  EXPECT_EQ(data.getWaitState(OvQRobotStatusData::STATUS_PAUSE), -5);
}

TEST_F(RobotStatusDataTest, BurstOfSettersOnAWorkerGivesOneChangeOnTheGuiThread)
{
  callOnWorkerAndPump([this] {
    // These setters have no signal of their own and announce themselves through dataChanged, so
    // the five calls merge into one line. The score is set twice and the later 0.5 wins.
    myData.setStatusAvailable(OvQRobotStatusData::STATUS_MOTORS, true);
    myData.setSafeDriveEnabled(false);
    myData.setLocalizationScore(0.75);
    myData.setAutoDockEnabled(false);
    myData.setLocalizationScore(0.5);
  });
  EXPECT_EQ(myLog.take(), QStringList{"dataChanged()"});
  EXPECT_FALSE(myLog.wasOffGuiThread());
  EXPECT_TRUE(myData.isStatusAvailable(OvQRobotStatusData::STATUS_MOTORS));
  EXPECT_FALSE(myData.isSafeDriveEnabled());
  EXPECT_EQ(myData.getLocalizationScore(), 0.5);
  EXPECT_FALSE(myData.isAutoDockEnabled());
}

TEST_F(RobotStatusDataTest, SetterThatChangesNothingEmitsNothing)
{
  using Setter = std::function<void(OvQRobotStatusData &)>;
  // Each entry passes the default, and these setters compare before they notify. Types 1 and 2 are
  // wait and pause. The texts are empty but not null, because a null text counts as a change.
  const std::vector<std::pair<const char *, Setter>> unchanged = {
    {"available", [](OvQRobotStatusData &d) { d.setStatusAvailable(3, false); }},
    {"safeDrive", [](OvQRobotStatusData &d) { d.setSafeDriveEnabled(true); }},
    {"wait", [](OvQRobotStatusData &d) { d.setWaitState(1, -5); }},
    {"pause", [](OvQRobotStatusData &d) { d.setWaitState(2, -5); }},
    {"planner", [](OvQRobotStatusData &d) { d.setPathPlannerStatus(""); }},
    {"goal", [](OvQRobotStatusData &d) { d.setGoalName(""); }},
    {"motors", [](OvQRobotStatusData &d) { d.setMotorsState(0); }},
    {"localization", [](OvQRobotStatusData &d) { d.setLocalizationState(0); }},
    {"score", [](OvQRobotStatusData &d) { d.setLocalizationScore(0); }},
    {"delivery", [](OvQRobotStatusData &d) { d.setDeliveryState(false, 0, "", ""); }},
    {"autoDock", [](OvQRobotStatusData &d) { d.setAutoDockEnabled(true); }},
    {"busy", [](OvQRobotStatusData &d) { d.setBusy(false); }},
    {"idle", [](OvQRobotStatusData &d) { d.setIdleProcessingPending(false); }},
    {"mapChange", [](OvQRobotStatusData &d) { d.setMapChangeInProgress(false); }},
  };
  for (const auto &setter : unchanged) {
    callOnWorkerAndPump([&] { setter.second(myData); });
    EXPECT_TRUE(myLog.take().isEmpty()) << setter.first;
  }
}

TEST_F(RobotStatusDataTest, ChangesBecomeTheirSignalsInOrder)
{
  using Setter = std::function<void(OvQRobotStatusData &)>;
  struct Case
  {
    const char *name;
    Setter setter;
    QStringList lines;
  };
  // The order differs by setter: for the planner status and the goal name dataChanged comes first,
  // for the other stored values their own signal does. The two notify calls store no value read
  // here and give no dataChanged. Receivers may depend on this order.
  const std::vector<Case> cases = {
    {"planner", [](OvQRobotStatusData &d) { d.setPathPlannerStatus("Planning"); },
     {"dataChanged()", "pathPlannerStatusChanged(Planning)"}},
    {"goal", [](OvQRobotStatusData &d) { d.setGoalName("Kitchen"); },
     {"dataChanged()", "goalNameChanged(Kitchen)"}},
    {"motors", [](OvQRobotStatusData &d) { d.setMotorsState(2); },
     {"motorsStateChanged(2)", "dataChanged()"}},
    {"localization", [](OvQRobotStatusData &d) { d.setLocalizationState(3); },
     {"localizationStateChanged(3)", "dataChanged()"}},
    {"delivery", [](OvQRobotStatusData &d) { d.setDeliveryState(true, 8, "A", "B"); },
     {"deliveryStateChanged(8)", "dataChanged()"}},
    {"busy", [](OvQRobotStatusData &d) { d.setBusy(true); },
     {"busyChanged(1)", "dataChanged()"}},
    {"idle", [](OvQRobotStatusData &d) { d.setIdleProcessingPending(true); },
     {"idleProcessingPendingChanged(1)", "dataChanged()"}},
    {"mapChange", [](OvQRobotStatusData &d) { d.setMapChangeInProgress(true); },
     {"mapChangeInProgressChanged(1)", "dataChanged()"}},
    {"requestStatus", [](OvQRobotStatusData &d) { d.notifyDeliveryRequestStatus(18, 7); },
     {"deliveryRequestStatus(18, 7)"}},
    {"complete", [](OvQRobotStatusData &d) { d.notifyDeliveryComplete(true); },
     {"deliveryComplete(1)"}},
  };
  // The cases share one object, so the values add up and the getters after the loop check them
  // together.
  for (const Case &c : cases) {
    callOnWorkerAndPump([&] { c.setter(myData); });
    EXPECT_EQ(myLog.take(), c.lines) << c.name;
  }
  EXPECT_EQ(myData.getPathPlannerStatus(), QStringLiteral("Planning"));
  EXPECT_EQ(myData.getGoalName(), QStringLiteral("Kitchen"));
  EXPECT_EQ(myData.getMotorsState(), 2);
  EXPECT_EQ(myData.getLocalizationState(), 3);
  EXPECT_TRUE(myData.isDeliveryAvailable());
  EXPECT_EQ(myData.getDeliveryState(), 8);
  EXPECT_EQ(myData.getDeliveryPickup(), QStringLiteral("A"));
  EXPECT_EQ(myData.getDeliveryDestination(), QStringLiteral("B"));
  EXPECT_TRUE(myData.isBusy());
  EXPECT_TRUE(myData.isIdleProcessingPending());
  EXPECT_TRUE(myData.isMapChangeInProgress());
}

TEST_F(RobotStatusDataTest, SameMotorsStateTwicePostsOneEventButNullTextsAlwaysChange)
{
  callOnWorkerAndPump([this] {
    // The first call changes the state from 0 to 1. The second finds 1 already stored and posts
    // nothing, so the signal appears once.
    myData.setMotorsState(1);
    myData.setMotorsState(1);
  });
  EXPECT_EQ(myLog.take(), (QStringList{"motorsStateChanged(1)", "dataChanged()"}));
  // A null text is treated as a change even when the stored text is empty already. The calls are
  // pumped one by one because two dataChanged notices in one burst would merge into a single line.
  callOnWorkerAndPump([this] { myData.setPathPlannerStatus(nullptr); });
  callOnWorkerAndPump([this] { myData.setPathPlannerStatus(nullptr); });
  EXPECT_EQ(myLog.take(), (QStringList{"dataChanged()", "pathPlannerStatusChanged()",
                                       "dataChanged()", "pathPlannerStatusChanged()"}));
}

TEST_F(RobotStatusDataTest, DeliveryWithNullTextsAlwaysChanges)
{
  // State and availability equal the defaults, so the null text alone causes the signal. Each of
  // the two texts gets its turn.
  callOnWorkerAndPump([this] { myData.setDeliveryState(false, 0, nullptr, ""); });
  callOnWorkerAndPump([this] { myData.setDeliveryState(false, 0, "", nullptr); });
  EXPECT_EQ(myLog.take(), (QStringList{"deliveryStateChanged(0)", "dataChanged()",
                                       "deliveryStateChanged(0)", "dataChanged()"}));
}

TEST_F(RobotStatusDataTest, WaitCountsDownFromThirtyToZeroThenItsTimerStops)
{
  // Offers the wait type first, since isWaiting answers true just for an offered type. The notice
  // this causes is pumped out and dropped before the wait starts.
  myData.setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  pumpGuiLoop();
  myLog.take();
  callOnWorker([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 30); });
  pumpGuiLoop();
  // The full 30 seconds are reported at once, without waiting for the first tick.
  EXPECT_EQ(myLog.take(),
            (QStringList{"dataChanged()", "waitStarted(1, 30)", "waitRemainingChanged(30)"}));
  EXPECT_TRUE(myData.isWaiting());
  EXPECT_EQ(myData.getWaitRemaining(), 30);
  QTimer *timer = waitTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // One tick a second, repeating, so each timeout stands for one second of the countdown.
  EXPECT_EQ(timer->interval(), 1000);
  EXPECT_FALSE(timer->isSingleShot());

  // The timer's ticks, one a second, are played here without the wait.
  QStringList expected;
  // Begins at 29 because 30 was already reported on start. The event loop does not run inside this
  // loop, so no real tick can slip in between the calls.
  for (int left = 29; left >= 0; --left) {
    expected << QString("waitRemainingChanged(%1)").arg(left);
    EXPECT_TRUE(timer->isActive()) << left;
    myData.handleTimeout();
  }
  EXPECT_EQ(myLog.take(), expected);
  // The tick that reaches 0 also stops the timer. Otherwise the count would go on below zero,
  // where -1 means an unlimited wait.
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(myData.getWaitRemaining(), 0);
}

TEST_F(RobotStatusDataTest, ShortWaitCountsDownOnItsOwnTimer)
{
  callOnWorker([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 2); });
  // Here the real timer has to do the work. It does not exist until the wait event is handled,
  // hence the null test, and it is inactive again after two ticks. The limit of 15 seconds leaves
  // room for a slow machine.
  ASSERT_TRUE(processEventsUntil(
    [this] { return waitTimer() != nullptr && !waitTimer()->isActive(); }, 15000));
  EXPECT_EQ(myLog.take(),
            (QStringList{"dataChanged()", "waitStarted(1, 2)", "waitRemainingChanged(2)",
                         "waitRemainingChanged(1)", "waitRemainingChanged(0)"}));
}

TEST_F(RobotStatusDataTest, LongestWaitAServerCanSendCountsDownWithoutOverflow)
{
  // "waitState" carries a signed 32-bit number of seconds: ff ff ff 7f is
  // the largest.
  constexpr int longest = std::numeric_limits<int>::max();
  // The count has to be kept in seconds or in a wider type: 2147483647 seconds expressed in
  // milliseconds do not fit into an int.
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, longest); });
  EXPECT_EQ(myLog.take(), (QStringList{"dataChanged()", "waitStarted(1, 2147483647)",
                                       "waitRemainingChanged(2147483647)"}));
  EXPECT_EQ(myData.getWaitRemaining(), longest);
  ASSERT_NE(waitTimer(), nullptr);
  EXPECT_TRUE(waitTimer()->isActive());

  // One tick is enough to show that the count falls by exactly one at this size, to 2147483646.
  myData.handleTimeout();
  EXPECT_EQ(myLog.take(), QStringList{"waitRemainingChanged(2147483646)"});
  EXPECT_EQ(myData.getWaitRemaining(), longest - 1);
}

TEST_F(RobotStatusDataTest, UnlimitedWaitHasNoCountdown)
{
  myData.setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  pumpGuiLoop();
  myLog.take();
  // -1 means a wait without an end. It is announced as started, but no remaining time is signalled
  // and the getter answers -1.
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, -1); });
  EXPECT_EQ(myLog.take(), (QStringList{"dataChanged()", "waitStarted(1, -1)"}));
  EXPECT_EQ(myData.getWaitRemaining(), -1);
  EXPECT_TRUE(myData.isWaiting());
}

TEST_F(RobotStatusDataTest, UnlimitedWaitStopsTheCountdownOfAnEarlierOne)
{
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 20); });
  ASSERT_NE(waitTimer(), nullptr);
  EXPECT_TRUE(waitTimer()->isActive());
  myLog.take();
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, -1); });
  EXPECT_EQ(myLog.take(), (QStringList{"dataChanged()", "waitStarted(1, -1)"}));
  // A timer left running would go on ticking for the earlier 20 seconds and report a remaining
  // time that no longer applies.
  EXPECT_FALSE(waitTimer()->isActive());
  EXPECT_EQ(myData.getWaitRemaining(), -1);
}

TEST_F(RobotStatusDataTest, EndedWaitCompletesAndZeroesTheCountdown)
{
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 10); });
  myLog.take();
  // A state of 0 ends the wait: completion is signalled, then a remaining time of 0, so a display
  // does not stay at the last second shown.
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 0); });
  EXPECT_EQ(myLog.take(),
            (QStringList{"dataChanged()", "waitComplete(1, 0)", "waitRemainingChanged(0)"}));
  EXPECT_FALSE(waitTimer()->isActive());
  EXPECT_EQ(myData.getWaitRemaining(), 0);
  EXPECT_FALSE(myData.isWaiting());

  // Going from 0 back to -5 changes the stored state, so dataChanged is emitted, but the wait is
  // not completed a second time.
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, -5); });
  EXPECT_EQ(myLog.take(), QStringList{"dataChanged()"});
}

TEST_F(RobotStatusDataTest, PauseStartsWithoutCountdown)
{
  // A pause is announced as type 2 and reports 0 seconds remaining, where an unlimited wait with
  // the same -1 reports none.
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_PAUSE, -1); });
  EXPECT_EQ(myLog.take(),
            (QStringList{"dataChanged()", "waitStarted(2, -1)", "waitRemainingChanged(0)"}));
  EXPECT_EQ(myData.getWaitState(OvQRobotStatusData::STATUS_PAUSE), -1);
  // The state is stored, but the robot has not offered the pause type yet. Setting the
  // availability below turns the answer to true without touching the state.
  EXPECT_FALSE(myData.isWaiting());
  myData.setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
  EXPECT_TRUE(myData.isWaiting());
}

TEST_F(RobotStatusDataTest, PauseStopsARunningCountdown)
{
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 10); });
  myLog.take();
  // The 5 is not taken as seconds to count down: the remaining time goes to 0 and the timer of the
  // wait stops.
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_PAUSE, 5); });
  EXPECT_EQ(myLog.take(),
            (QStringList{"dataChanged()", "waitStarted(2, 5)", "waitRemainingChanged(0)"}));
  EXPECT_FALSE(waitTimer()->isActive());
}

TEST_F(RobotStatusDataTest, IsWaitingNeedsTheTypeToBeOffered)
{
  struct Case
  {
    int type, value;
    bool available, waiting;
  };
  // Columns are type, value, available and the expected answer. For a wait, 10 and -1 count as
  // waiting while 0 and -3 do not. For a pause, -1 counts and 10 does not. A type that is not
  // offered never counts here, whatever its value.
  const std::vector<Case> cases = {
    {1, 10, true, true},  {1, -1, true, true},   {1, 0, true, false},
    {1, -3, true, false}, {1, 10, false, false}, {2, -1, true, true},
    {2, 10, true, false}, {2, -1, false, false},
  };
  for (const Case &c : cases) {
    // A fresh object for each case, so that no state or availability carries over. No pumping is
    // needed, because isWaiting reads the stored values directly.
    FakeStatusProducer producer;
    OvQRobotStatusData data(6, &producer);
    data.setStatusAvailable(c.type, c.available);
    data.setWaitState(c.type, c.value);
    EXPECT_EQ(data.isWaiting(), c.waiting) << c.type << " " << c.value << " " << c.available;
  }
}

TEST_F(RobotStatusDataTest, OutOfRangeStatesInEventsAreReportedAndNotEmitted)
{
  struct Case
  {
    int id;
    QVariant *param;
    QVariant *param2;
    const char *assertText;
  };
  // Events are built by hand to reach the checks made at emission, which the setters' own paths
  // would not show. Delivery state 9 is just past the 8 accepted above, and request status 8 just
  // past the accepted 7. The motors event without a parameter falls back to a value outside the
  // range. Each row spoils one value, so the expected message names that check.
  const std::vector<Case> cases = {
    {OvQRobotStatusData::EMIT_MOTORS_STATE_CHANGED, new QVariant(4), nullptr,
     "(state >= 0) && (state < MOTORS_STATE_COUNT)"},
    {OvQRobotStatusData::EMIT_MOTORS_STATE_CHANGED, nullptr, nullptr,
     "(state >= 0) && (state < MOTORS_STATE_COUNT)"},
    {OvQRobotStatusData::EMIT_LOCALIZATION_STATE_CHANGED, new QVariant(-1), nullptr,
     "(state >= 0) && (state < LOCALIZATION_STATE_COUNT)"},
    {OvQRobotStatusData::EMIT_DELIVERY_STATE_CHANGED, new QVariant(9), nullptr,
     "(state >= 0) && (state < DELIVERY_STATE_COUNT)"},
    {OvQRobotStatusData::EMIT_DELIVERY_REQUEST_STATUS, new QVariant(16), new QVariant(0),
     "(command == OvQRobotCommands::CALL_TO_DELIVER) || (command == "
     "OvQRobotCommands::CHANGE_DELIVERY) || (command == OvQRobotCommands::CANCEL_DELIVERY)"},
    {OvQRobotStatusData::EMIT_DELIVERY_REQUEST_STATUS, new QVariant(19), new QVariant(8),
     "(status >= 0) && (status < DELIVERY_REQUEST_STATUS_COUNT)"},
  };
  for (const Case &c : cases) {
    // Limited to one row, because the first two rows expect the same text and the second must
    // produce its own.
    QtMessageCapture capture;
    // The event queue takes ownership of the posted event and deletes it after delivery.
    QCoreApplication::postEvent(&myData, new OvQEmitSignalEvent(c.id, c.param, c.param2));
    pumpGuiLoop();
    EXPECT_TRUE(myLog.take().isEmpty()) << c.assertText;
    EXPECT_TRUE(capture.contains(QString("ASSERT: \"%1\"").arg(c.assertText))) << c.assertText;
  }
}

TEST_F(RobotStatusDataTest, EventsWithoutParametersUseTheirFallbacks)
{
  // With no parameters the name falls back to empty, the flag to false and the wait to type 1 with
  // value 0. These fallbacks are valid and are emitted, unlike that of the motors state. No
  // dataChanged appears, since no setter ran.
  for (int id : {OvQRobotStatusData::EMIT_GOAL_NAME_CHANGED, OvQRobotStatusData::EMIT_BUSY_CHANGED,
                 OvQRobotStatusData::EMIT_WAIT_STARTED})
    QCoreApplication::postEvent(&myData, new OvQEmitSignalEvent(id));
  pumpGuiLoop();
  EXPECT_EQ(myLog.take(), (QStringList{"goalNameChanged()", "busyChanged(0)", "waitStarted(1, 0)"}));
}

TEST_F(RobotStatusDataTest, SafeDriveChangeIsLogged)
{
  QtMessageCapture capture;
  // True is the default, so nothing changes and nothing is logged.
  myData.setSafeDriveEnabled(true);
  EXPECT_FALSE(capture.contains(QStringLiteral("setSafeDriveEnabled")));
  // Logged by the setter itself, so the message is there without pumping. The flag is printed as
  // 0.
  myData.setSafeDriveEnabled(false);
  EXPECT_EQ(capture.messages(QtDebugMsg),
            QStringList{QStringLiteral("OvQRobotStatusData::setSafeDriveEnabled(0)")});
}

TEST_F(RobotStatusDataTest, WaitEventsAreLogged)
{
  QtMessageCapture capture;
  // These messages are written when the event is handled, not when the state is set, so the loop
  // has to be pumped inside the capture's lifetime.
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 3); });
  callOnWorkerAndPump([this] { myData.setWaitState(OvQRobotStatusData::STATUS_WAIT, 0); });
  EXPECT_TRUE(capture.contains(QStringLiteral("OvQRobotStatusData::customEvent emit waitStarted(1, 3)")));
  EXPECT_TRUE(capture.contains(QStringLiteral("OvQRobotStatusData::customEvent emit waitComplete(1, 0)")));
}

TEST(RobotStatusDataObservers, NobodyListeningStoresButEmitsNothingAndStartsNoCountdown)
{
  FakeStatusProducer producer;
  OvQRobotStatusData data(6, &producer);
  data.setInitialized(true);
  pumpGuiLoop();
  // Initialized and pumped without any receiver, so the data has blocked its signals.
  EXPECT_TRUE(data.signalsBlocked());

  callOnWorkerAndPump([&] {
    data.setWaitState(OvQRobotStatusData::STATUS_WAIT, 30);
    data.setBusy(true);
    data.setGoalName("Kitchen");
  });
  EXPECT_EQ(data.getWaitState(OvQRobotStatusData::STATUS_WAIT), 30);
  EXPECT_TRUE(data.isBusy());
  EXPECT_EQ(data.getGoalName(), QStringLiteral("Kitchen"));
  // The countdown starts with the emission of the wait signals, so without an observer no timer is
  // made. The remaining time stays 0 although the stored wait state is 30.
  EXPECT_EQ(data.findChild<QTimer *>(), nullptr);
  EXPECT_EQ(data.getWaitRemaining(), 0);
}

TEST(RobotStatusDataObservers, ReceiverOfOneStatusSignalCountsAsObserver)
{
  FakeStatusProducer producer;
  OvQRobotStatusData data(6, &producer);
  data.setInitialized(true);
  pumpGuiLoop();
  // A precondition: if the signals were not blocked at this point, the check after connecting
  // would prove nothing.
  ASSERT_TRUE(data.signalsBlocked());
  // Connects to goalNameChanged alone, not to dataChanged. Watching just the general signal would
  // leave such a receiver without its notices.
  EmissionCounter goals(&data, &OvQRobotStatusData::goalNameChanged);
  pumpGuiLoop();
  EXPECT_FALSE(data.signalsBlocked());
  callOnWorkerAndPump([&] { data.setGoalName("Dock"); });
  EXPECT_EQ(goals.count(), 1);
}

TEST_F(RobotStatusDataTest, GettersReadUnderTheSubjectsOwnLock)
{
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getGoalName(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.isWaiting(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getWaitRemaining(); }));
  // Negating the current value makes sure that the setter has a real change to store, so this
  // covers a read and a write under the lock.
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.setBusy(!myData.isBusy()); }));
}

} // namespace
