#ifndef OVROBOTPACKETRECEIVER_H
#define OVROBOTPACKETRECEIVER_H

#include <cstdint>

#include "OvRobotPacket.h"
#include "OvTime.h"

class OvDeviceConnection;

/// Finds the controller's packets in the byte stream of a device connection.
///
/// receivePacket searches for the two sync bytes and the count, reading no
/// more than a header still lacks (so nothing past a packet is taken from the
/// connection), then reads the rest of the packet and checks its checksum;
/// bytes before a sync pair and packets with a bad checksum are dropped. A packet
/// begun is read to its end within the same call, even past the caller's
/// wait, unless the line falls silent for more than 100 ms inside it.
///
/// With allocate-packets each packet returned is new and the caller owns it;
/// without, the receiver's own packet is returned and overwritten by the next
/// call. The connection is not owned.
///
/// A replayed log (OvLogFileConnection) holds whole packets, one per read:
/// from such a connection each read is taken as one packet as it stands,
/// without a sync search or a checksum test.
///
/// No lock: one thread uses a receiver at a time (the robot's cycle, or a
/// caller holding the robot's lock).
class OvRobotPacketReceiver
{
public:
  /// Milliseconds of silence after which a packet already begun is dropped.
  static constexpr int INTER_BYTE_TIMEOUT_MS = 100;

  explicit OvRobotPacketReceiver(bool allocatePackets = false, std::uint8_t sync1 = 0xFA,
                                 std::uint8_t sync2 = 0xFB);
  OvRobotPacketReceiver(OvDeviceConnection *deviceConnection, bool allocatePackets = false,
                        std::uint8_t sync1 = 0xFA, std::uint8_t sync2 = 0xFB);
  virtual ~OvRobotPacketReceiver();

  OvRobotPacketReceiver(const OvRobotPacketReceiver &) = delete;
  OvRobotPacketReceiver &operator=(const OvRobotPacketReceiver &) = delete;

  void setDeviceConnection(OvDeviceConnection *deviceConnection);
  OvDeviceConnection *getDeviceConnection() const { return myDeviceConnection; }

  /// The next packet with a good checksum, read position just after the
  /// header; none when no packet starts within msWait milliseconds, or when
  /// there is no open connection.
  OvRobotPacket *receivePacket(unsigned int msWait = 0);

private:
  /// Reads the remaining bytes of a packet whose count came at countTime;
  /// false when the line falls silent inside it.
  bool readRemainder(OvRobotPacket *packet, int count, const OvTime &countTime);

  /// Reads one packet from a replayed log.
  OvRobotPacket *receiveLogPacket(OvRobotPacket *packet);

  OvDeviceConnection *myDeviceConnection;
  // Whether the connection is a replayed log, found once per connection.
  bool myLogFileConnection = false;
  bool myAllocatePackets;
  OvRobotPacket myPacket;
  std::uint8_t mySync1;
  std::uint8_t mySync2;
  // The last read of header bytes (a read asks for at most the three of a
  // header): bytes from myHeaderAt to myHeaderEnd are not looked at yet. A
  // search that runs out of time leaves them for the next call.
  std::uint8_t myHeader[3] = {0, 0, 0};
  int myHeaderAt = 0;
  int myHeaderEnd = 0;
};

#endif // OVROBOTPACKETRECEIVER_H
