#ifndef OVNETPACKETSENDERTCP_H
#define OVNETPACKETSENDERTCP_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OvNetPacket.h"
#include "OvTime.h"

class OvSocket;

/// Queue of outgoing packets for one non-blocking TCP socket.
///
/// Any thread may queue a finished packet (sendPacket copies its bytes); the
/// servicing thread calls sendData, which writes as much of the queue as the
/// socket takes now and remembers where a partly written packet stopped. A
/// packet is finished before the next one starts, so packets never
/// interleave on the wire.
///
/// Queueing takes no lock: each copy is linked onto a list that any number of
/// threads append to with one atomic exchange and that only the holder of the
/// writing lock takes from (sendData, getPacketsQueued, takeSentTally), so the
/// packets of one thread go out in the order that thread queued them.
///
/// Without debug logging, queued packets are copied together into one buffer
/// of up to GATHER_SIZE bytes and written at once; the bytes the socket took
/// are then counted off the packets in order, so a partly written packet is
/// resumed exactly as if each had been written on its own.
///
/// With a backup time-out set, a connection whose queue made no progress for
/// that many minutes is reported lost.
class OvNetPacketSenderTcp
{
public:
  /// Packets taken from the queue for one command since the last
  /// takeSentTally.
  struct Tally
  {
    unsigned int command;
    long long packets;
    long long bytes;
  };

  OvNetPacketSenderTcp();
  /// Deletes every packet still queued. No thread may be queueing.
  ~OvNetPacketSenderTcp();

  OvNetPacketSenderTcp(const OvNetPacketSenderTcp &) = delete;
  OvNetPacketSenderTcp &operator=(const OvNetPacketSenderTcp &) = delete;

  void setSocket(OvSocket *socket);
  OvSocket *getSocket() const { return mySocket; }
  /// Text put in front of every message; null or empty for none.
  void setLoggingPrefix(const char *prefix);
  const char *getLoggingPrefix() const { return myLoggingPrefix.c_str(); }
  /// Logs each command below 256 as it starts, continues and finishes.
  void setDebugLogging(bool debugLogging);
  bool getDebugLogging() const { return myDebugLogging.load(std::memory_order_relaxed); }
  /// Minutes without progress after which sendData gives up; negative (the
  /// default, -1) never gives up.
  void setBackupTimeout(double minutes);
  double getBackupTimeout() const { return myBackupTimeout; }

  /// Queues a copy of a finished packet; the caller keeps its own.
  void sendPacket(OvNetPacket *packet, const char *debugText = nullptr);
  /// The same for a packet meant for the connection of generation (see
  /// getGeneration): a packet of an earlier one is dropped, not written.
  void sendPacket(OvNetPacket *packet, const char *debugText, unsigned int generation);
  /// Counts restarts; read it before deciding that a packet may go out.
  unsigned int getGeneration() const { return myGeneration.load(); }
  /// Starts over for a new connection: every packet queued so far, the one
  /// under way included, is dropped (and logged as the destructor does), as
  /// is any later one of an earlier generation, and the back-up clock starts
  /// again.
  void restart();
  /// Writes as much of the queue as the socket takes now. False when the
  /// connection must be considered lost.
  bool sendData();

  /// Packets not yet completely written, the one under way included; a
  /// packet whose queueing is still under way on another thread may be
  /// missing.
  int getPacketsQueued();
  /// Whether anything is queued or under way, a packet that another thread
  /// is still linking on included.
  bool hasPacketsQueued();

  /// Whether packets are counted for takeSentTally; off by default.
  void setCountSent(bool count) { myCountSent.store(count, std::memory_order_relaxed); }
  /// Hands over (into tally, which is cleared first) the count of every
  /// packet queued so far, by command, and starts counting afresh: each
  /// packet is counted once, whether it was written yet or not.
  void takeSentTally(std::vector<Tally> *tally);

  /// One queued packet: its bytes follow the fields in the same allocation.
  /// Open only so that a thread's store of spare nodes (which outlives any
  /// one sender) can free them.
  struct Node
  {
    /// Next in the shared list; written once by the thread that queues the
    /// following packet.
    std::atomic<Node *> next;
    /// Next in the writer's own list, or in a chain of spares.
    Node *after;
    int length;
    /// Bytes the node has room for.
    int capacity;
    unsigned int command;
    unsigned int generation;
    /// Null unless debug logging gave the packet a text.
    char *debugText;
    char *bytes() { return reinterpret_cast<char *>(this + 1); }
  };

  static void freeNode(Node *node);
  /// Frees node and the nodes chained behind it by after.
  static void freeChain(Node *node);

protected:
  /// A node holding a copy of the packet: a spare one when one is to be
  /// had and the packet fits, else a new one.
  Node *makeNode(OvNetPacket *packet, const char *debugText);
  /// Frees a written node, or keeps it as a spare. Called with myWriteMutex
  /// held.
  void retire(Node *node);
  /// Offers the spares kept by retire to the queueing threads. Called with
  /// myWriteMutex held.
  void offerSpares();
  const char *debugTextOf(const Node *node) const
  { return node->debugText != nullptr ? node->debugText : ""; }

  /// Unlinks the oldest node of the shared list, or null when it is empty or
  /// the next one is still being linked. Called with myWriteMutex held.
  Node *popShared();
  /// Moves what the shared list holds to the writer's list, counting it,
  /// and drops what an earlier generation left there. Called with
  /// myWriteMutex held.
  void takeShared();
  /// Drops every queued packet, uncounted by the tally; returns their count
  /// and adds their bytes to bytes. Called with myWriteMutex held.
  int dropAll(long *bytes);
  /// Counts a packet in myTally.
  void tally(Node *node);
  /// The oldest node of the writer's list, taken off it.
  Node *popOwn();
  /// Whether the queue has made no progress for the backup time-out; logs
  /// when it has.
  bool backedUp();
  /// Puts the rest of the packet under way and the queued packets that fit
  /// behind it into the gather buffer, and points out at the bytes to write.
  /// Returns their count. Called with myWriteMutex held.
  int gather(const char **out);

  enum
  {
    GATHER_SIZE = 65536,
    /// Packets of up to this many bytes get nodes of this room, which are
    /// used again once written (at most SPARE_COUNT of them wait).
    SPARE_ROOM = 64,
    SPARE_COUNT = 256
  };

  /// The shared list: producers exchange myTail; the writer keeps myHead.
  /// myStub stands in whenever the list would otherwise be empty.
  Node myStub;
  Node *myHead;
  std::atomic<Node *> myTail;

  /// Held by whoever takes from the shared list or touches what follows.
  std::mutex myWriteMutex;
  Node *myOwnFirst;
  Node *myOwnLast;
  int myOwnCount;
  std::vector<Tally> myTally;
  std::atomic<bool> myCountSent;
  std::atomic<unsigned int> myGeneration;
  /// Written small nodes kept by the writer, chained by after.
  Node *mySpareFirst;
  Node *mySpareLast;
  int mySpareCount;
  /// Spares on offer: a queueing thread takes the whole chain with one
  /// exchange and uses it up before it takes another, so that no node is
  /// ever compared by address after it could have been reused.
  std::atomic<Node *> mySpares;

  std::atomic<bool> myDebugLogging;
  std::string myLoggingPrefix;
  int myLogLevel;
  OvSocket *mySocket;
  Node *myPacket;
  int myAlreadySent;
  const char *myBuf;
  int myLength;
  double myBackupTimeout;
  OvTime myLastGoodSend;
  std::unique_ptr<char[]> myGather;
  /// Queued packets behind the one under way that the last gather took.
  int myGatheredNodes = 0;
};

#endif // OVNETPACKETSENDERTCP_H
