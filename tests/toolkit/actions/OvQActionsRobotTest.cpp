/*
 * Tests of the robot action set OvQActionsRobot against robots made up in the test. An
 * ActionsRobot registers itself with OvQEnv under its id, offers commands through a recording
 * commander and holds the status, docking and audio data that the set reads back through the
 * toolkit. A test prepares its robots, makes the set with makeActions(), then triggers actions or
 * changes the data, and compares the recorded command strings and the state of the actions. Status
 * and docking changes reach the set through posted events, so they must be delivered before
 * anything is checked. The environment and the preferences are shared by the whole program, so
 * what a test changes there is put back afterwards.
 */
#include "OvQActionsRobot.h"

#include "MessageBoxAnswers.h"
#include "OvQAction.h"
#include "OvQAudioData.h"
#include "OvQCheckBox.h"
#include "OvQDockingStatusData.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQLocationUserPrefs.h"
#include "OvQMapData.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotStatusProducer.h"
#include "OvQDockingStatusProducer.h"
#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "SimpleCommander.h"
#include "TempDir.h"
#include "TestCommandedRobot.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

typedef OvQRobotCommands C;
// Pointers to member functions let one table of cases name the getter or availability test to
// call, as in (actions.get()->*c.get)().
typedef OvQAction *(OvQActionsRobot::*Getter)();
typedef bool (OvQActionsRobot::*AvailabilityTest)();

/// Audio data whose abilities the test sets.
class SettableAudio : public OvQAudioData
{
public:
  SettableAudio(int robotId, bool canListenNow, bool canTalkNow)
    : OvQAudioData(robotId), myCanListen(canListenNow), myCanTalk(canTalkNow)
  {
  }
  bool canListen() override { return myCanListen; }
  bool canTalk() override { return myCanTalk; }

private:
  bool myCanListen;
  bool myCanTalk;
};

/// A robot in the environment's registry for as long as it lives, with a
/// recording commander (unless made without) and the status, docking and
/// audio data the test gives it.
class ActionsRobot
{
public:
  // Without a commander the toolkit hands out null, although myCommander still exists; commander()
  // then reaches an object that the action set cannot see.
  ActionsRobot(int robotId, const QString &name, bool hasCommander = true)
    : myCommander(robotId), myToolkit(robotId, name, hasCommander ? &myCommander : nullptr)
  {
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~ActionsRobot()
  {
    // The robot leaves the registry before its members go, and events still queued are delivered
    // while the data they may concern exists. The id may already have been unregistered by the
    // test, as in the stop-all test whose asked robot disappears.
    OvQEnv::getIt()->removeToolkit(myToolkit.robotId());
    processPostedEvents();
  }

  ActionsRobot(const ActionsRobot &) = delete;
  ActionsRobot &operator=(const ActionsRobot &) = delete;

  int id() const { return myToolkit.robotId(); }
  SimpleCommander &commander() { return myCommander; }
  TestRobotToolkit &toolkit() { return myToolkit; }

  /// Offers the commands, enabled.
  void offer(const std::vector<int> &commandIds)
  {
    // Sets the starting state, before the set under test is bound; tests announce later changes
    // with the commander's report() instead.
    for (int commandId : commandIds)
      myCommander.setState(commandId, true);
  }
  /// Offers every command of the robot actions, enabled.
  void offerAll()
  {
    offer({C::STOP, C::HOME, C::FOLLOW, C::WANDER, C::TOUR_GOALS, C::DOCK, C::UNDOCK, C::RATIO_DRIVE,
           C::GO_TO_GOAL, C::CANCEL_WAIT, C::CANCEL_PAUSE, C::SET_HERE_GOAL, C::STOP_ALL_ROBOTS});
  }

  /// Status data offering nothing yet, initialized as by the server's first
  /// report.
  OvQRobotStatusData *addStatus()
  {
    // A second call replaces the data, so a pointer returned earlier dangles from then on. The
    // data gets the address of a producer held by this object.
    myToolkit.status = std::make_unique<OvQRobotStatusData>(id(), &myStatusProducer);
    myToolkit.status->setInitialized(true);
    return myToolkit.status.get();
  }
  OvQDockingStatusData *addDocking()
  {
    myToolkit.docking = std::make_unique<OvQDockingStatusData>(id(), &myDockingProducer);
    return myToolkit.docking.get();
  }
  SettableAudio *addAudio(bool canListen, bool canTalk = false)
  {
    myToolkit.audio = std::make_unique<SettableAudio>(id(), canListen, canTalk);
    return myToolkit.audio.get();
  }

private:
  // Hands the test's own objects to the code under test. The status, docking and audio getters
  // return null until the matching add function has been called, which is how a test gets a robot
  // without such data.
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, OvQRobotCommander *commander)
      : TestRobotToolkit(robotId, name), myCommander(commander)
    {
    }
    OvQRobotCommander *getRobotCommander() override { return myCommander; }
    OvQRobotStatusData *getRobotStatusData() override { return status.get(); }
    OvQDockingStatusData *getDockingStatusData() override { return docking.get(); }
    OvQAudioData *getAudioData() override { return audio.get(); }

    std::unique_ptr<OvQRobotStatusData> status;
    std::unique_ptr<OvQDockingStatusData> docking;
    std::unique_ptr<SettableAudio> audio;

  private:
    // Not owned: points to the commander of the enclosing ActionsRobot, or is null for a robot
    // without one.
    OvQRobotCommander *myCommander;
  };

  // The subjects recount their observers only while they have a producer.
  CountingProducer<OvQRobotStatusProducer> myStatusProducer;
  CountingProducer<OvQDockingStatusProducer> myDockingProducer;
  // Declared before the toolkit, which takes its address during construction.
  SimpleCommander myCommander;
  // Declared last and so destroyed first: the status and docking data it owns go before the
  // producers they were given, and the commander outlives the pointer to it.
  Toolkit myToolkit;
};

/// The icons of the continue action, each of its own colour, in an icon
/// folder of the test's; the environment's folder comes back afterwards.
class ContinueIcons
{
public:
  // The three colours only have to differ from each other, so that one pixel tells which icon an
  // action shows.
  static QColor continueColor() { return QColor(20, 160, 40); }
  static QColor waitColor() { return QColor(20, 40, 200); }
  static QColor pauseColor() { return QColor(230, 140, 20); }

  // The old path is stored before the body replaces it, and the files are written before the path
  // points to them. Make this object before the action set, so that the set finds these icons.
  ContinueIcons() : myDir("actions-icons"), myOldIconPath(OvQEnv::getIt()->getIconPath())
  {
    write("continue.png", continueColor());
    write("cancel_wait.png", waitColor());
    write("cancel_pause.png", pauseColor());
    // The path ends in a slash because file names are appended to it directly.
    OvQEnv::getIt()->setIconPath(QString::fromStdString(myDir.path()) + "/");
  }
  ~ContinueIcons() { OvQEnv::getIt()->setIconPath(myOldIconPath); }

  // One pixel is enough because write() fills the whole image with one colour. An icon that could
  // not be loaded gives an invalid QColor, which equals none of the three colours, so the
  // comparison fails instead of crashing.
  static QColor colorOf(const QIcon &icon)
  {
    const QImage image = icon.pixmap(QSize(8, 8)).toImage();
    return image.isNull() ? QColor() : image.pixelColor(4, 4);
  }

private:
  void write(const QString &fileName, const QColor &color)
  {
    const QString folder = QString::fromStdString(myDir.path()) + "/robot/";
    // Creates the missing parent folders too, and succeeds when the folder is already there, as it
    // is for the second and third icon.
    QDir().mkpath(folder);
    // An opaque format saved as PNG, which is lossless, brings back exactly the colour written, so
    // the tests can compare for equality.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    image.save(folder + fileName, "PNG");
  }

  // Declared before the old path, but the destructor body has already put the environment's path
  // back by the time the folder object is destroyed.
  TempDir myDir;
  QString myOldIconPath;
};

/// The robot actions of robot ROBOT_ID ("Alpha"), with a dialog parent of
/// the test's. The nearest goal name, the optional messages and the pause
/// confirmation of the program's preferences are put back afterwards.
class RobotActionsTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 341;
  // Tests that need more robots count up from here, so the ids above it must stay free: the
  // largest stop-all test uses up to OTHER_ROBOT_ID + 6.
  static constexpr int OTHER_ROBOT_ID = 342;

  // The program's values are read in the initializer list, before the body overwrites them.
  // Clearing the optional messages makes each question appear again, whatever an earlier test
  // ticked away.
  RobotActionsTest()
    : myOldGoalName(location()->getNearestGoalName()),
      myOldPauseConfirm(commanderPrefs()->isConfirmCommand(C::CANCEL_PAUSE))
  {
    OvQOptionalMessageBox::resetShowMessages();
    commanderPrefs()->setConfirmCommand(C::CANCEL_PAUSE, true);
  }
  ~RobotActionsTest() override
  {
    // The set goes first, so that it does not react to the preferences being put back below.
    actions.reset();
    location()->setNearestGoalName(myOldGoalName);
    commanderPrefs()->setConfirmCommand(C::CANCEL_PAUSE, myOldPauseConfirm);
    OvQOptionalMessageBox::resetShowMessages();
    processPostedEvents();
  }

  static OvQLocationUserPrefs *location() { return OvQEnv::getIt()->getLocationUserPrefs(); }
  static OvQRobotCommanderUserPrefs *commanderPrefs() { return OvQRobotCommander::getUserPrefs(true); }

  /// The set for the robot, not following the current robot; setRobotId()
  /// is called when bind is set.
  OvQActionsRobot *makeActions(int robotId = ROBOT_ID, bool bind = true)
  {
    // The set gets two different parents: boxes are made under dialogParent, actions under owner.
    // A previous set is destroyed only after the new one has been constructed, so loops that need
    // just one at a time call actions.reset() themselves.
    actions = std::make_unique<OvQActionsRobot>(robotId, &dialogParent, &owner, false);
    // With bind false a test can create the actions first and call setRobotId() afterwards, so
    // that the binding covers actions that already exist.
    if (bind)
      actions->setRobotId(robotId);
    processPostedEvents();
    return actions.get();
  }

  /// The pause box, once made.
  OvQOptionalMessageBox *pauseBox()
  {
    // Null until the first pause that shows the box; afterwards the same box is hidden and shown
    // again, so tests check isVisible() as well.
    return dialogParent.findChild<OvQOptionalMessageBox *>(QStringLiteral("PauseMessageBox"));
  }
  // The timer is a child of the set, so this needs a set to exist. Null as long as the set has
  // made no timer.
  QTimer *blinkTimer() { return actions->findChild<QTimer *>(QStringLiteral("RobotActionsTimer")); }

  /// Status values as the server reports them, delivered to the set.
  static void report(OvQRobotStatusData *status, int waitValue, int pauseValue)
  {
    // In the tests 0 stands for not waiting, a positive number for a timed wait and WAIT_UNLIMITED
    // for one without end. Both values are set before the events run, so the set sees them
    // together.
    status->setWaitState(OvQRobotStatusData::STATUS_WAIT, waitValue);
    status->setWaitState(OvQRobotStatusData::STATUS_PAUSE, pauseValue);
    processPostedEvents();
  }

  /// As report(), but delivers only the status event: no timer fires, so a
  /// test that ticks the blink timer itself counts every tick.
  static void reportWithoutTimers(OvQRobotStatusData *status, int waitValue, int pauseValue)
  {
    status->setWaitState(OvQRobotStatusData::STATUS_WAIT, waitValue);
    status->setWaitState(OvQRobotStatusData::STATUS_PAUSE, pauseValue);
    QCoreApplication::sendPostedEvents();
  }

  // Declared first and so destroyed last: the robot is still registered while the set, the boxes
  // and the actions go.
  ActionsRobot robot{ROBOT_ID, QStringLiteral("Alpha")};
  // Parent of the actions. It outlives the set, and the actions with it.
  QObject owner;
  QWidget dialogParent;
  std::unique_ptr<OvQActionsRobot> actions;

private:
  QString myOldGoalName;
  bool myOldPauseConfirm;
};

// --- Continue ---

TEST_F(RobotActionsTest, ContinueCancelsWhatTheStatusReportsAndBothWithoutStatus)
{
  // One status report and the commands that Continue must send for it, in the order of sending.
  struct Case
  {
    const char *name;
    bool hasStatus;
    bool hasWait;
    int waitValue;
    bool hasPause;
    int pauseValue;
    QStringList expected;
  };
  // "26" cancels a wait and "27" a pause. With a wait of 5 and a pause of -1 the pause is
  // cancelled first, giving 27 then 26. When nothing offered is waiting, both go out in the
  // opposite order, 26 then 27. In the last row the values 7 and -1 do not count, because neither
  // channel is marked available.
  const std::vector<Case> cases = {
      {"no status data", false, false, 0, false, 0, {"26", "27"}},
      {"only a pause", true, false, 0, true, -1, {"27"}},
      {"a timed wait", true, true, 12, false, 0, {"26"}},
      {"an unlimited wait", true, true, -1, true, 0, {"26"}},
      {"a pause and a wait", true, true, 5, true, -1, {"27", "26"}},
      {"neither waiting", true, true, 0, true, 0, {"26", "27"}},
      {"values of channels not offered", true, false, 7, false, -1, {"26", "27"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ActionsRobot target(OTHER_ROBOT_ID, QStringLiteral("Bravo"));
    // Every command is offered, so the status alone decides what is sent.
    target.offerAll();
    if (c.hasStatus)
    {
      OvQRobotStatusData *status = target.addStatus();
      status->setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, c.hasWait);
      status->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, c.hasPause);
      status->setWaitState(OvQRobotStatusData::STATUS_WAIT, c.waitValue);
      status->setWaitState(OvQRobotStatusData::STATUS_PAUSE, c.pauseValue);
    }
    // As the pause box's Continue does: the action itself is enabled only
    // while the robot waits.
    makeActions(OTHER_ROBOT_ID)->handleCancelWait();
    EXPECT_EQ(c.expected, target.commander().commands);
    // The set goes before the target robot, which leaves the registry at the end of this pass and
    // makes room for the next one under the same id.
    actions.reset();
  }
}

// Robot 999 is not registered. The failed check is only logged, so the call returns and the test
// can look at both the message and the untouched robot.
TEST_F(RobotActionsTest, ContinueWithoutAToolkitSendsNothing)
{
  QtMessageCapture messages;
  makeActions(999)->handleCancelWait();
  EXPECT_TRUE(robot.commander().commands.isEmpty());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"toolkit != NULL\"")));
}

// --- Wait and pause ---

TEST_F(RobotActionsTest, AContinueActionMadeBeforeAnyChangeKeepsItsOwnStateAndIcon)
{
  ContinueIcons icons;
  robot.offerAll();
  OvQRobotStatusData *status = robot.addStatus();
  status->setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  // Reported before the set exists, so this is where the set starts from and not a change it has
  // to handle.
  report(status, 0, 0);
  // makeActions() has bound the set before the action is created. The action comes out enabled
  // with the continue icon although nobody waits.
  OvQAction *action = makeActions()->getCancelWaitAction();
  EXPECT_TRUE(action->isEnabled());
  EXPECT_EQ(ContinueIcons::continueColor(), ContinueIcons::colorOf(action->icon()));

  // The pause value 1 belongs to a channel not marked available. It is a change, so the action is
  // worked out anew, but it is no pause: the result is disabled, with the wait icon.
  report(status, 0, 1);
  EXPECT_FALSE(action->isEnabled());
  EXPECT_EQ(ContinueIcons::waitColor(), ContinueIcons::colorOf(action->icon()));
}

// Follows one pause from start to end: the action goes on, the timer blinks, the box opens,
// Continue sends the command, and the next report takes it all back.
TEST_F(RobotActionsTest, APauseBlinksTheContinueActionAndShowsThePauseBox)
{
  ContinueIcons icons;
  robot.offerAll();
  OvQRobotStatusData *status = robot.addStatus();
  status->setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  status->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
  report(status, 0, 0);
  makeActions();
  OvQAction *action = actions->getCancelWaitAction();
  EXPECT_FALSE(action->isEnabled());
  EXPECT_EQ(nullptr, pauseBox());

  reportWithoutTimers(status, 0, OvQRobotStatusData::WAIT_UNLIMITED);
  EXPECT_TRUE(action->isEnabled());
  ASSERT_NE(nullptr, blinkTimer());
  EXPECT_TRUE(blinkTimer()->isActive());
  EXPECT_EQ(OvQActionsRobot::BLINK_INTERVAL_MS, blinkTimer()->interval());
  ASSERT_NE(nullptr, pauseBox());
  EXPECT_TRUE(pauseBox()->isVisible());
  // The box must leave the rest of the program usable, since the same Continue is also on the
  // robot toolbar.
  EXPECT_FALSE(pauseBox()->isModal());
  EXPECT_EQ(OvQEnv::getIt()->getAppName() + " - Robot Paused", pauseBox()->windowTitle());
  EXPECT_EQ(QStringLiteral("The robot is paused.  It will remain at its\ncurrent position until the "
                           "Continue button\n(below, or on the robot toolbar) is clicked."),
            pauseBox()->text());
  EXPECT_EQ(QStringLiteral("&Continue"), pauseBox()->buttonText(0));
  // A null text for the second button means that the box has Continue and nothing else.
  EXPECT_TRUE(pauseBox()->buttonText(1).isNull());

  // 17 ticks: the icons take turns, beginning and ending with the pause
  // icon, and then the timer stops.
  std::vector<QColor> seen;
  // The ticks are made by calling the slot directly, and no events run in the loop, so no real
  // timeout can slip in between. The timer must still run before each tick and have stopped after
  // the last.
  for (int tick = 0; tick < OvQActionsRobot::BLINK_TICK_COUNT; ++tick)
  {
    ASSERT_TRUE(blinkTimer()->isActive()) << "tick " << tick;
    actions->handleTimeout();
    seen.push_back(ContinueIcons::colorOf(action->icon()));
  }
  EXPECT_FALSE(blinkTimer()->isActive());
  // Counted from 0, even ticks show the pause icon and odd ones the wait icon; with 17 ticks the
  // last is number 16, an even one, so blinking ends on the pause icon.
  for (size_t tick = 0; tick < seen.size(); ++tick)
    EXPECT_EQ(tick % 2 == 0 ? ContinueIcons::pauseColor() : ContinueIcons::waitColor(), seen[tick])
        << "tick " << tick;

  // The box's Continue cancels the pause.
  pauseBox()->button(0)->click();
  // Just 27: the wait value is 0, so there is no wait to cancel beside the pause.
  EXPECT_EQ(QStringList{"27"}, robot.commander().commands);

  // The pause ends: the wait icon, no box, no blinking.
  report(status, 0, 0);
  EXPECT_FALSE(action->isEnabled());
  EXPECT_EQ(ContinueIcons::waitColor(), ContinueIcons::colorOf(action->icon()));
  EXPECT_FALSE(pauseBox()->isVisible());
  EXPECT_FALSE(blinkTimer()->isActive());

  // A timed wait enables the action without box or blinking.
  report(status, 30, 0);
  EXPECT_TRUE(action->isEnabled());
  EXPECT_FALSE(pauseBox()->isVisible());
  EXPECT_FALSE(blinkTimer()->isActive());

  // The box writes a flag of the set's: it goes with the set.
  QPointer<OvQOptionalMessageBox> box = pauseBox();
  // The box is a child of dialogParent, which is still alive, so a cleared QPointer shows that the
  // set itself deleted the box. No events run in between, so the deletion has to be immediate.
  actions.reset();
  EXPECT_TRUE(box.isNull());
}

TEST_F(RobotActionsTest, RepeatedEqualStatusChangesNothing)
{
  ContinueIcons icons;
  robot.offerAll();
  OvQRobotStatusData *status = robot.addStatus();
  status->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
  // The robot is already paused when the set is made, so binding alone has to bring up the box.
  report(status, 0, OvQRobotStatusData::WAIT_UNLIMITED);
  makeActions();
  OvQAction *action = actions->getCancelWaitAction();
  ASSERT_NE(nullptr, pauseBox());
  ASSERT_TRUE(pauseBox()->isVisible());

  // Blinking done, box put away by the operator.
  for (int tick = 0; tick < 4; ++tick)
    actions->handleTimeout();
  // Four ticks do not finish the blinking, so the timer is stopped by hand; if it runs again
  // later, the set has restarted it.
  blinkTimer()->stop();
  pauseBox()->hide();
  // Read from the action instead of worked out from the four ticks, because makeActions() runs
  // events and the timer may have ticked there already.
  const QColor shown = ContinueIcons::colorOf(action->icon());

  // Another change of the status data with the same wait values.
  status->setBusy(true);
  status->setMotorsState(2);
  processPostedEvents();
  EXPECT_FALSE(pauseBox()->isVisible());
  EXPECT_FALSE(blinkTimer()->isActive());
  EXPECT_EQ(shown, ContinueIcons::colorOf(action->icon()));
  EXPECT_TRUE(action->isEnabled());
}

TEST_F(RobotActionsTest, ThePauseBoxFollowsThePauseConfirmation)
{
  robot.offerAll();
  OvQRobotStatusData *status = robot.addStatus();
  status->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
  report(status, 0, 0);
  commanderPrefs()->setConfirmCommand(C::CANCEL_PAUSE, true);
  makeActions()->getCancelWaitAction();

  report(status, 0, OvQRobotStatusData::WAIT_UNLIMITED);
  ASSERT_NE(nullptr, pauseBox());
  ASSERT_TRUE(pauseBox()->isVisible());
  ASSERT_NE(nullptr, pauseBox()->doNotShowCheckBox());
  // Ticking the box changes the preference at once, before the box is closed.
  pauseBox()->doNotShowCheckBox()->setChecked(true);
  EXPECT_FALSE(commanderPrefs()->isConfirmCommand(C::CANCEL_PAUSE));

  // The pause has to end and begin again, because an unchanged pause is not handled a second time.
  report(status, 0, 0);
  EXPECT_FALSE(pauseBox()->isVisible());
  report(status, 0, OvQRobotStatusData::WAIT_UNLIMITED);
  EXPECT_FALSE(pauseBox()->isVisible());
  // The preference silences the box only; the action still blinks.
  EXPECT_TRUE(blinkTimer()->isActive());

  // Asked for again in the preferences, the next pause shows it.
  commanderPrefs()->setConfirmCommand(C::CANCEL_PAUSE, true);
  report(status, 0, 0);
  report(status, 0, OvQRobotStatusData::WAIT_UNLIMITED);
  EXPECT_TRUE(pauseBox()->isVisible());
}

TEST_F(RobotActionsTest, ARobotWithoutStatusEndsThePauseShownForTheRobotBefore)
{
  robot.offerAll();
  OvQRobotStatusData *status = robot.addStatus();
  status->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
  report(status, 0, OvQRobotStatusData::WAIT_UNLIMITED);
  // This robot offers every command but has no status data, so nothing can report that its pause
  // is over.
  ActionsRobot other(OTHER_ROBOT_ID, QStringLiteral("Bravo"));
  other.offerAll();
  OvQAction *action = makeActions()->getCancelWaitAction();
  ASSERT_NE(nullptr, pauseBox());
  ASSERT_TRUE(pauseBox()->isVisible());

  // The box's Continue must never reach a robot that is not paused.
  actions->setRobotId(OTHER_ROBOT_ID);
  // Checked without running events: the switch itself has to end the pause, since the new robot
  // will send no status to do it.
  EXPECT_FALSE(pauseBox()->isVisible());
  EXPECT_FALSE(blinkTimer()->isActive());
  // Disabled although the robot offers the command, because no wait is known for it.
  EXPECT_FALSE(action->isEnabled());

  // Back on the paused robot, its pause counts again.
  actions->setRobotId(ROBOT_ID);
  processPostedEvents();
  EXPECT_TRUE(action->isEnabled());
  EXPECT_TRUE(pauseBox()->isVisible());
  EXPECT_TRUE(blinkTimer()->isActive());
}

// --- Come here ---

TEST_F(RobotActionsTest, AnEmptyNearestGoalDisablesComeHereAndANameBindsItToGoToGoal)
{
  robot.offerAll();
  location()->setNearestGoalName(QString());
  OvQAction *action = makeActions()->getComeHereAction();
  // Binds again now that the action exists; makeActions() had bound the set before it was created.
  actions->setRobotId(ROBOT_ID);
  EXPECT_FALSE(action->isEnabled());
  // Unbound: the robot enabling its command does not enable it.
  robot.commander().report(C::GO_TO_GOAL, true);
  EXPECT_FALSE(action->isEnabled());

  // Naming a goal takes effect at once, with no events run: the action is bound to the go-to-goal
  // command and takes over its present state, which is enabled.
  location()->setNearestGoalName(QStringLiteral("Lobby"));
  EXPECT_TRUE(action->isEnabled());
  robot.commander().report(C::GO_TO_GOAL, false);
  EXPECT_FALSE(action->isEnabled());
  robot.commander().report(C::GO_TO_GOAL, true);
  EXPECT_TRUE(action->isEnabled());

  location()->setNearestGoalName(QString());
  EXPECT_FALSE(action->isEnabled());
}

TEST_F(RobotActionsTest, ComeHereWithoutAGoalNameWarnsAndDisablesTheAction)
{
  robot.offerAll();
  location()->setNearestGoalName(QString());
  OvQAction *action = makeActions()->getComeHereAction();
  // Enabled by force, so that the check at the end shows the handler itself switching it off.
  action->setEnabled(true);
  // Answers each box by pressing the button with this index, here OK, and counts the boxes shown.
  MessageBoxAnswers answers(0);
  actions->handleComeHere();
  ASSERT_EQ(1, answers.count());
  EXPECT_EQ(OvQEnv::getIt()->getAppName(), answers.lastCaption());
  EXPECT_EQ(QStringLiteral("The \"Come Here\" feature requires a defined nearest goal name.\n\nTo "
                           "configure this installation of %1, please select Main Menu, Tools, "
                           "Preferences... and click on the Computer ID tab.")
                .arg(OvQEnv::getIt()->getAppName()),
            answers.lastText());
  EXPECT_EQ(QStringList{"OK"}, answers.lastButtons());
  EXPECT_FALSE(action->isEnabled());
  EXPECT_TRUE(robot.commander().commands.isEmpty());
}

TEST_F(RobotActionsTest, ComeHereSendsTheRobotToAGoalOfItsMapAndOtherwiseNamesTheGoalAsWritten)
{
  robot.offerAll();
  OvQMapData map;
  ASSERT_TRUE(map.addObject(QStringLiteral("Goal"), new OvQGoalData(QStringLiteral("Lobby"), 0, 0, false, 0.0),
                            false, true));
  // The map is local to the test while the robot outlives it, so the pointer is taken away again
  // in the last line.
  robot.toolkit().setMapData(&map);
  makeActions();
  MessageBoxAnswers answers(0);

  location()->setNearestGoalName(QStringLiteral("Lobby"));
  actions->getComeHereAction()->trigger();
  // The command id comes first, then the goal name as its argument.
  EXPECT_EQ(QStringList{"10 Lobby"}, robot.commander().commands);
  EXPECT_EQ(0, answers.count());

  // A goal the map lacks, named with markup characters: they show as
  // written, inside the box's own markup.
  const QString goal = QStringLiteral("<b>Dock</b> & more");
  location()->setNearestGoalName(goal);
  actions->getComeHereAction()->trigger();
  // The list is unchanged from the first trigger, so the second one sent nothing.
  EXPECT_EQ(QStringList{"10 Lobby"}, robot.commander().commands);
  ASSERT_EQ(1, answers.count());
  const QString text = answers.lastText();
  // The raw name must not appear in the markup. If it did, its tags would be taken as formatting
  // and the operator would read "Dock & more" in place of the name as entered.
  EXPECT_FALSE(text.contains(goal));
  // Rendering the markup and taking the plain text back gives what the operator sees, with the
  // escaped characters turned back into the written ones.
  QTextDocument shown;
  shown.setHtml(text);
  EXPECT_EQ(QStringLiteral("The robot cannot come here because the nearest goal, %1, is not defined "
                           "in the current map.\nTo change the nearest goal name, please select Main "
                           "Menu, Tools, Preferences... and click on the Computer ID tab.")
                .arg(goal),
            shown.toPlainText());
  robot.toolkit().setMapData(nullptr);
}

// --- Stop all ---

class StopAllTest : public RobotActionsTest
{
protected:
  // The fixture's robot is initialized as well, since stopping robots one by one skips those that
  // are not.
  StopAllTest()
  {
    robot.offerAll();
    robot.toolkit().setInit(true);
    processPostedEvents();
  }

  /// An initialized robot (unless told otherwise) offering stop, enabled or
  /// not; without a commander when hasCommander is false.
  ActionsRobot &addRobot(int id, const QString &name, bool offersStop, bool isStopEnabled,
                         bool hasCommander = true, bool isInitialized = true)
  {
    // Held by pointer, so the references returned stay valid when the vector grows.
    others.push_back(std::make_unique<ActionsRobot>(id, name, hasCommander));
    ActionsRobot &added = *others.back();
    // A robot that does not offer stop differs from one that offers it disabled: isStopEnabled
    // counts only with offersStop.
    if (offersStop)
      added.commander().setState(C::STOP, isStopEnabled);
    if (isInitialized)
      added.toolkit().setInit(true);
    processPostedEvents();
    return added;
  }

  // Belongs to the derived fixture, so these robots are destroyed before the base destructor
  // resets the set.
  std::vector<std::unique_ptr<ActionsRobot>> others;
};

// The current robot offers stop-all, so the single request 36 goes to it, and Bravo gets no
// command of its own.
TEST_F(StopAllTest, AServerThatStopsAllRobotsGetsOneRequest)
{
  ActionsRobot &bravo = addRobot(OTHER_ROBOT_ID, QStringLiteral("Bravo"), true, true);
  makeActions();
  MessageBoxAnswers answers(0);
  actions->getStopAllRobotsAction()->trigger();
  ASSERT_EQ(1, answers.count());
  EXPECT_EQ(QStringLiteral("Stop <b>all</b> robots?"), answers.lastText());
  EXPECT_EQ(OvQEnv::getIt()->getAppName(), answers.lastCaption());
  EXPECT_EQ((QStringList{"Yes", "No"}), answers.lastButtons());
  EXPECT_EQ(QStringList{"36"}, robot.commander().commands);
  EXPECT_TRUE(bravo.commander().commands.isEmpty());
}

// Each robot stands for one case. Alpha, Bravo and Hotel can stop; Charlie's stop is disabled,
// Delta has no commander, Echo does not offer stop, Golf's commander refuses the command, and
// Foxtrot is not initialized.
TEST_F(StopAllTest, OtherwiseEveryInitializedRobotThatCanStopIsStoppedAndTheOthersAreLoggedByName)
{
  ActionsRobot &bravo = addRobot(OTHER_ROBOT_ID, QStringLiteral("Bravo"), true, true);
  ActionsRobot &charlie = addRobot(OTHER_ROBOT_ID + 1, QStringLiteral("Charlie"), true, false);
  addRobot(OTHER_ROBOT_ID + 2, QStringLiteral("Delta"), false, false, false);
  ActionsRobot &echo = addRobot(OTHER_ROBOT_ID + 3, QStringLiteral("Echo"), false, false);
  ActionsRobot &foxtrot = addRobot(OTHER_ROBOT_ID + 4, QStringLiteral("Foxtrot"), true, true, true, false);
  ActionsRobot &golf = addRobot(OTHER_ROBOT_ID + 5, QStringLiteral("Golf"), true, true);
  golf.commander().isRefusing = true;
  // The current robot is one whose server does not stop all robots.
  ActionsRobot &hotel = addRobot(OTHER_ROBOT_ID + 6, QStringLiteral("Hotel"), true, true);
  // Hotel offers stop but not stop-all, which forces the robots to be stopped one by one. Alpha's
  // own stop-all does not matter, as Alpha is not the current robot.
  makeActions(hotel.id());

  QtMessageCapture messages;
  MessageBoxAnswers answers(0);
  actions->handleStopAllRobots();
  // One question covers all the robots, however many are stopped.
  EXPECT_EQ(1, answers.count());
  EXPECT_EQ(QStringList{"0"}, robot.commander().commands);
  EXPECT_EQ(QStringList{"0"}, bravo.commander().commands);
  EXPECT_EQ(QStringList{"0"}, hotel.commander().commands);
  EXPECT_TRUE(charlie.commander().commands.isEmpty());
  EXPECT_TRUE(echo.commander().commands.isEmpty());
  EXPECT_TRUE(foxtrot.commander().commands.isEmpty());

  const QStringList warnings = messages.messages(QtWarningMsg);
  // The space after the name in the filter makes it match the whole name. One warning per robot is
  // expected.
  for (const char *name : {"Charlie", "Delta", "Echo", "Golf"})
    EXPECT_EQ(1, warnings.filter(QStringLiteral("could not stop %1 ").arg(QLatin1String(name))).size())
        << name;
  // Foxtrot is passed over in silence: it is neither stopped nor reported as a failure.
  for (const char *name : {"Alpha", "Bravo", "Foxtrot", "Hotel"})
    EXPECT_TRUE(warnings.filter(QStringLiteral("could not stop %1 ").arg(QLatin1String(name))).isEmpty())
        << name;
}

TEST_F(StopAllTest, NoSendsNothingAndNotShowingTheQuestionAgainStopsAtOnce)
{
  makeActions();
  {
    // Index 1 is No. The block ends this answering object before the test installs a hook of its
    // own.
    MessageBoxAnswers answers(1);
    actions->handleStopAllRobots();
    EXPECT_EQ(1, answers.count());
    EXPECT_TRUE(robot.commander().commands.isEmpty());
  }

  // Ticking "Do not show this message again" leaves only Yes.
  bool wasNoEnabled = true;
  // The hook runs while the question is open. It ticks the check box first and then looks at No,
  // so it sees the state that the tick has caused.
  OvQMessageBox::setAnswerHook([&wasNoEnabled](OvQMessageBox *box) {
    ASSERT_NE(nullptr, box->doNotShowCheckBox());
    box->doNotShowCheckBox()->setChecked(true);
    wasNoEnabled = box->button(1)->isEnabled();
    box->button(0)->click();
  });
  actions->handleStopAllRobots();
  // The hook refers to a local variable of this test, so it must be removed before the test ends.
  OvQMessageBox::setAnswerHook(nullptr);
  EXPECT_FALSE(wasNoEnabled);
  EXPECT_EQ(QStringList{"36"}, robot.commander().commands);
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(QStringLiteral("/stopAllRobots")));

  // Would answer No if a question came up. The count of 0 and the second 36 show that the robots
  // are stopped without asking.
  MessageBoxAnswers answers(1);
  actions->handleStopAllRobots();
  EXPECT_EQ(0, answers.count());
  EXPECT_EQ((QStringList{"36", "36"}), robot.commander().commands);
}

// While the question is open the set moves on to another current robot that
// also stops all robots itself: the one request goes to the robot the
// question was asked on while it is there; once it is gone, every robot left
// is stopped on its own.
TEST_F(StopAllTest, TheAnswerIsForTheRobotItWasAskedOnAndEveryRobotIsStoppedOnceThatOneIsGone)
{
  struct Case
  {
    const char *name;
    bool isAskedRobotGone;
  };
  const Case cases[] = {{"asked robot stays", false}, {"asked robot gone", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Destroys the robot of the case before, which frees its id for the new one. Alpha lives
    // through both cases, so its recorded commands are cleared by hand.
    others.clear();
    robot.commander().commands.clear();
    ActionsRobot &asked = addRobot(OTHER_ROBOT_ID, QStringLiteral("Bravo"), true, true);
    asked.offer({C::STOP_ALL_ROBOTS});
    makeActions(asked.id());
    // Runs inside handleStopAllRobots(), between the question and its answer. Removing the toolkit
    // only unregisters the robot; the object stays, so its commands can still be checked below.
    OvQMessageBox::setAnswerHook([this, &asked, &c](OvQMessageBox *box) {
      if (c.isAskedRobotGone)
        OvQEnv::getIt()->removeToolkit(asked.id());
      // Alpha becomes the current robot in both cases, so sending the request to whichever robot
      // is current at the answer would go wrong in both.
      actions->setRobotId(ROBOT_ID);
      box->button(0)->click();
    });
    actions->handleStopAllRobots();
    OvQMessageBox::setAnswerHook(nullptr);

    // If the asked robot stays, it gets 36 and Alpha nothing. If it is gone, Alpha gets the plain
    // stop 0 and not 36, although it offers stop-all itself.
    EXPECT_EQ(c.isAskedRobotGone ? QStringList() : QStringList{"36"}, asked.commander().commands);
    EXPECT_EQ(c.isAskedRobotGone ? QStringList{"0"} : QStringList(), robot.commander().commands);
  }
}

// --- Binding and availability ---

TEST_F(RobotActionsTest, EachActionFollowsItsCommandAndRobotZeroDisablesThemAll)
{
  // Come here, listen and drive are not in this table: a goal name, the audio data or the toggle
  // state also decides about them, and tests of their own cover that.
  struct Case
  {
    const char *name;
    Getter get;
    int commandId;
  };
  const std::vector<Case> cases = {
      {"stop", &OvQActionsRobot::getStopRobotAction, C::STOP},
      {"stop all", &OvQActionsRobot::getStopAllRobotsAction, C::STOP_ALL_ROBOTS},
      {"home", &OvQActionsRobot::getSendRobotHomeAction, C::HOME},
      {"dock toggle", &OvQActionsRobot::getDockPlusStatusAction, C::DOCK},
      {"dock", &OvQActionsRobot::getDockAction, C::DOCK},
      {"undock", &OvQActionsRobot::getUndockAction, C::UNDOCK},
      {"follow", &OvQActionsRobot::getFollowAction, C::FOLLOW},
      {"tour goals", &OvQActionsRobot::getTourGoalsAction, C::TOUR_GOALS},
      {"wander", &OvQActionsRobot::getWanderAction, C::WANDER},
      {"continue", &OvQActionsRobot::getCancelWaitAction, C::CANCEL_WAIT},
  };
  robot.offerAll();
  // A docking state that is not forced, and a wait of 20 below, so that nothing but the command
  // itself keeps an action disabled.
  robot.addDocking()->setDockInfo(0, false, 0);
  OvQRobotStatusData *status = robot.addStatus();
  status->setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  report(status, 20, 0);
  makeActions(ROBOT_ID, false);
  // This pass only creates the actions, so that the setRobotId() after it binds every one of them.
  for (const Case &c : cases)
    (actions.get()->*c.get)();
  actions->setRobotId(ROBOT_ID);
  processPostedEvents();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvQAction *action = (actions.get()->*c.get)();
    EXPECT_TRUE(action->isEnabled());
    robot.commander().report(c.commandId, false);
    EXPECT_FALSE(action->isEnabled());
    robot.commander().report(c.commandId, true);
    EXPECT_TRUE(action->isEnabled());
  }

  // Every command has just been reported enabled again, so it is the change to robot 0 that
  // disables the actions.
  actions->setRobotId(0);
  for (const Case &c : cases)
    EXPECT_FALSE((actions.get()->*c.get)()->isEnabled()) << c.name;
}

TEST_F(RobotActionsTest, ARobotWithoutStopAllLeavesTheStopAllActionAsItWas)
{
  robot.offerAll();
  ActionsRobot other(OTHER_ROBOT_ID, QStringLiteral("Bravo"));
  // Offers the plain stop and no stop-all command, so the set finds nothing new to bind the action
  // to.
  other.offer({C::STOP});
  OvQAction *stopAll = makeActions()->getStopAllRobotsAction();
  actions->setRobotId(ROBOT_ID);
  actions->setRobotId(OTHER_ROBOT_ID);
  EXPECT_TRUE(actions->isStopAllRobotsAvailable());
  EXPECT_TRUE(stopAll->isEnabled());
  // Still bound to the first robot's stop-all command.
  robot.commander().report(C::STOP_ALL_ROBOTS, false);
  EXPECT_FALSE(stopAll->isEnabled());
}

TEST_F(RobotActionsTest, AvailabilityFollowsWhatTheRobotOffers)
{
  struct Case
  {
    const char *name;
    std::vector<int> offered;
    AvailabilityTest test;
    bool expected;
  };
  // Several tests accept either of two commands: stop-all goes by stop or stop-all, the dock
  // toggle by dock or undock. Come here is the opposite and needs both go-to-goal and
  // set-here-goal.
  const std::vector<Case> cases = {
      {"stop", {C::STOP}, &OvQActionsRobot::isStopRobotAvailable, true},
      {"stop all by stop", {C::STOP}, &OvQActionsRobot::isStopAllRobotsAvailable, true},
      {"stop all by itself", {C::STOP_ALL_ROBOTS}, &OvQActionsRobot::isStopAllRobotsAvailable, true},
      {"stop all neither", {C::HOME}, &OvQActionsRobot::isStopAllRobotsAvailable, false},
      {"come here", {C::GO_TO_GOAL, C::SET_HERE_GOAL}, &OvQActionsRobot::isComeHereAvailable, true},
      {"come here without here goal", {C::GO_TO_GOAL}, &OvQActionsRobot::isComeHereAvailable, false},
      {"home", {C::HOME}, &OvQActionsRobot::isSendRobotHomeAvailable, true},
      {"dock", {C::DOCK}, &OvQActionsRobot::isDockAvailable, true},
      {"undock", {C::UNDOCK}, &OvQActionsRobot::isUndockAvailable, true},
      {"dock toggle by undock", {C::UNDOCK}, &OvQActionsRobot::isDockPlusStatusAvailable, true},
      {"dock toggle neither", {C::STOP}, &OvQActionsRobot::isDockPlusStatusAvailable, false},
      {"follow", {C::FOLLOW}, &OvQActionsRobot::isFollowAvailable, true},
      {"wander", {C::WANDER}, &OvQActionsRobot::isWanderAvailable, true},
      {"tour goals", {C::TOUR_GOALS}, &OvQActionsRobot::isTourGoalsAvailable, true},
      {"continue by pause", {C::CANCEL_PAUSE}, &OvQActionsRobot::isCancelWaitAvailable, true},
      {"continue neither", {C::STOP}, &OvQActionsRobot::isCancelWaitAvailable, false},
      {"drive by plain drive", {C::DRIVE}, &OvQActionsRobot::isDriveAvailable, true},
      {"drive neither", {C::STOP}, &OvQActionsRobot::isDriveAvailable, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ActionsRobot target(OTHER_ROBOT_ID, QStringLiteral("Bravo"));
    target.offer(c.offered);
    EXPECT_EQ(c.expected, (makeActions(OTHER_ROBOT_ID)->*c.test)());
    actions.reset();
  }

  // Robot 0, and a robot without a commander, offer nothing.
  ActionsRobot silent(OTHER_ROBOT_ID, QStringLiteral("Bravo"), false);
  for (int id : {0, OTHER_ROBOT_ID})
  {
    makeActions(id);
    EXPECT_FALSE(actions->isStopRobotAvailable()) << id;
    EXPECT_FALSE(actions->isStopAllRobotsAvailable()) << id;
    EXPECT_FALSE(actions->isDriveAvailable()) << id;
    EXPECT_FALSE(actions->isListenAvailable()) << id;
  }
}

// --- Driving ---

TEST_F(RobotActionsTest, TheDriveActionStaysEnabledWhileOnAndFollowsTheRatioDriveFirst)
{
  robot.offer({C::DRIVE, C::RATIO_DRIVE});
  // Left unbound until the drive action exists; the next line then binds it.
  OvQAction *drive = makeActions(ROBOT_ID, false)->getDriveAction();
  actions->setRobotId(ROBOT_ID);
  QSignalSpy toggled(actions.get(), &OvQActionsRobot::driveToggled);
  EXPECT_TRUE(drive->isEnabled());
  EXPECT_EQ(QStringLiteral("Show tools to drive robot"), drive->toolTip());

  // The plain drive is not the one driven with.
  robot.commander().report(C::DRIVE, false);
  EXPECT_TRUE(drive->isEnabled());

  drive->toggle();
  ASSERT_EQ(1, toggled.size());
  EXPECT_TRUE(toggled.at(0).at(0).toBool());
  EXPECT_EQ(QStringLiteral("Hide drive robot tools"), drive->toolTip());
  robot.commander().report(C::RATIO_DRIVE, false);
  // Stays enabled while on, even though its command is now disabled; otherwise the operator could
  // not switch the drive tools off.
  EXPECT_TRUE(drive->isEnabled());
  drive->toggle();
  ASSERT_EQ(2, toggled.size());
  EXPECT_FALSE(toggled.at(1).at(0).toBool());
  // Once off, the action follows the command again, which is still disabled.
  EXPECT_FALSE(drive->isEnabled());
  robot.commander().report(C::RATIO_DRIVE, true);
  EXPECT_TRUE(drive->isEnabled());

  // Robot 0: disabled unless on.
  actions->setRobotId(0);
  EXPECT_FALSE(drive->isEnabled());
  EXPECT_FALSE(actions->isDriveAvailable());
}

// --- Docking ---

TEST_F(RobotActionsTest, TheDockToggleFollowsTheDockingStateWithoutSendingAnything)
{
  robot.offerAll();
  OvQDockingStatusData *docking = robot.addDocking();
  docking->setDockInfo(0, false, 0);
  makeActions();
  OvQAction *toggle = actions->getDockPlusStatusAction();
  OvQAction *undock = actions->getUndockAction();
  processPostedEvents();
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(QStringLiteral("Send robot to dock"), toggle->toolTip());

  struct Step
  {
    int state;
    bool isForced;
    bool isOn;
    bool isEnabled;
  };
  // States 1 and 2 show the toggle on, 0 and 3 off. Only state 2 when forced disables the toggle
  // and undock: {2, true} gives on and disabled, {2, false} on and enabled, while {3, true} stays
  // enabled.
  for (const Step &step : std::vector<Step>{{1, false, true, true},
                                            {2, true, true, false},
                                            {3, true, false, true},
                                            {2, false, true, true},
                                            {0, false, false, true}})
  {
    SCOPED_TRACE(testing::Message() << "state " << step.state << " forced " << step.isForced);
    docking->setDockInfo(step.state, step.isForced, 0);
    processPostedEvents();
    EXPECT_EQ(step.isOn, toggle->isOn());
    EXPECT_EQ(step.isEnabled, toggle->isEnabled());
    EXPECT_EQ(step.isEnabled, undock->isEnabled());
    EXPECT_EQ(step.isOn ? QStringLiteral("Undock robot") : QStringLiteral("Send robot to dock"),
              toggle->toolTip());
  }
  // The loop has switched the toggle several times, but only to show the state, and that must not
  // go out as a command.
  EXPECT_TRUE(robot.commander().commands.isEmpty());

  // The operator's toggles send dock and undock.
  toggle->toggle();
  toggle->toggle();
  EXPECT_EQ((QStringList{"5", "6"}), robot.commander().commands);
}

// --- Listening ---

TEST_F(RobotActionsTest, ListeningMovesWithTheCurrentRobot)
{
  robot.offerAll();
  SettableAudio *first = robot.addAudio(true);
  ActionsRobot other(OTHER_ROBOT_ID, QStringLiteral("Bravo"));
  other.offerAll();
  SettableAudio *second = other.addAudio(true, true);
  OvQAction *listen = makeActions()->getListenAction();
  // Brings the listen action up to date with the robot's audio, as the action was created after
  // the set had been bound.
  actions->updateSound();
  EXPECT_TRUE(listen->isEnabled());
  EXPECT_FALSE(listen->isOn());

  listen->toggle();
  EXPECT_TRUE(first->isListening());
  EXPECT_EQ(QStringLiteral("Stop listening"), listen->toolTip());

  // The toggle stays on through the switch: listening ends on the robot left and begins on the new
  // one without the operator doing anything.
  actions->setRobotId(OTHER_ROBOT_ID);
  processPostedEvents();
  EXPECT_FALSE(first->isListening());
  EXPECT_TRUE(second->isListening());
  EXPECT_TRUE(listen->isOn());

  // A robot without audio: off, disabled, and said so.
  ActionsRobot mute(OTHER_ROBOT_ID + 1, QStringLiteral("Charlie"));
  actions->setRobotId(mute.id());
  processPostedEvents();
  EXPECT_FALSE(second->isListening());
  EXPECT_FALSE(listen->isOn());
  EXPECT_FALSE(listen->isEnabled());
  EXPECT_EQ(QStringLiteral("No sound connected"), listen->toolTip());
}

// --- The actions themselves ---

TEST_F(RobotActionsTest, ActionsAreMadeOnceWithTheirKeysTextsAndKinds)
{
  struct Case
  {
    Getter get;
    const char *key;
    const char *menuText;
    const char *toolTip;
    bool isToggle;
  };
  const std::vector<Case> cases = {
      {&OvQActionsRobot::getStopRobotAction, "/Stop", "&Stop", "Stop robot", false},
      {&OvQActionsRobot::getStopAllRobotsAction, "/StopAll", "Stop &All", "Stop all robots", false},
      {&OvQActionsRobot::getComeHereAction, "/ComeHere", "C&ome Here",
       "Send robot here (i.e. to the nearest goal)", false},
      {&OvQActionsRobot::getSendRobotHomeAction, "/Home", "&Home", "Send robot to home", false},
      {&OvQActionsRobot::getDockAction, "/dock", "&Dock", "Send robot to dock", false},
      {&OvQActionsRobot::getUndockAction, "/undock", "&Undock", "Request robot leave dock", false},
      {&OvQActionsRobot::getDockPlusStatusAction, "/DockPlusStatus", "Doc&k", "Send robot to dock", true},
      {&OvQActionsRobot::getFollowAction, "/Follow", "&Follow",
       "Tell robot to follow someone who approaches", false},
      {&OvQActionsRobot::getWanderAction, "/Wander", "&Wander", "Send robot wandering", false},
      {&OvQActionsRobot::getTourGoalsAction, "/TourGoals", "&Tour Goals", "Send robot to tour goals", false},
      {&OvQActionsRobot::getListenAction, "/Listen", "&Listen", "Listen", true},
      {&OvQActionsRobot::getCancelWaitAction, "/cancelWait", "&Continue",
       "Stop waiting and continue to next goal", false},
      {&OvQActionsRobot::getDriveAction, "/Drive", "D&rive", "Show tools to drive robot", true},
  };
  // Left unbound, so the texts are those the actions are created with, not ones changed by a
  // robot's state.
  makeActions(ROBOT_ID, false);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.key);
    OvQAction *action = (actions.get()->*c.get)();
    ASSERT_NE(nullptr, action);
    // A second call must return the same object; another one would give the menus and toolbars
    // separate states.
    EXPECT_EQ(action, (actions.get()->*c.get)());
    EXPECT_EQ(&owner, action->parent());
    EXPECT_EQ(QLatin1String(c.key), action->objectName());
    EXPECT_EQ(QLatin1String(c.key), action->getKey());
    EXPECT_EQ(QLatin1String(c.menuText), action->text());
    EXPECT_EQ(c.isToggle, action->isToggleAction());
    EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_TRUE(action->whatsThis().startsWith("<p>"));
    EXPECT_EQ(QLatin1String(c.toolTip), action->toolTip());
  }
  // They belong to the set's parent and outlive the set.
  QPointer<OvQAction> stop = actions->getStopRobotAction();
  // The owner is still alive here, so the action stays valid although the set that made it is
  // gone.
  actions.reset();
  EXPECT_FALSE(stop.isNull());
}

TEST_F(RobotActionsTest, CommandsGoToTheCurrentRobotOfTheSet)
{
  struct Case
  {
    Getter get;
    QString sent;
  };
  // The strings are the command ids as recorded, without arguments.
  const std::vector<Case> cases = {
      {&OvQActionsRobot::getStopRobotAction, "0"},
      {&OvQActionsRobot::getSendRobotHomeAction, "1"},
      {&OvQActionsRobot::getFollowAction, "2"},
      {&OvQActionsRobot::getWanderAction, "3"},
      {&OvQActionsRobot::getTourGoalsAction, "4"},
      {&OvQActionsRobot::getDockAction, "5"},
      {&OvQActionsRobot::getUndockAction, "6"},
  };
  robot.offerAll();
  ActionsRobot other(OTHER_ROBOT_ID, QStringLiteral("Bravo"));
  other.offerAll();
  makeActions();
  // The set moves to the second robot before any action exists, so each getter in the loop creates
  // its action for that robot.
  actions->setRobotId(OTHER_ROBOT_ID);
  for (const Case &c : cases)
  {
    (actions.get()->*c.get)()->trigger();
    // Stops the test here if nothing was recorded, since last() must not be called on an empty
    // list.
    ASSERT_FALSE(other.commander().commands.isEmpty());
    EXPECT_EQ(c.sent, other.commander().commands.last());
  }
  EXPECT_TRUE(robot.commander().commands.isEmpty());

  // Without a commander nothing is sent and the set says so.
  ActionsRobot silent(OTHER_ROBOT_ID + 1, QStringLiteral("Charlie"), false);
  actions->setRobotId(silent.id());
  QtMessageCapture messages;
  // Calls the handler directly, so the path is tested whether or not the action is enabled for
  // this robot.
  actions->handleStopRobot();
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQActionsRobot::sendSimpleCommand(0) no commander for robot ID = %1").arg(silent.id())));
}

TEST_F(RobotActionsTest, FollowingTheCurrentRobotStartsAtTheNextChange)
{
  robot.offerAll();
  ActionsRobot other(OTHER_ROBOT_ID, QStringLiteral("Bravo"));
  other.offerAll();
  // The current robot belongs to the shared environment, so it is kept here and put back at the
  // end.
  const int previous = OvQEnv::getIt()->getCurrentRobotId();
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  // The last argument makes this set follow the environment's current robot; the sets from
  // makeActions() pass false. Declared after the robots, it is destroyed before them.
  OvQActionsRobot following(0, &dialogParent, &owner, true);
  OvQAction *stop = following.getStopRobotAction();
  // Still 0 although a current robot was set just before: the set does not pick up the present
  // value, only the change that comes next.
  EXPECT_EQ(0, following.robotId());
  OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(OTHER_ROBOT_ID, following.robotId());
  stop->trigger();
  EXPECT_EQ(QStringList{"0"}, other.commander().commands);
  OvQEnv::getIt()->setCurrentRobotId(previous, true);
}

} // namespace
