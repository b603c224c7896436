/*
 * Runs file deletes against a scripted server and checks the request sent, the code handed to the
 * update callback and whether the service is free again. One delete can be under way at a time: it
 * starts with the request and ends with the server's reply or the reply timeout. Replies are
 * handled while the client is being serviced on another thread, so the tests wait for the recorder
 * or for isBusy before they look at results.
 */
#include "OvClientDeleteFileOnServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "FileServiceTestSupport.h"
#include "LogCapture.h"
#include "ScriptedServer.h"

using namespace filetest;

namespace
{
class OvClientDeleteFileOnServerTest : public ::testing::Test
{
protected:
  // The service is made after the connection is up, and its callback is added before servicing
  // starts, so no reply can come in ahead of the callback.
  void connect(const std::vector<std::string> &requests = {"deleteFile"})
  {
    ASSERT_TRUE(net.connect(requests));
    service.reset(new OvClientDeleteFileOnServer(&net.client));
    service->addUpdateCallback(updates.functor(), 2);
    net.startServicing();
  }
  // Servicing has to end before the members go: service and updates are declared after net and so
  // are destroyed before it.
  void TearDown() override { net.stop(); }

  // Outlives the client's servicing thread, which may call it.
  std::atomic<int> seen{0};
  PacketCounter counter{seen};
  ConnectedClient net;
  CodeRecorder updates;
  std::unique_ptr<OvClientDeleteFileOnServer> service;
};

TEST_F(OvClientDeleteFileOnServerTest, DeleteSendsThePathAndReportsTheReply)
{
  connect();
  EXPECT_TRUE(service->isAvailable());
  // The first delete succeeds, the second is refused by the server.
  auto replies = std::make_shared<int>(0);
  net.server.onCommand(CMD_DELETE_FILE, [replies](ScriptedServer &server,
                                                  const ScriptedPacket &packet) {
    // The counter is shared with the stored handler and raised after the comparison: the first
    // request sees 0 and gets code 0, the second sees 1 and gets code 5.
    int code = (*replies)++ == 0 ? 0 : 5;
    server.sendPacket(CMD_DELETE_FILE,
                      WireWriter().u16(static_cast<std::uint16_t>(code)).str(firstString(packet)));
  });

  LogCapture capture;
  ASSERT_TRUE(service->deleteFileFromDirectory("maps\\old", "a.map"));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_TRUE(capture.contains("Requested delete of file maps/old/a.map"));
  std::vector<ScriptedPacket> requests = net.server.packetsWithCommand(CMD_DELETE_FILE);
  ASSERT_EQ(requests.size(), 1u);
  WireReader reader(requests[0].data);
  // The request carries the joined path with forward slashes and nothing after it, while
  // getDirectory below still returns the text as the caller gave it.
  EXPECT_EQ(reader.str(), "maps/old/a.map");
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(service->getDirectory(), "maps\\old");
  EXPECT_EQ(service->getFileName(), "a.map");

  ASSERT_TRUE(service->deleteFileFromDirectory(nullptr, "b.map"));
  ASSERT_TRUE(updates.waitForCount(2));
  // With a null directory the path is the bare file name, without a leading slash.
  EXPECT_EQ(firstString(net.server.packetsWithCommand(CMD_DELETE_FILE).back()), "b.map");
  // The server's code reaches the callback unchanged, and a refusal such as 5 ends the delete just
  // as a success does.
  EXPECT_EQ(updates.codes(), std::vector<int>({0, 5}));
  EXPECT_FALSE(service->isBusy());
}

TEST_F(OvClientDeleteFileOnServerTest, RefusalsAndStrayReplies)
{
  connect();
  LogCapture capture;
  EXPECT_FALSE(service->deleteFileFromDirectory(nullptr, nullptr));
  EXPECT_FALSE(service->deleteFileFromDirectory("maps", ""));
  EXPECT_EQ(capture.count("OvClientDeleteFileOnServer: NULL or empty fileName"), 2u);

  // A reply while no delete is under way is ignored. A second handler on
  // the same data tells when the service has had it.
  ASSERT_TRUE(net.client.addHandler("deleteFile", counter.functor()));
  net.server.sendPacket(CMD_DELETE_FILE, WireWriter().u16(0).str("x"));
  ASSERT_TRUE(waitFor([&] { return seen.load() == 1; }));
  EXPECT_TRUE(updates.codes().empty());

  // The server does not answer: a second delete is refused while busy.
  ASSERT_TRUE(service->deleteFileFromDirectory(nullptr, "first"));
  EXPECT_TRUE(service->isBusy());
  EXPECT_FALSE(service->deleteFileFromDirectory(nullptr, "second"));
  EXPECT_TRUE(capture.contains(
      "OvClientDeleteFileOnServer: already busy deleting a file 'first' cannot delete 'second'"));
  // The scripted reply must not go out before the request has arrived, or it would not be an
  // answer to it.
  ASSERT_TRUE(net.server.waitForCommand(CMD_DELETE_FILE, 1));

  // The answer to the first comes last; the stray reply before it changed
  // nothing.
  net.server.sendPacket(CMD_DELETE_FILE, WireWriter().u16(3).str("first"));
  ASSERT_TRUE(updates.waitForCount(1));
  // The single 3 shows that the stray 0 was not recorded late, and the count of one request shows
  // that the refused second delete sent nothing.
  EXPECT_EQ(updates.codes(), std::vector<int>({3}));
  EXPECT_EQ(net.server.countCommand(CMD_DELETE_FILE), 1u);

  CodeRecorder other;
  service->addUpdateCallback(other.functor(), 3);
  EXPECT_TRUE(capture.contains("OvClientDeleteFileOnServer::addUpdateCallback: Invalid position."));
}

TEST_F(OvClientDeleteFileOnServerTest, RequestThatCannotBeSentLeavesTheServiceFree)
{
  connect();
  // With the connection stopped the send fails, which must undo the busy state; otherwise the
  // service would refuse later deletes for a request that never left.
  net.stop();
  LogCapture capture;
  EXPECT_FALSE(service->deleteFileFromDirectory("maps", "a.map"));
  EXPECT_TRUE(capture.contains("OvClientDeleteFileOnServer::deleteFileFromDirectory: Could "
                               "not send the request to delete maps/a.map"));
  EXPECT_FALSE(capture.contains("Requested delete of file"));
  EXPECT_FALSE(service->isBusy());
  // The next delete is tried, not refused as busy.
  EXPECT_FALSE(service->deleteFileFromDirectory("maps", "b.map"));
  EXPECT_FALSE(capture.contains("already busy"));
  EXPECT_TRUE(updates.codes().empty());
}

TEST_F(OvClientDeleteFileOnServerTest, SilentServerIsGivenUpAfterTheReplyTimeout)
{
  connect();
  EXPECT_EQ(service->getReplyTimeout(), 30);
  // The shorter timeout is set before the delete starts, so the wait below takes about one second
  // instead of thirty.
  service->setReplyTimeout(1);
  LogCapture capture;
  // Nobody answers the first delete.
  ASSERT_TRUE(service->deleteFileFromDirectory(nullptr, "lost.map"));
  EXPECT_TRUE(service->isBusy());
  ASSERT_TRUE(waitFor([&] { return !service->isBusy(); }));
  EXPECT_TRUE(capture.contains("OvClientDeleteFileOnServer: No reply to the delete of lost.map "
                               "within 1 seconds, giving it up"));
  // Giving up is logged but calls no update callback, so the code recorded further down can come
  // only from the second delete.
  EXPECT_TRUE(updates.codes().empty());

  // The service takes the next delete.
  net.server.onCommand(CMD_DELETE_FILE, [](ScriptedServer &server, const ScriptedPacket &packet) {
    server.sendPacket(CMD_DELETE_FILE, WireWriter().u16(0).str(firstString(packet)));
  });
  ASSERT_TRUE(service->deleteFileFromDirectory(nullptr, "next.map"));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_EQ(firstString(net.server.packetsWithCommand(CMD_DELETE_FILE).back()), "next.map");
}

TEST_F(OvClientDeleteFileOnServerTest, UnsupportedServerIsRefused)
{
  // This server offers getFile but not deleteFile, so the delete is refused before the service
  // becomes busy.
  connect({"getFile"});
  LogCapture capture;
  EXPECT_FALSE(service->isAvailable());
  EXPECT_FALSE(service->deleteFileFromDirectory(nullptr, "a.map"));
  EXPECT_TRUE(capture.contains("OvClientDeleteFileOnServer::deleteFileFromDirectory: Tried "
                               "to delete file but the server doesn't support it."));
  EXPECT_FALSE(service->isBusy());
}
} // namespace
