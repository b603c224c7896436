// Writes the binary seeds of the fuzz targets into <corpus dir>/<target>/:
//   fuzz_make_seeds fuzz/corpus
// The text targets' seeds are written by hand. Run it again when a format
// or the shared server or map changes.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "FuzzMap.h"
#include "FuzzServer.h"
#include "FuzzSupport.h"
#include "OvArgumentBuilder.h"
#include "OvMD5Calculator.h"
#include "OvMapChangeDetails.h"
#include "OvMapChanger.h"
#include "OvMapId.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"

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
  clientSeeds();
  serverSeeds();
  mapChangeSeeds();
  return 0;
}
