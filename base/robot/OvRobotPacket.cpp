/*
 * Frames, checks and dumps one packet held in the buffer of OvBasePacket. A writer sets the id,
 * appends its data and then calls finalizePacket, which fills in the syncs and the count and
 * appends the checksum. A reader calls verifyCheckSum once the bytes are in. Both rely on
 * calcCheckSum, which takes its extent from the count byte and not from myLength, so the count has
 * to be in place before the sum is taken.
 */
#include "OvRobotPacket.h"

#include "OvLog.h"

OvRobotPacket::OvRobotPacket(std::uint8_t sync1, std::uint8_t sync2)
    : OvBasePacket(BUFFER_SIZE, HEADER_LENGTH, nullptr, FOOTER_LENGTH), mySync1(sync1), mySync2(sync2)
{
}

std::uint8_t OvRobotPacket::getID() const
{
  if (myLength < 4)
    return 0;
  return static_cast<std::uint8_t>(myBuf[3]);
}

void OvRobotPacket::setID(std::uint8_t id)
{
  myBuf[3] = static_cast<char>(id);
}

void OvRobotPacket::finalizePacket()
{
  const std::uint16_t length = myLength;
  // Going back to length 0 makes the next three writes land on the header; restoring the length
  // afterwards puts the checksum behind the data.
  setLength(0);
  uByteToBuf(mySync1);
  uByteToBuf(mySync2);
  // Of the 4 header bytes only the id is counted, and the checksum adds 2, hence + 3: a length of
  // 7 gives 7 - 4 + 3 = 6.
  uByteToBuf(static_cast<std::uint8_t>((length - myHeaderLength + 3) & 0xFF));
  setLength(length);

  const std::uint16_t checksum = static_cast<std::uint16_t>(calcCheckSum());
  uByteToBuf(static_cast<std::uint8_t>(checksum >> 8));
  uByteToBuf(static_cast<std::uint8_t>(checksum & 0xFF));
}

std::int16_t OvRobotPacket::calcCheckSum()
{
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(myBuf);
  // The count byte bounds the sum; at most 255 - 2 bytes from offset 3,
  // which always lie inside the buffer.
  int remaining = bytes[2] - 2;
  int index = 3;
  // The words are summed in 32 bits and cut to 16 at the end: the same sum
  // modulo 2^16, without cutting after every word.
  std::uint32_t wide = 0;
  // Words are taken high byte first: 0B 3B 2C 01 gives 0x0B3B + 0x2C01 = 0x373C. An odd last byte
  // is XORed into the low half.
  while (remaining > 1)
  {
    wide += (static_cast<std::uint32_t>(bytes[index]) << 8) | bytes[index + 1];
    remaining -= 2;
    index += 2;
  }
  std::uint16_t sum = static_cast<std::uint16_t>(wide);
  if (remaining == 1)
    sum ^= bytes[index];
  return static_cast<std::int16_t>(sum);
}

bool OvRobotPacket::verifyCheckSum()
{
  if (myLength - 2 < myHeaderLength)
    return false;
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(myBuf);
  const std::uint16_t received =
      static_cast<std::uint16_t>((bytes[myLength - 2] << 8) | bytes[myLength - 1]);
  return received == static_cast<std::uint16_t>(calcCheckSum());
}

void OvRobotPacket::log()
{
  OvLog::log(OvLog::Terse, "Robot Packet: (length = %i)", myLength);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(myBuf);
  for (int i = 0; i < myLength; i++)
  {
    const char *label = "";
    if (i == 0)
      label = "[header0]";
    else if (i == 1)
      label = "[header1]";
    else if (i == 2)
      label = "[packet data length]";
    else if (i == 3)
      label = "[packet id]";
    else if (i == myLength - 2)
      label = "[first checksum byte]";
    else if (i == myLength - 1)
      label = "[second checksum byte]";
    OvLog::log(OvLog::Terse, "  [%03i] % 5d\t0x%x\t%s", i, bytes[i], bytes[i], label);
  }
  OvLog::log(OvLog::Terse, "\n");
}
