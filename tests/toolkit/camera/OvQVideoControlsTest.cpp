/*
 * Builds the complete controls of one camera, with video area, tool bar, menus, input handlers and
 * controls area, and checks how these parts depend on the robot's data and on each other. A test
 * adds cameras and offers commands before it makes the controls, because the areas and handlers
 * are chosen while they are built. Keys and clicks are sent as Qt events straight to widgets, and
 * their effect is read from the commander's list of sent commands. Menus are opened by emitting
 * their signal, so they fill themselves without appearing on screen. The robot objects own the
 * video and camera data, so the fixture deletes its widgets first.
 */
#include "OvQVideoControls.h"

#include "OvQActionsCamera.h"
#include "OvQCameraBox.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraMousePanTiltHandler.h"
#include "OvQCameraMousePointHandler.h"
#include "OvQCameraSliderBox.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQListBox.h"
#include "OvQListDefnBox.h"
#include "OvQPushButton.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQMainWindowUserPrefs.h"
#include "OvQMiniToolBarVideo.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommands.h"
#include "OvQScrollView.h"
#include "OvQVideoKeyToggleAxisHandler.h"
#include "OvQVideoStatusLabel.h"
#include "OvQVideoWindow.h"
#include "OvQVideoWindowModeFilter.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "TestIconFolders.h"
#include "VideoTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>
#include <QWidget>

#include <memory>
#include <vector>

namespace
{
// Tests derive further ids from these: 4751 for a robot that does not exist, 4752 for one without
// a camera collection and 4703 for one with a single camera. New ids must keep clear of them.
constexpr int VIDEO_CONTROLS_ROBOT_ID = 4701;
constexpr int VIDEO_CONTROLS_OTHER_ROBOT_ID = 4702;
const QString VIDEO_CONTROLS_FRONT = QStringLiteral("front");
const QString VIDEO_CONTROLS_REAR = QStringLiteral("rear");

/// One robot in the registry with a camera collection and, per camera, the
/// video and camera data the test chooses.
class CameraRobot
{
public:
  // The collection is there from the start, though empty. A test that wants a robot without one
  // uses TestCommandedRobot directly.
  explicit CameraRobot(int robotId) : myRobot(robotId)
  {
    myCollection = new OvQCameraCollectionData(robotId, nullptr);
    myRobot.toolkit().stockCameraCollectionData(myCollection);
  }

  /// A camera with its caption; with video and camera data unless told not.
  void addCamera(const QString &name, const QString &caption, bool hasVideo = true, bool hasCameraData = true)
  {
    // Done whatever the flags say, so a camera without video or camera data is still known by its
    // name, caption and position.
    myCollection->addCamera(name, QStringLiteral("VCC4"), caption, QStringLiteral("PTZ"));
    if (hasVideo)
    {
      // The producer comes first because the video data made next is given a pointer to it.
      myVideoProducers.push_back(std::make_unique<TestVideoProducer>());
      myVideoData.push_back(
          std::make_unique<OvQVideoData>(myRobot.toolkit().robotId(), name, myVideoProducers.back().get()));
      myRobot.toolkit().setVideoData(name, myVideoData.back().get());
    }
    if (hasCameraData)
    {
      myCameraData.push_back(std::make_unique<OvQCameraData>(myRobot.toolkit().robotId(), name));
      myRobot.toolkit().setCameraData(name, myCameraData.back().get());
    }
  }
  // Used before the controls are made, since a command offered later would come after the handlers
  // have been chosen.
  void offer(int command, const QString &camera) { myRobot.commander().setCameraCommand(command, camera); }

  TestCommander &commander() { return myRobot.commander(); }
  // Asks the toolkit and not the lists below, so a test compares the widgets with the very object
  // the toolkit hands out.
  OvQVideoData *videoData(const QString &camera) { return myRobot.toolkit().getVideoData(camera); }
  OvQCameraData *cameraData(const QString &camera) { return myRobot.toolkit().getCameraData(camera); }

private:
  // Members go in reverse order of declaration: the video data before the producers it was given,
  // and the robot last, after the data its toolkit points to.
  TestCommandedRobot myRobot;
  OvQCameraCollectionData *myCollection; // the toolkit's
  // Holding the objects by unique_ptr keeps their addresses when a vector grows, so pointers given
  // to the toolkit for earlier cameras stay valid.
  std::vector<std::unique_ptr<TestVideoProducer>> myVideoProducers;
  std::vector<std::unique_ptr<OvQVideoData>> myVideoData;
  std::vector<std::unique_ptr<OvQCameraData>> myCameraData;
};

/// The camera tool bar keeps its hidden buttons in a settings store of the
/// test's own.
class OvQVideoControlsTest : public PrefsStoreTest
{
protected:
  // The cursor pictures have to be in the icon folder before any controls are made, since both the
  // pointing cursor and the picture in the help text are looked up there.
  OvQVideoControlsTest() : prefs(false)
  {
    icons.addIcon(QStringLiteral("cursors/"), QStringLiteral("camera_point_cursor.bmp"));
    icons.addIcon(QStringLiteral("cursors/"), QStringLiteral("camera_point_cursor_mask.bmp"));
    icons.addIcon(QStringLiteral("cursors/"), QStringLiteral("camera_point_cursor.png"));
    // Puts this folder into use. Its color is what the help picture test later looks for in the
    // drawn pixels.
    icons.use(TestIconFolders::FIRST);
    parent = std::make_unique<QWidget>();
  }

  ~OvQVideoControlsTest() override
  {
    // The widgets go before the robots whose data they show.
    parent.reset();
  }

  // The preferences may stay null. Tests that work with the button layout or hide buttons pass the
  // fixture's own. The result is a child of the fixture widget, but a test may delete it earlier
  // through a unique_ptr.
  OvQVideoControls *makeControls(const QString &camera, OvQMainWindowUserPrefs *mainWindowPrefs = nullptr)
  {
    return new OvQVideoControls(VIDEO_CONTROLS_ROBOT_ID, camera, mainWindowPrefs, parent.get());
  }

  /// Opens the video menu as a right click would, and finds an item of the
  /// buttons menu by its text.
  QAction *buttonsMenuItem(OvQVideoControls *controls, const QString &text)
  {
    // The signal lets the controls bring the menu up to date, which may replace its items. Tests
    // therefore look an item up again before they trigger it and do not keep the pointer from an
    // earlier call.
    emit controls->videoPopup()->aboutToShow();
    for (QAction *action : controls->buttonsPopup()->actions())
      if (action->text() == text)
        return action;
    // Null tells that the menu, in the form it has now, holds no item with this text.
    return nullptr;
  }

  /// Where the layout holds the widget: row, column, rows, columns.
  static std::vector<int> gridPlace(OvQVideoControls *controls, QWidget *widget)
  {
    QGridLayout *grid = qobject_cast<QGridLayout *>(controls->getVideoWidget()->layout());
    // A missing grid and a widget outside the grid both give -1 and so an empty result. Comparing
    // that with four numbers fails plainly, where reading the position would have used unset
    // values.
    const int index = grid != nullptr ? grid->indexOf(widget) : -1;
    if (index < 0)
      return {};
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column, rowSpan, columnSpan};
  }

  // Hides the buttons as the user's choice, button by button. With none left, the buttons menu
  // turns from a layout choice into the choice whether the camera title shows.
  static void hideAllButtons(OvQMiniToolBarVideo *toolBar)
  {
    for (int i = 0; i < toolBar->getButtonCount(); ++i)
      toolBar->setButtonHiddenByUser(i, true);
  }

  // Declared first and so destroyed last, which keeps the icon folders in place while the widgets
  // and robots go.
  TestIconFolders icons;
  OvQMainWindowUserPrefs prefs;
  CameraRobot robot{VIDEO_CONTROLS_ROBOT_ID};
  std::unique_ptr<QWidget> parent;
};

// Robot 4751 has no toolkit, while 4752 has toolkit and commander but no collection, so the
// constructor stops at a different assertion for each. Both times the areas stay null, and callers
// have to expect that.
TEST_F(OvQVideoControlsTest, RobotWithoutToolkitOrCamerasLeavesTheControlsEmpty)
{
  QtMessageCapture capture;
  OvQVideoControls withoutRobot(VIDEO_CONTROLS_ROBOT_ID + 50, VIDEO_CONTROLS_FRONT, nullptr, parent.get());
  EXPECT_TRUE(capture.contains(QStringLiteral("(toolkit != NULL) && (commander != NULL)")));
  EXPECT_EQ(nullptr, withoutRobot.getVideoWidget());
  EXPECT_EQ(nullptr, withoutRobot.getControlsContainer());
  EXPECT_EQ(QStringLiteral("VideoControls"), withoutRobot.objectName());

  TestCommandedRobot bare(VIDEO_CONTROLS_ROBOT_ID + 51);
  OvQVideoControls withoutCollection(VIDEO_CONTROLS_ROBOT_ID + 51, VIDEO_CONTROLS_FRONT, nullptr, parent.get());
  EXPECT_TRUE(capture.contains(QStringLiteral("cameraCollection != NULL")));
  EXPECT_EQ(nullptr, withoutCollection.getVideoWidget());
  EXPECT_EQ(nullptr, withoutCollection.getControlsContainer());
}

// The two kinds of data work independently: video brings the video area with its window, tool bar
// and handlers, camera data brings the controls area. With neither, the object exists but shows
// nothing.
TEST_F(OvQVideoControlsTest, AreasFollowTheDataTheRobotOffers)
{
  struct Case
  {
    const char *what;
    bool hasVideo;
    bool hasCameraData;
  };
  const std::vector<Case> cases = {
      {"video and camera data", true, true},
      {"video only", true, false},
      {"camera data only", false, true},
      {"neither", false, false},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const QString camera = QStringLiteral("cam%1").arg(index++);
    robot.addCamera(camera, QStringLiteral("Camera"), c.hasVideo, c.hasCameraData);
    // Both commands are offered in every case, so a handler that is missing can only be due to the
    // missing video.
    robot.offer(OvQRobotCommands::DRIVE_CAMERA, camera);
    robot.offer(OvQRobotCommands::SET_CAMERA_PERCENT, camera);
    std::unique_ptr<OvQVideoControls> controls(makeControls(camera));

    EXPECT_EQ(c.hasVideo, controls->getVideoWidget() != nullptr);
    EXPECT_EQ(c.hasVideo, controls->getVideoWindow() != nullptr);
    EXPECT_EQ(c.hasVideo, controls->getToolBar() != nullptr);
    // No video area, no handlers and no help.
    EXPECT_EQ(c.hasVideo, controls->keyPanTiltHandler() != nullptr);
    EXPECT_EQ(c.hasVideo, controls->modeFilter() != nullptr);
    EXPECT_EQ(c.hasCameraData, controls->getControlsContainer() != nullptr);
    // The camera data made here has no ranges yet, so the read-out box is expected and not the
    // slider box.
    EXPECT_EQ(c.hasCameraData, controls->cameraBox() != nullptr);
    if (c.hasVideo)
    {
      EXPECT_EQ(robot.videoData(camera), controls->getVideoWindow()->videoData());
      EXPECT_EQ(robot.videoData(camera), controls->statusLabel()->videoData());
      EXPECT_EQ(controls->getVideoWindow(), controls->statusLabel()->videoWindow());
      EXPECT_FALSE(controls->getVideoWindow()->whatsThis().isEmpty());
    }
    if (c.hasCameraData)
    {
      EXPECT_EQ(robot.cameraData(camera), controls->cameraBox()->cameraData());
    }
  }
}

// The controls hand both action sets on to the tool bar and do not own them. One may be null, as
// the joystick set is here.
TEST_F(OvQVideoControlsTest, TheActionSetsGoToTheToolBarAndAreForgottenWhenGone)
{
  robot.addCamera(QStringLiteral("cam"), QStringLiteral("Camera"), true, true);
  std::unique_ptr<OvQVideoControls> controls(makeControls(QStringLiteral("cam")));
  ASSERT_NE(nullptr, controls->getToolBar());

  auto cameraActions = std::make_unique<OvQActionsCamera>(VIDEO_CONTROLS_ROBOT_ID, nullptr, false);
  controls->setActions(cameraActions.get(), nullptr);
  EXPECT_EQ(cameraActions.get(), controls->getToolBar()->cameraActions());
  EXPECT_EQ(nullptr, controls->getToolBar()->joystickActions());
  // Deletes the set while the controls live on. The tool bar must then return null and not the
  // address of a deleted object.
  cameraActions.reset();
  EXPECT_EQ(nullptr, controls->getToolBar()->cameraActions());
}

// Driving brings the handlers for the keys and the wheel, while setting a percentage brings those
// for pointing along with the mode filter and the help on the special modes. The four cases
// combine the two commands, so neither group can depend on the other unnoticed.
TEST_F(OvQVideoControlsTest, OfferedCameraCommandsChooseHandlersAndHelp)
{
  struct Case
  {
    const char *what;
    bool canDrive;
    bool canPoint;
  };
  const std::vector<Case> cases = {
      {"drive and point", true, true},
      {"drive without point", true, false},
      {"point without drive", false, true},
      {"neither", false, false},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const QString camera = QStringLiteral("cam%1").arg(index++);
    robot.addCamera(camera, QStringLiteral("Camera"));
    if (c.canDrive)
      robot.offer(OvQRobotCommands::DRIVE_CAMERA, camera);
    if (c.canPoint)
      robot.offer(OvQRobotCommands::SET_CAMERA_PERCENT, camera);
    std::unique_ptr<OvQVideoControls> controls(makeControls(camera));

    EXPECT_EQ(c.canDrive, controls->keyPanTiltHandler() != nullptr);
    EXPECT_EQ(c.canDrive, controls->keyZoomHandler() != nullptr);
    EXPECT_EQ(c.canDrive, controls->keyResetHandler() != nullptr);
    EXPECT_EQ(c.canDrive, controls->wheelZoomHandler() != nullptr);
    EXPECT_EQ(c.canPoint, controls->ctrlPointHandler() != nullptr);
    EXPECT_EQ(c.canPoint, controls->mousePointHandler() != nullptr);
    EXPECT_EQ(c.canPoint, controls->mousePanTiltHandler() != nullptr);
    EXPECT_EQ(c.canPoint, controls->modeFilter() != nullptr);
    EXPECT_NE(nullptr, controls->axisHandler());
    EXPECT_EQ(c.canPoint, controls->getToolBar()->pointButton() != nullptr);
    const QString help = controls->getVideoWindow()->whatsThis();
    EXPECT_EQ(c.canPoint, help.contains(QStringLiteral("Special Video Modes")));
    EXPECT_EQ(c.canPoint, help.contains(QStringLiteral("\"Point Camera\" Mode")));

    // The key handlers hear the window's keys and steer this camera.
    robot.commander().clearSent();
    // Sending the event straight to the window makes the check independent of keyboard focus, so
    // the window need not be shown.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(controls->getVideoWindow(), &up);
    QKeyEvent reset(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier, QStringLiteral("r"));
    QApplication::sendEvent(controls->getVideoWindow(), &reset);
    const auto &sent = robot.commander().sent();
    if (c.canDrive)
    {
      ASSERT_EQ(2u, sent.size());
      EXPECT_EQ(OvQRobotCommands::DRIVE_CAMERA, sent[0].commandId);
      EXPECT_EQ(camera, sent[0].cameraName);
      // The up arrow without Shift changes only the second of the three values. With Shift the
      // same key zooms, as the help text says.
      EXPECT_EQ((std::vector<double>{0, 1, 0}), sent[0].doubleValues);
      // The reset key goes with the drive command: RESET_CAMERA itself is not offered in these
      // cases, and Ctrl-R still sends it.
      EXPECT_EQ(OvQRobotCommands::RESET_CAMERA, sent[1].commandId);
    }
    else
    {
      EXPECT_TRUE(sent.empty());
    }

    // The axis toggle is there whatever the camera offers.
    const bool wereAxesShown = controls->getVideoWindow()->isAxesShown();
    QKeyEvent axes(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QApplication::sendEvent(controls->getVideoWindow(), &axes);
    // Compared with the state read just before, so the check holds whether the axes start shown or
    // hidden.
    EXPECT_NE(wereAxesShown, controls->getVideoWindow()->isAxesShown());
  }
}

// The kind of box is chosen once, while the controls are built. Known ranges give the slider box
// and unknown ones the read-out box, and the absolute command then only decides whether the
// sliders can be used.
TEST_F(OvQVideoControlsTest, SliderBoxOnlyForACameraThatReportedItsRanges)
{
  struct Case
  {
    const char *what;
    bool hasCameraInfo;
    bool canSetAbsolute;
  };
  const std::vector<Case> cases = {
      {"ranges and absolute moves", true, true},
      {"ranges without absolute moves", true, false},
      {"no ranges yet", false, true},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const QString camera = QStringLiteral("cam%1").arg(index++);
    robot.addCamera(camera, QStringLiteral("Camera"));
    // Must come before makeControls: the ranges count only if they are known when the box is
    // chosen.
    if (c.hasCameraInfo)
      robot.cameraData(camera)->setCameraInfo(-100, 100, -30, 90, 0, 10, true);
    if (c.canSetAbsolute)
      robot.offer(OvQRobotCommands::SET_CAMERA_ABSOLUTE, camera);
    std::unique_ptr<OvQVideoControls> controls(makeControls(camera));

    ASSERT_EQ(c.hasCameraInfo, controls->sliderBox() != nullptr);
    EXPECT_EQ(!c.hasCameraInfo, controls->cameraBox() != nullptr);
    if (c.hasCameraInfo)
    {
      EXPECT_EQ(c.canSetAbsolute, controls->sliderBox()->isEnabled());
      EXPECT_EQ(robot.cameraData(camera), controls->sliderBox()->cameraData());
    }
    else
    {
      // Ranges that arrive later keep the read-out box.
      robot.cameraData(camera)->setCameraInfo(-100, 100, -30, 90, 0, 10, true);
      // Setting the same robot again makes the controls take up its data once more. Even so the
      // box chosen at the start has to stay, now with ranges known.
      controls->setRobotId(VIDEO_CONTROLS_ROBOT_ID);
      EXPECT_EQ(nullptr, controls->sliderBox());
      EXPECT_NE(nullptr, controls->cameraBox());
    }
  }
}

// Both commands are offered, so the help holds the keyboard part and the point mode part together.
// The pieces are compared word for word with their markup, so a new wording or modifier key has to
// be changed here too.
TEST_F(OvQVideoControlsTest, KeyboardHelpNamesTheZoomModifier)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  robot.offer(OvQRobotCommands::DRIVE_CAMERA, VIDEO_CONTROLS_FRONT);
  robot.offer(OvQRobotCommands::SET_CAMERA_PERCENT, VIDEO_CONTROLS_FRONT);
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT));
  const QString help = controls->getVideoWindow()->whatsThis();
  EXPECT_TRUE(help.startsWith(QStringLiteral("<p align=center><b>Video</b></p>The camera may be panned")));
  EXPECT_TRUE(help.contains(
      QStringLiteral("<li>Zoom in by pressing Shift-Up arrow; zoom out by pressing Shift-Down arrow.</li></ol><p>")));
  EXPECT_TRUE(help.contains(QStringLiteral("<p><img src=\"camera_point_cursor.png\"><b>  \"Point Camera\" Mode</b>")));
  EXPECT_TRUE(help.contains(QStringLiteral("pressing the Ctrl key and holding it down.")));
  EXPECT_TRUE(help.contains(QStringLiteral("Exit the mode by releasing the Ctrl key.</p>")));
}

/// Every picture the rich text names, with the picture its document finds
/// for it as the help window draws it (a null image where none is found).
static QMap<QString, QImage> picturesOf(const QString &richText)
{
  QTextDocument document;
  document.setHtml(richText);
  QMap<QString, QImage> pictures;
  // In a text document a picture is a fragment with an image format, so the loops go through the
  // blocks and, within each, through its fragments.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
  {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
    {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat())
        continue;
      const QString name = format.toImageFormat().name();
      // The map is keyed by name, so a picture used twice counts once and the keys come back
      // sorted.
      pictures.insert(name, qvariant_cast<QImage>(document.resource(QTextDocument::ImageResource, QUrl(name))));
    }
  }
  return pictures;
}

// Checks the picture twice: first that the text's document finds it, then that its pixels really
// appear in the help window. The first alone would not show that the window draws it.
TEST_F(OvQVideoControlsTest, PointModeHelpShowsThePointCursorFromTheIconFolder)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  robot.offer(OvQRobotCommands::SET_CAMERA_PERCENT, VIDEO_CONTROLS_FRONT);
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT));
  const QMap<QString, QImage> pictures = picturesOf(controls->getVideoWindow()->whatsThis());
  ASSERT_EQ(QStringList{QStringLiteral("camera_point_cursor.png")}, pictures.keys());
  const QImage picture = pictures.first();
  ASSERT_FALSE(picture.isNull()) << "the help's picture does not resolve";
  EXPECT_EQ(QSize(TestIconFolders::ICON_SIZE, TestIconFolders::ICON_SIZE), picture.size());
  // The centre pixel is compared because it lies farthest from the picture's edges.
  EXPECT_EQ(TestIconFolders::color(TestIconFolders::FIRST),
            picture.pixelColor(picture.width() / 2, picture.height() / 2));

  // The help as the operator opens it shows the picture's pixels.
  QWhatsThis::showText(QPoint(10, 10), controls->getVideoWindow()->whatsThis(), controls->getVideoWindow());
  QWidget *shown = nullptr;
  // Qt gives no access to the window that shows this help, so it is searched among the top-level
  // widgets by its class name.
  for (QWidget *widget : QApplication::topLevelWidgets())
  {
    if (widget->inherits("QWhatsThat") && widget->isVisible())
      shown = widget;
  }
  ASSERT_NE(shown, nullptr);
  // Has to be taken before hideText, which closes the window.
  const QImage help = shown->grab().toImage();
  QWhatsThis::hideText();
  int pictureDots = 0;
  for (int y = 0; y < help.height(); ++y)
  {
    for (int x = 0; x < help.width(); ++x)
      pictureDots += help.pixelColor(x, y) == TestIconFolders::color(TestIconFolders::FIRST) ? 1 : 0;
  }
  // Half the picture's area is enough, which leaves room for pixels blended with the background
  // when it is drawn. A missing picture would fall far short of that.
  EXPECT_GE(pictureDots, TestIconFolders::ICON_SIZE * TestIconFolders::ICON_SIZE / 2);
}

// The caption comes from the robot's data and must not be read as rich text, so the tag and the
// ampersand have to appear as they are. The controls add only the colon and the space.
TEST_F(OvQVideoControlsTest, TitleShowsTheCaptionAsPlainText)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("<img src=x>Front & Back"));
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT));
  EXPECT_EQ(Qt::PlainText, controls->titleLabel()->textFormat());
  EXPECT_EQ(QStringLiteral("<img src=x>Front & Back: "), controls->titleLabel()->text());
}

// The menu writes the preference and the layout follows it, so both are checked after each choice.
// Layout mode 0 has the buttons on top in a horizontal bar, mode 1 has them on the side in a
// vertical one.
TEST_F(OvQVideoControlsTest, ButtonLayoutMenuFollowsAndSetsTheMainWindowPreference)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  robot.offer(OvQRobotCommands::SET_CAMERA_PERCENT, VIDEO_CONTROLS_FRONT);
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT, &prefs));
  EXPECT_EQ(0, controls->layoutMode());
  EXPECT_EQ((std::vector<int>{0, 4, 1, 1}), gridPlace(controls.get(), controls->getToolBar()));

  QAction *onSide = buttonsMenuItem(controls.get(), QStringLiteral("On Side"));
  ASSERT_NE(nullptr, onSide);
  EXPECT_EQ(QStringLiteral("Button Layout"), controls->buttonsPopup()->title());
  EXPECT_EQ(controls->buttonsPopup()->menuAction(), controls->videoPopup()->actions().value(0));
  EXPECT_TRUE(buttonsMenuItem(controls.get(), QStringLiteral("On Top"))->isChecked());

  buttonsMenuItem(controls.get(), QStringLiteral("On Side"))->trigger();
  EXPECT_FALSE(prefs.isHorizontalCameraButtons());
  EXPECT_EQ(1, controls->layoutMode());
  EXPECT_EQ(Qt::Vertical, controls->getToolBar()->orientation());

  // The same choice again changes nothing; the menu marks it.
  buttonsMenuItem(controls.get(), QStringLiteral("On Side"))->trigger();
  EXPECT_EQ(1, controls->layoutMode());
  EXPECT_TRUE(buttonsMenuItem(controls.get(), QStringLiteral("On Side"))->isChecked());
  EXPECT_FALSE(buttonsMenuItem(controls.get(), QStringLiteral("On Top"))->isChecked());
  // By now the menu has been opened several times. The buttons menu must still be in it once and
  // not be added again at each opening.
  EXPECT_EQ(1, controls->videoPopup()->actions().count(controls->buttonsPopup()->menuAction()));

  buttonsMenuItem(controls.get(), QStringLiteral("On Top"))->trigger();
  EXPECT_TRUE(prefs.isHorizontalCameraButtons());
  EXPECT_EQ(0, controls->layoutMode());
  EXPECT_EQ(Qt::Horizontal, controls->getToolBar()->orientation());
}

// With every button hidden there is nothing to lay out, so the same menu offers to hide or show
// the title instead. Hiding the title uses the layout that otherwise puts the buttons on the side,
// mode 1.
TEST_F(OvQVideoControlsTest, HideInTheCameraTitleMenuMovesToButtonsOnTheSide)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT, &prefs));
  parent->show();
  hideAllButtons(controls->getToolBar());

  QAction *hide = buttonsMenuItem(controls.get(), QStringLiteral("Hide"));
  ASSERT_NE(nullptr, hide);
  EXPECT_EQ(QStringLiteral("Camera Title"), controls->buttonsPopup()->title());
  ASSERT_NE(nullptr, buttonsMenuItem(controls.get(), QStringLiteral("Show")));
  // Looked up again because the search for "Show" has opened the menu once more since the first
  // lookup.
  hide = buttonsMenuItem(controls.get(), QStringLiteral("Hide"));
  hide->trigger();

  EXPECT_EQ(1, controls->layoutMode());
  // Asks whether the label would show if the video area did, so the answer concerns the label
  // alone and not the windows around it.
  EXPECT_FALSE(controls->titleLabel()->isVisibleTo(controls->getVideoWidget()));
  // The title row is given up: the status label moves from row 0, column 2 to row 2, column 0, and
  // the tool bar takes column 0 of the top row.
  EXPECT_EQ((std::vector<int>{2, 0, 1, 1}), gridPlace(controls.get(), controls->statusLabel()));
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), gridPlace(controls.get(), controls->getToolBar()));
  EXPECT_EQ(Qt::Vertical, controls->getToolBar()->orientation());

  buttonsMenuItem(controls.get(), QStringLiteral("Show"))->trigger();
  EXPECT_EQ(0, controls->layoutMode());
  EXPECT_TRUE(controls->titleLabel()->isVisibleTo(controls->getVideoWidget()));
  // Back in the top layout the title covers columns 0 and 1, which is why the status label stands
  // in column 2.
  EXPECT_EQ((std::vector<int>{0, 0, 1, 2}), gridPlace(controls.get(), controls->titleLabel()));
  EXPECT_EQ((std::vector<int>{0, 2, 1, 1}), gridPlace(controls.get(), controls->statusLabel()));
}

TEST_F(OvQVideoControlsTest, ToolBarHidesWhenNoButtonShows)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT, &prefs));
  // A child of a window that is not shown is never visible. Showing the parent first makes sure
  // that the false below comes from the hidden buttons.
  parent->show();
  hideAllButtons(controls->getToolBar());
  // Emitted by hand as the cue on which the controls look again whether any button is left to
  // show.
  emit controls->getToolBar()->layoutChanged();
  EXPECT_FALSE(controls->getToolBar()->isVisible());
  // A single button is enough to bring the whole bar back.
  controls->getToolBar()->setButtonHiddenByUser(0, false);
  emit controls->getToolBar()->layoutChanged();
  EXPECT_TRUE(controls->getToolBar()->isVisible());
}

// The area can be opened and closed from three sides: by setControlsVisible, by the tool bar's
// button and by the container's own collapsing. All of them have to leave the button and the area
// in the same state.
TEST_F(OvQVideoControlsTest, ShowControlsButtonShowsAndHidesTheControlsArea)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT));
  parent->show();
  QSignalSpy visibility(controls.get(), &OvQVideoControls::controlsVisibleChanged);

  controls->setControlsVisible(true);
  EXPECT_TRUE(controls->getToolBar()->isShowControlsOn());
  EXPECT_TRUE(controls->isControlsVisible());

  controls->setControlsVisible(false);
  EXPECT_FALSE(controls->isControlsVisible());
  ASSERT_FALSE(visibility.isEmpty());
  // The signal carries the camera name besides the new state, so one receiver can serve the
  // controls of several cameras.
  EXPECT_EQ(VIDEO_CONTROLS_FRONT, visibility.last().at(0).toString());
  EXPECT_FALSE(visibility.last().at(1).toBool());

  controls->setControlsVisible(true);
  // Stands for the user collapsing the area itself. If the button did not follow, it would go on
  // offering to hide what is already hidden.
  emit controls->getControlsContainer()->collapsed();
  EXPECT_FALSE(controls->getToolBar()->isShowControlsOn());
  EXPECT_FALSE(controls->isControlsVisible());
}

TEST_F(OvQVideoControlsTest, ControlsOfACameraWithoutVideoTakeTheShowControlsSettingWithoutAnAssertion)
{
  // No video: no video area and so no tool bar, but the controls area of
  // the camera's data.
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"), false, true);
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT));
  ASSERT_EQ(controls->getToolBar(), nullptr);
  ASSERT_NE(controls->getControlsContainer(), nullptr);
  parent->show();

  QtMessageCapture capture;
  // Tries both values, since showing and hiding would each otherwise pass through the tool bar's
  // button, which does not exist here.
  for (bool isVisible : {true, false})
    controls->setControlsVisible(isVisible);
  EXPECT_FALSE(capture.contains("ASSERT:")) << capture.messages().join('\n').toStdString();
}

TEST_F(OvQVideoControlsTest, PointModeHoldsThePointingCursorAndIgnoresARepeatedToggle)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  robot.offer(OvQRobotCommands::SET_CAMERA_PERCENT, VIDEO_CONTROLS_FRONT);
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT));
  QToolButton *point = controls->getToolBar()->pointButton();
  ASSERT_NE(nullptr, point);

  OvQVideoWindow *window = controls->getVideoWindow();
  // The size is fixed so that the click has a known meaning. In a window of 200 by 100 the point
  // (150, 50) is 50 right of the centre, half of the 100 to the edge, and level with it, which
  // gives {50, 0, 0}.
  window->resize(200, 100);
  auto click = [window]() {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 50), window->mapToGlobal(QPointF(150, 50)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(150, 50), window->mapToGlobal(QPointF(150, 50)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
  };
  // The same click before pointing is on must send nothing; otherwise the command counted later
  // would not prove that the mode matters.
  click();
  EXPECT_TRUE(robot.commander().sent().empty());

  point->setChecked(true);
  EXPECT_TRUE(controls->mousePointHandler()->isEnabled());
  EXPECT_TRUE(controls->modeFilter()->isPointCursorOn());
  EXPECT_EQ(Qt::BitmapCursor, controls->getVideoWindow()->cursor().shape());
  // Repeats the state already reached. Turning it on twice must not add up, because the single
  // switch to off further down has to end the mode and bring the arrow cursor back.
  controls->handlePointToggled(true);
  EXPECT_TRUE(controls->mousePointHandler()->isEnabled());
  EXPECT_TRUE(controls->modeFilter()->isPointCursorOn());

  click();
  ASSERT_EQ(1u, robot.commander().sent().size());
  EXPECT_EQ(OvQRobotCommands::SET_CAMERA_PERCENT, robot.commander().sent()[0].commandId);
  EXPECT_EQ((std::vector<double>{50, 0, 0}), robot.commander().sent()[0].doubleValues);

  point->setChecked(false);
  EXPECT_FALSE(controls->mousePointHandler()->isEnabled());
  EXPECT_FALSE(controls->modeFilter()->isPointCursorOn());
  EXPECT_EQ(Qt::ArrowCursor, controls->getVideoWindow()->cursor().shape());
}

// The Ctrl key goes to the parent, not to the video window, and the pointing cursor still appears.
// The filter thus hears keys sent elsewhere too, so it has to be gone as soon as the controls are.
TEST_F(OvQVideoControlsTest, ModeFilterLeavesWithTheControls)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  robot.offer(OvQRobotCommands::SET_CAMERA_PERCENT, VIDEO_CONTROLS_FRONT);
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT));
  QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(parent.get(), &control);
  EXPECT_EQ(Qt::BitmapCursor, controls->getVideoWindow()->cursor().shape());

  QtMessageCapture capture;
  controls.reset();
  parent.reset();
  QWidget elsewhere;
  // Sends the key to a widget that has nothing to do with the controls. A filter left behind would
  // meet it and work on deleted widgets.
  for (int i = 0; i < 10; ++i)
    QApplication::sendEvent(&elsewhere, &control);
  EXPECT_TRUE(capture.messages(QtWarningMsg).filter(QStringLiteral("ASSERT")).isEmpty());
}

// The controls keep the position and not the name: "rear" at position 1 becomes "bow", also at 1,
// and each part has to switch to the new robot's data together with the title.
TEST_F(OvQVideoControlsTest, SetRobotIdMovesToTheSameCameraPositionOfAnotherRobot)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  robot.addCamera(VIDEO_CONTROLS_REAR, QStringLiteral("Rear"));
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_REAR));
  ASSERT_EQ(1, controls->cameraIndex());
  EXPECT_EQ(QStringLiteral("Rear: "), controls->titleLabel()->text());

  CameraRobot other(VIDEO_CONTROLS_OTHER_ROBOT_ID);
  other.addCamera(QStringLiteral("aft"), QStringLiteral("Aft"));
  other.addCamera(QStringLiteral("bow"), QStringLiteral("Bow"));
  controls->setRobotId(VIDEO_CONTROLS_OTHER_ROBOT_ID);
  EXPECT_EQ(QStringLiteral("bow"), controls->cameraName());
  EXPECT_EQ(QStringLiteral("Bow: "), controls->titleLabel()->text());
  EXPECT_EQ(other.videoData(QStringLiteral("bow")), controls->getVideoWindow()->videoData());
  EXPECT_EQ(other.videoData(QStringLiteral("bow")), controls->statusLabel()->videoData());
  EXPECT_EQ(other.cameraData(QStringLiteral("bow")), controls->cameraBox()->cameraData());
  EXPECT_TRUE(controls->getControlsContainer()->isEnabled());

  // A robot with fewer cameras than the position: nothing to show.
  CameraRobot small(VIDEO_CONTROLS_OTHER_ROBOT_ID + 1);
  // With one camera there is only position 0, so position 1 finds nothing. The title is cleared
  // and the parts drop their data pointers, so they do not go on showing the robot before.
  small.addCamera(QStringLiteral("only"), QStringLiteral("Only"));
  controls->setRobotId(VIDEO_CONTROLS_OTHER_ROBOT_ID + 1);
  EXPECT_TRUE(controls->cameraName().isEmpty());
  EXPECT_TRUE(controls->titleLabel()->text().isEmpty());
  EXPECT_EQ(nullptr, controls->getVideoWindow()->videoData());
  EXPECT_EQ(nullptr, controls->statusLabel()->videoData());
  EXPECT_EQ(nullptr, controls->cameraBox()->cameraData());

  // Stands for having no robot at all. The areas stay but are disabled, so they can be used again
  // for the next robot.
  controls->setRobotId(0);
  EXPECT_FALSE(controls->getControlsContainer()->isEnabled());
  EXPECT_FALSE(controls->getToolBar()->isEnabled());

  // The position has outlasted two robots that could not fill it. The step also matters for the
  // end of the test: the other two robots are destroyed before the controls, which by then must no
  // longer point to their data.
  controls->setRobotId(VIDEO_CONTROLS_ROBOT_ID);
  EXPECT_EQ(VIDEO_CONTROLS_REAR, controls->cameraName());
  EXPECT_EQ(QStringLiteral("Rear: "), controls->titleLabel()->text());
  EXPECT_EQ(robot.videoData(VIDEO_CONTROLS_REAR), controls->getVideoWindow()->videoData());
}
} // namespace

namespace
{
// The dialog's "to" list holds the buttons that show and its "from" list those that are hidden.
// Moving items only edits the lists, and accepting the dialog applies them to the tool bar.
TEST_F(OvQVideoControlsTest, CustomizeDialogHidesChosenButtonsOfTheCameraToolBar)
{
  robot.addCamera(VIDEO_CONTROLS_FRONT, QStringLiteral("Front"));
  std::unique_ptr<OvQVideoControls> controls(makeControls(VIDEO_CONTROLS_FRONT, &prefs));
  // Needed for the checks of isVisible below, which would be false for anything in a window that
  // is not shown.
  parent->show();
  QAction *customize = controls->popupAction(OvQVideoControls::POPUP_CUSTOMIZE);
  ASSERT_NE(nullptr, customize);
  EXPECT_EQ(QStringLiteral("Customize..."), customize->text());

  customize->trigger();
  OvQCustomizeToolBarDialog *dialog = controls->customizeDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(OvQEnv::getIt()->getAppName() + QStringLiteral(" - Customize Front Buttons"), dialog->windowTitle());
  OvQListDefnBox *lists = dialog->listDefnBox();
  ASSERT_EQ(controls->getToolBar()->getButtonCount(), lists->count(OvQListDefnBox::TO_LIST));
  ASSERT_EQ(0, lists->count(OvQListDefnBox::FROM_LIST));

  // Every button moved to the available list.
  lists->getToList()->selectAll();
  // Works on the selection made just before, here every button, so the bar is left with none and
  // has to hide itself.
  lists->getRemoveButton()->click();
  dialog->accept();
  EXPECT_FALSE(controls->getToolBar()->isVisible());
  // The comma expression looks up an item only for its side effect: it opens the menu, which
  // updates the title. The item found is dropped and the title is read afterwards.
  EXPECT_EQ(QStringLiteral("Camera Title"), (buttonsMenuItem(controls.get(), QStringLiteral("Hide")),
                                             controls->buttonsPopup()->title()));

  // Opens the same dialog again, so the pointers to it and to its lists stay valid. The lists now
  // have to show the state applied before, with nothing on the side of the shown buttons.
  customize->trigger();
  EXPECT_EQ(dialog, controls->customizeDialog());
  ASSERT_EQ(0, lists->count(OvQListDefnBox::TO_LIST));
  // One button moved back is enough for the bar to appear again once the dialog is accepted.
  lists->item(OvQListDefnBox::FROM_LIST, 0)->setSelected(true);
  lists->getAddButton()->click();
  dialog->accept();
  EXPECT_TRUE(controls->getToolBar()->isVisible());
}
} // namespace
