#ifndef OVROBOTPACKET_H
#define OVROBOTPACKET_H

#include <cstdint>

#include "OvBasePacket.h"
#include "OvTime.h"

/// One framed packet of the motion controller's protocol.
///
/// On the line: sync 1, sync 2, a count byte (the bytes after it: id, data
/// and the two checksum bytes), the id, the data and a 16-bit checksum sent
/// high byte first. Integers inside the data are little endian like every
/// OvBasePacket; only the checksum is big endian. The header (4 bytes: both
/// syncs, count, id) and the footer (the checksum) are filled in by
/// finalizePacket, so a writer sets the id, appends its data and finalizes:
///
///   OvRobotPacket packet;
///   packet.setID(11);
///   packet.uByteToBuf(0x3B);
///   packet.uByte2ToBuf(300);
///   packet.finalizePacket();   // FA FB 06 0B 3B 2C 01 37 3C
///
/// A packet has no lock; one thread uses it at a time.
class OvRobotPacket : public OvBasePacket
{
public:
  static constexpr std::uint16_t BUFFER_SIZE = 265;
  static constexpr std::uint16_t HEADER_LENGTH = 4;
  static constexpr std::uint16_t FOOTER_LENGTH = 2;

  explicit OvRobotPacket(std::uint8_t sync1 = 0xFA, std::uint8_t sync2 = 0xFB);

  /// The id byte, or 0 while the packet is shorter than its header.
  std::uint8_t getID() const;
  /// Writes the id byte in place; the write position stays where it is.
  void setID(std::uint8_t id);

  /// Writes both syncs and the count over the first three bytes and appends
  /// the checksum; the id is left as set.
  void finalizePacket() override;
  /// Dumps the packet byte by byte at level Terse, with the header and
  /// checksum bytes labelled.
  void log() override;

  /// The checksum of the id and data, as far as the count byte says they go.
  std::int16_t calcCheckSum();
  /// Whether the last two bytes (high byte first) are the checksum; false for
  /// a packet too short to hold one.
  bool verifyCheckSum();

  OvTime getTimeReceived() const { return myTimeReceived; }
  void setTimeReceived(const OvTime &timeReceived) { myTimeReceived = timeReceived; }

private:
  std::uint8_t mySync1;
  std::uint8_t mySync2;
  OvTime myTimeReceived;
};

#endif // OVROBOTPACKET_H
