// The configuration editor of the main window over two robots, A and B,
// each a real networked toolkit logged in to a scripted robot server that
// serves a configuration and saves it when idle. Robot A's "Main" section
// is edited; then, while a box of the editor waits, A is lost or B is
// chosen; or the operator quits; or A is lost while the editor is idle. The
// servers show which robot each configuration write reached: only A, and
// only the edits made on A.

#include "MainWindowTestSupport.h"
#include "ServedRobotTestSupport.h"

#include "CorvanPaneRobots.h"
#include "CorvanRobotList.h"
#include "CorvanRobotSummary.h"
#include "OvQActionsRobotTools.h"
#include "OvQClientRobotToolkit.h"
#include "OvQConfigBox.h"
#include "OvQConfigData.h"
#include "OvQConfigDialog.h"
#include "OvQConfigUserPrefs.h"
#include "OvQLabel.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQToolBar.h"
#include "OvQRobotStatusData.h"

#include "ChildProcessCheck.h"
#include "ConfigEditorTestSupport.h"
#include "ConfigServingRobotServer.h"
#include "DirDialogAnswers.h"
#include "QtMessageCapture.h"
#include "ScriptedRobotServer.h"
#include "TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QTest>
#include <QWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace
{
const QString CONFIG_EDIT_SAVE_QUESTION = QStringLiteral("Do you want to save the changes on robot");
const QString CONFIG_EDIT_IDLE_NOTICE = QStringLiteral("will update its configuration when it is idle");
const QString CONFIG_EDIT_RESET_WARNING = QStringLiteral("Resetting the data to default values will");
const QString CONFIG_EDIT_LOST_OFFER = QStringLiteral("has been lost, so your changes to its configuration");

/// Two robots serving configurations in the main window, A current, the
/// configuration editor open on A with its Port edited to 8000.
class ConfigEditWindowTest : public MainWindowFixture
{
protected:
  static constexpr int A = 0;
  static constexpr int B = 1;

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    editor.clear();
    MainWindowFixture::TearDown();
    stopServedRobots(servers);
    OvQOptionalMessageBox::resetShowMessages();
  }

  /// Starts both servers, connects both robots, shows the window on A and
  /// opens the editor with A's port edited. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void startWithEditedA()
  {
    OvQOptionalMessageBox::resetShowMessages();
    OvQConfigUserPrefs *editorPrefs = OvQConfigDialog::getUserPrefs(QStringLiteral("/ConfigData"));
    editorPrefs->setPathName(QString::fromStdString(files.path()) + QStringLiteral("/"));
    const std::array<int, 2> ports{{7272, 7373}};
    for (int i : {A, B})
    {
      servers[i] = std::make_unique<ConfigServingRobotServer>();
      ScriptedRobotServer::Profile profile;
      // Every feature: the robot processes when idle, and saves its
      // configuration then.
      profile.hasEveryFeature = true;
      servers[i]->offerRobotProfile(profile);
      servers[i]->serveConfig({{"Main", "",
                                {ConfigEditorTest::intParam("Port", ports[i], 0, "the port", 7000),
                                 ConfigEditorTest::textParam("Name", i == A ? "alpha" : "beta", 0)}}});
      servers[i]->offer("marker");
      ASSERT_TRUE(servers[i]->start());
    }
    ASSERT_NO_FATAL_FAILURE(connectServedRobots(
        *initializer, servers, robotIds,
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQConfigData *data = toolkit.getConfigData();
          OvQRobotStatusData *status = toolkit.getRobotStatusData();
          return data != nullptr && data->isInitialized() && !data->isConfigModified(OvQConfigData::USER_CONFIG) &&
                 !data->isConfigModified(OvQConfigData::SERVER_CONFIG) && status != nullptr &&
                 status->isStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING);
        },
        WAIT_MS));
    makeWindow(robotIds[A]);
    showWindow();
    makeCurrent(robotIds[A]);
    auto *tools = dynamic_cast<OvQActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
    ASSERT_NE(tools, nullptr);
    tools->handleEditConfig();
    editor = window->findChild<OvQConfigDialog *>();
    ASSERT_FALSE(editor.isNull());
    ASSERT_TRUE(waitGui([this] { return !editor->configBox()->sectionItems().isEmpty(); }));
    ASSERT_EQ(editor->robotId(), robotIds[A]);
    ASSERT_TRUE(editor->isSaveOnIdle());
    ASSERT_TRUE(ConfigEditorTest::editValue(*editor->configBox(), QStringLiteral("Port"), QStringLiteral("8000")));
  }

  QString serverText(int robot) const { return servedRobotText(*servers[robot]); }

  /// The robot's networked toolkit, connected; null when there is none.
  OvQClientRobotToolkit *connectedToolkit(int robot) const
  {
    auto *toolkit = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotIds[robot]));
    return toolkit != nullptr && toolkit->isConnected() ? toolkit : nullptr;
  }

  /// The configuration writes the robot's server received, once everything
  /// its client sent before has arrived.
  size_t writesTo(int robot)
  {
    ConfigServingRobotServer &server = *servers[robot];
    if (OvQClientRobotToolkit *toolkit = connectedToolkit(robot))
    {
      const size_t markers = server.onceCount("marker");
      toolkit->getClientBase()->requestOnce("marker", nullptr, true);
      EXPECT_TRUE(server.waitForOnce("marker", markers + 1)) << robot;
    }
    return server.saveCount();
  }

  /// Breaks A's link and waits until its lost-connection box was answered
  /// and its toolkit has gone; runs inside the box the editor waits in.
  void loseA()
  {
    servers[A]->closeClient();
    EXPECT_TRUE(waitGui([this] { return lostBoxes == 1 && OvQEnv::getIt()->getToolkit(robotIds[A]) == nullptr; }));
  }

  /// Answers the boxes: the lost-connection box with OK, the offer of a
  /// local copy with the given button; the box the test waits in (text
  /// containing waitedIn) with its first button once the hook given has run
  /// for it; any other save question with No, and the rest with their first
  /// button.
  void answerBoxes(int offerAnswer, const QString &waitedIn = QString(),
                   const std::function<void(OvQMessageBox *)> &beforeAnswer = nullptr)
  {
    OvQMessageBox::setAnswerHook([this, offerAnswer, waitedIn, beforeAnswer](OvQMessageBox *box) {
      if (box->buttonText(0) == QStringLiteral("Re-&Connect"))
      {
        ++lostBoxes;
        box->button(2)->click();
        return;
      }
      texts << box->text();
      if (box->text().contains(CONFIG_EDIT_LOST_OFFER))
      {
        // A picture of the offer, to look at.
        box->adjustSize();
        box->grab().save(QStringLiteral("/tmp/config-lost-offer.png"));
        box->button(offerAnswer) != nullptr ? box->button(offerAnswer)->click() : box->button(0)->click();
        return;
      }
      const bool isWaitedIn = !waitedIn.isEmpty() && box->text().contains(waitedIn) && !myIsWaitedInSeen;
      if (isWaitedIn)
      {
        myIsWaitedInSeen = true;
        if (beforeAnswer)
          beforeAnswer(box);
      }
      box->button(!isWaitedIn && box->text().contains(CONFIG_EDIT_SAVE_QUESTION) ? 1 : 0)->click();
    });
  }

  /// Lets the event loop run for that long.
  static void settle(int msecs) { processEventsUntil([] { return false; }, msecs); }

  int count(const QString &part) const
  {
    int found = 0;
    for (const QString &text : texts)
      found += text.contains(part) ? 1 : 0;
    return found;
  }

  TempDir files{"config-edit-window"};
  std::array<std::unique_ptr<ConfigServingRobotServer>, 2> servers;
  std::array<int, 2> robotIds{};
  QPointer<OvQConfigDialog> editor;
  int lostBoxes = 0;
  QStringList texts;

private:
  bool myIsWaitedInSeen = false;
};

/// The box the editor waits in when the robot changes.
enum class EditorBox
{
  OK_IDLE_NOTICE,  ///< OK: "... will update its configuration when it is idle."
  CANCEL_QUESTION, ///< Cancel: "Do you want to save the changes ...?" answered Yes
  RESET_WARNING    ///< Reset to Default, All Sections: the warning over the edits, answered Yes
};

/// How the robot changes meanwhile.
enum class RobotChange
{
  A_LOST,    ///< A's link breaks, its lost-connection box is answered OK
  B_CHOSEN   ///< the operator chooses B
};

struct BoxWaitCase
{
  const char *name;
  EditorBox box;
  RobotChange change;
};

class ConfigEditWhileBoxWaitsTest : public ConfigEditWindowTest, public ::testing::WithParamInterface<BoxWaitCase>
{
};

std::string boxWaitCaseName(const ::testing::TestParamInfo<BoxWaitCase> &info)
{
  return info.param.name;
}

} // namespace

// What the box was about is done on the robot it named, or nowhere once
// that robot is gone: never on the robot current when the box is answered.
TEST_P(ConfigEditWhileBoxWaitsTest, TheEditsGoToTheEditedRobotOrNowhere)
{
  const BoxWaitCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithEditedA());
  const size_t defaultsOfA = servers[A]->defaultsRequests().size();
  const size_t defaultsOfB = servers[B]->defaultsRequests().size();
  const QString waitedIn = c.box == EditorBox::OK_IDLE_NOTICE    ? CONFIG_EDIT_IDLE_NOTICE
                           : c.box == EditorBox::CANCEL_QUESTION ? CONFIG_EDIT_SAVE_QUESTION
                                                                 : CONFIG_EDIT_RESET_WARNING;
  bool isChanged = false;
  answerBoxes(1, waitedIn, [&](OvQMessageBox *) {
    isChanged = true;
    if (c.change == RobotChange::A_LOST)
      loseA();
    makeCurrent(robotIds[B]);
  });

  if (c.box == EditorBox::OK_IDLE_NOTICE)
    editor->okButton()->click();
  else if (c.box == EditorBox::CANCEL_QUESTION)
    editor->cancelButton()->click();
  else
    editor->resetAllAction()->trigger();
  ASSERT_TRUE(isChanged);

  if (c.change == RobotChange::B_CHOSEN)
  {
    if (c.box == EditorBox::RESET_WARNING)
    {
      ASSERT_TRUE(waitGui([&] { return servers[A]->defaultsRequests().size() > defaultsOfA; }));
    }
    else
    {
      ASSERT_TRUE(waitGui([&] { return servers[A]->value("Main", "Port") == "8000"; }));
      EXPECT_EQ(writesTo(A), 1u);
    }
    EXPECT_EQ(count(CONFIG_EDIT_LOST_OFFER), 0);
  }
  else
  {
    // A is gone, its edits with it; the operator was told and offered them.
    EXPECT_EQ(servers[A]->saveCount(), 0u);
    EXPECT_TRUE(waitGui([&] { return count(CONFIG_EDIT_LOST_OFFER) == 1; }));
    EXPECT_EQ(count(CONFIG_EDIT_LOST_OFFER), 1);
  }
  settle(3 * OvQConfigDialog::SWITCH_RETRY_MSECS);
  EXPECT_EQ(writesTo(B), 0u);
  EXPECT_EQ(servers[B]->defaultsRequests().size(), defaultsOfB);
  EXPECT_EQ(servers[B]->value("Main", "Port"), "7373");
  EXPECT_EQ(lostBoxes, c.change == RobotChange::A_LOST ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ConfigEditWhileBoxWaitsTest,
    ::testing::Values(BoxWaitCase{"OkNoticeALost", EditorBox::OK_IDLE_NOTICE, RobotChange::A_LOST},
                      BoxWaitCase{"OkNoticeBChosen", EditorBox::OK_IDLE_NOTICE, RobotChange::B_CHOSEN},
                      BoxWaitCase{"CancelQuestionALost", EditorBox::CANCEL_QUESTION, RobotChange::A_LOST},
                      BoxWaitCase{"CancelQuestionBChosen", EditorBox::CANCEL_QUESTION, RobotChange::B_CHOSEN},
                      BoxWaitCase{"ResetWarningALost", EditorBox::RESET_WARNING, RobotChange::A_LOST},
                      BoxWaitCase{"ResetWarningBChosen", EditorBox::RESET_WARNING, RobotChange::B_CHOSEN}),
    boxWaitCaseName);

namespace
{
/// The editor idle over A's edits when A's link breaks.
class ConfigEditLostRobotTest : public ConfigEditWindowTest, public ::testing::WithParamInterface<int>
{
};
} // namespace

// With the editor idle and A's edits unsaved, A's link breaks: after A's
// lost-connection box the editor shows B, and before it does the operator
// is told that A's edits were not saved on A and may keep them in a file
// (Yes) or let them go (No). Nothing is written to either robot.
TEST_P(ConfigEditLostRobotTest, EditsOfALostRobotAreOfferedBeforeTheEditorShowsAnother)
{
  const int offerAnswer = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithEditedA());
  const QString keptFile = QString::fromStdString(files.path()) + QStringLiteral("/kept.cfg");
  answerBoxes(offerAnswer);
  DirDialogAnswers chooser(DirDialogAnswers::typeAndAccept(QStringLiteral("kept.cfg")));

  servers[A]->closeClient();
  ASSERT_TRUE(waitGui([&] { return editor->robotId() == robotIds[B]; }));
  EXPECT_EQ(lostBoxes, 1);
  ASSERT_EQ(count(CONFIG_EDIT_LOST_OFFER), 1);
  EXPECT_TRUE(texts.last().startsWith(QStringLiteral("The connection to robot %1 has been lost").arg(serverText(A))))
      << texts.last().toStdString();
  EXPECT_EQ(chooser.count(), offerAnswer == 0 ? 1 : 0);
  EXPECT_EQ(QFile::exists(keptFile), offerAnswer == 0);
  if (offerAnswer == 0)
  {
    const std::string kept = readFileText(keptFile.toStdString());
    EXPECT_EQ(ConfigEditorTest::fileValue(kept, "Port"), "8000") << kept;
    EXPECT_EQ(ConfigEditorTest::fileValue(kept, "Name"), "alpha") << kept;
  }
  // B's own configuration, unedited, and nothing written anywhere.
  ASSERT_TRUE(waitGui([&] {
    return ConfigEditorTest::valueText(*editor->configBox(), QStringLiteral("Port")) == QStringLiteral("7373");
  }));
  EXPECT_FALSE(editor->configBox()->isModified());
  EXPECT_FALSE(editor->hasLostEdits());
  EXPECT_EQ(writesTo(B), 0u);
  EXPECT_EQ(servers[A]->saveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ConfigEditLostRobotTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == 0 ? "KeptInAFile" : "LetGo");
                         });

namespace
{
class ConfigEditQuitTest : public ConfigEditWindowTest
{
protected:
  /// Quits with A's edits in the editor and answers the save question; the
  /// failures, one a line.
  std::string quitWithEdits(QuitWay way, int answer)
  {
    std::string failures;
    startWithEditedA();
    CHILD_CHECK(failures, !::testing::Test::HasFatalFailure());
    if (::testing::Test::HasFatalFailure())
      return failures;

    bool isAskedWhileConnected = false;
    int questions = 0;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      texts << box->text();
      if (box->text().contains(CONFIG_EDIT_SAVE_QUESTION))
      {
        ++questions;
        isAskedWhileConnected = connectedToolkit(A) != nullptr && connectedToolkit(B) != nullptr;
        box->button(answer)->click();
        return;
      }
      box->button(0)->click();
    });
    // What A's server held when A's toolkit announced that it lets the robot
    // go: its connection closes right after.
    std::string portAtShutdown = "<not shut down>";
    OvQRobotToolkit *toolkitA = OvQEnv::getIt()->getToolkit(robotIds[A]);
    QObject::connect(toolkitA, &OvQRobotToolkit::aboutToShutdown, toolkitA,
                     [&](int) { portAtShutdown = servers[A]->value("Main", "Port"); });
    QtMessageCapture messages;

    if (way == QuitWay::QUIT_ENTRY)
    {
      window->activateWindow();
      CHILD_CHECK(failures, QTest::qWaitForWindowActive(window.get()));
    }
    CHILD_CHECK(failures, quitAsOperator(way));

    CHILD_CHECK(failures, questions == 1);
    CHILD_CHECK(failures, isAskedWhileConnected);
    if (answer == 2)
    {
      // Cancel: the program goes on, the edits in the editor, both robots
      // connected, nothing written.
      settle(100);
      CHILD_CHECK(failures, window->isVisible());
      CHILD_CHECK(failures, !OvQEnv::getIt()->isShuttingDown());
      CHILD_CHECK(failures, !editor.isNull() && editor->isVisible() && editor->configBox()->isModified());
      CHILD_CHECK(failures, !editor.isNull() && ConfigEditorTest::valueText(*editor->configBox(),
                                                                            QStringLiteral("Port")) == "8000");
      CHILD_CHECK(failures, connectedToolkit(A) != nullptr && connectedToolkit(B) != nullptr);
      CHILD_CHECK(failures, writesTo(A) == 0u);
    }
    else
    {
      CHILD_CHECK(failures, waitGui([&] { return !window->isVisible(); }));
      CHILD_CHECK(failures, OvQEnv::getIt()->isShuttingDown());
      // Yes: the edits went to A before A was let go (a robot that saves
      // on idle answers once it applies them); No: nothing went.
      CHILD_CHECK(failures, portAtShutdown != "<not shut down>");
      if (answer == 0)
        CHILD_CHECK(failures, waitGui([&] { return servers[A]->value("Main", "Port") == "8000"; }));
      else
        settle(100);
      CHILD_CHECK(failures, servers[A]->saveCount() == (answer == 0 ? 1u : 0u));
    }
    CHILD_CHECK(failures, servers[B]->saveCount() == 0u);
    CHILD_CHECK(failures, count(CONFIG_EDIT_LOST_OFFER) == 0);
    failures += loggedAssertions(messages);
    return failures;
  }
};
} // namespace

// Robot > Quit and the window system's close ask about the editor's edits
// before anything disconnects; Cancel keeps the program and the edits, Yes
// saves them on A before A is let go, No drops them.
TEST_F(ConfigEditQuitTest, QuitAsksAboutTheEditsWhileTheRobotCanStillTakeThem)
{
  struct Case
  {
    const char *what;
    QuitWay way;
    int answer;
  };
  const Case cases[] = {
      {"Robot > Quit, Cancel", QuitWay::QUIT_ENTRY, 2},  {"window closed, Cancel", QuitWay::WINDOW_CLOSE, 2},
      {"Robot > Quit, Yes", QuitWay::QUIT_ENTRY, 0},     {"window closed, Yes", QuitWay::WINDOW_CLOSE, 0},
      {"Robot > Quit, No", QuitWay::QUIT_ENTRY, 1},      {"window closed, No", QuitWay::WINDOW_CLOSE, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const QuitWay way = c.way;
    const int answer = c.answer;
    expectInChild([this, way, answer] { return quitWithEdits(way, answer); });
  }
}

namespace
{
/// How the operator tries to leave, or the editor leaves the screen, with
/// A's edits in the editor.
enum class LeaveWay
{
  LOST_BOX_QUIT,   ///< Quit in B's lost-connection box, C's box still up
  QUIT_ENTRY,      ///< Robot > Quit
  WINDOW_CLOSE,    ///< the window system's close of the window
  EDITOR_REOPENED, ///< the editor hidden, then opened again from the menu
};

struct LeaveCase
{
  const char *name;
  LeaveWay way;
};

/// What was on screen once a quit was cancelled.
struct ScreenAfterCancel
{
  bool isTaken = false;
  bool isWindowVisible = false;
  bool isEditorVisible = false;
  bool isEditorModified = false;
  bool isApplyEnabled = false;
  QString port;
  bool isDrivePaletteVisible = false;
  bool isPanPaletteVisible = false;
  bool isOtherLostBoxVisible = false;
};

class ConfigEditCancelledQuitTest : public ConfigEditWindowTest, public ::testing::WithParamInterface<LeaveCase>
{
protected:
  /// A third robot, C, serving no configuration; its server stops with the
  /// test.
  bool connectC()
  {
    serverC = std::make_unique<ScriptedRobotServer>();
    serverC->offerRobotProfile();
    if (!serverC->start())
      return false;
    robotC = initializer->connectToRobot(OvQUserInfo(QStringLiteral("operator"), QString()),
                                         OvQRobotServerInfo(QStringLiteral("127.0.0.1:%1").arg(serverC->port())));
    return robotC != 0 && waitGui([this] {
             OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotC);
             return toolkit != nullptr && toolkit->isInitialized() && toolkit->isConnected();
           });
  }

  void TearDown() override
  {
    ConfigEditWindowTest::TearDown();
    if (serverC)
      serverC->stop();
  }

  ScreenAfterCancel takeScreen() const
  {
    ScreenAfterCancel screen;
    screen.isTaken = true;
    screen.isWindowVisible = window->isVisible();
    if (!editor.isNull())
    {
      screen.isEditorVisible = editor->isVisible();
      screen.isEditorModified = editor->configBox()->isModified();
      screen.isApplyEnabled = editor->applyButton()->isEnabled();
      screen.port = ConfigEditorTest::valueText(*editor->configBox(), QStringLiteral("Port"));
    }
    screen.isDrivePaletteVisible = window->getToolBar(CorvanMainWindow::ROBOT_DRIVE_PALETTE)->isVisible();
    screen.isPanPaletteVisible = window->getToolBar(CorvanMainWindow::MAP_PAN_PALETTE)->isVisible();
    screen.isOtherLostBoxVisible = !boxOfC.isNull() && boxOfC->isVisible();
    return screen;
  }

  /// The robot list's rows and its footer's robot count while B's
  /// lost-connection box is up.
  void takeRobotCounts()
  {
    auto *robotsPane = qobject_cast<CorvanPaneRobots *>(window->getPane(CorvanMainWindow::ROBOTS_PANE));
    if (robotsPane == nullptr)
      return;
    rowsWhileLost = robotsPane->robotList()->rowCount();
    footerWhileLost = robotsPane->robotSummary()->robotCountLabel()->text();
  }

  /// Leaves (or hides the editor) the way of the case, answers the
  /// editor's save question with Cancel, then checks what stayed, what a
  /// second close asks and where the editor's OK sends the edits; the
  /// failures, one a line.
  std::string leaveAndCancel(LeaveWay way)
  {
    std::string failures;
    startWithEditedA();
    CHILD_CHECK(failures, !::testing::Test::HasFatalFailure());
    if (::testing::Test::HasFatalFailure())
      return failures;
    if (way == LeaveWay::LOST_BOX_QUIT)
    {
      CHILD_CHECK(failures, connectC());
    }
    window->handleDriveToggled(true);
    window->handlePanToggled(true);
    processPostedEvents();
    CHILD_CHECK(failures, window->getToolBar(CorvanMainWindow::ROBOT_DRIVE_PALETTE)->isVisible());
    CHILD_CHECK(failures, window->getToolBar(CorvanMainWindow::MAP_PAN_PALETTE)->isVisible());

    int questions = 0;
    int lostBoxesSeen = 0;
    bool isBoxOfCAnswered = false;
    ScreenAfterCancel screen;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      texts << box->text();
      if (box->buttonText(0) == QStringLiteral("Re-&Connect"))
      {
        if (++lostBoxesSeen == 1)
        {
          // C's box stays up while B is lost and B's box, opening inside
          // C's, answers Quit; once the cancelled quit has come back to
          // C's box, what is on screen, then C's box answered OK.
          boxOfC = box;
          servers[B]->closeClient();
          waitGui([&] { return questions == 1 && QApplication::activeModalWidget() == box; });
          screen = takeScreen();
          isBoxOfCAnswered = true;
          box->button(2)->click();
          return;
        }
        if (lostBoxesSeen == 2)
        {
          takeRobotCounts();
          box->button(1)->click();
          return;
        }
        // B's box, offered again once the quit was cancelled: B stayed
        // listed meanwhile.
        takeRobotCounts();
        isLostBoxOfferedAgain = true;
        box->button(2)->click();
        return;
      }
      if (box->text().contains(CONFIG_EDIT_SAVE_QUESTION))
      {
        ++questions;
        box->button(2)->click();
        return;
      }
      if (box->text().contains(CONFIG_EDIT_IDLE_NOTICE))
      {
        box->button(0)->click();
        return;
      }
      box->button(0)->click();
    });

    switch (way)
    {
    case LeaveWay::LOST_BOX_QUIT:
      serverC->closeClient();
      CHILD_CHECK(failures, waitGui([&] { return isBoxOfCAnswered && (boxOfC.isNull() || !boxOfC->isVisible()); }));
      break;
    case LeaveWay::QUIT_ENTRY:
      window->activateWindow();
      CHILD_CHECK(failures, QTest::qWaitForWindowActive(window.get()));
      CHILD_CHECK(failures, quitAsOperator(QuitWay::QUIT_ENTRY));
      screen = takeScreen();
      break;
    case LeaveWay::WINDOW_CLOSE:
      CHILD_CHECK(failures, quitAsOperator(QuitWay::WINDOW_CLOSE));
      screen = takeScreen();
      break;
    case LeaveWay::EDITOR_REOPENED:
    {
      editor->hide();
      auto *tools =
          dynamic_cast<OvQActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
      CHILD_CHECK(failures, tools != nullptr);
      if (tools != nullptr)
        tools->handleEditConfig();
      CHILD_CHECK(failures, window->findChild<OvQConfigDialog *>() == editor.data());
      screen = takeScreen();
      break;
    }
    }

    // Everything stays as it was: the window, the palettes, the editor
    // with its edits marked as edits, and the other lost robot's box.
    const bool isQuit = way != LeaveWay::EDITOR_REOPENED;
    CHILD_CHECK(failures, questions == (isQuit ? 1 : 0));
    CHILD_CHECK(failures, screen.isTaken);
    CHILD_CHECK(failures, screen.isWindowVisible);
    CHILD_CHECK(failures, screen.isEditorVisible);
    CHILD_CHECK(failures, screen.isEditorModified);
    CHILD_CHECK(failures, screen.isApplyEnabled);
    CHILD_CHECK(failures, screen.port == QStringLiteral("8000"));
    CHILD_CHECK(failures, screen.isDrivePaletteVisible);
    CHILD_CHECK(failures, screen.isPanPaletteVisible);
    if (way == LeaveWay::LOST_BOX_QUIT)
    {
      CHILD_CHECK(failures, screen.isOtherLostBoxVisible);
      // B's and C's rows stay while their boxes are up, and the footer
      // counts them; the quit cancelled, B's box is offered again.
      CHILD_CHECK(failures, isLostBoxOfferedAgain);
      CHILD_CHECK(failures, lostBoxesSeen == 3);
      CHILD_CHECK(failures, rowsWhileLost == 3);
      CHILD_CHECK(failures, footerWhileLost == QStringLiteral("3 Robots"));
    }
    CHILD_CHECK(failures, !OvQEnv::getIt()->isShuttingDown());
    CHILD_CHECK(failures, connectedToolkit(A) != nullptr);

    // The bars are saved as they stand now, not as they stood when the quit
    // was asked for.
    OvQToolBar *mapBar = window->getToolBar(CorvanMainWindow::MAP_TOOLBAR);
    CHILD_CHECK(failures, mapBar != nullptr && mapBar->isVisible());
    if (mapBar != nullptr)
      mapBar->hide();
    window->saveState();
    QFile layout(prefs->getSettingsFileName(true));
    CHILD_CHECK(failures, layout.open(QIODevice::ReadOnly));
    CHILD_CHECK(failures, layout.readAll() == window->QMainWindow::saveState());

    // A later close asks again, and Cancel keeps everything again.
    CHILD_CHECK(failures, quitAsOperator(QuitWay::WINDOW_CLOSE));
    CHILD_CHECK(failures, questions == (isQuit ? 2 : 1));
    CHILD_CHECK(failures, window->isVisible() && !OvQEnv::getIt()->isShuttingDown());

    // OK sends the edits to A, and to A alone.
    if (!editor.isNull())
      editor->okButton()->click();
    CHILD_CHECK(failures, waitGui([&] { return servers[A]->value("Main", "Port") == "8000"; }));
    CHILD_CHECK(failures, writesTo(A) == 1u);
    CHILD_CHECK(failures, servers[B]->saveCount() == 0u);
    CHILD_CHECK(failures, servers[B]->value("Main", "Port") == "7373");
    return failures;
  }

  std::unique_ptr<ScriptedRobotServer> serverC;
  int robotC = 0;
  QPointer<QWidget> boxOfC;
  bool isLostBoxOfferedAgain = false;
  int rowsWhileLost = -1;
  QString footerWhileLost;
};
} // namespace

// A quit the operator cancels at the editor's save question leaves every
// window as it was, whichever way it was asked for, and an editor shown
// again keeps its edits as edits: Apply is on, a later close asks again,
// and OK sends them to the robot they were made on.
TEST_P(ConfigEditCancelledQuitTest, EveryWindowStaysAndTheEditsStayEdits)
{
  const LeaveWay way = GetParam().way;
  expectInChild([this, way] { return leaveAndCancel(way); });
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ConfigEditCancelledQuitTest,
                         ::testing::Values(LeaveCase{"LostBoxQuit", LeaveWay::LOST_BOX_QUIT},
                                           LeaveCase{"RobotQuit", LeaveWay::QUIT_ENTRY},
                                           LeaveCase{"WindowClose", LeaveWay::WINDOW_CLOSE},
                                           LeaveCase{"EditorReopened", LeaveWay::EDITOR_REOPENED}),
                         [](const ::testing::TestParamInfo<LeaveCase> &info) { return std::string(info.param.name); });
