// The robot-server actions: the login dialog they open to add a robot or to
// reconnect a lost one, with the lost server chosen and, without a password,
// connecting by itself; their actions; and the notice and clean-up of a
// watched server that goes away, over a real loopback connection too.

#include "CorvanActionsRobotServer.h"

#include "CorvanRobotLoginDialog.h"
#include "InitializerTestSupport.h"
#include "MessageBoxAnswers.h"
#include "OvQAction.h"
#include "OvQActionPlusString.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQLineEdit.h"
#include "OvQLoginInfoBox.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {
// Gives each test a fresh scripted initializer, installed as the one in use, a bare window and the
// actions under test as that window's child. A test scripts a server by name, asks the actions to
// add, reconnect or watch it, and then runs the event loop until the dialog, the toolkit or the
// message box shows the expected state. Dialog, toolkits and boxes change through posted events,
// so most checks come after a bounded wait. What a connection leaves behind in the environment is
// cleared after each test.
class ActionsRobotServerTest : public ::testing::Test
{
protected:
  static constexpr int WAIT_MS = 10000;

  // The initializer is installed before the actions exist, so any connection they start finds the
  // scripts. The actions get the window as their parent and are never deleted by hand.
  void SetUp() override
  {
    initializer = std::make_unique<ScriptedInitializer>();
    CorvanToolkitInitializer::setIt(initializer.get());
    mainWindow = std::make_unique<QWidget>();
    actions = new CorvanActionsRobotServer(mainWindow.get());
  }

  // The order matters: the window goes first and takes the actions with it, so nothing watches the
  // toolkits while they are shut down. The initializer is unregistered before it is destroyed, so
  // the registered pointer never dangles.
  void TearDown() override
  {
    mainWindow.reset();
    // The list holds guarded pointers, so a toolkit that a test has already seen deleted reads as
    // null and is skipped.
    const QList<QPointer<OvQRobotToolkit>> made = initializer->madeToolkits();
    for (const QPointer<OvQRobotToolkit> &toolkit : made)
    {
      // A toolkit may already be on its way out, for example after the OK of a disconnection box,
      // and must not be shut down a second time.
      if (!toolkit.isNull() && !toolkit->isShuttingDown())
        toolkit->shutdown();
    }
    // The toolkits are deleted while events are processed, so the initializer that made them is
    // kept until they are gone or the wait runs out.
    waitUntilToolkitsDeleted(made, WAIT_MS);
    CorvanToolkitInitializer::setIt(nullptr);
    initializer.reset();
    // The current robot is kept in the shared environment, not in the fixture, so it is set back
    // to none for the next test.
    OvQEnv::getIt()->setCurrentRobotId(0);
    processPostedEvents();
  }

  // Needs an existing dialog: loginDialog() is null until the first one is opened, so the tests
  // check it before they come here.
  QString chosenServer() const { return actions->loginDialog()->loginBox()->serverCombo()->currentText(); }

  std::unique_ptr<ScriptedInitializer> initializer;
  std::unique_ptr<QWidget> mainWindow;
  CorvanActionsRobotServer *actions = nullptr; // a child of the window
};
} // namespace

TEST_F(ActionsRobotServerTest, ReconnectChoosesTheLostServerAndConnectsByItselfOnlyWithoutAPassword)
{
  struct Case
  {
    bool hadPassword;
    bool isAutoConnect;
  };
  for (const Case &c : {Case{true, false}, Case{false, true}})
  {
    SCOPED_TRACE(c.hadPassword);
    // A name for each round keeps the counts apart: the password case uses "lost1" and the other
    // "lost2", so madeCount() starts from zero both times.
    const QString server = QStringLiteral("lost%1").arg(c.hadPassword ? 1 : 2);
    initializer->scripts[server] = RobotScript();

    actions->handleReconnect(server, c.hadPassword);

    CorvanRobotLoginDialog *dialog = actions->loginDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), mainWindow.get());
    EXPECT_EQ(chosenServer(), server);
    EXPECT_EQ(dialog->isAutoConnect(), c.isAutoConnect);
    // The server went straight into the dialog, so none is left pending.
    EXPECT_TRUE(actions->pendingServer().isEmpty());
    // Without a password nothing is left to ask: exactly one toolkit is made and the dialog closes
    // itself. With one, the events are run only to give a wrong automatic connection its chance,
    // and the count must stay 0.
    if (c.isAutoConnect)
    {
      EXPECT_TRUE(processEventsUntil([this, &server] { return initializer->madeCount(server) == 1; }, WAIT_MS));
      EXPECT_TRUE(processEventsUntil([dialog] { return !dialog->isVisible(); }, WAIT_MS)) << "accepted";
    }
    else
    {
      processPostedEvents();
      EXPECT_EQ(initializer->madeCount(server), 0);
      // The dialog is closed here because a reconnection asked for while it is still up would wait
      // instead of being shown, and the next round would fail.
      dialog->reject();
    }
  }
}

TEST_F(ActionsRobotServerTest, AConnectedServerOpensNothingAndLeavesThePendingServer)
{
  initializer->scripts[QStringLiteral("here")] = RobotScript();
  // Connects through the initializer directly, so the server is already in use although no dialog
  // was ever opened. A result of 0 would mean that no robot was made.
  ASSERT_NE(initializer->connectToRobot(OvQUserInfo(QStringLiteral("op"), QString()),
                                        OvQRobotServerInfo(QStringLiteral("here"))),
            0);

  // No password is claimed here, which for a lost server would open the dialog and connect at
  // once. For a connected one neither call may even create the dialog, so the pointer stays null.
  actions->handleReconnect(QStringLiteral("here"), false);
  actions->handleAddRobot(QStringLiteral("here"));

  EXPECT_EQ(actions->loginDialog(), nullptr);
  EXPECT_TRUE(actions->pendingServer().isEmpty());
}

TEST_F(ActionsRobotServerTest, AddingARobotShowsTheOneDialogWithoutConnectingAndTheActionCarriesItsServer)
{
  actions->handleAddRobot(QString());
  CorvanRobotLoginDialog *first = actions->loginDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isAutoConnect());
  first->reject();

  actions->handleAddRobot(QStringLiteral("elsewhere"));
  // Rejecting only hides the dialog. The second request reuses the same object and just changes
  // the chosen server, so a pointer taken earlier stays good.
  EXPECT_EQ(actions->loginDialog(), first);
  EXPECT_EQ(chosenServer(), QStringLiteral("elsewhere"));
  EXPECT_FALSE(first->isAutoConnect());
  first->reject();

  OvQActionPlusString *action = actions->getSelectRobotAction();
  EXPECT_EQ(action, actions->getSelectRobotAction());
  EXPECT_EQ(action->text(), QStringLiteral("&Select Robot..."));
  EXPECT_EQ(action->objectName(), QStringLiteral("/connect"));
}

TEST_F(ActionsRobotServerTest, TheActionsAreMadeOnceAndLeadToTheDialog)
{
  OvQAction *connectAction = actions->getConnectAction();
  ASSERT_NE(connectAction, nullptr);
  EXPECT_EQ(actions->getConnectAction(), connectAction);
  EXPECT_EQ(connectAction->text(), QStringLiteral("&Select Robot..."));
  EXPECT_EQ(connectAction->toolTip(), QStringLiteral("Select Robot"));
  EXPECT_EQ(connectAction->getKey(), QStringLiteral("/connect"));
  EXPECT_FALSE(connectAction->isToggleAction());

  // Without a server text: the select-robot action, which carries no server.
  OvQActionPlusString *selectAction = actions->getAction(QString());
  EXPECT_EQ(selectAction, actions->getSelectRobotAction());
  EXPECT_TRUE(selectAction->getString().isNull());

  // With one: that server's own action, which carries it.
  OvQActionPlusString *serverAction = actions->getAction(QStringLiteral("far:7300"));
  ASSERT_NE(serverAction, nullptr);
  EXPECT_NE(serverAction, selectAction);
  // A server's action is kept under its text: the same text gives the same object back, another
  // text a different one.
  EXPECT_EQ(actions->getAction(QStringLiteral("far:7300")), serverAction);
  EXPECT_NE(actions->getAction(QStringLiteral("near")), serverAction);
  EXPECT_EQ(serverAction->text(), QStringLiteral("far:7300"));
  EXPECT_EQ(serverAction->getString(), QStringLiteral("far:7300"));
  EXPECT_EQ(serverAction->parent(), mainWindow.get());

  // The connect action opens the dialog without a server and without
  // connecting; a server's action opens it with its server chosen.
  connectAction->trigger();
  CorvanRobotLoginDialog *dialog = actions->loginDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isAutoConnect());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("%1 - Robot Login").arg(OvQEnv::getIt()->getAppName()));
  EXPECT_EQ(dialog->objectName(), QStringLiteral("loginDlg"));
  dialog->reject();

  // Passes the action's own string, so the dialog gets its server from what the action carries.
  // The text was never connected before, yet it is chosen in the combo box.
  serverAction->activate(serverAction->getString());
  EXPECT_EQ(actions->loginDialog(), dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(chosenServer(), QStringLiteral("far:7300"));
  EXPECT_FALSE(dialog->isAutoConnect());
  dialog->reject();
}

namespace
{
/// What the dialog is doing when a reconnection is asked for.
enum class OpenDialog
{
  OPERATORS_OWN,        ///< opened by "&Select Robot...", empty
  WAITING_FOR_PASSWORD, ///< a reconnection that needs the operator's password
  CONNECTING            ///< a reconnection without a password, on its way in
};

// One combination of what the open dialog is doing and how the later reconnection is asked for;
// the flag is handed on as that request's password argument.
struct OpenDialogCase
{
  const char *label;
  OpenDialog open;
  bool isLaterWithPassword;
};
} // namespace

// A reconnection asked for while the dialog is up, whatever it is doing,
// leaves it as it is (its server, whether it connects by itself) and is
// shown once the dialog closes.
TEST_F(ActionsRobotServerTest, AReconnectionAskedWhileTheDialogIsUpWaitsUntilItCloses)
{
  // Three states of the dialog times two kinds of later request make the six rounds.
  const OpenDialogCase cases[] = {
      {"operator's own, later with a password", OpenDialog::OPERATORS_OWN, true},
      {"operator's own, later without", OpenDialog::OPERATORS_OWN, false},
      {"waiting for a password, later with a password", OpenDialog::WAITING_FOR_PASSWORD, true},
      {"waiting for a password, later without", OpenDialog::WAITING_FOR_PASSWORD, false},
      {"connecting, later with a password", OpenDialog::CONNECTING, true},
      {"connecting, later without", OpenDialog::CONNECTING, false},
  };
  int index = 0;
  for (const OpenDialogCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    ++index;
    // The numbered names keep the rounds independent, since the toolkit counts are kept for each
    // server name over the whole test.
    const QString first = QStringLiteral("first%1").arg(index);
    const QString later = QStringLiteral("later%1").arg(index);
    RobotScript slow;
    // Ten minutes is far beyond the ten seconds of WAIT_MS, so neither connection can finish and
    // close the dialog before the test cancels it.
    slow.initializeAfterMs = 600000; // still on its way in when cancelled
    initializer->scripts[first] = slow;
    initializer->scripts[later] = slow;

    // Stays empty for the operator's own dialog, where no server was asked for, and the comparison
    // below is then skipped.
    QString firstChosen;
    switch (c.open)
    {
    case OpenDialog::OPERATORS_OWN:
      actions->handleAddRobot(QString());
      break;
    case OpenDialog::WAITING_FOR_PASSWORD:
      actions->handleReconnect(first, true);
      firstChosen = first;
      break;
    case OpenDialog::CONNECTING:
      actions->handleReconnect(first, false);
      firstChosen = first;
      break;
    }
    CorvanRobotLoginDialog *dialog = actions->loginDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // The dialog is visible before the connection begins, so the test waits for the toolkit to be
    // made. Otherwise the later request could arrive before the first is really on its way in.
    if (c.open == OpenDialog::CONNECTING)
    {
      ASSERT_TRUE(processEventsUntil([&] { return initializer->madeCount(first) == 1; }, WAIT_MS));
    }
    // What the dialog shows is noted before the second request, so that the check afterwards holds
    // for all three states, including the one with no expected server.
    const QString shownBefore = chosenServer();
    const bool isAutoBefore = dialog->isAutoConnect();
    if (!firstChosen.isEmpty())
    {
      EXPECT_EQ(shownBefore.toStdString(), firstChosen.toStdString());
    }

    actions->handleReconnect(later, c.isLaterWithPassword);
    // Runs whatever the request may have posted, so that a takeover of the dialog which comes late
    // is still caught by the checks below.
    processPostedEvents();

    EXPECT_EQ(actions->loginDialog(), dialog);
    EXPECT_EQ(mainWindow->findChildren<CorvanRobotLoginDialog *>().size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(chosenServer().toStdString(), shownBefore.toStdString())
        << "the later server took the open dialog's place";
    EXPECT_EQ(dialog->isAutoConnect(), isAutoBefore);
    // The waiting request does not show up as the pending server, so pendingServer() cannot be
    // used to tell whether something waits.
    EXPECT_TRUE(actions->pendingServer().isEmpty());
    EXPECT_EQ(initializer->madeCount(later), 0);

    // The operator's Cancel ends the first; the later one is offered then.
    dialog->cancelButton()->click();
    // Both conditions are needed: the dialog is the same object before and after, so being visible
    // alone could still mean the first request.
    ASSERT_TRUE(processEventsUntil([&] { return dialog->isVisible() && chosenServer() == later; }, WAIT_MS))
        << qPrintable(chosenServer());
    // The waiting request has kept its own password flag: with a password it waits for the
    // operator, without one it connects by itself.
    EXPECT_EQ(dialog->isAutoConnect(), !c.isLaterWithPassword);
    if (c.isLaterWithPassword)
    {
      processPostedEvents();
      EXPECT_EQ(initializer->madeCount(later), 0) << "it waits for the password";
    }
    else
    {
      EXPECT_TRUE(processEventsUntil([&] { return initializer->madeCount(later) == 1; }, WAIT_MS));
    }
    // The second Cancel must leave the dialog closed. A request still waiting would bring it up
    // again here and spill into the next round.
    dialog->cancelButton()->click();
    processPostedEvents();
    EXPECT_FALSE(dialog->isVisible()) << "nothing else waits";
  }
}

namespace
{
struct LostAtOnceCase
{
  int lostCount;
  int cancelled; ///< the index of the robot whose dialog is cancelled; -1: none
};
} // namespace

// Robots that log in with a password, lost at once: the dialog offers each
// in its turn, the operator types the password and connects, or cancels
// one; every robot connected comes back, and only a cancelled one goes.
TEST_F(ActionsRobotServerTest, RobotsWithPasswordsLostAtOnceAreEachOfferedAndACancelLetsOnlyThatOneGo)
{
  // For two and for three lost robots, one round without a Cancel and one for each place at which
  // the Cancel can fall: 3 + 4 = 7 rounds.
  const LostAtOnceCase cases[] = {{2, -1}, {2, 0}, {2, 1}, {3, -1}, {3, 0}, {3, 1}, {3, 2}};
  int round = 0;
  for (const LostAtOnceCase &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.lostCount << " lost, cancelled " << c.cancelled);
    ++round;
    QStringList names;
    for (int i = 0; i < c.lostCount; ++i)
    {
      // Place, number lost and round make the name unique: the first robot of the fourth round is
      // "pw0of3r4".
      names << QStringLiteral("pw%1of%2r%3").arg(i).arg(c.lostCount).arg(round);
      initializer->scripts[names.last()] = RobotScript();
    }

    // All requests are made before any event is handled, as when several robots drop together. The
    // first opens the dialog and the rest have to wait behind it.
    for (const QString &name : names)
      actions->handleReconnect(name, true);

    CorvanRobotLoginDialog *dialog = actions->loginDialog();
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < c.lostCount; ++i)
    {
      SCOPED_TRACE(qPrintable(names[i]));
      // The offers must come in the order in which the losses were reported, since each step waits
      // for exactly names[i].
      ASSERT_TRUE(processEventsUntil([&] { return dialog->isVisible() && chosenServer() == names[i]; }, WAIT_MS))
          << "offered: " << qPrintable(dialog->isVisible() ? chosenServer() : QStringLiteral("nothing"));
      EXPECT_FALSE(dialog->isAutoConnect());
      EXPECT_EQ(initializer->madeCount(names[i]), 0) << "connected before the password was typed";
      if (i == c.cancelled)
      {
        // The loop goes on to the next name, so a Cancel that also dropped the waiting robots
        // would make the next wait time out.
        dialog->cancelButton()->click();
        continue;
      }
      dialog->loginBox()->passwordEdit()->setText(QStringLiteral("secret"));
      dialog->connectButton()->click();
      // A robot counts as back once the environment knows its name and the dialog has closed. Only
      // then is the next offer looked for.
      ASSERT_TRUE(processEventsUntil(
          [&] { return OvQEnv::getIt()->getRobotIdByName(names[i]) != 0 && !dialog->isVisible(); }, WAIT_MS));
    }
    processPostedEvents();
    EXPECT_FALSE(dialog->isVisible()) << "offered again: " << qPrintable(chosenServer());

    for (int i = 0; i < c.lostCount; ++i)
    {
      const bool isBack = OvQEnv::getIt()->getRobotIdByName(names[i]) != 0;
      // Each robot but the cancelled one has an id and was made exactly once. A count of 2 would
      // mean that it was offered and connected twice.
      EXPECT_EQ(isBack, i != c.cancelled) << qPrintable(names[i]);
      EXPECT_EQ(initializer->madeCount(names[i]), i != c.cancelled ? 1 : 0) << qPrintable(names[i]);
    }
  }
}

TEST_F(ActionsRobotServerTest, MissingCollaboratorsAreReportedAndChangeNothing)
{
  QtMessageCapture capture;

  // Without a dialog the call reports the failed condition as a Qt message and returns, and it
  // does not create a dialog of its own.
  actions->showLoginDialog(nullptr, actions->getSelectRobotAction(), false);
  EXPECT_TRUE(capture.contains(QStringLiteral("loginDialog != NULL")));
  EXPECT_EQ(actions->loginDialog(), nullptr);

  // A name without a robot and an empty name both give 0, the value that stands for no robot id.
  EXPECT_EQ(actions->watchServerToolkit(QStringLiteral("nowhere")), 0);
  EXPECT_EQ(actions->watchServerToolkit(QString()), 0);

  capture.clear();
  // No toolkit has the id 9876. The notice must be reported with the id it came for, then stop at
  // the missing toolkit.
  actions->handleAboutToShutdown(9876);
  EXPECT_TRUE(capture.contains(QStringLiteral("CorvanActionsRobotServer::handleAboutToShutdown(9876)")));
  EXPECT_TRUE(capture.contains(QStringLiteral("toolkit != NULL")));

  capture.clear();
  // The counter stands ready to answer a box, so its count of 0 shows that a disconnection without
  // a toolkit is only reported and never announced to the operator.
  MessageBoxAnswers answers(0);
  actions->handleConnectionChanged(9876, false);
  EXPECT_TRUE(capture.contains(QStringLiteral("toolkit != NULL")));
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(ActionsRobotServerTest, RemovingAServerWindowClosesAndDeletesItOnce)
{
  struct Case
  {
    const char *label;
    bool isDeletedOnClose;
  };
  // A window that survives its close has to be deleted by the removal itself, while one with
  // WA_DeleteOnClose already goes by closing. Both must end up deleted with no trouble from a
  // second deletion.
  for (const Case &c : {Case{"kept when closed", false}, Case{"deleted when closed", true}})
  {
    SCOPED_TRACE(c.label);
    auto *serverWindow = new QWidget();
    serverWindow->setAttribute(Qt::WA_DeleteOnClose, c.isDeletedOnClose);
    serverWindow->show();
    QPointer<QWidget> watched = serverWindow;
    CorvanActionsRobotServer::ServerWindowMap windows;
    windows[QStringLiteral("srv")] = serverWindow;
    // An entry may hold no window. Removing it must only drop the entry, without touching the null
    // pointer.
    windows[QStringLiteral("other")] = nullptr;

    actions->removeServerWindow(QStringLiteral("absent"), &windows);
    EXPECT_EQ(windows.size(), 2);

    actions->removeServerWindow(QStringLiteral("srv"), &windows);
    EXPECT_FALSE(windows.contains(QStringLiteral("srv")));
    // Depending on how the window goes it may be gone already or still wait for its deletion; if
    // it still exists, it must at least be closed.
    if (!watched.isNull())
    {
      EXPECT_FALSE(watched->isVisible());
    }
    // Deletions asked for with deleteLater() wait as posted events. They are delivered explicitly
    // here, because no event loop runs in between to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());

    actions->removeServerWindow(QStringLiteral("other"), &windows);
    EXPECT_TRUE(windows.isEmpty());
  }
}

namespace
{
struct DisconnectCase
{
  const char *label;
  QString errorText;
  bool isBoxShown;
};
} // namespace

TEST_F(ActionsRobotServerTest, AWatchedDisconnectionShowsTheErrorAsWrittenAndItsOkShutsTheRobotDown)
{
  // The last text has tags and a "%2" in it. Read as rich text it would lose the tags, and used as
  // a format string it could lose the "%2", so it shows that the text passes through untouched.
  const DisconnectCase cases[] = {
      {"no error", QString(), false},
      {"plain error", QStringLiteral("Robot lost power."), true},
      {"error with markup", QStringLiteral("<b>Lost</b> & <i>gone</i> %2"), true},
  };
  int index = 0;
  for (const DisconnectCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    const QString server = QStringLiteral("watched%1").arg(++index);
    initializer->scripts[server] = RobotScript();
    const int robotId =
        initializer->connectToRobot(OvQUserInfo(QStringLiteral("op"), QString()), OvQRobotServerInfo(server));
    ASSERT_NE(robotId, 0);
    ScriptedRobotToolkit *toolkit = initializer->scripted(server);
    ASSERT_NE(toolkit, nullptr);
    ASSERT_TRUE(processEventsUntil([toolkit] { return toolkit->isConnected(); }, WAIT_MS));

    EXPECT_EQ(actions->watchServerToolkit(server), robotId);
    // Watching again does not double anything.
    EXPECT_EQ(actions->watchServerToolkit(server), robotId);

    // Starts as a value the check does not accept, so a box in which no label carries the message
    // fails the test instead of passing unnoticed.
    Qt::TextFormat format = Qt::AutoText;
    QString caption;
    QString text;
    QStringList buttons;
    int boxCount = 0;
    // Stands in for the operator: it notes what the box shows and presses its first button. It
    // captures this round's variables by reference, so it is taken out again before they go.
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      ++boxCount;
      for (const QLabel *label : box->findChildren<QLabel *>())
        if (label->text() == box->text())
          format = label->textFormat();
      caption = box->windowTitle();
      text = box->text();
      // A place without a button has a null text, so only the buttons really offered are
      // collected.
      for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
        if (!box->buttonText(i).isNull())
          buttons << box->buttonText(i);
      box->button(0)->click();
    });
    // The text is set before the connection drops, so that it is already there when the loss is
    // handled.
    toolkit->setErrorMessage(c.errorText);
    toolkit->dropConnection();
    processPostedEvents();
    OvQMessageBox::setAnswerHook(nullptr);

    // A single box also proves that watching twice connected the notices only once. Without an
    // error text there is no box, and then the robot is not shut down either.
    EXPECT_EQ(boxCount, c.isBoxShown ? 1 : 0);
    EXPECT_EQ(toolkit->shutdownCount(), c.isBoxShown ? 1 : 0);
    if (c.isBoxShown)
    {
      EXPECT_EQ(caption, QStringLiteral("%1 - Robot Disconnected").arg(OvQEnv::getIt()->getAppName()));
      // The box adds a line break to the error: "Robot lost power." is shown as "Robot lost
      // power.\n".
      EXPECT_EQ(text, c.errorText + QStringLiteral("\n"));
      EXPECT_EQ(format, Qt::PlainText);
      EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    }
  }
}

namespace
{
// One way for the server to go, with the message expected for it; "%1" is filled with the robot's
// name.
struct LoopbackCase
{
  const char *label;
  bool isOrderly;
  const char *errorFormat;
};
} // namespace

TEST_F(ActionsRobotServerTest, ALoopbackServerThatGoesAwayIsAnnouncedAndItsWindowsGoWithTheRobot)
{
  const LoopbackCase cases[] = {
      {"server shut down", true, "Connection closed by robot %1."},
      {"connection lost", false, "Robot %1 disconnected after an error."},
  };
  for (const LoopbackCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // A real networked robot logs in to the scripted server as the login
    // dialog has it do.
    ScriptedRobotServer server;
    server.setCredentials("operator", "secret");
    server.offerRobotProfile();
    ASSERT_TRUE(server.start());
    const QString serverText = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const int robotId = initializer->connectToRobot(OvQUserInfo(QStringLiteral("operator"), QStringLiteral("secret")),
                                                    OvQRobotServerInfo(serverText));
    ASSERT_NE(robotId, 0);
    // The OK in the box may lead to the robot's deletion, so the test holds it by a guarded
    // pointer and checks that before each use.
    QPointer<OvQRobotToolkit> toolkit = OvQEnv::getIt()->getToolkit(robotId);
    ASSERT_FALSE(toolkit.isNull());
    ASSERT_TRUE(processEventsUntil([&toolkit] { return !toolkit.isNull() && toolkit->isConnected(); }, WAIT_MS));
    // Watching and the window map both go by the robot's name, and the window is found for
    // clean-up only if it is entered under that same name.
    const QString robotName = toolkit->robotName();
    ASSERT_EQ(actions->watchServerToolkit(robotName), robotId);

    auto *serverWindow = new QWidget();
    serverWindow->show();
    QPointer<QWidget> watchedWindow = serverWindow;
    actions->serverWindows()[robotName] = serverWindow;

    MessageBoxAnswers answers(0);
    // An orderly shutdown and a connection simply cut reach the robot as different endings, and
    // each has its own message.
    if (c.isOrderly)
      server.shutdown();
    else
      server.closeClient();
    ASSERT_TRUE(processEventsUntil([&answers] { return answers.count() > 0; }, WAIT_MS));

    // The wait ends at the first box; the exact count then makes sure that one loss was not
    // announced twice.
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.lastText(), QString::fromLatin1(c.errorFormat).arg(robotName) + QStringLiteral("\n"));
    // The OK shut the robot down, and its window went with it.
    EXPECT_TRUE(toolkit.isNull() || toolkit->isShuttingDown());
    EXPECT_FALSE(actions->serverWindows().contains(robotName));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchedWindow.isNull());
  }
}

TEST_F(ActionsRobotServerTest, ALossRightAfterTheInitializedNoticeIsStillAnnounced)
{
  // The connection's thread posts the initialized notice and, before the GUI
  // thread handles it, the loss: the robot initialized, it was not refused.
  const QString server = QStringLiteral("racer");
  RobotScript script;
  // Keeps the robot from initializing by itself, so that finishInit() below decides the moment. It
  // is connected by then, but not yet initialized.
  script.initializeAfterMs = 600000;
  initializer->scripts[server] = script;
  const int robotId = initializer->connectToRobot(OvQUserInfo(QStringLiteral("operator"), QString()),
                                                  OvQRobotServerInfo(server));
  ASSERT_NE(robotId, 0);
  ScriptedRobotToolkit *toolkit = initializer->scripted(server);
  ASSERT_NE(toolkit, nullptr);
  ASSERT_TRUE(processEventsUntil([toolkit] { return toolkit->isConnected(); }, WAIT_MS));
  ASSERT_EQ(actions->watchServerToolkit(server), robotId);
  QPointer<OvQRobotToolkit> watched = toolkit;

  MessageBoxAnswers answers(0);
  const QString lossText = QStringLiteral("Robot %1 disconnected after an error.").arg(server);
  // No events are run between these three calls, so the initialized notice and the loss are
  // handled one right after the other in the wait below. Running events in between would remove
  // the race this test is about.
  toolkit->finishInit();
  toolkit->setErrorMessage(lossText);
  toolkit->dropConnection();
  ASSERT_TRUE(processEventsUntil([&answers] { return answers.count() > 0; }, WAIT_MS));

  EXPECT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastText(), lossText + QStringLiteral("\n"));
  EXPECT_TRUE(watched.isNull() || watched->isShuttingDown());
}
