// The map's drawing into its views and the invalidation of their areas.

#include "OvQMap.h"

#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQMapDataLine.h"
#include "OvQMapItem.h"
#include "OvQMapLine.h"
#include "OvQMapPrivate.h"
#include "OvQMapTile.h"
#include "OvQMapTileComposite.h"
#include "OvQMapView.h"

#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <typeinfo>
#include <vector>

namespace
{
bool isZero(const OvQ::DoubleRect &rect)
{
  return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

bool hasExtent(const OvQ::DoubleRect &rect)
{
  return rect.left != rect.right && rect.top != rect.bottom;
}

bool isFiniteRect(const OvQ::DoubleRect &rect)
{
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom);
}

/// Layers small enough are walked whole.
const int MIN_INDEXED_ITEMS = 256;
/// Views keep pictures of layers this large; smaller ones paint directly.
const int MIN_PICTURE_ITEMS = 1024;
/// An item over more cells than this is tested at every query.
const int MAX_CELLS_PER_ITEM = 64;
/// Moved items are looked up one by one up to this many; more rebuild.
const int MAX_MOVED_ITEMS = 256;

/// The pixels of the world rect on the view, grown to whole pixels.
QRect toScreenRect(OvQMapView *view, const OvQ::DoubleRect &rect)
{
  return OvQ::toRectExpanded(view->worldToScreenRect(rect));
}
} // namespace


/// A grid over the rectangles of the items of the large static layers (the
/// scan points' tiles and the scan lines), so that a paint visits only the
/// items near the repainted area. Each layer's grid is made on first use
/// after its list changed and lists, per cell, the positions of the items
/// whose rectangle meets the cell; a query returns positions in list order,
/// so that painting order is kept. The grid is only a first cut: every item
/// it returns still gets the map's own tests.
///
/// The grid serves a layer only while all of its items are tiles or lines,
/// whose tests go by their bounding rectangle; a layer with any other item is
/// walked whole, as its items may test as they like.
class OvQMapDrawCache
{
public:
  struct LayerIndex
  {
    const OvQMapItemList *list = nullptr;
    qsizetype size = -1;
    OvQMapItem *first = nullptr;
    OvQMapItem *last = nullptr;
    quint64 generation = 0;
    bool isMade = false;
    /// Only tiles or only lines: the grid may be used, pictures kept.
    bool isKnown = false;
    OvQMapRectGrid grid;
    std::vector<OvQMapItem *> moved;  // moved since the grid was made
    std::vector<int> movedPositions;
    std::vector<quint32> stamps;
    quint32 stamp = 0;
    std::vector<int> found;
  };

  /// The layer's index, made anew when the list changed.
  LayerIndex &index(OvQMap *map, int layer, const OvQMapItemList *list)
  {
    LayerIndex &index = myLayers[layer];
    const quint64 generation = map->layerGeneration(layer);
    const qsizetype size = list->size();
    OvQMapItem *first = size > 0 ? list->first() : nullptr;
    OvQMapItem *last = size > 0 ? list->last() : nullptr;
    if (!index.isMade || index.list != list || index.size != size || index.first != first ||
        index.last != last || index.generation != generation)
      make(&index, layer, list, generation);
    return index;
  }

  /// The positions of the items whose rectangle may meet the rect, in list
  /// order; null when every item must be visited.
  const std::vector<int> *query(LayerIndex *index, const OvQMapItemList *list,
                                const OvQ::DoubleRect &rect)
  {
    if (!index->grid.isMade())
      return nullptr;
    resolveMoved(index, list);
    if (++index->stamp == 0)
    {
      std::fill(index->stamps.begin(), index->stamps.end(), 0);
      index->stamp = 1;
    }
    const quint32 stamp = index->stamp;
    std::vector<int> &found = index->found;
    found.clear();
    auto take = [&](int position) {
      if (index->stamps[static_cast<size_t>(position)] != stamp)
      {
        index->stamps[static_cast<size_t>(position)] = stamp;
        found.push_back(position);
      }
    };
    // Most of the grid: walking the list is cheaper than sorting.
    if (!index->grid.visit(rect, take))
      return nullptr;
    for (int position : index->movedPositions)
      take(position);
    std::sort(found.begin(), found.end());
    return &found;
  }

  void itemMoved(int layer, OvQMapItem *item)
  {
    auto found = myLayers.find(layer);
    if (found == myLayers.end() || !found->second.grid.isMade())
      return;
    LayerIndex &index = found->second;
    if (index.moved.size() + index.movedPositions.size() >= MAX_MOVED_ITEMS)
      index.isMade = false;
    else
      index.moved.push_back(item);
  }

  void forget(int layer) { myLayers.erase(layer); }

private:
  static bool isKnownItem(OvQMapItem *item, bool isTileLayer)
  {
    const std::type_info &type = typeid(*item);
    if (isTileLayer)
      return type == typeid(OvQMapTile) || type == typeid(OvQMapTileComposite);
    return type == typeid(OvQMapLine) || type == typeid(OvQMapDataLine);
  }

  void make(LayerIndex *index, int layer, const OvQMapItemList *list, quint64 generation)
  {
    *index = LayerIndex();
    index->list = list;
    index->size = list->size();
    index->first = index->size > 0 ? list->first() : nullptr;
    index->last = index->size > 0 ? list->last() : nullptr;
    index->generation = generation;
    index->isMade = true;
    if (!OvQMap::isScanPointsLayer(layer) && !OvQMap::isScanLinesLayer(layer))
      return;
    const bool isTileLayer = OvQMap::isScanPointsLayer(layer);
    index->isKnown = true;
    for (OvQMapItem *item : *list)
    {
      if (item == nullptr || !isKnownItem(item, isTileLayer))
      {
        index->isKnown = false;
        return;
      }
    }
    // An item without a rectangle meets nothing; a tile's all-zero one is
    // its points on the origin.
    const int count = static_cast<int>(list->size());
    index->grid.make(count, [list](int position, OvQ::DoubleRect *rect) {
      OvQMapItem *item = list->at(position);
      *rect = item->boundingRect();
      return item->hasBoundingRect();
    });
    if (index->grid.isMade())
      index->stamps.assign(static_cast<size_t>(count), 0);
  }

  /// Finds the positions of the items that moved since the grid was made;
  /// they are visited at every query from then on.
  void resolveMoved(LayerIndex *index, const OvQMapItemList *list)
  {
    for (OvQMapItem *item : index->moved)
    {
      const qsizetype position = list->indexOf(item);
      if (position >= 0)
        index->movedPositions.push_back(static_cast<int>(position));
    }
    index->moved.clear();
  }

  std::map<int, LayerIndex> myLayers;
};

void OvQMap::deleteDrawCache()
{
  delete myDrawCache;
  myDrawCache = nullptr;
}

quint64 OvQMap::layerGeneration(int layer) const
{
  if (layer <= OvQ::NULL_LAYER_ID || layer > OvQ::UI_LAYER)
    return 0;
  quint64 generation = myLayerGenerations[layer - OvQ::NULL_LAYER_ID];
  // Tiles change their points without the map knowing.
  if (isScanPointsLayer(layer))
    generation += OvQMapTile::contentGeneration();
  return generation;
}

void OvQMap::noteLayerChanged(int layer)
{
  if (layer <= OvQ::NULL_LAYER_ID || layer > OvQ::UI_LAYER)
    return;
  myLayerGenerations[layer - OvQ::NULL_LAYER_ID]++;
}

void OvQMap::noteItemMoved(OvQMapItem *item, const OvQ::DoubleRect &oldRect)
{
  if (item == nullptr)
    return;
  const int layer = item->layer();
  if (!isScanPointsLayer(layer) && !isScanLinesLayer(layer))
    return;
  // An item that had no rectangle yet is new to the index and the pictures:
  // both are made anew, which costs nothing while a map fills.
  if (isZero(oldRect))
  {
    noteLayerChanged(layer);
    return;
  }
  if (myDrawCache != nullptr)
    myDrawCache->itemMoved(layer, item);
  invalidatePictures(layer, oldRect);
  invalidatePictures(layer, item->boundingRect());
}

void OvQMap::invalidatePictures(int layer, const OvQ::DoubleRect &rect)
{
  if (isZero(rect) || myViews.isEmpty())
    return;
  for (OvQMapView *view : std::as_const(myViews))
    if (view != nullptr)
      view->invalidatePictures(layer, rect);
}

bool OvQMap::isPictureLayer(int layer)
{
  if (!isScanPointsLayer(layer) && !isScanLinesLayer(layer))
    return false;
  OvQMapItemList *list = myPrivate->list(layer);
  if (list == nullptr)
    return false;
  if (myDrawCache == nullptr)
    myDrawCache = new OvQMapDrawCache;
  // A block holds only lines of the known classes.
  const OvQMapLineBlock *block = myPrivate->block(layer);
  const qsizetype count = list->size() + (block != nullptr ? block->count() : 0);
  return count >= MIN_PICTURE_ITEMS && myDrawCache->index(this, layer, list).isKnown;
}

void OvQMap::drawLayer(OvQMapView *view, int layer, const OvQ::DoubleRect &rect, QPainter *painter,
                       int detailLevel)
{
  OvQMapItemList *list = myPrivate->list(layer);
  if (list == nullptr)
    return;
  if (isScanPointsLayer(layer))
  {
    painter->setBrush(OvQMapTile::tileColor());
    painter->setPen(OvQMapTile::tilePen());
    forEachCandidate(layer, list, rect, [&](OvQMapItem *tile) {
      if (!OVQ_ASSERT(tile != NULL))
        return;
      if (tile->hitTest(rect, view))
        tile->paint(view, rect, painter, detailLevel);
    });
    return;
  }
  OvQMapLineBlock *block = myPrivate->block(layer);
  if (block != nullptr)
    drawLineBlock(view, block, rect, painter, detailLevel, nullptr);
  if (isScanLinesLayer(layer) && isPictureLayer(layer))
  {
    // Only lines: runs of lines of one pen go to the painter at once.
    OvQMapLine::LineBatch batch(painter);
    forEachCandidate(layer, list, rect, [&](OvQMapItem *item) {
      if (item->isVisible() && item->intersects(rect))
        batch.paint(static_cast<OvQMapLine *>(item), view, rect, detailLevel);
    });
    return;
  }
  const bool isBackground = layer < BACKGROUND_LAYER_LIMIT;
  forEachCandidate(layer, list, rect, [&](OvQMapItem *item) {
    if (!OVQ_ASSERT(item != NULL))
      return;
    if (!item->isVisible() || !item->intersects(rect))
      return;
    if (isBackground)
      item->paintBackground(view, rect, painter, detailLevel);
    else
      item->paint(view, rect, painter, detailLevel);
  });
}

template <typename Visit>
void OvQMap::forEachCandidate(int layer, OvQMapItemList *list, const OvQ::DoubleRect &rect,
                              Visit visit)
{
  const std::vector<int> *positions = nullptr;
  if (isScanPointsLayer(layer) || isScanLinesLayer(layer))
  {
    if (myDrawCache == nullptr)
      myDrawCache = new OvQMapDrawCache;
    OvQMapDrawCache::LayerIndex &index = myDrawCache->index(this, layer, list);
    if (index.isKnown)
      positions = myDrawCache->query(&index, list, rect);
  }
  if (positions == nullptr)
  {
    // Painting may not change the list, but an item's paint is foreign
    // code: walk by position and stop at the end as it now is.
    for (qsizetype i = 0; i < list->size(); ++i)
      visit(list->at(i));
    return;
  }
  // The positions are a copy: an item's paint may query again.
  const std::vector<int> found(*positions);
  for (int position : found)
    if (position < list->size())
      visit(list->at(position));
}

void OvQMap::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                  int detailLevel)
{
  auto isShown = [&](OvQMapItem *item) { return item->isVisible() && item->intersects(rect); };
  const OvQMapPrivate::LayerTable &layers = myPrivate->myLayers;
  // The view's own painting may show a layer from its pictures.
  auto fromPicture = [&](int layer) {
    return view->isPaintingPictures(painter) && isPictureLayer(layer) &&
           view->drawLayerPicture(layer, painter, detailLevel);
  };

  // 1. The layers below the first scan point layer that the view shows.
  for (const auto &entry : layers)
  {
    if (entry.second == nullptr || !view->isLayerVisible(entry.first))
      continue;
    if (isScanPointsLayer(entry.first))
      break;
    if (fromPicture(entry.first))
      continue;
    forEachCandidate(entry.first, entry.second, rect, [&](OvQMapItem *item) {
      if (!OVQ_ASSERT(item != NULL))
        return;
      if (isShown(item))
        item->paint(view, rect, painter, detailLevel);
    });
  }

  // 2. Every layer the view shows, by kind: tiles, backgrounds, items. A
  // selected or highlighted item that wants to lie on top is remembered.
  QList<OvQMapItem *> onTop;
  for (const auto &entry : layers)
  {
    const int layer = entry.first;
    if (entry.second == nullptr || !view->isLayerVisible(layer))
      continue;
    if (fromPicture(layer))
      continue;
    if (isScanPointsLayer(layer))
    {
      painter->setBrush(OvQMapTile::tileColor());
      painter->setPen(OvQMapTile::tilePen());
      forEachCandidate(layer, entry.second, rect, [&](OvQMapItem *tile) {
        if (!OVQ_ASSERT(tile != NULL))
          return;
        if (tile->hitTest(rect, view))
          tile->paint(view, rect, painter, detailLevel);
      });
    }
    else if (layer < BACKGROUND_LAYER_LIMIT)
    {
      forEachCandidate(layer, entry.second, rect, [&](OvQMapItem *item) {
        if (!OVQ_ASSERT(item != NULL))
          return;
        if (isShown(item))
          item->paintBackground(view, rect, painter, detailLevel);
      });
    }
    else
    {
      if (OvQMapLineBlock *block = myPrivate->block(layer))
        drawLineBlock(view, block, rect, painter, detailLevel, &onTop);
      forEachCandidate(layer, entry.second, rect, [&](OvQMapItem *item) {
        if (!OVQ_ASSERT(item != NULL))
          return;
        if (!isShown(item))
          return;
        item->paint(view, rect, painter, detailLevel);
        if ((item->isHighlighted() || item->isSelected()) && item->drawOnTop())
          onTop.append(item);
      });
    }
  }

  // 3. The remembered items again.
  for (OvQMapItem *item : onTop)
    item->paint(view, rect, painter, detailLevel);

  // 4. The user-interface layer over everything.
  OvQMapItemList *uiList = myPrivate->list(OvQ::UI_LAYER);
  if (uiList != nullptr && view->isLayerVisible(OvQ::UI_LAYER))
  {
    for (OvQMapItem *item : *uiList)
    {
      if (!OVQ_ASSERT(item != NULL))
        continue;
      if (isShown(item))
        item->paint(view, rect, painter, detailLevel);
    }
  }
}

void OvQMap::updateRect(const OvQ::DoubleRect &rect)
{
  // Whoever asks for a repaint may have changed what the pictures show;
  // only an item that keeps no picture says it did not.
  if (!myIsItemRepaint)
    invalidatePictures(OvQ::NULL_LAYER_ID, rect);
  if (!myIsUpdatesEnabled)
  {
    myPendingRect = isZero(myPendingRect) ? rect : OvQ::unionRect(myPendingRect, rect);
    return;
  }
  for (OvQMapView *view : myViews)
    if (view != nullptr)
      view->update(toScreenRect(view, rect));
}

void OvQMap::scheduleUpdate(const OvQ::DoubleRect &rect)
{
  if (myScheduledUpdateTimer == nullptr)
  {
    myScheduledUpdateTimer = new QTimer(this);
    myScheduledUpdateTimer->setObjectName(QStringLiteral("MapUpdateTimer"));
    connect(myScheduledUpdateTimer, &QTimer::timeout, this, &OvQMap::handleScheduleUpdateTimeout);
    myScheduledUpdateTimer->start(SCHEDULED_UPDATE_MSECS);
  }
  if (!myIsItemRepaint)
    invalidatePictures(OvQ::NULL_LAYER_ID, rect);
  myScheduledRect = hasExtent(myScheduledRect) ? OvQ::unionRect(myScheduledRect, rect) : rect;
}

void OvQMap::handleScheduleUpdateTimeout()
{
  if (isZero(myScheduledRect))
    return;
  const OvQ::DoubleRect rect = myScheduledRect;
  myScheduledRect = OvQ::DoubleRect();
  // Pictures were made stale when the rects were scheduled.
  const bool wasItemRepaint = myIsItemRepaint;
  myIsItemRepaint = true;
  updateRect(rect);
  myIsItemRepaint = wasItemRepaint;
}

void OvQMap::repaintRect(const OvQ::DoubleRect &rect)
{
  if (!myIsItemRepaint)
    invalidatePictures(OvQ::NULL_LAYER_ID, rect);
  if (!myIsUpdatesEnabled)
    return;
  for (OvQMapView *view : myViews)
    if (view != nullptr)
      view->repaint(toScreenRect(view, rect));
}

void OvQMap::setUpdatesEnabled(bool enabled)
{
  if (enabled == myIsUpdatesEnabled)
    return;
  myIsUpdatesEnabled = enabled;
  if (enabled && !isZero(myPendingRect))
    repaintRect(myPendingRect);
  myPendingRect = OvQ::DoubleRect();
}

void OvQMap::repaintViews()
{
  const double infinity = std::numeric_limits<double>::infinity();
  invalidatePictures(OvQ::NULL_LAYER_ID, OvQ::DoubleRect{-infinity, -infinity, infinity, infinity});
  for (OvQMapView *view : myViews)
    if (view != nullptr)
      view->repaint(view->visibleRegion());
}

void OvQMap::setBoundsDirty(bool dirty)
{
  myIsBoundsDirty = dirty;
}

bool OvQMap::isBoundsDirty()
{
  return myIsBoundsDirty;
}

bool OvQMap::usesItemBounds()
{
  return myUsesItemBounds;
}

void OvQMap::setUsesItemBounds(bool isUsing)
{
  myUsesItemBounds = isUsing;
}

OvQ::DoubleRect OvQMap::itemsBoundingRect(int lowestLayer)
{
  OvQ::DoubleRect result;
  bool hasResult = false;
  for (const auto &entry : myPrivate->myLayers)
  {
    if (entry.first < lowestLayer || entry.first == OvQ::UI_LAYER || entry.second == nullptr)
      continue;
    // An item without a finite size, such as a line running to infinity,
    // says nothing about the extent.
    auto add = [&](const OvQ::DoubleRect &itemRect) {
      if (!hasExtent(itemRect) || !std::isfinite(itemRect.left) ||
          !std::isfinite(itemRect.top) || !std::isfinite(itemRect.right) ||
          !std::isfinite(itemRect.bottom))
        return;
      result = hasResult ? OvQ::unionRect(result, itemRect) : itemRect;
      hasResult = true;
    };
    if (OvQMapLineBlock *block = myPrivate->block(entry.first))
    {
      for (int index = 0; index < block->count(); ++index)
      {
        if (OvQMapItem *item = block->itemAt(index))
        {
          if (!item->isVisible())
            continue;
          item->computeBoundingRect();
          add(item->boundingRect());
        }
        else if (block->myIsShown && !block->isRemoved(index))
        {
          add(block->lineRect(index));
        }
      }
    }
    for (OvQMapItem *item : *entry.second)
    {
      if (item == nullptr || !item->isVisible())
        continue;
      item->computeBoundingRect();
      add(item->boundingRect());
    }
  }
  if (hasExtent(result) && lowestLayer == OvQ::NULL_LAYER_ID && myMapDataPtr)
  {
    writeExtent(result);
    myMapDataPtr->notifyDataChanged();
    setBoundsDirty(false);
  }
  return result;
}

// ---- the rectangle grid ------------------------------------------------------------

void OvQMapRectGrid::clear()
{
  myIsMade = false;
  myCellStart.clear();
  myCellPositions.clear();
  myAlways.clear();
}

void OvQMapRectGrid::make(int count, const RectOf &rectOf)
{
  clear();
  if (count < MIN_INDEXED_ITEMS)
    return;
  // The extent of the finite rectangles.
  bool hasExtent = false;
  OvQ::DoubleRect extent;
  OvQ::DoubleRect rect;
  for (int position = 0; position < count; ++position)
  {
    if (!rectOf(position, &rect) || !isFiniteRect(rect))
      continue;
    extent = hasExtent ? OvQ::unionRect(extent, rect) : rect;
    hasExtent = true;
  }
  if (!hasExtent)
    return;
  const double width = std::max(extent.right - extent.left, 1.0);
  const double height = std::max(extent.bottom - extent.top, 1.0);
  const double cellTarget = std::min(double(count) / 2.0, 1024.0 * 1024.0);
  const double cellSize = std::max(std::sqrt(width * height / cellTarget), 1.0);
  myColumns = std::clamp(static_cast<int>(width / cellSize) + 1, 1, 2048);
  myRows = std::clamp(static_cast<int>(height / cellSize) + 1, 1, 2048);
  myLeft = extent.left;
  myTop = extent.top;
  myCellWidth = width / myColumns + 1e-9 * width;
  myCellHeight = height / myRows + 1e-9 * height;
  const size_t cellCount = static_cast<size_t>(myColumns) * myRows;

  // Two passes: count, then fill the cells, each in ascending positions.
  std::vector<int> counts(cellCount, 0);
  std::vector<int> fill;
  for (int pass = 0; pass < 2; ++pass)
  {
    if (pass == 1)
    {
      myCellStart.assign(cellCount + 1, 0);
      for (size_t cell = 0; cell < cellCount; ++cell)
        myCellStart[cell + 1] = myCellStart[cell] + counts[cell];
      myCellPositions.resize(static_cast<size_t>(myCellStart[cellCount]));
      fill.assign(myCellStart.begin(), myCellStart.end() - 1);
    }
    for (int position = 0; position < count; ++position)
    {
      if (!rectOf(position, &rect))
        continue;
      const int c1 = cellOf(rect.left, myLeft, myCellWidth, myColumns);
      const int c2 = cellOf(rect.right, myLeft, myCellWidth, myColumns);
      const int r1 = cellOf(rect.top, myTop, myCellHeight, myRows);
      const int r2 = cellOf(rect.bottom, myTop, myCellHeight, myRows);
      if (!isFiniteRect(rect) || (c2 - c1 + 1) * (r2 - r1 + 1) > MAX_CELLS_PER_ITEM)
      {
        if (pass == 0)
          myAlways.push_back(position);
        continue;
      }
      for (int column = c1; column <= c2; ++column)
        for (int row = r1; row <= r2; ++row)
        {
          const size_t cell = static_cast<size_t>(column) * myRows + row;
          if (pass == 0)
            counts[cell]++;
          else
            myCellPositions[static_cast<size_t>(fill[cell]++)] = position;
        }
    }
  }
  myIsMade = true;
}

// ---- compact data lines -------------------------------------------------------------

void OvQMapLineBlock::makeGrid()
{
  myGrid.make(count(), [this](int index, OvQ::DoubleRect *rect) {
    *rect = lineRect(index);
    return true;
  });
}

void OvQMapLineBlock::candidates(const OvQ::DoubleRect &rect, std::vector<int> *positions) const
{
  const size_t first = positions->size();
  if (!myGrid.visit(rect, [positions](int index) { positions->push_back(index); }))
  {
    // No grid, or most of it: every line.
    positions->resize(first);
    for (int index = 0; index < count(); ++index)
      positions->push_back(index);
    return;
  }
  const auto from = positions->begin() + static_cast<std::ptrdiff_t>(first);
  std::sort(from, positions->end());
  positions->erase(std::unique(from, positions->end()), positions->end());
}

void OvQMap::drawLineBlock(OvQMapView *view, OvQMapLineBlock *block, const OvQ::DoubleRect &rect,
                           QPainter *painter, int detailLevel, QList<OvQMapItem *> *onTop)
{
  if (block->myIsShown)
  {
    std::vector<int> positions;
    block->candidates(rect, &positions);
    OvQMapLine *standIn = block->myStandIn;
    OvQMapLine::LineBatch batch(painter);
    for (int index : positions)
    {
      if (!block->isCompact(index))
        continue;
      standIn->setEnds(block->myLines[static_cast<size_t>(index)]);
      if (standIn->intersects(rect))
        batch.paint(standIn, view, rect, detailLevel);
    }
  }
  // The items, few, over the compact lines in the order of their lines.
  std::vector<int> made(block->myMade);
  std::sort(made.begin(), made.end());
  for (int index : made)
  {
    OvQMapItem *item = block->itemAt(index);
    if (item == nullptr || !item->isVisible() || !item->intersects(rect))
      continue;
    item->paint(view, rect, painter, detailLevel);
    if (onTop != nullptr && (item->isHighlighted() || item->isSelected()) && item->drawOnTop())
      onTop->append(item);
  }
}

OvQMapItem *OvQMap::findTopmostBlockItem(OvQMapView *view, int layer, OvQMapLineBlock *block,
                                         const OvQ::DoubleRect &rect, bool selectableOnly)
{
  std::vector<int> positions;
  if (block->myIsShown)
    block->candidates(rect, &positions);
  positions.insert(positions.end(), block->myMade.begin(), block->myMade.end());
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  OvQMapLine *standIn = block->myStandIn;
  for (auto it = positions.crbegin(); it != positions.crend(); ++it)
  {
    const int index = *it;
    if (block->isRemoved(index))
      continue;
    OvQMapItem *item = block->itemAt(index);
    if (item == nullptr)
    {
      // The stand-in answers as the line's item would; the item is made
      // only for the line hit.
      if (!block->myIsShown || (selectableOnly && !standIn->isSelectable()))
        continue;
      standIn->setEnds(block->myLines[static_cast<size_t>(index)]);
      if (!standIn->hitTest(rect, view))
        continue;
      item = blockItem(layer, block, index);
    }
    if (item != nullptr && item->isVisible() && (!selectableOnly || item->isSelectable()) &&
        item->hitTest(rect, view))
      return item;
  }
  return nullptr;
}
