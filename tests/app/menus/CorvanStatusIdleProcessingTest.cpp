// The indicator of an update that a robot applies when idle: shown while
// pending, animated while shown.

#include "CorvanStatusIdleProcessing.h"
#include "OvQEnv.h"
#include "OvQRobotStatusData.h"

#include "QtWaitFor.h"
#include "StatusTestRobot.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Checks an indicator widget against robots whose status data the tests set by hand. A test
// reports a pending flag, lets the posted events arrive, and then reads visibility, text, tool tip
// and animation frame from the widget. Some indicators are bound to one robot id, others follow
// the current robot held by the shared environment, so a test that sets a current robot also
// clears it.
constexpr int STATUS_IDLE_PROCESSING_ROBOT_A = 461;
constexpr int STATUS_IDLE_PROCESSING_ROBOT_B = 462;

// Relies on the text label being the last QLabel child; last() needs at least one such child.
QString textOf(CorvanStatusIdleProcessing &indicator)
{
  return indicator.findChildren<QLabel *>().last()->text();
}

/// Offers the idle-processing channel and reports the pending flag.
void reportPending(StatusTestRobot &robot, bool isPending)
{
  robot.statusData->setStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING, true);
  robot.statusData->setIdleProcessingPending(isPending);
  processPostedEvents();
}

TEST(CorvanStatusIdleProcessingTest, ShownWithTextAndToolTipOnlyWhileTheRobotHasAnUpdatePending)
{
  StatusTestRobot robot(STATUS_IDLE_PROCESSING_ROBOT_A, QStringLiteral("Ada"));
  reportPending(robot, true);
  CorvanStatusIdleProcessing indicator(STATUS_IDLE_PROCESSING_ROBOT_A, nullptr, false, true);
  EXPECT_TRUE(indicator.isVisible());
  EXPECT_EQ(textOf(indicator), QStringLiteral("Update Pending"));
  EXPECT_EQ(indicator.toolTip(), QStringLiteral("Robot Ada will update when idle"));

  reportPending(robot, false);
  EXPECT_FALSE(indicator.isVisible());
  EXPECT_EQ(textOf(indicator), QString());
  reportPending(robot, true);
  EXPECT_TRUE(indicator.isVisible());

  // Without the channel the indicator stays hidden and says nothing.
  StatusTestRobot silent(STATUS_IDLE_PROCESSING_ROBOT_B, QStringLiteral("Bo"));
  // Sets the flag alone, without reportPending, because that helper would also offer the channel.
  silent.statusData->setIdleProcessingPending(true);
  processPostedEvents();
  CorvanStatusIdleProcessing other(STATUS_IDLE_PROCESSING_ROBOT_B, nullptr, false, true);
  EXPECT_FALSE(other.isVisible());
  EXPECT_EQ(other.toolTip(), QString());
}

TEST(CorvanStatusIdleProcessingTest, FollowingTheCurrentRobotStartsAtItsNextChange)
{
  StatusTestRobot pending(STATUS_IDLE_PROCESSING_ROBOT_A, QStringLiteral("Ada"));
  StatusTestRobot idle(STATUS_IDLE_PROCESSING_ROBOT_B, QStringLiteral("Bo"));
  reportPending(pending, true);
  reportPending(idle, false);
  // The third argument makes the indicator follow the current robot, so the id passed first is not
  // taken up and robotId() stays 0.
  CorvanStatusIdleProcessing indicator(STATUS_IDLE_PROCESSING_ROBOT_A, nullptr, true, false);
  EXPECT_EQ(indicator.robotId(), 0);
  EXPECT_FALSE(indicator.isVisible());

  OvQEnv::getIt()->setCurrentRobotId(STATUS_IDLE_PROCESSING_ROBOT_A);
  processPostedEvents();
  EXPECT_TRUE(indicator.isVisible());
  OvQEnv::getIt()->setCurrentRobotId(STATUS_IDLE_PROCESSING_ROBOT_B);
  processPostedEvents();
  EXPECT_FALSE(indicator.isVisible());
  // The tip depends on the robot offering the channel, not on the flag: Bo has nothing pending and
  // is still named.
  EXPECT_EQ(indicator.toolTip(), QStringLiteral("Robot Bo will update when idle"));
  // The robot left behind no longer reaches the indicator.
  reportPending(pending, false);
  // Off and on again gives a real change to true, which would show the indicator if it still
  // listened to Ada.
  reportPending(pending, true);
  EXPECT_FALSE(indicator.isVisible());
  OvQEnv::getIt()->setCurrentRobotId(0);
  processPostedEvents();
  EXPECT_EQ(indicator.toolTip(), QString());
}

TEST(CorvanStatusIdleProcessingTest, AListItemAnimatesFiveCyclesAndTheStatusBarWithoutEnd)
{
  constexpr int frames = CorvanStatusIdleProcessing::FRAME_COUNT;
  StatusTestRobot robot(STATUS_IDLE_PROCESSING_ROBOT_A, QStringLiteral("Ada"));
  reportPending(robot, true);
  CorvanStatusIdleProcessing item(STATUS_IDLE_PROCESSING_ROBOT_A, nullptr, false, false);
  ASSERT_TRUE(item.isVisible());
  for (int step = 0; step < 5 * frames; ++step)
    item.nextAnimationStep();
  EXPECT_EQ(item.frame(), 0);
  // Five whole cycles end on frame 0 whether or not the animation stops; one step more tells them
  // apart, as a running one would move to frame 1.
  item.nextAnimationStep();
  EXPECT_EQ(item.frame(), 0) << "rests after five cycles";

  // Shown again, it animates five more cycles.
  reportPending(robot, false);
  reportPending(robot, true);
  item.nextAnimationStep();
  EXPECT_EQ(item.frame(), 1);

  CorvanStatusIdleProcessing statusBar(STATUS_IDLE_PROCESSING_ROBOT_A, nullptr, true, true);
  statusBar.handleIdleProcessingPendingChanged(true);
  // Seven cycles pass the limit of five, and the 3 extra steps leave frame 3.
  for (int step = 0; step < 7 * frames + 3; ++step)
    statusBar.nextAnimationStep();
  EXPECT_EQ(statusBar.frame(), 3);
}

TEST(CorvanStatusIdleProcessingTest, StatusDataGoingAwayHidesTheIndicator)
{
  StatusTestRobot robot(STATUS_IDLE_PROCESSING_ROBOT_A, QStringLiteral("Ada"));
  reportPending(robot, true);
  CorvanStatusIdleProcessing indicator(STATUS_IDLE_PROCESSING_ROBOT_A, nullptr, false, true);
  ASSERT_TRUE(indicator.isVisible());
  // Destroys the status data. No events are processed before the check, so the hiding has to
  // happen during the destruction itself.
  robot.statusData.reset();
  EXPECT_FALSE(indicator.isVisible());
  EXPECT_EQ(indicator.robotId(), STATUS_IDLE_PROCESSING_ROBOT_A);
}

} // namespace
