#include "OvQClientRobotToolkit.h"

#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvQ.h"
#include "OvQClientBaseManager.h"
#include "OvQClientConnectThread.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQClientSubRobotListProducer.h"
#include "OvQEnv.h"
#include "OvQSubRobotListData.h"
#include "QtWaitFor.h"
#include "RefusedPort.h"
#include "ScriptedServer.h"
#include "ToolkitTestSupport.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>

namespace {

const QString ROBOT_NAME = QStringLiteral("Alpha");

/// The networked toolkit with its shutdown halves and loop placement in
/// reach; it can be made a central server without a server saying so.
class LifecycleToolkit : public OvQClientRobotToolkit
{
public:
  using OvQClientRobotToolkit::OvQClientRobotToolkit;
  using OvQClientRobotToolkit::finishShutdownClient;

  ~LifecycleToolkit() override
  {
    if (myIsMadeCentral)
      releaseDestroyable(mySubRobotListData);
  }

  bool usesSharedLoop() const { return myUseClientBaseManager; }

  void makeCentral()
  {
    lock();
    mySubRobotListData = new OvQSubRobotListData(robotId(), nullptr);
    unlock();
    myIsMadeCentral = true;
  }

private:
  bool myIsMadeCentral = false;
};

/// Counts the servicing passes of a client base.
struct PassCounter
{
  void count() { ++myCount; }
  std::atomic<int> myCount{0};
};

/// A networked toolkit for the robot "Alpha" at a loopback port, with a
/// pause of 1 ms between attempts.
class ClientToolkitTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myPrefs = OvQClientRobotToolkit::sharedClientRobotUserPrefs();
    myWasRetry = myPrefs->isRetryConnect();
    myWasConnectTimeout = myPrefs->getConnectTimeout();
  }

  void TearDown() override
  {
    myToolkit.reset();
    processPostedEvents();
    myPrefs->setRetryConnect(myWasRetry);
    myPrefs->setConnectTimeout(myWasConnectTimeout);
  }

  LifecycleToolkit *makeToolkit(int port, const QString &password = QStringLiteral("pw"))
  {
    myToolkit = std::make_unique<LifecycleToolkit>(
        OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(QStringLiteral("guest"), password),
        OvQRobotServerInfo(QStringLiteral("127.0.0.1"), port, ROBOT_NAME));
    myToolkit->setConnectionTimeout(1);
    return myToolkit.get();
  }

  /// A toolkit connected to the server, its connect event handled.
  LifecycleToolkit *connectTo(ScriptedServer &server)
  {
    LifecycleToolkit *toolkit = makeToolkit(server.port());
    toolkit->init();
    EXPECT_TRUE(processEventsUntil([&] { return toolkit->isConnected(); }, 30000));
    processPostedEvents();
    return toolkit;
  }

  /// Runs the events for a while, so that late or doubled signals show.
  static void settle(int msecs = 200)
  {
    processEventsUntil([] { return false; }, msecs);
  }

  OvQClientRobotUserPrefs *myPrefs = nullptr;
  bool myWasRetry = true;
  int myWasConnectTimeout = 10;
  std::unique_ptr<LifecycleToolkit> myToolkit;
};

using ClientToolkitLifecycle = ClientToolkitTest;
using ClientToolkitConnectionLoss = ClientToolkitTest;
using ClientToolkitShutdown = ClientToolkitTest;

} // namespace

TEST_F(ClientToolkitLifecycle, HasPasswordOnlyWithAPassword)
{
  EXPECT_FALSE(makeToolkit(7272, QString())->hasPassword());
  EXPECT_FALSE(makeToolkit(7272, QStringLiteral(""))->hasPassword());
  EXPECT_TRUE(makeToolkit(7272, QStringLiteral("pw"))->hasPassword());
}

TEST_F(ClientToolkitLifecycle, InitOnAnInitializedToolkitStartsNothing)
{
  LifecycleToolkit *toolkit = makeToolkit(refusedPort());
  toolkit->setInit(true);
  LogCapture log(OvLog::Normal);
  toolkit->init();
  EXPECT_TRUE(log.contains("OvQClientRobotToolkit::init() already initialized, exiting"));
  EXPECT_EQ(toolkit->getConnectThread(), nullptr);
  EXPECT_EQ(toolkit->getClientBase(), nullptr);
  EXPECT_TRUE(toolkit->isConnectFinished());
}

TEST_F(ClientToolkitLifecycle, InitAnnouncesTheConnectAndStartsTheThread)
{
  myPrefs->setRetryConnect(false);
  LifecycleToolkit *toolkit = makeToolkit(refusedPort());
  QSignalSpy statuses(toolkit, SIGNAL(statusMessageChanged(const QString &)));
  toolkit->init();
  ASSERT_NE(toolkit->getConnectThread(), nullptr);
  ASSERT_NE(toolkit->getClientBase(), nullptr);
  EXPECT_EQ(toolkit->getConnectThread()->objectName(), QStringLiteral("ClientConnectThread"));
  EXPECT_EQ(toolkit->getClientBase()->getConnectTimeout(), myPrefs->getConnectTimeout());
  EXPECT_EQ(QString::fromLatin1(OvQ::getRobotLogPrefix(toolkit->robotId())),
            QStringLiteral("Alpha[%1]: ").arg(toolkit->robotId()));

  ASSERT_TRUE(processEventsUntil([&] { return toolkit->isConnectFinished(); }, 30000));
  processPostedEvents();
  ASSERT_GE(statuses.count(), 1);
  EXPECT_EQ(statuses.at(0).at(0).toString(), QStringLiteral("Connecting to Alpha..."));
  // Retrying is off: one failed attempt ends it.
  EXPECT_EQ(toolkit->getExitErrorCode(), 2);
  EXPECT_TRUE(toolkit->isInitialized());
}

TEST_F(ClientToolkitConnectionLoss, TheFirstCauseGivesItsTextAndOneDisconnect)
{
  struct Case
  {
    const char *label;
    bool isCentral;
    bool isShutdownFirst;
    QString text;
  };
  const Case cases[] = {
      {"robot, shutdown first", false, true, QStringLiteral("Connection closed by robot Alpha.")},
      {"robot, error first", false, false, QStringLiteral("Robot Alpha disconnected after an error.")},
      {"central, shutdown first", true, true,
       QStringLiteral("Connection closed by central server Alpha.")},
      {"central, error first", true, false,
       QStringLiteral("Central server Alpha disconnected after an error.")},
  };
  for (const Case &loss : cases)
  {
    SCOPED_TRACE(loss.label);
    LifecycleToolkit *toolkit = makeToolkit(refusedPort());
    if (loss.isCentral)
      toolkit->makeCentral();
    toolkit->setConnected(true);
    processPostedEvents();
    QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
    QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));
    QSignalSpy initialized(toolkit, SIGNAL(initialized()));

    if (loss.isShutdownFirst)
    {
      toolkit->handleServerShutdown();
      toolkit->handleServerDisconnectOnError();
    }
    else
    {
      toolkit->handleServerDisconnectOnError();
      toolkit->handleServerShutdown();
    }
    processPostedEvents();

    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), loss.text);
    EXPECT_EQ(toolkit->getErrorMessage(), loss.text);
    ASSERT_EQ(connection.count(), 1);
    EXPECT_FALSE(connection.at(0).at(0).toBool());
    EXPECT_FALSE(toolkit->isConnected());
    // Whoever waits for the toolkit stops waiting.
    EXPECT_EQ(initialized.count(), 1);
    EXPECT_TRUE(toolkit->isInitialized());
    myToolkit.reset();
    processPostedEvents();
  }
}

TEST_F(ClientToolkitConnectionLoss, FinishShutdownClientAfterAnErrorReturnsAtOnce)
{
  LifecycleToolkit *toolkit = makeToolkit(refusedPort());
  toolkit->handleServerDisconnectOnError();
  LogCapture log(OvLog::Normal);
  EXPECT_TRUE(toolkit->finishShutdownClient());
  const std::string line = "finishShutdownClient (" + std::to_string(toolkit->robotId()) +
                           ") already shutdown...";
  EXPECT_TRUE(log.contains(line));
  EXPECT_FALSE(log.contains("trying to kill"));
}

TEST_F(ClientToolkitConnectionLoss, ServerShutdownOverLoopbackGivesOneTextAndOneDisconnect)
{
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  LifecycleToolkit *toolkit = connectTo(server);
  ASSERT_TRUE(toolkit->isConnected());
  QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
  QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));

  server.sendPacket(ScriptedServer::SHUTDOWN);
  ASSERT_TRUE(processEventsUntil([&] { return connection.count() >= 1; }, 10000));
  // The server then closes its end too: nothing more may come of it.
  server.closeClient();
  settle();

  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Connection closed by robot Alpha."));
  ASSERT_EQ(connection.count(), 1);
  EXPECT_FALSE(connection.at(0).at(0).toBool());
  EXPECT_TRUE(toolkit->isInitialized());
}

TEST_F(ClientToolkitConnectionLoss, ErrorDisconnectOverLoopbackGivesOneTextAndOneDisconnect)
{
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  LifecycleToolkit *toolkit = connectTo(server);
  ASSERT_TRUE(toolkit->isConnected());
  ASSERT_TRUE(toolkit->usesSharedLoop());
  QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
  QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));

  server.closeClient();
  ASSERT_TRUE(processEventsUntil([&] { return connection.count() >= 1; }, 10000));
  settle();

  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(0).toString(),
            QStringLiteral("Robot Alpha disconnected after an error."));
  ASSERT_EQ(connection.count(), 1);
  EXPECT_FALSE(connection.at(0).at(0).toBool());

  LogCapture log(OvLog::Normal);
  myToolkit.reset();
  EXPECT_TRUE(log.contains("deleting client base"));
}

TEST_F(ClientToolkitConnectionLoss, CentralServerLoopEndsBeforeItsClientBaseGoes)
{
  ScriptedServer server;
  server.addData(200, OvQClientSubRobotListProducer::getPacketName());
  ASSERT_TRUE(server.start());
  LifecycleToolkit *toolkit = connectTo(server);
  ASSERT_TRUE(toolkit->isConnected());
  // A central server runs its own loop thread.
  ASSERT_FALSE(toolkit->usesSharedLoop());

  PassCounter passes;
  OvFunctorC<PassCounter> passCB(&passes, &PassCounter::count);
  toolkit->getClientBase()->addCycleCallback(&passCB);
  ASSERT_TRUE(processEventsUntil([&] { return passes.myCount > 0; }, 10000));

  QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));
  server.closeClient();
  ASSERT_TRUE(processEventsUntil([&] { return connection.count() >= 1; }, 10000));
  EXPECT_EQ(toolkit->getErrorMessage(),
            QStringLiteral("Central server Alpha disconnected after an error."));

  LogCapture log(OvLog::Normal);
  myToolkit.reset();
  EXPECT_TRUE(log.contains("deleting client base"));
  // The loop no longer runs: no pass over the deleted client base follows.
  const int passesAtDeletion = passes.myCount;
  QThread::msleep(100);
  EXPECT_EQ(passes.myCount, passesAtDeletion);
}

TEST_F(ClientToolkitShutdown, WhileConnectingTheThreadQuitsAndNoConnectionChanges)
{
  myPrefs->setRetryConnect(true);
  LifecycleToolkit *toolkit = makeToolkit(refusedPort());
  QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
  QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));
  QSignalSpy aboutToShutdown(toolkit, SIGNAL(aboutToShutdown(int)));
  QSignalSpy shutdownComplete(toolkit, SIGNAL(shutdownComplete(int)));
  toolkit->init();
  // The thread is retrying.
  ASSERT_TRUE(processEventsUntil([&] { return errors.count() >= 2; }, 30000));

  LogCapture log(OvLog::Normal);
  toolkit->startNonBlockingShutdown();
  toolkit->startNonBlockingShutdown();
  EXPECT_TRUE(log.contains("connect thread in progress, quitting..."));
  ASSERT_EQ(aboutToShutdown.count(), 1);
  EXPECT_EQ(aboutToShutdown.at(0).at(0).toInt(), toolkit->robotId());
  EXPECT_TRUE(toolkit->isShuttingDown());
  ASSERT_TRUE(processEventsUntil([&] { return toolkit->isConnectFinished(); }, 30000));

  toolkit->finishNonBlockingShutdown();
  toolkit->finishNonBlockingShutdown();
  settle(50);
  ASSERT_EQ(shutdownComplete.count(), 1);
  EXPECT_EQ(shutdownComplete.at(0).at(0).toInt(), toolkit->robotId());
  EXPECT_EQ(connection.count(), 0);
  EXPECT_FALSE(toolkit->isConnected());
}

TEST_F(ClientToolkitShutdown, AConnectedToolkitDisconnectsAndReportsItOnce)
{
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  LifecycleToolkit *toolkit = connectTo(server);
  ASSERT_TRUE(toolkit->isConnected());
  ASSERT_TRUE(toolkit->isInitialized());
  QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));
  QSignalSpy robotConnection(toolkit, SIGNAL(connectionChanged(int, bool)));
  QSignalSpy shutdownComplete(toolkit, SIGNAL(shutdownComplete(int)));

  toolkit->startNonBlockingShutdown();
  // Emitted at once, not through the event loop.
  ASSERT_EQ(connection.count(), 1);
  EXPECT_FALSE(connection.at(0).at(0).toBool());
  ASSERT_EQ(robotConnection.count(), 1);
  EXPECT_EQ(robotConnection.at(0).at(0).toInt(), toolkit->robotId());
  EXPECT_FALSE(toolkit->isConnected());

  toolkit->finishNonBlockingShutdown();
  EXPECT_EQ(shutdownComplete.count(), 1);
  // The client said goodbye.
  EXPECT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT, 1, 10000));
  settle();
  // Neither the closing connection nor a late event reports it again.
  EXPECT_EQ(connection.count(), 1);
  EXPECT_EQ(toolkit->getErrorMessage(), QString());
  myToolkit.reset();
  EXPECT_TRUE(server.waitUntil([&] { return server.clientClosed(); }, 10000));
}

TEST_F(ClientToolkitShutdown, ShutdownRunsBothHalvesOnce)
{
  LifecycleToolkit *toolkit = makeToolkit(refusedPort());
  QSignalSpy aboutToShutdown(toolkit, SIGNAL(aboutToShutdown(int)));
  QSignalSpy shutdownComplete(toolkit, SIGNAL(shutdownComplete(int)));
  toolkit->shutdown();
  toolkit->shutdown();
  toolkit->handleAboutToQuit();
  EXPECT_EQ(aboutToShutdown.count(), 1);
  EXPECT_EQ(shutdownComplete.count(), 1);
}

TEST_F(ClientToolkitShutdown, AnAttemptUnderWayWhenTheShutdownBeginsIsGivenUpWithItsGoodbye)
{
  // The robot has taken the connection and says nothing yet when the
  // toolkit begins to shut down: the attempt is not waited for (its own
  // time-out is 20 s here) but given up at once, and the server, which
  // would have let the client in later, hears its goodbye as the connection
  // closes. No login is ever sent, and nothing stays open (a robot that
  // serves one client at a time held) until the toolkit is deleted.
  ScriptedServer server;
  server.setSendIntroduction(false);
  ASSERT_TRUE(server.start());
  myPrefs->setRetryConnect(false);
  myPrefs->setConnectTimeout(20);
  LifecycleToolkit *toolkit = makeToolkit(server.port());
  toolkit->init();
  ASSERT_TRUE(processEventsUntil(
      [&] { return toolkit->getClientBase()->getState() == OvClientBase::STATE_OPENED_SOCKET; }, 30000));
  ASSERT_TRUE(server.waitUntil([&] { return server.clientConnected(); }, 10000));
  toolkit->startNonBlockingShutdown();

  EXPECT_TRUE(server.waitUntil([&] { return server.clientClosed(); }, 10000));
  ASSERT_TRUE(processEventsUntil([&] { return toolkit->isConnectFinished(); }, 10000));
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u);
  // Too late for the server to introduce itself.
  server.sendIntroduction();
  processPostedEvents();
  EXPECT_FALSE(server.loginReceived());
  EXPECT_FALSE(toolkit->isConnected());
  EXPECT_NE(toolkit->getClientBase()->getState(), OvClientBase::STATE_CONNECTED);
  toolkit->finishNonBlockingShutdown();
  myToolkit.reset();
  processPostedEvents();
  server.stop();
}

TEST_F(ClientToolkitShutdown, AConnectNoticeHandledOnceTheShutdownBeganClosesTheConnectionWithItsGoodbye)
{
  // The attempt completes and tells the toolkit, but the shutdown begins
  // before the toolkit hears of it: during the pause of a shutdown in two
  // halves, or after the whole of a blocking one, which handles no events.
  // The late notice still closes the connection with its goodbye, rather
  // than leave it open with nothing serving it (and a robot that serves one
  // client at a time held) until the toolkit is deleted, and it hands
  // nothing to the shared loop.
  struct Case
  {
    const char *what;
    bool isBlocking;
  };
  const Case cases[] = {{"during the pause", false}, {"after a blocking shutdown", true}};
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    ScriptedServer server;
    ASSERT_TRUE(server.start());
    myPrefs->setRetryConnect(false);
    const int loopClients = OvQClientBaseManager::getIt()->getClientCount();
    LifecycleToolkit *toolkit = makeToolkit(server.port());
    QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));
    toolkit->init();
    // No GUI events meanwhile: once the attempt has ended, its connect
    // notice waits in the queue.
    ASSERT_TRUE(waitFor(
        [&] {
          return toolkit->getClientBase()->getState() == OvClientBase::STATE_CONNECTED &&
                 toolkit->isConnectFinished();
        },
        30000));
    if (test.isBlocking)
      toolkit->shutdown();
    else
      toolkit->startNonBlockingShutdown();
    processPostedEvents();

    EXPECT_TRUE(server.waitUntil([&] { return server.clientClosed(); }, 10000));
    EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u);
    EXPECT_FALSE(toolkit->isConnected());
    EXPECT_EQ(connection.count(), 0);
    EXPECT_EQ(OvQClientBaseManager::getIt()->getClientCount(), loopClients);
    toolkit->finishNonBlockingShutdown();
    myToolkit.reset();
    processPostedEvents();
    EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u);
    server.stop();
  }
}

TEST_F(ClientToolkitShutdown, AShutdownDuringAConnectAttemptReturnsWhileTheAttemptIsPending)
{
  // A server that accepts the connection and never introduces itself: the
  // attempt would wait for the whole connect time-out. Each case is a robot
  // whose shutdown the environment announces while the attempt is pending:
  // the shutdown returns at once either way; the connecting robot's own
  // gives the attempt up, another robot's leaves it be.
  struct Case
  {
    const char *what;
    bool isOwnRobot;
  };
  const Case cases[] = {
      {"the connecting robot shuts down", true},
      {"another robot shuts down", false},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    ScriptedServer server;
    server.setSendIntroduction(false);
    ASSERT_TRUE(server.start());
    myPrefs->setRetryConnect(false);
    myPrefs->setConnectTimeout(20);
    LifecycleToolkit *toolkit = makeToolkit(server.port());
    OvQEnv *env = OvQEnv::getIt();
    // Registered, so that the environment announces its shutdown; the test
    // still deletes it.
    OvQRobotToolkit::setIt(toolkit);
    QObject::disconnect(toolkit, &OvQRobotToolkit::shutdownComplete, env,
                        qOverload<int>(&OvQEnv::handleToolkitShutdown));
    QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
    toolkit->init();
    // The server accepts before the client thread records its open socket.
    ASSERT_TRUE(processEventsUntil(
        [&] { return toolkit->getClientBase()->getState() == OvClientBase::STATE_OPENED_SOCKET; },
        30000));

    if (testCase.isOwnRobot)
    {
      toolkit->startNonBlockingShutdown();
      toolkit->finishNonBlockingShutdown();
      env->removeToolkit(toolkit->robotId());
    }
    else
    {
      TestRobotToolkit other(env->getNextRobotId(), QStringLiteral("Beta"));
      ASSERT_TRUE(env->addToolkit(&other));
      env->removeToolkit(other.robotId());
    }
    if (testCase.isOwnRobot)
    {
      // Back on the GUI thread at once; the attempt is given up rather than
      // waited for: the connect ends with no help from the server, which
      // sees its client close.
      ASSERT_TRUE(processEventsUntil([&] { return toolkit->isConnectFinished(); }, 10000));
      EXPECT_TRUE(server.waitUntil([&] { return server.clientClosed(); }, 10000));
    }
    else
    {
      // Back on the GUI thread with the attempt still waiting for the
      // server.
      EXPECT_EQ(toolkit->getClientBase()->getState(), OvClientBase::STATE_OPENED_SOCKET);
      EXPECT_FALSE(toolkit->isConnectFinished());
      // The server goes: the attempt ends, and the robot, which still
      // connects, hears of it.
      server.closeClient();
    }
    ASSERT_TRUE(processEventsUntil([&] { return toolkit->isConnectFinished(); }, 30000));
    processPostedEvents();
    if (testCase.isOwnRobot)
    {
      EXPECT_EQ(errors.count(), 0);
      EXPECT_EQ(toolkit->getExitErrorCode(), 0);
    }
    else
    {
      EXPECT_GE(errors.count(), 1);
      EXPECT_EQ(toolkit->getExitErrorCode(), 2);
      env->removeToolkit(toolkit->robotId());
    }
    myToolkit.reset();
    processPostedEvents();
  }
}
