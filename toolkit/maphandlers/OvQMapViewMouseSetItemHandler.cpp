/*
 * Turns press, move and release events on a map view into one placing gesture for the updater's
 * mark item. An accepted press positions and shows the item. trackMouse() then serves both moves
 * and releases, turning the item and, on a release, closing the gesture through complete() or
 * cancel(). myIsPressed gates everything after the press, and myIsOutside remembers which look the
 * item wears. handleInputCut() closes a gesture without a release. Both ways of closing finish the
 * updater's edit, restore the normal look and clear the flags before markCompleted() is emitted.
 */
#include "OvQMapViewMouseSetItemHandler.h"

#include "OvQAssert.h"
#include "OvQInputCut.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapCoordItemUpdater.h"
#include "OvQMapItemEditorUserPrefs.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"

#include <climits>

namespace
{
/// Whether a world coordinate converts to an int; a NaN does not.
bool isIntCoordinate(double value)
{
  // Both comparisons are false for a NaN, so it needs no test of its own. A double holds INT_MIN
  // and INT_MAX exactly, so the limits themselves pass and 2147483647.5 does not.
  return value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX);
}
} // namespace

OvQMapViewMouseSetItemHandler::OvQMapViewMouseSetItemHandler(OvQMapView *view, int button, int state,
                                                             QObject *parent, const char *name)
  : OvQMapViewMouseHandler(parent, name),
    myMapViewPtr(view),
    myButton(button),
    myState(state),
    myIsPressed(false),
    myIsOutside(false),
    myPressPos(0, 0),
    myPressWorldX(0),
    myPressWorldY(0),
    myUpdater(nullptr)
{
  connect(OvQInputCut::getIt(), &OvQInputCut::inputCut, this, &OvQMapViewMouseSetItemHandler::handleInputCut);
}

OvQMapViewMouseSetItemHandler::~OvQMapViewMouseSetItemHandler() = default;

bool OvQMapViewMouseSetItemHandler::cancel(OvQMapCoordItem *mapItem)
{
  // Only the visibility changes here; finishing the edit, the look and the repaint are left to the
  // callers.
  if (mapItem != nullptr)
    mapItem->setVisible(false);
  return true;
}

bool OvQMapViewMouseSetItemHandler::accepts(int state, int button)
{
  return button == myButton && state == myState;
}

void OvQMapViewMouseSetItemHandler::setUpdater(OvQMapCoordItemUpdater *updater)
{
  myUpdater = updater;
}

OvQMapView *OvQMapViewMouseSetItemHandler::mapView()
{
  return myMapViewPtr.data();
}

OvQ::DoublePoint OvQMapViewMouseSetItemHandler::pressWorldPoint(QPoint position)
{
  // The origin returned for a deleted view would pass as a valid coordinate, so a caller has to
  // check the view first, as handleMousePressed() does.
  if (myMapViewPtr == nullptr)
    return OvQ::DoublePoint{0, 0};
  return myMapViewPtr->screenToWorld(OvQ::DoublePoint{double(position.x()), double(position.y())});
}

OvQ::DoublePoint OvQMapViewMouseSetItemHandler::releaseWorldPoint(QPoint position)
{
  if (myMapViewPtr == nullptr)
    return OvQ::DoublePoint{0, 0};
  return myMapViewPtr->screenToWorld(OvQ::DoublePoint{double(position.x()), double(position.y())});
}

void OvQMapViewMouseSetItemHandler::clearSelection(int, int button, bool isClearFocus)
{
  if (button != myButton)
    return;
  if (!OVQ_ASSERT((myMapViewPtr) && (myMapViewPtr->map())))
    return;
  myMapViewPtr->map()->clearSelection(true);
  if (isClearFocus)
    myMapViewPtr->setFocusItem(nullptr);
}

OvQMapCoordItem *OvQMapViewMouseSetItemHandler::markItem()
{
  // The item is looked up on each call and never cached, so callers see the updater's current
  // item. An item of another class gives null, just as a missing one does.
  return myUpdater != nullptr ? qobject_cast<OvQMapCoordItem *>(myUpdater->mapItem()) : nullptr;
}

OvQMapItemEditorUserPrefs *OvQMapViewMouseSetItemHandler::editorPrefs()
{
  return myUpdater != nullptr ? qobject_cast<OvQMapItemEditorUserPrefs *>(myUpdater->editorPrefs())
                              : nullptr;
}

void OvQMapViewMouseSetItemHandler::applyLook(OvQMapCoordItem *mapItem, int state)
{
  OvQMapItemEditorUserPrefs *editor = editorPrefs();
  if (mapItem == nullptr || editor == nullptr || mapItem->userPrefs() == nullptr)
    return;
  // Without preferences for the state the item keeps the look it had. Otherwise they are copied
  // into the item's own preferences object, which stays in place.
  OvQMapItemUserPrefs *look = editor->getItemPrefs(state);
  if (look != nullptr)
    mapItem->userPrefs()->copyPrefs(look);
}

bool OvQMapViewMouseSetItemHandler::isGestureUnderWay() const
{
  return myIsPressed;
}

void OvQMapViewMouseSetItemHandler::resetGesture()
{
  // Clears the flags only. Hiding the item, finishing the edit and emitting markCompleted() remain
  // the caller's work.
  myIsPressed = false;
  myIsOutside = false;
}

void OvQMapViewMouseSetItemHandler::handleMousePressed(QPoint position, int state, int button)
{
  // A refused press returns before any member changes, so pressing another button does not disturb
  // a gesture under way.
  if (!accepts(state, button))
    return;
  if (!OVQ_ASSERT((myMapViewPtr) && (myUpdater != NULL)))
    return;
  OvQMapCoordItem *mapItem = markItem();
  if (!OVQ_ASSERT(mapItem != NULL))
    return;
  // accepts() is virtual and an override may let other buttons through; this test still holds the
  // press to the handler's own button.
  if (button != myButton)
    return;
  const OvQ::DoublePoint world = pressWorldPoint(position);
  // A point beyond the coordinates a pose holds (a view zoomed or scrolled
  // far past any map) starts nothing: no mark is placed there and nothing
  // is sent to the robot.
  if (!isIntCoordinate(world.x) || !isIntCoordinate(world.y))
  {
    qDebug("OvQMapViewMouseSetItemHandler::handleMousePressed() point (%g, %g) beyond the map's "
           "coordinates, ignored",
           world.x, world.y);
    return;
  }
  myIsPressed = true;
  myIsOutside = false;
  myPressPos = position;
  myPressWorldX = world.x;
  myPressWorldY = world.y;
  applyLook(mapItem, PLACING_LOOK);
  myUpdater->setPosition(myPressWorldX, myPressWorldY);
  // Shown only after the look and position are set, so the item does not appear at the place or in
  // the look of an earlier gesture.
  mapItem->setVisible(true);
  mapItem->update();
}

void OvQMapViewMouseSetItemHandler::handleMouseReleased(QPoint position, int state, int button)
{
  trackMouse(position, state, button, true);
}

void OvQMapViewMouseSetItemHandler::handleMouseMoved(QPoint position, int state, int button)
{
  trackMouse(position, state, button, false);
}

void OvQMapViewMouseSetItemHandler::handleMouseDoubleClicked(QPoint, int, int)
{
}

void OvQMapViewMouseSetItemHandler::trackMouse(QPoint position, int, int, bool isReleased)
{
  // Drops moves without an accepted press, and also a release that arrives after an input cut has
  // ended the gesture, so markCompleted() is not emitted a second time.
  if (!myIsPressed)
    return;
  if (!OVQ_ASSERT(myMapViewPtr))
    return;
  if (!OVQ_ASSERT(myUpdater != NULL))
    return;
  OvQMapCoordItem *mapItem = markItem();
  if (!OVQ_ASSERT(mapItem != NULL))
    return;

  bool result = false;
  if (OvQ::contains(myMapViewPtr->screenRect(), position.x(), position.y()))
  {
    // The placing look is copied back only on the first event after the mouse was outside, not on
    // each move.
    if (myIsOutside)
    {
      myIsOutside = false;
      applyLook(mapItem, PLACING_LOOK);
    }
    if (!isReleased)
    {
      const OvQ::DoublePoint world =
          myMapViewPtr->screenToWorld(OvQ::DoublePoint{double(position.x()), double(position.y())});
      myUpdater->setHeadingTo(world.x, world.y, myMapViewPtr->zoom());
      mapItem->update();
      // A move ends here or in the outside branch below; only a release reaches the closing steps
      // after the if.
      return;
    }
    myIsOutside = false;
    // A release goes through the virtual releaseWorldPoint(), so a subclass can adjust the final
    // point, while moves use the view's conversion directly.
    const OvQ::DoublePoint world = releaseWorldPoint(position);
    // The heading is set before complete(), which therefore works on the item as it was turned at
    // the release.
    myUpdater->setHeadingTo(world.x, world.y, myMapViewPtr->zoom());
    mapItem->update();
    result = complete(mapItem);
    myIsPressed = false;
  }
  else
  {
    if (!isReleased)
    {
      myIsOutside = true;
      applyLook(mapItem, OUTSIDE_LOOK);
      mapItem->update();
      return;
    }
    // cancel() returns true for having hidden the item; that value is not the gesture's result,
    // which stays false.
    cancel(mapItem);
    mapItem->update();
    result = false;
  }

  myUpdater->finishEdit();
  myIsPressed = false;
  myIsOutside = false;
  // complete() may have ended with the item: look it up again.
  mapItem = markItem();
  if (mapItem != nullptr)
  {
    applyLook(mapItem, NORMAL_LOOK);
    mapItem->update();
  }
  // Emitted last, when the flags are already cleared, so a slot called from here finds no gesture
  // under way.
  emit markCompleted(result);
}

void OvQMapViewMouseSetItemHandler::handleMouseLeft()
{
  if (!OVQ_ASSERT(myUpdater != NULL))
    return;
  OvQMapCoordItem *mapItem = markItem();
  if (!OVQ_ASSERT(mapItem != NULL))
    return;
  if (!myIsPressed)
    return;
  // Leaving the view does not end the gesture: a later move inside brings the placing look back,
  // and the position of the release decides between complete() and cancel().
  myIsOutside = true;
  applyLook(mapItem, OUTSIDE_LOOK);
  mapItem->update();
}

void OvQMapViewMouseSetItemHandler::handleInputCut(int, int)
{
  if (!myIsPressed)
    return;
  // As a release outside the view: the mark goes, nothing is sent.
  OvQMapCoordItem *mapItem = myUpdater != nullptr ? markItem() : nullptr;
  // A missing item is tolerated here without an assertion; the flags are still reset and the end
  // of the gesture is still signalled.
  if (mapItem != nullptr)
  {
    cancel(mapItem);
    myUpdater->finishEdit();
    applyLook(mapItem, NORMAL_LOOK);
    mapItem->update();
  }
  resetGesture();
  emit markCompleted(false);
}
