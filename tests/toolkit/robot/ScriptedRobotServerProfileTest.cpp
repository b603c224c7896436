// The scripted robot server's mapped and moving robot, as a real networked
// toolkit receives it over loopback: the map that the program tests and the
// screenshot script show, the circle the robot drives on it, and the robot
// with every feature that fills the client's tool bars and status bar.

#include "OvQCommMonitorData.h"
#include "OvQDockingStatusData.h"
#include "OvQMapData.h"
#include "OvQMappingStatusData.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"

#include "RobotToolkitTestSupport.h"

#include "OvClientBase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QString>

#include <string>
#include <vector>

namespace
{

typedef ScriptedRobotServer::Circle Circle;
typedef ScriptedRobotServer::RobotUpdate RobotUpdate;

class ScriptedRobotServerProfileTest : public RobotToolkitTest
{
protected:
  void TearDown() override
  {
    RobotToolkitTest::TearDown();
    // The map data the robot made goes with the test.
    deleteServedMap();
  }

  /// Ends the toolkit's start-up as the program does once its main window
  /// is up: until then the robot's pose requests are held.
  bool completeStartup()
  {
    if (toolkit->getRobotData() == nullptr)
      return false;
    static_cast<OvQRobotToolkit *>(toolkit)->setStartupComplete();
    return true;
  }

  /// Runs the GUI thread's events until the moving robot has sent count
  /// poses in all.
  bool waitMotionSteps(long count) { return waitGui([&] { return server.motionSteps() >= count; }); }

  /// What the server received, for failure messages.
  std::string requestText() const
  {
    std::string text;
    for (const std::string &entry : server.requestLog())
      text += entry + "; ";
    return text;
  }

  /// The step of the circle whose pose the robot data holds now; -1 for a
  /// pose the circle does not have.
  long robotStep(const Circle &circle)
  {
    OvQRobotData *data = toolkit->getRobotData();
    if (data == nullptr)
      return -1;
    int x = 0;
    int y = 0;
    double th = 0;
    data->getPose(&x, &y, &th);
    for (long step = 0; step < circle.stepsPerTurn(); ++step)
    {
      const RobotUpdate pose = circle.pose(step);
      if (pose.x == x && pose.y == y && pose.th == th)
        return step;
    }
    return -1;
  }
};

TEST(ScriptedRobotCircleTest, PosesGoAnticlockwiseRoundTheCircleFacingAlongIt)
{
  Circle circle;
  circle.centerX = 1000;
  circle.centerY = -2000;
  circle.radius = 500;
  circle.stepDegrees = 90.0;
  struct Expected
  {
    long step;
    std::int32_t x;
    std::int32_t y;
    std::int16_t th;
  };
  const Expected table[] = {
      {0, 1500, -2000, 90},  {1, 1000, -1500, 180}, {2, 500, -2000, -90},
      {3, 1000, -2500, 0},   {4, 1500, -2000, 90},  {9, 1000, -1500, 180},
  };
  EXPECT_EQ(circle.stepsPerTurn(), 4);
  for (const Expected &expected : table)
  {
    const RobotUpdate pose = circle.pose(expected.step);
    EXPECT_EQ(pose.x, expected.x) << "step " << expected.step;
    EXPECT_EQ(pose.y, expected.y) << "step " << expected.step;
    EXPECT_EQ(pose.th, expected.th) << "step " << expected.step;
  }

  // The known circle stays inside the known map's room, away from its walls.
  const Circle known = ScriptedRobotServer::knownCircle();
  for (long step = 0; step < known.stepsPerTurn(); ++step)
  {
    const RobotUpdate pose = known.pose(step);
    EXPECT_TRUE(pose.x > 500 && pose.x < 6500 && pose.y > 500 && pose.y < 5500) << "step " << step;
  }

  // A step that is no step at all still gives a sequence.
  circle.stepDegrees = 0.0;
  EXPECT_EQ(circle.stepsPerTurn(), 1);
  EXPECT_EQ(circle.pose(7).x, 1500);
}

TEST_F(ScriptedRobotServerProfileTest, TheMappedProfileServesTheRoomWithItsGoalsByName)
{
  ScriptedRobotServer::Profile profile;
  profile.hasMap = true;
  server.offerRobotProfile(profile);
  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(waitGui([&] { return statusMessages.contains(QStringLiteral("Map download complete")); }))
      << statusMessages.join(QStringLiteral(" | ")).toStdString();

  OvQMapData *mapData = toolkit->getMapData();
  ASSERT_NE(mapData, nullptr);
  EXPECT_EQ(mapData->mapId().text(), QString::fromStdString(ScriptedRobotServer::knownMapName()));
  EXPECT_EQ(mapData->numPoints(nullptr), 8);
  EXPECT_EQ(mapData->minPos(nullptr), QPoint(0, 0));
  EXPECT_EQ(mapData->maxPos(nullptr), QPoint(8000, 6000));
  for (const char *name : {"Kitchen", "Office", "Lobby", "Dock"})
    EXPECT_NE(mapData->findObject(QString::fromLatin1(name), true), nullptr) << name;
  // The plain robot stands still where it always stood.
  const RobotUpdate known = ScriptedRobotServer::knownUpdate();
  int x = 0;
  int y = 0;
  double th = 0;
  toolkit->getRobotData()->getPose(&x, &y, &th);
  EXPECT_EQ(x, known.x);
  EXPECT_EQ(y, known.y);
}

TEST_F(ScriptedRobotServerProfileTest, TheMovingRobotSendsTheCirclesPosesInTurnAtTheClientsInterval)
{
  ScriptedRobotServer::Profile profile;
  profile.isMoving = true;
  server.offerRobotProfile(profile);
  const Circle circle = ScriptedRobotServer::knownCircle();
  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(completeStartup());

  // The robot data holds one pose of the circle after another, forward.
  long first = -1;
  ASSERT_TRUE(waitGui([&] { return (first = robotStep(circle)) >= 0; }))
      << "no pose of the circle arrived; " << requestText();
  long later = -1;
  ASSERT_TRUE(waitGui([&] {
    later = robotStep(circle);
    return later >= 0 && later != first;
  })) << "the robot stayed at step " << first;
  const long advance = (later - first + circle.stepsPerTurn()) % circle.stepsPerTurn();
  EXPECT_TRUE(advance > 0 && advance < circle.stepsPerTurn() / 2) << first << " then " << later;
  EXPECT_TRUE(server.waitForMotionSteps(later + 1));
  // At the interval the client asked for: the robot data's own.
  ASSERT_FALSE(server.repeatingIntervals("update").empty());
  EXPECT_EQ(server.repeatingIntervals("update").back(), 100);
}

TEST_F(ScriptedRobotServerProfileTest, TheMovingRobotStopsWithTheRequestAndGoesOnWhereItStopped)
{
  ScriptedRobotServer::Profile profile;
  profile.isMoving = true;
  server.offerRobotProfile(profile);
  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(completeStartup());
  ASSERT_TRUE(waitMotionSteps(3)) << requestText();

  OvClientBase *client = toolkit->getClientBase();
  ASSERT_NE(client, nullptr);
  client->stopRequesting("update");
  ASSERT_TRUE(server.waitForStops("update"));
  // The server handles what it receives in order: once a request sent after
  // the stop was seen, the stop was handled, and no further pose leaves in
  // the next three intervals.
  const size_t onceBefore = server.onceCount("update");
  client->requestOnce("update", nullptr);
  ASSERT_TRUE(server.waitForOnce("update", onceBefore + 1));
  const long stoppedAt = server.motionSteps();
  EXPECT_FALSE(server.waitForMotionSteps(stoppedAt + 1, 300));

  client->requestRepeating("update", 50);
  EXPECT_TRUE(waitMotionSteps(stoppedAt + 3));
  EXPECT_EQ(server.repeatingIntervals("update").back(), 50);
  // The robot data goes on from where the drive stopped.
  const Circle circle = ScriptedRobotServer::knownCircle();
  EXPECT_TRUE(waitGui([&] { return robotStep(circle) > stoppedAt; }));
}

TEST_F(ScriptedRobotServerProfileTest, TheFullProfileGivesTheClientEveryFeatureInACalmState)
{
  typedef OvQRobotCommands C;
  typedef OvQRobotStatusData S;
  ScriptedRobotServer::Profile profile;
  profile.isMoving = true;
  profile.hasEveryFeature = true;
  server.offerRobotProfile(profile);
  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(completeStartup());

  OvQRobotCommander *commander = toolkit->getRobotCommander();
  ASSERT_NE(commander, nullptr);
  for (int command : {C::STOP, C::DRIVE, C::RATIO_DRIVE, C::GO_TO_GOAL, C::GO_TO_POINT, C::DOCK, C::UNDOCK,
                      C::LOCALIZE_TO_POINT, C::ENABLE_MOTORS, C::SET_SAFE_DRIVE, C::SET_AUTO_DOCK,
                      C::CALL_TO_DELIVER, C::CANCEL_DELIVERY, C::START_MAPPING, C::STOP_MAPPING, C::SHUTDOWN})
    EXPECT_TRUE(commander->isCommandAvailable(command)) << "command " << command;

  // Every status channel answers, so the status comes to count as known.
  OvQRobotStatusData *status = toolkit->getRobotStatusData();
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(waitGui([&] { return status->isInitialized(); })) << requestText();
  for (int type : {S::STATUS_SAFE_DRIVE, S::STATUS_WAIT, S::STATUS_PAUSE, S::STATUS_PATH_PLANNER, S::STATUS_GOAL_NAME,
                   S::STATUS_MOTORS, S::STATUS_LOCALIZATION, S::STATUS_AUTO_DOCK, S::STATUS_DELIVERY, S::STATUS_BUSY,
                   S::STATUS_IDLE_PROCESSING})
    EXPECT_TRUE(status->isStatusAvailable(type)) << "status " << type;
  EXPECT_TRUE(status->isSafeDriveEnabled());
  EXPECT_EQ(status->getMotorsState(), 0);
  EXPECT_EQ(status->getLocalizationState(), 0);
  EXPECT_DOUBLE_EQ(status->getLocalizationScore(), 0.95);
  EXPECT_TRUE(status->isDeliveryAvailable());

  OvQDockingStatusData *docking = toolkit->getDockingStatusData();
  ASSERT_NE(docking, nullptr);
  ASSERT_TRUE(waitGui([&] { return docking->isInitialized(); })) << requestText();
  EXPECT_FALSE(docking->isForced());
  EXPECT_EQ(docking->getSecondsToShutdown(), 0);

  OvQMappingStatusData *mapping = toolkit->getMappingStatusData();
  ASSERT_NE(mapping, nullptr);
  ASSERT_TRUE(waitGui([&] { return mapping->isInitialized(); })) << requestText();
  EXPECT_FALSE(mapping->isMapping());

  // The temperature comes in every pose.
  OvQRobotData *robotData = toolkit->getRobotData();
  ASSERT_NE(robotData, nullptr);
  ASSERT_TRUE(waitGui([&] { return robotData->getTemperature() == ScriptedRobotServer::ROBOT_TEMPERATURE; }))
      << requestText();
  EXPECT_TRUE(robotData->hasTemperature());
  EXPECT_EQ(robotData->getHighTemperature(), ScriptedRobotServer::HIGH_TEMPERATURE);
  EXPECT_EQ(robotData->getShutdownTemperature(), ScriptedRobotServer::SHUTDOWN_TEMPERATURE);
  EXPECT_GE(robotStep(ScriptedRobotServer::knownCircle()), 0) << "a pose read with its temperature lands on the circle";

  // The heartbeats keep the connection rated good.
  OvQCommMonitorData *comm = toolkit->getCommMonitorData();
  ASSERT_NE(comm, nullptr);
  ASSERT_TRUE(waitGui([&] { return comm->getHeartbeatInterval() == 1000; })) << requestText();
  EXPECT_TRUE(waitGui([&] {
    return comm->getStatus(OvQCommMonitorData::COMM_TCP, OvQCommMonitorData::MONITOR_HEARTBEAT) ==
           OvQCommMonitorData::STATUS_GOOD;
  })) << requestText();
}

// The README's robot, with every feature and standing still, keeps its link
// rated good: the heartbeat it lists comes at the interval it lists whether
// the robot moves or not. An operator who watches it for 30 s watches three
// of the monitor's failure windows (10 s by default); here the failure
// threshold is brought down to the least the listed interval allows (four
// intervals), and the link is watched through three such windows.
TEST_F(ScriptedRobotServerProfileTest, TheFullRobotStandingStillKeepsItsHeartbeatRatedGood)
{
  typedef OvQCommMonitorData M;
  ScriptedRobotServer::Profile profile;
  profile.hasMap = true;
  profile.hasEveryFeature = true;
  server.offerRobotProfile(profile);
  clientPrefs()->setDegradedHeartbeatThreshold(0);
  clientPrefs()->setFailedHeartbeatThreshold(0);
  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(completeStartup());

  OvQCommMonitorData *comm = toolkit->getCommMonitorData();
  ASSERT_NE(comm, nullptr);
  ASSERT_TRUE(waitGui([&] { return comm->getHeartbeatInterval() == 1000; })) << requestText();
  const int failedMs = comm->getFailedTimeout(M::COMM_TCP, M::MONITOR_HEARTBEAT);
  ASSERT_EQ(failedMs, 4000);
  ASSERT_TRUE(waitGui([&] { return comm->getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT) == M::STATUS_GOOD; }))
      << requestText();

  QElapsedTimer watch;
  watch.start();
  int status = M::STATUS_GOOD;
  waitGui(
      [&] {
        status = comm->getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT);
        return status != M::STATUS_GOOD || watch.elapsed() >= 3 * failedMs;
      },
      3 * failedMs + 10000);
  EXPECT_EQ(status, M::STATUS_GOOD) << M::statusText(status).toStdString() << " after " << watch.elapsed()
                                    << " ms; " << requestText();
  EXPECT_GE(watch.elapsed(), 3 * failedMs);
}

} // namespace
