// The map pane's maps: one map object per map shared by its robots, the view
// kept per map, the empty map of a robot without map data, map data coming
// and going, finding routes and objects, and the map view's help.

#include "CorvanPaneMap.h"

#include "CorvanMapViewModeManager.h"
#include "CorvanMapViewMouseGoToGoalHandler.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapRobot.h"
#include "OvQMapTile.h"
#include "OvQRobotCommands.h"
#include "OvQRobotMapMgr.h"

#include "MapPaneTestSupport.h"
#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <list>

namespace
{
const QString ROUTE_MAP = QStringLiteral("paneRoutes.map");
const QString WIDE_MAP = QStringLiteral("paneWide.map");

class MapPaneTest : public MapPaneFixture
{
protected:
  /// The names of the map's selected objects, sorted.
  QStringList selectedNames()
  {
    QStringList names;
    // The view may have no map, which counts as nothing selected.
    OvQMap *map = view()->map();
    if (map == nullptr)
      return names;
    for (OvQCoordDataSubject *subject : map->selectedSubjects())
      names << subject->name();
    // Sorted so that the comparison does not depend on the order in which the map selected its
    // objects.
    names.sort();
    return names;
  }

  /// The view shows the map data's extent centred and filling 0.95 of the
  /// view in its tighter direction.
  void expectFitted(OvQMapData *mapData)
  {
    const OvQ::DoubleRect rect = mapData->boundingRect(nullptr);
    const OvQ::DoubleRect screen = view()->screenRect();
    // Absolute values, because the sides of a rectangle can be in either order, depending on which
    // way its axis runs.
    const double width = std::fabs(rect.right - rect.left);
    const double height = std::fabs(rect.bottom - rect.top);
    // The smaller ratio wins, so the map fits in both directions. A screen of 600 by 400 over a
    // map of 6000 by 2000 gives 0.1 and 0.2; 0.1 is taken and times 0.95 becomes 0.095.
    const double expectedZoom = std::min(std::fabs(screen.right - screen.left) / width,
                                         std::fabs(screen.bottom - screen.top) / height) *
                                0.95;
    // The view counts its last pixel in: within 1 %.
    EXPECT_NEAR(view()->zoom(), expectedZoom, expectedZoom * 0.01);
    EXPECT_NEAR(view()->center().x, (rect.left + rect.right) / 2, 1.0);
    EXPECT_NEAR(view()->center().y, (rect.top + rect.bottom) / 2, 1.0);
  }

  void expectView(double x, double y, double zoom)
  {
    // Much tighter than in expectFitted(): a view that was set or restored has to come back
    // practically unchanged.
    EXPECT_NEAR(view()->center().x, x, 1e-3);
    EXPECT_NEAR(view()->center().y, y, 1e-3);
    EXPECT_NEAR(view()->zoom(), zoom, zoom * 1e-9);
  }

  /// A map of one scan with that many points along a diagonal, registered
  /// under the name and initialized: building its map processes events.
  OvQMapData *addPointMap(const QString &name, int pointCount)
  {
    OvQMapId mapId(name);
    OvQMapData *mapData = OvQEnv::getIt()->createMapData(mapId, nullptr);
    mapIds.push_back(mapId);
    // The data is filled under its lock, and unlocked with the same name once it is complete.
    mapData->lock("test");
    mapData->setScanTypes(std::list<std::string>{"SickLaser"});
    mapData->setNumPoints(pointCount, "SickLaser");
    // The bounds enclose the points added below: for 25000 points x runs from 0 to 24999 and y
    // from 0 to 99.
    mapData->setMinPos(QPoint(0, 0), "SickLaser");
    mapData->setMaxPos(QPoint(pointCount, 100), "SickLaser");
    mapData->setResolution(10, "SickLaser");
    for (int i = 0; i < pointCount; ++i)
      mapData->addPointToScan(QPoint(i, i % 100), "SickLaser");
    // Marked as initialized only after the last point, so the data never counts as ready while it
    // is half filled.
    mapData->setInitialized(true);
    mapData->unlock("test");
    // Delivers what the changes above have posted, so that it does not turn up later in the middle
    // of a test's own steps.
    processPostedEvents();
    return mapData;
  }
};
} // namespace

TEST_F(MapPaneTest, IsPaneThreeAndEnabledExactlyWhileItHasARobot)
{
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), nullptr);
  CorvanPaneMap &mapPane = makePane(idOf(robot));

  EXPECT_EQ(mapPane.paneId(), 3);
  EXPECT_EQ(mapPane.caption(), QStringLiteral("&Map"));
  EXPECT_EQ(mapPane.iconDir(), QStringLiteral("map/"));
  EXPECT_EQ(mapPane.iconFile(), QStringLiteral("map.png"));
  EXPECT_EQ(mapPane.objectName(), QStringLiteral("Map Pane"));
  // The mode manager reached through getIt() is the one this pane made, not a second one.
  EXPECT_EQ(CorvanMapViewModeManager::getIt(), mapPane.modeManager());
  // Being made for a robot is not enough: the pane stays disabled until that robot becomes the
  // current one.
  EXPECT_FALSE(mapPane.isEnabled());

  makeCurrent(idOf(robot));
  EXPECT_TRUE(mapPane.isEnabled());
  EXPECT_EQ(mapPane.robotId(), idOf(robot));

  // Id 0 means no robot. The view then falls back to the pane's empty map instead of keeping the
  // last one.
  mapPane.setRobotId(0);
  EXPECT_FALSE(mapPane.isEnabled());
  EXPECT_EQ(view()->map(), mapPane.emptyMap());
}

TEST_F(MapPaneTest, TwoRobotsOnOneMapShareItsMapObjectAndManagers)
{
  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &first = addRobot(QStringLiteral("First"), mapData, -1000, 0);
  TestCommandedRobot &second = addRobot(QStringLiteral("Second"), mapData, 1000, 0);
  CorvanPaneMap &mapPane = makePane(idOf(first));
  makeCurrent(idOf(first));

  OvQMap *map = mapPane.findMap(ROUTE_MAP);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(view()->map(), map);
  OvQRobotMapMgr *firstMgr = mapPane.findRobotMapMgr(ROUTE_MAP, idOf(first));
  OvQRobotMapMgr *secondMgr = mapPane.findRobotMapMgr(ROUTE_MAP, idOf(second));
  ASSERT_NE(firstMgr, nullptr);
  ASSERT_NE(secondMgr, nullptr);
  // Both robots have a manager, but only the current robot's is enabled.
  EXPECT_TRUE(firstMgr->isEnabled());
  EXPECT_FALSE(secondMgr->isEnabled());

  makeCurrent(idOf(second));

  // Nothing is built again: only which robot is current changed.
  EXPECT_EQ(view()->map(), map);
  // The same pointers as before the switch: a rebuilt map or manager would be a different object.
  EXPECT_EQ(mapPane.findMap(ROUTE_MAP), map);
  EXPECT_EQ(mapPane.findRobotMapMgr(ROUTE_MAP, idOf(first)), firstMgr);
  EXPECT_EQ(mapPane.findRobotMapMgr(ROUTE_MAP, idOf(second)), secondMgr);
  EXPECT_FALSE(firstMgr->isEnabled());
  EXPECT_TRUE(secondMgr->isEnabled());
  ASSERT_NE(firstMgr->robotItem(), nullptr);
  ASSERT_NE(secondMgr->robotItem(), nullptr);
  // Being drawn does not depend on being current, so both robots stay visible on the shared map.
  EXPECT_TRUE(firstMgr->robotItem()->isVisible());
  EXPECT_TRUE(secondMgr->robotItem()->isVisible());
  // One map of the map data, besides the pane's empty one.
  int mapsWithData = 0;
  // The maps are children of the pane, so a second map built for the same data would be found here
  // even if findMap() did not return it.
  for (OvQMap *child : mapPane.findChildren<OvQMap *>())
    mapsWithData += child->mapData() == mapData ? 1 : 0;
  EXPECT_EQ(mapsWithData, 1);
}

TEST_F(MapPaneTest, EachMapIsFittedTheFirstTimeAndGetsItsOwnViewBackLater)
{
  OvQMapData *routeMap = addMap(ROUTE_MAP, routeMapText());
  OvQMapData *wideMap = addMap(WIDE_MAP, wideMapText());
  TestCommandedRobot &onRoutes = addRobot(QStringLiteral("Rover"), routeMap);
  TestCommandedRobot &onWide = addRobot(QStringLiteral("Wide"), wideMap, 20000, 0);
  CorvanPaneMap &mapPane = makePane(idOf(onRoutes));

  makeCurrent(idOf(onRoutes));
  // The first time a map is shown there is no view to restore, so its whole extent is fitted.
  expectFitted(routeMap);
  // Deliberately different from the fitted view, so that a later fit cannot pass for a restored
  // view.
  view()->setZoom(OvQ::DoublePoint{500, 700}, 0.2);

  makeCurrent(idOf(onWide));
  EXPECT_EQ(view()->map(), mapPane.findMap(WIDE_MAP));
  expectFitted(wideMap);
  view()->setZoom(OvQ::DoublePoint{30000, 1000}, 0.01);

  makeCurrent(idOf(onRoutes));
  EXPECT_EQ(view()->map(), mapPane.findMap(ROUTE_MAP));
  // Back on the first map its own centre and zoom return, neither fitted again nor carried over
  // from the wide map.
  expectView(500, 700, 0.2);

  makeCurrent(idOf(onWide));
  expectView(30000, 1000, 0.01);
}

TEST_F(MapPaneTest, ARobotWithoutMapDataIsShownOnTheEmptyMapUntilItsToolkitGoes)
{
  TestCommandedRobot &robot = addRobot(QStringLiteral("Lost"), nullptr);
  CorvanPaneMap &mapPane = makePane(idOf(robot));

  makeCurrent(idOf(robot));

  EXPECT_EQ(view()->map(), mapPane.emptyMap());
  // A QPointer turns null when its object is deleted, so the checks below can tell that the
  // manager is gone without touching it.
  QPointer<OvQRobotMapMgr> nullMapMgr = mapPane.nullMapRobotMapMgr();
  ASSERT_FALSE(nullMapMgr.isNull());
  EXPECT_EQ(nullMapMgr->robotId(), idOf(robot));

  // Takes away the robot's toolkit; the manager on the empty map has to go with it once the posted
  // events are delivered.
  OvQEnv::getIt()->removeToolkit(idOf(robot));
  processPostedEvents();

  EXPECT_TRUE(nullMapMgr.isNull());
  EXPECT_EQ(mapPane.nullMapRobotMapMgr(), nullptr);
}

TEST_F(MapPaneTest, TheEmptyMapsViewNeverOverwritesTheViewOfTheMapLeft)
{
  OvQMapData *routeMap = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &onMap = addRobot(QStringLiteral("Rover"), routeMap);
  TestCommandedRobot &withoutMap = addRobot(QStringLiteral("Lost"), nullptr);
  CorvanPaneMap &mapPane = makePane(idOf(onMap));
  makeCurrent(idOf(onMap));
  view()->setZoom(OvQ::DoublePoint{500, 700}, 0.2);

  makeCurrent(idOf(withoutMap));
  ASSERT_EQ(view()->map(), mapPane.emptyMap());
  // The operator looks around on the empty map.
  view()->setZoom(OvQ::DoublePoint{-9000, 9000}, 0.001);

  makeCurrent(idOf(onMap));

  // The view set on the empty map was stored neither for the route map nor applied to it.
  expectView(500, 700, 0.2);
}

TEST_F(MapPaneTest, ADeletedMapLetsGoOfItsManagersAndIsBuiltAgainAtTheNextLoad)
{
  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), mapData);
  CorvanPaneMap &mapPane = makePane(idOf(robot));
  makeCurrent(idOf(robot));
  // Watched through QPointers, because both objects are expected to be deleted during the test.
  QPointer<OvQMap> oldMap = mapPane.findMap(ROUTE_MAP);
  QPointer<OvQRobotMapMgr> oldMgr = mapPane.findRobotMapMgr(ROUTE_MAP, idOf(robot));
  ASSERT_FALSE(oldMap.isNull());
  ASSERT_FALSE(oldMgr.isNull());

  ASSERT_TRUE(OvQEnv::getIt()->deleteMapData(OvQMapId(ROUTE_MAP)));
  processPostedEvents();
  // Objects handed to deleteLater() are deleted only when these events are delivered. No event
  // loop of the application runs here, so the test sends them itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The view has to leave the old map before that is deleted, or it would show an object that no
  // longer exists.
  EXPECT_EQ(view()->map(), mapPane.emptyMap());
  EXPECT_EQ(mapPane.findMap(ROUTE_MAP), nullptr);
  EXPECT_TRUE(oldMgr.isNull());
  EXPECT_TRUE(oldMap.isNull());

  // The robot's server sends the map again.
  OvQMapData *newMapData = addMap(ROUTE_MAP, routeMapText());
  robot.toolkit().setMapData(newMapData);
  newMapData->addRobotId(idOf(robot));
  // Emitted last: by now the toolkit has the new data and the data names the robot, so the pane
  // can build the map together with the robot's manager.
  emit robot.toolkit().mapDataLoaded(ROUTE_MAP, true);
  processPostedEvents();

  OvQMap *newMap = mapPane.findMap(ROUTE_MAP);
  ASSERT_NE(newMap, nullptr);
  EXPECT_EQ(newMap->mapData(), newMapData);
  EXPECT_EQ(view()->map(), newMap);
  EXPECT_NE(mapPane.findRobotMapMgr(ROUTE_MAP, idOf(robot)), nullptr);
}

TEST_F(MapPaneTest, AMapDeletedWhileItIsBuiltIsDroppedAndTheNextBuildShowsIt)
{
  const QString name = QStringLiteral("paneBig.map");
  // Enough points that building the map's tiles processes events.
  OvQMapData *bigMap = addPointMap(name, 25000);
  // Built on the large map data, but the map itself is built only when its load is reported below.
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), bigMap);
  CorvanPaneMap &mapPane = makePane(idOf(robot));
  // Started before the build so that the message about the deletion is caught.
  QtMessageCapture messages;

  // The deletion is pending when the build starts, and arrives in its
  // middle.
  ASSERT_TRUE(OvQEnv::getIt()->deleteMapData(OvQMapId(name)));
  // Called directly, so the build begins while the deletion is still waiting to be delivered.
  mapPane.handleMapDataLoaded(name, true);

  EXPECT_TRUE(messages.contains(QStringLiteral("map data deleted during map construction")));
  // The half-built map must not stay registered, or the next load would find it and build nothing.
  EXPECT_EQ(mapPane.findMap(name), nullptr);
  processPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The same name again, now with a small map whose load is expected to succeed.
  OvQMapData *newMapData = addMap(name, routeMapText());
  robot.toolkit().setMapData(newMapData);
  newMapData->addRobotId(idOf(robot));
  // Clears what the new data has posted before the build starts, so that this build is not
  // disturbed like the first one.
  processPostedEvents();
  mapPane.handleMapDataLoaded(name, true);

  OvQMap *newMap = mapPane.findMap(name);
  ASSERT_NE(newMap, nullptr);
  EXPECT_EQ(newMap->mapData(), newMapData);
  EXPECT_EQ(view()->map(), newMap);
}

TEST_F(MapPaneTest, RobotsJoiningAndLeavingTheMapGetAndLoseTheirManagers)
{
  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &current = addRobot(QStringLiteral("Rover"), mapData);
  CorvanPaneMap &mapPane = makePane(idOf(current));
  makeCurrent(idOf(current));

  // Joins after the pane has built the map, so its manager has to be added to a map already on
  // display.
  TestCommandedRobot &joining = addRobot(QStringLiteral("Joiner"), mapData, 500, 500);

  QPointer<OvQRobotMapMgr> joinedMgr = mapPane.findRobotMapMgr(ROUTE_MAP, idOf(joining));
  ASSERT_FALSE(joinedMgr.isNull());
  // Joining a map does not make a robot current, so its manager starts disabled.
  EXPECT_FALSE(joinedMgr->isEnabled());

  // Only the robot's place on the map is taken away; its toolkit stays.
  mapData->removeRobotId(idOf(joining));
  processPostedEvents();

  EXPECT_TRUE(joinedMgr.isNull());
  EXPECT_EQ(mapPane.findRobotMapMgr(ROUTE_MAP, idOf(joining)), nullptr);
  // The robot that stayed keeps its manager.
  EXPECT_NE(mapPane.findRobotMapMgr(ROUTE_MAP, idOf(current)), nullptr);
}

TEST_F(MapPaneTest, ARobotOnTheMapWhoseToolkitIsGoneIsLoggedAndSkipped)
{
  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &current = addRobot(QStringLiteral("Rover"), mapData);
  TestCommandedRobot &gone = addRobot(QStringLiteral("Gone"), mapData, 500, 500);
  CorvanPaneMap &mapPane = makePane(idOf(current));
  makeCurrent(idOf(current));
  OvQRobotMapMgr *currentMgr = mapPane.findRobotMapMgr(ROUTE_MAP, idOf(current));
  ASSERT_NE(currentMgr, nullptr);
  QtMessageCapture messages;

  // The toolkit goes, but the map data still lists the robot. That mismatch is what the pane has
  // to cope with.
  OvQEnv::getIt()->removeToolkit(idOf(gone));
  processPostedEvents();
  // Hiding makes the pane go through the robots on the map to update them, which is where the
  // missing toolkit is noticed.
  mapPane.hide();
  processPostedEvents();

  EXPECT_TRUE(messages.contains(QStringLiteral("CorvanPaneMap::updateRobotMapMgrs() robot %1 in map %2 but toolkit "
                                               "does not exist")
                                    .arg(idOf(gone))
                                    .arg(ROUTE_MAP)));
  // The robots that are there still follow.
  ASSERT_NE(currentMgr->robotItem(), nullptr);
  // Hidden like the pane, so the update carried on after the robot it could not serve.
  EXPECT_FALSE(currentMgr->robotItem()->isVisible());
}

TEST_F(MapPaneTest, HidingThePaneHidesTheRobotsOnItsMapAndShowingBringsThemBack)
{
  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &first = addRobot(QStringLiteral("First"), mapData, -1000, 0);
  TestCommandedRobot &second = addRobot(QStringLiteral("Second"), mapData, 1000, 0);
  CorvanPaneMap &mapPane = makePane(idOf(first));
  makeCurrent(idOf(first));
  std::vector<OvQMapRobot *> items;
  for (TestCommandedRobot *robot : {&first, &second})
  {
    OvQRobotMapMgr *robotMapMgr = mapPane.findRobotMapMgr(ROUTE_MAP, idOf(*robot));
    ASSERT_NE(robotMapMgr, nullptr);
    ASSERT_NE(robotMapMgr->robotItem(), nullptr);
    // Collected while the pane is shown; the same items are checked after hiding and after
    // showing, so they must not be replaced in between.
    items.push_back(robotMapMgr->robotItem());
  }

  mapPane.hide();
  processPostedEvents();
  for (OvQMapRobot *item : items)
    EXPECT_FALSE(item->isVisible());

  mapPane.show();
  processPostedEvents();
  for (OvQMapRobot *item : items)
    EXPECT_TRUE(item->isVisible());
}

TEST_F(MapPaneTest, FindingAndHighlightingRoutesAndObjectsSelectOnTheMap)
{
  // The two ways a name reaches the pane: a find selects it on the map, a highlight only keeps or
  // clears what was found.
  enum Step
  {
    FIND_ROUTE,
    HIGHLIGHT_ROUTE,
    FIND_COORD,
    HIGHLIGHT_COORD
  };
  struct Case
  {
    const char *title;
    std::vector<std::pair<Step, const char *>> steps;
    QStringList selected;
    QString route;
    QString coord;
    // Message boxes during the steps. A find that selects something shows one; highlights and
    // clearing show none. "Patrol" followed by "Nowhere" gives 1, an unknown object alone 0.
    int tips;
  };
  // A highlight keeps the selection only if it names the found item itself; another name, or a
  // route after an object, clears selection and found name. A later find replaces the earlier
  // result even when it finds nothing.
  const std::vector<Case> cases = {
      {"a route selects its goals", {{FIND_ROUTE, "Patrol"}}, {"Kitchen", "Lab"}, "Patrol", QString(), 1},
      {"<All> only clears", {{FIND_ROUTE, "Patrol"}, {FIND_ROUTE, "<All>"}}, {}, QString(), QString(), 1},
      {"no name only clears", {{FIND_ROUTE, "Patrol"}, {FIND_ROUTE, ""}}, {}, QString(), QString(), 1},
      {"an unknown route selects nothing", {{FIND_ROUTE, "Patrol"}, {FIND_ROUTE, "Nowhere"}}, {}, QString(),
       QString(), 1},
      {"highlighting the found route keeps it",
       {{FIND_ROUTE, "Patrol"}, {HIGHLIGHT_ROUTE, "Patrol"}},
       {"Kitchen", "Lab"},
       "Patrol",
       QString(),
       1},
      {"highlighting another route clears it",
       {{FIND_ROUTE, "Patrol"}, {HIGHLIGHT_ROUTE, "Single"}},
       {},
       QString(),
       QString(),
       1},
      {"an object is selected alone", {{FIND_COORD, "Dock1"}}, {"Dock1"}, QString(), "Dock1", 1},
      {"highlighting a route forgets a found object",
       {{FIND_COORD, "Dock1"}, {HIGHLIGHT_ROUTE, "Patrol"}},
       {},
       QString(),
       QString(),
       1},
      {"highlighting the found object keeps it",
       {{FIND_COORD, "Dock1"}, {HIGHLIGHT_COORD, "Dock1"}},
       {"Dock1"},
       QString(),
       "Dock1",
       1},
      {"highlighting another object clears it",
       {{FIND_COORD, "Dock1"}, {HIGHLIGHT_COORD, "Kitchen"}},
       {},
       QString(),
       QString(),
       1},
      {"an unknown object selects nothing", {{FIND_COORD, "Nothing"}}, {}, QString(), QString(), 0},
  };

  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), mapData);
  // The server offers GO_TO_GOAL: the modes make the go-to-goal handler.
  robot.commander().setState(OvQRobotCommands::GO_TO_GOAL, true);
  CorvanPaneMap &mapPane = makePane(idOf(robot));
  makeCurrent(idOf(robot));
  CorvanMapViewMouseGoToGoalHandler *goToGoalHandler = mapPane.modeManager()->goToGoalHandler();
  ASSERT_NE(goToGoalHandler, nullptr);
  MessageBoxAnswers answers(0);

  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.title);
    // One pane serves all cases, so the selection and the found route of the last case are removed
    // first. The answers are cleared after that, so only the case's own steps are counted.
    view()->map()->clearSelection(false);
    mapPane.handleFindRouteOnMap(QString());
    answers.clear();
    for (const auto &step : testCase.steps)
    {
      const QString name = QString::fromLatin1(step.second);
      switch (step.first)
      {
      case FIND_ROUTE: mapPane.handleFindRouteOnMap(name); break;
      case HIGHLIGHT_ROUTE: mapPane.handleRouteHighlighted(name); break;
      case FIND_COORD: mapPane.handleFindCoordOnMap(name); break;
      case HIGHLIGHT_COORD: mapPane.handleCoordHighlighted(name); break;
      }
    }
    EXPECT_EQ(selectedNames(), testCase.selected);
    EXPECT_EQ(mapPane.foundRouteName(), testCase.route);
    EXPECT_EQ(mapPane.foundCoordName(), testCase.coord);
    // The go-to-goal handler keeps its own copy of the found route's name, which has to change
    // together with the pane's.
    EXPECT_EQ(goToGoalHandler->foundRouteName(), testCase.route);
    EXPECT_EQ(answers.count(), testCase.tips);
  }
  // The last case showed no box, so the one counted below comes from the find that follows.
  EXPECT_EQ(answers.count(), 0);
  mapPane.handleFindRouteOnMap(QStringLiteral("Patrol"));
  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastText(), QStringLiteral("To clear the map's selection, either select another item in the "
                                               "Routes/Goals list or double-click on the map background."));
  EXPECT_EQ(answers.lastCaption(), OvQEnv::getIt()->getAppName());
}

TEST_F(MapPaneTest, FindingOneGoalCentresOnItAndZoomsInUntilItsBoxIsTwentyTwoPixelsHigh)
{
  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), mapData);
  CorvanPaneMap &mapPane = makePane(idOf(robot));
  makeCurrent(idOf(robot));
  MessageBoxAnswers answers(0);
  struct Case
  {
    const char *title;
    bool isRoute;
    const char *name;
    double x;
    double y;
    double startZoom;
    double zoom;
  };
  // The box is the point ± 200 mm: 400 mm are 20 pixels at 0.05, 21 with
  // the last pixel, so the view zooms by 22 / 21.
  const std::vector<Case> cases = {
      {"route of one goal, small", true, "Single", 1500, 0, 0.05, 0.05 * 22 / 21},
      {"route of one goal, large enough", true, "Single", 1500, 0, 0.2, 0.2},
      {"object, small", false, "Dock1", 0, -1500, 0.05, 0.05 * 22 / 21},
      {"object, large enough", false, "Dock1", 0, -1500, 0.1, 0.1},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.title);
    // Starts away from every goal of the cases, so that a view that did not move cannot pass.
    view()->setZoom(OvQ::DoublePoint{-2000, 2000}, testCase.startZoom);
    if (testCase.isRoute)
      mapPane.handleFindRouteOnMap(QString::fromLatin1(testCase.name));
    else
      mapPane.handleFindCoordOnMap(QString::fromLatin1(testCase.name));
    // The expected centre is half a unit beyond the goal on both axes, (1500.5, 0.5) for "Single".
    // At 0.05 the zoom grows to about 0.0524. At 0.1 the box is already 40 pixels high, so the
    // zoom is left as it is: a find zooms in, never out, in these cases.
    expectView(testCase.x + 0.5, testCase.y + 0.5, testCase.zoom);
    // A view still following a robot would be pulled away from the goal at the robot's next move.
    EXPECT_EQ(view()->trackingRobot(), nullptr);
  }
}

TEST_F(MapPaneTest, FindingARouteOfSeveralGoalsBringsThemAllIntoView)
{
  OvQMapData *mapData = addMap(ROUTE_MAP, routeMapText());
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), mapData);
  CorvanPaneMap &mapPane = makePane(idOf(robot));
  makeCurrent(idOf(robot));
  MessageBoxAnswers answers(0);
  // Far away from the route and zoomed in close, so none of its goals is in view beforehand.
  view()->setZoom(OvQ::DoublePoint{20000, 20000}, 1.0);

  mapPane.handleFindRouteOnMap(QStringLiteral("Patrol"));

  const OvQ::DoubleRect shown = view()->worldRect();
  // The goals of "Patrol" lie at these two x positions. Both must be strictly inside the shown
  // range, whichever of left and right is the smaller.
  for (double x : {-1500.0, 1500.0})
  {
    EXPECT_GT(x, std::min(shown.left, shown.right));
    EXPECT_LT(x, std::max(shown.left, shown.right));
  }
  EXPECT_EQ(selectedNames(), (QStringList{"Kitchen", "Lab"}));
}

TEST_F(MapPaneTest, TheHelpDescribesTheModesTheRobotOffers)
{
  struct Case
  {
    const char *title;
    std::vector<int> commands;
    bool isMultiRobot;
    // Texts the help must contain; absent lists those it must not, since a mode the robot lacks
    // should not be described.
    QStringList present;
    QStringList absent;
  };
  const QString special = QStringLiteral("Special Map Modes");
  const QString control = QStringLiteral("\"Robot Control\" Mode");
  const QString send = QStringLiteral("\"Send Robot To Point\" Mode");
  const QString localize = QStringLiteral("\"Localize To Point\" Mode");
  const QString pick = QStringLiteral("\"Pick Robot\" Mode");
  const QString arrows = QStringLiteral("drive the robot with the arrow keys, or click");
  const QString space = QStringLiteral("Space key");
  const QString sendOnly = QStringLiteral("Then click the left mouse button on the map to send");
  // The robot-control text appears with any of the three commands DRIVE, RATIO_DRIVE and
  // GO_TO_POINT. DRIVE adds the arrow keys, RATIO_DRIVE the Space key, and GO_TO_POINT alone the
  // sentence for a click without driving. The heading for special modes comes only if at least one
  // mode is offered.
  const std::vector<Case> cases = {
      {"nothing offered", {}, false, {}, {special, control, send, localize, pick}},
      {"drive and go to point",
       {OvQRobotCommands::DRIVE, OvQRobotCommands::GO_TO_POINT},
       false,
       {special, control, arrows, send},
       {space, localize, pick}},
      {"ratio drive only", {OvQRobotCommands::RATIO_DRIVE}, false, {special, control, space}, {arrows, send}},
      {"go to point only", {OvQRobotCommands::GO_TO_POINT}, false, {control, sendOnly, send}, {arrows, space}},
      {"localize", {OvQRobotCommands::LOCALIZE_TO_POINT}, false, {special, localize}, {control, send}},
      {"several robots", {}, true, {special, pick}, {control}},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.title);
    // One robot at a time: two would make the program a multi-robot one.
    pane.reset();
    robots.clear();
    TestCommandedRobot &robot = addRobot(QStringLiteral("Helper"), nullptr);
    // Set before the pane is made, so the commands are on offer when its modes and help are put
    // together.
    for (int command : testCase.commands)
      robot.commander().setState(command, true);
    // Needed only while the pane is made: the help read after the flag is false again still
    // describes the "Pick Robot" mode. Resetting it right away keeps it from reaching other cases
    // and tests.
    OvQEnv::getIt()->setMultiRobot(testCase.isMultiRobot);
    makePane(idOf(robot));
    OvQEnv::getIt()->setMultiRobot(false);

    const QString help = view()->whatsThis();
    EXPECT_TRUE(help.startsWith(QStringLiteral("<p align=center><b>Map</b></p>The map may be panned and zoomed "
                                               "using the tool bar buttons, the mouse, or the keyboard.")));
    // The default zoom key is Shift, the robot-control key Ctrl.
    EXPECT_TRUE(help.contains(QStringLiteral("Shift-Up"))) << qPrintable(help);
    for (const QString &text : testCase.present)
      EXPECT_TRUE(help.contains(text)) << qPrintable(text);
    for (const QString &text : testCase.absent)
      EXPECT_FALSE(help.contains(text)) << qPrintable(text);
    // The Ctrl key is explained only in the text for this mode, so it is not expected elsewhere.
    if (help.contains(control))
    {
      EXPECT_TRUE(help.contains(QStringLiteral("pressing the Ctrl key")));
    }
  }
}

TEST_F(MapPaneTest, InsufficientResourcesWithoutAMainWindowAreLogged)
{
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), nullptr);
  makePane(idOf(robot));
  QtMessageCapture messages;

  // Emitted by hand in place of a real shortage. This test makes no main window, so the message
  // has to reach the log instead.
  emit view()->insufficientResources();

  EXPECT_TRUE(messages.contains(QStringLiteral("CorvanPaneMap::handleInsufficientResources()")));
}

// Every scan point of the robot's map is a pixel of the tile colour, whether
// the view draws the points one by one up close or its far level of detail.
TEST_F(MapPaneTest, ScanPointsShowAsPixelsOfTheTileColourAtEveryZoom)
{
  const std::vector<QPoint> points = {{-2000, -1500}, {-1500, 2000}, {1000, 1000}, {2000, -500}, {-500, -2500},
                                     {300, -200}};
  // A map file in text form. The bounds of 3000 enclose every point, the number of points is taken
  // from the list so that the two cannot disagree, and the points are declared unsorted because
  // the list is in no order.
  std::string text = "2D-Map-Ex2\n"
                     "Sources: SickLaser\n"
                     "MinPos: -3000 -3000\n"
                     "MaxPos: 3000 3000\n"
                     "NumPoints: " + std::to_string(points.size()) + "\n"
                     "PointsAreSorted: false\n"
                     "Resolution: 100\n"
                     "DATA\n";
  for (const QPoint &point : points)
    text += std::to_string(point.x()) + " " + std::to_string(point.y()) + "\n";
  OvQMapData *mapData = addMap(QStringLiteral("paneScan.map"), text);
  // The robot stands clear of every point.
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), mapData, 2500, 2500);
  makePane(idOf(robot));
  makeCurrent(idOf(robot));

  // Compared exactly with the grabbed pixels below, so a blended or dimmed colour does not count
  // as ink.
  const QRgb ink = OvQMapTile::tileColor().rgb();
  // Zooms of the far detail level (3: 0.008 up to 0.06) and of the near one.
  for (double zoom : {0.03, 0.05, 0.1, 0.4})
  {
    SCOPED_TRACE(zoom);
    // Centred on the origin, the offset of a point in pixels is its position times the zoom. At
    // 0.4 the point (300, -200) is 120 by 80 pixels from the centre, while (-2000, -1500) is 800
    // by 600 away and may fall outside the view.
    view()->setZoom(OvQ::DoublePoint{0, 0}, zoom);
    QStringList missing;
    int shown = 0;
    // The view is grabbed again and again while events are processed, until every point in view is
    // inked or the wait ends. This allows for a picture that is completed only after some events.
    const bool isEveryPointInked = processEventsUntil([&] {
      const QImage image = view()->grab().toImage();
      // Both results start afresh at each try, so after the wait they describe the last picture
      // alone.
      missing.clear();
      shown = 0;
      for (const QPoint &point : points)
      {
        const OvQ::DoublePoint screen = view()->worldToScreen(OvQ::DoublePoint{static_cast<double>(point.x()), static_cast<double>(point.y())});
        // Floor rather than a plain cast, which rounds towards zero: -0.5 would become column 0
        // and look as if it were inside the picture, while floor gives -1.
        const int x = static_cast<int>(std::floor(screen.x));
        const int y = static_cast<int>(std::floor(screen.y));
        // Leaves out points off the picture and those on its outermost pixels, so the 3 by 3 block
        // read below never goes beyond the image.
        if (x < 1 || y < 1 || x >= image.width() - 1 || y >= image.height() - 1)
          continue;
        ++shown;
        // The pixel the point falls in, or a neighbour where it rounds.
        bool isInked = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            isInked = isInked || image.pixel(x + dx, y + dy) == ink;
        if (!isInked)
          missing << QStringLiteral("(%1, %2): %3").arg(point.x()).arg(point.y()).arg(image.pixel(x, y), 0, 16);
      }
      return missing.isEmpty();
    });
    EXPECT_TRUE(isEveryPointInked) << qPrintable(missing.join(", "));
    // Without a point in view nothing could be missing and the check above would pass on an empty
    // picture.
    EXPECT_GT(shown, 0);
  }
}
