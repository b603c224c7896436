#include <benchmark/benchmark.h>

#include <string>

#include "OvNetPacket.h"

// Building and finishing one packet: what every request costs before it is
// queued.
static void BM_NetPacketFinalize(benchmark::State &state)
{
  const std::string data(static_cast<size_t>(state.range(0)), 'd');
  OvNetPacket packet;
  for (auto _ : state)
  {
    packet.empty();
    packet.setCommand(300);
    packet.dataToBuf(data.data(), static_cast<int>(data.size()));
    packet.finalizePacket();
    benchmark::DoNotOptimize(packet.getBuf());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) + 8));
}
BENCHMARK(BM_NetPacketFinalize)->Arg(0)->Arg(64)->Arg(1024)->Arg(31992);

// The receivers' check of every arriving packet.
static void BM_NetPacketVerify(benchmark::State &state)
{
  const std::string data(static_cast<size_t>(state.range(0)), 'd');
  OvNetPacket packet;
  packet.setCommand(300);
  packet.dataToBuf(data.data(), static_cast<int>(data.size()));
  packet.finalizePacket();
  for (auto _ : state)
    benchmark::DoNotOptimize(packet.verifyCheckSum());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) + 8));
}
BENCHMARK(BM_NetPacketVerify)->Arg(0)->Arg(64)->Arg(1024)->Arg(31992);

static void BM_NetPacketDoubleRoundTrip(benchmark::State &state)
{
  OvNetPacket packet;
  double value = 0.125;
  for (auto _ : state)
  {
    packet.empty();
    packet.doubleToBuf(value);
    packet.finalizePacket();
    packet.resetRead();
    value = packet.bufToDouble() + 1.0;
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_NetPacketDoubleRoundTrip);
