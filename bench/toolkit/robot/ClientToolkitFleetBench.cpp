// A fleet on one client: N networked robot toolkits in this process (the
// benchmark's argument: 100, and the 1,000 the client is built to carry),
// each connected over loopback to a robot server of its own that sends
// "update" (the robot data) every 100 ms, the interval the client's
// preferences ask for.
//
// BM_ClientToolkitFleet/<robots> measures what the operator's client pays
// for the fleet, how late the robots' positions reach the GUI thread, how
// long the fleet takes to come up and how much memory each robot holds. The
// robot servers (the project's own server, one per robot, all served by one
// thread) run in a forked child process, so that the client's clock
// (CLOCK_PROCESS_CPUTIME_ID) counts the client alone; the child moves itself
// to the processors this process may not use, when there are any, so that
// the client has the cores it was pinned to (the servers stand for robots on
// other machines). The process raises its open-file limit before it forks:
// each robot takes three descriptors on either side. The toolkits are made,
// registered and started as the application does, their robot data
// observed, and the start-up declared complete once all are initialized;
// then, after a second of warm-up, a window of WINDOW_MS is measured, and
// after it a window in which the servers send nothing.
// - "cpu_cores": the client process's CPU time over wall time (1.0 is one
//   whole core); "gui_cores" is the GUI thread's part of it. Aim: below 2.
// - "p50_ms", "p99_ms", "max_ms": from a server's send of an "update" to
//   the robot data's dataChanged() on the GUI thread. Each packet carries
//   its sequence number as the robot's x; the server notes the send time
//   of each number (CLOCK_MONOTONIC, shared across the fork) in memory
//   shared with the client, and the slot takes its own time. When two
//   packets of a robot come before the GUI thread's notice, that notice
//   serves both (the data keeps one notice pending), and both count with
//   the notice's time ("coalesced_pct" says how many did).
//   "current_p50_ms" and "current_max_ms" are those of the current robot
//   (the first), which the client loop serves more often than the others.
//   Aim: a 99th percentile below 50 ms.
// - "arrival_p50_ms", "arrival_p99_ms": from the send to the packet's
//   arrival in the connection's loop thread, taken by a second "update"
//   handler on each client base: what the wire and the client loop add
//   before the toolkit's own work.
// - "init_s": from the first toolkit's making until every toolkit reported
//   itself initialized (aim: below 10 s); "connect_s" until, besides, every
//   robot's data was observed and its server had sent. "shutdown_s" the
//   time from the start of the shutdown until the environment had deleted
//   every toolkit, "toolkits_left" those it had not deleted 20 s after.
// - "rss_per_robot_kib": the growth of the process's resident memory
//   (VmRSS) from before the first toolkit until the end of the measured
//   window, divided by the robots (aim: below 1 MiB, 1,024 KiB); free
//   memory is handed back to the system before the first reading, so that
//   an earlier run's leftovers do not hide growth.
// - "idle_cpu_pct": the client's share of one core, in percent, over a
//   window in which every server sends nothing (the robots stay connected).
//   Aim: below 5%.
// - "sent_per_sec", "updates_per_sec", "notices_per_sec": the updates the
//   servers sent, those the GUI thread saw, and its notices;
//   "server_pass_ms" is the child's pass over its servers.
// The baseline runs the same traffic through as many plain client bases in
// the same shared client loop (no toolkit, producer or data subject): an
// "update" handler reads the fields and queues a call to the GUI thread.
// "baseline_cpu_cores", "baseline_p50_ms", "baseline_p99_ms",
// "baseline_arrival_p50_ms", "baseline_sent_per_sec",
// "baseline_rss_per_client_kib" and "baseline_idle_cpu_pct" are its figures,
// "ratio" the toolkit's CPU time over the baseline's. Nothing fails when an
// aim is missed: the label says "aim met" or "aim missed" for each.
//
//   taskset -c 4,5 ./bench/toolkit_bench --benchmark_filter=ClientToolkitFleet

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "OvClientBase.h"
#include "OvFileLimit.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQClientBaseManager.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQRobotData.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQUserInfo.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QTimer>

#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
/// The largest fleet the board has room for.
const int MAX_ROBOTS = 1000;
/// The baseline's request interval: the toolkits' preference for robot data.
const int INTERVAL_MS = 100;
const int WARMUP_MS = 1000;
const int WINDOW_MS = 3000;
/// After the servers fell silent: a pause, then the idle window.
const int QUIET_SETTLE_MS = 500;
const int IDLE_WINDOW_MS = 3000;
const int CONNECT_DEADLINE_MS = 60000;
/// Sequence numbers a server may send: 10 Hz for about 100 s.
const int MAX_SEQUENCE = 1024;
/// Servers in the child: the toolkits' first, then the baseline's.
const int MAX_SERVERS = 2 * MAX_ROBOTS;
/// The child ends by itself after this long, whatever the client does.
const int CHILD_LIFETIME_MS = 600000;

// The aims.
const double AIM_CORES = 2.0;
const double AIM_P99_MS = 50;
const double AIM_INIT_S = 10;
const double AIM_RSS_PER_ROBOT_KIB = 1024;
const double AIM_IDLE_CPU_PCT = 5;

long long monotonicNs()
{
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

double cpuSeconds(clockid_t clock)
{
  struct timespec now;
  clock_gettime(clock, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

/// The process's resident memory (VmRSS), in KiB; 0 when unknown.
long residentKib()
{
  FILE *status = fopen("/proc/self/status", "r");
  if (status == nullptr)
    return 0;
  char line[256];
  long kib = 0;
  while (fgets(line, sizeof line, status) != nullptr)
  {
    if (strncmp(line, "VmRSS:", 6) == 0)
    {
      kib = strtol(line + 6, nullptr, 10);
      break;
    }
  }
  fclose(status);
  return kib;
}

/// The resident memory once the allocator has handed its free memory back.
long trimmedResidentKib()
{
  malloc_trim(0);
  return residentKib();
}

/// Moves the calling process off the processors it may use now, onto all
/// the others; stays where it is when there are none.
void moveToOtherProcessors()
{
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return;
  cpu_set_t others;
  CPU_ZERO(&others);
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  for (long cpu = 0; cpu < processors && cpu < CPU_SETSIZE; ++cpu)
    if (!CPU_ISSET(cpu, &allowed))
      CPU_SET(cpu, &others);
  if (CPU_COUNT(&others) > 0)
    sched_setaffinity(0, sizeof others, &others);
}

/// Memory shared by the client and the servers' child process.
struct FleetBoard
{
  std::atomic<int> ready;                 // 1 servers listen, -1 failed
  std::atomic<int> stop;                  // the client asks the child to end
  std::atomic<int> quiet;                 // the servers send nothing while set
  std::atomic<int> active;                // the robots of this run
  int ports[MAX_SERVERS];
  std::atomic<int> sent[MAX_SERVERS];     // the last sequence number sent
  long long sendNs[MAX_SERVERS][MAX_SEQUENCE + 1];
  std::atomic<long long> passes;           // the child's passes over its servers
  std::atomic<long long> passNs;           // and their time
};

FleetBoard *makeBoard()
{
  void *memory = mmap(nullptr, sizeof(FleetBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return nullptr;
  // Anonymous memory comes zeroed, which is what every member starts at.
  return static_cast<FleetBoard *>(memory);
}

/// A robot's "update" handler: every time its client's repeating request
/// is due, it sends the next sequence number as the robot's x (y is the
/// server's index; the rest is what a driving robot reports) and notes the
/// time of the send.
class UpdateSender : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  UpdateSender(FleetBoard *board, int server) : myBoard(board), myServer(server) {}
  void invoke() override {}
  void invoke(OvServerClient *) override {}
  void invoke(OvServerClient *client, OvNetPacket *) override
  {
    if (myBoard->quiet != 0)
      return;
    const int sequence = myBoard->sent[myServer] + 1;
    if (sequence > MAX_SEQUENCE)
      return;
    OvNetPacket update;
    update.strToBuf(sequence % 50 == 0 ? "Arrived at goal" : "Driving to goal");
    update.strToBuf("Goto");
    update.byte2ToBuf(static_cast<std::int16_t>(125 - sequence % 10));
    update.byte4ToBuf(sequence);
    update.byte4ToBuf(myServer);
    update.byte2ToBuf(static_cast<std::int16_t>(sequence % 360 - 180));
    update.byte2ToBuf(static_cast<std::int16_t>(300 + sequence % 50));
    update.byte2ToBuf(static_cast<std::int16_t>(sequence % 20 - 10));
    update.byte2ToBuf(0);
    myBoard->sendNs[myServer][sequence] = monotonicNs();
    myBoard->sent[myServer] = sequence;
    client->sendPacketTcp(&update);
  }

private:
  FleetBoard *myBoard;
  int myServer;
};

/// The child process: MAX_SERVERS robot servers of the project's own kind,
/// each listing "update", MAX_ROBOTS for toolkits and as many for the
/// baseline; the first board->active of each half are served in turn by one
/// thread with a 1 ms pause between passes. A server sends "update" at the
/// interval its client asks for (100 ms from the client's preferences).
/// Never returns.
[[noreturn]] void runServers(FleetBoard *board, pid_t parent)
{
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent)
    _exit(0);
  moveToOtherProcessors();
  OvLog::init(OvLog::None, OvLog::Terse);
  {
    std::vector<std::unique_ptr<UpdateSender>> senders;
    std::vector<std::unique_ptr<OvServerBase>> servers;
    for (int i = 0; i < MAX_SERVERS; ++i)
    {
      senders.emplace_back(new UpdateSender(board, i));
      std::unique_ptr<OvServerBase> server(
          new OvServerBase(false, "FleetRobot", false, "", "", false, false, false, false, false));
      server->addData("update", "the robot's position and state", senders.back().get(), "none",
                      "string: status, string: mode, byte2: battery, byte4: x, byte4: y, byte2: th, "
                      "byte2: vel, byte2: rotVel, byte2: latVel");
      if (!server->open(0, "127.0.0.1"))
      {
        board->ready = -1;
        _exit(1);
      }
      board->ports[i] = static_cast<int>(server->getTcpPort());
      servers.push_back(std::move(server));
    }
    board->ready = 1;

    const long long start = monotonicNs();
    struct timespec pause = {0, 1000000};
    while (board->stop == 0 && monotonicNs() - start < CHILD_LIFETIME_MS * 1000000LL)
    {
      const long long passStart = monotonicNs();
      const int active = std::min<int>(board->active, MAX_ROBOTS);
      for (int i = 0; i < active; ++i)
      {
        servers[i]->serviceOnce();
        servers[MAX_ROBOTS + i]->serviceOnce();
      }
      board->passNs += monotonicNs() - passStart;
      ++board->passes;
      nanosleep(&pause, nullptr);
    }
    for (std::unique_ptr<OvServerBase> &server : servers)
      server->close();
  }
  _exit(0);
}

/// Runs the GUI thread's event loop for the time given.
void runEvents(int msecs)
{
  QEventLoop loop;
  QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
  loop.exec();
}

/// Runs the event loop until done() holds or the deadline passes; true
/// when done() held.
bool runEventsUntil(const std::function<bool()> &done, int deadlineMs)
{
  const long long end = monotonicNs() + deadlineMs * 1000000LL;
  while (!done())
  {
    if (monotonicNs() > end)
      return false;
    runEvents(20);
  }
  return true;
}

/// The fraction q (0..1) of the values, sorting them; 0 without any.
double percentile(std::vector<double> &values, double q)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(std::ceil(q * values.size()));
  return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

/// Turns the GUI thread's notices into latencies. Every robot's notice
/// gives its latest sequence number; each number since its last notice
/// was delivered at that moment.
class LatencyRecorder
{
public:
  LatencyRecorder(FleetBoard *board, int firstServer, int robots)
    : myBoard(board), myFirstServer(firstServer), mySeen(robots, 0)
  {
  }

  void startWindow()
  {
    myLatenciesMs.clear();
    myFirstRobotMs.clear();
    myNotices = 0;
    myCoalesced = 0;
    myRecording = true;
  }
  void stopWindow() { myRecording = false; }

  /// A notice of the robot, holding sequence number latest.
  void notice(int robot, int latest)
  {
    const long long now = monotonicNs();
    int &seen = mySeen[robot];
    if (latest <= seen || latest > MAX_SEQUENCE)
      return;
    if (myRecording)
    {
      ++myNotices;
      myCoalesced += latest - seen - 1;
      for (int sequence = seen + 1; sequence <= latest; ++sequence)
      {
        const long long sentNs = myBoard->sendNs[myFirstServer + robot][sequence];
        if (sentNs == 0)
          continue;
        myLatenciesMs.push_back((now - sentNs) / 1e6);
        if (robot == 0)
          myFirstRobotMs.push_back((now - sentNs) / 1e6);
      }
    }
    seen = latest;
  }

  /// The fraction q (0..1) of the latencies, in ms; 0 without any.
  double percentile(double q) { return ::percentile(myLatenciesMs, q); }
  /// The same of the first robot alone.
  double firstRobotPercentile(double q) { return ::percentile(myFirstRobotMs, q); }
  size_t samples() const { return myLatenciesMs.size(); }
  long notices() const { return myNotices; }
  long coalesced() const { return myCoalesced; }

private:
  FleetBoard *myBoard;
  int myFirstServer;
  std::vector<int> mySeen;
  std::vector<double> myLatenciesMs;
  std::vector<double> myFirstRobotMs;
  long myNotices = 0;
  long myCoalesced = 0;
  bool myRecording = false;
};

/// Where the time goes before the GUI thread: the latencies from a server's
/// send to the arrival of the packet in the connection's loop thread, as
/// the probes below note them; probes may run on any loop thread.
class ArrivalLog
{
public:
  explicit ArrivalLog(FleetBoard *board) : myBoard(board) {}
  void setRecording(bool isRecording) { myRecording = isRecording; }
  void arrived(int server, int sequence)
  {
    const long long now = monotonicNs();
    if (!myRecording || sequence < 1 || sequence > MAX_SEQUENCE)
      return;
    const long long sentNs = myBoard->sendNs[server][sequence];
    if (sentNs == 0)
      return;
    std::lock_guard<std::mutex> lock(myMutex);
    myLatenciesMs.push_back((now - sentNs) / 1e6);
  }
  /// Call once the recording has stopped.
  double percentile(double q)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return ::percentile(myLatenciesMs, q);
  }

private:
  FleetBoard *myBoard;
  std::atomic<bool> myRecording{false};
  std::mutex myMutex;
  std::vector<double> myLatenciesMs;
};

/// One probe per connection: a second "update" handler beside the
/// toolkit's (or the baseline's), which reads the sequence number and
/// notes its arrival.
class ArrivalProbe : public OvFunctor1<OvNetPacket *>
{
public:
  ArrivalProbe(ArrivalLog *log, int server) : myLog(log), myServer(server) {}
  void invoke() override {}
  void invoke(OvNetPacket *packet) override
  {
    char text[256];
    packet->bufToStr(text, sizeof text);
    packet->bufToStr(text, sizeof text);
    packet->bufToByte2();
    myLog->arrived(myServer, packet->bufToByte4());
  }

private:
  ArrivalLog *myLog;
  int myServer;
};

struct WindowFigures
{
  double cpuCores = 0;
  double guiCores = 0;
  double p50 = 0;
  double p99 = 0;
  double max = 0;
  double noticesPerSec = 0;
  double updatesPerSec = 0;
  double firstRobotP50 = 0;
  double firstRobotMax = 0;
  double coalescedPct = 0;
  double arrivalP50 = 0;
  double arrivalP99 = 0;
  double sentPerSec = 0;
  double serverPassMs = 0;
  /// Resident memory at the end of the window, KiB.
  long residentKib = 0;
  /// The client's CPU share while the servers sent nothing, percent.
  double idleCpuPct = 0;
};

/// Runs the event loop through the warm-up and the measuring window, and
/// takes the figures of the window.
WindowFigures measureWindow(FleetBoard *board, int firstServer, int robots, LatencyRecorder &recorder,
                            ArrivalLog &arrivals)
{
  runEvents(WARMUP_MS);
  WindowFigures figures;
  auto sentSum = [board, firstServer, robots]() {
    long sum = 0;
    for (int i = 0; i < robots; ++i)
      sum += board->sent[firstServer + i];
    return sum;
  };
  const long sentStart = sentSum();
  const long long passesStart = board->passes, passNsStart = board->passNs;
  recorder.startWindow();
  arrivals.setRecording(true);
  const long long wallStart = monotonicNs();
  const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double guiStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  runEvents(WINDOW_MS);
  const double wall = (monotonicNs() - wallStart) / 1e9;
  figures.cpuCores = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / wall;
  figures.guiCores = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - guiStart) / wall;
  recorder.stopWindow();
  arrivals.setRecording(false);
  figures.sentPerSec = (sentSum() - sentStart) / wall;
  figures.serverPassMs = (board->passNs - passNsStart) / 1e6 / std::max(1LL, board->passes - passesStart);
  figures.arrivalP50 = arrivals.percentile(0.50);
  figures.arrivalP99 = arrivals.percentile(0.99);
  figures.p50 = recorder.percentile(0.50);
  figures.p99 = recorder.percentile(0.99);
  figures.max = recorder.percentile(1.0);
  figures.noticesPerSec = recorder.notices() / wall;
  figures.updatesPerSec = recorder.samples() / wall;
  figures.firstRobotP50 = recorder.firstRobotPercentile(0.50);
  figures.firstRobotMax = recorder.firstRobotPercentile(1.0);
  figures.coalescedPct = recorder.samples() > 0 ? 100.0 * recorder.coalesced() / recorder.samples() : 0;
  figures.residentKib = residentKib();
  return figures;
}

/// The client's share of a core, in percent, while every server sends
/// nothing: the servers fall silent, the last packets are let through, then
/// a window is measured. The servers send again afterwards.
double measureIdleWindow(FleetBoard *board)
{
  board->quiet = 1;
  runEvents(QUIET_SETTLE_MS);
  const long long wallStart = monotonicNs();
  const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  runEvents(IDLE_WINDOW_MS);
  const double wall = (monotonicNs() - wallStart) / 1e9;
  const double share = 100.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / wall;
  board->quiet = 0;
  return share;
}

/// What the fleet's life took besides its window.
struct FleetTimes
{
  /// From the first toolkit's making until all were initialized; -1 when
  /// they never were.
  double initSeconds = -1;
  /// Until, besides, every robot's data was observed and its server sent.
  double connectSeconds = 0;
  /// From the start of the shutdown until the environment had deleted
  /// every toolkit.
  double shutdownSeconds = 0;
  /// The toolkits it had not deleted 20 s after their shutdown.
  int left = 0;
  /// Resident memory before the first toolkit, KiB.
  long startKib = 0;
};

/// The toolkits' share: every robot a networked toolkit registered with the
/// environment, as the application makes them. False, with the reason,
/// when the fleet did not come up in time.
bool runToolkits(FleetBoard *board, int robots, WindowFigures &figures, FleetTimes &times, std::string &failure)
{
  LatencyRecorder recorder(board, 0, robots);
  ArrivalLog arrivals(board);
  std::vector<std::unique_ptr<ArrivalProbe>> probes;
  for (int i = 0; i < robots; ++i)
    probes.emplace_back(new ArrivalProbe(&arrivals, i));
  std::vector<OvQClientRobotToolkit *> toolkits;
  toolkits.reserve(robots);
  const int firstId = OvQEnv::getIt()->getNextRobotId();
  times.startKib = trimmedResidentKib();
  const long long connectStart = monotonicNs();
  for (int i = 0; i < robots; ++i)
  {
    OvQClientRobotToolkit *toolkit = new OvQClientRobotToolkit(
        firstId + i, OvQUserInfo(QStringLiteral("operator"), QString()),
        OvQRobotServerInfo(QStringLiteral("127.0.0.1"), board->ports[i],
                           QStringLiteral("Robot %1").arg(i + 1)));
    OvQRobotToolkit::setIt(toolkit);
    toolkits.push_back(toolkit);
  }
  OvQEnv::getIt()->setCurrentRobotId(firstId);
  for (OvQClientRobotToolkit *toolkit : toolkits)
    toolkit->init();

  // Every robot's data is observed from the moment it exists, as the map
  // and the robot list of the application observe it.
  std::vector<bool> observed(robots, false);
  std::vector<QMetaObject::Connection> observers;
  auto observeNew = [&]() {
    int count = 0;
    for (int i = 0; i < robots; ++i)
    {
      if (!observed[i])
      {
        OvQRobotData *data = toolkits[i]->getRobotData();
        if (data == nullptr)
          continue;
        auto notice = [&recorder, data, i]() {
          int x = 0;
          data->getPose(&x, nullptr, nullptr);
          recorder.notice(i, x);
        };
        observers.push_back(QObject::connect(data, &OvQDataSubject::dataChanged, data, notice));
        toolkits[i]->getClientBase()->addHandler("update", probes[i].get());
        observed[i] = true;
      }
      ++count;
    }
    return count;
  };
  auto allUp = [&]() {
    int up = 0;
    int initialized = 0;
    for (int i = 0; i < robots; ++i)
    {
      if (!toolkits[i]->isInitialized())
        continue;
      ++initialized;
      if (toolkits[i]->isConnected() && board->sent[i] > 0)
        ++up;
    }
    if (initialized == robots && times.initSeconds < 0)
      times.initSeconds = (monotonicNs() - connectStart) / 1e9;
    return observeNew() == robots && up == robots;
  };
  const bool isUp = runEventsUntil(allUp, CONNECT_DEADLINE_MS);
  times.connectSeconds = (monotonicNs() - connectStart) / 1e9;
  if (isUp)
  {
    // The main window, once shown, declares the start-up complete: the
    // producers paused when their data initialized resume.
    for (OvQClientRobotToolkit *toolkit : toolkits)
      toolkit->setStartupComplete();
    figures = measureWindow(board, 0, robots, recorder, arrivals);
    figures.idleCpuPct = measureIdleWindow(board);
  }
  else
  {
    int initialized = 0, connected = 0, data = 0, served = 0;
    for (int i = 0; i < robots; ++i)
    {
      initialized += toolkits[i]->isInitialized() ? 1 : 0;
      connected += toolkits[i]->isConnected() ? 1 : 0;
      data += toolkits[i]->getRobotData() != nullptr ? 1 : 0;
      served += board->sent[i] > 0 ? 1 : 0;
    }
    failure = "the fleet did not come up within " + std::to_string(CONNECT_DEADLINE_MS / 1000) +
              " s: initialized " + std::to_string(initialized) + ", connected " + std::to_string(connected) +
              ", with robot data " + std::to_string(data) + ", served updates " + std::to_string(served) +
              " of " + std::to_string(robots);
  }

  // The environment's way out: every toolkit starts its shutdown, the
  // events run, every toolkit finishes it; the environment then takes each
  // out of its registry and deletes it once its connect thread has ended.
  const long long shutdownStart = monotonicNs();
  std::vector<QPointer<OvQClientRobotToolkit>> alive(toolkits.begin(), toolkits.end());
  for (const QMetaObject::Connection &observer : observers)
    QObject::disconnect(observer);
  for (int i = 0; i < robots; ++i)
    if (observed[i])
      toolkits[i]->getClientBase()->remHandler("update", probes[i].get());
  for (OvQClientRobotToolkit *toolkit : toolkits)
    toolkit->startNonBlockingShutdown();
  runEvents(50);
  for (OvQClientRobotToolkit *toolkit : toolkits)
    toolkit->finishNonBlockingShutdown();
  auto countLeft = [&]() {
    int count = 0;
    for (const QPointer<OvQClientRobotToolkit> &toolkit : alive)
      count += toolkit.isNull() ? 0 : 1;
    return count;
  };
  runEventsUntil([&]() { return countLeft() == 0; }, 20000);
  times.left = countLeft();
  times.shutdownSeconds = (monotonicNs() - shutdownStart) / 1e9;
  return isUp;
}

/// "update" of a baseline connection: the packet's fields read with the
/// codec, and one call queued to the GUI thread with the sequence number.
class UpdateHandler : public OvFunctor1<OvNetPacket *>
{
public:
  UpdateHandler(int robot, QObject *gui, LatencyRecorder *recorder)
    : myRobot(robot), myGui(gui), myRecorder(recorder)
  {
  }
  void invoke() override {}
  void invoke(OvNetPacket *packet) override
  {
    char status[256];
    char mode[256];
    packet->bufToStr(status, sizeof status);
    packet->bufToStr(mode, sizeof mode);
    const double battery = packet->bufToByte2() / 10.0;
    const int x = packet->bufToByte4();
    const int y = packet->bufToByte4();
    const double th = packet->bufToByte2();
    const int vel = packet->bufToByte2();
    const int rotVel = packet->bufToByte2();
    const int latVel = packet->bufToByte2();
    benchmark::DoNotOptimize(battery + y + th + vel + rotVel + latVel);
    LatencyRecorder *recorder = myRecorder;
    const int robot = myRobot;
    QMetaObject::invokeMethod(
        myGui, [recorder, robot, x]() { recorder->notice(robot, x); }, Qt::QueuedConnection);
  }

private:
  int myRobot;
  QObject *myGui;
  LatencyRecorder *myRecorder;
};

/// The baseline's share: plain client bases on the baseline servers, in the
/// shared client loop the toolkits used.
/// startKib: the resident memory before the first client base, KiB.
bool runBaseline(FleetBoard *board, int robots, WindowFigures &figures, long &startKib, std::string &failure)
{
  // The baseline's servers are the second half of the child's.
  const int firstServer = MAX_ROBOTS;
  LatencyRecorder recorder(board, firstServer, robots);
  ArrivalLog arrivals(board);
  QObject gui;
  std::vector<std::unique_ptr<UpdateHandler>> handlers;
  std::vector<std::unique_ptr<ArrivalProbe>> probes;
  std::vector<std::unique_ptr<OvClientBase>> clients;
  OvQClientBaseManager *loop = OvQClientBaseManager::getIt();
  startKib = trimmedResidentKib();
  for (int i = 0; i < robots; ++i)
  {
    std::unique_ptr<OvClientBase> client(new OvClientBase);
    if (!client->blockingConnect("127.0.0.1", board->ports[firstServer + i], false))
    {
      failure = "a baseline client could not connect";
      break;
    }
    handlers.emplace_back(new UpdateHandler(i, &gui, &recorder));
    probes.emplace_back(new ArrivalProbe(&arrivals, firstServer + i));
    client->addHandler("update", handlers.back().get());
    client->addHandler("update", probes.back().get());
    client->requestRepeating("update", INTERVAL_MS);
    loop->addClient(i + 1, client.get());
    clients.push_back(std::move(client));
  }
  bool isUp = false;
  if (failure.empty())
  {
    isUp = runEventsUntil(
        [&]() {
          for (int i = 0; i < robots; ++i)
            if (board->sent[firstServer + i] == 0)
              return false;
          return true;
        },
        CONNECT_DEADLINE_MS);
    if (isUp)
    {
      figures = measureWindow(board, firstServer, robots, recorder, arrivals);
      figures.idleCpuPct = measureIdleWindow(board);
    }
    else
      failure = "the baseline servers were not asked for updates";
  }
  for (std::unique_ptr<OvClientBase> &client : clients)
  {
    loop->remClient(client.get());
    client->disconnect();
  }
  // Calls still queued point at the recorder: run them before it goes.
  QCoreApplication::sendPostedEvents(&gui);
  return isUp;
}

/// Drops Qt's messages: every toolkit writes its debug lines.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

/// Keeps the connection preferences the toolkits read out of the user's
/// settings: the program's settings go to a folder of the run.
void redirectSettings()
{
  static TempDir settings("tolvane-fleet-bench");
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
  {
    QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(settings.path() + "/user"));
    QSettings::setPath(format, QSettings::SystemScope, QString::fromStdString(settings.path() + "/system"));
  }
}

/// The servers' child, made by the first run and serving every run after;
/// it ends with the process.
struct FleetServers
{
  FleetBoard *board = nullptr;
  pid_t child = -1;
  std::string failure;
};

FleetServers *fleetServers = nullptr;

void stopFleetServers()
{
  if (fleetServers == nullptr || fleetServers->child <= 0)
    return;
  fleetServers->board->stop = 1;
  int status = 0;
  waitpid(fleetServers->child, &status, 0);
  fleetServers->child = -1;
}

/// The child, forked on first use before the run makes any thread of its
/// own; null, with the reason in failure, when it could not start.
FleetBoard *startFleetServers(std::string &failure)
{
  if (fleetServers != nullptr)
  {
    failure = fleetServers->failure;
    return failure.empty() ? fleetServers->board : nullptr;
  }
  fleetServers = new FleetServers;
  // Every robot takes three descriptors here and three in the servers'
  // child, which inherits the limit.
  OvFileLimit::raiseToHard();
  FleetBoard *board = makeBoard();
  if (board == nullptr)
  {
    fleetServers->failure = failure = "no shared memory";
    return nullptr;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0)
  {
    munmap(board, sizeof(FleetBoard));
    fleetServers->failure = failure = "fork failed";
    return nullptr;
  }
  if (child == 0)
    runServers(board, parent);
  fleetServers->board = board;
  fleetServers->child = child;
  std::atexit(stopFleetServers);
  const long long end = monotonicNs() + 20000000000LL;
  while (board->ready == 0 && monotonicNs() < end)
    usleep(10000);
  if (board->ready != 1)
    fleetServers->failure = failure = "the robot servers did not start";
  return failure.empty() ? board : nullptr;
}

/// "aim met" or "aim missed" after the aim's name.
std::string aimText(const char *aim, bool isMet)
{
  return std::string(aim) + (isMet ? " aim met" : " aim missed");
}

void BM_ClientToolkitFleet(benchmark::State &state)
{
  const int robots = static_cast<int>(std::min<int64_t>(state.range(0), MAX_ROBOTS));
  std::string failure;
  FleetBoard *board = startFleetServers(failure);
  if (board == nullptr)
  {
    state.SkipWithError(failure.c_str());
    return;
  }
  // Sequence numbers start over: no client of an earlier run is left, so
  // nothing is sent while they are reset.
  for (int i = 0; i < MAX_SERVERS; ++i)
    board->sent[i] = 0;
  board->quiet = 0;
  board->active = robots;

  ensureBenchApplication();
  redirectSettings();
  const int oldLevel = OvLog::getLevel();
  OvLog::init(OvLog::None, OvLog::Terse);
  QtMessageHandler previousHandler = qInstallMessageHandler(quietMessages);

  WindowFigures fleet;
  WindowFigures baseline;
  FleetTimes times;
  long baselineStartKib = 0;
  for (auto _ : state)
  {
    if (!runToolkits(board, robots, fleet, times, failure))
      break;
    runBaseline(board, robots, baseline, baselineStartKib, failure);
  }
  board->active = 0;
  qInstallMessageHandler(previousHandler);
  OvLog::init(OvLog::None, static_cast<OvLog::LogLevel>(oldLevel));

  if (!failure.empty())
  {
    state.SkipWithError(failure.c_str());
    return;
  }
  const double rssPerRobotKib = static_cast<double>(fleet.residentKib - times.startKib) / robots;
  state.counters["robots"] = robots;
  state.counters["cpu_cores"] = fleet.cpuCores;
  state.counters["gui_cores"] = fleet.guiCores;
  state.counters["p50_ms"] = fleet.p50;
  state.counters["p99_ms"] = fleet.p99;
  state.counters["max_ms"] = fleet.max;
  state.counters["notices_per_sec"] = fleet.noticesPerSec;
  state.counters["updates_per_sec"] = fleet.updatesPerSec;
  state.counters["coalesced_pct"] = fleet.coalescedPct;
  state.counters["current_p50_ms"] = fleet.firstRobotP50;
  state.counters["current_max_ms"] = fleet.firstRobotMax;
  state.counters["init_s"] = times.initSeconds;
  state.counters["connect_s"] = times.connectSeconds;
  state.counters["shutdown_s"] = times.shutdownSeconds;
  state.counters["toolkits_left"] = times.left;
  state.counters["rss_per_robot_kib"] = rssPerRobotKib;
  state.counters["idle_cpu_pct"] = fleet.idleCpuPct;
  state.counters["arrival_p50_ms"] = fleet.arrivalP50;
  state.counters["arrival_p99_ms"] = fleet.arrivalP99;
  state.counters["sent_per_sec"] = fleet.sentPerSec;
  state.counters["server_pass_ms"] = fleet.serverPassMs;
  state.counters["baseline_cpu_cores"] = baseline.cpuCores;
  state.counters["baseline_arrival_p50_ms"] = baseline.arrivalP50;
  state.counters["baseline_sent_per_sec"] = baseline.sentPerSec;
  state.counters["baseline_p50_ms"] = baseline.p50;
  state.counters["baseline_p99_ms"] = baseline.p99;
  state.counters["baseline_rss_per_client_kib"] =
      static_cast<double>(baseline.residentKib - baselineStartKib) / robots;
  state.counters["baseline_idle_cpu_pct"] = baseline.idleCpuPct;
  state.counters["ratio"] = baseline.cpuCores > 0 ? fleet.cpuCores / baseline.cpuCores : 0;
  state.SetLabel(aimText("cores", fleet.cpuCores < AIM_CORES) + ", " + aimText("p99", fleet.p99 < AIM_P99_MS) +
                 ", " + aimText("init", times.initSeconds >= 0 && times.initSeconds < AIM_INIT_S) + ", " +
                 aimText("memory", rssPerRobotKib < AIM_RSS_PER_ROBOT_KIB) + ", " +
                 aimText("idle", fleet.idleCpuPct < AIM_IDLE_CPU_PCT));
}

BENCHMARK(BM_ClientToolkitFleet)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
