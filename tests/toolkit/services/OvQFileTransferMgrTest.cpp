/*
 * Exercises OvQFileTransferMgr through a subclass that moves no data, so each test decides when a
 * transfer starts, fails or ends. Requests are queued on the test's thread and started by the
 * manager's worker, and the manager's signals end up in a log that the tests wait on. What a test
 * reads therefore comes from two threads: waits on the log or on a condition set the order, and
 * lookups of requests are made under the manager's lock. The cases cover strict one-at-a-time
 * order, failed starts, cancelling, late results, reuse of ids, refused local paths, robot
 * shutdown and destruction.
 */
#include "OvQFileTransferMgr.h"
#include "OvQFileTransferRequest.h"

#include "QtMessageCapture.h"
#include "TempDir.h"
#include "TestNetworkedRobot.h"
#include "TransferTestSupport.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include "OvQEmitSignalEvent.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
/// A manager whose transfers start (or fail to start) as the test says and
/// end when the test calls notifyTransferComplete(); it records each start.
class ScriptedTransferMgr : public OvQFileTransferMgr
{
public:
  explicit ScriptedTransferMgr(int robotId) : OvQFileTransferMgr(robotId) {}
  // The worker may be inside a do...() call: it leaves before the members go.
  ~ScriptedTransferMgr() override { waitForThread(); }

  // Answers true for whatever type is asked, so a failure seen in these tests has another cause
  // than the type.
  bool isTransferTypeSupported(int) override { return true; }

  // Returns a copy taken under the mutex, because the worker may append to the list while the test
  // looks at it.
  std::vector<std::string> calls()
  {
    std::lock_guard<std::mutex> guard(myCallsMutex);
    return myCalls;
  }

  using OvQFileTransferMgr::getCurrentTransferId;
  using OvQFileTransferMgr::lock;
  using OvQFileTransferMgr::unlock;
  using OvQFileTransferMgr::notifyTransferComplete;

  // Written by the test and read by the worker in record(), hence atomic. Set it before queueing
  // the request it is meant for, since the worker may pick that up at once.
  std::atomic<bool> startResult{true};

protected:
  bool doGetFileFromRobot(const QString &robotPath, const QString &localPath) override
  {
    return record("get " + robotPath + " " + localPath);
  }
  bool doPutFileOnRobot(const QString &localPath, const QString &robotPath) override
  {
    return record("put " + localPath + " " + robotPath);
  }
  bool doDeleteFileOnRobot(const QString &robotPath) override { return record("delete " + robotPath); }

private:
  // The call is noted before the result is returned, so a refused start shows up in calls() too.
  // After true the transfer counts as running until notifyTransferComplete() or a cancel ends it;
  // nothing here ends it by itself.
  bool record(const QString &call)
  {
    std::lock_guard<std::mutex> guard(myCallsMutex);
    myCalls.push_back(call.toStdString());
    return startResult;
  }

  std::mutex myCallsMutex;
  std::vector<std::string> myCalls;
};

// Ties one manager to one robot by the shared id and listens to the manager from the start. The
// log is attached in the constructor, before a test can queue anything, so that the first pending
// event is already recorded.
class FileTransferMgrTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 72;

  FileTransferMgrTest() : robot(ROBOT_ID), mgr(new ScriptedTransferMgr(ROBOT_ID)) { log.watch(mgr); }
  ~FileTransferMgrTest() override
  {
    // Null when the test has already destroyed the manager itself.
    if (mgr != nullptr)
      mgr->destroy();
    // destroy() leaves the deletion to a deferred-delete event, which a plain run of posted events
    // may not handle outside an event loop. Naming the type forces it here, while robot and log
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
  }

  // Gives the state of a request, or -1 if the table has none with this id. The state is copied
  // out before unlocking, and the pointer is not used after that.
  int stateOf(int id)
  {
    mgr->lock();
    OvQFileTransferRequest *request = mgr->findRequest(id);
    const int state = request != nullptr ? request->getState() : -1;
    mgr->unlock();
    return state;
  }

  TestNetworkedRobot robot; // the toolkit whose shutdown the manager follows
  ScriptedTransferMgr *mgr; // released with destroy()
  TransferLog log;
};

TEST_F(FileTransferMgrTest, QueuedRequestsRunStrictlyOneAfterAnother)
{
  const int first = mgr->getFile(QStringLiteral("maps/a.map"), QStringLiteral("/tmp/a.map"));
  const int second = mgr->putFile(QStringLiteral("/tmp/b.map"), QStringLiteral("maps/b.map"));
  const int third = mgr->deleteFile(QStringLiteral("maps/c.map"));
  // Pending is announced before each call returns, on the caller's thread.
  EXPECT_EQ(log.events(), QStringList({QStringLiteral("pending %1").arg(first),
                                        QStringLiteral("pending %1").arg(second),
                                        QStringLiteral("pending %1").arg(third)}));

  for (int id : {first, second, third})
  {
    ASSERT_TRUE(log.waitStarted(id));
    EXPECT_EQ(stateOf(id), OvQFileTransferRequest::STATE_STARTED);
    EXPECT_EQ(mgr->getCurrentTransferId(), id);
    EXPECT_TRUE(mgr->isTransferInProgress());
    // Nothing else starts while this one runs.
    TransferLog::settle();
    // The sum is the number of starts due so far: 1+0+0 for the first id, 1+1+0 for the second,
    // 1+1+1 for the third.
    EXPECT_EQ(log.count(QStringLiteral("started")), 1 + (id != first) + (id == third));
    mgr->notifyTransferComplete(id, 0);
    ASSERT_TRUE(log.waitCompleted(id));
    EXPECT_EQ(stateOf(id), OvQFileTransferRequest::STATE_SUCCEEDED);
  }
  // Skips the three pending events checked above.
  EXPECT_EQ(log.events().mid(3),
            QStringList({QStringLiteral("started %1").arg(first), QStringLiteral("complete %1 0").arg(first),
                         QStringLiteral("started %1").arg(second), QStringLiteral("complete %1 0").arg(second),
                         QStringLiteral("started %1").arg(third), QStringLiteral("complete %1 0").arg(third)}));
  // The started event can arrive before the worker has reached the subclass, so the last call may
  // still be missing although its request has already been completed.
  ASSERT_TRUE(waitFor([&] { return mgr->calls().size() == 3; }, 15000));
  EXPECT_EQ(mgr->calls(), std::vector<std::string>({"get maps/a.map /tmp/a.map", "put /tmp/b.map maps/b.map",
                                                     "delete maps/c.map"}));
  EXPECT_FALSE(mgr->isTransferPending());
  EXPECT_EQ(mgr->getRequestIds(), QList<int>({first, second, third}));
}

TEST_F(FileTransferMgrTest, ATransferThatCannotStartFailsAndTheNextOneStarts)
{
  TempDir local;
  const std::string missing = local.file("missing.bin");
  const std::string unreadable = local.file("unreadable.bin");
  ASSERT_TRUE(writeFileText(unreadable, "secret"));
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  // Root can read a file of mode 0, so for root that upload gets past the read check and fails
  // only in the subclass, with -100 instead of -102.
  const bool isRoot = geteuid() == 0;

  // The request is wrapped in a function so that building the table queues nothing; each one is
  // queued in the loop, after startResult was cleared.
  struct Case
  {
    const char *name;
    std::function<int()> queue;
    int expected;
  };
  // The expected codes tell two failures apart: -102 for a local file that cannot be read, found
  // before the subclass is asked, and -100 for a start that did not succeed.
  const std::vector<Case> cases = {
      {"a download the subclass cannot start",
       [&] { return mgr->getFile(QStringLiteral("a.map"), QString::fromStdString(local.file("a.map"))); }, -100},
      {"an upload of a missing local file",
       [&] { return mgr->putFile(QString::fromStdString(missing), QStringLiteral("a.map")); }, -102},
      {"an upload of an unreadable local file",
       [&] { return mgr->putFile(QString::fromStdString(unreadable), QStringLiteral("a.map")); },
       isRoot ? -100 : -102},
      {"an upload of a readable file the subclass cannot start",
       [&] { return mgr->putFile(QString::fromStdString(local.path()), QStringLiteral("a.map")); }, -100},
      {"a delete the subclass cannot start", [&] { return mgr->deleteFile(QStringLiteral("a.map")); }, -100},
  };
  mgr->startResult = false;
  std::vector<int> ids;
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    const int id = testCase.queue();
    ids.push_back(id);
    ASSERT_TRUE(log.waitCompleted(id));
    EXPECT_EQ(log.resultOf(id), testCase.expected);
    EXPECT_EQ(stateOf(id), OvQFileTransferRequest::STATE_FAILED);
  }
  // The next one starts once the failure was handled.
  mgr->startResult = true;
  const int next = mgr->deleteFile(QStringLiteral("b.map"));
  EXPECT_TRUE(log.waitStarted(next));

  // Index 1 is the upload of the missing file, so this depends on the order of the table above.
  const int missingId = ids[1];
  EXPECT_EQ(mgr->getResultText(missingId, -102),
            QStringLiteral("Error reading file %1.").arg(QString::fromStdString(missing)));
  // An id without a request gives the same message without a file name.
  EXPECT_EQ(mgr->getResultText(123456789, -102), QStringLiteral("Error reading file."));
  EXPECT_EQ(mgr->getResultText(missingId, -100),
            QStringLiteral("An internal scheduling error occurred.\nPlease try again in a few minutes."));
  // Neither success nor a positive result has a text of its own; the manager answers with a null
  // string.
  EXPECT_TRUE(mgr->getResultText(missingId, 0).isNull());
  EXPECT_TRUE(mgr->getResultText(missingId, 3).isNull());
  chmod(unreadable.c_str(), 0600);
}

TEST_F(FileTransferMgrTest, CancelAllEndsTheRunningThenTheQueuedRequests)
{
  const int running = mgr->getFile(QStringLiteral("a"), QStringLiteral("/tmp/a"));
  ASSERT_TRUE(log.waitStarted(running));
  const int queued1 = mgr->deleteFile(QStringLiteral("b"));
  const int queued2 = mgr->deleteFile(QStringLiteral("c"));
  EXPECT_EQ(mgr->getPendingCount(), 2);
  EXPECT_TRUE(mgr->isTransferPending());

  mgr->cancelAll();
  // Checked without waiting: the queue must be empty and the current transfer ended when
  // cancelAll() returns. The log is waited for only afterwards.
  EXPECT_FALSE(mgr->isTransferPending());
  EXPECT_EQ(mgr->getPendingCount(), 0);
  EXPECT_FALSE(mgr->isTransferInProgress());
  // The request queued last is announced last, so its event means the other two have arrived as
  // well.
  ASSERT_TRUE(log.waitCompleted(queued2));
  // Four events come before these: pending and started for the running request, then pending for
  // each of the two queued ones.
  EXPECT_EQ(log.events().mid(4), QStringList({QStringLiteral("complete %1 -101").arg(running),
                                               QStringLiteral("complete %1 -101").arg(queued1),
                                               QStringLiteral("complete %1 -101").arg(queued2)}));
  for (int id : {running, queued1, queued2})
    EXPECT_EQ(stateOf(id), OvQFileTransferRequest::STATE_CANCELLED);
  // The requests stay in the table; the cancelled queued ones never start.
  EXPECT_EQ(mgr->getRequestIds(), QList<int>({running, queued1, queued2}));
  TransferLog::settle();
  EXPECT_EQ(log.count(QStringLiteral("started")), 1);
  EXPECT_EQ(mgr->calls().size(), 1u);
}

TEST_F(FileTransferMgrTest, AResultReachesOnlyItsOwnRequest)
{
  const int cancelled = mgr->getFile(QStringLiteral("a"), QStringLiteral("/tmp/a"));
  const int next = mgr->getFile(QStringLiteral("b"), QStringLiteral("/tmp/b"));
  const int last = mgr->getFile(QStringLiteral("c"), QStringLiteral("/tmp/c"));
  ASSERT_TRUE(log.waitStarted(cancelled));
  // Ends only the running request, with -101, and lets the worker go on to the next.
  mgr->cancelCurrent();
  ASSERT_TRUE(log.waitStarted(next));
  EXPECT_EQ(log.resultOf(cancelled), -101);

  // The cancelled transfer's own result comes late: dropped, and the one
  // now running goes on.
  QtMessageCapture messages;
  mgr->notifyTransferComplete(cancelled, 0);
  TransferLog::settle();
  // The space after the id matters: without it, id 12 would match the event of id 123 as well.
  EXPECT_EQ(log.count(QStringLiteral("complete %1 ").arg(cancelled)), 1);
  EXPECT_EQ(stateOf(cancelled), OvQFileTransferRequest::STATE_CANCELLED);
  EXPECT_TRUE(messages.contains(QStringLiteral("request already ended, result dropped")));
  EXPECT_EQ(mgr->getCurrentTransferId(), next);
  EXPECT_FALSE(log.hasStarted(last));

  // A result for an id without request is still announced, and ends
  // nothing else either.
  mgr->notifyTransferComplete(7777777, 0);
  ASSERT_TRUE(log.waitFor(QStringLiteral("complete 7777777 0")));
  TransferLog::settle();
  EXPECT_EQ(mgr->getCurrentTransferId(), next);
  EXPECT_FALSE(log.hasStarted(last));

  // A positive result from the subclass counts as a failure, and the request keeps the number
  // itself for getResult().
  mgr->notifyTransferComplete(next, 4);
  ASSERT_TRUE(log.waitStarted(last));
  EXPECT_EQ(log.resultOf(next), 4);
  EXPECT_EQ(stateOf(next), OvQFileTransferRequest::STATE_FAILED);
  mgr->lock();
  EXPECT_EQ(mgr->findRequest(next)->getResult(), 4);
  mgr->unlock();

  // A result -101 from the subclass marks the request cancelled.
  mgr->notifyTransferComplete(last, -101);
  ASSERT_TRUE(log.waitCompleted(last));
  EXPECT_EQ(stateOf(last), OvQFileTransferRequest::STATE_CANCELLED);
}

TEST_F(FileTransferMgrTest, IdsWrapAndSkipRequestsStillInUse)
{
  // Three live requests: 1 running, 2 and 3 queued.
  OvQFileTransferRequest::setNextId(1);
  EXPECT_EQ(mgr->getFile(QStringLiteral("a"), QStringLiteral("/tmp/a")), 1);
  ASSERT_TRUE(log.waitStarted(1));
  EXPECT_EQ(mgr->deleteFile(QStringLiteral("b")), 2);
  EXPECT_EQ(mgr->deleteFile(QStringLiteral("c")), 3);

  // The counter at its end: 999999, then back to 1, which is in use, as
  // are 2 and 3.
  OvQFileTransferRequest::setNextId(OvQFileTransferRequest::MAX_ID);
  EXPECT_EQ(mgr->deleteFile(QStringLiteral("d")), OvQFileTransferRequest::MAX_ID);
  // The search wraps to 1, steps over 1, 2 and 3, and settles on 4.
  EXPECT_EQ(mgr->deleteFile(QStringLiteral("e")), 4);
  mgr->lock();
  EXPECT_EQ(mgr->findRequest(1)->getRobotPath(), QStringLiteral("a"));
  mgr->unlock();

  // Once they have ended, their ids are taken over and the old requests go.
  mgr->cancelAll();
  // Request 4 was queued last, so its end comes after those of the others. The wait is needed
  // because an id is free only once the end of its request was handled.
  ASSERT_TRUE(log.waitCompleted(4));
  OvQFileTransferRequest::setNextId(1);
  EXPECT_EQ(mgr->deleteFile(QStringLiteral("f")), 1);
  mgr->lock();
  EXPECT_EQ(mgr->findRequest(1)->getRobotPath(), QStringLiteral("f"));
  EXPECT_EQ(mgr->findRequest(1)->getType(), OvQFileTransferRequest::TYPE_DELETE);
  mgr->unlock();
  // Five ids for six requests, since the new one replaced the old request 1. The list is sorted by
  // id and not by age: 4 was created after MAX_ID.
  EXPECT_EQ(mgr->getRequestIds(), QList<int>({1, 2, 3, 4, OvQFileTransferRequest::MAX_ID}));
}

TEST_F(FileTransferMgrTest, AFailedRequestKeepsItsIdUntilItsEndWasHandled)
{
  mgr->startResult = false;
  OvQFileTransferRequest::setNextId(10);
  ASSERT_EQ(mgr->deleteFile(QStringLiteral("a")), 10);
  // Failed on the worker; its end not yet handled on the GUI thread.
  ASSERT_TRUE(waitFor([&] { return stateOf(10) == OvQFileTransferRequest::STATE_FAILED; }, 15000));
  OvQFileTransferRequest::setNextId(10);
  // The counter points at 10 again, but that request still holds its id although it has failed, so
  // the next number is taken.
  EXPECT_EQ(mgr->deleteFile(QStringLiteral("b")), 11);
  mgr->lock();
  EXPECT_EQ(mgr->findRequest(10)->getRobotPath(), QStringLiteral("a"));
  mgr->unlock();
  ASSERT_TRUE(log.waitCompleted(11));
}

TEST_F(FileTransferMgrTest, ADownloadIsNeverStartedIntoAPathThatLeavesItsFolder)
{
  // Refused are paths with a "." or ".." part and paths without a file name at the end, the empty
  // one included. The name "..x" further down merely begins with dots and is accepted.
  const char *const refused[] = {"/tmp/dl/../x", "/tmp/dl/./x", "../x", "/tmp/dl/", "", "/tmp/dl/.."};
  for (const char *localPath : refused)
  {
    SCOPED_TRACE(localPath);
    const int id = mgr->getFile(QStringLiteral("x"), QString::fromLatin1(localPath));
    ASSERT_TRUE(log.waitCompleted(id));
    EXPECT_EQ(log.resultOf(id), -100);
  }
  // startResult is still true here, so the -100 came from the manager's own check and the subclass
  // was not asked.
  EXPECT_TRUE(mgr->calls().empty());
  const int fine = mgr->getFile(QStringLiteral("x"), QStringLiteral("/tmp/dl/..x"));
  ASSERT_TRUE(log.waitStarted(fine));
  // Started is announced just before the subclass is called.
  ASSERT_TRUE(waitFor([&] { return !mgr->calls().empty(); }, 15000));
  EXPECT_EQ(mgr->calls(), std::vector<std::string>({"get x /tmp/dl/..x"}));
}

// Needs no fixture, as getLocalFilePath() is static and works on the two strings alone.
TEST(FileTransferMgrLocalPathTest, ARobotFileBecomesAPlainNameInTheChosenFolder)
{
  struct Case
  {
    const char *folder;
    const char *robotPath;
    const char *expected; // null: refused
  };
  // What counts is the part after the last slash or backslash, with its leading dots removed:
  // ".bashrc" becomes "bashrc", while "..", "..." and "maps/" leave nothing and are refused. A
  // folder that ends in a slash does not get a second one.
  const Case cases[] = {
      {"/home/op/dl", "maps/a.map", "/home/op/dl/a.map"},
      {"/home/op/dl/", "a.map", "/home/op/dl/a.map"},
      {"/home/op/dl", "../../etc/passwd", "/home/op/dl/passwd"},
      {"/home/op/dl", "x\\..\\..\\y", "/home/op/dl/y"},
      {"/home/op/dl", "/etc/passwd", "/home/op/dl/passwd"},
      {"/home/op/dl", ".bashrc", "/home/op/dl/bashrc"},
      {"/home/op/dl", "..", nullptr},
      {"/home/op/dl", "...", nullptr},
      {"/home/op/dl", "maps/", nullptr},
      {"/home/op/dl", "", nullptr},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.robotPath);
    const QString path = OvQFileTransferMgr::getLocalFilePath(QString::fromLatin1(testCase.folder),
                                                              QString::fromLatin1(testCase.robotPath));
    if (testCase.expected == nullptr)
      EXPECT_TRUE(path.isNull());
    else
      EXPECT_EQ(path, QString::fromLatin1(testCase.expected));
  }
}

TEST_F(FileTransferMgrTest, TheRobotsShutdownCancelsEverythingAndStopsTheWorker)
{
  const int running = mgr->getFile(QStringLiteral("a"), QStringLiteral("/tmp/a"));
  ASSERT_TRUE(log.waitStarted(running));
  const int queued = mgr->deleteFile(QStringLiteral("b"));
  // The signal is emitted by hand with the manager's own robot id; the manager must react to it as
  // to a real shutdown.
  emit robot.aboutToShutdown(ROBOT_ID);
  ASSERT_TRUE(log.waitCompleted(queued));
  EXPECT_EQ(log.resultOf(running), -101);
  EXPECT_EQ(log.resultOf(queued), -101);

  // Without a worker a new request fails at once.
  const int late = mgr->deleteFile(QStringLiteral("c"));
  ASSERT_TRUE(log.waitCompleted(late));
  EXPECT_EQ(log.resultOf(late), -100);
  EXPECT_FALSE(log.hasStarted(late));
  EXPECT_FALSE(mgr->isTransferInProgress());
  // -1 means that no transfer is current.
  EXPECT_EQ(mgr->getCurrentTransferId(), -1);
}

TEST_F(FileTransferMgrTest, DestroyAnnouncesTheEndAndCutsTheReceivers)
{
  QObject context;
  int destroyedCount = 0;
  // The count is checked before the deferred delete runs, so the signal has to come from destroy()
  // and not from the QObject destructor.
  QObject::connect(mgr, &QObject::destroyed, &context, [&] { ++destroyedCount; });
  const int id = mgr->getFile(QStringLiteral("a"), QStringLiteral("/tmp/a"));
  ASSERT_TRUE(log.waitStarted(id));
  ScriptedTransferMgr *destroyed = mgr;
  // Cleared first so that the fixture's destructor does not call destroy() a second time.
  mgr = nullptr;
  destroyed->destroy();
  // The announcement only; the deferred delete waits for the fixture.
  QCoreApplication::sendPostedEvents(destroyed, OvQEmitSignalEvent::eventType());
  EXPECT_EQ(destroyedCount, 1);
  const QStringList before = log.events();
  // The object still exists, because its deletion is only scheduled, so a late result may be
  // reported to it. The log must stay as it was, since its connection has been cut.
  destroyed->notifyTransferComplete(id, 0);
  QCoreApplication::sendPostedEvents(destroyed, OvQEmitSignalEvent::eventType());
  EXPECT_EQ(log.events(), before);
  // Deletes the manager while the local variables used by the connected lambda are still alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
