#ifndef OVNETPACKETRECEIVERTCP_H
#define OVNETPACKETRECEIVERTCP_H

#include <memory>
#include <string>

#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvTime.h"

class OvSocket;

/// Finds packets in a TCP byte stream and hands each good one to a callback.
///
/// A small state machine (sync1, sync2, length1, length2, data) keeps its
/// place between calls, so a packet may arrive in any number of pieces. Bad
/// bytes, bad lengths and bad checksums are logged and dropped; the machine
/// then looks for the next sync bytes. The socket is read without waiting;
/// the owner's servicing loop drives the receiver.
///
/// Each read takes as much as the socket holds (up to IN_BUFFER_SIZE bytes)
/// into an input buffer, and the state machine runs over that buffer, so a
/// burst of small packets costs one system call instead of several per
/// packet. Bytes still buffered are handed out before the socket is read
/// again; a closed connection is reported only once they are used up.
///
/// The packet given to the callback is the receiver's own and is overwritten
/// by the next one: a handler that keeps a packet copies it.
class OvNetPacketReceiverTcp
{
public:
  /// Results of readPacket.
  enum Ret
  {
    RET_CONN_CLOSED = 0,
    RET_GOOD_PACKET = 1,
    RET_BAD_PACKET = 2,
    RET_FAILED_READ = 3,
    RET_TIMED_OUT = 4
  };

  OvNetPacketReceiverTcp();
  ~OvNetPacketReceiverTcp();

  OvNetPacketReceiverTcp(const OvNetPacketReceiverTcp &) = delete;
  OvNetPacketReceiverTcp &operator=(const OvNetPacketReceiverTcp &) = delete;

  /// Bytes read from an earlier socket and not yet used are dropped.
  void setSocket(OvSocket *socket);
  OvSocket *getSocket() const { return mySocket; }
  /// Called with each good packet and true (it came over TCP); not owned.
  void setProcessPacketCB(OvFunctor2<OvNetPacket *, bool> *functor)
  { myProcessPacketCB = functor; }
  OvFunctor2<OvNetPacket *, bool> *getProcessPacketCB() const
  { return myProcessPacketCB; }
  /// Text put in front of every message; null or empty for none.
  void setLoggingPrefix(const char *prefix);
  const char *getLoggingPrefix() const { return myLoggingPrefix.c_str(); }
  /// Suppresses the connection-level messages (closed, failed read, time-out,
  /// bad length).
  void setQuiet(bool quiet) { myQuiet = quiet; }
  bool getQuiet() const { return myQuiet; }

  /// Delivers every packet the socket has ready. True while the connection
  /// is alive, false once it closed or failed. It returns only once the
  /// input buffer is used up, so a caller that next waits for the socket to
  /// become readable misses nothing; unless the callback calls stopReading.
  bool readData();
  /// Called from the packet callback: readData returns once that packet is
  /// handled, and the bytes behind it stay buffered (hasBufferedData) for
  /// a later call. For an owner that cannot take more packets for now.
  void stopReading() { myIsStopRequested = true; }
  /// Whether bytes read from the socket are still waiting in the input
  /// buffer (possible after readPacket, or after a readData that stopReading
  /// ended).
  bool hasBufferedData() const { return myInPos < myInEnd; }
  /// One step of the state machine within msWait milliseconds; a Ret value.
  int readPacket(int msWait);

protected:
  enum State
  {
    STATE_SYNC1 = 0,
    STATE_SYNC2 = 1,
    STATE_LENGTH1 = 2,
    STATE_LENGTH2 = 3,
    STATE_DATA = 4
  };

  enum
  {
    READ_BUFFER_SIZE = 32008,
    IN_BUFFER_SIZE = 65536
  };

  /// Makes sure the input buffer holds a byte, reading the socket once when
  /// it is empty. The socket's result (above 0 when bytes are there).
  int fillInBuffer();
  /// Checks the checksum of the packet just completed, logs a bad one and
  /// goes back to looking for sync bytes. RET_GOOD_PACKET or RET_BAD_PACKET.
  int finishPacket();
  /// Takes a whole packet that the input buffer holds, while looking for
  /// sync bytes: RET_GOOD_PACKET or RET_BAD_PACKET, -1 when there is none
  /// (or only the start of one, or no packet at all at the buffer's start).
  /// Inline (defined in the source, the only place that calls it): nearly
  /// every packet passes it.
  inline int takeBufferedPacket();
  /// Logs the bad checksum of the packet just completed; RET_BAD_PACKET.
  int refuseBadChecksum();

  State myState;
  OvFunctor2<OvNetPacket *, bool> *myProcessPacketCB;
  bool myQuiet;
  OvSocket *mySocket;
  OvTime myLastPacket;
  OvNetPacket myPacket;
  char myReadBuff[READ_BUFFER_SIZE];
  int myReadCount;
  /// Bytes read from the socket; myInPos..myInEnd are not used yet.
  std::unique_ptr<char[]> myInBuff;
  int myInPos;
  int myInEnd;
  int myLength;
  unsigned char mySync1;
  unsigned char mySync2;
  std::string myLoggingPrefix;
  bool myIsStopRequested = false;
};

#endif // OVNETPACKETRECEIVERTCP_H
