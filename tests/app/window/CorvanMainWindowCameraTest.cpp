// The camera pane of the main window against two robots whose pan-tilt-zoom
// cameras are played by scripted robot servers over loopback: wheel notches
// turned over a robot's video zoom that robot's camera, a key held over a
// robot's video moves that camera and nothing else once the focus leaves the
// video, and what the cameras report, in whatever order and however far out,
// never trips a check, at the start or at any switch between the two robots.

#include "TwoServedRobotsWindowTestSupport.h"

#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "OvClientBase.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraSliderBox.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQClientRobotToolkit.h"
#include "OvQFeedbackSlider.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQVideoWindow.h"
#include "HeldKey.h"
#include "ScriptedRobotServer.h"

#include <QAction>
#include <QMenuBar>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
const QString CAMERA_WINDOW_CAMERA = QString::fromStdString(ScriptedRobotServer::knownCamera().name);

/// Two robots, A and B, each a networked toolkit logged in to a scripted
/// server whose robot has a camera, in the main window with the robot list,
/// A current.
class CameraWindowTest : public TwoServedRobotsVideoWindowFixture
{
protected:
  /// Starts the servers with their cameras (B's only when it has one) and
  /// connects both robots. Check with ASSERT_NO_FATAL_FAILURE.
  void startRobots(const std::array<ScriptedRobotServer::Camera, 2> &robotCameras, bool hasBCamera = true)
  {
    cameras = robotCameras;
    hasCamera = {true, hasBCamera};
    // Each robot has listed its camera, which has given its ranges and
    // position, and its commander moves it, before the window is made.
    ASSERT_NO_FATAL_FAILURE(startRobotServers(
        [this](ScriptedRobotServer &server, std::size_t i) {
          if (hasCamera[i])
            server.offerCameras({cameras[i]});
        },
        [this](OvQRobotToolkit &toolkit, std::size_t i) {
          OvQRobotCommander *commander = toolkit.getRobotCommander();
          OvQCameraCollectionData *collection = toolkit.getCameraCollectionData();
          if (!hasCamera[i])
            return collection == nullptr || (collection->isInitialized() && collection->isEmpty());
          // Asked for from the first poll on, while the list may still be
          // read: the data comes once the camera's commands are in.
          OvQCameraData *camera = collection != nullptr ? collection->getCameraData(CAMERA_WINDOW_CAMERA) : nullptr;
          return commander != nullptr && camera != nullptr && camera->isInitialized() && camera->hasCameraInfo() &&
                 commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA, CAMERA_WINDOW_CAMERA);
        }));
  }

  std::string request(int robot, const std::string &key) const
  {
    return ScriptedRobotServer::cameraRequest(cameras[robot].name, key);
  }

  QString serverText(int robot) const { return servedRobotText(*servers[robot]); }

  /// The camera moves the robot's server received, once everything its
  /// client sent before has arrived.
  std::vector<ScriptedRobotServer::CameraMove> moves(int robot)
  {
    ScriptedRobotServer &server = *servers[robot];
    auto *toolkit = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotIds[robot]));
    if (toolkit != nullptr)
    {
      const size_t markers = server.onceCount("marker");
      toolkit->getClientBase()->requestOnce("marker", nullptr, true);
      EXPECT_TRUE(server.waitForOnce("marker", markers + 1)) << robot;
    }
    return server.cameraMoves(cameras[robot].name);
  }

  /// Clicks the robot's row in the list and waits until it is current and
  /// the video shows its camera (none without one).
  void clickRow(int robot)
  {
    ASSERT_NO_FATAL_FAILURE(TwoServedRobotsVideoWindowFixture::clickRow(robot));
    const int shownRobotId = hasCamera[robot] ? robotIds[robot] : 0;
    ASSERT_TRUE(waitGui([this, shownRobotId] { return videoWindow->robotId() == shownRobotId; }));
  }

  /// Clicks into the video and waits until it has the keyboard focus.
  void clickVideo()
  {
    QTest::mouseClick(videoWindow, Qt::LeftButton, Qt::NoModifier, videoWindow->rect().center());
    ASSERT_TRUE(waitGui([this] { return videoWindow->hasFocus(); }));
  }

  /// One wheel event over the middle of the video, as the window system
  /// delivers it to the widget under the pointer (120 a notch, positive
  /// forward), and its timer's chance to run.
  void turnWheel(int delta)
  {
    const QPointF position = QPointF(videoWindow->rect().center());
    QWheelEvent event(position, videoWindow->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(videoWindow, &event);
    processPostedEvents();
  }

  std::array<ScriptedRobotServer::Camera, 2> cameras;
  std::array<bool, 2> hasCamera{};
};

std::string describeMoves(const std::vector<ScriptedRobotServer::CameraMove> &moves)
{
  std::string text;
  for (const ScriptedRobotServer::CameraMove &move : moves)
    text += move.key + "(" + std::to_string(move.pan) + " " + std::to_string(move.tilt) + " " +
            std::to_string(move.zoom) + ") ";
  return text;
}

// --- Wheel zoom -------------------------------------------------------------------------

/// Notches turned over the video while it does not have the focus, perhaps a
/// switch of robot, then a click into the video and one notch.
struct WheelCase
{
  const char *name;
  std::vector<int> withoutFocus;
  /// The robot whose row is clicked before the video is; -1 for none.
  int switchTo;
  int withFocus;
  /// The zoom (hundredths) each robot received.
  std::vector<int> zoomsOfA;
  std::vector<int> zoomsOfB;
};

const WheelCase WHEEL_CASES[] = {
    {"EightNotchesInThenOne", std::vector<int>(8, 120), -1, 120, {120}, {}},
    {"FiveNotchesOverAThenOneOverB", std::vector<int>(5, 120), CameraWindowTest::B, 120, {}, {120}},
    {"TwoNotchesOutThenOneIn", {-120, -120}, -1, 120, {120}, {}},
    {"ThreeNotchesOutThenOneIn", {-120, -120, -120}, -1, 120, {120}, {}},
};

class CameraWindowWheelTest : public CameraWindowTest, public ::testing::WithParamInterface<WheelCase>
{
};

// A notch zooms the robot whose video it was turned over while the video
// has the focus, by one notch; notches turned without the focus go nowhere,
// not with the next notch and not to the next robot.
TEST_P(CameraWindowWheelTest, ANotchZoomsTheCameraItWasTurnedOverByOneNotch)
{
  const WheelCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startRobots({ScriptedRobotServer::knownCamera(), ScriptedRobotServer::knownCamera()}));
  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_EQ(videoWindow->robotId(), robotIds[A]);

  // The operator's focus is in the robot list while the wheel turns over
  // the video.
  giveFocus(robotList);
  for (int delta : c.withoutFocus)
    turnWheel(delta);
  // The operator pauses longer than notches are merged for.
  auto *wheelHandler = videoWindow->findChild<OvQCameraWheelZoomHandler *>();
  ASSERT_NE(wheelHandler, nullptr);
  auto *mergeTimer = wheelHandler->findChild<QTimer *>();
  ASSERT_NE(mergeTimer, nullptr);
  ASSERT_TRUE(waitGui([mergeTimer] { return !mergeTimer->isActive(); }));
  if (c.switchTo >= 0)
  {
    ASSERT_NO_FATAL_FAILURE(clickRow(c.switchTo));
  }
  ASSERT_NO_FATAL_FAILURE(clickVideo());
  turnWheel(c.withFocus);

  const int zoomed = c.zoomsOfA.empty() ? B : A;
  ASSERT_TRUE(waitGui([&] { return !servers[zoomed]->cameraMoves().empty(); })) << c.name;
  for (int robot : {A, B})
  {
    const std::vector<ScriptedRobotServer::CameraMove> received = moves(robot);
    const std::vector<int> &expected = robot == A ? c.zoomsOfA : c.zoomsOfB;
    ASSERT_EQ(received.size(), expected.size()) << robot << ": " << describeMoves(received);
    for (size_t i = 0; i < expected.size(); ++i)
    {
      EXPECT_EQ(received[i].key, "setCameraRel");
      EXPECT_EQ(received[i].pan, 0);
      EXPECT_EQ(received[i].tilt, 0);
      EXPECT_EQ(received[i].zoom, expected[i]) << robot;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Notches, CameraWindowWheelTest, ::testing::ValuesIn(WHEEL_CASES),
                         [](const ::testing::TestParamInfo<WheelCase> &info) { return info.param.name; });

// --- A held camera key -------------------------------------------------------------------

class CameraWindowHeldKeyTest : public CameraWindowTest, public ::testing::WithParamInterface<HeldKey::Form>
{
};

// An arrow held over A's video tilts A's camera. The operator clicks B's
// row while the key stays down: the keyboard's repeats then go to the robot
// list, which never saw the key go down, and walk nothing there (the arrow
// that leads from B's row to A's is the one held); neither camera moves
// again, and B stays current.
TEST_P(CameraWindowHeldKeyTest, TheRepeatsOfAKeyHeldOverTheVideoNeverWalkTheRobotList)
{
  ASSERT_NO_FATAL_FAILURE(startRobots({ScriptedRobotServer::knownCamera(), ScriptedRobotServer::knownCamera()}));
  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_NO_FATAL_FAILURE(clickVideo());
  const int rowOfA = robotList->findRow(robotIds[A]);
  const int rowOfB = robotList->findRow(robotIds[B]);
  ASSERT_NE(rowOfA, rowOfB);
  const int arrow = rowOfA < rowOfB ? Qt::Key_Up : Qt::Key_Down;
  // In hundredths, as the server reads them.
  const int tilt = arrow == Qt::Key_Up ? 100 : -100;

  // To whatever has the focus, as the window system sends it.
  HeldKey key(arrow, Qt::NoModifier, nullptr, [](int) {}, GetParam());
  key.press();
  key.repeat(3);
  const std::vector<ScriptedRobotServer::CameraMove> movesOfA = moves(A);
  ASSERT_EQ(movesOfA.size(), 4u) << describeMoves(movesOfA);
  for (const ScriptedRobotServer::CameraMove &move : movesOfA)
    EXPECT_EQ(move.tilt, tilt) << describeMoves(movesOfA);

  ASSERT_NO_FATAL_FAILURE(clickRow(B));
  ASSERT_FALSE(videoWindow->hasFocus());
  ASSERT_TRUE(robotList->isAncestorOf(QApplication::focusWidget()) || robotList->hasFocus());
  key.repeat(10);
  key.release();
  processPostedEvents();

  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), robotIds[B]);
  EXPECT_EQ(robotList->findRow(robotIds[B]), rowOfB);
  EXPECT_EQ(moves(A).size(), movesOfA.size()) << describeMoves(moves(A));
  EXPECT_TRUE(moves(B).empty()) << describeMoves(moves(B));

  // Pressed anew there, the key is the list's.
  HeldKey again(arrow, Qt::NoModifier, nullptr, [](int) {}, GetParam());
  again.press();
  again.release();
  EXPECT_TRUE(waitGui([this] { return OvQEnv::getIt()->getCurrentRobotId() == robotIds[A]; }));
}

INSTANTIATE_TEST_SUITE_P(BothForms, CameraWindowHeldKeyTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());

// --- What the cameras report ------------------------------------------------------------

/// Which of its new ranges and position the second robot's camera sends
/// first.
enum class ReportOrder
{
  RANGES_FIRST,
  POSITION_FIRST
};

class CameraWindowReportTest : public CameraWindowTest, public ::testing::WithParamInterface<ReportOrder>
{
protected:
  /// The robot's camera reports the camera's ranges and position, in the
  /// case's order, each in a packet of its own, and the camera data has
  /// both.
  void reportCamera(int robot, const ScriptedRobotServer::Camera &camera)
  {
    ScriptedRobotServer &server = *servers[robot];
    const std::string ranges = request(robot, "getCameraInfo");
    const std::string position = request(robot, "getCameraData");
    // From now on the camera answers every request with its new values.
    server.replyTo(ranges, ScriptedRobotServer::cameraInfo(camera));
    server.replyTo(position, ScriptedRobotServer::cameraPosition(camera));
    if (GetParam() == ReportOrder::RANGES_FIRST)
    {
      server.send(ranges, ScriptedRobotServer::cameraInfo(camera));
      server.send(position, ScriptedRobotServer::cameraPosition(camera));
    }
    else
    {
      server.send(position, ScriptedRobotServer::cameraPosition(camera));
      server.send(ranges, ScriptedRobotServer::cameraInfo(camera));
    }
    OvQCameraData *data = OvQEnv::getIt()->getToolkit(robotIds[robot])->getCameraData(CAMERA_WINDOW_CAMERA);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(waitGui([&] { return data->getMaxPan() == camera.maxPan && data->getPan() == camera.pan; }));
    cameras[robot] = camera;
  }

  OvQCameraSliderBox *sliderBox() { return window->findChild<OvQCameraSliderBox *>(); }
};

// Two camera robots from the start, B's camera reporting new ranges and a
// position beyond its old ones while B is current, in either order, and
// switches back and forth: no check trips, and the sliders show each camera
// within its own ranges.
TEST_P(CameraWindowReportTest, ReportsInEitherOrderAndSwitchesTripNoCheck)
{
  QtMessageCapture capture;
  ASSERT_NO_FATAL_FAILURE(startRobots({ScriptedRobotServer::knownCamera(), ScriptedRobotServer::knownCamera()}));
  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_NE(sliderBox(), nullptr);

  ASSERT_NO_FATAL_FAILURE(clickRow(B));
  ASSERT_NO_FATAL_FAILURE(reportCamera(B, ScriptedRobotServer::knownWideCamera()));
  for (int robot : {A, B, A, B})
  {
    ASSERT_NO_FATAL_FAILURE(clickRow(robot));
    // The box shows the robot's camera at its position, each slider within
    // the camera's own range.
    const ScriptedRobotServer::Camera &camera = cameras[robot];
    OvQFeedbackSlider *pan = sliderBox()->slider(OvQCameraSliderBox::PAN_SLIDER);
    OvQFeedbackSlider *zoom = sliderBox()->slider(OvQCameraSliderBox::ZOOM_SLIDER);
    EXPECT_TRUE(waitGui([&] { return pan->value() == static_cast<int>(4 * camera.pan); })) << robot;
    EXPECT_EQ(pan->maximum(), static_cast<int>(4 * camera.maxPan)) << robot;
    EXPECT_EQ(zoom->value(), static_cast<int>(4 * camera.zoom)) << robot;
    EXPECT_EQ(zoom->maximum(), static_cast<int>(4 * camera.maxZoom)) << robot;
  }
  const QStringList asserts = capture.messages().filter(QStringLiteral("ASSERT:"));
  EXPECT_TRUE(asserts.isEmpty()) << asserts.join('\n').toStdString();
  // Showing the cameras moved neither.
  for (int robot : {A, B})
    EXPECT_TRUE(moves(robot).empty()) << robot << ": " << describeMoves(moves(robot));
}

INSTANTIATE_TEST_SUITE_P(Orders, CameraWindowReportTest,
                         ::testing::Values(ReportOrder::RANGES_FIRST, ReportOrder::POSITION_FIRST),
                         [](const ::testing::TestParamInfo<ReportOrder> &info) {
                           return info.param == ReportOrder::RANGES_FIRST ? "RangesFirst" : "PositionFirst";
                         });

// A robot without cameras becoming current, and the camera robot again:
// the Camera menu is off while the robot has none and back after, and no
// check trips on what the robot leaves out.
TEST_F(CameraWindowTest, ARobotWithoutCamerasTurnsTheCameraMenuOffWithoutATrippedCheck)
{
  QtMessageCapture capture;
  ASSERT_NO_FATAL_FAILURE(startRobots({ScriptedRobotServer::knownCamera(), ScriptedRobotServer::knownCamera()}, false));
  ASSERT_NO_FATAL_FAILURE(openWindow());
  QAction *cameraEntry = nullptr;
  for (QAction *action : window->menuBar()->actions())
  {
    if (action->text() == QStringLiteral("&Camera"))
      cameraEntry = action;
  }
  ASSERT_NE(cameraEntry, nullptr);
  ASSERT_TRUE(cameraEntry->isEnabled());

  for (int robot : {B, A, B})
  {
    ASSERT_NO_FATAL_FAILURE(clickRow(robot));
    EXPECT_EQ(cameraEntry->isEnabled(), robot == A) << robot;
  }
  const QStringList asserts = capture.messages().filter(QStringLiteral("ASSERT:"));
  EXPECT_TRUE(asserts.isEmpty()) << asserts.join('\n').toStdString();
}

} // namespace
