// Start-up over a real loopback connection: the splash names a scripted
// robot server, the real networked toolkit logs in with the user and
// password, and the initializer builds the start-up toolkit.

#include "InitializerTestFixture.h"

#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "ScriptedRobotServer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

class InitializerLoopbackTest : public InitializerTest
{
protected:
  void TearDown() override
  {
    InitializerTest::TearDown();
    server.stop();
  }

  QString serverText() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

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
  // then one that logs in. The one that answers is in when the first silent
  // robot is still waiting out its connect time-out, and the second silent
  // robot has been asked already: none waits for another's time-out.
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
    int secondConnections = 0;
  } seen;
  QMetaObject::Connection watch =
      QObject::connect(OvQEnv::getIt(), &OvQEnv::robotConnectionChanged, [&](int, bool isConnected) {
        if (!isConnected || seen.isConnected)
          return;
        seen.isConnected = true;
        seen.firstGaveUp = silentFirst.clientClosed();
        seen.secondConnections = silentSecond.connections();
      });
  FakeStartupSplash *window = makeSplash({QStringLiteral("127.0.0.1:%1").arg(silentFirst.port()),
                                          QStringLiteral("127.0.0.1:%1").arg(silentSecond.port()), serverText()});

  const bool isStarted = initializer->startup(window, nullptr);
  QObject::disconnect(watch);
  prefs->setRetryConnect(wasRetry);
  prefs->setConnectTimeout(wasConnectTimeout);

  ASSERT_TRUE(isStarted) << window->shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(seen.isConnected);
  EXPECT_FALSE(seen.firstGaveUp);
  EXPECT_EQ(seen.secondConnections, 1);
  EXPECT_TRUE(silentFirst.waitUntil([&] { return silentFirst.clientClosed(); }));
  EXPECT_TRUE(silentSecond.waitUntil([&] { return silentSecond.clientClosed(); }));
  ASSERT_EQ(initializer->made.size(), 3);
  auto *startup =
      dynamic_cast<OvQRobotUnionStartupToolkit *>(OvQEnv::getIt()->getToolkit(initializer->startupRobotId()));
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->getMemberIds(), QList<int>{initializer->made[2].robotId});
  silentFirst.stop();
  silentSecond.stop();
}
