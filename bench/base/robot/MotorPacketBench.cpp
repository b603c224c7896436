// The robot's receiving path for the controller's motor packets: 100,000
// packets read from an in-memory device by the robot's packet receiver and
// handed to the robot's packet handling (its motor packet handler decodes
// each and moves the robot's poses), against a plain loop that finds the
// same packets in the same bytes by their sync bytes and checks their
// checksums. Both run in the same iteration in alternating batches; the
// counter "ratio" is the robot's time over the plain loop's. A second
// benchmark times the receiver alone against the same loop.

#include <benchmark/benchmark.h>

#include "SideBySide.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "ControllerPackets.h"
#include "OvDeviceConnection.h"
#include "OvLog.h"
#include "OvRobot.h"
#include "OvRobotPacketReceiver.h"

namespace
{

const int kPackets = 100000;

// All the bytes at once, handed out from a cursor: reading costs no more
// than a copy, as a driver's buffer would.
class FlatDevice : public OvDeviceConnection
{
public:
  explicit FlatDevice(std::vector<unsigned char> bytes) : myBytes(std::move(bytes)) {}
  void rewind() { myAt = 0; }

  int read(char *data, unsigned int size, unsigned int) override
  {
    const size_t count = std::min<size_t>(size, myBytes.size() - myAt);
    std::memcpy(data, myBytes.data() + myAt, count);
    myAt += count;
    return static_cast<int>(count);
  }
  int write(const char *, unsigned int size) override { return static_cast<int>(size); }
  int getStatus() override { return OPEN; }
  bool openSimple() override { return true; }
  const char *getOpenMessage(int) override { return ""; }
  OvTime getTimeRead(int) override { return OvTime(); }
  bool isTimeStamping() override { return false; }

private:
  std::vector<unsigned char> myBytes;
  size_t myAt = 0;
};

// Motor packets of a robot driving a slow curve, with every optional field.
std::vector<unsigned char> motorStream()
{
  std::vector<unsigned char> stream;
  ControllerPackets::MotorFields m;
  for (int i = 0; i < kPackets; i++)
  {
    m.x = static_cast<unsigned int>(i * 3) & 0x7FFF;
    m.y = static_cast<unsigned int>(i) & 0x7FFF;
    m.th = (i / 4) % 2048;
    m.leftVel = 200;
    m.rightVel = 220;
    m.battery = 125 + i % 3;
    m.rotVel = 35;
    m.latVel = 0;
    const ControllerPackets::Bytes packet = ControllerPackets::motor(m);
    stream.insert(stream.end(), packet.begin(), packet.end());
  }
  return stream;
}

// Sync bytes, count and checksum of every packet in the bytes; the number
// of good packets.
int plainScan(const std::vector<unsigned char> &bytes)
{
  int good = 0;
  const size_t size = bytes.size();
  size_t at = 0;
  while (at + 3 <= size)
  {
    if (bytes[at] != 0xFA || bytes[at + 1] != 0xFB)
    {
      at++;
      continue;
    }
    const size_t count = bytes[at + 2];
    if (count < 3 || at + 3 + count > size)
    {
      at++;
      continue;
    }
    const unsigned char *body = bytes.data() + at + 3;
    const size_t summed = count - 2;
    unsigned int sum = 0;
    size_t i = 0;
    for (; i + 1 < summed; i += 2)
      sum = (sum + (static_cast<unsigned int>(body[i]) << 8) + body[i + 1]) & 0xFFFF;
    if (i < summed)
      sum ^= body[i];
    if (body[summed] == (sum >> 8) && body[summed + 1] == (sum & 0xFF))
    {
      good++;
      at += 3 + count;
    }
    else
    {
      at++;
    }
  }
  return good;
}

void BM_MotorPacketsVsPlainScan(benchmark::State &state)
{
  OvLog::init(OvLog::StdErr, OvLog::Terse);
  const std::vector<unsigned char> bytes = motorStream();
  FlatDevice device(bytes);
  OvRobot robot("benchRobot", true, false);
  robot.setDeviceConnection(&device);
  OvRobotPacketReceiver *receiver = robot.getPacketReceiver();

  int handled = 0;
  int scanned = 0;
  runSideBySide(
      state, kPackets, "robot",
      [&] {
        handled = 0;
        while (OvRobotPacket *packet = receiver->receivePacket(0))
          handled += robot.handlePacket(packet) ? 1 : 0;
      },
      [&] { scanned = plainScan(bytes); }, [&] { device.rewind(); });
  if (handled != kPackets || scanned != kPackets)
    state.SkipWithError("not every packet was handled");
  state.counters["x_mm"] = robot.getX();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPackets);
}
BENCHMARK(BM_MotorPacketsVsPlainScan)->Unit(benchmark::kMillisecond);

// The receiver alone on the same bytes: how much of the above is finding
// and checking the packets.
void BM_MotorPacketReceiveVsPlainScan(benchmark::State &state)
{
  const std::vector<unsigned char> bytes = motorStream();
  FlatDevice device(bytes);
  OvRobotPacketReceiver receiver(&device, false, 0xFA, 0xFB);

  int received = 0;
  int scanned = 0;
  runSideBySide(
      state, kPackets, "receiver",
      [&] {
        received = 0;
        while (receiver.receivePacket(0) != nullptr)
          received++;
      },
      [&] { scanned = plainScan(bytes); }, [&] { device.rewind(); });
  if (received != kPackets || scanned != kPackets)
    state.SkipWithError("not every packet was received");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPackets);
}
BENCHMARK(BM_MotorPacketReceiveVsPlainScan)->Unit(benchmark::kMillisecond);

} // namespace
