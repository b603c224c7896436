/*
 * Checks how OvRobot takes in packets, from the decoding of a single one up to whole cycles on a
 * background thread. Most tests build a packet in memory and pass it straight to handlePacket(),
 * then read the result through the robot's getters. The later ones feed bytes through an in-memory
 * device, where packetHandler() or the running cycle picks them up. A manual clock replaces real
 * time wherever timeouts, rates or pose histories matter, and the device's idle hook moves that
 * clock when the robot waits. The last test covers handler lists that change while a packet is
 * being offered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "CallbackFunctor.h"
#include "ControllerPackets.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "MemoryDeviceConnection.h"
#include "OvMath.h"
#include "OvRobot.h"
#include "RobotPacketSupport.h"
#include "WaitFor.h"

using ControllerPackets::MotorFields;

namespace
{

// Gives each test a robot with conversion parameters already set and a device that stays unused
// until connectToDevice() is called. Tests that only decode packets therefore need no connection.
class RobotPacketsTest : public ::testing::Test
{
protected:
  RobotPacketsTest() : robot("packets", true, false)
  {
    // The expected numbers in these tests rest on these factors: 0.5 mm per position count,
    // 0.001534 rad per angle count, 2 for wheel velocities, 0.268 for sonar ranges and 0.0056 for
    // deriving rotation from the wheels.
    robot.setRobotParams(new ConvertingParams);
  }

  // The packet lives only for this call, so the robot must have copied what it needs by the time
  // handlePacket() returns.
  bool feed(const MotorFields &fields, const OvTime &received = OvTime())
  {
    return robot.handlePacket(motorPacket(fields, received).get());
  }

  /// Connects the robot to the in-memory device without a handshake.
  void connectToDevice()
  {
    robot.setDeviceConnection(&device);
    robot.madeConnection();
  }

  // Declared before the robot because members are destroyed in reverse order, so the device
  // outlives the robot that holds its address.
  MemoryDeviceConnection device;
  OvRobot robot;
};

double radToDeg(double rad) { return rad * 180.0 / M_PI; }

} // namespace

// --- Motor packets ---

TEST_F(RobotPacketsTest, MotorPacketDecodesEveryField)
{
  // Each field gets a value of its own, with negative ones for signed fields, so that a swapped,
  // skipped or wrongly signed field shows up in some getter.
  MotorFields m;
  m.x = 100;
  m.y = 200;
  m.th = 300;
  m.leftVel = 100;
  m.rightVel = 200;
  m.battery = 125;
  // The lowest bit of each of the two bytes is the stall flag of one wheel, so this sets both.
  m.stallAndBumpers = 0x0101;
  // The control value is reported relative to the heading field. With th at 300, a field of 1300
  // leaves 1000 counts, or 1.534 rad, about 87.9 degrees.
  m.control = 300 + 1000;
  m.flags = 0x1234;
  m.compass = 45;
  m.auxWord = 7;
  m.aux1 = -3;
  m.digitalInputs = 0xA5;
  m.aux2 = 0x11;
  m.battery2 = 131;
  m.chargeState = 4;
  m.rotVel = -255;
  m.faultFlags = 0x0F0F;
  m.latVel = -77;
  m.trailing = -5;
  ASSERT_TRUE(feed(m));

  EXPECT_DOUBLE_EQ(robot.getLeftVelocity(), 200);
  EXPECT_DOUBLE_EQ(robot.getRightVelocity(), 400);
  EXPECT_DOUBLE_EQ(robot.getVelocity(), 300);
  EXPECT_DOUBLE_EQ(robot.getBatteryVoltageNow(), 12.5);
  // The average restarted at 13 with the reset.
  EXPECT_DOUBLE_EQ(robot.getBatteryVoltage(), 12.75);
  EXPECT_TRUE(robot.isLeftMotorStalled());
  EXPECT_TRUE(robot.isRightMotorStalled());
  EXPECT_NEAR(robot.getControl(), OvMath::normalizeAngle(radToDeg(1000 * 0.001534)), 1e-9);
  EXPECT_EQ(robot.getFlags(), 0x1234);
  // The compass field counts in steps of two degrees, so 45 becomes 90.
  EXPECT_DOUBLE_EQ(robot.getCompass(), 90);
  EXPECT_EQ(robot.getAnalogPortSelected(), 7);
  EXPECT_EQ(robot.getAnalog(), -3);
  EXPECT_EQ(robot.getDigIn(), 0xA5);
  EXPECT_EQ(robot.getDigOut(), 0x11);
  EXPECT_DOUBLE_EQ(robot.getRealBatteryVoltageNow(), 13.1);
  EXPECT_EQ(robot.getChargeState(), 4);
  // The rotational velocity arrives in tenths of a degree per second.
  EXPECT_DOUBLE_EQ(robot.getRotVelocity(), -25.5);
  EXPECT_TRUE(robot.hasFaultFlags());
  EXPECT_EQ(robot.getFaultFlags(), 0x0F0F);
  EXPECT_DOUBLE_EQ(robot.getLatVelocity(), -77);
  EXPECT_EQ(robot.getMotorPacketTrailer(), -5);
}

// Shortens the packet one optional group at a time and checks what each missing group leaves
// behind. Digital inputs, lateral velocity and the trailer keep the value of the previous packet.
// The second battery voltage falls back to the first, the charge state to -1, the fault flags to
// none and the rotational velocity to one worked out from the wheels.
TEST_F(RobotPacketsTest, OptionalFieldsAreReadOnlyWhileDataRemains)
{
  // optionalFields n: the packet ends after that many of the optional
  // groups (0 is a packet of only the first 11 fields).
  for (int n = 0; n <= 7; ++n)
  {
    SCOPED_TRACE(n);
    robot.resetState();
    MotorFields before;
    before.latVel = 55;
    before.trailing = 9;
    before.digitalInputs = 0x0F;
    // A full packet goes first, so that a kept value (55, 9 or 0x0F) can be told from a default
    // and from the new one.
    ASSERT_TRUE(feed(before));

    MotorFields m;
    m.optionalFields = n;
    m.leftVel = 100;
    m.rightVel = 300;
    m.battery = 120;
    m.digitalInputs = 0x3C;
    m.battery2 = 127;
    m.chargeState = 2;
    m.rotVel = 155;
    m.faultFlags = 0x8001;
    m.latVel = -40;
    m.trailing = 3;
    ASSERT_TRUE(feed(m));

    EXPECT_EQ(robot.getDigIn(), n >= 1 ? 0x3C : 0x0F);
    EXPECT_DOUBLE_EQ(robot.getRealBatteryVoltageNow(), n >= 2 ? 12.7 : 12.0);
    EXPECT_EQ(robot.getChargeState(), n >= 3 ? 2 : -1);
    // Without the field the wheels give it: (600 - 200) / 2 * DiffConvFactor.
    EXPECT_NEAR(robot.getRotVelocity(), n >= 4 ? 15.5 : radToDeg(200 * 0.0056), 1e-9);
    EXPECT_EQ(robot.hasFaultFlags(), n >= 5);
    EXPECT_EQ(robot.getFaultFlags(), n >= 5 ? 0x8001 : 0);
    EXPECT_DOUBLE_EQ(robot.getLatVelocity(), n >= 6 ? -40 : 55);
    EXPECT_EQ(robot.getMotorPacketTrailer(), n >= 7 ? 3 : 9);
  }
}

// The override must hold whether or not the packet has the field. The charge byte still has to be
// consumed, or the rotational velocity after it would be read one byte too early and would not
// give 25.
TEST_F(RobotPacketsTest, OverriddenChargeStateIgnoresThePacket)
{
  robot.overrideChargeState(3);
  MotorFields m;
  m.chargeState = 1;
  m.rotVel = 250; // read after the skipped charge byte
  ASSERT_TRUE(feed(m));
  EXPECT_EQ(robot.getChargeState(), 3);
  EXPECT_DOUBLE_EQ(robot.getRotVelocity(), 25);
  m.optionalFields = 0;
  ASSERT_TRUE(feed(m));
  EXPECT_EQ(robot.getChargeState(), 3);
}

// Covers both kinds of wrong sonar count: a negative one must read no sonar at all, and one beyond
// the data must stop where the data ends.
TEST_F(RobotPacketsTest, SonarCountsNeverReadPastThePacket)
{
  robot.getSonarTable()->setSonar(0, 0, 0, 0);
  robot.getSonarTable()->setNumSonar(1);
  MotorFields m;
  m.negativeSonarCount = true;
  m.optionalFields = 0;
  const int rangeBefore = robot.getSonarRange(0);
  ASSERT_TRUE(feed(m));
  EXPECT_EQ(robot.getSonarRange(0), rangeBefore);
  EXPECT_FALSE(robot.isSonarNew(0));
  EXPECT_EQ(robot.getChargeState(), -1);

  // A count larger than the packet holds reads what is there and no more.
  auto packet = robotPacket(0x32, ControllerPackets::Writer()
                                      .u16(0).u16(0).s16(0).s16(0).s16(0).u8(120).s16(0).s16(0).u16(0).u8(0)
                                      .s8(100).s8(0).u16(1000)
                                      .data());
  // The count announces 100 readings while the data holds one, for sonar 0 with 1000 counts. That
  // one gives 1000 * 0.268 + 0.49 = 268.49, floored to 268.
  ASSERT_TRUE(robot.handlePacket(packet.get()));
  EXPECT_EQ(robot.getSonarRange(0), 268);
  EXPECT_EQ(packet->getDataLeftLength(), 0);
}

// --- Odometry ---

TEST_F(RobotPacketsTest, FirstMotorPacketKeepsTheGlobalPose)
{
  // Placed away from the encoder position and with another heading, so that encoder and global
  // coordinates cannot be mistaken for each other.
  robot.moveTo(OvPose(1000, 2000, 0));
  MotorFields m;
  m.x = 500;
  m.y = 700;
  m.th = 1024; // 90 degrees
  ASSERT_TRUE(feed(m));
  // The first packet only ties the encoder pose to the global one. Its counts of 500 and 700
  // become 250 and 350 mm in the raw encoder pose but do not move the robot.
  EXPECT_TRUE(robot.getPose() == OvPose(1000, 2000, 0));
  EXPECT_NEAR(robot.getRawEncoderPose().getX(), 250, 1e-9);
  EXPECT_NEAR(robot.getRawEncoderPose().getY(), 350, 1e-9);
  EXPECT_NEAR(robot.getRawEncoderPose().getTh(), radToDeg(1024 * 0.001534), 1e-9);
  EXPECT_TRUE(robot.getEncoderPose() == robot.getRawEncoderPose());
  EXPECT_FALSE(robot.isFirstMotorPacket());

  // 10 mm along the encoder heading (+y) is 10 mm along the global heading.
  m.y = 720;
  ASSERT_TRUE(feed(m));
  // The tolerance is wider here because 1024 counts of 0.001534 rad are not exactly 90 degrees,
  // which tilts the 10 mm step by a tiny angle.
  EXPECT_NEAR(robot.getX(), 1010, 1e-3);
  EXPECT_NEAR(robot.getY(), 2000, 1e-3);
  EXPECT_NEAR(robot.getTh(), 0, 1e-9);
  EXPECT_NEAR(robot.getTripOdometerDistance(), 10, 1e-9);
  EXPECT_NEAR(robot.getOdometerDistance(), 10, 1e-9);

  // A new connection re-anchors: the counts jump, the robot stays.
  robot.resetState();
  m.x = 9000;
  m.th = -2000;
  ASSERT_TRUE(feed(m));
  EXPECT_NEAR(robot.getX(), 1010, 1e-3);
  EXPECT_NEAR(robot.getY(), 2000, 1e-3);
  EXPECT_NEAR(robot.getTh(), 0, 1e-9);
  // The reset clears the trip distance but not the total. That the total stays at 10 also shows
  // that the jump from 500 to 9000 counts was not added as travel.
  EXPECT_NEAR(robot.getTripOdometerDistance(), 0, 1e-9);
  EXPECT_NEAR(robot.getOdometerDistance(), 10, 1e-9);
}

// Position counts run from 0 to 32767, so a step is taken the short way round. From 32760 to 5 the
// plain difference is -32755, and adding 32768 gives 13. The steps of 4096 counts do not cross the
// end and must stay as they are.
TEST_F(RobotPacketsTest, PositionCountsWrapAt15Bits)
{
  struct Case
  {
    unsigned int from;
    unsigned int to;
    int counts;
  };
  const Case cases[] = {{32760, 5, 13}, {5, 32760, -13}, {100, 4196, 4096}, {4196, 100, -4096}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.from);
    // Makes the next packet a first one again, so the starting count of a case is not taken as a
    // movement from the end of the case before.
    robot.resetState();
    MotorFields m;
    m.x = c.from;
    m.y = c.from;
    ASSERT_TRUE(feed(m));
    const OvPose before = robot.getRawEncoderPose();
    m.x = c.to;
    m.y = c.to;
    ASSERT_TRUE(feed(m));
    EXPECT_NEAR(robot.getRawEncoderPose().getX() - before.getX(), c.counts * 0.5, 1e-9);
    EXPECT_NEAR(robot.getRawEncoderPose().getY() - before.getY(), c.counts * 0.5, 1e-9);
  }
}

TEST_F(RobotPacketsTest, EncoderCorrectionTurnsTheDisplacement)
{
  MotorFields m;
  ASSERT_TRUE(feed(m));

  // Without a correction the encoder and raw poses move alike.
  m.x = 40;
  m.th = 100;
  ASSERT_TRUE(feed(m));
  EXPECT_TRUE(robot.getEncoderPose() == robot.getRawEncoderPose());

  // Records what the callback is given. It returns the turn it received plus 10 degrees, a
  // correction large enough to stand out from rounding.
  std::vector<OvPoseWithTime> deltas;
  EncoderCorrectionFunctor correction([&](OvPoseWithTime delta) {
    deltas.push_back(delta);
    return delta.getTh() + 10;
  });
  robot.setEncoderCorrectionCallback(&correction);
  EXPECT_EQ(robot.getEncoderCorrectionCallback(), &correction);
  const OvPose rawBefore = robot.getRawEncoderPose();
  const OvPoseWithTime encoderBefore = robot.getEncoderPose();
  OvTime received;
  received.addMsec(-30);
  m.x = 60; // 20 counts: 10 mm
  ASSERT_TRUE(robot.handlePacket(motorPacket(m, received).get()));

  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_NEAR(deltas[0].getX(), 10, 1e-9);
  EXPECT_NEAR(deltas[0].getY(), 0, 1e-9);
  // The angle field did not change between the two packets, so the callback sees no turn, although
  // the heading itself is not zero.
  EXPECT_NEAR(deltas[0].getTh(), 0, 1e-9);
  EXPECT_EQ(deltas[0].getTimeStamp().msecUntil(received), 0);

  // The raw pose moves along its heading; the encoder pose is turned by 10.
  EXPECT_NEAR(robot.getRawEncoderPose().getX() - rawBefore.getX(), 10, 1e-9);
  EXPECT_NEAR(robot.getRawEncoderPose().getTh(), rawBefore.getTh(), 1e-9);
  EXPECT_NEAR(robot.getEncoderPose().getTh(), encoderBefore.getTh() + 10, 1e-6);
  // The direction of the step, not of the robot. The raw step lies along x, so turning it by 10
  // degrees gives a direction of 10, whatever the encoder heading was before.
  const double moved = std::atan2(robot.getEncoderPose().getY() - encoderBefore.getY(),
                                  robot.getEncoderPose().getX() - encoderBefore.getX()) * 180 / M_PI;
  EXPECT_NEAR(moved, 10, 1e-6);
  EXPECT_EQ(robot.getEncoderPose().getTimeStamp().msecUntil(received), 0);
  // The functor is a local and is gone before the fixture's robot, so the robot must not keep its
  // address.
  robot.setEncoderCorrectionCallback(nullptr);
}

// Feeds three packets 100 ms apart and 10 mm apart and looks poses up by time. The lookup returns
// 1 for a time inside the history and -2 for one that is too old.
TEST_F(RobotPacketsTest, MotorPacketsFillTheHistoriesAtTheOdometryTime)
{
  ManualClock clock;
  robot.setKinematicsDelay(50);
  for (int i = 0; i < 3; ++i)
  {
    MotorFields m;
    m.x = 100 + 20 * i;
    ASSERT_TRUE(feed(m, clock.now()));
    clock.advance(100);
  }
  OvTime newest = clock.now();
  // The loop advances the clock once more after the last packet, which takes off 100 ms. The other
  // 50 ms are the kinematics delay, by which odometry is dated earlier than the packet was
  // received.
  newest.addMsec(-100 - 50);
  EXPECT_EQ(robot.getLastOdometryTime().msecUntil(newest), 0);
  OvPose pose;
  // Exactly the newest entry: that entry, never a 0/0 ratio.
  ASSERT_EQ(robot.getPoseInterpPosition(newest, &pose), 1);
  EXPECT_TRUE(pose == robot.getPose());
  ASSERT_EQ(robot.getEncoderPoseInterpPosition(newest, &pose), 1);
  EXPECT_TRUE(pose == static_cast<OvPose>(robot.getEncoderPose()));
  // Halfway between the last two.
  OvTime between = newest;
  between.addMsec(-50);
  ASSERT_EQ(robot.getPoseInterpPosition(between, &pose), 1);
  // Halfway through the last 10 mm step, so 5 mm behind the newest position.
  EXPECT_NEAR(pose.getX(), robot.getX() - 5, 1e-6);
  OvTime tooOld = newest;
  tooOld.addMsec(-1000);
  EXPECT_EQ(robot.getPoseInterpPosition(tooOld, &pose), -2);
}

// Two history entries with the same time make the span between them zero, which would divide by
// zero when interpolating or predicting.
TEST_F(RobotPacketsTest, PacketsOfOneInstantGiveNoNaNPose)
{
  ManualClock clock;
  const OvTime instant = clock.now();
  MotorFields m;
  ASSERT_TRUE(feed(m, instant));
  m.x = 30;
  ASSERT_TRUE(feed(m, instant));
  // Starts with values that match neither entry, so a pose left unwritten would be noticed.
  OvPose pose(1, 2, 3);
  ASSERT_EQ(robot.getPoseInterpPosition(instant, &pose), 1);
  EXPECT_FALSE(std::isnan(pose.getX()));
  EXPECT_NEAR(pose.getX(), robot.getX(), 1e-9);
  // Later than both: predicted as if they lay 100 ms apart.
  clock.advance(100);
  // A return of 0 marks a predicted pose. The 30 counts are 15 mm, and over an assumed 100 ms that
  // carries the robot another 15 mm in the 100 ms since.
  ASSERT_EQ(robot.getPoseInterpPosition(clock.now(), &pose), 0);
  EXPECT_FALSE(std::isnan(pose.getX()));
  EXPECT_NEAR(pose.getX(), robot.getX() + 15, 1e-6);
}

// --- Sonar ---

TEST_F(RobotPacketsTest, SonarReadingsArePlacedWithThePosesBeforeThePacket)
{
  robot.getSonarTable()->setSonar(0, 100, 0, 0);
  robot.getSonarTable()->setSonar(1, 0, 100, 90);
  robot.getSonarTable()->setNumSonar(2);
  MotorFields m;
  ASSERT_TRUE(feed(m));
  const OvPose before = robot.getPose();

  LogCapture log;
  m.x = 200; // 100 mm forward
  // The table holds sonars 0 and 1 only, so the readings for 5 and 7 have no place to go and must
  // be passed over.
  m.sonars = {{0, 1000}, {5, 77}, {7, 1}};
  ASSERT_TRUE(feed(m));
  EXPECT_EQ(robot.getSonarRange(0), 268); // 1000 * 0.268 + 0.49, floored
  EXPECT_TRUE(robot.isSonarNew(0));
  EXPECT_FALSE(robot.isSonarNew(1));
  EXPECT_TRUE(robot.getSonarReading(0)->getPoseTaken() == before);
  // The reading lies at the old pose plus the 100 mm mounting offset plus the 268 mm range. The
  // 100 mm driven in this same packet must not be in it, or x would be 100 too large.
  EXPECT_NEAR(robot.getSonarReading(0)->getX(), before.getX() + 100 + 268, 1e-6);
  // Two readings are surplus, yet the message appears once for the packet and not once per
  // reading.
  EXPECT_EQ(log.count("Robot gave back extra sonar reading!"), 1u);
  EXPECT_NEAR(robot.getX(), before.getX() + 100, 1e-9);

  // A reading counts as new only during the cycle that stored it, so stepping the cycle counter is
  // enough to age it.
  robot.incCounter();
  EXPECT_FALSE(robot.isSonarNew(0));
}

// --- Rates ---

TEST_F(RobotPacketsTest, RatesCountWholeSecondsOnTheInjectedClock)
{
  ManualClock clock;
  // Moves the clock to 10 ms after the start of a whole second. At 12345 ms it advances 1000 - 345
  // + 10 = 665 and reaches 13010, so the packets that follow cannot straddle a second.
  clock.advance(1000 - clock.msec() % 1000 + 10);
  robot.getSonarTable()->setSonar(0, 0, 0, 0);
  robot.getSonarTable()->setNumSonar(1);
  MotorFields m;
  // Two readings per packet, both for sonar 0. They count separately, so three packets give 6
  // sonar readings per second.
  m.sonars = {{0, 500}, {0, 600}};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(feed(m));
  // Within the counting second the previous second (none) is reported.
  EXPECT_EQ(robot.getMotorPacketsPerSecond(), 0);
  clock.advance(1000);
  EXPECT_EQ(robot.getMotorPacketsPerSecond(), 3);
  EXPECT_EQ(robot.getSonarReadingsPerSecond(), 6);
  ASSERT_TRUE(feed(m));
  // The packet just fed belongs to the second still being counted, so the reported rate stays at
  // the 3 of the second before.
  EXPECT_EQ(robot.getMotorPacketsPerSecond(), 3);
  clock.advance(1000);
  EXPECT_EQ(robot.getMotorPacketsPerSecond(), 1);
  // Two silent seconds.
  clock.advance(1000);
  EXPECT_EQ(robot.getMotorPacketsPerSecond(), 0);
  EXPECT_EQ(robot.getSonarReadingsPerSecond(), 0);
}

// --- Encoder and IO packets ---

TEST_F(RobotPacketsTest, EncoderPacketStoresBothCounts)
{
  // A negative count and one above 65535 show that both values are read as signed 32-bit numbers.
  auto packet = robotPacket(0x90, ControllerPackets::Writer().s32(-5).s32(70000).data());
  ASSERT_TRUE(robot.handlePacket(packet.get()));
  EXPECT_EQ(robot.getLeftEncoder(), -5);
  EXPECT_EQ(robot.getRightEncoder(), 70000);
}

TEST_F(RobotPacketsTest, IOPacketStoresItsGroups)
{
  ManualClock clock;
  auto packet = robotPacket(0xF0, ControllerPackets::Writer()
                                      .u8(4).u8(1).u8(2).u8(3).u8(0xF4)
                                      .u8(1).u8(9)
                                      .u8(2).u16(0x1FFF).u16(100)
                                      .data(),
                            clock.now());
  // Time passes between receiving and handling, which lets the check on getIOPacketTime() tell the
  // two apart.
  clock.advance(20);
  ASSERT_TRUE(robot.handlePacket(packet.get()));
  EXPECT_EQ(robot.getIODigInSize(), 4);
  EXPECT_EQ(robot.getIODigIn(3), 0xF4);
  EXPECT_EQ(robot.getIODigOutSize(), 1);
  EXPECT_EQ(robot.getIODigOut(0), 9);
  EXPECT_EQ(robot.getIOAnalogSize(), 2);
  EXPECT_EQ(robot.getIOAnalog(0), 0x1FFF);
  // Only the low 12 bits go into the voltage, so 0x1FFF is converted as 0x0FFF, which is 4095.
  // getIOAnalog() still returns the full value.
  EXPECT_DOUBLE_EQ(robot.getIOAnalogVoltage(0), 4095 * 0.0048828);
  EXPECT_DOUBLE_EQ(robot.getIOAnalogVoltage(1), 100 * 0.0048828);
  EXPECT_EQ(robot.getIOPacketTime().msecUntil(clock.now()), 20);
  // Takes in a negative index, the first one behind the four digital inputs, and two far larger
  // ones. The getters must answer 0 for them and not read beyond what was stored.
  for (int index : {-1, 4, 255, 1000})
  {
    EXPECT_EQ(robot.getIODigIn(index), 0) << index;
    EXPECT_EQ(robot.getIODigOut(index), 0) << index;
    EXPECT_EQ(robot.getIOAnalog(index), 0) << index;
    EXPECT_EQ(robot.getIOAnalogVoltage(index), 0) << index;
  }
}

// The announced count is cut to the 128 places of the table, and reading must also stop at the end
// of the data. Places 124 to 127 are counted but had no data, so they read as 0.
TEST_F(RobotPacketsTest, IOPacketAnnouncing200AnalogValuesStores128AndReadsAll)
{
  // 124 values fill the largest packet; the count still says 200.
  ControllerPackets::Writer w;
  w.u8(0).u8(0).u8(200);
  for (unsigned int i = 0; i < 124; ++i)
    w.u16(1000 + i);
  auto packet = robotPacket(0xF0, w.data());
  ASSERT_TRUE(robot.processIOPacket(packet.get()));
  EXPECT_EQ(robot.getIOAnalogSize(), 128);
  EXPECT_EQ(robot.getIOAnalog(0), 1000);
  EXPECT_EQ(robot.getIOAnalog(123), 1123);
  EXPECT_EQ(robot.getIOAnalog(127), 0);
  EXPECT_EQ(robot.getIOAnalog(128), 0);
  EXPECT_EQ(packet->getDataLeftLength(), 0);

  // A full 255-entry digital group fits the tables.
  ControllerPackets::Writer digital;
  digital.u8(255);
  for (unsigned int i = 0; i < 240; ++i)
    digital.u8(i);
  auto full = robotPacket(0xF0, digital.data());
  ASSERT_TRUE(robot.processIOPacket(full.get()));
  // The size follows the announced 255 although only 240 bytes came, and the last byte that did
  // arrive sits in its own place.
  EXPECT_EQ(robot.getIODigInSize(), 255);
  EXPECT_EQ(robot.getIODigIn(239), 239);
}

// --- The handler list ---

TEST_F(RobotPacketsTest, HandlersAreOfferedInOrderFromTheStartOfTheData)
{
  std::vector<int> firstBytes;
  // Consumes a byte and then declines the packet. Without a rewind before the next handler, the
  // motor handler would start one byte late and misread every field.
  PacketHandlerFunctor peeker([&](OvRobotPacket *packet) {
    firstBytes.push_back(packet->bufToUByte());
    return false;
  });
  PacketHandlerFunctor taker([&](OvRobotPacket *packet) { return packet->getID() == 0x77; });
  EXPECT_TRUE(robot.addPacketHandler(&peeker, 1));
  EXPECT_TRUE(robot.addPacketHandler(&taker));
  {
    LogCapture log;
    // Position 3 is refused even though the list already holds more than three handlers, so the
    // position is not an index. Position 1 puts a handler in front of the others.
    EXPECT_FALSE(robot.addPacketHandler(&taker, 3));
    EXPECT_TRUE(log.contains("OvRobot::addPacketHandler: Invalid position."));
  }

  MotorFields m;
  m.x = 0x1234;
  m.leftVel = 21;
  OvTime received;
  received.addMsec(-500);
  ASSERT_TRUE(robot.handlePacket(motorPacket(m, received).get()));
  // The x field comes first in the data with its low byte first, so 0x1234 shows 0x34 to the
  // peeker.
  EXPECT_EQ(firstBytes, std::vector<int>({0x34}));
  // The motor handler after the peeker read the data from its start.
  EXPECT_DOUBLE_EQ(robot.getLeftVelocity(), 42);
  EXPECT_EQ(robot.getLastPacketTime().msecUntil(received), 0);

  EXPECT_TRUE(robot.handlePacket(robotPacket(0x77, {1, 2}).get()));
  {
    LogCapture log;
    EXPECT_FALSE(robot.handlePacket(robotPacket(0x5A, {1}).get()));
    EXPECT_TRUE(log.contains("No packet handler wanted packet with ID: 0x5a"));
  }

  // The peeker is now listed twice. The single removal that follows must take out both entries, or
  // firstBytes would fill again below.
  robot.addPacketHandler(&peeker, 2);
  robot.remPacketHandler(&peeker);
  robot.remPacketHandler(&taker);
  firstBytes.clear();
  EXPECT_FALSE(robot.handlePacket(robotPacket(0x77, {1, 2}).get()));
  ASSERT_TRUE(feed(m));
  EXPECT_TRUE(firstBytes.empty());
}

TEST_F(RobotPacketsTest, StandardHandlersTakeOnlyTheirIds)
{
  struct Case
  {
    std::uint8_t id;
    bool motor;
    bool encoder;
    bool io;
  };
  const Case cases[] = {{0x32, true, false, false}, {0x33, true, false, false}, {0x34, false, false, false},
                        {0x90, false, true, false},  {0xF0, false, false, true}, {0x20, false, false, false}};
  // The same motor data goes out under every id, so a handler can tell the packets apart by id
  // alone.
  const ControllerPackets::Bytes data = ControllerPackets::motorData(MotorFields());
  for (const Case &c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(robot.processMotorPacket(robotPacket(c.id, data).get()), c.motor);
    EXPECT_EQ(robot.processEncoderPacket(robotPacket(c.id, data).get()), c.encoder);
    EXPECT_EQ(robot.processIOPacket(robotPacket(c.id, data).get()), c.io);
  }
  // A robot without the standard parts has no handlers.
  OvRobot bare("bare", true, false, false);
  EXPECT_FALSE(bare.handlePacket(motorPacket(MotorFields()).get()));
}

// A packet with id 0xFF means the robot was reset. It has to be recognized before the handlers are
// asked, so the handler in front that takes everything must not keep the connection alive.
TEST_F(RobotPacketsTest, ResetPacketDropsTheConnection)
{
  connectToDevice();
  ASSERT_TRUE(robot.isConnected());
  int errors = 0;
  CallbackFunctor onError([&] { ++errors; });
  robot.addDisconnectOnErrorCB(&onError);
  PacketHandlerFunctor anything([](OvRobotPacket *) { return true; });
  robot.addPacketHandler(&anything, 1);

  LogCapture log;
  EXPECT_FALSE(robot.handlePacket(robotPacket(0xFF, {}).get()));
  EXPECT_TRUE(log.contains("Losing connection because robot was reset."));
  EXPECT_FALSE(robot.isConnected());
  EXPECT_EQ(errors, 1);
  robot.remDisconnectOnErrorCB(&onError);
  robot.remPacketHandler(&anything);
}

// --- The cycle's packet step ---

TEST_F(RobotPacketsTest, SilenceLongerThanTheTimeoutDropsTheConnection)
{
  ManualClock clock;
  // Waiting on the device moves the manual clock instead of really sleeping, so the timeout can be
  // tested to the millisecond.
  device.setIdleHook([&](unsigned int ms) { clock.advance(ms); });
  connectToDevice();
  int errors = 0;
  CallbackFunctor onError([&] { ++errors; });
  robot.addDisconnectOnErrorCB(&onError);

  device.feed(ControllerPackets::motor(MotorFields()));
  robot.packetHandler();
  // Exactly the timeout is still allowed; only a longer silence drops the connection.
  clock.advance(8000);
  robot.packetHandler();
  EXPECT_TRUE(robot.isConnected());

  LogCapture log;
  clock.advance(1);
  robot.packetHandler();
  // The exact 8001 in the message also shows that the earlier packetHandler() calls added no
  // waiting time to the clock.
  EXPECT_TRUE(log.contains("Losing connection because nothing received from robot in 8001 milliseconds "
                           "(greater than the timeout of 8000)."));
  EXPECT_FALSE(robot.isConnected());
  EXPECT_EQ(errors, 1);
  robot.remDisconnectOnErrorCB(&onError);
}

TEST_F(RobotPacketsTest, NoTimeoutCheckWhenSwitchedOff)
{
  ManualClock clock;
  device.setIdleHook([&](unsigned int ms) { clock.advance(ms); });
  connectToDevice();
  // A timeout of 0 switches the check off, so a full minute of silence leaves the robot connected.
  robot.setConnectionTimeoutTime(0);
  clock.advance(60000);
  LogCapture log;
  robot.packetHandler();
  EXPECT_TRUE(robot.isConnected());
  EXPECT_FALSE(log.contains("Losing connection"));
}

// One call must handle all three waiting packets. With tracking on, each gets a log line with its
// number counted from 0, so the third one, the IO packet, appears as (2).
TEST_F(RobotPacketsTest, PacketStepDrainsWhatArrivedAndTracksIt)
{
  ManualClock clock;
  device.setIdleHook([&](unsigned int ms) { clock.advance(ms); });
  connectToDevice();
  robot.setPacketsReceivedTracking(true);
  device.feed(ControllerPackets::encoder(1, 2));
  device.feed(ControllerPackets::motor(MotorFields()));
  device.feed(ControllerPackets::io({7}, {}, {}));
  LogCapture log;
  robot.packetHandler();
  EXPECT_EQ(device.pending(), 0u);
  EXPECT_EQ(robot.getRightEncoder(), 2);
  EXPECT_EQ(robot.getIODigIn(0), 7);
  EXPECT_TRUE(log.contains("Rcvd: prePacket (0) 0x90 at"));
  EXPECT_TRUE(log.contains("Rcvd: prePacket (2) 0xf0 at"));
  EXPECT_TRUE(log.contains("Rcvd: time taken"));
  robot.setPacketsReceivedTracking(false);
}

TEST_F(RobotPacketsTest, PacketStepDrainsForAtMostHalfACycle)
{
  ManualClock clock;
  device.setIdleHook([&](unsigned int ms) { clock.advance(ms); });
  connectToDevice();
  // Each packet takes 30 ms to handle; half the 100 ms cycle is over after
  // the second.
  int handled = 0;
  PacketHandlerFunctor slow([&](OvRobotPacket *) {
    ++handled;
    clock.advance(30);
    // Declining lets the encoder handler see the packet too, so the left encoder shows which
    // packet was handled last.
    return false;
  });
  robot.addPacketHandler(&slow, 1);
  for (int i = 0; i < 7; ++i)
    device.feed(ControllerPackets::encoder(i, i));
  robot.packetHandler();
  // After the first packet 30 ms are used, less than 50, so another is taken; after the second it
  // is 60 and the step ends.
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(robot.getLeftEncoder(), 1);
  robot.setCycleTime(200);
  robot.packetHandler();
  // Half of 200 ms is 100. The time used runs 30, 60, 90, 120, so four more packets are handled
  // and one of the seven stays in the device.
  EXPECT_EQ(handled, 6);
  EXPECT_EQ(robot.getLeftEncoder(), 5);
  EXPECT_GT(device.pending(), 0u);
  robot.remPacketHandler(&slow);
}

// Runs the real cycle on its own thread against a scripted controller and checks which packets
// share a cycle and which end one. The observer only records; the checks run after the thread has
// finished.
TEST_F(RobotPacketsTest, ChainedCyclesFollowTheMotorPackets)
{
  ManualClock clock;
  // The idle hook and the observer run while the cycle is running, so this guards the script
  // position and the recorded entries they share with the test.
  std::mutex mutex;
  // The controller's packets in order; every wait of the cycle lasts 100 ms
  // in which the next one arrives, then the controller falls silent.
  std::vector<ControllerPackets::Bytes> script;
  for (int i = 0; i < 4; ++i)
  {
    MotorFields m;
    m.x = 300 + 20 * i;
    m.y = 400;
    m.th = 100;
    m.optionalFields = (i == 1) ? 0 : 7;
    m.latVel = 33;
    script.push_back(ControllerPackets::motor(m));
  }
  // An unwanted id of the motor range, and an encoder packet, go before the
  // third and fourth motor packets.
  script.insert(script.begin() + 2, ControllerPackets::frame(0x3A, {1}));
  // Index 4 already counts the frame inserted before it. The order becomes motor, motor, 0x3A,
  // motor, encoder, motor.
  script.insert(script.begin() + 4, ControllerPackets::encoder(5, 6));
  size_t sent = 0;
  device.setIdleHook([&](unsigned int ms) {
    std::lock_guard<std::mutex> guard(mutex);
    // A packet is released only for a wait of some length. If a mere poll released one too,
    // several packets could arrive in one cycle and the cycle numbers below would no longer hold.
    if (sent < script.size() && ms > 0)
    {
      clock.advance(100);
      device.feed(script[sent++]);
    }
    else
      clock.advance(ms > 0 ? ms : 1);
  });
  struct Seen
  {
    int id;
    unsigned int cycle;
    OvPose pose;
    int chargeState;
    double latVel;
  };
  std::vector<Seen> seen;
  PacketHandlerFunctor observer([&](OvRobotPacket *packet) {
    std::lock_guard<std::mutex> guard(mutex);
    seen.push_back({packet->getID(), robot.getCounter(), robot.getPose(), robot.getChargeState(),
                    robot.getLatVelocity()});
    return false;
  });
  // Placed in front of the motor handler, so every entry shows the robot as the packets before it
  // left it. The effect of one packet appears in the entry after it.
  robot.addPacketHandler(&observer, 1);
  int errors = 0;
  CallbackFunctor onError([&] { ++errors; });
  robot.addDisconnectOnErrorCB(&onError);
  robot.lock();
  robot.moveTo(OvPose(5000, -100, 45));
  connectToDevice();
  robot.unlock();

  LogCapture log;
  robot.runAsync(true);
  // After the last packet the controller falls silent: 8 s later the cycle
  // drops the connection and, asked to, stops.
  ASSERT_EQ(robot.waitForRunExit(10000), OvRobot::WAIT_RUN_EXIT);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.contains("Losing connection because nothing received from robot in"));
  EXPECT_TRUE(log.contains("(greater than the timeout of 8000)."));
  EXPECT_TRUE(log.contains("No packet handler wanted packet with ID: 0x3a"));

  std::lock_guard<std::mutex> guard(mutex);
  ASSERT_EQ(seen.size(), script.size());
  const std::vector<int> ids = {0x32, 0x32, 0x3A, 0x32, 0x90, 0x32};
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(seen[i].id, ids[i]) << i;
  // One cycle per motor-range packet; the encoder packet does not end the
  // wait, so the next motor packet comes in the same cycle.
  EXPECT_LT(seen[0].cycle, seen[1].cycle);
  EXPECT_LT(seen[1].cycle, seen[2].cycle);
  EXPECT_LT(seen[2].cycle, seen[3].cycle);
  EXPECT_LT(seen[3].cycle, seen[4].cycle);
  EXPECT_EQ(seen[4].cycle, seen[5].cycle);
  // The first packet did not move the robot; the second did.
  EXPECT_TRUE(seen[1].pose == OvPose(5000, -100, 45));
  // Each scripted motor packet adds 20 counts to x, which is 10 mm. Only the distance is compared,
  // since the robot's global heading of 45 turns the direction of the step.
  EXPECT_NEAR(seen[2].pose.findDistanceTo(OvPose(5000, -100)), 10, 1e-6);
  // The short second packet left lateral velocity and reported no charge.
  EXPECT_DOUBLE_EQ(seen[2].latVel, 33);
  EXPECT_EQ(seen[2].chargeState, -1);
  EXPECT_EQ(seen[1].chargeState, 0);
  // The clock has moved on by more than 8 seconds without a motor packet, so the last full second
  // holds none.
  EXPECT_EQ(robot.getMotorPacketsPerSecond(), 0);
  robot.remPacketHandler(&observer);
  robot.remDisconnectOnErrorCB(&onError);
}

// Changes the handler list from inside a handler and checks that each walk keeps to the list as it
// stood when its packet came in. The handlers write their names to one list of calls, whose order
// is the result.
TEST(RobotPacketHandlerListTest, HandlersChangingTheListDuringAWalkSeeTheListAsThePacketFoundIt)
{
  // A robot without the standard handlers: only these take part.
  OvRobot robot("walk", true, false, false);
  std::vector<std::string> calls;
  PacketHandlerFunctor late([&](OvRobotPacket *) {
    calls.push_back("late");
    return false;
  });
  PacketHandlerFunctor second([&](OvRobotPacket *) {
    calls.push_back("second");
    return false;
  });
  // The first handler removes the second and adds another, and once hands on
  // a packet of its own from inside the walk.
  bool handOn = true;
  PacketHandlerFunctor first([&](OvRobotPacket *packet) {
    // Taking the inner packet here ends its walk before the newly added handler is reached, and it
    // also keeps this handler from changing the list a second time.
    if (packet->getID() == 0x5B)
    {
      calls.push_back("first inner");
      return true;
    }
    calls.push_back("first");
    robot.remPacketHandler(&second);
    // This runs for every outer packet and a handler may be listed more than once, so the list
    // grows by one entry each time. That is why the third packet reaches it twice.
    robot.addPacketHandler(&late);
    if (handOn)
    {
      handOn = false;
      EXPECT_TRUE(robot.handlePacket(robotPacket(0x5B, {}).get()));
      calls.push_back("handed on");
    }
    return false;
  });
  ASSERT_TRUE(robot.addPacketHandler(&first));
  ASSERT_TRUE(robot.addPacketHandler(&second));

  // The packet in hand still reaches the removed handler, not the added one;
  // the inner packet's walk leaves the outer walk's handlers alone.
  EXPECT_FALSE(robot.handlePacket(robotPacket(0x5A, {1}).get()));
  // The second handler comes after the inner walk has finished, although it had left the list
  // before that walk began. The outer walk still holds its own order.
  EXPECT_EQ(calls, std::vector<std::string>({"first", "first inner", "handed on", "second"}));

  // The next packet finds the changed list; the handler added during its
  // own walk waits for the packet after.
  calls.clear();
  EXPECT_FALSE(robot.handlePacket(robotPacket(0x5A, {1}).get()));
  EXPECT_EQ(calls, std::vector<std::string>({"first", "late"}));
  calls.clear();
  EXPECT_FALSE(robot.handlePacket(robotPacket(0x5A, {1}).get()));
  EXPECT_EQ(calls, std::vector<std::string>({"first", "late", "late"}));
}
