// Packets queued from several threads while the servicing loop writes them
// and the connection is closed and made again: each packet arrives at most
// once, whole and in its thread's order; none that was refused goes out; and
// every packet queued on the last connection arrives.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "ScriptedServer.h"

using clienttest::ServerFixture;
using clienttest::serviceUntil;

namespace
{
using QueueingTest = ServerFixture;

/// What the server saw of each queueing thread, noted on the server's thread.
class Arrivals
{
public:
  explicit Arrivals(int threads) : mySeqs(static_cast<size_t>(threads)) {}

  void note(const ScriptedPacket &packet)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    WireReader reader(packet.data);
    const int thread = reader.u8();
    const std::uint32_t seq = reader.u32();
    if (!packet.checksumOk || !reader.ok() || reader.remaining() != 0 ||
        thread >= static_cast<int>(mySeqs.size()))
    {
      ++myBad;
      return;
    }
    mySeqs[static_cast<size_t>(thread)].push_back(static_cast<int>(seq));
  }

  std::vector<int> seqs(int thread)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return mySeqs[static_cast<size_t>(thread)];
  }

  /// Whether the last packet seen of the thread is seq.
  bool reached(int thread, int seq)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    const std::vector<int> &seen = mySeqs[static_cast<size_t>(thread)];
    return !seen.empty() && seen.back() >= seq;
  }

  int bad()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myBad;
  }

private:
  std::mutex myMutex;
  std::vector<std::vector<int>> mySeqs;
  int myBad = 0;
};

/// Services the client for about ms milliseconds, as its own loop would.
void serviceFor(OvClientBase &client, int ms)
{
  const std::chrono::steady_clock::time_point end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end)
  {
    client.serviceOnce();
    client.waitForActivity(1);
  }
}
} // namespace

TEST_F(QueueingTest, PacketsFromSeveralThreadsSurviveReconnectsInOrder)
{
  const int threads = 4;
  // Bounds each thread's packets before the last connection, so that a slow
  // machine queues no more; past it a thread waits for that connection.
  const int maxBeforeLast = 6000;
  const int afterLastConnect = 400;
  server.setRecording(false);
  Arrivals arrivals(threads);
  server.onCommand(CMD_ALPHA, [&arrivals](ScriptedServer &, const ScriptedPacket &packet) {
    arrivals.note(packet);
  });
  // A sanitizer build on a loaded machine may take its time over a
  // handshake that sits behind a few thousand queued packets.
  client.setConnectTimeout(120);
  client.setUdpWaitMSec(5000);
  ASSERT_TRUE(startAndConnect());

  std::atomic<bool> lastConnection(false);
  std::atomic<bool> giveUp(false);
  // Per thread (each written by its own thread, read after the join): which
  // packets were accepted, the first one queued on the last connection and
  // the last one queued.
  std::vector<std::vector<char>> accepted(static_cast<size_t>(threads));
  std::vector<int> firstOnLast(static_cast<size_t>(threads), -1);
  std::vector<int> last(static_cast<size_t>(threads), -1);
  std::vector<int> refusedOnLast(static_cast<size_t>(threads), 0);
  std::vector<std::thread> producers;
  for (int t = 0; t < threads; ++t)
    producers.emplace_back([&, t] {
      std::vector<char> &mine = accepted[static_cast<size_t>(t)];
      mine.reserve(maxBeforeLast + afterLastConnect);
      OvNetPacket packet;
      int sinceLast = 0;
      for (int seq = 0; sinceLast < afterLastConnect && !giveUp.load(); ++seq)
      {
        const bool onLast = lastConnection.load();
        if (!onLast && seq >= maxBeforeLast)
        {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          --seq;
          continue;
        }
        packet.empty();
        packet.uByteToBuf(static_cast<std::uint8_t>(t));
        packet.uByte4ToBuf(static_cast<std::uint32_t>(seq));
        const bool ok = client.requestOnceByCommand(CMD_ALPHA, &packet);
        mine.push_back(ok ? 1 : 0);
        last[static_cast<size_t>(t)] = seq;
        if (onLast)
        {
          if (firstOnLast[static_cast<size_t>(t)] < 0)
            firstOnLast[static_cast<size_t>(t)] = seq;
          if (!ok)
            ++refusedOnLast[static_cast<size_t>(t)];
          ++sinceLast;
        }
        if (seq % 8 == 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  // A failed assertion below ends the threads before they are joined.
  struct JoinOnExit
  {
    std::vector<std::thread> &threads;
    std::atomic<bool> &stop;
    ~JoinOnExit()
    {
      stop = true;
      for (std::thread &thread : threads)
        if (thread.joinable())
          thread.join();
    }
  } joinOnExit{producers, giveUp};

  // Closes from either end and connects again while the threads queue.
  for (int round = 0; round < 4; ++round)
  {
    serviceFor(client, 60);
    if (round % 2 == 0)
    {
      client.disconnect();
    }
    else
    {
      server.closeClient();
      ASSERT_TRUE(serviceUntil(
          client, [&] { return client.getState() == OvClientBase::STATE_LOST_CONNECTION; },
          30000));
    }
    serviceFor(client, 5);
    client.setConnectTimeout(120);
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true)) << "round " << round;
  }
  lastConnection = true;

  // Queueing needs no servicing: the threads finish on their own, and what
  // they queued goes out below.
  for (std::thread &producer : producers)
    producer.join();
  ASSERT_TRUE(serviceUntil(
      client,
      [&] {
        for (int t = 0; t < threads; ++t)
          if (!arrivals.reached(t, last[static_cast<size_t>(t)]))
            return false;
        return true;
      },
      90000));

  EXPECT_EQ(0, arrivals.bad());
  for (int t = 0; t < threads; ++t)
  {
    const std::vector<int> seen = arrivals.seqs(t);
    const std::vector<char> &mine = accepted[static_cast<size_t>(t)];
    const int first = firstOnLast[static_cast<size_t>(t)];
    ASSERT_GE(first, 0) << "thread " << t;
    EXPECT_EQ(0, refusedOnLast[static_cast<size_t>(t)]) << "thread " << t;
    int previous = -1;
    size_t onLast = 0;
    for (int seq : seen)
    {
      ASSERT_GT(seq, previous) << "thread " << t << ": out of order or twice";
      ASSERT_LT(static_cast<size_t>(seq), mine.size()) << "thread " << t;
      EXPECT_EQ(1, mine[static_cast<size_t>(seq)]) << "thread " << t << ": refused packet " << seq
                                                   << " arrived";
      previous = seq;
      if (seq >= first)
        ++onLast;
    }
    // Everything queued on the last connection arrived.
    EXPECT_EQ(static_cast<size_t>(last[static_cast<size_t>(t)] - first + 1), onLast)
        << "thread " << t;
  }
}
