/*
 * Tests the receiver over real UDP sockets on the loopback address. The fixture sends raw bytes
 * from one socket to another, polls the receiver, and lets its callback gather what was accepted
 * into collector.seen, which the tests then compare with what was sent. Malformed datagrams are
 * checked by sending a good one behind them and looking at both the collected packets and the
 * captured log. Two tests without the fixture cover a receiver that has no usable socket.
 */
#include "OvNetPacketReceiverUdp.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PacketTestHelpers.h"

using namespace packettest;

namespace
{

class OvNetPacketReceiverUdpTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(receiving.create(OvSocket::UDP));
    ASSERT_TRUE(receiving.findValidPort(10000, "127.0.0.1"));
    // Polling needs this: with nothing waiting, a blocking read would hang inside receivePacket
    // and waitFor could never reach its deadline.
    ASSERT_TRUE(receiving.setNonBlock());
    ASSERT_TRUE(sending.create(OvSocket::UDP));
    ASSERT_TRUE(sending.findValidPort(10000, "127.0.0.1"));
    ASSERT_TRUE(sending.getSockName());
    ASSERT_TRUE(receiving.getSockName());
    // Copied only after the receiving socket has its port, since sendDatagram addresses everything
    // to this copy.
    target = *receiving.getSockAddrIn();
    receiver.setSocket(&receiving);
    receiver.setProcessPacketCB(&collector.udpCB);
  }

  void sendDatagram(const std::string &bytes)
  {
    // A failed ASSERT leaves only this helper, not the calling test, which then fails later when
    // receive runs out of time.
    ASSERT_EQ(static_cast<int>(bytes.size()),
              sending.sendTo(bytes.data(), static_cast<int>(bytes.size()), &target));
  }

  // Services the receiver until count packets came (or the deadline passed).
  bool receive(size_t count)
  {
    // The lambda returns bool, so it must use EXPECT; ASSERT would expand to a plain return. The
    // count is a minimum over everything in collector.seen, so tests that need an exact number
    // check the size afterwards.
    return waitFor([&] {
      EXPECT_TRUE(receiver.receivePacket());
      return collector.seen.size() >= count;
    });
  }

  OvSocket receiving;
  OvSocket sending;
  sockaddr_in target;
  OvNetPacketReceiverUdp receiver;
  PacketCollector collector;
};

} // namespace

TEST_F(OvNetPacketReceiverUdpTest, DeliversEachDatagramWithItsSender)
{
  for (int i = 0; i < 5; ++i)
    sendDatagram(wire(makePacket(static_cast<std::uint16_t>(500 + i), std::string(3, 'a'))));
  ASSERT_TRUE(receive(5));
  ASSERT_EQ(5u, collector.seen.size());
  for (int i = 0; i < 5; ++i)
  {
    const Seen &s = collector.seen[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<unsigned int>(500 + i), s.command);
    EXPECT_EQ("aaa", s.data);
    EXPECT_EQ(OvNetPacket::UDP, s.source);
    EXPECT_EQ(6, s.readLength);
    // sin_port is in network byte order, and getAddressPort is compared with it unconverted.
    EXPECT_EQ(sending.getAddressPort(), s.from.sin_port);
    EXPECT_EQ(htonl(INADDR_LOOPBACK), s.from.sin_addr.s_addr);
  }
  // Nothing more waiting is no failure.
  EXPECT_TRUE(receiver.receivePacket());
}

TEST_F(OvNetPacketReceiverUdpTest, ShorterLengthFieldIsTakenAsThePacket)
{
  // Length field 20 in a datagram of 30 bytes: tested as a 20-byte packet.
  const std::string packet = wire(makePacket(9, std::string(12, 'q')));
  ASSERT_EQ(20u, packet.size());
  sendDatagram(packet + std::string(10, 'z'));
  ASSERT_TRUE(receive(1));
  EXPECT_EQ(9u, collector.seen[0].command);
  EXPECT_EQ(std::string(12, 'q'), collector.seen[0].data);
}

// A datagram whose length field is too small for a packet, or claims more than
// arrived, is dropped with a log line; the receiver goes on with the next.
TEST_F(OvNetPacketReceiverUdpTest, DatagramWithBadLengthFieldIsDropped)
{
  struct Case
  {
    const char *name;
    std::string bytes;
    std::string logged;
  };
  // The length field is bytes 2 and 3, low byte first, and counts the 8 header bytes. Here 12 data
  // bytes give 20, and setting byte 2 to 100 claims 100.
  std::string claimsMore = wire(makePacket(31, "abcdefghijkl"));
  claimsMore[2] = 100;
  std::string claimsHuge = wire(makePacket(32, "abcd"));
  claimsHuge[2] = static_cast<char>(0xFF);
  claimsHuge[3] = static_cast<char>(0xFF);
  std::string claimsTiny = wire(makePacket(33, "abcd"));
  claimsTiny[2] = 5;
  std::string claimsZero = wire(makePacket(34, ""));
  claimsZero[2] = 0;
  const Case cases[] = {
      {"more than arrived", claimsMore, "bad packet, length 100 in a datagram of 20 bytes"},
      {"beyond any buffer", claimsHuge, "bad packet, length 65535 in a datagram of 12 bytes"},
      {"below a packet", claimsTiny, "bad packet, length 5 in a datagram of 12 bytes"},
      {"zero", claimsZero, "bad packet, length 0 in a datagram of 8 bytes"},
      {"no length field", std::string("\x0F\x0C\x08", 3), "bad packet, datagram of 3 bytes is too short"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // receive counts from the collector's total, so a packet left from the previous case would
    // satisfy it at once.
    collector.seen.clear();
    LogCapture capture;
    sendDatagram(c.bytes);
    // The good packet is queued behind the bad one, so once it is seen the bad one has already
    // been handled, and a size of 1 shows it was dropped.
    sendDatagram(wire(makePacket(40, "next")));
    ASSERT_TRUE(receive(1));
    ASSERT_EQ(1u, collector.seen.size());
    EXPECT_EQ(40u, collector.seen[0].command);
    EXPECT_EQ("next", collector.seen[0].data);
    EXPECT_TRUE(capture.contains("OvNetPacketReceiverUdp::receivePacket: " + c.logged))
        << capture.text();
  }
}

TEST_F(OvNetPacketReceiverUdpTest, BadChecksumIsLoggedAndDropped)
{
  LogCapture capture;
  std::string bad = wire(makePacket(61, "abcd"));
  // Flips one bit in the data after the checksum was made; the length stays right, so the packet
  // gets past the length checks.
  bad[bad.size() - 2] ^= 0x10;
  sendDatagram(bad);
  sendDatagram(wire(makePacket(62, "")));
  ASSERT_TRUE(receive(1));
  ASSERT_EQ(1u, collector.seen.size());
  EXPECT_EQ(62u, collector.seen[0].command);
  EXPECT_TRUE(capture.contains("OvNetPacketReceiverUdp::receivePacket: bad packet, bad "
                               "checksum on packet 61"));
}

TEST_F(OvNetPacketReceiverUdpTest, LargestPacketFits)
{
  // 31992 data bytes and the 8-byte header make a packet of 32000 bytes.
  const std::string big = wire(makePacket(70, std::string(31992, 'L')));
  sendDatagram(big);
  ASSERT_TRUE(receive(1));
  EXPECT_EQ(std::string(31992, 'L'), collector.seen[0].data);
}

TEST(OvNetPacketReceiverUdpAloneTest, WithoutSocketReportsFailure)
{
  LogCapture capture;
  OvNetPacketReceiverUdp receiver;
  EXPECT_EQ(nullptr, receiver.getSocket());
  EXPECT_EQ(nullptr, receiver.getProcessPacketCB());
  EXPECT_FALSE(receiver.receivePacket());
  EXPECT_TRUE(capture.contains("NULL Udp Socket"));
}

TEST(OvNetPacketReceiverUdpAloneTest, ReadErrorReportsFailure)
{
  LogCapture capture;
  // Never created, so the receiver has a non-null socket but the read itself fails, unlike the
  // test above.
  OvSocket closed;
  OvNetPacketReceiverUdp receiver;
  receiver.setSocket(&closed);
  EXPECT_FALSE(receiver.receivePacket());
  EXPECT_TRUE(capture.contains("Failed on read UDP, error"));
  EXPECT_TRUE(capture.contains("Failed on the udp read"));
}
