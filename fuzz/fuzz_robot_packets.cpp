// The robot's side of the motion controller's line: bytes from an in-memory
// device, cut into arrivals of a size the input sets, go through a packet
// receiver to OvRobot::handlePacket, with the configuration packet asked for
// first so that its reader decodes it. The first byte chooses the options, the
// second the size of the arrivals (0: one arrival), the rest is the line.
//
// OvTime's clock is held for the input and moves only while the line is
// silent, so the receiver never gives up a search through bytes that are no
// packet, and drops a packet cut off at the end at once. What it hands over
// is therefore known from the bytes alone: every packet whose sync pair,
// count and checksum are good, in order (a mismatched second sync byte is
// taken and the search goes on after it). Each packet handed over must be
// that one, and the robot's IO and encoder state after an IO or encoder
// packet what the packet says, within the sizes the robot keeps.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ControllerPackets.h"
#include "FuzzSupport.h"
#include "ManualClock.h"
#include "MemoryDeviceConnection.h"
#include "OvRobot.h"
#include "OvRobotConfigPacketReader.h"
#include "OvRobotM2RE.h"
#include "OvRobotPacket.h"
#include "OvRobotPacketReceiver.h"
#include "RobotPacketSupport.h"

namespace
{
const char *const TARGET = "fuzz_robot_packets";

constexpr std::uint8_t SYNC1 = 0xFA;
constexpr std::uint8_t SYNC2 = 0xFB;
constexpr std::uint8_t ENCODER_ID = 0x90;
constexpr std::uint8_t IO_ID = 0xF0;
constexpr std::uint8_t RESET_ID = 0xFF;
// The robot keeps this many analog values of an IO packet.
constexpr int MAX_IO_ANALOG = 128;

// Options of the first byte.
constexpr std::uint8_t PARAMS_MASK = 0x03;          // generic, converting, m2re (sonar), m2re
constexpr std::uint8_t ENCODER_CORRECTION = 0x04;   // a heading correction installed
constexpr std::uint8_t REQUEST_AGAIN = 0x08;        // ask again after every decoded configuration
constexpr std::uint8_t OWN_RECEIVER = 0x10;         // an allocating receiver of the target's own
constexpr std::uint8_t RECONNECT = 0x20;            // reconnect after a reset packet

/// The packets the receiver must hand over, whole, in order.
std::vector<std::string> expectedPackets(const std::string &line)
{
  std::vector<std::string> packets;
  const size_t size = line.size();
  size_t at = 0;
  while (at < size)
  {
    if (static_cast<std::uint8_t>(line[at++]) != SYNC1)
      continue;
    if (at >= size)
      break;
    if (static_cast<std::uint8_t>(line[at++]) != SYNC2)
      continue;
    if (at >= size)
      break;
    const size_t count = static_cast<std::uint8_t>(line[at++]);
    if (at + count > size)
      break;
    const std::string packet = line.substr(at - 3, count + 3);
    at += count;
    if (count < 3)
      continue;
    const std::uint16_t sum = ControllerPackets::checksum(
        reinterpret_cast<const unsigned char *>(packet.data()) + 3, count - 2);
    const std::uint16_t sent = static_cast<std::uint16_t>(
        (static_cast<std::uint8_t>(packet[packet.size() - 2]) << 8) |
        static_cast<std::uint8_t>(packet[packet.size() - 1]));
    if (sum == sent)
      packets.push_back(packet);
  }
  return packets;
}

/// Reads a packet's data the way a handler does: a field that does not fit
/// reads 0 and leaves the position where it was.
class DataReader
{
public:
  explicit DataReader(const std::string &packet)
      : myData(packet.substr(4, packet.size() - 6))
  {
  }
  unsigned int u8()
  {
    if (myAt + 1 > myData.size())
      return 0;
    return static_cast<std::uint8_t>(myData[myAt++]);
  }
  unsigned int u16()
  {
    if (myAt + 2 > myData.size())
      return 0;
    const unsigned int value = static_cast<std::uint8_t>(myData[myAt]) |
                               (static_cast<std::uint8_t>(myData[myAt + 1]) << 8);
    myAt += 2;
    return value;
  }
  std::int32_t s32()
  {
    if (myAt + 4 > myData.size())
      return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | static_cast<std::uint8_t>(myData[myAt + static_cast<size_t>(i)]);
    myAt += 4;
    return static_cast<std::int32_t>(value);
  }
  const std::string &data() const { return myData; }

private:
  std::string myData;
  size_t myAt = 0;
};

void checkHandedOver(OvRobotPacket *packet, const std::vector<std::string> &expected, size_t index)
{
  const std::string bytes(packet->getBuf(), packet->getLength());
  if (index >= expected.size())
    fuzz::fail(TARGET, "a packet came that the line does not hold",
               std::to_string(expected.size()) + " packets", fuzz::hex(bytes));
  if (bytes != expected[index])
    fuzz::fail(TARGET, ("packet " + std::to_string(index) + " differs").c_str(),
               fuzz::hex(expected[index]), fuzz::hex(bytes));
  if (packet->getLength() < OvRobotPacket::HEADER_LENGTH + OvRobotPacket::FOOTER_LENGTH ||
      packet->getLength() > 258 || packet->getLength() > packet->getMaxLength())
    fuzz::fail(TARGET, "a packet of impossible length came through", "6..258",
               std::to_string(packet->getLength()));
  if (!packet->verifyCheckSum())
    fuzz::fail(TARGET, "the packet's own checksum test refuses a good packet", "", fuzz::hex(bytes));
  if (packet->getReadLength() != OvRobotPacket::HEADER_LENGTH)
    fuzz::fail(TARGET, "a packet was handed over with its read position moved",
               std::to_string(OvRobotPacket::HEADER_LENGTH),
               std::to_string(packet->getReadLength()));
}

void checkIO(const OvRobot &robot)
{
  const int analogs = robot.getIOAnalogSize();
  const int digIn = robot.getIODigInSize();
  const int digOut = robot.getIODigOutSize();
  if (analogs < 0 || analogs > MAX_IO_ANALOG || digIn < 0 || digIn > 255 || digOut < 0 ||
      digOut > 255)
    fuzz::fail(TARGET, "IO sizes out of their bounds", "analog <= 128, digital <= 255",
               std::to_string(analogs) + " " + std::to_string(digIn) + " " +
                   std::to_string(digOut));
  for (int past : {-1, analogs, analogs + 1, MAX_IO_ANALOG, 1000})
    if (past < 0 || past >= analogs)
      if (robot.getIOAnalog(past) != 0 || robot.getIOAnalogVoltage(past) != 0)
        fuzz::fail(TARGET, "an analog value past the size is not 0", "0",
                   std::to_string(robot.getIOAnalog(past)) + " at " + std::to_string(past));
  for (int past : {-1, digIn, 255, 1000})
    if ((past < 0 || past >= digIn) && robot.getIODigIn(past) != 0)
      fuzz::fail(TARGET, "a digital input past the size is not 0", "0", std::to_string(past));
  for (int past : {-1, digOut, 255, 1000})
    if ((past < 0 || past >= digOut) && robot.getIODigOut(past) != 0)
      fuzz::fail(TARGET, "a digital output past the size is not 0", "0", std::to_string(past));
}

/// The robot's IO state against what the IO packet says.
void checkIOPacket(const OvRobot &robot, const std::string &packet)
{
  DataReader reader(packet);
  const int digIn = static_cast<int>(reader.u8());
  if (robot.getIODigInSize() != digIn)
    fuzz::fail(TARGET, "digital input count", std::to_string(digIn),
               std::to_string(robot.getIODigInSize()));
  for (int i = 0; i < digIn; ++i)
  {
    const unsigned int value = reader.u8();
    if (robot.getIODigIn(i) != value)
      fuzz::fail(TARGET, ("digital input " + std::to_string(i)).c_str(), std::to_string(value),
                 std::to_string(robot.getIODigIn(i)));
  }
  const int digOut = static_cast<int>(reader.u8());
  if (robot.getIODigOutSize() != digOut)
    fuzz::fail(TARGET, "digital output count", std::to_string(digOut),
               std::to_string(robot.getIODigOutSize()));
  for (int i = 0; i < digOut; ++i)
  {
    const unsigned int value = reader.u8();
    if (robot.getIODigOut(i) != value)
      fuzz::fail(TARGET, ("digital output " + std::to_string(i)).c_str(), std::to_string(value),
                 std::to_string(robot.getIODigOut(i)));
  }
  const int analogs = static_cast<int>(reader.u8());
  const int kept = analogs < MAX_IO_ANALOG ? analogs : MAX_IO_ANALOG;
  if (robot.getIOAnalogSize() != kept)
    fuzz::fail(TARGET, "analog count", std::to_string(kept),
               std::to_string(robot.getIOAnalogSize()));
  for (int i = 0; i < kept; ++i)
  {
    const int value = static_cast<int>(reader.u16());
    if (robot.getIOAnalog(i) != value)
      fuzz::fail(TARGET, ("analog " + std::to_string(i)).c_str(), std::to_string(value),
                 std::to_string(robot.getIOAnalog(i)));
  }
}

void checkEncoderPacket(const OvRobot &robot, const std::string &packet)
{
  DataReader reader(packet);
  const std::int32_t left = reader.s32();
  const std::int32_t right = reader.s32();
  if (robot.getLeftEncoder() != left || robot.getRightEncoder() != right)
    fuzz::fail(TARGET, "encoder counts", std::to_string(left) + " " + std::to_string(right),
               std::to_string(robot.getLeftEncoder()) + " " +
                   std::to_string(robot.getRightEncoder()));
}

/// A decoded configuration: every text ends within its buffer, and the type
/// is the first text of the data when that text is short enough.
void checkConfig(OvRobotConfigPacketReader *reader, const std::string &packet)
{
  for (const char *text : {reader->getType(), reader->getSubType(), reader->getSerialNumber(),
                           reader->getName(), reader->getFirmwareVersion()})
    if (std::strlen(text) > 255)
      fuzz::fail(TARGET, "a configuration text longer than its buffer", "<= 255",
                 std::to_string(std::strlen(text)));
  const std::string data = DataReader(packet).data();
  const size_t zero = data.find('\0');
  if (zero != std::string::npos && zero < 255 && data.substr(0, zero) != reader->getType())
    fuzz::fail(TARGET, "the configuration's type", data.substr(0, zero), reader->getType());
  // The reports format every value and text.
  (void)reader->buildString();
  (void)reader->buildStringMovement();
}

/// Halves every heading change.
double halveHeading(OvPoseWithTime delta) { return delta.getTh() / 2; }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t options = input.u8();
  const size_t chunk = input.u8();
  const std::string line = input.rest();
  const std::vector<std::string> expected = expectedPackets(line);

  ManualClock clock;
  MemoryDeviceConnection device;
  for (size_t at = 0; at < line.size(); at += (chunk == 0 ? line.size() : chunk))
    device.feedText(line.substr(at, chunk == 0 ? std::string::npos : chunk));
  // A silent line lets time pass: a packet cut off at the end is dropped
  // after two empty reads.
  device.setIdleHook([&clock](unsigned int) { clock.advance(60); });

  OvRobot robot("fuzz", true, false);
  switch (options & PARAMS_MASK)
  {
  case 1:
    robot.setRobotParams(new ConvertingParams);
    break;
  case 2:
  case 3:
    robot.setRobotParams(new OvRobotM2RE);
    break;
  default:
    break;
  }
  EncoderCorrectionFunctor correction(&halveHeading);
  if (options & ENCODER_CORRECTION)
    robot.setEncoderCorrectionCallback(&correction);
  robot.setDeviceConnection(&device);
  robot.madeConnection();
  OvRobotConfigPacketReader *config = robot.getConfigPacketReader();
  config->requestPacket();

  std::unique_ptr<OvRobotPacketReceiver> own;
  OvRobotPacketReceiver *receiver = robot.getPacketReceiver();
  if (options & OWN_RECEIVER)
  {
    own = std::make_unique<OvRobotPacketReceiver>(&device, true);
    receiver = own.get();
  }

  size_t handed = 0;
  bool resetStop = false;
  for (;;)
  {
    OvRobotPacket *packet = receiver->receivePacket(0);
    if (packet == nullptr)
      break;
    checkHandedOver(packet, expected, handed);
    const std::string &bytes = expected[handed++];
    const std::uint8_t id = packet->getID();
    // A reset of the robot's state makes a fresh reader.
    config = robot.getConfigPacketReader();
    const bool configWanted = !config->hasPacketArrived();
    robot.handlePacket(packet);
    if (own)
      delete packet;

    checkIO(robot);
    if (id == IO_ID)
      checkIOPacket(robot, bytes);
    else if (id == ENCODER_ID)
      checkEncoderPacket(robot, bytes);
    else if (id == OvRobotConfigPacketReader::PACKET_ID && configWanted)
    {
      if (!config->hasPacketArrived())
        fuzz::fail(TARGET, "a requested configuration packet was not decoded", "", fuzz::hex(bytes));
      checkConfig(config, bytes);
      if (options & REQUEST_AGAIN)
        config->requestPacket();
    }
    else if (id == RESET_ID)
    {
      if (robot.isConnected() || device.getStatus() == OvDeviceConnection::OPEN)
        fuzz::fail(TARGET, "a reset packet left the robot connected", "closed", "open");
      if (!(options & RECONNECT))
      {
        resetStop = true;
        break;
      }
      device.openSimple();
      robot.madeConnection();
    }
  }
  if (!resetStop && handed != expected.size())
    fuzz::fail(TARGET, "packets of the line were not handed over",
               std::to_string(expected.size()), std::to_string(handed));
  if (!resetStop && device.pending() != 0)
    fuzz::fail(TARGET, "bytes were left unread", "0", std::to_string(device.pending()));

  // Taken down without the disconnect's wait for the controller.
  robot.cancelConnection();
  return 0;
}
