// The robot list's status indicators in their first form (a picture per
// level, and numbers on request) and the multi-robot preferences whose
// switches the list's items read.

#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanStatusComm.h"
#include "CorvanStatusGlyphs.h"
#include "CorvanStatusIdleProcessing.h"
#include "CorvanStatusRobotTemperature.h"
#include "CorvanStatusRobotVoltage.h"
#include "CorvanStatusSafeDrive.h"
#include "OvQCommMonitorData.h"
#include "OvQEnv.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QSignalSpy>

#include <atomic>
#include <memory>

namespace {

/// A robot in the registry with robot data, status data and a communication
/// monitor on a clock the test moves.
class IndicatorRobot
{
public:
  explicit IndicatorRobot(int robotId)
    : commMonitor(robotId, nullptr, [this] { return now.load(); }), myToolkit(robotId, this)
  {
    robotData = new OvQRobotData(robotId, nullptr);
    myToolkit.stockRobotData(robotData);
    statusData = std::make_unique<OvQRobotStatusData>(robotId, nullptr);
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~IndicatorRobot() { OvQEnv::getIt()->removeToolkit(myToolkit.robotId()); }

  std::atomic<qint64> now{5000};
  OvQRobotData *robotData; // owned by the toolkit
  std::unique_ptr<OvQRobotStatusData> statusData;
  OvQCommMonitorData commMonitor;

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, IndicatorRobot *robot) : TestRobotToolkit(robotId, QStringLiteral("indicated")), myRobot(robot)
    {
    }
    OvQRobotStatusData *getRobotStatusData() override { return myRobot->statusData.get(); }
    OvQCommMonitorData *getCommMonitorData() override { return &myRobot->commMonitor; }

  private:
    IndicatorRobot *myRobot;
  };
  Toolkit myToolkit;
};

constexpr int ROBOT_ID = 371;

/// The picture an indicator's first label shows.
QImage shownPicture(QWidget *indicator)
{
  return indicator->findChildren<QLabel *>().first()->pixmap().toImage();
}

QImage glyphImage(CorvanStatusGlyphs::Kind kind, int level)
{
  return CorvanStatusGlyphs::glyph(kind, level).toImage();
}

} // namespace

TEST(StatusIndicatorTest, BatteryLevelFollowsTheThresholdsAndTheNumberShowsOnRequest)
{
  IndicatorRobot robot(ROBOT_ID);
  robot.robotData->setVoltageThresholds(11.5, 10.5);
  CorvanStatusRobotVoltage battery(ROBOT_ID, nullptr, false, false);
  struct Case
  {
    double volts;
    int level;
    const char *text;
  };
  // High above 12.5 (low plus the low-to-shutdown span), then medium, low, empty.
  const Case cases[] = {{13.2, 4, "13.2 V"}, {12.0, 3, "12.0 V"}, {11.0, 2, "11.0 V"},
                        {10.2, 1, "10.2 V"}, {0, CorvanStatusGlyphs::LEVEL_UNKNOWN, ""}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.volts << " V");
    robot.robotData->setVoltage(c.volts);
    battery.setShowDetails(false);
    battery.refresh();
    EXPECT_EQ(battery.level(), c.level);
    EXPECT_EQ(shownPicture(&battery), glyphImage(CorvanStatusGlyphs::BATTERY, c.level));
    EXPECT_EQ(battery.detailsText(), QString());
    battery.setShowDetails(true);
    EXPECT_EQ(battery.detailsText().toStdString(), c.text);
  }

  robot.robotData->setUsesStateOfCharge(true);
  robot.robotData->setStateOfChargeThresholds(20, 5);
  robot.robotData->setStateOfCharge(64.6);
  battery.refresh();
  EXPECT_EQ(battery.level(), 4);
  EXPECT_EQ(battery.detailsText(), QStringLiteral("65%"));
}

TEST(StatusIndicatorTest, TemperatureShowsOnlyWhatTheRobotReports)
{
  IndicatorRobot robot(ROBOT_ID);
  CorvanStatusRobotTemperature temperature(ROBOT_ID, nullptr, false, true);
  robot.robotData->setUpdateNumbers(0, 0, 0, 12, 0, 0, 0, 0, 40);
  temperature.refresh();
  EXPECT_EQ(temperature.level(), CorvanStatusGlyphs::LEVEL_UNKNOWN) << "the robot reports no temperature";
  EXPECT_EQ(temperature.detailsText(), QString());

  robot.robotData->setHasTemperature(true);
  robot.robotData->setTemperatureThresholds(50, 60);
  struct Case
  {
    int degrees;
    int level;
  };
  const Case cases[] = {{40, 1}, {50, 2}, {59, 2}, {60, 3}, {75, 3}};
  for (const Case &c : cases)
  {
    robot.robotData->setUpdateNumbers(0, 0, 0, 12, 0, 0, 0, 0, c.degrees);
    temperature.refresh();
    EXPECT_EQ(temperature.level(), c.level) << c.degrees;
    EXPECT_EQ(temperature.detailsText(), QString::number(c.degrees) + QStringLiteral(" \u00b0C"));
  }
}

TEST(StatusIndicatorTest, LinkShowsTheWorstStatusOfItsMonitor)
{
  IndicatorRobot robot(ROBOT_ID);
  CorvanStatusComm comm(ROBOT_ID, nullptr, false);
  EXPECT_EQ(comm.level(), CorvanStatusGlyphs::LEVEL_UNKNOWN);

  robot.commMonitor.reset();
  robot.commMonitor.handleTimeout();
  comm.refresh();
  EXPECT_EQ(comm.level(), 3);

  // No heartbeat for 1.5 s degrades the link, for 10 s it fails.
  robot.now += 1500;
  robot.commMonitor.handleTimeout();
  comm.refresh();
  EXPECT_EQ(comm.level(), 2);
  robot.now += 8500;
  robot.commMonitor.handleTimeout();
  comm.refresh();
  EXPECT_EQ(comm.level(), 1);
  EXPECT_EQ(shownPicture(&comm), glyphImage(CorvanStatusGlyphs::COMM, 1));
}

TEST(StatusIndicatorTest, WarningsShowOnlyWhileTheirConditionHolds)
{
  IndicatorRobot robot(ROBOT_ID);
  CorvanStatusSafeDrive safeDrive(ROBOT_ID, nullptr, false, false);
  robot.statusData->setSafeDriveEnabled(false);
  safeDrive.refresh();
  EXPECT_FALSE(safeDrive.isUnsafeShown()) << "the server does not report safe drive";

  robot.statusData->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, true);
  safeDrive.refresh();
  EXPECT_TRUE(safeDrive.isUnsafeShown());
  EXPECT_EQ(shownPicture(&safeDrive), glyphImage(CorvanStatusGlyphs::UNSAFE_DRIVE, 1));
  robot.statusData->setSafeDriveEnabled(true);
  safeDrive.refresh();
  EXPECT_FALSE(safeDrive.isUnsafeShown());
  EXPECT_EQ(shownPicture(&safeDrive), CorvanStatusGlyphs::blank().toImage());

  CorvanStatusIdleProcessing idle(ROBOT_ID, nullptr, false, true);
  idle.handleIdleProcessingPendingChanged(true);
  EXPECT_TRUE(idle.isPendingShown());
  EXPECT_EQ(idle.findChildren<QLabel *>().last()->text(), QStringLiteral("Idle Processing Pending"));
  idle.handleIdleProcessingPendingChanged(false);
  EXPECT_EQ(idle.findChildren<QLabel *>().last()->text(), QString());
}

TEST(MultiRobotUserPrefsTest, SwitchesAreSavedReadBackAndAnnounceOnlyChanges)
{
  CorvanMultiRobotUserPrefs written(false);
  QSignalSpy changes(&written, &OvQUserPrefs::prefsChanged);
  written.setNotifyPaused(false);
  written.setNotifyPaused(false);
  written.setNotifyDockingShutdown(false);
  EXPECT_EQ(changes.count(), 2);
  written.saveState();

  CorvanMultiRobotUserPrefs read(true);
  EXPECT_FALSE(read.isNotifyPaused());
  EXPECT_FALSE(read.isNotifyDockingShutdown());
  EXPECT_TRUE(read.isNotifyDisconnect());
  EXPECT_TRUE(read.isNotifyPendingPopupMsg());
  EXPECT_TRUE(read.isNotifyPendingSystemMsg());
  EXPECT_TRUE(read.isNotifyLost());
  EXPECT_TRUE(read.isNotifyMotorsDisabled());

  // Put back for the other tests of the run.
  std::unique_ptr<OvQUserPrefs> defaults(written.createDefault());
  written.setPrefs(defaults.get());
  written.saveState();
}
