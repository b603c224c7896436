/*
 * Stands in the map for a coordinate item and hands drawing, picking, measuring and tool tips to a
 * private clone, the real item. State setters run the base class first and then repeat the call on
 * the real item, so both carry the same flags when the real item paints itself.
 * updateFromSubject() compares the subject's type with the remembered one and, on a change, goes
 * through the prototype manager to setRealItem(), which swaps the clone. setVisible(), which
 * setRealItem() also calls, ends in listenAfterRealItem(), because the proxy copies geometry that
 * the real item must have renewed first.
 */
#include "OvQMapItemProxy.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"

// The base class is built before setRealItem() can reject a null model, so the initialisers test
// for null themselves. With a null model the real item stays null and the forwarding methods do
// nothing or give an empty answer.
OvQMapItemProxy::OvQMapItemProxy(OvQCoordDataSubject *subject, OvQMapCoordItem *realItem,
                                 OvQMap *map, int layer)
  : OvQMapCoordItem(subject, realItem != nullptr ? realItem->userPrefs() : nullptr, map, layer,
                    realItem != nullptr ? realItem->observesOnlyWhenVisible() : false),
    myType(subject != nullptr ? subject->type() : QString()), myRealItem(nullptr)
{
  // The drawing clone connects to the subject before the proxy does, so on a
  // data change it has its new geometry when the proxy copies it.
  setRealItem(realItem);
  connectSubject();
  OvQMapItemProxy::handlePrefsChanged();
}

OvQMapItemProxy::~OvQMapItemProxy() = default; // the real item goes with the children

// Overriding paint() instead of draw() leaves the look of the state and the outline to the real
// item's own paint(); the base version is not called, so neither is applied twice.
void OvQMapItemProxy::paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                            int detailLevel)
{
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->paint(view, rect, painter, detailLevel);
}

void OvQMapItemProxy::paintBackground(OvQMapView *view, const OvQ::DoubleRect &rect,
                                      QPainter *painter, int detailLevel)
{
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->paintBackground(view, rect, painter, detailLevel);
}

void OvQMapItemProxy::computeBoundingRect()
{
  if (OVQ_ASSERT(myRealItem != NULL))
    myBoundingRect = myRealItem->boundingRect();
  else
    myBoundingRect = OvQ::DoubleRect();
}

bool OvQMapItemProxy::hitTest(const OvQ::DoubleRect &rect, OvQMapView *view)
{
  if (!OVQ_ASSERT(myRealItem != NULL))
    return false;
  return myRealItem->hitTest(rect, view);
}

bool OvQMapItemProxy::isInside(const OvQ::DoubleRect &rect, OvQMapView *view)
{
  if (!OVQ_ASSERT(myRealItem != NULL))
    return false;
  return myRealItem->isInside(rect, view);
}

void OvQMapItemProxy::setVisible(bool isVisible)
{
  OvQMapCoordItem::setVisible(isVisible);
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->setVisible(isVisible);
  // Has to come last: the proxy's part ran first, so a connection the real item makes while it is
  // being shown would otherwise sit behind the proxy's.
  listenAfterRealItem();
}

void OvQMapItemProxy::listenAfterRealItem()
{
  // Receivers are called in the order they connected: the proxy copies the
  // real item's geometry, so it must hear of a change after the real item
  // has. Only an existing connection is moved to the end.
  OvQCoordDataSubject *data = subject();
  if (data != nullptr &&
      disconnect(data, SIGNAL(dataChanged()), this, SLOT(handleDataChanged())))
    data->connectDataChanged(this, SLOT(handleDataChanged()));
}

void OvQMapItemProxy::setColor(const QColor &color)
{
  OvQMapCoordItem::setColor(color);
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->setColor(color);
}

void OvQMapItemProxy::setSelected(bool isSelected)
{
  OvQMapCoordItem::setSelected(isSelected);
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->setSelected(isSelected);
}

void OvQMapItemProxy::setHighlighted(bool isHighlighted)
{
  OvQMapCoordItem::setHighlighted(isHighlighted);
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->setHighlighted(isHighlighted);
}

void OvQMapItemProxy::setEnabled(bool isEnabled)
{
  OvQMapCoordItem::setEnabled(isEnabled);
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->setEnabled(isEnabled);
}

bool OvQMapItemProxy::drawOnTop()
{
  if (!OVQ_ASSERT(myRealItem != NULL))
    return false;
  return myRealItem->drawOnTop();
}

void OvQMapItemProxy::setMap(OvQMap *map)
{
  OvQMapCoordItem::setMap(map);
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->setMap(map);
}

OvQMapCoordItem *OvQMapItemProxy::realItem()
{
  return myRealItem;
}

bool OvQMapItemProxy::hasToolTipText()
{
  if (!OVQ_ASSERT(realItem() != NULL))
    return false;
  return myRealItem->hasToolTipText();
}

bool OvQMapItemProxy::wantsToolTip()
{
  if (!OVQ_ASSERT(realItem() != NULL))
    return false;
  return myRealItem->wantsToolTip();
}

QString OvQMapItemProxy::toolTipText()
{
  if (!OVQ_ASSERT(realItem() != NULL))
    return QString();
  return myRealItem->toolTipText();
}

void OvQMapItemProxy::setUserPrefs(OvQMapItemUserPrefs *prefs)
{
  OvQMapCoordItem::setUserPrefs(prefs);
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->setUserPrefs(prefs);
}

// The constructor clones myRealItem once more for the new subject, so the two proxies share no
// real item. If neither the argument nor this proxy supplies a subject, the new proxy gets a null
// one.
OvQMapCoordItem *OvQMapItemProxy::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = subject;
  if (data == nullptr && this->subject() != nullptr)
    data = this->subject()->clone();
  OvQMapItemProxy *proxy = new OvQMapItemProxy(data, myRealItem, nullptr, layer());
  copyStateTo(proxy);
  proxy->connectSubject();
  return proxy;
}

void OvQMapItemProxy::drawShape(const OvQ::DoublePoint &point, double size, int pixelSize,
                                QPainter *painter, int detailLevel)
{
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->drawShape(point, size, pixelSize, painter, detailLevel);
}

OvQ::DoubleRect OvQMapItemProxy::extentRect(OvQMapView *view)
{
  if (!OVQ_ASSERT(myRealItem != NULL))
    return OvQ::DoubleRect();
  return myRealItem->extentRect(view);
}

void OvQMapItemProxy::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  if (OVQ_ASSERT(myRealItem != NULL))
    myRealItem->handlePrefsChanged();
}

void OvQMapItemProxy::updateFromSubject()
{
  OvQCoordDataSubject *data = subject();
  if (!OVQ_ASSERT(data != NULL))
    return;
  const QString type = data->type();
  if (type == myType)
    return;
  // Remembered before the look-up, so a type without a prototype is tried once and not at each
  // call. Going from A to such a type B keeps A's real item with B stored here; a return to A then
  // counts as a change and clones A's prototype again.
  myType = type;
  if (!OVQ_ASSERT((map() != NULL) && (map()->mapData() != NULL)))
    return;
  OvQMapPrototypeMgr *prototypes = map()->mapData()->getPrototypeMgr();
  OvQMapCoordItem *newItem =
      prototypes != nullptr ? qobject_cast<OvQMapCoordItem *>(prototypes->itemPrototype(type))
                            : nullptr;
  // A proxy prototype only stands for its real item.
  OvQMapItemProxy *prototypeProxy = qobject_cast<OvQMapItemProxy *>(newItem);
  if (prototypeProxy != nullptr)
    newItem = prototypeProxy->realItem();
  if (!OVQ_ASSERT(newItem != NULL))
    return;
  setRealItem(newItem);
}

bool OvQMapItemProxy::setRealItem(OvQMapCoordItem *realItem)
{
  if (!OVQ_ASSERT(realItem != NULL))
    return false;
  // Cloned before the old real item is deleted: a failure leaves the old one in use, and the model
  // may even be the current real item itself.
  OvQMapCoordItem *drawClone = realItem->clone(subject());
  if (!OVQ_ASSERT(drawClone != NULL))
    return false;
  if (myRealItem != nullptr)
  {
    myRealItem->setParent(nullptr);
    delete myRealItem;
  }
  myRealItem = drawClone;
  drawClone->setParent(this);
  // Drawn through the proxy: on the proxy's map but in none of its layers.
  drawClone->setMap(map());
  // The proxy is given its own values again, which changes nothing in its base part; the calls
  // serve to forward the flags. myRealItem must already be the new clone, or they would reach the
  // deleted one.
  setHighlighted(isHighlighted());
  setSelected(isSelected());
  setVisible(isVisible()); // also listens after the new real item
  return true;
}
