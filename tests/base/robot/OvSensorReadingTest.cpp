/*
 * Pins down how OvSensorReading turns a measured range into positions and how it keeps the data
 * that came with the measurement. A reading is built from the sensor's place and heading on the
 * robot, then filled by newData or newDataXY, which compute a local pose and push it through a
 * transform to get the world pose. The tests follow that path with hand-computed coordinates, then
 * check that moving the sensor, copying a reading and transforming it touch just the values they
 * should. The shared pose helper compares x, y and heading within 1e-6, since the results come out
 * of floating-point trigonometry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OvSensorReading.h"

namespace
{
void expectPoseSensorReading(const OvPose &pose, double x, double y, double th)
{
  EXPECT_NEAR(pose.getX(), x, 1e-6);
  EXPECT_NEAR(pose.getY(), y, 1e-6);
  EXPECT_NEAR(pose.getTh(), th, 1e-6);
}

OvTime timeAt(time_t sec, int msec)
{
  OvTime time;
  time.setSec(sec);
  time.setMSec(msec);
  return time;
}
} // namespace

TEST(OvSensorReadingTest, FreshReadingHoldsTheStartValuesAndTheSensorGeometry)
{
  OvSensorReading reading(30, 40, 90);
  EXPECT_EQ(reading.getRange(), 5000u);
  EXPECT_EQ(reading.getCounterTaken(), 0u);
  // A fresh reading stores counter 0, so it counts as new for cycle 0 although no data has arrived
  // yet.
  EXPECT_TRUE(reading.isNew(0));
  expectPoseSensorReading(reading.getPose(), -1, -1, 0);
  expectPoseSensorReading(reading.getLocalPose(), 0, 0, 0);
  expectPoseSensorReading(reading.getPoseTaken(), -1, -1, -1);
  expectPoseSensorReading(reading.getEncoderPoseTaken(), 0, 0, 0);
  expectPoseSensorReading(reading.getSensorPosition(), 30, 40, 90);
  // The cosine of 90 degrees computed in doubles is a tiny nonzero number, so these need a
  // tolerance instead of exact equality.
  EXPECT_NEAR(reading.getSensorCos(), 0, 1e-12);
  EXPECT_NEAR(reading.getSensorSin(), 1, 1e-12);
  // The distance is from the robot's centre to the sensor: sqrt(30 * 30 + 40 * 40) = 50.
  EXPECT_NEAR(reading.getSensorDistance(), 50, 1e-9);
  EXPECT_NEAR(reading.getSensorAngleFromCenter(), std::atan2(40.0, 30.0) * 180 / M_PI, 1e-9);
  EXPECT_FALSE(reading.getIgnoreThisReading());
  EXPECT_EQ(reading.getExtraInt(), 0);
  EXPECT_FALSE(reading.getAdjusted());
}

TEST(OvSensorReadingTest, NewDataPlacesTheReadingAlongTheSensorAxisAndIntoTheWorld)
{
  OvSensorReading reading(100, 50, 90);
  // The flag is raised first so that the check after newData proves it was cleared, not merely
  // never set.
  reading.setAdjusted(true);
  const OvPose robotPose(1000, 2000, 90);
  const OvPose encoderPose(7, 8, 9);
  OvTransform toGlobal;
  toGlobal.setTransform(robotPose);
  const OvTime taken = timeAt(1234, 567);

  reading.newData(400, robotPose, encoderPose, toGlobal, 42, taken, true, 17);

  EXPECT_EQ(reading.getRange(), 400u);
  EXPECT_EQ(reading.getCounterTaken(), 42u);
  // isNew is true just for the counter stored with the data; the next cycle's number, 43, already
  // makes the reading old.
  EXPECT_TRUE(reading.isNew(42));
  EXPECT_FALSE(reading.isNew(43));
  // The sensor sits at (100, 50) facing 90 degrees, so a range of 400 runs along +y and ends at
  // (100, 50 + 400). The local heading stays 0.
  expectPoseSensorReading(reading.getLocalPose(), 100, 450, 0);
  // (100, 450) turned by 90 degrees is (-450, 100), then moved by (1000, 2000).
  expectPoseSensorReading(reading.getPose(), 550, 2100, 90);
  expectPoseSensorReading(reading.getPoseTaken(), 1000, 2000, 90);
  expectPoseSensorReading(reading.getEncoderPoseTaken(), 7, 8, 9);
  EXPECT_EQ(reading.getTimeTaken().getSeconds(), 1234);
  EXPECT_EQ(reading.getTimeTaken().getMilliseconds(), 567);
  EXPECT_TRUE(reading.getIgnoreThisReading());
  EXPECT_EQ(reading.getExtraInt(), 17);
  EXPECT_FALSE(reading.getAdjusted());

  reading.setAdjusted(true);
  // Leaving out the last two arguments must overwrite the earlier true and 17 with false and 0; a
  // reading that kept the old values would carry them into the next cycle.
  reading.newData(300, robotPose, encoderPose, toGlobal, 43, taken);
  EXPECT_FALSE(reading.getAdjusted());
  EXPECT_FALSE(reading.getIgnoreThisReading());
  EXPECT_EQ(reading.getExtraInt(), 0);
}

TEST(OvSensorReadingTest, NewDataXYTakesTheWholeMillimetresOfTheOffset)
{
  struct Case
  {
    double dx, dy;
    unsigned int range;
  };
  // The range is the length of (dx, dy) with the fraction cut off, not rounded: 50.72 gives 50 and
  // 999.999 gives 999. Negative offsets still give a positive range.
  const Case cases[] = {
    {3, 4, 5},
    {-30, -40, 50},
    {30, 40.9, 50}, // 50.72...
    {0, 0, 0},
    {0, -999.999, 999},
  };
  const OvPose robotPose(10, 20, 0);
  OvTransform toGlobal;
  toGlobal.setTransform(robotPose);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    // The 45 degree heading must have no effect here: newDataXY adds the offset to the sensor
    // position as it stands, without turning it.
    OvSensorReading reading(100, -50, 45);
    reading.setAdjusted(true);
    reading.newDataXY(c.dx, c.dy, robotPose, OvPose(), toGlobal, 5, OvTime(), false, 3);
    EXPECT_EQ(reading.getRange(), c.range);
    expectPoseSensorReading(reading.getLocalPose(), 100 + c.dx, -50 + c.dy, 0);
    // The robot is at (10, 20) with heading 0, so the world pose is the local one shifted: 10 +
    // 100 = 110 and 20 - 50 = -30, plus the offset.
    expectPoseSensorReading(reading.getPose(), 110 + c.dx, -30 + c.dy, 0);
    EXPECT_EQ(reading.getCounterTaken(), 5u);
    EXPECT_EQ(reading.getExtraInt(), 3);
    EXPECT_FALSE(reading.getAdjusted());
  }
}

TEST(OvSensorReadingTest, SensorPositionChangesOnlyWhenItMovesOrIsForced)
{
  struct Case
  {
    const char *what;
    double x, y, th;
    bool force;
    bool changes;
  };
  // A heading difference of 0.000005 degrees is treated as no move unless forced, while 0.001
  // counts. The position is compared more strictly: a shift of 0.000001 in x is already a change.
  const Case cases[] = {
    {"same position", 10, 20, 90, false, false},
    {"heading 0.000005 off", 10, 20, 90.000005, false, false},
    {"heading 0.000005 off, forced", 10, 20, 90.000005, true, true},
    {"heading 0.001 off", 10, 20, 90.001, false, true},
    {"x moved slightly", 10.000001, 20, 90, false, true},
    {"y moved", 10, 21, 90, false, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvSensorReading reading(10, 20, 90);
    const double cosBefore = reading.getSensorCos();
    reading.setSensorPosition(c.x, c.y, c.th, c.force);
    // On a change the cosine, distance and angle from the centre must be recomputed along with the
    // position; stale ones would place later readings wrongly.
    if (c.changes)
    {
      EXPECT_EQ(reading.getSensorX(), c.x);
      EXPECT_EQ(reading.getSensorY(), c.y);
      EXPECT_DOUBLE_EQ(reading.getSensorTh(), c.th);
      EXPECT_DOUBLE_EQ(reading.getSensorCos(), std::cos(c.th * M_PI / 180));
      EXPECT_DOUBLE_EQ(reading.getSensorDistance(), std::sqrt(c.x * c.x + c.y * c.y));
      EXPECT_DOUBLE_EQ(reading.getSensorAngleFromCenter(), std::atan2(c.y, c.x) * 180 / M_PI);
    }
    else
    {
      EXPECT_EQ(reading.getSensorX(), 10);
      EXPECT_EQ(reading.getSensorY(), 20);
      EXPECT_EQ(reading.getSensorTh(), 90);
      EXPECT_EQ(reading.getSensorCos(), cosBefore);
    }
  }
}

TEST(OvSensorReadingTest, MovedSensorPlacesLaterReadingsFromItsNewPosition)
{
  OvSensorReading reading(0, 0, 0);
  // Facing 180 degrees from (-100, 0), a range of 50 points further along -x and ends at -150. The
  // old position and heading would have given +50.
  reading.setSensorPosition(-100, 0, 180);
  reading.newData(50, OvPose(), OvPose(), OvTransform(), 1, OvTime());
  expectPoseSensorReading(reading.getLocalPose(), -150, 0, 0);
}

TEST(OvSensorReadingTest, CopiesCarryEveryFieldAndSelfAssignmentKeepsThem)
{
  OvSensorReading original(10, 20, 30);
  OvTransform toGlobal;
  toGlobal.setTransform(OvPose(500, 600, -90));
  original.newData(250, OvPose(500, 600, -90), OvPose(1, 2, 3), toGlobal, 9, timeAt(77, 88), true, -4);
  original.setAdjusted(true);

  // Mixes literals with values read from the original. The literals also catch a copy operation
  // that damages its source, which a comparison of the two objects alone would miss.
  auto expectLikeOriginal = [&](const OvSensorReading &copy) {
    EXPECT_EQ(copy.getRange(), 250u);
    EXPECT_EQ(copy.getCounterTaken(), 9u);
    expectPoseSensorReading(copy.getPose(), original.getX(), original.getY(), original.getPose().getTh());
    expectPoseSensorReading(copy.getLocalPose(), original.getLocalX(), original.getLocalY(), 0);
    expectPoseSensorReading(copy.getPoseTaken(), 500, 600, -90);
    expectPoseSensorReading(copy.getEncoderPoseTaken(), 1, 2, 3);
    expectPoseSensorReading(copy.getSensorPosition(), 10, 20, 30);
    EXPECT_EQ(copy.getSensorCos(), original.getSensorCos());
    EXPECT_EQ(copy.getSensorSin(), original.getSensorSin());
    EXPECT_EQ(copy.getSensorDistance(), original.getSensorDistance());
    EXPECT_EQ(copy.getSensorAngleFromCenter(), original.getSensorAngleFromCenter());
    EXPECT_EQ(copy.getTimeTaken().getSeconds(), 77);
    EXPECT_EQ(copy.getTimeTaken().getMilliseconds(), 88);
    EXPECT_TRUE(copy.getIgnoreThisReading());
    EXPECT_EQ(copy.getExtraInt(), -4);
    EXPECT_TRUE(copy.getAdjusted());
  };

  OvSensorReading constructed(original);
  expectLikeOriginal(constructed);

  // Starts with a different geometry, so the assignment has to replace the sensor values as well
  // as the reading data.
  OvSensorReading assigned(-5, -5, -5);
  assigned = original;
  expectLikeOriginal(assigned);

  // Source and target are the same object here, so an assignment that reset its target before
  // copying would lose the values.
  OvSensorReading &alias = assigned;
  assigned = alias;
  expectLikeOriginal(assigned);
}

TEST(OvSensorReadingTest, TransformsMoveOnlyTheirOwnPoses)
{
  OvSensorReading reading(100, 0, 0);
  // A default OvTransform changes nothing: the sensor at 100 plus a range of 100 gives 200 both
  // locally and in the world.
  reading.newData(100, OvPose(0, 0, 0), OvPose(10, 0, 0), OvTransform(), 1, OvTime());
  expectPoseSensorReading(reading.getPose(), 200, 0, 0);

  OvTransform turnAndShift;
  turnAndShift.setTransform(OvPose(1000, 0, 90));
  // Turning (200, 0) by 90 degrees gives (0, 200), and the shift makes it (1000, 200). The pose
  // where the reading was taken moves too, from the origin to (1000, 0), while the encoder and
  // local poses stay put.
  reading.applyTransform(turnAndShift);
  expectPoseSensorReading(reading.getPose(), 1000, 200, 90);
  expectPoseSensorReading(reading.getPoseTaken(), 1000, 0, 90);
  expectPoseSensorReading(reading.getEncoderPoseTaken(), 10, 0, 0);
  expectPoseSensorReading(reading.getLocalPose(), 200, 0, 0);

  // The encoder pose (10, 0) turns into (0, 10) and shifts to (1000, 10). The world poses must not
  // be transformed a second time.
  reading.applyEncoderTransform(turnAndShift);
  expectPoseSensorReading(reading.getEncoderPoseTaken(), 1000, 10, 90);
  expectPoseSensorReading(reading.getPose(), 1000, 200, 90);
  expectPoseSensorReading(reading.getPoseTaken(), 1000, 0, 90);
}
