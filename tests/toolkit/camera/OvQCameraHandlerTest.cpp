/*
 * Sends key, mouse and wheel signals from a video window to the camera handlers and compares the
 * commands that a recording commander receives. The base fixture supplies one robot, one camera
 * and a 320 x 240 window, and the derived ones add the key or wheel handlers. Signals are mostly
 * emitted directly, so a handler has finished when the emit returns; only the wheel handler may
 * hold its command back until a timer fires. Recorded commands pile up, so a test clears them
 * before it expects a fresh list. The wheel tests that expect a zoom must also give the window the
 * keyboard focus first.
 */
#include "OvQCameraKeyPanTiltHandler.h"
#include "OvQCameraKeyResetHandler.h"
#include "OvQCameraKeyZoomHandler.h"
#include "OvQCameraMousePanTiltHandler.h"
#include "OvQCameraMousePointHandler.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQHasCameraName.h"
#include "OvQHasRobotId.h"
#include "OvQInputCodes.h"
#include "OvQRobotCommands.h"
#include "OvQVideoData.h"
#include "OvQVideoKeyToggleAxisHandler.h"
#include "OvQVideoWindow.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// The fixture registers a commander for this id only. Tests use ROBOT_ID + 1 for a robot that has
// none.
constexpr int ROBOT_ID = 4711;
const QString CAMERA = QStringLiteral("ptz");

constexpr int SHIFT = OvQInputCodes::SHIFT_BUTTON;
constexpr int CONTROL = OvQInputCodes::CONTROL_BUTTON;
constexpr int ALT = OvQInputCodes::ALT_BUTTON;
// Keeps the modifier bits of a state and drops the mouse button bits, so (SHIFT | LEFT) &
// MODIFIER_MASK equals SHIFT.
constexpr int MODIFIER_MASK = OvQInputCodes::KEY_BUTTON_MASK;
constexpr int LEFT = OvQInputCodes::LEFT_BUTTON;
constexpr int RIGHT = OvQInputCodes::RIGHT_BUTTON;
constexpr int KEY_UP = OvQInputCodes::KEY_UP;
constexpr int KEY_DOWN = OvQInputCodes::KEY_DOWN;
constexpr int KEY_LEFT = OvQInputCodes::KEY_LEFT;
constexpr int KEY_RIGHT = OvQInputCodes::KEY_RIGHT;
// Letter keys are compared by their upper-case character code, whatever text the signal carries
// with them.
constexpr int KEY_R = 'R';
constexpr int KEY_A = 'A';

constexpr int DRIVE = OvQRobotCommands::DRIVE_CAMERA;
constexpr int RESET = OvQRobotCommands::RESET_CAMERA;
constexpr int PERCENT = OvQRobotCommands::SET_CAMERA_PERCENT;

/// A command as the tests compare it: id, camera and the doubles sent.
struct Sent
{
  int commandId;
  // Pan, tilt and zoom in this order for DRIVE and PERCENT, empty for RESET. The camera is not
  // stored, because expectSent() compares it with CAMERA for every command.
  std::vector<double> values;
};

// Builds the text for failure messages. std::to_string prints six decimals, so a difference
// smaller than that fails the 1e-9 comparison although both numbers look the same here.
std::string describe(const std::vector<TestCommander::SentCommand> &commands)
{
  std::string text;
  for (const TestCommander::SentCommand &command : commands)
  {
    text += OvQRobotCommander::commandName(command.commandId).toStdString() + "(" +
            command.cameraName.toStdString();
    for (double value : command.doubleValues)
      text += " " + std::to_string(value);
    text += ") ";
  }
  return text;
}

/// A widget that emits the key signal of a video window but names no robot
/// or camera.
class PlainKeyWidget : public QWidget
{
  Q_OBJECT

signals:
  // The signature must match the video window's signal, since the handlers are connected by
  // signature strings at run time.
  void keyPressed(const QString &text, int state, int key);
};

/// One robot with a recording commander, and one camera's video window of
/// 320 x 240 on it.
class CameraHandlerTest : public ::testing::Test
{
protected:
  // The window receives a pointer to myVideoData, so that member has to be declared, and thereby
  // constructed, before myWindow.
  CameraHandlerTest()
    : myRobot(ROBOT_ID), myVideoData(ROBOT_ID, CAMERA, nullptr),
      myWindow(new OvQVideoWindow(&myVideoData, nullptr, "video", Qt::WindowFlags(),
                                  OvQVideoWindow::VIDEO_MEDIUM, 0, false))
  {
    // The expected percentages below are worked out from this size: half of it, 160 and 120,
    // corresponds to 100 percent.
    myWindow->resize(320, 240);
  }
  // Runs before the members are destroyed, so the window goes before the video data it points to.
  // If a test has already deleted the window, the QPointer is null and the delete does nothing.
  ~CameraHandlerTest() override { delete myWindow.data(); }

  TestCommander &commander() { return myRobot.commander(); }
  const std::vector<TestCommander::SentCommand> &sent() { return commander().sent(); }

  void expectSent(const std::vector<Sent> &expected)
  {
    // Equal sizes keep the indexing below in range. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    ASSERT_EQ(sent().size(), expected.size()) << describe(sent());
    for (size_t i = 0; i < expected.size(); ++i)
    {
      SCOPED_TRACE("command " + std::to_string(i) + ": " + describe(sent()));
      EXPECT_EQ(sent()[i].commandId, expected[i].commandId);
      EXPECT_EQ(sent()[i].cameraName, CAMERA);
      ASSERT_EQ(sent()[i].doubleValues.size(), expected[i].values.size());
      // A tolerance is needed because the expected values come from floating-point steps such as
      // 100.0 * (119 - 120) / 120.
      for (size_t value = 0; value < expected[i].values.size(); ++value)
        EXPECT_NEAR(sent()[i].doubleValues[value], expected[i].values[value], 1e-9);
    }
  }

  void connectKeys(QObject *handler)
  {
    // A string-based connection lets one helper serve all handler classes through QObject. A wrong
    // signature is not a compile error: Qt warns at run time and nothing is connected.
    QObject::connect(myWindow, SIGNAL(keyPressed(const QString &, int, int)), handler,
                     SLOT(handleKeyPressed(const QString &, int, int)));
  }

  /// Shows the window and gives it the keyboard focus.
  void focusWindow()
  {
    myWindow->show();
    myWindow->activateWindow();
    // The order matters: a widget has the focus only while its window is active, so activation is
    // awaited before setFocus() and its result is awaited in turn.
    ASSERT_TRUE(QTest::qWaitForWindowActive(myWindow));
    myWindow->setFocus();
    ASSERT_TRUE(processEventsUntil([this] { return myWindow->hasFocus(); }));
  }

  TestCommandedRobot myRobot;
  OvQVideoData myVideoData;
  QPointer<OvQVideoWindow> myWindow;
};

// ---------------------------------------------------------------- keys

/// The bindings the video controls make: arrows alone pan and tilt, Shift
/// with Up and Down zooms, Ctrl+R resets, each matched on the modifier bits
/// only.
class CameraKeyHandlerTest : public CameraHandlerTest
{
protected:
  // Each binding is a key followed by the modifier state it requires, in the order up, down,
  // right, left for panning and tilting. All three handlers listen to the same window, so every
  // emitted key reaches all of them and a test also sees that the others stay silent.
  CameraKeyHandlerTest()
    : myPanTilt(KEY_UP, 0, KEY_DOWN, 0, KEY_RIGHT, 0, KEY_LEFT, 0, MODIFIER_MASK),
      myZoom(KEY_UP, SHIFT, KEY_DOWN, SHIFT, MODIFIER_MASK), myReset(KEY_R, CONTROL, MODIFIER_MASK)
  {
    connectKeys(&myPanTilt);
    connectKeys(&myZoom);
    connectKeys(&myReset);
  }

  OvQCameraKeyPanTiltHandler myPanTilt;
  OvQCameraKeyZoomHandler myZoom;
  OvQCameraKeyResetHandler myReset;
};

TEST_F(CameraKeyHandlerTest, EachKeyAndModifierStateSendsItsOwnCommandOrNothing)
{
  struct Case
  {
    const char *name;
    int state;
    int key;
    std::vector<Sent> expected;
  };
  // A step is 1 for pan and tilt and 2 for zoom. With Shift and the left button held, masking
  // leaves SHIFT: the pan-tilt handler wants 0 and stays silent, the zoom handler matches and
  // sends {0, 0, 2}. With Shift and Ctrl together no binding is equal to the masked state, so the
  // list stays empty.
  const std::vector<Case> cases = {
    {"Up tilts up", 0, KEY_UP, {{DRIVE, {0, 1, 0}}}},
    {"Down tilts down", 0, KEY_DOWN, {{DRIVE, {0, -1, 0}}}},
    {"Left pans left", 0, KEY_LEFT, {{DRIVE, {-1, 0, 0}}}},
    {"Right pans right", 0, KEY_RIGHT, {{DRIVE, {1, 0, 0}}}},
    {"Shift+Up zooms in and does not tilt", SHIFT, KEY_UP, {{DRIVE, {0, 0, 2}}}},
    {"Shift+Down zooms out", SHIFT, KEY_DOWN, {{DRIVE, {0, 0, -2}}}},
    {"Ctrl+Up does neither", CONTROL, KEY_UP, {}},
    {"Shift+Ctrl+Up does neither", SHIFT | CONTROL, KEY_UP, {}},
    {"Shift+Left is no binding", SHIFT, KEY_LEFT, {}},
    {"Up with a mouse button held still tilts", LEFT | RIGHT, KEY_UP, {{DRIVE, {0, 1, 0}}}},
    {"Shift+Up with a mouse button held still zooms", SHIFT | LEFT, KEY_UP, {{DRIVE, {0, 0, 2}}}},
    {"Ctrl+R resets", CONTROL, KEY_R, {{RESET, {}}}},
    {"R alone does nothing", 0, KEY_R, {}},
    {"Ctrl+Alt+R does nothing", CONTROL | ALT, KEY_R, {}},
    {"another key does nothing", 0, 'X', {}},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    commander().clearSent();
    // Sender and handlers share a thread, so the slots run inside this emit and the result can be
    // compared right after it.
    emit myWindow->keyPressed(QString(), testCase.state, testCase.key);
    expectSent(testCase.expected);
  }
}

TEST_F(CameraKeyHandlerTest, RealShiftUpKeyEventOnTheWindowZoomsIn)
{
  // Covers the step that the table skips: the window must translate Qt's key and modifier into the
  // codes the handlers compare. A click is a press and a release, yet exactly one command may
  // result.
  QTest::keyClick(myWindow.data(), Qt::Key_Up, Qt::ShiftModifier);
  expectSent({{DRIVE, {0, 0, 2}}});
}

TEST_F(CameraKeyHandlerTest, RobotWithoutCommanderGetsNothingAndNothingFails)
{
  // The pan-tilt handler is now connected to two windows. It must take the robot from the window
  // that sent the key; falling back on the fixture's robot would leave a command in sent().
  OvQVideoData otherData(ROBOT_ID + 1, CAMERA, nullptr);
  OvQVideoWindow otherWindow(&otherData, nullptr, "other");
  QObject::connect(&otherWindow, SIGNAL(keyPressed(const QString &, int, int)), &myPanTilt,
                   SLOT(handleKeyPressed(const QString &, int, int)));
  emit otherWindow.keyPressed(QString(), 0, KEY_UP);
  EXPECT_TRUE(sent().empty());
}

TEST_F(CameraKeyHandlerTest, WidgetThatIsNoRobotCameraIsReportedAndIgnored)
{
  PlainKeyWidget plain;
  QtMessageCapture capture;
  for (QObject *handler : std::vector<QObject *>{&myPanTilt, &myZoom, &myReset})
    QObject::connect(&plain, SIGNAL(keyPressed(const QString &, int, int)), handler,
                     SLOT(handleKeyPressed(const QString &, int, int)));
  emit plain.keyPressed(QString(), 0, KEY_UP);
  emit plain.keyPressed(QString(), SHIFT, KEY_UP);
  emit plain.keyPressed(QString(), CONTROL, KEY_R);
  EXPECT_TRUE(sent().empty());
  // Each handler reports once per key, three times in all, even for keys it is not bound to. So
  // the sender is checked before the key is matched.
  EXPECT_EQ(capture.count("OvQCameraKeyPanTiltHandler installed on non-robot camera widget"), 3);
  EXPECT_EQ(capture.count("OvQCameraKeyZoomHandler installed on non-robot camera widget"), 3);
  EXPECT_EQ(capture.count("OvQCameraKeyResetHandler installed on non-robot camera widget"), 3);
}

TEST_F(CameraHandlerTest, AxisKeyTogglesTheCentreAxesAndSendsNothing)
{
  // Held in a QPointer because the window owns the handler; the pointer turns null when the window
  // is deleted.
  QPointer<OvQVideoKeyToggleAxisHandler> handler =
    new OvQVideoKeyToggleAxisHandler(myWindow, KEY_A, CONTROL, MODIFIER_MASK);
  connectKeys(handler);
  ASSERT_FALSE(myWindow->isAxesShown());

  // The first two keys miss the binding, one for lack of Ctrl and one for the extra Shift. A held
  // left button is masked out, so the third key switches the axes on and the fourth switches them
  // off again.
  emit myWindow->keyPressed(QStringLiteral("a"), 0, KEY_A);
  EXPECT_FALSE(myWindow->isAxesShown());
  emit myWindow->keyPressed(QString(), CONTROL | SHIFT, KEY_A);
  EXPECT_FALSE(myWindow->isAxesShown());
  emit myWindow->keyPressed(QString(), CONTROL | LEFT, KEY_A);
  EXPECT_TRUE(myWindow->isAxesShown());
  emit myWindow->keyPressed(QString(), CONTROL, KEY_A);
  EXPECT_FALSE(myWindow->isAxesShown());
  EXPECT_TRUE(sent().empty());

  // A child of the window: it goes with it.
  delete myWindow.data();
  EXPECT_TRUE(handler.isNull());
}

// ---------------------------------------------------------------- mouse

TEST_F(CameraHandlerTest, PointClickAimsAtTheClickedSpotInPercentOfTheImage)
{
  // The clicked pixel is measured from the centre as a share of half the window. For (240, 60),
  // pan is 100 * (240 - 160) / 160 = 50 and tilt is 100 * (60 - 120) / 120 = -50, so a spot above
  // the centre gives a negative tilt.
  OvQCameraMousePointHandler handler(myWindow, LEFT, CONTROL);
  handler.connectToVideo();
  struct Case
  {
    QPoint pos;
    double pan;
    double tilt;
  };
  const std::vector<Case> cases = {
    {{160, 120}, 0, 0}, {{0, 0}, -100, -100}, {{320, 240}, 100, 100}, {{240, 60}, 50, -50}};
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.pos.x());
    commander().clearSent();
    // The state is the one before the event: the press does not yet contain LEFT, and the release
    // still does.
    emit myWindow->mousePressed(testCase.pos, CONTROL, LEFT);
    emit myWindow->mouseReleased(testCase.pos, CONTROL | LEFT, LEFT);
    expectSent({{PERCENT, {testCase.pan, testCase.tilt, 0}}});
  }
}

TEST_F(CameraHandlerTest, PointHandlerSendsOnlyForItsArmedButtonWhileEnabled)
{
  // Both handlers listen to the same window and button and differ only in the required modifier,
  // so a click must arm one of them at most.
  OvQCameraMousePointHandler ctrlClick(myWindow, LEFT, CONTROL);
  OvQCameraMousePointHandler pointMode(myWindow, LEFT, 0);
  ctrlClick.connectToVideo();
  pointMode.connectToVideo();
  // Disabled but still connected: it goes on receiving the signals and has to ignore them itself.
  pointMode.setEnabled(false);
  const QPoint centre(160, 120);

  // Point mode off: a plain left click does nothing.
  emit myWindow->mousePressed(centre, 0, LEFT);
  emit myWindow->mouseReleased(centre, LEFT, LEFT);
  EXPECT_TRUE(sent().empty());

  // Ctrl+left click points (once: only the Ctrl handler was armed).
  emit myWindow->mousePressed(centre, CONTROL, LEFT);
  emit myWindow->mouseReleased(centre, CONTROL | LEFT, LEFT);
  expectSent({{PERCENT, {0, 0, 0}}});
  commander().clearSent();

  // Ctrl let go before the button: the release's modifiers are not tested.
  emit myWindow->mousePressed(centre, CONTROL, LEFT);
  emit myWindow->mouseReleased(centre, LEFT, LEFT);
  EXPECT_EQ(sent().size(), 1u);
  commander().clearSent();

  // Right button, Shift+Ctrl, or a release without a press: nothing.
  emit myWindow->mousePressed(centre, CONTROL, RIGHT);
  emit myWindow->mouseReleased(centre, CONTROL | RIGHT, RIGHT);
  emit myWindow->mousePressed(centre, CONTROL | SHIFT, LEFT);
  emit myWindow->mouseReleased(centre, CONTROL | SHIFT | LEFT, LEFT);
  // The presses before this one were refused, so nothing is armed and a release with the right
  // button and modifier must not send.
  emit myWindow->mouseReleased(centre, CONTROL | LEFT, LEFT);
  EXPECT_TRUE(sent().empty()) << describe(sent());

  // Point mode on: a plain click points; switching it off disarms a press.
  pointMode.setEnabled(true);
  EXPECT_TRUE(pointMode.isEnabled());
  emit myWindow->mousePressed(centre, 0, LEFT);
  emit myWindow->mouseReleased(centre, LEFT, LEFT);
  EXPECT_EQ(sent().size(), 1u);
  emit myWindow->mousePressed(centre, 0, LEFT);
  // Off and on again between press and release: enabling must not bring the earlier press back, so
  // the count stays at one.
  pointMode.setEnabled(false);
  pointMode.setEnabled(true);
  emit myWindow->mouseReleased(centre, LEFT, LEFT);
  EXPECT_EQ(sent().size(), 1u);

  // Disconnected, it hears nothing.
  pointMode.disconnectFromVideo();
  emit myWindow->mousePressed(centre, 0, LEFT);
  emit myWindow->mouseReleased(centre, LEFT, LEFT);
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(CameraHandlerTest, ConnectingTwiceStillSendsOneCommandPerClick)
{
  OvQCameraMousePointHandler handler(myWindow, LEFT, CONTROL);
  handler.connectToVideo();
  // Qt delivers a signal once for every connection, duplicates included, so the second call must
  // not leave the window connected twice.
  handler.connectToVideo();
  emit myWindow->mousePressed(QPoint(160, 120), CONTROL, LEFT);
  emit myWindow->mouseReleased(QPoint(160, 120), CONTROL | LEFT, LEFT);
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(CameraHandlerTest, DragPointsTheCameraAgainstTheDragOncePerMoveAboveFivePixels)
{
  // A drag is turned into a point to aim at: the window's centre pixel, (159, 119) in whole
  // numbers, minus the distance dragged. That point becomes a percentage just as a clicked one
  // does, so the camera moves against the drag.
  OvQCameraMousePanTiltHandler handler(myWindow, RIGHT, 0);
  handler.connectToVideo();

  emit myWindow->mousePressed(QPoint(100, 100), 0, RIGHT);
  // Five pixels on each axis is not yet a move.
  emit myWindow->mouseMoved(QPoint(105, 95), RIGHT, 0);
  // The distances are 5 and -5, and a move has to exceed five pixels on an axis before it is sent.
  EXPECT_TRUE(sent().empty());
  // Ten to the right of the press: pan 100 * (159 - 10 - 160) / 160, and a
  // small tilt from the centre's rounding.
  emit myWindow->mouseMoved(QPoint(110, 100), RIGHT, 0);
  // Pan is -11 / 160, or -6.875 percent. Tilt is -1 / 120, about -0.83 percent, although the drag
  // had no vertical part.
  expectSent({{PERCENT, {-6.875, 100.0 * (119 - 120) / 120, 0}}});
  commander().clearSent();

  // Measured from the last sent position now: twenty down.
  emit myWindow->mouseMoved(QPoint(110, 120), RIGHT, 0);
  // Only the 20 pixels since (110, 100) count. Pan falls back to the rounding remainder, -1 / 160
  // or -0.625 percent, and tilt is -21 / 120 or -17.5 percent. Measured from the press, pan would
  // be -6.875 again.
  expectSent({{PERCENT, {100.0 * (159 - 160) / 160, 100.0 * (119 - 20 - 120) / 120, 0}}});
  commander().clearSent();

  // After the release, moves send nothing.
  emit myWindow->mouseReleased(QPoint(110, 120), RIGHT, RIGHT);
  emit myWindow->mouseMoved(QPoint(200, 200), 0, 0);
  EXPECT_TRUE(sent().empty()) << describe(sent());
}

TEST_F(CameraHandlerTest, SmallDragSendsNothingWhileMovingAndOneCommandAtRelease)
{
  OvQCameraMousePanTiltHandler handler(myWindow, RIGHT, 0);
  handler.connectToVideo();

  emit myWindow->mousePressed(QPoint(50, 50), 0, RIGHT);
  emit myWindow->mouseMoved(QPoint(52, 50), RIGHT, 0);
  emit myWindow->mouseMoved(QPoint(53, 50), RIGHT, 0);
  EXPECT_TRUE(sent().empty());
  emit myWindow->mouseReleased(QPoint(53, 50), RIGHT, RIGHT);
  // The release covers the whole 3 pixels from the press, not just the last step of 1: 159 - 3 -
  // 160 = -4, and -4 / 160 is -2.5 percent. Moves too small to send must therefore leave the
  // reference position where it was.
  expectSent({{PERCENT, {100.0 * (159 - 3 - 160) / 160, 100.0 * (119 - 120) / 120, 0}}});

  // A release where the last command left off sends nothing more.
  commander().clearSent();
  emit myWindow->mousePressed(QPoint(50, 50), 0, RIGHT);
  emit myWindow->mouseMoved(QPoint(60, 50), RIGHT, 0);
  // The move of 10 pixels was sent and made (60, 50) the new reference, so the release has no
  // distance left to send.
  emit myWindow->mouseReleased(QPoint(60, 50), RIGHT, RIGHT);
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(CameraHandlerTest, DragNeedsItsButtonAndStateButAnyReleaseEndsIt)
{
  OvQCameraMousePanTiltHandler handler(myWindow, RIGHT, 0);
  handler.connectToVideo();

  // Wrong button or an extra modifier: no drag.
  emit myWindow->mousePressed(QPoint(50, 50), 0, LEFT);
  emit myWindow->mouseMoved(QPoint(90, 50), LEFT, 0);
  // The required state is 0, so an added Ctrl refuses the drag even with the right button. The
  // moves of 40 pixels are well above the threshold, so only the refused press can keep them from
  // being sent.
  emit myWindow->mousePressed(QPoint(50, 50), CONTROL, RIGHT);
  emit myWindow->mouseMoved(QPoint(90, 50), CONTROL | RIGHT, 0);
  EXPECT_TRUE(sent().empty());
  emit myWindow->mouseReleased(QPoint(90, 50), CONTROL | RIGHT, RIGHT);

  // A release of another button than the one pressed still ends the drag.
  emit myWindow->mousePressed(QPoint(50, 50), 0, RIGHT);
  // The released button is not compared with the one that began the drag. The following move of 70
  // pixels would be sent if the drag were still on.
  emit myWindow->mouseReleased(QPoint(50, 50), RIGHT | LEFT, LEFT);
  emit myWindow->mouseMoved(QPoint(120, 50), RIGHT, 0);
  EXPECT_TRUE(sent().empty()) << describe(sent());
}

TEST_F(CameraHandlerTest, MouseHandlersWithoutWindowOrCommanderWarnAndSendNothing)
{
  OvQVideoData otherData(ROBOT_ID + 1, CAMERA, nullptr);
  OvQVideoWindow otherWindow(&otherData, nullptr, "other");
  OvQCameraMousePanTiltHandler drag(&otherWindow, RIGHT, 0);
  OvQCameraMousePointHandler point(&otherWindow, LEFT, 0);
  drag.connectToVideo();
  point.connectToVideo();

  QtMessageCapture capture;
  emit otherWindow.mousePressed(QPoint(10, 10), 0, RIGHT);
  // A move of 30 pixels, enough to make the drag handler look for a commander. The click after it
  // does the same for the point handler.
  emit otherWindow.mouseMoved(QPoint(40, 10), RIGHT, 0);
  emit otherWindow.mousePressed(QPoint(10, 10), 0, LEFT);
  emit otherWindow.mouseReleased(QPoint(10, 10), LEFT, LEFT);
  // The search is for the condition as it is spelled in the message, so rewording that condition
  // in a handler also means changing this text.
  EXPECT_TRUE(capture.contains("ASSERT: \"cmdr != NULL\""));

  // Without video data the point handler warns too.
  otherWindow.setVideoData(nullptr);
  // Earlier messages are dropped so that they cannot satisfy the next check.
  capture.clear();
  emit otherWindow.mousePressed(QPoint(10, 10), 0, LEFT);
  emit otherWindow.mouseReleased(QPoint(10, 10), LEFT, LEFT);
  EXPECT_TRUE(capture.contains("myVideoWindowPtr && (myVideoWindowPtr->videoData() != NULL)"));

  // Once the window is gone, connecting warns and nothing else happens.
  OvQCameraMousePointHandler orphan(myWindow, LEFT, 0);
  // The handler was made while the window existed and outlives it. From here on it has to notice
  // that its window is gone.
  delete myWindow.data();
  capture.clear();
  orphan.connectToVideo();
  // The slots are called directly, because the window that would emit the signals no longer
  // exists.
  orphan.mousePressed(QPoint(1, 1), 0, LEFT);
  orphan.mouseReleased(QPoint(1, 1), LEFT, LEFT);
  EXPECT_TRUE(capture.contains("ASSERT: \"myVideoWindowPtr\""));
  EXPECT_TRUE(sent().empty());
}

// ---------------------------------------------------------------- wheel

class CameraWheelZoomHandlerTest : public CameraHandlerTest
{
protected:
  // The drive command is set up for the camera before any wheel event. The test of a camera
  // without relative moves changes this same setting and then sees its notches dropped.
  CameraWheelZoomHandlerTest() : myHandler(new OvQCameraWheelZoomHandler(myWindow, 0))
  {
    commander().setCameraCommand(DRIVE, CAMERA);
    QObject::connect(myWindow, SIGNAL(wheeled(QPoint, int, int)), myHandler,
                     SLOT(handleWheeled(QPoint, int, int)));
  }

  // A delta of 120 is one wheel notch in Qt. The signal takes the state before the delta, the
  // reverse of this helper's order.
  void wheel(int delta, int state = 0) { emit myWindow->wheeled(QPoint(10, 10), state, delta); }
  bool waitForSent(size_t count)
  {
    // Stops at the first moment enough commands are there. It accepts more than asked for, so the
    // exact number is left to expectSent().
    return processEventsUntil([&] { return sent().size() >= count; });
  }

  /// A child of the window.
  QPointer<OvQCameraWheelZoomHandler> myHandler;
};

TEST_F(CameraWheelZoomHandlerTest, NotchesCloseTogetherGoOutAsOneZoomAfterThePause)
{
  focusWindow();
  wheel(120);
  wheel(120);
  EXPECT_TRUE(sent().empty());
  ASSERT_TRUE(waitForSent(1));
  // One notch is worth 1.2, so two collected notches make a single zoom of 2.4.
  expectSent({{DRIVE, {0, 0, 2.4}}});

  // Backwards likewise, and the total starts again from zero.
  commander().clearSent();
  wheel(-120);
  ASSERT_TRUE(waitForSent(1));
  // With the old total kept, 2 - 1 notches would give +1.2 here instead of -1.2.
  expectSent({{DRIVE, {0, 0, -1.2}}});
}

TEST_F(CameraWheelZoomHandlerTest, LargeSpinsGoOutAtOnce)
{
  focusWindow();
  struct Case
  {
    const char *name;
    std::vector<int> deltas;
    double zoom;
  };
  // One event of n notches counts n * n notches.
  const std::vector<Case> cases = {
    {"four notches one by one", {120, 120, 120, 120}, 4.8},
    {"one event of two notches", {240}, 4.8},
    {"one event of three notches backwards", {-360}, -10.8},
  };
  // One event of 240 is two notches and counts 2 * 2 = 4, giving 4 * 1.2 = 4.8. One of -360 counts
  // 3 * 3 = 9 and keeps its sign, giving -10.8. Every case reaches a count of at least four,
  // whereas the two single notches of the test before had to wait for the timer.
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    commander().clearSent();
    for (int delta : testCase.deltas)
      wheel(delta);
    // Sent inside the last call, without waiting for the timer.
    expectSent({{DRIVE, {0, 0, testCase.zoom}}});
  }
}

TEST_F(CameraWheelZoomHandlerTest, DeltaBelowOneNotchStartsTheTimerAndSendsZoomZero)
{
  focusWindow();
  // Half a notch adds no whole notch to the total, but the timeout still sends the total, which is
  // zero.
  wheel(60);
  EXPECT_TRUE(sent().empty());
  ASSERT_TRUE(waitForSent(1));
  expectSent({{DRIVE, {0, 0, 0}}});
}

TEST_F(CameraWheelZoomHandlerTest, OnlyTheRequiredStateCounts)
{
  focusWindow();
  // Unlike the key bindings, the wheel state is compared without a mask, so a held mouse button
  // rules a notch out just as a modifier does. Had either of these two counted, the zoom would be
  // at least 2.4.
  wheel(120, CONTROL);
  wheel(120, LEFT);
  wheel(120);
  ASSERT_TRUE(waitForSent(1));
  expectSent({{DRIVE, {0, 0, 1.2}}});
}

TEST_F(CameraWheelZoomHandlerTest, NotchesTurnedWithoutFocusAreDroppedNotKeptForTheNextZoom)
{
  struct Case
  {
    const char *name;
    std::vector<int> withoutFocus;
    int withFocus;
    double zoom;
  };
  // Whatever was turned before, the notch with the focus zooms by itself,
  // in its own direction.
  const std::vector<Case> cases = {
    {"eight notches in, then one", std::vector<int>(8, 120), 120, 1.2},
    {"two notches out, then one in", {-120, -120}, 120, 1.2},
    {"three notches out, then one in", {-120, -120, -120}, 120, 1.2},
    {"one spin of three notches out, then one in", {-360}, 120, 1.2},
  };
  // Notches that were kept would show in the result: two out and one in would leave -1 and zoom by
  // -1.2 instead of 1.2. Eight in a row, or one spin of three, are also enough to be sent at once
  // if the focus were not required.
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    commander().clearSent();
    // From the second case on, the window still has the focus that focusWindow() gave it in the
    // case before.
    myWindow->clearFocus();
    for (int delta : testCase.withoutFocus)
      wheel(delta);
    // Nothing goes out for them, at their timeout or later.
    myHandler->handleTimeout();
    EXPECT_TRUE(sent().empty()) << describe(sent());

    focusWindow();
    wheel(testCase.withFocus);
    // The single notch is below the amount that is sent at once, so it goes out only when the
    // timer fires.
    ASSERT_TRUE(waitForSent(1));
    expectSent({{DRIVE, {0, 0, testCase.zoom}}});
  }
}

TEST_F(CameraWheelZoomHandlerTest, CameraWithoutRelativeMoveDropsTheNotchWithoutAnAssertion)
{
  focusWindow();
  // The window has the focus here, so the camera's setting is the only reason left for dropping
  // the notch.
  commander().setCameraCommand(DRIVE, CAMERA, false);
  QtMessageCapture capture;
  wheel(120);
  // Called directly instead of waiting: a test for nothing being sent has no event to wait for.
  myHandler->handleTimeout();
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(capture.contains("ASSERT:")) << capture.messages().join("\n").toStdString();

  // The camera takes zooms again: only the new notch goes out.
  commander().setCameraCommand(DRIVE, CAMERA, true);
  wheel(120);
  ASSERT_TRUE(waitForSent(1));
  // A zoom of 2.4 would mean that the notch dropped earlier had been kept.
  expectSent({{DRIVE, {0, 0, 1.2}}});
}

TEST_F(CameraWheelZoomHandlerTest, HandlerGoesWithItsWindow)
{
  // The window is deleted right after a turn of the wheel, before the event loop could deliver a
  // timeout.
  wheel(120);
  delete myWindow.data();
  EXPECT_TRUE(myHandler.isNull());
}

} // namespace

#include "OvQCameraHandlerTest.moc"
