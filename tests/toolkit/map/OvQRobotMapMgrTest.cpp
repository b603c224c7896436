/*
 * Drives the manager that puts one robot's items on a map, using a test toolkit registered in the
 * environment and a real map, preferences and prototype registry. A test registers prototypes,
 * stocks the toolkit with data, marks the toolkit initialized and builds a manager, before or
 * after that step depending on the path it wants to take. The manager gets the robot's id and
 * finds the rest through the environment, so the toolkit has to be there first. Results are read
 * back from the map by subject name, from the layer list, from the creation signal and from
 * captured log and Qt messages.
 */
#include "OvQRobotMapMgr.h"

#include "OvQ.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQEnv.h"
#include "OvQMap.h"
#include "OvQMapCamera.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapPolyDots.h"
#include "OvQMapPolyLine.h"
#include "OvQMapPolyPoints.h"
#include "OvQMapRobot.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotData.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace
{

// The layers of the robot's own drawing types.
const int PATH_LAYER = 35;
// The layer values all differ, so a list from itemLayers() tells which kinds of item were made.
// The full list is expected as 50, 60, 51, 35, 70, which is not sorted: it checks the order of
// creation.
const int ROBOT_LAYER = 50;
const int CAMERA_LAYER = 51;
const int DRAWING_LAYER = 60;
const int LOCALIZATION_LAYER = 70;

/// Names the subject as the robot's toolkit names its subjects.
template <class Subject> Subject *named(Subject *subject, const QString &type, const QString &name)
{
  // The name is what item() later searches for. The type may differ from the key a prototype is
  // registered under: the path's subject has type "pathData" and name "path", and its prototype is
  // registered as "path".
  subject->setType(type);
  subject->setName(name);
  return subject;
}

/// One robot on one map: a test toolkit in the environment stocked with the
/// robot's data, a map showing the robot's map data, the map view's
/// preferences and the robot's registry filled with prototypes of the
/// robot's drawing types (robot 50, camera 51, path 35, localization 70,
/// the server's drawings 60 unless a test says otherwise).
class RobotMapMgrTest : public ::testing::Test
{
protected:
  // The toolkit enters the environment under a fresh id before any manager exists, because a
  // manager is given only that id. The map starts on the same map data as the toolkit, so the
  // robot counts as being on this map until a test changes one of the two.
  void SetUp() override
  {
    robotId = OvQEnv::getIt()->getNextRobotId();
    toolkit = new TestRobotToolkit(robotId, QStringLiteral("Rover"));
    OvQEnv::getIt()->addToolkit(toolkit);
    robotMapData = new OvQMapData();
    otherMapData = new OvQMapData();
    toolkit->setMapData(robotMapData);
    map = new OvQMap(robotMapData, nullptr, "robotMap", false, 0);
    prefs = new OvQMapViewUserPrefs(QStringLiteral("/RobotMapMgrTestPrefs"), false);
    registry = toolkit->getPrototypeMgr();
    registerRobotTypes();
  }

  // The order matters. The manager goes first because its destructor takes its items off the map,
  // and the toolkit leaves the environment before it is deleted. A test that deleted the map has
  // set the pointer to null, so deleting it again does nothing.
  void TearDown() override
  {
    manager.reset();
    delete map;
    OvQEnv::getIt()->removeToolkit(robotId);
    delete toolkit;
    // The camera data outlives the toolkit that was handed pointers to it, so it is deleted only
    // after the toolkit is gone.
    for (OvQCameraData *camera : myCameras)
      delete camera;
    delete robotMapData;
    delete otherMapData;
    delete prefs;
    // Objects released with deleteLater() are not destroyed by ordinary event processing outside
    // an event loop. Sending the deferred deletes explicitly keeps them from lingering into the
    // next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
  }

  void registerType(const QString &type, OvQMapCoordItem *prototype, OvQCoordDataSubject *subject,
                    int visibility = OvQMapPrototypeMgr::DEFAULT_ON)
  {
    // A failed assertion here leaves only this helper. The test is marked failed but the calling
    // code runs on.
    ASSERT_TRUE(registry->registerType(type, prototype, subject, type, QString(), QString(),
                                       visibility, false, true));
  }

  void registerRobotTypes()
  {
    // One data object serves both as the prototype's subject and as the registered subject, here
    // and for the types below. It is separate from the data stocked in the toolkit, which is what
    // the finished items must show.
    auto *robotData = new OvQRobotData(robotId, nullptr);
    registerType(QStringLiteral("robot"), new OvQMapRobot(robotData, nullptr, nullptr, ROBOT_LAYER),
                 robotData);
    auto *cameraData = new OvQCameraData(robotId, QStringLiteral("prototype"));
    registerType(QStringLiteral("camera"),
                 new OvQMapCamera(cameraData, nullptr, nullptr, CAMERA_LAYER), cameraData);
    auto *pathData = new OvQRobotAuxPolyData(robotId, nullptr);
    registerType(QStringLiteral("path"), new OvQMapPolyLine(pathData, nullptr, nullptr, PATH_LAYER),
                 pathData);
    auto *locData = new OvQRobotAuxPolyData(robotId, nullptr);
    registerType(QStringLiteral("localization"),
                 new OvQMapPolyPoints(locData, nullptr, nullptr, LOCALIZATION_LAYER), locData);
  }

  /// A server drawing type with its prototype.
  void registerDrawingType(const QString &type, int visibility = OvQMapPrototypeMgr::DEFAULT_ON,
                           int layer = DRAWING_LAYER)
  {
    // The layer is given to the prototype, and the item made from it ends up on that layer. That
    // is how a test places a drawing on layer 10 instead of 60.
    auto *data = new OvQRobotAuxPolyData(robotId, nullptr);
    registerType(type, new OvQMapPolyDots(data, nullptr, nullptr, layer), data, visibility);
  }

  void stockRobotData()
  {
    toolkit->stockRobotData(
        named(new OvQRobotData(robotId, nullptr), QStringLiteral("robotData"), QStringLiteral("robot")));
  }

  /// A drawing the server announced; the toolkit names its data after it.
  void stockDrawing(const QString &name)
  {
    // The name serves as the toolkit's key, the subject's type and the subject's name. It must
    // also equal the type given to registerDrawingType(), or no prototype is found for the
    // drawing.
    toolkit->stockAuxData(name, named(new OvQRobotAuxPolyData(robotId, nullptr), name, name));
  }

  /// Cameras in name order; only those named in withData have camera data.
  void stockCameras(const QStringList &names, const QStringList &withData)
  {
    // The collection lists every camera, while camera data is set separately and only for some. A
    // camera can therefore be known to the toolkit and still have nothing to draw.
    auto *cameras = new OvQCameraCollectionData(robotId, nullptr);
    for (const QString &name : names)
      cameras->addCamera(name, QStringLiteral("PTZ"), name, QStringLiteral("PTZ"));
    toolkit->stockCameraCollectionData(cameras);
    for (const QString &name : withData)
    {
      // Every camera's data gets the subject name "camera", whatever the camera is called.
      // item("camera") therefore cannot tell which camera was chosen; a test has to compare the
      // subject.
      auto *camera = named(new OvQCameraData(robotId, name), QStringLiteral("camera"),
                           QStringLiteral("camera"));
      myCameras.push_back(camera);
      toolkit->setCameraData(name, camera);
    }
  }

  /// Everything the manager can put on the map: the robot, two drawings on
  /// the same layer, three cameras of which the second and third have data,
  /// the path and the localization points.
  void stockEverything()
  {
    // Both drawings use the default layer 60, so a correct layer list holds 60 once although two
    // items lie on it.
    registerDrawingType(QStringLiteral("Obstacles"));
    registerDrawingType(QStringLiteral("Sensors"));
    stockRobotData();
    stockDrawing(QStringLiteral("Obstacles"));
    stockDrawing(QStringLiteral("Sensors"));
    stockCameras({QStringLiteral("camA"), QStringLiteral("camB"), QStringLiteral("camC")},
                 {QStringLiteral("camB"), QStringLiteral("camC")});
    toolkit->stockPathData(named(new OvQRobotAuxPolyData(robotId, nullptr),
                                 QStringLiteral("pathData"), QStringLiteral("path")));
    toolkit->stockLocalizationData(named(new OvQRobotAuxPolyData(robotId, nullptr),
                                         QStringLiteral("locData"), QStringLiteral("localization")));
  }

  /// Marks the toolkit initialized and delivers initialized().
  void initToolkit()
  {
    // The signal arrives through posted events, so setting the flag alone is not enough for a
    // manager that is already waiting. A manager built afterwards finds the toolkit initialized
    // and makes its robot item in its constructor.
    toolkit->setInit(true);
    processPostedEvents();
  }

  // The fixture keeps ownership and the returned pointer is only a convenience. It dangles once
  // the manager is reset.
  OvQRobotMapMgr *makeManager(bool isAlwaysOn = false, bool isItemsSelectable = true)
  {
    manager = std::make_unique<OvQRobotMapMgr>(robotId, map, prefs, nullptr, "robotMapMgr",
                                               isAlwaysOn, isItemsSelectable);
    return manager.get();
  }

  /// The robot's item on the map whose subject has the name.
  OvQMapCoordItem *item(const QString &subjectName)
  {
    // The result is null when the map holds no such item, which tests use to check that nothing
    // was made.
    return map->findItem(subjectName, QString(), robotId);
  }

  /// Whether the robot's item of that subject is on the map and visible.
  bool isShown(const QString &subjectName)
  {
    // A missing item also counts as not shown. Where a test needs the item to exist but be hidden,
    // it has to check item() for null as well.
    OvQMapCoordItem *found = item(subjectName);
    return found != nullptr && found->isVisible();
  }

  // Inside EXPECT_EQ a bare braced list would be split at its commas by the preprocessor. The
  // parentheses of this call keep the list together as one macro argument.
  static QList<int> layers(std::initializer_list<int> values) { return QList<int>(values); }

  /// The coordinate items on the map: the map is their Qt parent.
  int itemsOnMap() const
  {
    // Counting the map's direct children finds duplicates too, which a lookup by name would not
    // reveal.
    return map->findChildren<OvQMapCoordItem *>(QString(), Qt::FindDirectChildrenOnly).size();
  }

  // These are the subject names of what stockEverything() provides besides the robot. "camera"
  // stands once although three cameras are stocked, since one camera item at most is expected.
  QStringList auxNames() const
  {
    return {QStringLiteral("Obstacles"), QStringLiteral("Sensors"), QStringLiteral("camera"),
            QStringLiteral("path"), QStringLiteral("localization")};
  }

  int robotId = 0;
  TestRobotToolkit *toolkit = nullptr; // owned
  OvQMapData *robotMapData = nullptr;  // owned
  OvQMapData *otherMapData = nullptr;  // owned
  OvQMap *map = nullptr;               // owned, unless a test deletes it
  OvQMapViewUserPrefs *prefs = nullptr;
  // Valid only as long as the toolkit lives; the fixture must not delete it.
  OvQMapRobotPrototypeMgr *registry = nullptr; // the toolkit's
  // Held by a smart pointer so that a test can end the manager early and look at what it leaves
  // behind; the reset in TearDown() then does nothing.
  std::unique_ptr<OvQRobotMapMgr> manager;

private:
  // Filled by stockCameras() and emptied by nobody else: these objects are deleted in TearDown().
  std::vector<OvQCameraData *> myCameras;
};

TEST_F(RobotMapMgrTest, NormalRobotGetsOnlyItsRobotItemWhenTheToolkitIsInitialized)
{
  stockEverything();
  makeManager();
  // Connected while the toolkit is still uninitialized, so the announcement made during
  // initToolkit() is counted.
  QSignalSpy created(manager.get(), &OvQRobotMapMgr::robotMapItemsCreated);
  EXPECT_EQ(manager->robotItem(), nullptr);
  EXPECT_TRUE(manager->itemLayers().isEmpty());

  // The manager was built first, so this takes the path through the signal. Only the robot item
  // may appear, although data for all the other items is stocked as well.
  initToolkit();

  ASSERT_NE(manager->robotItem(), nullptr);
  EXPECT_EQ(manager->robotItem(), map->findRobotItem(robotId));
  EXPECT_EQ(manager->robotItem()->map(), map);
  EXPECT_EQ(manager->robotItem()->layer(), ROBOT_LAYER);
  EXPECT_TRUE(manager->robotItem()->isVisible());
  EXPECT_TRUE(manager->robotItem()->isEnabled());
  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER}));
  for (const QString &name : auxNames())
    EXPECT_EQ(item(name), nullptr) << qPrintable(name);
  ASSERT_EQ(created.count(), 1);
  EXPECT_EQ(created.at(0).at(0).toInt(), robotId);

  // A second initialization makes nothing more and says nothing more.
  toolkit->setInit(false);
  initToolkit();
  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER}));
  EXPECT_EQ(created.count(), 1);
}

TEST_F(RobotMapMgrTest, AuxItemsAreMadeWhenFirstShownInTheToolkitsOrder)
{
  stockEverything();
  initToolkit();
  makeManager(); // initialized already: the robot item comes at once
  ASSERT_NE(manager->robotItem(), nullptr);
  // The robot item was made in the constructor, before this spy existed. The count of 0 further
  // down therefore says that making the other items later is not announced.
  QSignalSpy created(manager.get(), &OvQRobotMapMgr::robotMapItemsCreated);

  manager->setAuxItemsVisible(true);

  EXPECT_TRUE(manager->isAuxItemsVisible());
  // Robot, drawings (both on 60), camera, path, localization; each layer once.
  EXPECT_EQ(manager->itemLayers(),
            layers({ROBOT_LAYER, DRAWING_LAYER, CAMERA_LAYER, PATH_LAYER, LOCALIZATION_LAYER}));
  for (const QString &name : auxNames())
  {
    OvQMapCoordItem *auxItem = item(name);
    ASSERT_NE(auxItem, nullptr) << qPrintable(name);
    EXPECT_EQ(auxItem->map(), map) << qPrintable(name);
    EXPECT_TRUE(auxItem->isVisible()) << qPrintable(name);
    EXPECT_TRUE(auxItem->isEnabled()) << qPrintable(name);
  }
  // Only the first camera with data has an item.
  EXPECT_EQ(itemsOnMap(), 6);
  // camA is listed first but has no data, so the choice falls on camB; camC has data too but comes
  // later. The subject must be the toolkit's own object, not the prototype's.
  EXPECT_EQ(item(QStringLiteral("camera"))->subject(), toolkit->getCameraData(QStringLiteral("camB")));
  EXPECT_EQ(item(QStringLiteral("path"))->subject(), toolkit->getPathData());
  EXPECT_EQ(item(QStringLiteral("Obstacles"))->subject(),
            toolkit->getAuxData(QStringLiteral("Obstacles")));

  // Showing them again makes no second set.
  manager->setAuxItemsVisible(true);
  EXPECT_EQ(itemsOnMap(), 6);
  EXPECT_EQ(created.count(), 0);

  // Hiding keeps the items on the map and only makes them invisible, and the robot item is not
  // affected.
  manager->setAuxItemsVisible(false);
  EXPECT_FALSE(manager->isAuxItemsVisible());
  for (const QString &name : auxNames())
    EXPECT_FALSE(isShown(name)) << qPrintable(name);
  EXPECT_TRUE(manager->robotItem()->isVisible());
}

TEST_F(RobotMapMgrTest, HidingBeforeTheFirstShowMakesNothing)
{
  stockEverything();
  initToolkit();
  makeManager();

  // The items are made on the first request to show them. A request to hide must not trigger that,
  // so the layer list stays at 50 alone.
  manager->setAuxItemsVisible(false);
  EXPECT_FALSE(manager->isAuxItemsVisible());
  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER}));
  // The map data check alone does not make them either.
  manager->updateRobotVisibility();
  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER}));

  manager->setAuxItemsVisible(true);
  EXPECT_TRUE(manager->isAuxItemsVisible());
  for (const QString &name : auxNames())
    EXPECT_TRUE(isShown(name)) << qPrintable(name);
}

TEST_F(RobotMapMgrTest, AlwaysOnManagerMakesEverythingAtOnceAndIgnoresDisableAndHide)
{
  stockEverything();
  initToolkit();
  makeManager(true);
  EXPECT_EQ(manager->itemLayers(),
            layers({ROBOT_LAYER, DRAWING_LAYER, CAMERA_LAYER, PATH_LAYER, LOCALIZATION_LAYER}));
  for (const QString &name : auxNames())
    EXPECT_TRUE(isShown(name)) << qPrintable(name);

  // An always-on manager keeps its state as well as its items: the getters must still answer true
  // after both calls, not just the items look unchanged.
  manager->setEnabled(false);
  EXPECT_TRUE(manager->isEnabled());
  manager->setAuxItemsVisible(false);
  EXPECT_TRUE(manager->isAuxItemsVisible());
  EXPECT_TRUE(manager->robotItem()->isEnabled());
  for (const QString &name : auxNames())
  {
    ASSERT_NE(item(name), nullptr) << qPrintable(name);
    EXPECT_TRUE(item(name)->isVisible()) << qPrintable(name);
    EXPECT_TRUE(item(name)->isEnabled()) << qPrintable(name);
  }
}

TEST_F(RobotMapMgrTest, AlwaysOnManagerAnnouncesItsItemsOnce)
{
  stockEverything();
  makeManager(true);
  // The robot item and all the others are made in the same initialization, yet one signal is
  // expected for the whole set.
  QSignalSpy created(manager.get(), &OvQRobotMapMgr::robotMapItemsCreated);
  initToolkit();
  ASSERT_EQ(created.count(), 1);
  EXPECT_EQ(created.at(0).at(0).toInt(), robotId);
  EXPECT_NE(item(QStringLiteral("localization")), nullptr);
}

TEST_F(RobotMapMgrTest, EnabledStateReachesItemsMadeLater)
{
  stockEverything();
  initToolkit();
  makeManager();

  // The manager has to remember this state, because the other items do not exist yet. They must
  // come out disabled when the first show makes them.
  manager->setEnabled(false);
  EXPECT_FALSE(manager->isEnabled());
  EXPECT_FALSE(manager->robotItem()->isEnabled());

  manager->setAuxItemsVisible(true);
  for (const QString &name : auxNames())
  {
    ASSERT_NE(item(name), nullptr) << qPrintable(name);
    EXPECT_FALSE(item(name)->isEnabled()) << qPrintable(name);
  }

  manager->setEnabled(true);
  EXPECT_TRUE(manager->isEnabled());
  EXPECT_TRUE(manager->robotItem()->isEnabled());
  for (const QString &name : auxNames())
    EXPECT_TRUE(item(name)->isEnabled()) << qPrintable(name);
}

TEST_F(RobotMapMgrTest, OtherMapDataHidesEverythingUntilTheRobotsMapDataComesBack)
{
  stockEverything();
  initToolkit();
  makeManager();
  manager->setAuxItemsVisible(true);
  ASSERT_TRUE(manager->robotItem()->isVisible());

  // The user hides the path meanwhile; nobody applies it yet.
  prefs->setShowMapItem(QStringLiteral("path"), false, registry);

  // The map reports its new data directly, so the items are hidden without any event processing in
  // between.
  map->setMapData(otherMapData, 0);
  EXPECT_FALSE(manager->robotItem()->isVisible());
  for (const QString &name : auxNames())
    EXPECT_FALSE(isShown(name)) << qPrintable(name);
  // The user's wish is kept, and showing them does not help on this map.
  EXPECT_TRUE(manager->isAuxItemsVisible());
  manager->setAuxItemsVisible(true);
  manager->setRobotVisible(true);
  EXPECT_FALSE(manager->robotItem()->isVisible());
  EXPECT_FALSE(isShown(QStringLiteral("Obstacles")));

  // Coming back does more than restore the old state: the preferences are read again. The path was
  // visible before the switch and now stays hidden because its flag was cleared meanwhile.
  map->setMapData(robotMapData, 0);
  EXPECT_TRUE(manager->robotItem()->isVisible());
  for (const QString &name : auxNames())
    EXPECT_EQ(isShown(name), name != QLatin1String("path")) << qPrintable(name);
}

TEST_F(RobotMapMgrTest, ToolkitLoadingAnotherMapMovesTheRobotToIt)
{
  stockRobotData();
  initToolkit();
  makeManager();
  ASSERT_TRUE(manager->robotItem()->isVisible());

  toolkit->setMapData(otherMapData);
  // The toolkit's new map data takes effect through this signal. The map still shows the former
  // data, so robot and map no longer match and the robot disappears until the map follows.
  emit toolkit->mapDataLoaded(QStringLiteral("other.map"), true);
  EXPECT_FALSE(manager->robotItem()->isVisible());

  map->setMapData(otherMapData, 0);
  EXPECT_TRUE(manager->robotItem()->isVisible());
}

TEST_F(RobotMapMgrTest, MapDataNamedAtConstructionIsTheRobots)
{
  stockRobotData();
  initToolkit();
  // This constructor names the robot's map data itself, and that wins over the toolkit's. The map
  // still shows the toolkit's data, so the robot item is made but starts hidden.
  manager = std::make_unique<OvQRobotMapMgr>(robotId, map, otherMapData, prefs);
  ASSERT_NE(manager->robotItem(), nullptr);
  EXPECT_FALSE(manager->robotItem()->isVisible());

  map->setMapData(otherMapData, 0);
  EXPECT_TRUE(manager->robotItem()->isVisible());
}

/// A server drawing's visibility: its registry visibility, the user's
/// choice for it and for its current type, and what comes out with the
/// preferences and the registry, without a registry, and without
/// preferences.
struct VisibilityCase
{
  const char *drawing;
  int visibility;
  int ownChoice;     // -1 none, else the user's show flag for the drawing
  int currentChoice; // -1 none, else the user's show flag for its current type
  // With a registry, always on and always off beat any choice. Otherwise a choice decides, and the
  // registered default applies only if there is none: "Forced" is shown despite the choice 0,
  // "Off" is hidden without one.
  bool isShown;
  // Without a registry only the choices count, and no choice means shown. "Off" becomes visible,
  // "Forced" is hidden by its choice 0 and "Never" is shown by its choice 1.
  bool isShownWithoutRegistry;
};

TEST_F(RobotMapMgrTest, AuxVisibilityFollowsTypeVisibilityAndUserChoices)
{
  using V = OvQMapPrototypeMgr::Visibility;
  const VisibilityCase cases[] = {
      {"Plain", V::DEFAULT_ON, -1, -1, true, true},
      {"PlainHidden", V::DEFAULT_ON, 0, -1, false, false},
      {"Off", V::DEFAULT_OFF, -1, -1, false, true},
      {"OffShown", V::DEFAULT_OFF, 1, -1, true, true},
      {"Forced", V::ALWAYS_ON, 0, -1, true, false},
      {"Never", V::ALWAYS_OFF, 1, -1, false, true},
      // Cumulative layers follow the user's choice for their current layer...
      {"laserCumulative", V::DEFAULT_ON, -1, 0, false, false},
      {"sonarCumulative", V::DEFAULT_ON, 0, 1, true, true},
      {"irCumulative", V::DEFAULT_OFF, -1, 1, true, true},
      // ...unless registered always on or always off.
      {"bumpCumulative", V::ALWAYS_ON, -1, 0, true, false},
      {"cliffCumulative", V::ALWAYS_OFF, -1, 1, false, true},
  };
  stockRobotData();
  for (const VisibilityCase &entry : cases)
  {
    const QString drawing = QString::fromLatin1(entry.drawing);
    registerDrawingType(drawing, entry.visibility);
    stockDrawing(drawing);
    if (entry.ownChoice >= 0)
      prefs->setShowMapItem(drawing, entry.ownChoice != 0, nullptr);
    // The suffix "Cumulative" has 10 letters: "laserCumulative" is cut from 15 characters to
    // "laser" and becomes "laserCurrent". A row that sets currentChoice must therefore have a name
    // with this suffix.
    if (entry.currentChoice >= 0)
      prefs->setShowMapItem(drawing.left(drawing.size() - 10) + QStringLiteral("Current"),
                            entry.currentChoice != 0, nullptr);
  }
  initToolkit();
  makeManager();

  // This call uses the manager's own preferences and registry and also makes the items. The direct
  // calls to applyAuxVisibility() below then only decide again about the same items.
  manager->setAuxItemsVisible(true);
  for (const VisibilityCase &entry : cases)
    EXPECT_EQ(isShown(QString::fromLatin1(entry.drawing)), entry.isShown) << entry.drawing;

  manager->applyAuxVisibility(true, prefs, nullptr);
  for (const VisibilityCase &entry : cases)
    EXPECT_EQ(isShown(QString::fromLatin1(entry.drawing)), entry.isShownWithoutRegistry)
        << entry.drawing;

  // Without preferences every type is allowed.
  manager->applyAuxVisibility(true, nullptr, registry);
  for (const VisibilityCase &entry : cases)
    EXPECT_TRUE(isShown(QString::fromLatin1(entry.drawing))) << entry.drawing;

  // The robot item follows none of it.
  manager->applyAuxVisibility(false, prefs, registry);
  // The overall flag beats every rule: even "Forced", registered as always on, is hidden when it
  // is false.
  for (const VisibilityCase &entry : cases)
    EXPECT_FALSE(isShown(QString::fromLatin1(entry.drawing))) << entry.drawing;
  EXPECT_TRUE(manager->robotItem()->isVisible());
}

TEST_F(RobotMapMgrTest, DrawingWithoutPrototypeOrWithAnUnfitOneIsLoggedAndLeftOut)
{
  stockRobotData();
  registerDrawingType(QStringLiteral("Obstacles"));
  stockDrawing(QStringLiteral("Unregistered"));
  // A camera prototype refuses a drawing's point set.
  auto *cameraData = new OvQCameraData(robotId, QStringLiteral("misfit"));
  // The type is registered, so the lookup succeeds and the failure comes later, when the prototype
  // is cloned for the drawing's data. That is why its log line differs from the one for the
  // unregistered drawing.
  registerType(QStringLiteral("Misfit"),
               new OvQMapCamera(cameraData, nullptr, nullptr, CAMERA_LAYER), cameraData);
  stockDrawing(QStringLiteral("Misfit"));
  stockDrawing(QStringLiteral("Obstacles"));
  initToolkit();
  makeManager();

  // Capturing starts after the robot item was made, so the counts cover only the creation of the
  // drawings.
  LogCapture log;
  manager->setAuxItemsVisible(true);

  const std::string prefix = OvQ::getRobotLogPrefix(robotId);
  EXPECT_EQ(log.count(prefix +
                      "OvQRobotMapMgr::createMapItem(Unregistered) failed, no prototype or no subject"),
            1u)
      << log.text();
  EXPECT_EQ(log.count("OvQRobotMapMgr::createMapItem(Misfit) clone error"), 1u) << log.text();
  EXPECT_EQ(item(QStringLiteral("Unregistered")), nullptr);
  EXPECT_EQ(item(QStringLiteral("Misfit")), nullptr);
  // The good drawing must still appear: one failed item does not stop the creation of the others.
  EXPECT_TRUE(isShown(QStringLiteral("Obstacles")));
  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER, DRAWING_LAYER}));
}

TEST_F(RobotMapMgrTest, DataTheToolkitLacksGivesNoItemAndNoLogLine)
{
  stockRobotData();
  // Cameras, none with data; no path, localization or drawings.
  stockCameras({QStringLiteral("camA"), QStringLiteral("camB")}, {});
  initToolkit();
  makeManager();

  LogCapture log;
  QtMessageCapture messages;
  manager->setAuxItemsVisible(true);

  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER}));
  // Searching for the bare class name catches any log line of the manager, whatever its wording.
  // Lacking data is a normal state here, unlike a missing prototype.
  EXPECT_EQ(log.count("OvQRobotMapMgr"), 0u) << log.text();
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty())
      << qPrintable(messages.messages().join('\n'));
}

// Here the toolkit has no camera collection at all, not one whose cameras lack data. The path item
// shows that creation goes on past the missing collection.
TEST_F(RobotMapMgrTest, RobotWithoutCameraCollectionGetsNoCameraItem)
{
  stockRobotData();
  toolkit->stockPathData(named(new OvQRobotAuxPolyData(robotId, nullptr), QStringLiteral("pathData"),
                               QStringLiteral("path")));
  initToolkit();
  makeManager();

  LogCapture log;
  manager->setAuxItemsVisible(true);
  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER, PATH_LAYER}));
  EXPECT_EQ(log.count("OvQRobotMapMgr"), 0u) << log.text();
}

TEST_F(RobotMapMgrTest, UnselectableManagerMakesUnselectableItems)
{
  stockEverything();
  initToolkit();
  makeManager(false, false);
  manager->setAuxItemsVisible(true);
  EXPECT_FALSE(manager->robotItem()->isSelectable());
  for (const QString &name : auxNames())
    EXPECT_FALSE(item(name)->isSelectable()) << qPrintable(name);
}

TEST_F(RobotMapMgrTest, FirstTypedItemSkipsItemsWhoseSubjectHasNoType)
{
  registerDrawingType(QStringLiteral("Obstacles"));
  // Stocked without named(), so the type stays empty. The robot item is still made, but
  // firstTypedItem() has to pass over it and returns null until a typed item exists.
  toolkit->stockRobotData(new OvQRobotData(robotId, nullptr)); // no type, no name
  stockDrawing(QStringLiteral("Obstacles"));
  initToolkit();
  makeManager();
  ASSERT_NE(manager->robotItem(), nullptr);
  EXPECT_EQ(manager->firstTypedItem(), nullptr);

  manager->setAuxItemsVisible(true);
  EXPECT_EQ(manager->firstTypedItem(), item(QStringLiteral("Obstacles")));
}

TEST_F(RobotMapMgrTest, DestructionTakesTheItemsOffTheMapAndDeletesThem)
{
  stockEverything();
  initToolkit();
  makeManager();
  manager->setAuxItemsVisible(true);
  // A QPointer becomes null when its object is deleted, so the items can be checked after the
  // manager is gone without touching freed memory.
  std::vector<QPointer<OvQMapCoordItem>> made;
  made.emplace_back(manager->robotItem());
  for (const QString &name : auxNames())
    made.emplace_back(item(name));

  QtMessageCapture messages;
  manager.reset();

  for (const QPointer<OvQMapCoordItem> &entry : made)
    EXPECT_TRUE(entry.isNull());
  EXPECT_EQ(map->findRobotItem(robotId), nullptr);
  EXPECT_EQ(itemsOnMap(), 0);
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty())
      << qPrintable(messages.messages().join('\n'));
}

TEST_F(RobotMapMgrTest, MapDeletedFirstLeavesTheManagerHarmless)
{
  stockEverything();
  initToolkit();
  makeManager();
  manager->setAuxItemsVisible(true);
  QPointer<OvQMapRobot> robot = manager->robotItem();

  // The map is the items' Qt parent and deletes them with itself, while the manager lives on with
  // nothing left to manage.
  delete map;
  map = nullptr;
  EXPECT_TRUE(robot.isNull()); // it went with the map
  EXPECT_EQ(manager->robotItem(), nullptr);

  QtMessageCapture messages;
  manager->setEnabled(false);
  manager->setAuxItemsVisible(true);
  manager->setRobotVisible(true);
  manager->updateRobotVisibility();
  EXPECT_EQ(manager->firstTypedItem(), nullptr);
  EXPECT_TRUE(manager->itemLayers().isEmpty());
  // The toolkit still has the path data and the prototype is still registered, so the null result
  // comes from the missing map alone.
  EXPECT_EQ(manager->createMapItem(QStringLiteral("path"), toolkit->getPathData()), nullptr);
  manager.reset();
  // The failed check is reported as a Qt message and the call returns, so the test can run through
  // all the calls and look for the message at the end.
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myMapPtr\"")));
}

TEST_F(RobotMapMgrTest, DrawingOnAMapLayerThatTheMapEmptiesIsSkippedAfterwards)
{
  // A server may put a drawing on a map layer; the map deletes such items
  // when it gets other map data.
  registerDrawingType(QStringLiteral("Floor"), OvQMapPrototypeMgr::DEFAULT_ON, 10);
  stockRobotData();
  stockDrawing(QStringLiteral("Floor"));
  initToolkit();
  makeManager();
  manager->setAuxItemsVisible(true);
  QPointer<OvQMapCoordItem> floor = item(QStringLiteral("Floor"));
  ASSERT_FALSE(floor.isNull());
  EXPECT_EQ(floor->layer(), 10);

  map->setMapData(otherMapData, 0);
  EXPECT_TRUE(floor.isNull());

  QtMessageCapture messages;
  // The manager made an item that the map has since deleted. Each of these calls goes over its
  // items and has to skip the lost one while still reaching the robot item, which ends up visible
  // and disabled.
  manager->setEnabled(false);
  manager->setAuxItemsVisible(true);
  map->setMapData(robotMapData, 0);
  EXPECT_TRUE(manager->robotItem()->isVisible());
  EXPECT_FALSE(manager->robotItem()->isEnabled());
  EXPECT_EQ(manager->itemLayers(), layers({ROBOT_LAYER}));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"item != NULL\"")));
  manager.reset();
  EXPECT_EQ(map->findRobotItem(robotId), nullptr);
}

TEST_F(RobotMapMgrTest, ManagerWithoutRobotOrToolkitDoesNothing)
{
  stockEverything();
  initToolkit();
  // The id is taken from the environment but no toolkit is added under it, so it is a well-formed
  // id that leads nowhere.
  const int missingId = OvQEnv::getIt()->getNextRobotId();
  struct Case
  {
    int id;
    const char *assertion;
  } cases[] = {{OvQ::NULL_ROBOT_ID, "ASSERT: \"robotId != OvQ::NULL_ROBOT_ID\""},
               {missingId, "ASSERT: \"toolkit != NULL\""}};
  for (const Case &entry : cases)
  {
    QtMessageCapture messages;
    OvQRobotMapMgr idle(entry.id, map, prefs);
    QSignalSpy created(&idle, &OvQRobotMapMgr::robotMapItemsCreated);
    processPostedEvents();
    EXPECT_TRUE(messages.contains(QString::fromLatin1(entry.assertion)))
        << entry.id << ": " << qPrintable(messages.messages().join('\n'));
    // The manager keeps the id it was given even if it cannot use it.
    EXPECT_EQ(idle.robotId(), entry.id);
    EXPECT_EQ(idle.robotItem(), nullptr);
    EXPECT_TRUE(idle.itemLayers().isEmpty());
    EXPECT_EQ(created.count(), 0);
  }
  // The fixture's own robot was stocked and initialized throughout, so an item here would mean
  // that a manager had picked up a robot it was not made for.
  EXPECT_EQ(map->findRobotItem(robotId), nullptr);
}

} // namespace
