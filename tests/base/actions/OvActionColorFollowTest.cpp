#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ManualClock.h"
#include "OvActionColorFollow.h"
#include "OvCameraControl.h"
#include "OvKTRK_1_2.h"
#include "OvRobot.h"
#include "ScriptedController.h"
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

namespace
{
size_t requestsIn(const std::string &received)
{
  return static_cast<size_t>(std::count(received.begin(), received.end(), '0'));
}

// The velocities the controller was told to drive at (command 11), in order.
std::vector<int> velocitiesSent(const ScriptedController &controller)
{
  std::vector<int> velocities;
  for (const ScriptedController::Command &command : controller.commands())
    if (command.id == 11)
      velocities.push_back(command.value);
  return velocities;
}
} // namespace

// A robot connected to the motion controller follows a blob that the tracking
// server reports in the middle of the image. One answer reaches the robot in
// two pieces, the second only after the read has given up: the robot asks
// again, and when the blob is no longer reported it stops driving instead of
// following the last count it had.
TEST(ColorFollowRobotTest, AfterAnAnswerInTwoPiecesTheFollowerGoesByNewAnswersOnly)
{
  ScriptedTrackingServer server;
  ScriptedController controller;
  ScriptedControllerDevice device(controller);
  OvRobot robot("follower", true, false);
  robot.setDeviceConnection(&device);
  ASSERT_TRUE(robot.blockingConnect());
  OvKTRK_1_2 tracker;
  OvActionColorFollow follow("follow", &tracker, nullptr, 200, 160, 120);
  robot.lock();
  ASSERT_TRUE(tracker.openPort(&robot, "localhost", server.port()));
  robot.addAction(&follow, 70);
  follow.startMovement();
  robot.unlock();
  ASSERT_TRUE(waitFor([&] { return server.hasClient(); }));
  controller.clearCommands();

  const std::vector<unsigned char> centred = ScriptedTrackingServer::answer({{{500, 80, 60, 0, 0, 0, 0}}});
  server.queueAnswer(centred);
  server.queueSplitAnswer(centred, 60);
  // The cycle asks; the next one reads the answer and drives.
  robot.loopOnce();
  ASSERT_TRUE(waitFor([&] { return server.answersSent() == 1; }));
  robot.loopOnce();
  EXPECT_EQ(controller.countCommands(11, 200), 1);
  // The first piece of the next answer is there when the read starts; the
  // rest comes after it has given up.
  ASSERT_TRUE(waitFor([&] { return server.answersSent() == 2; }));
  robot.loopOnce();
  EXPECT_EQ(tracker.getNumBlobs(1), 0);
  server.sendRest();
  ASSERT_TRUE(waitFor([&] { return server.restsSent() == 1; }));

  // From now on the blob is gone. The robot runs its own cycle.
  for (int i = 0; i < 200; ++i)
    server.queueAnswer(ScriptedTrackingServer::statistics({}));
  const size_t requestsAtSplit = requestsIn(server.received());
  robot.runAsync();
  // The requests resume, and once the blob has not been seen for the
  // follower's timeout the robot is told to stop.
  EXPECT_TRUE(waitFor([&] { return requestsIn(server.received()) >= requestsAtSplit + 5; }, 5000))
      << server.received();
  // A stop sent before the drive (while the follower was still acquiring)
  // does not count: the wait is for the stop that ends the drive.
  const auto stoppedAfterDrive = [&] {
    const std::vector<int> sent = velocitiesSent(controller);
    const auto drive = std::find(sent.begin(), sent.end(), 200);
    return drive != sent.end() && std::find(drive, sent.end(), 0) != sent.end();
  };
  EXPECT_TRUE(waitFor(stoppedAfterDrive, 10000)) << ::testing::PrintToString(velocitiesSent(controller));
  const size_t requestsAtStop = requestsIn(server.received());
  EXPECT_TRUE(waitFor([&] { return requestsIn(server.received()) >= requestsAtStop + 5; }, 5000));
  robot.lock();
  robot.stopRunning(false);
  robot.unlock();
  EXPECT_EQ(robot.waitForRunExit(5000), OvRobot::WAIT_RUN_EXIT);

  // Once told to stop it is never told to drive at the old speed again.
  const std::vector<int> velocities = velocitiesSent(controller);
  const auto drive = std::find(velocities.begin(), velocities.end(), 200);
  const auto stop = std::find(drive, velocities.end(), 0);
  ASSERT_NE(stop, velocities.end());
  EXPECT_EQ(std::count(stop, velocities.end(), 200), 0);
  EXPECT_EQ(follow.getState(), OvActionColorFollow::ACQUIRING);
  robot.lock();
  robot.remAction(&follow);
  robot.disconnect();
  robot.unlock();
}
