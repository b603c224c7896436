// One server with 100 clients, each holding a 100 ms repeating request over
// loopback: how many answers the server serves per second and what CPU time
// that costs per client.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <memory>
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
const int CLIENTS = 100;
const int INTERVAL_MS = 100;
const int WINDOW_MS = 3000;

class TickHandler : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvServerClient *client) override {}
  void invoke(OvServerClient *client, OvNetPacket *packet) override
  {
    OvNetPacket reply;
    reply.uByte4ToBuf(static_cast<std::uint32_t>(++served));
    client->sendPacketUdp(&reply);
  }
  std::atomic<long> served{0};
};

class CountHandler : public OvFunctor1<OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvNetPacket *packet) override { ++received; }
  std::atomic<long> received{0};
};

double cpuSeconds(int who)
{
  struct rusage usage;
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ServerHundredRepeatingClients(benchmark::State &state)
{
  int oldLevel = OvLog::getLevel();
  OvLog::init(OvLog::None, OvLog::Terse);

  TickHandler tick;
  OvServerBase server(false, "BenchServer", false, "", "", false, false, false,
                      false, false);
  server.addData("tick", "a tick", &tick, "none", "ubyte4: count");
  if (!server.open(0, "127.0.0.1"))
  {
    state.SkipWithError("the server could not open a port");
    return;
  }

  // The server is serviced here rather than by runAsync so that its CPU
  // time can be read for its thread alone.
  std::atomic<bool> serverRunning{true};
  std::atomic<bool> measuring{false};
  std::atomic<bool> measured{false};
  double serverCpu = 0;
  std::thread serverThread([&]() {
    double start = 0;
    bool started = false;
    while (serverRunning)
    {
      if (measuring && !started)
      {
        start = cpuSeconds(RUSAGE_THREAD);
        started = true;
      }
      if (!measuring && started)
      {
        serverCpu = cpuSeconds(RUSAGE_THREAD) - start;
        started = false;
        measured = true;
      }
      server.serviceOnce();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  std::vector<std::unique_ptr<OvClientBase>> clients;
  CountHandler count;
  for (int i = 0; i < CLIENTS; ++i)
  {
    clients.emplace_back(new OvClientBase);
    if (!clients.back()->blockingConnect("127.0.0.1",
                                         static_cast<int>(server.getTcpPort())))
    {
      state.SkipWithError("a client could not connect");
      clients.pop_back();
      break;
    }
    clients.back()->addHandler("tick", &count);
    clients.back()->requestRepeating("tick", INTERVAL_MS);
  }

  // One thread services every client.
  std::atomic<bool> clientsRunning{true};
  std::thread clientThread([&]() {
    while (clientsRunning)
    {
      for (auto &client : clients)
        client->serviceOnce();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  long servedBefore = 0;
  long receivedBefore = 0;
  double processCpuBefore = 0;
  for (auto _ : state)
  {
    servedBefore = tick.served;
    receivedBefore = count.received;
    processCpuBefore = cpuSeconds(RUSAGE_SELF);
    measuring = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(WINDOW_MS));
    measuring = false;
  }
  // Let the server thread close its measurement.
  while (!measured)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double seconds = WINDOW_MS / 1000.0;
  double processCpu = cpuSeconds(RUSAGE_SELF) - processCpuBefore;
  long served = tick.served - servedBefore;
  long received = count.received - receivedBefore;
  int connected = static_cast<int>(clients.size());

  clientsRunning = false;
  clientThread.join();
  for (auto &client : clients)
    client->disconnect();
  serverRunning = false;
  serverThread.join();
  server.close();

  state.counters["clients"] = connected;
  state.counters["served_per_sec"] = served / seconds;
  state.counters["received_per_sec"] = received / seconds;
  state.counters["expected_per_sec"] = connected * 1000.0 / INTERVAL_MS;
  state.counters["server_cpu_us_per_client_per_sec"] =
      (connected > 0) ? serverCpu * 1e6 / connected / seconds : 0;
  state.counters["process_cpu_us_per_client_per_sec"] =
      (connected > 0) ? processCpu * 1e6 / connected / seconds : 0;
  OvLog::init(OvLog::StdOut, oldLevel);
}
} // namespace

BENCHMARK(BM_ServerHundredRepeatingClients)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
