#ifndef OVMAPCHANGER_H
#define OVMAPCHANGER_H

#include <cstddef>
#include <ctime>
#include <list>
#include <string>

#include "OvFunctor.h"
#include "OvMapChangeDetails.h"
#include "OvMapId.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvClientBase;
class OvFileParser;
class OvMapFileLine;
class OvMapFileLineGroup;
class OvMapFileLineSet;
class OvMapInterface;
class OvMapObject;
class OvNetPacket;
class OvServerBase;
class OvServerClient;

/// Carries a map edit from the side that made it to the side that owns the
/// map file, as the difference between the two versions instead of the whole
/// file.
///
/// Built on a client connection it is the editing side: sendMapChanges cuts
/// the change details into "processMapChanges" packets, sends them and waits
/// for the server's one reply. Built on a server and a map it is the owning
/// side: it collects one client's packets at a time, rebuilds the change,
/// applies it to a working copy of the map, checks the result against the
/// editor's checksum, writes the file, answers, tells the clients that asked
/// for "mapChangesInProgress" and hands the change to the relay callbacks.
/// Built on a map alone it only applies change details given to it.
///
/// Both ends number the info types by their place in the changer's info-type
/// list, so both must hold the same list in the same order.
///
/// The owning side bounds what one change may hold (packets, and bytes
/// together with what the server holds for the client besides the change),
/// and drops a change whose client left or went silent, so that a peer
/// cannot make the server hold more than that.
///
/// Locks: the reply, client and idle mutexes are never held together. The
/// change-info mutex is held across conversion and application (which takes
/// the map's lock) and released before replies and broadcasts go out; the
/// server's cycle callback only tries it, so the server thread never waits
/// for a change being applied.
class OvMapChanger
{
public:
  /// The list a change travels in; whoever fills one frees its packets.
  typedef std::list<OvNetPacket *> PacketList;
  /// Relay callback: the client whose change was applied and the change's
  /// packets (read positions reset before each call).
  typedef OvFunctor2<OvServerClient *, PacketList *> ChangeCallback;

  /// The request every change packet and the reply travel under.
  static const char *PROCESS_CHANGES_PACKET_NAME;
  /// Broadcast 1 when a change starts and 0 when one ends.
  static const char *CHANGES_IN_PROGRESS_PACKET_NAME;
  /// Served by the server base; the client side only listens.
  static const char *IDLE_PROCESSING_PENDING_PACKET_NAME;
  /// The server's map id request; the map id packet goes out under it.
  static const char *GET_MAP_ID_PACKET_NAME;

  /// First field of every change packet.
  enum MessageType
  {
    START_CHANGES = 0,
    CONTINUE_CHANGES = 1,
    FINISH_CHANGES = 2,
    CANCEL_CHANGES = 3,
    LAST_MESSAGE_TYPE = CANCEL_CHANGES
  };

  /// The only field of the server's reply; anything but CHANGES_SUCCEEDED
  /// counts as failure.
  enum ReplyType
  {
    CHANGES_FAILED = 0,
    CHANGES_SUCCEEDED = 10
  };

  /// What the body of a CONTINUE_CHANGES packet holds.
  enum DataType
  {
    NO_DATA = 0,
    SUMMARY_DATA = 1,
    INFO_DATA = 2,
    SUPPLEMENT_DATA = 3,
    OBJECTS_DATA = 4,
    POINTS_DATA = 5,
    LINES_DATA = 6,
    LAST_DATA_TYPE = LINES_DATA
  };

  enum
  {
    /// Buffer size of every change packet.
    PACKET_BUFFER_SIZE = 32005,
    /// Room kept free in a packet beyond the text about to go in.
    PACKET_RESERVE = 1000,
    MAX_POINTS_PER_PACKET = 1000,
    MAX_LINES_PER_PACKET = 500,
    /// Buffer for a scan type read from a packet.
    MAX_SCAN_TYPE_LENGTH = 512,
    /// Buffer for a map-file line read from a packet.
    MAX_LINE_LENGTH = 10000,
    /// Seconds a change in progress holds off a new START_CHANGES.
    CHANGE_HOLD_OFF_SEC = 15,
    /// Seconds the client waits for the reply after its last packet.
    REPLY_TIMEOUT_SEC = 30,
    /// Packets one change may hold on the server: a whole large map's
    /// points, deleted and added, come to a few thousand.
    DEFAULT_MAX_CHANGE_PACKETS = 40000,
    /// Seconds without a packet after which the server drops a change.
    DEFAULT_CHANGE_TIMEOUT_SEC = 60
  };
  /// Bytes the server may hold for one change and its client: a large map's
  /// change comes to tens of megabytes.
  static const size_t DEFAULT_MAX_CHANGE_BYTES = 128 * 1024 * 1024;

  /// The server's record of the change one client is sending.
  class ClientChangeInfo
  {
  public:
    explicit ClientChangeInfo(OvServerClient *client);
    /// Frees the stored packets.
    ~ClientChangeInfo();
    ClientChangeInfo(const ClientChangeInfo &) = delete;
    ClientChangeInfo &operator=(const ClientChangeInfo &) = delete;

    /// Stores a copy of the packet, read position at the start of its data.
    void addPacket(OvNetPacket *packet);
    /// Bytes the copy of a packet takes from the heap, bookkeeping included.
    static size_t copySize(OvNetPacket *packet);

    OvServerClient *myClient;
    OvTime myStartTime;
    /// When the last packet of the change arrived.
    OvTime myLastPacketTime;
    PacketList myPacketList;
    /// Bytes held by the stored copies.
    size_t myByteCount;
  };

  /// Applies change details to the map only. The info-type list is a copy
  /// of the map's.
  explicit OvMapChanger(OvMapInterface *map);
  /// The owning side: as above, then registers "processMapChanges" and
  /// "mapChangesInProgress" with the server, and a cycle callback and a
  /// client-removed callback that drop a change whose client went silent or
  /// away. The registrations outlive the changer, so it must live as long as
  /// the server serves requests.
  OvMapChanger(OvServerBase *server, OvMapInterface *map);
  /// The editing side. infoNames must be the server map's info-type list.
  OvMapChanger(OvClientBase *client, const std::list<std::string> &infoNames);
  /// With a client, withdraws the handlers and callbacks from it.
  virtual ~OvMapChanger();

  OvMapChanger(const OvMapChanger &) = delete;
  OvMapChanger &operator=(const OvMapChanger &) = delete;

  // --- Editing side ---

  /// Sends the change and waits for the reply; true when the server applied
  /// it. The details keep their map ids (except after a conversion failure).
  virtual bool sendMapChanges(OvMapChangeDetails *changeDetails);
  /// Sends the packets under "processMapChanges" and waits for the reply.
  virtual bool sendPacketList(PacketList *packetList);
  /// Polls for the reply; the timer restarts while the server reports idle
  /// processing pending.
  virtual bool waitForReply(OvTime &timer);
  bool isIdleProcessingPending();

  // --- Owning side ---

  /// Applies the details to the changer's map through a working copy and
  /// writes the map file; on success the details' new map id becomes the
  /// written map's id.
  virtual bool applyMapChanges(OvMapChangeDetails *changeDetails);

  /// Bounds what the change in progress may hold; a change that would
  /// exceed either is dropped and answered CHANGES_FAILED at once, and its
  /// later packets, its finish or cancel included, get no answer. The bytes
  /// count, besides the change's copies, what the connection may queue for
  /// the client meanwhile and the packet being handled, so that a change
  /// may hold that much less than maxBytes (about 0.6 MB).
  /// Values of 0 are ignored.
  void setChangeLimits(size_t maxPackets, size_t maxBytes);
  size_t getMaxChangePackets() const { return myMaxChangePackets; }
  size_t getMaxChangeBytes() const { return myMaxChangeBytes; }
  /// Bytes the copies of the change in progress take (the limit counts them
  /// and what the connection holds for the client besides); 0 when none is in
  /// progress.
  size_t getChangeBytesHeld();
  /// Seconds a change may go without a packet before it is dropped (not
  /// counting time while the server holds packets back for idle
  /// processing); values below 1 are ignored.
  void setChangeTimeout(int seconds);
  int getChangeTimeout() const { return myChangeTimeoutSec; }

  virtual bool addChangeCB(ChangeCallback *functor);
  virtual bool remChangeCB(ChangeCallback *functor);
  /// Run around the map file write of an applied change; position 1 first,
  /// 2 last.
  virtual bool addPreWriteFileCB(OvFunctor *functor, int position = 2);
  virtual bool remPreWriteFileCB(OvFunctor *functor);
  virtual bool addPostWriteFileCB(OvFunctor *functor, int position = 2);
  virtual bool remPostWriteFileCB(OvFunctor *functor);

  // --- Handlers ---

  virtual void handleChangePacket(OvServerClient *client, OvNetPacket *packet);
  virtual void handleReplyPacket(OvNetPacket *packet);
  virtual void handleChangesInProgressPacket(OvNetPacket *packet);
  virtual void handleIdleProcessingPacket(OvNetPacket *packet);
  virtual void handleClientShutdown();
  /// Server side: drops the change of a client that is going away.
  void handleClientRemoved(OvServerClient *client);
  /// Server side, every server cycle: drops a change gone silent.
  void checkChangeTimeout();

  // --- Packet conversion ---

  /// Fills packetList (emptied first) with the packets of the whole change,
  /// each finished and ready to send. Without isKeepTimestamp the new map
  /// id's time is dropped when the id names a source. The FINISH_CHANGES
  /// packet ends the list even after a failure.
  bool convertChangeDetailsToPacketList(OvMapChangeDetails *changeDetails,
                                        PacketList *packetList,
                                        bool isKeepTimestamp = false);
  /// Rebuilds change details from a received list.
  bool convertPacketListToChangeDetails(PacketList *packetList,
                                        OvMapChangeDetails *changeDetails);
  /// Reads the header fields; the optional outputs are read only when given
  /// (data type, change type and scan type only with the new map id).
  bool unpackHeader(OvNetPacket *packet, MessageType *msgTypeOut,
                    OvMapId *origMapIdOut, OvMapId *newMapIdOut = nullptr,
                    DataType *dataTypeOut = nullptr,
                    OvMapChangeDetails::MapLineChangeType *changeTypeOut = nullptr,
                    std::string *scanTypeOut = nullptr);

  const std::list<std::string> &getInfoNames() const { return myInfoNames; }

protected:
  // Writers of the conversion to packets.
  void addHeaderToPacket(MessageType msgType, DataType dataType,
                         OvMapChangeDetails::MapLineChangeType changeType,
                         const char *scanType, OvNetPacket *packet);
  bool addFileLineSetPackets(DataType dataType,
                             OvMapChangeDetails::MapLineChangeType changeType,
                             const char *scanType, const char *infoName,
                             OvMapFileLineSet *fileLineSet,
                             PacketList *packetList);
  bool addGroupToPacketList(DataType dataType,
                            OvMapChangeDetails::MapLineChangeType changeType,
                            const char *scanType, OvMapFileLineGroup &group,
                            PacketList *packetList);
  bool addFileLineToPacketList(DataType dataType,
                               OvMapChangeDetails::MapLineChangeType changeType,
                               const char *scanType, const OvMapFileLine &line,
                               PacketList *packetList);
  bool addPointsToPacketList(OvMapChangeDetails::MapLineChangeType changeType,
                             const char *scanType, std::vector<OvPose> *points,
                             PacketList *packetList);
  bool addLinesToPacketList(OvMapChangeDetails::MapLineChangeType changeType,
                            const char *scanType,
                            std::vector<OvLineSegment> *lines,
                            PacketList *packetList);
  /// A new packet with the CONTINUE_CHANGES header, appended to the list.
  OvNetPacket *appendDataPacket(DataType dataType,
                                OvMapChangeDetails::MapLineChangeType changeType,
                                const char *scanType, PacketList *packetList);
  /// Whether textLength bytes of text plus extra bytes of fields fit the
  /// packet with the reserve left over.
  static bool hasRoom(OvNetPacket *packet, size_t textLength, int extra);
  /// Position of the info name in the info-type list (ignoring case), -1.
  int findInfoIndex(const char *infoName) const;
  /// The name at a position of the info-type list, null when out of range.
  const char *getInfoNameAt(int index) const;

  // Readers of the conversion from packets. The info index of a set's first
  // packet is kept in *infoIndex for its continuation packets.
  bool unpackFileLineSet(OvNetPacket *packet, DataType dataType,
                         OvMapChangeDetails::MapLineChangeType changeType,
                         const char *scanType, int *numGroups,
                         int *numChildren, int *infoIndex,
                         OvMapChangeDetails *changeDetails);
  bool unpackPoints(OvNetPacket *packet,
                    OvMapChangeDetails::MapLineChangeType changeType,
                    const char *scanType, int *numPoints,
                    OvMapChangeDetails *changeDetails);
  bool unpackLines(OvNetPacket *packet,
                   OvMapChangeDetails::MapLineChangeType changeType,
                   const char *scanType, int *numLines,
                   OvMapChangeDetails *changeDetails);

  // Steps of applyMapChanges, each on the working copy.
  bool applyAllScanChanges(OvMapChangeDetails *changeDetails);
  bool applyScanChanges(OvMapChangeDetails *changeDetails,
                        const char *scanType, OvFileParser &parser);
  bool applySupplementChanges(OvMapChangeDetails *changeDetails);
  bool applyObjectChanges(OvMapChangeDetails *changeDetails);
  bool applyInfoChanges(OvMapChangeDetails *changeDetails);
  bool isMatchingObjects(OvMapObject *obj1, OvMapObject *obj2);
  /// Sets a scan's sorted flag (keyword "PointsAreSorted:" or
  /// "LinesAreSorted:") in the working copy through its own handler.
  void markSorted(const char *scanType, const char *keyword,
                  OvFileParser &parser);
  /// Feeds the parent lines of a set to the parser; false when one fails.
  bool parseLines(OvMapFileLineSet *lines, OvFileParser &parser,
                  const char *parsingFormat, const char *errorFormat);

  // Server side.
  /// Sends the reply value to the client under the command being handled.
  void sendReply(OvServerClient *client, ReplyType reply);
  void broadcastChangesInProgress(bool isInProgress);
  /// The map id packet to a client whose finish named another map.
  void sendMapId(OvServerClient *client, const OvMapId &mapId);
  /// Conversion, application and relaying of a finished change; the caller
  /// holds the change-info mutex.
  bool finishChanges(OvServerClient *client);
  /// Drops the change in progress; the caller holds the change-info mutex.
  void discardChanges();
  /// Marks checkChangeTimeout as wanted on the server's cycles; the caller
  /// holds the change-info mutex. True when the caller is to register it
  /// with the server after releasing that mutex: the server runs its cycle
  /// callbacks under its cycle callbacks mutex, and this one broadcasts,
  /// taking the server's clients mutex, under which the server calls
  /// handleClientRemoved, which takes the change-info mutex.
  bool watchChangeTimeout();
  /// The id the map file will have once the working copy is written with
  /// the given checksum and time.
  OvMapId makeExpectedMapId(const unsigned char *checksum, time_t timestamp);

  bool addToCallbackList(OvFunctor *functor, int position,
                         std::list<OvFunctor *> &cbList);
  bool remFromCallbackList(OvFunctor *functor, std::list<OvFunctor *> &cbList);
  static void deletePackets(PacketList *packetList);

  OvMapInterface *myMap;
  OvMapInterface *myWorkingMap;
  OvMapChangeDetails *myChangeDetails;
  std::list<std::string> myInfoNames;
  OvServerBase *myServer;
  OvMutex myClientMutex;
  OvClientBase *myClient;
  OvMutex myClientInfoMutex;
  ClientChangeInfo *myClientInfo;
  /// The client whose change was refused (and answered) for its size, until
  /// its finish, cancel or next start; its packets are dropped meanwhile.
  OvServerClient *myRefusedClient;
  /// A change was dropped outside a request; "mapChangesInProgress" 0 is
  /// still to be broadcast.
  bool myIsEndNoticePending;
  /// checkChangeTimeout is among the server's cycle callbacks, or is about
  /// to be registered. Under myClientInfoMutex, as is the callback's removal
  /// of itself; registering and the destructor's removal come after the
  /// mutex is released.
  bool myIsCheckingTimeout;
  size_t myMaxChangePackets;
  size_t myMaxChangeBytes;
  int myChangeTimeoutSec;
  OvMutex myReplyMutex;
  bool myIsReplyReceived;
  bool myIsWaitingForReturn;
  OvMutex myIdleProcessingMutex;
  bool myIsIdleProcessingPending;
  std::list<OvFunctor *> myPreWriteCBList;
  std::list<OvFunctor *> myPostWriteCBList;
  std::list<ChangeCallback *> myChangeCBList;

  OvFunctor2C<OvMapChanger, OvServerClient *, OvNetPacket *> myHandleChangePacketCB;
  OvFunctor1C<OvMapChanger, OvNetPacket *> myHandleChangesInProgressPacketCB;
  OvFunctor1C<OvMapChanger, OvNetPacket *> myHandleReplyPacketCB;
  OvFunctor1C<OvMapChanger, OvNetPacket *> myHandleIdleProcessingPacketCB;
  OvFunctorC<OvMapChanger> myClientShutdownCB;
  OvFunctor1C<OvMapChanger, OvServerClient *> myClientRemovedCB;
  OvFunctorC<OvMapChanger> myCheckChangeTimeoutCB;
};

#endif // OVMAPCHANGER_H
