// The robot lost dialog on a real main window and its map pane's mode
// manager: which page and instruction a robot gets, opening when the robot
// is lost, the score line, following the current robot, and ending the
// localize mode however the dialog is left.

#include "CorvanMapViewModeManager.h"
#include "CorvanRobotLostStatusDialog.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQSubRobotListData.h"

#include "QtMessageCapture.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace
{
typedef CorvanMapViewModeManager M;

const QString TURN_ON_TEXT = QStringLiteral("Turn on the \"Localize to Point\" button to mark\nthe robot's location on "
                                            "the map.\n\nClick the \"Done\" button when finished.");
const QString ADMINISTRATOR_TEXT = QStringLiteral("<p>Please see your robot administrator for\nassistance.</p>");

/// A robot reached through a central server's own connection: it has a list
/// of sub-robots, no commander and no localization data.
class CentralServerRobot : public TestRobotToolkit
{
public:
  CentralServerRobot(int robotId, const QString &name)
    : TestRobotToolkit(robotId, name), mySubRobots(std::make_unique<OvQSubRobotListData>(robotId, nullptr))
  {
    setCentralServer(true);
  }
  OvQSubRobotListData *getSubRobotListData() override { return mySubRobots.get(); }

private:
  std::unique_ptr<OvQSubRobotListData> mySubRobots;
};

/// Robots whose status data offers the localization state (unless asked
/// otherwise), a main window shown offscreen, and the dialog as the window
/// makes it: the application name as caption, the window as parent.
class RobotLostDialogTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
  }
  void TearDown() override
  {
    delete dialog.data();
    if (central)
    {
      OvQEnv::getIt()->removeToolkit(central->robotId());
      central.reset();
    }
    MainWindowFixture::TearDown();
  }

  TestFleetRobot &addLocalizingRobot(const QString &name, bool isLocalizeOffered, bool hasLocData = true)
  {
    TestFleetRobot &robot = addRobot(name);
    if (isLocalizeOffered)
      robot.commander().setState(OvQRobotCommands::LOCALIZE_TO_POINT, true);
    robot.getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION, hasLocData);
    return robot;
  }

  void openWindowFor(int robotId)
  {
    makeWindow(robotId);
    showWindow();
    makeCurrent(robotId);
  }

  /// The window's own dialog when it made one for the robot (there is only
  /// ever one), else a new one.
  CorvanRobotLostStatusDialog &makeDialog(int robotId)
  {
    if (window && window->robotLostDialog() != nullptr && window->robotLostDialog()->robotId() == robotId)
    {
      dialog = window->robotLostDialog();
      processPostedEvents();
      return *dialog;
    }
    dialog = new CorvanRobotLostStatusDialog(OvQEnv::getIt()->getAppName(), robotId, window.get());
    processPostedEvents();
    return *dialog;
  }

  static void setState(TestFleetRobot &robot, int state)
  {
    robot.getRobotStatusData()->setLocalizationState(state);
    processPostedEvents();
  }

  QString shownPage() const
  {
    QWidget *page = dialog->buttonStack()->currentWidget();
    return page == dialog->localizePage() ? QStringLiteral("localize")
                                          : (page == dialog->okPage() ? QStringLiteral("ok") : QStringLiteral("?"));
  }

  static M &modes()
  {
    M *manager = M::getIt();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }

  QPointer<CorvanRobotLostStatusDialog> dialog;
  std::unique_ptr<CentralServerRobot> central;
};

struct PageCase
{
  const char *label;
  std::function<int()> robot;
  QString page;
  QString instructions;
  QString status;
};

} // namespace

TEST_F(RobotLostDialogTest, LostRobotOpensItBesideTheWindowAndTheTextsFollowTheRobot)
{
  TestFleetRobot &rover = addLocalizingRobot(QStringLiteral("Rover <R&D>"), true);
  openWindowFor(rover.robotId());
  rover.getRobotStatusData()->setLocalizationState(0);
  makeDialog(rover.robotId());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), OvQEnv::getIt()->getAppName());
  EXPECT_FALSE(dialog->isModal());

  rover.getRobotStatusData()->setLocalizationScore(0.875);
  setState(rover, 2);
  ASSERT_TRUE(waitGui([this] { return dialog->isVisible(); }));
  // The name enters the markup escaped.
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("<nobr><b>Robot Rover &lt;R&amp;D&gt; is lost.</b></nobr><br>"));
  EXPECT_EQ(dialog->locScoreLabel()->text(), QStringLiteral("Localization score:  87.50%"));
  EXPECT_EQ(dialog->pos(), window->pos() + QPoint(100, 100));

  // The score is written only when it changed, padded to five characters.
  dialog->locScoreLabel()->setText(QStringLiteral("untouched"));
  dialog->handleRobotStatusDataChanged();
  EXPECT_EQ(dialog->locScoreLabel()->text(), QStringLiteral("untouched"));
  rover.getRobotStatusData()->setLocalizationScore(0.05);
  dialog->handleRobotStatusDataChanged();
  EXPECT_EQ(dialog->locScoreLabel()->text(), QStringLiteral("Localization score:   5.00%"));

  // Localized again, it stays open for the operator to dismiss.
  setState(rover, 3);
  EXPECT_EQ(dialog->statusLabel()->text(),
            QStringLiteral("<nobr>Robot Rover &lt;R&amp;D&gt; is trying to localize...</nobr>  Please wait a few moments..."));
  setState(rover, 0);
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("<nobr>Robot Rover &lt;R&amp;D&gt; is localized.</nobr><br>"));
  setState(rover, 1);
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("<nobr>The localization process is inactive.</nobr>"));
  EXPECT_TRUE(dialog->isVisible());

  QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  // A later opening finds it where the operator left it.
  const QPoint leftAt = window->pos() + QPoint(260, 30);
  dialog->move(leftAt);
  setState(rover, 2);
  ASSERT_TRUE(waitGui([this] { return dialog->isVisible(); }));
  EXPECT_EQ(dialog->pos(), leftAt);
}

TEST_F(RobotLostDialogTest, PageAndInstructionFollowWhatTheRobotOffers)
{
  TestFleetRobot &shown = addLocalizingRobot(QStringLiteral("Shown"), true);
  openWindowFor(shown.robotId());
  ASSERT_TRUE(modes().isSupported(M::LOCALIZE_MODE));
  makeDialog(shown.robotId());

  const PageCase cases[] = {
      {"offers localizing",
       [this] { return addLocalizingRobot(QStringLiteral("Able"), true).robotId(); },
       QStringLiteral("localize"), TURN_ON_TEXT, QStringLiteral("<nobr>Robot Able is localized.</nobr><br>")},
      {"offers no localizing",
       [this] { return addLocalizingRobot(QStringLiteral("Plain"), false).robotId(); },
       QStringLiteral("ok"), ADMINISTRATOR_TEXT, QStringLiteral("<nobr>Robot Plain is localized.</nobr><br>")},
      {"central server",
       [this] {
         central = std::make_unique<CentralServerRobot>(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Hub"));
         OvQEnv::getIt()->addToolkit(central.get());
         return central->robotId();
       },
       QStringLiteral("ok"), QString(), QStringLiteral("Hub is a central server.  It does not have localization data.")},
      {"no localization data",
       [this] {
         TestFleetRobot &robot = addLocalizingRobot(QStringLiteral("Mute"), false, false);
         robot.getRobotStatusData()->setLocalizationState(2);
         return robot.robotId();
       },
       QStringLiteral("ok"), ADMINISTRATOR_TEXT, QStringLiteral("Localization data for robot Mute is not available.")},
  };
  for (const PageCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    const int robotId = c.robot();
    dialog->setRobotId(robotId);
    processPostedEvents();
    EXPECT_EQ(dialog->robotId(), robotId);
    EXPECT_EQ(shownPage(), c.page);
    EXPECT_EQ(dialog->instructionsLabel()->text(), c.instructions);
    EXPECT_EQ(dialog->statusLabel()->text(), c.status);
    EXPECT_FALSE(dialog->isVisible());
    if (c.page == QStringLiteral("localize"))
    {
      EXPECT_TRUE(dialog->localizeButton()->isEnabled());
    }
  }

  // Data that does not offer the state is not followed: lost never opens it.
  dialog->setRobotId(shown.robotId());
  TestFleetRobot &mute = addLocalizingRobot(QStringLiteral("Mute too"), false, false);
  dialog->setRobotId(mute.robotId());
  setState(mute, 2);
  setState(mute, 0);
  setState(mute, 2);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(RobotLostDialogTest, LocalizingOfferedWithoutTheModeAsksForARestart)
{
  // The map pane's modes come from the window's first robot, which offers
  // no localizing.
  TestFleetRobot &first = addLocalizingRobot(QStringLiteral("First"), false);
  openWindowFor(first.robotId());
  ASSERT_FALSE(modes().isSupported(M::LOCALIZE_MODE));
  TestFleetRobot &later = addLocalizingRobot(QStringLiteral("Later"), true);
  makeDialog(later.robotId());

  EXPECT_EQ(shownPage(), QStringLiteral("localize"));
  EXPECT_FALSE(dialog->localizeButton()->isEnabled());
  EXPECT_EQ(dialog->instructionsLabel()->text(),
            QStringLiteral("Please restart %1 to use the\n\"Localize to Point\" button.\n")
                .arg(OvQEnv::getIt()->getAppName()));
}

TEST_F(RobotLostDialogTest, RobotSwitchKeepsItOpenOnlyForALostRobotOrTheMode)
{
  TestFleetRobot &first = addLocalizingRobot(QStringLiteral("First"), true);
  TestFleetRobot &found = addLocalizingRobot(QStringLiteral("Found"), true);
  TestFleetRobot &lostToo = addLocalizingRobot(QStringLiteral("Lost too"), true);
  first.getRobotStatusData()->setLocalizationState(2);
  found.getRobotStatusData()->setLocalizationState(0);
  lostToo.getRobotStatusData()->setLocalizationState(2);
  openWindowFor(first.robotId());
  makeDialog(first.robotId());
  ASSERT_TRUE(dialog->isVisible());

  makeCurrent(lostToo.robotId());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("<nobr><b>Robot Lost too is lost.</b></nobr><br>"));
  makeCurrent(found.robotId());
  EXPECT_FALSE(dialog->isVisible());
  makeCurrent(first.robotId());
  EXPECT_TRUE(dialog->isVisible());
  dialog->accept();

  // Opened for the mode, it stays open on any robot.
  modes().activate(M::LOCALIZE_MODE);
  ASSERT_TRUE(dialog->isVisible());
  makeCurrent(found.robotId());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(modes().isActive(M::LOCALIZE_MODE));
}

TEST_F(RobotLostDialogTest, TheModeOpensItWithTheToggleOnAndEveryWayOutEndsTheMode)
{
  TestFleetRobot &rover = addLocalizingRobot(QStringLiteral("Rover"), true);
  rover.getRobotStatusData()->setLocalizationState(0);
  openWindowFor(rover.robotId());
  makeDialog(rover.robotId());
  ASSERT_FALSE(dialog->isVisible());

  struct WayOut
  {
    const char *label;
    std::function<void(CorvanRobotLostStatusDialog &)> leave;
  };
  const WayOut ways[] = {
      {"Done", [](CorvanRobotLostStatusDialog &d) { QTest::mouseClick(d.doneButton(), Qt::LeftButton); }},
      {"Escape", [](CorvanRobotLostStatusDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close", [](CorvanRobotLostStatusDialog &d) { d.close(); }},
      {"hide", [](CorvanRobotLostStatusDialog &d) { d.hide(); }},
  };
  for (const WayOut &way : ways)
  {
    SCOPED_TRACE(way.label);
    modes().activate(M::LOCALIZE_MODE);
    processPostedEvents();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->localizeButton()->isChecked());
    way.leave(*dialog);
    processPostedEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->localizeButton()->isChecked());
    EXPECT_FALSE(modes().isActive(M::LOCALIZE_MODE));
  }

  // The toggle itself switches the mode both ways.
  dialog->show();
  QTest::mouseClick(dialog->localizeButton(), Qt::LeftButton);
  EXPECT_TRUE(modes().isActive(M::LOCALIZE_MODE));
  QTest::mouseClick(dialog->localizeButton(), Qt::LeftButton);
  EXPECT_FALSE(modes().isActive(M::LOCALIZE_MODE));
  EXPECT_TRUE(dialog->isVisible());
}

// The localize mode held on by modifier keys leaves the dialog shut (the
// toggle follows the mode all the same), and the toggle never takes the
// keyboard: only a click turns the mode on, never a key meant elsewhere.
TEST_F(RobotLostDialogTest, AModeHeldByKeysLeavesItShutAndOnlyAClickWorksTheToggle)
{
  TestFleetRobot &rover = addLocalizingRobot(QStringLiteral("Rover"), true);
  rover.getRobotStatusData()->setLocalizationState(0);
  openWindowFor(rover.robotId());
  makeDialog(rover.robotId());
  ASSERT_FALSE(dialog->isVisible());

  modes().activateWhileHeld(M::LOCALIZE_MODE);
  processPostedEvents();
  EXPECT_TRUE(modes().isActive(M::LOCALIZE_MODE));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->localizeButton()->isChecked());
  modes().deactivate(M::LOCALIZE_MODE);
  processPostedEvents();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->localizeButton()->isChecked());

  // Opened for the lost robot and given the keyboard: the keys that work a
  // button go to another one, and Tab never reaches the toggle.
  setState(rover, 2);
  ASSERT_TRUE(dialog->isVisible());
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
  EXPECT_EQ(dialog->localizeButton()->focusPolicy(), Qt::NoFocus);
  for (int step = 0; step < 4; ++step)
  {
    EXPECT_NE(QApplication::focusWidget(), dialog->localizeButton());
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog.data(), Qt::Key_Tab);
  }
  QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog.data(), Qt::Key_Space);
  processPostedEvents();
  EXPECT_FALSE(modes().isActive(M::LOCALIZE_MODE));
}

TEST_F(RobotLostDialogTest, WithoutAMainWindowALostStateOnlyReportsIt)
{
  TestFleetRobot &rover = addLocalizingRobot(QStringLiteral("Rover"), true);
  rover.getRobotStatusData()->setLocalizationState(2);
  QtMessageCapture messages;
  dialog = new CorvanRobotLostStatusDialog(QStringLiteral("Tolvane"), rover.robotId(), nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"mainWindow != NULL\"")));
  EXPECT_FALSE(dialog->isVisible());
  messages.clear();
  dialog->handleLocalizeToggled(true);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"modeMgr != NULL\"")));
}
