/*
 * Runs a video window widget against a camera data object that the tests fill with generated JPEG
 * frames. A written frame waits in the data until the shared refresh timer, or a direct
 * refreshVideoData() call, has the window decode it; the tests then read the painted picture back
 * with grab(). The data's isNewFrame() flag going false is the sign that the frame was taken, so
 * tests wait on it while running the event loop. Other tests follow the window's sizing and its
 * size popups, the pausing and resuming of the frame producer, and the relaying of input events as
 * signals.
 */
#include "OvQVideoWindow.h"

#include "OvQEmitSignalEvent.h"
#include "OvQPopupMenu.h"
#include "OvQVideoData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Two distinct colours let one pixel tell which half of a frame it shows. Picture pixels are
// compared with isNearColor() because JPEG coding shifts colours slightly.
const QColor FRAME_LEFT(0, 128, 0);
const QColor FRAME_RIGHT(255, 255, 0);

/// A parent that records the input events its child passes on.
class RecordingParent : public QWidget
{
public:
  // Qt offers a key, mouse or wheel event to the parent when the child ignores it, so a count that
  // stays 0 shows that the child consumed the event.
  int myKeyPresses = 0;
  int myKeyReleases = 0;
  int myMousePresses = 0;
  int myWheels = 0;

protected:
  void keyPressEvent(QKeyEvent *) override { ++myKeyPresses; }
  void keyReleaseEvent(QKeyEvent *) override { ++myKeyReleases; }
  void mousePressEvent(QMouseEvent *) override { ++myMousePresses; }
  void wheelEvent(QWheelEvent *) override { ++myWheels; }
};

/// Reaches the window's event handler directly, as a null event can only
/// come.
class ExposedVideoWindow : public OvQVideoWindow
{
public:
  using OvQVideoWindow::OvQVideoWindow;
  using OvQVideoWindow::customEvent;
};

// Looks among the application object's direct children, and returns null for several matches as
// well as for none. A non-null result therefore also proves that there is exactly one such timer.
QTimer *sharedRefreshTimer()
{
  const QList<QTimer *> timers =
    QCoreApplication::instance()->findChildren<QTimer *>(QStringLiteral("VideoRefreshTimer"),
                                                         Qt::FindDirectChildrenOnly);
  return timers.size() == 1 ? timers.first() : nullptr;
}

// Finds an item by the size id it carries in its data, so the tests do not depend on item order or
// text.
QAction *sizeItem(QMenu *popup, int id)
{
  for (QAction *item : popup->actions())
    if (item->data().toInt() == id)
      return item;
  return nullptr;
}

// Returns the ids of the marked items in menu order; comparing with a one-element list also shows
// that no other item is marked.
QList<int> checkedSizeItems(QMenu *popup)
{
  QList<int> checked;
  for (QAction *item : popup->actions())
    if (item->isChecked())
      checked.append(item->data().toInt());
  return checked;
}

class OvQVideoWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The parent must be visible before the windows are made, since show() on a child has no
    // visible effect inside a hidden parent.
    myParent.resize(800, 600);
    myParent.show();
  }

  /// A custom-size window inside the shown parent, at 320 x 240.
  std::unique_ptr<OvQVideoWindow> makeWindow(bool isResizable = false)
  {
    // Only the width is given. With no frame in the data the height comes from a 4:3 ratio: 320 *
    // 3 / 4 = 240.
    auto window = std::make_unique<OvQVideoWindow>(&myVideo, &myParent, "video", Qt::WindowFlags(),
                                                   OvQVideoWindow::VIDEO_CUSTOM, 320, isResizable);
    window->show();
    return window;
  }

  /// Writes a frame and waits until the shared timer had the window decode it.
  bool showFrame(int width, int height, const QColor &left = FRAME_LEFT, const QColor &right = FRAME_RIGHT)
  {
    writeVideoFrame(myVideo, makeJpegFrame(width, height, left, right), width, height);
    // A false result means the frame was not taken in time, so callers assert on it before looking
    // at any pixel.
    return processEventsUntil([this] { return !myVideo.isNewFrame(); });
  }

  // The order matters: myVideo holds a pointer to myProducer and must be destroyed before it, and
  // windows local to a test are gone before myParent would delete them as its children.
  RecordingParent myParent;
  TestVideoProducer myProducer;
  OvQVideoData myVideo{4, QStringLiteral("ptz"), &myProducer};
};

TEST_F(OvQVideoWindowTest, DecodesOnTheSharedTimerAndPaintsTheFrameScaledToTheWindow)
{
  auto window = makeWindow();
  ASSERT_EQ(window->size(), QSize(320, 240));
  EXPECT_EQ(window->robotId(), 4);
  EXPECT_EQ(window->cameraName(), QStringLiteral("ptz"));

  // Black until a frame arrives.
  QImage before = window->grab().toImage();
  EXPECT_EQ(before.pixelColor(160, 120), QColor(Qt::black));

  ASSERT_TRUE(showFrame(640, 480));
  QImage shot = window->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(320, 240));
  // The 640-wide frame's halves land on the window's halves: scaled, not
  // cropped.
  EXPECT_TRUE(isNearColor(shot.pixelColor(40, 20), FRAME_LEFT));
  // The frame's halves meet at x = 160 in the window. A crop of the frame's first 320 columns
  // would show the left colour at all four points.
  EXPECT_TRUE(isNearColor(shot.pixelColor(120, 220), FRAME_LEFT));
  EXPECT_TRUE(isNearColor(shot.pixelColor(200, 20), FRAME_RIGHT));
  EXPECT_TRUE(isNearColor(shot.pixelColor(300, 220), FRAME_RIGHT));

  // A smaller frame fills the window as well; its aspect ratio is not kept.
  ASSERT_TRUE(showFrame(100, 20, FRAME_RIGHT, FRAME_LEFT));
  // With its 5:1 ratio kept, this frame would fill just 64 of the 240 rows, leaving y = 230 and y
  // = 10 outside it. The colours are swapped so that the previous picture cannot pass for this
  // one.
  shot = window->grab().toImage();
  EXPECT_TRUE(isNearColor(shot.pixelColor(40, 230), FRAME_RIGHT));
  EXPECT_TRUE(isNearColor(shot.pixelColor(280, 10), FRAME_LEFT));
}

TEST_F(OvQVideoWindowTest, OverlaysFollowTheirFlags)
{
  const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  const QColor border(255, 0, 255);
  struct Case
  {
    bool isBorderShown;
    bool isAxesShown;
    bool isFocusFrameShown;
    bool isFocused;
    // Expected colours. FRAME_LEFT as the edge means that no frame is drawn there, and red as an
    // axis colour means that the axes are shown; the checks below branch on these two values.
    QColor edge;
    QColor verticalAxis;
    QColor horizontalAxis;
  };
  const Case cases[] = {
    {false, false, true, false, FRAME_LEFT, FRAME_LEFT, FRAME_RIGHT},
    {true, false, true, false, border, FRAME_LEFT, FRAME_RIGHT},
    {false, true, true, false, FRAME_LEFT, Qt::red, Qt::red},
    // The focus frame is drawn over the border, only while focused.
    {true, false, true, true, highlight, FRAME_LEFT, FRAME_RIGHT},
    {true, true, false, true, border, Qt::red, Qt::red},
    {false, false, true, true, highlight, FRAME_LEFT, FRAME_RIGHT},
  };

  auto window = makeWindow();
  ASSERT_TRUE(showFrame(640, 480));
  // Somewhere for the focus to go in the unfocused cases, placed at x = 400 to stay clear of the
  // 320-wide window.
  QWidget other(&myParent);
  other.setFocusPolicy(Qt::StrongFocus);
  other.setGeometry(400, 0, 50, 50);
  other.show();
  // hasFocus() holds just for a widget in the active window, and activation may arrive later
  // through the event loop, hence the wait in the loop below.
  myParent.activateWindow();

  for (const Case &c : cases)
  {
    window->setBorderShown(c.isBorderShown);
    window->setBorderColor(border);
    window->setAxesShown(c.isAxesShown);
    window->setFocusFrameShown(c.isFocusFrameShown);
    QWidget *focused = c.isFocused ? static_cast<QWidget *>(window.get()) : &other;
    focused->setFocus();
    ASSERT_TRUE(processEventsUntil([focused] { return focused->hasFocus(); }));
    EXPECT_EQ(window->isBorderShown(), c.isBorderShown);
    EXPECT_EQ(window->isAxesShown(), c.isAxesShown);

    const QImage shot = window->grab().toImage();
    // Integer division puts the axes at column 159 and row 119 for a 320 x 240 window.
    const int cx = (320 - 1) / 2;
    const int cy = (240 - 1) / 2;
    SCOPED_TRACE(testing::Message() << "border " << c.isBorderShown << " axes " << c.isAxesShown
                                    << " focus frame " << c.isFocusFrameShown << " focused " << c.isFocused);
    if (c.edge == FRAME_LEFT)
    {
      EXPECT_TRUE(isNearColor(shot.pixelColor(0, 60), FRAME_LEFT));
      EXPECT_TRUE(isNearColor(shot.pixelColor(60, 0), FRAME_LEFT));
    }
    else
    {
      // The frame runs round all four sides.
      EXPECT_EQ(shot.pixelColor(0, 60), c.edge);
      // Column 319 and row 239 are the window's last, so the frame must lie wholly inside it.
      // Overlay colours are compared exactly, as they are painted directly and do not pass through
      // JPEG.
      EXPECT_EQ(shot.pixelColor(319, 200), c.edge);
      EXPECT_EQ(shot.pixelColor(60, 0), c.edge);
      EXPECT_EQ(shot.pixelColor(260, 239), c.edge);
    }
    if (c.verticalAxis == Qt::red)
    {
      EXPECT_EQ(shot.pixelColor(cx, 60), QColor(Qt::red));
      EXPECT_EQ(shot.pixelColor(260, cy), QColor(Qt::red));
      // Two pixels beside the axis the picture shows again, so a line that grew wide would fail
      // here.
      EXPECT_TRUE(isNearColor(shot.pixelColor(cx - 2, 60), FRAME_LEFT));
    }
    else
    {
      EXPECT_TRUE(isNearColor(shot.pixelColor(cx - 10, 60), FRAME_LEFT));
      EXPECT_TRUE(isNearColor(shot.pixelColor(260, cy), FRAME_RIGHT));
    }
  }
}

TEST_F(OvQVideoWindowTest, FocusChangesRepaintAndAreReported)
{
  auto window = makeWindow();
  QSignalSpy focus(window.get(), SIGNAL(focusChanged(bool)));
  myParent.activateWindow();
  window->setFocus();
  // The signal carries the new state: true for the gain here, false for the loss that follows.
  ASSERT_TRUE(processEventsUntil([&] { return focus.count() == 1; }));
  EXPECT_TRUE(focus.at(0).at(0).toBool());
  window->clearFocus();
  ASSERT_TRUE(processEventsUntil([&] { return focus.count() == 2; }));
  EXPECT_FALSE(focus.at(1).at(0).toBool());
}

TEST_F(OvQVideoWindowTest, HeightFollowsTheDatasFrame)
{
  struct Case
  {
    int frameWidth;
    int frameHeight;
    int width;
    int height;
  };
  // The height is width * frameHeight / frameWidth in whole pixels: 320 * 288 / 352 = 261.8 gives
  // 261, 10 * 120 / 160 = 7.5 gives 7, and 321 * 100 / 400 = 80.25 gives 80.
  const Case cases[] = {
    {640, 480, 200, 150},
    {352, 288, 320, 261}, // truncated, not rounded
    {160, 120, 10, 7},
    {400, 100, 321, 80},
  };
  auto window = makeWindow();
  // Before any frame: a 4:3 window.
  EXPECT_EQ(window->heightForWidth(100), 75);
  for (const Case &c : cases)
  {
    ASSERT_TRUE(showFrame(c.frameWidth, c.frameHeight));
    EXPECT_EQ(window->heightForWidth(c.width), c.height) << c.frameWidth << " x " << c.frameHeight;
  }

  // A frame written but not decoded yet gives its ratio at once: the window
  // is sized for the frame it is about to show.
  writeVideoFrame(myVideo, makeJpegFrame(640, 480), 640, 480);
  // The last decoded frame was 400 x 100 and would give 100 here, so 300 can come just from the
  // waiting 640 x 480 frame.
  EXPECT_EQ(window->heightForWidth(400), 300);
  // No events have been processed since the write, so the timer cannot have taken the frame;
  // asking for a height must not take it either.
  EXPECT_TRUE(myVideo.isNewFrame());
  window->refreshVideoData();
  EXPECT_EQ(window->heightForWidth(400), 300);
}

TEST_F(OvQVideoWindowTest, AWindowMadeOnACameraHoldingAFrameTakesThatFramesRatioAtOnce)
{
  writeVideoFrame(myVideo, makeJpegFrame(352, 288), 352, 288);
  // The event loop does not run inside this loop, so the frame is still waiting when the second
  // window is made and both kinds start from the same state.
  for (bool isResizable : {false, true})
  {
    SCOPED_TRACE(isResizable);
    OvQVideoWindow window(&myVideo, &myParent, nullptr, Qt::WindowFlags(), OvQVideoWindow::VIDEO_CUSTOM, 100,
                          isResizable);
    // Asked before the shared timer had the window decode anything; 100
    // wide is 81 high and 10 wide 8 high, truncated.
    EXPECT_TRUE(myVideo.isNewFrame());
    EXPECT_EQ(window.heightForWidth(320), 261);
    EXPECT_EQ(window.size(), QSize(100, 81));
    EXPECT_EQ(window.minimumSize(), QSize(10, 8));
    EXPECT_EQ(window.sizeHint(), QSize(100, 81));
  }
  // Asking leaves the frame to be decoded.
  auto window = makeWindow();
  EXPECT_EQ(window->heightForWidth(320), 261);
  // The loop runs for the first time here. The decoded frame must give the same height as the
  // waiting one did, or the layout would jump.
  EXPECT_TRUE(processEventsUntil([this] { return !myVideo.isNewFrame(); }));
  EXPECT_EQ(window->heightForWidth(320), 261);
}

TEST_F(OvQVideoWindowTest, FrameSizeStaysWholeWhileTheLoopThreadWritesFrames)
{
  auto window = makeWindow();
  const QByteArray wide = makeJpegFrame(400, 100);
  const QByteArray standard = makeJpegFrame(640, 480);
  // Atomic because the test thread clears it while the writer thread reads it.
  std::atomic<bool> isWriting{true};
  std::thread writer([&] {
    for (int index = 0; isWriting; ++index)
    {
      if (index % 2 == 0)
        writeVideoFrame(myVideo, wide, 400, 100);
      else
        writeVideoFrame(myVideo, standard, 640, 480);
    }
  });
  // Every height comes from one frame's own width and height, never from
  // one frame's width and another's height.
  int refreshes = 0;
  bool isWhole = true;
  // Failures end the loop through a flag and not through an ASSERT, which would return from the
  // test before join(); destroying a thread that is still joinable terminates the program.
  while (refreshes < 200 && isWhole)
  {
    window->refreshVideoData();
    const int height = window->heightForWidth(400);
    // At width 400 the two frames give 100 and 300, and the 4:3 ratio used before any frame also
    // gives 300. Mixed sizes stand out: 400 with 480 gives 480, and 640 with 100 gives 62.
    isWhole = height == 100 || height == 300;
    ++refreshes;
  }
  isWriting = false;
  writer.join();
  EXPECT_TRUE(isWhole) << window->heightForWidth(400);
}

TEST_F(OvQVideoWindowTest, CustomWindowStartsAtItsWidthAndHintsByItsSize)
{
  OvQVideoWindow window(&myVideo, &myParent, nullptr, Qt::WindowFlags(), OvQVideoWindow::VIDEO_CUSTOM, 100,
                        false);
  EXPECT_EQ(window.size(), QSize(100, 75));
  // The minimum width is 10, and the height follows at 4:3: 7.5, truncated to 7.
  EXPECT_EQ(window.minimumSize(), QSize(10, 7));
  EXPECT_EQ(window.videoSize(), OvQVideoWindow::VIDEO_CUSTOM);
  EXPECT_EQ(window.sizeHint(), QSize(100, 75));
  EXPECT_EQ(window.minimumSizeHint(), window.sizeHint());
  EXPECT_EQ(window.focusPolicy(), Qt::StrongFocus);

  // Smaller than a postage stamp: a medium hint.
  window.resize(79, 200);
  // One side below 80 x 60 is enough: here the width of 79 does it, and below the height of 59.
  EXPECT_EQ(window.sizeHint(), QSize(320, 240));
  window.resize(200, 59);
  EXPECT_EQ(window.sizeHint(), QSize(320, 240));

  struct Case
  {
    OvQVideoWindow::VideoSize size;
    QSize dimensions;
  };
  const Case presets[] = {
    {OvQVideoWindow::VIDEO_POSTAGE, QSize(80, 60)}, {OvQVideoWindow::VIDEO_SMALL, QSize(160, 120)},
    {OvQVideoWindow::VIDEO_MEDIUM, QSize(320, 240)}, {OvQVideoWindow::VIDEO_LARGE, QSize(640, 480)},
    {OvQVideoWindow::VIDEO_JUMBO, QSize(1280, 960)},
  };
  for (const Case &c : presets)
  {
    window.setVideoSize(c.size);
    EXPECT_EQ(window.size(), c.dimensions);
    EXPECT_EQ(window.minimumSize(), c.dimensions);
    EXPECT_EQ(window.sizeHint(), c.dimensions);
    EXPECT_EQ(window.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // The base class version is called by its qualified name to show that the policy Qt itself
    // stores agrees with the one the window reports.
    EXPECT_EQ(window.QWidget::sizePolicy(), window.sizePolicy());
    EXPECT_EQ(OvQVideoWindow::getVideoSizeDimensions(c.size), c.dimensions);
    EXPECT_EQ(OvQVideoWindow::findVideoSize(c.dimensions.width(), c.dimensions.height()), c.size);
    // A preset is recognised by its exact dimensions: 80 x 60 is the postage size, while 81 x 60
    // and 80 x 59 are custom.
    EXPECT_EQ(OvQVideoWindow::findVideoSize(c.dimensions.width() + 1, c.dimensions.height()),
              OvQVideoWindow::VIDEO_CUSTOM);
    EXPECT_EQ(OvQVideoWindow::findVideoSize(c.dimensions.width(), c.dimensions.height() - 1),
              OvQVideoWindow::VIDEO_CUSTOM);
  }
  EXPECT_EQ(OvQVideoWindow::findVideoSize(0, 0), OvQVideoWindow::VIDEO_CUSTOM);

  // Back to a custom size: free, with the height following the width.
  window.setVideoSize(OvQVideoWindow::VIDEO_CUSTOM);
  EXPECT_EQ(window.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
  EXPECT_TRUE(window.sizePolicy().hasHeightForWidth());
  EXPECT_TRUE(window.hasHeightForWidth());
  // The last preset left a minimum of 1280 x 960. It has to drop again, or the window could not be
  // made smaller.
  EXPECT_EQ(window.minimumSize(), QSize(10, 7));
}

TEST_F(OvQVideoWindowTest, LargeFixesAResizableWindowAndFreesItHalfASecondLater)
{
  auto window = makeWindow(true);
  QTimer *sizeTimer = window->findChild<QTimer *>(QStringLiteral("VideoSizeTimer"));
  ASSERT_NE(sizeTimer, nullptr);
  // Lets a run of the timer left over from construction finish, so that the checks below see a
  // window that is already free.
  ASSERT_TRUE(processEventsUntil([&] { return !sizeTimer->isActive(); }));
  EXPECT_TRUE(window->sizePolicy().hasHeightForWidth());

  std::unique_ptr<OvQPopupMenu> popup(window->createVideoSizePopup(nullptr, false));
  EXPECT_EQ(popup->objectName(), QStringLiteral("videoSizePopup"));
  ASSERT_EQ(popup->actions().size(), 5);
  EXPECT_EQ(sizeItem(popup.get(), OvQVideoWindow::VIDEO_LARGE)->text(), QStringLiteral("&Large"));
  // The window measures 320 x 240, like the medium preset, yet nothing is marked: its chosen size
  // is custom, and this popup was made without a custom item.
  EXPECT_TRUE(checkedSizeItems(popup.get()).isEmpty());

  sizeItem(popup.get(), OvQVideoWindow::VIDEO_LARGE)->trigger();
  EXPECT_EQ(window->videoSize(), OvQVideoWindow::VIDEO_LARGE);
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(window->minimumSize(), QSize(640, 480));
  EXPECT_EQ(window->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(checkedSizeItems(popup.get()), QList<int>{OvQVideoWindow::VIDEO_LARGE});
  // The preset takes effect at once as a fixed size, and the timer then counts down to the moment
  // when the window may be resized again.
  EXPECT_TRUE(sizeTimer->isActive());
  EXPECT_TRUE(sizeTimer->isSingleShot());
  EXPECT_EQ(sizeTimer->interval(), 500);

  // Choosing the size in force again changes nothing, its mark included.
  sizeItem(popup.get(), OvQVideoWindow::VIDEO_LARGE)->trigger();
  EXPECT_EQ(checkedSizeItems(popup.get()), QList<int>{OvQVideoWindow::VIDEO_LARGE});

  ASSERT_TRUE(processEventsUntil([&] { return !sizeTimer->isActive(); }));
  // The timer loosens the limits and the policy alone; the size and the chosen preset stay as they
  // were.
  EXPECT_EQ(window->minimumSize(), QSize(10, window->heightForWidth(10)));
  EXPECT_TRUE(window->sizePolicy().hasHeightForWidth());
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(window->videoSize(), OvQVideoWindow::VIDEO_LARGE);

  // A window that is not resizable keeps a preset fixed.
  OvQVideoWindow fixedWindow(&myVideo, &myParent, nullptr, Qt::WindowFlags(), OvQVideoWindow::VIDEO_SMALL, 0,
                             false);
  // A window that is not resizable has no timer to free it. Its width argument of 0 plays no part,
  // as a preset brings its own dimensions.
  EXPECT_EQ(fixedWindow.findChild<QTimer *>(QStringLiteral("VideoSizeTimer")), nullptr);
  // Called directly, as no timer would do it here; the fixed limits must survive the call.
  fixedWindow.updateResizable();
  EXPECT_EQ(fixedWindow.minimumSize(), QSize(160, 120));
  EXPECT_EQ(fixedWindow.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST_F(OvQVideoWindowTest, ResizingOntoAPresetMarksItsItemOnly)
{
  auto window = makeWindow(true);
  std::unique_ptr<OvQPopupMenu> popup(window->createVideoSizePopup(nullptr, false));

  window->resize(160, 120);
  EXPECT_EQ(checkedSizeItems(popup.get()), QList<int>{OvQVideoWindow::VIDEO_SMALL});
  // The mark follows the window's dimensions, while videoSize() follows the choice made. Resizing
  // to 160 x 120 marks the small item without choosing that preset.
  EXPECT_EQ(window->videoSize(), OvQVideoWindow::VIDEO_CUSTOM);
  window->resize(161, 120);
  EXPECT_TRUE(checkedSizeItems(popup.get()).isEmpty());
  EXPECT_EQ(window->videoSize(), OvQVideoWindow::VIDEO_CUSTOM);

  // With a "&Custom" item, a size off the table marks it.
  std::unique_ptr<OvQPopupMenu> withCustom(window->createVideoSizePopup(nullptr, true));
  ASSERT_EQ(withCustom->actions().size(), 6);
  EXPECT_EQ(checkedSizeItems(withCustom.get()), QList<int>{OvQVideoWindow::VIDEO_CUSTOM});
  window->resize(320, 240);
  EXPECT_EQ(checkedSizeItems(withCustom.get()), QList<int>{OvQVideoWindow::VIDEO_MEDIUM});
  window->resize(330, 240);
  EXPECT_EQ(checkedSizeItems(withCustom.get()), QList<int>{OvQVideoWindow::VIDEO_CUSTOM});

  // A chosen preset leaves the window's size when the window is dragged off it.
  sizeItem(withCustom.get(), OvQVideoWindow::VIDEO_SMALL)->trigger();
  EXPECT_EQ(window->videoSize(), OvQVideoWindow::VIDEO_SMALL);
  // The preset's minimum of 160 x 120 is still in force, so the new size must be larger for the
  // resize to take effect.
  window->resize(170, 130);
  EXPECT_EQ(window->videoSize(), OvQVideoWindow::VIDEO_CUSTOM);

  // The window forgets a popup that is gone.
  withCustom.reset();
  // Each resize updates the marks of the window's popups, so one that was deleted but still listed
  // would be touched here. The first popup is still alive.
  window->resize(160, 120);
  window->handleVideoSizeChange(OvQVideoWindow::VIDEO_JUMBO);
  EXPECT_EQ(window->size(), QSize(1280, 960));
}

TEST_F(OvQVideoWindowTest, VideoSizeMenuIsInsertedAtItsIndex)
{
  auto window = makeWindow();
  QMenu menu(&myParent);
  menu.addAction(QStringLiteral("first"));
  menu.addAction(QStringLiteral("second"));
  OvQPopupMenu *popup = window->addVideoSizeMenu(&menu, 1, true);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(menu.actions().size(), 3);
  // Index 1 puts the submenu between the two items that were there before.
  EXPECT_EQ(menu.actions().at(1)->menu(), popup);
  EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("&Video Size"));
  // The popup belongs to the widget that also parents the menu and the window, so Qt deletes it
  // with that widget.
  EXPECT_EQ(popup->parentWidget(), &myParent);
  EXPECT_EQ(checkedSizeItems(popup), QList<int>{OvQVideoWindow::VIDEO_CUSTOM});
}

TEST_F(OvQVideoWindowTest, HidingPausesProductionAndShowingResumesIt)
{
  OvQVideoWindow window(&myVideo, &myParent, nullptr, Qt::WindowFlags(), OvQVideoWindow::VIDEO_CUSTOM, 320,
                        false);
  QSignalSpy shown(&window, SIGNAL(shown()));
  // Made hidden inside a shown parent: the frame requests pause at once.
  window.hide();
  // Taken as a baseline, because making and hiding the window may already have paused the
  // producer; later the test checks for exactly one more pause.
  const int pausesBefore = myProducer.myPauses;
  EXPECT_TRUE(myProducer.myIsPaused);

  window.show();
  EXPECT_FALSE(myProducer.myIsPaused);
  EXPECT_EQ(shown.count(), 1);
  ASSERT_TRUE(showFrame(640, 480));
  EXPECT_TRUE(myVideo.hasFrame());

  window.hide();
  EXPECT_TRUE(myProducer.myIsPaused);
  EXPECT_EQ(myProducer.myPauses, pausesBefore + 1);

  window.show();
  EXPECT_FALSE(myProducer.myIsPaused);
  EXPECT_EQ(shown.count(), 2);
  // A resume forgets the last frame: black until a new one comes.
  EXPECT_FALSE(myVideo.hasFrame());
  EXPECT_EQ(window.grab().toImage().pixelColor(160, 120), QColor(Qt::black));

  // Hiding the parent hides the window too.
  myParent.hide();
  // The window itself was not told to hide. Qt sends hide events to the visible children of a
  // hidden widget, and that has to be enough to pause.
  EXPECT_TRUE(myProducer.myIsPaused);
}

TEST_F(OvQVideoWindowTest, SwitchingDataPausesTheOldAndResumesTheNew)
{
  auto window = makeWindow();
  ASSERT_TRUE(showFrame(640, 480));
  ASSERT_EQ(window->heightForWidth(400), 300);

  TestVideoProducer otherProducer;
  OvQVideoData other(9, QStringLiteral("rear"), &otherProducer);
  window->setVideoData(&other);
  EXPECT_TRUE(myProducer.myIsPaused);
  // The new camera is resumed once; a second resume would matter, because resuming drops the last
  // frame.
  EXPECT_EQ(otherProducer.myResumes, 1);
  EXPECT_EQ(window->robotId(), 9);
  EXPECT_EQ(window->cameraName(), QStringLiteral("rear"));
  // The other camera's frame is not this one's.
  EXPECT_EQ(window->heightForWidth(400), 300);
  writeVideoFrame(other, makeJpegFrame(400, 100), 400, 100);
  ASSERT_TRUE(processEventsUntil([&] { return !other.isNewFrame(); }));
  // Width 400 gives 300 for the first camera's frame and 100 for this one, so the ratio now comes
  // from the new data.
  EXPECT_EQ(window->heightForWidth(400), 100);

  // Detaching pauses the producer just left. Without data the window reports robot 0 and a null
  // name, which differs from an empty one.
  window->setVideoData(nullptr);
  EXPECT_TRUE(otherProducer.myIsPaused);
  EXPECT_EQ(window->robotId(), 0);
  EXPECT_TRUE(window->cameraName().isNull());
  EXPECT_EQ(window->grab().toImage().pixelColor(160, 120), QColor(Qt::black));
}

TEST_F(OvQVideoWindowTest, DataDestroyedUnderTheWindowReadsAsNone)
{
  auto window = makeWindow();
  auto producer = std::make_unique<TestVideoProducer>();
  auto data = std::make_unique<OvQVideoData>(5, QStringLiteral("gone"), producer.get());
  window->setVideoData(data.get());
  // This frame is deliberately left undecoded, so the data disappears while it still has something
  // to fetch.
  writeVideoFrame(*data, makeJpegFrame(640, 480), 640, 480);
  data.reset();
  // The window must notice the destruction by itself, as nobody calls setVideoData() here; a stale
  // pointer would be used by each call that follows.
  EXPECT_EQ(window->videoData(), nullptr);
  EXPECT_EQ(window->robotId(), 0);
  window->refreshVideoData();
  EXPECT_EQ(window->grab().toImage().pixelColor(160, 120), QColor(Qt::black));
  // Hiding and showing normally pause and resume the producer through the data; with none they
  // have to pass quietly.
  window->hide();
  window->show();

  // A window made without data stays black and names no robot.
  OvQVideoWindow empty(nullptr, &myParent);
  empty.show();
  empty.refreshVideoData();
  EXPECT_EQ(empty.robotId(), 0);
  EXPECT_TRUE(empty.cameraName().isNull());
  EXPECT_EQ(empty.grab().toImage().pixelColor(5, 5), QColor(Qt::black));
}

TEST_F(OvQVideoWindowTest, OneRefreshTimerServesEveryWindowAndOutlivesTheFirst)
{
  auto first = makeWindow();
  QTimer *timer = sharedRefreshTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // In milliseconds, so frames are looked for about 13 times a second.
  EXPECT_EQ(timer->interval(), 75);
  EXPECT_FALSE(timer->isSingleShot());

  TestVideoProducer otherProducer;
  OvQVideoData other(4, QStringLiteral("second"), &otherProducer);
  auto second = std::make_unique<OvQVideoWindow>(&other, &myParent, nullptr, Qt::WindowFlags(),
                                                 OvQVideoWindow::VIDEO_CUSTOM, 160, false);
  second->show();
  EXPECT_EQ(sharedRefreshTimer(), timer);

  // The window that came first goes; the other still gets its frames.
  first.reset();
  // The timer hangs on the application object and not on the window that was made first, which is
  // why it survives that window.
  ASSERT_EQ(sharedRefreshTimer(), timer);
  EXPECT_TRUE(timer->isActive());
  writeVideoFrame(other, makeJpegFrame(640, 480), 640, 480);
  ASSERT_TRUE(processEventsUntil([&] { return !other.isNewFrame(); }));
  // The frame uses the default colours of makeJpegFrame(), whose left half is red. Column 20 of
  // 160 lies in that half.
  EXPECT_TRUE(isNearColor(second->grab().toImage().pixelColor(20, 60), Qt::red));
}

TEST_F(OvQVideoWindowTest, PaintBeforeTheFirstDecodedFrameLeavesTheWindowReadyForTheNext)
{
  auto window = makeWindow();
  // A frame has arrived, but none decoded: the bytes are not a picture.
  writeVideoFrame(myVideo, QByteArray("not a picture"), 640, 480);
  window->refreshVideoData();
  // hasFrame() tells that bytes have arrived, not that they made a picture, so the window must
  // paint black even when it returns true.
  ASSERT_TRUE(myVideo.hasFrame());
  EXPECT_EQ(window->grab().toImage().pixelColor(160, 120), QColor(Qt::black));

  // The next good frame shows at once, without a resize.
  writeVideoFrame(myVideo, makeJpegFrame(640, 480, FRAME_LEFT, FRAME_RIGHT), 640, 480);
  // Decoding is asked for directly, so the grab that follows depends on no timer.
  window->refreshVideoData();
  QImage shot = window->grab().toImage();
  EXPECT_TRUE(isNearColor(shot.pixelColor(40, 120), FRAME_LEFT));
  EXPECT_TRUE(isNearColor(shot.pixelColor(280, 120), FRAME_RIGHT));

  // A frame that does not decode keeps the previous picture.
  writeVideoFrame(myVideo, QByteArray("\xff\xd8 broken", 9), 640, 480);
  window->refreshVideoData();
  // A broken frame still counts as taken; otherwise each tick of the timer would try to decode it
  // again.
  EXPECT_FALSE(myVideo.isNewFrame());
  shot = window->grab().toImage();
  EXPECT_TRUE(isNearColor(shot.pixelColor(40, 120), FRAME_LEFT));

  // An empty frame leaves it too.
  writeVideoFrame(myVideo, QByteArray(), 0, 0);
  window->refreshVideoData();
  EXPECT_TRUE(isNearColor(window->grab().toImage().pixelColor(40, 120), FRAME_LEFT));
}

TEST_F(OvQVideoWindowTest, KeysAreRelayedAndStillReachTheParent)
{
  auto window = makeWindow();
  QSignalSpy pressed(window.get(), SIGNAL(keyPressed(const QString &, int, int)));
  QSignalSpy released(window.get(), SIGNAL(keyReleased(const QString &, int, int)));

  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), false);
  QCoreApplication::sendEvent(window.get(), &press);
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed.at(0).at(0).toString(), QStringLiteral("A"));
  // The signal carries the text, the modifier state and the key code. The state uses its own
  // values, 0x100 for Shift and 0x200 for Control, and not the bits of Qt::KeyboardModifiers.
  EXPECT_EQ(pressed.at(0).at(1).toInt(), 0x100);
  EXPECT_EQ(pressed.at(0).at(2).toInt(), 0x41);
  EXPECT_FALSE(window->isKeyAutoRepeat());
  EXPECT_EQ(myParent.myKeyPresses, 1);

  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier, QString(), true);
  QCoreApplication::sendEvent(window.get(), &repeat);
  ASSERT_EQ(pressed.count(), 2);
  EXPECT_EQ(pressed.at(1).at(1).toInt(), 0x200);
  // Letters keep their Qt code, but special keys are translated: Qt::Key_Left is 0x01000012 in Qt
  // and goes out as 0x1012.
  EXPECT_EQ(pressed.at(1).at(2).toInt(), 0x1012);
  // The signals have no argument for automatic repeat, so a receiver asks the window, which
  // answers for the latest key event.
  EXPECT_TRUE(window->isKeyAutoRepeat());
  EXPECT_EQ(myParent.myKeyPresses, 2);

  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), false);
  QCoreApplication::sendEvent(window.get(), &release);
  ASSERT_EQ(released.count(), 1);
  EXPECT_EQ(released.at(0).at(2).toInt(), 0x1012);
  EXPECT_FALSE(window->isKeyAutoRepeat());
  EXPECT_EQ(myParent.myKeyReleases, 1);
}

TEST_F(OvQVideoWindowTest, MouseAndWheelAreRelayedAndConsumed)
{
  auto window = makeWindow();
  QSignalSpy pressed(window.get(), SIGNAL(mousePressed(QPoint, int, int)));
  QSignalSpy released(window.get(), SIGNAL(mouseReleased(QPoint, int, int)));
  QSignalSpy moved(window.get(), SIGNAL(mouseMoved(QPoint, int, int)));
  QSignalSpy doubled(window.get(), SIGNAL(mouseDoubleClicked(QPoint, int, int)));
  QSignalSpy wheeled(window.get(), SIGNAL(wheeled(QPoint, int, int)));
  QSignalSpy entered(window.get(), SIGNAL(mouseEntered()));
  QSignalSpy left(window.get(), SIGNAL(mouseLeft()));

  const QPointF at(5, 6);
  const QPointF global = window->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(window.get(), &press);
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed.at(0).at(0).toPoint(), QPoint(5, 6));
  // The state before the press: Control, and no button yet.
  EXPECT_EQ(pressed.at(0).at(1).toInt(), 0x200);
  // The third argument is the button that caused the event, 1 for left and 2 for right, while the
  // second is the state of buttons and modifiers.
  EXPECT_EQ(pressed.at(0).at(2).toInt(), 1);
  EXPECT_TRUE(press.isAccepted());

  QMouseEvent move(QEvent::MouseMove, QPointF(7, 8), window->mapToGlobal(QPointF(7, 8)), Qt::NoButton,
                   Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &move);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved.at(0).at(0).toPoint(), QPoint(7, 8));
  // A move has no button of its own, so the held right button shows up in the state and the third
  // argument is 0.
  EXPECT_EQ(moved.at(0).at(1).toInt(), 2);
  EXPECT_EQ(moved.at(0).at(2).toInt(), 0);

  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &release);
  ASSERT_EQ(released.count(), 1);
  // Qt no longer lists the released button among those held, but the relayed state is the one
  // before the event and so still contains it.
  EXPECT_EQ(released.at(0).at(1).toInt(), 2);
  EXPECT_EQ(released.at(0).at(2).toInt(), 2);

  QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &twice);
  ASSERT_EQ(doubled.count(), 1);
  EXPECT_EQ(doubled.at(0).at(2).toInt(), 1);

  QWheelEvent wheel(QPointF(9, 10), window->mapToGlobal(QPointF(9, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window.get(), &wheel);
  ASSERT_EQ(wheeled.count(), 1);
  EXPECT_EQ(wheeled.at(0).at(0).toPoint(), QPoint(9, 10));
  EXPECT_EQ(wheeled.at(0).at(1).toInt(), 0x100);
  // For the wheel the third argument is the signed vertical turn, and the position is relative to
  // the window.
  EXPECT_EQ(wheeled.at(0).at(2).toInt(), -120);

  // Unlike keys, these events stop at the window, so the parent's counters stay at 0.
  EXPECT_EQ(myParent.myMousePresses, 0);
  EXPECT_EQ(myParent.myWheels, 0);

  QEnterEvent enter(at, at, global);
  QCoreApplication::sendEvent(window.get(), &enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window.get(), &leave);
  EXPECT_EQ(entered.count(), 1);
  EXPECT_EQ(left.count(), 1);
}

TEST_F(OvQVideoWindowTest, InsufficientResourcesIsEmittedFromTheEventLoop)
{
  ExposedVideoWindow window(&myVideo, &myParent);
  QSignalSpy lacking(&window, SIGNAL(insufficientResources()));
  // The event queue takes ownership of the posted event, so the test does not delete it. Nothing
  // is emitted until the loop delivers it.
  QCoreApplication::postEvent(&window, new OvQEmitSignalEvent(OvQVideoWindow::INSUFFICIENT_RESOURCES_SIGNAL_ID));
  EXPECT_EQ(lacking.count(), 0);
  ASSERT_TRUE(processEventsUntil([&] { return lacking.count() == 1; }));

  // Another signal id is not this one.
  QCoreApplication::postEvent(&window, new OvQEmitSignalEvent(1));
  processPostedEvents();
  EXPECT_EQ(lacking.count(), 1);

  QtMessageCapture messages;
  // The handler has to log the failed condition and return without reading the event.
  window.customEvent(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"event != NULL\"")));
}

TEST_F(OvQVideoWindowTest, BufferRenewalKeepsThePictureAndRepeatsEveryFiveMinutes)
{
  auto window = makeWindow();
  ASSERT_TRUE(showFrame(640, 480));
  // Called directly to avoid a five-minute wait; the picture decoded before must still be there
  // afterwards, with no new frame written.
  window->handleBufferTimeout();
  QImage shot = window->grab().toImage();
  EXPECT_TRUE(isNearColor(shot.pixelColor(40, 120), FRAME_LEFT));
  EXPECT_TRUE(isNearColor(shot.pixelColor(280, 120), FRAME_RIGHT));

  QTimer *renewal = nullptr;
  // The renewal timer is told apart by having no object name. Giving it a name, or giving the
  // window another unnamed timer, would upset this search.
  for (QTimer *timer : window->findChildren<QTimer *>())
    if (timer->objectName().isEmpty())
      renewal = timer;
  ASSERT_NE(renewal, nullptr);
  EXPECT_TRUE(renewal->isActive());
  // A single-shot timer stops once it fires, so the renewal repeats just as long as it is started
  // again each time.
  EXPECT_TRUE(renewal->isSingleShot());
  // 5 * 60 * 1000 milliseconds.
  EXPECT_EQ(renewal->interval(), 300000);
}

} // namespace
