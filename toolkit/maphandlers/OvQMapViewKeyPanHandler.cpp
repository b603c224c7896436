/*
 * Turns key presses into pan steps and tells listeners when a direction key goes down and up. A
 * press is matched to a direction by code and masked state, pans the view and marks that direction
 * in myIsDirectionKeyDown; a release finds its direction by code alone and clears the mark. Both
 * paths ask the signal's sender whether the event is an automatic repeat before they emit
 * anything.
 */
#include "OvQMapViewKeyPanHandler.h"

#include "OvQAssert.h"
#include "OvQMapView.h"
#include "OvQSystemEventFunctorImpl.h"

namespace {
// These values go to the view's pan() and also index myIsDirectionKeyDown, so they must stay
// within 0 to DIRECTION_COUNT - 1.
const int PAN_RIGHT = 0;
const int PAN_UP = 1;
const int PAN_LEFT = 2;
const int PAN_DOWN = 3;
const double PAN_FRACTION = 0.05;
}

OvQMapViewKeyPanHandler::OvQMapViewKeyPanHandler(OvQMapView *view, int upKey, int upState, int downKey,
                                                 int downState, int rightKey, int rightState, int leftKey,
                                                 int leftState, int stateMask)
  : OvQMapViewKeyHandler(nullptr, nullptr),
    myView(view),
    myStateMask(stateMask),
    myUpKey(upKey),
    myUpState(upState),
    myDownKey(downKey),
    myDownState(downState),
    myRightKey(rightKey),
    myRightState(rightState),
    myLeftKey(leftKey),
    myLeftState(leftState),
    myIsDirectionKeyDown{false, false, false, false}
{
}

OvQMapViewKeyPanHandler::~OvQMapViewKeyPanHandler() = default;

void OvQMapViewKeyPanHandler::handleKeyPressedFrom(QObject *source, const QString &text, int state, int key)
{
  if (isFromOwnView(source, myView, "OvQMapViewKeyPanHandler"))
    handleKeyPressed(text, state, key);
}

void OvQMapViewKeyPanHandler::handleKeyPressed(const QString &, int state, int key)
{
  if (!OVQ_ASSERT(myView != NULL))
    return;
  int direction;
  if (key == myUpKey && isPressedWith(state, myStateMask, myUpState))
    direction = PAN_UP;
  else if (key == myDownKey && isPressedWith(state, myStateMask, myDownState))
    direction = PAN_DOWN;
  else if (key == myLeftKey && isPressedWith(state, myStateMask, myLeftState))
    direction = PAN_LEFT;
  else if (key == myRightKey && isPressedWith(state, myStateMask, myRightState))
    direction = PAN_RIGHT;
  else
    return;

  myView->pan(direction, PAN_FRACTION);
  myIsDirectionKeyDown[direction] = true;
  if (isSentByRealKeyEvent())
    emit panDirectionKeyPressed(direction);
}

void OvQMapViewKeyPanHandler::handleKeyReleased(const QString &, int, int key)
{
  int direction;
  // The state is not compared, so letting go of a modifier before the key does not lose the
  // release.
  if (key == myUpKey)
    direction = PAN_UP;
  else if (key == myDownKey)
    direction = PAN_DOWN;
  else if (key == myLeftKey)
    direction = PAN_LEFT;
  else if (key == myRightKey)
    direction = PAN_RIGHT;
  else
    return;

  if (isSentByRealKeyEvent() && myIsDirectionKeyDown[direction])
  {
    myIsDirectionKeyDown[direction] = false;
    emit panDirectionKeyReleased(direction);
  }
}

bool OvQMapViewKeyPanHandler::isSentByRealKeyEvent() const
{
  // sender() is null outside a slot run by a signal, so a press handed in by a direct call pans
  // without being announced.
  OvQSystemEventFunctorImpl *eventSource = dynamic_cast<OvQSystemEventFunctorImpl *>(sender());
  return eventSource != nullptr && !eventSource->isKeyAutoRepeat();
}
