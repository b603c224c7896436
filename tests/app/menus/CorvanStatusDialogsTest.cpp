// The dialogs that open by themselves when the current robot needs the
// operator: disabled motors and a pending shutdown.

#include "CorvanMotorsStatusDialog.h"
#include "CorvanRobotDockingStatusDialog.h"
#include "OvQEnv.h"
#include "OvQPushButton.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "StatusTestRobot.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>

namespace {

// The lost-connection tests below expect this id spelt out as 451 inside logged text, so changing
// it here means changing those strings too.
constexpr int STATUS_DIALOGS_ROBOT_A = 451;
// The docking switch test also uses this value plus one, 453, as a third robot's id, so that id
// must stay free as well.
constexpr int STATUS_DIALOGS_ROBOT_B = 452;

// Searches the dialog's children recursively and takes a QTimer without asking for a name, so it
// identifies the close timer only while the dialog owns no other QTimer. The result is null when
// there is none, and most callers dereference it unchecked.
QTimer *closeTimerOf(QObject *dialog)
{
  return dialog->findChild<QTimer *>();
}

// --- motors ----------------------------------------------------------------

TEST(CorvanMotorsStatusDialogTest, MessageAndButtonFollowStateAndWhetherEnablingIsOffered)
{
  // The application name is part of the expected text, so it is read from the environment rather
  // than spelt out.
  const QString appName = OvQEnv::getIt()->getAppName();
  const QString cannotEnable = QStringLiteral("The robot does not support the enabling of\nits motors from %1.\n\n"
                                              "Please consult the system documentation for\ninstructions.")
                                   .arg(appName);
  struct Case
  {
    bool isEnableOffered;
    int state;
    QString message;
    QString buttonText;
    bool isButtonEnabled;
  };
  // The rows separate two rules: the offer alone picks the button's text, and the state alone
  // decides whether it can be pressed. State 1, the pressed emergency stop, greys the button in
  // both its rows, labelled Enable in one and OK in the other, while states 2 and 3 leave it
  // usable.
  const Case cases[] = {
      {false, 3, QStringLiteral("Robot Ada's motors have been disabled.\n\n") + cannotEnable, "OK", true},
      {true, 3,
       QStringLiteral("Robot Ada's motors have been disabled.\n\nClick the Enable button to re-enable the\n"
                      "robot's motors."),
       "Enable", true},
      {false, 2, QStringLiteral("The emergency stop on robot Ada\nhas been released.\n\n") + cannotEnable, "OK",
       true},
      {true, 1,
       QStringLiteral("The emergency stop on robot Ada\nhas been pressed.\n\nTo restart the robot, release the "
                      "emergency\nstop and press the \"On\" button on the robot.\n\nAfterwards, click the Enable "
                      "button to\nre-enable the robot's motors."),
       "Enable", false},
      {false, 1,
       QStringLiteral("The emergency stop on robot Ada\nhas been pressed.\n\nTo restart the robot, release the "
                      "emergency\nstop and press the \"On\" button on the robot.\n\n") +
           cannotEnable,
       "OK", false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "offered " << c.isEnableOffered << " state " << c.state);
    // Robot and dialog are built anew for each row, so no message or visibility carries over from
    // the row before.
    StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
    if (c.isEnableOffered)
      robot.offerEnable();
    CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
    // Building the dialog does not open it while no motors state has been reported. The report
    // that follows must open it before returning, since no events are processed in between.
    EXPECT_FALSE(dialog.isVisible());
    robot.reportMotors(c.state);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Caption"));
    EXPECT_EQ(dialog.messageText(), c.message);
    EXPECT_EQ(dialog.button()->text(), c.buttonText);
    EXPECT_EQ(dialog.button()->isEnabled(), c.isButtonEnabled);
  }
}

TEST(CorvanMotorsStatusDialogTest, OkClosesAndEscapeOrACloseRequestDoNot)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
  CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  robot.reportMotors(3);
  ASSERT_TRUE(dialog.isVisible());

  // The key goes straight to the dialog and is handled before sendEvent returns, so the test does
  // not depend on which window has the keyboard focus.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &escape);
  dialog.close();
  // Running the posted events gives a deferred close the chance to happen, so that the check after
  // it means the dialog really stayed open.
  processPostedEvents();
  EXPECT_TRUE(dialog.isVisible());

  dialog.button()->click();
  EXPECT_FALSE(dialog.isVisible());
  // Enabling was never offered to this robot, so its button only dismisses the dialog and must
  // send nothing.
  EXPECT_TRUE(robot.commander.commands.isEmpty());
}

TEST(CorvanMotorsStatusDialogTest, EnableSendsTheCommandAndTheDialogClosesAfterTheServerReportsEnabled)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
  robot.offerEnable();
  CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  EXPECT_EQ(dialog.closeTimeout(), 1000);
  robot.reportMotors(3);

  dialog.button()->click();
  // Comparing the whole list also catches a command sent twice or an extra one beside it.
  EXPECT_EQ(robot.commander.commands, QStringList{QString::number(OvQRobotCommands::ENABLE_MOTORS)});
  // The click changes only the message. The dialog stays open until the server reports state 0,
  // because sending the command does not prove that the motors came on.
  EXPECT_EQ(dialog.messageText(), QStringLiteral("Enabling the motors..."));
  EXPECT_TRUE(dialog.isVisible());

  robot.reportMotors(0);
  EXPECT_EQ(dialog.messageText(), QStringLiteral("Robot Ada's motors are enabled."));
  EXPECT_FALSE(dialog.button()->isEnabled());
  EXPECT_TRUE(dialog.isVisible()) << "the close waits for its timeout";
  ASSERT_TRUE(closeTimerOf(&dialog)->isActive());
  EXPECT_EQ(closeTimerOf(&dialog)->interval(), 1000);
  // The timer can fire only while events are processed, so the wait has to run the event loop.
  EXPECT_TRUE(processEventsUntil([&] { return !dialog.isVisible(); }));
}

TEST(CorvanMotorsStatusDialogTest, MotorsGoingOffAgainWhileClosingKeepTheDialogOpen)
{
  // Each of the three states in which the motors are off has to cancel a close that is already
  // armed.
  for (int state : {1, 2, 3})
  {
    SCOPED_TRACE(state);
    StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
    CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
    // A short timeout keeps the final wait of each pass brief. The test asks for no event
    // processing between arming the close and the next report, so the checks in between do not
    // race the timer.
    dialog.setCloseTimeout(20);
    robot.reportMotors(3);
    robot.reportMotors(0);
    ASSERT_TRUE(closeTimerOf(&dialog)->isActive());

    robot.reportMotors(state);
    EXPECT_FALSE(closeTimerOf(&dialog)->isActive());
    EXPECT_TRUE(dialog.isVisible());

    // A later enable closes it again.
    robot.reportMotors(0);
    EXPECT_TRUE(closeTimerOf(&dialog)->isActive());
    EXPECT_TRUE(processEventsUntil([&] { return !dialog.isVisible(); }));
  }
}

TEST(CorvanMotorsStatusDialogTest, SwitchingRobotsClosesAtOnceAndReadsTheNewRobot)
{
  StatusTestRobot disabled(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
  StatusTestRobot enabled(STATUS_DIALOGS_ROBOT_B, QStringLiteral("Bo"));
  enabled.offerEnable();
  // State 0 gives the dialog no reason to be open for this robot, so the switch to it has to hide
  // the dialog.
  enabled.reportMotors(0);
  // This report comes before the dialog exists, so the dialog must read the robot's present state
  // while it is being built in order to be visible right afterwards.
  disabled.reportMotors(3);
  CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.button()->text(), QStringLiteral("OK"));

  // The switch is made through the environment and not on the dialog, which has to follow the
  // current robot by itself. Posted events are run before the result is checked.
  OvQEnv::getIt()->setCurrentRobotId(STATUS_DIALOGS_ROBOT_B);
  processPostedEvents();
  EXPECT_EQ(dialog.robotId(), STATUS_DIALOGS_ROBOT_B);
  EXPECT_FALSE(dialog.isVisible());
  // An inactive timer shows that the switch hid the dialog directly and did not arm the delayed
  // close that a report of state 0 starts.
  EXPECT_FALSE(closeTimerOf(&dialog)->isActive());
  EXPECT_EQ(dialog.button()->text(), QStringLiteral("Enable"));
  EXPECT_EQ(dialog.closeTimeout(), 1000);

  // The old robot's reports no longer reach the dialog; the new one's do.
  disabled.reportMotors(1);
  EXPECT_FALSE(dialog.isVisible());
  enabled.reportMotors(2);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.messageText().startsWith(QStringLiteral("The emergency stop on robot Bo\n")));
  dialog.button()->click();
  // The command must reach the commander of the robot switched to. A dialog still tied to the
  // first robot would fill the other list, checked next.
  EXPECT_EQ(enabled.commander.commands, QStringList{QString::number(OvQRobotCommands::ENABLE_MOTORS)});
  EXPECT_TRUE(disabled.commander.commands.isEmpty());
  // The environment is shared by all tests in the process, so the current robot is put back to 0
  // before the two robots go out of scope.
  OvQEnv::getIt()->setCurrentRobotId(0);
  processPostedEvents();
}

TEST(CorvanMotorsStatusDialogTest, ARobotWithoutMotorsStatusClosesTheDialog)
{
  StatusTestRobot disabled(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
  // The third argument leaves this robot without motors status, which the dialog must tell apart
  // from motors that are merely enabled.
  StatusTestRobot without(STATUS_DIALOGS_ROBOT_B, QStringLiteral("Bo"), false);
  disabled.reportMotors(3);
  CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  ASSERT_TRUE(dialog.isVisible());

  dialog.setRobotId(STATUS_DIALOGS_ROBOT_B);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.messageText(), QStringLiteral("Motor status information is not available."));
  EXPECT_FALSE(dialog.button()->isEnabled());
}

TEST(CorvanMotorsStatusDialogTest, RefusedInputsChangeNothingButTheLog)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
  CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  robot.reportMotors(3);
  const QString shown = dialog.messageText();

  // Capturing starts after the valid report, so the counts below cover the refused calls alone.
  QtMessageCapture capture;
  dialog.setCloseTimeout(-1);
  EXPECT_EQ(dialog.closeTimeout(), 1000);
  EXPECT_TRUE(capture.contains(QStringLiteral("msecs >= 0")));
  // These are the nearest values outside the accepted range of 0 to 3. Each logs the failed
  // condition once, which makes the count of 2 below.
  for (int state : {-1, 4})
    dialog.handleMotorsStateChanged(state);
  EXPECT_EQ(capture.count(QStringLiteral("(state >= 0) && (state < OvQRobotStatusData::MOTORS_STATE_COUNT)")), 2);
  EXPECT_EQ(dialog.messageText(), shown);
  EXPECT_TRUE(dialog.isVisible());
}

TEST(CorvanMotorsStatusDialogTest, LostConnectionSaysSoAndCloses)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"));
  CorvanMotorsStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  // With a timeout of 0 the dialog must already be hidden when the handler returns, as no events
  // are processed before that check.
  dialog.setCloseTimeout(0);
  robot.reportMotors(3);

  // Only the loss of a connection matters here; news that the robot is connected leaves the dialog
  // open.
  dialog.handleConnectionChanged(STATUS_DIALOGS_ROBOT_A, true);
  EXPECT_TRUE(dialog.isVisible());
  QtMessageCapture capture;
  dialog.handleConnectionChanged(STATUS_DIALOGS_ROBOT_A, false);
  EXPECT_TRUE(capture.contains(QStringLiteral("CorvanMotorsStatusDialog::handleConnectionChanged(451)")));
  EXPECT_EQ(dialog.messageText(), QStringLiteral("Lost connection to the robot."));
  EXPECT_FALSE(dialog.isVisible());
}

// --- pending shutdown --------------------------------------------------------

TEST(CorvanRobotDockingStatusDialogTest, CountdownShowsMinutesAndSecondsUnderTheMessageOfItsKind)
{
  // Texts are compared exactly, including the two spaces at the end, after which the time is
  // shown. The time itself is held apart from the message and read through countdownText.
  const QString forced = QStringLiteral(
      "<p align=center><b><nobr>Pending Robot Shutdown</nobr></b></p><p>Robot Ada is attempting to dock due to "
      "low battery voltage, but it is unable to reach the dock.  If it does not make any progress, robot Ada "
      "will shutdown in:  ");
  const QString unforced = QStringLiteral(
      "<p align=center><b><nobr>Pending Robot Shutdown</nobr></b></p><p>Robot Ada is attempting to dock, but is "
      "unable to reach the dock.  If it does not make any progress, robot Ada will shutdown in:  ");
  const QString shuttingDown = QStringLiteral("<p align=center><b>Robot Ada is shutting down...</b></p>");
  struct Case
  {
    int secs;
    bool isForced;
    QString message;
    QString countdown;
  };
  // Whole minutes and the remainder are shown apart: 125 gives 2 and 5, and 60 still names 0
  // seconds. Below 60 the minutes are dropped and leading spaces take their place. The singular is
  // used for exactly 1. At 1 second left the message changes to the shutting down one and the
  // countdown is empty.
  const Case cases[] = {
      {125, true, forced, "2 minutes, 5 seconds"},
      {125, false, unforced, "2 minutes, 5 seconds"},
      {61, true, forced, "1 minute, 1 second"},
      {121, true, forced, "2 minutes, 1 second"},
      {60, true, forced, "1 minute, 0 seconds"},
      {45, true, forced, "      45 seconds"},
      {2, false, unforced, "      2 seconds"},
      {1, true, shuttingDown, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.secs);
    // The fourth argument gives the robot docking data, without which there is no countdown to
    // report.
    StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"), true, true);
    CorvanRobotDockingStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
    EXPECT_FALSE(dialog.isVisible());
    robot.reportShutdown(c.secs, c.isForced);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.messageText(), c.message);
    EXPECT_EQ(dialog.countdownText(), c.countdown);
    EXPECT_TRUE(dialog.isCriticalShown());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
  }
}

TEST(CorvanRobotDockingStatusDialogTest, ACancelledCountdownClosesAfterFiveSecondsUnlessANewOneStarts)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"), true, true);
  CorvanRobotDockingStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  robot.reportShutdown(125);
  dialog.close();
  EXPECT_TRUE(dialog.isVisible()) << "no close while the countdown runs";

  // Zero seconds after a running countdown means that the shutdown was cancelled, not that it is
  // due.
  robot.reportShutdown(0);
  EXPECT_EQ(dialog.messageText(),
            QStringLiteral("<p>The pending shutdown of robot Ada has been cancelled.</p><p>This message will "
                           "automatically close in a few moments...</p>"));
  EXPECT_FALSE(dialog.isCriticalShown());
  EXPECT_TRUE(dialog.countdownText().isEmpty());
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  QTimer *timer = closeTimerOf(&dialog);
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 5000);

  // A new countdown disarms the close; the timer firing then is refused.
  robot.reportShutdown(90);
  dialog.handleCloseTimeout();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.isCriticalShown());

  robot.reportShutdown(0);
  // The explicit limit of 15000 leaves ample room beyond the 5000 ms close interval, so that a
  // slow machine does not fail the test.
  EXPECT_TRUE(processEventsUntil([&] { return !dialog.isVisible(); }, 15000));
}

TEST(CorvanRobotDockingStatusDialogTest, OkClosesOnlyOnceTheCountdownIsOver)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"), true, true);
  CorvanRobotDockingStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  robot.reportShutdown(30);
  // A countdown keeps this button disabled, and Qt ignores click() on a disabled button, so the
  // dialog stays.
  dialog.okButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  robot.reportShutdown(0);
  dialog.okButton()->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST(CorvanRobotDockingStatusDialogTest, SwitchingRobotsHidesOrShowsTheNewRobotsCountdown)
{
  StatusTestRobot counting(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"), true, true);
  StatusTestRobot alsoCounting(STATUS_DIALOGS_ROBOT_B, QStringLiteral("Bo"), true, true);
  counting.reportShutdown(125);
  alsoCounting.reportShutdown(125);
  CorvanRobotDockingStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  ASSERT_TRUE(dialog.isVisible());

  // The same seconds on the new robot are still news.
  OvQEnv::getIt()->setCurrentRobotId(STATUS_DIALOGS_ROBOT_B);
  processPostedEvents();
  EXPECT_EQ(dialog.robotId(), STATUS_DIALOGS_ROBOT_B);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.messageText().contains(QStringLiteral("Robot Bo is attempting")));
  EXPECT_EQ(dialog.countdownText(), QStringLiteral("2 minutes, 5 seconds"));
  OvQEnv::getIt()->setCurrentRobotId(0);
  processPostedEvents();

  struct Case
  {
    const char *what;
    bool hasDocking;
    int secs;
  };
  for (const Case &c : {Case{"no docking data", false, 0}, Case{"no countdown", true, 0}})
  {
    SCOPED_TRACE(c.what);
    StatusTestRobot idle(STATUS_DIALOGS_ROBOT_B + 1, QStringLiteral("Cy"), true, c.hasDocking);
    // Going back to the first robot, whose countdown still runs, opens the dialog again, so each
    // pass proves that the next switch is what hides it.
    dialog.setRobotId(STATUS_DIALOGS_ROBOT_A);
    ASSERT_TRUE(dialog.isVisible());
    dialog.setRobotId(STATUS_DIALOGS_ROBOT_B + 1);
    EXPECT_FALSE(dialog.isVisible());
    // The old robot's reports no longer reach the dialog.
    counting.reportShutdown(counting.dockingData->getSecondsToShutdown() + 7);
    EXPECT_FALSE(dialog.isVisible());
    // Detaches the dialog from the idle robot, which is destroyed at the end of this pass while
    // the dialog lives on.
    dialog.setRobotId(0);
  }
}

TEST(CorvanRobotDockingStatusDialogTest, RobotNamesAreShownAsTextInTheMarkup)
{
  // The name holds both tags and an ampersand, so it would alter the dialog's rich text if it were
  // inserted unescaped.
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("<b>R&D</b>"), true, true);
  CorvanRobotDockingStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  robot.reportShutdown(1);
  EXPECT_EQ(dialog.messageText(),
            QStringLiteral("<p align=center><b>Robot &lt;b&gt;R&amp;D&lt;/b&gt; is shutting down...</b></p>"));
}

TEST(CorvanRobotDockingStatusDialogTest, LostConnectionClosesOnlyAnArmedDialog)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"), true, true);
  CorvanRobotDockingStatusDialog dialog(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A);
  robot.reportShutdown(30);
  QtMessageCapture capture;
  // While the countdown runs no close is armed, so the loss is logged but the warning stays on
  // screen.
  dialog.handleConnectionChanged(STATUS_DIALOGS_ROBOT_A, false);
  EXPECT_TRUE(capture.contains(QStringLiteral("CorvanRobotDockingStatusDialog::handleConnectionChanged(451)")));
  EXPECT_TRUE(dialog.isVisible());
  robot.reportShutdown(0);
  dialog.handleConnectionChanged(STATUS_DIALOGS_ROBOT_A, true);
  EXPECT_TRUE(dialog.isVisible());
  // The cancelled countdown has armed the close, and losing the connection now hides the dialog at
  // once instead of after the remaining seconds.
  dialog.handleConnectionChanged(STATUS_DIALOGS_ROBOT_A, false);
  EXPECT_FALSE(dialog.isVisible());
}

// --- beside the main window ----------------------------------------------------

/// A shown main window; the dialogs' robot is another one, so that the
/// window makes no dialogs of its own.
class StatusDialogBesideWindowTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
    TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
    // The window belongs to Rover, whereas the tests build their dialogs for another robot, so the
    // reports they make concern only those dialogs.
    makeWindow(robot.robotId());
    showWindow();
  }
};

TEST_F(StatusDialogBesideWindowTest, DialogsOpenBesideTheWindowFirstAndWhereLeftLater)
{
  StatusTestRobot robot(STATUS_DIALOGS_ROBOT_A, QStringLiteral("Ada"), true, true);
  CorvanMotorsStatusDialog motors(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A, window.get());
  CorvanRobotDockingStatusDialog docking(QStringLiteral("Caption"), STATUS_DIALOGS_ROBOT_A, window.get());
  robot.reportMotors(3);
  robot.reportShutdown(30);
  ASSERT_TRUE(motors.isVisible());
  ASSERT_TRUE(docking.isVisible());
  // On first opening, a dialog is placed 100 pixels right of and below the main window's position.
  EXPECT_EQ(motors.pos(), window->pos() + QPoint(100, 100));
  EXPECT_EQ(docking.pos(), window->pos() + QPoint(100, 100));

  // This offset differs from the first one in both directions, so a dialog that fell back to its
  // opening place would be noticed.
  const QPoint leftAt = window->pos() + QPoint(220, 35);
  motors.move(leftAt);
  docking.move(leftAt);
  motors.button()->click();
  // The countdown has to end before OK can close the docking dialog, whereas the motors dialog
  // could be dismissed straight away.
  robot.reportShutdown(0);
  docking.okButton()->click();
  ASSERT_FALSE(motors.isVisible());
  ASSERT_FALSE(docking.isVisible());
  // New reports reopen the same dialog objects, which must keep the position they had when they
  // were closed.
  robot.reportMotors(2);
  robot.reportShutdown(40);
  EXPECT_EQ(motors.pos(), leftAt);
  EXPECT_EQ(docking.pos(), leftAt);
}

} // namespace
