#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "ManualClock.h"
#include "MemoryDeviceConnection.h"
#include "OvRobotPacketReceiver.h"

namespace
{
using Bytes = std::vector<unsigned char>;

const Bytes COMMAND_11 = {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x37, 0x3C};
const Bytes KEEP_ALIVE = {0xFA, 0xFB, 0x03, 0x00, 0x00, 0x00};
const char *BAD_CHECKSUM = "OvRobotPacketReceiver::receivePacket: bad packet, bad checksum";

Bytes join(std::initializer_list<Bytes> parts)
{
  Bytes all;
  for (const Bytes &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes bytesOf(const OvRobotPacket &packet)
{
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(packet.getBuf());
  return Bytes(buf, buf + packet.getLength());
}

/// A device whose waits pass on the held clock instead of really: every read
/// that finds nothing moves time on by the wait asked (at least 1 ms, so
/// that no loop spins on a frozen clock).
class ReceiverTest : public testing::Test
{
protected:
  ReceiverTest()
  {
    myConnection.setIdleHook([this](unsigned int msWait) {
      myIdleReads++;
      myClock.advance(msWait > 0 ? msWait : 1);
    });
  }

  // Sends COMMAND_11 a byte at a time, gapMsec of held clock apart: the
  // first byte now, each next one when the receiver has waited that long.
  void feedCommandBytesApart(int gapMsec)
  {
    myConnection.setIdleHook([this, gapMsec](unsigned int) {
      myClock.advance(1);
      if (++myGapReads % gapMsec == 0 && myGapReads / gapMsec < static_cast<int>(COMMAND_11.size()))
        myConnection.feed({COMMAND_11[static_cast<size_t>(myGapReads / gapMsec)]});
    });
    myConnection.feed({COMMAND_11[0]});
  }

  ManualClock myClock;
  MemoryDeviceConnection myConnection;
  OvRobotPacketReceiver myReceiver{&myConnection};
  int myIdleReads = 0;
  int myGapReads = 0;
};

} // namespace

TEST_F(ReceiverTest, FindsAPacketAfterNoiseAndReadyToReadItsData)
{
  OvTime arrival;
  arrival.addMsec(-40);
  myConnection.setTimeRead(arrival);
  myConnection.feed(join({{0x00, 0x13, 0xFB, 0x06}, COMMAND_11}));

  OvRobotPacket *packet = myReceiver.receivePacket(0);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ(COMMAND_11, bytesOf(*packet));
  EXPECT_EQ(0x0B, packet->getID());
  EXPECT_EQ(0x3B, packet->bufToUByte()) << "reading starts right after the id";
  EXPECT_EQ(300, packet->bufToUByte2());
  EXPECT_EQ(0, packet->getTimeReceived().msecUntil(arrival)) << "stamped with the first byte's arrival";
  EXPECT_EQ(0u, myConnection.pending());
}

TEST_F(ReceiverTest, RepeatedFirstSyncByteHidesThePairAfterIt)
{
  // FA FA FB: the second FA is a wrong second sync, FB is then dropped and
  // the keep-alive's body with it; the search goes on to the next packet.
  myConnection.feed(join({{0xFA, 0xFA, 0xFB, 0x03, 0x00, 0x00, 0x00}, COMMAND_11}));
  OvRobotPacket *packet = myReceiver.receivePacket(100);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ(COMMAND_11, bytesOf(*packet));

  myConnection.feed({0xFA, 0xFA, 0xFB, 0x03, 0x00, 0x00, 0x00});
  EXPECT_EQ(nullptr, myReceiver.receivePacket(100));
}

TEST_F(ReceiverTest, BadChecksumsAreLoggedAndTheSearchGoesOn)
{
  const Bytes badOnes[] = {
      {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x3C, 0x37},  // checksum bytes swapped
      {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x02, 0x37, 0x3C},  // a data byte changed
      {0xFA, 0xFB, 0x00},                                      // counts too short to hold
      {0xFA, 0xFB, 0x01, 0x00},                                // an id and a checksum
      {0xFA, 0xFB, 0x02, 0x00, 0x00},
  };
  for (const Bytes &bad : badOnes)
  {
    SCOPED_TRACE(testing::PrintToString(bad));
    LogCapture capture;
    myConnection.feed(bad);
    EXPECT_EQ(nullptr, myReceiver.receivePacket(20));
    EXPECT_EQ(1u, capture.count(BAD_CHECKSUM));
    EXPECT_EQ(0u, myConnection.pending());

    capture.clear();
    myConnection.feed(join({bad, KEEP_ALIVE}));
    OvRobotPacket *packet = myReceiver.receivePacket(20);
    ASSERT_NE(nullptr, packet);
    EXPECT_EQ(KEEP_ALIVE, bytesOf(*packet));
    EXPECT_EQ(1u, capture.count(BAD_CHECKSUM));
  }
}

TEST_F(ReceiverTest, PacketSplitOverArrivalsIsReadWithinOneCall)
{
  myConnection.feed(Bytes(COMMAND_11.begin(), COMMAND_11.begin() + 2));
  myConnection.feed(Bytes(COMMAND_11.begin() + 2, COMMAND_11.begin() + 5));
  myConnection.feed(Bytes(COMMAND_11.begin() + 5, COMMAND_11.end()));
  OvRobotPacket *packet = myReceiver.receivePacket(0);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ(COMMAND_11, bytesOf(*packet));
}

TEST_F(ReceiverTest, ZeroWaitReturnsAtOnceWhenNothingIsWaitingButFinishesAPacketBegun)
{
  const long long start = myClock.msec();
  EXPECT_EQ(nullptr, myReceiver.receivePacket(0));
  EXPECT_EQ(1, myConnection.readCalls());
  EXPECT_EQ(start + 1, myClock.msec()) << "one read, no further waiting";

  // Only the first byte is there; the rest comes 50 ms later, past the wait.
  myConnection.feed({0xFA});
  int idle = 0;
  myConnection.setIdleHook([&](unsigned int) {
    myClock.advance(1);
    if (++idle == 50)
      myConnection.feed(Bytes(COMMAND_11.begin() + 1, COMMAND_11.end()));
  });
  OvRobotPacket *packet = myReceiver.receivePacket(0);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ(COMMAND_11, bytesOf(*packet));
}

TEST_F(ReceiverTest, TheDeviceIsGivenWhatIsLeftOfTheWait)
{
  std::vector<unsigned int> waits;
  myConnection.setIdleHook([&](unsigned int msWait) {
    waits.push_back(msWait);
    myClock.advance(40);
    if (waits.size() == 1)
      myConnection.feed({0x11, 0x22});
    else if (waits.size() == 2)
      myConnection.feed(KEEP_ALIVE);
  });
  // Noise after 40 ms, a packet after 80: each empty read gets the rest of
  // the 300 ms.
  OvRobotPacket *packet = myReceiver.receivePacket(300);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ(KEEP_ALIVE, bytesOf(*packet));
  EXPECT_EQ((std::vector<unsigned int>{300, 260}), waits);

  // Nothing within the wait: none, after one empty read.
  waits.clear();
  myConnection.setIdleHook([&](unsigned int msWait) {
    waits.push_back(msWait);
    myClock.advance(msWait);
  });
  EXPECT_EQ(nullptr, myReceiver.receivePacket(300));
  EXPECT_EQ((std::vector<unsigned int>{300}), waits);
}

TEST_F(ReceiverTest, SilenceInsideAPacketDropsIt)
{
  struct Case
  {
    const char *what;
    Bytes begun;
  } cases[] = {
      {"InsideTheData", {0xFA, 0xFB, 0x06, 0x0B, 0x3B}},
      {"BeforeTheCount", {0xFA, 0xFB}},
      {"BeforeTheSecondSync", {0xFA}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Should the receiver keep waiting after the silence, the packet fed here
    // would complete the one begun and the call would return it.
    int idle = 0;
    myConnection.setIdleHook([&](unsigned int) {
      myClock.advance(1);
      if (++idle == 500)
        myConnection.feed(Bytes(COMMAND_11.begin() + static_cast<long>(c.begun.size()), COMMAND_11.end()));
    });
    const long long start = myClock.msec();
    myConnection.feed(c.begun);
    EXPECT_EQ(nullptr, myReceiver.receivePacket(0));
    EXPECT_GT(myClock.msec() - start, OvRobotPacketReceiver::INTER_BYTE_TIMEOUT_MS);
    EXPECT_LT(idle, 500);

    // The next packet is found whole.
    myConnection.setIdleHook([&](unsigned int) { myClock.advance(1); });
    while (myConnection.pending() > 0)
      myReceiver.receivePacket(0);
    myConnection.feed(KEEP_ALIVE);
    OvRobotPacket *packet = myReceiver.receivePacket(0);
    ASSERT_NE(nullptr, packet);
    EXPECT_EQ(KEEP_ALIVE, bytesOf(*packet));
  }
}

TEST_F(ReceiverTest, ShortGapsInsideAPacketAreWaitedOut)
{
  feedCommandBytesApart(90);
  OvRobotPacket *packet = myReceiver.receivePacket(0);
  ASSERT_NE(nullptr, packet) << "90 ms between bytes is within the inter-byte limit";
  EXPECT_EQ(COMMAND_11, bytesOf(*packet));
}

TEST_F(ReceiverTest, SilenceCountsFromTheReadNotFromTheDevicesArrivalStamp)
{
  // A device that stamps its bytes: the packet carries the stamp, however
  // old, while the silence inside the packet is timed from the reads.
  OvTime arrived;
  arrived.addMsec(-5000);
  myConnection.setTimeRead(arrived);
  feedCommandBytesApart(90);
  OvRobotPacket *packet = myReceiver.receivePacket(0);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ(COMMAND_11, bytesOf(*packet));
  EXPECT_EQ(0, packet->getTimeReceived().msecUntil(arrived));
}

TEST_F(ReceiverTest, OwnPacketIsReusedUnlessPacketsAreAllocated)
{
  myConnection.feed(join({KEEP_ALIVE, COMMAND_11}));
  OvRobotPacket *first = myReceiver.receivePacket(0);
  OvRobotPacket *second = myReceiver.receivePacket(0);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(COMMAND_11, bytesOf(*second));

  OvRobotPacketReceiver allocating(&myConnection, true);
  myConnection.feed(join({KEEP_ALIVE, COMMAND_11}));
  std::unique_ptr<OvRobotPacket> one(allocating.receivePacket(0));
  std::unique_ptr<OvRobotPacket> two(allocating.receivePacket(0));
  ASSERT_NE(nullptr, one);
  ASSERT_NE(nullptr, two);
  EXPECT_NE(one.get(), two.get());
  EXPECT_EQ(KEEP_ALIVE, bytesOf(*one));
  EXPECT_EQ(COMMAND_11, bytesOf(*two));
  EXPECT_EQ(nullptr, allocating.receivePacket(0));
}

TEST_F(ReceiverTest, OtherSyncBytesAreLookedFor)
{
  OvRobotPacketReceiver receiver(&myConnection, false, 0xAA, 0x55);
  myConnection.feed(join({KEEP_ALIVE, {0xAA, 0x55, 0x03, 0x00, 0x00, 0x00}}));
  OvRobotPacket *packet = receiver.receivePacket(0);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ((Bytes{0xAA, 0x55, 0x03, 0x00, 0x00, 0x00}), bytesOf(*packet));
}

TEST_F(ReceiverTest, NothingIsReadWithoutAnOpenConnection)
{
  for (int status : {int(OvDeviceConnection::NEVER_OPENED), int(OvDeviceConnection::OPEN_FAILED),
                     int(OvDeviceConnection::CLOSED), int(OvDeviceConnection::CLOSED_ON_ERROR)})
  {
    myConnection.setStatus(status);
    myConnection.feed(KEEP_ALIVE);
    EXPECT_EQ(nullptr, myReceiver.receivePacket(0)) << status;
  }
  EXPECT_EQ(0, myConnection.readCalls());

  OvRobotPacketReceiver unconnected(true);
  EXPECT_EQ(nullptr, unconnected.getDeviceConnection());
  EXPECT_EQ(nullptr, unconnected.receivePacket(0));
  myConnection.setStatus(OvDeviceConnection::OPEN);
  unconnected.setDeviceConnection(&myConnection);
  std::unique_ptr<OvRobotPacket> packet(unconnected.receivePacket(0));
  EXPECT_NE(nullptr, packet);
}

TEST_F(ReceiverTest, PacketSplitAtAnyByteIsFoundAndNothingAfterItIsTaken)
{
  // Noise, a packet split into two arrivals at every place, and the next
  // packet behind it in the second arrival: the call returns the packet and
  // leaves the next one, all of it, with the connection.
  const Bytes stream = join({{0x00, 0xFA, 0x13}, COMMAND_11});
  for (size_t split = 1; split < stream.size(); ++split)
  {
    SCOPED_TRACE(testing::Message() << "split after " << split << " bytes");
    myConnection.feed(Bytes(stream.begin(), stream.begin() + static_cast<long>(split)));
    myConnection.feed(join({Bytes(stream.begin() + static_cast<long>(split), stream.end()), KEEP_ALIVE}));
    OvRobotPacket *packet = myReceiver.receivePacket(100);
    ASSERT_NE(nullptr, packet);
    EXPECT_EQ(COMMAND_11, bytesOf(*packet));
    EXPECT_EQ(KEEP_ALIVE.size(), myConnection.pending());

    packet = myReceiver.receivePacket(0);
    ASSERT_NE(nullptr, packet);
    EXPECT_EQ(KEEP_ALIVE, bytesOf(*packet));
    EXPECT_EQ(0u, myConnection.pending());
  }
}

TEST_F(ReceiverTest, SearchThatRunsOutOfTimeGoesOnWhereItStopped)
{
  // The wait is over when noise arrives together with the start of a packet:
  // the call ends after the noise, and the next call finds the packet the
  // bytes began, its arrival stamp included.
  OvTime arrival;
  arrival.addMsec(-25);
  myConnection.setTimeRead(arrival);
  myConnection.setIdleHook([this](unsigned int msWait) {
    myClock.advance(msWait + 1);
    myConnection.feed({0x42, COMMAND_11[0], COMMAND_11[1]});
  });
  EXPECT_EQ(nullptr, myReceiver.receivePacket(50));

  myConnection.setIdleHook([this](unsigned int) { myClock.advance(1); });
  myConnection.feed(Bytes(COMMAND_11.begin() + 2, COMMAND_11.end()));
  OvRobotPacket *packet = myReceiver.receivePacket(0);
  ASSERT_NE(nullptr, packet);
  EXPECT_EQ(COMMAND_11, bytesOf(*packet));
  EXPECT_EQ(0, packet->getTimeReceived().msecUntil(arrival));
  EXPECT_EQ(0x0B, packet->getID());
}
