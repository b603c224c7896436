/*
 * Checks how the toolkit of a sub-robot leans on its parent, the toolkit of the central server,
 * and when it may send the operator's login to a host. The first tests use a parent with fixed
 * answers and need no server; they cover delegation, loss of the parent and the reuse of
 * registered toolkits. The login tests connect to a scripted server on the loopback address while
 * scripted answers close the confirmation box. Preferences and remembered hosts are shared by the
 * whole process, so tests put the former back and never reuse an unlisted host.
 */
#include "OvQClientSubRobotToolkit.h"

#include "InertConfigData.h"
#include "LogCapture.h"
#include "MessageBoxAnswers.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQClientSubRobotCommander.h"
#include "OvQEnv.h"
#include "OvQLogUserPrefs.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQScheduleData.h"
#include "OvQTaskListData.h"

#include "QtWaitFor.h"
#include "ScriptedServer.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

/// The central server's toolkit as a sub-robot sees it: its connection id,
/// server configuration and schedule data.
class ParentToolkit : public TestRobotToolkit
{
public:
  // Takes a fresh id from the environment, so parents of different tests in one process do not
  // share a robot id.
  ParentToolkit() : TestRobotToolkit(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Central"))
  {
    setCentralServer(true);
    myServerConfig = std::make_unique<InertConfigData>(robotId());
    mySchedule = std::make_unique<OvQScheduleData>(QStringLiteral("schedule"), QStringLiteral("Schedule"),
                                                   false);
    mySchedTasks = std::make_unique<OvQTaskListData>(QStringLiteral("tasks"), 0, 0);
  }
  // Differs from 0, which the sub-robot reports once its parent is gone, so the two answers cannot
  // be mixed up.
  int connectionId() const override { return 42; }
  OvQConfigData *getServerConfigData() override { return myServerConfig.get(); }
  OvQScheduleData *getScheduleData() override { return mySchedule.get(); }
  OvQTaskListData *getSchedTaskListData() override { return mySchedTasks.get(); }

  // Owned by the parent and deleted with it. The members are public so that tests can compare the
  // addresses a sub-robot hands out with these.
  std::unique_ptr<OvQConfigData> myServerConfig;
  std::unique_ptr<OvQScheduleData> mySchedule;
  std::unique_ptr<OvQTaskListData> mySchedTasks;
};

// No name is given, so the toolkit has to build one from host and port: "robot7" and 7300 give
// "robot7:7300".
OvQRobotServerInfo serverInfo()
{
  return OvQRobotServerInfo(QStringLiteral("robot7"), 7300, QString());
}

} // namespace

// The toolkit is never initialized here, so the connection id, configuration and schedule can only
// have come from the parent.
TEST(OvQClientSubRobotToolkit, AnswersFromItsParentWhileItLives)
{
  auto parent = std::make_unique<ParentToolkit>();
  OvQClientSubRobotToolkit toolkit(OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(), serverInfo(),
                                   parent.get());
  EXPECT_TRUE(toolkit.isSubRobot());
  EXPECT_EQ(toolkit.parentRobotId(), parent->robotId());
  EXPECT_EQ(toolkit.centralServerRobotId(), parent->robotId());
  EXPECT_EQ(toolkit.connectionId(), 42);
  EXPECT_EQ(toolkit.getServerConfigData(), parent->myServerConfig.get());
  // Its own server offers no schedules (it is not even connected).
  EXPECT_EQ(toolkit.getScheduleData(), parent->mySchedule.get());
  EXPECT_EQ(toolkit.getSchedTaskListData(), parent->mySchedTasks.get());
  EXPECT_EQ(toolkit.robotName(), QStringLiteral("robot7:7300"));
}

// The toolkit outlives its parent, which can happen when the central server's toolkit is closed
// first. Delegating getters must notice this and not follow the old pointer.
TEST(OvQClientSubRobotToolkit, AnswersZeroOrNullOnceItsParentIsGone)
{
  auto parent = std::make_unique<ParentToolkit>();
  OvQClientSubRobotToolkit toolkit(OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(), serverInfo(),
                                   parent.get());
  // From here on a plain pointer kept by the sub-robot would dangle; getParent() has to become
  // null without being told.
  parent.reset();
  EXPECT_EQ(toolkit.getParent(), nullptr);
  EXPECT_EQ(toolkit.parentRobotId(), 0);
  EXPECT_EQ(toolkit.centralServerRobotId(), 0);
  EXPECT_EQ(toolkit.connectionId(), 0);
  EXPECT_EQ(toolkit.getServerConfigData(), nullptr);
  EXPECT_EQ(toolkit.getScheduleData(), nullptr);
  EXPECT_EQ(toolkit.getSchedTaskListData(), nullptr);
  // Being a sub-robot is a property of the class, not of a living parent.
  EXPECT_TRUE(toolkit.isSubRobot());
}

// create() has three outcomes: a new toolkit for a free id, the registered one if it is a
// sub-robot toolkit, and null if the id belongs to another kind of toolkit.
TEST(OvQClientSubRobotToolkit, CreateReusesOnlyARegisteredSubRobot)
{
  ParentToolkit parent;
  OvQEnv *env = OvQEnv::getIt();

  int freshId = env->getNextRobotId();
  std::unique_ptr<OvQClientSubRobotToolkit> fresh(
      OvQClientSubRobotToolkit::create(freshId, OvQUserInfo(), serverInfo(), &parent));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->robotId(), freshId);
  // Made, not registered.
  EXPECT_EQ(env->getToolkit(freshId), nullptr);

  // Now the id is registered. The second create() passes a null parent, yet the existing toolkit
  // comes back with its first parent untouched.
  OvQRobotToolkit::setIt(fresh.get());
  EXPECT_EQ(OvQClientSubRobotToolkit::create(freshId, OvQUserInfo(), serverInfo(), nullptr),
            fresh.get());
  EXPECT_EQ(fresh->parentRobotId(), parent.robotId());
  // Unregistered while still alive, so that the registry keeps no pointer to an object the
  // unique_ptr deletes at the end of the test.
  env->removeToolkit(freshId);

  // A plain client toolkit occupies the id. Handing it out as a sub-robot toolkit would be a wrong
  // cast, so null is expected.
  OvQClientRobotToolkit plain(env->getNextRobotId(), OvQUserInfo(), serverInfo());
  OvQRobotToolkit::setIt(&plain);
  EXPECT_EQ(OvQClientSubRobotToolkit::create(plain.robotId(), OvQUserInfo(), serverInfo(), &parent),
            nullptr);
  env->removeToolkit(plain.robotId());

  // Id 0 belongs to the null toolkit, which is no sub-robot toolkit either.
  EXPECT_EQ(OvQClientSubRobotToolkit::create(0, OvQUserInfo(), serverInfo(), &parent), nullptr);
  processPostedEvents();
}

namespace {

// The refusal test searches the log and the error message for this text, so it must be a word that
// does not turn up there for another reason.
const char *const PASSWORD = "Secret-4711";

/// Sub-robot toolkits of the central server "Central" (host "localhost"),
/// logging in as "guest". The operator's robot servers are
/// "central.example" and "127.0.0.1:7300". Hosts that the operator has to
/// confirm are remembered for the whole process, so every test uses hosts
/// of its own (textual forms of the loopback address).
class SubRobotLoginTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The server list and the retry setting belong to the process, not to this test; the old
    // values are kept for TearDown().
    myServers = OvQEnv::getIt()->getRobotServerUserPrefs();
    myWasCurrent = myServers->getCurrent();
    myServers->setCurrent(QStringLiteral("central.example, 127.0.0.1:7300"));
    myClientPrefs = OvQClientRobotToolkit::sharedClientRobotUserPrefs();
    myWasRetry = myClientPrefs->isRetryConnect();
    myClientPrefs->setRetryConnect(false);
    myCentral = std::make_unique<OvQClientRobotToolkit>(
        OvQEnv::getIt()->getNextRobotId(), user(),
        OvQRobotServerInfo(QStringLiteral("localhost"), 7272, QStringLiteral("Central")));
  }

  void TearDown() override
  {
    // Sub-robots go before the central toolkit they point to, and both go before the preferences
    // they use are put back.
    myToolkits.clear();
    myCentral.reset();
    processPostedEvents();
    myServers->setCurrent(myWasCurrent);
    myClientPrefs->setRetryConnect(myWasRetry);
  }

  static OvQUserInfo user()
  {
    return OvQUserInfo(QStringLiteral("guest"), QString::fromLatin1(PASSWORD));
  }

  // The result is owned by myToolkits and valid until that list is cleared. The caller still has
  // to run init(), which starts the login.
  OvQClientSubRobotToolkit *makeSubRobot(const QString &host, int port,
                                         const OvQUserInfo &userInfo = user())
  {
    myToolkits.push_back(std::make_unique<OvQClientSubRobotToolkit>(
        OvQEnv::getIt()->getNextRobotId(), userInfo,
        OvQRobotServerInfo(host, port, QStringLiteral("Bravo")), myCentral.get()));
    myToolkits.back()->setConnectionTimeout(1);
    return myToolkits.back().get();
  }

  /// The server saw the login of "guest".
  static bool loggedIn(ScriptedServer &server)
  {
    // The user name is compared only after a login has arrived; a time-out ends the expression
    // before that.
    return server.waitUntil([&] { return server.loginReceived(); }, 30000) &&
           server.loginUser() == "guest";
  }

  OvQRobotServerUserPrefs *myServers = nullptr;
  QString myWasCurrent;
  OvQClientRobotUserPrefs *myClientPrefs = nullptr;
  bool myWasRetry = true;
  std::unique_ptr<OvQClientRobotToolkit> myCentral;
  std::vector<std::unique_ptr<OvQClientSubRobotToolkit>> myToolkits;
};

} // namespace

TEST_F(SubRobotLoginTest, HostsTheOperatorKnowsGetTheLoginWithoutAQuestion)
{
  struct Case
  {
    const char *label;
    QString host;
    OvQUserInfo userInfo;
  };
  const Case cases[] = {
      {"the central server's own host", QStringLiteral("localhost"), user()},
      {"a robot server of the operator's, on another port", QStringLiteral("127.0.0.1"), user()},
      {"the central server's host in capitals", QStringLiteral("LocalHost"), user()},
      // Without a user name or password there is nothing to give away.
      {"no credentials", QStringLiteral("2130706433"), OvQUserInfo()},
  };
  // Answer 0 is the button "Do Not Connect": a question that should not be asked would also keep
  // the login from arriving.
  MessageBoxAnswers answers(0);
  for (const Case &login : cases)
  {
    SCOPED_TRACE(login.label);
    ScriptedServer server;
    ASSERT_TRUE(server.start());
    OvQClientSubRobotToolkit *toolkit = makeSubRobot(login.host, server.port(), login.userInfo);
    toolkit->init();
    EXPECT_NE(toolkit->getConnectThread(), nullptr);
    EXPECT_TRUE(server.waitUntil([&] { return server.loginReceived(); }, 30000));
    // Counted after the login has arrived, so a question asked at any time before it would show.
    EXPECT_EQ(answers.count(), 0);
    // The toolkit must be gone before its server, which ends with this turn of the loop.
    myToolkits.clear();
    processPostedEvents();
  }
}

// "127.1" reaches the loopback address but matches no listed host as text, so the operator is
// asked although the server is local.
TEST_F(SubRobotLoginTest, AnotherHostIsConfirmedOnceAndThenConnects)
{
  // Answer 1 is the index of "Connect" in the button list checked below.
  MessageBoxAnswers answers(1);
  ScriptedServer first;
  ScriptedServer second;
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(second.start());

  makeSubRobot(QStringLiteral("127.1"), first.port())->init();
  // The box is answered inside init(), so the count is right at once. Without a box the checks of
  // its text would mean nothing, hence the assertion.
  ASSERT_EQ(answers.count(), 1);
  EXPECT_TRUE(answers.lastText().contains(QStringLiteral("127.1")));
  EXPECT_TRUE(answers.lastText().contains(QStringLiteral("Central")));
  EXPECT_EQ(answers.lastButtons(),
            QStringList({QStringLiteral("Do Not Connect"), QStringLiteral("Connect")}));
  EXPECT_TRUE(loggedIn(first));

  // The same host again, on another port: the answer stands.
  makeSubRobot(QStringLiteral("127.1"), second.port())->init();
  EXPECT_EQ(answers.count(), 1);
  EXPECT_TRUE(loggedIn(second));
}

TEST_F(SubRobotLoginTest, ARefusedHostGetsNoLoginAndTheToolkitEnds)
{
  MessageBoxAnswers answers(0);
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  LogCapture log(OvLog::Verbose);

  // The second turn uses a new toolkit for the same host. The remembered refusal must end it in
  // the same way, with the count of boxes still at 1.
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    OvQClientSubRobotToolkit *toolkit = makeSubRobot(QStringLiteral("127.0.1"), server.port());
    QSignalSpy initialized(toolkit, SIGNAL(initialized()));
    toolkit->init();
    // Asked the first time only; the refusal stands.
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(toolkit->getConnectThread(), nullptr);
    EXPECT_EQ(toolkit->getClientBase(), nullptr);
    EXPECT_EQ(toolkit->getExitErrorCode(), 4);
    // A refused toolkit still reports itself initialized, so that code waiting for the signal is
    // released and can read the error.
    EXPECT_TRUE(toolkit->isInitialized());
    EXPECT_TRUE(toolkit->getErrorMessage().contains(QStringLiteral("127.0.1")));
    EXPECT_FALSE(toolkit->getErrorMessage().contains(QString::fromLatin1(PASSWORD)));
    // The signal is posted, not emitted inside init(), so the spy is read after the events have
    // run.
    processPostedEvents();
    EXPECT_EQ(initialized.count(), 1);
  }
  // A box closed without an answer counts as a refusal.
  answers.setAnswer(-1);
  OvQClientSubRobotToolkit *unanswered = makeSubRobot(QStringLiteral("0x7f000001"), server.port());
  unanswered->init();
  EXPECT_EQ(answers.count(), 2);
  EXPECT_EQ(unanswered->getExitErrorCode(), 4);

  // The condition is never true, so the loop runs its full time. A connection made by mistake gets
  // the chance to reach the server before the zero is checked.
  processEventsUntil([] { return false; }, 300);
  EXPECT_EQ(server.connections(), 0);
  EXPECT_FALSE(server.loginReceived());
  EXPECT_TRUE(log.contains("127.0.1"));
  EXPECT_FALSE(log.contains(PASSWORD));
}

// Follows the commander through the life of a connection: null before init(), null while
// connecting, then one object that stays the same even when the parent goes.
TEST(OvQClientSubRobotToolkitCommander, MadeOnceOverTheOwnConnectionAndTraced)
{
  OvQLogUserPrefs *logPrefs = OvQEnv::getIt()->getLogUserPrefs();
  ASSERT_NE(logPrefs, nullptr);
  const bool wasTracing = logPrefs->isTraceCommands();
  // Must be on before the commander is made, since the test expects the new commander to trace
  // already.
  logPrefs->setTraceCommands(true);
  OvQClientRobotUserPrefs *clientPrefs = OvQClientRobotToolkit::sharedClientRobotUserPrefs();
  const bool wasRetry = clientPrefs->isRetryConnect();
  clientPrefs->setRetryConnect(false);
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  {
    // The block ends the toolkit's life before the remaining events are run and the preferences
    // are put back.
    auto parent = std::make_unique<ParentToolkit>();
    // No credentials: nothing to confirm.
    OvQClientSubRobotToolkit toolkit(OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(),
                                     OvQRobotServerInfo(QStringLiteral("127.0.0.1"), server.port(),
                                                        QString()),
                                     parent.get());
    // No client base yet: a commander could never send.
    EXPECT_EQ(toolkit.getRobotCommander(), nullptr);
    toolkit.init();
    // Connecting: which commands the server offers is not known yet.
    EXPECT_EQ(toolkit.getRobotCommander(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return toolkit.isConnected(); }, 30000));
    OvQRobotCommander *commander = toolkit.getRobotCommander();
    auto *subCommander = qobject_cast<OvQClientSubRobotCommander *>(commander);
    ASSERT_NE(subCommander, nullptr);
    EXPECT_TRUE(subCommander->isTraceCommands());
    EXPECT_EQ(toolkit.getRobotCommander(), commander);
    // The commander works over the sub-robot's own connection, so losing the parent must neither
    // remove nor replace it.
    parent.reset();
    EXPECT_EQ(toolkit.getRobotCommander(), commander);
    // Lets the connection attempt come to its end before the toolkit is destroyed; the result is
    // not checked, as this is cleanup.
    processEventsUntil([&] { return toolkit.isConnectFinished(); }, 30000);
  }
  processPostedEvents();
  logPrefs->setTraceCommands(wasTracing);
  clientPrefs->setRetryConnect(wasRetry);
}
