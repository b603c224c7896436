// The status indicators of the status bar and of the robot list's items, and
// the multi-robot preferences whose switches the list's items read.

#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanStatusArrowKeys.h"
#include "CorvanStatusComm.h"
#include "CorvanStatusIdleProcessing.h"
#include "CorvanStatusJoystick.h"
#include "CorvanStatusMapping.h"
#include "CorvanStatusRobotTemperature.h"
#include "CorvanStatusRobotVoltage.h"
#include "CorvanStatusSafeDrive.h"
#include "CorvanStatusWaitState.h"
#include "OvQArrowKeys.h"
#include "OvQCommMonitorData.h"
#include "OvQEnv.h"
#include "OvQJoystick.h"
#include "OvQMappingStatusData.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"

#include "TestIconFolders.h"
#include "window/MainWindowTestSupport.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

/// A communication monitor whose link states the test sets; a transport is
/// available unless its heartbeat state is Unavailable, as in the real one.
class ScriptedCommMonitor : public OvQCommMonitorData
{
public:
  explicit ScriptedCommMonitor(int robotId) : OvQCommMonitorData(robotId, nullptr) {}

  // The first index is the transport, 0 for TCP and 1 for UDP; the second is 0 for the heartbeat
  // and 1 for command/response. The notice goes out after all four values are stored, so a reader
  // never sees a half-set state.
  void setStates(int tcpHeartbeat, int tcpCmdRsp, int udpHeartbeat, int udpCmdRsp)
  {
    myStates[0][0] = tcpHeartbeat;
    myStates[0][1] = tcpCmdRsp;
    myStates[1][0] = udpHeartbeat;
    myStates[1][1] = udpCmdRsp;
    notifyDataChanged();
  }
  // Both arguments index the table directly without a range check, so each must be 0 or 1.
  int getStatus(int commType, int monitorType) override
  {
    return myStates[commType][monitorType];
  }
  bool isTransportAvailable(int commType) override { return myStates[commType][0] != STATUS_UNAVAILABLE; }


private:
  // Unknown differs from Unavailable, so both transports count as available until setStates says
  // otherwise.
  int myStates[2][2] = {{STATUS_UNKNOWN, STATUS_UNKNOWN}, {STATUS_UNKNOWN, STATUS_UNKNOWN}};
};

/// A robot in the registry with initialized robot data, status data and a
/// scripted communication monitor; each of the last two can be left out, and
/// initialized mapping status data can be added.
class IndicatorRobot
{
public:
  // Builds the data first and registers the toolkit last, so whoever looks the robot up finds its
  // data in place. Data that is left out stays null, and the toolkit's getters then return null.
  explicit IndicatorRobot(int robotId, bool hasStatusData = true, bool hasCommMonitor = true,
                          bool hasMappingData = false)
    : myToolkit(robotId, this)
  {
    robotData = new OvQRobotData(robotId, nullptr);
    // Marked initialized by hand, because no real robot delivers the data here.
    robotData->setInitialized(true);
    myToolkit.stockRobotData(robotData);
    if (hasMappingData)
    {
      mappingData = new OvQMappingStatusData(robotId, nullptr);
      mappingData->setInitialized(true);
      myToolkit.stockMappingStatusData(mappingData);
    }
    if (hasStatusData)
    {
      statusData = std::make_unique<OvQRobotStatusData>(robotId, nullptr);
      statusData->setInitialized(true);
    }
    if (hasCommMonitor)
    {
      commMonitor = std::make_unique<ScriptedCommMonitor>(robotId);
      commMonitor->setInitialized(true);
    }
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  // The body runs before the members are destroyed, so the toolkit leaves the registry while its
  // data still exists.
  ~IndicatorRobot() { OvQEnv::getIt()->removeToolkit(myToolkit.robotId()); }

  OvQRobotData *robotData; // owned by the toolkit
  OvQMappingStatusData *mappingData = nullptr; // owned by the toolkit
  std::unique_ptr<OvQRobotStatusData> statusData;
  std::unique_ptr<ScriptedCommMonitor> commMonitor;

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, IndicatorRobot *robot) : TestRobotToolkit(robotId, QStringLiteral("indicated")), myRobot(robot)
    {
    }
    // Looks the pointer up at each call instead of keeping a copy, so it is null for a robot built
    // without status data.
    OvQRobotStatusData *getRobotStatusData() override { return myRobot->statusData.get(); }
    OvQCommMonitorData *getCommMonitorData() override { return myRobot->commMonitor.get(); }

  private:
    // Not owned. The toolkit is a member of the robot it points to, so the pointer holds for the
    // toolkit's whole life.
    IndicatorRobot *myRobot;
  };
  // Declared last, so it is built after the data pointers its getters read and destroyed before
  // them.
  Toolkit myToolkit;
};

// A robot is registered only while its IndicatorRobot lives, so the tests can share these ids.
// Robots alive at the same time need different ones.
constexpr int ROBOT_ID = 371;
constexpr int OTHER_ROBOT_ID = 372;
constexpr int THIRD_ROBOT_ID = 373;

/// Makes the robot current, as the start-up does after building the window.
void makeCurrent(int robotId)
{
  // The tests also pass 0 to leave no robot current. The environment is shared by the whole run,
  // so a current robot left behind would carry over into the next test.
  OvQEnv::getIt()->setCurrentRobotId(robotId, true);
}

// Relies on the text label being the last QLabel child of the indicator, and on there being at
// least one.
QLabel *textLabelOf(QWidget *indicator)
{
  return indicator->findChildren<QLabel *>().last();
}

// QLabel draws plain text in the WindowText colour of its palette, so that role tells the visible
// colour.
QColor textColorOf(QWidget *indicator)
{
  return textLabelOf(indicator)->palette().color(QPalette::WindowText);
}

} // namespace

// ---- communication quality ------------------------------------------------

TEST(StatusCommTest, IconShowsTheWorstAvailableLinkAndTheTipListsEachLink)
{
  using C = OvQCommMonitorData;
  IndicatorRobot robot(ROBOT_ID);
  // With false as the last argument the indicator does not follow the current robot. It is owned,
  // and draws again only when refresh() is called.
  CorvanStatusComm comm(ROBOT_ID, nullptr, false);
  EXPECT_EQ(comm.shownStatus(), C::STATUS_UNKNOWN);
  EXPECT_EQ(comm.toolTip(), QString()) << "nothing has changed yet";

  struct Case
  {
    int tcpHeartbeat, tcpCmdRsp, udpHeartbeat, udpCmdRsp;
    int shown;
    const char *tip;
  };
  // The rows run in order on one widget, and the third depends on what the second left. The first
  // has TCP Good and Degraded and no UDP, so the worst, Degraded, is shown and the tip leaves out
  // UDP. In the last, Unknown does not outrank Good: the icon shows Good while the tip still lists
  // Unknown.
  const Case cases[] = {
      {C::STATUS_GOOD, C::STATUS_DEGRADED, C::STATUS_UNAVAILABLE, C::STATUS_UNAVAILABLE, C::STATUS_DEGRADED,
       "TCP: Heartbeat - Good\n         Cmd/Rsp   - Degraded\n"},
      {C::STATUS_GOOD, C::STATUS_GOOD, C::STATUS_FAILED, C::STATUS_GOOD, C::STATUS_FAILED,
       "TCP: Heartbeat - Good\n         Cmd/Rsp   - Good\nUDP: Heartbeat - Failed\n         Cmd/Rsp   - Good\n"},
      // Both transports unavailable: icon and tip stay as they were.
      {C::STATUS_UNAVAILABLE, C::STATUS_FAILED, C::STATUS_UNAVAILABLE, C::STATUS_FAILED, C::STATUS_FAILED,
       "TCP: Heartbeat - Good\n         Cmd/Rsp   - Good\nUDP: Heartbeat - Failed\n         Cmd/Rsp   - Good\n"},
      {C::STATUS_GOOD, C::STATUS_UNKNOWN, C::STATUS_UNAVAILABLE, C::STATUS_UNAVAILABLE, C::STATUS_GOOD,
       "TCP: Heartbeat - Good\n         Cmd/Rsp   - Unknown\n"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.tip);
    robot.commMonitor->setStates(c.tcpHeartbeat, c.tcpCmdRsp, c.udpHeartbeat, c.udpCmdRsp);
    comm.refresh();
    EXPECT_EQ(comm.shownStatus(), c.shown);
    EXPECT_EQ(comm.toolTip().toStdString(), c.tip);
  }
}

TEST(StatusCommTest, ShowsItselfOnlyForARobotWithAMonitorAndRedrawsOnChangesOnlyWhenFollowing)
{
  using C = OvQCommMonitorData;
  IndicatorRobot robot(ROBOT_ID);
  // Has status data but no communication monitor.
  IndicatorRobot silent(OTHER_ROBOT_ID, true, false);
  CorvanStatusComm owned(ROBOT_ID, nullptr, false);
  CorvanStatusComm following(0, nullptr, true);
  EXPECT_EQ(following.robotId(), 0) << "no robot before the first change of the current robot";

  makeCurrent(ROBOT_ID);
  // The id changes within makeCurrent; no posted events have to be delivered first.
  EXPECT_EQ(following.robotId(), ROBOT_ID);
  EXPECT_FALSE(following.isHidden());
  robot.commMonitor->setStates(C::STATUS_FAILED, C::STATUS_GOOD, C::STATUS_GOOD, C::STATUS_GOOD);
  // Delivers the monitor's notice, which reaches the following indicator as a posted event. The
  // owned one sees the same robot change and keeps its icon.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(following.shownStatus(), C::STATUS_FAILED);
  EXPECT_EQ(owned.shownStatus(), C::STATUS_UNKNOWN) << "an owned indicator waits for its owner";

  makeCurrent(OTHER_ROBOT_ID);
  EXPECT_FALSE(following.isEnabled()) << "the robot has no communication monitor";
  EXPECT_EQ(following.shownStatus(), C::STATUS_FAILED) << "the last icon stays";
  // A robot without a monitor only disables the indicator; having no robot at all hides it.
  makeCurrent(0);
  EXPECT_TRUE(following.isHidden());
}

// Each case first draws one robot and then switches to another. What the second robot shows must
// come from its own states alone, even where an unchanged or unavailable state would leave the
// icon and tip as they were for a single robot.
TEST(StatusCommTest, ARobotDrawsItsOwnStatesWhateverTheRobotBeforeShowed)
{
  using C = OvQCommMonitorData;
  struct States
  {
    int tcpHeartbeat, tcpCmdRsp, udpHeartbeat, udpCmdRsp;
  };
  struct Case
  {
    const char *what;
    States before, after;
    int shown;
    const char *tip;
  };
  // In the first case the TCP side is equal for both robots, so comparing only TCP would miss that
  // the UDP lines must go. In the second both heartbeats are unavailable, and the result is
  // Unknown with an empty tip instead of the Failed drawn before.
  const Case cases[] = {
      {"the same TCP states, no UDP side", {C::STATUS_GOOD, C::STATUS_GOOD, C::STATUS_GOOD, C::STATUS_GOOD},
       {C::STATUS_GOOD, C::STATUS_GOOD, C::STATUS_UNAVAILABLE, C::STATUS_UNAVAILABLE}, C::STATUS_GOOD,
       "TCP: Heartbeat - Good\n         Cmd/Rsp   - Good\n"},
      {"nothing monitored", {C::STATUS_FAILED, C::STATUS_GOOD, C::STATUS_GOOD, C::STATUS_GOOD},
       {C::STATUS_UNAVAILABLE, C::STATUS_UNKNOWN, C::STATUS_UNAVAILABLE, C::STATUS_UNKNOWN}, C::STATUS_UNKNOWN, ""},
      {"states yet unknown", {C::STATUS_DEGRADED, C::STATUS_GOOD, C::STATUS_UNAVAILABLE, C::STATUS_UNAVAILABLE},
       {C::STATUS_UNKNOWN, C::STATUS_UNKNOWN, C::STATUS_UNKNOWN, C::STATUS_UNKNOWN}, C::STATUS_UNKNOWN, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Fresh robots and a fresh indicator for each case keep the cases apart. The robots are
    // declared before the indicator, so they outlive it.
    IndicatorRobot before(ROBOT_ID);
    IndicatorRobot after(OTHER_ROBOT_ID);
    before.commMonitor->setStates(c.before.tcpHeartbeat, c.before.tcpCmdRsp, c.before.udpHeartbeat,
                                  c.before.udpCmdRsp);
    after.commMonitor->setStates(c.after.tcpHeartbeat, c.after.tcpCmdRsp, c.after.udpHeartbeat, c.after.udpCmdRsp);
    // Delivers the notices before the indicator exists, so that what it draws later comes from the
    // change of robot and not from a late notice.
    QCoreApplication::sendPostedEvents();
    CorvanStatusComm following(0, nullptr, true);
    makeCurrent(ROBOT_ID);
    // The first robot has to leave a tip behind, or the cases that expect an empty one would prove
    // nothing.
    ASSERT_NE(following.toolTip(), QString());

    makeCurrent(OTHER_ROBOT_ID);
    EXPECT_EQ(following.shownStatus(), c.shown);
    EXPECT_EQ(following.toolTip().toStdString(), c.tip);
    // Clears the current robot before both robots leave the registry at the end of the pass.
    makeCurrent(0);
  }
}

TEST(StatusCommTest, ARobotWhoseMonitorIsNotInYetShowsNothingOfTheRobotBefore)
{
  using C = OvQCommMonitorData;
  IndicatorRobot before(ROBOT_ID);
  IndicatorRobot after(OTHER_ROBOT_ID);
  before.commMonitor->setStates(C::STATUS_FAILED, C::STATUS_GOOD, C::STATUS_UNAVAILABLE, C::STATUS_UNAVAILABLE);
  after.commMonitor->setInitialized(false);
  // The states are already stored, but they must not be drawn while the monitor is not
  // initialized.
  after.commMonitor->setStates(C::STATUS_GOOD, C::STATUS_DEGRADED, C::STATUS_UNAVAILABLE, C::STATUS_UNAVAILABLE);
  QCoreApplication::sendPostedEvents();
  CorvanStatusComm following(0, nullptr, true);
  makeCurrent(ROBOT_ID);
  ASSERT_EQ(following.shownStatus(), C::STATUS_FAILED);

  makeCurrent(OTHER_ROBOT_ID);
  // Enabling depends on the robot having a monitor, not on the monitor being initialized. This
  // robot is therefore enabled and shows Unknown, whereas one without a monitor is disabled.
  EXPECT_TRUE(following.isEnabled());
  EXPECT_EQ(following.shownStatus(), C::STATUS_UNKNOWN);
  EXPECT_EQ(following.toolTip().toStdString(), "");

  // No state is set again after this: becoming initialized is enough to have the stored states
  // drawn, Degraded being the worse of Good and Degraded.
  after.commMonitor->setInitialized(true);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(following.shownStatus(), C::STATUS_DEGRADED);
  EXPECT_EQ(following.toolTip().toStdString(), "TCP: Heartbeat - Good\n         Cmd/Rsp   - Degraded\n");
  makeCurrent(0);
}

// ---- the indicators of one data subject, from robot to robot --------------

/// A following indicator made current on a robot with its data, then on one
/// without any, then on another with its data: disabled while the robot has
/// none, showing nothing of the robot before that would read as its own (no
/// tool tip where it stays in view), and enabled again, in view with the
/// last robot's state.
TEST(StatusIndicatorFamilyTest, ARobotWithoutTheDataLeavesNothingBehindForTheNextRobot)
{
  using C = OvQCommMonitorData;
  struct Case
  {
    const char *what;
    // Builds a new indicator that follows the current robot and has none yet.
    std::function<std::unique_ptr<QWidget>()> make;
    /// A robot's state as the indicator draws it; second: the other state.
    std::function<void(IndicatorRobot &, bool second)> setState;
    std::function<void(QWidget *)> expectSecondState;
  };
  // The two safe-drive rows ignore the flag and make both robots unsafe, because their text
  // appears only while a robot drives unsafely. The other rows give the robots different states,
  // so a leftover of the first robot would be noticed on the last.
  const Case cases[] = {
      {"communication", [] { return std::make_unique<CorvanStatusComm>(0, nullptr, true); },
       [](IndicatorRobot &robot, bool second) {
         const int status = second ? C::STATUS_DEGRADED : C::STATUS_GOOD;
         robot.commMonitor->setStates(status, status, C::STATUS_UNAVAILABLE, C::STATUS_UNAVAILABLE);
       },
       [](QWidget *indicator) {
         // The cast is valid because each row's check only receives the widget that its own make
         // function built.
         EXPECT_EQ(static_cast<CorvanStatusComm *>(indicator)->shownStatus(), C::STATUS_DEGRADED);
         EXPECT_EQ(indicator->toolTip().toStdString(),
                   "TCP: Heartbeat - Degraded\n         Cmd/Rsp   - Degraded\n");
       }},
      {"safe drive", [] { return std::make_unique<CorvanStatusSafeDrive>(0, nullptr, true, true); },
       [](IndicatorRobot &robot, bool) { robot.statusData->setSafeDriveEnabled(false); },
       [](QWidget *indicator) { EXPECT_EQ(textLabelOf(indicator)->text(), QStringLiteral(" UNSAFE Drive ")); }},
      {"safe drive in its tool tip", [] { return std::make_unique<CorvanStatusSafeDrive>(0, nullptr, true, false); },
       [](IndicatorRobot &robot, bool) { robot.statusData->setSafeDriveEnabled(false); },
       [](QWidget *indicator) { EXPECT_EQ(indicator->toolTip(), QStringLiteral(" UNSAFE Drive ")); }},
      {"scan", [] { return std::make_unique<CorvanStatusMapping>(0, nullptr, true); },
       [](IndicatorRobot &robot, bool second) {
         robot.mappingData->setStatus(true, second ? QStringLiteral("second") : QStringLiteral("first"),
                                      OvQMappingStatusData::MAPPING_STATUS_OK,
                                      OvQMappingStatusData::MAPPING_STATUS_NONE);
       },
       [](QWidget *indicator) {
         EXPECT_EQ(static_cast<CorvanStatusMapping *>(indicator)->scanText(),
                   QStringLiteral(" Creating Scan: second "));
       }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    IndicatorRobot first(ROBOT_ID, true, true, true);
    // Lacks status data, monitor and mapping data alike, so one robot serves as the one without
    // data for every row. It still has its robot data.
    IndicatorRobot without(OTHER_ROBOT_ID, false, false);
    IndicatorRobot second(THIRD_ROBOT_ID, true, true, true);
    c.setState(first, false);
    c.setState(second, true);
    QCoreApplication::sendPostedEvents();
    // Built after the robots and their notices, so the indicator is destroyed before them and
    // begins with nothing drawn.
    std::unique_ptr<QWidget> indicator = c.make();
    makeCurrent(ROBOT_ID);
    // The state before the switch has to be enabled and in view, otherwise the disabling checked
    // next would show nothing.
    ASSERT_TRUE(indicator->isEnabled());
    ASSERT_FALSE(indicator->isHidden());

    makeCurrent(OTHER_ROBOT_ID);
    EXPECT_FALSE(indicator->isEnabled()) << "the robot has none of the data";
    if (!indicator->isHidden())
    {
      EXPECT_EQ(indicator->toolTip().toStdString(), "") << "the robot before's state, told of a robot without any";
    }

    makeCurrent(THIRD_ROBOT_ID);
    EXPECT_TRUE(indicator->isEnabled());
    EXPECT_FALSE(indicator->isHidden());
    c.expectSecondState(indicator.get());
    makeCurrent(0);
  }
}

// ---- safe drive -----------------------------------------------------------

TEST(StatusSafeDriveTest, ShowsOnlyWhileTheRobotDrivesUnsafely)
{
  IndicatorRobot robot(ROBOT_ID);
  // The last argument chooses where the warning is written: false puts it in the tool tip, true in
  // the text label.
  CorvanStatusSafeDrive tipOnly(ROBOT_ID, nullptr, false, false);
  CorvanStatusSafeDrive withText(ROBOT_ID, nullptr, false, true);
  // The robot's data has not been changed yet, and its initial state gives no warning.
  EXPECT_FALSE(tipOnly.isUnsafeShown());

  robot.statusData->setSafeDriveEnabled(false);
  // Both indicators are owned, so each change of the data needs an explicit refresh() to be drawn.
  tipOnly.refresh();
  withText.refresh();
  EXPECT_TRUE(tipOnly.isUnsafeShown());
  EXPECT_EQ(tipOnly.toolTip(), QStringLiteral(" UNSAFE Drive "));
  EXPECT_TRUE(withText.isUnsafeShown());
  EXPECT_EQ(textLabelOf(&withText)->text(), QStringLiteral(" UNSAFE Drive "));

  robot.statusData->setSafeDriveEnabled(true);
  tipOnly.refresh();
  withText.refresh();
  EXPECT_FALSE(tipOnly.isUnsafeShown());
  EXPECT_EQ(tipOnly.toolTip(), QString());
  EXPECT_EQ(textLabelOf(&withText)->text(), QString());
}

TEST(StatusSafeDriveTest, WarningDoesNotStayForARobotWithoutStatusData)
{
  IndicatorRobot unsafe(ROBOT_ID);
  IndicatorRobot withoutStatus(OTHER_ROBOT_ID, false, true);
  unsafe.statusData->setSafeDriveEnabled(false);
  CorvanStatusSafeDrive following(0, nullptr, true, true);
  makeCurrent(ROBOT_ID);
  // Making the robot current draws its state at once, without any posted events.
  EXPECT_TRUE(following.isUnsafeShown());
  unsafe.statusData->setSafeDriveEnabled(true);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(following.isUnsafeShown()) << "a following indicator redraws on data changes";
  unsafe.statusData->setSafeDriveEnabled(false);
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(following.isUnsafeShown());

  makeCurrent(OTHER_ROBOT_ID);
  // There is no status data to read a safe state from, so the warning has to be cleared because
  // the data is absent.
  EXPECT_FALSE(following.isUnsafeShown());
  makeCurrent(ROBOT_ID);
  // The warning comes back from the robot's own data, which stayed unsafe while the other robot
  // was current.
  EXPECT_TRUE(following.isUnsafeShown());
  makeCurrent(0);
  EXPECT_FALSE(following.isUnsafeShown());
}

// ---- arrow keys and joystick ----------------------------------------------

TEST(StatusModeLabelsTest, ModesPickTheirIconsAndARobotEnablesTheLabels)
{
  // No robot with this id is registered in this test. The labels are enabled by an id other than 0
  // alone.
  CorvanStatusArrowKeys arrows(ROBOT_ID, nullptr, false);
  struct ArrowCase
  {
    int mode;
    const char *icon;
  };
  // Modes 0 to 3 have their own icons; 7 stands for a mode outside that range and falls back to
  // the icon for none.
  const ArrowCase arrowCases[] = {{0, "arrow_mode_none.png"},   {1, "arrow_mode_robot.png"},
                                  {2, "arrow_mode_camera.png"}, {3, "arrow_mode_map.png"},
                                  {7, "arrow_mode_none.png"}};
  for (const ArrowCase &c : arrowCases)
  {
    // Emits the signal of the shared object directly. Nothing sets a mode on that object, so the
    // label must take the mode from the signal's argument.
    emit OvQArrowKeys::getIt()->modeChanged(c.mode);
    EXPECT_EQ(arrows.iconFileName().toStdString(), c.icon) << "mode " << c.mode;
  }

  CorvanStatusJoystick joystick(ROBOT_ID, nullptr, false);
  // The next checks hold only while no joystick is connected to the machine that runs them.
  ASSERT_FALSE(OvQJoystick::getIt()->isConnected());
  EXPECT_EQ(joystick.iconFileName(), QStringLiteral("joystick_mode_none.png"));
  // The notice says connected, but isConnected() still says no, so the icon for none stays.
  joystick.handleConnectionChanged(true);
  EXPECT_EQ(joystick.iconFileName(), QStringLiteral("joystick_mode_none.png"))
      << "the connection is asked, not taken from the notice";
  // Several modes share an icon: 2 and 3 show the camera, and 1, 4 and 5 the robot. The mode
  // handler goes by the mode alone, as no joystick is connected here.
  const ArrowCase joystickCases[] = {{0, "joystick_mode_none.png"},   {1, "joystick_mode_robot.png"},
                                     {2, "joystick_mode_camera.png"}, {3, "joystick_mode_camera.png"},
                                     {4, "joystick_mode_robot.png"},  {5, "joystick_mode_robot.png"}};
  for (const ArrowCase &c : joystickCases)
  {
    joystick.handleModeChanged(c.mode);
    EXPECT_EQ(joystick.iconFileName().toStdString(), c.icon) << "mode " << c.mode;
  }

  EXPECT_TRUE(arrows.isEnabled());
  EXPECT_TRUE(joystick.isEnabled());
  // The element type is spelled out because the two addresses have different types, from which the
  // loop could not deduce a common one.
  for (QWidget *label : std::initializer_list<QWidget *>{&arrows, &joystick})
  {
    // QWidget knows nothing of robot ids, so a dynamic cast is needed to reach the other base
    // class of the same object.
    auto *indicator = dynamic_cast<OvQHasModifiableRobotId *>(label);
    indicator->setRobotId(0);
    EXPECT_FALSE(label->isEnabled());
    indicator->setRobotId(ROBOT_ID);
    EXPECT_TRUE(label->isEnabled());
  }
}

TEST(StatusModeLabelsTest, IconFolderChangeReloadsTheIconsAtOnce)
{
  TestIconFolders folders;
  for (const char *icon : {"arrow_mode_none.png", "arrow_mode_robot.png", "arrow_mode_camera.png",
                           "arrow_mode_map.png", "joystick_mode_none.png", "joystick_mode_robot.png",
                           "joystick_mode_camera.png"})
    folders.addIcon(QStringLiteral("status/"), QString::fromLatin1(icon));
  folders.addIcon(QStringLiteral("robot/"), QStringLiteral("robot_safe_drive.png"));
  // Has to come before the indicators are built, so that they load their icons from the first
  // folder.
  folders.use(TestIconFolders::FIRST);
  IndicatorRobot robot(ROBOT_ID);
  CorvanStatusArrowKeys arrows(ROBOT_ID, nullptr, false);
  CorvanStatusJoystick joystick(ROBOT_ID, nullptr, false);
  CorvanStatusSafeDrive safeDrive(ROBOT_ID, nullptr, false, false);
  // The icon is the first QLabel child; the text label, read elsewhere with last(), comes after
  // it.
  QLabel *safeDriveIcon = safeDrive.findChildren<QLabel *>().first();
  // The casts give the list one element type. The pixmap's colour tells which folder an icon was
  // loaded from, since both folders use the same file names.
  for (const QLabel *label : {static_cast<const QLabel *>(&arrows), static_cast<const QLabel *>(&joystick),
                              static_cast<const QLabel *>(safeDriveIcon)})
    EXPECT_EQ(TestIconFolders::colorOf(label->pixmap()), TestIconFolders::color(TestIconFolders::FIRST));

  // Nothing is refreshed and no events are delivered after this call, so the reload has to happen
  // within it.
  folders.use(TestIconFolders::SECOND);
  for (const QLabel *label : {static_cast<const QLabel *>(&arrows), static_cast<const QLabel *>(&joystick),
                              static_cast<const QLabel *>(safeDriveIcon)})
    EXPECT_EQ(TestIconFolders::colorOf(label->pixmap()), TestIconFolders::color(TestIconFolders::SECOND));
}

// ---- battery and temperature ----------------------------------------------

TEST(StatusBatteryTest, VoltsAndChargeTakeTheirLevelsAndTexts)
{
  using V = CorvanStatusRobotVoltage;
  IndicatorRobot robot(ROBOT_ID);
  // The second value is the shutdown level. The rows below fit a border for Low halfway between
  // the two: (11.5 + 11.0) / 2 = 11.25, so 11.3 is Medium and 11.24 is Low. For charge (32 + 22) /
  // 2 = 27, and 27 itself is already Low. High starts above the first value, as 11.5 and 32 are
  // Medium.
  robot.robotData->setVoltageThresholds(11.5, 11.0);
  robot.robotData->setStateOfChargeThresholds(32, 22);
  CorvanStatusRobotVoltage battery(ROBOT_ID, nullptr, false, false);
  struct Case
  {
    bool isCharge;
    double value;
    int level;
    const char *icon;
    const char *text;
    const char *tip;
  };
  // The number has one decimal and is padded to four characters: 11.24 becomes 11.2 and 9.8 gets
  // an extra space in front, while 100.0 is simply wider. The tool tip is the same text with two
  // more spaces at its end.
  const Case cases[] = {
      {false, 12.1, V::LEVEL_HIGH, "battery_high.png", " 12.1V ", " 12.1V   "},
      {false, 11.5, V::LEVEL_MEDIUM, "battery_medium.png", " 11.5V ", " 11.5V   "},
      {false, 11.3, V::LEVEL_MEDIUM, "battery_medium.png", " 11.3V ", " 11.3V   "},
      {false, 11.24, V::LEVEL_LOW, "battery_low.png", " 11.2V ", " 11.2V   "},
      {false, 9.8, V::LEVEL_LOW, "battery_low.png", "  9.8V ", "  9.8V   "},
      {true, 32, V::LEVEL_MEDIUM, "battery_medium.png", " 32.0% ", " 32.0%   "},
      {true, 27, V::LEVEL_LOW, "battery_low.png", " 27.0% ", " 27.0%   "},
      {true, 100, V::LEVEL_HIGH, "battery_high.png", " 100.0% ", " 100.0%   "},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    // Decides which of the two readings the battery shows, so it is set before the refresh. The
    // other reading keeps the value of an earlier row and must not be drawn.
    robot.robotData->setUsesStateOfCharge(c.isCharge);
    if (c.isCharge)
      robot.robotData->setStateOfCharge(c.value);
    else
      robot.robotData->setVoltage(c.value);
    battery.refresh();
    EXPECT_EQ(battery.level(), c.level);
    EXPECT_EQ(battery.iconFileName().toStdString(), c.icon);
    EXPECT_EQ(battery.detailsText().toStdString(), c.text);
    EXPECT_EQ(battery.toolTipText().toStdString(), c.tip);
  }
}

TEST(StatusBatteryTest, AlarmBlinksThirtyStepsThenStaysRedUntilTheLevelChanges)
{
  using V = CorvanStatusRobotVoltage;
  IndicatorRobot robot(ROBOT_ID);
  robot.robotData->setVoltageThresholds(11.5, 11.0);
  robot.robotData->setVoltage(11.1);
  CorvanStatusRobotVoltage battery(ROBOT_ID, nullptr, false, true);
  // 11.1 lies below the border of 11.25. The level is already Low without a refresh(), so the
  // constructor draws the robot's state itself.
  ASSERT_EQ(battery.level(), V::LEVEL_LOW);
  EXPECT_TRUE(battery.isBlinking());
  // Calls the timer's handler by hand instead of waiting. Odd steps show the empty icon with black
  // text and even steps the low icon with red, so step 1 is empty, step 2 is low, and the last of
  // the thirty ends on low and red.
  for (int step = 1; step <= V::BLINK_STEPS; ++step)
  {
    battery.handleTimeout();
    const bool isOdd = step % 2 == 1;
    ASSERT_EQ(battery.iconFileName(), isOdd ? QStringLiteral("battery_empty.png") : QStringLiteral("battery_low.png"))
        << step;
    ASSERT_EQ(textColorOf(&battery), isOdd ? QColor(Qt::black) : QColor(Qt::red)) << step;
  }
  // The blink ends at the tick after its last step, and that tick leaves the alarm's icon and
  // colour in place.
  battery.handleTimeout();
  EXPECT_FALSE(battery.isBlinking());
  EXPECT_EQ(battery.iconFileName(), QStringLiteral("battery_low.png"));
  EXPECT_EQ(textColorOf(&battery), QColor(Qt::red));

  // The same reading again changes nothing, also after an icon reload.
  battery.refresh();
  battery.refreshPixmaps();
  // Setting the details again must neither restart the blink nor turn the red text black.
  battery.setShowDetails(true);
  EXPECT_FALSE(battery.isBlinking());
  EXPECT_EQ(textColorOf(&battery), QColor(Qt::red));

  // A reading that leaves the alarm takes black text; the blink stopped.
  robot.robotData->setVoltage(12.0);
  battery.refresh();
  EXPECT_EQ(battery.iconFileName(), QStringLiteral("battery_high.png"));
  EXPECT_EQ(textColorOf(&battery), QColor(Qt::black));

  // Coming back to the alarm level starts the blink again.
  robot.robotData->setVoltage(11.0);
  battery.refresh();
  // The blink starts anew because the reading went from High back into the alarm, unlike the
  // repeated reading above. 11.0 is the shutdown voltage itself and still blinks.
  ASSERT_TRUE(battery.isBlinking());
  robot.robotData->setVoltage(11.5);
  battery.refresh();
  // The refresh has already drawn Medium. This tick has to stop the blink without putting the
  // empty or low icon over it.
  battery.handleTimeout();
  EXPECT_FALSE(battery.isBlinking()) << "leaving the alarm stops the blink at the next tick";
  EXPECT_EQ(battery.iconFileName(), QStringLiteral("battery_medium.png"));
}

TEST(StatusBatteryTest, NewRobotStartsFromZeroAndNoRobotShowsTheEmptyIcon)
{
  IndicatorRobot first(ROBOT_ID);
  IndicatorRobot second(OTHER_ROBOT_ID);
  first.robotData->setVoltageThresholds(11.5, 11.0);
  first.robotData->setVoltage(12.4);
  CorvanStatusRobotVoltage battery(ROBOT_ID, nullptr, false, true);
  ASSERT_EQ(battery.getVoltage(), 12.4);
  battery.setRobotId(OTHER_ROBOT_ID);
  // The second robot never received a voltage. Its 0.0 replaces the stored reading, but a reading
  // of 0 is not drawn, so the text of the first robot stays.
  EXPECT_EQ(battery.getVoltage(), 0.0);
  EXPECT_EQ(battery.detailsText(), QStringLiteral(" 12.4V ")) << "a reading of 0 is not drawn";
  // Without a robot the text is cleared as well, in contrast to a robot whose reading is 0.
  battery.setRobotId(0);
  EXPECT_EQ(battery.iconFileName(), QStringLiteral("disabled_battery_empty.png"));
  EXPECT_EQ(battery.detailsText(), QString());
}

TEST(StatusTemperatureTest, ReadingsTakeTheirLevelsAndOnlyTheHighBandBlinks)
{
  using T = CorvanStatusRobotTemperature;
  IndicatorRobot robot(ROBOT_ID);
  // Without this the indicator would be hidden, as the last check of the test shows.
  robot.robotData->setHasTemperature(true);
  robot.robotData->setTemperatureThresholds(45, 50);
  CorvanStatusRobotTemperature temperature(ROBOT_ID, nullptr, false, true);
  struct Case
  {
    int degrees;
    int level;
    const char *icon;
    bool isBlinking;
  };
  // Unlike the battery, the first threshold already counts as Medium: 44 is Low and 45 Medium. The
  // rows fit a High band that begins halfway in whole numbers, (45 + 50) / 2 = 47, and ends below
  // the shutdown value of 50. Shutdown shares the high icon but stays steady.
  const Case cases[] = {{44, T::LEVEL_LOW, "temp_low.png", false},   {45, T::LEVEL_MEDIUM, "temp_med.png", false},
                        {46, T::LEVEL_MEDIUM, "temp_med.png", false}, {47, T::LEVEL_HIGH, "temp_high.png", true},
                        {50, T::LEVEL_SHUTDOWN, "temp_high.png", false},
                        {OvQRobotData::NO_TEMPERATURE, T::LEVEL_NONE, "temp_empty.png", false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.degrees);
    // Only the last argument, the temperature, changes from row to row.
    robot.robotData->setUpdateNumbers(0, 0, 0, 12, 0, 0, 0, 0, c.degrees);
    temperature.refresh();
    temperature.handleTimeout(); // a blink step at a level that does not blink stops the blink
    EXPECT_EQ(temperature.level(), c.level);
    // The single step above is the first of a blink, which shows the empty icon, so a blinking row
    // never shows its own icon here.
    EXPECT_EQ(temperature.iconFileName().toStdString(), c.isBlinking ? "temp_empty.png" : c.icon);
    EXPECT_EQ(temperature.isBlinking(), c.isBlinking);
    if (!c.isBlinking)
    {
      EXPECT_EQ(textColorOf(&temperature), QColor(Qt::black));
    }
    // Without a reading the text is five spaces and not empty. Otherwise it is a space, the
    // degrees and the degree sign with C, as in " 44°C".
    const QString text = c.degrees == OvQRobotData::NO_TEMPERATURE
                             ? QStringLiteral("     ")
                             : QStringLiteral(" %1\u00b0C").arg(c.degrees);
    EXPECT_EQ(temperature.detailsText(), text);
  }

  // setHasTemperature is not called for this robot, so it offers no temperature although it is
  // registered and has an id.
  IndicatorRobot cold(OTHER_ROBOT_ID);
  temperature.setRobotId(OTHER_ROBOT_ID);
  EXPECT_TRUE(temperature.isHidden()) << "the robot reports no temperature";
}

// ---- wait countdown -------------------------------------------------------

TEST(StatusWaitStateTest, CountdownShowsMinutesThenSecondsThenEnds)
{
  IndicatorRobot robot(ROBOT_ID);
  CorvanStatusWaitState wait(ROBOT_ID, nullptr, false);
  EXPECT_EQ(wait.iconFileName(), QStringLiteral("disabled_timer.png"));
  // The second argument is the length of the wait in seconds.
  wait.handleWaitStarted(OvQRobotStatusData::STATUS_WAIT, 90);
  EXPECT_TRUE(wait.isCountingDown());
  EXPECT_EQ(wait.iconFileName(), QStringLiteral("timer.png"));
  // Each pass stands for one second. From 90 down to 60 the text is "  2 min  ", and from 59 on it
  // counts seconds padded to three characters, as in " 59 sec  ". The tick at 1 ends the
  // countdown, so the text is empty after the loop.
  for (int left = 90; left >= 1; --left)
  {
    const QString expected =
        left >= 60 ? QStringLiteral("  2 min  ") : QStringLiteral("%1 sec  ").arg(left, 3);
    ASSERT_EQ(wait.text(), expected) << left;
    wait.handleTimeout();
  }
  EXPECT_EQ(wait.text(), QString());
  EXPECT_EQ(wait.iconFileName(), QStringLiteral("disabled_timer.png"));
  EXPECT_FALSE(wait.isCountingDown());

  // The shortest countdown: a single tick takes it from its first text to its end.
  wait.handleWaitStarted(OvQRobotStatusData::STATUS_WAIT, 1);
  EXPECT_EQ(wait.text(), QStringLiteral("  1 sec  "));
  wait.handleTimeout();
  EXPECT_EQ(wait.text(), QString());

  // An unlimited wait has nothing to count. It shows the active icon without text and lasts until
  // handleWaitComplete is called.
  wait.handleWaitStarted(OvQRobotStatusData::STATUS_WAIT, OvQRobotStatusData::WAIT_UNLIMITED);
  EXPECT_EQ(wait.iconFileName(), QStringLiteral("timer.png"));
  EXPECT_EQ(wait.text(), QString());
  EXPECT_FALSE(wait.isCountingDown());
  wait.handleWaitComplete(OvQRobotStatusData::STATUS_WAIT, 0);
  EXPECT_EQ(wait.iconFileName(), QStringLiteral("disabled_timer.png"));

  wait.handleWaitStarted(OvQRobotStatusData::STATUS_WAIT, 30);
  // The pause arrives while 30 seconds are still being counted. It replaces the text and must stop
  // the count, or the next tick would write seconds over the pause.
  wait.handleWaitStarted(OvQRobotStatusData::STATUS_PAUSE, -1);
  EXPECT_EQ(wait.text(), QStringLiteral("PAUSED "));
  EXPECT_FALSE(wait.isCountingDown()) << "a pause stops the countdown";
}

TEST(StatusWaitStateTest, BindingReadsTheRobotsStateAndFollowsItsNotices)
{
  IndicatorRobot paused(ROBOT_ID);
  IndicatorRobot waiting(OTHER_ROBOT_ID);
  // The channel is offered before its state is set. Both robots have their state before the
  // indicator exists, so the first texts come from reading the data and not from a notice.
  paused.statusData->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
  paused.statusData->setWaitState(OvQRobotStatusData::STATUS_PAUSE, OvQRobotStatusData::WAIT_UNLIMITED);
  waiting.statusData->setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  waiting.statusData->setWaitState(OvQRobotStatusData::STATUS_WAIT, 45);

  CorvanStatusWaitState following(0, nullptr, true);
  makeCurrent(ROBOT_ID);
  // The text is there as soon as the robot is current, with no events delivered in between.
  EXPECT_EQ(following.text(), QStringLiteral("PAUSED "));
  makeCurrent(OTHER_ROBOT_ID);
  // The 45 seconds are padded to three characters, and the text of the paused robot is gone.
  EXPECT_EQ(following.text(), QStringLiteral(" 45 sec  "));
  EXPECT_TRUE(following.isCountingDown());

  // A wait state of 0 means that the wait is over. No tick is simulated, so only the notice
  // delivered next can end the countdown.
  waiting.statusData->setWaitState(OvQRobotStatusData::STATUS_WAIT, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(following.isCountingDown()) << "the wait's end arrives as a notice";
  EXPECT_EQ(following.text(), QString());

  makeCurrent(ROBOT_ID);
  // With no robot the icon becomes the disabled one, while the text is not touched. The paused
  // robot is made current first so that there is a text to keep.
  makeCurrent(0);
  EXPECT_EQ(following.iconFileName(), QStringLiteral("disabled_timer.png"));
  EXPECT_EQ(following.text(), QStringLiteral("PAUSED ")) << "no robot keeps the last text";
}

// ---- idle processing ------------------------------------------------------

TEST(StatusIdleProcessingTest, PendingShowsItsTextOnlyWhilePending)
{
  IndicatorRobot robot(ROBOT_ID);
  CorvanStatusIdleProcessing idle(ROBOT_ID, nullptr, false, true);
  // The robot's data offers no such channel here. The handler is called directly and goes by its
  // argument alone.
  idle.handleIdleProcessingPendingChanged(true);
  EXPECT_TRUE(idle.isPendingShown());
  EXPECT_EQ(idle.findChildren<QLabel *>().last()->text(), QStringLiteral("Update Pending"));
  idle.handleIdleProcessingPendingChanged(false);
  EXPECT_EQ(idle.findChildren<QLabel *>().last()->text(), QString());
}

namespace {

/// A main window that records the warnings the indicators ask it for.
class WarningRecordingWindow : public CorvanMainWindow
{
public:
  using CorvanMainWindow::CorvanMainWindow;

  // Takes the place of the window's own message and only records the call, so the tests can count
  // the warnings and read their values.
  void showLowVoltageMessage(int robotId, OvQRobotData::VoltageType voltageType, double level) override
  {
    // The type is stored as a plain int, which the struct's field expects.
    voltageWarnings.push_back({robotId, static_cast<int>(voltageType), level});
  }
  void showHighTemperatureMessage(int robotId, int shutdownTemp) override
  {
    // Stores the robot id first and the shutdown temperature second.
    temperatureWarnings.push_back({robotId, shutdownTemp});
  }

  struct VoltageWarning
  {
    int robotId, voltageType;
    double level;
  };
  // Holds one entry for each call in the order they came, so its size shows whether a warning was
  // repeated.
  std::vector<VoltageWarning> voltageWarnings;
  std::vector<std::pair<int, int>> temperatureWarnings;
};

class IndicatorWarningsTest : public MainWindowFixture
{
};

} // namespace

TEST_F(IndicatorWarningsTest, EnteringTheAlarmLevelWarnsOnceWithTheShutdownLevelOfItsKind)
{
  useStandInPanes();
  TestFleetRobot &robot = addRobot(QStringLiteral("alpha"));
  const int robotId = robot.robotId();
  // The window is made before the indicators, so it is there to record whatever they warn about
  // from their construction on.
  auto &window = makeWindow<WarningRecordingWindow>(robotId);
  OvQRobotData *data = robot.getRobotData();
  data->setVoltageThresholds(11.5, 11.0);
  data->setStateOfChargeThresholds(32, 22);
  // Both kinds of threshold are set, but the battery now goes by charge. A warning that carried
  // 11.0 would have used the wrong kind.
  data->setUsesStateOfCharge(true);
  data->setStateOfCharge(27);
  data->setHasTemperature(true);
  data->setTemperatureThresholds(45, 50);
  // 47 lies in the High band between the thresholds 45 and 50.
  data->setUpdateNumbers(0, 0, 0, 12, 0, 0, 0, 0, 47);

  CorvanStatusRobotVoltage battery(robotId, nullptr, false, true);
  CorvanStatusRobotTemperature temperature(robotId, nullptr, false, true);
  // The battery already draws its state when it is built. The refresh with an unchanged reading
  // must not add a second warning, so the counts below stay at one.
  battery.refresh();
  temperature.refresh();
  // Warnings go to the window that findIt() returns. If that were another one, the lists below
  // would be empty for an unrelated reason.
  ASSERT_EQ(CorvanMainWindow::findIt(), &window);
  ASSERT_EQ(battery.level(), CorvanStatusRobotVoltage::LEVEL_LOW);
  ASSERT_EQ(window.voltageWarnings.size(), 1u);
  EXPECT_EQ(window.voltageWarnings[0].robotId, robotId);
  EXPECT_EQ(window.voltageWarnings[0].voltageType, OvQRobotData::STATE_OF_CHARGE);
  EXPECT_EQ(window.voltageWarnings[0].level, 22.0) << "the shutdown state of charge, not a voltage";
  ASSERT_EQ(window.temperatureWarnings.size(), 1u);
  // Carries the shutdown value of 50, not the 47 that was measured.
  EXPECT_EQ(window.temperatureWarnings[0], std::make_pair(robotId, 50));

  // Reaching shutdown is no new alarm.
  data->setUpdateNumbers(0, 0, 0, 12, 0, 0, 0, 0, 51);
  // 51 moves the level from High to Shutdown, and the count stays at one.
  temperature.refresh();
  EXPECT_EQ(window.temperatureWarnings.size(), 1u);
}

TEST(MultiRobotUserPrefsTest, SwitchesAreSavedReadBackAndAnnounceOnlyChanges)
{
  CorvanMultiRobotUserPrefs written(false);
  // Records each prefsChanged signal from here on, so only the setters below are counted.
  QSignalSpy changes(&written, &OvQUserPrefs::prefsChanged);
  written.setNotifyPaused(false);
  // Sets the value it already has and must not signal. The three calls therefore give two signals,
  // one for the pause switch and one for the docking shutdown switch.
  written.setNotifyPaused(false);
  written.setNotifyDockingShutdown(false);
  EXPECT_EQ(changes.count(), 2);
  written.saveState();

  // Built with true, it takes over the saved state. The two switches turned off come back off, and
  // the five that were not touched are still on.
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
  // Without saving again, the two switches would stay off in the saved state and a later test
  // would read them that way.
  written.saveState();
}
