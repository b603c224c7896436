#ifndef OVROBOTPACKETSENDER_H
#define OVROBOTPACKETSENDER_H

#include <cstdint>

#include "OvRobotPacket.h"

class OvDeviceConnection;

/// Encodes commands to the motion controller and writes each one to the
/// device connection in a single write.
///
/// A command is its number alone, or its number with one argument: a signed
/// integer (0x3B and the value, or 0x1B and the magnitude when negative, low
/// byte first) or a string (0x2B followed by the text as each operation
/// says). Every operation first needs an open connection and gives false,
/// sending nothing, without one; it gives true when the bytes were handed to
/// the connection.
///
///   OvRobotPacketSender sender(&connection);
///   sender.comInt(11, 300);    // FA FB 06 0B 3B 2C 01 37 3C
///
/// The commands are built in one preallocated packet. The connection is not
/// owned. No lock: one thread uses a sender at a time (the robot's cycle, or
/// a caller holding the robot's lock).
class OvRobotPacketSender
{
public:
  /// Texts and data of this length or more are refused by comStr and
  /// comStrN; comDataN takes exactly this many bytes at most.
  static constexpr int MAX_STRING_LENGTH = 200;

  explicit OvRobotPacketSender(std::uint8_t sync1 = 0xFA, std::uint8_t sync2 = 0xFB);
  OvRobotPacketSender(OvDeviceConnection *deviceConnection, std::uint8_t sync1 = 0xFA,
                      std::uint8_t sync2 = 0xFB);
  virtual ~OvRobotPacketSender();

  OvRobotPacketSender(const OvRobotPacketSender &) = delete;
  OvRobotPacketSender &operator=(const OvRobotPacketSender &) = delete;

  void setDeviceConnection(OvDeviceConnection *deviceConnection) { myDeviceConnection = deviceConnection; }
  OvDeviceConnection *getDeviceConnection() const { return myDeviceConnection; }

  /// The command alone; true when the connection wrote some bytes.
  bool com(std::uint8_t command);
  /// The command with a signed integer; -32768 goes out as 0x1B 00 80.
  bool comInt(std::uint8_t command, std::int16_t argument);
  /// comInt with the value whose high byte is highByte and low byte lowByte.
  bool com2Bytes(std::uint8_t command, char highByte, char lowByte);
  /// The command, 0x2B, the text's length and the text with its zero byte
  /// (counted in the packet's count, not in the length byte). A null text or
  /// one of MAX_STRING_LENGTH characters or more is refused.
  bool comStr(std::uint8_t command, const char *text);
  /// The command, 0x2B, size and exactly size bytes of text. Refused for a
  /// size below 0 or of MAX_STRING_LENGTH or more, and for a null text.
  bool comStrN(std::uint8_t command, const char *text, int size);
  /// The command, 0x2B and exactly size bytes, no length byte. Refused for a
  /// size below 0 or above MAX_STRING_LENGTH, and for null data.
  bool comDataN(std::uint8_t command, const char *data, int size);

private:
  /// Whether a connection is set and open.
  bool connectionOpen() const;
  /// Starts the scratch packet for a command.
  void begin(std::uint8_t command);
  /// Finalizes the scratch packet and writes it; the write's result.
  int finishAndWrite();

  OvDeviceConnection *myDeviceConnection;
  OvRobotPacket myPacket;
};

#endif // OVROBOTPACKETSENDER_H
