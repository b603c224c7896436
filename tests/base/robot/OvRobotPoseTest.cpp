#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerPackets.h"
#include "FakeRangeSource.h"
#include "OvRobot.h"
#include "RobotPacketSupport.h"

namespace
{

void expectPose(const OvPose &actual, double x, double y, double th)
{
  EXPECT_NEAR(actual.getX(), x, 1e-6);
  EXPECT_NEAR(actual.getY(), y, 1e-6);
  EXPECT_NEAR(actual.getTh(), th, 1e-6);
}

/// A robot with one sonar 100 mm ahead of its centre, looking forward,
/// that has measured 1000 mm while the robot stood at the origin.
class RobotPoseTest : public ::testing::Test
{
protected:
  RobotPoseTest() : robot("poses", true, false)
  {
    robot.getSonarTable()->setSonar(0, 100, 0, 0);
    robot.getSonarTable()->setNumSonar(1);
    robot.updateSonarReading(0, 1000, OvTime());
  }

  OvSensorReading *sonar() { return robot.getSonarReading(0); }

  OvRobot robot;
};

} // namespace

TEST_F(RobotPoseTest, MoveToCarriesStoredReadingsWithTheRobot)
{
  expectPose(sonar()->getPose(), 1100, 0, 0);

  robot.moveTo(OvPose(500, 500, 90));
  expectPose(robot.getPose(), 500, 500, 90);
  // The odometry itself is not touched.
  expectPose(robot.getEncoderPose(), 0, 0, 0);
  // The reading keeps its place relative to the robot.
  EXPECT_NEAR(sonar()->getX(), 500, 1e-6);
  EXPECT_NEAR(sonar()->getY(), 1600, 1e-6);

  // Moving to where the robot already is moves nothing.
  robot.moveTo(robot.getPose());
  EXPECT_NEAR(sonar()->getX(), 500, 1e-6);
  EXPECT_NEAR(sonar()->getY(), 1600, 1e-6);
}

TEST_F(RobotPoseTest, MoveToFromRenamesAPlace)
{
  robot.moveTo(OvPose(100, 200, 30));
  // The place called (100, 200, 30) is now called the origin.
  robot.moveTo(OvPose(0, 0, 0), OvPose(100, 200, 30));
  expectPose(robot.getPose(), 0, 0, 0);
  EXPECT_NEAR(sonar()->getX(), 1100, 1e-6);
  EXPECT_NEAR(sonar()->getY(), 0, 1e-6);

  // A place 10 mm ahead of the robot called (0, 0, 90): the robot is 10 mm
  // behind it along that heading.
  robot.moveTo(OvPose(0, 0, 90), OvPose(10, 0, 0));
  expectPose(robot.getPose(), 0, -10, 90);
}

TEST_F(RobotPoseTest, RangeSourcesAreMovedUnderTheirLock)
{
  std::vector<std::string> journal;
  FakeRangeSource laser("laser", 3000, &journal);
  robot.addRangeSource(&laser);
  EXPECT_EQ(laser.robot(), &robot);
  journal.clear();

  robot.moveTo(OvPose(500, 0, 0), false);
  EXPECT_EQ(journal, std::vector<std::string>({"laser lock", "laser transform current", "laser unlock", "laser lock",
                                               "laser transform current", "laser unlock"}));
  // The last transform takes robot coordinates into the new world frame.
  expectPose(laser.lastTransform.apply(OvPose(0, 0, 0)), 500, 0, 0);

  journal.clear();
  OvTransform shift;
  shift.setTransform(OvPose(10, 20, 0));
  robot.applyTransform(shift, true);
  EXPECT_EQ(journal, std::vector<std::string>({"laser lock", "laser transform cumulative", "laser unlock"}));
  EXPECT_NEAR(sonar()->getX(), 1610, 1e-6);
  EXPECT_NEAR(sonar()->getY(), 20, 1e-6);
  robot.remRangeSource(&laser);
}

TEST_F(RobotPoseTest, DeadReckoningAndEncoderTransform)
{
  robot.moveTo(OvPose(300, 400, 45));
  const OvPose readingBefore = sonar()->getPose();
  robot.setDeadReconPose(OvPose(-50, 60, 170));
  expectPose(robot.getEncoderPose(), -50, 60, 170);
  expectPose(robot.getPose(), 300, 400, 45);
  expectPose(robot.getEncoderTransform().apply(OvPose(-50, 60, 170)), 300, 400, 45);

  // Encoder (-50, 60, 170) is now called (0, 0, 0).
  robot.setEncoderTransform(OvPose(-50, 60, 170), OvPose(0, 0, 0));
  expectPose(robot.getPose(), 0, 0, 0);
  robot.setDeadReconPose(OvPose(0, 0, 0));
  robot.setEncoderTransform(OvPose(7, 8, -90));
  expectPose(robot.getPose(), 7, 8, -90);
  // None of them moved the stored reading.
  EXPECT_TRUE(sonar()->getPose() == readingBefore);
}

TEST_F(RobotPoseTest, ToGlobalAndToLocalAreInverses)
{
  robot.moveTo(OvPose(1000, -200, 120));
  expectPose(robot.getToGlobalTransform().apply(OvPose(0, 0, 0)), 1000, -200, 120);
  expectPose(robot.getToLocalTransform().apply(robot.getPose()), 0, 0, 0);
  const OvPose somewhere(123, 456, -33);
  expectPose(robot.getToLocalTransform().apply(robot.getToGlobalTransform().apply(somewhere)), 123, 456, -33);
}

TEST_F(RobotPoseTest, HistoriesAreTheRobotsOwnAndResetEmptiesThem)
{
  EXPECT_EQ(robot.getPoseInterpolation()->getNumberOfReadings(), 100);
  EXPECT_EQ(robot.getEncoderPoseInterpolation()->getNumberOfReadings(), 100);
  robot.setRobotParams(new ConvertingParams);
  OvTime stamp;
  ASSERT_TRUE(robot.handlePacket(motorPacket(ControllerPackets::MotorFields(), stamp).get()));
  OvPose pose;
  EXPECT_EQ(robot.getPoseInterpPosition(stamp, &pose), 1);
  robot.resetState();
  EXPECT_EQ(robot.getPoseInterpPosition(stamp, &pose), -2);
  EXPECT_EQ(robot.getEncoderPoseInterpPosition(stamp, &pose), -2);
}
