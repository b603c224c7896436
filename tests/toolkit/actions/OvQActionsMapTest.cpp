/*
 * Exercises OvQActionsMap, the set of map menu actions that drives a map view, its preferences and
 * the layers of the followed robot. The fixture builds the map data, map, preferences, view and
 * window by hand, and each test then creates the action set, because the set reads preferences,
 * registered types and robot data as it makes its actions. Tests trigger an action or call its
 * handler, then compare three places that must agree: the action, the preferences and the view.
 * Changes of robot data arrive as posted events, so those tests either run the event queue or call
 * the handler directly. Whatever the action set refers to has to outlive it, which is why the
 * teardown starts with the set.
 */
#include "OvQActionsMap.h"

#include "OvQ.h"
#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQActionPlusString.h"
#include "OvQEnv.h"
#include "OvQLineData.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapLegendDialog.h"
#include "OvQMapLine.h"
#include "OvQMapPose.h"
#include "OvQMapRobot.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQMappingStatusData.h"
#include "OvQPoseData.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotStatusProducer.h"

#include "../map/MapTestItems.h"
#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "TestMapWindow.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QWidget>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The ids differ from each other and from 0, because the tests use robot id 0 to mean that no
// robot is followed.
constexpr int ACTIONS_MAP_ROBOT_ID = 481;
constexpr int ACTIONS_MAP_OTHER_ROBOT_ID = 482;
constexpr int SERVER_ID = 483;

QString text(const char *latin1)
{
  return QString::fromLatin1(latin1);
}

/// A map view that records the rectangles it was asked to move around.
class RecordingMapView : public OvQMapView
{
public:
  RecordingMapView(OvQMap *map, OvQMapViewUserPrefs *prefs) : OvQMapView(map, prefs) {}

  void moveAround(const OvQ::DoubleRect &rect, double ratio) override
  {
    // Recorded before the base class acts, with the arguments exactly as the caller passed them.
    // The base call still moves the view, so centre and zoom stay real.
    myMoves.push_back({rect, ratio});
    OvQMapView::moveAround(rect, ratio);
  }

  struct Move
  {
    OvQ::DoubleRect rect;
    double ratio;
  };
  std::vector<Move> myMoves;
};

/// Counts the palette changes of a widget.
class PaletteChangeCounter : public QObject
{
public:
  // The filter has to be installed before the change that is to be counted. Tests create the
  // counter after the action set, so palette changes made while the set is built are not included.
  explicit PaletteChangeCounter(QWidget *widget) { widget->installEventFilter(this); }
  int count = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override
  {
    // Returning false below lets the widget handle the event as usual; the filter only watches.
    if (event->type() == QEvent::PaletteChange)
      ++count;
    return false;
  }
};

/// Robot status data of the robot as its toolkit makes it: with a producer
/// and initialized, so that it reports changes while it is observed.
OvQRobotStatusData *makeStatusData(int robotId, OvQRobotStatusProducer *producer)
{
  OvQRobotStatusData *data = new OvQRobotStatusData(robotId, producer);
  data->setInitialized(true);
  return data;
}

/// Lets the toolkits' subjects go: their destroy() is carried out.
void deleteReleasedSubjects()
{
  // Two steps are needed. The first runs the posted calls, which may themselves ask for a deferred
  // delete. Qt keeps such deletes until control returns to an event loop, and a test has none
  // running, so the second step sends them explicitly.
  processPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// One map view over map data with the scans "Laser", "Sonar" and "Third",
/// shown in a map window; the followed robot ROBOT_ID with mapping and robot
/// status data, layers of its own in its prototype manager and items of
/// those layers on the map.
class MapActionsTest : public ::testing::Test
{
protected:
  // The reference is bound to the object behind robotPtr, so robotPtr has to be declared before
  // robot: members are initialized in declaration order.
  MapActionsTest() : robotPtr(std::make_unique<TestCommandedRobot>(ACTIONS_MAP_ROBOT_ID, false)), robot(*robotPtr)
  {
    mapping = new OvQMappingStatusData(ACTIONS_MAP_ROBOT_ID, nullptr);
    status = makeStatusData(ACTIONS_MAP_ROBOT_ID, &statusProducer);
    // The toolkit takes both data objects over, so the destructor does not delete them; the
    // fixture keeps plain pointers to change them later.
    robot.toolkit().stockMappingStatusData(mapping);
    robot.toolkit().stockRobotStatusData(status);

    mapData = new OvQMapData();
    mapData->lock("test");
    // The position in this list selects the layers of a scan type: points are drawn on -70 plus
    // the index, lines on -40 plus the index. "Third" has index 2 and so uses -68 and -38. The
    // tests rely on this order.
    mapData->setScanTypes({"Laser", "Sonar", "Third"});
    mapData->unlock("test");
    map = new OvQMap(mapData, nullptr, "testMap");
    prefs = new OvQMapViewUserPrefs(QString(), false);
    view = new RecordingMapView(map, prefs);
    view->resize(400, 300);
    // Qt postpones the resize event of a widget that is not shown, so the screen rectangle is set
    // by hand to give the hidden view a real size.
    view->updateScreenRect(QSize(400, 300));
    owner = std::make_unique<TestMapWindow>(view);
  }

  ~MapActionsTest() override
  {
    // The order matters. The action set goes first because it refers to the window and its view,
    // and the view goes before the map and preferences it was built with. Subjects go after the
    // map whose items were made from them. Item preferences go last, since prototypes registered
    // in the map data were built with them too.
    actions.reset();
    owner.reset();
    // A test that deletes the view itself must set the pointer to null, which turns this into a
    // no-op.
    delete view;
    delete map;
    delete prefs;
    for (OvQCoordDataSubject *subject : subjects)
      delete subject;
    delete mapData;
    for (OvQMapItemUserPrefs *itemPrefs : itemPrefsList)
      delete itemPrefs;
    // The status data goes before its producer.
    robotPtr.reset();
    deleteReleasedSubjects();
  }

  OvQActionsMap *makeActions(bool isUsingPrefs = true, int robotId = ACTIONS_MAP_ROBOT_ID)
  {
    // The new set is constructed before the old one is destroyed, so for a moment both follow the
    // same view. A test that must not have that calls actions.reset() first. The returned pointer
    // is only valid until the next call or reset.
    actions = std::make_unique<OvQActionsMap>(robotId, owner.get(), &mainWindow, isUsingPrefs, false);
    return actions.get();
  }

  OvQMapItemUserPrefs *newItemPrefs(const char *name)
  {
    // The preferences are handed to map items as plain pointers, so the list keeps them until the
    // end of the teardown.
    itemPrefsList.push_back(new OvQMapItemUserPrefs(text(name), Qt::red, Qt::blue, 2, false));
    return itemPrefsList.back();
  }

  /// A pose item of the robot named like its layer, visible, on the layer.
  OvQMapPose *addRobotLayerItem(const QString &name, int robotId = ACTIONS_MAP_ROBOT_ID, int layer = 60)
  {
    // The robot id is a parameter so that a test can place an item with the same layer name for a
    // different robot and check that it is left alone.
    OvQPoseData *pose = new OvQPoseData(robotId, OvQPoseData::HEADING_OPTIONAL);
    pose->setName(name);
    pose->setPose(100, 100, 0);
    pose->setInitialized(true);
    subjects.push_back(pose);
    OvQMapPose *item = new OvQMapPose(pose, newItemPrefs("pose"), map, layer, false);
    item->setVisible(true);
    return item;
  }

  /// A visible plain item covering the rectangle on the layer.
  TestMapItem *addPlain(int layer, const OvQ::DoubleRect &rect)
  {
    TestMapItem *item = new TestMapItem(QStringLiteral("plain"), map, layer, rect);
    item->setVisible(true);
    return item;
  }

  /// A visible line item of the type from (x1, y1) to (x2, y2) on the layer.
  OvQMapLine *addLine(const QString &type, int layer, int x1, int y1, int x2, int y2)
  {
    OvQLineData *line = new OvQLineData(QPoint(x1, y1), QPoint(x2, y2));
    line->setType(type);
    line->setInitialized(true);
    subjects.push_back(line);
    OvQMapLine *item = new OvQMapLine(line, newItemPrefs("line"), map, layer);
    item->setVisible(true);
    return item;
  }

  /// The robot's item, on layer 50.
  OvQMapRobot *addRobotItem()
  {
    OvQRobotData *data = new OvQRobotData(ACTIONS_MAP_ROBOT_ID, nullptr);
    data->setName(QStringLiteral("robot"));
    data->setPhysicalInfo("t", "s", 500, 300, 300, false);
    data->setPose(2000, 1000, 0);
    data->setInitialized(true);
    subjects.push_back(data);
    OvQMapRobot *item = new OvQMapRobot(data, newItemPrefs("robot"), map, 50);
    item->setVisible(true);
    return item;
  }

  /// Registers a type in the robot's (or another toolkit's) prototype
  /// manager.
  static void registerLayer(TestRobotToolkit &toolkit, const QString &type, const QString &display,
                            int visibility)
  {
    // The layer gets a subject but no item prototype, which is enough for tests that look at the
    // menu actions. Registering the same type again with a different visibility is how one test
    // varies its cases.
    OvQPoseData *subject = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    toolkit.getPrototypeMgr()->registerType(type, nullptr, subject, display, QString(), QString(), visibility,
                                            false, true);
  }

  /// Registers a drawing type of the map data with a line item prototype on
  /// the layer.
  void registerItemType(const QString &type, int visibility, bool isMapDataItem,
                        const QString &display = QString())
  {
    OvQLineData *subject = new OvQLineData(QPoint(), QPoint());
    OvQMapLine *prototype = new OvQMapLine(subject, newItemPrefs("proto"), nullptr, 20);
    // A null display name is replaced by the type plus " Kind". "Zone" becomes "Zone Kind", and
    // its action then reads "Zone Kind Items", so a test can tell whether a text came from the
    // type or from the display name.
    mapData->getPrototypeMgr()->registerType(type, prototype, subject,
                                             display.isNull() ? type + QStringLiteral(" Kind") : display,
                                             QString(), QString(), visibility, isMapDataItem, true);
  }

  /// The default scan gets an extent and the number of points.
  void giveMapDataPoints(int pointCount, const QPoint &minPos, const QPoint &maxPos)
  {
    mapData->lock("test");
    mapData->setNumPoints(pointCount, "");
    // The points sit on the diagonal, and the extent is set separately afterwards. Four points
    // reach only (3, 3), while the fit test asks for an extent of 10000 by 5000 with the same
    // call.
    for (int i = 0; i < pointCount; ++i)
      mapData->addPoint(QPoint(i, i), "");
    mapData->setMinPos(minPos, "");
    mapData->setMaxPos(maxPos, "");
    mapData->unlock("test");
    mapData->setInitialized(true);
  }

  /// Reports the mapping state and waits until the notice was delivered.
  void setMapping(bool isMapping)
  {
    // The spy has to exist before the change, or a notice could be missed. The ASSERT leaves only
    // this helper, so after a timeout the calling test carries on with the failure recorded.
    QSignalSpy notices(mapping, &OvQDataSubject::dataChanged);
    mapping->setMapping(isMapping);
    ASSERT_TRUE(processEventsUntil([&] { return notices.count() > 0; }));
  }

  // Parent of the actions and dialogs, which lets tests find them with findChildren(). It is not a
  // map window, so activating it leaves the set without a view.
  QWidget mainWindow;
  // Declared before robotPtr, so it is destroyed later than the robot whose status data uses it.
  CountingProducer<OvQRobotStatusProducer> statusProducer;
  std::unique_ptr<TestCommandedRobot> robotPtr;
  TestCommandedRobot &robot;
  OvQMappingStatusData *mapping = nullptr; // the toolkit's
  OvQRobotStatusData *status = nullptr;    // the toolkit's
  OvQMapData *mapData = nullptr;
  OvQMap *map = nullptr;
  OvQMapViewUserPrefs *prefs = nullptr;
  RecordingMapView *view = nullptr;
  std::unique_ptr<TestMapWindow> owner;
  // Tests that give the set a view, window or robot of their own reset this before those locals
  // leave scope.
  std::unique_ptr<OvQActionsMap> actions;
  // Holds only the subjects the fixture itself has to delete. Those passed to a toolkit, to the
  // map data or to a prototype manager are not listed, as deleting them here as well would free
  // them twice.
  std::vector<OvQCoordDataSubject *> subjects;
  std::vector<OvQMapItemUserPrefs *> itemPrefsList;
};

bool sameRect(const OvQ::DoubleRect &a, const OvQ::DoubleRect &b)
{
  // Compares exactly, without a tolerance. The tests use whole numbers that are passed through or
  // picked by minimum and maximum, so no rounding comes in.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// --- Fit in window ---

TEST_F(MapActionsTest, FitInWindowChoosesTheRectangleFromScansItemsAndMapping)
{
  struct Case
  {
    const char *name;
    bool usesItemBounds;
    bool isMapping;
    bool isShowPoints;
    OvQ::DoubleRect expected;
  };
  const OvQ::DoubleRect dataRect{0, 0, 10000, 5000};
  const OvQ::DoubleRect highItems{-3000, -2000, 1000, 1000};
  // The union of the two plain items added below: left is min(-8000, -3000), top min(0, -2000),
  // right max(0, 1000) and bottom max(9000, 1000). It differs from both items and from the data
  // rectangle, so each choice of rectangle can be told apart.
  const OvQ::DoubleRect allItems{-8000, -2000, 1000, 9000};
  const Case cases[] = {
      {"map data rectangle", false, false, true, dataRect},
      {"item bounds wanted", true, false, true, allItems},
      {"mapping: layers 30 and up only", false, true, true, highItems},
      {"no scans drawn: layers 30 and up only", false, false, false, highItems},
  };
  giveMapDataPoints(4, QPoint(0, 0), QPoint(10000, 5000));
  // One item lies below layer 30 and one above. When only the layers from 30 up count, the extent
  // must shrink to the second item.
  addPlain(10, OvQ::DoubleRect{-8000, 0, 0, 9000});
  addPlain(35, highItems);
  makeActions();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    map->setUsesItemBounds(c.usesItemBounds);
    mapping->setMapping(c.isMapping);
    prefs->setShowPoints(c.isShowPoints);
    // Lines stay off in all cases, so isShowPoints alone decides whether scans are drawn at all.
    prefs->setShowLines(false);
    // Called directly instead of waiting for the posted notice, so the set knows the mapping state
    // before the fit is triggered.
    actions->handleMappingStatusDataChanged();
    // Cleared just before the trigger, so that exactly one move can be expected from it.
    view->myMoves.clear();
    actions->fitInWindowAction()->trigger();
    ASSERT_EQ(view->myMoves.size(), 1u);
    EXPECT_TRUE(sameRect(view->myMoves[0].rect, c.expected))
        << view->myMoves[0].rect.left << "," << view->myMoves[0].rect.top << ","
        << view->myMoves[0].rect.right << "," << view->myMoves[0].rect.bottom;
    EXPECT_DOUBLE_EQ(view->myMoves[0].ratio, 0.95);
  }
}

TEST_F(MapActionsTest, FitOnAnEmptyMapStopsCentringAndShowsTheOriginAtZoom005)
{
  // The robot's item is the only one, and it is hidden: no extent anywhere.
  OvQMapRobot *robotItem = addRobotItem();
  makeActions();
  OvQAction *center = actions->centerRobotAction();
  center->setOn(true);
  ASSERT_NE(view->trackingRobot(), nullptr);
  ASSERT_TRUE(prefs->isCenterRobot());
  robotItem->setVisible(false);

  // Moves the view away from the origin first; otherwise the centre checks below could pass
  // without the fit doing anything.
  view->setCenter(OvQ::DoublePoint{5000, 5000});
  actions->handleFitInWindow();

  EXPECT_EQ(view->trackingRobot(), nullptr);
  EXPECT_FALSE(center->isOn());
  EXPECT_FALSE(prefs->isCenterRobot());
  // With no extent there is no rectangle to move around. The handler sets centre and zoom
  // directly, and moveAround() is not called.
  EXPECT_TRUE(view->myMoves.empty());
  EXPECT_NEAR(view->center().x, 0, 1e-6);
  EXPECT_NEAR(view->center().y, 0, 1e-6);
  EXPECT_NEAR(view->zoom(), 0.05, 1e-9);
}

TEST_F(MapActionsTest, WithoutAViewTheViewActionsAreDisabledAndHandlersOnlyWarn)
{
  // The set is built without a window, so it has no view and no map data from the start.
  actions = std::make_unique<OvQActionsMap>(ACTIONS_MAP_ROBOT_ID, nullptr, &mainWindow, true, false);
  std::vector<OvQAction *> disabled = {
      actions->fitInWindowAction(),    actions->centerRobotAction(), actions->showGridAction(),
      actions->showOriginAction(),     actions->rotateRightAction(), actions->rotateLeftAction(),
      actions->rotate180Action(),      actions->resetRotationAction(), actions->showLegendAction()};
  // Left out of the list above because it stays enabled without a view, unlike the other view
  // actions.
  OvQAction *around = actions->rotateAroundRobotAction();
  actions->updateActionsEnabled();
  for (OvQAction *action : disabled)
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  EXPECT_TRUE(around->isEnabled());
  EXPECT_EQ(actions->mapView(), nullptr);

  QtMessageCapture capture;
  actions->handleFitInWindow();
  actions->handleShowLegend();
  actions->handleRotateRight();
  // One message for each of the three handlers. The capture starts after the actions were made and
  // updated, so only the handlers can add to the count.
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: ")), 3);
  EXPECT_TRUE(mainWindow.findChildren<OvQMapLegendDialog *>().isEmpty());
  // Scan types come from the map data behind the view, so without a view there is no action to
  // return.
  EXPECT_EQ(actions->showScanTypeAction(QStringLiteral("Laser")), nullptr);
}

// --- Centring ---

TEST_F(MapActionsTest, CentreOnRobotTracksItsItemAndWritesThePreference)
{
  OvQMapRobot *robotItem = addRobotItem();
  makeActions();
  OvQAction *center = actions->centerRobotAction();
  EXPECT_EQ(center->text(), text("Center on &Robot"));
  EXPECT_TRUE(center->isEnabled());

  center->setOn(true);
  EXPECT_EQ(view->trackingRobot(), robotItem);
  EXPECT_TRUE(prefs->isCenterRobot());
  EXPECT_EQ(center->toolTip(), text("Stop centering robot"));

  // The view stops by itself: the action follows.
  view->setTrackingRobot(nullptr);
  EXPECT_FALSE(center->isOn());
  EXPECT_FALSE(prefs->isCenterRobot());
  EXPECT_EQ(center->toolTip(), text("Center robot in map"));
}

// The preference is written even though there is no item to track. It records what the user chose,
// independent of whether the robot is on the map at the moment.
TEST_F(MapActionsTest, CentreWithoutTheRobotsItemLeavesTheViewButWritesThePreference)
{
  makeActions();
  actions->handleCenterRobot(true);
  EXPECT_EQ(view->trackingRobot(), nullptr);
  EXPECT_TRUE(prefs->isCenterRobot());
}

TEST_F(MapActionsTest, CentreWithRobotIdZeroStopsTrackingAndLeavesThePreference)
{
  addRobotItem();
  makeActions();
  actions->centerRobotAction()->setOn(true);
  ASSERT_NE(view->trackingRobot(), nullptr);

  actions->setRobotId(0);
  EXPECT_EQ(view->trackingRobot(), nullptr);
  // Losing the robot stops the tracking but is not a choice of the user, so the stored preference
  // stays on.
  EXPECT_TRUE(prefs->isCenterRobot());
  EXPECT_FALSE(actions->centerRobotAction()->isEnabled());

  // With robot id 0 the handler must not write. Had it stored its argument, the preference would
  // now be false.
  actions->handleCenterRobot(false);
  EXPECT_TRUE(prefs->isCenterRobot());
}

// --- Grid and origin ---

TEST_F(MapActionsTest, GridOnResetsTheSizeAndOffKeepsIt)
{
  makeActions();
  OvQAction *grid = actions->showGridAction();
  EXPECT_FALSE(grid->isOn());

  // An unusual size is set first, so that 1000 afterwards shows that switching the grid on reset
  // it.
  view->setGridSize(250);
  grid->setOn(true);
  EXPECT_EQ(view->gridSize(), 1000);
  // Line type 3 is the grid; type 0, used in the next test, is the origin.
  EXPECT_TRUE(view->isLineTypeVisible(3));
  EXPECT_TRUE(prefs->isShowGrid());
  EXPECT_EQ(grid->toolTip(), text("Hide map grid"));

  // Set again because switching on has just replaced it. Switching off only hides the lines and
  // leaves the size at 250.
  view->setGridSize(250);
  grid->setOn(false);
  EXPECT_EQ(view->gridSize(), 250);
  EXPECT_FALSE(view->isLineTypeVisible(3));
  EXPECT_FALSE(prefs->isShowGrid());

  // A change of the preference elsewhere reaches the action.
  prefs->setShowGrid(true);
  EXPECT_TRUE(grid->isOn());
  EXPECT_TRUE(view->isLineTypeVisible(3));
}

TEST_F(MapActionsTest, OriginFollowsItsActionAndStartsFromThePreference)
{
  // Set before the action set exists, to check that a new action takes its state from the
  // preference and passes it on to the view.
  prefs->setShowOrigin(true);
  makeActions();
  OvQAction *origin = actions->showOriginAction();
  EXPECT_TRUE(origin->isOn());
  EXPECT_TRUE(view->isLineTypeVisible(0));

  origin->setOn(false);
  EXPECT_FALSE(view->isLineTypeVisible(0));
  EXPECT_FALSE(prefs->isShowOrigin());
}

// --- Rotations ---

TEST_F(MapActionsTest, RotationsAddUpModulo360AndEnableTheResetOnlyWhenRotated)
{
  struct Case
  {
    const char *name;
    double start;
    std::vector<char> presses; // 'R'ight, 'L'eft, 'F'ull 180, 'N'one
    // The angle after each press, in the same order as presses; both lists must have the same
    // length. Angles stay within 0 to 359: 270 + 90 gives 0, 0 - 90 gives 270, and 270 + 180 = 450
    // gives 90. A fraction is cut off before adding, so 45.7 becomes 45 and then 135.
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"right four times", 0, {'R', 'R', 'R', 'R'}, {90, 180, 270, 0}},
      {"left from 0", 0, {'L'}, {270}},
      {"180 from 270", 270, {'F'}, {90}},
      {"fraction is dropped", 45.7, {'R'}, {135}},
      {"reset", 180, {'N'}, {0}},
  };
  makeActions();
  OvQAction *right = actions->rotateRightAction();
  OvQAction *left = actions->rotateLeftAction();
  OvQAction *full = actions->rotate180Action();
  OvQAction *reset = actions->resetRotationAction();
  EXPECT_EQ(right->toolTip(), QStringLiteral("Rotate map 90\u00b0 right"));
  EXPECT_EQ(full->text(), QStringLiteral("Rotate &Full 180\u00b0"));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    prefs->setUserDegreesRotated(c.start);
    for (size_t i = 0; i < c.presses.size(); ++i)
    {
      const char press = c.presses[i];
      OvQAction *action = press == 'R' ? right : press == 'L' ? left : press == 'F' ? full : reset;
      // Enabled by hand before each press for two reasons: Qt ignores trigger() on a disabled
      // action, so a reset press could be lost, and the check below then sees the state that the
      // press itself left behind.
      reset->setEnabled(true);
      action->trigger();
      EXPECT_EQ(prefs->getUserDegreesRotated(), c.expected[i]);
      EXPECT_EQ(view->userDegreesRotated(), c.expected[i]);
      EXPECT_EQ(reset->isEnabled(), c.expected[i] != 0);
    }
  }
}

TEST_F(MapActionsTest, RotateAroundSharesTheResetKeyButIsItsOwnAction)
{
  makeActions();
  OvQAction *reset = actions->resetRotationAction();
  OvQAction *around = actions->rotateAroundRobotAction();
  EXPECT_NE(reset, around);
  EXPECT_EQ(reset->getKey(), text("/resetRotation"));
  EXPECT_EQ(around->getKey(), text("/resetRotation"));
  // Asking again returns the existing action. Because both actions share one key, a lookup by key
  // alone would mix them up.
  EXPECT_EQ(actions->rotateAroundRobotAction(), around);

  around->setOn(true);
  EXPECT_TRUE(prefs->isDirectional());
  EXPECT_TRUE(view->isDirectional());
  prefs->setUserDegreesRotated(90);
  // The reset clears the angle only. Turning with the robot is a separate mode and must survive
  // it.
  reset->trigger();
  EXPECT_EQ(prefs->getUserDegreesRotated(), 0);
  EXPECT_TRUE(around->isOn());
  EXPECT_TRUE(prefs->isDirectional());
}

// --- Legend ---

TEST_F(MapActionsTest, TheLegendActionReusesOneDialog)
{
  makeActions();
  OvQAction *legend = actions->showLegendAction();
  EXPECT_EQ(legend->text(), text("Legend..."));
  legend->trigger();
  // The dialog is a child of the main window, so the number of children found shows whether a
  // second one was created.
  const QList<OvQMapLegendDialog *> first = mainWindow.findChildren<OvQMapLegendDialog *>();
  ASSERT_EQ(first.size(), 1);
  EXPECT_TRUE(first[0]->isVisible());
  EXPECT_FALSE(first[0]->isModal());
  EXPECT_EQ(first[0]->windowTitle(), QStringLiteral("%1 - Map Legend").arg(OvQEnv::getIt()->getAppName()));
  EXPECT_EQ(first[0]->mapView(), view);

  first[0]->hide();
  legend->trigger();
  const QList<OvQMapLegendDialog *> second = mainWindow.findChildren<OvQMapLegendDialog *>();
  ASSERT_EQ(second.size(), 1);
  EXPECT_EQ(second[0], first[0]);
  EXPECT_TRUE(second[0]->isVisible());

  // The dialog follows the window the set follows.
  actions->handleWindowActivated(&mainWindow);
  // The activated window is a plain widget without a map view, so the dialog has to let go of the
  // old view as well.
  EXPECT_EQ(second[0]->mapView(), nullptr);
}

// --- Unsafe drive ---

TEST_F(MapActionsTest, TheBackgroundShowsUnsafeDrivingOnlyOnAChange)
{
  makeActions();
  auto background = [&] { return view->palette().color(view->backgroundRole()); };
  // Installed after the set was made, so the count starts at zero for the reports that follow.
  PaletteChangeCounter changes(view);
  // The channel is available and safe driving is on, which is the state the background already
  // shows. The palette must not be touched at all.
  status->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, true);
  status->setSafeDriveEnabled(true);
  processPostedEvents();
  EXPECT_EQ(changes.count, 0);

  status->setSafeDriveEnabled(false);
  ASSERT_TRUE(processEventsUntil([&] { return background() == QColor(255, 255, 160); }));
  const int afterUnsafe = changes.count;
  // Reports the same state a second time. The handler compares with what is already shown and
  // leaves the palette alone, which avoids needless repaints.
  actions->handleRobotStatusDataChanged();
  EXPECT_EQ(changes.count, afterUnsafe);

  // A new colour is only stored. It appears at the next change into the unsafe state, so the
  // background keeps the old colour here until driving was safe once in between.
  actions->setUnsafeDriveColor(QColor(255, 0, 0));
  actions->handleRobotStatusDataChanged();
  EXPECT_EQ(background(), QColor(255, 255, 160));

  status->setSafeDriveEnabled(true);
  ASSERT_TRUE(processEventsUntil([&] { return background() == QColor(Qt::white); }));
  status->setSafeDriveEnabled(false);
  ASSERT_TRUE(processEventsUntil([&] { return background() == QColor(255, 0, 0); }));

  // Without the channel the robot is not reported unsafe.
  status->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, false);
  // Safe driving is still off at this point; only the availability changed. The background turns
  // white because the state counts only while its channel is available.
  ASSERT_TRUE(processEventsUntil([&] { return background() == QColor(Qt::white); }));
}

// --- Following robots and windows ---

TEST_F(MapActionsTest, SetRobotIdMovesToTheOtherRobotsStatusData)
{
  CountingProducer<OvQRobotStatusProducer> otherProducer;
  auto other = std::make_unique<TestCommandedRobot>(ACTIONS_MAP_OTHER_ROBOT_ID, false);
  OvQRobotStatusData *otherStatus = makeStatusData(ACTIONS_MAP_OTHER_ROBOT_ID, &otherProducer);
  other->toolkit().stockRobotStatusData(otherStatus);
  makeActions();
  auto background = [&] { return view->palette().color(view->backgroundRole()); };
  PaletteChangeCounter changes(view);

  // Setting the id that is already followed must leave everything as it is.
  actions->setRobotId(ACTIONS_MAP_ROBOT_ID);
  EXPECT_EQ(actions->robotId(), ACTIONS_MAP_ROBOT_ID);
  actions->setRobotId(ACTIONS_MAP_OTHER_ROBOT_ID);
  EXPECT_EQ(actions->robotId(), ACTIONS_MAP_OTHER_ROBOT_ID);

  status->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, true);
  status->setSafeDriveEnabled(false);
  // Run twice, so that a notice which posts a further event while being delivered would still
  // arrive before the count is checked.
  processPostedEvents();
  processPostedEvents();
  EXPECT_EQ(changes.count, 0);

  otherStatus->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, true);
  otherStatus->setSafeDriveEnabled(false);
  EXPECT_TRUE(processEventsUntil([&] { return background() == QColor(255, 255, 160); }));
  // The set observes the other robot's status data, so it goes first, then the robot. The released
  // subjects are deleted while the local producer still exists.
  actions.reset();
  other.reset();
  deleteReleasedSubjects();
}

TEST_F(MapActionsTest, WindowActivationMovesTheSetToThatWindowsView)
{
  makeActions();
  OvQAction *fit = actions->fitInWindowAction();
  OvQAction *grid = actions->showGridAction();
  QSignalSpy activated(actions.get(), &OvQActionsMap::windowActivated);

  // Declared in the order preferences, view, window, so they are destroyed in reverse, like the
  // fixture's own objects: the window before its view, the view before its preferences.
  OvQMapViewUserPrefs otherPrefs(QString(), false);
  otherPrefs.setShowGrid(true);
  OvQMapView otherView(map, &otherPrefs);
  TestMapWindow otherWindow(&otherView);
  actions->handleWindowActivated(&otherWindow);
  EXPECT_EQ(actions->mapView(), &otherView);
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated[0][0].value<QWidget *>(), &otherWindow);
  EXPECT_TRUE(grid->isOn());
  EXPECT_TRUE(otherView.isLineTypeVisible(3));

  // The old view's preferences no longer drive the set.
  prefs->setShowGrid(false);
  EXPECT_TRUE(grid->isOn());

  // A widget that is not a map window. The set then has no view, and the actions that need one are
  // disabled until a map window is activated again.
  QWidget plain;
  actions->handleWindowActivated(&plain);
  EXPECT_EQ(actions->mapView(), nullptr);
  EXPECT_FALSE(fit->isEnabled());
  EXPECT_FALSE(grid->isEnabled());

  actions->handleWindowActivated(owner.get());
  EXPECT_EQ(actions->mapView(), view);
  EXPECT_TRUE(fit->isEnabled());
  // Destroyed here, before the local windows, view and preferences the set has followed leave
  // scope.
  actions.reset();
}

TEST_F(MapActionsTest, ADestroyedViewLeavesTheActionsDisabled)
{
  makeActions();
  OvQAction *fit = actions->fitInWindowAction();
  OvQAction *grid = actions->showGridAction();
  // The view goes without the set being told by the test. The set must notice by itself, and
  // mapView() must return null instead of a dangling pointer.
  delete view;
  view = nullptr;
  EXPECT_EQ(actions->mapView(), nullptr);
  actions->updateActionsEnabled();
  EXPECT_FALSE(fit->isEnabled());
  QtMessageCapture capture;
  // The call goes to the action and not to the handler, to check that a disabled action which is
  // still switched by code ends in a warning.
  grid->setOn(true);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: ")));
}

// --- Robot layers ---

TEST_F(MapActionsTest, RobotLayerMenuTextsAreFixedOrNumbered)
{
  registerLayer(robot.toolkit(), QStringLiteral("laserCurrent"), QStringLiteral("Laser"),
                OvQMapPrototypeMgr::DEFAULT_ON);
  registerLayer(robot.toolkit(), QStringLiteral("sonarCurrent"), QStringLiteral("Sonar"),
                OvQMapPrototypeMgr::DEFAULT_ON);
  makeActions();
  struct Case
  {
    const char *layer;
    const char *menuText;
  };
  // Only layers without a text of their own are numbered, so "robot" gets 1 while the others keep
  // a fixed letter. The ampersand marks the keyboard mnemonic; "Locali&zation" uses z, as L
  // already belongs to "&Laser".
  const Case cases[] = {{"robot", "&1: Robot"},   {"path", "&Path"},          {"laserCurrent", "&Laser"},
                        {"sonarCurrent", "&Sonar"}, {"localization", "Locali&zation"}, {"camera", "&Camera"}};
  for (const Case &c : cases)
  {
    // The second argument asks for a number in the text. It has no effect on layers with a fixed
    // text.
    OvQActionPlusString *action = actions->showRobotItemAction(text(c.layer), true);
    ASSERT_NE(action, nullptr) << c.layer;
    EXPECT_EQ(action->text(), text(c.menuText)) << c.layer;
    EXPECT_EQ(action->getKey(), QStringLiteral("/show") + text(c.layer));
    EXPECT_EQ(action->getString(), text(c.layer));
    // Asking again must return the same action. A new one would take another number and leave two
    // entries for one layer.
    EXPECT_EQ(actions->showRobotItemAction(text(c.layer), true), action);
  }
  OvQActionPlusString *laser = actions->showRobotItemAction(QStringLiteral("laserCurrent"), true);
  // The layer starts switched on, so the tool tip offers to hide it. Display names are lowercased
  // inside tips and help texts: "Laser" becomes "laser".
  EXPECT_EQ(laser->toolTip(), text("Hide laser"));
  EXPECT_EQ(laser->whatsThis(),
            text("<p>Turn on this button to show the robot's laser data on the map.  </p>"));
}

TEST_F(MapActionsTest, TheTenthNumberedRobotLayerIsPlainAndTheTenthServerLayerNumbered)
{
  TestCommandedRobot server(SERVER_ID, false);
  // Makes the server the parent of the robot. The set finds the shared layers through this id, so
  // it is set before the actions are made.
  robot.toolkit().setParentRobotId(SERVER_ID);
  for (int i = 1; i <= 10; ++i)
  {
    registerLayer(robot.toolkit(), QStringLiteral("aux%1").arg(i), QStringLiteral("Aux %1").arg(i),
                  OvQMapPrototypeMgr::DEFAULT_ON);
    registerLayer(server.toolkit(), QStringLiteral("cs%1").arg(i), QStringLiteral("Shared %1").arg(i),
                  OvQMapPrototypeMgr::DEFAULT_ON);
  }
  makeActions();
  for (int i = 1; i <= 10; ++i)
  {
    OvQActionPlusString *layer = actions->showRobotItemAction(QStringLiteral("aux%1").arg(i), true);
    OvQActionPlusString *shared = actions->showCentralServerItemAction(QStringLiteral("cs%1").arg(i));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(shared, nullptr);
    // A mnemonic is a single character, so numbering stops after 9: the ninth layer reads "&9: Aux
    // 9", the tenth just "Aux 10".
    EXPECT_EQ(layer->text(), i <= 9 ? QStringLiteral("&%1: Aux %1").arg(i) : QStringLiteral("Aux 10"));
    // Server layers count separately from the robot's own and carry on past nine: the tenth reads
    // "&10: Shared 10", where the mnemonic is the digit 1.
    EXPECT_EQ(shared->text(), QStringLiteral("&%1: Shared %1").arg(i));
  }
  // Unnumbered layers get their display name alone.
  EXPECT_EQ(actions->showRobotItemAction(QStringLiteral("robot"), false)->text(), text("Robot"));
  EXPECT_EQ(actions->showCentralServerItemAction(QStringLiteral("cs1"))->whatsThis(),
            text("<p>Turn on this button to show the central server's shared 1 data on the map.  </p>"));
  // The set refers to the local server robot, so it is destroyed before that robot leaves scope.
  actions.reset();
}

TEST_F(MapActionsTest, CentralServerLayersNeedACentralServer)
{
  makeActions();
  // The robot has no parent robot id here, so even a layer name known for the robot itself gives
  // no shared action.
  EXPECT_EQ(actions->showCentralServerItemAction(QStringLiteral("robot")), nullptr);
  EXPECT_FALSE(actions->hasCentralServerItemData(QStringLiteral("path")));

  // A robot without a toolkit has no layers at all.
  actions->setRobotId(ACTIONS_MAP_OTHER_ROBOT_ID);
  EXPECT_EQ(actions->showRobotItemAction(QStringLiteral("robot"), true), nullptr);
  EXPECT_EQ(actions->showCentralServerItemAction(QStringLiteral("robot")), nullptr);
  // One capture covers both calls. They stop at different checks: a robot id without a toolkit
  // fails on the toolkit, and robot id 0 fails earlier on the id. The differing texts tell the two
  // apart.
  QtMessageCapture capture;
  actions->handleShowCentralServerItem(true, QStringLiteral("robot"));
  EXPECT_TRUE(capture.contains(QStringLiteral("(toolkit != NULL)")));
  actions->setRobotId(0);
  actions->handleShowCentralServerItem(true, QStringLiteral("robot"));
  EXPECT_TRUE(capture.contains(QStringLiteral("myImpl->myRobotId != OvQ::NULL_ROBOT_ID")));
}

TEST_F(MapActionsTest, RobotLayerVisibilityDecidesEnabledAndShown)
{
  struct Case
  {
    const char *layer;
    int visibility;
    bool hasData;
    bool isEnabled;
    bool isVisible;
  };
  // Enabled needs both data and a real choice, so the two ALWAYS values are disabled even with
  // data. Shown depends on the visibility alone: only ALWAYS_OFF removes the entry, and a layer
  // without data stays in the menu, greyed out.
  const Case cases[] = {
      {"alwaysOn", OvQMapPrototypeMgr::ALWAYS_ON, true, false, true},
      {"defaultOn", OvQMapPrototypeMgr::DEFAULT_ON, true, true, true},
      {"defaultOff", OvQMapPrototypeMgr::DEFAULT_OFF, true, true, true},
      {"alwaysOff", OvQMapPrototypeMgr::ALWAYS_OFF, true, false, false},
      {"noData", OvQMapPrototypeMgr::DEFAULT_ON, false, false, true},
  };
  for (const Case &c : cases)
  {
    registerLayer(robot.toolkit(), text(c.layer), text(c.layer), c.visibility);
    if (c.hasData)
      robot.toolkit().stockAuxData(text(c.layer), new OvQRobotAuxPolyData(ACTIONS_MAP_ROBOT_ID, nullptr));
  }
  makeActions();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.layer);
    OvQActionPlusString *action = actions->showRobotItemAction(text(c.layer), true);
    ASSERT_NE(action, nullptr);
    // Checked before and after the update: visibility is settled when the action is made, while
    // the enabled state is checked only after updateActionsEnabled().
    EXPECT_EQ(action->isVisible(), c.isVisible);
    EXPECT_EQ(actions->hasRobotItemData(text(c.layer)), c.hasData);
    actions->updateActionsEnabled();
    EXPECT_EQ(action->isEnabled(), c.isEnabled);
    EXPECT_EQ(action->isVisible(), c.isVisible);
  }
  // Data of the fixed layers comes from their own getters.
  EXPECT_FALSE(actions->hasRobotItemData(QStringLiteral("path")));
  robot.toolkit().stockPathData(new OvQRobotAuxPolyData(ACTIONS_MAP_ROBOT_ID, nullptr));
  EXPECT_TRUE(actions->hasRobotItemData(QStringLiteral("path")));
  EXPECT_FALSE(actions->hasRobotItemData(QStringLiteral("camera")));
}

TEST_F(MapActionsTest, ShowingACurrentLayerAlsoSetsItsCumulativeCompanion)
{
  struct Case
  {
    const char *name;
    int cumulativeVisibility;
    bool isOn;
    bool isCumulativeActive;
  };
  // A companion with a DEFAULT value follows the switch. With an ALWAYS value it ignores the
  // switch, so it can end up opposite to the current layer, as in the last two cases.
  const Case cases[] = {
      {"shown with it", OvQMapPrototypeMgr::DEFAULT_ON, true, true},
      {"hidden with it", OvQMapPrototypeMgr::DEFAULT_ON, false, false},
      {"never shown", OvQMapPrototypeMgr::ALWAYS_OFF, true, false},
      {"always shown", OvQMapPrototypeMgr::ALWAYS_ON, false, true},
  };
  registerLayer(robot.toolkit(), QStringLiteral("laserCurrent"), QStringLiteral("Laser"),
                OvQMapPrototypeMgr::DEFAULT_ON);
  OvQMapPose *current = addRobotLayerItem(QStringLiteral("laserCurrent"));
  OvQMapPose *cumulative = addRobotLayerItem(QStringLiteral("laserCumulative"));
  // Same layer name, different robot. It shows that the handler matches items by robot as well as
  // by name.
  OvQMapPose *otherRobots = addRobotLayerItem(QStringLiteral("laserCumulative"), ACTIONS_MAP_OTHER_ROBOT_ID);
  // Items are only switched while the view is visible, so it has to be shown before the cases run.
  view->show();
  makeActions();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Registering the type again replaces its visibility for this case.
    registerLayer(robot.toolkit(), QStringLiteral("laserCumulative"), QStringLiteral("Laser Cumulative"),
                  c.cumulativeVisibility);
    // Put into a known state each time. If the companion were looked up by name alone, the first
    // case would switch this item on.
    otherRobots->setActive(false);
    actions->handleShowRobotItem(c.isOn, QStringLiteral("laserCurrent"));
    EXPECT_EQ(current->isActive(), c.isOn);
    EXPECT_EQ(cumulative->isActive(), c.isCumulativeActive);
    EXPECT_FALSE(otherRobots->isActive());
    EXPECT_EQ(prefs->isShowMapItem(QStringLiteral("laserCurrent"), robot.toolkit().getPrototypeMgr()),
              c.isOn);
  }

  // With the view hidden the choice is stored but nothing is drawn.
  view->hide();
  // Switching off and then on makes sure the stored preference really changes to on. The item was
  // left inactive by the last case and must stay so, since the view is hidden.
  actions->handleShowRobotItem(false, QStringLiteral("laserCurrent"));
  actions->handleShowRobotItem(true, QStringLiteral("laserCurrent"));
  EXPECT_TRUE(prefs->isShowMapItem(QStringLiteral("laserCurrent"), robot.toolkit().getPrototypeMgr()));
  EXPECT_FALSE(current->isActive());
}

TEST_F(MapActionsTest, RobotLayersOfAViewWithoutAMapAreLeftQuietly)
{
  // A view has no map before one is loaded and after the map pane lets it go
  // on the way out; the layer actions still follow the preferences.
  struct Case
  {
    const char *name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"the map let go", [] {}},
      {"the preferences changed",
       [this] {
         prefs->setShowMapItem(QStringLiteral("laserCurrent"), false, robot.toolkit().getPrototypeMgr());
       }},
      {"a layer action made",
       [this] {
         registerLayer(robot.toolkit(), QStringLiteral("sonarCurrent"), QStringLiteral("Sonar"),
                       OvQMapPrototypeMgr::DEFAULT_ON);
         EXPECT_NE(actions->showRobotItemAction(QStringLiteral("sonarCurrent"), true), nullptr);
       }},
      {"the robot followed again",
       [this] {
         actions->setRobotId(ACTIONS_MAP_OTHER_ROBOT_ID);
         actions->setRobotId(ACTIONS_MAP_ROBOT_ID);
       }},
  };
  registerLayer(robot.toolkit(), QStringLiteral("laserCurrent"), QStringLiteral("Laser"),
                OvQMapPrototypeMgr::DEFAULT_ON);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The previous round left the view without a map, so it is given back before a new set is
    // made.
    view->setMap(map);
    // One of the cases switches this preference off, so each round starts by setting it again.
    prefs->setShowMapItem(QStringLiteral("laserCurrent"), true, robot.toolkit().getPrototypeMgr());
    makeActions();
    OvQActionPlusString *laser = actions->showRobotItemAction(QStringLiteral("laserCurrent"), true);
    ASSERT_NE(laser, nullptr);
    // Starts after the set was made with a map present, so only messages from losing the map and
    // from the step after it are judged.
    QtMessageCapture capture;
    view->setMap(nullptr);
    c.act();
    EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT:"))) << capture.messages().join('\n').toStdString();
    // Compared with the stored preference and not with a constant: the case that changes the
    // preference expects the action to be off, while the others leave it on.
    EXPECT_EQ(laser->isOn(),
              prefs->isShowMapItem(QStringLiteral("laserCurrent"), robot.toolkit().getPrototypeMgr()));
  }
}

TEST_F(MapActionsTest, NamesFromTheServerShowAsWrittenAndNeverAsMarkup)
{
  // Contains both a tag and an ampersand, because menu texts and help texts treat them
  // differently.
  const QString name = QStringLiteral("<b>R&D</b>");
  registerLayer(robot.toolkit(), QStringLiteral("rnd"), name, OvQMapPrototypeMgr::DEFAULT_ON);
  mapData->setScanTypeDisplay("Sonar", "<i>Echo&Co</i>");
  registerItemType(QStringLiteral("Zone"), OvQMapPrototypeMgr::DEFAULT_ON, true);
  registerItemType(QStringLiteral("Tag"), OvQMapPrototypeMgr::DEFAULT_ON, true, QStringLiteral("A<br>B & C"));
  makeActions();

  OvQActionPlusString *layer = actions->showRobotItemAction(QStringLiteral("rnd"), true);
  ASSERT_NE(layer, nullptr);
  // A menu text is plain, so the tag stays as written, but a single ampersand would become a
  // mnemonic and has to be doubled. The one in front of the number is a real mnemonic and stays
  // single.
  EXPECT_EQ(layer->text(), QStringLiteral("&1: <b>R&&D</b>"));
  // Help texts are rich text, so the name is escaped to keep its tag from being interpreted. It is
  // also lowercased, which is why R&D appears as r&amp;d.
  EXPECT_EQ(layer->whatsThis(), QStringLiteral("<p>Turn on this button to show the robot's "
                                               "&lt;b&gt;r&amp;d&lt;/b&gt; data on the map.  </p>"));
  EXPECT_FALSE(layer->toolTip().contains(QStringLiteral("<b>")));
  EXPECT_TRUE(layer->toolTip().contains(QStringLiteral("&lt;b&gt;r&amp;d&lt;/b&gt;")));

  OvQActionPlusString *scan = actions->showScanTypeAction(QStringLiteral("Sonar"));
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(scan->text(), QStringLiteral("<i>Echo&&Co</i> Data"));
  // Names of scan types keep their capitals, unlike those of layers and item types, which are
  // lowercased.
  EXPECT_EQ(scan->whatsThis(), QStringLiteral("<p>Turn on this button to show the "
                                              "&lt;i&gt;Echo&amp;Co&lt;/i&gt; data on the map.  </p>"));
  EXPECT_FALSE(scan->toolTip().contains(QStringLiteral("<i>")));

  OvQActionPlusString *tag = actions->showDataItemAction(QStringLiteral("Tag"));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->text(), QStringLiteral("A<br>B && C Items"));
  EXPECT_EQ(tag->whatsThis(),
            QStringLiteral("<p>Turn on this button to show the a&lt;br&gt;b &amp; c data on the map.  </p>"));

  // Plain names keep their plain texts.
  OvQActionPlusString *zone = actions->showDataItemAction(QStringLiteral("Zone"));
  EXPECT_EQ(zone->text(), text("Zone Kind Items"));
  EXPECT_EQ(zone->toolTip(), text("Hide zone kind items"));
  OvQActionPlusString *laser = actions->showScanTypeAction(QStringLiteral("Laser"));
  EXPECT_EQ(laser->text(), text("Laser Data"));
  EXPECT_EQ(laser->toolTip(), text("Hide Laser data"));
}

// --- Scans: points, lines and scan types ---

TEST_F(MapActionsTest, ChoosingLinesShowsOnlyTheLineLayersOfEveryScan)
{
  giveMapDataPoints(3, QPoint(0, 0), QPoint(100, 100));
  OvQLineData *line = new OvQLineData(QPoint(0, 0), QPoint(10, 10));
  // The line gives the map something to draw as lines; with points alone the "Lines" choice would
  // be disabled. The map data takes the subject over, so it is not added to the fixture's list.
  ASSERT_TRUE(mapData->addObject(QStringLiteral("DataLine"), line, true, true));
  makeActions();
  OvQActionPlusInt *points = actions->showDataAction(OvQActionsMap::MAP_DATA_POINTS);
  OvQActionPlusInt *lines = actions->showDataAction(OvQActionsMap::MAP_DATA_LINES);
  OvQActionPlusInt *both = actions->showDataAction(OvQActionsMap::MAP_DATA_POINTS_AND_LINES);
  EXPECT_EQ(points->text(), text("&Points"));
  EXPECT_EQ(lines->text(), text("&Lines"));
  EXPECT_EQ(both->text(), text("Points &and Lines"));
  // A value outside the three known choices still gives an action, with a placeholder text.
  EXPECT_EQ(actions->showDataAction(static_cast<OvQActionsMap::MapDataType>(7))->text(), text("Unknown"));
  EXPECT_TRUE(both->isOn());
  EXPECT_TRUE(lines->isEnabled());

  lines->trigger();
  EXPECT_TRUE(lines->isOn());
  EXPECT_FALSE(both->isOn());
  EXPECT_FALSE(prefs->isShowPoints());
  EXPECT_TRUE(prefs->isShowLines());
  // One point layer and one line layer for each of the three scans. Choosing lines has to hide -70
  // to -68 and keep -40 to -38.
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_FALSE(view->isLayerVisible(-70 + i)) << i;
    EXPECT_TRUE(view->isLayerVisible(-40 + i)) << i;
  }

  // Switching lines off changes nothing: another choice switches it off.
  actions->handleShowData(false, OvQActionsMap::MAP_DATA_LINES);
  EXPECT_TRUE(prefs->isShowLines());
  EXPECT_FALSE(prefs->isShowPoints());
  // Triggering the choice that is already on must not switch it off, as one of the three always
  // applies.
  lines->trigger();
  EXPECT_TRUE(lines->isOn());

  points->trigger();
  EXPECT_TRUE(prefs->isShowPoints());
  EXPECT_FALSE(prefs->isShowLines());
  EXPECT_TRUE(view->isLayerVisible(-68));
  EXPECT_FALSE(view->isLayerVisible(-38));
}

TEST_F(MapActionsTest, AMapWithPointsButNoLinesFallsBackToPointsAndLines)
{
  giveMapDataPoints(3, QPoint(0, 0), QPoint(100, 100));
  // The preferences ask for lines only, but the map has none, so following them would leave the
  // map without its points. The set falls back to both.
  prefs->setShowPoints(false);
  prefs->setShowLines(true);
  makeActions();
  OvQActionPlusInt *points = actions->showDataAction(OvQActionsMap::MAP_DATA_POINTS);
  OvQActionPlusInt *lines = actions->showDataAction(OvQActionsMap::MAP_DATA_LINES);
  OvQActionPlusInt *both = actions->showDataAction(OvQActionsMap::MAP_DATA_POINTS_AND_LINES);
  EXPECT_TRUE(points->isEnabled());
  EXPECT_FALSE(lines->isEnabled());
  EXPECT_TRUE(both->isEnabled());
  EXPECT_FALSE(lines->isOn());
  EXPECT_TRUE(both->isOn());
  // The fallback is also written back to the preferences, so that they agree with the action that
  // is shown as on.
  EXPECT_TRUE(prefs->isShowPoints());
  EXPECT_TRUE(prefs->isShowLines());
}

TEST_F(MapActionsTest, ScanTypeActionsUseTheirOwnLayersAndFollowThePreferences)
{
  makeActions();
  OvQActionPlusString *third = actions->showScanTypeAction(QStringLiteral("Third"));
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->isOn());
  EXPECT_EQ(third->getKey(), text("/showThird"));

  third->setOn(false);
  EXPECT_FALSE(prefs->isShowScanType(QStringLiteral("Third")));
  // "Third" has index 2, hence -70 + 2 and -40 + 2. The layers checked afterwards belong to
  // "Laser" (-70) and "Sonar" (-39) and must stay visible.
  EXPECT_FALSE(view->isLayerVisible(-68));
  EXPECT_FALSE(view->isLayerVisible(-38));
  EXPECT_TRUE(view->isLayerVisible(-70));
  EXPECT_TRUE(view->isLayerVisible(-39));

  // With use-preferences a hidden scan type keeps its action's state.
  actions->updateActionsFromPrefs();
  EXPECT_FALSE(third->isOn());
  third->setOn(true);
  EXPECT_TRUE(view->isLayerVisible(-68));

  // Without it every scan type comes back on.
  actions.reset();
  // Changed while no set exists, so that nothing reacts to it before the new set is made.
  prefs->setShowScanType(QStringLiteral("Third"), false);
  makeActions(false);
  third = actions->showScanTypeAction(QStringLiteral("Third"));
  EXPECT_TRUE(third->isOn());
  // The preference is overwritten too, not just ignored, so that it matches the action.
  EXPECT_TRUE(prefs->isShowScanType(QStringLiteral("Third")));
}

TEST_F(MapActionsTest, ScanTypesPastTheTwentiethGetNoLayers)
{
  std::list<std::string> types;
  // Twenty-two types, two more than there are layers for. Twenty scans use -70 to -51 for points
  // and -40 to -21 for lines.
  for (int i = 0; i < 22; ++i)
    types.push_back("scan" + std::to_string(i));
  mapData->lock("test");
  mapData->setScanTypes(types);
  mapData->unlock("test");
  makeActions();
  // The layers just past the scan layers belong to the map.
  view->setLayerVisible(-50, true);
  view->setLayerVisible(-20, true);
  // The last point layer that still belongs to a scan, scan19. It is made visible to check that
  // switching scan20 does not reach it either.
  view->setLayerVisible(-51, true);

  QtMessageCapture capture;
  OvQActionPlusString *last = actions->showScanTypeAction(QStringLiteral("scan20"));
  ASSERT_NE(last, nullptr);
  // Index 20 would give -70 + 20 = -50 and -40 + 20 = -20, which are layers of the map. The set
  // has to warn and leave them alone.
  last->setOn(false);
  EXPECT_TRUE(view->isLayerVisible(-50));
  EXPECT_TRUE(view->isLayerVisible(-20));
  EXPECT_TRUE(view->isLayerVisible(-51));
  EXPECT_TRUE(capture.contains(QStringLiteral("has no layers")));

  OvQActionPlusString *twentieth = actions->showScanTypeAction(QStringLiteral("scan19"));
  // Index 19 is the last one with layers of its own: -51 for points and -21 for lines.
  twentieth->setOn(false);
  EXPECT_FALSE(view->isLayerVisible(-51));
  EXPECT_FALSE(view->isLayerVisible(-21));
}

// --- Mapping ---

TEST_F(MapActionsTest, MappingHidesTheGeneralMapLayersAndTheyComeBackFromThePreferences)
{
  registerItemType(QStringLiteral("Zone"), OvQMapPrototypeMgr::DEFAULT_ON, true);
  // Puts an item on each layer that is checked below. Layers -90, 10 and 40 belong to the general
  // map, while 60 is above them and is where the fixture puts robot layers.
  for (int layer : {-90, 10, 40, 60})
    addPlain(layer, OvQ::DoubleRect{0, 0, 10, 10});
  // Hidden by preference before mapping starts. When mapping ends, the layers must return to their
  // stored state, so this one has to stay hidden instead of being switched on with the rest.
  prefs->setShowMapLayer(40, false);
  makeActions();
  OvQActionPlusString *zone = actions->showDataItemAction(QStringLiteral("Zone"));
  OvQActionPlusString *scan = actions->showScanTypeAction(QStringLiteral("Laser"));
  ASSERT_TRUE(view->isLayerVisible(-70));

  setMapping(true);
  EXPECT_FALSE(view->isLayerVisible(-90));
  EXPECT_FALSE(view->isLayerVisible(10));
  EXPECT_FALSE(view->isLayerVisible(40));
  EXPECT_TRUE(view->isLayerVisible(60));
  // Scans stay unless they are to be hidden while mapping.
  EXPECT_TRUE(view->isLayerVisible(-70));
  // The item types are hidden while mapping, so their actions offer no choice. Scans remain drawn,
  // and so their actions remain usable.
  EXPECT_FALSE(zone->isEnabled());
  EXPECT_TRUE(scan->isEnabled());

  setMapping(false);
  EXPECT_TRUE(view->isLayerVisible(-90));
  EXPECT_TRUE(view->isLayerVisible(10));
  EXPECT_FALSE(view->isLayerVisible(40));
  EXPECT_TRUE(zone->isEnabled());
}

TEST_F(MapActionsTest, HideScansWhenMappingHidesEveryScanLayerUntilEitherIsCleared)
{
  makeActions();
  EXPECT_FALSE(actions->isHideScansWhenMapping());
  actions->setHideScansWhenMapping(true);
  setMapping(true);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_FALSE(view->isLayerVisible(-70 + i)) << i;
    EXPECT_FALSE(view->isLayerVisible(-40 + i)) << i;
  }
  // The update that follows applies the new setting to the layers while mapping is still going on,
  // without waiting for a mapping notice.
  actions->setHideScansWhenMapping(false);
  actions->updateActionsFromPrefs();
  EXPECT_TRUE(view->isLayerVisible(-69));
  EXPECT_TRUE(view->isLayerVisible(-39));

  actions->setHideScansWhenMapping(true);
  actions->updateActionsFromPrefs();
  EXPECT_FALSE(view->isLayerVisible(-69));
  // The setting to hide scans stays on; ending the mapping alone is enough to bring them back.
  setMapping(false);
  EXPECT_TRUE(view->isLayerVisible(-69));
}

// --- Map item types ---

TEST_F(MapActionsTest, OnlyShowableMapDataItemTypesGetActionsFromThePreferences)
{
  // Only the two DEFAULT types leave the user a choice, so only "Wall" and "Marker" get an action.
  // The ALWAYS types are fixed, and "Ordinary" could be switched but is not a map data item.
  registerItemType(QStringLiteral("Wall"), OvQMapPrototypeMgr::DEFAULT_ON, true);
  registerItemType(QStringLiteral("Marker"), OvQMapPrototypeMgr::DEFAULT_OFF, true);
  registerItemType(QStringLiteral("Fixed"), OvQMapPrototypeMgr::ALWAYS_ON, true);
  registerItemType(QStringLiteral("Gone"), OvQMapPrototypeMgr::ALWAYS_OFF, true);
  registerItemType(QStringLiteral("Ordinary"), OvQMapPrototypeMgr::DEFAULT_ON, false);
  // The items are on the map before the set is made, so creating the actions also has to apply the
  // preferences to existing items: "Wall" active, "Marker" not.
  OvQMapLine *wall = addLine(QStringLiteral("Wall"), 20, 0, 0, 100, 0);
  OvQMapLine *marker = addLine(QStringLiteral("Marker"), 20, 0, 0, 100, 0);
  makeActions();

  QStringList made;
  // The main window also holds string actions for other purposes, such as scan types, so the
  // ending of the text picks out the item types.
  for (OvQActionPlusString *action : mainWindow.findChildren<OvQActionPlusString *>())
    if (action->text().endsWith(QStringLiteral(" Items")))
      made << action->getString();
  // Sorted so that the comparison does not depend on the order in which the actions were made.
  made.sort();
  EXPECT_EQ(made, QStringList({QStringLiteral("Marker"), QStringLiteral("Wall")}));

  OvQActionPlusString *wallAction = actions->showDataItemAction(QStringLiteral("Wall"));
  OvQActionPlusString *markerAction = actions->showDataItemAction(QStringLiteral("Marker"));
  EXPECT_TRUE(wallAction->isOn());
  EXPECT_TRUE(wall->isActive());
  EXPECT_FALSE(markerAction->isOn());
  EXPECT_FALSE(marker->isActive());
  EXPECT_EQ(wallAction->toolTip(), text("Hide wall kind items"));

  wallAction->setOn(false);
  EXPECT_FALSE(wall->isActive());
  // Item preferences are looked up together with the prototype manager that knows the type: the
  // map data's for item types, the robot toolkit's for robot layers.
  EXPECT_FALSE(prefs->isShowMapItem(QStringLiteral("Wall"), mapData->getPrototypeMgr()));
  EXPECT_EQ(wallAction->toolTip(), text("Show wall kind items on map"));
}

} // namespace
