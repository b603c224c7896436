#include "OvNetPacketSenderTcp.h"

#include <sys/socket.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvNetPacketReceiverTcp.h"
#include "PacketTestHelpers.h"

using namespace packettest;

namespace
{

std::string payload(int index, size_t size)
{
  std::string data(size, static_cast<char>('A' + index % 26));
  data[0] = static_cast<char>(index);
  return data;
}

class OvNetPacketSenderTcpTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(pair.make());
    shrinkBuffers(pair.client, pair.server);
    ASSERT_TRUE(pair.client.setNonBlock());
    ASSERT_TRUE(pair.server.setNonBlock());
    sender.setSocket(&pair.client);
    receiver.setSocket(&pair.server);
    receiver.setProcessPacketCB(&collector.tcpCB);
  }

  // Runs both ends until count packets arrived.
  bool drain(size_t count)
  {
    return waitFor([&] {
      EXPECT_TRUE(sender.sendData());
      EXPECT_TRUE(receiver.readData());
      return collector.seen.size() >= count;
    });
  }

  // Queues packets until sendData leaves some waiting on the full socket.
  int fillUntilBackedUp(std::uint16_t command = 300)
  {
    int queued = 0;
    OvTime start;
    while (start.elapsedMsec() < 10000)
    {
      OvNetPacket packet = makePacket(command, payload(queued, 10000));
      sender.sendPacket(&packet);
      ++queued;
      EXPECT_TRUE(sender.sendData());
      if (sender.getPacketsQueued() > 0)
        break;
    }
    return queued;
  }

  TcpPair pair;
  OvNetPacketSenderTcp sender;
  OvNetPacketReceiverTcp receiver;
  PacketCollector collector;
};

} // namespace

TEST_F(OvNetPacketSenderTcpTest, SendsQueuedPacketsInOrder)
{
  EXPECT_EQ(&pair.client, sender.getSocket());
  EXPECT_TRUE(sender.sendData()); // nothing queued
  for (int i = 0; i < 10; ++i)
  {
    OvNetPacket packet = makePacket(static_cast<std::uint16_t>(i + 1), payload(i, 50));
    sender.sendPacket(&packet);
  }
  EXPECT_EQ(10, sender.getPacketsQueued());
  ASSERT_TRUE(drain(10));
  EXPECT_EQ(0, sender.getPacketsQueued());
  for (int i = 0; i < 10; ++i)
  {
    EXPECT_EQ(static_cast<unsigned int>(i + 1), collector.seen[static_cast<size_t>(i)].command);
    EXPECT_EQ(payload(i, 50), collector.seen[static_cast<size_t>(i)].data);
  }
}

TEST_F(OvNetPacketSenderTcpTest, CallerKeepsItsPacket)
{
  OvNetPacket packet = makePacket(5, "mine");
  const std::string before = wire(packet);
  sender.sendPacket(&packet);
  packet.empty();
  packet.setCommand(6);
  packet.strToBuf("changed");
  packet.finalizePacket();
  ASSERT_TRUE(drain(1));
  EXPECT_EQ(5u, collector.seen[0].command);
  EXPECT_EQ("mine", collector.seen[0].data);
}

// The receiving end does not read until the sender's queue backs up; then it
// drains, and every packet must arrive whole, in order, with no interleaving.
TEST_F(OvNetPacketSenderTcpTest, FullSocketQueuesAndPartialWritesAreFinished)
{
  const int queued = fillUntilBackedUp();
  ASSERT_GT(sender.getPacketsQueued(), 0);
  const int waiting = sender.getPacketsQueued();

  // Still full: nothing moves, nothing is lost.
  EXPECT_TRUE(sender.sendData());
  EXPECT_EQ(waiting, sender.getPacketsQueued());

  // More packets from "another thread" while backed up.
  for (int i = queued; i < queued + 5; ++i)
  {
    OvNetPacket packet = makePacket(300, payload(i, 10000));
    sender.sendPacket(&packet);
  }

  const size_t total = static_cast<size_t>(queued + 5);
  ASSERT_TRUE(drain(total));
  EXPECT_EQ(0, sender.getPacketsQueued());
  ASSERT_EQ(total, collector.seen.size());
  for (size_t i = 0; i < total; ++i)
  {
    EXPECT_EQ(300u, collector.seen[i].command);
    EXPECT_EQ(payload(static_cast<int>(i), 10000), collector.seen[i].data) << i;
  }
}

TEST_F(OvNetPacketSenderTcpTest, DebugLoggingTracesSmallCommands)
{
  LogCapture capture;
  sender.setLoggingPrefix("conn: ");
  sender.setDebugLogging(true);
  EXPECT_TRUE(sender.getDebugLogging());
  OvNetPacket small = makePacket(17, "x");
  OvNetPacket large = makePacket(300, "y");
  OvNetPacket zero = makePacket(0, "");
  sender.sendPacket(&small, "[dbg]");
  sender.sendPacket(&large, "[dbg]");
  sender.sendPacket(&zero, "[dbg]");
  ASSERT_TRUE(drain(3));
  EXPECT_TRUE(capture.contains("conn:  [dbg] Starting sending tcp command 17"));
  EXPECT_TRUE(capture.contains("conn: [dbg]Finished sending tcp command 17"));
  EXPECT_FALSE(capture.contains("command 300"));
  EXPECT_TRUE(capture.contains("conn: getCommand is 0 when it probably shouldn't be"));

  // Without debug logging the packets are not traced.
  capture.clear();
  sender.setDebugLogging(false);
  sender.sendPacket(&small, "[dbg]");
  ASSERT_TRUE(drain(4));
  EXPECT_FALSE(capture.contains("sending tcp command"));
}

TEST_F(OvNetPacketSenderTcpTest, FullSocketIsReportedAtTheSendersLevel)
{
  fillUntilBackedUp(9);
  LogCapture capture(OvLog::Verbose);
  EXPECT_TRUE(sender.sendData());
  EXPECT_TRUE(capture.contains("Couldn't send packet with command 9 and length 10008: No "
                               "data could be sent through socket ("));
  capture.setLevel(OvLog::Normal);
  capture.clear();
  EXPECT_TRUE(sender.sendData());
  EXPECT_FALSE(capture.contains("Couldn't send packet"));
  sender.setDebugLogging(true);
  EXPECT_TRUE(sender.sendData());
  EXPECT_TRUE(capture.contains("Couldn't send packet"));
}

TEST_F(OvNetPacketSenderTcpTest, OverlongPacketIsDroppedAndNextSent)
{
  LogCapture capture;
  OvNetPacket huge = makePacket(55, std::string(32100, 'h'), 33000);
  ASSERT_EQ(32108, huge.getLength());
  sender.sendPacket(&huge);
  OvNetPacket next = makePacket(56, "ok");
  sender.sendPacket(&next);
  ASSERT_TRUE(drain(1));
  EXPECT_EQ(56u, collector.seen[0].command);
  EXPECT_TRUE(capture.contains("OvNetPacketSenderTcp: getLength for command 55 packet is bad "
                               "at 32108"));
}

TEST_F(OvNetPacketSenderTcpTest, ResetConnectionIsLost)
{
  LogCapture capture;
  struct linger lin = {1, 0};
  setsockopt(pair.server.getFD(), SOL_SOCKET, SO_LINGER, &lin, sizeof(lin));
  pair.server.close();
  bool lost = false;
  ASSERT_TRUE(waitFor([&] {
    OvNetPacket packet = makePacket(7, "after reset");
    sender.sendPacket(&packet);
    lost = !sender.sendData();
    return lost;
  }));
  EXPECT_TRUE(capture.contains("Linux failed write with error"));
  EXPECT_GT(sender.getPacketsQueued(), 0); // left for the owner
}

TEST_F(OvNetPacketSenderTcpTest, ClosedSocketIsNoFailure)
{
  pair.client.close();
  OvNetPacket packet = makePacket(7, "nowhere");
  sender.sendPacket(&packet);
  EXPECT_TRUE(sender.sendData());
  EXPECT_EQ(1, sender.getPacketsQueued());
}

TEST(OvNetPacketSenderTcpAloneTest, DestructorDeletesQueueAndSaysSo)
{
  LogCapture capture;
  {
    OvNetPacketSenderTcp sender;
    OvNetPacket a = makePacket(1, "12");
    OvNetPacket b = makePacket(2, "3456");
    sender.sendPacket(&a);
    sender.sendPacket(&b);
  }
  EXPECT_TRUE(capture.contains("Deleted 2 packets of 22 bytes"));
  capture.clear();
  {
    OvNetPacketSenderTcp sender;
  }
  EXPECT_FALSE(capture.contains("Deleted"));
}

TEST(OvNetPacketSenderTcpAloneTest, Settings)
{
  OvNetPacketSenderTcp sender;
  EXPECT_EQ(nullptr, sender.getSocket());
  EXPECT_FALSE(sender.getDebugLogging());
  EXPECT_EQ(-1, sender.getBackupTimeout());
  sender.setBackupTimeout(2.5);
  EXPECT_EQ(2.5, sender.getBackupTimeout());
  sender.setLoggingPrefix("p");
  EXPECT_STREQ("p", sender.getLoggingPrefix());
  sender.setLoggingPrefix("");
  EXPECT_STREQ("", sender.getLoggingPrefix());
}

// A queue that makes no progress for the backup time-out (here 0 minutes, so
// the floor of five whole seconds applies) is given up; with -1 it never is;
// and time with an empty queue does not count, whether or not sendData ran
// meanwhile. The senders' clock is held, and moved by the test.
TEST(OvNetPacketSenderTcpBackupTest, BackedUpQueueIsGivenUpOnlyWithTimeout)
{
  ManualClock clock;
  TcpPair stuck;
  TcpPair patient;
  TcpPair idle;
  TcpPair unvisited;
  ASSERT_TRUE(stuck.make());
  ASSERT_TRUE(patient.make());
  ASSERT_TRUE(idle.make());
  ASSERT_TRUE(unvisited.make());
  TcpPair *pairs[] = {&stuck, &patient, &idle, &unvisited};
  for (TcpPair *p : pairs)
  {
    shrinkBuffers(p->client, p->server);
    ASSERT_TRUE(p->client.setNonBlock());
  }

  OvNetPacketSenderTcp stuckSender;
  OvNetPacketSenderTcp patientSender;
  OvNetPacketSenderTcp idleSender;
  OvNetPacketSenderTcp unvisitedSender;
  stuckSender.setSocket(&stuck.client);
  patientSender.setSocket(&patient.client);
  idleSender.setSocket(&idle.client);
  unvisitedSender.setSocket(&unvisited.client);
  stuckSender.setBackupTimeout(0);
  idleSender.setBackupTimeout(0);
  unvisitedSender.setBackupTimeout(0);
  stuckSender.setLoggingPrefix("stuck: ");

  auto fill = [](OvNetPacketSenderTcp &sender) {
    for (int i = 0; i < 100000 && sender.getPacketsQueued() == 0; ++i)
    {
      OvNetPacket packet = makePacket(4, std::string(10000, 'b'));
      sender.sendPacket(&packet);
      EXPECT_TRUE(sender.sendData());
    }
    return sender.getPacketsQueued() > 0;
  };
  ASSERT_TRUE(fill(stuckSender));
  ASSERT_TRUE(fill(patientSender));
  // The idle senders' sockets are full before they ever have something to
  // send.
  for (TcpPair *full : {&idle, &unvisited})
  {
    static char junk[8192];
    for (int i = 0; i < 100000 && full->client.write(junk, sizeof(junk)) > 0; ++i)
    {
    }
  }

  LogCapture capture;
  // A millisecond short of five seconds without progress: still waiting.
  clock.advance(4999);
  EXPECT_TRUE(stuckSender.sendData());
  EXPECT_TRUE(patientSender.sendData());
  EXPECT_TRUE(idleSender.sendData());
  EXPECT_FALSE(capture.contains("backed up"));
  // Five seconds: given up.
  clock.advance(1);
  EXPECT_FALSE(stuckSender.sendData());
  EXPECT_TRUE(capture.contains("stuck: Connection to 127.0.0.1 backed up for 0 minutes and "
                               "is being closed"));
  EXPECT_TRUE(patientSender.sendData());
  EXPECT_TRUE(idleSender.sendData());
  clock.advance(60000);
  EXPECT_TRUE(patientSender.sendData());

  // The idle sender has waited as long, but with nothing to send: a full
  // socket now is not yet backed up.
  OvNetPacket late = makePacket(4, "late");
  idleSender.sendPacket(&late);
  EXPECT_TRUE(idleSender.sendData());
  EXPECT_EQ(1, idleSender.getPacketsQueued());
  // Nor is one whose sendData never ran while it had nothing to send: the
  // wait for progress starts when the packet is queued.
  unvisitedSender.sendPacket(&late);
  EXPECT_TRUE(unvisitedSender.sendData());
  EXPECT_EQ(1, unvisitedSender.getPacketsQueued());
}

TEST_F(OvNetPacketSenderTcpTest, QueuedPacketsGoOutInOneWrite)
{
  for (int i = 0; i < 100; ++i)
  {
    OvNetPacket packet = makePacket(static_cast<std::uint16_t>(400 + i), payload(i, 3));
    sender.sendPacket(&packet);
  }
  const int writesBefore = pair.client.getSendCount();
  EXPECT_TRUE(sender.sendData());
  EXPECT_EQ(0, sender.getPacketsQueued());
  EXPECT_EQ(1, pair.client.getSendCount() - writesBefore);
  ASSERT_TRUE(drain(100));
  for (int i = 0; i < 100; ++i)
  {
    EXPECT_EQ(static_cast<unsigned int>(400 + i), collector.seen[static_cast<size_t>(i)].command);
    EXPECT_EQ(payload(i, 3), collector.seen[static_cast<size_t>(i)].data);
  }
}

// Small and mixed packets against a full socket: the writes stop anywhere
// inside a gathered run, and what follows still arrives whole and in order.
class OvNetPacketSenderTcpSizesTest : public OvNetPacketSenderTcpTest,
                                      public ::testing::WithParamInterface<int>
{
};

TEST_P(OvNetPacketSenderTcpSizesTest, BackedUpRunsAreFinishedInOrder)
{
  const int size = GetParam();
  auto sizeOf = [size](int i) { return static_cast<size_t>(size > 0 ? size : 1 + (i * 397) % 3000); };
  int queued = 0;
  OvTime start;
  while (sender.getPacketsQueued() < 50 && start.elapsedMsec() < 10000)
  {
    OvNetPacket packet = makePacket(static_cast<std::uint16_t>(queued % 1000), payload(queued, sizeOf(queued)));
    sender.sendPacket(&packet);
    ++queued;
    EXPECT_TRUE(sender.sendData());
  }
  ASSERT_GE(sender.getPacketsQueued(), 50);
  ASSERT_TRUE(drain(static_cast<size_t>(queued)));
  EXPECT_EQ(0, sender.getPacketsQueued());
  ASSERT_EQ(static_cast<size_t>(queued), collector.seen.size());
  for (int i = 0; i < queued; ++i)
  {
    EXPECT_EQ(static_cast<unsigned int>(i % 1000), collector.seen[static_cast<size_t>(i)].command) << i;
    EXPECT_EQ(payload(i, sizeOf(i)), collector.seen[static_cast<size_t>(i)].data) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OvNetPacketSenderTcpSizesTest, ::testing::Values(5, 700, 0),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return info.param == 0 ? std::string("Mixed") : "B" + std::to_string(info.param);
                         });

TEST_F(OvNetPacketSenderTcpTest, OverlongPacketInsideAQueuedRunIsDroppedInPlace)
{
  LogCapture capture;
  OvNetPacket first = makePacket(61, "a");
  OvNetPacket second = makePacket(62, "b");
  OvNetPacket huge = makePacket(63, std::string(32100, 'h'), 33000);
  OvNetPacket last = makePacket(64, "c");
  sender.sendPacket(&first);
  sender.sendPacket(&second);
  sender.sendPacket(&huge);
  sender.sendPacket(&last);
  ASSERT_TRUE(drain(3));
  EXPECT_EQ(0, sender.getPacketsQueued());
  ASSERT_EQ(3u, collector.seen.size());
  EXPECT_EQ(61u, collector.seen[0].command);
  EXPECT_EQ(62u, collector.seen[1].command);
  EXPECT_EQ(64u, collector.seen[2].command);
  EXPECT_EQ(1u, capture.count("getLength for command 63 packet is bad at 32108"));
}

// Written packets are filled again for later ones: nothing of an earlier
// packet (bytes, length, debug text) may show in a later one.
TEST_F(OvNetPacketSenderTcpTest, ReusedPacketsCarryNothingOver)
{
  LogCapture capture;
  sender.setDebugLogging(true);
  OvNetPacket first = makePacket(17, payload(1, 200));
  sender.sendPacket(&first, "[first]");
  ASSERT_TRUE(drain(1));
  OvNetPacket second = makePacket(18, "ab");
  sender.sendPacket(&second);
  OvNetPacket third = makePacket(19, payload(3, 100));
  sender.sendPacket(&third, "[third]");
  ASSERT_TRUE(drain(3));
  EXPECT_EQ(payload(1, 200), collector.seen[0].data);
  EXPECT_EQ(18u, collector.seen[1].command);
  EXPECT_EQ("ab", collector.seen[1].data);
  EXPECT_EQ(payload(3, 100), collector.seen[2].data);
  EXPECT_EQ(1u, capture.count("[first] Starting sending tcp command 17"));
  EXPECT_EQ(1u, capture.count("  Starting sending tcp command 18"));
  EXPECT_EQ(1u, capture.count("[third] Starting sending tcp command 19"));
  EXPECT_EQ(0u, capture.count("[first] Starting sending tcp command 18"));
}

// Several threads queue at once while this one writes (through a small
// socket buffer, so writes stop part-way) and reads: every packet arrives
// once, whole, and each thread's packets in the order it queued them. Small
// packets go through reused nodes, larger ones through nodes of their own.
TEST_F(OvNetPacketSenderTcpTest, PacketsQueuedFromSeveralThreadsArriveOnceInOrder)
{
  const int threads = 4;
  const int perThread = 1500;
  std::atomic<int> started(0);
  std::vector<std::thread> producers;
  for (int t = 0; t < threads; ++t)
    producers.emplace_back([this, t, &started] {
      ++started;
      for (int i = 0; i < perThread; ++i)
      {
        // Every seventh packet is too large to reuse a node.
        std::string data(i % 7 == 0 ? 300 : 6, static_cast<char>('a' + t));
        const unsigned int seq = static_cast<unsigned int>(i);
        data[0] = static_cast<char>(seq & 0xff);
        data[1] = static_cast<char>((seq >> 8) & 0xff);
        OvNetPacket packet = makePacket(static_cast<std::uint16_t>(500 + t), data);
        sender.sendPacket(&packet);
        if (i % 500 == 0)
          std::this_thread::yield();
      }
    });
  const size_t total = static_cast<size_t>(threads * perThread);
  const bool drained = waitFor(
      [&] {
        EXPECT_TRUE(sender.sendData());
        EXPECT_TRUE(receiver.readData());
        return collector.seen.size() >= total;
      },
      60000);
  for (std::thread &producer : producers)
    producer.join();
  ASSERT_TRUE(drained) << collector.seen.size() << " of " << total;
  EXPECT_TRUE(sender.sendData());
  EXPECT_TRUE(receiver.readData());
  ASSERT_EQ(total, collector.seen.size());
  EXPECT_EQ(0, sender.getPacketsQueued());

  std::map<unsigned int, int> next;
  for (const Seen &seen : collector.seen)
  {
    ASSERT_GE(seen.command, 500u);
    ASSERT_LT(seen.command, 500u + threads);
    const int t = static_cast<int>(seen.command - 500);
    ASSERT_GE(seen.data.size(), 2u);
    const int seq = static_cast<unsigned char>(seen.data[0]) |
                    (static_cast<unsigned char>(seen.data[1]) << 8);
    ASSERT_EQ(next[seen.command], seq) << "thread " << t;
    ++next[seen.command];
    EXPECT_EQ(seq % 7 == 0 ? 300u : 6u, seen.data.size());
    EXPECT_EQ(std::string(seen.data.size() - 2, static_cast<char>('a' + t)), seen.data.substr(2));
  }
  for (int t = 0; t < threads; ++t)
    EXPECT_EQ(perThread, next[500u + static_cast<unsigned int>(t)]);
}

// Once asked for, what was queued is counted once, whether written yet or
// not, and a count taken hands it over.
TEST_F(OvNetPacketSenderTcpTest, SentTallyCountsEachQueuedPacketOnce)
{
  std::vector<OvNetPacketSenderTcp::Tally> tally;
  OvNetPacket uncounted = makePacket(39, "abcd");
  sender.sendPacket(&uncounted);
  ASSERT_TRUE(drain(1));
  sender.takeSentTally(&tally);
  EXPECT_TRUE(tally.empty());
  collector.seen.clear();

  sender.setCountSent(true);
  for (int i = 0; i < 5; ++i)
  {
    OvNetPacket packet = makePacket(static_cast<std::uint16_t>(i < 3 ? 40 : 41), "abcd");
    sender.sendPacket(&packet);
    if (i == 1)
    {
      ASSERT_TRUE(drain(2));
    }
  }
  sender.takeSentTally(&tally);
  ASSERT_EQ(2u, tally.size());
  EXPECT_EQ(40u, tally[0].command);
  EXPECT_EQ(3, tally[0].packets);
  EXPECT_EQ(36, tally[0].bytes);
  EXPECT_EQ(41u, tally[1].command);
  EXPECT_EQ(2, tally[1].packets);
  ASSERT_TRUE(drain(5));
  sender.takeSentTally(&tally);
  EXPECT_TRUE(tally.empty());
}

// A restart drops what was queued (saying so) and any packet meant for the
// generation before it, even one that arrives later; what follows goes out.
TEST_F(OvNetPacketSenderTcpTest, RestartDropsEarlierGenerations)
{
  LogCapture capture;
  const unsigned int before = sender.getGeneration();
  OvNetPacket a = makePacket(71, "12");
  OvNetPacket b = makePacket(72, "3456");
  sender.sendPacket(&a);
  sender.sendPacket(&b, nullptr, before);
  sender.restart();
  EXPECT_NE(before, sender.getGeneration());
  EXPECT_TRUE(capture.contains("Deleted 2 packets of 22 bytes"));
  EXPECT_EQ(0, sender.getPacketsQueued());

  OvNetPacket late = makePacket(73, "late");
  sender.sendPacket(&late, nullptr, before);
  OvNetPacket now = makePacket(74, "now");
  sender.sendPacket(&now, nullptr, sender.getGeneration());
  OvNetPacket plain = makePacket(75, "plain");
  sender.sendPacket(&plain);
  ASSERT_TRUE(drain(2));
  EXPECT_TRUE(sender.sendData());
  EXPECT_TRUE(receiver.readData());
  ASSERT_EQ(2u, collector.seen.size());
  EXPECT_EQ(74u, collector.seen[0].command);
  EXPECT_EQ(75u, collector.seen[1].command);
  EXPECT_EQ(0, sender.getPacketsQueued());
}
