/*
 * Common ground for handlers that steer a camera with the mouse: it wires a video window's signals
 * to virtual slots, tests presses against the binding and finds the robot's commander. A subclass
 * calls beginGesture() from its press slot, which records the robot that a later input cut is
 * compared with. endGesture() is the hook where the subclass drops its own drag state.
 */
#include "OvQCameraMouseHandler.h"

#include "OvQAssert.h"
#include "OvQInputCodes.h"
#include "OvQInputCut.h"
#include "OvQRobotCommander.h"
#include "OvQVideoWindow.h"

OvQCameraMouseHandler::OvQCameraMouseHandler(QObject *videoWindow, int button, int state, bool isHandlingMove)
  : QObject(nullptr), myVideoWindowPtr(qobject_cast<OvQVideoWindow *>(videoWindow)), myButton(button),
    myState(state), myIsHandlingMove(isHandlingMove)
{
  // Tied here and not in connectToVideo(), so cuts still arrive for callers that pass events by
  // hand, and disconnectFromVideo() leaves this connection in place.
  connect(OvQInputCut::getIt(), &OvQInputCut::inputCut, this, &OvQCameraMouseHandler::handleInputCut);
}

OvQCameraMouseHandler::~OvQCameraMouseHandler() = default;

void OvQCameraMouseHandler::mousePressed(QPoint pos, int state, int button)
{
  // Goes through the virtual slot, so a subclass overrides one method for both ways in.
  handleMousePressed(pos, state, button);
}

void OvQCameraMouseHandler::mouseReleased(QPoint pos, int state, int button)
{
  handleMouseReleased(pos, state, button);
}

void OvQCameraMouseHandler::mouseMoved(QPoint pos, int state, int button)
{
  handleMouseMoved(pos, state, button);
}

void OvQCameraMouseHandler::handleMouseMoved(QPoint, int, int)
{
}

void OvQCameraMouseHandler::handleInputCut(int cause, int robotId)
{
  if (OvQInputCut::isCutFor(cause, robotId, myGestureRobotId))
    endGesture();
}

void OvQCameraMouseHandler::beginGesture()
{
  // Kept as a copy, because the window may show another robot before the gesture ends. Without a
  // window it is 0.
  myGestureRobotId = myVideoWindowPtr ? myVideoWindowPtr->robotId() : 0;
}

void OvQCameraMouseHandler::endGesture()
{
}

void OvQCameraMouseHandler::connectToVideo()
{
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (!OVQ_ASSERT(myVideoWindowPtr))
    return;
  // Unique, so that connecting twice does not send every command twice.
  connect(videoWindow, &OvQVideoWindow::mousePressed, this, &OvQCameraMouseHandler::handleMousePressed,
          Qt::UniqueConnection);
  connect(videoWindow, &OvQVideoWindow::mouseReleased, this, &OvQCameraMouseHandler::handleMouseReleased,
          Qt::UniqueConnection);
  if (myIsHandlingMove)
    connect(videoWindow, &OvQVideoWindow::mouseMoved, this, &OvQCameraMouseHandler::handleMouseMoved,
            Qt::UniqueConnection);
}

void OvQCameraMouseHandler::disconnectFromVideo()
{
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (!OVQ_ASSERT(myVideoWindowPtr))
    return;
  // Removes only this handler's slots; other receivers of the window's signals are untouched.
  disconnect(videoWindow, &OvQVideoWindow::mousePressed, this, &OvQCameraMouseHandler::handleMousePressed);
  disconnect(videoWindow, &OvQVideoWindow::mouseReleased, this, &OvQCameraMouseHandler::handleMouseReleased);
  if (myIsHandlingMove)
    disconnect(videoWindow, &OvQVideoWindow::mouseMoved, this, &OvQCameraMouseHandler::handleMouseMoved);
}

bool OvQCameraMouseHandler::isBoundPress(int state, int button) const
{
  // The comparison is exact: with a bound state of 0, any bit of the mask set in the state rejects
  // the press.
  return (state & OvQInputCodes::KEY_BUTTON_MASK) == myState && button == myButton;
}

OvQRobotCommander *OvQCameraMouseHandler::commander() const
{
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (videoWindow == nullptr)
    return nullptr;
  // Looked up on each call, so commands follow the robot the window shows now, not the one noted
  // by beginGesture().
  return OvQRobotCommander::getIt(videoWindow->robotId());
}
