/*
 * Checks the reader that asks the controller for its configuration packet, decodes it and reports
 * it as text. Most tests send the request over an in-memory line, and dispatch then feeds whatever
 * came back through the robot's handlers to the reader; a few build a packet and hand it to a
 * reader that has no robot. The state that matters is whether a request is pending: without one a
 * configuration packet is refused, and the first one accepted ends the request. The held clock
 * decides whether a repeated request is really sent.
 */
#include "OvRobotConfigPacketReader.h"

#include <gtest/gtest.h>

#include "CallbackFunctor.h"
#include "ControllerPackets.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "OvRobot.h"
#include "OvRobotGeneric.h"
#include "OvRobotPacket.h"
#include "ScriptedController.h"
#include "TempDir.h"

namespace
{

using ControllerPackets::ConfigFields;

// A robot on the scripted controller's in-memory line; packets come back
// through the robot's own receiver.
class ConfigReaderTest : public ::testing::Test
{
protected:
  ConfigReaderTest() : robot("configRobot", true, false), device(controller)
  {
    device.advanceClockWhileIdle(clock);
    // Opens the line without a handshake, so the robot can send and receive here although it is
    // not connected.
    device.openSimple();
    robot.setDeviceConnection(&device);
  }

  // Hands every packet that has come to the robot; how many it took.
  int dispatch()
  {
    int consumed = 0;
    // A timeout of 0 takes what has already come and ends the loop as soon as nothing is left.
    while (OvRobotPacket *packet = robot.getPacketReceiver()->receivePacket(0))
      consumed += robot.handlePacket(packet) ? 1 : 0;
    return consumed;
  }

  ManualClock clock;
  ScriptedController controller;
  OvRobot robot;
  ScriptedControllerDevice device;
};

TEST_F(ConfigReaderTest, UnrequestedPacketIsNotConsumedRequestedOneIsOnce)
{
  OvRobotConfigPacketReader reader(&robot);
  // Sent by the controller unasked, so the reader must let it go by and its fields must stay
  // empty.
  controller.push(ControllerPackets::config(ConfigFields()));
  {
    LogCapture log;
    EXPECT_EQ(dispatch(), 0);
    EXPECT_TRUE(log.contains("No packet handler wanted packet with ID: 0x20"));
  }
  EXPECT_FALSE(reader.hasPacketArrived());
  EXPECT_STREQ(reader.getType(), "");

  EXPECT_TRUE(reader.requestPacket());
  EXPECT_EQ(controller.countCommands(OvRobotConfigPacketReader::REQUEST_COMMAND, 1), 1);
  EXPECT_EQ(dispatch(), 1);
  EXPECT_TRUE(reader.hasPacketArrived());

  // Once arrived, further configuration packets pass by until the next
  // request.
  controller.push(ControllerPackets::config(ConfigFields()));
  EXPECT_EQ(dispatch(), 0);
  // Moves past the 200 ms within which a repeated request is not sent again; otherwise no second
  // packet would come.
  clock.advance(250);
  EXPECT_TRUE(reader.requestPacket());
  // The new request takes back the arrival, so a caller cannot mistake the old packet for the
  // answer.
  EXPECT_FALSE(reader.hasPacketArrived());
  EXPECT_EQ(dispatch(), 1);
  EXPECT_TRUE(reader.hasPacketArrived());
}

TEST_F(ConfigReaderTest, EveryFieldLandsInItsAccessor)
{
  // Many values sit just beside the default, such as 361 where the default fields give 360 and 301
  // where they give 300, so a field that was not read shows up.
  ConfigFields c;
  c.type = "Tarsel";
  c.subtype = "m3rfq";
  c.serialNumber = "SN-42";
  c.rotVelTop = 361;
  c.transVelTop = 2201;
  c.rotAccelTop = 301;
  c.transAccelTop = 2001;
  c.pwmMax = 1001;
  c.name = "Amber";
  c.sipCycle = 50;
  c.hostBaud = 3;
  c.aux1Baud = 2;
  // The low byte is zero, so the gripper is found only if the whole word is tested.
  c.gripper = 0x100;
  c.frontSonar = 0;
  // Not 1, to show that any non-zero count is reported as true.
  c.rearSonar = 7;
  // No check below expects this word; its value would stand out if it turned up under another
  // field.
  c.seventeenthWord = 0xFFFF;
  c.revCount = 16571;
  c.watchdog = 5001;
  c.normalMotorPackets = 0;
  c.stallVal = 254;
  c.stallCount = 51;
  c.joyVel = 301;
  c.joyRotVel = 41;
  c.rotVelMax = 302;
  c.transVelMax = 1801;
  c.rotAccel = 101;
  c.rotDecel = 102;
  c.rotKP = 41;
  c.rotKV = 21;
  c.rotKI = 3;
  c.transAccel = 303;
  c.transDecel = 304;
  c.transKP = 31;
  c.transKV = 26;
  c.transKI = 4;
  c.frontBumps = 6;
  c.rearBumps = 7;
  c.charger = 2;
  c.sonarCycle = 41;
  c.resetBaud = 2;
  c.gyroType = 3;
  // The largest unsigned 16-bit value; read as signed it would come out as -1.
  c.driftFactor = 65535;
  c.aux2Baud = 5;
  c.aux3Baud = 6;
  c.ticksMM = 129;
  c.shutdownVoltage = 111;
  c.firmwareVersion = "2.5b";
  c.gyroCW = 8;
  c.gyroCCW = 9;
  c.kinematicsDelay = 12;
  c.latVelTop = 601;
  c.latAccelTop = 602;
  c.latVelMax = 603;
  c.latAccel = 604;
  c.latDecel = 605;
  c.haulerChargeThreshold = 606;
  c.pdbPort = 7;
  c.gyroRateLimit = 607;
  // Negative, so the sign has to survive the decoding.
  c.highTemperatureShutdown = -10;
  controller.setConfig(c);

  OvRobotConfigPacketReader reader(&robot);
  reader.requestPacket();
  ASSERT_EQ(dispatch(), 1);
  EXPECT_STREQ(reader.getType(), "Tarsel");
  EXPECT_STREQ(reader.getSubType(), "m3rfq");
  EXPECT_STREQ(reader.getSerialNumber(), "SN-42");
  EXPECT_STREQ(reader.getName(), "Amber");
  EXPECT_STREQ(reader.getFirmwareVersion(), "2.5b");
  EXPECT_TRUE(reader.getHasGripper());
  EXPECT_FALSE(reader.getFrontSonar());
  EXPECT_TRUE(reader.getRearSonar());
  EXPECT_FALSE(reader.getNormalMotorPackets());
  EXPECT_TRUE(reader.getResetBaud());
  // The index in a failure message counts from 0 in reading order, three pairs to a row: value 4
  // is getPwmMax.
  const std::vector<std::pair<int, int>> values{
      {reader.getRotVelTop(), 361},     {reader.getTransVelTop(), 2201},   {reader.getRotAccelTop(), 301},
      {reader.getTransAccelTop(), 2001}, {reader.getPwmMax(), 1001},       {reader.getSipCycleTime(), 50},
      {reader.getHostBaud(), 3},         {reader.getAux1Baud(), 2},         {reader.getRevCount(), 16571},
      {reader.getWatchdog(), 5001},      {reader.getStallVal(), 254},       {reader.getStallCount(), 51},
      {reader.getJoyVel(), 301},         {reader.getJoyRotVel(), 41},       {reader.getRotVelMax(), 302},
      {reader.getTransVelMax(), 1801},   {reader.getRotAccel(), 101},       {reader.getRotDecel(), 102},
      {reader.getRotKP(), 41},           {reader.getRotKV(), 21},           {reader.getRotKI(), 3},
      {reader.getTransAccel(), 303},     {reader.getTransDecel(), 304},     {reader.getTransKP(), 31},
      {reader.getTransKV(), 26},         {reader.getTransKI(), 4},          {reader.getFrontBumps(), 6},
      {reader.getRearBumps(), 7},        {reader.getHasCharger(), 2},       {reader.getSonarCycle(), 41},
      {reader.getGyroType(), 3},         {reader.getDriftFactor(), 65535},  {reader.getAux2Baud(), 5},
      {reader.getAux3Baud(), 6},         {reader.getTicksMM(), 129},        {reader.getShutdownVoltage(), 111},
      {reader.getGyroCW(), 8},           {reader.getGyroCCW(), 9},          {reader.getKinematicsDelay(), 12},
      {reader.getLatVelTop(), 601},      {reader.getLatAccelTop(), 602},    {reader.getLatVelMax(), 603},
      {reader.getLatAccel(), 604},       {reader.getLatDecel(), 605},       {reader.getHaulerChargeTreshold(), 606},
      {reader.getPDBPort(), 7},          {reader.getGyroRateLimit(), 607},  {reader.getHighTemperatureShutdown(), -10},
  };
  for (size_t i = 0; i < values.size(); i++)
    EXPECT_EQ(values[i].first, values[i].second) << "value " << i;
}

TEST_F(ConfigReaderTest, OptionalLastByteAndResetBaudFlag)
{
  struct Case
  {
    bool hasHighTemp;
    int highTemp;
    unsigned int resetBaud;
    int expectedHighTemp;
    bool expectedResetBaud;
  };
  // A packet without the last byte reports -128, while one that carries 0 reports 0, so the two
  // can be told apart. The baud flag is true for 2 alone among the values tried: 0, 1 and 3 give
  // false.
  const Case cases[] = {
      {false, 0, 2, -128, true},
      {true, -10, 1, -10, false},
      {true, 127, 0, 127, false},
      {true, 0, 3, 0, false},
  };
  for (const Case &test : cases)
  {
    ConfigFields c;
    c.hasHighTemperatureShutdown = test.hasHighTemp;
    c.highTemperatureShutdown = test.highTemp;
    c.resetBaud = test.resetBaud;
    OvRobotConfigPacketReader reader(nullptr);
    auto packet = ControllerPackets::toPacket(ControllerPackets::config(c));
    EXPECT_FALSE(reader.packetHandler(packet.get())) << "not requested";
    // Without a robot nothing is sent, but the request is pending.
    EXPECT_FALSE(reader.requestPacket());
    // Goes back to the first field, so that the decoding does not depend on how far the refused
    // call had read.
    packet->resetRead();
    ASSERT_TRUE(reader.packetHandler(packet.get()));
    EXPECT_EQ(reader.getHighTemperatureShutdown(), test.expectedHighTemp);
    EXPECT_EQ(reader.getResetBaud(), test.expectedResetBaud);
    EXPECT_EQ(reader.getGyroRateLimit(), 0);
    EXPECT_STREQ(reader.getFirmwareVersion(), "1.0");
  }
}

TEST_F(ConfigReaderTest, OtherPacketsPassBy)
{
  OvRobotConfigPacketReader reader(nullptr);
  // With a request pending, the refusal below can come only from the kind of packet.
  reader.requestPacket();
  ControllerPackets::MotorFields motor;
  auto packet = ControllerPackets::toPacket(ControllerPackets::motor(motor));
  EXPECT_FALSE(reader.packetHandler(packet.get()));
  EXPECT_FALSE(reader.hasPacketArrived());
}

TEST_F(ConfigReaderTest, RequestsCloserThan200MsSendOnce)
{
  OvRobotConfigPacketReader reader(&robot);
  EXPECT_TRUE(reader.requestPacket());
  clock.advance(100);
  // At 100 ms the call still answers true, since a request is already under way, but nothing is
  // sent. At 250 ms the gap is over and the second command goes out.
  EXPECT_TRUE(reader.requestPacket());
  EXPECT_EQ(controller.countCommands(18, 1), 1);
  clock.advance(150);
  EXPECT_TRUE(reader.requestPacket());
  EXPECT_EQ(controller.countCommands(18, 1), 2);

  // A connection made while the request is pending asks again.
  reader.connected();
  EXPECT_EQ(controller.countCommands(18, 1), 3);
  // Several requests have gone out by now, but the first packet ends them all and any further one
  // passes by.
  ASSERT_EQ(dispatch(), 1);
  reader.connected();
  EXPECT_EQ(controller.countCommands(18, 1), 3) << "nothing pending";
}

TEST_F(ConfigReaderTest, OnlyOneRequestKeepsTheFirstPacketAndCallsBack)
{
  int arrivals = 0;
  CallbackFunctor arrived([&arrivals] { arrivals++; });
  OvRobotConfigPacketReader reader(&robot, true, &arrived);
  EXPECT_TRUE(reader.requestPacket());
  ASSERT_EQ(dispatch(), 1);
  EXPECT_EQ(arrivals, 1);
  // Far beyond the 200 ms gap, so the refusal comes from the single-request setting and not from
  // the time.
  clock.advance(1000);
  EXPECT_FALSE(reader.requestPacket());
  EXPECT_EQ(controller.countCommands(18), 1);
  EXPECT_TRUE(reader.hasPacketArrived());
}

TEST_F(ConfigReaderTest, RequestOverAClosedLineFails)
{
  OvRobotConfigPacketReader reader(&robot);
  device.close();
  EXPECT_FALSE(reader.requestPacket());
  EXPECT_FALSE(reader.hasPacketArrived());
}

TEST_F(ConfigReaderTest, ReportIsPlainTextWithLateralLinesOnlyForLateralRobots)
{
  ConfigFields c;
  // Looks like format directives on purpose. If the report or the log used the text as a format,
  // the name would come out changed, or %n would write through an argument that does not exist.
  c.name = "100%s %n %d";
  // Set in the packet, yet left out of the first report: the robot's parameters decide whether
  // lateral lines appear, not the packet.
  c.latVelTop = 601;
  controller.setConfig(c);
  OvRobotConfigPacketReader reader(&robot);
  reader.requestPacket();
  ASSERT_EQ(dispatch(), 1);

  const std::string report = reader.buildString();
  EXPECT_NE(report.find("serial number 'SC-0001' name '100%s %n %d'\n"), std::string::npos) << report;
  EXPECT_NE(report.find("PWMMax 1000 ResetBaud false\n"), std::string::npos);
  EXPECT_NE(report.find("Current values:\nTransVelMax 1800 TransAccel 300 TransDecel 310\n"
                        "RotVelMax 300 RotAccel 100 RotDecel 110\nAccessories:\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Gripper false FrontSonar true RearSonar true Charger 0 GyroType 0\n"), std::string::npos);
  // The searched text is 20 characters long with its newline, so it must be the very end of the
  // report.
  EXPECT_EQ(report.rfind("HighTempShutdown 60\n"), report.size() - 20);
  EXPECT_EQ(report.find("LatVelTop"), std::string::npos);
  EXPECT_EQ(reader.buildStringMovement(),
            "TransVelMax 1800 TransAccel 300 TransDecel 310\nRotVelMax 300 RotAccel 100 RotDecel 110\n");
  {
    LogCapture log;
    reader.log();
    EXPECT_TRUE(log.contains("name '100%s %n %d'"));
    EXPECT_TRUE(log.contains("HighTempShutdown 60"));
  }

  TempDir dir;
  auto *params = new OvRobotGeneric();
  ASSERT_TRUE(params->parseFile(dir.write("lat.p", "Section Movement control parameters\nHasLatVel true\n").c_str()));
  // The same packet is now reported differently, without a new request, because the parameters are
  // looked up when the text is built.
  robot.setRobotParams(params);
  EXPECT_NE(reader.buildString().find("RotVelTop 360 RotAccelTop 300\nLatVelTop 601 LatAccelTop 0\n"),
            std::string::npos);
  EXPECT_EQ(reader.buildStringMovement(), "TransVelMax 1800 TransAccel 300 TransDecel 310\n"
                                          "RotVelMax 300 RotAccel 100 RotDecel 110\n"
                                          "LatVelMax 0 LatAccel 0 LatDecel 0\n");
  LogCapture log;
  reader.logMovement();
  EXPECT_TRUE(log.contains("LatVelMax 0 LatAccel 0 LatDecel 0"));
}

} // namespace
