// The map locations dialog on a real main window and its map pane's mode
// manager: the map-locations mode opens it (beside the window the first
// time, where it was left later) and every way of leaving it ends the mode.

#include "CorvanMapLocationsDialog.h"
#include "CorvanMapViewModeManager.h"
#include "OvQLabel.h"
#include "OvQRobotCommands.h"

#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace
{
typedef CorvanMapViewModeManager M;

/// A window whose robot offers calls to deliver, so that its map pane
/// supports the map-locations mode, and the dialog as the Tools menu makes
/// it: the application name as caption, the window as parent.
class MapLocationsDialogTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
    TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
    robot.commander().setState(OvQRobotCommands::CALL_TO_DELIVER, true);
    makeWindow(robot.robotId());
    showWindow();
    makeCurrent(robot.robotId());
    dialog = new CorvanMapLocationsDialog(QStringLiteral("Tolvane"), robot.robotId(), window.get());
    ASSERT_NE(M::getIt(), nullptr);
    ASSERT_TRUE(M::getIt()->isSupported(M::MAP_LOCATIONS_MODE));
  }
  void TearDown() override
  {
    delete dialog.data();
    MainWindowFixture::TearDown();
  }

  static bool isModeOn() { return M::getIt()->isActive(M::MAP_LOCATIONS_MODE); }

  QPointer<CorvanMapLocationsDialog> dialog;
};

} // namespace

TEST_F(MapLocationsDialogTest, TheModeOpensItBesideTheWindowFirstAndWhereLeftLater)
{
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->instructionsLabel()->text(),
            QStringLiteral("Right-click on a goal in the map to\ndisplay a popup menu of choices.\n\n"
                           "Click the \"Done\" button when finished."));
  EXPECT_EQ(dialog->doneButton()->text(), QStringLiteral("    Done    "));

  M::getIt()->activate(M::MAP_LOCATIONS_MODE);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->pos(), window->pos() + QPoint(100, 100));

  QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(isModeOn());

  const QPoint leftAt = window->pos() + QPoint(320, 45);
  dialog->move(leftAt);
  dialog->handleSetLocationsToggled(true);
  EXPECT_TRUE(isModeOn());
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->pos(), leftAt);
  dialog->handleSetLocationsToggled(false);
  EXPECT_FALSE(isModeOn());
}

TEST_F(MapLocationsDialogTest, EveryWayOfLeavingEndsTheMode)
{
  struct WayOut
  {
    const char *label;
    std::function<void(CorvanMapLocationsDialog &)> leave;
  };
  const WayOut ways[] = {
      {"Done", [](CorvanMapLocationsDialog &d) { QTest::mouseClick(d.doneButton(), Qt::LeftButton); }},
      {"Escape", [](CorvanMapLocationsDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close", [](CorvanMapLocationsDialog &d) { d.close(); }},
  };
  for (const WayOut &way : ways)
  {
    SCOPED_TRACE(way.label);
    M::getIt()->activate(M::MAP_LOCATIONS_MODE);
    ASSERT_TRUE(dialog->isVisible());
    way.leave(*dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(isModeOn());
  }
}
