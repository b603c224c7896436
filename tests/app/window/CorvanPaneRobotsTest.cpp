// The robots pane over robots of a fleet: its rows and identity, when it has
// a Stop All button and when the button is enabled, what a click does
// without the main window's robot actions, the list's columns to and from
// the main-window preferences, the current robot's shutdown and the focus.
#include <gtest/gtest.h>

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanPaneRobots.h"
#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "CorvanRobotSummary.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestRobotFleet.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Robot ids of the fleet; the rows follow the names.
const int ALPHA = 611;
const int BRAVO = 612;
const int CHARLIE = 613;
// Tests add this robot themselves and mark it as a central server. The pane's list gives such a
// server no row, so it does not count in robotCount().
const int CENTRAL = 614;

// Holds the pane, the robots it works over and the preferences it reads. A test fills the fleet
// first, then calls makePane(), and reaches the pane through the reference it returns.
class CorvanPaneRobotsTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    // The current robot belongs to the whole program, so the id found here is put back in
    // TearDown() and does not leak into the next test.
    myPreviousRobotId = OvQEnv::getIt()->getCurrentRobotId();
  }

  void TearDown() override
  {
    // The pane goes before the fleet because its list and summary work over the fleet's robots.
    pane.reset();
    fleet.reset();
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    // Posted events are delivered after the id is restored, and deferred deletions are then sent
    // explicitly, since no event loop runs here to carry them out.
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PrefsStoreTest::TearDown();
  }

  /// Three robots, added out of name order; Bravo's commander offers the
  /// commands given (none by default).
  void addRobots(std::initializer_list<int> bravoCommands = {})
  {
    fleet->add(CHARLIE, QStringLiteral("Charlie"));
    TestFleetRobot &bravo = fleet->add(BRAVO, QStringLiteral("Bravo"));
    // With no commands given the loop body is skipped, so Bravo's commander is not touched here
    // and a pane made for Bravo gets no Stop All button.
    for (int command : bravoCommands)
      bravo.commander().setState(command, true);
    fleet->add(ALPHA, QStringLiteral("Alpha"));
  }

  /// The pane for the robot, its list's timers stopped.
  CorvanPaneRobots &makePane(int robotId, CorvanMainWindowUserPrefs *withPrefs)
  {
    // Assigning the pointer destroys an earlier pane only after the new one is built, so a test
    // that makes a second pane resets the first beforehand.
    pane = std::make_unique<CorvanPaneRobots>(robotId, withPrefs, nullptr, "robotsPane");
    // The search covers nested children too. With the timers stopped, a timed refresh cannot
    // change rows between a test's action and its check; timers created later are not covered.
    for (QTimer *timer : pane->robotList()->findChildren<QTimer *>())
      timer->stop();
    pane->resize(260, 420);
    return *pane;
  }

  static void makeCurrent(int robotId)
  {
    // Work queued by the change of robot is delivered here, so callers can check the pane right
    // after the call.
    OvQEnv::getIt()->setCurrentRobotId(robotId);
    processPostedEvents();
  }

  // Made with false, while the restart test makes a second object with true and finds the stored
  // columns in it. Tests set the fields they need on this one.
  CorvanMainWindowUserPrefs prefs{false};
  // Exists before SetUp() runs. A test may replace it to start over with other robots, once the
  // pane is gone.
  std::unique_ptr<TestRobotFleet> fleet = std::make_unique<TestRobotFleet>();
  std::unique_ptr<CorvanPaneRobots> pane;

private:
  int myPreviousRobotId = 0;
};

// Bravo is given a stop command so that the pane has its button and all three parts of the layout
// can be checked.
TEST_F(CorvanPaneRobotsTest, ListsTheRobotsByNameAboveTheSummaryAndTheStopAllRow)
{
  addRobots({OvQRobotCommands::STOP});
  CorvanPaneRobots &robots = makePane(BRAVO, &prefs);

  EXPECT_EQ(CorvanMainWindow::ROBOTS_PANE, robots.paneId());
  EXPECT_EQ(QString("&All Robots"), robots.caption());
  EXPECT_TRUE(robots.iconDir().isNull());
  EXPECT_TRUE(robots.iconFile().isNull());

  // Charlie was added first and Alpha last, yet they come out as rows 2 and 0, so the order is not
  // that of adding.
  ASSERT_EQ(3, robots.robotCount());
  EXPECT_EQ(ALPHA, robots.robotIdAt(0));
  EXPECT_EQ(BRAVO, robots.robotIdAt(1));
  EXPECT_EQ(CHARLIE, robots.robotIdAt(2));
  // The rows run from 0 to 2. One below, one past the end and one far past it give 0, an id no
  // fleet robot has.
  for (int row : {-1, 3, 100})
    EXPECT_EQ(0, robots.robotIdAt(row)) << row;

  // Top to bottom: list, summary, the row holding the button.
  QBoxLayout *layout = robots.boxLayout();
  ASSERT_EQ(3, layout->count());
  EXPECT_EQ(robots.robotList(), layout->itemAt(0)->widget());
  EXPECT_EQ(robots.robotSummary(), layout->itemAt(1)->widget());
  OvQPushButton *stopAll = robots.stopAllButton();
  ASSERT_NE(nullptr, stopAll);
  ASSERT_NE(nullptr, layout->itemAt(2)->widget());
  EXPECT_EQ(layout->itemAt(2)->widget(), stopAll->parentWidget());
  // The row is taken as an OvQHBox to read its margin, so a change of the row's class has to be
  // carried over to this cast.
  EXPECT_EQ(3, static_cast<OvQHBox *>(stopAll->parentWidget())->margin());

  EXPECT_EQ(QString("Stop All"), stopAll->text());
  EXPECT_EQ(QString("Stop ALL robots (Shift-Esc)"), stopAll->toolTip());
  EXPECT_EQ(QString("<p>Click this button, or the <b>Shift-Esc</b> key, to stop ALL robots.  </p>"),
            stopAll->whatsThis());
  // The opening and one phrase are checked, which leaves the rest of the help text free to change.
  EXPECT_TRUE(robots.robotList()->whatsThis().startsWith("<p align=center><b>Robot List</b></p>"));
  EXPECT_TRUE(robots.robotList()->whatsThis().contains("Pick Robot"));

  // The list marks the current robot; the pane keeps its own id.
  makeCurrent(CHARLIE);
  // Two ids are in play: the one the list marks follows the environment, while the pane's own
  // stays the one given to its constructor.
  EXPECT_EQ(CHARLIE, robots.robotList()->robotId());
  EXPECT_EQ(BRAVO, robots.robotId());
}

// Whether the button exists is settled when the pane is built, from the robot it is built for, so
// each case needs a new pane.
TEST_F(CorvanPaneRobotsTest, StopAllExistsOnlyWhenThePanesRobotOffersAStopCommand)
{
  struct Case
  {
    const char *name;
    std::function<void(TestRobotFleet &)> addRobot;
    int robotId;
    bool hasButton;
  };
  // In the first case the command's state is false and the button is still there: it is enough
  // that the commander knows the command. Either of the two stop commands will do, and GO_TO_GOAL
  // alone will not.
  const Case cases[] = {
      {"stop-all offered",
       [](TestRobotFleet &f) { f.add(ALPHA, "Alpha").commander().setState(OvQRobotCommands::STOP_ALL_ROBOTS, false); },
       ALPHA, true},
      {"stop offered",
       [](TestRobotFleet &f) { f.add(ALPHA, "Alpha").commander().setState(OvQRobotCommands::STOP, true); },
       ALPHA, true},
      {"other commands only",
       [](TestRobotFleet &f) { f.add(ALPHA, "Alpha").commander().setState(OvQRobotCommands::GO_TO_GOAL, true); },
       ALPHA, false},
      {"no commander", [](TestRobotFleet &f) { f.add(ALPHA, "Alpha"); }, ALPHA, false},
      {"null robot", [](TestRobotFleet &f) { f.add(ALPHA, "Alpha"); }, 0, false},
      {"robot without toolkit", [](TestRobotFleet &f) { f.add(ALPHA, "Alpha"); }, 999, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The old pane is dropped before the fleet it works over is replaced.
    pane.reset();
    fleet = std::make_unique<TestRobotFleet>();
    c.addRobot(*fleet);
    CorvanPaneRobots &robots = makePane(c.robotId, &prefs);
    EXPECT_EQ(c.hasButton, robots.stopAllButton() != nullptr);
    // Counted over the whole pane, so a button put anywhere but in its row would be noticed as
    // well.
    EXPECT_EQ(c.hasButton ? 1 : 0, robots.findChildren<OvQPushButton *>().size());
    // Without a button the row is there and stays empty.
    QWidget *row = robots.boxLayout()->itemAt(2)->widget();
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(c.hasButton ? 1 : 0, row->findChildren<QWidget *>().size());
    // The list shows Alpha even for pane ids 0 and 999: its rows come from the fleet, not from the
    // pane's robot.
    EXPECT_EQ(1, robots.robotCount());
  }
}

TEST_F(CorvanPaneRobotsTest, StopAllIsDisabledForNoRobotAnUnknownRobotAndACentralServer)
{
  // Only Bravo, the pane's robot, offers a command. Alpha and Charlie have none and still enable
  // the button below, so enabling depends on the current robot being known and no central server.
  addRobots({OvQRobotCommands::STOP_ALL_ROBOTS});
  fleet->add(CENTRAL, QStringLiteral("Central")).setCentralServer(true);
  CorvanPaneRobots &robots = makePane(BRAVO, &prefs);
  OvQPushButton *stopAll = robots.stopAllButton();
  ASSERT_NE(nullptr, stopAll);

  // Neighbouring steps expect opposite states, so each call has to switch the button and a state
  // left over from the step before fails the check.
  const std::pair<int, bool> steps[] = {
      {ALPHA, true}, {CENTRAL, false}, {CHARLIE, true}, {0, false}, {BRAVO, true}, {999, false}, {ALPHA, true},
  };
  for (const auto &step : steps)
  {
    SCOPED_TRACE(step.first);
    robots.setRobotId(step.first);
    EXPECT_EQ(step.second, stopAll->isEnabled());
  }
  // After seven calls of setRobotId() the list marks the last robot, and the pane still has the id
  // it was made for.
  EXPECT_EQ(ALPHA, robots.robotList()->robotId());
  EXPECT_EQ(BRAVO, robots.robotId());
}

TEST_F(CorvanPaneRobotsTest, StopAllFollowsTheCurrentRobotOfTheProgram)
{
  // A central server alone: the list shows none of its own rows.
  TestFleetRobot &central = fleet->add(CENTRAL, QStringLiteral("Central"));
  central.setCentralServer(true);
  // The server offers the command, so the pane gets its button; that it is disabled further down
  // is due to the server being current.
  central.commander().setState(OvQRobotCommands::STOP_ALL_ROBOTS, true);
  CorvanPaneRobots &robots = makePane(CENTRAL, &prefs);
  OvQPushButton *stopAll = robots.stopAllButton();
  ASSERT_NE(nullptr, stopAll);
  ASSERT_EQ(0, robots.robotCount());

  // The change comes through the environment here, not through setRobotId(), which shows that the
  // pane listens to it.
  makeCurrent(CENTRAL);
  EXPECT_FALSE(stopAll->isEnabled());

  fleet->add(ALPHA, QStringLiteral("Alpha"));
  // The pane already exists when Alpha is added, so the list has to pick up robots that connect
  // later.
  ASSERT_EQ(1, robots.robotCount());
  makeCurrent(ALPHA);
  EXPECT_TRUE(stopAll->isEnabled());
  EXPECT_EQ(ALPHA, robots.robotList()->robotId());
  EXPECT_EQ(CENTRAL, robots.robotId());
}

TEST_F(CorvanPaneRobotsTest, StopAllWithoutTheMainWindowsRobotActionsIsReportedAndSendsNothing)
{
  // A precondition: a main window left over from another test could supply the robot actions and
  // change what the click does.
  ASSERT_EQ(nullptr, CorvanMainWindow::findIt());
  addRobots({OvQRobotCommands::STOP, OvQRobotCommands::STOP_ALL_ROBOTS});
  CorvanPaneRobots &robots = makePane(BRAVO, &prefs);
  robots.setRobotId(BRAVO);
  ASSERT_NE(nullptr, robots.stopAllButton());
  ASSERT_TRUE(robots.stopAllButton()->isEnabled());
  // Bravo's commander knows both stop commands, so a count of 0 below means that the click sent
  // nothing, not that there was nothing to send.
  QSignalSpy sent(&fleet->robot(BRAVO).commander(), &OvQRobotCommander::robotCommandSent);

  QtMessageCapture messages;
  robots.stopAllButton()->click();
  robots.stopAllButton()->click();
  processPostedEvents();

  // Two clicks give two reports, so the missing actions are looked for on each click.
  EXPECT_EQ(2, messages.count(QStringLiteral("ASSERT: \"myRobotActionsPtr\"")));
  EXPECT_EQ(0, sent.count());
  EXPECT_EQ(nullptr, CorvanMainWindow::findIt()) << "the click never makes a main window";
}

TEST_F(CorvanPaneRobotsTest, TheListsColumnsComeFromThePreferencesAndASaveStoresTheChosenOnes)
{
  addRobots();
  prefs.setRobotListFields({QStringLiteral("Mode"), QStringLiteral("Details")});
  CorvanPaneRobots &robots = makePane(ALPHA, &prefs);
  CorvanRobotList *list = robots.robotList();
  EXPECT_EQ((QStringList{"Mode", "Details"}), list->getDisplayFieldNames());

  // Chosen in the list's Show menu, as the operator does.
  list->showFieldAction(CorvanRobotListItem::FIELD_STATUS)->trigger();
  // Triggering an action toggles its column: Status was off and comes on, Mode was on and goes
  // off. Mode and Details thus become Status and Details, with Status first although it was chosen
  // last.
  list->showFieldAction(CorvanRobotListItem::FIELD_MODE)->trigger();
  EXPECT_EQ((QStringList{"Mode", "Details"}), prefs.robotListFields()) << "nothing stored before a save";
  // Saving takes two steps: the pane hands its columns to the preferences object, and the
  // preferences then write them to the settings as one text joined by bars.
  robots.saveState();
  EXPECT_EQ((QStringList{"Status", "Details"}), prefs.robotListFields());

  prefs.saveState();
  EXPECT_EQ(QString("Status|Details"),
            openNative()->value(QStringLiteral("/MainWindow/RobotList/fields")).toString());

  // A pane made after a restart shows the stored choice.
  pane.reset();
  CorvanMainWindowUserPrefs restarted(true);
  // The columns come from the settings written above, as this pane is given the newly made
  // preferences instead of the fixture's.
  CorvanPaneRobots &again = makePane(ALPHA, &restarted);
  EXPECT_EQ((QStringList{"Status", "Details"}), again.robotList()->getDisplayFieldNames());
}

TEST_F(CorvanPaneRobotsTest, WithoutPreferencesTheListNamesNoColumnsAndSavingIsReported)
{
  addRobots();
  QtMessageCapture messages;
  CorvanPaneRobots &robots = makePane(ALPHA, nullptr);
  EXPECT_TRUE(robots.robotList()->getDisplayFieldNames().isEmpty());
  // Without preferences no default set of columns steps in: the names are empty and the field mask
  // is 0.
  EXPECT_EQ(0, robots.robotList()->displayFields());

  // Both calls report the missing preferences and return, so the test can go on with the same
  // pane.
  robots.saveState();
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"mainWindowPrefs() != NULL\"")));
  robots.handleMainWindowPrefsChanged();
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"(mainWindowPrefs() != NULL) && (myRobotList != NULL)\"")));

  // With preferences a change is followed without a report.
  pane.reset();
  CorvanPaneRobots &withPrefs = makePane(ALPHA, &prefs);
  // The reports provoked above are cleared, so a warning found below comes from the pane that has
  // preferences.
  messages.clear();
  withPrefs.handleMainWindowPrefsChanged();
  prefs.setDetailsVisible(true);
  prefs.setCustomVisible(true);
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty()) << messages.messages(QtWarningMsg).join("\n").toStdString();
}

TEST_F(CorvanPaneRobotsTest, BeforeTheCurrentRobotShutsDownItsRowLeavesTheList)
{
  addRobots();
  CorvanPaneRobots &robots = makePane(ALPHA, &prefs);
  makeCurrent(BRAVO);
  ASSERT_EQ(3, robots.robotCount());

  // Charlie is in the list but not current, so its row stays. The row leaves early only for the
  // current robot.
  robots.doPreRobotShutdown(CHARLIE);
  EXPECT_EQ(3, robots.robotCount()) << "not the current robot";

  // The fleet still holds Bravo at this point: the row goes on the announcement, ahead of the
  // toolkit's removal.
  robots.doPreRobotShutdown(BRAVO);
  processPostedEvents();
  ASSERT_EQ(2, robots.robotCount());
  EXPECT_EQ(ALPHA, robots.robotIdAt(0));
  EXPECT_EQ(CHARLIE, robots.robotIdAt(1));
}

// The footer under the list counts the rows the list shows: a robot whose
// connection was lost keeps its row while its lost-connection box is up,
// and its count, until its toolkit shuts down.
TEST_F(CorvanPaneRobotsTest, TheFooterCountsTheRowsOfTheList)
{
  addRobots();
  for (int robotId : {ALPHA, BRAVO, CHARLIE})
    fleet->status(robotId).setStatusAvailable(OvQRobotStatusData::STATUS_BUSY, true);
  CorvanPaneRobots &robots = makePane(ALPHA, &prefs);
  makeCurrent(ALPHA);

  struct Step
  {
    const char *what;
    std::function<void()> change;
    int rows;
  };
  // The steps build on each other in this order. Losing a connection leaves the count at 3 twice;
  // removing the toolkits then brings it to 2 and 1.
  const Step steps[] = {
      {"all three connected", [] {}, 3},
      {"Bravo lost, its box up", [this] { fleet->disconnect(BRAVO); }, 3},
      {"Charlie lost too", [this] { fleet->disconnect(CHARLIE); }, 3},
      {"Bravo's box answered: it shuts down", [this] { fleet->remove(BRAVO); }, 2},
      {"Charlie shuts down", [this] { fleet->remove(CHARLIE); }, 1},
  };
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.what);
    step.change();
    processPostedEvents();
    ASSERT_EQ(step.rows, robots.robotCount());
    // The last step leaves one robot and so checks the singular form, "1 Robot" instead of "1
    // Robots".
    const QString footer = step.rows == 1 ? QStringLiteral("1 Robot") : QStringLiteral("%1 Robots").arg(step.rows);
    EXPECT_EQ(footer.toStdString(), robots.robotSummary()->robotCountLabel()->text().toStdString());
  }
}

TEST_F(CorvanPaneRobotsTest, TheInitialFocusGoesToTheList)
{
  addRobots();
  CorvanPaneRobots &robots = makePane(ALPHA, &prefs);
  robots.show();
  robots.setInitialFocus();
  // focusWidget() names the child that was last given the focus within the pane, so the check does
  // not need the pane to be the active window.
  EXPECT_EQ(robots.robotList(), robots.focusWidget());
}

} // namespace
