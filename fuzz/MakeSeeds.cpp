// Writes the binary seeds of the fuzz targets into <corpus dir>/<target>/:
//   fuzz_make_seeds fuzz/corpus
// The text targets' seeds are written by hand. Run it again when a format
// or the shared server or map changes.

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ControllerPackets.h"
#include "FuzzMap.h"
#include "FuzzNetAudio.h"
#include "FuzzServer.h"
#include "FuzzSupport.h"
#include "FuzzToolkit.h"
#include "OvArgumentBuilder.h"
#include "OvMD5Calculator.h"
#include "OvMapChangeDetails.h"
#include "OvMapChanger.h"
#include "OvMapId.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"
#include "Speex.h"

namespace
{
std::string ourCorpus;

/// Little-endian fields and zero-terminated texts, as the packets carry them.
class Bytes
{
public:
  Bytes &u8(unsigned value)
  {
    myText += static_cast<char>(value & 0xff);
    return *this;
  }
  Bytes &u16(unsigned value) { return u8(value).u8(value >> 8); }
  Bytes &u32(std::uint32_t value) { return u16(value & 0xffff).u16(value >> 16); }
  Bytes &str(const std::string &text)
  {
    myText += text;
    myText += '\0';
    return *this;
  }
  Bytes &raw(const std::string &bytes)
  {
    myText += bytes;
    return *this;
  }
  /// A packet record: command, length, data.
  Bytes &record(unsigned command, const Bytes &data)
  {
    return u16(command).u16(static_cast<unsigned>(data.text().size())).raw(data.text());
  }
  const std::string &text() const { return myText; }

private:
  std::string myText;
};

void seed(const char *target, const char *name, const std::string &bytes)
{
  const std::string dir = ourCorpus + "/" + target;
  mkdir(dir.c_str(), 0755);
  if (!fuzz::writeFile(dir + "/" + name, bytes))
  {
    fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
    exit(1);
  }
}

std::string wire(unsigned command, const Bytes &data)
{
  fuzz::PacketRecord record;
  record.command = static_cast<std::uint16_t>(command);
  record.data = data.text();
  return fuzz::wireBytes(record);
}

void packetSeeds()
{
  const std::string intro =
      wire(2, Bytes().str("Tolvane test server").u16(0).u32(7).u32(9).str("seed"));
  const std::string connected = wire(5, Bytes());
  seed("fuzz_tcp_receiver", "intro_and_connected",
       Bytes().u8(0).u8(0).raw(intro).raw(connected).text());
  seed("fuzz_tcp_receiver", "split_one_byte_at_a_time",
       Bytes().u8(0).u8(1).raw(intro).raw(connected).text());
  seed("fuzz_tcp_receiver", "junk_between_packets",
       Bytes().u8(2).u8(0).raw(intro).raw(std::string("\x0f\x0c\x05\x00junk", 8))
           .raw(connected).text());
  std::string badChecksum = connected;
  badChecksum[badChecksum.size() - 1] ^= 0x55;
  seed("fuzz_tcp_receiver", "bad_checksum_and_length",
       Bytes().u8(0).u8(1).raw(badChecksum)
           .raw(std::string("\x0f\x0c\x03\x00\x0f\x0c\xff\x7f", 8)).raw(intro).text());

  // UDP: flag 1 makes a good packet of the bytes, flag 0 sends them as they are.
  seed("fuzz_udp_receiver", "good_and_bad",
       Bytes().u8(1).u16(10).raw(Bytes().u16(300).str("udp").u32(42).text())
           .u8(0).u16(static_cast<unsigned>(intro.size())).raw(intro)
           .u8(0).u16(static_cast<unsigned>(badChecksum.size())).raw(badChecksum)
           .text());
  seed("fuzz_udp_receiver", "short_datagrams",
       Bytes().u8(0).u16(3).raw("\x0f\x0c\x08")
           .u8(0).u16(6).raw(std::string("\x0f\x0c\x40\x00\x01\x00", 6))
           .u8(1).u16(0).text());

  // Field readers: operation count, operations, layout byte, data.
  const std::string ops("\x00\x01\x02\x53\x0c\x05\x06\xfb\x03\x29", 10);
  seed("fuzz_packet_fields", "every_reader",
       Bytes().u8(static_cast<unsigned>(ops.size())).raw(ops).u8(0x21)
           .raw(Bytes().u8(7).u16(300).u32(70000).str("text").str("3.25").str("INF").text())
           .text());
  seed("fuzz_packet_fields", "text_longer_than_buffer",
       Bytes().u8(3).raw(std::string("\x03\x0b\x03", 3)).u8(0)
           .raw(std::string(300, 'a')).text());
  seed("fuzz_packet_fields", "no_terminator",
       Bytes().u8(2).raw(std::string("\xfb\x13", 2)).u8(0x32).raw("abcdefgh").text());
}

std::string controller(const ControllerPackets::Bytes &bytes)
{
  return std::string(bytes.begin(), bytes.end());
}

void robotSeeds()
{
  // The controller's line: an options byte (bits 0-1 the parameters, 2 a
  // heading correction, 3 asking again for the configuration, 4 an
  // allocating receiver, 5 reconnecting after a reset), the arrival size
  // (0: one arrival) and the bytes.
  using ControllerPackets::ConfigFields;
  using ControllerPackets::MotorFields;
  using ControllerPackets::Writer;
  using ControllerPackets::frame;
  MotorFields motor;
  motor.x = 1000;
  motor.y = 2000;
  motor.th = 300;
  motor.leftVel = 150;
  motor.rightVel = 250;
  motor.sonars = {{0, 500}, {7, 1200}, {15, 5000}};
  const std::string config = controller(ControllerPackets::config(ConfigFields()));
  const std::string io = controller(ControllerPackets::io({0x11, 0x22}, {0x33}, {100, 4095, 0x8001}));
  const std::string encoder = controller(ControllerPackets::encoder(-123456, 7890123));
  seed("fuzz_robot_packets", "config_motor_io_encoder",
       Bytes().u8(0x02).u8(0).raw(config).raw(controller(ControllerPackets::motor(motor)))
           .raw(io).raw(encoder).text());

  // Junk before a packet, a bad checksum, a stray first sync byte, and a
  // packet cut off at the end, one byte an arrival.
  std::string bad = controller(ControllerPackets::motor(motor));
  bad[bad.size() - 1] ^= 0x5a;
  MotorFields second = motor;
  second.id = 0x33;
  second.optionalFields = 2;
  const std::string cut = controller(ControllerPackets::motor(second)).substr(0, 20);
  seed("fuzz_robot_packets", "junk_bad_checksum_and_cut",
       Bytes().u8(0x11).u8(1).raw("úû junk").raw(bad).raw("úúû")
           .raw(controller(ControllerPackets::motor(second))).raw(encoder).raw(cut).text());

  // A reset in the middle; the robot reconnects and asks again.
  std::vector<unsigned int> digitalIn(100, 0xa5);
  std::vector<unsigned int> digitalOut(50, 0x5a);
  std::vector<unsigned int> analogs(40, 1234);
  ConfigFields other;
  other.type = std::string(100, 't');
  other.hasHighTemperatureShutdown = false;
  seed("fuzz_robot_packets", "reset_and_reconnect",
       Bytes().u8(0x2c).u8(7).raw(config).raw(controller(ControllerPackets::motor(motor)))
           .raw(controller(frame(0xff))).raw(controller(ControllerPackets::config(other)))
           .raw(controller(ControllerPackets::io(digitalIn, digitalOut, analogs))).raw(io)
           .text());

  // Counts that claim more than the data holds: a motor packet with a
  // negative sonar count and no optional fields, IO counts past the data,
  // a configuration cut after its texts, and packets of counts 0 to 3.
  MotorFields bare = motor;
  bare.negativeSonarCount = true;
  bare.optionalFields = 0;
  seed("fuzz_robot_packets", "counts_past_the_data",
       Bytes().u8(0x03).u8(5).raw(controller(frame(0x20, Writer().str("Tarsel").str("m2re").data())))
           .raw(controller(ControllerPackets::motor(bare)))
           .raw(controller(frame(0xf0, Writer().u8(200).u8(1).u8(2).data())))
           .raw(controller(frame(0xf0, Writer().u8(0).u8(0).u8(130).u16(7).data())))
           .raw(controller(frame(0x90, Writer().u16(5).data())))
           .raw(std::string("\xfa\xfb\x00\xfa\xfb\x01\x20\xfa\xfb\x02\x00\x00", 12))
           .raw(controller(frame(0x32)))
           .text());
}

void clientSeeds()
{
  // Records: command, length, data; every one becomes a packet to the client.
  const Bytes intro = Bytes().str("Tolvane test server").u16(0).u32(7).u32(9).str("seed");
  const Bytes list = Bytes()
                         .u16(4)
                         .u16(300).str("alpha").str("first item")
                         .u16(301).str("beta").str("second item")
                         .u16(302).str("gamma").str("third item")
                         .u16(303).str("alpha").str("the same name again");
  const Bytes argRet = Bytes().u16(2).u16(300).str("string").str("string")
                           .u16(301).str("").str("int");
  const Bytes groups = Bytes().u16(1).u16(300).str("Map").str("RETURN_SINGLE|SLOW");
  Bytes handshake = Bytes()
                        .record(2, intro)
                        .record(5, Bytes())
                        .record(129, list)
                        .record(131, argRet)
                        .record(133, groups)
                        .record(300, Bytes().str("hello").u32(5).str("2.5"))
                        .record(301, Bytes().u32(1))
                        .record(7, Bytes())
                        .record(4, Bytes())
                        .record(130, Bytes().u16(304).str("epsilon").str("single"))
                        .record(302, Bytes());
  seed("fuzz_client_connection", "handshake_list_and_data", handshake.text());
  seed("fuzz_client_connection", "rejected",
       Bytes().record(2, intro).record(6, Bytes().u16(1).str("bad user")).text());
  seed("fuzz_client_connection", "udp_port_announced",
       Bytes()
           .record(2, Bytes().str("v").u16(7272).u32(1).u32(2).str(std::string(90, 's')))
           .record(5, Bytes())
           .record(3, Bytes().u32(2))
           .record(129, Bytes().u16(1).u16(400).str("alpha").str("d"))
           .record(400, Bytes().str("x"))
           .record(1, Bytes())
           .text());
  seed("fuzz_client_connection", "out_of_order",
       Bytes().record(129, list).record(5, Bytes()).record(2, intro).record(2, intro)
           .record(6, Bytes().u16(2).str("central")).text());
}

void serverSeeds()
{
  fuzz::FuzzServer fuzzServer(false);
  OvServerBase *server = fuzzServer.server();
  const unsigned alpha = server->findCommandFromName("alpha");
  const unsigned beta = server->findCommandFromName("beta");
  const unsigned gamma = server->findCommandFromName("gamma");
  const unsigned delta = server->findCommandFromName("delta");
  const unsigned ident = server->findCommandFromName("identSetSelfIdentifier");

  // The login answer: server key, seed (none) and password, digested.
  OvMD5Calculator md5;
  md5.append(fuzz::SERVER_PASSWORD);
  const std::string digest(reinterpret_cast<const char *>(md5.getDigest()), 16);
  const Bytes login = Bytes().u16(0).str(fuzz::SERVER_USER).raw(digest);
  const Bytes anyLogin = Bytes().u16(0).str("guest").raw(std::string(16, '\0'));

  // Flag byte first: bit 0 picks the server with a user list.
  Bytes session = Bytes()
                      .u8(0)
                      .record(2, anyLogin)
                      .record(5, Bytes())
                      .record(129, Bytes().u16(alpha).u32(0xffffffff).str("once"))
                      .record(129, Bytes().u16(beta).u32(100).u32(3).str("1.5"))
                      .record(alpha, Bytes().str("direct"))
                      .record(gamma, Bytes())
                      .record(delta, Bytes())
                      .record(ident, Bytes())
                      .record(130, Bytes().u16(beta))
                      .record(1, Bytes());
  seed("fuzz_server_connection", "login_requests_and_commands", session.text());
  seed("fuzz_server_connection", "user_list_login",
       Bytes().u8(1).record(2, login)
           .record(129, Bytes().u16(gamma).u32(0xffffffff))
           .record(alpha, Bytes().str("in group")).text());
  seed("fuzz_server_connection", "user_list_refuses",
       Bytes().u8(1).record(2, anyLogin).record(alpha, Bytes().str("x")).text());
  seed("fuzz_server_connection", "before_login_and_short",
       Bytes().u8(0).record(alpha, Bytes()).record(129, Bytes().u16(alpha))
           .record(2, Bytes().u16(1)).record(3, Bytes().u32(0)).record(4, Bytes()).text());
}

/// Toolkit records: a name selector, a data length and the data.
class Records
{
public:
  explicit Records(std::vector<std::string> names) : myNames(std::move(names)) {}
  Records &flags(unsigned value)
  {
    myBytes.u8(value);
    return *this;
  }
  Records &add(const std::string &name, const Bytes &data = Bytes())
  {
    myBytes.u8(fuzz::selectorOf(myNames, name))
        .u16(static_cast<unsigned>(data.text().size()))
        .raw(data.text());
    return *this;
  }
  const std::string &text() const { return myBytes.text(); }

private:
  std::vector<std::string> myNames;
  Bytes myBytes;
};

void producerSeeds()
{
  const char *const target = "fuzz_toolkit_producers";
  Records status(fuzz::producerNames(0));
  status.flags(0)
      .add("physicalInfo", Bytes().str("Lumo").str("m2rb").u16(500).u16(300).u16(250).u8(1))
      .add("batteryInfo", Bytes().str("11.8").str("10.9"))
      .add("temperatureInfo", Bytes().u8(60).u8(70))
      .add("update", Bytes().str("Stopped").str("Idle").u16(125).u32(1000).u32(2000).u16(90)
                         .u16(300).u16(10).u16(0).u8(25))
      .add("getSafeDrive", Bytes().u8(0))
      .add("waitState", Bytes().u32(5))
      .add("pauseState", Bytes().u8(1))
      .add("pathPlannerStatus", Bytes().str("Planning"))
      .add("goalName", Bytes().str("Bay 3"))
      .add("queryMotors", Bytes().u8(1))
      .add("getLocState", Bytes().u8(1).u16(500))
      .add("getAutoDock", Bytes().u8(1))
      .add("simpleCallState", Bytes().u8(0).str("").str("").u8(0))
      .add("simpleCallCompleted", Bytes().u8(0))
      .add("modeBusyChanged", Bytes().u8(1))
      .add("idleProcessingPending", Bytes().u8(0))
      .add("mapChangesInProgress", Bytes().u8(1))
      .add("dockInfo", Bytes().u8(2).u8(1).u16(30))
      .add("mappingStatus", Bytes().str("Warehouse 2"))
      .add("mappingStart", Bytes().u8(0))
      .add("mappingEnd", Bytes().u8(0));
  seed(target, "robot_status_docking_mapping", status.text());

  Records split(fuzz::producerNames(1));
  split.flags(1)
      .add("updateNumbers", Bytes().u16(125).u32(1000).u32(2000).u16(90).u16(300).u16(10).u16(0))
      .add("updateStrings", Bytes().str("Stopped").str("Idle"))
      .add("getStringsInfo", Bytes().u16(2).str("Speed").u16(20).str("Task").u16(40))
      .add("getStrings", Bytes().str("300 mm/s").str("Patrol"))
      .add("getLocPoints", Bytes().u16(2).u32(10).u32(20).u32(30).u32(40))
      .add("getPath", Bytes().u16(1).u32(3).u32(4))
      .add("getSensorCurrent", Bytes().u32(2).u32(100).u32(200).u32(0xffffff00).u32(5))
      .add("getHeartbeatInterval", Bytes().str("1.5"))
      .add("heartbeatTcp")
      .add("heartbeatUdp")
      .add("ackCommTcp")
      .add("beep")
      .add("requestClientScreenshot", Bytes().str("front door"))
      .add("getModeDataList", Bytes().u32(0xffffffff).str("Go").str("dock").str("Idle")
                                  .str("undock"))
      .add("getModeInfo", Bytes().str("Go").u8(1).u8(0))
      .add("setMOTD", Bytes().u8(0));
  seed(target, "split_values_text_drawings_comm", split.text());

  Records lists(fuzz::producerNames(0));
  lists.flags(0)
      .add("clientList", Bytes().u16(2).str("alpha.host").u16(7272).str("Alpha")
                             .str("beta.host").u16(7301).str("Beta"))
      .add("getClientMapNames", Bytes().str("Alpha").str("warehouse.map"))
      .add("clientAdded", Bytes().str("gamma.host").u16(7272).str("Gamma"))
      .add("clientMapUpdated", Bytes().str("Gamma").str("dock.map"))
      .add("clientRemoved", Bytes().str("beta.host").u16(7301).str("Beta"))
      .add("getRoutes", Bytes().str("Loop").str("Bay 1").str("Bay 2"))
      .add("getRoutes", Bytes().str("Back").str("Dock"))
      .add("getRoutes")
      .add("patrolInProgress", Bytes().str("Loop").u32(7).u8(9).u8(1))
      .add("gotoGoalInProgress", Bytes().str("Bay 1"))
      .add("patrolResumable", Bytes().str("Loop").u8(2))
      .add("routesUpdated")
      .add("getRobotTaskList", Bytes().str("dock").str("Docks the robot").str("Move").u16(0))
      .add("getRobotTaskList", Bytes().str(""));
  seed(target, "sub_robots_routes_tasks", lists.text());

  Records cameras(fuzz::producerNames(2));
  cameras.flags(2)
      .add("getCameraDataCam1", Bytes().u16(1250).u16(0xfed4).u16(100))
      .add("getCameraDataIntCam1", Bytes().u32(1250).u32(0xfffffed4).u32(100))
      .add("getCameraInfoCam1", Bytes().u16(0xff00).u16(100).u16(0xffe0).u16(20).u16(1).u16(20)
                                    .u16(1).u16(1))
      .add("getCameraModeListCam1", Bytes().u16(2).str("Fixed").str("Follow").str("Follow"))
      .add("cameraModeUpdatedCam1", Bytes().str("Fixed"))
      .add("getPictureCam1", Bytes().u16(2).u16(2).raw("abcd"))
      .add("cameraParamUpdated", Bytes().str("Cam1").str("Brightness").u32(41).str(""))
      .add("setCameraParams", Bytes().str("Cam1").str("Contrast").u32(9).str(""))
      .add("getTaskList", Bytes().str("wander").str("Wanders").u16(0))
      .add("cameraListUpdated");
  seed(target, "camera_and_plain_tasks", cameras.text());
}

/// The lines of a map text, without their line ends.
std::vector<std::string> mapLines(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line))
    lines.push_back(line);
  return lines;
}

const char *const DOWNLOAD_MAP =
    "2D-Map-Ex2\n"
    "Sources: Laser Sonar\n"
    "LaserMinPos: -1000 -2000\n"
    "LaserMaxPos: 3000 4000\n"
    "LaserNumPoints: 3\n"
    "LaserNumLines: 2\n"
    "SonarMinPos: 10 20\n"
    "SonarMaxPos: 30 40\n"
    "SonarNumPoints: 2\n"
    "MapInfo: GoalType \"Name=Goal\"\n"
    "Vivaz: Goal 1000 2000 90.000000 \"front door\" ICON \"Goal1\"\n"
    "Vivaz: Dock 200 300 180.000000 \"\" ICON \"Dock1\"\n"
    "Laser_LINES\n"
    "-500 -500 2500 2500\n"
    "0 0 100 100\n"
    "Laser_DATA\n"
    "-1000 -2000\n"
    "3000 4000\n"
    "0 0\n"
    "Sonar_DATA\n"
    "10 20\n"
    "30 40\n";

/// The map's packets in the block forms: text lines, then blocks of
/// points or segments after each section marker, a zero count ending each
/// section (the binary form ends only its lines sections so, and the map
/// with its last points block), and an empty packet ending the
/// multi-scan form.
void blockRecords(Records *records, const char *request, bool isMultiScan)
{
  std::vector<std::vector<std::int32_t>> items;
  int kind = 0;
  auto flush = [&](bool isLast) {
    if (kind == 0)
      return;
    Bytes block;
    block.u32(static_cast<std::uint32_t>(items.size()));
    for (const std::vector<std::int32_t> &item : items)
      for (std::int32_t value : item)
        block.u32(static_cast<std::uint32_t>(value));
    records->add(request, block);
    if (isMultiScan || kind == 1 || isLast)
      records->add(request, Bytes().u32(0));
    items.clear();
  };
  for (const std::string &line : mapLines(DOWNLOAD_MAP))
  {
    const bool isLines = line.size() >= 5 && line.compare(line.size() - 5, 5, "LINES") == 0;
    const bool isData = line.size() >= 4 && line.compare(line.size() - 4, 4, "DATA") == 0;
    if (isLines || isData)
    {
      flush(false);
      kind = isLines ? 1 : 2;
      records->add(request, Bytes().str(line));
      continue;
    }
    if (kind == 0)
    {
      records->add(request, Bytes().str(line));
      continue;
    }
    std::istringstream values(line);
    std::vector<std::int32_t> item;
    std::int32_t value = 0;
    while (values >> value)
      item.push_back(value);
    items.push_back(item);
  }
  flush(true);
  if (isMultiScan)
    records->add(request);
}

void mapDownloadSeeds()
{
  const char *const target = "fuzz_toolkit_map_download";
  Records text(fuzz::mapDownloadNames(0));
  text.flags(0);
  for (const std::string &line : mapLines(DOWNLOAD_MAP))
    text.add("getMap", Bytes().str(line));
  text.add("getMap", Bytes().str(""));
  // An update asks for the map again, which comes once more.
  text.add("mapUpdated");
  for (const std::string &line : mapLines(DOWNLOAD_MAP))
    text.add("getMap", Bytes().str(line));
  text.add("getMap", Bytes().str(""));
  seed(target, "text_lines_and_update", text.text());

  Records binary(fuzz::mapDownloadNames(1));
  binary.flags(1);
  blockRecords(&binary, "getMapBinary", false);
  seed(target, "binary_blocks", binary.text());

  Records multi(fuzz::mapDownloadNames(2));
  multi.flags(2);
  blockRecords(&multi, "getMapMultiScans", true);
  seed(target, "multi_scan_blocks", multi.text());

  Records extended(fuzz::mapDownloadNames(7));
  extended.flags(7);
  blockRecords(&extended, "getMapWithMaxCategory", true);
  extended.add("getMapName", Bytes().str("other.map"));
  seed(target, "extended_blocks_then_another_map", extended.text());
}

void serviceSeeds()
{
  const char *const target = "fuzz_toolkit_services";
  const std::vector<std::string> names = fuzz::serviceNames();
  Records config(names);
  // Records: 'S' section and comment; 'P' name, description, priority,
  // type and values, display hint.
  const Bytes section = Bytes().u8('S').str("Robot").str("Robot settings")
                            .u8('P').str("MaxSpeed").str("Fastest speed").u8(1).u8('I')
                            .u32(750).u32(0).u32(2000).str("")
                            .u8('P').str("Name").str("").u8(0).u8('S').str("Nice robot").str("")
                            .u8('P').str("Factor").str("").u8(2).u8('D').str("1.5").str("0")
                            .str("10").str("")
                            .u8('P').str("Docks").str("").u8(0).u8('B').u8(1).str("")
                            .u8('P').str("").str("").u8(0).u8('.').str("");
  const Bytes files = Bytes().u8('S').str("Files").str("")
                          .u8('P').str("Map").str("Map file").u8(0).u8('S').str("shop.map")
                          .str("RobotFile:*.map");
  config.add("getConfigSectionFlags", Bytes().u16(2).str("Robot").str("").str("Files").str("RO"))
      .add("getConfigBySections", section)
      .add("getConfigBySections", files)
      .add("getConfigBySections")
      .add("getConfigDefaults", section)
      .add("configUpdated")
      .add("getConfigBySections", section)
      .add("getConfigBySections")
      .add("configDefaultsUpdated")
      .add("getConfigDefaults", files)
      .add("setConfig", Bytes().str(""))
      .add("setConfig", Bytes().str("MaxSpeed out of range"));
  seed(target, "configuration", config.text());

  Records rest(names);
  rest.add("getDefaultUploadDownloadDir", Bytes().str("maps"))
      .add("getDirListing", Bytes().u8(0).str("maps").u16(2).str("shop.map").u32(1700000000)
                                .u32(1700000000).u8(1).u32(2048).str("old").u32(1600000000)
                                .u32(1600000000).u8(0).u32(0))
      .add("getDirListingMultiplePackets", Bytes().u8(0).str("").u16(0))
      .add("getSchedule", Bytes().str("Route").str("Tour").str("08:05").u32(60))
      .add("getSchedule")
      .add("scheduleUpdated")
      .add("schedStatusChange", Bytes().u8(1).u8(0).u8(1))
      .add("schedulerStateChange", Bytes().u8(1))
      .add("schedulerTime", Bytes().str("2026-12-14 08:00"))
      .add("popupCreate", Bytes().u32(7).u8(0).str("key").str("Caption").str("Hello").u8(1)
                              .str("OK").str("").str("").u8(0).u16(0))
      .add("popupClose", Bytes().u32(7).str("done"))
      .add("getMOTD", Bytes().str("Welcome").u8(1))
      .add("MOTDUpdated", Bytes().str("Goodbye"))
      .add("getFile", Bytes().u16(0).str("maps/shop.map").u32(4).raw("2D-M"))
      .add("getFile", Bytes().u16(0).str("maps/shop.map").u32(0))
      .add("putFile", Bytes().u8(0).str("maps/shop.map"))
      .add("deleteFile", Bytes().u8(1).str("maps/shop.map"));
  seed(target, "directories_schedule_messages_transfers", rest.text());
}

/// One encoded frame of a tone in the codec format.
std::string encodedTone(int format)
{
  Speex codec(format);
  codec.init();
  std::vector<short> tone(static_cast<size_t>(codec.inputFrameSize()));
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<short>(8000.0 * std::sin(static_cast<double>(i) * 0.2));
  char buf[128];
  const int bytes = codec.encodeFrame(tone.data(), buf, sizeof(buf));
  return std::string(buf, bytes > 0 ? static_cast<size_t>(bytes) : 0);
}

/// A frame count and that many frames of the tone, then the sequence byte
/// when sequence is not negative.
Bytes audioFrames(const std::string &frame, unsigned count, int sequence)
{
  Bytes bytes;
  bytes.u8(count);
  for (unsigned i = 0; i < count; ++i)
    bytes.u32(static_cast<std::uint32_t>(frame.size())).raw(frame);
  if (sequence >= 0)
    bytes.u8(static_cast<unsigned>(sequence));
  return bytes;
}

void netAudioSeeds()
{
  const char *const target = "fuzz_net_audio_client";
  // Actions of fuzz_net_audio_client.cpp.
  const unsigned startReceiving = 0xf0;
  const unsigned startSending = 0xf2;
  const unsigned stopSending = 0xf3;
  const unsigned disconnected = 0xf4;
  const unsigned callbacks = 0xff;

  const std::string wideband = encodedTone(0);
  // Wideband with local audio: the serve stream in and out of sequence, a
  // frame of length 0 and one over the limit, then a disconnection.
  const unsigned flagsWB = 0 | 4 | 16;
  Records serve(fuzz::netAudioNames(flagsWB));
  serve.flags(flagsWB)
      .flags(startReceiving)
      .add("serveAudioWB", audioFrames(wideband, 3, 0))
      .add("serveAudioWB", audioFrames(wideband, 2, 1))
      .add("serveAudioWB", audioFrames(wideband, 1, 5))
      .add("serveAudioWB", Bytes().u8(1).u32(0).u8(6))
      .add("serveAudioWB", Bytes().u8(1).u32(200).raw(std::string(200, 'x')).u8(7))
      .flags(callbacks)
      .add("AudioVol", Bytes().u32(40))
      .add("AudioRecLev", Bytes().u32(70))
      .flags(disconnected)
      .flags(callbacks);
  seed(target, "wideband_serve_levels_disconnection", serve.text());

  // Layers listed (one twice), their sound, then each falling silent while
  // not listening, which plays the rest out and closes the stream.
  Records layers(fuzz::netAudioNames(flagsWB));
  layers.flags(flagsWB)
      .add("listAuxAudioLayersWB", Bytes().u16(3).u16(0).str("door").u16(2).str("alarm").u16(0).str("again"))
      .add("serveAudioWBAux0", Bytes().u16(0).str("door").raw(audioFrames(wideband, 4, 0).text()))
      .add("serveAudioWBAux2", Bytes().u16(2).str("alarm").raw(audioFrames(wideband, 2, 1).text()))
      .add("serveAudioWBAux2", Bytes().u16(0).str("door").raw(audioFrames(wideband, 1, 2).text()))
      .add("serveAudioWBAux0", Bytes().u16(0).str("door").u8(0))
      .add("serveAudioWBAux2", Bytes().u16(2).str("alarm").u8(0))
      .flags(callbacks)
      .add("serveAudioWBAux2", Bytes().u16(2).str("alarm").raw(audioFrames(wideband, 1, 3).text()))
      .flags(callbacks);
  seed(target, "wideband_layers_played_out", layers.text());

  // Narrowband on a half-duplex device: talking and listening, frames the
  // packet does not hold.
  const unsigned flagsNB = 1 | 4 | 8;
  const std::string narrowband = encodedTone(1);
  Records talk(fuzz::netAudioNames(flagsNB));
  talk.flags(flagsNB)
      .flags(startSending)
      .flags(callbacks)
      .flags(startReceiving)
      .add("serveAudioNB", audioFrames(narrowband, 2, 0))
      .add("serveAudioNB", Bytes().u8(9).u32(static_cast<std::uint32_t>(narrowband.size())).raw(narrowband))
      .add("serveAudioNB", Bytes().u8(1).u32(0xfffffff0u))
      .flags(callbacks)
      .flags(stopSending)
      .add("serveAudioNBAux7", Bytes().u16(7).str("x").raw(audioFrames(narrowband, 1, -1).text()))
      .add("listAuxAudioLayersNB", Bytes().u16(40000).u16(7).str("bell"))
      .flags(callbacks);
  seed(target, "narrowband_half_duplex_talk_and_listen", talk.text());

  // The unmarked names, and a server with levels only.
  const unsigned flagsOld = 2 | 4;
  Records old(fuzz::netAudioNames(flagsOld));
  old.flags(flagsOld)
      .flags(startReceiving)
      .add("serveAudio", audioFrames(narrowband, 1, -1))
      .add("listAuxAudioLayers", Bytes().u16(1).u16(1).str("one"))
      .add("serveAudioAux1", Bytes().u16(1).str("one").raw(audioFrames(narrowband, 2, 0).text()))
      .flags(callbacks);
  seed(target, "old_names", old.text());
  const unsigned flagsLevels = 3 | 16;
  Records levels(fuzz::netAudioNames(flagsLevels));
  levels.flags(flagsLevels).add("AudioVol", Bytes().u32(100)).add("AudioRecLev", Bytes().u32(0xffffffffu));
  seed(target, "levels_only", levels.text());
}

/// The packets of a change, as records of the first connection (command 0)
/// or the second (command 1).
Bytes changeRecords(const OvMapChanger::PacketList &packets, unsigned command = 0)
{
  Bytes bytes;
  for (OvNetPacket *packet : packets)
  {
    const int header = packet->getHeaderLength();
    const int length = packet->getLength() - header - packet->getFooterLength();
    bytes.record(command, Bytes().raw(std::string(packet->getBuf() + header,
                                                  static_cast<size_t>(length))));
  }
  return bytes;
}

typedef void (*Edit)(OvMapInterface *map, OvMapChangeDetails *details);

/// Edits a copy of the change map and returns the change's packets.
void changePackets(Edit edit, OvMapChanger::PacketList *packets)
{
  const std::string dir = fuzz::scratchDir();
  fuzz::writeChangeMap(dir);
  OvMapSimple original((dir + "/").c_str());
  original.readFile(fuzz::CHANGE_MAP_FILE);
  original.setSourceFileName("", fuzz::CHANGE_MAP_FILE);
  OvMapId origMapId;
  original.getMapId(&origMapId);

  const std::string editDir = dir + "/edited";
  mkdir(editDir.c_str(), 0755);
  std::unique_ptr<OvMapInterface> edited(original.clone());
  edited->setBaseDirectory((editDir + "/").c_str());
  OvMapChangeDetails details;
  edit(edited.get(), &details);
  edited->writeFile(fuzz::CHANGE_MAP_FILE);
  OvMapId newMapId;
  edited->getMapId(&newMapId);
  details.setOrigMapId(origMapId);
  details.setNewMapId(newMapId);

  OvMapChanger changer(&original);
  changer.convertChangeDetailsToPacketList(&details, packets);
}

void editPoints(OvMapInterface *map, OvMapChangeDetails *details)
{
  std::vector<OvPose> points = *map->getPoints();
  points.erase(points.begin(), points.begin() + 5);
  for (int i = 0; i < 20; i++)
    points.push_back(OvPose(5000 + i * 10, 5000, 0));
  map->setPoints(&points, "", false, details);
}

void editLinesObjectsInfo(OvMapInterface *map, OvMapChangeDetails *details)
{
  std::vector<OvLineSegment> lines = *map->getLines();
  lines.pop_back();
  lines.push_back(OvLineSegment(-500, -500, 800, 900));
  map->setLines(&lines, "", false, details);
  std::list<OvMapObject *> objects;
  objects.push_back(new OvMapObject("Goal", OvPose(300, 400, 90), "moved",
                                    "ICON", "Beta", false, OvPose(), OvPose()));
  map->setMapObjects(&objects, false, details);
  for (OvMapObject *object : objects)
    delete object;
  std::list<OvArgumentBuilder *> info;
  OvArgumentBuilder *line = new OvArgumentBuilder(512, '\0');
  line->addPlain("Route Second \"with text\"");
  info.push_back(line);
  map->setInfo("RouteInfo:", &info, details);
  delete line;
}

void deleteAll(OvMapInterface *map, OvMapChangeDetails *details)
{
  map->setPoints(nullptr, "", false, details);
  map->setLines(nullptr, "", false, details);
  map->setMapObjects(nullptr, false, details);
}

void mapChangeSeeds()
{
  OvMapChanger::PacketList points;
  changePackets(&editPoints, &points);
  seed("fuzz_map_change", "points", changeRecords(points).text());

  OvMapChanger::PacketList mixed;
  changePackets(&editLinesObjectsInfo, &mixed);
  seed("fuzz_map_change", "lines_objects_info", changeRecords(mixed).text());

  OvMapChanger::PacketList cleared;
  changePackets(&deleteAll, &cleared);
  seed("fuzz_map_change", "delete_everything", changeRecords(cleared).text());

  // Both connections at once: the second one's packets must not mix in.
  Bytes both;
  std::list<OvNetPacket *>::iterator it = mixed.begin();
  for (OvNetPacket *packet : points)
  {
    OvMapChanger::PacketList one(1, packet);
    both.raw(changeRecords(one, 0).text());
    if (it != mixed.end())
    {
      OvMapChanger::PacketList other(1, *it++);
      both.raw(changeRecords(other, 1).text());
    }
  }
  seed("fuzz_map_change", "two_clients_interleaved", both.text());

  // A change that would hold many packets: the start, the first data packet
  // of the point change again and again, and the finish.
  Bytes many;
  OvMapChanger::PacketList start(1, points.front());
  many.raw(changeRecords(start).text());
  OvMapChanger::PacketList data(1, *std::next(points.begin()));
  const std::string dataRecord = changeRecords(data).text();
  for (int i = 0; i < 300 && many.text().size() + dataRecord.size() < 60000; ++i)
    many.raw(dataRecord);
  OvMapChanger::PacketList finish(1, points.back());
  many.raw(changeRecords(finish).text());
  seed("fuzz_map_change", "many_packets", many.text());

  for (OvMapChanger::PacketList *list : {&points, &mixed, &cleared})
    for (OvNetPacket *packet : *list)
      delete packet;
}

/// A colour-blob tracking answer: statistics of (index, count) for the
/// channels given (the rest empty), then the records, every field in bytes
/// of 6 bits stored as value + 1.
std::string trackingAnswer(const std::vector<std::pair<int, int>> &channels,
                           const std::vector<std::vector<int>> &records)
{
  std::string out;
  const auto sixBits = [&out](int value, int count) {
    for (int i = count - 1; i >= 0; --i)
      out += static_cast<char>(((value >> (6 * i)) & 0x3F) + 1);
  };
  for (size_t channel = 0; channel < 32; ++channel)
  {
    const std::pair<int, int> stats = channel < channels.size() ? channels[channel] : std::make_pair(0, 0);
    sixBits(stats.first, 2);
    sixBits(stats.second, 2);
  }
  for (const std::vector<int> &record : records)
  {
    sixBits(record[0], 4);
    for (size_t i = 1; i < 7; ++i)
      sixBits(record[i], 2);
  }
  return out;
}

void trackingSeeds()
{
  // Steps: a control byte (0x80 inverts, 0x40 asks the server to quit), a
  // length (two bytes, low first) and the bytes the server sends before the
  // cycle. The first cycle only asks.
  const auto step = [](unsigned control, const std::string &bytes) {
    return Bytes().u8(control).u16(static_cast<unsigned>(bytes.size())).raw(bytes).text();
  };
  const std::string two = trackingAnswer({{0, 2}, {}, {2, 1}}, {{500, 80, 60, 70, 90, 50, 70},
                                                             {30, 10, 10, 5, 15, 5, 15},
                                                             {4000, 120, 100, 100, 140, 90, 110}});
  const std::string none = trackingAnswer({}, {});
  const std::string one = trackingAnswer({{0, 1}}, {{900, 40, 50, 30, 50, 40, 60}});
  seed("fuzz_tracking_answers", "whole_answers",
       step(0, "") + step(0, two) + step(0, none) + step(0, one) + step(0, ""));
  seed("fuzz_tracking_answers", "answer_split_across_reads",
       step(0, "") + step(0, two.substr(0, 60)) + step(0, two.substr(60)) + step(0, one) +
           step(0, ""));
  seed("fuzz_tracking_answers", "records_split_across_reads",
       step(0, "") + step(0, two.substr(0, 128 + 20)) + step(0, two.substr(128 + 20)) + step(0, one));
  seed("fuzz_tracking_answers", "two_answers_at_once", step(0, "") + step(0, one + two) + step(0, "") +
                                                           step(0, none));
  std::vector<std::vector<int>> many(332, std::vector<int>{7, 1, 2, 3, 4, 5, 6});
  seed("fuzz_tracking_answers", "more_records_than_the_buffer_holds",
       step(0, "") + step(0, trackingAnswer({{0, 200}, {200, 132}}, many)) + step(0, "") + step(0, one));
  std::string negative = one;
  negative[2] = static_cast<char>(0x90);
  seed("fuzz_tracking_answers", "negative_count", step(0, "") + step(0, negative) + step(0, "") +
                                                      step(0, one));
  seed("fuzz_tracking_answers", "index_outside_the_records",
       step(0, "") + step(0, trackingAnswer({{5, 1}, {4095, 1}}, {{10, 1, 1, 1, 1, 1, 1},
                                                                  {20, 2, 2, 2, 2, 2, 2}})));
  seed("fuzz_tracking_answers", "inverted_then_quit",
       step(0, "") + step(0x80, two) + step(0x40, one) + step(0, none));
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 2)
  {
    fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  ourCorpus = argv[1];
  fuzz::quietStart();
  packetSeeds();
  robotSeeds();
  clientSeeds();
  serverSeeds();
  mapChangeSeeds();
  producerSeeds();
  mapDownloadSeeds();
  serviceSeeds();
  trackingSeeds();
  netAudioSeeds();
  return 0;
}
