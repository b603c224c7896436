/*
 * Checks how a robot caps its motion maxima, decides that a move or a heading is done, reports
 * direct motion and resets its motion state. Except for one test that connects through a held
 * clock, the robots here are never connected. The tests place them with moveTo and then ask about
 * the result, so no motion has to run. Order matters throughout: a maximum is capped against the
 * absolute one set before it, and a move or relative heading counts from the pose at the time of
 * the command.
 */
#include "OvRobot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeldClockRobot.h"
#include "LogCapture.h"

namespace
{

// Pointers to members let one loop drive the translational, rotational and lateral limits alike.
typedef void (OvRobot::*Setter)(double);
typedef double (OvRobot::*Getter)() const;
typedef bool (OvRobot::*AbsoluteSetter)(double);

// One row of the table: absolute is applied first through setAbsolute, then value through set, and
// get must return exactly stored.
struct LimitCase
{
  const char *name;
  Setter set;
  Getter get;
  AbsoluteSetter setAbsolute;
  double absolute;
  double value;
  double stored;
  /// The capping message, or empty when none is logged.
  std::string message;
};

TEST(OvRobotMotionTest, CurrentMaximaAreCappedAtTheirAbsoluteMaxima)
{
  // Accelerations keep their sign, so -500 stays -500, while decelerations are stored as
  // magnitudes. A deceleration of -1500 therefore becomes 1500 and is capped to 1000, yet the
  // message still quotes -1500 as it was passed.
  const LimitCase cases[] = {
      {"trans vel within", &OvRobot::setTransVelMax, &OvRobot::getTransVelMax,
       &OvRobot::setAbsoluteMaxTransVel, 1000, 900, 900, ""},
      {"trans vel over", &OvRobot::setTransVelMax, &OvRobot::getTransVelMax,
       &OvRobot::setAbsoluteMaxTransVel, 1000, 1200, 1000,
       "OvRobot: setTransVelMax of 1200 is over the absolute max of 1000, capping it"},
      {"trans accel negative kept", &OvRobot::setTransAccel, &OvRobot::getTransAccel,
       &OvRobot::setAbsoluteMaxTransAccel, 1000, -500, -500, ""},
      {"trans decel as magnitude", &OvRobot::setTransDecel, &OvRobot::getTransDecel,
       &OvRobot::setAbsoluteMaxTransDecel, 1000, -500, 500, ""},
      {"trans decel magnitude over", &OvRobot::setTransDecel, &OvRobot::getTransDecel,
       &OvRobot::setAbsoluteMaxTransDecel, 1000, -1500, 1000,
       "OvRobot: setTransDecel of -1500 is over the absolute max of 1000, capping it"},
      {"rot vel over", &OvRobot::setRotVelMax, &OvRobot::getRotVelMax,
       &OvRobot::setAbsoluteMaxRotVel, 300, 400, 300,
       "OvRobot: rotVelMax of 400 is over the absolute max of 300, capping it"},
      {"rot accel over", &OvRobot::setRotAccel, &OvRobot::getRotAccel,
       &OvRobot::setAbsoluteMaxRotAccel, 100, 150, 100,
       "OvRobot: setRotAccel of 150 is over the absolute max of 100, capping it"},
      {"rot decel negative", &OvRobot::setRotDecel, &OvRobot::getRotDecel,
       &OvRobot::setAbsoluteMaxRotDecel, 100, -80, 80, ""},
      {"lat vel over", &OvRobot::setLatVelMax, &OvRobot::getLatVelMax,
       &OvRobot::setAbsoluteMaxLatVel, 500, 501, 500,
       "OvRobot: setLatVelMax of 501 is over the absolute max of 500, capping it"},
      {"lat accel over", &OvRobot::setLatAccel, &OvRobot::getLatAccel,
       &OvRobot::setAbsoluteMaxLatAccel, 500, 600, 500,
       "OvRobot: setLatAccel of 600 is over the absolute max of 500, capping it"},
      {"lat decel over", &OvRobot::setLatDecel, &OvRobot::getLatDecel,
       &OvRobot::setAbsoluteMaxLatDecel, 500, 700, 500,
       "OvRobot: setLatDecel of 700 is over the absolute max of 500, capping it"},
  };
  for (const LimitCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new robot for each row keeps the limits of one row from affecting the next.
    OvRobot robot("limits", true, false);
    ASSERT_TRUE((robot.*c.setAbsolute)(c.absolute));
    // Capturing starts after the absolute maximum is set, so the count covers only what the capped
    // setter logs.
    LogCapture log;
    (robot.*c.set)(c.value);
    EXPECT_EQ((robot.*c.get)(), c.stored);
    if (c.message.empty())
      EXPECT_FALSE(log.contains("capping it"));
    else
      EXPECT_EQ(log.count(c.message), 1u) << log.text();
  }
}

TEST(OvRobotMotionTest, AbsoluteMaximaRefuseNegativesAndBringCurrentMaximaDown)
{
  OvRobot robot("absolute", true, false);
  ASSERT_TRUE(robot.setAbsoluteMaxTransVel(1000));
  robot.setTransVelMax(500);
  ASSERT_TRUE(robot.setAbsoluteMaxTransDecel(1000));
  // Stored as 800, so the later absolute maximum of 300 has something to lower.
  robot.setTransDecel(-800);
  ASSERT_TRUE(robot.setAbsoluteMaxRotVel(100));
  robot.setRotVelMax(90);

  LogCapture log;
  EXPECT_TRUE(robot.setAbsoluteMaxTransVel(200));
  EXPECT_EQ(robot.getTransVelMax(), 200);
  EXPECT_TRUE(robot.setAbsoluteMaxTransDecel(300));
  EXPECT_EQ(robot.getTransDecel(), 300);
  EXPECT_TRUE(robot.setAbsoluteMaxRotVel(150));
  EXPECT_EQ(robot.getRotVelMax(), 90) << "only a lower absolute maximum moves it";
  EXPECT_FALSE(log.contains("capping")) << "lowered without a message";

  // A refused value must leave both the absolute and the current maximum as they were, here at
  // 200.
  EXPECT_FALSE(robot.setAbsoluteMaxTransVel(-1));
  EXPECT_EQ(robot.getAbsoluteMaxTransVel(), 200);
  EXPECT_EQ(robot.getTransVelMax(), 200);
  EXPECT_FALSE(robot.setAbsoluteMaxLatDecel(-0.5));
  // No absolute lateral deceleration was set on this robot, so 0 is its starting value and shows
  // that -0.5 was not stored.
  EXPECT_EQ(robot.getAbsoluteMaxLatDecel(), 0);
}

TEST(OvRobotMotionTest, ConnectingWithoutConfigurationLeavesAccelerationsAtZero)
{
  HeldClockRobot held;
  // With the configuration request unanswered, the two velocity maxima can come only from the
  // parameter text below, which names no accelerations.
  held.controller.setAnswersConfigRequest(false);
  ASSERT_TRUE(held.connectAsClockRuns("Section General settings\nMaxVelocity 1500\nMaxRVelocity 250\n"));
  EXPECT_EQ(held.robot.getTransVelMax(), 1500);
  EXPECT_EQ(held.robot.getRotVelMax(), 250);
  EXPECT_EQ(held.robot.getTransAccel(), 0);
  EXPECT_EQ(held.robot.getTransDecel(), 0);
  EXPECT_EQ(held.robot.getRotAccel(), 0);
  EXPECT_EQ(held.robot.getRotDecel(), 0);
}

TEST(OvRobotMotionTest, MoveIsDoneWithinTheToleranceOfItsDistance)
{
  OvRobot robot("move", true, false);
  EXPECT_TRUE(robot.isMoveDone()) << "no move under way";
  // The move starts at x = 100, so the distance covered is x - 100, and the 1000 mm are complete
  // at x = 1100.
  robot.moveTo(OvPose(100, 100, 0));
  robot.move(1000);
  EXPECT_FALSE(robot.isMoveDone(0));
  robot.moveTo(OvPose(1059.9, 100, 0));
  EXPECT_FALSE(robot.isMoveDone(0)) << "959.9 mm of 1000";
  // The limit is inclusive: 1000 - 40 = 960 mm is just enough. With a tolerance of 10 the same
  // pose falls short, as 990 mm would be needed.
  robot.moveTo(OvPose(1060, 100, 0));
  EXPECT_TRUE(robot.isMoveDone(0)) << "960 mm: within the default 40";
  EXPECT_FALSE(robot.isMoveDone(10));
  EXPECT_TRUE(robot.isMoveDone(0.0005)) << "below 0.001 means the default";

  // Backwards counts the distance too.
  robot.move(-300);
  // This move began at x = 1060, so 270 mm are covered, more than the 300 - 40 = 260 needed.
  robot.moveTo(OvPose(790, 100, 0));
  EXPECT_TRUE(robot.isMoveDone());
  robot.setVel(100);
  EXPECT_TRUE(robot.isMoveDone()) << "a velocity ends the move";
}

TEST(OvRobotMotionTest, HeadingIsDoneWithinTheToleranceAcrossTheWrap)
{
  struct Case
  {
    double heading;
    double robotHeading;
    double tolerance;
    bool done;
  };
  // A tolerance of 0 selects the default, which accepts an error of 3 degrees but not 3.1. Errors
  // are taken the short way round: 179 and -179 are 2 apart, -178 and 179 are 3, and -178 and 170
  // are 12.
  const Case cases[] = {
      {90, 88, 0, true},   {90, 86.9, 0, false}, {90, 93, 0, true},
      {90, 86, 5, true},   {179, -179, 0, true}, {-178, 179, 0, true},
      {-178, 170, 0, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.heading << " at " << c.robotHeading);
    OvRobot robot("heading", true, false);
    EXPECT_TRUE(robot.isHeadingDone()) << "no heading commanded";
    robot.moveTo(OvPose(0, 0, c.robotHeading));
    robot.setHeading(c.heading);
    EXPECT_EQ(robot.isHeadingDone(c.tolerance), c.done);
  }

  OvRobot robot("heading", true, false);
  // The pose must be set before setDeltaHeading, which adds its 20 degrees to the current heading.
  // At 170 the robot is still 20 short of the target, and at -171 only 1.
  robot.moveTo(OvPose(0, 0, 170));
  robot.setDeltaHeading(20);
  EXPECT_FALSE(robot.isHeadingDone());
  robot.moveTo(OvPose(0, 0, -171));
  EXPECT_TRUE(robot.isHeadingDone()) << "170 + 20 is -170";
  robot.setRotVel(5);
  // Heading 0 is 170 degrees away from the old target of -170, so the check passes only if
  // setRotVel has replaced that target.
  robot.moveTo(OvPose(0, 0, 0));
  EXPECT_TRUE(robot.isHeadingDone()) << "a rotational velocity is no heading";
}

TEST(OvRobotMotionTest, DirectMotionUntilClearedAndAfterReset)
{
  OvRobot robot("direct", true, false);
  EXPECT_FALSE(robot.isDirectMotion());
  robot.setRotVel(10);
  EXPECT_TRUE(robot.isDirectMotion());
  robot.clearDirectMotion();
  EXPECT_FALSE(robot.isDirectMotion());

  // The lateral channel counts only on a robot that has one.
  robot.setLatVel(100);
  EXPECT_FALSE(robot.isDirectMotion());

  // Gives the reset something to undo: a move under way, other times than the reset leaves, and a
  // velocity maximum of 800 under an absolute one of 1000.
  robot.move(500);
  robot.setDirectMotionPrecedenceTime(700);
  robot.setStateReflectionRefreshTime(100);
  robot.setTransVelMax(0);
  ASSERT_TRUE(robot.setAbsoluteMaxTransVel(1000));
  robot.setTransVelMax(800);
  robot.resetState();
  EXPECT_FALSE(robot.isDirectMotion());
  EXPECT_EQ(robot.getDirectMotionPrecedenceTime(), 0);
  EXPECT_EQ(robot.getStateReflectionRefreshTime(), 500);
  EXPECT_EQ(robot.getTransVelMax(), 0);
  EXPECT_EQ(robot.getAbsoluteMaxTransVel(), 1000) << "absolute maxima live on";
  // The robot has not moved at all, so the 500 mm move counts as done only because the reset
  // dropped it.
  EXPECT_TRUE(robot.isMoveDone());

  // No motion command has been given since the reset, so the suspension alone makes the robot
  // report direct motion.
  robot.suspendMotionReflection();
  EXPECT_TRUE(robot.isDirectMotion());
}

TEST(OvRobotMotionTest, ResetForgetsTheActionsDesire)
{
  OvRobot robot("desire", true, false);
  // The desire is put in directly, without running any action, so only the reset stands between it
  // and the check.
  robot.getActionDesired().setVel(300, 1.0);
  robot.resetState();
  EXPECT_FALSE(robot.getActionDesired().isAnythingDesired());
}

} // namespace
