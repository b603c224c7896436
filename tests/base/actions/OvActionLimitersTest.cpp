/*
 * Checks the speed caps that three limiting actions ask for, given what the robot senses. For the
 * forward and backward limiters, a fake range source reports one distance whatever box is asked
 * about, and a journal records the boxes, so the cap and the searched area can be checked
 * separately. For the table limiter, the digital inputs are fed to the robot instead. Actions are
 * fired directly with an empty request, without being added to the robot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionRobotSupport.h"
#include "OvActionLimiterBackwards.h"
#include "OvActionLimiterForwards.h"
#include "OvActionLimiterTableSensor.h"

namespace
{

// A robot of width 400, length 500 and radius 250, not connected.
class LimitersTest : public ::testing::Test
{
protected:
  LimitersTest() : robot("limiters", true, false) { robot.setRobotParams(new ShapedParams(400, 500, 250)); }
  // The robot outlives the source, because members go in reverse order of declaration, so the
  // source has to be removed from it here first.
  ~LimitersTest() override { clearReadings(); }

  // The one reading every box query finds, this far from the centre.
  void readingAt(double distance)
  {
    // Any earlier source goes first, and the journal with it, so that a later look at the box
    // queries sees just those made since this reading was placed.
    clearReadings();
    mySource = std::make_unique<FakeRangeSource>("sonar", distance, &journal);
    robot.addRangeSource(mySource.get());
  }
  void clearReadings()
  {
    if (mySource != nullptr)
      robot.remRangeSource(mySource.get());
    mySource.reset();
    journal.clear();
  }
  std::vector<std::string> boxQueries() const
  {
    std::vector<std::string> boxes;
    for (const std::string &line : journal)
      if (line.find("currentBox") != std::string::npos)
        boxes.push_back(line);
    return boxes;
  }
  OvActionDesired *fire(OvAction &action)
  {
    action.setRobot(&robot);
    return action.fire(OvActionDesired());
  }
  // Fires with the one reading at this distance, or none for a negative one.
  OvActionDesired *fireWithReading(OvAction &action, double reading)
  {
    if (reading < 0)
      clearReadings();
    else
      readingAt(reading);
    return fire(action);
  }

  // Declared ahead of the source, which holds a pointer to it, so that the journal is still there
  // when the source is destroyed.
  std::vector<std::string> journal;
  OvRobot robot;
  std::unique_ptr<FakeRangeSource> mySource;
};

// Marks the cases in which the limiter returns no request at all, as opposed to a cap of 0.
const double NONE = -99999;

TEST_F(LimitersTest, ForwardCapRisesFromStopToSlowDistance)
{
  OvActionLimiterForwards limiter("Speed Limiter Near", 300, 600, 250, 1);
  struct Case
  {
    double reading; // from the centre; the front is 250 ahead of it
    double cap;
  };
  // With the front at 250, a reading of 700 is 450 away: (450 - 300) / (600 - 300) * 250 = 125. At
  // 550 the distance equals the stop distance and the cap is 0; at 850 it equals the slow distance
  // and the cap is still 250, while 851 gives no request. With no range source the cap is 0 too.
  const Case cases[] = {{700, 125}, {900, NONE}, {500, 0}, {550, 0}, {850, 250}, {851, NONE}, {-1, 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.reading);
    OvActionDesired *desired = fireWithReading(limiter, c.reading);
    if (c.cap == NONE)
    {
      EXPECT_EQ(desired, nullptr);
      continue;
    }
    ASSERT_NE(desired, nullptr);
    EXPECT_DOUBLE_EQ(desired->getMaxTransVel(), c.cap);
    EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
    EXPECT_TRUE(desired->getMaxTransVelLimitMode());
    EXPECT_DOUBLE_EQ(desired->getMaxTransNegVelStrength(), 0);
  }
  // From the centre to the slow distance beyond the front, the robot's width
  // times the ratio wide.
  readingAt(2000);
  // The box reaches 250 + 1100 = 1350 ahead and 400 * 1.5 / 2 = 300 to either side. The reading
  // lies 1750 beyond the front, past the slow distance, so there is no request.
  limiter.setDistances(300, 1100, 400, 1.5);
  EXPECT_EQ(fire(limiter), nullptr);
  EXPECT_EQ(boxQueries(), std::vector<std::string>{"sonar currentBox 0 -300 1350 300"});
}

TEST_F(LimitersTest, BackwardCapAlwaysAnswersAndFallsToZeroNearTheStopDistance)
{
  // Distances behind the robot are given as negative numbers. A reading of 600 leaves 350, which
  // is 100 into the 350 between stop and slow distance, hence 100 / 350 of the maximum. Past the
  // slow distance the full -250 is still requested, where the forward limiter would return null.
  OvActionLimiterBackwards limiter("speed limiter", -250, -600, -250, 1.5);
  struct Case
  {
    double reading;
    double cap;
  };
  // d = reading - radius 250.
  const Case cases[] = {{600, -250 * (100.0 / 350)}, {900, -250}, {480, 0}, {850, -250}, {500, 0}, {-1, 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.reading);
    OvActionDesired *desired = fireWithReading(limiter, c.reading);
    ASSERT_NE(desired, nullptr);
    EXPECT_NEAR(desired->getMaxTransNegVel(), c.cap, 1e-9);
    EXPECT_DOUBLE_EQ(desired->getMaxTransNegVelStrength(), 1.0);
    EXPECT_TRUE(desired->getMaxTransNegVelLimitMode());
    EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 0);
  }
  // Behind the robot: from its rear back to the nearer distance minus its
  // length, 1.5 widths wide.
  readingAt(900);
  fire(limiter);
  // The far edge is the stop distance less the length, -250 - 500 = -750.
  EXPECT_EQ(boxQueries(), std::vector<std::string>{"sonar currentBox -250 -300 -750 300"});

  // The sign of the maximum does not matter.
  OvActionLimiterBackwards positive("positive", -250, -600, 300, 1);
  readingAt(2000);
  EXPECT_DOUBLE_EQ(fire(positive)->getMaxTransNegVel(), -300);
}

TEST_F(LimitersTest, ArgumentsNameAndChangeTheLimitersFields)
{
  OvActionLimiterForwards forwards("near", 300, 600, 250, 1);
  OvActionLimiterBackwards backwards("back", -250, -600, -250, 1.5);
  OvActionLimiterTableSensor table("table");
  EXPECT_STREQ(forwards.getDescription(), "Slows the robot down so as not to hit anything in front of it.");
  EXPECT_STREQ(backwards.getDescription(), "Slows the robot down so as not to hit anything in front of it.");
  EXPECT_STREQ(table.getDescription(), "Limits speed to 0 if a table is seen");
  EXPECT_EQ(table.getArgCount(), 0);

  const std::vector<std::string> forwardNames = {"stop distance", "slow distance", "slow speed", "width ratio"};
  const std::vector<std::string> backwardNames = {"stop distance", "slow distance", "maximum backwards speed",
                                                  "width ratio"};
  ASSERT_EQ(forwards.getArgCount(), 4);
  ASSERT_EQ(backwards.getArgCount(), 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(forwards.getArgument(i)->getName(), forwardNames[i]);
    EXPECT_EQ(backwards.getArgument(i)->getName(), backwardNames[i]);
  }
  EXPECT_STREQ(forwards.getArgument(2)->getDescription(), "Speed at which to slow to at the slow distance, (mm/sec)");
  EXPECT_STREQ(backwards.getArgument(2)->getDescription(),
               "Maximum backwards speed, scales from this to 0 at stopDistance (-mm/sec)");
  EXPECT_DOUBLE_EQ(forwards.getArgument(3)->getDouble(), 1);
  // The arguments write straight into the limiter's own fields, so the getters show the new value
  // without a fire.
  ASSERT_TRUE(forwards.getArgument(0)->setDouble(100));
  EXPECT_DOUBLE_EQ(forwards.getStopDistance(), 100);
  ASSERT_TRUE(backwards.getArgument(2)->setDouble(-400));
  EXPECT_DOUBLE_EQ(backwards.getMaxBackwardsSpeed(), -400);
}

TEST_F(LimitersTest, TableSensorLimiterStopsForwardMotionAtAnEdge)
{
  struct Case
  {
    bool hasSensors;
    int digitalInputs; // a sensor sees the edge while its bit is clear
    bool stops;
  };
  // One clear bit of the two is enough to stop. Without table sensors the inputs are ignored, even
  // when both bits are clear.
  const Case cases[] = {{false, 0x00, false}, {true, 0x03, false}, {true, 0x02, true}, {true, 0x01, true},
                        {true, 0x00, true}};
  OvActionLimiterTableSensor limiter;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.hasSensors << " " << c.digitalInputs);
    robot.setRobotParams(&(new ShapedParams())->tableSensing(c.hasSensors));
    SensedMotion motion;
    motion.digitalInputs = c.digitalInputs;
    // The inputs must reach the robot before the limiter fires, since the limiter reads them from
    // there.
    ASSERT_TRUE(sense(robot, motion));
    OvActionDesired *desired = fire(limiter);
    if (!c.stops)
    {
      EXPECT_EQ(desired, nullptr);
      continue;
    }
    ASSERT_NE(desired, nullptr);
    EXPECT_DOUBLE_EQ(desired->getMaxTransVel(), 0);
    EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 1.0);
    EXPECT_TRUE(desired->getMaxTransVelLimitMode());
  }
}

} // namespace
