// The built program on an X display (a virtual one of the test's own),
// against the scripted robot server program serving a small map and a robot
// that drives a circle on it: the main window opens on the robot, its map
// view shows the map, and the robot's map item stands at the served pose and
// follows it. The window's picture is kept in the build tree.

#include "ClientProgramRun.h"
#include "ScriptedRobotServer.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/// One "robot: <x> <y> <th> <inView>" line of the driver.
struct RobotSample
{
  double x = 0;
  double y = 0;
  double th = 0;
  bool isInView = false;
};

std::vector<RobotSample> robotSamples(const ClientProgramRun &run)
{
  std::vector<RobotSample> samples;
  for (const QString &line : run.report())
  {
    if (!line.startsWith(QLatin1String("robot: ")))
      continue;
    const QStringList fields = line.mid(7).split(QLatin1Char(' '));
    if (fields.size() != 4)
      continue;
    samples.push_back({fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(),
                       fields[3] == QLatin1String("1")});
  }
  return samples;
}

double headingDifference(double a, double b)
{
  double difference = std::fmod(std::fabs(a - b), 360.0);
  return difference > 180.0 ? 360.0 - difference : difference;
}

/// The step of the circle whose pose the sample shows (within 1 mm and 1
/// degree), or -1 for a sample that shows no pose the server sends.
long servedStep(const ScriptedRobotServer::Circle &circle, const RobotSample &sample)
{
  for (long step = 0; step < circle.stepsPerTurn(); ++step)
  {
    const ScriptedRobotServer::RobotUpdate pose = circle.pose(step);
    if (std::hypot(sample.x - pose.x, sample.y - pose.y) <= 1.0 && headingDifference(sample.th, pose.th) <= 1.0)
      return step;
  }
  return -1;
}

} // namespace

TEST(ProgramOnMapTest, TheRobotItemStandsAtTheServedPoseOnTheMapAndFollowsIt)
{
  if (!XvfbDisplay::isAvailable())
    GTEST_SKIP() << XvfbDisplay::missingReason();
  XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.start()) << xvfb.error().toStdString();

  ClientProgramRun run(ClientProgramRun::builtPaths());
  run.setServerOptions({QStringLiteral("--map"), QStringLiteral("--move")});
  ASSERT_TRUE(run.startServers(1));
  run.setDisplay(xvfb.display());
  const int posesWanted = 6;
  const QString screenshot = QStringLiteral(TOLVANE_SCREENSHOT_DIR) + "/program-on-map.png";
  QFile::remove(screenshot);
  run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_SCREENSHOT"), screenshot);
  run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_POSES"), QString::number(posesWanted));
  run.setScript("watch:operator:any");

  ASSERT_EQ(run.run({run.serverText(0)}, 120000), 0) << run.explain();

  EXPECT_TRUE(run.reportValue("window: ").startsWith("Tolvane - ")) << run.explain();
  // The map view shows the served map: its points, and an extent that holds
  // the room (items of the map beyond it widen it).
  const QStringList map = run.reportValue("map: ").split(QLatin1Char(' '));
  ASSERT_EQ(map.size(), 5) << run.explain();
  EXPECT_EQ(map[0], "8");
  EXPECT_TRUE(map[1].toInt() <= 0 && map[2].toInt() <= 0 && map[3].toInt() >= 8000 && map[4].toInt() >= 6000)
      << run.explain();

  const ScriptedRobotServer::Circle circle = ScriptedRobotServer::knownCircle();
  const std::vector<RobotSample> samples = robotSamples(run);
  ASSERT_EQ(samples.size(), size_t(posesWanted)) << run.explain();
  std::vector<long> steps;
  for (const RobotSample &sample : samples)
  {
    const long step = servedStep(circle, sample);
    EXPECT_GE(step, 0) << "the robot item stands where the server never put the robot: " << sample.x << " "
                       << sample.y << " " << sample.th << "\n"
                       << run.explain();
    EXPECT_TRUE(sample.isInView) << "the robot item is outside the map view at " << sample.x << " " << sample.y;
    steps.push_back(step);
  }
  // Each later item pose is a later pose of the drive: the item follows the
  // robot forward (poses in between may pass unseen), never back.
  for (size_t i = 1; i < steps.size(); ++i)
  {
    const long advance = (steps[i] - steps[i - 1] + circle.stepsPerTurn()) % circle.stepsPerTurn();
    EXPECT_TRUE(advance > 0 && advance < circle.stepsPerTurn() / 2)
        << "pose step " << steps[i - 1] << " was followed by step " << steps[i] << "\n"
        << run.explain();
  }

  // The window's picture, kept for the eye.
  const QString shotLine = run.reportValue("screenshot: ");
  ASSERT_TRUE(shotLine.startsWith(screenshot + " ")) << run.explain();
  QImage image(screenshot);
  ASSERT_FALSE(image.isNull()) << screenshot.toStdString();
  EXPECT_EQ(shotLine.mid(screenshot.size() + 1), QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 3; y += 7)
    for (int x = 0; x < image.width() && colours.size() < 3; x += 7)
      colours.insert(image.pixel(x, y));
  EXPECT_GE(colours.size(), 3) << "the main window's picture is blank";
  std::printf("screenshot of the main window on the map: %s\n", qPrintable(screenshot));
  RecordProperty("screenshot", screenshot.toStdString());
}
