/*
 * Exercises the behaviours that react to obstacles and bumps, along with the sector bookkeeping
 * one of them uses and a plain constant-velocity action. The fixtures set up a robot that isn't
 * connected, give it parameters, fake ranges, a heading and sensed motor packets, then fire the
 * action and read its desire. The actions keep state between fires, such as a chosen turn
 * direction or a running bump manoeuvre, so the order of fires within a test matters. Bump phases
 * follow a manual clock that the test moves on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ActionRobotSupport.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "OvActionAvoidFront.h"
#include "OvActionBumpers.h"
#include "OvActionConstantVelocity.h"
#include "OvSectors.h"

namespace
{

// Parameters of a robot with bumpers front and rear.
class BumperParams : public ShapedParams
{
public:
  BumperParams(int numFront, int numRear, bool tableSensing = false)
  {
    // Whether bumpers are fitted follows from the count, so 0 means none on that side.
    myFrontBumpers = numFront > 0;
    myNumFrontBumpers = numFront;
    myRearBumpers = numRear > 0;
    myNumRearBumpers = numRear;
    myTableSensingIR = tableSensing;
  }
};

class BehaviourTest : public ::testing::Test
{
protected:
  BehaviourTest() : robot("behaviours", true, false) {}

  void useParams(OvRobotParams *params) { robot.setRobotParams(params); }

  /// Replaces the range sources with one that answers distance at bearing.
  void obstacle(double distance, double bearing)
  {
    // The old source must leave the list before the new one joins, or the nearer of the two could
    // decide the reading. The vector keeps the old objects alive until the fixture ends.
    robot.getRangeSourceList()->clear();
    sources.push_back(std::make_unique<FakeRangeSource>("ranges", distance, nullptr));
    sources.back()->angleToGive = bearing;
    robot.addRangeSource(sources.back().get());
  }

  // Sets the pose directly, since this robot has no wheels to turn it.
  void facing(double heading) { robot.moveTo(OvPose(0, 0, heading)); }

  OvRobot robot;
  std::vector<std::unique_ptr<FakeRangeSource>> sources;
};

class AvoidFrontTest : public BehaviourTest
{
protected:
  // Obstacle distance 450, speed 200, turn step 15, and true to use the table infrareds.
  AvoidFrontTest() : avoid("avoid", 450, 200, 15, true)
  {
    useParams(new BumperParams(0, 0, true));
    // The table IRs see the table (their inputs are triggered while clear).
    EXPECT_TRUE(sense(robot, SensedMotion()));
    avoid.setRobot(&robot);
  }
  // The action was attached directly and not through the robot's action list, so it is detached
  // here the same way before it is destroyed.
  ~AvoidFrontTest() override { avoid.setRobot(nullptr); }

  OvActionDesired *fire(const OvActionDesired &current = OvActionDesired()) { return avoid.fire(current); }

  OvActionAvoidFront avoid;
};

} // namespace

// --- Sectors ---

TEST(OvSectorsTest, HeadingsFallInTheirSectorsAndTheLastEdgeFoldsOntoTheFirst)
{
  OvSectors sectors(8);
  EXPECT_EQ(sectors.getSectorSize(), 45);
  struct Case
  {
    double heading;
    int sector;
  };
  // Sectors start at -180, so 134 gives 314 / 45, sector 6. A heading of 179.4 stays in the last
  // sector but 179.51 already lands in the first, as it does when headings are rounded to whole
  // degrees and 180 folds onto -180. 540 is 180 after one full turn.
  for (const Case &c : std::vector<Case>{{-180, 8 % 8}, {-179.4, 0}, {-135, 1}, {0, 4}, {44, 4},
                                         {45, 5}, {134, 6}, {179.4, 7}, {179.51, 0}, {180, 0}, {540, 0}})
  {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(sectors.sectorOf(c.heading), c.sector);
  }
  // Updating with a heading at the edge never writes past the sectors.
  sectors.update(179.9);
  EXPECT_FALSE(sectors.didAll());
  // Starts in the middle of the first sector and steps by one sector's width, giving eight
  // headings from -157.5 to 157.5, one per sector.
  for (double heading = -157.5; heading < 180; heading += 45)
    sectors.update(heading);
  EXPECT_TRUE(sectors.didAll());
  sectors.clear();
  EXPECT_FALSE(sectors.didAll());
}

// --- Avoid front ---

TEST_F(AvoidFrontTest, SlowsInProportionToTheGapAndStopsWithinHalfTheDistance)
{
  EXPECT_EQ(avoid.getArgCount(), 4);
  EXPECT_STREQ(avoid.getArgument(2)->getName(), "turn ammount");

  obstacle(600, 10); // 350 mm past the robot's radius of 250
  OvActionDesired *desired = fire();
  ASSERT_NE(desired, nullptr);
  // Inside the obstacle distance the speed shrinks with the gap: 200 * 350 / 450 is about 155.6.
  EXPECT_NEAR(desired->getVel(), 200.0 * 350 / 450, 1e-9);
  // Positive bearings are on the left, so an obstacle at 10 is avoided by turning right.
  EXPECT_EQ(desired->getDeltaHeading(), -15);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 1.0);

  // The gap is 450 - 250 = 200, below half of 450, which is 225, so the speed drops to 0 instead
  // of the 88.9 that the proportion would give.
  obstacle(450, 10); // 200 mm: within half the obstacle distance
  desired = fire();
  EXPECT_EQ(desired->getVel(), 0);
  EXPECT_EQ(desired->getVelStrength(), 1.0);
}

TEST_F(AvoidFrontTest, TurnsAwayFromTheSideOfTheObstacleAndStraightensOnceClear)
{
  obstacle(500, -30);
  EXPECT_EQ(fire()->getDeltaHeading(), 15);
  EXPECT_EQ(avoid.getTurning(), 1);
  // The direction holds while the obstacle moves across.
  obstacle(500, 20);
  // An obstacle at 20 would call for a right turn if the choice were made again. Keeping the first
  // direction stops the robot from swinging to and fro in front of it.
  EXPECT_EQ(fire()->getDeltaHeading(), 15);

  // 1000 - 250 = 750 is beyond 450, so the way is clear. One fire then asks for a heading change
  // of 0 to end the turn, without touching the velocity, and the next gives null.
  obstacle(1000, 20);
  OvActionDesired *desired = fire();
  ASSERT_NE(desired, nullptr);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 1.0);
  EXPECT_EQ(desired->getVelStrength(), 0);
  EXPECT_EQ(fire(), nullptr);

  // The clear stretch has reset the direction, so a new one is chosen; an obstacle dead ahead
  // turns the robot right.
  obstacle(500, 0);
  EXPECT_EQ(fire()->getDeltaHeading(), -15);
  EXPECT_EQ(avoid.getTurning(), -1);
}

TEST_F(AvoidFrontTest, AHigherPriorityTakingTheHeadingMakesItChooseAfresh)
{
  obstacle(500, -30);
  fire();
  ASSERT_EQ(avoid.getTurning(), 1);
  obstacle(500, 30);
  OvActionDesired weak;
  // At 0.9 the heading is not fully taken, so the chosen left turn is kept although the obstacle
  // is now on the left.
  weak.setDeltaHeading(5, 0.9);
  fire(weak);
  EXPECT_EQ(avoid.getTurning(), 1);
  OvActionDesired owner;
  // At full strength another action owns the heading and the old choice is dropped. The same fire
  // chooses again and turns right, away from 30.
  owner.setDeltaHeading(5, 1.0);
  EXPECT_EQ(fire(owner)->getDeltaHeading(), -15);
  EXPECT_EQ(avoid.getTurning(), -1);
}

TEST_F(AvoidFrontTest, TheTurnStepHalvesEachTimeTheRobotHasFacedEveryDirection)
{
  obstacle(500, -30);
  std::vector<double> steps;
  // The obstacle stays put while the robot faces the eight sector centres twice, which makes 16
  // fires.
  for (int round = 0; round < 2; ++round)
    for (int sector = 0; sector < 8; ++sector)
    {
      facing(-157.5 + 45 * sector);
      steps.push_back(fire()->getDeltaHeading());
    }
  EXPECT_EQ(steps[0], 15);
  EXPECT_EQ(steps[6], 15);
  // The eighth fire completes the circle and already uses the halved step. The record of sectors
  // starts over, so the next halving comes on the sixteenth fire, 7.5 to 3.75.
  EXPECT_EQ(steps[7], 7.5);
  EXPECT_EQ(steps[14], 7.5);
  EXPECT_EQ(steps[15], 3.75);
}

TEST_F(AvoidFrontTest, TableInfraredsTurnAndStopTheRobotWhateverTheRanges)
{
  obstacle(5000, -30);
  SensedMotion motion;
  // A cleared input bit means that sensor has triggered: 0x0F with bit 0 off is 0x0E. The range of
  // 5000 is clear, so what follows comes from the infrared alone.
  motion.digitalInputs = 0x0F & ~0x01; // the first table IR sees the edge
  ASSERT_TRUE(sense(robot, motion));
  ASSERT_TRUE(robot.isTableIR1Triggered());
  OvActionDesired *desired = fire();
  ASSERT_NE(desired, nullptr);
  EXPECT_EQ(desired->getDeltaHeading(), 15);
  EXPECT_EQ(desired->getVel(), 0);

  // The second IR turns the other way, whatever side the ranges are on.
  motion.digitalInputs = 0x0F & ~0x02;
  ASSERT_TRUE(sense(robot, motion));
  // A new action is needed because avoid still holds the left turn it chose above.
  OvActionAvoidFront fresh("fresh", 450, 200, 15, true);
  fresh.setRobot(&robot);
  desired = fresh.fire(OvActionDesired());
  ASSERT_NE(desired, nullptr);
  // The ranges' bearing of -30 would turn the robot left, so the right turn shows that the second
  // sensor decides the side.
  EXPECT_EQ(desired->getDeltaHeading(), -15);
  EXPECT_EQ(desired->getVel(), 0);
  fresh.setRobot(nullptr);

  // Told not to use them, it sees only the clear ranges.
  OvActionAvoidFront blind("blind", 450, 200, 15, false);
  blind.setRobot(&robot);
  // The second infrared is still triggered here, so null shows that the flag switches the sensors
  // off for this action.
  EXPECT_EQ(blind.fire(OvActionDesired()), nullptr);
  blind.setRobot(nullptr);
}

TEST_F(AvoidFrontTest, WithoutRangeSourcesItKeepsTurningInPlace)
{
  robot.getRangeSourceList()->clear();
  for (int cycle = 0; cycle < 3; ++cycle)
  {
    // Without readings the action doesn't treat the way as clear: it holds the robot still and
    // turns. The side is left open, hence the absolute value.
    OvActionDesired *desired = fire();
    ASSERT_NE(desired, nullptr);
    EXPECT_EQ(desired->getVel(), 0);
    EXPECT_EQ(std::fabs(desired->getDeltaHeading()), 15);
  }
}

// --- Constant velocity ---

TEST(ConstantVelocityTest, DrivesStraightAtItsVelocityWhichItsArgumentChanges)
{
  OvActionConstantVelocity constant("constant", 300);
  // Fired without a robot, as its desire depends on nothing but its own velocity.
  OvActionDesired *desired = constant.fire(OvActionDesired());
  EXPECT_EQ(desired->getVel(), 300);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 1.0);
  ASSERT_EQ(constant.getArgCount(), 1);
  // The argument points at the action's own field, so the next fire uses the new value.
  ASSERT_TRUE(constant.getArgument(0)->setDouble(150));
  EXPECT_EQ(constant.fire(OvActionDesired())->getVel(), 150);
}

// --- Bumpers ---

namespace
{

class BumpersTest : public BehaviourTest
{
protected:
  // Speed 100, 1000 ms of backing off, then up to 2000 ms of turning.
  BumpersTest() : bumpers("bumpers", 100, 1000, 2000, true)
  {
    useParams(new BumperParams(5, 5));
    bumpers.setRobot(&robot);
  }
  ~BumpersTest() override { bumpers.setRobot(nullptr); }

  // Front bumpers sit in the high byte of the word and rear bumpers in the low byte, with a
  // wheel's stall flag in bit 0 of each. The velocity matters too, since a bump counts just in the
  // direction of travel.
  void sensing(int velocity, int stallAndBumpers)
  {
    SensedMotion motion;
    motion.velocity = velocity;
    motion.stallAndBumpers = stallAndBumpers;
    ASSERT_TRUE(sense(robot, motion));
    ASSERT_EQ(robot.getStallValue(), stallAndBumpers);
  }

  OvActionDesired *fire() { return bumpers.fire(OvActionDesired()); }

  // Declared before the action, so it is in place when the action is built and outlives it.
  ManualClock clock;
  OvActionBumpers bumpers;
};

} // namespace

TEST_F(BumpersTest, TheTurnFollowsWhereTheBumpersWereHit)
{
  struct Case
  {
    int bumps;
    double turn;
  };
  // Five bumpers over 135 degrees: bumper i is bit i + 1.
  for (const Case &c : std::vector<Case>{{1 << 3, 67.5},
                                         {1 << 1, -13.5},
                                         {(1 << 1) | (1 << 5), 67.5},
                                         {1 << 5, 13.5},
                                         {(1 << 1) | (1 << 2), -(67.5 - 40.5)},
                                         {1 << 6, 0},
                                         {1 << 0, 0},
                                         {0, 0}})
  {
    SCOPED_TRACE(c.bumps);
    const double turn = bumpers.findDegreesToTurn(c.bumps, OvActionBumpers::FRONT);
    // With no bumper hit, an average over zero bumpers would be 0 / 0, so the empty case has to be
    // caught before dividing.
    EXPECT_FALSE(std::isnan(turn));
    EXPECT_NEAR(turn, c.turn, 1e-9);
  }
}

TEST_F(BumpersTest, WithoutCountedBumpersTheTurnIsZero)
{
  useParams(new BumperParams(0, 0));
  // 0xFE sets all seven bumper bits, but with a count of 0 there is no width to divide 135 into,
  // and the turn must be 0.
  EXPECT_EQ(bumpers.findDegreesToTurn(0xFE, OvActionBumpers::FRONT), 0);
  EXPECT_EQ(bumpers.findDegreesToTurn(0xFE, OvActionBumpers::REAR), 0);
}

TEST_F(BumpersTest, AFrontHitBacksOffThenTurnsUntilFacingAway)
{
  facing(10);
  sensing(200, 0);
  EXPECT_EQ(fire(), nullptr);

  LogCapture log;
  // The high byte 0x08 is bit 3, bumper 2 in the middle, which gives a turn of 67.5. The target is
  // 10 + 67.5 = 77.5, and the log rounds the turn to 68.
  sensing(200, 0x0800); // the middle front bumper
  OvActionDesired *desired = fire();
  ASSERT_NE(desired, nullptr);
  EXPECT_TRUE(log.contains("########## Front bump 8"));
  EXPECT_TRUE(log.contains("Bumpers: Bumped a forward bumper while going forward, turning 68"));
  EXPECT_EQ(desired->getVel(), -100);
  EXPECT_EQ(desired->getHeading(), 77.5);
  // The backward speed is also limited to the bump speed, so other actions can't make the retreat
  // faster. The forward limit stays unset.
  EXPECT_EQ(desired->getMaxTransNegVel(), -100);
  EXPECT_EQ(desired->getMaxTransNegVelStrength(), 1.0);
  EXPECT_TRUE(desired->getMaxTransNegVelLimitMode());
  EXPECT_EQ(desired->getMaxTransVelStrength(), 0);

  // Backing off: straight back, but not into something behind.
  clock.advance(500);
  sensing(-100, 0);
  desired = fire();
  EXPECT_EQ(desired->getVel(), -100);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 1.0);
  // Rear bumper 0 is hit while backing: the velocity drops to 0 rather than pushing on.
  sensing(-100, 0x0002);
  EXPECT_EQ(fire()->getVel(), 0);

  // Turning towards the heading.
  clock.advance(600);
  sensing(0, 0);
  desired = fire();
  EXPECT_EQ(desired->getVel(), 0);
  EXPECT_EQ(desired->getHeading(), 77.5);
  EXPECT_TRUE(bumpers.isBumping());

  // 75 is 2.5 degrees short of 77.5, which is close enough to finish.
  facing(75);
  log.clear();
  EXPECT_EQ(fire(), nullptr);
  EXPECT_TRUE(log.contains("Bumpers: done"));
  EXPECT_FALSE(bumpers.isBumping());
}

TEST_F(BumpersTest, TheTurnGivesUpAfterItsTime)
{
  facing(0);
  sensing(200, 0x0200); // front bumper 0
  ASSERT_NE(fire(), nullptr);
  EXPECT_NEAR(bumpers.getHeadingToTurnTo(), -13.5, 1e-9);
  sensing(0, 0);
  // The turn may last until 1000 + 2000 = 3000 ms after the hit. The heading stays at 0, short of
  // -13.5, so time alone ends the manoeuvre: at 2999 ms it still runs, at 3000 it is done.
  clock.advance(2999);
  EXPECT_NE(fire(), nullptr);
  LogCapture log;
  clock.advance(1);
  EXPECT_EQ(fire(), nullptr);
  EXPECT_TRUE(log.contains("Bumpers: done"));
}

TEST_F(BumpersTest, ARearHitWhileBackingDrivesForwardAndTurnsTheOtherWay)
{
  facing(170);
  LogCapture log;
  sensing(-150, 0x0002); // rear bumper 0
  OvActionDesired *desired = fire();
  ASSERT_NE(desired, nullptr);
  EXPECT_TRUE(log.contains("########## Rear bump 2"));
  EXPECT_TRUE(log.contains("Bumpers: Bumped a rear bumper while going backwards, turning -14"));
  EXPECT_EQ(desired->getVel(), 100);
  // For a rear hit the turn is subtracted: 170 - (-13.5) = 183.5, which wraps to -176.5.
  EXPECT_NEAR(desired->getHeading(), -176.5, 1e-9);
  EXPECT_EQ(desired->getMaxTransVel(), 100);
  EXPECT_EQ(desired->getMaxTransNegVelStrength(), 0);

  clock.advance(100);
  sensing(100, 0x0800); // pushing forward into something: stop
  EXPECT_EQ(fire()->getVel(), 0);
}

TEST_F(BumpersTest, BumpersAgainstTheDirectionOfTravelOrUnfittedAreIgnored)
{
  sensing(200, 0x0002); // rear bumper while going forwards
  EXPECT_EQ(fire(), nullptr);
  sensing(-200, 0x0800); // front bumper while backing
  EXPECT_EQ(fire(), nullptr);
  // Both bumper bytes report a hit, but a velocity of 3 is too small to count as moving either
  // way.
  sensing(3, 0x0802); // hardly moving
  EXPECT_EQ(fire(), nullptr);
  sensing(200, 0x0101); // the wheels' stall flags are no bumpers
  EXPECT_EQ(fire(), nullptr);

  // With a count of 0 even the middle front bumper's bit is ignored.
  useParams(new BumperParams(0, 0));
  sensing(200, 0x0800);
  EXPECT_EQ(fire(), nullptr);
}
