/*
 * Carries edits of a map from an editing client to the server and applies them there. On the
 * editing side sendMapChanges turns change details into a start packet, data packets and a finish
 * packet, sends them and blocks until an answer or a time-out. On the server handleChangePacket
 * stores copies of one client's packets at a time; the finish turns them back into change details,
 * which applyMapChanges tries on a clone before the real map is set and saved. Separate mutexes
 * guard the client pointer, the reply flags and the stored change, and the server answers after
 * releasing the last of these.
 */
#include "OvMapChanger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "OvArgumentBuilder.h"
#include "OvClientBase.h"
#include "OvFileParser.h"
#include "OvLog.h"
#include "OvMD5Calculator.h"
#include "OvMapFileLine.h"
#include "OvMapFileLineGroup.h"
#include "OvMapFileLineSet.h"
#include "OvMapFileFormat.h"
#include "OvMapId.h"
#include "OvMapInterface.h"
#include "OvMapObject.h"
#include "OvMapTextBlockSink.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvUtil.h"

// The two sides find each other's requests by these names, so an editor and a server must use the
// same strings. The server constructor adds the first two to the server; the other two are only
// looked up or listened to here.
const char *OvMapChanger::PROCESS_CHANGES_PACKET_NAME = "processMapChanges";
const char *OvMapChanger::CHANGES_IN_PROGRESS_PACKET_NAME = "mapChangesInProgress";
const char *OvMapChanger::IDLE_PROCESSING_PENDING_PACKET_NAME = "idleProcessingPending";
const char *OvMapChanger::GET_MAP_ID_PACKET_NAME = "getMapId";
// The value stands in the class. This definition gives the constant storage, which the language
// before C++17 requires once it is bound to a reference.
const size_t OvMapChanger::DEFAULT_MAX_CHANGE_BYTES;

namespace
{
// The conversion to packets walks this table, so the deletions of a change travel before its
// additions.
const OvMapChangeDetails::MapLineChangeType CHANGE_TYPES[] = {
    OvMapChangeDetails::DELETED_LINES, OvMapChangeDetails::ADDED_LINES};

const size_t CHECKSUM_LENGTH = OvMapId::CHECKSUM_LENGTH;

// Coordinates travel as whole millimetres, cut toward zero; values that no
// 32-bit integer holds are pinned to the nearest one instead of overflowing.
std::int32_t toWireCoord(double value)
{
  // NaN is caught first: it compares false with both limits below, and casting it to an integer is
  // undefined behaviour.
  if (std::isnan(value))
    return 0;
  // Both limits are exact in a double, so the comparison involves no rounding; 3000000000.0 gives
  // 2147483647.
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  // In range here, so the cast is defined: 1234.9 becomes 1234 and -1234.9 becomes -1234.
  return static_cast<std::int32_t>(value);
}

// Offset of the first byte past the packet's data (the checksum, when the
// packet has one, is not data).
int dataEnd(OvNetPacket *packet)
{
  // Both lengths are taken as int, so the difference may go negative; isBeforeEnd then finds
  // nothing to read.
  return static_cast<int>(packet->getLength()) -
         static_cast<int>(packet->getFooterLength());
}

// The unpacking loops rely on this test to stop before the checksum instead of starting another
// entry with its bytes.
bool isBeforeEnd(OvNetPacket *packet)
{
  return static_cast<int>(packet->getReadLength()) < dataEnd(packet);
}

// Counts the bytes of a map's file text.
class ByteCounter : public OvMapTextBlockSink
{
public:
  // Flushing has to happen here: once the base class's destructor runs, a virtual call no longer
  // reaches the writeBlock below, and text still buffered would go uncounted.
  ~ByteCounter() override { flush(); }
  // Text still held back in the sink is not in the count, so flush is called before reading it, as
  // makeExpectedMapId does.
  size_t getCount() const { return myCount; }

protected:
  void writeBlock(const char *, size_t length) override { myCount += length; }

private:
  size_t myCount = 0;
};

// An info line of the map from its map-file text: the words after the info
// keyword, quoted words kept together as the map's reader keeps them.
OvArgumentBuilder *makeInfoLine(const char *lineText)
{
  // The returned builder belongs to the caller; applyInfoChanges frees it after its call of
  // setInfo.
  OvArgumentBuilder *arg = new OvArgumentBuilder(512, '\0');
  arg->addPlain(lineText);
  // Word 0 is the info keyword, which setInfo is given apart from the lines.
  arg->removeArg(0, true);
  arg->compressQuoted(false);
  return arg;
}

// Makes room ahead for a result of at most wanted entries, but never more
// than the inputs can produce: the expected counts come from the peer.
template <class T>
void reserveFor(std::vector<T> *data, int wanted, size_t limit)
{
  // A negative or zero count reserves nothing, and a wanted count of 2000000000 against a limit of
  // 500 reserves 500. The vector still grows by itself if more entries come.
  size_t room = (wanted > 0) ? static_cast<size_t>(wanted) : 0;
  data->reserve(std::min(room, limit));
}

// Spreads a list over as many packets as it needs: the first carries the
// whole count, each continuation -1, so the reader knows where a list starts.
// An absent or empty list writes nothing and is no failure.
template <class List, class T, class Append, class Write>
bool packCounted(List *packetList, const std::vector<T> *items, int perPacket,
                 Append appendPacket, Write writeItem)
{
  if (packetList == nullptr)
    return false;
  if (items == nullptr || items->empty())
    return true;

  // With 2500 items and 1000 to a packet this makes three packets: count 2500 with 1000 items,
  // then -1 with 1000, then -1 with 500.
  OvNetPacket *packet = appendPacket();
  packet->byte4ToBuf(static_cast<std::int32_t>(items->size()));
  int inPacket = 0;
  for (const T &item : *items)
  {
    // A new packet is opened only when another item is waiting, so 2000 items at 1000 a packet
    // make exactly two packets and no continuation goes out empty.
    if (inPacket == perPacket)
    {
      packet = appendPacket();
      packet->byte4ToBuf(-1);
      inPacket = 0;
    }
    writeItem(packet, item);
    inPacket++;
  }
  return true;
}

// Reads one packet's share of a list packed by packCounted; *remaining
// carries what the list still expects into its continuation packets.
// setCountFormat, when given, logs a new list's count verbosely.
template <class GetItems, class Read>
bool unpackCounted(OvNetPacket *packet, int *remaining,
                   OvMapChangeDetails *changeDetails, int perPacket,
                   const char *funcName, const char *noun,
                   const char *setCountFormat, GetItems getItems,
                   Read readItem)
{
  if (packet == nullptr || remaining == nullptr || changeDetails == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvMapChanger::%s() param error", funcName);
    return false;
  }
  std::int32_t count = packet->bufToByte4();
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal, "OvMapChanger::%s() packet not valid", funcName);
    return false;
  }
  // A count from zero up starts a new list and replaces what was expected before; a negative one
  // leaves *remaining alone and so continues the list. At 1000 a packet, a list of 2500 leaves
  // 1500, 500 and 0 after its three packets.
  if (count >= 0)
  {
    *remaining = count;
    if (setCountFormat != nullptr)
      OvLog::log(OvLog::Verbose, setCountFormat, *remaining);
  }
  // This refuses a continuation that arrives when nothing is outstanding, and also a new list of
  // zero entries, which packCounted does not write.
  if (*remaining <= 0)
  {
    OvLog::log(OvLog::Normal, "OvMapChanger::%s() invalid %s count %i",
               funcName, noun, count);
    return false;
  }

  auto *items = getItems(changeDetails);
  if (items == nullptr)
    return false;
  int inPacket = 0;
  // Three limits end the packet's share: the list is complete, the packet has given its full
  // number of entries, or its data is used up. The count sent by the peer therefore cannot drive
  // the loop past the packet.
  while (*remaining > 0 && inPacket < perPacket && isBeforeEnd(packet))
  {
    auto item = readItem(packet);
    // Tested after reading and before storing, since a packet may end in the middle of an entry.
    if (!packet->isValid())
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::%s() packet not valid after %i %ss", funcName,
                 inPacket, noun);
      return false;
    }
    items->push_back(item);
    (*remaining)--;
    inPacket++;
  }
  return true;
}

// Applies deleted and added entries to the data of one scan: the difference
// of the data and the deletions (each deletion takes out one equal entry),
// merged with the additions. All three lists are sorted first, so a walk
// along them finds every match however the peer ordered them. Returns
// whether the data was changed, and so is now sorted.
template <class T>
bool applySortedChanges(std::vector<T> *data, std::vector<T> *deleted,
                        std::vector<T> *added, int expectedCount,
                        bool isPoints)
{
  // A scan the change leaves alone keeps its order: sorting it would change
  // the file the editor's checksum was taken from.
  if (deleted->empty() && added->empty())
    return false;
  // set_difference and merge below need sorted input and compare with operator<, so the order made
  // here must be that same one.
  std::sort(data->begin(), data->end());
  std::sort(deleted->begin(), deleted->end());
  std::sort(added->begin(), added->end());

  if (deleted->empty())
  {
    // With nothing to delete the merge alone does the job; swap hands the result over without
    // copying its entries.
    std::vector<T> merged;
    merged.reserve(data->size() + added->size());
    std::merge(added->begin(), added->end(), data->begin(), data->end(),
               std::back_inserter(merged));
    data->swap(merged);
    return true;
  }

  OvTime started;
  std::vector<T> remaining;
  // expectedCount is what the map states for the scan after the whole change, additions included,
  // so it is only a hint for this intermediate list; the number of present entries caps it.
  reserveFor(&remaining, expectedCount, data->size());
  // Duplicates count one by one: data {1, 2, 2, 3} less deletions {2} leaves {1, 2, 3}. A deletion
  // with no equal entry in the data has no effect.
  std::set_difference(data->begin(), data->end(), deleted->begin(),
                      deleted->end(), std::back_inserter(remaining));
  if (isPoints)
    OvLog::log(OvLog::Normal,
               "OvMapChanger::applyScanChanges() took %i msecs to apply "
               "deletions in %i points (map points size = %i, deleted points "
               "size = %i, temp size = %i)",
               started.elapsedMsec(), expectedCount,
               static_cast<int>(data->size()),
               static_cast<int>(deleted->size()),
               static_cast<int>(remaining.size()));
  else
    OvLog::log(OvLog::Normal,
               "OvMapChanger::applyScanChanges() took %i msecs to apply "
               "deletions in %i lines",
               started.elapsedMsec(), expectedCount);

  if (added->empty())
  {
    if (isPoints)
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::applyScanChanges() copying tempPoints to map "
                 "points");
    data->swap(remaining);
    return true;
  }
  // set_difference keeps the order of its first range, so both inputs are sorted and the result is
  // too: {0} merged with {1, 2, 3} gives {0, 1, 2, 3}.
  std::vector<T> merged;
  merged.reserve(remaining.size() + added->size());
  std::merge(added->begin(), added->end(), remaining.begin(), remaining.end(),
             std::back_inserter(merged));
  data->swap(merged);
  return true;
}
} // namespace

// ---------------------------------------------------------------------------
// The server's record of a change

OvMapChanger::ClientChangeInfo::ClientChangeInfo(OvServerClient *client)
    : myClient(client), myByteCount(0)
{
}

// The copies made by addPacket belong to this object, so deleting the record also frees the
// packets of the change.
OvMapChanger::ClientChangeInfo::~ClientChangeInfo()
{
  deletePackets(&myPacketList);
}

// Reckons what a stored copy of the packet costs in memory without making it, so that
// handleChangePacket can test the byte limit before addPacket allocates. With 8-byte words a
// 100-byte buffer counts as (100 + 8 + 15) / 16 * 16 = 112 and the 24-byte list node as 32.
size_t OvMapChanger::ClientChangeInfo::copySize(OvNetPacket *packet)
{
  if (packet == nullptr)
    return 0;
  // Three blocks from the heap: the packet, its buffer (sized as addPacket
  // sizes it) and the list's node; each takes a word of the heap's own and
  // is rounded up to its 16-byte steps.
  const auto heapBlock = [](size_t bytes) { return (bytes + sizeof(size_t) + 15) / 16 * 16; };
  // The cap matches the 16-bit size the packet is constructed with: 65540 would otherwise wrap
  // round to 4.
  const size_t bufferSize = std::min<size_t>(
      static_cast<size_t>(packet->getLength()) + packet->getFooterLength(),
      std::numeric_limits<std::uint16_t>::max());
  return heapBlock(sizeof(OvNetPacket)) + heapBlock(bufferSize) + heapBlock(3 * sizeof(void *));
}

// Stores a copy, so the caller keeps its own packet, and restarts the silence that
// checkChangeTimeout measures. A null packet is ignored and does not count as a sign of life.
void OvMapChanger::ClientChangeInfo::addPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  // Sized to what the packet holds: a change may hold thousands of them.
  const size_t bufferSize = std::min<size_t>(
      static_cast<size_t>(packet->getLength()) + packet->getFooterLength(),
      std::numeric_limits<std::uint16_t>::max());
  OvNetPacket *copy = new OvNetPacket(static_cast<std::uint16_t>(bufferSize));
  copy->duplicatePacket(packet);
  // The header has already been read from the caller's packet, so the copy is set back to its
  // start.
  copy->resetRead();
  myPacketList.push_back(copy);
  // copySize works out the buffer by the same formula as above. The two must stay alike, or the
  // byte limit is tested against sizes other than those allocated.
  myByteCount += copySize(packet);
  myLastPacketTime.setToNow();
}

// ---------------------------------------------------------------------------
// Construction

OvMapChanger::OvMapChanger(OvMapInterface *map)
    : myMap(map),
      myWorkingMap(nullptr),
      myChangeDetails(nullptr),
      myServer(nullptr),
      myClient(nullptr),
      myClientInfo(nullptr),
      myRefusedClient(nullptr),
      myIsEndNoticePending(false),
      myIsCheckingTimeout(false),
      myMaxChangePackets(DEFAULT_MAX_CHANGE_PACKETS),
      myMaxChangeBytes(DEFAULT_MAX_CHANGE_BYTES),
      myChangeTimeoutSec(DEFAULT_CHANGE_TIMEOUT_SEC),
      myIsReplyReceived(false),
      myIsWaitingForReturn(false),
      myIsIdleProcessingPending(false),
      myHandleChangePacketCB(this, &OvMapChanger::handleChangePacket),
      myHandleChangesInProgressPacketCB(
          this, &OvMapChanger::handleChangesInProgressPacket),
      myHandleReplyPacketCB(this, &OvMapChanger::handleReplyPacket),
      myHandleIdleProcessingPacketCB(this,
                                     &OvMapChanger::handleIdleProcessingPacket),
      myClientShutdownCB(this, &OvMapChanger::handleClientShutdown),
      myClientRemovedCB(this, &OvMapChanger::handleClientRemoved),
      myCheckChangeTimeoutCB(this, &OvMapChanger::checkChangeTimeout)
{
  // On the server the info types come from the map. Their order matters, since a packet names an
  // info type by its position in this list.
  if (myMap != nullptr)
    myInfoNames = myMap->getInfoNames();
}

// Sets up the receiving side. With a null server nothing is registered, and the methods that
// broadcast or watch for silence then do nothing.
OvMapChanger::OvMapChanger(OvServerBase *server, OvMapInterface *map)
    : OvMapChanger(map)
{
  myServer = server;
  if (myServer == nullptr)
    return;
  myServer->addData(PROCESS_CHANGES_PACKET_NAME, "Applies changes to the map",
                    &myHandleChangePacketCB, "TODO", "TODO", "Map",
                    "RETURN_SINGLE|IDLE_PACKET");
  // No handler is given: clients get no answer to this request but hear from
  // broadcastChangesInProgress when a change starts or ends.
  myServer->addData(CHANGES_IN_PROGRESS_PACKET_NAME,
                    "Notifies clients that changes are being applied to the map",
                    nullptr, "TODO", "TODO", "Map", "RETURN_NONE");
  // What a change holds is let go when its client goes or falls silent;
  // the server's cycles look for the silence while a change is held.
  myServer->addClientRemovedCallback(&myClientRemovedCB);
}

// Sets up the editing side, which has no map and takes its info names from the caller. They must
// be the server's names in the same order, since a packet carries an index into the list and not
// the name. Handlers are added just for those requests the server offers.
OvMapChanger::OvMapChanger(OvClientBase *client,
                           const std::list<std::string> &infoNames)
    : OvMapChanger(static_cast<OvMapInterface *>(nullptr))
{
  myInfoNames = infoNames;
  myClientMutex.setLogName("OvMapChanger_ClientMutex");
  myClientInfoMutex.setLogName("OvMapChanger_ClientInfoMutex");
  myClient = client;
  if (client == nullptr)
    return;

  // Registered without myClientMutex: the client runs its shutdown callbacks
  // under the lock that registering takes, and handleClientShutdown takes
  // myClientMutex.
  if (client->hasData(PROCESS_CHANGES_PACKET_NAME))
  {
    OvLog::log(OvLog::Normal, "OvMapChanger::ctor() server supports map changes");
    client->addHandler(PROCESS_CHANGES_PACKET_NAME, &myHandleReplyPacketCB);
  }
  if (client->hasData(CHANGES_IN_PROGRESS_PACKET_NAME))
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::ctor() server notifies of map changes");
    client->addHandler(CHANGES_IN_PROGRESS_PACKET_NAME,
                       &myHandleChangesInProgressPacketCB);
    client->requestOnce(CHANGES_IN_PROGRESS_PACKET_NAME);
    client->requestRepeating(CHANGES_IN_PROGRESS_PACKET_NAME, -1);
  }
  if (client->hasData(IDLE_PROCESSING_PENDING_PACKET_NAME))
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::ctor() server notifies of idle processing");
    client->addHandler(IDLE_PROCESSING_PENDING_PACKET_NAME,
                       &myHandleIdleProcessingPacketCB);
    client->requestOnce(IDLE_PROCESSING_PENDING_PACKET_NAME);
    client->requestRepeating(IDLE_PROCESSING_PENDING_PACKET_NAME, -1);
  }
  // One functor serves both events: an orderly shutdown and a lost connection alike clear
  // myClient, which ends a pending send.
  client->addServerShutdownCB(&myClientShutdownCB, 2);
  client->addDisconnectOnErrorCB(&myClientShutdownCB, 2);
}

// Detaches from the client first, then drops a held change and stops the cycle callback. myClient
// is cleared under its mutex before the removals, so code that looks at it meanwhile finds no
// client.
OvMapChanger::~OvMapChanger()
{
  // Taken off the client without myClientMutex, as the constructor put it
  // on: a shutdown callback running meanwhile finishes before the removal.
  myClientMutex.lock();
  OvClientBase *client = myClient;
  myClient = nullptr;
  myClientMutex.unlock();
  if (client != nullptr)
  {
    // The same tests as in the constructor, so a handler is taken off where one was put on.
    if (client->hasData(PROCESS_CHANGES_PACKET_NAME))
      client->remHandler(PROCESS_CHANGES_PACKET_NAME, &myHandleReplyPacketCB);
    if (client->hasData(CHANGES_IN_PROGRESS_PACKET_NAME))
      client->remHandler(CHANGES_IN_PROGRESS_PACKET_NAME,
                         &myHandleChangesInProgressPacketCB);
    if (client->hasData(IDLE_PROCESSING_PENDING_PACKET_NAME))
      client->remHandler(IDLE_PROCESSING_PENDING_PACKET_NAME,
                         &myHandleIdleProcessingPacketCB);
    client->remServerShutdownCB(&myClientShutdownCB);
    client->remDisconnectOnErrorCB(&myClientShutdownCB);
  }

  myClientInfoMutex.lock();
  delete myClientInfo;
  myClientInfo = nullptr;
  // The flag is set by watchChangeTimeout, which needs a server, so myServer is not null where the
  // callback is removed below.
  const bool isChecking = myIsCheckingTimeout;
  myIsCheckingTimeout = false;
  myClientInfoMutex.unlock();
  // Outside the change-info mutex, as it was registered (watchChangeTimeout).
  if (isChecking)
    myServer->remCycleCallback(&myCheckChangeTimeoutCB);
}

// Frees the packets and empties the list. A null list is allowed, and so are null entries, since
// deleting null does nothing.
void OvMapChanger::deletePackets(PacketList *packetList)
{
  if (packetList == nullptr)
    return;
  for (OvNetPacket *packet : *packetList)
    delete packet;
  packetList->clear();
}

// ---------------------------------------------------------------------------
// Editing side

bool OvMapChanger::sendMapChanges(OvMapChangeDetails *changeDetails)
{
  // Blocks until the server answers, the connection goes or the wait times out, so it must not run
  // on the thread that delivers the client's packets: handleReplyPacket could then not be called.
  // One send runs at a time; a second caller gets false at once.
  if (changeDetails == nullptr)
    return false;
  myClientMutex.lock();
  bool haveClient = (myClient != nullptr);
  myClientMutex.unlock();
  if (!haveClient)
    return false;

  myReplyMutex.lock();
  if (myIsWaitingForReturn)
  {
    myReplyMutex.unlock();
    OvLog::log(OvLog::Terse, "OvMapChanger: already busy sending changes");
    return false;
  }
  // Set before the first packet goes out, because handleReplyPacket ignores answers while nobody
  // waits, and the server may refuse a change for its size before the last packet is sent.
  myIsWaitingForReturn = true;
  myIsReplyReceived = false;
  myReplyMutex.unlock();

  OvMapId origMapId;
  OvMapId newMapId;
  changeDetails->getOrigMapId(&origMapId);
  changeDetails->getNewMapId(&newMapId);

  // The name is copied under the mutex. A shutdown may still clear myClient between here and the
  // sending, which is why sendPacketList tests the pointer again.
  myClientMutex.lock();
  std::string connectionName;
  if (myClient != nullptr && myClient->getLogName() != nullptr)
    connectionName = myClient->getLogName();
  myClientMutex.unlock();

  // A map that came from the robot this client talks to is sent without its
  // source and time: to the server it is its own map.
  if (!connectionName.empty() && origMapId.getSourceName()[0] != '\0' &&
      OvUtil::strcasecmp(connectionName, origMapId.getSourceName()) == 0)
  {
    // A timestamp of -1 means that no time is given; finishChanges on the server looks for it in
    // the new map id to choose which packets to relay.
    OvMapId localId(origMapId);
    localId.setSourceName("");
    localId.setTimestamp(-1);
    changeDetails->setOrigMapId(localId);
  }
  if (!connectionName.empty() && newMapId.getSourceName()[0] != '\0' &&
      OvUtil::strcasecmp(connectionName, newMapId.getSourceName()) == 0)
  {
    OvMapId localId(newMapId);
    localId.setSourceName("");
    localId.setTimestamp(-1);
    changeDetails->setNewMapId(localId);
  }

  PacketList packetList;
  bool isSuccess = false;
  if (!convertChangeDetailsToPacketList(changeDetails, &packetList, false))
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::sendMapChanges() error converting change details "
               "to network packets");
  }
  else
  {
    isSuccess = sendPacketList(&packetList);
    // The caller's details get their own ids back: the local forms made above and a timestamp
    // dropped by the conversion belong to the packets alone.
    changeDetails->setOrigMapId(origMapId);
    changeDetails->setNewMapId(newMapId);
  }
  deletePackets(&packetList);

  // Ends the wait, so the next send may start and an answer that arrives in between is ignored.
  myReplyMutex.lock();
  myIsWaitingForReturn = false;
  myReplyMutex.unlock();
  return isSuccess;
}

// Sends the packets in list order and then waits for the one answer to the whole change. An empty
// list is a success without a wait. The mutex is held for one packet at a time, so a shutdown can
// clear the client between two of them, which ends the sending.
bool OvMapChanger::sendPacketList(PacketList *packetList)
{
  OvTime timer;
  if (packetList == nullptr)
    return false;
  if (packetList->empty())
    return true;

  for (OvNetPacket *packet : *packetList)
  {
    // Restarted for each packet, so the reply time-out counts from the last packet and not from
    // the start of a long change.
    timer.setToNow();
    if (packet == nullptr)
      continue;
    myClientMutex.lock();
    if (myClient == nullptr)
    {
      myClientMutex.unlock();
      OvLog::log(OvLog::Terse,
                 "OvMapChanger::sendPacketList aborted because connection lost");
      return false;
    }
    bool isSent = myClient->requestOnce(PROCESS_CHANGES_PACKET_NAME, packet);
    myClientMutex.unlock();
    // A packet that could not go out would leave the server with half a
    // change and this side waiting for a reply that cannot come.
    if (!isSent)
    {
      OvLog::log(OvLog::Terse,
                 "OvMapChanger::sendPacketList aborted because a packet could "
                 "not be sent");
      return false;
    }
  }
  return waitForReply(timer);
}

// Polls the reply flags with a short sleep in between. handleReplyPacket reports success by
// setting myIsReplyReceived and failure by clearing myIsWaitingForReturn. The timer comes in
// already running from sendPacketList, so time spent sending the last packet counts towards the
// limit.
bool OvMapChanger::waitForReply(OvTime &timer)
{
  for (;;)
  {
    myReplyMutex.lock();
    if (myIsReplyReceived)
    {
      myIsReplyReceived = false;
      myReplyMutex.unlock();
      return true;
    }
    if (!myIsWaitingForReturn)
    {
      myReplyMutex.unlock();
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::waitForReply: Put was cancelled or failed.");
      return false;
    }
    myReplyMutex.unlock();

    myClientMutex.lock();
    bool haveClient = (myClient != nullptr);
    myClientMutex.unlock();
    if (!haveClient)
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::waitForReply: Client was shutdown.");
      return false;
    }

    OvUtil::sleep(1);

    // While the server holds the change back for its idle time, no reply
    // can come; the wait starts over instead of giving up.
    if (isIdleProcessingPending())
    {
      timer.setToNow();
    }
    else if (timer.elapsedSec() > REPLY_TIMEOUT_SEC)
    {
      myReplyMutex.lock();
      myIsWaitingForReturn = false;
      myReplyMutex.unlock();
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::waitForReply: No return from client within 30 "
                 "seconds, failing put.");
      return false;
    }
  }
}

// Read under a mutex of its own, because handleIdleProcessingPacket writes the flag from another
// thread while waitForReply polls it.
bool OvMapChanger::isIdleProcessingPending()
{
  myIdleProcessingMutex.lock();
  bool isPending = myIsIdleProcessingPending;
  myIdleProcessingMutex.unlock();
  return isPending;
}

// Turns the server's 16-bit answer into the flags that waitForReply polls; a value other than
// CHANGES_SUCCEEDED counts as a failure. While no send is waiting the packet is not even read, so
// an answer that comes after a time-out has no effect then.
void OvMapChanger::handleReplyPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  myReplyMutex.lock();
  if (myIsWaitingForReturn)
  {
    std::uint16_t reply = packet->bufToUByte2();
    if (reply == CHANGES_SUCCEEDED)
      myIsReplyReceived = true;
    else
      myIsWaitingForReturn = false;
  }
  myReplyMutex.unlock();
}

// Logs the notice and keeps no state; a pending send depends on the reply and the idle notice, not
// on this one.
void OvMapChanger::handleChangesInProgressPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  int isInProgress = packet->bufToUByte();
  OvLog::log(OvLog::Normal,
             "OvMapChanger::handleChangesInProgressPacket() in progress = %i",
             isInProgress);
}

// Any value other than zero means the server is holding packets for its idle time. waitForReply
// keeps restarting its timer until a zero arrives here.
void OvMapChanger::handleIdleProcessingPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  int isPending = packet->bufToByte();
  OvLog::log(OvLog::Normal,
             "OvMapChanger::handleIdleProcessingPacket() idleProcessingPending = %i",
             isPending);
  myIdleProcessingMutex.lock();
  myIsIdleProcessingPending = (isPending != 0);
  myIdleProcessingMutex.unlock();
}

// Runs for a server shutdown and for a lost connection. Clearing the pointer is the whole signal:
// sendPacketList stops before its next packet, and waitForReply gives up on its next round unless
// an answer is already in.
void OvMapChanger::handleClientShutdown()
{
  OvLog::log(OvLog::Normal, "OvMapChanger::handleClientShutdown() received");
  myClientMutex.lock();
  myClient = nullptr;
  myClientMutex.unlock();
}

// ---------------------------------------------------------------------------
// Callback lists

bool OvMapChanger::addChangeCB(ChangeCallback *functor)
{
  // A functor added twice is called twice. The list has no mutex of its own while finishChanges
  // walks it, so callbacks are to be in place before changes arrive.
  if (functor == nullptr)
    return false;
  myChangeCBList.push_back(functor);
  return true;
}

// Takes out every entry of the functor; one that is not in the list is no error.
bool OvMapChanger::remChangeCB(ChangeCallback *functor)
{
  if (functor == nullptr)
    return false;
  myChangeCBList.remove(functor);
  return true;
}

// The functor is kept here and hung on the map only while applyMapChanges writes the file, so a
// write of the map started elsewhere does not run it through this list.
bool OvMapChanger::addPreWriteFileCB(OvFunctor *functor, int position)
{
  return addToCallbackList(functor, position, myPreWriteCBList);
}

bool OvMapChanger::remPreWriteFileCB(OvFunctor *functor)
{
  return remFromCallbackList(functor, myPreWriteCBList);
}

bool OvMapChanger::addPostWriteFileCB(OvFunctor *functor, int position)
{
  return addToCallbackList(functor, position, myPostWriteCBList);
}

bool OvMapChanger::remPostWriteFileCB(OvFunctor *functor)
{
  return remFromCallbackList(functor, myPostWriteCBList);
}

// Position 1 puts the functor first and 2 last; any other value is logged and refused with the
// list unchanged. applyMapChanges hands the functors to the map in list order.
bool OvMapChanger::addToCallbackList(OvFunctor *functor, int position,
                                     std::list<OvFunctor *> &cbList)
{
  if (functor == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvMapChanger::addToCallbackList cannot add null functor");
    return false;
  }
  if (position == 1)
    cbList.push_front(functor);
  else if (position == 2)
    cbList.push_back(functor);
  else
  {
    OvLog::log(OvLog::Terse,
               "OvMapChanger::addToCallbackList invalid position (%i)", position);
    return false;
  }
  return true;
}

// Takes out all entries of the functor and returns true even when there was none; only a null
// functor gives false.
bool OvMapChanger::remFromCallbackList(OvFunctor *functor,
                                       std::list<OvFunctor *> &cbList)
{
  if (functor == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvMapChanger::remFromCallbackList cannot remove null functor");
    return false;
  }
  cbList.remove(functor);
  return true;
}

// ---------------------------------------------------------------------------
// Conversion to packets

bool OvMapChanger::convertChangeDetailsToPacketList(
    OvMapChangeDetails *changeDetails, PacketList *packetList,
    bool isKeepTimestamp)
{
  // The output list is emptied without freeing, so it must not hold packets that are still to be
  // freed through it. The result runs start, deletions, additions, finish, and within each change
  // type summary, supplement, info, objects, points and segments. The caller frees the packets,
  // after a failure too.
  if (packetList == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::convertChangeDetailsToPacketList() packet list");
    return false;
  }
  packetList->clear();
  if (changeDetails == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::convertChangeDetailsToPacketList() no change "
               "details");
    return false;
  }
  // addHeaderToPacket reads the map ids through this member, which is set only while the
  // conversion runs; two conversions on one object must not overlap.
  myChangeDetails = changeDetails;

  // An editor's send passes false here; finishChanges passes true when it recreates packets that
  // are to carry the time of the file just written. A new id without a source name keeps its time
  // either way.
  if (!isKeepTimestamp)
  {
    OvMapId newMapId;
    myChangeDetails->getNewMapId(&newMapId);
    if (newMapId.getSourceName()[0] != '\0')
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::convertChangeDetailsToPacketList() removing "
                 "timestamp source = %s",
                 newMapId.getSourceName());
      newMapId.setTimestamp(-1);
      myChangeDetails->setNewMapId(newMapId);
    }
  }

  OvNetPacket *startPacket = new OvNetPacket(PACKET_BUFFER_SIZE);
  addHeaderToPacket(START_CHANGES, NO_DATA, OvMapChangeDetails::DELETED_LINES,
                    "", startPacket);
  packetList->push_back(startPacket);

  // A copy: the getters below must not change the list being walked.
  const std::list<std::string> scanTypes = myChangeDetails->getScanTypes();
  bool isSuccess = true;
  // After a failure the isSuccess tests hold back further data packets, yet the finish packet is
  // still appended. The return value is therefore what tells a whole list from a cut one.
  for (OvMapChangeDetails::MapLineChangeType change : CHANGE_TYPES)
  {
    for (const std::string &scanType : scanTypes)
    {
      if (!isSuccess)
        break;
      isSuccess = addFileLineSetPackets(
          SUMMARY_DATA, change, scanType.c_str(), nullptr,
          myChangeDetails->getChangedSummaryLines(change, scanType.c_str()),
          packetList);
    }
    if (isSuccess)
      isSuccess = addFileLineSetPackets(
          SUPPLEMENT_DATA, change, "", nullptr,
          myChangeDetails->getChangedSupplementLines(change), packetList);
    for (const std::string &infoName : myInfoNames)
    {
      if (!isSuccess)
        break;
      isSuccess = addFileLineSetPackets(
          INFO_DATA, change, "", infoName.c_str(),
          myChangeDetails->getChangedInfoLines(infoName.c_str(), change),
          packetList);
    }
    if (isSuccess)
      isSuccess = addFileLineSetPackets(
          OBJECTS_DATA, change, "", nullptr,
          myChangeDetails->getChangedObjectLines(change), packetList);
    for (const std::string &scanType : scanTypes)
    {
      if (!isSuccess)
        break;
      isSuccess = addPointsToPacketList(
          change, scanType.c_str(),
          myChangeDetails->getChangedPoints(change, scanType.c_str()),
          packetList);
    }
    for (const std::string &scanType : scanTypes)
    {
      if (!isSuccess)
        break;
      isSuccess = addLinesToPacketList(
          change, scanType.c_str(),
          myChangeDetails->getChangedLineSegments(change, scanType.c_str()),
          packetList);
    }
  }

  OvNetPacket *finishPacket = new OvNetPacket(PACKET_BUFFER_SIZE);
  addHeaderToPacket(FINISH_CHANGES, NO_DATA, OvMapChangeDetails::DELETED_LINES,
                    "", finishPacket);
  packetList->push_back(finishPacket);
  myChangeDetails = nullptr;

  // Finished packets can be sent as they are and read back locally alike.
  for (OvNetPacket *packet : *packetList)
    packet->finalizePacket();
  return isSuccess;
}

// Writes what each packet of a change begins with: message type, original id, new id. Repeating
// the ids lets handleChangePacket test a packet against its map without looking at earlier ones.
// Data type, change type and scan type follow in continue packets alone, in the order in which
// unpackHeader reads them.
void OvMapChanger::addHeaderToPacket(
    MessageType msgType, DataType dataType,
    OvMapChangeDetails::MapLineChangeType changeType, const char *scanType,
    OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  if (myChangeDetails == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::addHeaderToPacket() cannot create packet because "
               "no change details");
    return;
  }
  OvLog::log(OvLog::Verbose,
             "OvMapChanger::addHeaderToPacket() creating packet for data type %i "
             "change type %i",
             static_cast<int>(dataType), static_cast<int>(changeType));

  OvMapId origMapId;
  OvMapId newMapId;
  myChangeDetails->getOrigMapId(&origMapId);
  myChangeDetails->getNewMapId(&newMapId);

  packet->uByte2ToBuf(static_cast<std::uint16_t>(msgType));
  origMapId.toPacket(packet);
  newMapId.toPacket(packet);
  if (msgType == CONTINUE_CHANGES)
  {
    packet->uByteToBuf(static_cast<std::uint8_t>(dataType));
    packet->uByteToBuf(static_cast<std::uint8_t>(changeType));
    packet->strToBuf(scanType != nullptr ? scanType : "");
  }
}

// The list holds the new packet at once and whoever frees the list frees it; the returned pointer
// is for writing the fields that follow the header.
OvNetPacket *OvMapChanger::appendDataPacket(
    DataType dataType, OvMapChangeDetails::MapLineChangeType changeType,
    const char *scanType, PacketList *packetList)
{
  OvNetPacket *packet = new OvNetPacket(PACKET_BUFFER_SIZE);
  addHeaderToPacket(CONTINUE_CHANGES, dataType, changeType, scanType, packet);
  packetList->push_back(packet);
  return packet;
}

// Tells whether a text and its fixed fields still fit behind what the packet already holds, with
// PACKET_RESERVE kept free on top. The sum is made in size_t, so a long text cannot wrap the
// packet's length.
bool OvMapChanger::hasRoom(OvNetPacket *packet, size_t textLength, int extra)
{
  size_t needed = static_cast<size_t>(packet->getLength()) + textLength +
                  PACKET_RESERVE + static_cast<size_t>(extra);
  return needed <= static_cast<size_t>(packet->getMaxLength());
}

// The position is what travels in the packet. Names are compared without regard to case and the
// first match counts. An unknown name gives -1, which the reader refuses as an info index.
int OvMapChanger::findInfoIndex(const char *infoName) const
{
  if (infoName == nullptr)
    return -1;
  int index = 0;
  for (const std::string &name : myInfoNames)
  {
    if (OvUtil::strcasecmp(name, infoName) == 0)
      return index;
    index++;
  }
  return -1;
}

// The index may come from a peer, so it is tested against both ends. The returned pointer belongs
// to myInfoNames and is good as long as that list is unchanged.
const char *OvMapChanger::getInfoNameAt(int index) const
{
  if (index < 0 || index >= static_cast<int>(myInfoNames.size()))
    return nullptr;
  std::list<std::string>::const_iterator it = myInfoNames.begin();
  std::advance(it, index);
  return it->c_str();
}

// Opens a set with a packet of its own: the info index, or -1 for other data, then the number of
// groups. Groups that do not fit are carried on in continuation packets by the methods called from
// here. An absent or empty set writes nothing, since the reader refuses a set of zero groups.
bool OvMapChanger::addFileLineSetPackets(
    DataType dataType, OvMapChangeDetails::MapLineChangeType changeType,
    const char *scanType, const char *infoName, OvMapFileLineSet *fileLineSet,
    PacketList *packetList)
{
  if (packetList == nullptr)
    return false;
  if (fileLineSet == nullptr || fileLineSet->empty())
    return true;

  OvNetPacket *packet =
      appendDataPacket(dataType, changeType, scanType, packetList);
  packet->byte4ToBuf(dataType == INFO_DATA ? findInfoIndex(infoName) : -1);
  packet->byte4ToBuf(static_cast<std::int32_t>(fileLineSet->size()));

  bool isSuccess = true;
  for (OvMapFileLineGroup &group : *fileLineSet)
  {
    isSuccess = addGroupToPacketList(dataType, changeType, scanType, group,
                                     packetList);
    if (!isSuccess)
      break;
  }
  return isSuccess;
}

// Writes a group as child count, parent line number and parent text, followed by the children. The
// count goes first, so the reader knows how many children are still to come when the packet ends
// among them.
bool OvMapChanger::addGroupToPacketList(
    DataType dataType, OvMapChangeDetails::MapLineChangeType changeType,
    const char *scanType, OvMapFileLineGroup &group, PacketList *packetList)
{
  if (packetList == nullptr)
    return false;
  const OvMapFileLine *parent = group.getParentLine();
  const size_t textLength = strlen(parent->getLineText());
  // Child count, line number and the text's terminator.
  const int fieldBytes = 9;

  OvNetPacket *packet = packetList->empty() ? nullptr : packetList->back();
  // Goes on in the last packet when it has room: a parent text of 30 characters needs 30 + 9 bytes
  // besides the reserve.
  if (packet == nullptr || !hasRoom(packet, textLength, fieldBytes))
  {
    // The two values of -1 stand in the places of the info index and the group count and mark a
    // continuation. A line is not split over packets, so one that does not fit even here fails the
    // conversion.
    packet = appendDataPacket(dataType, changeType, scanType, packetList);
    packet->byte4ToBuf(-1);
    packet->byte4ToBuf(-1);
    if (!hasRoom(packet, textLength, fieldBytes))
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::addGroupToPacketList() line #%i is too long to "
                 "add",
                 parent->getLineNum());
      return false;
    }
  }

  std::list<OvMapFileLine> *children = group.getChildLines();
  packet->byte4ToBuf(static_cast<std::int32_t>(children->size()));
  packet->byte4ToBuf(parent->getLineNum());
  packet->strToBuf(parent->getLineText());

  for (const OvMapFileLine &child : *children)
    if (!addFileLineToPacketList(dataType, changeType, scanType, child,
                                 packetList))
      return false;
  return true;
}

// Appends a child line to the packet that took its parent or the child before it, so it must
// follow them directly. An empty list is an error, as there is then no parent to belong to.
bool OvMapChanger::addFileLineToPacketList(
    DataType dataType, OvMapChangeDetails::MapLineChangeType changeType,
    const char *scanType, const OvMapFileLine &line, PacketList *packetList)
{
  if (packetList == nullptr || packetList->empty())
    return false;
  const size_t textLength = strlen(line.getLineText());
  // Line number and the text's terminator.
  const int fieldBytes = 5;

  OvNetPacket *packet = packetList->back();
  if (!hasRoom(packet, textLength, fieldBytes))
  {
    packet = appendDataPacket(dataType, changeType, scanType, packetList);
    // A third -1 takes the place of the child count and tells the reader that the packet resumes
    // the children of the last group. Without it the child's line number would be read as a count.
    packet->byte4ToBuf(-1);
    packet->byte4ToBuf(-1);
    packet->byte4ToBuf(-1);
    if (!hasRoom(packet, textLength, fieldBytes))
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::addFileLineToPacketList() line #%i is too long "
                 "to add",
                 line.getLineNum());
      return false;
    }
  }
  packet->byte4ToBuf(line.getLineNum());
  packet->strToBuf(line.getLineText());
  return true;
}

// A point takes 8 bytes, x and then y. The heading is not sent; unpackPoints sets it to 0 and must
// read the two values in the same order.
bool OvMapChanger::addPointsToPacketList(
    OvMapChangeDetails::MapLineChangeType changeType, const char *scanType,
    std::vector<OvPose> *points, PacketList *packetList)
{
  return packCounted(
      packetList, points, MAX_POINTS_PER_PACKET,
      [&]() {
        return appendDataPacket(POINTS_DATA, changeType, scanType, packetList);
      },
      [](OvNetPacket *packet, const OvPose &point) {
        packet->byte4ToBuf(toWireCoord(point.getX()));
        packet->byte4ToBuf(toWireCoord(point.getY()));
      });
}

// A segment is four 32-bit values, 16 bytes in all, written as x1, y1, x2, y2; unpackLines reads
// them in that order.
bool OvMapChanger::addLinesToPacketList(
    OvMapChangeDetails::MapLineChangeType changeType, const char *scanType,
    std::vector<OvLineSegment> *lines, PacketList *packetList)
{
  return packCounted(
      packetList, lines, MAX_LINES_PER_PACKET,
      [&]() {
        return appendDataPacket(LINES_DATA, changeType, scanType, packetList);
      },
      [](OvNetPacket *packet, const OvLineSegment &line) {
        packet->byte4ToBuf(toWireCoord(line.getX1()));
        packet->byte4ToBuf(toWireCoord(line.getY1()));
        packet->byte4ToBuf(toWireCoord(line.getX2()));
        packet->byte4ToBuf(toWireCoord(line.getY2()));
      });
}

// ---------------------------------------------------------------------------
// Conversion from packets

bool OvMapChanger::unpackHeader(OvNetPacket *packet, MessageType *msgTypeOut,
                                OvMapId *origMapIdOut, OvMapId *newMapIdOut,
                                DataType *dataTypeOut,
                                OvMapChangeDetails::MapLineChangeType *changeTypeOut,
                                std::string *scanTypeOut)
{
  // The outputs from the new map id on are optional, and asking for less reads less: without a new
  // id the reading stops after the original one. For a start, finish or cancel the data outputs
  // are left untouched, so callers give them a value beforehand.
  if (packet == nullptr || msgTypeOut == nullptr || origMapIdOut == nullptr)
    return false;

  std::uint16_t msgType = packet->bufToUByte2();
  // Tested before the cast, so a number beyond the last message type does not reach the callers'
  // switch statements.
  if (!packet->isValid() || msgType > LAST_MESSAGE_TYPE)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::unpackHeader() message type error (%i)",
               static_cast<int>(msgType));
    return false;
  }
  *msgTypeOut = static_cast<MessageType>(msgType);

  if (!OvMapId::readFromPacket(packet, origMapIdOut) || !packet->isValid())
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::unpackHeader() cannot read original map id");
    return false;
  }
  if (newMapIdOut == nullptr)
    return true;
  if (!OvMapId::readFromPacket(packet, newMapIdOut) || !packet->isValid())
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::unpackHeader() cannot read new map id");
    return false;
  }

  if (msgType != CONTINUE_CHANGES ||
      (dataTypeOut == nullptr && changeTypeOut == nullptr &&
       scanTypeOut == nullptr))
    return true;

  // The data fields come in this order; each is read (and checked) even when
  // only a later one is asked for.
  int dataType = packet->bufToUByte();
  if (dataType > LAST_DATA_TYPE)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::convertPacketListToChangeDetails() data type "
               "error (%i)",
               dataType);
    return false;
  }
  int changeType = packet->bufToUByte();
  if (changeType > OvMapChangeDetails::LAST_CHANGE_TYPE)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::convertPacketListToChangeDetails() change type "
               "error (%i)",
               changeType);
    return false;
  }
  char scanType[MAX_SCAN_TYPE_LENGTH];
  packet->bufToStr(scanType, sizeof(scanType));
  // This one test after the string also serves the two bytes read before it; nothing is handed out
  // until it has passed.
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::unpackHeader() packet too short for its data "
               "fields");
    return false;
  }
  if (dataTypeOut != nullptr)
    *dataTypeOut = static_cast<DataType>(dataType);
  if (changeTypeOut != nullptr)
    *changeTypeOut =
        static_cast<OvMapChangeDetails::MapLineChangeType>(changeType);
  if (scanTypeOut != nullptr)
    *scanTypeOut = scanType;
  return true;
}

// Rebuilds the change details from packets in the order they came. The start packet sets the ids
// and the data packets fill in the lines; finish and cancel add nothing. The first bad packet ends
// it with false and leaves the details partly filled, so they must not be applied then.
bool OvMapChanger::convertPacketListToChangeDetails(
    PacketList *packetList, OvMapChangeDetails *changeDetails)
{
  if (packetList == nullptr || changeDetails == nullptr)
    return false;

  // What a set, a point list or a segment list still expects: they carry
  // over into the continuation packets.
  int numGroups = 0;
  int numChildren = 0;
  int infoIndex = -1;
  int numPoints = 0;
  int numLines = 0;

  for (OvNetPacket *packet : *packetList)
  {
    if (packet == nullptr)
      continue;
    // A packet may have been read before, so the position goes back to just behind the packet
    // header and an earlier read error is cleared.
    packet->setReadLength(packet->getHeaderLength());
    packet->resetValid();

    MessageType msgType;
    OvMapId origMapId;
    OvMapId newMapId;
    // The starting values matter, because unpackHeader does not set them for packets without data
    // fields.
    DataType dataType = NO_DATA;
    OvMapChangeDetails::MapLineChangeType changeType =
        OvMapChangeDetails::DELETED_LINES;
    std::string scanType;
    if (!unpackHeader(packet, &msgType, &origMapId, &newMapId, &dataType,
                      &changeType, &scanType))
      return false;

    switch (msgType)
    {
    case START_CHANGES:
      changeDetails->setOrigMapId(origMapId);
      changeDetails->setNewMapId(newMapId);
      break;
    case CONTINUE_CHANGES:
      switch (dataType)
      {
      case SUMMARY_DATA:
      case INFO_DATA:
      case SUPPLEMENT_DATA:
      case OBJECTS_DATA:
        if (!unpackFileLineSet(packet, dataType, changeType, scanType.c_str(),
                               &numGroups, &numChildren, &infoIndex,
                               changeDetails))
          return false;
        break;
      case POINTS_DATA:
        if (!unpackPoints(packet, changeType, scanType.c_str(), &numPoints,
                          changeDetails))
          return false;
        break;
      case LINES_DATA:
        if (!unpackLines(packet, changeType, scanType.c_str(), &numLines,
                         changeDetails))
          return false;
        break;
      default:
        OvLog::log(OvLog::Normal,
                   "OvMapChanger::convertPacketListToChangeDetails() data type "
                   "error (%i)",
                   static_cast<int>(dataType));
        return false;
      }
      break;
    case FINISH_CHANGES:
    case CANCEL_CHANGES:
      break;
    }
  }
  return true;
}

// Reads one packet's part of a set; the counters belong to the caller and live on across packets.
// If 1 of a single group's 3 children fits, numGroups stays 1 and numChildren 2. The next packet
// starts -1, -1, -1, adds the other 2 children to the same group and brings both counters to 0.
bool OvMapChanger::unpackFileLineSet(
    OvNetPacket *packet, DataType dataType,
    OvMapChangeDetails::MapLineChangeType changeType, const char *scanType,
    int *numGroups, int *numChildren, int *infoIndex,
    OvMapChangeDetails *changeDetails)
{
  if (packet == nullptr || numGroups == nullptr || numChildren == nullptr ||
      infoIndex == nullptr || changeDetails == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvMapChanger::unpackFileLineSet() param error");
    return false;
  }

  std::int32_t index = packet->bufToByte4();
  std::int32_t groupCount = packet->bufToByte4();
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal, "OvMapChanger::unpackFileLineSet() packet not valid");
    return false;
  }
  if (groupCount >= 0)
  {
    // The first packet of a set names its info type; the set's continuation
    // packets carry -1 and belong to the same type.
    *numGroups = groupCount;
    *infoIndex = -1;
    if (dataType == INFO_DATA)
    {
      if (getInfoNameAt(index) == nullptr)
      {
        OvLog::log(OvLog::Normal,
                   "OvMapChanger::unpackFileLineSet() invalid info type index "
                   "%i (%i info types)",
                   index, static_cast<int>(myInfoNames.size()));
        return false;
      }
      *infoIndex = index;
    }
  }
  // Catches a continuation that arrives with no set open as well as a new set of zero groups.
  if (*numGroups <= 0)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::unpackFileLineSet() invalid group count %i",
               *numGroups);
    return false;
  }

  OvMapFileLineSet *fileLineSet = nullptr;
  switch (dataType)
  {
  case SUMMARY_DATA:
    fileLineSet = changeDetails->getChangedSummaryLines(changeType, scanType);
    break;
  case INFO_DATA:
  {
    // The stored index is used and not the one just read, which is -1 in a continuation packet.
    const char *infoName = getInfoNameAt(*infoIndex);
    if (infoName != nullptr)
      fileLineSet = changeDetails->getChangedInfoLines(infoName, changeType);
    break;
  }
  case SUPPLEMENT_DATA:
    fileLineSet = changeDetails->getChangedSupplementLines(changeType);
    break;
  case OBJECTS_DATA:
    fileLineSet = changeDetails->getChangedObjectLines(changeType);
    break;
  default:
    OvLog::log(OvLog::Normal,
               "OvMapChanger::unpackFileLineSet() unexpected data type %i",
               static_cast<int>(dataType));
    return false;
  }
  if (fileLineSet == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::unpackFileLineSet() null file line set for %i",
               static_cast<int>(dataType));
    return false;
  }

  char text[MAX_LINE_LENGTH];
  // Ends with the packet's data or with the last group, whichever comes first; what is left stays
  // in the counters for the next packet.
  while (*numGroups > 0 && isBeforeEnd(packet) && packet->isValid())
  {
    std::int32_t childCount = packet->bufToByte4();
    if (!packet->isValid())
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::unpackFileLineSet() packet not valid");
      return false;
    }
    if (childCount >= 0)
    {
      *numChildren = childCount;
    }
    else if (childCount != -1 || *numChildren <= 0)
    {
      // -1 only resumes the children of a group cut off by the packet end.
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::unpackFileLineSet() invalid child count %i",
                 childCount);
      return false;
    }

    // A new group has its parent line next. A resumed one has none, its parent being the last
    // group already in the set.
    if (childCount >= 0)
    {
      std::int32_t lineNum = packet->bufToByte4();
      packet->bufToStr(text, sizeof(text));
      if (!packet->isValid())
      {
        OvLog::log(OvLog::Normal,
                   "OvMapChanger::unpackFileLineSet() packet not valid");
        return false;
      }
      fileLineSet->push_back(OvMapFileLineGroup(OvMapFileLine(lineNum, text)));
    }

    if (*numChildren > 0)
    {
      // A resumed group looks for its parent in the set this packet names. An empty set can mean
      // that the packet gives another scan type or change type than the one that was cut off.
      if (fileLineSet->empty())
      {
        OvLog::log(OvLog::Normal,
                   "OvMapChanger::unpackFileLineSet() no parent for children");
        return false;
      }
      std::list<OvMapFileLine> *children = fileLineSet->back().getChildLines();
      while (*numChildren > 0 && isBeforeEnd(packet) && packet->isValid())
      {
        std::int32_t lineNum = packet->bufToByte4();
        packet->bufToStr(text, sizeof(text));
        if (!packet->isValid())
        {
          OvLog::log(OvLog::Normal,
                     "OvMapChanger::unpackFileLineSet() invalid packet in "
                     "child read");
          return false;
        }
        children->push_back(OvMapFileLine(lineNum, text));
        (*numChildren)--;
      }
    }
    // A group counts as done when its last child is in, which may be packets later; a group
    // without children gets here with 0 straight away.
    if (*numChildren == 0)
      (*numGroups)--;
  }
  return true;
}

// unpackCounted keeps the count across packets. MAX_POINTS_PER_PACKET must be the value the sender
// packed with, because reading a packet stops there even if more data follows.
bool OvMapChanger::unpackPoints(OvNetPacket *packet,
                                OvMapChangeDetails::MapLineChangeType changeType,
                                const char *scanType, int *numPoints,
                                OvMapChangeDetails *changeDetails)
{
  return unpackCounted(
      packet, numPoints, changeDetails, MAX_POINTS_PER_PACKET, "unpackPoints",
      "point", "Set numPoints = %i",
      [&](OvMapChangeDetails *details) {
        return details->getChangedPoints(changeType, scanType);
      },
      [](OvNetPacket *source) {
        std::int32_t x = source->bufToByte4();
        std::int32_t y = source->bufToByte4();
        return OvPose(x, y, 0);
      });
}

// Segments come back in whole millimetres, so a coordinate of 12.7 on the editing side is 12 here.
bool OvMapChanger::unpackLines(OvNetPacket *packet,
                               OvMapChangeDetails::MapLineChangeType changeType,
                               const char *scanType, int *numLines,
                               OvMapChangeDetails *changeDetails)
{
  return unpackCounted(
      packet, numLines, changeDetails, MAX_LINES_PER_PACKET, "unpackLines",
      "line", nullptr,
      [&](OvMapChangeDetails *details) {
        return details->getChangedLineSegments(changeType, scanType);
      },
      [](OvNetPacket *source) {
        std::int32_t x1 = source->bufToByte4();
        std::int32_t y1 = source->bufToByte4();
        std::int32_t x2 = source->bufToByte4();
        std::int32_t y2 = source->bufToByte4();
        return OvLineSegment(x1, y1, x2, y2);
      });
}

// ---------------------------------------------------------------------------
// Applying a change

bool OvMapChanger::applyMapChanges(OvMapChangeDetails *changeDetails)
{
  // Tries the change on a clone and touches the real map only when the four steps, the checksum
  // and the id have passed. The map stays locked from before the clone until after the save, so
  // whoever takes the lock does not see it between the two.
  if (changeDetails == nullptr || myMap == nullptr)
    return false;

  myMap->lock();
  OvLog::log(OvLog::Normal, "OvMapChanger::applyMapChanges() begin");
  // If this gives null, the four steps below each return false on the null working map, and the
  // tests and the save after them are skipped.
  myWorkingMap = myMap->clone();

  // Every step runs, so that the log shows all that failed.
  bool isSuccess = true;
  if (!applyAllScanChanges(changeDetails))
    isSuccess = false;
  if (!applySupplementChanges(changeDetails))
    isSuccess = false;
  if (!applyObjectChanges(changeDetails))
    isSuccess = false;
  if (!applyInfoChanges(changeDetails))
    isSuccess = false;

  OvMapId mapId;
  myMap->getMapId(&mapId, true);
  const std::string mapFileName = mapId.getFileName();

  OvMapId newMapId;
  changeDetails->getNewMapId(&newMapId);

  unsigned char checksum[CHECKSUM_LENGTH];
  memset(checksum, 0, sizeof(checksum));
  // The checksum of the working copy must equal the editor's. It is compared when the change
  // carries one of full length; otherwise the decision is left to the id test below, which needs a
  // new id that is not empty.
  if (isSuccess)
  {
    if (!myWorkingMap->calculateChecksum(checksum, sizeof(checksum)))
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::applyMapChanges() cannot calculate checksum");
      isSuccess = false;
    }
    else if (newMapId.getChecksumBytes() != nullptr &&
             newMapId.getChecksumByteCount() >= CHECKSUM_LENGTH &&
             memcmp(newMapId.getChecksumBytes(), checksum, CHECKSUM_LENGTH) != 0)
    {
      // Two characters a byte and a terminator: 16 bytes would need 33.
      char display[2 * CHECKSUM_LENGTH + 1];
      OvMD5Calculator::toDisplay(checksum, CHECKSUM_LENGTH, display,
                                 sizeof(display));
      const char *fromClient = newMapId.getChecksumText();
      OvLog::log(OvLog::Normal, "%s", std::string(48, '!').c_str());
      OvLog::log(OvLog::Normal, "Map Checksums different after applying changes");
      OvLog::log(OvLog::Normal, "   From Client: %s",
                 fromClient != nullptr ? fromClient : "");
      OvLog::log(OvLog::Normal, "   Calculated : %s", display);
      OvLog::log(OvLog::Normal, "%s", std::string(47, '!').c_str());
      isSuccess = false;
    }
  }

  // The id the file will have is compared before anything is written: a
  // change reported as failed leaves the map and its file as they were.
  if (isSuccess && !newMapId.isEmpty())
  {
    const OvMapId expectedMapId =
        makeExpectedMapId(checksum, newMapId.getTimestamp());
    if (!(newMapId == expectedMapId))
    {
      OvLog::log(OvLog::Normal, "%s", std::string(45, '!').c_str());
      OvLog::log(OvLog::Normal, " Map IDs different after applying changes");
      OvLog::log(OvLog::Normal, "%s", std::string(45, '!').c_str());
      newMapId.log("Changes Map ID");
      expectedMapId.log("New Map ID");
      isSuccess = false;
    }
  }

  if (isSuccess)
  {
    // Up to this line a failure costs only the working copy; from here on the real map holds the
    // change.
    if (!myMap->set(myWorkingMap))
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::applyMapChanges() cannot copy changes into map "
                 "%s",
                 mapFileName.c_str());
      isSuccess = false;
    }
  }

  if (isSuccess)
  {
    OvLog::log(OvLog::Normal,
               "Successfully applied changes to map %s, saving file",
               mapFileName.c_str());
    // Added for this one write and taken off after it whatever the result. Left on, they would be
    // added a second time by the next change and run twice.
    for (OvFunctor *functor : myPreWriteCBList)
      myMap->addPreWriteFileCB(functor, 2);
    for (OvFunctor *functor : myPostWriteCBList)
      myMap->addPostWriteFileCB(functor, 2);

    const std::string fileName =
        myMap->getFileName() != nullptr ? myMap->getFileName() : "";
    // The write is given the change's own time, the same one that went into the expected id.
    isSuccess = myMap->writeFile(fileName.c_str(), true, nullptr, 0,
                                 newMapId.getTimestamp());

    for (OvFunctor *functor : myPreWriteCBList)
      myMap->remPreWriteFileCB(functor);
    for (OvFunctor *functor : myPostWriteCBList)
      myMap->remPostWriteFileCB(functor);

    if (isSuccess)
    {
      // The file now holds the change, so the change is done; only a
      // pre-write callback can have made the file differ from what was
      // expected, and the details then carry the id it really has.
      OvMapId writtenMapId;
      myMap->getMapId(&writtenMapId, true);
      if (!newMapId.isEmpty() && !(newMapId == writtenMapId))
      {
        OvLog::log(OvLog::Normal,
                   "OvMapChanger::applyMapChanges() written map's id differs "
                   "from the expected one");
        newMapId.log("Changes Map ID");
        writtenMapId.log("New Map ID");
      }
      // finishChanges may recreate packets from these details, and those then carry the id set
      // here.
      changeDetails->setNewMapId(writtenMapId);
    }
  }

  if (isSuccess)
  {
    OvLog::log(OvLog::Normal,
               "Successfully saved file for map %s, emitting mapChanged",
               mapFileName.c_str());
    // Announced after the file has been saved, while the map's lock is still held.
    myMap->mapChanged();
  }
  else
  {
    OvLog::log(OvLog::Terse, "An error occurred while applying changes to map %s",
               mapFileName.c_str());
  }

  delete myWorkingMap;
  myWorkingMap = nullptr;
  myMap->unlock();
  OvLog::log(OvLog::Normal, "OvMapChanger::applyMapChanges() end");
  return isSuccess;
}

// Works out the id the saved file should have: source and file name of the present map, checksum
// and text length of the working copy, and the given time. The time is the change's own, so it
// cannot be what makes the two ids differ.
OvMapId OvMapChanger::makeExpectedMapId(const unsigned char *checksum,
                                        time_t timestamp)
{
  OvMapId mapId;
  myMap->getMapId(&mapId, true);
  // The file's size is the length of the working copy's text.
  ByteCounter counter;
  // Line ends count towards the size, one byte each with this ending.
  myWorkingMap->writeToFunctor(&counter, "\n");
  counter.flush();
  return OvMapId(mapId.getSourceName(), mapId.getFileName(), checksum,
                 CHECKSUM_LENGTH, static_cast<int>(counter.getCount()),
                 timestamp);
}

// Feeds the parent line of each group to the parser; child lines are not looked at. A bad line
// makes the result false but the rest still go through, so the log shows every line that failed.
// Both formats must take exactly one string, the line.
bool OvMapChanger::parseLines(OvMapFileLineSet *lines, OvFileParser &parser,
                              const char *parsingFormat,
                              const char *errorFormat)
{
  bool isSuccess = true;
  char buffer[MAX_LINE_LENGTH];
  for (const OvMapFileLineGroup &group : *lines)
  {
    // The copy also bounds the line: text past MAX_LINE_LENGTH - 1 characters is cut off.
    snprintf(buffer, sizeof(buffer), "%s", group.getParentLine()->getLineText());
    OvLog::log(OvLog::Normal, parsingFormat, buffer);
    // The parser cuts the line up; the log wants it whole.
    std::string original = buffer;
    if (!parser.parseLine(buffer))
    {
      OvLog::log(OvLog::Normal, errorFormat, original.c_str());
      isSuccess = false;
    }
  }
  return isSuccess;
}

// Called when applySortedChanges has returned true and so not for data left in its old order. The
// mark goes in through the parser, the way the summary lines do. A line the parser refuses is
// logged and does not fail the scan by itself.
void OvMapChanger::markSorted(const char *scanType, const char *keyword,
                              OvFileParser &parser)
{
  // The editing side's setters leave changed data sorted and say so in the
  // file; the working copy's data is now sorted too, and its file must say
  // the same, or the checksums cannot agree.
  std::string line =
      OvMapFileFormat::getKeywordPrefix(scanType) + keyword + " true";
  // The parser writes into the text it is given, so it gets a terminated copy of its own and the
  // string stays whole for the log.
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  if (!parser.parseLine(buffer.data()))
    OvLog::log(OvLog::Normal,
               "OvMapChanger::applyScanChanges() cannot mark %s as sorted",
               line.c_str());
}

// One parser serves the whole run: the working map is added to it, the lines of the scans go
// through, and the map is taken off again after a failure as well. A change without scan types
// succeeds with nothing done; the first scan that fails stops the rest.
bool OvMapChanger::applyAllScanChanges(OvMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;
  const std::list<std::string> scanTypes = changeDetails->getScanTypes();
  if (scanTypes.empty())
    return true;

  OvFileParser parser("./");
  bool isSuccess = myWorkingMap->addToFileParser(&parser);
  for (const std::string &scanType : scanTypes)
  {
    if (!isSuccess)
      break;
    isSuccess = applyScanChanges(changeDetails, scanType.c_str(), parser);
  }
  myWorkingMap->remFromFileParser(&parser);
  return isSuccess;
}

// Takes the summary lines first, then points, then segments. The order matters: the summary brings
// the new counts, which the later steps use as a size hint and compare with what they produced. A
// bad summary line makes the result false, but the points and segments are still worked through.
bool OvMapChanger::applyScanChanges(OvMapChangeDetails *changeDetails,
                                    const char *scanType, OvFileParser &parser)
{
  OvLog::log(OvLog::Normal, "OvMapChanger::applyScanChanges() for scan type %s",
             scanType);

  OvMapFileLineSet *addedSummary = changeDetails->getChangedSummaryLines(
      OvMapChangeDetails::ADDED_LINES, scanType);
  if (addedSummary == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::applyScanChanges() for scan type %s, error "
               "getting added summary lines",
               scanType);
    return false;
  }
  // The deleted summary lines are not needed: the added ones carry the new
  // values (counts, bounds) and overwrite the old.
  const bool isSuccess = parseLines(addedSummary, parser,
                                    "Parsing summary line: %s",
                                    "Error parsing summary line: %s");

  std::vector<OvPose> *deletedPoints =
      changeDetails->getChangedPoints(OvMapChangeDetails::DELETED_LINES, scanType);
  std::vector<OvPose> *addedPoints =
      changeDetails->getChangedPoints(OvMapChangeDetails::ADDED_LINES, scanType);
  std::vector<OvPose> *mapPoints = myWorkingMap->getPoints(scanType);
  if (deletedPoints == nullptr || addedPoints == nullptr || mapPoints == nullptr)
    return false;
  OvLog::log(OvLog::Normal,
             "OvMapChanger::applyScanChanges() for scan type %s initial points: "
             "%i  deletedPoints: %i  addedPoints: %i, numPointsInMap: %i",
             scanType, static_cast<int>(mapPoints->size()),
             static_cast<int>(deletedPoints->size()),
             static_cast<int>(addedPoints->size()),
             myWorkingMap->getNumPoints(""));
  // The scan is marked as sorted only when its points were sorted here; an untouched scan keeps
  // both its order and the mark it had.
  if (applySortedChanges(mapPoints, deletedPoints, addedPoints,
                         myWorkingMap->getNumPoints(scanType), true))
    markSorted(scanType, OvMapFileFormat::POINTS_SORTED_KEYWORD, parser);
  // A wrong count is logged and does not fail the scan here; the checksum and id tests in
  // applyMapChanges decide about the change as a whole.
  if (myWorkingMap->getNumPoints(scanType) != static_cast<int>(mapPoints->size()))
    OvLog::log(OvLog::Normal,
               "Error changing points: map's numPoints = %i, num points in map "
               "= %i",
               myWorkingMap->getNumPoints(scanType),
               static_cast<int>(mapPoints->size()));

  std::vector<OvLineSegment> *deletedLines = changeDetails->getChangedLineSegments(
      OvMapChangeDetails::DELETED_LINES, scanType);
  std::vector<OvLineSegment> *addedLines = changeDetails->getChangedLineSegments(
      OvMapChangeDetails::ADDED_LINES, scanType);
  std::vector<OvLineSegment> *mapLines = myWorkingMap->getLines(scanType);
  if (deletedLines == nullptr || addedLines == nullptr || mapLines == nullptr)
    return false;
  if (applySortedChanges(mapLines, deletedLines, addedLines,
                         myWorkingMap->getNumLines(scanType), false))
    markSorted(scanType, OvMapFileFormat::LINES_SORTED_KEYWORD, parser);
  if (myWorkingMap->getNumLines(scanType) != static_cast<int>(mapLines->size()))
    OvLog::log(OvLog::Normal,
               "Error changing lines: map's numLines = %i, num lines in map = %i",
               myWorkingMap->getNumLines(scanType),
               static_cast<int>(mapLines->size()));

  return isSuccess;
}

// Works on the added lines alone and does not ask for the deleted ones. The lines go through a
// parser to which the working map has been added, which is how their values reach the map.
bool OvMapChanger::applySupplementChanges(OvMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;
  OvMapFileLineSet *added =
      changeDetails->getChangedSupplementLines(OvMapChangeDetails::ADDED_LINES);
  if (added == nullptr)
    return false;

  OvFileParser parser("./");
  bool isSuccess = myWorkingMap->addToFileParser(&parser);
  if (!parseLines(added, parser, "Parsing supplement line: %s",
                  "Error parsing summary line: %s"))
    isSuccess = false;
  myWorkingMap->remFromFileParser(&parser);
  return isSuccess;
}

// Deletions run before additions, so an edited object, which comes as one deleted and one added
// line, is replaced. A line from which no object can be made, or a deletion that matches nothing,
// is logged and passed over.
bool OvMapChanger::applyObjectChanges(OvMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;
  OvMapFileLineSet *deleted =
      changeDetails->getChangedObjectLines(OvMapChangeDetails::DELETED_LINES);
  OvMapFileLineSet *added =
      changeDetails->getChangedObjectLines(OvMapChangeDetails::ADDED_LINES);
  std::list<OvMapObject *> *mapObjects = myWorkingMap->getMapObjects();
  if (deleted == nullptr || added == nullptr || mapObjects == nullptr)
    return false;

  // The working copy's own objects, not copies: setMapObjects below frees
  // those that are no longer listed.
  std::list<OvMapObject *> workList(*mapObjects);

  for (const OvMapFileLineGroup &group : *deleted)
  {
    OvArgumentBuilder builder(512, '\0');
    builder.addPlain(group.getParentLine()->getLineText());
    // The first word is the line's keyword; createMapObject is given what follows it.
    builder.removeArg(0, true);
    OvMapObject *object = OvMapObject::createMapObject(&builder);
    if (object == nullptr)
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::applyObjectChanges() error creating object to "
                 "delete");
      continue;
    }
    std::list<OvMapObject *>::iterator it = workList.begin();
    // The search stops at the first match, so one deleted line removes one object even if several
    // are equal.
    for (; it != workList.end(); ++it)
      if (isMatchingObjects(*it, object))
        break;
    if (it != workList.end())
    {
      workList.erase(it);
    }
    else
    {
      OvLog::log(OvLog::Normal, "Could not find matching map object to delete");
      object->log();
    }
    // The object made from the line serves the comparison alone; the map's own one is left for
    // setMapObjects to free.
    delete object;
  }

  for (const OvMapFileLineGroup &group : *added)
  {
    OvArgumentBuilder builder(512, '\0');
    builder.addPlain(group.getParentLine()->getLineText());
    builder.removeArg(0, true);
    OvMapObject *object = OvMapObject::createMapObject(&builder);
    if (object == nullptr)
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::applyObjectChanges() error creating object to "
                 "add");
      continue;
    }
    workList.push_back(object);
  }

  // The map stores copies and frees its former objects that are not in the
  // list; the ones that are, and the new ones, are this function's to free.
  myWorkingMap->setMapObjects(&workList, false, nullptr);
  // The list now holds the kept objects and the ones made above. Those that were deleted have left
  // it, so none is freed a second time here.
  for (OvMapObject *object : workList)
    delete object;
  return true;
}

// A name settles it: when obj1 has one, only the names are compared, so "Dock1" matches "dock1" at
// another place. Without a name the type, poses, description, icon and extent must agree. The
// order of the arguments matters, since obj2's name is not looked at when obj1 has none.
bool OvMapChanger::isMatchingObjects(OvMapObject *obj1, OvMapObject *obj2)
{
  if (obj1 == nullptr || obj2 == nullptr)
    return false;

  if (obj1->getName()[0] != '\0')
    return obj2->getName()[0] != '\0' &&
           OvUtil::strcasecmp(obj1->getName(), obj2->getName()) == 0;

  if (obj1->hasFromTo() != obj2->hasFromTo())
    return false;
  if (OvUtil::strcasecmp(obj1->getType(), obj2->getType()) != 0)
    return false;
  if (!(obj1->getPose() == obj2->getPose()))
    return false;
  if (obj1->hasFromTo() && (!(obj1->getFromPose() == obj2->getFromPose()) ||
                            !(obj1->getToPose() == obj2->getToPose())))
    return false;
  if (OvUtil::strcasecmp(obj1->getDescription(), obj2->getDescription()) != 0)
    return false;
  if (OvUtil::strcasecmp(obj1->getIconName(), obj2->getIconName()) != 0)
    return false;
  const std::list<OvLineSegment> segments1 = obj1->getExtentSegments();
  const std::list<OvLineSegment> segments2 = obj2->getExtentSegments();
  // The walk below steps it2 without testing for its end, so the sizes must be equal. The segments
  // must also come in the same order: an outline begun at another corner does not match.
  if (segments1.size() != segments2.size())
    return false;
  std::list<OvLineSegment>::const_iterator it2 = segments2.begin();
  for (const OvLineSegment &segment : segments1)
  {
    if (!(segment == *it2))
      return false;
    ++it2;
  }
  return true;
}

// Rebuilds the list of each changed info type as a whole: copies of the lines that stay, with the
// new ones placed among them by line number, go to setInfo. A type for which a list is lacking is
// logged and fails the change, while the other types are still worked through.
bool OvMapChanger::applyInfoChanges(OvMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;

  bool isSuccess = true;
  const std::list<std::string> infoTypes = changeDetails->getChangedInfoTypes();
  for (const std::string &infoType : infoTypes)
  {
    const char *infoName = infoType.c_str();
    OvMapFileLineSet *deleted = changeDetails->getChangedInfoLines(
        infoName, OvMapChangeDetails::DELETED_LINES);
    OvMapFileLineSet *added = changeDetails->getChangedInfoLines(
        infoName, OvMapChangeDetails::ADDED_LINES);
    std::list<OvArgumentBuilder *> *infoList = myWorkingMap->getInfo(infoName);
    if (infoList == nullptr || deleted == nullptr || added == nullptr)
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::applyInfoChanges() null info list for %s",
                 infoName);
      isSuccess = false;
      continue;
    }

    // Deletion pass: lines are numbered as the change details number them,
    // every line counting, child lines included. A child line goes with the
    // line above it.
    std::list<OvArgumentBuilder *> keptLines;
    int lineNum = 0;
    bool isDeleting = false;
    for (OvArgumentBuilder *arg : *infoList)
    {
      // Counted before the null test, so an empty place in the list still takes a number and the
      // lines after it keep theirs.
      lineNum++;
      if (arg == nullptr)
        continue;
      if (changeDetails->isChildKeyword(infoName, arg))
      {
        // isDeleting holds the fate of the last line that was not a child. It starts as false, so
        // children at the head of the list are kept.
        if (!isDeleting)
          keptLines.push_back(new OvArgumentBuilder(*arg));
        continue;
      }
      isDeleting = false;
      // The list holds its lines without the keyword, so it is put back in front for the
      // comparison with the text in the change details.
      std::string lineText = infoType + " " + arg->getFullString();
      OvMapFileLineSet::iterator found =
          deleted->findGroup(OvMapFileLine(lineNum, lineText.c_str()));
      if (found != deleted->end())
      {
        isDeleting = true;
        OvLog::log(OvLog::Normal, "Deleted:  %s", arg->getFullString());
        OvLog::log(OvLog::Normal, "Based on:  %s", lineText.c_str());
      }
      else
      {
        // A copy is kept because setInfo replaces the list that this line comes from.
        keptLines.push_back(new OvArgumentBuilder(*arg));
      }
    }

    std::list<OvArgumentBuilder *> madeLines;
    if (added->empty())
    {
      myWorkingMap->setInfo(infoName, &keptLines, nullptr);
    }
    else
    {
      // Additions go in at their line numbers; the kept lines fill the
      // places in between, and groups numbered past the end follow them.
      std::list<OvArgumentBuilder *> newLines;
      OvMapFileLineSet::iterator groupIt = added->begin();
      std::list<OvArgumentBuilder *>::iterator keptIt = keptLines.begin();
      int n = 0;
      while (groupIt != added->end() || keptIt != keptLines.end())
      {
        n++;
        if (groupIt != added->end() &&
            (n >= groupIt->getParentLine()->getLineNum() ||
             keptIt == keptLines.end()))
        {
          OvArgumentBuilder *arg =
              makeInfoLine(groupIt->getParentLine()->getLineText());
          // madeLines holds the new builders for freeing, while newLines merely points at builders
          // of both other lists; freeing newLines as well would delete them twice.
          madeLines.push_back(arg);
          newLines.push_back(arg);
          for (const OvMapFileLine &child : *groupIt->getChildLines())
          {
            n++;
            arg = makeInfoLine(child.getLineText());
            madeLines.push_back(arg);
            newLines.push_back(arg);
          }
          ++groupIt;
        }
        else if (keptIt != keptLines.end())
        {
          newLines.push_back(*keptIt);
          ++keptIt;
        }
      }
      // The builders are freed right after this call, so the code relies on setInfo keeping copies
      // and not these pointers.
      myWorkingMap->setInfo(infoName, &newLines, nullptr);
    }

    for (OvArgumentBuilder *arg : keptLines)
      delete arg;
    for (OvArgumentBuilder *arg : madeLines)
      delete arg;
  }
  return isSuccess;
}

// ---------------------------------------------------------------------------
// Server side

void OvMapChanger::sendReply(OvServerClient *client, ReplyType reply)
{
  // The answer is a single 16-bit value, which is what handleReplyPacket reads on the editing
  // side.
  if (client == nullptr)
    return;
  OvNetPacket packet(PACKET_BUFFER_SIZE);
  packet.uByte2ToBuf(static_cast<std::uint16_t>(reply));
  client->sendPacketTcp(&packet);
}

// To be called without myClientInfoMutex: the broadcast takes the server's client list lock, and
// handleClientRemoved is entered with that lock held and then takes the mutex. Taking them here in
// the other order could block both threads.
void OvMapChanger::broadcastChangesInProgress(bool isInProgress)
{
  if (myServer == nullptr)
    return;
  OvNetPacket packet(PACKET_BUFFER_SIZE);
  packet.uByteToBuf(isInProgress ? 1 : 0);
  myServer->broadcastPacketTcp(&packet, CHANGES_IN_PROGRESS_PACKET_NAME);
}

// Follows the failure answer for a change meant for another map, so the editor can see which map
// the server has.
void OvMapChanger::sendMapId(OvServerClient *client, const OvMapId &mapId)
{
  if (client == nullptr)
    return;
  OvNetPacket packet(PACKET_BUFFER_SIZE);
  // Without a "getMapId" request the packet goes out under the command being
  // handled.
  unsigned int command = client->findCommandFromName(GET_MAP_ID_PACKET_NAME);
  if (command != 0)
    packet.setCommand(static_cast<std::uint16_t>(command));
  mapId.toPacket(&packet);
  client->sendPacketTcp(&packet);
  OvLog::log(OvLog::Normal,
             "OvMapChanger::internalChangeMap() packet sending map Id packet "
             "command = %i",
             command);
}

// Start opens a record, continue adds to it, finish converts and applies it, and cancel drops it.
// One record exists at a time and belongs to the client that started it. What to send and whether
// to add the cycle callback are noted in flags and dealt with after myClientInfoMutex is released.
void OvMapChanger::handleChangePacket(OvServerClient *client,
                                      OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  if (myMap == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvMapChanger::handleChangePacket no map to change");
    return;
  }

  OvMapId mapId;
  myMap->getMapId(&mapId);

  MessageType msgType;
  OvMapId origMapId;
  OvMapId newMapId;
  // Only the type and the two ids are read here; the data fields wait until finishChanges goes
  // through the stored copies.
  if (!unpackHeader(packet, &msgType, &origMapId, &newMapId))
  {
    OvLog::log(OvLog::Terse,
               "OvMapChanger::handleChangePacket() cannot unpack header");
    sendReply(client, CHANGES_FAILED);
    return;
  }

  // The change must be based on the contents this map has now and must keep its file name. If
  // another editor's change has altered the contents in the meantime, the original id no longer
  // fits.
  const bool isForThisMap =
      mapId.matchesFileContents(origMapId) &&
      OvUtil::strcasecmp(mapId.getFileName(), newMapId.getFileName()) == 0;
  if (!isForThisMap)
  {
    // Answering at the finish alone gives one reply for the change instead of one for each of its
    // packets.
    if (msgType == FINISH_CHANGES)
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() packet received for other "
                 "map");
      mapId.log("This Map");
      origMapId.log("Received Map - Original");
      newMapId.log("Received Map - New");
      sendReply(client, CHANGES_FAILED);
      sendMapId(client, mapId);
    }
    return;
  }

  bool isStarted = false;
  bool isAnswered = false;
  bool isSuccess = true;
  bool isWatchWanted = false;

  myClientInfoMutex.lock();
  // The pointer is used for comparison only. handleClientRemoved clears it, so that a later client
  // at the same address is not taken for the refused one.
  const bool isRefused = (client != nullptr && client == myRefusedClient);
  switch (msgType)
  {
  case START_CHANGES:
    // The refused client's next change ends its refused one, whether this
    // start is taken or dropped; another client's start leaves it, so that
    // the refused change's finish is still not answered twice.
    if (isRefused)
      myRefusedClient = nullptr;
    // A change within its hold-off time keeps its place and the new start is dropped without an
    // answer; an older one gives way to the new start below.
    if (myClientInfo != nullptr &&
        myClientInfo->myStartTime.elapsedSec() <= CHANGE_HOLD_OFF_SEC)
    {
      myClientInfoMutex.unlock();
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() changes already in "
                 "progress, dropping start of changes");
      return;
    }
    discardChanges();
    myClientInfo = new ClientChangeInfo(client);
    myClientInfo->addPacket(packet);
    isWatchWanted = watchChangeTimeout();
    isStarted = true;
    break;

  case CONTINUE_CHANGES:
    if (myClientInfo != nullptr && myClientInfo->myClient == client)
    {
      // What one change may hold is bounded: past either limit the change
      // is dropped whole and answered with the failure at once, since a
      // client that floods may never send its finish. The byte limit bounds
      // all the server holds for the client meanwhile, not only the change:
      // its queues, which may fill to their most before the next packet
      // is looked at, and this packet, which has left its queue but is not
      // stored yet.
      const size_t packetBytes = ClientChangeInfo::copySize(packet);
      const size_t besidesBytes =
          (client != nullptr) ? client->getMostQueuedSlowIdleBytes() + packetBytes : 0;
      // The packet counts twice, as the one in hand (within besidesBytes) and as the copy to be
      // stored, since both exist while addPacket copies. With 900 bytes held, 50 for the queues
      // and a packet of 40 the sum is 900 + 90 + 40 = 1030.
      if (myClientInfo->myPacketList.size() >= myMaxChangePackets ||
          myClientInfo->myByteCount + besidesBytes + packetBytes > myMaxChangeBytes)
      {
        OvLog::log(OvLog::Normal,
                   "OvMapChanger::handleChangePacket() refusing changes "
                   "larger than %zu packets or %zu bytes (%zu packets, %zu "
                   "bytes held, %zu more for the client)",
                   myMaxChangePackets, myMaxChangeBytes,
                   myClientInfo->myPacketList.size(),
                   myClientInfo->myByteCount, besidesBytes);
        discardChanges();
        // Remembered so that packets of this change still on their way are dropped quietly and its
        // finish is not answered again.
        myRefusedClient = client;
        isSuccess = false;
        isAnswered = true;
      }
      else
      {
        myClientInfo->addPacket(packet);
      }
    }
    else if (isRefused)
    {
      OvLog::log(OvLog::Verbose,
                 "OvMapChanger::handleChangePacket() dropping packet of "
                 "refused changes");
    }
    else
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() dropping changes from "
                 "other client");
    }
    break;

  case FINISH_CHANGES:
    if (myClientInfo != nullptr && myClientInfo->myClient == client)
    {
      // The finish is stored too, so that the list relayed to the change callbacks is complete.
      myClientInfo->addPacket(packet);
      isSuccess = finishChanges(client);
      // Freed only after finishChanges has returned, because the change callbacks may be handed
      // this record's own packet list.
      delete myClientInfo;
      myClientInfo = nullptr;
    }
    else if (isRefused)
    {
      // Answered when it was refused: a second answer could be taken for
      // that of the client's next change.
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() cannot finish changes "
                 "refused for their size");
      myRefusedClient = nullptr;
      break;
    }
    else
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() cannot finish changes from "
                 "other client");
      isSuccess = false;
    }
    isAnswered = true;
    break;

  case CANCEL_CHANGES:
    if (isRefused)
    {
      // Already answered, as a finish would be.
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() cancelling changes");
      myRefusedClient = nullptr;
      break;
    }
    if (myClientInfo != nullptr && myClientInfo->myClient == client)
    {
      // isSuccess is still true here, so a cancel by the change's owner is answered with
      // CHANGES_SUCCEEDED.
      discardChanges();
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() cancelling changes");
    }
    else
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::handleChangePacket() cannot cancel changes from "
                 "other client");
      isSuccess = false;
    }
    isAnswered = true;
    break;
  }
  myClientInfoMutex.unlock();
  // Added after the unlock: the cycles hold the cycle callbacks mutex when they run
  // checkChangeTimeout, which then takes myClientInfoMutex, so the two are not to be nested the
  // other way round here.
  if (isWatchWanted)
    myServer->addCycleCallback(&myCheckChangeTimeoutCB);

  if (isStarted)
    broadcastChangesInProgress(true);
  if (isAnswered)
  {
    sendReply(client, isSuccess ? CHANGES_SUCCEEDED : CHANGES_FAILED);
    broadcastChangesInProgress(false);
  }
}

// Needs myClientInfoMutex held and sends nothing; telling the clients is left to the caller. With
// no change held it does nothing.
void OvMapChanger::discardChanges()
{
  delete myClientInfo;
  myClientInfo = nullptr;
}

// Zero leaves a limit as it is. New values count from the next continue packet on, for a change
// already held as well.
void OvMapChanger::setChangeLimits(size_t maxPackets, size_t maxBytes)
{
  myClientInfoMutex.lock();
  if (maxPackets > 0)
    myMaxChangePackets = maxPackets;
  if (maxBytes > 0)
    myMaxChangeBytes = maxBytes;
  myClientInfoMutex.unlock();
}

// Gives the cost of the stored copies as copySize reckons it, not the bare length of their data,
// and 0 when no change is held. The call waits while a change is being applied, as finishChanges
// runs under this mutex.
size_t OvMapChanger::getChangeBytesHeld()
{
  myClientInfoMutex.lock();
  const size_t held = (myClientInfo != nullptr) ? myClientInfo->myByteCount : 0;
  myClientInfoMutex.unlock();
  return held;
}

// Values below 1 are ignored, so the time can be altered but the watch cannot be switched off.
void OvMapChanger::setChangeTimeout(int seconds)
{
  myClientInfoMutex.lock();
  if (seconds >= 1)
    myChangeTimeoutSec = seconds;
  myClientInfoMutex.unlock();
}

// Forgets the client wherever it is remembered, so that no record outlives it; the pointer is
// compared and not followed. If a change is just being applied, the mutex makes this call wait
// until it is done.
void OvMapChanger::handleClientRemoved(OvServerClient *client)
{
  if (client == nullptr)
    return;
  bool isWatchWanted = false;
  myClientInfoMutex.lock();
  if (client == myRefusedClient)
    myRefusedClient = nullptr;
  if (myClientInfo != nullptr && myClientInfo->myClient == client)
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::handleClientRemoved() dropping changes of a "
               "client that went away (%zu packets)",
               myClientInfo->myPacketList.size());
    discardChanges();
    // Broadcasting here would take the server's client list lock again;
    // the next cycle tells the clients.
    myIsEndNoticePending = true;
    // The notice needs a cycle to carry it. If the callback is still registered from the start of
    // the change, this returns false and nothing is added.
    isWatchWanted = watchChangeTimeout();
  }
  myClientInfoMutex.unlock();
  if (isWatchWanted)
    myServer->addCycleCallback(&myCheckChangeTimeoutCB);
}

// On a cycle this drops a change whose client has been silent too long, sends a pending notice
// that a change has ended, and takes itself off once no change is held.
void OvMapChanger::checkChangeTimeout()
{
  // Runs on the server thread every cycle while registered: it must not
  // wait for a change being converted or applied.
  if (myClientInfoMutex.tryLock() != 0)
    return;
  // Measured from the last stored packet and not from the start, so a long change is not cut off
  // while its packets keep coming.
  if (myClientInfo != nullptr &&
      myClientInfo->myLastPacketTime.elapsedSec() >= myChangeTimeoutSec)
  {
    // Packets the server holds back for its idle time have not reached
    // the change yet: it is not silent, only waiting.
    if (myServer != nullptr && myServer->idleProcessingPending())
    {
      myClientInfo->myLastPacketTime.setToNow();
    }
    else
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::checkChangeTimeout() dropping changes without "
                 "a packet for %i seconds (%zu packets)",
                 myClientInfo->myLastPacketTime.elapsedSec(),
                 myClientInfo->myPacketList.size());
      discardChanges();
      myIsEndNoticePending = true;
    }
  }
  // Moved into a local so that the broadcast can follow the unlock. A change dropped above and one
  // dropped by handleClientRemoved are announced from the same place.
  const bool isNotice = myIsEndNoticePending;
  myIsEndNoticePending = false;
  // Nothing held and nothing to announce: the cycles need not look again
  // until the next change starts. (This thread holds the server's cycle
  // callbacks mutex already.)
  if (myClientInfo == nullptr && myIsCheckingTimeout)
  {
    // Registration and flag change together under the mutex, so the next start finds the flag
    // false and has the callback added anew.
    myServer->remCycleCallback(&myCheckChangeTimeoutCB);
    myIsCheckingTimeout = false;
  }
  myClientInfoMutex.unlock();
  if (isNotice)
    broadcastChangesInProgress(false);
}

// Returns true to the caller that has to add the cycle callback after releasing the mutex. The
// flag is set already, so a second caller does not add it again. Needs myClientInfoMutex held.
bool OvMapChanger::watchChangeTimeout()
{
  if (myServer == nullptr || myIsCheckingTimeout)
    return false;
  myIsCheckingTimeout = true;
  return true;
}

// Converts the stored packets, applies them and passes the change on to the callbacks. It runs
// with myClientInfoMutex held throughout, callbacks included, so other threads that need the
// record wait until the last callback has returned.
bool OvMapChanger::finishChanges(OvServerClient *client)
{
  OvMapChangeDetails *changeDetails = new OvMapChangeDetails();
  bool isSuccess =
      convertPacketListToChangeDetails(&myClientInfo->myPacketList, changeDetails);
  changeDetails->log();

  // Read before applyMapChanges, which replaces the new id in the details with that of the written
  // file.
  OvMapId receivedNewMapId;
  changeDetails->getNewMapId(&receivedNewMapId);
  // A client that sent no time left it to this side: the relay then has to
  // carry the id the file got here.
  const bool isTimeLeftOut = (receivedNewMapId.getTimestamp() == -1);

  if (isSuccess)
  {
    isSuccess = applyMapChanges(changeDetails);
    if (isSuccess)
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::internalChangeMap Change details successfully "
                 "applied to map");
    else
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::internalChangeMap Error applying change details "
                 "to map");
  }
  else
  {
    OvLog::log(OvLog::Normal,
               "OvMapChanger::internalChangeMap Error converting packet list to "
               "map change details");
  }

  if (isSuccess && !myChangeCBList.empty())
  {
    // The list to relay is either the client's own packets, which stay with myClientInfo, or a
    // fresh one made from the details, which this function frees.
    PacketList recreatedList;
    PacketList *relayList = &myClientInfo->myPacketList;
    if (isTimeLeftOut)
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::internalChangeMap Recreating change packets");
      // With true the packets keep the time of the written file; with false the conversion would
      // strip it again from a map that has a source name.
      convertChangeDetailsToPacketList(changeDetails, &recreatedList, true);
      relayList = &recreatedList;
    }
    else
    {
      OvLog::log(OvLog::Normal,
                 "OvMapChanger::internalChangeMap Relaying original change "
                 "packets");
    }
    for (ChangeCallback *callback : myChangeCBList)
    {
      // Each callback gets the packets set back to their start, whatever an earlier one has read
      // from them. The list is lent for the call only, as it is freed soon after.
      for (OvNetPacket *packet : *relayList)
        packet->resetRead();
      callback->invoke(client, relayList);
    }
    // Empty when the client's own packets were relayed, so nothing is freed in that case.
    deletePackets(&recreatedList);
  }
  delete changeDetails;
  return isSuccess;
}
