// Field codec throughput of OvBasePacket: a record of mixed fields written into
// and read back from a packet of network size, as producers and handlers do.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "OvBasePacket.h"

namespace
{

const std::uint16_t kPacketSize = 32005;
const std::uint16_t kHeaderLength = 4;
const std::uint16_t kFooterLength = 2;
// uByte2 + byte2 + byte4 + uByte4 + uByte + strToBuf("robot-7") + padded 16.
const int kRecordBytes = 2 + 2 + 4 + 4 + 1 + 8 + 16;

void writeRecord(OvBasePacket &packet, std::uint32_t i)
{
  packet.uByte2ToBuf(static_cast<std::uint16_t>(i));
  packet.byte2ToBuf(static_cast<std::int16_t>(-static_cast<int>(i & 0x7fff)));
  packet.byte4ToBuf(-static_cast<std::int32_t>(i));
  packet.uByte4ToBuf(i * 2654435761u);
  packet.uByteToBuf(static_cast<std::uint8_t>(i));
  packet.strToBuf("robot-7");
  packet.strToBufPadded("goal", 16);
}

int recordsPerPacket()
{
  return (kPacketSize - kHeaderLength - kFooterLength) / kRecordBytes;
}

void BM_PacketEncode(benchmark::State &state)
{
  OvBasePacket packet(kPacketSize, kHeaderLength, nullptr, kFooterLength);
  const int records = recordsPerPacket();
  for (auto _ : state)
  {
    packet.empty();
    for (int r = 0; r < records; ++r)
      writeRecord(packet, static_cast<std::uint32_t>(r));
    benchmark::DoNotOptimize(packet.getBuf());
  }
  if (!packet.isValid())
    state.SkipWithError("packet overflowed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * records * 7);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * kRecordBytes);
}
BENCHMARK(BM_PacketEncode);

void BM_PacketDecode(benchmark::State &state)
{
  OvBasePacket packet(kPacketSize, kHeaderLength, nullptr, kFooterLength);
  const int records = recordsPerPacket();
  for (int r = 0; r < records; ++r)
    writeRecord(packet, static_cast<std::uint32_t>(r));
  // Room for the footer the readers must not consume.
  packet.uByte2ToBuf(0);

  char name[32];
  char goal[32];
  for (auto _ : state)
  {
    packet.resetRead();
    std::uint32_t sum = 0;
    for (int r = 0; r < records; ++r)
    {
      sum += packet.bufToUByte2();
      sum += static_cast<std::uint32_t>(packet.bufToByte2());
      sum += static_cast<std::uint32_t>(packet.bufToByte4());
      sum += packet.bufToUByte4();
      sum += packet.bufToUByte();
      packet.bufToStr(name, sizeof(name));
      packet.bufToData(goal, 16);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(name);
  }
  if (!packet.isValid())
    state.SkipWithError("packet ran out of data");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * records * 7);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * kRecordBytes);
}
BENCHMARK(BM_PacketDecode);

// Integer fields alone, the bulk of sensor and pose packets.
void BM_PacketIntegerRoundTrip(benchmark::State &state)
{
  OvBasePacket packet(kPacketSize, kHeaderLength);
  const int fields = (kPacketSize - kHeaderLength) / 4;
  for (auto _ : state)
  {
    packet.empty();
    for (int i = 0; i < fields; ++i)
      packet.byte4ToBuf(i);
    packet.resetRead();
    std::int64_t sum = 0;
    for (int i = 0; i < fields; ++i)
      sum += packet.bufToByte4();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * fields * 2);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fields * 8);
}
BENCHMARK(BM_PacketIntegerRoundTrip);

} // namespace
