// The toolkit initializer after start-up: robots a central server adds and
// withdraws, the reconnection queue, deferred shutdowns, connections lost
// during start-up and the new-features check.

#include "InitializerTestFixture.h"

#include "CorvanMainWindow.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "QtMessageCapture.h"
#include "ScriptedRobotServer.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {
// A script left at its defaults makes a robot that connects and initializes by itself; the other
// helpers change a field only where a robot must behave otherwise.
RobotScript initializing()
{
  return RobotScript();
}

RobotScript refusing()
{
  RobotScript script;
  script.outcome = RobotScript::REFUSE;
  return script;
}

// The robot's toolkit is made but neither initializes nor refuses, so it stays in the connecting
// state for as long as a test needs.
RobotScript silent()
{
  RobotScript script;
  script.outcome = RobotScript::SILENT;
  return script;
}

// The list is what the server offers at connection. The empty default gives a central server
// without robots, to which a test can announce some later or whose missing entries it can check.
RobotScript central(const QList<OvQRobotServerInfo> &robots = QList<OvQRobotServerInfo>())
{
  RobotScript script;
  script.isCentral = true;
  script.subRobots = robots;
  return script;
}

// Host and port together tell queue entries apart, so the port can be given: hostA with 7272 and
// hostA with 7300 are two robots, even under one name.
OvQRobotServerInfo subRobot(const char *host, const char *name, int port = 7272)
{
  return OvQRobotServerInfo(QString::fromLatin1(host), port, QString::fromLatin1(name));
}

const OvQUserInfo OPERATOR(QStringLiteral("operator"), QStringLiteral("secret"));

/// Answers the toolkit's message boxes with "Do Not Connect", counting them.
class RefuseEveryQuestion
{
public:
  // The hook keeps a pointer to this object, so the object must live as long as boxes can appear.
  // A test has to create it before the first connection that may ask.
  RefuseEveryQuestion()
  {
    // The text is stored before the click, so the size of the list is the number of boxes
    // answered, even for a box without a first button.
    OvQMessageBox::setAnswerHook([this](OvQMessageBox *box) {
      texts << box->text();
      if (box->button(0) != nullptr)
        box->button(0)->click();
    });
  }
  // Clears the hook because it captured this object; a box shown later would otherwise write into
  // a destroyed list.
  ~RefuseEveryQuestion() { OvQMessageBox::setAnswerHook(nullptr); }
  QStringList texts;
};
}

class InitializerReconnectTest : public InitializerTest
{
protected:
  /// A central server connected after start-up (directly, as the login
  /// dialog connects), with the robots of its list connected through it.
  ScriptedRobotToolkit *connectCentral(const QList<OvQRobotServerInfo> &robots)
  {
    // The script has to be in place before the connection, since the toolkit made there plays it.
    // A failure is handed back as a null pointer because the fatal assertions of GoogleTest work
    // only in functions returning void; callers therefore assert on the result first.
    initializer->scripts[QStringLiteral("central")] = central(robots);
    if (initializer->connectToRobot(OPERATOR, OvQRobotServerInfo(QStringLiteral("central"))) == 0)
      return nullptr;
    return initializer->scripted(QStringLiteral("central"));
  }
};

TEST_F(InitializerReconnectTest, FailedReconnectionIsRetriedAboutASecondLaterNotAtOnce)
{
  // The robot already refuses when the central server connects it, which accounts for the first of
  // the three toolkits counted below: one refused at connection, one refused on the first retry,
  // one that succeeds.
  initializer->scripts[QStringLiteral("robotR")] = refusing();
  ScriptedRobotToolkit *centralServer = connectCentral({subRobot("hostR", "robotR")});
  ASSERT_NE(centralServer, nullptr);
  ASSERT_EQ(initializer->madeCount(QStringLiteral("robotR")), 1);

  // Queues the robot and then runs the timeout handler by hand. The count must stay at 1, which
  // shows that the pause belongs to the entry and not merely to the timer's interval.
  initializer->reconnectToRobot(OPERATOR, subRobot("hostR", "robotR"), centralServer);
  initializer->handleReconnectTimeout();
  EXPECT_EQ(initializer->madeCount(QStringLiteral("robotR")), 1) << "tried at once";

  // The test makes no call here; the second attempt has to come from the initializer itself while
  // events are processed.
  ASSERT_TRUE(waitGui([this] { return initializer->madeCount(QStringLiteral("robotR")) == 2; }));
  // A refused attempt leaves the entry in the queue, otherwise there would be no third one.
  EXPECT_EQ(initializer->getReconnectNames(), QStringList{QStringLiteral("robotR")});
  initializer->handleReconnectTimeout();
  EXPECT_EQ(initializer->madeCount(QStringLiteral("robotR")), 2) << "retried at once";
  // Every attempt is made through the central server.
  EXPECT_EQ(initializer->made.back().parentRobotId, centralServer->robotId());

  // Changing the script affects the next toolkit made, so the robot accepts on the following
  // retry. The entry leaves the queue with that success, and the count of 3 shows that no extra
  // attempt slipped in.
  initializer->scripts[QStringLiteral("robotR")] = initializing();
  ASSERT_TRUE(waitGui([this] { return initializer->getReconnectNames().isEmpty(); }));
  EXPECT_EQ(initializer->madeCount(QStringLiteral("robotR")), 3);
  ScriptedRobotToolkit *reconnected = initializer->scripted(QStringLiteral("robotR"));
  ASSERT_NE(reconnected, nullptr);
  EXPECT_TRUE(isRegistered(reconnected));
  EXPECT_TRUE(reconnected->isConnected());
  // A reconnection pauses a second between its own attempts.
  EXPECT_EQ(reconnected->getConnectionTimeout(), CorvanToolkitInitializer::RECONNECT_CONNECTION_TIMEOUT_MS);
}

TEST_F(InitializerReconnectTest, EntryIsDroppedWhenTheCentralServerNoLongerListsItThatWay)
{
  struct Case
  {
    const char *what;
    OvQRobotServerInfo entry;
    const char *expected;
  };
  // The central server lists robotA at hostA:7272. The entry hostB:7300 matches no listed address,
  // so it is reported as no longer defined. The entry robotZ finds its address hostA:7272 listed,
  // but under robotA, so it is reported as assigned to another robot.
  const Case cases[] = {
      {"host and port gone", subRobot("hostB", "robotA", 7300),
       "discontinuing reconnect to robotA; hostB:7300 no longer defined"},
      {"host and port listed under another name", subRobot("hostA", "robotZ"),
       "discontinuing reconnect to robotZ; hostA:7272 has been assigned to robotA"},
  };
  initializer->scripts[QStringLiteral("robotA")] = initializing();
  ScriptedRobotToolkit *centralServer = connectCentral({subRobot("hostA", "robotA")});
  ASSERT_NE(centralServer, nullptr);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    QtMessageCapture capture;
    // The central server and robotA have been made by now, so the count is compared with this
    // value and not with zero.
    const int madeBefore = initializer->made.size();
    initializer->reconnectToRobot(OPERATOR, c.entry, centralServer);

    // One call is enough to drop the entry; the test does not wait for an attempt, and none may be
    // made.
    initializer->handleReconnectTimeout();

    EXPECT_TRUE(initializer->getReconnectNames().isEmpty());
    EXPECT_TRUE(capture.contains(QString::fromLatin1(c.expected))) << capture.messages().join('\n').toStdString();
    EXPECT_EQ(initializer->made.size(), madeBefore);
  }
}

TEST_F(InitializerReconnectTest, EntryWithoutItsCentralServerIsDropped)
{
  ScriptedRobotToolkit *centralServer = connectCentral({});
  ASSERT_NE(centralServer, nullptr);
  // Two ways to lack a central server: this entry names one that is shut down next, the following
  // one never had any.
  initializer->reconnectToRobot(OPERATOR, subRobot("hostA", "robotA"), centralServer);
  initializer->reconnectToRobot(OPERATOR, subRobot("hostB", "robotB"), nullptr);
  initializer->shutdownToolkit(centralServer);
  // The shutdown takes effect later, so the test waits until the id is gone. The id comes from the
  // first record made, which is the central server's, and the pointer to the toolkit is not used
  // again.
  ASSERT_TRUE(waitGui([&] { return !isRegisteredId(initializer->made[0].robotId); }));

  initializer->handleReconnectTimeout();

  EXPECT_TRUE(initializer->getReconnectNames().isEmpty());
  // The one toolkit is the central server itself; neither entry led to a connection.
  EXPECT_EQ(initializer->made.size(), 1);
}

TEST_F(InitializerReconnectTest, ReconnectingTheSameHostTwiceKeepsOneEntry)
{
  initializer->scripts[QStringLiteral("robotA")] = silent();
  ScriptedRobotToolkit *centralServer = connectCentral({subRobot("hostA", "robotA")});
  ASSERT_NE(centralServer, nullptr);
  // The second call has the same host and port as the first, so it replaces the entry and its name
  // becomes robotA2. The third differs in the port, 7300, and is added behind it, which gives
  // robotA2, robotA.
  initializer->reconnectToRobot(OPERATOR, subRobot("hostA", "robotA"), centralServer);
  initializer->reconnectToRobot(OPERATOR, subRobot("hostA", "robotA2"), centralServer);
  initializer->reconnectToRobot(OPERATOR, subRobot("hostA", "robotA", 7300), centralServer);

  EXPECT_EQ(initializer->getReconnectNames(), (QStringList{QStringLiteral("robotA2"), QStringLiteral("robotA")}));
  // Removal goes by host and port and ignores the name: hostA:7272 takes out robotA2 although the
  // name given is another, and the entry at port 7300 stays.
  initializer->removeFromReconnect(subRobot("hostA", "any"));
  EXPECT_EQ(initializer->getReconnectNames(), QStringList{QStringLiteral("robotA")});
}

// The robot's host came from the central server: the operator's login goes
// there only when the operator confirms it, on a reconnection as on the
// first connection.
TEST_F(InitializerReconnectTest, ReconnectionAsksBeforeTheLoginGoesToAnUnnamedHost)
{
  // A real server on the loopback address, started first because its port goes into the robot's
  // entry. It counts what arrives, so the test can tell a refused question from a refused login.
  ScriptedRobotServer server;
  ASSERT_TRUE(server.start());
  const OvQRobotServerInfo robot(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("hostrulebot"));
  RobotScript centralScript = central({robot});
  initializer->scripts[QStringLiteral("central")] = centralScript;
  // Not scripted: the real sub-robot toolkit is made for the robot.
  RefuseEveryQuestion answers;
  // The first connection to the robot is made in here and already asks, so the answering object
  // has to exist by now.
  ScriptedRobotToolkit *centralServer = connectCentral({robot});
  ASSERT_NE(centralServer, nullptr);
  ASSERT_EQ(answers.texts.size(), 1);
  const int firstAttempts = initializer->madeCount(QStringLiteral("hostrulebot"));
  ASSERT_EQ(firstAttempts, 1);

  initializer->reconnectToRobot(OPERATOR, robot, centralServer);
  // The second toolkit is the queue's own retry; the count of one taken above is the attempt made
  // through the central server's list.
  ASSERT_TRUE(waitGui([this] { return initializer->madeCount(QStringLiteral("hostrulebot")) == 2; }));

  // The cast checks the class that was made: a plain client toolkit would give null here.
  OvQClientSubRobotToolkit *again =
      dynamic_cast<OvQClientSubRobotToolkit *>(initializer->made.back().toolkit.data());
  ASSERT_NE(again, nullptr) << "a reconnection must go through the sub-robot toolkit";
  EXPECT_EQ(again->getParent(), centralServer);
  EXPECT_FALSE(again->isConnected());
  EXPECT_EQ(again->getExitErrorCode(), 4);
  // The operator's answer holds for the host; nothing reached the server.
  EXPECT_EQ(answers.texts.size(), 1);
  EXPECT_TRUE(answers.texts.front().contains(QStringLiteral("127.0.0.1")));
  EXPECT_FALSE(server.loginReceived());
  // Stricter than the login check: the server saw no connection at all, so the refusal takes
  // effect before the host is contacted.
  EXPECT_EQ(server.connections(), 0);
  // The refused toolkit is taken out; the robot stays queued.
  const int refusedId = initializer->made.back().robotId;
  EXPECT_TRUE(waitGui([refusedId] { return !isRegisteredId(refusedId); }));
  EXPECT_EQ(initializer->getReconnectNames(), QStringList{QStringLiteral("hostrulebot")});
  // The server and the answer hook end with this test, so the entry is taken out before they go.
  initializer->removeFromReconnect(robot);
}

TEST_F(InitializerReconnectTest, AnnouncedRobotReplacesOnlyAToolkitOfThatCentralServer)
{
  initializer->scripts[QStringLiteral("robotD")] = initializing();
  initializer->scripts[QStringLiteral("robotU")] = initializing();
  initializer->scripts[QStringLiteral("robotO")] = initializing();
  // The second central server is scripted by hand, since the helper always uses the name central.
  initializer->scripts[QStringLiteral("other")] = central({subRobot("hostO", "robotO")});
  ASSERT_NE(initializer->connectToRobot(OPERATOR, OvQRobotServerInfo(QStringLiteral("other"))), 0);
  ScriptedRobotToolkit *otherCentral = initializer->scripted(QStringLiteral("other"));
  ScriptedRobotToolkit *centralServer = connectCentral({subRobot("hostU", "robotU")});
  ASSERT_TRUE(otherCentral != nullptr && centralServer != nullptr);
  ASSERT_NE(initializer->connectToRobot(OPERATOR, OvQRobotServerInfo(QStringLiteral("robotD"))), 0);

  struct Case
  {
    const char *name;
    // Tells whether the announcement must lead to a new toolkit; if not, the present one must stay
    // registered and untouched.
    bool isReplaced;
  };
  const Case cases[] = {
      {"robotD", false}, // connected directly
      {"robotO", false}, // reached through another central server
      {"robotU", true},  // reached through this central server, which lists it again
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    ScriptedRobotToolkit *before = initializer->scripted(name);
    ASSERT_NE(before, nullptr);
    // The id is kept because the old toolkit may be gone after the replacement, when its pointer
    // can no longer be asked.
    const int beforeId = before->robotId();
    const int madeBefore = initializer->madeCount(name);
    // A capture for each case, so that a message from an earlier robot cannot satisfy a later
    // check.
    QtMessageCapture capture;

    if (c.isReplaced)
    {
      // Listed again under a new host: withdrawn first, then announced.
      centralServer->withdraw(subRobot("hostU", c.name));
      processPostedEvents();
    }
    // The same name arrives under a new host in each case. What decides is how the present toolkit
    // was reached, not that the name is already taken.
    centralServer->announce(subRobot("hostNew", c.name));
    // Two rounds, so that work posted while the announcement is handled is also done before the
    // checks.
    processPostedEvents();
    processPostedEvents();

    if (c.isReplaced)
    {
      ASSERT_EQ(initializer->madeCount(name), madeBefore + 1);
      EXPECT_FALSE(isRegisteredId(beforeId));
      EXPECT_EQ(initializer->made.back().parentRobotId, centralServer->robotId());
      EXPECT_TRUE(isRegisteredId(initializer->made.back().robotId));
    }
    else
    {
      EXPECT_EQ(initializer->madeCount(name), madeBefore);
      EXPECT_TRUE(isRegistered(before));
      EXPECT_FALSE(before->isShuttingDown());
      EXPECT_TRUE(capture.contains(QStringLiteral("not reached through central server central")))
          << capture.messages().join('\n').toStdString();
    }
  }
}

TEST_F(InitializerReconnectTest, AnnouncedRobotIsConnectedThroughItsCentralServer)
{
  initializer->scripts[QStringLiteral("robotN")] = initializing();
  ScriptedRobotToolkit *centralServer = connectCentral({});
  ASSERT_NE(centralServer, nullptr);
  // Queued although the server lists no such robot yet. The announcement that follows has to
  // connect it and also clear this entry, or the robot would be connected a second time.
  initializer->reconnectToRobot(OPERATOR, subRobot("hostN", "robotN"), centralServer);

  centralServer->announce(subRobot("hostN", "robotN"));
  ASSERT_TRUE(waitGui([this] { return initializer->madeCount(QStringLiteral("robotN")) == 1; }));

  EXPECT_EQ(initializer->made.back().parentRobotId, centralServer->robotId());
  EXPECT_TRUE(isRegisteredId(initializer->made.back().robotId));
  // Its reconnection entry is no longer needed.
  EXPECT_TRUE(initializer->getReconnectNames().isEmpty());
}

TEST_F(InitializerReconnectTest, WithdrawnRobotStillConnectingIsShutDownInTwoSteps)
{
  initializer->scripts[QStringLiteral("robotS")] = silent();
  initializer->scripts[QStringLiteral("robotT")] = initializing();
  ScriptedRobotToolkit *centralServer = connectCentral({subRobot("hostT", "robotT")});
  ASSERT_NE(centralServer, nullptr);
  initializer->setStartupComplete();
  centralServer->announce(subRobot("hostS", "robotS"));
  ASSERT_TRUE(waitGui([this] { return initializer->scripted(QStringLiteral("robotS")) != nullptr; }));
  ScriptedRobotToolkit *connecting = initializer->scripted(QStringLiteral("robotS"));
  ScriptedRobotToolkit *connected = initializer->scripted(QStringLiteral("robotT"));
  ASSERT_NE(connected, nullptr);
  // Kept for the time after the shutdown, when the toolkit itself may no longer exist.
  const int connectingId = connecting->robotId();

  centralServer->withdraw(subRobot("hostS", "robotS"));
  centralServer->withdraw(subRobot("hostT", "robotT"));
  // Handles the two withdrawals without waiting out the delay, so the checks below see the state
  // between the two steps: shutting down, but still registered and queued.
  processPostedEvents();

  // Started now, finished a second or so later.
  EXPECT_TRUE(connecting->isShuttingDown());
  EXPECT_TRUE(isRegistered(connecting));
  // Just the robot that was still connecting is queued; robotT was withdrawn as well but had
  // connected.
  EXPECT_EQ(initializer->getShutdownQueueIds(), QList<int>{connectingId});
  EXPECT_TRUE(waitGui([connectingId] { return !isRegisteredId(connectingId); }));
  EXPECT_TRUE(initializer->getShutdownQueueIds().isEmpty());
  // A connected robot is left alone.
  EXPECT_TRUE(isRegistered(connected));
  EXPECT_FALSE(connected->isShuttingDown());
}

TEST_F(InitializerReconnectTest, ConnectionLostDuringStartupIsConnectedAgainInTheSamePass)
{
  RobotScript dropping;
  dropping.dropAfterMs = 0;
  RobotScript late;
  // This robot keeps the pass waiting about 600 ms, well below the limit of 5000, while the loss
  // of the other robot is noticed and repaired.
  late.initializeAfterMs = 600;
  initializer->scripts[QStringLiteral("central")] =
      central({subRobot("hostD", "dropbot"), subRobot("hostL", "latebot")});
  initializer->scripts[QStringLiteral("dropbot")] = dropping;
  initializer->scripts[QStringLiteral("latebot")] = late;
  initializer->setTimeouts(5000, 10000);
  FakeStartupSplash *window = makeSplash({QStringLiteral("central")});

  ASSERT_TRUE(initializer->startup(window, nullptr));

  ASSERT_EQ(initializer->madeCount(QStringLiteral("dropbot")), 2);
  // The records follow the order of making: first the central server, then the dropbot toolkit
  // that lost its connection. That one must be out, and the lookup by name must give its
  // successor.
  EXPECT_FALSE(isRegisteredId(initializer->made[1].robotId));
  ScriptedRobotToolkit *again = initializer->scripted(QStringLiteral("dropbot"));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isConnected());
  EXPECT_EQ(again->parentRobotId(), initializer->scripted(QStringLiteral("central"))->robotId());
}

TEST_F(InitializerReconnectTest, RobotJoiningWithNewDataTypesMakesTheWindowShowTheNewFeatures)
{
  RobotScript plain;
  // The start-up robot offers robotData only. robotB offers the same and brings nothing new, while
  // robotC adds mapData, the one type that must be reported.
  plain.offered = {QStringLiteral("robotData")};
  RobotScript richer;
  richer.offered = {QStringLiteral("robotData"), QStringLiteral("mapData")};
  initializer->scripts[QStringLiteral("robotA")] = plain;
  initializer->scripts[QStringLiteral("robotB")] = plain;
  initializer->scripts[QStringLiteral("robotC")] = richer;
  FakeStartupSplash *window = makeSplash({QStringLiteral("robotA")});
  ASSERT_TRUE(initializer->startup(window, nullptr));
  // Made after the start-up, whose robot id it needs, and before the later connections, so that
  // the spy sees each signal they cause.
  CorvanMainWindow mainWindow(initializer->startupRobotId());
  QSignalSpy pending(&mainWindow, &CorvanMainWindow::messagePending);
  initializer->setStartupComplete();

  const int sameId = initializer->connectToRobot(OPERATOR, OvQRobotServerInfo(QStringLiteral("robotB")));
  ASSERT_NE(sameId, 0);
  EXPECT_EQ(pending.count(), 0);

  QtMessageCapture capture;
  const int richerId = initializer->connectToRobot(OPERATOR, OvQRobotServerInfo(QStringLiteral("robotC")));
  ASSERT_NE(richerId, 0);
  ASSERT_EQ(pending.count(), 1);
  // The first argument of the first signal: the message belongs to the robot that brought the new
  // type, not to the start-up robot.
  EXPECT_EQ(pending.front().front().toInt(), richerId);
  EXPECT_TRUE(mainWindow.isMessagePending(richerId));
  EXPECT_TRUE(capture.contains(QStringLiteral("robot robotC supports new type mapData")));
  mainWindow.hideAllMessageBoxes(richerId);
}
