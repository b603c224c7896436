// Packets per second between a client and the scripted server over loopback
// TCP, in both directions, for small packets and for 30 KB packets.
//
// The "VsRaw" benchmarks run their baseline in the same iteration and print
// the counter "ratio" (packet path time over raw-socket time for the same
// bytes in the same batches):
// - BM_WireSmallVsRaw: the TCP sender and receiver alone, one thread
//   alternating between both ends of a loopback connection; the baseline
//   sends each batch's bytes with send() and reads them back with recv().
// - BM_ClientToServerSmallVsRaw: a client to a server running on its own
//   thread; the baseline is a thread reading a raw socket that is written in
//   the same batches, the two taking turns batch by batch. A batch ends when
//   the receiving thread has its last packet (the server's handler, the
//   baseline's reader). "path_ns" is the packet path's time per packet and
//   "queue_ns" the part of it the client spent queueing; "median_ratio"
//   compares the median batch of each instead of the totals, and
//   "fastest_ratio" the fastest batch of each.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvNetPacketReceiverTcp.h"
#include "OvNetPacketSenderTcp.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvSocket.h"
#include "ScriptedServer.h"

namespace
{
const std::uint16_t CMD_DATA = 300;

class CountingHandler : public OvFunctor1<OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvNetPacket *) override { ++myCount; }
  long myCount = 0;
};

/// A server with one data item and a client connected to it.
struct Link
{
  Link()
  {
    OvLog::init(OvLog::None, OvLog::Terse, "", false, false, false);
    server.addData(CMD_DATA, "data", "benchmark data");
    server.setRecording(false);
    ok = server.start() &&
         client.blockingConnect("127.0.0.1", server.port(), false);
  }
  ~Link()
  {
    client.disconnect();
    server.stop();
  }
  ScriptedServer server;
  OvClientBase client;
  bool ok = false;
};

// Packets per iteration: enough to keep the socket busy without queueing
// more than a few megabytes.
int batchFor(int dataBytes) { return dataBytes > 1000 ? 16 : 256; }

void BM_ServerToClient(benchmark::State &state)
{
  const int dataBytes = static_cast<int>(state.range(0));
  const int batch = batchFor(dataBytes);
  Link link;
  if (!link.ok)
  {
    state.SkipWithError("no connection");
    return;
  }
  CountingHandler handler;
  link.client.addHandler("data", &handler);

  std::vector<unsigned char> one =
      encodePacket(CMD_DATA, std::vector<unsigned char>(dataBytes, 0x5a));
  std::vector<unsigned char> burst;
  for (int i = 0; i < batch; ++i)
    burst.insert(burst.end(), one.begin(), one.end());

  long expected = 0;
  for (auto _ : state)
  {
    link.server.sendRaw(burst);
    expected += batch;
    while (handler.myCount < expected &&
           link.client.getState() == OvClientBase::STATE_CONNECTED)
      link.client.serviceOnce();
  }
  if (handler.myCount < expected)
    state.SkipWithError("connection lost");
  state.SetItemsProcessed(expected);
  state.SetBytesProcessed(expected * static_cast<long>(one.size()));
  link.client.remHandler("data", &handler);
}

void BM_ClientToServer(benchmark::State &state)
{
  const int dataBytes = static_cast<int>(state.range(0));
  const int batch = batchFor(dataBytes);
  Link link;
  if (!link.ok)
  {
    state.SkipWithError("no connection");
    return;
  }
  std::vector<char> data(static_cast<size_t>(dataBytes), 0x5a);
  OvNetPacket packet;

  size_t expected = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < batch; ++i)
    {
      packet.empty();
      packet.dataToBuf(data.data(), dataBytes);
      link.client.requestOnceByCommand(CMD_DATA, &packet);
    }
    expected += static_cast<size_t>(batch);
    while (link.server.countCommand(CMD_DATA) < expected &&
           link.client.getState() == OvClientBase::STATE_CONNECTED)
      link.client.serviceOnce();
  }
  if (link.server.countCommand(CMD_DATA) < expected)
    state.SkipWithError("connection lost");
  state.SetItemsProcessed(static_cast<long>(expected));
  state.SetBytesProcessed(static_cast<long>(expected) * (dataBytes + 8));
}
} // namespace

BENCHMARK(BM_ServerToClient)->Arg(8)->Arg(30000)->UseRealTime();
BENCHMARK(BM_ClientToServer)->Arg(8)->Arg(30000)->UseRealTime();

namespace
{
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double medianOf(std::vector<double> values)
{
  if (values.empty())
    return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

/// A connected loopback TCP pair: the client end and the accepted server end.
struct LoopbackPair
{
  LoopbackPair()
  {
    if (!listener.open(0, OvSocket::TCP, "127.0.0.1"))
      return;
    listener.getSockName();
    const int port = ntohs(listener.getAddressPort());
    ok = client.connect("127.0.0.1", port, OvSocket::TCP) && listener.accept(&server) &&
         client.setNonBlock() && server.setNonBlock();
    client.setNoDelay(true);
    server.setNoDelay(true);
  }
  OvSocket listener;
  OvSocket client;
  OvSocket server;
  bool ok = false;
};

OvNetPacket smallPacket(std::uint16_t command)
{
  OvNetPacket packet;
  packet.setCommand(command);
  const char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  packet.dataToBuf(data, 8);
  packet.finalizePacket();
  return packet;
}

class CountingReceiver
{
public:
  CountingReceiver() : myCB(this, &CountingReceiver::onPacket) {}
  void onPacket(OvNetPacket *, bool) { ++myCount; }
  long myCount = 0;
  OvFunctor2C<CountingReceiver, OvNetPacket *, bool> myCB;
};

const int kSmallBatch = 256;
const int kBatchesPerIteration = 200;

void BM_WireSmallVsRaw(benchmark::State &state)
{
  OvLog::init(OvLog::None, OvLog::Terse, "", false, false, false);
  LoopbackPair wirePair;
  LoopbackPair rawPair;
  if (!wirePair.ok || !rawPair.ok)
  {
    state.SkipWithError("no connection");
    return;
  }
  OvNetPacketSenderTcp sender;
  sender.setSocket(&wirePair.client);
  OvNetPacketReceiverTcp receiver;
  receiver.setSocket(&wirePair.server);
  CountingReceiver counter;
  receiver.setProcessPacketCB(&counter.myCB);

  OvNetPacket toSend = smallPacket(CMD_DATA);
  std::string burst;
  for (int i = 0; i < kSmallBatch; ++i)
    burst.append(toSend.getBuf(), toSend.getLength());
  std::vector<char> in(65536);

  double wireSeconds = 0;
  double rawSeconds = 0;
  long packets = 0;
  bool failed = false;
  for (auto _ : state)
  {
    Clock::time_point start = Clock::now();
    long expected = counter.myCount;
    for (int b = 0; b < kBatchesPerIteration && !failed; ++b)
    {
      for (int i = 0; i < kSmallBatch; ++i)
        sender.sendPacket(&toSend);
      expected += kSmallBatch;
      while (counter.myCount < expected)
      {
        if (!sender.sendData() || !receiver.readData())
        {
          failed = true;
          break;
        }
      }
    }
    wireSeconds += secondsSince(start);

    start = Clock::now();
    for (int b = 0; b < kBatchesPerIteration && !failed; ++b)
    {
      size_t sent = 0;
      size_t got = 0;
      while (got < burst.size())
      {
        if (sent < burst.size())
        {
          const ssize_t n = ::send(rawPair.client.getFD(), burst.data() + sent, burst.size() - sent,
                                   MSG_NOSIGNAL);
          if (n > 0)
            sent += static_cast<size_t>(n);
        }
        const ssize_t n = ::recv(rawPair.server.getFD(), in.data(), in.size(), 0);
        if (n > 0)
          got += static_cast<size_t>(n);
        else if (n == 0)
          failed = true;
      }
    }
    rawSeconds += secondsSince(start);
    packets += static_cast<long>(kSmallBatch) * kBatchesPerIteration;
  }
  if (failed)
    state.SkipWithError("connection lost");
  state.counters["ratio"] = rawSeconds > 0 ? wireSeconds / rawSeconds : 0;
  state.counters["pkts_per_s"] = wireSeconds > 0 ? packets / wireSeconds : 0;
  state.counters["raw_pkts_per_s"] = rawSeconds > 0 ? packets / rawSeconds : 0;
  state.SetItemsProcessed(packets);
}

/// Counts the requests the server handles (on the server's thread), and
/// notes when it handled the one that ends a batch.
class ServerCounter : public OvServerData::Handler
{
public:
  void invoke() override {}
  void invoke(OvServerClient *) override {}
  // Only the server's thread writes the count, so a plain store does: an
  // atomic add would cost every packet a locked instruction that the
  // baseline's reader, which adds once per read, does not pay. The time is
  // noted before the count is released, so whoever sees the count sees it.
  void invoke(OvServerClient *, OvNetPacket *) override
  {
    const long count = myCount.load(std::memory_order_relaxed) + 1;
    if (count == myBatchEnd.load(std::memory_order_relaxed))
      myBatchEndTime = std::chrono::steady_clock::now();
    myCount.store(count, std::memory_order_release);
  }
  std::atomic<long> myCount{0};
  /// The count that ends the current batch, set before it is queued.
  std::atomic<long> myBatchEnd{0};
  std::chrono::steady_clock::time_point myBatchEndTime;
};

void BM_ClientToServerSmallVsRaw(benchmark::State &state)
{
  OvLog::init(OvLog::None, OvLog::Terse, "", false, false, false);
  OvServerBase server(false, "BenchServer", false, "", "", false, false, false, true, true);
  ServerCounter counter;
  server.addData("data", "benchmark data", &counter, "ubyte8: bytes", "none");
  if (!server.open(0, "127.0.0.1", true))
  {
    state.SkipWithError("no server");
    return;
  }
  server.runAsync();
  OvClientBase client;
  if (!client.blockingConnect("127.0.0.1", static_cast<int>(server.getTcpPort()), false))
  {
    state.SkipWithError("no connection");
    return;
  }
  const unsigned int command = client.findCommandFromName("data");

  // The baseline's reading end: a thread that drains a raw socket and counts
  // the bytes, as the server's thread drains its connection.
  LoopbackPair rawPair;
  if (!rawPair.ok)
  {
    state.SkipWithError("no raw connection");
    return;
  }
  // As the server's handler, the reader notes when it read the batch's last
  // byte, before it releases the count that shows it.
  std::atomic<long> rawBytes{0};
  std::atomic<long> rawBatchEnd{0};
  Clock::time_point rawBatchEndTime;
  std::atomic<bool> rawStop{false};
  std::thread rawReader([&] {
    std::vector<char> in(65536);
    while (!rawStop.load())
    {
      struct pollfd pfd;
      pfd.fd = rawPair.server.getFD();
      pfd.events = POLLIN;
      pfd.revents = 0;
      if (::poll(&pfd, 1, 1) <= 0)
        continue;
      const ssize_t n = ::recv(rawPair.server.getFD(), in.data(), in.size(), 0);
      if (n > 0)
      {
        const long total = rawBytes.load(std::memory_order_relaxed) + n;
        const long end = rawBatchEnd.load(std::memory_order_relaxed);
        if (total >= end && total - n < end)
          rawBatchEndTime = Clock::now();
        rawBytes.store(total, std::memory_order_release);
      }
      else if (n == 0)
        break;
    }
  });

  OvNetPacket packet = smallPacket(static_cast<std::uint16_t>(command));
  std::string burst;
  for (int i = 0; i < kSmallBatch; ++i)
    burst.append(packet.getBuf(), packet.getLength());
  OvNetPacket request;
  const char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};

  double ovSeconds = 0;
  double queueSeconds = 0;
  double rawSeconds = 0;
  double ovBatchSeconds = 0;
  double rawBatchSeconds = 0;
  std::vector<double> ovBatches;
  std::vector<double> rawBatches;
  long packets = 0;
  bool failed = false;
  // The batches of the two take turns, so that both meet the same work on the
  // rest of the machine; the packet path's batch runs first in each turn.
  for (auto _ : state)
  {
    long expected = counter.myCount.load();
    long rawExpected = rawBytes.load();
    for (int b = 0; b < kBatchesPerIteration / 4 && !failed; ++b)
    {
      const Clock::time_point queueStart = Clock::now();
      for (int i = 0; i < kSmallBatch; ++i)
      {
        request.empty();
        request.dataToBuf(data, 8);
        client.requestOnceByCommand(command, &request);
      }
      queueSeconds += secondsSince(queueStart);
      expected += kSmallBatch;
      counter.myBatchEnd.store(expected, std::memory_order_relaxed);
      // The client writes its queue in serviceOnce; the server's thread reads.
      while (counter.myCount.load(std::memory_order_acquire) < expected)
      {
        if (client.getState() != OvClientBase::STATE_CONNECTED)
        {
          failed = true;
          break;
        }
        client.serviceOnce();
      }
      ovSeconds += secondsSince(queueStart);
      const double ovBatch =
          std::chrono::duration<double>(counter.myBatchEndTime - queueStart).count();
      ovBatches.push_back(ovBatch);
      ovBatchSeconds += ovBatch;

      rawExpected += static_cast<long>(burst.size());
      rawBatchEnd.store(rawExpected, std::memory_order_relaxed);
      const Clock::time_point batchStart = Clock::now();
      size_t sent = 0;
      while (sent < burst.size())
      {
        const ssize_t n = ::send(rawPair.client.getFD(), burst.data() + sent, burst.size() - sent,
                                 MSG_NOSIGNAL);
        if (n > 0)
          sent += static_cast<size_t>(n);
      }
      while (rawBytes.load(std::memory_order_acquire) < rawExpected)
        std::this_thread::yield();
      rawSeconds += secondsSince(batchStart);
      const double rawBatch = std::chrono::duration<double>(rawBatchEndTime - batchStart).count();
      rawBatches.push_back(rawBatch);
      rawBatchSeconds += rawBatch;
    }
    packets += static_cast<long>(kSmallBatch) * (kBatchesPerIteration / 4);
  }
  rawStop = true;
  rawReader.join();
  client.disconnect();
  if (failed)
    state.SkipWithError("connection lost");
  // A batch lasts from its start until the receiving thread has its last
  // packet: the server's handler, or the baseline's reader. The sending
  // thread learns of it only between its own passes, which for the client
  // means after the read of its pass; "loop_ratio" compares the batches as
  // the sending thread saw them end, and the packets a second are of that
  // loop, waits included.
  state.counters["ratio"] = rawBatchSeconds > 0 ? ovBatchSeconds / rawBatchSeconds : 0;
  state.counters["loop_ratio"] = rawSeconds > 0 ? ovSeconds / rawSeconds : 0;
  state.counters["pkts_per_s"] = ovSeconds > 0 ? packets / ovSeconds : 0;
  state.counters["raw_pkts_per_s"] = rawSeconds > 0 ? packets / rawSeconds : 0;
  // Of the packet path's time per packet, what queueing it took (the rest is
  // writing, the server's reading and handling, and the waits between).
  state.counters["queue_ns"] = packets > 0 ? 1e9 * queueSeconds / packets : 0;
  // The same comparison by the median batch of each, which a burst of other
  // work on the machine moves less than the totals.
  const double rawMedian = medianOf(rawBatches);
  state.counters["median_ratio"] = rawMedian > 0 ? medianOf(ovBatches) / rawMedian : 0;
  // And by the fastest batch of each: on a busy machine the one that other
  // work interrupted least.
  if (!rawBatches.empty() && !ovBatches.empty())
  {
    const double rawFastest = *std::min_element(rawBatches.begin(), rawBatches.end());
    const double ovFastest = *std::min_element(ovBatches.begin(), ovBatches.end());
    state.counters["fastest_ratio"] = rawFastest > 0 ? ovFastest / rawFastest : 0;
  }
  state.counters["path_ns"] = packets > 0 ? 1e9 * ovBatchSeconds / packets : 0;
  state.SetItemsProcessed(packets);
}
} // namespace

BENCHMARK(BM_WireSmallVsRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientToServerSmallVsRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
