/*
 * Checks a client action producer in both directions: which requests it sends once data is
 * attached, and what that data does when the server's notices arrive. Names are offered before
 * connecting and the data is attached last, because the offers decide what is requested. A packet
 * named marker then makes a round trip, so the absence of a request or notice can be asserted
 * without guessing at delays. Effects on the data are awaited through the GUI event loop.
 */
#include "OvQClientClientActionProducer.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "TempDir.h"
#include "TestClientActionData.h"

#include <QSignalSpy>

#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

class OvQClientClientActionProducerTest : public ProducerTest
{
protected:
  void TearDown() override
  {
    // Runs before the members are destroyed. actions is declared after producer and so dies first;
    // stopping here detaches it while both still exist.
    producer.stopProduction();
    ProducerTest::TearDown();
  }

  /// Lists the names and the marker name, connects, attaches the data.
  void attach(std::initializer_list<const char *> names)
  {
    for (const char *name : names)
      offer(name);
    offer("marker");
    // A fatal failure only leaves this helper, so callers wrap attach() in ASSERT_NO_FATAL_FAILURE
    // as well.
    ASSERT_NO_FATAL_FAILURE(connect());
    producer.setClientActionData(&actions);
  }

  /// The requests the server received, the marker's own left out.
  Log takeRequestLog()
  {
    // The marker's round trip makes sure that requests sent earlier are in the log before it is
    // read.
    EXPECT_TRUE(flushClient("marker"));
    Log log;
    for (const std::string &line : requestLog())
      if (line != "once marker")
        log.push_back(line);
    // Emptied so that a second call reports only what was requested since the first.
    server.clearPackets();
    return log;
  }

  QString folder() const { return QString::fromStdString(myDir.path()) + "/shots"; }

  // Must stay ahead of actions, whose initializer calls folder() and so reads this path.
  TempDir myDir{"client-action-producer"};
  OvQClientClientActionProducer producer{&client};
  TestClientActionData actions{ROBOT_ID, folder()};
};

struct OfferCase
{
  bool beep;
  bool screenshot;
  Log requests;
};

class ClientActionProducerOfferTest : public OvQClientClientActionProducerTest,
                                      public ::testing::WithParamInterface<OfferCase>
{
};

TEST_P(ClientActionProducerOfferTest, OfferedNoticesAreRequestedOnChangeAndTheDataIsInitializedAtOnce)
{
  if (GetParam().beep)
    offer("beep");
  if (GetParam().screenshot)
    offer("requestClientScreenshot");
  // The opposite of what the server says, to see it replaced.
  actions.setScreenshotAvailable(!GetParam().screenshot);
  ASSERT_NO_FATAL_FAILURE(attach({}));

  EXPECT_EQ(takeRequestLog(), GetParam().requests);
  EXPECT_TRUE(actions.isInitialized());
  EXPECT_EQ(actions.isScreenshotAvailable(), GetParam().screenshot);
}

INSTANTIATE_TEST_SUITE_P(
  Offers, ClientActionProducerOfferTest,
  ::testing::Values(OfferCase{true, true, {"repeat beep -1", "repeat requestClientScreenshot -1"}},
                    OfferCase{true, false, {"repeat beep -1"}},
                    OfferCase{false, true, {"repeat requestClientScreenshot -1"}},
                    OfferCase{false, false, {}}));

TEST_F(OvQClientClientActionProducerTest, EveryBeepNoticeRingsTheBellOnTheGuiThread)
{
  ASSERT_NO_FATAL_FAILURE(attach({"beep", "requestClientScreenshot"}));
  EXPECT_EQ(takeRequestLog(), (Log{"repeat beep -1", "repeat requestClientScreenshot -1"}));

  // Capturing starts after attaching, so the count below covers just the two notices.
  LogCapture log(OvLog::Verbose);
  sendToClient("beep");
  sendToClient("beep");
  ASSERT_TRUE(waitGui([&] { return actions.myRings == 2; }));
  EXPECT_FALSE(actions.myWasRungOffGuiThread);
  EXPECT_EQ(log.count("Beep"), 2u);
}

TEST_F(OvQClientClientActionProducerTest, ScreenshotNoticeHandsTheNameToTheData)
{
  ASSERT_NO_FATAL_FAILURE(attach({"requestClientScreenshot"}));
  QSignalSpy requested(&actions, &OvQClientActionData::screenshotRequested);

  LogCapture log(OvLog::Verbose);
  sendToClient("requestClientScreenshot", WireWriter().str("front door"));
  // An empty name still asks for a screenshot.
  sendToClient("requestClientScreenshot", WireWriter().str(""));
  ASSERT_TRUE(waitGui([&] { return requested.count() == 2; }));
  EXPECT_EQ(requested.at(0).at(0).toString(), folder() + "/front door.jpg");
  // An empty name falls back to "screenshot", while "front door" above keeps its space and gains
  // only the extension.
  EXPECT_EQ(requested.at(1).at(0).toString(), folder() + "/screenshot.jpg");
  EXPECT_TRUE(log.contains("Screenshot to front door"));
  EXPECT_EQ(log.count("Screenshot to "), 2u);
  EXPECT_EQ(actions.myRings, 0);
}

TEST_F(OvQClientClientActionProducerTest, SecondOrNullDataIsRefused)
{
  ASSERT_NO_FATAL_FAILURE(attach({"beep"}));
  // Drops the request made by the valid attach, so the empty log expected below speaks for the two
  // refused calls alone.
  takeRequestLog();

  TestClientActionData other(ROBOT_ID, folder());
  QtMessageCapture messages;
  producer.setClientActionData(&other);
  producer.setClientActionData(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myClientActionData == NULL\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"clientActionData != NULL\"")));
  EXPECT_FALSE(other.isInitialized());
  EXPECT_EQ(takeRequestLog(), Log{});

  sendToClient("beep");
  ASSERT_TRUE(waitGui([&] { return actions.myRings == 1; }));
  EXPECT_EQ(other.myRings, 0);
}

TEST_F(OvQClientClientActionProducerTest, WithoutAClientNothingIsAttached)
{
  QtMessageCapture messages;
  OvQClientClientActionProducer orphan(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myClient != NULL\"")));
  TestClientActionData data(ROBOT_ID, folder());
  // The constructor has already reported the null client; attaching must still return normally and
  // leave the data uninitialized.
  orphan.setClientActionData(&data);
  EXPECT_FALSE(data.isInitialized());
  orphan.stopProduction();
}

TEST_F(OvQClientClientActionProducerTest, AfterStopTheDataForgetsTheProducerAndNoticesReachNoHandler)
{
  ASSERT_NO_FATAL_FAILURE(attach({"beep", "requestClientScreenshot"}));
  // Sets the link explicitly, so that the null read after the stop is a real change.
  actions.setProducer(&producer);
  QSignalSpy requested(&actions, &OvQClientActionData::screenshotRequested);

  producer.stopProduction();
  EXPECT_EQ(actions.getProducer(), nullptr);
  sendToClient("beep");
  sendToClient("requestClientScreenshot", WireWriter().str("late"));
  // The marker follows both notices, so its arrival means they have been received too. Pending GUI
  // events are then run, since a ring or signal might still be queued there.
  ASSERT_TRUE(flushToClient("marker"));
  QCoreApplication::processEvents();
  EXPECT_EQ(actions.myRings, 0);
  EXPECT_EQ(requested.count(), 0);
}

} // namespace
