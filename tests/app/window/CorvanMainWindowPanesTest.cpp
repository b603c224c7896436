// The camera and delivery panes inside the main window: made through the
// window's pane maker, switched by the window, and asking the window for its
// messages (the delivery station's location held against each robot's map).

#include "CorvanPaneAudioVideo.h"
#include "CorvanPaneDelivery.h"

#include "CorvanFixedHeightLabel.h"
#include "CorvanRobotMessages.h"
#include "OvQCameraBox.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraSliderBox.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQPopupMenu.h"
#include "OvQPushButton.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQVideoControls.h"
#include "OvQVideoData.h"
#include "OvQVideoKeyToggleAxisHandler.h"
#include "OvQVideoStatusLabel.h"
#include "OvQVideoWindow.h"

#include "MainWindowTestSupport.h"
#include "VideoTestSupport.h"
#include "mapinfo/MapProducerTestSupport.h"

#include <QLabel>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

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
    mapProducers.clear();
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

  /// A robot that offers deliveries and is available for pickups, on a map
  /// read from a robot's map text: the goals "Lab" and "Office", and
  /// "Kitchen" when asked.
  TestFleetRobot &addStationRobot(const QString &name, bool hasKitchen)
  {
    const QString mapName = name + QStringLiteral(".map");
    OvQMapId mapId(mapName);
    OvQMapData *map = OvQEnv::getIt()->createMapData(mapId, nullptr);
    mapIds.push_back(mapId);
    mapProducers.push_back(std::make_unique<TestMapProducer>());
    mapProducers.back()->bind(map, false);
    QString error;
    EXPECT_TRUE(mapProducers.back()->processMapText(
        std::string("2D-Map-Ex2\n"
                    "MinPos: -3000 -3000\n"
                    "MaxPos: 3000 3000\n"
                    "NumPoints: 0\n"
                    "Resolution: 100\n"
                    "MapInfo: GoalType \"Name=Goal\"\n") +
            (hasKitchen ? "Vivaz: Goal -1500 0 0.000000 \"\" ICON \"Kitchen\"\n" : "") +
            "Vivaz: Goal 1500 0 0.000000 \"\" ICON \"Lab\"\n"
            "Vivaz: Goal 0 1500 0.000000 \"\" ICON \"Office\"\n"
            "DATA\n",
        &error))
        << qPrintable(error);
    processPostedEvents();
    TestFleetRobot &robot = addRobot(name, map);
    robot.commander().setState(OvQRobotCommands::CALL_TO_DELIVER, true);
    robot.getRobotStatusData()->setDeliveryState(true, 0, "", "");
    processPostedEvents();
    return robot;
  }

  TestVideoProducer videoProducer;
  std::unique_ptr<OvQVideoData> video;
  std::vector<std::unique_ptr<TestMapProducer>> mapProducers;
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
  // The stored location was reported when the robot's map came, the new
  // one when it was set; the other change of the preferences reports
  // nothing.
  EXPECT_EQ(mainWindow.locationErrors,
            QStringList({QStringLiteral("%1 Attic").arg(robot.robotId()), QStringLiteral("%1 Loft").arg(robot.robotId())}));
  EXPECT_FALSE(deliveryPane->isLocationValid());
  EXPECT_FALSE(deliveryPane->callButton()->isEnabled());

  // An empty location is reported as one the window does not know.
  prefs->setLocation(QString());
  EXPECT_EQ(mainWindow.locationErrors.size(), 3);
  EXPECT_EQ(mainWindow.locationErrors.last(), QStringLiteral("%1 ").arg(robot.robotId()));
}

TEST_F(MainWindowPanesTest, AStoredLocationTheRobotsMapLacksKeepsCallDisabledAndShowsTheMessage)
{
  prefs->setLocation(QStringLiteral("Kitchen"));
  TestFleetRobot &away = addStationRobot(QStringLiteral("Away"), false);
  TestFleetRobot &home = addStationRobot(QStringLiteral("Home"), true);
  auto &mainWindow = makeWindow<CloseRecordingWindow>(away.robotId());
  showWindow();
  makeCurrent(away.robotId());
  auto *deliveryPane = dynamic_cast<CorvanPaneDelivery *>(mainWindow.getPane(CorvanMainWindow::DELIVERY_PANE));
  ASSERT_NE(deliveryPane, nullptr);

  EXPECT_FALSE(deliveryPane->isLocationValid());
  EXPECT_FALSE(deliveryPane->callButton()->isEnabled());
  EXPECT_EQ(deliveryPane->statusLabel()->text(),
            QStringLiteral("Robot Away is available, but pickups cannot be made at Kitchen because the current map "
                           "does not contain a goal named Kitchen."));
  CorvanRobotMessages::MessageInfo *info =
      mainWindow.robotMessages()->findMessageInfo(0, CorvanRobotMessages::LOCATION_ERROR);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->myBox, nullptr);
  EXPECT_TRUE(info->myBox->isVisible());
  EXPECT_EQ(info->myBox->text(),
            QStringLiteral("This installation of %1 has been configured at goal Kitchen, but the current map does not "
                           "contain a goal named Kitchen.  Pickups and deliveries have been disabled.  \n\nTo change "
                           "the goal name, select the \"Tools, Set Map Locations\" menu item.\n")
                .arg(OvQEnv::getIt()->getAppName()));
  info->myBox->close();

  // A robot whose map holds the station takes pickups as ever.
  makeCurrent(home.robotId());
  EXPECT_TRUE(deliveryPane->isLocationValid());
  EXPECT_TRUE(deliveryPane->callButton()->isEnabled());
  EXPECT_EQ(deliveryPane->statusLabel()->text(), QStringLiteral("Robot Home is available for pickups."));
  EXPECT_FALSE(info->myBox->isVisible());
}
