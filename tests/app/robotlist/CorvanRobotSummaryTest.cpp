// The robot summary under the robot list: the counts it shows, when it
// hides, and that its count label never shrinks.

#include "CorvanRobotSummary.h"
#include "OvQLabel.h"

#include "TestRobotFleet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
/// Counts the busy notices that reach the summary.
class CountingSummary : public CorvanRobotSummary
{
public:
  using CorvanRobotSummary::CorvanRobotSummary;
  void handleBusyChanged(bool isBusy) override
  {
    ++busyNotices;
    CorvanRobotSummary::handleBusyChanged(isBusy);
  }
  int busyNotices = 0;
};

class RobotSummaryTest : public ::testing::Test
{
protected:
  void makeSummary()
  {
    summary = std::make_unique<CountingSummary>(nullptr, "summary");
    // The status data recount their receivers on the event loop.
    processPostedEvents();
  }
  /// A robot that offers the busy status.
  void addBusyRobot(int robotId, const QString &name)
  {
    TestFleetRobot &robot = fleet.add(robotId, name, true, false);
    robot.getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_BUSY, true);
    fleet.connect(robotId);
  }
  // As std::string, so that a failure prints the texts.
  std::string robotText() const { return summary->robotCountLabel()->text().toStdString(); }
  std::string busyText() const { return summary->busyCountLabel()->text().toStdString(); }

  TestRobotFleet fleet;
  std::unique_ptr<CountingSummary> summary;
};
} // namespace

TEST_F(RobotSummaryTest, WithoutRobotsItShowsBothCountsAsZero)
{
  makeSummary();

  EXPECT_FALSE(summary->isHidden());
  EXPECT_EQ(robotText(), "0 Robots");
  EXPECT_EQ(busyText(), "0 Busy");
}

TEST_F(RobotSummaryTest, HiddenForARobotWithoutBusyStatusShownOnceOneHasItAndNeverHiddenAgain)
{
  fleet.add(301, QStringLiteral("plain"));
  makeSummary();
  EXPECT_TRUE(summary->isHidden());

  addBusyRobot(302, QStringLiteral("busy"));

  EXPECT_FALSE(summary->isHidden());
  EXPECT_EQ(robotText(), "2 Robots");
  // The busy count is written although it did not change while hidden.
  EXPECT_EQ(busyText(), "0 Busy");

  // A robot that lost its connection keeps its row in the robot list, and
  // its count, until its toolkit shuts down.
  fleet.disconnect(302);
  EXPECT_EQ(robotText(), "2 Robots");
  fleet.remove(302);

  EXPECT_FALSE(summary->isHidden());
  EXPECT_EQ(robotText(), "1 Robot");
  EXPECT_EQ(busyText(), "0 Busy");
}

// Robots none of which offers the busy status keep the line hidden; once the
// last of them is gone it shows both counts as 0, as without robots, and
// stays.
TEST_F(RobotSummaryTest, RobotsWithoutBusyStatusHideItUntilNoneIsLeft)
{
  fleet.add(311, QStringLiteral("plain"));
  fleet.add(312, QStringLiteral("simple"));
  makeSummary();
  EXPECT_TRUE(summary->isHidden());
  fleet.remove(311);
  EXPECT_TRUE(summary->isHidden());

  fleet.remove(312);
  EXPECT_FALSE(summary->isHidden());
  EXPECT_EQ(robotText(), "0 Robots");
  EXPECT_EQ(busyText(), "0 Busy");
  fleet.add(313, QStringLiteral("later"), true, false);
  fleet.connect(313);
  EXPECT_FALSE(summary->isHidden());
  EXPECT_EQ(robotText(), "1 Robot");
}

TEST_F(RobotSummaryTest, TheBusyCountFollowsEachRobotsBusySignal)
{
  addBusyRobot(311, QStringLiteral("one"));
  addBusyRobot(312, QStringLiteral("two"));
  makeSummary();
  ASSERT_EQ(busyText(), "0 Busy");

  fleet.status(311).setBusy(true);
  EXPECT_TRUE(processEventsUntil([&] { return busyText() == "1 Busy"; }));
  fleet.status(312).setBusy(true);
  EXPECT_TRUE(processEventsUntil([&] { return busyText() == "2 Busy"; }));
  fleet.status(311).setBusy(false);
  EXPECT_TRUE(processEventsUntil([&] { return busyText() == "1 Busy"; }));
  EXPECT_EQ(robotText(), "2 Robots");
}

TEST_F(RobotSummaryTest, ARobotThatConnectsLaterIsFollowedOnceHoweverOftenItReconnects)
{
  makeSummary();
  addBusyRobot(321, QStringLiteral("late"));
  fleet.disconnect(321);
  fleet.connect(321);
  processPostedEvents();

  fleet.status(321).setBusy(true);

  EXPECT_TRUE(processEventsUntil([&] { return busyText() == "1 Busy"; }));
  EXPECT_EQ(summary->busyNotices, 1);
}

TEST_F(RobotSummaryTest, CentralServersAndUninitializedRobotsAreNotCounted)
{
  struct Case
  {
    const char *what;
    bool isCentral;
    bool isInitialized;
  };
  const Case cases[] = {
      {"a central server", true, true},
      {"an uninitialized robot", false, false},
  };
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    TestRobotFleet local;
    TestFleetRobot &robot = local.add(331, QStringLiteral("other"), test.isInitialized, false);
    robot.setCentralServer(test.isCentral);
    robot.getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_BUSY, true);
    robot.getRobotStatusData()->setBusy(true);
    local.connect(331);
    local.add(332, QStringLiteral("plain"));

    CountingSummary other(nullptr, "summary");
    processPostedEvents();

    // Its busy status neither counts nor makes the line appear.
    EXPECT_TRUE(other.isHidden());
    local.add(333, QStringLiteral("busy"));
    local.status(333).setStatusAvailable(OvQRobotStatusData::STATUS_BUSY, true);
    local.disconnect(333);
    local.connect(333);
    EXPECT_FALSE(other.isHidden());
    EXPECT_EQ(other.robotCountLabel()->text().toStdString(), "2 Robots");
    EXPECT_EQ(other.busyCountLabel()->text().toStdString(), "0 Busy");

    // A busy change of the one not counted changes nothing.
    robot.getRobotStatusData()->setBusy(false);
    processPostedEvents();
    EXPECT_EQ(other.busyCountLabel()->text().toStdString(), "0 Busy");
    if (test.isCentral)
    {
      EXPECT_EQ(other.busyNotices, 0) << "a central server is not followed";
    }
  }
}

TEST_F(RobotSummaryTest, TheRobotCountLabelKeepsItsWidthWhenTheCountShrinks)
{
  for (int index = 0; index < 12; ++index)
    addBusyRobot(340 + index, QStringLiteral("robot %1").arg(index));
  makeSummary();
  ASSERT_EQ(robotText(), "12 Robots");
  const int wideWidth = summary->robotCountLabel()->minimumWidth();
  ASSERT_GE(wideWidth, summary->robotCountLabel()->sizeHint().width());

  for (int index = 0; index < 3; ++index)
    fleet.remove(340 + index);

  EXPECT_EQ(robotText(), "9 Robots");
  EXPECT_EQ(summary->robotCountLabel()->minimumWidth(), wideWidth);
}
