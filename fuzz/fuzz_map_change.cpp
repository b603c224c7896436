// The map-change packets on the owning side. The input is packet records
// (see FuzzSupport.h): each record's data is the body of one
// "processMapChanges" packet, and bit 0 of its command says which of two
// client connections sent it. The server's changer handles them in order
// against a small map (changes that apply are written to its file), within
// small limits: what a change holds must stay within them, and nothing may
// be held once both clients went away. Afterwards the whole list goes
// through the packet conversion: whatever converts to change details must
// convert back to the same packets.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "FuzzMap.h"
#include "FuzzSupport.h"
#include "OvMapChangeDetails.h"
#include "OvMapChanger.h"
#include "OvMapSimple.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvSocket.h"

namespace
{
/// Owns the packets of a list.
struct OwnedList
{
  OvMapChanger::PacketList list;
  ~OwnedList() { clear(); }
  void clear()
  {
    for (OvNetPacket *packet : list)
      delete packet;
    list.clear();
  }
};

std::string describe(const OvMapChanger::PacketList &list)
{
  std::string text;
  for (OvNetPacket *packet : list)
  {
    text += std::to_string(packet->getLength()) + ":";
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < packet->getLength(); ++i)
    {
      const unsigned char byte = static_cast<unsigned char>(packet->getBuf()[i]);
      text += hex[byte >> 4];
      text += hex[byte & 15];
    }
    text += "\n";
  }
  return text;
}

const size_t MAX_PACKETS = 64;
/// The bound covers what the connection may queue for its client besides
/// the change; the change itself may hold the rest.
const size_t MAX_CHANGE_BYTES = 256 * 1024;
const size_t MAX_BYTES = OvServerClient::MOST_QUEUED_WHILE_READING + MAX_CHANGE_BYTES;

/// The owning side's changer, with what its change in progress holds in
/// view.
class WatchedChanger : public OvMapChanger
{
public:
  WatchedChanger(OvServerBase *server, OvMapInterface *map)
      : OvMapChanger(server, map)
  {
  }
  size_t heldPackets()
  {
    myClientInfoMutex.lock();
    const size_t held = myClientInfo != nullptr ? myClientInfo->myPacketList.size() : 0;
    myClientInfoMutex.unlock();
    return held;
  }
  size_t heldBytes()
  {
    myClientInfoMutex.lock();
    const size_t held = myClientInfo != nullptr ? myClientInfo->myByteCount : 0;
    myClientInfoMutex.unlock();
    return held;
  }
  void checkHeld(const char *when, size_t maxPackets, size_t maxBytes)
  {
    const size_t packets = heldPackets();
    const size_t bytes = heldBytes();
    if (packets > maxPackets || bytes > maxBytes)
      fuzz::fail("fuzz_map_change", when,
                 "at most " + std::to_string(maxPackets) + " packets and " +
                     std::to_string(maxBytes) + " bytes",
                 std::to_string(packets) + " packets and " +
                     std::to_string(bytes) + " bytes");
  }
};

/// A connection of the server over a socket pair whose far end nobody reads
/// or writes (the server's sender queues what does not fit).
struct Connection
{
  explicit Connection(OvServerBase *server)
  {
    OvSocket socket;
    socket.adoptDescriptor(pair.nearEnd(), true);
    pair.releaseNear();
    client = server->makeNewClientFromSocket(&socket, true);
  }
  fuzz::SocketPair pair;
  OvServerClient *client = nullptr;
};

/// Whatever converts must convert back to the same packets.
void checkConversion(OvMapInterface *map, OvMapChanger::PacketList *received)
{
  OvMapChanger changer(map);
  OvMapChangeDetails details;
  for (OvNetPacket *packet : *received)
    packet->resetRead();
  if (!changer.convertPacketListToChangeDetails(received, &details))
    return;
  OwnedList first;
  if (!changer.convertChangeDetailsToPacketList(&details, &first.list))
    return;
  OvMapChangeDetails again;
  if (!changer.convertPacketListToChangeDetails(&first.list, &again))
    fuzz::fail("fuzz_map_change", "packets made from change details do not convert",
               describe(first.list), "");
  OwnedList second;
  if (!changer.convertChangeDetailsToPacketList(&again, &second.list))
    fuzz::fail("fuzz_map_change",
               "change details read from their own packets do not convert back",
               describe(first.list), "");
  const std::string firstText = describe(first.list);
  const std::string secondText = describe(second.list);
  if (firstText != secondText)
    fuzz::fail("fuzz_map_change",
               "change details read from their own packets convert to other "
               "packets",
               firstText, secondText);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  fuzz::changeMapText();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  if (!fuzz::writeChangeMap(fuzz::scratchDir()))
    return 0;
  OvMapSimple map((fuzz::scratchDir() + "/").c_str());
  if (!map.readFile(fuzz::CHANGE_MAP_FILE))
    return 0;
  map.setSourceFileName("", fuzz::CHANGE_MAP_FILE);

  fuzz::Input input(data, size);
  const std::vector<fuzz::PacketRecord> records = fuzz::packetRecords(input, 4096);
  OwnedList received;
  {
    OvServerBase server(false, "FuzzMapServer", false, "", "", false, false,
                        false, false, false);
    std::unique_ptr<WatchedChanger> changer(new WatchedChanger(&server, &map));
    changer->setChangeLimits(MAX_PACKETS, MAX_BYTES);
    const unsigned int command =
        server.findCommandFromName(OvMapChanger::PROCESS_CHANGES_PACKET_NAME);
    Connection first(&server);
    Connection second(&server);
    if (first.client == nullptr || second.client == nullptr)
      return 0;

    for (const fuzz::PacketRecord &record : records)
    {
      fuzz::PacketRecord packetRecord = record;
      packetRecord.command = static_cast<std::uint16_t>(command);
      OvNetPacket *packet = new OvNetPacket(OvMapChanger::PACKET_BUFFER_SIZE);
      fuzz::fillPacket(packetRecord, packet);
      received.list.push_back(packet);
      OvServerClient *client = (record.command & 1) ? second.client : first.client;
      changer->handleChangePacket(client, packet);
      changer->checkHeld("a change holds more than its limits", MAX_PACKETS,
                         MAX_CHANGE_BYTES);
    }
    changer->handleClientRemoved(first.client);
    changer->handleClientRemoved(second.client);
    changer->checkHeld("a change is held after its client went away", 0, 0);
    changer.reset();
  }
  checkConversion(&map, &received.list);
  return 0;
}
