// The View, Tools and Help menus on a real main window whose robot offers
// chosen commands: which entries exist, how the pane entries keep the last
// visible pane shown, how "Set Map Locations" mirrors the map view's mode,
// and the dialogs the menus open once and show again.

#include "CorvanActionsRobotTools.h"
#include "CorvanHelpAboutDialog.h"
#include "CorvanMapLocationsDialog.h"
#include "CorvanMapViewModeManager.h"
#include "CorvanMenuHelp.h"
#include "CorvanMenuTools.h"
#include "CorvanMenuView.h"
#include "OvQAction.h"
#include "OvQActionsView.h"
#include "OvQCheckBox.h"
#include "OvQClientRobotPrefsBox.h"
#include "OvQLabel.h"
#include "OvQLogPrefsDialog.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotCommands.h"
#include "OvQUserPrefsBox.h"
#include "OvQUserPrefsDialog.h"

#include "QtMessageCapture.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <initializer_list>
#include <memory>

namespace
{
// Shorthand for the two classes whose constants the tests pass most: robot commands in the case
// tables, and map view modes with the getIt() calls.
typedef OvQRobotCommands C;
typedef CorvanMapViewModeManager M;

/// The texts of the menu's entries in order; a separator reads "-", a
/// submenu its title followed by its own entries in brackets.
QStringList entryTexts(const QMenu *menu)
{
  // Submenus are read by recursion, so a whole menu fits one comparison: the units submenu comes
  // out as "&Units [&Millimeters, M&eters, &Feet/Inches]". The ampersands marking the keyboard
  // letters stay in the text, so expected strings must carry them too. Each action gives exactly
  // one text, which keeps an index in this list valid for menu->actions() as well.
  QStringList texts;
  for (QAction *action : menu->actions())
  {
    if (action->isSeparator())
      texts << QStringLiteral("-");
    else if (action->menu() != nullptr)
      texts << action->text() + QStringLiteral(" [") + entryTexts(action->menu()).join(QStringLiteral(", ")) +
                   QStringLiteral("]");
    else
      texts << action->text();
  }
  return texts;
}

/// A stand-in pane that has nothing to show, as the audio/video pane
/// without video.
class EmptyPane : public StandInPane
{
public:
  using StandInPane::StandInPane;
  bool isAvailable() const override { return false; }
};

/// A shown window of a robot offering the commands the test chooses, its
/// routes, audio/video and delivery panes stand-ins (the routes one with
/// nothing to show). A plain robot gets the routes and map panes.
class MenusTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    // The maker is set on the class, not on a window, so it has to be in place before openWindow()
    // creates one. It captures this fixture, so it must not be called after the fixture is gone.
    CorvanMainWindow::setPaneMaker(
        [this](int paneId, int robotId, CorvanMainWindowUserPrefs *panePrefs, QWidget *parent) {
          StandInPane *pane = paneId == CorvanMainWindow::ROUTE_SCHEDULE_PANE
                                  ? new EmptyPane(paneId, robotId, panePrefs, parent)
                                  : new StandInPane(paneId, robotId, panePrefs, parent);
          standIns << pane;
          return pane;
        });
  }

  // Turns on the listed commands and leaves the others as addRobot() set them. Call it before
  // makeToolsMenu(), because the Tools menu settles its entries when it is built.
  TestFleetRobot &addCommandedRobot(const QString &name, std::initializer_list<int> commands)
  {
    TestFleetRobot &robot = addRobot(name);
    for (int command : commands)
      robot.commander().setState(command, true);
    return robot;
  }

  /// The window of the robot, shown, the robot current.
  void openWindow(TestFleetRobot &robot)
  {
    // Call this before makeViewMenu() or makeToolsMenu(), since both hand the window on to the
    // objects they create.
    makeWindow(robot.robotId());
    showWindow();
    makeCurrent(robot.robotId());
  }

  /// Every pane stored as shown, as a start without saved choices has it.
  void showAllPanes()
  {
    // Goes through all pane ids, including those for which this window has no pane. Tests that
    // count paneVisibleChanged attach their spy after this call, so the changes made here are not
    // counted.
    for (int paneId = 0; paneId < CorvanMainWindow::PANE_COUNT; ++paneId)
      prefs->setPaneVisible(paneId, true);
    processPostedEvents();
  }

  // The entries take their first check marks from the stored choices, so a test sets those in
  // prefs before it builds the menu.
  CorvanMenuView *makeViewMenu()
  {
    viewActions = new OvQActionsView(window.get());
    return new CorvanMenuView(viewActions, window.get());
  }

  // The action set is made first because the menu takes its entries from it; a menu given no
  // action set stays empty, as the last test shows.
  CorvanMenuTools *makeToolsMenu(int robotId)
  {
    toolActions = new CorvanActionsRobotTools(robotId, window.get(), window.get());
    return new CorvanMenuTools(robotId, toolActions, window.get());
  }

  /// The View menu's pane entry of the pane id.
  static QAction *paneEntry(CorvanMenuView *menu, int paneId)
  {
    // Menu item ids are not pane ids, so the search goes from each item to its pane and compares
    // that pane's id. The result is null when no entry matches, which callers check with ASSERT_NE
    // where they keep the pointer.
    for (int itemId : menu->paneItemIds())
      if (menu->getPane(itemId) != nullptr && menu->getPane(itemId)->paneId() == paneId)
        return menu->itemAction(itemId);
    return nullptr;
  }

  // The same search as paneEntry(), but giving the item id that getPane() expects. It returns -1
  // for no match, the value the menu itself uses for an entry it does not have.
  static int paneItemId(CorvanMenuView *menu, int paneId)
  {
    for (int itemId : menu->paneItemIds())
      if (menu->getPane(itemId) != nullptr && menu->getPane(itemId)->paneId() == paneId)
        return itemId;
    return -1;
  }

  /// Opens the menu offscreen and closes it again.
  static void openAndClose(QMenu *menu)
  {
    // popup() returns at once, whereas exec() would wait in its own event loop for a choice. It
    // still announces that the menu is about to show, which is when the View menu can add its
    // Toolbars entry.
    menu->popup(QPoint(10, 10));
    processPostedEvents();
    menu->hide();
    processPostedEvents();
  }

  // A QPointer reads null once its object is deleted, so the member does not dangle when a test
  // destroys its window and later builds another menu.
  QPointer<OvQActionsView> viewActions;
  QPointer<CorvanActionsRobotTools> toolActions;
};

} // namespace

// --- View ---

TEST_F(MenusTest, ViewMenuListsEveryPaneCheckedAsStoredThenDetailsLabelsAndUnits)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  showAllPanes();
  // Hidden in the store before the menu is built, so the routes entry has to start unchecked. That
  // leaves one checked pane entry, the map's.
  prefs->setPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE, false);
  prefs->setDetailsVisible(true);
  CorvanMenuView *menu = makeViewMenu();

  EXPECT_EQ(entryTexts(menu),
            (QStringList{"Pane 1", "&Map", "-", "&Details", "&Toolbar Labels",
                         "&Units [&Millimeters, M&eters, &Feet/Inches]"}));
  EXPECT_EQ(menu->paneItemCount(), 2);
  // This robot has no auxiliary texts, so there is no Custom Details entry and its id is -1. The
  // next test stocks such a text and gets the entry.
  EXPECT_EQ(menu->customDetailsItemId(), -1);

  struct Expected
  {
    int paneId;
    bool isChecked;
    bool isEnabled;
  };
  // The map is the only pane checked, so it cannot be unchecked.
  for (const Expected &expected : {Expected{CorvanMainWindow::ROUTE_SCHEDULE_PANE, false, true},
                                   Expected{CorvanMainWindow::MAP_PANE, true, false}})
  {
    SCOPED_TRACE(expected.paneId);
    QAction *entry = paneEntry(menu, expected.paneId);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isCheckable());
    EXPECT_EQ(entry->isChecked(), expected.isChecked);
    EXPECT_EQ(entry->isEnabled(), expected.isEnabled);
    // The entry must lead to the very pane object the window holds, not merely to one with the
    // same id.
    EXPECT_EQ(menu->getPane(paneItemId(menu, expected.paneId)), window->getPane(expected.paneId));
  }
  EXPECT_TRUE(menu->itemAction(menu->detailsItemId())->isChecked());
  // An item that is not a pane entry has no pane. setPaneVisible() checks for this before it acts
  // on an item id.
  EXPECT_EQ(menu->getPane(menu->detailsItemId()), nullptr);
}

TEST_F(MenusTest, DetailsEntriesToggleTheStoredSwitchesAndCustomDetailsNeedTheRobotsTexts)
{
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
  // One labelled text is enough for the menu to offer Custom Details. It is stocked before the
  // window and the menu are made.
  auto *texts = new OvQRobotAuxTextData(robot.robotId(), nullptr);
  texts->setCount(1);
  texts->setLabel(0, "Load");
  texts->setText(0, "12 kg");
  robot.stockAuxTextData(texts);
  openWindow(robot);
  // The two switches start with opposite values, so an entry that read or wrote the other one's
  // switch would fail the checks below.
  prefs->setDetailsVisible(false);
  prefs->setCustomVisible(true);
  CorvanMenuView *menu = makeViewMenu();

  const QStringList entries = entryTexts(menu);
  // Entries 0 and 1 are the two panes, so mid(2, 3) takes entries 2, 3 and 4: the separator,
  // Details and Custom Details. At least five entries are needed for that.
  ASSERT_GE(entries.size(), 5);
  EXPECT_EQ(entries.mid(2, 3), (QStringList{"-", "&Details", "&Custom Details"}));

  QAction *details = menu->itemAction(menu->detailsItemId());
  QAction *custom = menu->itemAction(menu->customDetailsItemId());
  ASSERT_NE(custom, nullptr);
  EXPECT_FALSE(details->isChecked());
  EXPECT_TRUE(custom->isChecked());

  details->trigger();
  EXPECT_TRUE(details->isChecked());
  EXPECT_TRUE(prefs->isDetailsVisible());
  custom->trigger();
  EXPECT_FALSE(custom->isChecked());
  EXPECT_FALSE(prefs->isCustomVisible());
  // The slot takes an item id and no new value: it switches to the opposite of the present state.
  // The trigger above turned custom details off, so this call turns them on again.
  menu->setCustomDetailsVisible(menu->customDetailsItemId());
  EXPECT_TRUE(custom->isChecked());
  EXPECT_TRUE(prefs->isCustomVisible());
}

TEST_F(MenusTest, TheLastCheckedPaneEntryIsDisabledUntilASecondPaneIsShown)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  showAllPanes();
  CorvanMenuView *menu = makeViewMenu();
  QAction *map = paneEntry(menu, CorvanMainWindow::MAP_PANE);
  QAction *routes = paneEntry(menu, CorvanMainWindow::ROUTE_SCHEDULE_PANE);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(routes, nullptr);
  EXPECT_TRUE(map->isEnabled());
  EXPECT_TRUE(routes->isEnabled());

  // Two entries are checked here. Unchecking the routes leaves one, and that remaining entry is
  // disabled so that it cannot be unchecked as well.
  routes->trigger();
  EXPECT_FALSE(routes->isChecked());
  EXPECT_TRUE(map->isChecked());
  EXPECT_FALSE(map->isEnabled());
  // Triggering the disabled entry must change nothing: not its mark, not the stored choice and not
  // the pane on screen.
  map->trigger();
  EXPECT_TRUE(map->isChecked());
  EXPECT_TRUE(prefs->isPaneVisible(CorvanMainWindow::MAP_PANE));
  EXPECT_TRUE(window->getPane(CorvanMainWindow::MAP_PANE)->isVisible());

  routes->trigger();
  EXPECT_TRUE(routes->isChecked());
  EXPECT_TRUE(map->isEnabled());
  EXPECT_TRUE(routes->isEnabled());

  // Hiding the map leaves the routes entry the last one.
  map->trigger();
  EXPECT_FALSE(map->isChecked());
  EXPECT_FALSE(prefs->isPaneVisible(CorvanMainWindow::MAP_PANE));
  // The routes pane has nothing to show, yet its entry counts as the last one. The rule goes by
  // checked entries, not by which panes are on screen.
  EXPECT_FALSE(routes->isEnabled());
}

TEST_F(MenusTest, APaneEntryStoresTheChoiceButAPaneWithNothingToShowIsOnlyAnnounced)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  showAllPanes();
  CorvanMenuView *menu = makeViewMenu();
  // Created after showAllPanes() and the menu, so it records just the three triggers below.
  QSignalSpy announced(prefs.get(), &CorvanMainWindowUserPrefs::paneVisibleChanged);

  // The routes pane is not available, so unchecking its entry emits the signal but leaves the
  // stored choice at true. An unavailable pane thus does not overwrite what the user chose for it.
  paneEntry(menu, CorvanMainWindow::ROUTE_SCHEDULE_PANE)->trigger();
  EXPECT_FALSE(paneEntry(menu, CorvanMainWindow::ROUTE_SCHEDULE_PANE)->isChecked());
  EXPECT_TRUE(prefs->isPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE));
  // Checks the routes entry again. Without this the map would be the last checked pane, its entry
  // would be disabled, and the trigger below could not hide it.
  paneEntry(menu, CorvanMainWindow::ROUTE_SCHEDULE_PANE)->trigger();

  paneEntry(menu, CorvanMainWindow::MAP_PANE)->trigger();
  EXPECT_FALSE(paneEntry(menu, CorvanMainWindow::MAP_PANE)->isChecked());
  EXPECT_FALSE(prefs->isPaneVisible(CorvanMainWindow::MAP_PANE));
  EXPECT_FALSE(window->getPane(CorvanMainWindow::MAP_PANE)->isVisible());

  // Three triggers give three signals: routes off, routes on, map off. The map's choice is also
  // stored, since that pane has something to show. The size is asserted first because at() needs
  // an existing index.
  ASSERT_EQ(announced.size(), 3);
  EXPECT_EQ(announced.at(0), (QList<QVariant>{CorvanMainWindow::ROUTE_SCHEDULE_PANE, false}));
  EXPECT_EQ(announced.at(1), (QList<QVariant>{CorvanMainWindow::ROUTE_SCHEDULE_PANE, true}));
  EXPECT_EQ(announced.at(2), (QList<QVariant>{CorvanMainWindow::MAP_PANE, false}));
}

TEST_F(MenusTest, TheWindowUnchecksAPaneEntryWithoutStoringAnything)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  showAllPanes();
  CorvanMenuView *menu = makeViewMenu();
  QSignalSpy announced(prefs.get(), &CorvanMainWindowUserPrefs::paneVisibleChanged);

  // Unlike setPaneVisible(), this takes a pane id, not an item id. It changes the mark alone: the
  // stored choice stays true and no signal is emitted.
  menu->setPaneChecked(CorvanMainWindow::ROUTE_SCHEDULE_PANE, false);
  EXPECT_FALSE(paneEntry(menu, CorvanMainWindow::ROUTE_SCHEDULE_PANE)->isChecked());
  EXPECT_TRUE(paneEntry(menu, CorvanMainWindow::MAP_PANE)->isChecked());
  EXPECT_TRUE(prefs->isPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE));
  EXPECT_EQ(announced.size(), 0);

  // Choosing the entry again shows the pane.
  paneEntry(menu, CorvanMainWindow::ROUTE_SCHEDULE_PANE)->trigger();
  EXPECT_TRUE(paneEntry(menu, CorvanMainWindow::ROUTE_SCHEDULE_PANE)->isChecked());
  // The store already held true, so the signal comes from choosing the entry and not from a
  // changed value. The window depends on this to show a pane whose entry it had unchecked itself.
  ASSERT_EQ(announced.size(), 1);
  EXPECT_EQ(announced.at(0), (QList<QVariant>{CorvanMainWindow::ROUTE_SCHEDULE_PANE, true}));
}

TEST_F(MenusTest, ToolbarsGoesBeforeUnitsOnTheFirstOpeningOnly)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  auto *toolBar = new QToolBar(QStringLiteral("Test Tools"), window.get());
  window->addToolBar(toolBar);
  CorvanMenuView *menu = makeViewMenu();
  // The Toolbars entry is added when the menu first opens, so a freshly built menu has neither the
  // entry nor an id for it.
  EXPECT_EQ(menu->toolBarsItemId(), -1);
  EXPECT_FALSE(entryTexts(menu).join(QLatin1Char('|')).contains(QStringLiteral("Toolbars")));

  openAndClose(menu);
  QStringList entries = entryTexts(menu);
  // A regular expression has to match the whole string in indexOf(), hence the ".*" for the
  // bracketed submenu entries. The index must be above 0 because the entry before it is read next.
  const int units = entries.indexOf(QRegularExpression(QStringLiteral("&Units .*")));
  ASSERT_GT(units, 0);
  EXPECT_TRUE(entries.at(units - 1).startsWith(QStringLiteral("Toolbars [")));
  EXPECT_TRUE(entries.at(units - 1).contains(QStringLiteral("Test Tools")));
  ASSERT_NE(menu->toolBarMenu(), nullptr);
  EXPECT_EQ(menu->itemAction(menu->toolBarsItemId()), menu->toolBarMenu()->menuAction());

  // Two further openings must leave the number of entries as it is; a menu that added Toolbars on
  // each opening would have grown by two.
  const int entryCount = menu->actions().size();
  openAndClose(menu);
  openAndClose(menu);
  EXPECT_EQ(menu->actions().size(), entryCount);
  EXPECT_EQ(entryTexts(menu).filter(QStringLiteral("Toolbars")).size(), 1);

  // The submenu switches the tool bar it lists.
  QAction *toolBarEntry = menu->toolBarMenu()->actions().value(
      entryTexts(menu->toolBarMenu()).indexOf(QStringLiteral("Test Tools")));
  // The lookup uses the text's index as the action's index. If the tool bar is not listed,
  // indexOf() gives -1 and value() answers with null instead of reading outside the list, so the
  // failure shows here.
  ASSERT_NE(toolBarEntry, nullptr);
  toolBarEntry->trigger();
  EXPECT_FALSE(toolBar->isVisible());
}

TEST_F(MenusTest, ViewMenuWithoutItsCollaboratorsStaysEmpty)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  QtMessageCapture capture;
  // The capture starts before the constructor runs, because the failed check is logged there. The
  // menu is a local object and so is destroyed before the fixture's window.
  CorvanMenuView menu(nullptr, window.get());
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"(myMainWindow != NULL) && (myMainWindow->userPrefs() != NULL) "
                                         "&& (viewActions != NULL)\"")),
            1);
  // Clearing the capture makes the next count cover setPaneVisible() alone. The menu is empty, so
  // item id 0 has no pane and the call must end in its own logged check.
  capture.clear();
  menu.setPaneVisible(0);
  EXPECT_EQ(capture.count(QStringLiteral("(getPane(itemId) != NULL)")), 1);
  // Opening is where a complete View menu adds Toolbars; without its actions the menu must not add
  // even that.
  openAndClose(&menu);
  EXPECT_TRUE(menu.actions().isEmpty());
}

// --- Help ---

TEST_F(MenusTest, HelpMenuOffersAboutAboutQtAndWhatsThisOnShiftF1)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  auto *menu = new CorvanMenuHelp(window.get());
  EXPECT_EQ(entryTexts(menu),
            (QStringList{QStringLiteral("&About %1...").arg(OvQEnv::getIt()->getAppName()), "About &Qt...", "-",
                         "&What's This?"}));
  EXPECT_EQ(menu->whatsThisAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));

  menu->whatsThisAction()->trigger();
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  // What's This mode belongs to the whole application, not to this window, so it has to be left
  // again or it would carry over into later tests.
  QWhatsThis::leaveWhatsThisMode();
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

TEST_F(MenusTest, AboutBoxIsMadeOnceAndShownOnEveryChoice)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  auto *menu = new CorvanMenuHelp(window.get());
  EXPECT_EQ(menu->aboutDialog(), nullptr);

  menu->aboutAppAction()->trigger();
  // Held in a QPointer so that a deleted dialog reads as null. A plain address could by chance
  // match that of a newly made dialog and let the comparison below pass wrongly.
  QPointer<CorvanHelpAboutDialog> first = menu->aboutDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("About %1").arg(OvQEnv::getIt()->getAppName()));
  EXPECT_EQ(first->parentWidget(), window.get());

  // accept() just hides the box. The second choice must then bring back the same object, not make
  // another.
  first->accept();
  EXPECT_FALSE(first->isVisible());
  menu->aboutAppAction()->trigger();
  EXPECT_EQ(menu->aboutDialog(), first.data());
  EXPECT_TRUE(first->isVisible());
  first->accept();
}

TEST_F(MenusTest, HelpSlotsWithoutEntriesOnlyLog)
{
  openWindow(addRobot(QStringLiteral("Rover")));
  auto *menu = new CorvanMenuHelp(window.get());
  QtMessageCapture capture;
  menu->handleShowManual();
  menu->handleMemoryInfo();
  menu->handleThrowException();
  menu->handleDebugLocks();
  // The whole list is compared, so four calls may leave just these two messages, in this order.
  // The first already comes from handleThrowException(), which means the two calls before it log
  // nothing.
  EXPECT_EQ(capture.messages(),
            (QStringList{"CorvanMenuHelp::handleThrowException() not implemented in release mode",
                         "OvQDataSubject::printMutexDbgInfo() not tracking locks"}));
}

// --- Tools ---

TEST_F(MenusTest, ToolsEntriesFollowWhatTheRobotOffers)
{
  struct Case
  {
    const char *name;
    // An initializer_list does not own its numbers. They live as long as the cases array, which is
    // initialised in place; a Case copied to somewhere longer-lived would refer to numbers that
    // are gone.
    std::initializer_list<int> commands;
    bool isMultiRobot;
    QStringList entries;
  };
  // The ending shared by the menus without Set Map Locations. The last case spells its list out
  // because that entry goes between the separator and Preferences.
  const QStringList tail{"-", "&Preferences...", "Output &Log Settings..."};
  // The order of entries is the menu's own: the case with every robot tool lists auto dock first,
  // yet "Auto &Dock" comes last. Shutting down all robots needs both the shutdown command and
  // several robots, so {STOP} with several robots yields just the tail. Shutdown alone leaves the
  // submenu beginning with its separator, as nothing stands above it.
  const Case cases[] = {
      {"nothing", {}, false, tail},
      {"only shutdown: the submenu starts with a separator",
       {C::SHUTDOWN},
       false,
       QStringList{"&Robot Tools [-, &Shutdown Robot]"} + tail},
      {"shutdown with several robots",
       {C::SHUTDOWN},
       true,
       QStringList{"&Robot Tools [-, &Shutdown Robot, Shutdown &All Robots]"} + tail},
      {"several robots without shutdown", {C::STOP}, true, tail},
      {"every robot tool",
       {C::SET_AUTO_DOCK, C::SET_SAFE_DRIVE, C::RELOAD_CONFIG, C::LOCALIZE_TO_POINT, C::RESET_TO_HOME},
       false,
       QStringList{"&Robot Tools [Reset to &Home, &Localize to Point, &Reload Configuration, Sa&fe Drive, "
                   "Auto &Dock]"} +
           tail},
      {"scans and the message of the day",
       {C::STOP_MAPPING, C::START_MAPPING, C::SET_MOTD},
       false,
       QStringList{"Messa&ges [Robot Message of the Day]", "&Map Creation [Start &Scan, Sto&p Scan]"} + tail},
      {"map locations with calls to deliver",
       {C::CALL_TO_DELIVER},
       false,
       QStringList{"-", "Set Map Locations", "&Preferences...", "Output &Log Settings..."}},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    // Set before the menu is built, because it decides whether "Shutdown &All Robots" is offered.
    // The environment object is shared by the whole program, so the setting is put back at the end
    // of each round.
    OvQEnv::getIt()->setMultiRobot(testCase.isMultiRobot);
    TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), testCase.commands);
    openWindow(robot);
    CorvanMenuTools *menu = makeToolsMenu(robot.robotId());
    EXPECT_EQ(entryTexts(menu), testCase.entries);
    // The submenu may exist only in the cases whose first expected entry is "&Robot Tools";
    // otherwise its pointer must be null, not an empty menu.
    EXPECT_EQ(menu->robotToolsMenu() != nullptr, testCase.entries.first().startsWith(QStringLiteral("&Robot")));
    // The window goes before the robots it displays. Each round then starts with a new window and
    // new robots, so no command from one case reaches the next.
    window.reset();
    fleet.reset();
    OvQEnv::getIt()->setMultiRobot(false);
    processPostedEvents();
  }
}

TEST_F(MenusTest, CustomCommandsJoinTheRobotTools)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::SHUTDOWN});
  ASSERT_TRUE(robot.commander().addCustomCommand(QStringLiteral("beep"), QStringLiteral("Beeps"), false));
  openWindow(robot);
  CorvanMenuTools *menu = makeToolsMenu(robot.robotId());
  ASSERT_NE(menu->robotToolsMenu(), nullptr);
  // With a custom command the submenu has an entry above the separator; with shutdown alone it
  // would start with the separator itself.
  EXPECT_EQ(entryTexts(menu->robotToolsMenu()), (QStringList{"C&ustom Commands", "-", "&Shutdown Robot"}));
  // The menu must hold the action set's own action, not a copy. The cast gives both sides of the
  // comparison the same pointer type.
  EXPECT_EQ(menu->robotToolsMenu()->actions().first(), static_cast<QAction *>(toolActions->getCustomCommandsAction()));
}

TEST_F(MenusTest, ToolsEntriesStayAsBuiltWhenAnotherRobotBecomesCurrent)
{
  TestFleetRobot &plain = addCommandedRobot(QStringLiteral("Plain"), {});
  // This robot offers commands that would give both a Robot Tools and a Map Creation submenu if
  // the menu were built for it, so a rebuild on the switch would be noticed.
  TestFleetRobot &mapper = addCommandedRobot(QStringLiteral("Mapper"), {C::START_MAPPING, C::SHUTDOWN});
  openWindow(plain);
  CorvanMenuTools *menu = makeToolsMenu(plain.robotId());
  const QStringList built = entryTexts(menu);

  makeCurrent(mapper.robotId());
  // The action set and the menu both take on the new robot's id, so the existing entries act for
  // the current robot although the list of entries stays the same.
  EXPECT_EQ(toolActions->robotId(), mapper.robotId());
  EXPECT_EQ(menu->robotId(), mapper.robotId());
  EXPECT_EQ(entryTexts(menu), built);
  EXPECT_EQ(menu->mapCreationMenu(), nullptr);
}

TEST_F(MenusTest, SetMapLocationsSwitchesTheModeAndItsDialogAndMirrorsTheModeChangedElsewhere)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::CALL_TO_DELIVER});
  openWindow(robot);
  ASSERT_NE(M::getIt(), nullptr);
  ASSERT_TRUE(M::getIt()->isSupported(M::MAP_LOCATIONS_MODE));
  CorvanMenuTools *menu = makeToolsMenu(robot.robotId());
  QAction *entry = menu->setMapLocationsAction();
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isCheckable());
  EXPECT_FALSE(entry->isChecked());
  EXPECT_EQ(menu->mapLocationsDialog(), nullptr);

  // The entry switches the mode, and the mark and the dialog follow the mode. The dialog is made
  // at this first switching on; until then its pointer is null.
  entry->trigger();
  EXPECT_TRUE(M::getIt()->isActive(M::MAP_LOCATIONS_MODE));
  EXPECT_TRUE(entry->isChecked());
  QPointer<CorvanMapLocationsDialog> dialog = menu->mapLocationsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), OvQEnv::getIt()->getAppName());
  EXPECT_EQ(dialog->parentWidget(), window.get());

  entry->trigger();
  EXPECT_FALSE(M::getIt()->isActive(M::MAP_LOCATIONS_MODE));
  EXPECT_FALSE(entry->isChecked());
  // Leaving the mode hides the dialog but keeps it, and the next switching on shows the same
  // object.
  EXPECT_FALSE(dialog->isVisible());

  // Switched on again, then ended by another part of the program.
  menu->handleSetMapLocations();
  // A direct call skips the flip that trigger() gives a checkable action, so this mark can come
  // only from the menu following the mode.
  EXPECT_TRUE(entry->isChecked());
  EXPECT_EQ(menu->mapLocationsDialog(), dialog.data());
  EXPECT_TRUE(dialog->isVisible());
  M::getIt()->deactivate(M::MAP_LOCATIONS_MODE);
  EXPECT_FALSE(entry->isChecked());
  EXPECT_FALSE(dialog->isVisible());

  // The dialog's Done ends the mode too.
  entry->trigger();
  ASSERT_TRUE(dialog->isVisible());
  // A real click on the button tests the way back from the dialog: it ends the mode, and that in
  // turn clears the menu's mark.
  QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
  EXPECT_FALSE(M::getIt()->isActive(M::MAP_LOCATIONS_MODE));
  EXPECT_FALSE(entry->isChecked());
}

TEST_F(MenusTest, SetMapLocationsKeepsItsMarkWhenTheModeCannotBeSwitchedOn)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::CALL_TO_DELIVER});
  openWindow(robot);
  ASSERT_NE(M::getIt(), nullptr);
  CorvanMenuTools *menu = makeToolsMenu(robot.robotId());
  QAction *entry = menu->setMapLocationsAction();
  ASSERT_NE(entry, nullptr);
  // Disabled after the menu is built, so the entry exists and can be chosen while the mode refuses
  // to start.
  M::getIt()->setEnabled(M::MAP_LOCATIONS_MODE, false);

  entry->trigger();
  EXPECT_FALSE(M::getIt()->isActive(M::MAP_LOCATIONS_MODE));
  // trigger() flips a checkable action on before its slot runs. The mode stays off, so the menu
  // has to take the mark back to match it.
  EXPECT_FALSE(entry->isChecked());
  EXPECT_EQ(menu->mapLocationsDialog(), nullptr);
}

TEST_F(MenusTest, PreferencesDialogHasTheLocationPageOnlyWhenARobotCanStoreTheStationsIdentity)
{
  struct Case
  {
    const char *name;
    std::initializer_list<int> commands;
    bool hasLocationPage;
  };
  const Case cases[] = {
      {"neither command", {C::STOP, C::SHUTDOWN}, false},
      {"self identifier", {C::SET_SELF_IDENTIFIER}, true},
      {"here goal", {C::SET_HERE_GOAL}, true},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    // The current robot offers none of the commands, so the page's presence has to come from
    // looking at all robots and not just the current one.
    TestFleetRobot &current = addCommandedRobot(QStringLiteral("Rover"), {});
    // The commands come from another robot of the program.
    addCommandedRobot(QStringLiteral("Other"), testCase.commands);
    openWindow(current);
    CorvanMenuTools *menu = makeToolsMenu(current.robotId());
    menu->prefsAction()->trigger();
    QPointer<OvQUserPrefsDialog> dialog = menu->prefsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->objectName(), QStringLiteral("prefsDlg"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("%1 - Preferences").arg(OvQEnv::getIt()->getAppName()));
    EXPECT_EQ(dialog->parentWidget(), window.get());
    QStringList tabs;
    for (int i = 0; i < dialog->tabWidget()->count(); ++i)
      tabs << dialog->tabWidget()->tabText(i);
    EXPECT_EQ(tabs.contains(QStringLiteral("Computer ID")), testCase.hasLocationPage) << tabs.join(", ").toStdString();

    // Hiding stands for the user closing the dialog. The slot must then show the same dialog
    // again, with its pages as they were made.
    dialog->hide();
    menu->handleCustomize();
    EXPECT_EQ(menu->prefsDialog(), dialog.data());
    EXPECT_TRUE(dialog->isVisible());
    window.reset();
    fleet.reset();
    processPostedEvents();
  }
}

// The preferences as the Tools menu opens them for one robot, the Comm page
// in front and TCP/IP only ticked: the notice that the change waits for the
// next start shows whole, its last word included, and the dialog is no
// smaller than its contents need. Also when the page is shown in another
// font than it was made in (the window system's font for the dialog: on X
// the notice lost its last word).
TEST_F(MenusTest, ThePreferencesShowTheRestartNoticeWhole)
{
  for (const int pointsMore : {0, 3})
  {
    SCOPED_TRACE(pointsMore);
    TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {});
    openWindow(robot);
    CorvanMenuTools *menu = makeToolsMenu(robot.robotId());
    menu->prefsAction()->trigger();
    OvQUserPrefsDialog *dialog = menu->prefsDialog();
    ASSERT_NE(dialog, nullptr);
    if (pointsMore != 0)
    {
      // The font is changed after the dialog was made and opened, so sizes worked out at that time
      // no longer hold. Child widgets without a font of their own take over the dialog's.
      QFont font = dialog->font();
      font.setPointSize(font.pointSize() + pointsMore);
      dialog->setFont(font);
    }
    // Sizes are measured below, so the test waits until the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    OvQClientRobotPrefsBox *page = nullptr;
    for (OvQUserPrefsBox *box : dialog->prefsBoxes())
      if (auto *comm = qobject_cast<OvQClientRobotPrefsBox *>(box))
        page = comm;
    ASSERT_NE(page, nullptr);
    // The page is brought to the front because a tab page behind another is hidden, and its layout
    // need not be up to date. The posted events after the click let the layout settle before
    // anything is measured.
    dialog->tabWidget()->setCurrentWidget(page);
    page->tcpOnlyCheckBox()->click();
    processPostedEvents();

    OvQLabel *notice = page->noticeLabel();
    ASSERT_EQ(notice->text(),
              QStringLiteral("Connection changes will take effect the next time that the application is run."));
    EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width());
    EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height());
    // The wrapped text's height at the label's width fits in the label.
    const QRect inside = notice->contentsRect();
    // Wraps the text at the label's inner width and lets the result grow beyond its height. If the
    // text needed three lines of 16 px and the label had room for two, this would give 48 against
    // 32 and the check would fail.
    const QRect needed =
        notice->fontMetrics().boundingRect(inside, Qt::TextWordWrap | Qt::AlignLeft, notice->text());
    EXPECT_LE(needed.height(), inside.height()) << "the notice is cut: " << needed.height() << " px of text in "
                                                << inside.height() << " px";
    // Wrapping breaks between words only, so a single word wider than the label shows up here and
    // not in the height.
    EXPECT_LE(needed.width(), inside.width());
    // And the label is wholly on the page.
    const QRect onPage(notice->mapTo(page, QPoint(0, 0)), notice->size());
    EXPECT_TRUE(page->rect().contains(onPage)) << onPage.y() << "+" << onPage.height() << " on " << page->height();
    dialog->hide();
    window.reset();
    fleet.reset();
    processPostedEvents();
  }
}

TEST_F(MenusTest, LogSettingsDialogIsMadeOnceAndShownAgain)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {});
  openWindow(robot);
  CorvanMenuTools *menu = makeToolsMenu(robot.robotId());
  EXPECT_EQ(menu->logPrefsDialog(), nullptr);
  menu->logPrefsAction()->trigger();
  // Made on the first choice, then kept: hiding it and choosing the entry again must lead to this
  // same object.
  QPointer<OvQLogPrefsDialog> dialog = menu->logPrefsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("%1 - Output Log Settings").arg(OvQEnv::getIt()->getAppName()));
  EXPECT_EQ(dialog->parentWidget(), window.get());
  dialog->hide();
  menu->logPrefsAction()->trigger();
  EXPECT_EQ(menu->logPrefsDialog(), dialog.data());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MenusTest, ToolsMenuWithoutActionsStaysEmpty)
{
  TestFleetRobot &robot = addCommandedRobot(QStringLiteral("Rover"), {C::SHUTDOWN});
  openWindow(robot);
  QtMessageCapture capture;
  // The robot offers shutdown, but entries come from the action set, so without one even
  // Preferences and the log settings are absent. The menu still keeps the robot id it was given.
  CorvanMenuTools menu(robot.robotId(), nullptr, window.get());
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"toolActions != NULL\"")), 1);
  EXPECT_EQ(menu.robotId(), robot.robotId());
}
