/*
 * Turns a command number and an optional argument into one finished packet and writes it to the
 * connection. Each operation checks its input, starts the packet with begin, appends a type byte
 * and the argument if there is one, and ends in finishAndWrite. The single packet is shared by all
 * operations, so each command overwrites the one before it. Input is checked before begin, so a
 * refused call leaves that packet untouched.
 */
#include "OvRobotPacketSender.h"

#include <cstring>

#include "OvDeviceConnection.h"

namespace
{
const std::uint8_t POSITIVE_INTEGER = 0x3B;
const std::uint8_t NEGATIVE_INTEGER = 0x1B;
const std::uint8_t STRING_ARGUMENT = 0x2B;
} // namespace

OvRobotPacketSender::OvRobotPacketSender(std::uint8_t sync1, std::uint8_t sync2)
    : OvRobotPacketSender(nullptr, sync1, sync2)
{
}

OvRobotPacketSender::OvRobotPacketSender(OvDeviceConnection *deviceConnection, std::uint8_t sync1,
                                         std::uint8_t sync2)
    : myDeviceConnection(deviceConnection), myPacket(sync1, sync2)
{
}

OvRobotPacketSender::~OvRobotPacketSender() = default;

bool OvRobotPacketSender::connectionOpen() const
{
  return myDeviceConnection != nullptr && myDeviceConnection->getStatus() == OvDeviceConnection::OPEN;
}

void OvRobotPacketSender::begin(std::uint8_t command)
{
  myPacket.empty();
  myPacket.setID(command);
}

// Uses the connection without a test of its own, so callers must have passed connectionOpen first.
int OvRobotPacketSender::finishAndWrite()
{
  myPacket.finalizePacket();
  return myDeviceConnection->write(myPacket.getBuf(), myPacket.getLength());
}

bool OvRobotPacketSender::com(std::uint8_t command)
{
  if (!connectionOpen())
    return false;
  begin(command);
  // A failed write (-1) is a failure, not bytes handed over.
  return finishAndWrite() > 0;
}

bool OvRobotPacketSender::comInt(std::uint8_t command, std::int16_t argument)
{
  if (!connectionOpen())
    return false;
  begin(command);
  if (argument >= 0)
  {
    myPacket.uByteToBuf(POSITIVE_INTEGER);
    myPacket.uByte2ToBuf(static_cast<std::uint16_t>(argument));
  }
  else
  {
    myPacket.uByteToBuf(NEGATIVE_INTEGER);
    // Negating as int keeps -32768 in range: it becomes 32768, which fits 16 unsigned bits. -300
    // goes out as 1B 2C 01.
    myPacket.uByte2ToBuf(static_cast<std::uint16_t>(-static_cast<int>(argument)));
  }
  return finishAndWrite() >= 0;
}

bool OvRobotPacketSender::com2Bytes(std::uint8_t command, char highByte, char lowByte)
{
  // The casts keep a char of 0x80 or more from spreading its sign over the other byte. 0x01 and
  // 0x2C give 300; a high byte of 0x80 or more makes the value negative, and comInt then sends its
  // magnitude.
  const std::uint16_t value = static_cast<std::uint16_t>((static_cast<std::uint8_t>(highByte) << 8) |
                                                         static_cast<std::uint8_t>(lowByte));
  return comInt(command, static_cast<std::int16_t>(value));
}

bool OvRobotPacketSender::comStr(std::uint8_t command, const char *text)
{
  if (!connectionOpen() || text == nullptr)
    return false;
  const size_t length = std::strlen(text);
  // The longest text, 199 characters, gives a count of 1 + 1 + 1 + 199 + 1 + 2 = 205 with its zero
  // byte, which still fits the count byte.
  if (length >= static_cast<size_t>(MAX_STRING_LENGTH))
    return false;
  begin(command);
  myPacket.uByteToBuf(STRING_ARGUMENT);
  myPacket.uByteToBuf(static_cast<std::uint8_t>(length));
  myPacket.strToBuf(text);
  return finishAndWrite() >= 0;
}

bool OvRobotPacketSender::comStrN(std::uint8_t command, const char *text, int size)
{
  if (!connectionOpen() || text == nullptr || size < 0 || size >= MAX_STRING_LENGTH)
    return false;
  begin(command);
  myPacket.uByteToBuf(STRING_ARGUMENT);
  myPacket.uByteToBuf(static_cast<std::uint8_t>(size));
  if (size > 0)
    myPacket.strNToBuf(text, size);
  return finishAndWrite() >= 0;
}

bool OvRobotPacketSender::comDataN(std::uint8_t command, const char *data, int size)
{
  if (!connectionOpen() || data == nullptr || size < 0 || size > MAX_STRING_LENGTH)
    return false;
  begin(command);
  myPacket.uByteToBuf(STRING_ARGUMENT);
  if (size > 0)
    myPacket.dataToBuf(data, size);
  return finishAndWrite() >= 0;
}
