// The client producers' packet handlers, fed as a robot server's packets.
// Every producer of a robot connection is made and given its data, on a
// client base connected over a socket pair to a server that lists their
// request names; the input's records then go to the client as packets of
// those names, and the events the handlers post are delivered after each.
//
// Input: one flag byte (bit 0: the robot values come as "updateNumbers"
// and "updateStrings" instead of "update"; bit 1: the task list is the
// plain one), then records of a name selector (1 byte, taken modulo the
// names), a data length (2 bytes, low first) and that many data bytes.
// The camera "Cam1" is announced before the records so that its camera and
// video producers exist; the records may announce other cameras.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "FuzzSupport.h"
#include "FuzzToolkit.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQClientActionData.h"
#include "OvQClientCameraCollectionProducer.h"
#include "OvQClientCameraProducer.h"
#include "OvQClientClientActionProducer.h"
#include "OvQClientCommMonitorProducer.h"
#include "OvQClientDockingStatusProducer.h"
#include "OvQClientMappingStatusProducer.h"
#include "OvQClientRobotAuxPolyProducer.h"
#include "OvQClientRobotAuxTextProducer.h"
#include "OvQClientRobotCommander.h"
#include "OvQClientRobotProducer.h"
#include "OvQClientRobotStatusProducer.h"
#include "OvQClientRobotTaskListProducer.h"
#include "OvQClientRouteListProducer.h"
#include "OvQClientSubRobotListProducer.h"
#include "OvQClientVideoProducer.h"
#include "OvQCommMonitorData.h"
#include "OvQDockingStatusData.h"
#include "OvQMappingStatusData.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRouteListData.h"
#include "OvQSubRobotListData.h"
#include "OvQTaskListData.h"
#include "OvQVideoData.h"

namespace
{
/// Little-endian fields and zero-terminated texts.
struct Bytes
{
  std::string text;
  Bytes &u8(unsigned value)
  {
    text += static_cast<char>(value & 0xff);
    return *this;
  }
  Bytes &u16(unsigned value) { return u8(value).u8(value >> 8); }
  Bytes &u32(std::uint32_t value) { return u16(value & 0xffff).u16(value >> 16); }
  Bytes &str(const char *value)
  {
    text += value;
    text += '\0';
    return *this;
  }
};

/// The camera list that announces "Cam1" with its requests.
std::string cameraList()
{
  const char *const commands[][2] = {
    {"getCameraData", "getCameraDataCam1"},         {"getCameraInfo", "getCameraInfoCam1"},
    {"getCameraDataInt", "getCameraDataIntCam1"},   {"getCameraInfoInt", "getCameraInfoIntCam1"},
    {"getCameraModeList", "getCameraModeListCam1"}, {"cameraModeUpdated", "cameraModeUpdatedCam1"},
    {"getPicture", "getPictureCam1"}};
  Bytes bytes;
  bytes.u16(1).str("Cam1").str("PTZ").str("Front").str("Camera");
  bytes.u16(sizeof(commands) / sizeof(commands[0]));
  for (const auto &command : commands)
    bytes.str(command[0]).str(command[1]).u32(100);
  bytes.u16(0);
  return bytes.text;
}

/// A producer with its data; the producer stops and goes first.
template <class Producer, class Data> struct Pair
{
  std::unique_ptr<Producer> producer;
  std::unique_ptr<Data> data;
  ~Pair()
  {
    if (producer)
      producer->stopProduction();
    fuzz::processEvents();
    producer.reset();
    data.reset();
    fuzz::processEvents();
  }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::startToolkit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t flags = input.u8();
  fuzz::RobotClient robot(fuzz::producerNames(flags));
  if (!robot.connected())
    return 0;
  OvClientBase *client = robot.client();
  const int id = fuzz::ROBOT_ID;

  {
    Pair<OvQClientRobotProducer, OvQRobotData> values;
    values.producer.reset(new OvQClientRobotProducer(client));
    values.data.reset(new OvQRobotData(id, values.producer.get()));
    values.producer->setRobotData(values.data.get());

    Pair<OvQClientRobotStatusProducer, OvQRobotStatusData> status;
    status.producer.reset(new OvQClientRobotStatusProducer(client));
    status.data.reset(new OvQRobotStatusData(id, status.producer.get()));
    status.producer->setRobotStatusData(status.data.get());

    Pair<OvQClientDockingStatusProducer, OvQDockingStatusData> docking;
    docking.producer.reset(new OvQClientDockingStatusProducer(client));
    docking.data.reset(new OvQDockingStatusData(id, docking.producer.get()));
    docking.producer->setDockingStatusData(docking.data.get());

    Pair<OvQClientMappingStatusProducer, OvQMappingStatusData> mapping;
    mapping.producer.reset(new OvQClientMappingStatusProducer(client));
    mapping.data.reset(new OvQMappingStatusData(id, mapping.producer.get()));
    mapping.producer->setMappingStatusData(mapping.data.get());

    Pair<OvQClientRobotAuxPolyProducer, OvQRobotAuxPolyData> polys[3];
    const char *const polyNames[] = {"getLocPoints", "getPath", "getSensorCurrent"};
    for (int i = 0; i < 3; ++i)
    {
      polys[i].producer.reset(
          new OvQClientRobotAuxPolyProducer(client, polyNames[i], i < 2 ? -1 : 500, i < 2));
      polys[i].data.reset(new OvQRobotAuxPolyData(id, polys[i].producer.get()));
      polys[i].producer->setPolyData(polys[i].data.get());
    }

    Pair<OvQClientRobotAuxTextProducer, OvQRobotAuxTextData> text;
    text.producer.reset(new OvQClientRobotAuxTextProducer(client));
    text.data.reset(new OvQRobotAuxTextData(id, text.producer.get()));
    text.producer->setTextData(text.data.get());

    Pair<OvQClientSubRobotListProducer, OvQSubRobotListData> subRobots;
    subRobots.producer.reset(new OvQClientSubRobotListProducer(QStringLiteral("central"), client));
    subRobots.data.reset(new OvQSubRobotListData(id, subRobots.producer.get()));
    subRobots.producer->setSubRobotListData(subRobots.data.get());

    Pair<OvQClientClientActionProducer, OvQClientActionData> actions;
    actions.producer.reset(new OvQClientClientActionProducer(client));
    actions.data.reset(new OvQClientActionData(id));
    actions.producer->setClientActionData(actions.data.get());

    Pair<OvQClientCommMonitorProducer, OvQCommMonitorData> comm;
    comm.producer.reset(new OvQClientCommMonitorProducer(client));
    // A clock that stands still: the target waits on no time.
    comm.data.reset(new OvQCommMonitorData(id, comm.producer.get(), [] { return qint64(1000); }));
    comm.producer->setCommMonitorData(comm.data.get());

    Pair<OvQClientRobotTaskListProducer, OvQTaskListData> tasks;
    tasks.producer.reset(
        new OvQClientRobotTaskListProducer(id, client, QStringLiteral("getRobotTaskList")));
    tasks.data.reset(new OvQTaskListData(id, tasks.producer.get()));
    tasks.producer->setTaskListData(tasks.data.get());

    Pair<OvQClientRouteListProducer, OvQRouteListData> routes;
    routes.producer.reset(new OvQClientRouteListProducer(id, client));
    routes.data.reset(new OvQRouteListData(id, routes.producer.get()));
    routes.producer->setRouteListData(routes.data.get());

    Pair<OvQClientCameraCollectionProducer, OvQCameraCollectionData> cameras;
    cameras.producer.reset(new OvQClientCameraCollectionProducer(client));
    cameras.data.reset(new OvQCameraCollectionData(id, cameras.producer.get()));
    cameras.producer->setCameraCollectionData(cameras.data.get());
    fuzz::processEvents();
    robot.deliver("getCameraList", cameraList());
    fuzz::processEvents();

    Pair<OvQClientCameraProducer, OvQCameraData> camera;
    camera.producer.reset(
        new OvQClientCameraProducer(QStringLiteral("Cam1"), cameras.data.get(), client));
    camera.data.reset(
        new OvQCameraData(id, QStringLiteral("Cam1"), camera.producer.get()));
    camera.producer->setCameraData(camera.data.get());

    Pair<OvQClientVideoProducer, OvQVideoData> video;
    video.producer.reset(
        new OvQClientVideoProducer(QStringLiteral("Cam1"), cameras.data.get(), client));
    video.data.reset(new OvQVideoData(id, QStringLiteral("Cam1"), video.producer.get()));
    video.producer->setVideoData(video.data.get());
    fuzz::processEvents();

    // The commander follows the modes; it goes with destroy().
    OvQClientRobotCommander *commander =
        new OvQClientRobotCommander(id, QStringLiteral("fuzz"), client);
    fuzz::processEvents();

    robot.deliverRecords(input, 256, fuzz::processEvents);
    commander->destroy();
    fuzz::processEvents();
    // The pairs stop and go in the reverse order of their making.
  }
  fuzz::processEvents();
  return 0;
}
