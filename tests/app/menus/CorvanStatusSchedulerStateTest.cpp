// The indicator of a paused schedule: icon and tool tip by the kind of
// pause, overdue routes as the robot's own pane reports them.

#include "CorvanMainWindowUserPrefs.h"
#include "CorvanPaneRouteSchedule.h"
#include "CorvanStatusSchedulerState.h"
#include "OvQEnv.h"
#include "OvQScheduleData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "StatusTestRobot.h"

#include <gtest/gtest.h>

namespace {

// The schedules and panes of a test are matched to its robots by these ids, so the two must differ
// from each other and from 0, which one test sets to leave no robot current.
constexpr int STATUS_SCHEDULER_STATE_ROBOT_A = 471;
constexpr int STATUS_SCHEDULER_STATE_ROBOT_B = 472;

/// A schedule whose scheduler state the test sets.
class PausableSchedule : public OvQScheduleData
{
public:
  explicit PausableSchedule(int robotId)
    : OvQScheduleData(QStringLiteral("Schedule"), QStringLiteral("Schedule"), false), myRobotId(robotId)
  {
  }
  int robotId() const override { return myRobotId; }
  bool isPaused() override { return myIsPaused; }
  bool isAutoResume() override { return myIsAutoResume; }
  // Both flags are stored before the signal goes out, so a slot that reads isPaused() and
  // isAutoResume() while it runs sees the new pair. The signal is emitted even when nothing
  // changed, which lets a test repeat a state.
  void setPause(bool isPaused, bool isAutoResume)
  {
    myIsPaused = isPaused;
    myIsAutoResume = isAutoResume;
    // Only the paused flag travels with the signal: going from a user pause to an automatic one
    // emits true again, and a listener has to ask isAutoResume() to notice the difference.
    emit pausedChanged(isPaused);
  }

private:
  int myRobotId;
  bool myIsPaused = false;
  bool myIsAutoResume = false;
};

// The texts are compared exactly, so the blanks before the line breaks count: two after "paused."
// and one after "busy." in the overdue forms, none in the plain ones.
const QString USER_PAUSE = QStringLiteral("Schedule paused.\nClick Resume to restart.");
const QString USER_PAUSE_OVERDUE = QStringLiteral("Schedule paused.  \nRoutes are overdue.\nClick Resume to restart.");
const QString AUTO_PAUSE =
    QStringLiteral("Schedule paused because all robots are busy.\nSchedule will resume automatically.");
const QString AUTO_PAUSE_OVERDUE = QStringLiteral(
    "Schedule paused because all robots are busy. \nRoutes are overdue.\nSchedule will resume automatically.");

TEST(CorvanStatusSchedulerStateTest, PauseKindChoosesIconAndToolTip)
{
  StatusTestRobot robot(STATUS_SCHEDULER_STATE_ROBOT_A, QStringLiteral("Ada"));
  PausableSchedule schedule(STATUS_SCHEDULER_STATE_ROBOT_A);
  robot.scheduleData = &schedule;
  CorvanStatusSchedulerState indicator(STATUS_SCHEDULER_STATE_ROBOT_A, nullptr, nullptr, false);
  EXPECT_FALSE(indicator.isVisible());
  EXPECT_EQ(indicator.shownPixmap(), 0);

  struct Case
  {
    bool isPaused;
    bool isAutoResume;
    bool isVisible;
    int pixmap;
    QString toolTip;
  };
  // The rows run in order on one indicator, each starting from what the last one left. The third
  // repeats the second and must change nothing. The fourth ends the pause: the indicator hides and
  // loses its tool tip but keeps pixmap 2, so the fifth has to bring back pixmap 1.
  const Case cases[] = {
      {true, false, true, 1, USER_PAUSE},
      {true, true, true, 2, AUTO_PAUSE},
      {true, true, true, 2, AUTO_PAUSE},
      {false, true, false, 2, QString()},
      {true, false, true, 1, USER_PAUSE},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.isPaused << c.isAutoResume);
    schedule.setPause(c.isPaused, c.isAutoResume);
    EXPECT_EQ(indicator.isVisible(), c.isVisible);
    EXPECT_EQ(indicator.shownPixmap(), c.pixmap);
    EXPECT_EQ(indicator.toolTip(), c.toolTip);
  }
}

TEST(CorvanStatusSchedulerStateTest, OnlyTheRobotsOwnPaneReportsOverdueRoutes)
{
  StatusTestRobot robot(STATUS_SCHEDULER_STATE_ROBOT_A, QStringLiteral("Ada"));
  StatusTestRobot other(STATUS_SCHEDULER_STATE_ROBOT_B, QStringLiteral("Bo"));
  PausableSchedule schedule(STATUS_SCHEDULER_STATE_ROBOT_A);
  robot.scheduleData = &schedule;
  CorvanMainWindowUserPrefs prefs(false);
  CorvanPaneRouteSchedule ownPane(STATUS_SCHEDULER_STATE_ROBOT_A, &prefs);
  CorvanPaneRouteSchedule otherPane(STATUS_SCHEDULER_STATE_ROBOT_B, &prefs);
  CorvanStatusSchedulerState indicator(STATUS_SCHEDULER_STATE_ROBOT_A, &ownPane, nullptr, false);
  // The other pane is wired to the slot by hand, so that its signal does arrive and has to be
  // turned down there.
  QObject::connect(&otherPane, &CorvanPaneRouteSchedule::itemsOverdue, &indicator,
                   &CorvanStatusSchedulerState::handleItemsOverdue);
  schedule.setPause(true, false);
  ASSERT_EQ(indicator.toolTip(), USER_PAUSE);

  // The slot runs first with the other pane as its sender, then by a direct call, where there is
  // no sender at all.
  emit otherPane.itemsOverdue(true, false);
  indicator.handleItemsOverdue(true, false);
  EXPECT_EQ(indicator.toolTip(), USER_PAUSE) << "another robot's pane or no pane changes nothing";

  emit ownPane.itemsOverdue(true, false);
  EXPECT_EQ(indicator.toolTip(), USER_PAUSE_OVERDUE);
  // Overdue is remembered apart from the kind of pause: the schedule turns to automatic resume
  // without a new report from the pane, and the text still names the overdue routes.
  schedule.setPause(true, true);
  EXPECT_EQ(indicator.toolTip(), AUTO_PAUSE_OVERDUE);
  emit ownPane.itemsOverdue(false, true);
  EXPECT_EQ(indicator.toolTip(), AUTO_PAUSE);
}

TEST(CorvanStatusSchedulerStateTest, ARobotWithoutScheduleHidesTheIndicator)
{
  StatusTestRobot robot(STATUS_SCHEDULER_STATE_ROBOT_A, QStringLiteral("Ada"));
  StatusTestRobot without(STATUS_SCHEDULER_STATE_ROBOT_B, QStringLiteral("Bo"));
  PausableSchedule schedule(STATUS_SCHEDULER_STATE_ROBOT_A);
  robot.scheduleData = &schedule;
  // The pause is set before the indicator exists, so no signal can tell it. When it shows up
  // later, it has read the schedule's state at the robot switch.
  schedule.setPause(true, false);
  CorvanStatusSchedulerState indicator(STATUS_SCHEDULER_STATE_ROBOT_A, nullptr, nullptr, true);
  EXPECT_FALSE(indicator.isVisible()) << "following starts at the next change";

  OvQEnv::getIt()->setCurrentRobotId(STATUS_SCHEDULER_STATE_ROBOT_A);
  processPostedEvents();
  EXPECT_TRUE(indicator.isVisible());
  OvQEnv::getIt()->setCurrentRobotId(STATUS_SCHEDULER_STATE_ROBOT_B);
  processPostedEvents();
  EXPECT_FALSE(indicator.isVisible());
  schedule.setPause(true, true);
  EXPECT_FALSE(indicator.isVisible()) << "the old robot's schedule no longer reaches it";
  // The environment outlives the test, so no robot is left current, and the notice of that is
  // delivered while the indicator and both robots still exist.
  OvQEnv::getIt()->setCurrentRobotId(0);
  processPostedEvents();
}

// Overdue routes belong to the schedule that had them: after a switch from A
// (overdue) to B, B's pause is told without them, until B's pane reports its
// own; back on A, only A's pane can say them again. Robots that follow one
// schedule keep its report across a switch.
TEST(CorvanStatusSchedulerStateTest, OverdueRoutesStayWithTheirSchedule)
{
  StatusTestRobot robotA(STATUS_SCHEDULER_STATE_ROBOT_A, QStringLiteral("Ada"));
  StatusTestRobot robotB(STATUS_SCHEDULER_STATE_ROBOT_B, QStringLiteral("Bo"));
  PausableSchedule scheduleA(STATUS_SCHEDULER_STATE_ROBOT_A);
  PausableSchedule scheduleB(STATUS_SCHEDULER_STATE_ROBOT_B);
  robotA.scheduleData = &scheduleA;
  robotB.scheduleData = &scheduleB;
  // Both schedules have the same kind of pause, so the tool tips can differ only by the overdue
  // line.
  scheduleA.setPause(true, false);
  scheduleB.setPause(true, false);
  CorvanMainWindowUserPrefs prefs(false);
  CorvanPaneRouteSchedule paneA(STATUS_SCHEDULER_STATE_ROBOT_A, &prefs);
  CorvanStatusSchedulerState indicator(STATUS_SCHEDULER_STATE_ROBOT_A, &paneA, nullptr, false);
  emit paneA.itemsOverdue(true, false);
  ASSERT_EQ(indicator.toolTip(), USER_PAUSE_OVERDUE);

  indicator.setRobotId(STATUS_SCHEDULER_STATE_ROBOT_B);
  EXPECT_TRUE(indicator.isVisible());
  EXPECT_EQ(indicator.toolTip(), USER_PAUSE);
  // The report was dropped on leaving A, not stored for the return: A's routes were overdue before
  // the switch, yet the plain text is shown until the pane speaks again.
  indicator.setRobotId(STATUS_SCHEDULER_STATE_ROBOT_A);
  EXPECT_EQ(indicator.toolTip(), USER_PAUSE);

  // B follows A's schedule, as robots behind one central server do.
  emit paneA.itemsOverdue(true, false);
  ASSERT_EQ(indicator.toolTip(), USER_PAUSE_OVERDUE);
  // The schedule is exchanged before the switch, so the indicator meets the same schedule object
  // under both robot ids and keeps the report.
  robotB.scheduleData = &scheduleA;
  indicator.setRobotId(STATUS_SCHEDULER_STATE_ROBOT_B);
  EXPECT_EQ(indicator.toolTip(), USER_PAUSE_OVERDUE);
}

} // namespace
