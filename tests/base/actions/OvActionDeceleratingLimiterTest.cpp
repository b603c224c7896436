/*
 * Checks when a decelerating limiter stays out of the way, which boxes it searches, and what it
 * asks of the robot when something is too close to stop for. A test first places a reading and a
 * motion on an unconnected robot, then fires the limiter once by hand, so no robot cycle runs. The
 * outcome is read from the strengths and values of the returned request, from the log, and from a
 * journal that the fake range sources write their queries to. A second fixture puts a scripted
 * controller behind the same robot, for the emergency stop and for the decelerations that arrive
 * in a configuration packet.
 */
#include "OvActionDeceleratingLimiter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionRobotSupport.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvRobotConfigPacketReader.h"
#include "ScriptedController.h"

namespace
{

using Limiter = OvActionDeceleratingLimiter;

// A robot of width 400 and length 500, not connected: its motion comes in
// motor packets, its readings from scripted range sources.
class DeceleratingLimiterTest : public ::testing::Test
{
protected:
  DeceleratingLimiterTest() : robot("decel", true, false)
  {
    // Half the length (250) and half the width (200) enter the distances worked out in the tests:
    // the first for forwards and backwards, the second for the lateral limiters.
    robot.setRobotParams(new ShapedParams(400, 500));
    // 5000 lies above every deceleration the tests set or expect, the largest being 2500.
    robot.setAbsoluteMaxTransDecel(5000);
    robot.setAbsoluteMaxLatDecel(5000);
  }
  ~DeceleratingLimiterTest() override
  {
    // Members are destroyed in reverse order, so the sources go before the robot. They are taken
    // off it here, while both still exist. A source that a test has already removed is in the list
    // too and is removed again.
    for (auto &source : sources)
      robot.remRangeSource(source.get());
  }

  // The one reading every box query finds, this far from the centre.
  void readingAt(double distance)
  {
    // The robot gets a raw pointer while the vector keeps ownership. Growing the vector moves only
    // the unique_ptrs, so the pointers handed out earlier stay valid.
    sources.push_back(std::make_unique<FakeRangeSource>("laser", distance, &journal));
    robot.addRangeSource(sources.back().get());
  }
  void moving(int velocity, int latVelocity = 0)
  {
    SensedMotion motion;
    motion.velocity = velocity;
    motion.latVelocity = latVelocity;
    // A failed assertion leaves only this helper: the test is marked as failed but carries on with
    // the motion the robot had before.
    ASSERT_TRUE(sense(robot, motion));
  }
  OvActionDesired *fire(Limiter &limiter, const OvActionDesired &current = OvActionDesired())
  {
    // The limiter is never added to the robot's action list, so it has to be given the robot here
    // before it can look at motion and readings.
    limiter.setRobot(&robot);
    return limiter.fire(current);
  }
  std::vector<std::string> boxQueries() const
  {
    // Keeps the order of the queries, so a test can tell the outer box, which comes first, from
    // the inner one.
    std::vector<std::string> boxes;
    for (const std::string &line : journal)
      if (line.find("currentBox") != std::string::npos)
        boxes.push_back(line);
    return boxes;
  }

  // Declared before the sources, which hold a pointer to it, so that it outlives them.
  std::vector<std::string> journal;
  OvRobot robot;
  std::vector<std::unique_ptr<FakeRangeSource>> sources;
};

TEST_F(DeceleratingLimiterTest, StandsAsideOnlyWhileMovingTheOtherWayFasterThan100)
{
  readingAt(5000);
  struct Case
  {
    Limiter::LimiterType type;
    int velocity;
    int latVelocity;
    // Whether the limiter looks for obstacles at all, not whether it returns a request: that is
    // null in every case here.
    bool answers;
  };
  // Far from anything the limiter answers none as well, so the journal
  // tells whether it looked at all.
  const Case cases[] = {
      {Limiter::FORWARDS, -150, 0, false},      {Limiter::FORWARDS, -100, 0, true},
      {Limiter::BACKWARDS, 150, 0, false},      {Limiter::BACKWARDS, 100, 0, true},
      {Limiter::LATERAL_LEFT, 0, -150, false},  {Limiter::LATERAL_LEFT, 0, -100, true},
      {Limiter::LATERAL_RIGHT, 0, 150, false},  {Limiter::LATERAL_RIGHT, 0, 100, true},
      {Limiter::LATERAL_LEFT, -150, 0, true},   {Limiter::FORWARDS, 0, -150, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.velocity << " " << c.latVelocity);
    // The journal gathers the queries of all limiters on this robot, so without clearing it the
    // count would include those of earlier cases.
    journal.clear();
    moving(c.velocity, c.latVelocity);
    Limiter limiter("limiter", c.type);
    EXPECT_EQ(fire(limiter), nullptr);
    // A limiter that looks asks for two boxes, the padded one and the inner one. The last two
    // cases move fast only along the other axis, which does not make the limiter stand aside.
    EXPECT_EQ(boxQueries().size(), c.answers ? 2u : 0u);
  }
}

TEST_F(DeceleratingLimiterTest, SideClearanceAndPaddingFollowTheSpeed)
{
  Limiter limiter("limiter");
  struct Case
  {
    double speed;
    double side;
    double pad;
  };
  // Both values are constant up to 200 mm/s and from 1000 mm/s on, and linear between. 600 is
  // halfway: the side is 50 + 0.5 * 350 = 225 and the padding 50 + 0.5 * 250 = 175.
  const Case cases[] = {{0, 50, 50}, {200, 50, 50}, {600, 225, 175}, {1000, 400, 300}, {1500, 400, 300}};
  for (const Case &c : cases)
  {
    // No expected value is negative, so a result that was not written shows up as -1.
    double side = -1;
    double pad = -1;
    limiter.speedDependentClearance(c.speed, &side, &pad);
    EXPECT_DOUBLE_EQ(side, c.side) << c.speed;
    EXPECT_DOUBLE_EQ(pad, c.pad) << c.speed;
  }
}

TEST_F(DeceleratingLimiterTest, BoxesLookAheadInTheLimitersDirection)
{
  // Beyond the far edge of the deepest box (16525), so the limiter asks for nothing and only its
  // queries matter.
  readingAt(30000);
  struct Case
  {
    Limiter::LimiterType type;
    int velocity;
    int latVelocity;
    std::vector<std::string> boxes;
  };
  // At 600 mm/s: side clearance 225, padding 175. Forwards and backwards
  // reach half the length (250) + clearance 100 + padding + 16000 and are
  // half the width (200) + side clearance wide; the lateral boxes swap
  // width and length. The inner box has the slow side clearance (50) and
  // no padding.
  const Case cases[] = {
      {Limiter::FORWARDS, 600, 0, {"laser currentBox 0 -425 16525 425", "laser currentBox 0 -250 16350 250"}},
      {Limiter::BACKWARDS, -600, 0, {"laser currentBox 0 -425 -16525 425", "laser currentBox 0 -250 -16350 250"}},
      {Limiter::LATERAL_LEFT, 0, 600, {"laser currentBox -475 0 475 16475", "laser currentBox -300 0 300 16300"}},
      {Limiter::LATERAL_RIGHT, 0, -600, {"laser currentBox -475 -16475 475 0", "laser currentBox -300 -16300 300 0"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    journal.clear();
    moving(c.velocity, c.latVelocity);
    Limiter limiter("limiter", c.type);
    EXPECT_EQ(fire(limiter), nullptr);
    EXPECT_EQ(boxQueries(), c.boxes);
  }
}

TEST_F(DeceleratingLimiterTest, TooCloseToStopRaisesTheDecelerationAndForbidsMotion)
{
  // 300 mm/s: padding 81.25; a reading 400 mm ahead leaves -31.25 outside
  // and 50 inside the clearance; stopping within 50 mm needs 900 mm/s/s.
  robot.setTransDecel(300);
  // The padding is 50 + (300 - 200) / 800 * 250 = 81.25. The inner distance is 400 - 250 - 100 =
  // 50, and the padding takes it to -31.25. The robot's own 300 mm/s/s would need 300 * 300 / (2 *
  // 300) = 150 mm to stop, more than there is.
  readingAt(400);
  moving(300);
  Limiter limiter("forward");
  LogCapture log(OvLog::Verbose);
  OvActionDesired *desired = fire(limiter);
  ASSERT_NE(desired, nullptr);
  // Speed squared over twice the inner distance: 90000 / (2 * 50) = 900.
  EXPECT_DOUBLE_EQ(desired->getTransDecel(), 900);
  EXPECT_DOUBLE_EQ(desired->getTransDecelStrength(), 1.0);
  EXPECT_TRUE(desired->getTransDecelLimitMode());
  EXPECT_DOUBLE_EQ(desired->getMaxTransVel(), 0);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
  EXPECT_TRUE(desired->getMaxTransVelLimitMode());
  EXPECT_DOUBLE_EQ(desired->getVelStrength(), 0) << "the robot comes to rest by decelerating";
  EXPECT_TRUE(log.contains("forward: Stopping because of reading from laser"));

  // A higher priority already asks for more deceleration than needed: only
  // the maximum is set.
  OvActionDesired current;
  current.setTransDecel(2000, 1.0, true);
  desired = fire(limiter, current);
  ASSERT_NE(desired, nullptr);
  // The 2000 already asked for exceeds the 900 needed, so strength 0 leaves the earlier demand in
  // place.
  EXPECT_DOUBLE_EQ(desired->getTransDecelStrength(), 0);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
}

TEST_F(DeceleratingLimiterTest, EmergencyDecelerationCapsWhatTheInnerDistanceNeeds)
{
  // 400 mm/s, reading at 390: 40 mm inside the clearance need 2000 mm/s/s.
  robot.setTransDecel(300);
  readingAt(390);
  moving(400);
  struct Case
  {
    double maxEmergencyDecel;
    double expected;
  };
  // The inner distance is 390 - 250 - 100 = 40, and 160000 / 80 = 2000. A cap of 1500 cuts that
  // down and 2500 is never reached, while 0 and 1 do not cap at all.
  const Case cases[] = {{1500, 1500}, {0, 2000}, {1, 2000}, {2500, 2000}};
  for (const Case &c : cases)
  {
    Limiter limiter("forward");
    // In order: clearance, side clearance and padding at slow speed, the slow speed, the same
    // three for fast speed, preferred deceleration, emergency stop, maximum emergency
    // deceleration. All but the last match the values the other tests expect of a limiter left as
    // constructed.
    limiter.setParameters(100, 50, 50, 200, 400, 300, 1000, 600, false, c.maxEmergencyDecel);
    OvActionDesired *desired = fire(limiter);
    ASSERT_NE(desired, nullptr);
    EXPECT_DOUBLE_EQ(desired->getTransDecel(), c.expected) << c.maxEmergencyDecel;
  }
}

TEST_F(DeceleratingLimiterTest, ARobotWithoutDecelerationIsJudgedByThePreferredOne)
{
  // Before the controller reports one the robot's deceleration is 0; the
  // stopping distance must not become infinite (or, standing still, 0/0).
  ASSERT_EQ(robot.getTransDecel(), 0);
  ASSERT_EQ(robot.getLatDecel(), 0);
  readingAt(2000);
  for (int velocity : {0, 300})
  {
    // Both axes get the speed, so one packet serves the forward and the left limiter.
    moving(velocity, velocity);
    Limiter forward("forward");
    EXPECT_EQ(fire(forward), nullptr) << velocity;
    Limiter left("left", Limiter::LATERAL_LEFT);
    EXPECT_EQ(fire(left), nullptr) << velocity;
  }
  // Still stops when the preferred deceleration is not enough: 300 mm/s
  // needs 75 mm at 600 mm/s/s, and only 68.75 are left.
  robot.remRangeSource(sources.back().get());
  // 500 - 250 - 100 - 81.25 = 68.75. The far source had to be removed first, so that this is the
  // robot's only reading.
  readingAt(500);
  moving(300);
  Limiter forward("forward");
  OvActionDesired *desired = fire(forward);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVel(), 0);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
}

TEST_F(DeceleratingLimiterTest, IntrusionAtLowSpeedStopsWithoutEmergencyMeasures)
{
  readingAt(300); // 50 mm inside the clearance
  moving(50);
  Limiter limiter("forward");
  LogCapture log(OvLog::Verbose);
  OvActionDesired *desired = fire(limiter);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVel(), 0);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getVel(), 0);
  // Unlike a reading that is only within the padding, one inside the clearance also sets the
  // velocity itself to 0. At 50 mm/s the deceleration is left alone.
  EXPECT_DOUBLE_EQ(desired->getVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getTransDecelStrength(), 0);
  EXPECT_TRUE(log.contains("forward: Stopping (inner) because of reading from laser"));
  EXPECT_FALSE(log.contains("estopping"));
  EXPECT_FALSE(log.contains("maximum deceleration"));
}

TEST_F(DeceleratingLimiterTest, LateralLimitersUseTheLateralChannels)
{
  readingAt(250); // 50 mm inside the clearance sideways (half width 200)
  moving(0, 50);
  Limiter left("left", Limiter::LATERAL_LEFT);
  OvActionDesired *desired = fire(left);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getMaxLeftLatVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getMaxLeftLatVel(), 0);
  EXPECT_DOUBLE_EQ(desired->getLatVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getLatVel(), 0);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 0);
  EXPECT_DOUBLE_EQ(desired->getVelStrength(), 0);

  // Fast to the right: the emergency deceleration goes to LatDecel.
  moving(0, -300);
  Limiter right("right", Limiter::LATERAL_RIGHT);
  desired = fire(right);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getMaxRightLatVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getMaxRightLatVel(), 0);
  // No configuration packet has arrived, so this is the preferred deceleration.
  EXPECT_DOUBLE_EQ(desired->getLatDecel(), 600);
  EXPECT_DOUBLE_EQ(desired->getLatDecelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getTransDecelStrength(), 0);
}

TEST_F(DeceleratingLimiterTest, NoRangeSourceCountsAsAnObstacleInside)
{
  moving(3);
  Limiter limiter("forward");
  OvActionDesired *desired = fire(limiter);
  ASSERT_NE(desired, nullptr) << "below 5 mm/s motion is forbidden";
  EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getVelStrength(), 0);

  // The same missing source at a higher speed now takes the emergency path, and with no source to
  // name, the log says unknown.
  moving(300);
  LogCapture log(OvLog::Normal);
  desired = fire(limiter);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(desired->getTransDecel(), 600) << "no configuration packet: the preferred deceleration";
  EXPECT_TRUE(log.contains("forward: maximum deceleration because of reading from unknown"));
}

TEST_F(DeceleratingLimiterTest, ConfigurationEntriesPointAtTheLimiter)
{
  Limiter limiter("forward");
  OvConfig config;
  limiter.addToConfig(&config, "Limits", "Forward");
  OvConfigSection *section = config.findSection("Limits");
  ASSERT_NE(section, nullptr);
  std::vector<std::string> names;
  for (const OvConfigArg &arg : *section->getParams())
  {
    names.push_back(arg.getType() == OvConfigArg::SEPARATOR ? "-" : arg.getName());
    EXPECT_EQ(arg.getConfigPriority(), OvPriority::LEVEL_INTERMEDIATE);
  }
  // Two separators frame the ten entries. Each speed comes before its side clearance and padding
  // here, whereas setParameters takes it after them.
  EXPECT_EQ(names, (std::vector<std::string>{"-", "ForwardClearance", "ForwardSlowSpeed",
                                              "ForwardSideClearanceAtSlowSpeed", "ForwardPaddingAtSlowSpeed",
                                              "ForwardFastSpeed", "ForwardSideClearanceAtFastSpeed",
                                              "ForwardPaddingAtFastSpeed", "ForwardPreferredDecel",
                                              "ForwardMaxEmergencyDecel", "ForwardUseEStop", "-"}));
  // Setting an entry writes straight into the limiter, with no further step to apply it, so the
  // limiter must exist for as long as its entries are used.
  ASSERT_TRUE(section->findParam("ForwardClearance")->setDouble(250));
  ASSERT_TRUE(section->findParam("ForwardUseEStop")->setBool(true));
  EXPECT_DOUBLE_EQ(limiter.getClearance(), 250);
  EXPECT_TRUE(limiter.getUseEStop());

  Limiter unprefixed("backward", Limiter::BACKWARDS);
  unprefixed.addToConfig(&config, "Plain");
  EXPECT_NE(config.findSection("Plain")->findParam("PreferredDecel"), nullptr);
}

// The controller sees the emergency stop; its configuration packet gives
// the emergency deceleration.
class DeceleratingLimiterOnControllerTest : public DeceleratingLimiterTest
{
protected:
  DeceleratingLimiterOnControllerTest() : device(controller)
  {
    ControllerPackets::ConfigFields config;
    // The two tops differ from each other and from the preferred 600, so an expected value shows
    // which of them was used.
    config.transAccelTop = 1800;
    config.latAccelTop = 900;
    controller.setConfig(config);
    device.advanceClockWhileIdle(clock);
    device.openSimple();
    robot.setDeviceConnection(&device);
  }
  void receiveConfiguration()
  {
    ASSERT_TRUE(robot.getConfigPacketReader()->requestPacket());
    // No robot cycle runs to read the device, so the packets are taken off the receiver and
    // handled here until none is left.
    while (OvRobotPacket *packet = robot.getPacketReceiver()->receivePacket(0))
      robot.handlePacket(packet);
    ASSERT_TRUE(robot.getConfigPacketReader()->hasPacketArrived());
  }

  ManualClock clock;
  ScriptedController controller;
  ScriptedControllerDevice device;
};

TEST_F(DeceleratingLimiterOnControllerTest, FastIntrusionEstopsOrDeceleratesAtTheControllersTop)
{
  // 300 - 250 - 100 = -50, so the reading is inside the clearance and there is no stopping
  // distance left to work a deceleration out from.
  readingAt(300);
  moving(150);
  Limiter limiter("forward");

  // Before the configuration packet: the preferred deceleration.
  limiter.setParameters(100, 50, 50, 200, 400, 300, 1000, 600, true, 0);
  OvActionDesired *desired = fire(limiter);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getTransDecel(), 600);
  EXPECT_EQ(controller.countCommands(55, 1), 1);

  receiveConfiguration();
  {
    LogCapture log(OvLog::Normal);
    desired = fire(limiter);
    ASSERT_NE(desired, nullptr);
    EXPECT_DOUBLE_EQ(desired->getTransDecel(), 1800);
    EXPECT_DOUBLE_EQ(desired->getTransDecelStrength(), 1.0);
    EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
    EXPECT_DOUBLE_EQ(desired->getVelStrength(), 1.0);
    EXPECT_EQ(controller.countCommands(55, 1), 2) << "repeated every cycle while in the way";
    EXPECT_TRUE(log.contains("forward: estopping because of reading from laser"));
  }

  // Without the emergency stop only the deceleration goes up; a set
  // emergency deceleration wins over the controller's top.
  limiter.setParameters(100, 50, 50, 200, 400, 300, 1000, 600, false, 0);
  {
    LogCapture log(OvLog::Normal);
    desired = fire(limiter);
    ASSERT_NE(desired, nullptr);
    EXPECT_DOUBLE_EQ(desired->getTransDecel(), 1800);
    EXPECT_TRUE(log.contains("forward: maximum deceleration because of reading from laser"));
  }
  limiter.setParameters(100, 50, 50, 200, 400, 300, 1000, 600, false, 2500);
  desired = fire(limiter);
  ASSERT_NE(desired, nullptr);
  // Here the set value is used as it stands, even above the controller's top of 1800; it acts as a
  // mere cap only while some inner distance remains.
  EXPECT_DOUBLE_EQ(desired->getTransDecel(), 2500);
  // Still the two from the first two calls: the calls made with the emergency stop off added none.
  EXPECT_EQ(controller.countCommands(55), 2);

  // Sideways the lateral top counts.
  readingAt(250);
  moving(0, 150);
  // A fresh limiter, so the 2500 set on the other one plays no part. Sideways the new reading
  // leaves 250 - 200 - 100 = -50.
  Limiter left("left", Limiter::LATERAL_LEFT);
  desired = fire(left);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getLatDecel(), 900);
}

} // namespace
