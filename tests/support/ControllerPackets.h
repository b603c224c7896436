#ifndef TOLVANE_TESTS_BASE_ROBOT_CONTROLLERPACKETS_H
#define TOLVANE_TESTS_BASE_ROBOT_CONTROLLERPACKETS_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OvRobotPacket.h"

/// Builders of the packets a motion controller sends, as the bytes on the
/// line (sync bytes, count, id, data, checksum). Integers in the data are
/// little endian; the checksum is computed here, independently of
/// OvRobotPacket, so that tests of the robot's receiving side do not lean on
/// the code they test.
namespace ControllerPackets
{

using Bytes = std::vector<unsigned char>;

/// The checksum over the id and the data: big-endian 16-bit words summed,
/// an odd last byte XORed into the low byte.
inline std::uint16_t checksum(const unsigned char *bytes, size_t count)
{
  unsigned int sum = 0;
  size_t i = 0;
  for (; i + 1 < count; i += 2)
    sum = (sum + (static_cast<unsigned int>(bytes[i]) << 8) + bytes[i + 1]) & 0xFFFF;
  if (i < count)
    sum ^= bytes[i];
  return static_cast<std::uint16_t>(sum);
}

/// A whole packet of that id and data. The data must be at most 252 bytes.
inline Bytes frame(std::uint8_t id, const Bytes &data = {})
{
  Bytes packet;
  packet.reserve(data.size() + 6);
  packet.push_back(0xFA);
  packet.push_back(0xFB);
  packet.push_back(static_cast<unsigned char>(data.size() + 3));
  packet.push_back(id);
  for (unsigned char byte : data)
    packet.push_back(byte);
  const std::uint16_t sum = checksum(packet.data() + 3, data.size() + 1);
  packet.push_back(static_cast<unsigned char>(sum >> 8));
  packet.push_back(static_cast<unsigned char>(sum & 0xFF));
  return packet;
}

/// Appends the fields of a packet's data.
class Writer
{
public:
  Writer &u8(unsigned int value)
  {
    myData.push_back(static_cast<unsigned char>(value));
    return *this;
  }
  Writer &s8(int value) { return u8(static_cast<unsigned int>(value) & 0xFF); }
  Writer &u16(unsigned int value)
  {
    u8(value & 0xFF);
    return u8((value >> 8) & 0xFF);
  }
  Writer &s16(int value) { return u16(static_cast<unsigned int>(value) & 0xFFFF); }
  Writer &s32(std::int32_t value)
  {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    return u16(bits & 0xFFFF).u16(bits >> 16);
  }
  /// The text and its terminating zero.
  Writer &str(const std::string &text)
  {
    myData.insert(myData.end(), text.begin(), text.end());
    return u8(0);
  }
  const Bytes &data() const { return myData; }

private:
  Bytes myData;
};

/// The replies to the three sync commands: ids 0 and 1 carry nothing, id 2
/// the controller's name, type and subtype.
inline Bytes syncReply(std::uint8_t id) { return frame(id); }
inline Bytes nameReply(const std::string &name, const std::string &type, const std::string &subtype)
{
  return frame(2, Writer().str(name).str(type).str(subtype).data());
}

/// The fields of a motor packet. The optional fields after the sonar
/// readings are written in order as far as optionalFields says (0 to 7:
/// auxiliary word and bytes, second battery, charge state, rotational
/// velocity, fault flags, lateral velocity, trailing byte).
struct MotorFields
{
  std::uint8_t id = 0x32;
  unsigned int x = 0;
  unsigned int y = 0;
  int th = 0;
  int leftVel = 0;
  int rightVel = 0;
  /// Tenths of volts.
  unsigned int battery = 130;
  int stallAndBumpers = 0;
  int control = 0;
  unsigned int flags = 0;
  /// Degrees halved.
  unsigned int compass = 0;
  /// Sonar number and raw range.
  std::vector<std::pair<int, unsigned int>> sonars;
  /// Written as the count when set; otherwise the size of sonars.
  bool negativeSonarCount = false;
  int optionalFields = 7;
  unsigned int auxWord = 0;
  int aux1 = 0;
  int digitalInputs = 0;
  int aux2 = 0;
  /// Tenths of volts.
  unsigned int battery2 = 130;
  unsigned int chargeState = 0;
  /// Tenths of degrees per second.
  int rotVel = 0;
  unsigned int faultFlags = 0;
  int latVel = 0;
  int trailing = 0;
};

inline Bytes motorData(const MotorFields &m)
{
  Writer w;
  w.u16(m.x).u16(m.y).s16(m.th).s16(m.leftVel).s16(m.rightVel).u8(m.battery).s16(m.stallAndBumpers);
  w.s16(m.control).u16(m.flags).u8(m.compass);
  w.s8(m.negativeSonarCount ? -1 : static_cast<int>(m.sonars.size()));
  if (!m.negativeSonarCount)
    for (const auto &sonar : m.sonars)
      w.s8(sonar.first).u16(sonar.second);
  const int optional = m.optionalFields;
  if (optional >= 1)
    w.u16(m.auxWord).s8(m.aux1).s8(m.digitalInputs).s8(m.aux2);
  if (optional >= 2)
    w.u16(m.battery2);
  if (optional >= 3)
    w.u8(m.chargeState);
  if (optional >= 4)
    w.s16(m.rotVel);
  if (optional >= 5)
    w.u16(m.faultFlags);
  if (optional >= 6)
    w.s16(m.latVel);
  if (optional >= 7)
    w.s8(m.trailing);
  return w.data();
}
inline Bytes motor(const MotorFields &m) { return frame(m.id, motorData(m)); }

/// Encoder packet (id 0x90): the left and right counts.
inline Bytes encoder(std::int32_t left, std::int32_t right)
{
  return frame(0x90, Writer().s32(left).s32(right).data());
}

/// IO packet (id 0xF0): each group is its count byte and its entries. The
/// counts are the vectors' sizes; at most 255 entries each, and the analog
/// values must leave room in the packet (at most 125 with no digital bytes).
inline Bytes io(const std::vector<unsigned int> &digitalInputs, const std::vector<unsigned int> &digitalOutputs,
                const std::vector<unsigned int> &analogs)
{
  Writer w;
  w.u8(digitalInputs.size());
  for (unsigned int value : digitalInputs)
    w.u8(value);
  w.u8(digitalOutputs.size());
  for (unsigned int value : digitalOutputs)
    w.u8(value);
  w.u8(analogs.size());
  for (unsigned int value : analogs)
    w.u16(value);
  return frame(0xF0, w.data());
}

/// The fields of a configuration packet (id 0x20), in wire order.
struct ConfigFields
{
  std::string type = "Tarsel";
  std::string subtype = "m2re";
  std::string serialNumber = "SC-0001";
  unsigned int fourthByte = 0;
  unsigned int rotVelTop = 360;
  unsigned int transVelTop = 2200;
  unsigned int rotAccelTop = 300;
  unsigned int transAccelTop = 2000;
  unsigned int pwmMax = 1000;
  std::string name = "scripted";
  unsigned int sipCycle = 100;
  unsigned int hostBaud = 4;
  unsigned int aux1Baud = 0;
  unsigned int gripper = 0;
  unsigned int frontSonar = 1;
  unsigned int rearSonar = 1;
  unsigned int seventeenthWord = 0;
  unsigned int revCount = 16570;
  unsigned int watchdog = 5000;
  unsigned int normalMotorPackets = 1;
  unsigned int stallVal = 255;
  unsigned int stallCount = 50;
  unsigned int joyVel = 300;
  unsigned int joyRotVel = 40;
  unsigned int rotVelMax = 300;
  unsigned int transVelMax = 1800;
  unsigned int rotAccel = 100;
  unsigned int rotDecel = 110;
  unsigned int rotKP = 40;
  unsigned int rotKV = 20;
  unsigned int rotKI = 0;
  unsigned int transAccel = 300;
  unsigned int transDecel = 310;
  unsigned int transKP = 30;
  unsigned int transKV = 25;
  unsigned int transKI = 1;
  unsigned int frontBumps = 5;
  unsigned int rearBumps = 5;
  unsigned int charger = 0;
  unsigned int sonarCycle = 40;
  unsigned int resetBaud = 0;
  unsigned int gyroType = 0;
  unsigned int driftFactor = 0;
  unsigned int aux2Baud = 0;
  unsigned int aux3Baud = 0;
  unsigned int ticksMM = 128;
  unsigned int shutdownVoltage = 110;
  std::string firmwareVersion = "1.0";
  unsigned int gyroCW = 0;
  unsigned int gyroCCW = 0;
  unsigned int kinematicsDelay = 0;
  unsigned int latVelTop = 0;
  unsigned int latAccelTop = 0;
  unsigned int latVelMax = 0;
  unsigned int latAccel = 0;
  unsigned int latDecel = 0;
  unsigned int haulerChargeThreshold = 0;
  unsigned int pdbPort = 0;
  unsigned int gyroRateLimit = 0;
  /// The last, optional byte (signed).
  bool hasHighTemperatureShutdown = true;
  int highTemperatureShutdown = 60;
};

inline Bytes configData(const ConfigFields &c)
{
  Writer w;
  w.str(c.type).str(c.subtype).str(c.serialNumber).u8(c.fourthByte);
  w.u16(c.rotVelTop).u16(c.transVelTop).u16(c.rotAccelTop).u16(c.transAccelTop).u16(c.pwmMax);
  w.str(c.name).u8(c.sipCycle).u8(c.hostBaud).u8(c.aux1Baud).u16(c.gripper).u16(c.frontSonar);
  w.u8(c.rearSonar).u16(c.seventeenthWord).u16(c.revCount).u16(c.watchdog).u8(c.normalMotorPackets);
  w.u16(c.stallVal).u16(c.stallCount).u16(c.joyVel).u16(c.joyRotVel).u16(c.rotVelMax).u16(c.transVelMax);
  w.u16(c.rotAccel).u16(c.rotDecel).u16(c.rotKP).u16(c.rotKV).u16(c.rotKI);
  w.u16(c.transAccel).u16(c.transDecel).u16(c.transKP).u16(c.transKV).u16(c.transKI);
  w.u8(c.frontBumps).u8(c.rearBumps).u8(c.charger).u8(c.sonarCycle).u8(c.resetBaud).u8(c.gyroType);
  w.u16(c.driftFactor).u8(c.aux2Baud).u8(c.aux3Baud).u16(c.ticksMM).u16(c.shutdownVoltage);
  w.str(c.firmwareVersion).u16(c.gyroCW).u16(c.gyroCCW).u8(c.kinematicsDelay);
  w.u16(c.latVelTop).u16(c.latAccelTop).u16(c.latVelMax).u16(c.latAccel).u16(c.latDecel);
  w.u16(c.haulerChargeThreshold).u8(c.pdbPort).u16(c.gyroRateLimit);
  if (c.hasHighTemperatureShutdown)
    w.s8(c.highTemperatureShutdown);
  return w.data();
}
inline Bytes config(const ConfigFields &c) { return frame(0x20, configData(c)); }

/// The bytes as a received packet (read position after the header), for
/// handing straight to a packet handler.
inline std::unique_ptr<OvRobotPacket> toPacket(const Bytes &bytes)
{
  auto packet = std::make_unique<OvRobotPacket>(0xFA, 0xFB);
  packet->empty();
  packet->setLength(0);
  packet->dataToBuf(bytes.data(), static_cast<int>(bytes.size()));
  packet->resetRead();
  return packet;
}

} // namespace ControllerPackets

#endif // TOLVANE_TESTS_BASE_ROBOT_CONTROLLERPACKETS_H
