// Packets per second between a client and the scripted server over loopback
// TCP, in both directions, for small packets and for 30 KB packets.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetPacket.h"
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
