/*
 * Tests how a schedule box turns Pause and Resume clicks into robot commands and how it announces
 * overdue items. A test points the box at a robot, then plays the server's part by setting the
 * scheduler state and item statuses on that robot's schedule. The reactions are read from the
 * buttons, a spy on itemsOverdue() and the commands sent. The first tests read commands as
 * recorded strings such as "21 0"; the loopback fixtures replace the recording commander with a
 * real client commander and read what a scripted server received. Some tests run a table of cases
 * against one robot and schedule, so state left by one case reaches the next unless the loop
 * resets it.
 */
#include "CorvanScheduleBox.h"

#include "CorvanCalendarDayView.h"
#include "CorvanMainWindowUserPrefs.h"
#include "OvQButtonWithPopup.h"
#include "OvQHasSchedTime.h"
#include "OvQSchedRouteData.h"
#include "OvQToolButton.h"

#include "MessageBoxAnswers.h"
#include "OvClientBase.h"
#include "OvQClientRobotCommander.h"
#include "OvQMessageBox.h"

#include "LoopbackClientRun.h"
#include "QtWaitFor.h"
#include "ScheduleTestSupport.h"
#include "ScriptedRobotServer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// A fixed start time: the tests set each item's status directly and never wait for a clock to pass
// it.
const QDateTime SCHEDULE_BOX_START(QDate(2025, 6, 2), QTime(9, 0));

// Holds one box with its preferences, robot and signal spy. The box is declared after the robot
// and the preferences it works with, and TearDown() destroys it explicitly while both still exist.
class ScheduleBoxTest : public ::testing::Test
{
protected:
  // The name contains markup on purpose: the rich-text question must show it escaped, while the
  // notice about a command that was not sent must carry it unchanged.
  ScheduleBoxTest() : robot(QStringLiteral("R2 <i>x</i>")) {}

  void SetUp() override
  {
    prefs = std::make_unique<CorvanMainWindowUserPrefs>(false);
    // The preferences use a file in the test's own temporary folder, so a stored resume choice
    // cannot leak into another test. This is set before makeBox(), because a new box reads the
    // stored choice.
    prefs->setSettingsFileName(QString::fromStdString(folder.file("prefs")));
    makeBox();
  }

  void TearDown() override
  {
    box.reset();
    processPostedEvents();
    // Objects released with deleteLater() are deleted only on a DeferredDelete event, which Qt
    // holds back when no event loop is running. Sending these events explicitly deletes them while
    // the robot and preferences are still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Replaces the box with a new one that shows no robot (id 0) and starts an empty spy, so
  // announcements() counts from here. The new box is constructed before the assignment destroys
  // the old one, so both exist for a moment. Signals emitted during construction are not recorded.
  void makeBox()
  {
    spy.reset();
    box = std::make_unique<CorvanScheduleBox>(0, prefs.get());
    box->resize(400, 400);
    spy = std::make_unique<QSignalSpy>(box.get(), &CorvanScheduleBox::itemsOverdue);
  }

  /// The itemsOverdue() signals so far, as "overdue,pausedByUser".
  QStringList announcements() const
  {
    // The booleans are formatted as numbers: "1,0" means items are overdue and the operator did
    // not pause, "0,0" withdraws the announcement.
    QStringList result;
    for (const QList<QVariant> &arguments : *spy)
      result << QStringLiteral("%1,%2").arg(arguments.at(0).toBool()).arg(arguments.at(1).toBool());
    return result;
  }

  /// Sets the item's status and lets the schedule relay it.
  void setStatus(OvQSchedRouteData *entry, int status)
  {
    entry->setStatus(status);
    processPostedEvents();
  }

  OvQToolButton *pause() const { return box->pauseButton(); }
  OvQButtonWithPopup *resume() const { return box->resumeButton(); }

  TempDir folder{"schedule-box"};
  ScheduleTestIcons icons;
  ScheduledRobot robot;
  std::unique_ptr<CorvanMainWindowUserPrefs> prefs;
  std::unique_ptr<CorvanScheduleBox> box;
  std::unique_ptr<QSignalSpy> spy;
};

TEST_F(ScheduleBoxTest, PauseSendsThePauseAndTheServersNoticeKeepsItPressed)
{
  box->setRobotId(robot.id());
  ASSERT_TRUE(pause()->isEnabled());
  EXPECT_FALSE(resume()->isEnabled());

  pause()->click();
  // The recording commander changes no scheduler state. The box therefore counts as paused by the
  // user from the click on, and the server's notice has to be played separately with
  // setSchedulerState().
  EXPECT_EQ(robot.commander().commands, QStringList({QStringLiteral("20")}));
  EXPECT_TRUE(box->isPausedByUser());

  robot.schedule()->setSchedulerState(true);
  EXPECT_TRUE(pause()->isChecked());
  EXPECT_TRUE(pause()->isEnabled());
  EXPECT_TRUE(resume()->isEnabled());
  EXPECT_TRUE(box->isPausedByUser());
  // The schedule has no items, so a pause alone gives nothing to announce.
  EXPECT_TRUE(announcements().isEmpty());
}

TEST_F(ScheduleBoxTest, ReleasingPauseWithNothingOverdueResumesAtOnce)
{
  // If a question did appear, it would be answered with button 2, Cancel, and counted. The count
  // of 0 at the end thus shows that none was asked.
  MessageBoxAnswers answers(2);
  box->setRobotId(robot.id());
  robot.schedule()->setSchedulerState(true);
  ASSERT_TRUE(pause()->isChecked());

  pause()->click();
  EXPECT_EQ(robot.commander().commands, QStringList({QStringLiteral("21 0")}));
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(ScheduleBoxTest, ReleasingPauseWithAnInterruptedItemAsksHowToResume)
{
  // The answer is the index of the button pressed: 0 is Continue and sends "21 1", 1 is Skip and
  // sends "21 0", 2 is Cancel and sends nothing.
  struct Case
  {
    int answer;
    QStringList commands;
    bool isPressedAfter;
  };
  const Case cases[] = {
      {0, {QStringLiteral("21 1")}, false},
      {1, {QStringLiteral("21 0")}, false},
      {2, {}, true},
  };
  robot.schedule()->addRoute(QStringLiteral("Lobby"), SCHEDULE_BOX_START, 60, OvQHasSchedTime::STATUS_INTERRUPTED);
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.answer);
    // The commander belongs to the robot and outlives the case, so its record is emptied;
    // otherwise the "21 1" of the first case would still be there in the second.
    robot.commander().commands.clear();
    makeBox();
    MessageBoxAnswers answers(testCase.answer);
    box->setRobotId(robot.id());
    robot.schedule()->setSchedulerState(true);
    ASSERT_TRUE(pause()->isChecked());
    // The spy starts only after the server's notice has pressed the button, so that change is not
    // counted among the toggles checked below.
    QSignalSpy toggled(pause(), &QToolButton::toggled);

    pause()->click();
    ASSERT_EQ(answers.count(), 1);
    // The question is rich text, so the markup in the robot's name must arrive escaped instead of
    // being rendered.
    EXPECT_TRUE(answers.lastText().contains(QStringLiteral("<p>Robot R2 &lt;i&gt;x&lt;/i&gt; is behind schedule.")));
    EXPECT_EQ(answers.lastButtons(),
              QStringList({QStringLiteral("Continue"), QStringLiteral("Skip"), QStringLiteral("Cancel")}));
    EXPECT_EQ(robot.commander().commands, testCase.commands);
    // The answer is for this resume only.
    EXPECT_EQ(box->resumeMode(), CorvanScheduleBox::RESUME_NO_CHOICE);
    // Only the click itself toggled the button; a Cancel puts it back
    // silently.
    EXPECT_EQ(toggled.count(), 1);
    if (testCase.isPressedAfter)
    {
      EXPECT_TRUE(pause()->isChecked());
    }
  }
}

TEST_F(ScheduleBoxTest, APopupChoiceIsStoredAndResumesWithoutAsking)
{
  MessageBoxAnswers answers(2);
  robot.schedule()->addRoute(QStringLiteral("Lobby"), SCHEDULE_BOX_START, 60, OvQHasSchedTime::STATUS_OVERDUE);
  box->setRobotId(robot.id());
  robot.schedule()->setSchedulerState(true);
  ASSERT_TRUE(box->isNotifying());

  // Triggering the popup entry does two things: it stores the choice, which changes the button's
  // text, tool tip and checked entry at once, and it resumes.
  box->resumeAction(CorvanScheduleBox::SKIP_ID)->trigger();
  EXPECT_EQ(prefs->resSched(), QStringLiteral("skip"));
  EXPECT_EQ(resume()->text(), QStringLiteral("&Resume (Skip)"));
  EXPECT_EQ(resume()->toolTip(), QStringLiteral("Resume scheduling, skip overdue routes"));
  EXPECT_TRUE(box->resumeAction(CorvanScheduleBox::SKIP_ID)->isChecked());
  EXPECT_FALSE(box->resumeAction(CorvanScheduleBox::CONTINUE_ID)->isChecked());
  // The command of a popup choice may be sent only once events are processed, so the test waits
  // for it here. The click on Resume further down is checked without waiting.
  ASSERT_TRUE(processEventsUntil([&] { return !robot.commander().commands.isEmpty(); }));
  EXPECT_EQ(robot.commander().commands, QStringList({QStringLiteral("21 0")}));

  // No notice of a resume was played, so the schedule still counts as paused and Resume can be
  // clicked again. The stored choice answers for the operator, and a second "21 0" follows without
  // a question.
  resume()->click();
  EXPECT_EQ(robot.commander().commands, QStringList({QStringLiteral("21 0"), QStringLiteral("21 0")}));
  EXPECT_EQ(answers.count(), 0);

  // A new box reads the stored choice.
  prefs->setResSched(QStringLiteral("cont"));
  makeBox();
  EXPECT_EQ(box->resumeMode(), CorvanScheduleBox::RESUME_CONTINUE);
  EXPECT_EQ(resume()->text(), QStringLiteral("&Resume (Cont.)"));
  EXPECT_TRUE(box->resumeAction(CorvanScheduleBox::CONTINUE_ID)->isChecked());
}

TEST_F(ScheduleBoxTest, TheButtonsFollowTheKindOfPauseTheServerReports)
{
  struct Case
  {
    const char *what;
    bool isResumable;
    bool isAutoResume;
    bool isPausePressed;
    bool isPauseEnabled;
    bool isResumeEnabled;
  };
  // The rows follow three rules: Pause is pressed unless the resume is automatic, Pause is enabled
  // if the pause is resumable or automatic, and Resume is enabled only if it is resumable. For
  // example, the last row (not resumable, automatic) gives Pause up and enabled, and Resume
  // disabled.
  const Case cases[] = {
      {"resumable", true, false, true, true, true},
      {"automatic resume", true, true, false, true, true},
      {"not for the user to resume", false, false, true, false, false},
      {"automatic, not for the user", false, true, false, true, false},
  };
  box->setRobotId(robot.id());
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    robot.schedule()->setSchedulerState(true, testCase.isResumable, testCase.isAutoResume);
    EXPECT_EQ(pause()->isChecked(), testCase.isPausePressed);
    EXPECT_EQ(pause()->isEnabled(), testCase.isPauseEnabled);
    EXPECT_EQ(resume()->isEnabled(), testCase.isResumeEnabled);

    // When the pause ends, Pause is up and usable again, Resume is not.
    robot.schedule()->setSchedulerState(false);
    EXPECT_FALSE(pause()->isChecked());
    EXPECT_TRUE(pause()->isEnabled());
    EXPECT_FALSE(resume()->isEnabled());
  }
  // The buttons were changed only by the server's reports, and such a change must not send a
  // command as a click would.
  EXPECT_TRUE(robot.commander().commands.isEmpty());
}

TEST_F(ScheduleBoxTest, APausedScheduleAnnouncesOverdueItemsOnceAndWithdrawsWhenTheLastCompletes)
{
  OvQSchedRouteData *first = robot.schedule()->addRoute(QStringLiteral("First"), SCHEDULE_BOX_START);
  OvQSchedRouteData *second = robot.schedule()->addRoute(QStringLiteral("Second"), SCHEDULE_BOX_START.addSecs(3600));
  box->setRobotId(robot.id());
  robot.schedule()->setSchedulerState(true);
  ASSERT_TRUE(announcements().isEmpty());

  setStatus(first, OvQHasSchedTime::STATUS_OVERDUE);
  EXPECT_EQ(announcements(), QStringList({QStringLiteral("1,0")}));
  // The second item becomes overdue before the first completes, so one item is overdue throughout.
  // Neither change may repeat or withdraw the announcement.
  setStatus(second, OvQHasSchedTime::STATUS_OVERDUE);
  setStatus(first, OvQHasSchedTime::STATUS_COMPLETED);
  EXPECT_EQ(announcements(), QStringList({QStringLiteral("1,0")}));

  setStatus(second, OvQHasSchedTime::STATUS_COMPLETED);
  EXPECT_EQ(announcements(), QStringList({QStringLiteral("1,0"), QStringLiteral("0,0")}));
  EXPECT_FALSE(box->isNotifying());
}

TEST_F(ScheduleBoxTest, AnItemEndingWithErrorsDoesNotReevaluate)
{
  OvQSchedRouteData *entry = robot.schedule()->addRoute(QStringLiteral("Only"), SCHEDULE_BOX_START);
  box->setRobotId(robot.id());
  robot.schedule()->setSchedulerState(true);
  setStatus(entry, OvQHasSchedTime::STATUS_OVERDUE);
  ASSERT_EQ(announcements(), QStringList({QStringLiteral("1,0")}));

  // Unlike STATUS_COMPLETED in the previous test, this status does not make the box look at the
  // schedule again, so the announcement stands although its only item has ended.
  setStatus(entry, OvQHasSchedTime::STATUS_COMPLETED_WITH_ERRORS);
  EXPECT_EQ(announcements(), QStringList({QStringLiteral("1,0")}));
  EXPECT_TRUE(box->isNotifying());
}

TEST_F(ScheduleBoxTest, TheAnnouncementSaysWhetherThisOperatorPaused)
{
  robot.schedule()->addRoute(QStringLiteral("Lobby"), SCHEDULE_BOX_START, 60, OvQHasSchedTime::STATUS_OVERDUE);
  box->setRobotId(robot.id());
  // The route is already overdue, but nothing is announced while the scheduler runs. The
  // announcement comes with the server's notice, and its second value is 1 because the click came
  // first.
  pause()->click();
  robot.schedule()->setSchedulerState(true);
  EXPECT_EQ(announcements(), QStringList({QStringLiteral("1,1")}));

  // The server resumes: the announcement is withdrawn.
  robot.schedule()->setSchedulerState(false);
  EXPECT_EQ(announcements(), QStringList({QStringLiteral("1,1"), QStringLiteral("0,0")}));
  EXPECT_FALSE(box->isPausedByUser());
}

TEST_F(ScheduleBoxTest, SwitchingToAnotherRobotsOverdueScheduleRepeatsTheAnnouncement)
{
  ScheduledRobot other(QStringLiteral("Other"));
  // Both schedules are paused and behind before the box shows either, so the announcements below
  // come from setRobotId() itself. The second follows the first directly, with no "0,0" between
  // them.
  for (ScheduledRobot *each : {&robot, &other})
  {
    each->schedule()->addRoute(QStringLiteral("Lobby"), SCHEDULE_BOX_START, 60, OvQHasSchedTime::STATUS_INTERRUPTED);
    each->schedule()->setSchedulerState(true);
  }
  box->setRobotId(robot.id());
  ASSERT_EQ(announcements(), QStringList({QStringLiteral("1,0")}));

  box->setRobotId(other.id());
  EXPECT_EQ(announcements(), QStringList({QStringLiteral("1,0"), QStringLiteral("1,0")}));
  EXPECT_TRUE(box->isNotifying());
}

// Whether the operator paused a schedule belongs to that schedule's robot:
// another robot's announcement never says the operator paused it, and the
// robot the operator paused says so again when it is shown again, unless its
// scheduler resumed meanwhile.
TEST_F(ScheduleBoxTest, ThePauseOfTheOperatorStaysWithTheRobotItPaused)
{
  struct Case
  {
    const char *what;
    /// The other robot's scheduler is paused by its server, behind
    /// schedule, when the box moves on to it.
    bool isOtherBehind;
    /// After the box moved on to the other robot.
    std::function<void()> then;
    QString lastAnnouncement;
    bool isPausedByUser;
  };
  // The functions capture the fixture and not the box, because makeBox() replaces the box for each
  // case after this table is built.
  const Case cases[] = {
      {"another robot paused by its server", true, [] {}, QStringLiteral("1,0"), false},
      {"the paused robot shown again, then overdue", false,
       [this] {
         box->setRobotId(robot.id());
         setStatus(robot.schedule()->addRoute(QStringLiteral("Hall"), SCHEDULE_BOX_START),
                        OvQHasSchedTime::STATUS_OVERDUE);
       },
       QStringLiteral("1,1"), true},
      {"the paused robot resumed, then paused by its server, then shown again", false,
       [this] {
         robot.schedule()->setSchedulerState(false);
         robot.schedule()->setSchedulerState(true);
         box->setRobotId(robot.id());
       },
       QStringLiteral("1,0"), false},
  };
  // The order of the cases matters. The fixture's robot keeps its schedule throughout, and the
  // overdue "Hall" route added by the second case is what the third case has to announce when the
  // robot is shown again.
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    ScheduledRobot other(QStringLiteral("Other"));
    if (c.isOtherBehind)
    {
      other.schedule()->addRoute(QStringLiteral("Hall"), SCHEDULE_BOX_START, 60, OvQHasSchedTime::STATUS_INTERRUPTED);
      other.schedule()->setSchedulerState(true);
    }
    // The case before left this scheduler paused. Without the reset the new box would show Pause
    // pressed, and the click below would release it instead of pausing.
    robot.schedule()->setSchedulerState(false);
    makeBox();
    box->setRobotId(robot.id());
    pause()->click();
    robot.schedule()->setSchedulerState(true);
    ASSERT_TRUE(box->isPausedByUser());
    box->setRobotId(other.id());

    c.then();
    // Stops the test here if there are no announcements, since last() must not be called on an
    // empty list.
    ASSERT_FALSE(announcements().isEmpty());
    EXPECT_EQ(announcements().last(), c.lastAnnouncement);
    EXPECT_EQ(box->isPausedByUser(), c.isPausedByUser);
  }
}

// Covers both directions: a refused pause leaves the button up, and a refused resume leaves it
// pressed. The schedule is empty, so releasing Pause asks no question first.
TEST_F(ScheduleBoxTest, ASendTheRobotRefusesLeavesTheButtonAsTheSchedulerIs)
{
  box->setRobotId(robot.id());
  robot.commander().isRefusing = true;
  pause()->click();
  EXPECT_FALSE(pause()->isChecked());
  EXPECT_FALSE(box->isPausedByUser());

  robot.schedule()->setSchedulerState(true);
  pause()->click();
  EXPECT_TRUE(pause()->isChecked());
}

TEST_F(ScheduleBoxTest, ARobotWithoutAScheduleLeavesTheButtonsDisabled)
{
  ScheduledRobot withoutSchedule(QStringLiteral("Plain"), false);

  box->setRobotId(withoutSchedule.id());
  EXPECT_FALSE(pause()->isEnabled());
  EXPECT_FALSE(resume()->isEnabled());
  EXPECT_EQ(box->dayView()->scheduleData(), nullptr);

  box->setRobotId(robot.id());
  EXPECT_TRUE(pause()->isEnabled());
  EXPECT_EQ(box->dayView()->scheduleData(), robot.schedule());

  // Id 0 stands for no robot and disables both buttons, just as a robot without a schedule does.
  box->setRobotId(0);
  EXPECT_FALSE(pause()->isEnabled());
  EXPECT_FALSE(resume()->isEnabled());
}

/// A scheduled robot's commands going over a loopback connection to a
/// scripted robot server of its own, which records what it receives.
class ScheduleLink
{
public:
  /// Starts the server and the client and gives the robot a commander on
  /// the connection. Check with ASSERT_NO_FATAL_FAILURE.
  void start(ScheduledRobot &robot)
  {
    for (const char *name : {"pauseScheduler", "resumeScheduler", "marker"})
      server.offer(name);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(myClientRun.start(server.port()));
    // Held by a plain pointer because it is released with destroy() in stop(). It replaces the
    // robot's recording commander, so commands now leave through the client.
    myCommander = new OvQClientRobotCommander(robot.id(), QStringLiteral("localhost"), &myClient);
    robot.useCommander(myCommander);
  }

  // Undoes start() in reverse: the robot lets go of the commander, the commander is destroyed and
  // its deferred deletion carried out, and only then do the client it uses and the server stop. It
  // also works after a start() that failed early, when there is no commander yet.
  void stop(ScheduledRobot &robot)
  {
    robot.useCommander(nullptr);
    if (myCommander != nullptr)
      myCommander->destroy();
    myCommander = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    myClientRun.stop();
    server.stop();
  }

  /// The values of the "resumeScheduler" requests the server received, once
  /// everything the client sent before has arrived.
  std::vector<int> resumesReceived()
  {
    // The marker travels on the same connection as the resume requests and behind them, so once it
    // arrives they have arrived too. Waiting for one more than the present count keeps a marker of
    // an earlier call from ending the wait. This also makes an empty result meaningful: nothing
    // was sent, rather than not yet received.
    const size_t markers = server.onceCount("marker");
    myClient.requestOnce("marker", nullptr, true);
    EXPECT_TRUE(server.waitForOnce("marker", markers + 1));
    std::vector<int> values;
    // A request that does not carry exactly one value is reported as -1, which no case expects, so
    // a malformed request fails the comparison instead of being dropped.
    for (const RobotRequest &request : server.requestsFor("resumeScheduler"))
      values.push_back(request.data.size() == 1 ? request.data[0] : -1);
    return values;
  }

  ScriptedRobotServer server;

private:
  OvClientBase myClient;
  // Declared after the client it refers to, so that it is destroyed before it.
  LoopbackClientRun myClientRun{myClient};
  OvQClientRobotCommander *myCommander = nullptr; // released with destroy()
};

/// The box of a robot whose commands go over loopback to a scripted robot
/// server.
class ScheduleBoxOverLoopbackTest : public ScheduleBoxTest
{
protected:
  void SetUp() override
  {
    ScheduleBoxTest::SetUp();
    // A failed ASSERT inside start() returns only from start(). The wrapper makes it end this
    // SetUp() as well.
    ASSERT_NO_FATAL_FAILURE(link.start(robot));
  }

  void TearDown() override
  {
    // The box goes first, while its robot still has the commander; the connection is taken down
    // afterwards.
    ScheduleBoxTest::TearDown();
    link.stop(robot);
  }

  std::vector<int> resumesReceived() { return link.resumesReceived(); }

  ScheduleLink link;
  // Refers into the link, so it must be declared after it.
  ScriptedRobotServer &server = link.server;
};

// Resuming a paused schedule with overdue routes asks how; only Continue
// (1, every overdue route is patrolled) and Skip (0) reach the robot. Closing
// the question from its title bar is Cancel, as Escape is.
TEST_F(ScheduleBoxOverLoopbackTest, TheBehindScheduleQuestionClosedFromItsTitleBarResumesNothing)
{
  struct Case
  {
    const char *what;
    std::function<void(OvQMessageBox *)> answer;
    std::vector<int> resumes;
  };
  // The buttons are indexed as they are shown: 0 Continue, 1 Skip, 2 Cancel. The four ways of not
  // answering come first and expect no request at all, which is different from Skip, a request
  // with the value 0.
  const Case cases[] = {
      {"closed by its window's close button", &MessageBoxAnswers::closeWindow, {}},
      {"Escape",
       [](OvQMessageBox *box) {
         QTest::keyClick(box, Qt::Key_Escape);
         // Waits until the box has really closed, so that the case tests Escape and not the
         // rejection of a box left open, which is the next case.
         processEventsUntil([box] { return !box->isVisible(); });
       },
       {}},
      {"left open, then rejected", [](OvQMessageBox *) {}, {}},
      {"Cancel", [](OvQMessageBox *box) { box->button(2)->click(); }, {}},
      {"Continue", [](OvQMessageBox *box) { box->button(0)->click(); }, {1}},
      {"Skip", [](OvQMessageBox *box) { box->button(1)->click(); }, {0}},
  };
  robot.schedule()->addRoute(QStringLiteral("Lobby"), SCHEDULE_BOX_START, 60, OvQHasSchedTime::STATUS_OVERDUE);
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    // Forgets the requests of the case before, so that resumesReceived() returns only what this
    // case caused.
    server.clearPackets();
    makeBox();
    box->setRobotId(robot.id());
    robot.schedule()->setSchedulerState(true);
    ASSERT_TRUE(box->isNotifying());
    ASSERT_TRUE(resume()->isEnabled());
    QStringList texts;
    // Set before the click because the question is asked and answered within it: the hook has run
    // by the time click() returns.
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *shown) {
      texts << shown->text();
      testCase.answer(shown);
    });

    resume()->click();
    // The hook refers to locals of this pass, so it is removed before the first ASSERT that could
    // leave the test.
    OvQMessageBox::setAnswerHook(nullptr);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral("is behind schedule.")));
    EXPECT_EQ(resumesReceived(), testCase.resumes);
    // Nothing resumed: the schedule stays paused and Pause pressed.
    if (testCase.resumes.empty())
    {
      EXPECT_TRUE(pause()->isChecked());
    }
  }
}

/// Two robots, each with a schedule of its own whose commands go over
/// loopback to a scripted robot server of its own.
class ScheduleBoxTwoRobotsOverLoopbackTest : public ScheduleBoxOverLoopbackTest
{
protected:
  ScheduleBoxTwoRobotsOverLoopbackTest() : other(QStringLiteral("Other")) {}

  void SetUp() override
  {
    // The wrapper is needed at each level: without it, a failure in the base SetUp() would not
    // keep the second link from being started.
    ASSERT_NO_FATAL_FAILURE(ScheduleBoxOverLoopbackTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(otherLink.start(other));
  }

  void TearDown() override
  {
    // The base destroys the box, which may be showing the other robot, before either link is
    // stopped.
    ScheduleBoxOverLoopbackTest::TearDown();
    otherLink.stop(other);
  }

  ScheduledRobot other;
  ScheduleLink otherLink;
};

// The answer to "behind schedule" belongs to the robot it was asked about:
// the box shown on another robot meanwhile sends the resume to the robot
// asked about, and a robot lost meanwhile gets nothing, nor does any other,
// and the operator is told.
TEST_F(ScheduleBoxTwoRobotsOverLoopbackTest, TheBehindScheduleAnswerResumesTheRobotItWasAskedAboutOrNothing)
{
  struct Case
  {
    const char *what;
    bool isRobotLost;
    bool isOtherShown;
    std::vector<int> resumes;
  };
  const Case cases[] = {
      {"another robot shown meanwhile", false, true, {1}},
      {"the robot lost meanwhile", true, false, {}},
      {"the robot lost and another shown meanwhile", true, true, {}},
  };
  robot.schedule()->addRoute(QStringLiteral("Lobby"), SCHEDULE_BOX_START, 60, OvQHasSchedTime::STATUS_OVERDUE);
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    server.clearPackets();
    otherLink.server.clearPackets();
    // A case that loses the robot leaves it unregistered. The third case, for instance, starts
    // after the second has removed it and needs it back before the box can show it.
    if (OvQEnv::getIt()->getToolkit(robot.id()) == nullptr)
      OvQEnv::getIt()->addToolkit(&robot.toolkit());
    makeBox();
    box->setRobotId(robot.id());
    robot.schedule()->setSchedulerState(true);
    ASSERT_TRUE(box->isNotifying());
    // Runs while the question is open, so the robot is lost or the box moved on after the question
    // was asked but before Continue is pressed.
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *shown) {
      if (testCase.isRobotLost)
        OvQEnv::getIt()->removeToolkit(robot.id());
      if (testCase.isOtherShown)
        box->setRobotId(other.id());
      shown->button(0)->click();
    });

    resume()->click();
    OvQMessageBox::setAnswerHook(nullptr);
    EXPECT_EQ(resumesReceived(), testCase.resumes);
    // Checked in every case: the other robot must get nothing, whether or not it is the one shown
    // when the answer comes.
    EXPECT_EQ(otherLink.resumesReceived(), std::vector<int>());
    if (testCase.isOtherShown)
    {
      EXPECT_EQ(box->robotId(), other.id());
      EXPECT_FALSE(pause()->isChecked()) << "the other robot's scheduler runs";
    }

    // Taken in every case, so a notice that appears when the resume was sent fails the test too.
    // The robot's name is compared unescaped here, unlike in the question.
    const QStringList told = MessageBoxAnswers::takeShownNotices(QStringLiteral("commandNotSentBox"));
    if (testCase.isRobotLost)
      EXPECT_EQ(told, QStringList({QStringLiteral("Robot R2 <i>x</i> was disconnected after the question was asked."
                                                  "\n\n\"Resume scheduling\" was not sent to robot R2 <i>x</i>.")}));
    else
      EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('|')).toStdString();
  }
}

} // namespace
