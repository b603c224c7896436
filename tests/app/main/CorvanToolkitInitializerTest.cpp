// The toolkit initializer's start-up road with scripted robots: connection
// passes over the splash's servers, the start-up toolkit, postponed robots
// behind a central server, failed and cancelled passes, and direct
// connections made later.

#include "InitializerTestFixture.h"

#include "CorvanToolkitInitStatusMonitor.h"

#include "OvQEnv.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {
RobotScript initializing()
{
  return RobotScript();
}

// The text is what the splash shows after "error: ", so a test can give its own and look for
// exactly that.
RobotScript refusing(const QString &errorText = QStringLiteral("Login refused."))
{
  RobotScript script;
  script.outcome = RobotScript::REFUSE;
  script.errorText = errorText;
  return script;
}

// A robot of this kind does not finish on its own. A test can end the silence by calling
// finishInit on its toolkit, as the test of the postponed robot does.
RobotScript silent()
{
  RobotScript script;
  script.outcome = RobotScript::SILENT;
  return script;
}

// The order of the list matters: the robots join the start-up toolkit in this order, behind the
// central server itself.
RobotScript central(const QList<OvQRobotServerInfo> &robots)
{
  RobotScript script;
  script.isCentral = true;
  script.subRobots = robots;
  return script;
}

OvQRobotServerInfo subRobot(const char *host, const char *name)
{
  return OvQRobotServerInfo(QString::fromLatin1(host), 7272, QString::fromLatin1(name));
}

// Gives the robots joined in the start-up toolkit, in their order. An id without a toolkit, or
// with one of another class, fails the cast and gives a list holding -1, so a comparison fails
// readably instead of crashing, and the case is not mistaken for a start-up toolkit without
// members.
QList<int> memberIds(int startupRobotId)
{
  auto *startup = dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(startupRobotId));
  return startup != nullptr ? startup->getMemberIds() : QList<int>{-1};
}
}

TEST_F(InitializerTest, OneRobotMakesAStartupToolkitWhoseIdIsTheStartupRobotId)
{
  initializer->scripts[QStringLiteral("robotA")] = initializing();
  FakeStartupSplash *window = makeSplash({QStringLiteral("robotA")});

  // The call comes back when the pass is over, so the checks need no waiting of their own.
  ASSERT_TRUE(initializer->startup(window, nullptr));

  ScriptedRobotToolkit *robot = initializer->scripted(QStringLiteral("robotA"));
  ASSERT_NE(robot, nullptr);
  const int startupId = initializer->startupRobotId();
  EXPECT_NE(startupId, 0);
  // The start-up toolkit has an id of its own even for a single robot; the robot is its member and
  // keeps its separate id.
  EXPECT_NE(startupId, robot->robotId());
  EXPECT_TRUE(initializer->isTempStartupToolkit());
  EXPECT_EQ(memberIds(startupId), QList<int>{robot->robotId()});
  EXPECT_TRUE(OvQEnv::getIt()->getToolkit(startupId)->isInitialized());
  // The robot logged in with what the splash holds.
  EXPECT_EQ(robot->userInfo().getUserName(), QStringLiteral("operator"));
  EXPECT_TRUE(window->shown.contains(QStringLiteral("status: robotA initialization complete.")))
      << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(window->resetCount, 0);
}

TEST_F(InitializerTest, WrongPasswordShowsTheErrorResetsAndTheNextConnectStartsANewPass)
{
  initializer->scripts[QStringLiteral("robotA")] = refusing(QStringLiteral("Wrong password."));
  FakeStartupSplash *window = makeSplash({QStringLiteral("robotA")});
  // Called from inside startup, which is still running: it resets the splash and waits for the
  // next Connect. The single call below therefore covers both passes. The script is exchanged
  // before the click is set, so the second toolkit plays the accepting one.
  window->onReset = [this, window] {
    // The operator corrects the password and presses Connect again.
    initializer->scripts[QStringLiteral("robotA")] = initializing();
    window->connectClicked = true;
  };

  ASSERT_TRUE(initializer->startup(window, nullptr));

  EXPECT_EQ(window->resetCount, 1);
  // A missing text gives -1, so its presence is asserted first. The comparison with the reset then
  // shows that the reason for the failure was displayed before the splash was cleared for input; a
  // missing reset would fail it too.
  const int errorAt = window->shown.indexOf(QStringLiteral("error: Wrong password."));
  ASSERT_GE(errorAt, 0) << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_LT(errorAt, window->shown.indexOf(QStringLiteral("reset")));
  ASSERT_EQ(initializer->madeCount(QStringLiteral("robotA")), 2);
  // The refused toolkit is gone; only the second one stands for the robot.
  const int firstId = initializer->made[0].robotId;
  EXPECT_FALSE(isRegisteredId(firstId));
  ScriptedRobotToolkit *second = initializer->scripted(QStringLiteral("robotA"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(memberIds(initializer->startupRobotId()), QList<int>{second->robotId()});
}

TEST_F(InitializerTest, ThePassOpensWithTheRobotsThatConnectedWhereverTheOneThatFailedStands)
{
  // The outcome of a pass does not depend on the place in the list of a
  // robot that fails or is skipped: the others are in, and why one was
  // refused stays on the splash.
  struct Case
  {
    const char *what;
    // The servers in splash order. A name may occur twice: the last case lists robotA again to get
    // an entry that is skipped because the robot is already connected.
    QStringList servers;
    bool isRefusal;
  };
  const Case cases[] = {
      {"refused first", {QStringLiteral("robotB"), QStringLiteral("robotA"), QStringLiteral("robotC")}, true},
      {"refused in the middle", {QStringLiteral("robotA"), QStringLiteral("robotB"), QStringLiteral("robotC")}, true},
      {"refused last", {QStringLiteral("robotA"), QStringLiteral("robotC"), QStringLiteral("robotB")}, true},
      {"refused second of two", {QStringLiteral("robotA"), QStringLiteral("robotB")}, true},
      {"last skipped, already connected",
       {QStringLiteral("robotA"), QStringLiteral("robotC"), QStringLiteral("robotA")},
       false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // GoogleTest sets the fixture up once for the whole test, so each case takes it down and
    // builds a new one, or robots and records of the case before would count here. The loop ends
    // with a fixture set up, as the framework's own teardown expects.
    TearDown();
    SetUp();
    initializer->scripts[QStringLiteral("robotA")] = initializing();
    initializer->scripts[QStringLiteral("robotB")] = refusing();
    initializer->scripts[QStringLiteral("robotC")] = initializing();
    FakeStartupSplash *window = makeSplash(c.servers);

    const bool isStarted = initializer->startup(window, nullptr);
    // Taken right after the pass on the splash's own clock, so that the check of the error text
    // can be made against the moment the pass ended.
    const qint64 endMs = window->clock().elapsed();

    ASSERT_TRUE(isStarted) << window->shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->resetCount, 0);
    // Built from the case's list, in its order, without the refused robot and without repeats. For
    // robotA, robotC, robotA it holds the ids of robotA and robotC.
    QList<int> expected;
    for (const QString &server : c.servers)
    {
      ScriptedRobotToolkit *robot = initializer->scripted(server);
      if (server != QStringLiteral("robotB") && robot != nullptr && !expected.contains(robot->robotId()))
        expected << robot->robotId();
    }
    // Guards the expectation itself: if a robot had not connected, it would be missing from both
    // lists and they would still agree. With robotC in the case there must be two members, for
    // robotA and robotB alone just one.
    EXPECT_EQ(expected.size(), c.servers.contains(QStringLiteral("robotC")) ? 2 : 1);
    EXPECT_EQ(memberIds(initializer->startupRobotId()), expected);
    for (const ScriptedInitializer::Made &made : initializer->made)
    {
      if (made.serverText != QStringLiteral("robotB"))
        continue;
      // Shut down, never in the start-up toolkit nor among the robots.
      EXPECT_TRUE(made.toolkit.isNull() || made.toolkit->isShuttingDown());
      EXPECT_FALSE(isRegisteredId(made.robotId));
      EXPECT_FALSE(OvQEnv::getIt()->getRobotIdList(false).contains(made.robotId));
    }
    // Holds for the case that names robotA twice as well: the repeated entry makes no second
    // toolkit and does not replace the first.
    EXPECT_EQ(initializer->madeCount(QStringLiteral("robotA")), 1);
    if (c.isRefusal)
    {
      EXPECT_TRUE(failureStayed(window, QStringLiteral("error: Login refused."), endMs));
    }
  }
}

TEST_F(InitializerTest, QuittingWhileALargePassStartsItsRobotsStartsNoMore)
{
  // More robots than are let connect at once, none of which answers: the
  // operator quits while the pass waits to start the rest.
  const int count = CorvanToolkitInitializer::START_WINDOW + 12;
  QStringList servers;
  for (int i = 0; i < count; ++i)
  {
    servers << QStringLiteral("robot%1").arg(i);
    initializer->scripts[servers.back()] = silent();
  }
  FakeStartupSplash *window = makeSplash(servers);
  // A start value no count can have, so the assertion after the pass fails if the timer never
  // fired.
  qsizetype madeAtQuit = -1;
  // Fires inside startup, which processes events while it waits. The local variable is captured by
  // reference, which works because startup returns within this function. The count is stored
  // before the splash is closed, so later toolkits would show as a difference.
  QTimer::singleShot(100, window, [this, window, &madeAtQuit] {
    madeAtQuit = initializer->made.size();
    window->closed = true;
  });

  EXPECT_FALSE(initializer->startup(window, nullptr));

  ASSERT_GT(madeAtQuit, 0);
  // Proves that the quit came while robots were still unstarted; without this, the equality that
  // follows would say nothing.
  EXPECT_LT(madeAtQuit, count);
  // The robots not started yet are never made; those started are shut down.
  EXPECT_EQ(initializer->made.size(), madeAtQuit);
  for (const ScriptedInitializer::Made &entry : initializer->made)
    EXPECT_FALSE(isRegisteredId(entry.robotId)) << entry.serverText.toStdString();
}

TEST_F(InitializerTest, SlowRobotBehindACentralServerIsPostponedAndThePassGoesOn)
{
  // The silent robot stands first, so the fast one behind it can join only if the pass really goes
  // on after giving up waiting.
  initializer->scripts[QStringLiteral("central")] =
      central({subRobot("hostS", "slowbot"), subRobot("hostF", "fastbot")});
  initializer->scripts[QStringLiteral("slowbot")] = silent();
  initializer->scripts[QStringLiteral("fastbot")] = initializing();
  FakeStartupSplash *window = makeSplash({QStringLiteral("central")});

  ASSERT_TRUE(initializer->startup(window, nullptr));

  EXPECT_TRUE(window->shown.contains(QStringLiteral("status: Postponing initialization of robot slowbot.")))
      << window->shown.join(QLatin1Char('|')).toStdString();
  // Postponed is not refused: the robot is kept as pending and stays registered, it is just not a
  // member of the start-up toolkit.
  EXPECT_EQ(initializer->getPendingNames(), QStringList{QStringLiteral("slowbot")});
  ScriptedRobotToolkit *centralServer = initializer->scripted(QStringLiteral("central"));
  ScriptedRobotToolkit *slow = initializer->scripted(QStringLiteral("slowbot"));
  ScriptedRobotToolkit *fast = initializer->scripted(QStringLiteral("fastbot"));
  ASSERT_TRUE(centralServer != nullptr && slow != nullptr && fast != nullptr);
  // Both robots are reached through the central server.
  EXPECT_EQ(slow->parentRobotId(), centralServer->robotId());
  EXPECT_EQ(fast->parentRobotId(), centralServer->robotId());
  EXPECT_TRUE(isRegistered(slow));
  // The central server is a member itself and comes before the robots reached through it.
  EXPECT_EQ(memberIds(initializer->startupRobotId()),
            (QList<int>{centralServer->robotId(), fast->robotId()}));

  // Once it initializes it is no longer pending.
  slow->finishInit();
  EXPECT_TRUE(waitGui([this] { return initializer->getPendingNames().isEmpty(); }));
}

TEST_F(InitializerTest, RobotDownloadingItsMapGetsTheLongTimeLimit)
{
  RobotScript downloading;
  downloading.initializeAfterMs = 1500;
  downloading.downloadMapAfterMs = 20;
  initializer->scripts[QStringLiteral("central")] =
      central({subRobot("hostM", "mapbot"), subRobot("hostF", "fastbot")});
  initializer->scripts[QStringLiteral("mapbot")] = downloading;
  initializer->scripts[QStringLiteral("fastbot")] = initializing();
  // The robot needs 1500 ms, more than the normal limit of 600 but far less than the long one of
  // 20000. Its map download begins after 20 ms, inside the normal limit, and that is what earns it
  // the longer wait; without the switch it would be postponed at 600.
  initializer->setTimeouts(600, 20000);
  FakeStartupSplash *window = makeSplash({QStringLiteral("central")});

  ASSERT_TRUE(initializer->startup(window, nullptr));

  EXPECT_FALSE(window->shown.contains(QStringLiteral("status: Postponing initialization of robot mapbot.")))
      << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(initializer->getPendingNames().isEmpty());
  ScriptedRobotToolkit *mapRobot = initializer->scripted(QStringLiteral("mapbot"));
  ASSERT_NE(mapRobot, nullptr);
  // The robot took part to the end of the pass: it is neither pending nor left out, but a member
  // like the fast one.
  EXPECT_TRUE(memberIds(initializer->startupRobotId()).contains(mapRobot->robotId()));
}

TEST_F(InitializerTest, TimeLimitsComeFromTheRobotServerPreferences)
{
  OvQRobotServerUserPrefs prefs(false);
  initializer->scripts[QStringLiteral("robotA")] = initializing();
  FakeStartupSplash *window = makeSplash({QStringLiteral("robotA")});

  // Here the preferences are passed in, while the other tests pass null and leave the limits as
  // they are.
  ASSERT_TRUE(initializer->startup(window, &prefs));

  EXPECT_EQ(initializer->getNormalTimeout(), prefs.getNormalConnTimeout());
  EXPECT_EQ(initializer->getLongTimeout(), prefs.getLongConnTimeout());
  // The two checks before compare with whatever the preferences hold. These fix the values, in
  // milliseconds, so that a changed default is noticed.
  EXPECT_EQ(initializer->getNormalTimeout(), 30000);
  EXPECT_EQ(initializer->getLongTimeout(), 300000);
}

// A direct robot is waited for without a limit: only the operator ends the
// wait, and the robot of that wait goes with it.
TEST_F(InitializerTest, OperatorEndingTheWaitForADirectRobotShutsThatRobotDown)
{
  struct Case
  {
    const char *what;
    bool isCancel;
  };
  // Both ways of ending are run on the same silent robot, since the pass would otherwise wait for
  // it without end.
  for (const Case &c : {Case{"splash closed", false}, Case{"Escape pressed", true}})
  {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    initializer->scripts[QStringLiteral("robotA")] = silent();
    FakeStartupSplash *window = makeSplash({QStringLiteral("robotA")});
    // Has to be arranged before startup, which blocks until the wait is over. The flag chooses
    // between the two endings: true for the cancel, false for closing the splash.
    endWaitAfter(window, 300, c.isCancel);

    EXPECT_FALSE(initializer->startup(window, nullptr));

    ASSERT_EQ(initializer->madeCount(QStringLiteral("robotA")), 1);
    EXPECT_FALSE(isRegisteredId(initializer->made[0].robotId));
    // No start-up toolkit may be left behind, so the id stays at zero.
    EXPECT_EQ(initializer->startupRobotId(), 0);
    // A cancel fails the pass, which resets the splash for the next Connect.
    if (c.isCancel)
    {
      EXPECT_EQ(window->resetCount, 1);
    }
  }
}

TEST_F(InitializerTest, ThePassConnectsItsRobotsTogetherAndKeepsTheirOrder)
{
  // The first robot is the slowest: the others are connecting, and one has
  // finished, before it has; the start-up toolkit still lists them in the
  // splash's order, and the splash counts them as they finish.
  RobotScript slow;
  // With 400 ms for robotA, 50 for robotC and no delay for robotB, the other two are ready long
  // before the first. The gap is what makes the count of two appear before robotA is done.
  slow.initializeAfterMs = 400;
  RobotScript quick;
  quick.initializeAfterMs = 50;
  initializer->scripts[QStringLiteral("robotA")] = slow;
  initializer->scripts[QStringLiteral("robotB")] = initializing();
  initializer->scripts[QStringLiteral("robotC")] = quick;
  FakeStartupSplash *window =
      makeSplash({QStringLiteral("robotA"), QStringLiteral("robotB"), QStringLiteral("robotC")});

  ASSERT_TRUE(initializer->startup(window, nullptr));

  ASSERT_EQ(initializer->made.size(), 3);
  // The members are compared with the order in which the toolkits were made, which is the splash's
  // order, although robotA is the last to finish.
  EXPECT_EQ(memberIds(initializer->startupRobotId()),
            (QList<int>{initializer->made[0].robotId, initializer->made[1].robotId, initializer->made[2].robotId}));
  const QString log = window->shown.join(QLatin1Char('|'));
  const int twoDone = window->shown.indexOf(QStringLiteral("status: Connecting: 2 of 3 robots"));
  const int firstDone = window->shown.indexOf(QStringLiteral("status: robotA initialization complete."));
  // Both positions are asserted first, since a missing text gives -1 and would make the comparison
  // below meaningless.
  ASSERT_GE(twoDone, 0) << log.toStdString();
  ASSERT_GE(firstDone, 0) << log.toStdString();
  EXPECT_LT(twoDone, firstDone) << log.toStdString();
  // The completion texts come in list order, not in the order of finishing: robotB was ready
  // before robotA, yet its text follows robotA's. The running count, in contrast, goes by the
  // robots as they finish.
  EXPECT_LT(firstDone, window->shown.indexOf(QStringLiteral("status: robotB initialization complete.")));
  EXPECT_EQ(window->shown.last(), QStringLiteral("status: Connecting: 3 of 3 robots")) << log.toStdString();
}

TEST_F(InitializerTest, EndingTheWaitAlsoShutsDownTheRobotsThatConnectedMeanwhile)
{
  // The robots after the one waited for connected while it was silent; a
  // close or a cancel counts for them as it would for robots not yet
  // started: none joins, every one is shut down.
  struct Case
  {
    const char *what;
    bool isCancel;
  };
  for (const Case &c : {Case{"splash closed", false}, Case{"Escape pressed", true}})
  {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // The silent robot has to be the first, because the pass waits for its robots in list order
    // and the other two then connect behind the one waited for.
    initializer->scripts[QStringLiteral("robotA")] = silent();
    initializer->scripts[QStringLiteral("robotB")] = initializing();
    initializer->scripts[QStringLiteral("robotC")] = initializing();
    FakeStartupSplash *window =
        makeSplash({QStringLiteral("robotA"), QStringLiteral("robotB"), QStringLiteral("robotC")});
    // The 200 ms leave robotB and robotC time to connect before the wait is ended.
    endWaitAfter(window, 200, c.isCancel);

    EXPECT_FALSE(initializer->startup(window, nullptr));

    EXPECT_EQ(initializer->startupRobotId(), 0);
    // Shows that the later robots were really started, so that the loop checks connected robots
    // and not just the silent one.
    ASSERT_EQ(initializer->made.size(), 3);
    for (const ScriptedInitializer::Made &made : initializer->made)
    {
      EXPECT_FALSE(isRegisteredId(made.robotId)) << made.serverText.toStdString();
      // The cast gives null once the toolkit has been destroyed, which counts as shut down; one
      // that still exists must at least be shutting down.
      auto *robot = dynamic_cast<ScriptedRobotToolkit *>(made.toolkit.data());
      EXPECT_TRUE(robot == nullptr || robot->isShuttingDown()) << made.serverText.toStdString();
    }
    // A cancel fails the pass, which resets the splash for the next Connect.
    if (c.isCancel)
    {
      EXPECT_EQ(window->resetCount, 1);
    }
  }
}

TEST_F(InitializerTest, StartupWithoutASplashFails)
{
  // Set up before the call, because the missing splash shows itself as a logged assertion text.
  // The call must still return, with false, and leave no start-up id.
  QtMessageCapture capture;
  EXPECT_FALSE(initializer->startup(nullptr, nullptr));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"mySplashPtr\"")));
  EXPECT_EQ(initializer->startupRobotId(), 0);
}

TEST_F(InitializerTest, ConnectingToARegisteredServerTextReplacesTheOldToolkitUnderANewId)
{
  initializer->scripts[QStringLiteral("robotA")] = initializing();
  const OvQUserInfo user(QStringLiteral("operator"), QString());
  const OvQRobotServerInfo server(QStringLiteral("robotA"));

  const int firstId = initializer->connectToRobot(user, server);
  ASSERT_NE(firstId, 0);
  ScriptedRobotToolkit *first = initializer->scripted(QStringLiteral("robotA"));
  // The same server text a second time. The old toolkit is shut down once and taken out, and the
  // new one gets a fresh id instead of inheriting the old one, so an id kept from before no longer
  // finds a toolkit.
  const int secondId = initializer->connectToRobot(user, server);

  ASSERT_NE(secondId, 0);
  EXPECT_NE(secondId, firstId);
  EXPECT_TRUE(first == nullptr || first->shutdownCount() == 1);
  EXPECT_FALSE(isRegisteredId(firstId));
  EXPECT_TRUE(isRegisteredId(secondId));
  // The lookup by name has to lead to the replacement, or callers would be sent to a robot that is
  // gone.
  EXPECT_EQ(OvQEnv::getIt()->getRobotIdByName(QStringLiteral("robotA")), secondId);
}

TEST_F(InitializerTest, ServerWithoutHostConnectsNothing)
{
  // Without a host the call gives 0, the same result as a failed connection, but it stops earlier:
  // not even a toolkit is made.
  EXPECT_EQ(initializer->connectToRobot(OvQUserInfo(), OvQRobotServerInfo(QString(), 7272, QString())), 0);
  EXPECT_TRUE(initializer->made.isEmpty());
}

TEST_F(InitializerTest, MicrophoneSwitchPortReachesTheToolkitsMadeWhileItIsSet)
{
  initializer->scripts[QStringLiteral("robotA")] = initializing();
  initializer->scripts[QStringLiteral("robotB")] = initializing();
  // The port is a static setting, handed over when a toolkit is made and not looked up later.
  CorvanToolkitInitializer::setMicrophoneSwitchPort(QStringLiteral("/dev/ttyS7"));
  ASSERT_NE(initializer->connectToRobot(OvQUserInfo(), OvQRobotServerInfo(QStringLiteral("robotA"))), 0);
  // Cleared between the two connections: robotA must keep the port it was made with, and robotB
  // must get none. Being static, the setting outlives the fixture, so clearing it also keeps it
  // from reaching later tests.
  CorvanToolkitInitializer::setMicrophoneSwitchPort(QString());
  ASSERT_NE(initializer->connectToRobot(OvQUserInfo(), OvQRobotServerInfo(QStringLiteral("robotB"))), 0);

  ASSERT_NE(initializer->scripted(QStringLiteral("robotA")), nullptr);
  ASSERT_NE(initializer->scripted(QStringLiteral("robotB")), nullptr);
  EXPECT_EQ(initializer->scripted(QStringLiteral("robotA"))->microphoneSwitchPort(), QStringLiteral("/dev/ttyS7"));
  EXPECT_EQ(initializer->scripted(QStringLiteral("robotB"))->microphoneSwitchPort(), QString());
}

TEST_F(InitializerTest, SetStartupCompleteHandsTheDisplayToTheMonitorAndTellsEveryRobot)
{
  initializer->scripts[QStringLiteral("central")] = central({subRobot("hostF", "fastbot")});
  initializer->scripts[QStringLiteral("fastbot")] = initializing();
  FakeStartupSplash *window = makeSplash({QStringLiteral("central")});
  ASSERT_TRUE(initializer->startup(window, nullptr));
  // Until start-up is declared complete the splash is the place for status texts; this is the
  // state the next call must change.
  EXPECT_EQ(initializer->getStatusWidget(), window);

  initializer->setStartupComplete();

  EXPECT_TRUE(initializer->isStartupComplete());
  EXPECT_FALSE(initializer->isWaitForToolkitInit());
  // The splash can go away after start-up, so both the widget and the display must now point to
  // the monitor.
  EXPECT_EQ(initializer->getStatusWidget(), initializer->getStatusMonitor());
  EXPECT_EQ(initializer->getStatusDisplay(), initializer->getStatusMonitor());
}

TEST_F(InitializerTest, OnlyRobotConnectedAfterStartupBecomesCurrentButARefusedOneNever)
{
  initializer->scripts[QStringLiteral("robotA")] = initializing();
  initializer->scripts[QStringLiteral("robotB")] = refusing();
  initializer->scripts[QStringLiteral("robotC")] = initializing();
  FakeStartupSplash *window = makeSplash({QStringLiteral("robotA")});
  ASSERT_TRUE(initializer->startup(window, nullptr));
  initializer->setStartupComplete();
  // The start-up robot leaves; nothing is current.
  ScriptedRobotToolkit *startupRobot = initializer->scripted(QStringLiteral("robotA"));
  ASSERT_NE(startupRobot, nullptr);
  // Makes room for a new current robot. The current id is also set to zero by hand, so that the
  // following checks depend on the new connections alone.
  initializer->shutdownToolkit(startupRobot);
  OvQEnv::getIt()->setCurrentRobotId(0);

  const int refusedId = initializer->connectToRobot(OvQUserInfo(), OvQRobotServerInfo(QStringLiteral("robotB")));
  EXPECT_EQ(refusedId, 0);
  ASSERT_EQ(initializer->madeCount(QStringLiteral("robotB")), 1);
  // A refused connection returns 0, so the id of its toolkit has to be read from the record.
  const int refusedRobotId = initializer->made.back().robotId;
  EXPECT_NE(OvQEnv::getIt()->getCurrentRobotId(), refusedRobotId);
  // Shut down a second later, when the environment takes it out.
  EXPECT_TRUE(waitGui([refusedRobotId] { return !isRegisteredId(refusedRobotId); }));
  // Checked again after the removal, because taking the refused robot out must not make anything
  // current either.
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), 0);

  const int goodId = initializer->connectToRobot(OvQUserInfo(), OvQRobotServerInfo(QStringLiteral("robotC")));
  // The contrast to the refusal: with nothing current, the first robot that connects takes the
  // place.
  ASSERT_NE(goodId, 0);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), goodId);
}

// Escape while a robot is connected but still waits for its data, alone or
// as the last of three whose others are in: the pass fails like any other
// cancel, the splash is reset and no robot of it stays.
TEST_F(InitializerTest, EscapeWhileARobotWaitsForItsDataFailsThePass)
{
  struct Case
  {
    const char *what;
    // The robots that initialize at once, listed before the waiting one. An empty list makes that
    // robot the only one of its pass.
    QStringList quick;
  };
  for (const Case &c : {Case{"alone", {}}, Case{"last of three", {QStringLiteral("robotA"), QStringLiteral("robotB")}}})
  {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    RobotScript waitingForData;
    // Far longer than the 300 ms after which the wait is cancelled, so the robot cannot finish
    // first and the pass is ended while it still waits.
    waitingForData.initializeAfterMs = 60000;
    for (const QString &name : c.quick)
      initializer->scripts[name] = initializing();
    initializer->scripts[QStringLiteral("robotC")] = waitingForData;
    FakeStartupSplash *window = makeSplash(c.quick + QStringList{QStringLiteral("robotC")});
    endWaitAfter(window, 300, true);

    EXPECT_FALSE(initializer->startup(window, nullptr));

    EXPECT_EQ(window->resetCount, 1) << window->shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(initializer->startupRobotId(), 0);
    // One toolkit for the case alone, three for the other. The robots that had already initialized
    // must be gone as well, so the loop goes over the whole record.
    ASSERT_EQ(initializer->made.size(), c.quick.size() + 1);
    for (const auto &made : initializer->made)
      EXPECT_FALSE(isRegisteredId(made.robotId)) << made.robotId;
  }
}

// The count of a pass cancelled while its robots were on their way in names
// none of them as connected: those let go never were.
TEST_F(InitializerTest, TheCountAfterACancelCountsOnlyTheRobotsThatConnected)
{
  const QStringList names{QStringLiteral("robotA"), QStringLiteral("robotB"), QStringLiteral("robotC")};
  // None of the three ever connects, so the right count is zero at whatever moment it is shown.
  for (const QString &name : names)
    initializer->scripts[name] = silent();
  FakeStartupSplash *window = makeSplash(names);
  endWaitAfter(window, 300, true);

  EXPECT_FALSE(initializer->startup(window, nullptr));

  const QString log = window->shown.join(QLatin1Char('|'));
  // Asserted first, because the loop below would also pass if no count had been shown at all.
  ASSERT_TRUE(window->shown.contains(QStringLiteral("status: Connecting: 0 of 3 robots"))) << log.toStdString();
  for (const QString &text : window->shown)
  {
    // Looks at each count on the splash, also those written after the cancel. A robot that is let
    // go ends its wait too; were it counted as finished, a text such as "3 of 3 robots" would
    // appear and fail here.
    if (text.startsWith(QLatin1String("status: Connecting: ")))
    {
      EXPECT_EQ(text.toStdString(), "status: Connecting: 0 of 3 robots") << log.toStdString();
    }
  }
}
