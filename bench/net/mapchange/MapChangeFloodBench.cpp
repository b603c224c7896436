// A client floods the owning side of the map change with 31 KB data packets
// and never sends its finish: how much the server process grows before and
// after the change is refused, against the bound on what the server holds for
// one change and its client (the change, and the connection's queues and the
// packet in hand besides).
//
// The server (its map changer on a small map, the default limits) runs in a
// forked process, so that the client's own queue does not count; its growth
// is the peak resident set (VmHWM) less the resident set before the flood,
// taken after one small change has been started and cancelled.
// The client sends until the failure reply arrives and then as much again,
// which the server must drop without growing, and then starts and cancels a
// change, whose answer says the server has handled the flood. Counters:
// "growth_ratio" (growth over the bound; the aim is at most 1), "growth_mib",
// "bound_mib", "sent_at_reply_mib" (what the client had queued when the
// failure came; 0 when it never came) and "failure_replies" (1: the flood
// was answered once, when it was refused).
//
//   taskset -c 2,3 ./net_bench --benchmark_filter=MapChangeFlood

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvMapChanger.h"
#include "OvMapId.h"
#include "OvMapSimple.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"
#include "TempDir.h"

namespace
{
const char MAP_FILE[] = "flood.map";

/// A field of /proc/<pid>/status in kB, -1 when missing.
long statusKb(pid_t pid, const std::string &field)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

class ReplyCounter : public OvFunctor1<OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvNetPacket *packet) override
  {
    if (packet->getDataLength() == 0)
      return;
    if (packet->bufToUByte2() == OvMapChanger::CHANGES_SUCCEEDED)
      ++succeeded;
    else
      ++failed;
  }
  std::atomic<int> failed{0};
  std::atomic<int> succeeded{0};
};

void send(OvClientBase &client, OvNetPacket *packet)
{
  client.requestOnce(OvMapChanger::PROCESS_CHANGES_PACKET_NAME, packet);
  delete packet;
}

/// The server's side, in the forked process: serves until killed. Writes its
/// port to the pipe once it is open.
[[noreturn]] void serveMap(const std::string &dir, int portPipe)
{
  OvLog::init(OvLog::StdOut, OvLog::Terse);
  OvMapSimple map((dir + "/").c_str());
  map.readFile(MAP_FILE);
  map.setSourceFileName("", MAP_FILE);
  OvServerBase server(false, "FloodServer", false, "", "", false, false, false, true, true);
  OvMapChanger changer(&server, &map);
  if (!server.open(0, "127.0.0.1"))
    _exit(1);
  const unsigned int port = server.getTcpPort();
  if (write(portPipe, &port, sizeof(port)) != static_cast<ssize_t>(sizeof(port)))
    _exit(1);
  close(portPipe);
  server.run();
  _exit(0);
}

OvNetPacket *changePacket(int msgType, const OvMapId &mapId, int points)
{
  OvNetPacket *packet = new OvNetPacket(OvMapChanger::PACKET_BUFFER_SIZE);
  packet->uByte2ToBuf(static_cast<std::uint16_t>(msgType));
  mapId.toPacket(packet);
  mapId.toPacket(packet);
  if (msgType == OvMapChanger::CONTINUE_CHANGES)
  {
    packet->uByteToBuf(OvMapChanger::POINTS_DATA);
    packet->uByteToBuf(1);
    packet->strToBuf("");
    packet->byte4ToBuf(points);
    for (int i = 0; i < points; i++)
    {
      packet->byte4ToBuf(i);
      packet->byte4ToBuf(-i);
    }
  }
  return packet;
}
} // namespace

static void BM_MapChangeFloodGrowth(benchmark::State &state)
{
  TempDir dir("mapflood");
  {
    OvMapSimple map((dir.path() + "/").c_str());
    std::vector<OvPose> points{OvPose(0, 0), OvPose(100, 100)};
    map.setPoints(&points);
    map.writeFile(MAP_FILE);
  }
  OvMapSimple local((dir.path() + "/").c_str());
  local.readFile(MAP_FILE);
  local.setSourceFileName("", MAP_FILE);
  OvMapId mapId;
  local.getMapId(&mapId);
  const double bound = static_cast<double>(OvMapChanger::DEFAULT_MAX_CHANGE_BYTES);

  double growthSum = 0;
  double sentAtReplySum = 0;
  int failedSum = 0;
  for (auto _ : state)
  {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0)
    {
      close(pipeFds[0]);
      serveMap(dir.path(), pipeFds[1]);
    }
    close(pipeFds[1]);
    unsigned int port = 0;
    const bool havePort = read(pipeFds[0], &port, sizeof(port)) == static_cast<ssize_t>(sizeof(port));
    close(pipeFds[0]);

    bool ok = havePort;
    ReplyCounter replies;
    double sentAtReply = 0;
    long before = 0;
    long peak = 0;
    {
      OvClientBase client;
      client.setConnectTimeout(10);
      ok = ok && client.blockingConnect("127.0.0.1", static_cast<int>(port), true);
      if (ok)
      {
        client.addHandler(OvMapChanger::PROCESS_CHANGES_PACKET_NAME, &replies);
        client.runAsync();
        // One small change, cancelled, first: the server's paths of a change
        // have run once before the flood is measured.
        std::unique_ptr<OvNetPacket> packet(changePacket(OvMapChanger::CONTINUE_CHANGES, mapId, 3800));
        send(client, changePacket(OvMapChanger::START_CHANGES, mapId, 0));
        client.requestOnce(OvMapChanger::PROCESS_CHANGES_PACKET_NAME, packet.get());
        send(client, changePacket(OvMapChanger::CANCEL_CHANGES, mapId, 0));
        const auto warmDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (replies.succeeded.load() == 0 && std::chrono::steady_clock::now() < warmDeadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ok = replies.succeeded.exchange(0) > 0;
        before = statusKb(child, "VmRSS");
        send(client, changePacket(OvMapChanger::START_CHANGES, mapId, 0));
        const double packetBytes = packet->getLength();
        // Twice the bound unless the failure comes first, then as much again
        // as had been queued by then. The client's queue is its own
        // process's.
        double sent = 0;
        double stopAt = 2 * bound;
        while (sent < stopAt)
        {
          client.requestOnce(OvMapChanger::PROCESS_CHANGES_PACKET_NAME, packet.get());
          sent += packetBytes;
          if (sentAtReply == 0 && replies.failed.load() > 0)
          {
            sentAtReply = sent;
            stopAt = 2 * sent;
          }
        }
        // A new change, cancelled: its answer comes once the server has
        // handled the whole flood.
        send(client, changePacket(OvMapChanger::START_CHANGES, mapId, 0));
        send(client, changePacket(OvMapChanger::CANCEL_CHANGES, mapId, 0));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (replies.succeeded.load() == 0 && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ok = ok && replies.succeeded.load() > 0;
        if (sentAtReply == 0 && replies.failed.load() > 0)
          sentAtReply = sent;
        peak = statusKb(child, "VmHWM");
        client.stopRunning();
        client.join();
      }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!ok || before < 0 || peak < 0)
    {
      state.SkipWithError("the server could not be reached or measured");
      return;
    }
    growthSum += static_cast<double>(peak - before) * 1024;
    sentAtReplySum += sentAtReply;
    failedSum += replies.failed.load();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["growth_ratio"] = growthSum / runs / bound;
  state.counters["growth_mib"] = growthSum / runs / (1024 * 1024);
  state.counters["bound_mib"] = bound / (1024 * 1024);
  state.counters["sent_at_reply_mib"] = sentAtReplySum / runs / (1024 * 1024);
  state.counters["failure_replies"] = failedSum / runs;
}
BENCHMARK(BM_MapChangeFloodGrowth)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
