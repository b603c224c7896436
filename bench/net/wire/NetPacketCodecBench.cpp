/*
 * Times the packet class in two ways. Three plain benchmarks isolate finalizing, checksum
 * verification and a double's round trip; two more push a mixed message through encodePacket and
 * decodePacket and hand the work to runSideBySide next to a hand-written equivalent. Both sides
 * draw on the same table of input values and decode into separate CodecFields, which are compared
 * after each pair of batches. A mismatch shows up in the benchmark's label, so a ratio can be told
 * apart from one measured on unequal work.
 */
#include <benchmark/benchmark.h>

#include "SideBySide.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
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
  // The added 8 keeps the count above zero for the argument 0, where the payload is empty.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) + 8));
}
BENCHMARK(BM_NetPacketFinalize)->Arg(0)->Arg(64)->Arg(1024)->Arg(31992);

// The receivers' check of every arriving packet.
static void BM_NetPacketVerify(benchmark::State &state)
{
  const std::string data(static_cast<size_t>(state.range(0)), 'd');
  OvNetPacket packet;
  // The packet is built and finalized once, outside the loop, so that only verifyCheckSum is
  // timed.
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
    // Each result feeds the next iteration's input, so the round trips form a dependent chain and
    // the value encoded keeps changing, from 0.125 to 1.125 and so on.
    value = packet.bufToDouble() + 1.0;
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_NetPacketDoubleRoundTrip);

// A small packet of the kind robots send many times a second (ids, a pose,
// three doubles as text, a name, flags) encoded and decoded, against the
// least that work can cost: memcpy of the same fields into and out of a
// buffer, with std::to_chars and std::from_chars for the doubles. Both run in
// the same iteration, in alternating batches, and the counter "ratio" is the
// packet's time over the baseline's. "fresh" builds a default-sized packet
// per message, as request handlers and senders do; "reused" empties one.

namespace
{

struct CodecFields
{
  std::uint16_t id;
  std::int32_t x;
  std::int32_t y;
  std::int16_t th;
  double vel;
  double rotVel;
  double battery;
  char name[32];
  std::uint32_t flags;
};

// 512 messages over 64 values make eight full passes, and the last message of a batch uses index
// 511 % 64 = 63 on both sides.
const int kCodecBatch = 512;
const int kCodecValues = 64;

CodecFields codecFields(int i)
{
  CodecFields f{};
  f.id = static_cast<std::uint16_t>(i);
  f.x = 12345 + 37 * i;
  f.y = -8765 - 11 * i;
  f.th = static_cast<std::int16_t>(i % 360 - 180);
  f.vel = 250.5 + i * 0.25;
  f.rotVel = -12.125 - i * 0.5;
  // This has more digits than the baseline's six-digit text keeps: 12.3456789 is written as
  // 12.3457. The other two doubles survive six digits exactly for the indices used here.
  f.battery = 12.3456789 + i * 0.001;
  std::memcpy(f.name, "robot-7", 8);
  f.flags = 0x10203u * static_cast<std::uint32_t>(i);
  return f;
}

// The order of the calls is the message layout: decodePacket has to read the same types in the
// same order, and encodeBaseline follows it too.
void encodePacket(OvNetPacket &packet, const CodecFields &f)
{
  packet.setCommand(301);
  packet.uByte2ToBuf(f.id);
  packet.byte4ToBuf(f.x);
  packet.byte4ToBuf(f.y);
  packet.byte2ToBuf(f.th);
  packet.doubleToBuf(f.vel);
  packet.doubleToBuf(f.rotVel);
  packet.doubleToBuf(f.battery);
  packet.strToBuf(f.name);
  packet.uByte4ToBuf(f.flags);
  packet.finalizePacket();
}

void decodePacket(OvNetPacket &packet, CodecFields &f)
{
  // Reading starts over here because the same packet object has just been written.
  packet.resetRead();
  f.id = packet.bufToUByte2();
  f.x = packet.bufToByte4();
  f.y = packet.bufToByte4();
  f.th = packet.bufToByte2();
  f.vel = packet.bufToDouble();
  f.rotVel = packet.bufToDouble();
  f.battery = packet.bufToDouble();
  packet.bufToStr(f.name, sizeof(f.name));
  f.flags = packet.bufToUByte4();
}

// Writes v as zero-terminated text and returns the position after the terminator, where the next
// field goes. The caller must leave room for both text and terminator.
char *putDouble(char *p, char *end, double v)
{
  // std::to_chars adds no terminator, hence the explicit zero after it.
  p = std::to_chars(p, end, v, std::chars_format::general, 6).ptr;
  *p++ = '\0';
  return p;
}

// Reads one text written by putDouble and returns the start of the next field. A zero byte must
// lie between p and end, since it marks where parsing stops.
const char *getDouble(const char *p, const char *end, double &v)
{
  const char *zero = static_cast<const char *>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
  std::from_chars(p, zero, v);
  return zero + 1;
}

// The same fields in the same order, memcpy and to_chars / from_chars only.
size_t encodeBaseline(char *buf, size_t size, const CodecFields &f)
{
  char *p = buf;
  char *end = buf + size;
  // The fields are copied one by one at packed offsets, 2 + 4 + 4 + 2 = 12 bytes, so no struct
  // padding enters the buffer.
  std::memcpy(p, &f.id, 2);
  std::memcpy(p + 2, &f.x, 4);
  std::memcpy(p + 6, &f.y, 4);
  std::memcpy(p + 10, &f.th, 2);
  p += 12;
  p = putDouble(p, end, f.vel);
  p = putDouble(p, end, f.rotVel);
  p = putDouble(p, end, f.battery);
  const size_t nameLength = std::strlen(f.name) + 1;
  std::memcpy(p, f.name, nameLength);
  p += nameLength;
  std::memcpy(p, &f.flags, 4);
  p += 4;
  // For index 0 this is 12 + 6 + 8 + 8 + 8 + 4 = 46 bytes: fixed fields, "250.5", "-12.125",
  // "12.3457", "robot-7" and flags, each text with its terminator.
  return static_cast<size_t>(p - buf);
}

void decodeBaseline(const char *buf, size_t length, CodecFields &f)
{
  const char *p = buf;
  const char *end = buf + length;
  std::memcpy(&f.id, p, 2);
  std::memcpy(&f.x, p + 2, 4);
  std::memcpy(&f.y, p + 6, 4);
  std::memcpy(&f.th, p + 10, 2);
  p += 12;
  p = getDouble(p, end, f.vel);
  p = getDouble(p, end, f.rotVel);
  p = getDouble(p, end, f.battery);
  const char *zero = static_cast<const char *>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
  std::memcpy(f.name, p, static_cast<size_t>(zero - p) + 1);
  p = zero + 1;
  std::memcpy(&f.flags, p, 4);
}

// Exact comparison of doubles works because two decoded results are compared, not a result with
// its source; both sides must therefore round to the same text. The name is compared up to its
// terminator, so leftover bytes behind it don't matter.
bool sameFields(const CodecFields &a, const CodecFields &b)
{
  return a.id == b.id && a.x == b.x && a.y == b.y && a.th == b.th && a.vel == b.vel &&
         a.rotVel == b.rotVel && a.battery == b.battery && std::strcmp(a.name, b.name) == 0 &&
         a.flags == b.flags;
}

void codecVsBaseline(benchmark::State &state, bool fresh)
{
  CodecFields values[kCodecValues];
  for (int i = 0; i < kCodecValues; ++i)
    values[i] = codecFields(i);

  // Once false it stays false, so one differing pair marks the whole run.
  bool same = true;
  OvNetPacket reused;
  CodecFields fromPacket{};
  CodecFields fromBaseline{};
  char raw[128];
  runSideBySide(
      state, kCodecBatch, "packet",
      [&]() {
        for (int i = 0; i < kCodecBatch; ++i)
        {
          const CodecFields &f = values[i % kCodecValues];
          if (fresh)
          {
            // Allocation, construction and destruction all fall inside the timed batch, once per
            // message.
            std::unique_ptr<OvNetPacket> packet(new OvNetPacket);
            encodePacket(*packet, f);
            benchmark::DoNotOptimize(packet->getBuf());
            decodePacket(*packet, fromPacket);
          }
          else
          {
            reused.empty();
            encodePacket(reused, f);
            benchmark::DoNotOptimize(reused.getBuf());
            decodePacket(reused, fromPacket);
          }
          benchmark::DoNotOptimize(fromPacket);
        }
      },
      [&]() {
        for (int i = 0; i < kCodecBatch; ++i)
        {
          const CodecFields &f = values[i % kCodecValues];
          const size_t length = encodeBaseline(raw, sizeof(raw), f);
          benchmark::DoNotOptimize(raw);
          decodeBaseline(raw, length, fromBaseline);
          benchmark::DoNotOptimize(fromBaseline);
        }
      },
      [&]() { same = same && sameFields(fromPacket, fromBaseline); });
  // The comparison sees just the last message of each batch, the one from index 63. A difference
  // changes the label but doesn't stop the benchmark.
  state.SetLabel(same ? "same fields" : "FIELDS DIFFER");
}

void BM_NetPacketCodecReusedVsBaseline(benchmark::State &state) { codecVsBaseline(state, false); }
BENCHMARK(BM_NetPacketCodecReusedVsBaseline);

void BM_NetPacketCodecFreshVsBaseline(benchmark::State &state) { codecVsBaseline(state, true); }
BENCHMARK(BM_NetPacketCodecFreshVsBaseline);

} // namespace
