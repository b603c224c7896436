// One server with 100 clients, each holding a 100 ms repeating request over
// loopback: how many answers the server serves per second and what CPU time
// that costs per client.
//
// BM_ServerCoreShare runs the same server twice in one iteration, 100
// clients at 10 Hz and then 100 idle clients, each once with the server's
// own loop (serviceOnce, then waitForActivity with the 1 ms interval) and
// once with the baseline loop it replaced (serviceOnce reading every
// connection, then a fixed 1 ms sleep). The server thread's CPU time is read
// with CLOCK_THREAD_CPUTIME_ID against wall time. Counters: "core_pct" and
// "baseline_core_pct" (percent of one core), "ratio" (loop over baseline)
// and the answers served per second. The idle run also measures the loop
// with no clients ("no_clients_core_pct", the cost of the 1 ms interval
// alone), twice each and alternating with a second idle run, keeping the
// lowest figure of each, and prints what the 100 idle clients add
// ("idle_clients_extra_pct") and what each adds ("per_client_core_pct").
// Aims: below 3% at 10 Hz, nothing measurable idle.
//
//   taskset -c 2,3 ./net_bench --benchmark_filter=Server

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <time.h>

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
#include "SideBySide.h"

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
      server.waitForActivity(1);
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
double threadCpuSeconds()
{
  struct timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

struct ShareResult
{
  double corePct = 0;
  double servedPerSec = 0;
  int clients = 0;
  bool ok = false;
};

// Runs one server with CLIENTS clients for windowMs and returns the share of
// one core its thread used. intervalMs 0 leaves the clients idle. eventLoop
// picks the server's own loop; otherwise the baseline loop.
ShareResult measureShare(bool eventLoop, int intervalMs, int windowMs, int clientCount = CLIENTS)
{
  ShareResult result;
  TickHandler tick;
  OvServerBase server(false, "BenchServer", false, "", "", false, false, false,
                      false, false);
  server.addData("tick", "a tick", &tick, "none", "ubyte4: count");
  if (!server.open(0, "127.0.0.1"))
    return result;

  std::atomic<bool> serverRunning{true};
  std::atomic<int> window{0}; // 1 asks to start, 2 asks to stop, 3 done
  double cpu = 0;
  double wall = 0;
  std::thread serverThread([&]() {
    double cpuStart = 0;
    std::chrono::steady_clock::time_point wallStart;
    while (serverRunning)
    {
      if (window == 1)
      {
        cpuStart = threadCpuSeconds();
        wallStart = std::chrono::steady_clock::now();
        window = 10;
      }
      else if (window == 2)
      {
        cpu = threadCpuSeconds() - cpuStart;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        window = 3;
      }
      server.serviceOnce();
      if (eventLoop)
        server.waitForActivity(1);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  std::vector<std::unique_ptr<OvClientBase>> clients;
  CountHandler count;
  for (int i = 0; i < clientCount; ++i)
  {
    clients.emplace_back(new OvClientBase);
    if (!clients.back()->blockingConnect("127.0.0.1", static_cast<int>(server.getTcpPort())))
    {
      clients.pop_back();
      break;
    }
    clients.back()->addHandler("tick", &count);
    if (intervalMs > 0)
      clients.back()->requestRepeating("tick", intervalMs);
  }
  // Idle clients have nothing to read or send; servicing them every 20 ms
  // instead of every 1 ms keeps the client thread's own system calls from
  // crowding the two cores the server is measured on.
  const int clientServiceMs = intervalMs > 0 ? 1 : 20;
  std::atomic<bool> clientsRunning{true};
  std::thread clientThread([&]() {
    while (clientsRunning)
    {
      for (auto &client : clients)
        client->serviceOnce();
      std::this_thread::sleep_for(std::chrono::milliseconds(clientServiceMs));
    }
  });

  // Let the requests settle before the window.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long servedBefore = tick.served;
  window = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(windowMs));
  long served = tick.served - servedBefore;
  window = 2;
  while (window != 3)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  clientsRunning = false;
  clientThread.join();
  for (auto &client : clients)
    client->disconnect();
  serverRunning = false;
  serverThread.join();
  server.close();

  result.clients = static_cast<int>(clients.size());
  result.corePct = wall > 0 ? cpu * 100.0 / wall : 0;
  result.servedPerSec = wall > 0 ? served / wall : 0;
  result.ok = result.clients == clientCount;
  return result;
}

void BM_ServerCoreShare(benchmark::State &state)
{
  int oldLevel = OvLog::getLevel();
  OvLog::init(OvLog::None, OvLog::Terse);
  const int intervalMs = static_cast<int>(state.range(0));
  ShareResult loop;
  ShareResult baseline;
  ShareResult empty;
  for (auto _ : state)
  {
    loop = measureShare(true, intervalMs, WINDOW_MS);
    baseline = measureShare(false, intervalMs, WINDOW_MS);
    // What the 1 ms interval alone costs: the same loop without clients,
    // measured on either side of a second idle run. Each keeps its lowest
    // figure, the one least raised by other work on the machine.
    if (intervalMs == 0)
    {
      empty = measureShare(true, 0, WINDOW_MS, 0);
      const ShareResult again = measureShare(true, 0, WINDOW_MS);
      const ShareResult emptyAgain = measureShare(true, 0, WINDOW_MS, 0);
      if (again.ok && again.corePct < loop.corePct)
        loop.corePct = again.corePct;
      if (emptyAgain.ok && emptyAgain.corePct < empty.corePct)
        empty.corePct = emptyAgain.corePct;
    }
  }
  OvLog::init(OvLog::StdOut, oldLevel);
  if (!loop.ok || !baseline.ok)
  {
    state.SkipWithError("the server could not open or a client could not connect");
    return;
  }
  state.counters["clients"] = loop.clients;
  state.counters["core_pct"] = loop.corePct;
  state.counters["baseline_core_pct"] = baseline.corePct;
  state.counters["ratio"] = baseline.corePct > 0 ? loop.corePct / baseline.corePct : 0;
  state.counters["served_per_sec"] = loop.servedPerSec;
  state.counters["baseline_served_per_sec"] = baseline.servedPerSec;
  if (intervalMs == 0)
  {
    state.counters["no_clients_core_pct"] = empty.corePct;
    state.counters["idle_clients_extra_pct"] = loop.corePct - empty.corePct;
    state.counters["per_client_core_pct"] = (loop.corePct - empty.corePct) / CLIENTS;
  }
  state.SetLabel(intervalMs > 0 ? "100 clients at 10 Hz" : "100 idle clients");
}

// What 100 idle connections add to one pass of the server's loop, measured
// without the 1 ms wait: a batch of passes (serviceOnce, then
// waitForActivity with no time-out) of a server holding 100 idle clients
// against the same batch of a server holding none, side by side. A ratio
// of 1 means the idle connections cost a pass nothing. Less exposed to
// other work on the machine than BM_ServerCoreShare's shares of a core.
void BM_ServerIdlePassVsEmpty(benchmark::State &state)
{
  int oldLevel = OvLog::getLevel();
  OvLog::init(OvLog::None, OvLog::Terse);
  OvServerBase busy(false, "BenchServer", false, "", "", false, false, false, false, false);
  OvServerBase empty(false, "BenchServer", false, "", "", false, false, false, false, false);
  if (!busy.open(0, "127.0.0.1") || !empty.open(0, "127.0.0.1"))
  {
    OvLog::init(OvLog::StdOut, oldLevel);
    state.SkipWithError("the server could not open a port");
    return;
  }
  // The clients connect while the server is serviced on a thread of its own.
  std::atomic<bool> serving{true};
  std::thread serverThread([&]() {
    while (serving)
    {
      busy.serviceOnce();
      busy.waitForActivity(1);
    }
  });
  std::vector<std::unique_ptr<OvClientBase>> clients;
  for (int i = 0; i < CLIENTS; ++i)
  {
    clients.emplace_back(new OvClientBase);
    if (!clients.back()->blockingConnect("127.0.0.1", static_cast<int>(busy.getTcpPort())))
    {
      clients.pop_back();
      break;
    }
  }
  // Let the connections settle: the last packets of the handshakes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  serving = false;
  serverThread.join();
  if (static_cast<int>(clients.size()) != CLIENTS)
  {
    OvLog::init(OvLog::StdOut, oldLevel);
    state.SkipWithError("a client could not connect");
    return;
  }

  const int passes = 1000;
  auto run = [passes](OvServerBase &server) {
    for (int i = 0; i < passes; ++i)
    {
      server.serviceOnce();
      server.waitForActivity(0);
    }
  };
  runSideBySide(state, passes, "idle_pass", [&]() { run(busy); }, [&]() { run(empty); }, []() {});
  state.counters["clients"] = busy.getNumClients();

  for (auto &client : clients)
    client->disconnect();
  busy.close();
  empty.close();
  OvLog::init(OvLog::StdOut, oldLevel);
}
} // namespace

BENCHMARK(BM_ServerIdlePassVsEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ServerCoreShare)
    ->Arg(INTERVAL_MS)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_ServerHundredRepeatingClients)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
