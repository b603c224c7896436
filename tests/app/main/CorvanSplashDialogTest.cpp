// The splash dialog: its states as the operator and the initializer drive
// them (Connect, Escape while idle and while connecting, Quit, reset), the
// texts it shows and how (plain, at once), what it stores of the login and
// what never leaves it (the password), the automatic connect, the servers
// and user it hands out, and its layout from the pictures of the icon folder.
#include <gtest/gtest.h>

#include "CorvanMainWindow.h"
#include "CorvanSplashDialog.h"
#include "CorvanStartupOptions.h"
#include "CorvanStartupSteps.h"
#include "CorvanToolkitInitializer.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQLoginInfoBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"
#include "HeldKey.h"
#include "LayoutFaults.h"
#include "NewRobotsShutdown.h"
#include "PrefsTestStore.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"
#include "TempDir.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSize>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QString PASSWORD = QStringLiteral("Zq7secretPw");

const QColor MAKER_COLOR(200, 20, 20);
const QColor APP_LOGO_COLOR(20, 160, 20);
const QColor ROBOT_COLOR(20, 20, 200);

/// What a label showed the operator: its text at each of its paints, in
/// the order painted, with the time of the paint (ms of clock).
///
/// What replaced a text is what was painted after it, in that order: a
/// paint the clock puts in the same millisecond may have come just before.
class PaintedTexts : public QObject
{
public:
  explicit PaintedTexts(QLabel *label) : myLabel(label)
  {
    clock.start();
    label->installEventFilter(this);
  }

  /// The index in painted of the text's first paint; -1 when it was never
  /// painted.
  int firstPaintOf(const QString &text) const
  {
    for (int i = 0; i < painted.size(); ++i)
      if (painted[i].second == text)
        return i;
    return -1;
  }
  /// Every other text painted after the paint of the index and no later
  /// than the time to (ms of clock), with its time since that paint.
  QStringList othersPaintedAfter(int index, qint64 to) const
  {
    const QString &text = painted[index].second;
    const qint64 from = painted[index].first;
    QStringList others;
    for (int i = index + 1; i < painted.size() && painted[i].first <= to; ++i)
      if (painted[i].second != text)
        others << QStringLiteral("%1 ms: %2").arg(painted[i].first - from).arg(painted[i].second);
    return others;
  }

  QElapsedTimer clock;
  QList<QPair<qint64, QString>> painted;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == myLabel && event->type() == QEvent::Paint)
      painted.append(qMakePair(clock.elapsed(), myLabel->text()));
    return false;
  }

private:
  QLabel *myLabel;
};

/// Every splash gets a settings store and an icon folder of the test's own,
/// a version, and fresh history preferences that are not the environment's.
class CorvanSplashDialogTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    OvQEnv *env = OvQEnv::getIt();
    myOldIconPath = env->getIconPath();
    myOldVersion = env->getAppVersion();
    env->setAppVersion(QStringLiteral("2.2.4"));
    ASSERT_TRUE(myIcons.ok());
    useIcons(QSize(60, 20), QSize(200, 40), QSize(80, 150));
    myUserPrefs = std::make_unique<OvQUserNameUserPrefs>(false);
    myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
  }

  void TearDown() override
  {
    delete mySplash.data();
    myUserPrefs.reset();
    myServerPrefs.reset();
    OvQEnv::getIt()->setIconPath(myOldIconPath);
    OvQEnv::getIt()->setAppVersion(myOldVersion);
    PrefsStoreTest::TearDown();
  }

  /// A fresh icon folder whose "splash/" pictures have the sizes given (an
  /// empty size leaves the picture out), each of one colour.
  void useIcons(const QSize &maker, const QSize &appLogo, const QSize &robot)
  {
    const QString folder =
        QString::fromStdString(myIcons.path()) + QStringLiteral("/set%1/").arg(++myIconSetCount);
    QDir().mkpath(folder + QStringLiteral("splash"));
    writeImage(folder + QStringLiteral("splash/kb_logo.png"), maker, MAKER_COLOR);
    writeImage(folder + QStringLiteral("splash/app_logo.PNG"), appLogo, APP_LOGO_COLOR);
    writeImage(folder + QStringLiteral("splash/robot.png"), robot, ROBOT_COLOR);
    OvQEnv::getIt()->setIconPath(folder);
  }

  static void writeImage(const QString &fileName, const QSize &size, const QColor &color)
  {
    if (size.isEmpty())
      return;
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(fileName, "PNG"));
  }

  /// A splash over the test's preferences, deleted at the end of the test
  /// unless it deleted itself (one at a time).
  CorvanSplashDialog *makeSplash()
  {
    mySplash = new CorvanSplashDialog(myUserPrefs.get(), myServerPrefs.get());
    return mySplash.data();
  }

  /// Fills the login box as the operator would.
  static void enter(CorvanSplashDialog *splash, const QString &user, const QString &password,
                    const QString &servers)
  {
    OvQLoginInfoBox *box = splash->loginBox();
    box->userNameCombo()->setEditText(user);
    box->passwordEdit()->setText(password);
    box->serverCombo()->setEditText(servers);
  }

  static QString shown(CorvanSplashDialog *splash) { return splash->statusLabel()->text(); }

  std::unique_ptr<OvQUserNameUserPrefs> myUserPrefs;
  std::unique_ptr<OvQRobotServerUserPrefs> myServerPrefs;
  QPointer<CorvanSplashDialog> mySplash;

private:
  TempDir myIcons{"splashicons"};
  int myIconSetCount = 0;
  QString myOldIconPath;
  QString myOldVersion;
};

TEST_F(CorvanSplashDialogTest, ItStartsIdleWithThePromptAndIsAFramelessSelfDeletingWindow)
{
  CorvanSplashDialog *splash = makeSplash();
  EXPECT_EQ(QString("SplashDialog"), splash->objectName());
  EXPECT_EQ(nullptr, splash->parentWidget());
  EXPECT_FALSE(splash->isModal());
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(splash->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(CorvanSplashDialog::promptText(), shown(splash));
  EXPECT_EQ(QString("Please enter your user and robot information, and then press Connect."),
            CorvanSplashDialog::promptText());
  EXPECT_FALSE(splash->isClosed());
  EXPECT_FALSE(splash->isConnectClicked());
  EXPECT_FALSE(splash->isCancelRequested());
  EXPECT_TRUE(splash->loginBox()->isEnabled());
  // Several servers, separated by commas; the Connect button explains Escape.
  EXPECT_FALSE(splash->loginBox()->isSingleServer());
  ASSERT_NE(nullptr, splash->loginBox()->connectButton());
  EXPECT_EQ(QString("Connect to robot server.\nPress Esc to cancel."),
            splash->loginBox()->connectButton()->toolTip());
  EXPECT_EQ(QString("&Quit"), splash->quitButton()->text());
  // The splash colours stay with the splash.
  EXPECT_NE(QColor(219, 222, 229), QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(QColor(219, 222, 229), splash->loginBox()->palette().color(QPalette::Button));
}

TEST_F(CorvanSplashDialogTest, ConnectDisablesTheBoxAndStoresTheServersAndUserButNotThePassword)
{
  CorvanSplashDialog *splash = makeSplash();
  enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("alpha, beta:7300"));
  splash->loginBox()->connectButton()->click();

  EXPECT_TRUE(splash->isConnectClicked());
  EXPECT_FALSE(splash->loginBox()->isEnabled());
  EXPECT_EQ(QString("alpha, beta:7300"), myServerPrefs->getCurrent());
  EXPECT_EQ(QString("oper"), myUserPrefs->getCurrent());
  // The server history is saved at once, also if the connection then fails.
  OvQRobotServerUserPrefs reread(true);
  EXPECT_EQ(QString("alpha, beta:7300"), reread.getCurrent());

  // The initializer reads the servers and the user from it.
  EXPECT_EQ(2, splash->getRobotServerCount());
  EXPECT_EQ(2, splash->getRobotServerInfoCount());
  EXPECT_EQ(std::string("alpha"), splash->getRobotServerInfo(0).serverHostName());
  EXPECT_EQ(7272, splash->getRobotServerInfo(0).serverPort());
  EXPECT_EQ(std::string("beta"), splash->getRobotServerInfo(1).serverHostName());
  EXPECT_EQ(7300, splash->getRobotServerInfo(1).serverPort());
  EXPECT_EQ(std::string("beta:7300"), splash->getRobotServerInfo(1).serverText());
  EXPECT_EQ(std::string(""), splash->getRobotServerInfo(2).serverHostName());
  EXPECT_EQ(7272, splash->getRobotServerInfo(2).serverPort());
  EXPECT_EQ(QString("oper"), splash->getUserInfo().getUserName());
  EXPECT_EQ(PASSWORD, splash->getUserInfo().getPassword());

  // Nothing the splash wrote holds the password.
  std::unique_ptr<QSettings> settings = openNative();
  for (const QString &key : settings->allKeys())
  {
    SCOPED_TRACE(key.toStdString());
    EXPECT_FALSE(settings->value(key).toString().contains(PASSWORD));
  }
}

TEST_F(CorvanSplashDialogTest, EscapeWhileIdleActsAsQuit)
{
  CorvanSplashDialog *splash = makeSplash();
  enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
  // Escape reaches the dialog from the field that has the focus.
  QTest::keyClick(splash->loginBox()->passwordEdit(), Qt::Key_Escape);
  EXPECT_TRUE(splash->isClosed());
  EXPECT_FALSE(splash->isConnectClicked());
  EXPECT_FALSE(splash->isCancelRequested());
  EXPECT_EQ(QString("robot1"), myServerPrefs->getCurrent());
  EXPECT_EQ(QString("oper"), myUserPrefs->getCurrent());
  // The dialog itself stays until the start-up ends.
  EXPECT_FALSE(mySplash.isNull());

  CorvanSplashDialog *quitSplash = new CorvanSplashDialog(myUserPrefs.get(), myServerPrefs.get());
  std::unique_ptr<CorvanSplashDialog> owner(quitSplash);
  enter(quitSplash, QStringLiteral("other"), PASSWORD, QStringLiteral("robot2"));
  quitSplash->quitButton()->click();
  EXPECT_TRUE(quitSplash->isClosed());
  EXPECT_EQ(QString("robot2"), myServerPrefs->getCurrent());
  EXPECT_EQ(QString("other"), myUserPrefs->getCurrent());

  // reset() never opens a closed splash again.
  splash->reset();
  EXPECT_TRUE(splash->isClosed());
}

// However the operator leaves from the splash (Escape, Quit, or Quit after
// a Connect that failed), the user name is saved as the servers are: the
// next start offers both, though no main window ever saved anything. The
// splash goes from the screen at once: nothing stays that looks as if it
// still answered while the program lets its robots go.
TEST_F(CorvanSplashDialogTest, LeavingFromTheSplashSavesTheUserNameWithTheServers)
{
  struct Case
  {
    const char *what;
    std::function<void(CorvanSplashDialog *)> leave;
  };
  const Case cases[] = {
      {"Escape", [](CorvanSplashDialog *splash) { QTest::keyClick(splash->loginBox()->passwordEdit(), Qt::Key_Escape); }},
      {"Quit", [](CorvanSplashDialog *splash) { splash->quitButton()->click(); }},
      {"Quit after a failed Connect",
       [](CorvanSplashDialog *splash) {
         splash->loginBox()->connectButton()->click();
         splash->handleErrorMessageChanged(QStringLiteral("Invalid user/password for robot1"));
         splash->reset();
         // The operator corrects the user name before leaving.
         splash->loginBox()->userNameCombo()->setEditText(QStringLiteral("other"));
         splash->quitButton()->click();
       }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    myUserPrefs = std::make_unique<OvQUserNameUserPrefs>(false);
    myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
    CorvanSplashDialog *splash = makeSplash();
    splash->show();
    enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1, robot2:7300"));
    c.leave(splash);
    ASSERT_TRUE(splash->isClosed());
    EXPECT_FALSE(splash->isVisible());
    const QString user = QString::fromLatin1(c.what).contains("failed") ? QStringLiteral("other") : QStringLiteral("oper");

    // What the next start reads.
    OvQUserNameUserPrefs userNames(true);
    OvQRobotServerUserPrefs servers(true);
    EXPECT_EQ(user.toStdString(), userNames.getCurrent().toStdString());
    EXPECT_EQ("robot1, robot2:7300", servers.getCurrent().toStdString());
    delete mySplash.data();
  }
}

// A server text refused for a port of forty digits is named whole, and
// the status line wraps it within its width rather than letting it run past
// the splash's edge; shorter words keep their places to break.
TEST_F(CorvanSplashDialogTest, ARefusedServerWithAVeryLongPortWrapsWithinTheStatusLine)
{
  CorvanSplashDialog *splash = makeSplash();
  splash->show();
  const QString server = QStringLiteral("127.0.0.1:") + QString(40, QLatin1Char('9'));
  enter(splash, QStringLiteral("oper"), PASSWORD, server);
  splash->loginBox()->connectButton()->click();
  ASSERT_FALSE(splash->isConnectClicked());

  OvQLabel *label = splash->statusLabel();
  QString plain = label->text();
  plain.remove(QChar(0x200B));
  EXPECT_EQ(OvQRobotServerInfo::portOutOfRangeMessage(server).toStdString(), plain.toStdString());
  const QFontMetrics metrics(label->font());
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, label->width(), 100000), Qt::AlignLeft | Qt::TextWordWrap, label->text());
  EXPECT_LE(needed.width(), label->width());
  EXPECT_LE(label->geometry().right(), splash->width());
  // Taller than a line, and still within the line's room above Quit.
  EXPECT_GT(needed.height(), metrics.lineSpacing());
  EXPECT_LE(needed.height(), label->height());
  EXPECT_EQ(server, splash->loginBox()->getServerText());
  // TOLVANE_SPLASH_PICTURE names a PNG file for a look at it.
  if (qEnvironmentVariableIsSet("TOLVANE_SPLASH_PICTURE"))
    splash->grab().save(qEnvironmentVariable("TOLVANE_SPLASH_PICTURE"));
}

TEST_F(CorvanSplashDialogTest, EscapeTwiceWhileConnectingThenResetShowsThePromptAndClearsThePassword)
{
  CorvanSplashDialog *splash = makeSplash();
  enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
  splash->loginBox()->connectButton()->click();
  splash->handleStatusMessageChanged(QStringLiteral("Connecting to robot1..."));

  QTest::keyClick(splash, Qt::Key_Escape);
  EXPECT_TRUE(splash->isCancelRequested());
  QTest::keyClick(splash, Qt::Key_Escape);
  EXPECT_TRUE(splash->isCancelRequested());
  EXPECT_TRUE(splash->isConnectClicked());
  EXPECT_FALSE(splash->isClosed());
  EXPECT_EQ(QString("Connecting to robot1..."), shown(splash));

  splash->reset();
  EXPECT_EQ(CorvanSplashDialog::promptText(), shown(splash));
  EXPECT_TRUE(splash->loginBox()->passwordEdit()->text().isEmpty());
  EXPECT_TRUE(splash->loginBox()->isEnabled());
  EXPECT_FALSE(splash->isConnectClicked());
  EXPECT_FALSE(splash->isCancelRequested());
  // The user name and servers stay for the next try.
  EXPECT_EQ(QString("oper"), splash->getUserInfo().getUserName());
  EXPECT_EQ(1, splash->getRobotServerCount());

  // A new Connect takes back a cancel that came before it.
  enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
  splash->loginBox()->connectButton()->click();
  QTest::keyClick(splash, Qt::Key_Escape);
  splash->handleConnectButtonClicked();
  EXPECT_FALSE(splash->isCancelRequested());
  EXPECT_TRUE(splash->isConnectClicked());
}

// Escapes the operator pressed while connecting may arrive once the pass
// has ended: the keyboard's repeats of a held Escape, or a double tap's
// second press right after the reset. Neither quits; an Escape pressed at
// the prompt afterwards does.
// The window system sends the keys to the field with the focus, and an
// editable combo box keeps the releases from the splash, which still sees
// the presses it ignores.
/// The held-Escape cases, run with the repeat pairs marked and unmarked, and
/// sent to each widget the focus can be on.
class CorvanSplashHeldEscapeTest : public CorvanSplashDialogTest, public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  static QList<QWidget *> focusTargets(CorvanSplashDialog *splash)
  {
    OvQLoginInfoBox *box = splash->loginBox();
    return {splash, box->userNameCombo(), box->passwordEdit(), box->serverCombo(), box->connectButton()};
  }
  static int focusTargetCount() { return 5; }
};

TEST_P(CorvanSplashHeldEscapeTest, EscapesPressedWhileConnectingNeverQuitOnceThePromptIsBack)
{
  for (int target = 0; target < focusTargetCount(); ++target)
  for (const bool isCancelled : {true, false})
  {
    CorvanSplashDialog *splash = new CorvanSplashDialog(myUserPrefs.get(), myServerPrefs.get());
    std::unique_ptr<CorvanSplashDialog> owner(splash);
    QWidget *focus = focusTargets(splash).at(target);
    SCOPED_TRACE(std::string(isCancelled ? "cancelled, at " : "failed by itself, at ") +
                 focus->metaObject()->className());
    enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
    splash->loginBox()->connectButton()->click();
    HeldKey escape(Qt::Key_Escape, Qt::NoModifier, focus, std::function<void(int)>(), GetParam());
    // Held down while connecting (the cancel), its repeats and its release
    // come once the pass has ended.
    if (isCancelled)
      escape.press();
    // Both sides of the splash's own clock of the reset.
    QElapsedTimer beforeReset;
    beforeReset.start();
    splash->reset();
    QElapsedTimer afterReset;
    afterReset.start();
    if (isCancelled)
    {
      escape.repeat(3);
      escape.release();
      EXPECT_FALSE(splash->isClosed());
    }
    // Tapped again right after, or tapped as the pass failed by itself.
    escape.press();
    escape.release();
    if (beforeReset.elapsed() < CorvanSplashDialog::ESCAPE_AFTER_CONNECT_MS)
    {
      EXPECT_FALSE(splash->isClosed());
    }
    EXPECT_FALSE(splash->isCancelRequested());

    // At the prompt, once the operator could have seen it: Quit.
    ASSERT_TRUE(processEventsUntil(
        [&afterReset] { return afterReset.elapsed() >= CorvanSplashDialog::ESCAPE_AFTER_CONNECT_MS; }, 5000));
    escape.press();
    EXPECT_TRUE(splash->isClosed());
  }
}

// Escape held down since connecting, its repeats still coming long after the
// prompt is back: a repeat's press is no new Escape, whether Qt marks it or
// not (the two halves of a pair share one timestamp). Only an Escape pressed
// anew quits.
TEST_P(CorvanSplashHeldEscapeTest, AnEscapeHeldPastThePromptNeverQuitsByItsRepeats)
{
  for (int target = 0; target < focusTargetCount(); ++target)
  {
    CorvanSplashDialog *splash = new CorvanSplashDialog(myUserPrefs.get(), myServerPrefs.get());
    std::unique_ptr<CorvanSplashDialog> owner(splash);
    QWidget *focus = focusTargets(splash).at(target);
    SCOPED_TRACE(focus->metaObject()->className());
    enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
    splash->loginBox()->connectButton()->click();
    HeldKey escape(Qt::Key_Escape, Qt::NoModifier, focus, std::function<void(int)>(), GetParam());
    escape.press();
    EXPECT_TRUE(splash->isCancelRequested());
    splash->reset();
    QElapsedTimer afterReset;
    afterReset.start();
    ASSERT_TRUE(processEventsUntil(
        [&afterReset] { return afterReset.elapsed() > CorvanSplashDialog::ESCAPE_AFTER_CONNECT_MS; }, 5000));
    escape.repeat(20);
    EXPECT_FALSE(splash->isClosed());
    escape.release();
    EXPECT_FALSE(splash->isClosed());

    escape.press();
    EXPECT_TRUE(splash->isClosed());
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, CorvanSplashHeldEscapeTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());

TEST_F(CorvanSplashDialogTest, AServerErrorStaysShownAsPlainTextAfterResetWhichClearsThePassword)
{
  CorvanSplashDialog *splash = makeSplash();
  enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
  splash->loginBox()->connectButton()->click();

  QtMessageCapture messages;
  const QString error = QStringLiteral("Robot <b>robot1</b> says %s%n: use <a href='x'>central</a>");
  splash->handleErrorMessageChanged(error);
  EXPECT_EQ(error, shown(splash));
  EXPECT_EQ(Qt::PlainText, splash->statusLabel()->textFormat());
  // Logged as it is, never taken as a format.
  EXPECT_TRUE(messages.messages(QtDebugMsg).contains(error));

  splash->reset();
  EXPECT_EQ(error, shown(splash));
  EXPECT_TRUE(splash->loginBox()->passwordEdit()->text().isEmpty());
  EXPECT_TRUE(splash->loginBox()->isEnabled());
  EXPECT_FALSE(splash->isConnectClicked());
  for (const QString &message : messages.messages())
    EXPECT_FALSE(message.contains(PASSWORD)) << message.toStdString();
}

TEST_F(CorvanSplashDialogTest, AtStartUpAWrongPasswordShowsTheServersErrorAndTheResetClearsThePassword)
{
  ScriptedRobotServer server;
  server.offerRobotProfile();
  server.setCredentials("oper", PASSWORD.toStdString());
  ASSERT_TRUE(server.start());
  CorvanToolkitInitializer initializer;
  CorvanToolkitInitializer::setIt(&initializer);
  NewRobotsShutdown robots(&initializer);

  CorvanSplashDialog *splash = makeSplash();
  enter(splash, QStringLiteral("oper"), QStringLiteral("wrong"),
        QStringLiteral("127.0.0.1:%1").arg(server.port()));
  splash->show();
  splash->loginBox()->connectButton()->click();

  // Inside the start-up's own waits: once the failed pass has reset the
  // splash, note what it shows and close it, which ends the start-up.
  QString shownAfterReset;
  bool isPasswordCleared = false;
  bool isBoxEnabled = false;
  QTimer watcher;
  QElapsedTimer deadline;
  deadline.start();
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (splash->isClosed())
      return;
    if (deadline.hasExpired(NewRobotsShutdown::WAIT_MS))
    {
      ADD_FAILURE() << "the start-up did not reset the splash";
      splash->closeSplashScreen();
      return;
    }
    if (splash->isConnectClicked())
      return;
    shownAfterReset = shown(splash);
    isPasswordCleared = splash->loginBox()->passwordEdit()->text().isEmpty();
    isBoxEnabled = splash->loginBox()->isEnabled();
    splash->closeSplashScreen();
  });
  watcher.start(20);
  EXPECT_FALSE(initializer.startup(splash, myServerPrefs.get()));
  watcher.stop();

  EXPECT_TRUE(shownAfterReset.startsWith(QStringLiteral("Invalid user/password for")))
      << shownAfterReset.toStdString();
  EXPECT_TRUE(isPasswordCleared);
  EXPECT_TRUE(isBoxEnabled);
  EXPECT_EQ(0, initializer.startupRobotId());
  robots.shutDown();
  CorvanToolkitInitializer::setIt(nullptr);
}

// Three robots, one of which refuses the operator's password (a user table
// of its own): first, in the middle or last. The other two robots' own
// texts come within milliseconds of the refusal; none of them replaces it
// on the splash for a second, or until the main window opens if that is
// sooner. The window that opens with the other two shows the refusal, which
// names the robot, in its status bar.
TEST_F(CorvanSplashDialogTest, ARefusalStaysOnTheSplashAndTheMainWindowShowsItWhereverTheRobotStands)
{
  // Long enough to read, whatever the order the robots answer in: the
  // splash stays up with the refusal that long even when the refused robot
  // answers last and the window could open at once.
  constexpr qint64 READ_MS = CorvanToolkitInitializer::FAILURE_HOLD_MS;
  // The refusal is painted a little after its hold began.
  constexpr qint64 PAINT_LAG_MS = 100;
  const int previousRobotId = OvQEnv::getIt()->getCurrentRobotId();
  for (const int refusing : {0, 1, 2})
  {
    SCOPED_TRACE(refusing);
    ScriptedRobotServer robots[3];
    QStringList servers;
    for (int i = 0; i < 3; ++i)
    {
      ScriptedRobotServer::Profile profile;
      profile.hasMap = true;
      robots[i].offerRobotProfile(profile);
      robots[i].setCredentials("oper", i == refusing ? "another password" : PASSWORD.toStdString());
      ASSERT_TRUE(robots[i].start());
      servers << QStringLiteral("127.0.0.1:%1").arg(robots[i].port());
    }
    const QString refusal = QStringLiteral("Invalid user/password for %1").arg(servers[refusing]);
    CorvanToolkitInitializer initializer;
    CorvanToolkitInitializer::setIt(&initializer);
    NewRobotsShutdown made(&initializer);
    CorvanSplashDialog *splash = makeSplash();
    enter(splash, QStringLiteral("oper"), PASSWORD, servers.join(QLatin1Char(',')));
    splash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
    PaintedTexts painted(splash->statusLabel());
    splash->loginBox()->connectButton()->click();

    const bool isStarted = initializer.startup(splash, myServerPrefs.get());
    const qint64 windowOpensAt = painted.clock.elapsed();
    const QString shownThen = shown(splash);

    ASSERT_TRUE(isStarted);
    const int refusalPaint = painted.firstPaintOf(refusal);
    ASSERT_GE(refusalPaint, 0) << "never painted: " << refusal.toStdString();
    const qint64 refusedAt = painted.painted[refusalPaint].first;
    // Painted over it within that time: a text the operator saw instead.
    EXPECT_EQ(painted.othersPaintedAfter(refusalPaint, std::min(refusedAt + READ_MS - PAINT_LAG_MS, windowOpensAt))
                  .join(QLatin1Char('|'))
                  .toStdString(),
              "");
    EXPECT_GE(windowOpensAt, refusedAt + READ_MS - PAINT_LAG_MS) << "the splash closed early";
    if (windowOpensAt < refusedAt + READ_MS)
    {
      EXPECT_EQ(refusal.toStdString(), shownThen.toStdString());
    }

    OvQEnv::getIt()->setCurrentRobotId(initializer.startupRobotId(), false);
    {
      CorvanMainWindow window(initializer.startupRobotId());
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      EXPECT_EQ(refusal.toStdString(), window.statusBar()->currentMessage().toStdString());
      // Still there once the window has had its first second, the robots'
      // maps coming in meanwhile.
      const qint64 shownAt = painted.clock.elapsed();
      processEventsUntil([&] { return painted.clock.elapsed() >= shownAt + READ_MS; }, 2 * READ_MS);
      EXPECT_EQ(refusal.toStdString(), window.statusBar()->currentMessage().toStdString());
    }
    delete splash;
    made.shutDown();
    OvQEnv::getIt()->setCurrentRobotId(previousRobotId);
    OvQEnv::getIt()->setMultiRobot(false);
    CorvanToolkitInitializer::setIt(nullptr);
    for (ScriptedRobotServer &robot : robots)
      robot.stop();
  }
}

// Why a robot failed stays on the line for its hold against status texts;
// the last status text held back shows when the hold runs out, and a later
// error takes the line at once and is held in turn.
TEST_F(CorvanSplashDialogTest, AnErrorIsHeldAgainstStatusTextsThenTheLastOneHeldBackShows)
{
  CorvanSplashDialog *splash = makeSplash();
  splash->setErrorHoldMs(60000);
  const QString refusal = QStringLiteral("Invalid user/password for robot1");
  const QString lost = QStringLiteral("Robot robot3 disconnected after an error.");

  splash->handleErrorMessageChanged(refusal);
  splash->handleStatusMessageChanged(QStringLiteral("Connected to robot2, waiting for data..."));
  splash->handleErrorMessageChanged(QString());
  splash->handleStatusMessageChanged(QStringLiteral("robot2 initialization complete."));
  EXPECT_EQ(refusal, shown(splash));
  EXPECT_TRUE(splash->isErrorHeld());

  splash->handleErrorMessageChanged(lost);
  EXPECT_EQ(lost, shown(splash));
  splash->handleStatusMessageChanged(QStringLiteral("Connecting: 2 of 3 robots"));
  EXPECT_EQ(lost, shown(splash));

  // The hold of the last error runs out (made short here): the last status
  // text held back takes the line.
  splash->setErrorHoldMs(1);
  splash->handleErrorMessageChanged(lost);
  splash->handleStatusMessageChanged(QStringLiteral("Connecting: 2 of 3 robots"));
  EXPECT_EQ(lost, shown(splash));
  EXPECT_TRUE(processEventsUntil([&] { return !splash->isErrorHeld(); }));
  EXPECT_EQ(QStringLiteral("Connecting: 2 of 3 robots"), shown(splash));
  splash->handleStatusMessageChanged(QStringLiteral("robot3 initialization complete."));
  EXPECT_EQ(QStringLiteral("robot3 initialization complete."), shown(splash));
}

// What the operator does ends a hold at once: Connect (a new pass), the
// prompt after a cancel, and clear().
TEST_F(CorvanSplashDialogTest, ConnectACancelsPromptOrClearEndsTheHoldOfAnError)
{
  const QString refusal = QStringLiteral("Invalid user/password for robot1");
  struct Case
  {
    const char *what;
    std::function<void(CorvanSplashDialog *)> act;
    QString expected;
  };
  const Case cases[] = {
      {"connect again after the failed pass",
       [](CorvanSplashDialog *splash) {
         splash->reset();
         enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
         splash->loginBox()->connectButton()->click();
       },
       refusal},
      {"cancel",
       [](CorvanSplashDialog *splash) {
         QTest::keyClick(splash, Qt::Key_Escape);
         splash->reset();
       },
       CorvanSplashDialog::promptText()},
      {"clear", [](CorvanSplashDialog *splash) { splash->clear(); }, QString()},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    CorvanSplashDialog *splash = makeSplash();
    splash->setErrorHoldMs(60000);
    enter(splash, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
    splash->loginBox()->connectButton()->click();
    splash->handleErrorMessageChanged(refusal);

    c.act(splash);

    EXPECT_EQ(c.expected, shown(splash));
    EXPECT_FALSE(splash->isErrorHeld());
    splash->handleStatusMessageChanged(QStringLiteral("Connecting to robot1..."));
    EXPECT_EQ(QStringLiteral("Connecting to robot1..."), shown(splash));
    delete splash;
  }
}

TEST_F(CorvanSplashDialogTest, StatusTextsAreTracedAndClearEmptiesTheLine)
{
  CorvanSplashDialog *splash = makeSplash();
  QtMessageCapture messages;
  splash->handleStatusMessageChanged(QStringLiteral("robot1 initialization complete."));
  EXPECT_EQ(QString("robot1 initialization complete."), shown(splash));
  EXPECT_TRUE(messages.contains(
      QStringLiteral("CorvanSplashDialog: Displaying message: \"robot1 initialization complete.\"")));
  splash->clear();
  EXPECT_TRUE(shown(splash).isEmpty());
  EXPECT_FALSE(splash->isConnectClicked());
}

TEST_F(CorvanSplashDialogTest, AutoConnectStartsConnectingOnlyWithAServerEntered)
{
  myServerPrefs->setAutoConnectThisSession(true);
  {
    CorvanSplashDialog idle(myUserPrefs.get(), myServerPrefs.get());
    EXPECT_FALSE(idle.isConnectClicked());
    EXPECT_TRUE(idle.loginBox()->isEnabled());
    EXPECT_EQ(CorvanSplashDialog::promptText(), shown(&idle));
  }

  myServerPrefs->setCurrent(QStringLiteral("robot9:7400"));
  myUserPrefs->setCurrent(QStringLiteral("oper"));
  CorvanSplashDialog connecting(myUserPrefs.get(), myServerPrefs.get());
  EXPECT_FALSE(connecting.isVisible());
  EXPECT_TRUE(connecting.isConnectClicked());
  EXPECT_FALSE(connecting.loginBox()->isEnabled());
  EXPECT_EQ(QString("\n\n"), shown(&connecting));
  EXPECT_EQ(std::string("robot9"), connecting.getRobotServerInfo(0).serverHostName());
  EXPECT_EQ(7400, connecting.getRobotServerInfo(0).serverPort());
  OvQRobotServerUserPrefs reread(true);
  EXPECT_EQ(QString("robot9:7400"), reread.getCurrent());

  // Without auto-connect the saved server waits for the operator.
  myServerPrefs->setAutoConnectThisSession(false);
  CorvanSplashDialog manual(myUserPrefs.get(), myServerPrefs.get());
  EXPECT_FALSE(manual.isConnectClicked());
}

TEST_F(CorvanSplashDialogTest, MissingPreferencesOnlySkipWhatNeedsThem)
{
  CorvanSplashDialog splash(nullptr, nullptr);
  splash.loginBox()->serverCombo()->setEditText(QStringLiteral("robot1"));
  splash.loginBox()->connectButton()->click();
  EXPECT_TRUE(splash.isConnectClicked());
  splash.closeSplashScreen();
  EXPECT_TRUE(splash.isClosed());

  // Preferences destroyed while the splash lives are no longer touched.
  CorvanSplashDialog *later = makeSplash();
  myServerPrefs.reset();
  myUserPrefs.reset();
  enter(later, QStringLiteral("oper"), PASSWORD, QStringLiteral("robot1"));
  later->loginBox()->connectButton()->click();
  later->closeSplashScreen();
  EXPECT_TRUE(later->isClosed());
}

// The title bar's close (or the window manager's shortcut) reaches the
// splash's window; the program's own close reaches the dialog. Either is
// Quit, idle or while connecting, and the dialog goes.
TEST_F(CorvanSplashDialogTest, AWindowSystemCloseIsQuitAndTheDialogDeletesItself)
{
  struct Case
  {
    const char *name;
    bool isConnecting;
    bool isToWindow;
  };
  for (const Case &each : {Case{"idle, the window's close", false, true},
                           Case{"connecting, the window's close", true, true},
                           Case{"connecting, the dialog's close", true, false}})
  {
    SCOPED_TRACE(each.name);
    CorvanSplashDialog *splash = makeSplash();
    enter(splash, QStringLiteral("closer"), PASSWORD, QStringLiteral("robot3"));
    splash->show();
    if (each.isConnecting)
      splash->loginBox()->connectButton()->click();
    myServerPrefs->setCurrent(QString());

    if (each.isToWindow)
    {
      ASSERT_NE(splash->windowHandle(), nullptr);
      QCloseEvent close;
      QCoreApplication::sendEvent(splash->windowHandle(), &close);
    }
    else
    {
      ASSERT_TRUE(splash->close());
    }

    EXPECT_TRUE(splash->isClosed());
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(QDialog::Rejected, splash->result());
    EXPECT_EQ(QString("robot3"), myServerPrefs->getCurrent());
    EXPECT_EQ(QString("closer"), myUserPrefs->getCurrent());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mySplash.isNull());
  }
}

TEST_F(CorvanSplashDialogTest, TheVersionLinesNameTheVersionAndAreLeftOutWithoutOne)
{
  CorvanSplashDialog *splash = makeSplash();
  const QStringList lines = splash->versionText().split('\n');
  ASSERT_EQ(2, lines.size());
  EXPECT_TRUE(lines.at(0).startsWith("Version 2.2.4"));
  EXPECT_TRUE(lines.at(0).contains(QChar(0x00A9)));
  EXPECT_TRUE(lines.at(1).contains(QChar(0x00A9)));

  /// Whether anything but white is drawn low in the middle, where the last
  /// version line goes and nothing else does.
  auto hasVersionInk = [](CorvanSplashDialog *dialog) {
    const QImage image = dialog->grab().toImage();
    for (int y = image.height() - 18; y < image.height() - 4; ++y)
      for (int x = 60; x < 300; ++x)
        if (image.pixelColor(x, y) != QColor(Qt::white))
          return true;
    return false;
  };
  EXPECT_TRUE(hasVersionInk(splash));

  OvQEnv::getIt()->setAppVersion(QString());
  CorvanSplashDialog unversioned(myUserPrefs.get(), myServerPrefs.get());
  EXPECT_TRUE(unversioned.versionText().isEmpty());
  EXPECT_FALSE(hasVersionInk(&unversioned));
}

TEST_F(CorvanSplashDialogTest, PicturesAndFieldsAreLaidOutFromThePictureSizes)
{
  // Maker's mark 60 x 20, logo 200 x 40 and a robot taller than the fields.
  useIcons(QSize(60, 20), QSize(200, 40), QSize(80, 260));
  CorvanSplashDialog *splash = makeSplash();
  const QRect box = splash->loginBox()->geometry();
  ASSERT_LT(box.height(), 250);

  // Header band 20 + 7 high (rows 0 to 26), logo centred 10 below its last
  // row, robot 5 below the logo's last row and the fields 20 right of the
  // robot's last column, both centred under the logo.
  const int robotTop = 26 + 10 + 39 + 5;
  const int robotLeft = 140 + (200 - box.width() - 80 - 20) / 2 - 3;
  EXPECT_EQ(robotLeft + 79 + 20, box.x());
  EXPECT_EQ(robotTop + 7, box.y());
  EXPECT_EQ(25, splash->statusLabel()->x());
  EXPECT_EQ(robotTop + 260 - 1 + 22 + 25, splash->statusLabel()->y());
  EXPECT_EQ(435, splash->statusLabel()->width());

  // Contents taller than 390 make the dialog taller, the Quit button below
  // the status line.
  const QRect label = splash->statusLabel()->geometry();
  const QRect quit = splash->quitButton()->geometry();
  EXPECT_EQ(480 - 20 - quit.width(), quit.x());
  EXPECT_EQ(label.bottom() + 1 + 15, quit.y());
  EXPECT_EQ(quit.bottom() + 30, splash->height());
  EXPECT_GT(splash->height(), 390);
  EXPECT_EQ(480, splash->width());

  // Each picture is drawn in its place, the frame and the band's line in black.
  const QImage image = splash->grab().toImage();
  EXPECT_EQ(MAKER_COLOR, image.pixelColor(20 + 30, 4 + 10));
  EXPECT_EQ(APP_LOGO_COLOR, image.pixelColor(240, 37 + 20));
  EXPECT_EQ(ROBOT_COLOR, image.pixelColor(robotLeft + 40, robotTop + 130));
  EXPECT_EQ(QColor(Qt::black), image.pixelColor(300, 27));
  EXPECT_EQ(QColor(Qt::black), image.pixelColor(0, 200));
  EXPECT_EQ(QColor(Qt::black), image.pixelColor(479, 200));
  EXPECT_EQ(QColor(Qt::white), image.pixelColor(300, 30));
}

struct LayoutCase
{
  const char *name;
  QSize maker, appLogo, robot;
};

TEST_F(CorvanSplashDialogTest, TheFieldsTheStatusLineAndQuitNeverOverlap)
{
  const LayoutCase cases[] = {
    {"small pictures", QSize(40, 10), QSize(100, 20), QSize(40, 40)},
    {"no pictures", QSize(), QSize(), QSize()},
    {"only a robot", QSize(), QSize(), QSize(80, 120)},
    {"a tall robot", QSize(60, 20), QSize(200, 40), QSize(80, 400)},
  };
  for (const LayoutCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    useIcons(c.maker, c.appLogo, c.robot);
    CorvanSplashDialog splash(myUserPrefs.get(), myServerPrefs.get());
    const QRect box = splash.loginBox()->geometry();
    const QRect label = splash.statusLabel()->geometry();
    const QRect quit = splash.quitButton()->geometry();
    EXPECT_FALSE(box.intersects(label));
    EXPECT_FALSE(box.intersects(quit));
    EXPECT_FALSE(label.intersects(quit));
    EXPECT_GE(splash.height(), 390);
    EXPECT_LE(quit.bottom() + 30, splash.height());
    EXPECT_TRUE(QRect(0, 0, 480, splash.height()).contains(box));
    if (splash.height() == 390)
    {
      EXPECT_EQ(390 - 30 - quit.height(), quit.y());
    }
  }
}

TEST_F(CorvanSplashDialogTest, TheServersFieldTakesTheRoomBesideTheRobotAndShowsAListBeyondItsFirstServer)
{
  // Pictures of the sizes the program's own have.
  useIcons(QSize(160, 26), QSize(260, 46), QSize(100, 130));
  const QString servers = QStringLiteral("192.168.100.201:7272,192.168.100.202:7272,192.168.100.203:7272");
  myServerPrefs->setCurrent(servers);
  CorvanSplashDialog *splash = makeSplash();
  splash->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));

  // The box reaches from beside the robot, which stands at the left margin,
  // to the right margin, over none of the pictures.
  const QRect box = splash->loginBox()->geometry();
  const QRect robot = splash->robotRect();
  EXPECT_GE(robot.left(), 20);
  EXPECT_LE(robot.left(), 21);
  EXPECT_EQ(robot.right() + 20, box.left());
  EXPECT_LE(box.right(), 480 - 20 - 1);
  EXPECT_FALSE(box.intersects(robot));
  const QStringList faults = layoutFaults(splash);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

  // The field shows the list from its start: the first server whole and
  // well into the second, where it used to show some 16 characters.
  QLineEdit *field = splash->loginBox()->serverCombo()->lineEdit();
  ASSERT_EQ(field->text(), servers);
  EXPECT_EQ(field->cursorPosition(), 0);
  const int textRoom = field->contentsRect().width() - field->textMargins().left() - field->textMargins().right();
  const QString shownAtLeast = servers.left(26);
  EXPECT_GE(textRoom, field->fontMetrics().horizontalAdvance(shownAtLeast))
      << "the field has room for less than \"" << shownAtLeast.toStdString() << "\"";
}

/// Five robot servers with long names, as an operator's fleet has them.
const char *const FIVE_SERVERS = "robot-server-01.fleet.example:7272,robot-server-02.fleet.example:7273,"
                                 "robot-server-03.fleet.example:7274,robot-server-04.fleet.example:7275,"
                                 "robot-server-05.fleet.example:7276";

/// How the splash's fields come to hold what they hold at start-up: from
/// the command line or the settings, into the histories given.
struct FieldsCase
{
  const char *name;
  std::function<void(std::unique_ptr<OvQUserNameUserPrefs> &, std::unique_ptr<OvQRobotServerUserPrefs> &)> fill;
};

TEST_F(CorvanSplashDialogTest, TheLayoutStaysInPlaceWhateverTheFieldsHoldAtStartUp)
{
  auto fromCommandLine = [](const char *servers) {
    return [servers](std::unique_ptr<OvQUserNameUserPrefs> &, std::unique_ptr<OvQRobotServerUserPrefs> &serverPrefs) {
      CorvanStartupSteps::applyLoginOptions(
          CorvanStartupOptions::parse({QStringLiteral("Tolvane"), QString::fromLatin1(servers)}), serverPrefs.get());
    };
  };
  const FieldsCase cases[] = {
      {"one server on the command line", fromCommandLine("127.0.0.1:39097")},
      {"three servers on the command line", fromCommandLine("127.0.0.1:39097,127.0.0.1:39098,127.0.0.1:39099")},
      {"five servers on the command line", fromCommandLine(FIVE_SERVERS)},
      {"five servers saved from the last session",
       [](std::unique_ptr<OvQUserNameUserPrefs> &, std::unique_ptr<OvQRobotServerUserPrefs> &serverPrefs) {
         OvQRobotServerUserPrefs lastSession(false);
         lastSession.setCurrent(QString::fromLatin1(FIVE_SERVERS));
         lastSession.saveState();
         serverPrefs = std::make_unique<OvQRobotServerUserPrefs>(true);
         ASSERT_EQ(QString::fromLatin1(FIVE_SERVERS), serverPrefs->getCurrent());
       }},
      {"a long user name in the history",
       [](std::unique_ptr<OvQUserNameUserPrefs> &userPrefs, std::unique_ptr<OvQRobotServerUserPrefs> &) {
         userPrefs->setCurrent(QString(30, QLatin1Char('W')));
         userPrefs->setCurrent(QStringLiteral("oper"));
       }},
  };

  // Where everything stands with empty fields.
  CorvanSplashDialog *empty = makeSplash();
  empty->show();
  const QRect robot = empty->robotRect();
  const QRect box = empty->loginBox()->geometry();
  ASSERT_TRUE(layoutFaults(empty).isEmpty()) << layoutFaults(empty).join('\n').toStdString();
  delete empty;

  for (const FieldsCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    myUserPrefs = std::make_unique<OvQUserNameUserPrefs>(false);
    myServerPrefs = std::make_unique<OvQRobotServerUserPrefs>(false);
    c.fill(myUserPrefs, myServerPrefs);
    CorvanSplashDialog *splash = makeSplash();
    // A combo box sizes itself anew when it is first shown.
    splash->show();
    EXPECT_EQ(robot, splash->robotRect());
    EXPECT_EQ(box, splash->loginBox()->geometry());
    const QStringList faults = layoutFaults(splash);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

    // End shows the end of the list, within the field and the splash (the
    // field scrolls to its cursor as it paints).
    QLineEdit *field = splash->loginBox()->serverCombo()->lineEdit();
    QTest::keyClick(field, Qt::Key_End);
    splash->grab();
    EXPECT_EQ(field->text().size(), field->cursorPosition());
    const QPoint cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    EXPECT_TRUE(field->rect().contains(cursor));
    EXPECT_TRUE(splash->rect().contains(field->mapTo(splash, cursor)));
    delete splash;
  }
}

} // namespace
