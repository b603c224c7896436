// The main window left while a control drives its robot, "Ares", whose
// commands go over loopback to a scripted robot server: the drive palette's
// arrow held down with the mouse, or the joystick's drive button held with
// the stick forward, then Robot > Quit from the keyboard or the window
// system's close. The robot gets its stop before its toolkit lets it go,
// and the control let go afterwards sends nothing and trips no check.

#include "DrivenWindowTestSupport.h"

#include "OvJoyHandler.h"
#include "OvQApplication.h"
#include "OvQModalJoystick.h"
#include "OvQRobotJoystick.h"
#include "OvQToolBarRobotDrive.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"

#include "ChildProcessCheck.h"
#include "HeldButtonSupport.h"
#include "QtMessageCapture.h"
#include "ScriptedJoyEventSource.h"
#include "TestJoystick.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SEND_INTERVAL_MS = 100;

/// What drives Ares when the operator leaves.
enum class Control
{
  PALETTE_ARROW, ///< the palette's forward arrow, held with the mouse
  JOYSTICK       ///< button 1 held, the stick forward
};

bool isStop(const DriveRequest &request)
{
  return request == ratioRequest("0", "0", "0", "0") || request == driveRequest(0, 0) || request.first == "stop";
}

/// The window on Ares (Boreas beside it), shown and active, with the drive
/// palette shown. Everything happens in a child process: leaving shuts the
/// whole environment down.
class QuitWhileDrivingTest : public TwoDrivenRobotsWindowFixture
{
protected:
  /// Drives Ares with the control, leaves the window the way, then lets
  /// go of the control; the failures, one a line.
  std::string leaveWhileDriving(Control control, QuitWay way)
  {
    std::string failures;
    // The joystick's plain drive serves a robot that offers no ratio drive.
    if (control == Control::JOYSTICK)
      startDrivenRobots(SEND_INTERVAL_MS, {"driveJoystick", "stop"});
    else
      startDrivenRobots(SEND_INTERVAL_MS);
    useStandInPanes();
    makeWindow(aresRobot->robotId());
    showWindow();
    makeCurrent(aresRobot->robotId());
    window->handleDriveToggled(true);
    activateDrivenWindow();
    // The joystick polls only once the program has its main widget.
    OvQApplication::getApp()->setMainWidget(window.get());
    auto *palette = qobject_cast<OvQToolBarRobotDrive *>(window->getToolBar(CorvanMainWindow::ROBOT_DRIVE_PALETTE));
    CHILD_CHECK(failures, palette != nullptr && palette->isVisible());
    if (palette == nullptr)
      return failures;
    OvQTriangleButton *arrow = palette->getButtonBox()->getButton(OvQToolBarRobotDrive::FORWARD_BUTTON);

    // The program's joystick, on a scripted device, following the current
    // robot and polling at its own pace.
    ScriptedJoyEventSource device;
    auto *reader = new OvJoyHandler(true, false);
    reader->setEventSource(&device);
    TestJoystick joystick(reader, true);
    joystick.setRobotId(aresRobot->robotId());
    joystick.addMode(new OvQRobotJoystick);
    joystick.setCurrentMode(OvQModalJoystick::DRIVE_MODE_ID);
    joystick.timer()->start(OvQJoystick::OPEN_POLL_INTERVAL_MS);

    ares.server.clearPackets();
    if (control == Control::PALETTE_ARROW)
    {
      QTest::mousePress(arrow, Qt::LeftButton, Qt::NoModifier, arrow->rect().center());
    }
    else
    {
      device.moveAxis(2, 1.0);
      device.moveAxis(3, 1.0);
      device.press(1);
    }
    CHILD_CHECK(failures, waitGui([this] { return ares.arrived().size() >= 3u; }));

    // What Ares had received when its toolkit announced that it lets the
    // robot go: its connection closes right after.
    bool isAnnounced = false;
    std::vector<DriveRequest> atAnnouncement;
    QObject::connect(aresRobot, &OvQRobotToolkit::aboutToShutdown, aresRobot, [&](int) {
      isAnnounced = true;
      atAnnouncement = ares.received();
    });
    QtMessageCapture messages;
    CHILD_CHECK(failures, quitAsOperator(way));
    CHILD_CHECK(failures, !window->isVisible());

    // The control is let go later, the window gone.
    letIntervalsPass(SEND_INTERVAL_MS, 3);
    if (control == Control::PALETTE_ARROW)
      QTest::mouseRelease(arrow, Qt::LeftButton, Qt::NoModifier, arrow->rect().center());
    else
      device.release(1);
    letIntervalsPass(SEND_INTERVAL_MS, 3);

    CHILD_CHECK(failures, isAnnounced);
    CHILD_CHECK(failures, atAnnouncement.size() >= 4u);
    CHILD_CHECK(failures, !atAnnouncement.empty() && !isStop(atAnnouncement.front()));
    CHILD_CHECK(failures, !atAnnouncement.empty() && isStop(atAnnouncement.back()));
    CHILD_CHECK(failures, std::count_if(atAnnouncement.begin(), atAnnouncement.end(), isStop) == 1);
    // Nothing after the stop, to Ares or to the robot that would have come
    // next.
    CHILD_CHECK(failures, ares.received() == atAnnouncement);
    const std::vector<DriveRequest> toBoreas = boreas.received();
    CHILD_CHECK(failures, std::all_of(toBoreas.begin(), toBoreas.end(), isStop));
    failures += loggedAssertions(messages);
    return failures;
  }
};

} // namespace

TEST_F(QuitWhileDrivingTest, LeavingWhileAControlDrivesStopsTheRobotBeforeItIsLetGo)
{
  struct Case
  {
    const char *what;
    Control control;
    QuitWay way;
  };
  const Case cases[] = {
      {"palette arrow, Robot > Quit", Control::PALETTE_ARROW, QuitWay::QUIT_ENTRY},
      {"palette arrow, window closed", Control::PALETTE_ARROW, QuitWay::WINDOW_CLOSE},
      {"joystick, Robot > Quit", Control::JOYSTICK, QuitWay::QUIT_ENTRY},
      {"joystick, window closed", Control::JOYSTICK, QuitWay::WINDOW_CLOSE},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const Control control = c.control;
    const QuitWay way = c.way;
    expectInChild([this, control, way] { return leaveWhileDriving(control, way); });
  }
}
