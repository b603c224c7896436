// Field codec throughput of OvBasePacket: a record of mixed fields written into
// and read back from a packet of network size, as producers and handlers do.

#include <benchmark/benchmark.h>

#include "SideBySide.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

#include "OvBasePacket.h"

namespace
{

const std::uint16_t kPacketSize = 32005;
const std::uint16_t kHeaderLength = 4;
const std::uint16_t kFooterLength = 2;
// uByte2 + byte2 + byte4 + uByte4 + uByte + strToBuf("robot-7") + padded 16.
const int kRecordBytes = 2 + 2 + 4 + 4 + 1 + 8 + 16;

// Appends one record of seven fields, kRecordBytes long, at the packet's write position. Values
// depend only on i, so the baseline can rebuild the same record. The order here is the layout that
// readRecord and BM_PacketDecode rely on; change all of them together, along with kRecordBytes.
void writeRecord(OvBasePacket &packet, std::uint32_t i)
{
  packet.uByte2ToBuf(static_cast<std::uint16_t>(i));
  // The mask keeps the value in -32767..0, so the narrowing cast loses nothing however large i
  // grows; i = 32769 gives -1.
  packet.byte2ToBuf(static_cast<std::int16_t>(-static_cast<int>(i & 0x7fff)));
  packet.byte4ToBuf(-static_cast<std::int32_t>(i));
  // Unsigned multiplication wraps modulo 2^32, so the field takes large, varied values: i = 2
  // gives 1013904226.
  packet.uByte4ToBuf(i * 2654435761u);
  packet.uByteToBuf(static_cast<std::uint8_t>(i));
  packet.strToBuf("robot-7");
  packet.strToBufPadded("goal", 16);
}

// Integer division keeps whole records only: (32005 - 4 - 2) / 37 = 864, which fills 31968 of
// 31999 bytes and leaves 31 unused.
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
    // Each pass has to start from an empty packet, as one pass already fills it to within 31 bytes
    // of its limit.
    packet.empty();
    for (int r = 0; r < records; ++r)
      writeRecord(packet, static_cast<std::uint32_t>(r));
    benchmark::DoNotOptimize(packet.getBuf());
  }
  // Checked once, after the loop, so that the check adds nothing to the measured time.
  if (!packet.isValid())
    state.SkipWithError("packet overflowed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * records * 7);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * kRecordBytes);
}
BENCHMARK(BM_PacketEncode);

// Fills one packet before timing starts, then decodes the same bytes in each pass.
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
    // Rewinds to the first field; without it the second pass would start where the first stopped
    // reading.
    packet.resetRead();
    // Summing the numeric fields gives the reads a result that is used. The sum is unsigned, so
    // negative fields and overflow wrap harmlessly.
    std::uint32_t sum = 0;
    for (int r = 0; r < records; ++r)
    {
      sum += packet.bufToUByte2();
      sum += static_cast<std::uint32_t>(packet.bufToByte2());
      sum += static_cast<std::uint32_t>(packet.bufToByte4());
      sum += packet.bufToUByte4();
      sum += packet.bufToUByte();
      packet.bufToStr(name, sizeof(name));
      // The padded string takes 16 bytes whatever its text, so it is read as a block with no
      // search for a terminator.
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
  // No footer is requested here, so none is subtracted: 32001 / 4 gives 8000 integers, with one
  // byte left over.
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
  // Each field counts twice, once written and once read, hence also 8 bytes per 4-byte field
  // below.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * fields * 2);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fields * 8);
}
BENCHMARK(BM_PacketIntegerRoundTrip);

} // namespace

// One record in a packet of network size, written and read back, against a
// memcpy of the same fields into and out of a plain buffer (memchr for the
// string's end), both in the same iteration in alternating batches. The
// counter "ratio" is the packet's time over the baseline's. "fresh" makes a
// packet per record, as code that builds one per message does; "reused"
// empties one packet.

namespace
{

// Holds one decoded record, so that the results of the two paths can be compared.
struct RecordFields
{
  std::uint16_t a;
  std::int16_t b;
  std::int32_t c;
  std::uint32_t d;
  std::uint8_t e;
  char name[32];
  char goal[16];
};

const int kRecordBatch = 1024;

void readRecord(OvBasePacket &packet, RecordFields &f)
{
  packet.resetRead();
  f.a = packet.bufToUByte2();
  f.b = packet.bufToByte2();
  f.c = packet.bufToByte4();
  f.d = packet.bufToUByte4();
  f.e = packet.bufToUByte();
  packet.bufToStr(f.name, sizeof(f.name));
  packet.bufToData(f.goal, 16);
}

// Lays the record out by hand at fixed offsets: 2 + 2 + 4 + 4 + 1 puts the name at 13, its 8 bytes
// put the goal at 21, and the returned length is 37. The value formulas must stay equal to those
// in writeRecord, or the label reports a difference.
size_t writeRecordBaseline(char *buf, std::uint32_t i)
{
  const std::uint16_t a = static_cast<std::uint16_t>(i);
  const std::int16_t b = static_cast<std::int16_t>(-static_cast<int>(i & 0x7fff));
  const std::int32_t c = -static_cast<std::int32_t>(i);
  const std::uint32_t d = i * 2654435761u;
  const std::uint8_t e = static_cast<std::uint8_t>(i);
  std::memcpy(buf, &a, 2);
  std::memcpy(buf + 2, &b, 2);
  std::memcpy(buf + 4, &c, 4);
  std::memcpy(buf + 8, &d, 4);
  std::memcpy(buf + 12, &e, 1);
  const char *name = "robot-7";
  const size_t nameLength = std::strlen(name) + 1;
  std::memcpy(buf + 13, name, nameLength);
  char *p = buf + 13 + nameLength;
  const char *goal = "goal";
  const size_t goalLength = strnlen(goal, 16);
  std::memcpy(p, goal, goalLength);
  // Zeroes the 12 bytes after "goal", since the whole 16-byte field is compared later.
  std::memset(p + goalLength, 0, 16 - goalLength);
  return static_cast<size_t>(p + 16 - buf);
}

// Needs a terminated name of at most 32 bytes with the terminator, followed by 16 goal bytes; the
// result of memchr is used unchecked. For a length of 37 the search covers 24 bytes and stops at
// offset 20.
void readRecordBaseline(const char *buf, size_t length, RecordFields &f)
{
  std::memcpy(&f.a, buf, 2);
  std::memcpy(&f.b, buf + 2, 2);
  std::memcpy(&f.c, buf + 4, 4);
  std::memcpy(&f.d, buf + 8, 4);
  std::memcpy(&f.e, buf + 12, 1);
  const char *p = buf + 13;
  const char *zero = static_cast<const char *>(std::memchr(p, '\0', length - 13));
  std::memcpy(f.name, p, static_cast<size_t>(zero - p) + 1);
  std::memcpy(f.goal, zero + 1, 16);
}

// Compares field by field because struct padding and the bytes after the name's terminator are not
// part of the record. The goal is compared over all 16 bytes, its zero fill included.
bool sameRecord(const RecordFields &x, const RecordFields &y)
{
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e &&
         std::strcmp(x.name, y.name) == 0 && std::memcmp(x.goal, y.goal, 16) == 0;
}

void recordVsBaseline(benchmark::State &state, bool fresh)
{
  // Once false it stays false, so a single mismatch decides the final label.
  bool same = true;
  OvBasePacket reused(kPacketSize, kHeaderLength, nullptr, kFooterLength);
  RecordFields fromPacket{};
  RecordFields fromBaseline{};
  char raw[64];
  runSideBySide(
      state, kRecordBatch, "packet",
      [&]() {
        for (int i = 0; i < kRecordBatch; ++i)
        {
          // Declared inside the loop, so a fresh packet's destruction is timed along with its
          // construction.
          std::unique_ptr<OvBasePacket> made;
          if (fresh)
            made.reset(new OvBasePacket(kPacketSize, kHeaderLength, nullptr, kFooterLength));
          OvBasePacket &packet = fresh ? *made : reused;
          packet.empty();
          writeRecord(packet, static_cast<std::uint32_t>(i));
          // The footer the readers stop before.
          packet.uByte2ToBuf(0);
          benchmark::DoNotOptimize(packet.getBuf());
          readRecord(packet, fromPacket);
          benchmark::DoNotOptimize(fromPacket);
        }
      },
      [&]() {
        for (int i = 0; i < kRecordBatch; ++i)
        {
          const size_t length = writeRecordBaseline(raw, static_cast<std::uint32_t>(i));
          // Makes the compiler treat the bytes as used in memory, so it cannot pass the fields
          // straight from the write to the read.
          benchmark::DoNotOptimize(raw);
          readRecordBaseline(raw, length, fromBaseline);
          benchmark::DoNotOptimize(fromBaseline);
        }
      },
      [&]() { same = same && sameRecord(fromPacket, fromBaseline); });
  state.SetLabel(same ? "same fields" : "FIELDS DIFFER");
}

void BM_PacketRecordReusedVsMemcpy(benchmark::State &state) { recordVsBaseline(state, false); }
BENCHMARK(BM_PacketRecordReusedVsMemcpy);

void BM_PacketRecordFreshVsMemcpy(benchmark::State &state) { recordVsBaseline(state, true); }
BENCHMARK(BM_PacketRecordFreshVsMemcpy);

} // namespace
