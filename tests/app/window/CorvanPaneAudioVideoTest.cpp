// The camera pane: its sections per camera and for the audio, its captions,
// the splitter's layout from saved or preferred sizes, robot switches,
// opening a camera's controls, and what it saves.

#include "CorvanPaneAudioVideo.h"

#include "CorvanMainWindowUserPrefs.h"
#include "OvQActionsCamera.h"
#include "OvQActionsJoystick.h"
#include "OvQAudioBox.h"
#include "OvQAudioData.h"
#include "OvQCameraBox.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraSliderBox.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQEnv.h"
#include "OvQMiniToolBarVideo.h"
#include "OvQPopupMenu.h"
#include "OvQScrollView.h"
#include "OvQVideoControls.h"
#include "OvQVideoData.h"
#include "OvQVideoKeyToggleAxisHandler.h"
#include "OvQVideoStatusLabel.h"
#include "OvQVideoWindow.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "VideoTestSupport.h"

#include <QLabel>
#include <QSplitter>
#include <QTest>

#include <memory>
#include <numeric>
#include <vector>

namespace
{
const QString FRONT = QStringLiteral("front");
const QString REAR = QStringLiteral("rear");

/// Audio data that answers the capability queries as the test says; served
/// audio also has both robot levels, so that the audio box has rows.
class CapableAudioData : public OvQAudioData
{
public:
  // With isServed false the audio data exists but answers no to each capability, and the pane then
  // has to treat the robot like one without audio.
  CapableAudioData(int robotId, bool isServed) : OvQAudioData(robotId), myIsServed(isServed) {}
  bool isListeningSupported() override { return myIsServed; }
  bool canSetVolume() override { return myIsServed; }
  bool canSetRecordLevel() override { return myIsServed; }

private:
  bool myIsServed;
};

/// A robot in the registry with a commander, its cameras (each with video
/// and camera data) and, when asked for, audio data the server serves.
class CameraRobot : public TestRobotToolkit
{
public:
  // Puts the cameras and the audio in place first and registers with OvQEnv afterwards, so whoever
  // looks the robot up by its id finds its data complete. isAudioServed has no effect unless
  // hasAudio is true.
  CameraRobot(int robotId, const QStringList &cameras, bool hasAudio, bool isAudioServed = true)
    : TestRobotToolkit(robotId, QStringLiteral("Robot %1").arg(robotId)), myCommander(robotId)
  {
    auto *collection = new OvQCameraCollectionData(robotId, nullptr);
    for (const QString &camera : cameras)
    {
      collection->addCamera(camera, QStringLiteral("VCC4"), camera.toUpper(), QStringLiteral("PTZ"));
      // The video data gets a raw pointer to its producer, so the producer is made first. The
      // member vectors are declared in the same order, which destroys the data before the
      // producers.
      myVideoProducers.push_back(std::make_unique<TestVideoProducer>());
      myVideoData.push_back(std::make_unique<OvQVideoData>(robotId, camera, myVideoProducers.back().get()));
      setVideoData(camera, myVideoData.back().get());
      myCameraData.push_back(std::make_unique<OvQCameraData>(robotId, camera));
      setCameraData(camera, myCameraData.back().get());
    }
    stockCameraCollectionData(collection);
    if (hasAudio)
      myAudio = std::make_unique<CapableAudioData>(robotId, isAudioServed);
    OvQEnv::getIt()->addToolkit(this);
    setInit(true);
    setConnected(true);
    processPostedEvents();
  }
  ~CameraRobot() override
  {
    // Leaves the registry before the members are destroyed, and only if the id still leads to this
    // robot, so a different toolkit registered under the same id is left alone.
    if (OvQEnv::getIt()->getToolkit(robotId()) == this)
      OvQEnv::getIt()->removeToolkit(robotId());
  }

  OvQRobotCommander *getRobotCommander() override { return &myCommander; }
  // Null for a robot made without audio.
  OvQAudioData *getAudioData() override { return myAudio.get(); }

private:
  TestCommander myCommander;
  std::vector<std::unique_ptr<TestVideoProducer>> myVideoProducers;
  std::vector<std::unique_ptr<OvQVideoData>> myVideoData;
  std::vector<std::unique_ptr<OvQCameraData>> myCameraData;
  std::unique_ptr<CapableAudioData> myAudio;
};

/// Settings of the test's own (the camera tool bars keep theirs there), the
/// preferences, the robots and the pane.
class AudioVideoPaneTest : public PrefsStoreTest
{
protected:
  AudioVideoPaneTest() : prefs(false) {}

  void TearDown() override
  {
    // The pane goes first, while the robots it shows still exist, and the current robot becomes 0
    // before the robots are destroyed. Deferred deletions are sent by hand because no event loop
    // runs between tests. The base class comes last, since the test's settings have to outlast the
    // pane and the tool bars that use them.
    pane.reset();
    OvQEnv::getIt()->setCurrentRobotId(0);
    processPostedEvents();
    robots.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
    PrefsStoreTest::TearDown();
  }

  CameraRobot *addRobot(const QStringList &cameras, bool hasAudio, bool isAudioServed = true)
  {
    // The fixture owns the robot. The returned pointer stays good when more robots are added,
    // because a growing vector moves the unique_ptr and not the robot. The id from OvQEnv keeps
    // the robots of one test apart.
    robots.push_back(std::make_unique<CameraRobot>(OvQEnv::getIt()->getNextRobotId(), cameras, hasAudio,
                                                   isAudioServed));
    return robots.back().get();
  }

  /// The pane for the robot, told the preferences, shown at the size and
  /// given the robot, as the main window does once the robot's map is in.
  CorvanPaneAudioVideo &makePane(CameraRobot *robot, const QSize &size = QSize(300, 700))
  {
    pane = std::make_unique<CorvanPaneAudioVideo>(robot->robotId(), &prefs);
    pane->handleMainWindowPrefsChanged();
    pane->resize(size);
    pane->show();
    // The splitter has its real sizes only once the window is laid out on screen. A fatal gtest
    // assertion cannot be used in a function that returns a value, hence EXPECT.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    processPostedEvents();
    // The constructor had the same id and made the sections from that robot's cameras and audio,
    // but left the pane disabled; this call enables it.
    pane->setRobotId(robot->robotId());
    processPostedEvents();
    return *pane;
  }

  /// The splitter's widgets in order.
  QList<QWidget *> sections()
  {
    QList<QWidget *> widgets;
    for (int i = 0; i < pane->splitter()->count(); ++i)
      widgets << pane->splitter()->widget(i);
    return widgets;
  }

  /// Sizes for the shown sections that fill the splitter exactly, in the
  /// proportions given.
  QList<int> fillingSizes(const QList<int> &weights)
  {
    // QSplitter::sizes() gives 0 for a hidden section, so the sum is the room of the shown ones,
    // without the handles. setSizes() spreads any difference from that room over the sections, and
    // the tests could then not compare for equality.
    const QList<int> current = pane->splitter()->sizes();
    const int space = std::accumulate(current.begin(), current.end(), 0);
    const int weightSum = std::accumulate(weights.begin(), weights.end(), 0);
    QList<int> sizes;
    int used = 0;
    for (int i = 0; i < weights.size(); ++i)
    {
      // The last section takes what the integer divisions leave over. With a space of 650 and the
      // weights 4, 1, 3, 1, 2 the first four get 236, 59, 177 and 59, together 531, and the last
      // gets 119 where its own division would give 118.
      const int size = i + 1 < weights.size() ? space * weights[i] / weightSum : space - used;
      sizes << size;
      used += size;
    }
    return sizes;
  }

  // The pane is given the address of these preferences, so they are declared before it and
  // destroyed after it.
  CorvanMainWindowUserPrefs prefs;
  std::vector<std::unique_ptr<CameraRobot>> robots;
  std::unique_ptr<CorvanPaneAudioVideo> pane;
};
} // namespace

// ---- sections and identity ---------------------------------------------------------

TEST_F(AudioVideoPaneTest, TwoCamerasAndAudioGiveVideoControlsVideoControlsAudio)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  // Made without makePane(): the sections exist as soon as the constructor has run, and the pane
  // need not be shown for these checks.
  pane = std::make_unique<CorvanPaneAudioVideo>(robot->robotId(), &prefs);

  // 0 is a video, 1 a camera's controls and 2 the audio, in the order of the splitter's widgets.
  // Camera n, counted from 0, has its video at 2n and its controls at 2n + 1.
  EXPECT_EQ(pane->sectionKinds(), (QList<int>{0, 1, 0, 1, 2}));
  EXPECT_EQ(pane->videoCount(), 2);
  EXPECT_EQ(pane->audioCount(), 1);
  ASSERT_EQ(pane->videoControls().size(), 2);
  OvQVideoControls *front = pane->videoControls().at(0);
  OvQVideoControls *rear = pane->videoControls().at(1);
  EXPECT_EQ(front->cameraName(), FRONT);
  EXPECT_EQ(sections(), (QList<QWidget *>{front->getVideoWidget(), front->getControlsContainer(),
                                          rear->getVideoWidget(), rear->getControlsContainer(),
                                          pane->audioSection()}));
  ASSERT_NE(pane->audioBox(), nullptr);
  EXPECT_TRUE(pane->audioSection()->isAncestorOf(pane->audioBox()));
  // Only the video sections may be collapsed away.
  EXPECT_EQ(QList<bool>({pane->splitter()->isCollapsible(0), pane->splitter()->isCollapsible(1),
                         pane->splitter()->isCollapsible(4)}),
            QList<bool>({true, false, false}));

  EXPECT_EQ(pane->paneId(), 2);
  EXPECT_EQ(pane->caption(), QStringLiteral("Audio/&Video"));
  EXPECT_EQ(pane->iconDir(), QStringLiteral("camera/"));
  EXPECT_EQ(pane->iconFile(), QStringLiteral("camera.png"));
  EXPECT_EQ(pane->objectName(), QStringLiteral("Camera Pane"));
  EXPECT_TRUE(pane->isAvailable());
  // The pane has cameras and is available, but it stays disabled as long as setRobotId() has not
  // been called.
  EXPECT_FALSE(pane->isEnabled());
  EXPECT_EQ(pane->findVideoControls(REAR), rear);
  // The search by name respects case, so Rear does not find the camera rear.
  EXPECT_EQ(pane->findVideoControls(QStringLiteral("Rear")), nullptr);
}

TEST_F(AudioVideoPaneTest, TheReverseOrderPutsTheLastCameraFirst)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, false);
  // Set before the pane is made, because the constructor already creates the sections in their
  // order.
  prefs.setReverseCameraOrder(true);
  pane = std::make_unique<CorvanPaneAudioVideo>(robot->robotId(), &prefs);

  ASSERT_EQ(pane->videoControls().size(), 2);
  EXPECT_EQ(pane->videoControls().at(0)->cameraName(), REAR);
  // The controls move together with their video, so a camera's two sections stay side by side in
  // either order.
  EXPECT_EQ(sections().at(1), pane->videoControls().at(0)->getControlsContainer());
}

TEST_F(AudioVideoPaneTest, TheCaptionNamesWhatThePaneHolds)
{
  struct Case
  {
    QStringList cameras;
    bool hasAudio;
    bool isAudioServed;
    bool isAudioHidden;
    const char *caption;
    bool isAvailable;
    QList<int> kinds;
  };
  // The audio counts only if the robot has the data, the server offers it and the preferences do
  // not hide it; failing one of these gives the same caption as having no audio. Availability goes
  // by the cameras alone: the robot with only audio gets a caption and an audio section, yet
  // isAvailable() is false.
  const std::vector<Case> cases = {
      {{FRONT}, true, true, false, "Audio/&Video", true, {0, 1, 2}},
      {{FRONT, REAR}, true, true, true, "&Video", true, {0, 1, 0, 1}},
      {{FRONT}, false, false, false, "&Video", true, {0, 1}},
      {{FRONT}, true, false, false, "&Video", true, {0, 1}},
      {{}, true, true, false, "&Audio", false, {2}},
      {{}, false, false, false, "No Audio/Video", false, {}},
  };
  for (const Case &c : cases)
  {
    CameraRobot *robot = addRobot(c.cameras, c.hasAudio, c.isAudioServed);
    // Written for each row, also as an empty list, because the preferences outlive the row and
    // would otherwise keep the audio hidden in the rows that follow.
    prefs.setHiddenItems(c.isAudioHidden ? QStringList{QStringLiteral("Audio")} : QStringList());
    CorvanPaneAudioVideo casePane(robot->robotId(), &prefs);
    EXPECT_EQ(casePane.caption(), QString::fromUtf8(c.caption)) << c.caption;
    EXPECT_EQ(casePane.isAvailable(), c.isAvailable) << c.caption;
    EXPECT_EQ(casePane.sectionKinds(), c.kinds) << c.caption;
    if (casePane.audioSection() != nullptr)
    {
      // Alone, the audio keeps some width.
      EXPECT_EQ(casePane.audioSection()->minimumWidth(), c.cameras.isEmpty() ? 75 : 0);
      EXPECT_EQ(casePane.audioSection()->minimumHeight(), 22);
    }
  }
}

// ---- layout ----------------------------------------------------------------------

TEST_F(AudioVideoPaneTest, ShrinkToFitTakesTheExcessShareFromEverySectionLargerThanIt)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  pane = std::make_unique<CorvanPaneAudioVideo>(robot->robotId(), &prefs);
  ASSERT_EQ(pane->sectionKinds().size(), 5);
  struct Case
  {
    QList<int> sizes;
    int height;
    QList<int> expected;
  };
  // The excess over the height is divided by the pane's five sections, and that share is taken
  // once from each entry larger than it. In the second row 700 - 500 = 200 gives a share of 40;
  // the entries 40 and 30 stay, so the result adds up to 580, still more than the height. In the
  // third row 750 - 500 = 250 gives 50, although only two sizes are listed.
  const std::vector<Case> cases = {
      // 200 too many over five sections: 40 from each.
      {{200, 100, 200, 100, 100}, 500, {160, 60, 160, 60, 60}},
      // Sections not larger than the share keep their size.
      {{300, 40, 200, 30, 130}, 500, {260, 40, 160, 30, 90}},
      // Hidden parts have no entry, yet the share counts every section.
      {{400, 350}, 500, {350, 300}},
      {{100, 100, 100, 100, 100}, 500, {100, 100, 100, 100, 100}},
      {{}, 500, {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(pane->shrinkToFit(c.sizes, c.height), c.expected);
}

TEST_F(AudioVideoPaneTest, SavedSizesWithOneEntryPerSectionAreAppliedUnchanged)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  EXPECT_TRUE(videoPane.isLayoutDone());
  const QList<int> saved = fillingSizes({4, 1, 3, 1, 2});
  prefs.setAudioVideoSplitterSizes(saved);
  // The audio count says that the fifth saved entry belongs to the audio, which matches the five
  // sections of this pane.
  prefs.setAudioCount(1);

  videoPane.layoutSplitter();
  EXPECT_EQ(videoPane.splitter()->sizes(), saved);
}

TEST_F(AudioVideoPaneTest, SizesSavedWithAudioAreReusedWithoutItsEntryOnARobotWithoutAudio)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, false);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  // The first four entries already fill the splitter and the 150 for the audio comes on top. The
  // sizes therefore match only if the last entry is dropped and not scaled in with the others.
  QList<int> saved = fillingSizes({4, 1, 3, 1});
  saved << 150;
  prefs.setAudioVideoSplitterSizes(saved);
  prefs.setAudioCount(1);

  videoPane.layoutSplitter();
  EXPECT_EQ(videoPane.splitter()->sizes(), saved.mid(0, 4));
}

TEST_F(AudioVideoPaneTest, TheAudioSectionIsLaidOutToShowTheWholeBox)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  CorvanPaneAudioVideo &videoPane = makePane(robot, QSize(260, 700));
  ASSERT_NE(videoPane.audioBox(), nullptr);
  // The section is a scroll area. A viewport at least as high as the box's size hint shows the box
  // without vertical scrolling.
  EXPECT_GE(videoPane.audioSection()->viewport()->height(), videoPane.audioBox()->sizeHint().height());
}

TEST_F(AudioVideoPaneTest, TheSavedControlsVisibilityIsRestored)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  // The visibility is saved by the camera's position, 0 and 1 here, together with the number of
  // cameras, and it has to be stored before the pane is made.
  prefs.setVideoCount(2);
  prefs.setControlsVisible(0, true);
  prefs.setControlsVisible(1, false);
  CorvanPaneAudioVideo &videoPane = makePane(robot);

  EXPECT_TRUE(videoPane.videoControls().at(0)->isControlsVisible());
  EXPECT_FALSE(videoPane.videoControls().at(1)->isControlsVisible());
  // The tool bar's switch has to agree with the restored state, or it would show the controls as
  // open while they are hidden.
  EXPECT_FALSE(videoPane.videoControls().at(1)->getToolBar()->isShowControlsOn());
}

TEST_F(AudioVideoPaneTest, SaveStateWritesCountsSizesAndOpenControls)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  // Closing only the second camera's controls makes the two saved flags differ, so flags stored
  // for the wrong camera would be noticed.
  videoPane.videoControls().at(1)->setControlsVisible(false);
  processPostedEvents();

  videoPane.saveState();
  EXPECT_EQ(prefs.videoCount(), 2);
  EXPECT_EQ(prefs.audioCount(), 1);
  // The list has an entry for each section, with 0 for the closed controls, so its positions
  // remain those of the sections.
  EXPECT_EQ(prefs.audioVideoSplitterSizes(), videoPane.splitter()->sizes());
  EXPECT_TRUE(prefs.isControlsVisible(0));
  EXPECT_FALSE(prefs.isControlsVisible(1));
}

TEST_F(AudioVideoPaneTest, OpeningControlsTakesTheirHeightFromTheVideoAboveWhenItIsTaller)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  OvQVideoControls *rear = videoPane.videoControls().at(1);
  rear->setControlsVisible(false);
  processPostedEvents();
  const int wanted = rear->getControlsContainer()->sizeHint().height();

  // A tall video: it gives up the controls' height.
  QList<int> sizes = fillingSizes({1, 1, 6, 1});
  // The weights cover the four shown sections only. The 0 for the closed controls goes in at
  // position 3, between the second video and the audio, because setSizes() assigns by position.
  sizes.insert(3, 0);
  ASSERT_GT(sizes[2], wanted);
  videoPane.splitter()->setSizes(sizes);
  ASSERT_EQ(videoPane.splitter()->sizes(), sizes);
  rear->setControlsVisible(true);
  processPostedEvents();
  QList<int> opened = videoPane.splitter()->sizes();
  EXPECT_EQ(opened[3], wanted);
  // The controls' handle shows again too: the video gives up that as well.
  EXPECT_NEAR(opened[2], sizes[2] - wanted, videoPane.splitter()->handleWidth());
  // Only the video directly above pays for the opened controls; the first camera's two sections
  // and the audio keep their heights to the pixel.
  EXPECT_EQ(QList<int>({opened[0], opened[1], opened[4]}), QList<int>({sizes[0], sizes[1], sizes[4]}));
  EXPECT_TRUE(videoPane.audioSection()->isVisible());

  // A video no taller than the controls keeps what it has: the splitter
  // makes room elsewhere.
  rear->setControlsVisible(false);
  processPostedEvents();
  // The second video gets 1 part in 121, less than 6 pixels in a pane 700 high. No exact heights
  // are checked afterwards, only that neither the video nor the controls end up with nothing.
  sizes = fillingSizes({40, 40, 1, 40});
  sizes.insert(3, 0);
  ASSERT_LE(sizes[2], wanted);
  videoPane.splitter()->setSizes(sizes);
  rear->setControlsVisible(true);
  processPostedEvents();
  const QList<int> after = videoPane.splitter()->sizes();
  EXPECT_GT(after[2], 0);
  EXPECT_GT(after[3], 0);
}

TEST_F(AudioVideoPaneTest, AResizeWiderThan400PixelsIsReported)
{
  CameraRobot *robot = addRobot({FRONT}, false);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  const QString line =
      QStringLiteral("CorvanPaneAudioVideo: The camera pane is being resized bigger than 400 pixels wide");
  QtMessageCapture messages;
  // The limit itself still counts as normal: 400 gives no line and 401 is the first width that
  // does. The resize is only reported, not refused or cut back, as the width at the end shows.
  videoPane.resize(400, 600);
  processPostedEvents();
  EXPECT_FALSE(messages.contains(line));
  videoPane.resize(401, 600);
  processPostedEvents();
  EXPECT_TRUE(messages.contains(line));
  EXPECT_EQ(videoPane.width(), 401);
}

TEST_F(AudioVideoPaneTest, AWindowsShortageOfResourcesIsPassedOn)
{
  CameraRobot *robot = addRobot({FRONT}, false);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  QtMessageCapture messages;
  // Emitting the window's own signal stands in for a real shortage, so this covers the connection
  // from the window to the pane's handler.
  emit videoPane.videoControls().at(0)->getVideoWindow()->insufficientResources();
  // Without a main window, the line is all there is.
  EXPECT_TRUE(messages.contains(QStringLiteral("CorvanPaneAudioVideo::handleInsufficientResources()")));
}

// ---- robots ----------------------------------------------------------------------

TEST_F(AudioVideoPaneTest, RobotZeroHidesNothingAppliesNoSizesAndDisablesThePane)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  EXPECT_TRUE(videoPane.isEnabled());
  const QList<int> sizes = fillingSizes({3, 1, 3, 1, 2});
  videoPane.splitter()->setSizes(sizes);
  const QList<int> before = videoPane.splitter()->sizes();

  // With id 0 there is no robot to show. The pane is disabled, but its sections and their sizes
  // are left alone, ready for the return to the robot.
  videoPane.setRobotId(0);
  processPostedEvents();
  EXPECT_FALSE(videoPane.isEnabled());
  EXPECT_EQ(videoPane.splitter()->sizes(), before);
  for (QWidget *section : sections())
    EXPECT_TRUE(section->isVisible());
  // The controls follow the pane's enabled state.
  EXPECT_FALSE(videoPane.videoControls().at(0)->getControlsContainer()->isEnabledTo(&videoPane));

  videoPane.setRobotId(robot->robotId());
  EXPECT_TRUE(videoPane.isEnabled());
  // isEnabledTo() leaves the pane's own state out of the answer, so it tells whether the controls
  // themselves were disabled and enabled again, not merely greyed out along with the pane.
  EXPECT_TRUE(videoPane.videoControls().at(0)->getControlsContainer()->isEnabledTo(&videoPane));
}

TEST_F(AudioVideoPaneTest, ARobotWithFewerCamerasHidesTheRestAndKeepsEachSizeOnItsSection)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, true);
  CameraRobot *small = addRobot({FRONT}, true);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  videoPane.splitter()->setSizes(fillingSizes({3, 1, 3, 1, 2}));
  const QList<int> before = videoPane.splitter()->sizes();

  // The pane was made for two cameras and hides the sections the new robot has no use for, without
  // removing them. Positions 0 and 1 remain the first camera, 2 and 3 the hidden one, and 4 the
  // audio.
  videoPane.setRobotId(small->robotId());
  processPostedEvents();
  OvQVideoControls *rear = videoPane.videoControls().at(1);
  EXPECT_FALSE(rear->getVideoWidget()->isVisible());
  EXPECT_FALSE(rear->getControlsContainer()->isVisible());
  EXPECT_TRUE(videoPane.audioSection()->isVisible());
  // The room of the hidden camera goes to the sections shown, each keeping
  // its share: the audio is not squeezed to its minimum.
  const QList<int> after = videoPane.splitter()->sizes();
  // Comparing by position catches a size that slipped to another section: the second camera's
  // controls have half the weight of the audio, so the audio would shrink if it were given their
  // entry.
  EXPECT_GE(after[4], before[4]);
  EXPECT_GE(after[0], before[0]);

  // Back on the first robot every section shows again.
  videoPane.setRobotId(robot->robotId());
  processPostedEvents();
  for (QWidget *section : sections())
    EXPECT_TRUE(section->isVisible());
}

TEST_F(AudioVideoPaneTest, TheDetailsFlagShowsOrHidesEveryCamerasReadOut)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, false);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  // Both values are tried, so whichever one the pane started with, at least one pass has to change
  // something.
  for (bool isVisible : {false, true})
  {
    prefs.setDetailsVisible(isVisible);
    videoPane.handleMainWindowPrefsChanged();
    for (OvQVideoControls *controls : videoPane.videoControls())
    {
      ASSERT_NE(controls->cameraBox(), nullptr);
      // isVisibleTo() asks whether the read-out would show if its container did, so the answer
      // does not depend on the container being visible itself.
      EXPECT_EQ(controls->cameraBox()->isVisibleTo(controls->getControlsContainer()), isVisible);
    }
  }
}

TEST_F(AudioVideoPaneTest, TheActionSetsReachEveryCamerasToolBar)
{
  CameraRobot *robot = addRobot({FRONT, REAR}, false);
  CorvanPaneAudioVideo &videoPane = makePane(robot);
  QObject owner;
  auto *cameraActions = new OvQActionsCamera(robot->robotId(), &owner, false);
  auto *joystickActions = new OvQActionsJoystick(robot->robotId(), &owner, false);

  videoPane.setActions(cameraActions, joystickActions);
  for (OvQVideoControls *controls : videoPane.videoControls())
  {
    EXPECT_EQ(controls->getToolBar()->cameraActions(), cameraActions);
    EXPECT_EQ(controls->getToolBar()->joystickActions(), joystickActions);
  }
  // The tool bars still hold the action sets, which are tied to the local owner. The owner is
  // destroyed when the test body ends, before TearDown() would destroy the pane, so the pane has
  // to go first, here.
  pane.reset();
}

// Robot after robot, with audio and without, with cameras and without: on
// each camera robot the pan, tilt and zoom controls all show whole in the
// controls' scroll area, as they did for the first robot.
TEST_F(AudioVideoPaneTest, PanTiltAndZoomStayInSightThroughSwitchesToRobotsWithAndWithoutAudio)
{
  CameraRobot *cameraAndAudio = addRobot({FRONT}, true);
  CameraRobot *cameraOnly = addRobot({FRONT}, false);
  CameraRobot *audioOnly = addRobot({}, true);
  CorvanPaneAudioVideo &videoPane = makePane(cameraAndAudio, QSize(300, 600));
  // Fetched once and used in each step, because the pane hides and shows this section through the
  // switches and does not replace it.
  OvQScrollView *controlsBox = videoPane.videoControls().at(0)->getControlsContainer();
  ASSERT_NE(controlsBox, nullptr);
  // A failed ASSERT leaves only the lambda, so the later switches still run, and the trace tells
  // which step failed.
  auto expectControlsInSight = [&](const char *step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(controlsBox->isVisible());
    const QRect viewport = controlsBox->viewport()->rect();
    for (const QString &text : {QStringLiteral("Pan:"), QStringLiteral("Tilt:"), QStringLiteral("Zoom:")})
    {
      QLabel *label = nullptr;
      for (QLabel *candidate : controlsBox->findChildren<QLabel *>())
      {
        if (candidate->text() == text)
          label = candidate;
      }
      ASSERT_NE(label, nullptr) << text.toStdString();
      // The label's rectangle is moved into the viewport's coordinates and has to lie inside it
      // entirely; a label cut by the edge or scrolled away fails.
      const QRect where(label->mapTo(controlsBox->viewport(), QPoint(0, 0)), label->size());
      EXPECT_TRUE(viewport.contains(where))
          << text.toStdString() << " at " << where.y() << ".." << where.bottom() << " of a view "
          << viewport.height() << " high";
    }
  };
  expectControlsInSight("the first robot");

  const struct
  {
    CameraRobot *away;
    CameraRobot *back;
    const char *step;
  } switches[] = {{audioOnly, cameraAndAudio, "back from the robot with only audio"},
                  {audioOnly, cameraOnly, "from the robot with only audio to one without audio"},
                  {cameraAndAudio, cameraOnly, "from camera and audio to camera only"},
                  {audioOnly, cameraAndAudio, "back once more from the robot with only audio"}};
  // Each row starts from the layout the row before it left, so an error that builds up over
  // several switches shows too. The last row repeats the first after a robot without audio has
  // been shown.
  for (const auto &s : switches)
  {
    videoPane.setRobotId(s.away->robotId());
    // Handling the events here lets the pane finish its layout for the robot in between, so the
    // switch back starts from that layout and not from the earlier one.
    processPostedEvents();
    videoPane.setRobotId(s.back->robotId());
    processPostedEvents();
    expectControlsInSight(s.step);
  }
}
