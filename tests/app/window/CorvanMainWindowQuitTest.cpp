// The program's one way out, in the main window over two robots, A and B,
// each a real networked toolkit logged in to a scripted robot server that
// keeps a message of the day and serves a configuration. Whichever way the
// operator leaves (Robot > Quit, the window's close, Quit in a robot's
// lost-connection box), every editor with unsaved work is asked first, each
// question with Cancel; Cancel keeps every window, box and robot; a save the
// quit waits for shows which robot it waits for and ends at the robot's
// answer or a time-out; and a confirmed quit ends the program whatever box
// or palette is up. The servers show what reached each robot.

#include "MainWindowTestSupport.h"
#include "ServedRobotTestSupport.h"

#include "OvQActionsRobotTools.h"
#include "OvQApplication.h"
#include "OvQClientMessageMgr.h"
#include "OvQClientRobotToolkit.h"
#include "OvQConfigBox.h"
#include "OvQConfigData.h"
#include "OvQConfigDialog.h"
#include "OvQConfigUserPrefs.h"
#include "OvQLabel.h"
#include "OvQMessageBox.h"
#include "OvQMessageMgr.h"
#include "OvQMessageOfTheDayDialog.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQToolBar.h"

#include "ChildProcessCheck.h"
#include "ConfigEditorTestSupport.h"
#include "ConfigServingRobotServer.h"
#include "DirDialogAnswers.h"
#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
const QString QUIT_MESSAGE_QUESTION = QStringLiteral("The message has been modified.");
const QString QUIT_CONFIG_QUESTION = QStringLiteral("Do you want to save the changes on robot");
const QString QUIT_LOST_OFFER = QStringLiteral("Save a local copy of your changes before quitting?");

/// How the operator leaves.
enum class Way
{
  QUIT_ENTRY,   ///< Robot > Quit
  WINDOW_CLOSE, ///< the window system's close of the window
  LOST_BOX_QUIT ///< Quit in B's lost-connection box
};

const char *wayName(Way way)
{
  return way == Way::QUIT_ENTRY ? "Robot > Quit" : way == Way::WINDOW_CLOSE ? "window closed" : "B's lost box, Quit";
}

/// A and B on scripted servers, each keeping a message of the day and
/// serving a configuration; the window shown on A.
class QuitWindowTest : public MainWindowFixture
{
protected:
  static constexpr int A = 0;
  static constexpr int B = 1;

  void TearDown() override
  {
    OvQMessageOfTheDayDialog::setAnswerHook({});
    OvQMessageBox::setAnswerHook(nullptr);
    OvQConfigDialog::setQuitSaveTimeout(OvQConfigDialog::DEFAULT_QUIT_SAVE_TIMEOUT_MSECS);
    messageEditor.clear();
    configEditor.clear();
    MainWindowFixture::TearDown();
    stopServedRobots(servers);
    OvQOptionalMessageBox::resetShowMessages();
  }

  /// Starts both servers, connects both robots and shows the window on A.
  /// Check with ASSERT_NO_FATAL_FAILURE.
  void start()
  {
    OvQOptionalMessageBox::resetShowMessages();
    OvQConfigDialog::getUserPrefs(QStringLiteral("/ConfigData"))
        ->setPathName(QString::fromStdString(files.path()) + QStringLiteral("/"));
    for (int i : {A, B})
    {
      servers[i] = std::make_unique<ConfigServingRobotServer>();
      servers[i]->offerRobotProfile();
      servers[i]->serveConfig({{"Main", "", {ConfigEditorTest::intParam("Port", i == A ? 7272 : 7373, 0, "the port", 7000)}}});
      servers[i]->offerMessageOfTheDay(i == A ? "Welcome to A" : "");
      servers[i]->offer("marker");
      ASSERT_TRUE(servers[i]->start());
    }
    ASSERT_NO_FATAL_FAILURE(connectServedRobots(
        *initializer, servers, robotIds,
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQConfigData *data = toolkit.getConfigData();
          OvQRobotCommander *commander = toolkit.getRobotCommander();
          return data != nullptr && data->isInitialized() && commander != nullptr &&
                 commander->isCommandAvailable(OvQMessageOfTheDayDialog::SET_MOTD_COMMAND);
        },
        WAIT_MS));
    makeWindow(robotIds[A]);
    showWindow();
    makeCurrent(robotIds[A]);
  }

  OvQActionsRobotTools *tools() const
  {
    return dynamic_cast<OvQActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
  }

  /// Tools > Messages > Robot Message of the Day on A, its text replaced.
  /// Check with ASSERT_NO_FATAL_FAILURE.
  void editMessage(const QString &text)
  {
    ASSERT_NE(tools(), nullptr);
    tools()->handleEditMessageOfTheDay();
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (auto *editor = qobject_cast<OvQMessageOfTheDayDialog *>(widget))
        messageEditor = editor;
    ASSERT_FALSE(messageEditor.isNull());
    ASSERT_EQ(messageEditor->robotId(), robotIds[A]);
    ASSERT_TRUE(waitGui([this] { return messageEditor->isEditable() && messageEditor->getOkButton()->isEnabled(); }));
    messageEditor->getTextEdit()->setPlainText(text);
    ASSERT_TRUE(messageEditor->isModified());
  }

  /// The configuration editor on A, its Port edited to 8000. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void editConfig()
  {
    ASSERT_NE(tools(), nullptr);
    tools()->handleEditConfig();
    configEditor = window->findChild<OvQConfigDialog *>();
    ASSERT_FALSE(configEditor.isNull());
    ASSERT_TRUE(waitGui([this] { return !configEditor->configBox()->sectionItems().isEmpty(); }));
    ASSERT_TRUE(ConfigEditorTest::editValue(*configEditor->configBox(), QStringLiteral("Port"), QStringLiteral("8000")));
  }

  OvQClientRobotToolkit *connectedToolkit(int robot) const
  {
    auto *toolkit = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotIds[robot]));
    return toolkit != nullptr && toolkit->isConnected() ? toolkit : nullptr;
  }

  /// The message texts the robot's server was sent, once everything its
  /// client sent before has arrived.
  std::vector<std::string> messagesSentTo(int robot)
  {
    waitUntilServerHasAllSent(*servers[robot], connectedToolkit(robot));
    return servers[robot]->messageOfTheDaySets();
  }

  /// Leaves the way given; B's lost-connection box is answered Quit the
  /// first time, OK when offered again. False when the Robot menu did not
  /// open.
  bool leave(Way way)
  {
    if (way != Way::LOST_BOX_QUIT)
      return quitAsOperator(way == Way::QUIT_ENTRY ? QuitWay::QUIT_ENTRY : QuitWay::WINDOW_CLOSE);
    servers[quitRobot]->closeClient();
    return waitGui([this] { return quitBoxes >= 1 && QApplication::activeModalWidget() == nullptr; });
  }

  /// Answers the lost-connection boxes (quitRobot's: Quit the first time,
  /// OK when offered again; every other robot's OK) and hands any other box
  /// to answerConfigBox().
  void answerLostBoxes()
  {
    OvQMessageBox::setAnswerHook([this](OvQMessageBox *box) {
      if (box->buttonText(0) != QStringLiteral("Re-&Connect"))
      {
        texts << box->text();
        answerConfigBox(box);
        return;
      }
      if (box->text().contains(servedRobotText(*servers[quitRobot])))
      {
        ++quitBoxes;
        box->button(quitBoxes == 1 ? 1 : 2)->click();
        return;
      }
      ++otherLostBoxes;
      box->button(2)->click();
    });
  }

  /// A box of the configuration editor: its first button.
  virtual void answerConfigBox(OvQMessageBox *box) { box->button(0)->click(); }

  /// Answers the message editor's question with the button of that text.
  void answerMessageQuestion(const QString &answer)
  {
    OvQMessageOfTheDayDialog::setAnswerHook([this, answer](QMessageBox *box) {
      texts << box->text();
      if (!box->text().startsWith(QUIT_MESSAGE_QUESTION))
        return;
      ++messageQuestions;
      for (QAbstractButton *button : box->buttons())
        if (button->text() == answer)
          button->click();
    });
  }

  static void settle(int msecs) { processEventsUntil([] { return false; }, msecs); }

  /// The top-level windows on screen but the main window, by class and
  /// title.
  static QStringList otherWindowsShown(const QWidget *mainWindow)
  {
    QStringList shown;
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (widget != mainWindow && widget->isVisible())
        shown << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->windowTitle();
    return shown;
  }

  TempDir files{"quit-window"};
  std::array<std::unique_ptr<ConfigServingRobotServer>, 2> servers;
  std::array<int, 2> robotIds{};
  QPointer<OvQMessageOfTheDayDialog> messageEditor;
  QPointer<OvQConfigDialog> configEditor;
  QStringList texts;
  int messageQuestions = 0;
  /// The robot whose lost-connection box is answered Quit.
  int quitRobot = B;
  int quitBoxes = 0;
  int otherLostBoxes = 0;
};

} // namespace

// Every way out asks the message-of-the-day editor about its edited text,
// with Cancel: Cancel keeps the program, the editor and its text, and B's
// lost robot, whose box is offered again; No quits with nothing sent; Yes
// sends the text to A once, A answers, and the program ends.
TEST_F(QuitWindowTest, EveryWayOutAsksTheMessageEditorAndCancelKeepsEverything)
{
  struct Case
  {
    Way way;
    const char *answer;
  };
  std::vector<Case> cases;
  for (Way way : {Way::QUIT_ENTRY, Way::WINDOW_CLOSE, Way::LOST_BOX_QUIT})
    for (const char *answer : {"Cancel", "No", "Yes"})
      cases.push_back({way, answer});
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(wayName(c.way)) + ", " + c.answer);
    const Way way = c.way;
    const QString answer = QLatin1String(c.answer);
    expectInChild([this, way, answer] {
      std::string failures;
      start();
      CHILD_CHECK(failures, !::testing::Test::HasFatalFailure());
      editMessage(QStringLiteral("Edited at the quit"));
      CHILD_CHECK(failures, !::testing::Test::HasFatalFailure());
      if (::testing::Test::HasFatalFailure())
        return failures;
      answerLostBoxes();
      answerMessageQuestion(answer);
      // What A's server held when A's toolkit announced that it lets the
      // robot go.
      std::vector<std::string> sentAtShutdown{"<not shut down>"};
      OvQRobotToolkit *toolkitA = OvQEnv::getIt()->getToolkit(robotIds[A]);
      QObject::connect(toolkitA, &OvQRobotToolkit::aboutToShutdown, toolkitA,
                       [&](int) { sentAtShutdown = servers[A]->messageOfTheDaySets(); });
      QtMessageCapture messages;
      if (way == Way::QUIT_ENTRY)
      {
        window->activateWindow();
        CHILD_CHECK(failures, QTest::qWaitForWindowActive(window.get()));
      }

      CHILD_CHECK(failures, leave(way));

      CHILD_CHECK(failures, messageQuestions == 1);
      if (answer == QLatin1String("Cancel"))
      {
        settle(100);
        CHILD_CHECK(failures, window->isVisible());
        CHILD_CHECK(failures, !OvQEnv::getIt()->isShuttingDown());
        CHILD_CHECK(failures, !messageEditor.isNull() && messageEditor->isVisible() && messageEditor->isModified());
        CHILD_CHECK(failures, !messageEditor.isNull() &&
                                  messageEditor->getTextEdit()->toPlainText() == QStringLiteral("Edited at the quit"));
        CHILD_CHECK(failures, connectedToolkit(A) != nullptr);
        CHILD_CHECK(failures, messagesSentTo(A).empty());
        if (way == Way::LOST_BOX_QUIT)
          CHILD_CHECK(failures, quitBoxes == 2);
        else
          CHILD_CHECK(failures, connectedToolkit(B) != nullptr);
        // OK then sends the text, once, to A.
        if (!messageEditor.isNull())
          messageEditor->getOkButton()->click();
        CHILD_CHECK(failures, waitGui([&] { return servers[A]->messageOfTheDaySets().size() == 1; }));
        const std::vector<std::string> sent = messagesSentTo(A);
        CHILD_CHECK(failures, sent == std::vector<std::string>{"Edited at the quit"});
      }
      else
      {
        CHILD_CHECK(failures, waitGui([&] { return !window->isVisible(); }));
        CHILD_CHECK(failures, OvQEnv::getIt()->isShuttingDown());
        CHILD_CHECK(failures, otherWindowsShown(window.get()).isEmpty());
        if (answer == QLatin1String("Yes"))
          CHILD_CHECK(failures, sentAtShutdown == std::vector<std::string>{"Edited at the quit"});
        else
          CHILD_CHECK(failures, sentAtShutdown.empty());
        CHILD_CHECK(failures, quitBoxes == (way == Way::LOST_BOX_QUIT ? 1 : 0));
      }
      CHILD_CHECK(failures, servers[B]->messageOfTheDaySets().empty());
      failures += loggedAssertions(messages);
      return failures;
    });
  }
}

// The editor keeps the operator's text as edits through a close of its
// title bar answered Cancel and through a minimise of the main window:
// OK then sends it to A, once.
TEST_F(QuitWindowTest, TheMessageEditorKeepsItsEditsThroughACloseAndAMinimise)
{
  struct Case
  {
    const char *what;
    std::function<void(CorvanMainWindow &, OvQMessageOfTheDayDialog &)> meanwhile;
    int questions;
  };
  const Case cases[] = {
      {"nothing", [](CorvanMainWindow &, OvQMessageOfTheDayDialog &) {}, 0},
      {"title bar closed, Cancel",
       [](CorvanMainWindow &, OvQMessageOfTheDayDialog &editor) {
         QCloseEvent close;
         QCoreApplication::sendEvent(editor.windowHandle(), &close);
       },
       1},
      {"window minimised and restored",
       [](CorvanMainWindow &mainWindow, OvQMessageOfTheDayDialog &editor) {
         // The window system takes the window's dialogs from the screen
         // with it.
         mainWindow.showMinimized();
         editor.hide();
         mainWindow.showNormal();
         editor.show();
       },
       0},
  };
  ASSERT_NO_FATAL_FAILURE(start());
  size_t sentBefore = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(editMessage(QStringLiteral("Kept: ") + QLatin1String(c.what)));
    messageQuestions = 0;
    answerMessageQuestion(QStringLiteral("Cancel"));

    c.meanwhile(*window, *messageEditor);

    EXPECT_EQ(messageQuestions, c.questions);
    ASSERT_FALSE(messageEditor.isNull());
    EXPECT_TRUE(messageEditor->isVisible());
    EXPECT_TRUE(messageEditor->getApplyButton()->isEnabled());
    messageEditor->getOkButton()->click();
    ASSERT_TRUE(waitGui([&] { return messageEditor.isNull() || !messageEditor->isVisible(); }));
    const std::vector<std::string> sent = messagesSentTo(A);
    ASSERT_EQ(sent.size(), sentBefore + 1);
    EXPECT_EQ(sent.back(), "Kept: " + std::string(c.what));
    sentBefore = sent.size();
  }
  EXPECT_TRUE(servers[B]->messageOfTheDaySets().empty());
}

namespace
{
/// The configuration editor on A with edits, its question answered Yes.
class ConfigSaveQuitTest : public QuitWindowTest
{
protected:
  void answerConfigBox(OvQMessageBox *box) override
  {
    if (box->text().contains(QUIT_CONFIG_QUESTION))
    {
      ++configQuestions;
      box->button(0)->click();
      return;
    }
    if (box->text().contains(QUIT_LOST_OFFER))
    {
      ++lostOffers;
      box->button(lostOfferAnswer)->click();
      return;
    }
    // The offer of a robot left without a quit: no copy.
    if (box->text().contains(QStringLiteral("Save a local copy of your changes?")))
    {
      box->button(1)->click();
      return;
    }
    box->button(0)->click();
  }

  /// Starts the program and edits A's configuration; false, with the
  /// failure noted, when either went wrong.
  bool startEditing(std::string &failures)
  {
    start();
    editConfig();
    CHILD_CHECK(failures, !::testing::Test::HasFatalFailure());
    return !::testing::Test::HasFatalFailure();
  }

  int configQuestions = 0;
  int lostOffers = 0;
  /// The answer to the offer of a local copy at a quit: 0 Yes, 1 No, 2
  /// Cancel.
  int lostOfferAnswer = 2;
};
} // namespace

// Yes at the quit's question while A holds back its answer to the save: the
// editor shows that the program waits, and for A; a second close meanwhile
// neither asks again nor quits over the save. The program ends at A's
// answer; without one, it keeps running after the time-out, says so, and
// keeps the edits for a later quit.
TEST_F(ConfigSaveQuitTest, AQuitWaitsForTheSaveItAskedForAndASecondCloseDoesNotQuitOverIt)
{
  for (const bool isAnswered : {true, false})
  {
    SCOPED_TRACE(isAnswered ? "A answers" : "A never answers");
    expectInChild([this, isAnswered] {
      std::string failures;
      if (!startEditing(failures))
        return failures;
      OvQConfigDialog::setQuitSaveTimeout(isAnswered ? 60000 : 1000);
      servers[A]->holdSaveReplies();
      answerLostBoxes();
      QtMessageCapture messages;
      bool isSecondCloseTried = false;
      QString statusWhileWaiting;
      bool isEditorShownWhileWaiting = false;
      bool isWindowShownAfterSecondClose = false;
      // Once the save has reached A: the wait shows, the operator closes
      // the window again, then A answers (or not).
      QTimer probe;
      QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        if (isSecondCloseTried || servers[A]->onceCount("setConfig") == 0)
          return;
        isSecondCloseTried = true;
        statusWhileWaiting =
            configEditor.isNull() ? QString() : configEditor->configBox()->statusLabel()->text();
        isEditorShownWhileWaiting = !configEditor.isNull() && configEditor->isVisible();
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
        QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
        settle(200);
        isWindowShownAfterSecondClose = window->isVisible() && !OvQEnv::getIt()->isShuttingDown();
        if (isAnswered)
          servers[A]->releaseSaveReplies();
      });
      probe.start(20);

      CHILD_CHECK(failures, quitAsOperator(QuitWay::WINDOW_CLOSE));
      probe.stop();

      CHILD_CHECK(failures, configQuestions == 1);
      CHILD_CHECK(failures, isSecondCloseTried);
      CHILD_CHECK(failures, isEditorShownWhileWaiting);
      CHILD_CHECK(failures, statusWhileWaiting.contains(servedRobotText(*servers[A])));
      CHILD_CHECK(failures, statusWhileWaiting.contains(QStringLiteral("Waiting for robot")));
      CHILD_CHECK(failures, isWindowShownAfterSecondClose);
      CHILD_CHECK(failures, servers[A]->onceCount("setConfig") == 1u);
      CHILD_CHECK(failures, servers[A]->saveCount() == (isAnswered ? 1u : 0u));
      if (isAnswered)
      {
        CHILD_CHECK(failures, waitGui([&] { return !window->isVisible(); }));
        CHILD_CHECK(failures, OvQEnv::getIt()->isShuttingDown());
        CHILD_CHECK(failures, servers[A]->value("Main", "Port") == "8000");
      }
      else
      {
        // The time-out is said; the program, the editor and its edits stay.
        CHILD_CHECK(failures, texts.filter(QStringLiteral("did not answer the save")).size() == 1);
        CHILD_CHECK(failures, window->isVisible() && !OvQEnv::getIt()->isShuttingDown());
        CHILD_CHECK(failures, !configEditor.isNull() && configEditor->isVisible() &&
                                  configEditor->configBox()->isModified());
        CHILD_CHECK(failures, !configEditor.isNull() && configEditor->hasUnsavedWork());
      }
      CHILD_CHECK(failures, servers[B]->saveCount() == 0u);
      failures += loggedAssertions(messages);
      return failures;
    });
  }
}

// Quit in the edited robot's own lost-connection box: the edits cannot
// reach A, and the quit offers a local copy of them with Cancel. Cancel keeps
// the program, the editor's edits and A, whose box is offered again; No
// quits without a copy, Yes keeps the copy in the file the operator chose,
// also when the editor goes while the file chooser is up.
TEST_F(ConfigSaveQuitTest, QuitInTheEditedRobotsOwnLostBoxCanBeCancelled)
{
  struct Case
  {
    const char *what;
    int offerAnswer;
    bool isEditorGoneInChooser;
  };
  const Case cases[] = {
      {"Cancel", 2, false},
      {"No", 1, false},
      {"Yes", 0, false},
      {"Yes, the editor gone while the chooser is up", 0, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const int offerAnswer = c.offerAnswer;
    const bool isEditorGoneInChooser = c.isEditorGoneInChooser;
    expectInChild([this, offerAnswer, isEditorGoneInChooser] {
      std::string failures;
      if (!startEditing(failures))
        return failures;
      quitRobot = A;
      lostOfferAnswer = offerAnswer;
      answerLostBoxes();
      DirDialogAnswers chooser([this, isEditorGoneInChooser](OvQDirDialog *dialog) {
        // Closed and deleted from the chooser's loop, as a deferred
        // deletion of the editor's own close would be.
        if (isEditorGoneInChooser)
          delete configEditor.data();
        DirDialogAnswers::typeAndAccept(QStringLiteral("kept-at-quit.cfg"))(dialog);
      });
      const QString keptFile = QString::fromStdString(files.path()) + QStringLiteral("/kept-at-quit.cfg");
      QtMessageCapture messages;

      CHILD_CHECK(failures, leave(Way::LOST_BOX_QUIT));

      CHILD_CHECK(failures, lostOffers == 1);
      CHILD_CHECK(failures, configQuestions == 0);
      if (offerAnswer == 2)
      {
        // A's box came again and was answered OK: A goes only now, and the
        // editor then offers its edits as it does for any robot lost.
        CHILD_CHECK(failures, quitBoxes == 2);
        CHILD_CHECK(failures, window->isVisible() && !OvQEnv::getIt()->isShuttingDown());
        CHILD_CHECK(failures, !configEditor.isNull());
        CHILD_CHECK(failures, connectedToolkit(B) != nullptr);
        CHILD_CHECK(failures, !QFile::exists(keptFile));
      }
      else
      {
        CHILD_CHECK(failures, quitBoxes == 1);
        CHILD_CHECK(failures, configEditor.isNull() == isEditorGoneInChooser);
        CHILD_CHECK(failures, waitGui([&] { return !window->isVisible(); }));
        CHILD_CHECK(failures, OvQEnv::getIt()->isShuttingDown());
        CHILD_CHECK(failures, QFile::exists(keptFile) == (offerAnswer == 0));
        if (offerAnswer == 0)
          CHILD_CHECK(failures, ConfigEditorTest::fileValue(readFileText(keptFile.toStdString()), "Port") == "8000");
      }
      CHILD_CHECK(failures, servers[A]->saveCount() == 0u);
      CHILD_CHECK(failures, servers[B]->saveCount() == 0u);
      failures += loggedAssertions(messages);
      return failures;
    });
  }
}

// Robot > Quit while a robot's message box (its message of the day) and
// the drive palette are up: once confirmed, nothing stays on screen and the
// event loop ends at once, the box that refuses a close and the palette
// notwithstanding; the layout is saved on the way out.
TEST_F(QuitWindowTest, AConfirmedQuitEndsTheProgramWhateverBoxOrPaletteIsUp)
{
  for (const Way way : {Way::QUIT_ENTRY, Way::WINDOW_CLOSE})
  {
    SCOPED_TRACE(wayName(way));
    expectInChild([this, way] {
      std::string failures;
      start();
      CHILD_CHECK(failures, !::testing::Test::HasFatalFailure());
      if (::testing::Test::HasFatalFailure())
        return failures;
      // The robot's boxes show over the program's main widget.
      OvQApplication::getApp()->setMainWidget(window.get());
      window->handleDriveToggled(true);
      OvQRobotToolkit *toolkitA = OvQEnv::getIt()->getToolkit(robotIds[A]);
      QPointer<QWidget> messageBox;
      CHILD_CHECK(failures, waitGui([&] {
        // A's message arrives once asked for; its box (the only one) shows
        // with A's.
        if (toolkitA->getMessageMgr() != nullptr)
          toolkitA->getMessageMgr()->showAllMessageBoxes();
        for (QWidget *widget : QApplication::topLevelWidgets())
          if (auto *box = qobject_cast<OvQMessageBox *>(widget))
            if (box->isVisible())
              messageBox = box;
        return !messageBox.isNull();
      }));
      if (messageBox.isNull())
      {
        failures += "getMOTD asked " + std::to_string(servers[A]->onceCount("getMOTD")) + ", message \"" +
                    (toolkitA->getMessageMgr() != nullptr ? toolkitA->getMessageMgr()->getMessageOfTheDay().toStdString()
                                                          : std::string("<no manager>")) +
                    "\", windows: " + otherWindowsShown(window.get()).join(QLatin1String(", ")).toStdString() + "\n";
      }
      OvQToolBar *palette = window->getToolBar(CorvanMainWindow::ROBOT_DRIVE_PALETTE);
      CHILD_CHECK(failures, palette != nullptr && palette->isVisible());
      answerLostBoxes();
      bool isSaved = false;
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&] { isSaved = true; });

      // The operator leaves from the running program's event loop; a
      // program still running after 5 s is stopped from outside.
      QElapsedTimer clock;
      qint64 endedAfter = -1;
      QStringList shownAtClose{QStringLiteral("<not closed>")};
      QTimer::singleShot(0, qApp, [&] {
        clock.start();
        if (way == Way::QUIT_ENTRY)
          window->quit();
        else
          window->close();
        // Nothing looks alive once the window has closed.
        shownAtClose = otherWindowsShown(window.get());
      });
      bool isStoppedFromOutside = false;
      QTimer::singleShot(5000, qApp, [&] {
        isStoppedFromOutside = true;
        QCoreApplication::exit(1);
      });
      const int status = QApplication::exec();
      endedAfter = clock.elapsed();

      CHILD_CHECK(failures, status == 0);
      CHILD_CHECK(failures, !isStoppedFromOutside);
      CHILD_CHECK(failures, endedAfter >= 0 && endedAfter < 2000);
      CHILD_CHECK(failures, isSaved);
      CHILD_CHECK(failures, shownAtClose.isEmpty());
      if (!shownAtClose.isEmpty())
        failures += "shown at the close: " + shownAtClose.join(QLatin1String(", ")).toStdString() + "\n";
      const QStringList shown = otherWindowsShown(window.get());
      CHILD_CHECK(failures, shown.isEmpty());
      CHILD_CHECK(failures, !window->isVisible());
      return failures + (shown.isEmpty() ? std::string() : "shown: " + shown.join(QLatin1String(", ")).toStdString() + "\n");
    });
  }
}
