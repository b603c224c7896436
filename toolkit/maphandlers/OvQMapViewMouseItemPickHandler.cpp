/*
 * Turns a click on a map view into the coordinate item under it, by searching a small box around
 * the click in world coordinates.
 */
#include "OvQMapViewMouseItemPickHandler.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQInputCodes.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapView.h"

namespace {
/// Half the side of the square searched around the click, in pixels.
const int PICK_HALF_BOX = 2;
}

OvQMapViewMouseItemPickHandler::OvQMapViewMouseItemPickHandler(OvQMapView *view, int button, int state,
                                                               QObject *parent, const char *name)
  : OvQMapViewMouseHandler(parent, name), myMapViewPtr(view), myButton(button), myState(state)
{
}

OvQMapViewMouseItemPickHandler::~OvQMapViewMouseItemPickHandler() = default;

OvQMapCoordItem *OvQMapViewMouseItemPickHandler::pickItem(QPoint position, int state, int button)
{
  // The state is masked before the comparison, so mouse buttons held during the click do not
  // prevent a match.
  if (button != myButton || (state & OvQInputCodes::KEY_BUTTON_MASK) != myState)
    return nullptr;
  if (!OVQ_ASSERT((myMapViewPtr) && (myMapViewPtr->map())))
    return nullptr;
  OvQ::DoubleRect screenBox;
  // A click at (100, 50) searches from (98, 48) to (102, 52).
  screenBox.left = position.x() - PICK_HALF_BOX;
  screenBox.top = position.y() - PICK_HALF_BOX;
  screenBox.right = position.x() + PICK_HALF_BOX;
  screenBox.bottom = position.y() + PICK_HALF_BOX;
  OvQ::DoubleRect worldBox = myMapViewPtr->screenToWorldRect(screenBox);
  OvQMapItem *item = myMapViewPtr->map()->findTopmostItem(myMapViewPtr, worldBox, true, false);
  // Only the topmost item counts: when it is of another kind the cast gives null, and items
  // beneath it are not tried.
  return dynamic_cast<OvQMapCoordItem *>(item);
}
