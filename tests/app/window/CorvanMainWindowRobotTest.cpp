// The main window following the current robot and the robots' connections:
// switching robots and their maps, the first robot to be ready, lost
// connections of direct robots and of robots behind a central server, and
// the screenshot requests.

#include "MainWindowTestSupport.h"

#include "CorvanActionsRobotServer.h"
#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanRobotLoginDialog.h"
#include "CorvanRobotMessages.h"
#include "CorvanStatusRobotTemperature.h"
#include "CorvanStatusRobotVoltage.h"
#include "OvQCheckBox.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMessageBox.h"
#include "OvQPoseData.h"
#include "OvQPushButton.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotBox.h"

#include "LoopTurns.h"
#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"
#include "ScriptedRobotServer.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {
// The two logins differ only in the password argument. The reconnect test turns on this: the first
// login is connected again without a question, while the second stops at the login dialog.
const OvQUserInfo NO_PASSWORD(QStringLiteral("operator"), QString());
const OvQUserInfo WITH_PASSWORD(QStringLiteral("operator"), QStringLiteral("secret"));

QString loadingText()
{
  return QStringLiteral("Loading map...");
}

/// Every status-bar message while it lives, in order.
class StatusMessages
{
public:
  // QStatusBar also emits messageChanged when a message is removed, so the list can hold empty
  // entries. The connection uses myContext as its context object and ends with it, which keeps the
  // captured this from being used after the recorder has gone.
  explicit StatusMessages(QStatusBar *bar)
  {
    QObject::connect(bar, &QStatusBar::messageChanged, &myContext, [this](const QString &text) { texts << text; });
  }
  QStringList texts;

private:
  // Declared after texts so that it is destroyed first: the connection is cut before the list it
  // writes to goes.
  QObject myContext;
};

/// Answers the modal boxes run while it lives: records each box's text,
/// caption, buttons and text format, may tick its check box, then clicks the
/// button of the index.
class LostBoxAnswers
{
public:
  // The indexes follow the button order of the lost-connection box: 0 is Re-Connect, 1 is Quit and
  // 2 is OK. The hook holds this, so the destructor takes it away. Clearing it does not ask whose
  // hook is installed, so where a test needs two of these in turn the first goes out of scope
  // before the second is made.
  explicit LostBoxAnswers(int button, bool isTicking = false)
  {
    OvQMessageBox::setAnswerHook([this, button, isTicking](OvQMessageBox *box) {
      texts << box->text();
      captions << box->windowTitle();
      // Holds the buttons of the latest box only, while texts, captions and checkBoxTexts grow by
      // one entry for each box.
      buttons.clear();
      for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
      {
        // A null text marks an index without a button, so boxes with fewer buttons leave no blank
        // entries in the list.
        if (!box->buttonText(i).isNull())
          buttons << box->buttonText(i);
      }
      // A box without a check box still adds an entry, a null string, so that the index of an
      // entry here matches the one in texts.
      checkBoxTexts << (box->doNotShowCheckBox() != nullptr ? box->doNotShowCheckBox()->text() : QString());
      for (QLabel *label : box->findChildren<QLabel *>())
      {
        // The format is read from the label that carries the box's own text. When no label
        // matches, nothing is added, so a test checks that formats is not empty before it reads
        // the first entry.
        if (label->text() == box->text())
          formats << label->textFormat();
      }
      // The tick comes before the click, because the click answers the box and its state must be
      // in place by then.
      if (isTicking && box->doNotShowCheckBox() != nullptr)
        box->doNotShowCheckBox()->setChecked(true);
      // An index the box has no button for leaves the box unanswered.
      if (box->button(button) != nullptr)
        box->button(button)->click();
    });
  }
  ~LostBoxAnswers() { OvQMessageBox::setAnswerHook(nullptr); }
  LostBoxAnswers(const LostBoxAnswers &) = delete;
  LostBoxAnswers &operator=(const LostBoxAnswers &) = delete;

  QStringList texts;
  QStringList captions;
  QStringList buttons;
  QStringList checkBoxTexts;
  QList<Qt::TextFormat> formats;
};

// Tests with real connection handling use scripted robots: the initializer finds a script under
// the server text, hands out the toolkit made for it and counts the toolkits made under that text.
// A second connection to the same text therefore raises the count by one, which is how the tests
// tell a reconnect from a robot that just stayed.
class MainWindowRobotTest : public MainWindowFixture
{
protected:
  // The base class goes first, so the window and its robots are gone before the ticks are reset.
  // The ticks are reached through static functions and belong to no fixture object, so they would
  // otherwise outlast the test.
  void TearDown() override
  {
    MainWindowFixture::TearDown();
    // "Always attempt to reconnect" ticked by a test holds for no other.
    OvQOptionalMessageBox::resetShowMessages();
  }

  /// A scripted robot connected directly, as the login dialog connects one.
  ScriptedRobotToolkit *connectScripted(const QString &serverText, const OvQUserInfo &user = NO_PASSWORD)
  {
    // The script is stored before the connection is asked for. Connecting the same text again
    // replaces the entry with a default script, so settings made on an earlier one do not carry
    // over.
    initializer->scripts[serverText] = RobotScript();
    // Id 0 means that no connection was started. It is passed on as a null pointer, which the
    // callers assert on.
    if (initializer->connectToRobot(user, OvQRobotServerInfo(serverText)) == 0)
      return nullptr;
    processPostedEvents();
    return initializer->scripted(serverText);
  }

  /// A central server connected directly with the robots of its list
  /// connected through it.
  ScriptedRobotToolkit *connectCentral(const QList<OvQRobotServerInfo> &robots)
  {
    // The scripts of the listed robots must be in place before the central server connects,
    // because the robots are then connected through it and not by this function. They may not
    // exist yet when it returns: the tests wait until scripted() gives them.
    for (const OvQRobotServerInfo &robot : robots)
      initializer->scripts[QString::fromLatin1(robot.serverText())] = RobotScript();
    RobotScript script;
    script.isCentral = true;
    script.subRobots = robots;
    initializer->scripts[QStringLiteral("central")] = script;
    if (initializer->connectToRobot(NO_PASSWORD, OvQRobotServerInfo(QStringLiteral("central"))) == 0)
      return nullptr;
    processPostedEvents();
    return initializer->scripted(QStringLiteral("central"));
  }

  /// The window for the robot, shown, with the robot current.
  CorvanMainWindow &showFor(int robotId)
  {
    // Order matters: makeCurrent acts on a window that is already made and shown, so a test starts
    // from the state an operator would see.
    CorvanMainWindow &made = makeWindow(robotId);
    showWindow();
    makeCurrent(robotId);
    return made;
  }

  // Needs a living window, so tests call it before they reset the window. The result is null if
  // the window's set is of another type.
  CorvanActionsRobotServer *serverActions()
  {
    return dynamic_cast<CorvanActionsRobotServer *>(window->getActionSet(CorvanMainWindow::ROBOT_SERVER_ACTIONS));
  }

  static OvQRobotServerInfo subRobot(const char *host, const char *name)
  {
    return OvQRobotServerInfo(QString::fromLatin1(host), 7272, QString::fromLatin1(name));
  }
};
} // namespace

// --- Switching robots and their maps ---

TEST_F(MainWindowRobotTest, SwitchingToARobotOnTheSameMapShowsNoLoadingMessage)
{
  OvQMapData *shared = addMap(QStringLiteral("shared.map"), 20);
  TestFleetRobot &first = addRobot(QStringLiteral("First"), shared);
  TestFleetRobot &second = addRobot(QStringLiteral("Second"), shared);
  CorvanMainWindow &made = showFor(first.robotId());
  // Recording starts only after the first robot is shown, so a message from the first map's own
  // loading is not counted against the switch.
  StatusMessages messages(made.statusBar());

  makeCurrent(second.robotId());

  EXPECT_EQ(made.robotId(), second.robotId());
  // Looks through the whole history and not just the current message: a loading message that was
  // put up and taken down within the switch would be missed otherwise.
  EXPECT_FALSE(messages.texts.contains(loadingText()));
  EXPECT_EQ(made.windowTitle(), QStringLiteral("%1 - Second").arg(OvQEnv::getIt()->getAppName()));
  for (OvQRobotBox *box : made.robotBoxes())
    EXPECT_EQ(box->getRobotData(), second.getRobotData());
  EXPECT_EQ(prefs->currentRobot(), QStringLiteral("Second"));
}

TEST_F(MainWindowRobotTest, TheWindowGoesWithoutAnAssertionLine)
{
  // The map pane lets its map go before the map actions, whose robot layers
  // (here the path) follow the view's preferences, do.
  OvQMapData *shared = addMap(QStringLiteral("shared.map"), 20);
  TestFleetRobot &first = addRobot(QStringLiteral("First"), shared);
  TestFleetRobot &second = addRobot(QStringLiteral("Second"), shared);
  // Both robots get a path type and path data, so the map actions have a robot layer to follow for
  // the robot left behind as well as for the one shown.
  for (TestFleetRobot *robot : {&first, &second})
  {
    robot->getPrototypeMgr()->registerType(QStringLiteral("path"), nullptr,
                                           new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true),
                                           QStringLiteral("Path"), QString(), QString(),
                                           OvQMapPrototypeMgr::DEFAULT_ON, false, true);
    robot->stockPathData(new OvQRobotAuxPolyData(robot->robotId(), nullptr));
  }
  showFor(first.robotId());
  makeCurrent(second.robotId());
  // Capturing starts after the switch, so that only lines logged while the window is taken down
  // count.
  QtMessageCapture messages;
  window.reset();
  // Events posted during the teardown run while messages still captures, so an assertion line they
  // cause is seen too.
  processPostedEvents();
  EXPECT_EQ(loggedAssertions(messages), "");
}

TEST_F(MainWindowRobotTest, SwitchingToARobotWhoseMapStillLoadsShowsLoadingUntilItsMapIsIn)
{
  OvQMapData *ready = addMap(QStringLiteral("ready.map"), 20);
  // The last argument leaves the map uninitialized. The test decides when the map is in by calling
  // setInitialized(true) later.
  OvQMapData *late = addMap(QStringLiteral("late.map"), 20, false);
  TestFleetRobot &first = addRobot(QStringLiteral("First"), ready);
  TestFleetRobot &waiting = addRobot(QStringLiteral("Waiting"), late);
  CorvanMainWindow &made = showFor(first.robotId());
  EXPECT_NE(made.statusBar()->currentMessage(), loadingText());

  makeCurrent(waiting.robotId());
  EXPECT_EQ(made.statusBar()->currentMessage(), loadingText());
  // The message is checked again after the posted events have run: it has to stay until the map is
  // in, not just appear during the switch.
  processPostedEvents();
  EXPECT_EQ(made.statusBar()->currentMessage(), loadingText());

  late->setInitialized(true);
  processPostedEvents();
  EXPECT_TRUE(made.statusBar()->currentMessage().isEmpty());
}

// Here no map was shown before, so the message has to come from the window's first map and not
// from a change between two maps.
TEST_F(MainWindowRobotTest, FirstMapOfTheWindowShowsLoadingUntilItsMapIsIn)
{
  OvQMapData *late = addMap(QStringLiteral("first.map"), 20, false);
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"), late);
  CorvanMainWindow &made = showFor(robot.robotId());
  EXPECT_EQ(made.statusBar()->currentMessage(), loadingText());

  late->setInitialized(true);
  processPostedEvents();
  EXPECT_TRUE(made.statusBar()->currentMessage().isEmpty());
}

// Three robots, two with maps still out. The window passes over the slow map and ends on the
// slower one, so both are pending at once. When slow comes in, the message must stay, since the
// robot shown still waits for slower. Only the second setInitialized clears it.
TEST_F(MainWindowRobotTest, MapOfTheRobotLeftDoesNotEndTheLoadingMessageOfTheRobotShown)
{
  OvQMapData *ready = addMap(QStringLiteral("ready.map"), 20);
  OvQMapData *slow = addMap(QStringLiteral("slow.map"), 20, false);
  OvQMapData *slower = addMap(QStringLiteral("slower.map"), 20, false);
  TestFleetRobot &first = addRobot(QStringLiteral("First"), ready);
  TestFleetRobot &left = addRobot(QStringLiteral("Left"), slow);
  TestFleetRobot &shown = addRobot(QStringLiteral("Shown"), slower);
  CorvanMainWindow &made = showFor(first.robotId());
  makeCurrent(left.robotId());
  makeCurrent(shown.robotId());
  ASSERT_EQ(made.statusBar()->currentMessage(), loadingText());

  slow->setInitialized(true);
  processPostedEvents();
  EXPECT_EQ(made.statusBar()->currentMessage(), loadingText());

  slower->setInitialized(true);
  processPostedEvents();
  EXPECT_TRUE(made.statusBar()->currentMessage().isEmpty());
}

// With 0 points the message info exists and its box comes up. With 5 points there is no info at
// all. The map and robot names carry the point count, so the second case meets neither the map nor
// the robot of the first.
TEST_F(MainWindowRobotTest, EmptyMapOfTheRobotShownRaisesTheEmptyMapMessage)
{
  struct Case
  {
    int pointCount;
    bool isRaised;
  };
  for (const Case &c : {Case{0, true}, Case{5, false}})
  {
    SCOPED_TRACE(c.pointCount);
    OvQMapData *map = addMap(QStringLiteral("points%1.map").arg(c.pointCount), c.pointCount);
    TestFleetRobot &robot = addRobot(QStringLiteral("Rover%1").arg(c.pointCount), map);
    CorvanMainWindow &made = showFor(robot.robotId());

    CorvanRobotMessages::MessageInfo *info =
        made.robotMessages()->findMessageInfo(robot.robotId(), CorvanRobotMessages::EMPTY_MAP);
    EXPECT_EQ(info != nullptr, c.isRaised);
    if (info != nullptr)
    {
      // The box is waited for, because the message info can be there before the box is visible. It
      // is then hidden so that it is not left open when the window goes.
      EXPECT_TRUE(waitGui([&made, &robot] { return made.isMessageVisible(robot.robotId()); }));
      made.hideAllMessageBoxes(robot.robotId());
    }
    // Each case makes its own window, so this one goes before the next round.
    window.reset();
  }
}

TEST_F(MainWindowRobotTest, ARobotWithoutToolkitLeavesCaptionAndBoxesAsTheyWere)
{
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
  CorvanMainWindow &made = showFor(robot.robotId());
  const QString caption = made.windowTitle();
  QtMessageCapture capture;

  // No robot was added under this id. The window still takes the id over, as robotId() shows, but
  // with no toolkit to read from, it logs the line and leaves the caption and the robot boxes on
  // the robot before.
  made.setRobotId(9902);

  EXPECT_EQ(made.robotId(), 9902);
  EXPECT_EQ(made.windowTitle(), caption);
  EXPECT_TRUE(capture.contains(QStringLiteral("CorvanMainWindow::setRobotId invalid (null) toolkit for robot 9902")));
  for (OvQRobotBox *box : made.robotBoxes())
    EXPECT_EQ(box->getRobotData(), robot.getRobotData());
  // An override cursor belongs to the whole application, so one left behind by the switch that
  // stopped early would stay over every window.
  EXPECT_FALSE(QApplication::overrideCursor() != nullptr);
}

// --- Robots that become ready ---

TEST_F(MainWindowRobotTest, FirstRobotToFinishInitializingWhileNoneIsCurrentBecomesCurrent)
{
  // The window is made for an id no robot has, so the current robot stays 0 and the place is free
  // for the first robot that becomes ready.
  makeWindow(9903);
  ASSERT_EQ(OvQEnv::getIt()->getCurrentRobotId(), 0);
  const int firstId = OvQEnv::getIt()->getNextRobotId();
  // The robot is added uninitialized, so being added must not be enough to make it current. That
  // happens when setInit(true) completes it below.
  TestFleetRobot &first = robots().add(firstId, QStringLiteral("First"), false, true);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), 0) << "not ready yet";

  first.setInit(true);
  processPostedEvents();
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), firstId);

  const int laterId = OvQEnv::getIt()->getNextRobotId();
  // This robot is ready from the start, yet the current robot must not change: readiness fills the
  // place only while the current id is 0.
  robots().add(laterId, QStringLiteral("Later"), true, true);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), firstId);
}

TEST_F(MainWindowRobotTest, RobotReadyBeforeItsConnectionIsReportedBecomesCurrentAtOnce)
{
  makeWindow(9904);
  ASSERT_EQ(OvQEnv::getIt()->getCurrentRobotId(), 0);
  const int robotId = OvQEnv::getIt()->getNextRobotId();

  // No events are processed between this call and the check, so the robot must become current
  // within add itself and not from a queued call.
  robots().add(robotId, QStringLiteral("Ready"), true, true);

  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), robotId);
}

// --- Lost connections of direct robots ---

TEST_F(MainWindowRobotTest, DisconnectedTextNamesTheRobotOrTheServer)
{
  // The name and the server flag vary independently: a null name gives the general wording with
  // "The robot" or "The server", a set name gives "Robot r1" or "Server hq".
  CorvanMainWindow &made = makeWindow(9905);
  struct Case
  {
    QString name;
    bool isServer;
    QString text;
  };
  const Case cases[] = {
      {QString(), false, QStringLiteral("The robot has been disconnected.")},
      {QString(), true, QStringLiteral("The server has been disconnected.")},
      {QStringLiteral("r1"), false, QStringLiteral("Robot r1 has been disconnected.")},
      {QStringLiteral("hq"), true, QStringLiteral("Server hq has been disconnected.")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(made.getDisconnectedText(c.name, c.isServer), c.text) << c.name.toStdString() << c.isServer;
}

TEST_F(MainWindowRobotTest, LostRobotAsksFromTheEventLoopAndOkOnlyShutsItDown)
{
  ScriptedRobotToolkit *robot = connectScripted(QStringLiteral("robotA"));
  ASSERT_NE(robot, nullptr);
  showFor(robot->robotId());
  // Answers with index 2, OK, which must shut the robot down and do nothing more.
  LostBoxAnswers answers(2);

  robot->dropConnection();
  // Reported now, asked later.
  EXPECT_TRUE(answers.texts.isEmpty());

  ASSERT_TRUE(waitGui([&answers] { return answers.texts.size() == 1; }));
  EXPECT_EQ(answers.texts.front(), QStringLiteral("Robot robotA has been disconnected."));
  EXPECT_EQ(answers.captions.front(), OvQEnv::getIt()->getAppName());
  EXPECT_EQ(answers.buttons, (QStringList{QStringLiteral("Re-&Connect"), QStringLiteral("&Quit"), QStringLiteral("OK")}));
  EXPECT_EQ(answers.checkBoxTexts.front(), QStringLiteral("Always attempt to reconnect"));
  EXPECT_EQ(robot->shutdownCount(), 1);
  // Gives a reconnect the chance to start before the count is checked: it must still be 1, the
  // toolkit made by connectScripted, and no login dialog may have been opened.
  processPostedEvents();
  EXPECT_EQ(initializer->madeCount(QStringLiteral("robotA")), 1);
  EXPECT_EQ(serverActions()->loginDialog(), nullptr);
}

TEST_F(MainWindowRobotTest, ServerErrorTextIsShownAsPlainText)
{
  ScriptedRobotToolkit *robot = connectScripted(QStringLiteral("robotA"));
  ASSERT_NE(robot, nullptr);
  showFor(robot->robotId());
  LostBoxAnswers answers(2);
  // The text holds tags and an ampersand on purpose. A QLabel left to detect the format would take
  // it for rich text and render the tags, so both the unchanged text and the plain format are
  // checked.
  const QString errorText = QStringLiteral("<b>Lost</b> & <img src=x> gone");
  robot->setErrorMessage(errorText);

  robot->dropConnection();

  ASSERT_TRUE(waitGui([&answers] { return answers.texts.size() == 1; }));
  EXPECT_EQ(answers.texts.front(), errorText);
  ASSERT_FALSE(answers.formats.isEmpty());
  EXPECT_EQ(answers.formats.front(), Qt::PlainText);
}

TEST_F(MainWindowRobotTest, ReconnectConnectsAgainAtOnceWithoutAPasswordAndAsksForOneOtherwise)
{
  struct Case
  {
    OvQUserInfo user;
    bool isConnectedAgain;
  };
  const Case cases[] = {{NO_PASSWORD, true}, {WITH_PASSWORD, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.isConnectedAgain);
    ScriptedRobotToolkit *robot = connectScripted(QStringLiteral("robotB"), c.user);
    ASSERT_NE(robot, nullptr);
    // The count runs on across the cases, because the initializer is shared and the server text is
    // the same. The first case goes from 1 to 2 by its reconnect, the second connects as number 3
    // and must stay there. Each case therefore compares with its own starting value.
    const int madeBefore = initializer->madeCount(QStringLiteral("robotB"));
    showFor(robot->robotId());
    LostBoxAnswers answers(0);

    robot->dropConnection();

    // Both cases go through the login dialog. What differs is isAutoConnect: without a password
    // the dialog connects by itself, with one it stays open for the operator.
    ASSERT_TRUE(waitGui([this] { return serverActions()->loginDialog() != nullptr; }));
    CorvanRobotLoginDialog *dialog = serverActions()->loginDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->isAutoConnect(), c.isConnectedAgain);
    if (c.isConnectedAgain)
    {
      ASSERT_TRUE(waitGui([this, madeBefore] {
        // Looked up anew at each turn, since the toolkit wanted is the one made by the reconnect
        // and not the one that was lost.
        ScriptedRobotToolkit *again = initializer->scripted(QStringLiteral("robotB"));
        return initializer->madeCount(QStringLiteral("robotB")) == madeBefore + 1 && again != nullptr &&
               again->isConnected();
      }));
    }
    else
    {
      processPostedEvents();
      EXPECT_EQ(initializer->madeCount(QStringLiteral("robotB")), madeBefore);
    }
    EXPECT_EQ(answers.texts.size(), 1);
    window.reset();
  }
}

TEST_F(MainWindowRobotTest, AlwaysAttemptToReconnectShutsALostRobotDownAndReconnectsWithoutABox)
{
  ScriptedRobotToolkit *robot = connectScripted(QStringLiteral("robotC"));
  ASSERT_NE(robot, nullptr);
  // The inner scope ends the first answer hook before the second one is installed. The tick itself
  // lasts beyond the scope, and the second loss depends on it.
  showFor(robot->robotId());
  {
    // The operator ticks the check box once, answering OK.
    LostBoxAnswers answers(2, true);
    robot->dropConnection();
    ASSERT_TRUE(waitGui([&answers] { return answers.texts.size() == 1; }));
  }
  ScriptedRobotToolkit *second = connectScripted(QStringLiteral("robotC"));
  ASSERT_NE(second, nullptr);
  makeCurrent(second->robotId());
  LostBoxAnswers answers(2);

  second->dropConnection();

  ASSERT_TRUE(waitGui([this] {
    ScriptedRobotToolkit *again = initializer->scripted(QStringLiteral("robotC"));
    // Three toolkits: the first robot, whose box was answered with OK and so not reconnected, the
    // second one connected by the test, and the one the automatic reconnect made.
    return initializer->madeCount(QStringLiteral("robotC")) == 3 && again != nullptr && again->isConnected();
  }));
  // The hook was in place for the whole second loss, so an empty list shows that no box ran at
  // all.
  EXPECT_TRUE(answers.texts.isEmpty());
  EXPECT_EQ(second->shutdownCount(), 1);
}

// Robots lost together, with "Always attempt to reconnect" ticked, share one
// login dialog: each is connected again in its turn, none is dropped.
TEST_F(MainWindowRobotTest, AlwaysAttemptToReconnectBringsBackEveryRobotLostAtOnce)
{
  for (int lostCount : {2, 3})
  {
    SCOPED_TRACE(lostCount);
    // A robot of its own sets the tick, so that the robots whose return is checked have never been
    // asked about. Its name carries the count, because the initializer lives through both rounds.
    ScriptedRobotToolkit *ticker = connectScripted(QStringLiteral("ticker%1").arg(lostCount));
    ASSERT_NE(ticker, nullptr);
    showFor(ticker->robotId());
    {
      // The operator ticks the check box once, answering OK.
      LostBoxAnswers answers(2, true);
      ticker->dropConnection();
      ASSERT_TRUE(waitGui([&answers] { return answers.texts.size() == 1; }));
    }
    QStringList names;
    QList<ScriptedRobotToolkit *> lost;
    for (int i = 0; i < lostCount; ++i)
    {
      // The names are unique across the rounds: fleet0of2 and fleet1of2, then fleet0of3 to
      // fleet2of3. The wait below expects exactly two toolkits for each name, which holds only for
      // names not used before.
      names << QStringLiteral("fleet%1of%2").arg(i).arg(lostCount);
      lost << connectScripted(names.last());
      ASSERT_NE(lost.last(), nullptr);
    }
    makeCurrent(lost.first()->robotId());
    LostBoxAnswers answers(2);

    // Lost in one go: every loss is reported before the first is handled.
    for (ScriptedRobotToolkit *robot : lost)
      robot->dropConnection();

    ASSERT_TRUE(waitGui([this, &names] {
      for (const QString &name : names)
      {
        ScriptedRobotToolkit *again = initializer->scripted(name);
        // Being connected is not enough: the environment must also find the new toolkit's id under
        // the name, not the id of the robot that was lost.
        if (initializer->madeCount(name) != 2 || again == nullptr || !again->isConnected() ||
            OvQEnv::getIt()->getRobotIdByName(name) != again->robotId())
          return false;
      }
      return true;
    })) << qPrintable(names.join(QLatin1Char(' ')));
    EXPECT_TRUE(answers.texts.isEmpty());
    // The shared login dialog belongs to the window's server actions, so the round waits until it
    // is done before the window is taken away.
    ASSERT_TRUE(waitGui([this] { return serverActions()->loginDialog() == nullptr ||
                                        !serverActions()->loginDialog()->isVisible(); }));
    window.reset();
    // The next round needs the box again for its own tick, and with this round's tick standing no
    // box would appear.
    OvQOptionalMessageBox::resetShowMessages();
  }
}

TEST_F(MainWindowRobotTest, QuitHidesEveryOtherWindowOnceAndClosesTheMainWindow)
{
  ScriptedRobotToolkit *robot = connectScripted(QStringLiteral("robotD"));
  ASSERT_NE(robot, nullptr);
  CloseRecordingWindow &made = makeWindow<CloseRecordingWindow>(robot->robotId());
  showWindow();
  makeCurrent(robot->robotId());
  // Two kinds of window are open besides the main one: a top-level widget without a parent and a
  // dialog that is a child of the main window. Quit has to hide both.
  QWidget otherWindow;
  otherWindow.show();
  QDialog dialog(&made);
  dialog.show();
  dialog.activateWindow();
  int hideCount = 0;
  struct HideCounter : QObject
  {
    int *count;
    explicit HideCounter(int *counter) : count(counter) {}
    // Counts the Hide events of both windows in one number and returns false, so that the events
    // still reach the windows and take effect.
    bool eventFilter(QObject *, QEvent *event) override
    {
      if (event->type() == QEvent::Hide)
        ++*count;
      return false;
    }
  } counter(&hideCount);
  otherWindow.installEventFilter(&counter);
  dialog.installEventFilter(&counter);
  // Index 1 is Quit.
  LostBoxAnswers answers(1);

  robot->dropConnection();

  ASSERT_TRUE(waitGui([&made] { return made.closeCount == 1; }));
  EXPECT_FALSE(otherWindow.isVisible());
  EXPECT_FALSE(dialog.isVisible());
  // Two windows, one hide each. A window hidden again while the main window closes would raise the
  // count to 3 or more.
  EXPECT_EQ(hideCount, 2);
  EXPECT_EQ(robot->shutdownCount(), 1);
}

namespace {
/// Networked robots, each logged in to a scripted robot server of its own,
/// in a shown window on the first of them.
class MainWindowLostOverLoopbackTest : public MainWindowRobotTest
{
protected:
  // Tests also call this together with SetUp to begin a fresh round, so it has to leave both lists
  // empty: connectRobots only appends, and the checks compare with the number of servers.
  void TearDown() override
  {
    // The robots go (those still connected say goodbye) before their
    // servers stop.
    MainWindowRobotTest::TearDown();
    for (const auto &server : servers)
      server->stop();
    servers.clear();
    toolkits.clear();
  }

  /// Whether every robot connected and initialized. Each server offers the
  /// usual robot, or what offer gives the server of that index.
  bool connectRobots(int count, const std::function<void(ScriptedRobotServer &, int index)> &offer = {})
  {
    // Connects the robots one after the other and then waits for all of them together. The window
    // is made only once every robot is ready, so no test starts with a robot half connected. A
    // server that fails to start or an id of 0 ends it with false.
    for (int i = 0; i < count; ++i)
    {
      auto server = std::make_unique<ScriptedRobotServer>();
      if (offer)
        offer(*server, i);
      else
        server->offerRobotProfile();
      if (!server->start())
        return false;
      // The port is read after start() has succeeded and before the pointer is moved into the
      // list, after which server is empty.
      const QString serverText = QStringLiteral("127.0.0.1:%1").arg(server->port());
      servers.push_back(std::move(server));
      const int robotId = initializer->connectToRobot(NO_PASSWORD, OvQRobotServerInfo(serverText));
      if (robotId == 0)
        return false;
      // QPointer turns null when a toolkit is deleted, so the list can still be asked after its
      // robots have gone.
      toolkits << QPointer<OvQRobotToolkit>(OvQEnv::getIt()->getToolkit(robotId));
    }
    const bool isReady = waitGui([this] {
      return std::all_of(toolkits.begin(), toolkits.end(), [](const QPointer<OvQRobotToolkit> &toolkit) {
        return !toolkit.isNull() && toolkit->isInitialized() && toolkit->isConnected();
      });
    });
    if (isReady)
      showFor(toolkits.front()->robotId());
    return isReady;
  }

  /// Whether every server has taken its robot in the given number of times
  /// and a robot is connected to each of them now.
  bool isEveryRobotBack(int connections) const
  {
    // The connections are counted over the server's whole life: connectRobots makes the first, so
    // 2 means one reconnect and 3 means two. The client must also be connected now, because the
    // count stays as it is when a link breaks.
    for (const auto &server : servers)
    {
      if (server->connections() != connections || !server->clientConnected())
        return false;
    }
    int connected = 0;
    for (int robotId : OvQEnv::getIt()->getRobotIdList(true))
    {
      OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
      // A lost robot can still be listed while it shuts down, next to its replacement. Only
      // connected robots that are not going count, and their number must equal the number of
      // servers, so a missing robot fails and a surplus one does too.
      if (toolkit != nullptr && toolkit->isConnected() && !toolkit->isShuttingDown())
        ++connected;
    }
    return connected == static_cast<int>(servers.size());
  }

  /// The servers' connections and the robots' states, for a failure.
  std::string robotsSeen() const
  {
    // Each state adds its word only when it holds, so a robot on its way out reads like "robot 4
    // name: initialized going".
    QStringList seen;
    for (const auto &server : servers)
      seen << QStringLiteral("server %1: %2 connections%3")
                  .arg(server->port())
                  .arg(server->connections())
                  .arg(server->clientConnected() ? QStringLiteral(", connected") : QString());
    for (int robotId : OvQEnv::getIt()->getRobotIdList())
    {
      OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
      if (toolkit != nullptr)
        seen << QStringLiteral("robot %1 %2:%3%4%5")
                    .arg(robotId)
                    .arg(toolkit->robotName())
                    .arg(toolkit->isInitialized() ? QStringLiteral(" initialized") : QString())
                    .arg(toolkit->isConnected() ? QStringLiteral(" connected") : QString())
                    .arg(toolkit->isShuttingDown() ? QStringLiteral(" going") : QString());
    }
    return seen.join(QLatin1Char('\n')).toStdString();
  }

  /// Whether each robot of the list has gone or is going.
  bool isEveryRobotGoing() const
  {
    // A null pointer means the toolkit has been deleted already, which counts as gone. An empty
    // list also gives true, so the answer means something only after connectRobots has succeeded.
    return std::all_of(toolkits.begin(), toolkits.end(), [](const QPointer<OvQRobotToolkit> &toolkit) {
      return toolkit.isNull() || toolkit->isShuttingDown();
    });
  }

  std::vector<std::unique_ptr<ScriptedRobotServer>> servers;
  // Holds the toolkits of the first connections, in the order of servers. A reconnect makes a new
  // toolkit that is not added here, which is why isEveryRobotBack asks the environment instead.
  QList<QPointer<OvQRobotToolkit>> toolkits;
};
} // namespace

TEST_F(MainWindowLostOverLoopbackTest, TheWindowKeepsTurningAfterAnyAnswerToALostConnection)
{
  // Robots whose servers drop them: however the lost-connection box is
  // answered, the robot's connection is gone and nothing is waited for; the
  // GUI thread, which also carries every key and Stop for the other robots,
  // never stands still.
  struct Case
  {
    const char *what;
    int answer;
    int lost;
  };
  const Case cases[] = {
      {"OK", 2, 1},
      {"Re-Connect", 0, 1},
      {"Escape", MessageBoxAnswers::ESCAPE, 1},
      {"the title bar's close", MessageBoxAnswers::CLOSE, 1},
      {"OK to three robots lost at once", 2, 3},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp, so each case, the first included, tears that state down
    // and builds its own servers, robots and window.
    TearDown();
    SetUp();
    ASSERT_TRUE(connectRobots(c.lost));
    MessageBoxAnswers answers(c.answer);
    // Started before the links break, so that opening the boxes, answering them and shutting the
    // robots down all fall within the time measured.
    LoopTurns turns;
    turns.start();

    for (const auto &server : servers)
      server->closeClient();

    // Both conditions are needed: a robot may be going while other boxes are still open, and a box
    // may be answered before its robot has begun to go.
    EXPECT_TRUE(waitGui([&] { return answers.count() == c.lost && isEveryRobotGoing(); }))
        << answers.count() << " boxes";
    // Shows that the loop turned again after the last robot began to go, and did not stop right
    // after the condition was met.
    const int turnsThen = turns.count();
    EXPECT_TRUE(waitGui([&] { return turns.count() > turnsThen; }));
    turns.stop();
    // The limit applies to the blocked time of the longest gap. The gap's wall time is only
    // reported.
    EXPECT_LT(turns.longestGap().blockedMs, 300)
        << "the window stood still; longest gap " << turns.longestGap().wallMs << " ms";
  }
}

// Robots whose servers drop them at once: a lost-connection box for each,
// stacked. The operator ticks "Always attempt to reconnect" in the box on
// top and answers Re-Connect, then answers each box below (the tick shown
// there too) with Re-Connect without touching its check box. The tick
// stands: every robot is connected again, and when the links break again
// they all come back without a box.
TEST_F(MainWindowLostOverLoopbackTest, ATickInOneOfTheBoxesOfRobotsLostAtOnceStandsWhenTheOthersAreAnswered)
{
  // The key under which the lost-connection box keeps its tick. isShowMessage is true while the
  // box may still appear, and turns false once "Always attempt to reconnect" stands.
  const QString key = QStringLiteral("/lostRobotConn");
  for (int lostCount : {2, 3})
  {
    SCOPED_TRACE(lostCount);
    TearDown();
    SetUp();
    ASSERT_TRUE(connectRobots(lostCount));
    ASSERT_TRUE(OvQOptionalMessageBox::isShowMessage(key));
    int shownCount = 0;
    QList<bool> tickedWhenAnswered;
    // The hooks nest. The first box's hook waits in waitGui, whose event loop opens the second
    // box, whose hook waits in turn. With three robots, the third box is on top when all are up
    // and is answered first. Then the hooks of the second and the first go on, each once its own
    // box has become the active modal one.
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      ++shownCount;
      OvQCheckBox *check = box->doNotShowCheckBox();
      // A box of another kind is still counted in shownCount, so it cannot pass unnoticed, but it
      // is not answered here.
      if (check == nullptr || box->button(0) == nullptr)
        return;
      // Each box is answered once every box is up and it is the one on top.
      if (!waitGui([&] { return shownCount == lostCount && QApplication::activeModalWidget() == box; }))
        return;
      // Only the box answered first, the one on top, is ticked. The click lands near the left
      // edge, where the indicator is, because a check box does not react over its whole width.
      if (tickedWhenAnswered.isEmpty())
        QTest::mouseClick(check, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(2, check->height() / 2));
      // Read before the click on Re-Connect, so it shows what the operator would see in that box.
      // The boxes below must already show the tick, though nobody touched their check boxes.
      tickedWhenAnswered << check->isChecked();
      QTest::mouseClick(box->button(0), Qt::LeftButton);
    });

    for (const auto &server : servers)
      server->closeClient();

    ASSERT_TRUE(waitGui([&] { return tickedWhenAnswered.size() == lostCount; })) << shownCount << " boxes";
    EXPECT_EQ(shownCount, lostCount);
    EXPECT_EQ(tickedWhenAnswered, QList<bool>(lostCount, true));
    // The lower boxes were answered after the top one. The tick must outlast their answers too and
    // not be overwritten by one of them.
    EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(key));
    // Back, and the login dialog that brought them back done with them.
    ASSERT_TRUE(waitGui([this] {
      // Two connections: the first login and the one after the boxes. The dialog must be finished
      // as well, so that the next loss does not arrive while it is still at work.
      return isEveryRobotBack(2) &&
             (serverActions()->loginDialog() == nullptr || !serverActions()->loginDialog()->isVisible());
    })) << robotsSeen();

    for (const auto &server : servers)
      server->closeClient();

    EXPECT_TRUE(waitGui([this] { return isEveryRobotBack(3); })) << robotsSeen();
    // The count still stands at the first round of boxes, so the second loss was handled without
    // one.
    EXPECT_EQ(shownCount, lostCount);
    EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(key));
    OvQMessageBox::setAnswerHook(nullptr);
  }
}

// Robots whose servers drop them at once: a lost-connection box for each,
// each opening over the one before. Once every box is up, each shows from
// under the next: no box lies within a title bar's height (and a left edge's
// width) of another's corner, and every box lies whole on the screen. The
// boxes are then answered from the top.
TEST_F(MainWindowLostOverLoopbackTest, TheBoxesOfRobotsLostAtOnceEachShowFromUnderTheNextOnTheScreen)
{
  // The least a box shows of the one under it, down and across: more than a
  // window system's title bar.
  constexpr int SHOWN_MIN = 24;
  for (int lostCount : {2, 3})
  {
    SCOPED_TRACE(lostCount);
    TearDown();
    SetUp();
    ASSERT_TRUE(connectRobots(lostCount));
    QList<QPointer<OvQMessageBox>> boxes;
    QList<QRect> frames;
    QRect screenArea;
    int answeredCount = 0;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      // Recorded before the kind of box is checked, so an unexpected box makes the list longer
      // than lostCount and the wait below cannot succeed.
      boxes << box;
      if (box->buttonText(0) != QStringLiteral("Re-&Connect"))
        return;
      // Each box is answered (OK) once every box is up and it is on top.
      if (!waitGui([&] { return boxes.size() == lostCount && QApplication::activeModalWidget() == box; }))
        return;
      // The frames are taken once, by the box on top, while every box is still up. After the first
      // answer the boxes start to go, and their places could no longer be compared.
      if (frames.isEmpty())
      {
        for (const QPointer<OvQMessageBox> &shown : std::as_const(boxes))
          frames << (shown.isNull() || !shown->isVisible() ? QRect() : shown->frameGeometry());
        screenArea = box->screen()->availableGeometry();
      }
      ++answeredCount;
      box->button(2)->click();
    });

    for (const auto &server : servers)
      server->closeClient();

    ASSERT_TRUE(waitGui([&] { return answeredCount == lostCount && isEveryRobotGoing(); }))
        << boxes.size() << " boxes, " << answeredCount << " answered";
    OvQMessageBox::setAnswerHook(nullptr);
    ASSERT_EQ(frames.size(), lostCount);
    for (int i = 0; i < lostCount; ++i)
    {
      SCOPED_TRACE(i);
      ASSERT_FALSE(frames[i].isNull()) << "the box was not up with the others";
      EXPECT_TRUE(screenArea.contains(frames[i])) << "off the screen";
      // Every pair is compared, not just neighbours: with three boxes that is 1 with 0, 2 with 0
      // and 2 with 1. The third box must not come back over the first.
      for (int j = 0; j < i; ++j)
      {
        const QPoint apart = frames[i].topLeft() - frames[j].topLeft();
        // Both directions must reach the minimum. Corners at (100,100) and (130,130) are 30 apart
        // each way and pass, while (100,100) and (130,110) fail, as 10 down is less than 24.
        EXPECT_TRUE(qAbs(apart.x()) >= SHOWN_MIN && qAbs(apart.y()) >= SHOWN_MIN)
            << "box " << i << " at " << frames[i].x() << "," << frames[i].y() << " hides box " << j << " at "
            << frames[j].x() << "," << frames[j].y();
      }
    }
  }
}

TEST_F(MainWindowLostOverLoopbackTest, TheCaptionNamesTheProgramAloneOnceEveryRobotIsGone)
{
  // One server goes away in order, the other's connection is lost: the
  // caption follows the robot left, then names no robot at all.
  struct AppNameGiven
  {
    // Initialized before the constructor's body runs, so it holds the name from before the change.
    // The destructor puts it back even when an ASSERT leaves the test early.
    const QString before = OvQEnv::getIt()->getAppName();
    AppNameGiven() { OvQEnv::getIt()->setAppName(QStringLiteral("Tolvane")); }
    ~AppNameGiven() { OvQEnv::getIt()->setAppName(before); }
  } appNameGiven;
  ASSERT_TRUE(connectRobots(2));
  MessageBoxAnswers answers(2);
  // Id and name are copied while the toolkit is there, since they are still needed when the robots
  // are going.
  const int lastId = toolkits.at(1)->robotId();
  const QString lastName = toolkits.at(1)->robotName();

  servers.at(0)->shutdown();
  ASSERT_TRUE(waitGui([this, lastId] { return window->robotId() == lastId; }));
  EXPECT_EQ(window->windowTitle().toStdString(), "Tolvane - " + lastName.toStdString());

  servers.at(1)->closeClient();
  // Waits for both, because the robot may begin to go before the window has let go of its id. With
  // no robot left to follow, the window's id and the current id are 0.
  ASSERT_TRUE(waitGui([this] { return isEveryRobotGoing() && window->robotId() == 0; }));
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), 0);
  EXPECT_EQ(window->windowTitle().toStdString(), "Tolvane");
}

// --- Lost robots behind a central server ---

TEST_F(MainWindowRobotTest, LostSubRobotNobodyWantsToHearOfGoesAndIsQueuedAgainWhileListed)
{
  ScriptedRobotToolkit *central = connectCentral({subRobot("hostA", "robotA"), subRobot("hostE", "robotE")});
  ASSERT_NE(central, nullptr);
  ASSERT_TRUE(waitGui([this] {
    return initializer->scripted(QStringLiteral("robotA")) != nullptr &&
           initializer->scripted(QStringLiteral("robotE")) != nullptr;
  }));
  ScriptedRobotToolkit *robot = initializer->scripted(QStringLiteral("robotA"));
  // The window is on robotE, so the robot lost below is not the current one. That matters: with
  // notification off, only a robot that is not current goes without a message, as the next test
  // shows.
  CorvanMainWindow &made = showFor(initializer->scripted(QStringLiteral("robotE"))->robotId());
  ASSERT_NE(OvQEnv::getIt()->getCurrentRobotId(), robot->robotId());
  made.multiRobotPrefs()->setNotifyDisconnect(false);
  LostBoxAnswers answers(0);

  robot->dropConnection();

  ASSERT_TRUE(waitGui([robot] { return robot->shutdownCount() == 1; }));
  EXPECT_TRUE(answers.texts.isEmpty());
  EXPECT_FALSE(made.robotMessages()->findMessageInfo(robot->robotId(), CorvanRobotMessages::SUB_ROBOT_SHUTDOWN));
  // The central server still lists the robot, so its name is queued for reconnection although its
  // toolkit has been shut down.
  EXPECT_TRUE(initializer->getReconnectNames().contains(QStringLiteral("robotA")));
}

TEST_F(MainWindowRobotTest, LostCurrentSubRobotWaitsForItsMessageButtonThenGoesAndComesBackOnlyWhileListed)
{
  struct Case
  {
    bool isWithdrawnBeforeClick;
    bool isQueued;
  };
  // The first case clicks while the central server still lists the robot, and the name ends up in
  // the reconnect queue. In the second the server withdraws it before the click, so the robot goes
  // and is not queued.
  for (const Case &c : {Case{false, true}, Case{true, false}})
  {
    SCOPED_TRACE(c.isWithdrawnBeforeClick);
    const OvQRobotServerInfo listed = subRobot("hostB", "robotB");
    ScriptedRobotToolkit *central = connectCentral({listed});
    ASSERT_NE(central, nullptr);
    ASSERT_TRUE(waitGui([this] { return initializer->scripted(QStringLiteral("robotB")) != nullptr; }));
    // The toolkit may be deleted once the button is clicked, so it is held by a QPointer, and its
    // id is copied for the message lookups that come after.
    QPointer<ScriptedRobotToolkit> robot = initializer->scripted(QStringLiteral("robotB"));
    const int robotId = robot->robotId();
    CorvanMainWindow &made = showFor(robotId);
    // Notification is off here too, yet the message must appear, because the lost robot is the one
    // shown.
    made.multiRobotPrefs()->setNotifyDisconnect(false);

    robot->dropConnection();
    ASSERT_TRUE(waitGui([&made, robotId] {
      return made.robotMessages()->findMessageInfo(robotId, CorvanRobotMessages::SUB_ROBOT_SHUTDOWN) != nullptr;
    }));
    QPointer<OvQMessageBox> box =
        made.robotMessages()->findMessageInfo(robotId, CorvanRobotMessages::SUB_ROBOT_SHUTDOWN)->myBox;
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box->text(), QStringLiteral("Robot robotB has been disconnected."));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(robot->shutdownCount(), 0) << "waits for the button";

    if (c.isWithdrawnBeforeClick)
    {
      central->withdraw(listed);
      processPostedEvents();
    }
    box->button(0)->click();
    processPostedEvents();

    // Depending on how far the events got, the toolkit is already deleted or still there after
    // exactly one shutdown. Both are a proper end.
    EXPECT_TRUE(robot.isNull() || robot->shutdownCount() == 1);
    EXPECT_EQ(initializer->getReconnectNames().contains(QStringLiteral("robotB")), c.isQueued);
    // The robot's messages went with its toolkit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(made.robotMessages()->findMessageInfo(robotId, CorvanRobotMessages::SUB_ROBOT_SHUTDOWN), nullptr);
    window.reset();
    central->shutdown();
    processPostedEvents();
    // Clears the name the first case queued. Left there, it would make the second case, which
    // expects no such name, fail.
    initializer->removeFromReconnect(listed);
  }
}

// --- Screenshots ---

TEST_F(MainWindowRobotTest, ScreenshotRequestIsServedOnlyWhileAccepted)
{
  OvQMapData *map = addMap(QStringLiteral("shot.map"), 50);
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"), map);
  CorvanMainWindow &made = showFor(robot.robotId());
  const QString path = QString::fromStdString(folder.file("requested.jpg"));

  // Nothing has turned screenshots on yet, so the request must leave no file. The same path is
  // asked for again afterwards, which shows that only the setting made the difference.
  made.handleScreenshotRequested(path);
  EXPECT_FALSE(QFile::exists(path));

  made.setAcceptMapScreenshots(true);
  made.handleScreenshotRequested(path);
  EXPECT_TRUE(QFile::exists(path));
  // The status bar names the file without its folder.
  EXPECT_EQ(made.statusBar()->currentMessage(), QStringLiteral("Saved file requested.jpg"));
}

TEST_F(MainWindowRobotTest, ScreenshotOfAKilometreMapIsRefusedWithALineNamingTheRobot)
{
  OvQMapData *map = addMap(QStringLiteral("plant.map"), 50);
  map->lock("test");
  // Stretches the map to 1000000 units each way without adding points, so that its extent and not
  // its content is what the screenshot is refused for. The map is locked around the change.
  map->setMaxPos(QPoint(1000000, 1000000), "SickLaser");
  map->unlock("test");
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"), map);
  CorvanMainWindow &made = showFor(robot.robotId());
  made.setAcceptMapScreenshots(true);
  const QString path = QString::fromStdString(folder.file("plant.jpg"));
  // Cleared first, so that an empty status bar at the end shows that the refusal put nothing
  // there. It must not open a box either: the only trace is the logged line.
  made.statusBar()->clearMessage();
  MessageBoxAnswers answers;
  QtMessageCapture capture;

  made.handleScreenshotRequested(path);

  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(capture.contains(QStringLiteral("handleScreenshotRequested(%1) not taken for robot Rover").arg(path)))
      << qPrintable(capture.messages().join(QLatin1Char('\n')));
  EXPECT_EQ(answers.count(), 0);
  EXPECT_TRUE(made.statusBar()->currentMessage().isEmpty());
}

// A robot that serves no robot data has no battery or temperature reading:
// made current, the window's reading indicators are off and show nothing of
// the robot before, and nothing it leaves out trips a check; the robot with
// readings, current again, has them back.
TEST_F(MainWindowLostOverLoopbackTest, ARobotServingNoRobotDataTurnsTheReadingIndicatorsOff)
{
  ScriptedRobotServer::Profile everything;
  everything.hasEveryFeature = true;
  // The first server offers every feature and the second only drawings and command lists. The
  // second robot therefore has no robot data, which the assertion on getRobotData confirms before
  // the test relies on it.
  ASSERT_TRUE(connectRobots(2, [&everything](ScriptedRobotServer &server, int index) {
    if (index == 0)
    {
      server.offerRobotProfile(everything);
      return;
    }
    server.offerDrawings();
    server.offerCommandLists();
  }));
  const int withData = toolkits.at(0)->robotId();
  const int withoutData = toolkits.at(1)->robotId();
  ASSERT_EQ(toolkits.at(1)->getRobotData(), nullptr);
  struct Reading
  {
    const char *what;
    CorvanStatusRobotReading *indicator;
    const char *offIcon;
  };
  const Reading readings[] = {
      {"battery",
       qobject_cast<CorvanStatusRobotReading *>(window->getStatusIndicator(CorvanMainWindow::VOLTAGE_STATUS)),
       "disabled_battery_empty.png"},
      {"temperature",
       qobject_cast<CorvanStatusRobotReading *>(window->getStatusIndicator(CorvanMainWindow::TEMPERATURE_STATUS)),
       "temp_empty.png"},
  };
  for (const Reading &reading : readings)
    ASSERT_NE(reading.indicator, nullptr) << reading.what;
  auto isEveryReadingShown = [&readings] {
    // A reading counts as shown when its indicator is enabled, has a level other than 0 and has
    // details that are more than blanks. These are the same properties that must be gone for the
    // robot without data.
    return std::all_of(std::begin(readings), std::end(readings), [](const Reading &reading) {
      return reading.indicator->isEnabled() && reading.indicator->level() != 0 &&
             !reading.indicator->detailsText().trimmed().isEmpty();
    });
  };
  // The readings arrive from the server over time, so they are waited for. Without them in place
  // first, indicators that never worked would pass as turned off.
  ASSERT_TRUE(waitGui(isEveryReadingShown));

  // From here on: the robots' connections are made, and with them the log's
  // own message handler.
  QtMessageCapture messages;
  // Two rounds, so that readings which have come back after a switch are also turned off again.
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    makeCurrent(withoutData);
    for (const Reading &reading : readings)
    {
      SCOPED_TRACE(reading.what);
      // Checked right after makeCurrent, without a wait: old values must not stay on view until
      // some later event.
      EXPECT_FALSE(reading.indicator->isEnabled());
      EXPECT_EQ(reading.indicator->level(), 0);
      EXPECT_EQ(reading.indicator->iconFileName().toStdString(), reading.offIcon);
      EXPECT_EQ(reading.indicator->detailsText().toStdString(), "");
    }
    // Asked to draw again all the same: an icon folder change.
    OvQEnv::getIt()->setIconPath(OvQEnv::getIt()->getIconPath());
    makeCurrent(withData);
    EXPECT_TRUE(waitGui(isEveryReadingShown));
  }
  EXPECT_EQ(loggedAssertions(messages), "");
}
