// The map producer of a robot connection downloading its map: the map name,
// then the map's packets in the four forms (text lines, binary point and
// line blocks, the multi-scan and the extended form), the "mapUpdated"
// notices, and the processing of what arrived once a form ended the map.
// The producer runs on a client base connected over a socket pair to a
// server that lists every map request; the events it posts (binary packets,
// map creation, processing) are delivered after each packet.
//
// Input: one byte that picks the richest request the server lists (bit 0
// "getMapBinary", bit 1 "getMapMultiScans", bit 2
// "getMapWithMaxCategory"; "getMap" always), then records of a name
// selector (1 byte, taken modulo the names), a data length (2 bytes, low
// first) and that many data bytes. The map name "fuzz.map" comes first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "FuzzSupport.h"
#include "FuzzToolkit.h"
#include "OvQClientMapProducer.h"
#include "OvQEnv.h"
#include "OvQMapId.h"

namespace
{
const char *const MAP_NAME = "fuzz.map";
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::startToolkit();
  // A robot that leaves its map takes the map data with it, so that no map
  // data outlives the input that made it.
  OvQEnv::getIt()->setDeleteOrphanMapData(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t flags = input.u8();
  fuzz::RobotClient robot(fuzz::mapDownloadNames(flags));
  if (!robot.connected())
    return 0;
  {
    std::unique_ptr<OvQClientMapProducer> producer(
        new OvQClientMapProducer(fuzz::ROBOT_ID, robot.client(), false));
    producer->startProduction();
    robot.service();
    robot.deliver("getMapName", std::string(MAP_NAME) + '\0');
    fuzz::processEvents();

    robot.deliverRecords(input, 1024, fuzz::processEvents);
    producer->stopProduction();
    producer.reset();
  }
  OvQEnv *env = OvQEnv::getIt();
  env->clearRobotMap(fuzz::ROBOT_ID);
  env->deleteMapData(OvQMapId(QString::fromLatin1(MAP_NAME)));
  fuzz::processEvents();
  return 0;
}
