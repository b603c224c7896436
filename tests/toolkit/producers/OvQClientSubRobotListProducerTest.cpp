/*
 * Feeds the producer of a central server's robot list with scripted packets and checks the list
 * data it fills. A test offers the request names, connects, makes the producer and the data, and
 * joins the two with setSubRobotListData(), which sends the first requests. The answers are
 * handled on the client's loop thread, so results are polled with waitGui() and not read once. The
 * data counts as initialized after the robot list alone, or after list and map names if the server
 * offers those. Every test ends with stopProduction() while producer and data both still exist,
 * since each refers to the other.
 */
#include "OvQClientSubRobotListProducer.h"

#include "OvNetPacket.h"
#include "OvQRobotServerInfo.h"
#include "OvQSubRobotListData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

/// Generous: the machine may be loaded.
constexpr int CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS = 30000;

/// Appends one robot entry as the central server writes it.
WireWriter &robotEntry(WireWriter &data, const std::string &host, std::uint16_t port,
                       const std::string &name)
{
  // The order is the wire format: host, port as two bytes, name, then two further strings. The
  // producer reads the fields in sequence, so leaving one out would shift all entries behind it.
  // The same writer is returned, which lets entries be appended one after another.
  return data.str(host).u16(port).str(name).str("flags").str("10.0.0.9");
}

WireWriter oneRobot(const std::string &host, std::uint16_t port, const std::string &name)
{
  WireWriter data;
  robotEntry(data, host, port, name);
  return data;
}

/// Whether another thread can take the producer's lock within the time.
bool isLockFree(OvQDataProducer &producer)
{
  // The attempt has to come from a second thread. Some tests call the handlers on the test's own
  // thread, where trying a lock that was left held could hang the test or, with a recursive lock,
  // succeed and hide the mistake.
  std::packaged_task<void()> probe([&] {
    producer.lock();
    producer.unlock();
  });
  // The future has to be taken before the task is moved into the thread.
  std::future<void> done = probe.get_future();
  std::thread prober(std::move(probe));
  // A bounded wait turns a lock left held into a failed check. Joining a thread that still waits
  // for the lock would block for ever, hence the detach in that case.
  const bool isFree = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (isFree)
    prober.join();
  else
    prober.detach();
  return isFree;
}

QStringList serverTexts(OvQSubRobotListData &robots)
{
  QStringList texts;
  for (int i = 0; i < robots.getRobotServerInfoCount(); ++i)
    texts << QString::fromLatin1(robots.getRobotServerInfo(i).serverText()) + QStringLiteral("@") +
                 QString::fromLatin1(robots.getRobotServerInfo(i).hostText());
  return texts;
}

class OvQClientSubRobotListProducerTest : public ProducerTest
{
protected:
  void offerList(bool withMapNames)
  {
    offer("clientList");
    offer("clientAdded");
    offer("clientRemoved");
    offer("marker");
    // Leaving these two out gives a server without map data, for which the producer must not wait
    // before calling the list complete.
    if (withMapNames)
    {
      offer("getClientMapNames");
      offer("clientMapUpdated");
    }
  }
};

TEST_F(OvQClientSubRobotListProducerTest, ListChangesAndMapNamesFillTheSubRobotList)
{
  offerList(true);
  ASSERT_NO_FATAL_FAILURE(connect());
  EXPECT_STREQ(OvQClientSubRobotListProducer::getPacketName(), "clientList");
  OvQClientSubRobotListProducer producer(QStringLiteral("central.host"), &client);
  OvQSubRobotListData robots(ROBOT_ID, &producer);
  producer.setSubRobotListData(&robots);

  // Both requests are awaited before anything is answered, so this test covers the ordinary order;
  // the reply that comes at once has a test of its own.
  ASSERT_TRUE(waitForSent("clientList", 1, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  ASSERT_TRUE(waitForSent("getClientMapNames", 1, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  for (const char *name : {"clientAdded", "clientRemoved", "clientMapUpdated"})
  {
    ASSERT_TRUE(waitForRepeating(name, 1, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS)) << name;
    // Comparing the whole vector also catches a doubled registration, which would give two
    // entries.
    EXPECT_EQ(repeatingIntervals(name), std::vector<int>{-1}) << name;
  }

  // An empty host is the central server's; a second entry of the same
  // robot replaces the first.
  WireWriter list;
  // Three entries are announced and sent, but only two robots remain, as the third entry takes the
  // place of the second.
  list.u16(3);
  robotEntry(list, "", 7300, "Alpha");
  robotEntry(list, "beta.host", 7272, "Beta");
  robotEntry(list, "beta.other", 7301, "Beta");
  sendToClient("clientList", list);
  const QStringList expected{QStringLiteral("Alpha@central.host:7300"),
                             QStringLiteral("Beta@beta.other:7301")};
  // The list is read while the loop thread may still be filling it.
  EXPECT_TRUE(waitGui([&] { return serverTexts(robots) == expected; }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(serverTexts(robots), expected);
  // The map names are still to come.
  EXPECT_FALSE(robots.isInitialized());

  sendToClient("getClientMapNames", WireWriter().str("Alpha").str("warehouse.map"));
  // Map names come as one pair per packet, and a packet without content ends them. Only that end
  // completes the initialization.
  sendToClient("getClientMapNames");
  ASSERT_TRUE(waitGui([&] { return robots.isInitialized(); }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(robots.mapName(QStringLiteral("Alpha")), QStringLiteral("warehouse.map"));
  EXPECT_TRUE(robots.centralServerHasMapData());

  sendToClient("clientAdded", oneRobot("gamma.host", 7272, "Gamma"));
  ASSERT_TRUE(waitGui([&] { return robots.getRobotServerInfoCount() == 3; }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  // Sent only after the count of 3 has been seen. With both packets sent together, the list could
  // pass through 3 between two polls and the wait would fail.
  sendToClient("clientRemoved", oneRobot("beta.other", 7301, "Beta"));
  ASSERT_TRUE(waitGui([&] { return robots.getRobotServerInfoCount() == 2; }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  // Beta is taken out of the middle and the others keep their order.
  EXPECT_EQ(serverTexts(robots), (QStringList{QStringLiteral("Alpha@central.host:7300"),
                                              QStringLiteral("Gamma@gamma.host")}));
  sendToClient("clientMapUpdated", WireWriter().str("Gamma").str("dock.map"));
  ASSERT_TRUE(waitGui([&] { return robots.mapName(QStringLiteral("Gamma")) == QStringLiteral("dock.map"); }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));

  producer.stopProduction();
  EXPECT_EQ(robots.getProducer(), nullptr);
  // No handler is left: a further robot changes nothing.
  sendToClient("clientAdded", oneRobot("delta.host", 7272, "Delta"));
  ASSERT_TRUE(flushClient("marker"));
  processPostedEvents();
  EXPECT_EQ(robots.getRobotServerInfoCount(), 2);
}

TEST_F(OvQClientSubRobotListProducerTest, WithoutMapNamesTheRobotListAloneInitializes)
{
  offerList(false);
  ASSERT_NO_FATAL_FAILURE(connect());
  OvQClientSubRobotListProducer producer(QStringLiteral("central.host"), &client);
  OvQSubRobotListData robots(ROBOT_ID, &producer);
  producer.setSubRobotListData(&robots);
  ASSERT_TRUE(waitForSent("clientList", 1, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  // A list of no robots is still a complete answer, so it initializes the data.
  sendToClient("clientList", WireWriter().u16(0));
  ASSERT_TRUE(waitGui([&] { return robots.isInitialized(); }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(robots.getRobotServerInfoCount(), 0);
  // Nothing is asked for a name the server does not offer.
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(server.countCommand(0), 0u);
  producer.stopProduction();
}

TEST_F(OvQClientSubRobotListProducerTest, ARobotListAnsweredAtOnceIsNotLost)
{
  offerList(false);
  WireWriter list;
  list.u16(1);
  robotEntry(list, "quick.host", 7272, "Quick");
  // The server answers the request the moment it comes, possibly before the
  // producer's setter has returned.
  server.replyTo(offer("clientList"), offer("clientList"), list);
  ASSERT_NO_FATAL_FAILURE(connect());
  OvQClientSubRobotListProducer producer(QStringLiteral("central.host"), &client);
  OvQSubRobotListData robots(ROBOT_ID, &producer);
  producer.setSubRobotListData(&robots);
  ASSERT_TRUE(waitGui([&] { return robots.isInitialized(); }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(serverTexts(robots), QStringList{QStringLiteral("Quick@quick.host")});
  producer.stopProduction();
}

TEST_F(OvQClientSubRobotListProducerTest, EntriesCutShortAreSkippedAndTheLockIsLeft)
{
  offerList(true);
  ASSERT_NO_FATAL_FAILURE(connect());
  OvQClientSubRobotListProducer producer(QStringLiteral("central.host"), &client);
  OvQSubRobotListData robots(ROBOT_ID, &producer);
  producer.setSubRobotListData(&robots);
  // The last of the start-up requests, awaited so that the captures below begin after the set-up.
  ASSERT_TRUE(waitForSent("getClientMapNames", 1, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));

  QtMessageCapture messages;
  LogCapture log(OvLog::Normal);
  // Five announced, one whole entry and one cut inside its name.
  WireWriter cut;
  // Entry #0 is whole and entry #1 breaks off inside its name, since raw bytes bring no end of
  // string. Reading has to stop there: #1 is reported once, and #2 is never tried although the
  // count says 5.
  cut.u16(5);
  robotEntry(cut, "one.host", 7272, "One");
  cut.str("two.host").u16(7272).raw("Tw", 2);
  sendToClient("clientList", cut);
  ASSERT_TRUE(waitGui([&] { return log.contains("Error processing clientList entry #1"); }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  ASSERT_TRUE(waitGui([&] { return robots.getRobotServerInfoCount() == 1; }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(serverTexts(robots), QStringList{QStringLiteral("One@one.host")});
  EXPECT_EQ(log.count("Error processing clientList entry #1"), 1u);
  EXPECT_EQ(log.count("Error processing clientList entry #2"), 0u);
  EXPECT_TRUE(messages.contains(QStringLiteral("packet->isValid()")));
  // The handler gave up in the middle of the list, and that way out has to release the lock as
  // well.
  EXPECT_TRUE(isLockFree(producer));

  // A count far beyond the bytes is not followed.
  log.clear();
  // Nothing follows the count, so there is room for 0 entries. The loop must not start at all,
  // which is why not even an error for entry #0 may be logged.
  sendToClient("clientList", WireWriter().u16(65535));
  ASSERT_TRUE(waitGui([&] { return log.contains("65535 robots announced, room for 0"); }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(log.count("Error processing clientList entry"), 0u);

  // Changes and map names cut short change nothing.
  messages.clear();
  sendToClient("getClientMapNames", WireWriter().str("One").raw("map", 3));
  sendToClient("clientAdded", WireWriter().str("three.host").u16(7272));
  sendToClient("clientRemoved", WireWriter().raw("one", 3));
  // Two messages, one from the added and one from the removed packet; the cut map name is checked
  // through its missing effect below.
  ASSERT_TRUE(waitGui([&] { return messages.count(QStringLiteral("error parsing robot info")) == 2; }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  EXPECT_TRUE(messages.contains(QStringLiteral("handleRobotAddedPacket() error parsing robot info")));
  EXPECT_TRUE(messages.contains(QStringLiteral("handleRobotRemovedPacket() error parsing robot info")));
  EXPECT_TRUE(isLockFree(producer));
  // The end packet still completes the initialization after a map name that could not be read.
  sendToClient("getClientMapNames");
  ASSERT_TRUE(waitGui([&] { return robots.isInitialized(); }, CLIENT_SUB_ROBOT_LIST_PRODUCER_WAIT_MS));
  processPostedEvents();
  // The robot from the first list is still there: neither the overstated list nor the broken
  // changes removed it.
  EXPECT_EQ(robots.getRobotServerInfoCount(), 1);
  EXPECT_EQ(robots.mapName(QStringLiteral("One")), QString());
  producer.stopProduction();
}

TEST_F(OvQClientSubRobotListProducerTest, MissingPiecesAreReportedAndNothingFollows)
{
  QtMessageCapture messages;
  OvQClientSubRobotListProducer producer(QStringLiteral("central.host"), nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("\"myClient\"")));

  // Built by hand because the handlers are called directly, without a connection. It holds one
  // whole entry, so a refusal comes from the missing data and not from the packet's content.
  OvNetPacket packet;
  packet.uByte2ToBuf(1);
  packet.strToBuf("host");
  packet.uByte2ToBuf(7272);
  packet.strToBuf("Robot");
  packet.strToBuf("");
  packet.strToBuf("");
  packet.finalizePacket();

  OvQRobotServerInfo info;
  // Each case pairs a call with the text of the assertion it must raise, so rewording a condition
  // in the producer means changing it here too.
  struct Case
  {
    const char *what;
    std::function<void()> call;
    const char *assertion;
  };
  const std::vector<Case> cases = {
      {"list before any data",
       [&] {
         // Two cases share the packet, so each rewinds it first and does not depend on where
         // another stopped reading.
         packet.resetRead();
         producer.handleRobotListPacket(&packet);
       },
       "(mySubRobotListData != NULL) && (packet != NULL) && (myIsInit)"},
      {"added before any data", [&] { producer.handleRobotAddedPacket(nullptr); },
       "(mySubRobotListData != NULL) && (packet != NULL) && (myIsInit)"},
      {"null map names", [&] { producer.handleMapNamesPacket(nullptr); }, "packet != NULL"},
      {"null map update", [&] { producer.handleMapUpdatedPacket(nullptr); }, "packet != NULL"},
      {"robot info of nothing", [&] { EXPECT_FALSE(producer.readRobotInfo(nullptr, info)); },
       "packet != NULL"},
      {"map name without data",
       [&] {
         packet.resetRead();
         EXPECT_FALSE(producer.readMapName(&packet));
       },
       "(packet != NULL) && (mySubRobotListData != NULL)"},
      {"null list", [&] { producer.setSubRobotListData(nullptr); }, "subRobotListData != NULL"},
  };
  for (const Case &c : cases)
  {
    // Cleared for each case, so that the count of 1 belongs to this call alone.
    messages.clear();
    c.call();
    EXPECT_EQ(messages.count(QString::fromLatin1(c.assertion)), 1) << c.what;
  }
  // None of the early returns may leave the lock held.
  EXPECT_TRUE(isLockFree(producer));

  OvQSubRobotListData robots(ROBOT_ID, &producer);
  messages.clear();
  producer.setSubRobotListData(&robots);
  EXPECT_TRUE(messages.contains(QStringLiteral("myClient != NULL")));
  OvQSubRobotListData other(ROBOT_ID, &producer);
  producer.setSubRobotListData(&other);
  // The first list stays attached even though there was no client to ask, so a second one meets
  // this assertion until production is stopped.
  EXPECT_TRUE(messages.contains(QStringLiteral("mySubRobotListData == NULL")));
  producer.stopProduction();
  processPostedEvents();
}

} // namespace
