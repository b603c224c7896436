// A box that opens while the operator holds a drive key in the main window:
// the window system sends the key's repeats and its release to the box,
// which has the keyboard now. The robot is a networked one, logged in to a
// scripted robot server and driven with Control+Up in the robot list; its
// server drops it mid-hold and the lost-connection box opens. The box keeps
// its default button focused through the repeats, and the operator's Return
// answers that button. The same for a pop-up the server sends mid-hold, a
// box that does not run modally.

#include "ServedRobotMainWindowTestSupport.h"

#include "CorvanActionsRobotServer.h"
#include "CorvanRobotList.h"
#include "OvQApplication.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "HeldKey.h"
#include "ScriptedRobotServer.h"

#include <QApplication>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

/// A robot logged in to a scripted robot server of its own that offers the
/// drives, current in a shown, active window (whose close is only recorded)
/// with the key drive on. The parameter is the form in which the
/// keyboard's repeat pairs reach Qt.
class MainWindowBoxUnderHeldKeyTest : public ServedRobotMainWindowFixture, public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  void SetUp() override
  {
    ServedRobotMainWindowFixture::SetUp();
    server = std::make_unique<ScriptedRobotServer>();
    server->offerRobotProfile();
    server->offer("ratioDrive");
    server->offer("stop");
    for (const char *name : {"popupCreate", "popupClose", "popupClicked", "popupList"})
      server->offer(name);
    int robotId = 0;
    ASSERT_NO_FATAL_FAILURE(connectServedRobot(robotId, [](OvQRobotToolkit &) { return true; }));
    serverText = servedRobotText(*server);

    ASSERT_NO_FATAL_FAILURE(showMainWindow(robotId));
    madeWindow->handleDriveToggled(true);
    processPostedEvents();
    robotList = madeWindow->findChild<CorvanRobotList *>();
    ASSERT_NE(robotList, nullptr);
    giveFocus(robotList);
  }

  CorvanActionsRobotServer *serverActions() const
  {
    return dynamic_cast<CorvanActionsRobotServer *>(window->getActionSet(CorvanMainWindow::ROBOT_SERVER_ACTIONS));
  }

  QString serverText;
  CorvanRobotList *robotList = nullptr;
};

/// A server's pop-up: "Dock now?" with Yes, No and Later, No the default.
WireWriter heldKeyPopup(std::uint32_t id)
{
  WireWriter writer;
  writer.u32(id).str("").str("Dock").str("Dock now?").i8(4);
  writer.str("Yes").str("No").str("Later");
  writer.i8(1).i8(1);
  return writer;
}

/// What the test saw of a box opened under the held key.
struct HeldKeyBoxSeen
{
  bool isShown = false;
  bool isDefaultFocusedAtOpen = false;
  bool isDefaultFocusedAfterRelease = false;
  std::vector<int> answers;
};

} // namespace

// Control+Up held in the robot list while the robot's server drops it: the
// lost-connection box opens with Re-Connect focused, and the key's repeats,
// then its release, leave the focus there (eleven repeats would move it
// back to Quit). The operator's Return answers Re-Connect: the robot is connected
// again, and the window stays.
TEST_P(MainWindowBoxUnderHeldKeyTest, TheLostConnectionBoxKeepsReConnectForReturnThroughAHeldDriveKey)
{
  HeldKey control(Qt::Key_Control);
  HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, [](int) {}, GetParam());
  HeldKey returnKey(Qt::Key_Return, Qt::NoModifier, nullptr, [](int) {}, GetParam());
  HeldKeyBoxSeen seen;
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
    seen.isShown = true;
    QObject::connect(box, &OvQMessageBox::buttonClicked, [&seen](int button) { seen.answers.push_back(button); });
    OvQPushButton *reconnect = box->button(0);
    if (!waitGui([box] { return QApplication::activeWindow() == box; }) || reconnect == nullptr)
      return;
    seen.isDefaultFocusedAtOpen = QApplication::focusWidget() == reconnect;
    up.repeat(11);
    up.release();
    control.release();
    seen.isDefaultFocusedAfterRelease = QApplication::focusWidget() == reconnect;
    returnKey.press();
    returnKey.release();
  });

  control.press();
  up.press();
  up.repeat(3);
  ASSERT_TRUE(waitGui([this] { return server->onceCount("ratioDrive") >= 1; }));
  server->closeClient();
  ASSERT_TRUE(waitGui([&seen] { return seen.isShown && !seen.answers.empty(); }));
  OvQMessageBox::setAnswerHook(nullptr);

  EXPECT_TRUE(seen.isDefaultFocusedAtOpen);
  EXPECT_TRUE(seen.isDefaultFocusedAfterRelease);
  EXPECT_EQ(seen.answers, std::vector<int>{0});
  EXPECT_TRUE(waitGui([this] { return serverActions() != nullptr && serverActions()->loginDialog() != nullptr; }));
  processPostedEvents();
  EXPECT_EQ(madeWindow->closeCount, 0);
  EXPECT_TRUE(window->isVisible());
}

// Control+Up held in the robot list while the server's pop-up opens (not
// modal: the window stays usable): the pop-up takes the keyboard with its
// default No focused, and keeps it there through the key's repeats and
// release (thirteen repeats would move it back to Yes). The operator's
// Return answers No to the server.
TEST_P(MainWindowBoxUnderHeldKeyTest, AServersPopUpKeepsItsDefaultButtonForReturnThroughAHeldDriveKey)
{
  HeldKey control(Qt::Key_Control);
  HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, [](int) {}, GetParam());
  HeldKey returnKey(Qt::Key_Return, Qt::NoModifier, nullptr, [](int) {}, GetParam());
  ASSERT_TRUE(waitGui([this] { return server->repeatingCount("popupCreate") >= 1; }));

  control.press();
  up.press();
  up.repeat(3);
  ASSERT_TRUE(waitGui([this] { return server->onceCount("ratioDrive") >= 1; }));
  server->send("popupCreate", heldKeyPopup(17));
  OvQMessageBox *box = nullptr;
  ASSERT_TRUE(waitGui([&box] {
    box = qobject_cast<OvQMessageBox *>(QApplication::activeWindow());
    return box != nullptr && box->text() == QStringLiteral("Dock now?");
  }));
  OvQPushButton *no = box->button(1);
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), no);
  up.repeat(13);
  up.release();
  control.release();
  EXPECT_EQ(QApplication::focusWidget(), no);
  returnKey.press();
  returnKey.release();

  ASSERT_TRUE(waitGui([this] { return server->onceCount("popupClicked") >= 1; }));
  std::vector<std::pair<std::uint32_t, int>> clicks;
  for (const RobotRequest &request : server->requestsFor("popupClicked"))
  {
    WireReader reader(request.data);
    const std::uint32_t id = reader.u32();
    clicks.emplace_back(id, static_cast<std::int8_t>(reader.u8()));
  }
  EXPECT_EQ(clicks, (std::vector<std::pair<std::uint32_t, int>>{{17u, 1}}));
}

INSTANTIATE_TEST_SUITE_P(BothForms, MainWindowBoxUnderHeldKeyTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
