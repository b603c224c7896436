// The robot's per-cycle path from behaviours to commands: 10,000 cycles of a
// robot holding 20 actions at 5 priorities (four each: a velocity that
// changes every cycle, a rotational velocity, two limits, an absolute
// heading), each cycle the action handler (the priority resolver firing all
// 20 and combining their desires) and the state reflector (turning the
// desire into controller commands written to an in-memory device). The
// baseline does the same arithmetic on flat arrays of plain numbers, without
// objects or virtual calls, and copies as many command bytes as the robot
// wrote. Both run in the same iteration in alternating batches; the counter
// "ratio" is the robot's time over the baseline's, "robot_ns" the time of
// one robot cycle.

#include <benchmark/benchmark.h>

#include "SideBySide.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "OvAction.h"
#include "OvDeviceConnection.h"
#include "OvLog.h"
#include "OvRobot.h"

namespace
{

const int kCycles = 10000;
const int kActions = 20;
const int kPriorities[] = {90, 70, 50, 30, 10};

// Takes every byte written and counts them; reads find nothing.
class SinkDevice : public OvDeviceConnection
{
public:
  int read(char *, unsigned int, unsigned int) override { return 0; }
  int write(const char *, unsigned int size) override
  {
    written += size;
    return static_cast<int>(size);
  }
  int getStatus() override { return OPEN; }
  bool openSimple() override { return true; }
  const char *getOpenMessage(int) override { return ""; }
  OvTime getTimeRead(int) override { return OvTime(); }
  bool isTimeStamping() override { return false; }

  long long written = 0;
};

// A robot marked connected without a handshake, its maxima as a real one's.
class BenchRobot : public OvRobot
{
public:
  BenchRobot() : OvRobot("benchRobot", true, false)
  {
    setAbsoluteMaxTransVel(1500);
    setAbsoluteMaxTransAccel(1000);
    setAbsoluteMaxTransDecel(1000);
    setAbsoluteMaxRotVel(300);
    setAbsoluteMaxRotAccel(300);
    setAbsoluteMaxRotDecel(300);
    setTransVelMax(1000);
    setTransAccel(800);
    setTransDecel(800);
    setRotVelMax(200);
    setRotAccel(200);
    setRotDecel(200);
    setConnected(true);
  }
  ~BenchRobot() override { setConnected(false); }
};

// The velocity action number index asks for in a cycle.
double velocityFor(int index, int cycle)
{
  return 100 + (cycle % 50) * 2 + index;
}

class BenchAction : public OvAction
{
public:
  BenchAction(int index, const int *cycle) : OvAction("bench"), myIndex(index), myCycle(cycle) {}
  OvActionDesired *fire(OvActionDesired) override
  {
    myDesired.reset();
    switch (myIndex % 4)
    {
    case 0:
      myDesired.setVel(velocityFor(myIndex, *myCycle), 0.3);
      break;
    case 1:
      myDesired.setRotVel(5 + myIndex % 3, 0.4);
      break;
    case 2:
      myDesired.setMaxTransVel(400 - myIndex * 5, 1.0, true);
      myDesired.setTransDecel(500 + myIndex, 1.0, true);
      break;
    default:
      myDesired.setHeading(myIndex * 10, 0.2);
      break;
    }
    return &myDesired;
  }
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

private:
  int myIndex;
  const int *myCycle;
  OvActionDesired myDesired;
};

// The baseline's one channel: value, strength and the averaging sums.
struct Flat
{
  double value = 0, strength = 0, sum = 0, strengths = 0;
};

inline void flatMerge(Flat &into, const Flat &level, bool limit, bool smaller)
{
  double other = level.strength;
  double old = into.strength;
  if (old + other > 1.0)
    other = 1.0 - old;
  into.strength = old + other;
  if (into.strength < 0.000001)
    return;
  if (limit)
    into.value = old >= 0.000001 && level.strength >= 0.000001
                     ? (smaller ? (level.value > into.value ? into.value : level.value)
                                : (into.value > level.value ? into.value : level.value))
                     : (level.strength >= 0.000001 ? level.value : into.value);
  else
    into.value = (old * into.value + level.value * other) / into.strength;
}

inline void flatEnd(Flat &level, bool limit)
{
  if (level.strengths < 0.000001)
  {
    level.strength = 0;
    return;
  }
  if (!limit)
    level.value = level.sum / level.strengths;
  level.strength = level.strengths > 1.0 ? 1.0 : level.strengths;
}

void BM_ActionCycleVsFlatArithmetic(benchmark::State &state)
{
  OvLog::init(OvLog::StdErr, OvLog::Terse);
  SinkDevice device;
  BenchRobot robot;
  robot.setDeviceConnection(&device);
  int cycle = 0;
  std::vector<std::unique_ptr<BenchAction>> actions;
  for (int i = 0; i < kActions; ++i)
  {
    actions.emplace_back(new BenchAction(i, &cycle));
    robot.addAction(actions.back().get(), kPriorities[i % 5]);
  }

  long long bytesPerBatch = 0;
  std::vector<char> commandBuffer(64);
  std::vector<char> wire(1 << 20);
  double sink = 0;
  runSideBySide(
      state, kCycles, "robot",
      [&] {
        const long long before = device.written;
        robot.lock();
        for (cycle = 0; cycle < kCycles; ++cycle)
        {
          robot.actionHandler();
          robot.stateReflector();
        }
        robot.unlock();
        bytesPerBatch = device.written - before;
      },
      [&] {
        // Channels: velocity, rotational velocity, heading change, maximum
        // velocity (limit), deceleration (limit, larger wins).
        for (int c = 0; c < kCycles; ++c)
        {
          Flat result[5];
          for (int p = 0; p < 5; ++p)
          {
            Flat level[5];
            for (int i = p; i < kActions; i += 5)
            {
              switch (i % 4)
              {
              case 0:
                level[0].sum += velocityFor(i, c) * 0.3;
                level[0].strengths += 0.3;
                break;
              case 1:
                level[1].sum += (5 + i % 3) * 0.4;
                level[1].strengths += 0.4;
                break;
              case 2:
                level[3].value = level[3].strengths > 0 ? std::min(level[3].value, 400.0 - i * 5) : 400.0 - i * 5;
                level[3].strengths += 1.0;
                level[4].value = level[4].strengths > 0 ? std::max(level[4].value, 500.0 + i) : 500.0 + i;
                level[4].strengths += 1.0;
                break;
              default:
                level[2].sum += (i * 10 - robot.getTh()) * 0.2;
                level[2].strengths += 0.2;
                break;
              }
            }
            for (int k = 0; k < 5; ++k)
            {
              flatEnd(level[k], k >= 3);
              flatMerge(result[k], level[k], k >= 3, k != 4);
            }
          }
          sink += result[0].value + result[1].value + result[2].value + result[3].value + result[4].value;
        }
        // The same command bytes, copied as a driver would.
        for (long long copied = 0; copied < bytesPerBatch; copied += 9)
          std::memcpy(wire.data() + (copied % (wire.size() - 64)), commandBuffer.data(), 9);
        benchmark::DoNotOptimize(wire.data());
      },
      [] {});
  benchmark::DoNotOptimize(sink);
  state.counters["bytes_per_cycle"] = static_cast<double>(bytesPerBatch) / kCycles;
  state.counters["vel_sent"] = robot.getActionDesired().getVel();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCycles);
}
BENCHMARK(BM_ActionCycleVsFlatArithmetic)->Unit(benchmark::kMillisecond);

} // namespace
