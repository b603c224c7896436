/*
 * Shows one map at a time in a single view and keeps a record for each named map it has built: the
 * map, one manager per robot on it, and the centre and zoom last used. setRobotId() switches the
 * robot and passes its map name to handleMapDataLoaded(), which builds or reuses the record and
 * hands the map to showMap(). showMap() stores the view of the map being left, swaps the maps,
 * then fits, restores or centres on the robot. Without map data the view shows the empty myMap,
 * whose manager lives outside the records. Signals from the environment and the map data keep the
 * records in step as robots and maps come and go.
 */
#include "CorvanPaneMap.h"

#include "CorvanMainWindow.h"
#include "CorvanMapViewModeManager.h"
#include "CorvanMapViewMouseGoToGoalHandler.h"
#include "OvFunctor.h"
#include "OvQArrowKeys.h"
#include "OvQAssert.h"
#include "OvQAuxTextTable.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapRobot.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQMapViewShowInitialHandler.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQMessageBox.h"
#include "OvQRobotBox.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotMapMgr.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteData.h"
#include "OvQTaskListData.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPalette>
#include <QSplitter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace
{
/// The share of the view a map fills when it is fitted.
constexpr double FIT_RATIO = 0.95;
/// The share of the view the show-initial handler fits after a map data
/// initialization.
constexpr double INIT_FIT_RATIO = 0.9;
/// Half the side of the box around a found single point, in mm.
constexpr double FOUND_POINT_MARGIN = 200.0;
/// The least height in pixels of what a find brings into view.
constexpr double FOUND_MIN_PIXELS = 22.0;
/// The least size in pixels of a robot the view is centred on.
constexpr double ROBOT_MIN_PIXELS = 12.0;

// For a non-null string the result points into the caller's buffer, so the buffer must outlive the
// last use of the pointer and must not be refilled before then. A null string gives "NULL", an
// empty one gives "".
const char *latin1OrNull(const QString &text, QByteArray *buffer)
{
  if (text.isNull())
    return "NULL";
  *buffer = text.toLatin1();
  return buffer->constData();
}

// The find slots take an all-zero rect as nothing to show. A single point at the origin is not
// caught by this, because coordRect() widens it to -200..200 on both axes.
bool isAllZero(const OvQ::DoubleRect &rect)
{
  return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

/// The point's box of ±200 mm, or the bounding box of several points; all
/// zero for a subject without points.
OvQ::DoubleRect coordRect(OvQCoordDataSubject *coordData)
{
  if (coordData->numPoints() == 1)
  {
    // One point has no extent to zoom to, so it gets a margin: the point (1000, -500) gives left
    // 800, top -700, right 1200, bottom -300.
    const QPoint point = coordData->point(0);
    return OvQ::DoubleRect{point.x() - FOUND_POINT_MARGIN, point.y() - FOUND_POINT_MARGIN,
                           point.x() + FOUND_POINT_MARGIN, point.y() + FOUND_POINT_MARGIN};
  }
  return coordData->boundingRect();
}

/// The icon folder's copy of a help image: the rich text reads local files
/// by path, so the image is named by its full path when it exists.
QString helpImage(const QString &fileName)
{
  // When the file is absent the bare name goes back, so the help text still gets an image
  // reference, only one without a folder.
  const QString path = OvQEnv::getIt()->getIconPath() + QStringLiteral("cursors/") + fileName;
  return QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : fileName;
}
} // namespace

// ---- records ---------------------------------------------------------------------

CorvanPaneMap::MapInfo::~MapInfo()
{
  // The managers were created on this map, so they go before it. The map is null in a record whose
  // map data was deleted or whose build was dropped.
  deleteRobotMapMgrs();
  if (myMap != nullptr)
    myMap->destroy();
  myMap = nullptr;
}

// Empties the record before the first manager is deleted: whatever a deletion sets off then finds
// no pointer to a dying manager, and the loop runs over a copy that nobody else can change.
void CorvanPaneMap::MapInfo::deleteRobotMapMgrs()
{
  const std::map<int, OvQRobotMapMgr *> managers = myRobotMapMgrs;
  myRobotMapMgrs.clear();
  for (const auto &entry : managers)
    delete entry.second;
}

// A lookup that never adds a record, unlike the operator[] in handleMapDataLoaded(). A record can
// exist while its map is null, so callers check both.
CorvanPaneMap::MapInfo *CorvanPaneMap::findMapInfo(const QString &mapName)
{
  auto found = myMapInfos.find(OvQMapId(mapName));
  return found != myMapInfos.end() ? found->second.get() : nullptr;
}

// ---- construction ----------------------------------------------------------------

CorvanPaneMap::CorvanPaneMap(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent,
                             const char *name, Qt::WindowFlags flags)
  : CorvanMainSplitterPane(robotId, mainWindowPrefs, parent, name != nullptr ? name : "Map Pane", flags, true)
{
  // The pane stays disabled until setRobotId() ends with a robot id other than 0.
  setEnabled(false);

  mySplitter = new QSplitter(Qt::Vertical, this);
  mySplitter->setChildrenCollapsible(true);
  // Two pixels slimmer than the style's handle, but at least one: a style width of 6 gives 4, a
  // width of 2 gives 1.
  mySplitter->setHandleWidth(std::max(1, style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this) - 2));

  // The empty map, built without map data. It never enters myMapInfos, so code that needs a record
  // has to check for map data first.
  myMap = new OvQMap(nullptr, this, nullptr, false, 255);

  myMapView = new OvQMapView(myMap, mySplitter);
  // Extra height goes to the view ahead of splitter widgets left at the default stretch of 0.
  mySplitter->setStretchFactor(mySplitter->indexOf(myMapView), 1);
  QPalette palette = myMapView->palette();
  palette.setColor(myMapView->backgroundRole(), Qt::white);
  palette.setColor(myMapView->foregroundRole(), Qt::black);
  myMapView->setPalette(palette);
  myMapView->setLineTypeColor(0, Qt::gray);
  myMapView->resize(300, 300);
  myMapView->zoomAbout(OvQ::DoublePoint{0, 0}, 0.05);
  myMapView->userPrefs(true);

  if (OvQArrowKeys *arrowKeys = OvQArrowKeys::getIt())
    arrowKeys->addArrowKeyWidget(OvQArrowKeys::MAP_MODE, myMapView);

  // The pane keeps ownership; setIt() receives only the plain pointer.
  myModeManager = std::make_unique<CorvanMapViewModeManager>(robotId, myMapView);
  CorvanMapViewModeManager::setIt(myModeManager.get());

  myMapView->connectSignal(SIGNAL(trackingRobotChanged()),
                           new OvFunctor1C<CorvanPaneMap, QObject *>(this, &CorvanPaneMap::handleTrackingRobotChanged));
  connect(myMapView, SIGNAL(resized(int, int)), this, SLOT(handleMapViewResized(int, int)));
  connect(myMapView, SIGNAL(insufficientResources()), this, SLOT(handleInsufficientResources()));

  createSeparator();

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  // Without a toolkit the constructor ends here: the view and its modes exist, but the details,
  // the help text and the environment connections below are not set up.
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  createDetails(robotId);
  createWhatsThis(robotId);
  OvQEnv *env = OvQEnv::getIt();
  env->addRobotIdListener(this);
  connect(env, SIGNAL(robotToolkitShutdown(int, const QString &)), this,
          SLOT(handleRobotToolkitShutdown(int, const QString &)));
  // The signal comes before the map data goes, which gives the pane the time to take the map out
  // of the view and destroy it.
  connect(env, SIGNAL(aboutToDeleteMapData(const QString &)), this, SLOT(handleAboutToDeleteMapData(const QString &)));
}

CorvanPaneMap::~CorvanPaneMap()
{
  // The view's functor calls back into the pane; the mode manager's handlers
  // hold the view. Both go before the view does.
  myMapView->disconnectSignal(SIGNAL(trackingRobotChanged()), nullptr, true);
  myModeManager.reset();
  myShowInitialHandler.reset();
  delete myNullMapRobotMapMgr.data();
  // The view forgets the map it shows before the maps go.
  myMapView->setMap(nullptr);
  // Each record's destructor deletes its managers and then destroys its map.
  myMapInfos.clear();
}

// ---- identity ------------------------------------------------------------------------

int CorvanPaneMap::paneId() const
{
  return CorvanMainWindow::MAP_PANE;
}

QString CorvanPaneMap::caption() const
{
  return tr("&Map");
}

QString CorvanPaneMap::iconDir() const
{
  return QStringLiteral("map/");
}

QString CorvanPaneMap::iconFile() const
{
  return QStringLiteral("map.png");
}

OvQMapView *CorvanPaneMap::mapView()
{
  return myMapView;
}

OvQRobotMapMgr *CorvanPaneMap::nullMapRobotMapMgr() const
{
  return myNullMapRobotMapMgr.data();
}

CorvanMapViewModeManager *CorvanPaneMap::modeManager() const
{
  return myModeManager.get();
}

// Null for an unknown name, and also for a record whose map is still being built or has been
// deleted.
OvQMap *CorvanPaneMap::findMap(const QString &mapName)
{
  MapInfo *info = findMapInfo(mapName);
  return info != nullptr ? info->myMap : nullptr;
}

OvQRobotMapMgr *CorvanPaneMap::findRobotMapMgr(const QString &mapName, int robotId)
{
  MapInfo *info = findMapInfo(mapName);
  if (info == nullptr)
    return nullptr;
  // Uses find() so that asking for a robot without a manager does not leave a null entry in the
  // record, on which updateRobotMapMgrs() would assert.
  auto found = info->myRobotMapMgrs.find(robotId);
  return found != info->myRobotMapMgrs.end() ? found->second : nullptr;
}

// ---- current robot ---------------------------------------------------------------------

void CorvanPaneMap::setRobotId(int robotId)
{
  // Id 0 stands for no robot, so no toolkit is looked up for it.
  OvQRobotToolkit *oldToolkit = myRobotId != 0 ? OvQRobotToolkit::getIt(myRobotId) : nullptr;
  OvQRobotToolkit *newToolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;

  OvQMapData *oldMapData = nullptr;
  if (oldToolkit != nullptr)
  {
    oldMapData = oldToolkit->getMapData();
    // Drops all connections from the old toolkit to the pane, the one to handleMapDataLoaded()
    // among them. This must come before the getMapData() call below: when the same id is set
    // again, both toolkits are the same object and a later disconnect would remove the fresh
    // connection too.
    disconnect(oldToolkit, nullptr, this, nullptr);
  }
  OvQMapData *newMapData = nullptr;
  if (newToolkit != nullptr)
    newMapData = newToolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));

  // Another map: the pane is cleared first, which also stores the view of
  // the map left.
  if (oldMapData != newMapData && robotId != 0)
    setRobotId(0);

  // Has to be set before handleMapDataLoaded() runs, which reads it to choose the toolkit and the
  // manager, and through updateRobotMapMgrs() to tell the current robot from the others.
  myRobotId = robotId;
  if (myModeManager)
    myModeManager->setRobotId(robotId);

  QByteArray nameBuffer;
  if (robotId != 0)
  {
    if (!OVQ_ASSERT(newToolkit != NULL))
      return;
    if (myRobotBox != nullptr)
      myRobotBox->setRobotData(newToolkit->getRobotData());
    updateCustomTables();
    // A robot without map data passes on a null name.
    const QString mapName = newMapData != nullptr ? newMapData->mapId().idText() : QString();
    qDebug("%sCorvanPaneMap::setRobotId(%i) about to call handleMapDataLoaded for %s",
           OvQ::getRobotLogPrefix(robotId), robotId, latin1OrNull(mapName, &nameBuffer));
    // The slot is called directly as well, so that map data the toolkit already has is shown now
    // and not only after a later load.
    handleMapDataLoaded(mapName, false);
  }
  else
  {
    if (myRobotBox != nullptr)
      myRobotBox->setRobotData(nullptr);
    // The tables still show the robot being left, so their data is taken away before the pane is
    // disabled.
    for (const QPointer<OvQAuxTextTable> &table : std::as_const(myCustomTables))
    {
      OvQAuxTextTable *textTable = table.data();
      if (OVQ_ASSERT(textTable != NULL))
        textTable->setTextData(nullptr);
    }
    qDebug("%sCorvanPaneMap::setRobotId(%i) about to call handleMapDataLoaded for %s",
           OvQ::getRobotLogPrefix(robotId), robotId, "NULL");
    // myRobotId is already 0 here, so no manager is made for the empty map.
    handleMapDataLoaded(QString(), false);
  }
  setEnabled(robotId != 0);
}

void CorvanPaneMap::setInitialFocus()
{
  // Key presses, such as the arrow keys that pan the map, go to the widget with the focus.
  myMapView->setFocus();
}

// ---- maps --------------------------------------------------------------------------------

void CorvanPaneMap::handleMapDataLoaded(const QString &mapName, bool isLoaded)
{
  // A nested call is logged but not held back: it runs in full.
  if (myIsLoading)
    qDebug("CorvanPaneMap::handleMapDataLoaded() already loading map data");
  myIsLoading = true;

  OvQMapData *mapData = OvQEnv::getIt()->getMapData(OvQMapId(mapName));
  // This manager belongs to the robot that was shown on the empty map before. A new one is made
  // only if there is still no map data and a robot is set.
  delete myNullMapRobotMapMgr.data();

  if (mapData == nullptr)
  {
    if (myRobotId != 0)
      myNullMapRobotMapMgr = createRobotMapMgr(myRobotId, myMap);
    showMap(myMap);
    myIsLoading = false;
    return;
  }

  QByteArray nameBuffer;
  const char *nameText = latin1OrNull(mapName, &nameBuffer);
  // operator[] adds an empty slot for a name not met before, hence the test that follows. The
  // record lives on the heap, so info stays valid even if other records are added while the map is
  // being built.
  std::unique_ptr<MapInfo> &slot = myMapInfos[OvQMapId(mapName)];
  if (!slot)
    slot = std::make_unique<MapInfo>();
  MapInfo *info = slot.get();

  // A finished map is reused as it is. Its managers need no rebuild, since the robotAdded and
  // robotRemoved connections made with the map keep them up to date.
  if (info->myMap != nullptr)
  {
    qDebug("CorvanPaneMap::handleMapDataLoaded(%i) map %s already created", isLoaded, nameText);
  }
  else
  {
    // Building the map may process events, a deletion of its map data
    // among them: the guard and the record's flag tell. A new build starts
    // with both flags clear, so a map deleted before can be shown again.
    QPointer<OvQMapData> mapDataPtr(mapData);
    info->myIsDeleted = false;
    info->myIsCreating = true;
    OvQMap *map = new OvQMap(mapData, this, nullptr, false, 255);
    info->myIsCreating = false;
    // Two signs of a deletion during the build: the guard is null once the map data object is
    // gone, and the flag is set by handleAboutToDeleteMapData(), which runs before that. Either
    // way the new map refers to data that must not be used, so it is destroyed and never entered
    // in the record.
    if (mapDataPtr.isNull() || info->myIsDeleted)
    {
      qDebug("CorvanPaneMap::handleMapDataLoaded() map data deleted during map construction");
      map->destroy();
      myIsLoading = false;
      return;
    }
    // Only from here on do findMap() and the robot slots see the map.
    info->myMap = map;

    // Managers for the robots already on the map; those that join later come through
    // handleRobotAddedToMapData().
    const QList<int> robotIds = mapData->robotIds();
    for (int robotId : robotIds)
    {
      OvQRobotMapMgr *robotMapMgr = createRobotMapMgr(robotId, map);
      const QByteArray robotName = OvQEnv::getIt()->getRobotName(robotId).toLatin1();
      qDebug("CorvanPaneMap::handleMapDataLoaded(%s) created robot map mgr for %s (%i)", nameText,
             robotName.constData(), robotId);
      // No manager comes back for id 0 or for a robot without a toolkit. The robot is skipped, so
      // that the record holds no null entry.
      if (robotMapMgr == nullptr)
        continue;
      // The record keeps one manager per robot. One that is already entered for this id is deleted
      // before the new one takes its place, as overwriting the pointer alone would leak it.
      auto existing = info->myRobotMapMgrs.find(robotId);
      if (existing != info->myRobotMapMgrs.end() && existing->second != robotMapMgr)
        delete existing->second;
      info->myRobotMapMgrs[robotId] = robotMapMgr;
    }
    // Qt::UniqueConnection keeps the slot from running twice per signal if a map is built again
    // for the same map data object.
    connect(mapData, SIGNAL(robotAdded(const QString &, int)), this,
            SLOT(handleRobotAddedToMapData(const QString &, int)), Qt::UniqueConnection);
    connect(mapData, SIGNAL(robotRemoved(const QString &, int)), this,
            SLOT(handleRobotRemovedFromMapData(const QString &, int)), Qt::UniqueConnection);
  }

  if (OVQ_ASSERT(info->myMap != NULL))
  {
    // Only the map of the current robot goes into the view. A load that concerns another map just
    // fills its record, and the user's view does not jump.
    OvQRobotToolkit *toolkit = myRobotId != 0 ? OvQEnv::getIt()->getToolkit(myRobotId) : nullptr;
    OvQMapData *currentMapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
    if (currentMapData != nullptr && currentMapData == info->myMap->mapData())
      showMap(info->myMap);
  }
  myIsLoading = false;
}

// Returns null for id 0, a null map or a robot without a toolkit, so the result needs a check. The
// caller stores it in a record or in myNullMapRobotMapMgr, from where it is later deleted.
OvQRobotMapMgr *CorvanPaneMap::createRobotMapMgr(int robotId, OvQMap *map)
{
  if (robotId == 0)
    return nullptr;
  if (map == nullptr)
  {
    qDebug("CorvanPaneMap::createRobotMapMgr(%i) null map", robotId);
    return nullptr;
  }
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return nullptr;
  OvQMapViewUserPrefs *viewPrefs = myMapView != nullptr ? myMapView->userPrefs() : nullptr;
  return new OvQRobotMapMgr(robotId, map, viewPrefs, this, nullptr, toolkit->isCentralServer(), true);
}

void CorvanPaneMap::handleRobotAddedToMapData(const QString &mapName, int robotId)
{
  QByteArray nameBuffer;
  const char *nameText = latin1OrNull(mapName, &nameBuffer);
  const QByteArray robotName = OvQEnv::getIt()->getRobotName(robotId).toLatin1();
  qDebug("CorvanPaneMap::handleRobotAddedToMapData() map %s robot %s (%i)", nameText, robotName.constData(),
         robotId);
  MapInfo *info = findMapInfo(mapName);
  if (info != nullptr && info->myMap != nullptr)
  {
    // A robot that was on the map when it was built already has a manager, which is kept; writing
    // a second one over it would leak the first.
    if (info->myRobotMapMgrs.find(robotId) == info->myRobotMapMgrs.end())
    {
      OvQRobotMapMgr *robotMapMgr = createRobotMapMgr(robotId, info->myMap);
      qDebug("CorvanPaneMap::handleRobotAddedToMapData(%s) created robot map mgr for %s (%i)", nameText,
             robotName.constData(), robotId);
      if (robotMapMgr != nullptr)
        info->myRobotMapMgrs[robotId] = robotMapMgr;
    }
    else
    {
      qDebug("CorvanPaneMap::handleRobotAddedToMapData() robot %s (%i) is already on map %s",
             robotName.constData(), robotId, nameText);
    }
  }
  else
  {
    qDebug("CorvanPaneMap::handleRobotAddedToMapData() cannot find map %s to add robot %s (%i)", nameText,
           robotName.constData(), robotId);
  }
  // Gives a new manager its enabled and visible state. It also runs when the robot already had a
  // manager, which only sets the same states again.
  updateRobotMapMgrs(mapName, true);
}

void CorvanPaneMap::handleRobotRemovedFromMapData(const QString &mapName, int robotId)
{
  QByteArray nameBuffer;
  const char *nameText = latin1OrNull(mapName, &nameBuffer);
  const QByteArray robotName = OvQEnv::getIt()->getRobotName(robotId).toLatin1();
  qDebug("CorvanPaneMap::handleRobotRemovedFromMapData() map %s robot %s (%i)", nameText,
         robotName.constData(), robotId);
  MapInfo *info = findMapInfo(mapName);
  if (info != nullptr)
  {
    auto found = info->myRobotMapMgrs.find(robotId);
    if (found != info->myRobotMapMgrs.end())
    {
      OvQRobotMapMgr *robotMapMgr = found->second;
      // The entry goes before the manager does, so that a lookup during the deletion cannot return
      // it. The pointer is copied first because erase() ends the life of the iterator.
      info->myRobotMapMgrs.erase(found);
      delete robotMapMgr;
    }
    else
    {
      qDebug("CorvanPaneMap::handleRobotRemovedFromMapData() robot %s (%i) is not on map %s",
             robotName.constData(), robotId, nameText);
    }
  }
  else
  {
    qDebug("CorvanPaneMap::handleRobotRemovedFromMapData() cannot find map %s for robot %s (%i)", nameText,
           robotName.constData(), robotId);
  }
  qDebug("CorvanPaneMap::handleRobotRemovedFromMapData() map %s robot %i completes", nameText, robotId);
}

void CorvanPaneMap::handleAboutToDeleteMapData(const QString &mapName)
{
  QByteArray nameBuffer;
  qDebug("CorvanPaneMap::handleAboutToDeleteMapData(%s)", latin1OrNull(mapName, &nameBuffer));
  MapInfo *info = findMapInfo(mapName);
  // The map is not in the record yet while it is being built: the build
  // drops it when it returns.
  if (info != nullptr && info->myIsCreating)
  {
    // Deletes the managers entered so far and leaves a mark; handleMapDataLoaded() reads the mark
    // when the constructor of the map returns and destroys the map there.
    info->deleteRobotMapMgrs();
    info->myIsDeleted = true;
    return;
  }
  if (!OVQ_ASSERT((info != NULL) && (info->myMap != NULL)))
    return;
  // The view must let go of the map before it is destroyed. showMap() also stores the centre and
  // zoom in the record on the way. The record itself stays, so a map of the same name that is
  // loaded again can return to the view it had.
  if (myMapView->map() == info->myMap)
    showMap(myMap);
  info->deleteRobotMapMgrs();
  info->myMap->destroy();
  // The null pointer tells handleMapDataLoaded() to build the map anew and keeps the record's
  // destructor from destroying it a second time.
  info->myMap = nullptr;
}

void CorvanPaneMap::handleRobotToolkitShutdown(int robotId, const QString &robotName)
{
  // When the whole application shuts down, the manager is left to the pane's destructor.
  if (OvQEnv::getIt()->isShuttingDown())
    return;
  const QByteArray name = robotName.toLatin1();
  qDebug("CorvanPaneMap::handleRobotToolkitShutdown(%i, %s)", robotId, name.constData());
  // Only the empty map's manager is dealt with here. Those in the records go when the map data
  // reports the robot as removed, or together with their map.
  if (myNullMapRobotMapMgr && myNullMapRobotMapMgr->robotId() == robotId)
  {
    qDebug("CorvanPaneMap::handleRobotToolkitShutdown(%i, %s) deleting null robot map mgr", robotId,
           name.constData());
    delete myNullMapRobotMapMgr.data();
  }
}

// Brings all managers of one map in line with the current robot and the wanted visibility. It
// needs a record for the name, so callers must not use it for the empty map.
void CorvanPaneMap::updateRobotMapMgrs(const QString &mapName, bool isVisible)
{
  MapInfo *info = findMapInfo(mapName);
  if (!OVQ_ASSERT(info != NULL))
    return;
  OvQMap *map = info->myMap;
  // Updates stay off while the managers change, so that the map does not redraw for each robot.
  // The loop leaves a robot out with continue and never returns, because a return would leave the
  // updates off.
  if (map != nullptr)
    map->setUpdatesEnabled(false);
  const bool isUnnamed = OvQ::isStringEmpty(mapName);
  QByteArray nameBuffer;
  for (const auto &entry : info->myRobotMapMgrs)
  {
    const int robotId = entry.first;
    OvQRobotMapMgr *robotMapMgr = entry.second;
    if (!OVQ_ASSERT(robotMapMgr != NULL))
      continue;
    const bool isCurrent = robotId == myRobotId;
    // A named map shows all its robots, an unnamed one only the current robot. With robots 3 and 5
    // and 3 current, a named map shows both and an unnamed one just 3. The auxiliary items below
    // follow the current robot in both cases.
    const bool isShown = isUnnamed ? isVisible && isCurrent : isVisible;
    OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
    // The prototype manager passed on below comes from the toolkit, so a robot without one keeps
    // the state it had.
    if (toolkit == nullptr)
    {
      qDebug("CorvanPaneMap::updateRobotMapMgrs() robot %i in map %s but toolkit does not exist", robotId,
             latin1OrNull(mapName, &nameBuffer));
      continue;
    }
    robotMapMgr->setEnabled(isCurrent);
    robotMapMgr->applyAuxVisibility(isShown && isCurrent, myMapView->userPrefs(), toolkit->getPrototypeMgr());
    robotMapMgr->setRobotVisible(isShown);
  }
  if (map != nullptr)
    map->setUpdatesEnabled(true);
  myMapView->update();
}

// Puts a map into the view, or the empty map when there is no map data, and settles where the view
// looks. Calls with the map already shown are cheap and leave centre and zoom alone.
void CorvanPaneMap::showMap(OvQMap *map)
{
  if (!OVQ_ASSERT(myMapView != NULL))
    return;

  OvQMap *viewMap = myMapView->map();
  // The map is already in the view, for instance after a switch between two robots that share it.
  // Only the managers change, to mark the new current robot. The empty map and unnamed maps take
  // the full path below.
  if (map != nullptr && map == viewMap && map->mapData() != nullptr)
  {
    const QString name = map->mapData()->mapId().idText();
    if (!OvQ::isStringEmpty(name))
    {
      updateRobotMapMgrs(name, true);
      return;
    }
  }

  if (!myCurrentMapId.isNull())
  {
    // The centre and zoom must be read before setMap(), while they still belong to the map being
    // left. A map whose record is gone has nowhere to store them.
    auto found = myMapInfos.find(myCurrentMapId);
    if (found != myMapInfos.end())
    {
      found->second->myViewCenter = myMapView->center();
      found->second->myViewZoom = myMapView->zoom();
    }
    updateRobotMapMgrs(myCurrentMapId.idText(), true);
  }

  myMapView->setMap(map);
  OvQMapData *mapData = myMapView->mapData();
  MapInfo *newInfo = nullptr;
  if (mapData != nullptr)
  {
    myCurrentMapId = mapData->mapId();
    updateRobotMapMgrs(myCurrentMapId.idText(), true);
    auto found = myMapInfos.find(myCurrentMapId);
    // A map with map data is expected to have its record before it is shown; handleMapDataLoaded()
    // sees to that.
    newInfo = found != myMapInfos.end() ? found->second.get() : nullptr;
    if (!OVQ_ASSERT(newInfo != NULL))
      return;
  }
  else
  {
    // The empty map keeps no view of its own: the next map change must not
    // store the empty map's centre into the map shown before it.
    myCurrentMapId = OvQMapId();
  }

  // A named map with no robot tracked is fitted or put back to its stored view. With a tracked
  // robot, an unnamed map or the empty map, the view is centred on the current robot instead.
  if (myMapView->trackingRobot() == nullptr && mapData != nullptr &&
      !OvQ::isStringEmpty(mapData->mapId().toString()))
  {
    if (newInfo == nullptr || newInfo->myIsFirstShow)
    {
      const OvQ::DoubleRect rect = mapData->boundingRect(nullptr);
      myMapView->moveAround(rect, FIT_RATIO);
      // The handler is tied to the view's shown() signal. Once it exists, neither this method nor
      // handleMapDataInit() makes another, and the first show of a later map relies on
      // moveAround() alone.
      if (!myShowInitialHandler)
      {
        myShowInitialHandler = std::make_unique<OvQMapViewShowInitialHandler>(myMapView, rect, FIT_RATIO);
        connect(myMapView, SIGNAL(shown()), myShowInitialHandler.get(), SLOT(handleShown()));
      }
    }
    else
    {
      myMapView->setCenter(newInfo->myViewCenter);
      const double zoom = myMapView->zoom();
      // zoomAbout() takes a factor and not a target, so the stored zoom is divided by the current
      // one: 0.2 stored and 0.05 now gives a factor of 4. The test above avoids a division by zero
      // and a stored zoom that was never set.
      if (newInfo->myViewZoom > 0 && zoom > 0)
        myMapView->zoomAbout(newInfo->myViewCenter, newInfo->myViewZoom / zoom);
    }
  }
  else
  {
    OvQRobotMapMgr *robotMapMgr = nullptr;
    // The manager of a real map is in its record, while the empty map's is kept apart. Either may
    // be missing, and the view then stays where it is.
    if (mapData != nullptr)
      robotMapMgr = findRobotMapMgr(mapData->mapId().idText(), myRobotId);
    else
      robotMapMgr = myNullMapRobotMapMgr.data();
    OvQMapRobot *robotItem = robotMapMgr != nullptr ? robotMapMgr->robotItem() : nullptr;
    if (robotItem != nullptr)
    {
      // The smaller side of the robot must reach 12 pixels. A robot of 500 by 700 at zoom 0.01 is
      // 5 pixels wide, which gives a factor of 12 / 5 = 2.4; at zoom 0.05 it has 25 pixels and the
      // zoom stays. A robot that looks large is never zoomed out.
      const double size = std::min(robotItem->robotWidth(), robotItem->robotLength());
      const double pixels = size * myMapView->zoom();
      const double factor = (pixels > 0 && pixels < ROBOT_MIN_PIXELS) ? ROBOT_MIN_PIXELS / pixels : 1.0;
      // Centred first, so that the zoom about the view's centre keeps the robot in the middle.
      myMapView->setCenter(robotItem->position());
      if (factor != 1.0)
        myMapView->zoomAbout(myMapView->center(), factor);
    }
  }

  // Cleared only after the fit or restore above has read it. A first show with a tracked robot
  // counts too: the map is then restored, not fitted, the next time.
  if (newInfo != nullptr)
    newInfo->myIsFirstShow = false;
}

void CorvanPaneMap::handleMapDataInit()
{
  OvQMapData *mapData = myMapView != nullptr ? myMapView->mapData() : nullptr;
  if (mapData == nullptr)
    return;
  MapInfo *mapInfo = findMapInfo(mapData->mapId().idText());
  if (!OVQ_ASSERT(mapInfo != NULL))
    return;
  // Fits only a map still waiting for its first show, so a view the user has already moved is not
  // disturbed. With the preference to centre on the robot no fit is made, but the first show still
  // counts as done.
  if (!myMapView->userPrefs()->isCenterRobot() && mapInfo->myIsFirstShow)
  {
    const OvQ::DoubleRect rect = mapData->boundingRect(nullptr);
    myMapView->moveAround(rect, FIT_RATIO);
    if (!myShowInitialHandler)
    {
      myShowInitialHandler = std::make_unique<OvQMapViewShowInitialHandler>(myMapView, rect, INIT_FIT_RATIO);
      connect(myMapView, SIGNAL(shown()), myShowInitialHandler.get(), SLOT(handleShown()));
    }
  }
  mapInfo->myIsFirstShow = false;
}

void CorvanPaneMap::handleTrackingRobotChanged(QObject *)
{
  if (myMapView == nullptr || !myModeManager)
    return;
  // The mode follows the state of the view: tracking a robot selects the tracking mode, and the
  // end of tracking goes back to panning.
  myModeManager->activate(myMapView->trackingRobot() != nullptr ? CorvanMapViewModeManager::TRACK_ROBOT_MODE
                                                                : CorvanMapViewModeManager::PAN_MODE);
}

void CorvanPaneMap::handleRefreshTimeout()
{
  // The id is null while the empty map is shown, which has no record to refresh.
  if (myCurrentMapId.isNull())
    return;
  auto found = myMapInfos.find(myCurrentMapId);
  MapInfo *info = found != myMapInfos.end() ? found->second.get() : nullptr;
  if (!OVQ_ASSERT(info != NULL))
    return;
  if (info->myMap != nullptr)
    info->myMap->setUpdatesEnabled(false);
  // Every robot on the map is refreshed, not only the current one. Updates are off meanwhile, so
  // the changes show together in the one repaint at the end.
  for (const auto &entry : info->myRobotMapMgrs)
  {
    OvQMapRobot *robotItem = entry.second != nullptr ? entry.second->robotItem() : nullptr;
    if (robotItem != nullptr)
      robotItem->handleDataChanged();
  }
  if (info->myMap != nullptr)
    info->myMap->setUpdatesEnabled(true);
  myMapView->update();
}

// ---- visibility ---------------------------------------------------------------------------

void CorvanPaneMap::showEvent(QShowEvent *event)
{
  CorvanMainSplitterPane::showEvent(event);
  // Posted and not handled here, so the managers change only after the show event is finished.
  // postEvent() takes ownership of the event, which is why it must be made with new.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_VISIBILITY_CHANGED, new QVariant(true)));
}

void CorvanPaneMap::hideEvent(QHideEvent *event)
{
  CorvanMainSplitterPane::hideEvent(event);
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_VISIBILITY_CHANGED, new QVariant(false)));
}

void CorvanPaneMap::customEvent(QEvent *event)
{
  // Receives the events posted by showEvent() and hideEvent() and passes the new visibility to the
  // managers; events with another id go on to the base class.
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr || signalEvent->getSignalId() != EMIT_VISIBILITY_CHANGED)
  {
    CorvanMainSplitterPane::customEvent(event);
    return;
  }
  // An event without a parameter counts as hidden.
  const bool isShown = signalEvent->getSignalParam() != nullptr && signalEvent->getSignalParam()->toBool();
  OvQMapData *mapData = myMapView->mapData();
  // The empty map has no record, and updateRobotMapMgrs() would assert on it.
  if (mapData != nullptr)
    updateRobotMapMgrs(mapData->mapId().idText(), isShown);
}

// ---- finding routes and objects ---------------------------------------------------------------

void CorvanPaneMap::centerOnFound(const OvQ::DoubleRect &rect)
{
  // The sides count both edges, hence the + 1: from 800 to 1200 the width is 401 and the centre
  // lies at 1000.5.
  const OvQ::DoublePoint center{rect.left + (rect.right - rect.left + 1) * 0.5,
                                rect.top + (rect.bottom - rect.top + 1) * 0.5};
  myMapView->setCenter(center);
  const OvQ::DoubleRect screenRect = myMapView->worldToScreenRect(rect);
  // fabs() makes the result independent of which way the vertical axis runs on the screen. The + 1
  // keeps the height above zero for the division: edges 10 pixels apart give 11 and a zoom factor
  // of 2.
  const double height = std::fabs(screenRect.bottom - screenRect.top) + 1;
  if (height < FOUND_MIN_PIXELS)
    myMapView->zoomAbout(center, FOUND_MIN_PIXELS / height);
}

void CorvanPaneMap::handleFindRouteOnMap(const QString &routeName)
{
  OvQMap *map = myMapView != nullptr ? myMapView->map() : nullptr;
  if (map == nullptr)
    return;
  // The earlier find is dropped before anything can fail, so each early return below leaves no
  // selection and no found name behind. The null name passed to the handler tells it the same.
  map->clearSelection(true);
  myFoundRouteName = QString();
  myFoundCoordName = QString();
  CorvanMapViewMouseGoToGoalHandler *goToGoalHandler = myModeManager ? myModeManager->goToGoalHandler() : nullptr;
  if (goToGoalHandler != nullptr)
    goToGoalHandler->handleFindRoute(myFoundRouteName);

  OvQMapData *mapData = myMapView->mapData();
  if (!OVQ_ASSERT(myMapView->mapData() != NULL))
    return;
  // An empty name or the "<All>" entry only clears the earlier find, which is done by now.
  if (routeName.isEmpty() || routeName == QLatin1String("<All>"))
    return;

  // The lock covers the reading of the route, its tasks and its goals. Each return up to the
  // unlock after the loop has to release it first.
  mapData->lock("CorvanPaneMap::handleFindRouteOnMap()");
  OvQTaskListData *routeList = mapData->taskList(OvQMapData::ROUTE_LIST);
  if (!OVQ_ASSERT(routeList != NULL))
  {
    QApplication::beep();
    mapData->unlock("CorvanPaneMap::handleFindRouteOnMap()");
    return;
  }
  // The cast gives null both when no entry has this name and when the entry is not a route, so one
  // test covers both.
  OvQRouteData *route = qobject_cast<OvQRouteData *>(routeList->find(routeName, false));
  if (!OVQ_ASSERT(route != NULL))
  {
    QApplication::beep();
    mapData->unlock("CorvanPaneMap::handleFindRouteOnMap()");
    return;
  }

  // Set only once the route is known to exist; handleRouteHighlighted() compares later highlights
  // with it.
  myFoundRouteName = routeName;
  if (goToGoalHandler != nullptr)
    goToGoalHandler->handleFindRoute(routeName);

  OvQ::DoubleRect rect;
  int itemCount = 0;
  OvQCoordDataSubject *lastCoordData = nullptr;
  OvQTaskListData *routeTasks = route->taskList(0);
  const QList<OvQCoordTaskData *> coordTasks =
      routeTasks != nullptr ? routeTasks->coordTasks() : QList<OvQCoordTaskData *>();
  for (OvQCoordTaskData *coordTask : coordTasks)
  {
    // A goal without data or without an item on the map is left out, and the rest of the route is
    // still selected and shown.
    if (!OVQ_ASSERT((coordTask != NULL) && (coordTask->coordData() != NULL)))
      continue;
    OvQCoordDataSubject *coordData = coordTask->coordData();
    OvQMapCoordItem *coordItem = map->findItem(coordData->name(), coordData->type(), coordData->robotId());
    if (!OVQ_ASSERT(coordItem != NULL))
      continue;
    // The map's selectItem() replaces the selection: every goal of the
    // route joins it instead (the selection was cleared above).
    map->addToSelection(coordItem, true);
    // The first goal sets the rect instead of joining it, so that the initial value does not
    // stretch the union.
    rect = itemCount == 0 ? coordItem->boundingRect() : OvQ::unionRect(rect, coordItem->boundingRect());
    lastCoordData = coordData;
    ++itemCount;
  }
  mapData->unlock("CorvanPaneMap::handleFindRouteOnMap()");

  // Nothing to bring into view: a beep, and the view keeps its place and its tracked robot.
  if (isAllZero(rect))
  {
    QApplication::beep();
    return;
  }
  // The tracking ends before the view moves, since a map centred on a robot cannot be panned.
  myMapView->setTrackingRobot(nullptr);
  if (itemCount > 1)
  {
    myMapView->moveAround(rect, FIT_RATIO);
  }
  else
  {
    // A route with one goal is shown just as a find of that goal would be, by the box around its
    // point. A goal without points keeps the rectangle of its map item.
    if (lastCoordData != nullptr && lastCoordData->numPoints() > 0)
      rect = coordRect(lastCoordData);
    centerOnFound(rect);
  }
  showClearSelectionTip();
}

void CorvanPaneMap::handleFindCoordOnMap(const QString &name)
{
  OvQMap *map = myMapView != nullptr ? myMapView->map() : nullptr;
  if (map == nullptr)
    return;
  map->clearSelection(true);
  myFoundCoordName = QString();
  OvQMapData *mapData = myMapView->mapData();
  if (!OVQ_ASSERT(myMapView->mapData() != NULL))
  {
    QApplication::beep();
    return;
  }

  mapData->lock("CorvanPaneMap::handleFindCoordOnMap()");
  OvQMapCoordItem *coordItem = map->findItem(name, QString(), 0);
  OvQCoordDataSubject *coordData = mapData->findObject(name, true);
  // Both are needed: the data gives the place to show and the item is what gets selected.
  if (!OVQ_ASSERT((coordData != NULL) && (coordItem != NULL)))
  {
    QApplication::beep();
    mapData->unlock("CorvanPaneMap::handleFindCoordOnMap()");
    return;
  }
  myFoundCoordName = name;
  // A goal with data but no points gives an all-zero rect; it ends with a beep and without a
  // selection.
  const OvQ::DoubleRect rect = coordRect(coordData);
  if (isAllZero(rect))
  {
    QApplication::beep();
    mapData->unlock("CorvanPaneMap::handleFindCoordOnMap()");
    return;
  }
  myMapView->setTrackingRobot(nullptr);
  // A single goal replaces the selection, whereas the goals of a route are added one by one.
  map->selectItem(coordItem, true);
  centerOnFound(rect);
  mapData->unlock("CorvanPaneMap::handleFindCoordOnMap()");
  showClearSelectionTip();
}

void CorvanPaneMap::handleRouteHighlighted(const QString &routeName)
{
  OvQMap *map = myMapView != nullptr ? myMapView->map() : nullptr;
  if (map == nullptr)
    return;
  // A highlight of the found route itself keeps its selection; any other route ends the find, and
  // the mouse handler is told through the null name.
  if (!myFoundRouteName.isNull() && myFoundRouteName != routeName)
  {
    map->clearSelection(true);
    myFoundRouteName = QString();
    CorvanMapViewMouseGoToGoalHandler *goToGoalHandler =
        myModeManager ? myModeManager->goToGoalHandler() : nullptr;
    if (goToGoalHandler != nullptr)
      goToGoalHandler->handleFindRoute(myFoundRouteName);
  }
  // A found goal is dropped whichever route is highlighted.
  if (!myFoundCoordName.isNull())
  {
    map->clearSelection(true);
    myFoundCoordName = QString();
  }
}

// Ends the find of a goal once a different one is highlighted. A found route and its selection are
// left alone.
void CorvanPaneMap::handleCoordHighlighted(const QString &name)
{
  OvQMap *map = myMapView != nullptr ? myMapView->map() : nullptr;
  if (map == nullptr)
    return;
  if (!myFoundCoordName.isNull() && myFoundCoordName != name)
  {
    map->clearSelection(true);
    myFoundCoordName = QString();
  }
}

void CorvanPaneMap::showClearSelectionTip()
{
  OvQOptionalMessageBox::information(
      QStringLiteral("/clearMapSelectionTip"), this, OvQEnv::getIt()->getAppName(),
      tr("To clear the map's selection, either select another item in the Routes/Goals list or double-click "
         "on the map background."),
      tr("OK"));
}

// ---- resources -------------------------------------------------------------------------------------

void CorvanPaneMap::handleInsufficientResources()
{
  // Without a main window to show the message, the event is only logged.
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  if (mainWindow != nullptr)
    mainWindow->showInsufficientResourcesMessage();
  else
    qDebug("CorvanPaneMap::handleInsufficientResources()");
}

// ---- help ----------------------------------------------------------------------------------------------

void CorvanPaneMap::createWhatsThis(int robotId)
{
  OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  if (!OVQ_ASSERT(keyboardPrefs != NULL))
    return;
  // The dash is added only when there is a modifier: "Ctrl" becomes "Ctrl-" and reads "Ctrl-Up" in
  // the text, while no modifier leaves plain "Up".
  QString zoomKeyText = OvQKeyboardUserPrefs::getStateText(keyboardPrefs->getZoomState());
  if (!zoomKeyText.isEmpty())
    zoomKeyText += QLatin1Char('-');
  const QString controlKeyText = OvQKeyboardUserPrefs::getStateText(keyboardPrefs->getRobotControlState());

  // Qt has no shared image factory for rich text: the images go in by path.
  const QString controlImage = helpImage(QStringLiteral("robot_control_cursor.png"));
  const QString goToImage = helpImage(QStringLiteral("robot_go_to_cursor.png"));
  const QString localizeImage = helpImage(QStringLiteral("robot_loc_to_cursor.png"));
  const QString pickImage = helpImage(QStringLiteral("robot_pick_cursor.png"));

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  // Without a commander every command counts as unavailable, and the text then lacks the control,
  // send and localize sections.
  auto isAvailable = [commander](int command) {
    return commander != nullptr && commander->isCommandAvailable(command);
  };
  const bool canDrive = isAvailable(OvQRobotCommands::DRIVE) || isAvailable(OvQRobotCommands::RATIO_DRIVE);
  const bool canGoToPoint = isAvailable(OvQRobotCommands::GO_TO_POINT);

  // The head opens a paragraph that only the tail closes, so the two are always used together with
  // one sentence between them.
  const QString controlHead = tr("<p><img src=\"%1\"><b>  \"Robot Control\" Mode</b></p>"
                                 "<p>  Enter this mode by <i>first</i> pressing the %2 key and holding it down.")
                                  .arg(controlImage, controlKeyText);
  const QString controlTail = tr(" Exit the mode by releasing the %1 key.</p>").arg(controlKeyText);
  // Stays empty when the robot can neither be driven nor sent to a point, which leaves the whole
  // mode out.
  QString controlText;
  if (canDrive && canGoToPoint)
    controlText = controlHead +
                  tr(" Then drive the robot with the arrow keys, or click the left mouse button on the map to "
                     "send the robot to that point.") +
                  controlTail;
  else if (canDrive)
    controlText = controlHead +
                  tr(" Then drive the robot with the arrow keys; press the Space key to stop it.") + controlTail;
  else if (canGoToPoint)
    controlText = controlHead +
                  tr(" Then click the left mouse button on the map to send the robot to that point.") + controlTail;

  QString sendText;
  if (canGoToPoint)
    sendText = tr("<p><img src=\"%1\"><b>  \"Send Robot To Point\" Mode</b></p>"
                  "<p>  Enter this mode with the Send Robot To Point button of the tool bar, then click the "
                  "left mouse button on the map where the robot is to go.</p>")
                   .arg(goToImage);
  QString localizeText;
  if (isAvailable(OvQRobotCommands::LOCALIZE_TO_POINT))
    localizeText = tr("<p><img src=\"%1\"><b>  \"Localize To Point\" Mode</b></p>"
                      "<p>  Enter this mode with the Localize To Point button of the tool bar, then click the "
                      "left mouse button on the map where the robot is and drag towards its heading.</p>")
                       .arg(localizeImage);
  QString pickText;
  // Picking makes sense only with several robots, so it depends on the environment and not on the
  // commands of this robot.
  if (OvQEnv::getIt()->isMultiRobot())
    pickText = tr("<p><img src=\"%1\"><b>  \"Pick Robot\" Mode</b></p>"
                  "<p>  Enter this mode by holding the Ctrl and S keys down, then click a robot on the map "
                  "to make it the current robot. A double-click on a robot does the same in any mode.</p>")
                   .arg(pickImage);

  QString specialText;
  // The heading appears only if at least one mode is described, and empty parts leave no trace.
  // All four strings go into one arg() call, which replaces the markers in a single pass, so a
  // percent sign in an image path is not taken for a marker.
  if (!sendText.isEmpty() || !controlText.isEmpty() || !localizeText.isEmpty() || !pickText.isEmpty())
    specialText = tr("<p align=center><b>Special Map Modes</b></p>%1%2%3%4")
                      .arg(sendText, controlText, localizeText, pickText);

  const QString text =
      tr("<p align=center><b>Map</b></p>The map may be panned and zoomed using the tool bar buttons, the "
         "mouse, or the keyboard."
         "<p><b>Mouse:</b> drag the map with the right mouse button to pan it; click %1Right to zoom in and "
         "%2Left to zoom out; turn the mouse wheel to zoom.</p>"
         "<p><b>Keyboard:</b> the arrow keys pan the map; %3Up zooms in and %4Down zooms out.</p>"
         "<p>Note:  When the map is centered on a robot, it cannot be panned.</p>%5")
          .arg(zoomKeyText, zoomKeyText, zoomKeyText, zoomKeyText, specialText);
  myMapView->setWhatsThis(text);
}
