// The robot producer handling "update" packets, the packet a robot sends
// most often (every 100 ms by default, for every robot of the fleet),
// against the plain packet codec reading the same fields from the same
// bytes: two texts, a battery value, the pose and three velocities.
//
// The producer's batch runs its handler over the packets as the client base
// would: under the producer's lock, with the robot data's setter storing the
// values under the data's own lock and queueing a change notice. The robot
// data has an observer, so the notice is real; the notices are delivered
// between the timed batches, as the GUI thread would. The baseline reads
// the fields with the packet's readers into locals and nothing else.
// Counter "ratio" is the producer's time over the codec's; the aim is 2x.
//
//   ./toolkit_bench --benchmark_filter=RobotProducer

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "SideBySide.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQClientRobotProducer.h"
#include "OvQRobotData.h"

#include <QCoreApplication>
#include <QObject>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const int kPackets = 256;
const int kRobotId = 9;


/// Drops Qt's warnings: with no robot toolkit registered the producer's
/// request interval is reported missing once.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

/// "update" packets of a robot on the move: every packet differs from the
/// one before, as the pose does.
std::vector<std::unique_ptr<OvNetPacket>> makeUpdatePackets()
{
  std::vector<std::unique_ptr<OvNetPacket>> packets;
  for (int i = 0; i < kPackets; ++i)
  {
    std::unique_ptr<OvNetPacket> packet(new OvNetPacket);
    packet->setCommand(300);
    packet->strToBuf(i % 8 == 0 ? "Stopped" : "Driving to goal");
    packet->strToBuf("Goto");
    packet->byte2ToBuf(static_cast<std::int16_t>(125 - i % 10));
    packet->byte4ToBuf(12000 + 13 * i);
    packet->byte4ToBuf(-3400 - 7 * i);
    packet->byte2ToBuf(static_cast<std::int16_t>(i % 360 - 180));
    packet->byte2ToBuf(static_cast<std::int16_t>(300 + i % 50));
    packet->byte2ToBuf(static_cast<std::int16_t>(i % 20 - 10));
    packet->byte2ToBuf(0);
    packet->finalizePacket();
    packets.push_back(std::move(packet));
  }
  return packets;
}

/// The fields of one packet as the codec alone reads them.
struct UpdateFields
{
  char status[512];
  char mode[512];
  double battery;
  int x;
  int y;
  double th;
  int vel;
  int rotVel;
  int latVel;
};

void decodeUpdate(OvNetPacket &packet, UpdateFields &fields)
{
  packet.resetRead();
  fields.status[0] = '\0';
  fields.mode[0] = '\0';
  packet.bufToStr(fields.status, sizeof fields.status);
  packet.bufToStr(fields.mode, sizeof fields.mode);
  fields.battery = packet.bufToByte2() / 10.0;
  fields.x = packet.bufToByte4();
  fields.y = packet.bufToByte4();
  fields.th = packet.bufToByte2();
  fields.vel = packet.bufToByte2();
  fields.rotVel = packet.bufToByte2();
  fields.latVel = packet.bufToByte2();
}

void BM_RobotProducerUpdateVsCodec(benchmark::State &state)
{
  ensureBenchApplication();
  QtMessageHandler previousHandler = qInstallMessageHandler(quietMessages);
  {
    std::vector<std::unique_ptr<OvNetPacket>> packets = makeUpdatePackets();

    // A client base that never connects: the producer finds no listed
    // request, so it reads "update" packets and its requests go nowhere.
    OvClientBase client;
    OvQClientRobotProducer producer(&client);
    OvQRobotData data(kRobotId, &producer);
    int notices = 0;
    QObject::connect(&data, &OvQDataSubject::dataChanged, [&notices] { ++notices; });
    producer.setRobotData(&data);
    QCoreApplication::sendPostedEvents();

    UpdateFields fields;
    runSideBySide(
      state, kPackets, "producer",
      [&]() {
        for (const std::unique_ptr<OvNetPacket> &packet : packets)
        {
          packet->resetRead();
          producer.handleUpdatePacket(packet.get());
        }
      },
      [&]() {
        for (const std::unique_ptr<OvNetPacket> &packet : packets)
        {
          decodeUpdate(*packet, fields);
          benchmark::DoNotOptimize(fields);
        }
      },
      [&]() { QCoreApplication::sendPostedEvents(); });

    int x = 0;
    data.getPose(&x, nullptr, nullptr);
    if (x != fields.x || !data.isInitialized() || notices == 0)
      state.SkipWithError("the robot data does not hold the last packet");
    producer.stopProduction();
    QCoreApplication::sendPostedEvents();
  }
  qInstallMessageHandler(previousHandler);
}
BENCHMARK(BM_RobotProducerUpdateVsCodec);

} // namespace
