/*
 * Clones prototype items for one robot and keeps their visibility in step with the map's current
 * data. Construction runs init(), which waits for the toolkit or goes straight to
 * handleToolkitInitialized(); that makes the robot item and connects the toolkit and map signals.
 * Changes of map data then lead to updateRobotVisibility(), which recomputes myIsOnThisMap and
 * applies it to the robot item and, once they exist, the aux items. myItems holds the items
 * through QPointer, so every loop over it must allow null entries. The two created flags keep
 * repeated calls from making items twice.
 */
#include "OvQRobotMapMgr.h"

#include "OvLog.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCoordDataSubject.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobot.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

namespace
{
const QString CUMULATIVE_SUFFIX = QStringLiteral("Cumulative");
const QString CURRENT_SUFFIX = QStringLiteral("Current");
} // namespace

OvQRobotMapMgr::OvQRobotMapMgr(int robotId, OvQMap *map, OvQMapViewUserPrefs *viewPrefs,
                               QObject *parent, const char *name, bool isAlwaysOn,
                               bool isItemsSelectable) :
    OvQRobotMapMgr(robotId, map, nullptr, viewPrefs, parent, name, isAlwaysOn, isItemsSelectable)
{
}

OvQRobotMapMgr::OvQRobotMapMgr(int robotId, OvQMap *map, OvQMapData *mapData,
                               OvQMapViewUserPrefs *viewPrefs, QObject *parent, const char *name,
                               bool isAlwaysOn, bool isItemsSelectable) :
    QObject(parent),
    myRobotId(robotId),
    myIsItemsSelectable(isItemsSelectable),
    myIsAlwaysOn(isAlwaysOn),
    myIsAuxItemsVisible(true),
    myIsEnabled(true),
    myIsOnThisMap(false),
    myMapDataPtr(mapData),
    myMapPtr(map),
    myViewPrefsPtr(viewPrefs),
    myIsRobotItemCreated(false),
    myIsAuxItemsCreated(false),
    myIsAuxItemsOnDemand(true)
{
  if (name != nullptr)
    setObjectName(QLatin1String(name));
  init();
}

void OvQRobotMapMgr::init()
{
  const int robotId = myRobotId;
  if (!OVQ_ASSERT(robotId != OvQ::NULL_ROBOT_ID))
    return;
  OvQRobotToolkit *toolkit = robotToolkit();
  if (toolkit == nullptr)
    return;
  if (myIsAlwaysOn)
    myIsAuxItemsOnDemand = false;
  // A true result runs the slot here at once instead of waiting for the signal. The robot item is
  // then made and robotMapItemsCreated emitted while the constructor is still running, before a
  // caller can connect to it; robotItem() gives the result afterwards.
  if (toolkit->connectInitialized(this, SLOT(handleToolkitInitialized())))
    handleToolkitInitialized();
}

OvQRobotMapMgr::~OvQRobotMapMgr()
{
  OvQMap *map = myMapPtr.data();
  if (!OVQ_ASSERT(myMapPtr))
    return;
  for (const QPointer<OvQMapCoordItem> &entry : std::as_const(myItems))
  {
    OvQMapCoordItem *item = entry.data();
    if (OVQ_ASSERT(item != NULL))
      item->setVisible(false);
  }
  // The robot item is one of the items: it goes once, with them.
  const QList<QPointer<OvQMapCoordItem>> items = myItems;
  // The members are emptied before anything is deleted, so code that reaches this manager during
  // the deletions finds no items. The local copy keeps the entries, and an item deleted meanwhile
  // reads as null there.
  myItems.clear();
  myRobotItem.clear();
  for (const QPointer<OvQMapCoordItem> &entry : items)
  {
    OvQMapCoordItem *item = entry.data();
    if (!OVQ_ASSERT(item != NULL))
      continue;
    if (item->map() == map)
      map->takeItem(item);
    delete item;
  }
}

int OvQRobotMapMgr::robotId() const
{
  return myRobotId;
}

OvQMapRobot *OvQRobotMapMgr::robotItem()
{
  return myRobotItem.data();
}

bool OvQRobotMapMgr::isAuxItemsVisible()
{
  return myIsAuxItemsVisible;
}

bool OvQRobotMapMgr::isEnabled()
{
  return myIsEnabled;
}

OvQMapCoordItem *OvQRobotMapMgr::firstTypedItem()
{
  for (const QPointer<OvQMapCoordItem> &entry : std::as_const(myItems))
  {
    OvQMapCoordItem *item = entry.data();
    if (!OVQ_ASSERT(item != NULL))
      continue;
    // Subjects keep their type as text: one without a type reads empty.
    OvQCoordDataSubject *subject = item->subject();
    if (subject != nullptr && !subject->type().isEmpty())
      return item;
  }
  return nullptr;
}

QList<int> OvQRobotMapMgr::itemLayers()
{
  QList<int> layers;
  for (const QPointer<OvQMapCoordItem> &entry : std::as_const(myItems))
  {
    OvQMapCoordItem *item = entry.data();
    // Items on layers 5, 2, 5 give the list 5, 2; null entries are left out without an assertion.
    if (item != nullptr && !layers.contains(item->layer()))
      layers.append(item->layer());
  }
  return layers;
}

OvQRobotToolkit *OvQRobotMapMgr::robotToolkit()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return nullptr;
  return toolkit;
}

OvQMapCoordItem *OvQRobotMapMgr::createMapItem(const QString &type, OvQCoordDataSubject *subject)
{
  if (!OVQ_ASSERT(myMapPtr))
    return nullptr;
  if (subject == nullptr)
    return nullptr;
  OvQRobotToolkit *toolkit = robotToolkit();
  if (toolkit == nullptr)
    return nullptr;
  OvQMapRobotPrototypeMgr *prototypeMgr = toolkit->getPrototypeMgr();
  if (!OVQ_ASSERT(prototypeMgr != NULL))
    return nullptr;

  const QByteArray typeText = type.toLatin1();
  OvQMapCoordItem *prototype = prototypeMgr->itemPrototype(type);
  if (prototype == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "%sOvQRobotMapMgr::createMapItem(%s) failed, no prototype or no subject",
               OvQ::getRobotLogPrefix(myRobotId), typeText.constData());
    return nullptr;
  }
  OvQMapCoordItem *item = prototype->clone(subject);
  if (item == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQRobotMapMgr::createMapItem(%s) clone error",
               typeText.constData());
    return nullptr;
  }
  if (!myIsItemsSelectable)
    item->setSelectable(false);

  myItems.append(item);
  myMapPtr->addItem(item, item->layer());
  // The item starts visible whatever the map shows; createRobotItem() and createAuxItems() correct
  // this with updateRobotVisibility() once they have made their items.
  item->show();
  return item;
}

void OvQRobotMapMgr::createRobotItem()
{
  OvQRobotToolkit *toolkit = robotToolkit();
  if (toolkit == nullptr)
    return;
  if (myIsRobotItemCreated)
    return;
  myIsRobotItemCreated = true;

  OvQMapCoordItem *item = createMapItem(QStringLiteral("robot"), toolkit->getRobotData());
  // Null when the clone failed or is of another class; the signal below is emitted either way.
  myRobotItem = qobject_cast<OvQMapRobot *>(item);

  if (!myIsAuxItemsOnDemand)
    createAuxItems();
  updateRobotVisibility();
  reapplyEnabled();
  emit robotMapItemsCreated(myRobotId);
}

void OvQRobotMapMgr::createAuxItems()
{
  if (myIsAuxItemsCreated)
    return;
  OvQRobotToolkit *toolkit = robotToolkit();
  if (toolkit == nullptr)
    return;
  // Must be set before updateRobotVisibility() below, which passes over the aux items of an
  // on-demand manager until this is true. It comes after the toolkit check, so a call that found
  // no toolkit can be repeated later.
  myIsAuxItemsCreated = true;

  const QStringList drawingNames = toolkit->getAuxDataNames();
  for (const QString &drawingName : drawingNames)
    createMapItem(drawingName, toolkit->getAuxData(drawingName));

  // One camera item: the first camera the toolkit has data of.
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  if (cameras != nullptr)
  {
    const QStringList cameraNames = cameras->getCameraNames();
    for (const QString &cameraName : cameraNames)
    {
      OvQCameraData *camera = toolkit->getCameraData(cameraName);
      if (camera != nullptr)
      {
        createMapItem(QStringLiteral("camera"), camera);
        break;
      }
    }
  }

  // A null subject makes createMapItem() return without an item, so data the toolkit lacks needs
  // no test here.
  createMapItem(QStringLiteral("path"), toolkit->getPathData());
  createMapItem(QStringLiteral("localization"), toolkit->getLocalizationData());

  updateRobotVisibility();
  reapplyEnabled();
}

void OvQRobotMapMgr::reapplyEnabled()
{
  // setEnabled() returns early when the state does not change, so the stored state is flipped
  // first to force its loop. A stored false becomes true, setEnabled(false) then sees a change and
  // disables the items, new ones included.
  const bool wasEnabled = myIsEnabled;
  myIsEnabled = !wasEnabled;
  setEnabled(wasEnabled);
}

void OvQRobotMapMgr::applyAuxVisibility(bool show, OvQMapViewUserPrefs *viewPrefs,
                                        OvQMapPrototypeMgr *prototypeMgr)
{
  if (myIsAuxItemsOnDemand && !myIsAuxItemsCreated)
  {
    if (!show)
    {
      myIsAuxItemsVisible = false;
      return;
    }
    // createAuxItems() already applies visibility, through setAuxItemsVisible() with the wish
    // stored so far; the code below then applies the new wish and the preferences passed in.
    createAuxItems();
  }

  // The wish is stored without the map check, so items hidden by a change of map data come back
  // when the map shows the robot's data again.
  myIsAuxItemsVisible = myIsAlwaysOn || show;

  for (const QPointer<OvQMapCoordItem> &entry : std::as_const(myItems))
  {
    OvQMapCoordItem *item = entry.data();
    // setRobotVisible() governs the robot item. When both pointers are null the test falls
    // through, and the assertion below skips the entry.
    if (item == myRobotItem.data() && item != nullptr)
      continue;
    if (!OVQ_ASSERT((item != NULL) && (item->subject() != NULL)))
      continue;

    const QString key = item->subject()->name();
    bool isAllowed = true;
    if (viewPrefs == nullptr)
      isAllowed = true;
    else if (!key.endsWith(CUMULATIVE_SUFFIX))
      isAllowed = viewPrefs->isShowMapItem(key, prototypeMgr);
    else
    {
      // A cumulative scan layer follows the user's choice for its current
      // layer, unless its own type is always on or always off.
      const int visibility = (prototypeMgr != nullptr) ? prototypeMgr->visibility(key)
                                                       : OvQMapPrototypeMgr::DEFAULT_ON;
      if (prototypeMgr != nullptr && visibility == OvQMapPrototypeMgr::ALWAYS_ON)
        isAllowed = true;
      else if (prototypeMgr != nullptr && visibility == OvQMapPrototypeMgr::ALWAYS_OFF)
        isAllowed = false;
      else
      {
        // With the name LaserCumulative, 15 - 10 = 5 characters are kept and the key asked for is
        // LaserCurrent.
        const QString currentKey = key.left(key.size() - CUMULATIVE_SUFFIX.size()) + CURRENT_SUFFIX;
        isAllowed = viewPrefs->isShowMapItem(currentKey, prototypeMgr);
      }
    }
    item->setVisible(myIsAuxItemsVisible && myIsOnThisMap && isAllowed);
  }
}

void OvQRobotMapMgr::setRobotVisible(bool show)
{
  OvQMapRobot *item = myRobotItem.data();
  if (item != nullptr)
    item->setVisible(show && myIsOnThisMap);
}

void OvQRobotMapMgr::setAuxItemsVisible(bool show)
{
  // Asks for the toolkit directly rather than through robotToolkit(), so a missing one raises no
  // assertion here and the registry is passed on as null.
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  OvQMapPrototypeMgr *prototypeMgr = (toolkit != nullptr) ? toolkit->getPrototypeMgr() : nullptr;
  applyAuxVisibility(show, myViewPrefsPtr.data(), prototypeMgr);
}

void OvQRobotMapMgr::setEnabled(bool enabled)
{
  // For an always-on manager the new state is true whatever is asked, so a request to disable it
  // ends at the comparison and does not reach the items.
  const bool wasEnabled = myIsEnabled;
  myIsEnabled = myIsAlwaysOn || enabled;
  if (myIsEnabled == wasEnabled)
    return;
  myIsEnabled = enabled;
  for (const QPointer<OvQMapCoordItem> &entry : std::as_const(myItems))
  {
    OvQMapCoordItem *item = entry.data();
    if (OVQ_ASSERT(item != NULL))
      item->setEnabled(enabled);
  }
}

void OvQRobotMapMgr::updateRobotVisibility()
{
  if (!OVQ_ASSERT(myMapPtr))
    return;
  // The same map data object is required, not equal content. This must be renewed before the calls
  // below, which both depend on it.
  myIsOnThisMap = (myMapPtr->mapData() == myMapDataPtr.data());
  // Items made on demand that nobody showed yet are not made here: the map
  // data check alone must not bring them about.
  if (!myIsAuxItemsOnDemand || myIsAuxItemsCreated)
    setAuxItemsVisible(myIsAuxItemsVisible);
  setRobotVisible(myIsOnThisMap);
}

void OvQRobotMapMgr::handleToolkitInitialized()
{
  OvQRobotToolkit *toolkit = robotToolkit();
  if (toolkit == nullptr)
    return;
  connect(toolkit, &OvQRobotToolkit::mapDataLoaded, this,
          &OvQRobotMapMgr::handleMapDataLoaded, Qt::UniqueConnection);
  if (myMapDataPtr.isNull())
    myMapDataPtr = toolkit->getMapData();
  // createRobotItem() reads the map's current data itself, so connecting to mapDataSet only
  // afterwards is enough to follow later changes.
  createRobotItem();
  if (!OVQ_ASSERT(myMapPtr))
    return;
  connect(myMapPtr.data(), &OvQMap::mapDataSet, this, &OvQRobotMapMgr::handleMapDataSet,
          Qt::UniqueConnection);
}

void OvQRobotMapMgr::handleMapDataLoaded(const QString &, bool)
{
  OvQRobotToolkit *toolkit = robotToolkit();
  if (toolkit == nullptr)
    return;
  OvQMapData *mapData = toolkit->getMapData();
  if (mapData == myMapDataPtr.data())
    return;
  myMapDataPtr = mapData;
  updateRobotVisibility();
}

void OvQRobotMapMgr::handleMapDataSet()
{
  updateRobotVisibility();
}
