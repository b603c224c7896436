/*
 * Puts a goal on the map as one item while a second pose item does the drawing. Questions about
 * geometry, tool tips and labels go to myDrawItem, and the state setters run the OvQMapPose
 * version first and then the draw item's, so that both carry the same flags. The draw item is held
 * by a guarded pointer that turns null when the item is destroyed, so methods test it before use
 * and fall back to an empty answer. clone() copies the pair together.
 */
#include "OvQMapGoal.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQGoalData.h"

// The initialiser list runs before the assert in the body, so it needs its own null test to fetch
// the preferences.
OvQMapGoal::OvQMapGoal(OvQGoalData *goalData, OvQMapPose *drawItem, OvQMap *map, int layer)
  : OvQMapPose(goalData, drawItem != nullptr ? drawItem->userPrefs() : nullptr, map, layer, false),
    myDrawItem(drawItem)
{
  OVQ_ASSERT(drawItem != NULL);
  connectSubject();
  OvQMapGoal::handlePrefsChanged();
}

OvQMapGoal::~OvQMapGoal() = default;

void OvQMapGoal::paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                       int detailLevel)
{
  if (OVQ_ASSERT(myDrawItem != NULL))
    myDrawItem->paint(view, rect, painter, detailLevel);
}

// The draw item must recompute first, since its boundingRect() only returns the stored box. The
// goal keeps a copy because OvQMapItem's intersects() and repaint requests read myBoundingRect
// directly.
void OvQMapGoal::computeBoundingRect()
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
  {
    myBoundingRect = OvQ::DoubleRect();
    return;
  }
  myDrawItem->computeBoundingRect();
  myBoundingRect = myDrawItem->boundingRect();
}

bool OvQMapGoal::hitTest(const OvQ::DoubleRect &rect, OvQMapView *view)
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return false;
  return myDrawItem->hitTest(rect, view);
}

bool OvQMapGoal::isInside(const OvQ::DoubleRect &rect, OvQMapView *view)
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return false;
  return myDrawItem->isInside(rect, view);
}

bool OvQMapGoal::hasToolTipText()
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return false;
  return myDrawItem->hasToolTipText();
}

bool OvQMapGoal::wantsToolTip()
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return false;
  return myDrawItem->wantsToolTip();
}

QString OvQMapGoal::toolTipText()
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return QString();
  return myDrawItem->toolTipText();
}

void OvQMapGoal::setVisible(bool isVisible)
{
  OvQMapPose::setVisible(isVisible);
  if (OVQ_ASSERT(myDrawItem))
    myDrawItem->setVisible(isVisible);
}

void OvQMapGoal::setSelected(bool isSelected)
{
  // Both items need the flag: the goal answers isSelected() from its own, while OvQMapItem's
  // painting picks the outline from the flags of the item being painted, which is the draw item.
  OvQMapPose::setSelected(isSelected);
  if (OVQ_ASSERT(myDrawItem))
    myDrawItem->setSelected(isSelected);
}

void OvQMapGoal::setHighlighted(bool isHighlighted)
{
  OvQMapPose::setHighlighted(isHighlighted);
  if (OVQ_ASSERT(myDrawItem))
    myDrawItem->setHighlighted(isHighlighted);
}

void OvQMapGoal::setUserPrefs(OvQMapItemUserPrefs *prefs)
{
  OvQMapPose::setUserPrefs(prefs);
  if (OVQ_ASSERT(myDrawItem))
    myDrawItem->setUserPrefs(prefs);
}

OvQMapCoordItem *OvQMapGoal::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = subject;
  if (data == nullptr && this->subject() != nullptr)
    data = this->subject()->clone();
  OvQGoalData *goal = qobject_cast<OvQGoalData *>(data);
  // A cast of null gives null, so this catches only a subject of another type. With no subject at
  // all the copy goes on without goal data.
  if (data != nullptr && goal == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQMapGoal::clone() given subject was not goal data");
    return nullptr;
  }

  OvQMapPose *drawItemCopy = nullptr;
  if (myDrawItem != nullptr)
  {
    OvQMapCoordItem *copy = myDrawItem->clone(goal);
    drawItemCopy = qobject_cast<OvQMapPose *>(copy);
    // A copy that is not a pose cannot serve as draw item, and nobody else holds it, so it is
    // deleted here.
    if (drawItemCopy == nullptr)
      delete copy;
  }
  OVQ_ASSERT(drawItemCopy != NULL);

  // The copy belongs to no map yet but keeps this goal's layer; the caller adds it to a map.
  OvQMapGoal *item = new OvQMapGoal(goal, drawItemCopy, nullptr, layer());
  // Nothing else refers to the copy: the new goal owns it.
  if (drawItemCopy != nullptr)
    drawItemCopy->setParent(item);
  copyStateTo(item);
  item->connectSubject();
  return item;
}

OvQ::DoubleRect OvQMapGoal::extentRect(OvQMapView *view)
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return OvQ::DoubleRect();
  return myDrawItem->extentRect(view);
}

bool OvQMapGoal::isLabelEnabled()
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return false;
  return myDrawItem->isLabelEnabled();
}

// The goal's own label setting stays untouched, which is consistent because isLabelEnabled() asks
// the draw item too.
void OvQMapGoal::setLabelEnabled(bool isEnabled)
{
  if (OVQ_ASSERT(myDrawItem))
    myDrawItem->setLabelEnabled(isEnabled);
}

bool OvQMapGoal::isLabelDrawn()
{
  if (!OVQ_ASSERT(myDrawItem != NULL))
    return false;
  return myDrawItem->isLabelDrawn();
}

// The result is a reference, so the fallback has to be a font that outlives the call; the base
// class supplies it.
const QFont &OvQMapGoal::labelFont()
{
  if (myDrawItem == nullptr)
    return OvQMapPose::labelFont();
  return myDrawItem->labelFont();
}

void OvQMapGoal::handlePrefsChanged()
{
  OvQMapPose::handlePrefsChanged();
}

void OvQMapGoal::updateFromSubject()
{
  OvQMapPose::updateFromSubject();
  OVQ_ASSERT(myDrawItem != NULL);
}

OvQGoalData *OvQMapGoal::goalData()
{
  return qobject_cast<OvQGoalData *>(subject());
}
