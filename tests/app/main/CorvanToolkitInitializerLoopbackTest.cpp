// Start-up over a real loopback connection: the splash names a scripted
// robot server, the real networked toolkit logs in with the user and
// password, and the initializer builds the start-up toolkit.

#include "InitializerTestFixture.h"

#include "LoopTurns.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "QtMessageCapture.h"
#include "ScriptedRobotServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class InitializerLoopbackTest : public InitializerTest
{
protected:
  void SetUp() override
  {
    InitializerTest::SetUp();
    // The client preferences every networked robot shares are made with the
    // process's first robot and saved to the disk at once: made here, that
    // save is never within the time a test measures the GUI thread.
    OvQClientRobotToolkit::sharedClientRobotUserPrefs();
  }

  void TearDown() override
  {
    InitializerTest::TearDown();
    server.stop();
  }

  QString serverText() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

  /// Starts the three robots, each offering a robot profile and then made
  /// ready by prepare; their servers' texts, fewer when one did not start.
  static QStringList startRobots(ScriptedRobotServer (&robots)[3],
                                 const std::function<void(int, ScriptedRobotServer &)> &prepare)
  {
    QStringList servers;
    for (int i = 0; i < 3; ++i)
    {
      robots[i].offerRobotProfile();
      prepare(i, robots[i]);
      if (!robots[i].start())
        return servers;
      servers << QStringLiteral("127.0.0.1:%1").arg(robots[i].port());
    }
    return servers;
  }

  /// The startup robot's members: the ids of the three robots made, but the
  /// one at the index.
  QList<int> madeIdsBut(int index) const
  {
    QList<int> ids;
    for (int i = 0; i < 3; ++i)
    {
      if (i != index)
        ids << initializer->made[i].robotId;
    }
    return ids;
  }

  ScriptedRobotServer server;
};

TEST_F(InitializerLoopbackTest, OneServerLoginConnectsAndInitializesTheRobot)
{
  server.setCredentials("operator", "secret");
  server.offerRobotProfile();
  ASSERT_TRUE(server.start());
  FakeStartupSplash *window = makeSplash({serverText()});

  ASSERT_TRUE(initializer->startup(window, nullptr));

  ASSERT_EQ(initializer->made.size(), 1);
  OvQClientRobotToolkit *robot = qobject_cast<OvQClientRobotToolkit *>(initializer->made[0].toolkit.data());
  ASSERT_NE(robot, nullptr);
  EXPECT_TRUE(robot->isConnected());
  EXPECT_TRUE(robot->isInitialized());
  EXPECT_TRUE(server.loginAccepted());
  EXPECT_EQ(server.loginUser(), "operator");
  const int startupId = initializer->startupRobotId();
  EXPECT_NE(startupId, robot->robotId());
  auto *startup = dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(startupId));
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->getMemberIds(), QList<int>{robot->robotId()});
  EXPECT_TRUE(window->shown.contains(QStringLiteral("status: %1 initialization complete.").arg(serverText())))
      << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(window->resetCount, 0);
}

TEST_F(InitializerLoopbackTest, RejectedLoginShowsTheServersReasonAndFailsThePass)
{
  server.setCredentials("operator", "another password");
  server.offerRobotProfile();
  ASSERT_TRUE(server.start());
  FakeStartupSplash *window = makeSplash({serverText()});

  EXPECT_FALSE(initializer->startup(window, nullptr));

  EXPECT_TRUE(server.loginReceived());
  EXPECT_FALSE(server.loginAccepted());
  EXPECT_EQ(window->resetCount, 1);
  ASSERT_EQ(initializer->made.size(), 1);
  EXPECT_FALSE(isRegisteredId(initializer->made[0].robotId));
  // The toolkit's error text reached the splash before the reset.
  const int errorAt = window->shown.indexOf(QRegularExpression(QStringLiteral("^error: .+")));
  ASSERT_GE(errorAt, 0) << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_LT(errorAt, window->shown.lastIndexOf(QStringLiteral("reset")));
  EXPECT_FALSE(window->shown.join(QLatin1Char('|')).contains(QStringLiteral("secret")));
}

TEST_F(InitializerLoopbackTest, RobotsThatNeverAnswerHoldUpTheOthersOnlyForTheirOwnTimeOut)
{
  // Two robots that take the connection and never introduce themselves,
  // then one that logs in. The one that answers is in while the first silent
  // robot still waits out its connect time-out, and the second silent robot
  // has been asked before the first gives up: none waits for another's
  // time-out.
  ScriptedServer silentFirst;
  ScriptedServer silentSecond;
  for (ScriptedServer *silent : {&silentFirst, &silentSecond})
  {
    silent->setSendIntroduction(false);
    ASSERT_TRUE(silent->start());
  }
  server.setCredentials("operator", "secret");
  server.offerRobotProfile();
  ASSERT_TRUE(server.start());
  OvQClientRobotUserPrefs *prefs = OvQClientRobotToolkit::sharedClientRobotUserPrefs();
  const bool wasRetry = prefs->isRetryConnect();
  const int wasConnectTimeout = prefs->getConnectTimeout();
  prefs->setRetryConnect(false);
  prefs->setConnectTimeout(5);
  struct Seen
  {
    bool isConnected = false;
    bool firstGaveUp = true;
    bool hasFirstGivenUp = false;
    bool isSecondAsked = false;
  } seen;
  QMetaObject::Connection watch =
      QObject::connect(OvQEnv::getIt(), &OvQEnv::robotConnectionChanged, [&](int, bool isConnected) {
        if (!isConnected || seen.isConnected)
          return;
        seen.isConnected = true;
        seen.firstGaveUp = silentFirst.clientClosed();
      });
  // Looks, as the start-up runs the events, for the moment the first silent
  // robot is given up.
  QTimer firstGivingUp;
  QObject::connect(&firstGivingUp, &QTimer::timeout, [&] {
    if (seen.hasFirstGivenUp || !silentFirst.clientClosed())
      return;
    seen.hasFirstGivenUp = true;
    // Connected to, though its thread may not have accepted it yet.
    seen.isSecondAsked = silentSecond.hasConnectionArrived();
  });
  firstGivingUp.start(5);
  FakeStartupSplash *window = makeSplash({QStringLiteral("127.0.0.1:%1").arg(silentFirst.port()),
                                          QStringLiteral("127.0.0.1:%1").arg(silentSecond.port()), serverText()});

  const bool isStarted = initializer->startup(window, nullptr);
  QObject::disconnect(watch);
  prefs->setRetryConnect(wasRetry);
  prefs->setConnectTimeout(wasConnectTimeout);

  ASSERT_TRUE(isStarted) << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(seen.isConnected);
  EXPECT_FALSE(seen.firstGaveUp);
  // The first silent robot is given up at its time-out.
  EXPECT_TRUE(processEventsUntil([&] { return seen.hasFirstGivenUp; }, 10000));
  firstGivingUp.stop();
  EXPECT_TRUE(seen.isSecondAsked);
  EXPECT_TRUE(silentSecond.waitUntil([&] { return silentSecond.clientClosed(); }));
  EXPECT_EQ(silentSecond.connections(), 1);
  ASSERT_EQ(initializer->made.size(), 3);
  auto *startup =
      dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(initializer->startupRobotId()));
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->getMemberIds(), QList<int>{initializer->made[2].robotId});
  silentFirst.stop();
  silentSecond.stop();
}

namespace {
/// The robot's server lets the client in and, when the robot asks for its
/// first data (which it waits for before it counts as initialized), drops
/// the connection: the robot loses it while it initializes.
void dropWhileInitializing(ScriptedRobotServer &robot)
{
  robot.replyWith("update", [](ScriptedRobotServer &server, const RobotRequest &) { server.closeClient(); });
}

/// The robot answers its first data again, as offerRobotProfile() set it.
void answerAgain(ScriptedRobotServer &robot)
{
  robot.replyTo("update", ScriptedRobotServer::knownUpdate().encode());
}

QString lostText(const QString &serverText)
{
  return QStringLiteral("error: Robot %1 disconnected after an error.").arg(serverText);
}

/// What the splash shows of a robot whose link broke while it was being let
/// in.
QString lostWhileConnectingText(const QString &serverText)
{
  return QStringLiteral("error: The connection to %1 was lost.").arg(serverText);
}

/// Robots that let the client in and hold back their first data: each is
/// connected and on its way in until it is told to answer.
std::vector<std::unique_ptr<ScriptedRobotServer>> startHeldBackRobots(int count, QStringList *serverTexts)
{
  std::vector<std::unique_ptr<ScriptedRobotServer>> robots;
  for (int i = 0; i < count; ++i)
  {
    auto robot = std::make_unique<ScriptedRobotServer>();
    robot->offerRobotProfile();
    robot->noReplyTo("update");
    if (!robot->start())
      return {};
    *serverTexts << QStringLiteral("127.0.0.1:%1").arg(robot->port());
    robots.push_back(std::move(robot));
  }
  return robots;
}

bool isEveryLoginAccepted(const std::vector<std::unique_ptr<ScriptedRobotServer>> &robots)
{
  return std::all_of(robots.begin(), robots.end(), [](const auto &robot) { return robot->loginAccepted(); });
}
} // namespace

TEST_F(InitializerLoopbackTest, TheOnlyRobotLosingItsConnectionWhileItInitializesFailsThePassAndConnectTriesAgain)
{
  server.setCredentials("operator", "secret");
  server.offerRobotProfile();
  dropWhileInitializing(server);
  ASSERT_TRUE(server.start());
  FakeStartupSplash *window = makeSplash({serverText()});
  // The splash waits for Connect; the operator presses it again once the
  // robot answers.
  window->onReset = [this, window] {
    answerAgain(server);
    window->connectClicked = true;
  };

  ASSERT_TRUE(initializer->startup(window, nullptr)) << window->shown.join(QLatin1Char('|')).toStdString();

  EXPECT_EQ(window->resetCount, 1);
  const int lostAt = window->shown.indexOf(lostText(serverText()));
  ASSERT_GE(lostAt, 0) << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_LT(lostAt, window->shown.indexOf(QStringLiteral("reset")));
  EXPECT_EQ(server.connections(), 2);
  ASSERT_EQ(initializer->made.size(), 2);
  EXPECT_TRUE(initializer->made[0].toolkit.isNull() || initializer->made[0].toolkit->isShuttingDown());
  EXPECT_FALSE(isRegisteredId(initializer->made[0].robotId));
  auto *startup =
      dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(initializer->startupRobotId()));
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->getMemberIds(), QList<int>{initializer->made[1].robotId});
}

TEST_F(InitializerLoopbackTest, ThreeRobotsOneFailingOpenWithTheOtherTwoWhereverItStands)
{
  // Of three robots one fails: its server refuses the operator's password
  // (a user table of its own), or it loses its connection while it waits for
  // its first data. Wherever it stands in the list, the pass opens with the
  // other two, why it failed stays readable on the splash, and the splash
  // never stands still while the failed robot goes.
  struct Case
  {
    const char *what;
    int failing;
    bool isRefused;
  };
  const Case cases[] = {
      {"refused first", 0, true}, {"refused in the middle", 1, true}, {"refused last", 2, true},
      {"lost first", 0, false},   {"lost in the middle", 1, false},   {"lost last", 2, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ScriptedRobotServer robots[3];
    const QStringList servers = startRobots(robots, [&c](int i, ScriptedRobotServer &robot) {
      if (i == c.failing && c.isRefused)
        robot.setCredentials("operator", "another password");
      else if (i == c.failing)
        dropWhileInitializing(robot);
    });
    ASSERT_EQ(servers.size(), 3);
    FakeStartupSplash *window = makeSplash(servers);
    LoopTurns turns;
    turns.start();

    const bool isStarted = initializer->startup(window, nullptr);
    const qint64 endMs = window->clock().elapsed();
    const int turnsThen = turns.count();
    EXPECT_TRUE(waitGui([&] { return turns.count() > turnsThen; }));
    turns.stop();
    const QStringList shown = window->shown;
    const QString failure = c.isRefused ? window->shown.filter(QRegularExpression(QStringLiteral("^error: "))).value(0)
                                        : lostText(servers[c.failing]);

    ASSERT_TRUE(isStarted) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->resetCount, 0);
    ASSERT_EQ(initializer->made.size(), 3);
    EXPECT_FALSE(isRegisteredId(initializer->made[c.failing].robotId));
    auto *startup =
        dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(initializer->startupRobotId()));
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->getMemberIds(), madeIdsBut(c.failing));
    EXPECT_EQ(robots[c.failing].loginAccepted(), !c.isRefused);
    EXPECT_FALSE(failure.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(failureStayed(window, failure, endMs));
    EXPECT_LT(turns.longestGap().blockedMs, 300)
        << "the splash stood still; longest gap " << turns.longestGap().wallMs << " ms";
    // The two robots go before their servers stop.
    initializer->shutdownAll();
    for (ScriptedRobotServer &robot : robots)
      robot.stop();
  }
}

// Three robots; while the splash still connects them, one loses its
// connection: after it initialized (it is in) while the splash waits for
// another, while it waits for its data itself, or while it is still being
// let in (its server holds the answer to its login back). The splash names
// it and why, and holds that as it holds a refusal; the count of robots in
// never drops without it; the window opens with the other two, the lost
// one kept for the window to connect again; and nothing asks the robot that
// went for anything (no check of the program trips over it).
TEST_F(InitializerLoopbackTest, ARobotLostWhileTheSplashConnectsTheOthersIsNamedAndKeptForReconnecting)
{
  struct Case
  {
    const char *what;
    int lost;
    QList<int> heldBack; // robots whose first data waits until the loss is shown
    bool isAtLogin;      // the lost robot's login is answered late, its link breaking before
  };
  const Case cases[] = {
      {"lost after it initialized", 0, {1}, false},
      {"lost in the middle after it initialized", 1, {2}, false},
      {"lost while waiting for its data", 2, {1, 2}, false},
      {"lost while it is being let in", 0, {}, true},
  };
  // Far past the loss, which comes as soon as the login is held.
  constexpr int loginDelayMs = 8000;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ScriptedRobotServer robots[3];
    const QStringList servers = startRobots(robots, [&c](int i, ScriptedRobotServer &robot) {
      if (c.heldBack.contains(i))
        robot.noReplyTo("update");
      if (c.isAtLogin && i == c.lost)
        robot.setLoginDelay(loginDelayMs);
    });
    ASSERT_EQ(servers.size(), 3);
    FakeStartupSplash *window = makeSplash(servers);
    const QString lost = c.isAtLogin ? lostWhileConnectingText(servers[c.lost]) : lostText(servers[c.lost]);
    bool isLost = false;
    bool isAnswered = false;
    QElapsedTimer sinceLoss;
    QTimer operatorTimer;
    operatorTimer.setInterval(10);
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
      if (!isLost && initializer->made.size() == 3)
      {
        OvQRobotToolkit *toolkit = initializer->made[c.lost].toolkit.data();
        bool isReady = false;
        if (c.isAtLogin)
          isReady = robots[c.lost].isLoginHeld();
        else
          isReady = toolkit != nullptr && toolkit->isConnected() &&
                    (c.heldBack.contains(c.lost) ? !robots[c.lost].requestsFor("update").empty()
                                                 : toolkit->isInitialized());
        if (isReady)
        {
          isLost = true;
          sinceLoss.start();
          robots[c.lost].closeClient();
        }
      }
      // The others answer once the loss is named, or after a while when it
      // never is (the pass then ends, and the checks below say what failed).
      if (isLost && !isAnswered && (window->shown.contains(lost) || sinceLoss.elapsed() > 5000))
      {
        isAnswered = true;
        for (int i : c.heldBack)
        {
          if (i != c.lost)
          {
            // Its request was held back: the data is sent now, and later
            // requests are answered.
            answerAgain(robots[i]);
            robots[i].send("update", ScriptedRobotServer::knownUpdate().encode());
          }
        }
      }
    });
    QtMessageCapture messages;
    operatorTimer.start();

    const bool isStarted = initializer->startup(window, nullptr);
    const qint64 endMs = window->clock().elapsed();
    operatorTimer.stop();

    const std::string shown = window->shown.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(isStarted) << shown;
    EXPECT_GE(window->shown.count(lost), 1) << shown;
    EXPECT_TRUE(failureStayed(window, lost, endMs)) << shown;
    // The count of robots in goes down only where the loss is named.
    int lastIn = -1;
    bool isNamed = false;
    for (const QString &text : window->shown)
    {
      isNamed = isNamed || text == lost;
      const QRegularExpressionMatch count =
          QRegularExpression(QStringLiteral("^status: Connecting: (\\d+) of (\\d+) robots$")).match(text);
      if (!count.hasMatch())
        continue;
      const int in = count.captured(1).toInt();
      EXPECT_TRUE(in >= lastIn || isNamed) << text.toStdString() << " in " << shown;
      lastIn = in;
    }
    auto *startup =
        dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(initializer->startupRobotId()));
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->getMemberIds(), madeIdsBut(c.lost));
    EXPECT_FALSE(isRegisteredId(initializer->made[c.lost].robotId));
    EXPECT_EQ(initializer->getLostAtStartupNames(), QStringList{servers[c.lost]});
    // The link broke before the login was answered.
    if (c.isAtLogin)
    {
      EXPECT_FALSE(robots[c.lost].loginAccepted());
    }
    EXPECT_EQ(messages.count(QStringLiteral("ASSERT")), 0) << messages.messages().join('\n').toStdString();
    initializer->shutdownAll();
    for (ScriptedRobotServer &robot : robots)
      robot.stop();
  }
}

// Two robots lose their links together while the splash still waits for a
// third: each is named, the second beside the first rather than in its
// place, and that text (which the window's status bar takes over) stays;
// both are kept to come back.
TEST_F(InitializerLoopbackTest, TwoRobotsLostTogetherWhileTheSplashConnectsAreBothNamed)
{
  ScriptedRobotServer robots[3];
  const QStringList servers = startRobots(robots, [](int i, ScriptedRobotServer &robot) {
    if (i == 2)
      robot.noReplyTo("update");
  });
  ASSERT_EQ(servers.size(), 3);
  FakeStartupSplash *window = makeSplash(servers);
  const QString first = lostText(servers[0]).mid(QStringLiteral("error: ").size());
  const QString second = lostText(servers[1]).mid(QStringLiteral("error: ").size());
  bool isLost = false;
  bool isAnswered = false;
  QElapsedTimer sinceLoss;
  QTimer operatorTimer;
  operatorTimer.setInterval(10);
  QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
    if (!isLost && initializer->made.size() == 3)
    {
      OvQRobotToolkit *a = initializer->made[0].toolkit.data();
      OvQRobotToolkit *b = initializer->made[1].toolkit.data();
      if (a != nullptr && b != nullptr && a->isInitialized() && b->isInitialized() &&
          !robots[2].requestsFor("update").empty())
      {
        isLost = true;
        sinceLoss.start();
        robots[0].closeClient();
        robots[1].closeClient();
      }
    }
    // The third comes in once both losses are named, or after a while when
    // they never are (the checks below then say what failed).
    const bool isBothNamed =
        !window->shown.isEmpty() && window->shown.last().contains(first) && window->shown.last().contains(second);
    if (isLost && !isAnswered && (isBothNamed || sinceLoss.elapsed() > 5000))
    {
      isAnswered = true;
      answerAgain(robots[2]);
      robots[2].send("update", ScriptedRobotServer::knownUpdate().encode());
    }
  });
  QtMessageCapture messages;
  operatorTimer.start();

  const bool isStarted = initializer->startup(window, nullptr);
  operatorTimer.stop();

  const std::string shown = window->shown.join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(isStarted) << shown;
  // The last failure shown names both, whichever was seen first, and is
  // never replaced by one naming only the second.
  QString named;
  for (const QString &text : window->shown)
  {
    if (text.startsWith(QLatin1String("error: ")) && (text.contains(first) || text.contains(second)))
      named = text;
  }
  EXPECT_TRUE(named.contains(first) && named.contains(second)) << shown;
  EXPECT_EQ(named.split(QLatin1Char('\n')).size(), 2) << shown;
  QStringList lostNames = initializer->getLostAtStartupNames();
  lostNames.sort();
  QStringList expectedLost{servers[0], servers[1]};
  expectedLost.sort();
  EXPECT_EQ(lostNames, expectedLost);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT")), 0) << messages.messages().join('\n').toStdString();
  initializer->shutdownAll();
  for (ScriptedRobotServer &robot : robots)
    robot.stop();
}

TEST_F(InitializerLoopbackTest, EscapeDuringAFleetsStartUpLetsItsRobotsGoTogetherWhileTheSplashKeepsTurning)
{
  // Every robot is connected and on its way in when the operator presses
  // Escape. Each connection gets a pause for its goodbye; taken one after
  // another on the GUI thread, the splash stood still a second a robot.
  constexpr int COUNT = 12;
  QStringList serverTexts;
  std::vector<std::unique_ptr<ScriptedRobotServer>> robots = startHeldBackRobots(COUNT, &serverTexts);
  ASSERT_EQ(robots.size(), static_cast<size_t>(COUNT));
  FakeStartupSplash *window = makeSplash(serverTexts);
  LoopTurns turns;
  QTimer operatorTimer;
  operatorTimer.setInterval(10);
  QElapsedTimer sinceEscape;
  bool isEveryRobotLeavingAtReset = false;
  // Per robot, once its goodbye arrived: whether its toolkit was still
  // waiting out the pause then (it goes out during the pause, not after it).
  std::vector<int> goodbyeInPause(COUNT, -1);
  QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
    if (!turns.isStarted() && isEveryLoginAccepted(robots))
    {
      window->cancelRequested = true;
      turns.start();
      sinceEscape.start();
    }
    for (int i = 0; i < COUNT && i < initializer->made.size(); ++i)
    {
      if (goodbyeInPause[i] < 0 && robots[static_cast<size_t>(i)]->countCommand(ScriptedServer::CLIENT_DISCONNECT) > 0)
        goodbyeInPause[i] = isRegisteredId(initializer->made[i].robotId) ? 1 : 0;
    }
    // The splash waits for Connect until every robot has gone (or a limit
    // far past any pause), then the operator closes it.
    const bool isEveryRobotGone =
        std::all_of(robots.begin(), robots.end(), [](const auto &robot) { return robot->clientClosed(); }) &&
        std::none_of(initializer->made.begin(), initializer->made.end(),
                     [](const ScriptedInitializer::Made &made) { return isRegisteredId(made.robotId); });
    if (window->resetCount > 0 && (isEveryRobotGone || sinceEscape.elapsed() > 20000))
      window->closed = true;
  });
  window->onReset = [&] {
    isEveryRobotLeavingAtReset = std::all_of(
        initializer->made.begin(), initializer->made.end(),
        [](const ScriptedInitializer::Made &made) { return made.toolkit.isNull() || made.toolkit->isShuttingDown(); });
  };
  operatorTimer.start();

  const bool isStarted = initializer->startup(window, nullptr);
  operatorTimer.stop();

  EXPECT_FALSE(isStarted);
  ASSERT_TRUE(turns.isStarted());
  // A busy machine stretches the gaps by the wait for a processor; a pause
  // on the GUI thread blocks it.
  EXPECT_LT(turns.longestGap().blockedMs, 900)
      << "the splash stood still for a goodbye's pause; longest gap " << turns.longestGap().wallMs << " ms";
  EXPECT_LT(sinceEscape.elapsed(), 10000);
  EXPECT_EQ(window->resetCount, 1);
  EXPECT_TRUE(isEveryRobotLeavingAtReset);
  ASSERT_EQ(initializer->made.size(), COUNT);
  for (int i = 0; i < COUNT; ++i)
  {
    ScriptedRobotServer &robot = *robots[static_cast<size_t>(i)];
    EXPECT_TRUE(robot.clientClosed()) << "robot " << i;
    // A robot whose acceptance the client had not read yet when Escape came
    // (a busy machine delays it) has its attempt given up, its socket
    // closed with no goodbye; one let in gets one goodbye, in its pause.
    const size_t goodbyes = robot.countCommand(ScriptedServer::CLIENT_DISCONNECT);
    EXPECT_LE(goodbyes, 1u) << "robot " << i;
    if (goodbyes == 1)
      EXPECT_EQ(goodbyeInPause[static_cast<size_t>(i)], 1) << "robot " << i << " said goodbye after its pause";
    EXPECT_FALSE(isRegisteredId(initializer->made[i].robotId)) << "robot " << i;
  }
  for (const auto &robot : robots)
    robot->stop();
}

TEST_F(InitializerLoopbackTest, QuitWhileRobotsConnectLetsThemGoWithoutTheSplashStandingStill)
{
  // Three robots are connected and wait for their first data when the
  // operator quits: each says goodbye and goes, and the GUI thread is not
  // held while they do.
  constexpr int COUNT = 3;
  QStringList serverTexts;
  std::vector<std::unique_ptr<ScriptedRobotServer>> robots = startHeldBackRobots(COUNT, &serverTexts);
  ASSERT_EQ(robots.size(), static_cast<size_t>(COUNT));
  FakeStartupSplash *window = makeSplash(serverTexts);
  LoopTurns turns;
  bool isQuit = false;
  QTimer operatorTimer;
  operatorTimer.setInterval(10);
  QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
    if (isEveryLoginAccepted(robots))
    {
      operatorTimer.stop();
      turns.start();
      window->closed = true;
      isQuit = true;
    }
  });
  operatorTimer.start();

  const bool isStarted = initializer->startup(window, nullptr);
  const int turnsThen = turns.count();
  EXPECT_TRUE(waitGui([&] { return turns.count() > turnsThen; }));
  turns.stop();

  EXPECT_FALSE(isStarted);
  ASSERT_TRUE(isQuit);
  EXPECT_LT(turns.longestGap().blockedMs, 300)
      << "the splash stood still while its robots went; longest gap " << turns.longestGap().wallMs << " ms";
  ASSERT_EQ(initializer->made.size(), COUNT);
  for (int i = 0; i < COUNT; ++i)
  {
    ScriptedRobotServer &robot = *robots[static_cast<size_t>(i)];
    EXPECT_TRUE(robot.waitUntil([&robot] { return robot.clientClosed(); })) << "robot " << i;
    EXPECT_EQ(robot.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u) << "robot " << i << " got no goodbye";
    EXPECT_FALSE(isRegisteredId(initializer->made[i].robotId)) << "robot " << i;
  }
  for (const auto &robot : robots)
    robot->stop();
}

TEST_F(InitializerLoopbackTest, ConnectAfterAnEscapeWaitsUntilTheFleetHasGoneAndConnectsItAgain)
{
  // The operator presses Escape with every robot on its way in, and Connect
  // again at once. The robots of the cancelled pass are gone (out of the
  // environment, their connections closed) before the next pass makes its
  // own, which all initialize.
  constexpr int COUNT = 12;
  QStringList serverTexts;
  std::vector<std::unique_ptr<ScriptedRobotServer>> robots = startHeldBackRobots(COUNT, &serverTexts);
  ASSERT_EQ(robots.size(), static_cast<size_t>(COUNT));
  FakeStartupSplash *window = makeSplash(serverTexts);
  QTimer operatorTimer;
  operatorTimer.setInterval(10);
  QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
    if (isEveryLoginAccepted(robots))
    {
      window->cancelRequested = true;
      operatorTimer.stop();
    }
  });
  window->onReset = [&] {
    for (const auto &robot : robots)
      answerAgain(*robot);
    window->connectClicked = true;
  };
  // When the next pass's first robot connects: the cancelled pass's robots
  // still registered, and their servers whose first connection is still open.
  int firstPassLeft = -1;
  int connectionsLeft = -1;
  QMetaObject::Connection watch =
      QObject::connect(OvQEnv::getIt(), &OvQEnv::robotConnectionChanged, [&](int robotId, bool isConnected) {
        if (!isConnected || firstPassLeft >= 0 || initializer->made.size() <= COUNT ||
            robotId < initializer->made[COUNT].robotId)
          return;
        firstPassLeft = 0;
        for (int i = 0; i < COUNT; ++i)
          firstPassLeft += isRegisteredId(initializer->made[i].robotId) ? 1 : 0;
        connectionsLeft = static_cast<int>(std::count_if(robots.begin(), robots.end(), [](const auto &robot) {
          return robot->connections() < 2 && !robot->clientClosed();
        }));
      });
  operatorTimer.start();

  const bool isStarted = initializer->startup(window, nullptr);
  QObject::disconnect(watch);
  operatorTimer.stop();

  ASSERT_TRUE(isStarted) << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(window->resetCount, 1);
  EXPECT_EQ(firstPassLeft, 0);
  EXPECT_EQ(connectionsLeft, 0);
  ASSERT_EQ(initializer->made.size(), 2 * COUNT);
  QList<int> secondPass;
  for (int i = COUNT; i < 2 * COUNT; ++i)
    secondPass << initializer->made[i].robotId;
  auto *startup =
      dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(initializer->startupRobotId()));
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->getMemberIds(), secondPass);
  for (const auto &robot : robots)
    EXPECT_EQ(robot->connections(), 2);
  // The fleet goes together before the servers stop.
  initializer->shutdownAll();
  for (const auto &robot : robots)
    robot->stop();
}

TEST_F(InitializerLoopbackTest, ASplashClosedByTheWindowSystemWhileAFleetStartsIsQuit)
{
  // A close from the window system deletes the splash without a word to
  // the initializer. It comes while the fleet's robots are being started,
  // before any of them is waited for: gone, the splash was closed, and
  // every robot of the pass is let go.
  constexpr int COUNT = 40;
  QStringList serverTexts;
  std::vector<std::unique_ptr<ScriptedRobotServer>> robots = startHeldBackRobots(COUNT, &serverTexts);
  ASSERT_EQ(robots.size(), static_cast<size_t>(COUNT));
  FakeStartupSplash *window = makeSplash(serverTexts);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  // At the first turn of events the pass gives the splash.
  QTimer::singleShot(0, initializer, [this] {
    if (!splash.isNull())
      splash->close();
  });

  const bool isStarted = initializer->startup(window, nullptr);

  EXPECT_FALSE(isStarted);
  EXPECT_TRUE(splash.isNull());
  EXPECT_EQ(initializer->startupRobotId(), 0);
  EXPECT_EQ(initializer->getStartupToolkit(), nullptr);
  ASSERT_FALSE(initializer->made.empty());
  EXPECT_LT(initializer->made.size(), COUNT) << "robots were started after the close";
  for (const ScriptedInitializer::Made &made : initializer->made)
    EXPECT_FALSE(isRegisteredId(made.robotId)) << made.serverText.toStdString();
  for (const auto &robot : robots)
    robot->stop();
}
