// The camera and delivery panes inside the main window: made through the
// window's pane maker, switched by the window, and asking the window for its
// messages.

#include "CorvanPaneAudioVideo.h"
#include "CorvanPaneDelivery.h"

#include "OvQCameraBox.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraSliderBox.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQPopupMenu.h"
#include "OvQPushButton.h"
#include "OvQRobotCommands.h"
#include "OvQVideoControls.h"
#include "OvQVideoData.h"
#include "OvQVideoKeyToggleAxisHandler.h"
#include "OvQVideoStatusLabel.h"
#include "OvQVideoWindow.h"

#include "MainWindowTestSupport.h"
#include "VideoTestSupport.h"

#include <QLabel>
#include <QStringList>

namespace
{
/// A main window that records the messages the panes ask it for, instead
/// of showing them.
class MessageRecordingWindow : public CloseRecordingWindow
{
public:
  using CloseRecordingWindow::CloseRecordingWindow;

  void showLocationErrorMessage(int robotId, const QString &goalName) override
  {
    locationErrors << QStringLiteral("%1 %2").arg(robotId).arg(goalName);
  }
  void showInsufficientResourcesMessage() override { ++resourceMessages; }

  QStringList locationErrors;
  int resourceMessages = 0;
};

class MainWindowPanesTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    // The panes of this issue as the window's maker would make them.
    CorvanMainWindow::setPaneMaker(
        [this](int paneId, int robotId, CorvanMainWindowUserPrefs *panePrefs, QWidget *parent)
            -> CorvanMainSplitterPane * {
          switch (paneId)
          {
          case CorvanMainWindow::AUDIO_VIDEO_PANE:
            return new CorvanPaneAudioVideo(robotId, panePrefs, parent);
          case CorvanMainWindow::DELIVERY_PANE:
            return new CorvanPaneDelivery(robotId, panePrefs, parent);
          default:
            auto *pane = new StandInPane(paneId, robotId, panePrefs, parent);
            standIns << pane;
            return pane;
          }
        });
  }

  void TearDown() override
  {
    window.reset();
    video.reset();
    MainWindowFixture::TearDown();
  }

  /// A robot on a map that offers deliveries and has the camera "front".
  TestFleetRobot &addDeliveryRobot(const QString &name)
  {
    OvQMapData *map = addMap(name + QStringLiteral(".map"), 10);
    TestFleetRobot &robot = addRobot(name, map);
    robot.commander().setState(OvQRobotCommands::CALL_TO_DELIVER, true);
    auto *cameras = new OvQCameraCollectionData(robot.robotId(), nullptr);
    cameras->addCamera(QStringLiteral("front"), QStringLiteral("VCC4"), QStringLiteral("Front"),
                       QStringLiteral("PTZ"));
    robot.stockCameraCollectionData(cameras);
    video = std::make_unique<OvQVideoData>(robot.robotId(), QStringLiteral("front"), &videoProducer);
    robot.setVideoData(QStringLiteral("front"), video.get());
    return robot;
  }

  TestVideoProducer videoProducer;
  std::unique_ptr<OvQVideoData> video;
};
} // namespace

TEST_F(MainWindowPanesTest, TheWindowMakesBothPanesAndSwitchesTheCameraPaneItself)
{
  TestFleetRobot &robot = addDeliveryRobot(QStringLiteral("Rover"));
  auto &mainWindow = makeWindow<MessageRecordingWindow>(robot.robotId());
  showWindow();
  makeCurrent(robot.robotId());

  auto *videoPane = dynamic_cast<CorvanPaneAudioVideo *>(mainWindow.getPane(CorvanMainWindow::AUDIO_VIDEO_PANE));
  auto *deliveryPane = dynamic_cast<CorvanPaneDelivery *>(mainWindow.getPane(CorvanMainWindow::DELIVERY_PANE));
  ASSERT_NE(videoPane, nullptr);
  ASSERT_NE(deliveryPane, nullptr);
  EXPECT_EQ(videoPane->caption(), QStringLiteral("&Video"));
  EXPECT_TRUE(waitGui([&] { return videoPane->isEnabled() && videoPane->robotId() == robot.robotId(); }));
  EXPECT_EQ(deliveryPane->robotId(), robot.robotId());
  EXPECT_TRUE(deliveryPane->isEnabled());

  // A video window's lack of resources reaches the window.
  emit videoPane->videoControls().at(0)->getVideoWindow()->insufficientResources();
  EXPECT_EQ(mainWindow.resourceMessages, 1);
}

TEST_F(MainWindowPanesTest, ALocationMissingFromTheMapIsReportedOncePerChange)
{
  prefs->setLocation(QStringLiteral("Attic"));
  TestFleetRobot &robot = addDeliveryRobot(QStringLiteral("Rover"));
  auto &mainWindow = makeWindow<MessageRecordingWindow>(robot.robotId());
  showWindow();
  makeCurrent(robot.robotId());
  auto *deliveryPane = dynamic_cast<CorvanPaneDelivery *>(mainWindow.getPane(CorvanMainWindow::DELIVERY_PANE));
  ASSERT_NE(deliveryPane, nullptr);

  prefs->setLocation(QStringLiteral("Loft"));
  deliveryPane->handleMainWindowPrefsChanged();
  prefs->setSmartDelivery(true);
  EXPECT_EQ(mainWindow.locationErrors, QStringList{QStringLiteral("%1 Loft").arg(robot.robotId())});
  EXPECT_FALSE(deliveryPane->isLocationValid());
  EXPECT_FALSE(deliveryPane->callButton()->isEnabled());

  // An empty location is reported as one the window does not know.
  prefs->setLocation(QString());
  EXPECT_EQ(mainWindow.locationErrors.size(), 2);
  EXPECT_EQ(mainWindow.locationErrors.last(), QStringLiteral("%1 ").arg(robot.robotId()));
}
