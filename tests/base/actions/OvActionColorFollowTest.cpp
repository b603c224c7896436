#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManualClock.h"
#include "OvActionColorFollow.h"
#include "OvCameraControl.h"
#include "OvKTRK_1_2.h"
#include "OvRobot.h"
#include "ScriptedTrackingServer.h"
#include "WaitFor.h"

using Blob = ScriptedTrackingServer::Blob;

namespace
{

// Remembers what the follower asked of the camera.
class RecordingCamera : public OvCameraControl
{
public:
  void panTo(double degrees) override { calls.push_back("pan " + std::to_string(static_cast<int>(degrees))); }
  void tiltBy(double degrees) override
  {
    calls.push_back("tilt " + std::to_string(static_cast<int>(degrees)));
  }
  std::vector<std::string> calls;
};

class ColorFollowTest : public ::testing::Test
{
protected:
  ColorFollowTest() : robot("follow", true, false), follow("follow", &tracker, &camera, 250, 160, 120)
  {
    EXPECT_TRUE(tracker.openPort(&robot, "localhost", server.port()));
  }
  ~ColorFollowTest() override { robot.remSensorInterpTask("ktrk Handler"); }

  /// The tracker takes in the server's answer as its handler would.
  void report(const std::vector<std::vector<Blob>> &channels)
  {
    server.queueAnswer(ScriptedTrackingServer::answer(channels));
    const int sent = server.answersSent();
    ASSERT_TRUE(tracker.requestPacket());
    ASSERT_TRUE(waitFor([&] { return server.answersSent() > sent; }));
    ASSERT_TRUE(tracker.receiveBlobInfo());
  }

  OvActionDesired *fire() { return follow.fire(OvActionDesired()); }

  ManualClock clock;
  ScriptedTrackingServer server;
  OvRobot robot;
  OvKTRK_1_2 tracker;
  RecordingCamera camera;
  OvActionColorFollow follow;
};

} // namespace

TEST_F(ColorFollowTest, SteersTowardsTheLargestBlob)
{
  follow.startMovement();
  report({{{10, 150, 60, 0, 0, 0, 0}, {300, 140, 60, 0, 0, 0, 0}, {500, 20, 60, 0, 0, 0, 0}}});
  OvActionDesired *desired = fire();
  EXPECT_EQ(follow.getState(), OvActionColorFollow::FOLLOWING);
  EXPECT_TRUE(follow.isBlobSeen());
  EXPECT_DOUBLE_EQ(desired->getDeltaHeading(), 3.75);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 1.0);
  EXPECT_EQ(desired->getVel(), 250);
  EXPECT_EQ(follow.getLastTurn(), 1);
  EXPECT_TRUE(camera.calls.empty());

  report({{{500, 140, 60, 0, 0, 0, 0}}});
  desired = fire();
  EXPECT_DOUBLE_EQ(desired->getDeltaHeading(), -3.75);
  EXPECT_EQ(follow.getLastTurn(), 0);

  report({{{500, 90, 60, 0, 0, 0, 0}}}); // within a tenth of the centre
  desired = fire();
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getVel(), 250);
  EXPECT_EQ(follow.getLastTurn(), 2);
}

TEST_F(ColorFollowTest, ItStartsWithMovementKilled)
{
  EXPECT_FALSE(follow.getMovement());
  report({{{500, 20, 60, 0, 0, 0, 0}}});
  OvActionDesired *desired = fire();
  EXPECT_EQ(follow.getState(), OvActionColorFollow::FOLLOWING);
  EXPECT_EQ(desired->getVel(), 0);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getVelStrength(), 1.0);
  follow.startMovement();
  EXPECT_TRUE(follow.getMovement());
  follow.stopMovement();
  EXPECT_FALSE(follow.getMovement());
}

TEST_F(ColorFollowTest, TheCameraTiltsTowardsABlobFarFromTheMiddle)
{
  follow.startMovement();
  report({{{500, 80, 10, 0, 0, 0, 0}}});
  fire();
  report({{{500, 80, 110, 0, 0, 0, 0}}});
  fire();
  report({{{500, 80, 70, 0, 0, 0, 0}}});
  fire();
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"tilt 1", "tilt -1"}));
}

TEST_F(ColorFollowTest, SmallBlobsAreNotFollowedButCountAsSeen)
{
  follow.startMovement();
  report({{{500, 20, 60, 0, 0, 0, 0}}});
  fire();
  ASSERT_EQ(follow.getLastTurn(), 1);

  clock.advance(1500);
  report({{{20, 20, 60, 0, 0, 0, 0}, {5, 150, 60, 0, 0, 0, 0}}});
  OvActionDesired *desired = fire();
  EXPECT_EQ(follow.getState(), OvActionColorFollow::FOLLOWING);
  // No blob to steer by: keeps turning the way it last turned, in place.
  EXPECT_EQ(desired->getDeltaHeading(), 10);
  EXPECT_EQ(desired->getVel(), 0);

  // 3000 ms after the last large blob, but 1500 after the small ones.
  clock.advance(1500);
  report({});
  fire();
  EXPECT_EQ(follow.getState(), OvActionColorFollow::FOLLOWING);
}

TEST_F(ColorFollowTest, ALostBlobIsSearchedForOrTheRobotStops)
{
  follow.startMovement();
  report({{{500, 140, 60, 0, 0, 0, 0}}});
  fire();
  ASSERT_EQ(follow.getLastTurn(), 0);

  report({});
  clock.advance(2000);
  OvActionDesired *desired = fire();
  EXPECT_EQ(follow.getState(), OvActionColorFollow::FOLLOWING);
  EXPECT_EQ(desired->getDeltaHeading(), -10);
  EXPECT_EQ(desired->getVel(), 0);

  clock.advance(1);
  desired = fire();
  EXPECT_EQ(follow.getState(), OvActionColorFollow::ACQUIRING);
  EXPECT_FALSE(follow.isBlobSeen());
  EXPECT_EQ(desired->getDeltaHeading(), 8);
  EXPECT_EQ(desired->getVel(), 0);
  EXPECT_EQ(camera.calls, std::vector<std::string>{"pan 0"});

  follow.stopMovement();
  EXPECT_EQ(fire()->getDeltaHeading(), 0);

  follow.setAcquire(false);
  EXPECT_FALSE(follow.getAcquire());
  desired = fire();
  EXPECT_EQ(follow.getState(), OvActionColorFollow::STOPPED);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getVel(), 0);
}

TEST_F(ColorFollowTest, NothingMovesBeforeTheFirstBlobIsReported)
{
  follow.startMovement();
  report({});
  OvActionDesired *desired = fire();
  EXPECT_FALSE(follow.isBlobSeen());
  EXPECT_EQ(follow.getState(), OvActionColorFollow::ACQUIRING);
  EXPECT_EQ(desired->getVel(), 0);
}

TEST_F(ColorFollowTest, OnlyTheChosenChannelIsFollowed)
{
  EXPECT_EQ(follow.getChannel(), 1);
  EXPECT_FALSE(follow.setChannel(0));
  EXPECT_FALSE(follow.setChannel(33));
  EXPECT_EQ(follow.getChannel(), 1);
  ASSERT_TRUE(follow.setChannel(2));
  follow.startMovement();
  report({{{900, 20, 60, 0, 0, 0, 0}}, {{100, 140, 60, 0, 0, 0, 0}}});
  EXPECT_DOUBLE_EQ(fire()->getDeltaHeading(), -3.75);
}

TEST(ColorFollowWithoutTrackerTest, StandsStill)
{
  OvActionColorFollow follow("follow", nullptr, nullptr, 250, 160, 120);
  follow.startMovement();
  OvActionDesired *desired = follow.fire(OvActionDesired());
  ASSERT_NE(desired, nullptr);
  EXPECT_EQ(follow.getState(), OvActionColorFollow::STOPPED);
  EXPECT_EQ(desired->getVel(), 0);
  EXPECT_EQ(desired->getVelStrength(), 1.0);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 1.0);
}
