#ifndef OVNETPACKETSENDERTCP_H
#define OVNETPACKETSENDERTCP_H

#include <list>
#include <string>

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

  OvMutex myDataMutex;
  bool myDebugLogging;
  std::string myLoggingPrefix;
  int myLogLevel;
  OvSocket *mySocket;
  std::list<OvNetPacket *> myPacketList;
  OvNetPacket *myPacket;
  int myAlreadySent;
  const char *myBuf;
  int myLength;
  double myBackupTimeout;
  OvTime myLastGoodSend;
};

#endif // OVNETPACKETSENDERTCP_H
