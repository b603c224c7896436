// Commands that ask the operator first, sent from the main window's robot
// tools to three robots over loopback connections to scripted robot
// servers: while the question is open the current robot changes (the robot
// asked about is lost and its lost-connection box answered, or another robot
// is simply chosen), and the servers show which robot the answer reached.

#include "MainWindowTestSupport.h"
#include "MessageBoxAnswers.h"
#include "ServedRobotTestSupport.h"

#include "OvClientBase.h"
#include "OvQActionsRobotTools.h"
#include "OvQClientRobotToolkit.h"
#include "OvQInputDialog.h"
#include "OvQInputTextDialog.h"
#include "OvQMappingStatusData.h"
#include "OvQLineEdit.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "ScriptedRobotServer.h"

#include <QLineEdit>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace
{
using C = OvQRobotCommands;

/// How the current robot changes while the question is open.
enum class QuestionChange
{
  LOST_AND_OK,        ///< the robot asked about is lost, its box answered OK, another robot chosen
  LOST_AND_RECONNECT, ///< the same, answered Re-Connect: the robot comes back on a new connection
  OTHER_CHOSEN        ///< another robot is chosen; the robot asked about stays
};

/// A question-then-send path of the robot tools: the request its command
/// goes out as, and how the operator starts it.
struct ConfirmedPath
{
  const char *name;
  /// The command as its question names it.
  const char *title;
  const char *request;
  std::function<void(OvQActionsRobotTools &)> run;
  /// The robot runs a scan (Stop Scan asks only then).
  bool isScanning = false;
};

const ConfirmedPath CONFIRMED_PATHS[] = {
    {"ResetToHome", "Reset to Home", "resetToHome", [](OvQActionsRobotTools &tools) { tools.handleResetToHome(); }},
    {"ReloadConfiguration", "Reload Configuration", "reloadConfig",
     [](OvQActionsRobotTools &tools) { tools.handleReloadConfig(); }},
    {"DisableSafeDriving", "Disable Safe Driving", "setSafeDrive",
     [](OvQActionsRobotTools &tools) { tools.handleSafeDrivePlusStatus(false); }},
    {"DisableAutoDocking", "Disable Auto-Docking", "setAutoDock",
     [](OvQActionsRobotTools &tools) { tools.handleAutoDockPlusStatus(false); }},
    {"ShutdownRobot", "Shutdown Robot", "shutdownRobot",
     [](OvQActionsRobotTools &tools) { tools.handleShutdownRobot(); }},
    {"StartScan", "Start Scan", "mappingStart", [](OvQActionsRobotTools &tools) { tools.handleStartMapping(); }},
    {"StopScan", "Stop Scan", "mappingEnd", [](OvQActionsRobotTools &tools) { tools.handleStopMapping(); }, true},
};

struct ConfirmedCase
{
  const ConfirmedPath *path;
  QuestionChange change;
};

std::string confirmedCaseName(const ::testing::TestParamInfo<ConfirmedCase> &info)
{
  const char *change = info.param.change == QuestionChange::LOST_AND_OK          ? "LostAndOk"
                       : info.param.change == QuestionChange::LOST_AND_RECONNECT ? "LostAndReconnect"
                                                                         : "OtherChosen";
  return std::string(info.param.path->name) + change;
}

std::vector<ConfirmedCase> confirmedCases()
{
  std::vector<ConfirmedCase> cases;
  for (const ConfirmedPath &path : CONFIRMED_PATHS)
  {
    for (QuestionChange change :
         {QuestionChange::LOST_AND_OK, QuestionChange::LOST_AND_RECONNECT, QuestionChange::OTHER_CHOSEN})
      cases.push_back(ConfirmedCase{&path, change});
  }
  return cases;
}

/// Three robots A, B and C, each a real networked toolkit logged in to its
/// own scripted server that offers every feature, in the main window with A
/// current. Every confirmation is asked.
class ConfirmedCommandTest : public MainWindowFixture, public ::testing::WithParamInterface<ConfirmedCase>
{
protected:
  static constexpr int A = 0;
  static constexpr int B = 1;
  static constexpr int C_ROBOT = 2;

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    OvQRobotCommanderUserPrefs *commandPrefs = OvQRobotCommander::getUserPrefs(true);
    ASSERT_NE(commandPrefs, nullptr);
    for (int command : {C::RESET_TO_HOME, C::RELOAD_CONFIG, C::SET_SAFE_DRIVE, C::SET_AUTO_DOCK, C::STOP_MAPPING})
      commandPrefs->setConfirmCommand(command, true);
    for (std::unique_ptr<ScriptedRobotServer> &server : servers)
    {
      server = std::make_unique<ScriptedRobotServer>();
      ScriptedRobotServer::Profile profile;
      profile.hasEveryFeature = true;
      server->offerRobotProfile(profile);
      server->offer("reloadConfig");
      server->offer("marker");
      if (GetParam().path->isScanning)
        server->replyTo("mappingStatus", WireWriter().str("hall"));
      ASSERT_TRUE(server->start());
    }
    // The initializer's short time limits may hand a robot over before its
    // data list is in: each robot offers its commands (and reports its scan)
    // before the window is made.
    ASSERT_NO_FATAL_FAILURE(connectServedRobots(
        *initializer, servers, robotIds,
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQRobotCommander *commander = toolkit.getRobotCommander();
          if (commander == nullptr)
            return false;
          for (int command : {C::RESET_TO_HOME, C::RELOAD_CONFIG, C::SET_SAFE_DRIVE, C::SET_AUTO_DOCK, C::SHUTDOWN,
                              C::START_MAPPING, C::STOP_MAPPING})
          {
            if (!commander->isCommandAvailable(command))
              return false;
          }
          OvQMappingStatusData *mapping = toolkit.getMappingStatusData();
          return !GetParam().path->isScanning || (mapping != nullptr && mapping->isMapping());
        },
        WAIT_MS));
    makeWindow(robotIds[A]);
    showWindow();
    makeCurrent(robotIds[A]);
    tools = dynamic_cast<OvQActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->robotId(), robotIds[A]);
  }

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    OvQInputDialog::setAnswerHook(OvQInputDialog::AnswerHook());
    MainWindowFixture::TearDown();
    stopServedRobots(servers);
    OvQOptionalMessageBox::resetShowMessages();
  }

  QString serverText(int robot) const { return servedRobotText(*servers[robot]); }

  /// The robot's networked toolkit now registered for its server; null when
  /// there is none.
  OvQClientRobotToolkit *connectedToolkit(int robot) { return connectedServedToolkit(serverText(robot)); }

  /// What the robot's server received of the request, once everything its
  /// client sent before has arrived.
  size_t received(int robot, const char *request)
  {
    ScriptedRobotServer &server = *servers[robot];
    waitUntilServerHasAllSent(server, connectedToolkit(robot));
    return server.onceCount(request);
  }

  /// Changes the current robot as the case says; runs inside the question's
  /// event loop. The lost-connection box is answered by the message box hook.
  void changeCurrentRobot(QuestionChange change)
  {
    if (change != QuestionChange::OTHER_CHOSEN)
    {
      servers[A]->closeClient();
      EXPECT_TRUE(
          waitGui([this] { return lostBoxCount == 1 && OvQEnv::getIt()->getToolkit(robotIds[A]) == nullptr; }));
      if (change == QuestionChange::LOST_AND_RECONNECT)
      {
        EXPECT_TRUE(waitGui([this] { return servers[A]->connections() == 2 && connectedToolkit(A) != nullptr; }));
      }
    }
    makeCurrent(robotIds[B]);
    EXPECT_EQ(tools->robotId(), robotIds[B]);
  }

  /// Every question is answered Yes after the current robot changed; the
  /// lost-connection box OK or Re-Connect as the case says.
  void answerAfterChanging(QuestionChange change)
  {
    OvQMessageBox::setAnswerHook([this, change](OvQMessageBox *box) {
      if (box->buttonText(0) == QStringLiteral("Re-&Connect"))
      {
        ++lostBoxCount;
        box->button(change == QuestionChange::LOST_AND_RECONNECT ? 0 : 2)->click();
        return;
      }
      questions << box->text();
      changeCurrentRobot(change);
      box->button(0)->click();
    });
    OvQInputDialog::setAnswerHook([this, change](OvQInputTextDialog *dialog) {
      questions << dialog->windowTitle();
      changeCurrentRobot(change);
      dialog->getLineEdit()->setText(QStringLiteral("hall"));
      return int(QDialog::Accepted);
    });
  }

  std::array<std::unique_ptr<ScriptedRobotServer>, 3> servers;
  std::array<int, 3> robotIds{};
  OvQActionsRobotTools *tools = nullptr;
  int lostBoxCount = 0;
  QStringList questions;
};

} // namespace

// The command goes to the robot the question named while that robot is still
// there on the same connection, and nowhere once it is gone (connected again
// or not); never to the robot current when the answer comes.
TEST_P(ConfirmedCommandTest, GoesToTheRobotTheQuestionNamedOrNowhere)
{
  const ConfirmedCase &c = GetParam();
  const QString askedName = OvQEnv::getIt()->getToolkit(robotIds[A])->robotName();
  ASSERT_FALSE(askedName.isEmpty());
  answerAfterChanging(c.change);

  c.path->run(*tools);

  ASSERT_EQ(questions.size(), 1);
  const bool isAskedRobotThere = c.change == QuestionChange::OTHER_CHOSEN;
  EXPECT_EQ(received(A, c.path->request), isAskedRobotThere ? 1u : 0u);
  EXPECT_EQ(received(B, c.path->request), 0u);
  EXPECT_EQ(received(C_ROBOT, c.path->request), 0u);
  EXPECT_EQ(lostBoxCount, isAskedRobotThere ? 0 : 1);
  // The operator answered Yes: a command that went nowhere is told, with
  // the robot it was for and the command as its question named it.
  const QStringList notices = MessageBoxAnswers::takeShownNotices(QStringLiteral("commandNotSentBox"));
  if (isAskedRobotThere)
  {
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
  }
  else
  {
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("Robot %1 ").arg(askedName))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("\"%1\" was not sent").arg(c.path->title)))
        << notices.first().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(RobotTools, ConfirmedCommandTest, ::testing::ValuesIn(confirmedCases()), confirmedCaseName);
