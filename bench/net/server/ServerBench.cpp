// One server with 100 clients, each holding a 100 ms repeating request over
// loopback: how many answers the server serves per second and what CPU time
// that costs per client.
//
// BM_ServerCoreShare: the share of a core that the server's own loop
// (runAsync) takes with 100 clients at 10 Hz, and with 100 idle clients,
// against a plain epoll server doing the same work in the same run: the
// same 100 connections, each asking once for an answer every 100 ms, and
// the same answers (the same datagram, checksum included) at the same
// times; it waits in epoll_wait until the next answer is due. The clients
// ask one after another, a millisecond apart, in both, so that their answers
// fall due in as many different milliseconds as they can: the most
// wake-ups either server can need. Each is measured twice, alternating,
// keeping the lower figure; the server threads' CPU time is read from their
// thread clocks against wall time. Counters: "core_pct" and
// "plain_core_pct" (percent of one core), "ratio" (the loop over the plain
// server) and the answers each sent per second. The idle run also measures
// the loop with no clients ("no_clients_core_pct") and a server with the
// slow/idle thread as well ("no_clients_process_core_pct": the whole
// process, whose other threads sleep). Aims: within 1.3x the plain server
// at 10 Hz; below 0.1% with no clients.
//
//   taskset -c 2-7 ./net_bench --benchmark_filter=Server

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvTime.h"
#include "SideBySide.h"

namespace
{
const int CLIENTS = 100;
const int INTERVAL_MS = 100;
const int WINDOW_MS = 3000;
// The size of every answer: the count it carries.
const std::uint16_t ANSWER_SIZE = OvNetPacket::HEADER_LENGTH + 4 + OvNetPacket::FOOTER_LENGTH;

class TickHandler : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvServerClient *client) override {}
  void invoke(OvServerClient *client, OvNetPacket *packet) override
  {
    OvNetPacket reply(ANSWER_SIZE);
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

// CPU seconds a thread of this process has used so far.
double threadCpuSeconds(pthread_t thread)
{
  clockid_t clock;
  struct timespec now;
  if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
    return 0;
  return now.tv_sec + now.tv_nsec / 1e9;
}

std::int64_t nowMsec()
{
  const OvTime now;
  return static_cast<std::int64_t>(now.getSeconds()) * 1000 + now.getMilliseconds();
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
  // The server's own loop, whose thread's CPU time is read by its clock.
  server.runAsync();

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
  double serverCpu = 0;
  for (auto _ : state)
  {
    servedBefore = tick.served;
    receivedBefore = count.received;
    processCpuBefore = cpuSeconds(RUSAGE_SELF);
    const double serverCpuBefore = threadCpuSeconds(server.getOSThread());
    std::this_thread::sleep_for(std::chrono::milliseconds(WINDOW_MS));
    serverCpu = threadCpuSeconds(server.getOSThread()) - serverCpuBefore;
  }
  double seconds = WINDOW_MS / 1000.0;
  double processCpu = cpuSeconds(RUSAGE_SELF) - processCpuBefore;
  long served = tick.served - servedBefore;
  long received = count.received - receivedBefore;
  int connected = static_cast<int>(clients.size());

  clientsRunning = false;
  clientThread.join();
  for (auto &client : clients)
    client->disconnect();
  server.stopRunning();
  server.join();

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

struct ShareResult
{
  double corePct = 0;
  double servedPerSec = 0;
  int clients = 0;
  bool ok = false;
};

// Measures a server thread over the window, after the requests settled.
// served counts the answers sent.
template <typename Served>
ShareResult measureWindow(pthread_t thread, int windowMs, int clients, Served served)
{
  ShareResult result;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long servedBefore = served();
  const double cpuBefore = threadCpuSeconds(thread);
  const std::chrono::steady_clock::time_point wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(windowMs));
  const double cpu = threadCpuSeconds(thread) - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  result.corePct = wall > 0 ? cpu * 100.0 / wall : 0;
  result.servedPerSec = wall > 0 ? (served() - servedBefore) / wall : 0;
  result.clients = clients;
  return result;
}

// Asks for clientCount repeating requests of intervalMs, one each, a
// millisecond apart (spread over the interval when there are more clients
// than milliseconds in it).
template <typename Ask>
void askSpread(int clientCount, int intervalMs, Ask ask)
{
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  for (int i = 0; i < clientCount; ++i)
  {
    std::this_thread::sleep_until(start + std::chrono::microseconds(1000LL * intervalMs * i / clientCount));
    ask(i);
  }
}

// The server's own loop (runAsync) with clientCount clients, each asking
// every intervalMs (0: idle). withSlowIdle builds the server with the
// slow/idle thread of the defaults.
ShareResult measureServerBase(int intervalMs, int windowMs, int clientCount, bool withSlowIdle = false,
                              double *processCorePct = nullptr)
{
  ShareResult result;
  TickHandler tick;
  OvServerBase server(false, "BenchServer", false, "", "", false, false, false, withSlowIdle, withSlowIdle);
  server.addData("tick", "a tick", &tick, "none", "ubyte4: count");
  if (!server.open(0, "127.0.0.1"))
    return result;
  server.runAsync();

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
  }
  // Idle clients have nothing to read or send; servicing them every 20 ms
  // instead of every 1 ms keeps the client thread's own system calls from
  // crowding the cores the server is measured on. Without clients there is
  // no client thread at all.
  const int clientServiceMs = intervalMs > 0 ? 1 : 20;
  std::atomic<bool> clientsRunning{true};
  std::thread clientThread;
  if (!clients.empty())
    clientThread = std::thread([&]() {
      while (clientsRunning)
      {
        for (auto &client : clients)
          client->serviceOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(clientServiceMs));
      }
    });
  if (intervalMs > 0)
    askSpread(static_cast<int>(clients.size()), intervalMs,
              [&](int i) { clients[static_cast<size_t>(i)]->requestRepeating("tick", intervalMs); });

  const double processBefore = cpuSeconds(RUSAGE_SELF);
  const std::chrono::steady_clock::time_point wallBefore = std::chrono::steady_clock::now();
  result = measureWindow(server.getOSThread(), windowMs, static_cast<int>(clients.size()),
                         [&]() { return tick.served.load(); });
  if (processCorePct != nullptr)
  {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    *processCorePct = wall > 0 ? (cpuSeconds(RUSAGE_SELF) - processBefore) * 100.0 / wall : 0;
  }

  clientsRunning = false;
  if (clientThread.joinable())
    clientThread.join();
  for (auto &client : clients)
    client->disconnect();
  server.stopRunning();
  server.join();
  result.ok = result.clients == clientCount;
  return result;
}

// The baseline: a plain epoll server. Each connection asks once with its
// UDP port and an interval (two unsigned 16-bit numbers); the server answers
// at once and then every interval, in phase, with the datagram the server
// base sends for "tick" (the same command, the count, the checksum). It
// waits in epoll_wait until the next answer is due, or for the listening
// socket and the connections.
class PlainEpollServer
{
public:
  explicit PlainEpollServer(std::uint16_t command) : myCommand(command) {}
  ~PlainEpollServer() { stop(); }

  bool open()
  {
    myEpoll = epoll_create1(EPOLL_CLOEXEC);
    myStopFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    myListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    myUdp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    struct sockaddr_in sin = loopback(0);
    socklen_t length = sizeof(sin);
    if (myEpoll < 0 || myStopFD < 0 || myListener < 0 || myUdp < 0 ||
        ::bind(myListener, reinterpret_cast<struct sockaddr *>(&sin), sizeof(sin)) != 0 ||
        ::listen(myListener, 128) != 0 ||
        ::getsockname(myListener, reinterpret_cast<struct sockaddr *>(&sin), &length) != 0)
      return false;
    // Bound as the server base binds its UDP socket.
    struct sockaddr_in udp = loopback(0);
    if (::bind(myUdp, reinterpret_cast<struct sockaddr *>(&udp), sizeof(udp)) != 0)
      return false;
    myPort = ntohs(sin.sin_port);
    watch(myListener, -1);
    watch(myStopFD, -2);
    myThread = std::thread([this]() {
      pthread_setname_np(pthread_self(), "PlainServer");
      loop();
    });
    return true;
  }

  void stop()
  {
    if (myThread.joinable())
    {
      const std::uint64_t one = 1;
      if (::write(myStopFD, &one, sizeof(one)) < 0)
        return;
      myThread.join();
    }
    for (Connection &connection : myConnections)
      ::close(connection.fd);
    myConnections.clear();
    for (int fd : {myEpoll, myStopFD, myListener, myUdp})
      if (fd >= 0)
        ::close(fd);
    myEpoll = myStopFD = myListener = myUdp = -1;
  }

  unsigned int port() const { return myPort; }
  pthread_t thread() { return myThread.native_handle(); }
  long served() const { return myServed.load(); }

  static struct sockaddr_in loopback(std::uint16_t port)
  {
    struct sockaddr_in sin;
    std::memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons(port);
    return sin;
  }

private:
  struct Connection
  {
    int fd = -1;
    struct sockaddr_in udp;
    int intervalMs = 0;
  };

  void watch(int fd, int index)
  {
    struct epoll_event event;
    std::memset(&event, 0, sizeof(event));
    event.events = EPOLLIN;
    event.data.u64 = static_cast<std::uint64_t>(static_cast<std::int64_t>(index));
    epoll_ctl(myEpoll, EPOLL_CTL_ADD, fd, &event);
  }

  void answer(Connection &connection)
  {
    OvNetPacket reply(ANSWER_SIZE);
    reply.setCommand(myCommand);
    reply.uByte4ToBuf(static_cast<std::uint32_t>(++myServed));
    reply.finalizePacket();
    ::sendto(myUdp, reply.getBuf(), reply.getLength(), 0,
             reinterpret_cast<struct sockaddr *>(&connection.udp), sizeof(connection.udp));
  }

  void read(size_t index)
  {
    Connection &connection = myConnections[index];
    unsigned char request[4];
    const ssize_t got = ::recv(connection.fd, request, sizeof(request), 0);
    if (got != static_cast<ssize_t>(sizeof(request)))
      return;
    connection.udp = loopback(static_cast<std::uint16_t>(request[0] << 8 | request[1]));
    connection.intervalMs = request[2] << 8 | request[3];
    answer(connection);
    myDue.emplace(nowMsec() + connection.intervalMs, index);
  }

  void loop()
  {
    struct epoll_event events[64];
    for (;;)
    {
      int wait = -1;
      if (!myDue.empty())
        wait = static_cast<int>(std::max<std::int64_t>(0, myDue.begin()->first - nowMsec()));
      const int count = epoll_wait(myEpoll, events, 64, wait);
      for (int i = 0; i < count; ++i)
      {
        const std::int64_t index = static_cast<std::int64_t>(events[i].data.u64);
        if (index == -2)
          return;
        if (index == -1)
        {
          int fd;
          while ((fd = ::accept4(myListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0)
          {
            myConnections.emplace_back();
            myConnections.back().fd = fd;
            watch(fd, static_cast<int>(myConnections.size() - 1));
          }
        }
        else
        {
          read(static_cast<size_t>(index));
        }
      }
      const std::int64_t now = nowMsec();
      while (!myDue.empty() && myDue.begin()->first <= now)
      {
        std::int64_t due = myDue.begin()->first;
        const size_t index = myDue.begin()->second;
        myDue.erase(myDue.begin());
        Connection &connection = myConnections[index];
        answer(connection);
        // The next answer a period after this one was due; missed periods
        // are skipped.
        do
          due += connection.intervalMs;
        while (due <= now);
        myDue.emplace(due, index);
      }
    }
  }

  std::uint16_t myCommand;
  int myEpoll = -1;
  int myStopFD = -1;
  int myListener = -1;
  int myUdp = -1;
  unsigned int myPort = 0;
  std::vector<Connection> myConnections;
  std::multimap<std::int64_t, size_t> myDue;
  std::atomic<long> myServed{0};
  std::thread myThread;
};

// The plain server with clientCount connections, each with a UDP socket that
// its answers go to, read by one client thread.
ShareResult measurePlain(int intervalMs, int windowMs, int clientCount)
{
  ShareResult result;
  PlainEpollServer server(256);
  if (!server.open())
    return result;
  struct Client
  {
    int tcp = -1;
    int udp = -1;
    std::uint16_t udpPort = 0;
  };
  std::vector<Client> clients;
  for (int i = 0; i < clientCount; ++i)
  {
    Client client;
    client.tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    client.udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    struct sockaddr_in sin = PlainEpollServer::loopback(static_cast<std::uint16_t>(server.port()));
    struct sockaddr_in bound = PlainEpollServer::loopback(0);
    socklen_t length = sizeof(bound);
    if (::connect(client.tcp, reinterpret_cast<struct sockaddr *>(&sin), sizeof(sin)) != 0 ||
        ::bind(client.udp, reinterpret_cast<struct sockaddr *>(&bound), sizeof(bound)) != 0 ||
        ::getsockname(client.udp, reinterpret_cast<struct sockaddr *>(&bound), &length) != 0)
    {
      ::close(client.tcp);
      ::close(client.udp);
      break;
    }
    client.udpPort = ntohs(bound.sin_port);
    clients.push_back(client);
  }
  std::atomic<long> received{0};
  std::atomic<bool> clientsRunning{true};
  // Read as the server base's clients are serviced: every socket in turn,
  // then a sleep, so that no answer has a reader waiting to be woken (which
  // would cost the sending server thread).
  const int clientServiceMs = intervalMs > 0 ? 1 : 20;
  std::thread clientThread([&]() {
    char buf[64];
    while (clientsRunning)
    {
      for (const Client &client : clients)
        while (::recv(client.udp, buf, sizeof(buf), 0) > 0)
          ++received;
      std::this_thread::sleep_for(std::chrono::milliseconds(clientServiceMs));
    }
  });
  if (intervalMs > 0)
    askSpread(static_cast<int>(clients.size()), intervalMs, [&](int i) {
      const Client &client = clients[static_cast<size_t>(i)];
      const unsigned char request[4] = {static_cast<unsigned char>(client.udpPort >> 8),
                                        static_cast<unsigned char>(client.udpPort & 0xff),
                                        static_cast<unsigned char>(intervalMs >> 8),
                                        static_cast<unsigned char>(intervalMs & 0xff)};
      if (::send(client.tcp, request, sizeof(request), MSG_NOSIGNAL) < 0)
        return;
    });

  result = measureWindow(server.thread(), windowMs, static_cast<int>(clients.size()),
                         [&]() { return server.served(); });
  clientsRunning = false;
  clientThread.join();
  server.stop();
  for (const Client &client : clients)
  {
    ::close(client.tcp);
    ::close(client.udp);
  }
  result.ok = result.clients == clientCount;
  return result;
}

// Keeps the lower share of a core of two measurements: the one least raised
// by other work on the machine.
void keepLower(ShareResult *kept, const ShareResult &again)
{
  if (again.ok && (!kept->ok || again.corePct < kept->corePct))
    *kept = again;
}

void BM_ServerCoreShare(benchmark::State &state)
{
  int oldLevel = OvLog::getLevel();
  OvLog::init(OvLog::None, OvLog::Terse);
  const int intervalMs = static_cast<int>(state.range(0));
  ShareResult loop;
  ShareResult plain;
  ShareResult empty;
  double emptyProcessPct = 0;
  for (auto _ : state)
  {
    loop = measureServerBase(intervalMs, WINDOW_MS, CLIENTS);
    plain = measurePlain(intervalMs, WINDOW_MS, CLIENTS);
    keepLower(&loop, measureServerBase(intervalMs, WINDOW_MS, CLIENTS));
    keepLower(&plain, measurePlain(intervalMs, WINDOW_MS, CLIENTS));
    if (intervalMs == 0)
    {
      empty = measureServerBase(0, WINDOW_MS, 0);
      keepLower(&empty, measureServerBase(0, WINDOW_MS, 0));
      measureServerBase(0, WINDOW_MS, 0, true, &emptyProcessPct);
    }
  }
  OvLog::init(OvLog::StdOut, oldLevel);
  if (!loop.ok || !plain.ok)
  {
    state.SkipWithError("a server could not open or a client could not connect");
    return;
  }
  state.counters["clients"] = loop.clients;
  state.counters["core_pct"] = loop.corePct;
  state.counters["plain_core_pct"] = plain.corePct;
  state.counters["ratio"] = plain.corePct > 0 ? loop.corePct / plain.corePct : 0;
  state.counters["served_per_sec"] = loop.servedPerSec;
  state.counters["plain_served_per_sec"] = plain.servedPerSec;
  if (intervalMs == 0)
  {
    state.counters["no_clients_core_pct"] = empty.corePct;
    state.counters["no_clients_process_core_pct"] = emptyProcessPct;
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

  constexpr int passes = 1000;
  auto run = [](OvServerBase &server) {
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
