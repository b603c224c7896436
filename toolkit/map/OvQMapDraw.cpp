// The map's drawing into its views and the invalidation of their areas.

#include "OvQMap.h"

#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQMapItem.h"
#include "OvQMapPrivate.h"
#include "OvQMapTile.h"
#include "OvQMapView.h"

#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <cmath>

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

/// The pixels of the world rect on the view, grown to whole pixels.
QRect toScreenRect(OvQMapView *view, const OvQ::DoubleRect &rect)
{
  return OvQ::toRectExpanded(view->worldToScreenRect(rect));
}
}

void OvQMap::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                  int detailLevel)
{
  auto isShown = [&](OvQMapItem *item) { return item->isVisible() && item->intersects(rect); };
  const OvQMapPrivate::LayerTable &layers = myPrivate->myLayers;

  // 1. The layers below the first scan point layer that the view shows.
  for (const auto &entry : layers)
  {
    if (entry.second == nullptr || !view->isLayerVisible(entry.first))
      continue;
    if (isScanPointsLayer(entry.first))
      break;
    for (OvQMapItem *item : *entry.second)
    {
      if (!OVQ_ASSERT(item != NULL))
        continue;
      if (isShown(item))
        item->paint(view, rect, painter, detailLevel);
    }
  }

  // 2. Every layer the view shows, by kind: tiles, backgrounds, items. A
  // selected or highlighted item that wants to lie on top is remembered.
  QList<OvQMapItem *> onTop;
  for (const auto &entry : layers)
  {
    const int layer = entry.first;
    if (entry.second == nullptr || !view->isLayerVisible(layer))
      continue;
    if (isScanPointsLayer(layer))
    {
      const QColor tileColor = OvQMapTile::tileColor();
      painter->setBrush(tileColor);
      painter->setPen(tileColor);
      for (OvQMapItem *tile : *entry.second)
      {
        if (!OVQ_ASSERT(tile != NULL))
          continue;
        if (tile->hitTest(rect, view))
          tile->paint(view, rect, painter, detailLevel);
      }
    }
    else if (layer < BACKGROUND_LAYER_LIMIT)
    {
      for (OvQMapItem *item : *entry.second)
      {
        if (!OVQ_ASSERT(item != NULL))
          continue;
        if (isShown(item))
          item->paintBackground(view, rect, painter, detailLevel);
      }
    }
    else
    {
      for (OvQMapItem *item : *entry.second)
      {
        if (!OVQ_ASSERT(item != NULL))
          continue;
        if (!isShown(item))
          continue;
        item->paint(view, rect, painter, detailLevel);
        if ((item->isHighlighted() || item->isSelected()) && item->drawOnTop())
          onTop.append(item);
      }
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
  myScheduledRect = hasExtent(myScheduledRect) ? OvQ::unionRect(myScheduledRect, rect) : rect;
}

void OvQMap::handleScheduleUpdateTimeout()
{
  if (isZero(myScheduledRect))
    return;
  const OvQ::DoubleRect rect = myScheduledRect;
  myScheduledRect = OvQ::DoubleRect();
  updateRect(rect);
}

void OvQMap::repaintRect(const OvQ::DoubleRect &rect)
{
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
    for (OvQMapItem *item : *entry.second)
    {
      if (item == nullptr || !item->isVisible())
        continue;
      item->computeBoundingRect();
      const OvQ::DoubleRect itemRect = item->boundingRect();
      // An item without a finite size, such as a line running to infinity,
      // says nothing about the extent.
      if (!hasExtent(itemRect) || !std::isfinite(itemRect.left) ||
          !std::isfinite(itemRect.top) || !std::isfinite(itemRect.right) ||
          !std::isfinite(itemRect.bottom))
        continue;
      result = hasResult ? OvQ::unionRect(result, itemRect) : itemRect;
      hasResult = true;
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
