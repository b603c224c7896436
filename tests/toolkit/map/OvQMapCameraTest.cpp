#include "OvQMapCamera.h"

#include "OvQCameraData.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"
#include "OvQRobotData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RecordingPainter.h"

#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

const int ROBOT_ID = 72;

int screenDegrees(const PaintCall &line)
{
  const QPolygonF points = line.devicePoints();
  const QPointF delta = points[1] - points[0];
  const int degrees = static_cast<int>(std::lround(std::atan2(delta.y(), delta.x()) * 180 / M_PI));
  return degrees == -180 ? 180 : degrees;
}

/// A map over map data with the robot item of robot ROBOT_ID (500 x 500 at
/// (1000, 2000), heading 0, secondary colour green) in layer 50, the
/// robot's camera data, and a 400 x 300 view centred on the robot at zoom
/// 1/8. Camera items are red.
class OvQMapCameraTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    robotData.setName(QStringLiteral("robot"));
    robotData.setPose(1000, 2000, 0);
    robotData.setInitialized(true);
    cameraData.setPanTiltZoom(0, 0, 1);
    cameraData.setInitialized(true);
    map = new OvQMap(&mapData, nullptr, "cameraTestMap");
    view.updateScreenRect(QSize(400, 300));
    view.setZoom(OvQ::DoublePoint{1000, 2000}, 0.125);
  }

  void TearDown() override
  {
    delete map;
    processPostedEvents();
  }

  OvQMapRobot *addRobot()
  {
    robot = new OvQMapRobot(&robotData, &robotPrefs, map, 50);
    return robot;
  }

  QVector<PaintCall> paintCamera(OvQMapCamera *camera)
  {
    RecordingPaintDevice device(QSize(400, 300));
    {
      QPainter painter(&device);
      camera->paint(&view, view.worldRect(), &painter, 1);
    }
    return device.calls();
  }

  OvQMapData mapData;
  OvQRobotData robotData{ROBOT_ID, nullptr};
  OvQCameraData cameraData{ROBOT_ID, QStringLiteral("cam")};
  OvQMapItemUserPrefs robotPrefs{QStringLiteral("cameraTestRobot"), QColor(Qt::blue),
                                 QColor(Qt::green), 0, false};
  OvQMapItemUserPrefs prefs{QStringLiteral("cameraTest"), QColor(Qt::red), 0, false};
  OvQMap *map = nullptr;
  QPointer<OvQMapRobot> robot;
  OvQMapView view{nullptr};
};

TEST_F(OvQMapCameraTest, FindsTheRobotItemOfItsRobotAndTakesItsArea)
{
  // Before the robot item exists: no area, nothing drawn.
  auto *camera = new OvQMapCamera(&cameraData, &prefs, map, 51);
  EXPECT_EQ(camera->cameraData(), &cameraData);
  EXPECT_FALSE(camera->observesOnlyWhenVisible());
  EXPECT_EQ(camera->color(), QColor(Qt::red));
  EXPECT_EQ(camera->robotItem(), nullptr);
  const OvQ::DoubleRect none = camera->boundingRect();
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.right, 0);
  EXPECT_TRUE(paintCamera(camera).isEmpty());

  addRobot();
  camera->handleDataChanged();
  EXPECT_EQ(camera->robotItem(), robot.data());
  const OvQ::DoubleRect robotArea = robot->boundingRect();
  EXPECT_DOUBLE_EQ(camera->boundingRect().left, robotArea.left);
  EXPECT_DOUBLE_EQ(camera->boundingRect().bottom, robotArea.bottom);

  // The area is the robot's as of the camera's last change.
  robotData.setPose(5000, 5000, 0);
  robot->handleDataChanged();
  EXPECT_DOUBLE_EQ(camera->boundingRect().left, robotArea.left);
  camera->handleDataChanged();
  EXPECT_DOUBLE_EQ(camera->boundingRect().left, robot->boundingRect().left);
}

TEST_F(OvQMapCameraTest, PointsWhereTheCameraPansOverTheRobotsHeadingLine)
{
  addRobot();
  auto *camera = new OvQMapCamera(&cameraData, &prefs, map, 51);
  ASSERT_EQ(camera->robotItem(), robot.data());

  const QVector<PaintCall> calls = paintCamera(camera);
  ASSERT_EQ(calls.size(), 3);
  // Width 500 on 62.5 pixels: h = 32.25, stem t = 21.5, bar at 1 - t.
  EXPECT_EQ(calls[0].points, QPolygonF({QPointF(0, 0), QPointF(0, -21)}));
  EXPECT_EQ(calls[1].points, QPolygonF({QPointF(-10, -20), QPointF(10, -20)}));
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(calls[i].kind, PaintCall::Line);
    EXPECT_EQ(calls[i].pen.color(), QColor(Qt::red));
    EXPECT_EQ(calls[i].pen.width(), 2);
  }
  // The robot's heading line, front 31.25 ahead, in its prefs' secondary
  // colour.
  EXPECT_EQ(calls[2].points, QPolygonF({QPointF(0, 0), QPointF(0, -31)}));
  EXPECT_EQ(calls[2].pen.color(), QColor(Qt::green));
  EXPECT_EQ(calls[2].pen.width(), 2);
  // At the robot's screen position.
  const OvQ::DoublePoint screen = view.worldToScreen(robot->position());
  EXPECT_EQ(calls[0].devicePoints()[0], QPointF(screen.x, screen.y));

  struct Case
  {
    double heading;
    double pan;
    int cameraDegrees;
    int headingDegrees;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      // along the robot's heading (east)
      {0, 90, 90, 0},    // across it
      {90, 0, -90, -90}, // the robot looks north: up the screen
      {90, -90, 180, -90},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " pan " << c.pan);
    robotData.setPose(1000, 2000, c.heading);
    robot->handleDataChanged();
    cameraData.setPanTiltZoom(c.pan, 0, 1);
    camera->handleDataChanged();
    EXPECT_DOUBLE_EQ(camera->pan(), c.pan);
    const QVector<PaintCall> turned = paintCamera(camera);
    ASSERT_EQ(turned.size(), 3);
    EXPECT_EQ(screenDegrees(turned[0]), c.cameraDegrees);
    EXPECT_EQ(screenDegrees(turned[2]), c.headingDegrees);
  }
}

TEST_F(OvQMapCameraTest, RobotLengthOnTheScreenDecidesWhetherAndHowThickItIsDrawn)
{
  addRobot();
  auto *camera = new OvQMapCamera(&cameraData, &prefs, map, 51);
  struct Case
  {
    double robotLength; // on 1/8 of a pixel a unit
    int penWidth;       // 0: nothing drawn
  };
  // The robot item's minimum detail pixels are 10: from 40 pixels 2 wide.
  const Case cases[] = {{72, 0}, {80, 1}, {312, 1}, {320, 2}, {500, 2}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.robotLength);
    robot->setRobotLength(c.robotLength);
    const QVector<PaintCall> calls = paintCamera(camera);
    if (c.penWidth == 0)
    {
      EXPECT_TRUE(calls.isEmpty());
      continue;
    }
    ASSERT_EQ(calls.size(), 3);
    for (const PaintCall &call : calls)
      EXPECT_EQ(call.pen.width(), c.penWidth);
  }
}

TEST_F(OvQMapCameraTest, DrawsNothingWithoutCurrentDataOrALiveRobotItem)
{
  addRobot();
  auto *camera = new OvQMapCamera(&cameraData, &prefs, map, 51);
  ASSERT_EQ(paintCamera(camera).size(), 3);

  cameraData.setInitialized(false);
  EXPECT_TRUE(paintCamera(camera).isEmpty());
  cameraData.setInitialized(true);

  // The robot item deleted: nothing drawn through it, no area once the
  // camera recomputes.
  ASSERT_TRUE(map->removeItem(robot, true));
  ASSERT_TRUE(robot.isNull());
  EXPECT_EQ(camera->robotItem(), nullptr);
  EXPECT_TRUE(paintCamera(camera).isEmpty());
  camera->handleDataChanged();
  EXPECT_EQ(camera->boundingRect().right, 0);

  // A new robot item on the map is found again.
  addRobot();
  camera->handleDataChanged();
  EXPECT_EQ(camera->robotItem(), robot.data());
  EXPECT_EQ(paintCamera(camera).size(), 3);

  // Taken off the map (not deleted), it no longer places the camera.
  ASSERT_TRUE(map->removeItem(robot, false));
  std::unique_ptr<OvQMapRobot> removed(robot.data());
  EXPECT_TRUE(paintCamera(camera).isEmpty());
  camera->handleDataChanged();
  EXPECT_EQ(camera->robotItem(), nullptr);
}

TEST_F(OvQMapCameraTest, WithoutCameraDataTheItemIsInert)
{
  QtMessageCapture messages;
  OvQMapCamera camera(nullptr, &prefs, nullptr, 51);
  EXPECT_TRUE(messages.contains("cameraData != NULL"));
  EXPECT_EQ(camera.cameraData(), nullptr);
  camera.computeBoundingRect();
  EXPECT_EQ(camera.boundingRect().right, 0);
  EXPECT_TRUE(paintCamera(&camera).isEmpty());
}

TEST_F(OvQMapCameraTest, ShapeIsAT)
{
  OvQMapCamera camera(&cameraData, &prefs, nullptr, 51);
  RecordingPaintDevice device;
  {
    QPainter painter(&device);
    camera.drawShape(OvQ::DoublePoint{100, 100}, 40, 40, &painter, 1);
  }
  const QVector<PaintCall> calls = device.callsOf(PaintCall::Line);
  ASSERT_EQ(calls.size(), 2) << device.describe();
  // h = 20, q = 10: the stem from 90 to 110, the bar across its end.
  EXPECT_EQ(calls[0].points, QPolygonF({QPointF(100, 90), QPointF(100, 110)}));
  EXPECT_EQ(calls[1].points, QPolygonF({QPointF(90, 110), QPointF(111, 110)}));
  EXPECT_EQ(calls[0].pen.color(), QColor(Qt::red));
  EXPECT_EQ(calls[0].pen.width(), 2);
}

TEST_F(OvQMapCameraTest, CloneTakesCameraDataOnly)
{
  OvQMapCamera camera(&cameraData, &prefs, nullptr, 51);
  camera.setSelectable(false);
  OvQCameraData other(ROBOT_ID, QStringLiteral("other"));
  std::unique_ptr<OvQMapCoordItem> forOther(camera.clone(&other));
  ASSERT_NE(forOther, nullptr);
  EXPECT_EQ(qobject_cast<OvQMapCamera *>(forOther.get())->cameraData(), &other);
  EXPECT_EQ(forOther->userPrefs(), &prefs);
  EXPECT_EQ(forOther->layer(), 51);
  EXPECT_FALSE(forOther->isSelectable());
  EXPECT_FALSE(forOther->isVisible());

  OvQPoseData pose(ROBOT_ID, OvQPoseData::HEADING_OPTIONAL);
  QtMessageCapture messages;
  EXPECT_EQ(camera.clone(&pose), nullptr);
  EXPECT_TRUE(messages.contains("OvQMapCamera::clone() given subject was not camera data"));
}

} // namespace
