#ifndef OVNETPACKETSENDERTCP_H
#define OVNETPACKETSENDERTCP_H

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "OvMutex.h"
#include "OvNetPacket.h"
#include "OvTime.h"

class OvSocket;

/// Queue of outgoing packets for one non-blocking TCP socket.
///
/// Any thread may queue a finished packet (sendPacket copies it); the
/// servicing thread calls sendData, which writes as much of the queue as the
/// socket takes now and remembers where a partly written packet stopped. A
/// packet is finished before the next one starts, so packets never
/// interleave on the wire.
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
  OvNetPacketSenderTcp();
  /// Deletes every packet still queued.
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
  bool getDebugLogging() const { return myDebugLogging; }
  /// Minutes without progress after which sendData gives up; negative (the
  /// default, -1) never gives up.
  void setBackupTimeout(double minutes);
  double getBackupTimeout() const { return myBackupTimeout; }

  /// Queues a copy of a finished packet; the caller keeps its own.
  void sendPacket(OvNetPacket *packet, const char *debugText = nullptr);
  /// Writes as much of the queue as the socket takes now. False when the
  /// connection must be considered lost.
  bool sendData();

  /// Packets not yet completely written, the one under way included.
  int getPacketsQueued();

protected:
  /// Whether the queue has made no progress for the backup time-out; logs
  /// when it has.
  bool backedUp();
  /// Puts the rest of the packet under way and the queued packets that fit
  /// behind it into the gather buffer, and points out at the bytes to write.
  /// Returns their count. Called with myDataMutex held.
  int gather(const char **out);
  /// Restarts the back-up clock when the queue is empty; called with
  /// myDataMutex held, before a packet is queued.
  void stampIfIdle();

  enum
  {
    GATHER_SIZE = 65536,
    /// Written packets of up to this capacity are kept (at most SPARE_COUNT)
    /// and filled again by sendPacket instead of allocating new ones.
    SPARE_MAX_LENGTH = 512,
    SPARE_COUNT = 256
  };

  OvMutex myDataMutex;
  bool myDebugLogging;
  std::string myLoggingPrefix;
  int myLogLevel;
  OvSocket *mySocket;
  std::deque<OvNetPacket *> myPacketList;
  /// Written packets waiting to be reused; owned, guarded by myDataMutex.
  std::vector<OvNetPacket *> mySparePackets;
  OvNetPacket *myPacket;
  int myAlreadySent;
  const char *myBuf;
  int myLength;
  double myBackupTimeout;
  OvTime myLastGoodSend;
  /// Made on first use; only sendData touches it, under myDataMutex.
  std::unique_ptr<char[]> myGather;
};

#endif // OVNETPACKETSENDERTCP_H
