// A box that opens while the operator holds a drive key in the main window:
// the window system sends the key's repeats and its release to the box,
// which has the keyboard now. The robot is a networked one, logged in to a
// scripted robot server and driven with Control+Up in the robot list; its
// server drops it mid-hold and the lost-connection box opens. The box keeps
// its default button focused through the repeats, and the operator's Return
// answers that button.

#include "MainWindowTestSupport.h"

#include "CorvanActionsRobotServer.h"
#include "CorvanRobotList.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "HeldKey.h"
#include "ScriptedRobotServer.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace {

/// A robot logged in to a scripted robot server of its own that offers the
/// drives, current in a shown, active window (whose close is only recorded)
/// with the key drive on. The parameter is the form in which the
/// keyboard's repeat pairs reach Qt.
class MainWindowBoxUnderHeldKeyTest : public MainWindowFixture, public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
    OvQOptionalMessageBox::resetShowMessages();
    server = std::make_unique<ScriptedRobotServer>();
    server->offerRobotProfile();
    server->offer("ratioDrive");
    server->offer("stop");
    ASSERT_TRUE(server->start());
    serverText = QStringLiteral("127.0.0.1:%1").arg(server->port());
    const int robotId = initializer->connectToRobot(OvQUserInfo(QStringLiteral("operator"), QString()),
                                                    OvQRobotServerInfo(serverText));
    ASSERT_NE(robotId, 0);
    robot = OvQEnv::getIt()->getToolkit(robotId);
    ASSERT_TRUE(waitGui([this] { return !robot.isNull() && robot->isInitialized() && robot->isConnected(); }));

    OvQEnv::getIt()->setMultiRobot(true);
    madeWindow = &makeWindow<CloseRecordingWindow>(robotId);
    showWindow();
    makeCurrent(robotId);
    madeWindow->handleDriveToggled(true);
    processPostedEvents();
    robotList = madeWindow->findChild<CorvanRobotList *>();
    ASSERT_NE(robotList, nullptr);
    giveFocus(robotList);
  }

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    // The robot goes before its server stops.
    MainWindowFixture::TearDown();
    server->stop();
    OvQOptionalMessageBox::resetShowMessages();
  }

  CorvanActionsRobotServer *serverActions() const
  {
    return dynamic_cast<CorvanActionsRobotServer *>(window->getActionSet(CorvanMainWindow::ROBOT_SERVER_ACTIONS));
  }

  std::unique_ptr<ScriptedRobotServer> server;
  QString serverText;
  QPointer<OvQRobotToolkit> robot;
  CloseRecordingWindow *madeWindow = nullptr;
  CorvanRobotList *robotList = nullptr;
};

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

INSTANTIATE_TEST_SUITE_P(BothForms, MainWindowBoxUnderHeldKeyTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
