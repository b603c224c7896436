// The robot's custom commands sent from the main window, against two robots
// on scripted robot servers: the Custom Commands tool bar's Ctrl+S beside the
// map's pick-robot mode (Control+S held to pick a robot), the Custom Commands
// window across a change of robot, and keys held on what sends a command,
// as a keyboard holds them (repeat pairs marked, or unmarked with one
// timestamp).

#include "DrivenWindowTestSupport.h"
#include "CustomCommandsTestSupport.h"

#include "CorvanMapViewModeManager.h"
#include "CorvanRobotList.h"
#include "OvQActionsRobotTools.h"
#include "OvQComboBox.h"
#include "OvQMapView.h"
#include "OvQPushButton.h"
#include "OvQRobotCommandControls.h"
#include "OvQRobotCommandDialog.h"
#include "OvQToolBarRobotCommand.h"

#include "DrivenRobot.h"
#include "HeldKey.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

/// What both robots' servers offer: the drives and the stop of the window's
/// drive controls, and the custom commands.
const std::vector<std::string> CUSTOM_COMMAND_OFFERS = {"driveJoystick", "ratioDrive", "stop", "dockNow",
                                                        "wander"};

/// The shown, active window of robot "Ares", with "Boreas" beside it in the
/// robot list. Ares's server lists the custom commands "dockNow" and
/// "wander"; Boreas's those the test gives. The map's modifier filter is
/// installed as the program installs it.
class MainWindowCustomCommandTest : public TwoDrivenRobotsWindowFixture
{
protected:
  static constexpr int SEND_INTERVAL_MS = 100;
  /// How long the operator holds a key to pick a robot, and on Send.
  static constexpr int PICK_HOLD_MS = 1500;
  static constexpr int SEND_HOLD_MS = 2500;

  void SetUp() override
  {
    TwoDrivenRobotsWindowFixture::SetUp();
    useStandInPanes();
  }

  /// Check with ASSERT_NO_FATAL_FAILURE.
  void startRobots(const QStringList &boreasCommands = {QStringLiteral("dockNow"), QStringLiteral("wander")})
  {
    ASSERT_NO_FATAL_FAILURE(startDrivenRobots(SEND_INTERVAL_MS, CUSTOM_COMMAND_OFFERS));
    // As the robot toolkit reads them from the server's command lists.
    for (const QString &name : {QStringLiteral("dockNow"), QStringLiteral("wander")})
      aresCommander->addCustomCommand(name, QStringLiteral("Does %1").arg(name), false);
    for (const QString &name : boreasCommands)
      boreasCommander->addCustomCommand(name, QStringLiteral("Does %1").arg(name), false);
    makeWindow(aresRobot->robotId());
    showWindow(QSize(1100, 600));
    makeCurrent(aresRobot->robotId());
    ASSERT_NO_FATAL_FAILURE(activateDrivenWindow());
  }

  /// Control held, the key pressed (and held for msec, when not 0) and
  /// let go, then Control let go. The keyboard's pace goes by through pass.
  static void pressWithControl(int qtKey, int msec, HeldKey::Form form, const std::function<void(int)> &pass)
  {
    HeldKey control(Qt::Key_Control);
    HeldKey key(qtKey, Qt::ControlModifier, nullptr, pass, form);
    control.press();
    key.hold(msec);
    control.release();
  }
};

/// The form of the held key's repeat pairs.
class MainWindowCustomCommandHeldTest : public MainWindowCustomCommandTest,
                                        public ::testing::WithParamInterface<HeldKey::Form>
{
};

/// Where the operator presses Control+S with the Custom Commands tool bar
/// shown and "wander" chosen in it.
struct PickPlaceCase
{
  const char *what;
  std::function<QWidget *(CorvanMainWindow &)> place;
  int holdMs;
  /// Whether the map is in its pick-robot mode while S is down.
  bool isPicking;
  size_t wanderSent;
};

} // namespace

// Control+S is the map's pick-robot mode wherever the focus is in the
// window, and the tool bar's Send only from within the bar: held on the map
// or in the robot list, or pressed in the list, it sends no command (and on
// the map it picks); held in the bar's command box it sends the chosen
// command once. While a repeat of Ctrl+S is handled the GUI thread lets the
// Send button's click go before the next one comes, as a busy one does.
TEST_P(MainWindowCustomCommandHeldTest, ControlSPicksARobotAndSendsOnlyFromTheCommandBar)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  OvQToolBarRobotCommand *bar = window->commandToolBar();
  ASSERT_NE(bar, nullptr);
  bar->show();
  OvQComboBox *commands = bar->getControls()->getCommandCombo();
  ASSERT_NE(commands->findText(QStringLiteral("wander")), -1);
  chooseComboEntry(commands, QStringLiteral("wander"));
  QToolButton *send = bar->getSendButton();
  ASSERT_TRUE(send->isEnabled());
  CorvanMapViewModeManager *modes = CorvanMapViewModeManager::getIt();
  ASSERT_NE(modes, nullptr);
  ASSERT_TRUE(modes->isEnabled(CorvanMapViewModeManager::PICK_ROBOT_MODE));

  const std::vector<PickPlaceCase> cases = {
      {"held on the map", [](CorvanMainWindow &w) { return static_cast<QWidget *>(w.findChild<OvQMapView *>()); },
       PICK_HOLD_MS, true, 0},
      {"pressed in the robot list",
       [](CorvanMainWindow &w) { return static_cast<QWidget *>(w.findChild<CorvanRobotList *>()); }, 0, false, 0},
      {"held in the robot list",
       [](CorvanMainWindow &w) { return static_cast<QWidget *>(w.findChild<CorvanRobotList *>()); }, PICK_HOLD_MS,
       false, 0},
      {"held in the bar's command box",
       [](CorvanMainWindow &w) { return static_cast<QWidget *>(w.commandToolBar()->getControls()->getCommandCombo()); },
       PICK_HOLD_MS, false, 1},
  };
  for (const PickPlaceCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    QWidget *place = c.place(*window);
    ASSERT_NE(place, nullptr);
    giveFocus(place);
    const size_t aresBefore = ares.receivedCount("wander");
    bool wasPicking = false;
    // Each repeat comes once the click it may have set going is done.
    const auto pass = [&](int) {
      waitGui([send] { return !send->isDown(); }, 1000);
      wasPicking = wasPicking || modes->isActive(CorvanMapViewModeManager::PICK_ROBOT_MODE);
    };
    pressWithControl(Qt::Key_S, c.holdMs, GetParam(), pass);
    waitGui([send] { return !send->isDown(); }, 1000);

    if (c.isPicking)
    {
      EXPECT_TRUE(wasPicking);
    }
    EXPECT_EQ(ares.receivedCount("wander") - aresBefore, c.wanderSent);
    EXPECT_EQ(boreas.receivedCount("wander"), 0u);
    EXPECT_EQ(ares.receivedCount("dockNow") + boreas.receivedCount("dockNow"), 0u);
  }
  EXPECT_EQ(commands->currentText(), QStringLiteral("wander"));
}

// "wander" chosen in the Custom Commands window, then Boreas made current:
// Boreas offers it too, so it stays chosen, and Send sends it to Boreas.
TEST_F(MainWindowCustomCommandTest, TheChosenCommandStaysChosenForARobotThatOffersIt)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  OvQRobotCommandDialog *dialog = openCustomCommandsDialog(*window);
  ASSERT_NE(dialog, nullptr);
  OvQComboBox *commands = dialog->controls()->getCommandCombo();
  chooseComboEntry(commands, QStringLiteral("wander"));

  makeCurrent(boreasRobot->robotId());

  EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral("Boreas")));
  EXPECT_EQ(commands->currentText(), QStringLiteral("wander"));
  auto *send = dialog->findChild<OvQPushButton *>(QStringLiteral("sendButton"));
  ASSERT_NE(send, nullptr);
  ASSERT_TRUE(send->isEnabled());
  giveFocus(send);
  QTest::mouseClick(send, Qt::LeftButton);
  EXPECT_EQ(boreas.receivedCount("wander"), 1u);
  EXPECT_EQ(boreas.receivedCount("dockNow"), 0u);
  EXPECT_EQ(ares.receivedCount("wander") + ares.receivedCount("dockNow"), 0u);
}

// "wander" chosen, then Boreas, which lists only "dockNow", made current:
// nothing is chosen, and Send, Return and Ctrl+S send nothing. Back on Ares
// "wander" is chosen again: the operator chose nothing else.
TEST_F(MainWindowCustomCommandTest, ARobotWithoutTheChosenCommandHasNoneChosenAndSendsNothing)
{
  ASSERT_NO_FATAL_FAILURE(startRobots({QStringLiteral("dockNow")}));
  OvQRobotCommandDialog *dialog = openCustomCommandsDialog(*window);
  ASSERT_NE(dialog, nullptr);
  OvQComboBox *commands = dialog->controls()->getCommandCombo();
  chooseComboEntry(commands, QStringLiteral("wander"));
  auto *send = dialog->findChild<OvQPushButton *>(QStringLiteral("sendButton"));
  ASSERT_NE(send, nullptr);

  makeCurrent(boreasRobot->robotId());

  EXPECT_EQ(commands->currentText(), QString());
  EXPECT_EQ(commands->currentIndex(), -1);
  EXPECT_FALSE(send->isEnabled());
  giveFocus(commands);
  QTest::mouseClick(send, Qt::LeftButton);
  QTest::keyClick(commands, Qt::Key_Return);
  QTest::keyClick(commands, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boreas.receivedCount("wander") + boreas.receivedCount("dockNow"), 0u);
  EXPECT_EQ(ares.receivedCount("wander") + ares.receivedCount("dockNow"), 0u);

  makeCurrent(aresRobot->robotId());
  EXPECT_EQ(commands->currentText(), QStringLiteral("wander"));
  ASSERT_TRUE(send->isEnabled());
  QTest::mouseClick(send, Qt::LeftButton);
  EXPECT_EQ(ares.receivedCount("wander"), 1u);
}

namespace {

/// A key held in the Custom Commands window with "wander" chosen.
struct HeldSendCase
{
  const char *what;
  int qtKey;
  bool withControl;
  /// Where the focus is: on Send, else in the command box.
  bool onSend;
};

} // namespace

// Return, Space and Control+S each pressed twice and held 2.5 s in the
// Custom Commands window, on Send or in the command box (where Return goes
// to the window's default button, Send): "wander" goes out once a press.
TEST_P(MainWindowCustomCommandHeldTest, AKeyHeldInTheCommandWindowSendsOnceAPress)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  OvQRobotCommandDialog *dialog = openCustomCommandsDialog(*window);
  ASSERT_NE(dialog, nullptr);
  OvQComboBox *commands = dialog->controls()->getCommandCombo();
  chooseComboEntry(commands, QStringLiteral("wander"));
  auto *send = dialog->findChild<OvQPushButton *>(QStringLiteral("sendButton"));
  ASSERT_NE(send, nullptr);
  ASSERT_TRUE(send->isEnabled());

  const std::vector<HeldSendCase> cases = {
      {"Return on Send", Qt::Key_Return, false, true},
      {"Space on Send", Qt::Key_Space, false, true},
      {"Control+S on Send", Qt::Key_S, true, true},
      {"Return in the command box", Qt::Key_Return, false, false},
      {"Control+S in the command box", Qt::Key_S, true, false},
  };
  for (const HeldSendCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    giveFocus(c.onSend ? static_cast<QWidget *>(send) : static_cast<QWidget *>(commands));
    const size_t before = ares.receivedCount("wander");
    // A shortcut clicks Send a moment later: each repeat comes once that
    // click is done, as on a busy machine. Space keeps Send down while held.
    const auto pass = [&](int) {
      if (c.withControl)
        waitGui([send] { return !send->isDown(); }, 1000);
    };
    for (int press = 0; press < 2; ++press)
    {
      if (c.withControl)
      {
        pressWithControl(c.qtKey, SEND_HOLD_MS, GetParam(), pass);
      }
      else
      {
        HeldKey key(c.qtKey, Qt::NoModifier, nullptr, pass, GetParam());
        key.hold(SEND_HOLD_MS);
      }
      waitGui([send] { return !send->isDown(); }, 1000);
    }
    EXPECT_EQ(ares.receivedCount("wander") - before, 2u);
  }
  EXPECT_EQ(ares.receivedCount("dockNow"), 0u);
  EXPECT_EQ(boreas.receivedCount("wander"), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, MainWindowCustomCommandHeldTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
