#include "OvQMap.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapItem.h"
#include "OvQMapPrivate.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobot.h"
#include "OvQMapTile.h"
#include "OvQMapTileCreatorThread.h"
#include "OvQMapUserPrefs.h"
#include "OvQMapView.h"

#include <QApplication>
#include <QCursor>
#include <QPolygon>
#include <QTimer>

#include <climits>
#include <cmath>

OvQMapItemList::~OvQMapItemList()
{
  if (myOwnsItems)
    qDeleteAll(*this);
}

// ---- construction and disposal ------------------------------------------------

OvQMap::OvQMap(OvQMapData *mapData, QObject *parent, const char *name, bool freePointsAfterTiles,
               ObjectCreation creation)
  : QObject(parent),
    myPrivate(new OvQMapPrivate),
    myMapDataPtr(mapData),
    myUserPrefs(nullptr),
    myMainTileRowCount(100),
    myMainTileColCount(100),
    myMainTileSubdivideThreshold(100),
    mySubTileRowCount(3),
    mySubTileColCount(3),
    mySubTileSubdivideThreshold(100),
    myThread(nullptr),
    myIsFreePointsAfterTiles(freePointsAfterTiles),
    myObjectCreation(creation),
    myIsChangingMapData(false),
    myIsUpdatesEnabled(true),
    myScheduledUpdateTimer(nullptr),
    myIsBoundsDirty(true),
    myUsesItemBounds(true),
    myIsWaitCursor(false),
    myIsSleeping(false),
    myIsDestroying(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  if (mapData != nullptr)
  {
    disconnect(mapData, &QObject::destroyed, this, &OvQMap::handleMapDataDestroyed);
    connect(mapData, &QObject::destroyed, this, &OvQMap::handleMapDataDestroyed);
    if (mapData->connectInitialized(this, SLOT(createMapItems()), nullptr))
      createMapItems();
  }
}

OvQMap::~OvQMap()
{
  pushWaitCursor();
  stopTileCreation();
  if (myScheduledUpdateTimer != nullptr)
  {
    qDebug("myScheduledUpdateTimer::dtor timer %s id = %i",
           qPrintable(myScheduledUpdateTimer->objectName()), myScheduledUpdateTimer->timerId());
    myScheduledUpdateTimer->stop();
  }
  // The items still on the map die afterwards as its Qt children; nothing
  // reads the selection from here on.
  mySelectedItems.clear();
  mySelectedSubjects.clear();
  deleteDrawCache();
  delete myPrivate;
  myPrivate = nullptr;
  popWaitCursor();
}

void OvQMap::destroy()
{
  myIsDestroying = true;
  popWaitCursor();
  if (myThread != nullptr)
    myThread->handleQuit();
  if (myMapDataPtr)
    myMapDataPtr->disconnectPrototypePrefs();
  if (myIsSleeping)
  {
    // A tile creation is processing events further up the stack; it sees the
    // destroying flag and deletes the map when it has unwound.
    const QString mapId = myMapDataPtr ? myMapDataPtr->mapId().toString() : QStringLiteral("NULL");
    qDebug("OvQMap::destroy cannot destroy sleeping map %s", qPrintable(mapId));
    myMapDataPtr = nullptr;
    return;
  }
  deleteLater();
}

// ---- map data -------------------------------------------------------------------

OvQMapData *OvQMap::mapData()
{
  return myMapDataPtr.data();
}

void OvQMap::setMapData(OvQMapData *mapData, ObjectCreation creation)
{
  OvQMapData *oldData = myMapDataPtr.data();
  if (mapData != nullptr && mapData == oldData)
    return;

  myIsChangingMapData = true;
  stopTileCreation();
  if (oldData != nullptr)
    disconnect(oldData, nullptr, this, nullptr);
  popWaitCursor();

  myMapDataPtr = mapData;
  emit mapDataSet();
  myIsChangingMapData = false;
  myObjectCreation = creation;

  // The content made from the old data goes. The selection is cleaned of
  // those items first, so that it never holds an item that no longer exists.
  bool isSelectionChanged = false;
  for (auto &entry : myPrivate->myLayers)
  {
    if (!isMapLayer(entry.first))
      break;
    OvQMapItemList *list = entry.second;
    if (list == nullptr)
      continue;
    const QList<OvQMapItem *> items(*list);
    list->clear();
    noteLayerChanged(entry.first);
    for (OvQMapItem *item : items)
    {
      const int index = mySelectedItems.indexOf(item);
      if (index >= 0)
      {
        mySelectedItems.removeAt(index);
        mySelectedSubjects.removeAt(index);
        isSelectionChanged = true;
      }
    }
    for (OvQMapItem *item : items)
      delete item;
  }
  if (isSelectionChanged)
    emit selectionChanged();

  if (mapData != nullptr)
  {
    disconnect(mapData, &QObject::destroyed, this, &OvQMap::handleMapDataDestroyed);
    connect(mapData, &QObject::destroyed, this, &OvQMap::handleMapDataDestroyed);
    if (mapData->connectInitialized(this, SLOT(createMapItems()), nullptr))
      createMapItems();
  }
}

OvQMapUserPrefs *OvQMap::userPrefs(bool readNow)
{
  if (myUserPrefs == nullptr)
    myUserPrefs = new OvQMapUserPrefs(QString(), readNow, this);
  return myUserPrefs;
}

// ---- items ------------------------------------------------------------------------

namespace
{
bool isFinite(const OvQ::DoubleRect &rect)
{
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom);
}

bool hasExtent(const OvQ::DoubleRect &rect)
{
  return rect.left != rect.right && rect.top != rect.bottom;
}

/// Truncated toward zero, and held to the int range.
int toClampedInt(double value)
{
  if (value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (value <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(value);
}

/// Edges included.
bool isRectInside(const OvQ::DoubleRect &inner, const OvQ::DoubleRect &outer)
{
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}
}

bool OvQMap::addItem(OvQMapItem *item, int layer)
{
  if (!OVQ_ASSERT((item != NULL) && (item->map() == NULL) && (layer > OvQ::NULL_LAYER_ID)))
    return false;

  auto found = myPrivate->myLayers.find(layer);
  if (found == myPrivate->myLayers.end())
  {
    myPrivate->myLayers[layer] = new OvQMapItemList();
    emit layerAdded(layer);
    found = myPrivate->myLayers.find(layer);
  }
  OvQMapItemList *list = found->second;
  if (list == nullptr)
    return false;

  list->append(item);
  noteLayerChanged(layer);
  item->setMap(this);
  item->setLayer(layer);
  item->setParent(this);

  // An item outside the map's extent grows the extent of every scan type. A
  // rectangle without a finite size says nothing about the extent.
  const OvQ::DoubleRect itemRect = item->boundingRect();
  if (hasExtent(itemRect) && isFinite(itemRect) && myMapDataPtr)
  {
    const OvQ::DoubleRect mapRect = myMapDataPtr->boundingRect(nullptr);
    if (!isRectInside(itemRect, mapRect))
    {
      const QStringList scanTypes = myMapDataPtr->scanTypeList();
      for (const QString &scanType : scanTypes)
      {
        const QByteArray scanTypeText = scanType.toLatin1();
        const OvQ::DoubleRect scanRect = myMapDataPtr->boundingRect(scanTypeText.constData());
        const OvQ::DoubleRect grown = OvQ::unionRect(scanRect, itemRect);
        myMapDataPtr->setMinPos(QPoint(toClampedInt(grown.left), toClampedInt(grown.top)),
                                scanTypeText.constData());
        myMapDataPtr->setMaxPos(QPoint(toClampedInt(grown.right), toClampedInt(grown.bottom)),
                                scanTypeText.constData());
      }
    }
  }
  return true;
}

bool OvQMap::removeItem(OvQMapItem *item)
{
  return removeItem(item, true);
}

bool OvQMap::takeItem(OvQMapItem *item)
{
  return removeItem(item, false);
}

bool OvQMap::removeItem(OvQMapItem *item, bool deleteItem)
{
  if (!OVQ_ASSERT((item != NULL) && (item->map() == this)))
    return false;

  bool isRemoved = false;
  OvQMapItemList *list = myPrivate->list(item->layer());
  if (list != nullptr && list->contains(item))
  {
    const OvQ::DoubleRect rect = item->boundingRect();
    if (qobject_cast<OvQMapCoordItem *>(item) != nullptr)
      removeFromSelection(item, true);
    noteLayerChanged(item->layer());
    item->setMap(nullptr);
    item->setLayer(OvQ::NULL_LAYER_ID);
    isRemoved = list->removeOne(item);
    OVQ_ASSERT(isRemoved);
    if (myIsUpdatesEnabled)
      updateRect(rect);
    if (isRemoved)
      item->setParent(nullptr);
  }
  if (deleteItem)
  {
    // Whatever its kind and wherever it was, a deleted item leaves the
    // selection first.
    if (mySelectedItems.contains(item))
      removeFromSelection(item, true);
    delete item;
  }
  return isRemoved;
}

// ---- selection ------------------------------------------------------------------

OvQCoordDataSubject *OvQMap::subjectOf(OvQMapItem *item)
{
  OvQMapCoordItem *coordItem = qobject_cast<OvQMapCoordItem *>(item);
  return coordItem == nullptr ? nullptr : coordItem->subject();
}

bool OvQMap::selectItem(OvQMapItem *item, bool emitSignal)
{
  clearSelection(false);
  return addToSelection(item, emitSignal);
}

bool OvQMap::addToSelection(OvQMapItem *item, bool emitSignal)
{
  if (item == nullptr || mySelectedItems.contains(item))
    return false;
  item->setSelected(true);
  mySelectedItems.append(item);
  mySelectedSubjects.append(subjectOf(item));
  if (emitSignal)
    emit selectionChanged();
  return true;
}

bool OvQMap::removeFromSelection(OvQMapItem *item, bool emitSignal)
{
  if (item == nullptr)
    return false;
  const int index = mySelectedItems.indexOf(item);
  if (!item->isSelected() && index < 0)
    return false;
  item->setSelected(false);
  if (index < 0)
    return false;
  // The two lists run in step, so the subject goes by position: two items
  // may show one subject.
  mySelectedItems.removeAt(index);
  mySelectedSubjects.removeAt(index);
  if (emitSignal)
    emit selectionChanged();
  return true;
}

void OvQMap::clearSelection(bool emitSignal)
{
  const QList<OvQMapItem *> items = mySelectedItems;
  mySelectedItems.clear();
  mySelectedSubjects.clear();
  for (OvQMapItem *item : items)
    item->setSelected(false);
  if (emitSignal && !items.isEmpty())
    emit selectionChanged();
}

int OvQMap::selectedItemCount()
{
  return static_cast<int>(mySelectedItems.size());
}

QList<OvQMapItem *> OvQMap::selectedItems()
{
  return mySelectedItems;
}

QList<OvQCoordDataSubject *> OvQMap::selectedSubjects()
{
  return mySelectedSubjects;
}

bool OvQMap::isMapDataItem(OvQMapItem *item)
{
  OvQCoordDataSubject *subject = subjectOf(item);
  if (subject == nullptr || !myMapDataPtr)
    return false;
  return myMapDataPtr->getPrototypeMgr()->isMapDataItem(subject->type());
}

int OvQMap::selectItemsInRect(OvQMapView *view, const OvQ::DoubleRect &rect, bool selectableOnly,
                              bool includeMapData)
{
  clearSelection(false);
  int count = 0;
  for (const auto &entry : myPrivate->myLayers)
  {
    const int layer = entry.first;
    OvQMapItemList *list = entry.second;
    if (list == nullptr || !view->isLayerVisible(layer) || !view->isLayerSelectable(layer) ||
        isScanPointsLayer(layer) || layer == OvQ::UI_LAYER ||
        (!includeMapData && isScanLinesLayer(layer)))
      continue;
    const QList<OvQMapItem *> items(*list);
    for (OvQMapItem *item : items)
    {
      if (item == nullptr || !item->isVisible() || (selectableOnly && !item->isSelectable()) ||
          (!includeMapData && isMapDataItem(item)))
        continue;
      if (item->isInside(rect, view) && addToSelection(item, false))
        ++count;
    }
  }
  emit selectionChanged();
  return count;
}

OvQMapItem *OvQMap::findTopmostItem(OvQMapView *view, const OvQ::DoubleRect &rect,
                                    bool selectableOnly, bool includeScanPoints)
{
  auto qualifies = [&](OvQMapItem *item) {
    return item != nullptr && item->isVisible() && (!selectableOnly || item->isSelectable()) &&
           item->hitTest(rect, view);
  };
  auto isShown = [&](int layer) {
    return view->isLayerVisible(layer) && view->isLayerSelectable(layer) &&
           (includeScanPoints || !isScanPointsLayer(layer));
  };

  OvQMapItemList *uiList = myPrivate->list(OvQ::UI_LAYER);
  if (uiList != nullptr && view->isLayerVisible(OvQ::UI_LAYER) &&
      view->isLayerSelectable(OvQ::UI_LAYER))
  {
    for (auto it = uiList->crbegin(); it != uiList->crend(); ++it)
      if (qualifies(*it))
        return *it;
  }

  for (auto it = mySelectedItems.crbegin(); it != mySelectedItems.crend(); ++it)
    if (*it != nullptr && isShown((*it)->layer()) && qualifies(*it))
      return *it;

  for (auto entry = myPrivate->myLayers.crbegin(); entry != myPrivate->myLayers.crend(); ++entry)
  {
    if (entry->first == OvQ::UI_LAYER || entry->second == nullptr || !isShown(entry->first))
      continue;
    for (auto it = entry->second->crbegin(); it != entry->second->crend(); ++it)
      if (qualifies(*it))
        return *it;
  }
  return nullptr;
}

// ---- finding items ----------------------------------------------------------------

namespace
{
/// The first coordinate item, layers from the highest down (scan point
/// layers skipped) and each list from last to first, whose subject matches.
template <typename Matches>
OvQMapCoordItem *findCoordItem(const OvQMapPrivate::LayerTable &layers, Matches matches)
{
  for (auto entry = layers.crbegin(); entry != layers.crend(); ++entry)
  {
    if (OvQMap::isScanPointsLayer(entry->first) || entry->second == nullptr)
      continue;
    for (auto it = entry->second->crbegin(); it != entry->second->crend(); ++it)
    {
      OvQMapCoordItem *coordItem = qobject_cast<OvQMapCoordItem *>(*it);
      OvQCoordDataSubject *subject = coordItem == nullptr ? nullptr : coordItem->subject();
      if (subject != nullptr && matches(subject))
        return coordItem;
    }
  }
  return nullptr;
}
} // namespace

OvQMapCoordItem *OvQMap::findItem(const QString &name, const QString &, int robotId)
{
  return findCoordItem(myPrivate->myLayers, [&](OvQCoordDataSubject *subject) {
    return subject->robotId() == robotId && subject->name() == name;
  });
}

OvQMapCoordItem *OvQMap::findItemById(int id)
{
  return findCoordItem(myPrivate->myLayers,
                       [id](OvQCoordDataSubject *subject) { return subject->uniqueId() == id; });
}

OvQMapRobot *OvQMap::findRobotItem(int robotId)
{
  // "robot" is the robot's drawing type.
  return qobject_cast<OvQMapRobot *>(
      findItem(QStringLiteral("robot"), QStringLiteral("robot"), robotId));
}

QList<OvQMapItem *> OvQMap::tilesInRect(const OvQ::DoubleRect &rect, bool excludeTiles)
{
  QList<OvQMapItem *> tiles;
  if (excludeTiles)
    return tiles;
  for (auto entry = myPrivate->myLayers.crbegin(); entry != myPrivate->myLayers.crend(); ++entry)
  {
    if (!isScanPointsLayer(entry->first) || entry->second == nullptr)
      continue;
    for (auto it = entry->second->crbegin(); it != entry->second->crend(); ++it)
      if (*it != nullptr && OvQ::intersects((*it)->boundingRect(), rect))
        tiles.append(*it);
  }
  return tiles;
}

QList<OvQMapItem *> OvQMap::itemsOfType(const QString &type)
{
  QList<OvQMapItem *> items;
  if (!OVQ_ASSERT(myMapDataPtr))
    return items;
  OvQMapItem *protoItem =
      qobject_cast<OvQMapItem *>(myMapDataPtr->getPrototypeMgr()->itemPrototype(type));
  if (!OVQ_ASSERT(protoItem != NULL))
    return items;
  OvQMapItemList *list = myPrivate->list(protoItem->layer());
  if (list == nullptr)
    return items;
  for (auto it = list->crbegin(); it != list->crend(); ++it)
  {
    OvQMapCoordItem *coordItem = qobject_cast<OvQMapCoordItem *>(*it);
    if (!OVQ_ASSERT((coordItem != NULL) && (coordItem->subject() != NULL)))
      continue;
    if (coordItem->subject()->type() == type)
      items.append(coordItem);
  }
  return items;
}

bool OvQMap::removeRobotItems(int robotId)
{
  if (!OVQ_ASSERT(robotId != OvQ::NULL_ROBOT_ID))
    return false;
  bool isAnyRemoved = false;
  for (auto entry = myPrivate->myLayers.rbegin(); entry != myPrivate->myLayers.rend(); ++entry)
  {
    if (isMapLayer(entry->first))
      break;
    OvQMapItemList *list = entry->second;
    if (list == nullptr)
      continue;
    const QList<OvQMapItem *> items(*list);
    for (OvQMapItem *item : items)
    {
      OvQCoordDataSubject *subject = subjectOf(item);
      if (subject == nullptr || subject->robotId() != robotId)
        continue;
      item->setVisible(false);
      // The item leaves the map's lists, so it leaves the selection too: its
      // owner may delete it next.
      removeFromSelection(item, true);
      list->removeOne(item);
      isAnyRemoved = true;
    }
  }
  return isAnyRemoved;
}

// ---- views ------------------------------------------------------------------------

bool OvQMap::addView(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return false;
  myViews.append(mapView);
  return true;
}

bool OvQMap::removeView(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return false;
  return myViews.removeOne(mapView);
}

QList<OvQMapView *> OvQMap::views()
{
  return myViews;
}

bool OvQMap::isVisibleInAnyView()
{
  for (OvQMapView *view : myViews)
  {
    if (!OVQ_ASSERT(view != NULL))
      continue;
    if (view->isVisible())
      return true;
  }
  return false;
}

// ---- layers ----------------------------------------------------------------------

QList<int> OvQMap::layerList()
{
  QList<int> layers;
  for (const auto &entry : myPrivate->myLayers)
    layers.append(entry.first);
  return layers;
}

bool OvQMap::hasMapPoints()
{
  return myMapDataPtr && myMapDataPtr->pointCount(nullptr) > 0;
}

QString OvQMap::scanTypeOfLayer(int layer)
{
  if (!myMapDataPtr)
    return QString();
  int index = -1;
  if (isScanPointsLayer(layer))
    index = layer - FIRST_SCAN_POINTS_LAYER;
  else if (isScanLinesLayer(layer))
    index = layer - FIRST_SCAN_LINES_LAYER;
  else
    return QString();
  const QStringList scanTypes = myMapDataPtr->scanTypeList();
  if (index >= scanTypes.size())
    return QString();
  return scanTypes.at(index);
}

bool OvQMap::isMapLayer(int layer)
{
  return layer >= FIRST_MAP_LAYER && layer <= LAST_MAP_LAYER;
}

bool OvQMap::isScanPointsLayer(int layer)
{
  return layer >= FIRST_SCAN_POINTS_LAYER && layer <= LAST_SCAN_POINTS_LAYER;
}

bool OvQMap::isScanLinesLayer(int layer)
{
  return layer >= FIRST_SCAN_LINES_LAYER && layer <= LAST_SCAN_LINES_LAYER;
}

void OvQMap::setLayerList(int layer, OvQMapItemList *list)
{
  noteLayerChanged(layer);
  auto found = myPrivate->myLayers.find(layer);
  if (found != myPrivate->myLayers.end())
  {
    OvQMapItemList *oldList = found->second;
    myPrivate->myLayers.erase(found);
    if (oldList != nullptr && oldList->ownsItems())
    {
      // Its items die with it: none may stay selected.
      for (OvQMapItem *item : *oldList)
        if (mySelectedItems.contains(item))
          removeFromSelection(item, true);
    }
    delete oldList;
  }
  if (list != nullptr)
  {
    myPrivate->myLayers[layer] = list;
    emit layerAdded(layer);
  }
}

bool OvQMap::setTileParams(int mainTileRowCount, int mainTileColCount,
                           int mainTileSubdivideThreshold, int subTileRowCount,
                           int subTileColCount, int subTileSubdivideThreshold)
{
  if (!OVQ_ASSERT((mainTileRowCount >= MIN_TILE_ROW_COUNT) &&
                  (mainTileColCount >= MIN_TILE_COL_COUNT) && (mainTileSubdivideThreshold > 0) &&
                  (subTileRowCount >= MIN_TILE_ROW_COUNT) &&
                  (subTileColCount >= MIN_TILE_COL_COUNT) && (subTileSubdivideThreshold > 0)))
    return false;
  myMainTileRowCount = mainTileRowCount;
  myMainTileColCount = mainTileColCount;
  myMainTileSubdivideThreshold = mainTileSubdivideThreshold;
  mySubTileRowCount = subTileRowCount;
  mySubTileColCount = subTileColCount;
  mySubTileSubdivideThreshold = subTileSubdivideThreshold;
  return true;
}

// ---- following the map data ---------------------------------------------------------

void OvQMap::handleDataObjectAdded(const QString &type, int id)
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  OvQCoordDataSubject *subject = myMapDataPtr->findObject(type, id);
  if (!OVQ_ASSERT(subject != NULL))
    return;
  OvQMapCoordItem *prototype = qobject_cast<OvQMapCoordItem *>(
      myMapDataPtr->getPrototypeMgr()->itemPrototype(subject->type()));
  if (!OVQ_ASSERT(prototype != NULL))
    return;
  OvQMapCoordItem *newItem = prototype->clone(subject);
  if (!OVQ_ASSERT(newItem != NULL))
    return;
  if (!addItem(newItem, newItem->layer()))
  {
    // The map refused it (its layer is none): nobody else holds the clone.
    delete newItem;
    return;
  }
  if (prototype->isVisible())
  {
    if (myIsUpdatesEnabled)
    {
      newItem->show();
      addToSelection(newItem, true);
    }
    else
    {
      newItem->setVisible(true);
    }
  }
}

void OvQMap::handleDataObjectRemoved(const QString &, int id)
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  OvQMapCoordItem *item = findItemById(id);
  if (item == nullptr)
    return;
  item->setVisible(false);
  removeItem(item);
}

void OvQMap::handleDataPointsChanged(int flags)
{
  if (myThread != nullptr)
  {
    qWarning("OvQMap::handleDataPointsChanged() changes already in progress");
    return;
  }
  createMapItems(flags != 0 ? CREATE_TILES : 0);
}

void OvQMap::handleMapDataDestroyed()
{
  if (myThread != nullptr)
    myThread->handleQuit();
  myMapDataPtr = nullptr;
  for (OvQMapView *view : myViews)
  {
    if (!OVQ_ASSERT(view != NULL))
      continue;
    view->zoomAbout(view->center(), 1.0);
  }
}

void OvQMap::save()
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  clearSelection(true);
  processChanges();
  if (myMapDataPtr)
    myMapDataPtr->save();
}

void OvQMap::saveAs(const QString &fileName, const QString &sourceName,
                    const QString &sourceFileName)
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  clearSelection(true);
  processChanges();
  if (myMapDataPtr)
    myMapDataPtr->saveAs(fileName, sourceName, sourceFileName);
}

void OvQMap::processChanges()
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  for (const auto &entry : myPrivate->myLayers)
  {
    if (!isScanPointsLayer(entry.first) || entry.second == nullptr)
      continue;
    QString scanType;
    bool hasScanType = false;
    QPolygon points;
    for (auto it = entry.second->crbegin(); it != entry.second->crend(); ++it)
    {
      OvQMapTile *tile = qobject_cast<OvQMapTile *>(*it);
      if (tile == nullptr)
        continue;
      if (!hasScanType)
      {
        scanType = tile->scanType();
        hasScanType = true;
      }
      const QPolygon removed = tile->removedPoints();
      if (!removed.isEmpty())
      {
        points += removed;
        tile->clearRemoved();
      }
    }
    if (!points.isEmpty())
    {
      const QByteArray scanTypeText = scanType.toLatin1();
      myMapDataPtr->removePoints(points, scanTypeText.constData());
    }
  }
}

// The creation of tiles and items from the map data, and the completion
// event of the tile creator: OvQMapCreate.cpp.

// ---- the wait cursor ------------------------------------------------------

void OvQMap::pushWaitCursor()
{
  if (myIsWaitCursor)
    return;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  myIsWaitCursor = true;
}

void OvQMap::popWaitCursor()
{
  if (!myIsWaitCursor)
    return;
  QApplication::restoreOverrideCursor();
  myIsWaitCursor = false;
}

void OvQMap::writeExtent(const OvQ::DoubleRect &rect)
{
  if (!myMapDataPtr)
    return;
  const QPoint minPos(toClampedInt(rect.left), toClampedInt(rect.top));
  const QPoint maxPos(toClampedInt(rect.right), toClampedInt(rect.bottom));
  const QStringList scanTypes = myMapDataPtr->scanTypeList();
  for (const QString &scanType : scanTypes)
  {
    const QByteArray scanTypeText = scanType.toLatin1();
    myMapDataPtr->setMinPos(minPos, scanTypeText.constData());
    myMapDataPtr->setMaxPos(maxPos, scanTypeText.constData());
  }
}
