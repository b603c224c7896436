#include "OvQCameraSliderBox.h"

#include "OvQCameraData.h"
#include "OvQFeedbackSlider.h"
#include "OvQLineEdit.h"
#include "OvQRobotCommands.h"

#include "OvQCameraCollectionData.h"
#include "OvQClientRobotCommander.h"
#include "OvQToolButton.h"

#include "FeedbackValueReader.h"
#include "HeldButtonSupport.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"

#include <QGridLayout>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int CAMERA_SLIDER_BOX_ROBOT_ID = 4712;
const QString CAMERA_SLIDER_BOX_CAMERA = QStringLiteral("ptz");

constexpr int ABSOLUTE = OvQRobotCommands::SET_CAMERA_ABSOLUTE;
constexpr int CAMERA_SLIDER_BOX_DRIVE = OvQRobotCommands::DRIVE_CAMERA;
const std::vector<int> ALL_ROWS = {OvQCameraSliderBox::PAN_SLIDER, OvQCameraSliderBox::TILT_SLIDER,
                                   OvQCameraSliderBox::ZOOM_SLIDER};

/// The limits of a camera: pan, tilt and zoom ranges.
struct Limits
{
  double minPan = -170;
  double maxPan = 170;
  double minTilt = -30;
  double maxTilt = 90;
  double minZoom = 0;
  double maxZoom = 10;
};

/// A robot with a recording commander that offers the relative move for
/// the camera, and the camera's data with its ranges known and initialized.
class CameraSliderBoxTest : public ::testing::Test
{
protected:
  CameraSliderBoxTest() : myRobot(CAMERA_SLIDER_BOX_ROBOT_ID)
  {
    commander().setCameraCommand(CAMERA_SLIDER_BOX_DRIVE, CAMERA_SLIDER_BOX_CAMERA);
  }
  ~CameraSliderBoxTest() override
  {
    myBox.reset();
    myData.reset();
  }

  /// The camera data at the given position, with the ranges (or none)
  /// and initialized (or not), and a box on it, shown.
  void makeBox(const Limits &limits = Limits(), double pan = 0, double tilt = 0, double zoom = 0,
               bool isInitialized = true, bool hasInfo = true)
  {
    myData = std::make_unique<OvQCameraData>(CAMERA_SLIDER_BOX_ROBOT_ID, CAMERA_SLIDER_BOX_CAMERA);
    if (hasInfo)
      myData->setCameraInfo(limits.minPan, limits.maxPan, limits.minTilt, limits.maxTilt, limits.minZoom,
                            limits.maxZoom, true);
    myData->setPanTiltZoom(pan, tilt, zoom);
    if (isInitialized)
      myData->setInitialized(true);
    processPostedEvents();
    myBox = std::make_unique<OvQCameraSliderBox>(myData.get());
    myBox->show();
    processPostedEvents();
    commander().clearSent();
  }

  /// The camera reports a position; the notice is delivered.
  void report(double pan, double tilt, double zoom)
  {
    myData->setPanTiltZoom(pan, tilt, zoom);
    processPostedEvents();
  }

  /// The commander's reports of the commands sent so far are delivered.
  void deliverSentReports() { processPostedEvents(); }

  TestCommander &commander() { return myRobot.commander(); }
  const std::vector<TestCommander::SentCommand> &sent() { return commander().sent(); }
  OvQFeedbackSlider *slider(int row) { return myBox->slider(row); }
  OvQLineEdit *readOut(const char *name)
  {
    return myBox->findChild<OvQLineEdit *>(QString::fromLatin1(name));
  }
  QGridLayout *grid() { return qobject_cast<QGridLayout *>(myBox->layout()); }

  void expectCommand(size_t index, int commandId, double pan, double tilt, double zoom)
  {
    ASSERT_LT(index, sent().size());
    const TestCommander::SentCommand &command = sent()[index];
    EXPECT_EQ(command.commandId, commandId);
    EXPECT_EQ(command.cameraName, CAMERA_SLIDER_BOX_CAMERA);
    ASSERT_EQ(command.doubleValues.size(), 3u);
    EXPECT_DOUBLE_EQ(command.doubleValues[0], pan);
    EXPECT_DOUBLE_EQ(command.doubleValues[1], tilt);
    EXPECT_DOUBLE_EQ(command.doubleValues[2], zoom);
  }

  TestCommandedRobot myRobot;
  std::unique_ptr<OvQCameraData> myData;
  std::unique_ptr<OvQCameraSliderBox> myBox;
};

TEST_F(CameraSliderBoxTest, SlidersSpanTheRangesInQuarterUnitsWithTiltInverted)
{
  makeBox(Limits(), 12.3456, 10, 2.5);

  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->minimum(), -680);
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->maximum(), 680);
  EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->minimum(), -360);
  EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->maximum(), 120);
  EXPECT_EQ(slider(OvQCameraSliderBox::ZOOM_SLIDER)->minimum(), 0);
  EXPECT_EQ(slider(OvQCameraSliderBox::ZOOM_SLIDER)->maximum(), 40);
  // A twentieth and an eightieth of the zoom slider's span.
  EXPECT_EQ(slider(OvQCameraSliderBox::ZOOM_SLIDER)->pageStep(), 2);
  EXPECT_EQ(slider(OvQCameraSliderBox::ZOOM_SLIDER)->singleStep(), 1);

  // Handles and markers at the reported position, truncated toward zero.
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->value(), 49);
  EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->value(), -40);
  EXPECT_EQ(FeedbackValueReader::of(slider(OvQCameraSliderBox::TILT_SLIDER)), -40);
  EXPECT_EQ(slider(OvQCameraSliderBox::ZOOM_SLIDER)->value(), 10);
  // The read-outs show the camera's values, the tilt not inverted.
  EXPECT_EQ(readOut("PanReadOut")->text(), QStringLiteral("12.3"));
  EXPECT_EQ(readOut("TiltReadOut")->text(), QStringLiteral("10.0"));
  EXPECT_EQ(readOut("ZoomReadOut")->text(), QStringLiteral("2.5"));
  EXPECT_TRUE(readOut("PanReadOut")->isReadOnly());
  EXPECT_EQ(readOut("PanReadOut")->focusPolicy(), Qt::NoFocus);
  // Showing reported values sends nothing back.
  EXPECT_TRUE(sent().empty());
}

TEST_F(CameraSliderBoxTest, PanAndTiltStepsGetFinerAsTheCameraZoomsIn)
{
  struct Case
  {
    double zoom;
    int panPage;
    int panLine;
    int tiltPage;
    int tiltLine;
  };
  const std::vector<Case> cases = {
    {0, 136, 3, 48, 1},
    {5, 68, 2, 24, 1},
    {10, 13, 1, 4, 1},
    {2.5, 102, 3, 36, 1},
  };
  makeBox(Limits(), 0, 0, 7);
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.zoom);
    report(0, 0, testCase.zoom);
    EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->pageStep(), testCase.panPage);
    EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->singleStep(), testCase.panLine);
    EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->pageStep(), testCase.tiltPage);
    EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->singleStep(), testCase.tiltLine);
  }
}

TEST_F(CameraSliderBoxTest, PanSliderSendsAnAbsoluteMoveAndThenLeavesTheHandlesToTheOperator)
{
  makeBox(Limits(), 0, 10, 2);
  slider(OvQCameraSliderBox::PAN_SLIDER)->setValue(100);
  ASSERT_EQ(sent().size(), 1u);
  expectCommand(0, ABSOLUTE, 25.0, 10.0, 2.0);
  deliverSentReports();

  // Reported positions now move only the markers.
  report(5, 20, 4);
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->value(), 100);
  EXPECT_EQ(FeedbackValueReader::of(slider(OvQCameraSliderBox::PAN_SLIDER)), 20);
  EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->value(), -40);
  EXPECT_EQ(FeedbackValueReader::of(slider(OvQCameraSliderBox::TILT_SLIDER)), -80);
  EXPECT_EQ(readOut("PanReadOut")->text(), QStringLiteral("5.0"));

  // A command for another camera changes nothing.
  commander().sendCameraCommand(OvQRobotCommands::RESET_CAMERA, QStringLiteral("other"));
  deliverSentReports();
  report(6, 20, 4);
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->value(), 100);

  // A command from elsewhere for this camera: the handles follow again.
  commander().sendCameraCommand(OvQRobotCommands::RESET_CAMERA, CAMERA_SLIDER_BOX_CAMERA);
  deliverSentReports();
  report(7, 20, 4);
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->value(), 28);
  EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->value(), -80);
  EXPECT_EQ(sent().size(), 3u) << "following the camera sends nothing back";
}

TEST_F(CameraSliderBoxTest, TiltSliderSendsTheCameraTiltNotTheInvertedSliderValue)
{
  makeBox(Limits(), 3, 0, 0);
  slider(OvQCameraSliderBox::TILT_SLIDER)->setValue(-120);
  ASSERT_EQ(sent().size(), 1u);
  expectCommand(0, ABSOLUTE, 3.0, 30.0, 0.0);
}

TEST_F(CameraSliderBoxTest, ZoomSliderSendsStepsInPercentOfTheZoomRange)
{
  makeBox(Limits(), 0, 0, 5);
  ASSERT_EQ(slider(OvQCameraSliderBox::ZOOM_SLIDER)->value(), 20);

  // The first move measures from the reported zoom, the next from the last
  // one sent.
  slider(OvQCameraSliderBox::ZOOM_SLIDER)->setValue(24);
  slider(OvQCameraSliderBox::ZOOM_SLIDER)->setValue(32);
  ASSERT_EQ(sent().size(), 2u);
  expectCommand(0, CAMERA_SLIDER_BOX_DRIVE, 0, 0, 10.0);
  expectCommand(1, CAMERA_SLIDER_BOX_DRIVE, 0, 0, 20.0);
  deliverSentReports();

  // Another source commands the camera; the reported zoom moves the handle,
  // and the next move measures from that report again.
  commander().sendCameraCommand(OvQRobotCommands::RESET_CAMERA, CAMERA_SLIDER_BOX_CAMERA);
  deliverSentReports();
  report(0, 0, 2);
  ASSERT_EQ(slider(OvQCameraSliderBox::ZOOM_SLIDER)->value(), 8);
  commander().clearSent();
  slider(OvQCameraSliderBox::ZOOM_SLIDER)->setValue(12);
  ASSERT_EQ(sent().size(), 1u);
  expectCommand(0, CAMERA_SLIDER_BOX_DRIVE, 0, 0, 10.0);
}

TEST_F(CameraSliderBoxTest, ZoomSliderOnACameraWithoutRelativeMoveSendsAnAbsoluteMove)
{
  commander().setCameraCommand(CAMERA_SLIDER_BOX_DRIVE, CAMERA_SLIDER_BOX_CAMERA, false);
  makeBox(Limits(), 4, -2, 5);
  slider(OvQCameraSliderBox::ZOOM_SLIDER)->setValue(30);
  ASSERT_EQ(sent().size(), 1u);
  expectCommand(0, ABSOLUTE, 4.0, -2.0, 7.5);
}

TEST_F(CameraSliderBoxTest, ZeroZoomRangeSendsNothingAndKeepsThePanAndTiltSteps)
{
  Limits limits;
  limits.minZoom = 2;
  limits.maxZoom = 2;
  makeBox(limits, 0, 0, 2);
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->pageStep(), 136);

  myBox->handleZoomSliderValueChanged(8);
  report(0, 0, 1);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->pageStep(), 136);
  EXPECT_EQ(slider(OvQCameraSliderBox::TILT_SLIDER)->pageStep(), 48);
}

TEST_F(CameraSliderBoxTest, HidingTheDetailsRemovesTheReadOutsAndTheirSpacing)
{
  makeBox();
  EXPECT_TRUE(myBox->isDetailsVisible());
  EXPECT_EQ(grid()->columnMinimumWidth(3), 6);
  EXPECT_FALSE(readOut("TiltReadOut")->isHidden());

  myBox->setDetailsVisible(false);
  EXPECT_FALSE(myBox->isDetailsVisible());
  for (const char *name : {"PanReadOut", "TiltReadOut", "ZoomReadOut"})
    EXPECT_TRUE(readOut(name)->isHidden()) << name;
  EXPECT_EQ(grid()->columnMinimumWidth(2), 0);
  EXPECT_EQ(grid()->columnMinimumWidth(3), 0);

  myBox->setDetailsVisible(true);
  for (const char *name : {"PanReadOut", "TiltReadOut", "ZoomReadOut"})
    EXPECT_FALSE(readOut(name)->isHidden()) << name;
  EXPECT_EQ(grid()->columnMinimumWidth(3), 6);
}

TEST_F(CameraSliderBoxTest, BoxWaitsDisabledUntilTheDataIsInitialized)
{
  makeBox(Limits(), 20, 0, 0, false);
  EXPECT_FALSE(myBox->isEnabled());

  myData->setInitialized(true);
  processPostedEvents();
  EXPECT_TRUE(myBox->isEnabled());
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->value(), 80);
  for (int row : ALL_ROWS)
    EXPECT_TRUE(myBox->isSliderEnabled(row)) << row;
  EXPECT_TRUE(sent().empty());
}

TEST_F(CameraSliderBoxTest, CameraWithoutRangesLeavesTheBoxCleared)
{
  makeBox(Limits(), 20, 0, 0, true, false);
  EXPECT_FALSE(myBox->isEnabled());
  for (int row : ALL_ROWS)
    EXPECT_FALSE(myBox->isSliderEnabled(row)) << row;
  report(30, 0, 0);
  EXPECT_TRUE(readOut("PanReadOut")->text().isEmpty());
}

TEST_F(CameraSliderBoxTest, DestroyedDataClearsTheBox)
{
  makeBox(Limits(), 20, 10, 5);
  QtMessageCapture capture;
  OvQCameraData *data = myData.release();
  data->destroy();
  ASSERT_TRUE(processEventsUntil([this] { return myBox->cameraData() == nullptr; }));
  EXPECT_TRUE(capture.contains("OvQCameraSliderBox::handleDataDestroyed() about to clear box"));
  for (int row : ALL_ROWS)
  {
    EXPECT_FALSE(myBox->isSliderEnabled(row)) << row;
    EXPECT_EQ(slider(row)->value(), slider(row)->minimum()) << row;
  }
  for (const char *name : {"PanReadOut", "TiltReadOut", "ZoomReadOut"})
    EXPECT_TRUE(readOut(name)->text().isEmpty()) << name;

  // Moves with no camera send nothing.
  slider(OvQCameraSliderBox::PAN_SLIDER)->setValue(10);
  EXPECT_TRUE(sent().empty());
}

TEST_F(CameraSliderBoxTest, AnotherCameraTakesOverTheBoxAndThePreviousOneNoLongerReachesIt)
{
  makeBox(Limits(), 20, 10, 5);
  const QString otherName = QStringLiteral("rear");
  OvQCameraData other(CAMERA_SLIDER_BOX_ROBOT_ID, otherName);
  other.setCameraInfo(-170, 170, -30, 90, 0, 10, true);
  other.setPanTiltZoom(-5, 0, 1);
  other.setInitialized(true);
  processPostedEvents();

  myBox->setCameraData(&other);
  EXPECT_EQ(myBox->cameraData(), &other);
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->value(), -20);
  EXPECT_EQ(readOut("PanReadOut")->text(), QStringLiteral("-5.0"));

  // The previous camera's reports no longer reach the box.
  report(40, 10, 5);
  EXPECT_EQ(slider(OvQCameraSliderBox::PAN_SLIDER)->value(), -20);
  EXPECT_EQ(readOut("PanReadOut")->text(), QStringLiteral("-5.0"));

  // Moves go to the new camera.
  slider(OvQCameraSliderBox::PAN_SLIDER)->setValue(0);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].cameraName, otherName);

  // Back to no camera before the one shown goes.
  myBox->setCameraData(nullptr);
  EXPECT_FALSE(myBox->isSliderEnabled(OvQCameraSliderBox::PAN_SLIDER));
}

TEST_F(CameraSliderBoxTest, ReportedPositionsOutsideTheRangesStandAtTheNearerEndWithoutAnAssertion)
{
  struct Case
  {
    const char *name;
    double pan, tilt, zoom;
    int panValue, tiltValue, zoomValue;
  };
  // The default camera: pan -680..680, tilt -360..120 (inverted), zoom
  // 0..40 in slider units.
  const std::vector<Case> cases = {
    {"each beyond its maximum", 200, 100, 12, 680, -360, 40},
    {"each beyond its minimum", -200, -40, -3, -680, 120, 0},
    {"inside again", 10, 0, 5, 40, 0, 20},
  };
  makeBox();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    QtMessageCapture capture;
    report(c.pan, c.tilt, c.zoom);
    EXPECT_FALSE(capture.contains("ASSERT:")) << capture.messages().join('\n').toStdString();
    const int values[] = {c.panValue, c.tiltValue, c.zoomValue};
    for (int row : ALL_ROWS)
    {
      EXPECT_EQ(slider(row)->value(), values[row]) << row;
      EXPECT_EQ(FeedbackValueReader::of(slider(row)), values[row]) << row;
    }
    // The read-outs say what the camera reported.
    EXPECT_EQ(readOut("PanReadOut")->text(), QString::number(c.pan, 'f', 1));
  }
  EXPECT_TRUE(sent().empty());
}

TEST_F(CameraSliderBoxTest, AnotherCamerasRangesReachTheSlidersWithoutAnAssertion)
{
  struct Case
  {
    const char *name;
    Limits limits;
    double pan, tilt, zoom;
  };
  // Cameras of other robots, each at a position inside its own ranges that
  // lies outside the first camera's: the box shows them with their ranges.
  const std::vector<Case> cases = {
    {"wider in every way", Limits{-340, 340, -90, 180, 0, 40}, 300, -80, 30},
    {"narrower", Limits{-50, 50, -10, 10, 0, 2}, 40, -8, 1.5},
    {"wider, with a fixed zoom", Limits{-340, 340, -90, 180, 0, 0}, 300, -80, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    makeBox(Limits(), 20, 10, 5);
    OvQCameraData other(CAMERA_SLIDER_BOX_ROBOT_ID, QStringLiteral("other"));
    other.setCameraInfo(c.limits.minPan, c.limits.maxPan, c.limits.minTilt, c.limits.maxTilt, c.limits.minZoom,
                        c.limits.maxZoom, true);
    other.setPanTiltZoom(c.pan, c.tilt, c.zoom);
    other.setInitialized(true);
    processPostedEvents();

    QtMessageCapture capture;
    myBox->setCameraData(&other);
    processPostedEvents();
    EXPECT_FALSE(capture.contains("ASSERT:")) << capture.messages().join('\n').toStdString();
    OvQFeedbackSlider *pan = slider(OvQCameraSliderBox::PAN_SLIDER);
    OvQFeedbackSlider *tilt = slider(OvQCameraSliderBox::TILT_SLIDER);
    OvQFeedbackSlider *zoom = slider(OvQCameraSliderBox::ZOOM_SLIDER);
    EXPECT_EQ(pan->minimum(), static_cast<int>(4 * c.limits.minPan));
    EXPECT_EQ(pan->maximum(), static_cast<int>(4 * c.limits.maxPan));
    EXPECT_EQ(tilt->minimum(), static_cast<int>(-4 * c.limits.maxTilt));
    EXPECT_EQ(tilt->maximum(), static_cast<int>(-4 * c.limits.minTilt));
    EXPECT_EQ(pan->value(), static_cast<int>(4 * c.pan));
    EXPECT_EQ(FeedbackValueReader::of(tilt), static_cast<int>(-4 * c.tilt));
    if (c.limits.minZoom == c.limits.maxZoom)
    {
      // A camera whose zoom does not move leaves the zoom slider's scale.
      EXPECT_EQ(zoom->minimum(), 0);
      EXPECT_EQ(zoom->maximum(), 40);
    }
    else
    {
      EXPECT_EQ(zoom->minimum(), static_cast<int>(4 * c.limits.minZoom));
      EXPECT_EQ(zoom->maximum(), static_cast<int>(4 * c.limits.maxZoom));
      EXPECT_EQ(zoom->value(), static_cast<int>(4 * c.zoom));
    }
    // Taking over the camera's ranges and position sends nothing.
    EXPECT_TRUE(sent().empty());

    // A move now is a move within the shown camera's own ranges.
    pan->setValue(pan->maximum());
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].cameraName, QStringLiteral("other"));
    EXPECT_DOUBLE_EQ(sent()[0].doubleValues[0], c.limits.maxPan);
    myBox.reset();
  }
}

TEST_F(CameraSliderBoxTest, NullDataBuildsNoRowsAndWarns)
{
  QtMessageCapture capture;
  OvQCameraSliderBox box(nullptr);
  EXPECT_TRUE(capture.contains("ASSERT: \"cameraData != NULL\""));
  EXPECT_FALSE(box.isEnabled());
  EXPECT_EQ(box.cameraData(), nullptr);
}

} // namespace

namespace {

/// A camera slider box on a robot whose commands go over a loopback
/// connection to a scripted robot server: the camera "ptz" moves with
/// "ptzAbs", which the server records. The box is a shown, active window.
class CameraSliderBoxOverLoopbackTest : public ProducerTest
{
protected:
  CameraSliderBoxOverLoopbackTest() : cameras(ROBOT_ID, nullptr) {}

  void SetUp() override
  {
    cameras.addCamera(CAMERA_SLIDER_BOX_CAMERA, QStringLiteral("PTZ"), QString(), QString());
    cameras.addCommand(CAMERA_SLIDER_BOX_CAMERA, QStringLiteral("setCameraAbs"), QStringLiteral("ptzAbs"), -1);
    robot->setCameraCollection(&cameras);
    offer("ptzAbs");
    offer("marker");
    ASSERT_NO_FATAL_FAILURE(connect());
    robot->setRobotCommander(new OvQClientRobotCommander(ROBOT_ID, QStringLiteral("localhost"), &client));
    data = std::make_unique<OvQCameraData>(ROBOT_ID, CAMERA_SLIDER_BOX_CAMERA);
    data->setCameraInfo(-170, 170, -30, 90, 0, 10, true);
    data->setPanTiltZoom(0, 0, 0);
    data->setInitialized(true);
    processPostedEvents();
    box = std::make_unique<OvQCameraSliderBox>(data.get());
    box->show();
    box->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
  }

  void TearDown() override
  {
    box.reset();
    data.reset();
    ProducerTest::TearDown();
    robot->setCameraCollection(nullptr);
  }

  /// The camera moves the server received, once all the client sent
  /// before has arrived.
  size_t movesReceived()
  {
    EXPECT_TRUE(flushClient("marker"));
    return sentUnder("ptzAbs").size();
  }

  OvQCameraCollectionData cameras;
  std::unique_ptr<OvQCameraData> data;
  std::unique_ptr<OvQCameraSliderBox> box;
};

} // namespace

// Each step of a held "Right" or "Left" is a camera move. Once the button's
// release cannot come (a modal box pops up, another window is activated,
// the box is hidden) the moves end, and the release that comes later sends
// nothing more.
TEST_F(CameraSliderBoxOverLoopbackTest, AHeldStepButtonSendsNoMoreMovesOnceItsReleaseCannotCome)
{
  auto *grid = qobject_cast<QGridLayout *>(box->layout());
  ASSERT_NE(grid, nullptr);
  OvQFeedbackSlider *pan = box->slider(OvQCameraSliderBox::PAN_SLIDER);
  ASSERT_NE(pan, nullptr);
  int row = 0;
  int column = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  grid->getItemPosition(grid->indexOf(pan), &row, &column, &rowSpan, &columnSpan);
  const auto buttonAt = [&](int buttonColumn) {
    QLayoutItem *item = grid->itemAtPosition(row, buttonColumn);
    return item != nullptr ? qobject_cast<OvQToolButton *>(item->widget()) : nullptr;
  };
  struct Case
  {
    const char *what;
    OvQToolButton *button;
  };
  const Case cases[] = {{"Left", buttonAt(5)}, {"Right", buttonAt(7)}};
  QWidget other;
  other.resize(100, 40);
  const std::vector<HeldControlEnd> ends = heldControlEnds(box.get(), &other);
  for (const Case &c : cases)
  {
    for (const HeldControlEnd &end : ends)
    {
      SCOPED_TRACE(std::string(c.what) + " when " + end.what);
      ASSERT_NE(c.button, nullptr);
      ASSERT_EQ(c.button->text(), QString::fromLatin1(c.what));
      box->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
      const size_t before = movesReceived();
      QTest::mousePress(c.button, Qt::LeftButton);
      // Held, it moves the camera step after step.
      ASSERT_TRUE(waitGui([&] { return movesReceived() >= before + 3; }));

      size_t whenEnded = 0;
      size_t whileEnded = 0;
      ASSERT_TRUE(end.end([&] {
        whenEnded = movesReceived();
        letIntervalsPass(c.button->autoRepeatInterval(), 5);
        whileEnded = movesReceived();
      }));
      EXPECT_EQ(whileEnded, whenEnded);
      letIntervalsPass(c.button->autoRepeatInterval(), 3);
      EXPECT_EQ(movesReceived(), whenEnded);
      QTest::mouseRelease(c.button, Qt::LeftButton);
      letIntervalsPass(c.button->autoRepeatInterval(), 2);
      EXPECT_EQ(movesReceived(), whenEnded);
    }
  }
}
