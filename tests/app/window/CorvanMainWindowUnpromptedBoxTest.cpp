// Boxes that open by themselves while the operator may be typing into the
// main window: a robot's lost connection and a robot's own message are
// answered only by a click, by Return or Space on the focused button, or by
// Alt with a button's letter; a question the operator asked for keeps its
// letters. A notice that asks nothing (the station's pickup location that
// the robot's map lacks) leaves the keyboard to the window, where the next
// drive key drives. Every robot is a networked one logged in to a scripted
// robot server over loopback, which shows what it received.

#include "ServedRobotMainWindowTestSupport.h"

#include "CorvanPaneDelivery.h"
#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "OvQActionsRobotTools.h"
#include "OvQApplication.h"
#include "OvQClientRobotToolkit.h"
#include "OvQKeyRepeats.h"
#include "OvQMapData.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"

#include "HeldKey.h"
#include "ScriptedRobotServer.h"
#include "WindowKeystroke.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

/// The boxes of the table.
enum class BoxKind
{
  LOST_CONNECTION, ///< the robot's link broke: Re-&Connect, &Quit, OK
  ROBOT_MESSAGE,   ///< the robot's server asks: &Continue, &Quit, Later
  OPERATOR_ASKED   ///< Reset to Home, asked for by the operator: &Yes, &No (the default)
};

/// The keys of the table, named by what they are to the box: the letter
/// of the button that acts (Quit; Yes for the operator's question), the
/// letter of another button (Re-Connect or Continue; No), Return and Space.
enum class KeyKind
{
  ACTING_LETTER,
  CONTROL_ACTING_LETTER,
  OTHER_LETTER,
  ALT_ACTING_LETTER,
  RETURN,
  SPACE
};

struct BoxKeyCase
{
  const char *name;
  BoxKind box;
  KeyKind key;
  /// The button the key answers; -1 for none.
  int answer;
};

std::ostream &operator<<(std::ostream &out, const BoxKeyCase &c)
{
  return out << c.name;
}

const BoxKeyCase BOX_KEY_CASES[] = {
    {"LostBoxQ", BoxKind::LOST_CONNECTION, KeyKind::ACTING_LETTER, -1},
    {"LostBoxControlQ", BoxKind::LOST_CONNECTION, KeyKind::CONTROL_ACTING_LETTER, -1},
    {"LostBoxC", BoxKind::LOST_CONNECTION, KeyKind::OTHER_LETTER, -1},
    {"LostBoxAltQ", BoxKind::LOST_CONNECTION, KeyKind::ALT_ACTING_LETTER, 1},
    {"LostBoxReturn", BoxKind::LOST_CONNECTION, KeyKind::RETURN, 0},
    {"LostBoxSpace", BoxKind::LOST_CONNECTION, KeyKind::SPACE, 0},
    {"RobotMessageQ", BoxKind::ROBOT_MESSAGE, KeyKind::ACTING_LETTER, -1},
    {"RobotMessageControlQ", BoxKind::ROBOT_MESSAGE, KeyKind::CONTROL_ACTING_LETTER, -1},
    {"RobotMessageC", BoxKind::ROBOT_MESSAGE, KeyKind::OTHER_LETTER, -1},
    {"RobotMessageAltQ", BoxKind::ROBOT_MESSAGE, KeyKind::ALT_ACTING_LETTER, 1},
    {"RobotMessageReturn", BoxKind::ROBOT_MESSAGE, KeyKind::RETURN, 0},
    {"RobotMessageSpace", BoxKind::ROBOT_MESSAGE, KeyKind::SPACE, 0},
    {"OperatorQuestionY", BoxKind::OPERATOR_ASKED, KeyKind::ACTING_LETTER, 0},
    {"OperatorQuestionControlY", BoxKind::OPERATOR_ASKED, KeyKind::CONTROL_ACTING_LETTER, 0},
    {"OperatorQuestionN", BoxKind::OPERATOR_ASKED, KeyKind::OTHER_LETTER, 1},
    {"OperatorQuestionAltY", BoxKind::OPERATOR_ASKED, KeyKind::ALT_ACTING_LETTER, 0},
    {"OperatorQuestionReturn", BoxKind::OPERATOR_ASKED, KeyKind::RETURN, 1},
    {"OperatorQuestionSpace", BoxKind::OPERATOR_ASKED, KeyKind::SPACE, 1},
};

/// The robot's question: "Battery low. Continue the route?" with
/// &Continue, &Quit and Later, Continue the default.
WireWriter robotQuestion(std::uint32_t id)
{
  WireWriter writer;
  writer.u32(id).str("").str("Battery").str("Battery low. Continue the route?").i8(4);
  writer.str("&Continue").str("&Quit").str("Later");
  writer.i8(0).i8(2);
  return writer;
}

/// A robot logged in to a scripted robot server of its own that offers every
/// feature and the server's questions, current in a shown, active window
/// (whose close is only recorded), with Reset to Home confirmed.
class MainWindowUnpromptedBoxTest : public ServedRobotMainWindowFixture, public ::testing::WithParamInterface<BoxKeyCase>
{
protected:
  void SetUp() override
  {
    ServedRobotMainWindowFixture::SetUp();
    OvQRobotCommanderUserPrefs *commandPrefs = OvQRobotCommander::getUserPrefs(true);
    ASSERT_NE(commandPrefs, nullptr);
    wasResetConfirmed = commandPrefs->isConfirmCommand(OvQRobotCommands::RESET_TO_HOME);
    commandPrefs->setConfirmCommand(OvQRobotCommands::RESET_TO_HOME, true);
    server = std::make_unique<ScriptedRobotServer>();
    ScriptedRobotServer::Profile profile;
    profile.hasEveryFeature = true;
    server->offerRobotProfile(profile);
    for (const char *name : {"popupCreate", "popupClose", "popupClicked", "popupList", "marker"})
      server->offer(name);
    int robotId = 0;
    ASSERT_NO_FATAL_FAILURE(connectServedRobot(robotId, [](OvQRobotToolkit &toolkit) {
      return toolkit.getRobotCommander() != nullptr &&
             toolkit.getRobotCommander()->isCommandAvailable(OvQRobotCommands::RESET_TO_HOME);
    }));

    ASSERT_NO_FATAL_FAILURE(showMainWindow(robotId));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  void TearDown() override
  {
    ServedRobotMainWindowFixture::TearDown();
    if (OvQRobotCommanderUserPrefs *commandPrefs = OvQRobotCommander::getUserPrefs(true))
      commandPrefs->setConfirmCommand(OvQRobotCommands::RESET_TO_HOME, wasResetConfirmed);
  }

  /// The key of the case, as the window system hands it to the box's
  /// window: the check for a shortcut, then the press and the release.
  static void pressKey(OvQMessageBox *box, BoxKind kind, KeyKind key)
  {
    const bool isOperator = kind == BoxKind::OPERATOR_ASKED;
    const Qt::Key acting = isOperator ? Qt::Key_Y : Qt::Key_Q;
    const Qt::Key other = isOperator ? Qt::Key_N : Qt::Key_C;
    QWindow *boxWindow = box->windowHandle();
    ASSERT_NE(boxWindow, nullptr);
    switch (key)
    {
    case KeyKind::ACTING_LETTER:
      windowKeystroke(boxWindow, acting);
      break;
    case KeyKind::CONTROL_ACTING_LETTER:
      windowKeystroke(boxWindow, acting, Qt::ControlModifier);
      break;
    case KeyKind::OTHER_LETTER:
      windowKeystroke(boxWindow, other);
      break;
    case KeyKind::ALT_ACTING_LETTER:
      windowKeystroke(boxWindow, acting, Qt::AltModifier);
      break;
    case KeyKind::RETURN:
      windowKeystroke(boxWindow, Qt::Key_Return);
      break;
    case KeyKind::SPACE:
      windowKeystroke(boxWindow, Qt::Key_Space);
      break;
    }
  }

  /// Presses the case's key on the box, lets what it set going end (a
  /// click a key animates, a release still to be decided), then clicks the
  /// box's last button when the key answered nothing. The buttons the box
  /// reported, in order.
  std::vector<int> answerWithKey(OvQMessageBox *box)
  {
    std::vector<int> answers;
    QObject::connect(box, &OvQMessageBox::buttonClicked, [&answers](int button) { answers.push_back(button); });
    EXPECT_TRUE(waitGui([box] { return QApplication::activeWindow() == box; }));
    pressKey(box, GetParam().box, GetParam().key);
    const QPointer<OvQMessageBox> boxPointer(box);
    EXPECT_TRUE(waitGui([&answers, &boxPointer] {
      if (!answers.empty() || boxPointer.isNull())
        return true;
      if (OvQKeyRepeats::waitingReleaseCount() != 0)
        return false;
      for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
      {
        if (boxPointer->button(i) != nullptr && boxPointer->button(i)->isDown())
          return false;
      }
      return true;
    }));
    isOpenAfterKey = !boxPointer.isNull() && boxPointer->isVisible() && answers.empty();
    if (answers.empty() && !boxPointer.isNull())
    {
      const int last = GetParam().box == BoxKind::OPERATOR_ASKED ? 1 : 2;
      boxPointer->button(last)->click();
    }
    return answers;
  }

  /// What the robot's server received of the request, once everything its
  /// client sent before has arrived.
  size_t received(const char *request)
  {
    auto *toolkit = qobject_cast<OvQClientRobotToolkit *>(robot.data());
    if (toolkit != nullptr)
      waitUntilServerHasAllSent(*server, toolkit);
    return server->onceCount(request);
  }

  bool wasResetConfirmed = false;
  /// The box was still open, unanswered, once the key had done its all.
  bool isOpenAfterKey = false;
};

} // namespace

// Each box meets one key while it has the keyboard. A box that opened by
// itself takes no letter alone or with Control (the program and the robot
// go on as they were), and answers Alt with a button's letter, Return and
// Space on its focused button; the operator's own question answers its
// letters as well.
TEST_P(MainWindowUnpromptedBoxTest, OnlyAClickReturnSpaceOrAltWithALetterAnswersABoxThatOpenedByItself)
{
  const BoxKeyCase &c = GetParam();
  const std::vector<int> expected{c.answer >= 0 ? c.answer : (c.box == BoxKind::OPERATOR_ASKED ? 1 : 2)};
  switch (c.box)
  {
  case BoxKind::LOST_CONNECTION:
  {
    std::vector<int> answers;
    bool isAsked = false;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      if (box->buttonText(0) != QStringLiteral("Re-&Connect") || isAsked)
        return;
      isAsked = true;
      answers = answerWithKey(box);
    });
    server->closeClient();
    ASSERT_TRUE(waitGui([&isAsked, &answers] { return isAsked && !answers.empty(); }));
    OvQMessageBox::setAnswerHook(nullptr);
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(isOpenAfterKey, c.answer < 0);
    if (c.answer < 0)
    {
      // The key quit nothing: the window stays, nothing closed it.
      processPostedEvents();
      EXPECT_EQ(madeWindow->closeCount, 0);
      EXPECT_TRUE(window->isVisible());
    }
    break;
  }
  case BoxKind::ROBOT_MESSAGE:
  {
    ASSERT_TRUE(waitGui([this] { return server->repeatingCount("popupCreate") >= 1; }));
    server->send("popupCreate", robotQuestion(23));
    OvQMessageBox *box = nullptr;
    ASSERT_TRUE(waitGui([&box] {
      box = qobject_cast<OvQMessageBox *>(QApplication::activeWindow());
      return box != nullptr && box->text() == QStringLiteral("Battery low. Continue the route?");
    }));
    const std::vector<int> answers = answerWithKey(box);
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(isOpenAfterKey, c.answer < 0);
    ASSERT_TRUE(waitGui([this] { return server->onceCount("popupClicked") >= 1; }));
    std::vector<int> told;
    for (const RobotRequest &request : server->requestsFor("popupClicked"))
    {
      WireReader reader(request.data);
      EXPECT_EQ(reader.u32(), 23u);
      told.push_back(static_cast<std::int8_t>(reader.u8()));
    }
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(robot->isConnected());
    EXPECT_EQ(madeWindow->closeCount, 0);
    break;
  }
  case BoxKind::OPERATOR_ASKED:
  {
    auto *tools = dynamic_cast<OvQActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
    ASSERT_NE(tools, nullptr);
    std::vector<int> answers;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) { answers = answerWithKey(box); });
    tools->handleResetToHome();
    OvQMessageBox::setAnswerHook(nullptr);
    EXPECT_EQ(answers, expected);
    EXPECT_FALSE(isOpenAfterKey);
    EXPECT_EQ(received("resetToHome"), c.answer == 0 ? 1u : 0u);
    EXPECT_TRUE(robot->isConnected());
    EXPECT_EQ(madeWindow->closeCount, 0);
    break;
  }
  }
}

INSTANTIATE_TEST_SUITE_P(BoxesAndKeys, MainWindowUnpromptedBoxTest, ::testing::ValuesIn(BOX_KEY_CASES),
                         [](const ::testing::TestParamInfo<BoxKeyCase> &info) { return info.param.name; });

namespace
{

/// Two robots A and B on servers that offer every feature and serve a map
/// each, the station at "Kitchen", which only A's map holds; the main window
/// made for A with A current and the key drive on.
class MainWindowPickupNoticeTest : public MainWindowFixture
{
protected:
  static constexpr int A = 0;
  static constexpr int B = 1;

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    OvQOptionalMessageBox::resetShowMessages();
    prefs->setLocation(QStringLiteral("Kitchen"));
    for (int robot : {A, B})
    {
      servers[robot] = std::make_unique<ScriptedRobotServer>();
      ScriptedRobotServer::Profile profile;
      profile.hasMap = robot == A;
      profile.hasEveryFeature = true;
      servers[robot]->offerRobotProfile(profile);
      servers[robot]->offer("marker");
      ASSERT_TRUE(servers[robot]->start());
    }
    // B's map has its goals elsewhere: no kitchen.
    servers[B]->offerMap(QString::fromStdString(ScriptedRobotServer::knownMapText())
                             .replace(QStringLiteral("\"Kitchen\""), QStringLiteral("\"Pantry\""))
                             .toStdString(),
                         "pantry.map");
    ASSERT_NO_FATAL_FAILURE(connectServedRobots(
        *initializer, servers, robotIds,
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQRobotCommander *commander = toolkit.getRobotCommander();
          OvQMapData *mapData = toolkit.getMapData();
          return commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::CALL_TO_DELIVER) &&
                 commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE) && mapData != nullptr &&
                 mapData->isInitialized();
        },
        WAIT_MS));
    OvQEnv::getIt()->setMultiRobot(true);
    makeWindow(robotIds[A]);
    showWindow(QSize(1000, 700));
    makeCurrent(robotIds[A]);
    window->handleDriveToggled(true);
    processPostedEvents();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    robotList = window->findChild<CorvanRobotList *>();
    ASSERT_NE(robotList, nullptr);
    ASSERT_TRUE(waitGui([this] { return robotList->rowCount() == 2; }));
    pane = dynamic_cast<CorvanPaneDelivery *>(window->getPane(CorvanMainWindow::DELIVERY_PANE));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitGui([this] { return pane->isLocationValid() && pane->callButton()->isEnabled(); }));
  }

  void TearDown() override
  {
    MainWindowFixture::TearDown();
    stopServedRobots(servers);
    OvQOptionalMessageBox::resetShowMessages();
  }

  /// The box of the missing pickup location, once shown; null before.
  static OvQMessageBox *shownLocationNotice()
  {
    for (QWidget *topLevel : QApplication::topLevelWidgets())
    {
      auto *box = qobject_cast<OvQMessageBox *>(topLevel);
      if (box != nullptr && box->isVisible() && box->text().contains(QStringLiteral("goal named Kitchen")))
        return box;
    }
    return nullptr;
  }

  /// How many drives the robot's server received, once everything its
  /// client sent before has arrived.
  size_t drives(int robot)
  {
    waitUntilServerHasAllSent(*servers[robot], connectedServedToolkit(servedRobotText(*servers[robot])));
    return servers[robot]->onceCount("ratioDrive");
  }

  std::array<std::unique_ptr<ScriptedRobotServer>, 2> servers;
  std::array<int, 2> robotIds{};
  CorvanRobotList *robotList = nullptr;
  CorvanPaneDelivery *pane = nullptr;
};

} // namespace

// The operator clicks B's row; B's map lacks the station's goal and the
// notice says so. It asks nothing and leaves the keyboard where the click
// put it: the window system does not activate a window that asks to be
// shown without, and the first Control+Up after the switch drives B.
TEST_F(MainWindowPickupNoticeTest, TheNoticeOfAMissingPickupLocationLeavesTheKeyboardToTheDrive)
{
  CorvanRobotListItem *item = robotList->itemAt(robotList->findRow(robotIds[B]));
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(4, item->height() - 4));
  ASSERT_TRUE(waitGui([this] { return OvQEnv::getIt()->getCurrentRobotId() == robotIds[B]; }));
  OvQMessageBox *notice = nullptr;
  ASSERT_TRUE(waitGui([&notice] { return (notice = shownLocationNotice()) != nullptr; }));
  // The offscreen platform activates every window it shows; X's window
  // managers leave the keyboard where it was for one shown without
  // activating.
  if (notice->testAttribute(Qt::WA_ShowWithoutActivating) && QApplication::activeWindow() == notice)
  {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  const size_t drivesOfA = drives(A);

  HeldKey control(Qt::Key_Control);
  HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, [](int) {}, HeldKey::Form::Unmarked);
  up.holdModifier(control);
  up.press();
  EXPECT_TRUE(waitGui([this] { return servers[B]->onceCount("ratioDrive") >= 1; }));
  up.release();
  control.release();

  EXPECT_TRUE(notice->isVisible());
  EXPECT_GE(drives(B), 1u);
  EXPECT_EQ(drives(A), drivesOfA);
}
