/*
 * Checks how percentages for translation, rotation, sideways motion and throttle become velocity
 * requests. A test sets ratios and full speeds, may feed the robot a motor packet so that it has a
 * measured speed, then fires and reads the request. The measured speed matters because rotation
 * and sideways speeds are interpolated between their value at rest and their value at full speed,
 * and because a sharp reversal raises the deceleration. Later tests cover the callbacks run on
 * firing and on activation changes, and the configuration parameters bound to the full speeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ActionRobotSupport.h"
#include "CallbackFunctor.h"
#include "ControllerPackets.h"
#include "LogCapture.h"
#include "OvActionRatioInput.h"
#include "OvConfig.h"
#include "OvConfigSection.h"
#include "OvRobot.h"
#include "RobotPacketSupport.h"

namespace
{

class RatioInputTest : public ::testing::Test
{
protected:
  // The flag decides whether the robot can move sideways, which must be known before the action
  // meets the robot. Expected numbers throughout rest on the working limits set here: 800, 200 and
  // 600 for speeds, 300, 100 and 400 for decelerations. They all lie below the absolute limits set
  // ahead of them.
  explicit RatioInputTest(bool sideways = false) : robot("ratio", true, false)
  {
    ShapedParams *params = new ShapedParams;
    params->lateral(sideways);
    robot.setRobotParams(params);
    robot.setAbsoluteMaxTransVel(2000);
    robot.setAbsoluteMaxRotVel(500);
    robot.setAbsoluteMaxLatVel(1000);
    robot.setAbsoluteMaxTransDecel(2000);
    robot.setAbsoluteMaxRotDecel(500);
    robot.setAbsoluteMaxLatDecel(2000);
    robot.setTransVelMax(800);
    robot.setRotVelMax(200);
    robot.setLatVelMax(600);
    robot.setTransDecel(300);
    robot.setRotDecel(100);
    robot.setLatDecel(400);
    action.setRobot(&robot);
  }
  // Lets go of the robot while both objects still exist.
  ~RatioInputTest() override { action.setRobot(nullptr); }

  /// The robot measures these velocities (mm/s, deg/s, mm/s) from now on.
  void moving(int vel, double rotVel = 0, int latVel = 0)
  {
    ControllerPackets::MotorFields fields;
    fields.leftVel = vel;
    fields.rightVel = vel;
    // The packet carries rotation in tenths of a degree per second, so 10 deg/s is sent as 100.
    // Rounding keeps a value such as 0.3 from being cut down by floating-point error.
    fields.rotVel = static_cast<int>(std::lround(rotVel * 10));
    fields.latVel = latVel;
    // A failed assertion in here leaves this helper but not the calling test, which would carry on
    // with the old velocities.
    ASSERT_TRUE(robot.handlePacket(motorPacket(fields).get()));
    ASSERT_DOUBLE_EQ(robot.getVelocity(), vel);
    ASSERT_DOUBLE_EQ(robot.getRotVelocity(), rotVel);
  }

  OvActionDesired *fire() { return action.fire(OvActionDesired()); }

  OvRobot robot;
  OvActionRatioInput action;
};

class SidewaysRatioInputTest : public RatioInputTest
{
protected:
  // TEST_F builds its fixture without arguments, so the sideways robot needs a class of its own.
  SidewaysRatioInputTest() : RatioInputTest(true) {}
};

} // namespace

TEST_F(RatioInputTest, AtRestItHoldsTheRobotStillAtFullStrengthWithoutLateralRequest)
{
  OvActionDesired *desired = fire();
  ASSERT_NE(desired, nullptr);
  EXPECT_EQ(desired, action.getDesired());
  EXPECT_EQ(desired->getVel(), 0);
  // Zero at full strength is a request to stand still, unlike NO_STRENGTH below, which asks for
  // nothing.
  EXPECT_EQ(desired->getVelStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(desired->getRotVel(), 0);
  EXPECT_EQ(desired->getRotVelStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(desired->getLatVelStrength(), OvActionDesired::NO_STRENGTH);
  EXPECT_EQ(desired->getTransDecelStrength(), OvActionDesired::NO_STRENGTH);
}

TEST_F(SidewaysRatioInputTest, AtRestARobotThatMovesSidewaysIsHeldLaterallyToo)
{
  OvActionDesired *desired = fire();
  EXPECT_EQ(desired->getLatVel(), 0);
  EXPECT_EQ(desired->getLatVelStrength(), OvActionDesired::MAX_STRENGTH);
}

TEST_F(RatioInputTest, DeadZonesEndExactlyAtTheirEdges)
{
  struct Case
  {
    double trans, rot, expectedVel, expectedRotVel;
  };
  // Full forward speed 400, rotation 50 deg/s when stopped and 25 at full
  // speed; the robot stands still, so the speed fraction is 0.
  const std::vector<Case> cases = {
      {10, 0, 0, 0},     {10.5, 0, 42, 0},   {-10, 0, 0, 0},   {-10.5, 0, -10.5, 0},
      {0, 4.9, 0, 0},    {0, 5, 0, 2.5},     {0, -4.9, 0, 0},  {0, -5, 0, -2.5},
      {50, 4.9, 200, 0}, {50, 5, 200, 2.5},  {100, 100, 400, 50},
  };
  // Translation of exactly 10 is still dead, while rotation of exactly 5 already counts. Beyond
  // the edge the ratio is used as it is, not stretched from zero: 10.5 forwards gives 0.105 * 400
  // = 42 and backwards 0.105 * 100 = 10.5. Rotation of 5 gives 0.05 * 50 = 2.5.
  action.setFullSpeeds(400, 100, 25, 25, 50);
  for (const Case &c : cases)
  {
    SCOPED_TRACE("trans " + std::to_string(c.trans) + " rot " + std::to_string(c.rot));
    action.applyRatios(c.trans, c.rot, 100);
    OvActionDesired *desired = fire();
    EXPECT_NEAR(desired->getVel(), c.expectedVel, 1e-9);
    EXPECT_NEAR(desired->getRotVel(), c.expectedRotVel, 1e-9);
    EXPECT_EQ(desired->getVelStrength(), 1.0);
    EXPECT_EQ(desired->getRotVelStrength(), 1.0);
  }
}

TEST_F(RatioInputTest, PercentagesAreClampedToTheirRanges)
{
  // Throttle is held to 0 to 100, the three ratios to -100 to 100. Out-of-range values are pulled
  // to the nearer end rather than refused.
  action.setThrottle(150);
  EXPECT_EQ(action.getThrottle(), 100);
  action.setThrottle(-5);
  EXPECT_EQ(action.getThrottle(), 0);
  action.setTranslationRatio(-130);
  EXPECT_EQ(action.getTranslationRatio(), -100);
  action.setRotationRatio(101);
  EXPECT_EQ(action.getRotationRatio(), 100);
  action.setLateralRatio(-100.5);
  EXPECT_EQ(action.getLateralRatio(), -100);
  action.applyRatios(200, -200, 300, 200);
  EXPECT_EQ(action.getTranslationRatio(), 100);
  EXPECT_EQ(action.getRotationRatio(), -100);
  EXPECT_EQ(action.getThrottle(), 100);
  EXPECT_EQ(action.getLateralRatio(), 100);
}

TEST_F(RatioInputTest, ThrottleScalesEveryRequest)
{
  action.setFullSpeeds(400, 100, 25, 25, 50);
  // Ratio and throttle multiply: 0.5 * 0.5 * 400 = 100 here, and -1 * 0.2 * 50 = -10 for the
  // rotation below.
  action.applyRatios(50, 0, 50);
  EXPECT_NEAR(fire()->getVel(), 100, 1e-9);
  action.applyRatios(0, -100, 20);
  EXPECT_NEAR(fire()->getRotVel(), -10, 1e-9);
  // Throttle 0 zeroes the velocities but keeps the strength, so the robot is held rather than
  // released.
  action.applyRatios(100, 100, 0);
  OvActionDesired *desired = fire();
  EXPECT_EQ(desired->getVel(), 0);
  EXPECT_EQ(desired->getRotVel(), 0);
  EXPECT_EQ(desired->getVelStrength(), 1.0);
}

TEST_F(RatioInputTest, BackingUsesTheBackwardSpeedsAndTheForwardFullSpeedForTheFraction)
{
  // Parameters at their initial values: backwards is a quarter of 800.
  action.applyRatios(-100, 0, 100);
  EXPECT_NEAR(fire()->getVel(), -200, 1e-9);

  // The robot moves at its full backward speed, yet the fraction is taken from the forward 800.
  // Divided by 200 it would be 1, and the rotation 25.
  moving(-200);
  action.applyRatios(-100, 100, 100);
  // Fraction 200 / 800 = 0.25: 50 + (25 - 50) * 0.25.
  EXPECT_NEAR(fire()->getRotVel(), 43.75, 1e-9);
}

TEST_F(RatioInputTest, RotationShrinksWithSpeedGoingForwards)
{
  // The two rotation speeds at full travel differ, so taking the backward one by mistake would
  // show: it would give -21.25 instead of -20.
  action.setFullSpeeds(400, 100, 20, 25, 60);
  moving(200);
  action.applyRatios(100, -50, 100);
  // Fraction 0.5: -0.5 * (60 + (20 - 60) * 0.5).
  EXPECT_NEAR(fire()->getRotVel(), -20, 1e-9);
}

TEST_F(RatioInputTest, FullSpeedsBelowOneTakeTheRobotsCurrentMaxima)
{
  // Any value below 1 counts as unset, 0.99 and negative ones included. Forwards then takes 800,
  // backwards a quarter of it and rotation at rest 200.
  action.setFullSpeeds(0.5, -3, 0, 0, 0.99);
  action.applyRatios(100, 0, 100);
  EXPECT_NEAR(fire()->getVel(), 800, 1e-9);
  action.applyRatios(-100, 0, 100);
  EXPECT_NEAR(fire()->getVel(), -200, 1e-9);
  action.applyRatios(0, 100, 100);
  EXPECT_NEAR(fire()->getRotVel(), 200, 1e-9);

  // A change of the robot's maxima counts at once.
  robot.setTransVelMax(600);
  robot.setRotVelMax(100);
  EXPECT_NEAR(fire()->getRotVel(), 100, 1e-9);
  action.applyRatios(100, 0, 100);
  EXPECT_NEAR(fire()->getVel(), 600, 1e-9);
  // Half the rotational maximum at full speed forwards.
  moving(600);
  action.applyRatios(100, 100, 100);
  EXPECT_NEAR(fire()->getRotVel(), 50, 1e-9);
}

TEST_F(RatioInputTest, WithoutAnyForwardFullSpeedTheSpeedFractionIsZero)
{
  // A non-zero measured speed over a full speed of 0 would make the fraction infinite. It has to
  // be taken as 0 instead, which leaves the rotation at its value at rest, 50, in both directions.
  moving(300, 0);
  robot.setTransVelMax(0);
  action.setFullSpeeds(0, 0, 25, 25, 50);
  for (double trans : {100.0, -100.0})
  {
    action.applyRatios(trans, 100, 100);
    OvActionDesired *desired = fire();
    EXPECT_TRUE(std::isfinite(desired->getRotVel()));
    EXPECT_NEAR(desired->getRotVel(), 50, 1e-9);
    EXPECT_EQ(desired->getVel(), 0);
  }
}

TEST_F(RatioInputTest, ReversingSharplyAsksForThreeTimesTheDecelerationAtMinimumStrength)
{
  // A reversal is a ratio beyond 50 percent against the measured motion: -60 against +200 triples
  // the 300 to 900. Rotation has ratio 0 here, so its deceleration is left alone although the
  // robot is turning.
  moving(200, 10);
  action.applyRatios(-60, 0, 100);
  OvActionDesired *desired = fire();
  EXPECT_EQ(desired->getTransDecel(), 900);
  EXPECT_EQ(desired->getTransDecelStrength(), OvActionDesired::MIN_STRENGTH);
  EXPECT_TRUE(desired->getTransDecelLimitMode());
  EXPECT_EQ(desired->getRotDecelStrength(), OvActionDesired::NO_STRENGTH);

  // Exactly 50 percent against the motion is not yet sharp, for either axis.
  action.applyRatios(-50, -50, 100);
  desired = fire();
  EXPECT_EQ(desired->getTransDecelStrength(), OvActionDesired::NO_STRENGTH);
  EXPECT_EQ(desired->getRotDecelStrength(), OvActionDesired::NO_STRENGTH);

  // One percent more is enough, and the rotation is judged by itself: 3 * 100 = 300.
  action.applyRatios(0, -51, 100);
  desired = fire();
  EXPECT_EQ(desired->getRotDecel(), 300);
  EXPECT_EQ(desired->getRotDecelStrength(), OvActionDesired::MIN_STRENGTH);

  // The same holds with the signs swapped, for both axes in one fire.
  moving(-200, -10);
  action.applyRatios(60, 60, 100);
  desired = fire();
  EXPECT_EQ(desired->getTransDecel(), 900);
  EXPECT_EQ(desired->getRotDecel(), 300);

  // Standing still, nothing is reversed.
  moving(0, 0);
  action.applyRatios(-100, -100, 100);
  desired = fire();
  EXPECT_EQ(desired->getTransDecelStrength(), OvActionDesired::NO_STRENGTH);
  EXPECT_EQ(desired->getRotDecelStrength(), OvActionDesired::NO_STRENGTH);
}

TEST_F(SidewaysRatioInputTest, LateralFollowsTheSameRulesAsRotation)
{
  // The last three values are the sideways speeds at full forwards, at full backwards and at rest.
  // The edge of the dead zone counts as live, as for rotation: -10 gives -0.1 * 300 = -30, while
  // 9.9 gives nothing.
  action.setFullSpeeds(400, 100, 25, 25, 50, 100, 80, 300);
  action.applyRatios(0, 0, 100, 9.9);
  EXPECT_EQ(fire()->getLatVel(), 0);
  action.applyRatios(0, 0, 100, -10);
  EXPECT_NEAR(fire()->getLatVel(), -30, 1e-9);

  moving(200);
  action.applyRatios(100, 0, 100, 100);
  // Fraction 0.5 of 400: 300 + (100 - 300) * 0.5.
  EXPECT_NEAR(fire()->getLatVel(), 200, 1e-9);
  // The sign of the requested translation picks the speed to interpolate towards, not the measured
  // motion, which is still forwards: 300 + (80 - 300) * 0.5 = 190.
  action.applyRatios(-100, 0, 100, 100);
  EXPECT_NEAR(fire()->getLatVel(), 190, 1e-9);
}

TEST_F(SidewaysRatioInputTest, LateralFullSpeedsBelowOneTakeTheRobotsLateralMaximum)
{
  action.applyRatios(0, 0, 100, 100);
  EXPECT_NEAR(fire()->getLatVel(), 600, 1e-9);
}

TEST_F(RatioInputTest, FireCallbacksRunInAscendingPriorityAndTheHighestPrevails)
{
  std::vector<std::string> order;
  CallbackFunctor high([&] {
    order.push_back("75");
    action.setTranslationRatio(100);
  });
  CallbackFunctor low([&] {
    order.push_back("25");
    action.setTranslationRatio(-100);
  });
  CallbackFunctor lowSecond([&] { order.push_back("25b"); });
  // Added out of order on purpose: priority decides the sequence, and equal priorities keep the
  // order in which they were added. The callbacks run before the ratios are used, so the last one
  // to write wins.
  action.addFireCallback(75, &high);
  action.addFireCallback(25, &low);
  action.addFireCallback(25, &lowSecond);
  action.setFullSpeeds(400, 100, 25, 25, 50);
  action.setThrottle(100);
  EXPECT_NEAR(fire()->getVel(), 400, 1e-9);
  EXPECT_EQ(order, (std::vector<std::string>{"25", "25b", "75"}));

  // With the highest gone, the -100 set at priority 25 stands, and full backwards is 100.
  action.RemFireCallback(&high);
  EXPECT_NEAR(fire()->getVel(), -100, 1e-9);
}

TEST_F(RatioInputTest, RemovingAnUnknownFireCallbackLogsOnceAndKeepsTheOthers)
{
  int calls = 0;
  CallbackFunctor kept([&] { ++calls; });
  CallbackFunctor stranger([] {});
  action.addFireCallback(10, &kept);
  LogCapture log;
  action.RemFireCallback(&stranger);
  EXPECT_EQ(log.count("OvActionRatioInput::RemFireCallback: could not remove callback"), 1u);
  fire();
  EXPECT_EQ(calls, 1);
}

TEST_F(RatioInputTest, ActivationTransitionsZeroThePercentagesAndRunTheirCallbacks)
{
  std::vector<std::string> order;
  CallbackFunctor first([&] { order.push_back("first"); });
  CallbackFunctor second([&] { order.push_back("second"); });
  CallbackFunctor gone([&] { order.push_back("gone"); });
  CallbackFunctor off([&] { order.push_back("off"); });
  {
    LogCapture log;
    // Position 1 puts a callback at the front and 2 at the end, whatever the list holds, so 2 is
    // accepted for an empty list as well. Positions 3 and 0 are refused with a log line, and the
    // callback is not added.
    action.addActivateCallback(&second, 2);
    action.addActivateCallback(&first, 1);
    action.addActivateCallback(&gone, 2);
    action.addActivateCallback(&gone, 1);
    // One removal takes out both entries of the same callback; neither shows up in the order
    // below.
    action.remActivateCallback(&gone);
    action.addActivateCallback(&off, 3);
    action.addDeactivateCallback(&off, 0);
    EXPECT_EQ(log.count("OvActionRatioInput::addActivateCallback: Invalid position."), 1u);
    EXPECT_EQ(log.count("OvActionRatioInput::addDeactivateCallback: Invalid position."), 1u);
  }
  action.addDeactivateCallback(&off, 2);

  ASSERT_TRUE(action.isActive());
  action.applyRatios(50, 50, 80, 50);
  action.activate(); // already active: nothing changes
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(action.getThrottle(), 80);

  action.deactivate();
  EXPECT_FALSE(action.isActive());
  EXPECT_EQ(order, std::vector<std::string>{"off"});
  EXPECT_EQ(action.getTranslationRatio(), 0);
  EXPECT_EQ(action.getThrottle(), 0);
  action.deactivate();
  EXPECT_EQ(order.size(), 1u);

  // Ratios can be set while the action is inactive. Activation clears them again, so that the
  // robot does not start off on values left from before.
  action.applyRatios(50, 50, 80, 50);
  action.activate();
  EXPECT_TRUE(action.isActive());
  EXPECT_EQ(order, (std::vector<std::string>{"off", "first", "second"}));
  EXPECT_EQ(action.getTranslationRatio(), 0);
  EXPECT_EQ(action.getRotationRatio(), 0);
  EXPECT_EQ(action.getLateralRatio(), 0);
  EXPECT_EQ(action.getThrottle(), 0);
}

TEST_F(RatioInputTest, ConfigurationBindsTheFullSpeedsWithoutLateralOnesHere)
{
  OvConfig config;
  action.addToConfig(&config, "Ratio");
  OvConfigSection *section = config.findSection("Ratio");
  ASSERT_NE(section, nullptr);
  std::vector<std::string> names;
  // Separators are shown as a dash, so that the order and grouping of the section are compared
  // along with the names.
  for (const OvConfigArg &param : *section->getParams())
    names.push_back(param.getType() == OvConfigArg::SEPARATOR ? "-" : param.getName());
  EXPECT_EQ(names, (std::vector<std::string>{"-", "FullThrottleForwards", "FullThrottleBackwards",
                                             "RotAtFullForwards", "RotAtFullBackwards", "RotAtStopped",
                                             "-"}));
  OvConfigArg *forwards = section->findParam("FullThrottleForwards");
  ASSERT_NE(forwards, nullptr);
  EXPECT_STREQ(forwards->getDescription(),
               "The maximum forwards speed (0 means robot's TransVelMax) (mm/sec)");
  // The parameter is bound to the action's own field, so the next fire uses 300 without any
  // further call. A negative speed is refused.
  ASSERT_TRUE(forwards->setDouble(300));
  action.applyRatios(100, 0, 100);
  EXPECT_NEAR(fire()->getVel(), 300, 1e-9);
  EXPECT_FALSE(forwards->setDouble(-1));
}

TEST_F(SidewaysRatioInputTest, ConfigurationOfARobotThatMovesSidewaysHasTheLateralSpeeds)
{
  OvConfig config;
  action.addToConfig(&config, "Ratio");
  OvConfigSection *section = config.findSection("Ratio");
  ASSERT_NE(section, nullptr);
  // These are the seven entries of the robot without sideways motion plus three lateral speeds.
  EXPECT_EQ(section->getParams()->size(), 10u);
  OvConfigArg *stopped = section->findParam("LatAtStopped");
  ASSERT_NE(stopped, nullptr);
  EXPECT_STREQ(stopped->getDescription(),
               "The maximum speed we turn at when stopped (0 means robot's LatVelMax) (mm/sec)");
}
