// The client robot commander sending commands, against writing the same
// bytes with the plain packet codec and handing them to the client base.
//
// BM_CommanderSendVsPlainCodec: a client connected over loopback to a server
// that lists the commands' requests; both sides run their own loop threads.
// Each batch sends 250 commands of five kinds (a pose, a drive, a goal name,
// a route from an index, a ratio drive); the subject goes through
// OvQClientRobotCommander::sendCommand, the baseline fills an OvNetPacket
// field by field with the same values and calls requestOnce under the same
// name. "ratio" is the subject's time over the baseline's. The commander's
// robotCommandSent events are delivered between the timed batches: that is
// the GUI thread's work, not the sender's.
//
//   taskset -c 2,3 ./toolkit_bench --benchmark_filter=CommanderSend

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQClientRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "SideBySide.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace
{
typedef OvQRobotCommands C;

const int kRounds = 50;
const int kKinds = 5;

class CountHandler : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvServerClient *) override {}
  void invoke(OvServerClient *, OvNetPacket *) override { ++received; }
  std::atomic<long> received{0};
};


const char *const kRequests[] = {"gotoPose", "driveJoystick", "gotoGoal", "patrolRouteFromIndex",
                                 "ratioDrive"};

void BM_CommanderSendVsPlainCodec(benchmark::State &state)
{
  ensureBenchApplication();
  const int oldLevel = OvLog::getLevel();
  OvLog::init(OvLog::None, OvLog::Terse);

  CountHandler handler;
  OvServerBase server(false, "BenchServer", false, "", "", false, false, false, false, false);
  for (const char *request : kRequests)
    server.addData(request, "a command", &handler, "", "");
  if (!server.open(0, "127.0.0.1"))
  {
    state.SkipWithError("the server could not open a port");
    return;
  }
  server.runAsync();
  OvClientBase client;
  if (!client.blockingConnect("127.0.0.1", static_cast<int>(server.getTcpPort()), false))
  {
    state.SkipWithError("no connection");
    return;
  }
  client.runAsync();

  std::unique_ptr<OvQClientRobotCommander> commander(
      new OvQClientRobotCommander(1, QStringLiteral("bench"), &client));
  const QString goal = QStringLiteral("Goal 12");
  const QString route = QStringLiteral("Route 3");
  long expected = 0;

  auto subject = [&] {
    for (int i = 0; i < kRounds; ++i)
    {
      commander->sendCommand(C::GO_TO_POINT, 1000 + i, -2000, 90);
      commander->sendCommand(C::DRIVE, -30, 250 + i);
      commander->sendCommand(C::GO_TO_GOAL, goal);
      commander->sendCommand(C::PATROL_ROUTE_FROM_INDEX, route, goal, i, 2);
      commander->sendCommand(C::RATIO_DRIVE, 50.0, -25.5 + i, 100.0, 0.0);
    }
  };
  auto baseline = [&] {
    for (int i = 0; i < kRounds; ++i)
    {
      OvNetPacket pose;
      pose.byte4ToBuf(1000 + i);
      pose.byte4ToBuf(-2000);
      pose.byte4ToBuf(90);
      client.requestOnce("gotoPose", &pose);
      OvNetPacket drive;
      drive.byte2ToBuf(static_cast<std::int16_t>(250 + i));
      drive.byte2ToBuf(-30);
      client.requestOnce("driveJoystick", &drive);
      OvNetPacket toGoal;
      toGoal.strToBuf(goal.toLatin1().constData());
      client.requestOnce("gotoGoal", &toGoal);
      OvNetPacket patrol;
      patrol.strToBuf(route.toLatin1().constData());
      patrol.byte4ToBuf(2);
      patrol.strToBuf(goal.toLatin1().constData());
      patrol.byte2ToBuf(static_cast<std::int16_t>(i));
      client.requestOnce("patrolRouteFromIndex", &patrol);
      OvNetPacket ratio;
      ratio.doubleToBuf(50.0);
      ratio.doubleToBuf(-25.5 + i);
      ratio.doubleToBuf(100.0);
      ratio.doubleToBuf(0.0);
      client.requestOnce("ratioDrive", &ratio);
    }
  };
  auto afterPair = [&] {
    QCoreApplication::sendPostedEvents(commander.get());
    // Let the server catch up, so that neither side finds a long queue.
    expected += 2L * kRounds * kKinds;
    for (int spins = 0; handler.received.load() < expected && spins < 200000; ++spins)
      std::this_thread::yield();
  };
  runSideBySide(state, kRounds * kKinds, "commander", subject, baseline, afterPair);
  state.SetItemsProcessed(state.iterations() * kRounds * kKinds);

  // No handler of the commander's is on the client: it may go at once.
  QCoreApplication::sendPostedEvents(commander.get());
  commander.reset();
  client.stopRunning();
  client.join();
  client.disconnect();
  server.stopRunning();
  server.join();
  server.close();
  OvLog::init(OvLog::None, static_cast<OvLog::LogLevel>(oldLevel));
}

BENCHMARK(BM_CommanderSendVsPlainCodec)->Unit(benchmark::kMicrosecond);
} // namespace
