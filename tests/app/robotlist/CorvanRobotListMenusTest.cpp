// The robot list's right-click menu: the robot commands and submenus it is
// given, the patrol and go-to submenus with the commands they send and when
// they are enabled, "Show" with the items' display fields, and the centring
// and zooming of the map on a robot.

#include "CorvanRobotList.h"
#include "OvQActionsRobot.h"
#include "OvQMap.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQMenuListBox.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommands.h"

#include "RobotListFixture.h"

#include <QAction>
#include <QWidgetAction>

#include <cmath>
#include <tuple>

namespace {

/// The list with the map pane's view replaced by the test's own.
class MapFindingList : public CorvanRobotList
{
public:
  using CorvanRobotList::CorvanRobotList;
  // Stands in for the list's own search for a map view; it yields null until a test sets the
  // member, so a test that exercises finding has to set it first.
  OvQMapView *findMapView() override { return mapView; }
  OvQMapView *mapView = nullptr; // not owned
};

class RobotListMenusTest : public RobotListFixture
{
protected:
  /// One robot, current, whose commander offers the commands (enabled).
  ListTestRobot &addCommandedRobot(const QString &name, std::initializer_list<int> commands)
  {
    ListTestRobot &robot = addRobot(name);
    for (int command : commands)
      robot.commander().report(command, true);
    return robot;
  }

  /// The action set of the robot, handed to the list.
  void giveRobotActions(const ListTestRobot &robot)
  {
    // The set stays owned by the fixture's unique_ptr and the list gets the bare pointer, so the
    // list has to be gone before the set is released or replaced.
    actions = std::make_unique<OvQActionsRobot>(robot.robotId(), list.get(), nullptr, false);
    list->setRobotActions(actions.get());
  }

  void TearDown() override
  {
    // The list goes first because it was handed a bare pointer to the action set. The tests that
    // rebuild everything inside a loop keep the same order: list, actions, robots.
    list.reset();
    actions.reset();
    RobotListFixture::TearDown();
  }

  /// The texts of a menu's entries, "-" for a separator.
  static QStringList entryTexts(QMenu *menu)
  {
    // Separators appear as "-" so that one comparison checks the grouping of the entries as well
    // as their order.
    QStringList texts;
    for (QAction *action : menu->actions())
      texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
  }

  static QStringList routeNames(int count)
  {
    // Listed backwards, so that the menu's order is its own.
    QStringList names;
    // Two padded digits make text order agree with number order: "Route 07" sorts before "Route
    // 10", where "Route 7" would sort after it. A count of 31 gives "Route 31" first and "Route
    // 01" last.
    for (int index = count; index >= 1; --index)
      names << QStringLiteral("Route %1").arg(index, 2, 10, QLatin1Char('0'));
    return names;
  }

  std::unique_ptr<OvQActionsRobot> actions;
};

} // namespace

TEST_F(RobotListMenusTest, MenuHoldsFindOnMapTheAvailableRobotCommandsTheSubmenusAndShow)
{
  ListTestRobot &robot = addCommandedRobot(QStringLiteral("r"), {0, 1, 5, 10, 11, 12, 26});
  makeList();
  EXPECT_EQ(entryTexts(list->popupMenu()), QStringList{QStringLiteral("Find on map")}) << "before the actions";
  makeCurrent(robot);
  giveRobotActions(robot);

  const QStringList expected = {"Find on map",  "-",      "&Stop",         "&Continue",     "&Home", "Doc&k",
                                "Patrol (Once)", "Patrol (Loop)", "Go To", "-", "Show"};
  EXPECT_EQ(entryTexts(list->popupMenu()), expected);
  EXPECT_EQ(entryTexts(list->showPopupMenu()),
            (QStringList{"Robot Status", "Robot Mode", "Status Icons", "Status Details"}));

  // A second set is refused.
  OvQActionsRobot second(robot.robotId(), list.get(), nullptr, false);
  // The second set dies with this test body while the list lives on until TearDown(), so a list
  // that kept its pointer would outlive the set. The unchanged entries show that nothing was
  // appended either.
  list->setRobotActions(&second);
  EXPECT_EQ(entryTexts(list->popupMenu()), expected);
}

TEST_F(RobotListMenusTest, RobotWithoutCommanderGetsNoSubmenusAndNoShow)
{
  ListTestRobot &robot = addCommandedRobot(QStringLiteral("r"), {0, 10, 11, 12});
  // Hidden before the list is made and the actions are handed over, so the commands reported above
  // are not on offer when the menu is filled.
  robot.setCommanderShown(false);
  makeList();
  makeCurrent(robot);
  giveRobotActions(robot);

  // Docking is offered by the robot's docking data alone.
  EXPECT_EQ(entryTexts(list->popupMenu()), (QStringList{"Find on map", "-", "Doc&k"}));
  // Submenus that were not built are reported as null, so a caller has to check the pointer before
  // filling or reading one.
  EXPECT_EQ(list->patrolLoopPopup(), nullptr);
  EXPECT_EQ(list->goToPopup(), nullptr);
}

TEST_F(RobotListMenusTest, ThirtyOneRoutesFillOneListBoxThirtyFillOneEntryEach)
{
  // Both sides of the limit: 30 routes is the largest count that still gets one entry each, 31 the
  // smallest that goes into a list box.
  for (int count : {30, 31})
  {
    SCOPED_TRACE(::testing::Message() << count << " routes");
    // Each round builds its robot, list and actions anew, since the form of the submenu depends on
    // the number of routes the robot has.
    list.reset();
    actions.reset();
    robots.clear();
    ListTestRobot &robot = addCommandedRobot(QStringLiteral("r"), {11, 12});
    robot.addRoutes(routeNames(count));
    makeList();
    makeCurrent(robot);
    giveRobotActions(robot);
    QStringList sorted = routeNames(count);
    // routeNames() counts downwards, so reversing it gives the ascending order expected of the
    // menu.
    std::reverse(sorted.begin(), sorted.end());

    // Called directly in place of opening the menu: the submenu gets its entries in this slot, so
    // reading them without the call would find no routes to compare.
    list->handlePatrolLoopPopupAboutToShow();
    const QList<QAction *> entries = list->patrolLoopPopup()->actions();
    if (count == 31)
    {
      // The submenu then has a single action, a QWidgetAction whose default widget is the list
      // box; the route names are rows of that box and not actions.
      ASSERT_EQ(entries.size(), 1);
      QWidgetAction *listAction = qobject_cast<QWidgetAction *>(entries[0]);
      ASSERT_NE(listAction, nullptr);
      OvQMenuListBox *listBox = qobject_cast<OvQMenuListBox *>(listAction->defaultWidget());
      ASSERT_NE(listBox, nullptr);
      QStringList listed;
      for (int row = 0; row < listBox->count(); ++row)
        listed << listBox->item(row)->text();
      EXPECT_EQ(listed, sorted);
      // Emitting the box's signal takes the place of a choice by mouse or keyboard, and carries
      // the plain route name.
      emit listBox->itemActivated(QStringLiteral("Route 07"));
    }
    else
    {
      EXPECT_EQ(entryTexts(list->patrolLoopPopup()), sorted);
      // Index 6 is the seventh entry, "Route 07", the same route as in the other branch, so one
      // expected command serves both forms.
      entries[6]->trigger();
    }
    const std::vector<std::tuple<int, QString, int>> expected = {
        {OvQRobotCommands::PATROL_ROUTE, QStringLiteral("Route 07"), -1}};
    EXPECT_EQ(robot.commander().nameCommands, expected);

    // Filled again on the next opening, not appended to.
    list->handlePatrolLoopPopupAboutToShow();
    // Appending would leave 2 entries for 31 routes and 60 for 30.
    EXPECT_EQ(list->patrolLoopPopup()->actions().size(), count == 31 ? 1 : 30);
  }
}

TEST_F(RobotListMenusTest, PatrolOnceAndGoToSendTheirCommandsWithTheChosenName)
{
  ListTestRobot &robot = addCommandedRobot(QStringLiteral("r"), {10, 11, 12});
  robot.addRoutes({QStringLiteral("Rounds"), QStringLiteral("R&D")});
  robot.setGoals(QStringLiteral("floor.map"), {QStringLiteral("Lab"), QStringLiteral("Dock"), QStringLiteral("Hall")});
  makeList();
  makeCurrent(robot);
  giveRobotActions(robot);

  list->handlePatrolOncePopupAboutToShow();
  // A "&" of a name is shown as it is, not as a shortcut.
  EXPECT_EQ(entryTexts(list->patrolOncePopup()), (QStringList{"R&&D", "Rounds"}));
  // Entry 0 is "R&D", which sorts before "Rounds" although it was added second. The command
  // expected below has a single "&", so the name sent must not be the escaped text of the entry.
  list->patrolOncePopup()->actions()[0]->trigger();

  list->handleGoToPopupAboutToShow();
  EXPECT_EQ(entryTexts(list->goToPopup()), (QStringList{"Dock", "Hall", "Lab"}));
  // Sorted, the goals read Dock, Hall, Lab, so index 2 picks "Lab", which was given first.
  list->goToPopup()->actions()[2]->trigger();

  // The whole record is compared, so an extra command or a different order fails too. Patrolling
  // once is a counted patrol with a count of 1; the commands sent without a count are recorded
  // with -1.
  const std::vector<std::tuple<int, QString, int>> expected = {
      {OvQRobotCommands::PATROL_ROUTE_WITH_COUNT, QStringLiteral("R&D"), 1},
      {OvQRobotCommands::GO_TO_GOAL, QStringLiteral("Lab"), -1}};
  EXPECT_EQ(robot.commander().nameCommands, expected);
}

TEST_F(RobotListMenusTest, PatrolLoopIsDisabledWhileTheServerOffersToPauseItsScheduler)
{
  struct Case
  {
    const char *label;
    bool isSchedulerOffered;
    bool isPatrolEnabled;
    bool hasRoutes;
    bool isLoopEnabled;
    bool isOnceEnabled;
  };
  // Each row after the first departs from the plain robot in one condition. The scheduler affects
  // the loop alone, while a disabled patrol command or a lack of routes takes both submenus away.
  const Case cases[] = {
      {"plain robot", false, true, true, true, true},
      {"scheduler offered", true, true, true, false, true},
      {"patrol disabled by the server's mode", false, false, true, false, false},
      {"no routes", false, true, false, false, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    list.reset();
    actions.reset();
    robots.clear();
    ListTestRobot &robot = addCommandedRobot(QStringLiteral("r"), {11, 12});
    // Reported as disabled on purpose: the loop is expected to be off because the command is
    // offered at all, whatever its enabled state.
    if (c.isSchedulerOffered)
      robot.commander().report(OvQRobotCommands::PAUSE_SCHEDULER, false);
    if (c.hasRoutes)
      robot.addRoutes({QStringLiteral("Rounds")});
    makeList();
    makeCurrent(robot);
    giveRobotActions(robot);

    // These reports come after the menu was built, so the entries have to follow changes of state
    // and not just the state found when the actions were given.
    robot.commander().report(OvQRobotCommands::PATROL_ROUTE, c.isPatrolEnabled);
    robot.commander().report(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT, c.isPatrolEnabled);
    EXPECT_EQ(list->popupAction(list->patrolLoopId())->isEnabled(), c.isLoopEnabled);
    EXPECT_EQ(list->popupAction(list->patrolOnceId())->isEnabled(), c.isOnceEnabled);
  }
}

TEST_F(RobotListMenusTest, GoToIsEnabledWhileTheCommandIsAndTheMapHasGoals)
{
  ListTestRobot &withGoals = addCommandedRobot(QStringLiteral("a"), {10});
  withGoals.setGoals(QStringLiteral("a.map"), {QStringLiteral("Lab")});
  ListTestRobot &withoutGoals = addCommandedRobot(QStringLiteral("b"), {10});
  // This robot has the same command, enabled, and a map too; the empty list of goals is what sets
  // it apart, so a disabled entry later can only be due to that.
  withoutGoals.setGoals(QStringLiteral("b.map"), {});
  makeList();
  makeCurrent(withGoals);
  giveRobotActions(withGoals);
  // The pointer is kept across the change of robot below, so the test also relies on the list
  // updating this one action and not replacing it.
  QAction *goTo = list->popupAction(list->goToId());
  ASSERT_NE(goTo, nullptr);
  EXPECT_TRUE(goTo->isEnabled());

  withGoals.commander().report(OvQRobotCommands::GO_TO_GOAL, false);
  EXPECT_FALSE(goTo->isEnabled());
  withGoals.commander().report(OvQRobotCommands::GO_TO_GOAL, true);
  EXPECT_TRUE(goTo->isEnabled());

  // Following another robot re-reads its state.
  makeCurrent(withoutGoals);
  EXPECT_FALSE(goTo->isEnabled());
}

TEST_F(RobotListMenusTest, StatusDetailsFollowStatusIconsWithoutLosingTheirCheckMark)
{
  addRobot(QStringLiteral("r"));
  makeList({QStringLiteral("Icons"), QStringLiteral("Details")});
  QAction *icons = list->showFieldAction(CorvanRobotListItem::FIELD_ICONS);
  QAction *details = list->showFieldAction(CorvanRobotListItem::FIELD_DETAILS);
  ASSERT_TRUE(icons->isChecked());
  ASSERT_TRUE(details->isChecked());
  ASSERT_TRUE(details->isEnabled());
  CorvanRobotListItem *item = list->itemAt(0);
  // Measured with icons and details shown, as the height that the row must lose without them and
  // regain exactly afterwards.
  const int tallHeight = list->rowHeight(0);

  // Chosen in the menu, as the operator does.
  icons->trigger();
  // Details are drawn with the icons, so without them the entry is greyed out. Its check mark and
  // its name in the saved list stay, which lets the operator's choice come back together with the
  // icons.
  EXPECT_FALSE(icons->isChecked());
  EXPECT_FALSE(details->isEnabled());
  EXPECT_TRUE(details->isChecked());
  EXPECT_EQ(list->getDisplayFieldNames(), QStringList{QStringLiteral("Details")});
  EXPECT_FALSE(item->statusBox()->isVisibleTo(item));
  EXPECT_LT(list->rowHeight(0), tallHeight) << "the row fits the shorter item";

  // The action's data holds the field's bit. Calling the slot directly leaves out the toggling
  // that trigger() does, so the check mark expected next has to be set by the list itself.
  list->handleShowFieldActivated(icons->data().toInt());
  EXPECT_TRUE(icons->isChecked());
  EXPECT_TRUE(details->isEnabled());
  EXPECT_TRUE(details->isChecked());
  EXPECT_EQ(list->getDisplayFieldNames(), (QStringList{QStringLiteral("Icons"), QStringLiteral("Details")}));
  EXPECT_TRUE(item->statusBox()->isVisibleTo(item));
  EXPECT_EQ(list->rowHeight(0), tallHeight);

  details->trigger();
  EXPECT_FALSE(details->isChecked());
  EXPECT_EQ(list->getDisplayFieldNames(), QStringList{QStringLiteral("Icons")});
}

TEST_F(RobotListMenusTest, FindOnMapCentresAndZoomsUntilTheRobotIs22PixelsTallADoubleClickOnlyCentres)
{
  ListTestRobot &robot = addRobot(QStringLiteral("r"));
  robot.robotData->setPhysicalInfo("base", "", 400, 300, 300, false);
  robot.robotData->setUpdateNumbers(5000, -2000, 0, 12.5, 0, 0, 0, 0, 0);
  MapFindingList &findingList = makeList<MapFindingList>();
  makeCurrent(robot);
  OvQMap *map = new OvQMap(nullptr);
  OvQMapView view(map);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // From here on findMapView() returns this view, so the menu entry and the double click act on
  // it.
  findingList.mapView = &view;

  // The robot's rectangle, 400 wide and 600 long about its position.
  const OvQ::DoubleRect robotRect{4800, -2300, 5200, -1700};
  auto screenHeight = [&] {
    const OvQ::DoubleRect screen = view.worldToScreenRect(robotRect);
    // Both edges count as pixels, hence the 1: at zoom 0.01 the 600 mm span 6 pixels, which makes
    // a height of 7.
    return screen.bottom - screen.top + 1;
  };
  // The sides are counted inclusively, 401 by 601, so the expected centre is (5000.5, -1999.5),
  // half a millimetre off the robot's position on both axes.
  const double centerX = 4800 + 401 * 0.5;
  const double centerY = -2300 + 601 * 0.5;

  struct Case
  {
    const char *label;
    double zoom;
    bool isFind;
    double expectedZoom;
  };
  // A height of 22 pixels counted inclusively spans 21, and 21 / 600 gives the zoom 0.035. At 0.1
  // the robot is already 61 pixels tall, so finding it leaves the zoom alone.
  const Case cases[] = {
      // 600 mm at 0.01 pixels a millimetre: 7 pixels counted from top to bottom.
      {"find a small robot", 0.01, true, 0.035},
      {"double click on a small robot", 0.01, false, 0.01},
      {"find a robot tall enough already", 0.1, true, 0.1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    // Set anew for each row, because finding the small robot leaves the view at 0.035.
    view.setZoom(OvQ::DoublePoint{0, 0}, c.zoom);
    if (c.isFind)
    {
      list->popupAction(list->findOnMapId())->trigger();
    }
    else
    {
      CorvanRobotListItem *item = itemOf(robot);
      // The first click of the two, then the double click, as the window
      // system delivers them.
      const QPoint inItem(4, item->height() - 4);
      QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, inItem);
      QTest::mouseDClick(item, Qt::LeftButton, Qt::NoModifier, inItem);
    }
    EXPECT_NEAR(view.center().x, centerX, 1e-6);
    EXPECT_NEAR(view.center().y, centerY, 1e-6);
    EXPECT_NEAR(view.zoom(), c.expectedZoom, 1e-9);
  }
  view.setZoom(OvQ::DoublePoint{0, 0}, 0.01);
  list->popupAction(list->findOnMapId())->trigger();
  EXPECT_NEAR(screenHeight(), 22, 1e-6);

  // A robot the view follows already is left as it is.
  OvQMapRobot mapRobot(robot.robotData, nullptr, nullptr, 50);
  // With tracking on, both ways of finding have to return without touching the view. At zoom 0.01
  // the robot is 7 pixels tall, so finding it would otherwise raise the zoom to 0.035.
  view.setTrackingRobot(&mapRobot);
  view.setZoom(OvQ::DoublePoint{10, 10}, 0.01);
  for (bool isFind : {true, false})
  {
    if (isFind)
      list->popupAction(list->findOnMapId())->trigger();
    else
      list->handleDoubleClicked(list->findRow(robot.robotId()), 0, 1, QPoint());
    EXPECT_NEAR(view.zoom(), 0.01, 1e-12);
    EXPECT_EQ(view.trackingRobot(), &mapRobot);
  }
  // The map robot is a local declared after the view and so is destroyed before it; the view must
  // let go of it first.
  view.setTrackingRobot(nullptr);
  // The list survives this test body until TearDown(), the local view does not.
  findingList.mapView = nullptr;
  map->destroy();
}
