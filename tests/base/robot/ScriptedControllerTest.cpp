#include "ScriptedController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ManualClock.h"
#include "OvRobotPacketReceiver.h"
#include "OvRobotPacketSender.h"
#include "OvTcpConnection.h"
#include "WaitFor.h"

namespace
{

std::string readString(OvRobotPacket *packet)
{
  char text[512];
  // Each call continues where the previous one stopped in the packet, so repeated calls give the
  // strings in order and the order of the checks matters.
  packet->bufToStr(text, sizeof(text));
  return text;
}

// Runs the three sync steps and the open command through the robot's own
// sender and receiver; the reply to sync 2 is checked for its strings.
void handshake(OvDeviceConnection &connection, unsigned int wait)
{
  OvRobotPacketSender sender(&connection, 0xFA, 0xFB);
  OvRobotPacketReceiver receiver(&connection, false, 0xFA, 0xFB);
  for (int step = 0; step < 3; step++)
  {
    ASSERT_TRUE(sender.com(static_cast<std::uint8_t>(step)));
    OvRobotPacket *reply = receiver.receivePacket(wait);
    ASSERT_NE(reply, nullptr) << "step " << step;
    EXPECT_EQ(reply->getID(), step);
    if (step == 2)
    {
      EXPECT_EQ(readString(reply), "Bot");
      EXPECT_EQ(readString(reply), "Tarsel");
      EXPECT_EQ(readString(reply), "M2RE");
    }
  }
  // The open command starts the motor packets. Its reply, if any, is not awaited here.
  ASSERT_TRUE(sender.comInt(1, 1));
}

TEST(ScriptedControllerTest, InMemoryHandshakeConfigAndMotorPacketsOnTheClock)
{
  ManualClock clock;
  ScriptedController controller;
  controller.setName("Bot");
  controller.setSubtype("M2RE");
  controller.updateMotorFields([](ControllerPackets::MotorFields &m) { m.x = 1234; });
  ScriptedControllerDevice device(controller);
  // While a read finds nothing, the device advances the manual clock instead of sleeping, so the
  // waits below end without real time passing.
  device.advanceClockWhileIdle(clock);
  EXPECT_EQ(device.read(nullptr, 0, 0), -1) << "never opened";
  ASSERT_TRUE(device.openSimple());

  handshake(device, 1000);
  OvRobotPacketReceiver receiver(&device, false, 0xFA, 0xFB);
  EXPECT_EQ(receiver.receivePacket(0), nullptr) << "nothing before the first 100 ms";

  // A default OvTime holds the current clock time, so the difference taken below is the time that
  // passed while waiting for the packet.
  const OvTime opened;
  OvRobotPacket *motor = receiver.receivePacket(500);
  ASSERT_NE(motor, nullptr);
  EXPECT_EQ(motor->getID(), 0x32);
  EXPECT_EQ(motor->bufToUByte2(), 1234);
  // The wait allowed 500 ms but ended as soon as the first packet was due, at exactly 100 ms.
  EXPECT_EQ(opened.msecUntil(OvTime()), 100);

  // Jumping 300 ms ahead makes three packets due at the 100 ms spacing, and all three must be
  // delivered, not just the latest.
  clock.advance(300);
  int motors = 0;
  while (OvRobotPacket *packet = receiver.receivePacket(0))
    motors += packet->getID() == 0x32;
  EXPECT_EQ(motors, 3);

  OvRobotPacketSender sender(&device, 0xFA, 0xFB);
  // Command 18 asks for the configuration packet, which comes back with ID 0x20. The other two
  // commands are sent to see how string and negative integer arguments are recorded.
  ASSERT_TRUE(sender.comInt(18, 1));
  ASSERT_TRUE(sender.comStr(99, "hi"));
  ASSERT_TRUE(sender.comInt(12, -90));
  OvRobotPacket *config = receiver.receivePacket(0);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->getID(), 0x20);
  EXPECT_EQ(readString(config), "Tarsel");

  // The first three are the sync steps, the second 1 is the open command, and the rest are the
  // commands above. ID 1 therefore appears twice, and countCommands(1, 1) picks out the one whose
  // argument is 1.
  const std::vector<int> expectedIds{0, 1, 2, 1, 18, 99, 12};
  EXPECT_EQ(controller.commandIds(), expectedIds);
  const auto commands = controller.commands();
  EXPECT_EQ(commands[3].arg, ScriptedController::Command::INT);
  EXPECT_EQ(commands[5].text, "hi");
  EXPECT_EQ(commands[6].value, -90);
  EXPECT_EQ(controller.countCommands(1, 1), 1);
  EXPECT_EQ(controller.badBytes(), 0);

  // Closing stops the motor packets; sync commands are answered again.
  ASSERT_TRUE(sender.comInt(2, 1));
  clock.advance(1000);
  EXPECT_EQ(receiver.receivePacket(0), nullptr);
  ASSERT_TRUE(sender.com(0));
  OvRobotPacket *sync = receiver.receivePacket(0);
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(sync->getID(), 0);
}

TEST(ScriptedControllerTest, SilentControllerRecordsAndSendsNothingButPushedBytes)
{
  ManualClock clock;
  ScriptedController controller;
  // Turns off replies but not the recording of commands, which is checked below.
  controller.setAnswers(false);
  ScriptedControllerDevice device(controller);
  device.advanceClockWhileIdle(clock);
  ASSERT_TRUE(device.openSimple());
  OvRobotPacketSender sender(&device, 0xFA, 0xFB);
  OvRobotPacketReceiver receiver(&device, false, 0xFA, 0xFB);
  ASSERT_TRUE(sender.com(0));
  ASSERT_TRUE(sender.comInt(1, 1));
  EXPECT_EQ(receiver.receivePacket(1000), nullptr);
  EXPECT_EQ(controller.commandIds(), (std::vector<int>{0, 1}));

  // Pushed bytes go out even with answers off, which lets a test send a packet at a moment of its
  // choosing.
  controller.push(ControllerPackets::frame(0xFF));
  OvRobotPacket *reset = receiver.receivePacket(0);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->getID(), 0xFF);
}

TEST(ScriptedControllerTest, BadBytesFromTheRobotAreSkipped)
{
  ScriptedController controller;
  // The stream opens with a stray byte and two lone first header bytes. The parser has to cope
  // with 0xFA followed by another 0xFA and still find the frames behind them.
  ControllerPackets::Bytes bytes{0x00, 0xFA, 0xFA};
  ControllerPackets::Bytes broken = ControllerPackets::frame(5);
  // Swapping two bytes spoils a well-formed frame, so command 5 must not show up in the record.
  std::swap(broken[4], broken[5]);
  // The argument bytes 0x02, 0x00 are read low byte first and give the value 2.
  const ControllerPackets::Bytes good = ControllerPackets::frame(7, {0x3B, 0x02, 0x00});
  bytes.insert(bytes.end(), broken.begin(), broken.end());
  bytes.insert(bytes.end(), good.begin(), good.end());
  // Split anywhere, the stream gives the same commands.
  for (size_t split = 0; split <= bytes.size(); split++)
  {
    ScriptedController part;
    part.received(reinterpret_cast<const char *>(bytes.data()), split);
    part.received(reinterpret_cast<const char *>(bytes.data()) + split, bytes.size() - split);
    ASSERT_EQ(part.commandIds(), (std::vector<int>{7})) << "split " << split;
    EXPECT_EQ(part.commands()[0].value, 2);
    EXPECT_GT(part.badBytes(), 0);
  }
}

TEST(ScriptedControllerTest, TcpPeerAnswersOverLoopback)
{
  ScriptedController controller;
  controller.setName("Bot");
  controller.setSubtype("M2RE");
  ScriptedControllerPeer peer(controller);
  // The peer must be started before port() is used to connect.
  ASSERT_TRUE(peer.start());
  OvTcpConnection tcp;
  ASSERT_EQ(tcp.open("127.0.0.1", peer.port()), 0);

  handshake(tcp, 2000);
  OvRobotPacketReceiver receiver(&tcp, false, 0xFA, 0xFB);
  OvRobotPacket *motor = receiver.receivePacket(2000);
  ASSERT_NE(motor, nullptr);
  EXPECT_EQ(motor->getID(), 0x32);
  EXPECT_EQ(peer.accepted(), 1);

  tcp.close();
  // The peer notices the closed connection some time after close returns, so the check polls
  // instead of asserting at once.
  EXPECT_TRUE(waitFor([&peer] { return !peer.hasClient(); }));
}

TEST(ScriptedControllerTest, SilentTcpPeerAcceptsAndNeverAnswers)
{
  ScriptedController controller;
  controller.setAnswers(false);
  ScriptedControllerPeer peer(controller);
  ASSERT_TRUE(peer.start());
  OvTcpConnection tcp;
  ASSERT_EQ(tcp.open("127.0.0.1", peer.port()), 0);
  OvRobotPacketSender sender(&tcp, 0xFA, 0xFB);
  ASSERT_TRUE(sender.com(0));
  // Waits until the command has really arrived. Without this, the missing reply below could just
  // mean that the controller had not read it yet.
  ASSERT_TRUE(waitFor([&controller] { return controller.countCommands(0) == 1; }));
  OvRobotPacketReceiver receiver(&tcp, false, 0xFA, 0xFB);
  EXPECT_EQ(receiver.receivePacket(50), nullptr);
}

} // namespace
