/*
 * Runs a networked toolkit's connect thread against loopback servers that refuse, reject, drop,
 * accept or ignore it, and checks how each connect ends: error text, exit code, initialized flag
 * and the connect events that reach the toolkit. The fixture builds the toolkit, counts its events
 * through an event filter and puts back the shared preferences. A test first sets the preferences
 * and the server's script, then calls init(), then runs the events until the thread is done,
 * because what the thread posts is delivered only by the test's own event loop.
 */
#include "OvQClientConnectThread.h"

#include "LogCapture.h"
#include "LoopbackListener.h"
#include "OvClientBase.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"
#include "OvQRobotServerUserPrefs.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RefusedPort.h"
#include "ScriptedServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QSignalSpy>

#include <memory>

namespace {

// The text of the first failure. Later failures append dots to it, so the comparison needs it
// exact, line break included.
const QString RETRYING = QStringLiteral("Could not connect to robot Alpha.\nRetrying...");
// Matches in the captured messages count logged attempts, not attempts made: while retrying, 103
// attempts give three lines.
const char *const ATTEMPT_LINE = "blockingConnect (";

/// Counts the connect events that reach an object.
class ConnectEventCounter : public QObject
{
public:
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT))
      ++myCount;
    // False lets the event travel on to the toolkit, which must still handle it to become
    // connected; true would swallow it here.
    return false;
  }
  int myCount = 0;
};

/// A networked toolkit for the robot "Alpha" at a loopback port, with a
/// pause of 1 ms between attempts, watched for its connect events.
class ConnectThreadTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The toolkit's init follows the log preferences; the first to make
    // them sets the log up, Qt's message handler included, so they are
    // made before any test captures messages.
    OvQEnv::getIt()->getLogUserPrefs();
    // These preferences outlive the test and are shared, so the values found now are kept for
    // TearDown to put back.
    myPrefs = OvQClientRobotToolkit::sharedClientRobotUserPrefs();
    myWasRetry = myPrefs->isRetryConnect();
    myServerPrefs = OvQEnv::getIt()->getRobotServerUserPrefs();
    myWasShowDetails = myServerPrefs->isShowAndLogPassword();
  }

  void TearDown() override
  {
    // The toolkit goes first, so that a thread still retrying has ended before the retry option
    // changes back.
    myToolkit.reset();
    myPrefs->setRetryConnect(myWasRetry);
    myServerPrefs->setShowAndLogPassword(myWasShowDetails);
  }

  // Builds a toolkit under a fresh robot id and keeps it in the fixture. The returned pointer is
  // borrowed: it dangles after the next call or a reset of myToolkit.
  OvQClientRobotToolkit *makeToolkit(int port, const QString &password = QStringLiteral("pw"))
  {
    myToolkit = std::make_unique<OvQClientRobotToolkit>(
        OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(QStringLiteral("guest"), password),
        OvQRobotServerInfo(QStringLiteral("127.0.0.1"), port, QStringLiteral("Alpha")));
    // This is the pause between attempts, not the limit of a single attempt; that one comes from
    // setConnectTimeout() of the preferences.
    myToolkit->setConnectionTimeout(1);
    // Installed before the caller can run init(), so that no connect event slips past the counter.
    myToolkit->installEventFilter(&myCounter);
    return myToolkit.get();
  }

  /// Runs the events until the connect thread has ended and everything it
  /// posted was delivered.
  bool waitForThreadEnd(int timeoutMs = 30000)
  {
    bool ended = processEventsUntil(
        [&] {
          // No thread yet counts as not ended, so a toolkit whose init() was not called runs into
          // the time-out and gives false.
          return myToolkit->getConnectThread() != nullptr &&
                 myToolkit->getConnectThread()->isFinished();
        },
        timeoutMs);
    // The thread may post something just before it finishes; without this last round a test could
    // count events that are still queued.
    processPostedEvents();
    return ended;
  }

  OvQClientRobotUserPrefs *myPrefs = nullptr;
  OvQRobotServerUserPrefs *myServerPrefs = nullptr;
  bool myWasRetry = true;
  bool myWasShowDetails = false;
  // Declared before myToolkit, and so destroyed after it: the toolkit never has a filter that is
  // already gone.
  ConnectEventCounter myCounter;
  std::unique_ptr<OvQClientRobotToolkit> myToolkit;
};

} // namespace

// Each failure adds a dot until there are one hundred; from then on the text stays the same and no
// further change is signalled.
TEST_F(ConnectThreadTest, RetryMessageGainsOneDotPerFailureUpToOneHundred)
{
  QtMessageCapture messages;
  myPrefs->setRetryConnect(true);
  OvQClientRobotToolkit *toolkit = makeToolkit(refusedPort());
  QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
  toolkit->init();
  // Attempts 1, 52 and 103 are the logged ones; by the third the message
  // has long been full.
  ASSERT_TRUE(processEventsUntil([&] { return messages.count(ATTEMPT_LINE) >= 3; }, 60000));
  processPostedEvents();

  // Failure 1 shows the message without a dot and failure 101 shows it with 100, which makes 101
  // different texts. Failures after that emit nothing, so the count stays put however many
  // attempts have run.
  ASSERT_EQ(errors.count(), 1 + OvQClientConnectThread::MAX_RETRY_DOTS);
  for (int i = 0; i < errors.count(); ++i)
    EXPECT_EQ(errors.at(i).at(0).toString(), RETRYING + QString(i, '.')) << "failure " << i + 1;
  EXPECT_EQ(toolkit->getErrorMessage(), RETRYING + QString(100, '.'));
  // Retrying is not an ending: the toolkit stays uninitialized and its exit code stays 0 for as
  // long as the thread goes on.
  EXPECT_FALSE(toolkit->isInitialized());
  EXPECT_EQ(toolkit->getExitErrorCode(), 0);
  EXPECT_EQ(myCounter.myCount, 0);
}

// With retrying off, the first refusal is final. Initialized then means that the start-up is over,
// not that there is a connection, which is why it goes together with exit code 2.
TEST_F(ConnectThreadTest, RetryingOffEndsAfterOneAttemptWithCodeTwo)
{
  QtMessageCapture messages;
  myPrefs->setRetryConnect(false);
  OvQClientRobotToolkit *toolkit = makeToolkit(refusedPort());
  toolkit->init();
  ASSERT_TRUE(waitForThreadEnd());
  EXPECT_EQ(messages.count(ATTEMPT_LINE), 1);
  EXPECT_EQ(toolkit->getErrorMessage(), QStringLiteral("Cannot connect to robot Alpha."));
  EXPECT_EQ(toolkit->getExitErrorCode(), 2);
  EXPECT_TRUE(toolkit->isInitialized());
  EXPECT_EQ(myCounter.myCount, 0);
}

TEST_F(ConnectThreadTest, RejectionsEndWithTheirCodeAndText)
{
  // The reason and text are what the server sends with its rejection; the message and code are
  // what the toolkit must end with. For reason 2 the server's text appears in the message, between
  // the brackets.
  struct Case
  {
    int reason;
    std::string text;
    QString message;
    int code;
  };
  const Case cases[] = {
      {1, "", QStringLiteral("Invalid user/password for Alpha"), 1},
      {2, "Central One",
       QStringLiteral(
           "Robot Alpha does not allow direct connections. Use the central server (Central One) instead."),
       3},
      {9, "", QStringLiteral("The connection to Alpha was rejected for unknown reasons.  Please consult your "
                             "robot administrator."),
       4},
  };
  for (const Case &rejection : cases)
  {
    SCOPED_TRACE(rejection.reason);
    ScriptedServer server;
    server.setReject(rejection.reason, rejection.text);
    ASSERT_TRUE(server.start());
    // The counter belongs to the fixture and outlives each toolkit, so every case starts it from
    // zero.
    myCounter.myCount = 0;
    OvQClientRobotToolkit *toolkit = makeToolkit(server.port());
    QSignalSpy initialized(toolkit, SIGNAL(initialized()));
    toolkit->init();
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(toolkit->getErrorMessage(), rejection.message);
    EXPECT_EQ(toolkit->getExitErrorCode(), rejection.code);
    EXPECT_TRUE(toolkit->isInitialized());
    // A rejection emits the signal too, and just once, so whoever waits for the start-up is
    // released.
    EXPECT_EQ(initialized.count(), 1);
    EXPECT_FALSE(toolkit->isConnected());
    EXPECT_EQ(myCounter.myCount, 0);
    // The toolkit must go before the server it talked to, which ends with this round of the loop.
    myToolkit.reset();
  }
}

TEST_F(ConnectThreadTest, RejectedUserIsLoggedWithoutThePassword)
{
  const char *const password = "Sesame-7731";
  // This option makes the log name the rejected user. Even then the password may appear neither in
  // the log, nor in Qt's messages, nor in the text shown to the user.
  myServerPrefs->setShowAndLogPassword(true);
  ScriptedServer server;
  // The server knows the same user under another password, so the login is refused as invalid and
  // ends with code 1.
  server.setCredentials("guest", "other");
  ASSERT_TRUE(server.start());
  LogCapture log(OvLog::Verbose);
  QtMessageCapture messages;
  OvQClientRobotToolkit *toolkit = makeToolkit(server.port(), QString::fromLatin1(password));
  toolkit->init();
  ASSERT_TRUE(waitForThreadEnd());
  EXPECT_EQ(toolkit->getExitErrorCode(), 1);
  EXPECT_TRUE(log.contains("Robot Alpha rejected connection for user \"guest\""));
  EXPECT_FALSE(log.contains(password));
  EXPECT_FALSE(log.contains("password["));
  EXPECT_FALSE(messages.contains(QString::fromLatin1(password)));
  EXPECT_FALSE(toolkit->getErrorMessage().contains(QString::fromLatin1(password)));
}

// The counterpart of the test before: the rejection and its code 1 are the same, only the log line
// about the user is gone.
TEST_F(ConnectThreadTest, RejectedUserIsNotLoggedWithoutTheOption)
{
  myServerPrefs->setShowAndLogPassword(false);
  ScriptedServer server;
  server.setReject(1);
  ASSERT_TRUE(server.start());
  LogCapture log(OvLog::Verbose);
  OvQClientRobotToolkit *toolkit = makeToolkit(server.port());
  toolkit->init();
  ASSERT_TRUE(waitForThreadEnd());
  EXPECT_EQ(toolkit->getExitErrorCode(), 1);
  EXPECT_FALSE(log.contains("rejected connection for user"));
}

TEST_F(ConnectThreadTest, ConnectionLostWhileConnectingEndsAsFinished)
{
  ScriptedServer server;
  // Without the data list the attempt cannot complete, so the close on login surely falls in the
  // middle of it.
  server.setAutoSendDataList(false);
  server.onCommand(ScriptedServer::CLIENT_LOGIN,
                   [](ScriptedServer &scripted, const ScriptedPacket &) { scripted.closeClient(); });
  ASSERT_TRUE(server.start());
  OvQClientRobotToolkit *toolkit = makeToolkit(server.port());
  QSignalSpy initialized(toolkit, SIGNAL(initialized()));
  toolkit->init();
  ASSERT_TRUE(waitForThreadEnd());
  // The connection was made and then dropped, so the state tells of a loss, not of a refusal, and
  // the message differs from that of a refused port.
  EXPECT_EQ(toolkit->getClientBase()->getState(), OvClientBase::STATE_LOST_CONNECTION);
  EXPECT_EQ(toolkit->getErrorMessage(), QStringLiteral("The connection to Alpha was lost."));
  // Finished like every other ending, so that nothing waits for it.
  EXPECT_EQ(toolkit->getExitErrorCode(), 2);
  EXPECT_TRUE(toolkit->isInitialized());
  EXPECT_EQ(initialized.count(), 1);
  EXPECT_EQ(myCounter.myCount, 0);
}

TEST_F(ConnectThreadTest, SuccessPostsTheConnectEventOnce)
{
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  OvQClientRobotToolkit *toolkit = makeToolkit(server.port());
  QSignalSpy connected(toolkit, SIGNAL(connectionChanged(bool)));
  toolkit->init();
  ASSERT_TRUE(waitForThreadEnd());
  // The end of the thread is not yet the connection: isConnected() turns true only when the
  // toolkit has handled the posted event.
  ASSERT_TRUE(processEventsUntil([&] { return toolkit->isConnected(); }));
  processPostedEvents();
  EXPECT_EQ(myCounter.myCount, 1);
  EXPECT_EQ(connected.count(), 1);
  EXPECT_TRUE(toolkit->isInitialized());
  EXPECT_EQ(toolkit->getExitErrorCode(), 0);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_TRUE(toolkit->getErrorMessage().isEmpty());
}

TEST_F(ConnectThreadTest, QuitDuringAnAttemptPostsNothingEvenOnSuccess)
{
  ScriptedServer server;
  // Holding back the data list stops the attempt at a known point, after the login and before
  // success.
  server.setAutoSendDataList(false);
  ASSERT_TRUE(server.start());
  OvQClientRobotToolkit *toolkit = makeToolkit(server.port());
  toolkit->init();
  // Only once the login has arrived is it certain that the quit falls inside the attempt and not
  // before it.
  ASSERT_TRUE(server.waitUntil([&] { return server.loginReceived(); }, 30000));
  toolkit->getConnectThread()->handleQuit();
  // The attempt now succeeds.
  server.sendDataList();
  ASSERT_TRUE(waitForThreadEnd());
  EXPECT_EQ(myCounter.myCount, 0);
  EXPECT_FALSE(toolkit->isConnected());
}

// A quit, or the toolkit letting go, while an attempt waits for a server
// that takes the connection and never answers: the attempt is given up at
// once, its socket closed, and the connect ends. Nothing waits for the
// attempt's own time-out (a minute here; without one, for ever), neither
// the connect nor the pool's end at the program's close.
TEST_F(ConnectThreadTest, QuitOrLetGoDuringAnAttemptToASilentServerAbandonsIt)
{
  const int wasTimeout = myPrefs->getConnectTimeout();
  // Sixty seconds is three times the 20 seconds allowed below, so an attempt that merely ran out
  // its own time would fail the test.
  myPrefs->setConnectTimeout(60);
  for (const char *how : {"quit", "let go", "program end"})
  {
    SCOPED_TRACE(how);
    LoopbackListener silent;
    ASSERT_NE(silent.port(), 0);
    OvQClientRobotToolkit *toolkit = makeToolkit(silent.port());
    OvQRobotToolkit::setIt(toolkit);
    QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
    toolkit->init();
    // The server has the connection: the attempt waits for its answer.
    ASSERT_TRUE(processEventsUntil([&] { return silent.hasConnection(); }, 30000));
    QElapsedTimer clock;
    clock.start();
    if (std::string(how) == "quit")
      toolkit->getConnectThread()->handleQuit();
    else if (std::string(how) == "let go")
      OvQEnv::getIt()->removeToolkit(toolkit->robotId());
    else
      OvQClientConnectThread::stopPool();
    // Generous for a loaded machine, and far below the attempt's minute.
    ASSERT_TRUE(waitForThreadEnd(20000));
    EXPECT_LT(clock.elapsed(), 20000);
    // Giving up an attempt is not a failed connect, so no error text may appear.
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(myCounter.myCount, 0);
    EXPECT_FALSE(toolkit->isConnected());
    // In the "let go" round the toolkit has been removed already; the other two rounds take it out
    // here, before it is destroyed.
    OvQEnv::getIt()->removeToolkit(toolkit->robotId());
    myToolkit.reset();
  }
  myPrefs->setConnectTimeout(wasTimeout);
}

TEST_F(ConnectThreadTest, ToolkitShutdownBeforeTheAttemptReportsNothing)
{
  ScriptedServer server;
  // Had the attempt been made, this rejection would have left a message and exit code 1; neither
  // shows up below.
  server.setReject(1);
  ASSERT_TRUE(server.start());
  OvQClientRobotToolkit *toolkit = makeToolkit(server.port());
  OvQRobotToolkit::setIt(toolkit);
  QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
  toolkit->init();
  // Inside the thread's first pause: the environment lets the toolkit go.
  OvQEnv::getIt()->removeToolkit(toolkit->robotId());
  ASSERT_TRUE(waitForThreadEnd());
  EXPECT_EQ(errors.count(), 0);
  EXPECT_EQ(toolkit->getExitErrorCode(), 0);
  EXPECT_FALSE(toolkit->isInitialized());
  EXPECT_EQ(myCounter.myCount, 0);
}

TEST_F(ConnectThreadTest, DestroyingTheToolkitWhileRetryingEndsTheThread)
{
  myPrefs->setRetryConnect(true);
  OvQClientRobotToolkit *toolkit = makeToolkit(refusedPort());
  QSignalSpy errors(toolkit, SIGNAL(errorMessageChanged(const QString &)));
  toolkit->init();
  // Three failures prove that the thread is in the midst of retrying, not still before its first
  // attempt.
  ASSERT_TRUE(processEventsUntil([&] { return errors.count() >= 3; }, 30000));
  // A QPointer turns null when its object is destroyed, so the thread can still be asked about
  // after the toolkit is gone.
  QPointer<OvQClientConnectThread> thread = toolkit->getConnectThread();
  myToolkit.reset();
  // No events are run after the reset, so the thread object must have been destroyed by the time
  // the toolkit's destruction returned.
  EXPECT_TRUE(thread.isNull());
}
