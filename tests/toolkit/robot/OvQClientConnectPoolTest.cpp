// Connecting many networked toolkits on the shared connect pool, the pause
// between attempts, and connecting within the process's open-file limit:
// the limit raised at start-up, and a robot that finds no descriptor left.

#include "ChildProcessCheck.h"
#include "OvQClientConnectThread.h"

#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvFileLimit.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "QtWaitFor.h"
#include "RefusedPort.h"
#include "ScriptedServer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The toolkit comes back unstarted, so a test can attach spies or signal handlers before it calls
// init(). pauseMs goes in as the connection timeout, which is the base of the wait between
// attempts: 1 keeps retries quick, 3600000 makes the wait practically endless. Each call takes a
// fresh robot id from the environment and so creates the environment if there is none yet; in a
// child process the limits must be set first.
std::unique_ptr<OvQClientRobotToolkit> makeToolkit(const QString &name, int port, int pauseMs)
{
  auto toolkit = std::make_unique<OvQClientRobotToolkit>(
      OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(QStringLiteral("guest"), QStringLiteral("pw")),
      OvQRobotServerInfo(QStringLiteral("127.0.0.1"), port, name));
  toolkit->setConnectionTimeout(pauseMs);
  return toolkit;
}

// Linux lists one directory per thread under /proc/self/task, so the entries are the live threads,
// the caller's included. Names starting with a dot are "." and "..", not threads. The result is 0
// if the directory cannot be opened.
int threadCount()
{
  int count = 0;
  if (DIR *dir = opendir("/proc/self/task"))
  {
    while (struct dirent *entry = readdir(dir))
      if (entry->d_name[0] != '.')
        ++count;
    closedir(dir);
  }
  return count;
}

/// Holds every descriptor the process has left until released.
class DescriptorHog
{
public:
  DescriptorHog()
  {
    // Opens until the system refuses, so at the end the next open() in any thread of the process
    // fails too, as long as nothing else is closed meanwhile. The process's limit must be low or
    // this loop runs long.
    for (;;)
    {
      int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0)
        break;
      myDescriptors.push_back(fd);
    }
  }
  ~DescriptorHog()
  {
    for (int fd : myDescriptors)
      close(fd);
  }
  bool isHolding() const { return !myDescriptors.empty(); }

private:
  std::vector<int> myDescriptors;
};

// More than the default soft limit of 1024, so opening this many succeeds only if the limit was
// really raised.
const int ASKED_DESCRIPTORS = 1100;
const long DEFAULT_SOFT_LIMIT = 1024;

} // namespace

TEST(ClientConnectPool, ManyRobotsConnectOnAFewSharedWorkers)
{
  const int robots = 40;
  OvQEnv::getIt()->getLogUserPrefs();
  std::vector<std::unique_ptr<ScriptedServer>> servers;
  for (int i = 0; i < robots; ++i)
  {
    servers.push_back(std::make_unique<ScriptedServer>());
    ASSERT_TRUE(servers.back()->start());
  }
  // Taken once the servers are up, so whatever threads they use are in the baseline and only the
  // toolkits' threads show in the differences below.
  const int threadsBefore = threadCount();
  std::vector<std::unique_ptr<OvQClientRobotToolkit>> toolkits;
  for (int i = 0; i < robots; ++i)
  {
    toolkits.push_back(makeToolkit(QStringLiteral("Robot%1").arg(i), servers[i]->port(), 1));
    toolkits.back()->init();
  }
  // Counted before the event loop runs again, right after all 40 inits, when a design with a
  // thread per robot would show about 40 more.
  const int threadsWhileConnecting = threadCount();
  ASSERT_TRUE(processEventsUntil(
      [&] {
        for (const auto &toolkit : toolkits)
          if (!toolkit->isConnected())
            return false;
        return true;
      },
      60000));
  const int workers = OvQClientConnectThread::poolWorkerCount();
  EXPECT_GE(workers, 1);
  EXPECT_LE(workers, 4);
  // Not a thread per robot: at most the pool and the shared client loop.
  EXPECT_LE(threadsWhileConnecting - threadsBefore, workers + 1);
  EXPECT_LE(threadCount() - threadsBefore, workers + 1);
  for (int i = 0; i < robots; ++i)
  {
    SCOPED_TRACE(i);
    // A toolkit can report connected slightly before its connect has finished, so the finished
    // state is read only after this wait.
    ASSERT_TRUE(toolkits[i]->getConnectThread()->wait(30000));
    EXPECT_TRUE(toolkits[i]->getConnectThread()->isFinished());
    EXPECT_TRUE(toolkits[i]->isConnectFinished());
    EXPECT_EQ(toolkits[i]->getExitErrorCode(), 0);
    // Exactly one connection per server: no robot connected twice or reached another robot's
    // server.
    EXPECT_EQ(servers[i]->connections(), 1);
  }
  toolkits.clear();
}

// At the program's end the pool's workers end and are joined, none left to
// run on past main; a connect started after that gets workers again.
TEST(ClientConnectPool, StoppedWorkersEndAndALaterConnectStartsThemAgain)
{
  OvQEnv::getIt()->getLogUserPrefs();
  // The second round starts from the stopped pool the first one left, which is what shows that
  // workers come back.
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    ScriptedServer server;
    ASSERT_TRUE(server.start());
    std::unique_ptr<OvQClientRobotToolkit> toolkit = makeToolkit(QStringLiteral("Alpha"), server.port(), 1);
    toolkit->init();
    ASSERT_TRUE(processEventsUntil([&] { return toolkit->isConnected(); }, 30000));
    const int workers = OvQClientConnectThread::poolWorkerCount();
    ASSERT_GE(workers, 1);
    // The toolkit goes before the threads are counted, so the drop measured after stopPool() is
    // the workers' alone.
    toolkit.reset();
    const int threadsBefore = threadCount();

    OvQClientConnectThread::stopPool();

    EXPECT_EQ(OvQClientConnectThread::poolWorkerCount(), 0);
    // Joined: their threads have ended; the kernel takes their entries away
    // a moment after.
    EXPECT_TRUE(waitFor([&] { return threadCount() == threadsBefore - workers; }))
        << threadCount() << " threads, " << threadsBefore << " before, " << workers << " workers";
  }
}

TEST(ClientConnectPool, ThePauseGrowsFromTheConnectionPauseToItsCapAndIsSpread)
{
  struct Case
  {
    int pause;
    int failures;
    int expected;
  };
  // The pause doubles with each failure up to 32 times the base, and doubling stops at 5000 ms:
  // 100 after 3 failures gives 400, after 6 gives 3200 and stays there; 500 after 5 would be 8000
  // and becomes 5000. A base already above 5000 is kept, as 10000 shows. The rows with 500 and
  // 1000 failures guard against the doubling overflowing.
  const Case cases[] = {
      {100, 1, 100},   {100, 2, 200},   {100, 3, 400},    {100, 6, 3200},  {100, 7, 3200},
      {100, 500, 3200}, {1, 1, 1},      {1, 6, 32},       {1, 1000, 32},   {500, 4, 4000},
      {500, 5, 5000},  {500, 9, 5000},  {10000, 1, 10000}, {10000, 4, 10000}, {0, 3, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OvQClientConnectThread::backOffPause(c.pause, c.failures), c.expected)
        << "pause " << c.pause << " after " << c.failures << " failures";

  // The second argument, from 0 up to but not including 1, maps to 75% to 125% of the pause,
  // rounded down: 0.999 gives 1249.5, hence 1249.
  EXPECT_EQ(OvQClientConnectThread::spreadPause(1000, 0.0), 750);
  EXPECT_EQ(OvQClientConnectThread::spreadPause(1000, 0.5), 1000);
  EXPECT_EQ(OvQClientConnectThread::spreadPause(1000, 0.999), 1249);
  EXPECT_EQ(OvQClientConnectThread::spreadPause(0, 0.5), 0);
}

TEST(ClientConnectPool, AConnectWaitingForItsNextAttemptEndsAtOnceWhenToldTo)
{
  OvQEnv::getIt()->getLogUserPrefs();
  OvQClientRobotUserPrefs *prefs = OvQClientRobotToolkit::sharedClientRobotUserPrefs();
  // The preferences are shared by all toolkits in the process, so the value is put back at the end
  // for the tests that follow.
  const bool wasRetry = prefs->isRetryConnect();
  prefs->setRetryConnect(true);
  const char *const endings[] = {"quit", "toolkit shut down", "toolkit destroyed"};
  for (const char *ending : endings)
  {
    SCOPED_TRACE(ending);
    // An hour between attempts: only an ending that does not wait for the
    // pause lets the test go on.
    std::unique_ptr<OvQClientRobotToolkit> toolkit =
        makeToolkit(QStringLiteral("Alpha"), refusedPort(), 3600000);
    QSignalSpy errors(toolkit.get(), SIGNAL(errorMessageChanged(const QString &)));
    toolkit->init();
    // The first error message shows that an attempt has failed, so the connect is now in its
    // hour-long pause, or about to enter it, when the ending arrives.
    ASSERT_TRUE(processEventsUntil([&] { return errors.count() >= 1; }, 30000));
    // A QPointer turns null when its object is deleted, which lets the last case see that the
    // connect went with its toolkit.
    QPointer<OvQClientConnectThread> connect = toolkit->getConnectThread();
    ASSERT_TRUE(connect->isRunning());
    if (std::string(ending) == "quit")
    {
      toolkit->startNonBlockingShutdown();
      EXPECT_TRUE(connect->wait());
      EXPECT_TRUE(connect->isFinished());
    }
    else if (std::string(ending) == "toolkit shut down")
    {
      connect->handleRobotToolkitShutdown(toolkit->robotId(), toolkit->robotName());
      EXPECT_TRUE(connect->wait());
      EXPECT_TRUE(toolkit->isConnectFinished());
    }
    else
    {
      toolkit.reset();
      // Checked before any events are processed: the connect must be gone by the time the
      // destructor returns, not through a deferred delete.
      EXPECT_TRUE(connect.isNull());
    }
    processPostedEvents();
    if (toolkit != nullptr)
    {
      // Being told to stop is not a failed connect: the robot neither counts as initialized nor
      // carries an error code.
      EXPECT_FALSE(toolkit->isInitialized());
      EXPECT_EQ(toolkit->getExitErrorCode(), 0);
    }
  }
  prefs->setRetryConnect(wasRetry);
}

// The environment is made once per process: each of these makes it, in a
// child process, after setting the limits.

TEST(ClientConnectLimit, AClientRaisesTheDefaultLimitAndCanOpenMore)
{
  // The 200 on top leaves room for descriptors the process already has open.
  if (OvFileLimit::getHard() < ASKED_DESCRIPTORS + 200)
    GTEST_SKIP() << "the hard limit " << OvFileLimit::getHard() << " is below what the test asks";
  expectInChild([] {
    std::string failures;
    const long hard = OvFileLimit::getHard();
    // Limits belong to a process, so lowering the soft one here leaves the test runner's own
    // untouched.
    CHILD_CHECK(failures, setFileLimits(DEFAULT_SOFT_LIMIT, hard));
    // The capture must be in place before getIt(), since the line is logged while the environment
    // is made.
    LogCapture log(OvLog::Verbose);
    OvQEnv::getIt();
    CHILD_CHECK(failures, OvFileLimit::getSoft() == hard);
    const std::string line = "OvQEnv: open file limit " + std::to_string(hard) + " (was " +
                             std::to_string(DEFAULT_SOFT_LIMIT) + ", hard limit " + std::to_string(hard) +
                             "): room for ";
    CHILD_CHECK(failures, log.contains(line));
    std::vector<int> opened;
    for (int i = 0; i < ASKED_DESCRIPTORS; ++i)
    {
      int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0)
        break;
      opened.push_back(fd);
    }
    CHILD_CHECK(failures, static_cast<int>(opened.size()) == ASKED_DESCRIPTORS);
    for (int fd : opened)
      close(fd);
    return failures;
  });
}

TEST(ClientConnectLimit, ARobotWithoutADescriptorFailsWithItsReasonWhileTheOthersRun)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // The sanitizers' type checks open a pipe when they meet a type for the
  // first time; with every descriptor taken they report a false fault in
  // whatever code runs first.
  GTEST_SKIP() << "needs a build without the sanitizers: the test takes every descriptor";
#endif
#endif
  expectInChild([] {
    std::string failures;
    // A low hard limit, equal to the soft one, leaves the environment nothing to raise and lets
    // the hog fill up quickly. With 10 descriptors open it is 210, enough for both servers and
    // Beta.
    const long hard = OvFileLimit::countOpen() + 200;
    CHILD_CHECK(failures, setFileLimits(hard, hard));
    {
      LogCapture envLog(OvLog::Verbose);
      OvQEnv::getIt();
      const std::string line = "OvQEnv: open file limit " + std::to_string(hard) + " (was " +
                               std::to_string(hard) + ", hard limit " + std::to_string(hard) +
                               "): room for ";
      CHILD_CHECK(failures, envLog.contains(line));
      CHILD_CHECK(failures, envLog.contains(" robots at 3 descriptors each"));
    }
    // The log preferences set the log up: made before the log is captured.
    OvQEnv::getIt()->getLogUserPrefs();
    LogCapture log(OvLog::Verbose);
    OvQClientRobotToolkit::sharedClientRobotUserPrefs()->setRetryConnect(true);

    ScriptedServer betaServer;
    ScriptedServer alphaServer;
    // Both servers must listen before the descriptors are taken, as a listening socket needs one
    // as well.
    CHILD_CHECK(failures, betaServer.start() && alphaServer.start());
    std::unique_ptr<OvQClientRobotToolkit> beta = makeToolkit(QStringLiteral("Beta"), betaServer.port(), 1);
    beta->init();
    CHILD_CHECK(failures, processEventsUntil([&] { return beta->isInitialized(); }, 30000));
    CHILD_CHECK(failures, beta->isConnected());

    std::unique_ptr<OvQClientRobotToolkit> alpha =
        makeToolkit(QStringLiteral("Alpha %2"), alphaServer.port(), 1);
    // Connected without a context object, the lambda runs in whichever thread emits the signal,
    // hence the atomic.
    std::atomic<int> codeChanges{0};
    QObject::connect(alpha.get(), &OvQRobotToolkit::exitErrorCodeChanged,
                     [&codeChanges](int) { ++codeChanges; });
    {
      // The hog lives only for this block: its descriptors are free again before the results are
      // checked.
      DescriptorHog hog;
      CHILD_CHECK(failures, hog.isHolding());
      alpha->init();
      CHILD_CHECK(failures, processEventsUntil(
                                [&] { return alpha->getConnectThread()->isFinished(); }, 30000));
      processPostedEvents();
    }
    // Given up at once with retrying on: the reason is in the robot's status
    // and in the log under the robot's prefix; the name's own "%2" stays as it is.
    CHILD_CHECK(failures, alpha->getExitErrorCode() == 2);
    CHILD_CHECK(failures, codeChanges.load() == 1);
    // Initialized here means the start has come to an end, even a failed one, so it is checked
    // together with isConnected().
    CHILD_CHECK(failures, alpha->isInitialized());
    CHILD_CHECK(failures, !alpha->isConnected());
    CHILD_CHECK(failures, alpha->getErrorMessage() ==
                              QStringLiteral("Cannot connect to robot Alpha %2: the client has no file "
                                             "descriptor left (open file limit ") +
                                  QString::number(hard) + QStringLiteral(")."));
    const std::string prefix = "Alpha %2[" + std::to_string(alpha->robotId()) + "]: ";
    CHILD_CHECK(failures, log.contains(prefix + "OvQClientConnectThread: Cannot connect to robot Alpha %2: "
                                                "no file descriptor left (open file limit " +
                                       std::to_string(hard) + ", 3 descriptors a robot)"));
    CHILD_CHECK(failures, log.contains(prefix + "connect: No file descriptor left for the TCP socket"));
    // The server was listening all along, so zero connections shows that the attempt failed on the
    // client's side, before reaching the network.
    CHILD_CHECK(failures, alphaServer.connections() == 0);
    // The robot connected before runs on.
    CHILD_CHECK(failures, beta->isConnected());
    CHILD_CHECK(failures, beta->getExitErrorCode() == 0);
    CHILD_CHECK(failures, betaServer.clientConnected());
    return failures;
  });
}
