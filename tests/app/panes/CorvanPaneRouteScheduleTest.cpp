/*
 * Drives a robot's routes-and-schedule pane through its public calls and checks its tabs, stop
 * row, signals and saved preferences. The first fixture builds the pane directly on a preferences
 * object and a scheduled robot, so a test sets preferences first, then calls makePane, then
 * setRobotId to tie the pane to a robot. Changes made to that robot's schedule or map are then
 * expected to show in the pane, sometimes only after posted events have run. The second fixture
 * lets a main window create the pane through a pane maker, because availability depends on the
 * window's other panes.
 */
#include "CorvanPaneRouteSchedule.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanRoutesGoalsBox2.h"
#include "CorvanScheduleBox.h"
#include "OvQActionsRobot.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQSchedRouteData.h"
#include "OvQRobotCommands.h"
#include "OvQTabWidget.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ScheduleTestSupport.h"
#include "TempDir.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QImage>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

namespace
{

// A fixed moment keeps the items' planned times the same in each run; START.addSecs(3600), used
// further down, is 10:00 on the same day.
const QDateTime START(QDate(2025, 6, 2), QTime(9, 0));

class RouteSchedulePaneTest : public ::testing::Test
{
protected:
  RouteSchedulePaneTest() : robot(QStringLiteral("Rover")) {}

  void SetUp() override
  {
    prefs = std::make_unique<CorvanMainWindowUserPrefs>(false);
    prefs->setSettingsFileName(QString::fromStdString(folder.file("prefs")));
  }

  // The pane goes first, while the preferences and the robot it was given still exist. Deferred
  // deletions are then delivered by name, since Qt holds them back from ordinary event processing
  // when no event loop is there to take them, and leftovers would reach into the next test.
  void TearDown() override
  {
    pane.reset();
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  CorvanPaneRouteSchedule &makePane(ScheduledRobot &shown)
  {
    // Without this reset the assignment below would build the new pane before destroying the old
    // one, and both would work on the same preferences for a while. The reference returned by an
    // earlier call is dead from here on.
    pane.reset();
    pane = std::make_unique<CorvanPaneRouteSchedule>(shown.id(), prefs.get());
    pane->resize(320, 480);
    return *pane;
  }

  OvQTabWidget *tabs() const { return pane->tabWidget(); }
  // Gives -1 when the schedule box is not among the tabs, so it is meant for robots that have a
  // schedule.
  int scheduleTab() const { return tabs()->indexOf(pane->scheduleBox()); }

  /// The colour in the middle of the Schedule tab's icon; invalid without.
  QColor scheduleIconColor() const
  {
    const QIcon icon = tabs()->tabIcon(scheduleTab());
    if (icon.isNull())
      return QColor();
    const QImage image = icon.pixmap(ScheduleTestIcons::MARKER_SIZE).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  // Members are destroyed in reverse order, so the pane goes before the preferences, and those
  // before the robot, the icons and the folder that holds the settings file.
  TempDir folder{"route-schedule-pane"};
  ScheduleTestIcons icons;
  ScheduledRobot robot;
  std::unique_ptr<CorvanMainWindowUserPrefs> prefs;
  std::unique_ptr<CorvanPaneRouteSchedule> pane;
};

TEST_F(RouteSchedulePaneTest, TheStopRowLiesWhereTheOptionsAskAndHoldsTheStopButton)
{
  struct Case
  {
    QStringList added;
    bool hasRow;
    bool isAbove;
  };
  // The second case shows that the option's case does not matter, the third that StopAbove wins
  // when both options are given, whatever their order in the list.
  const Case cases[] = {
      {{QStringLiteral("StopAbove")}, true, true},
      {{QStringLiteral("stopbelow")}, true, false},
      {{QStringLiteral("StopBelow"), QStringLiteral("StopAbove")}, true, true},
      {{}, false, false},
  };
  OvQActionsRobot actions(robot.id(), nullptr, nullptr, false);
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.added.join(QLatin1Char(' ')).toStdString());
    prefs->setAddedItems(testCase.added);
    makePane(robot);
    // The row is expected from construction on, before the pane has any actions; only the button
    // inside it depends on setRobotActions.
    ASSERT_EQ(pane->stopRow() != nullptr, testCase.hasRow);
    pane->setRobotActions(&actions);
    if (!testCase.hasRow)
    {
      for (QToolButton *button : pane->findChildren<QToolButton *>())
        EXPECT_NE(button->text(), QStringLiteral("&Stop"));
      continue;
    }
    QBoxLayout *column = pane->boxLayout();
    // A smaller index in the column lies nearer its start, so a row at 0 with the tabs at 1 counts
    // as above.
    EXPECT_EQ(column->indexOf(pane->stopRow()) < column->indexOf(tabs()), testCase.isAbove);
    EXPECT_EQ(pane->findChildren<OvQHBox *>(QStringLiteral("stopRow")).size(), 1);

    // Only direct children are counted, so tool buttons nested deeper in the row would not disturb
    // the check.
    const auto buttons = pane->stopRow()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("&Stop"));
    EXPECT_EQ(buttons.first()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // An empty label on each side keeps the button in the middle.
    QBoxLayout *row = pane->stopRow()->boxLayout();
    ASSERT_EQ(row->count(), 3);
    EXPECT_NE(qobject_cast<OvQLabel *>(row->itemAt(0)->widget()), nullptr);
    EXPECT_EQ(row->itemAt(1)->widget(), buttons.first());
    EXPECT_NE(qobject_cast<OvQLabel *>(row->itemAt(2)->widget()), nullptr);
  }
}

TEST_F(RouteSchedulePaneTest, WithoutAScheduleThePaneHasOneTabNamedForTheBox)
{
  ScheduledRobot plain(QStringLiteral("Plain"), false);
  struct Case
  {
    QString routesLabel;
    QString tab;
  };
  // A null label falls back to the default tab text, while a label that is set is taken over
  // unchanged, mnemonic included.
  const Case cases[] = {
      {QString(), QStringLiteral("&Goals")},
      {QStringLiteral("&Tours"), QStringLiteral("&Tours")},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.tab.toStdString());
    prefs->setRoutesLabel(testCase.routesLabel);
    makePane(plain);
    EXPECT_FALSE(pane->hasSchedule());
    EXPECT_EQ(pane->scheduleBox(), nullptr);
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(tabs()->tabText(0), testCase.tab);
    // The caption depends on whether the box has a route list and not on the label: with "&Tours"
    // on the tab it still reads one of these two texts.
    const bool hasRouteList = pane->routesGoalsBox()->hasRouteList();
    EXPECT_EQ(pane->caption(), hasRouteList ? QStringLiteral("&Routes/Goals") : QStringLiteral("&Goals"));
    EXPECT_EQ(pane->paneId(), CorvanMainWindow::ROUTE_SCHEDULE_PANE);
    EXPECT_TRUE(pane->iconDir().isNull());
    EXPECT_TRUE(pane->iconFile().isNull());
  }
}

TEST_F(RouteSchedulePaneTest, ASavedScheduleTabThatIsDisabledShowsTheRoutesAndKeepsTheSavedChoice)
{
  // Must be stored before makePane, because the pane picks its first tab from the preference while
  // it is being built.
  prefs->setPaneCurrentTab(CorvanMainWindow::ROUTE_SCHEDULE_PANE, QStringLiteral("&Schedule"));
  makePane(robot);
  ASSERT_TRUE(pane->hasSchedule());
  EXPECT_EQ(pane->caption(), QStringLiteral("&Routes/Schedule"));
  ASSERT_EQ(tabs()->count(), 2);
  EXPECT_EQ(tabs()->tabText(1), QStringLiteral("&Schedule"));
  EXPECT_EQ(tabs()->currentWidget(), pane->scheduleBox());

  // The robot's schedule is still empty, so tying the pane to it disables the tab and moves the
  // view to the routes. That forced move must not be saved, or the operator's choice would be lost
  // each time a schedule starts out empty.
  pane->setRobotId(robot.id());
  EXPECT_FALSE(tabs()->isTabEnabled(scheduleTab()));
  EXPECT_EQ(tabs()->currentWidget(), pane->routesGoalsBox());
  EXPECT_EQ(prefs->paneCurrentTab(CorvanMainWindow::ROUTE_SCHEDULE_PANE), QStringLiteral("&Schedule"));

  // An item enables the tab; the user's choices are kept from then on.
  OvQSchedRouteData *lobby = robot.schedule()->addRoute(QStringLiteral("Lobby"), START);
  EXPECT_TRUE(tabs()->isTabEnabled(scheduleTab()));
  tabs()->setCurrentIndex(scheduleTab());
  EXPECT_EQ(prefs->paneCurrentTab(CorvanMainWindow::ROUTE_SCHEDULE_PANE), QStringLiteral("&Schedule"));
  tabs()->setCurrentIndex(0);
  EXPECT_EQ(prefs->paneCurrentTab(CorvanMainWindow::ROUTE_SCHEDULE_PANE), tabs()->tabText(0));

  // The last item on its way out disables the tab again.
  ASSERT_TRUE(robot.schedule()->taskList(0)->remove(lobby, true));
  // The list has let go of the item by now and the test frees it, so the tab's state is checked
  // with the item really gone.
  delete lobby;
  EXPECT_FALSE(tabs()->isTabEnabled(scheduleTab()));

  // So does emptying the whole schedule.
  robot.schedule()->addRoute(QStringLiteral("Dock"), START);
  robot.schedule()->addRoute(QStringLiteral("Hall"), START.addSecs(3600));
  ASSERT_TRUE(tabs()->isTabEnabled(scheduleTab()));
  robot.schedule()->taskList(0)->clear(true, true);
  // The check waits until posted events have run, so the tab may follow the clearing with a delay.
  processPostedEvents();
  EXPECT_FALSE(tabs()->isTabEnabled(scheduleTab()));
}

// Closing the pane takes its boxes and tabs away one by one: the tab the
// operator left current stays the one remembered, and the pane passes on
// nothing of what its dying boxes say.
TEST_F(RouteSchedulePaneTest, ClosingThePaneKeepsTheTabTheOperatorLeftCurrentAndSaysNothing)
{
  makePane(robot);
  pane->setRobotId(robot.id());
  robot.schedule()->addRoute(QStringLiteral("Lobby"), START);
  ASSERT_TRUE(tabs()->isTabEnabled(scheduleTab()));
  // Going to the schedule and back makes the last switch a real change of tab. Selecting a tab
  // that is already current emits no change, and nothing would be saved.
  tabs()->setCurrentIndex(scheduleTab());
  tabs()->setCurrentIndex(0);
  const QString routes = tabs()->tabText(0);
  ASSERT_EQ(prefs->paneCurrentTab(CorvanMainWindow::ROUTE_SCHEDULE_PANE), routes);
  int said = 0;
  // Takes no arguments, so one counter fits all five signals whatever they carry.
  const auto count = [&said] { ++said; };
  QObject::connect(pane.get(), &CorvanPaneRouteSchedule::routeHighlighted, count);
  QObject::connect(pane.get(), &CorvanPaneRouteSchedule::coordHighlighted, count);
  QObject::connect(pane.get(), &CorvanPaneRouteSchedule::findRouteOnMap, count);
  QObject::connect(pane.get(), &CorvanPaneRouteSchedule::findCoordOnMap, count);
  QObject::connect(pane.get(), &CorvanPaneRouteSchedule::itemsOverdue, count);

  pane.reset();
  EXPECT_EQ(prefs->paneCurrentTab(CorvanMainWindow::ROUTE_SCHEDULE_PANE), routes);
  EXPECT_EQ(said, 0);
}

TEST_F(RouteSchedulePaneTest, ThePauseShowsOnTheScheduleTab)
{
  struct Case
  {
    const char *what;
    bool isPaused;
    bool isAutoResume;
    QColor icon;
    QString toolTip;
  };
  // The cases run in order on one pane, so each resumed case also proves that the icon and tooltip
  // of the pause before it are cleared. An invalid colour stands for no icon, and the two kinds of
  // pause differ in both colour and text.
  const Case cases[] = {
      {"paused", true, false, QColor(200, 120, 0), QStringLiteral("Schedule is paused, click Resume to restart")},
      {"resumed", false, false, QColor(), QString()},
      {"paused with automatic resume", true, true, QColor(120, 0, 200),
       QStringLiteral("Schedule is paused, will resume automatically")},
      {"resumed again", false, false, QColor(), QString()},
  };
  makePane(robot);
  pane->setRobotId(robot.id());
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    robot.schedule()->setSchedulerState(testCase.isPaused, true, testCase.isAutoResume);
    EXPECT_EQ(tabs()->tabText(scheduleTab()), QStringLiteral("&Schedule"));
    EXPECT_EQ(scheduleIconColor(), testCase.icon);
    EXPECT_EQ(tabs()->tabToolTip(scheduleTab()), testCase.toolTip);
  }
}

TEST_F(RouteSchedulePaneTest, ThePaneFollowsOnlyItsCurrentRobotAndRobotZeroDisablesIt)
{
  ScheduledRobot other(QStringLiteral("Other"));
  makePane(robot);
  QSignalSpy overdue(pane.get(), &CorvanPaneRouteSchedule::itemsOverdue);
  pane->setRobotId(robot.id());
  EXPECT_TRUE(pane->isEnabled());
  EXPECT_EQ(pane->scheduleData(), robot.schedule());
  EXPECT_EQ(pane->scheduleBox()->robotId(), robot.id());

  pane->setRobotId(other.id());
  EXPECT_EQ(pane->scheduleData(), other.schedule());
  // Pauses the robot the pane has just left; an icon on the tab would mean that its old
  // connections were still alive.
  robot.schedule()->setSchedulerState(true);
  EXPECT_TRUE(tabs()->tabIcon(scheduleTab()).isNull());

  // The schedule box's announcement is passed on.
  other.schedule()->addRoute(QStringLiteral("Lobby"), START, 60, 2);
  other.schedule()->setSchedulerState(true);
  // The spy has been listening since before the first robot was set, so a count of one also shows
  // that the first robot's pause announced nothing.
  ASSERT_EQ(overdue.count(), 1);
  EXPECT_TRUE(overdue.at(0).at(0).toBool());

  pane->setRobotId(0);
  EXPECT_FALSE(pane->isEnabled());
  EXPECT_EQ(pane->scheduleData(), nullptr);
}

TEST_F(RouteSchedulePaneTest, TheRobotLeavingItsMapDropsTheMapData)
{
  ScheduledRobot other(QStringLiteral("Other"));
  auto map = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("pane test map")));
  map->addRobotId(robot.id());
  map->addRobotId(other.id());
  map->setInitialized(true);
  processPostedEvents();
  // The toolkit gets the map before setRobotId, so that the pane finds it when it takes up the
  // robot.
  robot.toolkit().setMapData(map.get());
  makePane(robot);
  pane->setRobotId(robot.id());
  ASSERT_EQ(pane->mapData(), map.get());

  // Another robot leaving the map changes nothing.
  map->removeRobotId(other.id());
  // Events run before the check so that a delayed, wrong reaction would have had its chance to
  // drop the map.
  processPostedEvents();
  EXPECT_EQ(pane->mapData(), map.get());

  map->removeRobotId(robot.id());
  EXPECT_TRUE(processEventsUntil([&] { return pane->mapData() == nullptr; }));
  // The map is a local that dies at the end of the test, so the pane is closed and the toolkit's
  // pointer cleared while it still exists.
  pane.reset();
  robot.toolkit().setMapData(nullptr);
}

TEST_F(RouteSchedulePaneTest, WithoutAMainWindowThePaneIsNotAvailable)
{
  makePane(robot);
  // Captures Qt's messages from here on, so the failed assertion can be checked as text; the call
  // is expected to go on and return false.
  QtMessageCapture messages;
  EXPECT_FALSE(pane->isAvailable());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"mainWindow != NULL\"")));
}

/// The pane in the main window, made through the window's pane maker.
class RouteSchedulePaneInWindowTest : public MainWindowFixture
{
protected:
  /// Pane 1 is the routes pane; the other ids get stand-ins unless
  /// withDelivery is false for pane 4.
  void usePane(bool withDelivery)
  {
    CorvanMainWindow::setPaneMaker([this, withDelivery](int paneId, int robotId, CorvanMainWindowUserPrefs *panePrefs,
                                                        QWidget *parent) -> CorvanMainSplitterPane * {
      if (paneId == CorvanMainWindow::ROUTE_SCHEDULE_PANE)
        return new CorvanPaneRouteSchedule(robotId, panePrefs, parent);
      if (paneId == CorvanMainWindow::DELIVERY_PANE && !withDelivery)
        return nullptr;
      auto *standIn = new StandInPane(paneId, robotId, panePrefs, parent);
      standIns << standIn;
      return standIn;
    });
  }

  ScheduleTestIcons icons;
};

TEST_F(RouteSchedulePaneInWindowTest, ThePaneIsAvailableOnlyWithoutADeliveryPane)
{
  for (bool withDelivery : {true, false})
  {
    SCOPED_TRACE(withDelivery);
    usePane(withDelivery);
    // A robot on a map that offers deliveries gets the delivery pane.
    OvQMapData *map = addMap(QStringLiteral("delivery%1.map").arg(withDelivery), 10);
    TestFleetRobot &rover = addRobot(QStringLiteral("Rover"), map);
    rover.commander().setState(OvQRobotCommands::CALL_TO_DELIVER, true);
    makeWindow(rover.robotId());
    // Confirms the setup first: the robot can deliver in both passes, so only the maker's null
    // result removes the delivery pane in the second.
    ASSERT_EQ(window->getPane(CorvanMainWindow::DELIVERY_PANE) != nullptr, withDelivery);
    auto *routes = qobject_cast<CorvanPaneRouteSchedule *>(window->getPane(CorvanMainWindow::ROUTE_SCHEDULE_PANE));
    ASSERT_NE(routes, nullptr);
    EXPECT_EQ(routes->isAvailable(), !withDelivery);
    window.reset();
    standIns.clear();
  }
}

} // namespace
