#include "OvNetPacketReceiverTcp.h"

#include <errno.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PacketTestHelpers.h"

using namespace packettest;

namespace
{

class OvNetPacketReceiverTcpTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(pair.make());
    ASSERT_TRUE(pair.server.setNonBlock());
    receiver.setSocket(&pair.server);
    receiver.setProcessPacketCB(&collector.tcpCB);
  }

  void send(const std::string &bytes)
  {
    size_t done = 0;
    OvTime start;
    while (done < bytes.size() && start.elapsedMsec() < 5000)
    {
      const int n = pair.client.write(bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
    }
    ASSERT_EQ(bytes.size(), done);
  }

  // Services the receiver until count packets came (or the deadline passed).
  bool receive(size_t count)
  {
    return waitFor([&] {
      EXPECT_TRUE(receiver.readData());
      return collector.seen.size() >= count;
    });
  }

  TcpPair pair;
  OvNetPacketReceiverTcp receiver;
  PacketCollector collector;
};

} // namespace

TEST_F(OvNetPacketReceiverTcpTest, DeliversPacketsInOrderAsTcpPackets)
{
  std::string stream;
  for (int i = 0; i < 20; ++i)
    stream += wire(makePacket(static_cast<std::uint16_t>(100 + i),
                              std::string(static_cast<size_t>(i * 37), static_cast<char>('a' + i))));
  send(stream);
  ASSERT_TRUE(receive(20));
  ASSERT_EQ(20u, collector.seen.size());
  for (int i = 0; i < 20; ++i)
  {
    const Seen &s = collector.seen[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<unsigned int>(100 + i), s.command);
    EXPECT_EQ(std::string(static_cast<size_t>(i * 37), static_cast<char>('a' + i)), s.data);
    EXPECT_EQ(OvNetPacket::TCP, s.source);
    EXPECT_TRUE(s.tcp);
    EXPECT_EQ(6, s.readLength); // handlers start at the first data byte
  }
}

TEST_F(OvNetPacketReceiverTcpTest, LeadingJunkByteCostsOneVerboseLine)
{
  LogCapture capture(OvLog::Verbose);
  send(std::string("\x00\x0F\x0C\x08\x00\x05\x00\x00\x05", 9));
  ASSERT_TRUE(receive(1));
  EXPECT_EQ(5u, collector.seen[0].command);
  EXPECT_EQ("", collector.seen[0].data);
  EXPECT_EQ(1u, capture.count("Bad char in sync1 0"));
  EXPECT_EQ(1u, capture.count("Bad char in sync"));
}

TEST_F(OvNetPacketReceiverTcpTest, FindsPacketsAgainAfterJunk)
{
  LogCapture capture(OvLog::Verbose);
  const std::string good = wire(makePacket(42, "payload"));
  // Junk with false starts: a lone first sync byte, a sync pair with a length
  // too small, and a broken packet whose checksum fails.
  std::string broken = wire(makePacket(43, "xyzw"));
  broken[7] ^= 0x40;
  const std::string junk = std::string("\x01\x02\x0F\x33\xFF", 5) +
                           std::string("\x0F\x0C\x03\x00", 4) + broken;
  send(junk + good + junk + good);
  ASSERT_TRUE(receive(2));
  ASSERT_EQ(2u, collector.seen.size());
  for (const Seen &s : collector.seen)
  {
    EXPECT_EQ(42u, s.command);
    EXPECT_EQ("payload", s.data);
  }
  EXPECT_EQ(2u, capture.count("Bad char in sync2 51, returning to sync1"));
  EXPECT_EQ(2u, capture.count("bad packet, bad checksum on packet 43"));
  EXPECT_EQ(2u, capture.count("bad packet length, it is 3 which is more than max length "
                              "of 32000 bytes or less than the minimum 6"));
}

TEST_F(OvNetPacketReceiverTcpTest, PacketDeliveredByteByByte)
{
  const std::string bytes = wire(makePacket(0x0203, "slowly, one byte at a time"));
  for (size_t i = 0; i < bytes.size(); ++i)
  {
    send(bytes.substr(i, 1));
    // Make sure the byte is there before the receiver looks, so that every
    // call sees exactly one more byte.
    char probe;
    ASSERT_TRUE(waitFor([&] {
      return recv(pair.server.getFD(), &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }));
    EXPECT_TRUE(receiver.readData());
    EXPECT_EQ(i + 1 == bytes.size() ? 1u : 0u, collector.seen.size()) << i;
  }
  ASSERT_EQ(1u, collector.seen.size());
  EXPECT_EQ(0x0203u, collector.seen[0].command);
  EXPECT_EQ("slowly, one byte at a time", collector.seen[0].data);
}

TEST_F(OvNetPacketReceiverTcpTest, LengthAboveMaximumIsRefusedAndMaximumAccepted)
{
  LogCapture capture;
  // 32001 bytes claimed: refused at once, before any of its data is read.
  std::string tooLong("\x0F\x0C\x01\x7D\x07\x00", 6);
  const std::string largest = wire(makePacket(8, std::string(31992, 'm')));
  ASSERT_EQ(32000u, largest.size());
  send(tooLong + largest);
  ASSERT_TRUE(receive(1));
  EXPECT_TRUE(capture.contains("OvNetPacketReceiverTcp::readPacket: bad packet length, it is "
                               "32001 which is more than max length of 32000 bytes or less "
                               "than the minimum 6"));
  ASSERT_EQ(1u, collector.seen.size());
  EXPECT_EQ(8u, collector.seen[0].command);
  EXPECT_EQ(std::string(31992, 'm'), collector.seen[0].data);
}

TEST_F(OvNetPacketReceiverTcpTest, BadChecksumDropsPacketAndNextIsDelivered)
{
  LogCapture capture;
  std::string bad = wire(makePacket(77, "abcd"));
  bad[bad.size() - 1] ^= 0x01;
  send(bad + wire(makePacket(78, "efgh")));
  ASSERT_TRUE(receive(1));
  ASSERT_EQ(1u, collector.seen.size());
  EXPECT_EQ(78u, collector.seen[0].command);
  EXPECT_TRUE(capture.contains("OvNetPacketReceiverTcp::receivePacket: bad packet, bad "
                               "checksum on packet 77"));
}

TEST_F(OvNetPacketReceiverTcpTest, QuietSuppressesLengthMessageButNotChecksumMessage)
{
  LogCapture capture;
  receiver.setQuiet(true);
  EXPECT_TRUE(receiver.getQuiet());
  std::string bad = wire(makePacket(77, "abcd"));
  bad[6] ^= 0x01;
  send(std::string("\x0F\x0C\xFF\xFF", 4) + bad + wire(makePacket(79, "")));
  ASSERT_TRUE(receive(1));
  EXPECT_FALSE(capture.contains("bad packet length"));
  EXPECT_TRUE(capture.contains("bad checksum on packet 77"));
}

TEST_F(OvNetPacketReceiverTcpTest, LoggingPrefixLeadsMessages)
{
  LogCapture capture;
  receiver.setLoggingPrefix("robot1: ");
  EXPECT_STREQ("robot1: ", receiver.getLoggingPrefix());
  send(std::string("\x0F\x0C\x02\x00", 4) + wire(makePacket(1, "")));
  ASSERT_TRUE(receive(1));
  EXPECT_TRUE(capture.contains("robot1: OvNetPacketReceiverTcp::readPacket: bad packet length"));
  receiver.setLoggingPrefix(nullptr);
  EXPECT_STREQ("", receiver.getLoggingPrefix());
}

TEST_F(OvNetPacketReceiverTcpTest, PeerClosingEndsReading)
{
  LogCapture capture;
  send(wire(makePacket(3, "last")));
  pair.client.close();
  bool alive = true;
  ASSERT_TRUE(waitFor([&] { return !(alive = receiver.readData()); }));
  ASSERT_EQ(1u, collector.seen.size());
  EXPECT_EQ("last", collector.seen[0].data);
  EXPECT_TRUE(capture.contains("Connection to 127.0.0.1 closed"));
}

TEST_F(OvNetPacketReceiverTcpTest, PeerClosingInsidePacketEndsReadingQuietly)
{
  LogCapture capture;
  receiver.setQuiet(true);
  const std::string bytes = wire(makePacket(3, "cut off"));
  send(bytes.substr(0, 9));
  pair.client.close();
  ASSERT_TRUE(waitFor([&] { return !receiver.readData(); }));
  EXPECT_TRUE(collector.seen.empty());
  EXPECT_FALSE(capture.contains("closed"));
}

TEST_F(OvNetPacketReceiverTcpTest, ReadPacketResults)
{
  // Nothing there: a failed read that is only "no data yet".
  errno = 0;
  EXPECT_EQ(OvNetPacketReceiverTcp::RET_FAILED_READ, receiver.readPacket(0));
  EXPECT_EQ(EAGAIN, errno);
  EXPECT_TRUE(receiver.readData());

  // Stalled inside the header: the budget runs out, the packet is kept.
  const std::string bytes = wire(makePacket(12, "abc"));
  send(bytes.substr(0, 3));
  ASSERT_TRUE(waitFor([&] {
    char probe[3];
    return recv(pair.server.getFD(), probe, 3, MSG_PEEK | MSG_DONTWAIT) == 3;
  }));
  OvTime start;
  EXPECT_EQ(OvNetPacketReceiverTcp::RET_TIMED_OUT, receiver.readPacket(50));
  EXPECT_GE(start.elapsedMsec(), 45);
  {
    LogCapture capture;
    EXPECT_TRUE(receiver.readData());
    EXPECT_TRUE(capture.contains("ReadTcp timed out"));
  }

  // Stalled inside the data: a failed read, the packet is kept.
  send(bytes.substr(3, 4));
  ASSERT_TRUE(waitFor([&] {
    return receiver.readPacket(0) == OvNetPacketReceiverTcp::RET_FAILED_READ;
  }));

  send(bytes.substr(7));
  int ret = -1;
  ASSERT_TRUE(waitFor([&] {
    ret = receiver.readPacket(0);
    return ret != OvNetPacketReceiverTcp::RET_FAILED_READ;
  }));
  EXPECT_EQ(OvNetPacketReceiverTcp::RET_GOOD_PACKET, ret);
  // readPacket alone hands nothing to the callback.
  EXPECT_TRUE(collector.seen.empty());

  send(std::string("\x55", 1));
  ASSERT_TRUE(waitFor([&] {
    ret = receiver.readPacket(0);
    return ret != OvNetPacketReceiverTcp::RET_FAILED_READ;
  }));
  EXPECT_EQ(OvNetPacketReceiverTcp::RET_BAD_PACKET, ret);

  pair.client.close();
  ASSERT_TRUE(waitFor([&] {
    ret = receiver.readPacket(0);
    return ret != OvNetPacketReceiverTcp::RET_FAILED_READ;
  }));
  EXPECT_EQ(OvNetPacketReceiverTcp::RET_CONN_CLOSED, ret);
}

TEST(OvNetPacketReceiverTcpAloneTest, WithoutCallbackPacketsAreDroppedSilently)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  ASSERT_TRUE(pair.server.setNonBlock());
  OvNetPacketReceiverTcp receiver;
  EXPECT_EQ(nullptr, receiver.getSocket());
  EXPECT_EQ(nullptr, receiver.getProcessPacketCB());
  EXPECT_FALSE(receiver.readData());
  receiver.setSocket(&pair.server);
  EXPECT_EQ(&pair.server, receiver.getSocket());
  const std::string bytes = wire(makePacket(1, "x"));
  ASSERT_EQ(static_cast<int>(bytes.size()), pair.client.write(bytes.data(), bytes.size()));
  int ret = -1;
  ASSERT_TRUE(waitFor([&] {
    ret = receiver.readPacket(0);
    return ret == OvNetPacketReceiverTcp::RET_GOOD_PACKET;
  }));
  EXPECT_TRUE(receiver.readData());
}

namespace
{

// Waits until the server end has at least size bytes ready to read.
bool bytesReady(TcpPair &pair, size_t size)
{
  std::string probe(size, '\0');
  return waitFor([&] {
    return recv(pair.server.getFD(), &probe[0], size, MSG_PEEK | MSG_DONTWAIT) ==
           static_cast<ssize_t>(size);
  });
}

} // namespace

TEST_F(OvNetPacketReceiverTcpTest, ManyPacketsFromOneReadOfTheSocket)
{
  std::string stream;
  for (int i = 0; i < 200; ++i)
    stream += wire(makePacket(static_cast<std::uint16_t>(1000 + i), std::string(1, static_cast<char>(i))));
  send(stream);
  ASSERT_TRUE(bytesReady(pair, stream.size()));
  const int readsBefore = pair.server.getReceiveCount();
  EXPECT_TRUE(receiver.readData());
  // Everything was there, so one pass hands out every packet, and the socket
  // is read once or twice, not once per header byte.
  ASSERT_EQ(200u, collector.seen.size());
  EXPECT_LE(pair.server.getReceiveCount() - readsBefore, 2);
  EXPECT_FALSE(receiver.hasBufferedData());
  for (int i = 0; i < 200; ++i)
  {
    EXPECT_EQ(static_cast<unsigned int>(1000 + i), collector.seen[static_cast<size_t>(i)].command);
    EXPECT_EQ(std::string(1, static_cast<char>(i)), collector.seen[static_cast<size_t>(i)].data);
  }
}

// Packets with bad checksums among good ones, all from one read of the
// socket: each bad one is refused and logged, and the good ones around it
// come through in order.
TEST_F(OvNetPacketReceiverTcpTest, BadChecksumsAmongGoodPacketsInOneReadAreRefused)
{
  LogCapture capture;
  std::string stream;
  std::vector<unsigned int> good;
  for (int i = 0; i < 40; ++i)
  {
    const std::uint16_t command = static_cast<std::uint16_t>(500 + i);
    std::string packet = wire(makePacket(command, std::string(static_cast<size_t>(i % 9), 'x')));
    if (i % 7 == 3)
      packet[packet.size() - 2] ^= 0x40;
    else if (i % 7 == 5)
      packet[5] ^= 0x01; // the command's high byte, which the checksum covers
    else
      good.push_back(command);
    stream += packet;
  }
  send(stream);
  ASSERT_TRUE(bytesReady(pair, stream.size()));
  EXPECT_TRUE(receiver.readData());
  std::vector<unsigned int> seen;
  for (const Seen &packet : collector.seen)
    seen.push_back(packet.command);
  EXPECT_EQ(good, seen);
  EXPECT_EQ(40u - good.size(), capture.count("bad checksum on packet"));
  EXPECT_TRUE(capture.contains("bad checksum on packet 503"));
  EXPECT_FALSE(receiver.hasBufferedData());
}

// Packets whose length leaves no room for both the command and the checksum
// (6 and 7 bytes) never hold a checksum, whatever their last bytes are: among
// good packets in one read and fed byte by byte alike, each is refused as a
// bad checksum, and the packet after it comes through.
TEST_F(OvNetPacketReceiverTcpTest, PacketsTooShortForCommandAndChecksumAreRefused)
{
  const std::string shortSix("\x0f\x0c\x06\x00\x00\x00", 6);
  const std::string shortSeven("\x0f\x0c\x07\x00\x03\x00\x00", 7);
  const std::string stream = wire(makePacket(31, "a")) + shortSix + wire(makePacket(32, "bb")) +
                             shortSeven + wire(makePacket(33, ""));
  for (bool byteByByte : {false, true})
  {
    SCOPED_TRACE(byteByByte);
    LogCapture capture;
    collector.seen.clear();
    if (byteByByte)
    {
      for (char c : stream)
      {
        send(std::string(1, c));
        ASSERT_TRUE(bytesReady(pair, 1));
        EXPECT_TRUE(receiver.readData());
      }
    }
    else
    {
      send(stream);
      ASSERT_TRUE(bytesReady(pair, stream.size()));
      EXPECT_TRUE(receiver.readData());
    }
    ASSERT_EQ(3u, collector.seen.size());
    EXPECT_EQ(31u, collector.seen[0].command);
    EXPECT_EQ(32u, collector.seen[1].command);
    EXPECT_EQ("bb", collector.seen[1].data);
    EXPECT_EQ(33u, collector.seen[2].command);
    EXPECT_EQ(2u, capture.count("bad checksum on packet"));
    EXPECT_FALSE(receiver.hasBufferedData());
  }
}

// Two packets, the stream cut once at every place: the first read ends inside
// a header, inside a body or between packets, and the rest follows later.
TEST_F(OvNetPacketReceiverTcpTest, PacketsSplitAcrossReadsAtEveryPlace)
{
  const std::string stream = wire(makePacket(21, "first body")) + wire(makePacket(22, "second"));
  for (size_t cut = 1; cut < stream.size(); ++cut)
  {
    SCOPED_TRACE(cut);
    collector.seen.clear();
    send(stream.substr(0, cut));
    ASSERT_TRUE(bytesReady(pair, cut));
    EXPECT_TRUE(receiver.readData());
    EXPECT_EQ(cut >= 18 ? 1u : 0u, collector.seen.size());
    send(stream.substr(cut));
    ASSERT_TRUE(receive(2));
    ASSERT_EQ(2u, collector.seen.size());
    EXPECT_EQ("first body", collector.seen[0].data);
    EXPECT_EQ(22u, collector.seen[1].command);
    EXPECT_EQ("second", collector.seen[1].data);
  }
}

// More than one read buffer's worth at once: large bodies straddle the reads.
TEST_F(OvNetPacketReceiverTcpTest, StreamLongerThanOneReadIsDeliveredWhole)
{
  std::string stream;
  std::vector<std::string> bodies;
  for (int i = 0; i < 12; ++i)
  {
    bodies.push_back(std::string(i % 3 == 0 ? 31992 : 7 + static_cast<size_t>(i) * 1001,
                                 static_cast<char>('a' + i)));
    stream += wire(makePacket(static_cast<std::uint16_t>(500 + i), bodies.back()));
    // Junk between packets is still skipped byte by byte.
    if (i == 5)
      stream += std::string("\x01\x02\x03", 3);
  }
  ASSERT_GT(stream.size(), 2u * 65536u);
  send(stream);
  ASSERT_TRUE(receive(12));
  ASSERT_EQ(12u, collector.seen.size());
  for (size_t i = 0; i < 12; ++i)
  {
    EXPECT_EQ(500u + i, collector.seen[i].command);
    EXPECT_EQ(bodies[i], collector.seen[i].data) << i;
  }
}

TEST_F(OvNetPacketReceiverTcpTest, NewSocketDropsBytesBufferedFromTheOldOne)
{
  const std::string stream = wire(makePacket(31, "one")) + wire(makePacket(32, "two"));
  send(stream);
  ASSERT_TRUE(bytesReady(pair, stream.size()));
  int ret = -1;
  ASSERT_TRUE(waitFor([&] {
    ret = receiver.readPacket(0);
    return ret != OvNetPacketReceiverTcp::RET_FAILED_READ;
  }));
  ASSERT_EQ(OvNetPacketReceiverTcp::RET_GOOD_PACKET, ret);
  EXPECT_TRUE(receiver.hasBufferedData());

  TcpPair other;
  ASSERT_TRUE(other.make());
  ASSERT_TRUE(other.server.setNonBlock());
  receiver.setSocket(&other.server);
  EXPECT_FALSE(receiver.hasBufferedData());
  errno = 0;
  EXPECT_EQ(OvNetPacketReceiverTcp::RET_FAILED_READ, receiver.readPacket(0));
  EXPECT_EQ(EAGAIN, errno);

  const std::string bytes = wire(makePacket(33, "three"));
  ASSERT_EQ(static_cast<int>(bytes.size()), other.client.write(bytes.data(), bytes.size()));
  ASSERT_TRUE(receive(1));
  ASSERT_EQ(1u, collector.seen.size());
  EXPECT_EQ(33u, collector.seen[0].command);
}

namespace
{

// Closes the receiving socket from inside the handler of the first packet.
class ClosingCollector
{
public:
  explicit ClosingCollector(OvSocket *socket) : mySocket(socket), cb(this, &ClosingCollector::onTcp) {}
  void onTcp(OvNetPacket *packet, bool)
  {
    commands.push_back(packet->getCommand());
    mySocket->close();
  }
  OvSocket *mySocket;
  std::vector<unsigned int> commands;
  OvFunctor2C<ClosingCollector, OvNetPacket *, bool> cb;
};

} // namespace

TEST_F(OvNetPacketReceiverTcpTest, HandlerClosingTheSocketEndsReadingOfBufferedPackets)
{
  LogCapture capture;
  ClosingCollector closer(&pair.server);
  receiver.setProcessPacketCB(&closer.cb);
  const std::string stream = wire(makePacket(71, "a")) + wire(makePacket(72, "b")) + wire(makePacket(73, "c"));
  send(stream);
  ASSERT_TRUE(bytesReady(pair, stream.size()));
  EXPECT_FALSE(receiver.readData());
  ASSERT_EQ(1u, closer.commands.size());
  EXPECT_EQ(71u, closer.commands[0]);
  EXPECT_FALSE(receiver.hasBufferedData());
  EXPECT_TRUE(capture.contains("OvSocket::read: called after socket closed"));
}

namespace
{

// Stops the read from inside the handler of the packets of one command.
class StoppingCollector
{
public:
  StoppingCollector(OvNetPacketReceiverTcp *receiver, unsigned int stopAt)
      : myReceiver(receiver), myStopAt(stopAt), cb(this, &StoppingCollector::onTcp)
  {
  }
  void onTcp(OvNetPacket *packet, bool)
  {
    commands.push_back(packet->getCommand());
    if (packet->getCommand() == myStopAt)
      myReceiver->stopReading();
  }
  OvNetPacketReceiverTcp *myReceiver;
  unsigned int myStopAt;
  std::vector<unsigned int> commands;
  OvFunctor2C<StoppingCollector, OvNetPacket *, bool> cb;
};

} // namespace

// An owner that can take no more for now ends the read after a packet; the
// packets behind it stay buffered and come with the next read, in order.
TEST_F(OvNetPacketReceiverTcpTest, StopReadingEndsTheReadAfterThatPacket)
{
  StoppingCollector stopper(&receiver, 81);
  receiver.setProcessPacketCB(&stopper.cb);
  const std::string stream = wire(makePacket(81, "a")) + wire(makePacket(82, "b")) + wire(makePacket(83, "c"));
  send(stream);
  ASSERT_TRUE(bytesReady(pair, stream.size()));
  EXPECT_TRUE(receiver.readData());
  EXPECT_EQ(std::vector<unsigned int>({81}), stopper.commands);
  EXPECT_TRUE(receiver.hasBufferedData());
  EXPECT_TRUE(receiver.readData());
  EXPECT_EQ(std::vector<unsigned int>({81, 82, 83}), stopper.commands);
  EXPECT_FALSE(receiver.hasBufferedData());
}
