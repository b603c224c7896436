/*
 * Keeps the items drawn on one map, sorted into numbered layers, and follows the map data they
 * come from. An object added to the data becomes a clone of its prototype; one that leaves is
 * found by its id and removed. The selection is held apart from the layers in two parallel lists,
 * so code that deletes an item takes it out of both first. Lines may stay compact in a block
 * beside their layer's list until items are needed, when one line is made or the whole block
 * dissolved. Points erased in tiles reach the data through processChanges(), which runs before a
 * save.
 */
#include "OvQMap.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQLineData.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapDataLine.h"
#include "OvQMapItem.h"
#include "OvQMapLine.h"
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

#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>
#include <typeinfo>

// Deletes the items only when the list was told that it owns them. Items added with addItem() are
// also Qt children of the map, so without that flag they outlive the list and go with the map.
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
    // Disconnecting first keeps it at one connection, so handleMapDataDestroyed() runs once for a
    // destroyed data object. setMapData() uses the same pair.
    disconnect(mapData, &QObject::destroyed, this, &OvQMap::handleMapDataDestroyed);
    connect(mapData, &QObject::destroyed, this, &OvQMap::handleMapDataDestroyed);
    // On true the items are made right here; on false it is left to the slot handed over to start
    // createMapItems().
    if (mapData->connectInitialized(this, SLOT(createMapItems()), nullptr))
      createMapItems();
  }
}

OvQMap::~OvQMap()
{
  // Push and pop do not count, so this pair also ends a wait cursor that was still up from earlier
  // work: the push does nothing then, and the pop takes the old one down.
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
  // The draw cache and the layer table go after tile creation has been stopped, and before
  // QObject's destructor deletes the child items.
  deleteDrawCache();
  delete myPrivate;
  myPrivate = nullptr;
  popWaitCursor();
}

void OvQMap::destroy()
{
  // Set before anything else, because a tile creation further up the stack looks at this flag once
  // it gets control back.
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
    // Cleared after the message has read the map id. Until the map is deleted, methods that test
    // the pointer then find no data.
    myMapDataPtr = nullptr;
    return;
  }
  // Deletion waits for the event loop, so a caller that is still inside one of the map's methods
  // can return first.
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
  // Setting the same data again does nothing. Null is let through even when there is no data, so
  // setMapData(nullptr) empties the map layers in either case.
  if (mapData != nullptr && mapData == oldData)
    return;

  myIsChangingMapData = true;
  stopTileCreation();
  if (oldData != nullptr)
    disconnect(oldData, nullptr, this, nullptr);
  popWaitCursor();

  myMapDataPtr = mapData;
  // Slots run here see the new data while the layers still hold the items made from the old, and
  // while myIsChangingMapData is still true.
  emit mapDataSet();
  myIsChangingMapData = false;
  myObjectCreation = creation;

  // The content made from the old data goes. The selection is cleaned of
  // those items first, so that it never holds an item that no longer exists.
  bool isSelectionChanged = false;
  for (auto &entry : myPrivate->myLayers)
  {
    // The table runs in ascending layer order and the map layers are taken to be its lowest keys,
    // so the first other layer ends the walk. Robot and other items above them stay.
    if (!isMapLayer(entry.first))
      break;
    OvQMapItemList *list = entry.second;
    if (list == nullptr)
      continue;
    // The items are copied out and the list emptied before anything is deleted, so the list does
    // not hold a dangling pointer at any point.
    QList<OvQMapItem *> items(*list);
    list->clear();
    // The items made of a block's compact lines go with the list's.
    if (OvQMapLineBlock *block = myPrivate->block(entry.first))
      for (int index : block->myMade)
        if (OvQMapCoordItem *item = block->itemAt(index))
          items.append(item);
    myPrivate->myBlocks.erase(entry.first);
    noteLayerChanged(entry.first);
    for (OvQMapItem *item : items)
    {
      // Done by index here instead of through removeFromSelection(), so that one
      // selectionChanged() after the loop covers the whole change, not one signal for each item.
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
  // Made on first use with the map handed over as its parent. readNow counts only in the call that
  // creates the object; later calls get the same object whatever they pass.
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
  // One side of zero length is enough to fail: left 0, right 10, top 5 and bottom 5 has no extent.
  return rect.left != rect.right && rect.top != rect.bottom;
}

/// Truncated toward zero, and held to the int range.
int toClampedInt(double value)
{
  // The limits are tested before the cast, because converting a double outside the int range is
  // undefined in C++. So 3e9 gives INT_MAX, and -2.7 gives -2.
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

namespace
{
/// An item outside the map's extent grows the extent of every scan type. A
/// rectangle without a finite size says nothing about the extent. Gives the
/// map's extent afterwards.
OvQ::DoubleRect growExtent(OvQMapData *mapData, const OvQ::DoubleRect &itemRect)
{
  if (mapData == nullptr)
    return OvQ::DoubleRect();
  const OvQ::DoubleRect mapRect = mapData->boundingRect(nullptr);
  // A rectangle that already lies inside changes nothing, so the data's positions are written only
  // when something really sticks out.
  if (!hasExtent(itemRect) || !isFinite(itemRect) || isRectInside(itemRect, mapRect))
    return mapRect;
  const QStringList scanTypes = mapData->scanTypeList();
  for (const QString &scanType : scanTypes)
  {
    const QByteArray scanTypeText = scanType.toLatin1();
    const OvQ::DoubleRect scanRect = mapData->boundingRect(scanTypeText.constData());
    // The union is taken per scan type, so a type keeps its own extent and can only gain. With a
    // scan type reaching from 0 to 100 and an item from 80 to 130, the type then reaches from 0 to
    // 130.
    const OvQ::DoubleRect grown = OvQ::unionRect(scanRect, itemRect);
    mapData->setMinPos(QPoint(toClampedInt(grown.left), toClampedInt(grown.top)),
                       scanTypeText.constData());
    mapData->setMaxPos(QPoint(toClampedInt(grown.right), toClampedInt(grown.bottom)),
                       scanTypeText.constData());
  }
  return mapData->boundingRect(nullptr);
}
} // namespace

bool OvQMap::addItem(OvQMapItem *item, int layer)
{
  // The item must not be on a map yet and the layer must be a real one. OVQ_ASSERT also hands back
  // the condition, so a bad call is refused here. After a false return the item still belongs to
  // the caller.
  if (!OVQ_ASSERT((item != NULL) && (item->map() == NULL) && (layer > OvQ::NULL_LAYER_ID)))
    return false;

  auto found = myPrivate->myLayers.find(layer);
  if (found == myPrivate->myLayers.end())
  {
    myPrivate->myLayers[layer] = new OvQMapItemList();
    emit layerAdded(layer);
    // Looked up again because slots of layerAdded() have run in between and may have replaced or
    // removed the layer's list.
    found = myPrivate->myLayers.find(layer);
  }
  OvQMapItemList *list = found->second;
  // A layer may have an entry without a list; such a layer takes no items.
  if (list == nullptr)
    return false;

  list->append(item);
  noteLayerChanged(layer);
  item->setMap(this);
  item->setLayer(layer);
  // From here the map owns the item through Qt's parent relation. takeItem() undoes this by
  // clearing the parent.
  item->setParent(this);

  // The extent grows with the item, but removeItem() does not shrink it again.
  growExtent(myMapDataPtr.data(), item->boundingRect());
  return true;
}

bool OvQMap::removeItem(OvQMapItem *item)
{
  // Removes and deletes. takeItem() runs the same steps but leaves the item alive and without a
  // parent, so its caller then has to own it.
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
  OvQMapLineBlock *block = myPrivate->block(item->layer());
  // An item sits either in the layer's list or at a position of the layer's line block, and the
  // two need different ways of taking it out.
  const bool isListed = list != nullptr && list->contains(item);
  if (isListed || (block != nullptr && block->indexOf(item) >= 0))
  {
    // Read while the item still has its map and layer; it is needed for the repaint after both are
    // gone.
    const OvQ::DoubleRect rect = item->boundingRect();
    if (qobject_cast<OvQMapCoordItem *>(item) != nullptr)
      removeFromSelection(item, true);
    // This has to come before setLayer(), which overwrites the layer number that is passed here.
    // The same holds for takeFromLineBlock(), which finds the block through the item's layer.
    noteLayerChanged(item->layer());
    // A line of a block leaves its position removed.
    isRemoved = isListed ? list->removeOne(item) : takeFromLineBlock(item);
    item->setMap(nullptr);
    item->setLayer(OvQ::NULL_LAYER_ID);
    OVQ_ASSERT(isRemoved);
    if (myIsUpdatesEnabled)
      updateRect(rect);
    if (isRemoved)
      item->setParent(nullptr);
  }
  // Deletion does not depend on the item having been listed. An item that removeRobotItems() took
  // out of its list still names this map, so it is deleted here although the result is false.
  if (deleteItem)
  {
    // Whatever its kind and wherever it was, a deleted item leaves the
    // selection first.
    if (mySelectedItems.contains(item))
      removeFromSelection(item, true);
    delete item;
  }
  // Tells whether the item was found in its layer, not whether it was deleted.
  return isRemoved;
}

// ---- selection ------------------------------------------------------------------

OvQCoordDataSubject *OvQMap::subjectOf(OvQMapItem *item)
{
  // The cast gives null for a null item as well as for one that is not a coordinate item, so
  // callers need no test of their own.
  OvQMapCoordItem *coordItem = qobject_cast<OvQMapCoordItem *>(item);
  return coordItem == nullptr ? nullptr : coordItem->subject();
}

bool OvQMap::selectItem(OvQMapItem *item, bool emitSignal)
{
  // Cleared without a signal, so that replacing the selection is announced once, by
  // addToSelection().
  clearSelection(false);
  return addToSelection(item, emitSignal);
}

bool OvQMap::addToSelection(OvQMapItem *item, bool emitSignal)
{
  // An item is held at most once; a second call for it returns false and sends no signal.
  if (item == nullptr || mySelectedItems.contains(item))
    return false;
  item->setSelected(true);
  mySelectedItems.append(item);
  // Appended even when it is null, for an item without a subject. Skipping it would shift the
  // later subjects away from their items.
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
  // An item may carry the selected flag without being in the list. Its flag is then cleared below,
  // but the result is false and no signal goes out, since the selection itself did not change.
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
  // The lists are emptied before the items are told, so whatever setSelected() sets off already
  // finds an empty selection. The copy also tells afterwards whether there was anything to
  // announce.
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
  // Runs parallel to selectedItems() and holds null where the selected item has no subject.
  return mySelectedSubjects;
}

bool OvQMap::isMapDataItem(OvQMapItem *item)
{
  OvQCoordDataSubject *subject = subjectOf(item);
  if (subject == nullptr || !myMapDataPtr)
    return false;
  // The prototype manager decides by the subject's type; an item without a subject, or a map
  // without data, counts as no map data.
  return myMapDataPtr->getPrototypeMgr()->isMapDataItem(subject->type());
}

int OvQMap::selectItemsInRect(OvQMapView *view, const OvQ::DoubleRect &rect, bool selectableOnly,
                              bool includeMapData)
{
  // The old selection goes silently; the one signal at the end stands for both the clearing and
  // the new choice.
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
    // The loop below needs real items, and compact lines have none. Dissolving changes the block
    // table and the contents of this list, but not the layer table being walked.
    dissolveLineBlock(layer);
    const QList<OvQMapItem *> items(*list);
    for (OvQMapItem *item : items)
    {
      if (item == nullptr || !item->isVisible() || (selectableOnly && !item->isSelectable()) ||
          (!includeMapData && isMapDataItem(item)))
        continue;
      // Counts what was really added, so the result matches the new selection.
      if (item->isInside(rect, view) && addToSelection(item, false))
        ++count;
    }
  }
  // Sent even when nothing was hit, because the old selection was dropped without a signal.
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

  // Items of the user interface layer win over everything else, including the selection.
  OvQMapItemList *uiList = myPrivate->list(OvQ::UI_LAYER);
  if (uiList != nullptr && view->isLayerVisible(OvQ::UI_LAYER) &&
      view->isLayerSelectable(OvQ::UI_LAYER))
  {
    for (auto it = uiList->crbegin(); it != uiList->crend(); ++it)
      if (qualifies(*it))
        return *it;
  }

  // Selected items come next, the latest chosen first, so a selected item is found even when an
  // unselected one on a higher layer covers it.
  for (auto it = mySelectedItems.crbegin(); it != mySelectedItems.crend(); ++it)
    if (*it != nullptr && isShown((*it)->layer()) && qualifies(*it))
      return *it;

  // Then the remaining layers from the highest down, each list from its last item to its first.
  // The user interface layer was dealt with above and is skipped.
  for (auto entry = myPrivate->myLayers.crbegin(); entry != myPrivate->myLayers.crend(); ++entry)
  {
    if (entry->first == OvQ::UI_LAYER || entry->second == nullptr || !isShown(entry->first))
      continue;
    for (auto it = entry->second->crbegin(); it != entry->second->crend(); ++it)
      if (qualifies(*it))
        return *it;
    // The block's lines come before the list.
    if (OvQMapLineBlock *block = myPrivate->block(entry->first))
      if (OvQMapItem *item = findTopmostBlockItem(view, entry->first, block, rect, selectableOnly))
        return item;
  }
  return nullptr;
}

// ---- finding items ----------------------------------------------------------------

namespace
{
/// The first coordinate item, layers from the highest down (scan point
/// layers skipped) and each list from last to first, whose subject matches.
template <typename Matches>
OvQMapCoordItem *findCoordItem(const OvQMapPrivate &table, Matches matches)
{
  auto test = [&](OvQMapItem *item) -> OvQMapCoordItem * {
    OvQMapCoordItem *coordItem = qobject_cast<OvQMapCoordItem *>(item);
    OvQCoordDataSubject *subject = coordItem == nullptr ? nullptr : coordItem->subject();
    return subject != nullptr && matches(subject) ? coordItem : nullptr;
  };
  const OvQMapPrivate::LayerTable &layers = table.myLayers;
  for (auto entry = layers.crbegin(); entry != layers.crend(); ++entry)
  {
    if (OvQMap::isScanPointsLayer(entry->first) || entry->second == nullptr)
      continue;
    for (auto it = entry->second->crbegin(); it != entry->second->crend(); ++it)
      if (OvQMapCoordItem *found = test(*it))
        return found;
    // The made items of the block, which comes before the list; lines
    // without an item have no object anybody could look for.
    if (OvQMapLineBlock *block = table.block(entry->first))
    {
      // myMade holds the positions in the order their items were made. A sorted copy gives line
      // order: made as 7, 2, 5, they are tested as 7, 5, 2, just as they would be met in the list
      // after dissolveLineBlock().
      std::vector<int> made(block->myMade);
      std::sort(made.begin(), made.end());
      for (auto it = made.crbegin(); it != made.crend(); ++it)
        if (OvQMapCoordItem *found = test(block->itemAt(*it)))
          return found;
    }
  }
  return nullptr;
}
} // namespace

// The match goes by name and robot id; the second argument takes no part. For an empty name the
// loop dissolves the first block until none is left, which ends because each pass erases the block
// it was given.
OvQMapCoordItem *OvQMap::findItem(const QString &name, const QString &, int robotId)
{
  // Lines have no names: only a search for the empty name may need them all.
  if (name.isEmpty())
    while (!myPrivate->myBlocks.empty())
      dissolveLineBlock(myPrivate->myBlocks.begin()->first);
  return findCoordItem(*myPrivate, [&](OvQCoordDataSubject *subject) {
    return subject->robotId() == robotId && subject->name() == name;
  });
}

OvQMapCoordItem *OvQMap::findItemById(int id)
{
  // Every line object made in the map data has its item.
  handleDataLinesMade();
  // The search runs from the highest layer down and stops at the first match. A compact line whose
  // object has not been made is not found by its id.
  return findCoordItem(*myPrivate,
                       [id](OvQCoordDataSubject *subject) { return subject->uniqueId() == id; });
}

// Gives null when there is no match, and also when the first item of that name and robot is not an
// OvQMapRobot.
OvQMapRobot *OvQMap::findRobotItem(int robotId)
{
  // "robot" is the robot's drawing type.
  return qobject_cast<OvQMapRobot *>(
      findItem(QStringLiteral("robot"), QStringLiteral("robot"), robotId));
}

// Looks at the scan point layers alone and compares bounding rectangles, so a tile is listed even
// if none of its points lies inside. The highest layer comes first, and within a layer the last
// tile.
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
  // Turns the compact lines into items, so that they appear in the result. setItemsOfTypeActive()
  // avoids this step, which costs an object for each line.
  dissolveLineBlock(protoItem->layer());
  // Searches only the layer the prototype names; an item of the type that was put on another layer
  // is not in the result.
  OvQMapItemList *list = myPrivate->list(protoItem->layer());
  if (list == nullptr)
    return items;
  for (auto it = list->crbegin(); it != list->crend(); ++it)
  {
    OvQMapCoordItem *coordItem = qobject_cast<OvQMapCoordItem *>(*it);
    if (!OVQ_ASSERT((coordItem != NULL) && (coordItem->subject() != NULL)))
      continue;
    // Several types can share a layer, so the type is tested item by item.
    if (coordItem->subject()->type() == type)
      items.append(coordItem);
  }
  return items;
}

bool OvQMap::removeRobotItems(int robotId)
{
  // The null id is refused, as it would match items that belong to no robot.
  if (!OVQ_ASSERT(robotId != OvQ::NULL_ROBOT_ID))
    return false;
  bool isAnyRemoved = false;
  for (auto entry = myPrivate->myLayers.rbegin(); entry != myPrivate->myLayers.rend(); ++entry)
  {
    // Walking from the highest layer down, the first map layer ends the search: what lies there
    // comes from the map data, not from a robot.
    if (isMapLayer(entry->first))
      break;
    OvQMapItemList *list = entry->second;
    if (list == nullptr)
      continue;
    // A copy, because the loop takes items out of the list it goes through.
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
      // The item is unlisted but not deleted, and it keeps its map and parent.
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
  // Takes out one entry, and gives false when the view was not listed. The view itself is not
  // deleted.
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
  // Ascending layer numbers, including layers whose list is empty or null.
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
  // Point layers and line layers both number the scan types in the order of scanTypeList().
  // FIRST_SCAN_POINTS_LAYER + 1 and FIRST_SCAN_LINES_LAYER + 1 both stand for the second type.
  if (isScanPointsLayer(layer))
    index = layer - FIRST_SCAN_POINTS_LAYER;
  else if (isScanLinesLayer(layer))
    index = layer - FIRST_SCAN_LINES_LAYER;
  else
    return QString();
  const QStringList scanTypes = myMapDataPtr->scanTypeList();
  // The layer ranges may be wider than the number of scan types in use; a layer past the last type
  // gives an empty string.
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
  // Moves the block's lines into the old list first, so that they are treated like its other items
  // below.
  dissolveLineBlock(layer);
  noteLayerChanged(layer);
  auto found = myPrivate->myLayers.find(layer);
  if (found != myPrivate->myLayers.end())
  {
    OvQMapItemList *oldList = found->second;
    // The entry goes before any selectionChanged() is sent, so a slot that looks at the layers no
    // longer meets the list about to be deleted.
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
  // A null list just removes the layer. Otherwise the map keeps the list, and deletes it when the
  // layer is given another one.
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
  // All six values are checked before the first is stored, so a refused call leaves the old set
  // complete.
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
  // The clone brings its layer along from the prototype and is bound to the new subject; the
  // prototype stays with its manager.
  OvQMapCoordItem *newItem = prototype->clone(subject);
  if (!OVQ_ASSERT(newItem != NULL))
    return;
  if (!addItem(newItem, newItem->layer()))
  {
    // The map refused it (its layer is none): nobody else holds the clone.
    delete newItem;
    return;
  }
  // Objects of a type that is switched off get an item too, but it is neither shown nor selected.
  if (prototype->isVisible())
  {
    if (myIsUpdatesEnabled)
    {
      newItem->show();
      // Joins the present selection instead of replacing it. With updates off, as in the branch
      // below, the item becomes visible but is not selected.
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
  // The id alone identifies the object; the type is not looked at. An object without an item needs
  // no work.
  OvQMapCoordItem *item = findItemById(id);
  if (item == nullptr)
    return;
  item->setVisible(false);
  removeItem(item);
}

void OvQMap::handleDataPointsChanged(int flags)
{
  // While a tile creator is running the change is not queued: the call logs a warning and returns.
  if (myThread != nullptr)
  {
    qWarning("OvQMap::handleDataPointsChanged() changes already in progress");
    return;
  }
  // Any nonzero flags ask for the tiles too; zero passes no creation flag.
  createMapItems(flags != 0 ? CREATE_TILES : 0);
}

void OvQMap::handleMapDataDestroyed()
{
  // The creator is told to quit first, and the pointer is cleared before the views are touched, so
  // that what they ask of the map finds no data.
  if (myThread != nullptr)
    myThread->handleQuit();
  myMapDataPtr = nullptr;
  for (OvQMapView *view : myViews)
  {
    if (!OVQ_ASSERT(view != NULL))
      continue;
    // A factor of 1.0 about the view's own centre keeps scale and position.
    view->zoomAbout(view->center(), 1.0);
  }
}

void OvQMap::save()
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  clearSelection(true);
  // Has to run before the data is written, or points erased in the tiles would still be in the
  // saved map.
  processChanges();
  // Tested again because the signals and calls above can lead to the data being dropped.
  if (myMapDataPtr)
    myMapDataPtr->save();
}

void OvQMap::saveAs(const QString &fileName, const QString &sourceName,
                    const QString &sourceFileName)
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  clearSelection(true);
  // The same order as in save(): erased points go into the data before it is written.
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
      // The scan type is taken from the first tile met, on the rule that one layer holds tiles of
      // one type.
      if (!hasScanType)
      {
        scanType = tile->scanType();
        hasScanType = true;
      }
      const QPolygon removed = tile->removedPoints();
      if (!removed.isEmpty())
      {
        // Collected over the whole layer, so the data gets one call: tiles with 3 and 4 removed
        // points lead to one removePoints() with 7.
        points += removed;
        // Forgotten once collected, so the next call does not remove the same points again.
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
  // Qt keeps override cursors on a stack, where each one set needs its own restore. The flag holds
  // the map to one entry, so two pushes followed by one pop leave none behind.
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
  // Unlike growExtent(), this gives the scan types one and the same rectangle and can also make an
  // extent smaller.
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

// ---- compact data lines -----------------------------------------------------------

OvQMapLineBlock::~OvQMapLineBlock()
{
  delete myStandIn;
}

int OvQMapLineBlock::indexOf(const OvQMapItem *item) const
{
  // Only made positions are searched, since a compact line has no item to compare. The time grows
  // with the number of made items, not with the number of lines.
  for (int index : myMade)
    if (itemAt(index) == item)
      return index;
  return -1;
}

OvQ::DoubleRect OvQMapLineBlock::lineRect(int index) const
{
  myStandIn->setEnds(myLines[static_cast<size_t>(index)]);
  return myStandIn->boundingRect();
}

int OvQMap::compactLineCount(int layer)
{
  OvQMapLineBlock *block = myPrivate->block(layer);
  int count = 0;
  if (block != nullptr)
    for (int index = 0; index < block->count(); ++index)
      if (block->isCompact(index))
        ++count;
  return count;
}

bool OvQMap::createLineBlock(const QString &type)
{
  OvQMapData *mapData = myMapDataPtr.data();
  if (mapData == nullptr)
    return false;
  auto *prototype = qobject_cast<OvQMapLine *>(mapData->getPrototypeMgr()->itemPrototype(type));
  if (prototype == nullptr)
    return false;
  // Only the line classes whose look and tests go by the two ends alone.
  const std::type_info &kind = typeid(*prototype);
  // typeid compares the exact class, so a further subclass is refused, where qobject_cast would
  // let it through.
  if (kind != typeid(OvQMapLine) && kind != typeid(OvQMapDataLine))
    return false;
  const int layer = prototype->layer();
  // A layer has at most one block, so a second type on the same layer cannot become one.
  if (!isScanLinesLayer(layer) || myPrivate->block(layer) != nullptr)
    return false;
  const bool hasEntry = myPrivate->myLayers.count(layer) != 0;
  OvQMapItemList *list = myPrivate->list(layer);
  // A layer holding items keeps them in the order they came; one whose
  // entry has no list takes no items.
  if (hasEntry && (list == nullptr || !list->isEmpty()))
    return false;
  std::vector<QLine> lines = mapData->dataLines(type);
  // Up to here nothing on the map has been changed, so a false result leaves it as it was.
  if (lines.empty())
    return false;

  auto block = std::make_unique<OvQMapLineBlock>();
  block->myType = type;
  block->myIsShown = prototype->isVisible();
  block->myStandIn = prototype->makeStandIn();
  block->myStandIn->setVisible(true);
  block->myLines = std::move(lines);
  block->makeGrid();
  OvQMapLineBlock *made = block.get();
  // Entered before layerAdded() is sent, so slots already find the block.
  myPrivate->myBlocks[layer] = std::move(block);
  // The block needs an entry in the layer table even with an empty list, because searches walk
  // that table and ask for the block by its key.
  if (!hasEntry)
  {
    myPrivate->myLayers[layer] = new OvQMapItemList();
    emit layerAdded(layer);
  }
  noteLayerChanged(layer);

  // As each item would on being added: lines out of the map's extent grow it.
  OvQ::DoubleRect mapRect = mapData->boundingRect(nullptr);
  OvQ::DoubleRect shownRect;
  bool hasShownRect = false;
  for (int index = 0; index < made->count(); ++index)
  {
    const OvQ::DoubleRect rect = made->lineRect(index);
    // mapRect follows the growth, so later lines are compared with the new extent. With an extent
    // up to 100 and lines reaching 120 and then 110, only the first one writes to the data.
    if (!isRectInside(rect, mapRect))
      mapRect = growExtent(mapData, rect);
    if (hasExtent(rect) && isFinite(rect))
    {
      shownRect = hasShownRect ? OvQ::unionRect(shownRect, rect) : rect;
      hasShownRect = true;
    }
  }

  // Lines whose objects exist already get their items now, and the ones made
  // later as they are.
  connect(mapData, &OvQMapData::dataLinesMade, this, &OvQMap::handleDataLinesMade,
          Qt::UniqueConnection);
  // Goes through the blocks of all layers, so one connection is enough however many blocks there
  // are.
  handleDataLinesMade();
  if (made->myIsShown && hasShownRect)
    updateRect(shownRect);
  return true;
}

OvQMapCoordItem *OvQMap::blockItem(int layer, OvQMapLineBlock *block, int index)
{
  // A removed position stays empty: its item is not made a second time.
  if (block == nullptr || index < 0 || index >= block->count() || block->isRemoved(index))
    return nullptr;
  if (OvQMapCoordItem *item = block->itemAt(index))
    return item;
  OvQMapData *mapData = myMapDataPtr.data();
  // The position in the block is also the line's position in the data's list for this type, so it
  // is enough to find the object.
  OvQCoordDataSubject *subject =
      mapData != nullptr ? mapData->dataLineSubject(block->myType, index) : nullptr;
  OvQMapCoordItem *prototype =
      subject != nullptr ? mapData->getPrototypeMgr()->itemPrototype(block->myType) : nullptr;
  OvQMapCoordItem *item = prototype != nullptr ? prototype->clone(subject) : nullptr;
  // Taken from the compact ends, as the place where the line has been drawn until now.
  const OvQ::DoubleRect lineRect = block->lineRect(index);
  if (item == nullptr)
  {
    // The line left the map data: its compact form goes from the views.
    block->setRemoved(index);
    invalidatePictures(layer, lineRect);
    if (myIsUpdatesEnabled)
      updateRect(lineRect);
    return nullptr;
  }
  // The line's item is shown as its compact form was.
  item->setVisible(block->myIsShown);
  // The table of items is created with the first one, so a block whose lines all stay compact does
  // without it.
  if (block->myItems.empty())
    block->myItems.assign(static_cast<size_t>(block->count()), nullptr);
  block->myItems[static_cast<size_t>(index)] = item;
  block->myMade.push_back(index);
  // Set directly, not through addItem(): the item belongs to its position in the block, not to the
  // layer's list, until the block is dissolved.
  item->setMap(this);
  item->setLayer(layer);
  item->setParent(this);
  // An object edited before its item was made shows somewhere else now.
  const OvQ::DoubleRect itemRect = item->boundingRect();
  // An item with the same rectangle replaces its compact form without a redraw. A moved one needs
  // both places redrawn, the old to clear the line and the new to show it.
  if (itemRect.left != lineRect.left || itemRect.top != lineRect.top ||
      itemRect.right != lineRect.right || itemRect.bottom != lineRect.bottom)
  {
    invalidatePictures(layer, lineRect);
    invalidatePictures(layer, itemRect);
    if (myIsUpdatesEnabled)
    {
      updateRect(lineRect);
      updateRect(itemRect);
    }
  }
  return item;
}

void OvQMap::dissolveLineBlock(int layer)
{
  auto found = myPrivate->myBlocks.find(layer);
  if (found == myPrivate->myBlocks.end())
    return;
  OvQMapLineBlock *block = found->second.get();
  QList<OvQMapItem *> items;
  items.reserve(block->count());
  // Makes the items still missing; removed positions, and lines that have left the data, give null
  // and are left out.
  for (int index = 0; index < block->count(); ++index)
    if (OvQMapCoordItem *item = blockItem(layer, block, index))
      items.append(item);
  // Keeps the block alive after its table entry is erased; it is deleted at the end of this
  // method, while its items live on.
  const std::unique_ptr<OvQMapLineBlock> owned = std::move(found->second);
  myPrivate->myBlocks.erase(found);
  OvQMapItemList *list = myPrivate->list(layer);
  if (OVQ_ASSERT(list != NULL))
  {
    // Block lines go below what the list already held. Lines a, b, c with b removed and a list
    // holding x become a, c, x.
    items.append(*list);
    // Assigns the base class part alone, so the list keeps its own setting of whether it owns its
    // items.
    static_cast<QList<OvQMapItem *> &>(*list) = items;
  }
  noteLayerChanged(layer);
}

bool OvQMap::takeFromLineBlock(OvQMapItem *item)
{
  OvQMapLineBlock *block = item != nullptr ? myPrivate->block(item->layer()) : nullptr;
  const int index = block != nullptr ? block->indexOf(item) : -1;
  if (index < 0)
    return false;
  block->myItems[static_cast<size_t>(index)] = nullptr;
  // Without this mark the position would count as a compact line again and blockItem() could make
  // a new item for it.
  block->setRemoved(index);
  // indexOf() searched myMade, so the position is certain to be there and the erase has a valid
  // place.
  block->myMade.erase(std::find(block->myMade.begin(), block->myMade.end(), index));
  return true;
}

void OvQMap::handleDataLinesMade()
{
  OvQMapData *mapData = myMapDataPtr.data();
  if (mapData == nullptr)
    return;
  for (auto &entry : myPrivate->myBlocks)
  {
    OvQMapLineBlock *block = entry.second.get();
    std::vector<int> made;
    // The count from the last call goes in and the new one is kept, so a later call can go on from
    // there. Positions that already have an item are passed over by blockItem().
    block->myDataMadeCount = mapData->madeDataLines(block->myType, block->myDataMadeCount, &made);
    for (int index : made)
      blockItem(entry.first, block, index);
  }
}

void OvQMap::setItemsOfTypeActive(const QString &type, bool isActive)
{
  if (!OVQ_ASSERT(myMapDataPtr))
    return;
  OvQMapItem *protoItem =
      qobject_cast<OvQMapItem *>(myMapDataPtr->getPrototypeMgr()->itemPrototype(type));
  if (!OVQ_ASSERT(protoItem != NULL))
    return;
  const int layer = protoItem->layer();
  OvQMapLineBlock *block = myPrivate->block(layer);
  if (block != nullptr && block->myType == type && block->myIsShown != isActive)
  {
    block->myIsShown = isActive;
    const double infinity = std::numeric_limits<double>::infinity();
    // The infinite rectangle covers the whole layer, so its pictures are dropped in one step and
    // the compact lines change without an item being made for them.
    invalidatePictures(layer, OvQ::DoubleRect{-infinity, -infinity, infinity, infinity});
  }
  // The items, in the order itemsOfType() gives them.
  QList<OvQMapItem *> items;
  if (OvQMapItemList *list = myPrivate->list(layer))
    for (auto it = list->crbegin(); it != list->crend(); ++it)
      items.append(*it);
  if (block != nullptr)
  {
    std::vector<int> made(block->myMade);
    std::sort(made.begin(), made.end());
    // The list was taken first and the block's items follow, highest position first, as if the
    // block had been dissolved in front of the list.
    for (auto it = made.crbegin(); it != made.crend(); ++it)
      items.append(block->itemAt(*it));
  }
  for (OvQMapItem *item : items)
  {
    OvQMapCoordItem *coordItem = qobject_cast<OvQMapCoordItem *>(item);
    if (!OVQ_ASSERT((coordItem != NULL) && (coordItem->subject() != NULL)))
      continue;
    // The layer may hold items of other types, which stay as they are.
    if (coordItem->subject()->type() == type)
      coordItem->setActive(isActive);
  }
}
