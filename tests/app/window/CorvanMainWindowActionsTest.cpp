// The main window's command surface: the menus it puts in its menu bar,
// its tool bars and palettes, the status-bar indicators, the panes it
// starts hidden, and the Esc keys.

#include "MainWindowTestSupport.h"

#include "CorvanMainPopupMenu.h"
#include "CorvanRobotList.h"
#include "CorvanMenuView.h"
#include "MessageBoxAnswers.h"
#include "OvQAction.h"
#include "OvQActionsRobot.h"
#include "OvQCameraCollectionData.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQToolBar.h"
#include "OvQToolBarRobotCommand.h"
#include "OvClientBase.h"
#include "OvQClientRobotCommander.h"
#include "OvQComboBox.h"
#include "OvQMapView.h"
#include "OvQTable.h"
#include "OvQTableTextItem.h"
#include "OvQTaskListView.h"
#include "OvQToolRobotSay.h"

#include "LoopbackClientRun.h"
#include "ScriptedRobotServer.h"
#include "WindowKeystroke.h"
#include "tasktree/TaskTreeWorld.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

#include <functional>

namespace {
using C = OvQRobotCommands;

/// A widget that records the keys pressed on it (a modifier key included)
/// and, having no use for them, passes them on to its parent.
class KeyProbe : public QWidget
{
public:
  using QWidget::QWidget;
  QList<int> keys;

protected:
  void keyPressEvent(QKeyEvent *event) override
  {
    keys << event->key();
    QWidget::keyPressEvent(event);
  }
};

/// A main window that records the keys its own key handling gets.
class KeyRecordingWindow : public CorvanMainWindow
{
public:
  using CorvanMainWindow::CorvanMainWindow;
  QList<int> keys;

protected:
  void keyPressEvent(QKeyEvent *event) override
  {
    keys << event->key();
    CorvanMainWindow::keyPressEvent(event);
  }
};

class MainWindowActionsTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
  }

  /// A robot whose commander offers the commands, enabled.
  TestFleetRobot &addCommandedRobot(const QString &name, std::initializer_list<int> commands)
  {
    TestFleetRobot &robot = addRobot(name);
    TestCommander &commander = robot.commander();
    for (int command : commands)
      commander.setState(command, true);
    return robot;
  }

  QStringList menuBarTitles() const
  {
    QStringList titles;
    for (QAction *item : window->menuBar()->actions())
      titles << item->text();
    return titles;
  }

  /// A probe in the window's central area, with the keyboard focus.
  KeyProbe *addProbe()
  {
    auto *probe = new KeyProbe(window->centralWidget());
    probe->setFocusPolicy(Qt::StrongFocus);
    probe->show();
    return probe;
  }

  static std::vector<int> sentIds(const TestCommander &commander)
  {
    std::vector<int> ids;
    for (const auto &sent : commander.sent())
      ids.push_back(sent.commandId);
    return ids;
  }
};
} // namespace

TEST_F(MainWindowActionsTest, MenuBarHoldsTheCameraMenuOnlyForARobotWithAUsableCamera)
{
  struct Case
  {
    const char *label;
    bool hasCamera;
    bool hasCommand;
    QStringList titles;
  };
  const QStringList withoutCamera = {"&Robot", "&Map", "&View", "&Tools", "&Help"};
  const QStringList withCamera = {"&Robot", "&Camera", "&Map", "&View", "&Tools", "&Help"};
  const Case cases[] = {
      {"no camera collection", false, false, withoutCamera},
      {"a camera without data or commands", true, false, withoutCamera},
      {"a camera with a command", true, true, withCamera},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestFleetRobot &robot = addRobot(QStringLiteral("Rover%1").arg(++index));
    if (c.hasCamera)
    {
      auto *cameras = new OvQCameraCollectionData(robot.robotId(), nullptr);
      cameras->addCamera(QStringLiteral("front"), QStringLiteral("VCC4"), QStringLiteral("Front"),
                         QStringLiteral("PTZ"));
      if (c.hasCommand)
        cameras->addCommand(QStringLiteral("front"), QStringLiteral("reset"), QStringLiteral("resetCamera"), -1);
      robot.stockCameraCollectionData(cameras);
    }
    makeWindow(robot.robotId());
    EXPECT_EQ(menuBarTitles(), c.titles);
    EXPECT_EQ(window->getMenu(CorvanMainWindow::CAMERA_MENU) != nullptr, c.hasCommand);
    for (int menu = 0; menu < CorvanMainWindow::MENU_COUNT; ++menu)
    {
      if (CorvanMainPopupMenu *popup = window->getMenu(menu))
      {
        EXPECT_EQ(popup->menuBarItem(), popup->menuAction());
      }
    }
    window.reset();
  }
}

TEST_F(MainWindowActionsTest, StopActionsNameTheirKeys)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::STOP, C::STOP_ALL_ROBOTS});
  makeWindow(robot.robotId());
  auto *robotActions = qobject_cast<OvQActionsRobot *>(window->getActionSet(CorvanMainWindow::ROBOT_ACTIONS));
  ASSERT_NE(robotActions, nullptr);
  EXPECT_EQ(robotActions->getStopRobotAction()->toolTip(), QStringLiteral("Stop robot (Esc)"));
  EXPECT_TRUE(robotActions->getStopRobotAction()->whatsThis().contains(QStringLiteral("<b>Esc</b> key")));
  EXPECT_EQ(robotActions->getStopAllRobotsAction()->toolTip(), QStringLiteral("Stop ALL robots (Shift-Esc)"));
  for (int index = 0; index < CorvanMainWindow::ACTION_SET_COUNT; ++index)
    EXPECT_NE(window->getActionSet(index), nullptr) << index;
}

TEST_F(MainWindowActionsTest, EscStopsTheRobotAndShiftEscStopsAllEvenWithTheRobotsStopDisabled)
{
  struct Case
  {
    const char *label;
    bool isStopEnabled;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> sent;
  };
  const Case cases[] = {
      {"Esc", true, Qt::NoModifier, {C::STOP}},
      {"Esc with the stop disabled", false, Qt::NoModifier, {}},
      {"Shift-Esc with the stop disabled", false, Qt::ShiftModifier, {C::STOP_ALL_ROBOTS}},
  };
  MessageBoxAnswers answers(0); // "Yes" to stopping all robots
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover%1").arg(++index), {C::STOP, C::STOP_ALL_ROBOTS});
    robot.commander().setState(C::STOP, c.isStopEnabled);
    makeWindow(robot.robotId());
    showWindow();
    makeCurrent(robot.robotId());
    KeyProbe *probe = addProbe();
    probe->setFocus();

    QTest::keyClick(probe, Qt::Key_Escape, c.modifiers);
    EXPECT_EQ(sentIds(robot.commander()), c.sent);
    // The focused widget had it first and passed it on; the window took it.
    // (Shift, pressed first, is no Esc.)
    probe->keys.removeAll(Qt::Key_Shift);
    EXPECT_EQ(probe->keys, QList<int>{Qt::Key_Escape});
    window.reset();
  }
}

TEST_F(MainWindowActionsTest, EscWithoutAnythingToStopIsTakenAndOtherKeysPass)
{
  // A robot the environment does not know: no commander, no action sets.
  KeyRecordingWindow &recording = makeWindow<KeyRecordingWindow>(9911);
  showWindow();
  EXPECT_EQ(window->getActionSet(CorvanMainWindow::ROBOT_ACTIONS), nullptr);
  KeyProbe *probe = addProbe();
  probe->setFocus();

  QTest::keyClick(probe, Qt::Key_Escape);
  QTest::keyClick(probe, Qt::Key_A);
  EXPECT_EQ(probe->keys, (QList<int>{Qt::Key_Escape, Qt::Key_A}));
  EXPECT_EQ(recording.keys, QList<int>{Qt::Key_A});
}

TEST_F(MainWindowActionsTest, EscInAnotherWindowIsLeftToIt)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::STOP});
  makeWindow(robot.robotId());
  showWindow();
  KeyProbe dialog; // a top-level window of its own, as a dialog is
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.keys, QList<int>{Qt::Key_Escape});
  EXPECT_TRUE(robot.commander().sent().empty());
}

TEST_F(MainWindowActionsTest, DrivePaletteFollowsTheDriveActionBothWays)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::STOP, C::RATIO_DRIVE});
  makeWindow(robot.robotId());
  showWindow();
  OvQToolBar *palette = window->getToolBar(CorvanMainWindow::ROBOT_DRIVE_PALETTE);
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->isHidden());
  EXPECT_TRUE(palette->isWindow()); // floats, outside the dock areas
  auto *robotActions = qobject_cast<OvQActionsRobot *>(window->getActionSet(CorvanMainWindow::ROBOT_ACTIONS));
  OvQAction *drive = robotActions->getDriveAction();

  drive->setChecked(true);
  EXPECT_TRUE(waitGui([&] { return palette->isVisible(); }));
  palette->hide();
  EXPECT_TRUE(waitGui([&] { return !drive->isChecked(); }));
}

TEST_F(MainWindowActionsTest, CommandToolBarOnlyForCustomCommandsAndEmptyBarsAreRemoved)
{
  TestFleetRobot &plain = addCommandedRobot(QStringLiteral("Plain"), {C::STOP});
  makeWindow(plain.robotId());
  EXPECT_EQ(window->commandToolBar(), nullptr);
  // Nothing of the advanced tools is offered: the bar is gone, and the
  // customize dialog lists the bars that are left.
  EXPECT_EQ(window->getToolBar(CorvanMainWindow::ROBOT_TOOLS_TOOLBAR), nullptr);
  ASSERT_NE(window->getToolBar(CorvanMainWindow::ROBOT_TOOLBAR), nullptr);
  window->customize();
  ASSERT_NE(window->customizeDialog(), nullptr);
  EXPECT_EQ(window->customizeDialog()->windowTitle(), QStringLiteral("%1 - Customize Toolbar")
                                                          .arg(OvQEnv::getIt()->getAppName()));
  window->customizeDialog()->hide();
  window.reset();

  TestFleetRobot &custom = addCommandedRobot(QStringLiteral("Custom"), {C::STOP});
  custom.commander().addCustomCommand(QStringLiteral("Beep"), QStringLiteral("Beeps"), false);
  makeWindow(custom.robotId());
  ASSERT_NE(window->commandToolBar(), nullptr);
  EXPECT_TRUE(window->commandToolBar()->isHidden());
}

TEST_F(MainWindowActionsTest, StatusBarShowsWhatTheRobotOffersInItsOrder)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::STOP, C::DRIVE});
  robot.getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, true);
  makeWindow(robot.robotId());
  showWindow(QSize(1000, 500));

  QList<int> made;
  for (int index = 0; index < CorvanMainWindow::STATUS_INDICATOR_COUNT; ++index)
  {
    if (window->getStatusIndicator(index) != nullptr)
      made << index;
  }
  EXPECT_EQ(made, (QList<int>{CorvanMainWindow::SAFE_DRIVE_STATUS, CorvanMainWindow::VOLTAGE_STATUS,
                               CorvanMainWindow::JOYSTICK_STATUS, CorvanMainWindow::ARROW_KEYS_STATUS}));
  // Left to right in index order, each with its help.
  int lastX = -1;
  for (int index : made)
  {
    QWidget *indicator = window->getStatusIndicator(index);
    EXPECT_EQ(indicator->parentWidget(), window->statusBar()) << index;
    EXPECT_FALSE(indicator->whatsThis().isEmpty()) << index;
    EXPECT_GT(indicator->x(), lastX) << index;
    lastX = indicator->x();
  }
  EXPECT_TRUE(window->getStatusIndicator(CorvanMainWindow::ARROW_KEYS_STATUS)
                  ->whatsThis()
                  .startsWith(QStringLiteral("<p align=center><b>Arrow Key Status</b></p>")));
}

TEST_F(MainWindowActionsTest, PanesTheRobotHasNothingForStartHiddenAndUncheckedInTheViewMenu)
{
  // A robot on a map that takes deliveries: the delivery pane hides the
  // routes pane.
  OvQMapData *map = addMap(QStringLiteral("Depot.map"), 10);
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"), map);
  robot.commander().setState(C::CALL_TO_DELIVER, true);
  makeWindow(robot.robotId());
  showWindow();

  CorvanMainSplitterPane *routes = window->getPane(CorvanMainWindow::ROUTE_SCHEDULE_PANE);
  ASSERT_NE(window->getPane(CorvanMainWindow::DELIVERY_PANE), nullptr);
  ASSERT_NE(routes, nullptr);
  EXPECT_TRUE(routes->isHidden());
  auto *viewMenu = qobject_cast<CorvanMenuView *>(window->getMenu(CorvanMainWindow::VIEW_MENU));
  ASSERT_NE(viewMenu, nullptr);
  int checkedRoutesEntries = 0;
  int routesEntries = 0;
  for (int itemId : viewMenu->paneItemIds())
  {
    if (viewMenu->getPane(itemId) != routes)
      continue;
    ++routesEntries;
    checkedRoutesEntries += viewMenu->itemAction(itemId)->isChecked() ? 1 : 0;
  }
  EXPECT_EQ(routesEntries, 1);
  EXPECT_EQ(checkedRoutesEntries, 0);
}

namespace {

/// The window of a robot whose commands go over a loopback connection to a
/// scripted robot server, which records the stops it receives: shown,
/// active, its robot current, with the robots pane of a fleet. A task list
/// with a renamable route, a table with an editable cell and a combo box lie
/// in its central area, beside the robot tool bar's say box.
class MainWindowEscOverLoopbackTest : public MainWindowActionsTest
{
protected:
  void SetUp() override
  {
    MainWindowActionsTest::SetUp();
    for (const char *name : {"stop", "netSay", "marker"})
      server.offer(name);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(clientRun.start(server.port()));
    robot = &addRobot(QStringLiteral("Rover"));
    commander = new OvQClientRobotCommander(robot->robotId(), QStringLiteral("localhost"), &client);
    robot->useCommander(commander);
    OvQEnv::getIt()->setMultiRobot(true);
    makeWindow(robot->robotId());
    showWindow();
    makeCurrent(robot->robotId());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QWidget *area = window->centralWidget();
    ASSERT_TRUE(macros.append(route, false));
    taskList = new OvQTaskListView(&world.map, area);
    taskList->setEditable(true);
    taskList->setTaskListData(&macros);
    taskList->setGeometry(0, 0, 200, 120);
    taskList->show();
    table = new OvQTable(2, 2, area);
    cell = new OvQTableTextItem(table, OvQTableEditItem::OnTyping, QStringLiteral("5"));
    table->setItem(0, 0, cell);
    table->setGeometry(0, 130, 200, 120);
    table->show();
    combo = new OvQComboBox(area);
    combo->addItem(QStringLiteral("one"));
    combo->addItem(QStringLiteral("two"));
    combo->setGeometry(0, 260, 120, 24);
    combo->show();
    say = window->findChild<OvQToolRobotSay *>();
    ASSERT_NE(say, nullptr);
    sayBox = say->findChild<OvQComboBox *>();
    ASSERT_NE(sayBox, nullptr);
    ASSERT_NE(sayBox->lineEdit(), nullptr);
    ASSERT_TRUE(sayBox->isEnabled());
  }

  void TearDown() override
  {
    window.reset();
    if (robot != nullptr)
      robot->useCommander(nullptr);
    if (commander != nullptr)
      commander->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clientRun.stop();
    server.stop();
    MainWindowActionsTest::TearDown();
  }

  /// Esc pressed on the keyboard: Qt hands it to an open popup, else to the
  /// focused widget.
  void pressEsc() { windowKeystroke(window->windowHandle(), Qt::Key_Escape); }

  /// The stops the server received, once all the client sent before has
  /// arrived.
  size_t stopsReceived()
  {
    const size_t markers = server.onceCount("marker");
    client.requestOnce("marker", nullptr, true);
    EXPECT_TRUE(server.waitForOnce("marker", markers + 1));
    return server.onceCount("stop");
  }

  ScriptedRobotServer server;
  OvClientBase client;
  LoopbackClientRun clientRun{client};
  TestFleetRobot *robot = nullptr;
  OvQClientRobotCommander *commander = nullptr; // released with destroy()
  TaskTreeWorld world;
  OvQTaskListData macros{QStringLiteral("Macros"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 3};
  OvQMacroTaskData *route = world.macro(QStringLiteral("Patrol")); // the list's
  // Children of the window's central area.
  OvQTaskListView *taskList = nullptr;
  OvQTable *table = nullptr;
  OvQTableTextItem *cell = nullptr;
  OvQComboBox *combo = nullptr;
  OvQToolRobotSay *say = nullptr;
  OvQComboBox *sayBox = nullptr;
};

} // namespace

// Esc that an editor or an open popup takes cancels it there and the robot
// goes on; Esc that nothing in the window takes stops the robot.
TEST_F(MainWindowEscOverLoopbackTest, EscCancelsAnEditOrPopupAndOtherwiseStopsTheRobot)
{
  struct Case
  {
    const char *what;
    std::function<void()> prepare;
    std::function<bool()> isCancelled;
    size_t stops;
  };
  OvQTaskItem *routeItem = taskList->findTopItem(route);
  ASSERT_NE(routeItem, nullptr);
  QMenu *robotMenu = window->getMenu(CorvanMainWindow::ROBOT_MENU);
  ASSERT_NE(robotMenu, nullptr);
  const Case cases[] = {
      {"a route being renamed",
       [&] {
         routeItem->startRename(0);
         auto *renameBox = taskList->viewport()->findChild<QLineEdit *>(QStringLiteral("qt_renamebox"));
         ASSERT_NE(renameBox, nullptr);
         giveFocus(renameBox);
         QTest::keyClicks(renameBox, QStringLiteral("Lobby"));
       },
       [&] { return !routeItem->isRenaming() && routeItem->text(0) == QStringLiteral("Patrol"); }, 0},
      {"text typed in the say box",
       [&] {
         giveFocus(sayBox->lineEdit());
         QTest::keyClicks(sayBox->lineEdit(), QStringLiteral("hello"));
       },
       [&] { return sayBox->currentText().isEmpty(); }, 0},
      {"a table cell being edited",
       [&] {
         giveFocus(table);
         table->setCurrentCell(0, 0);
         table->editItem(cell);
         ASSERT_TRUE(table->isEditing());
         QWidget *editor = QApplication::focusWidget();
         ASSERT_NE(editor, table);
         QTest::keyClicks(editor, QStringLiteral("9"));
       },
       [&] { return !table->isEditing() && cell->text() == QStringLiteral("5"); }, 0},
      {"an open combo box list",
       [&] {
         giveFocus(combo);
         combo->showPopup();
         ASSERT_TRUE(processEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
       },
       [&] { return QApplication::activePopupWidget() == nullptr && combo->currentIndex() == 0; }, 0},
      {"an open menu",
       [&] {
         robotMenu->popup(window->mapToGlobal(QPoint(40, 40)));
         ASSERT_TRUE(processEventsUntil([&] { return QApplication::activePopupWidget() == robotMenu; }));
       },
       [&] { return !robotMenu->isVisible(); }, 0},
      {"the task list, nothing being renamed", [&] { giveFocus(taskList); }, [] { return true; }, 1},
      {"the empty say box", [&] { giveFocus(sayBox->lineEdit()); }, [] { return true; }, 1},
      {"the table, no cell being edited",
       [&] {
         giveFocus(table);
         table->setCurrentCell(1, 1);
       },
       [] { return true; }, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const size_t stopsBefore = stopsReceived();
    c.prepare();
    if (::testing::Test::HasFatalFailure())
      return;
    pressEsc();
    processPostedEvents();
    EXPECT_TRUE(c.isCancelled());
    EXPECT_EQ(stopsReceived() - stopsBefore, c.stops);
  }
}

// The robot list drives the robot with the keys pressed with Control and
// keeps them from the table; Esc is no drive key. Wherever nothing takes
// it, Esc stops the robot whatever modifiers are held: with Shift, after
// the question, every robot.
TEST_F(MainWindowEscOverLoopbackTest, EscThatNothingTakesStopsTheRobotWhateverTheModifiers)
{
  MessageBoxAnswers answers(0); // "Yes" to stopping all robots
  window->handleDriveToggled(true);
  window->handlePanToggled(true);
  processPostedEvents();
  auto *robotList = window->findChild<CorvanRobotList *>();
  auto *mapView = window->findChild<OvQMapView *>();
  OvQToolBar *drivePalette = window->getToolBar(CorvanMainWindow::ROBOT_DRIVE_PALETTE);
  OvQToolBar *panPalette = window->getToolBar(CorvanMainWindow::MAP_PAN_PALETTE);
  ASSERT_NE(robotList, nullptr);
  ASSERT_NE(mapView, nullptr);
  ASSERT_NE(drivePalette, nullptr);
  ASSERT_NE(panPalette, nullptr);
  ASSERT_TRUE(drivePalette->isVisible());
  ASSERT_TRUE(panPalette->isVisible());
  // The robot tool bar dragged off the window, its Stop button focused.
  OvQToolBar *robotBar = window->getToolBar(CorvanMainWindow::ROBOT_TOOLBAR);
  ASSERT_NO_FATAL_FAILURE(dragOffWindow(robotBar));
  QToolButton *floatedButton = nullptr;
  for (QToolButton *button : robotBar->findChildren<QToolButton *>())
    if (floatedButton == nullptr && button->isVisible())
      floatedButton = button;
  ASSERT_NE(floatedButton, nullptr);
  const struct
  {
    const char *what;
    QWidget *widget;
  } places[] = {
      {"the robot list", robotList}, {"the map view", mapView},     {"the drive palette", drivePalette},
      {"the map pan palette", panPalette}, {"the task list", taskList}, {"the table", table},
      {"a button of a tool bar floated off the window", floatedButton},
  };
  const struct
  {
    const char *what;
    Qt::KeyboardModifiers modifiers;
  } held[] = {
      {"none", Qt::NoModifier},
      {"Control", Qt::ControlModifier},
      {"Shift", Qt::ShiftModifier},
      {"Alt", Qt::AltModifier},
      {"Meta", Qt::MetaModifier},
      {"Control and Shift", Qt::ControlModifier | Qt::ShiftModifier},
      {"Control and Alt", Qt::ControlModifier | Qt::AltModifier},
  };
  for (const auto &place : places)
  {
    for (const auto &modifiers : held)
    {
      SCOPED_TRACE(std::string(place.what) + ", held: " + modifiers.what);
      giveFocus(place.widget);
      ASSERT_TRUE(place.widget->hasFocus() || place.widget->isAncestorOf(QApplication::focusWidget()));
      const size_t stopsBefore = stopsReceived();
      const int questionsBefore = answers.count();
      // The keyboard's press goes to the active window: a palette, or a
      // floated bar, is one.
      QWindow *active = QGuiApplication::focusWindow();
      ASSERT_EQ(active, place.widget->window()->windowHandle());
      windowKeystroke(active, Qt::Key_Escape, modifiers.modifiers);
      processPostedEvents();
      EXPECT_EQ(stopsReceived() - stopsBefore, 1u);
      EXPECT_EQ(answers.count() - questionsBefore, (modifiers.modifiers & Qt::ShiftModifier) ? 1 : 0);
    }
  }
}
