// A request and its reply between a client and a server over loopback, each
// servicing on its own thread, against the same round trip over raw sockets.
//
// BM_RequestReplyVsRaw times round trips one after the other: the calling
// thread asks with requestOnce and waits until the client's handler has the
// reply; the server answers from its handler. The baseline in the same
// iteration is a thread that reads each request with a blocking recv on a
// raw loopback socket and answers with send, the caller sending and then
// reading with blocking calls, with the same bytes per packet. Counters:
// "median_us" and "baseline_median_us" (per round trip), "ratio" (median over
// baseline median). Aim: a median below 100 us.
//
//   taskset -c 2,3 ./net_bench --benchmark_filter=RequestReply

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"
#include "OvServerClient.h"

namespace
{
const int ROUND_TRIPS = 2000;

class EchoHandler : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvServerClient *client) override {}
  void invoke(OvServerClient *client, OvNetPacket *packet) override
  {
    OvNetPacket reply;
    reply.uByte4ToBuf(++myCount);
    client->sendPacketTcp(&reply);
  }

private:
  std::uint32_t myCount = 0;
};

class ReplyHandler : public OvFunctor1<OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvNetPacket *packet) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++received;
    wake.notify_one();
  }
  bool waitFor(long count)
  {
    std::unique_lock<std::mutex> lock(mutex);
    return wake.wait_for(lock, std::chrono::seconds(5), [&] { return received >= count; });
  }
  std::mutex mutex;
  std::condition_variable wake;
  long received = 0;
};

double median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Round trips through OvClientBase and OvServerBase, in microseconds; empty
// when something failed.
std::vector<double> clientServerRoundTrips(int *requestBytes, int *replyBytes)
{
  std::vector<double> times;
  EchoHandler echo;
  OvServerBase server(false, "BenchServer", false, "", "", false, false, false, false, false);
  server.addData("echo", "echoes a count", &echo, "none", "ubyte4: count");
  if (!server.open(0, "127.0.0.1"))
    return times;
  server.runAsync();

  ReplyHandler replies;
  OvClientBase client;
  if (!client.blockingConnect("127.0.0.1", static_cast<int>(server.getTcpPort())))
  {
    server.stopRunning();
    server.join();
    return times;
  }
  client.addHandler("echo", &replies);
  client.runAsync();

  // The packets as they go on the wire: a once request is its command alone;
  // the reply holds one ubyte4.
  OvNetPacket request;
  request.finalizePacket();
  *requestBytes = request.getLength();
  OvNetPacket reply;
  reply.uByte4ToBuf(0);
  reply.finalizePacket();
  *replyBytes = reply.getLength();

  // Warm up, then measure.
  for (int i = 0; i < ROUND_TRIPS + 100; ++i)
  {
    const auto start = std::chrono::steady_clock::now();
    if (!client.requestOnce("echo") || !replies.waitFor(i + 1))
    {
      times.clear();
      break;
    }
    const auto end = std::chrono::steady_clock::now();
    if (i >= 100)
      times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }

  client.stopRunning();
  client.join();
  client.disconnect();
  server.stopRunning();
  server.join();
  return times;
}

bool readAll(int fd, char *buf, int length)
{
  int done = 0;
  while (done < length)
  {
    const ssize_t ret = recv(fd, buf + done, static_cast<size_t>(length - done), 0);
    if (ret <= 0)
      return false;
    done += static_cast<int>(ret);
  }
  return true;
}

// The same round trips over raw blocking loopback sockets.
std::vector<double> rawRoundTrips(int requestBytes, int replyBytes)
{
  std::vector<double> times;
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
  {
    if (listener >= 0)
      close(listener);
    return times;
  }
  const int caller = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(caller, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
  {
    close(caller);
    close(listener);
    return times;
  }
  const int answerer = accept(listener, nullptr, nullptr);
  std::thread server([&]() {
    std::vector<char> in(static_cast<size_t>(requestBytes));
    std::vector<char> out(static_cast<size_t>(replyBytes), 'r');
    while (readAll(answerer, in.data(), requestBytes))
      if (send(answerer, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
        break;
  });
  std::vector<char> out(static_cast<size_t>(requestBytes), 'q');
  std::vector<char> in(static_cast<size_t>(replyBytes));
  for (int i = 0; i < ROUND_TRIPS + 100; ++i)
  {
    const auto start = std::chrono::steady_clock::now();
    if (send(caller, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()) ||
        !readAll(caller, in.data(), replyBytes))
    {
      times.clear();
      break;
    }
    const auto end = std::chrono::steady_clock::now();
    if (i >= 100)
      times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  shutdown(caller, SHUT_RDWR);
  server.join();
  close(caller);
  close(answerer);
  close(listener);
  return times;
}

void BM_RequestReplyVsRaw(benchmark::State &state)
{
  int oldLevel = OvLog::getLevel();
  OvLog::init(OvLog::None, OvLog::Terse);
  std::vector<double> loop;
  std::vector<double> baseline;
  for (auto _ : state)
  {
    int requestBytes = 0;
    int replyBytes = 0;
    loop = clientServerRoundTrips(&requestBytes, &replyBytes);
    baseline = rawRoundTrips(requestBytes, replyBytes);
  }
  OvLog::init(OvLog::StdOut, oldLevel);
  if (loop.empty() || baseline.empty())
  {
    state.SkipWithError("a round trip failed");
    return;
  }
  const double loopMedian = median(loop);
  const double baselineMedian = median(baseline);
  state.counters["median_us"] = loopMedian;
  state.counters["baseline_median_us"] = baselineMedian;
  state.counters["ratio"] = baselineMedian > 0 ? loopMedian / baselineMedian : 0;
  std::sort(loop.begin(), loop.end());
  state.counters["p90_us"] = loop[loop.size() * 9 / 10];
}
} // namespace

BENCHMARK(BM_RequestReplyVsRaw)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
