// The environment is one object per process: these tests add robots under
// fresh ids, take them out again at the end, and run everything that shuts
// the environment down in a child process of its own.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQHasModifiableRobotId.h"
#include "OvQRobotUnionStartupToolkit.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

/// Follows the current robot the way robot-bound widgets do.
class RobotIdListener : public QObject, public OvQHasModifiableRobotId
{
  Q_OBJECT
public:
  int robotId() const override { return myRobotId; }
  int calls() const { return myCalls; }

public slots:
  // Counts each call, including one that repeats the id already held, so a test can tell a
  // duplicate connection from a single one.
  void setRobotId(int robotId) override
  {
    myRobotId = robotId;
    ++myCalls;
  }

private:
  // Starts at -1 because 0 is a real answer, the id of the null toolkit; a listener that was not
  // called thus stays distinguishable.
  int myRobotId = -1;
  int myCalls = 0;
};

/// A listener that is not a robot-id holder and names its own slot.
class PlainListener : public QObject
{
  Q_OBJECT
public:
  // Ids in the order of delivery; a listener connected twice would show the same id twice in a
  // row.
  std::vector<int> seen;

public slots:
  void follow(int robotId) { seen.push_back(robotId); }
};

// Gives each test the shared environment and cleans up after it. The environment outlives the
// fixture, so a toolkit or connection left behind would be seen by later tests, some of which
// require an empty registry.
class EnvTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myEnv = OvQEnv::getIt();
    // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
    // environment or one that is shutting down.
    ASSERT_NE(myEnv, nullptr);
    ASSERT_FALSE(myEnv->isShuttingDown());
  }

  // Works in three passes: unregister what is still registered, let the delete list drain, then
  // delete the survivors. Deleting first would leave the registry or the delete list with dangling
  // pointers.
  void TearDown() override
  {
    for (QPointer<TestRobotToolkit> &toolkit : myToolkits)
    {
      // The pointer turned null by itself if the test already saw this toolkit deleted.
      if (toolkit.isNull())
        continue;
      // Compares the pointer and not just the id, since the toolkit may have been removed by the
      // test or not registered at all.
      if (myEnv->getToolkit(toolkit->robotId()) == toolkit)
        myEnv->removeToolkit(toolkit->robotId());
    }
    // Whatever still waits in the delete list leaves it before it is deleted
    // here; deleting an object drops its pending deferred deletion too.
    for (QPointer<TestRobotToolkit> &toolkit : myToolkits)
      if (!toolkit.isNull())
        toolkit->setConnectFinished(true);
    myEnv->deleteToolkits();
    // A null entry needs no check here, because deleting a null pointer does nothing.
    for (QPointer<TestRobotToolkit> &toolkit : myToolkits)
      delete toolkit.data();
  }

  /// A toolkit under a new robot id, registered unless asked otherwise.
  TestRobotToolkit *makeToolkit(const QString &name, bool isRegistered = true)
  {
    TestRobotToolkit *toolkit = new TestRobotToolkit(myEnv->getNextRobotId(), name);
    // Recorded before registration, so TearDown deletes the toolkit even if the environment
    // refuses it.
    myToolkits.push_back(toolkit);
    if (isRegistered)
    {
      // Has to be an EXPECT: the ASSERT macros return without a value, which does not compile in a
      // function that returns a pointer.
      EXPECT_TRUE(myEnv->addToolkit(toolkit));
    }
    return toolkit;
  }

  /// Runs the event loop until the toolkit is gone, deferred deletions
  /// included; whether it went.
  static bool waitDeleted(const QPointer<TestRobotToolkit> &toolkit)
  {
    // Deferred deletions are sent explicitly, because processing events outside a running event
    // loop can leave them pending. The lambda holds a reference, so it sees the caller's pointer
    // turn null.
    return processEventsUntil([&toolkit] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return toolkit.isNull();
    });
  }

  // Finds a timer by its object name among the environment's children; the result is null if no
  // timer has that name.
  QTimer *timer(const char *name) { return myEnv->findChild<QTimer *>(QString::fromLatin1(name)); }

  // Borrowed from OvQEnv::getIt() and not deleted by the fixture.
  OvQEnv *myEnv = nullptr;
  // Every toolkit from makeToolkit(), registered or not. Guarded pointers are needed because the
  // environment may delete some of them during a test.
  std::vector<QPointer<TestRobotToolkit>> myToolkits;
};

/// Runs a check in a child process, where shutting the environment down
/// cannot disturb the other tests; the check returns its failures.
void expectInChild(const std::function<std::string()> &check)
{
  // In this style the child starts the test program afresh and runs the test from its beginning,
  // SetUp included, up to the EXPECT_EXIT. The check therefore works on the child's own
  // environment, and the parent does not run it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the verdict: 0 for an empty failure string, 1 otherwise, with the text
  // sent to stderr. _Exit ends the child without static destructors or exit handlers, so they
  // cannot alter the result after a shutdown.
  EXPECT_EXIT(
      {
        std::string failures = check();
        fprintf(stderr, "%s", failures.c_str());
        fflush(stderr);
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Appends the condition's text and line to the string and carries on, so one run collects several
// failures. Checks in a child need this instead of EXPECT, whose failures would not reach the exit
// code. The do-while makes the macro a single statement, usable after an if without braces.
#define CHILD_CHECK(failures, cond)                                             \
  do {                                                                         \
    if (!(cond))                                                               \
      failures += std::string("failed: ") + #cond + " (line " +                \
                  std::to_string(__LINE__) + ")\n";                            \
  } while (false)

} // namespace

TEST_F(EnvTest, RobotIdsCountUpFromOneAndAreNeverReused)
{
  int first = myEnv->getNextRobotId();
  int second = myEnv->getNextRobotId();
  EXPECT_GE(first, 1);
  // Asking for an id already consumes it: if the first call gives 4, the second gives 5, even
  // though nothing was registered under 4.
  EXPECT_EQ(second, first + 1);

  TestRobotToolkit *toolkit = makeToolkit("Reused");
  int removedId = toolkit->robotId();
  myEnv->removeToolkit(removedId);
  EXPECT_TRUE(myEnv->isToolkitErased(removedId));
  EXPECT_GT(myEnv->getNextRobotId(), removedId);
}

TEST_F(EnvTest, RobotIdZeroYieldsOneNullToolkit)
{
  OvQRobotToolkit *nullToolkit = myEnv->getToolkit(0);
  ASSERT_NE(nullToolkit, nullptr);
  EXPECT_EQ(nullToolkit->robotId(), 0);
  EXPECT_EQ(myEnv->getToolkit(0), nullToolkit);
  EXPECT_EQ(myEnv->getRobotName(0), QString(""));
  EXPECT_FALSE(myEnv->getRobotName(0).isNull());

  // An id that was handed out but not registered differs from id 0: it has no toolkit and a null
  // name. It does not count as erased either, which takes a registration followed by a removal.
  int unknownId = myEnv->getNextRobotId();
  EXPECT_EQ(myEnv->getToolkit(unknownId), nullptr);
  EXPECT_TRUE(myEnv->getRobotName(unknownId).isNull());
  EXPECT_FALSE(myEnv->isToolkitErased(unknownId));
}

TEST_F(EnvTest, AddToolkitRefusesNullAndTakenIds)
{
  TestRobotToolkit *toolkit = makeToolkit("First");
  EXPECT_EQ(myEnv->getToolkit(toolkit->robotId()), toolkit);

  // The refusals are recognised by the text of the assert message, so renaming the variables in
  // those conditions breaks this test.
  QtMessageCapture qt;
  EXPECT_FALSE(myEnv->addToolkit(nullptr));
  EXPECT_TRUE(qt.contains("ASSERT: \"toolkit != NULL\""));

  // Can live on the stack because the registry refuses it; an accepted twin would leave a dangling
  // entry when the test returns.
  TestRobotToolkit twin(toolkit->robotId(), "Twin");
  EXPECT_FALSE(myEnv->addToolkit(&twin));
  EXPECT_TRUE(qt.contains("ASSERT: \"iter == myImpl->myIdToToolkitMap.end()\""));
  EXPECT_EQ(myEnv->getToolkit(toolkit->robotId()), toolkit);
}

TEST_F(EnvTest, RobotQueriesWalkTheRegistryInIdOrder)
{
  // The lists below are compared in full, so a robot left over from another test would make them
  // fail.
  ASSERT_TRUE(myEnv->getRobotIdList(false).isEmpty());
  TestRobotToolkit *pending = makeToolkit("Same");
  TestRobotToolkit *ready = makeToolkit("Same");
  TestRobotToolkit *other = makeToolkit("Other");
  ready->setInit(true);
  other->setInit(true);
  // Registered and initialized like the others, yet expected in neither list. With ids 5, 6, 7 for
  // the robots and 8 for this one, the full list is 5, 6, 7 and the initialized one 6, 7.
  OvQRobotUnionStartupToolkit startup(myEnv->getNextRobotId());
  startup.setInit(true);
  ASSERT_TRUE(myEnv->addToolkit(&startup));

  EXPECT_EQ(myEnv->getRobotIdList(false),
            QList<int>({pending->robotId(), ready->robotId(), other->robotId()}));
  EXPECT_EQ(myEnv->getRobotIdList(true), QList<int>({ready->robotId(), other->robotId()}));

  // Two robots share this name; the lowest id wins, although that robot is not initialized. A name
  // nobody has gives 0.
  EXPECT_EQ(myEnv->getRobotIdByName("Same"), pending->robotId());
  EXPECT_EQ(myEnv->getRobotIdByName("Other"), other->robotId());
  EXPECT_EQ(myEnv->getRobotIdByName("Nobody"), 0);
  EXPECT_EQ(myEnv->getRobotIdByName(""), 0);
  EXPECT_EQ(myEnv->getRobotName(other->robotId()), QString("Other"));

  // This toolkit is a local object unknown to TearDown, so it must leave the registry before it
  // goes out of scope.
  myEnv->removeToolkit(startup.robotId());
}

TEST_F(EnvTest, MultiRobotFollowsTheRegistryOrTheForcedFlag)
{
  ASSERT_TRUE(myEnv->getRobotIdList(false).isEmpty());
  EXPECT_FALSE(myEnv->isMultiRobot());

  TestRobotToolkit *first = makeToolkit("One");
  EXPECT_FALSE(myEnv->isMultiRobot());
  // A single robot counts as multi-robot when it is a central server, and stops doing so once the
  // flag is cleared.
  first->setCentralServer(true);
  EXPECT_TRUE(myEnv->isMultiRobot());
  first->setCentralServer(false);

  TestRobotToolkit *second = makeToolkit("Two");
  EXPECT_TRUE(myEnv->isMultiRobot());
  myEnv->removeToolkit(second->robotId());
  EXPECT_FALSE(myEnv->isMultiRobot());

  // The flag overrides a registry holding one plain robot; clearing it hands the answer back to
  // the registry.
  myEnv->setMultiRobot(true);
  EXPECT_TRUE(myEnv->isMultiRobot());
  myEnv->setMultiRobot(false);
  EXPECT_FALSE(myEnv->isMultiRobot());
}

TEST_F(EnvTest, CurrentRobotSignalsOnlyOnChangeOrWhenForced)
{
  TestRobotToolkit *alpha = makeToolkit("Alpha");
  TestRobotToolkit *beta = makeToolkit("Beta");
  QSignalSpy spy(myEnv, &OvQEnv::currentRobotIdChanged);
  LogCapture log(OvLog::Normal);

  myEnv->setCurrentRobotId(alpha->robotId());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), alpha->robotId());
  EXPECT_EQ(myEnv->getCurrentRobotId(), alpha->robotId());
  EXPECT_TRUE(log.contains(std::string(67, '-')));
  EXPECT_TRUE(log.contains("OvQEnv::setCurrentRobotId() new current robot is Alpha (id = " +
                           std::to_string(alpha->robotId()) + ") map = "));

  // Setting the same id again is silent; the forced call below emits although nothing changed.
  myEnv->setCurrentRobotId(alpha->robotId());
  EXPECT_EQ(spy.count(), 1);

  myEnv->setCurrentRobotId(alpha->robotId(), true);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(1).at(0).toInt(), alpha->robotId());

  // Cleared so that the match below can only come from the switch from Alpha to Beta.
  log.clear();
  myEnv->setCurrentRobotId(beta->robotId());
  ASSERT_EQ(spy.count(), 3);
  EXPECT_TRUE(log.contains("                            previous robot was Alpha (id = " +
                           std::to_string(alpha->robotId()) + ") map = "));

  // An id without a toolkit is refused: no signal, and Beta stays current.
  int missingId = myEnv->getNextRobotId();
  myEnv->setCurrentRobotId(missingId);
  EXPECT_EQ(spy.count(), 3);
  EXPECT_EQ(myEnv->getCurrentRobotId(), beta->robotId());
  EXPECT_TRUE(log.contains("OvQEnv::setCurrentRobotId(" + std::to_string(missingId) +
                           ") cannot set robot, toolkit does not exist"));

  // Removing a robot that is not the last keeps the current one.
  myEnv->removeToolkit(alpha->robotId());
  EXPECT_EQ(spy.count(), 3);
  myEnv->removeToolkit(beta->robotId());
  // With the registry empty the current robot falls back to 0, and this change is signalled.
  ASSERT_EQ(spy.count(), 4);
  EXPECT_EQ(spy.at(3).at(0).toInt(), 0);
  EXPECT_EQ(myEnv->getCurrentRobotId(), 0);
}

TEST_F(EnvTest, ListenerAddedTwiceIsCalledOnce)
{
  TestRobotToolkit *alpha = makeToolkit("Alpha");
  RobotIdListener listener;
  LogCapture log(OvLog::Normal);
  // Without a slot name the listener must be an OvQHasModifiableRobotId, whose setRobotId() gets
  // called; the plain listener below names its slot instead.
  myEnv->addRobotIdListener(&listener);
  myEnv->addRobotIdListener(&listener);
  EXPECT_FALSE(log.contains("is not OvQHasModifiableRobotId"));

  PlainListener plain;
  myEnv->addRobotIdListener(&plain, SLOT(follow(int)));
  myEnv->addRobotIdListener(&plain, SLOT(follow(int)));

  myEnv->setCurrentRobotId(alpha->robotId());
  EXPECT_EQ(listener.calls(), 1);
  EXPECT_EQ(listener.robotId(), alpha->robotId());
  EXPECT_EQ(plain.seen, std::vector<int>({alpha->robotId()}));

  myEnv->removeRobotIdListener(&listener);
  myEnv->removeRobotIdListener(&plain);
  // Forced, because setting the unchanged id would emit nothing and the check would pass even with
  // the listeners still connected.
  myEnv->setCurrentRobotId(alpha->robotId(), true);
  EXPECT_EQ(listener.calls(), 1);
  EXPECT_EQ(plain.seen.size(), 1u);
}

TEST_F(EnvTest, ListenerChecksReportWhatIsWrong)
{
  QtMessageCapture qt;
  LogCapture log(OvLog::Normal);
  myEnv->addRobotIdListener(nullptr);
  myEnv->removeRobotIdListener(nullptr);
  // The count is 2 because adding and removing a null listener each report the same condition
  // once.
  EXPECT_EQ(qt.count("ASSERT: \"listener != NULL\""), 2);

  PlainListener plain;
  myEnv->addRobotIdListener(&plain);
  EXPECT_TRUE(log.contains(
      "OvQEnv::addRobotIdListener() listener is not OvQHasModifiableRobotId, is a PlainListener"));
  myEnv->removeRobotIdListener(&plain);
}

TEST_F(EnvTest, ToolkitSignalsAreRelayed)
{
  TestRobotToolkit *alpha = makeToolkit("Alpha");
  QSignalSpy connection(myEnv, &OvQEnv::robotConnectionChanged);
  QSignalSpy initialized(myEnv, &OvQEnv::robotToolkitInitialized);

  emit alpha->connectionChanged(alpha->robotId(), true);
  ASSERT_EQ(connection.count(), 1);
  EXPECT_EQ(connection.at(0).at(0).toInt(), alpha->robotId());
  EXPECT_TRUE(connection.at(0).at(1).toBool());

  // This signal carries no arguments; the environment adds the id and name of the toolkit that
  // sent it.
  emit alpha->initialized();
  ASSERT_EQ(initialized.count(), 1);
  EXPECT_EQ(initialized.at(0).at(0).toInt(), alpha->robotId());
  EXPECT_EQ(initialized.at(0).at(1).toString(), QString("Alpha"));

  // A toolkit that is not registered is not listened to.
  TestRobotToolkit *loose = makeToolkit("Loose", false);
  emit loose->initialized();
  EXPECT_EQ(initialized.count(), 1);
}

// A toolkit posts its initialized notice; one shut down in the same turn of
// the event loop (the start-up's union toolkit) is gone from the registry
// when the notice arrives, and listeners must not look it up.
TEST_F(EnvTest, InitializedNoticeOfAToolkitThatLeftTheRegistryIsNotRelayed)
{
  TestRobotToolkit *alpha = makeToolkit("Alpha");
  TestRobotToolkit *beta = makeToolkit("Beta");
  QSignalSpy initialized(myEnv, &OvQEnv::robotToolkitInitialized);

  alpha->setInit(true);
  beta->setInit(true);
  // Must come after setInit() and before the events are processed: the notice is then already
  // posted, but finds Beta unregistered on arrival.
  myEnv->removeToolkit(beta->robotId());
  processPostedEvents();

  ASSERT_EQ(initialized.count(), 1);
  EXPECT_EQ(initialized.at(0).at(0).toInt(), alpha->robotId());
}

TEST_F(EnvTest, InitializedSlotChecksItsSender)
{
  QtMessageCapture qt;
  QSignalSpy initialized(myEnv, &OvQEnv::robotToolkitInitialized);

  // Called directly, the slot has no sender. The cases below give it a sender that is no toolkit,
  // then a null toolkit through the other overload.
  myEnv->handleToolkitInitialized();
  EXPECT_TRUE(qt.contains("ASSERT: \"senderObj != NULL\""));

  QObject stranger;
  QObject::connect(&stranger, &QObject::objectNameChanged, myEnv,
                   qOverload<>(&OvQEnv::handleToolkitInitialized));
  // The connection is direct within one thread, so the slot has already run when this call
  // returns.
  stranger.setObjectName("stranger");
  EXPECT_TRUE(qt.contains("ASSERT: \"senderToolkit != NULL\""));

  myEnv->handleToolkitInitialized(nullptr);
  EXPECT_TRUE(qt.contains("ASSERT: \"toolkit != NULL\""));
  EXPECT_EQ(initialized.count(), 0);
}

TEST_F(EnvTest, ShutDownToolkitIsDeletedThroughTheToolkitTimer)
{
  TestRobotToolkit *alpha = makeToolkit("Alpha");
  int robotId = alpha->robotId();
  QPointer<TestRobotToolkit> watch(alpha);
  // An unfinished connection is what holds the toolkit in the delete list after its shutdown.
  alpha->setConnectFinished(false);
  QSignalSpy shutdownSpy(myEnv, &OvQEnv::robotToolkitShutdown);
  LogCapture log(OvLog::Normal);

  alpha->finishNonBlockingShutdown();
  ASSERT_EQ(shutdownSpy.count(), 1);
  EXPECT_EQ(shutdownSpy.at(0).at(0).toInt(), robotId);
  EXPECT_EQ(shutdownSpy.at(0).at(1).toString(), QString("Alpha"));
  EXPECT_EQ(myEnv->getToolkit(robotId), nullptr);
  EXPECT_TRUE(myEnv->isToolkitErased(robotId));
  EXPECT_TRUE(log.contains("OvQEnv::handleToolkitShutdown() adding " + std::to_string(robotId) +
                           " to delete list"));
  QTimer *toolkitTimer = timer("EnvToolkitTimer");
  ASSERT_NE(toolkitTimer, nullptr);
  EXPECT_TRUE(toolkitTimer->isActive());
  EXPECT_TRUE(toolkitTimer->isSingleShot());
  EXPECT_EQ(toolkitTimer->interval(), 1000);

  // Its connection is still winding down: it waits and the timer runs again.
  myEnv->handleToolkitTimeout();
  EXPECT_TRUE(log.contains("OvQEnv:deleteToolkits() still waiting to delete toolkit for " +
                           std::to_string(robotId)));
  EXPECT_TRUE(toolkitTimer->isActive());
  processPostedEvents();
  EXPECT_FALSE(watch.isNull());

  // With the connection finished the next pass schedules the deletion, and the memory timer is
  // found running with its 5000 ms interval.
  alpha->setConnectFinished(true);
  myEnv->handleToolkitTimeout();
  EXPECT_TRUE(log.contains("OvQEnv::deleteToolkits() calling delete later on " +
                           std::to_string(robotId)));
  QTimer *memoryTimer = timer("EnvMemoryTimer");
  ASSERT_NE(memoryTimer, nullptr);
  EXPECT_TRUE(memoryTimer->isActive());
  EXPECT_EQ(memoryTimer->interval(), 5000);
  EXPECT_TRUE(waitDeleted(watch));
}

TEST_F(EnvTest, ToolkitTimerWaitsWhileTheCurrentRobotChanges)
{
  TestRobotToolkit *alpha = makeToolkit("Alpha");
  TestRobotToolkit *beta = makeToolkit("Beta");
  QPointer<TestRobotToolkit> watch(alpha);
  alpha->finishNonBlockingShutdown();

  // A listener that lets the toolkit timer run in the middle of the change.
  LogCapture log(OvLog::Normal);
  // The lambda runs inside the signal emission, so the timeout is handled while
  // setCurrentRobotId() is still on the stack.
  QMetaObject::Connection during =
      QObject::connect(myEnv, &OvQEnv::currentRobotIdChanged, [this] { myEnv->handleToolkitTimeout(); });
  myEnv->setCurrentRobotId(beta->robotId(), true);
  // The environment outlives this fixture; a connection left in place would call the lambda with a
  // dangling this in later tests.
  QObject::disconnect(during);
  EXPECT_FALSE(log.contains("calling delete later on " + std::to_string(alpha->robotId())));
  EXPECT_TRUE(timer("EnvToolkitTimer")->isActive());

  // The same call outside the change goes through, which shows that the deletion was postponed and
  // not dropped.
  myEnv->handleToolkitTimeout();
  EXPECT_TRUE(log.contains("calling delete later on " + std::to_string(alpha->robotId())));
  EXPECT_TRUE(waitDeleted(watch));
}

TEST_F(EnvTest, RemovedToolkitStaysWithItsOwner)
{
  TestRobotToolkit *alpha = makeToolkit("Alpha");
  QSignalSpy shutdownSpy(myEnv, &OvQEnv::robotToolkitShutdown);
  LogCapture log(OvLog::Normal);

  // Unlike finishNonBlockingShutdown(), this signals the shutdown without queueing the toolkit for
  // deletion, so the fixture still has to delete it.
  myEnv->removeToolkit(alpha->robotId());
  EXPECT_EQ(shutdownSpy.count(), 1);
  EXPECT_EQ(myEnv->getToolkit(alpha->robotId()), nullptr);
  EXPECT_FALSE(log.contains("to delete list"));

  // A second removal finds nothing; no toolkit shuts down twice.
  myEnv->removeToolkit(alpha->robotId());
  EXPECT_EQ(shutdownSpy.count(), 1);
}

TEST_F(EnvTest, TimersAreNamedAndTheLogTimerRunsHourly)
{
  QTimer *logTimer = timer("EnvLogTimer");
  ASSERT_NE(logTimer, nullptr);
  EXPECT_TRUE(logTimer->isActive());
  EXPECT_FALSE(logTimer->isSingleShot());
  // The interval is in milliseconds: 3600000 ms are 3600 s, one hour.
  EXPECT_EQ(logTimer->interval(), 3600000);
  EXPECT_NE(timer("EnvToolkitTimer"), nullptr);
  EXPECT_NE(timer("EnvMemoryTimer"), nullptr);

  LogCapture log(OvLog::Normal);
  myEnv->handleLogTimeout();
  EXPECT_TRUE(log.contains("OvQEnv running at "));
}

TEST_F(EnvTest, ShutdownWithoutToolkitsCompletesOnTheNextEventPass)
{
  expectInChild([this]() {
    std::string failures;
    QSignalSpy complete(myEnv, &OvQEnv::shutdownComplete);
    // Nothing to wait for: it skips the pause in which live connections get
    // their events handled, so an event queued before it is still queued.
    bool isQueuedEventHandled = false;
    // Acts as a probe: if shutdown() processed events while waiting, the flag would be true by the
    // time it returns.
    QMetaObject::invokeMethod(myEnv, [&isQueuedEventHandled]() { isQueuedEventHandled = true; },
                              Qt::QueuedConnection);
    myEnv->shutdown();
    CHILD_CHECK(failures, !isQueuedEventHandled);
    CHILD_CHECK(failures, myEnv->isShuttingDown());
    CHILD_CHECK(failures, complete.count() == 0);
    processPostedEvents();
    CHILD_CHECK(failures, complete.count() == 1);

    // A repeated shutdown must not announce completion again, so the count stays at 1.
    myEnv->shutdown();
    processPostedEvents();
    CHILD_CHECK(failures, complete.count() == 1);
    CHILD_CHECK(failures, myEnv->isShuttingDown());
    return failures;
  });
}

TEST_F(EnvTest, ShutdownStopsEveryToolkitOnceAndQuietsTheCurrentRobot)
{
  expectInChild([this]() {
    std::string failures;
    TestRobotToolkit *alpha = makeToolkit("Alpha");
    TestRobotToolkit *beta = makeToolkit("Beta");
    QPointer<TestRobotToolkit> alphaWatch(alpha);
    // Set before the spy on the current robot exists, so that the spy counts only what the
    // shutdown causes.
    myEnv->setCurrentRobotId(alpha->robotId());
    QSignalSpy aboutAlpha(alpha, &OvQRobotToolkit::aboutToShutdown);
    QSignalSpy aboutBeta(beta, &OvQRobotToolkit::aboutToShutdown);
    QSignalSpy toolkitShutdown(myEnv, &OvQEnv::robotToolkitShutdown);
    QSignalSpy current(myEnv, &OvQEnv::currentRobotIdChanged);
    QSignalSpy complete(myEnv, &OvQEnv::shutdownComplete);
    beta->setConnectFinished(false);

    myEnv->shutdown();
    CHILD_CHECK(failures, aboutAlpha.count() == 1);
    CHILD_CHECK(failures, aboutBeta.count() == 1);
    CHILD_CHECK(failures, toolkitShutdown.count() == 2);
    CHILD_CHECK(failures, myEnv->getRobotIdList(false).isEmpty());
    // The last robot left while shutting down: nobody is told.
    CHILD_CHECK(failures, current.count() == 0);
    // Even a forced change emits nothing once the environment is shutting down.
    myEnv->setCurrentRobotId(0, true);
    CHILD_CHECK(failures, current.count() == 0);
    // The toolkit timer no longer deletes anything.
    {
      LogCapture log(OvLog::Normal);
      // Beta is still unfinished, so a pass over the delete list would log that it is waiting; the
      // missing line shows the handler did not make one.
      myEnv->handleToolkitTimeout();
      CHILD_CHECK(failures, !log.contains("still waiting"));
    }

    // Beta's connection never finishes, so the shutdown never completes.
    CHILD_CHECK(failures, waitDeleted(alphaWatch));
    processPostedEvents();
    CHILD_CHECK(failures, complete.count() == 0);
    return failures;
  });
}

TEST_F(EnvTest, ShutdownSkipsToolkitsAlreadyShuttingDown)
{
  expectInChild([this]() {
    std::string failures;
    TestRobotToolkit *alpha = makeToolkit("Alpha");
    TestRobotToolkit *beta = makeToolkit("Beta");
    // Beta has begun its own shutdown but not finished it, so the environment leaves it registered
    // and holds back completion.
    beta->startNonBlockingShutdown();
    QSignalSpy complete(myEnv, &OvQEnv::shutdownComplete);

    myEnv->shutdown();
    CHILD_CHECK(failures, myEnv->getToolkit(alpha->robotId()) == nullptr);
    // Beta finishes on its own: then the environment is done.
    CHILD_CHECK(failures, myEnv->getToolkit(beta->robotId()) == beta);
    processPostedEvents();
    CHILD_CHECK(failures, complete.count() == 0);

    // The order matters: finishing takes Beta out of the registry, deleteToolkits() then empties
    // the delete list, and only after that can the completion check succeed. The calls are made by
    // hand instead of waiting for timers.
    beta->finishNonBlockingShutdown();
    myEnv->deleteToolkits();
    myEnv->checkShutdownComplete();
    processPostedEvents();
    CHILD_CHECK(failures, complete.count() == 1);
    return failures;
  });
}

#include "OvQEnvTest.moc"
