// The robot login dialog over the real toolkit initializer and real
// networked toolkits against a scripted robot server on loopback: a
// connection that succeeds, a refused login, Cancel while connecting, a
// server that is already connected (or only registered), a connection that
// cannot start, the automatic connect, and what it stores and shows.
#include <gtest/gtest.h>

#include "CorvanRobotLoginDialog.h"
#include "CorvanToolkitInitStatusMonitor.h"
#include "CorvanToolkitInitializer.h"
#include "OvQActionPlusString.h"
#include "OvQClientRobotToolkit.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQLoginInfoBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"
#include "LayoutFaults.h"
#include "RealInitializerPrefsTest.h"
#include "TestNetworkedRobot.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

const QString USER = QStringLiteral("oper");
const QString PASSWORD = QStringLiteral("Zq7secretPw");
/// How long a connection may take on a loaded machine.
const int CONNECT_TIMEOUT_MS = 20000;

/// A networked robot that counts as connected without a server.
class ConnectedRobot : public TestNetworkedRobot
{
public:
  explicit ConnectedRobot(int robotId) : TestNetworkedRobot(robotId) {}
  bool isConnected() const override { return true; }
};

/// Each test gets a settings store of its own, an initializer of its own
/// (start-up complete: no splash), a scripted robot server that asks for
/// USER and PASSWORD, and fresh history preferences. Every robot a test
/// connects is shut down and gone at its end.
class CorvanRobotLoginDialogTest : public RealInitializerPrefsTest
{
protected:
  void SetUp() override
  {
    RealInitializerPrefsTest::SetUp();
    myAction = std::make_unique<OvQActionPlusString>(QStringLiteral("none"));
    myActivated = std::make_unique<QSignalSpy>(myAction.get(), qOverload<const QString &>(&OvQActionPlusString::activated));
    server.offerRobotProfile();
    server.setCredentials(USER.toStdString(), PASSWORD.toStdString());
  }

  void TearDown() override
  {
    myDialog.reset();
    myRobots->shutDown();
    server.stop();
    removeInitializer();
    processPostedEvents();
    PrefsStoreTest::TearDown();
  }

  QString serverText() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

  CorvanRobotLoginDialog *makeDialog()
  {
    myDialog = std::make_unique<CorvanRobotLoginDialog>(QStringLiteral("Tolvane - Robot Login"), myAction.get(),
                                                        myUserPrefs.get(), myServerPrefs.get(), nullptr,
                                                        "loginDlg", true);
    return myDialog.get();
  }

  /// Shows the dialog and fills it as the operator would; the user name is
  /// the one the preferences remember, as after an earlier login.
  CorvanRobotLoginDialog *showFilled(const QString &servers, const QString &password = PASSWORD)
  {
    myUserPrefs->setCurrent(USER);
    CorvanRobotLoginDialog *dialog = makeDialog();
    dialog->show();
    OvQLoginInfoBox *box = dialog->loginBox();
    box->userNameCombo()->setEditText(USER);
    box->passwordEdit()->setText(password);
    box->serverCombo()->setEditText(servers);
    return dialog;
  }

  static QString shown(CorvanRobotLoginDialog *dialog) { return dialog->messageLabel()->text(); }

  /// Whether the dialog closed with acceptance.
  static bool waitAccepted(CorvanRobotLoginDialog *dialog)
  {
    return processEventsUntil(
        [dialog] { return !dialog->isVisible() && dialog->result() == QDialog::Accepted; },
        CONNECT_TIMEOUT_MS);
  }

  QStringList activatedTexts() const
  {
    QStringList texts;
    for (const QList<QVariant> &call : *myActivated)
      texts << call.at(0).toString();
    return texts;
  }

  ScriptedRobotServer server;
  std::unique_ptr<OvQActionPlusString> myAction;
  std::unique_ptr<QSignalSpy> myActivated;
  std::unique_ptr<CorvanRobotLoginDialog> myDialog;
};

TEST_F(CorvanRobotLoginDialogTest, ItStartsIdleAndConnectFollowsWhetherAServerIsEntered)
{
  CorvanRobotLoginDialog *dialog = makeDialog();
  EXPECT_EQ(QString("Tolvane - Robot Login"), dialog->windowTitle());
  EXPECT_EQ(QString("loginDlg"), dialog->objectName());
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(QString("C&onnect"), dialog->connectButton()->text());
  EXPECT_EQ(QString("&Cancel"), dialog->cancelButton()->text());
  EXPECT_TRUE(dialog->connectButton()->isDefault());
  EXPECT_EQ(CorvanRobotLoginDialog::promptText(), shown(dialog));
  EXPECT_EQ(QString("Please enter the user and robot information, and then press Connect."),
            CorvanRobotLoginDialog::promptText());
  EXPECT_EQ(Qt::PlainText, dialog->messageLabel()->textFormat());
  // One server, no Connect button of the box's own.
  EXPECT_TRUE(dialog->loginBox()->isSingleServer());
  EXPECT_EQ(nullptr, dialog->loginBox()->connectButton());

  // Connect with an empty server field is impossible.
  EXPECT_FALSE(dialog->connectButton()->isEnabled());
  dialog->setSelectedRobotServer(QStringLiteral("robot1"));
  EXPECT_TRUE(dialog->connectButton()->isEnabled());
  dialog->loginBox()->serverCombo()->setEditText(QString());
  EXPECT_FALSE(dialog->connectButton()->isEnabled());
  EXPECT_EQ(0, dialog->robotId());
}

TEST_F(CorvanRobotLoginDialogTest, AConnectedAndInitializedRobotClosesItAcceptedAndIsStored)
{
  ASSERT_TRUE(server.start());
  CorvanRobotLoginDialog *dialog = showFilled(serverText());
  QtMessageCapture messages;
  dialog->connectButton()->click();

  // Connecting: the fields wait, the robot's own texts reach the line.
  EXPECT_FALSE(dialog->loginBox()->isEnabled());
  EXPECT_FALSE(dialog->connectButton()->isEnabled());
  EXPECT_NE(0, dialog->robotId());
  EXPECT_EQ(dialog, myInitializer->getStatusWidget());
  EXPECT_TRUE(shown(dialog).contains(serverText())) << shown(dialog).toStdString();

  ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();
  EXPECT_TRUE(server.loginAccepted());
  EXPECT_EQ(USER.toStdString(), server.loginUser());
  EXPECT_EQ(QStringList{serverText()}, activatedTexts());
  // A port other than 7272 is stored as host, colon and port.
  EXPECT_EQ(serverText(), myServerPrefs->getCurrent());
  EXPECT_EQ(USER, myUserPrefs->getCurrent());
  EXPECT_EQ(serverText(), OvQRobotServerUserPrefs(true).getCurrent());
  EXPECT_EQ(USER, OvQUserNameUserPrefs(true).getCurrent());
  // The dialog is ready for the next robot, and the monitor shows status.
  EXPECT_EQ(0, dialog->robotId());
  EXPECT_TRUE(dialog->loginBox()->passwordEdit()->text().isEmpty());
  EXPECT_TRUE(dialog->loginBox()->isEnabled());
  EXPECT_EQ(static_cast<QObject *>(myInitializer->getStatusMonitor()), myInitializer->getStatusWidget());
  // Shown again for the next robot, the operator's keys go to the password,
  // as on the first show: the user name is known.
  dialog->show();
  EXPECT_EQ(static_cast<QWidget *>(dialog->loginBox()->passwordEdit()), dialog->focusWidget());
  dialog->hide();

  const int robotId = OvQEnv::getIt()->getRobotIdByName(serverText());
  ASSERT_NE(0, robotId);
  EXPECT_TRUE(OvQEnv::getIt()->getToolkit(robotId)->isConnected());

  // The password went to the server only.
  for (const QString &message : messages.messages())
    EXPECT_FALSE(message.contains(PASSWORD)) << message.toStdString();
  std::unique_ptr<QSettings> settings = openNative();
  for (const QString &key : settings->allKeys())
    EXPECT_FALSE(settings->value(key).toString().contains(PASSWORD)) << key.toStdString();
}

// Robots started from a saved list of servers (the splash's, or the command
// line's), lost and connected again one at a time through the dialog, as
// Re-Connect offers each: the list stays the next start's servers, and the
// history keeps what it held, however many of them come back.
TEST_F(CorvanRobotLoginDialogTest, ReconnectingRobotsOfTheSavedListKeepsTheListForTheNextStart)
{
  // Listening from the start, so that no robot of a list gets its port.
  ASSERT_TRUE(server.start());
  for (const int count : {2, 3})
  {
    SCOPED_TRACE(count);
    std::vector<std::unique_ptr<ScriptedRobotServer>> robots;
    QStringList servers;
    for (int i = 0; i < count; ++i)
    {
      robots.push_back(std::make_unique<ScriptedRobotServer>());
      robots.back()->offerRobotProfile();
      robots.back()->setCredentials(USER.toStdString(), PASSWORD.toStdString());
      ASSERT_TRUE(robots.back()->start());
      servers << QStringLiteral("127.0.0.1:%1").arg(robots.back()->port());
    }
    // Typed with a blank after each comma, as an operator may.
    const QString list = servers.join(QStringLiteral(", "));
    myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
    myServerPrefs->setCurrent(QStringLiteral("old-fleet-a,old-fleet-b"));
    myServerPrefs->setCurrent(QStringLiteral("robot9"));
    myServerPrefs->setCurrent(list);
    myServerPrefs->saveState();
    const QStringList history = myServerPrefs->getHistory();

    for (const QString &lost : servers)
    {
      SCOPED_TRACE(lost.toStdString());
      CorvanRobotLoginDialog *dialog = showFilled(QString());
      dialog->setSelectedRobotServer(lost);
      dialog->connectButton()->click();
      ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();
      EXPECT_EQ(list.toStdString(), myServerPrefs->getCurrent().toStdString());
      EXPECT_EQ(history, myServerPrefs->getHistory());
    }
    EXPECT_EQ(QStringList{servers}, activatedTexts().mid(activatedTexts().size() - count));

    // What the next start's splash reads: the whole list, each server with
    // its port.
    OvQRobotServerUserPrefs next(true);
    EXPECT_EQ(list.toStdString(), next.getCurrent().toStdString());
    EXPECT_EQ(history, next.getHistory());
    myRobots->shutDown();
  }
  // A server that is not of the list still becomes the newest.
  CorvanRobotLoginDialog *dialog = showFilled(serverText());
  const QString list = myServerPrefs->getCurrent();
  dialog->connectButton()->click();
  ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();
  EXPECT_EQ(serverText(), myServerPrefs->getCurrent());
  EXPECT_EQ(list, myServerPrefs->getHistory().value(0));
}

// A lost robot's login offered with its server, answered with a server the
// saved list lacks (the robot moved, or a slip that reached a robot): that
// server takes the lost robot's entry, in its place, and the other robots of
// the list stay for the next start; the list as it was goes to the history.
// The dialog says which entry goes while the field holds such a server. With
// no server offered, or one the list lacks, the connected server becomes the
// newest, the list going to the history.
TEST_F(CorvanRobotLoginDialogTest, AServerConnectedInPlaceOfALostRobotOfTheSavedListTakesItsEntry)
{
  const struct
  {
    const char *list;
    const char *offered; // null: none
    const char *next;    // the list after, "%1" the server connected
    bool isReplacing;
  } cases[] = {
      {"gone:7301, robot-b:7302", "gone:7301", "%1, robot-b:7302", true},
      {"robot-a, gone:7301 ,robot-c:7400", "gone:7301", "robot-a, %1 ,robot-c:7400", true},
      {"robot-a,robot-b,gone", "gone", "robot-a,robot-b,%1", true},
      {"gone:7301", "gone:7301", "%1", true},
      // Nothing of the list was offered.
      {"robot-a, robot-b", "elsewhere:7301", "%1", false},
      {"robot-a, robot-b", nullptr, "%1", false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.list) + " / " + (c.offered != nullptr ? c.offered : "none"));
    ScriptedRobotServer robot;
    robot.offerRobotProfile();
    robot.setCredentials(USER.toStdString(), PASSWORD.toStdString());
    ASSERT_TRUE(robot.start());
    const QString moved = QStringLiteral("127.0.0.1:%1").arg(robot.port());
    const QString list = QString::fromLatin1(c.list);
    myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
    myServerPrefs->setCurrent(QStringLiteral("robot9"));
    myServerPrefs->setCurrent(list);
    myServerPrefs->saveState();
    const QStringList history = myServerPrefs->getHistory();

    CorvanRobotLoginDialog *dialog = showFilled(QString());
    if (c.offered != nullptr)
    {
      dialog->setSelectedRobotServer(QString::fromLatin1(c.offered));
      // Offered as it is, it replaces nothing.
      EXPECT_TRUE(dialog->replacesLabel()->text().isEmpty()) << dialog->replacesLabel()->text().toStdString();
    }
    dialog->loginBox()->serverCombo()->setEditText(moved);
    const QString replaces = dialog->replacesLabel()->text();
    if (c.isReplacing)
    {
      EXPECT_EQ(replaces.toStdString(),
                QStringLiteral("Replaces saved server %1").arg(c.offered).toStdString());
      EXPECT_EQ(QString::fromLatin1(c.offered), dialog->replacedEntry());
    }
    else
    {
      EXPECT_TRUE(replaces.isEmpty()) << replaces.toStdString();
    }
    dialog->connectButton()->click();
    ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();

    const QString next = QString::fromLatin1(c.next).arg(moved);
    EXPECT_EQ(next.toStdString(), myServerPrefs->getCurrent().toStdString());
    EXPECT_EQ(QStringList{list} + history, myServerPrefs->getHistory());
    OvQRobotServerUserPrefs saved(true);
    EXPECT_EQ(next.toStdString(), saved.getCurrent().toStdString());
    // Done with that robot: the dialog shown again replaces nothing.
    dialog->show();
    dialog->loginBox()->serverCombo()->setEditText(QStringLiteral("another:7500"));
    EXPECT_TRUE(dialog->replacedEntry().isNull());
    EXPECT_TRUE(dialog->replacesLabel()->text().isEmpty());
    dialog->hide();
    myRobots->shutDown();
  }
}

// The splash saves lists of servers in the history the dialog shares. The
// dialog connects one server: it offers each server of every list on its
// own, with its port, and connects the one chosen as it was written; a list
// put into its field is never connected as one server (that would drop the
// list's ports and reach a server nobody named).
TEST_F(CorvanRobotLoginDialogTest, ItOffersTheServersOfTheSavedListsOneByOneAndConnectsEachAsWritten)
{
  ASSERT_TRUE(server.start());
  const QString other = QStringLiteral("127.0.0.1:%1").arg(server.port() == 7301 ? 7302 : 7301);
  myServerPrefs->setCurrent(QStringLiteral("robot9"));
  myServerPrefs->setCurrent(QStringLiteral("%1,%2").arg(other, serverText()));
  myServerPrefs->setCurrent(QStringLiteral("%1, robot9:7400").arg(serverText()));

  myUserPrefs->setCurrent(USER);
  CorvanRobotLoginDialog *dialog = makeDialog();
  dialog->show();
  OvQComboBox *combo = dialog->loginBox()->serverCombo();
  QStringList offered;
  for (int i = 0; i < combo->count(); ++i)
    offered << combo->itemText(i);
  EXPECT_EQ((QStringList{serverText(), QStringLiteral("robot9:7400"), other, QStringLiteral("robot9")}), offered);
  EXPECT_EQ(serverText(), combo->currentText());

  // A list in the field cannot be connected.
  for (const QString &text : {QStringLiteral("%1,%2").arg(other, serverText()), QStringLiteral("a, b")})
  {
    SCOPED_TRACE(text.toStdString());
    dialog->setSelectedRobotServer(text);
    EXPECT_FALSE(dialog->connectButton()->isEnabled());
  }

  // The server chosen from what is offered is the one connected.
  combo->setCurrentIndex(0);
  dialog->loginBox()->passwordEdit()->setText(PASSWORD);
  ASSERT_TRUE(dialog->connectButton()->isEnabled());
  dialog->connectButton()->click();
  ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();
  EXPECT_TRUE(server.loginAccepted());
  EXPECT_EQ(QStringList{serverText()}, activatedTexts());
  EXPECT_EQ(0, OvQEnv::getIt()->getRobotIdByName(QStringLiteral("127.0.0.1")));
}

TEST_F(CorvanRobotLoginDialogTest, AWrongPasswordLeavesItOpenWithTheErrorAndTheAttemptShutDown)
{
  ASSERT_TRUE(server.start());
  CorvanRobotLoginDialog *dialog = showFilled(serverText(), QStringLiteral("wrong"));
  dialog->connectButton()->click();
  const QPointer<OvQRobotToolkit> attempt(OvQEnv::getIt()->getToolkit(dialog->robotId()));
  ASSERT_FALSE(attempt.isNull());

  ASSERT_TRUE(processEventsUntil([dialog] { return dialog->robotId() == 0; }, CONNECT_TIMEOUT_MS));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(QDialog::Accepted, dialog->result());
  // The password is typed again where it was typed first.
  EXPECT_EQ(static_cast<QWidget *>(dialog->loginBox()->passwordEdit()), dialog->focusWidget());
  EXPECT_TRUE(shown(dialog).startsWith(QStringLiteral("Invalid user/password for"))) << shown(dialog).toStdString();
  EXPECT_TRUE(dialog->loginBox()->isEnabled());
  EXPECT_TRUE(dialog->connectButton()->isEnabled());
  EXPECT_TRUE(dialog->loginBox()->passwordEdit()->text().isEmpty());
  EXPECT_EQ(USER, dialog->loginBox()->getUserName());
  EXPECT_TRUE(activatedTexts().isEmpty());
  EXPECT_TRUE(myServerPrefs->getCurrent().isEmpty());
  // The refused robot is shut down and leaves the environment.
  EXPECT_TRUE(attempt.isNull() || attempt->isShuttingDown());
  EXPECT_TRUE(processEventsUntil([this] { return OvQEnv::getIt()->getRobotIdByName(serverText()) == 0; },
                                 CONNECT_TIMEOUT_MS));

  // The operator corrects the password and tries again.
  dialog->loginBox()->passwordEdit()->setText(PASSWORD);
  dialog->connectButton()->click();
  ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();
  EXPECT_EQ(QStringList{serverText()}, activatedTexts());
}

TEST_F(CorvanRobotLoginDialogTest, CancelWhileConnectingShutsTheAttemptDownAndClosesIt)
{
  // The robot takes the login but never sends its data: it never
  // initializes.
  server.noReplyTo("update");
  ASSERT_TRUE(server.start());
  CorvanRobotLoginDialog *dialog = showFilled(serverText());
  dialog->connectButton()->click();
  const QPointer<OvQRobotToolkit> attempt(OvQEnv::getIt()->getToolkit(dialog->robotId()));
  ASSERT_FALSE(attempt.isNull());
  ASSERT_TRUE(processEventsUntil([&attempt] { return attempt.isNull() || attempt->isConnected(); },
                                 CONNECT_TIMEOUT_MS));
  EXPECT_FALSE(attempt->isInitialized());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->loginBox()->isEnabled());

  dialog->cancelButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QDialog::Rejected, dialog->result());
  EXPECT_EQ(0, dialog->robotId());
  EXPECT_TRUE(attempt.isNull() || attempt->isShuttingDown());
  EXPECT_EQ(static_cast<QObject *>(myInitializer->getStatusMonitor()), myInitializer->getStatusWidget());
  EXPECT_TRUE(activatedTexts().isEmpty());

  // Shown again, it starts idle, the password field taking the keys.
  dialog->show();
  EXPECT_EQ(CorvanRobotLoginDialog::promptText(), shown(dialog));
  EXPECT_TRUE(dialog->loginBox()->isEnabled());
  EXPECT_EQ(static_cast<QWidget *>(dialog->loginBox()->passwordEdit()), dialog->focusWidget());
}

TEST_F(CorvanRobotLoginDialogTest, ARobotAlreadyConnectedClosesItAcceptedAtOnce)
{
  // A robot on the default port: stored as its host alone.
  const int robotId = OvQEnv::getIt()->getNextRobotId();
  ConnectedRobot robot(robotId);
  CorvanRobotLoginDialog *dialog = showFilled(QStringLiteral("localhost"));
  const int nextIdBefore = OvQEnv::getIt()->getNextRobotId();
  QtMessageCapture messages;
  dialog->connectButton()->click();

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog->result());
  EXPECT_EQ(QStringList{"localhost"}, activatedTexts());
  EXPECT_EQ(QString("localhost"), myServerPrefs->getCurrent());
  EXPECT_EQ(USER, myUserPrefs->getCurrent());
  EXPECT_TRUE(messages.contains("CorvanRobotLoginDialog::accept() localhost is already connected"));
  // No new robot was made, and the connected one stays.
  EXPECT_EQ(nextIdBefore + 1, OvQEnv::getIt()->getNextRobotId());
  EXPECT_EQ(&robot, OvQEnv::getIt()->getToolkit(robotId));
  EXPECT_FALSE(robot.isShuttingDown());
  EXPECT_EQ(0, dialog->robotId());
}

TEST_F(CorvanRobotLoginDialogTest, ARobotRegisteredButNotConnectedIsConnectedAnew)
{
  ASSERT_TRUE(server.start());
  // Registered under the server's text, but never connecting.
  const int staleId = OvQEnv::getIt()->getNextRobotId();
  OvQClientRobotToolkit *stale = OvQClientRobotToolkit::create(
      staleId, OvQUserInfo(USER, QString()), OvQRobotServerInfo(QStringLiteral("127.0.0.1"), server.port(), QString()));
  ASSERT_NE(nullptr, stale);
  OvQRobotToolkit::setIt(stale);
  const QPointer<OvQRobotToolkit> stalePtr(stale);
  ASSERT_EQ(staleId, OvQEnv::getIt()->getRobotIdByName(serverText()));

  CorvanRobotLoginDialog *dialog = showFilled(serverText());
  dialog->connectButton()->click();
  // Not taken as added: a connection of its own replaces the stale robot.
  EXPECT_NE(QDialog::Accepted, dialog->result());
  EXPECT_NE(0, dialog->robotId());
  EXPECT_NE(staleId, dialog->robotId());
  ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();
  EXPECT_TRUE(server.loginAccepted());
  EXPECT_EQ(QStringList{serverText()}, activatedTexts());
  EXPECT_TRUE(stalePtr.isNull() || stalePtr->isShuttingDown());
  const int robotId = OvQEnv::getIt()->getRobotIdByName(serverText());
  EXPECT_NE(staleId, robotId);
  EXPECT_NE(0, robotId);
}

TEST_F(CorvanRobotLoginDialogTest, AConnectionThatCannotStartShowsAnErrorAndGivesTheFieldsBack)
{
  // A port without a host: the initializer starts nothing.
  CorvanRobotLoginDialog *dialog = showFilled(QStringLiteral(":7300"));
  ASSERT_TRUE(dialog->connectButton()->isEnabled());
  dialog->connectButton()->click();

  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(0, dialog->robotId());
  EXPECT_EQ(QString("Could not connect to :7300."), shown(dialog));
  EXPECT_TRUE(dialog->loginBox()->isEnabled());
  EXPECT_TRUE(dialog->connectButton()->isEnabled());
  EXPECT_TRUE(dialog->loginBox()->passwordEdit()->text().isEmpty());
  EXPECT_TRUE(activatedTexts().isEmpty());
}

TEST_F(CorvanRobotLoginDialogTest, WithAutoConnectShowingItStartsTheConnectionWithoutInput)
{
  ASSERT_TRUE(server.start());
  // The user and password from a session where no password is needed.
  server.setCredentials(USER.toStdString(), std::string());
  CorvanRobotLoginDialog *dialog = makeDialog();
  myUserPrefs->setCurrent(USER);
  dialog->loginBox()->loadUserNamePrefs(myUserPrefs.get());
  dialog->setSelectedRobotServer(serverText());
  dialog->setAutoConnect(true);
  EXPECT_TRUE(dialog->isAutoConnect());
  EXPECT_EQ(0, dialog->robotId());

  dialog->show();
  ASSERT_TRUE(waitAccepted(dialog)) << shown(dialog).toStdString();
  EXPECT_EQ(QStringList{serverText()}, activatedTexts());
}

TEST_F(CorvanRobotLoginDialogTest, ServerTextsAreShownAsPlainTextAndClearEmptiesTheLine)
{
  CorvanRobotLoginDialog *dialog = makeDialog();
  const QString text = QStringLiteral("Robot <b>x</b> does not allow direct connections. Use <i>central</i>.");
  dialog->handleErrorMessageChanged(text);
  EXPECT_EQ(text, shown(dialog));
  dialog->handleStatusMessageChanged(QStringLiteral("Connected to x, waiting for data..."));
  EXPECT_EQ(QString("Connected to x, waiting for data..."), shown(dialog));
  dialog->clear();
  EXPECT_TRUE(shown(dialog).isEmpty());
  dialog->reset();
  EXPECT_EQ(CorvanRobotLoginDialog::promptText(), shown(dialog));
}

TEST_F(CorvanRobotLoginDialogTest, ItKeepsItsUsualWidthWhateverTheHistoriesHold)
{
  QStringList fleet;
  for (int i = 1; i <= 10; ++i)
    fleet << QStringLiteral("robot-server-%1.fleet.example:%2").arg(i, 2, 10, QLatin1Char('0')).arg(7271 + i);
  const QString tenServers = fleet.join(QLatin1Char(','));

  // The usual width: one server and one user known.
  myUserPrefs->setCurrent(USER);
  myServerPrefs->setCurrent(QStringLiteral("127.0.0.1:39097"));
  CorvanRobotLoginDialog *usual = makeDialog();
  usual->show();
  const QSize usualSize = usual->size();
  ASSERT_TRUE(layoutFaults(usual).isEmpty()) << layoutFaults(usual).join('\n').toStdString();

  const struct
  {
    const char *name;
    QStringList users, servers;  // oldest first, the last one current
  } cases[] = {
      {"ten servers in the history", {USER}, {tenServers, QStringLiteral("127.0.0.1:39097")}},
      {"ten servers the current entry", {USER}, {QStringLiteral("127.0.0.1:39097"), tenServers}},
      {"a long user name in the history", {QString(30, QLatin1Char('W')), USER}, {QStringLiteral("127.0.0.1:39097")}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    myUserPrefs = std::make_unique<OvQUserNameUserPrefs>(false);
    myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
    for (const QString &user : c.users)
      myUserPrefs->setCurrent(user);
    for (const QString &servers : c.servers)
      myServerPrefs->setCurrent(servers);
    CorvanRobotLoginDialog *dialog = makeDialog();
    dialog->show();
    EXPECT_EQ(usualSize, dialog->size());
    const QStringList faults = layoutFaults(dialog);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }

  // The line naming the entry a server replaces, for the longest entry and
  // server the fields take: within the usual width, the entry shortened in
  // its middle, the whole of it in the line's tool tip.
  const QString longEntry = QStringLiteral("lost-robot-%1.fleet.example:7301").arg(QString(220, QLatin1Char('x')));
  const QString longServer = QStringLiteral("moved-robot-%1.example:7302").arg(QString(230, QLatin1Char('y')));
  ASSERT_EQ(255, longServer.size());
  myUserPrefs = std::make_unique<OvQUserNameUserPrefs>(false);
  myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
  myUserPrefs->setCurrent(QString(30, QLatin1Char('W')));
  myServerPrefs->setCurrent(QStringLiteral("robot-a, %1, robot-c").arg(longEntry));
  CorvanRobotLoginDialog *dialog = makeDialog();
  dialog->setSelectedRobotServer(longEntry);
  dialog->show();
  dialog->loginBox()->serverCombo()->setEditText(longServer);
  EXPECT_EQ(usualSize, dialog->size());
  const QStringList faults = layoutFaults(dialog);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  const QString line = dialog->replacesLabel()->text();
  EXPECT_TRUE(line.startsWith(QStringLiteral("Replaces saved server lost-"))) << line.toStdString();
  EXPECT_TRUE(line.endsWith(QStringLiteral(":7301"))) << line.toStdString();
  EXPECT_LE(dialog->replacesLabel()->fontMetrics().horizontalAdvance(line),
            dialog->replacesLabel()->contentsRect().width());
  EXPECT_EQ(QStringLiteral("Replaces saved server %1").arg(longEntry),
            dialog->replacesLabel()->toolTip());
}

} // namespace

// A server refused for a port of forty digits is named whole in the message
// line, which wraps it within the dialog's usual width.
TEST_F(CorvanRobotLoginDialogTest, ARefusedServerWithAVeryLongPortIsNamedWithinTheMessageLine)
{
  myUserPrefs->setCurrent(USER);
  myServerPrefs->setCurrent(QStringLiteral("127.0.0.1:39097"));
  CorvanRobotLoginDialog *dialog = makeDialog();
  dialog->show();
  const QSize usualSize = dialog->size();
  const QString server = QStringLiteral("127.0.0.1:") + QString(40, QLatin1Char('9'));
  dialog->loginBox()->passwordEdit()->setText(PASSWORD);
  dialog->loginBox()->serverCombo()->setEditText(server);
  dialog->connectButton()->click();
  QCoreApplication::processEvents();

  OvQLabel *label = dialog->messageLabel();
  QString plain = label->text();
  plain.remove(QChar(0x200B));
  EXPECT_EQ(OvQRobotServerInfo::portOutOfRangeMessage(server).toStdString(), plain.toStdString());
  EXPECT_EQ(usualSize, dialog->size());
  const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->contentsRect().width(), 100000),
                                                         Qt::AlignLeft | Qt::TextWordWrap, label->text());
  EXPECT_LE(needed.width(), label->contentsRect().width());
  const QStringList faults = layoutFaults(dialog);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  if (qEnvironmentVariableIsSet("TOLVANE_LOGIN_PICTURE"))
    dialog->grab().save(qEnvironmentVariable("TOLVANE_LOGIN_PICTURE"));
}
