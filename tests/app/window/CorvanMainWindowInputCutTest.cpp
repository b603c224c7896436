// What the operator holds or arms in the main window, cut by what it cannot
// outlive: two robots, A and B, each logged in to a scripted robot server
// over loopback that plays a pan-tilt-zoom camera and takes the ratio
// drive. A right-drag on A's video, point mode armed for A and the
// joystick's trigger held on A, each cut by A's lost connection (its box
// answered OK, after which the program makes B current) or by a modal box:
// nothing derived from them reaches any robot, and the next act needs a new
// press. The operator's own click on B's row lets a held stick carry over.

#include "TwoServedRobotsWindowTestSupport.h"

#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "OvJoyHandler.h"
#include "OvQApplication.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQMessageBox.h"
#include "OvQMiniToolBarVideo.h"
#include "OvQModalJoystick.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotRatioJoystick.h"
#include "OvQVideoWindow.h"
#include "ScriptedJoyEventSource.h"
#include "ScriptedRobotServer.h"
#include "TestJoystick.h"

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
const QString INPUT_CUT_CAMERA = QString::fromStdString(ScriptedRobotServer::knownCamera().name);

/// What cuts the input under way on A.
enum class Cut
{
  LOSS,      ///< A's link breaks; its lost-connection box is answered OK
  MODAL_BOX, ///< a modal box shows over the window, and is answered
};

const char *cutName(Cut cut)
{
  return cut == Cut::LOSS ? "ALost" : "AModalBox";
}

/// A and B connected with their cameras, the window for A shown with the
/// robot list and one video window, A current.
class InputCutWindowTest : public TwoServedRobotsVideoWindowFixture
{
protected:
  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    if (isMainWidgetSet)
      OvQApplication::getApp()->setMainWidget(previousMainWidget);
    TwoServedRobotsVideoWindowFixture::TearDown();
  }

  /// Check with ASSERT_NO_FATAL_FAILURE.
  void startRobots()
  {
    ASSERT_NO_FATAL_FAILURE(startRobotServers(
        [](ScriptedRobotServer &server, std::size_t) {
          server.offerCameras({ScriptedRobotServer::knownCamera()});
          for (const char *name : {"ratioDrive", "stop"})
            server.offer(name);
        },
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQRobotCommander *commander = toolkit.getRobotCommander();
          OvQCameraCollectionData *collection = toolkit.getCameraCollectionData();
          OvQCameraData *camera = collection != nullptr ? collection->getCameraData(INPUT_CUT_CAMERA) : nullptr;
          return commander != nullptr && toolkit.getRobotData() != nullptr && camera != nullptr &&
                 camera->isInitialized() &&
                 commander->isCameraCommandAvailable(OvQRobotCommands::SET_CAMERA_PERCENT, INPUT_CUT_CAMERA);
        }));
  }

  /// Also finds the video's tool bar. Check with ASSERT_NO_FATAL_FAILURE.
  void openWindow()
  {
    ASSERT_NO_FATAL_FAILURE(TwoServedRobotsVideoWindowFixture::openWindow());
    toolBar = window->findChild<OvQMiniToolBarVideo *>();
    ASSERT_NE(toolBar, nullptr);
  }

  /// Waits until everything the robot's client sent has reached its server;
  /// nothing to wait for once the robot is gone.
  void waitUntilAllSent(int robot)
  {
    auto *toolkit = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotIds[robot]));
    if (toolkit != nullptr && toolkit->isConnected())
      waitUntilServerHasAllSent(*servers[robot], toolkit);
  }

  std::vector<ScriptedRobotServer::CameraMove> moves(int robot)
  {
    waitUntilAllSent(robot);
    return servers[robot]->cameraMoves();
  }

  /// The ratio drives the robot's server received, each as its four values.
  std::vector<std::vector<std::string>> drives(int robot)
  {
    waitUntilAllSent(robot);
    std::vector<std::vector<std::string>> received;
    for (const RobotRequest &request : servers[robot]->requestsFor("ratioDrive"))
    {
      WireReader reader(request.data);
      std::vector<std::string> values;
      for (int i = 0; i < 4; ++i)
        values.push_back(reader.str());
      received.push_back(values);
    }
    return received;
  }

  /// Cuts what is under way on A, running whileCut while the cut lasts (A's
  /// lost box or the modal box up), and waits until the cut is over: after a
  /// loss, B is current and shown. Check with ASSERT_NO_FATAL_FAILURE.
  void cutA(Cut cut, const std::function<void()> &whileCut)
  {
    bool isAnswered = false;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      const bool isLostBox = box->buttonText(0) == QStringLiteral("Re-&Connect");
      if (isAnswered || isLostBox != (cut == Cut::LOSS))
        return;
      isAnswered = true;
      whileCut();
      // The lost box's OK; the modal box's only button.
      OvQPushButton *answer = box->button(cut == Cut::LOSS ? 2 : 0);
      if (answer != nullptr)
        answer->click();
      else
        box->reject();
    });
    if (cut == Cut::LOSS)
    {
      servers[A]->closeClient();
      ASSERT_TRUE(waitGui([this, &isAnswered] {
        return isAnswered && OvQEnv::getIt()->getToolkit(robotIds[A]) == nullptr &&
               OvQEnv::getIt()->getCurrentRobotId() == robotIds[B] && videoWindow->robotId() == robotIds[B];
      }));
    }
    else
    {
      OvQMessageBox box(window.get());
      box.setText(QStringLiteral("Something to answer"));
      box.exec();
      ASSERT_TRUE(isAnswered);
    }
    OvQMessageBox::setAnswerHook(nullptr);
  }

  QPoint videoCentre() const { return videoWindow->rect().center(); }

  OvQMiniToolBarVideo *toolBar = nullptr;
  QWidget *previousMainWidget = nullptr;
  bool isMainWidgetSet = false;
};

std::string describeCutMoves(const std::vector<ScriptedRobotServer::CameraMove> &moves)
{
  std::string text;
  for (const ScriptedRobotServer::CameraMove &move : moves)
    text += move.key + "(" + std::to_string(move.pan) + " " + std::to_string(move.tilt) + ") ";
  return text;
}

class InputCutCameraTest : public InputCutWindowTest, public ::testing::WithParamInterface<Cut>
{
};

// A right-drag on A's video, cut before its release: the release never
// reaches the video (the box has the mouse). Afterwards a plain left click
// and a left drag on the video, whichever robot it shows, point no camera;
// a new right-drag pans the robot shown.
TEST_P(InputCutCameraTest, ACutDragSendsNothingAfterwards)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_NO_FATAL_FAILURE(openWindow());
  const QPoint centre = videoCentre();
  QTest::mousePress(videoWindow, Qt::RightButton, Qt::NoModifier, centre);
  QTest::mouseMove(videoWindow, centre + QPoint(40, 15));
  ASSERT_TRUE(waitGui([this] { return !servers[A]->cameraMoves().empty(); }));
  const size_t movesOfA = moves(A).size();

  // The operator lets go while the box is up: a modal box takes the
  // release; after a loss none reaches the video either way.
  ASSERT_NO_FATAL_FAILURE(cutA(GetParam(), [this, centre] {
    if (GetParam() == Cut::MODAL_BOX)
      QTest::mouseRelease(videoWindow, Qt::RightButton, Qt::NoModifier, centre + QPoint(45, 15));
  }));
  processPostedEvents();
  const int shown = GetParam() == Cut::LOSS ? B : A;
  ASSERT_EQ(videoWindow->robotId(), robotIds[shown]);
  videoWindow->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(videoWindow->window()));

  QTest::mouseClick(videoWindow, Qt::LeftButton, Qt::NoModifier, centre + QPoint(-30, 20));
  QTest::mousePress(videoWindow, Qt::LeftButton, Qt::NoModifier, centre);
  QTest::mouseMove(videoWindow, centre + QPoint(-25, -25));
  QTest::mouseRelease(videoWindow, Qt::LeftButton, Qt::NoModifier, centre + QPoint(-25, -25));
  processPostedEvents();
  EXPECT_EQ(moves(A).size(), movesOfA) << describeCutMoves(moves(A));
  if (GetParam() == Cut::LOSS)
  {
    EXPECT_TRUE(moves(B).empty()) << describeCutMoves(moves(B));
  }

  // The next drag begins with a new press.
  QTest::mousePress(videoWindow, Qt::RightButton, Qt::NoModifier, centre);
  QTest::mouseMove(videoWindow, centre + QPoint(30, 0));
  QTest::mouseRelease(videoWindow, Qt::RightButton, Qt::NoModifier, centre + QPoint(30, 0));
  EXPECT_TRUE(waitGui([this, shown, movesOfA] {
    return servers[shown]->cameraMoves().size() > (shown == A ? movesOfA : 0u);
  }));
}

// Point mode armed for A, then cut: its button comes up, and a click on the
// video, as the operator gives it the focus, points no camera.
TEST_P(InputCutCameraTest, PointModeArmedForTheRobotEndsAtTheCut)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_NO_FATAL_FAILURE(openWindow());
  QToolButton *point = toolBar->pointButton();
  ASSERT_NE(point, nullptr);
  point->click();
  ASSERT_TRUE(point->isChecked());

  ASSERT_NO_FATAL_FAILURE(cutA(GetParam(), [] {}));
  processPostedEvents();
  EXPECT_FALSE(point->isChecked());
  videoWindow->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(videoWindow->window()));
  QTest::mouseClick(videoWindow, Qt::LeftButton, Qt::NoModifier, videoCentre() + QPoint(50, -30));
  processPostedEvents();
  EXPECT_TRUE(moves(A).empty()) << describeCutMoves(moves(A));
  EXPECT_TRUE(moves(B).empty()) << describeCutMoves(moves(B));

  // Armed anew, a click points the camera shown.
  const int shown = GetParam() == Cut::LOSS ? B : A;
  point->click();
  ASSERT_TRUE(point->isChecked());
  QTest::mouseClick(videoWindow, Qt::LeftButton, Qt::NoModifier, videoCentre() + QPoint(50, -30));
  EXPECT_TRUE(waitGui([this, shown] { return !servers[shown]->cameraMoves().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Cuts, InputCutCameraTest, ::testing::Values(Cut::LOSS, Cut::MODAL_BOX),
                         [](const ::testing::TestParamInfo<Cut> &info) { return cutName(info.param); });

// --- The joystick -----------------------------------------------------------------------

/// What takes the current robot from A while the trigger is held.
struct HeldStickCase
{
  const char *name;
  /// The operator clicks B's row; else A is lost.
  bool isOperatorsClick;
  /// B is driven while the trigger stays held.
  bool isBDrivenWhileHeld;
};

const HeldStickCase HELD_STICK_CASES[] = {
    {"ALostAndTheProgramMakesBCurrent", false, false},
    {"TheOperatorClicksBsRow", true, true},
};

class InputCutJoystickTest : public InputCutWindowTest, public ::testing::WithParamInterface<HeldStickCase>
{
protected:
  /// The program's joystick on a scripted device, following the current
  /// robot in ratio drive, polling every POLL_MS. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void startJoystick()
  {
    previousMainWidget = OvQApplication::getApp()->mainWidget();
    OvQApplication::getApp()->setMainWidget(window.get());
    isMainWidgetSet = true;
    auto *reader = new OvJoyHandler(true, false);
    reader->setEventSource(&device);
    joystick = std::make_unique<TestJoystick>(reader, true);
    joystick->setRobotId(robotIds[A]);
    joystick->addMode(new OvQRobotRatioJoystick);
    joystick->setCurrentMode(OvQModalJoystick::RATIO_DRIVE_MODE_ID);
    ASSERT_EQ(joystick->getCurrentMode(), OvQModalJoystick::RATIO_DRIVE_MODE_ID);
    QObject::connect(joystick->timer(), &QTimer::timeout, [this] { ++pollCount; });
    joystick->timer()->start(POLL_MS);
  }

  /// Waits until the joystick has polled that many more times.
  bool letPollsPass(int count)
  {
    const int until = pollCount + count;
    return waitGui([this, until] { return pollCount >= until; });
  }

  /// The trigger let go and pressed again: the stick drives the robot
  /// (A or B) once more. Check with ASSERT_NO_FATAL_FAILURE.
  void pressAnewAndExpectDrives(int robot)
  {
    device.release(1);
    ASSERT_TRUE(letPollsPass(2));
    const size_t beforePress = drives(robot).size();
    device.press(1);
    EXPECT_TRUE(waitGui(
        [this, robot, beforePress] { return servers[robot]->requestsFor("ratioDrive").size() > beforePress; }));
    device.release(1);
    ASSERT_TRUE(letPollsPass(2));
  }

  void TearDown() override
  {
    joystick.reset();
    InputCutWindowTest::TearDown();
  }

  static constexpr int POLL_MS = 20;
  ScriptedJoyEventSource device;
  std::unique_ptr<TestJoystick> joystick;
  int pollCount = 0;
};

// The trigger and the stick held forward on A. When A is lost the program
// makes B current: B is not driven until the trigger is let go and pressed
// again. The operator's own click on B's row carries the held stick over.
TEST_P(InputCutJoystickTest, AHeldStickDrivesOnlyWhereTheOperatorTookIt)
{
  const HeldStickCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_NO_FATAL_FAILURE(startJoystick());
  device.moveAxis(2, 1.0);
  device.moveAxis(3, 0.0);
  device.press(1);
  ASSERT_TRUE(waitGui([this] { return !servers[A]->requestsFor("ratioDrive").empty(); }));

  if (c.isOperatorsClick)
  {
    ASSERT_NO_FATAL_FAILURE(clickRow(B));
  }
  else
  {
    // The stick stays held through the box.
    ASSERT_NO_FATAL_FAILURE(cutA(Cut::LOSS, [this] { EXPECT_TRUE(letPollsPass(3)); }));
  }
  ASSERT_TRUE(letPollsPass(5));
  const std::vector<std::vector<std::string>> whileHeld = drives(B);
  if (c.isBDrivenWhileHeld)
  {
    EXPECT_FALSE(whileHeld.empty());
  }
  else
  {
    EXPECT_TRUE(whileHeld.empty()) << whileHeld.size() << " drives, the first "
                                   << (whileHeld.empty() ? "" : whileHeld.front().front());
  }

  // Let go and pressed again, the stick drives B.
  ASSERT_NO_FATAL_FAILURE(pressAnewAndExpectDrives(B));
}

INSTANTIATE_TEST_SUITE_P(Switches, InputCutJoystickTest, ::testing::ValuesIn(HELD_STICK_CASES),
                         [](const ::testing::TestParamInfo<HeldStickCase> &info) { return info.param.name; });

// A modal box over the window while the stick drives A: A gets its stop,
// and the stick still held drives nothing, with the box up or once it is
// answered, until the trigger is pressed anew.
TEST_F(InputCutJoystickTest, AModalBoxStopsTheHeldStickUntilANewPress)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_NO_FATAL_FAILURE(startJoystick());
  device.moveAxis(2, 1.0);
  device.press(1);
  ASSERT_TRUE(waitGui([this] { return !servers[A]->requestsFor("ratioDrive").empty(); }));

  ASSERT_NO_FATAL_FAILURE(cutA(Cut::MODAL_BOX, [this] { EXPECT_TRUE(letPollsPass(3)); }));
  ASSERT_TRUE(letPollsPass(5));
  const std::vector<std::vector<std::string>> received = drives(A);
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received.back(), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(received.front().front(), "100");

  device.release(1);
  ASSERT_TRUE(letPollsPass(2));
  device.press(1);
  EXPECT_TRUE(waitGui([this, &received] { return servers[A]->requestsFor("ratioDrive").size() > received.size(); }));
  device.release(1);
  ASSERT_TRUE(letPollsPass(2));
}

// The stick held on A through A's loss and Re-Connect: A is back under a new
// id, and neither B, which the program made current, nor A picked again is
// driven until the trigger is let go and pressed again.
TEST_F(InputCutJoystickTest, ARobotBackAfterItsLossWaitsForANewPress)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_NO_FATAL_FAILURE(startJoystick());
  device.moveAxis(2, 1.0);
  device.press(1);
  ASSERT_TRUE(waitGui([this] { return !servers[A]->requestsFor("ratioDrive").empty(); }));

  bool isAnswered = false;
  OvQMessageBox::setAnswerHook([this, &isAnswered](OvQMessageBox *box) {
    if (isAnswered || box->buttonText(0) != QStringLiteral("Re-&Connect"))
      return;
    isAnswered = true;
    EXPECT_TRUE(letPollsPass(3));
    box->button(0)->click();
  });
  servers[A]->closeClient();
  // A back: the robot on A's server, connected, whatever its id now.
  int backId = 0;
  ASSERT_TRUE(waitGui([this, &isAnswered, &backId] {
    if (!isAnswered || servers[A]->connections() != 2)
      return false;
    for (int id : OvQEnv::getIt()->getRobotIdList())
    {
      auto *toolkit = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(id));
      if (id != robotIds[B] && toolkit != nullptr && toolkit->isConnected())
        backId = id;
    }
    return backId != 0;
  }));
  OvQMessageBox::setAnswerHook(nullptr);
  const size_t beforeBack = servers[A]->requestsFor("ratioDrive").size();
  // The operator picks A again once it is listed: the stick, cut at the
  // loss, still waits for a new press.
  robotIds[A] = backId;
  ASSERT_TRUE(waitGui([this] {
    CorvanRobotListItem *item = robotList->itemAt(robotList->findRow(robotIds[A]));
    return item != nullptr && item->isEnabled();
  }));
  ASSERT_NO_FATAL_FAILURE(clickRow(A));
  ASSERT_TRUE(letPollsPass(5));
  const std::vector<std::vector<std::string>> whileHeld = drives(A);
  for (size_t i = beforeBack; i < whileHeld.size(); ++i)
    EXPECT_EQ(whileHeld[i], (std::vector<std::string>{"0", "0", "0", "0"})) << "drive " << i;

  ASSERT_NO_FATAL_FAILURE(pressAnewAndExpectDrives(A));
  for (const std::vector<std::string> &drive : drives(B))
    EXPECT_EQ(drive, (std::vector<std::string>{"0", "0", "0", "0"}));
}

} // namespace
